/*
** The work-table cursor; see impl_wt_cursor.h.
*/
#include "impl_wt_cursor.h"

#include <stdint.h>

#include <new>

#include "basecore.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

/* The worktable library's table cursor as a row source. */
class TableSource final : public WTRowSource {
 public:
  // Opens a work table by name or URI and delivers its rows as text. wtCursorOpen creates the
  // cursor and calls init, which settles the table name and then calls open; open asks the manager
  // for a table cursor and wraps it in a row source. Fetching fills a row buffer from which values
  // are read, so next must come before getValue. The wrapper here owns the table cursor it is
  // given and closes it when destroyed.
  explicit TableSource(VqWorkTableCursor* cursor) : cursor_(cursor) {}
  ~TableSource() override { cursor_->close(); }
  int columnCount() override { return cursor_->columnCount(); }
  bool describeColumn(int i, VqbString* name) override {
    int type = 0;
    return cursor_->describeColumn(i, name, &type);
  }
  bool rowCount(int64_t* count) override { return cursor_->rowCount(count); }
  int fetch(VqbDatavar* row) override { return cursor_->fetch(row); }
  VqbString lastError() override { return cursor_->lastError(); }

 private:
  VqWorkTableCursor* cursor_;
};

// Uses a context of its own to format a message, so the text can be stored as the last error
// without marking a caller's context as failed.
VqbString message_of(int number, const char* argument) {
  WECallCtx ctx;
  wf_message(&ctx, __FILE__, __LINE__, number, argument);
  return ctx.message;
}

}  // namespace

ImplWTCursor::~ImplWTCursor() { closeSource(); }

void ImplWTCursor::closeSource() {
  delete source_;
  source_ = nullptr;
}

// Takes ownership of the source and deletes the previous one. The row buffer gets one cell per
// column because fetch writes straight into it, and its size is also the bound that getValue
// checks.
void ImplWTCursor::useSource(WTRowSource* source) {
  closeSource();
  source_ = source;
  row_.assign((size_t)source_->columnCount(), VqbDatavar());
}

bool ImplWTCursor::init(VqWorkTableManager* manager, const char* text, unsigned number) {
  manager_ = manager;
  tableText_ = text == nullptr ? "" : text;
  number_ = number;
  // With number 0 the text goes to the manager as it stands, with no check of scheme or
  // parameters. With another number, text that gives no URI leaves the table name empty on a new
  // cursor, and open falls back to the original text.
  if (number == 0) {
    tableName_ = tableText_;
  } else if (VqURI* uri = getURIFromURIString(tableText_.c_str())) {
    bool ok = true;
    VqWorkTableURI* table = nullptr;
    // The scheme is tested first, so for a foreign scheme the table URI is not built and stays
    // null, which the release further down allows for.
    if (uri->scheme() != VqbString("vqwt") ||
        (table = getWorkTableURIFromComponents(uri->path().c_str(), (int)number, -1)) == nullptr) {
      lastError_ = message_of(1598, tableText_.c_str());
      ok = false;
    }
    // Each parameter is carried over to the table URI. The first one without a value, or refused
    // by the table URI, ends the loop.
    for (size_t i = 0; ok && i < uri->parameterCount(); i++) {
      if (uri->parameterValue(i).isNull()) {
        lastError_ = message_of(29, "Work table URI column");
        ok = false;
      } else if (!table->addParameter(uri->parameterName(i).c_str(), uri->parameterValue(i).c_str())) {
        lastError_ = message_of(1599, table->lastError().c_str());
        ok = false;
      }
    }
    if (ok) tableName_ = table->text();
    // Both URI objects are released on success and failure alike, before the early return.
    if (table != nullptr) table->release();
    uri->release();
    if (!ok) return false;
  }
  return open();
}

bool ImplWTCursor::open() {
  closeSource();
  VqbString error;
  VqWorkTableCursor* cursor = nullptr;
  if (manager_ != nullptr)
    cursor = manager_->openCursor(tableName_.isEmpty() ? tableText_.c_str() : tableName_.c_str(), (int)number_,
                                  &error);
  if (cursor == nullptr) {
    lastError_ = manager_ == nullptr ? message_of(1512, nullptr) : error;
    return false;
  }
  auto* source = new (std::nothrow) TableSource(cursor);
  if (source == nullptr) {
    // No wrapper exists yet to close the table cursor, so it must be closed here.
    cursor->close();
    lastError_ = message_of(1642, nullptr);
    return false;
  }
  useSource(source);
  return true;
}

int ImplWTCursor::next() {
  // Without a source the answer is 2, the same as for a failed fetch.
  if (source_ == nullptr) return 2;
  int answer = source_->fetch(row_.data());
  if (answer == 2) lastError_ = source_->lastError();
  return answer;
}

int ImplWTCursor::getColumnCount() { return source_ == nullptr ? 0 : source_->columnCount(); }

void ImplWTCursor::getColumnName(VqbString& text, int index) {
  text = "";
  if (source_ == nullptr || !source_->describeColumn(index, &text)) {
    // A failed describe may have written to the text, so it is emptied again.
    text = "";
    if (source_ != nullptr) lastError_ = source_->lastError();
  }
}

void ImplWTCursor::getValue(VqbString& text, int column) {
  if (column < 0 || (size_t)column >= row_.size()) {
    text = "";
    return;
  }
  text = row_[(size_t)column].asString();
}

bool ImplWTCursor::getRowCount(int& count) {
  int64_t rows = 0;
  if (source_ == nullptr || !source_->rowCount(&rows)) return false;
  // The interface counts in 32 bits. 2147483647 passes, while 2147483648 is refused instead of
  // being cut off.
  if (rows < INT32_MIN || rows > INT32_MAX) return false;
  count = (int)rows;
  return true;
}

// Rewinding opens the table anew from the stored name and number, so the manager is needed again.
// If that fails, the old source is already closed and next answers 2.
bool ImplWTCursor::reset() { return open(); }

WECursor* wtCursorOpen(WECallCtx* ctx, VqWorkTableManager* manager, const char* text, unsigned number) {
  auto* cursor = new (std::nothrow) ImplWTCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1512);
    return nullptr;
  }
  if (!cursor->init(manager, text, number)) {
    // The message must be copied before release, since release deletes the cursor that holds it.
    if (ctx != nullptr) ctx->failed = 1, cursor->getLastError(ctx->message);
    cursor->release();
    return nullptr;
  }
  return cursor;
}

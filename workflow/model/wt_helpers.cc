/*
** The work-table helpers. One writer (fill_table) makes every table: it
** creates the table, names its columns with type code 4, appends the rows
** a source gives and finishes it, or undoes it on a failure.
*/
#include "wt_helpers.h"

#include <functional>
#include <new>
#include <vector>

#include "base_defval.h"
#include "flowrun.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

// For failures whose text is already made, such as a table's own error; numbered failures go
// through wf_message. A null ctx loses only the text, as the callers still answer false.
void fail_with_text(WECallCtx* ctx, const VqbString& text) {
  if (ctx == nullptr) return;
  ctx->failed = 1;
  ctx->message = text;
}

/* Gives the row source's next row into cells: true for a row, false at
** the end. */
typedef std::function<bool(std::vector<VqbString>& cells)> RowSource;

/* Makes a table of the columns with the rows of next; the new table's URI
** and name into uri and name. */
bool fill_table(WECallCtx* ctx, VqWorkTableManager* manager, const std::vector<VqbString>& columns,
                const RowSource& next, VqbString* uri, VqbString* name) {
  int n = (int)columns.size();
  VqbString error;
  // A null manager is dealt with here, so the callers below pass theirs on unchecked.
  VqWorkTable* table = manager == nullptr ? nullptr : manager->createTable(n, &error);
  if (table == nullptr) {
    fail_with_text(ctx, manager == nullptr ? VqbString("There is no work-table manager.") : error);
    return false;
  }
  std::vector<VqbDatavar> values;
  std::vector<VqbDatavar*> pointers;
  try {
    values.resize((size_t)n);
    pointers.resize((size_t)n);
  } catch (const std::bad_alloc&) {
    /* the table stays, as it was made */
    table->release();
    wf_message(ctx, __FILE__, __LINE__, 1512);
    return false;
  }
  // appendRow takes an array of pointers, which are set once and serve every row. This holds only
  // while values is not resized again, since that could move its elements.
  for (int i = 0; i < n; i++) pointers[(size_t)i] = &values[(size_t)i];
  bool ok = true;
  for (int i = 0; ok && i < n; i++) ok = table->setColumn(i, columns[(size_t)i].c_str(), VQWT_TYPE_TEXT);
  std::vector<VqbString> cells;
  while (ok && next(cells)) {
    // Each row is fitted to the table's width: missing cells become empty texts and extra ones are
    // ignored. With three columns, a row of "a" and "b" is written as "a", "b", "".
    for (int i = 0; i < n; i++) values[(size_t)i].assign(i < (int)cells.size() ? cells[(size_t)i].c_str() : "");
    ok = table->appendRow(pointers.data());
  }
  if (ok) ok = table->finish();
  if (!ok) {
    // The error is taken before finish is called again, because that call could replace it with
    // one of its own.
    fail_with_text(ctx, table->lastError());
    table->finish();
    // The URI is copied while the reference is still held; the manager then needs it to remove the
    // table after the release.
    VqbString made = table->uri();
    table->release();
    manager->removeTable(made.c_str(), nullptr);
    return false;
  }
  // Either output may be null. Both are written only on success, so a failed call leaves the
  // caller's texts as they were, and both are read before the reference goes.
  if (uri) *uri = table->uri();
  if (name) *name = table->name();
  table->release();
  return true;
}

bool value_table_to_work_table(WECallCtx* ctx, VqWorkTableManager* manager, const BaseDefaultValue& table,
                               VqbString* uri, VqbString* name) {
  std::vector<VqbString> columns;
  for (int i = 0; i < table.getColumnCount(); i++) columns.push_back(table.getColumnHeader(i));
  int row = 0;
  // The source keeps its place in row, captured by reference, and clears cells first because
  // fill_table hands it the same vector every time. A value table without rows still gives a work
  // table with its columns.
  RowSource next = [&](std::vector<VqbString>& cells) {
    if (row >= table.getRowCount()) return false;
    cells.clear();
    for (int i = 0; i < table.getColumnCount(); i++) cells.push_back(table.getValue(i, row));
    row++;
    return true;
  };
  return fill_table(ctx, manager, columns, next, uri, name);
}

bool mapping_to_work_table(WECallCtx* ctx, VqWorkTableManager* manager, WEJobNodeMapping* mapping, VqbString* uri,
                           VqbString* name) {
  std::vector<VqbString> columns;
  for (int i = 0; mapping != nullptr && i < mapping->getColumnMappingCount(); i++) {
    VqbString source, target;
    mapping->getColumnMapping(i, source, target);
    // Only the target names become columns; the source names are read because getColumnMapping
    // gives both.
    columns.push_back(target);
  }
  // Ending at the first call makes fill_table finish a table that has columns but no rows.
  RowSource none = [](std::vector<VqbString>&) { return false; };
  return fill_table(ctx, manager, columns, none, uri, name);
}

}  // namespace

bool copyCursorToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, WECursor* cursor, VqbString& uri) {
  if (cursor == nullptr) {
    fail_with_text(ctx, VqbString("There is no cursor to copy."));
    return false;
  }
  int n = cursor->getColumnCount();
  std::vector<VqbString> columns((size_t)(n < 0 ? 0 : n));
  for (int i = 0; i < n; i++) cursor->getColumnName(columns[(size_t)i], i);
  // The cursor is read on from where it stands and is not rewound, so rows the caller has already
  // fetched are not copied, and the cursor is used up afterwards.
  RowSource next = [&](std::vector<VqbString>& cells) {
    if (cursor->next() != 1) return false;
    // The cells are emptied for each row, so no value of the row before can remain in them.
    cells.assign((size_t)n, VqbString(""));
    for (int i = 0; i < n; i++) cursor->getValue(cells[(size_t)i], i);
    return true;
  };
  return fill_table(ctx, manager, columns, next, &uri, nullptr);
}

bool copyValueTableToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobDefaultValue* value,
                               VqbString& uri) {
  return value != nullptr && value_table_to_work_table(ctx, manager, value->table, &uri, nullptr);
}

bool copyValueTableToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobNodeDefaultValue* value,
                               VqbString& uri) {
  return value != nullptr && value_table_to_work_table(ctx, manager, value->table, &uri, nullptr);
}

bool copyWorkTableToValueTable(WECallCtx* ctx, VqWorkTableManager* manager, const char* uri, BaseDefaultValue& table) {
  VqbString error;
  VqWorkTable* source = manager == nullptr ? nullptr : manager->openTable(uri == nullptr ? "" : uri, 0, &error);
  if (source == nullptr) {
    fail_with_text(ctx, manager == nullptr ? VqbString("There is no work-table manager.") : error);
    return false;
  }
  // The rows go only once the source is open, so a failed open leaves the target untouched. A
  // later failure does not restore them: a column that cannot be read leaves the old headers
  // without rows, and a row that cannot be read leaves the new headers with the rows copied so
  // far.
  table.dropRows();
  std::vector<VqbString> headers;
  int n = source->columnCount();
  for (int i = 0; i < n; i++) {
    VqbString name;
    int type = 0, length = 0, flags = 0;
    if (!source->getColumn(i, &name, &type, &length, &flags)) {
      fail_with_text(ctx, source->lastError());
      source->release();
      return false;
    }
    headers.push_back(name);
  }
  // The headers are replaced in one step after all of them were read, and before the first row is
  // appended, so that the rows meet the new columns.
  table.resetColumns(headers);
  std::vector<VqbDatavar> values((size_t)n);
  for (;;) {
    bool end = false;
    // The return value tells of failure and end tells of the last row, so end is looked at only
    // after a read that succeeded.
    if (!source->readRow(values.data(), &end)) {
      fail_with_text(ctx, source->lastError());
      source->release();
      return false;
    }
    if (end) break;
    std::vector<VqbString> cells;
    // A value without text becomes an empty cell, as the target holds texts only.
    for (int i = 0; i < n; i++) cells.push_back(VqbString(values[(size_t)i].text() ? values[(size_t)i].text() : ""));
    table.appendRow(std::move(cells));
  }
  source->release();
  return true;
}

bool createMappedWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, WEJobNodeMapping* mapping, VqbString& uri) {
  return mapping_to_work_table(ctx, manager, mapping, &uri, nullptr);
}

bool makeWorkTableFromValue(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobNodeDefaultValue* value,
                            VqbString& name) {
  // The detailed reason goes into a context of its own and is dropped: the caller's ctx gets
  // message 1512 for a null value and for a table that could not be filled alike.
  // makeWorkTableFromMapping, in contrast, passes ctx through and keeps the detailed text.
  WECallCtx local;
  if (value != nullptr && value_table_to_work_table(&local, manager, value->table, nullptr, &name)) return true;
  wf_message(ctx, __FILE__, __LINE__, 1512);
  return false;
}

bool makeWorkTableFromMapping(WECallCtx* ctx, VqWorkTableManager* manager, WEJobNodeMapping* mapping,
                              VqbString& name) {
  return mapping_to_work_table(ctx, manager, mapping, nullptr, &name);
}

VqWorkTableManager* makeWorkTableManager(const char* key, const char* directory, VqbString* error, bool newKey) {
  // An empty directory counts as none and is passed as null. VQWT_MAKE_LATER is set in every case,
  // and newKey only adds VQWT_NEW_KEY to it.
  return vqwtCreateManagerWith(key, directory != nullptr && directory[0] != '\0' ? directory : nullptr,
                               VQWT_MAKE_LATER | (newKey ? VQWT_NEW_KEY : 0), error);
}

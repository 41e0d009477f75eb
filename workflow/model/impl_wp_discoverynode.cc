/*
** The discovery node of a job node and the discovery cursor adapter.
*/
#include "impl_wp_discoverynode.h"

#include <new>

#include "impl_wt_cursor.h"
#include "wfcall.h"

// Holds the inputs of a job node as an ordered list that can be looked up by name or walked as a
// three-column cursor, and adapts a resident cursor for discovery results. The node is its own
// inputs cursor, so there is one shared position: whoever asks for the cursor rewinds it for
// everyone holding it. Work tables are opened through the manager handed over in the two-argument
// reset. The discovery cursor forwards its calls to the resident cursor it owns and frees it
// together with itself.
WPDiscoveryNodeImpl::WPDiscoveryNodeImpl() = default;

WECursor* WPDiscoveryNodeImpl::getInputsCursor() {
  position_ = -1;
  return static_cast<WECursor*>(this);
}

VqbString WPDiscoveryNodeImpl::getInput(const char* name, int* type) {
  VqbString key(name == nullptr ? "" : name);
  for (const auto& entry : inputs_)
    if (entry.first == key) {
      // The type is written only on a match, so the caller's variable keeps its old value when the
      // name is not found.
      if (type) *type = entry.second.type;
      return entry.second.value;
    }
  return VqbString("");
}

WECursor* WPDiscoveryNodeImpl::openWorkTableCursor(const char* name) {
  WECallCtx ctx;
  WECursor* cursor = wtCursorOpen(&ctx, manager_, name, 0);
  // The context is local to this call, so its message has to be kept here for getLastError to
  // report it later.
  if (cursor == nullptr) lastError_ = ctx.message;
  return cursor;
}

VqbString WPDiscoveryNodeImpl::getJobInput(const char* name) {
  const VqbString* found = nullptr;
  VqbString key(name == nullptr ? "" : name);
  // The loop doesn't stop at the first match: if a name occurs more than once, the last entry
  // wins.
  for (size_t i = 0; i < jobInputs_.count(); i++)
    if (jobInputs_.keyAt(i) == key) found = &jobInputs_.valueAt(i);
  return found ? *found : VqbString("");
}

int WPDiscoveryNodeImpl::next() {
  int32_t count = (int32_t)inputs_.size();
  // The position stops at the count and doesn't run on. With two inputs it goes from -1 to 0, 1, 2
  // and stays at 2, so the answers are 1, 1, 0, 0.
  if (position_ < count) position_++;
  return position_ < count ? 1 : 0;
}

void WPDiscoveryNodeImpl::getColumnName(VqbString& text, int index) {
  static const char* const names[] = {"NAME", "VALUE", "TYPE"};
  text = index >= 0 && index < 3 ? names[index] : "";
}

void WPDiscoveryNodeImpl::getValue(VqbString& text, int column) {
  text = "";
  // Before the first next and after the last row there is no current entry, and the text stays
  // empty.
  if (position_ < 0 || position_ >= (int32_t)inputs_.size()) return;
  const auto& entry = inputs_[(size_t)position_];
  switch (column) {
    case 0: text = entry.first; break;
    case 1: text = entry.second.value; break;
    case 2: text = variableTypeToString(entry.second.type); break;
    default: break;
  }
}

bool WPDiscoveryNodeImpl::getRowCount(int& count) {
  count = (int)inputs_.size();
  return true;
}

bool WPDiscoveryNodeImpl::reset() {
  position_ = -1;
  return true;
}

void WPDiscoveryNodeImpl::reset(VqWorkTableManager* manager, const VqbString& nodeType) {
  manager_ = manager;
  nodeType_ = nodeType;
  position_ = -1;
  inputs_.clear();
}

void WPDiscoveryNodeImpl::setInput(const VqbString& name, const VqbString& value, int32_t type) {
  // A replaced input keeps its place in the list, so the row order is that of the first entry of
  // each name.
  for (auto& entry : inputs_)
    if (entry.first == name) {
      entry.second.value = value;
      entry.second.type = type;
      return;
    }
  Input input;
  input.value = value;
  input.type = type;
  inputs_.emplace_back(name, input);
}

/* ---- the discovery cursor ------------------------------------------------------- */

ImplWPDiscoveryCursor* ImplWPDiscoveryCursor::make() {
  auto* made = new (std::nothrow) ImplWPDiscoveryCursor();
  if (made == nullptr) return nullptr;
  made->rows_ = createResidentCursor();
  if (made->rows_ == nullptr) {
    // The destructor skips the resident cursor here because rows_ is still null.
    delete made;
    return nullptr;
  }
  return made;
}

ImplWPDiscoveryCursor::~ImplWPDiscoveryCursor() {
  if (rows_ != nullptr) rows_->release();
}

void ImplWPDiscoveryCursor::getLastError(VqbString& text) {
  if (rows_ != nullptr) rows_->getLastError(text);
  else text = "";
}

void ImplWPDiscoveryCursor::release() {
  if (rows_ != nullptr) rows_->release();
  // Clearing the pointer keeps the destructor, which runs next, from releasing the resident cursor
  // a second time.
  rows_ = nullptr;
  delete this;
}

void ImplWPDiscoveryCursor::getColumnName(VqbString& text, int index) {
  if (rows_ != nullptr) rows_->getColumnName(text, index);
  else text.setNull();
}

void ImplWPDiscoveryCursor::getValue(VqbString& text, int column) {
  if (rows_ != nullptr) rows_->getValue(text, column);
  else text.setNull();
}

bool ImplWPDiscoveryCursor::getRowCount(int& count) {
  // Without a resident cursor, count is left untouched.
  if (rows_ == nullptr) return false;
  return rows_->getRowCount(count);
}

/*
** The value table of default values and mappings. Positions are checked
** against the column count and the rows before any list is touched, so a
** negative or huge position never reaches a vector.
*/
#include "base_defval.h"

#include "impl_we_jobnode.h"
#include "wfcall.h"

namespace {

/* Types 0 and 4 hold one text and have no table to grow. */
bool single_value(int type) { return type == 0 || type == 4; }

}  // namespace

// The message is built in a local context first, so lastError_ gets its text even when the caller
// passes a null ctx. A ctx that is given is overwritten as a whole.
void BaseDefaultValue::fail(WECallCtx* ctx, int line, int number) {
  WECallCtx local;
  wf_message(&local, __FILE__, line, number);
  lastError_ = local.message;
  if (ctx != nullptr) *ctx = local;
}

VqbString BaseDefaultValue::getColumnHeader(int index) const {
  if (index < 0 || (size_t)index >= headers_.size()) return VqbString("");
  return headers_[(size_t)index];
}

// A gap before index is filled with empty headers: index 2 on an empty list makes three entries,
// the first two empty. The column count is not touched.
bool BaseDefaultValue::setColumnHeader(int index, const char* text) {
  if (index < 0) return false;
  if ((size_t)index >= headers_.size()) headers_.resize((size_t)index + 1, VqbString(""));
  headers_[(size_t)index] = VqbString(text == nullptr ? "" : text);
  return true;
}

int BaseDefaultValue::addColumn(WECallCtx* ctx, const char* header) {
  if (single_value(valueType_)) {
    fail(ctx, __LINE__, 1637);
    return -1;
  }
  // The index comes from the column count, not from the length of the header list. After clear has
  // left headers A and B, adding X returns 0 and the list reads X, B. Rows already there are not
  // widened; their new cell reads empty.
  int index = columnCount_++;
  setColumnHeader(index, header);
  return index;
}

int BaseDefaultValue::addRow(WECallCtx* ctx) {
  if (single_value(valueType_)) {
    fail(ctx, __LINE__, 1637);
    return -1;
  }
  rows_.emplace_back();
  return (int)rows_.size() - 1;
}

bool BaseDefaultValue::deleteRow(WECallCtx* ctx, int index) {
  // The type is checked before the index, so index 0 on an empty type 0 table gives 1638 and not
  // 1420. Both messages go straight to ctx, and lastError_ keeps its earlier text.
  if (single_value(valueType_)) {
    wf_message(ctx, __FILE__, __LINE__, 1638);
    return false;
  }
  if (index < 0 || index >= (int)rows_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return false;
  }
  rows_.erase(rows_.begin() + index);
  return true;
}

void BaseDefaultValue::deleteColumn(int index) {
  if (index < 0 || index >= columnCount_) return;
  columnCount_--;
  // The header list and each row may be shorter than the column count: the column that setValue
  // makes on demand gets no header. So each is checked for its own length before the erase.
  if ((size_t)index < headers_.size()) headers_.erase(headers_.begin() + index);
  for (auto& row : rows_)
    if ((size_t)index < row.size()) row.erase(row.begin() + index);
}

void BaseDefaultValue::clear() {
  columnCount_ = 0;
  rows_.clear();
}

bool BaseDefaultValue::setValue(WECallCtx* ctx, const char* text, int column, int row) {
  VqbString value(text == nullptr ? "" : text);
  // Only here does a write make its own column and row, and a table that already has them is left
  // as it is. Every other position must lie inside the counts, or the write is refused with
  // nothing changed.
  if (column == 0 && row == 0 && valueType_ != 1) {
    if (columnCount_ < 1) columnCount_ = 1;
    if (rows_.empty()) rows_.emplace_back();
  } else if (column < 0 || column >= columnCount_ || row < 0 || row >= (int)rows_.size()) {
    fail(ctx, __LINE__, 1639);
    return false;
  }
  auto& cells = rows_[(size_t)row];
  // The row grows only as far as the written column: column 2 in an empty row makes three cells,
  // the first two empty.
  if ((size_t)column >= cells.size()) cells.resize((size_t)column + 1, VqbString(""));
  cells[(size_t)column] = value;
  return true;
}

// The bounds are the stored rows and cells, not the column count, so a short row reads empty past
// its end.
VqbString BaseDefaultValue::getValue(int column, int row) const {
  if (column < 0 || row < 0 || (size_t)row >= rows_.size()) return VqbString("");
  const auto& cells = rows_[(size_t)row];
  if ((size_t)column >= cells.size()) return VqbString("");
  return cells[(size_t)column];
}

// Name, type and last error stay this table's own; copyFrom of the holder carries over name and
// type itself.
void BaseDefaultValue::copyTableFrom(const BaseDefaultValue& other) {
  columnCount_ = other.columnCount_;
  headers_ = other.headers_;
  rows_ = other.rows_;
}

// Headers past the new ones stay in the list: two new headers over three old ones replace the
// first two, and the column count becomes 2.
void BaseDefaultValue::resetColumns(const std::vector<VqbString>& headers) {
  rows_.clear();
  columnCount_ = (int)headers.size();
  for (size_t i = 0; i < headers.size(); i++) setColumnHeader((int)i, headers[i].c_str());
}

WEJobImpl* ImplWEJobNodeDefaultValue::guardJob() { return owner_->getOwnerJob(); }

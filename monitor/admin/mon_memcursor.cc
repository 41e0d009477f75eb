/*
** The in-memory result cursor. Reading past the end keeps counting rows
** and answering 0; reset goes back before the first row.
*/
#include "mon_memcursor.h"

int DmonMemCursorImpl::next() {
  currentRow_++;
  // Without columns there are no rows, and the division below would be by zero.
  if (columnCount_ < 1) return 0;
  // The division drops an incomplete last row: 5 cells in 2 columns give 2 rows, so the third call
  // answers 0.
  int rows = (int)(cells_.size() / (size_t)columnCount_);
  return currentRow_ < rows ? 1 : 0;
}

VqbString DmonMemCursorImpl::getColumnName(int index) {
  // The bound is the number of names added, which is independent of the column count.
  if (index < 0 || (size_t)index >= columnNames_.size()) return VqbString("");
  return columnNames_[(size_t)index];
}

const VqbDatavar* DmonMemCursorImpl::cell(int column) const {
  if (columnCount_ < 1 || currentRow_ < 0 || column < 0 || column >= columnCount_) return nullptr;
  // Row 1, column 1 of 2 columns is cell 1 * 2 + 1 = 3.
  size_t k = (size_t)currentRow_ * (size_t)columnCount_ + (size_t)column;
  /* Only complete rows are current. */
  if ((size_t)(currentRow_ + 1) * (size_t)columnCount_ > cells_.size()) return nullptr;
  return &cells_[k];
}

VqbString DmonMemCursorImpl::getString(int index) {
  // The pointer leads into cells_ and is used at once, as a later addValue may move the cells.
  const VqbDatavar* value = cell(index);
  return value != nullptr ? value->asString() : VqbString("");
}

int DmonMemCursorImpl::getInt(int index) {
  const VqbDatavar* value = cell(index);
  return value != nullptr ? value->toInt() : 0;
}

double DmonMemCursorImpl::getDouble(int index) {
  const VqbDatavar* value = cell(index);
  return value != nullptr ? value->toReal() : 0.0;
}

bool DmonMemCursorImpl::isNull(int index) {
  const VqbDatavar* value = cell(index);
  // A missing cell and a stored null both answer true here.
  return value == nullptr || value->isNull();
}

VqbDatavar DmonMemCursorImpl::getValue(int index) {
  const VqbDatavar* value = cell(index);
  return value != nullptr ? *value : VqbDatavar();
}

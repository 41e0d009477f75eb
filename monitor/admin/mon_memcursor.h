/*
** DmonMemCursorImpl: the cursor over a table held in memory that the
** library's own results are returned in (standard metrics, repository-log
** fields, expression catalogues, dashboard scores, export listings). A
** producer sets the column count, adds the column names and then the cells
** row by row; cell k is in row k / count and column k % count, and only
** complete rows are read. A read without a current row, or of a column
** outside 0 to count - 1, gives a null value. Tested by
** mon_memcursor_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_MEMCURSOR_H
#define MONITOR_ADMIN_MON_MEMCURSOR_H

#include <vector>

#include "vqmon.h"

class DmonMemCursorImpl final : public DmonCursor {
 public:
  DmonMemCursorImpl() = default;

  /* ---- building, by the producers ---- */
  void setColumnCount(int count) {
    columnCount_ = count;
    currentRow_ = -1;
  }
  void addColumn(const VqbString& name) { columnNames_.push_back(name); }
  bool addValue(const VqbDatavar& value) {
    cells_.push_back(value);
    return true;
  }

  int next() override;
  int getColumnCount() override { return columnCount_; }
  VqbString getColumnName(int index) override;
  VqbString getString(int index) override;
  int getInt(int index) override;
  double getDouble(int index) override;
  bool isNull(int index) override;
  VqbDatavar getValue(int index) override;
  bool cacheRows() override { return true; }
  void release() override { delete this; }
  bool reset() override {
    currentRow_ = -1;
    return true;
  }

 private:
  ~DmonMemCursorImpl() override = default;
  /* The cell of the current row, or none. */
  const VqbDatavar* cell(int column) const;

  int currentRow_ = -1;                /* -1 before the first row */
  int columnCount_ = 0;
  std::vector<VqbString> columnNames_;
  std::vector<VqbDatavar> cells_;      /* row after row */
};

#endif /* MONITOR_ADMIN_MON_MEMCURSOR_H */

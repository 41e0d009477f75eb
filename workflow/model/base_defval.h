/*
** Default values: the value table BaseDefaultValue that job default values,
** node default values and node mappings share, and the two holders
** ImplWEJobDefaultValue (owned by a job) and ImplWEJobNodeDefaultValue
** (owned by a job node), which differ only in their owner.
**
** The table is column count, rows of text cells and column headers. A row
** may hold fewer cells than there are columns (missing cells read empty),
** and the header list may be longer than the column count (clear keeps the
** headers). Value types 0 and 4 are single values: columns and rows cannot
** be added and rows cannot be deleted; for type 1 the cell (0, 0) is not
** made on demand. The table's own operations are unguarded; the holders
** take the owner job's change guard around every change except
** setNullMacro. Tested by base_defval_test.cc.
*/
#ifndef WORKFLOW_MODEL_BASE_DEFVAL_H
#define WORKFLOW_MODEL_BASE_DEFVAL_H

#include <vector>

#include "flowrun.h"
#include "job_locks.h"

class WEJobImpl;
class WEJobNodeImpl;

class BaseDefaultValue {
 public:
  int getColumnCount() const { return columnCount_; }
  int getRowCount() const { return (int)rows_.size(); }
  /* The header at index; the empty text outside the header list. */
  VqbString getColumnHeader(int index) const;
  /* Sets the header at index, growing the list; false for a negative index. */
  bool setColumnHeader(int index, const char* text);
  const VqbString& getName() const { return name_; }
  void setName(const char* name) { name_ = name; }
  int getType() const { return valueType_; }
  void setType(int type) { valueType_ = type; }
  const VqbString& getLastError() const { return lastError_; }

  /* The new column's index, or -1 with message 1637 for types 0 and 4. */
  int addColumn(WECallCtx* ctx, const char* header);
  /* The new row's index, or -1 with message 1637 for types 0 and 4. */
  int addRow(WECallCtx* ctx);
  /* false with 1638 for types 0 and 4, with 1420 for an index outside. */
  bool deleteRow(WECallCtx* ctx, int index);
  /* Removes column index (count, header and the cell of every row that has
  ** it); nothing for an index outside the columns. */
  void deleteColumn(int index);
  /* Column count 0 and no rows; the headers stay. */
  void clear();
  /* See the rules above; false with 1639 for a position not allowed. */
  bool setValue(WECallCtx* ctx, const char* text, int column, int row);
  /* The cell's text, or the empty text. */
  VqbString getValue(int column, int row) const;
  /* Takes the other table's column count, headers and rows. */
  void copyTableFrom(const BaseDefaultValue& other);

  /* Type-free forms for the tables of mappings: appends a row of cells;
  ** sets the column count and headers anew. */
  void appendRow(std::vector<VqbString> cells) { rows_.push_back(std::move(cells)); }
  void eraseRow(int index) { rows_.erase(rows_.begin() + index); }
  void resetColumns(const std::vector<VqbString>& headers);
  void dropRows() { columnCount_ = 0, rows_.clear(); }

 private:
  /* Message number into the last error and ctx. */
  void fail(WECallCtx* ctx, int line, int number);

  int columnCount_ = 0;
  std::vector<std::vector<VqbString>> rows_;
  std::vector<VqbString> headers_;
  VqbString name_ = "";
  int valueType_ = 0;
  VqbString lastError_ = "";
};

/* The 17 operations of a default value over a table, guarded by the change
** guard of guardJob(). */
template <class Iface>
class DefaultValueHolder : public Iface {
 public:
  void getLastError(VqbString& text) override { text = table.getLastError(); }
  void getName(VqbString& text) override { text = table.getName(); }
  int getType() override { return table.getType(); }
  bool setType(WECallCtx* ctx, int type) override {
    JobChangeScope guard(guardJob(), ctx);
    if (!guard.held()) return false;
    table.setType(type);
    return true;
  }
  int getRowCount() override { return table.getRowCount(); }
  int getColumnCount() override { return table.getColumnCount(); }
  void getColumnHeader(int index, VqbString& text) override { text = table.getColumnHeader(index); }
  int addColumn(WECallCtx* ctx, const char* header) override {
    JobChangeScope guard(guardJob(), ctx);
    return guard.held() ? table.addColumn(ctx, header) : 0;
  }
  bool deleteColumn(WECallCtx* ctx, int index) override {
    JobChangeScope guard(guardJob(), ctx);
    if (!guard.held()) return false;
    table.deleteColumn(index);
    return true;
  }
  int addRow(WECallCtx* ctx) override {
    JobChangeScope guard(guardJob(), ctx);
    return guard.held() ? table.addRow(ctx) : 0;
  }
  bool deleteRow(WECallCtx* ctx, int index) override {
    JobChangeScope guard(guardJob(), ctx);
    return guard.held() && table.deleteRow(ctx, index);
  }
  bool clear(WECallCtx* ctx) override {
    JobChangeScope guard(guardJob(), ctx);
    if (!guard.held()) return false;
    table.clear();
    return true;
  }
  bool setValue(WECallCtx* ctx, const char* text, int column, int row) override {
    JobChangeScope guard(guardJob(), ctx);
    return guard.held() && table.setValue(ctx, text, column, row);
  }
  void getValue(int column, int row, VqbString& text) override { text = table.getValue(column, row); }
  bool getNullMacro() override { return nullMacro; }
  void setNullMacro(bool on) override { nullMacro = on; }

  /* Takes the other value's name, type, null macro and table. */
  void copyFrom(const DefaultValueHolder& other) {
    table.copyTableFrom(other.table);
    table.setName(other.table.getName().c_str());
    table.setType(other.table.getType());
    nullMacro = other.nullMacro;
  }

  BaseDefaultValue table;
  bool nullMacro = false;

 protected:
  /* The job whose change guard the changes take. */
  virtual WEJobImpl* guardJob() = 0;
};

/* A default value of a job. */
class ImplWEJobDefaultValue final : public DefaultValueHolder<WEJobDefaultValue> {
 public:
  ImplWEJobDefaultValue(WEJobImpl* owner, const char* name) : owner_(owner) { table.setName(name); }
  WEJobImpl* getOwner() const { return owner_; }

 private:
  WEJobImpl* guardJob() override { return owner_; }
  WEJobImpl* owner_;
};

/* A default value of a job node; its changes take the node's job's guard. */
class ImplWEJobNodeDefaultValue final : public DefaultValueHolder<WEJobNodeDefaultValue> {
 public:
  ImplWEJobNodeDefaultValue(WEJobNodeImpl* owner, const char* name) : owner_(owner) { table.setName(name); }
  WEJobNodeImpl* getOwner() const { return owner_; }

 private:
  WEJobImpl* guardJob() override;
  WEJobNodeImpl* owner_;
};

#endif /* WORKFLOW_MODEL_BASE_DEFVAL_H */

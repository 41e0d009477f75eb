/*
** Workflow base library stand-in (flowbase): property sets, resident
** cursors and the text forms of the workflow's enumerations.
**
** Property sets keep their properties in the base class library's
** insertion-ordered map, whose VqbString keys compare without regard to
** case, each property behind a shared pointer so that a property handed
** out keeps its address while others come and go. Resident cursors keep
** their cells as rows of texts.
** Tested by flowbase_test.cc.
*/
#include "flowbase.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

/* ======================================================================
** Properties and property sets
*/

class PropertyImpl final : public FlowProperty {
 public:
  explicit PropertyImpl(const VqbString& name) : name_(name) {}

  const VqbString& getName() const override { return name_; }
  int getValueCount() const override { return (int)values_.size(); }
  VqbString getValue(int index) const override {
    // An index out of range reads as a default VqbString, so a caller cannot tell it from a stored
    // value that equals the default; getValueCount gives the real range.
    if (index < 0 || (size_t)index >= values_.size()) return VqbString();
    return values_[(size_t)index];
  }
  void clear() override { values_.clear(); }
  bool setValue(const VqbString& value, int index) override {
    // The index may lie past the end by at most FLOW_PROPERTY_MAX_GAP, which bounds how far one
    // call can grow the vector. An index equal to the count appends.
    if (index < 0 || (size_t)index > values_.size() + FLOW_PROPERTY_MAX_GAP) return false;
    // With 2 values held, setting index 4 grows the vector to 5 and leaves 2 and 3 null.
    if ((size_t)index >= values_.size()) values_.resize((size_t)index + 1); /* nulls */
    values_[(size_t)index] = value;
    return true;
  }
  bool removeValue(int index) override {
    if (index < 0 || (size_t)index >= values_.size()) return false;
    // Later values move down by one, so a loop that removes several indexes has to run from the
    // highest to the lowest.
    values_.erase(values_.begin() + index);
    return true;
  }
  void copyFrom(const FlowProperty* other) override {
    // Copying from itself must stop here, since the clear below would empty the source before it
    // is read.
    if (other == this) return;
    values_.clear();
    // A null source leaves the property without values; the name is kept in either case.
    if (other == nullptr) return;
    int n = other->getValueCount();
    values_.reserve((size_t)n);
    for (int i = 0; i < n; i++) values_.push_back(other->getValue(i));
  }

 private:
  VqbString name_;
  std::vector<VqbString> values_;
};

class PropertySetImpl final : public FlowPropertySet {
 public:
  // The object frees itself, so it has to come from new, as createPropertySet makes it. Property
  // pointers handed out by the set end with it.
  void release() override { delete this; }
  int getCount() const override { return (int)props_.count(); }
  FlowProperty* getPropertyAt(int index) override {
    if (index < 0 || (size_t)index >= props_.count()) return nullptr;
    return props_.valueAt((size_t)index).get();
  }
  // Looks the name up and adds an empty property when there is none, so even a read through this
  // method can enlarge the set; findProperty does not add.
  FlowProperty* getProperty(const VqbString& name) override {
    if (name.isNull()) return nullptr;
    if (FlowProperty* found = findProperty(name)) return found;
    auto made = std::make_shared<PropertyImpl>(name);
    props_.insert(name, made);
    return made.get();
  }
  FlowProperty* findProperty(const VqbString& name) override {
    if (name.isNull()) return nullptr;
    std::shared_ptr<PropertyImpl>* found = props_.find(name);
    return found ? found->get() : nullptr;
  }
  // Drops the old property objects before merging, so pointers obtained from this set earlier must
  // not be used afterwards. A null source leaves the set empty.
  void copyFrom(const FlowPropertySet* other) override {
    if (other == this) return;
    props_.clear();
    merge(other);
  }
  // A property of the same name has its values replaced, not extended, and keeps its address.
  // Merging A=[3], B=[4] into A=[1,2], C=[5] gives A=[3], C=[5], B=[4].
  void merge(const FlowPropertySet* other) override {
    if (other == nullptr || other == this) return;
    /* The other set's operations are not const; its properties are only read. */
    FlowPropertySet* from = const_cast<FlowPropertySet*>(other);
    int n = from->getCount();
    for (int i = 0; i < n; i++) {
      const FlowProperty* p = from->getPropertyAt(i);
      getProperty(p->getName())->copyFrom(p);
    }
  }
  bool removeProperty(const VqbString& name) override {
    return !name.isNull() && props_.erase(name);
  }
  bool removePropertyAt(int index) override { return index >= 0 && props_.eraseAt((size_t)index); }
  void removeAll() override { props_.clear(); }

 private:
  multi_container<VqbString, std::shared_ptr<PropertyImpl>> props_;
};

/* ======================================================================
** Resident cursors
*/

class ResidentCursorImpl final : public ResidentCursor {
 public:
  void getLastError(VqbString& text) override { text = error_; }
  void release() override { delete this; }
  int next() override {
    // The position stops at the row count: with 2 rows it goes from -1 to 0, 1, 2 and stays there,
    // and the calls return 1, 1, 0, 0. The casts keep the comparison signed, as -1 would otherwise
    // turn into a huge number.
    if (position_ < (long)rows_.size()) position_++;
    return position_ < (long)rows_.size() ? 1 : 0;
  }
  int getColumnCount() override { return (int)columns_.size(); }
  void getColumnName(VqbString& text, int index) override {
    if (index < 0 || (size_t)index >= columns_.size()) text.setNull();
    else text = columns_[(size_t)index];
  }
  void getValue(VqbString& text, int column) override {
    // Set first, so that each early return and a row shorter than the column leave null and not
    // the caller's old text.
    text.setNull();
    if (position_ < 0 || position_ >= (long)rows_.size() || column < 0) return;
    const std::vector<VqbString>& row = rows_[(size_t)position_];
    if ((size_t)column < row.size()) text = row[(size_t)column];
  }
  bool getRowCount(int& count) override {
    count = (int)rows_.size();
    return true;
  }
  bool reserved7() override { return true; }
  bool reset() override {
    position_ = -1;
    return true;
  }

  int addColumn(const VqbString& name) override {
    // Existing rows are not widened; their cell in the new column reads as null until it is set.
    columns_.push_back(name);
    return (int)columns_.size() - 1;
  }
  int addRow() override {
    rows_.emplace_back();
    return (int)rows_.size() - 1;
  }
  bool setValue(int column, int row, const VqbString& text) override {
    if (column < 0 || (size_t)column >= columns_.size() || row < 0 || (size_t)row >= rows_.size()) {
      // A later success does not clear this text, so it describes the latest failed setValue.
      error_.format("There is no cell at column %d, row %d of the cursor (%zu columns, %zu rows).",
                    column, row, columns_.size(), rows_.size());
      return false;
    }
    std::vector<VqbString>& cells = rows_[(size_t)row];
    // Rows grow only as far as the highest column set: setting column 1 of 3 leaves 2 cells.
    if ((size_t)column >= cells.size()) cells.resize((size_t)column + 1);
    cells[(size_t)column] = text;
    return true;
  }

 private:
  // Private, so outside code cannot delete the cursor or put it on the stack; release is the way
  // to end it.
  ~ResidentCursorImpl() = default;
  std::vector<VqbString> columns_;
  std::vector<std::vector<VqbString>> rows_;
  long position_ = -1; /* current row; -1 before the first */
  VqbString error_;
};

/* ======================================================================
** Enumeration texts
*/

const char* const kVariableTypes[] = {"STRING",   "TABLE",           "RESOURCE",
                                      "TABLEURI", "STRINGNORESOLVE", "TABLEURINORESOLVE"};
// A text's position in its array is its number in both directions, so reordering or inserting
// entries changes the numbers.
const char* const kVariableScopes[] = {"NONE", "INPUT", "OUTPUT", "OUTPUTMETRIC"};
const char* const kExecStates[] = {"IDLE", "RUNNING", "ENDING", "COMPLETED", "ERROR", "CANCELLED"};
const char* const kExecNodeStates[] = {"READY",  "WAITING",   "RUNNING",
                                       "FAILED", "COMPLETED", "SKIPPED"};

template <size_t N>
const char* text_of(const char* const (&texts)[N], int value) {
  // N comes from the array itself, so the range follows its length: for the six variable types, 5
  // is the last valid number and 6 gives "UNKNOWN".
  return value >= 0 && (size_t)value < N ? texts[value] : "UNKNOWN";
}

/* The number whose text equals text without regard to case; 0 when none. */
template <size_t N>
int number_of(const char* const (&texts)[N], const VqbString& text) {
  if (text.isNull()) return 0;
  // A match on the first entry also returns 0, so callers cannot tell it from no match: "table"
  // gives 1, while "string" and an unlisted word both give 0.
  for (size_t i = 0; i < N; i++)
    if (text.compare(VqbString(texts[i]), false) == 0) return (int)i;
  return 0;
}

}  // namespace

// Returns null when the object cannot be allocated. The caller owns the result and ends it with
// release.
FlowPropertySet* createPropertySet() { return new (std::nothrow) PropertySetImpl; }

ResidentCursor* createResidentCursor() { return new (std::nothrow) ResidentCursorImpl; }

const char* variableTypeToString(int type) { return text_of(kVariableTypes, type); }
int stringToVariableType(const VqbString& text) { return number_of(kVariableTypes, text); }
const char* variableScopeToString(int scope) { return text_of(kVariableScopes, scope); }
int stringToVariableScope(const VqbString& text) { return number_of(kVariableScopes, text); }
const char* execStateToString(int state) { return text_of(kExecStates, state); }
const char* execNodeStateToString(int state) { return text_of(kExecNodeStates, state); }

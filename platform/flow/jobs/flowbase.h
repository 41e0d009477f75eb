/*
** Stand-in for the workflow base library (flowbase): the property sets of
** jobs and job nodes, resident cursors (in-memory tables handed out as
** workflow row cursors) and the text forms of the workflow's variable
** types, variable scopes, execution states and exec-node states.
**
** The virtual operations of FlowPropertySet, FlowProperty and
** ResidentCursor are in their interface order, which callers name by
** ordinal ("the set's eighth operation"): it must not change.
** Tested by flowbase_test.cc.
*/
#ifndef PLATFORM_FLOWBASE_H
#define PLATFORM_FLOWBASE_H

#include "baseclass.h"
#include "wecursor.h"

/* The most null values that one setValue adds before the value it sets. */
#define FLOW_PROPERTY_MAX_GAP 1024

/* One named property: an ordered list of values, each a text or null. */
class FlowProperty {
 public:
  /* 1: the property's name. */
  virtual const VqbString& getName() const = 0;
  /* 2: the number of values. */
  virtual int getValueCount() const = 0;
  /* 3: the value at a position; the null text outside 0..count-1. */
  virtual VqbString getValue(int index) const = 0;
  /* 4: removes every value. */
  virtual void clear() = 0;
  /* 5: sets the value at a position; the list grows with null values up to
  ** it. false for a negative position and for one more than
  ** FLOW_PROPERTY_MAX_GAP past the end (a position from a host must not
  ** make the list take the memory of billions of nulls). */
  virtual bool setValue(const VqbString& value, int index) = 0;
  /* 6: removes the value at a position; false outside 0..count-1. */
  virtual bool removeValue(int index) = 0;
  /* 7: takes the other property's values (its name stays); null clears. */
  virtual void copyFrom(const FlowProperty* other) = 0;
  virtual ~FlowProperty() = default;
};

/* An ordered set of properties whose names compare without regard to case
** (simple case folding). A property handed out stays owned by the set and
** is valid until it is removed or the set is released. */
class FlowPropertySet {
 public:
  /* 1: frees the set and its properties. */
  virtual void release() = 0;
  /* 2: the number of properties. */
  virtual int getCount() const = 0;
  /* 3: the property at a position, or null outside 0..count-1. */
  virtual FlowProperty* getPropertyAt(int index) = 0;
  /* 4: the property of a name, made (without values, at the end) when the
  ** set has none; null for the null name. */
  virtual FlowProperty* getProperty(const VqbString& name) = 0;
  /* 5: the property of a name, or null; nothing is made. */
  virtual FlowProperty* findProperty(const VqbString& name) = 0;
  /* 6: replaces every property by copies of the other set's, in its order
  ** (null empties the set). */
  virtual void copyFrom(const FlowPropertySet* other) = 0;
  /* 7: adds copies of the other set's properties that this set lacks, at
  ** the end in the other's order, and gives the properties both have the
  ** other set's values (they keep their position and name). */
  virtual void merge(const FlowPropertySet* other) = 0;
  /* 8: removes the property of a name; false when there is none. */
  virtual bool removeProperty(const VqbString& name) = 0;
  /* 9: removes the property at a position; false outside 0..count-1. */
  virtual bool removePropertyAt(int index) = 0;
  /* 10: removes every property. */
  virtual void removeAll() = 0;
  virtual ~FlowPropertySet() = default;
};

/* A new empty property set (the caller releases it), or null when it
** cannot be allocated. */
FlowPropertySet* createPropertySet();

/* An in-memory table read as a workflow row cursor: the nine WECursor
** operations, then three writing operations. Cells are texts or null; a
** row that was given fewer cells than there are columns reads null for the
** others. A cursor stands before its first row until next() is called. */
class ResidentCursor : public WECursor {
 public:
  /* 9: appends a column; answers its index. */
  virtual int addColumn(const VqbString& name) = 0;
  /* 10: appends a row of null cells; answers its index. */
  virtual int addRow() = 0;
  /* 11: sets the cell at (column, row); false, with the last error, when
  ** either is out of range. */
  virtual bool setValue(int column, int row, const VqbString& text) = 0;

 protected:
  ~ResidentCursor() = default;
};

/* A new empty resident cursor (no columns, no rows; the caller releases
** it), or null when it cannot be allocated. */
ResidentCursor* createResidentCursor();

/* Text forms of the workflow's enumerations. The ...ToString functions
** answer a static text; a number without a text gives "UNKNOWN". The
** readers compare without regard to case; a text they do not know, and
** the null text, read as 0. */
/* Variable types: 0 "STRING", 1 "TABLE", 2 "RESOURCE", 3 "TABLEURI",
** 4 "STRINGNORESOLVE", 5 "TABLEURINORESOLVE". */
const char* variableTypeToString(int type);
int stringToVariableType(const VqbString& text);
/* Variable scopes: 0 "NONE", 1 "INPUT", 2 "OUTPUT", 3 "OUTPUTMETRIC". */
const char* variableScopeToString(int scope);
int stringToVariableScope(const VqbString& text);
/* Execution states 0 to 5: "IDLE", "RUNNING", "ENDING", "COMPLETED",
** "ERROR", "CANCELLED". */
const char* execStateToString(int state);
/* Exec-node states 0 to 5: "READY", "WAITING", "RUNNING", "FAILED",
** "COMPLETED", "SKIPPED". */
const char* execNodeStateToString(int state);

#endif /* PLATFORM_FLOWBASE_H */

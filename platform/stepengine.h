/*
** Stand-in for the outside data-flow step engine (stepengine): it loads
** designer jobs and answers their properties and parameter tables; it runs
** no data flow.
**
** The designer document it reads: the root "velquordocument" with the
** attribute class="tolvernjob"; the root's "property" children (attribute
** "name", each "value" child one value, as text) are the job's properties
** in document order; the root's "paramtable" children (attribute "name",
** such as "WFINPUTS") hold "param" children with the attributes "name"
** (column 0) and "description" (column 1), one row each. "page" children
** and everything else are not read.
*/
#ifndef PLATFORM_STEPENGINE_H
#define PLATFORM_STEPENGINE_H

#include <stddef.h>

#include "baseclass.h"

/* The values of one property. */
class StepValueList {
 public:
  virtual size_t count() = 0;
  /* The value at index (count() or more: a null value). */
  virtual const VqbDatavar& value(size_t index) = 0;

 protected:
  ~StepValueList() = default;
};

/* The properties of a designer job, in document order. */
class StepPropertyIterator {
 public:
  /* Back to the first property. */
  virtual void reset() = 0;
  /* The next property's name and values (owned by the job); false at the
  ** end. */
  virtual bool next(VqbString* name, StepValueList** values) = 0;

 protected:
  ~StepPropertyIterator() = default;
};

/* A parameter table: rows of a name (column 0) and a description (1). */
class StepParamTable {
 public:
  virtual size_t getRowCount() = 0;
  /* The value of a column of a row into value (null when the attribute is
  ** absent); false for a row or column out of range. */
  virtual bool getValue(size_t row, int column, VqbDatavar* value) = 0;

 protected:
  ~StepParamTable() = default;
};

class DesignerJob {
 public:
  /* The job's property iterator (owned by the job). */
  virtual StepPropertyIterator* getPropertyIterator() = 0;
  /* The parameter table of that name (the first one when the document names
  ** it twice; owned by the job), or null when there is none. */
  virtual StepParamTable* getParamTable(const char* name) = 0;
  virtual void release() = 0;

 protected:
  ~DesignerJob() = default;
};

class StepEngine {
 public:
  virtual bool initialize() = 0;
  virtual const VqbString& getLastError() = 0;
  /* Loads a designer job from its document text; name and flags are not
  ** used. Null with the last error for a text that is not a designer job or
  ** before initialize. */
  virtual DesignerJob* loadJob(const char* text, const char* name, int flags) = 0;
  virtual void release() = 0;

 protected:
  ~StepEngine() = default;
};

/* A new step engine (flags are not used), or null. */
StepEngine* createStepEngine(int flags);

/* For tests: the next createStepEngine answers null. */
void stepengineTestFailNextCreate();
/* For tests: the next initialize of an engine fails with that text. */
void stepengineTestFailNextInitialize(const char* text);

#endif /* PLATFORM_STEPENGINE_H */

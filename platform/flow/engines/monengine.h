/*
** Stand-in for the outside rule engine of the monitoring library
** (monengine). The task executor hands it the rules of a task (row rules,
** kind 0, and group rules, kind 1, with their fields, group-by fields,
** custom metrics and events), value slots that it fills before each row,
** and a callback (MEEventCallback) through which the engine asks the host,
** logs, fires events and reports the historic metrics of a run. The engine
** compiles the expressions with the expression engine (exprengine.h) and
** computes the 25 standard metrics of every field of a group rule.
**
** What the engine does with the calls is fixed once, in monengine.cc:
** symbols of a rule, getvar and setvar, the order of the finish steps and
** the grouping it reports. needFreqDist and getGenericMetricTypeInfo are
** the engine's base services over the metric catalogue.
**
** Threads. One engine object is driven by one thread; every callback runs
** inside the call that caused it. Tested by monengine_test.cc.
*/
#ifndef PLATFORM_MONENGINE_H
#define PLATFORM_MONENGINE_H

#include "baseclass.h"

/* The event object handed to the callbacks: the fields the event carries
** (name, value type, length, value) and the user data of the event. */
class MEEvent {
 public:
  virtual int getFieldCount() = 0;
  virtual VqbString getFieldName(int i) = 0;
  virtual int getFieldType(int i) = 0;
  virtual int getFieldLength(int i) = 0;
  virtual VqbDatavar getFieldValue(int i) = 0;
  virtual void* getUserData() = 0;

 protected:
  virtual ~MEEvent() = default;
};

/* The grouping of a run's historic metrics, as the engine reports it. */
class MEHistoricGrouping {
 public:
  virtual int getGroupCount() = 0;
  virtual int getStandardFieldCount() = 0;
  virtual int getCustomMetricCount() = 0;
  virtual VqbString getGroupField(int i, int* type, int* length) = 0;
  virtual VqbString getStandardField(int i, int* type, int* length) = 0;
  /* The output name of custom metric i and its rule id (-1: none known). */
  virtual VqbString getCustomMetric(int i, int* type, int* length, int* ruleId) = 0;

 protected:
  virtual ~MEHistoricGrouping() = default;
};

/* One group of a run's historic metrics. */
class MEHistoricRow {
 public:
  virtual VqbDatavar getGroupValue(int i) = 0;
  virtual VqbDatavar getStandardValue(int field, int metric) = 0;
  virtual VqbDatavar getCustomValue(int i) = 0;

 protected:
  virtual ~MEHistoricRow() = default;
};

/* What the engine calls back; every operation runs inside a call of the
** engine. The first three answer false with a text in error to refuse. */
class MEEventCallback {
 public:
  virtual bool initEvent(MEEvent* event, VqbString& error) = 0;
  virtual bool fireEvent(MEEvent* event, VqbString& error) = 0;
  virtual bool endEvent(MEEvent* event, VqbString& error) = 0;
  virtual bool queryHost(int code, const VqbString& text) = 0;
  virtual void logMessage(const VqbString& text) = 0;
  virtual void noticeHostA(int code, const VqbString& text) = 0;
  virtual void noticeHostB(int code, const VqbString& text) = 0;
  virtual bool onHistoricGrouping(MEHistoricGrouping* grouping, VqbString& error) = 0;
  virtual bool onHistoricRow(MEHistoricRow* row, VqbString& error) = 0;
  virtual bool onHistoricEnd(VqbString& error) = 0;

 protected:
  virtual ~MEEventCallback() = default;
};

/* A custom metric of a rule; the engine owns it. */
class MEMetric {
 public:
  /* The metric's field metricField reads the task field taskField. */
  virtual void bindInput(const VqbString& taskField, const VqbString& metricField) = 0;
  /* The metric's value is given under the task field name taskField. */
  virtual void bindOutput(const VqbString& metricField, const VqbString& taskField) = 0;

 protected:
  virtual ~MEMetric() = default;
};

/* A rule; the engine owns it. */
class MERule {
 public:
  /* Binds a field; a field bound twice keeps the first type and needs a
  ** frequency distribution when either binding says so. */
  virtual void addField(const VqbString& name, int type, int length, bool needFreqDist) = 0;
  virtual MEMetric* addCustomMetric(const VqbString& preExpression, const VqbString& expression,
                                    const VqbString& postExpression) = 0;
  /* An event of the rule; userData comes back through MEEvent::getUserData. */
  virtual void addEvent(void* userData) = 0;
  virtual void addGroupBy(const VqbString& name) = 0;

 protected:
  virtual ~MERule() = default;
};

/* The previous run's metrics handed to the engine; the engine owns it.
** Values are kept by their group values compared as text. */
class MEHistoricLoad {
 public:
  virtual void reserved() = 0;
  virtual void setGroupField(int i, const VqbString& name, int type, int length) = 0;
  virtual void setStandardField(int i, const VqbString& name, int type, int length) = 0;
  virtual void setCustomMetric(int i, const VqbString& name, int type, int length, int ruleId) = 0;
  virtual void setGroupValue(int i, const VqbDatavar& value) = 0;
  virtual void setStandardValue(int field, int metric, const VqbDatavar& value) = 0;
  virtual void setCustomValue(int i, const VqbDatavar& value) = 0;
  virtual void endStandardGroup() = 0;
  virtual void endCustomRow() = 0;

 protected:
  virtual ~MEHistoricLoad() = default;
};

/* The engine's main object. */
class MEMain {
 public:
  virtual void getLastError(VqbString& out) = 0;
  virtual void release() = 0;
  /* Keeps the context and the callback; false without a callback. */
  virtual bool init(void* engineContext, MEEventCallback* callback) = 0;
  /* Options 3 to 8 are kept and change nothing. */
  virtual void setOption(int number, const VqbDatavar& value) = 0;
  virtual MERule* addRule(const VqbString& expression, int kind) = 0;
  virtual bool declareVariable(const VqbString& name, int type, int length) = 0;
  virtual bool prepare() = 0;
  /* The slot of a name, made on first request and valid for the run. */
  virtual VqbDatavar* getValueSlot(const VqbString& name) = 0;
  virtual MEHistoricLoad* createHistoricLoad(int groupCount, int fieldCount, int customCount) = 0;
  virtual bool processRow() = 0;
  virtual bool finish() = 0;
  virtual void defineMacro(const VqbString& name, const VqbString& value) = 0;

  /* The metric catalogue: the number of standard metrics (numbered from 0),
  ** the name and one-line description of metric i (an empty text for a
  ** number outside 0 to count - 1). */
  virtual int getStandardMetricCount() = 0;
  virtual const char* getStandardMetricName(int i) = 0;
  virtual const char* getStandardMetricDescription(int i) = 0;

  /* How often rule number rule (from 0, in order of addRule) triggered in
  ** the run so far: rows of a row rule, groups of a group rule (counted by
  ** finish); -1 for a number that names no rule. */
  virtual int getRuleTriggerCount(int rule) = 0;

 protected:
  virtual ~MEMain() = default;
};

/* A new main object (flags 0); none for other flags. */
MEMain* createMEMain(int flags);

/* True, without regard to case, for the metrics that need the frequency
** distribution of their field's values. */
bool needFreqDist(const char* metric);

/* The value type code (VqbDatavar's codes: 2 integer, 3 real, 4 text) of
** standard metric number i and its length into *length (0 but for texts);
** 0 with length 0 for another number. */
int getGenericMetricTypeInfo(int i, int* length);

/* The number of standard metric i by name without regard to case, or -1. */
int meStandardMetricIndex(const char* name);

/* ---- for tests and benchmarks ---- */
/* The next processRow of any engine refuses its row with text (once). */
void meTestRefuseNextRow(const char* text);
/* MEMain::getRuleTriggerCount of engine; -1 for a null engine. */
int meRuleTriggerCount(MEMain* engine, int rule);
/* The value of standard metric number metric of field in the group of rule
** whose group values have the text forms in groupValues (null: a null
** value), after finish; a null value when there is none. */
VqbDatavar meGroupMetric(MEMain* engine, int rule, const char* const* groupValues, int groupCount,
                         const char* field, int metric);

#endif /* PLATFORM_MONENGINE_H */

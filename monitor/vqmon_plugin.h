/* The contract between the monitoring library and its event actions.
**
** An event action is an object of DmonEventPlugin, made by a create
** function that the registry finds by the event's code. External actions
** live in shared libraries named dtm_<something> in the plug-in directory
** (BASE/PLUGIN_PATH); each exports dmon_create_factory10, which hands out a
** DmonEventPluginFactory that lists its codes and create functions. The
** slot order of every class below is part of the contract: a library built
** against this header must keep working with a later build of the
** monitoring library, so operations are never reordered or removed.
**
** DmonEventPlugin has no virtual destructor: an object is freed through its
** own release(), inside the library whose code made it. Tested by
** exec/event_plugin_register_test.cc. */
#ifndef MONITOR_VQMON_PLUGIN_H
#define MONITOR_VQMON_PLUGIN_H

#include "baseclass.h"

/* The event record a plug-in receives: the fields of the triggering row.
** Types are 1 boolean, 2 integer, 3 real, 4 string, 5 date. */
class DmonEventData {
 public:
  virtual int getFieldCount() = 0;
  virtual VqbString getFieldName(int i) = 0;
  virtual int getFieldType(int i) = 0;
  virtual int getFieldLength(int i) = 0;
  virtual VqbDatavar getFieldValue(int i) = 0;

 protected:
  ~DmonEventData() = default;
};

/* The services of the task executor that a plug-in receives in init. */
class DmonEventMonEngine {
 public:
  virtual VqbString getLastError() = 0;
  virtual void logMessage(const VqbString& text) = 0;
  virtual bool beginRowLog() = 0;
  virtual bool writeRowLog(int ruleId, int rowId, const VqbString* values, int count) = 0;
  virtual bool endRowLog() = 0;
  virtual void setValue(const VqbString& name, const VqbString& value) = 0;
  virtual VqbString getMacro(const VqbString& name) = 0;
  /* pairs holds 2 * pairCount texts, name and value alternating. */
  virtual void raiseEvent(const VqbString& name, const VqbString* pairs, int pairCount) = 0;

 protected:
  ~DmonEventMonEngine() = default;
};

/* One event action: one configured event of one rule for one task run. */
class DmonEventPlugin {
 public:
  virtual VqbString getLastError() = 0;
  /* Kind 0 carries the run context, the engine context of the task start. */
  virtual void setOption(int kind, void* value) = 0;
  virtual bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId,
                    VqbString& eventCode, VqbString& eventXml) = 0;
  virtual bool run(DmonEventData* data) = 0;
  virtual bool end(DmonEventData* data) = 0;
  virtual void release() = 0;
};

/* Makes a new action, or null when it cannot; the caller releases it. */
typedef DmonEventPlugin* (*DmonEventPluginCreate)();

/* What a dtm_ library hands out: version 1 and its entries. */
class DmonEventPluginFactory {
 public:
  virtual int getVersion() = 0;
  virtual int getCount() = 0;
  virtual DmonEventPluginCreate getCreateFunction(int index) = 0;
  virtual VqbString getEventCode(int index) = 0;
  virtual void release() = 0;

 protected:
  ~DmonEventPluginFactory() = default;
};

/* The one export of a dtm_ library: a new factory, or null. */
#define DMON_CREATE_FACTORY_NAME "dmon_create_factory10"
typedef DmonEventPluginFactory* (*DmonCreateFactoryFunction)();

#endif /* MONITOR_VQMON_PLUGIN_H */

/* What the built-in event actions share: the last error, the executor
** they were given, whether init succeeded, and the operations that every
** one of them answers alike. The destructor is virtual, so release frees
** the whole action. Tested through the actions' tests. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_BASE_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_BASE_H

#include "domxml.h"
#include "vqmon_plugin.h"

class EvtPluginBase : public DmonEventPlugin {
 public:
  VqbString getLastError() override { return lastError_; }
  void setOption(int, void*) override {}
  /* end does nothing; it answers false after a failed init. */
  bool end(DmonEventData*) override { return ready_; }
  void release() override { delete this; }
  virtual ~EvtPluginBase() = default;

 protected:
  /* The first steps of init: keeps the engine, loads the event data and
  ** checks the root's name. The null handle (last error set as the
  ** loading or message gives it) when the data is refused; a root of
  ** another name also logs rootLog through the engine when it is given. */
  VqDomNode openEventData(DmonEventMonEngine* engine, VqDom& dom, const VqbString& xml,
                          const char* rootName, int message, const char* source,
                          const char* rootLog = nullptr);
  /* The same for the actions that also count the empty text as a refused
  ** root: rootLog goes to the executor's log for either. */
  VqDomNode openLoggedEventData(DmonEventMonEngine* engine, VqDom& dom, const VqbString& xml,
                                const char* rootName, int message, const char* source, const char* rootLog);

  DmonEventMonEngine* engine_ = nullptr;
  VqbString lastError_;
  bool ready_ = false;
};

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_BASE_H */

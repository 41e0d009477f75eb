/* The action of the event code "RAISEEVENT": raises a named event through
** the executor with configured key/value pairs, their %%NAME%% references
** expanded from the firing row. Tested by evplugin_raiseevent_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_RAISEEVENT_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_RAISEEVENT_H

#include <vector>

#include "evt_plugin_macros.h"
#include "evt_plugin_base.h"

class EvtPluginRaiseEvent final : public EvtPluginBase {
 public:
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;

 private:
  EvtPluginMacros macros_;
  VqbString eventName_;
  std::vector<VqbString> templates_;  // key, value, key, value, ...
  std::vector<VqbString> values_;     // the expansion of the current firing
};

DmonEventPlugin* createEvtPluginRaiseEvent();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_RAISEEVENT_H */

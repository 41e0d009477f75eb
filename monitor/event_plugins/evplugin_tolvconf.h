/* The action of the event code "TOLVCONF": hands configured key/value
** pairs, with their %%NAME%% references expanded from the firing row, to
** the executor's setValue. Tested by evplugin_tolvconf_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVCONF_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVCONF_H

#include <utility>
#include <vector>

#include "evt_plugin_macros.h"
#include "evt_plugin_base.h"

class EvtPluginTolvConf final : public EvtPluginBase {
 public:
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;

 private:
  EvtPluginMacros macros_;
  std::vector<std::pair<VqbString, VqbString>> pairs_;
};

DmonEventPlugin* createEvtPluginTolvConf();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVCONF_H */

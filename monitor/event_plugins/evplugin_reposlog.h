/* The action of the event code "LOGREPOS": writes the chosen fields of
** each firing row into the executor's row log, after a header row 0 of
** their names. Tested by evplugin_reposlog_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_REPOSLOG_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_REPOSLOG_H

#include <vector>

#include "evt_plugin_base.h"

class EvtPluginReposLog final : public EvtPluginBase {
 public:
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  void release() override;

 private:
  bool fail();
  std::vector<int> indexes_;      // one per "field" that names a row field
  std::vector<VqbString> values_; // the names after init, a row's values after run
  bool rowLogBegun_ = false;
  int ruleId_ = 0;
  int rowNumber_ = 0;
};

DmonEventPlugin* createEvtPluginReposLog();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_REPOSLOG_H */

/* The action of the event code "TOLVSVC": calls a real-time service on a
** remote server at every firing with one input row of chosen fields of the
** firing event. One job-service client per action, opened and told the
** input fields in init and closed when the action is released; a client
** time-out counts as a call when the event data sets no time-out of its
** own. Nothing is expanded. Tested by evplugin_tolvsvc_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVSVC_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVSVC_H

#include <vector>

#include "evt_plugin_base.h"
#include "jobsvcclient.h"

class EvtPluginTolvSvc final : public EvtPluginBase {
 public:
  ~EvtPluginTolvSvc() override;
  /* Kind 0 is the run context; any other kind clears it. */
  void setOption(int kind, void* value) override { runContext_ = kind == 0 ? value : nullptr; }
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  bool end(DmonEventData*) override { return true; }

 private:
  void closeClient();

  struct Mapping {
    VqbString serviceField, eventField;
    int index = -1;
  };
  void* runContext_ = nullptr;
  VqbString host_, service_;
  std::vector<Mapping> mappings_;
  rta_client* client_ = nullptr;
  bool tolerant_ = false;
};

DmonEventPlugin* createEvtPluginTolvSvc();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVSVC_H */

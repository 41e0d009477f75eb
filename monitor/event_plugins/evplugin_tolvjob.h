/* The action of the event code "TOLVJOB": launches a named batch job on a
** remote job server at every firing, with job macros whose values are
** expanded from the firing row. One job-service client per action, opened
** in init and closed when the action is released; a client time-out counts
** as a launch when the event data sets no time-out of its own. Tested by
** evplugin_tolvjob_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVJOB_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVJOB_H

#include <vector>

#include "evt_plugin_base.h"
#include "evt_plugin_macros.h"
#include "jobsvcclient.h"

/* The job-service calls the action makes; the tests put a double in their
** place. */
struct EvtPluginAcjCalls {
  acj_client* (*initialize)(const char* host, int port);
  void (*setTimeout)(acj_client* client, int seconds);
  int (*setCredentials)(acj_client* client, const char* user, const char* password);
  int (*runTolvJob)(acj_client* client, const char* job, const acj_record* records, int count,
                    const char** jobId);
  void (*getError)(acj_client* client, const char** code, const char** text);
  void (*terminate)(acj_client* client);
};

class EvtPluginTolvJob final : public EvtPluginBase {
 public:
  ~EvtPluginTolvJob() override;
  /* Kind 0 is the run context; any other kind clears it. */
  void setOption(int kind, void* value) override { runContext_ = kind == 0 ? value : nullptr; }
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  bool end(DmonEventData*) override { return true; }

  /* The calls of every action made after it is set (the real client by
  ** default). */
  static const EvtPluginAcjCalls* calls;

 private:
  void closeClient();

  void* runContext_ = nullptr;
  EvtPluginMacros macros_;
  VqbString host_, job_;
  acj_client* client_ = nullptr;
  const EvtPluginAcjCalls* clientCalls_ = nullptr; /* those that opened client_ */
  bool tolerant_ = false;
  std::vector<VqbString> names_, values_; /* as configured */
  std::vector<VqbString> expanded_;       /* of the current firing */
  std::vector<acj_record> records_;
};

DmonEventPlugin* createEvtPluginTolvJob();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_TOLVJOB_H */

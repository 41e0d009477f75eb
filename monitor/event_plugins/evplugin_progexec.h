/* The action of the event code "EXEC": runs a program each time its rule
** fires, with a command and options whose %%NAME%% references are expanded
** from the firing row, the execution's macros and the configuration.
**
** The program runs without a shell, each option one argument. The event's
** "type" "shell" is honoured only when the configuration key
** MONITOR/EXEC_SHELL is "yes"; then every value a row field brings into an
** option is single-quoted for /bin/sh. The program ("path" and "prog")
** never comes from a row field: a row is data, and a value such as
** "; rm -rf ~" must not become a command. Tested by evplugin_progexec_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_PROGEXEC_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_PROGEXEC_H

#include <string>
#include <vector>

#include "evt_plugin_base.h"
#include "evt_plugin_macros.h"

class EvtPluginProgExec final : public EvtPluginBase {
 public:
  /* Kind 0 sets the run context; other kinds do nothing. */
  void setOption(int kind, void* value) override;
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;

 private:
  EvtPluginMacros macros_;
  void* runContext_ = nullptr;
  bool shell_ = false;
  VqbString directory_, program_;
  int runMode_ = 1;  // -1: wait for the program's end
  std::vector<VqbString> options_;
};

DmonEventPlugin* createEvtPluginProgExec();

/* value as one word for /bin/sh: between single quotes, each single quote
** inside closed, escaped and reopened. */
std::string evtPluginShellQuote(const std::string& value);

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_PROGEXEC_H */

/* The actions of the event codes "TOLVERN" (kind 0: the job file named by
** "prog") and "PROFILE" (kind 1: the repository's profile executor job for
** the profile job that the URI in "prog" names). Each firing runs the job
** in a runner of a process pool of its own and waits for its end; the
** engine's log says "Run: <job file>", then "Succeeded" or "Failed".
** Tested by evplugin_localjob_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_LOCALJOB_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_LOCALJOB_H

#include <utility>
#include <vector>

#include "evt_plugin_base.h"
#include "evt_plugin_macros.h"

class EvtPluginLocalJob final : public EvtPluginBase {
 public:
  explicit EvtPluginLocalJob(int kind) : kind_(kind) {}
  /* Kind 0 keeps the run context; without one a run does nothing. */
  void setOption(int kind, void* value) override;
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  bool end(DmonEventData*) override { return true; }

 private:
  /* One run after the first step's checks; the caller releases what it
  ** made (the fields of Made). */
  struct Made;
  bool runSteps(Made& made);
  /* A field value that the expansion of text takes from the row may not be
  ** a path: false with the last error set when one holds '/' or '\' or is
  ** "." or "..". */
  bool rowValuesArePlain(const VqbString& text);
  /* text expanded, or text as written when nothing was expanded. */
  VqbString expanded(const VqbString& text) const;
  const char* code() const { return kind_ == 1 ? "PROFILE" : "TOLVERN"; }
  void log(const VqbString& text);

  const int kind_;
  void* runContext_ = nullptr;
  bool profile_ = false;
  DmonEventData* data_ = nullptr;
  VqbString prog_, logDir_, logFile_, varFile_, report_, appendFlag_, description_;
  std::vector<std::pair<VqbString, VqbString>> macros_; /* key, value in document order */
  VqbString repository_;
  EvtPluginMacros expander_;
};

DmonEventPlugin* createEvtPluginTolvern();
DmonEventPlugin* createEvtPluginProfile();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_LOCALJOB_H */

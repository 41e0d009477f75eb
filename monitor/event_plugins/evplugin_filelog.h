/* The action of the event code "LOGFILE": a text file per rule with a
** header line before the first event line, one line per firing and a
** footer line at the end, each a template whose %%NAME%% references are
** expanded from the firing row, the execution's macros and the
** configuration. Lines end with "\r\n".
**
** The file is always new: a fixed name that exists already (or a symbolic
** link at that name) is refused, and a "name" with the attribute
** "force_unique" is the prefix of a uniquely named file. A file that no
** firing wrote to is deleted at release, so a rule that never fires leaves
** none. Tested by evplugin_filelog_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_FILELOG_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_FILELOG_H

#include <string>

#include "evt_plugin_base.h"
#include "evt_plugin_macros.h"
#include "sysfileio.h"

class EvtPluginFileLog final : public EvtPluginBase {
 public:
  /* Clears the run context, then sets it when kind is 0. */
  void setOption(int kind, void* value) override;
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  bool end(DmonEventData* data) override;
  /* Closes the file and deletes it when nothing was written (release). */
  ~EvtPluginFileLog() override;

 private:
  /* Opens the file that the directory and name texts give (steps after the
  ** event data is read); false with the last error set and logged. */
  bool openFile();
  /* Writes text and "\r\n"; false when the file refuses it. */
  bool writeLine(const VqbString& text);
  /* Records a failure as the last error and logs it. */
  bool fail(const VqbString& message);
  /* Closes the file and deletes it when nothing was written. */
  void closeFile();

  EvtPluginMacros macros_;
  void* runContext_ = nullptr;
  DmonEventData* data_ = nullptr;
  VqbString directory_, name_, header_, footer_, message_;
  bool written_ = false;
  bool unique_ = false;
  std::string path_;  // the open file's full path; empty while none is open
  np_fio_file* file_ = nullptr;
};

DmonEventPlugin* createEvtPluginFileLog();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_FILELOG_H */

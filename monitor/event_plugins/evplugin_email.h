/* The action of the event code "EMAIL": one mail per firing, its
** recipient, sender, subject and body the configured texts with their
** %%NAME%% references expanded from the firing row. The mail goes out
** through VqbEmail, with the mail command BASE/EMAILCMD and the temporary
** directory BASE/TEMP. Row data reaches the mail's headers, so every line
** end in an expanded recipient, sender or subject becomes a blank before
** it is set: a row value holding "\r\nBcc: x" adds no header. Tested by
** evplugin_email_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_EMAIL_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_EMAIL_H

#include "evt_plugin_base.h"
#include "evt_plugin_macros.h"

class EvtPluginEmail final : public EvtPluginBase {
 public:
  /* Kind 0 is the run context; any other kind clears it. Without one, run
  ** sends nothing. */
  void setOption(int kind, void* value) override { runContext_ = kind == 0 ? value : nullptr; }
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  bool run(DmonEventData* data) override;
  bool end(DmonEventData*) override { return true; }

 private:
  /* text expanded from the firing row, or text itself when it holds no
  ** reference (null stays null). */
  VqbString expanded(const VqbString& text) const;

  void* runContext_ = nullptr;
  EvtPluginMacros macros_;
  VqbString command_, tempDir_;       /* BASE/EMAILCMD and BASE/TEMP */
  VqbString to_, from_, subject_, message_;  /* as configured, null when absent */
};

DmonEventPlugin* createEvtPluginEmail();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_EMAIL_H */

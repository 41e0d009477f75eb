/* The table of built-in event codes. Each row's create function makes its
** action class. */
#include "event_plugin_builtins.h"

#include "evplugin_email.h"
#include "evplugin_filelog.h"
#include "evplugin_localjob.h"
#include "evplugin_progexec.h"
#include "evplugin_raiseevent.h"
#include "evplugin_reposlog.h"
#include "evplugin_tablewrite.h"
#include "evplugin_tolvconf.h"
#include "evplugin_tolvjob.h"
#include "evplugin_tolvsvc.h"

namespace {

const EventPluginBuiltin kBuiltins[] = {
    {"EMAIL", createEvtPluginEmail},
    {"TABLEWRITE", createEvtPluginTableWrite},
    {"LOGREPOS", createEvtPluginReposLog},
    {"TOLVSVC", createEvtPluginTolvSvc},
    {"TOLVJOB", createEvtPluginTolvJob},
    {"EXEC", createEvtPluginProgExec},
    {"LOGFILE", createEvtPluginFileLog},
    {"TOLVCONF", createEvtPluginTolvConf},
    {"TOLVERN", createEvtPluginTolvern},
    {"PROFILE", createEvtPluginProfile},
    {"RAISEEVENT", createEvtPluginRaiseEvent},
};

}  // namespace

const EventPluginBuiltin* eventPluginBuiltins(int* count) {
  if (count != nullptr) *count = (int)(sizeof kBuiltins / sizeof kBuiltins[0]);
  return kBuiltins;
}

void registerBuiltinEventPlugins(EventPluginRegister& registry) {
  int count = 0;
  const EventPluginBuiltin* table = eventPluginBuiltins(&count);
  for (int i = 0; i < count; i++) registry.registerPlugin(table[i].code, table[i].create);
}

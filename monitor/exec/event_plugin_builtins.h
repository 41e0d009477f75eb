/* The built-in event codes, registered after the plug-in directory's
** libraries and in this order, so that an external library may take one of
** them. A create function gives null until its action class is built; a
** task that configures such a code then fails to start with "Monitor Exec"
** 487. Tested by event_plugin_register_test.cc. */
#ifndef MONITOR_EXEC_EVENT_PLUGIN_BUILTINS_H
#define MONITOR_EXEC_EVENT_PLUGIN_BUILTINS_H

#include "event_plugin_register.h"

struct EventPluginBuiltin {
  const char* code;
  DmonEventPluginCreate create;
};

/* The table and its length. */
const EventPluginBuiltin* eventPluginBuiltins(int* count);
/* registerPlugin for every row of the table, in table order. */
void registerBuiltinEventPlugins(EventPluginRegister& registry);

#endif /* MONITOR_EXEC_EVENT_PLUGIN_BUILTINS_H */

/*
** The monitoring trace log: a plain-text file for diagnosing repository
** access, switched on per user by the value "logfile" of the registry key
** "Software\Velquor Corporation\monitor" (platform/registry.h) and off by
** default. Process-wide: one file name and one switch, never switched off
** again. Nothing is reported; the operations never fail. Tested by
** mon_trace_test.cc.
*/
#ifndef MONITOR_REPOS_MON_TRACE_H
#define MONITOR_REPOS_MON_TRACE_H

#include "baseclass.h"

/* Switches the log on from the registry and writes its opening line, once
** per process; later calls do nothing once it is on. */
void vqmon_trace_open();
/* Appends one line when the log is on: "YYYY/MM/DD hh:mm:ss <text>" in
** local time, or for a continuation 20 blanks and the text; then " [n]"
** when number is 0 or more. */
void vqmon_trace_write(const VqbString& text, int number, bool continuation);

#endif /* MONITOR_REPOS_MON_TRACE_H */

/*
** The step types of libjsplug99.so: the component of their catalogue
** messages, the report macro that fills in the line, and the creators of
** the step table (jsplug99.cc). A creator answers a new step, or null when
** memory runs out.
*/
#ifndef STEPPLUGINS_JOINSORT_JSPLUG_STEPS_H
#define STEPPLUGINS_JOINSORT_JSPLUG_STEPS_H

#include "step_plugin.h"

/* The catalogue component of every message of this plug-in. */
#define JS_COMPONENT "Join Sort Plugin"
/* Reports catalogue message number of this plug-in from source. */
#define JS_REPORT(host, source, number, ...) \
  stepReportMessage((host), (source), __LINE__, JS_COMPONENT, (number), ##__VA_ARGS__)

/* Reports catalogue message number of this plug-in, naming the field it
** refuses. */
#define JS_REPORT_FIELD(host, source, number, field) \
  stepReportField((host), (source), __LINE__, JS_COMPONENT, (number), (field))

StepPluginStep* dts_join_create();   /* "JOIN", dts_join.cc */
StepPluginStep* dts_union_create();  /* "UNION", dts_union.cc */
StepPluginStep* dts_sort_create();   /* "SORT", dts_sort.cc */
StepPluginStep* dts_nkjoin_create(); /* "NKJOIN", dts_nkjoin.cc */

#endif /* STEPPLUGINS_JOINSORT_JSPLUG_STEPS_H */

/*
** The step creators of the table of libclusplug99.so (clusplug99.cc). A
** creator answers a new step, or null when memory runs out.
*/
#ifndef STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H
#define STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H

#include "step_plugin.h"

StepPluginStep* dts_clusterupdate_create(); /* "CLUSTERUPDATE", dts_clusterupdate.cc */
StepPluginStep* dts_rtc_create();           /* "REALTIMECLUSTER", dts_rtc.cc */
StepPluginStep* dts_rtccl_create();         /* "REALTIMECLUSTERCLIENT", dts_rtccl.cc */

#endif /* STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H */

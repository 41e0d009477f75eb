/*
** The step creators of the table of libclusplug99.so (clusplug99.cc). A
** creator answers a new step, or null when memory runs out; the creators
** of the real-time steps answer null until their step classes are built,
** and the host then reports that the step could not be created.
*/
#ifndef STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H
#define STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H

#include "step_plugin.h"

StepPluginStep* dts_clusterupdate_create(); /* "CLUSTERUPDATE", dts_clusterupdate.cc */

#endif /* STEPPLUGINS_CLUSTER_CLUSPLUG_STEPS_H */

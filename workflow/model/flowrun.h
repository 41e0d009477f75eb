/*
** The public interface of the workflow library libflowrun19.so: its
** interface classes, each with its virtual operations in slot order, and
** the library's exported functions. Node plug-ins (libwpn*.so) are built
** against this header alone. The interfaces and exports are added here as
** the library gains them; the row cursor and the call context come from
** platform/wecursor.h.
*/
#ifndef WORKFLOW_MODEL_FLOWRUN_H
#define WORKFLOW_MODEL_FLOWRUN_H

#include "wecursor.h"

#endif /* WORKFLOW_MODEL_FLOWRUN_H */

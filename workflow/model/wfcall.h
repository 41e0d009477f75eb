/*
** The call-context helpers of the workflow library: wf_message, the one way
** every workflow operation reports a numbered failure, and the set-up that
** the first call of an export of libflowrun19.so makes in a process.
** Tested by wfcall_test.cc.
*/
#ifndef WORKFLOW_MODEL_WFCALL_H
#define WORKFLOW_MODEL_WFCALL_H

#include <stdarg.h>

#include "cfgfile.h"
#include "wecursor.h"

/* The catalogue component of every workflow message. */
#define WF_MESSAGE_COMPONENT "Process Flow"

/* Formats catalogue message number of the component "Process Flow" with
** its arguments and sets ctx's flag and message together. A number the
** catalogue lacks still fails the call, with a text that names the number.
** A null ctx does nothing. */
void wf_message(WECallCtx* ctx, const char* source, int line, int number, ...);
/* wf_message with its arguments as a list. */
void wf_message_v(WECallCtx* ctx, const char* source, int line, int number, va_list args);

/* Reads the file that VQ_CONFIG_FILE names into options when options is
** still empty (a host that configured the process keeps its options).
** 0 when nothing had to be read or the file was read; -1 with the reason in
** err when the file cannot be read (options stay empty then). */
int wf_config_from_environment(vqb_cfg* options, char* err, size_t err_size);

/* The set-up of the process on the first call of any export: the options
** from VQ_CONFIG_FILE into the process options (vqbGetConfigOptions), once
** per process, through the base library's vqbGetConfigOptions (name), the
** one reader of that file. A file that cannot be read is reported at level
** 4 to the logger "VQ.Base". Later calls do nothing. */
void wf_first_call(void);

#endif /* WORKFLOW_MODEL_WFCALL_H */

/*
** The options every tool main of the library has in common, and the two
** process-wide settings they write. A tool main runs in the calling thread
** through p_run_main: it reads p_stdin, writes p_stdout, reports through the
** error callback and returns 0 on success, another value on a failure it
** detects itself.
*/
#ifndef PM_TOOL_OPTIONS_H
#define PM_TOOL_OPTIONS_H

#include <stdint.h>

#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 once a tool was given -log; never reset. */
extern uint32_t log_calls;

/* Acts on the common options among (*argv)[1 .. *argc - 1] and removes them
** with their arguments, keeping the order of the rest and lowering *argc.
** Entries past the new count are left as they were. NULL pointers: nothing. */
void parse_global_options(int* argc, char*** argv);
/* The help text of the common options. */
void print_global_options_help(vstream* out);

#ifdef __cplusplus
}
#endif
#endif /* PM_TOOL_OPTIONS_H */

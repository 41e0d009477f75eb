/*
** Failure reports, protected calls and the tool runner. Every failure inside
** the linguistic library is handed, as (kind, text), to one process-wide
** error callback; the default one, p_catch, writes it to the thread's
** standard error file and, for the fatal kinds, ends the protected call in
** progress. A protected call is an exported function of the library or a
** tool run by p_run_main; it registers a "<jmpbuf>" entry with its thread's
** instance, and p_throw unwinds to the newest one with the result -302.
**
** The unwinding is a C++ exception of type p_unwind. Every protected
** boundary catches it, and none crosses an exported function. Records of the
** library are plain structs: unwinding runs no destructor that frees tracked
** memory, so the sweep that follows never frees a block twice.
*/
#ifndef PM_P_ERROR_H
#define PM_P_ERROR_H

#include <stdint.h>

#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of report. */
#define P_ERROR 0         /* ends the protected call */
#define P_WARNING 1
#define P_MEMORY_LIMIT 2  /* ends the protected call */
#define P_MESSAGE 4

/* Result of a protected call ended by a report. */
#define P_CAUGHT (-302)

/* The error callback; its result is not used. */
typedef void (*p_error_fn)(uint32_t kind, const char* text);

/* The callback in force for every thread (initially p_catch). */
p_error_fn p_error_callback(void);
/* Stores a callback for every thread (NULL puts p_catch back). */
void p_set_error_callback(p_error_fn fn);
/* Hands (kind, text) to the callback in force. */
void p_report(uint32_t kind, const char* text);
/* Formats a text with init_dstr_fmt, reports it and, when the callback
** returns, releases the text. */
void p_reportf(uint32_t kind, const char* format, ...);

/* The default callback: "ERROR: %s\n", "WARNING: %s\n", "MEMORY LIMIT\n",
** "MESSAGE: %s\n" or the unrecognized-code line to the thread's standard
** error; kinds 0 and 2 then call p_throw. */
void p_catch(uint32_t kind, const char* text);
/* Ends the newest protected call of the thread with -302; aborts the
** process when the thread has none. Does not return. */
void p_throw(void) __attribute__((noreturn));
/* With a buffer: adds it as the newest "<jmpbuf>" entry (-100 when it
** cannot be added). With NULL: removes the newest entry. -201 without an
** instance; else 0. */
int p_set_jmpbuf(void* buffer);
/* "Caught mem exception: %s\n" to the thread's standard error, then p_throw. */
void p_mem_exception(const char* text) __attribute__((noreturn));

/* The marker a protected call registers. */
typedef struct p_jmpbuf {
  int value;  /* -302 once the call was ended by a report */
} p_jmpbuf;

/* A tool's entry point. */
typedef int (*p_main_fn)(int argc, char** argv);

/* Runs main in the calling thread with slot 0 reading input_name and slot 1
** writing a private file that is copied into output_name afterwards (either
** may be NULL), then frees every tracked block of the thread. 0 when main
** returned 0 and its output was delivered; -302 another result or a report
** ended it; -301 output_name cannot be opened; -201 no instance or no file
** input_name; -100 out of memory during the set-up. */
int p_run_main(p_main_fn main, int argc, char** argv, const char* input_name, const char* output_name);

/* Runs fn(arg) as a protected call: its result, -302 when a report ended
** it, -100 or -201 when the marker cannot be registered. The thread's
** tracked blocks and instance are left to the caller. */
int p_protected_call(int (*fn)(void* arg), void* arg);

#ifdef __cplusplus
}

/* What p_throw throws; caught only at protected boundaries. */
struct p_unwind {
  int value;
};
#endif

#endif /* PM_P_ERROR_H */

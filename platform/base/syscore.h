/*
** Stand-in for the outside system library (syscore): environment, recursive
** mutexes, time stamps, unique ids, secret texts, processes and
** shared-library loading.
**
** The mutexes are std::recursive_mutex. The environment, processes
** (posix_spawn, waitpid) and shared objects (dlopen) stay on the POSIX
** calls: the C++ standard library has no counterpart of them, and APR's
** would bring APR into the workflow library, which must not link it.
*/
#ifndef PLATFORM_SYSCORE_H
#define PLATFORM_SYSCORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the variable exists (its value, cut to size - 1, is copied); else -1. */
int np_env_get(const char* name, char* buffer, size_t size);
/* The effective user id of the process. */
unsigned np_user_uid(void);
/* The name of the operating-system user of the effective user id, cut to
** size - 1 bytes at a whole UTF-8 character; 0, or -1 with buffer emptied
** when the user has no name. */
int np_user_name(char* buffer, size_t size);

/* Recursive mutex: the holder may take it again. 0 on success. */
typedef struct np_mutex np_mutex;
int np_mutex_create(np_mutex** out);
int np_mutex_lock(np_mutex* m);
int np_mutex_unlock(np_mutex* m);
int np_mutex_destroy(np_mutex* m);

/* Writes the current local time as "YYYY-MM-DD hh:mm:ss.mmm" into buffer. */
int np_tix_write(int format, int flags, char* buffer, size_t size);

/* A positive number that no other call in this process returns. It is
** unique, not secret: one number tells the next. */
int64_t np_uniq_s64(void);

/* A secret text for keys and passwords: length letters and digits, each
** drawn evenly from the kernel's cryptographic random source, then a
** terminator in out[length]. 0, or -1 when the source fails (nothing is
** made from a weaker one). */
int np_secret_text(char* out, size_t length);

/* Processes, started from an argument vector with posix_spawn and never
** through a shell. argv[0] is the program: a path when it holds a '/',
** else looked up in PATH. env_add (null-terminated, may be null) holds
** "NAME=value" entries that replace or join the caller's environment in
** the child's. flags: NP_PROC_PIPE_STDERR gives the child's error output
** as a pipe (np_proc_stream 2); NP_PROC_SAME_GROUP keeps the child in the
** caller's process group, else it leads a group of its own; other bits are
** accepted and mean nothing here. 0 with *out; otherwise errno of the
** start, with *out still a record holding the failure's text (null when
** even that could not be made), which the caller destroys. */
#define NP_PROC_PIPE_STDERR 0x400
#define NP_PROC_SAME_GROUP 0x1000
typedef struct np_proc np_proc;
int np_proc_execute(const char* const* argv, const char* const* env_add, unsigned flags, np_proc** out);
/* np_proc_execute with the descriptor stdin_fd (which stays the caller's)
** as the child's standard input. */
int np_proc_execute_stdin(const char* const* argv, const char* const* env_add, unsigned flags, int stdin_fd,
                          np_proc** out);
/* The process's state: *state 1 while it runs, 2 once it has ended, with
** *exit_code its exit status (128 plus the signal number after a signal).
** nowait 1 only looks; 0 waits for the end without limit. 0, or errno with
** the text kept for np_proc_geterr. */
int np_proc_wait(np_proc* p, int nowait, int* state, int* exit_code);
/* Ends a process that still runs with SIGKILL (its end is still to be
** collected with np_proc_wait). 0, or errno. */
int np_proc_kill(np_proc* p);
/* The process id (0 when it was never started). */
int np_proc_pid(const np_proc* p);
/* The read end of the pipe of the child's stream 2 (NP_PROC_PIPE_STDERR),
** or -1; it belongs to the record. */
int np_proc_stream(const np_proc* p, int which);
/* Closes the record's end of the pipe of stream which (2); the child's
** later writes to it then fail instead of blocking once the pipe is full. */
void np_proc_close_stream(np_proc* p, int which);
/* The text of the record's last failure ("" when none). */
const char* np_proc_geterr(const np_proc* p);
/* Frees the record and closes its pipe. A process that still runs is left
** running; it is reaped when it ends, so that it leaves no zombie behind.
** Null is accepted. */
void np_proc_destroy(np_proc* p);

/* The full path of the running program's executable file (from
** /proc/self/exe) into buffer (size bytes). 0, or -1 with buffer emptied
** when it cannot be read or does not fit. */
int np_proc_self_path(char* buffer, size_t size);
/* Sleeps ms milliseconds (nanosleep, resumed after a signal); 0 or less
** returns at once. */
void np_sleep_ms(int ms);

/* Shared libraries, loaded by path over the system loader. */
typedef struct np_dso np_dso;
/* The library name of a file name (a directory part is ignored): the name
** without its leading "lib" and trailing ".so" ("libwpnfoo.so" gives
** "wpnfoo"). 0 with the name in out; -1 for a file name that has no library
** name ("wpnfoo.so", "libwpnfoo.so.1", "lib.so") or a name that does not
** fit out (out is then emptied). */
int np_dso_mklname(const char* file, char* out, size_t size);
/* The file name of a library name, the reverse of np_dso_mklname: "lib",
** the name and ".so" ("tamsl98" gives "libtamsl98.so"). 0 with the file
** name in out; -1 for a null or empty name, a name holding a '/', or a
** file name that does not fit out (out is then emptied). */
int np_dso_mkfname(const char* name, char* out, size_t size);
/* Loads the library at path. mode is 0 (to use it), 4 (a registry's
** scan) or 7 (the engine proxy's load); all resolve every symbol at once and keep the library's symbols
** to itself, so a library with an unresolved symbol is refused here rather
** than ending the host inside a call. 0 with the handle in *out; -1 with
** the loader's text kept for np_dso_error. */
int np_dso_load(const char* path, int mode, np_dso** out);
/* The address of a symbol of a loaded library: 0 with *out; -1 with the
** loader's text kept for np_dso_error. */
int np_dso_getsym(np_dso* dso, const char* name, void** out);
/* Unloads a library (null does nothing): 0, or -1 with the loader's text. */
int np_dso_unload(np_dso* dso);
/* Copies the loader's description of the calling thread's last failure of
** np_dso_load, np_dso_getsym or np_dso_unload into buffer (size bytes,
** always terminated; "" when there was none); answers buffer. */
const char* np_dso_error(char* buffer, size_t size);
/* The load code of a library the system loader refused (np_dso_load's -1):
** the loader's own text is then np_dso_error's. */
#define NP_DSO_LOADFAIL 3
/* A short English description of a load code (never null). */
const char* np_dso_errdesc(int code);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSCORE_H */

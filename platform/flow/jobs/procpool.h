/*
** Stand-in for the outside process pool (procpool): the pool and its
** puddles as the POOLING options describe them, with the command arguments
** that each puddle's processes get, and the lending of runner processes.
** A runner is a program of the program directory started with posix_spawn
** (no shell) with one end of a socketpair as its control channel on file
** descriptor 3 ("-channel 3" ends its arguments). Idle runners are reused;
** a waiter thread per runner reaps it when it ends.
*/
#ifndef PLATFORM_PROCPOOL_H
#define PLATFORM_PROCPOOL_H

#include <stddef.h>

#include "cfgfile.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pp_pool pp_pool;

/* Creates a pool from the options: POOLING/POOLS names the puddles
** (separated by blanks); POOLING/<puddle>/MAXIMUM_PROCESSES and
** MINIMUM_PROCESSES, when set, are counts of 0 or more; EXE_NAME, when set,
** is a program name without '/'. subject is the account the processes run
** as (null: the server's own). 0 with *out, or -1 with the reason in err. */
int pp_pool_create(vqb_cfg* options, void* subject, pp_pool** out, char* err, size_t err_size);
/* Adds an option and its value to the command arguments of a puddle's
** processes; -1 with err for an unknown puddle or empty option. */
int pp_puddle_add_args(pp_pool* pool, const char* puddle, const char* option, const char* value,
                       char* err, size_t err_size);
/* The command arguments of a puddle joined by blanks; 0, or -1 for an
** unknown puddle. */
int pp_puddle_args(pp_pool* pool, const char* puddle, char* buffer, size_t size);
/* Number of puddles. */
size_t pp_pool_puddle_count(pp_pool* pool);
/* Sets the directory the runners' programs are found in (the server's
** program directory). */
void pp_pool_set_program_dir(pp_pool* pool, const char* dir);
/* Ends every runner (SIGKILL), waits for them and frees the pool. */
void pp_pool_destroy(pp_pool* pool);

/* Codes of pp_obtain. */
enum { PP_ERR_FAIL = 1, PP_ERR_NOPROC = 6 /* the puddle's maximum is reached */ };

/* A lent runner. */
typedef struct pp_process pp_process;

/* Exit status of a runner: status 0 while it runs or after a normal end
** (exit code 0), 2 after an end with a non-zero exit code, 3 after an end
** by a signal (exit code: the signal number); text says how it ended. */
typedef struct pp_exit_status {
  int status;
  unsigned exit_code;
  char text[128];
} pp_exit_status;

/* Lends a runner of the puddle: an idle one, or a new one. 0 with *out, or
** -1 with *code (PP_ERR_NOPROC at the maximum, else PP_ERR_FAIL) and the
** reason in err. */
int pp_obtain(pp_pool* pool, const char* puddle, pp_process** out, int* code, char* err,
              size_t err_size);
/* Gives a lent runner back: it becomes idle when it still runs and broken
** is 0, else it is ended and forgotten. */
void pp_release(pp_pool* pool, pp_process* proc, int broken);
/* Ends every idle runner; the number ended. */
int pp_unload_idle(pp_pool* pool);
/* Number of runners that have not ended, lent or idle (for tests). */
int pp_live_count(pp_pool* pool);

/* The server end of the runner's control channel. */
int pp_process_channel(pp_process* proc);
/* The runner's process id. */
int pp_process_pid(pp_process* proc);
/* 1 while the runner has not ended; *st (when given) gets its status. */
int pp_process_alive(pp_process* proc, pp_exit_status* st);
/* Sends SIGKILL; 0, or -1 when the runner had ended already. */
int pp_process_kill(pp_process* proc);
/* Waits at most timeout_ms for the runner to end; 1 when it has ended. */
int pp_process_wait(pp_process* proc, int timeout_ms);

#ifdef __cplusplus
}

#include "baseclass.h"

struct vqwlpPeer;
typedef struct jp_job jp_job;

/* An application that borrows a pooled process for a wire-protocol peer
** (the pool's application interface). The operations in slot order. */
class VQPoolApp {
 public:
  /* 0: the last error text. */
  virtual const char* lastError() = 0;
  /* 1: a setting: true with its value, or false with an empty one. */
  virtual bool setting(const char* name, const char** value) = 0;
  /* 2: reserved; 0. */
  virtual int reserved() = 0;
  /* 3: the peer that the process is lent to. */
  virtual vqwlpPeer* peer() = 0;
  /* 4: the authentication subject of the peer's user, or null. */
  virtual void* subject() = 0;
  /* 5: gives the attached process back to the pool. */
  virtual void giveBack() = 0;
  /* 6: frees the application. */
  virtual void destroy() = 0;
  /* 7: attaches a process; true. */
  virtual bool attach(pp_process* proc) = 0;

 protected:
  ~VQPoolApp() = default;
};

/* The process pool of a workflow process, counted (the pool's interface).
** The operations in slot order. */
class VQPool {
 public:
  /* 0: hands the pool out with one more reference. */
  virtual VQPool* handOut() = 0;
  /* 1: gives one reference back; the last one ends the pool's runners and
  ** frees it. */
  virtual void release() = 0;
  /* 2: the puddles and runners of the pool. */
  virtual pp_pool* pool() = 0;
  /* 3: binds a runner of the puddle FLOWRUNJOB (jp_obtain) to the job
  ** process; flags 0. false with the pool's text in *error. */
  virtual bool supply(jp_job* job, VqbString* error, int flags) = 0;

 protected:
  ~VQPool() = default;
};

/* The pool of this process with one reference for the caller, made on the
** first call from the process options (vqbGetConfigOptions) and shared until
** its last reference is given back. Without puddles in POOLING/POOLS it is
** an empty pool; null only when the POOLING options are malformed. */
VQPool* vqppGetProcessPool();

/* A new pool of its own for one caller (the caller's release frees it),
** made by pp_pool_create from the process options with subject as the
** account its runners run as; its programs are found in the directory of
** POOLING/PROGRAM_DIR when that is set. Apart from vqppGetProcessPool's.
** null with the reason in *error when POOLING/POOLS names no puddles or
** the POOLING options are malformed. */
VQPool* vqppCreateProcessPool(void* subject, VqbString* error);

/* Lends a process of the puddle named by the application's "PUDDLE"
** setting to its peer: the peer's socket goes to the process over its
** control channel, and when the process says it is done with the peer
** (or ends), the pool calls giveBack and destroy. 0, or -1 with *code and
** the reason in err (the application stays the caller's). */
int pp_take_app(pp_pool* pool, VQPoolApp* app, int* code, char* err, size_t err_size);
#endif
#endif /* PLATFORM_PROCPOOL_H */

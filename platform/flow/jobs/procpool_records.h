/*
** The records of the process pool, shared by its two units: procpool.cc
** (puddles, runners, lending) and procpool_app.cc (lending a runner to a
** wire-protocol peer, the one part that needs the wire-protocol stand-in).
** Not for other callers: they see only procpool.h.
*/
#ifndef PLATFORM_PROCPOOL_RECORDS_H
#define PLATFORM_PROCPOOL_RECORDS_H

#include "procpool.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct pp_puddle {
  std::string name;
  int max_processes = -1; /* -1: not limited */
  int min_processes = 0;
  std::string exe_name;
  std::vector<std::string> args;
};

/* One runner. Everything but the waiter thread is guarded by the pool's
** mutex. */
struct pp_process {
  pp_pool* pool = nullptr;
  std::string puddle;
  pid_t pid = -1;
  int channel = -1;       /* server end of the socketpair */
  bool lent = false;
  bool ended = false;     /* reaped by the waiter */
  pp_exit_status exit{};
  std::thread waiter;
};

struct pp_pool {
  void* subject = nullptr;
  std::vector<pp_puddle> puddles;
  std::string program_dir;
  std::mutex mutex;
  std::condition_variable ended; /* signalled when a runner is reaped */
  std::list<std::unique_ptr<pp_process>> runners;
  /* One thread per lent application, with whether it has finished. */
  std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> app_watchers;
};

#endif /* PLATFORM_PROCPOOL_RECORDS_H */

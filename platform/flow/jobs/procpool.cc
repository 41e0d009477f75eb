/*
** Process pool (procpool): checks the POOLING options once when the pool is
** made, so that a mistyped value stops the server's start instead of
** failing the first job, and lends runner processes of its puddles.
*/
#include "procpool.h"
#include "procpool_records.h"
#include "childchan.h"
#include "jobproc.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

bool valid_puddle_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

/* Reads a count option: absent leaves *out, digits only, at most 100000. */
bool read_count(vqb_cfg* options, const std::string& key, int* out, char* err, size_t err_size) {
  char value[64];
  if (vqb_cfg_get(options, key.c_str(), value, sizeof value) != 0) return true;
  size_t n = strlen(value);
  bool ok = n > 0 && n <= 6 && strspn(value, "0123456789") == n;
  long v = ok ? strtol(value, nullptr, 10) : -1;
  if (!ok || v > 100000) {
    vqb_set_error(err, err_size, "%s must be a count of processes, not '%s'", key.c_str(), value);
    return false;
  }
  *out = (int)v;
  return true;
}

pp_puddle* find_puddle(pp_pool* pool, const char* name) {
  if (pool == nullptr || name == nullptr) return nullptr;
  for (pp_puddle& p : pool->puddles)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

namespace {

/* Makes a pool of the puddles that the options name; with empty_ok, a pool
** without puddles when POOLING/POOLS names none. */
int create_pool(vqb_cfg* options, void* subject, bool empty_ok, pp_pool** out, char* err,
                size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (out == nullptr) return -1;
  *out = nullptr;
  char list[4096];
  if (vqb_cfg_get(options, "POOLING/POOLS", list, sizeof list) != 0) list[0] = '\0';
  if (list[0] == '\0' && !empty_ok) {
    vqb_set_error(err, err_size, "%s", "POOLING/POOLS names no puddles");
    return -1;
  }
  pp_pool* pool = new (std::nothrow) pp_pool;
  if (pool == nullptr) {
    vqb_set_error(err, err_size, "%s", "out of memory");
    return -1;
  }
  pool->subject = subject;
  for (char* save = nullptr, *tok = strtok_r(list, " \t", &save); tok != nullptr;
       tok = strtok_r(nullptr, " \t", &save)) {
    pp_puddle puddle;
    puddle.name = tok;
    bool ok = valid_puddle_name(puddle.name);
    if (!ok) vqb_set_error(err, err_size, "'%.100s' is not a puddle name", tok);
    if (ok && find_puddle(pool, tok) != nullptr) {
      vqb_set_error(err, err_size, "puddle %s is named twice", tok);
      ok = false;
    }
    std::string base = "POOLING/" + puddle.name + "/";
    ok = ok && read_count(options, base + "MAXIMUM_PROCESSES", &puddle.max_processes, err, err_size);
    ok = ok && read_count(options, base + "MINIMUM_PROCESSES", &puddle.min_processes, err, err_size);
    char exe[1024];
    if (ok && vqb_cfg_get(options, (base + "EXE_NAME").c_str(), exe, sizeof exe) == 0) {
      if (exe[0] == '\0' || strchr(exe, '/') != nullptr) {
        vqb_set_error(err, err_size, "%sEXE_NAME must be a program name, not '%s'", base.c_str(), exe);
        ok = false;
      }
      puddle.exe_name = exe;
    }
    if (!ok) {
      delete pool;
      return -1;
    }
    pool->puddles.push_back(std::move(puddle));
  }
  *out = pool;
  return 0;
}

}  // namespace

extern "C" int pp_pool_create(vqb_cfg* options, void* subject, pp_pool** out, char* err,
                              size_t err_size) {
  return create_pool(options, subject, false, out, err, err_size);
}

extern "C" int pp_puddle_add_args(pp_pool* pool, const char* puddle, const char* option,
                                  const char* value, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  pp_puddle* p = find_puddle(pool, puddle);
  if (p == nullptr) {
    vqb_set_error(err, err_size, "unknown puddle '%.100s'", puddle != nullptr ? puddle : "");
    return -1;
  }
  if (option == nullptr || option[0] == '\0') {
    vqb_set_error(err, err_size, "%s", "an argument needs an option");
    return -1;
  }
  p->args.emplace_back(option);
  if (value != nullptr) p->args.emplace_back(value);
  return 0;
}

extern "C" int pp_puddle_args(pp_pool* pool, const char* puddle, char* buffer, size_t size) {
  pp_puddle* p = find_puddle(pool, puddle);
  if (p == nullptr || buffer == nullptr || size == 0) return -1;
  std::string joined;
  for (const std::string& a : p->args) joined += (joined.empty() ? "" : " ") + a;
  snprintf(buffer, size, "%s", joined.c_str());
  return 0;
}

extern "C" size_t pp_pool_puddle_count(pp_pool* pool) {
  return pool != nullptr ? pool->puddles.size() : 0;
}

namespace {

/* The exit status that waitpid's status word describes. */
void describe_exit(int wstatus, pp_exit_status* st) {
  if (WIFSIGNALED(wstatus)) {
    st->status = 3;
    st->exit_code = (unsigned)WTERMSIG(wstatus);
    snprintf(st->text, sizeof st->text, "terminated by signal %d (%s)", WTERMSIG(wstatus),
             strsignal(WTERMSIG(wstatus)));
  } else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0) {
    st->status = 2;
    st->exit_code = (unsigned)WEXITSTATUS(wstatus);
    snprintf(st->text, sizeof st->text, "exited with code %d", WEXITSTATUS(wstatus));
  } else {
    st->status = 0;
    st->exit_code = 0;
    snprintf(st->text, sizeof st->text, "%s", "exited normally");
  }
}

/* The waiter thread of one runner: blocks in waitpid for exactly this
** process (never for other children of the server) and records its end. */
void wait_runner(pp_process* proc) {
  int wstatus = 0;
  pid_t r;
  do {
    r = waitpid(proc->pid, &wstatus, 0);
  } while (r < 0 && errno == EINTR);
  std::lock_guard<std::mutex> hold(proc->pool->mutex);
  if (r == proc->pid) {
    describe_exit(wstatus, &proc->exit);
  } else {
    proc->exit.status = 2;
    snprintf(proc->exit.text, sizeof proc->exit.text, "waitpid failed: %s", strerror(errno));
  }
  proc->ended = true;
  proc->pool->ended.notify_all();
}

/* Starts a runner of the puddle; null with the reason in err. Called with
** the pool's mutex held. */
std::unique_ptr<pp_process> spawn_runner(pp_pool* pool, const pp_puddle& puddle, char* err,
                                         size_t err_size) {
  std::string exe = puddle.exe_name;
  if (exe.empty() && (puddle.name == "FLOWRUNSVC" || puddle.name == "FLOWRUNJOB")) exe = "vqwfproc";
  if (exe.empty()) {
    vqb_set_error(err, err_size, "puddle %s has no program (POOLING/%s/EXE_NAME)",
                  puddle.name.c_str(), puddle.name.c_str());
    return nullptr;
  }
  std::string path = pool->program_dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += exe;
  pid_t pid = -1;
  int channel = -1;
  if (vq_spawn_channel_child(path, puddle.args, &pid, &channel, err, err_size) != 0) return nullptr;
  auto proc = std::make_unique<pp_process>();
  proc->pool = pool;
  proc->puddle = puddle.name;
  proc->pid = pid;
  proc->channel = channel;
  proc->waiter = std::thread(wait_runner, proc.get());
  return proc;
}

/* Takes the ended runners that nobody holds out of the pool; the caller
** frees them outside the mutex (their waiters have finished). */
void collect_ended(pp_pool* pool, std::vector<std::unique_ptr<pp_process>>* out) {
  for (auto it = pool->runners.begin(); it != pool->runners.end();) {
    if ((*it)->ended && !(*it)->lent) {
      out->push_back(std::move(*it));
      it = pool->runners.erase(it);
    } else {
      ++it;
    }
  }
}

void free_runners(std::vector<std::unique_ptr<pp_process>>* done) {
  for (auto& p : *done) {
    if (p->waiter.joinable()) p->waiter.join();
    if (p->channel >= 0) close(p->channel);
  }
  done->clear();
}

}  // namespace

extern "C" void pp_pool_set_program_dir(pp_pool* pool, const char* dir) {
  if (pool != nullptr) pool->program_dir = dir != nullptr ? dir : "";
}

extern "C" int pp_obtain(pp_pool* pool, const char* puddle, pp_process** out, int* code, char* err,
                         size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (code != nullptr) *code = 0;
  if (out != nullptr) *out = nullptr;
  auto fail = [&](int c) {
    if (code != nullptr) *code = c;
    return -1;
  };
  if (out == nullptr) return fail(PP_ERR_FAIL);
  std::vector<std::unique_ptr<pp_process>> done;
  int rc = 0;
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    collect_ended(pool, &done);
    pp_puddle* p = find_puddle(pool, puddle);
    if (p == nullptr) {
      vqb_set_error(err, err_size, "unknown puddle '%.100s'", puddle != nullptr ? puddle : "");
      rc = fail(PP_ERR_FAIL);
    } else {
      int in_use = 0;
      for (auto& r : pool->runners) {
        if (r->puddle != p->name || r->ended) continue;
        if (!r->lent) {
          r->lent = true;
          *out = r.get();
          break;
        }
        in_use++;
      }
      if (*out == nullptr) {
        if (p->max_processes > 0 && in_use >= p->max_processes) {
          vqb_set_error(err, err_size, "no free process in puddle %s (maximum %d reached)",
                        p->name.c_str(), p->max_processes);
          rc = fail(PP_ERR_NOPROC);
        } else {
          std::unique_ptr<pp_process> fresh = spawn_runner(pool, *p, err, err_size);
          if (fresh == nullptr) {
            rc = fail(PP_ERR_FAIL);
          } else {
            fresh->lent = true;
            *out = fresh.get();
            pool->runners.push_back(std::move(fresh));
          }
        }
      }
    }
  }
  free_runners(&done);
  return rc;
}

extern "C" void pp_release(pp_pool* pool, pp_process* proc, int broken) {
  if (pool == nullptr || proc == nullptr) return;
  std::vector<std::unique_ptr<pp_process>> done;
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    if (broken && !proc->ended) kill(proc->pid, SIGKILL);
    proc->lent = false;
    collect_ended(pool, &done);
  }
  free_runners(&done);
}

extern "C" int pp_unload_idle(pp_pool* pool) {
  if (pool == nullptr) return 0;
  int count = 0;
  std::unique_lock<std::mutex> hold(pool->mutex);
  for (auto& r : pool->runners) {
    if (r->lent || r->ended) continue;
    /* An idle runner ends when its channel closes; SIGTERM covers one that
    ** does not read it. */
    shutdown(r->channel, SHUT_RDWR);
    kill(r->pid, SIGTERM);
    count++;
  }
  /* Wait (bounded) until they are reaped, then free them. */
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto idle_left = [&] {
    for (auto& r : pool->runners)
      if (!r->lent && !r->ended) return true;
    return false;
  };
  while (idle_left() && pool->ended.wait_until(hold, deadline) != std::cv_status::timeout) {
  }
  for (auto& r : pool->runners)
    if (!r->lent && !r->ended) kill(r->pid, SIGKILL);
  std::vector<std::unique_ptr<pp_process>> done;
  collect_ended(pool, &done);
  hold.unlock();
  free_runners(&done);
  return count;
}

extern "C" int pp_live_count(pp_pool* pool) {
  if (pool == nullptr) return 0;
  std::lock_guard<std::mutex> hold(pool->mutex);
  int n = 0;
  for (auto& r : pool->runners)
    if (!r->ended) n++;
  return n;
}

extern "C" int pp_process_channel(pp_process* proc) { return proc != nullptr ? proc->channel : -1; }

extern "C" int pp_process_pid(pp_process* proc) { return proc != nullptr ? (int)proc->pid : -1; }

extern "C" int pp_process_alive(pp_process* proc, pp_exit_status* st) {
  if (proc == nullptr) return 0;
  std::lock_guard<std::mutex> hold(proc->pool->mutex);
  if (st != nullptr) {
    if (proc->ended) {
      *st = proc->exit;
    } else {
      *st = pp_exit_status{};
      snprintf(st->text, sizeof st->text, "%s", "running");
    }
  }
  return proc->ended ? 0 : 1;
}

extern "C" int pp_process_kill(pp_process* proc) {
  if (proc == nullptr) return -1;
  std::lock_guard<std::mutex> hold(proc->pool->mutex);
  if (proc->ended) return -1;
  return kill(proc->pid, SIGKILL) == 0 ? 0 : -1;
}

extern "C" int pp_process_wait(pp_process* proc, int timeout_ms) {
  if (proc == nullptr) return 1;
  std::unique_lock<std::mutex> hold(proc->pool->mutex);
  proc->pool->ended.wait_for(hold, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                             [&] { return proc->ended; });
  return proc->ended ? 1 : 0;
}

extern "C" void pp_pool_destroy(pp_pool* pool) {
  if (pool == nullptr) return;
  std::vector<std::unique_ptr<pp_process>> done;
  std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> watchers;
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    for (auto& r : pool->runners)
      if (!r->ended) kill(r->pid, SIGKILL);
    watchers.swap(pool->app_watchers);
  }
  /* The lent applications see their processes end and give them back. */
  for (auto& w : watchers) w.first.join();
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    for (auto& r : pool->runners) done.push_back(std::move(r));
    pool->runners.clear();
  }
  free_runners(&done);
  delete pool;
}

namespace {

/* The process's pool: made by the first vqppGetProcessPool, forgotten when
** its last reference is given back. */
std::mutex g_process_pool_mutex;

class ProcessPool final : public VQPool {
 public:
  explicit ProcessPool(pp_pool* pool) : pool_(pool) {}
  VQPool* handOut() override;
  void release() override;
  pp_pool* pool() override { return pool_; }
  bool supply(jp_job* job, VqbString* error, int flags) override;
  int refs = 1; /* guarded by g_process_pool_mutex */

 private:
  ~ProcessPool() { pp_pool_destroy(pool_); }
  pp_pool* pool_;
};

ProcessPool* g_process_pool = nullptr;

/* The supply of both kinds of pool: a runner of the job process's puddle. */
bool pool_supply(pp_pool* pool, jp_job* job, VqbString* error) {
  char err[1024] = "";
  int code = 0;
  if (jp_obtain(job, pool, &code, err, sizeof err)) return true;
  if (error != nullptr) *error = err;
  return false;
}

bool ProcessPool::supply(jp_job* job, VqbString* error, int) { return pool_supply(pool_, job, error); }

/* A pool made for one caller: one reference, freed by its release. */
class OwnPool final : public VQPool {
 public:
  explicit OwnPool(pp_pool* pool) : pool_(pool) {}
  VQPool* handOut() override {
    refs_++;
    return this;
  }
  void release() override {
    if (--refs_ == 0) delete this;
  }
  pp_pool* pool() override { return pool_; }
  bool supply(jp_job* job, VqbString* error, int) override { return pool_supply(pool_, job, error); }

 private:
  ~OwnPool() { pp_pool_destroy(pool_); }
  pp_pool* pool_;
  std::atomic<int> refs_{1};
};

VQPool* ProcessPool::handOut() {
  std::lock_guard<std::mutex> hold(g_process_pool_mutex);
  refs++;
  return this;
}

void ProcessPool::release() {
  {
    std::lock_guard<std::mutex> hold(g_process_pool_mutex);
    if (--refs > 0) return;
    if (g_process_pool == this) g_process_pool = nullptr;
  }
  delete this;
}

}  // namespace

VQPool* vqppGetProcessPool() {
  std::lock_guard<std::mutex> hold(g_process_pool_mutex);
  if (g_process_pool != nullptr) {
    g_process_pool->refs++;
    return g_process_pool;
  }
  pp_pool* pool = nullptr;
  char err[256];
  if (create_pool(vqbGetConfigOptions(), nullptr, true, &pool, err, sizeof err) != 0) return nullptr;
  g_process_pool = new (std::nothrow) ProcessPool(pool);
  if (g_process_pool == nullptr) pp_pool_destroy(pool);
  return g_process_pool;
}

VQPool* vqppCreateProcessPool(void* subject, VqbString* error) {
  pp_pool* pool = nullptr;
  char err[1024] = "";
  vqb_cfg* options = vqbGetConfigOptions();
  if (pp_pool_create(options, subject, &pool, err, sizeof err) != 0) {
    if (error != nullptr) error->format("The process pool cannot be made: %s", err);
    return nullptr;
  }
  char dir[4096];
  if (vqb_cfg_get(options, "POOLING/PROGRAM_DIR", dir, sizeof dir) == 0 && dir[0] != '\0')
    pp_pool_set_program_dir(pool, dir);
  VQPool* own = new (std::nothrow) OwnPool(pool);
  if (own == nullptr) {
    pp_pool_destroy(pool);
    if (error != nullptr) *error = "The process pool cannot be made: out of memory";
  }
  return own;
}

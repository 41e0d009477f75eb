/*
** Lending a pooled runner to a wire-protocol peer: the peer's socket goes
** to the runner over its control channel, and a watcher thread gives the
** runner back when the runner says it is done with the peer or ends.
*/
#include "procpool.h"
#include "procpool_records.h"
#include "wirelaunch.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

/* Waits until the process is done with its peer (a "done" line on its
** channel) or has ended, then gives it back and frees the application. */
void watch_app(VQPoolApp* app, pp_process* proc) {
  char buf[256];
  std::string line;
  for (;;) {
    ssize_t n = recv(proc->channel, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buf, (size_t)n);
    if (line.find('\n') != std::string::npos) break;
  }
  app->giveBack();
  app->destroy();
}

}  // namespace

int pp_take_app(pp_pool* pool, VQPoolApp* app, int* code, char* err, size_t err_size) {
  if (code != nullptr) *code = 0;
  vqb_set_error(err, err_size, "%s", "");
  const char* puddle = nullptr;
  if (pool == nullptr || app == nullptr || !app->setting("PUDDLE", &puddle) || puddle == nullptr) {
    if (code != nullptr) *code = PP_ERR_FAIL;
    vqb_set_error(err, err_size, "%s", "the application names no puddle");
    return -1;
  }
  pp_process* proc = nullptr;
  if (pp_obtain(pool, puddle, &proc, code, err, err_size) != 0) return -1;
  app->attach(proc);
  if (vqwlpConn_handoff(vqwlpPeer_connection(app->peer()), proc->channel) != 0) {
    if (code != nullptr) *code = PP_ERR_FAIL;
    vqb_set_error(err, err_size, "failed to pass the peer to process %d", (int)proc->pid);
    app->giveBack();
    return -1;
  }
  std::lock_guard<std::mutex> hold(pool->mutex);
  for (auto it = pool->app_watchers.begin(); it != pool->app_watchers.end();) {
    if (it->second->load()) {
      it->first.join();
      it = pool->app_watchers.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  pool->app_watchers.emplace_back(std::thread([app, proc, done] {
                                    watch_app(app, proc);
                                    done->store(true);
                                  }),
                                  done);
  return 0;
}

/*
** The worker children of the wire-protocol stand-in: attributes, the
** launch with posix_spawn (no shell) and a random secret in the child's
** environment, the child listener's check of a child's identity, the
** hand-off of peers' sockets over the child's socketpair, and one reaper
** thread per child that calls the child-exit callback once it has ended.
** A child that has not contacted the server within the instance's contact
** time is killed, so that nobody waits for it for ever. Tested by
** wlp_listen_test.cc.
*/
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <new>

#include "spawnattr.h"
#include "wlp_internal.h"

// Carries a worker child from its attributes to its last reference. Creation moves the context and
// the waiting peer into the child, the launch spawns the process and starts a reaper thread, the
// listener matches the child's first contact, and the reaper reports the exit. A child's mutex
// guards its state and its condition announces changes; the instance's mutex guards the child
// table, the id counter and the reaper list. Where both are held, the child's is taken first. The
// reaper holds a reference of its own, so a child can be destroyed while its process is still
// being waited for.
extern char** environ;

// Owns the context and the connection reference until vqwlpChild_create moves them out and leaves
// null here; destroying the attributes afterwards then frees neither.
struct vqwlpChildAttr {
  void* appctx = nullptr;
  vqwlpConn* peer_conn = nullptr; /* a reference */
  bool no_handoffs = false;
  vqwlpChildExit exit_cb = nullptr;
  std::string command;
  std::vector<std::string> args;
};

namespace {

// Works for any context because its free function is its first member; a context whose function is
// null is left alone.
void free_ctx(void* ctx) {
  if (ctx != nullptr) {
    vqwlpAppCtx* head = static_cast<vqwlpAppCtx*>(ctx);
    if (head->free_fn != nullptr) head->free_fn(ctx);
  }
}

/* 32 random bytes as 64 hexadecimal digits; empty when none can be had. */
std::string random_secret() {
  unsigned char bytes[32];
  size_t done = 0;
  // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from what it has.
  while (done < sizeof bytes) {
    ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    done += (size_t)n;
  }
  static const char hex[] = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xa7 becomes "a7".
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

/* Equal texts, in a time that does not depend on where they differ. */
bool same_secret(const std::string& a, const std::string& b) {
  // Two empty texts do not count as equal, so a missing secret matches nothing.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  // Every byte is visited and a difference, once collected, stays in diff.
  for (size_t i = 0; i < a.size(); i++) diff |= (unsigned char)(a[i] ^ b[i]);
  return diff == 0;
}

std::string describe_exit(pid_t pid, int wstatus) {
  char text[128];
  if (WIFSIGNALED(wstatus))
    snprintf(text, sizeof text, "process %d was ended by signal %d", (int)pid, WTERMSIG(wstatus));
  else
    snprintf(text, sizeof text, "process %d exited with code %d", (int)pid, WEXITSTATUS(wstatus));
  return text;
}

/* Waits for the child's process; kills it when it does not make contact
** in time; then calls the exit callback and drops the reaper's reference. */
void reap(vqwlpChild* c, int contact_ms) {
  // The steady clock keeps the limit independent of changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(contact_ms);
  int wstatus = 0;
  for (;;) {
    // Does not block, because the same loop also has to watch the contact deadline.
    pid_t r = waitpid(c->pid, &wstatus, WNOHANG);
    if (r == c->pid || (r < 0 && errno != EINTR)) break;
    std::unique_lock<std::mutex> hold(c->mutex);
    // After the kill the loop goes on until waitpid reports the end; the signal may be sent again
    // on the way, but the first error text is kept.
    if (!c->contacted && std::chrono::steady_clock::now() > deadline && !c->destroyed) {
      if (c->error_msg.empty())
        c->error_msg = "the child did not contact the server within " + std::to_string(contact_ms / 1000) + " seconds";
      kill(c->pid, SIGKILL);
    }
    // The end of a process does not signal this condition, hence the short time limit; the mutex
    // is free during the wait.
    c->changed.wait_for(hold, std::chrono::milliseconds(10));
  }
  vqwlpChildExit cb;
  {
    std::unique_lock<std::mutex> hold(c->mutex);
    /* The exit is reported after the contact has been handled. */
    c->changed.wait(hold, [c] { return !c->in_peer_cb; });
    c->ended = true;
    // A child killed for its silence already has its text, and one that made contact gets none
    // here.
    if (c->error_msg.empty() && !c->contacted) c->error_msg = describe_exit(c->pid, wstatus);
    // Callback and in_callback are settled under one lock. Whoever clears exit_cb either comes
    // before this, and no callback runs, or sees in_callback set and can wait for it.
    cb = c->destroyed ? nullptr : c->exit_cb;
    c->in_callback = cb != nullptr;
    c->reaper_id = std::this_thread::get_id();
    c->changed.notify_all();
  }
  {
    // The child leaves the table before its exit is reported, so its id can no longer be matched
    // by then.
    std::lock_guard<std::mutex> hold(c->inst->mutex);
    auto it = c->inst->children.find(c->id);
    if (it != c->inst->children.end() && it->second == c) c->inst->children.erase(it);
  }
  if (cb != nullptr) {
    // Called with no lock held, so the callback may use the child's functions, even
    // vqwlpChild_destroy; the reaper's reference keeps the child in memory until the end of this
    // function.
    cb(c);
    std::lock_guard<std::mutex> hold(c->mutex);
    c->in_callback = false;
    c->changed.notify_all();
  }
  wlp_child_unref(c);
}

/* Waits until the reaper is out of the exit callback, unless it is the
** caller; the child's mutex held through hold. */
void wait_callback(vqwlpChild* c, std::unique_lock<std::mutex>& hold) {
  // An exit callback that destroys its own child gets here on the reaper thread, and would wait
  // for its own return for ever.
  if (c->reaper_id == std::this_thread::get_id()) return;
  c->changed.wait(hold, [c] { return !c->in_callback; });
}

}  // namespace

extern "C" int vqwlpChildAttr_create(vqwlpChildAttr** out) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = new (std::nothrow) vqwlpChildAttr();
  return *out != nullptr ? 0 : VQWLP_ERR_MEMORY;
}

extern "C" int vqwlpChildAttr_appctxt(vqwlpChildAttr* a, void* ctx) {
  if (a == nullptr) return VQWLP_ERR_ARGS;
  a->appctx = ctx;
  return 0;
}

extern "C" int vqwlpChildAttr_peer(vqwlpChildAttr* a, vqwlpPeer* peer) {
  vqwlpConn* c = vqwlpPeer_connection(peer);
  if (a == nullptr || c == nullptr) return VQWLP_ERR_ARGS;
  // The new reference is taken before the old one is dropped, so that setting the same peer twice
  // cannot free its connection in between.
  wlp_conn_ref(c);
  if (a->peer_conn != nullptr) wlp_conn_unref(a->peer_conn);
  a->peer_conn = c;
  return 0;
}

extern "C" int vqwlpChildAttr_noHandoffs(vqwlpChildAttr* a) {
  if (a == nullptr) return VQWLP_ERR_ARGS;
  a->no_handoffs = true;
  return 0;
}

extern "C" int vqwlpChildAttr_child_exit(vqwlpChildAttr* a, vqwlpChildExit cb) {
  if (a == nullptr) return VQWLP_ERR_ARGS;
  a->exit_cb = cb;
  return 0;
}

extern "C" int vqwlpChildAttr_command(vqwlpChildAttr* a, const char* path) {
  if (a == nullptr || path == nullptr || path[0] == '\0') return VQWLP_ERR_ARGS;
  a->command = path;
  return 0;
}

extern "C" int vqwlpChildAttr_args(vqwlpChildAttr* a, const char* const* args) {
  if (a == nullptr) return VQWLP_ERR_ARGS;
  // Replaces the earlier list as a whole; a null vector leaves it empty.
  a->args.clear();
  for (size_t i = 0; args != nullptr && args[i] != nullptr; i++) a->args.push_back(args[i]);
  return 0;
}

extern "C" void vqwlpChildAttr_destroy(vqwlpChildAttr* a) {
  if (a == nullptr) return;
  // Kept aside because the attributes are deleted before the context is freed.
  void* ctx = a->appctx;
  if (a->peer_conn != nullptr) wlp_conn_unref(a->peer_conn);
  delete a;
  free_ctx(ctx);
}

extern "C" int vqwlpChild_create(wl_instance* inst, vqwlpChildAttr* a, vqwlpChild** out) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = nullptr;
  // On failure the attributes keep their context and peer, and their owner still has to destroy
  // them.
  if (inst == nullptr || a == nullptr || a->command.empty()) return VQWLP_ERR_ARGS;
  auto* c = new (std::nothrow) vqwlpChild();
  if (c == nullptr) return VQWLP_ERR_MEMORY;
  c->inst = inst;
  c->command = a->command;
  c->args = a->args;
  c->no_handoffs = a->no_handoffs;
  c->exit_cb = a->exit_cb;
  c->appctx = a->appctx;
  c->peer_conn = a->peer_conn;
  // From here on the child owns both, and the attributes must not release them.
  a->appctx = nullptr;
  a->peer_conn = nullptr;
  *out = c;
  return 0;
}

extern "C" int vqwlpChild_launch(vqwlpChild* c) {
  if (c == nullptr) return VQWLP_ERR_ARGS;
  // Held through the whole launch: a child that connects at once waits in wlp_child_identify until
  // its process id is filled in.
  std::unique_lock<std::mutex> hold(c->mutex);
  // A failed launch leaves launched unset, so it may be tried again, with a new secret and id.
  if (c->launched || c->destroyed) return VQWLP_ERR_STATE;
  c->secret = random_secret();
  if (c->secret.empty()) {
    c->error_msg = "no random secret could be made for the child";
    return EIO;
  }
  int sv[2] = {-1, -1};
  // Both ends are close-on-exec, so that children started at the same time do not inherit them;
  // the dup2 below gives this child its copy on descriptor 3.
  if (!c->no_handoffs && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    int e = errno;
    c->error_msg = std::string("socketpair failed: ") + strerror(e);
    return e;
  }
  {
    std::lock_guard<std::mutex> inst_hold(c->inst->mutex);
    c->id = std::to_string(c->inst->next_child++);
  }
  /* The environment without any inherited child identity, plus this one. */
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; e++)
    if (strncmp(*e, "VQWLP_", 6) != 0) env.push_back(*e);
  env.push_back("VQWLP_CHILD_ID=" + c->id);
  env.push_back("VQWLP_CHILD_SECRET=" + c->secret);
  if (sv[1] >= 0) env.push_back("VQWLP_HANDOFF_FD=3");
  // These vectors point into the strings of env and c->args, which therefore must not change until
  // posix_spawn has returned. That is why env is completed first.
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  argv.push_back(c->command.data());
  for (std::string& s : c->args) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so the descriptor has to be moved to 3 before
  // the closing, which then starts at 4. Without a channel it starts at 3.
  if (sv[1] >= 0) posix_spawn_file_actions_adddup2(&actions, sv[1], 3);
  vq_spawn_close_from(&actions, sv[1] >= 0 ? 4 : 3);
  posix_spawnattr_t attr;
  vq_spawnattr_init(&attr);
  /* Registered first: a quick child may connect before the spawn returns. */
  {
    std::lock_guard<std::mutex> inst_hold(c->inst->mutex);
    c->inst->children[c->id] = c;
  }
  pid_t pid = 0;
  // The command is taken as a path and not searched for in PATH. The error is the return value,
  // not errno.
  int rc = posix_spawn(&pid, c->command.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // With this copy closed, only the child's side keeps that end open, and its loss can be noticed
  // on sv[0].
  if (sv[1] >= 0) close(sv[1]);
  if (rc != 0) {
    {
      std::lock_guard<std::mutex> inst_hold(c->inst->mutex);
      c->inst->children.erase(c->id);
    }
    if (sv[0] >= 0) close(sv[0]);
    c->error_msg = "failed to start " + c->command + ": " + strerror(rc);
    return rc;
  }
  c->pid = pid;
  c->handoff_fd = sv[0];
  c->launched = true;
  // Counted before the thread exists, so the reaper never runs on a child that its owner has
  // already freed.
  c->refs.fetch_add(1); /* the reaper's */
  int contact_ms;
  {
    std::lock_guard<std::mutex> inst_hold(c->inst->mutex);
    contact_ms = c->inst->contact_timeout_ms;
    /* Reapers that have finished are joined now, the others when the
    ** instance ends. */
    for (auto it = c->inst->reapers.begin(); it != c->inst->reapers.end();) {
      // The flag is the last thing a reaper thread sets. It no longer needs the instance's mutex
      // then, so joining it with that mutex held cannot deadlock.
      if (it->done->load()) {
        it->thread.join();
        it = c->inst->reapers.erase(it);
      } else {
        ++it;
      }
    }
    // Shared by the thread and the list entry, so it lives as long as either of them.
    auto done = std::make_shared<std::atomic<bool>>(false);
    c->inst->reapers.push_back(wlp_reaper{std::thread([c, contact_ms, done] {
                                            reap(c, contact_ms);
                                            done->store(true);
                                          }),
                                          done});
  }
  // Wakes a contact that is waiting for launched in wlp_child_identify.
  c->changed.notify_all();
  return 0;
}

// Gives the child only when id, process id and secret all match, and at most once per child:
// contacted refuses a second connection with the same identity. On success the child holds its own
// reference to conn, and the caller has to end the contact with wlp_child_contact_done, since the
// reaper holds back the exit report until then.
vqwlpChild* wlp_child_identify(wl_instance* inst, const std::string& id, const std::string& pid,
                               const std::string& secret, vqwlpConn* conn) {
  vqwlpChild* c = nullptr;
  {
    std::lock_guard<std::mutex> hold(inst->mutex);
    auto it = inst->children.find(id);
    if (it == inst->children.end()) return nullptr;
    c = it->second;
  }
  std::unique_lock<std::mutex> hold(c->mutex);
  /* The launch may still be filling in the process id. */
  c->changed.wait_for(hold, std::chrono::seconds(5), [c] { return c->launched || c->destroyed; });
  // The process id arrives as text and is compared in decimal, so "0123" does not match 123.
  if (!c->launched || c->destroyed || c->ended || c->contacted || pid != std::to_string(c->pid) ||
      !same_secret(secret, c->secret))
    return nullptr;
  c->contacted = true;
  c->in_peer_cb = true; /* until the listener's callback returns (wlp_child_contact_done) */
  wlp_conn_ref(conn);
  c->conn = conn;
  {
    std::lock_guard<std::mutex> conn_hold(conn->mutex);
    conn->child = c;
  }
  c->changed.notify_all();
  return c;
}

// Releases the reaper, which may be waiting to report an exit that came during the contact.
void wlp_child_contact_done(vqwlpChild* c) {
  std::lock_guard<std::mutex> hold(c->mutex);
  c->in_peer_cb = false;
  c->changed.notify_all();
}

// Gives 1 for null or a child never launched, as there is no process to wait for. A timeout of 0
// or less only asks for the state. The reaper sets ended before it calls the exit callback, so 1
// does not mean that the callback has returned.
extern "C" int vqwlpChild_wait(vqwlpChild* c, int timeout_ms) {
  if (c == nullptr) return 1;
  std::unique_lock<std::mutex> hold(c->mutex);
  if (!c->launched) return 1;
  if (timeout_ms > 0) c->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), [c] { return c->ended; });
  return c->ended ? 1 : 0;
}

extern "C" int vqwlpChild_sendConn(vqwlpChild* c, vqwlpConn* conn) {
  if (c == nullptr || conn == nullptr) return VQWLP_ERR_ARGS;
  int fd;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    fd = c->handoff_fd;
    // Only the peer given at creation can be sent, and only once: the caller that clears the
    // pointer under the lock takes over the child's reference.
    if (c->peer_conn == conn) c->peer_conn = nullptr;
    else conn = nullptr;
  }
  if (conn == nullptr) return VQWLP_ERR_STATE;
  int rc = fd >= 0 ? vqwlpConn_handoff(conn, fd) : VQWLP_ERR_STATE;
  if (rc != 0) {
    /* The peer cannot be served: it hears why and is closed. */
    wlp_conn_send(conn, wlpw::error_message(wlpw::E_FAILED, "Unable to forward the connection"));
    vqwlpConn_destroy(conn);
  }
  wlp_conn_unref(conn); /* the child's reference */
  return rc;
}

// The context stays the child's; it is null once it has been released.
extern "C" void* vqwlpChild_appctxt(vqwlpChild* c, int* had_contacted) {
  if (c == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(c->mutex);
  if (had_contacted != nullptr) *had_contacted = c->contacted ? 1 : 0;
  return c->appctx;
}

extern "C" void vqwlpChild_appctxt_release(vqwlpChild* c) {
  if (c == nullptr) return;
  void* ctx;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    // Taken out under the lock but freed after it, so the free function may call back into the
    // child. A second release finds null and does nothing.
    ctx = c->appctx;
    c->appctx = nullptr;
  }
  free_ctx(ctx);
}

extern "C" vqwlpConn* vqwlpChild_connection(vqwlpChild* c) {
  if (c == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(c->mutex);
  // No reference is added for the caller: the connection is held by the child and goes with it.
  return c->conn;
}

extern "C" const char* vqwlpChild_error_msg(vqwlpChild* c) {
  if (c == nullptr) return "";
  std::lock_guard<std::mutex> hold(c->mutex);
  // Points into the child's own string, so it is valid only until the message changes or the child
  // is freed.
  return c->error_msg.c_str();
}

extern "C" int vqwlpChild_peer_error(vqwlpChild* c, int code, const char* text, size_t length) {
  if (c == nullptr) return VQWLP_ERR_ARGS;
  vqwlpConn* peer;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    peer = c->peer_conn;
    // Keeps the connection alive while the error is sent without the lock, even if
    // vqwlpChild_sendConn gives it away meanwhile.
    if (peer != nullptr) wlp_conn_ref(peer);
  }
  if (peer == nullptr) return VQWLP_ERR_STATE;
  std::string t = text != nullptr ? std::string(text, length) : std::string();
  bool sent = wlp_conn_send(peer, wlpw::error_message(code, t));
  wlp_conn_unref(peer);
  return sent ? 0 : VQWLP_ERR_SYSTEM;
}

extern "C" void vqwlpChild_child_exit_clear(vqwlpChild* c) {
  if (c == nullptr) return;
  std::unique_lock<std::mutex> hold(c->mutex);
  // Stops a callback that has not been picked up yet; the wait covers one already running.
  c->exit_cb = nullptr;
  wait_callback(c, hold);
}

extern "C" int vqwlpChild_kill(vqwlpChild* c) {
  if (c == nullptr) return VQWLP_ERR_ARGS;
  std::lock_guard<std::mutex> hold(c->mutex);
  // Once the child has ended, its process id may belong to another process, so no signal is sent.
  if (!c->launched || c->ended) return VQWLP_ERR_STATE;
  kill(c->pid, SIGKILL);
  return 0;
}

extern "C" int vqwlpChild_channel(vqwlpChild* c) {
  if (c == nullptr) return -1;
  std::lock_guard<std::mutex> hold(c->mutex);
  if (c->handoff_fd < 0 || c->ended) return -1;
  // Uses the lowest free descriptor, marked close-on-exec so that later children do not inherit
  // it.
  return fcntl(c->handoff_fd, F_DUPFD_CLOEXEC, 0);
}

extern "C" int vqwlpChild_getPid(vqwlpChild* c) {
  if (c == nullptr) return 0;
  std::lock_guard<std::mutex> hold(c->mutex);
  return (int)c->pid;
}

extern "C" void vqwlpChild_destroy(vqwlpChild* c) {
  if (c == nullptr) return;
  void* ctx;
  vqwlpConn* peer;
  {
    std::unique_lock<std::mutex> hold(c->mutex);
    if (c->destroyed) return;
    // From now on the reaper makes no callback and wlp_child_identify refuses the child.
    c->destroyed = true;
    c->exit_cb = nullptr;
    wait_callback(c, hold);
    // Read only after the wait, since a running callback may still use or release the context.
    ctx = c->appctx;
    c->appctx = nullptr;
    peer = c->peer_conn;
    c->peer_conn = nullptr;
    if (c->launched && !c->ended) kill(c->pid, SIGKILL);
    c->changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(c->inst->mutex);
    // The reaper may have removed the entry already, and a child never launched has no entry.
    auto it = c->inst->children.find(c->id);
    if (it != c->inst->children.end() && it->second == c) c->inst->children.erase(it);
  }
  if (peer != nullptr) wlp_conn_unref(peer);
  free_ctx(ctx);
  // Drops the owner's reference; if a reaper still waits for the process, its reference keeps the
  // child until then.
  wlp_child_unref(c);
}

void wlp_child_unref(vqwlpChild* c) {
  // fetch_sub gives the count before the subtraction, so 1 means that this was the last reference.
  if (c == nullptr || c->refs.fetch_sub(1) != 1) return;
  if (c->handoff_fd >= 0) close(c->handoff_fd);
  if (c->conn != nullptr) {
    /* A connection that nobody closed goes with its child. */
    vqwlpConn_destroy(c->conn);
    wlp_conn_unref(c->conn);
  }
  if (c->peer_conn != nullptr) wlp_conn_unref(c->peer_conn);
  delete c;
}

extern "C" void vqwlpChildren_end(wl_instance* inst) {
  if (inst != nullptr) wlp_children_end(inst);
}

void wlp_children_end(wl_instance* inst) {
  std::vector<vqwlpChild*> live;
  std::list<wlp_reaper> reapers;
  {
    std::lock_guard<std::mutex> hold(inst->mutex);
    for (auto& entry : inst->children) {
      // Referenced under the instance's mutex, so that a child whose reaper finishes meanwhile is
      // still there in the loop below.
      entry.second->refs.fetch_add(1);
      live.push_back(entry.second);
    }
    // The list is taken out because the reapers need the instance's mutex to leave the table;
    // joining them with it held would deadlock.
    reapers.swap(inst->reapers);
  }
  for (vqwlpChild* c : live) {
    {
      std::lock_guard<std::mutex> hold(c->mutex);
      if (c->launched && !c->ended) kill(c->pid, SIGKILL);
    }
    wlp_child_unref(c);
  }
  // A reaper ends after its exit callback, so all callbacks of these reapers have returned
  // afterwards. For the same reason this must not be called from an exit callback, whose thread
  // would join itself.
  for (wlp_reaper& r : reapers) r.thread.join();
}

/*
** What the parts of the wire-protocol stand-in share: the instance record
** with its classes and children, and the reference counting of
** connections and children (wlp_listen.cc, wlp_child.cc).
*/
#ifndef PLATFORM_WIRELAUNCH_WLP_INTERNAL_H
#define PLATFORM_WIRELAUNCH_WLP_INTERNAL_H

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wirelaunch.h"
#include "wlp_wire.h"

struct wlp_class_entry {
  void* data;
  const vqwlpClass* cls;
};

/* A reaper thread and whether it has finished. */
struct wlp_reaper {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct wl_instance {
  apr_pool_t* pool;
  vqTPool* threads;
  std::mutex mutex;                              /* classes, children, reapers */
  std::map<std::string, wlp_class_entry> classes;
  std::map<std::string, vqwlpChild*> children;   /* launched, not yet ended or destroyed */
  std::list<wlp_reaper> reapers;
  uint64_t next_child = 1;
  std::atomic<uint32_t> next_request{1}; /* request numbers, unique in the instance */
  int contact_timeout_ms = 30000;
};

struct wlp_out_call; /* an outgoing call awaiting its answer (wlp_listen.cc) */

/* A connection of a listener. refs: the serving thread, the owner (until
** vqwlpConn_destroy or a hand-off) and a child that it belongs to. */
struct vqwlpConn {
  std::atomic<int> refs{1};
  wl_instance* inst = nullptr;
  std::mutex mutex;          /* the state below and writes to fd */
  int fd = -1;
  bool accepted = false;     /* answered ok */
  bool destroyed = false;
  bool handed = false;       /* the socket went to another process */
  bool owns_ctx = false;     /* the context is freed with the connection */
  void* appctx = nullptr;
  vqwlpChild* child = nullptr; /* the child that this connection identified */
  vqwlpListen* listener = nullptr; /* holds a reference while set (g_conns_mutex) */
  int format = 0;            /* the row-set format the peer expects */
  std::string name, secret, service;
  bool kept = false;         /* the owner frees it, also after a loss */
  bool lost = false;         /* the peer went */
  std::condition_variable answered; /* an outgoing call got its answer */
  std::map<int64_t, std::shared_ptr<wlp_out_call>> out_calls; /* by request number */
  int64_t next_out_rid = 1;
};

void wlp_conn_ref(vqwlpConn* c);
void wlp_conn_unref(vqwlpConn* c);
/* Writes one message to the connection; false when it is gone. */
bool wlp_conn_send(vqwlpConn* c, const Json::Value& message);

/* A child of the instance; refs: the owner and the reaper. */
struct vqwlpChild {
  std::atomic<int> refs{1};
  wl_instance* inst = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::string id, secret, command;
  std::vector<std::string> args;
  void* appctx = nullptr;
  bool no_handoffs = false;
  vqwlpChildExit exit_cb = nullptr;
  vqwlpConn* peer_conn = nullptr;  /* the peer waiting for its hand-off (a reference) */
  int handoff_fd = -1;             /* this side of the socketpair */
  pid_t pid = 0;
  bool launched = false, ended = false, destroyed = false;
  bool contacted = false;
  vqwlpConn* conn = nullptr;       /* the connection on the child listener (a reference) */
  std::string error_msg;
  bool in_callback = false;        /* the reaper is in the exit callback */
  bool in_peer_cb = false;         /* the child listener's callback runs for this child */
  std::thread::id reaper_id;
};

void wlp_child_unref(vqwlpChild* c);
/* The child listener's check of a child's first frame: the child with
** that id, launched and not yet in contact, whose process id and secret
** match; it is marked as in contact with conn. Null otherwise. */
vqwlpChild* wlp_child_identify(wl_instance* inst, const std::string& id, const std::string& pid,
                               const std::string& secret, vqwlpConn* conn);
/* The child listener's callback for the child has returned. */
void wlp_child_contact_done(vqwlpChild* c);
/* Kills the children that still run and waits for every reaper. */
void wlp_children_end(wl_instance* inst);

#endif /* PLATFORM_WIRELAUNCH_WLP_INTERNAL_H */

/*
** Worker-client stand-in (svcclient): the handle's life between its
** release and its child's end, and the one death callback (svcclient.h).
** Tested through the worker launch in server/core/wlp_server_test.cc.
*/
#include "svcclient.h"

#include <mutex>
#include <new>

struct zns_client {
  std::mutex mutex;
  void* user_data = nullptr;
  zns_death_fn death = nullptr;
  vqwlpChild* child = nullptr;
  bool child_gone = false;
  bool released = false;
};

namespace {

/* Calls the death callback and frees the client when it is released and
** has no child left; the client's mutex is not held. */
void finish_if_done(zns_client* client) {
  bool done;
  {
    std::lock_guard<std::mutex> hold(client->mutex);
    done = client->released && (client->child == nullptr || client->child_gone);
  }
  if (!done) return;
  if (client->death != nullptr) client->death(client->user_data);
  delete client;
}

void child_exited(zns_client* client) {
  vqwlpChild* child;
  {
    std::lock_guard<std::mutex> hold(client->mutex);
    child = client->child;
    client->child_gone = true;
  }
  vqwlpChild_destroy(child);
  finish_if_done(client);
}

}  // namespace

extern "C" zns_client* zns_create(void* user_data, zns_death_fn death) {
  zns_client* client = new (std::nothrow) zns_client();
  if (client == nullptr) return nullptr;
  client->user_data = user_data;
  client->death = death;
  return client;
}

extern "C" zns_child_exit_fn zns_getChildExitCallback(zns_client* client) {
  return client != nullptr ? child_exited : nullptr;
}

extern "C" int zns_setChild(zns_client* client, vqwlpChild* child) {
  if (client == nullptr || child == nullptr) return 1;
  std::lock_guard<std::mutex> hold(client->mutex);
  if (client->child != nullptr || client->released || vqwlpChild_wait(child, 0)) return 1;
  client->child = child;
  return 0;
}

extern "C" vqwlpChild* zns_getChild(zns_client* client) {
  if (client == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(client->mutex);
  return client->child_gone ? nullptr : client->child;
}

extern "C" void* zns_getUserData(zns_client* client) { return client != nullptr ? client->user_data : nullptr; }

extern "C" void zns_release(zns_client* client) {
  if (client == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(client->mutex);
    if (client->released) return;
    client->released = true;
    if (client->child != nullptr && !client->child_gone) vqwlpChild_kill(client->child);
  }
  finish_if_done(client);
}

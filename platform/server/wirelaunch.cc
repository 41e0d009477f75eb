/*
** Wire-protocol library (wirelaunch): APR set-up and the global thread pool
** that every server task runs on (the base library's pool: no thread at
** first, at most thread_max, idle ones beyond idle_max end after
** idle_timeout, as APR's pool did). Listeners, peers and requests are in
** wirelaunch/wlp_listen.cc, children in wirelaunch/wlp_child.cc.
*/
#include "wirelaunch.h"

#include <errno.h>

#include <apr_general.h>

#include <new>

#include "wlp_internal.h"

extern "C" int wl_initialize(int thread_max, int idle_max, int idle_timeout, wl_instance** out) {
  if (out == nullptr) return EINVAL;
  *out = nullptr;
  if (thread_max < 1 || idle_max < 1 || idle_timeout < 1) return EINVAL;
  apr_status_t rc = apr_initialize();
  if (rc != APR_SUCCESS) return rc;
  wl_instance* inst = new (std::nothrow) wl_instance();
  if (inst != nullptr) {
    inst->pool = nullptr;
    inst->threads = nullptr;
  }
  if (inst == nullptr) {
    apr_terminate();
    return ENOMEM;
  }
  rc = apr_pool_create(&inst->pool, nullptr);
  if (rc == APR_SUCCESS) {
    vqTPCreateRecord record = {0, (uint32_t)thread_max, 0, (uint64_t)idle_timeout, 0};
    inst->threads = vqTPCreate(&record);
    if (inst->threads == nullptr) rc = ENOMEM;
  }
  if (rc != APR_SUCCESS) {
    if (inst->pool != nullptr) apr_pool_destroy(inst->pool);
    delete inst;
    apr_terminate();
    return rc;
  }
  vqTPSetIdleMax(inst->threads, (uint32_t)idle_max);
  *out = inst;
  return 0;
}

extern "C" void wl_set_contact_timeout(wl_instance* inst, int timeout_ms) {
  if (inst == nullptr || timeout_ms < 1) return;
  std::lock_guard<std::mutex> hold(inst->mutex);
  inst->contact_timeout_ms = timeout_ms;
}

extern "C" vqTPool* wl_thread_pool(wl_instance* inst) {
  return inst != nullptr ? inst->threads : nullptr;
}

extern "C" apr_pool_t* wl_memory_pool(wl_instance* inst) {
  return inst != nullptr ? inst->pool : nullptr;
}

extern "C" void wl_terminate(wl_instance* inst) {
  if (inst == nullptr) return;
  wlp_children_end(inst);
  if (inst->threads != nullptr) {
    vqTPCancel(inst->threads, nullptr);
    vqTPDestroy(inst->threads);
  }
  apr_pool_destroy(inst->pool);
  delete inst;
  apr_terminate();
}

/*
** Wire-protocol library (wirelaunch), start only: APR set-up and the global
** thread pool that every server task runs on. Listeners and worker children
** belong to the wire-protocol server and are not part of this stand-in yet.
*/
#include "wirelaunch.h"

#include <errno.h>

#include <apr_general.h>

#include <new>

struct wl_instance {
  apr_pool_t* pool;
  apr_thread_pool_t* threads;
};

extern "C" int wl_initialize(int thread_max, int idle_max, int idle_timeout, wl_instance** out) {
  if (out == nullptr) return EINVAL;
  *out = nullptr;
  if (thread_max < 1 || idle_max < 1 || idle_timeout < 1) return EINVAL;
  apr_status_t rc = apr_initialize();
  if (rc != APR_SUCCESS) return rc;
  wl_instance* inst = new (std::nothrow) wl_instance{nullptr, nullptr};
  if (inst == nullptr) {
    apr_terminate();
    return ENOMEM;
  }
  rc = apr_pool_create(&inst->pool, nullptr);
  if (rc == APR_SUCCESS) rc = apr_thread_pool_create(&inst->threads, 0, (apr_size_t)thread_max, inst->pool);
  if (rc != APR_SUCCESS) {
    if (inst->pool != nullptr) apr_pool_destroy(inst->pool);
    delete inst;
    apr_terminate();
    return rc;
  }
  apr_thread_pool_idle_max_set(inst->threads, (apr_size_t)idle_max);
  apr_thread_pool_idle_wait_set(inst->threads, (apr_interval_time_t)idle_timeout);
  *out = inst;
  return 0;
}

extern "C" apr_thread_pool_t* wl_thread_pool(wl_instance* inst) {
  return inst != nullptr ? inst->threads : nullptr;
}

extern "C" apr_pool_t* wl_memory_pool(wl_instance* inst) {
  return inst != nullptr ? inst->pool : nullptr;
}

extern "C" void wl_terminate(wl_instance* inst) {
  if (inst == nullptr) return;
  if (inst->threads != nullptr) apr_thread_pool_destroy(inst->threads);
  apr_pool_destroy(inst->pool);
  delete inst;
  apr_terminate();
}

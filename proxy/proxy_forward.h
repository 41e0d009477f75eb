/*
** The forwarding step that every generated forwarder runs: read the
** forwarder's cache entry (looking the engine function up by name when it
** is empty), take the family's lock for a version-0 engine, call the
** engine with the handle's session first and the caller's arguments
** unchanged (a later proxy handle as its session), release the lock and
** return the engine's result.
**
** The engine function's type is decltype(&vq_<name>) of the engine's own
** header, so the compiler checks every call against its declaration. The
** generator says which results are codes (declared int): for those a null
** handle gives -100, a missing function -700 and a lock that cannot be
** taken -1. Any other result (uint32_t, int32_t, void) is a value, and
** those cases give 0 (or nothing for void). The declared type decides, not
** the type it names: int32_t is int here, yet vq_iterator_at's position is
** a value.
**
** Nothing is allocated on a forwarded call. Resolution happens before the
** lock, so a missing function never touches it. The step is inlined into
** each forwarder, so a call into versions 1 to 9 is a few loads and a tail
** call. Tested by
** proxy_forward_test.cc.
*/
#ifndef PROXY_FORWARD_H
#define PROXY_FORWARD_H

#include <type_traits>

#include "proxy_context.h"

template <typename Fn>
struct proxy_fn_traits;
template <typename R, typename First, typename... P>
struct proxy_fn_traits<R (*)(First, P...)> {
  using result = R;
  using without_session = R (*)(P...); /* the version-0 form */
};

/* Whether a forwarder's result is a result code or a value. */
enum proxy_result { PROXY_CODE, PROXY_VALUE };

/* What a forwarder answers without calling the engine: code for a result
** code, 0 for a value, nothing for void. */
template <typename R, proxy_result Kind>
inline R proxy_answer(int code) {
  if constexpr (std::is_void_v<R>) {
    (void)code;
    return;
  } else if constexpr (Kind == PROXY_CODE) {
    return code;
  } else {
    (void)code;
    return R{};
  }
}

/* An argument as the engine takes it: a further proxy handle becomes its
** session (null for a null handle); everything else passes unchanged. */
inline vq_session* proxy_pass(vq_proxy* p) { return p != nullptr ? p->session : nullptr; }
template <typename T>
inline T proxy_pass(T value) {
  return value;
}

/* The entry's function, looked up and kept on first use; null when the
** engine does not export name. */
inline void* proxy_entry(vq_proxy_context* c, int entry, const char* name) {
  void* fn = c->entries[entry];
  if (fn == nullptr) [[unlikely]] {
    fn = proxy_symbol(c->library, name);
    if (fn != nullptr) c->entries[entry] = fn;
  }
  return fn;
}

/* Calls call under the family lock of a version-0 context. */
template <typename R, proxy_result Kind, typename Call>
inline R proxy_locked(vq_proxy_context* c, Call call) {
  if (proxy_sys.mutex_lock(c->call_mutex) != 0) return proxy_answer<R, Kind>(VQ_PROXY_E_LOAD);
  if constexpr (std::is_void_v<R>) {
    call();
    proxy_sys.mutex_unlock(c->call_mutex);
  } else {
    R result = call();
    proxy_sys.mutex_unlock(c->call_mutex);
    return result;
  }
}

/* The whole step: a null handle, an empty entry, the lock. Out of line,
** so that the common call below stays a few loads and a jump. */
template <typename Fn, proxy_result Kind, typename... A>
[[gnu::noinline]] typename proxy_fn_traits<Fn>::result proxy_forward_slow(vq_proxy* handle,
                                                                          int entry,
                                                                          const char* name,
                                                                          A... args) {
  using R = typename proxy_fn_traits<Fn>::result;
  if (handle == nullptr) return proxy_answer<R, Kind>(VQ_PROXY_E_NULL);
  vq_proxy_context* c = handle->context;
  void* fn = proxy_entry(c, entry, name);
  if (fn == nullptr) return proxy_answer<R, Kind>(VQ_PROXY_E_MISSING);
  if (c->version_index != 0) return reinterpret_cast<Fn>(fn)(handle->session, proxy_pass(args)...);
  return proxy_locked<R, Kind>(c, [&]() -> R {
    return reinterpret_cast<Fn>(fn)(handle->session, proxy_pass(args)...);
  });
}

/* A call through a filled entry into versions 1 to 9 is a tail call into
** the engine; everything else takes the whole step. */
template <typename Fn, proxy_result Kind, typename... A>
[[gnu::always_inline]] inline typename proxy_fn_traits<Fn>::result proxy_forward(
    vq_proxy* handle, int entry, const char* name, A... args) {
  if (handle != nullptr) [[likely]] {
    vq_proxy_context* c = handle->context;
    void* fn = c->entries[entry];
    if (fn != nullptr && c->version_index != 0) [[likely]] {
      return reinterpret_cast<Fn>(fn)(handle->session, proxy_pass(args)...);
    }
  }
  return proxy_forward_slow<Fn, Kind>(handle, entry, name, args...);
}

/* A function that takes no session in the version-0 engine: the entry of
** the context's form (entry for versions 1 to 9, entry_v0 for 0) is read,
** and filling it empties the other. */
template <typename Fn, proxy_result Kind, typename... A>
[[gnu::always_inline]] inline typename proxy_fn_traits<Fn>::result proxy_forward_versioned(vq_proxy* handle, int entry,
                                                                    int entry_v0,
                                                                    const char* name,
                                                                    A... args) {
  using R = typename proxy_fn_traits<Fn>::result;
  using Fn0 = typename proxy_fn_traits<Fn>::without_session;
  if (handle == nullptr) return proxy_answer<R, Kind>(VQ_PROXY_E_NULL);
  vq_proxy_context* c = handle->context;
  const bool v0 = c->version_index == 0;
  void* fn = c->entries[v0 ? entry_v0 : entry];
  if (fn == nullptr) {
    fn = proxy_symbol(c->library, name);
    if (fn == nullptr) return proxy_answer<R, Kind>(VQ_PROXY_E_MISSING);
    c->entries[v0 ? entry_v0 : entry] = fn;
    c->entries[v0 ? entry : entry_v0] = nullptr;
  }
  if (!v0) return reinterpret_cast<Fn>(fn)(handle->session, proxy_pass(args)...);
  return proxy_locked<R, Kind>(c, [&]() -> R { return reinterpret_cast<Fn0>(fn)(proxy_pass(args)...); });
}

#endif /* PROXY_FORWARD_H */

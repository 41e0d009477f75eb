/*
** Per-thread environments. Every attached host thread has, per name, an
** environment record with its own wire connection to the Java process,
** registered with the Java side under a key of its own ("Attach"): while
** that call runs the Java side connects with the environment's name and
** key, and the listener gives the connection to the record. The JNIEnv*
** handed out points at the record's interface field. A lost connection
** leaves the connection-lost exception pending; detaching closes the
** connection ("Close"), then unregisters the key ("Detach").
**
** Tested by vqjni_env_test.cc and vqjni_java_test.cc.
*/
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <utility>

#include "vqjni_internal.h"

namespace {

/* Makes ex the VM's deferred exception (one more reference), releasing the old one. */
void defer_exception(vqjniVM* vm, vqjniRef* ex) {
  // The new reference is taken before the old one is dropped. If ex is already the deferred
  // exception with a count of 1, the count goes to 2 and back to 1, while the reverse order could
  // free it in between.
  vqjniRefRetain(ex);
  np_mutex_lock(vm->lock);
  vqjniRef* old = vm->deferred_exception;
  vm->deferred_exception = ex;
  np_mutex_unlock(vm->lock);
  // The release waits until the lock is dropped, so whatever freeing a record involves does not
  // run under vm->lock.
  vqjniRefRelease(old);
}

/* Frees a record made by vqjniEnvAttach. */
void free_env(vqjniEnv* env) {
  vqjniRefRelease(env->pending.exchange(nullptr));
  // The record was built with placement new in calloc memory, so its destructor is called by hand
  // and the block goes back with free, not delete. The name lies in the same block and goes with
  // it.
  env->~vqjniEnv();
  free(env);
}

}  // namespace

vqjniEnv* vqjniEnvOf(JNIEnv* env) {
  if (env == nullptr) return nullptr;
  // The JNIEnv* is the address of the interface field, so subtracting the field's offset gives the
  // record's start. This holds only for pointers that vqjniAttachCurrentThread or its kin handed
  // out from a real record.
  return reinterpret_cast<vqjniEnv*>(reinterpret_cast<char*>(env) - offsetof(vqjniEnv, interface));
}

void vqjniOnConnectionLost(void* record) {
  vqjniEnv* env = static_cast<vqjniEnvLoss*>(record)->env;
  vqjniRef* none = nullptr;
  // The exchange succeeds only while nothing is pending, so an exception raised earlier is not
  // overwritten by the loss of the connection.
  env->pending.compare_exchange_strong(none, &vqjni_exc_connection_lost);
}

vqjniEnv* vqjniEnvFind(vqjniVM* vm, const char* name, uint32_t thread_id, vqjniRef* thread_object) {
  size_t length = strlen(name);
  vqjniEnv* found = nullptr;
  np_mutex_lock(vm->state->list_lock);
  // A match needs the same thread, the same name length and the same bytes. With a thread object
  // given, its remote id must agree as well, and a record whose java_env is not set yet never
  // matches.
  for (vqjniEnv* e = vm->envs; e != nullptr && found == nullptr; e = e->next)
    if (e->thread_id == thread_id && e->name_len == length && memcmp(e->name, name, length) == 0 &&
        (thread_object == nullptr || (e->java_env != nullptr && e->java_env->remote_id == thread_object->remote_id)))
      found = e;
  np_mutex_unlock(vm->state->list_lock);
  return found;
}

vqjniEnv* vqjniEnvAttach(vqjniVM* vm, const char* name, const char* attach_text, uint32_t thread_id, bool daemon,
                         vqjniRef* thread_object) {
  vqjniState* st = vm->state;
  size_t length = strlen(name);
  // Record and name share one block: for "Worker" it is the record's size plus 6 plus 1 for the
  // terminating zero.
  void* memory = calloc(1, sizeof(vqjniEnv) + length + 1);
  if (memory == nullptr) return nullptr;
  auto* env = new (memory) vqjniEnv();
  env->name = reinterpret_cast<char*>(env + 1);
  memcpy(env->name, name, length + 1);
  env->name_len = length;
  VQJNI_LOG(st, 2, "Creating env (0x%p) - %s", (void*)env, name);
  env->vm = vm;
  env->interface = &vqjni_env_table;
  env->thread_id = thread_id;
  // The key is made before the record is listed, so on failure free_env is enough and there is
  // nothing to unlink.
  if (np_secret_text(env->key, VQJNI_KEY_LENGTH) != 0) {
    free_env(env);
    return nullptr;
  }
  env->loss.lost = vqjniOnConnectionLost;
  env->loss.env = env;
  // The record must be in the list before the "Attach" call goes out, because its connection
  // arrives while that call is still running.
  np_mutex_lock(st->list_lock);
  env->next = vm->envs;
  vm->envs = env;
  vqwlpConn* main_conn = st->main_conn;
  np_mutex_unlock(st->list_lock);

  // Null and empty text both go out with the flag false, just as a missing thread object does in
  // the last value.
  auto text = [](const char* t) { return vqwlpValue_text(t, t != nullptr ? strlen(t) : 0, t != nullptr && t[0] != '\0'); };
  vqwlpValue values[6] = {
      vqwlpValue_text(name, length, true),
      text(attach_text),
      vqwlpValue_text(env->key, VQJNI_KEY_LENGTH, true),
      vqwlpValue_number(VQWLP_BOOLEAN, daemon ? 1 : 0, true),
      vqwlpValue_number(VQWLP_INT64, vm->remote_id, true),
      vqwlpValue_number(VQWLP_INT64, thread_object != nullptr ? thread_object->remote_id : 0, thread_object != nullptr)};
  vqwlpResponse* response = nullptr;
  // Without a main connection the state error takes the same failure path as a refused call.
  int rc = main_conn != nullptr ? vqwlpConn_call(main_conn, "JNIInvoke", "Attach", "\x07", 6, values, &response)
                                : VQWLP_ERR_STATE;
  if (rc != 0) {
    vqjniRaiseFromCall(env, "Attach", rc, response);
    // The exception is copied to the VM first, since vqjniEnvDetach frees the environment that
    // holds it.
    defer_exception(vm, env->pending.load());
    vqjniEnvDetach(env, false);
    return nullptr;
  }
  int count = 0;
  const vqwlpValue* out = nullptr;
  // The id is read before the response is destroyed. A reply that cannot be read or does not hold
  // exactly one value counts as id 0.
  int64_t remote = vqwlpResponse_parameters(response, &count, &out) == 0 && count == 1 ? out[0].num : 0;
  vqwlpResponse_destroy(response);
  env->java_env = thread_object != nullptr ? vqjniRefRetain(thread_object) : vqjniRefObject(vm, remote);
  if (env->java_env == nullptr) {
    vqjniEnvDetach(env, false);
    return nullptr;
  }
  np_mutex_lock(st->list_lock);
  vqwlpConn* conn = env->conn;
  np_mutex_unlock(st->list_lock);
  if (conn != nullptr) vqwlpConn_appctxt_set(conn, &env->loss);
  np_mutex_lock(vm->lock);
  bool known = vm->string_class != nullptr;
  np_mutex_unlock(vm->lock);
  if (!known && conn != nullptr) {
    vqjniRef* cls = vqjniClassFind(env, 0, "java/lang/String", 16);
    if (cls != nullptr) {
      np_mutex_lock(vm->lock);
      // Another thread may have stored the class during the lookup, so the field is tested again
      // under the lock. The winner's swap moves the reference into the VM, and a loser keeps its
      // own and releases it below.
      if (vm->string_class == nullptr) std::swap(vm->string_class, cls);
      np_mutex_unlock(vm->lock);
      vqjniRefRelease(cls);
    }
    /* A failed lookup leaves its exception pending; the next environment looks again. */
  }
  VQJNI_LOG(st, 2, "Created env (0x%p)", (void*)env);
  return env;
}

// With list_lock_held true the caller owns the list lock, and it is neither taken nor dropped
// here. The record is freed at the end, so env and the JNIEnv* made from it are dead afterwards.
void vqjniEnvDetach(vqjniEnv* env, bool list_lock_held) {
  vqjniVM* vm = env->vm;
  vqjniState* st = vm->state;
  VQJNI_LOG(st, 2, "Terminating env (0x%p)", (void*)env);
  if (!list_lock_held) np_mutex_lock(st->list_lock);
  for (vqjniEnv** p = &vm->envs; *p != nullptr; p = &(*p)->next)
    if (*p == env) {
      *p = env->next;
      break;
    }
  vqwlpConn* conn = env->conn;
  // Taking the connection out under the lock leaves this function as its one owner, so it is
  // destroyed once.
  env->conn = nullptr;
  vqwlpConn* main_conn = st->main_conn;
  if (!list_lock_held) np_mutex_unlock(st->list_lock);
  vqjniRefRelease(env->java_env);
  env->java_env = nullptr;
  if (conn != nullptr) {
    // The loss record lives inside env, so it is cut off from the connection before closing and
    // before env is freed.
    vqwlpConn_appctxt_set(conn, nullptr);
    vqwlpResponse* response = nullptr;
    vqwlpConn_call(conn, "JNIEnv", "Close", "", 0, nullptr, &response);
    vqwlpResponse_destroy(response);
    vqwlpConn_destroy(conn);
    vqwlpValue key = vqwlpValue_text(env->key, VQJNI_KEY_LENGTH, true);
    response = nullptr;
    int rc = main_conn != nullptr ? vqwlpConn_call(main_conn, "JNIInvoke", "Detach", "", 1, &key, &response)
                                  : VQWLP_ERR_STATE;
    if (rc != 0) {
      vqjniRaiseFromCall(env, "Detach", rc, response);
      defer_exception(vm, env->pending.load());
    } else {
      vqwlpResponse_destroy(response);
    }
  }
  VQJNI_LOG(st, 2, "Terminated env (0x%p)", (void*)env);
  free_env(env);
}

extern "C" jint vqjniAttachCurrentThread(JavaVM* vm, JNIEnv** env, const char* name, const char* attach_text,
                                         int daemon, jobject* thread_object) {
  if (env != nullptr) *env = nullptr;
  vqjniVM* v = vqjniVMOf(vm);
  if (v == nullptr || env == nullptr || name == nullptr) return JNI_ERR;
  uint32_t self = vqThreadID();
  vqjniRef* given = thread_object != nullptr ? reinterpret_cast<vqjniRef*>(*thread_object) : nullptr;
  // Looking first makes a repeated attach with the same name return the existing environment,
  // without a second key or connection.
  vqjniEnv* e = vqjniEnvFind(v, name, self, given);
  if (e == nullptr) e = vqjniEnvAttach(v, name, attach_text, self, daemon != 0, given);
  if (e == nullptr) return JNI_ERR;
  *env = reinterpret_cast<JNIEnv*>(&e->interface);
  // A caller that passed a thread object gets the environment's own one back with a reference
  // added, which the caller then has to release.
  if (thread_object != nullptr && given != nullptr)
    *thread_object = reinterpret_cast<jobject>(vqjniRefRetain(e->java_env));
  return JNI_OK;
}

extern "C" jint vqjniDetachCurrentThread(JavaVM* vm, const char* name, jobject thread_object) {
  vqjniVM* v = vqjniVMOf(vm);
  if (v == nullptr || name == nullptr) return JNI_OK;
  vqjniEnv* e = vqjniEnvFind(v, name, vqThreadID(), reinterpret_cast<vqjniRef*>(thread_object));
  if (e != nullptr) vqjniEnvDetach(e, false);
  return JNI_OK;
}

// The connection still belongs to the environment: detaching destroys it, so the caller must not
// keep it beyond that.
extern "C" struct vqwlpConn* vqjniAttachedConnection(JNIEnv* env) {
  vqjniEnv* e = vqjniEnvOf(env);
  if (e == nullptr) return nullptr;
  np_mutex_lock(e->vm->state->list_lock);
  vqwlpConn* conn = e->conn;
  np_mutex_unlock(e->vm->state->list_lock);
  return conn;
}

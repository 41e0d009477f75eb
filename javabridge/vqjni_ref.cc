/*
** Reference records and the pending-exception model. A reference handed
** to the host (jobject, jthrowable, ...) is the address of a counted
** record; the built-in exceptions are static records that are never
** counted or freed. An environment has at most one pending exception;
** raising one releases the one before. This file holds what environments
** need of references: object records of remote ids, exception records,
** the built-in exceptions, raising from a failed call and the "Throw"
** callback.
**
** Tested by vqjni_env_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqjni_internal.h"

namespace {

/* A built-in exception record. */
constexpr vqjniRef builtin(const char* cls, const char* message) {
  return vqjniRef{nullptr, -1, {1}, true, VQJNI_REF_EXCEPTION, const_cast<char*>(cls), const_cast<char*>(message)};
}

}  // namespace

vqjniRef vqjni_exc_connection_lost = builtin("java.io.EOFException", "The Java Proxy connection was lost.");
vqjniRef vqjni_exc_out_of_memory = builtin("java.lang.OutOfMemoryException", "Failed due to lack of memory.");
vqjniRef vqjni_exc_unsupported =
    builtin("java.lang.UnsupportedOperationException", "The requested operation is not supported.");

vqjniRef* vqjniRefObject(vqjniVM* vm, int64_t id) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->vm = vm;
  r->remote_id = id;
  r->refs.value = 1;
  r->kind = VQJNI_REF_OBJECT;
  return r;
}

vqjniRef* vqjniRefException(vqjniVM* vm, const char* class_name, const char* message) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->vm = vm;
  r->remote_id = -1;
  r->refs.value = 1;
  r->kind = VQJNI_REF_EXCEPTION;
  r->class_name = class_name != nullptr ? strdup(class_name) : nullptr;
  r->message_text = message != nullptr && message[0] != '\0' ? strdup(message) : nullptr;
  if ((class_name != nullptr && r->class_name == nullptr) ||
      (message != nullptr && message[0] != '\0' && r->message_text == nullptr)) {
    vqjniRefRelease(r);
    return nullptr;
  }
  return r;
}

vqjniRef* vqjniRefRetain(vqjniRef* ref) {
  if (ref != nullptr && !ref->is_static) vqAtomAdd(&ref->refs);
  return ref;
}

void vqjniRefRelease(vqjniRef* ref) {
  if (ref == nullptr || ref->is_static || vqAtomSub(&ref->refs) > 0) return;
  free(ref->class_name);
  free(ref->message_text);
  free(ref);
}

void vqjniRaise(vqjniEnv* env, vqjniRef* ex) { vqjniRefRelease(env->pending.exchange(ex)); }

void vqjniRaiseFromCall(vqjniEnv* env, const char* operation, int rc, vqwlpResponse* response) {
  vqwlpError* err = vqwlpResponse_error(response);
  if (rc == VQWLP_ERR_DETAIL && err != nullptr && vqwlpError_code(err) == 104) {
    vqwlpResponse_destroy(response);
    return;
  }
  const char* text = rc == VQWLP_ERR_DETAIL && err != nullptr ? vqwlpError_text(err) : "";
  if (text[0] == '\0') {
    vqjniCompose(env->message, 1354, operation, rc == VQWLP_ERR_DETAIL && err != nullptr ? vqwlpError_code(err) : rc);
    text = env->message;
  }
  vqjniRef* ex = vqjniRefException(env->vm, nullptr, text);
  vqwlpResponse_destroy(response);
  vqjniRaise(env, ex != nullptr ? ex : &vqjni_exc_out_of_memory);
}

int vqjniOnThrow(void* context, vqwlpRequest* request) {
  (void)context;
  auto* loss = static_cast<vqjniEnvLoss*>(vqwlpRequest_appctxt_get(request));
  int count = 0;
  const vqwlpValue* values = nullptr;
  if (loss != nullptr && vqwlpRequest_parameters(request, &count, &values) == 0 && count == 4) {
    bool no_memory = false;
    char* cls = vqjniValueText(&values[1], &no_memory);
    char* message = vqjniValueText(&values[2], &no_memory);
    vqjniRef* ex = no_memory ? nullptr : vqjniRefException(loss->env->vm, cls, message);
    vqjniRaise(loss->env, ex != nullptr ? ex : &vqjni_exc_out_of_memory);
    free(cls);
    free(message);
  }
  int rc = vqwlpRequest_respond(request, 0, nullptr);
  vqwlpRequest_destroy(request);
  return rc;
}

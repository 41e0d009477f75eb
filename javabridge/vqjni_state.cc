/*
** The bridge's process-wide state and the VM life cycle. vqjniStartup
** makes the state (logger, launch lock, list lock); the first VM starts
** the wire library, registers the callback class "JNICallback" and starts
** the Java process (vqjni_launch.cc); each VM is registered with the Java
** side through "JavaVMCreate" and reports the runtime ("GetProperties",
** "GetVersion"); DestroyJavaVM closes its environments, unregisters it and
** stops the process after the last VM. The JavaVM* handed to the host
** points at the record's interface field.
**
** Tested by vqjni_state_test.cc (against a stand-in Java side) and
** vqjni_java_test.cc (against the real Java process).
*/
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "sysfileio.h"
#include "vqjni_internal.h"

std::atomic<vqjniState*> vqjni_state{nullptr};

namespace {

/* The invoke table's entries. */
jint JNICALL attach_thread(JavaVM* vm, void** env, void* args);
jint JNICALL attach_thread_daemon(JavaVM* vm, void** env, void* args);
jint JNICALL detach_thread(JavaVM* vm);
jint JNICALL get_env(JavaVM* vm, void** env, jint version);
jint JNICALL destroy_vm(JavaVM* vm) { return vqjniDestroyJavaVM(vm); }

const JNIInvokeInterface_ invoke_table = {
    nullptr, nullptr, nullptr, destroy_vm, attach_thread, detach_thread, get_env, attach_thread_daemon};

/* The environment name of the standard's attach entries. */
constexpr const char* k_jni_env_name = "JNIEnv";

/* Frees the state's parts (after startup failed or at shutdown). */
void free_state(vqjniState* st) {
  if (st->list_lock != nullptr) np_mutex_destroy(st->list_lock);
  if (st->launch_lock != nullptr) np_mutex_destroy(st->launch_lock);
  free(st);
}

/* A 2048-byte error text for startup's caller. */
char* startup_error(int number, const char* item) {
  char* buffer = static_cast<char*>(malloc(VQJNI_MESSAGE_SIZE));
  if (buffer != nullptr) vqjniCompose(buffer, number, item);
  return buffer;
}

/* The class path row set: the extra element joined to the library path,
** then every element of every settings entry (empty ones too). 0 with *out, or a code. */
int classpath_rows(const vqjniVMSettings* settings, const char* extra, vqwlpRowSet** out) {
  *out = nullptr;
  const int column = VQWLP_TEXT;
  vqwlpRowSet* rows = nullptr;
  int rc = vqwlpRowSet_create(&rows, 0, 1, &column);
  if (rc != 0) return 444;
  auto add = [rows](const char* text, size_t length) {
    vqwlpValue v = vqwlpValue_text(text, length, true);
    return vqwlpRowSet_addRow(rows, &v);
  };
  if (extra != nullptr) {
    char joined[4096];
    rc = np_fio_pcat(settings->library_path, extra, joined, sizeof joined);
    if (rc == 0) rc = add(joined, strlen(joined)) == 0 ? 0 : 444;
  }
  for (int32_t i = 0; rc == 0 && i < settings->classpath_count; i++) {
    const char* entry = settings->classpath[i] != nullptr ? settings->classpath[i] : "";
    for (;;) {
      const char* sep = strchr(entry, ':');
      size_t length = sep != nullptr ? (size_t)(sep - entry) : strlen(entry);
      if (add(entry, length) != 0) {
        rc = 444;
        break;
      }
      if (sep == nullptr) break;
      entry = sep + 1;
    }
  }
  if (rc != 0) {
    vqwlpRowSet_destroy(rows);
    return rc;
  }
  *out = rows;
  return 0;
}

/* The launch lock's part of a new VM: the wire library, the callback
** class, the row set and the Java process. 0, or a code. */
int vm_prepare(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink, const char* extra,
               vqwlpRowSet** rows) {
  static const vqwlpMethod callback_methods[] = {
      {"LogLines", 8, "\x0a", vqjniOnLogLines},
      {"Throw", 5, "\x07\x0b\x0b\x0a", vqjniOnThrow},
  };
  static const vqwlpClass callback_class = {"JNICallback", 11, 2, callback_methods};
  if (st->wire == nullptr) {
    int rc = wl_initialize(64, 4, 60 * 1000 * 1000, &st->wire);
    if (rc != 0) {
      st->wire = nullptr;
      return vqjniReport(sink, 2, st->message, 1354, "vqwlp_initialize", rc), rc;
    }
  }
  if (!st->callback_registered) {
    int rc = vqwlpClasses_add(st->wire, st, &callback_class);
    if (rc != 0) return vqjniReport(sink, 2, st->message, 1354, "vqwlpClasses_add", rc), rc;
    st->callback_registered = true;
  }
  if (settings != nullptr) {
    int rc = classpath_rows(settings, extra, rows);
    if (rc != 0) return rc;
  }
  if (st->launch_key[0] == '\0') return vqjniLaunchAndWait(st, settings, sink);
  return 0;
}

/* Reports a failed call of the main connection as 1355 (remote error) or
** 1354; answers the code. */
int call_failure(vqjniMessageSink* sink, char* buffer, const char* method, int rc, vqwlpResponse* response) {
  vqwlpError* err = vqwlpResponse_error(response);
  int code = rc == VQWLP_ERR_DETAIL && err != nullptr
                 ? vqjniReport(sink, 2, buffer, 1355, method, vqwlpError_code(err), vqwlpError_text(err))
                 : vqjniReport(sink, 2, buffer, 1354, method, rc);
  vqwlpResponse_destroy(response);
  return code;
}

/* "JavaVMCreate": registers the VM with the Java side. 0 or a code. */
int vm_create_remote(vqjniVM* vm, vqjniVM* parent, vqjniMessageSink* sink) {
  vqjniState* st = vm->state;
  vqwlpValue values[2] = {vqwlpValue_rowset(vm->classpath_rows),
                          vqwlpValue_number(VQWLP_INT64, parent != nullptr ? parent->remote_id : 0, parent != nullptr)};
  vqwlpResponse* response = nullptr;
  int rc = vqwlpConn_call(st->main_conn, "JNIInvoke", "JavaVMCreate", "\x07\x0b", 2, values, &response);
  if (rc != 0) return call_failure(sink, vm->message, "JavaVMCreate", rc, response);
  int count = 0;
  const vqwlpValue* out = nullptr;
  rc = vqwlpResponse_parameters(response, &count, &out);
  if (rc == 0) rc = vqjniReadVMCreate(count, out, &vm->remote_id, &vm->classpath_text);
  vqwlpResponse_destroy(response);
  if (rc == 29) return vqjniReport(sink, 2, vm->message, 29, "(Java class path)");
  if (rc != 0) return vqjniReport(sink, 2, vm->message, 1354, "vqwlpResponse_parameters", rc);
  return 0;
}

struct sink_lines {
  vqjniMessageSink* sink;
  char* buffer;
};

/* Sends one row's text to the sink at level 1. */
void send_line(void* data, const char* text, size_t length) {
  auto* s = static_cast<sink_lines*>(data);
  size_t n = length < VQJNI_MESSAGE_SIZE - 1 ? length : VQJNI_MESSAGE_SIZE - 1;
  memcpy(s->buffer, text, n);
  s->buffer[n] = '\0';
  vqjniSend(s->sink, 1, s->buffer);
}

/* The runtime report: the class path, the properties and the versions. */
int vm_report(vqjniVM* vm, vqjniMessageSink* sink) {
  vqjniState* st = vm->state;
  if (vm->classpath_text != nullptr && vm->classpath_text[0] != '\0')
    vqjniReport(sink, 1, vm->message, 1408, vm->classpath_text);

  static const char* const properties[5][2] = {
      {"java.runtime.name", "JAVA RUNTIME: "},       {"java.version", "JAVA VERSION: "},
      {"java.vm.name", "JAVA VM: "},                 {"java.runtime.version", "JAVA VM VERSION: "},
      {"java.vendor", "JAVA VENDOR: "}};
  const int columns[2] = {VQWLP_TEXT, VQWLP_TEXT};
  vqwlpRowSet* asked = nullptr;
  if (vqwlpRowSet_create(&asked, vqwlpConn_expected_real(st->main_conn), 2, columns) != 0)
    return vqjniReport(sink, 2, vm->message, 29, "(Properties RowSet)");
  for (const auto& p : properties) {
    vqwlpValue row[2] = {vqwlpValue_text(p[0], strlen(p[0]), true), vqwlpValue_text(p[1], strlen(p[1]), true)};
    int rc = vqwlpRowSet_addRow(asked, row);
    if (rc != 0) {
      vqwlpRowSet_destroy(asked);
      return vqjniReport(sink, 2, vm->message, 768, rc);
    }
  }
  vqwlpValue arg = vqwlpValue_rowset(asked);
  vqwlpResponse* response = nullptr;
  int rc = vqwlpConn_call(st->main_conn, "JNIInvoke", "GetProperties", "\x06\x0a", 1, &arg, &response);
  vqwlpRowSet_destroy(asked);
  if (rc != 0) return call_failure(sink, vm->message, "GetProperties", rc, response);
  int count = 0;
  const vqwlpValue* out = nullptr;
  if (vqwlpResponse_parameters(response, &count, &out) != 0 || count != 2) {
    vqwlpResponse_destroy(response);
    return vqjniReport(sink, 2, vm->message, 1354, "vqwlpResponse_parameters", VQWLP_ERR_ARGS);
  }
  sink_lines lines{sink, vm->message};
  int version = (int)out[0].num;
  rc = out[1].present ? vqjniRowSetColumnTexts(out[1].rowset, 0, send_line, &lines) : 0;
  if (rc != 0) vqjniReport(sink, 2, vm->message, 1354, "vqwlpRowSet_nextRow", rc);
  vqwlpResponse_destroy(response);
  if (version / 100 < 1 || (version >= 100 && version <= 199 && version % 100 < 5))
    vqjniReport(sink, 2, vm->message, 1409);

  response = nullptr;
  rc = vqwlpConn_call(st->main_conn, "JNIInvoke", "GetVersion", "\x0a", 0, nullptr, &response);
  if (rc != 0) return call_failure(sink, vm->message, "GetVersion", rc, response);
  if (vqwlpResponse_parameters(response, &count, &out) != 0 || count != 1) {
    vqwlpResponse_destroy(response);
    return vqjniReport(sink, 2, vm->message, 1354, "vqwlpResponse_parameters", VQWLP_ERR_ARGS);
  }
  rc = out[0].present ? vqjniRowSetColumnTexts(out[0].rowset, 1, send_line, &lines) : 0;
  vqwlpResponse_destroy(response);
  if (rc != 0) return vqjniReport(sink, 2, vm->message, 1354, "vqwlpRowSet_nextRow", rc);
  return 0;
}

/* Stops the Java process when no VM is left (the launch lock taken here). */
void stop_when_unused(vqjniState* st) {
  np_mutex_lock(st->launch_lock);
  np_mutex_lock(st->list_lock);
  bool unused = st->vms == nullptr;
  np_mutex_unlock(st->list_lock);
  if (unused) vqjniStopJava(st);
  np_mutex_unlock(st->launch_lock);
}

jint attach_common(JavaVM* vm, void** env, bool daemon) {
  vqjniVM* v = vqjniVMOf(vm);
  if (env != nullptr) *env = nullptr;
  if (v == nullptr || env == nullptr) return JNI_ERR;
  uint32_t self = vqThreadID();
  vqjniEnv* e = vqjniEnvFind(v, k_jni_env_name, self, nullptr);
  if (e == nullptr) e = vqjniEnvAttach(v, k_jni_env_name, nullptr, self, daemon, nullptr);
  if (e == nullptr) return JNI_ERR;
  *env = &e->interface;
  return JNI_OK;
}

jint JNICALL attach_thread(JavaVM* vm, void** env, void*) { return attach_common(vm, env, false); }

jint JNICALL attach_thread_daemon(JavaVM* vm, void** env, void*) { return attach_common(vm, env, true); }

jint JNICALL detach_thread(JavaVM* vm) {
  vqjniVM* v = vqjniVMOf(vm);
  if (v == nullptr) return JNI_OK;
  vqjniEnv* e = vqjniEnvFind(v, k_jni_env_name, vqThreadID(), nullptr);
  if (e != nullptr) vqjniEnvDetach(e, false);
  return JNI_OK;
}

jint JNICALL get_env(JavaVM* vm, void** env, jint version) {
  if (env != nullptr) *env = nullptr;
  vqjniVM* v = vqjniVMOf(vm);
  if (v == nullptr || env == nullptr) return JNI_EDETACHED;
  vqjniEnv* e = vqjniEnvFind(v, k_jni_env_name, vqThreadID(), nullptr);
  if (e == nullptr) return JNI_EDETACHED;
  if (version != JNI_VERSION_1_4) return JNI_EVERSION;
  *env = &e->interface;
  return JNI_OK;
}

}  // namespace

vqjniVM* vqjniVMOf(JavaVM* vm) {
  if (vm == nullptr) return nullptr;
  return reinterpret_cast<vqjniVM*>(reinterpret_cast<char*>(vm) - offsetof(vqjniVM, interface));
}

extern "C" int vqjniStartup(void*, char** error_text) {
  if (error_text != nullptr) *error_text = nullptr;
  auto* st = static_cast<vqjniState*>(calloc(1, sizeof(vqjniState)));
  if (st == nullptr) {
    char* text = startup_error(29, "(JNI Structure)");
    if (error_text != nullptr) *error_text = text;
    else free(text);
    return VQJNI_NO_MEMORY;
  }
  st->error_fd = -1;
  st->logger = vq_log_get_logger(VQJNI_LOGGER);
  VQJNI_LOG(st, 2, "Initializing vqjni (0x%p)", (void*)st);
  if (np_mutex_create(&st->launch_lock) != 0 || np_mutex_create(&st->list_lock) != 0) {
    char* text = startup_error(765, "Out of memory");
    if (error_text != nullptr) *error_text = text;
    else free(text);
    free_state(st);
    return VQJNI_INIT_FAILED;
  }
  st->peer_record.accept = vqjniPeerAccept;
  st->peer_record.state = st;
  vqjni_state.store(st);
  VQJNI_LOG(st, 2, "Initialized vqjni (0x%p)", (void*)st);
  return VQJNI_OK;
}

extern "C" void vqjniShutdown(void) {
  vqjniState* st = vqjni_state.exchange(nullptr);
  if (st == nullptr) return;
  VQJNI_LOG(st, 2, "Terminating vqjni (0x%p)", (void*)st);
  if (st->list_lock != nullptr) {
    for (;;) {
      np_mutex_lock(st->list_lock);
      vqjniVM* vm = st->vms;
      np_mutex_unlock(st->list_lock);
      if (vm == nullptr) break;
      VQJNI_LOG(st, 2, "Leaked JVM with classpath %s", vm->classpath_text != nullptr ? vm->classpath_text : "");
      vqjniDestroyJavaVM(reinterpret_cast<JavaVM*>(&vm->interface));
    }
  }
  /* With no VM left no process should run; one that does is stopped. */
  np_mutex_lock(st->launch_lock);
  vqjniStopJava(st);
  np_mutex_unlock(st->launch_lock);
  vqjniListenDeactivate(st);
  if (st->wire != nullptr) {
    if (st->callback_registered) vqwlpClasses_remove(st->wire, "JNICallback", 11);
    wl_terminate(st->wire);
  }
  VQJNI_LOG(st, 2, "Terminated vqjni (0x%p)", (void*)st);
  free_state(st);
}

extern "C" JavaVM* vqjniCreateVM(const vqjniVMSettings* settings, vqjniMessageSink* sink) {
  return vqjniVMInit(nullptr, settings, sink, nullptr);
}

JavaVM* vqjniVMInit(JavaVM* parent, const vqjniVMSettings* settings, vqjniMessageSink* sink, const char* extra) {
  vqjniState* st = vqjni_state.load();
  if (st == nullptr) return nullptr;
  vqwlpRowSet* rows = nullptr;
  np_mutex_lock(st->launch_lock);
  int rc = vm_prepare(st, settings, sink, extra, &rows);
  vqwlpConn* main_conn = st->main_conn;
  np_mutex_unlock(st->launch_lock);
  if (rc != 0 || main_conn == nullptr) {
    vqwlpRowSet_destroy(rows);
    return nullptr;
  }
  auto* vm = static_cast<vqjniVM*>(calloc(1, sizeof(vqjniVM)));
  if (vm == nullptr) {
    vqwlpRowSet_destroy(rows);
    stop_when_unused(st);
    return nullptr;
  }
  vm->interface = &invoke_table;
  vm->classpath_rows = rows;
  vm->state = st;
  JavaVM* handle = reinterpret_cast<JavaVM*>(&vm->interface);
  VQJNI_LOG(st, 2, "Initializing JVM (0x%p)", (void*)vm);
  if (np_mutex_create(&vm->lock) != 0 || !vqjniVMRefsInit(vm)) {
    if (vm->lock != nullptr && vm->maps == nullptr) np_mutex_destroy(vm->lock);
    vm->lock = nullptr;
    vqjniReport(sink, 2, vm->message, 765, "Out of memory");
    vqjniDestroyJavaVM(handle);
    return nullptr;
  }
  if (vm_create_remote(vm, vqjniVMOf(parent), sink) != 0 || vm_report(vm, sink) != 0) {
    vqjniDestroyJavaVM(handle);
    return nullptr;
  }
  np_mutex_lock(st->list_lock);
  vm->next = st->vms;
  st->vms = vm;
  np_mutex_unlock(st->list_lock);
  VQJNI_LOG(st, 2, "Initialized JVM (0x%p)", (void*)vm);
  return handle;
}

jint vqjniDestroyJavaVM(JavaVM* handle) {
  vqjniVM* vm = vqjniVMOf(handle);
  if (vm == nullptr) return JNI_ERR;
  vqjniState* st = vm->state;
  VQJNI_LOG(st, 2, "Terminating JVM (0x%p)", (void*)vm);
  /* The launch lock keeps the main connection while it is used here: the
  ** destruction of the other VMs cannot stop the process meanwhile. */
  np_mutex_lock(st->launch_lock);
  np_mutex_lock(st->list_lock);
  for (vqjniVM** p = &st->vms; *p != nullptr; p = &(*p)->next)
    if (*p == vm) {
      *p = vm->next;
      break;
    }
  vqwlpConn* main_conn = st->main_conn;
  np_mutex_unlock(st->list_lock);
  /* Off the state's list, the VM's environments are no longer seen by the
  ** listener, so they close without the list lock (and its remote calls
  ** hold up no other VM's attach). */
  while (vm->envs != nullptr) vqjniEnvDetach(vm->envs, true);
  if (vm->remote_id != 0 && main_conn != nullptr) {
    vqwlpValue id = vqwlpValue_number(VQWLP_INT64, vm->remote_id, true);
    vqwlpResponse* response = nullptr;
    vqwlpConn_call(main_conn, "JNIInvoke", "JavaVMDestroy", "", 1, &id, &response);
    vqwlpResponse_destroy(response);
  }
  np_mutex_unlock(st->launch_lock);
  vqwlpRowSet_destroy(vm->classpath_rows);
  if (vm->lock != nullptr) {
    vqjniRefRelease(vm->string_class);
    vqjniRefRelease(vm->deferred_exception);
    vqjniVMRefsFree(vm);
    np_mutex_destroy(vm->lock);
  }
  free(vm->classpath_text);
  VQJNI_LOG(st, 2, "Terminated JVM (0x%p)", (void*)vm);
  free(vm);
  np_mutex_lock(st->list_lock);
  bool empty = st->vms == nullptr;
  np_mutex_unlock(st->list_lock);
  if (empty) stop_when_unused(st);
  return JNI_OK;
}

/*
** The proxy handle: a VM plus one environment of the creating thread,
** made from the host's settings, on whose connection the host calls any
** Java-side class and method with wire values, optionally cancellable.
** The settings come through a lookup record; vqjniCfgLookupInit adapts
** the configuration reader (platform/cfgfile.h) to it.
**
** Tested by vqjni_proxy_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cfgfile.h"
#include "syschar.h"
#include "sysfileio.h"
#include "vqjni_internal.h"

namespace {

/* Limits of the path settings. */
constexpr size_t k_path_max = 259;
// Longest class path element that is looked up at all; a longer one is treated as a bad name. It
// also sizes the buffer for a joined proxy directory, with one byte more for the terminator.
constexpr size_t k_element_max = 260;
// The class path buffer grows in whole multiples of this, so a long list of jars does not
// reallocate for each entry.
constexpr size_t k_classpath_step = 8192;
/* The rendezvous wait of a call whose start answered 4, and the bound of
** the wait for a cancelled call's answer (both in milliseconds). */
constexpr int k_failed_start_wait = 30;
constexpr int k_cancel_drain_wait = 5000;

/* The value of a setting: 0 set (value copied), 1 not set, 2 the lookup failed. */
int lookup(vqjniSettingLookup* l, const char* key, std::string* value) {
  // The value is copied at once because the lookup may answer from its own buffer and overwrite it
  // next time, as cfg_lookup_texts does. With result 1 or 2 *value is left as it was, so a default
  // survives, but a string reused for several keys still holds the previous setting: test the
  // result first.
  const char* v = nullptr;
  uint32_t n = 0;
  int rc = l->lookup(l, key, (uint32_t)strlen(key), &v, &n);
  if (rc == 2) return 2;
  if (rc != 0) return 1;
  value->assign(v != nullptr ? v : "", v != nullptr ? n : 0);
  return 0;
}

/* A decimal port: 0..65535, digits only. */
bool parse_port(const std::string& text, uint32_t* out) {
  // At most five digits keeps n at or below 99999, so the sum cannot overflow. "00080" gives 80,
  // "000080" is refused for its length and "70000" by the range check below. *out is written only
  // on success.
  if (text.empty() || text.size() > 5) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (uint32_t)(c - '0');
  }
  if (n > 65535) return false;
  *out = n;
  return true;
}

/* Appends element to *text (joined by ':'), growing in steps. */
bool append(char** text, size_t* capacity, size_t* length, const char* element, size_t n) {
  // Counts the separator, if there is text already, and the terminator. With 8190 bytes used and
  // an element of 5, need is 8190 + 1 + 5 + 1 = 8197, which rounds up to 16384.
  size_t need = *length + (*length > 0 ? 1 : 0) + n + 1;
  if (need > *capacity) {
    size_t grown = (need + k_classpath_step - 1) / k_classpath_step * k_classpath_step;
    // Kept in a second pointer because a failed realloc leaves the old block allocated; the caller
    // still holds it in *text and frees it.
    char* bigger = static_cast<char*>(realloc(*text, grown));
    if (bigger == nullptr) return false;
    *text = bigger;
    *capacity = grown;
  }
  if (*length > 0) (*text)[(*length)++] = ':';
  memcpy(*text + *length, element, n);
  *length += n;
  (*text)[*length] = '\0';
  return true;
}

}  // namespace

namespace {

/* vqjniExpandClassPath over arguments already checked. */
int expand_class_path(vqjniMessageSink* sink, char** out, const char* setting, size_t length) {
  *out = nullptr;
  std::string text(setting != nullptr ? setting : "", length);
  std::string fragment;
  int result = 0;
  char buffer[VQJNI_MESSAGE_SIZE];
  // The whole setting is checked character by character before the file system is touched. A
  // result of 0 or less marks a malformed character; its byte offset goes into the message, and
  // the non-zero result keeps the loop over the elements from starting.
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    int n = np_uchar_toint(text.c_str() + i, &cp);
    if (n <= 0) {
      vqjniCompose(buffer, 756, (int)i);
      fragment = buffer;
      result = 1;
      break;
    }
    i += (size_t)n;
  }
  char* expanded = nullptr;
  size_t capacity = 0, used = 0;
  // Walks the elements between colons. "a::b" gives "a", an empty element that is skipped, and
  // "b"; "a:" gives "a" and then stops at the empty rest. Reaching the end of the text leaves the
  // loop explicitly.
  for (size_t start = 0; result == 0 && start <= text.size();) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    std::string element = text.substr(start, end - start);
    start = end + 1;
    if (element.empty()) {
      if (end == text.size()) break;
      continue;
    }
    np_fio_statbuf st{};
    // An overlong element gets the bad-name code without a stat call, so it is reported just like
    // an element that does not exist.
    int rc = element.size() > k_element_max ? NP_FIO_BADNAME : np_fio_stat(element.c_str(), &st);
    if (rc != 0) {
      vqjniCompose(buffer, 1355, "np_dir_stat", rc, np_fio_code_text(rc));
      fragment = buffer;
      result = rc;
      break;
    }
    if (!append(&expanded, &capacity, &used, element.data(), element.size())) {
      free(expanded);
      // The comma makes the function return 1 here, not the message number that vqjniReport gives
      // back.
      return vqjniReport(sink, 2, buffer, 29, "(Expanded classpath)"), 1;
    }
    // A directory stands in the result itself, for its loose classes, and is followed by the jars
    // in it. A failure of vqjniAddJars returns its code directly, without the message about the
    // whole setting that is sent below.
    if (st.is_dir) {
      int jr = vqjniAddJars(sink, element.c_str(), &expanded, &capacity, &used);
      if (jr != 0) {
        free(expanded);
        return jr;
      }
    }
    if (end == text.size()) break;
  }
  if (result != 0) {
    // The partial list is dropped, and *out stays null as set at the start, so the caller has
    // nothing to free after a failure.
    free(expanded);
    /* The whole setting goes with the fragment, however long. */
    size_t size = fragment.size() + text.size() + 256;
    // The 256 bytes are room for the message's own words. A setting of 10000 bytes with a fragment
    // of 60 gets 10316; a short one still gets the usual 2048.
    if (size < VQJNI_MESSAGE_SIZE) size = VQJNI_MESSAGE_SIZE;
    std::string composed(size, '\0');
    vqjniComposeSized(&composed[0], size, 1285, fragment.c_str(), text.c_str());
    vqjniSend(sink, 2, composed.c_str());
    return result;
  }
  *out = expanded != nullptr ? expanded : strdup("");
  // An empty setting, or one of colons only, succeeds with an allocated empty string. The caller
  // frees the result in every successful case.
  return *out != nullptr ? 0 : 1;
}

}  // namespace

extern "C" int vqjniExpandClassPath(vqjniMessageSink* sink, char** out, const char* setting, size_t length) {
  char buffer[VQJNI_MESSAGE_SIZE];
  if (out == nullptr)
    return vqjniReport(sink, 2, buffer, VQJNI_NULL_ARGUMENT, "vqjniExpandClassPath", "output pointer");
  // A null setting is accepted with length 0 and means an empty class path; only null with a
  // length is an error.
  if (setting == nullptr && length > 0) {
    char what[64];
    snprintf(what, sizeof what, "class path of %zu bytes", length);
    return vqjniReport(sink, 2, buffer, VQJNI_NULL_ARGUMENT, "vqjniExpandClassPath", what);
  }
  try {
    return expand_class_path(sink, out, setting, length);
  } catch (...) {
    /* No exception leaves a C export: only memory can run out here. */
    *out = nullptr;
    return vqjniReport(sink, 2, buffer, 29, "(Expanded classpath)"), 1;
  }
}

namespace {

/* vqjniProxyCreateFromProxy, which may throw when memory runs out. */
int create_from_proxy(vqjniProxy* parent, const char* extra, const char* env_name, const char* attach_text,
                      vqjniSettingLookup* settings, vqjniMessageSink* sink, vqjniProxy** out) {
  if (out != nullptr) *out = nullptr;
  // These checks return 1414 without sending a message. *out has been cleared before them, so a
  // caller that passed an output pointer finds null after any failure.
  if (out == nullptr || env_name == nullptr || settings == nullptr || settings->lookup == nullptr) return 1414;
  char buffer[VQJNI_MESSAGE_SIZE];
  // The proxy handle is the vqjniEnv pointer under another type. Without a parent this is a top
  // proxy, which reads the JAVA/ settings; with one, those are skipped and the parent's VM is
  // handed on to vqjniVMInit.
  vqjniEnv* parent_env = reinterpret_cast<vqjniEnv*>(parent);
  bool top = parent_env == nullptr;
  vqjniVMSettings s{};
  // These strings own the text that s points to through c_str(), so they must not change or go
  // away before vqjniVMInit has returned.
  std::string port, command = VQJNI_DEFAULT_JAVA, library, logcfg, debug, debug_port, value;
  auto invalid = [&](const char* key, const std::string& v) { return vqjniReport(sink, 2, buffer, 1414, key, v.c_str()); };
  int rc = 0;
  if (top) {
    // A port that is not set stays 0 in s; only a lookup that failed or a malformed number ends
    // the creation.
    rc = lookup(settings, "JAVA/PORT", &port);
    if (rc == 2) return 1414;
    if (rc == 0 && !parse_port(port, &s.port)) return invalid("JAVA/PORT", port);
    rc = lookup(settings, "JAVA/COMMAND", &value);
    if (rc == 2) return 1414;
    if (rc == 0 && !value.empty()) command = value;
  }
  rc = lookup(settings, "BASE/LIBRARY_PATH", &library);
  if (rc == 2) return 1414;
  // Tested before the copy, because snprintf would cut a longer path silently.
  if (library.size() > k_path_max) return invalid("BASE/LIBRARY_PATH", library);
  snprintf(s.library_path, sizeof s.library_path, "%s", library.c_str());

  char* jars = nullptr;
  size_t jar_capacity = 0, jar_length = 0;
  char* proxy_cp = nullptr;
  char* java_cp = nullptr;
  // From here on every return goes through done, success included, so the three class path buffers
  // are freed exactly once. Free accepts those that are still null.
  auto done = [&](int code) {
    free(jars);
    free(proxy_cp);
    free(java_cp);
    return code;
  };
  // The same key is asked again and again, and each answer is one more directory whose jars are
  // added. The lookup has to move on by itself and finally answer non-zero or an empty value,
  // which ends the loop.
  for (;;) {
    if (lookup(settings, "JAVA_PROXY/DIRECTORY", &value) != 0 || value.empty()) break;
    char joined[k_element_max + 1];
    int jr = np_fio_pcat(library.c_str(), value.c_str(), joined, sizeof joined);
    if (jr != 0) {
      vqjniReport(sink, 2, buffer, 1454, library.c_str(), value.c_str(), jr, np_fio_code_text(jr));
      return done(1454);
    }
    jr = vqjniAddJars(sink, joined, &jars, &jar_capacity, &jar_length);
    if (jr != 0) return done(jr);
  }
  // Read for child proxies as well, unlike JAVA/CLASSPATH, which counts only where there is no
  // parent.
  rc = lookup(settings, "JAVA_PROXY/CLASSPATH", &value);
  if (rc == 2) return done(1414);
  if (rc == 0 && !value.empty()) {
    int er = vqjniExpandClassPath(sink, &proxy_cp, value.data(), value.size());
    if (er != 0) return done(er);
  }
  if (top) {
    rc = lookup(settings, "JAVA/CLASSPATH", &value);
    if (rc == 2) return done(1414);
    if (rc == 0 && !value.empty()) {
      int er = vqjniExpandClassPath(sink, &java_cp, value.data(), value.size());
      if (er != 0) return done(er);
    }
    rc = lookup(settings, "JAVA/DEBUG", &debug);
    if (rc == 2) return done(1414);
    // The length test is needed because strncasecmp looks at three characters only and would take
    // "yesterday" for a yes. "YES" switches debugging on; "true" and "1" do not.
    s.debug = rc == 0 && debug.size() == 3 && strncasecmp(debug.c_str(), "yes", 3) == 0;
    if (s.debug) {
      rc = lookup(settings, "JAVA/DEBUGPORT", &debug_port);
      if (rc == 2) return done(1414);
      if (rc == 0 && !parse_port(debug_port, &s.debug_port)) return done(invalid("JAVA/DEBUGPORT", debug_port));
    }
    rc = lookup(settings, "JAVA/LOGCFG", &logcfg);
    if (rc == 2) return done(1414);
    if (logcfg.size() > k_path_max) return done(invalid("JAVA/LOGCFG", logcfg));
  }
  const char* entries[3];
  int32_t count = 0;
  // The order is that of the class path: proxy directories, then the proxy's class path, then the
  // general one. An expansion can succeed with an empty string, so the first character is tested
  // as well as the pointer.
  for (const char* e : {(const char*)jars, (const char*)proxy_cp, (const char*)java_cp})
    if (e != nullptr && e[0] != '\0') entries[count++] = e;
  s.classpath_count = count;
  s.classpath = entries;
  s.java_command = command.c_str();
  s.log_config = logcfg.empty() ? nullptr : logcfg.c_str();

  JavaVM* parent_vm = top ? nullptr : reinterpret_cast<JavaVM*>(&parent_env->vm->interface);
  JavaVM* vm = vqjniVMInit(parent_vm, &s, sink, extra);
  if (vm == nullptr) return done(1);
  vqjniVM* v = vqjniVMOf(vm);
  uint32_t self = vqThreadID();
  // An environment of this name that the calling thread already has is used again; a new one is
  // attached only if there is none.
  vqjniEnv* env = vqjniEnvFind(v, env_name, self, nullptr);
  if (env == nullptr) env = vqjniEnvAttach(v, env_name, attach_text, self, true, nullptr);
  if (env == nullptr) {
    // The lock covers only the fetching of the exception. The extra reference keeps it alive while
    // its message is sent after unlocking, so the host's sink never runs under the VM's lock.
    np_mutex_lock(v->lock);
    vqjniRef* deferred = vqjniRefRetain(v->deferred_exception);
    np_mutex_unlock(v->lock);
    if (deferred != nullptr) vqjniSend(sink, 2, vqjniExceptionMessage(deferred));
    vqjniRefRelease(deferred);
    vqjniDestroyJavaVM(vm);
    return done(-1);
  }
  // The value is the name of the class whose GetVersion method is called. It is the first call on
  // the new connection made here, and its failure fails the whole creation.
  rc = lookup(settings, "JAVA_PROXY/HAS_GETVERSION", &value);
  if (rc == 0 && !value.empty()) {
    vqwlpResponse* response = nullptr;
    vqwlpConn* conn = vqjniEnvConn(env);
    int cr = conn != nullptr ? vqwlpConn_call(conn, value.c_str(), "GetVersion", "\x0a", 0, nullptr, &response)
                             : VQWLP_ERR_STATE;
    int count_out = 0;
    const vqwlpValue* values = nullptr;
    int result = 0;
    // An error object in the response gives its own code and text to the message. Any other
    // failure, a missing connection included, is reported below by its number alone.
    if (cr == VQWLP_ERR_DETAIL && vqwlpResponse_error(response) != nullptr) {
      vqwlpError* err = vqwlpResponse_error(response);
      result = vqjniReport(sink, 2, v->message, 1355, "GetVersion", vqwlpError_code(err), vqwlpError_text(err));
    } else if (cr != 0) {
      result = vqjniReport(sink, 2, v->message, 1354, "GetVersion", cr);
    } else if (vqwlpResponse_parameters(response, &count_out, &values) != 0 || count_out != 1) {
      result = vqjniReport(sink, 2, v->message, 1354, "vqwlpResponse_parameters", 0);
    } else if (values[0].present) {
      // Version lines are sent only from a row set whose second column (index 1) is text, each as
      // a message of level 1. Another shape, or an absent value, sends nothing and is no error.
      int columns = 0;
      const int* types = nullptr;
      if (vqwlpRowSet_getColumns(values[0].rowset, &columns, &types) == 0 && columns >= 2 && types[1] == VQWLP_TEXT)
        vqjniRowSetColumnTexts(values[0].rowset, 1, [](void* data, const char* t, size_t) {
          vqjniSend(static_cast<vqjniMessageSink*>(data), 1, t);
        }, sink);
    }
    // Destroyed only now because the error text and the values read above come from the response.
    vqwlpResponse_destroy(response);
    // The environment is detached before its VM is destroyed, the same order as in
    // vqjniProxyDestroy.
    if (result != 0) {
      vqjniEnvDetach(env, false);
      vqjniDestroyJavaVM(vm);
      return done(result);
    }
  }
  *out = reinterpret_cast<vqjniProxy*>(env);
  return done(0);
}

}  // namespace

extern "C" int vqjniProxyCreateFromProxy(vqjniProxy* parent, const char* extra, const char* env_name,
                                         const char* attach_text, vqjniSettingLookup* settings,
                                         vqjniMessageSink* sink, vqjniProxy** out) {
  try {
    return create_from_proxy(parent, extra, env_name, attach_text, settings, sink, out);
  } catch (...) {
    /* No exception leaves a C export: only memory can run out here. */
    char buffer[VQJNI_MESSAGE_SIZE];
    return vqjniReport(sink, 2, buffer, 29, "(Java proxy settings)");
  }
}

extern "C" int vqjniProxyCreate(const char* extra, const char* env_name, const char* attach_text,
                                vqjniSettingLookup* settings, vqjniMessageSink* sink, vqjniProxy** out) {
  return vqjniProxyCreateFromProxy(nullptr, extra, env_name, attach_text, settings, sink, out);
}

extern "C" int vqjniProxyCall(vqjniProxy* proxy, vqjniCancel* cancel, const char* cls, const char* method,
                              const char* types, int count, const vqwlpValue* values, vqwlpResponse** response) {
  if (response == nullptr) return VQWLP_ERR_ARGS;
  *response = nullptr;
  auto* env = reinterpret_cast<vqjniEnv*>(proxy);
  vqwlpConn* conn = vqjniEnvConn(env);
  if (conn == nullptr) return VQWLP_ERR_STATE;
  if (cancel == nullptr) return vqwlpConn_call(conn, cls, method, types, count, values, response);
  vqwlpCall* call = nullptr;
  int rc = vqwlpConn_call_async(conn, cls, method, types, count, values, &call);
  // The start failed but left a call that holds the details, so a short rendezvous moves them into
  // *response for the caller.
  if (rc == VQWLP_ERR_DETAIL) return vqwlpConn_call_rendezvous(call, k_failed_start_wait, response);
  if (rc != 0) return rc;
  for (;;) {
    // Cancellation is polled once before each wait. With a wait of 100 ms a cancel is noticed
    // after about 100 ms at most, and the return may then take up to 5000 ms more while the answer
    // is drained. A cancel that is already set does not prevent the start of the call.
    if (cancel->cancelled(cancel) != 0) {
      /* The connection serves one call at a time: its answer is awaited
      ** (bounded) so that it never lands after this call has returned. */
      vqwlpResponse* late = nullptr;
      int wr = vqwlpConn_call_rendezvous(call, k_cancel_drain_wait, &late);
      // Only a call that is still running after the bounded wait is cancelled. An answer that did
      // arrive is thrown away: the caller gets 21 and a null *response either way.
      if (wr == VQWLP_ERR_STILL_RUNNING) vqwlpConn_call_cancel(call);
      vqwlpResponse_destroy(late);
      return 21;
    }
    rc = vqwlpConn_call_rendezvous(call, (int)cancel->wait, response);
    if (rc != VQWLP_ERR_STILL_RUNNING) return rc;
  }
}

extern "C" void vqjniProxyDestroy(vqjniProxy* proxy) {
  auto* env = reinterpret_cast<vqjniEnv*>(proxy);
  if (env == nullptr) return;
  // Taken from the environment before the detach, after which env may no longer be used.
  JavaVM* vm = reinterpret_cast<JavaVM*>(&env->vm->interface);
  vqjniEnvDetach(env, false);
  vqjniDestroyJavaVM(vm);
}

extern "C" const char* vqjniProxyErrorMessage(vqjniProxy* proxy) {
  auto* env = reinterpret_cast<vqjniEnv*>(proxy);
  return env != nullptr ? env->message : "";
}

extern "C" vqwlpRowSet* vqjniProxyRowSetCreate(vqjniProxy* proxy, const char* column_types) {
  /* The number format is the proxy's connection's: no proxy, no row set. */
  if (proxy == nullptr || column_types == nullptr) return nullptr;
  int types[VQWLP_MAX_COLUMNS];
  int n = 0;
  // Each character code is one column type, so a string of two characters makes two columns. The
  // cast keeps codes above 127 from turning negative where char is signed.
  for (const char* p = column_types; *p != '\0' && n < VQWLP_MAX_COLUMNS; p++) types[n++] = (unsigned char)*p;
  vqwlpRowSet* rs = nullptr;
  if (vqwlpRowSet_create(&rs, vqwlpConn_expected_real(vqjniEnvConn(reinterpret_cast<vqjniEnv*>(proxy))), n, types) != 0)
    return nullptr;
  return rs;
}

/* ---- the configuration reader as a setting lookup ------------------- */

namespace {

int cfg_lookup_texts(vqjniSettingLookup* self, const char* key, uint32_t key_len, const char** value,
                     uint32_t* value_len) {
  // The cast holds only while head is the first member of vqjniCfgLookup; a field placed before it
  // would break each lookup.
  auto* l = reinterpret_cast<vqjniCfgLookup*>(self);
  std::string k(key, key_len);
  // As large as l->value, so copying from one to the other never cuts the text. The caller gets a
  // pointer into l->value, good until the next lookup on the same record.
  char buffer[sizeof l->value];
  if (vqb_cfg_get(static_cast<vqb_cfg*>(l->cfg), k.c_str(), buffer, sizeof buffer) != 0) return 1;
  if (k == "JAVA_PROXY/DIRECTORY") {
    /* The directories are one value, joined by ':'; each lookup answers the next. */
    std::string all(buffer);
    size_t start = 0;
    // Skips the directories already answered. For "a:b:c" and a counter of 1, start moves to 2 and
    // "b" is answered; with 3 the search runs off the end and the answer is 1, not set.
    for (unsigned i = 0; i < l->next_directory && start != std::string::npos; i++) {
      size_t colon = all.find(':', start);
      start = colon == std::string::npos ? std::string::npos : colon + 1;
    }
    if (start == std::string::npos) return 1;
    size_t colon = all.find(':', start);
    std::string one = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Advances only when a directory is answered, so one record goes through the list once;
    // vqjniCfgLookupInit sets it back to the first.
    l->next_directory++;
    snprintf(l->value, sizeof l->value, "%s", one.c_str());
  } else {
    snprintf(l->value, sizeof l->value, "%s", buffer);
  }
  *value = l->value;
  *value_len = (uint32_t)strlen(l->value);
  return 0;
}

/* The lookup the host calls: a lookup that runs out of memory failed (2). */
int cfg_lookup(vqjniSettingLookup* self, const char* key, uint32_t key_len, const char** value, uint32_t* value_len) {
  try {
    return cfg_lookup_texts(self, key, key_len, value, value_len);
  } catch (...) {
    return 2;
  }
}

}  // namespace

// Keeps only the pointer to cfg, which therefore has to outlive the record. Clearing the record
// also puts the directory counter at 0.
extern "C" void vqjniCfgLookupInit(vqjniCfgLookup* l, struct vqb_cfg* cfg) {
  memset(l, 0, sizeof *l);
  l->head.lookup = cfg_lookup;
  l->cfg = cfg;
}

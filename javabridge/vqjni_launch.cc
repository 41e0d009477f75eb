/*
** The Java process: the local listener it connects back to, its command
** line and start, the wait for its main connection, the host's logger
** list, the check of every connection the Java side opens, its log lines,
** and its stop when the last VM goes.
**
** The launch key. Every launch makes a new 16-character key from the
** kernel's random source; the Java side presents it on its main
** connection, and each environment's connection presents that
** environment's own key. The command line is composed as the settings
** give it and logged with the key as asterisks; the process is then
** started without a shell: the line's words are split by the same quoting
** that composed them, and the word after -k is "env", the key itself
** going in the child's environment (VQJNI_LAUNCH_KEY), which other users
** cannot read as they can read a command line.
**
** Bounds. The launch waits 60 times 500 ms for the main connection
** (vqjniSetLaunchWait changes both for tests); an early exit's error
** output is read up to 1023 bytes; "Destroy" waits 5 s for its answer.
**
** Tested by vqjni_launch_test.cc, vqjni_state_test.cc and vqjni_java_test.cc.
*/
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "os_file.h"
#include "os_net.h"
#include "sysfileio.h"
#include "vqjni_internal.h"

namespace {

std::atomic<int> g_wait_count{60};
std::atomic<int> g_wait_ms{500};
constexpr int k_destroy_wait_ms = 5000;
constexpr size_t k_jar_step = 8192;
constexpr char k_list_separator = ':';

/* Refusal classes of peers. */
constexpr int k_refuse_credentials = 'e'; /* wrong length or peer name */
constexpr int k_refuse_failed = 'f';      /* the main connection could not be accepted */
constexpr int k_refuse_key = 'g';         /* no launch or environment has this key */

/* Compares two byte strings in a time that does not depend on where they differ. */
bool same_secret(const char* a, const char* b, size_t length) {
  unsigned char diff = 0;
  for (size_t i = 0; i < length; i++) diff |= (unsigned char)(a[i] ^ b[i]);
  return diff == 0;
}

/* Joins the library path and a name: just the name for an empty path.
** 0, or the join's code. */
int library_join(const char* library, const char* name, std::string* out) {
  if (library[0] == '\0') {
    *out = name;
    return 0;
  }
  char joined[4096];
  int rc = np_fio_pcat(library, name, joined, sizeof joined);
  if (rc == 0) *out = joined;
  return rc;
}

/* Reads what the ended process wrote on its error output, at most 1023
** bytes, without one trailing line end. */
std::string early_error_text(int fd) {
  std::string text;
  char buffer[1023];
  while (fd >= 0 && text.size() < sizeof buffer) {
    if (vqos_wait_readable(fd, 100) <= 0) break;
    long n = vqos_read(fd, buffer, sizeof buffer - text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, (size_t)n);
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  else if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void collect_logger(void* data, const char* name, int level) {
  static_cast<std::vector<std::pair<std::string, int>>*>(data)->emplace_back(name, level);
}

}  // namespace

void vqjniSetLaunchWait(int count, int interval_ms) {
  g_wait_count.store(count > 0 ? count : 60);
  g_wait_ms.store(interval_ms > 0 ? interval_ms : 500);
}

int vqjniLaunchAndWait(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink) {
  char key[VQJNI_KEY_LENGTH + 1];
  if (np_secret_text(key, VQJNI_KEY_LENGTH) != 0) return vqjniReport(sink, 2, st->message, 1354, "np_secret_text", -1);
  np_mutex_lock(st->list_lock);
  memcpy(st->launch_key, key, sizeof key);
  st->abandoned = false;
  np_mutex_unlock(st->list_lock);
  int rc = vqjniListenActivate(st, settings, sink);
  if (rc == 0) rc = vqjniLaunchJava(st, settings, sink);
  if (rc != 0) {
    vqjniStopJava(st);
    return rc;
  }
  int count = g_wait_count.load(), interval = g_wait_ms.load();
  rc = -1;
  for (int i = 0; i < count; i++) {
    if (vqbEventWait(st->launch_event, interval) != 0) {
      /* Nothing reads the error output once the process is connected:
      ** closed, a process that writes much there fails its writes instead
      ** of blocking on a full pipe. */
      np_proc_close_stream(st->process, 2);
      st->error_fd = -1;
      rc = vqjniSendLoggers(st, sink);
      if (rc == 0) return 0;
      break;
    }
    int state = 0, exit_code = 0;
    if (np_proc_wait(st->process, 1, &state, &exit_code) != 0 || state != 1) {
      std::string text = early_error_text(st->error_fd);
      if (text.empty()) text = np_proc_geterr(st->process);
      /* The locale's character set is UTF-8 here, so the text goes as it is. */
      vqjniReport(sink, 2, st->message, 1412, exit_code, text.c_str());
      vqjniStopJava(st);
      return -1;
    }
  }
  np_mutex_lock(st->list_lock);
  st->abandoned = true;
  np_mutex_unlock(st->list_lock);
  vqjniStopJava(st);
  return rc;
}

int vqjniListenActivate(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink) {
  VQJNI_LOG(st, 2, "Activating listen (0x%p)", (void*)st);
  if (st->listener != nullptr) {
    VQJNI_LOG(st, 2, "Listen already in play (0x%p)", (void*)st);
    return 0;
  }
  uint32_t port = settings != nullptr ? settings->port : 0;
  char options[64];
  if (port > 65535) {
    char text[16];
    snprintf(text, sizeof text, "%u", port);
    return vqjniReport(sink, 2, st->message, 1414, "JAVA/PORT", text);
  }
  if (port == 0) snprintf(options, sizeof options, "type=tcp;host=localhost");
  else snprintf(options, sizeof options, "type=tcp;host=localhost;port=%u", port);

  vqwlpConnAttr* conn_attr = nullptr;
  vqwlpListenAttr* listen_attr = nullptr;
  vqwlpError* err = nullptr;
  const char* step = "vqwlpConnAttr_create";
  int rc = vqwlpConnAttr_create(&conn_attr);
  if (rc == 0) rc = vqwlpConnAttr_CTLOptions(conn_attr, options);
  if (rc == 0) rc = vqwlpListenAttr_create(&listen_attr), step = "vqwlpListenAttr_create";
  if (rc == 0) rc = vqwlpListenAttr_peercb(listen_attr, st->peer_record.accept, &st->peer_record),
               step = "vqwlpListenAttr_peercb";
  if (rc == 0) rc = vqwlpListenAttr_connattr(listen_attr, conn_attr, &err), step = "vqwlpListenAttr_connattr";
  /* No thread-pool settings: each connection of this wire library holds a
  ** listener thread for its life, so a maximum of 1 would serve the main
  ** connection alone; the default bound stays. */
  if (rc == 0) rc = vqwlpListen_create(st->wire, listen_attr, 0, &st->listener), step = "vqwlpListen_create";
  if (rc == 0 && strcmp(vqwlpListen_address(st->listener), "127.0.0.1") != 0) {
    /* "localhost" must be the loopback address; nothing else is listened on. */
    vqwlpListen_destroy(st->listener);
    st->listener = nullptr;
    rc = VQWLP_ERR_SYSTEM;
  }
  if (rc == VQWLP_ERR_DETAIL && err != nullptr) snprintf(st->message, VQJNI_MESSAGE_SIZE, "%s", vqwlpError_text(err));
  else if (rc != 0) vqjniCompose(st->message, 1354, step, rc);
  if (rc == 0) {
    snprintf(st->listen_address, sizeof st->listen_address, "%s", vqwlpListen_address(st->listener));
    snprintf(st->listen_port, sizeof st->listen_port, "%d", port != 0 ? (int)port : vqwlpListen_port(st->listener));
    VQJNI_LOG(st, 2, "Activated listen (0x%p)", (void*)st);
  }
  vqwlpError_destroy(err);
  vqwlpListenAttr_destroy(listen_attr);
  vqwlpConnAttr_destroy(conn_attr);
  if (rc != 0) {
    vqjniSend(sink, 2, st->message);
    vqjniListenDeactivate(st);
    VQJNI_LOG(st, 2, "Failed to activate listen (0x%p), rc=%d", (void*)st, rc);
  }
  return rc;
}

void vqjniListenDeactivate(vqjniState* st) {
  VQJNI_LOG(st, 2, "Deactivating listen (0x%p)", (void*)st);
  vqwlpListen_destroy(st->listener);
  st->listener = nullptr;
  VQJNI_LOG(st, 2, "Deactivated listen (0x%p)", (void*)st);
}

int vqjniComposeCommand(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink, const char* key,
                        char** out, bool* wrapped_out) {
  *out = nullptr;
  const char* command =
      settings->java_command != nullptr && settings->java_command[0] != '\0' ? settings->java_command : VQJNI_DEFAULT_JAVA;
  const char* library = settings->library_path;
  if (command[0] == '\'')
    VQJNI_LOG(st, 3, "The JAVA/COMMAND begins with an apostrophe (\"'\") which may cause the Java proxy process to fail to launch.");
  bool wrapped = command[0] == '"' || command[0] == '\'';
  bool quoted_cp = strchr(library, ' ') != nullptr;

  char support[4096];
  int rc = np_fio_pcat(library, "java_support", support, sizeof support);
  if (rc != 0)
    return vqjniReport(sink, 2, st->message, 1454, library, "java_support", rc, np_fio_code_text(rc));
  char* jars = nullptr;
  size_t capacity = 0, length = 0;
  rc = vqjniAddJars(sink, support, &jars, &capacity, &length);
  if (rc != 0) {
    free(jars);
    return rc;
  }
  std::string extra = jars != nullptr ? std::string(jars, length) : std::string();
  free(jars);

  const char* logcfg = settings->log_config;
  if (logcfg != nullptr && logcfg[0] == '\'')
    VQJNI_LOG(st, 3, "The JAVA/LOGCFG begins with an apostrophe (\"'\") which may cause the Java proxy process to fail to launch.");
  bool quoted_cfg = logcfg != nullptr && logcfg[0] != '"' && logcfg[0] != '\'' && strchr(logcfg, ' ') != nullptr;

  std::string line;
  if (wrapped) line += '"';
  line += command;
  line += " -Djava.class.path=";
  if (quoted_cp) line += '"';
  const char* const own_jars[2] = {"vqx-java-proxy.jar", "vqx-wlp.jar"};
  for (int i = 0; i < 2; i++) {
    std::string path;
    rc = library_join(library, own_jars[i], &path);
    if (rc != 0) return vqjniReport(sink, 2, st->message, 1454, library, own_jars[i], rc, np_fio_code_text(rc));
    if (i > 0) line += k_list_separator;
    line += path;
  }
  if (!extra.empty()) {
    line += k_list_separator;
    line += extra;
  }
  if (quoted_cp) line += '"';
  if (settings->debug != 0 && settings->debug_port != 0)
    line += " -Xdebug -Xrunjdwp:transport=dt_socket,server=y,suspend=n,address=" + std::to_string(settings->debug_port);
  line += " " VQJNI_MAIN_CLASS;
  if (st->listen_address[0] != '\0') {
    line += " -h ";
    line += st->listen_address;
  }
  line += " -p ";
  line += st->listen_port;
  if (logcfg != nullptr && logcfg[0] != '\0') {
    line += " -logcfg ";
    line += quoted_cfg ? "\"" + std::string(logcfg) + "\"" : std::string(logcfg);
  }
  line += " -k ";
  line += wrapped ? "\"" + std::string(key) + "\"\"" : std::string(key);

  *out = static_cast<char*>(malloc(line.size() + 1));
  if (*out == nullptr) return vqjniReport(sink, 2, st->message, 29, "(JNI Proxy Command)");
  memcpy(*out, line.c_str(), line.size() + 1);
  if (wrapped_out != nullptr) *wrapped_out = wrapped;
  return 0;
}

size_t vqjniSplitCommand(const char* line, bool wrapped, char*** words_out) {
  std::string text = line;
  if (wrapped && !text.empty() && text.front() == '"') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
  }
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  char** out = static_cast<char**>(calloc(words.size() + 1, sizeof(char*)));
  if (out == nullptr) {
    *words_out = nullptr;
    return 0;
  }
  for (size_t i = 0; i < words.size(); i++) out[i] = strdup(words[i].c_str());
  *words_out = out;
  return words.size();
}

void vqjniFreeWords(char** words, size_t count) {
  if (words == nullptr) return;
  for (size_t i = 0; i < count; i++) free(words[i]);
  free(words);
}

int vqjniLaunchJava(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink) {
  if (st->launch_event == nullptr) {
    vqbEvent* event = vqbEventCreate();
    if (event == nullptr) return vqjniReport(sink, 2, st->message, 29, "(JNI Proxy Event)");
    /* The listener's threads read it under the list lock. */
    np_mutex_lock(st->list_lock);
    st->launch_event = event;
    np_mutex_unlock(st->list_lock);
  }
  vqbEventClear(st->launch_event);
  static const vqjniVMSettings no_settings = {};
  if (settings == nullptr) settings = &no_settings;
  char stars[VQJNI_KEY_LENGTH + 1];
  memset(stars, '*', VQJNI_KEY_LENGTH);
  stars[VQJNI_KEY_LENGTH] = '\0';
  char* shown = nullptr;
  char* line = nullptr;
  bool wrapped = false;
  int rc = vqjniComposeCommand(st, settings, sink, stars, &shown, &wrapped);
  if (rc == 0) rc = vqjniComposeCommand(st, settings, sink, "env", &line, &wrapped);
  if (rc != 0) {
    free(shown);
    return rc;
  }
  VQJNI_LOG(st, 2, "Launching command %s", shown);
  free(shown);
  char** words = nullptr;
  size_t count = vqjniSplitCommand(line, wrapped, &words);
  free(line);
  std::string key_entry = std::string(VQJNI_KEY_VARIABLE "=") + st->launch_key;
  const char* env[] = {key_entry.c_str(), nullptr};
  np_proc* process = nullptr;
  rc = count > 0 ? np_proc_execute(words, env, 0x480, &process) : EINVAL;
  vqjniFreeWords(words, count);
  if (rc != 0) {
    vqjniReport(sink, 2, st->message, 1413, rc, process != nullptr ? np_proc_geterr(process) : strerror(rc));
    np_proc_destroy(process);
    return rc;
  }
  st->process = process;
  st->error_fd = np_proc_stream(process, 2);
  if (st->error_fd < 0) vqjniReport(sink, 1, st->message, 987);
  return 0;
}

int vqjniSendLoggers(vqjniState* st, vqjniMessageSink* sink) {
  std::vector<std::pair<std::string, int>> loggers;
  if (vq_log_list(collect_logger, &loggers) < 0) return vqjniReport(sink, 2, st->message, 29, "(Logger list)");
  if (loggers.empty()) return 0;
  const int columns[2] = {VQWLP_TEXT, VQWLP_INT16};
  vqwlpRowSet* rows = nullptr;
  if (vqwlpRowSet_create(&rows, vqwlpConn_expected_real(st->main_conn), 2, columns) != 0)
    return vqjniReport(sink, 2, st->message, 29, "(Logger list RowSet)");
  for (const auto& l : loggers) {
    int level = l.second < INT16_MIN ? INT16_MIN : l.second > INT16_MAX ? INT16_MAX : l.second;
    vqwlpValue row[2] = {vqwlpValue_text(l.first.c_str(), l.first.size(), true),
                         vqwlpValue_number(VQWLP_INT16, level, true)};
    if (vqwlpRowSet_addRow(rows, row) != 0) {
      vqwlpRowSet_destroy(rows);
      return vqjniReport(sink, 2, st->message, 29, "(Logger list add row)");
    }
  }
  vqwlpValue arg = vqwlpValue_rowset(rows);
  vqwlpResponse* response = nullptr;
  int rc = vqwlpConn_call(st->main_conn, "JNIInvoke", "Loggers", "", 1, &arg, &response);
  vqwlpResponse_destroy(response);
  vqwlpRowSet_destroy(rows);
  return rc;
}

void vqjniStopJava(vqjniState* st) {
  /* A process that runs is stopped even when a refused peer has cleared
  ** the launch key meanwhile. */
  np_mutex_lock(st->list_lock);
  if (st->launch_key[0] == '\0' && st->process == nullptr) {
    np_mutex_unlock(st->list_lock);
    return;
  }
  vqwlpConn* main_conn = st->main_conn;
  st->main_conn = nullptr;
  np_mutex_unlock(st->list_lock);
  if (main_conn != nullptr) {
    /* Bounded: a Java side that no longer answers does not hold the host. */
    vqwlpCall* call = nullptr;
    if (vqwlpConn_call_async(main_conn, "JNIInvoke", "Destroy", "", 0, nullptr, &call) == 0) {
      vqwlpResponse* response = nullptr;
      if (vqwlpConn_call_rendezvous(call, k_destroy_wait_ms, &response) == VQWLP_ERR_STILL_RUNNING)
        vqwlpConn_call_cancel(call);
      vqwlpResponse_destroy(response);
    }
    vqwlpConn_destroy(main_conn);
  }
  if (st->process != nullptr) {
    int state = 0, exit_code = 0;
    np_proc_kill(st->process);
    np_proc_wait(st->process, 0, &state, &exit_code);
    np_proc_destroy(st->process);
  }
  np_mutex_lock(st->list_lock);
  vqbEvent* event = st->launch_event;
  st->launch_event = nullptr;
  st->process = nullptr;
  st->error_fd = -1;
  st->abandoned = false;
  memset(st->launch_key, 0, sizeof st->launch_key);
  st->vms = nullptr;
  np_mutex_unlock(st->list_lock);
  vqbEventDestroy(event);
}

int vqjniPeerAccept(void* record, vqwlpPeer* peer) {
  vqjniState* st = static_cast<vqjniPeerRecord*>(record)->state;
  vqwlpConn* conn = vqwlpPeer_connection(peer);
  const char* name = nullptr;
  const char* secret = nullptr;
  size_t name_len = 0, secret_len = 0;
  int refusal = 0;
  np_mutex_lock(st->list_lock);
  if (vqwlpPeer_credentials(peer, &name, &name_len, &secret, &secret_len) != 0 || secret_len != VQJNI_KEY_LENGTH) {
    refusal = k_refuse_credentials;
  } else if (st->main_conn == nullptr) {
    if (name_len != 9 || memcmp(name, "JNIInvoke", 9) != 0) refusal = k_refuse_credentials;
    else if (st->launch_key[0] == '\0' || !same_secret(secret, st->launch_key, VQJNI_KEY_LENGTH)) refusal = k_refuse_key;
    else {
      st->main_conn = conn;
      vqwlpConn_keep(conn);
      if (!st->abandoned && vqwlpPeer_ok(peer) == 0) {
        vqbEventPost(st->launch_event, 1);
      } else {
        st->main_conn = nullptr;
        st->abandoned = false;
        memset(st->launch_key, 0, sizeof st->launch_key);
        refusal = k_refuse_failed;
      }
    }
  } else {
    vqjniEnv* found = nullptr;
    for (vqjniVM* vm = st->vms; vm != nullptr && found == nullptr; vm = vm->next)
      for (vqjniEnv* e = vm->envs; e != nullptr && found == nullptr; e = e->next)
        if (same_secret(secret, e->key, VQJNI_KEY_LENGTH)) found = e;
    if (found == nullptr || found->conn != nullptr) refusal = k_refuse_key;
    else if (name_len != found->name_len || memcmp(name, found->name, name_len) != 0) refusal = k_refuse_credentials;
    else {
      /* Kept, so that the environment's pointer stays valid when the
      ** connection goes; the environment's detach destroys it. */
      found->conn = conn;
      vqwlpConn_keep(conn);
      /* The loss record at once: the Java side may drop the connection
      ** before "Attach" has answered. */
      vqwlpConn_appctxt_set(conn, &found->loss);
      vqwlpPeer_single_threaded(peer);
      vqwlpPeer_ok(peer);
    }
  }
  if (refusal != 0) {
    vqjniCompose(st->message, 1410);
    vqwlpPeer_error(peer, refusal, st->message, strlen(st->message));
    vqwlpConn_destroy(conn);
  }
  np_mutex_unlock(st->list_lock);
  return 0;
}

int vqjniOnLogLines(void* context, vqwlpRequest* request) {
  vqjniState* st = static_cast<vqjniState*>(context);
  int count = 0;
  const vqwlpValue* values = nullptr;
  vqwlpRowSet* rows = vqwlpRequest_parameters(request, &count, &values) == 0 && count == 1 && values[0].present
                          ? values[0].rowset
                          : nullptr;
  int rc = vqwlpRequest_respond(request, 0, nullptr);
  if (rc != 0)
    VQJNI_LOG(st, 3, "Failed to respond to request %lld, rc=%d", (long long)vqwlpRequest_number(request), rc);
  int columns = 0;
  const int* types = nullptr;
  if (rows != nullptr && vqwlpRowSet_getColumns(rows, &columns, &types) == 0) {
    vq_logger* current = vq_log_get_logger(VQJNI_LOGGER);
    for (;;) {
      const vqwlpValue* row = nullptr;
      int read = vqwlpRowSet_nextRow(rows, &row);
      if (read == 1) break;
      vqjniLogLine line;
      if (read != 0 || !vqjniReadLogLine(columns, types, row, &line)) {
        VQJNI_LOG(st, 4, "Failed to retrieve row from RowSet, rc=%d", read != 0 ? read : VQWLP_ERR_ARGS);
        break;
      }
      if (line.logger_len > 0) current = vq_log_get_logger(std::string(line.logger, line.logger_len).c_str());
      vq_log_write(current, line.level, line.source, line.line, "%s", line.text);
    }
  }
  vqwlpRequest_destroy(request);
  return rc;
}

int vqjniAddJars(vqjniMessageSink* sink, const char* directory, char** text, size_t* capacity, size_t* length) {
  char message[VQJNI_MESSAGE_SIZE];
  np_dir* dir = nullptr;
  int rc = np_dir_open(directory, &dir);
  if (rc != 0) {
    if (rc == NP_FIO_NOTFOUND) return vqjniReport(sink, 2, message, 445, directory), rc;
    if (rc == NP_FIO_NOPATH) return vqjniReport(sink, 2, message, 1456, directory), rc;
    if (rc == NP_FIO_ACCESS) return vqjniReport(sink, 2, message, 447, directory), rc;
    return vqjniReport(sink, 2, message, 467, directory, rc), rc;
  }
  for (;;) {
    char name[261];
    rc = np_dir_next(dir, name, sizeof name, nullptr);
    if (rc == NP_FIO_NOTFOUND) {
      rc = 0;
      break;
    }
    if (rc == NP_FIO_BADNAME) continue; /* a name past 260 bytes names no jar here */
    if (rc != 0) {
      vqjniReport(sink, 2, message, 1355, "np_dir_next", rc, np_fio_code_text(rc));
      break;
    }
    size_t n = strlen(name);
    if (n < 4 || strcmp(name + n - 4, ".jar") != 0) continue;
    char path[4096];
    if (np_fio_pcat(directory, name, path, sizeof path) != 0) continue;
    size_t need = *length + (*length > 0 ? 1 : 0) + strlen(path) + 1;
    if (need > *capacity) {
      size_t grown = (need + k_jar_step - 1) / k_jar_step * k_jar_step;
      char* bigger = static_cast<char*>(realloc(*text, grown));
      if (bigger == nullptr) {
        vqjniReport(sink, 2, message, 29, "(Additional jars)");
        rc = 1;
        break;
      }
      *text = bigger;
      *capacity = grown;
    }
    if (*length > 0) (*text)[(*length)++] = k_list_separator;
    memcpy(*text + *length, path, strlen(path) + 1);
    *length += strlen(path);
  }
  np_dir_close(dir);
  return rc;
}

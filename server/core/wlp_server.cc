/*
** The wire-protocol server: the listener configuration and its dump, the
** class registration, the API and child listeners, the API peers (ready
** check, login, and the service they ask for: a worker child of their own
** for "tolvern", a pooled API process for "api", the server's classes for
** anything else), and the launch, contact and end of worker children, for
** API peers and for the data-service workers (wlp_child_start).
**
** Texts that peers send (user names, child ids) reach the log only through
** log_safe, and no secret reaches a log line or a command line.
*/
#include "wlp_server.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <map>
#include <new>
#include <string>

#include "cfgfile.h"
#include "names.h"
#include "procpool.h"
#include "result_alloc.h"
#include "zns_calls.h"
#include "zns_path.h"

namespace {

constexpr int k_no_memory = 444;
const char k_default_api_port[] = "21037";

vqb_cfg* options() { return vqbGetConfigOptions(); }

/* A configured text: true when set and not empty. */
bool cfg_text(const char* key, std::string* out) {
  char buf[ZNS_PATH_SIZE];
  if (vqb_cfg_get(options(), key, buf, sizeof buf) != 0 || buf[0] == '\0') return false;
  *out = buf;
  return true;
}

/* A text of a peer fit for a log line: at most max characters, control
** characters shown as '?'. */
std::string log_safe(const char* text, size_t len, size_t max) {
  std::string out;
  for (size_t i = 0; i < len && out.size() < max; i++) {
    unsigned char c = (unsigned char)text[i];
    out += (c < 0x20 || c == 0x7F) ? '?' : (char)c;
  }
  return out;
}

/* Copies text into a message buffer of WLP_MSG_SIZE bytes. */
void set_msg(char* buf, const std::string& text) { snprintf(buf, WLP_MSG_SIZE, "%s", text.c_str()); }

bool same_word(const char* name, size_t len, const char* word) {
  return len == strlen(word) && strncasecmp(name, word, len) == 0;
}

int32_t atomic_add(int32_t* v, int32_t d) { return __atomic_add_fetch(v, d, __ATOMIC_SEQ_CST); }
uint32_t load_u32(const uint32_t* v) { return __atomic_load_n(v, __ATOMIC_SEQ_CST); }
void store_u32(uint32_t* v, uint32_t x) { __atomic_store_n(v, x, __ATOMIC_SEQ_CST); }

/* Waits for an event without a time limit. */
void wait_event(vqbEvent* e) {
  while (vqbEventWait(e, 1000) == 0) {
  }
}

void peer_ctx_free(void* self) {
  wlp_peer_ctx* ctx = static_cast<wlp_peer_ctx*>(self);
  sec_free_user(ctx->user);
  free(ctx);
}

/* The application context of a peer lent to a pooled API process. */
class APIAppContext final : public VQPoolApp {
 public:
  APIAppContext(pp_pool* pool, vqwlpPeer* peer, auth_user* user) : pool_(pool), peer_(peer), user_(user) {
    settings_["PUDDLE"] = "APISVC";
  }
  const char* lastError() override { return ""; }
  bool setting(const char* name, const char** value) override {
    auto it = settings_.find(name != nullptr ? name : "");
    if (it == settings_.end()) {
      *value = "";
      return false;
    }
    *value = it->second.c_str();
    return true;
  }
  int reserved() override { return 0; }
  vqwlpPeer* peer() override { return peer_; }
  void* subject() override { return user_ != nullptr && user_ != SEC_NO_SECURITY ? user_->subject : nullptr; }
  void giveBack() override {
    pp_process* proc = proc_;
    proc_ = nullptr;
    if (proc != nullptr) pp_release(pool_, proc, 0);
  }
  void destroy() override {
    sec_free_user(user_);
    delete this;
  }
  bool attach(pp_process* proc) override {
    proc_ = proc;
    return true;
  }
  void set(const std::string& name, const std::string& value) { settings_[name] = value; }

 private:
  ~APIAppContext() = default;
  pp_pool* pool_;
  vqwlpPeer* peer_;   /* valid during the peer callback only */
  auth_user* user_;   /* owned; stays with the peer's connection */
  pp_process* proc_ = nullptr;
  std::map<std::string, std::string> settings_;
};

/* Creates one listener; 0, or the failure's code after its log line. */
int make_listener(wlp_server* wlp, const char* text, vqwlpPeerCallback cb, const int* pool_values, int child,
                  const char* suffix, vqwlpListen** out) {
  vqwlpConnAttr* conn = nullptr;
  vqwlpListenAttr* listen = nullptr;
  vqwlpError* err = nullptr;
  int rc = vqwlpConnAttr_create(&conn);
  if (rc == 0) rc = vqwlpConnAttr_CTLOptions(conn, text);
  if (rc != 0) {
    log_message("vqwlpConnAttr_create%s failure", suffix);
  } else if ((rc = vqwlpListenAttr_create(&listen)) != 0) {
    log_message("vqwlpListenAttr_create%s failure", suffix);
  } else if ((rc = vqwlpListenAttr_connattr(listen, conn, &err)) != 0) {
    if (rc == VQWLP_ERR_DETAIL) {
      log_message("%s", vqwlpError_text(err));
      vqwlpError_destroy(err);
    } else {
      log_message("vqwlpListenAttr_connattr%s failure", suffix);
    }
  } else if ((rc = vqwlpListenAttr_peercb(listen, cb, wlp)) != 0) {
    log_message("vqwlpListenAttr_peercb%s failure", suffix);
  } else if (pool_values != nullptr && (rc = vqwlpListenAttr_thread_pool(listen, pool_values)) != 0) {
    log_message("vqwlpListenAttr_thread_pool failure");
  } else if ((rc = vqwlpListenAttr_frame_limits(listen, wlp->config->frame_timeout, wlp->config->min_rate)) != 0) {
    log_message("vqwlpListenAttr_frame_limits%s failure", suffix);
  } else if ((rc = vqwlpListen_create(wlp->core->wlp_lib, listen, child, out)) != 0) {
    log_message("vqwlpListen_create%s failure", suffix);
  }
  vqwlpListenAttr_destroy(listen);
  vqwlpConnAttr_destroy(conn);
  return rc;
}

void free_argv(char** argv) {
  if (argv == nullptr) return;
  for (char** a = argv; *a != nullptr; a++) free(*a);
  free(argv);
}

/* The argument vector of a child: "-conn", the listen text, "-log", the
** log name, the extras and a null; null when out of memory. */
char** child_argv(const char* listen, const char* log_name, int extra_count, const char* const* extra) {
  int n = 4 + (extra_count > 0 ? extra_count : 0);
  char** argv = static_cast<char**>(calloc((size_t)n + 1, sizeof(char*)));
  if (argv == nullptr) return nullptr;
  const char* fixed[4] = {"-conn", listen, "-log", log_name != nullptr ? log_name : ""};
  for (int i = 0; i < n; i++) {
    argv[i] = strdup(i < 4 ? fixed[i] : (extra[i - 4] != nullptr ? extra[i - 4] : ""));
    if (argv[i] == nullptr) {
      free_argv(argv);
      return nullptr;
    }
  }
  return argv;
}

}  // namespace

extern "C" int wlp_config_read(wlp_server* wlp, const char* program_dir, int enabled) {
  wlp_config* cfg = static_cast<wlp_config*>(calloc(1, sizeof(wlp_config)));
  if (cfg == nullptr) {
    log_message("memory alloc failed");
    return k_no_memory;
  }
  wlp->config = cfg;
  int max = 0;
  if (vqb_cfg_get_int(options(), "ZMSERVER/WLP/DATA_SVC/MAX_NUM", &max) == 0) cfg->data_svc_max = max;
  /* out of range (a frame's time of 0 or more than a day, a negative
  ** rate): the default */
  int limit = 0;
  cfg->frame_timeout = VQWLP_DEFAULT_FRAME_SECONDS;
  if (vqb_cfg_get_int(options(), "ZMSERVER/WLP/FRAME_TIMEOUT", &limit) == 0 && limit >= 1 && limit <= 86400)
    cfg->frame_timeout = limit;
  cfg->min_rate = VQWLP_DEFAULT_MIN_RATE;
  if (vqb_cfg_get_int(options(), "ZMSERVER/WLP/MIN_RATE", &limit) == 0 && limit >= 0) cfg->min_rate = limit;
  char dir[ZNS_PATH_SIZE];
  snprintf(dir, sizeof dir, "%.4095s", program_dir != nullptr ? program_dir : "");
  zns_path_join(cfg->worker_path, sizeof cfg->worker_path, dir, "vqwsvc");

  std::string host = "localhost", port;
  cfg_text("ZMSERVER/CHILD/LISTEN_HOST", &host);
  std::string child = "type=tcp;host=" + host;
  if (cfg_text("ZMSERVER/CHILD/LISTEN_PORT", &port)) child += ";port=" + port;
  cfg->child_listen = strdup(child.c_str());
  if (cfg->child_listen == nullptr) {
    log_message("memory alloc of child listen failed");
    return k_no_memory;
  }
  if (!enabled) return 0;
  std::string api_port = k_default_api_port, api_host;
  cfg_text("ZMSERVER/WLP/LISTEN_PORT", &api_port);
  bool has_host = cfg_text("ZMSERVER/WLP/LISTEN_HOST", &api_host);
  /* Without security every peer may run jobs: such a listener stays on
  ** the loopback address unless a host is configured, which is logged. */
  if (wlp->core->security == nullptr) {
    if (has_host) log_message("WARN: WLP API listener on %s without security", api_host.c_str());
    else api_host = "127.0.0.1";
  }
  std::string api = "type=tcp;port=" + api_port;
  if (!api_host.empty()) api += ";host=" + api_host;
  cfg->api_listen = strdup(api.c_str());
  if (cfg->api_listen == nullptr) {
    log_message("memory alloc of server listen failed");
    return k_no_memory;
  }
  return 0;
}

extern "C" void wlp_config_print(wlp_server* wlp) {
  wlp_config* cfg = wlp->config;
  if (cfg == nullptr) return;
  std::string v;
  if (cfg->api_listen != nullptr) {
    if (cfg_text("ZMSERVER/WLP/LISTEN_HOST", &v)) log_message("%s = %s", "ZMSERVER/WLP/LISTEN_HOST", v.c_str());
    if (cfg_text("ZMSERVER/WLP/LISTEN_PORT", &v)) log_message("%s = %s", "ZMSERVER/WLP/LISTEN_PORT", v.c_str());
    else log_message("%s = 21037", "ZMSERVER/WLP/LISTEN_PORT");
  } else {
    log_message("WLP Server disabled");
  }
  if (cfg_text("ZMSERVER/CHILD/LISTEN_HOST", &v)) log_message("%s = %s", "ZMSERVER/CHILD/LISTEN_HOST", v.c_str());
  else log_message("%s = localhost", "ZMSERVER/CHILD/LISTEN_HOST");
  if (cfg_text("ZMSERVER/CHILD/LISTEN_PORT", &v)) log_message("%s = %s", "ZMSERVER/CHILD/LISTEN_PORT", v.c_str());
  if (cfg->child_listen_actual != nullptr)
    log_message("Child Listen = %s (%s)", cfg->child_listen, cfg->child_listen_actual);
  else
    log_message("Child Listen = %s", cfg->child_listen);
  log_message("%s = %d", "ZMSERVER/WLP/DATA_SVC/MAX_NUM", cfg->data_svc_max);
  log_message("%s = %d", "ZMSERVER/WLP/FRAME_TIMEOUT", cfg->frame_timeout);
  log_message("%s = %d", "ZMSERVER/WLP/MIN_RATE", cfg->min_rate);
}

extern "C" int wlp_server_init(wlp_server* wlp, zns_core* core, int enabled, int soap_max) {
  zns_note_call("wlp_server_init");
  wlp->core = core;
  wlp->api_peer_cb = wlp_api_peer_connected;
  wlp->child_peer_cb = wlp_child_connected;
  wlp->wlp_result_alloc = result_alloc_heap();
  store_u32(&wlp->ready, 0);
  int rc = wlp_config_read(wlp, core->program_dir, enabled);
  if (rc != 0) {
    wlp_server_destroy(wlp);
    return rc;
  }
  wlp_config_print(wlp);
  static const struct {
    const vqwlpClass* cls;
    const char* failure;
    bool always;
  } k_classes[] = {{&wlp_batch_class, "vqwlpClasses_add(batch) failure", false},
                   {&wlp_jfc_class, "vqwlpClasses_add(job) failure", false},
                   {&wlp_info_class, "vqwlpClasses_add(info) failure", false},
                   {&wlp_child_class, "vqwlpClasses_add(child) failure", true}};
  for (const auto& c : k_classes) {
    if (!enabled && !c.always) continue;
    rc = vqwlpClasses_add(core->wlp_lib, wlp, c.cls);
    if (rc != 0) {
      log_message("%s", c.failure);
      wlp_server_destroy(wlp);
      return rc;
    }
  }
  int n = (soap_max != 0 ? soap_max : 10) + 10 + wlp->config->data_svc_max;
  const int pool_values[5] = {0, n, 0, n, 0};
  rc = make_listener(wlp, wlp->config->child_listen, wlp_child_connected, pool_values, 1, "", &wlp->child_listener);
  if (rc == 0) {
    const char* actual = vqwlpListen_CTLOptions(wlp->child_listener);
    if (strcasecmp(actual, wlp->config->child_listen) != 0) {
      wlp->config->child_listen_actual = strdup(actual);
      if (wlp->config->child_listen_actual == nullptr) rc = k_no_memory;
      else log_message("Child Listen = %s (%s)", wlp->config->child_listen, actual);
    }
  }
  if (rc == 0 && enabled)
    rc = make_listener(wlp, wlp->config->api_listen, wlp_api_peer_connected, nullptr, 0, "(wlp)", &wlp->api_listener);
  if (rc != 0) wlp_server_destroy(wlp);
  return rc;
}

extern "C" int wlp_server_start(wlp_server* wlp) {
  zns_note_call("wlp_server_start");
  store_u32(&wlp->ready, 1);
  return 0;
}

extern "C" void wlp_server_stop(wlp_server* wlp) {
  zns_note_call("wlp_server_stop");
  store_u32(&wlp->ready, 0);
  vqwlpListen* api = wlp->api_listener;
  wlp->api_listener = nullptr;
  vqwlpListen_destroy(api);
  vqwlpListen* child = wlp->child_listener;
  wlp->child_listener = nullptr;
  vqwlpListen_destroy(child);
}

extern "C" void wlp_server_destroy(wlp_server* wlp) {
  zns_note_call("wlp_server_destroy");
  wlp_server_stop(wlp);
  /* The children's exit reports read the configuration: they come first. */
  if (wlp->core != nullptr && wlp->config != nullptr) vqwlpChildren_end(wlp->core->wlp_lib);
  wlp_config* cfg = wlp->config;
  wlp->config = nullptr;
  if (cfg == nullptr) return;
  free(cfg->api_listen);
  free(cfg->child_listen);
  free(cfg->child_listen_actual);
  free(cfg);
}

/* ---------------------------------------------------------------------- */
/* API peers */

extern "C" int wlp_api_peer_connected(void* data, vqwlpPeer* peer) {
  wlp_server* wlp = static_cast<wlp_server*>(data);
  vqwlpConn* conn = vqwlpPeer_connection(peer);
  if (load_u32(&wlp->ready) == 0) {
    static const char k_text[] = "The server is not ready to receive connections";
    vqwlpPeer_error(peer, WLP_ERR_NOT_READY, k_text, sizeof k_text - 1);
    vqwlpConn_destroy(conn);
    return 1;
  }
  const char *name = "", *secret = "";
  size_t name_len = 0, secret_len = 0;
  vqwlpPeer_credentials(peer, &name, &name_len, &secret, &secret_len);
  auth_user* user = nullptr;
  security_mgr* sec = wlp->core->security;
  if (sec != nullptr) {
    /* A name or password with a NUL byte would log in as its prefix. */
    bool clean = memchr(name, '\0', name_len) == nullptr && memchr(secret, '\0', secret_len) == nullptr;
    user = clean ? sec_authenticate(sec, name, secret, 0) : nullptr;
    if (user == nullptr) {
      std::string text = "Failed to authenticate user '" + log_safe(name, name_len, 97) + "'";
      vqwlpPeer_error(peer, WLP_ERR_AUTH, text.c_str(), text.size());
      vqwlpConn_destroy(conn);
      return 1;
    }
  }
  const char* service = "";
  size_t service_len = 0;
  vqwlpPeer_services(peer, &service, &service_len);
  if (same_word(service, service_len, "tolvern")) {
    int rc = wlp_launch_for_peer(wlp, user, peer);
    if (rc != 0) vqwlpConn_destroy(conn);
    return rc;
  }
  if (!same_word(service, service_len, "api")) {
    wlp_peer_ctx* ctx = static_cast<wlp_peer_ctx*>(calloc(1, sizeof(wlp_peer_ctx)));
    if (ctx == nullptr) {
      vqwlpPeer_error(peer, WLP_ERR_NO_MEMORY, "Out of memory", 13);
      sec_free_user(user);
      vqwlpConn_destroy(conn);
      return 1;
    }
    ctx->free_fn = peer_ctx_free;
    ctx->wlp = wlp;
    ctx->user = user;
    ctx->tag = WLP_PEER_TAG;
    int rc = vqwlpPeer_appctxt_set(peer, ctx);
    if (rc != 0) {
      peer_ctx_free(ctx);
    } else {
      rc = vqwlpPeer_ok(peer);
    }
    if (rc != 0) vqwlpConn_destroy(conn);
    return rc;
  }
  APIAppContext* app = new (std::nothrow) APIAppContext(wlp->core->proc_pool, peer, user);
  if (app == nullptr) {
    static const char k_text[] = "Failed to construct API application context.";
    vqwlpPeer_error(peer, WLP_ERR_FAILED, k_text, sizeof k_text - 1);
    sec_free_user(user);
    vqwlpConn_destroy(conn);
    return 1;
  }
  const char* user_path = vqbStartupUserPath();
  if (user_path[0] != '\0') app->set("USER_PATH", user_path);
  char err[1024];
  int code = 0;
  int rc = pp_take_app(wlp->core->proc_pool, app, &code, err, sizeof err);
  if (rc != 0) {
    vqwlpPeer_error(peer, WLP_ERR_FAILED, err, strlen(err));
    vqwlpConn_destroy(conn);
    app->destroy();
    return 1;
  }
  return 0;
}

/* ---------------------------------------------------------------------- */
/* Children */

extern "C" int wlp_launch_for_peer(wlp_server* wlp, auth_user* user, vqwlpPeer* peer) {
  int limit = 0;
  child_ctx* rec = wlp_child_new(wlp, user, peer, nullptr, 0, nullptr, 1, &limit);
  if (rec == nullptr) {
    if (limit) vqwlpPeer_error(peer, WLP_ERR_TOO_MANY, "Too many child processes running", 32);
    else vqwlpPeer_error(peer, WLP_ERR_NO_MEMORY, "Out of memory", 13);
    return 1;
  }
  vqwlpChild* child = rec->child;
  int rc = vqwlpChild_launch(child);
  if (rc != 0) {
    const char* msg = vqwlpChild_error_msg(child);
    if (msg[0] == '\0') msg = "Failed to launch child process";
    vqwlpChild_peer_error(child, WLP_ERR_CHILD, msg, strlen(msg));
    vqwlpChild_destroy(child);
    return rc;
  }
  return 0;
}

extern "C" child_ctx* wlp_child_new(wlp_server* wlp, auth_user* user, vqwlpPeer* peer, const char* log_name,
                                    int extra_count, const char* const* extra, int counting, int* limit) {
  if (limit != nullptr) *limit = 0;
  wlp_config* cfg = wlp->config;
  bool counted = false;
  if (counting && cfg->data_svc_max != 0) {
    if (atomic_add(&wlp->child_count, 1) >= cfg->data_svc_max) {
      atomic_add(&wlp->child_count, -1);
      if (limit != nullptr) *limit = 1;
      sec_free_user(user);
      return nullptr;
    }
    counted = true;
  }
  child_ctx* rec = static_cast<child_ctx*>(calloc(1, sizeof(child_ctx)));
  if (rec == nullptr) {
    if (counted) atomic_add(&wlp->child_count, -1);
    sec_free_user(user);
    return nullptr;
  }
  rec->free_fn = wlp_child_free;
  rec->wlp = wlp;
  rec->user = user;
  rec->tag = WLP_CHILD_TAG;
  if (peer != nullptr) {
    rec->handoff_conn = vqwlpPeer_connection(peer);
    rec->handoff = 1;
  }
  vqwlpChildAttr* attr = nullptr;
  bool ok = vqwlpChildAttr_create(&attr) == 0;
  if (ok) {
    ok = vqwlpChildAttr_appctxt(attr, rec) == 0 &&
         (peer == nullptr || vqwlpChildAttr_peer(attr, peer) == 0) &&
         vqwlpChildAttr_child_exit(attr, wlp_child_exited) == 0 &&
         vqwlpChildAttr_command(attr, cfg->worker_path) == 0;
  }
  if (ok) {
    if (log_name != nullptr) {
      rec->log_name = strdup(log_name);
    } else if (peer != nullptr) {
      rec->log_name = create_log_fname(wlp->core->log_dir, (uint32_t)time(nullptr),
                                       (uint32_t)(uintptr_t)rec->handoff_conn, "rtsvc", "wlp_client");
    } else {
      rec->log_name = strdup("");
    }
    const char* listen = cfg->child_listen_actual != nullptr ? cfg->child_listen_actual : cfg->child_listen;
    rec->argv = rec->log_name != nullptr ? child_argv(listen, rec->log_name, extra_count, extra) : nullptr;
    ok = rec->argv != nullptr;
    for (char** a = rec->argv; ok && *a != nullptr; a++) log_message("%s", *a);
  }
  if (ok) ok = vqwlpChildAttr_args(attr, rec->argv) == 0 && vqwlpChild_create(wlp->core->wlp_lib, attr, &rec->child) == 0;
  if (!ok) {
    rec->handoff_conn = nullptr; /* it stays the peer's */
    if (attr != nullptr) vqwlpChildAttr_destroy(attr); /* frees the record */
    else wlp_child_free(rec);
    return nullptr;
  }
  vqwlpChildAttr_destroy(attr);
  return rec;
}

extern "C" void wlp_child_free(void* record) {
  child_ctx* rec = static_cast<child_ctx*>(record);
  wlp_server* wlp = rec->wlp;
  if (rec->handoff && wlp->config != nullptr && wlp->config->data_svc_max != 0) {
    atomic_add(&wlp->child_count, -1);
    rec->handoff = 0;
  }
  if (load_u32(&rec->launching)) {
    rec->child = nullptr;
    vqbEventPost(rec->event, 1);
    return;
  }
  if (rec->handoff_conn != nullptr) vqwlpConn_destroy(rec->handoff_conn);
  if (rec->child != nullptr) {
    vqwlpChild_child_exit_clear(rec->child);
    vqwlpChild_destroy(rec->child);
  }
  vqbEventDestroy(rec->event);
  free(rec->log_name);
  sec_free_user(rec->user);
  free_argv(rec->argv);
  free(rec);
}

extern "C" int wlp_child_connected(void* data, vqwlpPeer* peer) {
  (void)data;
  const char *id = "", *pid = "";
  size_t id_len = 0, pid_len = 0;
  vqwlpPeer_credentials(peer, &id, &id_len, &pid, &pid_len);
  std::string id_text = log_safe(id, id_len, 64), pid_text = log_safe(pid, pid_len, 32);
  child_ctx* rec = static_cast<child_ctx*>(vqwlpPeer_appctxt_get(peer));
  if (rec == nullptr || rec->tag != WLP_CHILD_TAG) {
    log_message("An unknown child process connected (childId=%s, processId=%s)", id_text.c_str(), pid_text.c_str());
    return -1;
  }
  log_message("Child process (id=%s, process=%s) has connected", id_text.c_str(), pid_text.c_str());
  if (!rec->handoff && rec->client == nullptr) vqwlpChild_child_exit_clear(rec->child);
  int rc = vqwlpPeer_ok(peer);
  if (rc != 0) {
    rec->handoff_conn = nullptr;
    static const char k_text[] = "Unable to acknowledge child process identity";
    vqwlpChild_peer_error(rec->child, WLP_ERR_CHILD, k_text, sizeof k_text - 1);
    if (rec->event != nullptr) vqbEventPost(rec->event, 1);
    return rc;
  }
  if (!rec->handoff) {
    store_u32(&rec->connected, 1);
    if (rec->event != nullptr) vqbEventPost(rec->event, 1);
    return 0;
  }
  rc = vqwlpChild_sendConn(rec->child, rec->handoff_conn);
  if (rc != 0) {
    log_message("Unable to forward client connection to child %s", id_text.c_str());
  } else {
    vqwlpConn_appctxt_set(vqwlpPeer_connection(peer), rec);
    store_u32(&rec->connected, 1);
  }
  rec->handoff_conn = nullptr;
  return rc;
}

extern "C" void wlp_child_exited(vqwlpChild* child) {
  int contacted = 0;
  child_ctx* rec = static_cast<child_ctx*>(vqwlpChild_appctxt(child, &contacted));
  if (rec == nullptr) return;
  bool connected = load_u32(&rec->connected) != 0;
  zns_client* client = connected ? rec->client : nullptr;
  zns_child_exit_fn client_exit = connected ? rec->client_exit : nullptr;
  vqwlpConn* conn = vqwlpChild_connection(child);
  if (conn != nullptr && vqwlpConn_appctxt_get(conn) == rec) vqwlpConn_appctxt_set(conn, nullptr);
  std::string msg = vqwlpChild_error_msg(child);
  if (!contacted && !connected) {
    std::string text = msg.empty() ? "Child failed to contact server process"
                                   : "Child failed to contact server process. " + msg;
    vqwlpChild_peer_error(child, WLP_ERR_CHILD, text.c_str(), text.size());
    if (rec->message[0] == '\0') set_msg(rec->message, text);
  }
  if (rec->handoff_conn != nullptr) {
    vqwlpConn* pending = rec->handoff_conn;
    rec->handoff_conn = nullptr;
    if (contacted) {
      std::string text = msg.empty() ? "Child failed to complete initialization"
                                     : "Child failed to complete initialization\n" + msg;
      vqwlpChild_peer_error(child, WLP_ERR_CHILD, text.c_str(), text.size());
      if (rec->message[0] == '\0') set_msg(rec->message, text);
    }
    vqwlpConn_destroy(pending);
  }
  if (client_exit != nullptr) client_exit(client);
  else if (!contacted) vqwlpChild_destroy(child);
  else vqwlpChild_appctxt_release(child);
  if (conn != nullptr) vqwlpConn_destroy(conn);
}

extern "C" int wlp_child_start(wlp_server* wlp, const char* log_name, void* user_data, zns_death_fn death,
                               int extra_count, const char* const* extra, zns_client** client, char* err) {
  if (client != nullptr) *client = nullptr;
  err[0] = '\0';
  zns_client* c = zns_create(user_data, death);
  if (c == nullptr) {
    set_msg(err, "failed to allocate slave client handle");
    return k_no_memory;
  }
  child_ctx* rec = wlp_child_new(wlp, nullptr, nullptr, log_name, extra_count, extra, 0, nullptr);
  if (rec == nullptr) {
    set_msg(err, "failed to allocate client process handle");
    zns_release(c);
    return k_no_memory;
  }
  rec->client = c;
  rec->client_exit = zns_getChildExitCallback(c);
  rec->event = vqbEventCreate();
  int rc = 0;
  if (rec->event == nullptr) {
    set_msg(err, "failed to create child conditional");
    rc = k_no_memory;
  }
  if (rc == 0) {
    store_u32(&rec->launching, 1);
    rc = vqwlpChild_launch(rec->child);
    if (rc != 0) {
      store_u32(&rec->launching, 0);
      const char* msg = rec->child != nullptr ? vqwlpChild_error_msg(rec->child) : rec->message;
      set_msg(err, msg[0] != '\0' ? msg : "child failed to launch");
    }
  }
  /* The record stays launching until the outcome is settled, so that
  ** an exit report meanwhile only forgets the child. */
  if (rc == 0) {
    wait_event(rec->event);
    if (rec->child != nullptr && !vqwlpChild_wait(rec->child, 0)) {
      if (zns_setChild(c, rec->child) == 0) {
        store_u32(&rec->launching, 0);
        if (client != nullptr) *client = c;
        return 0;
      }
      set_msg(err, "failed to assign child handle");
      rc = 2;
    } else {
      const char* msg = rec->message[0] != '\0' ? rec->message
                        : rec->child != nullptr ? vqwlpChild_error_msg(rec->child) : "";
      set_msg(err, msg[0] != '\0' ? msg : "child failed to start");
      rc = 1;
    }
  }
  if (rec->child != nullptr) vqwlpChild_child_exit_clear(rec->child);
  store_u32(&rec->launching, 0);
  rec->client = nullptr;
  rec->client_exit = nullptr;
  zns_release(c);
  if (rec->child != nullptr) vqwlpChild_destroy(rec->child);
  else wlp_child_free(rec);
  return rc;
}

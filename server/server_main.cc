/*
** The server's start sequence, listeners start, 100 ms monitor loop, stop
** request and ordered shutdown. The start runs its steps in a fixed order;
** any failure after the base library started is logged, followed by
** "ZNS initialization failed" and the full shutdown, which tolerates every
** part that was never made. The start keeps the messages it logs (see
** log_message.h), so that a failed start hands its caller the reason in
** one line (server_start_failure), which the program writes to standard
** error. Tested by server_core_test.cc (in the test
** process) and server_main_test.cc (the real program).
*/
#include "server_core.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <string>

#include "cfgfile.h"
#include "ipaccess.h"
#include "job_mgr.h"
#include "log_message.h"
#include "logcore.h"
#include "repocfg.h"
#include "rest_front.h"
#include "rest_hook.h"
#include "rtsvc.h"
#include "security.h"
#include "soap_server.h"
#include "version_info.h"
#include "wlp_server.h"
#include "zns_backend.h"
#include "zns_path.h"

namespace {

std::atomic<vqbEvent*> g_stop_event{nullptr};
std::mutex g_stop_mutex; /* a stop request never posts an event being destroyed */

const char k_banner[] = "####################################";

/* Reported by the base library's handler before a fatal signal ends the
** process. */
void log_fatal_signal(int signo) { log_message("caught fatal signal %d; the server ends", signo); }

/* Why the last start failed, for the terminal (server_start_failure). */
char g_start_failure[2048];

/* The lines a failed step logs after its own reason, which only say which
** step it was; the reason is the newest message before them. */
const char* const k_step_failure_lines[] = {
    "Failed to get info on ZNS libraries, data packs, repos: ",
    "zns_get_version_repos failed",
};

/* Keeps the reason of a failed start in g_start_failure: the newest kept
** message that is not a step's failure line, without the "rid:N; " of the
** request it was logged for, followed by hint when there is one. */
void note_start_failure(const char* hint) {
  char line[sizeof g_start_failure];
  const char* reason = "";
  for (int back = 0; log_message_kept(back, line, sizeof line) == 0; back++) {
    bool step_line = false;
    for (const char* prefix : k_step_failure_lines)
      if (strncmp(line, prefix, strlen(prefix)) == 0) step_line = true;
    if (step_line) continue;
    reason = line;
    unsigned rid = 0;
    int skip = 0;
    if (sscanf(line, "rid:%u; %n", &rid, &skip) == 1 && skip > 0) reason = line + skip;
    break;
  }
  /* One line: a message of several lines (a TLS library's fault) is
  ** joined, and no control character reaches the terminal. */
  std::string text;
  for (const char* p = reason; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n')
      text += "; ";
    else if (c < 0x20 || c == 0x7f)
      text += ' ';
    else
      text += *p;
  }
  snprintf(g_start_failure, sizeof g_start_failure, "%s%s%s", text.c_str(),
           hint != nullptr && !text.empty() ? "; " : "", hint != nullptr ? hint : "");
}

/* Ends a failed start: keeps its reason (with hint, or none), logs the
** failure line, shuts down what the start made, gives the reason to the
** caller's error slot and returns code. */
int start_failed(server_core* srv, int code, char* err, size_t err_size, const char* hint = nullptr) {
  note_start_failure(hint);
  log_message_keep(0);
  log_message("ZNS initialization failed");
  server_shutdown(srv);
  if (err != nullptr && err_size > 0 && g_start_failure[0] != '\0')
    snprintf(err, err_size, "%s", g_start_failure);
  return code;
}

/* What the start says when the default repository cannot be read. */
const char k_repository_hint[] =
    "BASE/REPOS_SYS_PATH and BASE/DEFAULT_REPOSITORY in etc/zmserver.cfg name the default "
    "repository, which \"vqrepoadm DIR create NAME\" makes (or ZMSERVER/IGNORE_REPOS_VER = yes "
    "starts the server without one)";

/* Removes a trailing '/' of a directory, for command arguments. */
void copy_without_slash(char* out, size_t size, const char* dir) {
  snprintf(out, size, "%s", dir);
  size_t n = strlen(out);
  if (n > 0 && out[n - 1] == '/') out[n - 1] = '\0';
}

/* The POOLING options, the process pool and its puddles' command
** arguments. ZNS_OK or ZNS_ERR_GENERAL, the failure logged. */
int start_process_pool(server_core* srv) {
  vqb_cfg* options = vqbGetConfigOptions();
  char err[1024];
  static const struct {
    const char* key;
    const char* value;
    const char* failure;
  } k_pool_options[] = {
      {"POOLING/POOLS", "APISVC FLOWRUNSVC FLOWRUNJOB", "setOpt(puddles): %s"},
      {"POOLING/FLOWRUNSVC/MAXIMUM_PROCESSES", "0", "setOpt(puddle1): %s"},
      {"POOLING/FLOWRUNJOB/MAXIMUM_PROCESSES", "0", "setOpt(puddle2): %s"},
      {"POOLING/APISVC/EXE_NAME", "vqwapi", "setOpt(puddle3): %s"},
  };
  for (const auto& opt : k_pool_options) {
    if (vqb_cfg_set(options, opt.key, opt.value, err, sizeof err) != 0) {
      log_message(opt.failure, err);
      return ZNS_ERR_GENERAL;
    }
  }
  if (pp_pool_create(options, nullptr, &srv->core.proc_pool, err, sizeof err) != 0) {
    log_message("failed to create Process Pool: %s", err);
    return ZNS_ERR_GENERAL;
  }
  pp_pool_set_program_dir(srv->core.proc_pool, srv->core.program_dir);
  /* Per puddle, FLOWRUNSVC then FLOWRUNJOB, an option and its value; a
  ** failure is logged with the step's text for that puddle. */
  char repos_root[ZNS_PATH_SIZE], log_dir[ZNS_PATH_SIZE];
  copy_without_slash(repos_root, sizeof repos_root, srv->core.jobs_root);
  copy_without_slash(log_dir, sizeof log_dir, srv->core.log_dir);
  std::string repos_value = std::string("BASE/REPOS_FILE_ROOT=") + repos_root;
  std::string log_value = std::string("VQINTL_ZNS_LOGDIR=") + log_dir;
  const struct {
    const char* option;
    const char* values[2];
    const char* failures[2];
  } k_args[] = {
      {"-OPTIONS", {repos_value.c_str(), repos_value.c_str()},
       {"setCmdArgs(puddle1): %s", "setCmdArgs(puddle2): %s"}},
      {"-OPTIONS", {log_value.c_str(), log_value.c_str()},
       {"setCmdArgs2(puddle1): %s", "setCmdArgs2(puddle2): %s"}},
      {"-CFG", {"service.cfg", "batch.cfg"}, {"setCmdArgs3(puddle1): %s", "setCmdArgs3(puddle2): %s"}},
  };
  static const char* const k_puddles[2] = {"FLOWRUNSVC", "FLOWRUNJOB"};
  for (const auto& step : k_args) {
    for (int i = 0; i < 2; i++) {
      if (pp_puddle_add_args(srv->core.proc_pool, k_puddles[i], step.option, step.values[i], err,
                             sizeof err) != 0) {
        log_message(step.failures[i], err);
        return ZNS_ERR_GENERAL;
      }
    }
  }
  return ZNS_OK;
}

/* The listeners' start of zns_start_gsoap_server. */
int start_listeners(server_core* srv) {
  if (srv->state != 1) {
    log_message("ZNS initialization was not completed successfully");
    return ZNS_ERR_GENERAL;
  }
  int rc = vqTPEnqueueCall(srv->core.thread_pool, zsoap_accept_loop, &srv->soap, srv);
  if (rc != 0) {
    log_message("failed to start ZNS thread; APR err: %d", rc);
    return rc;
  }
  if (srv->wlp_on) {
    int wrc = wlp_server_start(&srv->wlp);
    if (wrc != 0) {
      log_message("failed to start WLP; err: %d", wrc);
      zsoap_server_stop(&srv->soap);
      vqTPCancel(srv->core.thread_pool, srv);
      zsoap_server_shutdown(&srv->soap);
      return wrc;
    }
  }
  return 0;
}

}  // namespace

extern "C" int server_init(server_core* srv, const char* program_dir, const char* home_dir,
                           char* err, size_t err_size) {
  memset(srv, 0, sizeof *srv);
  srv->core.start_time = (uint32_t)time(nullptr);
  log_message_attach(nullptr);
  if (err != nullptr && err_size > 0) err[0] = '\0';
  g_start_failure[0] = '\0';

  /* Without the base library nothing else can run or be shut down. */
  char base_err[1024] = "";
  if (vqbInitialize(program_dir, base_err, sizeof base_err) != 0) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", base_err);
    snprintf(g_start_failure, sizeof g_start_failure, "%s", base_err);
    return ZNS_ERR_GENERAL;
  }
  if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", "See log file for error details.");

  log_message_attach(vq_log_get_logger("VQ.ZNS"));
  /* A failed start tells its caller the reason it logged; the listeners'
  ** start (zns_start_gsoap_server) ends the keeping. */
  log_message_keep(1);

  for (char*& s : srv->work_strings) {
    s = static_cast<char*>(calloc(1, ZNS_PATH_SIZE));
    if (s == nullptr) {
      log_message("out of memory");
      return start_failed(srv, ZNS_ERR_NO_MEMORY, err, err_size);
    }
  }

  vqbEvent* stop = vqbEventCreate();
  if (stop == nullptr) {
    log_message("failed to create signal handler event");
    return start_failed(srv, ZNS_ERR_GENERAL, err, err_size);
  }
  g_stop_event.store(stop);

  int rc = vqbInstallHandler(stop, log_fatal_signal);
  if (rc != 0) {
    log_message("failed to initialize signal handler: %d", rc);
    return start_failed(srv, ZNS_ERR_GENERAL, err, err_size);
  }

  rc = server_load_config(srv, program_dir, home_dir);
  if (rc != 0) return start_failed(srv, rc, err, err_size);
  server_print_config(srv);

  rc = wl_initialize(srv->thread_max, srv->idle_max, srv->idle_timeout, &srv->core.wlp_lib);
  if (rc != 0) {
    log_message("failed to initialize wire protocol: %d", rc);
    return start_failed(srv, rc, err, err_size);
  }
  srv->core.thread_pool = wl_thread_pool(srv->core.wlp_lib);
  if (srv->core.thread_pool == nullptr) {
    log_message("failed to get the default thread pool");
    return start_failed(srv, ZNS_ERR_GENERAL, err, err_size);
  }

  /* The server runs without a default repository. */
  char repos_err[1024];
  if (repo_default_name(srv->core.default_repos, sizeof srv->core.default_repos, repos_err,
                        sizeof repos_err) == 0)
    log_message("using repository named: %s", srv->core.default_repos);
  else
    log_message("failed to get the default repository: %s", repos_err);

  if (start_process_pool(srv) != 0) return start_failed(srv, ZNS_ERR_GENERAL, err, err_size);

  if (apr_thread_mutex_create(&srv->core.repos_lock, APR_THREAD_MUTEX_DEFAULT,
                              wl_memory_pool(srv->core.wlp_lib)) != APR_SUCCESS) {
    srv->core.repos_lock = nullptr;
    log_message("failed repos apr_thread_mutex_create err");
    return start_failed(srv, ZNS_ERR_NO_MEMORY, err, err_size);
  }

  rc = job_mgr_init(&srv->core.jobs, &srv->core);
  if (rc != 0) return start_failed(srv, rc, err, err_size);

  log_message("...  initializing WLP services  ...");
  int max_num = 0;
  vqb_cfg_get_int(vqbGetConfigOptions(), "ZMSERVER/SOAP/DATA_SVC/MAX_NUM", &max_num);
  rc = wlp_server_init(&srv->wlp, &srv->core, srv->wlp_on, max_num);
  if (rc != 0) return start_failed(srv, rc, err, err_size);
  log_message("completed WLP services initialization");

  log_message("...  initializing SOAP services  ...");
  /* the port starts the real-time services and serves the REST interface,
  ** which stand beside it: the services through the core's table, REST
  ** through the port's registration hook */
  rtsvc_install(&srv->svc, &srv->core, &srv->wlp);
  zsoap_rest_register(rest_router_table());
  srv->soap.thread_max = srv->thread_max;
  zsoap_state_set(&srv->soap, 1);
  rc = zsoap_server_init(&srv->soap, &srv->core);
  if (rc != 0) return start_failed(srv, rc, err, err_size);
  log_message("completed SOAP services initialization");

  rc = ip_access_init(&srv->core);
  if (rc != 0) return start_failed(srv, rc, err, err_size);

  if (srv->core.security != nullptr) {
    log_message("...  initializing security subsystem  ...");
    rc = sec_init(&srv->core);
    if (rc != 0) return start_failed(srv, rc, err, err_size);
    security_mgr* sec = srv->core.security;
    snprintf(sec->data_svc_dir, sizeof sec->data_svc_dir, "%s", srv->core.data_svc_dir);
    snprintf(sec->proc_svc_dir, sizeof sec->proc_svc_dir, "%s", srv->core.proc_svc_dir);
    snprintf(sec->batch_jobs_dir, sizeof sec->batch_jobs_dir, "%s", srv->core.batch_jobs_dir);
    log_message("completed security subsystem initialization");
  } else {
    log_message("...  security subsystem disabled  ...");
  }

  log_message("...  collecting version info  ...");
  rc = zns_get_version_info(&srv->core);
  if (rc != 0) {
    log_message("Failed to get info on ZNS libraries, data packs, repos: %d", rc);
    return start_failed(srv, rc, err, err_size, rc == ZNS_ERR_GENERAL ? k_repository_hint : nullptr);
  }

  log_message("ZNS initialization successful");
  log_message("%s", k_banner);
  srv->state = 1;
  for (char*& s : srv->work_strings) {
    free(s);
    s = nullptr;
  }
  return 0;
}

extern "C" int zns_start_gsoap_server(server_core* srv) {
  log_message_keep(1);
  int rc = start_listeners(srv);
  if (rc != 0) note_start_failure(nullptr);
  log_message_keep(0);
  return rc;
}

extern "C" const char* server_start_failure(void) { return g_start_failure; }

extern "C" void server_monitor_tick(server_core* srv) {
  rtsvc_reap_workers(&srv->svc);
  rtsvc_reap_proc_svc(&srv->svc);
  job_reap(&srv->core.jobs);
}

extern "C" void server_monitor_loop(server_core* srv) {
  if (srv->state != 1) {
    log_message("ZNS initialization was not completed successfully");
    return;
  }
  vqbEvent* stop = g_stop_event.load();
  /* Beside the tick, jobs are finished as soon as their runners report
  ** their ends; without those threads the tick finishes every job. */
  if (job_mgr_start_finishers(&srv->core.jobs) != 0) log_message("jobs are finished by the monitor tick alone");
  /* The wait is the loop's 100 ms sleep; a stop ends it at once. */
  while (vqbEventWait(stop, 100) == 0) server_monitor_tick(srv);
  log_message("ZNS monitor loop was stopped");
  zsoap_server_stop(&srv->soap);
  log_message("SOAP STOP was processed");
  wlp_server_stop(&srv->wlp);
  log_message("WLP STOP was processed");
}

extern "C" void server_all_stop(void) {
  log_message("received ZNS ALL STOP");
  std::lock_guard<std::mutex> hold(g_stop_mutex);
  vqbEventPost(g_stop_event.load(), 1);
}

extern "C" void server_shutdown(server_core* srv) {
  zns_core* core = &srv->core;
  log_message_keep(0);
  log_message("begin ZNS shutdown");
  zsoap_server_shutdown(&srv->soap);
  log_message("SOAP shutdown completed");
  wlp_server_destroy(&srv->wlp);
  log_message("WLP shutdown completed");
  job_mgr_shutdown(&core->jobs);
  log_message("Batch Jobs shutdown completed");
  if (core->proc_pool != nullptr) {
    pp_pool_destroy(core->proc_pool);
    core->proc_pool = nullptr;
  }
  log_message("Process Pooler shutdown completed");
  ip_access_free(&core->ipacc);
  if (core->security != nullptr) {
    sec_free(core->security);
    free(core->security);
    core->security = nullptr;
  }
  if (core->repos_lock != nullptr) {
    apr_thread_mutex_destroy(core->repos_lock);
    core->repos_lock = nullptr;
  }
  zns_free_version_info(&core->version);
  if (core->wlp_lib != nullptr) {
    wl_terminate(core->wlp_lib);
    core->wlp_lib = nullptr;
    core->thread_pool = nullptr;
  }
  vqbRemoveHandler();
  {
    std::lock_guard<std::mutex> hold(g_stop_mutex);
    vqbEventDestroy(g_stop_event.exchange(nullptr));
  }
  for (char*& s : srv->work_strings) {
    free(s);
    s = nullptr;
  }
  srv->state = 0;
  log_message("ZNS shutdown completed");
  log_message_attach(nullptr);
  vq_log_shutdown();
  vqbShutdown();
}

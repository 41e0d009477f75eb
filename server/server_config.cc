/*
** Server configuration: the installation root, zmserver.cfg, the work,
** object, log and data-pack directories, the thread, job and security
** settings, the address-restriction texts and the environment of the
** server's children; and the configuration dump of the server log.
** Directories are local paths ending with '/'; names the keys' defaults give
** with '\' pass through zns_path_join. server_load_config runs its steps
** in order and stops at the first failure, which each step logs. Tested by
** server_core_test.cc and server_main_test.cc.
*/
#include "server_core.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "authsvc.h"
#include "cfgfile.h"
#include "job_mgr.h"
#include "jobsubmit.h"
#include "logcore.h"
#include "os_file.h"
#include "os_proc.h"
#include "version_info.h"
#include "zns_backend.h"
#include "zns_path.h"

namespace {

const char k_log_file[] = "zmserver.log";

vqb_cfg* options() { return vqbGetConfigOptions(); }

/* The value of a key cut to size - 1 (at most max_len characters when
** max_len is not 0); false when the key is not set. */
bool get_text(const char* key, char* out, size_t size, size_t max_len = 0) {
  if (vqb_cfg_get(options(), key, out, size) != 0) return false;
  if (max_len != 0 && strlen(out) > max_len) out[max_len] = '\0';
  return true;
}

/* A switch is on only when its value is exactly "yes". */
bool is_yes(const char* key) {
  char v[8];
  return get_text(key, v, sizeof v) && strcmp(v, "yes") == 0;
}

int get_int(const char* key, int fallback) {
  int v = fallback;
  vqb_cfg_get_int(options(), key, &v);
  return v;
}

/* A 64-bit integer key (a byte count): its decimal value, or fallback when
** it is unset or not a number. */
int64_t get_int64(const char* key, int64_t fallback) {
  char text[32];
  if (!get_text(key, text, sizeof text)) return fallback;
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (end == text || errno != 0) return fallback;
  return v;
}

/* A directory key: its value, or home + default_name when it is unset
** (empty when default_name is null), at most 4094 characters, with a
** trailing '/' when not empty. */
void read_dir(const char* key, const char* home, const char* default_name, char* out) {
  if (!get_text(key, out, ZNS_PATH_SIZE, ZNS_PATH_SIZE - 2)) {
    if (default_name != nullptr)
      zns_path_join(out, ZNS_PATH_SIZE - 1, home, default_name);
    else
      out[0] = '\0';
  }
  zns_path_end_dir(out, ZNS_PATH_SIZE);
}

/* Sets a variable for the server's children; logs with format on failure. */
bool set_env(const char* name, const char* value, const char* format) {
  if (setenv(name, value, 1) == 0) return true;
  log_message(format, errno, name, value);
  return false;
}

/* A copy of an optional text, or null when it is unset or empty. */
int copy_optional(const char* key, char** out) {
  char value[ZNS_PATH_SIZE];
  if (!get_text(key, value, sizeof value) || value[0] == '\0') return 0;
  *out = strdup(value);
  if (*out == nullptr) {
    log_message("failed to allocate memory");
    return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

/* "allow" 1, "deny" 0, anything else (or unset) -1. */
int ace_setting(const char* key) {
  char v[16];
  if (!get_text(key, v, sizeof v)) return -1;
  if (strcmp(v, "allow") == 0) return 1;
  if (strcmp(v, "deny") == 0) return 0;
  return -1;
}

/* The work directory as a new directory of the work root named by the
** local start time, the process id and six random letters and digits,
** made with an exclusive create. */
int make_work_subdir(zns_core* core) {
  int err = zns_make_private_dirs(core->work_root);
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char prefix[96];
  snprintf(prefix, sizeof prefix, "%d%02d%02d-%02d.%02d-pid%lu__", lt.tm_year + 1900, lt.tm_mon + 1,
           lt.tm_mday, lt.tm_hour, lt.tm_min, (unsigned long)vqos_pid());
  char suffix[7] = "";
  for (int attempt = 0; err == 0 && attempt < 100; attempt++) {
    zns_unique_suffix(suffix);
    std::string dir = std::string(core->work_root) + prefix + suffix;
    if (dir.size() + 2 > sizeof core->work_dir) {
      err = ENAMETOOLONG;
      break;
    }
    memcpy(core->work_dir, dir.c_str(), dir.size() + 1);
    if (vqos_mkdir(core->work_dir, 0700) == 0) {
      zns_path_end_dir(core->work_dir, sizeof core->work_dir);
      return 0;
    }
    err = errno == EEXIST ? 0 : errno;
  }
  if (err == 0) err = EEXIST;
  log_message("error creating work dir %s%s%s: %s", core->work_root, prefix, suffix, strerror(err));
  return ZNS_ERR_CONFIG;
}

/* Whether security is on and, when it is, the `security_mgr`. ZNS_OK,
** ZNS_ERR_GENERAL or ZNS_ERR_NO_MEMORY. */
int load_security(server_core* srv) {
  zns_core* core = &srv->core;
  char secure[16], name[ZNS_PATH_SIZE];
  bool have_secure = get_text("ZMSERVER/SECURE", secure, sizeof secure);
  bool have_name = get_text("ZMSERVER/NAME", name, sizeof name);
  bool on = false;
  if (have_secure && strcmp(secure, "yes") == 0) {
    on = true;
  } else if (have_secure && strcmp(secure, "no") == 0) {
    on = false;
  } else if (have_name) {
    char dir[ZNS_PATH_SIZE];
    if (!get_text("BASE/AUTH_SERVER_LOC", dir, sizeof dir, ZNS_PATH_SIZE - 1))
      zns_path_join(dir, sizeof dir, core->home_dir, "etc\\authsvc");
    as_server_info* info = static_cast<as_server_info*>(calloc(1, sizeof(as_server_info)));
    if (info == nullptr) {
      log_message("failed to allocate memory");
      return ZNS_ERR_NO_MEMORY;
    }
    char err[1024];
    if (as_server_lookup(dir, name, info, err, sizeof err) != 0) {
      free(info);
      log_message("%s = %s", "ZMSERVER/NAME", name);
      log_message("Did not locate server definition '%s' in metadata (%s).", name, err);
      return ZNS_ERR_GENERAL;
    }
    on = info->text[4][0] != '\0';
    free(info);
  }
  if (!on) return 0;

  security_mgr* sec = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
  if (sec == nullptr) {
    log_message("failed to allocate memory");
    return ZNS_ERR_NO_MEMORY;
  }
  core->security = sec;
  if (get_text("BASE/AUTH_SERVER_LOC", sec->auth_server_loc, sizeof sec->auth_server_loc,
               ZNS_PATH_SIZE - 1)) {
    sec->auth_server_loc_len = strlen(sec->auth_server_loc);
  } else if (!have_name) {
    log_message("must set '%s'", "BASE/AUTH_SERVER_LOC");
    return ZNS_ERR_GENERAL;
  }
  char authz[16];
  sec->authorization = !(get_text("ZMSERVER/SECURE/AUTHORIZATION", authz, sizeof authz) &&
                         strcmp(authz, "no") == 0);
  get_text("ZMSERVER/SECURE/GRP_ADMIN", sec->grp_admin, sizeof sec->grp_admin, 256);
  get_text("ZMSERVER/SECURE/GRP_ALLOW", sec->grp_allow, sizeof sec->grp_allow, 256);
  get_text("ZMSERVER/SECURE/GRP_DENY", sec->grp_deny, sizeof sec->grp_deny, 256);
  int rc = copy_optional("ZMSERVER/SECURE/DEFAULT_ACE_USERS_ALLOW", &sec->default_ace_users_allow);
  if (rc == 0) rc = copy_optional("ZMSERVER/SECURE/DEFAULT_ACE_USERS_DENY", &sec->default_ace_users_deny);
  if (rc == 0)
    rc = copy_optional("ZMSERVER/SECURE/DEFAULT_ACE_GROUPS_ALLOW", &sec->default_ace_groups_allow);
  if (rc == 0)
    rc = copy_optional("ZMSERVER/SECURE/DEFAULT_ACE_GROUPS_DENY", &sec->default_ace_groups_deny);
  if (rc != 0) return rc;
  sec->default_ace_users = ace_setting("ZMSERVER/SECURE/DEFAULT_ACE_USERS");
  sec->default_ace_public = ace_setting("ZMSERVER/SECURE/DEFAULT_ACE_PUBLIC");
  zns_path_join(sec->security_dir, sizeof sec->security_dir, core->home_dir, "etc\\security\\");
  if (sec->auth_server_loc[0] != '\0')
    snprintf(sec->auth_dir, sizeof sec->auth_dir, "%s", sec->auth_server_loc);
  else
    zns_path_join(sec->auth_dir, sizeof sec->auth_dir, core->home_dir, "etc\\authsvc\\");
  return 0;
}

/* The program directory (up to its last '/') and the installation root:
** home_dir when given, else the program directory's parent; both end with
** '/'. A relative home_dir is read from the current folder now, since the
** job manager makes the job io directory the server's current folder. */
void locate_home(zns_core* core, const char* program_dir, const char* home_dir) {
  snprintf(core->program_dir, sizeof core->program_dir, "%s", program_dir != nullptr ? program_dir : "");
  zns_path_cut_after_last(core->program_dir);
  if (home_dir != nullptr && home_dir[0] != '\0') {
    std::error_code ec;
    std::string home =
        home_dir[0] == '/' ? std::string() : std::filesystem::weakly_canonical(home_dir, ec).string();
    snprintf(core->home_dir, sizeof core->home_dir - 1, "%s", home.empty() || ec ? home_dir : home.c_str());
  } else {
    snprintf(core->home_dir, sizeof core->home_dir, "%s", core->program_dir);
    size_t n = strlen(core->home_dir);
    if (n > 0) core->home_dir[n - 1] = '\0';
    zns_path_cut_after_last(core->home_dir);
  }
  zns_path_end_dir(core->home_dir, sizeof core->home_dir);
}

/* VQEXEC_HOME for the children, then etc/zmserver.cfg merged into the
** options. */
int read_config_file(zns_core* core) {
  if (!set_env("VQEXEC_HOME", core->home_dir, "error %d setting env var %s=%s")) return ZNS_ERR_CONFIG;
  log_message("ZNS installation root: %s", core->home_dir);
  log_message("ZNS startup time: %u", core->start_time);
  char err[1024];
  char cfg_path[ZNS_PATH_SIZE];
  zns_path_join(cfg_path, sizeof cfg_path, core->home_dir, "etc\\zmserver.cfg");
  vqb_cfg* file = vqb_cfg_create();
  if (file == nullptr || vqb_cfg_read_file(file, cfg_path, err, sizeof err) != 0) {
    log_message("failed to read file %s; err: %s", cfg_path, file ? err : "out of memory");
    vqb_cfg_free(file);
    return ZNS_ERR_CONFIG;
  }
  int rc = vqb_cfg_merge(options(), file, err, sizeof err);
  vqb_cfg_free(file);
  if (rc != 0) {
    log_message("failed reading options from file %s; err: %s", cfg_path, err);
    return ZNS_ERR_CONFIG;
  }
  return ZNS_OK;
}

/* The work root, the history database's path and the work directory (a
** new subdirectory, or the root itself with the old log renamed aside);
** the log file opens as soon as its directory is known, earlier lines were
** kept and go first. The log directory is the work directory. */
int open_work_dir(zns_core* core) {
  read_dir("ZMSERVER/WORK_ROOT_PATH", core->home_dir, "var\\server_logs", core->work_root);
  zns_path_join(core->history_db_path, sizeof core->history_db_path, core->work_root,
                "jobrunhist2.db");
  if (!is_yes("ZMSERVER/NO_WORK_SUBDIRS")) {
    int rc = make_work_subdir(core);
    if (rc != 0) return rc;
  } else {
    if (zns_make_private_dirs(core->work_root) != 0) {
      log_message("can't find working directory: %s", core->work_root);
      return ZNS_ERR_CONFIG;
    }
    int rc = file_backup_rename(core->work_root, k_log_file);
    if (rc != 0) return rc;
    snprintf(core->work_dir, sizeof core->work_dir, "%s", core->work_root);
  }
  char log_path[ZNS_PATH_SIZE];
  zns_path_join(log_path, sizeof log_path, core->work_dir, k_log_file);
  vq_log_open(log_path);
  snprintf(core->log_dir, sizeof core->log_dir, "%s", core->work_dir);
  if (!set_env("ZNS_LOG_DIR", core->log_dir, "error %d setting env var %s = %s")) return ZNS_ERR_CONFIG;
  return ZNS_OK;
}

}  // namespace

extern "C" int server_log_path(const server_core* srv, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  if (srv->core.log_dir[0] == '\0' || out == nullptr) return -1;
  zns_path_join(out, size, srv->core.log_dir, k_log_file);
  return 0;
}

namespace {

/* The base library's configuration file and its start. */
int start_base_library() {
  char err[1024];
  if (vqbRegisterConfigFile("zmserver.cfg", err, sizeof err) != 0) {
    log_message("error loading %s: %s", "zmserver.cfg", err);
    return ZNS_ERR_CONFIG;
  }
  if (vqbStartup(err, sizeof err) != 0) {
    log_message("error in vqbStartup: %s", err);
    return ZNS_ERR_CONFIG;
  }
  return ZNS_OK;
}

/* The data-source, saved-connection, repository and macro directories. */
void read_store_dirs(zns_core* core) {
  read_dir("DAC/DSN", core->home_dir, "etc\\vqtkdsn", core->dsn_dir);
  read_dir("DAC/SAVEDCONNSYSTEM", core->home_dir, "etc\\dsn", core->saved_conns_dir);
  read_dir("BASE/REPOS_SYS_PATH", core->home_dir, nullptr, core->repos_dir);
  zns_path_join(core->macros_dir, sizeof core->macros_dir, core->home_dir, "etc\\macros\\");
}

/* The listeners that run, the thread pool's settings, the log chunk size
** and the repository version switch. */
void read_threads(server_core* srv) {
  zns_core* core = &srv->core;
  srv->soap_on = 1;
  srv->wlp_on = is_yes("ZMSERVER/WLP");
  srv->thread_max = get_int("ZMSERVER/THREADS/COUNT_MAX", 1024);
  srv->idle_max = get_int("ZMSERVER/THREADS/IDLE_MAX", srv->thread_max);
  srv->idle_timeout = get_int("ZMSERVER/THREADS/IDLE_TIMEOUT", 0);
  core->log_chunk_size = get_int("ZMSERVER/LOG_CHUNK_SIZE", 0x80000);
  core->ignore_repos_ver = is_yes("ZMSERVER/IGNORE_REPOS_VER");
}

/* The jobs root (a separator is always added to a configured one) with its
** service directories, the temporary directory and the job logs
** directory, and the options and variables that pass them on. */
int read_jobs_root(zns_core* core) {
  char err[1024];
  if (!get_text("ZMSERVER/JOBS_ROOT_PATH", core->jobs_root, sizeof core->jobs_root, ZNS_PATH_SIZE - 2))
    zns_path_join(core->jobs_root, sizeof core->jobs_root - 1, core->home_dir, "var");
  strcat(core->jobs_root, "/");
  if (vqb_cfg_set(options(), "BASE/REPOS_FILE_ROOT", core->jobs_root, err, sizeof err) != 0) {
    log_message("error setting %s: %s", "BASE/REPOS_FILE_ROOT", err);
    return ZNS_ERR_CONFIG;
  }
  zns_path_join(core->proc_svc_dir, sizeof core->proc_svc_dir, core->jobs_root, "process_services\\");
  zns_path_join(core->data_svc_dir, sizeof core->data_svc_dir, core->jobs_root, "data_services\\");
  if (!set_env("ZNS_DATA_SVC_DIR", core->data_svc_dir, "error %d setting env var %s = %s"))
    return ZNS_ERR_CONFIG;
  if (vqb_cfg_set(options(), "BASE/TEMP", core->work_dir, err, sizeof err) != 0) {
    log_message("error setting %s: %s", "BASE/TEMP", err);
    return ZNS_ERR_CONFIG;
  }
  if (!get_text("ZMSERVER/JOBS_LOGS_DIR", core->job_logs_dir, sizeof core->job_logs_dir,
                ZNS_PATH_SIZE - 2) ||
      core->job_logs_dir[0] == '\0')
    snprintf(core->job_logs_dir, sizeof core->job_logs_dir, "%s", core->log_dir);
  zns_path_end_dir(core->job_logs_dir, sizeof core->job_logs_dir);
  return ZNS_OK;
}

/* The three address-restriction texts. */
int read_address_lists(zns_core* core) {
  int rc;
  if ((rc = copy_optional("ZMSERVER/IPACC/ALL_REQUESTS", &core->ipacc.all_requests)) != 0 ||
      (rc = copy_optional("ZMSERVER/IPACC/POST_DELETE", &core->ipacc.post_delete)) != 0 ||
      (rc = copy_optional("ZMSERVER/IPACC/NOSECURITY", &core->ipacc.nosecurity)) != 0)
    return rc;
  return ZNS_OK;
}

/* The job manager's settings, the batch-job and job input directories and
** the data packs' paths. */
void read_job_settings(zns_core* core) {
  core->jobs_max = get_int("ZMSERVER/JOBS_MAX_NUM", 25);
  core->history_max_age = (uint32_t)get_int("ZMSERVER/JOBS_HISTORY_MAXAGE", -1);
  core->no_state = is_yes("ZMSERVER/JOBS_NO_STATE");
  core->keep_history = is_yes("ZMSERVER/JOBS_KEEP_HISTORY");
  core->queue = is_yes("ZMSERVER/JOBS_QUEUE");
  core->queue_max_jobs = get_int("ZMSERVER/JOBS_QUEUE_MAX_NUM", JOB_QUEUE_MAX_NUM_DEFAULT);
  core->queue_max_bytes = get_int64("ZMSERVER/JOBS_QUEUE_MAX_BYTES", JOB_QUEUE_MAX_BYTES_DEFAULT);
  core->job_log_max_size = get_int64("ZMSERVER/JOBS_LOG_MAX_SIZE", JOB_LOG_MAX_SIZE_DEFAULT);
  zns_path_join(core->batch_jobs_dir, sizeof core->batch_jobs_dir, core->jobs_root, "batch_jobs\\");
  zns_path_join(core->job_io_dir, sizeof core->job_io_dir, core->work_dir, "cur_work_dir\\");
  get_text("MRL/PATH", core->kb_path, sizeof core->kb_path, ZNS_PATH_SIZE - 1);
  get_text("VERIFY/USPS", core->usps_path, sizeof core->usps_path, ZNS_PATH_SIZE - 1);
  get_text("VERIFY/GEO", core->geo_path, sizeof core->geo_path, ZNS_PATH_SIZE - 1);
  get_text("VERIFY/CANADA", core->canada_path, sizeof core->canada_path, ZNS_PATH_SIZE - 1);
  get_text("BASE/FILE_CACHE_MIRROR", core->file_cache_mirror, sizeof core->file_cache_mirror,
           ZNS_PATH_SIZE - 1);
  if (core->jobs_max < 1) core->jobs_max = 25;
  if (core->queue_max_jobs < 1) core->queue_max_jobs = JOB_QUEUE_MAX_NUM_DEFAULT;
  if (core->queue_max_bytes < 1) core->queue_max_bytes = JOB_QUEUE_MAX_BYTES_DEFAULT;
  /* 0 is no bound (kept as -1), below 0 the default */
  if (core->job_log_max_size < 0) core->job_log_max_size = JOB_LOG_MAX_SIZE_DEFAULT;
  else if (core->job_log_max_size == 0) core->job_log_max_size = -1;
  if (core->log_chunk_size < 1) core->log_chunk_size = 0x80000;
}

/* With security on: an authentication server and an administrators' group
** are configured, and the security directory exists (made mode 0700). */
int check_security(zns_core* core) {
  security_mgr* sec = core->security;
  if (sec == nullptr) return ZNS_OK;
  char name[8];
  if (sec->auth_server_loc[0] == '\0' && !get_text("ZMSERVER/NAME", name, sizeof name)) {
    log_message("Security is enabled. Must configure Auth Svr URI");
    return ZNS_ERR_CONFIG;
  }
  if (sec->grp_admin[0] == '\0') {
    log_message("Security is enabled. Must configure ZNS Administrators group");
    return ZNS_ERR_CONFIG;
  }
  if (!zns_is_dir(sec->security_dir) &&
      (zns_make_dirs(sec->security_dir) != 0 || vqos_chmod(sec->security_dir, 0700) != 0)) {
    log_message("can't find security directory: %s", sec->security_dir);
    return ZNS_ERR_CONFIG;
  }
  return ZNS_OK;
}

/* The work, jobs root and store directories, made when missing (those of
** logs and job files mode 0700, like the log files in them); job logs go
** to a directory that already exists. */
int make_dirs(zns_core* core) {
  static const struct {
    size_t offset;
    bool private_dir;
    const char* failure;
  } k_made_dirs[] = {
      {offsetof(zns_core, work_dir), true, "can't find working directory: %s"},
      {offsetof(zns_core, jobs_root), false, "can't find objects root directory: %s"},
      {offsetof(zns_core, data_svc_dir), false, "can't find data svc directory: %s"},
      {offsetof(zns_core, proc_svc_dir), false, "can't find proc svc directory: %s"},
      {offsetof(zns_core, batch_jobs_dir), false, "can't find batch job directory: %s"},
      {offsetof(zns_core, job_io_dir), true, "can't find job io directory: %s"},
  };
  for (const auto& d : k_made_dirs) {
    const char* dir = reinterpret_cast<const char*>(core) + d.offset;
    if (!zns_is_dir(dir) && (d.private_dir ? zns_make_private_dirs(dir) : zns_make_dirs(dir)) != 0) {
      log_message(d.failure, dir);
      return ZNS_ERR_CONFIG;
    }
  }
  vqos_file_info st;
  if (vqos_stat(core->job_logs_dir, &st) != 0) {
    int e = errno;
    log_message("error %d from stat on %s = %s", e, "ZMSERVER/JOBS_LOGS_DIR", core->job_logs_dir);
    return ZNS_ERR_CONFIG;
  }
  return ZNS_OK;
}

/* The lower bounds of the thread settings, and the store directories that
** other modules read. */
void finish(server_core* srv) {
  zns_core* core = &srv->core;
  if (srv->thread_max < 6) srv->thread_max = 6;
  if (srv->idle_max < 1) srv->idle_max = 1;
  if (srv->idle_timeout < 1) srv->idle_timeout = 5000000;
  zns_data_svc_dir = core->data_svc_dir;
  zns_proc_svc_dir = core->proc_svc_dir;
  zns_batch_jobs_dir = core->batch_jobs_dir;
  zns_repos_dir = core->repos_dir;
}

}  // namespace

extern "C" int server_load_config(server_core* srv, const char* program_dir, const char* home_dir) {
  zns_core* core = &srv->core;
  locate_home(core, program_dir, home_dir);
  int rc;
  if ((rc = read_config_file(core)) != ZNS_OK || (rc = open_work_dir(core)) != ZNS_OK ||
      (rc = start_base_library()) != ZNS_OK)
    return rc;
  read_store_dirs(core);
  read_threads(srv);
  if ((rc = read_jobs_root(core)) != ZNS_OK || (rc = load_security(srv)) != ZNS_OK ||
      (rc = read_address_lists(core)) != ZNS_OK)
    return rc;
  read_job_settings(core);
  if ((rc = check_security(core)) != ZNS_OK || (rc = make_dirs(core)) != ZNS_OK) return rc;
  finish(srv);
  return ZNS_OK;
}

extern "C" void server_print_config(server_core* srv) {
  zns_core* core = &srv->core;
  log_message("####################################");
  log_message("%s", ZNS_FULL_VERSION);
  log_message("####################################");
  log_message("...  General Server Configuration  ...");
  log_message("Server Executable = %s", core->program_dir);
  log_message("WORK dir = %s", core->work_dir);
  log_message("%s = %s", "ZMSERVER/JOBS_ROOT_PATH", core->jobs_root);
  log_message("Data Services = %s", core->data_svc_dir);
  log_message("Proc Services = %s", core->proc_svc_dir);
  log_message("Batch Jobs = %s", core->batch_jobs_dir);
  log_message("%s = %s", "ZMSERVER/JOBS_LOGS_DIR", core->job_logs_dir);
  log_message("%s = %d", "ZMSERVER/JOBS_MAX_NUM", core->jobs_max);
  log_message("%s = %d", "ZMSERVER/JOBS_QUEUE", (int)core->queue);
  log_message("%s = %d", "ZMSERVER/JOBS_QUEUE_MAX_NUM", core->queue_max_jobs);
  log_message("%s = %lld", "ZMSERVER/JOBS_QUEUE_MAX_BYTES", (long long)core->queue_max_bytes);
  log_message("%s = %lld", "ZMSERVER/JOBS_LOG_MAX_SIZE",
              (long long)(core->job_log_max_size > 0 ? core->job_log_max_size : 0));
  log_message("%s = %d", "ZMSERVER/JOBS_KEEP_HISTORY", (int)core->keep_history);
  log_message("%s = %d", "ZMSERVER/JOBS_HISTORY_MAXAGE", (int)core->history_max_age);
  log_message("%s = %d", "ZMSERVER/JOBS_NO_STATE", (int)core->no_state);
  log_message("%s = %d", "ZMSERVER/LOG_CHUNK_SIZE", core->log_chunk_size);
  log_message("DSNs dir = %s", core->dsn_dir);
  log_message("SAVED CONNs dir = %s", core->saved_conns_dir);
  log_message("REPOs dir = %s", core->repos_dir);
  log_message("MACROs dir = %s", core->macros_dir);
  const struct {
    const char* key;
    const char* text;
  } ipacc[] = {{"ZMSERVER/IPACC/ALL_REQUESTS", core->ipacc.all_requests},
               {"ZMSERVER/IPACC/POST_DELETE", core->ipacc.post_delete},
               {"ZMSERVER/IPACC/NOSECURITY", core->ipacc.nosecurity}};
  for (const auto& acc : ipacc) {
    if (acc.text != nullptr)
      log_message("%s = %s", acc.key, acc.text);
    else
      log_message("%s = [not set]", acc.key);
  }
  /* Object names choose files, and Linux file names differ by case. */
  log_message("ZNS job/svc file name comparisons:  %s", "case-sensitive");
  log_message("%s = %d", "ZMSERVER/THREADS/COUNT_MAX", srv->thread_max);
}

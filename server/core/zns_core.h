/*
** The server core's records: `zns_core`, what every back end and front end
** receives as the core, with the parts it owns (the security manager, the
** address restriction lists, the job manager, the version report) and the
** wire-protocol server's record. The program's record `server_core`
** (server/server_core.h) holds one `zns_core` beside the front end's
** `soap_server`. Every message of the server goes through `log_message`.
*/
#ifndef SERVER_CORE_ZNS_CORE_H
#define SERVER_CORE_ZNS_CORE_H

#include <stddef.h>
#include <stdint.h>

#include <apr_thread_mutex.h>

#include "basecore.h"
#include "procpool.h"
#include "log_message.h"
#include "wirelaunch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of every configured path and directory text. */
enum { ZNS_PATH_SIZE = 4096 };

struct zns_core;

/* The wire-protocol server, one beside the core in `server_core`
** (wlp_server.h has its operations and records). */
struct result_alloc;
struct wlp_config;
typedef struct wlp_server {
  struct zns_core* core;
  const struct result_alloc* wlp_result_alloc; /* the heap allocator of the classes */
  struct wlp_config* config;
  int (*api_peer_cb)(void* data, struct vqwlpPeer* peer);   /* wlp_api_peer_connected */
  int (*child_peer_cb)(void* data, struct vqwlpPeer* peer); /* wlp_child_connected */
  struct vqwlpListen* child_listener;
  struct vqwlpListen* api_listener;
  uint32_t ready;        /* 1 while API connections are accepted */
  int32_t child_count;   /* children launched for API peers (atomic) */
} wlp_server;

/* The security manager: present only when security is on (security.h has
** its operations, accounts.h the users and groups files, acl.h the access
** lists). */
struct auth_user;
struct group_entry;
struct acl_entry;
struct obj_acl;
typedef struct security_mgr {
  char auth_server_loc[ZNS_PATH_SIZE];
  size_t auth_server_loc_len;
  int authorization;         /* 0 only for ZMSERVER/SECURE/AUTHORIZATION "no" */
  char grp_admin[257];
  char grp_allow[257];
  char grp_deny[257];
  char* default_ace_users_allow;   /* " | "-separated account names, or null */
  char* default_ace_users_deny;
  char* default_ace_groups_allow;
  char* default_ace_groups_deny;
  int default_ace_users;     /* 1 allow, 0 deny, -1 not set */
  int default_ace_public;
  char security_dir[ZNS_PATH_SIZE];
  char data_svc_dir[ZNS_PATH_SIZE];
  char proc_svc_dir[ZNS_PATH_SIZE];
  char batch_jobs_dir[ZNS_PATH_SIZE];
  int initialized;

  /* The accounts directory of the authentication server: BASE/AUTH_SERVER_LOC,
  ** else etc/authsvc/ under the home. */
  char auth_dir[ZNS_PATH_SIZE];
  /* Resolved once, at the first login. */
  char grp_users[257];       /* the authentication server's default user group */
  uint32_t groups_resolved;
  char admin_group_id[33];
  char users_group_id[33];
  char public_group_id[33];
  struct acl_entry* default_aces;  /* put into the access list of every new object */
  int default_ace_count;
  /* The users and groups files and their lists, in file order. */
  char users_path[4100];
  struct auth_user* users;
  char groups_path[ZNS_PATH_SIZE];
  struct group_entry* groups;
  /* The three access-list caches (acl.h). */
  struct obj_acl* data_svc_acls;
  struct obj_acl* proc_svc_acls;
  struct obj_acl* batch_job_acls;
  /* ul and gl guard the two lists (shared or exclusive); asal, wsal and
  ** ajal, taken exclusively only, guard the data-service, process-service
  ** and batch-job access lists and their files; resolve guards the
  ** first-login work. */
  vqLock* ul;
  vqLock* gl;
  vqLock* asal;
  vqLock* wsal;
  vqLock* ajal;
  vqLock* resolve;
} security_mgr;

/* One address rule: kind 0 all, 1 none, 2 one address, 3 a range; the
** addresses most significant byte first. */
typedef struct ip_rule {
  int kind;
  uint8_t low[4];
  uint8_t high[4];
} ip_rule;

/* One parsed restriction list: deny 0 for "allow" lists, 1 for "deny". */
typedef struct ip_list {
  int deny;
  int count;
  ip_rule* rules;
} ip_list;

/* The three address-restriction lists: raw texts and their parsed rules,
** numbered 0 ALL_REQUESTS, 1 POST_DELETE, 2 NOSECURITY. */
typedef struct ip_access {
  char* all_requests;
  char* post_delete;
  char* nosecurity;
  ip_list lists[3];
} ip_access;

/* The batch and profile job manager (job_mgr.h has its records). The bjl
** guards the queue, the running array and count and the finished list. */
typedef struct job_mgr {
  struct zns_core* core;
  struct queued_job* queue_head;
  struct queued_job* queue_tail;
  int32_t queued_count;          /* -1 when queuing is off */
  struct run_job** running;      /* jobs-maximum entries, filled from the front */
  int32_t running_count;
  struct done_job* done_head;    /* oldest first */
  struct done_job* done_tail;
  vqLock* bjl;
  void* history_db;              /* null when no history is kept */
  void* history_insert_stmt;
  void* history_delete_stmt;
  void* history_mutex;           /* a std::mutex, when history is kept */
  uint64_t queued_bytes;         /* what the queued jobs hold (queued_job bytes) */
  uint32_t last_job_rid;         /* the highest job number taken (atomic) */
  int initialized;
  void* finishers;               /* the threads that finish reported ends (job_mgr.cc), or null */
} job_mgr;

/* A date and time of the version report. */
typedef struct zns_date_time {
  int unixTime;
  int year;
  int month; /* 1..12 */
  int day;
  int hour;
  int minute;
  int second;
} zns_date_time;

/* The default repository's record of the version report. */
typedef struct zns_repos_info {
  char* name;
  char* uuid;
  char* type; /* "Database" or "File" */
  int version;
} zns_repos_info;

/* The ServerVersion reply, collected once at start (version_info.cc). */
typedef struct server_version {
  char* fullVersionStr;
  int majorVersionInt;
  int minorVersionInt;
  int revisionVersionInt;
  int buildNumberInt;
  int libraryVersionCount;
  char** libraryVersion;
  int databaseVersionCount;
  char** databaseVersion;
  int reposInfoCount;
  zns_repos_info* reposInfo;
  char* authSvrConn;
  char* fullProductVersion;
  int majorProductVersion;
  int minorProductVersion;
  int revisionProductVersion;
  zns_date_time* startupDateTime;
  zns_date_time* currentDateTime;
  int minutesFromGmt;
} server_version;
typedef server_version zns_version_info;

/* The core part: what back ends and front ends receive as the core. */
typedef struct zns_core {
  wl_instance* wlp_lib;
  pp_pool* proc_pool;
  vqTPool* thread_pool;
  apr_thread_mutex_t* repos_lock;
  security_mgr* security;
  ip_access ipacc;
  uint32_t start_time;
  int ignore_repos_ver;

  char program_dir[ZNS_PATH_SIZE];
  char home_dir[ZNS_PATH_SIZE];
  char work_root[ZNS_PATH_SIZE];
  char work_dir[ZNS_PATH_SIZE];
  char jobs_root[ZNS_PATH_SIZE];
  char data_svc_dir[ZNS_PATH_SIZE];
  char proc_svc_dir[ZNS_PATH_SIZE];
  char log_dir[ZNS_PATH_SIZE];
  char job_logs_dir[ZNS_PATH_SIZE];
  int log_chunk_size;
  char history_db_path[ZNS_PATH_SIZE];
  uint32_t keep_history;
  uint32_t history_max_age;
  uint32_t no_state;
  uint32_t queue;
  int queue_max_jobs;            /* ZMSERVER/JOBS_QUEUE_MAX_NUM; 0: no bound */
  int64_t queue_max_bytes;       /* ZMSERVER/JOBS_QUEUE_MAX_BYTES; 0: no bound */
  int64_t job_log_max_size;      /* ZMSERVER/JOBS_LOG_MAX_SIZE; -1: no bound, 0: the runner's default */
  int jobs_max;
  char batch_jobs_dir[ZNS_PATH_SIZE];
  char job_io_dir[ZNS_PATH_SIZE];
  char dsn_dir[ZNS_PATH_SIZE];
  char saved_conns_dir[ZNS_PATH_SIZE];
  char repos_dir[ZNS_PATH_SIZE];
  char macros_dir[ZNS_PATH_SIZE];
  char kb_path[ZNS_PATH_SIZE];
  char usps_path[ZNS_PATH_SIZE];
  char geo_path[ZNS_PATH_SIZE];
  char canada_path[ZNS_PATH_SIZE];
  char file_cache_mirror[ZNS_PATH_SIZE]; /* BASE/FILE_CACHE_MIRROR, empty when unset */

  job_mgr jobs;
  char default_repos[ZNS_PATH_SIZE];
  zns_version_info version;

  /* The front ends' configuration (front_config.h), read by the port at its
  ** start; null before. */
  struct soap_config* front_config;
  /* The real-time services' entries (svc_iface.h), put in by the program
  ** before the port starts; null when the server runs without them. */
  const struct zns_services* services;
  /* The job WSDL cache (wsdl_cache.h): the list of interfaces, newest
  ** first, its count and its index, guarded by the wh lock. */
  struct job_wsdl* wsdl_cache;
  int wsdl_cache_count;
  struct wsdl_index* wsdl_index;
  vqLock* wh_lock;
} zns_core;

/* Directories that other modules read once the configuration is loaded
** (set by server_load_config, defined in zns_path.cc). */
extern const char* zns_data_svc_dir;
extern const char* zns_proc_svc_dir;
extern const char* zns_batch_jobs_dir;
/* The repository directory (BASE/REPOS_SYS_PATH), where repositories live. */
extern const char* zns_repos_dir;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ZNS_CORE_H */

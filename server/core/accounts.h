/*
** Users, groups and command permissions. Sixteen permissions, one per
** action (execute, post, delete, list) and object (real-time data service,
** real-time process service, batch job, profile job), are kept per user in
** the "users" file and per group in the "groups" file of the security
** directory, each as '1' allow, '0' deny or 'x' inherit. This module maps a
** command and object kind to its permission position, reads and writes the
** two files with their lists, and holds the back ends of SetPermissions,
** ListAccounts and DeleteAccount. Tested by accounts_test.cc.
*/
#ifndef SERVER_CORE_ACCOUNTS_H
#define SERVER_CORE_ACCOUNTS_H

#include "security.h"
#include "zns_backend.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command ids: one per kind of request. */
enum {
  CMD_RUN_DATA_SVC_WSDL = -6,
  CMD_RUN_PROC_SVC_WSDL = -5,
  CMD_DATA_SVC_VARIABLES = -4,
  CMD_RUN_PROC_SVC = -3,
  CMD_RUN_DATA_SVC = -2,
  CMD_DATA_SVC_PARAMS = -1,
  CMD_LIST_OBJECTS = 1,
  CMD_POST_OBJECT = 2,
  CMD_DELETE_OBJECT = 3,
  CMD_RUN_BATCH_JOB = 4,
  CMD_RUN_PROFILE_JOB = 5,
  CMD_JOB_STATUS = 6,
  CMD_JOB_LOG = 7,
  CMD_TERMINATE_JOB = 8,
  CMD_DELETE_JOB_LOG = 9,
  CMD_REPOSITORY_LIST = 10,
  CMD_SERVER_VERSION = 11,
  CMD_GET_OBJECT_FILE = 12,
  CMD_LOADED_OBJECTS = 13,
  CMD_PRELOAD_SVC = 14,
  CMD_UNLOAD_SVC = 15,
  CMD_MAX_NUM_JOBS = 16,
  CMD_LIST_ACCOUNTS = 17,
  CMD_SET_PERMISSIONS = 18,
  CMD_DELETE_ACCOUNT = 19,
  CMD_GET_ACL = 20,
  CMD_SET_ACL = 21,
  CMD_EXECUTING_JOB_INFO = 23,
  CMD_UNLOAD_PROCESSES = 24,
  CMD_GENERATE_WSDL = 25
};

/* Object kinds. */
enum {
  OBJ_TOLVSERVICE = 0,
  OBJ_TOLVERN = 1,
  OBJ_PROFILE = 2,
  OBJ_PROCSERVICE = 3,
  OBJ_REPOSOBJECT = 4,
  OBJ_REPOS = 5,
  OBJ_DSN = 6,
  OBJ_DSNSAVECONN = 7,
  OBJ_MACROSFILE = 8,
  OBJ_LOGFILE = 9,
  OBJ_DATASVCWSDL = 10,
  OBJ_PROCSVCWSDL = 11
};

enum { SEC_PERM_COUNT = 16 };
/* Access values on the wire, and account types. */
enum { ACCESS_ALLOW = 0, ACCESS_DENY = 1, ACCESS_INHERIT = 2 };
enum { ACCOUNT_USER = 0, ACCOUNT_GROUP = 1 };

/* One groups-file entry. */
typedef struct group_entry {
  struct group_entry* next;
  char id[SEC_ID_SIZE];
  char perms[SEC_PERM_SIZE];
} group_entry;

/* The position 0..15 of command on kind, or -1 when it has none. */
int sec_perm_bit(int command, int kind);
/* The description of a position; null for other values. */
const char* perm_bit_description(int position);

/* Read the users or groups file into a new list (file order): 0, -15 (file
** missing, empty or without a valid entry), -12 (read error) or -2. */
int sec_load_users(security_mgr* mgr, auth_user** list);
int sec_load_groups(security_mgr* mgr, group_entry** list);
/* The same readers over a text in memory (what the file readers use). */
int sec_parse_users(const char* text, size_t size, auth_user** list);
int sec_parse_groups(const char* text, size_t size, group_entry** list);
void sec_free_users(auth_user* list);
void sec_free_groups(group_entry* list);

/* Rewrite the whole file from its list (the caller holds the list's lock
** exclusively): 0 or -12. */
int sec_write_users(security_mgr* mgr, unsigned rid);
int sec_write_groups(security_mgr* mgr, unsigned rid);
/* Append the entries of a list to the end of the file: 0 or -1. */
int sec_append_users(security_mgr* mgr, const auth_user* entries);
int sec_append_groups(security_mgr* mgr, const group_entry* entries);

/* A new private file in dir whose name begins with the last component of
** name; 0 with its path in *path (free it with free), -3 or -2. */
int make_temp_file(const char* dir, const char* name, char** path);

/* ---- Requests and results of the three administrator operations ---- */

typedef struct sec_account {
  char* id;
  int type; /* ACCOUNT_USER or ACCOUNT_GROUP */
} sec_account;

typedef struct sec_cmd_perm {
  char* description; /* ignored in requests */
  int position;
  int access;        /* ACCESS_ALLOW, ACCESS_DENY or ACCESS_INHERIT */
} sec_cmd_perm;

typedef struct sec_set_perms_req {
  sec_account* account;
  int count;
  sec_cmd_perm** perms;
} sec_set_perms_req;

typedef struct sec_list_accounts_req {
  int type;
  char* id; /* null for all */
} sec_list_accounts_req;

typedef struct sec_account_perms {
  char* id;
  int type;
  int count;          /* 16 */
  sec_cmd_perm* perms;
} sec_account_perms;

typedef struct sec_list_accounts_resp {
  int count;
  sec_account_perms* accounts;
} sec_list_accounts_resp;

typedef struct sec_delete_account_req {
  sec_account* account;
} sec_delete_account_req;

/* SetPermissions: 0 with *result "success", or -20, -18, -23, -2, -12, -1. */
int sec_set_permissions(security_mgr* mgr, const result_alloc* ra, auth_user* user, unsigned rid,
                        const sec_set_perms_req* req, char** result);
/* ListAccounts: 0 with *result, or -20, -18, -23, -14, -2. */
int sec_list_accounts(security_mgr* mgr, const result_alloc* ra, auth_user* user, unsigned rid,
                      const sec_list_accounts_req* req, sec_list_accounts_resp** result);
/* DeleteAccount: 0 with *result "success", or -20, -18, -23, -14, -12. */
int sec_delete_account(security_mgr* mgr, const result_alloc* ra, auth_user* user, unsigned rid,
                       const sec_delete_account_req* req, char** result);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ACCOUNTS_H */

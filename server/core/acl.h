/*
** Object access lists: an owner and entries that allow or deny accounts,
** kept in a text file in a ".acl" directory beside each data service,
** process service and batch job, and once read in one of three caches of
** the security manager (each under its own lock: asal, wsal, ajal).
**
** File format, one item a line: '#' starts a comment line; empty and blank
** lines are ignored; the first other line is the owner id; every further
** line is "id:1" (allow) or "id:0" (deny).
*/
#ifndef SERVER_CORE_ACL_H
#define SERVER_CORE_ACL_H

#include <stddef.h>
#include <stdint.h>

#include "result_alloc.h"
#include "security.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct obj_acl {
  struct obj_acl* next;
  char* name;          /* the object's path relative to its kind's directory */
  char owner[33];
  acl_entry* entries;
  int count;
} obj_acl;

/* Access values of the GetACL and SetACL messages. */
enum { ACL_ACCESS_ALLOW = 0, ACL_ACCESS_DENY = 1 };

typedef struct acl_object {
  char* name;
  int kind;      /* 0 data service, 1 batch job, 3 process service */
} acl_object;

typedef struct acl_ace {
  char* id;
  int access;    /* ACL_ACCESS_ALLOW or ACL_ACCESS_DENY */
} acl_ace;

typedef struct get_acl_request {
  acl_object* object;
} get_acl_request;

typedef struct get_acl_result {
  acl_object object;
  char* owner_id;
  int ace_count;
  acl_ace* aces;
} get_acl_result;

typedef struct acl_data {
  acl_object* object;
  char* owner_id;
  int ace_count;
  acl_ace** aces;
} acl_data;

typedef struct set_acl_request {
  acl_data* acl;
} set_acl_request;

/* The access decision of an object's list: 1 grant, 0 deny. With out, only
** finds or loads the list and hands it out (1), or 0 with *out null; the
** caller then holds the kind's lock (acl_lock) while it uses the list. */
int sec_acl_check(security_mgr* mgr, auth_user* user, int kind, const char* name, int write,
                  obj_acl** out);
/* The entries' decision for a user who is not the owner: 1 or 0. */
int sec_acl_eval(security_mgr* mgr, auth_user* user, const obj_acl* acl);
/* Gives a newly posted object its list; with keep a cached list stays.
** 0, -1 or -2. */
int sec_acl_create(security_mgr* mgr, auth_user* user, const char* name, int kind, int keep);
/* Drops the cached list of an object and deletes its file. */
void sec_acl_delete(security_mgr* mgr, const char* name, int kind);
/* 0, -14 (no file or an empty one), -12 (unreadable or invalid) or -2. */
int acl_read_file(security_mgr* mgr, const char* name, int kind, obj_acl* acl);
/* Reads a list from the text of its file (size bytes; path only for the
** log); 0, -12 or -2. */
int acl_parse(security_mgr* mgr, const char* name, const char* path, const char* text,
              size_t size, obj_acl* acl);
/* 0 or -1. */
int acl_write_file(security_mgr* mgr, int kind, const obj_acl* acl);
/* The list file's path of an object (path of ZNS_PATH_SIZE bytes); 0, or
** -1 when it does not fit. */
int acl_file_path(security_mgr* mgr, const char* name, int kind, char* path);
/* The mutex of a kind's cache (null before the security manager starts). */
void acl_lock(security_mgr* mgr, int kind);
void acl_unlock(security_mgr* mgr, int kind);
/* Frees a cache list and sets it to null. */
void acl_cache_free(obj_acl** cache);

/* The GetACL and SetACL back ends: 0 with the result, or -20, -23, -19,
** -1, -6, -18, -2. */
int sec_get_acl(security_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                const get_acl_request* request, get_acl_result* result);
int sec_set_acl(security_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                const set_acl_request* request, char** result);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ACL_H */

/*
** Object listing: the names of the objects of one kind in its store
** directory, or the profile jobs of the default repository (the back end of
** the GetObjectList operations).
*/
#ifndef SERVER_CORE_OBJLIST_H
#define SERVER_CORE_OBJLIST_H

#include <stdint.h>

#include "result_alloc.h"
#include "security.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A found file: its full path, the newest first. */
typedef struct dir_file {
  struct dir_file* next;
  char* path;
} dir_file;

/* A list request: the object kind and the optional check-access flag. */
typedef struct obj_list_request {
  int kind;
  const int* check_access;   /* null when absent; 1 drops names the caller may not run */
} obj_list_request;

typedef struct obj_list_result {
  int count;
  char** names;              /* relative, '\'-separated */
} obj_list_result;

/* Lists every file of the tree under dir (a directory path that ends with
** '/') into list, each new node in front, adding one to *count per file.
** Directories whose path contains ".acl" or ".wsdl" are skipped. Entries
** of each directory are read in byte order of their names. 0, -16, -18, -1
** or -2. */
int list_dir_files(const result_alloc* ra, const char* dir, int* count, dir_file** list, uint32_t rid);
/* Validates the request and the caller's list right, then obj_list. */
int obj_list_check(zns_core* core, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const obj_list_request* request, obj_list_result* result);
/* The names of one kind; with the check-access flag, only those that user
** may run. 0, -16, -18, -9, -2 or -1. */
int obj_list(zns_core* core, const result_alloc* ra, auth_user* user, uint32_t rid,
             const obj_list_request* request, obj_list_result* result);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_OBJLIST_H */

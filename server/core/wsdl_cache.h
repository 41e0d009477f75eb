/*
** The job WSDL cache, a job's interface in the core: the interface of
** every real-time data service, process service and batch job that was
** generated or loaded, one `job_wsdl` per kind and name, kept in the list
** of `zns_core` under its wh lock, and mirrored as one small binary file in
** a ".wsdl" directory beside the job (wsdl_file.cc). The WSDL documents and
** service pages of the port (soap/wsdl_text.h), the WSDL-typed calls and
** the REST resources all read their interfaces here. The calls of a
** request take its call context (call_ctx.h): its core, user, rid and
** memory, and whether it is a REST request.
**
** Locks: the wh lock guards the list, the count and list membership
** (shared for searches and listings, exclusive for pushes and unlinks); a
** reference is always added under it. An entry's own lock serialises its
** generation and revalidation; it is taken before the wh lock, never
** after. Interface fetches run without the wh lock.
**
** Results: ZNS_OK, ZNS_ERR_NO_MEMORY, WSDL_ERR_NO_JOB_FILE,
** WSDL_ERR_NO_ENTRY, ZNS_ERR_DENIED, WSDL_ERR_NOT_WSDL, ZNS_ERR_GENERAL for
** any other failure, or the code of the interface fetch.
*/
#ifndef SERVER_CORE_WSDL_CACHE_H
#define SERVER_CORE_WSDL_CACHE_H

#include <stddef.h>
#include <stdint.h>

#include "zns_backend.h"

#include "basecore.h"
#include "call_ctx.h"
#include "sysfileio.h"
#include "zns_core.h"

struct obj_list_result;

/* The cache's own result codes, beside the server's (zns_backend.h). */
enum {
  WSDL_ERR_NO_JOB_FILE = -6,   /* the job file is not found */
  WSDL_ERR_NO_ENTRY = -16,     /* no usable entry */
  WSDL_ERR_NOT_WSDL = -25      /* not a job WSDL file */
};

#ifdef __cplusplus
extern "C" {
#endif

/* Object kinds of an entry (the schema's ObjectType values). */
enum { WSDL_KIND_DATA_SVC = 0, WSDL_KIND_BATCH_JOB = 1, WSDL_KIND_PROC_SVC = 3 };

/* Longest uid, without its terminator. */
enum { WSDL_UID_MAX = 16 };

/* One input or output variable. value is null in the cache (request
** copies carry the caller's value); read_mark is used while a request is
** read. */
typedef struct wsdl_var {
  char* name;
  char* value;
  int read_mark;
} wsdl_var;

/* One column: type is a FieldType (1 BOOLEAN, 2 INTEGER, 3 REAL, 4 STRING,
** 5 DATE); length is the maximum length of a STRING column, negative for
** none. */
typedef struct wsdl_column {
  char* name;
  int type;
  int length;
} wsdl_column;

/* The most characters a STRING column takes: its length, or 65536 when it
** has none. */
enum { WSDL_UNBOUNDED_LENGTH = 65536 };
static inline int wsdl_column_max_length(const wsdl_column* column) {
  return column->length < 0 ? WSDL_UNBOUNDED_LENGTH : column->length;
}

/* One input or output table. A data service's tables have the empty name.
** element is "table_" + name, type_name "table_" + name + "_in" (or
** "_out"), row_type "row_" + name + "_in" (or "_out"). rows holds
** row_count rows of column_count value texts each; empty in the cache. */
typedef struct wsdl_table {
  char* name;
  char* element;
  char* type_name;
  wsdl_column* columns;
  int column_count;
  char*** rows;
  int row_count;
  char* row_type;
} wsdl_table;

/* The cached interface of one service or batch job (heap, owned by the
** cache; a request copy lives in the request's memory instead).
** name: the job's path relative to its kind's directory, '\' between
** directories. description: never null in a complete entry. uid: at most
** 16 characters, given once, the end of the file name. request_type: null
** in the cache, "tolvxsd:request" in request copies. rid: request copies
** only. job_mtime: the job file's time when the interface was fetched, 0
** while being generated or once removed. lock: the entry lock. refs: the
** number of holders, the cache list included (atomic builtins). */
typedef struct job_wsdl {
  char* name;
  int kind;
  char* description;
  char uid[WSDL_UID_MAX + 1];
  char* request_element;
  char* response_element;
  char* request_type;
  wsdl_var* inputs;
  int input_count;
  wsdl_table* input_tables;
  int input_table_count;
  wsdl_var* outputs;
  int output_count;
  wsdl_table* output_tables;
  int output_table_count;
  uint32_t rid;
  uint32_t job_mtime;
  vqLock* lock;
  int32_t refs;
  struct job_wsdl* next;
} job_wsdl;

/* ---- lookups and generation (wsdl_cache.cc) --------------------------- */

/* Makes the wh lock of the core's cache (the server's start): 0, or -2
** after logging "failed to create wh rwlock". */
int wsdl_cache_init(zns_core* core);
/* Finds the entry of kind and name and checks it against its job file:
** 0 with the entry and one reference the caller releases (entry_out may be
** null: nothing kept), -16, -6, -1, -2. The log lines are written only for
** requests that are not REST ones. */
int wsdl_lookup(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out);
/* The lookup with an entry out; never generates (REST listings). */
int wsdl_get(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out);
/* The lookup with an entry out, generating when it fails and GEN_ON_GET
** is on or the request is a REST request. */
int wsdl_get_or_generate(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out);
/* The lookup, generating the entry first when the lookup fails and
** generate is set; a caller refused the generation gets -18. */
int wsdl_lookup_or_generate(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out,
                            int generate);
/* Whether ZMSERVER/SOAP/WSDL/GEN_ON_GET is on. */
int wsdl_gen_on_get(const zns_core* core);
/* Makes or refreshes the entry of kind and name (access check for command
** 25 first); keeps no reference for the caller. 0, -18, -2, -1, -6 or the
** code of the interface fetch, whose fault (a worker's) stays in the
** context. */
int wsdl_generate(call_ctx* cx, int kind, const char* name);
/* Revalidates an entry this request holds a reference on against its job
** file: 0 still valid, refreshed or replaced; -16 when it was removed or
** replaced meanwhile; -6, -2, -1 or the fetch's code. */
int wsdl_revalidate(call_ctx* cx, job_wsdl* entry);
/* Takes the entry of kind and name out of the cache (only when it is
** entry, when entry is given); 0 or -16 when nothing was unlinked. */
int wsdl_remove(zns_core* core, int kind, const char* name, job_wsdl* entry, uint32_t rid);
/* Drops one reference; the last one deletes the entry's file and frees it. */
void wsdl_release(zns_core* core, job_wsdl* entry, uint32_t rid);
/* The names of the cached entries of kind 0 or 3, in the request's memory
** (GetObjectList of the WSDL kinds); 0, -18, -2. */
int wsdl_list_names(call_ctx* cx, int kind, struct obj_list_result* names);
/* The first usable entry (job mtime not 0, request element given) for
** which match(entry, data) gives non-zero, with one reference for the
** caller; null when none does. match runs under the wh lock. */
job_wsdl* wsdl_find_first(zns_core* core, int (*match)(const job_wsdl* entry, void* data),
                          void* data);

/* The first entry of kind and name in list order, or null; *prev (when
** given) gets the entry before it (null at the head). The caller holds the
** wh lock. */
job_wsdl* wsdl_cache_find(zns_core* core, int kind, const char* name, job_wsdl** prev);
/* Fills the entry's interface from the job's real back end (a worker's
** describe for data services, through the core's services, the job
** parameters otherwise) with heap copies; *mtime gets the job file's time.
** 0, -2 or the back end's code. */
int wsdl_fetch_interface(call_ctx* cx, job_wsdl* entry, uint32_t* mtime);
/* 1 when the two interfaces differ in any variable, table, column or the
** description, else 0. */
int wsdl_interface_differs(const job_wsdl* a, const job_wsdl* b);
/* Gives the entry a uid when it has none and computes its element, type
** and row-type names; 0 or -2. */
int wsdl_assign_names(job_wsdl* entry);
/* "datasvc_" or "procsvc_" followed by the name with '_' doubled and the
** characters that no XML name may hold replaced by '_'; heap, null when out
** of memory. */
char* wsdl_service_base_name(const job_wsdl* entry);
/* Compares the job file's time with the entry's job mtime: 0 equal, -1
** different, -6 when the file cannot be read by status (logged). */
int wsdl_check_mtime(zns_core* core, const job_wsdl* entry, uint32_t rid);
/* Frees every text, array, column and row of the entry and its lock; the
** record itself stays (zero-filled). */
void wsdl_free_contents(job_wsdl* entry);
/* The store directory of the entry kind (data services for 0, process
** services for 3, batch jobs otherwise), ending with '/'. */
const char* wsdl_kind_dir(const zns_core* core, int kind);
/* Pushes a complete entry at the head of the list (the caller holds the wh
** lock exclusively, or runs before any request is served). */
void wsdl_cache_push(zns_core* core, job_wsdl* entry);
/* Frees every entry of the list under the wh lock without touching its
** file; nothing without the lock. */
void wsdl_cache_free_all(zns_core* core);
/* Frees every entry, then the lock (server shutdown); nothing without
** the lock. */
void wsdl_cache_close(zns_core* core);

/* ---- a request's copy (wsdl_copy.cc) ------------------------------------ */

struct svc_response;
struct proc_svc_response;

/* Checks the entry against its job file (unless RUN_IGNORE_MTIME is on)
** and copies it into the request's memory (wsdl_copy_to_request).
** Consumes the caller's reference in every case. The copy, or null with
** the fault "Job Not Found" or "Job Has Changed" set in cx (none when
** memory ran out). */
job_wsdl* wsdl_check_and_copy(call_ctx* cx, job_wsdl* entry, const char* prefix);
/* The request copy of an entry in the request's memory, or null: texts
** copied, values and rows empty; the request and response elements and
** the input tables' type and row-type names with prefix in front (the
** message layer's prefix of the schema namespace, or ""), request_type
** prefix followed by "request". */
job_wsdl* wsdl_copy_to_request(call_ctx* cx, const job_wsdl* entry, const char* prefix);
/* Fills the copy's outputs from a service's answer, matching by position
** and then by name; a process service's output tables take the rows of the
** answer's tables of their names. 0, or -2 when memory runs out. */
int wsdl_from_data_svc_resp(call_ctx* cx, job_wsdl* copy, const struct svc_response* response);
int wsdl_from_proc_svc_resp(call_ctx* cx, job_wsdl* copy, const struct proc_svc_response* response);

/* ---- files (wsdl_file.cc) --------------------------------------------- */

/* Paths of the files are built in buffers of this size. */
enum { WSDL_PATH_SIZE = 4096 };

/* One found file of the start-up scan (heap), the newest first. */
typedef struct wsdl_path_node {
  struct wsdl_path_node* next;
  char* path;
} wsdl_path_node;

/* The entry's file: <kind dir>[<dirs of the name>/].wsdl/<file name>.wsdl<uid>
** into path (WSDL_PATH_SIZE bytes). 0, or -1 when it would not fit. */
int wsdl_file_path(const zns_core* core, const job_wsdl* entry, char* path);
/* Writes the entry's file whole (directories made first); 0 or -1. */
int wsdl_file_save(zns_core* core, const job_wsdl* entry, uint32_t rid);
/* Writes the fields of the entry to an open file; 0 or -1. */
int wsdl_file_encode(np_fio_file* file, const job_wsdl* entry);
/* The bytes of the file format for the entry, malloc'd into *data and
** *size; 0 or -2. */
int wsdl_file_image(const job_wsdl* entry, unsigned char** data, size_t* size);
/* Reads a file into a zero-filled entry; 0, -25, -1, -2. */
int wsdl_file_read(zns_core* core, const char* path, job_wsdl* entry);
/* Decodes a whole file image into a zero-filled entry; 0, -25 (another
** magic, fewer than 2 bytes, or a uid that is not 1 to 16 letters and
** digits or a name that is not a valid object name), -1 (another version,
** a truncated file, a count beyond the bytes left), -2. What was copied
** stays in the entry for the caller to free. */
int wsdl_file_decode(const unsigned char* data, size_t size, job_wsdl* entry);
/* Deletes the entry's file and, when it became empty, its ".wsdl"
** directory; 0, or -1 when the file exists and cannot be deleted. */
int wsdl_file_delete(zns_core* core, const job_wsdl* entry, uint32_t rid);
/* Collects every file of every ".wsdl" directory under directory (".acl"
** trees skipped) into *list, adding to *count. 0, -16, -18, -1, -2. */
int wsdl_dir_scan(const char* directory, int* count, wsdl_path_node** list);
/* Frees a list of wsdl_dir_scan. */
void wsdl_path_list_free(wsdl_path_node* list);
/* Loads every file under the jobs directory into the cache (at start,
** before any request); 0 or the first failure's code. */
int wsdl_cache_load_dir(zns_core* core, const char* directory);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_WSDL_CACHE_H */

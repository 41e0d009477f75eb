/*
** The object file operations, PostObject, GetObjFile and DeleteObject, as
** back ends of the core over a call context: the store directories of the
** core (jobs and services, data-source, connection and macro files, logs),
** the profile jobs of the default repository and, for reading, the job
** WSDL texts that the caller renders. The SOAP handlers
** (soap/soap_objects.h) and the REST definitions call them alike; a
** failure leaves its fault in the context, and for a REST request the HTTP
** status of the refusal. Tested by server/soap/soap_objects_test.cc,
** server/rest/rest_defns_test.cc and server/soap/wsdl_port_test.py.
*/
#ifndef SERVER_CORE_OBJFILE_H
#define SERVER_CORE_OBJFILE_H

#include "accounts.h"
#include "call_ctx.h"
#include "jobstatus.h"
#include "zns_core.h"

/* The object kinds of these operations (accounts.h), by the names they
** use. */
enum {
  OBJ_DATA_SVC = OBJ_TOLVSERVICE,
  OBJ_BATCH_JOB = OBJ_TOLVERN,
  OBJ_PROC_SVC = OBJ_PROCSERVICE,
  OBJ_REPOS_OBJECT = OBJ_REPOSOBJECT,
  OBJ_DSN_SAVED_CONN = OBJ_DSNSAVECONN,
  OBJ_MACROS = OBJ_MACROSFILE,
  OBJ_LOG = OBJ_LOGFILE,
  OBJ_DATA_SVC_WSDL = OBJ_DATASVCWSDL,
  OBJ_PROC_SVC_WSDL = OBJ_PROCSVCWSDL
};

/* The repository type of profile jobs. */
#define OBJ_REPOS_TYPE "ProfileJob"

/* The object handlers' own result codes, beside the server's
** (zns_backend.h). */
enum {
  OBJ_ERR_EXISTS = -3,        /* the file exists and the request does not replace it */
  OBJ_ERR_NOT_FOUND = -6,     /* no such object */
  OBJ_ERR_EMPTY_FILE = -106   /* the object's file is empty */
};

/* PostObject: the object, its bytes, and the optional replace and genWsdl
** flags (1 replaces, 1 generates the job WSDL after the write). */
typedef struct obj_post_request {
  job_object* object;
  unsigned char* data;
  int size;
  int* replace;
  int* genWsdl;
} obj_post_request;

/* The WSDL text of a job WSDL kind (10 or 11) for GetObjFile, rendered by
** the front end: 0 with the text in the request's memory, or the lookup's
** code. */
typedef int (*obj_wsdl_text_fn)(call_ctx* cx, int kind, const char* name, char** text);

/* The three back ends: 0, or the context's error (a fault or, for REST, an
** HTTP status is set). obj_get_file gives the bytes (in the request's
** memory) and their count; wsdl_text, when null, leaves the WSDL kinds
** unsupported. */
int obj_delete_object(call_ctx* cx, job_object* object);
int obj_get_file(call_ctx* cx, job_object* object, obj_wsdl_text_fn wsdl_text,
                 unsigned char** data, int* size);
int obj_post_object(call_ctx* cx, obj_post_request* request);

/* The store directory of a file kind (0, 1, 3, 5 to 9), or null. */
const char* obj_store_dir(const zns_core* core, int kind);

/* Deletes an object (name normalised): 0, -1 or -6 (fault "Object Not
** Found"). For jobs and services also their access list, job WSDL and the
** directories that became empty. */
int obj_delete_file(call_ctx* cx, int kind, const char* name);
/* Reads an object into data (the request's memory): 0, -1, -2, -6 or -106
** (empty). */
int obj_read_file(call_ctx* cx, int kind, const char* name, obj_wsdl_text_fn wsdl_text,
                  unsigned char** data, int* size);
/* Writes the posted object: 0, -1, -3 (exists, fault "File Already
** Exists" with the detail "1") or -18 (the name leads out of its store
** through a link). */
int obj_write_file(call_ctx* cx, obj_post_request* request);
/* Deletes the directories of path (a file's path below store) that are
** empty, from the innermost up, never store itself. */
void obj_remove_empty_dirs(const char* store, const char* path);

/* Profile jobs of the default repository ('\'-separated names). */
int repos_object_delete(unsigned rid, const char* name);
int repos_object_read(call_ctx* cx, const char* name, unsigned char** data, int* size);
int repos_object_create(unsigned rid, const char* name, const unsigned char* content, int size);

#endif /* SERVER_CORE_OBJFILE_H */

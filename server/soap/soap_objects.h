/*
** The object file operations: PostObject, GetObjFile and DeleteObject over
** the store directories of the server core (jobs and services, data-source,
** connection and macro files, logs), profile jobs of the default repository
** and, for reading, the job WSDL texts of the cache. The REST interface
** calls the same handlers with a REST kind in the request_ctx and gets its
** HTTP statuses. Tested by soap_objects_test.cc and wsdl_port_test.py.
*/
#ifndef SERVER_SOAP_SOAP_OBJECTS_H
#define SERVER_SOAP_SOAP_OBJECTS_H

#include "request_ctx.h"
#include "soap_schema.h"

/* The schema's object kinds that these operations know. */
enum {
  OBJ_DATA_SVC = 0,
  OBJ_BATCH_JOB = 1,
  OBJ_PROFILE = 2,
  OBJ_PROC_SVC = 3,
  OBJ_REPOS_OBJECT = 4,
  OBJ_REPOS = 5,
  OBJ_DSN = 6,
  OBJ_DSN_SAVED_CONN = 7,
  OBJ_MACROS = 8,
  OBJ_LOG = 9,
  OBJ_DATA_SVC_WSDL = 10,
  OBJ_PROC_SVC_WSDL = 11
};

/* The repository type of profile jobs. */
#define OBJ_REPOS_TYPE "ProfileJob"

/* The three handlers: 0, or the engine's error (a fault or HTTP status is
** set in the context). */
int zsoap_delete_object(struct soap* soap, struct tolvxsd__SendDeleteObjectRequestType* request,
                       struct tolvxsd__GetDeleteObjectResponseType* response);
int zsoap_get_object_file(struct soap* soap, struct tolvxsd__SendObjFileRequestType* request,
                         struct tolvxsd__GetObjFileResponseType* response);
int zsoap_post_object(struct soap* soap, struct tolvxsd__SendPostObjectRequestType* request,
                     struct tolvxsd__GetPostObjectResponseType* response);

/* Fills the rows of PostObject, GetObjFile and DeleteObject. */
void zsoap_objects_install(soap_op_table* ops);

/* The store directory of a file kind (0, 1, 3, 5 to 9), or null. */
const char* obj_store_dir(const zns_core* core, int kind);

/* Deletes an object (name normalised): 0, -1 or -6 (fault "Object Not
** Found"). For jobs and services also their access list, job WSDL and the
** directories that became empty. */
int obj_delete_file(soap_server* server, struct soap* soap, unsigned rid, int kind,
                    const char* name);
/* Reads an object into the response's data (connection memory): 0, -1,
** -2, -6 or -106 (empty). */
int obj_read_file(request_ctx* ctx, struct soap* soap, int kind, const char* name,
                  struct tolvxsd__GetObjFileResponseType* response);
/* Writes the posted object: 0, -1, -3 (exists, fault "File Already
** Exists" with the detail "1") or -18 (the name leads out of its store
** through a link). */
int obj_write_file(soap_server* server, struct soap* soap, unsigned rid,
                   struct tolvxsd__SendPostObjectRequestType* request);
/* Deletes the directories of path (a file's path below store) that are
** empty, from the innermost up, never store itself. */
void obj_remove_empty_dirs(const char* store, const char* path);

/* Profile jobs of the default repository ('\'-separated names). */
int repos_object_delete(unsigned rid, const char* name);
int repos_object_read(unsigned rid, struct soap* soap, const char* name,
                      struct tolvxsd__GetObjFileResponseType* response);
int repos_object_create(unsigned rid, const char* name, const struct xsd__hexBinary* content);

#endif /* SERVER_SOAP_SOAP_OBJECTS_H */

/*
** The job-flow definition resources of the REST interface ("jobFlowDefns"
** under each prefix): the collection of a kind's job files, one definition
** with its links, its metadata (the job's interface with sample rows), its
** content (the job file), and the create, replacement and deletion of a
** definition. The collection lists the kind's directory through the
** listing back end (objlist.h) as GetObjectList does, with its codes
** through the same list map; reading, writing and deleting a job file go
** through the core's object back ends (objfile.h), which the GetObjFile,
** PostObject and DeleteObject operations call too; interfaces come from
** the job WSDL cache. Handlers return 0 after the answer was
** sent, or the HTTP status of the REST error that was sent. Tested by
** rest_defns_test.cc and, against the real program, rest_defns_test.py.
*/
#ifndef SERVER_REST_REST_DEFNS_H
#define SERVER_REST_REST_DEFNS_H

#include <json/json.h>

#include "call_ctx.h"
#include "rest_iface.h"

/* The longest job directory + name, terminator included. */
enum { REST_JOB_PATH_MAX = 4096 };

int rest_list_defns(call_ctx* cx, rest_http* http);
/* One definition; for a HEAD request only the checks and an empty success. */
int rest_get_defn(call_ctx* cx, rest_http* http);
int rest_get_defn_metadata(call_ctx* cx, rest_http* http);
int rest_get_defn_content(call_ctx* cx, rest_http* http);
/* name null: creates a definition from the JSON body (POST DEFNS); else
** replaces that definition's content with the raw body. */
int rest_put_defn(call_ctx* cx, rest_http* http, const char* name);
/* PUT DEFNS/{id}/content: the name of the id, then rest_put_defn with the
** path and endpoint cut to DEFNS/{id}. */
int rest_put_defn_content(call_ctx* cx, rest_http* http);
int rest_delete_defn(call_ctx* cx, rest_http* http);
/* The GET rows of the definitions (also the batch kind's other GET paths). */
int rest_get_defns_dispatch(call_ctx* cx, rest_http* http);

/* Puts the two sample values of column number column (from 0) of the field
** type into rows[0] and rows[1]. */
void rest_sample_values(Json::Value& rows, int column, int type);

/* The columns array of a table's columns, as the metadata and the run
** results show them: "name", "type" and, for strings, "maxChars". */
struct wsdl_table;
Json::Value rest_columns(const struct wsdl_table* table);
/* The member name of a table: its name, or "dataTable" when it has none. */
const char* rest_table_member(const struct wsdl_table* table);

/* The create body's reader: the name and the decoded content of a JSON
** create document, in the request's memory. *size is the content's length,
** the bytes to store; a zero byte follows them in memory, not counted. 0,
** or -1 after logging why the document is not usable. */
int rest_read_create_body(call_ctx* cx, const char* body, size_t length, const char** name,
                          unsigned char** data, int* size);

#endif /* SERVER_REST_REST_DEFNS_H */

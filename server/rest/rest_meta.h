/*
** The discovery and engine resources of the REST interface: the root
** documents (which hand out CSRF tokens), the apiMeta documents and the
** documentation pages, serverInfo, the engine collection of the
** data-service kind and its unloading, and the batch kind's unload of idle
** job processes. Each handler takes the request and returns 0 after the
** answer was sent, or the HTTP status of the REST error that was sent.
** Tested by rest_port_test.py against the real program (rest_front_test.cc
** covers the token list the root documents fill).
*/
#ifndef SERVER_REST_REST_META_H
#define SERVER_REST_REST_META_H

#include "call_ctx.h"
#include "rest_iface.h"

int rest_rt_root(call_ctx* cx, rest_http* http);
int rest_batch_root(call_ctx* cx, rest_http* http);

/* The apiMeta dispatchers: doc, versions, version, properties, else the
** apiMeta document of the kind. */
int rest_rt_api_meta(call_ctx* cx, rest_http* http);
int rest_batch_api_meta(call_ctx* cx, rest_http* http);
int rest_rt_api_version(call_ctx* cx, rest_http* http);
int rest_batch_api_version(call_ctx* cx, rest_http* http);
int rest_rt_api_versions(call_ctx* cx, rest_http* http);
int rest_batch_api_versions(call_ctx* cx, rest_http* http);
/* "apiMeta/properties": serverInfo under the path with "apiMeta" replaced. */
int rest_api_properties(call_ctx* cx, rest_http* http);
/* The REST documentation page of the kind, or 404 "Documentation Not Found". */
int rest_send_api_doc(call_ctx* cx, rest_http* http);

int rest_get_server_info(call_ctx* cx, rest_http* http);

/* The engine collection; name filters by job name (null: none), worker_id
** by worker id (-1: none). */
int rest_list_engines(call_ctx* cx, rest_http* http, const char* name, int worker_id);
/* Unloads data-service engines: now 1 at once (DELETE), 0 when idle (PUT
** of "onCompletion"). */
int rest_delete_engines(call_ctx* cx, rest_http* http, int now);
/* The answer of an unload from the back end's counts: 404 "No Engines
** Found" when nothing was unloaded or scheduled; else {"deleted": n} (now)
** or {"scheduled": n}, with "someFailed": "true" when a kill was refused,
** for all engines (worker_id -1), and 204 for one worker. */
int rest_send_unload_answer(call_ctx* cx, rest_http* http, int now, int worker_id, int killed, int scheduled,
                            int failed);
/* DELETE of the batch kind's "engines": the idle job processes. */
int rest_batch_unload(call_ctx* cx, rest_http* http);

#endif /* SERVER_REST_REST_META_H */

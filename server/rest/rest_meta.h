/*
** The discovery and engine resources of the REST interface: the root
** documents (which hand out CSRF tokens), the apiMeta documents and the
** documentation pages, serverInfo, the engine collection of the
** data-service kind and its unloading, and the batch kind's unload of idle
** job processes. Each handler takes the connection and returns 0 after the
** answer was sent, or the HTTP status of the REST error that was sent.
** Tested by rest_port_test.py against the real program (rest_front_test.cc
** covers the token list the root documents fill).
*/
#ifndef SERVER_REST_REST_META_H
#define SERVER_REST_REST_META_H

struct soap;

int rest_rt_root(struct soap* soap);
int rest_batch_root(struct soap* soap);

/* The apiMeta dispatchers: doc, versions, version, properties, else the
** apiMeta document of the kind. */
int rest_rt_api_meta(struct soap* soap);
int rest_batch_api_meta(struct soap* soap);
int rest_rt_api_version(struct soap* soap);
int rest_batch_api_version(struct soap* soap);
int rest_rt_api_versions(struct soap* soap);
int rest_batch_api_versions(struct soap* soap);
/* "apiMeta/properties": serverInfo under the path with "apiMeta" replaced. */
int rest_api_properties(struct soap* soap);
/* The REST documentation page of the kind, or 404 "Documentation Not Found". */
int rest_send_api_doc(struct soap* soap);

int rest_get_server_info(struct soap* soap);

/* The engine collection; name filters by job name (null: none), worker_id
** by worker id (-1: none). */
int rest_list_engines(struct soap* soap, const char* name, int worker_id);
/* Unloads data-service engines: now 1 at once (DELETE), 0 when idle (PUT
** of "onCompletion"). */
int rest_delete_engines(struct soap* soap, int now);
/* The answer of an unload from the back end's counts: 404 "No Engines
** Found" when nothing was unloaded or scheduled; else {"deleted": n} (now)
** or {"scheduled": n}, with "someFailed": "true" when a kill was refused,
** for all engines (worker_id -1), and 204 for one worker. */
int rest_send_unload_answer(struct soap* soap, int now, int worker_id, int killed, int scheduled,
                            int failed);
/* DELETE of the batch kind's "engines": the idle job processes. */
int rest_batch_unload(struct soap* soap);

#endif /* SERVER_REST_REST_META_H */

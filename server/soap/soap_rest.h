/*
** The REST side of the SOAP port as far as the port itself needs it: the
** three REST service kinds with their path prefixes, the prefix test, the
** router's entry and the JSON error body. Until the REST interface is built
** the router answers every REST path as a server with REST switched off
** does (501, no body); the error body is the interface's own.
*/
#ifndef SERVER_SOAP_SOAP_REST_H
#define SERVER_SOAP_SOAP_REST_H

struct soap;

/* The media type of the REST error body. */
#define REST_ERROR_TYPE "application/vnd.orvane.error+json"

/* One REST service kind: its path prefix, kind code (the object kind),
** label and the command id an execution request reports. */
struct rest_kind {
  const char* prefix;
  int kind;
  const char* label;
  int command;
};

/* HTTP methods of rest_route. */
enum { REST_GET = 1, REST_PUT = 2, REST_POST = 3, REST_DELETE = 4, REST_HEAD = 5 };

/* 1 when the request is a REST request (its path begins with a prefix and
** "/" or ends there, or the connection already has a kind), else 0; the
** kind of a matching prefix is attached to the connection. */
int rest_path_match(struct soap* soap);

/* Serves a REST request of the method; 0, or the engine error that was set
** (the command id and service request outputs for executions). */
int rest_route(struct soap* soap, int method, int* command, void** service_request);

/* Sends the JSON error body with the HTTP status: "version" 1, errorCode,
** httpStatusCode, the fault string as "details" when the connection holds
** one, and the message ("Access Denied" for 403 and "Failed To
** Authenticate" for 401 when none is given). Gives the status. */
int rest_send_error(struct soap* soap, int status, int code, const char* message);

/* The HTTP method hooks of a connection: REST paths go to the router; other
** paths get 400 "Invalid HTTP/REST URL" (PUT, DELETE, HEAD) or the engine's
** refusal of GET until the HTTP GET pages exist. */
int rest_http_get_hook(struct soap* soap);
int rest_http_put_hook(struct soap* soap);
int rest_http_delete_hook(struct soap* soap);
int rest_http_head_hook(struct soap* soap);

#endif /* SERVER_SOAP_SOAP_REST_H */

/*
** A gSOAP context on memory instead of a socket: the request is read from a
** text and the answer collected in another. Tests, the fuzz target and the
** benchmark drive the dispatcher through it, with no port opened.
*/
#ifndef SERVER_SOAP_SOAP_MEMCONN_H
#define SERVER_SOAP_SOAP_MEMCONN_H

#include <sstream>
#include <string>

#include "request_ctx.h"
#include "soap_schema.h"

struct soap_memconn {
  std::istringstream in;   /* the whole HTTP request */
  std::ostringstream out;  /* everything the engine sent */
};

/* Gives the context the server's set-up and the memory connection; the
** request_ctx becomes its user data. */
void zsoap_memconn_attach(struct soap* soap, soap_memconn* conn, request_ctx* ctx);

/* Serves request once, as the serve loop does: reads the
** HTTP head, envelope, header and body start, dispatches, and sends the
** fault on an error. The dispatcher's result; *command and *service_request
** as zsoap_dispatch leaves them. */
int zsoap_memconn_serve(struct soap* soap, soap_memconn* conn, const std::string& request,
                       int* command, void** service_request);

/* An HTTP POST of a SOAP 1.1 envelope around body, with the SOAP header
** header (none when null), basic credentials user:password (none when user
** is null) and a SOAPAction (none when null). */
std::string zsoap_memconn_request(const std::string& body, const char* header = nullptr,
                                 const char* user = nullptr, const char* password = nullptr,
                                 const char* action = nullptr);

/* An operation table whose every handler answers at once with its zeroed
** response (UnloadProcesses with the text "OK"). */
soap_op_table zsoap_memconn_answer_all(void);

#endif /* SERVER_SOAP_SOAP_MEMCONN_H */

/*
** The REST side of the SOAP port: prefix test, the router's entry while the
** REST interface is not built, the method hooks and the JSON error body.
*/
#include "soap_rest.h"

#include <string.h>

#include <string>

#include <json/json.h>

#include "server_core.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

const rest_kind k_kinds[] = {
    {"/OrvaneZenmarkRTDataJob/rest", 0, "data service", -6},
    {"/OrvaneZenmarkRTProcessJob/rest", 3, "process service", -5},
    {"/OrvaneZenmarkBatchJob/rest", 1, "batch job", 4},
};

/* Appends "/" to a text buffer of the engine (1024 bytes) when it fits. */
void append_slash(char* text, size_t size) {
  size_t n = strlen(text);
  if (n + 1 < size) {
    text[n] = '/';
    text[n + 1] = '\0';
  }
}

/* PUT, DELETE and HEAD: REST paths are routed, others refused. */
int other_method(struct soap* soap, int method) {
  if (rest_path_match(soap)) {
    int command = 0;
    void* request = nullptr;
    return rest_route(soap, method, &command, &request);
  }
  rest_send_error(soap, 400, -1, "Invalid HTTP/REST URL");
  /* answered: the serve loop goes on with the next request */
  return soap->error = SOAP_STOP;
}

}  // namespace

int rest_path_match(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  for (const rest_kind& k : k_kinds) {
    size_t n = strlen(k.prefix);
    if (strncmp(soap->path, k.prefix, n) != 0) continue;
    if (ctx) ctx->rest = &k;
    char next = soap->path[n];
    if (next == '\0') {
      append_slash(soap->path, sizeof soap->path);
      append_slash(soap->endpoint, sizeof soap->endpoint);
      return 1;
    }
    return next == '/' ? 1 : 0;
  }
  return ctx && ctx->rest ? 1 : 0;
}

int rest_route(struct soap* soap, int method, int* command, void** service_request) {
  (void)method;
  (void)command;
  (void)service_request;
  request_ctx* ctx = soap_request_ctx(soap);
  /* the REST interface is not part of this server yet: it answers as with
  ** ZMSERVER/REST "no" */
  log_message("rid:%u; REST API disabled: %s", soap_rid(soap), soap->path);
  if (ctx) ctx->rest = nullptr;
  return soap->error = 501;
}

int rest_send_error(struct soap* soap, int status, int code, const char* message) {
  Json::Value body(Json::objectValue);
  body["version"] = 1;
  body["errorCode"] = code;
  body["httpStatusCode"] = status;
  if (soap->fault) {
    const char* details = soap_fault_string(soap);
    if (details && *details) body["details"] = details;
  }
  if (message)
    body["message"] = message;
  else if (status == 403)
    body["message"] = "Access Denied";
  else if (status == 401)
    body["message"] = "Failed To Authenticate";
  std::string text = Json::StyledWriter().write(body);

  soap_mode omode = soap->omode;
  soap->omode = (soap->omode & ~SOAP_IO) | SOAP_IO_STORE;
  soap->http_content = REST_ERROR_TYPE;
  soap->error = SOAP_OK;
  if (soap_response(soap, SOAP_FILE + status) == SOAP_OK &&
      soap_send_raw(soap, text.data(), text.size()) == SOAP_OK)
    soap_end_send(soap);
  soap->omode = omode;
  /* the response's content type stays recorded: the error body went out */
  soap->http_content = REST_ERROR_TYPE;
  soap->error = status;
  log_message("<<<<< rid:%u; sent %d bytes in REST Error", soap_rid(soap),
              static_cast<int>(soap->buflen));
  return status;
}

int rest_http_get_hook(struct soap* soap) {
  if (rest_path_match(soap)) {
    int command = 0;
    void* request = nullptr;
    return rest_route(soap, REST_GET, &command, &request);
  }
  /* no HTTP GET pages yet */
  return soap->error = SOAP_GET_METHOD;
}

int rest_http_put_hook(struct soap* soap) { return other_method(soap, REST_PUT); }
int rest_http_delete_hook(struct soap* soap) { return other_method(soap, REST_DELETE); }
int rest_http_head_hook(struct soap* soap) { return other_method(soap, REST_HEAD); }

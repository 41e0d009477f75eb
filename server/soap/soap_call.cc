/*
** A request's call context filled from its connection (soap_call.h). The
** context is the connection's (request_ctx.call), so it lasts as long as
** the connection; each fill sets what the current request is and clears
** what an earlier call left in it. A fault goes into the engine as the
** engine keeps its own, by pointer, so its text lives in the connection's
** memory or is a constant.
*/
#include "soap_call.h"

#include <string.h>

#include "soap_conn.h"
#include "soap_dispatch.h"
#include "soap_handlers.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

struct soap* conn_of(call_ctx* cx) { return static_cast<struct soap*>(cx->conn); }

void port_login(call_ctx* cx) {
  struct soap* soap = conn_of(cx);
  if (request_ctx* ctx = soap_request_ctx(soap)) zsoap_authenticate(soap, ctx);
}

void port_end(call_ctx* cx) { zsoap_end_connection(conn_of(cx)); }

const call_port k_port = {port_login, port_end};

}  // namespace

call_ctx* zsoap_call(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx) return nullptr;
  zsoap_call_fill(soap, &ctx->call);
  return &ctx->call;
}

void zsoap_call_fill(struct soap* soap, call_ctx* cx) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx) return;
  cx->core = ctx->server ? ctx->server->core : nullptr;
  cx->user = &ctx->auth_user;
  cx->rid = ctx->rid;
  memcpy(cx->client_addr, ctx->client_addr, sizeof cx->client_addr);
  cx->conn = soap;
  cx->sent = &ctx->sent_bytes;
  zsoap_result_alloc_init(&cx->ra, soap);
  cx->rest = ctx->rest != nullptr;
  cx->port = &k_port;
  cx->answer = nullptr;
  cx->answer_data = nullptr;
  call_clear(cx);
}

int zsoap_call_fault(struct soap* soap, const call_ctx* cx) {
  if (!cx || cx->error == 0) return soap->error;
  if (cx->fault) {
    if (cx->fault_sender)
      soap_sender_fault(soap, cx->fault, cx->fault_detail);
    else
      soap_receiver_fault(soap, cx->fault, cx->fault_detail);
  }
  if (cx->error != CALL_FAULT || !cx->fault) soap->error = cx->error;
  return soap->error;
}

/*
** The request dispatcher of the SOAP port: one table row per operation of
** the server's schema, tried in order against the first element of the
** body. It replaces the dispatcher that soapcpp2 generates, which knows
** nothing of authentication, command ids or the request log. The four
** response senders of the real-time services live here too, beside the
** readers of their requests. Tested by soap_dispatch_test.cc.
*/
#include "soap_dispatch.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <unordered_map>

#include "os_proc.h"
#include "security.h"
#include "soap_call.h"
#include "soap_server.h"
#include "soap_util.h"
#include "wsdl_cache.h"
#include "wsdl_call.h"

namespace {

/* How a row is handled: served through its generated serve function, read
** only (the connection task runs it), or refused. */
enum class handling { serve, read, refuse };

/* The four real-time readers behind one signature. */
int read_data_svc_params(struct soap* soap, void** out);
int read_data_svc_vars(struct soap* soap, void** out);
int read_data_svc_run(struct soap* soap, void** out);
int read_proc_svc_run(struct soap* soap, void** out);

struct dispatch_row {
  const char* element; /* request element in the schema namespace */
  const char* log_name;
  int command;
  handling how;
  int (*serve)(struct soap*);             /* handling::serve */
  int (*read)(struct soap*, void** out);  /* handling::read */
};

const dispatch_row k_rows[] = {
    {"tolvxsd:GetServerVersionRequest", "Get Server Version", 11, handling::serve,
     soap_serve___tolvwsdl__ServerVersion, nullptr},
    {"tolvxsd:SendMaxNumJobsRequest", "Set Max Number of Jobs", 16, handling::serve,
     soap_serve___tolvwsdl__MaxNumJobs, nullptr},
    {"tolvxsd:SendRepositoryListRequest", "Get Repository List", 10, handling::refuse, nullptr,
     nullptr},
    {"tolvxsd:SendTolvernServiceParamRequest", "Get Data Svc Params", -1, handling::read, nullptr,
     read_data_svc_params},
    {"tolvxsd:SendTolvSvcVariablesRequest", "Get Data Svc Variables", -4, handling::read, nullptr,
     read_data_svc_vars},
    {"tolvxsd:SendTolvernServiceRequest", "Run Data Svc", -2, handling::read, nullptr,
     read_data_svc_run},
    {"tolvxsd:SendTolvernServicePreloadRequest", "Preload Data Svc", 14, handling::serve,
     soap_serve___tolvwsdl__GetTolvernServicePreload, nullptr},
    {"tolvxsd:SendTolvernServiceUnloadRequest", "Unload Service", 15, handling::serve,
     soap_serve___tolvwsdl__GetTolvernServiceUnload, nullptr},
    {"tolvxsd:SendLoadedObjectListRequest", "Get Loaded Svcs List", 13, handling::serve,
     soap_serve___tolvwsdl__GetLoadedObjectList, nullptr},
    {"tolvxsd:SendWorkFlowJobParamsRequest", "Get Job Params", 4, handling::serve,
     soap_serve___tolvwsdl__WorkFlowJobParams, nullptr},
    {"tolvxsd:SendWorkFlowServiceRequest", "Run Process Svc", -3, handling::read, nullptr,
     read_proc_svc_run},
    {"tolvxsd:SendRunTolvernJobRequest", "Run Batch Job", 4, handling::serve,
     soap_serve___tolvwsdl__RunTolvernJob, nullptr},
    {"tolvxsd:SendRunProfileJobRequest", "Run Profile Job", 5, handling::serve,
     soap_serve___tolvwsdl__RunProfileJob, nullptr},
    {"tolvxsd:SendTerminateJobRequest", "Terminate Job", 8, handling::serve,
     soap_serve___tolvwsdl__TerminateJob, nullptr},
    {"tolvxsd:UnloadProcessesRequest", "Unload VQWFPROC Processes", 24, handling::serve,
     soap_serve___tolvwsdl__UnloadProcesses, nullptr},
    {"tolvxsd:SendJobStatusRequest", "Get Job Status", 6, handling::serve,
     soap_serve___tolvwsdl__GetJobStatus, nullptr},
    {"tolvxsd:SendJobStatus2Request", "Get Job Status_2", 6, handling::serve,
     soap_serve___tolvwsdl__GetJobStatus2, nullptr},
    {"tolvxsd:SendExecutingJobInfoRequest", "Get Executing Job Info", 23, handling::serve,
     soap_serve___tolvwsdl__GetExecutingJobInfo, nullptr},
    {"tolvxsd:SendJobLogRequest", "Get Job Log / State / Run File", 7, handling::serve,
     soap_serve___tolvwsdl__GetJobLog, nullptr},
    {"tolvxsd:SendDeleteJobLogRequest", "Delete Job Log / State", 9, handling::serve,
     soap_serve___tolvwsdl__DeleteJobLog, nullptr},
    {"tolvxsd:SendObjectListRequest", "Get Objects List", 1, handling::serve,
     soap_serve___tolvwsdl__GetObjectList, nullptr},
    {"tolvxsd:SendObjectListRequest2", "Get Objects List2", 1, handling::serve,
     soap_serve___tolvwsdl__GetObjectList2, nullptr},
    {"tolvxsd:SendPostObjectRequest", "Post Object", 2, handling::serve,
     soap_serve___tolvwsdl__PostObject, nullptr},
    {"tolvxsd:SendObjFileRequest", "Get Object File", 12, handling::serve,
     soap_serve___tolvwsdl__GetObjFile, nullptr},
    {"tolvxsd:SendDeleteObjectRequest", "Delete Object", 3, handling::serve,
     soap_serve___tolvwsdl__DeleteObject, nullptr},
    {"tolvxsd:SendGenerateWsdlRequest", "Generate WSDL", 25, handling::serve,
     soap_serve___tolvwsdl__GenerateWsdl, nullptr},
    {"tolvxsd:SendListAccountsRequest", "List Accounts", 17, handling::serve,
     soap_serve___tolvwsdl__ListAccounts, nullptr},
    {"tolvxsd:SendSetPermissionsRequest", "Set Account Permissions", 18, handling::serve,
     soap_serve___tolvwsdl__SetPermissions, nullptr},
    {"tolvxsd:SendDeleteAccountRequest", "Delete Account", 19, handling::serve,
     soap_serve___tolvwsdl__DeleteAccount, nullptr},
    {"tolvxsd:SendGetACLRequest", "Get ACL", 20, handling::serve, soap_serve___tolvwsdl__GetACL,
     nullptr},
    {"tolvxsd:SendSetACLRequest", "Set ACL", 21, handling::serve, soap_serve___tolvwsdl__SetACL,
     nullptr},
};

/* The length of the text in the engine's input buffer. */
int buffered_bytes(struct soap* soap) { return static_cast<int>(soap->buflen); }

/* The digest of the request's HTTP basic credentials. */
void credentials_digest(struct soap* soap, unsigned char out[32]) {
  const char* name = soap->userid ? soap->userid : "";
  const char* password = soap->passwd ? soap->passwd : "";
  size_t nlen = strlen(name), plen = strlen(password);
  /* name, a zero byte, password: no two credential pairs share a text */
  unsigned char* text = static_cast<unsigned char*>(soap_malloc(soap, nlen + plen + 1));
  if (!text) {
    memset(out, 0xff, 32); /* never equal to a real digest's use below */
    return;
  }
  memcpy(text, name, nlen);
  text[nlen] = 0;
  memcpy(text + nlen + 1, password, plen);
  SHA256(text, nlen + plen + 1, out);
}

/* Failed logins by client address. Each failure makes the answer to the
** next failure from that address wait longer, by 100 ms a failure up to
** 1 s, until a minute passes without one; only the failing connection's
** own task waits, and never longer than that bound. */
class login_failures {
 public:
  /* Counts a failure of addr; the milliseconds its answer waits. */
  int failed(uint32_t addr, int* count) {
    int64_t now = static_cast<int64_t>(time(nullptr));
    std::lock_guard<std::mutex> hold(mutex_);
    if (by_addr_.size() >= k_most_addresses) forget_old(now);
    entry& e = by_addr_[addr];
    if (now - e.last > k_forget_seconds) e.count = 0;
    e.count++;
    e.last = now;
    *count = e.count;
    return (e.count < k_most_steps ? e.count : k_most_steps) * k_step_ms;
  }
  void succeeded(uint32_t addr) {
    std::lock_guard<std::mutex> hold(mutex_);
    by_addr_.erase(addr);
  }

 private:
  struct entry {
    int count = 0;
    int64_t last = 0;
  };
  static constexpr int k_step_ms = 100;
  static constexpr int k_most_steps = 10;
  static constexpr int64_t k_forget_seconds = 60;
  static constexpr size_t k_most_addresses = 65536;
  void forget_old(int64_t now) {
    for (auto it = by_addr_.begin(); it != by_addr_.end();)
      it = now - it->second.last > k_forget_seconds ? by_addr_.erase(it) : std::next(it);
    if (by_addr_.size() >= k_most_addresses) by_addr_.clear();
  }
  std::mutex mutex_;
  std::unordered_map<uint32_t, entry> by_addr_;
};

login_failures& failures() {
  static login_failures* f = new login_failures; /* lives as long as the process */
  return *f;
}

uint32_t client_key(const request_ctx* ctx) {
  return static_cast<uint32_t>(ctx->client_addr[0]) << 24 |
         static_cast<uint32_t>(ctx->client_addr[1]) << 16 |
         static_cast<uint32_t>(ctx->client_addr[2]) << 8 | ctx->client_addr[3];
}

/* The first check of every request: with security on, each request logs in
** by its own credentials. A connection keeps the user of its last login
** only for the requests that bring the same credentials (compared by their
** digest); a request with other credentials logs in again, and one without
** any, or with refused ones, has no user. The marker of a connection that
** security does not apply to stays. */
void authenticate_connection(struct soap* soap, request_ctx* ctx) {
  security_mgr* security =
      ctx->server && ctx->server->core ? ctx->server->core->security : nullptr;
  if (ctx->auth_user && ctx->cred_known) {
    if (soap->userid && !ctx->cred_refused) {
      unsigned char digest[32];
      credentials_digest(soap, digest);
      if (CRYPTO_memcmp(digest, ctx->cred_digest, sizeof digest) == 0) return;
    }
    sec_free_user(ctx->auth_user);
    ctx->auth_user = nullptr;
    ctx->cred_known = 0;
  }
  if (ctx->auth_user) return;
  if (ctx->cred_refused) {
    /* a name or password with a zero byte, or too long to keep whole */
    log_message("rid:%u; failed to authenticate; the credentials hold a zero byte or are too long",
                ctx->rid);
  } else {
    ctx->auth_user = sec_authenticate(security, soap->userid, soap->passwd, ctx->rid);
  }
  if (ctx->auth_user) {
    credentials_digest(soap, ctx->cred_digest);
    ctx->cred_known = 1;
    if (soap->userid) failures().succeeded(client_key(ctx));
  } else if (security && (soap->userid || ctx->cred_refused)) {
    int count = 0;
    int wait_ms = failures().failed(client_key(ctx), &count);
    log_message("rid:%u; %d failed logins from this address; the answer waits %d ms", ctx->rid,
                count, wait_ms);
    vqos_nap_us(static_cast<uint64_t>(wait_ms) * 1000);
  }
}

/* Reads one real-time request: the wrapper is the operation in the WSDL
** namespace, which the generated reader does not look for on the wire. */
template <typename Wrapper, typename Request>
int read_realtime(struct soap* soap, void (*clear)(struct soap*, Wrapper*),
                  Wrapper* (*get)(struct soap*, Wrapper*, const char*, const char*),
                  const char* wrapper_name, Request* Wrapper::*member, Request** out) {
  Wrapper* wrapper = static_cast<Wrapper*>(soap_malloc(soap, sizeof(Wrapper)));
  if (!wrapper) return SOAP_EOF;
  clear(soap, wrapper);
  soap->encodingStyle = nullptr;
  if (!get(soap, wrapper, wrapper_name, nullptr)) return soap->error;
  if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
    return soap->error;
  *out = wrapper->*member;
  return SOAP_OK;
}

int read_data_svc_params(struct soap* soap, void** out) {
  return zsoap_read_data_svc_params(
      soap, reinterpret_cast<struct tolvxsd__SendTolvernServiceParamRequestType**>(out));
}
int read_data_svc_vars(struct soap* soap, void** out) {
  return zsoap_read_data_svc_vars(
      soap, reinterpret_cast<struct tolvxsd__SendTolvSvcVariablesRequestType**>(out));
}
int read_data_svc_run(struct soap* soap, void** out) {
  return zsoap_read_data_svc_run(
      soap, reinterpret_cast<struct tolvxsd__SendTolvernServiceRequestType**>(out));
}
int read_proc_svc_run(struct soap* soap, void** out) {
  return zsoap_read_proc_svc_run(
      soap, reinterpret_cast<struct tolvxsd__SendWorkFlowServiceRequestType**>(out));
}

/* The two-pass send of one response element: counted, then written after
** the status 200 head; then the log line and the socket close. */
template <typename Response>
int send_response(struct soap* soap, Response* resp, void (*serialize)(struct soap*, const Response*),
                  int (*put)(struct soap*, const Response*, const char*, const char*),
                  const char* element) {
  soap->encodingStyle = nullptr;
  soap_serializeheader(soap);
  serialize(soap, resp);
  if (soap_begin_count(soap)) return soap->error;
  if (soap->mode & SOAP_IO_LENGTH) {
    if (soap_envelope_begin_out(soap) || zsoap_write_header(soap) || soap_body_begin_out(soap) ||
        put(soap, resp, element, "") || soap_body_end_out(soap) || soap_envelope_end_out(soap))
      return soap->error;
  }
  if (soap_end_count(soap)) return soap->error;
  int sent = static_cast<int>(soap->count);
  if (soap_response(soap, SOAP_OK) || soap_envelope_begin_out(soap) || zsoap_write_header(soap) ||
      soap_body_begin_out(soap) || put(soap, resp, element, "") || soap_body_end_out(soap) ||
      soap_envelope_end_out(soap) || soap_end_send(soap))
    return soap->error;
  log_message("<<<<< rid:%u; sent %d bytes in response", zsoap_rid(soap), sent);
  return soap_closesock(soap);
}

}  // namespace

void zsoap_authenticate(struct soap* soap, request_ctx* ctx) { authenticate_connection(soap, ctx); }

int zsoap_read_data_svc_run(struct soap* soap, struct tolvxsd__SendTolvernServiceRequestType** out) {
  return read_realtime(soap, soap_default___tolvwsdl__ExecuteTolvernService,
                       soap_get___tolvwsdl__ExecuteTolvernService,
                       "-tolvwsdl:ExecuteTolvernService",
                       &__tolvwsdl__ExecuteTolvernService::tolvxsd__SendTolvernServiceRequest, out);
}

int zsoap_read_data_svc_params(struct soap* soap,
                              struct tolvxsd__SendTolvernServiceParamRequestType** out) {
  return read_realtime(
      soap, soap_default___tolvwsdl__GetTolvernServiceParams,
      soap_get___tolvwsdl__GetTolvernServiceParams, "-tolvwsdl:GetTolvernServiceParams",
      &__tolvwsdl__GetTolvernServiceParams::tolvxsd__SendTolvernServiceParamRequest, out);
}

int zsoap_read_data_svc_vars(struct soap* soap,
                            struct tolvxsd__SendTolvSvcVariablesRequestType** out) {
  return read_realtime(soap, soap_default___tolvwsdl__GetTolvSvcVariables,
                       soap_get___tolvwsdl__GetTolvSvcVariables, "-tolvwsdl:GetTolvSvcVariables",
                       &__tolvwsdl__GetTolvSvcVariables::tolvxsd__SendTolvSvcVariablesRequest, out);
}

int zsoap_read_proc_svc_run(struct soap* soap, struct tolvxsd__SendWorkFlowServiceRequestType** out) {
  return read_realtime(soap, soap_default___tolvwsdl__WorkFlowService,
                       soap_get___tolvwsdl__WorkFlowService, "-tolvwsdl:WorkFlowService",
                       &__tolvwsdl__WorkFlowService::tolvxsd__SendWorkFlowServiceRequest, out);
}

int zsoap_send_data_svc_resp(struct soap* soap, struct tolvxsd__GetTolvernServiceResponseType* resp) {
  return send_response(soap, resp, soap_serialize__tolvxsd__GetTolvernServiceResponse,
                       soap_put__tolvxsd__GetTolvernServiceResponse,
                       "tolvxsd:GetTolvernServiceResponse");
}

int zsoap_send_data_svc_params_resp(struct soap* soap,
                                   struct tolvxsd__GetTolvernServiceParamResponseType* resp) {
  return send_response(soap, resp, soap_serialize__tolvxsd__GetTolvernServiceParamResponse,
                       soap_put__tolvxsd__GetTolvernServiceParamResponse,
                       "tolvxsd:GetTolvernServiceParamResponse");
}

int zsoap_send_data_svc_vars_resp(struct soap* soap,
                                 struct tolvxsd__GetTolvSvcVariablesResponseType* resp) {
  return send_response(soap, resp, soap_serialize__tolvxsd__GetTolvSvcVariablesResponse,
                       soap_put__tolvxsd__GetTolvSvcVariablesResponse,
                       "tolvxsd:GetTolvSvcVariablesResponse");
}

int zsoap_send_proc_svc_resp(struct soap* soap, struct tolvxsd__GetWorkFlowServiceResponseType* resp) {
  return send_response(soap, resp, soap_serialize__tolvxsd__GetWorkFlowServiceResponse,
                       soap_put__tolvxsd__GetWorkFlowServiceResponse,
                       "tolvxsd:GetWorkFlowServiceResponse");
}

int zsoap_dispatch(struct soap* soap, int* command, void** service_request) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx) return soap->error = SOAP_FAULT;
  authenticate_connection(soap, ctx);
  if (soap_peek_element(soap)) return soap->error;
  for (const dispatch_row& row : k_rows) {
    if (soap_match_tag(soap, soap->tag, row.element)) continue;
    *command = row.command;
    log_message("rid:%u; request:  %-30s (%d bytes)", ctx->rid, row.log_name,
                buffered_bytes(soap));
    if (!ctx->auth_user) return soap->error = 401;
    switch (row.how) {
      case handling::serve:
        return row.serve(soap);
      case handling::read:
        return row.read(soap, service_request);
      case handling::refuse:
        return zsoap_refuse_request(soap);
    }
  }
  /* No operation of the server's schema: maybe the request element of a
  ** job's own WSDL. */
  if (job_wsdl* entry = wsdl_find_by_tag(soap, soap->tag)) {
    log_message("rid:%u; request:  Run Svc From WSDL              (%d bytes)", ctx->rid,
                buffered_bytes(soap));
    if (!ctx->auth_user) {
      wsdl_release(ctx->server->core, entry, ctx->rid);
      return soap->error = 401;
    }
    call_ctx* cx = zsoap_call(soap);
    job_wsdl* copy = wsdl_check_and_copy(cx, entry, WSDL_SCHEMA_PREFIX);
    if (!copy) {
      zsoap_call_fault(soap, cx);
      if (!soap->error) soap_receiver_fault(soap, "Out Of Memory", nullptr);
      return soap->error;
    }
    return wsdl_req_serve(soap, copy, command, service_request);
  }
  log_message("rid:%u; request:  unknown; %s (%d bytes)", ctx->rid, soap->tag,
              buffered_bytes(soap));
  if (!soap->action || !strstr(soap->tag, "_in")) return soap->error = SOAP_NO_METHOD;
  log_message("rid:%u; SOAPAction: %s", ctx->rid, soap->action);
  if (!soap->error) soap_sender_fault(soap, "Job WSDL Not Found", nullptr);
  return soap->error;
}

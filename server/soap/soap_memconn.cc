/*
** The memory connection: the engine's input and output streams on two
** texts, and one pass of the serve loop over them.
*/
#include "soap_memconn.h"

#include "soap_dispatch.h"

// Runs a whole HTTP exchange in memory by setting an engine context on the two streams of a
// soap_memconn. A request text goes into the input stream, is served, and its answer collects in
// the output stream. The context keeps only pointers to conn and ctx, so both must outlive its
// use.
void zsoap_memconn_attach(struct soap* soap, soap_memconn* conn, request_ctx* ctx) {
  zsoap_schema_setup(soap, 0);
  soap->is = &conn->in;
  soap->os = &conn->out;
  soap->user = ctx;
}

int zsoap_memconn_serve(struct soap* soap, soap_memconn* conn, const std::string& request,
                       int* command, void** service_request) {
  // A stream read to its end keeps its end-of-file state, and str() does not reset it; without
  // clear() a second request on the same conn would read as empty.
  conn->in.clear();
  conn->in.str(request);
  conn->out.str(std::string());
  conn->out.clear();
  soap->is = &conn->in;
  soap->os = &conn->out;
  *command = 0;
  *service_request = nullptr;
  int rc = soap_begin_serve(soap);
  if (rc == SOAP_OK) rc = zsoap_dispatch(soap, command, service_request);
  // The fault goes into conn->out like any answer. rc keeps the first error, as the result of
  // sending is dropped.
  if (rc != SOAP_OK) soap_send_fault(soap);
  return rc;
}

std::string zsoap_memconn_request(const std::string& body, const char* header, const char* user,
                                 const char* password, const char* action) {
  std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:tolvxsd=\"" TOLV_SCHEMA_NS "\">";
  if (header) envelope += header;
  envelope += "<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: text/xml; charset=utf-8\r\n";
  if (user) {
    std::string creds = std::string(user) + ":" + (password ? password : "");
    // The encoded text lies in this short-lived context's memory, so it is copied into http before
    // soap_end frees it. User a with a null password encodes "a:" and gives YTo=.
    struct soap* b64 = soap_new();
    http += "Authorization: Basic ";
    http += soap_s2base64(b64, reinterpret_cast<const unsigned char*>(creds.data()), nullptr,
                          static_cast<int>(creds.size()));
    http += "\r\n";
    soap_destroy(b64);
    soap_end(b64);
    soap_free(b64);
  }
  if (action) http += std::string("SOAPAction: \"") + action + "\"\r\n";
  // Counts the bytes of the finished envelope alone, so nothing may be added to it after this
  // line.
  http += "Content-Length: " + std::to_string(envelope.size()) + "\r\n\r\n";
  return http + envelope;
}

namespace {

/* Answers any operation with the response as it came, zeroed. */
template <typename Request, typename Response>
int answer(struct soap*, Request, Response) {
  return SOAP_OK;
}

int answer_unload(struct soap*, char*, char** text) {
  *text = const_cast<char*>("OK");
  return SOAP_OK;
}

}  // namespace

soap_op_table zsoap_memconn_answer_all(void) {
  soap_op_table t{};
  // The assignment deduces Request and Response from the row's function type, so one template body
  // fits rows of different signatures.
  t.server_version = answer;
  t.max_num_jobs = answer;
  t.unload_processes = answer_unload;
  t.get_loaded_object_list = answer;
  t.get_object_list = answer;
  t.get_object_list2 = answer;
  t.get_tolvern_service_preload = answer;
  t.get_tolvern_service_unload = answer;
  t.get_job_status = answer;
  t.get_job_status2 = answer;
  t.get_executing_job_info = answer;
  t.get_job_log = answer;
  t.get_obj_file = answer;
  t.post_object = answer;
  t.delete_object = answer;
  t.run_profile_job = answer;
  t.run_tolvern_job = answer;
  t.work_flow_job_params = answer;
  t.terminate_job = answer;
  t.delete_job_log = answer;
  t.generate_wsdl = answer;
  t.list_accounts = answer;
  t.set_permissions = answer;
  t.delete_account = answer;
  t.get_acl = answer;
  t.set_acl = answer;
  return t;
}

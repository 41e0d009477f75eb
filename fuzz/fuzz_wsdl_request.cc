// Fuzzes the reader of requests typed by a job's own WSDL: the input is the
// body of a SOAP envelope, dispatched in memory with one job WSDL in the
// cache (two inputs, an input table of two columns), so that a body that
// begins with its request element is read into a request copy and
// converted into the data-service run request.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "soap_call.h"
#include "soap_dispatch.h"
#include "soap_server.h"
#include "soap_memconn.h"
#include "wsdl_cache.h"
#include "wsdl_call.h"

namespace {

char* S(const char* text) { return const_cast<char*>(text); }

wsdl_column g_cols[2] = {{S("NAME"), 4, 40}, {S("AGE"), 2, 4}};
wsdl_table g_in{S(""), S("table_"), S("table__in"), g_cols, 2, nullptr, 0, S("row__in")};
wsdl_var g_inputs[2] = {{S("GREETING"), nullptr, 0}, {S("TITLE"), nullptr, 0}};
wsdl_var g_outputs[1] = {{S("MSG"), nullptr, 0}};
job_wsdl g_entry;
soap_config g_cfg;
zns_core g_core;
soap_server g_server;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    g_entry.name = S("sub\\orders");
    g_entry.description = S("");
    g_entry.request_element = S("datasvc_sub_orders_in");
    g_entry.response_element = S("datasvc_sub_orders_out");
    g_entry.inputs = g_inputs;
    g_entry.input_count = 2;
    g_entry.outputs = g_outputs;
    g_entry.output_count = 1;
    g_entry.input_tables = &g_in;
    g_entry.input_table_count = 1;
    g_entry.job_mtime = 1;
    g_entry.refs = 1 << 30; /* never released to zero */
    g_cfg.wsdl_run_ignore_mtime = 1;
    g_core.front_config = &g_cfg;
    g_core.wh_lock = vqLockCreate(0, 0);
    g_core.wsdl_cache = &g_entry;
    g_core.wsdl_cache_count = 1;
    g_server.config = &g_cfg;
    g_server.core = &g_core;
    return true;
  }();
  (void)ready;
  std::string body(reinterpret_cast<const char*>(data), size);
  std::string http = zsoap_memconn_request(body);
  struct soap* soap = soap_new();
  soap_memconn conn;
  request_ctx ctx{};
  ctx.rid = 1;
  ctx.server = &g_server;
  zsoap_memconn_attach(soap, &conn, &ctx);
  int command = 0;
  void* request = nullptr;
  if (zsoap_memconn_serve(soap, &conn, http, &command, &request) == 0 && command == -6 && request)
    wsdl_to_data_svc_req(zsoap_call(soap), static_cast<job_wsdl*>(request));
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}

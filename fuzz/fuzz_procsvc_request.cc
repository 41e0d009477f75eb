// Fuzzes the process-service request path in memory: the input is the body
// of an HTTP POST that the engine reads and zsoap_dispatch dispatches; a
// WorkFlowService request that comes out is turned into the services'
// request as the port turns it and goes through procsvc_check_request.
// Never a crash; an accepted request has a job name shorter than 4096
// bytes, named inputs, and tables with named fields of types 1 to 5 whose
// rows hold one value per field.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "procsvc.h"
#include "soapH.h"
#include "jobsubmit.h"
#include "soap_call.h"
#include "soap_dispatch.h"
#include "soap_memconn.h"
#include "soap_services.h"

namespace {

void check_accepted(const proc_svc_request* r) {
  if (r->jobName == nullptr || r->jobName[0] == '\0' || strlen(r->jobName) >= 4096) abort();
  for (int i = 0; i < r->inputCount; i++)
    if (r->inputs[i] == nullptr || r->inputs[i]->varName == nullptr) abort();
  for (int i = 0; i < r->inDataTableCount; i++) {
    const svc_data_table* t = r->inDataTables[i];
    if (t == nullptr || t->tableName == nullptr || t->tableFieldCount <= 0) abort();
    for (int j = 0; j < t->tableFieldCount; j++) {
      const svc_field_def* f = t->tableFields[j];
      if (f == nullptr || f->fieldName == nullptr || f->fieldType < 1 || f->fieldType > 5) abort();
    }
    for (int k = 0; k < t->tableRowCount; k++)
      if (t->tableRows[k] == nullptr || t->tableRows[k]->valueCount != t->tableFieldCount) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: text/xml; charset=utf-8\r\n"
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  struct soap* soap = soap_new();
  soap_memconn conn;
  request_ctx ctx{};
  ctx.rid = 1;
  zsoap_memconn_attach(soap, &conn, &ctx);
  int command = 0;
  void* request = nullptr;
  if (zsoap_memconn_serve(soap, &conn, http, &command, &request) == 0 && command == RTSVC_PROC_RUN) {
    /* the port's conversion into the services' request, then their check */
    proc_svc_request* r = zsoap_proc_svc_request_of(
        zsoap_call(soap), static_cast<tolvxsd__SendWorkFlowServiceRequestType*>(request));
    if (r && procsvc_check_request(1, r) == 0) check_accepted(r);
  }
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}

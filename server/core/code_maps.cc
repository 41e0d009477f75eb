/*
** The four code maps as tables (code_maps.h), and their application to a
** call context. The SOAP port applies the same rows to its engine's
** context in soap/soap_handlers.cc, so that a SOAP and a REST client of
** one back end meet the same texts.
*/
#include "code_maps.h"

#include <stddef.h>

#include "jobsubmit.h"
#include "log_message.h"

namespace {

const zns_code_row k_job_map[] = {
    {-106, ZNS_FAULT_RECEIVER, "Empty Job Log File", 500, nullptr},
    {-31, ZNS_FAULT_SENDER, JOB_INPUT_TOO_LONG_TEXT, 400, nullptr},
    {-30, ZNS_FAULT_RECEIVER, "Job Queue Is Full", 503, nullptr},
    {-29, ZNS_FAULT_RECEIVER, "Job Is Not Running", 404, nullptr},
    {-28, ZNS_FAULT_SENDER, "State Generation Not Allowed", 500, nullptr},
    {-27, ZNS_FAULT_SENDER, "Failed To Set Job Input", 500, nullptr},
    {-25, ZNS_FAULT_SENDER, "Object Type Not Supported", 400, nullptr},
    {-24, ZNS_FAULT_SENDER, "Required Job Not Installed", 500, nullptr},
    {-23, ZNS_FAULT_SENDER, "State File Not Available", 500, nullptr},
    {-22, ZNS_FAULT_RECEIVER, "Finished Job Not Found", 404, nullptr},
    {-20, ZNS_FAULT_SENDER, "Invalid SOAP Request Contents", 400, nullptr},
    {-19, ZNS_FAULT_SENDER, "Invalid Job Name", 400, nullptr},
    {-18, ZNS_FAULT_FORBIDDEN, nullptr, 403, nullptr},
    {-16, ZNS_FAULT_SENDER, "Job Not Found", 404, "1"},
    {-10, ZNS_FAULT_RECEIVER, "Error Accessing Repository", 500, nullptr},
    {-6, ZNS_FAULT_SENDER, "Job Not Found", 404, nullptr},
    {-4, ZNS_FAULT_RECEIVER, "Can't start new job; maximum number of jobs is already running", 500,
     nullptr},
};

const zns_code_row k_security_map[] = {
    {-23, ZNS_FAULT_SENDER, "Security / Authorization Is Disabled", 0, nullptr},
    {-20, ZNS_FAULT_SENDER, "Invalid SOAP Request Contents", 0, nullptr},
    {-19, ZNS_FAULT_SENDER, "Invalid Job Name", 0, nullptr},
    {-18, ZNS_FAULT_FORBIDDEN, nullptr, 403, nullptr},
    {-14, ZNS_FAULT_SENDER, "Account Has No Permissions", 0, nullptr},
    {-6, ZNS_FAULT_SENDER, "Job Not Found", 0, nullptr},
    {-2, ZNS_FAULT_RECEIVER, "Out Of Memory", 0, nullptr},
};

const zns_code_row k_list_map[] = {
    {-20, ZNS_FAULT_SENDER, "Invalid SOAP Request Contents", 500, nullptr},
    {-18, ZNS_FAULT_FORBIDDEN, nullptr, 403, nullptr},
    {-16, ZNS_FAULT_SENDER, "Job Not Found", 500, nullptr},
    {-9, ZNS_FAULT_SENDER, "Default Repository Not Found", 500, nullptr},
    {-2, ZNS_FAULT_RECEIVER, "Out Of Memory", 500, nullptr},
};

const zns_code_row k_wsdl_gen_map[] = {
    {-23, ZNS_FAULT_SENDER, "WSDL Generation Disabled", 0, nullptr},
    {-20, ZNS_FAULT_SENDER, "Invalid SOAP Request Contents", 0, nullptr},
    {-18, ZNS_FAULT_FORBIDDEN, nullptr, 403, nullptr},
    {-16, ZNS_FAULT_SENDER, "Object Not Found", 0, nullptr},
    {-7, ZNS_FAULT_SENDER, "Multi-job WSDL Generation Not Allowed", 0, nullptr},
    {-4, ZNS_FAULT_RECEIVER, "Can't start new job; maximum number of jobs is already running", 0,
     nullptr},
};

template <size_t N>
const zns_code_row* find_row(const zns_code_row (&map)[N], int code) {
  for (const zns_code_row& row : map)
    if (row.code == code) return &row;
  return nullptr;
}

/* Applies one row (or the fallback for an unlisted code) to the context
** and gives its error; rest_status 0 keeps the fault for REST requests. */
int apply(call_ctx* cx, const zns_code_row* row, int fallback_rest_status) {
  if (row && row->fault == ZNS_FAULT_FORBIDDEN) return call_status(cx, 403);
  if (cx->error) return cx->error; /* the back end's own fault wins */
  if (!row) {
    call_receiver_fault(cx, ZNS_FAULT_REQUEST_FAILED, nullptr);
    if (cx->rest && fallback_rest_status) call_status(cx, fallback_rest_status);
    return cx->error;
  }
  if (row->fault == ZNS_FAULT_SENDER)
    call_sender_fault(cx, row->text, row->detail);
  else
    call_receiver_fault(cx, row->text, row->detail);
  if (cx->rest && row->rest_status) call_status(cx, row->rest_status);
  return cx->error;
}

}  // namespace

extern "C" {

const zns_code_row* zns_code_find(int map, int code) {
  switch (map) {
    case ZNS_MAP_JOB: return find_row(k_job_map, code);
    case ZNS_MAP_SECURITY: return find_row(k_security_map, code);
    case ZNS_MAP_LIST: return find_row(k_list_map, code);
    case ZNS_MAP_WSDL_GEN: return find_row(k_wsdl_gen_map, code);
    default: return nullptr;
  }
}

int call_job_error(call_ctx* cx, int code) {
  log_message("<<<<< rid:%u; finished processing request", cx->rid);
  if (code == 0) return 0;
  log_message("rid:%u; ZNS error %d", cx->rid, code);
  return apply(cx, zns_code_find(ZNS_MAP_JOB, code), 500);
}

int call_list_error(call_ctx* cx, int code) {
  if (!cx->rest) log_message("<<<<< rid:%u; finished processing request", cx->rid);
  if (code == 0) return 0;
  log_message("rid:%u; ZNS error %d", cx->rid, code);
  const zns_code_row* row = zns_code_find(ZNS_MAP_LIST, code);
  int rc = apply(cx, row, 500);
  if (cx->rest && !(row && row->fault == ZNS_FAULT_FORBIDDEN)) rc = call_status(cx, 500);
  return rc;
}

}  // extern "C"

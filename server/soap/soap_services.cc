/*
** The port's side of the real-time services (soap_services.h). The schema's
** records and the services' records hold the same members; the turns
** between them copy the members and share the texts, and put the records
** of an array in one block, so a request of many rows costs two
** allocations more, not one a row. Every null entry and every count is
** kept, so that the services refuse what the schema's readers let through
** exactly as before.
**
** A request handed over answers later, on a worker's or a job process's
** thread, through the answer table of its call context; the senders here
** write the schema's response (or the typed one) and log a failed send.
*/
#include "soap_services.h"

#include <string.h>

#include "jobsubmit.h"
#include "request_ctx.h"
#include "soap_call.h"
#include "soap_dispatch.h"
#include "soap_handlers.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "wsdl_cache.h"
#include "wsdl_call.h"

namespace {

// Every sender below gets the engine's context through this cast, so cx->conn must hold a struct
// soap whenever one of the port's answer tables is installed.
struct soap* conn_of(call_ctx* cx) { return static_cast<struct soap*>(cx->conn); }

/* An array of n items in one block of records, each made by make(record,
** index) from the source's entry index; a null source entry stays null. A
** null source array stays null (with its count). False when memory runs
** out or a make fails. */
template <typename Out, typename In, typename Make>
bool convert_array(call_ctx* cx, In* const* in, int n, Out*** out, Make make) {
  *out = nullptr;
  // An empty array is a success, not a failure. The callers copy the count themselves, so a null
  // array sent with a count of 2 reaches the other side as null and 2.
  if (in == nullptr || n <= 0) return true;
  // Two blocks serve the whole array, one of pointers and one of records. For n = 3 with entry 1
  // null, items ends as the address of record 0, null, and the address of record 2, while record 1
  // stays unused.
  Out** items = call_new<Out*>(cx, static_cast<size_t>(n));
  Out* records = call_new<Out>(cx, static_cast<size_t>(n));
  if (items == nullptr || records == nullptr) return false;
  for (int i = 0; i < n; i++) {
    // Nothing is written to items[i] here, so the null entry depends on call_new handing out
    // cleared memory.
    if (in[i] == nullptr) continue;
    // A failure leaves *out null, because the array is published only after the last record is
    // made. A caller therefore never sees a half-filled array.
    if (!make(&records[i], in[i])) return false;
    items[i] = &records[i];
  }
  *out = items;
  return true;
}

/* ---- the schema's records into the services' ---- */

bool field_in(svc_field_def* out, const tolvxsd__FieldDefinition* in) {
  // Only the pointer is copied, so the schema's text has to live as long as the service's record
  // does.
  out->fieldName = in->fieldName;
  out->fieldType = static_cast<int>(in->fieldType);
  out->fieldLength = in->fieldLength;
  return true;
}

// The row's array of values is shared as a whole, not just its texts, so a row costs one record
// however many values it has. The count must travel with the pointer, as it is the only length the
// row carries.
bool row_in(svc_data_row* out, const tolvxsd__DataRow* in) {
  out->value = in->value;
  out->valueCount = in->__sizevalue;
  return true;
}

bool var_in(var_value* out, const tolvxsd__TolvernVarValueType* in) {
  out->varName = in->varName;
  out->varValue = in->varValue;
  return true;
}

// The count is stored before the conversion and is not touched again, so it keeps the schema's
// number even when the array is null or memory runs out.
bool vars_in(call_ctx* cx, tolvxsd__TolvernVarValueType* const* in, int n, var_value*** out, int* count) {
  *count = n;
  return convert_array(cx, in, n, out, var_in);
}

// This runs as the make step of an outer convert_array, so the array conversions nest. A table
// adds at most four blocks, two for its fields and two for its rows; three tables cost at most 2 +
// 3 * 4 = 14. The rows are not attempted when the fields fail, and the false result passes up to
// end the outer conversion too.
bool table_in(call_ctx* cx, svc_data_table* out, const tolvxsd__DataTable* in) {
  out->tableName = in->tableName;
  out->tableFieldCount = in->__sizetableFields;
  out->tableRowCount = in->__sizetableRows;
  return convert_array(cx, in->tableFields, in->__sizetableFields, &out->tableFields, field_in) &&
         convert_array(cx, in->tableRows, in->__sizetableRows, &out->tableRows, row_in);
}

/* ---- the services' records into the schema's ---- */

bool field_out(tolvxsd__FieldDefinition* out, const svc_field_def* in) {
  out->fieldName = in->fieldName;
  // This reverses the cast in field_in, so a type number passes through both directions unchanged.
  out->fieldType = static_cast<enum tolvxsd__FieldType>(in->fieldType);
  out->fieldLength = in->fieldLength;
  return true;
}

bool row_out(tolvxsd__DataRow* out, const svc_data_row* in) {
  out->value = in->value;
  out->__sizevalue = in->valueCount;
  // The service's row has no such member, so the schema's is given a fixed 0 instead of a copied
  // value.
  out->reserved = 0;
  return true;
}

bool var_out(tolvxsd__TolvernVarValueType* out, const var_value* in) {
  out->varName = in->varName;
  out->varValue = in->varValue;
  return true;
}

bool table_out(call_ctx* cx, tolvxsd__DataTable* out, const svc_data_table* in) {
  out->tableName = in->tableName;
  out->__sizetableFields = in->tableFieldCount;
  out->__sizetableRows = in->tableRowCount;
  return convert_array(cx, in->tableFields, in->tableFieldCount, &out->tableFields, field_out) &&
         convert_array(cx, in->tableRows, in->tableRowCount, &out->tableRows, row_out);
}

// The list of values is shared with the service's record, so the response has to be sent while the
// service's answer still exists.
bool property_out(tolvxsd__JobPropertyDefinition* out, const svc_job_property* in) {
  out->name = in->name;
  out->values = in->values;
  out->__sizevalues = in->valueCount;
  return true;
}

/* ---- the answers of the schema's responses ---- */

/* The log line of a failed send of a response. */
void send_failed(struct soap* soap, unsigned rid, int rc, const char* what) {
  // The caller's word brings its own trailing space: "params " gives "send params response error",
  // and an empty word gives "send response error". The error number is read from the engine's
  // context, so this has to run before anything else uses that context.
  log_message("##### rid:%u; send %sresponse error %d (%d: %s)", rid, what, rc, soap->errnum,
              socket_error_text(soap->errnum));
}

// The whole response is converted before the first byte is sent, so running out of memory returns
// ZNS_ERR_NO_MEMORY with nothing written to the connection. A failed send returns the engine's own
// code, unlike soap_proc_svc.
int soap_data_svc(call_ctx* cx, svc_response* answer) {
  struct soap* soap = conn_of(cx);
  tolvxsd__GetTolvernServiceResponseType* resp = zsoap_svc_response_of(cx, answer);
  if (resp == nullptr) {
    log_message("rid:%u; failed to allocate memory", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int rc = zsoap_send_data_svc_resp(soap, resp);
  if (rc != 0) send_failed(soap, cx->rid, rc, "");
  return rc;
}

int soap_data_svc_params(call_ctx* cx, svc_params_response* answer) {
  struct soap* soap = conn_of(cx);
  tolvxsd__GetTolvernServiceParamResponseType* resp = zsoap_svc_params_of(cx, answer);
  if (resp == nullptr) {
    log_message("rid:%u; failed to allocate memory", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int rc = zsoap_send_data_svc_params_resp(soap, resp);
  if (rc != 0) send_failed(soap, cx->rid, rc, "params ");
  return rc;
}

int soap_data_svc_vars(call_ctx* cx, svc_vars_response* answer) {
  struct soap* soap = conn_of(cx);
  // This response needs no convert_array: its two name lists have the same form on both sides and
  // are shared with their counts, so the response record is the only allocation.
  auto* resp = call_new<tolvxsd__GetTolvSvcVariablesResponseType>(cx);
  if (resp == nullptr) {
    log_message("rid:%u; failed to allocate memory", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  resp->inputName = answer->inputName;
  resp->__sizeinputName = answer->inputNameCount;
  resp->outputName = answer->outputName;
  resp->__sizeoutputName = answer->outputNameCount;
  resp->svcId = answer->svcId;
  resp->logFile = answer->logFile;
  int rc = zsoap_send_data_svc_vars_resp(soap, resp);
  // This failure is logged in its own form, with the engine's error code beside the system error
  // number, and not through send_failed.
  if (rc != 0) log_message("rid:%u; send vars err %d; gSOAP err %d (%d)", cx->rid, rc, soap->error, soap->errnum);
  return rc;
}

int soap_proc_svc(call_ctx* cx, proc_svc_response* answer) {
  struct soap* soap = conn_of(cx);
  tolvxsd__GetWorkFlowServiceResponseType* resp = zsoap_proc_svc_response_of(cx, answer);
  if (resp == nullptr) {
    log_message("rid:%u; failed to allocate memory", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int rc = zsoap_send_proc_svc_resp(soap, resp);
  if (rc != 0) send_failed(soap, cx->rid, rc, "");
  // The engine's send code goes no further than the log. The caller of a process service sees
  // ZNS_ERR_GENERAL for any failed send, while soap_data_svc passes the code through.
  return rc != 0 ? ZNS_ERR_GENERAL : 0;
}

/* The fault or status the context holds, sent as the port sends every
** error of a request (a REST request's as its JSON error body). */
int soap_error(call_ctx* cx) {
  // The order matters: the fault is first moved from the call context into the engine's context,
  // and the send then works from the engine's context alone.
  struct soap* soap = conn_of(cx);
  zsoap_call_fault(soap, cx);
  return zsoap_send_error(soap);
}

/* ---- the answers typed by a job's WSDL ---- */

int typed_data_svc(call_ctx* cx, svc_response* answer) {
  struct soap* soap = conn_of(cx);
  // The cast relies on zsoap_run_data_svc having stored the request's copy in answer_data together
  // with this answer table. The answer is put into the same copy the request was read from, and
  // that copy is then marshalled as the response.
  auto* copy = static_cast<job_wsdl*>(cx->answer_data);
  if (wsdl_from_data_svc_resp(cx, copy, answer) != 0) {
    log_message("rid:%u; failed to allocate memory for WSDL response", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int rc = wsdl_soap_marshall(soap, copy);
  if (rc != 0) send_failed(soap, cx->rid, rc, "");
  return rc;
}

// It works as typed_data_svc does, on the copy stored by zsoap_run_proc_svc, but reports a failed
// send as ZNS_ERR_GENERAL to match soap_proc_svc.
int typed_proc_svc(call_ctx* cx, proc_svc_response* answer) {
  struct soap* soap = conn_of(cx);
  auto* copy = static_cast<job_wsdl*>(cx->answer_data);
  if (wsdl_from_proc_svc_resp(cx, copy, answer) != 0) {
    log_message("rid:%u; failed to allocate memory for WSDL", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int rc = wsdl_soap_marshall(soap, copy);
  if (rc != 0) send_failed(soap, cx->rid, rc, "");
  return rc != 0 ? ZNS_ERR_GENERAL : 0;
}

/* ---- the rows of the operation table ---- */

int max_num_jobs_op(struct soap* soap, tolvxsd__SendMaxNumJobsRequestType* req,
                    tolvxsd__GetMaxNumJobsResponseType* resp) {
  call_ctx* cx = zsoap_call(soap);
  const zns_services* services = zsoap_services(soap);
  if (cx == nullptr || services == nullptr) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  svc_max_num_request r{};
  // The record is filled only when there is a request. A null request is passed on as null, which
  // leaves the decision about it to the service.
  if (req != nullptr) {
    r.maxNum = req->maxNum;
    r.objType = static_cast<int>(req->objType);
  }
  svc_max_num_response answer{};
  int rc = services->set_max_num(cx, req != nullptr ? &r : nullptr, &answer);
  // The answer starts zeroed and is copied before the result is looked at, so after a failure the
  // response holds zeros or whatever the service had already set, not stale values.
  resp->previousMax = answer.previousMax;
  resp->notYetSet = answer.notYetSet;
  if (rc == 0) return SOAP_OK;
  zsoap_call_fault(soap, cx);
  // If setting the fault left no error code in the engine, SOAP_FAULT is returned in its place, so
  // a failed call can't come back as SOAP_OK.
  return soap->error != SOAP_OK ? soap->error : SOAP_FAULT;
}

int unload_op(struct soap* soap, tolvxsd__SendTolvernServiceUnloadRequestType* req,
              tolvxsd__GetTolvernServiceUnloadResponseType* resp) {
  call_ctx* cx = zsoap_call(soap);
  const zns_services* services = zsoap_services(soap);
  if (cx == nullptr || services == nullptr) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  svc_unload_request r{};
  // The request points at this local when the schema gave a type, so it must stay in scope until
  // the unload call returns. A null svcType stays null, which keeps an absent type distinct from a
  // type of 0.
  int svc_type = 0;
  bool made = true;
  if (req != nullptr) {
    if (req->svcType != nullptr) {
      svc_type = static_cast<int>(*req->svcType);
      r.svcType = &svc_type;
    }
    r.usrJobId = req->usrJobId;
    // The count is set apart from the array, so a count that came with a null array still reaches
    // the service.
    r.unloadSvcCount = req->__sizeunloadSvc;
    made = convert_array(cx, req->unloadSvc, req->__sizeunloadSvc, &r.unloadSvc,
                         [](svc_unload_item* out, const tolvxsd__UnloadServiceDefinition* in) {
                           out->name = in->name;
                           out->svcId = in->svcId;
                           out->flag = in->flag;
                           return true;
                         });
  }
  // The check comes before the service is called, so nothing is unloaded on the strength of a
  // partly converted list.
  if (!made) return soap_receiver_fault(soap, "Out Of Memory", nullptr);
  svc_unload_response answer{};
  int rc = services->unload(cx, req != nullptr ? &r : nullptr, &answer);
  resp->numberKilled = answer.numberKilled;
  resp->numberSchedToUnload = answer.numberSchedToUnload;
  resp->someFailed = answer.someFailed;
  if (rc == 0) return SOAP_OK;
  zsoap_call_fault(soap, cx);
  return soap->error != SOAP_OK ? soap->error : SOAP_FAULT;
}

}  // namespace

// The entries are matched by position: data service, parameters, variables, process service,
// error. A new sender has to go in at the place call_answer gives it.
const call_answer zsoap_soap_answer = {soap_data_svc, soap_data_svc_params, soap_data_svc_vars, soap_proc_svc,
                                       soap_error};
// Only the data-service and process-service answers are typed by the job's WSDL. Descriptions,
// variable lists and errors use the schema's senders in both tables.
const call_answer zsoap_typed_answer = {typed_data_svc, soap_data_svc_params, soap_data_svc_vars,
                                        typed_proc_svc, soap_error};

// Each link from the connection to the services may be null and is tested before the next is
// followed, so callers need only one null test on the result.
const zns_services* zsoap_services(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->server != nullptr && ctx->server->core != nullptr ? ctx->server->core->services
                                                                                   : nullptr;
}

// The command alone decides which schema type the untyped pointer is cast to, so it must match the
// record the dispatcher read. Null means either a null request or no memory; a caller tells them
// apart by testing the pointer it passed in, as zsoap_run_data_svc does.
svc_request* zsoap_svc_request_of(call_ctx* cx, int command, void* request) {
  if (request == nullptr) return nullptr;
  auto* r = call_new<svc_request>(cx);
  if (r == nullptr) return nullptr;
  switch (command) {
    case RTSVC_DESCRIBE: {
      auto* in = static_cast<tolvxsd__SendTolvernServiceParamRequestType*>(request);
      r->serviceName = in->serviceName;
      if (!vars_in(cx, in->varValue, in->__sizevarValue, &r->varValue, &r->varValueCount)) return nullptr;
      return r;
    }
    // A request for variables carries a service name and nothing else, so the other members stay
    // as call_new left them.
    case RTSVC_VARIABLES:
      r->serviceName = static_cast<tolvxsd__SendTolvSvcVariablesRequestType*>(request)->serviceName;
      return r;
    // Every command not named above is read as a run request, so a new command with a different
    // record needs its own case before this one.
    default: {
      auto* in = static_cast<tolvxsd__SendTolvernServiceRequestType*>(request);
      r->serviceName = in->serviceName;
      r->fieldDefinitionCount = in->__sizefieldDefinitions;
      r->dataRowCount = in->__sizedataRows;
      r->timeout = in->timeout;
      // The conversions run in order and stop at the first failure. The record and any arrays
      // already made are not released here, since they belong to the call's memory.
      if (!convert_array(cx, in->fieldDefinitions, in->__sizefieldDefinitions, &r->fieldDefinitions, field_in) ||
          !convert_array(cx, in->dataRows, in->__sizedataRows, &r->dataRows, row_in) ||
          !vars_in(cx, in->varValue, in->__sizevarValue, &r->varValue, &r->varValueCount))
        return nullptr;
      return r;
    }
  }
}

proc_svc_request* zsoap_proc_svc_request_of(call_ctx* cx, tolvxsd__SendWorkFlowServiceRequestType* in) {
  if (in == nullptr) return nullptr;
  auto* r = call_new<proc_svc_request>(cx);
  if (r == nullptr) return nullptr;
  r->jobName = in->jobName;
  r->inDataTableCount = in->__sizeinDataTables;
  // The lambda carries cx because convert_array passes its make step only the record and the
  // source entry, while table_in needs the context to allocate the table's own arrays.
  if (!convert_array(cx, in->inDataTables, in->__sizeinDataTables, &r->inDataTables,
                     [cx](svc_data_table* out, const tolvxsd__DataTable* t) { return table_in(cx, out, t); }) ||
      !vars_in(cx, in->inputs, in->__sizeinputs, &r->inputs, &r->inputCount))
    return nullptr;
  return r;
}

// The counts are copied first and the arrays converted after. A null array thus keeps the count
// the service gave, and a conversion failure drops the whole response instead of sending a
// shortened one.
tolvxsd__GetTolvernServiceResponseType* zsoap_svc_response_of(call_ctx* cx, const svc_response* in) {
  auto* out = call_new<tolvxsd__GetTolvernServiceResponseType>(cx);
  if (out == nullptr) return nullptr;
  out->status = in->status;
  out->__sizefieldDefinitions = in->fieldDefinitionCount;
  out->__sizedataRows = in->dataRowCount;
  out->__sizevarValue = in->varValueCount;
  out->svcId = in->svcId;
  out->logFile = in->logFile;
  if (!convert_array(cx, in->fieldDefinitions, in->fieldDefinitionCount, &out->fieldDefinitions, field_out) ||
      !convert_array(cx, in->dataRows, in->dataRowCount, &out->dataRows, row_out) ||
      !convert_array(cx, in->varValue, in->varValueCount, &out->varValue, var_out))
    return nullptr;
  return out;
}

// Four arrays are converted here, the input and output fields and two lists of properties. The
// input and output names are plain text lists and are shared as they are.
tolvxsd__GetTolvernServiceParamResponseType* zsoap_svc_params_of(call_ctx* cx, const svc_params_response* in) {
  auto* out = call_new<tolvxsd__GetTolvernServiceParamResponseType>(cx);
  if (out == nullptr) return nullptr;
  out->__sizeinFldDefs = in->inFldDefCount;
  out->__sizeoutFldDefs = in->outFldDefCount;
  out->inputName = in->inputName;
  out->__sizeinputName = in->inputNameCount;
  out->outputName = in->outputName;
  out->__sizeoutputName = in->outputNameCount;
  out->__sizepropsJob = in->propsJobCount;
  out->__sizepropsEDP = in->propsEDPCount;
  out->svcId = in->svcId;
  out->logFile = in->logFile;
  if (!convert_array(cx, in->inFldDefs, in->inFldDefCount, &out->inFldDefs, field_out) ||
      !convert_array(cx, in->outFldDefs, in->outFldDefCount, &out->outFldDefs, field_out) ||
      !convert_array(cx, in->propsJob, in->propsJobCount, &out->propsJob, property_out) ||
      !convert_array(cx, in->propsEDP, in->propsEDPCount, &out->propsEDP, property_out))
    return nullptr;
  return out;
}

tolvxsd__GetWorkFlowServiceResponseType* zsoap_proc_svc_response_of(call_ctx* cx, const proc_svc_response* in) {
  auto* out = call_new<tolvxsd__GetWorkFlowServiceResponseType>(cx);
  if (out == nullptr) return nullptr;
  out->__sizeoutDataTables = in->outDataTableCount;
  out->__sizeoutputs = in->outputCount;
  out->svcId = in->svcId;
  out->logFile = in->logFile;
  // The mirror of the request's conversion: cx is captured so that table_out can allocate each
  // table's fields and rows.
  if (!convert_array(cx, in->outDataTables, in->outDataTableCount, &out->outDataTables,
                     [cx](tolvxsd__DataTable* o, const svc_data_table* t) { return table_out(cx, o, t); }) ||
      !convert_array(cx, in->outputs, in->outputCount, &out->outputs, var_out))
    return nullptr;
  return out;
}

int zsoap_run_data_svc(struct soap* soap, int command, void* request) {
  request_ctx* ctx = soap_request_ctx(soap);
  const zns_services* services = zsoap_services(soap);
  if (ctx == nullptr || services == nullptr) {
    soap_receiver_fault(soap, "Internal Server Error", nullptr);
    return -1;
  }
  /* The connection ends with this request's answer, and says so. */
  soap->keep_alive = 0;
  // A REST request keeps this context with the answer table already set in it. The two SOAP
  // branches below replace it with the one zsoap_call returns.
  call_ctx* cx = &ctx->call;
  svc_request* req = nullptr;
  if (ctx->rest != nullptr) {
    /* the REST router prepared the request and its answer table */
    req = static_cast<svc_request*>(request);
  } else if (command == RTSVC_RUN_TYPED) {
    /* a request typed by a job's own WSDL runs as the run request made
    ** from its copy; the copy takes the answer back */
    cx = zsoap_call(soap);
    auto* copy = static_cast<job_wsdl*>(request);
    req = wsdl_to_data_svc_req(cx, copy);
    if (req == nullptr) {
      log_message("rid:%u; out of memory converting WSDL", cx->rid);
      soap_receiver_fault(soap, "Out Of Memory", nullptr);
      return -1;
    }
    // The answer table and its data must be in place before run_data_svc is called, because a
    // worker may send the answer before that call returns.
    cx->answer = &zsoap_typed_answer;
    cx->answer_data = copy;
  } else {
    cx = zsoap_call(soap);
    req = zsoap_svc_request_of(cx, command, request);
    // Only a null result for a non-null request means that memory ran out. A missing request goes
    // on to the service as null.
    if (req == nullptr && request != nullptr) {
      log_message("rid:%u; out of memory", cx->rid);
      soap_receiver_fault(soap, "Out Of Memory", nullptr);
      return -1;
    }
    cx->answer = &zsoap_soap_answer;
  }
  int rc = services->run_data_svc(cx, command, req, nullptr);
  /* a request handed over or queued may be answered and freed already */
  if (rc != 0 && rc != RTSVC_QUEUED) zsoap_call_fault(soap, cx);
  return rc;
}

// The request takes one of the same three routes as in zsoap_run_data_svc. The results differ: a
// missing context or service gives ZNS_ERR_GENERAL and a failed conversion ZNS_ERR_NO_MEMORY,
// where the data-service path returns -1 for both.
int zsoap_run_proc_svc(struct soap* soap, int command, void* request) {
  request_ctx* ctx = soap_request_ctx(soap);
  const zns_services* services = zsoap_services(soap);
  if (ctx == nullptr || services == nullptr) {
    soap_receiver_fault(soap, "Internal Server Error", nullptr);
    return ZNS_ERR_GENERAL;
  }
  /* The connection ends with this request's answer, and says so. */
  soap->keep_alive = 0;
  call_ctx* cx = &ctx->call;
  proc_svc_request* req = nullptr;
  if (ctx->rest != nullptr) {
    req = static_cast<proc_svc_request*>(request);
  } else if (command == RTSVC_PROC_TYPED) {
    cx = zsoap_call(soap);
    auto* copy = static_cast<job_wsdl*>(request);
    req = wsdl_to_proc_svc_req(cx, copy);
    if (req == nullptr) {
      log_message("rid:%u; out of memory converting WSDL", cx->rid);
      soap_receiver_fault(soap, "Out Of Memory", nullptr);
      return ZNS_ERR_NO_MEMORY;
    }
    // As on the data-service path, the table and the copy are set before the hand-over, since the
    // job's process may answer from another thread.
    cx->answer = &zsoap_typed_answer;
    cx->answer_data = copy;
  } else {
    cx = zsoap_call(soap);
    auto* in = static_cast<tolvxsd__SendWorkFlowServiceRequestType*>(request);
    req = zsoap_proc_svc_request_of(cx, in);
    if (req == nullptr && in != nullptr) {
      log_message("rid:%u; out of memory", cx->rid);
      soap_receiver_fault(soap, "Out Of Memory", nullptr);
      return ZNS_ERR_NO_MEMORY;
    }
    cx->answer = &zsoap_soap_answer;
  }
  int rc = services->run_proc_svc(cx, command, req);
  // There is no queued result to leave out here, so every non-zero code is treated as a failure
  // and turned into a fault.
  if (rc != 0) zsoap_call_fault(soap, cx);
  return rc;
}

// Both handlers are local to this unit, so the dispatcher can reach them only through these two
// rows. The other rows of the table are left as they were.
void zsoap_services_install(soap_op_table* ops) {
  ops->max_num_jobs = max_num_jobs_op;
  ops->get_tolvern_service_unload = unload_op;
}

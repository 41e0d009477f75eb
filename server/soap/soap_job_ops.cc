/*
** SOAP handlers of the job status and job log operations. What the back
** ends return is built in the request's SOAP memory, so the response
** records point into it and nothing is released by hand. Every operation
** ends through the job map of soap_handlers.h, which logs the end of the
** request and, on failure, the server code before the fault goes out.
*/
#include "soap_job_ops.h"

#include <limits.h>
#include <string.h>

#include <new>

#include "joblogs.h"
#include "jobstatus.h"
#include "request_ctx.h"
#include "soap_handlers.h"
#include "soap_util.h"

namespace {

/* What a back end receives from the connection. */
struct call {
  // Bound to the request by call_of. Back ends get its address, so the call record has to stay in
  // scope until the back end returns, which a local of the handler does.
  result_alloc ra;
  // Null when the request has no context, no server or no core. Each handler tests it before it
  // touches the request record.
  job_mgr* mgr;
  auth_user* user;
  unsigned rid;
};

call call_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  // Each link is tested before the next is followed, so a request without a context or server
  // yields a null core here.
  zns_core* core = ctx != nullptr && ctx->server != nullptr ? ctx->server->core : nullptr;
  // The core is tested before the address of its jobs member is formed. An address taken through a
  // null core could not be relied on to compare equal to null, and the handlers' test of mgr would
  // miss it.
  call c{{}, core != nullptr ? &core->jobs : nullptr, ctx != nullptr ? ctx->auth_user : nullptr,
         zsoap_rid(soap)};
  zsoap_result_alloc_init(&c.ra, soap);
  return c;
}

/* count records with their defaults (pointers null) in the request's
** memory, or null. */
template <typename T>
T* zeroed(struct soap* soap, size_t count = 1) {
  // With at least one element asked for, a null result means only that memory ran out. data_tables
  // relies on this: a table with 0 fields still gets a non-null array and is not taken for a
  // failure.
  if (count == 0) count = 1;
  T* p = static_cast<T*>(soap_malloc(soap, sizeof(T) * count));
  // soap_malloc hands out raw bytes, so each element is constructed in place. No destructor runs
  // when the request's memory is released, so T must not own anything that needs one.
  for (size_t i = 0; p != nullptr && i < count; i++) new (&p[i]) T();
  return p;
}

/* The end of every job operation: its log lines and, for a code, the fault
** of the job map. */
int finish(struct soap* soap, int code) { return zsoap_job_error(soap, code); }

/* A back end that cannot run: the server has no job manager. */
int no_manager(struct soap* soap) { return finish(soap, ZNS_ERR_GENERAL); }

// An absent time returns false and leaves *to untouched. The caller then stores a null filter,
// which keeps "no filter" distinct from a time of zero.
bool copy_time(const tolvxsd__DateTime* from, zns_date_time* to) {
  if (from == nullptr) return false;
  *to = {from->unixTime, from->year, from->month, from->day, from->hour, from->minute, from->second};
  return true;
}

/* The core's GetJobStatus request over the schema's; times in *times. */
job_status_request status_request(tolvxsd__SendJobStatusRequestType* r, zns_date_time times[4]) {
  // A null r gives an all-default record. The callers do not pass that one on: they test the same
  // pointer again and hand the back end null in its place.
  job_status_request s{};
  if (r == nullptr) return s;
  s.jobId = r->jobId;
  s.startIdx = r->startIdx;
  s.numItems = r->numItems;
  s.filterAccId = r->filterAccId;
  s.filterJobName = r->filterJobName;
  // The filters point into the caller's times array, one fixed slot each, so that array must live
  // until the back end has returned. This is why the handlers declare it beside the request and
  // not in here.
  s.filterStartedBefore = copy_time(r->filterStartedBefore, &times[0]) ? &times[0] : nullptr;
  s.filterStartedAfter = copy_time(r->filterStartedAfter, &times[1]) ? &times[1] : nullptr;
  s.filterEndedBefore = copy_time(r->filterEndedBefore, &times[2]) ? &times[2] : nullptr;
  s.filterEndedAfter = copy_time(r->filterEndedAfter, &times[3]) ? &times[3] : nullptr;
  return s;
}

// Shared by both status operations. d and d->job must not be null; a null result means that an
// allocation failed.
tolvxsd__JobStatusDefinition* status_def(struct soap* soap, const job_status_def* d) {
  tolvxsd__JobStatusDefinition* out = zeroed<tolvxsd__JobStatusDefinition>(soap);
  tolvxsd__ObjectDefinition* job = zeroed<tolvxsd__ObjectDefinition>(soap);
  if (out == nullptr || job == nullptr) return nullptr;
  job->objectName = d->job->objectName;
  // The number is carried over unchanged, so the core's object types and the schema's enumeration
  // must keep the same values.
  job->objectType = static_cast<enum tolvxsd__ObjectType>(d->job->objectType);
  out->job = job;
  out->jobid = d->jobid;
  out->status = d->status;
  out->statusCode = d->statusCode;
  out->timeStart = d->timeStart;
  out->timeStop = d->timeStop;
  out->hasState = d->hasState;
  return out;
}

int get_job_status(struct soap* soap, tolvxsd__SendJobStatusRequestType* req,
                   tolvxsd__GetJobStatusResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  zns_date_time times[4];
  job_status_request s = status_request(req, times);
  job_status_response r{};
  int rc = job_get_status(c.mgr, &c.ra, c.user, c.rid, req != nullptr ? &s : nullptr, &r);
  if (rc == 0 && r.statusCount > 0) {
    resp->status = zeroed<tolvxsd__JobStatusDefinition*>(soap, (size_t)r.statusCount);
    // The array is tested inside the loop, so its failed allocation and that of an entry end the
    // same way, with -2. With 3 jobs and the second entry failing, i = 1 sets rc and the third is
    // never tried.
    for (int i = 0; rc == 0 && i < r.statusCount; i++)
      if (resp->status == nullptr || (resp->status[i] = status_def(soap, r.status[i])) == nullptr) rc = -2;
    // The count is set last, and to 0 after a failure, so a partly filled array is never announced
    // as full.
    resp->__sizestatus = rc == 0 ? r.statusCount : 0;
  }
  return finish(soap, rc);
}

int get_job_status2(struct soap* soap, tolvxsd__SendJobStatus2RequestType* req,
                    tolvxsd__GetJobStatus2ResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  zns_date_time times[4];
  job_status_request s{};
  job_status2_request r2{};
  if (req != nullptr) {
    s = status_request(req->statusRequest, times);
    // A request without the nested statusRequest passes null for it, not the empty s.
    r2 = {req->userJobId, req->filterUserJobId, req->filterStatusCode, req->statusRequest != nullptr ? &s : nullptr};
  }
  job_status2_response r{};
  // Unlike in the other handlers, &r2 is passed even for a missing request, which arrives as an
  // all-default record.
  int rc = job_get_status2(c.mgr, &c.ra, c.user, c.rid, &r2, &r);
  if (rc == 0 && r.statusCount > 0) {
    resp->status = zeroed<tolvxsd__JobStatus2Definition*>(soap, (size_t)r.statusCount);
    for (int i = 0; rc == 0 && i < r.statusCount; i++) {
      const job_status2_def* e = r.status[i];
      // Skipped when the array itself could not be allocated, so the one test of out below covers
      // both cases.
      tolvxsd__JobStatus2Definition* out = resp->status != nullptr ? zeroed<tolvxsd__JobStatus2Definition>(soap) : nullptr;
      if (out == nullptr || (out->jobStatus = status_def(soap, e->jobStatus)) == nullptr) {
        rc = -2;
        break;
      }
      out->stateFile = e->stateFile;
      out->logFile = e->logFile;
      out->userName = e->userName;
      if (e->metaDataCount > 0) {
        out->metaData = zeroed<tolvxsd__TolvernVarValueType*>(soap, (size_t)e->metaDataCount);
        for (int k = 0; out->metaData != nullptr && k < e->metaDataCount; k++) {
          tolvxsd__TolvernVarValueType* v = zeroed<tolvxsd__TolvernVarValueType>(soap);
          if (v == nullptr) break;
          v->varName = e->metaData[k]->varName;
          v->varValue = e->metaData[k]->varValue;
          // The size doubles as the write index, starting from the 0 that zeroed gave it, so it
          // counts only the pairs really stored.
          out->metaData[out->__sizemetaData++] = v;
        }
        // Catches a missing array and a missing pair alike: with 3 pairs and the third allocation
        // failing, 2 differs from 3 and rc becomes -2. The loop's own condition then stops the
        // outer pass.
        if (out->__sizemetaData != e->metaDataCount) rc = -2;
      }
      resp->status[i] = out;
    }
    resp->__sizestatus = rc == 0 ? r.statusCount : 0;
  }
  return finish(soap, rc);
}

int get_executing_job_info(struct soap* soap, tolvxsd__SendExecutingJobInfoRequestType* req,
                           tolvxsd__GetExecutingJobInfoResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  exec_job_info_request r{};
  if (req != nullptr) r = {req->jobId, req->infoFlag};
  return finish(soap, job_get_exec_info(c.mgr, &c.ra, c.user, c.rid, req != nullptr ? &r : nullptr,
                                        &resp->infoXML));
}

int get_job_log(struct soap* soap, tolvxsd__SendJobLogRequestType* req, tolvxsd__GetJobLogResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  job_log_request r{};
  if (req != nullptr) r = {req->jobId, req->filePath, req->getStats, req->chunkIdx};
  job_log_response out{};
  int rc = job_get_file(c.mgr, &c.ra, c.user, c.rid, req != nullptr ? &r : nullptr, &out);
  // Must come before the cast to int below, which could turn a larger size into a negative or
  // shortened one.
  if (rc == 0 && out.dataSize > (size_t)INT_MAX) rc = ZNS_ERR_GENERAL; /* more than one message holds */
  if (rc == 0) {
    resp->fileName = out.fileName;
    // The response takes the back end's buffer itself, without a copy, so the buffer has to last
    // until the response is sent.
    resp->data.__ptr = out.data;
    resp->data.__size = (int)out.dataSize;
    resp->nextchunkIdx = out.nextchunkIdx;
  }
  return finish(soap, rc);
}

/* The schema's tables of a parameter response side. */
tolvxsd__DataTable** data_tables(struct soap* soap, job_data_table** tables, int count) {
  // Callers pass a count above 0 and read null as out of memory. If this first allocation fails,
  // the loop is skipped and null is returned.
  tolvxsd__DataTable** out = zeroed<tolvxsd__DataTable*>(soap, (size_t)count);
  for (int i = 0; out != nullptr && i < count; i++) {
    const job_data_table* t = tables[i];
    tolvxsd__DataTable* d = zeroed<tolvxsd__DataTable>(soap);
    tolvxsd__FieldDefinition** fields = zeroed<tolvxsd__FieldDefinition*>(soap, (size_t)t->tableFieldsCount);
    if (d == nullptr || fields == nullptr) return nullptr;
    d->tableName = t->tableName;
    for (int k = 0; k < t->tableFieldsCount; k++) {
      tolvxsd__FieldDefinition* f = zeroed<tolvxsd__FieldDefinition>(soap);
      if (f == nullptr) return nullptr;
      f->fieldName = t->tableFields[k]->fieldName;
      f->fieldType = static_cast<enum tolvxsd__FieldType>(t->tableFields[k]->fieldType);
      /* The operation reports no field length; the WSDL pages and the REST
      ** metadata take the lengths the job gives. */
      f->fieldLength = -1;
      fields[k] = f;
    }
    // Size and array are attached only once every field exists; any earlier failure returns null
    // for the whole side.
    d->__sizetableFields = t->tableFieldsCount;
    d->tableFields = fields;
    out[i] = d;
  }
  return out;
}

int work_flow_job_params(struct soap* soap, tolvxsd__SendWorkFlowJobParamsRequestType* req,
                         tolvxsd__GetWorkFlowJobParamsResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  // Declared outside the block below because r keeps its address until job_get_params returns.
  job_object obj{};
  job_params_request r{};
  if (req != nullptr) {
    if (req->object != nullptr) obj = {req->object->objectName, static_cast<int>(req->object->objectType)};
    r = {req->object != nullptr ? &obj : nullptr, req->reserved1};
  }
  job_params_response out{};
  int rc = job_get_params(c.mgr, &c.ra, c.user, c.rid, nullptr, nullptr, req != nullptr ? &r : nullptr, &out);
  if (rc == 0) {
    // A side without tables is not converted and is no failure; its pointer stays as it was. A
    // failure on this side does not skip the other, but rc keeps its -2.
    if (out.inDataTablesCount > 0 &&
        (resp->inDataTables = data_tables(soap, out.inDataTables, out.inDataTablesCount)) == nullptr)
      rc = -2;
    if (out.outDataTablesCount > 0 &&
        (resp->outDataTables = data_tables(soap, out.outDataTables, out.outDataTablesCount)) == nullptr)
      rc = -2;
  }
  // Counts are published only when both sides were built. If the input tables succeed and the
  // output tables fail, the response already holds a pointer, so the other branch resets the whole
  // record.
  if (rc == 0) {
    resp->__sizeinDataTables = out.inDataTablesCount;
    resp->__sizeoutDataTables = out.outDataTablesCount;
    resp->__sizeinputName = out.inputNameCount;
    // The names need no conversion, so the back end's array goes into the response as it is,
    // unlike the tables.
    resp->inputName = out.inputName;
    resp->__sizeoutputName = out.outputNameCount;
    resp->outputName = out.outputName;
  } else {
    *resp = tolvxsd__GetWorkFlowJobParamsResponseType();
  }
  return finish(soap, rc);
}

int delete_job_log(struct soap* soap, tolvxsd__SendDeleteJobLogRequestType* req,
                   tolvxsd__GetDeleteJobLogResponseType* resp) {
  call c = call_of(soap);
  if (c.mgr == nullptr) return no_manager(soap);
  delete_job_log_request r{};
  if (req != nullptr) r.jobId = req->jobId;
  // The back end writes its status text straight into the response.
  return finish(soap, job_delete_log(c.mgr, &c.ra, c.user, c.rid, req != nullptr ? &r : nullptr, &resp->status));
}

}  // namespace

// Sets only these six entries and leaves the rest of the table alone, so it can share a table with
// other operations. The test installs it into an empty table and restores the saved one
// afterwards.
void zsoap_job_ops_install(soap_op_table* ops) {
  ops->get_job_status = get_job_status;
  ops->get_job_status2 = get_job_status2;
  ops->get_executing_job_info = get_executing_job_info;
  ops->get_job_log = get_job_log;
  ops->work_flow_job_params = work_flow_job_params;
  ops->delete_job_log = delete_job_log;
}

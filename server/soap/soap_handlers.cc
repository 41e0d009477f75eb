/*
** The operation handlers: each takes the connection's request_ctx, builds
** the result allocator over the connection's memory, calls one back end of
** the server core with the caller's user and the rid, and passes the code
** through its operation's map. The schema's records are turned into the
** back ends' records on the way in and back on the way out, in the
** connection's memory. The maps, the fault log and the error sender follow.
*/
#include "soap_handlers.h"

#include <stdio.h>
#include <string.h>

#include "accounts.h"
#include "acl.h"
#include "code_maps.h"
#include "job_mgr.h"
#include "jobsubmit.h"
#include "objlist.h"
#include "security.h"
#include "rest_port.h"
#include "soap_call.h"
#include "soap_server.h"
#include "soap_util.h"
#include "wsdl_cache.h"

namespace {

// The ra_ functions are the callbacks of the result allocator. The context holds the gSOAP engine
// struct, so whatever a back end allocates for its result lives in that engine's managed memory
// and can be linked into the response without another copy.
void* ra_allocate(const result_alloc* ra, size_t size) {
  return soap_malloc(static_cast<struct soap*>(ra->context), size);
}

// A null text gives null, so an absent optional string stays absent in the answer instead of
// becoming an empty one.
char* ra_duplicate(const result_alloc* ra, const char* text) {
  return text ? soap_strdup(static_cast<struct soap*>(ra->context), text) : nullptr;
}

// Does nothing on purpose: blocks from soap_malloc belong to the engine and go when it clears its
// managed memory. A response may still point at a block when a back end releases it, so freeing
// here would break serialisation.
void ra_release(const result_alloc*, void*) {}

/* What every handler starts from. */
struct call {
  // Null when the engine carries no request context; core is then null as well, because begin
  // reaches it through the context.
  request_ctx* ctx;
  zns_core* core;
  // Keeps a pointer to the engine, not to this struct, so returning a call by value leaves it
  // valid.
  result_alloc ra;
  unsigned rid;
};

// Must run before the back end is called and before an error function maps a code. A context
// without a server gives a null core, which the job and list handlers turn into
// ZNS_ERR_BAD_REQUEST.
call begin(struct soap* soap) {
  call c{};
  c.ctx = soap_request_ctx(soap);
  c.core = c.ctx && c.ctx->server ? c.ctx->server->core : nullptr;
  zsoap_result_alloc_init(&c.ra, soap);
  c.rid = c.ctx ? c.ctx->rid : 0;
  // Clears what an earlier step left behind. The error functions let an error already set in the
  // engine win over the back end's code, so a stale value would be reported in place of the real
  // result.
  soap->error = SOAP_OK;
  return c;
}

auth_user* user_of(const call& c) { return c.ctx ? c.ctx->auth_user : nullptr; }
// The security handlers do not test the core themselves; a missing one reaches the sec_ functions
// as a null manager.
security_mgr* security_of(const call& c) { return c.core ? c.core->security : nullptr; }

// Without a context the request counts as SOAP, so faults keep their SOAP form.
bool is_rest(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx && ctx->rest;
}

/* An array of n zeroed items in the connection's memory (null for none). */
template <typename T>
T* soap_array(struct soap* soap, int n) {
  // Null therefore has two meanings, no items or no memory. Callers tell them apart by the count:
  // null with a count of 0 is a valid empty array, null with a count of 3 is a failed allocation.
  if (n <= 0) return nullptr;
  T* items = static_cast<T*>(soap_malloc(soap, sizeof(T) * static_cast<size_t>(n)));
  // soap_malloc does not clear its blocks. Zeroing makes unset pointers read as null, which the
  // conversion loops depend on when they skip nil items. T has to be a plain struct or pointer, as
  // no constructor runs.
  if (items) memset(static_cast<void*>(items), 0, sizeof(T) * static_cast<size_t>(n));
  return items;
}

/* The request inputs in the back ends' form. */
var_value** var_values(struct soap* soap, int n, tolvxsd__TolvernVarValueType** items) {
  // Only the records are new; names and values still point into the request. The result keeps the
  // request's positions, so with items {a, nil, b} it is {a, null, b} and the count stays 3.
  var_value** out = soap_array<var_value*>(soap, n);
  for (int i = 0; out && i < n; i++) {
    if (!items[i]) continue; /* a nil item stays null; the back end refuses it */
    out[i] = soap_array<var_value>(soap, 1);
    // Dropping the whole array lets the caller see null with a positive count, which it reports as
    // ZNS_ERR_NO_MEMORY; a half-filled array would look like nil items.
    if (!out[i]) return nullptr;
    out[i]->varName = items[i]->varName;
    out[i]->varValue = items[i]->varValue;
  }
  return out;
}

/* ---- job operations ---- */

int run_tolvern_job(struct soap* soap, tolvxsd__SendRunTolvernJobRequestType* req,
                    tolvxsd__GetRunTolvernJobResponseType* resp) {
  // Passes the address of the context's user slot where the other handlers pass the user itself,
  // because the job takes ownership. Code added after job_run_batch must not expect ctx->auth_user
  // to be set.
  call c = begin(soap);
  if (!req || !c.core || !c.ctx) return zsoap_job_error(soap, ZNS_ERR_BAD_REQUEST);
  run_tolvern_job_request r{};
  r.job = req->job;
  r.genStats = req->genStats;
  // An empty table array reaches the back end as null, whatever pointer the reader left there.
  r.inDataTables = req->__sizeinDataTables > 0 ? req->inDataTables : nullptr;
  r.varValueCount = req->__sizevarValue;
  r.varValue = var_values(soap, req->__sizevarValue, req->varValue);
  if (req->__sizevarValue > 0 && !r.varValue) return zsoap_job_error(soap, ZNS_ERR_NO_MEMORY);
  r.reserved1 = req->reserved1;
  run_job_response out{};
  /* the job takes the connection's user over and clears the slot */
  int rc = job_run_batch(&c.core->jobs, &c.ra, &c.ctx->auth_user, c.rid, &r, &out);
  // Copied before the code is looked at. As out starts zeroed, a failed run leaves these fields
  // empty unless the back end filled them.
  resp->jobId = out.jobId;
  resp->logFile = out.logFile;
  return zsoap_job_error(soap, rc);
}

// Works like run_tolvern_job, except that the user is only lent to the back end and stays in the
// context.
int run_profile_job(struct soap* soap, tolvxsd__SendRunProfileJobRequestType* req,
                    tolvxsd__GetRunProfileJobResponseType* resp) {
  call c = begin(soap);
  if (!req || !c.core) return zsoap_job_error(soap, ZNS_ERR_BAD_REQUEST);
  run_profile_job_request r{};
  r.jobName = req->jobName;
  r.reportName = req->reportName;
  r.description = req->description;
  r.append = req->append;
  r.inDataTables = req->__sizeinDataTables > 0 ? req->inDataTables : nullptr;
  r.varValueCount = req->__sizevarValue;
  r.varValue = var_values(soap, req->__sizevarValue, req->varValue);
  if (req->__sizevarValue > 0 && !r.varValue) return zsoap_job_error(soap, ZNS_ERR_NO_MEMORY);
  r.reserved1 = req->reserved1;
  run_job_response out{};
  int rc = job_run_profile(&c.core->jobs, &c.ra, user_of(c), c.rid, &r, &out);
  resp->jobId = out.jobId;
  resp->logFile = out.logFile;
  return zsoap_job_error(soap, rc);
}

int terminate_job(struct soap* soap, tolvxsd__SendTerminateJobRequestType* req,
                  tolvxsd__GetTerminateJobResponseType* resp) {
  call c = begin(soap);
  if (!req || !c.core) return zsoap_job_error(soap, ZNS_ERR_BAD_REQUEST);
  // The values are matched to the struct's fields by position, so this line has to change together
  // with the field order of terminate_job_request.
  terminate_job_request r{req->jobId, req->killProc, req->waitTime};
  char* status = nullptr;
  int rc = job_terminate(&c.core->jobs, &c.ra, user_of(c), c.rid, &r, &status);
  resp->status = status;
  return zsoap_job_error(soap, rc);
}

int unload_processes(struct soap* soap, char* request, char** answer) {
  (void)request; /* the request text is not used */
  call c = begin(soap);
  if (!c.core) return zsoap_job_error(soap, ZNS_ERR_BAD_REQUEST);
  // The back end returns its answer through an untyped pointer; it is handed on as the text of the
  // response element and stays null if nothing was set.
  void* out = nullptr;
  int rc = job_unload_processes(&c.core->jobs, &c.ra, user_of(c), c.rid, &out);
  *answer = static_cast<char*>(out);
  return zsoap_job_error(soap, rc);
}

/* ---- security operations ---- */

sec_account* account_in(struct soap* soap, tolvxsd__ZnsAccount* in) {
  // Null stands for a missing account as well as for a failed allocation. The id is shared with
  // the request, not copied.
  if (!in) return nullptr;
  sec_account* a = soap_array<sec_account>(soap, 1);
  if (a) {
    a->id = in->accId;
    a->type = static_cast<int>(in->accType);
  }
  return a;
}

// Turns the back end's flat array of accounts, each with its own permissions, into the arrays of
// pointers that the schema uses. Strings are shared with the back end's result, which was
// allocated through c.ra and so lives as long as the response.
int list_accounts(struct soap* soap, tolvxsd__SendListAccountsRequestType* req,
                  tolvxsd__GetListAccountsResponseType* resp) {
  call c = begin(soap);
  if (!req) return zsoap_security_error(soap, ZNS_ERR_BAD_REQUEST);
  sec_list_accounts_req r{static_cast<int>(req->accType), req->accId};
  sec_list_accounts_resp* out = nullptr;
  int rc = sec_list_accounts(security_of(c), &c.ra, user_of(c), c.rid, &r, &out);
  if (rc == 0 && out) {
    resp->__sizeaccList = out->count;
    resp->accList = soap_array<tolvxsd__ZnsAccount*>(soap, out->count);
    for (int i = 0; i < out->count; i++) {
      const sec_account_perms& a = out->accounts[i];
      tolvxsd__ZnsAccount* acc = soap_array<tolvxsd__ZnsAccount>(soap, 1);
      tolvxsd__CmdPermElement** perms = soap_array<tolvxsd__CmdPermElement*>(soap, a.count);
      // The null list is tested inside the loop, so an empty result is no error. Likewise an
      // account with 0 permissions has a null perms array and passes, while one with 2 permissions
      // and a null array ends in the out of memory code -2.
      if (!resp->accList || !acc || (a.count > 0 && !perms)) return zsoap_security_error(soap, -2);
      acc->accId = a.id;
      acc->accType = static_cast<enum tolvxsd__AccountType>(a.type);
      acc->__sizeperms = a.count;
      acc->perms = perms;
      for (int k = 0; k < a.count; k++) {
        perms[k] = soap_array<tolvxsd__CmdPermElement>(soap, 1);
        if (!perms[k]) return zsoap_security_error(soap, -2);
        perms[k]->permDescr = a.perms[k].description;
        perms[k]->permBit = static_cast<enum tolvxsd__CmdPermBit>(a.perms[k].position);
        perms[k]->bitVal = static_cast<enum tolvxsd__AccessValue>(a.perms[k].access);
      }
      resp->accList[i] = acc;
    }
  }
  return zsoap_security_error(soap, rc);
}

// A request without an account is not refused here: the back end gets a null account and a count
// of 0 and decides on the code.
int set_permissions(struct soap* soap, tolvxsd__SendSetPermissionsRequestType* req,
                    tolvxsd__GetSetPermissionsResponseType* resp) {
  call c = begin(soap);
  sec_set_perms_req r{};
  tolvxsd__ZnsAccount* in = req ? req->account : nullptr;
  r.account = account_in(soap, in);
  if (in) {
    r.count = in->__sizeperms;
    r.perms = soap_array<sec_cmd_perm*>(soap, in->__sizeperms);
    for (int i = 0; r.perms && i < in->__sizeperms; i++) {
      // A nil element keeps its place as a null pointer, so the count still matches the array the
      // back end walks.
      if (!in->perms[i]) continue;
      r.perms[i] = soap_array<sec_cmd_perm>(soap, 1);
      if (!r.perms[i]) return zsoap_security_error(soap, -2);
      r.perms[i]->description = in->perms[i]->permDescr;
      r.perms[i]->position = static_cast<int>(in->perms[i]->permBit);
      r.perms[i]->access = static_cast<int>(in->perms[i]->bitVal);
    }
  }
  char* status = nullptr;
  int rc = sec_set_permissions(security_of(c), &c.ra, user_of(c), c.rid, &r, &status);
  resp->status = status;
  return zsoap_security_error(soap, rc);
}

int delete_account(struct soap* soap, tolvxsd__SendDeleteAccountRequestType* req,
                   tolvxsd__GetDeleteAccountResponseType* resp) {
  call c = begin(soap);
  sec_delete_account_req r{account_in(soap, req ? req->account : nullptr)};
  char* status = nullptr;
  int rc = sec_delete_account(security_of(c), &c.ra, user_of(c), c.rid, &r, &status);
  resp->status = status;
  return zsoap_security_error(soap, rc);
}

// Shared by get_acl and set_acl. The schema's object type is carried over as a plain number, so
// both enumerations need the same values.
acl_object* object_in(struct soap* soap, tolvxsd__ObjectDefinition* in) {
  if (!in) return nullptr;
  acl_object* o = soap_array<acl_object>(soap, 1);
  if (o) {
    o->name = in->objectName;
    o->kind = static_cast<int>(in->objectType);
  }
  return o;
}

int get_acl(struct soap* soap, tolvxsd__SendGetACLRequestType* req,
            tolvxsd__GetGetACLResponseType* resp) {
  call c = begin(soap);
  get_acl_request r{object_in(soap, req ? req->object : nullptr)};
  get_acl_result out{};
  int rc = sec_get_acl(security_of(c), &c.ra, user_of(c), c.rid, &r, &out);
  // The result is converted only on success; after a failure resp->acl is left as it was and the
  // code alone decides the answer.
  if (rc == 0) {
    tolvxsd__ACList* acl = soap_array<tolvxsd__ACList>(soap, 1);
    tolvxsd__ObjectDefinition* obj = soap_array<tolvxsd__ObjectDefinition>(soap, 1);
    tolvxsd__ACElement** aces = soap_array<tolvxsd__ACElement*>(soap, out.ace_count);
    // An object without access entries is valid: ace_count 0 gives a null array and passes, and
    // only a null array with a positive count means lack of memory.
    if (!acl || !obj || (out.ace_count > 0 && !aces)) return zsoap_security_error(soap, -2);
    obj->objectName = out.object.name;
    obj->objectType = static_cast<enum tolvxsd__ObjectType>(out.object.kind);
    acl->object = obj;
    acl->ownerId = out.owner_id;
    acl->__sizeACEs = out.ace_count;
    acl->ACEs = aces;
    for (int i = 0; i < out.ace_count; i++) {
      aces[i] = soap_array<tolvxsd__ACElement>(soap, 1);
      if (!aces[i]) return zsoap_security_error(soap, -2);
      aces[i]->accId = out.aces[i].id;
      aces[i]->perm = static_cast<enum tolvxsd__AccessValue>(out.aces[i].access);
    }
    resp->acl = acl;
  }
  return zsoap_security_error(soap, rc);
}

int set_acl(struct soap* soap, tolvxsd__SendSetACLRequestType* req,
            tolvxsd__GetSetACLResponseType* resp) {
  call c = begin(soap);
  set_acl_request r{};
  tolvxsd__ACList* in = req ? req->acl : nullptr;
  // Declared outside the block below because r.acl points to it during sec_set_acl. It lives on
  // the stack, so the pointer is good for that call only; without an ACL in the request r.acl
  // stays null.
  acl_data data{};
  if (in) {
    data.object = object_in(soap, in->object);
    data.owner_id = in->ownerId;
    data.ace_count = in->__sizeACEs;
    data.aces = soap_array<acl_ace*>(soap, in->__sizeACEs);
    for (int i = 0; data.aces && i < in->__sizeACEs; i++) {
      if (!in->ACEs[i]) continue;
      data.aces[i] = soap_array<acl_ace>(soap, 1);
      if (!data.aces[i]) return zsoap_security_error(soap, -2);
      data.aces[i]->id = in->ACEs[i]->accId;
      data.aces[i]->access = static_cast<int>(in->ACEs[i]->perm);
    }
    r.acl = &data;
  }
  char* status = nullptr;
  int rc = sec_set_acl(security_of(c), &c.ra, user_of(c), c.rid, &r, &status);
  resp->status = status;
  return zsoap_security_error(soap, rc);
}

/* ---- object lists ---- */

int object_list(struct soap* soap, int kind, const int* check_access,
                tolvxsd__GetObjectListResponseType* resp) {
  // Both list operations end here. The two WSDL kinds are answered from the job WSDL cache, after
  // being translated to the service kind the cache is asked by; the other kinds go to
  // obj_list_check with the caller's user.
  call c = begin(soap);
  if (!c.core) return zsoap_list_error(soap, ZNS_ERR_BAD_REQUEST);
  if (kind == OBJ_DATASVCWSDL || kind == OBJ_PROCSVCWSDL) {
    /* the names of the job WSDL cache */
    int service_kind = kind == OBJ_DATASVCWSDL ? OBJ_TOLVSERVICE : OBJ_PROCSERVICE;
    obj_list_result names{0, nullptr};
    int rc = wsdl_list_names(zsoap_call(soap), service_kind, &names);
    resp->__sizeobjectName = names.count;
    resp->objectName = names.names;
    return zsoap_list_error(soap, rc);
  }
  obj_list_request r{kind, check_access};
  obj_list_result out{0, nullptr};
  int rc = obj_list_check(c.core, &c.ra, user_of(c), c.rid, &r, &out);
  if (rc == 0) {
    resp->__sizeobjectName = out.count;
    resp->objectName = out.names;
  }
  return zsoap_list_error(soap, rc);
}

int get_object_list(struct soap* soap, enum tolvxsd__ObjectType type,
                    tolvxsd__GetObjectListResponseType* resp) {
  // This older form of the request has no access filter, hence the null check_access.
  return object_list(soap, static_cast<int>(type), nullptr, resp);
}

int get_object_list2(struct soap* soap, tolvxsd__SendObjectListRequest2Type* req,
                     tolvxsd__GetObjectListResponseType* resp) {
  if (!req) {
    // Called only for its side effect of clearing soap->error; otherwise zsoap_list_error could
    // return an older error instead of the bad request.
    begin(soap);
    return zsoap_list_error(soap, ZNS_ERR_BAD_REQUEST);
  }
  return object_list(soap, static_cast<int>(req->objType), req->checkAccess, resp);
}

/* ---- maps (the rows are the core's, code_maps.h) ---- */

int set_fault(struct soap* soap, int kind, const char* text, const char* detail) {
  // Sender faults blame the request, receiver faults the server. Any kind other than
  // ZNS_FAULT_SENDER becomes a receiver fault.
  if (kind == ZNS_FAULT_SENDER) return soap_sender_fault(soap, text, detail);
  return soap_receiver_fault(soap, text, detail);
}

/* Applies one row (or the fallback for an unlisted code) and gives the
** engine error. rest_status 0 keeps the fault for REST requests too. */
int apply(struct soap* soap, const zns_code_row* row, int fallback_rest_status) {
  // Tested before soap->error, so a refusal ends as 403 even when the back end has already set a
  // fault. No fault text is built for it.
  if (row && row->fault == ZNS_FAULT_FORBIDDEN) return soap->error = 403;
  if (soap->error) return soap->error; /* the back end's own fault wins */
  if (!row) {
    soap_receiver_fault(soap, SOAP_FAULT_REQUEST_FAILED, nullptr);
    // For a code without a row, a REST job request ends with 500, since zsoap_job_error passes
    // 500, while a REST security request keeps the engine's fault code, since zsoap_security_error
    // passes 0. SOAP requests keep the fault code in both cases.
    if (is_rest(soap) && fallback_rest_status) soap->error = fallback_rest_status;
    return soap->error;
  }
  set_fault(soap, row->fault, row->text, row->detail);
  // The fault is set first and only the error number is replaced, so the text and detail remain
  // available to whoever writes the REST answer.
  if (is_rest(soap) && row->rest_status) soap->error = row->rest_status;
  return soap->error;
}

}  // namespace

// The allocator stores the bare engine pointer, so it must not be used after the engine is gone or
// its managed memory was cleared.
void zsoap_result_alloc_init(result_alloc* ra, struct soap* soap) {
  ra->allocate = ra_allocate;
  ra->duplicate = ra_duplicate;
  ra->release = ra_release;
  ra->context = soap;
}

// Fills only the operations implemented here; other entries of the table stay as the caller left
// them.
void zsoap_handlers_install(soap_op_table* ops) {
  ops->run_tolvern_job = run_tolvern_job;
  ops->run_profile_job = run_profile_job;
  ops->terminate_job = terminate_job;
  ops->unload_processes = unload_processes;
  ops->list_accounts = list_accounts;
  ops->set_permissions = set_permissions;
  ops->delete_account = delete_account;
  ops->get_acl = get_acl;
  ops->set_acl = set_acl;
  ops->get_object_list = get_object_list;
  ops->get_object_list2 = get_object_list2;
}

// The handlers return through one of these error functions exactly once, on success too, because
// the line that closes the request in the log is written here. A second call would log the request
// as finished twice.
int zsoap_job_error(struct soap* soap, int code) {
  unsigned rid = zsoap_rid(soap);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (code == 0) return 0;
  log_message("rid:%u; ZNS error %d", rid, code);
  return apply(soap, zns_code_find(ZNS_MAP_JOB, code), 500);
}

int zsoap_security_error(struct soap* soap, int code) {
  unsigned rid = zsoap_rid(soap);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (code == 0) return 0;
  log_message("rid:%u; ZNS error %d. Sending SOAP Fault...", rid, code);
  // The 0 means that an unlisted code gets no HTTP status of its own.
  return apply(soap, zns_code_find(ZNS_MAP_SECURITY, code), 0);
}

int zsoap_list_error(struct soap* soap, int code) {
  unsigned rid = zsoap_rid(soap);
  bool rest = is_rest(soap);
  // A REST list request gets no closing line from here, unlike the job and security functions,
  // which log it for both kinds of request.
  if (!rest) log_message("<<<<< rid:%u; finished processing request", rid);
  if (code == 0) return 0;
  log_message("rid:%u; ZNS error %d", rid, code);
  const zns_code_row* row = zns_code_find(ZNS_MAP_LIST, code);
  int rc = apply(soap, row, 500);
  // REST list failures are reduced to two results, 403 for a forbidden row and 500 for the rest.
  // This also replaces a status taken from the row and an error the back end had set.
  if (rest && !(row && row->fault == ZNS_FAULT_FORBIDDEN)) rc = soap->error = 500;
  return rc;
}

int zsoap_wsdl_gen_error(struct soap* soap, int code) {
  // Tested before the code, so an error already in the engine is returned even when code is 0.
  if (soap->error) return soap->error;
  if (code == 0) return 0;
  const zns_code_row* row = zns_code_find(ZNS_MAP_WSDL_GEN, code);
  if (row) apply(soap, row, 0);
  // Reached without an error when the code has no row; the general failure text then makes sure
  // that a nonzero code never returns as success.
  if (!soap->error) soap_receiver_fault(soap, SOAP_FAULT_REQUEST_FAILED, nullptr);
  return soap->error;
}

// Records the failure of one item as a "name :: reason" entry, so that a list can carry errors
// next to its other entries. The caller's list and count change only when both allocations
// succeed; otherwise the entry is just logged.
void zsoap_wsdl_gen_item_error(struct soap* soap, char*** list, int* count, const char* name,
                              int code) {
  const char* reason = nullptr;
  // A fault text already in the engine is preferred, being more specific than the wording chosen
  // by code; an empty one does not count.
  if (soap->fault) {
    const char** text = soap_faultstring(soap);
    if (text && *text && **text) reason = *text;
  }
  if (!reason) {
    switch (code) {
      case -2:
        reason = "Out Of Memory";
        break;
      case -18:
        reason = "Access Denied";
        break;
      case -6:
        reason = "Object Not Found";
        break;
      default:
        reason = SOAP_FAULT_REQUEST_FAILED;
    }
  }
  // The 5 covers the separator " :: " with 4 characters and the closing null. For "job" and
  // "Access Denied" this gives 3 + 13 + 5 = 21 bytes.
  size_t size = strlen(name ? name : "") + strlen(reason) + 5;
  char* item = static_cast<char*>(soap_malloc(soap, size));
  // Engine memory cannot be grown in place, so each entry gets a new pointer array one longer.
  // With a count of 2, three slots are allocated, two copied and the new item goes to index 2. The
  // old array remains until the engine clears its memory.
  char** grown = static_cast<char**>(soap_malloc(soap, sizeof(char*) * (*count + 1)));
  if (!item || !grown) {
    log_message("rid:%u; failed to alloc err item %d: %s", zsoap_rid(soap), *count, name ? name : "");
    return;
  }
  snprintf(item, size, "%s :: %s", name ? name : "", reason);
  // The guard allows a null list as long as the count is 0.
  if (*count > 0) memcpy(grown, *list, sizeof(char*) * *count);
  grown[*count] = item;
  *list = grown;
  (*count)++;
}

void zsoap_log_fault(struct soap* soap) {
  // An engine that was never initialised, or was already torn down, has no usable fault fields, so
  // the state is checked before anything else is read.
  if (!soap || (soap->state != SOAP_INIT && soap->state != SOAP_COPY)) {
    log_message("Error: soap struct state not initialized");
    return;
  }
  if (!soap->error) return;
  // Lets the engine derive code and text from soap->error where no fault was filled in yet, so a
  // bare error number also gets a readable line.
  soap_set_fault(soap);
  char lead[32];
  // Version 1 gives "SOAP 1.1" and 2 gives "SOAP 1.2"; with version 0 no envelope version is known
  // and the error number is shown instead, such as "Error 403".
  if (soap->version)
    snprintf(lead, sizeof lead, "SOAP 1.%d", soap->version);
  else
    snprintf(lead, sizeof lead, "Error %d", soap->error);
  const char** code = soap_faultcode(soap);
  // Subcodes exist only in SOAP 1.2; for other versions the log shows "no subcode".
  const char* subcode = soap->version == 2 ? soap_fault_subcode(soap) : nullptr;
  const char* text = soap_fault_string(soap);
  const char* detail = soap_fault_detail(soap);
  log_message("%s fault: %s [%s]\n\"%s\"\nDetail: %s", lead, code && *code ? *code : "",
              subcode ? subcode : "no subcode", text ? text : "[no reason]",
              detail ? detail : "[no detail]");
}

int zsoap_send_error(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx && ctx->rest) {
    // A content type already set to the REST error type means the error answer was prepared
    // earlier, so nothing is sent from here and the engine's error is passed back.
    if (soap->http_content && strcmp(soap->http_content, REST_ERROR_TYPE) == 0) return soap->error;
    return zsoap_rest_send_error(soap, zsoap_failure_status(soap), -1, nullptr);
  }
  int rc = soap_send_fault(soap);
  // Logged after the send, because the byte count is only known then.
  log_message("<<<<< rid:%u; sent %llu bytes in SOAP Fault", ctx ? ctx->rid : 0,
              zsoap_sent_bytes(soap));
  return rc;
}

/*
** GenerateWsdl and GetTolvernServicePreload: the operations that act on
** the server's state rather than on one object file. (ServerVersion and
** GetLoadedObjectList, which the REST interface shares, are in
** soap_state_ops.cc.)
**
** GenerateWsdl answers 0 once it got as far as generating: a job whose
** interface cannot be had becomes an error item of the answer, so one bad
** job in a directory does not hide the others. Between two jobs the fault
** a failed one left in the connection is cleared, so that each item gives
** its own reason and the answer itself is no fault.
**
** Tested by soap_admin_test.cc and wsdl_cache_test.py.
*/
#include "soap_admin.h"

#include <string.h>

#include "accounts.h"
#include "names.h"
#include "objlist.h"
#include "request_ctx.h"
#include "security.h"
#include "soap_call.h"
#include "soap_handlers.h"
#include "soap_services.h"
#include "soap_util.h"
#include "wsdl_cache.h"
#include "zns_path.h"

namespace {

/* The codes of the WSDL generation map that this handler raises itself. */
enum { k_disabled = -23, k_bad_request = -20, k_not_found = -16, k_multi = -7 };

const soap_config* config_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx && ctx->server ? ctx->server->config : nullptr;
}

/* A name of the request, normalised in place with one leading '\' off. */
char* clean_name(char* name) {
  normalize_path(name);
  return name[0] == '\\' ? name + 1 : name;
}

bool supported_kind(int kind) { return kind == OBJ_TOLVSERVICE || kind == OBJ_PROCSERVICE; }

/* Forgets the fault a failed generation left, so the next item and the
** answer start clean. */
void clear_fault(struct soap* soap) {
  soap->error = SOAP_OK;
  soap->fault = nullptr;
}

/* Generates one job's WSDL into the answer: the name into slot `index` of
** the successes, or an error item. */
void generate_one(struct soap* soap, int kind, const char* name,
                  tolvxsd__GetGenerateWsdlResponseType* resp) {
  unsigned rid = zsoap_rid(soap);
  call_ctx* cx = zsoap_call(soap);
  int rc = cx ? wsdl_generate(cx, kind, name) : ZNS_ERR_GENERAL;
  /* the fault a failed generation left (a worker's, say) is its item's reason */
  if (rc != 0) zsoap_call_fault(soap, cx);
  if (rc == 0) {
    char* copy = soap_strdup(soap, name);
    if (!copy) {
      log_message("rid:%u; failed to alloc success item %d", rid, resp->__sizesuccess);
      copy = const_cast<char*>("");
    }
    resp->success[resp->__sizesuccess++] = copy;
  } else {
    zsoap_wsdl_gen_item_error(soap, &resp->error, &resp->__sizeerror, name, rc);
  }
  clear_fault(soap);
}

int multi_refused(struct soap* soap) {
  log_message("rid:%u; multi-job WSDL generation not allowed", zsoap_rid(soap));
  return zsoap_wsdl_gen_error(soap, k_multi);
}

/* GenerateWsdl of a directory: every job file of one directory tree. */
int generate_dir(struct soap* soap, const soap_config* cfg, tolvxsd__ObjectDefinition* dir,
                 tolvxsd__GetGenerateWsdlResponseType* resp) {
  request_ctx* ctx = soap_request_ctx(soap);
  unsigned rid = ctx->rid;
  zns_core* core = ctx->server->core;
  int kind = static_cast<int>(dir->objectType);
  const char* store = kind == OBJ_PROCSERVICE ? core->proc_svc_dir : core->data_svc_dir;
  char path[ZNS_PATH_SIZE];
  if (zns_path_join(path, sizeof path, store, dir->objectName ? dir->objectName : "") != 0 ||
      zns_path_end_dir(path, sizeof path) != 0) {
    log_message("rid:%u; job name too long", rid);
    return zsoap_wsdl_gen_error(soap, -1);
  }
  log_message("rid:%u; all files in dir: %s", rid, path);
  if (cfg->wsdl_gen != 2) return multi_refused(soap);
  if (!sec_check_access(core->security, ctx->auth_user, CMD_LIST_OBJECTS, kind, nullptr, nullptr,
                        rid)) {
    if (!soap->error) soap->error = 403;
    return soap->error;
  }
  result_alloc ra;
  zsoap_result_alloc_init(&ra, soap);
  int count = 0;
  dir_file* files = nullptr;
  int rc = list_dir_files(&ra, path, &count, &files, rid);
  if (rc != 0) return zsoap_wsdl_gen_error(soap, rc);
  if (count == 0) {
    log_message("rid:%u; directory is empty", rid);
    return zsoap_wsdl_gen_error(soap, k_not_found);
  }
  log_message("rid:%u; found %d files", rid, count);
  resp->success = static_cast<char**>(soap_malloc(soap, sizeof(char*) * static_cast<size_t>(count)));
  if (!resp->success) return zsoap_wsdl_gen_error(soap, -2);
  size_t cut = strlen(store);
  for (dir_file* f = files; f; f = f->next) {
    if (!f->path || strlen(f->path) < cut) continue;
    char* name = soap_strdup(soap, f->path + cut);
    if (!name) {
      zsoap_wsdl_gen_item_error(soap, &resp->error, &resp->__sizeerror, f->path + cut, -2);
      continue;
    }
    generate_one(soap, kind, clean_name(name), resp);
  }
  return 0;
}

/* GenerateWsdl of a list: the listed job files. */
int generate_files(struct soap* soap, const soap_config* cfg,
                   tolvxsd__SendGenerateWsdlRequestType* req,
                   tolvxsd__GetGenerateWsdlResponseType* resp) {
  unsigned rid = zsoap_rid(soap);
  if (req->__sizejobFile > 1 && cfg->wsdl_gen != 2) return multi_refused(soap);
  if (cfg->wsdl_gen == 0) {
    log_message("rid:%u; run-time WSDL generation is disabled", rid);
    return zsoap_wsdl_gen_error(soap, k_disabled);
  }
  resp->success = static_cast<char**>(
      soap_malloc(soap, sizeof(char*) * static_cast<size_t>(req->__sizejobFile)));
  if (!resp->success) return zsoap_wsdl_gen_error(soap, -2);
  for (int i = 0; i < req->__sizejobFile; i++) {
    tolvxsd__ObjectDefinition* f = req->jobFile[i];
    generate_one(soap, static_cast<int>(f->objectType), f->objectName, resp);
  }
  return 0;
}

}  // namespace

int wsdl_gen_request_check(struct soap* soap, tolvxsd__SendGenerateWsdlRequestType* req,
                           unsigned rid, tolvxsd__GetGenerateWsdlResponseType* resp) {
  (void)soap;
  (void)resp;
  bool files = req && req->__sizejobFile > 0;
  bool dir = req && req->jobDir;
  if (!files && !dir) {
    log_message("rid:%u; no file or dir name in request", rid);
    return k_bad_request;
  }
  if (files && dir) {
    log_message("rid:%u; both file and dir names are in request", rid);
    return k_bad_request;
  }
  if (dir) {
    tolvxsd__ObjectDefinition* d = req->jobDir;
    int kind = static_cast<int>(d->objectType);
    if (!supported_kind(kind)) {
      log_message("rid:%u; unsupported object type %d for dir", rid, kind);
      return k_bad_request;
    }
    if (d->objectName && d->objectName[0]) {
      if (!is_valid_object_name(d->objectName)) {
        log_message("rid:%u; invalid dir name: %s", rid, d->objectName);
        return k_bad_request;
      }
      d->objectName = clean_name(d->objectName);
    }
    return 0;
  }
  for (int i = 0; i < req->__sizejobFile; i++) {
    tolvxsd__ObjectDefinition* f = req->jobFile[i];
    if (!f || !f->objectName || !f->objectName[0]) {
      log_message("rid:%u; no file name is set for item %d", rid, i);
      return k_bad_request;
    }
    int kind = static_cast<int>(f->objectType);
    if (!supported_kind(kind)) {
      log_message("rid:%u; unsupported object type %d for item %d", rid, kind, i);
      return k_bad_request;
    }
    if (!is_valid_object_name(f->objectName)) {
      log_message("rid:%u; invalid file name in item %d: %s", rid, i, f->objectName);
      return k_bad_request;
    }
    f->objectName = clean_name(f->objectName);
  }
  return 0;
}

int zsoap_generate_wsdl(struct soap* soap, tolvxsd__SendGenerateWsdlRequestType* req,
                       tolvxsd__GetGenerateWsdlResponseType* resp) {
  unsigned rid = zsoap_rid(soap);
  const soap_config* cfg = config_of(soap);
  soap->error = SOAP_OK;
  if (!cfg || !cfg->wsdl) {
    log_message("rid:%u; job WSDL functionality is disabled", rid);
    return zsoap_wsdl_gen_error(soap, k_disabled);
  }
  int rc = wsdl_gen_request_check(soap, req, rid, resp);
  if (rc != 0) return zsoap_wsdl_gen_error(soap, rc);
  rc = req->jobDir ? generate_dir(soap, cfg, req->jobDir, resp) : generate_files(soap, cfg, req, resp);
  if (rc != 0) return rc;
  log_message("<<<<< rid:%u; finished processing request", rid);
  return 0;
}

int zsoap_preload_svcs(struct soap* soap, tolvxsd__SendTolvernServicePreloadRequestType* req,
                      tolvxsd__GetTolvernServicePreloadResponseType* resp) {
  unsigned rid = zsoap_rid(soap);
  soap->error = SOAP_OK;
  if (!req || req->__sizepreloadSvc < 1 || !req->preloadSvc) {
    log_message("rid:%u; no services are specified", rid);
    return soap_sender_fault(soap, "Invalid SOAP Request Contents", nullptr);
  }
  for (int i = 0; i < req->__sizepreloadSvc; i++) {
    if (!req->preloadSvc[i]) {
      log_message("rid:%u; preload item %d is NULL", rid, i);
      return soap_sender_fault(soap, "Invalid SOAP Request Contents", nullptr);
    }
  }
  call_ctx* cx = zsoap_call(soap);
  const zns_services* services = zsoap_services(soap);
  if (!cx || !services) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  /* the items in the services' form, sharing their names */
  svc_preload_request r{};
  r.preloadSvcCount = req->__sizepreloadSvc;
  r.preloadSvc = call_new<svc_preload_item*>(cx, static_cast<size_t>(req->__sizepreloadSvc));
  svc_preload_item* items = call_new<svc_preload_item>(cx, static_cast<size_t>(req->__sizepreloadSvc));
  if (!r.preloadSvc || !items) return soap_receiver_fault(soap, "Out Of Memory", nullptr);
  for (int i = 0; i < req->__sizepreloadSvc; i++) {
    items[i].name = req->preloadSvc[i]->name;
    items[i].count = req->preloadSvc[i]->count;
    r.preloadSvc[i] = &items[i];
  }
  svc_preload_response counts{};
  int rc = services->preload(cx, &r, &counts);
  resp->numberStarted = counts.numberStarted;
  resp->numberNotStarted = counts.numberNotStarted;
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (rc == 0) return 0;
  zsoap_call_fault(soap, cx);
  if (!soap->error) soap_receiver_fault(soap, "Preload Failed", nullptr);
  return soap->error;
}

void zsoap_admin_install(soap_op_table* ops) {
  ops->generate_wsdl = zsoap_generate_wsdl;
  ops->get_tolvern_service_preload = zsoap_preload_svcs;
}

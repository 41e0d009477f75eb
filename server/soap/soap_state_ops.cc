/*
** ServerVersion and GetLoadedObjectList. The version answer is a copy of
** the record the server core collected at start, so every request only
** adds its own current date and time. The loaded-service list reads the
** worker slots under the lsa lock, so it is one consistent picture.
*/
#include "soap_state_ops.h"

#include <string.h>
#include <time.h>

#include "accounts.h"
#include "request_ctx.h"
#include "security.h"
#include "soap_handlers.h"
#include "soap_upper.h"
#include "soap_util.h"

namespace {

/* n zeroed items in the connection's memory (null for none or failure). */
template <typename T>
T* zeroed(struct soap* soap, int n) {
  if (n <= 0) return nullptr;
  T* items = static_cast<T*>(soap_malloc(soap, sizeof(T) * static_cast<size_t>(n)));
  if (items) memset(static_cast<void*>(items), 0, sizeof(T) * static_cast<size_t>(n));
  return items;
}

tolvxsd__DateTime* date_copy(struct soap* soap, const zns_date_time* in) {
  tolvxsd__DateTime* out = zeroed<tolvxsd__DateTime>(soap, 1);
  if (out && in) {
    out->unixTime = in->unixTime;
    out->year = in->year;
    out->month = in->month;
    out->day = in->day;
    out->hour = in->hour;
    out->minute = in->minute;
    out->second = in->second;
  }
  return out;
}

const char k_changing[] = "[info unavailable; service changing state]";

}  // namespace

int zsoap_server_version(struct soap* soap, char* request,
                        struct tolvxsd__GetServerVersionResponseType* resp) {
  (void)request;
  request_ctx* ctx = soap_request_ctx(soap);
  zns_core* core = ctx && ctx->server ? ctx->server->core : nullptr;
  unsigned rid = zsoap_rid(soap);
  soap->error = SOAP_OK;
  if (core) {
    const server_version& v = core->version;
    resp->fullVersionStr = v.fullVersionStr;
    resp->majorVersionInt = v.majorVersionInt;
    resp->minorVersionInt = v.minorVersionInt;
    resp->revisionVersionInt = v.revisionVersionInt;
    resp->buildNumberInt = v.buildNumberInt;
    resp->__sizelibraryVersion = v.libraryVersionCount;
    resp->libraryVersion = v.libraryVersion;
    resp->__sizedatabaseVersion = v.databaseVersionCount;
    resp->databaseVersion = v.databaseVersion;
    resp->reposInfo = zeroed<tolvxsd__RepositoryInfo*>(soap, v.reposInfoCount);
    for (int i = 0; resp->reposInfo && i < v.reposInfoCount; i++) {
      tolvxsd__RepositoryInfo* r = zeroed<tolvxsd__RepositoryInfo>(soap, 1);
      if (!r) break;
      r->name = v.reposInfo[i].name;
      r->uuid = v.reposInfo[i].uuid;
      r->type = v.reposInfo[i].type;
      r->version = v.reposInfo[i].version;
      resp->reposInfo[resp->__sizereposInfo++] = r;
    }
    resp->fullProductVersion = v.fullProductVersion;
    resp->majorProductVersion = v.majorProductVersion;
    resp->minorProductVersion = v.minorProductVersion;
    resp->revisionProductVersion = v.revisionProductVersion;
    resp->startupDateTime = date_copy(soap, v.startupDateTime);
    resp->minutesFromGmt = v.minutesFromGmt;
  }
  /* the current date and time of this request */
  resp->currentDateTime = zeroed<tolvxsd__DateTime>(soap, 1);
  if (resp->currentDateTime) {
    time_t now = time(nullptr);
    resp->currentDateTime->unixTime = static_cast<int>(now);
    struct tm local;
    if (localtime_r(&now, &local)) {
      resp->currentDateTime->year = local.tm_year + 1900;
      resp->currentDateTime->month = local.tm_mon + 1;
      resp->currentDateTime->day = local.tm_mday;
      resp->currentDateTime->hour = local.tm_hour;
      resp->currentDateTime->minute = local.tm_min;
      resp->currentDateTime->second = local.tm_sec;
    } else {
      log_message("rid:%u; failed to get localtime(%u)", rid, static_cast<unsigned>(now));
    }
  }
  /* Where the authentication server is (a directory of this machine, or a
  ** host) is for administrators: the others get the empty text */
  if (core && core->security &&
      sec_check_access(core->security, ctx->auth_user, CMD_LIST_ACCOUNTS, SEC_KIND_QUIET, nullptr,
                       nullptr, rid)) {
    char* conn = static_cast<char*>(soap_malloc(soap, 4096));
    if (conn) {
      conn[0] = '\0';
      sec_get_auth_server_conn(core->security, ctx->auth_user, conn, 4096);
      resp->authSvrConn = conn;
    }
  }
  log_message("<<<<< rid:%u; finished processing request", rid);
  return 0;
}

int loaded_svcs_list(soap_server* server, struct soap* soap, unsigned rid, int kind,
                     struct tolvxsd__GetLoadedObjectListResponseType* resp) {
  if (kind != 0) {
    soap_sender_fault(soap, "Unsupported Object Type in SOAP Request", nullptr);
    return -1;
  }
  int rc = 0;
  vqLockGet(server->lsa_lock, VQ_LOCK_EXCLUSIVE, 1);
  int max = server->config ? server->config->data_svc_max_num : 0;
  /* the slots in use are the first slot_count; one of them is empty while
  ** its worker is taken out to be started, reused or handed a request */
  int used = server->slots ? server->slot_count : 0;
  resp->slotsLeft = max - used > 0 ? max - used : 0;
  if (used == 0) {
    log_message("rid:%u; found no loaded services", rid);
  } else {
    int nulled = 0, killed = 0, busy = 0;
    uint32_t now = (uint32_t)time(nullptr);
    resp->loadedObj = zeroed<tolvxsd__LoadedObjectDefinition*>(soap, used);
    for (int i = 0; resp->loadedObj && i < used; i++) {
      const loaded_svc* w = server->slots[i];
      tolvxsd__LoadedObjectDefinition* o = zeroed<tolvxsd__LoadedObjectDefinition>(soap, 1);
      if (!o) break;
      o->timeLeft = -1;
      if (!w || w->state == 3) {
        if (!w)
          nulled++;
        else
          killed++;
        o->name = soap_strdup(soap, k_changing);
        o->loadReqTime = soap_strdup(soap, "");
        o->dataAccId = soap_strdup(soap, "");
      } else {
        o->name = soap_strdup(soap, w->job_name ? w->job_name : "[no job loaded]");
        o->svcId = (int)w->worker_id;
        o->loadReqTime = soap_strdup(soap, w->load_time);
        if (w->running) {
          busy++;
          o->dataAccId = soap_strdup(soap, w->running->user_id);
          uint32_t deadline = w->running->run_deadline;
          if (deadline != 0) o->timeLeft = deadline > now ? (int)(deadline - now) : 0;
        } else {
          o->dataAccId = soap_strdup(soap, "");
        }
      }
      if (!o->name || !o->loadReqTime || !o->dataAccId) break;
      resp->loadedObj[resp->__sizeloadedObj++] = o;
    }
    if (resp->__sizeloadedObj < used) {
      log_message("rid:%u; failed to allocate memory", rid);
      rc = -2;
    } else {
      log_message("rid:%u; found %d loaded svcs (%d NULLed; %d KILLed; %d BUSY)", rid, used, nulled,
                  killed, busy);
    }
  }
  vqLockRelease(server->lsa_lock);
  return rc;
}

int zsoap_list_loaded_svcs(struct soap* soap, enum tolvxsd__ObjectType kind,
                          struct tolvxsd__GetLoadedObjectListResponseType* resp) {
  request_ctx* ctx = soap_request_ctx(soap);
  unsigned rid = zsoap_rid(soap);
  soap->error = SOAP_OK;
  int object_kind = static_cast<int>(kind);
  if (object_kind != 0 && object_kind != 1 && object_kind != 3 && object_kind != 4) {
    log_message("rid:%u; invalid obj type: %d", rid, object_kind);
    return soap_sender_fault(soap, "Invalid Object Type in SOAP Request", nullptr);
  }
  zns_core* core = ctx && ctx->server ? ctx->server->core : nullptr;
  if (!core || !sec_check_access(core->security, ctx->auth_user, 13, object_kind, nullptr, nullptr,
                                 rid))
    return soap->error = 403;
  int rc = loaded_svcs_list(ctx->server, soap, rid, object_kind, resp);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (rc != 0 && !soap->error) {
    soap_receiver_fault(soap, "Out Of Memory", nullptr);
    soap->error = ctx->rest ? 500 : soap->error;
  }
  return rc ? soap->error : 0;
}

void zsoap_state_ops_install(soap_op_table* ops) {
  ops->server_version = zsoap_server_version;
  ops->get_loaded_object_list = zsoap_list_loaded_svcs;
}

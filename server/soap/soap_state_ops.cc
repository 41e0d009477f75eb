/*
** ServerVersion and GetLoadedObjectList over the core's answer
** (zns_server_version: the record collected at start with the request's
** own date and time) and the services' list of their worker slots, turned
** into the schema's responses.
*/
#include "soap_state_ops.h"

#include <string.h>
#include <time.h>

#include "request_ctx.h"
#include "soap_call.h"
#include "soap_handlers.h"
#include "soap_services.h"
#include "soap_util.h"
#include "version_info.h"

namespace {

/* n zeroed items in the connection's memory (null for none or failure). */
template <typename T>
T* zeroed(struct soap* soap, int n) {
  // Null stands for both an empty list and a failed allocation, so a caller that must tell them
  // apart also has to look at its count.
  if (n <= 0) return nullptr;
  T* items = static_cast<T*>(soap_malloc(soap, sizeof(T) * static_cast<size_t>(n)));
  // soap_malloc does not clear what it returns, and members that are not assigned later would
  // otherwise be sent as garbage.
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

}  // namespace

int zsoap_server_version(struct soap* soap, char* request,
                        struct tolvxsd__GetServerVersionResponseType* resp) {
  (void)request;
  soap->error = SOAP_OK;
  call_ctx* cx = zsoap_call(soap);
  // Without a call context the response stays as the caller passed it and the result is still 0,
  // so the caller has to hand in a cleared record.
  if (!cx) return 0;
  server_version v{};
  zns_server_version(cx, &v);
  resp->fullVersionStr = v.fullVersionStr;
  resp->majorVersionInt = v.majorVersionInt;
  resp->minorVersionInt = v.minorVersionInt;
  resp->revisionVersionInt = v.revisionVersionInt;
  resp->buildNumberInt = v.buildNumberInt;
  resp->__sizelibraryVersion = v.libraryVersionCount;
  // The two version lists are shared with the core's record as they are, while the repositories
  // are copied one by one because the schema has its own record type for them.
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
    // The count grows only as entries are stored, starting from the zero the caller left there. If
    // the second of three allocations fails, the response lists one repository with a count of 1.
    resp->reposInfo[resp->__sizereposInfo++] = r;
  }
  resp->fullProductVersion = v.fullProductVersion;
  resp->majorProductVersion = v.majorProductVersion;
  resp->minorProductVersion = v.minorProductVersion;
  resp->revisionProductVersion = v.revisionProductVersion;
  if (v.startupDateTime) resp->startupDateTime = date_copy(soap, v.startupDateTime);
  resp->minutesFromGmt = v.minutesFromGmt;
  if (v.currentDateTime) resp->currentDateTime = date_copy(soap, v.currentDateTime);
  resp->authSvrConn = v.authSvrConn;
  return 0;
}

int zsoap_list_loaded_svcs(struct soap* soap, enum tolvxsd__ObjectType kind,
                          struct tolvxsd__GetLoadedObjectListResponseType* resp) {
  soap->error = SOAP_OK;
  call_ctx* cx = zsoap_call(soap);
  const zns_services* services = zsoap_services(soap);
  // The assignment sets the engine's error and returns the same 403.
  if (!cx || !services) return soap->error = 403;
  svc_loaded_list list{};
  int rc = services->loaded_list(cx, static_cast<int>(kind), &list);
  resp->slotsLeft = list.slotsLeft;
  resp->__sizeloadedObj = list.loadedObjCount;
  // One block of pointers and one of records serve the whole list, so the number of allocations
  // doesn't grow with the number of slots.
  resp->loadedObj = zeroed<tolvxsd__LoadedObjectDefinition*>(soap, list.loadedObjCount);
  tolvxsd__LoadedObjectDefinition* items = zeroed<tolvxsd__LoadedObjectDefinition>(soap, list.loadedObjCount);
  // The count is tested as well because zeroed also returns null for an empty list, which is a
  // valid answer.
  if (list.loadedObjCount > 0 && (!resp->loadedObj || !items)) {
    // The count was already copied above and must go back to 0, or the response would claim
    // entries it has no array for.
    resp->__sizeloadedObj = 0;
    return soap_receiver_fault(soap, "Out Of Memory", nullptr);
  }
  for (int i = 0; i < list.loadedObjCount; i++) {
    const svc_loaded_object* o = list.loadedObj[i];
    items[i].name = o->name;
    items[i].svcId = o->svcId;
    items[i].loadReqTime = o->loadReqTime;
    items[i].dataAccId = o->dataAccId;
    items[i].timeLeft = o->timeLeft;
    resp->loadedObj[i] = &items[i];
  }
  // The service's result is looked at only after the list is copied, so a failing call also leaves
  // its slot numbers in the response beside the fault.
  if (rc == 0) return 0;
  return zsoap_call_fault(soap, cx);
}

void zsoap_state_ops_install(soap_op_table* ops) {
  ops->server_version = zsoap_server_version;
  ops->get_loaded_object_list = zsoap_list_loaded_svcs;
}

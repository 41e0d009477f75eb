/*
** The resources that let a client find its way and manage the loaded
** engines: root documents, apiMeta, serverInfo and the engine collection
** with its unloading. The data come from the core's version answer, the
** real-time services' loaded list and unloading (through the core's table
** of the services) and the job manager's unload of idle job processes.
** Links are built from the endpoint (href) and from the path behind the
** prefix (uri).
*/
#include "rest_meta.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "names.h"
#include "os_file.h"
#include "rest_front.h"
#include "code_maps.h"
#include "job_mgr.h"
#include "rest_json.h"
#include "security.h"
#include "svc_iface.h"
#include "version_info.h"

namespace {

/* The longest link URL and link path of the engine collection. */
const size_t k_href_max = 2047;
// These limits count characters without a terminator. engine_item and rest_list_engines compare
// against them before they build the longest links, and a longer link makes the whole request fail
// with 400.
const size_t k_uri_max = 1023;

// The order shows in the answers: apiMeta and apiMeta/versions both list the types as they stand
// here. send_api_meta also copies the entry built from the first one as the pattern for a kind's
// extra type.
const char* const k_common_types[5] = {
    "application/vnd.orvane.zenmark.jobflow.content+xml",
    REST_CREATE_TYPE,
    "application/vnd.orvane.zenmark.jobflow.definition.summary+json",
    REST_DEFINITION_TYPE,
    REST_METADATA_TYPE,
};

/* The sixth media type of the kind, or null (process services). */
const char* sixth_type(const rest_kind* kind) {
  if (kind->code == REST_KIND_DATA) return REST_ENGINE_TYPE;
  if (kind->code == REST_KIND_BATCH) return REST_JOB_STATUS_TYPE;
  return nullptr;
}

/* The text before the first occurrence of part (all of it without one). */
std::string cut_before(const std::string& text, const char* part) {
  size_t at = text.find(part);
  return at == std::string::npos ? text : text.substr(0, at);
}

/* The endpoint's text behind the kind's prefix. */
std::string behind_prefix(const std::string& endpoint, const rest_kind* kind) {
  size_t at = endpoint.find(kind->prefix);
  return at == std::string::npos ? endpoint : endpoint.substr(at + strlen(kind->prefix));
}

/* The root document's links of one kind; E ends with "/". */
int send_root(call_ctx* cx, rest_http* http, bool batch) {
  const rest_kind* kind = rest_kind_of(http);
  // The names below are appended without a separator, which is why the endpoint has to end with
  // "/" here.
  std::string e = http->endpoint;
  Json::Value links(Json::arrayValue);
  links.append(rest_link(e + "jobFlowDefns", "jobFlowDefns", "/jobFlowDefns", "GET",
                         REST_COLLECTION_TYPE));
  links.append(rest_link(e + "jobFlowDefns", "create", "/jobFlowDefns", "POST", REST_CREATE_TYPE));
  // The batch flag picks the branch, and the kind matters only inside the first one: data services
  // get the two engine links, process services stop after serverInfo.
  if (!batch) {
    links.append(rest_link(e + "serverInfo", "serverInfo", "/serverInfo", "GET", "application/json"));
    if (kind->code == REST_KIND_DATA) {
      links.append(rest_link(e + "engines", "engines", "/engines", "GET", REST_COLLECTION_TYPE));
      // The braces are part of the link text. They mark the place a client fills in and are sent
      // as they stand.
      links.append(rest_link(e + "engines?name={URL-encoded-name}", "enginesByName",
                             "/engines?name={URL-encoded-name}", "GET", REST_COLLECTION_TYPE));
    }
  } else {
    links.append(rest_link(e + "jobs", "jobs", "/jobs", "GET", REST_COLLECTION_TYPE));
    links.append(rest_link(e + "jobs?name={URL-encoded-name}", "jobsByName",
                           "/jobs?name={URL-encoded-name}", "GET", REST_COLLECTION_TYPE));
    links.append(rest_link(e + "jobs?user={URL-encoded-name}", "jobsByUser",
                           "/jobs?user={URL-encoded-name}", "GET", REST_COLLECTION_TYPE));
    links.append(rest_link(e + "jobs?state={jobState}", "jobsByState", "/jobs?state={jobState}",
                           "GET", REST_COLLECTION_TYPE));
    // The address is that of jobsByState; only the method and the relation tell the two apart. The
    // null type leaves the "type" member out of the link.
    links.append(rest_link(e + "jobs?state={jobState}", "deleteJobsByState",
                           "/jobs?state={jobState}", "DELETE", nullptr));
    links.append(rest_link(e + "serverInfo", "serverInfo", "/serverInfo", "GET", "application/json"));
    links.append(rest_link(e + "engines", "delete", "/engines", "DELETE", nullptr));
  }
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["accept"] = REST_LINK_TYPE;
  doc["links"] = links;
  rest_etag_new(cx, http);
  return rest_send_json(cx, http, doc, 1);
}

/* The apiMeta members of the first five media types. */
void rest_api_meta_common(rest_http* http, Json::Value& doc) {
  std::string doc_url = cut_before(http->endpoint, "apiMeta") + "apiMeta/doc";
  doc["apiVersion"] = 1;
  doc["version"] = 1;
  doc["resources"] = Json::Value(Json::arrayValue);
  doc["resources"].append("jobFlowDefns");
  doc["resources"].append("serverInfo");
  doc["mediaTypeNames"] = Json::Value(Json::arrayValue);
  doc["mediaTypes"] = Json::Value(Json::arrayValue);
  // One loop fills both arrays, so entry i of mediaTypeNames is described by entry i of
  // mediaTypes. Whoever appends to one later has to append to the other as well, as send_api_meta
  // does.
  for (const char* type : k_common_types) {
    doc["mediaTypeNames"].append(type);
    Json::Value item(Json::objectValue);
    item["name"] = type;
    item["version"] = 1;
    item["deprecated"] = false;
    item["docUrl"] = doc_url;
    doc["mediaTypes"].append(item);
  }
}

/* The apiMeta document of the kind: the common members and its extras. */
int send_api_meta(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  Json::Value doc(Json::objectValue);
  // This has to come first: the lines below append to the arrays it creates and copy the first
  // entry of mediaTypes.
  rest_api_meta_common(http, doc);
  // The two tests overlap on purpose of the result: a batch service lists jobFlowDefns,
  // serverInfo, engines and jobs, a data service the first three, a process service only the first
  // two.
  if (kind->code != REST_KIND_PROCESS) doc["resources"].append("engines");
  if (kind->code == REST_KIND_BATCH) doc["resources"].append("jobs");
  if (const char* extra = sixth_type(kind)) {
    doc["mediaTypeNames"].append(extra);
    // The copy brings version, deprecated and docUrl along, so only the name has to change. A
    // Json::Value copies deeply, which leaves the first entry as it was.
    Json::Value item = doc["mediaTypes"][0];
    item["name"] = extra;
    doc["mediaTypes"].append(item);
  }
  return rest_send_json(cx, http, doc, 1);
}

/* The first six properties of "apiMeta/versions". */
Json::Value rest_api_versions_common() {
  // The "version" property must stay at index 0, because send_version answers with that element
  // alone. The values here are the text "1", while apiMeta gives its versions as numbers.
  Json::Value props(Json::arrayValue);
  Json::Value version(Json::objectValue);
  version["name"] = "version";
  version["value"] = "1";
  props.append(version);
  for (const char* type : k_common_types) {
    Json::Value item(Json::objectValue);
    item["name"] = type;
    item["value"] = "1";
    props.append(item);
  }
  return props;
}

int send_versions(call_ctx* cx, rest_http* http) {
  Json::Value props = rest_api_versions_common();
  // Data and batch services thus answer with seven properties, process services with the six
  // common ones.
  if (const char* extra = sixth_type(rest_kind_of(http))) {
    Json::Value item(Json::objectValue);
    item["name"] = extra;
    item["value"] = "1";
    props.append(item);
  }
  Json::Value doc(Json::objectValue);
  doc["properties"] = props;
  return rest_send_json(cx, http, doc, 1);
}

int send_version(call_ctx* cx, rest_http* http) {
  Json::Value doc(Json::objectValue);
  doc["properties"] = Json::Value(Json::arrayValue);
  // The array is a temporary that lives until the end of this statement; append takes its own copy
  // of the element before that.
  doc["properties"].append(rest_api_versions_common()[0]);
  return rest_send_json(cx, http, doc, 1);
}

/* The apiMeta dispatcher shared by all kinds. */
int api_meta(call_ctx* cx, rest_http* http) {
  const char* path = http->path;
  if (strstr(path, "apiMeta/doc")) return rest_send_api_doc(cx, http);
  // "apiMeta/version" is also the beginning of "apiMeta/versions", so the longer word must be
  // tested first. In the other order a request for the list would get the single version.
  if (strstr(path, "apiMeta/versions")) return send_versions(cx, http);
  if (strstr(path, "apiMeta/version")) return send_version(cx, http);
  if (strstr(path, "apiMeta/properties")) return rest_api_properties(cx, http);
  // A path that matches none of the words above gets the apiMeta document too, whatever stands
  // behind "apiMeta".
  return send_api_meta(cx, http);
}

/* Writes "serverInfo" with its terminator over the first "apiMeta" of an
** engine text buffer; false when it would not fit. */
bool replace_api_meta(char* text) {
  char* at = strstr(text, "apiMeta");
  // A text without the word is left alone and counts as success.
  if (!at) return true;
  // The new word has 10 characters against 7, so the text can grow when little follows the old
  // word. The largest end allowed is REST_URL_MAX with the terminator at that index, so the buffer
  // needs REST_URL_MAX + 1 bytes.
  if (static_cast<size_t>(at - text) + strlen("serverInfo") > REST_URL_MAX) return false;
  // The copied terminator cuts off the rest: ".../apiMeta/properties" becomes ".../serverInfo".
  strcpy(at, "serverInfo");
  return true;
}

/* "%04d%02d%02dT%02d:%02d:%02d" of a date, "" for none. */
std::string date_text(const zns_date_time* d) {
  if (!d) return "";
  char text[64];
  // The date part has no separators and the time part has colons: hour 7, minute 5 and second 9
  // end the text with "T07:05:09".
  snprintf(text, sizeof text, "%04d%02d%02dT%02d:%02d:%02d", d->year, d->month, d->day, d->hour,
           d->minute, d->second);
  return text;
}

/* One engine item, or false when a link would be too long. */
bool engine_item(call_ctx* cx, const svc_loaded_object* o, const std::string& w,
                 const std::string& defn_url, Json::Value* item) {
  zns_core* core = cx->core;
  // The id is made from the name as the engine reports it; only the copy shown as jobFlowName gets
  // its backslashes turned into slashes. A missing name counts as an empty one in both.
  std::string id = rest_make_id(cx, o->name ? o->name : "");
  std::string name = o->name ? o->name : "";
  for (char& c : name)
    if (c == '\\') c = '/';
  std::string load = o->loadReqTime ? o->loadReqTime : "";
  // Only the first underscore is replaced, so "a_b" becomes "aTb"; a text without one passes
  // unchanged.
  size_t under = load.find('_');
  if (under != std::string::npos) load[under] = 'T';
  // When the list was asked for below one definition, defn_url is that definition's own address
  // and serves each item. Otherwise the address is put together from w and the item's id.
  std::string defn = defn_url.empty() ? w + "/jobFlowDefns/" + id : defn_url;
  std::string engine_uri = "/engines/" + std::to_string(o->svcId);
  std::string engine = w + engine_uri;
  std::string defn_uri = "/jobFlowDefns/" + id;
  // The 13 is the length of "/onCompletion", the longest ending put behind the engine's address
  // below. An engine address of 2034 characters still passes (2034 + 13 = 2047), one of 2035 does
  // not.
  if (defn.size() > k_href_max || engine.size() + 13 > k_href_max || defn_uri.size() > k_uri_max ||
      engine_uri.size() + 13 > k_uri_max)
    return false;
  Json::Value& it = *item;
  it["jobFlowId"] = id;
  it["jobFlowName"] = name;
  it["id"] = o->svcId;
  it["loadTime"] = load;
  // Without an account id, null or empty, the item has no inUseBy member at all rather than an
  // empty one.
  if (o->dataAccId && *o->dataAccId) {
    char account[512];
    sec_account_name_by_id(core ? core->security : nullptr, call_user(cx), o->dataAccId, account,
                           sizeof account);
    it["inUseBy"] = account;
  }
  // Zero and negative values leave the member out, so a client must not count on finding it.
  if (o->timeLeft > 0) it["maxSecondsLeft"] = o->timeLeft;
  Json::Value links(Json::arrayValue);
  links.append(rest_link(defn, "jobFlow", defn_uri, "GET", REST_DEFINITION_TYPE));
  links.append(rest_link(engine, "delete", engine_uri, "DELETE", nullptr));
  links.append(rest_link(engine, "self", engine_uri, "GET", REST_COLLECTION_TYPE));
  links.append(rest_link(engine + "/onCompletion", "updateCompletion", engine_uri + "/onCompletion",
                         "PUT", "text/plain"));
  it["links"] = links;
  return true;
}

}  // namespace

// The order of the assignments does not matter, since a Json::Value keeps its members sorted by
// name: href, method, rel, type, uri. rest_json_out::link writes the same object in that order by
// hand, so a member added here has to be added there too.
Json::Value rest_link(const std::string& href, const char* rel, const std::string& uri,
                      const char* method, const char* type) {
  Json::Value link(Json::objectValue);
  link["href"] = href;
  link["rel"] = rel;
  link["uri"] = uri;
  link["method"] = method;
  if (type) link["type"] = type;
  return link;
}

int rest_rt_root(call_ctx* cx, rest_http* http) { return send_root(cx, http, false); }
int rest_batch_root(call_ctx* cx, rest_http* http) { return send_root(cx, http, true); }

// The real-time and batch entries below share their code; what differs between kinds is looked up
// from the request with rest_kind_of.
int rest_rt_api_meta(call_ctx* cx, rest_http* http) { return api_meta(cx, http); }
int rest_batch_api_meta(call_ctx* cx, rest_http* http) { return api_meta(cx, http); }
int rest_rt_api_version(call_ctx* cx, rest_http* http) { return send_version(cx, http); }
int rest_batch_api_version(call_ctx* cx, rest_http* http) { return send_version(cx, http); }
int rest_rt_api_versions(call_ctx* cx, rest_http* http) { return send_versions(cx, http); }
int rest_batch_api_versions(call_ctx* cx, rest_http* http) { return send_versions(cx, http); }

int rest_api_properties(call_ctx* cx, rest_http* http) {
  // Both buffers are rewritten in place, so the server information is answered as if "serverInfo"
  // had been asked for. If the path does not fit, the endpoint is not touched; if only the
  // endpoint fails, the path has already changed.
  if (!replace_api_meta(http->path) || !replace_api_meta(http->endpoint)) {
    log_message("rid:%u; invalid REST URL: %s", cx->rid, http->endpoint);
    return rest_send_error(cx, http, 400, -1, "Invalid REST URL");
  }
  return rest_get_server_info(cx, http);
}

int rest_send_api_doc(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  zns_core* core = cx->core;
  unsigned rid = cx->rid;
  const char* page = kind->code == REST_KIND_DATA      ? "Zenmark_Data_REST_API.htm"
                     : kind->code == REST_KIND_PROCESS ? "Zenmark_Process_Services_REST_API.html"
                                                       : "Zenmark_Batch_Jobs_REST_API.htm";
  std::string dir = core ? core->program_dir : "";
  // The slash is added only behind a non-empty directory. Without a program directory the path
  // begins with "../doc" and is resolved from the working directory; a slash there would make it
  // start at the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string path = dir + "../doc/rest_api/Content/" + page;
  vqos_file_info st;
  if (vqos_stat(path.c_str(), &st) != 0) {
    log_message("rid:%u; err %d from stat on %s", rid, errno, path.c_str());
    return rest_send_error(cx, http, 404, -1, "Documentation Not Found");
  }
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    log_message("rid:%u; err %d from fopen on %s", rid, errno, path.c_str());
    return rest_send_error(cx, http, 404, -1, "Documentation Not Found");
  }
  // The size comes from the stat above, not from the open file. A file that has become shorter
  // since then fails the read below, and one that has grown is sent up to the old size.
  size_t size = static_cast<size_t>(st.size);
  char* text = static_cast<char*>(call_malloc(cx, size + 1));
  bool ok = text != nullptr;
  if (!ok) log_message("rid:%u; out of memory", rid);
  if (ok && fread(text, 1, size, f) != size) {
    log_message("rid:%u; failed to read from %s", rid, path.c_str());
    ok = false;
  }
  // The failures of allocation and read only clear ok, so that the file is closed in this one
  // place before any answer goes out. Both then end in the same 404, and the log tells them apart.
  fclose(f);
  if (!ok) return rest_send_error(cx, http, 404, -1, "Documentation Not Found");
  text[size] = '\0';
  rest_send_text(http, 200, nullptr, text, size);
  log_message("<<<<< rid:%u; finished processing request", rid);
  return 0;
}

int rest_get_server_info(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  // The braces zero the structure. What the version call leaves unset is then a null text, written
  // as "", or a count of 0, which makes the loops below run no times.
  server_version v{};
  zns_server_version(cx, &v);
  std::string endpoint = http->endpoint;
  size_t at = endpoint.find(kind->root);
  std::string base = at == std::string::npos ? endpoint + "/"
                                             : endpoint.substr(0, at + strlen(kind->root));
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["links"] = Json::Value(Json::arrayValue);
  doc["links"].append(rest_link(base, "up", "/", "GET", REST_COLLECTION_TYPE));
  doc["links"].append(rest_link(base + "serverInfo", "self", "/serverInfo", "GET", "application/json"));
  doc["fullVersion"] = v.fullVersionStr ? v.fullVersionStr : "";
  doc["majorVersion"] = v.majorVersionInt;
  doc["minorVersion"] = v.minorVersionInt;
  doc["buildNumber"] = v.buildNumberInt;
  doc["fullProductVersion"] = v.fullProductVersion ? v.fullProductVersion : "";
  doc["majorProductVersion"] = v.majorProductVersion;
  doc["minorProductVersion"] = v.minorProductVersion;
  doc["productRevision"] = v.revisionProductVersion;
  doc["authenticationConnection"] = v.authSvrConn ? v.authSvrConn : "";
  // The arrays are created before their loops so that an empty list is sent as [] and not left
  // out.
  doc["databaseVersion"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < v.databaseVersionCount; i++)
    doc["databaseVersion"].append(v.databaseVersion[i] ? v.databaseVersion[i] : "");
  doc["libraryVersion"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < v.libraryVersionCount; i++)
    doc["libraryVersion"].append(v.libraryVersion[i] ? v.libraryVersion[i] : "");
  doc["repositoryInfo"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < v.reposInfoCount; i++) {
    const zns_repos_info* r = &v.reposInfo[i];
    Json::Value item(Json::objectValue);
    item["name"] = r->name ? r->name : "";
    item["uuid"] = r->uuid ? r->uuid : "";
    item["type"] = r->type ? r->type : "";
    item["version"] = r->version;
    doc["repositoryInfo"].append(item);
  }
  doc["serverStartupDate"] = date_text(v.startupDateTime);
  doc["serverCurrentDate"] = date_text(v.currentDateTime);
  doc["minutesFromGmt"] = v.minutesFromGmt;
  return rest_send_json(cx, http, doc, 0);
}

int rest_list_engines(call_ctx* cx, rest_http* http, const char* name, int worker_id) {
  // A null name and a negative worker_id each mean "no filter"; when both are given, an engine has
  // to match both.
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  svc_loaded_list list{};
  const zns_services* services = cx->core ? cx->core->services : nullptr;
  if (!services) {
    call_receiver_fault(cx, "Internal Server Error", nullptr);
    return rest_handler_error(cx, http, "Failed To Get Engines");
  }
  if (services->loaded_list(cx, kind->object_kind, &list))
    return rest_handler_error(cx, http, "Failed To Get Engines");
  // The result of loaded_list decides about success, so an error value still held by the context
  // is cleared before the answer is built.
  cx->error = 0;
  // normalize_path changes its text in place, so it works on a copy and the caller's name stays as
  // it was.
  char* filter = name ? call_strdup(cx, name) : nullptr;
  if (filter) normalize_path(filter);
  std::string endpoint = http->endpoint;
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["unusedEngines"] = list.slotsLeft;
  doc["name"] = "items";
  doc["accept"] = REST_ENGINE_TYPE;
  doc["links"] = Json::Value(Json::arrayValue);
  doc["links"].append(rest_link(endpoint, "self", behind_prefix(endpoint, kind), "GET",
                                REST_COLLECTION_TYPE));
  std::string cut = cut_before(endpoint, "/engines");
  doc["links"].append(rest_link(cut_before(cut, "jobFlowDefns"), "up", "/", "GET", REST_LINK_TYPE));
  /* W: before "/engines" and before the "/" of "jobFlowDefns" */
  std::string w = cut;
  size_t defns = w.find("jobFlowDefns");
  std::string defn_url;
  if (defns != std::string::npos) {
    // The test for 0 matters because the position is unsigned: 0 - 1 would wrap to the largest
    // value and substr would return the whole text instead of nothing.
    w = w.substr(0, defns > 0 ? defns - 1 : 0);
    defn_url = cut;
  }
  doc["items"] = Json::Value(Json::arrayValue);
  std::string first_id;
  for (int i = 0; i < list.loadedObjCount; i++) {
    const svc_loaded_object* o = list.loadedObj[i];
    if (!o) continue;
    // The whole name must match, case included; an engine without a name is compared as "".
    if (filter && strcmp(filter, o->name ? o->name : "") != 0) continue;
    if (worker_id >= 0 && o->svcId != worker_id) continue;
    Json::Value item(Json::objectValue);
    // One link that is too long refuses the whole list; the item is not dropped silently.
    if (!engine_item(cx, o, w, defn_url, &item))
      return rest_send_error(cx, http, 400, -1, "Engine ID Too Long");
    if (first_id.empty()) first_id = item["jobFlowId"].asString();
    doc["items"].append(item);
  }
  // This counts the items listed, so it is lower than loadedObjCount when a filter or a null entry
  // left some out.
  int count = static_cast<int>(doc["items"].size());
  doc["count"] = count;
  if (count < list.loadedObjCount)
    log_message("rid:%u; filtered response contains %d items", rid, count);
  if (list.loadedObjCount > 0) {
    // Links for the whole collection appear only when nothing is filtered. A name that matched
    // gets links built on the first match's id, and a list filtered by worker id alone gets none,
    // since its items carry their own.
    if (!filter && worker_id < 0) {
      std::string all = cut + "/engines";
      doc["links"].append(rest_link(all, "delete", "/engines", "DELETE", nullptr));
      doc["links"].append(rest_link(all + "/onCompletion", "updateCompletion",
                                    "/engines/onCompletion", "PUT", "text/plain"));
    } else if (filter && count > 0) {
      std::string base = cut_before(cut, "jobFlowDefns");
      if (base.empty() || base.back() != '/') base += '/';
      // The 24 covers the fixed text around the id: "engines/" and "/onCompletion" take 8 + 13 =
      // 21 characters in the address, and "/engines/" with the same ending takes 9 + 13 = 22 in
      // the path.
      if (base.size() + first_id.size() + 24 > k_href_max || first_id.size() + 24 > k_uri_max)
        return rest_send_error(cx, http, 400, -1, "Engine ID Too Long");
      doc["links"].append(rest_link(base + "engines/" + first_id, "delete", "/engines/" + first_id,
                                    "DELETE", nullptr));
      doc["links"].append(rest_link(base + "engines/" + first_id + "/onCompletion",
                                    "updateCompletion", "/engines/" + first_id + "/onCompletion",
                                    "PUT", "text/plain"));
    }
  }
  return rest_send_json(cx, http, doc, 0);
}

int rest_delete_engines(call_ctx* cx, rest_http* http, int now) {
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  char* at = strstr(http->path, "engines");
  // t points behind the 7 letters of "engines". An empty rest, or just "/onCompletion" when now is
  // 0, keeps the defaults below, "" and -1, which stand for all engines.
  char* t = at ? at + 7 : http->path + strlen(http->path);
  const char* name = "";
  int worker_id = -1;
  /* All engines */
  if (!(!now && !strcmp(t, "/onCompletion")) && *t) {
    char* s = t + 1;
    if (!now) {
      char* on = strstr(s, "onCompletion");
      // The byte before the word is its slash, so "7/onCompletion" becomes "7". This edits
      // http->path itself.
      if (on && on > s) on[-1] = '\0';
      else if (on) *on = '\0';
    }
    // The text is tried as a worker id first; only when that fails is it resolved as the id or
    // name of an object.
    if (rest_worker_id(s, &worker_id)) {
      name = s;
    } else {
      std::string pattern = std::string(kind->prefix) + "/engines";
      char* n = const_cast<char*>(rest_url_object_name(cx, http, pattern.c_str(), nullptr));
      if (!n) return rest_send_error(cx, http, 404, -1, "Invalid Job ID/Name");
      // The name gets the same normalizing as the filter of rest_list_engines, so both requests
      // treat a given spelling alike.
      normalize_path(n);
      name = n;
    }
  }
  (void)kind;
  (void)rid;
  svc_unload_item item = {};
  item.name = const_cast<char*>(name);
  item.svcId = worker_id;
  item.flag = now ? 1 : 0;
  // The request points at the item through this one-element array. All of it lives on the stack,
  // so it is valid only until this function returns.
  svc_unload_item* items[1] = {&item};
  svc_unload_request req = {};
  req.unloadSvcCount = 1;
  req.unloadSvc = items;
  svc_unload_response answer = {};
  const zns_services* services = cx->core ? cx->core->services : nullptr;
  int status = services ? services->unload_services(cx, &req, &answer) : 500;
  // The status is passed on as the HTTP status, so a non-zero result of unload_services has to be
  // one; 500 stands in when there are no services.
  if (status != 0) return rest_send_error(cx, http, status, status, "Failed To Delete Engines");
  return rest_send_unload_answer(cx, http, now, worker_id, answer.numberKilled, answer.numberSchedToUnload,
                                 answer.someFailed);
}

int rest_send_unload_answer(call_ctx* cx, rest_http* http, int now, int worker_id, int killed, int scheduled,
                            int failed) {
  if (killed == 0 && scheduled == 0 && failed == 0)
    return rest_send_error(cx, http, 404, -1, "No Engines Found");
  // A worker id of -1 means that all engines or a name were asked for, where the client needs a
  // count. A request for one worker gets an empty 204.
  if (worker_id == -1) {
    Json::Value doc(Json::objectValue);
    // The value is the text "true", not a JSON boolean, and the member is absent without failures.
    // With now 0, 3 scheduled and 1 failed the body holds "scheduled": 3 and "someFailed": "true".
    if (failed > 0) doc["someFailed"] = "true";
    if (now)
      doc["deleted"] = killed;
    else
      doc["scheduled"] = scheduled;
    rest_send_json(cx, http, doc, 0);
  } else {
    rest_send_empty(http, 204);
  }
  log_message("<<<<< rid:%u; finished processing request", cx->rid);
  return 0;
}

int rest_batch_unload(call_ctx* cx, rest_http* http) {
  /* the job manager's unload of the idle job processes, as UnloadProcesses
  ** asks for it */
  rest_backend call = rest_backend_of(cx);
  void* answer = nullptr;
  // Without a core the error code takes the place of the job manager's result, so both cases go
  // through the same error handling below.
  int rc = call.core ? job_unload_processes(&call.core->jobs, &call.ra, call.user, call.rid, &answer)
                     : ZNS_ERR_BAD_REQUEST;
  if (call_job_error(cx, rc)) return rest_handler_error(cx, http, "Failed To Delete Engines");
  cx->error = 0;
  // The job manager's answer is not passed on: the client gets an empty 204 and no counts, unlike
  // the answer of rest_delete_engines for all engines.
  return rest_send_empty(http, 204);
}

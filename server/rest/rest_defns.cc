/*
** The job-flow definitions of a REST kind: the job files of its directory.
** A definition is named in URLs by the canonical base64 form of its name;
** the name is normalised ('\' separators) before it becomes a path and is
** shown with '/' separators. The collection, the definition and the
** metadata read the job WSDL cache (the metadata generates a missing entry
** for REST); the collection reads the listing once per request and is
** written by the streaming writer; the file operations go through the
** core's object back ends (objfile.h), which check access and give their
** refusals HTTP statuses.
*/
#include "rest_defns.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <utility>

#include "accounts.h"
#include "code_maps.h"
#include "names.h"
#include "objfile.h"
#include "objlist.h"
#include "rest_front.h"
#include "rest_json.h"
#include "rest_json_out.h"
#include "rest_meta.h"
#include "security.h"
#include "sysfileio.h"
#include "wsdl_cache.h"
#include "zns_backend.h"
#include "zns_path.h"
#include "zns_text.h"

namespace {

#define REST_SUMMARY_TYPE "application/vnd.orvane.zenmark.jobflow.definition.summary+json"
#define REST_CONTENT_TYPE "application/vnd.orvane.zenmark.jobflow.content+xml"

const char k_invalid_id[] = "Invalid Job ID/Name";

/* The name with '/' separators, for bodies, into *out. */
const std::string& url_name_into(const char* name, std::string* out) {
  out->assign(name ? name : "");
  for (char& c : *out)
    if (c == '\\') c = '/';
  return *out;
}

std::string url_name(const char* name) {
  std::string text;
  url_name_into(name, &text);
  return text;
}

/* The endpoint's text behind the kind's prefix (the link path). */
std::string behind_prefix(const char* text, const rest_kind* kind) {
  const char* at = strstr(text, kind->prefix);
  return at ? std::string(at + strlen(kind->prefix)) : std::string();
}

/* The description of a cached interface (no generation), or false. */
bool cached_description(call_ctx* cx, const rest_kind* kind, const char* name,
                        std::string* out) {
  job_wsdl* entry = nullptr;
  if (wsdl_get(cx, kind->code, name, &entry) != 0 || !entry) return false;
  *out = entry->description ? entry->description : "";
  wsdl_release(cx->core, entry, cx->rid);
  return true;
}

/* The decoded, checked and normalised name of DEFNS/{id}, in connection
** memory, or null (logged). */
char* defn_name(call_ctx* cx, rest_http* http, const rest_kind* kind, const char** id) {
  const char* name = rest_url_object_name(cx, http, kind->defns, id);
  if (!name) return nullptr;
  char* copy = call_strdup(cx, name);
  if (copy) normalize_path(copy);
  return copy;
}

/* Joins the kind's directory and the name: 0; -1 when the two with the
** terminator do not stay under REST_JOB_PATH_MAX bytes; -2 when the path
** leads out of the kind's directory through a symbolic link. */
int job_path(call_ctx* cx, const rest_kind* kind, const char* name, char* out) {
  const char* dir = rest_kind_job_dir(kind, cx->core);
  if (strlen(dir) + strlen(name) + 1 >= REST_JOB_PATH_MAX) return -1;
  return zns_store_path(out, REST_JOB_PATH_MAX, dir, name);
}

/* The file status of the job; false after logging the failure (*code). */
bool job_stat(call_ctx* cx, const char* path, np_fio_statbuf* st, int* code) {
  *code = np_fio_stat(path, st);
  if (*code == NP_FIO_OK) return true;
  int cause = np_fio_last_cause();
  log_message("rid:%u; failed to stat file: %s; err: %d - %s", cx->rid, path, *code,
              strerror(cause));
  return false;
}

/* The definition's time stamp, "%04d%02d%02dT%02d:%02d:%02d" in local time. */
std::string stamp_text(call_ctx* cx, int64_t mtime) {
  time_t t = static_cast<time_t>(mtime);
  struct tm tm;
  if (!localtime_r(&t, &tm)) {
    log_message("rid:%u; failed to get localtime(%lu)", cx->rid,
                static_cast<unsigned long>(mtime));
    memset(&tm, 0, sizeof tm);
  }
  char text[48];
  snprintf(text, sizeof text, "%04d%02d%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

/* Access to run the kind's job: refused with 403, error code 0. */
bool access_granted(call_ctx* cx, const rest_kind* kind, const char* name) {
  zns_core* core = cx->core;
  return sec_check_access(core ? core->security : nullptr, call_user(cx), CMD_GET_OBJECT_FILE,
                          kind->object_kind, name, nullptr, cx->rid) != 0;
}

/* The checks a definition read and a metadata read share: the name of
** DEFNS/{id}, its log line (what names the resource), the length of the
** job's path (too_long: the status of that refusal), the job file's status
** and the access to run it. 0 with the name, id and status, or the status
** of the REST error that was sent. */
int checked_defn(call_ctx* cx, rest_http* http, const rest_kind* kind, const char* what, int too_long,
                 char** name, const char** id, np_fio_statbuf* st) {
  *name = defn_name(cx, http, kind, id);
  if (!*name) return rest_send_error(cx, http, 404, -1, k_invalid_id);
  log_message("rid:%u; %s %s: %s", cx->rid, kind->label, what, *name);
  char path[REST_JOB_PATH_MAX];
  int where = job_path(cx, kind, *name, path);
  if (where == -2) return rest_send_error(cx, http, 404, -1, "Job Not Found");
  if (where != 0) return rest_send_error(cx, http, too_long, -1, "Job Name Too Long");
  int code = 0;
  if (!job_stat(cx, path, st, &code)) return rest_send_error(cx, http, 404, code, "Job Not Found");
  /* a definition shows what only a caller who may run the job may see */
  if (!access_granted(cx, kind, *name)) return rest_send_error(cx, http, 403, 0, nullptr);
  return 0;
}

/* The object record of a job of the kind, for the object back ends. */
job_object object_named(const rest_kind* kind, const char* name) {
  job_object object{};
  object.objectName = const_cast<char*>(name);
  object.objectType = kind->object_kind;
  return object;
}

/* Cuts "/" + part and everything behind its first occurrence from the
** path and from the endpoint. */
void cut_at(rest_http* http, const char* part) {
  for (char* text : {http->path, http->endpoint}) {
    char* at = strstr(text, part);
    if (!at) continue;
    if (at > text && at[-1] == '/') at--;
    *at = '\0';
  }
}

/* The metadata members of one side: variables as "string" and tables as
** {"metadata", "data"} with two sample rows. */
Json::Value interface_side(const wsdl_var* vars, int var_count, const wsdl_table* tables,
                           int table_count) {
  Json::Value side(Json::objectValue);
  for (int i = 0; i < var_count; i++) side[vars[i].name ? vars[i].name : ""] = "string";
  for (int t = 0; t < table_count; t++) {
    const wsdl_table* table = &tables[t];
    Json::Value rows(Json::arrayValue);
    rows.append(Json::Value(Json::arrayValue));
    rows.append(Json::Value(Json::arrayValue));
    for (int c = 0; c < table->column_count; c++) rest_sample_values(rows, c, table->columns[c].type);
    Json::Value member(Json::objectValue);
    member["metadata"] = rest_columns(table);
    member["data"] = std::move(rows);
    side[rest_table_member(table)] = std::move(member);
  }
  return side;
}

}  // namespace

const char* rest_table_member(const wsdl_table* table) {
  return table->name && *table->name ? table->name : "dataTable";
}

Json::Value rest_columns(const wsdl_table* table) {
  Json::Value columns(Json::arrayValue);
  for (int c = 0; c < table->column_count; c++) {
    const wsdl_column& col = table->columns[c];
    Json::Value item(Json::objectValue);
    item["name"] = col.name ? col.name : "";
    item["type"] = field_type_name(col.type);
    if (col.type == 4) item["maxChars"] = wsdl_column_max_length(&col);
    columns.append(std::move(item));
  }
  return columns;
}

void rest_sample_values(Json::Value& rows, int column, int type) {
  static const char k_first[] = "sample string";
  static const char k_second[] = "another string";
  Json::ArrayIndex at = static_cast<Json::ArrayIndex>(column);
  switch (type) {
    case 1:
      rows[0][at] = true;
      rows[1][at] = false;
      break;
    case 2:
      rows[0][at] = column + 1;
      rows[1][at] = (column + 1) * 123;
      break;
    case 3:
      rows[0][at] = (column + 1) * 1.1;
      rows[1][at] = (column + 1) * 3.1415;
      break;
    case 4: {
      size_t c = static_cast<size_t>(column);
      rows[0][at] = c < sizeof k_first - 1 ? k_first + c : "";
      rows[1][at] = c < sizeof k_second - 1 ? k_second + c : "";
      break;
    }
    case 5:
      rows[0][at] = "2014-10-13";
      rows[1][at] = "2014-12-31";
      break;
    default:
      rows[0][at] = "";
      rows[1][at] = "";
  }
}

int rest_list_defns(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  /* the names from the listing back end, as GetObjectList has them */
  rest_backend call = rest_backend_of(cx);
  obj_list_request request{kind->object_kind, nullptr};
  obj_list_result list{0, nullptr};
  int rc = call.core ? obj_list_check(call.core, &call.ra, call.user, call.rid, &request, &list)
                     : ZNS_ERR_BAD_REQUEST;
  if (call_list_error(cx, rc)) return rest_handler_error(cx, http, "Failed To Get Job Flows");
  cx->error = 0;
  std::string endpoint = http->endpoint;
  size_t defns = endpoint.find("jobFlowDefns");
  std::string root = defns == std::string::npos ? endpoint : endpoint.substr(0, defns);
  std::string text;
  text.reserve(1024 + static_cast<size_t>(list.count) * (700 + 2 * endpoint.size()));
  rest_json_out out(&text);
  out.begin_object();
  out.key("accept");
  out.value(REST_SUMMARY_TYPE);
  out.key("count");
  out.value(static_cast<int64_t>(list.count));
  out.key("items");
  out.begin_array();
  /* the texts of an item, kept from one item to the next */
  std::string description, href, uri, shown;
  for (int i = 0; i < list.count; i++) {
    const char* name = list.names[i] ? list.names[i] : "";
    const char* id = rest_make_id(cx, name);
    size_t id_size = strlen(id);
    if (id_size + endpoint.size() + 2 > REST_URL_MAX || id_size + 15 > REST_URL_MAX)
      return rest_send_error(cx, http, 500, 500, "Resource ID Too Long");
    out.begin_object();
    if (cached_description(cx, kind, name, &description)) {
      out.key("description");
      out.value(description);
    }
    out.key("id");
    out.value(id);
    href.assign(endpoint).append("/").append(id, id_size);
    uri.assign("/jobFlowDefns/").append(id, id_size);
    out.key("links");
    out.begin_array();
    out.link(href, "self", uri, "GET", REST_DEFINITION_TYPE);
    out.link(href, "delete", uri, "DELETE", nullptr);
    out.end_array();
    out.key("name");
    out.value(url_name_into(name, &shown));
    out.end_object();
  }
  out.end_array();
  out.key("links");
  out.begin_array();
  out.link(root, "up", "/", "GET", REST_LINK_TYPE);
  out.link(endpoint, "self", "/jobFlowDefns", "GET", REST_COLLECTION_TYPE);
  out.end_array();
  out.key("name");
  out.value("items");
  out.key("version");
  out.value(static_cast<int64_t>(1));
  out.end_object();
  out.finish();
  return rest_send_json_text(cx, http, text, 1);
}

int rest_get_defn(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  /* The name of the id, the job file and the access check */
  const char* id = nullptr;
  char* name = nullptr;
  np_fio_statbuf st{};
  if (int rc = checked_defn(cx, http, kind, "definition", 400, &name, &id, &st)) return rc;
  if (http->head) return rest_send_empty(http, 200);
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["accept"] = REST_DEFINITION_TYPE;
  doc["id"] = id;
  doc["size"] = static_cast<Json::UInt>(static_cast<uint32_t>(st.size));
  doc["modifiedTimeStamp"] = stamp_text(cx, st.mtime);
  std::string description;
  if (cached_description(cx, kind, name, &description)) doc["description"] = description;
  doc["name"] = url_name(name);
  std::string e = http->endpoint;
  std::string u = behind_prefix(http->endpoint, kind);
  Json::Value links(Json::arrayValue);
  links.append(rest_link(e, "self", u, "GET", REST_DEFINITION_TYPE));
  links.append(rest_link(e, "delete", u, "DELETE", nullptr));
  links.append(rest_link(e, "execute", u, "POST", REST_METADATA_TYPE));
  links.append(rest_link(e + "/metadata", "metadata", u + "/metadata", "GET", REST_METADATA_TYPE));
  links.append(rest_link(e + "/content", "content", u + "/content", "GET", REST_CONTENT_TYPE));
  links.append(
      rest_link(e + "/content", "updateContent", u + "/content", "PUT", REST_CONTENT_TYPE));
  if (kind->code == REST_KIND_BATCH)
    links.append(rest_link(e + "/jobs", "jobs", u + "/jobs", "GET", REST_COLLECTION_TYPE));
  else if (kind->code == REST_KIND_DATA)
    links.append(rest_link(e + "/engines", "engines", u + "/engines", "GET", REST_COLLECTION_TYPE));
  size_t at = e.rfind(std::string("/") + id);
  if (at == std::string::npos) return rest_send_error(cx, http, 404, -1, k_invalid_id);
  links.append(rest_link(e.substr(0, at), "up", "/jobFlowDefns", "GET", REST_COLLECTION_TYPE));
  doc["links"] = std::move(links);
  return rest_send_json(cx, http, doc, 1);
}

int rest_get_defn_content(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  const char* name = rest_url_object_name(cx, http, kind->defns, nullptr);
  if (!name) return rest_send_error(cx, http, 404, -1, k_invalid_id);
  job_object object = object_named(kind, name);
  unsigned char* bytes = nullptr;
  int size = 0;
  if (obj_get_file(cx, &object, nullptr, &bytes, &size))
    return rest_handler_error(cx, http, "Failed To Get Job Flow Contents");
  cx->error = 0;
  const char* data = reinterpret_cast<const char*>(bytes);
  return rest_send_text(http, 200, "application/xml", data ? data : "", size > 0 ? static_cast<size_t>(size) : 0);
}

int rest_get_defn_metadata(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  const char* id = nullptr;
  char* name = nullptr;
  np_fio_statbuf st{};
  if (int rc = checked_defn(cx, http, kind, "metadata", 404, &name, &id, &st)) return rc;
  job_wsdl* entry = nullptr;
  int rc = wsdl_get_or_generate(cx, kind->code, name, &entry);
  if (rc != 0 || !entry) {
    cx->error = 0;
    return rest_send_error(cx, http, 500, rc, "Failed To Get Job Metadata");
  }
  std::string e = http->endpoint;
  std::string u = behind_prefix(http->endpoint, kind);
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["name"] = url_name(name);
  doc["id"] = id;
  doc["description"] = entry->description ? entry->description : "";
  Json::Value links(Json::arrayValue);
  links.append(rest_link(e, "execute", u, "POST", REST_METADATA_TYPE));
  links.append(rest_link(e, "up", u, "GET", REST_DEFINITION_TYPE));
  links.append(rest_link(e + "/metadata", "self", u + "/metadata", "GET", REST_METADATA_TYPE));
  doc["links"] = std::move(links);
  doc["inputs"] = interface_side(entry->inputs, entry->input_count, entry->input_tables,
                                 entry->input_table_count);
  doc["outputs"] = interface_side(entry->outputs, entry->output_count, entry->output_tables,
                                  entry->output_table_count);
  wsdl_release(cx->core, entry, rid);
  return rest_send_json(cx, http, doc, 1);
}

int rest_read_create_body(call_ctx* cx, const char* body, size_t length, const char** name,
                          unsigned char** data, int* size) {
  unsigned rid = cx->rid;
  Json::Value doc;
  std::string errors;
  if (!rest_parse_json(body, length, &doc, &errors)) {
    log_message("rid:%u; JSON.parse failed: %s", rid, errors.c_str());
    return -1;
  }
  if (!doc.isObject()) {
    log_message("rid:%u; JSON payload is not an object", rid);
    return -1;
  }
  const Json::Value& n = doc["name"];
  if (!n.isString()) {
    log_message("rid:%u; 'name' in JSON is not a string", rid);
    return -1;
  }
  const Json::Value& c = doc["content"];
  if (!c.isString()) {
    log_message("rid:%u; 'content' in JSON is not a string", rid);
    return -1;
  }
  std::string content = c.asString();
  if (content.empty()) {
    log_message("rid:%u; missing job content", rid);
    return -1;
  }
  int decoded_length = 0;
  unsigned char* decoded = rest_base64_decode(cx, content.c_str(), &decoded_length);
  if (!decoded || decoded_length <= 0) {
    log_message("rid:%u; failed to base64 convert job content", rid);
    return -1;
  }
  std::string text = n.asString();
  char* name_copy = call_strdup(cx, text.c_str());
  if (!name_copy) {
    log_message("rid:%u; out of memory", rid);
    return -1;
  }
  /* the bytes given are stored; the zero the decoder leaves behind them
  ** only ends the text for the readers of connection memory and is not
  ** part of the file */
  *name = name_copy;
  *data = decoded;
  *size = decoded_length;
  return 0;
}

int rest_put_defn(call_ctx* cx, rest_http* http, const char* name) {
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  char* body = nullptr;
  size_t length = 0;
  int too_long = 0;
  int rc = http->ops->read_body(http, &body, &length, &too_long);
  if (rc) {
    log_message("rid:%u; failed to get request body: %d", rid, rc);
    /* a body past the message limit is the client's: 413 */
    return rest_send_error(cx, http, too_long ? 413 : 500, rc, "Failed To Receive JobFlow");
  }
  if (!body || length == 0) {
    log_message("rid:%u; empty request body", rid);
    return rest_send_error(cx, http, 400, 400, "Request Body Is Empty");
  }
  bool create = name == nullptr;
  unsigned char* data = reinterpret_cast<unsigned char*>(body);
  int size = static_cast<int>(length);
  if (length > static_cast<size_t>(INT32_MAX))
    return rest_send_error(cx, http, 500, 500, "Failed To Process JobFlow");
  if (create && rest_read_create_body(cx, body, length, &name, &data, &size))
    return rest_send_error(cx, http, 500, 500, "Failed To Process JobFlow");
  job_object object = object_named(kind, name);
  obj_post_request req{};
  req.object = &object;
  req.data = data;
  req.size = size;
  int replace = 1;
  req.replace = create ? nullptr : &replace;
  if (obj_post_object(cx, &req)) return rest_handler_error(cx, http, "Failed To Create Job Flow");
  cx->error = 0;
  if (req.replace) return rest_get_defn(cx, http);
  std::string id = rest_make_id(cx, name);
  if (strlen(http->endpoint) + 1 + id.size() >= REST_URL_MAX + 1 ||
      strlen(http->path) + 1 + id.size() >= REST_URL_MAX + 1)
    return rest_send_error(cx, http, 500, 500, "Failed To Process JobFlow");
  strcat(http->endpoint, "/");
  strcat(http->endpoint, id.c_str());
  strcat(http->path, "/");
  strcat(http->path, id.c_str());
  return rest_get_defn(cx, http);
}

int rest_put_defn_content(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  cut_at(http, "content");
  const char* name = rest_url_object_name(cx, http, kind->defns, nullptr);
  if (!name) return rest_send_error(cx, http, 404, -1, k_invalid_id);
  return rest_put_defn(cx, http, name);
}

int rest_delete_defn(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  const char* name = rest_url_object_name(cx, http, kind->defns, nullptr);
  if (!name) return rest_send_error(cx, http, 404, -1, k_invalid_id);
  job_object object = object_named(kind, name);
  if (obj_delete_object(cx, &object)) return rest_handler_error(cx, http, "Failed To Delete Job Flow");
  cx->error = 0;
  return rest_send_empty(http, 204);
}

int rest_get_defns_dispatch(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  const char* path = http->path;
  size_t defns = strlen(kind->defns);
  if (!strcmp(path, kind->defns)) return rest_list_defns(cx, http);
  if (strncmp(path, kind->defns, defns) != 0 || strlen(path) <= defns + 1) {
    if (strstr(path, "serverInfo")) return rest_get_server_info(cx, http);
    return rest_no_route(cx, http);
  }
  if (strstr(path, "metadata")) {
    cut_at(http, "metadata");
    return rest_get_defn_metadata(cx, http);
  }
  if (strstr(path, "content")) {
    cut_at(http, "content");
    return rest_get_defn_content(cx, http);
  }
  if (const char* q = strstr(path, "?name=")) {
    std::string id = rest_make_id(cx, q + 6);
    for (char* text : {http->path, http->endpoint}) {
      char* at = strstr(text, "?name=");
      if (!at) continue;
      if (static_cast<size_t>(at - text) + 1 + id.size() > REST_URL_MAX) return rest_no_route(cx, http);
      *at = '/';
      strcpy(at + 1, id.c_str());
    }
  }
  return rest_get_defn(cx, http);
}

/*
** Real-time runs through REST. The request's interface copy lives in the
** connection's memory from the preparation until the server core's
** completion callback ends the connection; between the two the serve loop
** has nothing to send. Inputs are read strictly: a variable is a string or
** null, a table's "data" an array of rows of exactly one element per
** column, and anything else is refused before a worker is asked.
*/
#include "rest_exec.h"

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>

#include "baseclass.h"
#include "joblogs.h"
#include "names.h"
#include "rest_defns.h"
#include "rest_front.h"
#include "rest_json.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "wsdl_cache.h"
#include "wsdl_call.h"
#include "zns_backend.h"

namespace {

/* The failure of the input reader: its log line and fault, and the code. */
int invalid_document(struct soap* soap) {
  log_message("rid:%u; invalid JSON document", zsoap_rid(soap));
  soap_sender_fault(soap, "Invalid JSON Document", nullptr);
  return -1;
}

int out_of_memory(struct soap* soap) {
  log_message("rid:%u; out of memory", zsoap_rid(soap));
  soap_receiver_fault(soap, "Server Out Of Memory", nullptr);
  return -2;
}

/* The rows of one input table from its member; 0, -1 or -2. */
int read_table(struct soap* soap, const Json::Value& member, wsdl_table* table) {
  if (member.isNull()) return 0;
  if (!member.isObject()) return invalid_document(soap);
  const Json::Value& data = member["data"];
  if (data.isNull()) return 0;
  if (!data.isArray()) return invalid_document(soap);
  Json::ArrayIndex n = data.size();
  if (n == 0) return 0;
  if (n > static_cast<Json::ArrayIndex>(INT32_MAX)) return invalid_document(soap);
  char*** rows = static_cast<char***>(soap_malloc(soap, sizeof(char**) * n));
  if (!rows) return out_of_memory(soap);
  size_t columns = table->column_count > 0 ? static_cast<size_t>(table->column_count) : 0;
  for (Json::ArrayIndex r = 0; r < n; r++) {
    const Json::Value& row = data[r];
    if (!row.isArray() || row.size() != columns) return invalid_document(soap);
    char** cells = static_cast<char**>(soap_malloc(soap, sizeof(char*) * (columns ? columns : 1)));
    if (!cells) return out_of_memory(soap);
    for (Json::ArrayIndex c = 0; c < columns; c++) {
      const Json::Value& cell = row[c];
      if (cell.isNull()) {
        cells[c] = nullptr;
        continue;
      }
      if (!cell.isConvertibleTo(Json::stringValue)) return invalid_document(soap);
      std::string text = cell.asString();
      if (!(cells[c] = soap_strdup(soap, text.c_str()))) return out_of_memory(soap);
    }
    rows[r] = cells;
  }
  table->rows = rows;
  table->row_count = static_cast<int>(n);
  return 0;
}

/* The answer when a job's interface could not be had (code rc): 404 for
** a job that is not in its store, the load error's text for a job file
** the job process cannot read, else 500 "Must Get Job Flow Metadata
** First". */
int interface_error(struct soap* soap, const rest_kind* kind, const char* name, int rc) {
  zns_core* core = rest_core_of(soap);
  if (!core || stat_object_file(zsoap_rid(soap), rest_kind_job_dir(kind, core), name, nullptr) != 0)
    return rest_send_error(soap, 404, ZNS_ERR_NOT_FOUND, "Job Not Found");
  if (kind->code != REST_KIND_BATCH && kind->code != REST_KIND_PROCESS)
    return rest_send_error(soap, 500, rc, "Must Get Job Flow Metadata First");
  rest_backend call = rest_backend_of(soap);
  char err[1024];
  int why = job_load_error(&core->jobs, call.user, call.rid, kind->object_kind, name, err, sizeof err);
  if (why == ZNS_ERR_NOT_FOUND) return rest_send_error(soap, 404, why, "Job Not Found");
  if (why == ZNS_ERR_DENIED) return rest_send_error(soap, 403, why, nullptr);
  if (why == ZNS_ERR_GENERAL && err[0]) {
    soap_sender_fault(soap, soap_strdup(soap, err), nullptr);
    return rest_send_error(soap, 500, why, "Job Flow Cannot Be Loaded");
  }
  return rest_send_error(soap, 500, rc, "Must Get Job Flow Metadata First");
}

}  // namespace

int rest_parse_svc_inputs(struct soap* soap, const char* body, job_wsdl* copy) {
  unsigned rid = zsoap_rid(soap);
  if (!body || !*body) return 0;
  Json::Value doc;
  std::string errors;
  if (!rest_parse_json(body, strlen(body), &doc, &errors)) {
    log_message("rid:%u; JSON.parse failed: %s", rid, errors.c_str());
    soap_sender_fault(soap, soap_strdup(soap, errors.c_str()), nullptr);
    return -1;
  }
  if (!doc.isObject()) return invalid_document(soap);
  const Json::Value& inputs = doc["inputs"];
  if (inputs.isNull()) return 0;
  if (!inputs.isObject()) return invalid_document(soap);
  for (int i = 0; i < copy->input_count; i++) {
    wsdl_var* var = &copy->inputs[i];
    const Json::Value& v = inputs[var->name ? var->name : ""];
    if (v.isNull()) continue;
    if (!v.isString()) return invalid_document(soap);
    std::string text = v.asString();
    if (!(var->value = soap_strdup(soap, text.c_str()))) return out_of_memory(soap);
  }
  for (int t = 0; t < copy->input_table_count; t++) {
    wsdl_table* table = &copy->input_tables[t];
    int rc = read_table(soap, inputs[rest_table_member(table)], table);
    if (rc) return rc;
  }
  return 0;
}

void rest_set_cell(Json::Value& rows, int row, int column, const char* text, int type) {
  Json::Value& cell = rows[static_cast<Json::ArrayIndex>(row)][static_cast<Json::ArrayIndex>(column)];
  cell = Json::Value();
  if (!text) return;
  VqbDatavar value(text);
  switch (type) {
    case 1: {
      bool b;
      if (value.asBool(&b)) cell = b;
      break;
    }
    case 2: {
      int64_t n;
      if (value.asInt64(&n)) cell = static_cast<Json::Int64>(n);
      break;
    }
    case 3: {
      double d;
      if (value.asReal(&d)) cell = d;
      break;
    }
    case 4:
    case 5:
      cell = text;
      break;
    default:
      break;
  }
}

int rest_send_svc_result(struct soap* soap, job_wsdl* copy) {
  std::string endpoint = soap->endpoint;
  std::string path = soap->path;
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  Json::Value links(Json::arrayValue);
  links.append(rest_link(endpoint, "execute", path, "POST", REST_METADATA_TYPE));
  links.append(rest_link(endpoint, "up", path, "GET", REST_DEFINITION_TYPE));
  doc["links"] = std::move(links);
  Json::Value outputs(Json::objectValue);
  for (int i = 0; i < copy->output_count; i++) {
    const wsdl_var& var = copy->outputs[i];
    outputs[var.name ? var.name : ""] = var.value ? Json::Value(var.value) : Json::Value();
  }
  for (int t = 0; t < copy->output_table_count; t++) {
    const wsdl_table* table = &copy->output_tables[t];
    Json::Value rows(Json::arrayValue);
    for (int r = 0; r < table->row_count; r++) {
      rows.append(Json::Value(Json::arrayValue));
      char** cells = table->rows ? table->rows[r] : nullptr;
      for (int c = 0; c < table->column_count; c++)
        rest_set_cell(rows, r, c, cells ? cells[c] : nullptr, table->columns[c].type);
    }
    Json::Value member(Json::objectValue);
    member["metadata"] = rest_columns(table);
    member["data"] = std::move(rows);
    outputs[rest_table_member(table)] = std::move(member);
  }
  doc["outputs"] = std::move(outputs);
  rest_send_json(soap, doc, 0);
  log_message("<<<<< rid:%u; sent %llu bytes in response", zsoap_rid(soap), zsoap_sent_bytes(soap));
  return 0;
}

int rest_prepare_copy(struct soap* soap, job_wsdl** copy_out) {
  const rest_kind* kind = rest_kind_of(soap);
  unsigned rid = zsoap_rid(soap);
  const char* decoded = rest_url_object_name(soap, kind->defns, nullptr);
  char* name = decoded ? soap_strdup(soap, decoded) : nullptr;
  if (!name) return rest_send_error(soap, 404, -1, "Invalid Job ID/Name");
  normalize_path(name);
  job_wsdl* entry = nullptr;
  int rc = wsdl_get_or_generate(soap, kind->code, name, &entry);
  if (rc != 0 || !entry) {
    log_message("rid:%u; error %d getting WSDL for %s", rid, rc, name);
    soap->error = SOAP_OK;
    /* a caller without the right to the job is told so, as SOAP tells it */
    if (rc == ZNS_ERR_DENIED) return rest_send_error(soap, 403, rc, nullptr);
    return interface_error(soap, kind, name, rc);
  }
  /* The check consumes the reference that the lookup took */
  job_wsdl* copy = wsdl_check_and_copy(soap, entry);
  if (!copy) return rest_send_error(soap, 500, soap->error, "Must Get Metadata First");
  char* body = nullptr;
  size_t length = 0;
  rc = http_read_body(soap, &body, &length);
  if (rc) {
    log_message("rid:%u; failed to get request body: %d", rid, rc);
    return rest_send_error(soap, rc == SOAP_LENGTH ? 413 : 500, rc, "Failed To Receive Data");
  }
  /* A body with a zero byte inside is not a JSON text */
  copy->rid = rid;
  rc = body && strlen(body) != length ? invalid_document(soap)
                                      : rest_parse_svc_inputs(soap, body, copy);
  if (rc) {
    log_message("rid:%u; failed to process request body: %d", rid, rc);
    return rest_send_error(soap, 500, rc, "Failed To Process Input Data");
  }
  soap->error = SOAP_OK;
  *copy_out = copy;
  return 0;
}

int rest_prepare_svc_run(struct soap* soap, int* command, void** service_request) {
  job_wsdl* copy = nullptr;
  int rc = rest_prepare_copy(soap, &copy);
  if (rc) return rc;
  *service_request = copy;
  *command = rest_kind_of(soap)->command;
  return 0;
}

int rest_rt_post(struct soap* soap, int* command, void** service_request) {
  const rest_kind* kind = rest_kind_of(soap);
  int rc = rest_csrf_check(soap);
  if (rc) return rc;
  const char* path = soap->path;
  /* DEFNS itself names no service to run: whatever the content type, a
  ** POST there is a create */
  if (!strcmp(path, kind->defns)) return rest_put_defn(soap, nullptr);
  if (strncmp(path, kind->defns, strlen(kind->defns)) == 0 && soap->http_content &&
      strstr(soap->http_content, REST_METADATA_TYPE))
    return rest_prepare_svc_run(soap, command, service_request);
  return rest_no_route(soap);
}

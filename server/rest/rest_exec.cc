/*
** Real-time and batch runs through REST. A run's request is read from its
** JSON body straight into the pieces of the core's run request, against
** the job's interface (a copy in the request's memory); a real-time run's
** copy and its REST request live in the request's memory from the
** preparation until the services' answer ends the connection, and between
** the two the serve loop has nothing to send. Inputs are read strictly: a
** variable is a string or null, a table's "data" an array of rows of
** exactly one element per column, and anything else is refused before a
** worker is asked.
*/
#include "rest_exec.h"

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>

#include "baseclass.h"
#include "jobsubmit.h"
#include "joblogs.h"
#include "names.h"
#include "rest_defns.h"
#include "rest_front.h"
#include "rest_json.h"
#include "wsdl_cache.h"
#include "zns_backend.h"
#include "zns_path.h"

namespace {

/* The failure of the input reader: its log line and fault, and the code. */
int invalid_document(call_ctx* cx) {
  log_message("rid:%u; invalid JSON document", cx->rid);
  call_sender_fault(cx, "Invalid JSON Document", nullptr);
  return -1;
}

int out_of_memory(call_ctx* cx) {
  log_message("rid:%u; out of memory", cx->rid);
  call_receiver_fault(cx, "Server Out Of Memory", nullptr);
  return -2;
}

/* count records of T in one block and an array of pointers to them, in the
** request's memory; none for count 0. False when memory runs out. */
template <typename T>
bool record_block(call_ctx* cx, size_t count, T*** items) {
  *items = nullptr;
  if (count == 0) return true;
  T** list = call_new<T*>(cx, count);
  T* records = call_new<T>(cx, count);
  if (!list || !records) return false;
  for (size_t i = 0; i < count; i++) list[i] = &records[i];
  *items = list;
  return true;
}

/* The rows of one input table from its member; 0, -1 or -2. */
int read_table(call_ctx* cx, const Json::Value& member, const wsdl_table* t, svc_data_table* table) {
  if (member.isNull()) return 0;
  if (!member.isObject()) return invalid_document(cx);
  const Json::Value& data = member["data"];
  if (data.isNull()) return 0;
  if (!data.isArray()) return invalid_document(cx);
  Json::ArrayIndex n = data.size();
  if (n == 0) return 0;
  if (n > static_cast<Json::ArrayIndex>(INT32_MAX)) return invalid_document(cx);
  svc_data_row** rows = nullptr;
  if (!record_block(cx, n, &rows)) return out_of_memory(cx);
  size_t columns = t->column_count > 0 ? static_cast<size_t>(t->column_count) : 0;
  for (Json::ArrayIndex r = 0; r < n; r++) {
    const Json::Value& row = data[r];
    if (!row.isArray() || row.size() != columns) return invalid_document(cx);
    char** cells = static_cast<char**>(call_malloc(cx, sizeof(char*) * (columns ? columns : 1)));
    if (!cells) return out_of_memory(cx);
    for (Json::ArrayIndex c = 0; c < columns; c++) {
      const Json::Value& cell = row[c];
      if (cell.isNull()) {
        cells[c] = nullptr;
        continue;
      }
      if (!cell.isConvertibleTo(Json::stringValue)) return invalid_document(cx);
      std::string text = cell.asString();
      if (!(cells[c] = call_strdup(cx, text.c_str()))) return out_of_memory(cx);
    }
    rows[r]->value = cells;
    rows[r]->valueCount = t->column_count;
  }
  table->tableRows = rows;
  table->tableRowCount = static_cast<int>(n);
  return 0;
}

/* The inputs of the interface without values and its tables without rows. */
bool empty_inputs(call_ctx* cx, const job_wsdl* iface, rest_inputs* in) {
  *in = rest_inputs{};
  if (!record_block(cx, static_cast<size_t>(iface->input_count), &in->vars) ||
      !record_block(cx, static_cast<size_t>(iface->input_table_count), &in->tables))
    return false;
  in->var_count = iface->input_count;
  for (int i = 0; i < iface->input_count; i++) in->vars[i]->varName = iface->inputs[i].name;
  in->table_count = iface->input_table_count;
  for (int t = 0; t < iface->input_table_count; t++) {
    const wsdl_table& it = iface->input_tables[t];
    svc_data_table* table = in->tables[t];
    table->tableName = it.name;
    if (!record_block(cx, static_cast<size_t>(it.column_count), &table->tableFields)) return false;
    table->tableFieldCount = it.column_count;
    for (int c = 0; c < it.column_count; c++) {
      table->tableFields[c]->fieldName = it.columns[c].name;
      table->tableFields[c]->fieldType = it.columns[c].type;
      table->tableFields[c]->fieldLength = it.columns[c].length;
    }
  }
  return true;
}

/* The answer when a job's interface could not be had (code rc): 404 for
** a job that is not in its store, the load error's text for a job file
** the job process cannot read, else 500 "Must Get Job Flow Metadata
** First". */
int interface_error(call_ctx* cx, rest_http* http, const rest_kind* kind, const char* name, int rc) {
  zns_core* core = cx->core;
  if (!core || stat_object_file(cx->rid, rest_kind_job_dir(kind, core), name, nullptr) != 0)
    return rest_send_error(cx, http, 404, ZNS_ERR_NOT_FOUND, "Job Not Found");
  if (kind->code != REST_KIND_BATCH && kind->code != REST_KIND_PROCESS)
    return rest_send_error(cx, http, 500, rc, "Must Get Job Flow Metadata First");
  rest_backend call = rest_backend_of(cx);
  char err[1024];
  int why = job_load_error(&core->jobs, call.user, call.rid, kind->object_kind, name, err, sizeof err);
  if (why == ZNS_ERR_NOT_FOUND) return rest_send_error(cx, http, 404, why, "Job Not Found");
  if (why == ZNS_ERR_DENIED) return rest_send_error(cx, http, 403, why, nullptr);
  if (why == ZNS_ERR_GENERAL && err[0]) {
    call_sender_fault(cx, call_strdup(cx, err), nullptr);
    return rest_send_error(cx, http, 500, why, "Job Flow Cannot Be Loaded");
  }
  return rest_send_error(cx, http, 500, rc, "Must Get Job Flow Metadata First");
}

/* ---- the answers of a run ---- */

rest_run* run_of(call_ctx* cx) { return static_cast<rest_run*>(cx->answer_data); }

int answer_data_svc(call_ctx* cx, svc_response* answer) {
  rest_run* run = run_of(cx);
  if (wsdl_from_data_svc_resp(cx, run->copy, answer) != 0) {
    log_message("rid:%u; failed to allocate memory for WSDL response", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  return rest_send_svc_result(cx, &run->http, run->copy);
}

int answer_proc_svc(call_ctx* cx, proc_svc_response* answer) {
  rest_run* run = run_of(cx);
  if (wsdl_from_proc_svc_resp(cx, run->copy, answer) != 0) {
    log_message("rid:%u; failed to allocate memory for WSDL", cx->rid);
    return ZNS_ERR_NO_MEMORY;
  }
  return rest_send_svc_result(cx, &run->http, run->copy);
}

/* A REST run is neither a describe nor a list of variables. */
int answer_params(call_ctx*, svc_params_response*) { return ZNS_ERR_GENERAL; }
int answer_vars(call_ctx*, svc_vars_response*) { return ZNS_ERR_GENERAL; }

int answer_error(call_ctx* cx) {
  return rest_send_error(cx, &run_of(cx)->http, call_failure_status(cx), -1, nullptr);
}

}  // namespace

const call_answer rest_run_answer = {answer_data_svc, answer_params, answer_vars, answer_proc_svc,
                                     answer_error};

int rest_parse_svc_inputs(call_ctx* cx, const char* body, const job_wsdl* iface, rest_inputs* in) {
  unsigned rid = cx->rid;
  if (!empty_inputs(cx, iface, in)) return out_of_memory(cx);
  if (!body || !*body) return 0;
  Json::Value doc;
  std::string errors;
  if (!rest_parse_json(body, strlen(body), &doc, &errors)) {
    log_message("rid:%u; JSON.parse failed: %s", rid, errors.c_str());
    call_sender_fault(cx, call_strdup(cx, errors.c_str()), nullptr);
    return -1;
  }
  if (!doc.isObject()) return invalid_document(cx);
  const Json::Value& inputs = doc["inputs"];
  if (inputs.isNull()) return 0;
  if (!inputs.isObject()) return invalid_document(cx);
  for (int i = 0; i < iface->input_count; i++) {
    const wsdl_var* var = &iface->inputs[i];
    const Json::Value& v = inputs[var->name ? var->name : ""];
    if (v.isNull()) continue;
    if (!v.isString()) return invalid_document(cx);
    std::string text = v.asString();
    if (!(in->vars[i]->varValue = call_strdup(cx, text.c_str()))) return out_of_memory(cx);
  }
  for (int t = 0; t < iface->input_table_count; t++) {
    const wsdl_table* table = &iface->input_tables[t];
    int rc = read_table(cx, inputs[rest_table_member(table)], table, in->tables[t]);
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

int rest_send_svc_result(call_ctx* cx, rest_http* http, job_wsdl* copy) {
  std::string endpoint = http->endpoint;
  std::string path = http->path;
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
  rest_send_json(cx, http, doc, 0);
  log_message("<<<<< rid:%u; sent %llu bytes in response", cx->rid, call_sent_bytes(cx));
  return 0;
}

int rest_prepare_run(call_ctx* cx, rest_http* http, rest_run** out) {
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  const char* decoded = rest_url_object_name(cx, http, kind->defns, nullptr);
  char* name = decoded ? call_strdup(cx, decoded) : nullptr;
  if (!name) return rest_send_error(cx, http, 404, -1, "Invalid Job ID/Name");
  normalize_path(name);
  job_wsdl* entry = nullptr;
  int rc = wsdl_get_or_generate(cx, kind->code, name, &entry);
  if (rc != 0 || !entry) {
    log_message("rid:%u; error %d getting WSDL for %s", rid, rc, name);
    cx->error = 0;
    /* a caller without the right to the job is told so, as SOAP tells it */
    if (rc == ZNS_ERR_DENIED) return rest_send_error(cx, http, 403, rc, nullptr);
    return interface_error(cx, http, kind, name, rc);
  }
  /* The check consumes the reference that the lookup took */
  job_wsdl* copy = wsdl_check_and_copy(cx, entry, "");
  if (!copy) return rest_send_error(cx, http, 500, cx->error, "Must Get Metadata First");
  char* body = nullptr;
  size_t length = 0;
  int too_long = 0;
  rc = http->ops->read_body(http, &body, &length, &too_long);
  if (rc) {
    log_message("rid:%u; failed to get request body: %d", rid, rc);
    return rest_send_error(cx, http, too_long ? 413 : 500, rc, "Failed To Receive Data");
  }
  rest_run* run = call_new<rest_run>(cx);
  if (!run) return rest_send_error(cx, http, 500, -2, "Failed To Process Input Data");
  run->copy = copy;
  run->http = *http;
  /* A body with a zero byte inside is not a JSON text */
  copy->rid = rid;
  rc = body && strlen(body) != length ? invalid_document(cx)
                                      : rest_parse_svc_inputs(cx, body, copy, &run->inputs);
  if (rc) {
    log_message("rid:%u; failed to process request body: %d", rid, rc);
    return rest_send_error(cx, http, 500, rc, "Failed To Process Input Data");
  }
  cx->error = 0;
  *out = run;
  return 0;
}

int rest_prepare_svc_run(call_ctx* cx, rest_http* http, int* command, void** service_request) {
  const rest_kind* kind = rest_kind_of(http);
  rest_run* run = nullptr;
  int rc = rest_prepare_run(cx, http, &run);
  if (rc) return rc;
  const rest_inputs& in = run->inputs;
  void* request = nullptr;
  if (kind->code == REST_KIND_DATA) {
    /* a data service's run takes the first input table as its fields and rows */
    svc_request* r = call_new<svc_request>(cx);
    if (r) {
      r->serviceName = run->copy->name;
      if (in.table_count > 0) {
        r->fieldDefinitions = in.tables[0]->tableFields;
        r->fieldDefinitionCount = in.tables[0]->tableFieldCount;
        r->dataRows = in.tables[0]->tableRows;
        r->dataRowCount = in.tables[0]->tableRowCount;
      }
      r->varValue = in.vars;
      r->varValueCount = in.var_count;
    }
    request = r;
  } else {
    proc_svc_request* r = call_new<proc_svc_request>(cx);
    if (r) {
      r->jobName = run->copy->name;
      r->inDataTables = in.tables;
      r->inDataTableCount = in.table_count;
      r->inputs = in.vars;
      r->inputCount = in.var_count;
    }
    request = r;
  }
  if (!request) {
    log_message("rid:%u; out of memory converting WSDL", cx->rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return rest_send_error(cx, http, 500, -1, nullptr);
  }
  *service_request = request;
  *command = kind->command;
  cx->answer = &rest_run_answer;
  cx->answer_data = run;
  return 0;
}

int rest_rt_post(call_ctx* cx, rest_http* http, int* command, void** service_request) {
  const rest_kind* kind = rest_kind_of(http);
  int rc = rest_csrf_check(cx, http);
  if (rc) return rc;
  const char* path = http->path;
  /* DEFNS itself names no service to run: whatever the content type, a
  ** POST there is a create */
  if (!strcmp(path, kind->defns)) return rest_put_defn(cx, http, nullptr);
  if (strncmp(path, kind->defns, strlen(kind->defns)) == 0 && http->content_type &&
      strstr(http->content_type, REST_METADATA_TYPE))
    return rest_prepare_svc_run(cx, http, command, service_request);
  return rest_no_route(cx, http);
}

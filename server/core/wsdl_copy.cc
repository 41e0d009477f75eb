/*
** A request's own copy of a job's interface (wsdl_cache.h): checked
** against the job file and copied out of the cache into the request's
** memory, so that the cache entry may be replaced or freed while the
** service runs; and the answers of the real-time services matched into the
** copy's outputs by position and then by name. A call typed by the job's
** own WSDL (the port) and a REST run read their inputs and write their
** answers through the copy. Tested by server/soap/wsdl_call_test.cc and,
** against the real program, server/rest/rest_defns_test.py.
*/
#include "wsdl_cache.h"

#include <string.h>

#include "front_config.h"
#include "jobsubmit.h"
#include "svc_iface.h"

namespace {

/* count zeroed records in the request's memory; null for none and when
** out of memory. */
template <typename T>
T* zeroed(call_ctx* cx, int count) {
  return count > 0 ? call_new<T>(cx, static_cast<size_t>(count)) : nullptr;
}

/* A copy of text in the request's memory with a prefix; null for a null
** text or when out of memory. */
char* copy_text(call_ctx* cx, const char* text, const char* prefix = "") {
  if (text == nullptr) return nullptr;
  size_t plen = strlen(prefix), tlen = strlen(text);
  char* out = static_cast<char*>(call_malloc(cx, plen + tlen + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, prefix, plen);
  memcpy(out + plen, text, tlen + 1);
  return out;
}

bool copy_vars(call_ctx* cx, wsdl_var*& out, const wsdl_var* in, int count) {
  out = zeroed<wsdl_var>(cx, count);
  if (count > 0 && out == nullptr) return false;
  for (int i = 0; i < count; i++)
    if ((out[i].name = copy_text(cx, in[i].name)) == nullptr) return false;
  return true;
}

bool copy_tables(call_ctx* cx, wsdl_table*& out, const wsdl_table* in, int count, bool input,
                 const char* prefix) {
  out = zeroed<wsdl_table>(cx, count);
  if (count > 0 && out == nullptr) return false;
  for (int i = 0; i < count; i++) {
    wsdl_table& t = out[i];
    const wsdl_table& s = in[i];
    t.name = copy_text(cx, s.name);
    t.element = copy_text(cx, s.element);
    if (t.name == nullptr || t.element == nullptr) return false;
    if (input) {
      t.type_name = copy_text(cx, s.type_name, prefix);
      t.row_type = copy_text(cx, s.row_type, prefix);
      if (t.type_name == nullptr || t.row_type == nullptr) return false;
    }
    t.column_count = s.column_count;
    t.columns = zeroed<wsdl_column>(cx, s.column_count);
    if (s.column_count > 0 && t.columns == nullptr) return false;
    for (int j = 0; j < s.column_count; j++) {
      t.columns[j] = s.columns[j];
      if ((t.columns[j].name = copy_text(cx, s.columns[j].name)) == nullptr) return false;
    }
  }
  return true;
}

/* The answer's variables into the copy's outputs: each by its position,
** taken only when its name is the output's (null otherwise). */
void take_outputs(job_wsdl* copy, var_value* const* vars, int count) {
  for (int i = 0; i < copy->output_count; i++) {
    wsdl_var& o = copy->outputs[i];
    o.value = nullptr;
    if (i >= count || vars == nullptr) continue;
    const var_value* v = vars[i];
    if (v != nullptr && v->varName != nullptr && strcmp(v->varName, o.name) == 0) o.value = v->varValue;
  }
}

}  // namespace

extern "C" {

job_wsdl* wsdl_check_and_copy(call_ctx* cx, job_wsdl* entry, const char* prefix) {
  zns_core* core = cx->core;
  unsigned rid = cx->rid;
  log_message("rid:%u; found existing WSDL (%s)", rid, entry->uid);
  const soap_config* cfg = core != nullptr ? core->front_config : nullptr;
  if (cfg == nullptr || !cfg->wsdl_run_ignore_mtime) {
    int rc = core != nullptr ? wsdl_check_mtime(core, entry, rid) : -6;
    if (rc != 0) {
      if (rc == -6) {
        call_sender_fault(cx, "Job Not Found", nullptr);
      } else {
        log_message("rid:%u; mod.time changed for job %s", rid, entry->name);
        call_sender_fault(cx, "Job Has Changed", nullptr);
      }
      wsdl_release(core, entry, rid);
      return nullptr;
    }
  }
  job_wsdl* copy = wsdl_copy_to_request(cx, entry, prefix);
  if (copy == nullptr) log_message("rid:%u; failed to copy WSDL for job %s", rid, entry->name);
  wsdl_release(core, entry, rid);
  return copy;
}

job_wsdl* wsdl_copy_to_request(call_ctx* cx, const job_wsdl* entry, const char* prefix) {
  job_wsdl* c = call_new<job_wsdl>(cx);
  if (c == nullptr) return nullptr;
  c->kind = entry->kind;
  memcpy(c->uid, entry->uid, sizeof c->uid);
  c->uid[WSDL_UID_MAX] = '\0';
  c->job_mtime = entry->job_mtime;
  c->input_count = entry->input_count;
  c->output_count = entry->output_count;
  c->input_table_count = entry->input_table_count;
  c->output_table_count = entry->output_table_count;
  c->name = copy_text(cx, entry->name);
  c->request_element = copy_text(cx, entry->request_element, prefix);
  c->response_element = copy_text(cx, entry->response_element, prefix);
  c->request_type = copy_text(cx, "request", prefix);
  if (c->name == nullptr || c->request_element == nullptr || c->response_element == nullptr ||
      c->request_type == nullptr)
    return nullptr;
  if (!copy_vars(cx, c->inputs, entry->inputs, entry->input_count) ||
      !copy_vars(cx, c->outputs, entry->outputs, entry->output_count) ||
      !copy_tables(cx, c->input_tables, entry->input_tables, entry->input_table_count, true, prefix) ||
      !copy_tables(cx, c->output_tables, entry->output_tables, entry->output_table_count, false, prefix))
    return nullptr;
  return c;
}

int wsdl_from_data_svc_resp(call_ctx* cx, job_wsdl* copy, const svc_response* response) {
  if (copy->output_table_count > 0) {
    wsdl_table& t = copy->output_tables[0];
    int rows = response->dataRowCount;
    t.row_count = 0;
    t.rows = rows > 0 ? call_new<char**>(cx, static_cast<size_t>(rows)) : nullptr;
    if (rows > 0 && t.rows == nullptr) return -2;
    for (int i = 0; i < rows; i++) {
      char** values = call_new<char*>(cx, static_cast<size_t>(t.column_count));
      if (values == nullptr) return -2;
      const svc_data_row* row = response->dataRows != nullptr ? response->dataRows[i] : nullptr;
      for (int j = 0; j < t.column_count; j++) {
        if (row == nullptr || j >= response->fieldDefinitionCount || j >= row->valueCount) continue;
        const svc_field_def* f = response->fieldDefinitions[j];
        if (f == nullptr || f->fieldType != t.columns[j].type || f->fieldName == nullptr ||
            strcmp(f->fieldName, t.columns[j].name) != 0)
          continue;
        values[j] = row->value[j];
      }
      t.rows[i] = values;
    }
    t.row_count = rows;
  }
  take_outputs(copy, response->varValue, response->varValueCount);
  return 0;
}

int wsdl_from_proc_svc_resp(call_ctx* cx, job_wsdl* copy, const proc_svc_response* response) {
  /* each output table takes the rows of the answer's table of its name,
  ** cell by position */
  for (int t = 0; t < copy->output_table_count; t++) {
    wsdl_table& table = copy->output_tables[t];
    table.row_count = 0;
    table.rows = nullptr;
    const svc_data_table* found = nullptr;
    for (int k = 0; found == nullptr && response->outDataTables != nullptr && k < response->outDataTableCount; k++) {
      const svc_data_table* d = response->outDataTables[k];
      if (d != nullptr && d->tableName != nullptr && table.name != nullptr && strcmp(d->tableName, table.name) == 0)
        found = d;
    }
    int rows = found != nullptr && found->tableRows != nullptr ? found->tableRowCount : 0;
    if (rows <= 0) continue;
    table.rows = call_new<char**>(cx, static_cast<size_t>(rows));
    if (table.rows == nullptr) return -2;
    for (int r = 0; r < rows; r++) {
      char** values = call_new<char*>(cx, static_cast<size_t>(table.column_count));
      if (values == nullptr) return -2;
      const svc_data_row* row = found->tableRows[r];
      for (int c = 0; row != nullptr && c < table.column_count && c < row->valueCount; c++) values[c] = row->value[c];
      table.rows[r] = values;
    }
    table.row_count = rows;
  }
  take_outputs(copy, response->outputs, response->outputCount);
  return 0;
}

}  // extern "C"

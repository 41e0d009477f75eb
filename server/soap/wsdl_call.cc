/*
** Calls of a service through its own WSDL. The dispatcher finds the job
** WSDL whose request element begins the body, this module checks it
** against the job file, copies it into the request's memory and reads the
** request into the copy; the real-time services convert the copy into
** their ordinary run request and, when the answer comes, fill the copy's
** outputs and send them as the typed response element. Children of the
** request, a table and a row may come in any order; each is taken once,
** and anything else is skipped. Tested by wsdl_call_test.cc and
** wsdl_port_test.py.
*/
#include "wsdl_call.h"

#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "soap_util.h"
#include "wsdl_cache.h"

namespace {

const char k_prefix[] = "tolvxsd:";

/* count zeroed records in the request's memory; null when out of memory
** (and for count 0 when allow_empty is not set). */
template <typename T>
T* zeroed(struct soap* soap, int count = 1) {
  if (count <= 0) return nullptr;
  T* p = static_cast<T*>(soap_malloc(soap, sizeof(T) * static_cast<size_t>(count)));
  if (p != nullptr) memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(count));
  return p;
}

/* A copy of text in the request's memory with an optional prefix; null
** for a null text or when out of memory. */
char* copy_text(struct soap* soap, const char* text, const char* prefix = "") {
  if (text == nullptr) return nullptr;
  size_t plen = strlen(prefix), tlen = strlen(text);
  char* out = static_cast<char*>(soap_malloc(soap, plen + tlen + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, prefix, plen);
  memcpy(out + plen, text, tlen + 1);
  return out;
}

soap_server* server_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr ? ctx->server : nullptr;
}

/* Fails a reader: the log line, and an engine error when none is set. */
job_wsdl* fail(struct soap* soap, const char* line, int code) {
  log_message(line, zsoap_rid(soap));
  if (soap->error == SOAP_OK) soap->error = code;
  return nullptr;
}

/* Peeks at an element of that name: true when it is there and neither nil
** nor a reference (the reader is put back before it); false otherwise, with
** the engine's error (a tag mismatch when another element comes). */
bool peek_plain(struct soap* soap, const char* tag, const char* line) {
  if (soap_element_begin_in(soap, tag, 1, nullptr)) return false;
  if (soap->null || *soap->href == '#') {
    fail(soap, line, soap->null ? SOAP_NULL : SOAP_HREF);
    return false;
  }
  soap_revert(soap);
  return true;
}

/* After a begin: true when the element has content and is no reference. */
bool has_content(struct soap* soap) { return soap->body && *soap->href != '#'; }

bool copy_vars(struct soap* soap, wsdl_var*& out, const wsdl_var* in, int count) {
  out = zeroed<wsdl_var>(soap, count);
  if (count > 0 && out == nullptr) return false;
  for (int i = 0; i < count; i++)
    if ((out[i].name = copy_text(soap, in[i].name)) == nullptr) return false;
  return true;
}

bool copy_tables(struct soap* soap, wsdl_table*& out, const wsdl_table* in, int count, bool input) {
  out = zeroed<wsdl_table>(soap, count);
  if (count > 0 && out == nullptr) return false;
  for (int i = 0; i < count; i++) {
    wsdl_table& t = out[i];
    const wsdl_table& s = in[i];
    t.name = copy_text(soap, s.name);
    t.element = copy_text(soap, s.element);
    if (t.name == nullptr || t.element == nullptr) return false;
    if (input) {
      t.type_name = copy_text(soap, s.type_name, k_prefix);
      t.row_type = copy_text(soap, s.row_type, k_prefix);
      if (t.type_name == nullptr || t.row_type == nullptr) return false;
    }
    t.column_count = s.column_count;
    t.columns = zeroed<wsdl_column>(soap, s.column_count);
    if (s.column_count > 0 && t.columns == nullptr) return false;
    for (int j = 0; j < s.column_count; j++) {
      t.columns[j] = s.columns[j];
      if ((t.columns[j].name = copy_text(soap, s.columns[j].name)) == nullptr) return false;
    }
  }
  return true;
}

/* An array of n records in the request's memory, each zeroed and then
** filled by fill(record, index); none for no records. False when memory
** runs out or a fill fails. */
template <typename T, typename Fill>
bool record_array(struct soap* soap, int n, int* size, T*** out, Fill fill) {
  *size = 0;
  *out = nullptr;
  if (n <= 0) return true;
  *out = zeroed<T*>(soap, n);
  if (*out == nullptr) return false;
  for (int i = 0; i < n; i++) {
    T* record = zeroed<T>(soap);
    if (record == nullptr || !fill(record, i)) return false;
    (*out)[i] = record;
  }
  *size = n;
  return true;
}

/* The inputs of the copy as variable values sharing its texts. */
bool var_values(struct soap* soap, const job_wsdl* copy, int* size,
                tolvxsd__TolvernVarValueType*** out) {
  return record_array(soap, copy->input_count, size, out, [&](tolvxsd__TolvernVarValueType* v, int i) {
    v->varName = copy->inputs[i].name;
    v->varValue = copy->inputs[i].value;
    return true;
  });
}

/* The columns of a table as field definitions (none without columns). */
bool field_defs(struct soap* soap, const wsdl_table& t, int* size, tolvxsd__FieldDefinition*** out) {
  return record_array(soap, t.column_count, size, out, [&](tolvxsd__FieldDefinition* f, int j) {
    f->fieldName = t.columns[j].name;
    f->fieldType = static_cast<enum tolvxsd__FieldType>(t.columns[j].type);
    f->fieldLength = t.columns[j].length;
    return true;
  });
}

/* The rows of a table as data rows sharing its values (none without rows). */
bool data_rows(struct soap* soap, const wsdl_table& t, int* size, tolvxsd__DataRow*** out) {
  return record_array(soap, t.row_count, size, out, [&](tolvxsd__DataRow* row, int i) {
    row->__sizevalue = t.column_count;
    row->value = t.rows[i];
    return true;
  });
}

/* A process-service or batch-job request of the copy: the job name and the
** inputs, no tables. */
template <typename R>
R* job_request(struct soap* soap, job_wsdl* copy, char* R::*job, int R::*size,
               tolvxsd__TolvernVarValueType** R::*inputs) {
  R* r = zeroed<R>(soap);
  if (r == nullptr) return nullptr;
  r->*job = copy->name;
  if (!var_values(soap, copy, &(r->*size), &(r->*inputs))) return nullptr;
  return r;
}

/* The two passes of the typed response: envelope, header, body, element. */
int put_response(struct soap* soap, job_wsdl* copy) {
  if (soap_envelope_begin_out(soap) || zsoap_write_header(soap) || soap_body_begin_out(soap) ||
      wsdl_out_response(soap, copy) || soap_body_end_out(soap) || soap_envelope_end_out(soap))
    return soap->error;
  return SOAP_OK;
}

}  // namespace

job_wsdl* wsdl_find_by_tag(struct soap* soap, const char* tag) {
  soap_server* server = server_of(soap);
  if (server == nullptr || server->wh_lock == nullptr || tag == nullptr) return nullptr;
  job_wsdl* found = nullptr;
  std::string element;
  vqLockGet(server->wh_lock, VQ_LOCK_SHARED, 1);
  for (job_wsdl* e = server->wsdl_cache; e != nullptr && found == nullptr; e = e->next) {
    if (e->job_mtime == 0 || e->request_element == nullptr) continue;
    element.assign(k_prefix).append(e->request_element);
    if (soap_match_tag(soap, tag, element.c_str()) == SOAP_OK) {
      __atomic_add_fetch(&e->refs, 1, __ATOMIC_SEQ_CST);
      found = e;
    }
  }
  vqLockRelease(server->wh_lock);
  return found;
}

job_wsdl* wsdl_check_and_copy(struct soap* soap, job_wsdl* entry) {
  soap_server* server = server_of(soap);
  unsigned rid = zsoap_rid(soap);
  log_message("rid:%u; found existing WSDL (%s)", rid, entry->uid);
  if (server == nullptr || server->config == nullptr || !server->config->wsdl_run_ignore_mtime) {
    int rc = server != nullptr ? wsdl_check_mtime(server, entry, rid) : -6;
    if (rc != 0) {
      if (rc == -6) {
        soap_sender_fault(soap, "Job Not Found", nullptr);
      } else {
        log_message("rid:%u; mod.time changed for job %s", rid, entry->name);
        soap_sender_fault(soap, "Job Has Changed", nullptr);
      }
      wsdl_release(server, entry, rid);
      return nullptr;
    }
  }
  job_wsdl* copy = wsdl_copy_to_request(soap, entry);
  if (copy == nullptr) log_message("rid:%u; failed to copy WSDL for job %s", rid, entry->name);
  wsdl_release(server, entry, rid);
  return copy;
}

job_wsdl* wsdl_copy_to_request(struct soap* soap, const job_wsdl* entry) {
  job_wsdl* c = zeroed<job_wsdl>(soap);
  if (c == nullptr) return nullptr;
  c->kind = entry->kind;
  memcpy(c->uid, entry->uid, sizeof c->uid);
  c->uid[WSDL_UID_MAX] = '\0';
  c->job_mtime = entry->job_mtime;
  c->input_count = entry->input_count;
  c->output_count = entry->output_count;
  c->input_table_count = entry->input_table_count;
  c->output_table_count = entry->output_table_count;
  c->name = copy_text(soap, entry->name);
  c->request_element = copy_text(soap, entry->request_element, k_prefix);
  c->response_element = copy_text(soap, entry->response_element, k_prefix);
  c->request_type = copy_text(soap, "request", k_prefix);
  if (c->name == nullptr || c->request_element == nullptr || c->response_element == nullptr ||
      c->request_type == nullptr)
    return nullptr;
  if (!copy_vars(soap, c->inputs, entry->inputs, entry->input_count) ||
      !copy_vars(soap, c->outputs, entry->outputs, entry->output_count) ||
      !copy_tables(soap, c->input_tables, entry->input_tables, entry->input_table_count, true) ||
      !copy_tables(soap, c->output_tables, entry->output_tables, entry->output_table_count, false))
    return nullptr;
  return c;
}

int wsdl_req_serve(struct soap* soap, job_wsdl* copy, int* command, void** service_request) {
  copy->rid = zsoap_rid(soap);
  soap->encodingStyle = nullptr;
  if (wsdl_in_ptr_req(soap, copy) == nullptr || soap_body_end_in(soap) ||
      soap_envelope_end_in(soap) || soap_end_recv(soap)) {
    log_message("rid:%u; wsdl_req_serve() error 2", copy->rid);
    return soap->error != SOAP_OK ? soap->error : SOAP_SYNTAX_ERROR;
  }
  *service_request = copy;
  *command = copy->kind == WSDL_KIND_DATA_SVC ? -6 : -5;
  return SOAP_OK;
}

job_wsdl* wsdl_in_ptr_req(struct soap* soap, job_wsdl* copy) {
  if (!peek_plain(soap, copy->request_element, "rid:%u; wsdl_in_ptr_req() error")) return nullptr;
  return wsdl_in_reqType(soap, copy);
}

job_wsdl* wsdl_in_reqType(struct soap* soap, job_wsdl* copy) {
  for (int i = 0; i < copy->input_count; i++) {
    copy->inputs[i].read_mark = 0;
    copy->inputs[i].value = nullptr;
  }
  for (int t = 0; t < copy->input_table_count; t++) {
    copy->input_tables[t].rows = nullptr;
    copy->input_tables[t].row_count = 0;
  }
  std::vector<char> table_read(static_cast<size_t>(copy->input_table_count), 0);
  if (soap_element_begin_in(soap, copy->request_element, 0, copy->request_type)) return nullptr;
  if (!has_content(soap)) return fail(soap, "rid:%u; wsdl_in_reqType() error", SOAP_OCCURS);
  for (;;) {
    soap->error = SOAP_TAG_MISMATCH;
    bool matched = false;
    for (int t = 0; !matched && t < copy->input_table_count; t++) {
      if (table_read[t] || soap->error != SOAP_TAG_MISMATCH) continue;
      if (zsoap_in_ptr_table(soap, copy, t) != nullptr) table_read[t] = matched = true;
    }
    for (int i = 0; !matched && i < copy->input_count; i++) {
      wsdl_var& v = copy->inputs[i];
      if (v.read_mark || soap->error != SOAP_TAG_MISMATCH) continue;
      if (soap_in_string(soap, v.name, &v.value, "xsd:string") != nullptr) v.read_mark = matched = true;
    }
    if (matched) continue;
    if (soap->error == SOAP_TAG_MISMATCH) soap->error = zsoap_skip_element(soap);
    if (soap->error == SOAP_NO_TAG) break;
    if (soap->error) return nullptr;
  }
  soap->error = SOAP_OK;
  if (soap_element_end_in(soap, copy->request_element)) return nullptr;
  return copy;
}

job_wsdl* zsoap_in_ptr_table(struct soap* soap, job_wsdl* copy, int table) {
  if (!peek_plain(soap, copy->input_tables[table].element, "rid:%u; soap_in_ptr_table() error"))
    return nullptr;
  return zsoap_in_table(soap, copy, table);
}

job_wsdl* zsoap_in_table(struct soap* soap, job_wsdl* copy, int table) {
  wsdl_table& t = copy->input_tables[table];
  if (soap_element_begin_in(soap, t.element, 0, t.type_name)) return nullptr;
  if (!has_content(soap)) return fail(soap, "rid:%u; soap_in_table() error", SOAP_OCCURS);
  /* The rows in their order, gathered into one array at the end */
  std::vector<char**> rows;
  for (;;) {
    soap->error = SOAP_TAG_MISMATCH;
    if (zsoap_in_ptr_tblrow(soap, copy, table) != nullptr) {
      if (rows.size() >= soap->maxoccurs) return fail(soap, "rid:%u; soap_in_table() error", SOAP_OCCURS);
      try {
        rows.push_back(t.rows[0]);
      } catch (const std::bad_alloc&) {
        return fail(soap, "rid:%u; soap_in_table() error", SOAP_EOM);
      }
      continue;
    }
    if (soap->error == SOAP_TAG_MISMATCH) soap->error = zsoap_skip_element(soap);
    if (soap->error == SOAP_NO_TAG) break;
    if (soap->error) return nullptr;
  }
  soap->error = SOAP_OK;
  t.row_count = static_cast<int>(rows.size());
  t.rows = nullptr;
  if (!rows.empty()) {
    t.rows = static_cast<char***>(soap_malloc(soap, sizeof(char**) * rows.size()));
    if (t.rows == nullptr) return fail(soap, "rid:%u; soap_in_table() error", SOAP_EOM);
    memcpy(t.rows, rows.data(), sizeof(char**) * rows.size());
  }
  if (soap_element_end_in(soap, t.element)) return nullptr;
  if ((soap->mode & SOAP_XML_STRICT) && t.row_count == 0) {
    soap->error = SOAP_OCCURS;
    return nullptr;
  }
  return copy;
}

job_wsdl* zsoap_in_ptr_tblrow(struct soap* soap, job_wsdl* copy, int table) {
  if (!peek_plain(soap, "row", "rid:%u; soap_in_ptr_tblrow() error")) return nullptr;
  return zsoap_in_tblrow(soap, copy, table);
}

/* Reads one row; on success the row's values are in rows[0] of the table
** (a slot of one, which zsoap_in_table gathers from). */
job_wsdl* zsoap_in_tblrow(struct soap* soap, job_wsdl* copy, int table) {
  wsdl_table& t = copy->input_tables[table];
  if (soap_element_begin_in(soap, "row", 0, t.row_type)) return nullptr;
  int n = t.column_count;
  char** values = static_cast<char**>(soap_malloc(soap, sizeof(char*) * static_cast<size_t>(n > 0 ? n : 1)));
  char*** slot = static_cast<char***>(soap_malloc(soap, sizeof(char**)));
  if (values == nullptr || slot == nullptr) return fail(soap, "rid:%u; soap_in_tblrow() error", SOAP_EOM);
  for (int j = 0; j < n; j++) values[j] = nullptr;
  std::vector<char> read(static_cast<size_t>(n), 0);
  if (!has_content(soap)) return fail(soap, "rid:%u; soap_in_tblrow() error", SOAP_OCCURS);
  for (;;) {
    soap->error = SOAP_TAG_MISMATCH;
    bool matched = false;
    for (int j = 0; !matched && j < n; j++) {
      if (read[j] || soap->error != SOAP_TAG_MISMATCH) continue;
      if (soap_in_string(soap, t.columns[j].name, &values[j], "xsd:string") != nullptr)
        read[j] = matched = true;
    }
    if (matched) continue;
    if (soap->error == SOAP_TAG_MISMATCH) soap->error = zsoap_skip_element(soap);
    if (soap->error == SOAP_NO_TAG) break;
    if (soap->error) return nullptr;
  }
  soap->error = SOAP_OK;
  if (soap_element_end_in(soap, "row")) return nullptr;
  if (soap->mode & SOAP_XML_STRICT)
    for (int j = 0; j < n; j++)
      if (!read[j]) {
        soap->error = SOAP_OCCURS;
        return nullptr;
      }
  *slot = values;
  t.rows = slot;
  return copy;
}

int wsdl_out_row(struct soap* soap, job_wsdl* copy, int table, int row) {
  const wsdl_table& t = copy->output_tables[table];
  char** values = t.rows != nullptr ? t.rows[row] : nullptr;
  if (soap_element_begin_out(soap, "row", 0, nullptr)) return soap->error;
  for (int j = 0; j < t.column_count; j++) {
    char* value = values != nullptr ? values[j] : nullptr;
    if (soap_out_string(soap, t.columns[j].name, -1, &value, nullptr)) return soap->error;
  }
  return soap_element_end_out(soap, "row");
}

int wsdl_out_response(struct soap* soap, job_wsdl* copy) {
  if (soap_element_begin_out(soap, copy->response_element, 0, nullptr)) return soap->error;
  for (int t = 0; t < copy->output_table_count; t++) {
    const wsdl_table& table = copy->output_tables[t];
    if (soap_element_begin_out(soap, table.element, 0, nullptr)) return soap->error;
    for (int r = 0; r < table.row_count; r++)
      if (wsdl_out_row(soap, copy, t, r)) return soap->error;
    if (soap_element_end_out(soap, table.element)) return soap->error;
  }
  for (int i = 0; i < copy->output_count; i++)
    if (soap_out_string(soap, copy->outputs[i].name, -1, &copy->outputs[i].value, nullptr))
      return soap->error;
  return soap_element_end_out(soap, copy->response_element);
}

int wsdl_soap_marshall(struct soap* soap, job_wsdl* copy) {
  unsigned rid = zsoap_rid(soap);
  soap->encodingStyle = nullptr;
  soap_serializeheader(soap);
  if (soap_begin_count(soap) || ((soap->mode & SOAP_IO_LENGTH) && put_response(soap, copy))) {
    log_message("rid:%u; wsdl_soap_marshall() error 1", rid);
    return soap->error;
  }
  int sent = 0;
  if (soap_end_count(soap) || (sent = static_cast<int>(soap->count), soap_response(soap, SOAP_OK)) ||
      put_response(soap, copy) || soap_end_send(soap)) {
    log_message("rid:%u; wsdl_soap_marshall() error 2", rid);
    return soap->error;
  }
  log_message("<<<<< rid:%u; sent %d bytes in response", rid, sent);
  return soap_closesock(soap);
}

tolvxsd__SendTolvernServiceRequestType* wsdl_to_data_svc_req(struct soap* soap, job_wsdl* copy) {
  auto* r = zeroed<tolvxsd__SendTolvernServiceRequestType>(soap);
  if (r == nullptr) return nullptr;
  r->serviceName = copy->name;
  if (copy->input_table_count > 0) {
    const wsdl_table& t = copy->input_tables[0];
    if (!field_defs(soap, t, &r->__sizefieldDefinitions, &r->fieldDefinitions) ||
        !data_rows(soap, t, &r->__sizedataRows, &r->dataRows))
      return nullptr;
  }
  if (!var_values(soap, copy, &r->__sizevarValue, &r->varValue)) return nullptr;
  return r;
}

tolvxsd__SendWorkFlowServiceRequestType* wsdl_to_proc_svc_req(struct soap* soap, job_wsdl* copy) {
  auto* r = job_request(soap, copy, &tolvxsd__SendWorkFlowServiceRequestType::jobName,
                        &tolvxsd__SendWorkFlowServiceRequestType::__sizeinputs,
                        &tolvxsd__SendWorkFlowServiceRequestType::inputs);
  if (r == nullptr) return nullptr;
  /* every input table, by its name, with its columns and rows */
  bool tables = record_array(soap, copy->input_table_count, &r->__sizeinDataTables, &r->inDataTables,
                             [&](tolvxsd__DataTable* table, int i) {
                               const wsdl_table& t = copy->input_tables[i];
                               table->tableName = t.name;
                               return field_defs(soap, t, &table->__sizetableFields, &table->tableFields) &&
                                      data_rows(soap, t, &table->__sizetableRows, &table->tableRows);
                             });
  return tables ? r : nullptr;
}

tolvxsd__SendRunTolvernJobRequestType* wsdl_to_batch_job_req(struct soap* soap, job_wsdl* copy) {
  /* a batch job's run takes no tables from its WSDL; genStats stays 0 */
  if (copy->input_table_count > 0) return nullptr;
  return job_request(soap, copy, &tolvxsd__SendRunTolvernJobRequestType::job,
                     &tolvxsd__SendRunTolvernJobRequestType::__sizevarValue,
                     &tolvxsd__SendRunTolvernJobRequestType::varValue);
}

int wsdl_from_data_svc_resp(struct soap* soap, job_wsdl* copy,
                            tolvxsd__GetTolvernServiceResponseType* response) {
  if (copy->output_table_count > 0) {
    wsdl_table& t = copy->output_tables[0];
    int rows = response->__sizedataRows;
    t.row_count = 0;
    t.rows = zeroed<char**>(soap, rows);
    if (rows > 0 && t.rows == nullptr) return -2;
    for (int i = 0; i < rows; i++) {
      char** values = zeroed<char*>(soap, t.column_count > 0 ? t.column_count : 1);
      if (values == nullptr) return -2;
      const tolvxsd__DataRow* row = response->dataRows != nullptr ? response->dataRows[i] : nullptr;
      for (int j = 0; j < t.column_count; j++) {
        if (row == nullptr || j >= response->__sizefieldDefinitions || j >= row->__sizevalue) continue;
        const tolvxsd__FieldDefinition* f = response->fieldDefinitions[j];
        if (f == nullptr || static_cast<int>(f->fieldType) != t.columns[j].type ||
            f->fieldName == nullptr || strcmp(f->fieldName, t.columns[j].name) != 0)
          continue;
        values[j] = row->value[j];
      }
      t.rows[i] = values;
    }
    t.row_count = rows;
  }
  for (int i = 0; i < copy->output_count; i++) {
    wsdl_var& o = copy->outputs[i];
    o.value = nullptr;
    if (i >= response->__sizevarValue || response->varValue == nullptr) continue;
    const tolvxsd__TolvernVarValueType* v = response->varValue[i];
    if (v != nullptr && v->varName != nullptr && strcmp(v->varName, o.name) == 0) o.value = v->varValue;
  }
  return 0;
}

int wsdl_from_proc_svc_resp(struct soap* soap, job_wsdl* copy, tolvxsd__GetWorkFlowServiceResponseType* response) {
  /* each output table takes the rows of the answer's table of its name,
  ** cell by position */
  for (int t = 0; t < copy->output_table_count; t++) {
    wsdl_table& table = copy->output_tables[t];
    table.row_count = 0;
    table.rows = nullptr;
    const tolvxsd__DataTable* found = nullptr;
    for (int k = 0; found == nullptr && response->outDataTables != nullptr && k < response->__sizeoutDataTables; k++) {
      const tolvxsd__DataTable* d = response->outDataTables[k];
      if (d != nullptr && d->tableName != nullptr && table.name != nullptr && strcmp(d->tableName, table.name) == 0)
        found = d;
    }
    int rows = found != nullptr && found->tableRows != nullptr ? found->__sizetableRows : 0;
    if (rows <= 0) continue;
    table.rows = zeroed<char**>(soap, rows);
    if (table.rows == nullptr) return -2;
    for (int r = 0; r < rows; r++) {
      char** values = zeroed<char*>(soap, table.column_count > 0 ? table.column_count : 1);
      if (values == nullptr) return -2;
      const tolvxsd__DataRow* row = found->tableRows[r];
      for (int c = 0; row != nullptr && c < table.column_count && c < row->__sizevalue; c++) values[c] = row->value[c];
      table.rows[r] = values;
    }
    table.row_count = rows;
  }
  for (int i = 0; i < copy->output_count; i++) {
    wsdl_var& o = copy->outputs[i];
    o.value = nullptr;
    if (i >= response->__sizeoutputs || response->outputs == nullptr) continue;
    const tolvxsd__TolvernVarValueType* v = response->outputs[i];
    if (v != nullptr && v->varName != nullptr && strcmp(v->varName, o.name) == 0) o.value = v->varValue;
  }
  return 0;
}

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

#include "jobsubmit.h"
#include "soap_util.h"
#include "svc_iface.h"
#include "wsdl_cache.h"

namespace {

const char k_prefix[] = WSDL_SCHEMA_PREFIX;

/* count zeroed records in the request's memory; null when out of memory
** (and for count 0 when allow_empty is not set). */
template <typename T>
T* zeroed(struct soap* soap, int count = 1) {
  if (count <= 0) return nullptr;
  T* p = static_cast<T*>(soap_malloc(soap, sizeof(T) * static_cast<size_t>(count)));
  if (p != nullptr) memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(count));
  return p;
}

soap_server* server_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr ? ctx->server : nullptr;
}

zns_core* core_of(struct soap* soap) {
  soap_server* server = server_of(soap);
  return server != nullptr ? server->core : nullptr;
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

/* An array of n records in the request's memory, each zeroed and then
** filled by fill(record, index); none for no records. False when memory
** runs out or a fill fails. The records are one block. */
template <typename T, typename Fill>
bool record_array(call_ctx* cx, int n, int* size, T*** out, Fill fill) {
  *size = 0;
  *out = nullptr;
  if (n <= 0) return true;
  T** items = call_new<T*>(cx, static_cast<size_t>(n));
  T* records = call_new<T>(cx, static_cast<size_t>(n));
  if (items == nullptr || records == nullptr) return false;
  for (int i = 0; i < n; i++) {
    if (!fill(&records[i], i)) return false;
    items[i] = &records[i];
  }
  *out = items;
  *size = n;
  return true;
}

/* The inputs of the copy as variable values sharing its texts. */
bool var_values(call_ctx* cx, const job_wsdl* copy, int* size, var_value*** out) {
  return record_array(cx, copy->input_count, size, out, [&](var_value* v, int i) {
    v->varName = copy->inputs[i].name;
    v->varValue = copy->inputs[i].value;
    return true;
  });
}

/* The columns of a table as field definitions (none without columns). */
bool field_defs(call_ctx* cx, const wsdl_table& t, int* size, svc_field_def*** out) {
  return record_array(cx, t.column_count, size, out, [&](svc_field_def* f, int j) {
    f->fieldName = t.columns[j].name;
    f->fieldType = t.columns[j].type;
    f->fieldLength = t.columns[j].length;
    return true;
  });
}

/* The rows of a table as data rows sharing its values (none without rows). */
bool data_rows(call_ctx* cx, const wsdl_table& t, int* size, svc_data_row*** out) {
  return record_array(cx, t.row_count, size, out, [&](svc_data_row* row, int i) {
    row->valueCount = t.column_count;
    row->value = t.rows[i];
    return true;
  });
}

/* The entry whose request element in the schema namespace is the tag. */
struct tag_match {
  struct soap* soap;
  const char* tag;
  std::string element;
};

int matches_tag(const job_wsdl* e, void* data) {
  tag_match* m = static_cast<tag_match*>(data);
  m->element.assign(k_prefix).append(e->request_element);
  return soap_match_tag(m->soap, m->tag, m->element.c_str()) == SOAP_OK;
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
  zns_core* core = core_of(soap);
  if (core == nullptr || tag == nullptr) return nullptr;
  tag_match m{soap, tag, std::string()};
  return wsdl_find_first(core, matches_tag, &m);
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

svc_request* wsdl_to_data_svc_req(call_ctx* cx, job_wsdl* copy) {
  auto* r = call_new<svc_request>(cx);
  if (r == nullptr) return nullptr;
  r->serviceName = copy->name;
  if (copy->input_table_count > 0) {
    const wsdl_table& t = copy->input_tables[0];
    if (!field_defs(cx, t, &r->fieldDefinitionCount, &r->fieldDefinitions) ||
        !data_rows(cx, t, &r->dataRowCount, &r->dataRows))
      return nullptr;
  }
  if (!var_values(cx, copy, &r->varValueCount, &r->varValue)) return nullptr;
  return r;
}

proc_svc_request* wsdl_to_proc_svc_req(call_ctx* cx, job_wsdl* copy) {
  auto* r = call_new<proc_svc_request>(cx);
  if (r == nullptr) return nullptr;
  r->jobName = copy->name;
  if (!var_values(cx, copy, &r->inputCount, &r->inputs)) return nullptr;
  /* every input table, by its name, with its columns and rows */
  bool tables = record_array(cx, copy->input_table_count, &r->inDataTableCount, &r->inDataTables,
                             [&](svc_data_table* table, int i) {
                               const wsdl_table& t = copy->input_tables[i];
                               table->tableName = t.name;
                               return field_defs(cx, t, &table->tableFieldCount, &table->tableFields) &&
                                      data_rows(cx, t, &table->tableRowCount, &table->tableRows);
                             });
  return tables ? r : nullptr;
}


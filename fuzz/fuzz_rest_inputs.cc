// Fuzzes the input reader of a REST service run, rest_parse_svc_inputs,
// over a fixed interface copy: two variables, a named table of three
// columns and an unnamed table of one, on the call context of a request in
// the SOAP engine's memory. Whatever it accepts must give one variable per
// input and one table per input table, each row with exactly one cell per
// column, and leave the copy untouched; whatever it refuses must leave a
// fault text in the context.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "jobsubmit.h"
#include "rest_exec.h"
#include "soap_call.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "wsdl_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wsdl_var vars[2] = {{const_cast<char*>("A"), nullptr, 0}, {const_cast<char*>("B"), nullptr, 0}};
  wsdl_column cols[3] = {{const_cast<char*>("id"), 2, -1}, {const_cast<char*>("name"), 4, 20},
                         {const_cast<char*>("when"), 5, -1}};
  wsdl_column one[1] = {{const_cast<char*>("x"), 1, -1}};
  wsdl_table tables[2] = {};
  tables[0].name = const_cast<char*>("T");
  tables[0].columns = cols;
  tables[0].column_count = 3;
  tables[1].name = const_cast<char*>("");
  tables[1].columns = one;
  tables[1].column_count = 1;
  job_wsdl copy{};
  copy.inputs = vars;
  copy.input_count = 2;
  copy.input_tables = tables;
  copy.input_table_count = 2;

  struct soap* soap = soap_new();
  request_ctx ctx{};
  ctx.rid = 1;
  soap->user = &ctx;
  call_ctx* cx = zsoap_call(soap);
  std::string body(reinterpret_cast<const char*>(data), size);
  body.resize(strnlen(body.c_str(), body.size()));
  rest_inputs in{};
  int rc = rest_parse_svc_inputs(cx, body.c_str(), &copy, &in);
  if (rc == 0) {
    if (in.var_count != 2 || in.table_count != 2) __builtin_trap();
    for (int i = 0; i < in.table_count; i++) {
      const svc_data_table* t = in.tables[i];
      if (t->tableRowCount < 0 || (t->tableRowCount > 0 && !t->tableRows)) __builtin_trap();
      if (t->tableFieldCount != tables[i].column_count) __builtin_trap();
      for (int r = 0; r < t->tableRowCount; r++) {
        if (t->tableRows[r]->valueCount != t->tableFieldCount) __builtin_trap();
        for (int c = 0; c < t->tableFieldCount; c++) {
          const char* cell = t->tableRows[r]->value[c];
          if (cell && strlen(cell) > body.size()) __builtin_trap();
        }
      }
    }
    for (const wsdl_table& t : tables)
      if (t.row_count != 0 || t.rows) __builtin_trap();
  } else if (rc != -1 && rc != -2) {
    __builtin_trap();
  } else if (!cx->fault) {
    __builtin_trap();
  }
  soap->user = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}

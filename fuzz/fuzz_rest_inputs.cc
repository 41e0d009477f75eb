// Fuzzes the input reader of a REST service run, rest_parse_svc_inputs,
// over a fixed interface copy: two variables, a named table of three
// columns and an unnamed table of one. Whatever it accepts must have filled
// only the copy's inputs, each table's rows with exactly one cell per
// column; whatever it refuses must leave a fault text.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "rest_exec.h"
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
  std::string body(reinterpret_cast<const char*>(data), size);
  body.resize(strnlen(body.c_str(), body.size()));
  int rc = rest_parse_svc_inputs(soap, body.c_str(), &copy);
  if (rc == 0) {
    for (const wsdl_table& t : tables) {
      if (t.row_count < 0 || (t.row_count > 0 && !t.rows)) __builtin_trap();
      for (int r = 0; r < t.row_count; r++)
        for (int c = 0; c < t.column_count; c++)
          if (t.rows[r][c] && strlen(t.rows[r][c]) > body.size()) __builtin_trap();
    }
  } else if (rc != -1 && rc != -2) {
    __builtin_trap();
  } else if (!soap->fault || !soap_fault_string(soap)) {
    __builtin_trap();
  }
  soap->user = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}

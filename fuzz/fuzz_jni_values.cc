/*
** Fuzzes the Java bridge's readers of the Java side's answers: any bytes
** as the JSON list of a response's values (through the wire format's own
** decoder, as a response arrives), made into the library's values and row
** sets, then read as "JavaVMCreate"'s answer, as the text column of the
** runtime report and as "LogLines" rows.
*/
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "vqjni_internal.h"
#include "wlp_wire.h"

namespace {

/* The library's view of a decoded value; row sets are made and kept in sets. */
vqwlpValue view(const wlpw::value& v, std::vector<vqwlpRowSet*>* sets) {
  vqwlpValue out{};
  out.type = v.type;
  out.present = v.present;
  out.num = v.num;
  out.real = v.real;
  out.data = v.text.c_str();
  out.length = v.text.size();
  if (v.type == wlpw::T_ROWSET && v.present && v.rows) {
    vqwlpRowSet* rs = nullptr;
    if (vqwlpRowSet_create(&rs, v.rows->format, (int)v.rows->columns.size(), v.rows->columns.data()) == 0) {
      for (const auto& row : v.rows->rows) {
        std::vector<vqwlpValue> cells;
        for (const auto& cell : row) cells.push_back(view(cell, sets));
        vqwlpRowSet_addRow(rs, cells.data());
      }
      sets->push_back(rs);
    }
    out.rowset = rs;
  }
  return out;
}

void visit(void* data, const char* text, size_t length) {
  size_t* total = static_cast<size_t*>(data);
  for (size_t i = 0; i < length; i++) *total += (unsigned char)text[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size), why;
  Json::Value json;
  std::string wrapped = "{\"v\":" + text + "}";
  if (wlpw::parse_object(wrapped.data(), wrapped.size(), &json, &why) != wlpw::status::ok) return 0;
  std::vector<wlpw::value> values;
  if (wlpw::decode_list(json["v"], &values, &why) != wlpw::status::ok) return 0;
  std::vector<vqwlpRowSet*> sets;
  std::vector<vqwlpValue> views;
  for (const auto& v : values) views.push_back(view(v, &sets));

  int64_t id = 0;
  char* classpath = nullptr;
  vqjniReadVMCreate((int)views.size(), views.data(), &id, &classpath);
  free(classpath);
  size_t total = 0;
  for (const vqwlpValue& v : views) {
    bool no_memory = false;
    free(vqjniValueText(&v, &no_memory));
    if (v.type != VQWLP_ROWSET || v.rowset == nullptr) continue;
    for (int column = 0; column < 3; column++) vqjniRowSetColumnTexts(v.rowset, column, visit, &total);
  }
  /* Every row again, as a log line. */
  for (const auto& v : values) {
    if (v.type != wlpw::T_ROWSET || !v.present || !v.rows) continue;
    for (const auto& row : v.rows->rows) {
      std::vector<vqwlpValue> cells;
      for (const auto& cell : row) cells.push_back(view(cell, &sets));
      vqjniLogLine line;
      if (vqjniReadLogLine((int)v.rows->columns.size(), v.rows->columns.data(), cells.data(), &line))
        for (size_t i = 0; i < line.logger_len; i++) total += (unsigned char)line.logger[i];
    }
  }
  for (vqwlpRowSet* rs : sets) vqwlpRowSet_destroy(rs);
  (void)total;
  return 0;
}

// Fuzz target of the runner's reader of deferred table rows: a line it
// takes is read by the general JSON reader to the same name and rows, and
// the rows written back the way the library writes them are taken again.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "childchan.h"
#include "jobproc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  std::string name;
  std::vector<std::vector<std::string>> rows;
  if (!jp_read_table_rows_line(begin, begin + size, &name, &rows)) return 0;
  Json::Value request;
  if (!vq_json_object(std::string(begin, size), &request)) abort();
  if (request.size() != 3 || request["op"].asString() != "table_rows" || request["name"].asString() != name)
    abort();
  const Json::Value& all = request["rows"];
  if (!all.isArray() || all.size() != rows.size()) abort();
  for (Json::ArrayIndex r = 0; r < all.size(); r++) {
    if (!all[r].isArray() || all[r].size() != rows[r].size()) abort();
    for (Json::ArrayIndex c = 0; c < all[r].size(); c++)
      if (!all[r][c].isString() || all[r][c].asString() != rows[r][c]) abort();
  }
  std::string line = "{\"name\":";
  vq_json_append_string(&line, name);
  line += ",\"op\":\"table_rows\",\"rows\":[";
  for (size_t r = 0; r < rows.size(); r++) {
    line += r > 0 ? ",[" : "[";
    for (size_t c = 0; c < rows[r].size(); c++) {
      if (c > 0) line += ',';
      vq_json_append_string(&line, rows[r][c]);
    }
    line += ']';
  }
  line += "]}";
  std::string again_name;
  std::vector<std::vector<std::string>> again;
  if (!jp_read_table_rows_line(line.data(), line.data() + line.size(), &again_name, &again) ||
      again_name != name || again != rows)
    abort();
  return 0;
}

// Fuzz target of vqmonrun's task file (examples/vqmonrun_taskfile.h): any
// bytes that parse as JSON are either refused with a text that names a
// key and the kind it takes, or every value that vqmonrun reads of them
// reads as it reads it (no read throws), as examples/vqmonrun.cc does in
// its definition of the task, its run and its report.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <json/json.h>

#include "../examples/vqmonrun_taskfile.h"

namespace {

/* What vqmonrun reads of an accepted file, with its accessors. */
size_t readAll(const Json::Value& spec) {
  size_t n = spec["task"].asString().size();
  for (const std::string& column : spec["fields"].getMemberNames()) n += spec["fields"].get(column, "text").asString().size();
  n += spec["fields"].get("not a column", "text").asString().size();
  for (const Json::Value& r : spec["rules"]) {
    n += r["name"].asString().size() + r.get("type", "ROW").asString().size() + r["expression"].asString().size() +
         r.get("groupBy", "").asString().size();
    if (r.isMember("fields"))
      for (const Json::Value& f : r["fields"]) n += f.asString().size();
    if (r.isMember("dimension")) n += r["dimension"].asString().size();
    if (r.isMember("weight")) n += (size_t)(r["weight"].asDouble() != 0);
  }
  if (spec.isMember("threshold")) {
    n += spec["threshold"]["name"].asString().size();
    for (const Json::Value& level : spec["threshold"]["levels"])
      n += level["name"].asString().size() + (size_t)(level["from"].asInt() + level["to"].asInt());
  }
  for (const Json::Value& e : spec["events"])
    n += e["rule"].asString().size() + e["code"].asString().size() + e["data"].asString().size();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value spec;
  std::string errors;
  const char* text = reinterpret_cast<const char*>(data);
  if (!reader->parse(text, text + size, &spec, &errors) || !spec.isObject()) return 0;
  std::string wrong = monCheckTaskFile(spec);
  if (!wrong.empty()) {
    if (wrong.find(" must be ") == std::string::npos) abort();
    return 0;
  }
  try {
    volatile size_t n = readAll(spec);
    (void)n;
  } catch (const Json::Exception&) {
    abort(); /* a value the check let through that the program cannot read */
  }
  return 0;
}

// Fuzzes the event macro expander: the input is a few event fields (a count
// byte, then name and value texts ended by NUL bytes) and a configured text
// (the rest). expand gives false exactly when the text holds no pair of
// markers; when no value holds a '%' (so that no marker can form where a
// value meets the text), its one pass gives what repeating expandOnce until
// nothing is left gives.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "evt_plugin_macros.h"

namespace {

class Fields : public DmonEventData {
 public:
  std::vector<std::pair<std::string, std::string>> rows;
  int getFieldCount() override { return (int)rows.size(); }
  VqbString getFieldName(int i) override { return VqbString(rows[i].first); }
  int getFieldType(int) override { return VQB_TYPE_TEXT; }
  int getFieldLength(int i) override { return (int)rows[i].second.size(); }
  VqbDatavar getFieldValue(int i) override { return VqbDatavar::owning(rows[i].second.c_str()); }
};

// The next NUL-ended text of the input, or the rest.
std::string take(const uint8_t* data, size_t size, size_t& at) {
  size_t start = at;
  while (at < size && data[at] != 0) at++;
  std::string text((const char*)data + start, at - start);
  if (at < size) at++;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Fields fields;
  size_t at = 1;
  bool plainValues = true;
  for (int i = 0; i < data[0] % 5; i++) {
    std::string name = take(data, size, at);
    std::string value = take(data, size, at);
    plainValues = plainValues && value.find('%') == std::string::npos;
    fields.rows.push_back({name, value});
  }
  std::string text((const char*)data + at, size - at);
  EvtPluginMacros macros;
  macros.setEventData(&fields);

  VqbString out("<unchanged>");
  bool replaced = macros.expand(VqbString(text), out);
  size_t open = text.find("%%");
  bool pair = open != std::string::npos && text.find("%%", open + 2) != std::string::npos;
  if (replaced != pair) abort();
  if (!replaced && out.str() != "<unchanged>") abort();
  if (!replaced || !plainValues) return 0;
  // Without '%' in the values every round removes one pair of markers.
  VqbString again(text), next;
  size_t rounds = 0;
  while (macros.expandOnce(again, next)) {
    again = next;
    if (++rounds > text.size()) abort();
  }
  if (again.str() != out.str()) abort();
  return 0;
}

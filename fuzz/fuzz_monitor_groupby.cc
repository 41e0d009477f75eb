// Fuzzes the executor's group-by splitter: any bytes as a rule's group-by
// text against a fixed field list. Every piece is trimmed of blanks and holds
// no comma; there are never more pieces than commas plus one; the pieces
// joined by commas split back to the same list (an empty last piece, which
// only a comma after it can keep, is dropped there); a piece names one of the
// fields without regard to case or none.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <strings.h>

#include <string>
#include <vector>

#include "mon_exec.h"

namespace {

const char* const k_fields[] = {"CITY", "amount", "Name", "a b", ""};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<VqbString> pieces = monSplitGroupBy(VqbString(text));
  size_t commas = 0;
  for (char c : text) commas += c == ',';
  if (pieces.size() > commas + 1) abort();
  std::string joined;
  for (size_t i = 0; i < pieces.size(); i++) {
    const std::string& p = pieces[i].str();
    if (p.find(',') != std::string::npos) abort();
    if (!p.empty() && (blank(p.front()) || blank(p.back()))) abort();
    joined += (i ? "," : "") + p;
    int matches = 0;
    for (const char* field : k_fields) matches += strcasecmp(field, p.c_str()) == 0 && strlen(field) == p.size();
    if (matches > 1) abort();
  }
  std::vector<VqbString> again = monSplitGroupBy(VqbString(joined));
  size_t expected = pieces.size() - (!pieces.empty() && pieces.back().isEmpty() ? 1 : 0);
  if (again.size() != expected) abort();
  for (size_t i = 0; i < again.size(); i++)
    if (again[i].str() != pieces[i].str()) abort();
  return 0;
}

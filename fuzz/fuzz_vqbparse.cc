// Fuzzes the attribute parser of the plain-function entries that take
// inputs as text (VqbParse) and the URI reader: a parsed text written back
// in the parser's own syntax parses to the same attributes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "baseclass.h"

namespace {

/* The attributes of p in the parser's syntax: every value quoted. */
std::string write_back(const VqbParse& p) {
  std::string out;
  for (size_t i = 0; i < p.count(); i++) {
    if (i) out += ' ';
    if (!p.name(i).isEmpty()) out += p.name(i).str() + "=";
    out += '"';
    for (char c : p.value(i).str()) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str(); /* the entries take NUL-terminated texts */
  VqbParse first;
  if (first.parse(text.c_str())) {
    VqbParse again;
    if (!again.parse(write_back(first).c_str()) || again.count() != first.count()) abort();
    for (size_t i = 0; i < first.count(); i++)
      if (again.name(i) != first.name(i) || again.value(i) != first.value(i)) abort();
  }
  if (VqURI* uri = getURIFromURIString(text.c_str())) {
    if (uri->scheme().isEmpty() || uri->text() != VqbString(text.c_str())) abort();
    uri->release();
  }
  return 0;
}

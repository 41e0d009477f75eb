// Fuzzes the work-table URI reader and getWorkTableURIFromComponents: any
// text is read without a crash, and the text of a URI that reads reads back
// to the same URI (name, mapping in order, row limit).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "worktable.h"

namespace {

bool same(const VqWorkTableURI& a, const VqWorkTableURI& b) {
  if (a.tableName() != b.tableName() || a.first() != b.first() || a.count() != b.count() ||
      a.mappingCount() != b.mappingCount())
    return false;
  for (size_t i = 0; i < a.mappingCount(); i++)
    if (a.mappingTarget(i) != b.mappingTarget(i) || a.mappingSource(i) != b.mappingSource(i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str(); /* the callers hand NUL-terminated texts */
  VqbString error;
  if (VqWorkTableURI* uri = vqwtParseURI(text.c_str(), &error)) {
    VqbString written = uri->text();
    VqWorkTableURI* again = vqwtParseURI(written.c_str(), &error);
    if (again == nullptr || !same(*uri, *again) || again->text() != written) abort();
    again->release();
    uri->release();
  } else if (error.isEmpty()) {
    abort(); /* a refusal always says why */
  }
  /* "<path>?<name>=<value>": the path through the components, then the
  ** rest as one decoded query parameter, as the work-table cursor hands it. */
  size_t q = text.find('?');
  std::string path = text.substr(0, q), param = q == std::string::npos ? "" : text.substr(q + 1);
  if (VqWorkTableURI* uri = getWorkTableURIFromComponents(path.c_str(), 0, -1, &error)) {
    size_t eq = param.find('=');
    std::string name = param.substr(0, eq), value = eq == std::string::npos ? "" : param.substr(eq + 1);
    if (!uri->addParameter(name.c_str(), value.c_str()) && uri->lastError().isEmpty()) abort();
    VqWorkTableURI* again = vqwtParseURI(uri->text().c_str(), &error);
    if (again == nullptr || !same(*uri, *again)) abort();
    again->release();
    uri->release();
  }
  return 0;
}

// Fuzzes the reader of data-source definitions: any bytes as the text of
// the definitions file. A text that reads gives definitions that each name
// a file, a bulk kind of 0, 1 or 2 and attachments with schema names; one
// that does not gives no definition and a text that names its line.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dataaccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<DacSourceDefinition> out;
  std::string error;
  if (dacParseDefinitions(reinterpret_cast<const char*>(data), size, &out, &error)) {
    for (const DacSourceDefinition& def : out) {
      if (def.name.empty() || def.file.empty() || def.bulk < 0 || def.bulk > 2) abort();
      for (const auto& one : def.attach)
        if (one.first.empty() || one.second.empty()) abort();
    }
  } else if (!out.empty() || error.compare(0, 5, "Line ") != 0) {
    abort();
  }
  return 0;
}

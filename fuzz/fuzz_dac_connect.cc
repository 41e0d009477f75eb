// Fuzzes the readers of connect texts and DSN files: any bytes as an ODBC
// connect text and as the text of a DSN file. A connect text that reads
// gives pairs with keys; written with its credentials masked and read
// again, it gives the same keys with every password value "*****" and no
// other value changed, and the masked text never holds a password value of
// the text. A DSN file that reads gives pairs with keys; one that does not
// gives none and a text naming its line or the missing section.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dataaccess.h"

namespace {

bool secret(const std::string& key) {
  std::string upper = key;
  for (char& c : upper) c = (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
  return upper.find("PWD") != std::string::npos || upper.find("PASS") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size), error;
  std::vector<std::pair<std::string, std::string>> pairs, again;
  if (dacParseConnectText(text, &pairs, &error)) {
    for (const auto& p : pairs)
      if (p.first.empty()) abort();
    std::string masked = dacMaskConnectText(text);
    if (!dacParseConnectText(masked, &again, &error) || again.size() != pairs.size()) abort();
    for (size_t i = 0; i < pairs.size(); i++) {
      if (again[i].first != pairs[i].first) abort();
      if (secret(pairs[i].first) ? again[i].second != "*****" : again[i].second != pairs[i].second) abort();
    }
  } else if (!pairs.empty() || error.empty()) {
    abort();
  }
  pairs.clear();
  if (dacParseDsnFile(text.data(), text.size(), &pairs, &error)) {
    for (const auto& p : pairs)
      if (p.first.empty()) abort();
  } else if (!pairs.empty() || (error.compare(0, 5, "line ") != 0 && error.find("[ODBC]") == std::string::npos)) {
    abort();
  }
  return 0;
}

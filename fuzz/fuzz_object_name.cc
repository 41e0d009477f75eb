// Fuzz target of object names: normalising, validating and URL decoding
// any bytes never crashes; a normalised name holds no '/', no ".\" and no
// doubled '\'; a valid name holds no "..", does not end with '.' and names
// no ".acl" or ".wsdl" directory; decoding never lengthens a text.
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  std::string name = text;
  normalize_path(&name[0]);
  name = name.c_str();
  if (name.find('/') != std::string::npos || name.find(".\\") != std::string::npos ||
      name.find("\\\\") != std::string::npos || name.size() > text.size())
    abort();
  for (const std::string& candidate : {text, name}) {
    if (!is_valid_object_name(candidate.c_str())) continue;
    if (candidate.empty() || candidate.find("..") != std::string::npos || candidate.back() == '.')
      abort();
    std::string lower = candidate;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    for (char& c : lower)
      if (c == '/') c = '\\';
    lower = "\\" + lower;
    if (lower.find("\\.acl\\") != std::string::npos || lower.find("\\.wsdl\\") != std::string::npos)
      abort();
  }
  std::string decoded = text;
  url_decode(&decoded[0], decoded.c_str());
  if (strlen(decoded.c_str()) > text.size()) abort();
  return 0;
}

// Fuzz target of the job references of the repository resources, with no
// repository, work directory or mirror configured (nothing is written):
// any text resolves or fails without a crash; a text of no known scheme
// fails with an empty error; the relative flag always says whether the
// answer (or, on failure, the text) is an absolute path.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <strings.h>

#include <string>

#include "repoassets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str(); /* up to the first NUL, as a C caller passes it */
  VqbString file, error;
  bool relative = false;
  bool ok = generateFilenameFromURIandRepository(nullptr, text.c_str(), nullptr, &file, &relative,
                                                 &error);
  const std::string& answer = ok ? file.str() : text;
  if (relative != (answer.compare(0, 1, "/") != 0)) abort();
  bool known = strncasecmp(text.c_str(), "file:", 5) == 0 ||
               strncasecmp(text.c_str(), "repos:", 6) == 0 ||
               strncasecmp(text.c_str(), "http://", 7) == 0 ||
               strncasecmp(text.c_str(), "https://", 8) == 0;
  if (!known && (ok || !error.isEmpty())) abort();
  if (known && !ok && error.isEmpty()) abort();
  return 0;
}

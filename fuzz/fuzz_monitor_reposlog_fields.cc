// Fuzzes the reader of the repository-log event data behind
// DmonAdmin::listRepositoryLogFields: any bytes as the "reposlog" document.
// A document is read (its field names gathered once without regard to
// case), skipped, or refused with a text; never anything else.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <set>

#include "mon_admin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::set<VqbString, bool (*)(const VqbString&, const VqbString&)> names(
      [](const VqbString& a, const VqbString& b) { return a.compare(b, false) < 0; });
  VqbString error;
  int rc = DmonAdminImpl::readRepositoryLogFields(reinterpret_cast<const char*>(data), size, names, &error);
  if (rc < 0 && (error.isEmpty() || !names.empty())) abort();
  if (rc == 0 && !names.empty()) abort();
  if (rc > 1) abort();
  return 0;
}

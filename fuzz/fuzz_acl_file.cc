// Fuzz target of the access-list file reader: any bytes give a list or a
// code, never a crash; a read list has a terminated owner, at most one
// entry per id, each id terminated and every allow flag 0 or 1.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>

#include "acl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static security_mgr* mgr = [] {
    security_mgr* m = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
    strcpy(m->grp_admin, "Admins");
    strcpy(m->admin_group_id, "G-ADMIN");
    return m;
  }();
  obj_acl acl{};
  int rc = acl_parse(mgr, "fuzz.ddf", "fuzz.acl", reinterpret_cast<const char*>(data), size, &acl);
  if (rc != 0) {
    if ((rc != -12 && rc != -2) || acl.entries != nullptr || acl.name != nullptr) abort();
    return 0;
  }
  if (memchr(acl.owner, '\0', sizeof acl.owner) == nullptr || strcmp(acl.name, "fuzz.ddf") != 0)
    abort();
  std::set<std::string> ids;
  for (int i = 0; i < acl.count; i++) {
    const acl_entry& e = acl.entries[i];
    if (memchr(e.id, '\0', sizeof e.id) == nullptr || (e.allow != 0 && e.allow != 1)) abort();
    if (!ids.insert(std::string(e.id, sizeof e.id)).second) abort();
  }
  free(acl.name);
  free(acl.entries);
  return 0;
}

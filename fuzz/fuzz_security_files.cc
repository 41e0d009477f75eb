// Fuzz target of the users and groups readers: any bytes give a list or a
// code, never a crash; every entry has an id of 1 to 32 characters without
// ':' and a permission string of exactly 16 characters.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "accounts.h"

namespace {

template <class E>
void check(int rc, const E* list) {
  if (rc != 0 && rc != -15) abort();
  if ((rc == 0) != (list != nullptr)) abort();
  for (const E* e = list; e != nullptr; e = e->next) {
    size_t n = strnlen(e->id, sizeof e->id);
    if (n == 0 || n > 32 || memchr(e->id, ':', n) != nullptr) abort();
    if (e->perms[16] != '\0' || memchr(e->perms, '\0', 16) != nullptr) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  auth_user* users = nullptr;
  group_entry* groups = nullptr;
  check(sec_parse_users(text, size, &users), users);
  check(sec_parse_groups(text, size, &groups), groups);
  sec_free_users(users);
  sec_free_groups(groups);
  return 0;
}

/*
** Address restriction: start and stop. The rule texts are kept as the
** configuration gave them; no rules are parsed from them yet.
*/
#include "ipaccess.h"

#include <stdlib.h>

#include "zns_calls.h"

extern "C" int ip_access_init(zns_core* core) {
  (void)core;
  zns_note_call("ip_access_init");
  return 0;
}

extern "C" void ip_access_free(ip_access* acc) {
  if (acc == nullptr) return;
  free(acc->all_requests);
  free(acc->post_delete);
  free(acc->nosecurity);
  acc->all_requests = acc->post_delete = acc->nosecurity = nullptr;
  for (void*& rules : acc->rules) rules = nullptr;
}

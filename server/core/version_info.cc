/*
** Version report: collecting is not built yet; the record only notes that
** the start asked for it.
*/
#include "version_info.h"

#include "zns_calls.h"

extern "C" int zns_get_version_info(zns_core* core) {
  zns_note_call("zns_get_version_info");
  core->version.collected = 1;
  return 0;
}

extern "C" void zns_free_version_info(zns_version_info* info) {
  zns_note_call("zns_free_version_info");
  if (info != nullptr) info->collected = 0;
}

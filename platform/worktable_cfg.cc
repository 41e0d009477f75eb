/*
** The caller's side of the work-table library: a manager over the
** directory of BASE/TEMP when no directories are given. It lives outside
** libvqworktable.so because the options are the caller's: each program or
** library that links the platform reads its own option table, and the
** shared work-table library reads none. Tested by worktable_test.cc.
*/
#include <limits.h>

#include <string>

#include "cfgfile.h"
#include "worktable.h"

VqWorkTableManager* vqwtCreateManager(const char* key, const char* directories, VqbString* error) {
  if ((directories != nullptr && directories[0] != '\0') || !vqwtValidKey(key))
    return vqwtOpenManager(key, directories, error);
  char buffer[PATH_MAX];
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", buffer, sizeof buffer) != 0 || buffer[0] == '\0') {
    if (error != nullptr) *error = "no directory for the work tables: BASE/TEMP is not set";
    return nullptr;
  }
  return vqwtOpenManager(key, buffer, error);
}

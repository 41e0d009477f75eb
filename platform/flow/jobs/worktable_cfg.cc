/*
** The caller's side of the work-table library: a manager over the
** directory of BASE/TEMP when no directories are given, or, without that
** key, over the system's temporary directory (TMPDIR when set), so that a
** host without configuration still has work tables. It lives outside
** libvqworktable.so because the options are the caller's: each program or
** library that links the platform reads its own option table, and the
** shared work-table library reads none. Tested by platform/worktable/worktable_test.cc.
*/
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "cfgfile.h"
#include "worktable.h"

VqWorkTableManager* vqwtCreateManager(const char* key, const char* directories, VqbString* error) {
  return vqwtCreateManagerWith(key, directories, 0, error);
}

VqWorkTableManager* vqwtCreateManagerWith(const char* key, const char* directories, int flags, VqbString* error) {
  if ((directories != nullptr && directories[0] != '\0') || !vqwtValidKey(key))
    return vqwtOpenManagerWith(key, directories, flags, error);
  char buffer[PATH_MAX];
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", buffer, sizeof buffer) == 0 && buffer[0] != '\0')
    return vqwtOpenManagerWith(key, buffer, flags, error);
  const char* tmp = getenv("TMPDIR");
  return vqwtOpenManagerWith(key, tmp != nullptr && tmp[0] != '\0' ? tmp : P_tmpdir, flags, error);
}

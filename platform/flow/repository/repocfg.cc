/*
** Repository configuration (repocfg): only the default repository's name;
** the repository store itself is not part of this stand-in.
*/
#include "repocfg.h"

#include <stdio.h>

#include "cfgfile.h"

extern "C" int repo_default_name(char* name, size_t size, char* err, size_t err_size) {
  if (err != nullptr && err_size > 0) err[0] = '\0';
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY", name, size) != 0 ||
      name[0] == '\0') {
    if (err != nullptr && err_size > 0)
      snprintf(err, err_size, "%s", "no default repository is configured");
    return -1;
  }
  return 0;
}

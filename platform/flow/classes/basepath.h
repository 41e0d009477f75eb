/*
** The base library's joining of a directory and a file name. Kept apart
** from baseclass.h so that the one call that needs it does not make every
** user of the base classes build again. Tested by basepath_test.cc.
*/
#ifndef PLATFORM_BASEPATH_H
#define PLATFORM_BASEPATH_H

#include "baseclass.h"

/* directory + "/" + name; no second '/' when the directory ends in one,
** and the name alone for an empty directory. Nothing is checked: a caller
** that takes the name from outside keeps it from leaving the directory. */
inline VqbString vqbConcatPath(const VqbString& directory, const VqbString& name) {
  if (directory.isEmpty()) return VqbString(name.str());
  std::string out = directory.str();
  if (out.back() != '/') out.push_back('/');
  out += name.str();
  return VqbString(out);
}

#endif /* PLATFORM_BASEPATH_H */

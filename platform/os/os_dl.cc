/*
** The loader calls of os_dl.h over dlopen, dlsym, dlclose and dladdr.
** Tested by os_test.cc.
*/
#include "os_dl.h"

#include <dlfcn.h>

void* vqos_dl_open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* vqos_dl_symbol(void* lib, const char* name) { return dlsym(lib, name); }

void vqos_dl_close(void* lib) { dlclose(lib); }

bool vqos_dl_file_of(const void* address, std::string* file) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  *file = info.dli_fname;
  return true;
}

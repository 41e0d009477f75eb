/*
** Shared objects loaded at run time by the folders above the platform:
** the version report's probes of the installed libraries and the cluster
** update step's search beside its own library. Tested by os_test.cc.
*/
#ifndef VQ_PLATFORM_OS_DL_H
#define VQ_PLATFORM_OS_DL_H

#include <string>

/* Loads path with every symbol bound now and none shared with later loads
** (dlopen RTLD_NOW | RTLD_LOCAL): the handle, or null. */
void* vqos_dl_open(const char* path);
/* The address of name in a loaded object (dlsym), or null. */
void* vqos_dl_symbol(void* lib, const char* name);
/* Unloads what vqos_dl_open loaded (dlclose). */
void vqos_dl_close(void* lib);
/* The file of the loaded object that holds address (dladdr) into file;
** false when the loader cannot tell. */
bool vqos_dl_file_of(const void* address, std::string* file);

#endif

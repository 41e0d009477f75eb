/*
** Stand-in for the repository configuration of the outside repository
** resources library: the name of the default repository, from the process
** option BASE/DEFAULT_REPOSITORY.
*/
#ifndef PLATFORM_REPOCFG_H
#define PLATFORM_REPOCFG_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 with the name (cut to size - 1), or -1 with the reason in err. */
int repo_default_name(char* name, size_t size, char* err, size_t err_size);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_REPOCFG_H */

/*
** The version report of the installed engine, data-pack and repository
** libraries, collected at start.
*/
#ifndef SERVER_CORE_VERSION_INFO_H
#define SERVER_CORE_VERSION_INFO_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills core->version; 0 or a negative server code. */
int zns_get_version_info(zns_core* core);
/* Frees what zns_get_version_info filled. */
void zns_free_version_info(zns_version_info* info);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_VERSION_INFO_H */

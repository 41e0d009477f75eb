/*
** Address restriction: the three lists of ZMSERVER/IPACC (every request,
** posting and deleting objects, addresses without security).
*/
#ifndef SERVER_CORE_IPACCESS_H
#define SERVER_CORE_IPACCESS_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parses the restriction texts of the core; 0 or a negative server code. */
int ip_access_init(zns_core* core);
/* Frees the texts and their parsed rules. */
void ip_access_free(ip_access* acc);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_IPACCESS_H */

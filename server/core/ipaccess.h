/*
** Address restriction: the three lists of ZMSERVER/IPACC (every request,
** posting and deleting objects, addresses without security).
*/
#ifndef SERVER_CORE_IPACCESS_H
#define SERVER_CORE_IPACCESS_H

#include <stdint.h>

#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* List numbers of ip_access_allowed. */
enum { IPACC_ALL_REQUESTS = 0, IPACC_POST_DELETE = 1, IPACC_NOSECURITY = 2 };

/* Parses the restriction texts of the core; 0, -7 or -2. */
int ip_access_init(zns_core* core);
/* Parses one restriction text into list; 0, -7 or -2. */
int ip_access_parse(ip_list* list, const char* text);
/* Four dot-separated decimal parts of 0 to 255 into out[4]; 0 or -1. */
int parse_ipv4(const char* text, uint8_t out[4]);
/* 1 when the list lets the address (most significant byte first)
** through, else 0. */
int ip_access_allowed(const ip_access* acc, const uint8_t addr[4], int list);
/* Frees the texts and their parsed rules. */
void ip_access_free(ip_access* acc);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_IPACCESS_H */

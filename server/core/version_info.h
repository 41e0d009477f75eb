/*
** The version report of the server, the installed engine and platform
** libraries, the data packs and the default repository, collected once at
** start into the core's `server_version`.
*/
#ifndef SERVER_CORE_VERSION_INFO_H
#define SERVER_CORE_VERSION_INFO_H

#include "call_ctx.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The server's own version, which its log, its ServerVersion answer
** (fullVersionStr, 9.9.0 build 196) and the wire protocol's version call
** report, and the version of the product it is part of (fullProductVersion,
** 2.9.0). The service host of the command line has a version of its own
** (1.0, "vqintgsvr -v"). */
#define ZNS_FULL_VERSION "Velquor Zenmark Server version 9.9 (build 196)"
#define ZNS_PRODUCT_VERSION "Zenmark Server version 2.9"

/* A data pack's "vqx.meta". */
typedef struct vqx_meta {
  char name[64];
  int version;
  int revision;
  int date;      /* YYMM */
  int expires;   /* months */
  char description[1024];
} vqx_meta;

/* Fills core->version; 0, -2, or the repository's code when that fails
** and ZMSERVER/IGNORE_REPOS_VER is off. */
int zns_get_version_info(zns_core* core);
/* The library lines; 0 or -2. */
int zns_get_version_libs(zns_core* core);
/* The data-pack lines; 0 or -2. */
int zns_get_version_dbs(zns_core* core);
/* The default repository's record; 0, -1 or -2. */
int zns_get_version_repos(server_version* info);
/* Reads path + "/vqx.meta"; 0 or -1. */
int read_vqx_meta(const char* path, vqx_meta* meta);
/* Frees what zns_get_version_info filled. */
void zns_free_version_info(server_version* info);

/* The ServerVersion answer of one request, as the SOAP and REST front ends
** give it: a copy of the record collected at start (texts and lists
** shared) with the current date and time of the request and, for a caller
** who may list accounts, the authentication server's connection (the empty
** text for others), in the request's memory. Logs "<<<<< rid:%u; finished
** processing request". Without a core, only the date and time. */
void zns_server_version(struct call_ctx* cx, server_version* out);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_VERSION_INFO_H */

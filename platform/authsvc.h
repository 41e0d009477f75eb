/*
** Stand-in for the metadata of the outside authentication server, server
** definitions only: a directory whose file "servers" holds one definition a
** line, the name and seven texts separated by '|'.
*/
#ifndef PLATFORM_AUTHSVC_H
#define PLATFORM_AUTHSVC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { AS_SERVER_TEXTS = 7, AS_TEXT_SIZE = 1024 };

/* The seven texts of a server definition: protocol, host, port, two further
** values, the security value and an error text. */
typedef struct as_server_info {
  char text[AS_SERVER_TEXTS][AS_TEXT_SIZE];
} as_server_info;

/* Looks the definition of name up in dir/servers (names compare exactly).
** 0 with *info filled (texts cut to AS_TEXT_SIZE - 1), or -1 with the
** reason in err. */
int as_server_lookup(const char* dir, const char* name, as_server_info* info, char* err,
                     size_t err_size);

/* The same lookup in the text of a "servers" file (size bytes). */
int as_server_lookup_text(const char* text, size_t size, const char* name, as_server_info* info,
                          char* err, size_t err_size);

/* One group of an authenticated subject: its id, name and membership level
** (1 for a direct group, higher for groups reached through others). */
typedef struct as_group {
  char id[33];
  char name[257];
  int level;
} as_group;

/* The subject of an authenticated caller: its id (empty for a caller
** without one), its login name and its groups in order of level. */
typedef struct as_subject {
  char user_id[33];
  char user_name[257];
  int group_count;
  const as_group* groups;
} as_subject;

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_AUTHSVC_H */

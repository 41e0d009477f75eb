/*
** Stand-in for the outside authentication server. Its metadata directory
** holds the server definitions ("servers": one definition a line, the name
** and seven texts separated by '|') and the accounts: "accounts" (users and
** groups with their ids, users with a default group and a salted PBKDF2
** password record) and "members" (which user or group belongs to which
** group). A login gives a subject: a snapshot of the directory taken at the
** login, which answers the lookups of its session.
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

/* ---- Accounts ---------------------------------------------------------- */

enum {
  AS_ID_MAX = 32,                         /* characters of an account id */
  AS_PBKDF2_DEFAULT_ITERATIONS = 200000,  /* new password records */
  AS_CREDS_BYTES = 32                     /* random bytes of a credentials token */
};

/* The group every subject belongs to; its id when "accounts" names no
** group of that name. */
#define AS_PUBLIC_GROUP "PUBLIC"
#define AS_PUBLIC_GROUP_ID "0"
/* The one failure text of a login, whatever was wrong. */
#define AS_LOGIN_FAILED "invalid user name or password"

/* Flags of as_groups_open. */
enum { AS_GROUPS_NAMES = 1, AS_GROUPS_IDS_LEVELS = 2 };
/* Results of as_groups_next. */
enum { AS_GROUPS_END = 0, AS_GROUPS_ROW = 1, AS_GROUPS_ERROR = 2 };

typedef struct as_subject as_subject;
typedef struct as_group_cursor as_group_cursor;

/* Checks name and password (password_len bytes, NUL bytes allowed) against
** dir/accounts. 0 with a new subject in *out (free it with as_subject_free),
** or -1 with the reason in err: AS_LOGIN_FAILED for an unknown name, a group
** name or a wrong password. */
int as_authenticate(const char* dir, const char* name, const char* password, size_t password_len,
                    as_subject** out, char* err, size_t err_size);
void as_subject_free(as_subject* subject);
/* A new subject of the same account and groups with a credentials token of
** its own, without a login; null when out of memory or random bytes. */
as_subject* as_subject_dup(const as_subject* subject);

/* The user id, login name and connection text "authsvc:<dir>" of a subject
** (each buffer may be null). 0 or -1 with err. */
int as_subject_info(const as_subject* subject, char* id, size_t id_size, char* name,
                    size_t name_size, char* conn, size_t conn_size, char* err, size_t err_size);
/* The name of the subject's default group; 0 or -1 with err. */
int as_default_group(const as_subject* subject, char* name, size_t size, char* err,
                     size_t err_size);
/* The id of an account name and whether it is a group. 0 with the id, 0
** with an empty id when there is no such account, -1 with err on a failure. */
int as_account_id(const as_subject* subject, const char* name, char* id, size_t size,
                  int* is_group, char* err, size_t err_size);
/* The name of an account id; 0 with the name (empty when unknown) or -1. */
int as_account_name(const as_subject* subject, const char* id, char* name, size_t size, char* err,
                    size_t err_size);
/* The serialised credentials: a random token of AS_CREDS_BYTES bytes in hex,
** made at the login and kept with the subject. 0 or -1 with err. */
int as_subject_creds(const as_subject* subject, char* out, size_t size, char* err, size_t err_size);

/* The subject's groups, ordered by level: groups it belongs to directly
** (through "members" or as its default group) have level 1, groups reached
** through one group level 2, and so on, each group once at its lowest level;
** PUBLIC follows at the deepest level + 1. 0 with a cursor or -1 with err. */
int as_groups_open(const as_subject* subject, int flags, as_group_cursor** out, char* err,
                   size_t err_size);
/* Moves to the next group: AS_GROUPS_ROW, AS_GROUPS_END or AS_GROUPS_ERROR. */
int as_groups_next(as_group_cursor* cursor);
/* A column of the current group: 0 name, 1 id, 2 kind ("group"), 3 level as
** a decimal text; null for other columns or before the first row. */
const char* as_groups_column(const as_group_cursor* cursor, int column);
void as_groups_close(as_group_cursor* cursor);

/* Lookups that fail on purpose, for tests of their callers' failure paths:
** every later call of the flagged kinds fails until the flags are cleared. */
enum {
  AS_FAIL_ACCOUNT_ID = 1,
  AS_FAIL_GROUPS = 2,
  AS_FAIL_DEFAULT_GROUP = 4,
  AS_FAIL_INFO = 8,
  AS_FAIL_CREDS = 16
};
void as_set_failures(int flags);

/* Writing accounts (the administration program and tests). Each keeps dir
** at mode 0700 and the files at 0600, refuses names and ids that hold ':',
** CR or LF, ids of more than AS_ID_MAX characters and names already used.
** iterations 0 means AS_PBKDF2_DEFAULT_ITERATIONS. 0 or -1 with err. */
int as_add_user(const char* dir, const char* name, const char* id, const char* default_group,
                const char* password, size_t password_len, unsigned iterations, char* err,
                size_t err_size);
int as_add_group(const char* dir, const char* name, const char* id, char* err, size_t err_size);
int as_add_member(const char* dir, const char* member, const char* group, char* err,
                  size_t err_size);

/* The readers of the two files over any text: the number of accounts or
** memberships read and of lines skipped (a skipped accounts line is logged). */
void as_read_accounts_text(const char* text, size_t size, size_t* read, size_t* skipped);
void as_read_members_text(const char* text, size_t size, size_t* read, size_t* skipped);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_AUTHSVC_H */

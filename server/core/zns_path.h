/*
** Paths of the server. Object names keep '\' between their directories, as
** clients write them; configured and derived directories are local paths
** that end with '/'. zns_path_join is the one place where a directory and a
** name meet, and the one place where a name's '\' becomes '/'.
*/
#ifndef SERVER_CORE_ZNS_PATH_H
#define SERVER_CORE_ZNS_PATH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* out = dir followed by name, every '\' of name written as '/'. 0, or -1
** when the result does not fit in size (out then holds the cut text). */
int zns_path_join(char* out, size_t size, const char* dir, const char* name);
/* The path of a file of a store: dir (a store's directory) joined with
** name as zns_path_join does, checked so that it stays inside the store:
** 0; -1 when it does not fit in size; -2 when it leaves the store, because
** its last component is a symbolic link or because the deepest of its
** directories that exists resolves outside the store's real path. Every
** object operation and GET page goes through it. */
int zns_store_path(char* out, size_t size, const char* dir, const char* name);
/* Appends '/' to a non-empty path that does not end with one; -1 when it
** does not fit. */
int zns_path_end_dir(char* path, size_t size);
/* Cuts a path after its last '/' (to empty when it has none). */
void zns_path_cut_after_last(char* path);
/* Writes six random letters and digits and a terminator into out[7]. */
void zns_unique_suffix(char out[7]);
/* Creates a directory and its missing parents (mode 0755); 0 or errno. */
int zns_make_dirs(const char* path);
/* zns_make_dirs, but the directory itself, when it is made here, gets mode
** 0700 (its parents 0755): for the directories of logs, which only the
** server's account reads. 0 or errno. */
int zns_make_private_dirs(const char* path);
/* Non-zero when path names an existing directory. */
int zns_is_dir(const char* path);

/* Cuts a path after its last separator ('\\' or '/'); without one it
** becomes empty. */
void path_strip_file(char* path);
/* Creates every directory of the path up to its last separator; 0 or -3
** (logged). */
int create_parent_dirs(const char* path);
/* Stats the object name of a store directory (its path as zns_store_path
** makes it): 0 with the modification time when asked, or -6 (logged). */
int stat_object_file(uint32_t rid, const char* directory, const char* name, uint32_t* mtime);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ZNS_PATH_H */

/*
** Stand-in for the outside repository administration and resources
** libraries: one SQLite file "<name>.vqrepo" per repository in the
** repository directory, holding the storage kind ("Database" or "File"),
** the version, the UUID, the connection text, schema and table prefix,
** folders (id, parent, name; parent 0 is the top) and items (id, name, type
** such as "ProfileJob", folder id, content).
** Folder id 0 is the top folder, whose path is empty. Every call that fails
** writes a reason into err (err_size bytes).
*/
#ifndef PLATFORM_REPOADMIN_H
#define PLATFORM_REPOADMIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ra_admin ra_admin;
typedef struct ra_repos ra_repos;
typedef struct ra_data_access ra_data_access;
typedef struct ra_cursor ra_cursor;

/* ---- administration --------------------------------------------------- */
/* An administration object over the repositories of dir; 0 or -1. */
int ra_admin_create(const char* dir, ra_admin** out, char* err, size_t err_size);
void ra_admin_release(ra_admin* admin);
/* Opens the repository of that name; 0 with a handle (released by the
** caller with ra_repos_release), or -1. */
int ra_admin_open(ra_admin* admin, const char* name, ra_repos** out, char* err, size_t err_size);
/* Creates a new repository file; 0, or -1 when it exists or cannot be made. */
int ra_admin_create_repos(ra_admin* admin, const char* name, int is_database, int version,
                          const char* uuid, char* err, size_t err_size);
void ra_repos_release(ra_repos* repos);

/* ---- properties ------------------------------------------------------- */
/* The storage kind (1 database, 0 file), the version and the UUID; 0 or -1. */
int ra_repos_storage(ra_repos* repos, int* is_database, int* version, char* err, size_t err_size);
int ra_repos_uuid(ra_repos* repos, char* uuid, size_t size, char* err, size_t err_size);

/* The connection text, schema and table prefix of the repository: empty
** until they are set, and in repository files made before they existed.
** 0, or -1 (also when a text does not fit its buffer). */
int ra_repos_connection(ra_repos* repos, char* connection, size_t connection_size, char* schema,
                        size_t schema_size, char* prefix, size_t prefix_size, char* err,
                        size_t err_size);
/* Sets the three texts (null is the empty text); 0 or -1. */
int ra_repos_set_connection(ra_repos* repos, const char* connection, const char* schema,
                            const char* prefix, char* err, size_t err_size);

/* ---- folders and items ------------------------------------------------ */
/* Adds a folder under parent; 0 with its id, or -1. */
int ra_folder_add(ra_repos* repos, int parent, const char* name, int* id, char* err,
                  size_t err_size);
/* The '/'-separated path of a folder id: 0, 1 for an unknown id, -1. */
int ra_folder_path(ra_repos* repos, int id, char* path, size_t size, char* err, size_t err_size);
/* The id of a '/'-separated folder path ("" the top): 0, 1 unknown, -1. */
int ra_folder_find(ra_repos* repos, const char* path, int* id, char* err, size_t err_size);
/* 1 when the folder holds an item of that name and type, 0 when not, -1. */
int ra_folder_item_exists(ra_repos* repos, int folder, const char* name, const char* type,
                          char* err, size_t err_size);
/* The id and content size of an item: 0, 1 when there is none, -1. */
int ra_folder_item_info(ra_repos* repos, int folder, const char* name, const char* type, int* id,
                        size_t* size, char* err, size_t err_size);

/* ---- data access: the profile-job cursor ------------------------------ */
int ra_repos_data_access(ra_repos* repos, ra_data_access** out, char* err, size_t err_size);
void ra_data_access_release(ra_data_access* access);
/* A cursor over the items of type "ProfileJob": column 0 the id, 1 the
** name, 2 the type, 8 the folder id. 0 or -1. */
int ra_profile_jobs(ra_data_access* access, ra_cursor** out, char* err, size_t err_size);
/* 1 with a row, 0 at the end, -1 on an error. */
int ra_cursor_next(ra_cursor* cursor, char* err, size_t err_size);
/* A column of the current row; the text lives until the next row. */
const char* ra_cursor_text(ra_cursor* cursor, int column);
int ra_cursor_int(ra_cursor* cursor, int column);
void ra_cursor_release(ra_cursor* cursor);

/* ---- objects by '/'-separated name ("folder/sub/job") and type ---------- */
/* The content (malloc'd, released by the caller with free); 0 or -1. */
int ra_object_read(ra_repos* repos, const char* name, const char* type, char** content,
                   size_t* size, char* err, size_t err_size);
/* Creates an object in an existing folder, or replaces the content of the
** object of that name and type (which keeps its id); 0 or -1. */
int ra_object_create(ra_repos* repos, const char* name, const char* type, const void* content,
                     size_t size, char* err, size_t err_size);
/* 0, or -1 (also when there is no such object). */
int ra_object_delete(ra_repos* repos, const char* name, const char* type, char* err,
                     size_t err_size);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_REPOADMIN_H */

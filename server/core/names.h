/*
** Object names and the helpers every request path uses: normalisation and
** validation of names relative to an object directory, the resolution of a
** job file name to a local path, job log file names, URL decoding, the
** default repository's handle and multi-line log output.
*/
#ifndef SERVER_CORE_NAMES_H
#define SERVER_CORE_NAMES_H

#include <stdint.h>

#include "repoadmin.h"
#include "security.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every '/' becomes '\', every ".\" goes and doubled '\' collapse. */
void normalize_path(char* name);
/* 1 when the name is a valid object name, else 0. */
int is_valid_object_name(const char* name);
/* Every '\' becomes '/'; nothing for null. */
void path_to_slashes(char* path);
/* Copies src into dst, decoding "%" and two hexadecimal digits into their
** byte; dst may be src. */
void url_decode(char* dst, const char* src);
/* Resolves a job file name (a local object of the kind, or an http or
** https location) to a local path (ZNS_PATH_SIZE bytes). With file_time,
** only the local file's modification time is given, without an access
** check. A local path is made by zns_store_path, so a name that leads out
** of its store through a symbolic link is not found. 0, -19, -6, -18 or -2. The name's last component of a location is
** cleaned in place. */
int job_file_lookup(zns_core* core, auth_user* user, uint32_t rid, int command, int kind,
                    char* name, uint32_t* file_time, char* path);
/* "<dir>HH.MM.SS.mmm_<rid>_<kind>_<last component>.log", malloc'd. */
char* create_log_fname(const char* dir, uint32_t time, uint32_t rid, const char* kind,
                       const char* job_name);
/* Makes the empty log file *path (a malloc'd name of create_log_fname),
** mode 0600, so that no other log can have its name: a name that is taken
** (a log of an earlier run at the same time of day) becomes "<stem>_2.log",
** "<stem>_3.log", ... and *path changes with it. 0, or -2 when memory ran
** out; a file that cannot be made is logged and left to the job process. */
int create_log_file(char** path, uint32_t rid);
/* The default repository's handle, or null after logging why. */
ra_repos* get_default_repos_handle(uint32_t rid);
/* Logs each text of a null-terminated list as its own line. */
void log_text_list(const char* const* texts);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_NAMES_H */

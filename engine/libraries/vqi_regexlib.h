/*
** Regex libraries: ordered lists of regular-expression rules that are
** applied one after the other to a text of at most 1024 bytes, every match
** of a rule being replaced by the rule's expanded substitution. A library
** is a knowledge-base file of type "Regexlib" registered with the library
** manager (type VQ_LIB_REGEX); it is read and compiled on its first request
** and shared by every handle on the knowledge base. Implemented in
** tmregx.cc; the public back ends are in tmregxapi.cc and the rule record
** with its compile and execute services in vqi_regex.h.
**
** Empty matches. After an empty match the search moves on by one whole
** UTF-8 character (never into the middle of one), in rule application and
** in vqi_regexlib_matches_count alike; the character stepped over is not
** copied to the output.
*/
#ifndef VQI_REGEXLIB_H
#define VQI_REGEXLIB_H

#include <stdint.h>

#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_regex.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_xml;

/* Longest text a library works on, and its buffer. */
#define VQ_REGEXLIB_TEXT_MAX 1024
#define VQ_REGEXLIB_TEXT_BUFFER (VQ_REGEXLIB_TEXT_MAX + 1)

/* The file type and version of a library document. */
#define VQ_REGEXLIB_FILE_TYPE "Regexlib"
#define VQ_REGEXLIB_FILE_VERSION "7.0"
#define VQ_REGEXLIB_PROP_VERSION "9.0"
#define VQ_REGEXLIB_DIR "regexlib"

/* Columns. */
#define VQ_REGEXLIB_COL_REGEX "Regex"
#define VQ_REGEXLIB_COL_SUB "Substitution V7"
#define VQ_REGEXLIB_COL_SUB_OLD "Substitution"
#define VQ_REGEXLIB_COL_NOTES "Notes"
#define VQ_REGEXLIB_COL_OPTIONS "Options"

/* Catalogue messages of the kind. */
#define VQ_MSG_REGEXLIB_MEMORY 29     /* the text of what failed */
#define VQ_MSG_REGEXLIB_COLUMN 96     /* column name, library name */
#define VQ_MSG_REGEXLIB_FIELD 97      /* library name */
#define VQ_MSG_REGEXLIB_EMPTY 98      /* column name, library name, record number */
#define VQ_MSG_REGEXLIB_LOCALE 99     /* library name */

/* A library's own data; the stub's kind part holds a pointer to it. */
typedef struct vq_regexlib {
  uint32_t rule_count;
  vq_regexlib_rule* rules;   /* rule_count rules in order of application */
  vq_vault_info vault;
  vq_locale_info locale;
} vq_regexlib;

/* The public info object (vq_regexlib_match_info in tamsel.h). */
struct vq_regexlib_match_info {
  uint64_t rule_count;  /* rules of the library of the last call that filled it */
  uint64_t capacity;    /* entries of the two arrays */
  uint32_t* matched;    /* per rule, 1 when the rule matched */
  char** results;       /* per rule, the text after it; none where never set */
};

/* The library record of a stub (none before the kind's data was made). */
vq_regexlib* vqi_regexlib_data(vq_library_stub* stub);
const vq_regexlib* vqi_regexlib_data_const(const vq_library_stub* stub);

/* ---- registration and requests ----------------------------------------- */

int vqi_regexlib_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index,
                             uint32_t convert);
int vqi_regexlib_instantiate_no_compile(vq_session* h, const char* name, vq_lock* lock,
                                        uint32_t* index, uint32_t convert);
int vqi_regexlib_get(vq_session* h, uint32_t index, vq_library_stub** out);
int vqi_regexlib_request(vq_session* h, uint32_t index, vq_library_stub** out);
int vqi_regexlib_release(vq_session* h, vq_library_stub* stub);
int vqi_regexlib_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                        vq_library_arg* arg);
int vqi_regexlib_loader_no_compile(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                                   vq_library_arg* arg);
int vqi_regexlib_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
/* Makes (or empties) the stub's library record: no rules, vault and
** locale information cleared. 0 or -600. */
int vqi_regexlib_data_init(vq_session* h, vq_library_stub* stub);
/* Compiles every rule in order; 0 or the first failure (-803 ...). */
int vqi_regexlib_compile_all(vq_session* h, vq_regexlib* lib);
/* Frees every rule and the array; the count becomes 0. */
void vqi_regexlib_rules_free(vq_regexlib* lib);

/* ---- application ------------------------------------------------------- */

int vqi_regexlib_apply(vq_session* h, vq_library_stub* stub, const char* in, char* out,
                       uint32_t convert, struct vq_regexlib_match_info* info);
int vqi_regexlib_apply_rc(vq_session* h, vq_library_stub* stub, const char* in, char* out,
                          uint32_t convert, struct vq_regexlib_match_info* info, int* rc);
int vqi_regexlib_match(vq_session* h, vq_library_stub* stub, const char* text, uint32_t convert);
int vqi_regexlib_match_rc(vq_session* h, vq_library_stub* stub, const char* text,
                          uint32_t convert, int* rc);
int vqi_regexlib_matches_count(vq_session* h, vq_library_stub* stub, const char* text,
                               uint32_t* matches, uint32_t* covered, uint32_t* length);
int vqi_regexlib_rule_apply(vq_session* h, const vq_regexlib_rule* rule, const char* in,
                            char* out /* VQ_REGEXLIB_TEXT_BUFFER bytes */);

/* ---- files -------------------------------------------------------------- */

int vqi_regexlib_read(vq_session* h, vq_library_stub* stub, const struct vq_xml* doc);
int vqi_regexlib_write(vq_session* h, vq_library_stub* stub, struct vq_xml** out);

#endif /* VQI_REGEXLIB_H */

/*
** The engine's fixed catalogue of the 511 locales it knows, and the lookups
** on it that need no knowledge base: code, ISO name, description, default
** encoding and ancestry of a locale, the roots, and the names of locale
** files. Implemented in tmloctab.cc; the rows are in tmloctab_data.inc.
**
** Every row names its locale three ways: a numeric code (unique), an ISO
** name ("ENUSA": a two-letter language code followed, for a regional
** locale, by the three-letter ISO 3166 code of its country) and an English
** description ("English (United States)"). Knowledge-base files identify
** their locale by these values, so the rows never change.
**
** The catalogue is constant: no lock is needed to read it.
*/
#ifndef VQI_LOCALE_TABLE_H
#define VQI_LOCALE_TABLE_H

#include <stdint.h>

#include "vqi_session.h"

#define VQ_LOCALE_COUNT 511
#define VQ_LOCALE_ISO_MAX 20       /* bytes of an ISO name */
#define VQ_LOCALE_DESC_MAX 320     /* bytes of a description */
#define VQ_LOCALE_ISO_BUFFER 21    /* an ISO name and its terminator */
#define VQ_LOCALE_DESC_BUFFER 321  /* a description and its terminator */
#define VQ_LOCALE_FILE_NAME_SIZE 4100 /* locale file names, terminator included */
#define VQ_LOCALE_NONE (-1)        /* no locale, no ancestor */

/* The roots: locales without ancestors at the top of every chain. */
#define VQ_LOCALE_ROOT_LATIN1 800000
#define VQ_LOCALE_ROOT_LATIN2 800001
#define VQ_LOCALE_ROOT_THAI 800003
#define VQ_LOCALE_ROOT_CYRILLIC 800004
#define VQ_LOCALE_ROOT_LATIN5 800005
#define VQ_LOCALE_ROOT_GLOBAL 800010
#define VQ_LOCALE_ALL 900000       /* "ALL", All Locales */

/* The locale whose plain casing rules locale file names are cased by. */
#define VQ_LOCALE_CODE_ENUSA 29840

/* Catalogue messages of this module. */
#define VQ_MSG_LOCALE_ISO_UNKNOWN 1470   /* ISO name not in the catalogue: the name */
#define VQ_MSG_LOCALE_DESC_UNKNOWN 1471  /* description not in the catalogue: the text */
#define VQ_MSG_LOCALE_CODE_UNKNOWN 144   /* code not in the catalogue: the code */

/* One row of the catalogue. */
typedef struct vq_locale_desc {
  char iso_name[VQ_LOCALE_ISO_BUFFER];
  char description[323];
  uint32_t code;
  uint32_t encoding;      /* default encoding: index of the encoding table */
  int32_t parent;         /* first ancestor, or -1 */
  int32_t second;         /* second ancestor, or -1 */
  int32_t third;          /* third ancestor, or -1 */
  int32_t step_parent;    /* own language of a locale that inherits from
                          ** another language's locale, or -1 */
} vq_locale_desc;

/* The rows, sorted by ISO name in byte order. */
extern const vq_locale_desc vqi_locale_table[VQ_LOCALE_COUNT];

/* The row of a code, or NULL when the code is not in the catalogue. */
const vq_locale_desc* vqi_locale_desc_get_by_code(int32_t code);
/* The row index of a code, or -1. */
int32_t vqi_locale_index_get_by_code(int32_t code);

int vqi_locale_code_get_by_iso_name(vq_session* h, const char* iso_name, int32_t* code);
int vqi_locale_code_get_by_description(vq_session* h, const char* description, int32_t* code);
int vqi_locale_iso_name_get_by_code(vq_session* h, int32_t code,
                                    char* iso_name /* VQ_LOCALE_ISO_BUFFER */);
int vqi_locale_description_get_by_code(vq_session* h, int32_t code,
                                       char* description /* VQ_LOCALE_DESC_BUFFER */);
int vqi_locale_encoding_get_by_code(vq_session* h, int32_t code, int32_t* encoding);
int vqi_locale_code_is_valid(int32_t code);
int vqi_locale_is_root(int32_t code);
int vqi_locale_ancestors_get(vq_session* h, int32_t code, int32_t* parent, int32_t* second,
                             int32_t* third, int32_t* step_parent);

/* Locale file names; size is the whole size of the output buffer. */
int vqi_locale_file_name_get(vq_session* h, const char* iso_name, char* file_name,
                             uint32_t size);
int vqi_locale_iso_name_from_file_name(vq_session* h, const char* file_name, char* iso_name,
                                       uint32_t size);

#endif /* VQI_LOCALE_TABLE_H */

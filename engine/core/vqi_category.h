/*
** Categories (tmcat.cc): the category record, the knowledge base's category
** registry that gives every abbreviation its numeric id, the (likelihood,
** category) pair, and the default-category lists of definitions with their
** file form.
**
** The registry is the vq_hash category_registry of vq_mrl (text keys,
** copied by the table). Its value word holds the id itself, so nothing is
** allocated per entry. A new registry holds "NUM" with id 0; a new
** abbreviation gets the number of entries the registry held before it, so
** ids run 0, 1, 2 ... in the order of first registration and never change
** while the knowledge base is open. Look-ups and insertions run only
** between vqi_category_registry_get and vqi_category_registry_release
** (vqi_mrl.h), that is under the knowledge-base write lock.
**
** A default-category list is a vq_ptrarray of heap vq_cat_likelihood
** pairs (free function: the heap's free), each pair owning its category
** record (heap). Likelihoods are stored as given.
*/
#ifndef VQI_CATEGORY_H
#define VQI_CATEGORY_H

#include <stdint.h>

#include "vqi_containers.h"
#include "vqi_session.h"

struct vq_xml;

/* Field sizes, terminator included. */
#define VQ_CATEGORY_ABBREV_MAX 128
#define VQ_CATEGORY_ABBREV_BUFFER 129
#define VQ_CATEGORY_NAME_MAX 256
#define VQ_CATEGORY_NAME_BUFFER 257
/* The id of a record that could not be registered. */
#define VQ_CATEGORY_NO_ID 0xFFFFFFFFu

/* The built-in category. */
#define VQ_CATEGORY_NUMBER_ABBREV "NUM"
#define VQ_CATEGORY_NUMBER_NAME "Number"
#define VQ_CATEGORY_NUMBER_ID 0u

/* The default-category element. */
#define VQ_DEFAULT_CATS_FILE_TYPE "Deflt Cat List"
#define VQ_DEFAULT_CATS_VERSION "7.0"
#define VQ_DEFAULT_CATS_COL_CATEGORY "Category"
#define VQ_DEFAULT_CATS_COL_LIKELIHOOD "Likelihood"

/* Catalogue message of allocation failures (the text of what was made). */
#define VQ_MSG_CAT_MEMORY 29

typedef struct vq_category {
  char abbreviation[VQ_CATEGORY_ABBREV_BUFFER]; /* upper case, UTF-8 */
  char name[VQ_CATEGORY_NAME_BUFFER];           /* empty for an abbreviation alone */
  uint32_t id;                                  /* VQ_CATEGORY_NO_ID when none */
} vq_category;

typedef struct vq_cat_likelihood {
  uint32_t likelihood;
  vq_category* category; /* owned by the pair unless its maker says otherwise; none */
} vq_cat_likelihood;

/* ---- the registry ------------------------------------------------------ */

/* Makes the table (text keys, copied) and registers "NUM" with id 0.
** 0, or -600 with the table left empty and usable for destroy. */
int vqi_category_registry_init(vq_session* h, vq_hash* registry);
/* Frees the table (ids live in the value words; nothing else to free). */
int vqi_category_registry_free(vq_session* h, vq_hash* registry);

/* ---- records ----------------------------------------------------------- */

/* Fills record: abbreviation upper-cased (at most 128 bytes), name (at most
** 256 bytes, none for empty) and the id the registry gives the
** abbreviation as passed. The registry is taken and given back (write
** lock); its failure is returned. -600 when a new id cannot be stored
** (the record's id is then VQ_CATEGORY_NO_ID). */
int vqi_category_init(vq_session* h, vq_category* record, const char* abbreviation,
                      const char* name);
/* "NUM", "Number", id 0, without the registry. */
int vqi_category_init_number(vq_session* h, vq_category* record);
int vqi_category_copy(vq_session* h, const vq_category* source, vq_category* destination);

/* ---- pairs ------------------------------------------------------------- */

/* vqi_default_cat_init_into with a new record. */
int vqi_default_cat_init(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                         uint32_t likelihood);
/* Makes (likelihood, record): with an abbreviation the record is storage
** (when given) or a new heap record, filled by vqi_category_init with the
** abbreviation upper-cased and an empty name; without one, no record. On
** failure a record made here is freed and the pair is (0, none). */
int vqi_default_cat_init_into(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                              uint32_t likelihood, vq_category* storage);
/* Replaces the pair's category and likelihood; on failure the pair is
** unchanged. */
int vqi_default_cat_set(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                        uint32_t likelihood);
int vqi_default_cat_copy(vq_session* h, const vq_cat_likelihood* source,
                         vq_cat_likelihood* destination);
int vqi_default_cat_copy_into(vq_session* h, const vq_cat_likelihood* source,
                              vq_cat_likelihood* destination, vq_category* storage);
/* Frees the pair's record (a heap record); likelihood 0, no record. */
int vqi_default_cat_clear(vq_session* h, vq_cat_likelihood* pair);

/* ---- lists ------------------------------------------------------------- */

/* Gives list empty storage with the heap's free as free function. 0 or
** -600 (recorded with message 29 by the caller that needs it). */
int vqi_default_cat_list_init(vq_session* h, vq_ptrarray* list);
/* Clears every pair, then empties the list through its free function. */
int vqi_default_cat_list_clear(vq_session* h, vq_ptrarray* list);
/* Clears the list, then frees its storage. */
int vqi_default_cat_list_free(vq_session* h, vq_ptrarray* list);
/* Appends a copy of every pair of source, in order. On failure the
** destination is cleared and its storage freed. */
int vqi_default_cat_list_copy(vq_session* h, const vq_ptrarray* source, vq_ptrarray* destination);
/* -800 unless 0 <= position < count; clears that pair and takes it out. */
int vqi_default_cat_list_delete(vq_session* h, vq_ptrarray* list, int32_t position);
/* Appends a new pair (heap) of abbreviation and likelihood. */
int vqi_default_cat_list_append(vq_session* h, vq_ptrarray* list, const char* abbreviation,
                                uint32_t likelihood);
/* Appends the pairs of the first include of doc whose document has the
** file type "Deflt Cat List"; none: 0, list unchanged. -300 when a column
** is missing. Pairs read before a failure stay. */
int vqi_default_cat_list_read(vq_session* h, vq_ptrarray* list, const struct vq_xml* doc);
/* Embeds a "Deflt Cat List" document into doc; nothing for an empty list. */
int vqi_default_cat_list_write(vq_session* h, const vq_ptrarray* list, struct vq_xml* doc);


/* ---- categorization regex libraries (tmcatrx.cc) ----------------------- */

/* One item of a categorization list of extraction, identification,
** locale-guess, match and parse definitions and match tokens: a category,
** the regex library whose rules decide whether it applies, a likelihood
** (10..90 when set through vqi_cat_regexlib_set) and a stop flag. The
** category record is a grammar's (borrowed), or the item's own; attached
** items free their own record when released. */
#define VQ_CAT_REGEXLIB_LIKELIHOOD_MIN 10u
#define VQ_CAT_REGEXLIB_LIKELIHOOD_MAX 90u
#define VQ_CAT_REGEXLIB_LIKELIHOOD_FILE_DEFAULT 50u
#define VQ_CAT_REGEXLIB_FILE_TYPE "Categorization Regexlibs 9.0"
#define VQ_CAT_REGEXLIB_VERSION "9.0"
#define VQ_CAT_REGEXLIB_COL_CATEGORY "Category"
#define VQ_CAT_REGEXLIB_COL_REGEXLIB "Regexlib"
#define VQ_CAT_REGEXLIB_COL_LIKELIHOOD "Likelihood"
#define VQ_CAT_REGEXLIB_COL_STOP "Stop"
/* Longest regex-library name an item takes from a caller. */
#define VQ_CAT_REGEXLIB_NAME_MAX 16384

typedef struct vq_cat_regexlib {
  char abbreviation[VQ_CATEGORY_ABBREV_BUFFER];
  vq_cat_likelihood pair;
  uint32_t regexlib;   /* library index (type 3), -1 for none */
  uint32_t stop;
  uint32_t borrowed;   /* the record is a grammar's */
  uint32_t attached;   /* releasing the item frees its own record */
} vq_cat_regexlib;

struct vq_zmei_item;

void vqi_cat_regexlib_init(vq_session* h, vq_cat_regexlib* item);
/* -802 for a likelihood outside 10..90 (item unchanged). grammar: a
** grammar index or -1. */
int vqi_cat_regexlib_set(vq_session* h, vq_cat_regexlib* item, const char* abbreviation,
                         uint32_t grammar, uint32_t likelihood, uint32_t stop,
                         const char* regexlib);
int vqi_cat_regexlib_info_set(vq_session* h, vq_cat_regexlib* item, const char* abbreviation,
                              uint32_t grammar, uint32_t likelihood, const char* regexlib,
                              uint32_t stop, uint32_t convert);
/* abbreviation: VQ_CATEGORY_ABBREV_BUFFER + 3 bytes; regexlib: VQ_PATH_TEXT_SIZE. */
int vqi_cat_regexlib_info_get(vq_session* h, const vq_cat_regexlib* item, char* abbreviation,
                              char* regexlib, uint32_t* likelihood, uint32_t* stop,
                              uint32_t convert);
int vqi_cat_regexlib_category_make(vq_session* h, vq_cat_regexlib* item);
int vqi_cat_regexlib_category_resolve(vq_session* h, vq_cat_regexlib* item, uint32_t grammar);
int vqi_cat_regexlib_copy(vq_session* h, const vq_cat_regexlib* source,
                          vq_cat_regexlib* destination, uint32_t no_refs);
void vqi_cat_regexlib_clear(vq_session* h, vq_cat_regexlib* item, uint32_t keep_library);
int vqi_cat_regexlib_read(vq_session* h, const struct vq_xml* element, int32_t record,
                          vq_cat_regexlib* item);
int vqi_cat_regexlib_layout_write(vq_session* h, struct vq_xml* element, uint32_t first,
                                  struct vq_xml_field** fields, uint32_t* capacity,
                                  uint32_t* count);
int vqi_cat_regexlib_write(vq_session* h, struct vq_xml* element, const vq_cat_regexlib* item,
                           uint32_t first, struct vq_xml_field* fields);
/* A new list of copies of the items (vqi_cat_regexlib_copy with no_refs)
** into *out and *out_count; on failure the items made so far stay there
** for vqi_cat_regexlib_list_free. 0 or -600 or the copy's failure. */
int vqi_cat_regexlib_list_copy(vq_session* h, vq_cat_regexlib* const* items, uint32_t count,
                               vq_cat_regexlib*** out, uint32_t* out_count, uint32_t no_refs);
/* Clears every item (vqi_cat_regexlib_clear with keep_library), frees the
** items and the list; none and 0 afterwards. */
void vqi_cat_regexlib_list_free(vq_session* h, vq_cat_regexlib*** items, uint32_t* count,
                                uint32_t keep_library);
/* Embeds the items into parent, under include_name, as one document of
** that file type and version (the layout, then a record per item); nothing
** for no items. 0 or the first failure (nothing embedded then). */
int vqi_cat_regexlib_list_write(vq_session* h, struct vq_xml* parent, const char* include_name,
                                const char* file_type, const char* version,
                                vq_cat_regexlib* const* items, uint32_t count);
int vqi_cat_regexlib_list_compare(vq_session* h, vq_session* other,
                                  vq_cat_regexlib* const* list, uint32_t count,
                                  vq_cat_regexlib* const* other_list, uint32_t other_count,
                                  struct vq_zmei_item* const* items, uint32_t item_count,
                                  uint32_t* level);

#endif /* VQI_CATEGORY_H */

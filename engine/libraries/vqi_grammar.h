/*
** Grammar libraries: the categories and the context-free rules that the
** parser engines use to group the analysed words of a value into a parse.
** A category without a rule list is a word category (morphological analysis
** gives it to words); a category with a rule list is a syntactic category,
** each of its rules deriving it from a sequence of categories.
**
** A grammar is a knowledge-base file of type "Grammar" registered with the
** library manager (type VQ_LIB_GRAMMAR); it is read on its first request
** and shared by every handle on the knowledge base. The grammar record is
** kept by pointer in the stub's kind part; every grammar call takes the
** stub itself. Implemented in tmgram.cc (record, rules, loader, files);
** the public back ends are in tmgramapi.cc.
**
** Ownership. The grammar's category list owns its category records; a
** category's rule list owns its rules; a rule's right-hand side points at
** category records of the same grammar and does not own them. Category
** records have stable addresses for the life of the loaded grammar, so a
** category index (position in the list) and a record pointer may both be
** kept while the grammar is held.
**
** Concurrency. Changes happen only between vqi_grammar_request and
** vqi_grammar_release (the knowledge-base write lock is held meanwhile);
** lookups run under the shared lock the frame takes. The LR engine writes
** the minimum word counts of a shared grammar while it holds it in edit
** mode.
*/
#ifndef VQI_GRAMMAR_H
#define VQI_GRAMMAR_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_containers.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_session.h"
#include "vqi_vault.h"
#include "vqi_upper.h"

struct vq_xml;

/* The file type and versions of a grammar document. */
#define VQ_GRAMMAR_FILE_TYPE "Grammar"
#define VQ_GRAMMAR_FILE_VERSION "1.0"
#define VQ_GRAMMAR_PROP_VERSION "9.0"
#define VQ_GRAMMAR_DIR "grammar"
#define VQ_GRAMMAR_CATEGORY_FILE_TYPE "Category"
#define VQ_GRAMMAR_CATEGORY_VERSION "1.0"
#define VQ_GRAMMAR_CATEGORY_INCLUDE "Category"

/* Columns of the rule records and of the embedded category records. */
#define VQ_GRAMMAR_COL_PRIORITY "Priority"
#define VQ_GRAMMAR_COL_QTY "CategoryQty"
#define VQ_GRAMMAR_COL_RULE "Rule"
#define VQ_GRAMMAR_COL_CAT_PREF "CategoryPreference"
#define VQ_GRAMMAR_COL_CAT_NAME "CategoryName"

/* Closes every right-hand abbreviation of a "Rule" text. */
#define VQ_GRAMMAR_RULE_SEPARATOR '|'

/* Priorities a rule may be given through the editing calls. */
#define VQ_GRAMMAR_PRIORITY_MIN 10u
#define VQ_GRAMMAR_PRIORITY_MAX 90u

/* Longest text kept from a file field (abbreviation, name, one right-hand
** name), without its terminator. */
#define VQ_GRAMMAR_FIELD_MAX 1024

/* Times the LR engine may try to compute a rule's minimum word count. */
#define VQ_GRAMMAR_RULE_ATTEMPTS_MAX 256

/* Catalogue messages of the kind. */
#define VQ_MSG_GRAMMAR_LOAD 157           /* grammar name */
#define VQ_MSG_GRAMMAR_LOCALE 158         /* grammar name */
#define VQ_MSG_GRAMMAR_COLUMN 159         /* column name, grammar name */
#define VQ_MSG_GRAMMAR_CAT_DUPLICATE 1461 /* grammar name, abbreviation */
#define VQ_MSG_GRAMMAR_CAT_RULES 1462     /* grammar name */
#define VQ_MSG_GRAMMAR_RULE_NO_CAT 1463   /* grammar name, category abbreviation */
#define VQ_MSG_GRAMMAR_RULE_ITEM 1464     /* grammar name */
#define VQ_MSG_GRAMMAR_RULE_DUPLICATE 1465 /* grammar name */
#define VQ_MSG_GRAMMAR_RULE_TEXT 1466   /* grammar name, record number */
#define VQ_MSG_GRAMMAR_CAT_SEPARATOR 1467 /* abbreviation, grammar name */

typedef struct vq_grammar_category vq_grammar_category;

/* One rule: the category that owns it is derived from rhs in order. */
typedef struct vq_grammar_rule {
  int32_t id;                /* -1 until added to a grammar, then dense from 0 */
  uint32_t priority;         /* scoring weight; 10..90 through the editing calls */
  vq_ptrarray rhs;           /* vq_grammar_category*, not owned */
  int32_t min_word_count;    /* -1 until the LR engine computes it */
  int32_t attempts;          /* the LR engine's tries at min_word_count */
} vq_grammar_rule;

/* One category (heap record, owned by the grammar's list). */
struct vq_grammar_category {
  vq_category category;      /* abbreviation (upper case), name, registry id */
  vq_ptrarray* rules;        /* vq_grammar_rule* (owned); none for a word category */
  int32_t min_word_count;    /* -1 until the LR engine computes it */
};

/* The grammar record a stub of type VQ_LIB_GRAMMAR holds. */
typedef struct vq_grammar {
  vq_ptrarray categories;    /* vq_grammar_category* in index order; owned */
  vq_hash category_index;    /* abbreviation (with its zero) -> index, as value word */
  vq_locale_info locale;
  vq_vault_info vault;
  uint32_t next_rule_id;     /* id the next added rule takes */
  uint32_t initialised;      /* 1 once the list and the table exist */
  uint32_t changes;          /* counts every change of a rule list or a rule, so
                             ** that what was worked out from the rules can
                             ** tell it is out of date */
} vq_grammar;

/* The grammar record of a stub (none before one was made). */
vq_grammar* vqi_grammar_data(vq_library_stub* stub);
const vq_grammar* vqi_grammar_data_const(const vq_library_stub* stub);

/* ---- registration and requests ----------------------------------------- */

/* Registers the grammar by name with the kind's loader and unloader, lock
** (or none) travelling as the loader's argument. An existing name counts
** one more instantiation and gives 0. Negative codes pass through. */
int vqi_grammar_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index);
/* Requests the grammar in read mode (loading it on first use) and releases
** the request at once; the grammar stays loaded while references remain.
** *out is the stub, or none on failure. */
int vqi_grammar_get(vq_session* h, uint32_t index, vq_library_stub** out);
/* Requests the grammar in edit mode: the knowledge-base write lock stays
** held until vqi_grammar_release. On failure nothing is held and *out is
** none. */
int vqi_grammar_request(vq_session* h, uint32_t index, vq_library_stub** out);
/* Ends an edit-mode request and gives the write lock back. */
int vqi_grammar_release(vq_session* h, vq_library_stub* grammar);
/* The kind's loader and unloader (library manager descriptor). */
int vqi_grammar_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                       vq_library_arg* arg);
int vqi_grammar_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
/* Makes the stub's grammar record when it has none and empties it: no
** categories, a new category index, empty vault and locale information,
** next rule id 0. 0 or -600. */
int vqi_grammar_data_init(vq_session* h, vq_library_stub* stub);

/* ---- lookups ----------------------------------------------------------- */

/* The category list (vq_grammar_category* in index order). */
vq_ptrarray* vqi_grammar_categories_get(vq_library_stub* grammar);
/* Number of categories (0 for a stub without a record). */
uint32_t vqi_grammar_category_count(const vq_library_stub* grammar);
/* The category at index, or none for -1 or an index out of range. */
vq_grammar_category* vqi_grammar_category_get(vq_library_stub* grammar, int32_t index);
/* Index of the category of that abbreviation (matched byte for byte:
** callers upper-case first), or -1. */
int32_t vqi_grammar_category_index_get(const vq_library_stub* grammar, const char* abbreviation);
/* The grammar's own record of record->abbreviation, or none. */
vq_grammar_category* vqi_grammar_category_get_by_name(vq_library_stub* grammar,
                                                      const vq_category* record);
/* The same by abbreviation text. */
vq_grammar_category* vqi_grammar_category_find(vq_library_stub* grammar, const char* abbreviation);
/* vqi_grammar_category_record (the category record of that abbreviation) is
** declared in vqi_upper.h. */
/* True when the category has a rule list (even an empty one). */
inline int vqi_grammar_category_is_syntactic(const vq_grammar_category* category) {
  return category && category->rules != NULL;
}
/* The rule list, or none for a word category. */
vq_ptrarray* vqi_grammar_category_rules_get(vq_grammar_category* category);
/* Number of rules of the category (0 for a word category). */
inline uint32_t vqi_grammar_category_rule_count(const vq_grammar_category* category) {
  return category && category->rules ? (uint32_t)category->rules->count : 0;
}
/* The rule at index of the category, or none. */
vq_grammar_rule* vqi_grammar_rule_get(vq_grammar_category* category, int32_t index);
/* Number of right-hand categories of a rule, and the one at position (none
** out of range). */
/* These small accessors are inline: the chart parser calls them in its
** innermost loop. */
inline uint32_t vqi_grammar_rule_length(const vq_grammar_rule* rule) {
  return rule ? (uint32_t)rule->rhs.count : 0;
}
inline vq_grammar_category* vqi_grammar_rule_item_get(const vq_grammar_rule* rule,
                                                      int32_t position) {
  if (!rule || position < 0) return NULL;
  return (vq_grammar_category*)vqi_ptrarray_get(&rule->rhs, position);
}
/* Number of rules the grammar has numbered (ids run 0 .. this - 1). */
uint32_t vqi_grammar_rule_id_count(const vq_library_stub* grammar);

/* ---- records ----------------------------------------------------------- */

/* Fills a category record: abbreviation upper-cased and cut to 128 bytes,
** name cut to 256, the registry id; no rule list; minimum word count -1. */
int vqi_grammar_category_init(vq_session* h, vq_grammar_category* category,
                              const char* abbreviation, const char* name);
/* Frees a category's rule list with its rules (not the record). */
void vqi_grammar_category_free(vq_grammar_category* category);
/* Initialises a rule: id -1, priority, empty right-hand side (first storage
** from pool when given, else the heap), minimum word count -1, attempts 0.
** 0 or -600. */
int vqi_grammar_rule_init(vq_pool* pool, vq_grammar_rule* rule, uint32_t priority);
/* Frees only the right-hand-side list of a rule. */
void vqi_grammar_rule_free(vq_grammar_rule* rule);
/* Appends a category to a rule's right-hand side. 0 or -600. */
int vqi_grammar_rule_item_append(vq_grammar_rule* rule, vq_grammar_category* category);
/* 1 when the two rules have right-hand sides of the same length and the
** same abbreviations in the same order (priorities are not compared). */
int vqi_grammar_rule_equal(const vq_grammar_rule* a, const vq_grammar_rule* b);

/* ---- changes (between request and release) ------------------------------ */

/* Adds a copy of source (with a deep copy of its rule list) to the grammar:
** -300 (message 1461) for an abbreviation already held, -300 (1467) for an
** abbreviation holding the "Rule" separator "|", -300 (1462) when a
** rule of source names a category the grammar lacks, -600. *index (when
** given) receives the new position. */
int vqi_grammar_category_add(vq_session* h, vq_library_stub* grammar,
                             const vq_grammar_category* source, uint32_t* index);
/* Adds a copy of rule to the grammar's category of that abbreviation: -300
** (1463) unknown category, -300 (1464) a right-hand category the grammar
** lacks, -300 (1465) an equal rule already there, -600. The copy takes the
** next rule id; *out (when given) receives it. */
int vqi_grammar_rule_add(vq_session* h, vq_library_stub* grammar, const char* abbreviation,
                         const vq_grammar_rule* rule, vq_grammar_rule** out);

/* ---- files -------------------------------------------------------------- */

/* Builds the grammar's document ("Grammar" with the embedded "Category").
** *out is the caller's; none on failure. */
int vqi_grammar_to_xml(vq_session* h, vq_library_stub* grammar, struct vq_xml** out);
/* Fills an initialised, empty grammar from a document (which stays the
** caller's). */
int vqi_grammar_from_xml(vq_session* h, vq_library_stub* grammar, const struct vq_xml* doc);
/* Reads the grammar's file (scrambled kind, plain "tmd" fallback) under
** lock when given. *out is the caller's. */
int vqi_grammar_file_read(vq_session* h, vq_library_stub* grammar, vq_lock* lock,
                          struct vq_xml** out);
/* Writes the grammar to path (UTF-8, scrambled kind). */
int vqi_grammar_file_write(vq_session* h, vq_library_stub* grammar, const char* path);

#endif /* VQI_GRAMMAR_H */

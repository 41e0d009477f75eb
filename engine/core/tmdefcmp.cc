/*
** Comparing and copying definitions between two knowledge bases.
**
** An editor that moves definitions from knowledge base B into knowledge
** base A compares each definition with its counterpart, then copies or
** replaces what differs, carrying along the objects the definition needs
** under new names where the caller's metadata items (vq_zmei_item) ask for
** them. This file holds the pieces every definition type shares:
**
**   - the comparison of two definitions with its difference level (0 the
**     same, 1 different settings, names or lists, 2 different in a way that
**     touches what depends on them: a referenced object copied under a new
**     identity, or another token structure of a parse or extraction
**     definition), which ends in the type part's own comparison;
**   - the search for an object among the items, and the check and the
**     comparison of definition references through it;
**   - the carrying over of a definition's data-type name into the copy;
**   - the generic bodies of the compare, copy, replace, file-name and
**     object-name back ends of the type families.
**
** The handles' knowledge bases must not change while a comparison runs:
** the comparison reads both without taking their locks (a compare may go
** through a clone of the same knowledge base).
**
** Tested by defn_compare_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_category.h"
#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_defn_token.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_locale_table.h"
#include "vqi_mrl.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdefcmp";

/* The property that names a definition's data type in its element. */
#define VQ_DEFN_PROP_DATATYPE "Datatype"

/* ---- small helpers --------------------------------------------------------- */

static void level_raise(uint32_t* level, uint32_t to) {
  if (*level < to) *level = to;
}

/* The definition type of a definition item kind (7, 8, 12, 14), else -1. */
static int32_t kind_type(uint32_t kind) {
  switch (kind) {
    case VQ_ZMEI_KIND_CASE:
      return VQ_DEFN_CASE;
    case VQ_ZMEI_KIND_EXTRACTION:
      return VQ_DEFN_EXTRACTION;
    case VQ_ZMEI_KIND_LANGUAGE_GUESS:
      return VQ_DEFN_LANG_GUESS;
    case VQ_ZMEI_KIND_PARSE:
      return VQ_DEFN_PARSE;
    default:
      return -1;
  }
}

/* The item kind of a definition's tokenizing definition. */
static uint32_t tokenizer_kind(const vq_defn* d) {
  return d->uses_extraction_defn ? VQ_ZMEI_KIND_EXTRACTION : VQ_ZMEI_KIND_PARSE;
}

/* 1 for the types whose token structure decides what depends on them. */
static int tokens_structural(uint32_t type) {
  return type == VQ_DEFN_PARSE || type == VQ_DEFN_EXTRACTION;
}

/* The entry index of the handle's current locale, -1 when none. */
static int32_t current_entry(vq_session* h) {
  return vqi_locale_entry_index_of(h, h->current_locale);
}

/* 1 when texts a and b differ byte for byte (none reads as empty). */
static int texts_differ(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "") != 0;
}

/* ---- finding objects among the items ------------------------------------- */

/* See vqi_zmei.h. */
int vqi_defn_zmei_item_find(vq_session* h, int32_t locale_index, const char* name,
                            vq_zmei_item** items, uint32_t item_count, uint32_t kind,
                            uint32_t* flag, const char** new_name) {
  assert(flag);
  *flag = 0;
  if (new_name) *new_name = nullptr;
  if (!name || !h->mrl) return 0;
  int32_t type = kind_type(kind);
  /* The parent chain is at most as long as the table. */
  for (uint32_t steps = 0; locale_index >= 0 && (uint32_t)locale_index < h->mrl->locale_count &&
                           steps <= h->mrl->locale_count;
       steps++) {
    vq_mrl_locale* entry = &h->mrl->locales[locale_index];
    for (uint32_t i = 0; items && i < item_count; i++) {
      const vq_zmei_item* item = items[i];
      if (!item || item->kind != kind || (int32_t)item->new_locale_code != entry->code ||
          strcmp(item->name, name) != 0)
        continue;
      if (new_name) *new_name = item->new_name;
      *flag = (item->flags & VQ_ZMEI_FLAG_RENAMED_REF) ? 1 : 0;
      return 0;
    }
    if (type >= 0) {
      vq_defn* own = nullptr;
      uint32_t count = 0;
      if (vqi_defn_own_list_get(h, (uint32_t)type, entry, &own, &count) == 0)
        for (uint32_t i = 0; i < count; i++)
          if (own[i].type == (uint32_t)type && strcmp(own[i].name, name) == 0) return 0;
    }
    locale_index = entry->parent;
  }
  return 0;
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_ref_check(vq_session* h, uint32_t index, uint32_t kind, vq_zmei_item** items,
                            uint32_t item_count, uint32_t* flag) {
  *flag = 0;
  int32_t type = kind_type(kind);
  if (type < 0) return VQ_E_GENERIC;
  if (index == VQ_DEFN_NONE) return 0;
  vq_defn* d = nullptr;
  int rc = vqi_defn_get(h, (uint32_t)type, index, &d);
  if (rc < 0) return rc;
  return vqi_defn_zmei_item_find(h, current_entry(h), d->name, items, item_count, kind, flag,
                                 nullptr);
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_ref_compare(vq_session* h, vq_session* other, uint32_t index_a, uint32_t index_b,
                              uint32_t kind, vq_zmei_item** items, uint32_t item_count,
                              uint32_t* flag) {
  *flag = 0;
  int32_t type = kind_type(kind);
  if (type < 0) return VQ_E_GENERIC;
  if (index_a == VQ_DEFN_NONE || index_b == VQ_DEFN_NONE) {
    *flag = index_a != index_b;
    return 0;
  }
  vq_defn* a = nullptr;
  vq_defn* b = nullptr;
  int rc = vqi_defn_get(h, (uint32_t)type, index_a, &a);
  if (rc < 0) return rc;
  if ((rc = vqi_defn_get(other, (uint32_t)type, index_b, &b)) < 0) return rc;
  uint32_t found = 0;
  const char* renamed = nullptr;
  rc = vqi_defn_zmei_item_find(h, current_entry(h), b->name, items, item_count, kind, &found,
                               &renamed);
  if (rc < 0) return rc;
  const char* expected = (renamed && found == 0) ? renamed : b->name;
  *flag = strcmp(a->name, expected) != 0;
  return 0;
}

/* ---- data types ---------------------------------------------------------------- */

/* See vqi_zmei.h. */
int vqi_defn_datatype_token_only(vq_session* h, const vq_defn* defn, uint32_t* flag) {
  *flag = 0;
  if (defn->type != VQ_DEFN_GENDER && defn->type != VQ_DEFN_MATCH &&
      defn->type != VQ_DEFN_STANDARDIZATION)
    return 0;
  if (defn->tokenize_defn_index != VQ_DEFN_NONE || defn->tokens.count != 1 ||
      defn->datatype_index == VQ_DEFN_NONE)
    return 0;
  vq_datatype* dt = nullptr;
  int rc = vqi_datatype_get(h, defn->datatype_index, &dt);
  if (rc < 0) return rc;
  *flag = strcmp(defn->tokens.items[0].name, dt->name) == 0;
  return 0;
}

/*
** The data-type step of a comparison: the name comparison of the data
** types (2 when B's data type does not arrive in A under A's name). A
** definition without a data type against one with a data type is level 2
** as well (recorded); two without are the same.
*/
static int datatype_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                            vq_zmei_item** items, uint32_t item_count, uint32_t* level) {
  if (a->datatype_index == VQ_DEFN_NONE && b->datatype_index == VQ_DEFN_NONE) return 0;
  if (a->datatype_index == VQ_DEFN_NONE || b->datatype_index == VQ_DEFN_NONE) {
    level_raise(level, 2);
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, "datatype_compare", "%s \"%s\": %s",
                vqi_defn_type_name_get(a->type), a->name, "one side has no data type");
    return 0;
  }
  uint32_t one = 0;
  int rc = vqi_datatype_zmei_name_compare(h, other, a->datatype_index, b->datatype_index, items,
                                          item_count, &one);
  if (rc < 0) return rc;
  level_raise(level, one);
  return 0;
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_datatype_copy(vq_session* target, vq_session* source, vq_xml* element,
                                vq_zmei_item** items, uint32_t item_count) {
  (void)source;
  const char* name = vqi_xml_getprop(target, element, VQ_DEFN_PROP_DATATYPE);
  if (!name || !name[0]) return 0;
  char* copy = vqi_strdup(name); /* the property is replaced below */
  if (!copy) return VQ_E_MEMORY;
  uint32_t flag = 0;
  const char* renamed = nullptr;
  int rc = vqi_datatype_zmei_new_name_find(target, current_entry(target), copy, items, item_count,
                                           &flag, &renamed);
  if (rc == 0 && renamed && renamed[0])
    rc = vqi_xml_setprop(target, element, VQ_DEFN_PROP_DATATYPE, renamed);
  free(copy);
  return rc;
}

/* ---- the comparison ----------------------------------------------------------- */

/* *hit 1 when B's library (type, index) is being copied into A under a new
** name that references follow. */
static int library_replaced(vq_session* a, vq_session* b, uint32_t type, uint32_t index,
                            vq_zmei_item** items, uint32_t item_count, uint32_t* hit) {
  return vqi_library_zmei_item_check(b, a, index, type, items, item_count, hit);
}

/* The library item check over a list of B's libraries; stops at a hit. */
static int libraries_replaced(vq_session* a, vq_session* b, uint32_t type, const uint32_t* list,
                              uint32_t count, vq_zmei_item** items, uint32_t item_count,
                              uint32_t* hit) {
  *hit = 0;
  for (uint32_t i = 0; i < count && !*hit; i++) {
    int rc = library_replaced(a, b, type, list[i], items, item_count, hit);
    if (rc < 0) return rc;
  }
  return 0;
}

/* The library comparison of two lists of the same length, pair by pair. */
static int libraries_compare(vq_session* a, vq_session* b, uint32_t type, const uint32_t* la,
                             const uint32_t* lb, uint32_t count, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* level) {
  for (uint32_t i = 0; i < count; i++) {
    uint32_t one = 0;
    int rc = vqi_library_zmei_compare(a, b, la[i], lb[i], type, items, item_count, &one);
    if (rc < 0) return rc;
    level_raise(level, one);
  }
  return 0;
}

/* The vocabulary library indexes of a definition, in a heap array (none
** for none). -600. */
static int vocab_indexes(const vq_defn* d, uint32_t** out) {
  *out = nullptr;
  if (d->vocabulary_count == 0) return 0;
  uint32_t* list = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * d->vocabulary_count));
  if (!list) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < d->vocabulary_count; i++) list[i] = d->vocabularies[i].library;
  *out = list;
  return 0;
}

/*
** The steps that end the comparison at level 2 before anything else is
** compared: B's libraries (preprocessing, tokenizing definition, chopper,
** vocabularies, normalization) being replaced by the copy. *stop 1 then.
*/
static int replaced_check(vq_session* a, vq_session* b, const vq_defn* db, vq_zmei_item** items,
                          uint32_t item_count, uint32_t* stop) {
  int rc = libraries_replaced(a, b, VQ_LIB_REGEX, db->preprocessing_regexlibs,
                              db->preprocessing_regexlib_count, items, item_count, stop);
  if (rc < 0 || *stop) return rc;
  rc = vqi_defn_zmei_ref_check(b, db->tokenize_defn_index, tokenizer_kind(db), items, item_count,
                               stop);
  if (rc < 0 || *stop) return rc;
  rc = library_replaced(a, b, VQ_LIB_CHOPPER, db->chopper_index, items, item_count, stop);
  if (rc < 0 || *stop) return rc;
  uint32_t* vocabs = nullptr;
  if ((rc = vocab_indexes(db, &vocabs)) < 0) return rc;
  rc =
      libraries_replaced(a, b, VQ_LIB_VOCAB, vocabs, db->vocabulary_count, items, item_count, stop);
  free(vocabs);
  if (rc < 0 || *stop) return rc;
  return libraries_replaced(a, b, VQ_LIB_REGEX, db->normalization_regexlibs,
                            db->normalization_regexlib_count, items, item_count, stop);
}

/* The number of A's active tokens whose name occurs among B's. */
static uint32_t tokens_shared(const vq_defn* da, const vq_defn* db) {
  uint32_t shared = 0;
  for (uint32_t i = 0; i < da->tokens.count; i++)
    for (uint32_t j = 0; j < db->tokens.count; j++)
      if (strcmp(da->tokens.items[i].name, db->tokens.items[j].name) == 0) {
        shared++;
        break;
      }
  return shared;
}

/* 1 when one of the plain settings differs (the version text only when
** every other one is equal). */
static int settings_differ(const vq_defn* a, const vq_defn* b) {
  int differ = a->allow_parsed_input != b->allow_parsed_input ||
               a->uses_extraction_defn != b->uses_extraction_defn ||
               a->automatic_uppercasing != b->automatic_uppercasing ||
               a->remove_empty_words != b->remove_empty_words ||
               a->version_supported != b->version_supported || a->deprecated != b->deprecated ||
               a->editable != b->editable || a->incomplete != b->incomplete ||
               a->normalization_regexlib_count != b->normalization_regexlib_count ||
               a->preprocessing_regexlib_count != b->preprocessing_regexlib_count ||
               a->vocabulary_count != b->vocabulary_count ||
               a->default_categories.count != b->default_categories.count ||
               texts_differ(a->deprecated_replacement, b->deprecated_replacement) ||
               a->surface != b->surface || a->valid != b->valid ||
               a->valid_flag_info != b->valid_flag_info;
  return differ || texts_differ(a->version, b->version);
}

/* 1 when the fuzzy-lookup parameters of the first vocabularies differ
** (the vocabulary module's comparison; a definition without vocabularies
** has none). Two disabled lookups are the same: while disabled the
** threshold and the categories they keep are neither used nor written
** (a document carries "No", 0 and no categories), so a copy made through
** a document would otherwise differ from its source. */
static int fuzzy_differ(const vq_defn* a, const vq_defn* b) {
  if (a->vocabulary_count && b->vocabulary_count && a->fuzzy_params && b->fuzzy_params &&
      !a->fuzzy_params[0].enabled && !b->fuzzy_params[0].enabled)
    return 0;
  uint32_t differs = 0;
  (void)vqi_fuzzy_vocab_lookup_params_compare(a->vocabulary_count ? a->fuzzy_params : nullptr,
                                              b->vocabulary_count ? b->fuzzy_params : nullptr,
                                              &differs);
  return differs ? 1 : 0;
}

/* 1 when A's default categories are not all found (abbreviation and
** likelihood) among B's. */
static int default_categories_differ(const vq_defn* a, const vq_defn* b) {
  uint32_t pairs = 0;
  for (int32_t i = 0; i < a->default_categories.count; i++) {
    const vq_cat_likelihood* x =
        static_cast<const vq_cat_likelihood*>(a->default_categories.items[i]);
    for (int32_t j = 0; j < b->default_categories.count; j++) {
      const vq_cat_likelihood* y =
          static_cast<const vq_cat_likelihood*>(b->default_categories.items[j]);
      if (!x || !y || x->likelihood != y->likelihood) continue;
      const char* ax = x->category ? x->category->abbreviation : "";
      const char* ay = y->category ? y->category->abbreviation : "";
      if (strcmp(ax, ay) == 0) pairs++;
    }
  }
  return pairs != (uint32_t)a->default_categories.count;
}

/*
** Compares definition a (in h, knowledge base A) with b (in other,
** knowledge base B) under the items being copied, raising *level:
**  1. the data types' names;
**  2. B's libraries and tokenizing definition replaced by the copy: 2, stop;
**  3. the active token counts: 2 and stop for parse and extraction, else 1;
**  4. the token names (unless both are data-type-token-only): as 3;
**  5. B's tokens' libraries replaced by the copy: 2, stop;
**  6. B's postprocessing regex library replaced: 2, stop;
**  7. the plain settings: 1;
**  8-16. the preprocessing libraries, the tokenizing definitions, the
**     chopper, the normalization libraries, the vocabularies (whenever
**     both lists have the same, non-zero length), the fuzzy-lookup
**     parameters, the default categories, the tokens pair by pair and the
**     postprocessing regex library;
**  17. the comments documents: 1;
**  18. the type parts (A's type); -1 for an A type outside 0..9.
** Every failure is returned at once, *level holding what was found.
*/
/* Steps 1 to 6 of the comparison: the data type, the objects replaced
** and the token structure, any of which may decide level 2 at once
** (*decided then 1, the rest of the comparison left out). */
static int structure_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                             vq_zmei_item** items, uint32_t item_count, uint32_t* level,
                             int* decided) {
  *decided = 0;
  int rc = datatype_compare(h, other, a, b, items, item_count, level);
  if (rc < 0) return rc;

  uint32_t stop = 0;
  if ((rc = replaced_check(h, other, b, items, item_count, &stop)) < 0) return rc;
  if (stop) {
    level_raise(level, 2);
    *decided = 1;
    return 0;
  }

  const int structural = tokens_structural(b->type) || tokens_structural(a->type);
  if (a->tokens.count != b->tokens.count) {
    if (structural) {
      level_raise(level, 2);
      *decided = 1;
      return 0;
    }
    level_raise(level, 1);
  }

  uint32_t only_a = 0, only_b = 0;
  if ((rc = vqi_defn_datatype_token_only(h, a, &only_a)) < 0) return rc;
  if ((rc = vqi_defn_datatype_token_only(other, b, &only_b)) < 0) return rc;
  if (!(only_a && only_b) && tokens_shared(a, b) != a->tokens.count) {
    if (structural) {
      level_raise(level, 2);
      *decided = 1;
      return 0;
    }
    level_raise(level, 1);
  }

  for (uint32_t i = 0; i < b->tokens.count; i++) {
    uint32_t hit = 0;
    rc = vqi_defn_token_zmei_refs_check(other, h, &b->tokens.items[i], b->type, items, item_count,
                                        &hit);
    if (rc < 0) return rc;
    if (hit) {
      level_raise(level, 2);
      *decided = 1;
      return 0;
    }
  }

  if ((rc = library_replaced(h, other, VQ_LIB_REGEX, b->postprocessing_regexlib, items, item_count,
                             &stop)) < 0)
    return rc;
  if (stop) {
    level_raise(level, 2);
    *decided = 1;
    return 0;
  }
  return 0;
}

/* Steps 7 to 18: the settings, lists, tokens, comments and the type part,
** each raising the level to 1 or passing on what a referenced object's
** comparison found. */
static int contents_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                            vq_zmei_item** items, uint32_t item_count, uint32_t* level) {
  int rc = 0;
  if (settings_differ(a, b)) level_raise(level, 1);

  if (a->preprocessing_regexlib_count == b->preprocessing_regexlib_count &&
      (rc = libraries_compare(h, other, VQ_LIB_REGEX, a->preprocessing_regexlibs,
                              b->preprocessing_regexlibs, a->preprocessing_regexlib_count, items,
                              item_count, level)) < 0)
    return rc;

  if (a->uses_extraction_defn == b->uses_extraction_defn) {
    uint32_t differ = 0;
    rc = vqi_defn_zmei_ref_compare(h, other, a->tokenize_defn_index, b->tokenize_defn_index,
                                   tokenizer_kind(a), items, item_count, &differ);
    if (rc < 0) return rc;
    if (differ) level_raise(level, 1);
  }

  uint32_t one = 0;
  rc = vqi_library_zmei_compare(h, other, a->chopper_index, b->chopper_index, VQ_LIB_CHOPPER, items,
                                item_count, &one);
  if (rc < 0) return rc;
  level_raise(level, one);

  if (a->normalization_regexlib_count == b->normalization_regexlib_count &&
      (rc = libraries_compare(h, other, VQ_LIB_REGEX, a->normalization_regexlibs,
                              b->normalization_regexlibs, a->normalization_regexlib_count, items,
                              item_count, level)) < 0)
    return rc;

  if (a->vocabulary_count == b->vocabulary_count && a->vocabulary_count > 0) {
    for (uint32_t i = 0; i < a->vocabulary_count; i++) {
      if (a->vocabularies[i].info != b->vocabularies[i].info) level_raise(level, 1);
      one = 0;
      rc =
          vqi_library_zmei_compare(h, other, a->vocabularies[i].library, b->vocabularies[i].library,
                                   VQ_LIB_VOCAB, items, item_count, &one);
      if (rc < 0) return rc;
      level_raise(level, one);
    }
  }

  if (fuzzy_differ(a, b)) level_raise(level, 1);
  if (default_categories_differ(a, b)) level_raise(level, 1);

  if (a->tokens.count == b->tokens.count) {
    for (uint32_t i = 0; i < a->tokens.count; i++) {
      one = 0;
      rc = vqi_defn_token_zmei_compare(h, other, &a->tokens.items[i], &b->tokens.items[i], a->type,
                                       items, item_count, &one);
      if (rc < 0) return rc;
      level_raise(level, one);
    }
  }

  one = 0;
  rc = vqi_library_zmei_compare(h, other, a->postprocessing_regexlib, b->postprocessing_regexlib,
                                VQ_LIB_REGEX, items, item_count, &one);
  if (rc < 0) return rc;
  level_raise(level, one);

  if (!a->comments || !b->comments) {
    if ((a->comments == nullptr) != (b->comments == nullptr)) level_raise(level, 1);
  } else if (vqi_xml_compare(a->comments, b->comments) != 0) {
    level_raise(level, 1);
  }

  one = 0;
  rc = vqi_defn_part_compare(h, other, a, b, items, item_count, &one);
  if (rc < 0) return rc;
  level_raise(level, one);
  return rc;
}


int vqi_defn_zmei_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                          vq_zmei_item** items, uint32_t item_count, uint32_t* level) {
  assert(h && other && a && b && level);
  int decided = 0;
  int rc = structure_compare(h, other, a, b, items, item_count, level, &decided);
  if (rc < 0 || decided) return rc < 0 ? rc : 0;
  rc = contents_compare(h, other, a, b, items, item_count, level);
  if (rc < 0) return rc;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_defn_zmei_compare", "%s \"%s\" / \"%s\": level %u",
              vqi_defn_type_name_get(a->type), a->name, b->name, (unsigned)*level);
  return rc;
}

/* ---- the back-end bodies -------------------------------------------------------- */

/* See vqi_zmei.h. */
int vqi_defn_zmei_compare_by_index(vq_session* h, vq_session* other, uint32_t type, uint32_t index,
                                   uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                                   uint32_t* result) {
  *result = 0;
  if (!other) return VQ_E_NULL_HANDLE;
  vq_defn* a = nullptr;
  vq_defn* b = nullptr;
  int rc = vqi_defn_get(h, type, index, &a);
  if (rc < 0) return rc;
  if ((rc = vqi_defn_get(other, type, other_index, &b)) < 0) return rc;
  uint32_t level = 0;
  rc = vqi_defn_zmei_compare(h, other, a, b, items, item_count, &level);
  if (rc >= 0) *result = level;
  return rc;
}

/* The locale code of the topmost ancestor of h's current locale (itself
** for a root); -1 without a current locale. */
static int32_t topmost_ancestor_code(vq_session* h) {
  int32_t index = current_entry(h);
  int32_t code = -1;
  for (uint32_t steps = 0;
       index >= 0 && (uint32_t)index < h->mrl->locale_count && steps <= h->mrl->locale_count;
       steps++) {
    code = h->mrl->locales[index].code;
    index = h->mrl->locales[index].parent;
  }
  return code;
}

/*
** Writes source's definition (type, source_index of its current locale)
** into a new "Locale Settings" document; *element: the definition's element
** inside it. The caller frees *doc. 0, -708 for a definition without a
** name (nothing written), or the failure.
*/
static int source_element_write(vq_session* h, vq_session* source, uint32_t type,
                                uint32_t source_index, vq_xml** doc, vq_xml** element) {
  *doc = nullptr;
  *element = nullptr;
  int rc = vqi_xml_create(h, VQ_LOCALE_FILE_TYPE, VQ_DEFN_DOC_VERSION, doc);
  if (rc < 0) return rc;
  int32_t before = (*doc)->include_count;
  rc = vqi_defn_write(source, type, source->current_locale, source_index, *doc);
  if (rc < 0) return rc;
  if ((*doc)->include_count <= before || !(*doc)->includes[(*doc)->include_count - 1].doc)
    return VQ_E_NOT_FOUND;
  *element = (*doc)->includes[(*doc)->include_count - 1].doc;
  return 0;
}

/* A locale-guess definition's "Language Guess Definition" that the items
** copy under a new name (kind 12, found from the current locale up) names
** the new one; the general rename keeps that property as it is. */
static int lang_guess_ref_rename(vq_session* h, vq_xml* element, vq_zmei_item** items,
                                 uint32_t item_count) {
  static const char kProperty[] = "Language Guess Definition";
  const char* name = vqi_xml_getprop(h, element, kProperty);
  if (!name[0] || !items || item_count == 0) return 0;
  uint32_t flag = 0;
  const char* new_name = nullptr;
  (void)vqi_defn_zmei_item_find(h, current_entry(h), name, items, item_count,
                                VQ_ZMEI_KIND_LANGUAGE_GUESS, &flag, &new_name);
  if (!new_name || !new_name[0]) return 0;
  char copy[VQ_ZMEI_NAME_BUFFER];
  vqi_strlcpy(copy, new_name, sizeof copy);
  return vqi_xml_setprop(h, element, kProperty, copy);
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t type, uint32_t source_index,
                       const char* object_name, vq_zmei_item** items, uint32_t item_count,
                       uint32_t* target_index) {
  return vqi_defn_zmei_copy_with(h, source, type, source_index, object_name, items, item_count,
                                 nullptr, target_index);
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_copy_with(vq_session* h, vq_session* source, uint32_t type,
                            uint32_t source_index, const char* object_name, vq_zmei_item** items,
                            uint32_t item_count, vq_zmei_copy_prepare_fn prepare,
                            uint32_t* target_index) {
  *target_index = VQ_DEFN_NONE;
  if (!source) return VQ_E_NULL_HANDLE;
  if (type >= VQ_DEFN_TYPE_COUNT) return VQ_E_ARG;
  char name[VQ_IMPORT_SHORT_BUFFER];
  name[0] = '\0';
  int warn = object_name ? vqi_string_import_short(h, object_name, name, VQ_STR_CONVERT) : 0;
  if (warn < 0) return warn;
  int32_t topmost = topmost_ancestor_code(h);
  vq_xml* doc = nullptr;
  vq_xml* element = nullptr;
  int rc = source_element_write(h, source, type, source_index, &doc, &element);
  if (rc == 0) rc = vqi_defn_zmei_datatype_copy(h, source, element, items, item_count);
  if (rc == 0 && prepare) rc = prepare(h, element, items, item_count, (uint32_t)topmost);
  if (rc == 0 && type == VQ_DEFN_LOCALE_GUESS) rc = lang_guess_ref_rename(h, element, items, item_count);
  if (rc == 0)
    rc = vqi_xml_zmei_rename(source, name[0] ? name : nullptr, items, item_count, (uint32_t)topmost,
                             element);
  if (rc == 0 && (rc = vqi_mrl_write_lock_acquire(h, h->mrl)) == 0) {
    int note = 0;
    rc = vqi_defn_props_load(h, type, element, h->current_locale, VQ_DEFN_NONE, &note);
    vq_mrl_locale* entry = nullptr;
    uint32_t count = 0;
    vq_defn* own = nullptr;
    if (rc >= 0 && vqi_locale_entry_find(h, h->current_locale, &entry) == 0 &&
        vqi_defn_own_list_get(h, type, entry, &own, &count) == 0 && count > 0)
      *target_index = count - 1;
    if (rc >= 0 && note > 0) rc = note;
    (void)vqi_mrl_write_lock_release(h, h->mrl);
  }
  if (doc) (void)vqx_xml_free(h, doc);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_defn_zmei_copy", "%s %u -> %d: rc=%d",
              vqi_defn_type_name_get(type), (unsigned)source_index, (int)*target_index, rc);
  if (rc < 0) return rc;
  return rc > 0 ? rc : warn;
}

/*
** -807 (message 181) when a definition of type other than target in the
** locale that holds target is named name (case-insensitively, as the
** store's names are unique); else 0. Under the write lock.
*/
static int replacing_name_check(vq_session* h, uint32_t type, const vq_defn* target,
                                const char* name) {
  vq_mrl_locale* entry = nullptr;
  int rc = vqi_locale_entry_find(h, (int32_t)target->locale_code, &entry);
  if (rc != 0) return rc;
  vq_defn* own = nullptr;
  uint32_t count = 0;
  if ((rc = vqi_defn_own_list_get(h, type, entry, &own, &count)) != 0) return rc;
  for (uint32_t i = 0; i < count; i++)
    if (&own[i] != target && vqi_utf8_icompare(own[i].name, name) == 0)
      return VQI_ERROR(h, VQ_E_DEFN_NAME_IN_USE, VQ_MSG_DEFN_NAME_DUPLICATE,
                       vqi_defn_type_name_get(type), name);
  return 0;
}

/* See vqi_zmei.h. A source whose name another definition of the target's
** locale has already gives -807 (message 181) and leaves the target as it
** was: reading it in would leave the target without a name. The target is
** read with this handle's current locale, the locale whose list holds it,
** so that its save, file name and prerequisites stay with that locale
** when the source handle works in another one. */
int vqi_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t type, uint32_t target_index,
                          uint32_t source_index) {
  if (!source) return VQ_E_NULL_HANDLE;
  if (type >= VQ_DEFN_TYPE_COUNT) return VQ_E_ARG;
  vq_xml* doc = nullptr;
  vq_xml* element = nullptr;
  int rc = source_element_write(h, source, type, source_index, &doc, &element);
  if (rc == 0 && (rc = vqi_mrl_write_lock_acquire(h, h->mrl)) == 0) {
    int note = 0;
    vq_defn* target = nullptr;
    vq_defn* from = nullptr;
    rc = vqi_defn_get(h, type, target_index, &target);
    if (rc == 0) rc = vqi_defn_get(source, type, source_index, &from);
    if (rc == 0) rc = replacing_name_check(h, type, target, from->name);
    if (rc == 0)
      rc = vqi_defn_props_load(h, type, element, h->current_locale, target_index, &note);
    if (rc >= 0 && note > 0) rc = note;
    (void)vqi_mrl_write_lock_release(h, h->mrl);
  }
  if (doc) (void)vqx_xml_free(h, doc);
  return rc;
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_filename_get(vq_session* h, uint32_t type, uint32_t index, char* buffer) {
  vqi_string_export_clear(h, buffer);
  vq_defn* d = nullptr;
  int rc = vqi_defn_get(h, type, index, &d);
  if (rc < 0) return rc;
  char iso[VQ_LOCALE_ISO_BUFFER];
  if ((rc = vqi_locale_iso_name_get_by_code(h, (int32_t)d->locale_code, iso)) < 0) return rc;
  char file[VQ_IMPORT_SHORT_BUFFER];
  if ((rc = vqi_locale_file_name_get(h, iso, file, sizeof file)) < 0) return rc;
  return vqi_string_export_short(h, file, buffer, VQ_STR_CONVERT);
}

/* See vqi_zmei.h. */
int vqi_defn_zmei_objname_get(vq_session* h, uint32_t type, uint32_t index, char* buffer) {
  vqi_string_export_clear(h, buffer);
  vq_defn* d = nullptr;
  int rc = vqi_defn_get(h, type, index, &d);
  if (rc < 0) return rc;
  return vqi_string_export_short(h, d->name, buffer, VQ_STR_CONVERT);
}

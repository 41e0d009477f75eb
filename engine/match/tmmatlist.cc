/*
** The library lists of match tokens, edited by the calls whose names
** begin with vq_match_defn_token_: noise vocabularies, phonetics rule sets
** and transformation regex libraries (the ranged lists), the regex
** libraries and standardization schemes of the generic token part,
** vocabularies with their fuzzy-lookup parameters, categorization regex
** libraries and categorization normalization regex libraries.
**
** Every entry with a library holds one instantiation of it in the library
** manager: taking a name registers the library or counts it once more,
** and an entry gives back exactly what it took when it loses or replaces
** its library, so the counts stay exact across add, set and delete. The
** three ranged lists run one set of steps, told apart by a small table.
** Tested by matlist_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_category.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_fuzzy.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_match_edit.h"
#include "vqi_upper.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatlist";

#define MATCH VQ_DEFN_MATCH

/* Options bit of a scheme whose change raises the definition to "9.6". */
#define ELEMENT_OPTION 0x1u
#define VQ_MATCH_V96 "9.6"
#define CAT_LIKELIHOOD_FIRST 50u

/* ======================================================================
** Shared steps
*/

/* The registration of a library by its UTF-8 name, one per kind; positive
** answers (instantiated before) are success. */
static int vocab_take(vq_session* h, const char* name, uint32_t* index) {
  int rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, index);
  return rc > 0 ? 0 : rc;
}
static int rezizuz_take(vq_session* h, const char* name, uint32_t* index) {
  int rc = vqi_rezizuz_instantiate(h, name, NULL, index, 0);
  return rc > 0 ? 0 : rc;
}
static int regexlib_take(vq_session* h, const char* name, uint32_t* index) {
  int rc = vqi_regexlib_instantiate(h, name, NULL, index, 0);
  return rc > 0 ? 0 : rc;
}

/* One instantiation less of an entry's library; an entry without one gives
** nothing back. Positive answers are success. */
static int release_of(vq_session* h, int (*unload)(vq_session*, int32_t), uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  int rc = unload(h, (int32_t)index);
  return rc > 0 ? 0 : rc;
}

/* The registered name of library index of type, or none for an entry
** without one (or an index the manager does not know). */
static const char* library_name(vq_session* h, uint32_t type, uint32_t index) {
  vq_library_stub* stub = NULL;
  if (index == VQ_DEFN_NONE || vqi_library_get(h, type, index, &stub) != 0) return NULL;
  return stub->name;
}

/* Message 133 for a vocabulary that could not be taken: the name, the
** token's name, the type's name and the definition's name; rc back. */
static int vocab_refused(vq_session* h, uint32_t index, const vq_defn_token* token,
                         const char* name, int rc) {
  vq_defn* defn = NULL;
  const char* defn_name = vqi_defn_get(h, MATCH, index, &defn) == 0 ? defn->name : "";
  return VQI_ERROR(h, rc, VQ_MSG_MATCH_NOISE, name, token->name, vqi_defn_type_name_get(MATCH),
                   defn_name);
}

/* Grows an array of count elements of size bytes by one; -600 with message
** 29 and what (when given) when that fails, the array then as it was. */
static int grow(vq_session* h, void** array, uint32_t count, size_t size, const char* what) {
  void* grown = realloc(*array, ((size_t)count + 1) * size);
  if (!grown) return what ? VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what) : VQ_E_MEMORY;
  *array = grown;
  return 0;
}

/* Removes element at of an array of count elements (later ones moving
** down); the array is freed when it empties. */
static void remove_at(void** array, uint32_t count, uint32_t at, size_t size) {
  char* bytes = (char*)*array;
  memmove(bytes + (size_t)at * size, bytes + ((size_t)at + 1) * size,
          ((size_t)count - at - 1) * size);
  if (count == 1) {
    free(*array);
    *array = NULL;
  }
}

/* Ends a token change that raises nothing and marks nothing: the token
** given back, rc kept when it is a failure or a warning. */
static int plain_end(vq_session* h, vq_defn_token* token, int rc) {
  return vqi_defx_token_release(h, token, rc);
}

/* Ends a token change that raises the version to version (after the
** token was given back). A warning of the change comes first, then a
** failure of the raise. */
static int version_end(vq_session* h, uint32_t index, vq_defn_token* token, int rc,
                       const char* version) {
  rc = vqi_defx_token_release(h, token, rc);
  if (rc < 0) return rc;
  int raised = vqi_defn_version_raise_by_index(h, MATCH, index, version);
  return rc > 0 ? rc : raised;
}

/* A list's count of a token part field: 0 first unless keep, then the
** token's count; the token lookup's failure. */
static int field_count(vq_session* h, uint32_t index, uint32_t token_index,
                       uint32_t vq_match_token_part::*field, uint32_t* count, int keep) {
  if (!keep) *count = 0;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc == 0) *count = part->*field;
  return rc;
}

/* ======================================================================
** The ranged lists: noise vocabularies, phonetics rule sets and
** transformation regex libraries
*/

enum { NOISE = 0, REZIZUZ = 1, TRANS = 2 };

/* What one ranged list does differently. */
typedef struct ranged_kind {
  uint32_t type;                                  /* library type */
  int (*take)(vq_session*, const char*, uint32_t*);
  int (*unload)(vq_session*, int32_t);
  int message;          /* recorded when a name cannot be taken; 0: none */
  int empty_reads_zero; /* an entry without a library reads empty, 0 to 100 */
  const char* version;  /* raised by the changes; none: no raise */
} ranged_kind;

static const ranged_kind RANGED[3] = {
    {VQ_LIB_VOCAB, vocab_take, vqx_vocabulary_unload, VQ_MSG_MATCH_NOISE, 0, NULL},
    {VQ_LIB_REZIZUZ, rezizuz_take, vqx_rezizuz_unload, 0, 1, NULL},
    {VQ_LIB_REGEX, regexlib_take, vqx_regexlib_unload, 0, 1, VQ_MATCH_V90},
};

/* The three arrays of a ranged list of a token part. */
typedef struct ranged_list {
  uint32_t* count;
  uint32_t** libs;
  vq_match_sens_range** ranges;
} ranged_list;

static ranged_list ranged_of(vq_match_token_part* p, int which) {
  switch (which) {
    case NOISE:
      return {&p->noise_vocab_count, &p->noise_vocabs, &p->noise_vocab_ranges};
    case REZIZUZ:
      return {&p->rezizuz_lib_count, &p->rezizuz_libs, &p->rezizuz_lib_ranges};
    default:
      return {&p->trans_regexlib_count, &p->trans_regexlibs, &p->trans_regexlib_ranges};
  }
}

/* Ends a change of a ranged list: the version raise of the list after the
** token is given back, unless the import warned. */
static int ranged_end(vq_session* h, int which, uint32_t index, vq_defn_token* token, int rc) {
  const char* version = RANGED[which].version;
  if (!version || rc > 0) return plain_end(h, token, rc);
  return version_end(h, index, token, rc, version);
}

/* Add: the name imported (at most 1024 characters), both arrays grown, the
** library taken; a failure leaves the count as it was. */
static int ranged_add(vq_session* h, int which, uint32_t index, uint32_t token_index,
                      const char* name, uint32_t sens_hi, uint32_t sens_lo) {
  const ranged_kind* kind = &RANGED[which];
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vqi_string_import_name(h, name, text, VQ_STR_CONVERT);
  if (warn < 0) return plain_end(h, token, warn);
  ranged_list list = ranged_of(part, which);
  uint32_t n = *list.count;
  rc = grow(h, (void**)list.libs, n, sizeof(uint32_t), NULL);
  if (rc == 0) rc = grow(h, (void**)list.ranges, n, sizeof(vq_match_sens_range), NULL);
  uint32_t taken = VQ_DEFN_NONE;
  if (rc == 0 && (rc = kind->take(h, text, &taken)) < 0 && kind->message)
    rc = vocab_refused(h, index, token, text, rc);
  if (rc == 0) {
    (*list.libs)[n] = taken;
    (*list.ranges)[n].sens_high = sens_hi;
    (*list.ranges)[n].sens_low = sens_lo;
    *list.count = n + 1;
  }
  return ranged_end(h, which, index, token, rc < 0 ? rc : warn);
}

/* The transformation list's count is not set to 0 first. */
static int ranged_count(vq_session* h, int which, uint32_t index, uint32_t token_index,
                        uint32_t* count) {
  static uint32_t vq_match_token_part::*const counts[3] = {
      &vq_match_token_part::noise_vocab_count, &vq_match_token_part::rezizuz_lib_count,
      &vq_match_token_part::trans_regexlib_count};
  return field_count(h, index, token_index, counts[which], count, which == TRANS);
}

/* Info get: the name of the entry's library and its range. */
static int ranged_info_get(vq_session* h, int which, uint32_t index, uint32_t token_index,
                           uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo) {
  const ranged_kind* kind = &RANGED[which];
  vqi_string_export_clear(h, name);
  *sens_hi = 100;
  *sens_lo = 0;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  ranged_list list = ranged_of(part, which);
  if (position >= *list.count) return VQ_E_RANGE;
  const char* text = library_name(h, kind->type, (*list.libs)[position]);
  if (!text) return kind->empty_reads_zero ? 0 : VQ_E_RANGE;
  rc = vqi_string_export_name(h, text, name, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  *sens_hi = (*list.ranges)[position].sens_high;
  *sens_lo = (*list.ranges)[position].sens_low;
  return rc;
}

/* Info set: another name gives the old library back and takes the new one,
** so a failure to take it leaves the entry without a library; an entry
** that has none is refused (-800) and left to delete-all. */
static int ranged_info_set(vq_session* h, int which, uint32_t index, uint32_t token_index,
                           uint32_t position, const char* name, uint32_t sens_hi,
                           uint32_t sens_lo) {
  const ranged_kind* kind = &RANGED[which];
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  ranged_list list = ranged_of(part, which);
  if (position >= *list.count) return plain_end(h, token, VQ_E_RANGE);
  const char* current = library_name(h, kind->type, (*list.libs)[position]);
  if (!current) return plain_end(h, token, VQ_E_RANGE);
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vqi_string_import_name(h, name, text, VQ_STR_CONVERT);
  if (warn < 0) return plain_end(h, token, warn);
  uint32_t* slot = &(*list.libs)[position];
  if (strcmp(current, text) != 0) {
    rc = release_of(h, kind->unload, *slot);
    if (rc == 0) {
      *slot = VQ_DEFN_NONE;
      uint32_t taken = VQ_DEFN_NONE;
      rc = kind->take(h, text, &taken);
      if (rc == 0) *slot = taken;
      else if (kind->message) rc = vocab_refused(h, index, token, text, rc);
    }
  }
  if (rc == 0) {
    (*list.ranges)[position].sens_high = sens_hi;
    (*list.ranges)[position].sens_low = sens_lo;
  }
  return ranged_end(h, which, index, token, rc < 0 ? rc : warn);
}

/* Delete all: every entry that has a library gives it back, the arrays are
** freed, the count 0. The transformation list raises its version while
** the token is held. */
static int ranged_delete_all(vq_session* h, int which, uint32_t index, uint32_t token_index) {
  const ranged_kind* kind = &RANGED[which];
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  ranged_list list = ranged_of(part, which);
  for (uint32_t i = 0; i < *list.count; i++) {
    (void)release_of(h, kind->unload, (*list.libs)[i]);
    (*list.libs)[i] = VQ_DEFN_NONE;
  }
  vqi_match_libs_free(h, kind->type, list.count, list.libs, list.ranges, 1);
  if (kind->version) rc = vqi_defn_version_raise_by_index(h, MATCH, index, kind->version);
  return plain_end(h, token, rc);
}

#define RANGED_BACKENDS(word, words, del, which)                                                \
  int vqx_match_defn_token_##word##_add(vq_session* h, uint32_t index, uint32_t token_index,   \
                                        const char* name, uint32_t sens_hi, uint32_t sens_lo) { \
    return ranged_add(h, which, index, token_index, name, sens_hi, sens_lo);                    \
  }                                                                                             \
  int vqx_match_defn_token_##word##_count_get(vq_session* h, uint32_t index,                   \
                                              uint32_t token_index, uint32_t* count) {          \
    return ranged_count(h, which, index, token_index, count);                                   \
  }                                                                                             \
  int vqx_match_defn_token_##word##_info_get(vq_session* h, uint32_t index,                    \
                                             uint32_t token_index, uint32_t position,           \
                                             char* name, uint32_t* sens_hi, uint32_t* sens_lo) { \
    return ranged_info_get(h, which, index, token_index, position, name, sens_hi, sens_lo);     \
  }                                                                                             \
  int vqx_match_defn_token_##word##_info_set(vq_session* h, uint32_t index,                    \
                                             uint32_t token_index, uint32_t position,           \
                                             const char* name, uint32_t sens_hi,                \
                                             uint32_t sens_lo) {                                \
    return ranged_info_set(h, which, index, token_index, position, name, sens_hi, sens_lo);     \
  }                                                                                             \
  int vqx_match_defn_token_##words##_##del(vq_session* h, uint32_t index, uint32_t token_index) { \
    return ranged_delete_all(h, which, index, token_index);                                     \
  }
RANGED_BACKENDS(noise_vocab, noise_vocabs, delete_all, NOISE)
RANGED_BACKENDS(rezizuz_lib, rezizuz_libs, delete_all, REZIZUZ)
RANGED_BACKENDS(trans_regexlib, trans_regexlib, delete_all, TRANS)
#undef RANGED_BACKENDS

/* ======================================================================
** Regex libraries and standardization schemes of the generic token part
*/

/* The entry's library is looked up first, as in the ranged lists: an entry
** without one is refused with -800 and left to delete-all. The store then
** replaces the library (the new one taken before the old one goes, so a
** failure leaves the entry as it was) and the range. */
int vqx_match_defn_token_regexlib_set(vq_session* h, uint32_t index, uint32_t token_index,
                                      uint32_t position, const char* name, uint32_t sens_hi,
                                      uint32_t sens_lo) {
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, MATCH, index, token_index, &token);
  if (rc != 0) return rc;
  if (position >= token->regexlib_count || !library_name(h, VQ_LIB_REGEX, token->regexlibs[position]))
    return VQ_E_RANGE;
  return vqi_defn_token_regexlib_set(h, MATCH, index, token_index, position, name, VQ_STR_CONVERT,
                                     sens_hi, sens_lo);
}

/* The name through the store, then the entry's range. */
int vqx_match_defn_token_regexlib_info_get(vq_session* h, uint32_t index, uint32_t token_index,
                                           uint32_t position, char* name, uint32_t* sens_hi,
                                           uint32_t* sens_lo) {
  *sens_hi = 100;
  *sens_lo = 0;
  int rc = vqi_defn_token_regexlib_name_get(h, MATCH, index, token_index, position,
                                            VQ_STR_CONVERT, name);
  if (rc < 0) return rc;
  vq_defn_token* token = NULL;
  if (vqi_defn_token_get(h, MATCH, index, token_index, &token) == 0 && token->regexlib_ranges) {
    *sens_hi = token->regexlib_ranges[position].high;
    *sens_lo = token->regexlib_ranges[position].low;
  }
  return 0;
}

int vqx_match_defn_token_stdz_scheme_add(vq_session* h, uint32_t index, uint32_t token_index,
                                         const char* name, uint32_t options,
                                         uint32_t disable_phtx, uint32_t sens_hi,
                                         uint32_t sens_lo) {
  return vqi_defn_token_scheme_add(h, MATCH, index, token_index, name, options, disable_phtx,
                                   sens_hi, sens_lo, VQ_STR_CONVERT);
}

int vqx_match_defn_token_stdz_scheme_count_get(vq_session* h, uint32_t index,
                                               uint32_t token_index, uint32_t* count) {
  return vqi_defn_token_scheme_count_get(h, MATCH, index, token_index, count);
}

/* The name and effective options through the store (a failure there is
** not reported), then the entry's switch and range. */
int vqx_match_defn_token_stdz_scheme_info_get(vq_session* h, uint32_t index,
                                              uint32_t token_index, uint32_t position,
                                              char* name, uint32_t* options,
                                              uint32_t* disable_phtx, uint32_t* sens_hi,
                                              uint32_t* sens_lo) {
  *disable_phtx = 0;
  *sens_hi = 100;
  *sens_lo = 0;
  (void)vqi_defn_token_scheme_info_get(h, MATCH, index, token_index, position, VQ_STR_CONVERT,
                                       name, options);
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, MATCH, index, token_index, &token);
  if (rc != 0) return rc;
  if (position >= token->scheme_count) return VQ_E_RANGE;
  *disable_phtx = token->scheme_disable_phonetics[position];
  *sens_hi = token->scheme_ranges[position].high;
  *sens_lo = token->scheme_ranges[position].low;
  return 0;
}

/* The store replaces the instance when the name or the options differ;
** a change of the element bit raises the definition to "9.6". */
int vqx_match_defn_token_stdz_scheme_info_set(vq_session* h, uint32_t index, uint32_t token_index,
                                              uint32_t position, const char* name,
                                              uint32_t options, uint32_t disable_phtx,
                                              uint32_t sens_hi, uint32_t sens_lo) {
  char current[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t before = 0;
  int rc = vqi_defn_token_scheme_info_get(h, MATCH, index, token_index, position, 0, current,
                                          &before);
  if (rc < 0) return rc;
  rc = vqi_defn_token_scheme_info_set(h, MATCH, index, token_index, position, name, options,
                                      disable_phtx, sens_hi, sens_lo, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  if ((before ^ options) & ELEMENT_OPTION) {
    int raised = vqi_defn_version_raise_by_index(h, MATCH, index, VQ_MATCH_V96);
    if (raised < 0) return raised;
  }
  return 0;
}

int vqx_match_defn_token_stdz_schemes_delete_all(vq_session* h, uint32_t index,
                                                 uint32_t token_index) {
  return vqi_defn_token_schemes_delete_all(h, MATCH, index, token_index);
}

/* ======================================================================
** Vocabularies with their fuzzy-lookup parameters
*/

/* A vocabulary name: 4100 bytes, without the character limit. */
static int vocab_name_in(vq_session* h, const char* name, char* text) {
  return vqi_string_import(h, name, text, VQ_IMPORT_NAME_SIZE, VQ_STR_CONVERT);
}

/* Stores the stop flag and the fuzzy switch; the threshold only counts
** while fuzzy lookup is on, else it stays at its default. */
static void vocab_values(vq_match_token_part* part, uint32_t i, uint32_t stop,
                         uint32_t fuzzy_enabled, uint32_t fuzzy_threshold) {
  part->vocabs[i].info = stop;
  part->fuzzy_params[i].enabled = fuzzy_enabled;
  part->fuzzy_params[i].threshold = fuzzy_enabled ? fuzzy_threshold : VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT;
}

int vqx_match_defn_token_vocabulary_add(vq_session* h, uint32_t index, uint32_t token_index,
                                        const char* name, uint32_t stop, uint32_t fuzzy_enabled,
                                        uint32_t fuzzy_threshold) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vocab_name_in(h, name, text);
  if (warn < 0) return plain_end(h, token, warn);
  uint32_t taken = VQ_DEFN_NONE;
  if ((rc = vocab_take(h, text, &taken)) < 0) {
    rc = vocab_refused(h, index, token, text, rc);
    return plain_end(h, token, rc);
  }
  uint32_t n = part->vocab_count;
  rc = grow(h, (void**)&part->vocabs, n, sizeof *part->vocabs,
            "Adding new vocab to match defn token.");
  if (rc == 0)
    rc = grow(h, (void**)&part->fuzzy_params, n, sizeof *part->fuzzy_params,
              "Adding new fuzzy lookup params to match defn token.");
  if (rc < 0) {
    (void)release_of(h, vqx_vocabulary_unload, taken);
    return plain_end(h, token, rc);
  }
  part->vocabs[n].library = taken;
  vqi_fuzzy_vocab_lookup_params_init(h, &part->fuzzy_params[n]);
  vocab_values(part, n, stop, fuzzy_enabled, fuzzy_threshold);
  part->vocab_count = n + 1;
  return vqi_match_token_edit_end(h, index, token_index, token, warn, VQ_MATCH_V90);
}

int vqx_match_defn_token_vocabulary_count_get(vq_session* h, uint32_t index,
                                              uint32_t token_index, uint32_t* count) {
  return field_count(h, index, token_index, &vq_match_token_part::vocab_count, count, 0);
}

int vqx_match_defn_token_vocabulary_info_get(vq_session* h, uint32_t index,
                                             uint32_t token_index, uint32_t position,
                                             char* name, uint32_t* stop,
                                             uint32_t* fuzzy_enabled,
                                             uint32_t* fuzzy_threshold) {
  vqi_string_export_clear(h, name);
  *stop = 0;
  *fuzzy_enabled = 0;
  *fuzzy_threshold = VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  if (position >= part->vocab_count) return VQ_E_RANGE;
  const char* text = library_name(h, VQ_LIB_VOCAB, part->vocabs[position].library);
  rc = vqi_string_export_name(h, text ? text : "", name, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  *stop = part->vocabs[position].info;
  *fuzzy_enabled = part->fuzzy_params[position].enabled;
  if (*fuzzy_enabled) *fuzzy_threshold = part->fuzzy_params[position].threshold;
  return rc;
}

/* The same name keeps its library; another name, or an entry without a
** library, takes the new one. A name that cannot be taken is refused
** (message 133) and leaves the entry without a library. */
int vqx_match_defn_token_vocabulary_info_set(vq_session* h, uint32_t index, uint32_t token_index,
                                             uint32_t position, const char* name, uint32_t stop,
                                             uint32_t fuzzy_enabled, uint32_t fuzzy_threshold) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (position >= part->vocab_count) return plain_end(h, token, VQ_E_RANGE);
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vocab_name_in(h, name, text);
  if (warn < 0) return plain_end(h, token, warn);
  uint32_t* slot = &part->vocabs[position].library;
  const char* current = library_name(h, VQ_LIB_VOCAB, *slot);
  if (!current || strcmp(current, text) != 0) {
    if ((rc = release_of(h, vqx_vocabulary_unload, *slot)) < 0) return plain_end(h, token, rc);
    *slot = VQ_DEFN_NONE;
    uint32_t taken = VQ_DEFN_NONE;
    if ((rc = vocab_take(h, text, &taken)) < 0) {
      rc = vocab_refused(h, index, token, text, rc);
      return vqi_match_token_edit_end(h, index, token_index, token, rc, VQ_MATCH_V90);
    }
    *slot = taken;
  }
  vocab_values(part, position, stop, fuzzy_enabled, fuzzy_threshold);
  return vqi_match_token_edit_end(h, index, token_index, token, warn, VQ_MATCH_V90);
}

int vqx_match_defn_token_vocabulary_delete(vq_session* h, uint32_t index, uint32_t token_index,
                                           uint32_t position) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (position >= part->vocab_count) return plain_end(h, token, VQ_E_RANGE);
  if ((rc = release_of(h, vqx_vocabulary_unload, part->vocabs[position].library)) < 0)
    return plain_end(h, token, rc);
  vqi_fuzzy_vocab_lookup_params_free(h, &part->fuzzy_params[position]);
  uint32_t n = part->vocab_count;
  remove_at((void**)&part->vocabs, n, position, sizeof *part->vocabs);
  remove_at((void**)&part->fuzzy_params, n, position, sizeof *part->fuzzy_params);
  part->vocab_count = n - 1;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_vocabulary_delete_all(vq_session* h, uint32_t index,
                                               uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  for (uint32_t i = 0; i < part->vocab_count; i++) {
    (void)release_of(h, vqx_vocabulary_unload, part->vocabs[i].library);
    vqi_fuzzy_vocab_lookup_params_free(h, &part->fuzzy_params[i]);
  }
  free(part->vocabs);
  free(part->fuzzy_params);
  part->vocabs = NULL;
  part->fuzzy_params = NULL;
  part->vocab_count = 0;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

/* The fuzzy-lookup parameters of vocabulary vocab_index of a token part;
** -800 past the list. */
static int fuzzy_of(vq_match_token_part* part, uint32_t vocab_index,
                    vq_fuzzy_vocab_lookup_params** params) {
  if (vocab_index >= part->vocab_count) return VQ_E_RANGE;
  *params = &part->fuzzy_params[vocab_index];
  return 0;
}

/* Categories are texts like any other: imported from the session
** encoding (1024 bytes) and exported into the caller's 1028. */
int vqx_match_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* h, uint32_t index,
                                                           uint32_t token_index,
                                                           uint32_t vocab_index,
                                                           const char* abbr) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(h, abbr, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  if ((rc = fuzzy_of(part, vocab_index, &params)) == 0)
    rc = vqi_fuzzy_vocab_lookup_params_cat_add(h, params, text);
  if (rc < 0) return plain_end(h, token, rc);
  return vqi_match_token_edit_end(h, index, token_index, token, warn, NULL);
}

int vqx_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h, uint32_t index,
                                                                 uint32_t token_index,
                                                                 uint32_t vocab_index,
                                                                 uint32_t* count) {
  *count = 0;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  vq_fuzzy_vocab_lookup_params* params = NULL;
  if (rc == 0 && (rc = fuzzy_of(part, vocab_index, &params)) == 0)
    *count = params->category_count;
  return rc;
}

int vqx_match_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* h, uint32_t index,
                                                           uint32_t token_index,
                                                           uint32_t vocab_index,
                                                           uint32_t cat_index, char* abbr) {
  vqi_string_export_clear(h, abbr);
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  vq_fuzzy_vocab_lookup_params* params = NULL;
  if (rc == 0) rc = fuzzy_of(part, vocab_index, &params);
  if (rc != 0) return rc;
  if (cat_index >= params->category_count) return VQ_E_RANGE;
  return vqi_string_export_short(h, params->categories[cat_index], abbr, VQ_STR_CONVERT);
}

int vqx_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h,
                                                                   uint32_t index,
                                                                   uint32_t token_index,
                                                                   uint32_t vocab_index) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  vq_fuzzy_vocab_lookup_params* params = NULL;
  if ((rc = fuzzy_of(part, vocab_index, &params)) < 0) return plain_end(h, token, rc);
  (void)vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, params);
  return vqi_match_token_edit_end(h, index, token_index, token, 0, NULL);
}

/* ======================================================================
** Categorization regex libraries
*/

/* The two texts of an item from the caller: the abbreviation (128 bytes)
** and the library name (16384 bytes); name holds VQ_IMPORT_PATH_BUFFER
** bytes. The first failure, else the abbreviation's warning, else the
** name's. */
static int cat_texts_in(vq_session* h, const char* abbrev, const char* name, char* a, char* n) {
  int first = vqi_string_import(h, abbrev, a, VQ_CATEGORY_ABBREV_MAX, VQ_STR_CONVERT);
  if (first < 0) return first;
  int second = vqi_string_import(h, name, n, VQ_CAT_REGEXLIB_NAME_MAX, VQ_STR_CONVERT);
  if (second < 0) return second;
  return first > 0 ? first : second;
}

/* A filled item of the token's list: its own category record for the
** abbreviation, the library taken by name. -802 for a likelihood outside
** 10 to 90, -600, or the library's failure; *out none then. */
static int cat_item_make(vq_session* h, const char* abbrev, uint32_t like, const char* name,
                         uint32_t stop, vq_cat_regexlib** out) {
  *out = NULL;
  vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
  if (!item) return VQ_E_MEMORY;
  vqi_cat_regexlib_init(h, item);
  int rc = vqi_cat_regexlib_set(h, item, abbrev, VQ_DEFN_NONE, like, stop, name);
  if (rc < 0) {
    vqi_cat_regexlib_clear(h, item, 0);
    free(item);
    return rc;
  }
  *out = item;
  return 0;
}

static void cat_item_free(vq_session* h, vq_cat_regexlib* item) {
  vqi_cat_regexlib_clear(h, item, 0);
  free(item);
}

int vqx_match_defn_token_cat_regexlib_add(vq_session* h, uint32_t index, uint32_t token_index,
                                          const char* abbrev, uint32_t like, const char* name,
                                          uint32_t stop) {
  char a[VQ_CATEGORY_ABBREV_BUFFER + 3];
  char* n = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!n) return VQ_E_MEMORY;
  int warn = cat_texts_in(h, abbrev, name, a, n);
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = warn < 0 ? warn : vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) {
    free(n);
    return rc;
  }
  uint32_t count = part->cat_regexlib_count;
  rc = grow(h, (void**)&part->cat_regexlibs, count, sizeof *part->cat_regexlibs,
            "Adding new cat regexlib to match defn token.");
  vq_cat_regexlib* item = NULL;
  if (rc == 0) rc = cat_item_make(h, a, like, n, stop, &item);
  free(n);
  if (rc < 0) return plain_end(h, token, rc);
  part->cat_regexlibs[count] = item;
  part->cat_regexlib_count = count + 1;
  return vqi_match_token_edit_end(h, index, token_index, token, warn, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_regexlib_count_get(vq_session* h, uint32_t index,
                                                uint32_t token_index, uint32_t* count) {
  return field_count(h, index, token_index, &vq_match_token_part::cat_regexlib_count, count, 0);
}

int vqx_match_defn_token_cat_regexlib_info_get(vq_session* h, uint32_t index,
                                               uint32_t token_index, uint32_t position,
                                               char* name, char* abbrev, uint32_t* like,
                                               uint32_t* stop) {
  vqi_string_export_clear(h, name);
  vqi_string_export_clear(h, abbrev);
  *like = CAT_LIKELIHOOD_FIRST;
  *stop = 0;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count) return VQ_E_RANGE;
  rc = vqi_cat_regexlib_info_get(h, part->cat_regexlibs[position], abbrev, name, like, stop,
                                 VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* The new item is filled before the old one goes, so a refused fill
** (likelihood, unknown library) leaves the item as it was. */
int vqx_match_defn_token_cat_regexlib_info_set(vq_session* h, uint32_t index,
                                               uint32_t token_index, uint32_t position,
                                               const char* abbrev, uint32_t like,
                                               const char* name, uint32_t stop) {
  char a[VQ_CATEGORY_ABBREV_BUFFER + 3];
  char* n = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!n) return VQ_E_MEMORY;
  int rc = cat_texts_in(h, abbrev, name, a, n);
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  if (rc >= 0) rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) {
    free(n);
    return rc;
  }
  vq_cat_regexlib* item = NULL;
  rc = position < part->cat_regexlib_count ? cat_item_make(h, a, like, n, stop, &item)
                                           : VQ_E_RANGE;
  free(n);
  if (rc < 0) return plain_end(h, token, rc);
  cat_item_free(h, part->cat_regexlibs[position]);
  part->cat_regexlibs[position] = item;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_regexlib_delete(vq_session* h, uint32_t index, uint32_t token_index,
                                             uint32_t position) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  uint32_t count = part->cat_regexlib_count;
  if (position >= count) return plain_end(h, token, VQ_E_RANGE);
  cat_item_free(h, part->cat_regexlibs[position]);
  remove_at((void**)&part->cat_regexlibs, count, position, sizeof *part->cat_regexlibs);
  part->cat_regexlib_count = count - 1;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_regexlibs_delete_all(vq_session* h, uint32_t index,
                                                  uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, 0);
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

/* ======================================================================
** Categorization normalization regex libraries
*/

int vqx_match_defn_token_cat_norm_regexlib_add(vq_session* h, uint32_t index,
                                               uint32_t token_index, const char* name) {
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vocab_name_in(h, name, text);
  if (warn < 0) return warn;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  uint32_t taken = VQ_DEFN_NONE;
  if ((rc = regexlib_take(h, text, &taken)) < 0) return plain_end(h, token, rc);
  uint32_t n = part->norm_cat_regexlib_count;
  rc = grow(h, (void**)&part->norm_cat_regexlibs, n, sizeof(uint32_t),
            "Adding new norm regexlib for categorization to match defn token.");
  if (rc < 0) {
    (void)release_of(h, vqx_regexlib_unload, taken);
    return plain_end(h, token, rc);
  }
  part->norm_cat_regexlibs[n] = taken;
  part->norm_cat_regexlib_count = n + 1;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_norm_regexlib_count_get(vq_session* h, uint32_t index,
                                                     uint32_t token_index, uint32_t* count) {
  return field_count(h, index, token_index, &vq_match_token_part::norm_cat_regexlib_count, count, 0);
}

int vqx_match_defn_token_cat_norm_regexlib_info_get(vq_session* h, uint32_t index,
                                                    uint32_t token_index, uint32_t position,
                                                    char* name) {
  vqi_string_export_clear(h, name);
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  if (position >= part->norm_cat_regexlib_count) return VQ_E_RANGE;
  const char* text = library_name(h, VQ_LIB_REGEX, part->norm_cat_regexlibs[position]);
  return vqi_string_export_name(h, text ? text : "", name, VQ_STR_CONVERT);
}

/* The new library is taken first; a refused index gives it back again. */
int vqx_match_defn_token_cat_norm_regexlib_info_set(vq_session* h, uint32_t index,
                                                    uint32_t token_index, uint32_t position,
                                                    const char* name) {
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vocab_name_in(h, name, text);
  if (warn < 0) return warn;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  uint32_t taken = VQ_DEFN_NONE;
  if ((rc = regexlib_take(h, text, &taken)) < 0) return plain_end(h, token, rc);
  if (position >= part->norm_cat_regexlib_count) {
    (void)release_of(h, vqx_regexlib_unload, taken);
    return plain_end(h, token, VQ_E_RANGE);
  }
  (void)release_of(h, vqx_regexlib_unload, part->norm_cat_regexlibs[position]);
  part->norm_cat_regexlibs[position] = taken;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_norm_regexlib_delete(vq_session* h, uint32_t index,
                                                  uint32_t token_index, uint32_t position) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  uint32_t n = part->norm_cat_regexlib_count;
  if (position >= n) return plain_end(h, token, VQ_E_RANGE);
  if ((rc = release_of(h, vqx_regexlib_unload, part->norm_cat_regexlibs[position])) < 0)
    return plain_end(h, token, rc);
  remove_at((void**)&part->norm_cat_regexlibs, n, position, sizeof(uint32_t));
  part->norm_cat_regexlib_count = n - 1;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_cat_norm_regexlibs_delete_all(vq_session* h, uint32_t index,
                                                       uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  for (uint32_t i = 0; i < part->norm_cat_regexlib_count; i++)
    (void)release_of(h, vqx_regexlib_unload, part->norm_cat_regexlibs[i]);
  vqi_match_libs_free(h, VQ_LIB_REGEX, &part->norm_cat_regexlib_count, &part->norm_cat_regexlibs,
                      NULL, 1);
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

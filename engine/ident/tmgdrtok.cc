/*
** The token part of gender-analysis definitions: each token's stop flag,
** substring categories, chopper, vocabularies with their fuzzy-lookup
** parameters and match regex libraries, with the token's document form
** (read and written after the common token fields), copy, compare,
** reference check and free.
**
** Every library index other than -1 holds one reference on its library.
** A token of an old-layout definition receives its own copies of the
** definition's chopper, normalization regex libraries and vocabularies
** when it is read, and writes them back only once it is at level 9.
** Tested by gdrdef_test.cc.
*/
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_gender.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmgdrtok";

static const char P_STOP[] = "Stop Flag";
static const char P_CHOP[] = "Chop Table";
static const char V_95[] = "9.5";
static const char D_VOCABS[] = "Vocabularies 9.5";
static const char D_MATCH[] = "Match Regexlibs";
static const char LIST_VERSION[] = "7.0";
static const char C_REGEXLIB[] = "Regexlib";
static const char C_GENDER[] = "Gender";
static const char C_CATEGORY[] = "Category";

/* See vqi_gender.h. */
vq_gender_token_part* vqi_gender_token_part_of(const vq_defn_token* token) {
  if (!token || token->type != VQ_DEFN_GENDER) return NULL;
  return (vq_gender_token_part*)token->part;
}

/* ======================================================================
** Life cycle
*/

static void unload(vq_session* h, uint32_t type, uint32_t index, uint32_t keep_refs) {
  if (!keep_refs) vqi_defn_library_unload(h, type, index);
}

/* Everything the part holds released (references given back unless
** keep_refs); every index none and every count 0. */
static void part_release(vq_session* h, vq_gender_token_part* p, uint32_t keep_refs) {
  free(p->categories);
  p->categories = NULL;
  p->category_count = 0;
  unload(h, VQ_LIB_CHOPPER, p->chopper, keep_refs);
  p->chopper = VQ_DEFN_NONE;
  for (uint32_t i = 0; i < p->vocab_count; i++) {
    if (p->vocabs) unload(h, VQ_LIB_VOCAB, p->vocabs[i].library, keep_refs);
    if (p->fuzzy_params) (void)vqi_fuzzy_vocab_lookup_params_free(h, &p->fuzzy_params[i]);
  }
  free(p->vocabs);
  free(p->fuzzy_params);
  p->vocabs = NULL;
  p->fuzzy_params = NULL;
  p->vocab_count = 0;
  for (uint32_t i = 0; i < p->regexlib_count; i++)
    unload(h, VQ_LIB_REGEX, p->regexlibs[i].regexlib, keep_refs);
  free(p->regexlibs);
  p->regexlibs = NULL;
  p->regexlib_count = 0;
}

int vqi_gender_defn_token_init(vq_session* h, vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  vq_gender_token_part* p = (vq_gender_token_part*)calloc(1, sizeof *p);
  token->part = p;
  if (!p) return VQ_E_MEMORY;
  p->chopper = VQ_DEFN_NONE;
  return 0;
}

int vqi_gender_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  vq_gender_token_part* p = (vq_gender_token_part*)token->part;
  if (p) {
    part_release(h, p, keep_refs);
    free(p);
  }
  token->part = NULL;
  return 0;
}

/* One more reference on index unless it is none or no_refs. */
static int ref_take(vq_session* h, uint32_t type, uint32_t index, uint32_t no_refs) {
  if (no_refs || index == VQ_DEFN_NONE) return 0;
  int rc = vqi_library_ref(h, type, index);
  return rc < 0 ? rc : 0;
}

/* Appends copies of count vocabularies (with their fuzzy parameters) to
** an empty list, one reference each unless no_refs. What was copied stays
** on failure. */
static int vocabs_copy_in(vq_session* h, vq_gender_token_part* to, uint32_t count,
                          const uint32_t* libraries, const uint32_t* stops, size_t stride,
                          const vq_fuzzy_vocab_lookup_params* params, uint32_t no_refs) {
  if (count == 0) return 0;
  to->vocabs = (vq_vocab_ref*)calloc(count, sizeof *to->vocabs);
  to->fuzzy_params = (vq_fuzzy_vocab_lookup_params*)calloc(count, sizeof *to->fuzzy_params);
  if (!to->vocabs || !to->fuzzy_params) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t* lib = (const uint32_t*)((const char*)libraries + i * stride);
    const uint32_t* stop = (const uint32_t*)((const char*)stops + i * stride);
    (void)vqi_fuzzy_vocab_lookup_params_init(h, &to->fuzzy_params[i]);
    int rc = ref_take(h, VQ_LIB_VOCAB, *lib, no_refs);
    if (rc < 0) {
      (void)vqi_fuzzy_vocab_lookup_params_free(h, &to->fuzzy_params[i]);
      return rc;
    }
    to->vocabs[i].library = *lib;
    to->vocabs[i].stop = *stop;
    to->vocab_count = i + 1;
    rc = vqi_fuzzy_vocab_lookup_params_copy(h, &params[i], &to->fuzzy_params[i]);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Deep copy into dst, whose part is none. The first failure is returned
** (dst keeps what was copied; the caller releases it). */
int vqi_gender_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                               uint32_t no_refs) {
  dst->part = NULL;
  int rc = vqi_gender_defn_token_init(h, dst);
  if (rc < 0) return rc;
  const vq_gender_token_part* from = vqi_gender_token_part_of(src);
  vq_gender_token_part* to = (vq_gender_token_part*)dst->part;
  if (!from) return 0;
  to->stop_flag = from->stop_flag;
  if (from->category_count) {
    to->categories = (vq_gender_category*)malloc(from->category_count * sizeof *to->categories);
    if (!to->categories) return VQ_E_MEMORY;
    memcpy(to->categories, from->categories, from->category_count * sizeof *to->categories);
    to->category_count = from->category_count;
  }
  if ((rc = ref_take(h, VQ_LIB_CHOPPER, from->chopper, no_refs)) < 0) return rc;
  to->chopper = from->chopper;
  if (from->vocab_count) {
    rc = vocabs_copy_in(h, to, from->vocab_count, &from->vocabs[0].library, &from->vocabs[0].stop,
                        sizeof(vq_vocab_ref), from->fuzzy_params, no_refs);
    if (rc < 0) return rc;
  }
  if (from->regexlib_count) {
    to->regexlibs = (vq_gender_regexlib*)malloc(from->regexlib_count * sizeof *to->regexlibs);
    if (!to->regexlibs) return VQ_E_MEMORY;
    for (uint32_t i = 0; i < from->regexlib_count; i++) {
      if ((rc = ref_take(h, VQ_LIB_REGEX, from->regexlibs[i].regexlib, no_refs)) < 0) return rc;
      to->regexlibs[i] = from->regexlibs[i];
      to->regexlib_count = i + 1;
    }
  }
  return 0;
}

/* ======================================================================
** Reading
*/

/* A decimal number as the C library reads one: leading blanks, a sign,
** the digits up to the first other character; no digits read as 0. The
** value is held at the bounds of a 32-bit number instead of overflowing. */
static int32_t decimal_read(const char* text) {
  const unsigned char* s = (const unsigned char*)text;
  while (*s && isspace(*s)) s++;
  int negative = 0;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t value = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    value = value * 10 + (*s - '0');
    if (value > (int64_t)INT32_MAX + 1) value = (int64_t)INT32_MAX + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return (int32_t)value;
}

static int memory_error(vq_session* h, const char* format, const char* name) {
  char what[VQ_DEFN_NAME_BUFFER + 96];
  snprintf(what, sizeof what, format, name);
  return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
}

/* Step 2: the token document's "Category" and "Gender" columns. */
static int categories_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                           vq_gender_token_part* p) {
  int32_t c_cat = vqi_gender_doc_column(doc, C_CATEGORY);
  if (c_cat < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_COLUMN, C_CATEGORY, doc->file_type, defn->name);
  int32_t c_gender = vqi_gender_doc_column(doc, C_GENDER);
  if (c_gender < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_COLUMN, C_GENDER, doc->file_type, defn->name);
  if (doc->data_length <= 0) return 0;
  p->categories = (vq_gender_category*)calloc((size_t)doc->data_length, sizeof *p->categories);
  if (!p->categories)
    return memory_error(h, "Allocating memory for substring categories of gender definition %s.",
                        defn->name);
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_gender_category* c = &p->categories[p->category_count++];
    vqi_utf8_copy(c->abbrev, vqi_gender_doc_text(doc, r, c_cat), sizeof c->abbrev);
    vqi_utf8_copy(c->value, vqi_gender_doc_text(doc, r, c_gender), sizeof c->value);
  }
  return 0;
}

/* Step 3: the token's own "Chop Table", else the definition's chopper. */
static int chopper_read(vq_session* h, vq_defn* defn, const vq_xml* doc, vq_defn_token* token,
                        vq_gender_token_part* p) {
  const char* name = vqi_xml_getprop(h, doc, P_CHOP);
  if (name[0]) {
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_defn_library_instantiate(h, VQ_LIB_CHOPPER, name, &index);
    if (rc < 0)
      return VQI_ERROR(h, rc, VQ_MSG_DEFN_CHOPPER, name, VQ_GENDER_TYPE_NAME, defn->name);
    p->chopper = index;
    token->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    if (defn->format_level < VQ_GENDER_LEVEL_PER_TOKEN)
      defn->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    return 0;
  }
  if (defn->chopper_index == VQ_DEFN_NONE) return 0;
  int rc = ref_take(h, VQ_LIB_CHOPPER, defn->chopper_index, 0);
  if (rc < 0) return rc;
  p->chopper = defn->chopper_index;
  return 0;
}

/* Step 4: the token's own normalization regex libraries raise it to the
** per-token layout; without them it takes copies of the definition's. */
static int normalization_read(vq_session* h, vq_defn* defn, vq_defn_token* token) {
  if (token->regexlib_count > 0) {
    token->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    if (defn->format_level < VQ_GENDER_LEVEL_PER_TOKEN)
      defn->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    return 0;
  }
  if (defn->normalization_regexlib_count == 0) return 0;
  return vqi_defn_regexlibs_copy(h, &token->regexlib_count, &token->regexlibs,
                                 defn->normalization_regexlib_count,
                                 defn->normalization_regexlibs, 0);
}

/* Step 5: "Vocabularies 9.5", else (also when it has no records) the
** definition's vocabularies. */
static int vocabs_read(vq_session* h, vq_defn* defn, const vq_xml* doc, vq_defn_token* token,
                       vq_gender_token_part* p) {
  const vq_xml* list = vqi_gender_doc_embedded(doc, D_VOCABS);
  int rc = 0;
  if (list) {
    if (list->data_length > 0) {
      size_t n = (size_t)list->data_length;
      p->vocabs = (vq_vocab_ref*)calloc(n, sizeof *p->vocabs);
      p->fuzzy_params = (vq_fuzzy_vocab_lookup_params*)calloc(n, sizeof *p->fuzzy_params);
      if (!p->vocabs || !p->fuzzy_params) return VQ_E_MEMORY;
    }
    for (int32_t r = 0; r < list->data_length; r++) {
      vq_vocab_ref ref = {VQ_DEFN_NONE, 0};
      rc = vqi_vocab_ref_record_read(h, VQ_GENDER_TYPE_NAME, defn->name, list, r, &ref);
      if (rc < 0) break;
      uint32_t i = p->vocab_count++;
      p->vocabs[i] = ref;
      (void)vqi_fuzzy_vocab_lookup_params_init(h, &p->fuzzy_params[i]);
      rc = vqi_fuzzy_vocab_lookup_params_record_read_all(h, list, r, &p->fuzzy_params[i]);
      if (rc == VQ_E_GENERIC) rc = 0;
      if (rc < 0) break;
    }
    if (rc >= 0) {
      rc = 0;
      token->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
      if (defn->format_level < VQ_GENDER_LEVEL_PER_TOKEN)
        defn->format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    }
  }
  if (p->vocab_count == 0 && defn->vocabulary_count > 0) {
    free(p->vocabs);
    free(p->fuzzy_params);
    p->vocabs = NULL;
    p->fuzzy_params = NULL;
    int copied = vocabs_copy_in(h, p, defn->vocabulary_count, &defn->vocabularies[0].library,
                                &defn->vocabularies[0].info, sizeof(vq_defn_vocab),
                                defn->fuzzy_params, 0);
    if (copied < 0 && rc == 0) rc = copied;
  }
  return rc;
}

/* Step 6: "Match Regexlibs". */
static int match_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                      const vq_defn_token* token, vq_gender_token_part* p) {
  const vq_xml* list = vqi_gender_doc_embedded(doc, D_MATCH);
  if (!list) return 0;
  if (list->data_length > 0) {
    p->regexlibs = (vq_gender_regexlib*)calloc((size_t)list->data_length, sizeof *p->regexlibs);
    if (!p->regexlibs)
      return memory_error(h, "Allocating memory for regexlib list of gender definition token %s.",
                          token->name);
  }
  int32_t c_lib = vqi_gender_doc_column(list, C_REGEXLIB);
  if (c_lib < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_MATCH_COLUMN, C_REGEXLIB, list->file_type,
                     defn->name, token->name);
  int32_t c_gender = vqi_gender_doc_column(list, C_GENDER);
  if (c_gender < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_MATCH_COLUMN, C_GENDER, list->file_type,
                     defn->name, token->name);
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    vq_gender_regexlib* e = &p->regexlibs[p->regexlib_count++];
    e->regexlib = VQ_DEFN_NONE;
    vqi_utf8_copy(e->value, vqi_gender_doc_text(list, r, c_gender), sizeof e->value);
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, vqi_gender_doc_text(list, r, c_lib), &index);
    if (rc < 0) {
      last = VQI_ERROR(h, rc, VQ_MSG_GENDER_MATCH_REGEXLIB, defn->name, token->name);
      if (vqi_error_is_critical(rc)) return rc;
      continue;
    }
    e->regexlib = index;
  }
  return last;
}

/*
** The six steps in their order; each result but step 4's is noted on the
** definition and only a critical one ends the read. The critical result,
** a failure of step 4, or the last non-zero step result.
*/
int vqi_gender_defn_token_read(vq_session* h, const struct vq_defn* defn_in,
                               const struct vq_xml* doc, vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn_in || !doc || !token) return VQ_E_ARG;
  /* The store reads into the record it holds for change. */
  vq_defn* defn = const_cast<vq_defn*>(defn_in);
  vq_gender_token_part* p = vqi_gender_token_part_of(token);
  if (!p) {
    int rc = vqi_gender_defn_token_init(h, token);
    if (rc < 0) return rc;
    p = (vq_gender_token_part*)token->part;
  } else {
    part_release(h, p, 0);
  }
  int last = 0;
#define STEP(expr)                                                  \
  do {                                                              \
    int step_rc_ = (expr);                                          \
    int crit_ = vqi_defn_load_result_note(h, defn, step_rc_, NULL); \
    if (crit_ < 0) return crit_;                                    \
    if (step_rc_ != 0) last = step_rc_;                             \
  } while (0)
  p->stop_flag = (uint32_t)decimal_read(vqi_xml_getprop(h, doc, P_STOP));
  STEP(categories_read(h, defn, doc, p));
  STEP(chopper_read(h, defn, doc, token, p));
  int rc = normalization_read(h, defn, token);
  if (rc < 0) return rc;
  STEP(vocabs_read(h, defn, doc, token, p));
  STEP(match_read(h, defn, doc, token, p));
#undef STEP
  return last;
}

/* ======================================================================
** Writing
*/

/* The library's name, "" for none or an index the manager does not know. */
static const char* library_name(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return "";
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, type, index, &stub) != 0 || !stub) return "";
  return stub->name;
}

/* Embeds list under its file type, or frees it when rc is a failure. */
static int embed(vq_session* h, vq_xml* doc, vq_xml* list, int rc) {
  if (rc >= 0) rc = vqi_xml_addref(h, doc, list->file_type, VQ_XML_REF_EMBEDDED, list);
  if (rc < 0) (void)vqx_xml_free(h, list);
  return rc < 0 ? rc : 0;
}

static int vocabs_write(vq_session* h, vq_xml* doc, const vq_gender_token_part* p) {
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, D_VOCABS, V_95, &list);
  if (rc < 0) return rc;
  uint32_t first = 0, more = 0;
  rc = vqi_vocab_ref_layout_add(h, list, &first);
  if (rc >= 0) rc = vqi_fuzzy_vocab_lookup_params_layout_add_all(h, list, &more);
  vq_xml_field fields[8];
  for (uint32_t i = 0; rc >= 0 && i < p->vocab_count; i++) {
    memset(fields, 0, sizeof fields);
    rc = vqi_vocab_ref_record_fill(h, &p->vocabs[i], 0, fields);
    if (rc >= 0)
      rc = vqi_fuzzy_vocab_lookup_params_record_fill_all(h, list, &p->fuzzy_params[i], first,
                                                         fields);
    if (rc >= 0) rc = vqi_xml_addrec(h, list, NULL, NULL, fields);
  }
  return embed(h, doc, list, rc);
}

static int match_write(vq_session* h, vq_xml* doc, const vq_gender_token_part* p) {
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, D_MATCH, LIST_VERSION, &list);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, list, C_REGEXLIB, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, C_GENDER, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc >= 0 && i < p->regexlib_count; i++) {
    vq_xml_field f[2];
    memset(f, 0, sizeof f);
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = const_cast<char*>(library_name(h, VQ_LIB_REGEX, p->regexlibs[i].regexlib));
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = const_cast<char*>(p->regexlibs[i].value);
    rc = vqi_xml_addrec(h, list, NULL, NULL, f);
  }
  return embed(h, doc, list, rc);
}

/* Into the token's document, after the common fields: "Stop Flag", at
** level 9 "Chop Table" and "Vocabularies 9.5", "Match Regexlibs" always,
** then the categories on the document's own data section. */
int vqi_gender_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !token) return VQ_E_ARG;
  const vq_gender_token_part* p = vqi_gender_token_part_of(token);
  if (!p) return 0;
  int per_token = (int32_t)token->format_level >= VQ_GENDER_LEVEL_PER_TOKEN;
  int rc = vqi_xml_addprop(h, doc, P_STOP, p->stop_flag ? "1" : "0");
  if (rc >= 0 && per_token && p->chopper != VQ_DEFN_NONE)
    rc = vqi_xml_addprop_versioned(h, doc, V_95, P_CHOP,
                                   library_name(h, VQ_LIB_CHOPPER, p->chopper));
  if (rc >= 0 && per_token && p->vocab_count > 0) rc = vocabs_write(h, doc, p);
  if (rc >= 0) rc = match_write(h, doc, p);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_CATEGORY, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_GENDER, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc >= 0 && i < p->category_count; i++) {
    vq_xml_field f[2];
    memset(f, 0, sizeof f);
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = const_cast<char*>(p->categories[i].abbrev);
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = const_cast<char*>(p->categories[i].value);
    rc = vqi_xml_addrec(h, doc, NULL, NULL, f);
  }
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Comparing between two knowledge bases
*/

static void raise_to(uint32_t* level, uint32_t to) {
  if (to > *level) *level = to;
}

/* The level of token a (in h) against b (in other): counts and flags,
** the libraries by position through the library comparison, and the
** categories by their gender values. The last library comparison's code;
** a negative one at once. */
int vqi_gender_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* ta,
                                  const vq_defn_token* tb, struct vq_zmei_item** items,
                                  uint32_t item_count, uint32_t* level) {
  const vq_gender_token_part* a = vqi_gender_token_part_of(ta);
  const vq_gender_token_part* b = vqi_gender_token_part_of(tb);
  if (!a || !b) {
    if (!a != !b) raise_to(level, 1);
    return 0;
  }
  if (a->stop_flag != b->stop_flag || a->category_count != b->category_count ||
      a->vocab_count != b->vocab_count || a->regexlib_count != b->regexlib_count)
    raise_to(level, 1);
  uint32_t one = 0;
  int rc = vqi_library_zmei_compare(h, other, a->chopper, b->chopper, VQ_LIB_CHOPPER, items,
                                    item_count, &one);
  if (rc < 0) return rc;
  raise_to(level, one);
  if (a->vocab_count == b->vocab_count)
    for (uint32_t i = 0; i < a->vocab_count; i++) {
      if (a->vocabs[i].stop != b->vocabs[i].stop) raise_to(level, 1);
      one = 0;
      rc = vqi_library_zmei_compare(h, other, a->vocabs[i].library, b->vocabs[i].library,
                                    VQ_LIB_VOCAB, items, item_count, &one);
      if (rc < 0) return rc;
      raise_to(level, one);
    }
  if (a->regexlib_count == b->regexlib_count)
    for (uint32_t i = 0; i < a->regexlib_count; i++) {
      if (strcmp(a->regexlibs[i].value, b->regexlibs[i].value) != 0) raise_to(level, 1);
      one = 0;
      rc = vqi_library_zmei_compare(h, other, a->regexlibs[i].regexlib, b->regexlibs[i].regexlib,
                                    VQ_LIB_REGEX, items, item_count, &one);
      if (rc < 0) return rc;
      raise_to(level, one);
    }
  if (a->category_count == b->category_count)
    for (uint32_t i = 0; i < a->category_count; i++)
      if (strcmp(a->categories[i].value, b->categories[i].value) != 0) {
        raise_to(level, 1);
        break;
      }
  return rc;
}

/* *flag 1 when the chopper, a vocabulary or a match regex library of the
** token is among the items. */
int vqi_gender_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                     struct vq_zmei_item** items, uint32_t item_count,
                                     uint32_t* flag) {
  *flag = 0;
  const vq_gender_token_part* p = vqi_gender_token_part_of(token);
  if (!p) return 0;
  int rc = 0;
  uint32_t hit = 0;
  if (p->chopper != VQ_DEFN_NONE) {
    rc = vqi_library_zmei_item_check(h, other, p->chopper, VQ_LIB_CHOPPER, items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) *flag = 1;
  }
  for (uint32_t i = 0; i < p->vocab_count; i++) {
    hit = 0;
    rc = vqi_library_zmei_item_check(h, other, p->vocabs[i].library, VQ_LIB_VOCAB, items,
                                     item_count, &hit);
    if (rc < 0) return rc;
    if (hit) *flag = 1;
  }
  for (uint32_t i = 0; i < p->regexlib_count; i++) {
    hit = 0;
    rc = vqi_library_zmei_item_check(h, other, p->regexlibs[i].regexlib, VQ_LIB_REGEX, items,
                                     item_count, &hit);
    if (rc < 0) return rc;
    if (hit) *flag = 1;
  }
  return rc;
}

/*
** The type operations of standardization definitions (type 9,
** "Standardization") as the definitions store calls them: recognising the
** element name; the type part (the tokens' default case and the case of
** the whole value after post-processing, each with its case definition)
** and the part of every token (trim, own case, transformation regex
** libraries), each with its defaults, file form, copy, free, compare and
** reference check; and the rebase of the case references of a copied
** definition.
**
** Case definitions are referred to by index, relative to the locale of
** the definition that refers to them, and hold no reference counts. The
** transformation regex libraries of a token each hold one reference on
** their library from registration until the entry goes.
**
** Tested by stddef_test.cc.
*/
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_stdzn.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmstddef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Ridozoreziz";
static const char ALGORITHM_EDITION[] = "Velquor Ridozoreziz";

/* Properties. */
static const char PROP_CASE[] = "Case";
static const char PROP_CASE_DEFN[] = "Rirevivozo";
static const char PROP_POST_CASE[] = "Postprocessing Case";
static const char PROP_POST_CASE_DEFN[] = "Postprocessing Rirevivozo";
static const char PROP_TRIM[] = "Trim";
static const char PROP_UPPER[] = "Automatic Uppercasing";

/* The rebase hooks of the store see the first field of each part. */
static_assert(offsetof(vq_stdzn_defn_part_rec, case_defn_index) ==
                  offsetof(vq_stdzn_defn_part, case_defn_index),
              "the store's view of the part");
static_assert(offsetof(vq_stdzn_token_part, case_defn_index) ==
                  offsetof(vq_stdzn_token_part_head, case_defn_index),
              "the store's view of the token part");

static const char* const CASE_NAMES[] = {"None", "Upper", "Lower", "Proper"};

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_stdzn_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* See vqi_stdzn.h. */
vq_stdzn_defn_part_rec* vqi_stdzn_part(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_STANDARDIZATION) return NULL;
  return (vq_stdzn_defn_part_rec*)defn->part;
}

/* See vqi_stdzn.h. */
vq_stdzn_token_part* vqi_stdzn_token_part(const vq_defn_token* token) {
  if (!token || token->type != VQ_DEFN_STANDARDIZATION) return NULL;
  return (vq_stdzn_token_part*)token->part;
}

/* See vqi_stdzn.h. A record or token without a part has the defaults. */
void vqi_stdzn_token_case_get(const vq_defn* defn, const vq_defn_token* token, uint32_t* type,
                              uint32_t* case_defn) {
  const vq_stdzn_token_part* tp = vqi_stdzn_token_part(token);
  const vq_stdzn_defn_part_rec* dp = vqi_stdzn_part(defn);
  uint32_t t = VQ_CASE_UPPER, c = VQ_DEFN_NONE;
  if (tp && tp->own_case) {
    t = tp->case_type;
    c = tp->case_defn_index;
  } else if (dp) {
    t = dp->case_type;
    c = dp->case_defn_index;
  }
  if (type) *type = t;
  if (case_defn) *case_defn = c;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_case_type_get_by_name(const char* text, uint32_t* type) {
  if (!text) return VQ_E_GENERIC;
  for (uint32_t i = 0; i < 4; i++) {
    if (strncmp(text, CASE_NAMES[i], 6) == 0) {
      *type = i;
      return 0;
    }
  }
  return VQ_E_GENERIC;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_case_type_name_get(uint32_t type, const char** name) {
  if (type > VQ_CASE_PROPER) return VQ_E_GENERIC;
  *name = CASE_NAMES[type];
  return 0;
}

/* The index of the Case definition named name (UTF-8) seen from the
** locale of code, surfaced or not. */
static int case_defn_find(vq_session* h, int32_t code, const char* name, uint32_t* index) {
  return vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_CASE, name, code, VQ_DEFN_FIND_ANY,
                                               index);
}

/* The name of the Case definition at index, seen from the locale of code
** (VQ_LOCALE_NONE: the current locale). */
static int case_defn_name(vq_session* h, int32_t code, uint32_t index, const char** name) {
  vq_defn* cd = NULL;
  int rc = code == VQ_LOCALE_NONE ? vqi_defn_get(h, VQ_DEFN_CASE, index, &cd)
                                  : vqi_defn_get_by_locale(h, VQ_DEFN_CASE, code, index, &cd, NULL);
  if (rc < 0) return rc;
  *name = cd->name;
  return 0;
}

/* ======================================================================
** The type part
*/

/* Makes the part with its defaults: Upper, no case definition, post case
** None, none. -600 (part none) when memory is short. */
int vqi_stdzn_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  free(defn->part);
  vq_stdzn_defn_part_rec* part = (vq_stdzn_defn_part_rec*)malloc(sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->case_type = VQ_CASE_UPPER;
  part->case_defn_index = VQ_DEFN_NONE;
  part->post_case_type = VQ_CASE_NONE;
  part->post_case_defn_index = VQ_DEFN_NONE;
  return 0;
}

/* Frees the part (nothing for none). 0. */
int vqi_stdzn_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)no_refs;
  if (!h || !defn) return 0;
  free(defn->part);
  defn->part = NULL;
  return 0;
}

/* A part of the target's own with the source's four fields (the target
** gets the defaults when the source has none). 0 or -600. */
int vqi_stdzn_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                             uint32_t no_refs) {
  (void)no_refs;
  int rc = vqi_stdzn_defn_part_init(h, target);
  if (rc < 0) return rc;
  if (source->part) memcpy(target->part, source->part, sizeof(vq_stdzn_defn_part_rec));
  return 0;
}

/*
** One case setting of the definition element: the case-type property
** into *type (dflt when it is empty or missing, and then the case
** definition is not read) and the case-definition property into *defn_index.
** -300 with message 90 or 91 for a name that names nothing; else 0.
*/
static int case_setting_read(vq_session* h, const vq_xml* element, const vq_defn* defn,
                             const char* type_prop, const char* defn_prop, uint32_t dflt,
                             uint32_t* type, uint32_t* defn_index) {
  *type = dflt;
  *defn_index = VQ_DEFN_NONE;
  const char* text = vqi_xml_getprop(h, element, type_prop);
  if (!text[0]) return 0;
  const char* type_name = vqi_defn_type_name_get(defn->type);
  uint32_t found = dflt;
  if (vqi_stdzn_case_type_get_by_name(text, &found) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_STDZN_CASE_TYPE, text, type_name, defn->name);
  *type = found;
  const char* name = vqi_xml_getprop(h, element, defn_prop);
  if (!name[0]) return 0;
  uint32_t index = VQ_DEFN_NONE;
  if (case_defn_find(h, (int32_t)defn->locale_code, name, &index) < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_STDZN_CASE_DEFN, name, type_name, defn->name);
  *defn_index = index;
  return 0;
}

/*
** Reads the type part (the common part is read): marks the definition not
** valid (-704 recorded, message 1975) when its incoming tokenize
** definition is not valid; then "Case" with "Rirevivozo" and "Postprocessing
** Case" with "Postprocessing Rirevivozo", each result noted. A critical
** result, else 105 when a case setting noted something, else 0.
*/
int vqi_stdzn_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  int rc = vqi_stdzn_defn_part_init(h, defn);
  if (rc < 0) return rc;
  vq_stdzn_defn_part_rec* part = (vq_stdzn_defn_part_rec*)defn->part;
  const char* type_name = vqi_defn_type_name_get(defn->type);

  if (defn->tokenize_defn_index != VQ_DEFN_NONE) {
    uint32_t kind = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
    vq_defn* tokenizer = NULL;
    if (vqi_defn_get_by_locale(h, kind, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                               &tokenizer, NULL) == 0 &&
        !tokenizer->valid) {
      defn->valid = 0;
      defn->valid_flag_info |= VQ_DEFN_INFO_LOAD_NOTE;
      VQI_ERROR(h, VQ_E_INVALID_DEFN, VQ_MSG_STDZN_TOKENIZER,
                kind == VQ_DEFN_EXTRACTION ? "extraction" : "parse", tokenizer->name, defn->name,
                type_name);
    }
  }

  int note = 0;
  int step = case_setting_read(h, element, defn, PROP_CASE, PROP_CASE_DEFN, VQ_CASE_UPPER,
                               &part->case_type, &part->case_defn_index);
  int critical = vqi_defn_load_result_note(h, defn, step, &note);
  if (critical < 0) return critical;
  step = case_setting_read(h, element, defn, PROP_POST_CASE, PROP_POST_CASE_DEFN, VQ_CASE_NONE,
                           &part->post_case_type, &part->post_case_defn_index);
  critical = vqi_defn_load_result_note(h, defn, step, &note);
  if (critical < 0) return critical;
  return note != 0 ? VQ_W_NOTES : 0;
}

/*
** Writes "Case", "Postprocessing Case" (in "Properties" 9.0) and, when
** set, "Rirevivozo" and "Postprocessing Rirevivozo" (9.0) with the names of
** their case definitions. -1 for a case type without a name; else 0 or the
** first failure.
*/
int vqi_stdzn_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_stdzn_defn_part_rec* part = vqi_stdzn_part(defn);
  if (!part) return 0;
  int32_t code = (int32_t)defn->locale_code;
  const char* name = NULL;
  int rc = vqi_stdzn_case_type_name_get(part->case_type, &name);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, PROP_CASE, name);
  if (rc == 0) rc = vqi_stdzn_case_type_name_get(part->post_case_type, &name);
  if (rc == 0) rc = vqi_xml_addprop_versioned(h, doc, VQ_STDZN_PROPS_VERSION, PROP_POST_CASE, name);
  if (rc == 0 && part->case_defn_index != VQ_DEFN_NONE) {
    rc = case_defn_name(h, code, part->case_defn_index, &name);
    if (rc == 0) rc = vqi_xml_addprop(h, doc, PROP_CASE_DEFN, name);
  }
  if (rc == 0 && part->post_case_defn_index != VQ_DEFN_NONE) {
    rc = case_defn_name(h, code, part->post_case_defn_index, &name);
    if (rc == 0)
      rc = vqi_xml_addprop_versioned(h, doc, VQ_STDZN_PROPS_VERSION, PROP_POST_CASE_DEFN, name);
  }
  return rc < 0 ? rc : 0;
}

/* Raises *level by the case settings of a (in h) and b (in other): 2 when
** a case definition b refers to is among the items copied, 1 when the case
** types or the case definitions differ. Always 0; a failing check ends the
** comparison with what was found. */
int vqi_stdzn_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                const vq_defn* b, struct vq_zmei_item** items, uint32_t item_count,
                                uint32_t* level) {
  const vq_stdzn_defn_part_rec* pa = vqi_stdzn_part(a);
  const vq_stdzn_defn_part_rec* pb = vqi_stdzn_part(b);
  if (!h || !other || !pa || !pb || !level) return 0;
  uint32_t status = 0;
  uint32_t hit = 0;
  if (vqi_defn_zmei_ref_check(other, pb->case_defn_index, VQ_ZMEI_KIND_CASE, items, item_count,
                              &hit) < 0)
    return 0;
  if (!hit && vqi_defn_zmei_ref_check(other, pb->post_case_defn_index, VQ_ZMEI_KIND_CASE, items,
                                      item_count, &hit) < 0)
    return 0;
  if (hit) {
    status = 2;
  } else {
    if (pa->case_type != pb->case_type || pa->post_case_type != pb->post_case_type) status = 1;
    uint32_t one = 0;
    if (vqi_defn_zmei_ref_compare(h, other, pa->case_defn_index, pb->case_defn_index,
                                  VQ_ZMEI_KIND_CASE, items, item_count, &one) >= 0) {
      if (one > status) status = one;
      one = 0;
      if (vqi_defn_zmei_ref_compare(h, other, pa->post_case_defn_index, pb->post_case_defn_index,
                                    VQ_ZMEI_KIND_CASE, items, item_count, &one) >= 0 &&
          one > status)
        status = one;
    }
  }
  if (status > *level) *level = status;
  return 0;
}

/* Rebases one reference (when set) by the parent steps of base. */
static int ref_rebase(uint32_t base, uint32_t* ref) {
  if (*ref == VQ_DEFN_NONE) return 0;
  return vqi_defn_index_rebase(base, *ref, ref);
}

/* Rebases the definition's two case references and every token's case
** reference by the parent steps of base (the index the copy was made
** from). Tokens without a part have none. 0, or -800 when steps do not
** fit. */
int vqi_stdzn_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base) {
  (void)h;
  vq_stdzn_defn_part_rec* part = (vq_stdzn_defn_part_rec*)defn->part;
  int rc = 0;
  if (part) {
    rc = ref_rebase(base, &part->case_defn_index);
    if (rc == 0) rc = ref_rebase(base, &part->post_case_defn_index);
  }
  for (uint32_t i = 0; rc == 0 && i < defn->tokens.count; i++) {
    /* Only the first field of a token part is read here. */
    vq_stdzn_token_part_head* head = (vq_stdzn_token_part_head*)defn->tokens.items[i].part;
    if (head) rc = ref_rebase(base, &head->case_defn_index);
  }
  return rc;
}

/* ======================================================================
** The token part
*/

/* Makes the token's part: trim on, no own case (None), no case
** definition, empty transformation list. 0 or -600 (part none). */
int vqi_stdzn_defn_token_init(vq_session* h, vq_defn_token* token) {
  (void)h;
  vq_stdzn_token_part* part = (vq_stdzn_token_part*)calloc(1, sizeof *part);
  token->part = part;
  if (!part) return VQ_E_MEMORY;
  part->trim = 1;
  part->case_type = VQ_CASE_NONE;
  part->case_defn_index = VQ_DEFN_NONE;
  return 0;
}

/* See vqi_stdzn.h. */
void vqi_stdzn_token_trans_clear(vq_session* h, vq_defn_token* token, uint32_t no_refs) {
  vq_stdzn_token_part* part = (vq_stdzn_token_part*)token->part;
  if (!part) return;
  for (uint32_t i = 0; i < part->trans_regexlib_count; i++) {
    if (part->trans_regexlibs[i] != VQ_DEFN_NONE && !no_refs)
      vqi_defn_library_unload(h, VQ_LIB_REGEX, part->trans_regexlibs[i]);
    part->trans_regexlibs[i] = VQ_DEFN_NONE;
  }
  free(part->trans_regexlibs);
  part->trans_regexlibs = NULL;
  part->trans_regexlib_count = 0;
}

/* Gives the transformation references back (unless keep_refs) and frees
** the part; the token's part is none afterwards. 0. */
int vqi_stdzn_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  if (!token || !token->part) return 0;
  vqi_stdzn_token_trans_clear(h, token, keep_refs);
  free(token->part);
  token->part = NULL;
  return 0;
}

/* Copies the source token's part into dst (whose part is none): case,
** trim, and the transformation list, each entry counted once more unless
** no_refs (an entry of -1 then fails with -800). On failure the entries
** copied so far stay in dst, which the caller releases. */
int vqi_stdzn_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                              uint32_t no_refs) {
  int rc = vqi_stdzn_defn_token_init(h, dst);
  if (rc < 0) return rc;
  const vq_stdzn_token_part* from = (const vq_stdzn_token_part*)src->part;
  vq_stdzn_token_part* to = (vq_stdzn_token_part*)dst->part;
  if (!from) return 0;
  to->own_case = from->own_case;
  to->case_type = from->case_type;
  to->trim = from->trim;
  to->case_defn_index = from->case_defn_index;
  if (from->trans_regexlib_count == 0) return 0;
  to->trans_regexlibs = (uint32_t*)malloc(from->trans_regexlib_count * sizeof(uint32_t));
  if (!to->trans_regexlibs) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < from->trans_regexlib_count; i++) {
    uint32_t index = from->trans_regexlibs[i];
    if (!no_refs) {
      if (index == VQ_DEFN_NONE) return VQ_E_RANGE;
      if ((rc = vqi_library_ref(h, VQ_LIB_REGEX, index)) < 0) return rc;
    }
    to->trans_regexlibs[to->trans_regexlib_count++] = index;
  }
  return 0;
}

/* The first embedded document of doc whose file type is file_type. */
static const vq_xml* child_by_file_type(const vq_xml* doc, const char* file_type) {
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml_ref* ref = &doc->includes[i];
    if (ref->kind == VQ_XML_REF_EMBEDDED && ref->doc && strcmp(ref->doc->file_type, file_type) == 0)
      return ref->doc;
  }
  return NULL;
}

/* Registers the transformation libraries of the token's list document,
** one entry per record in order (-1 for one that fails: message 1542).
** A critical failure ends it; else the last failure, or 0. */
static int trans_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                      vq_defn_token* token) {
  vq_stdzn_token_part* part = (vq_stdzn_token_part*)token->part;
  vqi_stdzn_token_trans_clear(h, token, 0);
  const vq_xml* list = child_by_file_type(doc, VQ_STDZN_TRANS_REGEXLIBS);
  if (!list) return 0;
  uint32_t count = 0;
  for (int32_t r = 0; r < list->data_length; r++)
    if (list->records[r].key) count++;
  if (count == 0) return 0;
  part->trans_regexlibs = (uint32_t*)malloc(count * sizeof(uint32_t));
  if (!part->trans_regexlibs) {
    char what[VQ_DEFN_NAME_BUFFER + 96];
    snprintf(what, sizeof what,
             "Allocating memory for transform regex library list of stdzn definition token %s.",
             token->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  for (uint32_t i = 0; i < count; i++) part->trans_regexlibs[i] = VQ_DEFN_NONE;
  part->trans_regexlib_count = count;
  int last = 0;
  uint32_t at = 0;
  for (int32_t r = 0; r < list->data_length && at < count; r++) {
    const vq_xml_rec* rec = &list->records[r];
    if (!rec->key) continue;
    const char* name = rec->value ? rec->value : "";
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
    if (rc >= 0) {
      part->trans_regexlibs[at++] = index;
      continue;
    }
    at++;
    VQI_ERROR(h, rc, VQ_MSG_STDZN_TRANS_LIB, name, token->name,
              vqi_defn_type_name_get(defn->type), defn->name);
    if (vqi_error_is_critical(rc)) return rc;
    last = rc;
  }
  return last;
}

/*
** Reads the token's part from its document (the common token properties
** are read, and so is the definition's part): "Case" (exact "Upper",
** "Lower", "Proper", "None" give an own case; anything else none),
** "Rirevivozo" (message 92 when it names nothing), the transformation
** list, "Trim" (Yes/Y, No/N, empty or missing 1; another text ends the read
** with -1), and automatic uppercasing off for a token without the property
** whose effective case is None. A critical result; -1 for "Trim"; else the
** last non-zero result of the case and list steps, or 0.
*/
int vqi_stdzn_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                              vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !doc || !token) return VQ_E_ARG;
  if (!token->part) {
    int rc = vqi_stdzn_defn_token_init(h, token);
    if (rc < 0) return rc;
  }
  vq_stdzn_token_part* part = (vq_stdzn_token_part*)token->part;
  const char* type_name = vqi_defn_type_name_get(defn->type);

  int last = 0;
  part->own_case = 0;
  part->case_defn_index = VQ_DEFN_NONE;
  const char* text = vqi_xml_getprop(h, doc, PROP_CASE);
  for (uint32_t i = 0; i < 4; i++) {
    if (strcmp(text, CASE_NAMES[i]) == 0) {
      part->own_case = 1;
      part->case_type = i;
    }
  }
  char name[VQ_DEFN_NAME_BUFFER];
  vqi_utf8_copy(name, vqi_xml_getprop(h, doc, PROP_CASE_DEFN), sizeof name);
  if (name[0]) {
    uint32_t index = VQ_DEFN_NONE;
    if (case_defn_find(h, (int32_t)defn->locale_code, name, &index) < 0)
      last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_STDZN_TOKEN_CASE, name, token->name, type_name,
                       defn->name);
    else
      part->case_defn_index = index;
  }

  int rc = trans_read(h, defn, doc, token);
  if (rc != 0) last = rc;
  if (last < 0 && vqi_error_is_critical(last)) return last;

  int trim = 1;
  if (vqi_xml_getprop_bool(h, doc, PROP_TRIM, 1, &trim, NULL) != 0) return VQ_E_GENERIC;
  part->trim = (uint32_t)trim;

  if (!vqi_xml_getprop(h, doc, PROP_UPPER)[0] && !vqi_xml_prop_exists(doc, PROP_UPPER)) {
    uint32_t effective = VQ_CASE_UPPER;
    vqi_stdzn_token_case_get(defn, token, &effective, NULL);
    if (effective == VQ_CASE_NONE) token->automatic_uppercasing = 0;
  }
  return last;
}

/*
** Writes the token's part into its document: "Use Separator" and
** "Separator" on the document itself, "Case" and "Rirevivozo" for an own
** case, "Trim" in "Properties" 9.3 and the "Transformation Regexlibs"
** document (9.0), also when the list is empty. -800 for an entry of -1;
** else 0 or the first failure.
*/
int vqi_stdzn_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !token) return VQ_E_ARG;
  const vq_stdzn_token_part* part = (const vq_stdzn_token_part*)token->part;
  int rc = vqi_xml_addprop_bool(h, doc, "Use Separator", token->use_separator != 0, 0);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, "Separator", token->separator);
  if (rc < 0 || !part) return rc < 0 ? rc : 0;
  if (part->own_case) {
    uint32_t t = part->case_type <= (uint32_t)VQ_CASE_PROPER ? part->case_type : 0u;
    rc = vqi_xml_addprop(h, doc, PROP_CASE, CASE_NAMES[t]);
    if (rc == 0 && part->case_defn_index != VQ_DEFN_NONE) {
      const char* name = NULL;
      rc = case_defn_name(h, VQ_LOCALE_NONE, part->case_defn_index, &name);
      if (rc == 0) rc = vqi_xml_addprop(h, doc, PROP_CASE_DEFN, name);
    }
  }
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_STDZN_TRIM_VERSION, PROP_TRIM, part->trim != 0,
                                        0);
  if (rc < 0) return rc;
  vq_xml* list = NULL;
  rc = vqi_xml_create(h, VQ_STDZN_TRANS_REGEXLIBS, VQ_STDZN_PROPS_VERSION, &list);
  if (rc < 0) return rc;
  for (uint32_t i = 0; rc == 0 && i < part->trans_regexlib_count; i++) {
    vq_library_stub* stub = NULL;
    if (part->trans_regexlibs[i] == VQ_DEFN_NONE)
      rc = VQ_E_RANGE;
    else
      rc = vqi_library_get(h, VQ_LIB_REGEX, part->trans_regexlibs[i], &stub);
    if (rc == 0) rc = vqi_xml_addrec(h, list, "", stub->name, NULL);
  }
  if (rc == 0) rc = vqi_xml_addref(h, doc, VQ_STDZN_TRANS_REGEXLIBS, VQ_XML_REF_EMBEDDED, list);
  if (rc < 0) {
    vqx_xml_free(h, list);
    return rc;
  }
  return 0;
}

/* Raises *level by the parts of two tokens (token in h, other_token in
** other): 1 when own case, list length, case type or trim differ, else
** each transformation pair's library compare and the case references'
** compare. 0 or the failure of a compare. */
int vqi_stdzn_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  const vq_stdzn_token_part* a = (const vq_stdzn_token_part*)token->part;
  const vq_stdzn_token_part* b = (const vq_stdzn_token_part*)other_token->part;
  if (!a || !b) {
    if (!a != !b && *level < 1) *level = 1;
    return 0;
  }
  if (a->own_case != b->own_case || a->trans_regexlib_count != b->trans_regexlib_count ||
      a->case_type != b->case_type || a->trim != b->trim) {
    if (*level < 1) *level = 1;
    return 0;
  }
  for (uint32_t i = 0; i < a->trans_regexlib_count; i++) {
    uint32_t one = 0;
    int rc = vqi_library_zmei_compare(h, other, a->trans_regexlibs[i], b->trans_regexlibs[i],
                                      VQ_LIB_REGEX, items, item_count, &one);
    if (rc < 0) return rc;
    if (one > *level) *level = one;
  }
  uint32_t one = 0;
  int rc = vqi_defn_zmei_ref_compare(h, other, a->case_defn_index, b->case_defn_index,
                                     VQ_ZMEI_KIND_CASE, items, item_count, &one);
  if (one > *level) *level = one;
  return rc < 0 ? rc : 0;
}

/* *flag 1 when a transformation library of the token, or its case
** definition, is among the metadata items. 0 or the failure of a check. */
int vqi_stdzn_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag) {
  *flag = 0;
  const vq_stdzn_token_part* part = (const vq_stdzn_token_part*)token->part;
  if (!part) return 0;
  for (uint32_t i = 0; i < part->trans_regexlib_count; i++) {
    if (part->trans_regexlibs[i] == VQ_DEFN_NONE) continue;
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(h, other, part->trans_regexlibs[i], VQ_LIB_REGEX, items,
                                         item_count, &hit);
    if (rc < 0) return rc;
    if (hit) *flag = 1;
  }
  uint32_t hit = 0;
  int rc = vqi_defn_zmei_ref_check(h, part->case_defn_index, VQ_ZMEI_KIND_CASE, items, item_count,
                                   &hit);
  if (rc < 0) return rc;
  if (hit) *flag = 1;
  return 0;
}

/* ======================================================================
** Editing the transformation list
*/

/* See vqi_stdzn.h. */
int vqi_stdzn_token_trans_append(vq_session* h, vq_defn_token* token, const char* name) {
  vq_stdzn_token_part* part = vqi_stdzn_token_part(token);
  if (!part) return VQ_E_ARG;
  uint32_t* grown = (uint32_t*)realloc(part->trans_regexlibs,
                                       (part->trans_regexlib_count + 1) * sizeof(uint32_t));
  if (!grown) return VQ_E_MEMORY;
  part->trans_regexlibs = grown;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
  if (rc < 0) return rc;
  part->trans_regexlibs[part->trans_regexlib_count++] = index;
  return 0;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_token_trans_replace(vq_session* h, vq_defn_token* token, uint32_t entry,
                                  const char* name) {
  vq_stdzn_token_part* part = vqi_stdzn_token_part(token);
  if (!part) return VQ_E_ARG;
  if (entry >= part->trans_regexlib_count) return VQ_E_RANGE;
  vqi_defn_library_unload(h, VQ_LIB_REGEX, part->trans_regexlibs[entry]);
  part->trans_regexlibs[entry] = VQ_DEFN_NONE;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
  if (rc < 0) return rc;
  part->trans_regexlibs[entry] = index;
  return 0;
}

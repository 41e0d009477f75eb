/*
** The type part of case definitions (type 0, "Case") as the definitions
** store calls it: the element name of the type, the part's defaults, its
** document properties ("Case", "Skip Regexlib On Scheme Xform", "Unicode
** Casing", "Known Pattern Regexlib", "Known Word Scheme" with "Case
** Insensitive"), copy, compare, reset and free; and the configuration
** check that every known-word scheme entry keeps its length in
** characters, which the casing engine relies on when it puts a standard
** back into the words it replaces.
**
** The part holds one instantiation of each library it names. Tested by
** casing_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "syschar.h"
#include "vqi_casing.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmcsedef";

/* The element name of the type and its edition form. */
static const char ALGORITHM_NAME[] = "Rirevivozo";
static const char ALGORITHM_EDITION[] =
    "Rirevivozo" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD " MRL";

static const char P_CASE[] = "Case";
static const char P_SKIP[] = "Skip Regexlib On Scheme Xform";
static const char P_UNICODE[] = "Unicode Casing";
static const char P_UNICODE_VERSION[] = "9.0";
static const char P_REGEXLIB[] = "Known Pattern Regexlib";
static const char P_SCHEME[] = "Known Word Scheme";
static const char P_NOCASE[] = "Case Insensitive";
static const char TYPE_NAME[] = "Case";

/* The case types in table order. */
static const struct {
  uint32_t value;
  char name[VQ_CASE_TYPE_NAME_SIZE];
} CASE_TYPES[] = {{VQ_CASE_NONE, "None"},
                  {VQ_CASE_UPPER, "Upper"},
                  {VQ_CASE_LOWER, "Lower"},
                  {VQ_CASE_PROPER, "Proper"}};

int vqi_case_type_check(uint32_t value) { return value <= VQ_CASE_PROPER ? 1 : 0; }

int vqi_case_type_name_get(uint32_t type, char* name) {
  if (!vqi_case_type_check(type)) return -1;
  memcpy(name, CASE_TYPES[type].name, VQ_CASE_TYPE_NAME_SIZE);
  return 0;
}

/* The first 6 bytes are compared: so "Propercase" is Proper, while the
** shorter names must match whole (their terminator is among the 6). */
int vqi_case_type_get_by_name(const char* name, uint32_t* type) {
  if (!name) return -1;
  for (const auto& row : CASE_TYPES)
    if (strncmp(name, row.name, 6) == 0) {
      *type = row.value;
      return 0;
    }
  return -1;
}

int vqi_case_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

vq_case_defn_part* vqi_case_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_CASE) return NULL;
  return (vq_case_defn_part*)defn->part;
}

uint32_t vqi_case_defn_target_case(const vq_defn* defn) {
  const vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  return part ? part->target_case : (uint32_t)VQ_CASE_NONE;
}

static void part_defaults(vq_case_defn_part* part) {
  part->target_case = VQ_CASE_NONE;
  part->known_word_scheme = VQ_DEFN_NONE;
  part->known_pattern_regexlib = VQ_DEFN_NONE;
  part->skip_regexlib_on_scheme_xform = 0;
  part->configured = 1;
  part->unicode_casing = 1;
}

int vqi_case_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  if (!defn->part) defn->part = malloc(sizeof(vq_case_defn_part));
  if (!defn->part) return VQ_E_MEMORY;
  part_defaults((vq_case_defn_part*)defn->part);
  return 0;
}

/* Releases a library index of the part (unless shared); an index whose
** release failed stays as it was. */
static void library_drop(vq_session* h, uint32_t type, uint32_t* index, uint32_t shared) {
  if (*index == VQ_DEFN_NONE) return;
  if (!shared) {
    vq_library_stub* stub = NULL;
    if (vqi_library_get(h, type, *index, &stub) != 0 || vqi_library_unref(h, stub) < 0) return;
  }
  *index = VQ_DEFN_NONE;
}

int vqi_case_defn_part_reset(vq_session* h, vq_defn* defn, uint32_t shared) {
  vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  if (!part) return 0;
  part->unicode_casing = 1;
  part->target_case = VQ_CASE_NONE;
  part->skip_regexlib_on_scheme_xform = 0;
  part->configured = 0;
  library_drop(h, VQ_LIB_REGEX, &part->known_pattern_regexlib, shared);
  library_drop(h, VQ_LIB_SCHEME, &part->known_word_scheme, shared);
  return 0;
}

int vqi_case_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!defn || !defn->part) return 0;
  (void)vqi_case_defn_part_reset(h, defn, no_refs);
  free(defn->part);
  defn->part = NULL;
  return 0;
}

/* The destination takes each library index only once its reference is
** counted, so a reset after a failed count gives back only what was
** taken. */
int vqi_case_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                            uint32_t no_refs) {
  const vq_case_defn_part* from = vqi_case_defn_part_of(source);
  /* The store's target holds the part its init made. */
  if (vqi_case_defn_part_of(target)) (void)vqi_case_defn_part_free(h, target, no_refs);
  target->part = NULL;
  int rc = vqi_case_defn_part_init(h, target);
  if (rc < 0) return rc;
  vq_case_defn_part* to = (vq_case_defn_part*)target->part;
  if (!from) return 0;
  to->target_case = from->target_case;
  to->skip_regexlib_on_scheme_xform = from->skip_regexlib_on_scheme_xform;
  to->unicode_casing = from->unicode_casing;
  if (from->known_pattern_regexlib != VQ_DEFN_NONE) {
    if (!no_refs && (rc = vqi_library_ref(h, VQ_LIB_REGEX, from->known_pattern_regexlib)) < 0) {
      (void)vqi_case_defn_part_reset(h, target, no_refs);
      return rc;
    }
    to->known_pattern_regexlib = from->known_pattern_regexlib;
  }
  if (from->known_word_scheme != VQ_DEFN_NONE) {
    if (!no_refs && (rc = vqi_library_ref(h, VQ_LIB_SCHEME, from->known_word_scheme)) < 0) {
      (void)vqi_case_defn_part_reset(h, target, no_refs);
      return rc;
    }
    to->known_word_scheme = from->known_word_scheme;
  }
  return 0;
}

/* ======================================================================
** Reading and writing
*/

#define NOTE(expr)                                                    \
  do {                                                                \
    int note_rc_ = (expr);                                            \
    int crit_ = vqi_defn_load_result_note(h, defn, note_rc_, &noted); \
    if (note_rc_ != 0) any = 1;                                       \
    if (crit_ < 0) return crit_;                                      \
  } while (0)

static int case_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                     vq_case_defn_part* part) {
  const char* text = vqi_xml_getprop(h, element, P_CASE);
  if (!text[0]) return 0;
  if (vqi_case_type_get_by_name(text, &part->target_case) == 0) return 0;
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CASE_TYPE_NAME, text, TYPE_NAME, defn->name);
}

static int unicode_read(vq_session* h, const vq_xml* element, vq_case_defn_part* part) {
  int flag = 0;
  if (vqi_xml_getprop_bool(h, element, P_UNICODE, 0, &flag, NULL) < 0) return VQ_E_GENERIC;
  part->unicode_casing = (uint32_t)flag;
  return 0;
}

static int regexlib_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_case_defn_part* part) {
  const char* name = vqi_xml_getprop(h, element, P_REGEXLIB);
  if (!name[0]) return 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
  if (rc < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CASE_REGEXLIB, name, TYPE_NAME, defn->name);
  part->known_pattern_regexlib = index;
  return 0;
}

static int scheme_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                       vq_case_defn_part* part) {
  const char* name = vqi_xml_getprop(h, element, P_SCHEME);
  if (!name[0]) return 0;
  uint32_t options = strcmp(vqi_xml_getprop(h, element, P_NOCASE), "Yes") == 0
                         ? VQ_SCHEME_OPT_NOCASE
                         : 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_scheme_instantiate(h, name, options, VQ_SCHEME_NO_MDEF, 0, NULL, 0, &index);
  if (rc < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CASE_SCHEME, name, TYPE_NAME, defn->name);
  part->known_word_scheme = index;
  return 0;
}

/* Every step's result goes through the store's load note: a failure marks
** the definition invalid and reading goes on; only a critical one ends it. */
int vqi_case_defn_part_read(vq_session* h, const vq_xml* element, vq_defn* defn) {
  int rc = vqi_case_defn_part_init(h, defn);
  if (rc < 0) return rc;
  vq_case_defn_part* part = (vq_case_defn_part*)defn->part;
  int noted = 0, any = 0;
  NOTE(case_read(h, element, defn, part));
  part->skip_regexlib_on_scheme_xform = strcmp(vqi_xml_getprop(h, element, P_SKIP), "Yes") == 0;
  NOTE(unicode_read(h, element, part));
  NOTE(regexlib_read(h, element, defn, part));
  NOTE(scheme_read(h, element, defn, part));
  return any ? VQ_W_NOTES : 0;
}

int vqi_case_defn_part_write(vq_session* h, vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  if (!part) return 0;
  char name[VQ_CASE_TYPE_NAME_SIZE] = "None";
  (void)vqi_case_type_name_get(part->target_case, name);
  int rc = vqi_xml_addprop(h, doc, P_CASE, name);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, doc, P_SKIP, part->skip_regexlib_on_scheme_xform != 0, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, doc, P_UNICODE_VERSION, P_UNICODE,
                                        part->unicode_casing != 0, 0);
  if (rc == 0 && part->known_pattern_regexlib != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    rc = vqi_library_get(h, VQ_LIB_REGEX, part->known_pattern_regexlib, &stub);
    if (rc >= 0) rc = vqi_xml_addprop(h, doc, P_REGEXLIB, stub->name);
  }
  if (rc >= 0 && part->known_word_scheme != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    uint32_t options = 0;
    rc = vqi_scheme_get(h, part->known_word_scheme, &stub, &options);
    if (rc >= 0) rc = vqi_xml_addprop(h, doc, P_SCHEME, stub->name);
    if (rc >= 0)
      rc = vqi_xml_addprop_bool(h, doc, P_NOCASE, (options & VQ_SCHEME_OPT_NOCASE) != 0, 0);
  }
  return rc < 0 ? rc : 0;
}

/* status 2 when a library of b is among the items being copied, 1 when a
** setting or a library differs, else 0; *level only rises. */
int vqi_case_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                               const vq_defn* b, struct vq_zmei_item** items,
                               uint32_t item_count, uint32_t* level) {
  const vq_case_defn_part* pa = vqi_case_defn_part_of(a);
  const vq_case_defn_part* pb = vqi_case_defn_part_of(b);
  if (!h || !other || !level) return 0;
  if (!pa || !pb) {
    if (!pa != !pb && *level < 1) *level = 1;
    return 0;
  }
  const uint32_t b_libs[2][2] = {{pb->known_word_scheme, VQ_LIB_SCHEME},
                                 {pb->known_pattern_regexlib, VQ_LIB_REGEX}};
  for (const auto& lib : b_libs) {
    if (lib[0] == VQ_DEFN_NONE) continue;
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(other, h, lib[0], lib[1], items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) {
      if (*level < 2) *level = 2;
      return 0;
    }
  }
  if ((pa->skip_regexlib_on_scheme_xform != 0) != (pb->skip_regexlib_on_scheme_xform != 0) ||
      pa->target_case != pb->target_case || pa->unicode_casing != pb->unicode_casing) {
    if (*level < 1) *level = 1;
  }
  const uint32_t pairs[2][3] = {
      {pa->known_pattern_regexlib, pb->known_pattern_regexlib, VQ_LIB_REGEX},
      {pa->known_word_scheme, pb->known_word_scheme, VQ_LIB_SCHEME}};
  for (const auto& pair : pairs) {
    uint32_t one = 0;
    int rc = vqi_library_zmei_compare(h, other, pair[0], pair[1], pair[2], items, item_count, &one);
    if (rc < 0) return rc;
    if (one > *level) *level = one;
  }
  return 0;
}

/* ======================================================================
** Configuration
*/

int vqi_case_defn_configure(vq_session* h, vq_defn* defn) {
  vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  if (!part || part->configured) return 0;
  /* The record may move while the lock is changed; the part does not. */
  char name[VQ_DEFN_NAME_BUFFER];
  vqi_strlcpy(name, defn->name, sizeof name);
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  if (part->configured) return vqi_mrl_write_lock_release(h, h->mrl);
  int result = 0;
  if (part->known_word_scheme != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    result = vqi_scheme_get(h, part->known_word_scheme, &stub, NULL);
    if (result < 0) {
      (void)vqi_mrl_write_lock_release(h, h->mrl);
      return result;
    }
    const vq_scheme* s = vqi_scheme_data(stub);
    for (uint32_t i = 0; s && i < s->count; i++) {
      const vq_scheme_entry* e = &s->entries[i];
      const char* standard = e->standard ? e->standard : "";
      const char* data = e->data ? e->data : "";
      if (np_uchar_length(standard) != np_uchar_length(data)) {
        VQI_ERROR(h, VQ_E_CASE_SCHEME_LENGTH, VQ_MSG_CASE_SCHEME_LENGTH, TYPE_NAME, name,
                  standard, data);
        (void)vqi_mrl_write_lock_release(h, h->mrl);
        return VQ_E_CASE_SCHEME_LENGTH;
      }
    }
  }
  part->configured = 1;
  rc = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : result;
}

/*
** The uppercasing, lowercasing and propercasing run times: each checks
** that the case definition's target case agrees with its own case type,
** moves the caller's string into the engine's buffers, runs the casing
** engine and moves the result back; and the back ends of their fifteen
** exported calls (by name, by index, by name with unsurfaced definitions,
** and the two forms with an info record).
**
** Tested by casing_test.cc.
*/
#include <string.h>

#include "syschar.h"

#include "vqi_casing.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmcptl";

/* What sets the three run times apart. */
typedef struct run_kind {
  uint32_t type;          /* the case type without a definition */
  uint32_t working_max;   /* the working length's bound */
  uint32_t runtime_check; /* the definition's run-time check */
  int mismatch_message;   /* message of a target case that does not agree */
} run_kind;

static const run_kind UPPER = {VQ_CASE_UPPER, 1028, 1, VQ_MSG_CASE_NOT_UPPER};
static const run_kind LOWER = {VQ_CASE_LOWER, 1024, 0, VQ_MSG_CASE_NOT_LOWER};
static const run_kind PROPER = {VQ_CASE_PROPER, 1024, 1, VQ_MSG_CASE_NOT_PROPER};

/* Records -802 with message 57 and format filled with name. */
static int arg_refused(vq_session* h, const char* format, const char* name) {
  char text[96];
  vqi_format(text, sizeof text, format, name);
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_CASE_ARG, text);
}

/*
** Imports text (working length, flags), cases it with the definition (or
** none) and type and exports the result into out. R1 of the import when
** positive, else the export's positive result, else 0; or a failure.
*/
static int case_run(vq_session* h, const vq_defn* defn, uint32_t type, const char* text,
                    char* out, uint32_t working, uint32_t flags, vq_case_info* info) {
  uint32_t unit = 1;
  if (flags & VQ_STR_CONVERT) {
    int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
    if (rc < 0) return rc;
  }
  if (working <= unit) {
    memset(out, 0, working);
    return 0;
  }
  char in[VQ_CASE_WORK_BUFFER], result[VQ_CASE_WORK_BUFFER];
  int r1 = vqi_string_import(h, text, in, working - 1, flags);
  if (r1 < 0) return r1;
  vq_case_context* area = vqi_case_context_of(h);
  int rc;
  if (!defn && !info && (type == VQ_CASE_UPPER || type == VQ_CASE_LOWER) && area) {
    /* Without a definition the words are cased one by one and the
    ** whitespace between them comes back as it was: casing the text whole
    ** (as the chopper would see it, at most 1024 bytes) gives the same. */
    in[vqi_utf8_cut(in, strnlen(in, VQ_CASE_TEXT_BUFFER - 1))] = 0;
    if (type == VQ_CASE_UPPER)
      vqi_upper(h, in, VQ_CASE_WORK_BUFFER);
    else
      vqi_lower(h, in, VQ_CASE_WORK_BUFFER);
    vqi_utf8_copy(result, in, working);
    rc = 0;
  } else {
    rc = vqi_case_apply(h, defn, area, type, in, working, result, info);
  }
  if (rc < 0) return rc;
  int r2 = vqi_string_export(h, result, out, working - unit, flags);
  if (r2 < 0) return r2;
  return r1 > 0 ? r1 : (r2 > 0 ? r2 : 0);
}

/*
** Without a definition the words are cased one by one and the whitespace
** between them comes back as it was: casing the UTF-8 text whole, as much
** of it as the chopper would see (1024 bytes), gives the same. The lower
** layers case this way often, so it runs without the engine's buffers.
*/
static int plain_case(vq_session* h, uint32_t type, const char* text, char* out,
                      uint32_t working) {
  const char* lang = vqi_case_locale_lang_get(h->current_locale);
  char cut[VQ_CASE_TEXT_BUFFER];
  size_t n = strnlen(text, VQ_CASE_TEXT_BUFFER - 1);
  if (n == VQ_CASE_TEXT_BUFFER - 1) {
    n = vqi_utf8_cut(text, n);
    memcpy(cut, text, n);
    cut[n] = 0;
    text = cut;
  }
  if (type == VQ_CASE_UPPER)
    (void)np_uchar_upper(lang, text, out, working);
  else
    (void)np_uchar_lower(lang, text, out, working);
  return 0;
}

/* The steps the three run times share. */
static int run_time(vq_session* h, const run_kind* kind, const vq_defn* defn, const char* text,
                    char* out, uint32_t max_len, uint32_t flags, vq_case_info* info) {
  if (kind == &PROPER) {
    if (!h) return VQ_E_NULL_HANDLE;
    if (!text) return arg_refused(h, "'%s' is null.", "in_str");
    if (!out) return arg_refused(h, "'%s' is null.", "pr_str");
    if (max_len == 0) return arg_refused(h, "'%s' is 0.", "max_len");
  }
  if (!text || !out || max_len == 0) return VQ_E_ARG;
  if (!h) {
    /* The lower layers may case without a handle: the plain rules. */
    if (defn || kind == &PROPER) return VQ_E_NULL_HANDLE;
    if (kind == &UPPER)
      (void)np_uchar_upper(NULL, text, out, max_len);
    else
      (void)np_uchar_lower(NULL, text, out, max_len);
    return 0;
  }
  out[0] = 0;
  if (max_len >= 4) memset(out, 0, 4);
  /* UTF-8 texts are looked at directly: the import behind the emptiness
  ** test would record a cut text on every call. */
  if ((flags & VQ_STR_CONVERT) ? vqi_string_is_empty(h, text, flags) : text[0] == '\0') return 0;
  uint32_t type = kind->type;
  if (defn) {
    if (kind->runtime_check) {
      int rc = vqi_defn_runtime_check(h, defn);
      if (rc < 0) return rc;
    }
    uint32_t target = vqi_case_defn_target_case(defn);
    if (target != VQ_CASE_NONE && target != kind->type)
      return VQI_ERROR(h, VQ_E_CONTENT, kind->mismatch_message, defn->name);
    type = target;
  }
  uint32_t working = max_len < kind->working_max ? max_len : kind->working_max;
  if (!defn && !info && !(flags & VQ_STR_CONVERT) && type != VQ_CASE_PROPER)
    return plain_case(h, type, text, out, working);
  return case_run(h, defn, type, text, out, working, flags, info);
}

int vqi_uppercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                        uint32_t max_len, uint32_t flags, struct vq_case_info* info) {
  return run_time(h, &UPPER, defn, text, buffer, max_len, flags, info);
}

int vqi_lowercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                        uint32_t max_len, uint32_t flags, struct vq_case_info* info) {
  return run_time(h, &LOWER, defn, text, buffer, max_len, flags, info);
}

int vqi_propercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                         uint32_t max_len, uint32_t flags, struct vq_case_info* info) {
  return run_time(h, &PROPER, defn, text, buffer, max_len, flags, info);
}

/* ======================================================================
** Back ends of the exported calls
*/

/* The case definition of name (none for a null or empty name): flags 1
** surfaced only, 3 unsurfaced as well; the name is in the session encoding
** (flag VQ_DEFN_FIND_CONVERT), so it is empty when its first character,
** not its first byte, is the terminator. */
int vqi_case_defn_find(vq_session* h, const char* name, uint32_t flags, vq_defn** defn) {
  *defn = NULL;
  if (vqi_string_is_empty(h, name, flags & VQ_DEFN_FIND_CONVERT)) return 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_CASE, name, flags, &index);
  if (rc < 0) return rc;
  return vqi_defn_get(h, VQ_DEFN_CASE, index, defn);
}

typedef int (*run_fn)(vq_session*, const vq_defn*, const char*, char*, uint32_t, uint32_t,
                      struct vq_case_info*);

static int by_name(vq_session* h, run_fn run, uint32_t flags, const char* name, const char* in,
                   char* out, uint32_t max_len, vq_case_info* info) {
  vq_defn* defn = NULL;
  int rc = vqi_case_defn_find(h, name, flags, &defn);
  if (rc < 0) return rc;
  return run(h, defn, in, out, max_len, VQ_STR_CONVERT, info);
}

static int by_index(vq_session* h, run_fn run, uint32_t check, uint32_t index, const char* in,
                    char* out, uint32_t max_len) {
  vq_defn* defn = NULL;
  if (index != VQ_DEFN_NONE) {
    int rc = vqi_defn_get(h, VQ_DEFN_CASE, index, &defn);
    if (rc < 0) return rc;
    if (check && (rc = vqi_defn_runtime_check(h, defn)) < 0) return rc;
  }
  return run(h, defn, in, out, max_len, VQ_STR_CONVERT, NULL);
}

int vqx_uppercase(vq_session* h, const char* name, const char* in, char* out, uint32_t max_len) {
  if (!in || !out) return VQ_E_ARG;
  return by_name(h, vqi_uppercase_apply, 1, name, in, out, max_len, NULL);
}
int vqx_uppercase_by_index(vq_session* h, uint32_t index, const char* in, char* out,
                           uint32_t max_len) {
  return by_index(h, vqi_uppercase_apply, 0, index, in, out, max_len);
}
int vqx_uppercase_nonsurfaced(vq_session* h, const char* name, const char* in, char* out,
                              uint32_t max_len) {
  return by_name(h, vqi_uppercase_apply, 3, name, in, out, max_len, NULL);
}
int vqx_uppercase_with_info(vq_session* h, const char* name, const char* in, char* out,
                            uint32_t max_len, vq_case_info* info) {
  if (!h) return VQ_E_NULL_HANDLE;
  return by_name(h, vqi_uppercase_apply, 1, name, in, out, max_len, info);
}
int vqx_uppercase_with_info_nonsurfaced(vq_session* h, const char* name, const char* in,
                                        char* out, uint32_t max_len, vq_case_info* info) {
  return by_name(h, vqi_uppercase_apply, 3, name, in, out, max_len, info);
}

int vqx_lowercase(vq_session* h, const char* name, const char* in, char* out, uint32_t max_len) {
  if (!in || !out) return VQ_E_ARG;
  return by_name(h, vqi_lowercase_apply, 1, name, in, out, max_len, NULL);
}
int vqx_lowercase_by_index(vq_session* h, uint32_t index, const char* in, char* out,
                           uint32_t max_len) {
  return by_index(h, vqi_lowercase_apply, 1, index, in, out, max_len);
}
int vqx_lowercase_nonsurfaced(vq_session* h, const char* name, const char* in, char* out,
                              uint32_t max_len) {
  return by_name(h, vqi_lowercase_apply, 3, name, in, out, max_len, NULL);
}
int vqx_lowercase_with_info(vq_session* h, const char* name, const char* in, char* out,
                            uint32_t max_len, vq_case_info* info) {
  if (out) out[0] = 0;
  return by_name(h, vqi_lowercase_apply, 1, name, in, out, max_len, info);
}
int vqx_lowercase_with_info_nonsurfaced(vq_session* h, const char* name, const char* in,
                                        char* out, uint32_t max_len, vq_case_info* info) {
  return by_name(h, vqi_lowercase_apply, 3, name, in, out, max_len, info);
}

int vqx_propercase(vq_session* h, const char* name, const char* in, char* out,
                   uint32_t max_len) {
  return by_name(h, vqi_propercase_apply, 1, name, in, out, max_len, NULL);
}
int vqx_propercase_by_index(vq_session* h, uint32_t index, const char* in, char* out,
                            uint32_t max_len) {
  return by_index(h, vqi_propercase_apply, 0, index, in, out, max_len);
}
int vqx_propercase_nonsurfaced(vq_session* h, const char* name, const char* in, char* out,
                               uint32_t max_len) {
  return by_name(h, vqi_propercase_apply, 3, name, in, out, max_len, NULL);
}
int vqx_propercase_with_info(vq_session* h, const char* name, const char* in, char* out,
                             uint32_t max_len, vq_case_info* info) {
  if (out && max_len) out[0] = 0;
  return by_name(h, vqi_propercase_apply, 1, name, in, out, max_len, info);
}
int vqx_propercase_with_info_nonsurfaced(vq_session* h, const char* name, const char* in,
                                         char* out, uint32_t max_len, vq_case_info* info) {
  return by_name(h, vqi_propercase_apply, 3, name, in, out, max_len, info);
}

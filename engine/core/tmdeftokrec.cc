/*
** Five definition types share one token record, so the settings they have in
** common are read, written and compared once; each type's own part hangs off
** the record.
**
** This file implements the token record of the token-based definitions
** (extraction, gender analysis, match, parse, standardization): its common
** part (name and data-type token link, regex-library and scheme lists with
** sensitivity ranges, automatic uppercasing, separator, format level), its
** life cycle, its file form inside a definition's document, and its
** comparison between two knowledge bases. The type part is reached through
** the type dispatch at the top of this file. See vqi_defn_token.h.
**
** Library references. Regex libraries and scheme instances are registered
** with the library manager by name here (token_regexlib_instantiate and
** token_scheme_instantiate): a scheme instance keeps its options word in the
** scheme kind's argument block, so one scheme file named with two options
** words makes two instances. Both go through the kinds' own instantiate
** services, which give each stub its kind's loader and unloader.
**
** Tested by defn_token_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_defn_token.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_upper.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmdeftokrec";

/* Columns of the token's list documents. */
#define COL_HIGH "Sens Range High"
#define COL_LOW "Sens Range Low"
#define COL_STDZ_TYPE "Stdz Type"
#define COL_CASE_INSENSITIVE "Case Insensitive"
#define COL_DISABLE "Disable Rezizuz"
#define COL_OUTPUT_CASE "Scheme Output Case"
#define COL_MATCH_STDZ_TYPE "Match Stdz Type"

/* Match definitions of this version and later write "Match Stdz Type". */
#define MATCH_STDZ_TYPE_VERSION "9.6"

/* ======================================================================
** The type dispatch of the per-token operations
*/

/* Whether the type's tokens have a type part. */
static int type_has_part(uint32_t type) {
  return type == VQ_DEFN_GENDER || type == VQ_DEFN_MATCH || type == VQ_DEFN_PARSE ||
         type == VQ_DEFN_STANDARDIZATION;
}

/* The type part's defaults; the record's part is none before. */
static int part_init(vq_session* h, vq_defn_token* token) {
  switch (token->type) {
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_init(h, token);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_init(h, token);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_reset(h, token);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_init(h, token);
    default:
      return 0;
  }
}

static int part_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  switch (token->type) {
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_free(h, token, keep_refs);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_free(h, token, keep_refs);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_reset(h, token);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_free(h, token, keep_refs);
    default:
      return 0;
  }
}

static int part_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                     uint32_t no_refs) {
  switch (src->type) {
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_copy(h, dst, src, no_refs);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_copy(h, dst, src, no_refs);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_copy(h, dst, src);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_copy(h, dst, src, no_refs);
    default:
      return 0;
  }
}

static int part_read(vq_session* h, const vq_defn* defn, const vq_xml* doc, vq_defn_token* token) {
  switch (token->type) {
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_read(h, defn, doc, token);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_read(h, defn, doc, token);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_read(h, defn, doc, token);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_read(h, defn, doc, token);
    default:
      return 0;
  }
}

static int part_write(vq_session* h, vq_xml* doc, const vq_defn_token* token) {
  switch (token->type) {
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_write(h, doc, token);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_write(h, doc, token);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_write(h, doc, token);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_write(h, doc, token);
    default:
      return 0;
  }
}

/* -1 for a type without token operations. */
static int part_compare(vq_session* h, vq_session* other, uint32_t type, const vq_defn_token* a,
                        const vq_defn_token* b, vq_zmei_item** items, uint32_t count,
                        uint32_t* level) {
  switch (type) {
    case VQ_DEFN_EXTRACTION:
      return vqi_extraction_defn_token_compare(h, other, a, b, items, count, level);
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_compare(h, other, a, b, items, count, level);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_compare(h, other, a, b, items, count, level);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_compare(h, other, a, b, items, count, level);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_compare(h, other, a, b, items, count, level);
    default:
      return -1;
  }
}

static int part_refs_check(vq_session* h, vq_session* other, uint32_t type,
                           const vq_defn_token* token, vq_zmei_item** items, uint32_t count,
                           uint32_t* flag) {
  switch (type) {
    case VQ_DEFN_EXTRACTION:
      return vqi_extraction_defn_token_refs_check(h, other, token, items, count, flag);
    case VQ_DEFN_GENDER:
      return vqi_gender_defn_token_refs_check(h, other, token, items, count, flag);
    case VQ_DEFN_MATCH:
      return vqi_match_defn_token_refs_check(h, other, token, items, count, flag);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_token_refs_check(h, other, token, items, count, flag);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_token_refs_check(h, other, token, items, count, flag);
    default:
      return -1;
  }
}

/* ======================================================================
** Library references
*/

/* The stub of (type, index) without loading it; none for -1 or an index
** the table does not hold. */
static vq_library_stub* library_stub(vq_session* h, uint32_t type, uint32_t index) {
  vq_library_stub* stub = nullptr;
  if (index == VQ_LIB_NO_INDEX) return nullptr;
  (void)vqi_library_get(h, type, index, &stub);
  return stub;
}

/* The registered name of (type, index); -800 / -802 / -603 of the library
** manager when it has none. */
static int library_name(vq_session* h, uint32_t type, uint32_t index, const char** name) {
  *name = "";
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc < 0) return rc;
  *name = stub->name;
  return 0;
}

/* Gives back one reference of (type, index); nothing for -1. The kind's
** unreference, which unloads the library at its last reference. */
static int library_unref(vq_session* h, uint32_t type, uint32_t index) {
  vq_library_stub* stub = library_stub(h, type, index);
  if (!stub) return 0;
  return type == VQ_LIB_SCHEME ? vqi_scheme_unref(h, stub) : vqi_regexlib_unref(h, stub);
}

/* One more reference of (type, index); nothing for -1. */
static int library_ref(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_LIB_NO_INDEX) return 0;
  return vqi_library_ref(h, type, index);
}

/* Registers (or re-uses) the regex library of the UTF-8 name; one
** reference more. 0 or a negative code (*index then VQ_LIB_NO_INDEX). */
static int token_regexlib_instantiate(vq_session* h, const char* name, uint32_t* index) {
  int rc = vqi_regexlib_instantiate(h, name, nullptr, index, 0);
  if (rc < 0) {
    *index = VQ_LIB_NO_INDEX;
    return rc;
  }
  return 0;
}

/* The scheme kind's argument block of a stub, or none. */
static const vq_scheme_library_arg* scheme_arg(const vq_library_stub* stub) {
  return stub ? reinterpret_cast<const vq_scheme_library_arg*>(stub->loader.arg) : nullptr;
}

/* Registers (or re-uses) the scheme instance of the UTF-8 name and options
** word (no match definition, sensitivity 0) through the scheme kind; one
** reference more. 0 or a negative code (*index then VQ_LIB_NO_INDEX). */
static int token_scheme_instantiate(vq_session* h, const char* name, uint32_t options,
                                    uint32_t* index) {
  int rc = vqi_scheme_instantiate(h, name, options, -1, 0, nullptr, 0, index);
  if (rc < 0) {
    *index = VQ_LIB_NO_INDEX;
    return rc;
  }
  return 0;
}

/* The effective options word of a scheme instance: the one it was
** registered with. */
static uint32_t scheme_options(vq_session* h, uint32_t index) {
  const vq_scheme_library_arg* arg = scheme_arg(library_stub(h, VQ_LIB_SCHEME, index));
  return arg ? arg->options : 0;
}

/* ======================================================================
** The record
*/

/*
** Sets the common defaults for type: data-type token index -1, empty name,
** no regex libraries, automatic uppercasing 1, no schemes, use separator 1,
** separator " ", format level 0, no type part; then the type part's
** initialisation (types 2, 6, 7, 9), whose failure is returned.
*/
int vqi_defn_token_init(vq_session* h, uint32_t type, vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  memset(token, 0, sizeof *token);
  token->type = type;
  token->datatype_token_index = VQ_DEFN_TOKEN_UNRESOLVED;
  token->automatic_uppercasing = 1;
  token->use_separator = 1;
  token->separator[0] = ' ';
  token->separator[1] = '\0';
  token->format_level = 0;
  token->part = nullptr;
  int rc = part_init(h, token);
  return rc < 0 ? rc : 0;
}

/*
** Releases the type part (types 2, 6, 7, 9) and both lists, giving back
** each library reference unless keep_refs, and leaves the record released:
** type VQ_DEFN_TOKEN_FREED, data-type token index -1, empty name, use
** separator 0, empty separator, format level 0. A zeroed record is
** accepted. The first failure of a release is returned; the record is
** released all the same.
*/
int vqi_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  int rc = 0;
  if (type_has_part(token->type)) rc = part_free(h, token, keep_refs);
  token->type = VQ_DEFN_TOKEN_FREED;
  token->datatype_token_index = VQ_DEFN_TOKEN_UNRESOLVED;
  token->name[0] = '\0';
  token->use_separator = 0;
  token->separator[0] = '\0';
  token->format_level = 0;
  int r2 = vqi_defn_token_regexlibs_release(h, token, keep_refs);
  int r3 = vqi_defn_token_schemes_release(h, token, keep_refs);
  if (rc >= 0) rc = r2 < 0 ? r2 : r3;
  return rc < 0 ? rc : 0;
}

/* Copies count u32 values into a new heap array (none for 0). */
static int u32_dup(const uint32_t* from, uint32_t count, uint32_t** out) {
  *out = nullptr;
  if (count == 0 || !from) return 0;
  *out = static_cast<uint32_t*>(malloc((size_t)count * sizeof **out));
  if (!*out) return VQ_E_MEMORY;
  memcpy(*out, from, (size_t)count * sizeof **out);
  return 0;
}

static int range_dup(const vq_sens_range* from, uint32_t count, vq_sens_range** out) {
  *out = nullptr;
  if (count == 0 || !from) return 0;
  *out = static_cast<vq_sens_range*>(malloc((size_t)count * sizeof **out));
  if (!*out) return VQ_E_MEMORY;
  memcpy(*out, from, (size_t)count * sizeof **out);
  return 0;
}

/*
** Copies src into dst. Whatever dst held is released first (its
** references given back unless no_refs), so dst must be initialised,
** released or zeroed. Copies type, data-type token index, name, automatic
** uppercasing, use separator, separator and format level; then the regex
** libraries (indexes, and ranges when src has them), the schemes (indexes,
** ranges, disable-phonetics values) and the type part. Each copied index
** takes one more reference unless no_refs. On failure dst is released
** (same flag) and the failure returned.
*/
int vqi_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                        uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!dst || !src) return VQ_E_ARG;
  assert(dst != src);
  (void)vqi_defn_token_free(h, dst, no_refs);
  dst->type = src->type;
  dst->datatype_token_index = src->datatype_token_index;
  memcpy(dst->name, src->name, sizeof dst->name);
  dst->automatic_uppercasing = src->automatic_uppercasing;
  dst->use_separator = src->use_separator;
  memcpy(dst->separator, src->separator, sizeof dst->separator);
  dst->format_level = src->format_level;
  dst->part = nullptr;

  int rc = u32_dup(src->regexlibs, src->regexlib_count, &dst->regexlibs);
  if (rc == 0) rc = range_dup(src->regexlib_ranges, src->regexlib_count, &dst->regexlib_ranges);
  /* The count grows with each reference taken, so a failure gives back
  ** exactly what was taken. */
  for (uint32_t i = 0; rc == 0 && i < src->regexlib_count; i++) {
    if (!no_refs) rc = library_ref(h, VQ_LIB_REGEX, dst->regexlibs[i]);
    if (rc == 0) dst->regexlib_count = i + 1;
  }
  if (rc == 0) rc = u32_dup(src->schemes, src->scheme_count, &dst->schemes);
  if (rc == 0) rc = range_dup(src->scheme_ranges, src->scheme_count, &dst->scheme_ranges);
  if (rc == 0)
    rc = u32_dup(src->scheme_disable_phonetics, src->scheme_count, &dst->scheme_disable_phonetics);
  for (uint32_t i = 0; rc == 0 && i < src->scheme_count; i++) {
    if (!no_refs) rc = library_ref(h, VQ_LIB_SCHEME, dst->schemes[i]);
    if (rc == 0) dst->scheme_count = i + 1;
  }
  if (rc == 0 && type_has_part(src->type)) rc = part_copy(h, dst, src, no_refs);
  if (rc < 0) {
    (void)vqi_defn_token_free(h, dst, no_refs);
    return rc;
  }
  return 0;
}

/*
** Stores name (cut to 320 bytes) and resolves the token's data-type token
** index against the definition's data type: a definition that is neither
** a parse nor an extraction definition, has no tokenizing definition and
** exactly one active token resolves the data type's own name to 0;
** otherwise the first data-type token whose text equals the name byte for
** byte gives its index. -100; -802 for a missing name, definition or
** token; -300 with message 86 for an empty name (nothing stored) or 87
** when no token matches (the name stays stored); the data type's failure.
*/
int vqi_defn_token_name_resolve(vq_session* h, const char* name, const vq_defn* defn,
                                vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!name || !token || !defn) return VQ_E_ARG;
  const char* type_name = vqi_defn_type_name_get(defn->type);
  if (!name[0])
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_TOKEN_NAME_EMPTY, type_name, defn->name, name);
  vqi_utf8_copy(token->name, name, sizeof token->name);

  vq_datatype* dt = nullptr;
  int rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
  if (rc < 0) return rc;
  if (defn->type != VQ_DEFN_PARSE && defn->type != VQ_DEFN_EXTRACTION &&
      defn->tokenize_defn_index == VQ_DEFN_NONE && defn->tokens.count == 1 &&
      strcmp(token->name, dt->name) == 0) {
    token->datatype_token_index = 0;
    return 0;
  }
  for (uint32_t i = 0; i < dt->token_count; i++) {
    if (strcmp(dt->tokens[i].text, token->name) == 0) {
      token->datatype_token_index = (int32_t)i;
      return 0;
    }
  }
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_TOKEN_NAME_UNKNOWN, token->name, dt->name, type_name,
                   defn->name);
}

/* ======================================================================
** Regex-library list
*/

/*
** Appends a regex-library entry: the name imported (at most 1024
** characters, -805; converted when flags has VQ_STR_CONVERT), the library
** registered, the range (low, high) stored. A token without a range array
** gets one, whose earlier entries have the range (0, 0). The arrays grow
** before the library is registered, so a failure leaves the list's
** entries as they were. The import's warning, 0, or a negative code.
*/
int vqi_defn_token_regexlib_append(vq_session* h, vq_defn_token* token, const char* name,
                                   uint32_t high, uint32_t low, uint32_t flags) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !name) return VQ_E_ARG;
  char text[VQ_IMPORT_NAME_BUFFER];
  int imported = vqi_string_import_name(h, name, text, flags);
  if (imported < 0) return imported;

  uint32_t n = token->regexlib_count;
  if (n == UINT32_MAX) return VQ_E_MEMORY;
  uint32_t* indexes =
      static_cast<uint32_t*>(realloc(token->regexlibs, ((size_t)n + 1) * sizeof *indexes));
  if (!indexes) return VQ_E_MEMORY;
  token->regexlibs = indexes;
  int fresh_ranges = token->regexlib_ranges == nullptr;
  vq_sens_range* ranges = fresh_ranges
                              ? static_cast<vq_sens_range*>(calloc((size_t)n + 1, sizeof *ranges))
                              : static_cast<vq_sens_range*>(realloc(
                                    token->regexlib_ranges, ((size_t)n + 1) * sizeof *ranges));
  if (!ranges) return VQ_E_MEMORY;
  token->regexlib_ranges = ranges;

  uint32_t index = VQ_LIB_NO_INDEX;
  int rc = token_regexlib_instantiate(h, text, &index);
  if (rc < 0) {
    if (fresh_ranges) {
      free(token->regexlib_ranges);
      token->regexlib_ranges = nullptr;
    }
    return rc;
  }
  token->regexlibs[n] = index;
  token->regexlib_ranges[n].low = low;
  token->regexlib_ranges[n].high = high;
  token->regexlib_count = n + 1;
  return imported > 0 ? imported : 0;
}

/*
** Replaces entry: when the imported name differs from the current
** library's name, the named library is registered into the slot and the
** old reference given back (in that order, so a failure leaves the entry
** as it was). When the token has ranges, the entry's range becomes (low,
** high). -100, -802, -800 for an entry at or past the count; the import's
** warning, 0 or a negative code.
*/
int vqi_defn_token_regexlib_replace(vq_session* h, vq_defn_token* token, uint32_t entry,
                                    const char* name, uint32_t high, uint32_t low, uint32_t flags) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !name) return VQ_E_ARG;
  if (entry >= token->regexlib_count) return VQ_E_RANGE;
  char text[VQ_IMPORT_NAME_BUFFER];
  int imported = vqi_string_import_name(h, name, text, flags);
  if (imported < 0) return imported;
  const char* current = "";
  (void)library_name(h, VQ_LIB_REGEX, token->regexlibs[entry], &current);
  if (strcmp(current, text) != 0) {
    uint32_t index = VQ_LIB_NO_INDEX;
    int rc = token_regexlib_instantiate(h, text, &index);
    if (rc < 0) return rc;
    uint32_t old = token->regexlibs[entry];
    token->regexlibs[entry] = index;
    (void)library_unref(h, VQ_LIB_REGEX, old);
  }
  if (token->regexlib_ranges) {
    token->regexlib_ranges[entry].low = low;
    token->regexlib_ranges[entry].high = high;
  }
  return imported > 0 ? imported : 0;
}

/* Gives back each regex-library reference (unless keep_refs), frees the
** list, count 0. The first failure of a release is returned. */
int vqi_defn_token_regexlibs_release(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  int rc = 0;
  for (uint32_t i = 0; !keep_refs && i < token->regexlib_count; i++) {
    int r = library_unref(h, VQ_LIB_REGEX, token->regexlibs[i]);
    if (rc == 0 && r < 0) rc = r;
  }
  free(token->regexlibs);
  free(token->regexlib_ranges);
  token->regexlibs = nullptr;
  token->regexlib_ranges = nullptr;
  token->regexlib_count = 0;
  return rc;
}

/* ======================================================================
** Scheme list
*/

/*
** Appends a scheme entry: the three arrays grow by one, the instance of
** the name (imported: at most 1024 characters; converted with
** VQ_STR_CONVERT) and options word is registered, the range (low, high)
** and the disable-phonetics value are stored. A failure leaves the
** entries as they were. The import's warning, 0 or a negative code.
*/
int vqi_defn_token_scheme_append(vq_session* h, vq_defn_token* token, const char* name,
                                 uint32_t options, uint32_t disable_phonetics, uint32_t high,
                                 uint32_t low, uint32_t flags) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !name) return VQ_E_ARG;
  char text[VQ_IMPORT_NAME_BUFFER];
  int imported = vqi_string_import_name(h, name, text, flags);
  if (imported < 0) return imported;

  uint32_t n = token->scheme_count;
  if (n == UINT32_MAX) return VQ_E_MEMORY;
  size_t grown = (size_t)n + 1;
  uint32_t* indexes = static_cast<uint32_t*>(realloc(token->schemes, grown * sizeof *indexes));
  if (!indexes) return VQ_E_MEMORY;
  token->schemes = indexes;
  vq_sens_range* ranges =
      static_cast<vq_sens_range*>(realloc(token->scheme_ranges, grown * sizeof *ranges));
  if (!ranges) return VQ_E_MEMORY;
  token->scheme_ranges = ranges;
  uint32_t* disable =
      static_cast<uint32_t*>(realloc(token->scheme_disable_phonetics, grown * sizeof *disable));
  if (!disable) return VQ_E_MEMORY;
  token->scheme_disable_phonetics = disable;

  uint32_t index = VQ_LIB_NO_INDEX;
  int rc = token_scheme_instantiate(h, text, options, &index);
  if (rc < 0) return rc;
  token->schemes[n] = index;
  token->scheme_ranges[n].low = low;
  token->scheme_ranges[n].high = high;
  token->scheme_disable_phonetics[n] = disable_phonetics;
  token->scheme_count = n + 1;
  return imported > 0 ? imported : 0;
}

/*
** The scheme name of entry (exported into name, VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER
** bytes) and its effective options word. -802 for missing outputs (before
** the handle is looked at) or token, -100, -800 for an entry at or past
** the count; the outputs are emptied and 0 first. The export's warning,
** 0 or a negative code.
*/
int vqi_defn_token_scheme_entry_get(vq_session* h, const vq_defn_token* token, uint32_t entry,
                                    uint32_t flags, char* name, uint32_t* options) {
  if (!name || !options) return VQ_E_ARG;
  vqi_string_export_clear(h, name);
  *options = 0;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  if (entry >= token->scheme_count) return VQ_E_RANGE;
  const char* current = "";
  int rc = library_name(h, VQ_LIB_SCHEME, token->schemes[entry], &current);
  if (rc < 0) return rc;
  rc = vqi_string_export_name(h, current, name, flags);
  if (rc < 0) return rc;
  *options = scheme_options(h, token->schemes[entry]);
  return rc;
}

/*
** Changes entry: when the imported name (compared over at most 16384
** bytes) or the options word differs from the current instance's, the
** instance of the new name and options is registered into the slot and
** the old reference given back (a failure leaves the entry as it was).
** The disable-phonetics value is stored unless it is -1; the range is
** left when high and low are both -1, else both are stored as given.
** -802, -100, -800; the import's warning, 0 or a negative code.
*/
int vqi_defn_token_scheme_entry_set(vq_session* h, vq_defn_token* token, uint32_t entry,
                                    const char* name, uint32_t options, uint32_t disable_phonetics,
                                    uint32_t high, uint32_t low, uint32_t flags) {
  if (!name) return VQ_E_ARG;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  if (entry >= token->scheme_count) return VQ_E_RANGE;
  const char* current = "";
  (void)library_name(h, VQ_LIB_SCHEME, token->schemes[entry], &current);
  uint32_t current_options = scheme_options(h, token->schemes[entry]);
  char text[VQ_IMPORT_NAME_BUFFER];
  int imported = vqi_string_import_name(h, name, text, flags);
  if (imported < 0) return imported;
  if (strcmp(current, text) != 0 || current_options != options) {
    uint32_t index = VQ_LIB_NO_INDEX;
    int rc = token_scheme_instantiate(h, text, options, &index);
    if (rc < 0) return rc;
    uint32_t old = token->schemes[entry];
    token->schemes[entry] = index;
    (void)library_unref(h, VQ_LIB_SCHEME, old);
  }
  if (disable_phonetics != UINT32_MAX) token->scheme_disable_phonetics[entry] = disable_phonetics;
  if (!(high == UINT32_MAX && low == UINT32_MAX)) {
    token->scheme_ranges[entry].high = high;
    token->scheme_ranges[entry].low = low;
  }
  return imported > 0 ? imported : 0;
}

/* Gives back each scheme reference (unless keep_refs), frees the three
** scheme arrays, count 0. The first failure of a release is returned. */
int vqi_defn_token_schemes_release(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  int rc = 0;
  for (uint32_t i = 0; !keep_refs && i < token->scheme_count; i++) {
    int r = library_unref(h, VQ_LIB_SCHEME, token->schemes[i]);
    if (rc == 0 && r < 0) rc = r;
  }
  free(token->schemes);
  free(token->scheme_ranges);
  free(token->scheme_disable_phonetics);
  token->schemes = nullptr;
  token->scheme_ranges = nullptr;
  token->scheme_disable_phonetics = nullptr;
  token->scheme_count = 0;
  return rc;
}

/* ======================================================================
** Separator
*/

/* Copies the separator into buffer (VQ_DEFN_TOKEN_SEP_GET_BUFFER bytes:
** at most 64 bytes of text and the widest terminator), converted to the
** session encoding with VQ_STR_CONVERT. The export's result. */
int vqi_defn_token_sep_get(vq_session* h, const vq_defn_token* token, char* buffer,
                           uint32_t flags) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !buffer) return VQ_E_ARG;
  return vqi_string_export(h, token->separator, buffer, VQ_DEFN_TOKEN_SEP_MAX, flags);
}

/* Stores at most 64 bytes of text as the separator (converted from the
** session encoding with VQ_STR_CONVERT); on a failed import the separator
** is unchanged. The import's result. */
int vqi_defn_token_sep_set(vq_session* h, vq_defn_token* token, const char* text, uint32_t flags) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !text) return VQ_E_ARG;
  char buffer[VQ_DEFN_TOKEN_SEP_BUFFER];
  int rc = vqi_string_import(h, text, buffer, VQ_DEFN_TOKEN_SEP_MAX, flags);
  if (rc < 0) return rc;
  memcpy(token->separator, buffer, sizeof token->separator);
  return rc;
}

int vqi_defn_token_use_sep_flag_get(vq_session* h, const vq_defn_token* token, uint32_t* flag) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token || !flag) return VQ_E_ARG;
  *flag = token->use_separator;
  return 0;
}

/* Stores the switch as given. */
int vqi_defn_token_use_sep_flag_set(vq_session* h, vq_defn_token* token, uint32_t flag) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!token) return VQ_E_ARG;
  token->use_separator = flag;
  return 0;
}

/* ======================================================================
** File form
*/

/* The document of the first include of doc whose document has the file
** type, or none. */
static const vq_xml* child_by_file_type(const vq_xml* doc, const char* file_type) {
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml* child = doc->includes[i].doc;
    if (child && strcmp(child->file_type, file_type) == 0) return child;
  }
  return nullptr;
}

/* The int field of column c of rec, 0 when it is not one. */
static uint32_t field_number(const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || !rec->fields || rec->fields[c].type != VQ_XML_TYPE_INT) return 0;
  return (uint32_t)rec->fields[c].number;
}

/* The string field of column c of rec, "" when it is none. */
static const char* field_text(const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || !rec->fields || rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text)
    return "";
  return rec->fields[c].text;
}

/* Both range columns, or neither (-1, -1). */
static void range_columns(const vq_xml* doc, int32_t* high, int32_t* low) {
  if (vqi_xml_col_index_get(doc, COL_HIGH, high) != 0 ||
      vqi_xml_col_index_get(doc, COL_LOW, low) != 0) {
    *high = -1;
    *low = -1;
  }
}

/* Reads the "Regexlibs" list of the token's document. Each failing entry
** is recorded (message 88) and passed over; the last failure is returned. */
static int regexlibs_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                          vq_defn_token* token) {
  const vq_xml* list = child_by_file_type(doc, VQ_TOKEN_REGEXLIBS);
  if (!list) return 0;
  int32_t high_col = -1, low_col = -1;
  range_columns(list, &high_col, &low_col);
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    const vq_xml_rec* rec = &list->records[r];
    if (!rec->key) continue;
    uint32_t high = VQ_DEFN_TOKEN_RANGE_HIGH_DEFAULT, low = VQ_DEFN_TOKEN_RANGE_LOW_DEFAULT;
    if (high_col >= 0) {
      high = field_number(rec, high_col);
      low = field_number(rec, low_col);
    }
    const char* name = rec->value ? rec->value : "";
    int rc = vqi_defn_token_regexlib_append(h, token, name, high, low, 0);
    if (rc < 0) {
      VQI_ERROR(h, rc, VQ_MSG_TOKEN_REGEXLIB, name, token->name, vqi_defn_type_name_get(defn->type),
                defn->name);
      last = rc;
    }
  }
  return last;
}

/* Reads the "Stdz Schemes" list of the token's document, building each
** entry's options word from its fields. Each failing entry is recorded
** (message 89) and passed over; the last failure is returned. */
static int schemes_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                        vq_defn_token* token) {
  const vq_xml* list = child_by_file_type(doc, VQ_TOKEN_SCHEMES);
  if (!list) return 0;
  int32_t high_col = -1, low_col = -1, type_col = -1, match_col = -1, case_col = -1,
          disable_col = -1, output_col = -1;
  range_columns(list, &high_col, &low_col);
  int has_match_col = vqi_xml_col_index_get(list, COL_MATCH_STDZ_TYPE, &match_col) == 0;
  if (!has_match_col) match_col = -1;
  if (vqi_xml_col_index_get(list, COL_CASE_INSENSITIVE, &case_col) != 0) case_col = -1;
  if (vqi_xml_col_index_get(list, COL_DISABLE, &disable_col) != 0) disable_col = -1;
  if (vqi_xml_col_index_get(list, COL_OUTPUT_CASE, &output_col) != 0) output_col = -1;
  if (vqi_xml_col_index_get(list, COL_STDZ_TYPE, &type_col) != 0) type_col = -1;
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    const vq_xml_rec* rec = &list->records[r];
    if (!rec->key) continue;
    uint32_t options = 0;
    if (strcmp(field_text(rec, type_col), "Element") == 0) options |= VQ_SCHEME_ELEMENT;
    if (strcmp(field_text(rec, match_col), "Element") == 0) options |= VQ_SCHEME_ELEMENT;
    if (strcmp(field_text(rec, case_col), "Yes") == 0) options |= VQ_SCHEME_CASE_INSENSITIVE;
    const char* output = field_text(rec, output_col);
    if (strcmp(output, "Upper") == 0)
      options |= VQ_SCHEME_OUTPUT_UPPER;
    else if (strcmp(output, "Lower") == 0)
      options |= VQ_SCHEME_OUTPUT_LOWER;
    else if (strcmp(output, "Proper") == 0)
      options |= VQ_SCHEME_OUTPUT_PROPER;
    if (defn->type == VQ_DEFN_MATCH && !has_match_col) options |= VQ_SCHEME_ELEMENT;
    uint32_t high = VQ_DEFN_TOKEN_RANGE_HIGH_DEFAULT, low = VQ_DEFN_TOKEN_RANGE_LOW_DEFAULT;
    if (high_col >= 0) {
      high = field_number(rec, high_col);
      low = field_number(rec, low_col);
    }
    uint32_t disable = disable_col >= 0 ? field_number(rec, disable_col) : 0;
    const char* name = rec->value ? rec->value : "";
    int rc = vqi_defn_token_scheme_append(h, token, name, options, disable, high, low, 0);
    if (rc < 0) {
      VQI_ERROR(h, rc, VQ_MSG_TOKEN_SCHEME, name, token->name, vqi_defn_type_name_get(defn->type),
                defn->name);
      last = rc;
    }
  }
  return last;
}

/*
** Fills an initialised token from the document embedded by include
** position of element, in this order: "Name" (resolved), "Automatic
** Uppercasing" (off only for the exact text "No"), the regex libraries,
** the schemes, "Use Separator" (Yes/Y on, No/N off, empty on, any other
** text -1), "Separator" (empty gives " ", else at most 64 bytes), then the
** type part (a warning it returns is dropped). The first failure ends the
** reading and is returned; a list's failing entries are recorded and
** passed over, and the list's last failure then ends the reading.
*/
int vqi_defn_token_read(vq_session* h, const vq_defn* defn, const vq_xml* element, int32_t position,
                        vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element || !token || position < 0 || position >= element->include_count ||
      !element->includes[position].doc)
    return VQ_E_ARG;
  const vq_xml* doc = element->includes[position].doc;

  int rc = vqi_defn_token_name_resolve(h, vqi_xml_getprop(h, doc, "Name"), defn, token);
  if (rc < 0) return rc;
  token->automatic_uppercasing =
      strcmp(vqi_xml_getprop(h, doc, "Automatic Uppercasing"), "No") != 0;
  rc = regexlibs_read(h, defn, doc, token);
  if (rc < 0) return rc;
  rc = schemes_read(h, defn, doc, token);
  if (rc < 0) return rc;
  int use = 1;
  if (vqi_xml_getprop_bool(h, doc, "Use Separator", 1, &use, nullptr) != 0) return VQ_E_GENERIC;
  token->use_separator = (uint32_t)use;
  const char* separator = vqi_xml_getprop(h, doc, "Separator");
  if (!separator[0]) separator = " ";
  vqi_utf8_copy(token->separator, separator, sizeof token->separator);
  rc = part_read(h, defn, doc, token);
  return rc < 0 ? rc : 0;
}

/* The "Regexlibs" document of the token: no key, the library's name as
** value, fields high and low ((0, 0) without ranges). */
static int regexlibs_write(vq_session* h, vq_xml* doc, const vq_defn_token* token) {
  vq_xml* list = nullptr;
  int rc = vqi_xml_create(h, VQ_TOKEN_REGEXLIBS, VQ_TOKEN_LIST_VERSION, &list);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, list, COL_HIGH, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_LOW, VQ_XML_TYPE_INT);
  for (uint32_t i = 0; rc >= 0 && i < token->regexlib_count; i++) {
    const char* name = "";
    rc = library_name(h, VQ_LIB_REGEX, token->regexlibs[i], &name);
    if (rc < 0) break;
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_INT;
    fields[0].number = token->regexlib_ranges ? (int32_t)token->regexlib_ranges[i].high : 0;
    fields[1].type = VQ_XML_TYPE_INT;
    fields[1].number = token->regexlib_ranges ? (int32_t)token->regexlib_ranges[i].low : 0;
    rc = vqi_xml_addrec(h, list, nullptr, name, fields);
  }
  if (rc >= 0) rc = vqi_xml_addref(h, doc, VQ_TOKEN_REGEXLIBS, VQ_XML_REF_EMBEDDED, list);
  if (rc < 0) vqx_xml_free(h, list);
  return rc < 0 ? rc : 0;
}

/* "Element" or "Phrase". */
static const char* stdz_type_text(uint32_t options) {
  return (options & VQ_SCHEME_ELEMENT) ? "Element" : "Phrase";
}

/* "Upper" over "Lower" over "Proper", else "Exact". */
static const char* output_case_text(uint32_t options) {
  if (options & VQ_SCHEME_OUTPUT_UPPER) return "Upper";
  if (options & VQ_SCHEME_OUTPUT_LOWER) return "Lower";
  if (options & VQ_SCHEME_OUTPUT_PROPER) return "Proper";
  return "Exact";
}

/* The "Stdz Schemes" document of the token. Match definitions write "Stdz
** Type" as "Phrase" and, from version 9.6 on, the scheme kind in "Match
** Stdz Type". */
static int schemes_write(vq_session* h, const vq_defn* defn, vq_xml* doc,
                         const vq_defn_token* token) {
  int is_match = defn->type == VQ_DEFN_MATCH;
  uint32_t recent = 0;
  if (is_match) (void)vqi_version_compare(MATCH_STDZ_TYPE_VERSION, defn->version, &recent);
  int match_col = is_match && recent;
  vq_xml* list = nullptr;
  int rc = vqi_xml_create(h, VQ_TOKEN_SCHEMES, VQ_TOKEN_LIST_VERSION, &list);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, list, COL_STDZ_TYPE, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_CASE_INSENSITIVE, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_DISABLE, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_HIGH, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_LOW, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, COL_OUTPUT_CASE, VQ_XML_TYPE_STRING);
  if (rc >= 0 && match_col) rc = vqi_xml_addcol(h, list, COL_MATCH_STDZ_TYPE, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc >= 0 && i < token->scheme_count; i++) {
    const char* name = "";
    rc = library_name(h, VQ_LIB_SCHEME, token->schemes[i], &name);
    if (rc < 0) break;
    uint32_t options = scheme_options(h, token->schemes[i]);
    vq_xml_field fields[7];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = const_cast<char*>(is_match ? "Phrase" : stdz_type_text(options));
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = const_cast<char*>((options & VQ_SCHEME_CASE_INSENSITIVE) ? "Yes" : "No");
    fields[2].type = VQ_XML_TYPE_INT;
    fields[2].number = (int32_t)token->scheme_disable_phonetics[i];
    fields[3].type = VQ_XML_TYPE_INT;
    fields[3].number = (int32_t)token->scheme_ranges[i].high;
    fields[4].type = VQ_XML_TYPE_INT;
    fields[4].number = (int32_t)token->scheme_ranges[i].low;
    fields[5].type = VQ_XML_TYPE_STRING;
    fields[5].text = const_cast<char*>(output_case_text(options));
    fields[6].type = VQ_XML_TYPE_STRING;
    fields[6].text = const_cast<char*>(stdz_type_text(options));
    rc = vqi_xml_addrec(h, list, nullptr, name, fields);
  }
  if (rc >= 0) rc = vqi_xml_addref(h, doc, VQ_TOKEN_SCHEMES, VQ_XML_REF_EMBEDDED, list);
  if (rc < 0) vqx_xml_free(h, list);
  return rc < 0 ? rc : 0;
}

/*
** Adds the token's document to parent: an active token as "Token" (a
** gender-analysis one with the file type "Parse Substring"), version
** "7.0"; a shelved one as "Shelved Token", version "9.5". It holds "Name",
** "Automatic Uppercasing", in "Properties" 9.0 "Use Separator" and
** "Separator", the regex libraries (not for an empty list, nor for a
** gender-analysis token below format level 9), the schemes (not for an
** empty list) and the type part's settings. On failure the token's
** document is freed. 0 or the first failure.
*/
int vqi_defn_token_write(vq_session* h, const vq_defn* defn, vq_xml* parent, uint32_t position,
                         const vq_defn_token* token, uint32_t shelved) {
  (void)position;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !parent || !token) return VQ_E_ARG;
  const char* file_type = shelved                        ? VQ_TOKEN_SHELVED_FILE_TYPE
                          : defn->type == VQ_DEFN_GENDER ? VQ_TOKEN_GENDER_FILE_TYPE
                                                         : VQ_TOKEN_FILE_TYPE;
  const char* version = shelved ? VQ_TOKEN_SHELVED_FILE_VERSION : VQ_TOKEN_FILE_VERSION;
  const char* include = shelved ? VQ_TOKEN_SHELVED_FILE_TYPE : VQ_TOKEN_FILE_TYPE;
  vq_xml* doc = nullptr;
  int rc = vqi_xml_create(h, file_type, version, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_addprop(h, doc, "Name", token->name);
  if (rc >= 0)
    rc =
        vqi_xml_addprop_bool(h, doc, "Automatic Uppercasing", token->automatic_uppercasing != 0, 0);
  if (rc >= 0)
    rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_TOKEN_PROPS_VERSION, "Use Separator",
                                        token->use_separator != 0, 0);
  if (rc >= 0)
    rc = vqi_xml_addprop_versioned(h, doc, VQ_TOKEN_PROPS_VERSION, "Separator", token->separator);
  if (rc >= 0 && token->regexlib_count > 0 &&
      !(defn->type == VQ_DEFN_GENDER && token->format_level < 9))
    rc = regexlibs_write(h, doc, token);
  if (rc >= 0 && token->scheme_count > 0) rc = schemes_write(h, defn, doc, token);
  if (rc >= 0 && type_has_part(token->type)) rc = part_write(h, doc, token);
  if (rc >= 0) rc = vqi_xml_addref(h, parent, include, VQ_XML_REF_EMBEDDED, doc);
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  return 0;
}

/* ======================================================================
** Comparison between two knowledge bases
*/

/* Raises *level to value. */
static void level_raise(uint32_t* level, uint32_t value) {
  if (value > *level) *level = value;
}

/* Whether two range arrays differ: one side only, or a different value. */
static int ranges_differ(const vq_sens_range* a, const vq_sens_range* b, uint32_t i) {
  if (!a != !b) return 1;
  if (!a) return 0;
  return a[i].low != b[i].low || a[i].high != b[i].high;
}

/* Raises *level to 2 when a library of list (held by b) is being copied
** under a new name into a's locale. */
static int list_items_check(vq_session* a, vq_session* b, uint32_t type, const uint32_t* list,
                            uint32_t count, vq_zmei_item** items, uint32_t item_count,
                            uint32_t* level) {
  for (uint32_t i = 0; i < count; i++) {
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(b, a, list[i], type, items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) level_raise(level, 2);
  }
  return 0;
}

/*
** The difference level of token a (in h's knowledge base) and token b (in
** other's): 0 same, 1 different, 2 conflicting. It starts at 0 and only
** rises: different counts, switches or separators give 1; library pairs
** give the library comparison's level; libraries of b that are being
** copied under a new name, when the counts differ, give 2; then the type
** part's level (types 1, 2, 6, 7, 9; -1 for any other type). A negative
** result of any step is returned at once.
*/
int vqi_defn_token_zmei_compare(vq_session* h, vq_session* other, const vq_defn_token* a,
                                const vq_defn_token* b, uint32_t type, vq_zmei_item** items,
                                uint32_t item_count, uint32_t* level) {
  if (!h || !other) return VQ_E_NULL_HANDLE;
  if (!a || !b || !level) return VQ_E_ARG;
  *level = 0;
  if (a->regexlib_count != b->regexlib_count || a->scheme_count != b->scheme_count ||
      a->automatic_uppercasing != b->automatic_uppercasing ||
      a->use_separator != b->use_separator || strcmp(a->separator, b->separator) != 0)
    level_raise(level, 1);

  int rc = 0;
  if (a->regexlib_count != b->regexlib_count) {
    rc = list_items_check(h, other, VQ_LIB_REGEX, b->regexlibs, b->regexlib_count, items,
                          item_count, level);
  } else {
    for (uint32_t i = 0; rc == 0 && i < a->regexlib_count; i++) {
      uint32_t one = 0;
      rc = vqi_library_zmei_compare(h, other, a->regexlibs[i], b->regexlibs[i], VQ_LIB_REGEX, items,
                                    item_count, &one);
      level_raise(level, one);
      if (ranges_differ(a->regexlib_ranges, b->regexlib_ranges, i)) level_raise(level, 1);
    }
  }
  if (rc < 0) return rc;

  if (a->scheme_count != b->scheme_count) {
    rc = list_items_check(h, other, VQ_LIB_SCHEME, b->schemes, b->scheme_count, items, item_count,
                          level);
  } else {
    for (uint32_t i = 0; rc == 0 && i < a->scheme_count; i++) {
      uint32_t one = 0;
      rc = vqi_library_zmei_compare(h, other, a->schemes[i], b->schemes[i], VQ_LIB_SCHEME, items,
                                    item_count, &one);
      level_raise(level, one);
      if (ranges_differ(a->scheme_ranges, b->scheme_ranges, i) ||
          a->scheme_disable_phonetics[i] != b->scheme_disable_phonetics[i])
        level_raise(level, 1);
    }
  }
  if (rc < 0) return rc;

  uint32_t part_level = *level;
  rc = part_compare(h, other, type, a, b, items, item_count, &part_level);
  if (rc < 0) return rc;
  level_raise(level, part_level);
  return 0;
}

/*
** *flag 1 when a scheme of the token, or a library of its type part, is
** among the metadata items being copied under a new name into other's
** locale. The common regex-library list is not looked at. -1 for a type
** without token operations.
*/
int vqi_defn_token_zmei_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                   uint32_t type, vq_zmei_item** items, uint32_t item_count,
                                   uint32_t* flag) {
  if (!h || !other) return VQ_E_NULL_HANDLE;
  if (!token || !flag) return VQ_E_ARG;
  *flag = 0;
  for (uint32_t i = 0; i < token->scheme_count; i++) {
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(h, other, token->schemes[i], VQ_LIB_SCHEME, items,
                                         item_count, &hit);
    if (rc < 0) return rc;
    if (hit) *flag = 1;
  }
  uint32_t part_flag = 0;
  int rc = part_refs_check(h, other, type, token, items, item_count, &part_flag);
  if (rc < 0) return rc;
  if (part_flag) *flag = 1;
  return 0;
}

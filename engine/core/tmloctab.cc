/*
** This file implements the engine's locale catalogue: the constant table
** of the 511 locales (rows in tmloctab_data.inc), the lookups by code, ISO
** name and description, the roots and ancestry of a locale, the names of
** locale files, and the back ends of the locale exports that need only the
** catalogue. Loading locales into a knowledge base is the loader's; this
** module keeps no state and needs no lock. See vqi_locale_table.h.
**
** Tested by locale_table_test.cc.
*/
#include "vqi_locale_table.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmloctab";

const vq_locale_desc vqi_locale_table[VQ_LOCALE_COUNT] = {
#include "tmloctab_data.inc"
};

/* ======================================================================
** Rows by code
*/

/*
** Row indexes in the order of their codes, built once on first use (the
** initialisation of a local static runs once even with several threads).
*/
static const uint16_t* code_order(void) {
  static uint16_t order[VQ_LOCALE_COUNT];
  static const int built = [] {
    for (uint16_t i = 0; i < VQ_LOCALE_COUNT; i++) order[i] = i;
    qsort(order, VQ_LOCALE_COUNT, sizeof order[0], [](const void* a, const void* b) {
      uint32_t x = vqi_locale_table[*(const uint16_t*)a].code;
      uint32_t y = vqi_locale_table[*(const uint16_t*)b].code;
      return x < y ? -1 : x > y ? 1 : 0;
    });
    return 1;
  }();
  (void)built;
  return order;
}

/* The row index of a code (binary search of the code order), or -1. */
int32_t vqi_locale_index_get_by_code(int32_t code) {
  if (code < 0) return -1;
  const uint16_t* order = code_order();
  uint32_t lo = 0, hi = VQ_LOCALE_COUNT;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t at = vqi_locale_table[order[mid]].code;
    if (at == (uint32_t)code) return order[mid];
    if (at < (uint32_t)code)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

/* The row of a code, or NULL when the catalogue has no such code. */
const vq_locale_desc* vqi_locale_desc_get_by_code(int32_t code) {
  int32_t index = vqi_locale_index_get_by_code(code);
  return index < 0 ? NULL : &vqi_locale_table[index];
}

/* 1 when the code is one of the catalogue's, else 0. */
int vqi_locale_code_is_valid(int32_t code) { return vqi_locale_index_get_by_code(code) >= 0; }

/* 1 when the code is one of the six roots, else 0. */
int vqi_locale_is_root(int32_t code) {
  switch (code) {
    case VQ_LOCALE_ROOT_LATIN1:
    case VQ_LOCALE_ROOT_LATIN2:
    case VQ_LOCALE_ROOT_THAI:
    case VQ_LOCALE_ROOT_CYRILLIC:
    case VQ_LOCALE_ROOT_LATIN5:
    case VQ_LOCALE_ROOT_GLOBAL:
      return 1;
    default:
      return 0;
  }
}

/* ======================================================================
** Lookups
*/

/*
** *code = the code of the row whose ISO name is exactly iso_name (byte for
** byte: "enusa" is not "ENUSA"); 0. Not found: *code = -1 and -802,
** recorded with message 1470 and the name.
*/
int vqi_locale_code_get_by_iso_name(vq_session* h, const char* iso_name, int32_t* code) {
  assert(code);
  *code = VQ_LOCALE_NONE;
  if (iso_name != NULL) {
    uint32_t lo = 0, hi = VQ_LOCALE_COUNT;
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      int cmp = strcmp(vqi_locale_table[mid].iso_name, iso_name);
      if (cmp == 0) {
        *code = (int32_t)vqi_locale_table[mid].code;
        return VQ_OK;
      }
      if (cmp < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
  }
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_ISO_UNKNOWN, iso_name ? iso_name : "");
}

/*
** *code = the code of the first row, in table order, whose description is
** exactly the text; 0. Not found: *code = -1 and -802, recorded with
** message 1471 and the text.
*/
int vqi_locale_code_get_by_description(vq_session* h, const char* description, int32_t* code) {
  assert(code);
  *code = VQ_LOCALE_NONE;
  if (description != NULL) {
    for (uint32_t i = 0; i < VQ_LOCALE_COUNT; i++) {
      if (strcmp(vqi_locale_table[i].description, description) == 0) {
        *code = (int32_t)vqi_locale_table[i].code;
        return VQ_OK;
      }
    }
  }
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_DESC_UNKNOWN, description ? description : "");
}

/* Records the unknown code with message 144; -802. */
static int unknown_code(vq_session* h, int32_t code) {
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
}

/*
** The ISO name of a code into iso_name (VQ_LOCALE_ISO_BUFFER bytes); 0. An
** unknown code leaves it empty and gives -802, recorded with message 144.
*/
int vqi_locale_iso_name_get_by_code(vq_session* h, int32_t code, char* iso_name) {
  assert(iso_name);
  vqi_string_export_clear(h, iso_name);
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (row == NULL) return unknown_code(h, code);
  vqi_strlcpy(iso_name, row->iso_name, VQ_LOCALE_ISO_BUFFER);
  return VQ_OK;
}

/*
** The description of a code into description (VQ_LOCALE_DESC_BUFFER
** bytes); 0. An unknown code leaves it empty and gives -802, recorded with
** message 144.
*/
int vqi_locale_description_get_by_code(vq_session* h, int32_t code, char* description) {
  assert(description);
  vqi_string_export_clear(h, description);
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (row == NULL) return unknown_code(h, code);
  vqi_strlcpy(description, row->description, VQ_LOCALE_DESC_BUFFER);
  return VQ_OK;
}

/*
** *encoding = the default encoding of a code; 0. An unknown code gives -1
** and -802, recorded with message 144.
*/
int vqi_locale_encoding_get_by_code(vq_session* h, int32_t code, int32_t* encoding) {
  assert(encoding);
  *encoding = -1;
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (row == NULL) return unknown_code(h, code);
  *encoding = (int32_t)row->encoding;
  return VQ_OK;
}

/*
** The four ancestor columns of a code; any out-pointer may be NULL. An
** unknown code sets the given ones to -1 and gives -802 without recording
** anything (the callers say what was not found).
*/
int vqi_locale_ancestors_get(vq_session* h, int32_t code, int32_t* parent, int32_t* second,
                             int32_t* third, int32_t* step_parent) {
  (void)h;
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (parent) *parent = row ? row->parent : VQ_LOCALE_NONE;
  if (second) *second = row ? row->second : VQ_LOCALE_NONE;
  if (third) *third = row ? row->third : VQ_LOCALE_NONE;
  if (step_parent) *step_parent = row ? row->step_parent : VQ_LOCALE_NONE;
  return row ? VQ_OK : VQ_E_ARG;
}

/* ======================================================================
** Locale file names
*/

/* 1 when text ends in suffix. */
static int ends_with(const char* text, size_t len, const char* suffix) {
  size_t n = strlen(suffix);
  return len >= n && memcmp(text + len - n, suffix, n) == 0;
}

/*
** The file name of a locale: its ISO name lower-cased with the plain rules
** of ENUSA, with ".loc" appended unless it already ends in ".loc" or
** ".tmd" ("ENUSA" gives "enusa.loc", "ENUSA.LOC" "enusa.loc"). file_name
** holds size bytes. 0; -805 (and an empty name) when the result does not
** fit, -802 for a missing name or buffer.
*/
int vqi_locale_file_name_get(vq_session* h, const char* iso_name, char* file_name,
                             uint32_t size) {
  if (file_name == NULL || size == 0) return VQ_E_ARG;
  file_name[0] = '\0';
  if (iso_name == NULL) return VQ_E_ARG;
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  if (strlen(iso_name) >= sizeof name) return VQ_E_NAME_TOO_LONG;
  vqi_strlcpy(name, iso_name, sizeof name);
  vqi_lower_by_locale(h, name, VQ_LOCALE_CODE_ENUSA, sizeof name);
  size_t len = strlen(name);
  const char* suffix = ends_with(name, len, ".loc") || ends_with(name, len, ".tmd") ? "" : ".loc";
  if (len + strlen(suffix) >= size) return VQ_E_NAME_TOO_LONG;
  memcpy(file_name, name, len);
  strcpy(file_name + len, suffix);
  return VQ_OK;
}

/*
** The ISO name of a locale file name: the name upper-cased with the plain
** rules of ENUSA; when that ends in ".LOC" the ISO name is the rest before
** it, else it is empty ("enusa.loc" gives "ENUSA", "enusa.tmd" ""). The
** ISO name holds size bytes. 0; -805 (and an empty name) when it does not
** fit, -600 when no memory is left for the casing, -802 for a missing name
** or buffer.
*/
int vqi_locale_iso_name_from_file_name(vq_session* h, const char* file_name, char* iso_name,
                                       uint32_t size) {
  if (iso_name == NULL || size == 0) return VQ_E_ARG;
  iso_name[0] = '\0';
  if (file_name == NULL) return VQ_E_ARG;
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  if (strlen(file_name) >= sizeof name) return VQ_E_NAME_TOO_LONG;
  vqi_strlcpy(name, file_name, sizeof name);
  int rc = vqi_upper_by_locale(h, name, VQ_LOCALE_CODE_ENUSA, sizeof name);
  if (rc < 0) return rc;
  size_t len = strlen(name);
  if (!ends_with(name, len, ".LOC")) return VQ_OK;
  len -= 4;
  if (len >= size) return VQ_E_NAME_TOO_LONG;
  memcpy(iso_name, name, len);
  iso_name[len] = '\0';
  return VQ_OK;
}

/* ======================================================================
** Back ends of the catalogue exports. The frame has checked the handle
** and the pointer arguments marked in the export table. ISO names are
** exported with VQ_LOCALE_ISO_MAX bytes and descriptions with
** VQ_LOCALE_DESC_MAX, each followed by the session encoding's terminator.
*/

/* The first positive of two results, when neither is negative. */
static int first_warning(int a, int b) { return a > 0 ? a : b; }

/* *count = the number of catalogue rows, 511. */
int vqx_supported_locale_count_get(vq_session* handle, uint32_t* count) {
  (void)handle;
  *count = VQ_LOCALE_COUNT;
  return VQ_OK;
}

/* *locale = the code of row index; -800 and -1 for an index of 511 or more. */
int vqx_supported_locale_code_get(vq_session* handle, uint32_t index, int32_t* locale) {
  (void)handle;
  *locale = VQ_LOCALE_NONE;
  if (index >= VQ_LOCALE_COUNT) return VQ_E_RANGE;
  *locale = (int32_t)vqi_locale_table[index].code;
  return VQ_OK;
}

/*
** The ISO name and the description of row index, exported to the caller;
** -800 for an index of 511 or more. Otherwise 0, the first positive result
** of the two exports, or the first negative one.
*/
int vqx_supported_locale_info_get(vq_session* handle, uint32_t index, char* iso_code_name,
                                  char* description) {
  if (index >= VQ_LOCALE_COUNT) return VQ_E_RANGE;
  const vq_locale_desc* row = &vqi_locale_table[index];
  int iso_rc = vqi_string_export(handle, row->iso_name, iso_code_name, VQ_LOCALE_ISO_MAX,
                                 VQ_STR_CONVERT);
  if (iso_rc < 0) return iso_rc;
  int desc_rc = vqi_string_export(handle, row->description, description, VQ_LOCALE_DESC_MAX,
                                  VQ_STR_CONVERT);
  if (desc_rc < 0) return desc_rc;
  return first_warning(iso_rc, desc_rc);
}

/*
** *parent = the parent column of a code; an unknown code gives -1 and
** -802, recorded with message 144.
*/
int vqx_supported_locale_parent_get(vq_session* handle, int32_t code, int32_t* parent) {
  if (vqi_locale_ancestors_get(handle, code, parent, NULL, NULL, NULL) < 0)
    return unknown_code(handle, code);
  return VQ_OK;
}

/*
** *locale = the code of an ISO name (imported with VQ_LOCALE_ISO_MAX
** bytes); the import's error, or -802 (message 1470) and -1 when the
** catalogue lacks the name. Otherwise 0 or the import's warning.
*/
int vqx_locale_code_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* locale) {
  *locale = VQ_LOCALE_NONE;
  char name[VQ_LOCALE_ISO_MAX + 1];
  int imported = vqi_string_import(handle, iso_name, name, VQ_LOCALE_ISO_MAX, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  int rc = vqi_locale_code_get_by_iso_name(handle, name, locale);
  return rc < 0 ? rc : imported;
}

/*
** *locale = the code of a description (imported with VQ_LOCALE_DESC_MAX
** bytes); the import's error, or -802 (message 1471) and -1 when the
** catalogue lacks it. Otherwise 0 or the import's warning.
*/
int vqx_locale_code_get_by_description(vq_session* handle, const char* desc, int32_t* locale) {
  *locale = VQ_LOCALE_NONE;
  char text[VQ_LOCALE_DESC_MAX + 1];
  int imported = vqi_string_import(handle, desc, text, VQ_LOCALE_DESC_MAX, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  int rc = vqi_locale_code_get_by_description(handle, text, locale);
  return rc < 0 ? rc : imported;
}

/*
** The ISO name of a code exported into name; an unknown code leaves it
** empty and gives -802 (message 144). Otherwise the export's result.
*/
int vqx_locale_iso_name_get_by_code(vq_session* handle, int32_t code, char* name) {
  vqi_string_export_clear(handle, name);
  char iso[VQ_LOCALE_ISO_BUFFER];
  int rc = vqi_locale_iso_name_get_by_code(handle, code, iso);
  if (rc < 0) return rc;
  return vqi_string_export(handle, iso, name, VQ_LOCALE_ISO_MAX, VQ_STR_CONVERT);
}

/*
** The description of a code exported into desc; an unknown code leaves it
** empty and gives -802 (message 144). Otherwise the export's result.
*/
int vqx_locale_description_get_by_code(vq_session* handle, int32_t code, char* desc) {
  vqi_string_export_clear(handle, desc);
  char text[VQ_LOCALE_DESC_BUFFER];
  int rc = vqi_locale_description_get_by_code(handle, code, text);
  if (rc < 0) return rc;
  return vqi_string_export(handle, text, desc, VQ_LOCALE_DESC_MAX, VQ_STR_CONVERT);
}

/*
** The code and the four ancestor columns of an ISO name (imported with 21
** bytes); each out-pointer may be NULL. An unknown name sets the given
** ones to -1 and gives -802 (message 1470). Otherwise 0 or the import's
** warning.
*/
int vqx_locale_ancestry_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* code,
                                        int32_t* parent, int32_t* second, int32_t* third,
                                        int32_t* step_parent) {
  int32_t found = VQ_LOCALE_NONE;
  char name[VQ_LOCALE_ISO_BUFFER + 1];
  int rc = vqi_string_import(handle, iso_name, name, VQ_LOCALE_ISO_BUFFER, VQ_STR_CONVERT);
  int imported = rc;
  if (rc >= 0) rc = vqi_locale_code_get_by_iso_name(handle, name, &found);
  if (code) *code = found;
  /* With found -1 (none) the columns come back as -1 too. */
  (void)vqi_locale_ancestors_get(handle, found, parent, second, third, step_parent);
  return rc < 0 ? rc : imported;
}

/*
** Writes into stepchildren, in table order, the code of every row whose
** step parent is code, and their number into *count. The caller's array
** holds as many codes as the code has step children (at most 510). An
** unknown code gives count 0 and -802 (message 144).
*/
int vqx_locale_step_children_get(vq_session* handle, int32_t code, int32_t* stepchildren,
                                 uint32_t* count) {
  *count = 0;
  if (!vqi_locale_code_is_valid(code)) return unknown_code(handle, code);
  uint32_t n = 0;
  for (uint32_t i = 0; i < VQ_LOCALE_COUNT; i++) {
    if (vqi_locale_table[i].step_parent == code) {
      assert(n < VQ_LOCALE_COUNT - 1);
      stepchildren[n++] = (int32_t)vqi_locale_table[i].code;
    }
  }
  *count = n;
  return VQ_OK;
}

/*
** The file name of an ISO name (imported with VQ_LOCALE_ISO_MAX bytes),
** exported into the caller's buffer of VQ_EXPORT_NAME_BUFFER bytes. The
** ISO name need not be in the catalogue. 0 or the first positive result of
** the import and the export; otherwise the first failure.
*/
int vqx_locale_get_file_name(vq_session* handle, const char* iso_name, char* filename) {
  vqi_string_export_clear(handle, filename);
  char name[VQ_LOCALE_ISO_MAX + 1];
  int imported = vqi_string_import(handle, iso_name, name, VQ_LOCALE_ISO_MAX, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = vqi_locale_file_name_get(handle, name, file, sizeof file);
  if (rc < 0) return rc;
  rc = vqi_string_export_name(handle, file, filename, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  return first_warning(imported, rc);
}

/*
** The ISO name of a locale file name (imported as a name: at most 1024
** characters, -805 beyond), exported with VQ_LOCALE_ISO_MAX bytes (a
** longer one is cut); empty when the name does not end in ".loc" in any
** case. 0 or the first positive result of the import and the export;
** otherwise the first failure.
*/
int vqx_locale_get_iso_name_from_filename(vq_session* handle, const char* filename,
                                          char* iso_name) {
  vqi_string_export_clear(handle, iso_name);
  char name[VQ_IMPORT_NAME_BUFFER];
  int imported = vqi_string_import_name(handle, filename, name, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  char iso[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = vqi_locale_iso_name_from_file_name(handle, name, iso, sizeof iso);
  if (rc < 0) return rc;
  rc = vqi_string_export(handle, iso, iso_name, VQ_LOCALE_ISO_MAX, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  return first_warning(imported, rc);
}

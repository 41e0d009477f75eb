/*
** Scheme libraries: the scheme record kept with a stub, registration of
** scheme instances with the library manager and their matchers, loading
** and unloading, reading and writing scheme documents, the preparation of
** the entries (match codes, upper-casing, sorting, duplicates, groups) and
** the exact lookups. See vqi_scheme.h.
**
** Texts of an entry belong to the scheme: a loaded scheme keeps them in its
** one text pool, a scheme held in memory as heap pieces. A scheme that is
** loaded and then edited (a merge) may hold both; a text is freed only
** when it lies outside the pool.
**
** Tested by scheme_test.cc.
*/
#include "vqi_scheme.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "syschar.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmscheme";

/* Properties of a scheme document. */
#define PROP_STD_TYPE "std_type"
#define PROP_CASE "Case Insensitive"
#define PROP_TRIM "Trim Whitespace"
#define PROP_MDEF "Match Definition"
#define PROP_SENS "Sensitivity"
#define PROP_DUPLICATES "Allow Duplicates"
#define PROP_CHOPPER "Chopper"

/* ======================================================================
** The record
*/

/* The scheme record of a stub (none before one was made). */
vq_scheme* vqi_scheme_data(const vq_library_stub* stub) {
  return (vq_scheme*)vqi_libkind_data(stub);
}

/* 1 when p is a heap piece of the scheme rather than a text of its pool. */
static int text_owned(const vq_scheme* s, const char* p) {
  if (!p) return 0;
  if (s->text_pool && p >= s->text_pool && p < s->text_pool + s->text_pool_size) return 0;
  return 1;
}

/* Frees an entry's texts and match code; pool texts are left alone. */
void vqi_scheme_entry_free(vq_scheme* s, vq_scheme_entry* e) {
  if (text_owned(s, e->data)) free(e->data);
  if (text_owned(s, e->standard)) free(e->standard);
  free(e->match_code);
  e->data = e->standard = e->match_code = NULL;
  e->group = 0;
}

/*
** Frees every entry, the text pool and the array, unloads the chopper and
** resets the options word, counts, sorted flag and match definition. The
** vault and locale information stay. 0.
*/
int vqi_scheme_contents_free(vq_session* h, vq_scheme* s) {
  if (!s) return 0;
  for (uint32_t i = 0; s->entries && i < s->count; i++) vqi_scheme_entry_free(s, &s->entries[i]);
  free(s->entries);
  free(s->text_pool);
  s->entries = NULL;
  s->text_pool = NULL;
  s->text_pool_size = 0;
  s->capacity = s->count = 0;
  s->sorted = 0;
  s->options = 0;
  if (s->chopper != VQ_SCHEME_NO_CHOPPER) vqi_scheme_chopper_drop(h, s->chopper);
  s->chopper = VQ_SCHEME_NO_CHOPPER;
  s->mdef = VQ_SCHEME_NO_MDEF;
  s->mdef_name[0] = 0;
  s->sensitivity = 0;
  return 0;
}

/* Makes the stub's record when it has none, else empties it: no entries,
** no chopper, no match definition, vault and locale information cleared.
** 0 or -600. */
int vqi_scheme_data_init(vq_session* h, vq_library_stub* stub) {
  assert(stub != NULL);
  vq_scheme* s = vqi_scheme_data(stub);
  if (!s) {
    s = (vq_scheme*)calloc(1, sizeof *s);
    if (!s) return VQ_E_MEMORY;
    s->chopper = VQ_SCHEME_NO_CHOPPER;
    vqi_libkind_data_set(stub, s);
  }
  vqi_scheme_contents_free(h, s);
  vqi_vault_info_init(&s->vault);
  vqi_locale_info_init(&s->locale);
  return 0;
}

/* The unloader: frees the record and everything it holds. 0. */
int vqi_scheme_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)arg;
  if (!stub) return 0;
  vq_scheme* s = vqi_scheme_data(stub);
  if (s) {
    vqi_scheme_contents_free(h, s);
    free(s);
    vqi_libkind_data_set(stub, NULL);
  }
  return 0;
}

/* -705 (message 95) for match codes with multiple outputs; else 0. */
int vqi_scheme_options_check(vq_session* h, const char* name, uint32_t options) {
  if ((options & VQ_SCHEME_OPT_MATCH_CODE) && (options & VQ_SCHEME_OPT_MULTIPLE))
    return VQI_ERROR(h, VQ_E_NEWER, VQ_MSG_SCHEME_MC_MULTI, name ? name : "");
  return 0;
}

/* Appends copies of data and standard; the array doubles when full. 0 or
** -600 (nothing appended). */
int vqi_scheme_entry_append(vq_scheme* s, const char* data, const char* standard) {
  if (s->count == s->capacity) {
    uint32_t capacity = s->capacity ? s->capacity * 2 : VQ_SCHEME_INITIAL_CAPACITY;
    if (capacity <= s->capacity) return VQ_E_MEMORY;
    vq_scheme_entry* grown =
        (vq_scheme_entry*)realloc(s->entries, (size_t)capacity * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    s->entries = grown;
    s->capacity = capacity;
  }
  char* d = vqi_strdup(data ? data : "");
  char* t = vqi_strdup(standard ? standard : "");
  if (!d || !t) {
    free(d);
    free(t);
    return VQ_E_MEMORY;
  }
  vq_scheme_entry* e = &s->entries[s->count++];
  e->data = d;
  e->standard = t;
  e->match_code = NULL;
  e->group = 0;
  return 0;
}

/* ======================================================================
** Names
*/

/* Length of name without a trailing ".sch" (ASCII case ignored). */
static size_t name_stem_length(const char* name) {
  size_t n = strlen(name);
  if (n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 's' && (name[n - 2] | 0x20) == 'c' &&
      (name[n - 1] | 0x20) == 'h')
    return n - 4;
  return n;
}

/* 1 when the names are the same scheme: equal once a trailing ".sch" is
** cut, up to the first '.' that both have at the same place. */
int vqi_scheme_name_equal(const char* a, const char* b) {
  if (!a || !b) return 0;
  size_t na = name_stem_length(a), nb = name_stem_length(b);
  size_t i = 0;
  for (; i < na && i < nb; i++) {
    if (a[i] != b[i]) return 0;
    if (a[i] == '.') return 1;
  }
  return na == nb;
}

/* 1 when name ends in ".sch", or in ".sch" followed by four more
** characters. */
int vqi_scheme_name_has_ext(const char* name) {
  if (!name) return 0;
  size_t n = strlen(name);
  if (name_stem_length(name) != n) return 1;
  if (n >= 8) {
    const char* p = name + n - 8;
    if (p[0] == '.' && (p[1] | 0x20) == 's' && (p[2] | 0x20) == 'c' && (p[3] | 0x20) == 'h')
      return 1;
  }
  return 0;
}

/* ======================================================================
** Sorting, duplicates, groups and searches
*/

static inline const char* entry_key(const vq_scheme_entry* e, uint32_t by_mc) {
  const char* k = by_mc ? e->match_code : e->data;
  return k ? k : "";
}

/* Byte order of unsigned bytes (strcmp compares as unsigned char). */
static int key_compare(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : ""); }

static int compare_by_data(const void* x, const void* y) {
  const vq_scheme_entry* a = (const vq_scheme_entry*)x;
  const vq_scheme_entry* b = (const vq_scheme_entry*)y;
  int c = key_compare(a->data, b->data);
  return c ? c : key_compare(a->standard, b->standard);
}

static int compare_by_mc(const void* x, const void* y) {
  const vq_scheme_entry* a = (const vq_scheme_entry*)x;
  const vq_scheme_entry* b = (const vq_scheme_entry*)y;
  int c = key_compare(a->match_code, b->match_code);
  return c ? c : key_compare(a->standard, b->standard);
}

/* Sorts the entries by key (data, or match code), equal keys by standard;
** group numbers are cleared and the sorted flag set. 0. */
int vqi_scheme_entries_sort(vq_scheme* s, uint32_t by_match_code) {
  if (s->count > 1)
    qsort(s->entries, s->count, sizeof *s->entries, by_match_code ? compare_by_mc : compare_by_data);
  for (uint32_t i = 0; i < s->count; i++) s->entries[i].group = 0;
  s->sorted = 1;
  return 0;
}

/* The first of the first count entries whose key equals key (the entries
** sorted by that key); -1 when none. */
static int64_t lower_bound(const vq_scheme* s, uint32_t count, const char* key, uint32_t by_mc) {
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (key_compare(entry_key(&s->entries[mid], by_mc), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < count && key_compare(entry_key(&s->entries[lo], by_mc), key) == 0) return lo;
  return -1;
}

/*
** Binary search of the first count entries by data in byte order: 0 and
** *index, or -1. Of several entries with the data the first in sort order
** is given (with option 0x400 or not).
*/
int vqi_scheme_entry_find(const vq_scheme* s, uint32_t options, uint32_t count, const char* key,
                          uint32_t* index) {
  (void)options;
  if (!s || !key || count > s->count) return -1;
  int64_t at = lower_bound(s, count, key, 0);
  if (at < 0) return -1;
  *index = (uint32_t)at;
  return 0;
}

/* The entry with that data and that standard, in the sort order (data
** first, then standard): 0 and *index, or -1. */
int vqi_scheme_entry_find_with_standard(const vq_scheme* s, const char* data, const char* standard,
                                        uint32_t* index) {
  if (!s || !data || !standard) return -1;
  int64_t at = lower_bound(s, s->count, data, 0);
  if (at < 0) return -1;
  for (uint32_t i = (uint32_t)at; i < s->count && key_compare(s->entries[i].data, data) == 0; i++) {
    if (key_compare(s->entries[i].standard, standard) == 0) {
      *index = i;
      return 0;
    }
  }
  return -1;
}

/* The index of a key among all entries for the application (match codes
** with by_mc); -1 when absent. */
int64_t vqi_scheme_key_search(const vq_scheme* s, const char* key, uint32_t by_mc) {
  return lower_bound(s, s->count, key, by_mc);
}

/* Whether neighbours a and b are duplicates under the options. */
static int entries_duplicate(const vq_scheme_entry* a, const vq_scheme_entry* b, uint32_t options) {
  if ((options & VQ_SCHEME_OPT_MATCH_CODE) && !(options & VQ_SCHEME_OPT_IN_MEMORY))
    return key_compare(a->match_code, b->match_code) == 0 && key_compare(a->data, b->data) == 0;
  if (options & VQ_SCHEME_OPT_NOCASE)
    return vqi_utf8_icompare(a->data, b->data) == 0 && key_compare(a->standard, b->standard) == 0;
  return key_compare(a->data, b->data) == 0;
}

/*
** Sorts the entries and, unless option 0x400 or a single entry, removes
** the earlier of every pair of duplicate neighbours, so that of several
** equal entries the last in sort order stays. 1 when any was removed, 0
** when none, -600.
*/
int vqi_scheme_entries_dedupe(vq_session* h, vq_scheme* s, uint32_t options,
                              uint32_t by_match_code) {
  (void)h;
  vqi_scheme_entries_sort(s, by_match_code);
  if ((options & VQ_SCHEME_OPT_DUPLICATES) || s->count < 2) return 0;
  unsigned char* gone = (unsigned char*)calloc(s->count, 1);
  if (!gone) return VQ_E_MEMORY;
  uint32_t removed = 0;
  for (uint32_t i = 0; i + 1 < s->count; i++) {
    if (entries_duplicate(&s->entries[i], &s->entries[i + 1], options)) {
      gone[i] = 1;
      removed++;
    }
  }
  if (removed) {
    uint32_t w = 0;
    for (uint32_t i = 0; i < s->count; i++) {
      if (gone[i]) {
        vqi_scheme_entry_free(s, &s->entries[i]);
        continue;
      }
      s->entries[w++] = s->entries[i];
    }
    s->count = w;
  }
  free(gone);
  return removed ? 1 : 0;
}

/* Numbers every run of equal keys 1, 2, ... in order; entries outside a
** run get group 0. */
void vqi_scheme_groups_mark(vq_scheme* s, uint32_t by_match_code) {
  for (uint32_t i = 0; i < s->count; i++) s->entries[i].group = 0;
  if (s->count < 2) return;
  uint32_t number = 0;
  for (uint32_t i = 1; i < s->count; i++) {
    if (key_compare(entry_key(&s->entries[i], by_match_code),
                    entry_key(&s->entries[i - 1], by_match_code)) == 0) {
      if (s->entries[i - 1].group == 0) s->entries[i - 1].group = ++number;
      s->entries[i].group = s->entries[i - 1].group;
    }
  }
}

/* ======================================================================
** Preparation
*/

/* Upper-cases the data of entry e in place; a text whose upper-cased form
** is longer than its slot gets a heap piece of its own. 0 or -600. */
static int entry_upper(vq_session* h, vq_scheme* s, vq_scheme_entry* e, uint32_t slot) {
  char upper[VQ_SCHEME_TEXT_BUFFER];
  vqi_utf8_copy(upper, e->data ? e->data : "", sizeof upper);
  vqi_upper(h, upper, sizeof upper);
  size_t n = strlen(upper);
  if (e->data && n < slot) {
    memcpy(e->data, upper, n + 1);
    return 0;
  }
  char* copy = vqi_strdup(upper);
  if (!copy) return VQ_E_MEMORY;
  if (text_owned(s, e->data)) free(e->data);
  e->data = copy;
  return 0;
}

/* The room of the slot that holds e's data. */
static uint32_t data_slot(const vq_scheme* s, const vq_scheme_entry* e) {
  (void)s;
  /* Slots were sized for the upper-cased form where that is longer. */
  return e->data ? (uint32_t)strlen(e->data) + 1 : 0;
}

/*
** Prepares the entries for lookups under the options word P: nothing for
** a scheme in memory; match codes, duplicates and groups by match code for
** a match-code scheme; upper-casing (0x2) and groups by data (0x2, 0x10)
** otherwise; in every case the entries end sorted. 0 or the failure.
*/
int vqi_scheme_prepare(vq_session* h, vq_library_stub* stub, uint32_t options) {
  vq_scheme* s = vqi_scheme_data(stub);
  if (!s || (options & VQ_SCHEME_OPT_IN_MEMORY)) return 0;
  int rc = 0;
  if (options & VQ_SCHEME_OPT_MATCH_CODE) {
    int32_t saved = h->current_locale;
    if (s->locale.code != VQ_LOCALE_NONE && s->locale.code != saved)
      (void)vqi_locale_current_set(h, s->locale.code);
    for (uint32_t i = 0; rc >= 0 && i < s->count; i++) {
      vq_scheme_entry* e = &s->entries[i];
      if (!e->match_code) {
        e->match_code = (char*)calloc(1, VQ_SCHEME_TEXT_BUFFER);
        if (!e->match_code) rc = VQ_E_MEMORY;
      }
      if (rc >= 0) rc = vqi_scheme_match_code_get(h, s->mdef, s->sensitivity, e->data, e->match_code);
    }
    h->current_locale = saved;
    if (rc >= 0) rc = vqi_scheme_entries_dedupe(h, s, options, 1);
    if (rc >= 0) vqi_scheme_groups_mark(s, 1);
  } else {
    if (options & VQ_SCHEME_OPT_NOCASE)
      for (uint32_t i = 0; rc >= 0 && i < s->count; i++)
        rc = entry_upper(h, s, &s->entries[i], data_slot(s, &s->entries[i]));
    if (rc >= 0 && (options & (VQ_SCHEME_OPT_NOCASE | VQ_SCHEME_OPT_MULTIPLE))) {
      vqi_scheme_entries_sort(s, 0);
      vqi_scheme_groups_mark(s, 0);
    }
  }
  if (rc >= 0 && !s->sorted) vqi_scheme_entries_sort(s, 0);
  return rc < 0 ? rc : 0;
}

/* vqi_scheme_prepare of the scheme of that name with its effective
** options. */
int vqi_scheme_prepare_by_name(vq_session* h, const char* name) {
  uint32_t index = VQ_LIB_NO_INDEX;
  int rc = vqi_scheme_index_get_by_name(h, name, &index);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  uint32_t options = 0;
  rc = vqi_scheme_request(h, index, &stub, &options);
  if (rc < 0) return rc;
  rc = vqi_scheme_prepare(h, stub, options);
  vqi_scheme_release(h, stub);
  return rc;
}

/* ======================================================================
** Lookups
*/

/* Exact lookup of text as data (upper-cased first with 0x2): 1 and
** *standard pointing at the entry's standard, else 0 and none. */
int vqi_scheme_lookup(vq_session* h, vq_library_stub* stub, uint32_t options, const char* text,
                      const char** standard) {
  if (standard) *standard = NULL;
  if (!vqi_scheme_data(stub) || !text) return 0;
  char key[VQ_SCHEME_TEXT_BUFFER];
  vqi_scheme_key_make(h, options, text, key);
  return vqi_scheme_lookup_key(stub, options, key, standard);
}

/* See vqi_scheme.h. */
void vqi_scheme_key_make(vq_session* h, uint32_t options, const char* text, char* key) {
  vqi_utf8_copy(key, text, VQ_SCHEME_TEXT_BUFFER);
  if (options & VQ_SCHEME_OPT_NOCASE) vqi_upper(h, key, VQ_SCHEME_TEXT_BUFFER);
}

/* See vqi_scheme.h. */
int vqi_scheme_lookup_key(const vq_library_stub* stub, uint32_t options, const char* key,
                          const char** standard) {
  if (standard) *standard = NULL;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s || !key) return 0;
  uint32_t at = 0;
  if (vqi_scheme_entry_find(s, options, s->count, key, &at) != 0) return 0;
  if (standard) *standard = s->entries[at].standard;
  return 1;
}

/* The texts of entry index; -800 when it is not below the count. */
int vqi_scheme_entry_get(vq_session* h, vq_library_stub* stub, uint32_t index, const char** data,
                         const char** standard) {
  (void)h;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s || index >= s->count) return VQ_E_RANGE;
  if (data) *data = s->entries[index].data;
  if (standard) *standard = s->entries[index].standard;
  return 0;
}

/* Byte lengths of text and of its upper-cased form, character by
** character under the special-casing language. 0. */
int vqi_scheme_upper_size_get(const char* language, const char* text, uint32_t* length,
                              uint32_t* upper_length) {
  uint32_t n = 0, u = 0;
  const char* p = text ? text : "";
  while (*p) {
    const char* start = p;
    uint32_t cp = 0;
    vqi_utf8_get_codepoint(&p, &cp);
    if (p == start) p++;
    char one[8], up[16];
    size_t len = (size_t)(p - start);
    if (len >= sizeof one) len = sizeof one - 1;
    memcpy(one, start, len);
    one[len] = 0;
    np_uchar_upper(language, one, up, sizeof up);
    n += (uint32_t)(p - start);
    u += (uint32_t)strlen(up);
  }
  if (length) *length = n;
  if (upper_length) *upper_length = u;
  return 0;
}

/* ======================================================================
** Reading
*/

/* Reads the header's options into *options: element, case, trim, match
** definition (resolved when resolve is 1), duplicates. 0 or the failure. */
int vqi_scheme_header_read(vq_session* h, vq_library_stub* stub, const vq_xml* doc,
                           uint32_t resolve, uint32_t* options) {
  vq_scheme* s = vqi_scheme_data(stub);
  uint32_t o = 0;
  *options = 0;
  if (strcmp(vqi_xml_getprop(h, doc, PROP_STD_TYPE), "element") == 0) o |= VQ_SCHEME_OPT_ELEMENT;
  if (strcmp(vqi_xml_getprop(h, doc, PROP_CASE), "Yes") == 0) o |= VQ_SCHEME_OPT_NOCASE;
  int flag = 1;
  int rc = vqi_xml_getprop_bool(h, doc, PROP_TRIM, 1, &flag, NULL);
  if (rc < 0) return rc;
  if (!flag) o |= VQ_SCHEME_OPT_NO_TRIM;
  const char* mdef = vqi_xml_getprop(h, doc, PROP_MDEF);
  s->mdef = VQ_SCHEME_NO_MDEF;
  s->mdef_name[0] = 0;
  s->sensitivity = 0;
  if (mdef[0] && resolve) {
    uint32_t at = VQ_LIB_NO_INDEX;
    rc = vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_MATCH, mdef, s->locale.code, 2, &at);
    if (rc == VQ_E_NO_NAME || rc == VQ_E_NOT_FOUND_FILE) {
      rc = 0;
    } else if (rc < 0) {
      return VQI_ERROR(h, rc, VQ_MSG_SCHEME_MDEF_LOOKUP, mdef, stub->name);
    } else {
      const char* sens = vqi_xml_getprop(h, doc, PROP_SENS);
      if (!sens[0]) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_SCHEME_NO_SENS, mdef, stub->name);
      o |= VQ_SCHEME_OPT_MATCH_CODE;
      vqi_utf8_copy(s->mdef_name, mdef, sizeof s->mdef_name);
      s->mdef = (int32_t)at;
      s->sensitivity = (uint32_t)strtoul(sens, NULL, 10);
    }
  }
  flag = 1;
  rc = vqi_xml_getprop_bool(h, doc, PROP_DUPLICATES, 1, &flag, NULL);
  if (rc < 0) return rc;
  if (flag) o |= VQ_SCHEME_OPT_DUPLICATES;
  rc = vqi_scheme_options_check(h, stub->name, o);
  if (rc < 0) return rc;
  *options = o;
  return 0;
}

/* Fills the entries from doc's records under the options word. 0 or
** -600. */
static int entries_read(vq_session* h, vq_scheme* s, const vq_xml* doc, uint32_t options) {
  uint32_t records = 0;
  for (int32_t i = 0; i < doc->data_length; i++)
    if (doc->records[i].key) records++;
  s->entries = (vq_scheme_entry*)calloc((size_t)records + 1, sizeof *s->entries);
  if (!s->entries) return VQ_E_MEMORY;
  s->capacity = records + 1;
  s->count = 0;
  int trim = !(options & VQ_SCHEME_OPT_NO_TRIM);
  if (options & VQ_SCHEME_OPT_IN_MEMORY) {
    for (int32_t i = 0; i < doc->data_length; i++) {
      const vq_xml_rec* rec = &doc->records[i];
      if (!rec->key) continue;
      char data[VQ_SCHEME_TEXT_BUFFER];
      vqi_utf8_copy(data, rec->key, sizeof data);
      if (trim) vqi_utf8_trim(data);
      int rc = vqi_scheme_entry_append(s, data, rec->value ? rec->value : "");
      if (rc < 0) return rc;
    }
    return 0;
  }
  const char* lang = NULL;
  if (options & VQ_SCHEME_OPT_NOCASE) lang = vqi_case_locale_lang_get(h->current_locale);
  uint64_t total = 0;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    uint32_t n = (uint32_t)strnlen(rec->key, VQ_SCHEME_TEXT_MAX);
    if (lang) {
      uint32_t len = 0, up = 0;
      vqi_scheme_upper_size_get(lang, rec->key, &len, &up);
      if (up > n) n = up < VQ_SCHEME_TEXT_MAX ? up : VQ_SCHEME_TEXT_MAX;
    }
    total += n + 1;
    total += (rec->value ? strlen(rec->value) : 0) + 1;
  }
  if (total >= UINT32_MAX) return VQ_E_MEMORY;
  s->text_pool = (char*)malloc(total ? (size_t)total : 1);
  if (!s->text_pool) return VQ_E_MEMORY;
  s->text_pool_size = (uint32_t)total;
  char* p = s->text_pool;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    uint32_t n = (uint32_t)strnlen(rec->key, VQ_SCHEME_TEXT_MAX);
    uint32_t slot = n + 1;
    if (lang) {
      uint32_t len = 0, up = 0;
      vqi_scheme_upper_size_get(lang, rec->key, &len, &up);
      if (up > n) slot = (up < VQ_SCHEME_TEXT_MAX ? up : VQ_SCHEME_TEXT_MAX) + 1;
    }
    vq_scheme_entry* e = &s->entries[s->count++];
    e->data = p;
    size_t cut = vqi_utf8_cut(rec->key, n);
    memcpy(p, rec->key, cut);
    p[cut] = 0;
    if (trim) vqi_utf8_trim(p);
    p += slot;
    size_t vn = rec->value ? strlen(rec->value) : 0;
    e->standard = p;
    if (vn) memcpy(p, rec->value, vn);
    p[vn] = 0;
    p += vn + 1;
    e->match_code = NULL;
    e->group = 0;
  }
  return 0;
}

/*
** Fills the stub's (emptied) record from doc under the registration's
** options O, match definition M and sensitivity S: version, owner, locale,
** vault, chopper; the header's options when O has 0x8, 0x40000000 or
** 0x80000000 (else O decides); the entries; the preparation. 0 or the
** failure.
*/
int vqi_scheme_read(vq_session* h, vq_library_stub* stub, const vq_xml* doc, uint32_t options,
                    int32_t mdef, uint32_t sensitivity) {
  int rc = vqi_scheme_data_init(h, stub);
  if (rc < 0) return rc;
  vq_scheme* s = vqi_scheme_data(stub);
  if ((rc = vqi_library_version_read(h, stub, doc)) < 0) return rc;
  if ((rc = vqi_library_owner_read(h, stub, doc)) < 0) return rc;
  if ((rc = vqi_locale_info_read(h, doc, &s->locale)) < 0) return rc;
  if ((rc = vqi_vault_info_read(h, doc, &s->vault)) < 0) return rc;
  const char* chopper = vqi_xml_getprop(h, doc, PROP_CHOPPER);
  if (chopper[0]) {
    int32_t at = VQ_SCHEME_NO_CHOPPER;
    rc = vqi_scheme_chopper_register(h, chopper, &at);
    if (rc < 0) return rc;
    s->chopper = at;
  }
  uint32_t o = options;
  if (options & VQ_SCHEME_OPT_READ_BITS) {
    uint32_t header = 0;
    rc = vqi_scheme_header_read(h, stub, doc, !(options & VQ_SCHEME_OPT_RAW_HEADER), &header);
    if (rc < 0) return rc;
    o = header | (options & VQ_SCHEME_OPT_READ_BITS);
  } else if (options & VQ_SCHEME_OPT_MATCH_CODE) {
    s->mdef = mdef;
    s->sensitivity = sensitivity;
  } else {
    s->mdef = VQ_SCHEME_NO_MDEF;
    s->sensitivity = 0;
  }
  s->options = o;
  if ((rc = vqi_scheme_options_check(h, stub->name, o)) < 0) return rc;
  if ((rc = entries_read(h, s, doc, o)) < 0) return rc;
  return vqi_scheme_prepare(h, stub, o);
}

/* ======================================================================
** Loading
*/

/* The loader: reads "<name>.sch" (scrambled) under the stub's instance,
** the lock object given at registration (may be none) taking its file
** lock. On failure the record is freed and the lock released. */
int vqi_scheme_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                      vq_library_arg* arg) {
  static const char fn[] = "vqi_scheme_loader";
  vq_lock* lock = (vq_lock*)load_arg;
  const vq_scheme_instance* inst = (const vq_scheme_instance*)arg;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", stub->name);
  char file[VQ_LIBRARY_NAME_SIZE + 8];
  vqi_strlcpy(file, stub->name, sizeof file);
  if (!vqi_scheme_name_has_ext(file)) {
    size_t n = strlen(file);
    if (n + 5 < sizeof file) memcpy(file + n, "." VQ_SCHEME_EXT, 5);
  }
  vq_xml* doc = NULL;
  int rc = vqi_xml_read_locked(h, file, VQ_XML_SCRAMBLED, lock, &doc);
  if (rc >= 0 && !doc) rc = VQ_E_CONTENT;
  if (rc >= 0) {
    uint32_t options = inst ? inst->options : 0;
    int32_t mdef = inst ? (int32_t)inst->match_index : VQ_SCHEME_NO_MDEF;
    uint32_t sens = inst ? inst->sensitivity : 0;
    int read_rc = vqi_scheme_read(h, stub, doc, options, mdef, sens);
    if (read_rc < 0) rc = read_rc;
  }
  vqx_xml_free(h, doc);
  if (rc < 0) {
    vqi_scheme_unloader(h, stub, NULL);
    if (lock) vqi_lock_release(h, lock);
  } else {
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* The instance record of a stub, or none. */
static const vq_scheme_instance* stub_instance(const vq_library_stub* stub) {
  return (const vq_scheme_instance*)stub->loader.arg;
}

/* Whether two instance records are equal (none reads as options 0, no
** match definition, sensitivity 0). */
static int instances_equal(const vq_scheme_instance* a, const vq_scheme_instance* b) {
  uint32_t oa = a ? a->options : 0, ob = b ? b->options : 0;
  uint32_t ma = a ? a->match_index : VQ_LIB_NO_INDEX, mb = b ? b->match_index : VQ_LIB_NO_INDEX;
  uint32_t sa = a ? a->sensitivity : 0, sb = b ? b->sensitivity : 0;
  return oa == ob && ma == mb && sa == sb;
}

/* The matcher of stubs loaded or in memory: the name, then the wanted
** instance against the loaded scheme. */
int vqi_scheme_instance_match(vq_session* h, vq_library_stub* stub, const char* wanted,
                              vq_library_arg* arg, uint32_t* found) {
  (void)h;
  *found = 0;
  if (!vqi_scheme_name_equal(stub->name, wanted)) return 0;
  const vq_scheme_instance* want = (const vq_scheme_instance*)arg;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s) {
    *found = (uint32_t)instances_equal(stub_instance(stub), want);
    return 0;
  }
  uint32_t wo = want ? want->options : 0;
  if ((wo ^ s->options) & VQ_SCHEME_OPT_TRANSFORM) return 0;
  if ((wo & VQ_SCHEME_OPT_FILE) && (s->options & VQ_SCHEME_OPT_FILE)) {
    *found = 1;
  } else if ((wo & VQ_SCHEME_OPT_RAW_HEADER) && (s->options & VQ_SCHEME_OPT_RAW_HEADER)) {
    *found = 1;
  } else if (wo == s->options) {
    *found = 1;
    if (wo & VQ_SCHEME_OPT_MATCH_CODE)
      *found = want && (int32_t)want->match_index == s->mdef && want->sensitivity == s->sensitivity;
  }
  return 0;
}

/* The matcher of stubs not loaded: the name and equal instance records. */
int vqi_scheme_instance_match_exact(vq_session* h, vq_library_stub* stub, const char* wanted,
                                    vq_library_arg* arg, uint32_t* found) {
  (void)h;
  *found = 0;
  if (!vqi_scheme_name_equal(stub->name, wanted)) return 0;
  *found = (uint32_t)instances_equal(stub_instance(stub), (const vq_scheme_instance*)arg);
  return 0;
}

/* The scheme kind's descriptor with a new instance record; the record is
** the manager's once handed over. 0 or -600. */
static int loader_make(uint32_t options, int32_t mdef, uint32_t sensitivity, vq_lock* lock,
                       vq_library_loader* loader) {
  memset(loader, 0, sizeof *loader);
  vq_scheme_instance* inst = (vq_scheme_instance*)calloc(1, sizeof *inst);
  if (!inst) return VQ_E_MEMORY;
  inst->options = options;
  inst->match_index = (uint32_t)mdef;
  inst->sensitivity = sensitivity;
  loader->load = vqi_scheme_loader;
  loader->unload = vqi_scheme_unloader;
  loader->match_loaded = vqi_scheme_instance_match;
  loader->match_unloaded = vqi_scheme_instance_match_exact;
  loader->arg = &inst->base;
  loader->load_arg = (uintptr_t)lock;
  return 0;
}

/*
** Registers the scheme name as given (converted when convert is 1; its
** file is found with ".sch" added when the name has no such extension)
** as the instance {options, mdef, sensitivity}; lock (may be none) is handed to the loader. An instance
** already registered is counted once more. A stub of the kind that was
** registered without a loader gets the scheme kind's. The registration's
** failure, else the name's warning, else 0.
*/
int vqi_scheme_instantiate(vq_session* h, const char* name, uint32_t options, int32_t mdef,
                           uint32_t sensitivity, vq_lock* lock, uint32_t convert,
                           uint32_t* index) {
  *index = VQ_LIB_NO_INDEX;
  if (!name) return VQ_E_ARG;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER + 8);
  if (!buffer) return VQ_E_MEMORY;
  int warn = vqi_string_import_path(h, name, buffer, convert ? VQ_STR_CONVERT : 0);
  if (warn < 0) {
    free(buffer);
    return warn;
  }
  vq_library_loader loader;
  int rc = loader_make(options, mdef, sensitivity, lock, &loader);
  if (rc < 0) {
    free(buffer);
    return rc;
  }
  rc = vqi_library_instantiate(h, VQ_LIB_SCHEME, buffer, &loader, index);
  free(buffer);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  if (vqi_library_stub_request(h, VQ_LIB_SCHEME, *index, VQ_LIB_MODE_EDIT, &stub) == 0) {
    if (!stub->loader.load && stub->status == VQ_LIB_NOT_LOADED) {
      stub->loader.load = vqi_scheme_loader;
      stub->loader.unload = vqi_scheme_unloader;
      stub->loader.match_loaded = vqi_scheme_instance_match;
      stub->loader.match_unloaded = vqi_scheme_instance_match_exact;
      if (!stub->loader.load_arg) stub->loader.load_arg = (uintptr_t)lock;
    }
    vqi_library_stub_release(h, stub, VQ_LIB_MODE_EDIT);
  }
  return warn;
}

/* ======================================================================
** Requests
*/

/* The options word of the top of the handle's stack for index, else the
** scheme's own. */
static uint32_t effective_options(vq_session* h, uint32_t index, const vq_scheme* s) {
  uint32_t top = 0;
  if (vqi_scheme_options_top(vqi_scheme_options_stack_of(h), index, &top) == 0) return top;
  return s ? s->options : 0;
}

/* Makes a record for a stub that has none (made in memory, or loaded
** without a loader), under the write lock. */
static int record_ensure(vq_session* h, uint32_t index, vq_library_stub* stub) {
  if (vqi_scheme_data(stub)) return 0;
  vq_library_stub* again = NULL;
  int rc = vqi_library_stub_request(h, VQ_LIB_SCHEME, index, VQ_LIB_MODE_EDIT, &again);
  if (rc < 0) return rc;
  if (!vqi_scheme_data(stub)) {
    rc = vqi_scheme_data_init(h, stub);
    const vq_scheme_instance* inst = stub_instance(stub);
    if (rc >= 0 && inst) vqi_scheme_data(stub)->options = inst->options;
    if (rc >= 0) vqi_scheme_data(stub)->sorted = 1;
  }
  vqi_library_stub_release(h, again, VQ_LIB_MODE_EDIT);
  return rc;
}

/* The loaded scheme for reading and its effective options. */
int vqi_scheme_get(vq_session* h, uint32_t index, vq_library_stub** out, uint32_t* options) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_SCHEME, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  rc = record_ensure(h, index, stub);
  if (rc < 0) return rc;
  if (options) *options = effective_options(h, index, vqi_scheme_data(stub));
  *out = stub;
  return 0;
}

/* The loaded scheme for editing (write lock held until vqi_scheme_release)
** and its effective options. */
int vqi_scheme_request(vq_session* h, uint32_t index, vq_library_stub** out, uint32_t* options) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_SCHEME, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  if (!vqi_scheme_data(stub)) {
    rc = vqi_scheme_data_init(h, stub);
    if (rc < 0) {
      vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
      return rc;
    }
    const vq_scheme_instance* inst = stub_instance(stub);
    if (inst) vqi_scheme_data(stub)->options = inst->options;
    vqi_scheme_data(stub)->sorted = 1;
  }
  if (options) *options = effective_options(h, index, vqi_scheme_data(stub));
  *out = stub;
  return 0;
}

/* Ends vqi_scheme_request. */
int vqi_scheme_release(vq_session* h, vq_library_stub* stub) {
  return vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
}

/* The effective options of scheme index (loaded when needed). */
int vqi_scheme_options_get(vq_session* h, uint32_t index, uint32_t* options) {
  uint32_t top = 0;
  if (vqi_scheme_options_top(vqi_scheme_options_stack_of(h), index, &top) == 0) {
    *options = top;
    return 0;
  }
  vq_library_stub* stub = NULL;
  return vqi_scheme_get(h, index, &stub, options);
}

/* The index of the first registered scheme of that name (".sch" or not).
** 0; -404 when none. */
int vqi_scheme_index_get_by_name(vq_session* h, const char* name, uint32_t* index) {
  *index = VQ_LIB_NO_INDEX;
  if (!name) return VQ_E_ARG;
  if (!h->mrl) return VQ_E_NOT_FOUND_FILE;
  const vq_library_table* table = &h->mrl->libraries[VQ_LIB_SCHEME];
  for (uint32_t i = 0; i < table->count; i++) {
    if (vqi_scheme_name_equal(table->stubs[i]->name, name)) {
      *index = i;
      return 0;
    }
  }
  return VQ_E_NOT_FOUND_FILE;
}

/* vqi_scheme_options_get of the scheme of that name. */
int vqi_scheme_options_get_by_name(vq_session* h, const char* name, uint32_t* options) {
  uint32_t index = VQ_LIB_NO_INDEX;
  int rc = vqi_scheme_index_get_by_name(h, name, &index);
  if (rc < 0) return rc;
  return vqi_scheme_options_get(h, index, options);
}

/* One reference less on scheme index, without loading it. */
int vqi_scheme_unload(vq_session* h, uint32_t index) {
  return vqi_libkind_unload(h, VQ_LIB_SCHEME, index, vqi_scheme_unref);
}

/* ======================================================================
** Writing
*/

/*
** Writes the scheme into a new "scheme" document under the options word
** P: version and owner, locale, header properties, chopper, one record per
** entry in array order, vault. 0 and *out, or the failure.
*/
int vqi_scheme_write(vq_session* h, vq_library_stub* stub, uint32_t options, vq_xml** out) {
  *out = NULL;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s) return VQ_E_STATE;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_SCHEME_FILE_TYPE, VQ_SCHEME_FILE_VERSION, &doc);
  if (rc < 0) return rc;
  if (stub->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_SCHEME_PROP_VERSION, "Version", stub->version);
  if (rc >= 0 && stub->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_SCHEME_PROP_VERSION, "Owner", stub->owner);
  if (rc >= 0) rc = vqi_locale_info_write(h, &s->locale, doc);
  if (rc >= 0)
    rc = vqi_xml_addprop(h, doc, PROP_STD_TYPE,
                         (options & VQ_SCHEME_OPT_ELEMENT) ? "element" : "phrase");
  if (rc >= 0) rc = vqi_xml_addprop(h, doc, PROP_CASE, (options & VQ_SCHEME_OPT_NOCASE) ? "Yes" : "No");
  if (rc >= 0) rc = vqi_xml_addprop_bool(h, doc, PROP_TRIM, !(options & VQ_SCHEME_OPT_NO_TRIM), 0);
  if (rc >= 0 && (options & VQ_SCHEME_OPT_MATCH_CODE)) {
    const char* name = s->mdef_name;
    vq_defn* defn = NULL;
    if (s->mdef != VQ_SCHEME_NO_MDEF &&
        vqi_defn_get_by_locale(h, VQ_DEFN_MATCH, s->locale.code, (uint32_t)s->mdef, &defn, NULL) >= 0 &&
        defn)
      name = defn->name;
    rc = vqi_xml_addprop(h, doc, PROP_MDEF, name ? name : "");
    char sens[VQ_INT_TEXT_SIZE];
    if (rc >= 0) rc = vqi_xml_addprop(h, doc, PROP_SENS, vqi_int_to_text((int32_t)s->sensitivity, sens));
  }
  if (rc >= 0 && s->chopper != VQ_SCHEME_NO_CHOPPER) {
    const char* chopper = vqi_scheme_chopper_name(h, s->chopper);
    if (chopper && chopper[0])
      rc = vqi_xml_addprop_versioned(h, doc, VQ_SCHEME_PROP_VERSION, PROP_CHOPPER, chopper);
  }
  if (rc >= 0)
    rc = vqi_xml_addprop(h, doc, PROP_DUPLICATES, (options & VQ_SCHEME_OPT_DUPLICATES) ? "Yes" : "No");
  if (rc >= 0) rc = vqi_xml_recs_reserve(h, doc, (int32_t)s->count);
  for (uint32_t i = 0; rc >= 0 && i < s->count; i++)
    rc = vqi_xml_addrec(h, doc, s->entries[i].data ? s->entries[i].data : "",
                        s->entries[i].standard ? s->entries[i].standard : "", NULL);
  if (rc >= 0) rc = vqi_vault_info_write(h, doc, &s->vault);
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* Creates or empties the scheme file name (".sch" added unless it has the
** extension) in dir, scrambled, its lock taken into lock when given. */
int vqi_scheme_file_create(vq_session* h, const char* dir, const char* name, vq_lock* lock) {
  char* file = (char*)malloc(VQ_IMPORT_PATH_BUFFER + 8);
  if (!file) return VQ_E_MEMORY;
  vqi_strlcpy(file, name ? name : "", VQ_IMPORT_PATH_BUFFER);
  if (!vqi_scheme_name_has_ext(file)) {
    size_t n = strlen(file);
    memcpy(file + n, "." VQ_SCHEME_EXT, 5);
  }
  int rc = vqi_xml_file_create(h, dir, file, VQ_XML_SCRAMBLED, lock);
  free(file);
  return rc;
}

/* Renames the document's "Chopper" property when an item of the chopper
** kind names it and gives it a new name. 0 or -600. */
int vqi_scheme_chopper_refs_rename(vq_session* h, vq_xml* doc, vq_zmei_item* const* items,
                                   uint32_t count) {
  const char* chopper = vqi_xml_getprop(h, doc, PROP_CHOPPER);
  if (!chopper[0]) return 0;
  for (uint32_t i = 0; items && i < count; i++) {
    const vq_zmei_item* item = items[i];
    if (!item || item->kind != VQ_LIB_CHOPPER || !item->new_name[0]) continue;
    if (vqi_name_compare_noext(item->name, chopper) != 0) continue;
    return vqi_xml_setprop(h, doc, PROP_CHOPPER, item->new_name);
  }
  return 0;
}

/*
** Regex libraries: the library record kept with a stub, its loader and
** unloader, reading and writing library documents, and the application of
** the rules (match, match and replace with plain, group and case-escape
** substitutions, match counts). See vqi_regexlib.h.
**
** Tested by regexlib_test.cc.
*/
#include "vqi_regexlib.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "syschar.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_libkind.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmregx";

/* ---- the library record ------------------------------------------------ */

/* The library record kept (by pointer) in the stub's kind part; none
** before one was made. */
vq_regexlib* vqi_regexlib_data(vq_library_stub* stub) {
  return (vq_regexlib*)vqi_libkind_data(stub);
}

/* The same for a stub that is only read. */
const vq_regexlib* vqi_regexlib_data_const(const vq_library_stub* stub) {
  return (const vq_regexlib*)vqi_libkind_data(stub);
}

/* Frees every rule and the array; the count becomes 0. */
void vqi_regexlib_rules_free(vq_regexlib* lib) {
  if (!lib) return;
  for (uint32_t i = 0; i < lib->rule_count && lib->rules; i++)
    vqi_regexlib_rule_texts_free(&lib->rules[i]);
  free(lib->rules);
  lib->rules = NULL;
  lib->rule_count = 0;
}

/* Makes the stub's record when it has none, then empties it. 0 or -600. */
int vqi_regexlib_data_init(vq_session* h, vq_library_stub* stub) {
  (void)h;
  assert(stub != NULL);
  vq_regexlib* lib = vqi_regexlib_data(stub);
  if (!lib) {
    lib = (vq_regexlib*)calloc(1, sizeof *lib);
    if (!lib) return VQ_E_MEMORY;
    vqi_libkind_data_set(stub, lib);
  } else {
    vqi_regexlib_rules_free(lib);
  }
  lib->rule_count = 0;
  lib->rules = NULL;
  vqi_vault_info_init(&lib->vault);
  vqi_locale_info_init(&lib->locale);
  return 0;
}

/* Frees every rule, the array and the record itself. 0. */
int vqi_regexlib_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)h;
  (void)arg;
  if (!stub) return 0;
  vq_regexlib* lib = vqi_regexlib_data(stub);
  if (lib) {
    vqi_regexlib_rules_free(lib);
    free(lib);
    vqi_libkind_data_set(stub, NULL);
  }
  return 0;
}

/* ---- reading and writing ---------------------------------------------- */

/* The text of string field c of rec, or none. */
static const char* field_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return NULL;
  if (rec->fields[c].type != VQ_XML_TYPE_STRING) return NULL;
  return rec->fields[c].text;
}

/* Records -600 with message 29 and the text what (one %s: name). */
static int memory_error(vq_session* h, const char* what, const char* name) {
  char text[VQ_LIBRARY_NAME_SIZE + 64];
  vqi_format(text, sizeof text, what, name);
  return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_REGEXLIB_MEMORY, text);
}

/*
** Fills the stub's (emptied) record from doc: version, owner, locale and
** vault information, then one rule per record. Failures are recorded:
** -300 (message 96 missing column, 97 missing text), -802 (message 98
** empty regex), -600 (message 29), the locale read's failure (message 99).
*/
int vqi_regexlib_read(vq_session* h, vq_library_stub* stub, const vq_xml* doc) {
  vq_regexlib* lib = vqi_regexlib_data(stub);
  assert(lib != NULL && doc != NULL);
  int rc = vqi_library_version_read(h, stub, doc);
  if (rc < 0) return rc;
  rc = vqi_library_owner_read(h, stub, doc);
  if (rc < 0) return rc;
  rc = vqi_locale_info_read(h, doc, &lib->locale);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_REGEXLIB_LOCALE, stub->name);
  rc = vqi_vault_info_read(h, doc, &lib->vault);
  if (rc < 0) return rc;
  int32_t records = 0;
  for (int32_t i = 0; i < doc->data_length; i++)
    if (doc->records[i].key) records++;
  if (records == 0) return 0;
  lib->rules = (vq_regexlib_rule*)calloc((size_t)records, sizeof *lib->rules);
  if (!lib->rules)
    return memory_error(h, "Allocate element memory for regexlib %s.", stub->name);
  int32_t c_regex = -1, c_sub = -1, c_notes = -1, c_options = -1;
  if (vqi_xml_col_index_get(doc, VQ_REGEXLIB_COL_NOTES, &c_notes) != 0) c_notes = -1;
  if (vqi_xml_col_index_get(doc, VQ_REGEXLIB_COL_REGEX, &c_regex) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_REGEXLIB_COLUMN, VQ_REGEXLIB_COL_REGEX, stub->name);
  if (vqi_xml_col_index_get(doc, VQ_REGEXLIB_COL_SUB, &c_sub) != 0 &&
      vqi_xml_col_index_get(doc, VQ_REGEXLIB_COL_SUB_OLD, &c_sub) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_REGEXLIB_COLUMN, VQ_REGEXLIB_COL_SUB_OLD, stub->name);
  if (vqi_xml_col_index_get(doc, VQ_REGEXLIB_COL_OPTIONS, &c_options) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_REGEXLIB_COLUMN, VQ_REGEXLIB_COL_OPTIONS,
                     stub->name);
  int32_t encoding = VQ_ENCODING_UTF8;
  if (vqi_locale_encoding_get_by_code(h, lib->locale.code, &encoding) < 0)
    encoding = VQ_ENCODING_UTF8;
  int32_t number = 0;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    number++;
    const char* regex = field_text(doc, rec, c_regex);
    const char* sub = field_text(doc, rec, c_sub);
    if (!regex || !sub) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_REGEXLIB_FIELD, stub->name);
    const char* notes = c_notes >= 0 ? field_text(doc, rec, c_notes) : NULL;
    uint32_t options = 0;
    if (rec->fields && rec->fields[c_options].type == VQ_XML_TYPE_INT)
      options = (uint32_t)rec->fields[c_options].number;
    vq_regexlib_rule* rule = &lib->rules[lib->rule_count];
    rc = vqi_regexlib_rule_init(h, rule, regex, sub, notes, options);
    if (rc == VQ_E_ARG)
      return VQI_ERROR(h, rc, VQ_MSG_REGEXLIB_EMPTY, VQ_REGEXLIB_COL_REGEX, stub->name, number);
    if (rc < 0)
      return memory_error(h, "Allocating regex memory for regexlib %s.", stub->name);
    rule->encoding = (uint32_t)encoding;
    lib->rule_count++;
  }
  return 0;
}

/* Compiles every rule in order; the first failure ends it and is
** returned. 0. */
int vqi_regexlib_compile_all(vq_session* h, vq_regexlib* lib) {
  for (uint32_t i = 0; lib && i < lib->rule_count; i++) {
    int rc = vqi_regexlib_compile(h, &lib->rules[i]);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Reads the stub's file into its record, then compiles every rule when
** compile is 1. On failure the record is freed (the manager leaves the
** stub not loaded) and the lock given is released. */
static int regexlib_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                         uint32_t compile) {
  static const char fn[] = "vqi_regexlib_loader";
  vq_lock* lock = (vq_lock*)load_arg;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", stub->name);
  vq_xml* doc = NULL;
  int rc = vqi_xml_read_locked(h, stub->name, VQ_XML_SCRAMBLED, lock, &doc);
  if (rc >= 0 && !doc) rc = VQ_E_CONTENT;
  if (rc >= 0) rc = vqi_regexlib_data_init(h, stub);
  if (rc >= 0) {
    int read_rc = vqi_regexlib_read(h, stub, doc);
    if (read_rc < 0) rc = read_rc;
  }
  vqx_xml_free(h, doc);
  if (rc >= 0 && compile) rc = vqi_regexlib_compile_all(h, vqi_regexlib_data(stub));
  if (rc < 0) {
    vqi_regexlib_unloader(h, stub, NULL);
    if (lock) vqi_lock_release(h, lock);
  } else {
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* The loader: reads the file and compiles every rule. */
int vqi_regexlib_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                        vq_library_arg* arg) {
  (void)arg;
  return regexlib_load(h, stub, load_arg, 1);
}

/* The loader of libraries opened for editing: reads without compiling. */
int vqi_regexlib_loader_no_compile(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                                   vq_library_arg* arg) {
  (void)arg;
  return regexlib_load(h, stub, load_arg, 0);
}

/*
** Writes the library into a new "Regexlib" document: vault, version and
** owner, locale properties, the four columns and one record per rule. 0
** and *out, or the failure (nothing handed out).
*/
int vqi_regexlib_write(vq_session* h, vq_library_stub* stub, vq_xml** out) {
  *out = NULL;
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  vq_regexlib empty;
  if (!lib) {
    memset(&empty, 0, sizeof empty);
    vqi_locale_info_init(&empty.locale);
    lib = &empty;
  }
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_REGEXLIB_FILE_TYPE, VQ_REGEXLIB_FILE_VERSION, &doc);
  if (rc < 0) return rc;
  rc = vqi_vault_info_write(h, doc, &lib->vault);
  if (rc >= 0 && stub->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_REGEXLIB_PROP_VERSION, "Version", stub->version);
  if (rc >= 0 && stub->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_REGEXLIB_PROP_VERSION, "Owner", stub->owner);
  if (rc >= 0) rc = vqi_locale_info_write(h, &lib->locale, doc);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REGEXLIB_COL_REGEX, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REGEXLIB_COL_SUB, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REGEXLIB_COL_NOTES, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REGEXLIB_COL_OPTIONS, VQ_XML_TYPE_INT);
  for (uint32_t i = 0; rc >= 0 && i < lib->rule_count; i++) {
    const vq_regexlib_rule* rule = &lib->rules[i];
    vq_xml_field fields[4];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = rule->regex ? rule->regex : (char*)"";
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = rule->substitution ? rule->substitution : (char*)"";
    fields[2].type = VQ_XML_TYPE_STRING;
    fields[2].text = rule->notes ? rule->notes : (char*)"";
    fields[3].type = VQ_XML_TYPE_INT;
    fields[3].number = (int32_t)rule->options;
    rc = vqi_xml_addrec(h, doc, NULL, NULL, fields);
  }
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* ---- registration and requests ----------------------------------------- */

/* The body of the two instantiate services. */
static int regexlib_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index,
                                uint32_t convert, vq_library_load_fn load) {
  *index = VQ_LIB_NO_INDEX;
  if (!name) return VQ_E_ARG;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = vqi_string_import_path(h, name, buffer, convert ? VQ_STR_CONVERT : 0);
  if (warn < 0) {
    free(buffer);
    return warn;
  }
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.load = load;
  loader.unload = vqi_regexlib_unloader;
  loader.load_arg = (uintptr_t)lock;
  int rc = vqi_library_instantiate(h, VQ_LIB_REGEX, buffer, &loader, index);
  free(buffer);
  if (rc < 0) return rc;
  return warn;
}

/* Registers the library name (converted when convert is 1) with the
** compiling loader; lock (may be none) is handed to the loader. The
** registration's failure, else the name import's warning, else 0. */
int vqi_regexlib_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index,
                             uint32_t convert) {
  return regexlib_instantiate(h, name, lock, index, convert, vqi_regexlib_loader);
}

/* As vqi_regexlib_instantiate with the loader that does not compile. */
int vqi_regexlib_instantiate_no_compile(vq_session* h, const char* name, vq_lock* lock,
                                        uint32_t* index, uint32_t convert) {
  return regexlib_instantiate(h, name, lock, index, convert, vqi_regexlib_loader_no_compile);
}

/* The loaded library (index) for reading: requested and released at once.
** A stub without record (made in memory and never filled) gets an empty
** one. */
int vqi_regexlib_get(vq_session* h, uint32_t index, vq_library_stub** out) {
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_REGEX, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  *out = stub;
  return 0;
}

/* The loaded library (index) for editing: the write lock is held until
** vqi_regexlib_release. The stub always has a record afterwards. */
int vqi_regexlib_request(vq_session* h, uint32_t index, vq_library_stub** out) {
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_REGEX, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  if (!vqi_regexlib_data(stub)) {
    rc = vqi_regexlib_data_init(h, stub);
    if (rc < 0) {
      vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
      return rc;
    }
  }
  *out = stub;
  return 0;
}

/* Ends vqi_regexlib_request and gives back the write lock. */
int vqi_regexlib_release(vq_session* h, vq_library_stub* stub) {
  return vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
}

/* ---- application ------------------------------------------------------- */

/* Bytes of the UTF-8 character at text (1 for a stray byte, 0 at the end). */
static uint32_t char_length(const char* text, uint32_t available) {
  if (available == 0) return 0;
  unsigned char c = (unsigned char)text[0];
  uint32_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (n > available) n = available;
  for (uint32_t i = 1; i < n; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) return 1;
  return n;
}

/* The largest length not above n that ends text on a character boundary. */
static uint32_t boundary_cut(const char* text, uint32_t n) {
  while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  return n;
}

/* Appends n bytes of text at out + *p, never past VQ_REGEXLIB_TEXT_MAX,
** never splitting a character; out stays terminated. */
static void out_append(char* out, uint32_t* p, const char* text, uint32_t n) {
  uint32_t room = VQ_REGEXLIB_TEXT_MAX - *p;
  if (n > room) n = boundary_cut(text, room);
  memcpy(out + *p, text, n);
  *p += n;
  out[*p] = 0;
}

/* The case escapes in force while one rule is applied. */
typedef struct vq_regexlib_case_state {
  uint32_t upper_all, lower_all, upper_next, lower_next, upper_fresh, lower_fresh;
} vq_regexlib_case_state;

/* Flushes the pending text into out at *p under the case state. */
static void case_flush(vq_regexlib_case_state* cs, const char* pending, uint32_t plen, char* out,
                       uint32_t* p) {
  if (plen == 0) return;
  char cased[VQ_REGEXLIB_TEXT_BUFFER * 2];
  if (cs->upper_next || cs->lower_next) {
    int upper = cs->upper_next != 0;
    cs->upper_next = cs->lower_next = 0;
    uint32_t first = char_length(pending, plen);
    char one[8];
    memcpy(one, pending, first);
    one[first] = 0;
    char mapped[16];
    if (upper)
      np_uchar_upper(NULL, one, mapped, sizeof mapped);
    else
      np_uchar_lower(NULL, one, mapped, sizeof mapped);
    out_append(out, p, mapped, (uint32_t)strlen(mapped));
    out_append(out, p, pending + first, plen - first);
    return;
  }
  if (cs->upper_all || cs->lower_all) {
    if (cs->upper_all)
      np_uchar_upper(NULL, pending, cased, sizeof cased);
    else
      np_uchar_lower(NULL, pending, cased, sizeof cased);
    out_append(out, p, cased, (uint32_t)strlen(cased));
    return;
  }
  out_append(out, p, pending, plen);
}

/* Expands the substitution of one match into out at *p. */
static void substitute(const char* sub, const char* subject, const int* ov, int groups,
                       vq_regexlib_case_state* cs, char* out, uint32_t* p) {
  char pending[VQ_REGEXLIB_TEXT_BUFFER];
  uint32_t plen = 0;
  pending[0] = 0;
  uint32_t escape = 0;
  uint32_t sub_len = (uint32_t)strlen(sub);
  for (uint32_t i = 0; i < sub_len;) {
    char c = sub[i];
    if (c == '\\') {
      escape = 1;
      i++;
      continue;
    }
    if (escape && c >= '0' && c <= '9') {
      int k = c - '0';
      if (k < groups && ov[2 * k] >= 0 && ov[2 * k + 1] > ov[2 * k]) {
        uint32_t n = (uint32_t)(ov[2 * k + 1] - ov[2 * k]);
        const char* g = subject + ov[2 * k];
        if (n > VQ_REGEXLIB_TEXT_MAX - plen) n = boundary_cut(g, VQ_REGEXLIB_TEXT_MAX - plen);
        memcpy(pending + plen, g, n);
        plen += n;
        pending[plen] = 0;
      }
      cs->upper_fresh = cs->lower_fresh = 0;
      escape = 0;
      i++;
      continue;
    }
    if (escape && (c == 'E' || c == 'L' || c == 'U' || c == 'l' || c == 'u')) {
      case_flush(cs, pending, plen, out, p);
      plen = 0;
      pending[0] = 0;
      switch (c) {
        case 'E':
          memset(cs, 0, sizeof *cs);
          break;
        case 'U':
          cs->upper_all = 1, cs->lower_all = 0, cs->upper_next = cs->lower_next = 0;
          cs->upper_fresh = 1, cs->lower_fresh = 0;
          break;
        case 'L':
          cs->lower_all = 1, cs->upper_all = 0, cs->upper_next = cs->lower_next = 0;
          cs->lower_fresh = 1, cs->upper_fresh = 0;
          break;
        case 'u':
          if (!(cs->lower_all && !cs->lower_fresh)) cs->upper_next = 1, cs->lower_next = 0;
          cs->upper_fresh = cs->lower_fresh = 0;
          break;
        default: /* 'l' */
          if (!(cs->upper_all && !cs->upper_fresh)) cs->lower_next = 1, cs->upper_next = 0;
          cs->upper_fresh = cs->lower_fresh = 0;
          break;
      }
      escape = 0;
      i++;
      continue;
    }
    uint32_t n = char_length(sub + i, sub_len - i);
    if (plen < VQ_REGEXLIB_TEXT_MAX - 1 && plen + n <= VQ_REGEXLIB_TEXT_MAX) {
      memcpy(pending + plen, sub + i, n);
      plen += n;
      pending[plen] = 0;
    }
    cs->upper_fresh = cs->lower_fresh = 0;
    escape = 0;
    i += n;
  }
  case_flush(cs, pending, plen, out, p);
}

/* The length of in as the rules see it: at most 1024 bytes, cut on a
** character boundary. */
static uint32_t subject_length(const char* in) {
  uint32_t length = (uint32_t)strnlen(in, VQ_REGEXLIB_TEXT_MAX + 1);
  if (length > VQ_REGEXLIB_TEXT_MAX) length = boundary_cut(in, VQ_REGEXLIB_TEXT_MAX);
  return length;
}

/* vqi_regexlib_rule_apply over the first length bytes of in (its
** subject_length); valid tells that they are known to be well-formed, so
** that no match checks them again. out (VQ_REGEXLIB_TEXT_BUFFER bytes, not
** in) is written from the first match on. */
static int rule_apply(vq_session* h, const vq_regexlib_rule* rule, const char* in,
                      uint32_t length, char* out, int valid) {
  if (!h || !rule || !in || !rule->code) return 0;
  const uint32_t options = valid ? VQ_REGEX_EXEC_NO_UTF_CHECK : 0;
  int ov[VQ_REGEX_OVECTOR_SIZE];
  vq_regexlib_case_state cs;
  memset(&cs, 0, sizeof cs);
  char* result = out;
  uint32_t p = 0, s = 0;
  int matched = 0;
  const char* sub = rule->substitution ? rule->substitution : "";
  /* A substitution without escapes is its own text for every match, with
  ** no case state ever set: it is appended as it is, as substitute()
  ** would (it keeps the whole of a text this short). */
  const uint32_t sub_length = (uint32_t)strlen(sub);
  const int plain = sub_length + 2 <= VQ_REGEXLIB_TEXT_MAX && !memchr(sub, '\\', sub_length);
  vq_regexlib_matcher matcher;
  if (!vqi_regexlib_matcher_ready(&matcher, rule, options, NULL)) return 0;
  while (s < length) {
    int groups = 0;
    if (!vqi_regexlib_matcher_exec(h, &matcher, in, length, (int32_t)s, ov, &groups)) break;
    if (!matched) result[0] = 0;
    matched = 1;
    uint32_t ms = (uint32_t)ov[0], me = (uint32_t)ov[1];
    if (ms > s) out_append(result, &p, in + s, ms - s);
    uint32_t next = me;
    if (me <= ms) next = ms + (ms < length ? char_length(in + ms, length - ms) : 1);
    if (plain)
      out_append(result, &p, sub, sub_length);
    else
      substitute(sub, in, ov, groups, &cs, result, &p);
    s = next;
    if (s >= length) break;
    if (p >= VQ_REGEXLIB_TEXT_MAX) {
      result[VQ_REGEXLIB_TEXT_MAX] = 0;
      return 1;
    }
  }
  if (!matched) return 0;
  if (p < VQ_REGEXLIB_TEXT_MAX && s < length) out_append(result, &p, in + s, length - s);
  return 1;
}

/*
** Applies one rule to in (UTF-8, at most 1024 bytes used): every match is
** replaced by the expanded substitution. 1 and out (VQ_REGEXLIB_TEXT_BUFFER
** bytes) written when the rule matched; 0 and out untouched otherwise.
*/
int vqi_regexlib_rule_apply(vq_session* h, const vq_regexlib_rule* rule, const char* in,
                            char* out) {
  if (!in) return 0;
  uint32_t length = subject_length(in);
  char result[VQ_REGEXLIB_TEXT_BUFFER];
  if (!rule_apply(h, rule, in, length, result, vqi_utf8_valid(in, length))) return 0;
  memcpy(out, result, strlen(result) + 1);
  return 1;
}

/* Grows the info object to count rules and clears the flags. 0 or -600. */
static int info_prepare(vq_regexlib_match_info* info, uint32_t count) {
  if (count > info->capacity) {
    uint32_t* flags = (uint32_t*)realloc(info->matched, count * sizeof *flags);
    if (!flags) return VQ_E_MEMORY;
    info->matched = flags;
    char** results = (char**)realloc(info->results, count * sizeof *results);
    if (!results) return VQ_E_MEMORY;
    for (uint64_t i = info->capacity; i < count; i++) results[i] = NULL;
    info->results = results;
    info->capacity = count;
  }
  info->rule_count = count;
  for (uint32_t i = 0; i < count; i++) info->matched[i] = 0;
  return 0;
}

/*
** Runs every rule in order over in; 1 when any rule matched, else 0; out
** (VQ_EXPORT_SHORT_BUFFER bytes) receives the final text. *rc receives a
** failure of the import, the info object or the export (then the result
** is 0), else the first positive warning of the conversions, else 0.
*/
int vqi_regexlib_apply_rc(vq_session* h, vq_library_stub* stub, const char* in, char* out,
                          uint32_t convert, vq_regexlib_match_info* info, int* rc) {
  *rc = 0;
  char texts[2][VQ_REGEXLIB_TEXT_BUFFER];
  uint32_t flags = convert ? VQ_STR_CONVERT : 0;
  int r = vqi_string_import_short(h, in, texts[0], flags);
  if (r < 0) {
    *rc = r;
    return 0;
  }
  int warn = r;
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  uint32_t count = lib ? lib->rule_count : 0;
  if (info && info_prepare(info, count) < 0) {
    *rc = VQ_E_MEMORY;
    return 0;
  }
  /* The text is checked once, and again only after a rule rewrote it (a
  ** substitution may bring bytes of its own), when a rule is left to see
  ** it. */
  int current = 0, any = 0;
  uint32_t length = 0;
  int valid = -1; /* not known yet */
  for (uint32_t i = 0; i < count; i++) {
    if (valid < 0) {
      length = subject_length(texts[current]);
      valid = vqi_utf8_valid(texts[current], length);
    }
    if (rule_apply(h, &lib->rules[i], texts[current], length, texts[1 - current], valid)) {
      current = 1 - current;
      valid = -1;
      any = 1;
      if (info) info->matched[i] = 1;
    }
    if (info) {
      char* copy = vqi_strdup(texts[current]);
      if (copy) {
        free(info->results[i]);
        info->results[i] = copy;
      }
    }
  }
  r = vqi_string_export_short(h, texts[current], out, flags);
  if (r < 0) {
    *rc = r;
    return 0;
  }
  *rc = warn > 0 ? warn : r;
  return any;
}

/* vqi_regexlib_apply_rc without the conversion result. */
int vqi_regexlib_apply(vq_session* h, vq_library_stub* stub, const char* in, char* out,
                       uint32_t convert, vq_regexlib_match_info* info) {
  int rc = 0;
  return vqi_regexlib_apply_rc(h, stub, in, out, convert, info, &rc);
}

/* 1 when any rule matches text; *rc receives the import's failure or
** warning. */
int vqi_regexlib_match_rc(vq_session* h, vq_library_stub* stub, const char* text,
                          uint32_t convert, int* rc) {
  char buffer[VQ_REGEXLIB_TEXT_BUFFER];
  *rc = vqi_string_import_short(h, text, buffer, convert ? VQ_STR_CONVERT : 0);
  if (*rc < 0) return 0;
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  if (!lib) return 0;
  for (uint32_t i = 0; i < lib->rule_count; i++) {
    int groups = 0;
    if (vqi_regexlib_exec(h, &lib->rules[i], buffer, -1, 0, NULL, 0, &groups, 0)) return 1;
  }
  return 0;
}

/* vqi_regexlib_match_rc without the conversion result. */
int vqi_regexlib_match(vq_session* h, vq_library_stub* stub, const char* text, uint32_t convert) {
  int rc = 0;
  return vqi_regexlib_match_rc(h, stub, text, convert, &rc);
}

/*
** Counts every match of every rule over text (internal UTF-8, at most 1024
** bytes used) and the bytes covered by some match. Each out pointer may be
** none. 0.
*/
int vqi_regexlib_matches_count(vq_session* h, vq_library_stub* stub, const char* text,
                               uint32_t* matches, uint32_t* covered, uint32_t* length) {
  uint32_t count = 0, cover = 0, len = 0;
  unsigned char map[VQ_REGEXLIB_TEXT_MAX];
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  if (text) {
    len = (uint32_t)strnlen(text, VQ_REGEXLIB_TEXT_MAX + 1);
    if (len > VQ_REGEXLIB_TEXT_MAX) len = boundary_cut(text, VQ_REGEXLIB_TEXT_MAX);
  }
  memset(map, 0, sizeof map);
  for (uint32_t r = 0; text && lib && r < lib->rule_count; r++) {
    uint32_t s = 0;
    int ov[VQ_REGEX_OVECTOR_SIZE];
    while (s <= len) {
      int groups = 0;
      if (!vqi_regexlib_exec(h, &lib->rules[r], text, (int32_t)len, (int32_t)s, ov,
                             VQ_REGEX_OVECTOR_SIZE, &groups, 0))
        break;
      uint32_t ms = (uint32_t)ov[0], me = (uint32_t)ov[1];
      if (covered)
        for (uint32_t b = ms; b < me && b < len; b++) map[b] = 1;
      count++;
      s = me > ms ? me : ms + (ms < len ? char_length(text + ms, len - ms) : 1);
    }
  }
  for (uint32_t b = 0; b < len; b++) cover += map[b];
  if (matches) *matches = count;
  if (covered) *covered = cover;
  if (length) *length = len;
  return 0;
}

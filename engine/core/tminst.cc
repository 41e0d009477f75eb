/*
** Installed libraries and locales: what a knowledge base's directories
** hold, listed without loading anything.
**
** A scan walks every directory of the handle's search path, passes each
** entry name through a name filter (vq_filter) and gathers the accepted
** files in a result table keyed by the file's base name without its known
** extension. For each key the last scrambled or compiled file ("mrl",
** "mrv") in search order wins, else the first plain one. The result is
** handed out as an iterator (vq_iterator) whose steps read one file each
** into a metadata record: vq_mrl_library_md for library scans,
** vq_mrl_locale_md for locale scans. A file is read by the property scan,
** which unscrambles only the first lines of the file and picks the wanted
** properties out of them; compiled vocabularies give theirs from the
** header.
**
** Per-file failures do not end a scan: they become the iterator's error
** code, which the metadata call returns, and the next step goes on with
** the next file.
**
** Tested by installed_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "sysfileio.h"
#include "vqi_containers.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_iter.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vault.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tminst";

/* Results of this module that vqi_rc.h does not name. */
#define VQ_E_ITER_END (-604) /* the iteration is at its end */
#define VQ_E_LIB_TYPE (-804) /* a library type without a type code */

/* Catalogue message: a library scan asked for a type without a code. */
#define VQ_MSG_INSTALLED_TYPE 1960

/* Library scan types beyond 0..5. */
#define VQ_INSTALLED_ALL_TYPES 0xFFFFFFFFu   /* -1: the six types */
#define VQ_INSTALLED_EXCLUDE_ALL 0xFFFFFFFEu /* -2: an exclude filter of "*" */

/* The property scan reads at most this many lines. */
#define VQ_PROPS_SCAN_LINES 30

/* At most this many bytes of a path are filled into a record. */
#define VQ_LIBRARY_MD_PATH_MAX 4099
#define VQ_LOCALE_MD_PATH_MAX 1027

/* Property names read only here. */
#define VQ_PROP_OWNER "Owner"

struct inst_scan;
typedef int (*inst_reader_fn)(vq_session* h, struct inst_scan* scan, const char* path);

/* The iterator of a scan: the common head, the result table (file key ->
** heap path), the entry to read next and its ordinal, the item reader,
** the item record and, for library scans, the vocabulary flag. */
typedef struct inst_scan {
  vq_iterator head;
  vq_hash table;
  vq_hash_entry* current;
  int32_t ordinal; /* entries read since the reset */
  inst_reader_fn reader;
  union {
    vq_mrl_library_md library;
    vq_mrl_locale_md locale;
  } item;
  uint32_t vocab_flag;
} inst_scan;

/* ---- the property scan ----------------------------------------------------- */

/* The index of name among the count wanted names, or -1. */
static int32_t wanted_index(const char* const* names, uint32_t count, const char* name) {
  for (uint32_t i = 0; i < count; i++)
    if (strcmp(names[i], name) == 0) return (int32_t)i;
  return -1;
}

/* Replaces *slot by a heap copy of text. 0 or -600 (slot unchanged). */
static int text_keep(char** slot, const char* text) {
  char* copy = vqi_strdup(text);
  if (!copy) return VQ_E_MEMORY;
  free(*slot);
  *slot = copy;
  return 0;
}

/* The file name without the scheme extensions: without a final ".sch",
** ".sch.mrl" or ".sch.tmd"; else whole. Into out (size bytes). */
static void scheme_name_cut(const char* file_name, char* out, uint32_t size) {
  static const char* const endings[] = {".sch.mrl", ".sch.tmd", ".sch"};
  size_t length = strlen(file_name);
  for (const char* ending : endings) {
    size_t n = strlen(ending);
    if (length >= n && strcmp(file_name + length - n, ending) == 0) {
      length -= n;
      break;
    }
  }
  if (length >= size) length = size - 1;
  memcpy(out, file_name, length);
  out[length] = '\0';
}

/* Frees the count texts of a property scan's result and clears them. */
static void props_free(char** values, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    free(values[i]);
    values[i] = nullptr;
  }
}

/*
** The property scan of a library document: finds each "<property name="
** of the text; a wanted name's value (the text between the next '>' and
** the '<' after it, decoded) is kept, a later one replacing an earlier one.
** -1 when a property's name has no closing quote; -600.
*/
static int props_parse(const char* text, const char* const* names, uint32_t count, char** values) {
  static const char marker[] = "<property name=";
  char* value = static_cast<char*>(malloc(VQ_VAULT_TEXT_BUFFER));
  char* name = static_cast<char*>(malloc(VQ_VAULT_TEXT_BUFFER));
  int rc = (value && name) ? 0 : VQ_E_MEMORY;
  const char* p = text;
  while (rc == 0 && (p = strstr(p, marker)) != nullptr) {
    p += sizeof marker - 1;
    const char* open = strchr(p, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    if (!close) {
      rc = VQ_E_GENERIC;
      break;
    }
    vqi_vault_value_decode(open + 1, close, name);
    p = close + 1;
    int32_t at = wanted_index(names, count, name);
    if (at < 0) continue;
    const char* gt = strchr(close + 1, '>');
    const char* lt = gt ? strchr(gt + 1, '<') : nullptr;
    if (!lt) break; /* the value runs past the lines read */
    vqi_vault_value_decode(gt + 1, lt, value);
    rc = text_keep(&values[at], value);
    p = lt;
  }
  free(value);
  free(name);
  return rc;
}

/*
** Reads the identifying properties of one knowledge-base file without
** loading it. values receives, per wanted name, a heap text or none (the
** caller frees them; they are none on failure).
**
** vocab_flag 0: the file is opened as kind 7 ("mrl") and, when that fails,
** as kind 4 ("tmd"), through the search path, or as it is with as_given
** (the scans read the very file they listed);
** at most 30 lines are read, unscrambled, and the properties taken from
** them. A wanted "Vault Object Name" that is empty or missing takes the
** file's name without the scheme extensions.
**
** vocab_flag 1: the compiled vocabulary's header gives "Vault Object
** Name", "Description" and "Owner", and "Locale Code" as its locale code
** in decimal; other names are not found.
**
** 0, the open's or read's failure, -1 for a malformed property, -600.
*/
static int props_scan(vq_session* h, const char* file_name, uint32_t vocab_flag, uint32_t as_given,
                      const char* const* names, uint32_t count, char** values) {
  assert(file_name && names && values);
  for (uint32_t i = 0; i < count; i++) values[i] = nullptr;
  int rc = 0;
  if (vocab_flag) {
    vq_vocab_baked_header* header =
        static_cast<vq_vocab_baked_header*>(malloc(sizeof(vq_vocab_baked_header)));
    if (!header) return VQ_E_MEMORY;
    rc = vqi_vocab_baked_header_read(h, file_name, 0, header, nullptr);
    for (uint32_t i = 0; rc == 0 && i < count; i++) {
      char number[16];
      const char* text = nullptr;
      if (strcmp(names[i], VQ_VAULT_PROP_OBJECT_NAME) == 0)
        text = header->object_name;
      else if (strcmp(names[i], VQ_VAULT_PROP_DESCRIPTION) == 0)
        text = header->description;
      else if (strcmp(names[i], VQ_PROP_OWNER) == 0)
        text = header->owner;
      else if (strcmp(names[i], VQ_LOCALE_PROP_CODE) == 0) {
        vqi_format(number, sizeof number, "%d", (int)header->locale_code);
        text = number;
      }
      if (text) rc = text_keep(&values[i], text);
    }
    free(header);
  } else {
    char* text = nullptr;
    rc = vqi_vault_head_read(h, file_name, VQ_PROPS_SCAN_LINES,
                             VQ_VAULT_HEAD_ANY_FAILURE | (as_given ? VQ_VAULT_HEAD_AS_GIVEN : 0),
                             &text);
    if (rc == 0) rc = props_parse(text, names, count, values);
    free(text);
    int32_t at = wanted_index(names, count, VQ_VAULT_PROP_OBJECT_NAME);
    if (rc == 0 && at >= 0 && (!values[at] || !values[at][0])) {
      char* base = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
      char* cut = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
      rc = (base && cut) ? 0 : VQ_E_MEMORY;
      if (rc == 0 && vqi_path_basename(file_name, base, VQ_FILE_PATH_BUFFER) != 0) base[0] = '\0';
      if (rc == 0) {
        scheme_name_cut(base, cut, VQ_FILE_PATH_BUFFER);
        rc = text_keep(&values[at], cut);
      }
      free(base);
      free(cut);
    }
  }
  if (rc < 0) props_free(values, count);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "props_scan", "%s vocab=%u: rc=%d", file_name, (unsigned)vocab_flag,
              rc);
  return rc;
}

/* The property scan of a file name looked up through the search path. */
int vqi_mrl_props_scan(vq_session* h, const char* file_name, uint32_t vocab_flag,
                       const char* const* names, uint32_t count, char** values) {
  return props_scan(h, file_name, vocab_flag, 0, names, count, values);
}

/* ---- the item readers ------------------------------------------------------ */

/* Exports text into a record field of field_size bytes, at most limit
** bytes of it (limit 0: as many as the field holds), in the session
** encoding: a one-byte terminator for encodings of one-byte characters,
** room for the widest one otherwise. Conversion warnings are kept;
** failures leave the field empty. */
static int field_export(vq_session* h, const char* text, char* field, uint32_t field_size,
                        uint32_t limit) {
  assert(field_size > VQ_EXPORT_TERMINATOR_ROOM);
  uint32_t unit = 0;
  if (vqi_encoding_min_char_size(h, h->encoding, &unit) < 0) unit = VQ_EXPORT_TERMINATOR_ROOM;
  uint32_t size = field_size - (unit == 1 ? 1 : VQ_EXPORT_TERMINATOR_ROOM);
  if (limit && limit < size) size = limit;
  char* buffer = static_cast<char*>(calloc(1, (size_t)size + VQ_EXPORT_TERMINATOR_ROOM));
  if (!buffer) return VQ_E_MEMORY;
  int rc = vqi_string_export(h, text ? text : "", buffer, size, VQ_STR_CONVERT);
  if (rc < 0)
    memset(field, 0, VQ_EXPORT_TERMINATOR_ROOM);
  else
    memcpy(field, buffer, unit == 1 ? size + 1 : size + VQ_EXPORT_TERMINATOR_ROOM);
  free(buffer);
  return rc;
}

/* The first failure of a, b; else the first warning; else 0. */
static int result_merge(int a, int b) {
  if (a < 0) return a;
  if (b < 0) return b;
  return a > 0 ? a : b;
}

/*
** Fills a library record for the file at path: the path, then "Vault
** Object Name", "Description", "Owner" and "Locale Code" by the property
** scan of scan_name with the vocabulary flag (as_given: the name is opened
** as it is). The record is cleared first;
** locale_code is -1 without a "Locale Code". 0 or the first failure.
*/
static int library_md_read(vq_session* h, const char* path, const char* scan_name,
                           uint32_t vocab_flag, uint32_t as_given, vq_mrl_library_md* md) {
  static const char* const names[] = {VQ_VAULT_PROP_OBJECT_NAME, VQ_VAULT_PROP_DESCRIPTION,
                                      VQ_PROP_OWNER, VQ_LOCALE_PROP_CODE};
  char* values[4] = {nullptr, nullptr, nullptr, nullptr};
  memset(md, 0, sizeof *md);
  md->locale_code = -1;
  int rc = field_export(h, path, md->file_path, sizeof md->file_path, VQ_LIBRARY_MD_PATH_MAX);
  if (rc >= 0)
    rc = result_merge(rc, props_scan(h, scan_name, vocab_flag, as_given, names, 4, values));
  if (rc >= 0) {
    rc = result_merge(rc, field_export(h, values[0], md->object_name, sizeof md->object_name, 0));
    rc = result_merge(rc, field_export(h, values[1], md->description, sizeof md->description, 0));
    rc = result_merge(rc, field_export(h, values[2], md->owner, sizeof md->owner, 0));
    if (values[3]) md->locale_code = vqi_vault_locale_code_parse(values[3]);
  }
  props_free(values, 4);
  return rc;
}

/* The library item reader: the file's record by the property scan of the
** file itself. */
static int library_reader(vq_session* h, inst_scan* scan, const char* path) {
  return library_md_read(h, path, path, scan->vocab_flag, 1, &scan->item.library);
}

/* The locale item reader: "Locale ISO Code", "Locale Description" and
** "Locale Code" of the file at path. */
static int locale_reader(vq_session* h, inst_scan* scan, const char* path) {
  static const char* const names[] = {VQ_LOCALE_PROP_ISO, VQ_LOCALE_PROP_DESC, VQ_LOCALE_PROP_CODE};
  vq_mrl_locale_md* md = &scan->item.locale;
  char* values[3] = {nullptr, nullptr, nullptr};
  memset(md, 0, sizeof *md);
  md->locale_code = -1;
  int rc = field_export(h, path, md->file_path, sizeof md->file_path, VQ_LOCALE_MD_PATH_MAX);
  if (rc >= 0) rc = result_merge(rc, props_scan(h, path, 0, 1, names, 3, values));
  if (rc >= 0) {
    rc = result_merge(rc, field_export(h, values[0], md->iso_code, sizeof md->iso_code, 0));
    rc = result_merge(rc, field_export(h, values[1], md->description, sizeof md->description, 0));
    if (values[2]) md->locale_code = vqi_vault_locale_code_parse(values[2]);
  }
  props_free(values, 3);
  return rc;
}

/* ---- the iterator ------------------------------------------------------------ */

/* Reads the current entry into the item record and steps on; with no entry
** left the iterator is at its end (position -1, result 0). A reader's
** failure becomes the iterator's result, with position -1; a successful
** read sets the position to the entry's ordinal. */
static void scan_step(vq_session* h, inst_scan* scan) {
  vq_iterator* it = &scan->head;
  if (!scan->current) {
    it->end = 1;
    it->position = -1;
    it->result = 0;
    return;
  }
  const char* path = static_cast<const char*>(scan->current->value);
  scan->current = scan->current->next;
  int32_t ordinal = scan->ordinal++;
  int rc = scan->reader(h, scan, path);
  it->result = rc;
  it->position = rc < 0 ? -1 : ordinal;
}

/* The iterator's next: the following file (an earlier failure does not
** stop the scan); nothing once the iterator is at its end. */
static void scan_next(vq_session* h, vq_iterator* it) {
  if (!it->end) scan_step(h, reinterpret_cast<inst_scan*>(it));
}

/* The iterator's reset: back to the first entry, which is read. An empty
** result leaves the iterator at its end. */
static int scan_reset(vq_session* h, vq_iterator* it, uint32_t flags) {
  (void)flags;
  inst_scan* scan = reinterpret_cast<inst_scan*>(it);
  scan->current = scan->table.head;
  scan->ordinal = 0;
  it->position = -1;
  it->end = 0;
  scan_step(h, scan);
  return it->result;
}

/* Frees the stored paths and the table. */
static void scan_table_free(vq_hash* table) {
  for (vq_hash_entry* e = table->head; e; e = e->next) free(e->value);
  vqi_hash_destroy(table);
}

static int scan_free(vq_session* h, vq_iterator* it) {
  (void)h;
  inst_scan* scan = reinterpret_cast<inst_scan*>(it);
  scan_table_free(&scan->table);
  scan->current = nullptr;
  return 0;
}

/* ---- the directory scan ------------------------------------------------------ */

/* 1 when the name passes the filter, 0 when not; -603 for a filter of
** another mode. The name is matched as it is on the disk. */
static int filter_pass(vq_session* h, const vq_filter* filter, const char* name) {
  if (filter->mode != VQ_FILTER_INCLUDE && filter->mode != VQ_FILTER_EXCLUDE) return VQ_E_STATE;
  int32_t length = (int32_t)strlen(name);
  int matched = 0;
  for (uint32_t i = 0; i < filter->count && !matched; i++) {
    int ovector[VQ_REGEX_OVECTOR_SIZE];
    matched = vqi_regexlib_exec(h, &filter->patterns[i], name, length, 0, ovector,
                                VQ_REGEX_OVECTOR_SIZE, nullptr, 0) != 0;
  }
  return filter->mode == VQ_FILTER_INCLUDE ? matched : !matched;
}

/* 1 when the name's last extension is exactly "mrl" or "mrv". */
static int is_scrambled_name(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot && (strcmp(dot + 1, "mrl") == 0 || strcmp(dot + 1, "mrv") == 0);
}

/* Stores path under key: a scrambled or compiled file replaces (and frees)
** what was stored, another one is stored only under a new key. 0 or -600. */
static int result_store(vq_hash* table, const char* key, const char* path, int scrambled) {
  void* old = nullptr;
  if (!scrambled && vqi_hash_lookup(table, key, 0, &old)) return 0;
  char* copy = vqi_strdup(path);
  if (!copy) return VQ_E_MEMORY;
  int replaced = vqi_hash_put_ex(table, key, 0, copy, &old);
  if (replaced && old == copy) {
    free(copy);
    return VQ_E_MEMORY;
  }
  free(old);
  return 0;
}

/* Lists one directory into the table. A directory that is not there is
** passed over; another failure of the listing is returned mapped. */
static int directory_scan(vq_session* h, const char* dir, const vq_filter* filter, vq_hash* table,
                          char* path, char* key) {
  np_dir* listing = nullptr;
  int code = np_dir_open(dir, &listing);
  if (code == NP_FIO_NOTFOUND || code == NP_FIO_NOPATH) return 0;
  if (code != NP_FIO_OK) return vqi_error_from_file_rc(code);
  char* name = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
  int rc = name ? 0 : VQ_E_MEMORY;
  while (rc == 0) {
    int is_dir = 0;
    code = np_dir_next(listing, name, VQ_FILE_PATH_BUFFER, &is_dir);
    if (code == NP_FIO_NOTFOUND) break;
    if (code == NP_FIO_BADNAME) continue;
    if (code != NP_FIO_OK) {
      rc = vqi_error_from_file_rc(code);
      break;
    }
    if (is_dir) continue;
    int pass = filter_pass(h, filter, name);
    if (pass < 0) {
      rc = pass;
      break;
    }
    if (!pass) continue;
    if (vqi_path_join(dir, name, path, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER) continue;
    if (vqi_name_known_ext_cut(name, key, VQ_FILE_PATH_BUFFER) != 0) continue;
    rc = result_store(table, key, path, is_scrambled_name(name));
  }
  free(name);
  np_dir_close(listing);
  return rc;
}

/*
** Walks every directory of the search path in order through the filter
** and makes the result iterator with the item reader. 0 with *out; the
** first set-up failure (no iterator then).
*/
static int installed_scan(vq_session* h, const vq_filter* filter, inst_reader_fn reader,
                          uint32_t vocab_flag, vq_iterator** out) {
  *out = nullptr;
  vq_iterator* it = nullptr;
  int rc = vqi_iterator_create(h, (uint32_t)sizeof(inst_scan), &it);
  if (rc < 0) return rc;
  inst_scan* scan = reinterpret_cast<inst_scan*>(it);
  rc = vqi_hash_init(&scan->table, VQ_HASH_TEXT, 1, 0);
  char* path = static_cast<char*>(malloc(2 * (size_t)VQ_FILE_PATH_BUFFER));
  if (rc == 0 && !path) rc = VQ_E_MEMORY;
  const vq_search_path* sp = &h->search_path;
  for (uint32_t i = 0; rc == 0 && sp->text && i < sp->count; i++)
    rc = directory_scan(h, sp->dirs[i], filter, &scan->table, path, path + VQ_FILE_PATH_BUFFER);
  free(path);
  if (rc < 0) {
    scan_table_free(&scan->table);
    free(it);
    return rc;
  }
  scan->reader = reader;
  scan->vocab_flag = vocab_flag;
  it->reset_fn = scan_reset;
  it->next_fn = scan_next;
  it->free_fn = scan_free;
  /* A fresh iterator stands before the first entry: position -1, end 0. */
  scan->current = scan->table.head;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "installed_scan", "%u files", (unsigned)scan->table.count);
  *out = it;
  return 0;
}

/* ---- exports ----------------------------------------------------------------- */

/*
** vq_mrl_installed_library_scan: the library files of one type 0..5 (a
** name ending in '.', the type's code, '.' and three word characters), of
** all six types (-1), or those an exclude filter of "*" lets pass (-2).
** Type 5 reads each file as a compiled vocabulary, every other type as a
** library document. -804 for another type; a filter or scan failure.
*/
int vqx_mrl_installed_library_scan(vq_session* handle, uint32_t type, vq_iterator** iter) {
  *iter = nullptr;
  if (type >= VQ_LIB_TYPE_COUNT && type != VQ_INSTALLED_ALL_TYPES &&
      type != VQ_INSTALLED_EXCLUDE_ALL)
    return VQI_ERROR(handle, VQ_E_LIB_TYPE, VQ_MSG_INSTALLED_TYPE, (int)type);
  vq_filter* filter = nullptr;
  int rc = vqx_filter_create(
      handle, type == VQ_INSTALLED_EXCLUDE_ALL ? VQ_FILTER_EXCLUDE : VQ_FILTER_INCLUDE, &filter);
  if (rc < 0) return rc;
  if (type == VQ_INSTALLED_EXCLUDE_ALL) {
    rc = vqx_filter_append(handle, filter, "*");
  } else {
    for (uint32_t t = 0; rc >= 0 && t < VQ_LIB_TYPE_COUNT; t++) {
      if (type != VQ_INSTALLED_ALL_TYPES && t != type) continue;
      char pattern[64];
      vqi_format(pattern, sizeof pattern, "[.]%s[.]\\w\\w\\w$", vqi_library_type_code_get(t));
      rc = vqx_filter_append(handle, filter, pattern);
    }
  }
  if (rc >= 0) rc = installed_scan(handle, filter, library_reader, type == VQ_LIB_VOCAB, iter);
  (void)vqx_filter_destroy(handle, filter);
  return rc < 0 ? rc : 0;
}

/* vq_mrl_installed_locale_scan: the files that pass the caller's filter,
** read as locale files. */
int vqx_mrl_installed_locale_scan(vq_session* handle, vq_filter* fltr, vq_iterator** iter) {
  return installed_scan(handle, fltr, locale_reader, 0, iter);
}

/* The scan behind an iterator handed to a metadata call, or -604 / the
** iterator's error code when it holds no record. */
static int scan_current(vq_iterator* iter, uint32_t library, inst_scan** out) {
  inst_scan* scan = reinterpret_cast<inst_scan*>(iter);
  *out = nullptr;
  if (iter->free_fn != scan_free || (scan->reader == library_reader) != (library != 0))
    return VQ_E_ARG;
  if (iter->result < 0) return iter->result;
  if (iter->end || iter->position < 0) return VQ_E_ITER_END;
  *out = scan;
  return 0;
}

/* vq_mrl_installed_library_metadata_get: the current record of a library
** scan; the iterator's error code; -604 at its end; -802 for an iterator
** of another kind. */
int vqx_mrl_installed_library_metadata_get(vq_session* handle, vq_iterator* iter,
                                           vq_mrl_library_md* md) {
  (void)handle;
  inst_scan* scan = nullptr;
  int rc = scan_current(iter, 1, &scan);
  if (rc < 0) return rc;
  memcpy(md, &scan->item.library, sizeof *md);
  return iter->result;
}

/* vq_mrl_installed_locale_metadata_get: the current record of a locale
** scan; the same failures. */
int vqx_mrl_installed_locale_metadata_get(vq_session* handle, vq_iterator* iter,
                                          vq_mrl_locale_md* md) {
  (void)handle;
  inst_scan* scan = nullptr;
  int rc = scan_current(iter, 0, &scan);
  if (rc < 0) return rc;
  memcpy(md, &scan->item.locale, sizeof *md);
  return iter->result;
}

/* vq_mrl_installed_library_md_get: one library file's record by the
** property scan of its base name (the path is imported first). */
int vqx_mrl_installed_library_md_get(vq_session* handle, const char* path, uint32_t vocab_flag,
                                     vq_mrl_library_md* md) {
  memset(md, 0, sizeof *md);
  md->locale_code = -1;
  char* text = static_cast<char*>(malloc(2 * (size_t)VQ_IMPORT_PATH_BUFFER));
  if (!text) return VQ_E_MEMORY;
  char* base = text + VQ_IMPORT_PATH_BUFFER;
  int rc = vqi_string_import_path(handle, path, text, VQ_STR_CONVERT);
  if (rc >= 0 && vqi_path_basename(text, base, VQ_IMPORT_PATH_BUFFER) != 0) rc = VQ_E_ARG;
  if (rc >= 0) rc = result_merge(rc, library_md_read(handle, text, base, vocab_flag, 0, md));
  free(text);
  return rc;
}

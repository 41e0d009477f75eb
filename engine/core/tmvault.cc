/*
** Vault information and vault files.
**
** The first part keeps the vault identification record of the library
** kinds (vq_vault_info) and reads and writes it as document properties.
** The second part is the vault-file object behind the vq_mrl_vlt_file_*
** and vq_locale_props_noload_* exports: it opens one library document or
** compiled vocabulary by name, reads its vault object name, description,
** locale and standardization type, lets the caller change the first three
** and writes the file back through the file lock it holds.
**
** An object opened for reading first tries a quick scan of the file's
** first lines, which is enough for the properties libraries keep at the
** top; only when that fails, or when something is changed, is the whole
** file read as a document. An object opened for editing locks the file and
** reads it whole at once. Texts the caller gives and receives (other than
** the file name) are used as they stand, without conversion.
**
** Tested by vault_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_rc.h"
#include "vqi_scramble.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vault.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmvault";

/* Copies text into a field of size bytes, cut on a character boundary. */
static void field_copy(char* field, size_t size, const char* text) {
  assert(field && size > 0);
  if (!text) text = "";
  size_t length = strlen(text);
  if (length > size - 1) length = vqi_utf8_cut(text, size - 1);
  memcpy(field, text, length);
  field[length] = '\0';
}

/* ---- vault information --------------------------------------------------- */

/* Clears both texts of the record. */
void vqi_vault_info_init(vq_vault_info* info) {
  assert(info);
  info->object_name[0] = '\0';
  info->description[0] = '\0';
}

/* Copies both texts of source into target. */
void vqi_vault_info_copy(const vq_vault_info* source, vq_vault_info* target) {
  assert(source && target);
  if (source == target) return;
  memcpy(target->object_name, source->object_name, sizeof target->object_name);
  memcpy(target->description, source->description, sizeof target->description);
}

/* Sets both texts, at most 1024 bytes each (cut on a character boundary);
** none gives an empty text. */
void vqi_vault_info_set(vq_vault_info* info, const char* object_name, const char* description) {
  assert(info);
  field_copy(info->object_name, sizeof info->object_name, object_name);
  field_copy(info->description, sizeof info->description, description);
}

/* Adds the properties "Vault Object Name" and "Description" with the
** record's texts to doc. 0 or the first failure (-600). */
int vqi_vault_info_write(vq_session* h, vq_xml* doc, const vq_vault_info* info) {
  assert(doc && info);
  int rc = vqi_xml_addprop(h, doc, VQ_VAULT_PROP_OBJECT_NAME, info->object_name);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_VAULT_PROP_DESCRIPTION, info->description);
  return rc;
}

/* Copies the two properties of doc into the record, at most 1024 bytes
** each; a missing property gives an empty text. Returns 0. */
int vqi_vault_info_read(vq_session* h, const vq_xml* doc, vq_vault_info* info) {
  assert(doc && info);
  field_copy(info->object_name, sizeof info->object_name,
             vqi_xml_getprop(h, doc, VQ_VAULT_PROP_OBJECT_NAME));
  field_copy(info->description, sizeof info->description,
             vqi_xml_getprop(h, doc, VQ_VAULT_PROP_DESCRIPTION));
  return VQ_OK;
}

/* ---- the quick scan ------------------------------------------------------- */

/* Frees the texts of the quick scan and forgets its locale code. */
static void scan_clear(vq_vault_file* vf) {
  free(vf->scan_iso_code);
  free(vf->scan_std_type);
  free(vf->scan_object_name);
  free(vf->scan_description);
  vf->scan_iso_code = vf->scan_std_type = vf->scan_object_name = vf->scan_description = nullptr;
  vf->scan_locale_code = -1;
}

/* The value of a decimal locale code text: -1 when it starts with no
** digits (after an optional sign) or leaves the 32-bit range. */
int32_t vqi_vault_locale_code_parse(const char* text) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  int negative = 0;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  if (*p < '0' || *p > '9') return -1;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return -1;
  }
  return (int32_t)(negative ? -value : value);
}

/*
** Decodes the value text [start, end) into out (VQ_VAULT_TEXT_BUFFER
** bytes): the five predefined character references become their
** characters, any other reference '?'. At most VQ_VAULT_TEXT_MAX bytes are
** kept, cut on a character boundary.
*/
void vqi_vault_value_decode(const char* start, const char* end, char* out) {
  static const struct {
    const char* ref;
    char ch;
  } refs[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
  size_t used = 0;
  const char* p = start;
  while (p < end && used < VQ_VAULT_TEXT_MAX) {
    if (*p != '&') {
      out[used++] = *p++;
      continue;
    }
    char ch = '?';
    size_t skip = 0;
    for (const auto& r : refs) {
      size_t n = strlen(r.ref);
      if ((size_t)(end - p) >= n && memcmp(p, r.ref, n) == 0) {
        ch = r.ch;
        skip = n;
        break;
      }
    }
    if (skip == 0) {
      /* Another reference: up to its ';', or to the end of the value. */
      const char* semi = static_cast<const char*>(memchr(p, ';', (size_t)(end - p)));
      skip = semi ? (size_t)(semi - p) + 1 : (size_t)(end - p);
    }
    out[used++] = ch;
    p += skip;
  }
  out[used] = '\0';
  /* A multi-byte character cut by the limit is left out whole. */
  out[vqi_utf8_cut(out, used)] = '\0';
}

/* Keeps a copy of value in *slot. 0 or -600. */
static int scan_keep(char** slot, const char* value) {
  free(*slot);
  *slot = vqi_strdup(value);
  return *slot ? 0 : VQ_E_MEMORY;
}

/*
** Finds the properties in the unscrambled head of a file. Every
** "<property name=" names its property between the next two double quotes
** (one missing fails with -1); the value lies between the next '>' and the
** '<' after it. A property cut off by the end of the text ends the search.
** "Locale Code" and "Locale ISO Code" must be there with a value (else -1);
** "std_type", "Vault Object Name" and "Description" are kept when not
** empty. 0, -1 or -600.
*/
static int scan_parse(vq_vault_file* vf, const char* text) {
  static const char marker[] = "<property name=";
  char* value = static_cast<char*>(malloc(VQ_VAULT_TEXT_BUFFER));
  if (!value) return VQ_E_MEMORY;
  int have_code = 0, have_iso = 0, rc = 0;
  const char* p = text;
  while (rc == 0 && (p = strstr(p, marker)) != nullptr) {
    p += sizeof marker - 1;
    const char* open = strchr(p, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    if (!close) {
      rc = VQ_E_GENERIC;
      break;
    }
    const char* gt = strchr(close + 1, '>');
    const char* lt = gt ? strchr(gt + 1, '<') : nullptr;
    if (!lt) break;
    char name[VQ_XML_NAME_SIZE * 2];
    vqi_vault_value_decode(open + 1, close, value);
    vqi_strlcpy(name, value, sizeof name);
    vqi_vault_value_decode(gt + 1, lt, value);
    p = lt;
    if (strcmp(name, VQ_LOCALE_PROP_CODE) == 0) {
      if (!value[0]) rc = VQ_E_GENERIC;
      vf->scan_locale_code = vqi_vault_locale_code_parse(value);
      have_code = 1;
    } else if (strcmp(name, VQ_LOCALE_PROP_ISO) == 0) {
      if (!value[0]) rc = VQ_E_GENERIC;
      else rc = scan_keep(&vf->scan_iso_code, value);
      have_iso = 1;
    } else if (value[0] && strcmp(name, VQ_VAULT_PROP_STD_TYPE) == 0) {
      rc = scan_keep(&vf->scan_std_type, value);
    } else if (value[0] && strcmp(name, VQ_VAULT_PROP_OBJECT_NAME) == 0) {
      rc = scan_keep(&vf->scan_object_name, value);
    } else if (value[0] && strcmp(name, VQ_VAULT_PROP_DESCRIPTION) == 0) {
      rc = scan_keep(&vf->scan_description, value);
    }
  }
  free(value);
  if (rc == 0 && !(have_code && have_iso)) rc = VQ_E_GENERIC;
  return rc;
}

/*
** Reads the head of a library document: opens name as kind 7 ("mrl") and,
** when that gives -404 (or, with VQ_VAULT_HEAD_ANY_FAILURE, when it fails in
** any way), as kind 4 ("tmd"), through the search path (with
** VQ_VAULT_HEAD_AS_GIVEN the name is opened as it is, also when relative). Reads at most max_lines lines
** through a 75-byte buffer each; a longer line keeps its first part and
** the rest of it is read and dropped. Each kept part is unscrambled and
** appended to one text, which is handed out zero-terminated in *text (heap;
** the caller frees it). The file is closed in every case. 0, the open's
** failure, a read failure, or -600; *text is none on failure.
*/
int vqi_vault_head_read(vq_session* h, const char* name, uint32_t max_lines, uint32_t flags,
                        char** text) {
  assert(name && text);
  *text = nullptr;
  vq_file* file = nullptr;
  vq_session* lookup = (flags & VQ_VAULT_HEAD_AS_GIVEN) ? nullptr : h;
  int rc = vqi_file_open(lookup, name, VQ_FILE_MRL, VQ_FMODE_READ, &file);
  if (rc == VQ_E_NOT_FOUND_FILE || (rc < 0 && (flags & VQ_VAULT_HEAD_ANY_FAILURE)))
    rc = vqi_file_open(lookup, name, VQ_FILE_TMD, VQ_FMODE_READ, &file);
  if (rc != 0) return rc;

  vq_scramble_state state;
  (void)vqi_scramble_init(&state); /* a malformed key setting falls back to the built-in key */
  vq_xml_buffer head;
  vqi_xml_buffer_init(&head);
  char line[VQ_VAULT_SCAN_LINE_BUFFER];
  uint8_t plain[VQ_SCRAMBLE_LINE_BYTES + 1];
  for (uint32_t i = 0; rc == 0 && i < max_lines; i++) {
    int32_t n = vqi_file_read_line(file, line, sizeof line);
    if (n < 0) rc = n;
    if (n <= 0) break;
    /* The rest of a line longer than the buffer is dropped. */
    int32_t piece = n;
    char last = line[n - 1];
    char rest[VQ_VAULT_SCAN_LINE_BUFFER];
    while (piece == (int32_t)sizeof line - 1 && last != '\n') {
      piece = vqi_file_read_line(file, rest, sizeof rest);
      if (piece < 0) rc = piece;
      if (piece <= 0) break;
      last = rest[piece - 1];
    }
    if (rc != 0) break;
    uint32_t count = vqi_scramble_line_decode(&state, line, plain);
    rc = vqi_xml_buffer_append(&head, plain, count);
  }
  vqi_file_close(file);
  if (rc == 0) rc = vqi_xml_buffer_append(&head, "", 1);
  if (rc == 0) {
    *text = head.data;
    return 0;
  }
  vqi_xml_buffer_free(&head);
  return rc;
}

/*
** The quick scan: reads at most 20 lines of the file (kind 7, else kind 4)
** and finds the properties in the text. 0 with the scan's fields set, or a
** failure (the fields are then cleared).
*/
static int vault_scan(vq_session* h, vq_vault_file* vf) {
  char* text = nullptr;
  int rc = vqi_vault_head_read(h, vf->file_name, VQ_VAULT_SCAN_LINES, 0, &text);
  if (rc == 0) rc = scan_parse(vf, text);
  free(text);
  if (rc != 0) scan_clear(vf);
  return rc;
}

/* ---- the object ------------------------------------------------------------ */

/* -802 with message 1926 when the object belongs to another handle. */
static int vault_owner_check(vq_session* h, const vq_vault_file* vf) {
  if (vf->owner == h) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_VAULT_FOREIGN, vf->file_name);
}

/*
** Reads the whole file as a document into vf->document (nothing when it is
** there): for an object opened for editing under its lock (the file lock
** is taken first, and released again when the read fails), otherwise as
** the scrambled kind, then the plain kind. A document partly built by a
** failed read is freed. 0 or the read's failure.
*/
static int vault_document_read(vq_session* h, vq_vault_file* vf) {
  if (vf->document) return 0;
  vq_xml* doc = nullptr;
  int rc = vf->edit
               ? vqi_xml_read_under_lock(h, vf->file_name, VQ_XML_SCRAMBLED, &vf->lock, &doc)
               : vqi_xml_read(h, vf->file_name, VQ_XML_SCRAMBLED, &doc);
  if (rc < 0) {
    if (doc) (void)vqx_xml_free(h, doc);
    return rc;
  }
  vf->document = doc;
  return rc;
}

/* Replaces the property of the document, or adds it when it has none.
** 0 or -600. */
static int document_prop_put(vq_session* h, vq_xml* doc, const char* name, const char* value) {
  if (vqi_xml_prop_exists(doc, name)) return vqi_xml_setprop(h, doc, name, value);
  return vqi_xml_addprop(h, doc, name, value);
}

/*
** The common body of open and edit: imports the name (at most 1024
** characters), makes the object and reads what the kind needs. The object
** is handed out even when reading failed, together with the failure; the
** caller closes it. -600 (no object) when it cannot be made; the import's
** failure (no object).
*/
static int vault_open(vq_session* h, const char* filename, uint32_t kind, uint32_t edit,
                      vq_vault_file** out) {
  *out = nullptr;
  char* name = static_cast<char*>(malloc(VQ_IMPORT_NAME_BUFFER));
  if (!name) return VQ_E_MEMORY;
  int import_rc = vqi_string_import_name(h, filename, name, VQ_STR_CONVERT);
  if (import_rc < 0) {
    free(name);
    return import_rc;
  }
  vq_vault_file* vf = static_cast<vq_vault_file*>(calloc(1, sizeof(vq_vault_file)));
  if (!vf) {
    free(name);
    return VQ_E_MEMORY;
  }
  vf->owner = h;
  vf->kind = kind;
  vf->edit = edit;
  if (edit) vf->lock.owner = h;
  vf->scan_locale_code = -1;
  vf->vocab_header.locale_code = -1;
  vqi_strlcpy(vf->file_name, name, sizeof vf->file_name);
  free(name);

  int rc;
  if (kind == VQ_FILE_MRV) {
    rc = vqi_vocab_baked_header_read(h, vf->file_name, 0, &vf->vocab_header, &vf->vocab_body);
  } else if (!edit && vault_scan(h, vf) == 0) {
    rc = 0;
  } else {
    rc = vault_document_read(h, vf);
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vault_open", "%s kind %u %s: rc=%d, %s", vf->file_name, kind,
              edit ? "edit" : "read", rc, vf->document ? "document" : "no document");
  *out = vf;
  return rc != 0 ? rc : import_rc;
}

/* vq_mrl_vlt_file_open: opens the file for reading. */
int vqx_mrl_vlt_file_open(vq_session* handle, const char* filename, uint32_t kind,
                          vq_vault_file** outhandle) {
  return vault_open(handle, filename, kind, 0, outhandle);
}

/* vq_mrl_vlt_file_edit: opens the file for editing: locked with the
** object's lock and read whole. */
int vqx_mrl_vlt_file_edit(vq_session* handle, const char* filename, uint32_t kind,
                          vq_vault_file** outhandle) {
  return vault_open(handle, filename, kind, 1, outhandle);
}

/*
** vq_mrl_vlt_file_close: releases the file lock of an object opened for
** editing (one whose lock was never taken records -603 from the release),
** frees the texts, the header body, the document and the object. 0; -802 for an object of
** another handle, which stays open.
*/
int vqx_mrl_vlt_file_close(vq_session* handle, vq_vault_file* hnd) {
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  if (hnd->edit) (void)vqi_lock_release(handle, &hnd->lock);
  if (hnd->document) (void)vqx_xml_free(handle, hnd->document);
  free(hnd->vocab_body);
  scan_clear(hnd);
  free(hnd);
  return 0;
}

/* The text of a property: for kind 8 from the header field, else from the
** document when it is read, else the scanned text (or ""). */
static const char* vault_text(vq_session* h, const vq_vault_file* vf, const char* header_field,
                              const char* name, const char* scanned) {
  if (vf->kind == VQ_FILE_MRV) return header_field;
  if (vf->document) return vqi_xml_getprop(h, vf->document, name);
  return scanned ? scanned : "";
}

/* vq_mrl_vlt_file_obj_name_get: the vault object name into obj_name
** (1025 bytes). 0 or -802. */
int vqx_mrl_vlt_file_obj_name_get(vq_session* handle, vq_vault_file* hnd, char* obj_name) {
  vqi_string_export_clear(handle, obj_name);
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  field_copy(obj_name, VQ_VAULT_TEXT_BUFFER,
             vault_text(handle, hnd, hnd->vocab_header.object_name, VQ_VAULT_PROP_OBJECT_NAME,
                        hnd->scan_object_name));
  return 0;
}

/* vq_mrl_vlt_file_desc_get: the description into desc (1025 bytes). */
int vqx_mrl_vlt_file_desc_get(vq_session* handle, vq_vault_file* hnd, char* desc) {
  vqi_string_export_clear(handle, desc);
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  field_copy(desc, VQ_VAULT_TEXT_BUFFER,
             vault_text(handle, hnd, hnd->vocab_header.description, VQ_VAULT_PROP_DESCRIPTION,
                        hnd->scan_description));
  return 0;
}

/*
** Sets a vault text: for kind 8 the header's field, else the document's
** property (replaced, or added when missing) after reading the document
** when it has not been read. The text is kept to its first 1024 bytes.
*/
static int vault_text_set(vq_session* h, vq_vault_file* vf, char* header_field, const char* name,
                          const char* text) {
  int rc = vault_owner_check(h, vf);
  if (rc != 0) return rc;
  if (vf->kind == VQ_FILE_MRV) {
    field_copy(header_field, VQ_VAULT_TEXT_BUFFER, text);
    return 0;
  }
  if ((rc = vault_document_read(h, vf)) < 0) return rc;
  char* value = static_cast<char*>(malloc(VQ_VAULT_TEXT_BUFFER));
  if (!value) return VQ_E_MEMORY;
  field_copy(value, VQ_VAULT_TEXT_BUFFER, text);
  rc = document_prop_put(h, vf->document, name, value);
  free(value);
  return rc;
}

/* vq_mrl_vlt_file_obj_name_set. */
int vqx_mrl_vlt_file_obj_name_set(vq_session* handle, vq_vault_file* hnd, const char* obj_name) {
  return vault_text_set(handle, hnd, hnd->vocab_header.object_name, VQ_VAULT_PROP_OBJECT_NAME,
                        obj_name);
}

/* vq_mrl_vlt_file_desc_set. */
int vqx_mrl_vlt_file_desc_set(vq_session* handle, vq_vault_file* hnd, const char* desc) {
  return vault_text_set(handle, hnd, hnd->vocab_header.description, VQ_VAULT_PROP_DESCRIPTION,
                        desc);
}

/* vq_mrl_vlt_file_locale_get: the numeric locale code of the file, -1 when
** it has none. 0 or -802. */
int vqx_mrl_vlt_file_locale_get(vq_session* handle, vq_vault_file* hnd, int32_t* locale) {
  *locale = -1;
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  if (hnd->kind == VQ_FILE_MRV)
    *locale = hnd->vocab_header.locale_code;
  else if (hnd->document)
    *locale = vqi_vault_locale_code_parse(vqi_xml_getprop(handle, hnd->document, VQ_LOCALE_PROP_CODE));
  else
    *locale = hnd->scan_locale_code;
  return 0;
}

/* vq_mrl_vlt_file_stdtype_get: the "std_type" of a library document into
** stdtype (1025 bytes); -1 for another kind than 7 or an empty property. */
int vqx_mrl_vlt_file_stdtype_get(vq_session* handle, vq_vault_file* hnd, char* stdtype) {
  vqi_string_export_clear(handle, stdtype);
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  if (hnd->kind != VQ_FILE_MRL) return VQ_E_GENERIC;
  const char* text = hnd->document ? vqi_xml_getprop(handle, hnd->document, VQ_VAULT_PROP_STD_TYPE)
                                   : (hnd->scan_std_type ? hnd->scan_std_type : "");
  if (!text[0]) return VQ_E_GENERIC;
  field_copy(stdtype, VQ_VAULT_TEXT_BUFFER, text);
  return 0;
}

/*
** vq_mrl_vlt_file_write: kind 8 rewrites the header's vault fields in
** place; otherwise the document (read first when needed) is written as it
** stands, scrambled, to the path of the object's file lock. An object
** opened for reading holds no lock: -802 (message 1493).
*/
int vqx_mrl_vlt_file_write(vq_session* handle, vq_vault_file* hnd) {
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  if (hnd->kind == VQ_FILE_MRV)
    return vqi_vocab_baked_vault_write(handle, &hnd->vocab_header, hnd->vocab_body);
  if ((rc = vault_document_read(handle, hnd)) < 0) return rc;
  return vqi_xml_write_locked(handle, VQ_XML_SCRAMBLED, 0, &hnd->lock, hnd->document);
}

/* vq_mrl_vlt_library_name_check: 0 (or the import's warning) when the name
** has at most 256 characters, -805 when it has more, the import's failure
** otherwise. */
int vqx_mrl_vlt_library_name_check(vq_session* handle, const char* name) {
  char* text = static_cast<char*>(malloc(VQ_IMPORT_NAME_BUFFER));
  if (!text) return VQ_E_MEMORY;
  int rc = vqi_string_import_name(handle, name, text, VQ_STR_CONVERT);
  if (rc >= 0) {
    uint32_t count = 0;
    (void)vqi_utf8_length(text, &count);
    if (count > VQ_VAULT_LIBRARY_NAME_MAX) rc = VQ_E_NAME_TOO_LONG;
  }
  free(text);
  return rc;
}

/*
** vq_locale_props_noload_get: the locale ISO code of the file into iso (at
** most 20 bytes and a terminator): for kind 8 the catalogue's ISO name of
** the header's locale code, else the document's "Locale ISO Code", or the
** scanned one, or "". 0, -802, or the catalogue's failure.
*/
int vqx_locale_props_noload_get(vq_session* handle, vq_vault_file* hnd, char* iso) {
  vqi_string_export_clear(handle, iso);
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  if (hnd->kind == VQ_FILE_MRV) {
    char name[VQ_LOCALE_ISO_BUFFER];
    rc = vqi_locale_iso_name_get_by_code(handle, hnd->vocab_header.locale_code, name);
    if (rc < 0) return rc;
    field_copy(iso, VQ_LOCALE_ISO_BUFFER, name);
    return rc;
  }
  const char* text = hnd->document ? vqi_xml_getprop(handle, hnd->document, VQ_LOCALE_PROP_ISO)
                                   : (hnd->scan_iso_code ? hnd->scan_iso_code : "");
  field_copy(iso, VQ_LOCALE_ISO_BUFFER, text);
  return 0;
}

/*
** vq_locale_props_noload_set: sets the locale of the file from an ISO code
** of the catalogue: for kind 8 the header's code, ISO code (5 bytes) and
** description; else the document's "Locale ISO Code" (the text given),
** "Locale Code" and "Locale Description", the document being read first
** when needed. The catalogue's failure (recorded there) ends the call.
*/
int vqx_locale_props_noload_set(vq_session* handle, vq_vault_file* hnd, const char* iso) {
  int rc = vault_owner_check(handle, hnd);
  if (rc != 0) return rc;
  int32_t code = -1;
  if ((rc = vqi_locale_code_get_by_iso_name(handle, iso, &code)) < 0) return rc;
  char description[VQ_LOCALE_DESC_BUFFER];
  if ((rc = vqi_locale_description_get_by_code(handle, code, description)) < 0) return rc;
  if (hnd->kind == VQ_FILE_MRV) {
    hnd->vocab_header.locale_code = code;
    field_copy(hnd->vocab_header.locale_iso, sizeof hnd->vocab_header.locale_iso, iso);
    field_copy(hnd->vocab_header.locale_description,
               sizeof hnd->vocab_header.locale_description, description);
    return 0;
  }
  if ((rc = vault_document_read(handle, hnd)) < 0) return rc;
  char number[16];
  vqi_format(number, sizeof number, "%u", (unsigned)code);
  rc = document_prop_put(handle, hnd->document, VQ_LOCALE_PROP_ISO, iso);
  if (rc == 0) rc = document_prop_put(handle, hnd->document, VQ_LOCALE_PROP_CODE, number);
  if (rc == 0) rc = document_prop_put(handle, hnd->document, VQ_LOCALE_PROP_DESC, description);
  return rc;
}

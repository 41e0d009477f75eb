/*
** Knowledge-base metadata: the root's "vqx.meta" file read into the
** handle's vq_mrl_meta record, the built-in table of knowledge-base
** products, and the back ends of the exports that report the product and
** release of a knowledge base and turn product abbreviations and names into
** product codes.
**
** The file is a text of lines. A line whose first byte is '#' is a comment
** (also inside a continued entry) and may be of any length; other lines
** are trimmed; an empty line is skipped, or ends a continued entry. A
** trimmed line ending in '\' continues on the next one (the '\' is
** dropped). An entry, at most 1023 bytes counting the dropped '\'
** characters, is "key=value"; the known keys are name, description,
** version, revision, build, date and expires. The description reads
** "<title> - <product abbreviation> - <release>".
**
** Failures: -302 (file not opened, entry without '=', file ending inside a
** continued entry), -300 (unknown key, bad description), -601 (entry or
** line too long), the file layer's code for a read failure. Nothing is
** recorded here: the root setting returns the result.
**
** Tested by meta_test.cc.
*/
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmrlmeta";

/* The metadata file in a knowledge-base root. */
static const char VQ_META_FILE_NAME[] = "vqx.meta";
/* Longest entry, the dropped '\' characters counted. */
#define VQ_META_ENTRY_MAX 1023
/* A read takes one line of at most VQ_META_ENTRY_MAX bytes, "\r\n" and the
** terminator; a fuller buffer means the line is too long. */
#define VQ_META_LINE_BUFFER (VQ_META_ENTRY_MAX + 3)
/* Release text reported for a knowledge base without metadata. */
static const char VQ_META_NO_RELEASE[] = "0000X";

/* ======================================================================
** The product table: the knowledge-base products of the product line, in
** the order of their codes. The last five rows are reserved places; their
** empty name and abbreviation match nothing.
*/
static const vq_mrl_product product_table[VQ_MRL_PRODUCT_COUNT] = {
    {1, "CONTACT", "CI", "Contact Information"},
    {2, "PRODUCT", "PD", "Product Data"},
    {3, "ADDRESS", "AV", "Address Verification"},
    {4, "FINANCE", "FS", "Financial Services"},
    {5, "MEDICAL", "HC", "Healthcare"},
    {6, "COMPANY", "BE", "Business Entities"},
    {7, "GENERAL", "GP", "General Purpose"},
    {8, "PAYROLL", "HR", "Payroll and Human Resources"},
    {9, "FREIGHT", "LG", "Freight and Logistics"},
    {10, "SHOPPER", "RT", "Retail Customers"},
    {11, "TELECOM", "TC", "Telecommunications"},
    {12, "CITIZEN", "PS", "Public Sector"},
    {13, "", "", "Reserved"},
    {14, "", "", "Reserved"},
    {15, "", "", "Reserved"},
    {16, "", "", "Reserved"},
    {17, "", "", "Reserved"},
};

/* The row of a product code 1..17, or null. */
const vq_mrl_product* vqi_mrl_product_get(uint32_t code) {
  return code >= 1 && code <= VQ_MRL_PRODUCT_COUNT ? &product_table[code - 1] : nullptr;
}

/* The row whose abbreviation equals abbrev byte for byte, or null; an
** empty text matches no row. */
const vq_mrl_product* vqi_mrl_product_by_abbrev(const char* abbrev) {
  if (!abbrev || !*abbrev) return nullptr;
  for (const vq_mrl_product& row : product_table)
    if (strcmp(row.abbrev, abbrev) == 0) return &row;
  return nullptr;
}

/* The row whose name word equals name byte for byte, or null; an empty
** text matches no row. */
const vq_mrl_product* vqi_mrl_product_by_name(const char* name) {
  if (!name || !*name) return nullptr;
  for (const vq_mrl_product& row : product_table)
    if (strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

/* ======================================================================
** The record
*/

/* Zeroes the record: no file read, no product. */
void vqi_mrl_meta_clear(vq_mrl_meta* meta) {
  if (meta) memset(meta, 0, sizeof *meta);
}

/* Makes dst a copy of src (the product row is shared: it is constant). 0. */
int vqi_mrl_meta_copy(const vq_mrl_meta* src, vq_mrl_meta* dst) {
  if (!src || !dst) return VQ_E_ARG;
  if (src != dst) memcpy(dst, src, sizeof *dst);
  return 0;
}

/* The decimal number of the leading digits of text, 0 without any; a
** number above the i32 range stays at its largest value. */
static int32_t meta_number(const char* text) {
  int64_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return (int32_t)value;
}

/* Copies len bytes of text into buffer (VQ_TRIM_BUFFER_SIZE bytes, len
** below it) and trims it. */
static void meta_trimmed(char* buffer, const char* text, size_t len) {
  memcpy(buffer, text, len);
  buffer[len] = '\0';
  vqi_utf8_trim(buffer);
}

/* Examines a stored description: the text between its first and second
** '-', trimmed, must be a product abbreviation; the text after the second,
** trimmed, gives the release (its first 5 bytes, whole characters). 0 with
** product and release set, or -300 leaving them as they were. */
static int meta_description_examine(vq_mrl_meta* meta) {
  const char* first = strchr(meta->description, '-');
  const char* second = first ? strchr(first + 1, '-') : nullptr;
  if (!second) return VQ_E_CONTENT;
  char part[VQ_TRIM_BUFFER_SIZE];
  meta_trimmed(part, first + 1, (size_t)(second - first - 1));
  const vq_mrl_product* row = vqi_mrl_product_by_abbrev(part);
  if (!row) return VQ_E_CONTENT;
  meta_trimmed(part, second + 1, strlen(second + 1));
  size_t n = strnlen(part, VQ_META_RELEASE_SIZE - 1);
  n = vqi_utf8_cut(part, n);
  memcpy(meta->release_text, part, n);
  meta->release_text[n] = '\0';
  meta->product = row;
  return 0;
}

/* Stores one entry of the file into the record: the key (compared exactly)
** names the field; a later key overwrites an earlier one. 0; -300 for an
** unknown key or a description without a product; -802 for missing
** arguments. */
int vqi_mrl_meta_field_set(vq_session* h, const char* key, const char* value, vq_mrl_meta* meta) {
  (void)h;
  if (!key || !value || !meta) return VQ_E_ARG;
  if (strcmp(key, "name") == 0) {
    vqi_strlcpy(meta->name, value, sizeof meta->name);
  } else if (strcmp(key, "description") == 0) {
    vqi_strlcpy(meta->description, value, sizeof meta->description);
    return meta_description_examine(meta);
  } else if (strcmp(key, "version") == 0) {
    meta->version = meta_number(value);
  } else if (strcmp(key, "revision") == 0) {
    meta->revision = meta_number(value);
  } else if (strcmp(key, "build") == 0) {
    vqi_strlcpy(meta->build, value, sizeof meta->build);
  } else if (strcmp(key, "date") == 0) {
    vqi_strlcpy(meta->date, value, sizeof meta->date);
  } else if (strcmp(key, "expires") == 0) {
    meta->expires = meta_number(value);
  } else {
    return VQ_E_CONTENT;
  }
  return 0;
}

/* Splits one joined entry at its first '=' and stores it. 0, -302 without
** '=', or the store's result. */
static int meta_entry_process(vq_session* h, const char* entry, vq_mrl_meta* meta) {
  const char* eq = strchr(entry, '=');
  if (!eq) return VQ_E_META_CONTENT;
  char key[VQ_TRIM_BUFFER_SIZE], value[VQ_TRIM_BUFFER_SIZE];
  meta_trimmed(key, entry, (size_t)(eq - entry));
  meta_trimmed(value, eq + 1, strlen(eq + 1));
  return vqi_mrl_meta_field_set(h, key, value, meta);
}

/* Reads the entries of an open metadata file into meta; stops at the first
** failure, which is the result. */
static int meta_file_parse(vq_session* h, vq_file* file, vq_mrl_meta* meta) {
  char line[VQ_META_LINE_BUFFER];
  char entry[VQ_META_ENTRY_MAX + 1];
  size_t entry_len = 0; /* bytes of the entry */
  size_t counted = 0;   /* the same with the dropped '\' characters */
  int continued = 0;    /* inside a continued entry */
  for (;;) {
    int32_t n = vqi_file_read_line(file, line, sizeof line);
    if (n < 0) return n;
    if (n == 0) return continued ? VQ_E_META_CONTENT : 0;
    size_t raw = (size_t)n;
    int has_newline = line[raw - 1] == '\n';
    if (!has_newline && raw == sizeof line - 1) {
      /* The line goes on: too long, unless it is a comment, whose rest is
      ** read and passed over. */
      if (line[0] != '#') return VQ_E_DEPTH;
      char rest[VQ_META_LINE_BUFFER];
      do n = vqi_file_read_line(file, rest, sizeof rest);
      while (n > 0 && rest[n - 1] != '\n');
      if (n < 0) return n;
      continue;
    }
    if (has_newline) raw--;
    if (raw > 0 && line[raw - 1] == '\r') raw--;
    if (raw > VQ_META_ENTRY_MAX) return VQ_E_DEPTH;
    line[raw] = '\0';
    if (line[0] == '#') continue;
    vqi_utf8_trim(line);
    size_t len = strlen(line);
    if (len == 0) {
      if (!continued) continue;
    } else {
      int goes_on = line[len - 1] == '\\';
      if (counted + len > VQ_META_ENTRY_MAX) return VQ_E_DEPTH;
      memcpy(entry + entry_len, line, len - (size_t)goes_on);
      entry_len += len - (size_t)goes_on;
      counted += len;
      if (goes_on) {
        continued = 1;
        continue;
      }
    }
    entry[entry_len] = '\0';
    int rc = meta_entry_process(h, entry, meta);
    if (rc != 0) return rc;
    entry_len = counted = 0;
    continued = 0;
  }
}

/* Reads root's "vqx.meta" into the handle's record. The record's present
** flag is cleared first; without a root: -603. The file is opened as the
** path given (no search path); when it cannot be: -302. Then the record is
** zeroed, present set to 1 and the entries read; the first failure is the
** result (the fields stored before it stay). */
int vqi_mrl_meta_read(vq_session* h, const char* root) {
  if (!h) return VQ_E_ARG;
  vq_mrl_meta* meta = &h->meta;
  meta->present = 0;
  if (!root || !*root) return VQ_E_STATE;
  char path[VQ_FILE_PATH_BUFFER];
  if (vqi_path_join(root, VQ_META_FILE_NAME, path, sizeof path) >= sizeof path)
    return VQ_E_META_CONTENT;
  vq_file* file = nullptr;
  if (vqi_file_open(nullptr, path, VQ_FILE_XML, VQ_FMODE_READ | VQ_FMODE_COMPLETE, &file) != 0)
    return VQ_E_META_CONTENT;
  vqi_mrl_meta_clear(meta);
  meta->present = 1;
  int rc = meta_file_parse(h, file, meta);
  vqi_file_close(file);
  return rc;
}

/* ======================================================================
** Back ends of the exports
*/

/* The product code and release text of the handle's knowledge base; code 0
** and "0000X" when no metadata was read, code 0 when the metadata names no
** product. 0. */
int vqx_mrl_version_info_get(vq_session* h, vq_mrl_version_info* info) {
  memset(info, 0, sizeof *info);
  if (!h->meta.present) {
    vqi_strlcpy(info->release_text, VQ_META_NO_RELEASE, sizeof info->release_text);
    return 0;
  }
  info->product_code = h->meta.product ? h->meta.product->code : 0;
  vqi_strlcpy(info->release_text, h->meta.release_text, sizeof info->release_text);
  return 0;
}

/* Imports text from the session encoding and finds its row with find.
** 0 with *code; -1 when no row matches; the import's failure. */
static int product_code_lookup(vq_session* h, const char* text, uint32_t* code,
                               const vq_mrl_product* (*find)(const char*)) {
  char imported[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(h, text, imported, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  const vq_mrl_product* row = find(imported);
  if (!row) return VQ_E_GENERIC;
  *code = row->code;
  return 0;
}

/* The code 1..17 of the product whose two-letter abbreviation equals abbr
** exactly; -1 when none (code unchanged). */
int vqx_mrl_product_code_get_by_abbrev(vq_session* h, const char* abbr, uint32_t* code) {
  return product_code_lookup(h, abbr, code, vqi_mrl_product_by_abbrev);
}

/* The code of the product whose seven-letter name word equals name exactly;
** -1 when none (code unchanged). */
int vqx_mrl_product_code_get_by_name(vq_session* h, const char* name, uint32_t* code) {
  return product_code_lookup(h, name, code, vqi_mrl_product_by_name);
}

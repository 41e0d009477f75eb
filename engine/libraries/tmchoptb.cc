/*
** The character table of a chopper: the fixed tables of character classes
** and operations with their names, the two implicit-separation matrices,
** the 128 built-in ASCII entries, the lookup of a code point, the editing
** protocol (begin, set, end: the finish sorts and cuts the table), the
** character-table part of the "Chopping Table" file, the comparison of two
** tables, and the back ends of the vq_chopper_table_ exports.
**
** Shape. Entries 0 to 127 are the code points 0 to 127, indexed directly.
** The further entries hold one code point each, sorted by descending code
** point outside an editing session, and are found by binary search. A code
** point without an entry has the built-in default: the Unicode spaces are
** FULL SEPARATOR and TRIM, everything else LETTER/SYMBOL and USE. An entry
** that equals its code point's default is never kept.
**
** Tested by chop_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmchoptb";

/* ---- class and operation tables ---------------------------------------- */

/* A class or an operation: its code, its name, a second name the lookup
** also takes (none), and whether callers are offered it. */
typedef struct chop_name_row {
  uint32_t code;
  const char* name;
  const char* second;
  uint32_t is_public;
} chop_name_row;

static const chop_name_row kClasses[VQ_CHOP_CLASS_COUNT] = {
    {0, "LETTER/SYMBOL", "LETTER", 1},
    {1, "LOWERCASE LETTER", "LOWERCASE LETTER", 0},
    {2, "UPPERCASE LETTER", "UPPERCASE LETTER", 0},
    {3, "NUMBER", "NUMBER", 1},
    {4, "LEAD SEPARATOR", "LEAD_SEPARATOR", 1},
    {5, "TRAIL SEPARATOR", "TRAIL_SEPARATOR", 1},
    {6, "FULL SEPARATOR", "FULL_SEPARATOR", 1},
    {7, "NULL", "NULL", 0},
};

static const chop_name_row kOpers[VQ_CHOP_OPER_COUNT] = {
    {0, "USE", NULL, 1}, {1, "TRIM", NULL, 1}, {2, "SUPPRESS", NULL, 1}, {3, "REPLACE", NULL, 0}};

/* The public classes and operations, in the order callers list them. */
static const uint32_t kPublicClasses[] = {0, 3, 4, 5, 6};
static const uint32_t kPublicOpers[] = {0, 1, 2};

/* 0 and *code of the first of count rows whose name or second name equals
** name exactly; -1 and count when none. */
static int row_find(const chop_name_row* rows, uint32_t count, const char* name, uint32_t* code) {
  *code = count;
  if (!name) return VQ_E_GENERIC;
  for (uint32_t i = 0; i < count; i++) {
    if (strcmp(rows[i].name, name) == 0 || (rows[i].second && strcmp(rows[i].second, name) == 0)) {
      *code = rows[i].code;
      return 0;
    }
  }
  return VQ_E_GENERIC;
}

/* -1 and 8 when no class has that name. */
int vqi_chop_class_get_by_name(const char* name, uint32_t* code) {
  return row_find(kClasses, VQ_CHOP_CLASS_COUNT, name, code);
}

/* The first name of a class code, none for an unknown code. */
const char* vqi_chop_class_name_get(uint32_t code) {
  return code < VQ_CHOP_CLASS_COUNT ? kClasses[code].name : NULL;
}

/* 1 for the classes offered to callers (0, 3, 4, 5, 6). */
int vqi_chop_class_is_public(uint32_t code) {
  return code < VQ_CHOP_CLASS_COUNT ? (int)kClasses[code].is_public : 0;
}

/* -1 and 4 when no operation has that name. */
int vqi_chop_oper_get_by_name(const char* name, uint32_t* code) {
  return row_find(kOpers, VQ_CHOP_OPER_COUNT, name, code);
}

/* The name of an operation code, none for an unknown code. */
const char* vqi_chop_oper_name_get(uint32_t code) {
  return code < VQ_CHOP_OPER_COUNT ? kOpers[code].name : NULL;
}

/* 1 for the operations offered to callers (0, 1, 2). */
int vqi_chop_oper_is_public(uint32_t code) {
  return code < VQ_CHOP_OPER_COUNT ? (int)kOpers[code].is_public : 0;
}

int vqi_chop_class_id_get(const char* name, uint32_t* id) {
  return vqi_chop_class_get_by_name(name, id);
}
int vqi_chop_class_listed(uint32_t id) { return vqi_chop_class_is_public(id); }
int vqi_chop_oper_id_get(const char* name, uint32_t* id) {
  return vqi_chop_oper_get_by_name(name, id);
}
int vqi_chop_oper_listed(uint32_t id) { return vqi_chop_oper_is_public(id); }

/* ---- matrices ----------------------------------------------------------- */

const vq_chop_matrix vqi_chop_matrix_on = {
    {0, 0, 0, 1, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 1, 0},
    {1, 1, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 0, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 0, 1, 0},
};

const vq_chop_matrix vqi_chop_matrix_off = {
    {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 1, 0},
    {0, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 0, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 0, 1, 0},
};

/* The matrix value at (previous, current); 0 for a class outside 0..7. */
uint32_t vqi_chopper_separation_get(const vq_chopper* chopper, uint32_t previous,
                                    uint32_t current) {
  if (previous >= VQ_CHOP_CLASS_COUNT || current >= VQ_CHOP_CLASS_COUNT) return 0;
  const vq_chop_matrix* m = chopper && chopper->table.separation ? chopper->table.separation
                                                                 : &vqi_chop_matrix_off;
  return (*m)[previous][current];
}

uint32_t vqi_chopper_table_implicit_split(const vq_chopper* chopper, uint32_t previous,
                                          uint32_t current) {
  return vqi_chopper_separation_get(chopper, previous, current);
}

/* ---- built-in entries ---------------------------------------------------- */

static const char* const kAsciiNames[VQ_CHOP_ASCII_ENTRIES] = {
    "NULL", "START OF HEADING", "START OF TEXT", "END OF TEXT", "END OF TRANSMISSION",
    "ENQUIRY", "ACKNOWLEDGE", "BELL", "BACKSPACE", "CHARACTER TABULATION", "LINE FEED (LF)",
    "LINE TABULATION", "FORM FEED (FF)", "CARRIAGE RETURN (CR)", "SHIFT OUT", "SHIFT IN",
    "DATA LINK ESCAPE", "DEVICE CONTROL ONE", "DEVICE CONTROL TWO", "DEVICE CONTROL THREE",
    "DEVICE CONTROL FOUR", "NEGATIVE ACKNOWLEDGE", "SYNCHRONOUS IDLE",
    "END OF TRANSMISSION BLOCK", "CANCEL", "END OF MEDIUM", "SUBSTITUTE", "ESCAPE",
    "INFORMATION SEPARATOR FOUR", "INFORMATION SEPARATOR THREE", "INFORMATION SEPARATOR TWO",
    "INFORMATION SEPARATOR ONE", "SPACE", "EXCLAMATION MARK", "QUOTATION MARK",
    "NUMBER SIGN", "DOLLAR SIGN", "PERCENT SIGN", "AMPERSAND", "APOSTROPHE",
    "LEFT PARENTHESIS", "RIGHT PARENTHESIS", "ASTERISK", "PLUS SIGN", "COMMA",
    "HYPHEN-MINUS", "FULL STOP", "SOLIDUS", "DIGIT ZERO", "DIGIT ONE", "DIGIT TWO",
    "DIGIT THREE", "DIGIT FOUR", "DIGIT FIVE", "DIGIT SIX", "DIGIT SEVEN", "DIGIT EIGHT",
    "DIGIT NINE", "COLON", "SEMICOLON", "LESS-THAN SIGN", "EQUALS SIGN", "GREATER-THAN SIGN",
    "QUESTION MARK", "COMMERCIAL AT", "LATIN CAPITAL LETTER A", "LATIN CAPITAL LETTER B",
    "LATIN CAPITAL LETTER C", "LATIN CAPITAL LETTER D", "LATIN CAPITAL LETTER E",
    "LATIN CAPITAL LETTER F", "LATIN CAPITAL LETTER G", "LATIN CAPITAL LETTER H",
    "LATIN CAPITAL LETTER I", "LATIN CAPITAL LETTER J", "LATIN CAPITAL LETTER K",
    "LATIN CAPITAL LETTER L", "LATIN CAPITAL LETTER M", "LATIN CAPITAL LETTER N",
    "LATIN CAPITAL LETTER O", "LATIN CAPITAL LETTER P", "LATIN CAPITAL LETTER Q",
    "LATIN CAPITAL LETTER R", "LATIN CAPITAL LETTER S", "LATIN CAPITAL LETTER T",
    "LATIN CAPITAL LETTER U", "LATIN CAPITAL LETTER V", "LATIN CAPITAL LETTER W",
    "LATIN CAPITAL LETTER X", "LATIN CAPITAL LETTER Y", "LATIN CAPITAL LETTER Z",
    "LEFT SQUARE BRACKET", "REVERSE SOLIDUS", "RIGHT SQUARE BRACKET", "CIRCUMFLEX ACCENT",
    "LOW LINE", "GRAVE ACCENT", "LATIN SMALL LETTER A", "LATIN SMALL LETTER B",
    "LATIN SMALL LETTER C", "LATIN SMALL LETTER D", "LATIN SMALL LETTER E",
    "LATIN SMALL LETTER F", "LATIN SMALL LETTER G", "LATIN SMALL LETTER H",
    "LATIN SMALL LETTER I", "LATIN SMALL LETTER J", "LATIN SMALL LETTER K",
    "LATIN SMALL LETTER L", "LATIN SMALL LETTER M", "LATIN SMALL LETTER N",
    "LATIN SMALL LETTER O", "LATIN SMALL LETTER P", "LATIN SMALL LETTER Q",
    "LATIN SMALL LETTER R", "LATIN SMALL LETTER S", "LATIN SMALL LETTER T",
    "LATIN SMALL LETTER U", "LATIN SMALL LETTER V", "LATIN SMALL LETTER W",
    "LATIN SMALL LETTER X", "LATIN SMALL LETTER Y", "LATIN SMALL LETTER Z",
    "LEFT CURLY BRACKET", "VERTICAL LINE", "RIGHT CURLY BRACKET", "TILDE", "DELETE",
};

/* Fills entry cp (0..127) with its built-in values. */
static void ascii_entry(vq_chopper_char* entry, uint32_t cp) {
  memset(entry, 0, sizeof *entry);
  entry->value = cp;
  vqi_strlcpy(entry->description, kAsciiNames[cp], sizeof entry->description);
  if (cp >= '0' && cp <= '9') {
    entry->classification = VQ_CHOP_CLASS_NUMBER;
    entry->operation = VQ_CHOP_OPER_USE;
  } else if (cp == 9 || cp == 10 || cp == 12 || cp == 13 || cp == 32) {
    entry->classification = VQ_CHOP_CLASS_FULL_SEP;
    entry->operation = VQ_CHOP_OPER_TRIM;
  } else {
    entry->classification = VQ_CHOP_CLASS_LETTER;
    entry->operation = VQ_CHOP_OPER_USE;
  }
}

/* The default of a code point of 128 or more without an entry. */
void vqi_chopper_char_default(uint32_t cp, uint32_t* classification, uint32_t* operation) {
  if (cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
      cp == 0x205F || cp == 0x3000) {
    *classification = VQ_CHOP_CLASS_FULL_SEP;
    *operation = VQ_CHOP_OPER_TRIM;
  } else {
    *classification = VQ_CHOP_CLASS_LETTER;
    *operation = VQ_CHOP_OPER_USE;
  }
}

/* 1 when (classification, operation) is the default of cp (>= 128). */
static int is_default(uint32_t cp, uint32_t classification, uint32_t operation) {
  uint32_t c = 0, o = 0;
  vqi_chopper_char_default(cp, &c, &o);
  return c == classification && o == operation;
}

/* ---- entries -------------------------------------------------------------- */

/* Copies an entry field by field; -802 when either is none. */
int vqi_chop_char_copy(vq_chopper_char* destination, const vq_chopper_char* source) {
  if (!destination || !source) return VQ_E_ARG;
  destination->value = source->value;
  memcpy(destination->description, source->description, sizeof destination->description);
  destination->description[VQ_CHOP_DESC_MAX] = 0;
  destination->classification = source->classification;
  destination->operation = source->operation;
  destination->drop = source->drop;
  return 0;
}

int vqi_chop_char_entry_copy(vq_chopper_char* destination, const vq_chopper_char* source) {
  return vqi_chop_char_copy(destination, source);
}

/* Sort order of the entries from 128 on: drop mark ascending, then code
** point descending. */
int vqi_chop_char_sort_cmp(const void* a, const void* b) {
  const vq_chopper_char* x = (const vq_chopper_char*)a;
  const vq_chopper_char* y = (const vq_chopper_char*)b;
  if (x->drop != y->drop) return x->drop < y->drop ? -1 : 1;
  if (x->value != y->value) return x->value > y->value ? -1 : 1;
  return 0;
}

/* Search order: key is a uint32_t code point; entries descend. */
int vqi_chop_char_value_cmp(const void* key, const void* entry) {
  uint32_t k = *(const uint32_t*)key;
  uint32_t v = ((const vq_chopper_char*)entry)->value;
  if (k == v) return 0;
  return k > v ? -1 : 1;
}

/* Use Table on, Implicit Separation off, the 128 built-in entries, the off
** matrix. 0 or -600 (the table is then empty). */
int vqi_chopper_table_init(vq_chopper_table* table) {
  assert(table != NULL);
  memset(table, 0, sizeof *table);
  table->chars = (vq_chopper_char*)malloc(VQ_CHOP_ASCII_ENTRIES * sizeof *table->chars);
  if (!table->chars) return VQ_E_MEMORY;
  for (uint32_t cp = 0; cp < VQ_CHOP_ASCII_ENTRIES; cp++) {
    ascii_entry(&table->chars[cp], cp);
    table->ascii_codes[cp] =
        vqi_chop_ascii_code(table->chars[cp].classification, table->chars[cp].operation);
  }
  table->char_count = table->char_capacity = VQ_CHOP_ASCII_ENTRIES;
  table->use_table = 1;
  table->implicit_separation = 0;
  table->separation = &vqi_chop_matrix_off;
  table->cjk_split = 0;
  table->table_editing = 0;
  vqi_chopper_table_steps_make(table);
  return 0;
}

/* Frees the entries; count, switches and the editing mark cleared. */
void vqi_chopper_table_free(vq_chopper_table* table) {
  if (!table) return;
  free(table->chars);
  memset(table, 0, sizeof *table);
}

/* Class and operation of cp in a finished table. */
static void table_find(const vq_chopper_table* table, uint32_t cp, uint32_t* classification,
                       uint32_t* operation) {
  if (cp < VQ_CHOP_ASCII_ENTRIES && table->char_count >= VQ_CHOP_ASCII_ENTRIES) {
    *classification = table->chars[cp].classification;
    *operation = table->chars[cp].operation;
    return;
  }
  if (table->char_count > VQ_CHOP_ASCII_ENTRIES) {
    const vq_chopper_char* found = (const vq_chopper_char*)bsearch(
        &cp, table->chars + VQ_CHOP_ASCII_ENTRIES, table->char_count - VQ_CHOP_ASCII_ENTRIES,
        sizeof *table->chars, vqi_chop_char_value_cmp);
    if (found) {
      *classification = found->classification;
      *operation = found->operation;
      return;
    }
  }
  vqi_chopper_char_default(cp, classification, operation);
}

/*
** Class and operation of a code point in chopper's table (none: the
** handle's whitespace-only built-in). 0; -802 above 0x10FFFF; -500 while
** the table is being edited. Both outputs are written in every case.
*/
int vqi_chopper_char_lookup(vq_session* h, const vq_chopper* chopper, uint32_t code_point,
                            uint32_t* classification, uint32_t* operation) {
  *classification = VQ_CHOP_CLASS_LETTER;
  *operation = VQ_CHOP_OPER_USE;
  if (code_point > 0x10FFFF) return VQ_E_ARG;
  if (!chopper && h) chopper = h->chopper_ws_only;
  if (!chopper) {
    if (code_point < VQ_CHOP_ASCII_ENTRIES) {
      vq_chopper_char e;
      ascii_entry(&e, code_point);
      *classification = e.classification;
      *operation = e.operation;
    } else {
      vqi_chopper_char_default(code_point, classification, operation);
    }
    return 0;
  }
  if (chopper->table.table_editing) return VQ_E_EDIT_HANDLE;
  table_find(&chopper->table, code_point, classification, operation);
  return 0;
}

int vqi_chopper_table_lookup(vq_session* h, const vq_chopper* chopper, uint32_t code_point,
                             uint32_t* classification, uint32_t* operation) {
  return vqi_chopper_char_lookup(h, chopper, code_point, classification, operation);
}

/* Room for one more entry. 0 or -600. */
static int table_grow(vq_chopper_table* table) {
  if (table->char_count < table->char_capacity) return 0;
  uint32_t capacity = table->char_capacity ? table->char_capacity * 2 : VQ_CHOP_ASCII_ENTRIES;
  vq_chopper_char* grown =
      (vq_chopper_char*)realloc(table->chars, (size_t)capacity * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  table->chars = grown;
  table->char_capacity = capacity;
  return 0;
}

/* Fills an entry's four values (description cut to 83 bytes). */
static void entry_fill(vq_chopper_char* e, uint32_t cp, const char* description,
                       uint32_t classification, uint32_t operation) {
  e->value = cp;
  vqi_utf8_copy(e->description, description ? description : "", sizeof e->description);
  e->classification = classification;
  e->operation = operation;
}

/*
** Sets the entry of a code point. Below 128 the entry is overwritten. From
** 128: outside loading an existing entry is overwritten and marked for
** removal when the values equal the default; otherwise (loading, or no
** entry) values equal to the default are not stored and others are
** appended. -100 without a handle, -802 without a table or for
** 0xFFFFFFFF, -600 when the table cannot grow.
*/
int vqi_chopper_char_set(vq_session* h, vq_chopper_table* table, uint32_t code_point,
                         const char* description, uint32_t classification, uint32_t operation,
                         uint32_t loading) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!table || code_point == 0xFFFFFFFFu) return VQ_E_ARG;
  if (code_point < VQ_CHOP_ASCII_ENTRIES) {
    vq_chopper_char* e = &table->chars[code_point];
    entry_fill(e, code_point, description, classification, operation);
    e->drop = 0;
    table->ascii_codes[code_point] = vqi_chop_ascii_code(classification, operation);
    return 0;
  }
  int dflt = is_default(code_point, classification, operation);
  if (!loading) {
    for (uint32_t i = VQ_CHOP_ASCII_ENTRIES; i < table->char_count; i++) {
      vq_chopper_char* e = &table->chars[i];
      if (e->value != code_point) continue;
      entry_fill(e, code_point, description, classification, operation);
      e->drop = dflt ? 1 : 0;
      return 0;
    }
  }
  if (dflt) return 0;
  int rc = table_grow(table);
  if (rc < 0) return rc;
  vq_chopper_char* e = &table->chars[table->char_count++];
  memset(e, 0, sizeof *e);
  entry_fill(e, code_point, description, classification, operation);
  return 0;
}

/*
** Finishes the table: selects the matrix; checks entries 0..127 (-706);
** sorts the further entries (drop mark, then descending code point), marks
** all but the first of equal code points, sorts again and cuts off the
** marked ones; the array is shrunk (-600 when that fails).
*/
int vqi_chopper_table_finish(vq_session* h, vq_chopper* chopper) {
  (void)h;
  if (!chopper) return VQ_E_ARG;
  vq_chopper_table* t = &chopper->table;
  t->separation = t->implicit_separation ? &vqi_chop_matrix_on : &vqi_chop_matrix_off;
  vqi_chopper_table_steps_make(t);
  if (t->char_count < VQ_CHOP_ASCII_ENTRIES || !t->chars) return VQ_E_CHOP_TABLE_SHAPE;
  for (uint32_t cp = 0; cp < VQ_CHOP_ASCII_ENTRIES; cp++)
    if (t->chars[cp].value != cp) return VQ_E_CHOP_TABLE_SHAPE;
  if (t->char_count > VQ_CHOP_ASCII_ENTRIES) {
    vq_chopper_char* rest = t->chars + VQ_CHOP_ASCII_ENTRIES;
    uint32_t n = t->char_count - VQ_CHOP_ASCII_ENTRIES;
    qsort(rest, n, sizeof *rest, vqi_chop_char_sort_cmp);
    for (uint32_t i = 1; i < n && rest[i].drop == 0; i++)
      if (rest[i].value == rest[i - 1].value) rest[i].drop = 1;
    qsort(rest, n, sizeof *rest, vqi_chop_char_sort_cmp);
    uint32_t keep = 0;
    while (keep < n && rest[keep].drop == 0) keep++;
    t->char_count = VQ_CHOP_ASCII_ENTRIES + keep;
    if (t->char_count < t->char_capacity) {
      vq_chopper_char* shrunk =
          (vq_chopper_char*)realloc(t->chars, (size_t)t->char_count * sizeof *shrunk);
      if (!shrunk) return VQ_E_MEMORY;
      t->chars = shrunk;
      t->char_capacity = t->char_count;
    }
  }
  return 0;
}

/* ---- file form -------------------------------------------------------------- */

#define P_IMPLICIT "Implicit Separation"
#define P_USE_TABLE "Use Table"
#define P_ENCODING "Encoding"
#define C_DESC "Char Description"
#define C_VALUE "Char Value"
#define C_CLASS "Char Classification"
#define C_OPER "Char Operation"

/* The string field c of rec ("" when none). */
static const char* rec_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return "";
  if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) return "";
  return rec->fields[c].text;
}

/* The int field c of rec (0 when none). */
static int32_t rec_int(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return 0;
  if (rec->fields[c].type != VQ_XML_TYPE_INT) return 0;
  return rec->fields[c].number;
}

/*
** Reads the switches and the character table of a chopper file's main
** document into chopper's (initialised) table, then finishes it. -300 with
** message 209 (missing column), 210 (value not convertible), 211 (unknown
** class), 212 (unknown operation); -802 for the value -1; -600.
*/
int vqi_chopper_table_read(vq_session* h, vq_chopper* chopper, const vq_xml* doc) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!chopper || !doc) return VQ_E_ARG;
  vq_chopper_table* t = &chopper->table;
  const char* name = vqi_chopper_name(chopper);
  if (strcmp(vqi_xml_getprop(h, doc, P_IMPLICIT), "On") == 0) t->implicit_separation = 1;
  const char* use = vqi_xml_getprop(h, doc, P_USE_TABLE);
  t->use_table = (use[0] == 0 || strcmp(use, "Yes") == 0) ? 1 : 0;
  int32_t c_value = -1, c_desc = -1, c_class = -1, c_oper = -1;
  if (vqi_xml_col_index_get(doc, C_VALUE, &c_value) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_COLUMN, C_VALUE, name);
  if (vqi_xml_col_index_get(doc, C_DESC, &c_desc) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_COLUMN, C_DESC, name);
  if (vqi_xml_col_index_get(doc, C_CLASS, &c_class) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_COLUMN, C_CLASS, name);
  if (vqi_xml_col_index_get(doc, C_OPER, &c_oper) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_COLUMN, C_OPER, name);
  uint32_t encoding = VQ_ENCODING_NONE;
  if (vqi_encoding_index_get_by_name(vqi_xml_getprop(h, doc, P_ENCODING), &encoding) != 0)
    encoding = VQ_ENCODING_NONE;
  if (encoding != VQ_ENCODING_UTF8) {
    int32_t by_locale = VQ_ENCODING_UTF8;
    if (vqi_locale_encoding_get_by_code(h, chopper->locale.code, &by_locale) < 0)
      by_locale = VQ_ENCODING_UTF8;
    encoding = (uint32_t)by_locale;
  }
  uint32_t number = 0;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->fields && !rec->key) continue;
    uint32_t record = number++;
    int32_t raw = rec_int(doc, rec, c_value);
    if (raw == -1) return VQ_E_ARG;
    uint32_t cp = (uint32_t)raw;
    if (encoding != VQ_ENCODING_UTF8) {
      if (raw < 0 || raw >= 256) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_VALUE, name);
      int32_t converted = vqi_encoding_char_to_codepoint((uint8_t)raw, encoding);
      if (converted < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_VALUE, name);
      cp = (uint32_t)converted;
    }
    const char* desc = rec_text(doc, rec, c_desc);
    const char* cls = rec_text(doc, rec, c_class);
    const char* op = rec_text(doc, rec, c_oper);
    uint32_t classification = 0, operation = 0;
    if (vqi_chop_class_get_by_name(cls, &classification) != 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_CLASS, cls, name, record);
    if (vqi_chop_oper_get_by_name(op, &operation) != 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_CHOP_OPER, op, name, record);
    int rc = vqi_chopper_char_set(h, t, cp, desc, classification, operation, 1);
    if (rc < 0) return rc;
  }
  return vqi_chopper_table_finish(h, chopper);
}

/* Writes the two switches, the four columns and one record per entry into
** doc. 0 or the document's failure. */
int vqi_chopper_table_write(vq_session* h, const vq_chopper_table* table, vq_xml* doc) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!table || !doc) return VQ_E_ARG;
  int rc = vqi_xml_addprop(h, doc, P_IMPLICIT, table->implicit_separation ? "On" : "Off");
  if (rc >= 0) rc = vqi_xml_addprop(h, doc, P_USE_TABLE, table->use_table ? "Yes" : "No");
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_DESC, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_VALUE, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_CLASS, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, C_OPER, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_recs_reserve(h, doc, (int32_t)table->char_count);
  for (uint32_t i = 0; rc >= 0 && i < table->char_count; i++) {
    const vq_chopper_char* e = &table->chars[i];
    const char* cls = vqi_chop_class_name_get(e->classification);
    const char* op = vqi_chop_oper_name_get(e->operation);
    vq_xml_field fields[4];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = (char*)e->description;
    fields[1].type = VQ_XML_TYPE_INT;
    fields[1].number = (int32_t)e->value;
    fields[2].type = VQ_XML_TYPE_STRING;
    fields[2].text = (char*)(cls ? cls : "");
    fields[3].type = VQ_XML_TYPE_STRING;
    fields[3].text = (char*)(op ? op : "");
    rc = vqi_xml_addrec(h, doc, "", NULL, fields);
  }
  return rc < 0 ? rc : 0;
}

/* *result 1 when the switches, the entry count or any entry's code point,
** class or operation differ, else 0. 0. */
int vqi_chopper_table_compare(vq_session* h, vq_session* other, const vq_chopper_table* table,
                              const vq_chopper_table* other_table, uint32_t* result) {
  (void)h;
  (void)other;
  *result = 0;
  if (!table || !other_table) {
    *result = table != other_table;
    return 0;
  }
  if (table->use_table != other_table->use_table ||
      table->implicit_separation != other_table->implicit_separation ||
      table->cjk_split != other_table->cjk_split || table->char_count != other_table->char_count) {
    *result = 1;
    return 0;
  }
  for (uint32_t i = 0; i < table->char_count; i++) {
    const vq_chopper_char* a = &table->chars[i];
    const vq_chopper_char* b = &other_table->chars[i];
    if (a->value != b->value || a->classification != b->classification ||
        a->operation != b->operation) {
      *result = 1;
      return 0;
    }
  }
  return 0;
}

/* ---- back ends of the table exports --------------------------------------------- */

#define COUNT_OF(list) (sizeof list / sizeof list[0])

/* The code at position index of a public list of count codes; -1 with
** beyond (the table's size) outside the list. */
static int public_at(const uint32_t* list, size_t count, uint32_t beyond, int32_t index,
                     int32_t* code) {
  *code = (int32_t)beyond;
  if (index < 0 || (size_t)index >= count) return VQ_E_GENERIC;
  *code = (int32_t)list[index];
  return 0;
}

/* Exports the name of a code (short class); -802 for none, an unknown code. */
static int code_name_export(vq_session* h, const char* text, char* name) {
  vqi_string_export_clear(h, name);
  if (!text) return VQ_E_ARG;
  return vqi_string_export_short(h, text, name, VQ_STR_CONVERT);
}

int vqx_chopper_table_char_classif_count_get(vq_session* handle, int32_t* count) {
  (void)handle;
  *count = (int32_t)COUNT_OF(kPublicClasses);
  return 0;
}

/* The public class at position index; -1 with 8 beyond. */
int vqx_chopper_table_char_classif_get_by_index(vq_session* handle, int32_t index,
                                                int32_t* classif) {
  (void)handle;
  return public_at(kPublicClasses, COUNT_OF(kPublicClasses), VQ_CHOP_CLASS_COUNT, index, classif);
}

/* The first name of a class code; -802 for an unknown code. */
int vqx_chopper_table_char_classif_name_get(vq_session* handle, int32_t classif, char* name) {
  return code_name_export(handle, classif >= 0 ? vqi_chop_class_name_get((uint32_t)classif) : NULL,
                          name);
}

int vqx_chopper_table_char_oper_count_get(vq_session* handle, int32_t* count) {
  (void)handle;
  *count = (int32_t)COUNT_OF(kPublicOpers);
  return 0;
}

/* The public operation at position index; -1 with 4 beyond. */
int vqx_chopper_table_char_oper_get_by_index(vq_session* handle, int32_t index, int32_t* oper) {
  (void)handle;
  return public_at(kPublicOpers, COUNT_OF(kPublicOpers), VQ_CHOP_OPER_COUNT, index, oper);
}

/* The name of an operation code; -802 for an unknown code. */
int vqx_chopper_table_char_oper_name_get(vq_session* handle, int32_t oper, char* name) {
  return code_name_export(handle, oper >= 0 ? vqi_chop_oper_name_get((uint32_t)oper) : NULL, name);
}

/* Number of entries; -500 while the table is edited. */
int vqx_chopper_table_char_count_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  if (chopper->table.table_editing) return VQ_E_EDIT_HANDLE;
  *count = (int32_t)chopper->table.char_count;
  return 0;
}

/* Class and operation of a code point by the lookup. */
int vqx_chopper_table_char_metadata_get_by_codepoint(vq_session* handle, int32_t index,
                                                     int32_t codepoint, int32_t* clsfn,
                                                     int32_t* oprn) {
  *clsfn = *oprn = 0;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  uint32_t c = 0, o = 0;
  rc = vqi_chopper_char_lookup(handle, chopper, (uint32_t)codepoint, &c, &o);
  if (rc < 0) return rc;
  *clsfn = (int32_t)c;
  *oprn = (int32_t)o;
  return 0;
}

/* The entry at a position; -500 while editing, -802 beyond the count. */
int vqx_chopper_table_char_metadata_get_by_index(vq_session* handle, int32_t index,
                                                 int32_t entry_index, int32_t* codepoint,
                                                 int32_t* clsfn, int32_t* oprn) {
  *clsfn = *oprn = 0;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  if (chopper->table.table_editing) return VQ_E_EDIT_HANDLE;
  if (entry_index < 0 || (uint32_t)entry_index >= chopper->table.char_count) return VQ_E_ARG;
  const vq_chopper_char* e = &chopper->table.chars[entry_index];
  *codepoint = (int32_t)e->value;
  *clsfn = (int32_t)e->classification;
  *oprn = (int32_t)e->operation;
  return 0;
}

/* Opens an editing session (again allowed). */
int vqx_chopper_table_char_metadata_set_begin(vq_session* handle, int32_t index) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  chopper->table.table_editing = 1;
  vqi_chopper_release(handle, chopper);
  return 0;
}

/* Sets the entry of a code point inside a session; -501 outside one (the
** description is imported only inside one). */
int vqx_chopper_table_char_metadata_set(vq_session* handle, int32_t index, int32_t codepoint,
                                        const char* desc, int32_t classif, int32_t oper) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  int warn = 0;
  if (!chopper->table.table_editing) {
    rc = VQ_E_RUNTIME_HANDLE;
  } else if ((warn = vqi_string_import_short(handle, desc, text, VQ_STR_CONVERT)) < 0) {
    rc = warn;
  } else {
    rc = vqi_chopper_char_set(handle, &chopper->table, (uint32_t)codepoint, text,
                              (uint32_t)classif, (uint32_t)oper, 0);
  }
  vqi_chopper_release(handle, chopper);
  if (rc < 0) return rc;
  return warn;
}

/* Finishes the table and closes the session; -501 outside one. */
int vqx_chopper_table_char_metadata_set_end(vq_session* handle, int32_t index) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  if (!chopper->table.table_editing) {
    rc = VQ_E_RUNTIME_HANDLE;
  } else {
    rc = vqi_chopper_table_finish(handle, chopper);
    if (rc >= 0) chopper->table.table_editing = 0;
  }
  vqi_chopper_release(handle, chopper);
  return rc;
}

int vqx_chopper_table_enabled_get(vq_session* handle, int32_t index, int32_t* enabled) {
  return vqi_chopper_switch_get(handle, index, VQ_CHOPPER_SWITCH_TABLE, enabled);
}

int vqx_chopper_table_enabled_set(vq_session* handle, int32_t index, int32_t enabled) {
  return vqi_chopper_switch_set(handle, index, VQ_CHOPPER_SWITCH_TABLE, enabled);
}

int vqx_chopper_table_impsep_flag_get(vq_session* handle, int32_t index, int32_t* flag) {
  return vqi_chopper_switch_get(handle, index, VQ_CHOPPER_SWITCH_IMPSEP, flag);
}

/* Sets the switch (1 for any value but 0) and selects its matrix. */
int vqx_chopper_table_impsep_flag_set(vq_session* handle, int32_t index, int32_t flag) {
  return vqi_chopper_switch_set(handle, index, VQ_CHOPPER_SWITCH_IMPSEP, flag);
}

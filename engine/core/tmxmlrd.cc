/*
** The XML reader: turns one document of the engine's XML format into a
** vq_xml (tmxml.cc). The input is handed to expat block by block; the
** element and text callbacks check each element against the table of the
** format's vocabulary (which element encloses which, which may follow
** which, which may repeat) and build the document as they go. Embedded
** documents are read in the same pass by readers of their own; named
** references to other files are read at once, recursively, through the
** file layer (vqi_file.h), with the chain of files being read kept so that
** a reference back into the chain, or one past VQ_XML_MAX_REF_DEPTH files,
** fails the read instead of recursing forever.
**
** Every failure of a read is recorded on the handle's error list with
** message 52, whose argument is the error text "%d - %s at line %d in file
** %s" (or the file name when the file cannot be opened). "line" is the
** number of the 1023-byte block of input in which the fault lies (blocks,
** not text lines): the input is given to expat in chunks of 64 blocks, so
** that a token spanning many blocks is not scanned again for each of them,
** and the block is found from the parser's byte position. After a failure found
** by a callback the partly built document is handed to the caller; after a
** parse error there is none.
**
** The record and column tables are made for the declared "length" and
** "width" when the first record or column arrives, up to a bound (a huge
** declared count is not trusted with memory), and grow past the bound as
** records and columns arrive; the counts are checked against the declared
** values (a negative one is an error).
*/
#include <assert.h>
#include <expat.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "vqi_containers.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_library.h"
#include "vqi_lock.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmxmlrd";

/* Bytes of input that count as one line of an error text: a block of plain
** text, or the plain bytes of one line of the scrambled form. */
#define XML_BLOCK_SIZE 1023
#define XML_SCRAMBLED_LINE VQ_SCRAMBLE_LINE_BYTES
/* Lines handed to the parser at a time: first 64, doubling after every
** full chunk up to 1024, so that expat, which scans a token that is not complete
** again with each chunk, scans a very long one only a few times. */
#define XML_CHUNK_BLOCKS 64
#define XML_CHUNK_BLOCKS_MAX 1024
/* First size of a reader's text buffer; it grows fourfold. */
#define XML_TEXT_FIRST 256
/* The text buffer never grows beyond this; a longer text is -600. */
#define XML_TEXT_MAX ((uint32_t)1 << 30)
/* Records or columns a table is made for at once on the declared count. */
#define XML_TABLE_TRUSTED 4096
/* Layouts up to this width are checked once for repeated column names. */
#define XML_UNIQUE_CHECK_MAX 64
/* Open elements of one document: depth 0 holds 0, tmxml file data record
** field are the deepest chain. */
#define XML_STACK_SIZE 6

/* ------------------------------------------------------------------------
** The element table
*/

enum {
  EL_NONE = 0,
  EL_TMXML = 1,
  EL_FILE = 2,
  EL_PROPERTY = 3,
  EL_INCLUDE = 4,
  EL_REF = 5,
  EL_DATA = 6,
  EL_LAYOUT = 7,
  EL_RECORD = 8,
  EL_COLUMN = 9,
  EL_FIELD = 10,
  EL_VALUE = 11,
  EL_COUNT = 12
};

typedef struct vq_xml_element {
  const char* name;
  uint32_t id;
  uint32_t encloser; /* the element it must be directly inside (0: the root) */
  uint32_t follows;  /* the element it may follow (0: none); the chain goes on */
  uint32_t repeats;  /* 1 when it may follow itself */
  uint32_t text;     /* 1 when its end action reads its text (it has no children) */
} vq_xml_element;

static const vq_xml_element xml_elements[EL_COUNT] = {
    {"", EL_NONE, EL_NONE, EL_NONE, 0, 0},
    {"tmxml", EL_TMXML, EL_NONE, EL_NONE, 0, 0},
    {"file", EL_FILE, EL_TMXML, EL_NONE, 0, 0},
    {"property", EL_PROPERTY, EL_FILE, EL_NONE, 1, 1},
    {"include", EL_INCLUDE, EL_FILE, EL_PROPERTY, 1, 0},
    {"ref", EL_REF, EL_INCLUDE, EL_NONE, 0, 1},
    {"data", EL_DATA, EL_FILE, EL_INCLUDE, 0, 0},
    {"layout", EL_LAYOUT, EL_DATA, EL_NONE, 0, 0},
    {"record", EL_RECORD, EL_DATA, EL_LAYOUT, 1, 0},
    {"column", EL_COLUMN, EL_LAYOUT, EL_NONE, 1, 1},
    {"field", EL_FIELD, EL_RECORD, EL_NONE, 1, 1},
    {"value", EL_VALUE, EL_RECORD, EL_FIELD, 0, 1},
};

/* 1 when the two texts are equal. The names compared are a few bytes
** long: a loop in place is quicker than the library call. */
static inline int xml_same(const char* a, const char* b) {
  for (; *a == *b; a++, b++)
    if (*a == '\0') return 1;
  return 0;
}

/* The row of an element name (exact), or none: the first letter picks the
** one or two rows the name can be. */
static inline const vq_xml_element* xml_element_find(const char* name) {
  uint32_t first = EL_NONE, second = EL_NONE;
  switch (name[0]) {
    case 't': first = EL_TMXML; break;
    case 'f': first = EL_FIELD, second = EL_FILE; break;
    case 'p': first = EL_PROPERTY; break;
    case 'i': first = EL_INCLUDE; break;
    case 'r': first = EL_RECORD, second = EL_REF; break;
    case 'd': first = EL_DATA; break;
    case 'l': first = EL_LAYOUT; break;
    case 'c': first = EL_COLUMN; break;
    case 'v': first = EL_VALUE; break;
    default: return NULL;
  }
  if (xml_same(xml_elements[first].name + 1, name + 1)) return &xml_elements[first];
  if (second != EL_NONE && xml_same(xml_elements[second].name + 1, name + 1))
    return &xml_elements[second];
  return NULL;
}

/* 1 when element may follow the element `closed` (the may-follow chain). */
static int xml_element_may_follow(const vq_xml_element* element, uint32_t closed) {
  for (uint32_t f = element->follows; f != EL_NONE; f = xml_elements[f].follows)
    if (f == closed) return 1;
  return 0;
}

/* ------------------------------------------------------------------------
** Reader state
*/

/* One file of the chain of files being read (named references). */
typedef struct xml_chain {
  const char* path;              /* the path the file was opened by */
  const struct xml_chain* parent;
  uint32_t depth;                /* files in the chain up to this one */
} xml_chain;

/* The input of one parse, shared by its readers. */
typedef struct xml_input {
  uint64_t handed;               /* bytes handed to the parser so far */
  uint32_t line_bytes;           /* bytes of one line */
} xml_input;

typedef struct vq_xml_reader {
  struct vq_xml_reader* parent;  /* reader of the enclosing document, or none */
  vq_session* handle;
  XML_Parser parser;
  uint32_t line;                 /* line of the fault, set with the error */
  const char* file_name;         /* as the caller gave it */
  uint32_t flags;
  vq_xml* doc;                   /* the document being built */
  char* text;                    /* character data since the last start tag */
  uint32_t text_length;
  uint32_t text_capacity;
  uint32_t stack[XML_STACK_SIZE]; /* element id at each depth */
  uint32_t depth;
  uint32_t closed_id;            /* element closed last, and its depth */
  uint32_t closed_depth;
  int32_t error;                 /* first failure found by a callback */
  uint32_t column_index;         /* next column to read */
  uint32_t record_index;         /* next record to read */
  uint32_t field_column;         /* column of the field being read */
  int32_t field_next;            /* column after the last field's in this record */
  uint32_t columns_unique;       /* 1 once the layout is read and its names differ */
  int64_t declared_length;       /* "length" of "data" */
  int64_t declared_width;        /* "width" of "layout" */
  uint32_t include_pending;      /* 1 while the last include is open and unfilled */
  uint32_t nesting;              /* embedded documents around this one */
  const xml_chain* chain;        /* files being read, this one first */
  vqi_mempool* mem;              /* the handle's memory pool */
  const xml_input* input;
  struct vq_xml_reader* top;     /* the reader of the outermost document (itself there) */
  struct vq_xml_reader* spare;   /* top reader only: an embedded reader kept for the next */
  char error_text[VQ_XML_ERROR_TEXT_SIZE]; /* last: a new reader only empties it */
} vq_xml_reader;

/* The line of the parser's position: the block of the last byte of the
** current event (of the fault, after a parse error), at most the number of
** blocks handed so far. */
static uint32_t xml_reader_line(const vq_xml_reader* r) {
  const xml_input* in = r->input;
  uint64_t blocks = (in->handed + in->line_bytes - 1) / in->line_bytes;
  XML_Index index = XML_GetCurrentByteIndex(r->parser);
  uint64_t line = blocks;
  if (index >= 0) {
    int count = XML_GetCurrentByteCount(r->parser);
    line = ((uint64_t)index + (count > 0 ? (uint64_t)count - 1 : 0)) / in->line_bytes + 1;
    if (line > blocks) line = blocks;
  }
  return line > UINT32_MAX ? UINT32_MAX : (uint32_t)line;
}

/* Sets the reader's error and its text (first failure only). word names
** the fault ("Read error" for the format's faults). */
static void xml_reader_error_word(vq_xml_reader* r, int code, const char* word) {
  if (r->error) return;
  r->error = code;
  r->line = xml_reader_line(r);
  vqi_format(r->error_text, sizeof r->error_text, "%d - %s at line %d in file %s", code, word,
             (int)r->line, r->file_name ? r->file_name : "");
}

/* vqi_xml_reader_error_set: the error text of the format's faults. */
static void vqi_xml_reader_error_set(vq_xml_reader* r, int code) {
  xml_reader_error_word(r, code, "Read error");
}

/* Starts a reader without a text buffer: depth 0, no document, no error. */
static void xml_reader_setup(vq_xml_reader* r, vq_session* h, XML_Parser parser,
                             const char* file_name, uint32_t flags, const xml_chain* chain,
                             const xml_input* input) {
  memset(r, 0, offsetof(vq_xml_reader, error_text));
  r->error_text[0] = '\0';
  r->handle = h;
  r->input = input;
  r->parser = parser;
  r->file_name = file_name;
  r->flags = flags;
  r->chain = chain;
  r->mem = h->mem_pool;
  r->top = r;
}

/* Starts a reader: text buffer of 256 bytes, depth 0, no document, no
** error. Returns 0 or VQ_E_MEMORY. */
static int vqi_xml_reader_init(vq_xml_reader* r, vq_session* h, XML_Parser parser,
                               const char* file_name, uint32_t flags, const xml_chain* chain,
                               const xml_input* input) {
  xml_reader_setup(r, h, parser, file_name, flags, chain, input);
  r->text = r->mem ? (char*)vqi_mempool_alloc_unzeroed(r->mem, XML_TEXT_FIRST) : NULL;
  if (!r->text) return VQ_E_MEMORY;
  r->text[0] = '\0';
  r->text_capacity = XML_TEXT_FIRST;
  return 0;
}

/* Gives back a reader's text buffer. */
static void xml_reader_text_free(vq_xml_reader* r) {
  if (r->text) vqi_mempool_release(r->mem, r->text);
  r->text = NULL;
  r->text_capacity = r->text_length = 0;
}

/* ------------------------------------------------------------------------
** Text restoration and numbers
*/

/* Decodes the UTF-8 character at p (n bytes left): its code point and
** length, or length 0 for an invalid sequence (overlong forms, surrogates
** and values above U+10FFFF are invalid). */
static uint32_t xml_utf8_decode(const unsigned char* p, size_t n, uint32_t* cp) {
  unsigned char b = p[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  uint32_t len, min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, min = 0x80, *cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, min = 0x800, *cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, min = 0x10000, *cp = b & 0x07u;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (uint32_t i = 1; i < len; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (p[i] & 0x3Fu);
  }
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return len;
}

/*
** vqi_xml_text_restore: writes the restored form of text[0..length) into
** out, at most cap bytes and a terminator, and returns the bytes written. A
** code point from U+10FF00 to U+10FFFF whose low byte is a control
** character (0x01 to 0x1F, 0x7F) becomes that byte; the rest of that range
** is dropped (U+10FF00 too: a text cannot hold a 0 byte); an invalid
** sequence becomes "?"; everything else is copied. Restoring stops before
** a character that would not fit, so a cut text ends on a character
** boundary. The output is never longer than the input, so out may be text.
*/
static size_t vqi_xml_text_restore(const char* text, size_t length, char* out, size_t cap) {
  const unsigned char* p = (const unsigned char*)text;
  /* The plain ASCII start, mostly the whole text, moves in one copy; it is
  ** looked for eight bytes at a time. */
  size_t plain = length < cap ? length : cap, i = 0;
  for (uint64_t word; i + 8 <= plain; i += 8) {
    memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < plain && p[i] < 0x80) i++;
  if (out != text) memmove(out, text, i);
  size_t o = i;
  while (i < length) {
    if (p[i] < 0x80) { /* one byte as it is */
      if (o + 1 > cap) break;
      out[o++] = (char)p[i++];
      continue;
    }
    uint32_t cp = 0;
    uint32_t n = xml_utf8_decode(p + i, length - i, &cp);
    if (n == 0) {
      if (o + 1 > cap) break;
      out[o++] = '?';
      i++;
      continue;
    }
    if (cp >= 0x10FF00u) {
      uint32_t low = cp & 0xFFu;
      if ((low >= 0x01 && low < 0x20) || low == 0x7F) {
        if (o + 1 > cap) break;
        out[o++] = (char)low;
      }
      i += n;
      continue;
    }
    if (o + n > cap) break;
    for (uint32_t k = 0; k < n; k++) out[o++] = (char)p[i++];
  }
  out[o] = '\0';
  return o;
}

/* The restored text in a piece of its own (property values, reference
** names), none when memory runs out. */
static char* xml_restore_piece(vq_xml_reader* r, const char* text, size_t length) {
  char* out = (char*)vqi_mempool_alloc_unzeroed(r->mem, length + 1);
  if (out) vqi_xml_text_restore(text, length, out, length);
  return out;
}

/* The restored text in the document's pool, none when memory runs out. */
static char* xml_restore_pool(vq_xml* doc, const char* text, size_t length) {
  char* out = (char*)vqi_xml_pool_alloc(doc, length + 1);
  if (out) vqi_xml_text_restore(text, length, out, length);
  return out;
}

/* The restored text cut into a field of size bytes. A name of plain ASCII,
** the common case, is copied as it comes: restoring changes nothing in it,
** and a longer one is cut after size - 1 bytes all the same. */
static void xml_restore_field(char* field, size_t size, const char* text) {
  size_t i = 0;
  for (; i < size - 1; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\0' || c >= 0x80) break;
    field[i] = (char)c;
  }
  if (i == size - 1 || text[i] == '\0') {
    field[i] = '\0';
    return;
  }
  vqi_xml_text_restore(text, strlen(text), field, size - 1);
}

/* The leading decimal number of text (white space, an optional sign,
** digits); 0 when the text does not start with one. Saturates at the
** bounds of 64 bits. */
static int64_t xml_number(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') p++;
  int negative = 0;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    if (value > (INT64_MAX - 9) / 10) {
      value = INT64_MAX;
      break;
    }
    value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

/* A number cut to the range of an int field. */
static int32_t xml_number_i32(const char* text) {
  int64_t v = xml_number(text);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

/* The value of an attribute, or none. */
static const char* xml_attr(const XML_Char** atts, const char* name) {
  for (; atts && atts[0]; atts += 2)
    if (xml_same(atts[0], name)) return atts[1];
  return NULL;
}

/* ------------------------------------------------------------------------
** Start and end actions
*/

/* vqi_xml_table_reserve, its common case in place: the table has room. */
static inline int xml_reserve(vq_xml* doc, void** table, int32_t* capacity, int64_t need,
                              size_t size) {
  if (need <= *capacity) return 0;
  return vqi_xml_table_reserve(doc, table, capacity, need, size);
}

/* Forward: reads a named reference (below). */
static int xml_read_file_call(vq_session* h, const char* name, uint32_t flags,
                              const xml_chain* chain, vq_xml** out, char* failure);

static int xml_start_file(vq_xml_reader* r, const XML_Char** atts) {
  assert(r->doc == NULL);
  vq_xml* doc = NULL;
  if (vqi_xml_create(r->handle, "", "", &doc) != 0) return VQ_E_MEMORY;
  r->doc = doc;
  if (xml_reserve(doc, (void**)&doc->props, &doc->prop_capacity, 4, sizeof(vq_xml_prop)))
    return VQ_E_MEMORY;
  const char* type = xml_attr(atts, "type");
  const char* version = xml_attr(atts, "version");
  xml_restore_field(doc->file_type, sizeof doc->file_type, type ? type : "");
  xml_restore_field(doc->version, sizeof doc->version, version ? version : "");
  if (doc->file_type[0] == '\0') return VQ_E_XML_NO_TYPE;
  if (doc->version[0] == '\0') return VQ_E_XML_NO_VERSION;
  return 0;
}

static int xml_start_property(vq_xml_reader* r, const XML_Char** atts) {
  vq_xml* doc = r->doc;
  const char* name = xml_attr(atts, "name");
  if (!name) return VQ_E_XML_PROP_NAME;
  if (xml_reserve(doc, (void**)&doc->props, &doc->prop_capacity,
                  (int64_t)doc->prop_count + 1, sizeof(vq_xml_prop)))
    return VQ_E_MEMORY;
  vq_xml_prop* prop = &doc->props[doc->prop_count];
  xml_restore_field(prop->name, sizeof prop->name, name);
  prop->value = NULL;
  return 0;
}

static int xml_end_property(vq_xml_reader* r) {
  vq_xml* doc = r->doc;
  vq_xml_prop* prop = &doc->props[doc->prop_count];
  prop->value = xml_restore_piece(r, r->text, r->text_length);
  if (!prop->value) return VQ_E_MEMORY;
  doc->prop_count++;
  /* Keep room for the next one: a full table doubles. */
  if (xml_reserve(doc, (void**)&doc->props, &doc->prop_capacity,
                  (int64_t)doc->prop_count + 1, sizeof(vq_xml_prop)))
    return VQ_E_MEMORY;
  return 0;
}

static int xml_start_include(vq_xml_reader* r, const XML_Char** atts) {
  vq_xml* doc = r->doc;
  const char* name = xml_attr(atts, "name");
  if (!name) return VQ_E_XML_INCLUDE_NAME;
  if (xml_reserve(doc, (void**)&doc->includes, &doc->include_capacity,
                  (int64_t)doc->include_count + 1, sizeof(vq_xml_ref)))
    return VQ_E_MEMORY;
  vq_xml_ref* ref = &doc->includes[doc->include_count];
  memset(ref, 0, sizeof *ref);
  xml_restore_field(ref->name, sizeof ref->name, name);
  r->include_pending = 1;
  return 0;
}

static int xml_start_ref(vq_xml_reader* r) {
  /* An include holds one reference or one embedded document. */
  if (!r->include_pending) return VQ_E_XML_ELEMENT;
  r->doc->includes[r->doc->include_count].kind = VQ_XML_REF_NAMED;
  return 0;
}

/* Reads the referenced file. Its failure becomes the reader's error, with
** the error text the inner read recorded (without the catalogue's words
** around it, which the outer record adds again), and the include stays
** uncounted. */
static int xml_end_ref(vq_xml_reader* r) {
  vq_xml* doc = r->doc;
  vq_xml_ref* ref = &doc->includes[doc->include_count];
  char* name = xml_restore_piece(r, r->text, r->text_length);
  if (!name) return VQ_E_MEMORY;
  vq_xml* sub = NULL;
  char failure[VQ_XML_ERROR_TEXT_SIZE] = "";
  int rc = (r->flags & VQ_XML_REFS_UNREAD) ? 0
                                            : xml_read_file_call(r->handle, name, r->flags, r->chain, &sub, failure);
  if (rc != 0) {
    vqi_xml_free_direct(sub);
    vqi_mempool_release(r->mem, name);
    r->error = rc;
    memcpy(r->error_text, failure, sizeof r->error_text);
    return rc;
  }
  ref->kind = VQ_XML_REF_NAMED;
  ref->ref_name = name;
  ref->doc = sub;
  doc->include_count++;
  r->include_pending = 0;
  return 0;
}

/* The entries a table needs for entry index to be written: for the first
** entry the declared count, up to XML_TABLE_TRUSTED, so that the table is
** made once; later ones one more than index. */
static int64_t xml_table_need(uint32_t index, int64_t declared) {
  if (index == 0 && declared > 1) return declared < XML_TABLE_TRUSTED ? declared : XML_TABLE_TRUSTED;
  return (int64_t)index + 1;
}

static int xml_start_data(vq_xml_reader* r, const XML_Char** atts) {
  const char* length = xml_attr(atts, "length");
  r->declared_length = length ? xml_number(length) : 0;
  if (r->declared_length < 0) return VQ_E_XML_LENGTH;
  return 0;
}

static int xml_end_data(vq_xml_reader* r) {
  r->doc->data_length = (int32_t)r->record_index;
  if ((int64_t)r->record_index != r->declared_length) return VQ_E_XML_LENGTH;
  return 0;
}

/* 1 when no two columns of the document have the same name; 0 also for
** a layout too wide to be worth the check (its fields are then looked up
** by name). */
static uint32_t xml_columns_unique(const vq_xml* doc) {
  if (doc->width > XML_UNIQUE_CHECK_MAX) return 0;
  for (int32_t i = 1; i < doc->width; i++)
    for (int32_t k = 0; k < i; k++)
      if (xml_same(doc->columns[i].name, doc->columns[k].name)) return 0;
  return 1;
}

static int xml_start_layout(vq_xml_reader* r, const XML_Char** atts) {
  const char* width = xml_attr(atts, "width");
  r->declared_width = width ? xml_number(width) : 0;
  if (r->declared_width < 0) return VQ_E_XML_WIDTH;
  return 0;
}

static int xml_end_layout(vq_xml_reader* r) {
  r->doc->width = (int32_t)r->column_index;
  r->columns_unique = xml_columns_unique(r->doc);
  if ((int64_t)r->column_index != r->declared_width) return VQ_E_XML_WIDTH;
  return 0;
}

static int xml_start_column(vq_xml_reader* r, const XML_Char** atts) {
  vq_xml* doc = r->doc;
  if ((int64_t)r->column_index >= r->declared_width) return VQ_E_XML_WIDTH;
  const char* type = xml_attr(atts, "type");
  uint32_t t = VQ_XML_TYPE_STRING;
  if (type) {
    if (xml_same(type, "string"))
      t = VQ_XML_TYPE_STRING;
    else if (xml_same(type, "int"))
      t = VQ_XML_TYPE_INT;
    else
      t = VQ_XML_TYPE_NULL; /* "NULL" and unknown words */
  }
  if (t == VQ_XML_TYPE_NULL) return VQ_E_XML_COLUMN_TYPE;
  if (xml_reserve(doc, (void**)&doc->columns, &doc->column_capacity,
                  xml_table_need(r->column_index, r->declared_width), sizeof(vq_xml_col)))
    return VQ_E_MEMORY;
  doc->columns[r->column_index].type = t;
  doc->columns[r->column_index].name[0] = '\0';
  return 0;
}

static int xml_end_column(vq_xml_reader* r) {
  vq_xml* doc = r->doc;
  vq_xml_col* col = &doc->columns[r->column_index];
  vqi_xml_text_restore(r->text, r->text_length, col->name, sizeof col->name - 1);
  r->column_index++;
  doc->width = (int32_t)r->column_index;
  return 0;
}

static int xml_start_record(vq_xml_reader* r, const XML_Char** atts) {
  vq_xml* doc = r->doc;
  if ((int64_t)r->record_index >= r->declared_length || r->record_index >= INT32_MAX)
    return VQ_E_XML_LENGTH;
  if (xml_reserve(doc, (void**)&doc->records, &doc->record_capacity,
                  xml_table_need(r->record_index, r->declared_length), sizeof(vq_xml_rec)))
    return VQ_E_MEMORY;
  vq_xml_field* fields = NULL;
  if (doc->width > 0) {
    fields = (vq_xml_field*)vqi_xml_pool_alloc(doc, (size_t)doc->width * sizeof(vq_xml_field));
    if (!fields) return VQ_E_MEMORY;
    for (int32_t c = 0; c < doc->width; c++) {
      fields[c].type = doc->columns[c].type;
      if (fields[c].type == VQ_XML_TYPE_STRING)
        fields[c].text = NULL;
      else
        fields[c].number = 0;
    }
  }
  const char* key = xml_attr(atts, "key");
  char* key_copy = key ? xml_restore_pool(doc, key, strlen(key)) : vqi_xml_pool_strndup(doc, "", 0);
  if (!key_copy) return VQ_E_MEMORY;
  vq_xml_rec* rec = &doc->records[r->record_index];
  rec->key = key_copy;
  rec->value = NULL;
  rec->fields = fields;
  doc->data_length = (int32_t)r->record_index + 1;
  r->field_next = 0;
  return 0;
}

static int xml_start_field(vq_xml_reader* r, const XML_Char** atts) {
  const char* column = xml_attr(atts, "column");
  if (!column) return VQ_E_XML_FIELD;
  /* Fields mostly come in column order: the column after the last field's
  ** (the first one at the start of a record) is tried first. It is the
  ** field's column when its name matches and no later column has that
  ** name (the last column of a name is taken). A column's name is restored
  ** text (valid UTF-8 of at most 31 bytes, none of the writer's control
  ** forms), so an attribute with the very same bytes restores to it: it is
  ** compared as it stands. */
  const vq_xml* doc = r->doc;
  int32_t guess = r->field_next;
  int guess_fits = r->columns_unique && guess < doc->width && column[0] != '\0';
  if (guess_fits && xml_same(doc->columns[guess].name, column)) {
    r->field_column = (uint32_t)guess;
    r->field_next = guess + 1;
    return 0;
  }
  char name[VQ_XML_NAME_SIZE];
  xml_restore_field(name, sizeof name, column);
  if (name[0] == '\0') return VQ_E_XML_FIELD;
  if (guess_fits && xml_same(doc->columns[guess].name, name)) {
    r->field_column = (uint32_t)guess;
    r->field_next = guess + 1;
    return 0;
  }
  int32_t index = 0;
  if (vqi_xml_col_index_get(doc, name, &index) != 0) return VQ_E_XML_FIELD;
  r->field_column = (uint32_t)index;
  r->field_next = index + 1;
  return 0;
}

static int xml_end_field(vq_xml_reader* r) {
  vq_xml* doc = r->doc;
  vq_xml_rec* rec = &doc->records[r->record_index];
  assert(rec->fields != NULL && (int32_t)r->field_column < doc->width);
  vq_xml_field* field = &rec->fields[r->field_column];
  if (field->type == VQ_XML_TYPE_STRING) {
    field->text = xml_restore_pool(doc, r->text, r->text_length);
    if (!field->text) return VQ_E_MEMORY;
  } else {
    field->number = xml_number_i32(r->text);
  }
  return 0;
}

static int xml_end_value(vq_xml_reader* r) {
  vq_xml* doc = r->doc;
  vq_xml_rec* rec = &doc->records[r->record_index];
  rec->value = xml_restore_pool(doc, r->text, r->text_length);
  return rec->value ? 0 : VQ_E_MEMORY;
}

static int xml_start_action(vq_xml_reader* r, uint32_t id, const XML_Char** atts) {
  switch (id) {
    case EL_FILE: return xml_start_file(r, atts);
    case EL_PROPERTY: return xml_start_property(r, atts);
    case EL_INCLUDE: return xml_start_include(r, atts);
    case EL_REF: return xml_start_ref(r);
    case EL_DATA: return xml_start_data(r, atts);
    case EL_LAYOUT: return xml_start_layout(r, atts);
    case EL_RECORD: return xml_start_record(r, atts);
    case EL_COLUMN: return xml_start_column(r, atts);
    case EL_FIELD: return xml_start_field(r, atts);
    default: return 0;
  }
}

static int xml_end_action(vq_xml_reader* r, uint32_t id) {
  switch (id) {
    case EL_TMXML: return r->doc ? 0 : VQ_E_XML_NO_FILE;
    case EL_PROPERTY: return xml_end_property(r);
    case EL_REF: return xml_end_ref(r);
    case EL_DATA: return xml_end_data(r);
    case EL_LAYOUT: return xml_end_layout(r);
    case EL_RECORD: r->record_index++; return 0;
    case EL_COLUMN: return xml_end_column(r);
    case EL_FIELD: return xml_end_field(r);
    case EL_VALUE: return xml_end_value(r);
    default: return 0;
  }
}

/* Records a failure of an action as the reader's error; a failed reference
** has already set its own text. */
static void xml_action_failed(vq_xml_reader* r, int rc) {
  if (rc != 0 && !r->error) vqi_xml_reader_error_set(r, rc);
}

/* ------------------------------------------------------------------------
** The callbacks
*/

/* vqi_xml_on_start */
static void XMLCALL vqi_xml_on_start(void* user, const XML_Char* name, const XML_Char** atts) {
  vq_xml_reader* r = (vq_xml_reader*)user;
  if (r->error) return;
  r->text_length = 0;
  r->text[0] = '\0';

  const vq_xml_element* element = xml_element_find(name);
  if (element && element->id == EL_FILE && r->stack[r->depth] == EL_INCLUDE) {
    /* An embedded document starts: a reader of its own, as if directly
    ** inside "tmxml". */
    if (!r->include_pending) {
      vqi_xml_reader_error_set(r, VQ_E_XML_ELEMENT);
      return;
    }
    if (r->nesting + 1 > VQ_XML_MAX_NESTING) {
      xml_reader_error_word(r, VQ_E_XML_ELEMENT, "Documents nested too deeply");
      return;
    }
    vq_xml_reader* top = r->top;
    vq_xml_reader* e = top->spare;
    top->spare = NULL;
    if (!e) e = (vq_xml_reader*)vqi_mempool_alloc_unzeroed(r->mem, sizeof(vq_xml_reader));
    if (!e) {
      vqi_xml_reader_error_set(r, VQ_E_MEMORY);
      return;
    }
    xml_reader_setup(e, r->handle, r->parser, r->file_name, r->flags, r->chain, r->input);
    e->top = top;
    /* The text buffer (just emptied) passes to the embedded reader while it
    ** reads, and back when it ends: only the current reader takes text. */
    e->text = r->text;
    e->text_capacity = r->text_capacity;
    r->text = NULL;
    r->text_capacity = 0;
    e->parent = r;
    e->nesting = r->nesting + 1;
    e->depth = 1;
    e->stack[1] = EL_TMXML;
    XML_SetUserData(r->parser, e);
    r = e;
  }

  if (!element) {
    vqi_xml_reader_error_set(r, VQ_E_XML_ELEMENT);
    return;
  }
  uint32_t d = r->depth;
  int allowed;
  if (r->closed_depth == d + 1)
    allowed = r->closed_id == element->id ? element->repeats : xml_element_may_follow(element, r->closed_id);
  else
    allowed = r->stack[d] == element->encloser;
  if (!allowed || d + 1 >= XML_STACK_SIZE) {
    vqi_xml_reader_error_set(r, VQ_E_XML_ELEMENT);
    return;
  }
  r->depth = d + 1;
  r->stack[d + 1] = element->id;
  xml_action_failed(r, xml_start_action(r, element->id, atts));
}

/* Completes an embedded document: the parent's pending include takes it,
** the parent takes over the error and becomes current. */
static void xml_embedded_end(vq_xml_reader* r) {
  vq_xml_reader* p = r->parent;
  vq_xml* parent_doc = p->doc;
  vq_xml_ref* ref = &parent_doc->includes[parent_doc->include_count];
  ref->kind = VQ_XML_REF_EMBEDDED;
  ref->doc = r->doc;
  parent_doc->include_count++;
  p->include_pending = 0;
  if (r->error && !p->error) {
    p->error = r->error;
    memcpy(p->error_text, r->error_text, sizeof p->error_text);
    p->line = r->line;
  }
  XML_SetUserData(r->parser, p);
  p->text = r->text;
  p->text_capacity = r->text_capacity;
  p->text_length = 0;
  p->text[0] = '\0';
  r->text = NULL;
  /* The reader is kept for the next embedded document of the parse. */
  if (!r->top->spare)
    r->top->spare = r;
  else
    vqi_mempool_release(r->mem, r);
}

/* vqi_xml_on_end. While the reader has no error, every element opened in
** it is on its stack (an unknown or misplaced one set the error), and the
** parser matches each end tag to its start tag: the element that ends is
** the innermost one, and its name need not be looked up. */
static void XMLCALL vqi_xml_on_end(void* user, const XML_Char* name) {
  vq_xml_reader* r = (vq_xml_reader*)user;
  if (r->parent && xml_same(name, "file")) {
    xml_embedded_end(r);
    return;
  }
  if (r->error) return;
  if (r->depth == 0) {
    vqi_xml_reader_error_set(r, VQ_E_XML_ELEMENT);
    return;
  }
  uint32_t id = r->stack[r->depth];
  r->closed_depth = r->depth;
  r->closed_id = id;
  r->depth--;
  xml_action_failed(r, xml_end_action(r, id));
}

/* vqi_xml_on_text */
static void XMLCALL vqi_xml_on_text(void* user, const XML_Char* s, int len) {
  vq_xml_reader* r = (vq_xml_reader*)user;
  if (r->error || len <= 0) return;
  uint64_t need = (uint64_t)r->text_length + (uint64_t)len + 1;
  if (!xml_elements[r->stack[r->depth]].text) {
    /* Text inside an element with children (line breaks and indentation)
    ** is never read: it is only counted, so that one too long for the
    ** buffer fails as it would if it were kept. */
    if (need > XML_TEXT_MAX) {
      vqi_xml_reader_error_set(r, VQ_E_MEMORY);
      return;
    }
    r->text_length = (uint32_t)(need - 1);
    return;
  }
  if (need > r->text_capacity) {
    uint64_t room = r->text_capacity;
    while (room < need) room *= 4;
    char* grown = room > XML_TEXT_MAX ? NULL : (char*)vqi_mempool_realloc(r->mem, r->text, (size_t)room);
    if (!grown) {
      vqi_xml_reader_error_set(r, VQ_E_MEMORY);
      return;
    }
    r->text = grown;
    r->text_capacity = (uint32_t)room;
  }
  memcpy(r->text + r->text_length, s, (size_t)len);
  r->text_length += (uint32_t)len;
  r->text[r->text_length] = '\0';
}

/* ------------------------------------------------------------------------
** Reading
*/

/* After a parse error: frees every embedded reader still open (and its
** document) from the current one up, and the top reader's document. */
static void xml_readers_unwind(vq_xml_reader* top, vq_xml_reader* current) {
  while (current && current != top) {
    vq_xml_reader* parent = current->parent;
    vqi_xml_free_direct(current->doc);
    xml_reader_text_free(current);
    vqi_mempool_release(current->mem, current);
    current = parent;
  }
  vqi_xml_free_direct(top->doc);
  top->doc = NULL;
}

/* Records a failure of a read with message 52 and its text, and copies the
** text into failure (VQ_XML_ERROR_TEXT_SIZE bytes, or none). */
static int xml_read_failed(vq_session* h, int code, const char* text, char* failure) {
  if (failure) vqi_format(failure, VQ_XML_ERROR_TEXT_SIZE, "%s", text);
  return VQI_ERROR(h, code, VQ_MSG_XML_READ, text);
}

/* A parser kept per thread between reads, reset for each: making one and
** freeing it cost a read of a small document as much as its parse. A read
** nested in another (a named reference) finds it taken and makes its own.
** The parsers of a thread share one secret salt for their hash tables,
** drawn from the system's random source once: a parser left to itself
** draws a new one for every document, a system call per read. */
namespace {
struct thread_parser {
  XML_Parser parser = nullptr;
  unsigned long salt = 0; /* none drawn yet */
  ~thread_parser() {
    if (parser) XML_ParserFree(parser);
  }
};
thread_local thread_parser kept_parser;
}  // namespace

/* Gives a parser that has not started the salt of the calling thread. */
static void xml_parser_salt(XML_Parser parser) {
  while (kept_parser.salt == 0) kept_parser.salt = (unsigned long)arc4random();
  XML_SetHashSalt(parser, kept_parser.salt);
}

/* A parser ready for a new document: the kept one, or a new one. */
static XML_Parser xml_parser_take(void) {
  XML_Parser parser = kept_parser.parser;
  if (parser) {
    kept_parser.parser = nullptr;
    if (XML_ParserReset(parser, NULL)) {
      xml_parser_salt(parser);
      return parser;
    }
    XML_ParserFree(parser);
  }
  parser = XML_ParserCreate(NULL);
  if (parser) xml_parser_salt(parser);
  return parser;
}

/* Keeps the parser for the next read, unless one is kept already or its
** buffer grew past the first chunk size (large); frees it otherwise. */
static void xml_parser_give_back(XML_Parser parser, int large) {
  if (!kept_parser.parser && !large)
    kept_parser.parser = parser;
  else
    XML_ParserFree(parser);
}

/* The common body of every read (steps after opening the input): parses the
** source and hands out the document. Records a failure with message 52. */
static int xml_read_source_body(vq_session* h, const char* name, uint32_t flags,
                                vq_xml_source* source, const xml_chain* chain, vq_xml** out,
                                char* failure) {
  if (!name) name = "";
  XML_Parser parser = xml_parser_take();
  if (!parser) return xml_read_failed(h, VQ_E_GENERIC, name, failure);
  xml_input input = {0, (uint32_t)((flags & VQ_XML_SCRAMBLED) ? XML_SCRAMBLED_LINE : XML_BLOCK_SIZE)};
  const size_t first_chunk = (size_t)input.line_bytes * XML_CHUNK_BLOCKS;
  size_t chunk_size = first_chunk;
  vq_xml_reader top;
  if (vqi_xml_reader_init(&top, h, parser, name, flags, chain, &input) != 0) {
    xml_parser_give_back(parser, 0);
    return xml_read_failed(h, VQ_E_MEMORY, name, failure);
  }
  XML_SetUserData(parser, &top);
  XML_SetElementHandler(parser, vqi_xml_on_start, vqi_xml_on_end);
  XML_SetCharacterDataHandler(parser, vqi_xml_on_text);

  /* Each chunk is read straight into the parser's buffer and filled until
  ** it has no room for a line or the input ends, so that the last one is
  ** parsed as the final one (the parser then skips its pass over the chunk
  ** for line numbers, which the reader does not use). */
  int result = 0, parse_error = 0, read_error = 0;
  for (;;) {
    char* chunk = (char*)XML_GetBuffer(parser, (int)chunk_size);
    if (!chunk) {
      parse_error = 1;
      break;
    }
    uint32_t length = 0;
    int at_end = 0;
    while (chunk_size - length >= input.line_bytes) { /* a source reads whole lines */
      uint32_t room = (uint32_t)chunk_size - length, got = 0;
      if (source->read(source, chunk + length, room, &got) != 0) {
        read_error = 1;
        break;
      }
      if (got > room) got = room;
      if (got == 0) {
        at_end = 1;
        break;
      }
      length += got;
    }
    /* What was read before a failing read is parsed first: a fault in it
    ** is the one to report. */
    input.handed += length;
    if (XML_ParseBuffer(parser, (int)length, at_end) != XML_STATUS_OK) {
      parse_error = 1;
      read_error = 0;
      break;
    }
    if (read_error) break;
    if (at_end) {
      result = top.error;
      break;
    }
    /* A full chunk grows: a long token is then scanned only a few times. */
    if (chunk_size < (size_t)input.line_bytes * XML_CHUNK_BLOCKS_MAX) chunk_size *= 2;
  }

  if (parse_error || read_error) {
    enum XML_Error code = read_error ? XML_ERROR_NONE : XML_GetErrorCode(parser);
    if (code == XML_ERROR_NO_MEMORY)
      result = VQ_E_MEMORY;
    else if (code == XML_ERROR_UNEXPECTED_STATE)
      result = VQ_E_GENERIC;
    else
      result = VQ_E_XML_PARSE;
    vq_xml_reader* current = (vq_xml_reader*)XML_GetUserData(parser);
    xml_readers_unwind(&top, current);
    if (top.error_text[0] == '\0') {
      top.error = 0;
      vqi_xml_reader_error_set(&top, result);
    }
  }

  xml_reader_text_free(&top);
  if (top.spare) vqi_mempool_release(h->mem_pool, top.spare);
  xml_parser_give_back(parser, chunk_size > first_chunk);
  *out = top.doc;

  if ((flags & VQ_XML_SCRAMBLED) && result <= VQ_E_XML_PARSE && result >= VQ_E_XML_NOT_SORTED) {
    result = VQ_E_CONTENT;
    vqi_strlcpy(top.error_text, "internal error", sizeof top.error_text);
  }
  if (result != 0) {
    xml_read_failed(h, result, top.error_text, failure);
    if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, "vqi_xml_read", "%s", top.error_text);
    return result;
  }
  if (flags & VQ_XML_SORT) vqi_xml_recs_sort(h, top.doc, NULL);
  return 0;
}

static int xml_memory_source_read(vq_xml_source* source, char* block, uint32_t size,
                                  uint32_t* length) {
  vq_xml_memory_source* s = (vq_xml_memory_source*)source;
  size_t left = s->size - s->position;
  size_t n = left < size ? left : size;
  if (n) memcpy(block, s->data + s->position, n);
  s->position += n;
  *length = (uint32_t)n;
  return 0;
}

/* See vqi_xml.h. */
void vqi_xml_memory_source_init(vq_xml_memory_source* source, const void* data, size_t size) {
  source->base.read = xml_memory_source_read;
  source->data = (const char*)data;
  source->size = data ? size : 0;
  source->position = 0;
}

/* A source over a plain file of the file layer. */
typedef struct xml_file_source {
  vq_xml_source base;
  vq_file* file;
  int at_end;                    /* 1 once a read came back short */
} xml_file_source;

/* A file read fills the block unless the file ends: after a short read the
** next one gives 0 without asking the system again. */
static int xml_file_source_read(vq_xml_source* source, char* block, uint32_t size,
                                uint32_t* length) {
  xml_file_source* s = (xml_file_source*)source;
  *length = 0;
  if (s->at_end) return 0;
  int32_t n = vqi_file_read(s->file, block, size);
  if (n < 0) return n;
  if ((uint32_t)n < size) s->at_end = 1;
  *length = (uint32_t)n;
  return 0;
}

/* 1 when path is in the chain of files being read. */
static int xml_chain_holds(const xml_chain* chain, const char* path) {
  for (; chain; chain = chain->parent)
    if (strcmp(chain->path, path) == 0) return 1;
  return 0;
}

/* vqi_xml_read_body: opens the file, refuses a reference back into the
** chain or past the depth limit, and reads it. */
static int vqi_xml_read_body(vq_session* h, const char* name, uint32_t flags,
                             const xml_chain* chain, vq_xml** out, char* failure) {
  if (!name) name = "";
  uint32_t mode = VQ_FMODE_READ | ((flags & VQ_XML_NAME_COMPLETE) ? VQ_FMODE_COMPLETE : 0);
  uint32_t kind = (flags & VQ_XML_SCRAMBLED) ? VQ_FILE_MRL : VQ_FILE_XML;
  vq_file* file = NULL;
  int rc = vqi_file_open(h, name, kind, mode, &file);
  if (rc == VQ_E_NOT_FOUND_FILE && kind == VQ_FILE_MRL) {
    kind = VQ_FILE_TMD;
    rc = vqi_file_open(h, name, kind, mode, &file);
  }
  if (rc != 0) {
    /* The path buffer is not on the stack: reads of references nest. */
    char* full = (char*)malloc(VQ_FILE_PATH_BUFFER);
    if (full && vqi_file_name_make(h, kind, mode, name, full, VQ_FILE_PATH_BUFFER) != 0)
      vqi_strlcpy(full, name, VQ_FILE_PATH_BUFFER);
    xml_read_failed(h, rc, full ? full : name, failure);
    free(full);
    return rc;
  }

  const char* path = vqi_file_path(file);
  uint32_t depth = chain ? chain->depth + 1 : 1;
  if (xml_chain_holds(chain, path) || depth > VQ_XML_MAX_REF_DEPTH) {
    char text[VQ_XML_ERROR_TEXT_SIZE];
    vqi_format(text, sizeof text, "%d - %s in file %s", VQ_E_CONTENT,
               depth > VQ_XML_MAX_REF_DEPTH ? "References nested too deeply" : "Reference cycle",
               name);
    vqi_file_close(file);
    return xml_read_failed(h, VQ_E_CONTENT, text, failure);
  }
  xml_chain link = {path, chain, depth};

  xml_file_source source = {{xml_file_source_read}, file, 0};
  if (flags & VQ_XML_SCRAMBLED) {
    /* The scrambled form: the file's lines unscrambled one by one. */
    vq_xml_scrambled_source* scrambled =
        (vq_xml_scrambled_source*)vqi_mempool_alloc(h->mem_pool, sizeof(vq_xml_scrambled_source));
    if (!scrambled) {
      rc = xml_read_failed(h, VQ_E_MEMORY, name, failure);
    } else {
      rc = vqi_xml_scrambled_source_init(scrambled, h, name, &source.base);
      if (rc == 0) rc = xml_read_source_body(h, name, flags, &scrambled->base, &link, out, failure);
      vqi_mempool_release(h->mem_pool, scrambled);
    }
  } else {
    rc = xml_read_source_body(h, name, flags, &source.base, &link, out, failure);
  }
  vqi_file_close(file);
  return rc;
}

/* The record of a read through the morphed call. */
typedef struct xml_read_call {
  void (*worker)(void* record); /* first member: the base library calls it */
  vq_session* handle;
  const char* file_name;
  uint32_t flags;
  vq_xml** out;
  int result;
  const xml_chain* chain;
  vq_xml_source* source;        /* reads from a source instead of a file */
  char* failure;                /* receives the error text of a failure, or none */
} xml_read_call;

static void xml_read_worker(void* record) {
  xml_read_call* call = (xml_read_call*)record;
  if (call->source)
    call->result = xml_read_source_body(call->handle, call->file_name, call->flags, call->source,
                                        call->chain, call->out, call->failure);
  else
    call->result = vqi_xml_read_body(call->handle, call->file_name, call->flags, call->chain,
                                     call->out, call->failure);
}

/* Runs a read through the base library's morphed call. */
static int xml_read_morphed(xml_read_call* call) {
  if (vqThreadMorphedCall(0, call) != 0) xml_read_worker(call);
  return call->result;
}

static int xml_read_file_call(vq_session* h, const char* name, uint32_t flags,
                              const xml_chain* chain, vq_xml** out, char* failure) {
  xml_read_call call = {xml_read_worker, h, name, flags, out, 0, chain, NULL, failure};
  return xml_read_morphed(&call);
}

/* See vqi_xml.h. */
int vqi_xml_read(vq_session* h, const char* file_name, uint32_t flags, vq_xml** out) {
  assert(h != NULL && out != NULL);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_xml_read", "%s flags=%u", file_name ? file_name : "", flags);
  return xml_read_file_call(h, file_name, flags, NULL, out, NULL);
}

/* See vqi_xml.h. */
int vqi_xml_read_source(vq_session* h, const char* name, uint32_t flags, vq_xml_source* source,
                        vq_xml** out) {
  assert(h != NULL && source != NULL && out != NULL);
  xml_read_call call = {xml_read_worker, h, name, flags, out, 0, NULL, source, NULL};
  return xml_read_morphed(&call);
}

/* See vqi_xml.h. */
int vqi_xml_read_buffer(vq_session* h, const char* name, const void* data, size_t size,
                        uint32_t flags, vq_xml** out) {
  assert(h != NULL && out != NULL);
  vq_xml_memory_source source;
  vqi_xml_memory_source_init(&source, data, size);
  return vqi_xml_read_source(h, name, flags, &source.base, out);
}

/* See vqi_xml.h. */
int vqi_xml_read_under_lock(vq_session* h, const char* file_name, uint32_t flags, vq_lock* lock,
                            vq_xml** out) {
  assert(h != NULL && lock != NULL && out != NULL);
  if (!file_name) return VQ_E_ARG;
  char* found = (char*)malloc(2 * (size_t)VQ_LOCK_PATH_BUFFER);
  if (!found) return VQ_E_MEMORY;
  char* locked = found + VQ_LOCK_PATH_BUFFER;
  uint32_t kind = (flags & VQ_XML_SCRAMBLED) ? VQ_FILE_MRL : VQ_FILE_XML;
  int rc = vqi_file_locate(h, file_name, kind, found, VQ_LOCK_PATH_BUFFER);
  if (rc == VQ_E_NOT_FOUND_FILE && kind == VQ_FILE_MRL) {
    kind = VQ_FILE_TMD;
    rc = vqi_file_locate(h, file_name, kind, found, VQ_LOCK_PATH_BUFFER);
  }
  if (rc == 0) rc = vqi_lock_acquire(h, found, kind, lock, locked);
  if (rc == 0) {
    rc = vqi_xml_read(h, locked, flags, out);
    /* An edit handle sets the parts of newer versions aside: those of an
    ** earlier read of the file go first. */
    if (rc == 0 && vqi_is_edit(h) && h->preserved_includes) {
      rc = vqi_xml_preserved_drop(h, locked, h->preserved_includes);
      if (rc == 0) rc = vqi_xml_preserved_set_aside(h, locked, h->preserved_includes, *out);
      if (rc == VQ_E_NEWER)
        VQI_ERROR(h, rc, VQ_MSG_XML_NEWER, locked, (*out)->version, VQ_ENGINE_VERSION_TEXT);
    }
    if (rc != 0) (void)vqi_lock_release(h, lock);
  }
  free(found);
  return rc;
}

/* See vqi_xml.h. */
int vqi_xml_read_locked(vq_session* h, const char* file_name, uint32_t flags, vq_lock* lock,
                        vq_xml** out) {
  if (lock) return vqi_xml_read_under_lock(h, file_name, flags, lock, out);
  return vqi_xml_read(h, file_name, flags, out);
}

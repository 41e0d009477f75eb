/*
** The XML writer: writes a vq_xml document (tmxml.cc) in the engine's XML
** format, byte for byte: a fixed head, the document element by element with
** a fixed indentation (capped at 64 spaces), every text taken from the
** document escaped, control characters as character references of U+10FF00
** plus the byte, a fixed tail. The reader (tmxmlrd.cc) reads everything
** written here back into the same document.
**
** The output goes to a sink (vq_xml_sink): a file of the file layer, or a
** growable byte buffer, from which other forms of the file can be made.
** The writer records nothing on the error list; it returns result codes.
**
** Tested by xml_writer_test.cc.
*/
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "vqi_containers.h"
#include "vqi_file.h"
#include "vqi_lock.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmxmlwr";

/* Indentation never exceeds this many spaces. */
#define XML_INDENT_MAX 64
/* The top document of a file is written at this level. */
#define XML_TOP_LEVEL 4
/* First size of the escape buffer; it grows fourfold when fewer than
** XML_ESCAPE_SLACK bytes are left (one escaped byte takes at most 10). */
#define XML_ESCAPE_FIRST 256
#define XML_ESCAPE_SLACK 12
/* Bytes a file sink gathers before it writes them. */
#define XML_FILE_CHUNK 8192

static const char xml_head[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE tmxml SYSTEM \"tmxml.dtd\">\n"
    "<tmxml>\n";
static const char xml_tail[] = "</tmxml>\n";
static const char xml_spaces[XML_INDENT_MAX + 1] =
    "                                                                ";

/* ------------------------------------------------------------------------
** Growable buffers
*/

/* See vqi_xml.h. */
void vqi_xml_buffer_init(vq_xml_buffer* buffer) {
  assert(buffer != NULL);
  memset(buffer, 0, sizeof *buffer);
}

/* See vqi_xml.h. */
void vqi_xml_buffer_free(vq_xml_buffer* buffer) {
  if (!buffer) return;
  free(buffer->data);
  memset(buffer, 0, sizeof *buffer);
}

/* See vqi_xml.h. */
void vqi_xml_buffer_reset(vq_xml_buffer* buffer) {
  assert(buffer != NULL);
  buffer->length = 0;
  if (buffer->data) buffer->data[0] = '\0';
}

/* See vqi_xml.h. The storage at least doubles, and keeps a terminator. */
int vqi_xml_buffer_append(vq_xml_buffer* buffer, const void* bytes, size_t length) {
  assert(buffer != NULL);
  if (length > SIZE_MAX - buffer->length - 1) return VQ_E_MEMORY;
  size_t need = buffer->length + length + 1;
  if (need > buffer->capacity) {
    size_t room = buffer->capacity < 256 ? 256 : buffer->capacity;
    while (room < need) room = room > SIZE_MAX / 2 ? need : room * 2;
    char* grown = (char*)realloc(buffer->data, room);
    if (!grown) return VQ_E_MEMORY;
    buffer->data = grown;
    buffer->capacity = room;
  }
  if (length) memcpy(buffer->data + buffer->length, bytes, length);
  buffer->length += length;
  buffer->data[buffer->length] = '\0';
  return 0;
}

/* ------------------------------------------------------------------------
** Output
*/

typedef struct xml_writer {
  vq_session* handle;
  vq_xml_sink* sink;
  vqi_mempool* mem;
  char* escape;              /* the escape buffer every text of a write shares */
  size_t escape_capacity;
  int result;                /* first failure; nothing more is written after it */
} xml_writer;

/*
** vqi_xml_out: hands length bytes of text to the sink without its bytes
** below 0x20 other than tab, line feed and carriage return. Escaped texts
** hold none of them; the filter guards what is written unescaped. Returns
** the writer's result.
*/
static int vqi_xml_out(xml_writer* w, const char* text, size_t length) {
  if (w->result != 0) return w->result;
  size_t start = 0;
  for (size_t i = 0; i < length; i++) {
    unsigned char b = (unsigned char)text[i];
    if (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') continue;
    if (i > start && (w->result = w->sink->write(w->sink, text + start, i - start)) != 0)
      return w->result;
    start = i + 1;
  }
  if (length > start) w->result = w->sink->write(w->sink, text + start, length - start);
  return w->result;
}

/* Writes a fixed text. */
static int xml_put(xml_writer* w, const char* text) { return vqi_xml_out(w, text, strlen(text)); }

/* Writes I(n): n spaces, at most 64. */
static int xml_indent(xml_writer* w, int64_t n) {
  if (n > XML_INDENT_MAX) n = XML_INDENT_MAX;
  return n > 0 ? vqi_xml_out(w, xml_spaces, (size_t)n) : w->result;
}

/* Writes a number in decimal. */
static int xml_number(xml_writer* w, int32_t value) {
  char text[VQ_INT_TEXT_SIZE];
  return xml_put(w, vqi_int_to_text(value, text));
}

/* Makes room for XML_ESCAPE_SLACK more bytes after used in the buffer. */
static int xml_escape_room(xml_writer* w, size_t used) {
  if (w->escape_capacity - used >= XML_ESCAPE_SLACK) return 0;
  size_t room = w->escape_capacity ? w->escape_capacity * 4 : XML_ESCAPE_FIRST;
  char* grown = (char*)vqi_mempool_realloc(w->mem, w->escape, room);
  if (!grown) return VQ_E_MEMORY;
  w->escape = grown;
  w->escape_capacity = room;
  return 0;
}

/* Length of the UTF-8 character at p (n bytes left) when it is a valid
** sequence of a character that XML allows, else 0. */
static size_t xml_utf8_valid(const unsigned char* p, size_t n) {
  unsigned char b = p[0];
  size_t len;
  uint32_t cp, min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, min = 0x80, cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, min = 0x800, cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, min = 0x10000, cp = b & 0x07u;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
    return 0;
  return len;
}

/*
** vqi_xml_escape: escapes text into the writer's escape buffer and writes
** it. The five markup characters become entity references, control
** characters (0x00 to 0x1F, 0x7F) the character reference "&#x%06x;" of
** 0x10FF00 plus the byte, every other byte stays itself. A byte that is not
** part of a valid UTF-8 character that XML allows is written as "?", so
** that the file stays readable. None is the empty text.
*/
static int vqi_xml_escape(xml_writer* w, const char* text) {
  if (w->result != 0 || !text) return w->result;
  static const char hex[] = "0123456789abcdef";
  const unsigned char* p = (const unsigned char*)text;
  size_t n = strlen(text);
  size_t used = 0;
  for (size_t i = 0; i < n;) {
    if ((w->result = xml_escape_room(w, used)) != 0) return w->result;
    char* o = w->escape + used;
    unsigned char b = p[i];
    const char* entity = NULL;
    switch (b) {
      case '&': entity = "&amp;"; break;
      case '\'': entity = "&apos;"; break;
      case '"': entity = "&quot;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: break;
    }
    if (entity) {
      size_t len = strlen(entity);
      memcpy(o, entity, len);
      used += len;
      i++;
    } else if (b < 0x20 || b == 0x7F) {
      uint32_t cp = 0x10FF00u + b;
      memcpy(o, "&#x", 3);
      for (int d = 0; d < 6; d++) o[3 + d] = hex[(cp >> (4 * (5 - d))) & 0xF];
      o[9] = ';';
      used += 10;
      i++;
    } else if (b < 0x80) {
      *o = (char)b;
      used++;
      i++;
    } else {
      size_t len = xml_utf8_valid(p + i, n - i);
      if (len == 0) {
        *o = '?';
        used++;
        i++;
      } else {
        /* A character is at most 4 bytes: the slack holds it. */
        memcpy(o, p + i, len);
        used += len;
        i += len;
      }
    }
  }
  return vqi_xml_out(w, w->escape, used);
}

/* vqi_xml_out_flush: the sink writes what it still holds. */
static int vqi_xml_out_flush(xml_writer* w) {
  if (w->result == 0 && w->sink->flush) w->result = w->sink->flush(w->sink);
  return w->result;
}

/* ------------------------------------------------------------------------
** The document
*/

/* The type name of a column type. */
static const char* xml_type_name(uint32_t type) {
  switch (type) {
    case VQ_XML_TYPE_STRING: return "string";
    case VQ_XML_TYPE_INT: return "int";
    default: return "NULL";
  }
}

/* Writes the fields of a record with columns, each on a line at L+12. */
static int xml_write_fields(xml_writer* w, const vq_xml* doc, const vq_xml_rec* rec, int64_t L) {
  if (!rec->fields) return w->result;
  for (int32_t c = 0; c < doc->width && w->result == 0; c++) {
    const vq_xml_field* field = &rec->fields[c];
    if (field->type != VQ_XML_TYPE_STRING && field->type != VQ_XML_TYPE_INT)
      return w->result = VQ_E_GENERIC;
    xml_indent(w, L + 12);
    xml_put(w, "<field column=\"");
    vqi_xml_escape(w, doc->columns[c].name);
    xml_put(w, "\">");
    if (field->type == VQ_XML_TYPE_STRING)
      vqi_xml_escape(w, field->text);
    else
      xml_number(w, field->number);
    xml_put(w, "</field>\n");
  }
  return w->result;
}

/* vqi_xml_write_doc: writes a document at level L. */
static int vqi_xml_write_doc(xml_writer* w, const vq_xml* doc, int64_t L) {
  xml_indent(w, L);
  xml_put(w, "<file type=\"");
  vqi_xml_escape(w, doc->file_type);
  xml_put(w, "\" version=\"");
  vqi_xml_escape(w, doc->version);
  xml_put(w, "\">\n");

  for (int32_t i = 0; i < doc->prop_count && w->result == 0; i++) {
    xml_indent(w, L + 4);
    xml_put(w, "<property name=\"");
    vqi_xml_escape(w, doc->props[i].name);
    xml_put(w, "\">");
    vqi_xml_escape(w, doc->props[i].value);
    xml_put(w, "</property>\n");
  }

  for (int32_t i = 0; i < doc->include_count && w->result == 0; i++) {
    const vq_xml_ref* ref = &doc->includes[i];
    if (ref->kind == VQ_XML_REF_NAMED) {
      xml_indent(w, L + 4);
      xml_put(w, "<include name=\"");
      vqi_xml_escape(w, ref->name);
      xml_put(w, "\"><ref>");
      vqi_xml_escape(w, ref->ref_name);
      xml_put(w, "</ref></include>\n");
    } else if (ref->kind == VQ_XML_REF_EMBEDDED && ref->doc) {
      xml_indent(w, L + 4);
      xml_put(w, "<include name=\"");
      vqi_xml_escape(w, ref->name);
      xml_put(w, "\">\n");
      vqi_xml_write_doc(w, ref->doc, L + 8);
      xml_indent(w, L + 4);
      xml_put(w, "</include>\n");
    } else {
      /* Unset includes, and embedded ones without a document, have no
      ** file form. */
      return w->result = VQ_E_GENERIC;
    }
  }

  int32_t keyed = 0;
  for (int32_t i = 0; i < doc->data_length; i++) keyed += doc->records[i].key != NULL;
  xml_indent(w, L + 4);
  xml_put(w, "<data length=\"");
  xml_number(w, keyed);
  xml_put(w, "\">\n");

  if (doc->width > 0) {
    xml_indent(w, L + 8);
    xml_put(w, "<layout width=\"");
    xml_number(w, doc->width);
    xml_put(w, "\">\n");
    for (int32_t c = 0; c < doc->width && w->result == 0; c++) {
      xml_indent(w, L + 12);
      xml_put(w, "<column type=\"");
      xml_put(w, xml_type_name(doc->columns[c].type));
      xml_put(w, "\">");
      vqi_xml_escape(w, doc->columns[c].name);
      xml_put(w, "</column>\n");
    }
    xml_indent(w, L + 8);
    xml_put(w, "</layout>\n");
  }

  for (int32_t i = 0; i < doc->data_length && w->result == 0; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    xml_indent(w, L + 8);
    if (rec->key[0]) {
      xml_put(w, "<record key=\"");
      vqi_xml_escape(w, rec->key);
      xml_put(w, "\">");
    } else {
      xml_put(w, "<record>");
    }
    if (doc->width == 0) {
      if (rec->value) {
        xml_put(w, "<value>");
        vqi_xml_escape(w, rec->value);
        xml_put(w, "</value>");
      }
      xml_put(w, "</record>\n");
    } else {
      xml_put(w, "\n");
      if (xml_write_fields(w, doc, rec, L) != 0) return w->result;
      if (rec->value) {
        xml_indent(w, L + 12);
        xml_put(w, "<value>");
        vqi_xml_escape(w, rec->value);
        xml_put(w, "</value>\n");
      }
      xml_indent(w, L + 8);
      xml_put(w, "</record>\n");
    }
  }

  xml_indent(w, L + 4);
  xml_put(w, "</data>\n");
  xml_indent(w, L);
  xml_put(w, "</file>\n");
  return w->result;
}

/* The common body of every write: the head, the document at level 4, the
** tail, then the sink's flush. */
static int xml_write_sink_body(vq_session* h, uint32_t flags, vq_xml* doc, vq_xml_sink* sink) {
  xml_writer w;
  memset(&w, 0, sizeof w);
  w.handle = h;
  w.sink = sink;
  w.mem = h->mem_pool;
  if (!w.mem) return VQ_E_MEMORY;
  if (flags & VQ_XML_SORT) vqi_xml_recs_sort(h, doc, NULL);
  xml_put(&w, xml_head);
  vqi_xml_write_doc(&w, doc, XML_TOP_LEVEL);
  xml_put(&w, xml_tail);
  vqi_xml_out_flush(&w);
  if (w.escape) vqi_mempool_release(w.mem, w.escape);
  return w.result;
}

/* A sink into a growable buffer. */
typedef struct xml_buffer_sink {
  vq_xml_sink base;
  vq_xml_buffer* buffer;
} xml_buffer_sink;

static int xml_buffer_sink_write(vq_xml_sink* sink, const char* bytes, size_t length) {
  return vqi_xml_buffer_append(((xml_buffer_sink*)sink)->buffer, bytes, length);
}

/* A sink into a file of the file layer, gathering bytes into chunks. */
typedef struct xml_file_sink {
  vq_xml_sink base;
  vq_file* file;
  size_t used;
  char chunk[XML_FILE_CHUNK];
} xml_file_sink;

static int xml_file_sink_drain(xml_file_sink* s) {
  if (s->used == 0) return 0;
  int32_t n = vqi_file_write(s->file, s->chunk, (uint32_t)s->used);
  if (n < 0 || (size_t)n != s->used) return VQ_E_FILE_WRITE;
  s->used = 0;
  return 0;
}

static int xml_file_sink_write(vq_xml_sink* sink, const char* bytes, size_t length) {
  xml_file_sink* s = (xml_file_sink*)sink;
  while (length > 0) {
    if (s->used == sizeof s->chunk) {
      int rc = xml_file_sink_drain(s);
      if (rc != 0) return rc;
    }
    size_t n = sizeof s->chunk - s->used;
    if (n > length) n = length;
    memcpy(s->chunk + s->used, bytes, n);
    s->used += n;
    bytes += n;
    length -= n;
  }
  return 0;
}

static int xml_file_sink_flush(vq_xml_sink* sink) { return xml_file_sink_drain((xml_file_sink*)sink); }

/* vqi_xml_write_body: writes the document (scrambled with
** VQ_XML_SCRAMBLED) as the file's whole new content: into a replacement
** beside the file, which takes the file's place only once all of it is
** written and on the disk (vqi_file_commit). A failure at any point leaves
** the old file as it was, so nothing older remains behind a shorter
** document and nothing half written is ever read. */
static int vqi_xml_write_body(vq_session* h, const char* name, uint32_t flags, vq_xml* doc) {
  /* An edit handle puts back the parts of newer versions set aside when the
  ** file was read; a failure writes nothing. */
  if (vqi_is_edit(h) && h->preserved_includes) {
    int put = vqi_xml_preserved_put_back(h, name ? name : "", h->preserved_includes, doc);
    if (put != 0) return put;
  }
  uint32_t mode = VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_REPLACE |
                  ((flags & VQ_XML_NAME_COMPLETE) ? VQ_FMODE_COMPLETE : 0);
  uint32_t kind = (flags & VQ_XML_SCRAMBLED) ? VQ_FILE_MRL : VQ_FILE_XML;
  vq_file* file = NULL;
  int rc = vqi_file_open(h, name ? name : "", kind, mode, &file);
  if (rc != 0) return rc;
  xml_file_sink* sink = (xml_file_sink*)vqi_mempool_alloc(h->mem_pool, sizeof(xml_file_sink));
  vq_xml_scrambled_sink* scrambled = NULL;
  if (sink && (flags & VQ_XML_SCRAMBLED))
    scrambled = (vq_xml_scrambled_sink*)vqi_mempool_alloc(h->mem_pool, sizeof(vq_xml_scrambled_sink));
  if (!sink || ((flags & VQ_XML_SCRAMBLED) && !scrambled)) {
    rc = VQ_E_MEMORY;
  } else {
    sink->base.write = xml_file_sink_write;
    sink->base.flush = xml_file_sink_flush;
    sink->file = file;
    sink->used = 0;
    vq_xml_sink* out = &sink->base;
    if (scrambled) {
      rc = vqi_xml_scrambled_sink_init(scrambled, h, &sink->base);
      out = &scrambled->base;
    }
    if (rc == 0) rc = xml_write_sink_body(h, flags, doc, out);
  }
  if (scrambled) vqi_mempool_release(h->mem_pool, scrambled);
  if (sink) vqi_mempool_release(h->mem_pool, sink);
  if (rc != 0) {
    (void)vqi_file_close(file); /* the old file stays */
    return rc;
  }
  return vqi_file_commit(file);
}

/* The record of a write through the morphed call. */
typedef struct xml_write_call {
  void (*worker)(void* record); /* first member: the base library calls it */
  vq_session* handle;
  uint32_t encoding;
  const char* file_name;
  uint32_t flags;
  vq_xml* doc;
  int result;
  vq_xml_sink* sink;            /* writes into a sink instead of a file */
} xml_write_call;

static void xml_write_worker(void* record) {
  xml_write_call* call = (xml_write_call*)record;
  if (call->sink)
    call->result = xml_write_sink_body(call->handle, call->flags, call->doc, call->sink);
  else
    call->result = vqi_xml_write_body(call->handle, call->file_name, call->flags, call->doc);
}

static int xml_write_morphed(xml_write_call* call) {
  if (vqThreadMorphedCall(0, call) != 0) xml_write_worker(call);
  return call->result;
}

/* See vqi_xml.h. */
int vqi_xml_write(vq_session* h, uint32_t encoding, const char* file_name, uint32_t flags,
                  vq_xml* doc) {
  assert(h != NULL && doc != NULL);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_xml_write", "%s flags=%u", file_name ? file_name : "", flags);
  xml_write_call call = {xml_write_worker, h, encoding, file_name, flags, doc, 0, NULL};
  return xml_write_morphed(&call);
}

/* See vqi_xml.h. */
int vqi_xml_write_sink(vq_session* h, uint32_t flags, vq_xml* doc, vq_xml_sink* sink) {
  assert(h != NULL && doc != NULL && sink != NULL);
  xml_write_call call = {xml_write_worker, h, 0, NULL, flags, doc, 0, sink};
  return xml_write_morphed(&call);
}

/* See vqi_xml.h. */
int vqi_xml_write_buffer(vq_session* h, uint32_t flags, vq_xml* doc, vq_xml_buffer* buffer) {
  assert(buffer != NULL);
  xml_buffer_sink sink = {{xml_buffer_sink_write, NULL}, buffer};
  return vqi_xml_write_sink(h, flags, doc, &sink.base);
}

/* See vqi_xml.h. The locked path is written as it is: it already carries
** its extension. */
int vqi_xml_write_locked(vq_session* h, uint32_t flags, uint32_t encoding, vq_lock* lock,
                         vq_xml* doc) {
  assert(h != NULL && doc != NULL);
  char* path = (char*)malloc(VQ_LOCK_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  int rc = vqi_lock_path_get(h, lock, path);
  if (rc == 0) rc = vqi_xml_write(h, encoding, path, flags | VQ_XML_NAME_COMPLETE, doc);
  free(path);
  return rc;
}

/* See vqi_xml.h. */
int vqi_xml_file_create(vq_session* h, const char* dir, const char* name, uint32_t flags,
                        vq_lock* lock) {
  assert(h != NULL);
  if (!name || !*name) return VQ_E_ARG;
  if (!dir && h->search_path.count > 0) dir = h->search_path.dirs[0];
  char* path = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  int rc = 0;
  if (vqi_path_join(dir, name, path, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER) rc = VQ_E_GENERIC;
  uint32_t kind = (flags & VQ_XML_SCRAMBLED) ? VQ_FILE_MRL : VQ_FILE_XML;
  vq_file* file = NULL;
  if (rc == 0) rc = vqi_file_open_empty(h, path, kind, &file);
  if (rc == 0 && lock) rc = vqi_lock_acquire(h, path, kind, lock, NULL);
  if (file) {
    int close_rc = rc == 0 ? vqi_file_commit(file) : vqi_file_close(file);
    if (rc == 0 && close_rc < 0) rc = close_rc;
  }
  free(path);
  return rc;
}

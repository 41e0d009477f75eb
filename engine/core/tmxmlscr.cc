/*
** The scrambled form of documents: the reader's source that unscrambles a
** scrambled text line by line, the writer's sink that scrambles the plain
** text into lines, and the scrambled read and write of documents over
** buffers. The form itself (vqi_scramble.h, tmscram.cc) is an obfuscation
** of the file format, not encryption.
**
** The source is strict: a text whose lines are not all of the form (length,
** alphabet, padding, CR LF ends) fails the read with message 1901 before
** the reader sees any of the damaged line, so a damaged file never reaches
** the parser as garbage.
**
** Tested by xml_scrambled_test.cc.
*/
#include <assert.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_trace.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmxmlscr";

/* Records a malformed key setting when there is a handle. VQ_E_ARG. */
static int scrambled_key_refused(vq_session* h) {
  if (h) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_SCRAMBLE_KEY, VQ_SCRAMBLE_KEY_VARIABLE);
  return VQ_E_ARG;
}

/* ---- the source ---------------------------------------------------------- */

/* Records the reader's fault on the handle. VQ_E_CONTENT. */
static int scrambled_source_fault(vq_xml_scrambled_source* s) {
  const vq_scramble_fault* f = &s->reader.fault;
  if (s->handle) {
    VQI_ERROR(s->handle, VQ_E_CONTENT, VQ_MSG_SCRAMBLE_DAMAGED, s->name ? s->name : "", f->line,
              vqi_scramble_fault_text(f->reason));
    if (VQI_TRACING(s->handle))
      vqi_trace(s->handle, 0, VQ_MODULE, "vqi_xml_scrambled_source", "line %u: %s", f->line,
                vqi_scramble_fault_text(f->reason));
  }
  return VQ_E_CONTENT;
}

/* Refills the chunk from the inner source. 0 or the inner source's code. */
static int scrambled_source_refill(vq_xml_scrambled_source* s) {
  uint32_t got = 0;
  int rc = s->inner->read(s->inner, s->chunk, sizeof s->chunk, &got);
  if (rc != 0) return rc;
  if (got > sizeof s->chunk) got = sizeof s->chunk;
  s->length = got;
  s->position = 0;
  if (got == 0) s->ended = 1;
  return 0;
}

/* The source's read: the plain bytes of as many whole lines as block holds
** (at least one line's room is given), or 0 bytes once a sound text has
** ended. A failure of the inner source is its code; a damaged text is
** recorded and gives VQ_E_CONTENT. */
static int scrambled_source_read(vq_xml_source* source, char* block, uint32_t size,
                                 uint32_t* length) {
  vq_xml_scrambled_source* s = (vq_xml_scrambled_source*)source;
  assert(size >= VQ_SCRAMBLE_LINE_BYTES);
  *length = 0;
  uint32_t n = 0;
  while (!s->done && size - n >= VQ_SCRAMBLE_LINE_BYTES) {
    if (s->position == s->length && !s->ended) {
      int rc = scrambled_source_refill(s);
      if (rc != 0) return rc;
      continue;
    }
    if (s->position == s->length) {
      /* The end of the text: sound only after a whole last line. */
      if (vqi_descrambler_finish(&s->reader) != 0) return scrambled_source_fault(s);
      memcpy(block + n, s->last, s->last_count);
      n += s->last_count;
      s->last_count = 0;
      s->done = 1;
      break;
    }
    size_t used = 0;
    uint32_t count = 0;
    uint8_t line[VQ_SCRAMBLE_LINE_BYTES];
    int rc = vqi_descrambler_take(&s->reader, s->chunk + s->position, s->length - s->position,
                                  &used, line, &count);
    s->position += (uint32_t)used;
    if (rc != 0) return scrambled_source_fault(s);
    if (count == 0) continue;
    if (s->reader.last_seen) {
      memcpy(s->last, line, count);
      s->last_count = count;
    } else {
      memcpy(block + n, line, count);
      n += count;
    }
  }
  *length = n;
  return 0;
}

/* See vqi_xmlops.h. */
int vqi_xml_scrambled_source_init(vq_xml_scrambled_source* source, vq_session* h,
                                  const char* name, vq_xml_source* inner) {
  assert(source != NULL && inner != NULL);
  memset(source, 0, offsetof(vq_xml_scrambled_source, chunk));
  source->base.read = scrambled_source_read;
  source->inner = inner;
  source->handle = h;
  source->name = name;
  if (vqi_descrambler_init(&source->reader, NULL) != 0) return scrambled_key_refused(h);
  return 0;
}

/* ---- the sink ------------------------------------------------------------- */

/* Hands the gathered lines to the inner sink. */
static int scrambled_sink_drain(vq_xml_scrambled_sink* s) {
  if (s->used == 0) return 0;
  int rc = s->inner->write(s->inner, s->chunk, s->used);
  s->used = 0;
  return rc;
}

/* Gathers one line (without its terminator). */
static int scrambled_sink_line(vq_xml_scrambled_sink* s, const char* line) {
  size_t n = strlen(line);
  if (sizeof s->chunk - s->used < n) {
    int rc = scrambled_sink_drain(s);
    if (rc != 0) return rc;
  }
  memcpy(s->chunk + s->used, line, n);
  s->used += (uint32_t)n;
  return 0;
}

static int scrambled_sink_write(vq_xml_sink* sink, const char* bytes, size_t length) {
  vq_xml_scrambled_sink* s = (vq_xml_scrambled_sink*)sink;
  char line[VQ_SCRAMBLE_LINE_BUFFER];
  while (length > 0) {
    int ready = 0;
    uint32_t taken = vqi_scramble_encode_n(&s->state, (const uint8_t*)bytes, length, line, &ready);
    bytes += taken;
    length -= taken;
    if (ready) {
      int rc = scrambled_sink_line(s, line);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

static int scrambled_sink_flush(vq_xml_sink* sink) {
  vq_xml_scrambled_sink* s = (vq_xml_scrambled_sink*)sink;
  char line[VQ_SCRAMBLE_LINE_BUFFER];
  int ready = 0;
  vqi_scramble_encode_n(&s->state, NULL, 0, line, &ready);
  int rc = ready ? scrambled_sink_line(s, line) : 0;
  if (rc == 0) rc = scrambled_sink_drain(s);
  if (rc == 0 && s->inner->flush) rc = s->inner->flush(s->inner);
  return rc;
}

/* See vqi_xmlops.h. */
int vqi_xml_scrambled_sink_init(vq_xml_scrambled_sink* sink, vq_session* h, vq_xml_sink* inner) {
  assert(sink != NULL && inner != NULL);
  sink->base.write = scrambled_sink_write;
  sink->base.flush = scrambled_sink_flush;
  sink->inner = inner;
  sink->used = 0;
  if (vqi_scramble_init(&sink->state) != 0) return scrambled_key_refused(h);
  return 0;
}

/* ---- documents over buffers --------------------------------------------------- */

/* A sink into a growable buffer. */
typedef struct scr_buffer_sink {
  vq_xml_sink base;
  vq_xml_buffer* buffer;
} scr_buffer_sink;

static int scr_buffer_sink_write(vq_xml_sink* sink, const char* bytes, size_t length) {
  return vqi_xml_buffer_append(((scr_buffer_sink*)sink)->buffer, bytes, length);
}

/* See vqi_xmlops.h. The sink records are large, so they come from the
** handle's memory pool rather than the stack. */
int vqi_xml_write_scrambled_buffer(vq_session* h, uint32_t flags, vq_xml* doc,
                                   vq_xml_buffer* buffer) {
  assert(h != NULL && doc != NULL && buffer != NULL);
  vq_xml_scrambled_sink* sink =
      (vq_xml_scrambled_sink*)vqi_mempool_alloc(h->mem_pool, sizeof(vq_xml_scrambled_sink));
  if (!sink) return VQ_E_MEMORY;
  scr_buffer_sink inner = {{scr_buffer_sink_write, NULL}, buffer};
  int rc = vqi_xml_scrambled_sink_init(sink, NULL, &inner.base);
  if (rc == 0) rc = vqi_xml_write_sink(h, flags & ~VQ_XML_SCRAMBLED, doc, &sink->base);
  vqi_mempool_release(h->mem_pool, sink);
  return rc;
}

/* See vqi_xmlops.h. */
int vqi_xml_read_scrambled_buffer(vq_session* h, const char* name, const void* data, size_t size,
                                  uint32_t flags, vq_xml** out) {
  assert(h != NULL && out != NULL);
  if (!name) name = "";
  vq_xml_scrambled_source* source =
      (vq_xml_scrambled_source*)vqi_mempool_alloc(h->mem_pool, sizeof(vq_xml_scrambled_source));
  if (!source) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_XML_READ, name);
  vq_xml_memory_source inner;
  vqi_xml_memory_source_init(&inner, data, size);
  int rc = vqi_xml_scrambled_source_init(source, h, name, &inner.base);
  if (rc == 0) rc = vqi_xml_read_source(h, name, flags | VQ_XML_SCRAMBLED, &source->base, out);
  vqi_mempool_release(h->mem_pool, source);
  return rc;
}

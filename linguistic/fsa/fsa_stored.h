/*
** Arrays of the stored read-only classes: written little-endian, read back
** only when the stream still holds all of their bytes, so that a cut or
** damaged file never makes a reader allocate or copy beyond it.
*/
#ifndef PM_FSA_STORED_H
#define PM_FSA_STORED_H

#include <stdint.h>
#include <string.h>

#include "fs_frame.h"
#include "fsobject.h"
#include "p_file.h"
#include "p_track.h"
#include "stream_left.h"

#ifdef __cplusplus
extern "C" {
#endif

static inline void write_u32s_fs(vstream* vs, const uint32_t* v, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) write_u32_fs(vs, v[i]);
}
static inline void write_u16s_fs(vstream* vs, const uint16_t* v, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    uint8_t b[2] = {(uint8_t)(v[i] & 0xFF), (uint8_t)(v[i] >> 8)};
    p_fwrite(b, 1, 2, vs);
  }
}
static inline void write_bytes_fs(vstream* vs, const void* v, uint32_t n) {
  if (n > 0) p_fwrite(v, 1, n, vs);
}

/* A new zero-filled block of room elements (at least n, at least 1) holding
** the n elements read; NULL when the stream does not hold them. */
static inline uint32_t* read_u32s_fs(vstream* vs, uint32_t n, uint32_t room) {
  if (vs->eof || !stream_holds(vs, n, 4)) return NULL;
  uint32_t* v = (uint32_t*)p_calloc((uint32_t)(4 * (uint64_t)(room > n ? room : (n ? n : 1))));
  for (uint32_t i = 0; i < n; i++) v[i] = read_u32_fs(vs);
  return v;
}
static inline uint16_t* read_u16s_fs(vstream* vs, uint32_t n, uint32_t room) {
  if (vs->eof || !stream_holds(vs, n, 2)) return NULL;
  uint16_t* v = (uint16_t*)p_calloc((uint32_t)(2 * (uint64_t)(room > n ? room : (n ? n : 1))));
  const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos;
  for (uint32_t i = 0; i < n; i++) v[i] = (uint16_t)(b[2 * i] | (b[2 * i + 1] << 8));
  vs->pos += 2 * n;
  return v;
}
static inline uint8_t* read_bytes_fs(vstream* vs, uint32_t n, uint32_t room) {
  if (vs->eof || !stream_holds(vs, n, 1)) return NULL;
  uint8_t* v = (uint8_t*)p_calloc(room > n ? room : (n ? n : 1));
  if (n > 0) memcpy(v, vs->file->data + vs->pos, n);
  vs->pos += n;
  return v;
}

/* A block of n elements of size bytes grown to room, its entries kept and
** the new ones zero. */
static inline void* grow_block_fs(void* old, uint32_t n, uint32_t room, uint32_t size) {
  void* v = p_calloc((uint32_t)((uint64_t)room * size));
  if (old != NULL && n > 0) memcpy(v, old, (size_t)n * size);
  p_free(old);
  return v;
}

/* x rounded up to a multiple of 4. */
static inline uint64_t round4_fs(uint64_t x) { return (x + 3) & ~(uint64_t)3; }

/* keep of a flat copy's storage: its arrays are not its own. */
#define FSA_FLAT_KEEP 4294967295u

/* Bytes of the flat copy of a properties record. */
static inline uint64_t props_flat_size_fs(const fso_props* p) {
  return round4_fs(sizeof(fso_props)) + round4_fs(p->tapes) + 3 * round4_fs((uint64_t)p->tapes * 4);
}

/* A flat copy in the making: every piece starts at a multiple of 4. */
typedef struct flat_buf {
  char* base;
  uint64_t at;
} flat_buf;

/* n bytes of src placed next; their address in the buffer. */
static inline void* flat_put_fs(flat_buf* b, const void* src, uint64_t n) {
  void* p = b->base + b->at;
  if (n > 0 && src != NULL) memcpy(p, src, (size_t)n);
  b->at = round4_fs(b->at + n);
  return p;
}
/* The next piece starts at a multiple of 8 (it holds pointers). */
static inline void flat_align8_fs(flat_buf* b) { b->at = (b->at + 7) & ~(uint64_t)7; }
static inline fso_props* flat_props_fs(flat_buf* b, const fso_props* p) {
  fso_props* copy = (fso_props*)(b->base + b->at);
  b->at += props_fso_to_buff(copy, p);
  return copy;
}
/* The object record first, its alphabet caches left out, its flat self
** pointer set; its storage is the next piece. */
static inline FSOBJECT* flat_object_fs(flat_buf* b, FSOBJECT* f) {
  FSOBJECT* fc = (FSOBJECT*)flat_put_fs(b, f, sizeof(FSOBJECT));
  fc->flat_self = fc;
  fc->alph0 = fc->alph1 = NULL;
  fc->storage = b->base + b->at;
  return fc;
}

#ifdef __cplusplus
}
#endif
#endif /* PM_FSA_STORED_H */

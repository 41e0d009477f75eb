/*
** What a reader of stored objects may still expect from its stream. The
** objects travel inside files that the tools read back, so every count
** taken from a stream is held against the bytes left before anything is
** allocated or looped over.
*/
#ifndef PM_STREAM_LEFT_H
#define PM_STREAM_LEFT_H

#include <stdint.h>

#include "p_file.h"

/* Bytes between the read position and the end of the file. */
static inline uint32_t stream_left(const vstream* vs) {
  return vs->pos < vs->file->size ? vs->file->size - vs->pos : 0;
}

/* 1 when n items of size bytes can still be in the stream. */
static inline int stream_holds(const vstream* vs, uint64_t n, uint32_t size) {
  return n * size <= stream_left(vs);
}

/* Moves to the end of the stream and sets its end flag: what a stream that
** ends early looks like to the next read. */
static inline void stream_exhaust(vstream* vs) {
  if (vs->pos < vs->file->size) vs->pos = vs->file->size;
  vs->eof = 1;
}

#endif /* PM_STREAM_LEFT_H */

/*
** The allocator that every back end receives for what it returns. A back
** end builds every response text, list and buffer through it, releases a
** partial result through it before it fails, and gives -2 when it gives
** null. The front ends pass one whose memory belongs to the request and
** whose release does nothing; result_alloc_heap is a heap allocator for
** the wire protocol, tools and tests. The back-end convention and the
** server codes are in zns_backend.h.
*/
#ifndef SERVER_CORE_RESULT_ALLOC_H
#define SERVER_CORE_RESULT_ALLOC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* allocate (size) gives memory or null; duplicate (text) gives a copy or
** null (null for a null text); release (pointer) gives the memory back.
** The allocator itself is never changed by its users. */
typedef struct result_alloc {
  void* (*allocate)(const struct result_alloc* ra, size_t size);
  char* (*duplicate)(const struct result_alloc* ra, const char* text);
  void (*release)(const struct result_alloc* ra, void* ptr);
  void* context; /* the owner's context (the request's memory) */
} result_alloc;

/* A process-wide allocator over malloc, strdup and free. */
const result_alloc* result_alloc_heap(void);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_RESULT_ALLOC_H */

/*
** The allocator that every back end receives for what it returns, and the
** back-end convention: a back end is called as (job manager or core part,
** allocator, user, rid, request, response) and returns 0 or a negative
** server code; on failure the response holds nothing that a front end
** sends. Back ends build every response text, list and buffer through the
** allocator, release partial results through it and give -2 when it gives
** null. The front ends pass one whose memory belongs to the request and
** whose release does nothing; result_alloc_heap is a heap allocator for
** tools and tests.
*/
#ifndef SERVER_CORE_RESULT_ALLOC_H
#define SERVER_CORE_RESULT_ALLOC_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct result_alloc {
  void* (*allocate)(struct result_alloc* ra, size_t size);        /* memory or null */
  char* (*duplicate)(struct result_alloc* ra, const char* text);  /* copy, null for null */
  void (*release)(struct result_alloc* ra, void* ptr);
  void* ctx; /* the owner's context (the request's memory) */
} result_alloc;

/* A process-wide allocator over malloc, strdup and free. */
result_alloc* result_alloc_heap(void);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_RESULT_ALLOC_H */

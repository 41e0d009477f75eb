/*
** Iterators and name filters, the two small object kinds the caller drives
** through the vq_iterator_* and vq_filter_* exports. Implemented in
** tmiter.cc.
**
** An iterator is made by a scan of the engine (the installed locales and
** libraries of a knowledge base): the scan allocates one record of the
** common head followed by its own data, with vqi_iterator_create, and sets
** the callbacks:
**
**   typedef struct my_scan { vq_iterator head; ... } my_scan;
**   vq_iterator* it;
**   int rc = vqi_iterator_create(h, sizeof(my_scan), &it);
**   it->next_fn = my_next; it->free_fn = my_free;
**
** next_fn advances the scan and sets position, result and end; free_fn
** frees what the scan's data owns (not the record itself); reset_fn
** restarts the scan. reset_fn and free_fn may be null; next_fn may be null
** for a scan that has nothing to step through.
**
** A name filter holds compiled regular expressions and a mode: a text
** passes an include filter (mode 1) when a pattern matches it and an
** exclude filter (mode 0) when none does.
*/
#ifndef VQI_ITER_H
#define VQI_ITER_H

#include <stdint.h>

#include "vqi_regex.h"
#include "vqi_session.h"

/* Modes of a name filter. */
#define VQ_FILTER_EXCLUDE 0u
#define VQ_FILTER_INCLUDE 1u

/* Callbacks of an iterator. The reset callback gets 0 as its third
** argument. */
typedef int (*vq_iterator_reset_fn)(vq_session* handle, vq_iterator* iterator, uint32_t flags);
typedef void (*vq_iterator_next_fn)(vq_session* handle, vq_iterator* iterator);
typedef int (*vq_iterator_free_fn)(vq_session* handle, vq_iterator* iterator);

/* The common head of every iterator; the maker's data follows it. */
struct vq_iterator {
  vq_iterator_reset_fn reset_fn; /* restarts the scan; may be null */
  vq_iterator_next_fn next_fn;   /* advances the scan; may be null */
  vq_iterator_free_fn free_fn;   /* frees the maker's data; may be null */
  int32_t result;                /* last result of the scan; negative: it failed */
  int32_t position;              /* current position, -1 before the first step */
  uint32_t end;                  /* 1 when the scan has no further element */
};

/* A name filter. */
struct vq_filter {
  vq_regexlib_rule* patterns; /* heap array, in the order appended */
  uint32_t count;             /* compiled patterns in the array */
  uint32_t mode;              /* VQ_FILTER_INCLUDE, VQ_FILTER_EXCLUDE; else apply gives -603 */
};

/*
** Allocates a zeroed iterator record of `size` bytes (the head and the
** maker's data) with position -1 into *out. A size smaller than the head
** gives -802, a failed allocation -600; *out is then null. The record is
** freed by vq_iterator_destroy.
*/
int vqi_iterator_create(vq_session* h, uint32_t size, vq_iterator** out);

/* Clears the head of a record in place: no callbacks, result 0, position
** -1, end 0. 0. */
int vqi_iterator_init(vq_session* h, vq_iterator* iterator);

/*
** Runs free_fn when there is one; its negative result is returned and
** nothing else happens. Then the callbacks, result, position and end are
** all set to 0. 0 on success.
*/
int vqi_iterator_clear(vq_session* h, vq_iterator* iterator);

/* Back ends of the four iterator calls that run the shorter frame. A null
** iterator reads as failed and finished: position -1, error 1, end 1. */
int32_t vqx_iterator_at(vq_session* handle, vq_iterator* iterator);
int32_t vqx_iterator_error(vq_session* handle, vq_iterator* iterator);
void vqx_iterator_next(vq_session* handle, vq_iterator* iterator);
uint32_t vqx_iterator_off(vq_session* handle, vq_iterator* iterator);

#endif /* VQI_ITER_H */

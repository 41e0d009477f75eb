/*
** Scans that find an open number of results (installed files, locales,
** names) hand out an iterator instead of filling a buffer the caller would
** have to size; this module owns that record and the name filters the scans
** take.
**
** This file implements the iterators that the engine's scans hand to the
** caller and the name filters built from regular expressions: the internal
** operations for the makers of iterators, the back ends of the iterator and
** filter exports, and the four iterator readers that return a value instead
** of a result code and so run the shorter call frame. See vqi_iter.h.
**
** Tested by iter_test.cc.
*/
#include "vqi_iter.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_frame.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmiter";

/* ======================================================================
** Iterators: internal operations
*/

/*
** A zeroed record of `size` bytes with position -1; -802 when size cannot
** hold the head, -600 when memory runs out (*out null in both cases).
*/
int vqi_iterator_create(vq_session* h, uint32_t size, vq_iterator** out) {
  assert(out);
  *out = NULL;
  if (size < sizeof(vq_iterator)) return VQ_E_ARG;
  vq_iterator* iterator = static_cast<vq_iterator*>(calloc(1, size));
  if (!iterator) return VQ_E_MEMORY;
  vqi_iterator_init(h, iterator);
  *out = iterator;
  return VQ_OK;
}

/* Clears the head in place: no callbacks, result 0, position -1, end 0. */
int vqi_iterator_init(vq_session* h, vq_iterator* iterator) {
  (void)h;
  assert(iterator);
  memset(iterator, 0, sizeof *iterator);
  iterator->position = -1;
  return VQ_OK;
}

/*
** Frees the maker's data through free_fn and clears the head to zeros.
** A failing free_fn leaves everything as it was and gives its code.
*/
int vqi_iterator_clear(vq_session* h, vq_iterator* iterator) {
  assert(iterator);
  if (iterator->free_fn) {
    int rc = iterator->free_fn(h, iterator);
    if (rc < 0) return rc;
  }
  iterator->reset_fn = NULL;
  iterator->next_fn = NULL;
  iterator->free_fn = NULL;
  iterator->result = 0;
  iterator->position = 0;
  iterator->end = 0;
  return VQ_OK;
}

/* ======================================================================
** Iterators: back ends
*/

/* The position, or -1 when the scan failed (or there is no iterator). */
int32_t vqx_iterator_at(vq_session* handle, vq_iterator* iterator) {
  (void)handle;
  if (!iterator) return -1;
  return iterator->result < 0 ? -1 : iterator->position;
}

/* 1 when the scan failed (or there is no iterator), else 0. */
int32_t vqx_iterator_error(vq_session* handle, vq_iterator* iterator) {
  (void)handle;
  if (!iterator) return 1;
  return iterator->result < 0 ? 1 : 0;
}

/* One step of the scan, when it has a step callback. */
void vqx_iterator_next(vq_session* handle, vq_iterator* iterator) {
  if (iterator && iterator->next_fn) iterator->next_fn(handle, iterator);
}

/* The end flag (1 when there is no iterator). */
uint32_t vqx_iterator_off(vq_session* handle, vq_iterator* iterator) {
  (void)handle;
  if (!iterator) return 1;
  return iterator->end;
}

/* The scan's last result as the call's result: a negative one is recorded
** by the frame. */
int vqx_iterator_rc(vq_session* handle, vq_iterator* iter) {
  (void)handle;
  return iter->result;
}

/* Back to before the first step, then the maker's reset when it has one. */
int vqx_iterator_reset(vq_session* handle, vq_iterator* iter) {
  iter->position = -1;
  iter->result = 0;
  iter->end = 0;
  return iter->reset_fn ? iter->reset_fn(handle, iter, 0) : VQ_OK;
}

/*
** Frees the maker's data and the record. When free_fn fails its code is
** returned and the iterator stays allocated and unchanged.
*/
int vqx_iterator_destroy(vq_session* handle, vq_iterator* iter) {
  int rc = vqi_iterator_clear(handle, iter);
  if (rc < 0) return rc;
  free(iter);
  return VQ_OK;
}

/* ======================================================================
** Iterators: the readers that run the shorter frame
*/

/* Without a handle the readers answer as for a missing iterator (failed and
** finished), so that a loop driving the iterator stops. */
extern "C" VQ_API int32_t vq_iterator_at(vq_session* handle, vq_iterator* iter) {
  if (!handle) return vqx_iterator_at(NULL, NULL);
  int entered = vqi_api_nonrc_begin(handle, "vqx_iterator_at");
  int32_t value = vqx_iterator_at(handle, iter);
  vqi_api_nonrc_end(handle, "vqx_iterator_at", entered);
  return value;
}

extern "C" VQ_API int32_t vq_iterator_error(vq_session* handle, vq_iterator* iter) {
  if (!handle) return vqx_iterator_error(NULL, NULL);
  int entered = vqi_api_nonrc_begin(handle, "vqx_iterator_error");
  int32_t value = vqx_iterator_error(handle, iter);
  vqi_api_nonrc_end(handle, "vqx_iterator_error", entered);
  return value;
}

/* Without a handle nothing runs: the maker's step expects one. */
extern "C" VQ_API void vq_iterator_next(vq_session* handle, vq_iterator* iter) {
  if (!handle) return;
  int entered = vqi_api_nonrc_begin(handle, "vqx_iterator_next");
  vqx_iterator_next(handle, iter);
  vqi_api_nonrc_end(handle, "vqx_iterator_next", entered);
}

extern "C" VQ_API uint32_t vq_iterator_off(vq_session* handle, vq_iterator* iter) {
  if (!handle) return vqx_iterator_off(NULL, NULL);
  int entered = vqi_api_nonrc_begin(handle, "vqx_iterator_off");
  uint32_t value = vqx_iterator_off(handle, iter);
  vqi_api_nonrc_end(handle, "vqx_iterator_off", entered);
  return value;
}

/* ======================================================================
** Name filters: back ends
*/

/* A new empty filter of that mode into *filter; -600 (and null) when
** memory runs out. The mode is checked when the filter is applied. */
int vqx_filter_create(vq_session* handle, uint32_t mode, vq_filter** filter) {
  (void)handle;
  *filter = NULL;
  vq_filter* made = static_cast<vq_filter*>(calloc(1, sizeof(vq_filter)));
  if (!made) return VQ_E_MEMORY;
  made->mode = mode;
  *filter = made;
  return VQ_OK;
}

/*
** Imports the pattern (short size class), adds it as one more rule and
** compiles it. -802 for an empty pattern, -803 (recorded with message 51)
** for one that does not compile, -600 when memory runs out, or the
** import's error; the filter then keeps exactly its earlier patterns. On
** success 0: a warning of the import (116) or of the study (113) is not
** passed on.
*/
int vqx_filter_append(vq_session* handle, vq_filter* filter, const char* pattern) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int imported = vqi_string_import_short(handle, pattern, text, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  int rc = vqi_api_arg_empty_check(handle, VQ_MODULE, __LINE__, VQ_ARGCHK_EMPTY, "pattern", text);
  if (rc < 0) return rc;

  vq_regexlib_rule* grown = static_cast<vq_regexlib_rule*>(
      realloc(filter->patterns, ((size_t)filter->count + 1) * sizeof(vq_regexlib_rule)));
  if (!grown) return VQ_E_MEMORY;
  filter->patterns = grown;
  vq_regexlib_rule* rule = &filter->patterns[filter->count];
  rc = vqi_regexlib_rule_init(handle, rule, text, NULL, NULL, 0);
  if (rc < 0) return rc;
  rc = vqi_regexlib_compile(handle, rule);
  if (rc < 0) {
    vqi_regexlib_rule_texts_free(rule);
    return rc;
  }
  filter->count++;
  return VQ_OK;
}

/*
** Sets *result to 1 when the input passes the filter, else 0: in include
** mode when one of the patterns matches the input, in exclude mode when
** none does. -603 (result unchanged) for any other mode; the import's
** error. A positive warning of the import is not returned.
*/
int vqx_filter_apply(vq_session* handle, vq_filter* filter, const char* input, uint32_t* result) {
  if (filter->mode != VQ_FILTER_INCLUDE && filter->mode != VQ_FILTER_EXCLUDE) return VQ_E_STATE;
  char text[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(handle, input, text, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  int32_t length = (int32_t)strlen(text);
  uint32_t matched = 0;
  for (uint32_t i = 0; i < filter->count && !matched; i++) {
    int ovector[VQ_REGEX_OVECTOR_SIZE];
    matched = (uint32_t)vqi_regexlib_exec(handle, &filter->patterns[i], text, length, 0, ovector,
                                          VQ_REGEX_OVECTOR_SIZE, NULL, 0);
  }
  *result = filter->mode == VQ_FILTER_INCLUDE ? matched : !matched;
  return VQ_OK;
}

/* Frees every pattern (texts and compiled form), the array and the filter. */
int vqx_filter_destroy(vq_session* handle, vq_filter* filter) {
  (void)handle;
  for (uint32_t i = 0; i < filter->count; i++) vqi_regexlib_rule_texts_free(&filter->patterns[i]);
  free(filter->patterns);
  free(filter);
  return VQ_OK;
}

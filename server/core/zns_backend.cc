/*
** The heap result allocator of the back-end convention (zns_backend.h),
** for back ends driven outside a request.
*/
#include "zns_backend.h"

#include <stdlib.h>
#include <string.h>

namespace {

void* heap_allocate(const result_alloc*, size_t size) { return malloc(size == 0 ? 1 : size); }

char* heap_duplicate(const result_alloc*, const char* text) {
  return text == nullptr ? nullptr : strdup(text);
}

void heap_release(const result_alloc*, void* piece) { free(piece); }

const result_alloc k_heap = {heap_allocate, heap_duplicate, heap_release, nullptr};

}  // namespace

extern "C" const result_alloc* zns_heap_alloc(void) { return &k_heap; }

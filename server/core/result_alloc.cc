/*
** The heap allocator of back-end results (result_alloc.h), for back ends
** driven outside a request.
*/
#include "result_alloc.h"

#include <stdlib.h>
#include <string.h>

namespace {

void* heap_allocate(const result_alloc*, size_t size) { return malloc(size != 0 ? size : 1); }

char* heap_duplicate(const result_alloc*, const char* text) {
  return text != nullptr ? strdup(text) : nullptr;
}

void heap_release(const result_alloc*, void* ptr) { free(ptr); }

const result_alloc k_heap = {heap_allocate, heap_duplicate, heap_release, nullptr};

}  // namespace

extern "C" const result_alloc* result_alloc_heap(void) { return &k_heap; }

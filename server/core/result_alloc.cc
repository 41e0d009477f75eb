/*
** The heap allocator of back-end results.
*/
#include "result_alloc.h"

#include <stdlib.h>
#include <string.h>

namespace {

void* heap_allocate(result_alloc*, size_t size) { return malloc(size != 0 ? size : 1); }
char* heap_duplicate(result_alloc*, const char* text) {
  return text != nullptr ? strdup(text) : nullptr;
}
void heap_release(result_alloc*, void* ptr) { free(ptr); }

result_alloc g_heap = {heap_allocate, heap_duplicate, heap_release, nullptr};

}  // namespace

extern "C" result_alloc* result_alloc_heap(void) { return &g_heap; }

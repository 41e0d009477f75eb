/*
** The packed string list: strings by number in one pool, with its file form
** (type 9234323, version 1) and its flat copy. The LR engine keeps its
** action names in one, the rule-automaton tokenizer its compound tags.
** Tested by rule_compilers_test.cc.
*/
#include <string.h>

#include "p_error.h"
#include "rule_compilers.h"
#include "stream_left.h"

extern "C" pstr_list* init_pstr_list_from_stab(uint32_t n, stab* table) {
  if (n == 0) return nullptr;
  pstr_list* l = (pstr_list*)p_calloc(sizeof(pstr_list));
  l->count = n;
  l->offsets = (uint32_t*)p_calloc((size_t)n * 4);
  uint64_t size = 0;
  for (uint32_t i = 0; i < n; i++) size += strlen(get_stab(nullptr, table, i)) + 1;
  l->pool = (char*)p_alloc(size == 0 ? 1 : size);
  for (uint32_t i = 0; i < n; i++) {
    const char* s = get_stab(nullptr, table, i);
    size_t len = strlen(s) + 1;
    l->offsets[i] = l->pool_size;
    memcpy(l->pool + l->pool_size, s, len);
    l->pool_size += (uint32_t)len;
  }
  return l;
}

extern "C" void write_pstr_list(vstream* vs, const pstr_list* l) {
  write_u32_fs(vs, PSTR_LIST_TAG);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, l->count);
  for (uint32_t i = 0; i < l->count; i++) write_u32_fs(vs, l->offsets[i]);
  write_u32_fs(vs, l->pool_size);
  p_fwrite(l->pool, 1, l->pool_size, vs);
}

extern "C" pstr_list* read_pstr_list(vstream* vs) {
  uint32_t tag = read_u32_fs(vs);
  if (tag != PSTR_LIST_TAG) {
    p_reportf(0, "Incorrect file type (%u)\n", tag);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 1) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  uint32_t count = read_u32_fs(vs);
  // A count or size the rest of the stream cannot hold is a damaged file.
  if (!stream_holds(vs, count, 4)) {
    p_reportf(0, "Incorrect file type (%u)\n", tag);
    return nullptr;
  }
  pstr_list* l = (pstr_list*)p_calloc(sizeof(pstr_list));
  l->count = count;
  l->offsets = (uint32_t*)p_calloc((size_t)(count == 0 ? 1 : count) * 4);
  for (uint32_t i = 0; i < count; i++) l->offsets[i] = read_u32_fs(vs);
  uint32_t size = read_u32_fs(vs);
  if (!stream_holds(vs, size, 1)) size = 0;
  l->pool_size = size;
  l->pool = (char*)p_calloc((size_t)size + 1);
  if (size != 0) p_fread(l->pool, 1, size, vs);
  // Offsets past the pool read the empty text.
  for (uint32_t i = 0; i < count; i++)
    if (l->offsets[i] >= size) l->offsets[i] = size;
  return l;
}

extern "C" const char* get_pstr_list(const pstr_list* l, uint32_t i) {
  if (l == nullptr || i >= l->count) return nullptr;
  return l->pool + l->offsets[i];
}

extern "C" uint64_t pstr_list_to_buff(void* buffer, const pstr_list* l) {
  uint8_t* b = (uint8_t*)buffer;
  uint64_t at = (sizeof(pstr_list) + 3) & ~(uint64_t)3;
  pstr_list* copy = (pstr_list*)b;
  *copy = *l;
  copy->offsets = (uint32_t*)(b + at);
  memcpy(b + at, l->offsets, (size_t)l->count * 4);
  at += (uint64_t)l->count * 4;
  copy->pool = (char*)(b + at);
  memcpy(b + at, l->pool, l->pool_size);
  at += l->pool_size;
  while (at % 4 != 0) b[at++] = 0;
  return at;
}

extern "C" void rm_pstr_list(pstr_list* l) {
  if (l == nullptr) return;
  if (l->owner != 0 || l->ref_count >= 2) {
    if (l->ref_count >= 2) l->ref_count--;
    return;
  }
  p_free(l->offsets);
  p_free(l->pool);
  p_free(l);
}

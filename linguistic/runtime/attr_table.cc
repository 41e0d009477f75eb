/*
** The node attribute table and its per-node name lists. Entries are
** numbered in order of creation; a second set of the same (node, name)
** replaces the value in place. Tested by type_hier_test.cc.
*/
#include "attr_table.h"

#include <string.h>

namespace {

// Records follow names of any length, so a field can start at an odd offset; memcpy writes it
// without needing alignment.
void put_u32(dstr* d, uint32_t at, uint32_t v) { memcpy(d->text + at, &v, 4); }

// The group arrays cover node number n (new entries 0), and the pool holds
// a record of length bytes more.
void make_room(name_lists* l, uint32_t n, uint32_t length) {
  if (n >= l->group_count) {
    // clear_name_lists sets group_count to 0 but leaves most old cells in the arrays, so each
    // group is zeroed here when it comes back into use.
    for (uint32_t i = l->group_count; i <= n; i++) {
      set_iarr(l->heads, i, 0);
      set_iarr(l->counts, i, 0);
      set_iarr(l->tails, i, 0);
    }
    l->group_count = n + 1;
  }
  uint64_t need = (uint64_t)l->pool_length + length + 8;
  if (need >= l->pool->capacity) resize_dstr(l->pool, 2 * ((uint64_t)l->pool_length + length) + 8);
}

// A record is the offset of the next one, the length, then the bytes, 8 + length in all. Its own
// offset is returned for linking; make_room has to run first.
uint32_t write_record(name_lists* l, uint32_t next, uint32_t length, const char* bytes) {
  uint32_t at = l->pool_length;
  put_u32(l->pool, at, next);
  put_u32(l->pool, at + 4, length);
  memcpy(l->pool->text + at + 8, bytes, length);
  l->pool_length += length + 8;
  return at;
}

}  // namespace

extern "C" name_lists* init_name_lists(void) {
  name_lists* l = (name_lists*)p_calloc(sizeof(name_lists));
  l->heads = init_iarr(100);
  l->counts = init_iarr(100);
  l->pool = init_dstr(1000);
  l->tails = init_iarr(100);
  return l;
}

extern "C" void clear_name_lists(name_lists* l) {
  l->group_count = 0;
  l->pool_length = 0;
  l->counts->data[0] = 0;
  // Appending reads head 0 as an empty list, so its records must start at offset 1. A new list
  // starts at 0, so append_mode has to be set before a clear, and that clear has to come before
  // the first append.
  if (l->append_mode) {
    memset(l->heads->data, 0, (size_t)l->heads->capacity * 4);
    l->pool_length = 1;  // offset 0 never names a record
  }
}

extern "C" void rm_name_lists(name_lists* l) {
  if (l == nullptr) return;
  rm_iarr(l->heads);
  rm_iarr(l->counts);
  rm_dstr(l->pool);
  rm_iarr(l->tails);
  p_free(l);
}

extern "C" uint32_t prepend_name_list(name_lists* l, uint32_t n, uint32_t length, const char* bytes) {
  make_room(l, n, length);
  uint32_t at = write_record(l, l->heads->data[n], length, bytes);
  l->heads->data[n] = at;
  // In this mode a record may lie at offset 0, so a zero tail alone does not prove the group
  // empty; the count decides.
  if (l->tails->data[n] == 0 && l->counts->data[n] == 0) l->tails->data[n] = at;
  l->counts->data[n]++;
  return 1;
}

extern "C" uint32_t append_name_list(name_lists* l, uint32_t n, uint32_t length, const char* bytes) {
  make_room(l, n, length);
  uint32_t at = write_record(l, 0, length, bytes);
  if (l->heads->data[n] != 0) put_u32(l->pool, l->tails->data[n], at);
  else l->heads->data[n] = at;
  l->tails->data[n] = at;
  l->counts->data[n]++;
  return 1;
}

extern "C" attr_table* init_attr_table(void) {
  attr_table* t = (attr_table*)p_calloc(sizeof(attr_table));
  t->names = init_stab(10, 10);
  t->values = init_stab(10, 10);
  t->entries = init_sdic(2777, 0);
  t->nodes = init_sdic(2777, 0);
  t->lists = init_name_lists();
  return t;
}

// Keeps the chains of a keyed dictionary short: past two entries a bucket
// on average it gets about four times as many buckets as entries.
static void keep_spread(sdic* d, uint32_t pair_keys) {
  // With 2777 buckets, entry 5555 is the first to exceed 2 * 2777 and asks for a prime above
  // 22220. pair_keys has to match how the keys were added: 1 for node and name pairs, 0 for plain
  // keys.
  if (d->count > 2 * d->bucket_count) rehash_sdic(d, sdic_prime_above(4 * d->count), pair_keys);
}

extern "C" uint32_t set_node_attr(attr_table* t, uint32_t node, const char* name, const char* value) {
  uint32_t entry = find_sdic_key(node, name, t->entries);
  if (entry != P_NONE) {
    set_stab(t->values, entry, value);
    return 1;
  }
  entry = t->entry_count++;
  set_stab(t->names, entry, name);
  add_sdic_key(t->entries, node, name, entry);
  keep_spread(t->entries, 1);
  // Nodes get dense numbers in order of first use, so the list arrays stay as short as the number
  // of nodes seen: if node 90210 comes first, it is group 0.
  uint32_t dense = find_sdic_n(&node, 4, t->nodes);
  if (dense == P_NONE) {
    dense = t->nodes->count;
    add_sdic_n(t->nodes, &node, 4, dense);
    keep_spread(t->nodes, 0);
  }
  // The terminator is stored with the name, so a name in the pool can be read as a C string.
  uint32_t length = (uint32_t)strlen(name) + 1;
  if (t->lists->append_mode == 1) append_name_list(t->lists, dense, length, name);
  else prepend_name_list(t->lists, dense, length, name);
  set_stab(t->values, entry, value);
  return 1;
}

extern "C" uint32_t get_node_attr(dstr* out, uint32_t node, const char* name, const attr_table* t) {
  uint32_t entry = find_sdic_key(node, name, t->entries);
  // On 0 the output text is left as it was, so callers have to check the result before using it.
  if (entry == P_NONE || entry >= t->entry_count) return 0;
  get_stab(out, t->values, entry);
  return 1;
}

extern "C" void clear_attr_table(attr_table* t) {
  // All parts are emptied together: entry numbers index names and values, and dense node numbers
  // index the lists, so a part left over would be matched with new numbers.
  t->entry_count = 0;
  clear_sdic(t->entries);
  clear_sdic(t->nodes);
  reset_stab(t->names);
  reset_stab(t->values);
  clear_name_lists(t->lists);
}

extern "C" void free_attr_table(attr_table* t) {
  if (t == nullptr || t->owner != 0) return;
  // A shared table just loses one holder; the last one, with count 1 or 0, frees the parts before
  // the table itself.
  if (t->ref_count >= 2) {
    t->ref_count--;
    return;
  }
  rm_stab(t->names);
  rm_stab(t->values);
  rm_sdic(t->entries);
  rm_sdic(t->nodes);
  rm_name_lists(t->lists);
  p_free(t);
}

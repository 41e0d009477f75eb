/*
** The canonical Huffman code (see huff.h).
*/
#include "huff.h"

#include <string.h>

#include "codec_o.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

/* Sift down from heap position i (1-based) in a heap of h pointers held in
** a[0 .. h-1], ordered by the values they point at. Equal children keep the
** left one; an equal parent stays. */
void sift_down(uint64_t* a, uint32_t i, uint32_t h) {
  // Heap position i has its children at positions 2i and 2i + 1, that is a[2i - 1] and a[2i]. The
  // lookups are double because a heap slot holds the index of a value slot, not the value. The
  // strict comparisons leave ties in place, and the code lengths depend on that.
  while (2 * i <= h) {
    uint32_t c = 2 * i;
    if (c < h && a[a[c - 1]] > a[a[c]]) c++;
    if (a[a[i - 1]] > a[a[c - 1]]) {
      uint64_t t = a[i - 1];
      a[i - 1] = a[c - 1];
      a[c - 1] = t;
      i = c;
    } else {
      break;
    }
  }
}

/* The record with its tables for n symbols and longest length L. */
huff* alloc_huff(uint32_t n, uint32_t L, bool with_codes) {
  // Without with_codes, codes and lengths keep the NULL of the cleared record, which encode_huff,
  // write_huff_v1 and layout_of take as the mark of a code that only decodes.
  huff* h = (huff*)p_calloc(sizeof(huff));
  h->n = n;
  h->longest = L;
  h->symbol_map = (uint32_t*)p_alloc(256 * sizeof(uint32_t));
  for (int i = 0; i < 256; i++) h->symbol_map[i] = P_NONE;
  h->index_map = (uint8_t*)p_calloc(n);
  h->first = (uint32_t*)p_calloc((L + 1) * sizeof(uint32_t));
  h->length_count = (uint32_t*)p_calloc((L + 1) * sizeof(uint32_t));
  h->entry = (uint8_t**)p_calloc((L + 1) * sizeof(uint8_t*));
  h->index_table = (uint8_t*)p_calloc(n);
  if (with_codes) {
    h->codes = (uint32_t*)p_calloc(n * sizeof(uint32_t));
    h->lengths = (uint32_t*)p_calloc(n * sizeof(uint32_t));
  }
  return h;
}

/* Entry l + 1 = entry l + count[l], entry 1 (and 0) at the table's start. */
void set_entry_points(huff* h) {
  // The length counts must be filled in first. Counts 1, 1, 2 for lengths 1 to 3 put entry 1 at
  // offset 0, entry 2 at offset 1 and entry 3 at offset 2 of index_table.
  uint8_t* at = h->index_table;
  h->entry[0] = at;
  for (uint32_t l = 1; l <= h->longest; l++) {
    h->entry[l] = at;
    at += h->length_count[l];
  }
}

/* First codes from the length counts: first[L] = 0, first[l] =
** (first[l + 1] + count[l + 1]) / 2. */
void set_first_codes(huff* h) {
  uint32_t L = h->longest;
  h->first[0] = P_NONE;
  h->first[L] = 0;
  // Runs downwards because each value needs that of the next longer length. Counts 1, 1, 2 give
  // first[3] = 0, first[2] = (0 + 2) / 2 = 1 and first[1] = (1 + 1) / 2 = 1. The 64-bit sum cannot
  // wrap before it is halved.
  for (uint32_t l = L - 1; l >= 1; l--) h->first[l] = (uint32_t)(((uint64_t)h->first[l + 1] + h->length_count[l + 1]) / 2);
}

uint64_t pad4(uint64_t n) { return (n + 3) & ~(uint64_t)3; }
uint64_t pad8(uint64_t n) { return (n + 7) & ~(uint64_t)7; }

/* Offsets of the tables inside the flat block. */
struct flat_layout {
  uint64_t symbol_map, index_map, first, length_count, entry, index_table, codes, lengths, size;
};

// With 8-byte pointers the record takes 80 bytes, so n = 4 and L = 3 give symbol_map 80, index_map
// 1104, first 1108, length_count 1124, entry 1144 (1140 padded), index_table 1176, codes 1180,
// lengths 1196 and size 1216. An absent code or length table takes no room.
flat_layout layout_of(const huff* h) {
  flat_layout f;
  uint64_t L1 = (uint64_t)h->longest + 1;
  f.symbol_map = pad8(sizeof(huff));
  f.index_map = f.symbol_map + 256 * sizeof(uint32_t);
  f.first = f.index_map + pad4(h->n);
  f.length_count = f.first + 4 * L1;
  f.entry = pad8(f.length_count + 4 * L1);  /* pointers start on 8 bytes */
  f.index_table = f.entry + L1 * sizeof(uint8_t*);
  f.codes = f.index_table + pad4(h->n);
  f.lengths = f.codes + (h->codes ? 4 * (uint64_t)h->n : 0);
  f.size = pad8(f.lengths + (h->lengths ? 4 * (uint64_t)h->n : 0));
  return f;
}

/* The tables of a code read back make a code that decodes inside them. */
bool tables_sound(const huff* h) {
  // The 64-bit total keeps large counts from wrapping round to n. Once it equals n, each offset
  // below length_count[l] from entry[l] stays inside the n bytes of index_table.
  uint64_t total = 0;
  if (h->length_count[0] != 0) return false;
  for (uint32_t l = 1; l <= h->longest; l++) total += h->length_count[l];
  if (total != h->n) return false;
  for (uint32_t i = 0; i < h->n; i++)
    if (h->index_table[i] >= h->n) return false;
  for (int b = 0; b < 256; b++)
    if (h->symbol_map[b] != P_NONE && h->symbol_map[b] >= h->n) return false;
  return true;
}

void write_bytes(vstream* vs, const uint8_t* bytes, uint32_t n) {
  if (n > 0) p_fwrite(bytes, 1, n, vs);
}

// The field order is the file format, and read_huff takes the fields back in the same order. L
// follows the index map, so its place depends on n: byte 1036 + n.
void write_common(vstream* vs, const huff* h, uint32_t version) {
  write_u32_fs(vs, HUFF_TYPE);
  write_u32_fs(vs, version);
  write_u32_fs(vs, h->n);
  for (int i = 0; i < 256; i++) write_u32_fs(vs, h->symbol_map[i]);
  write_bytes(vs, h->index_map, h->n);
  write_u32_fs(vs, h->longest);
  for (uint32_t l = 0; l <= h->longest; l++) write_u32_fs(vs, h->first[l]);
  for (uint32_t l = 0; l <= h->longest; l++) write_u32_fs(vs, h->length_count[l]);
  write_bytes(vs, h->index_table, h->n);
}

}  // namespace

extern "C" huff* init_huff(const uint32_t* counts) {
  /* Indices: counted bytes in byte order; at least two symbols. */
  uint8_t bytes[256];
  uint64_t weights[256];
  uint32_t n = 0;
  for (int b = 0; b < 256; b++) {
    if (counts[b] != 0) {
      bytes[n] = (uint8_t)b;
      weights[n++] = counts[b];
    }
  }
  // The tree needs two leaves, or a lone symbol would get a code of 0 bits. The added bytes weigh
  // 0.
  if (n == 0) {
    bytes[0] = 0;
    bytes[1] = 1;
    weights[0] = weights[1] = 0;
    n = 2;
  } else if (n == 1) {
    // The filler byte must differ from the counted one, or both would claim the same symbol_map
    // slot.
    bytes[1] = bytes[0] == 0 ? 1 : 0;
    weights[1] = 0;
    n = 2;
  }

  /* Code lengths: slots 0 .. n-1 are the heap of pointers, n .. 2n-1 hold
  ** the counts; merged nodes take the slot the heap gives up. */
  uint64_t a[512];
  // With n at most 256, the 2n slots fit the 512 of the array.
  for (uint32_t k = 0; k < n; k++) {
    a[n + k] = weights[k];
    a[k] = n + k;
  }
  uint32_t h = n;
  // Builds the heap from the last position that has a child back to the root.
  for (uint32_t i = n / 2; i >= 1; i--) sift_down(a, i, h);
  // Each round merges the two smallest nodes and shrinks the heap by one. Counts 5, 2, 1, 1 merge
  // as 1 + 1 = 2 in slot 3, 2 + 2 = 4 in slot 2 and 4 + 5 = 9 in slot 1, so the root ends in slot
  // 1.
  while (h > 1) {
    uint64_t m1 = a[0];
    a[0] = a[h - 1];
    h--;
    sift_down(a, 1, h);
    uint64_t m2 = a[0];
    // The sum must be taken before a[m1] and a[m2] are overwritten, since from here on those slots
    // hold the parent's slot instead of a weight.
    a[h] = a[m1] + a[m2];
    a[0] = h;
    a[m1] = h;
    a[m2] = h;
    sift_down(a, 1, h);
  }
  uint32_t length[256];
  uint32_t L = 0;
  for (uint32_t k = 0; k < n; k++) {
    uint32_t steps = 0;
    // Follows the parent links up to slot 1; the steps taken are the code length. In the example
    // the leaf of count 2 goes 5, 2, 1, which makes 2 bits.
    for (uint64_t p = n + k; p > 1; p = a[p]) steps++;
    length[k] = steps;
    if (steps > L) L = steps;
  }
  // Tested before anything is allocated, so the return has nothing to release. It also keeps L
  // within the next array below.
  if (L > HUFF_MAX_LENGTH) {
    p_report(P_ERROR, "Huffman code longer than 32 bits");
    return nullptr;
  }

  huff* code = alloc_huff(n, L, true);
  for (uint32_t k = 0; k < n; k++) {
    code->symbol_map[bytes[k]] = k;
    code->index_map[k] = bytes[k];
    code->length_count[length[k]]++;
  }
  // Both calls read the length counts completed just above, and the assignment below needs both
  // results.
  set_first_codes(code);
  set_entry_points(code);
  uint32_t next[HUFF_MAX_LENGTH + 1];
  for (uint32_t l = 0; l <= L; l++) next[l] = code->first[l];
  // Going through the indices in byte order gives smaller bytes the smaller codes of a length. The
  // distance from the first code is also the place in index_table, which decode_huff relies on.
  for (uint32_t k = 0; k < n; k++) {
    uint32_t l = length[k];
    uint32_t c = next[l]++;
    code->codes[k] = c;
    code->lengths[k] = l;
    code->entry[l][c - code->first[l]] = (uint8_t)k;
  }
  return code;
}

// Meant for codes whose tables are separate allocations. The tables of a flat block are parts of
// one block and cannot be freed this way. The entry pointers lead into index_table, so just their
// array is freed.
extern "C" void rm_huff(huff* h) {
  if (h == nullptr) return;
  p_free(h->symbol_map);
  p_free(h->index_map);
  p_free(h->first);
  p_free(h->length_count);
  p_free(h->entry);
  p_free(h->index_table);
  p_free(h->codes);
  p_free(h->lengths);
  p_free(h);
}

extern "C" uint32_t encode_huff(bitarr* b, uint32_t pos, uint32_t byte, const huff* h) {
  // A byte value of 256 or more would read past the symbol map, so it is treated as having no
  // code.
  uint32_t k = byte < 256 ? h->symbol_map[byte] : P_NONE;
  if (k == P_NONE || k >= h->n) {
    p_reportf(P_ERROR, "Invalid character specified (%oo / %ud / %Xh)\n", byte, byte, byte);
    return 0;
  }
  /* A code read without its code tables only decodes. */
  if (h->codes == nullptr || h->lengths == nullptr) return 0;
  put_bits(b, pos, h->lengths[k], h->codes[k]);
  return h->lengths[k];
}

extern "C" uint32_t decode_huff(const huff* h, const bitarr* b, uint32_t pos, uint32_t* length) {
  uint64_t p = pos;
  // For the bits 01 with first codes 1, 1, 0: v = 0 is below first[1], so a bit is added; v = 1
  // reaches first[2], which ends the code at 2 bits with offset 0.
  uint32_t v = get_bitarr(b, p++);
  uint32_t l = 1;
  while (l < h->longest && v < h->first[l]) {
    v = 2 * v + get_bitarr(b, p++);
    l++;
  }
  // Set before the checks, so the caller gets the number of bits read even when the result is 0
  // for want of a code. A coded byte 0 gives the same result.
  if (length) *length = l;
  if (l == 0 || l > h->longest || v < h->first[l]) return 0;
  uint32_t offset = v - h->first[l];
  // The first codes of a code read from a stream are not compared with its counts, so this bound
  // is what keeps the lookup inside the length's part of index_table.
  if (offset >= h->length_count[l]) return 0;
  uint32_t index = h->entry[l][offset];
  return index < h->n ? h->index_map[index] : 0;
}

extern "C" void write_huff_v1(vstream* vs, const huff* h) {
  write_common(vs, h, 1);
  // Absent tables are written as zeros, so the version 1 form always has 8n bytes more than
  // version 2.
  for (uint32_t k = 0; k < h->n; k++) write_u32_fs(vs, h->codes ? h->codes[k] : 0);
  for (uint32_t k = 0; k < h->n; k++) write_u32_fs(vs, h->lengths ? h->lengths[k] : 0);
}

extern "C" void write_huff(vstream* vs, const huff* h) { write_common(vs, h, 2); }

extern "C" huff* read_huff(vstream* vs) {
  // A wrong type is reported but reading goes on.
  if (read_u32_fs(vs) != HUFF_TYPE) p_report(P_ERROR, "The input file is of incorrect type.");
  uint32_t version = read_u32_fs(vs);
  uint32_t n = read_u32_fs(vs);
  if (vs->eof) return nullptr;
  // The upper limit also keeps n within the 256-byte local buffer, and indices within a uint8_t.
  if (n < 2 || n > 256) {
    p_reportf(P_ERROR, "The Huffman code has %u symbols; it needs 2 to 256.", n);
    return nullptr;
  }
  // The symbol map, the n index bytes and L take 1028 + n bytes.
  if (!stream_holds(vs, 256 + 1, 4) || !stream_holds(vs, 256 * 4 + 4 + n, 1)) {
    stream_exhaust(vs);
    return nullptr;
  }
  uint32_t symbols[256];
  for (int i = 0; i < 256; i++) symbols[i] = read_u32_fs(vs);
  uint8_t index_map[256];
  p_fread(index_map, 1, n, vs);
  uint32_t L = read_u32_fs(vs);
  if (L < 1 || L > HUFF_MAX_LENGTH) {
    p_reportf(P_ERROR, "The Huffman code has codes of %u bits; at most 32 can be read.", L);
    return nullptr;
  }
  // Covers the first codes, the length counts and the index table: 36 bytes for n = 4 and L = 3.
  // It comes before alloc_huff, so a short stream leaves nothing to free.
  if (!stream_holds(vs, 8 * ((uint64_t)L + 1) + n, 1)) {
    stream_exhaust(vs);
    return nullptr;
  }
  bool v1 = version == 1;
  huff* h = alloc_huff(n, L, v1);
  memcpy(h->symbol_map, symbols, sizeof symbols);
  memcpy(h->index_map, index_map, n);
  for (uint32_t l = 0; l <= L; l++) h->first[l] = read_u32_fs(vs);
  for (uint32_t l = 0; l <= L; l++) h->length_count[l] = read_u32_fs(vs);
  p_fread(h->index_table, 1, n, vs);
  if (!tables_sound(h)) {
    rm_huff(h);
    p_report(P_ERROR, "The Huffman code's tables do not make a code.");
    return nullptr;
  }
  set_entry_points(h);
  if (v1) {
    /* What the stream still holds; the rest stays 0. */
    for (uint32_t k = 0; k < n && !vs->eof; k++) h->codes[k] = read_u32_fs(vs);
    for (uint32_t k = 0; k < n && !vs->eof; k++) h->lengths[k] = read_u32_fs(vs);
    // A length over 32 becomes 0, so encode_huff asks for no bits for that symbol.
    for (uint32_t k = 0; k < n; k++)
      if (h->lengths[k] > HUFF_MAX_LENGTH) h->lengths[k] = 0;
  }
  return h;
}

extern "C" huff* copy_huff(const huff* h) {
  huff* c = alloc_huff(h->n, h->longest, false);
  memcpy(c->symbol_map, h->symbol_map, 256 * sizeof(uint32_t));
  memcpy(c->index_map, h->index_map, h->n);
  memcpy(c->first, h->first, (h->longest + 1) * sizeof(uint32_t));
  memcpy(c->length_count, h->length_count, (h->longest + 1) * sizeof(uint32_t));
  memcpy(c->index_table, h->index_table, h->n);
  // The entry pointers are rebuilt, not copied, since those of h lead into its own index_table.
  set_entry_points(c);
  return c;
}

extern "C" uint64_t huff_flat_size(const huff* h) { return layout_of(h).size; }

// The block needs huff_flat_size(h) bytes. Its pointers are absolute addresses, so it holds good
// only where it was laid out; a byte copy elsewhere would still point here.
extern "C" uint64_t huff_to_buff(void* block, const huff* h) {
  flat_layout f = layout_of(h);
  char* base = (char*)block;
  memset(base, 0, f.size);
  huff* c = (huff*)base;
  *c = *h;
  c->symbol_map = (uint32_t*)(base + f.symbol_map);
  c->index_map = (uint8_t*)(base + f.index_map);
  c->first = (uint32_t*)(base + f.first);
  c->length_count = (uint32_t*)(base + f.length_count);
  c->entry = (uint8_t**)(base + f.entry);
  c->index_table = (uint8_t*)(base + f.index_table);
  c->codes = h->codes ? (uint32_t*)(base + f.codes) : nullptr;
  c->lengths = h->lengths ? (uint32_t*)(base + f.lengths) : nullptr;
  memcpy(c->symbol_map, h->symbol_map, 256 * sizeof(uint32_t));
  memcpy(c->index_map, h->index_map, h->n);
  memcpy(c->first, h->first, (h->longest + 1) * sizeof(uint32_t));
  memcpy(c->length_count, h->length_count, (h->longest + 1) * sizeof(uint32_t));
  memcpy(c->index_table, h->index_table, h->n);
  if (c->codes) memcpy(c->codes, h->codes, h->n * sizeof(uint32_t));
  if (c->lengths) memcpy(c->lengths, h->lengths, h->n * sizeof(uint32_t));
  set_entry_points(c);
  return f.size;
}

extern "C" void rm_coded_list(coded_list* list, uint32_t owner) {
  if (list == nullptr || list->owner != owner) return;
  // A count of 0 or 1 means the last reference, so a list that was just cleared to zeros is freed
  // at the first call by owner 0.
  if (list->ref_count >= 2) {
    list->ref_count--;
    return;
  }
  rm_iarr(list->first);
  rm_iarr(list->second);
  if (list->code != nullptr) {
    rm_huff(list->code);
    rm_bitarr(list->coded);
  } else {
    rm_iarr(list->plain);
  }
  p_free(list);
}

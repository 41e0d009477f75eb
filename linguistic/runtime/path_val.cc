/*
** Bit arrays, the compact sequence set and the path value map (see
** lset.h). Compact sets come only from files, so every index a lookup takes
** from one (filter words, slots, starts, element bits) is checked against
** the arrays actually read. Tested by path_val_test.cc.
*/
#include <string.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "lset.h"
#include "p_error.h"
#include "stream_left.h"

/* ======================================================================
** bitarr
*/

extern "C" bitarr* init_bitarr(uint32_t n) {
  bitarr* b = (bitarr*)p_calloc(sizeof(bitarr));
  // One byte is added to the whole bytes, so the array is never empty: n = 0 gives 1 byte, 8 gives
  // 2 and 15 gives 2. bit_count stays 0 until a bit is set.
  b->byte_count = n / 8 + 1;
  b->bytes = (uint8_t*)p_calloc(b->byte_count);
  return b;
}

// Here n counts bytes, not bits, and bit_count is left as it is. The bytes move to a new block, so
// a pointer to the old b->bytes must not be kept across a call that may grow the array.
extern "C" void resize_bitarr(bitarr* b, uint32_t n) {
  if (n < b->byte_count) {
    p_reportf(P_ERROR, "the new size %d is smaller than the original size %d", (int)n, (int)b->byte_count);
    return;
  }
  uint8_t* bytes = (uint8_t*)p_pool_alloc(nullptr, n);
  // The new tail has to be zero because get_bitarr checks byte_count only and would hand out
  // whatever stands behind the old bytes.
  memset(bytes, 0, n);
  memcpy(bytes, b->bytes, b->byte_count);
  p_free(b->bytes);
  b->bytes = bytes;
  b->byte_count = n;
}

extern "C" void set_bitarr(bitarr* b, uint32_t i, uint32_t v) {
  uint32_t byte = i / 8;
  if (byte >= b->byte_count) {
    // Growing by about a third keeps bits appended one by one from copying the array each time.
    // The needed size wins when it is larger: with 2 bytes, bit 100 lies in byte 12, so 13 is
    // taken over 1.3 x 2 = 2.
    uint32_t grown = (uint32_t)(1.3 * (double)b->byte_count);
    resize_bitarr(b, byte + 1 > grown ? byte + 1 : grown);
  }
  // Bit 0 is the highest bit of byte 0. Bit 9 is in byte 1 with mask 128 >> 1 = 0x40.
  if (v)
    b->bytes[byte] |= (uint8_t)(128 >> (i % 8));
  else
    b->bytes[byte] &= (uint8_t)~(128 >> (i % 8));
  // bit_count is the highest index ever written plus one, and clearing a bit raises it too. The
  // sum is taken in 64 bits since i = 0xFFFFFFFF would wrap to 0; that case is stored as
  // UINT32_MAX.
  uint64_t count = (uint64_t)i + 1;
  if (count > b->bit_count) b->bit_count = count > UINT32_MAX ? UINT32_MAX : (uint32_t)count;
}

extern "C" uint32_t get_bitarr(const bitarr* b, uint64_t i) {
  // A bit past the bytes reads as 0. The index has 64 bits because element_at passes products that
  // can exceed 32 bits.
  if (i / 8 >= b->byte_count) return 0;
  return (b->bytes[i / 8] >> (7 - i % 8)) & 1;
}

extern "C" void write_bitarr(vstream* vs, const bitarr* b) {
  write_u32_fs(vs, b->bit_count);
  write_u32_fs(vs, b->byte_count);
  p_fwrite(b->bytes, 1, b->byte_count, vs);
}

extern "C" bitarr* read_bitarr(vstream* vs) {
  uint32_t bits = read_u32_fs(vs);
  uint32_t n = read_u32_fs(vs);
  // The length is tested before anything is allocated, so a damaged count cannot ask for more
  // memory than the stream has bytes. The bit count needs no such test, as get_bitarr goes by
  // byte_count.
  if (vs->eof || !stream_holds(vs, n, 1)) {
    stream_exhaust(vs);
    return nullptr;
  }
  bitarr* b = (bitarr*)p_calloc(sizeof(bitarr));
  b->bit_count = bits;
  b->byte_count = n;
  b->bytes = (uint8_t*)p_pool_alloc(nullptr, n);
  p_fread(b->bytes, 1, n, vs);
  return b;
}

// Lays the record and its bytes out in one block and returns the size rounded up to a multiple of
// 4; the padding bytes are not written. The copy's pointer leads into the buffer itself, so the
// result holds only at this address and must not go to rm_bitarr.
extern "C" uint32_t bitarr_to_buff(void* buffer, const bitarr* b) {
  bitarr copy = *b;
  copy.bytes = (uint8_t*)buffer + sizeof(bitarr);
  memcpy(buffer, &copy, sizeof copy);
  memcpy(copy.bytes, b->bytes, b->byte_count);
  return (uint32_t)((sizeof(bitarr) + b->byte_count + 3) & ~(uint64_t)3);
}

extern "C" void rm_bitarr(bitarr* b) {
  if (b == nullptr) return;
  p_free(b->bytes);
  p_free(b);
}

/* ======================================================================
** clset
*/

namespace {

/* Element e of a compact set: bits bits from bit e x bits on, most
** significant first; false when they lie beyond the bytes. */
bool element_at(const clset* c, uint64_t e, uint32_t* value) {
  // The product needs 64 bits: a start near 4000000000 times a width of 3 would wrap in 32 bits
  // and could land inside the array again.
  uint64_t first = e * c->bits;
  if (first + c->bits > (uint64_t)c->elements->byte_count * 8) return false;
  uint32_t v = 0;
  for (uint32_t k = 0; k < c->bits; k++) v = (v << 1) | get_bitarr(c->elements, first + k);
  *value = v;
  return true;
}

// Each 32-bit filter word carries just 16 flags, so flag 20 is bit 4 of word 1. A flag beyond the
// filter counts as clear.
bool filter_has(const clset* c, uint32_t b) {
  return b / 16 < c->filter_count && ((c->filter[b / 16] >> (b % 16)) & 1);
}

/* 1 when the stored sequence j equals seq (len values). */
bool clset_match(const clset* c, uint32_t j, const uint32_t* seq, uint32_t len) {
  // The end mark is the all-ones value of the element width, 7 for 3 bits, so no stored sequence
  // can contain it. Width 32 is apart because shifting a 32-bit value by 32 is undefined.
  uint32_t end = c->bits == 32 ? 0xFFFFFFFFu : (1u << c->bits) - 1;
  uint64_t e = c->starts[j];
  for (uint32_t k = 0;; k++, e++) {
    uint32_t v;
    if (!element_at(c, e, &v)) return false;
    // The end mark is tested before the values are compared, so a searched 7 in a 3-bit set never
    // matches the mark. A sequence without a mark still ends the loop, when element_at runs out of
    // bytes.
    if (v == end) return k == len;
    if (k == len || v != seq[k]) return false;
  }
}

void free_clset(clset* c) {
  p_free(c->slots);
  p_free(c->filter);
  p_free(c->starts);
  rm_bitarr(c->elements);
  p_free(c);
}

uint32_t* read_words(vstream* vs, uint32_t n) {
  // The size is worked out in 64 bits, as 0x40000000 words would come to 0 bytes in 32.
  uint32_t* w = (uint32_t*)p_pool_alloc(nullptr, (uint64_t)n * 4);
  for (uint32_t i = 0; i < n; i++) w[i] = read_u32_fs(vs);
  return w;
}

void write_words(vstream* vs, const uint32_t* w, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) write_u32_fs(vs, w[i]);
}

}  // namespace

namespace {

/* The magic and version words of a stored compact set or map: 1 when they
** are what is expected, else 0 after the ERROR. */
bool check_head(vstream* vs, uint32_t magic) {
  uint32_t type = read_u32_fs(vs);
  if (type != magic) {
    p_reportf(P_ERROR, "Incorrect object type (%u)\n", type);
    return false;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 1) {
    p_reportf(P_ERROR, "Unknown version (%u)\n", version);
    return false;
  }
  return true;
}

}  // namespace

extern "C" uint32_t find_clset(const uint32_t* seq, const clset* c) {
  if (c->slot_count == 0 || c->bits == 0 || c->bits > 32) return P_NONE;
  uint32_t len = 0;
  while (seq[len] != P_SEQ_END) len++;
  // Three running hashes: a and b pick two filter flags, s the first slot to probe. For {3} they
  // are 84, 268 and 311711738, so 7 slots give flags 0 and 2 and slot 2. These constants belong to
  // the stored format: changed ones would miss the sets in existing files.
  uint32_t a = 27, b = 53, s = 5;
  for (uint32_t i = 0; i < len; i++) {
    a = 3 * a + seq[i];
    b = 5 * b + seq[i];
    s = s * 62342347u + seq[i];
  }
  // One clear flag proves the sequence absent. Two set flags prove nothing, since other sequences
  // may have set them, so the slots are still compared.
  if (!filter_has(c, a % c->slot_count) || !filter_has(c, b % c->slot_count)) return P_NONE;
  s %= c->slot_count;
  /* A stored table may have no empty slot: one round at most. */
  for (uint32_t tries = 0; tries < c->slot_count; tries++, s = (s + 1) % c->slot_count) {
    uint32_t j = c->slots[s];
    if (j == P_NONE) return P_NONE;
    // The test against count comes first because j is read from the file and clset_match uses it
    // to index starts.
    if (j < c->count && clset_match(c, j, seq, len)) return j;
  }
  return P_NONE;
}

extern "C" clset* read_clset(vstream* vs) {
  if (!check_head(vs, CLSET_MAGIC)) return nullptr;
  clset* c = (clset*)p_calloc(sizeof(clset));
  c->count = read_u32_fs(vs);
  c->slot_count = read_u32_fs(vs);
  c->filter_count = read_u32_fs(vs);
  /* The three tables and the element width are all in the stream, or the
  ** set is empty. */
  if (!stream_holds(vs, (uint64_t)c->slot_count + c->filter_count + 1 + c->count, 4)) {
    stream_exhaust(vs);
    // With the counts at 0 the reads below fetch no table words, and find_clset returns P_NONE at
    // its first test.
    c->count = c->slot_count = c->filter_count = 0;
  }
  c->slots = read_words(vs, c->slot_count);
  c->filter = read_words(vs, c->filter_count);
  c->bits = read_u32_fs(vs);
  c->starts = read_words(vs, c->count);
  c->elements = read_bitarr(vs);
  if (c->elements == nullptr) c->elements = init_bitarr(0);
  return c;
}

extern "C" void write_clset(vstream* vs, const clset* c) {
  write_u32_fs(vs, CLSET_MAGIC);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, c->count);
  write_u32_fs(vs, c->slot_count);
  write_u32_fs(vs, c->filter_count);
  write_words(vs, c->slots, c->slot_count);
  write_words(vs, c->filter, c->filter_count);
  write_u32_fs(vs, c->bits);
  write_words(vs, c->starts, c->count);
  write_bitarr(vs, c->elements);
}

extern "C" void release_clset(clset* c) {
  if (c == nullptr) return;
  // A count of 0 or 1 frees the set. Above that the count drops only when owner is 0; a set with
  // another owner is left untouched.
  if (c->ref_count < 2)
    free_clset(c);
  else if (c->owner == 0)
    c->ref_count--;
}

/* ======================================================================
** path_val_map
*/

extern "C" path_val_map* read_path_val_map(vstream* vs) {
  if (!check_head(vs, PATH_VAL_MAGIC)) return nullptr;
  alph_o* alphabet = read_alph_o(vs);
  if (alphabet == nullptr) return nullptr;
  uint32_t count = read_u32_fs(vs);
  uint32_t marker = read_u32_fs(vs);
  clset* cset = nullptr;
  lset* set = nullptr;
  // This marker tells which kind of set follows and comes in addition to the set's own type word,
  // which read_clset checks again.
  if (marker == CLSET_MAGIC) {
    if ((cset = read_clset(vs)) == nullptr) return nullptr;
  } else if ((set = read_lset(vs)) == nullptr) {
    return nullptr;
  }
  path_val_map* m = (path_val_map*)p_calloc(sizeof(path_val_map));
  m->alphabet = alphabet;
  hold_ref(&alphabet->ref_count, alphabet->owner);
  m->cset = cset;
  m->set = set;
  if (cset) hold_ref(&cset->ref_count, cset->owner);
  if (set) hold_ref(&set->ref_count, set->owner);
  /* The values end the map: a stream that ends early gives fewer. */
  if (!stream_holds(vs, count, 4)) {
    // Only whole values are kept: 6 bytes left for 3 values give 6 / 4 = 1. find_path_val then
    // answers 0 for the sequences whose value is gone.
    count = stream_left(vs) / 4;
    m->values = read_words(vs, count);
    stream_exhaust(vs);
  } else {
    m->values = read_words(vs, count);
  }
  m->value_count = count;
  return m;
}

extern "C" void write_path_val_map(vstream* vs, const path_val_map* m) {
  write_u32_fs(vs, PATH_VAL_MAGIC);
  write_u32_fs(vs, 1);
  write_alph_o(vs, m->alphabet);
  write_u32_fs(vs, m->value_count);
  if (m->cset != nullptr) {
    write_u32_fs(vs, CLSET_MAGIC);
    write_clset(vs, m->cset);
  } else {
    write_u32_fs(vs, LSET_TYPE);
    write_lset(vs, m->set);
  }
  write_words(vs, m->values, m->value_count);
}

extern "C" void rm_path_val_map(path_val_map* m, uint32_t owner) {
  if (m == nullptr) return;
  // While the map is shared, only a call with the map's own owner lowers the count. At 0 or 1 the
  // map goes whatever owner is given, and owner is just passed on to the alphabet.
  if (m->ref_count >= 2) {
    if (m->owner == owner) m->ref_count--;
    return;
  }
  m->alphabet->ops.release(m->alphabet, owner);
  release_clset(m->cset);
  release_lset(m->set);
  p_free(m->values);
  p_free(m);
}

extern "C" uint32_t find_path_val(const char* path, const path_val_map* m) {
  std::vector<uint32_t> labels;
  std::string part;
  size_t n = strlen(path);
  // The loop runs one step past the last character so that the end of the path closes the last
  // part as a "/" would.
  for (size_t i = 0; i <= n; i++) {
    if (i < n && path[i] != '/') {
      part += path[i];
      continue;
    }
    /* A "/" ends a part; so does the end of the path, unless the path is
    ** empty or ended with "/" (which adds no part). */
    if (i == n && (n == 0 || path[n - 1] == '/')) break;
    // An empty part comes from a leading or doubled "/", so "/a/b" and "a//b" are not found.
    if (part.empty()) return 0;
    uint32_t label = m->alphabet->ops.findNum(m->alphabet, part.c_str(), nullptr);
    if (label == P_NONE) return 0;
    labels.push_back(label);
    part.clear();
  }
  labels.push_back(P_SEQ_END);
  uint32_t i = m->set ? find_lset(m->set, labels.data()) : find_clset(labels.data(), m->cset);
  // The comparison also covers an index beyond the values read. As 0 stands for not found too, a
  // stored 0 cannot be told from a missing path.
  return i < m->value_count ? m->values[i] : 0;
}

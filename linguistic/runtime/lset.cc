/*
** The numbering sets lset (u32 sequences) and lset2 (pairs), see lset.h.
** A set never holds more than maximum - 1 entries: reaching that doubles
** it, so the slot table (1.4 times the maximum) always has an empty slot
** and every probe ends. The lists of filled slots and touched filter words
** make a clear cost what was stored. Tested by lset_test.cc.
*/
#include "lset.h"

#include <string.h>

#include "fs_frame.h"
#include "p_error.h"
#include "stream_left.h"

namespace {

uint32_t* words(uint64_t n) { return (uint32_t*)p_pool_alloc(nullptr, n * 4); }

uint32_t* zeroed_words(uint64_t n) {
  uint32_t* w = words(n);
  memset(w, 0, (size_t)(n * 4));
  return w;
}

uint32_t* filled_words(uint64_t n, uint32_t v) {
  uint32_t* w = words(n);
  for (uint64_t i = 0; i < n; i++) w[i] = v;
  return w;
}

// The end mark can't occur as an element: the first P_SEQ_END ends the sequence, so an empty one
// is the mark alone and has length 0.
uint32_t seq_len(const uint32_t* seq) {
  uint32_t n = 0;
  while (seq[n] != P_SEQ_END) n++;
  return n;
}

// Words are 32 bits wide but hold 16 filter bits each: bit 37 is bit 5 of word 2. set_filter_bit
// has to use the same split.
bool filter_bit(const uint32_t* filter, uint32_t b) { return (filter[b / 16] >> (b % 16)) & 1; }

/* Sets filter bit b and notes its word in the touched-word list. */
void set_filter_bit(uint32_t* filter, uint32_t b, uint32_t* list, uint32_t* pos) {
  // A word is noted again for each bit set in it. That costs a list entry but does no harm, since
  // clearing just zeroes the word twice.
  filter[b / 16] |= 1u << (b % 16);
  list[(*pos)++] = b / 16;
  list[*pos] = P_SEQ_END;
}

void note_slot(uint32_t* list, uint32_t* pos, uint32_t slot) {
  list[(*pos)++] = slot;
  list[*pos] = P_SEQ_END;
}

/* The three hashes of a sequence, each modulo the slot count. */
struct seq_hashes {
  uint32_t a, b, s;
};

// The multipliers make order count, and overflow wraps. With 5 slots {1, 2} gives a = 248 % 5 = 3
// and b = 1332 % 5 = 2, while {2, 1} gives 250 % 5 = 0 and 1336 % 5 = 1. All three results depend
// on the slot count, so entries can't be carried into a table of another size without hashing them
// again.
seq_hashes hash_seq(const uint32_t* seq, uint32_t len, uint32_t slots) {
  uint32_t a = 27, b = 53, s = 5;
  for (uint32_t i = 0; i < len; i++) {
    a = 3 * a + seq[i];
    b = 5 * b + seq[i];
    s = s * 62342347u + seq[i];
  }
  return {a % slots, b % slots, s % slots};
}

// A shorter stored sequence is never read past its end: its mark differs from seq[i], which ends
// the loop.
bool same_seq(const uint32_t* stored, const uint32_t* seq, uint32_t len) {
  for (uint32_t i = 0; i < len; i++)
    if (stored[i] != seq[i]) return false;
  // Without this test a stored {1, 2, 3} would match a search for {1, 2}.
  return stored[len] == P_SEQ_END;
}

/* Frees the tables of a set (not the record). */
void free_lset_tables(lset* l) {
  p_free(l->used_slots);
  p_free(l->filter_words);
  p_free(l->slots);
  p_free(l->filter);
  p_free(l->store);
  p_free(l->starts);
}

/* The set made anew for twice the maximum, every sequence under its number. */
void double_lset(lset* l) {
  // The store keeps its capacity, so adding the same sequences again can't make it grow. Going
  // through them in number order gives each its old number.
  lset* grown = init_lset(2 * l->maximum, l->store_capacity);
  for (uint32_t i = 0; i < l->count; i++) add_lset(grown, l->starts[i]);
  // The old tables must live until here, because the starts passed to add_lset point into the old
  // store.
  free_lset_tables(l);
  // The record is overwritten in place so that callers' pointers to it stay valid. Its reference
  // count and owner therefore have to be carried over first.
  grown->ref_count = l->ref_count;
  grown->owner = l->owner;
  *l = *grown;
  // Only the temporary record goes; its tables now belong to l.
  p_free(grown);
}

}  // namespace

/* ======================================================================
** lset
*/

extern "C" lset* init_lset(uint32_t n, uint32_t m) {
  if (n == 0 || m == 0) return nullptr;
  // The count, the store use and both list positions are not assigned below, so the record has to
  // arrive zeroed.
  lset* l = (lset*)p_calloc(sizeof(lset));
  l->maximum = n;
  l->store_capacity = m;
  l->store = words(m);
  l->starts = (uint32_t**)p_pool_alloc(nullptr, (uint64_t)n * sizeof(uint32_t*));
  l->starts[0] = l->store;
  // Truncated: a maximum of 4 gives 5 slots, 8 gives 11.
  l->slot_count = (uint32_t)(1.4 * (double)n);
  l->slots = filled_words(l->slot_count, P_NONE);
  l->filter = zeroed_words(l->slot_count / 8 + 1);
  // Each new sequence fills one slot and notes at most two filter words, which gives n and 2n
  // entries, plus one word for the end mark.
  l->used_slots = words((uint64_t)n + 1);
  l->used_slots[0] = P_SEQ_END;
  l->filter_words = words(2 * (uint64_t)n + 1);
  l->filter_words[0] = P_SEQ_END;
  return l;
}

extern "C" uint32_t find_lset(const lset* l, const uint32_t* seq) {
  uint32_t len = seq_len(seq);
  seq_hashes h = hash_seq(seq, len, l->slot_count);
  // add_lset sets both bits for whatever it stores, so one clear bit proves that the sequence is
  // absent. Two set bits prove nothing, as other sequences may have set them.
  if (!filter_bit(l->filter, h.a) || !filter_bit(l->filter, h.b)) return P_NONE;
  for (uint32_t s = h.s;; s = (s + 1) % l->slot_count) {
    uint32_t j = l->slots[s];
    // Single entries are never removed, so no gap can open between a sequence's first slot and the
    // one it was put in. An empty slot therefore ends the search.
    if (j == P_NONE) return P_NONE;
    if (same_seq(l->starts[j], seq, len)) return j;
  }
}

extern "C" uint32_t add_lset(lset* l, const uint32_t* seq) {
  uint32_t len = seq_len(seq);
  seq_hashes h = hash_seq(seq, len, l->slot_count);
  uint32_t s = h.s;
  // A clear bit in either place means the sequence is new, and no stored one needs comparing.
  if (!filter_bit(l->filter, h.a)) {
    set_filter_bit(l->filter, h.a, l->filter_words, &l->filter_pos);
    set_filter_bit(l->filter, h.b, l->filter_words, &l->filter_pos);
  } else if (!filter_bit(l->filter, h.b)) {
    set_filter_bit(l->filter, h.b, l->filter_words, &l->filter_pos);
  } else {
    // With both bits set the sequence may be stored already. If it isn't, s ends on the empty slot
    // to fill; after the other two branches s is still the first slot, and the loop below does the
    // walking.
    for (; l->slots[s] != P_NONE; s = (s + 1) % l->slot_count)
      if (same_seq(l->starts[l->slots[s]], seq, len)) return l->slots[s];
  }
  while (l->slots[s] != P_NONE) s = (s + 1) % l->slot_count;
  note_slot(l->used_slots, &l->used_pos, s);
  l->slots[s] = l->count;
  // The sequence needs len + 1 words with its mark, hence >= and not >. The sum is taken in 64
  // bits so that it can't wrap.
  if ((uint64_t)l->store_use + len >= l->store_capacity) {
    uint64_t cap = 2 * (uint64_t)l->store_capacity;
    // Doubling alone may fall short: a capacity of 1 and a first sequence of 4 elements need 5
    // words, not 2.
    if (cap < (uint64_t)l->store_use + len + 1) cap = (uint64_t)l->store_use + len + 1;
    if (cap > UINT32_MAX) p_mem_exception("sequence store too large");
    uint32_t* store = words(cap);
    memcpy(store, l->store, (size_t)l->store_use * 4);
    // Each start is moved by its offset, which needs the old store's address, so this comes before
    // the free.
    for (uint32_t i = 0; i < l->count; i++) l->starts[i] = store + (l->starts[i] - l->store);
    p_free(l->store);
    l->store = store;
    l->store_capacity = (uint32_t)cap;
  }
  uint32_t* start = l->store + l->store_use;
  l->starts[l->count] = start;
  memcpy(start, seq, ((size_t)len + 1) * 4);
  l->store_use += len + 1;
  uint32_t number = l->count++;
  // This must come last, since doubling adds every counted sequence again and needs this one
  // complete. The number returned stays valid because doubling keeps numbers.
  if (l->count >= l->maximum - 1) double_lset(l);
  return number;
}

extern "C" uint32_t* get_seq_lset(iarr* out, const lset* l, uint32_t i) {
  if (i >= l->count) return nullptr;
  const uint32_t* seq = l->starts[i];
  uint32_t k = 0;
  for (; seq[k] != P_SEQ_END; k++) set_iarr(out, k, seq[k]);
  set_iarr(out, k, P_SEQ_END);
  return out->data;
}

// Maximum and capacity stay as grown. The old words remain in the store but can't be reached, with
// every slot empty and the count 0.
extern "C" void clear_lset(lset* l) {
  for (uint32_t i = 0; i < l->used_pos; i++) l->slots[l->used_slots[i]] = P_NONE;
  for (uint32_t i = 0; i < l->filter_pos; i++) l->filter[l->filter_words[i]] = 0;
  l->used_pos = l->filter_pos = 0;
  l->used_slots[0] = l->filter_words[0] = P_SEQ_END;
  l->count = 0;
  l->store_use = 0;
}

extern "C" void rm_lset(lset* l) {
  if (l == nullptr) return;
  free_lset_tables(l);
  p_free(l);
}

// A count of 0 or 1 frees the set even when it has an owner; the owner matters only for higher
// counts, which it keeps from falling.
extern "C" void release_lset(lset* l) {
  if (l == nullptr) return;
  if (l->ref_count < 2)
    rm_lset(l);
  else if (l->owner == 0)
    l->ref_count--;
}

// Slots, filter and end marks are not written, because read_lset rebuilds them by adding the
// sequences in the same order.
extern "C" void write_lset(vstream* vs, const lset* l) {
  write_head_fs(vs, FS_FAMILY, LSET_TYPE);
  write_u32_fs(vs, l->maximum);
  write_u32_fs(vs, l->store_capacity);
  write_u32_fs(vs, l->count);
  for (uint32_t i = 0; i < l->count; i++) {
    const uint32_t* seq = l->starts[i];
    uint32_t len = seq_len(seq);
    write_u32_fs(vs, len);
    for (uint32_t k = 0; k < len; k++) write_u32_fs(vs, seq[k]);
  }
}

namespace {

/* A size a stored set may ask for: small ones always, larger ones only as
** far as the stream could have filled them. */
bool plausible_size(uint32_t n, uint32_t always, const vstream* vs) {
  return n <= always || (uint64_t)n <= 4 * ((uint64_t)stream_left(vs) / 4 + 2);
}

}  // namespace

extern "C" lset* read_lset(vstream* vs) {
  read_u32_fs(vs);  /* the family word, not checked */
  if (read_u32_fs(vs) != LSET_TYPE) {
    p_report(P_ERROR, "The file is of incorrect type.");
    return nullptr;
  }
  uint32_t maximum = read_u32_fs(vs);
  uint32_t capacity = read_u32_fs(vs);
  // Checked before init_lset allocates tables of these sizes.
  if (!plausible_size(maximum, 1u << 20, vs) || !plausible_size(capacity, 1u << 22, vs)) {
    p_report(P_ERROR, "The file is of incorrect type.");
    return nullptr;
  }
  lset* l = init_lset(maximum, capacity);
  // A zero maximum or capacity ends here, without a report.
  if (l == nullptr) return nullptr;
  uint32_t count = read_u32_fs(vs);
  iarr* seq = init_iarr(16);
  // The stored count is just an upper limit: when the stream ends early, the sequences read so far
  // are kept and returned.
  for (uint32_t i = 0; i < count && !vs->eof; i++) {
    uint32_t len = read_u32_fs(vs);
    if (vs->eof) break;
    // Tested before the array is resized, so a length the stream can't fill never leads to an
    // allocation.
    if (!stream_holds(vs, len, 4)) {
      stream_exhaust(vs);
      break;
    }
    resize_iarr(seq, len + 1);
    for (uint32_t k = 0; k < len; k++) seq->data[k] = read_u32_fs(vs);
    seq->data[len] = P_SEQ_END;
    add_lset(l, seq->data);
  }
  rm_iarr(seq);
  return l;
}

/* ======================================================================
** lset2
*/

namespace {

// Leaves ref_count and owner alone; init_lset2 and the growth in add_lset2 each provide them.
void fill_lset2(lset2* s, uint32_t n) {
  s->maximum = n;
  s->count = 0;
  s->first = zeroed_words(n);
  s->second = zeroed_words(n);
  s->slot_count = (uint32_t)(1.4 * (double)n);
  // The hashes are taken modulo this count, so it must not be 0.
  if (s->slot_count == 0) s->slot_count = 1;
  s->slots = filled_words(s->slot_count, 0xFFFFFFFFu);
  s->filter = zeroed_words(s->slot_count / 16 + 1);
  /* One word more than the entries each list can receive, for its end mark. */
  s->used_slots = words((uint64_t)n + 1);
  s->used_slots[0] = P_SEQ_END;
  s->used_pos = 0;
  s->filter_words = words(2 * (uint64_t)n + 1);
  s->filter_words[0] = P_SEQ_END;
  s->filter_pos = 0;
}

void free_lset2_tables(lset2* s) {
  p_free(s->first);
  p_free(s->second);
  p_free(s->slots);
  p_free(s->filter);
  p_free(s->used_slots);
  p_free(s->filter_words);
}

}  // namespace

extern "C" lset2* init_lset2(uint32_t n) {
  lset2* s = (lset2*)p_calloc(sizeof(lset2));
  fill_lset2(s, n < 1 ? 1 : n);
  return s;
}

extern "C" uint32_t add_lset2(lset2* s, uint32_t a, uint32_t b) {
  uint32_t sc = s->slot_count;
  // For the pair (1, 2) and 5 slots: ha = 869 % 5 = 4, hb = 31437 % 5 = 2, slot = 2645 % 5 = 0.
  uint32_t ha = (b * 433u + a * 3u) % sc;
  uint32_t hb = (a * 20011u + b * 5713u) % sc;
  uint32_t slot = (b * 1289u + a * 67u) % sc;
  if (!filter_bit(s->filter, ha)) {
    set_filter_bit(s->filter, ha, s->filter_words, &s->filter_pos);
    set_filter_bit(s->filter, hb, s->filter_words, &s->filter_pos);
  } else if (!filter_bit(s->filter, hb)) {
    set_filter_bit(s->filter, hb, s->filter_words, &s->filter_pos);
  } else {
    for (; s->slots[slot] != 0xFFFFFFFFu; slot = (slot + 1) % sc) {
      uint32_t j = s->slots[slot];
      if (s->first[j] == a && s->second[j] == b) return j;
    }
  }
  /* Probing steps through every slot: the table always has an empty one. */
  while (s->slots[slot] != 0xFFFFFFFFu) slot = (slot + 1) % sc;
  note_slot(s->used_slots, &s->used_pos, slot);
  s->slots[slot] = s->count;
  s->first[s->count] = a;
  s->second[s->count] = b;
  uint32_t number = s->count++;
  // A maximum of 1 doubles twice: the first pair gives 1 >= 0, and adding it to the set of 2 gives
  // 1 >= 1, which ends at 4.
  if (s->count >= s->maximum - 1) {
    lset2 grown;
    fill_lset2(&grown, 2 * s->maximum);
    for (uint32_t i = 0; i < s->count; i++) add_lset2(&grown, s->first[i], s->second[i]);
    free_lset2_tables(s);
    grown.ref_count = s->ref_count;
    grown.owner = s->owner;
    *s = grown;
  }
  return number;
}

extern "C" void clear_lset2(lset2* s) {
  // The old count gives the length to wipe, so it is reset last.
  memset(s->first, 0, (size_t)s->count * 4);
  memset(s->second, 0, (size_t)s->count * 4);
  for (uint32_t i = 0; i < s->used_pos; i++) s->slots[s->used_slots[i]] = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < s->filter_pos; i++) s->filter[s->filter_words[i]] = 0;
  s->used_pos = s->filter_pos = 0;
  s->used_slots[0] = s->filter_words[0] = P_SEQ_END;
  s->count = 0;
}

extern "C" void rm_lset2(lset2* s) {
  if (s == nullptr) return;
  free_lset2_tables(s);
  p_free(s);
}

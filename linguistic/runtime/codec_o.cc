/*
** The integer-sequence codecs and choose_codec (see codec_o.h). Values are
** u32 words read as signed integers wherever a sign matters.
*/
#include "codec_o.h"

#include <string.h>

#include <initializer_list>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "sdic.h"
#include "stream_left.h"

namespace {

/* |v| of a value read as a signed integer; |INT_MIN| is 2^31. */
inline uint32_t magnitude(uint32_t v) { return (int32_t)v < 0 ? 0u - v : v; }
inline bool negative(uint32_t v) { return (int32_t)v < 0; }

inline uint32_t bits_of(uint32_t x) { return bit_count_of(x); }

// Zero yields 0 here because gamma_cost and delta_cost pass in the magnitude of zero values, and
// bits_of(x) - 1 could not be relied on for them.
uint32_t floor_log2(uint32_t x) { return x == 0 ? 0 : bits_of(x) - 1; }

// Rounds up to a multiple of 8 (12 becomes 16, 16 stays), so that the parts of a flat block start
// at 8-byte steps from its beginning.
uint64_t pad8(uint64_t n) { return (n + 7) & ~(uint64_t)7; }

/* ---- 99993: fixed width with escape ---------------------------------------- */

uint32_t fixed_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v) {
  const fixed_params_t* p = (const fixed_params_t*)c->params;
  if (p == nullptr) return 0;
  // The escape costs a single 1 bit; any other value costs a 0 bit and width more. With escape 5,
  // width 4 and signed values, -3 becomes 0, sign 1, magnitude 011.
  if (v == p->escape) {
    put_bits(b, pos, 1, 1);
    return 1;
  }
  put_bits(b, pos, 1, 0);
  if (p->non_negative) {
    put_bits(b, pos + 1, p->width, v);
  } else if (p->width > 0) {
    put_bits(b, pos + 1, 1, negative(v) ? 1 : 0);
    // The sign uses one of the width bits, so the magnitude has width - 1. A magnitude too large
    // for them loses its high bits, so params must come from values that cover v.
    put_bits(b, pos + 2, p->width - 1, magnitude(v));
  }
  return p->width + 1;
}

uint32_t fixed_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  const fixed_params_t* p = (const fixed_params_t*)c->params;
  if (p == nullptr) {
    if (bits) *bits = 0;
    return 0;
  }
  if (get_bitarr(b, pos)) {
    if (bits) *bits = 1;
    return p->escape;
  }
  // The length is the same for every value but the escape, and must match what fixed_encode
  // returns, since callers step through the array by it.
  if (bits) *bits = p->width + 1;
  if (p->non_negative) return get_bits(b, pos + 1, p->width);
  /* With 32 bits the magnitude of INT_MIN keeps only its sign. */
  if (p->width == 32 && get_bitarr(b, pos + 1) && get_bits(b, pos + 2, 31) == 0) return 0x80000000u;
  return get_bits_sgn(b, pos + 1, p->width, 1);
}

void fixed_write(codec_o* c, vstream* vs) {
  const fixed_params_t* p = (const fixed_params_t*)c->params;
  write_u32_fs(vs, CODEC_FIXED);
  write_u32_fs(vs, p ? p->non_negative : 1);
  write_u32_fs(vs, p ? p->escape : P_NONE);
  write_u32_fs(vs, p ? p->width : 0);
}

void fixed_read(codec_o* c, vstream* vs) {
  fixed_params_t* p = (fixed_params_t*)p_calloc(sizeof(fixed_params_t));
  p->non_negative = read_u32_fs(vs);
  p->escape = read_u32_fs(vs);
  p->width = read_u32_fs(vs);
  // A wider field from the stream would make the reported length differ from the bits read, as
  // get_bits stops at 32.
  if (p->width > 32) p->width = 32;
  p_free(c->params);
  c->params = p;
}

uint64_t fixed_flat_size(codec_o*) { return pad8(sizeof(codec_o)) + sizeof(fixed_params_t); }

uint64_t fixed_flatten(codec_o* c, void* block) {
  char* base = (char*)block;
  codec_o* copy = (codec_o*)base;
  *copy = *c;
  // The parameters directly follow the padded codec record, and the copy points into its own
  // block. The pointer is absolute, so the block cannot be moved by copying its bytes. A codec
  // without parameters gets a zeroed record here, not a null pointer.
  copy->params = base + pad8(sizeof(codec_o));
  if (c->params)
    memcpy(copy->params, c->params, sizeof(fixed_params_t));
  else
    memset(copy->params, 0, sizeof(fixed_params_t));
  return fixed_flat_size(c);
}

void fixed_release(codec_o* c, uint32_t) {
  // Creators leave ref_count at 0, so both 0 and 1 mean the last holder, and the codec goes
  // together with its parameters.
  if (c->ref_count >= 2) {
    c->ref_count--;
    return;
  }
  p_free(c->params);
  p_free(c);
}

/* ---- 99994: frequent values ------------------------------------------------ */

/* Candidates, width, sign flag and the symbol histogram of the values. */
struct freq_model {
  uint32_t count = 0;
  uint32_t candidates[256];
  // Entry j counts candidate j, and entry count collects all the other values. That extra symbol
  // is why at most 255 candidates fit in 256 entries.
  uint32_t histogram[256];
  uint32_t non_negative = 1;
  uint32_t width = 0;
};

/* The first candidate equal to v, or count. */
uint32_t candidate_of(const uint32_t* candidates, uint32_t count, uint32_t v) {
  for (uint32_t j = 0; j < count; j++)
    if (candidates[j] == v) return j;
  return count;
}

// Finds up to k frequent values in one pass, then counts symbols in a second pass against the
// final candidates. With k = 2 and values 7 7 3 9 9, 9 reaches count 2 and displaces 3, leaving
// candidates 9 and 7, histogram 2, 2, 1 and width 2 for the 3.
void build_freq_model(freq_model* m, uint32_t n, const uint32_t* values, uint32_t k) {
  if (k > 255) k = 255;
  uint32_t val[256], cnt[256];
  uint32_t s = 0;
  imap* counts = init_imap(n < 1000 ? 1000 : n);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t v = values[i];
    // The map counts every distinct value, candidate or not, so a value that was displaced or
    // never admitted can still enter later with its full count.
    uint32_t old = find_imap(v, counts);
    uint32_t count = old == P_NONE ? 1 : old + 1;
    set_imap(counts, v, count);
    uint32_t j = candidate_of(val, s, v);
    if (j < s) {
      cnt[j] = count;
    } else if (s < k) {
      // val and cnt are kept in ascending order of count, which makes entry 0 the one to displace.
      // The new value is placed in order, so the sifting below is skipped.
      j = 0;
      while (j < s && cnt[j] < count) j++;
      memmove(val + j + 1, val + j, (s - j) * sizeof(uint32_t));
      memmove(cnt + j + 1, cnt + j, (s - j) * sizeof(uint32_t));
      val[j] = v;
      cnt[j] = count;
      s++;
      continue;
    } else if (k > 0 && count > cnt[0]) {
      j = 0;
      val[0] = v;
      cnt[0] = count;
    } else {
      continue;
    }
    // One count has just risen, so moving that entry up past smaller ones restores the order;
    // equal counts stay where they are.
    while (j + 1 < s && cnt[j] > cnt[j + 1]) {
      uint32_t tv = val[j], tc = cnt[j];
      val[j] = val[j + 1];
      cnt[j] = cnt[j + 1];
      val[j + 1] = tv;
      cnt[j + 1] = tc;
      j++;
    }
  }
  rm_imap(counts);
  m->count = s;
  memcpy(m->candidates, val, s * sizeof(uint32_t));
  memset(m->histogram, 0, sizeof m->histogram);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t v = values[i];
    uint32_t j = candidate_of(m->candidates, s, v);
    m->histogram[j]++;
    // The sign flag looks at every value, whereas the width covers just the values outside the
    // candidates, since those alone are written out in bits.
    if (negative(v)) m->non_negative = 0;
    if (j == s) {
      uint32_t w = bits_of(magnitude(v));
      if (w > m->width) m->width = w;
    }
  }
}

uint32_t freq_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v) {
  const freq_params_t* p = (const freq_params_t*)c->params;
  if (p == nullptr || p->code == nullptr) return 0;
  uint32_t j = candidate_of(p->candidates, p->count, v);
  // Symbol p->count announces a value written out in full. The bits after it are the optional sign
  // and then width bits of magnitude, the order freq_decode expects.
  uint32_t bits = encode_huff(b, pos, j, p->code);
  // A result of 0 from encode_huff ends the call before raw bits are written, so nothing is stored
  // that lacks its leading symbol.
  if (j < p->count || bits == 0) return bits;
  if (!p->non_negative) {
    /* 0 for v > 0; 1 for v <= 0, the magnitude then being -v. */
    bool minus = (int32_t)v <= 0;
    put_bits(b, pos + bits, 1, minus ? 1 : 0);
    bits++;
    v = minus ? 0u - v : v;
  }
  put_bits(b, pos + bits, p->width, v);
  return bits + p->width;
}

uint32_t freq_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  const freq_params_t* p = (const freq_params_t*)c->params;
  uint32_t used = 0;
  if (p == nullptr || p->code == nullptr) {
    if (bits) *bits = 0;
    return 0;
  }
  uint32_t s = decode_huff(p->code, b, pos, &used);
  uint32_t v = 0;
  if (s < p->count) {
    v = p->candidates[s];
  } else if (s == p->count) {
    bool minus = false;
    // The sign bit lies outside width, so a magnitude of 2^31 fits at width 32 and INT_MIN needs
    // no special case, unlike in fixed_decode.
    if (!p->non_negative) minus = get_bitarr(b, (uint64_t)pos + used++) != 0;
    v = get_bits(b, pos + used, p->width);
    used += p->width;
    if (minus) v = 0u - v;
  }
  if (bits) *bits = used;
  return v;
}

void freq_write(codec_o* c, vstream* vs) {
  const freq_params_t* p = (const freq_params_t*)c->params;
  write_u32_fs(vs, CODEC_FREQ);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, p ? p->count : 0);
  for (uint32_t j = 0; p && j < p->count; j++) write_u32_fs(vs, p->candidates[j]);
  write_u32_fs(vs, p ? p->non_negative : 1);
  write_u32_fs(vs, p ? p->width : 0);
  if (p && p->code) write_huff(vs, p->code);
}

void free_freq_params(freq_params_t* p) {
  if (p == nullptr) return;
  p_free(p->candidates);
  rm_huff(p->code);
  p_free(p);
}

void freq_read(codec_o* c, vstream* vs) {
  if (read_u32_fs(vs) != 1) p_report(P_ERROR, "Unknown version number.");
  uint32_t count = read_u32_fs(vs);
  // The count is checked against the stream before it sizes an allocation: the candidates plus the
  // sign flag and width, four bytes each. On failure the codec keeps the parameters it had.
  if (vs->eof || !stream_holds(vs, (uint64_t)count + 2, 4)) {
    stream_exhaust(vs);
    return;
  }
  freq_params_t* p = (freq_params_t*)p_calloc(sizeof(freq_params_t));
  p->origin = 2;
  p->count = count;
  p->candidates = (uint32_t*)p_calloc(((uint64_t)count + 1) * sizeof(uint32_t));
  for (uint32_t j = 0; j < count; j++) p->candidates[j] = read_u32_fs(vs);
  p->non_negative = read_u32_fs(vs);
  p->width = read_u32_fs(vs);
  if (p->width > 32) p->width = 32;
  p->code = read_huff(vs);
  // The old parameters go only after the new record is complete, and c->params then owns the
  // candidates and the code.
  free_freq_params((freq_params_t*)c->params);
  c->params = p;
}

/* Codec record, parameters, candidates and the code's flat block. */
struct freq_layout {
  uint64_t params, candidates, code, size;
};

freq_layout freq_layout_of(const freq_params_t* p) {
  freq_layout f;
  f.params = pad8(sizeof(codec_o));
  f.candidates = f.params + pad8(sizeof(freq_params_t));
  // Three candidates take 12 bytes and are padded to 16, so the code's block starts aligned. A
  // null p counts as no candidates and no code.
  f.code = f.candidates + pad8(p ? 4 * (uint64_t)p->count : 0);
  f.size = f.code + (p && p->code ? huff_flat_size(p->code) : 0);
  return f;
}

uint64_t freq_flat_size(codec_o* c) { return freq_layout_of((const freq_params_t*)c->params).size; }

uint64_t freq_flatten(codec_o* c, void* block) {
  const freq_params_t* p = (const freq_params_t*)c->params;
  freq_layout f = freq_layout_of(p);
  char* base = (char*)block;
  // Clearing the whole block first gives the padding between the parts a fixed content.
  memset(base, 0, f.size);
  codec_o* copy = (codec_o*)base;
  *copy = *c;
  if (p == nullptr) {
    copy->params = nullptr;
    return f.size;
  }
  freq_params_t* q = (freq_params_t*)(base + f.params);
  *q = *p;
  copy->params = q;
  // The struct copy above still holds the source's pointers; both candidates and code must be
  // redirected into the block, or the copy would share memory that freq_release frees.
  q->candidates = (uint32_t*)(base + f.candidates);
  memcpy(q->candidates, p->candidates, 4 * (uint64_t)p->count);
  q->code = p->code ? (huff*)(base + f.code) : nullptr;
  if (p->code) huff_to_buff(q->code, p->code);
  return f.size;
}

void freq_release(codec_o* c, uint32_t) {
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  free_freq_params((freq_params_t*)c->params);
  p_free(c);
}

/* ---- 38344 and 38384344: Elias codes with a sign record ------------------- */

typedef uint32_t (*put_code_fn)(bitarr*, uint32_t, uint32_t);
typedef uint32_t (*get_code_fn)(const bitarr*, uint32_t, uint32_t*);

uint32_t elias_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v, put_code_fn put) {
  const sign_params_t* p = (const sign_params_t*)c->params;
  if (p == nullptr) return 0;
  // Elias codes start at 1, so when zeros occur each magnitude is raised by one, and elias_decode
  // lowers it again. With has_zero and mixed signs, -3 is sign 1 and then gamma of 4, 11000: six
  // bits.
  uint32_t m = magnitude(v) + (p->has_zero ? 1 : 0);
  if (p->single_sign) return put(b, pos, m);
  put_bits(b, pos, 1, negative(v) ? 1 : 0);
  uint32_t bits = put(b, pos + 1, m);
  // A zero from put means that the magnitude has no code, so the sign bit already written is not
  // counted.
  return bits == 0 ? 0 : bits + 1;
}

uint32_t elias_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits, get_code_fn get) {
  const sign_params_t* p = (const sign_params_t*)c->params;
  if (p == nullptr) {
    if (bits) *bits = 0;
    return 0;
  }
  uint32_t sign_bits = p->single_sign ? 0 : 1;
  // With a single sign no bit is stored and the direction comes from the record; only positive ==
  // 0 means negative, so the undecided 2 decodes as positive.
  bool minus = p->single_sign ? p->positive == 0 : get_bitarr(b, pos) != 0;
  uint32_t used = 0;
  uint32_t m = get(b, pos + sign_bits, &used);
  if (p->has_zero && m > 0) m--;
  if (bits) *bits = used + sign_bits;
  return minus ? 0u - m : m;
}

uint32_t delta_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v) { return elias_encode(c, b, pos, v, put_delta); }
uint32_t delta_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  return elias_decode(c, b, pos, bits, get_delta);
}
uint32_t gamma_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v) { return elias_encode(c, b, pos, v, put_gamma); }
uint32_t gamma_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  return elias_decode(c, b, pos, bits, get_gamma);
}

void write_byte(vstream* vs, uint8_t v) { p_fwrite(&v, 1, 1, vs); }

uint8_t read_byte(vstream* vs) {
  uint8_t v = 0;
  // A short read marks the stream exhausted and yields 0, so the readers below need no check after
  // each byte.
  if (p_fread(&v, 1, 1, vs) != 1) stream_exhaust(vs);
  return v;
}

void delta_write(codec_o* c, vstream* vs) {
  const sign_params_t* p = (const sign_params_t*)c->params;
  write_u32_fs(vs, CODEC_DELTA);
  write_u32_fs(vs, 2);
  // The flag order is part of the stream format: here single_sign, positive, has_zero, while
  // gamma_write puts has_zero first. Each must agree with its reader.
  write_byte(vs, p ? p->single_sign : 1);
  write_byte(vs, p ? p->positive : 1);
  write_byte(vs, p ? p->has_zero : 0);
}

void gamma_write(codec_o* c, vstream* vs) {
  const sign_params_t* p = (const sign_params_t*)c->params;
  write_u32_fs(vs, CODEC_GAMMA);
  write_u32_fs(vs, 106);
  write_byte(vs, p ? p->has_zero : 0);
  write_byte(vs, p ? p->single_sign : 1);
  write_byte(vs, p ? p->positive : 1);
}

void release_sign(sign_params_t* p, uint32_t owner) {
  if (p == nullptr) return;
  // A record with a count below 2 is freed whoever asks. A shared one loses a reference only when
  // the caller is its owner; for others the call changes nothing.
  if (p->ref_count < 2)
    p_free(p);
  else if (p->owner == owner)
    p->ref_count--;
}

/* Replaces the codec's sign record by one read from the stream. */
sign_params_t* new_sign_record(codec_o* c) {
  // The old record is released as owner 0, and params is cleared so that the codec does not hold a
  // pointer that may have been freed. The caller stores the new record once it is filled.
  release_sign((sign_params_t*)c->params, 0);
  c->params = nullptr;
  sign_params_t* p = (sign_params_t*)p_calloc(sizeof(sign_params_t));
  p->ref_count = 1;
  return p;
}

void delta_read(codec_o* c, vstream* vs) {
  if (read_u32_fs(vs) != 2) {
    p_report(P_ERROR, "Uknown version.");
    return;
  }
  sign_params_t* p = new_sign_record(c);
  p->single_sign = read_byte(vs);
  p->positive = read_byte(vs);
  p->has_zero = read_byte(vs);
  c->params = p;
}

void gamma_read(codec_o* c, vstream* vs) {
  // Versions from 102 upward are accepted, including the 106 that gamma_write emits; delta_read
  // takes just the one version it writes.
  if (read_u32_fs(vs) < 102) {
    p_report(P_ERROR, "Unknown object version.");
    return;
  }
  sign_params_t* p = new_sign_record(c);
  p->has_zero = read_byte(vs);
  p->single_sign = read_byte(vs);
  p->positive = read_byte(vs);
  c->params = p;
}

uint64_t sign_flat_size(codec_o*) { return sizeof(sign_params_t); }

void elias_release(codec_o* c, uint32_t owner) {
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  // There are two counts: the codec's own decides whether this point is reached, and then the sign
  // record's decides whether the record goes too.
  release_sign((sign_params_t*)c->params, owner);
  p_free(c);
}

uint32_t one(codec_o*) { return 1; }
codec_o* kept_self(codec_o* c) { return c; }

/* ---- 181818: bytes under a Huffman code ------------------------------------- */

uint32_t huff_encode(codec_o* c, bitarr* b, uint32_t pos, uint32_t v) {
  const huff* h = (const huff*)c->params;
  return h ? encode_huff(b, pos, v, h) : 0;
}

uint32_t huff_decode(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  const huff* h = (const huff*)c->params;
  if (h == nullptr) {
    if (bits) *bits = 0;
    return 0;
  }
  return decode_huff(h, b, pos, bits);
}

void huff_write(codec_o* c, vstream* vs) {
  write_u32_fs(vs, CODEC_HUFF);
  if (c->params) write_huff_v1(vs, (const huff*)c->params);
}

void huff_read(codec_o* c, vstream* vs) {
  // The codec owns its code, so the old one is freed before the pointer is overwritten.
  rm_huff((huff*)c->params);
  c->params = read_huff(vs);
}

uint64_t huff_codec_flat_size(codec_o* c) {
  return pad8(sizeof(codec_o)) + (c->params ? huff_flat_size((const huff*)c->params) : 0);
}

uint64_t huff_bit_size(codec_o* c) { return c->params ? 8 * huff_flat_size((const huff*)c->params) : 0; }

uint64_t huff_flatten(codec_o* c, void* block) {
  char* base = (char*)block;
  codec_o* copy = (codec_o*)base;
  *copy = *c;
  // Without a code, the struct copy already carries the null pointer and the size covers the codec
  // record alone.
  if (c->params) {
    copy->params = base + pad8(sizeof(codec_o));
    huff_to_buff(copy->params, (const huff*)c->params);
  }
  return huff_codec_flat_size(c);
}

void huff_release(codec_o* c, uint32_t) {
  if (c->ref_count >= 2) {
    c->ref_count--;
    return;
  }
  rm_huff((huff*)c->params);
  p_free(c);
}

codec_o* huff_kept(codec_o* c) {
  const huff* h = (const huff*)c->params;
  // A code with both tables, or no code at all, is returned as the same codec. Otherwise the
  // result is a new codec around a copy, so callers must compare it with c to know whether there
  // is a second one to release.
  if (h == nullptr || (h->codes != nullptr && h->lengths != nullptr)) return c;
  return huff_to_codec(copy_huff(h));
}

/* ---- choosing ---------------------------------------------------------------- */

uint64_t fixed_cost(const fixed_params_t* p, const uint32_t* values, uint32_t n) {
  uint64_t cost = 0;
  // Mirrors fixed_encode: values 5, 5, -3 with escape 5 and width 4 cost 1 + 1 + 5 = 7 bits.
  for (uint32_t i = 0; i < n; i++) cost += values[i] == p->escape ? 1 : p->width + 1;
  return cost;
}

/* The signed pair of a codec: the same bits as its unsigned pair. */
template <uint32_t (*E)(codec_o*, bitarr*, uint32_t, uint32_t)>
uint32_t encode_int(codec_o* c, bitarr* b, uint32_t pos, int32_t v) {
  // The wrapped function is a template argument, so each instance is an ordinary function whose
  // address can be stored in the codec record.
  return E(c, b, pos, (uint32_t)v);
}
template <uint32_t (*D)(codec_o*, const bitarr*, uint32_t, uint32_t*)>
int32_t decode_int(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits) {
  return (int32_t)D(c, b, pos, bits);
}

}  // namespace

extern "C" codec_o* init_codec_o(void) {
  codec_o* c = (codec_o*)p_calloc(sizeof(codec_o));
  c->id = P_NONE;
  return c;
}

namespace {

/* The operations of each codec, filled into a fresh record by its creator. */
codec_o operations_of(uint32_t id) {
  // Entries that a case does not set stay null: gamma and delta have no flatten, Huffman has no
  // encodeInt or decodeInt, and bitSize exists for Huffman alone.
  codec_o c = {};
  c.id = id;
  c.getKept = kept_self;
  switch (id) {
    case CODEC_FIXED:
      c.write = fixed_write;
      c.read = fixed_read;
      c.flatSize = fixed_flat_size;
      c.encode = fixed_encode;
      c.decode = fixed_decode;
      c.encodeInt = encode_int<fixed_encode>;
      c.decodeInt = decode_int<fixed_decode>;
      c.release = fixed_release;
      c.one = one;
      c.flatten = fixed_flatten;
      break;
    case CODEC_FREQ:
      c.write = freq_write;
      c.read = freq_read;
      c.flatSize = freq_flat_size;
      c.encode = freq_encode;
      c.decode = freq_decode;
      c.encodeInt = encode_int<freq_encode>;
      c.decodeInt = decode_int<freq_decode>;
      c.release = freq_release;
      c.flatten = freq_flatten;
      break;
    case CODEC_DELTA:
    case CODEC_GAMMA: {
      bool delta = id == CODEC_DELTA;
      c.write = delta ? delta_write : gamma_write;
      c.read = delta ? delta_read : gamma_read;
      c.flatSize = sign_flat_size;
      c.encode = delta ? delta_encode : gamma_encode;
      c.decode = delta ? delta_decode : gamma_decode;
      c.encodeInt = delta ? encode_int<delta_encode> : encode_int<gamma_encode>;
      c.decodeInt = delta ? decode_int<delta_decode> : decode_int<gamma_decode>;
      c.release = elias_release;
      c.one = one;
      break;
    }
    // Any id not listed above gets the Huffman operations, so ids from outside have to be filtered
    // first, as read_codec_o does.
    default:
      c.write = huff_write;
      c.read = huff_read;
      c.flatSize = huff_codec_flat_size;
      c.bitSize = huff_bit_size;
      c.encode = huff_encode;
      c.decode = huff_decode;
      c.release = huff_release;
      c.getKept = huff_kept;
      c.flatten = huff_flatten;
      break;
  }
  return c;
}

codec_o* make_codec(uint32_t id) {
  codec_o* c = init_codec_o();
  *c = operations_of(id);
  return c;
}

}  // namespace

extern "C" codec_o* init_codec_fixed(void) { return make_codec(CODEC_FIXED); }
extern "C" codec_o* init_codec_freq(void) { return make_codec(CODEC_FREQ); }
extern "C" codec_o* init_codec_delta(void) { return make_codec(CODEC_DELTA); }
extern "C" codec_o* init_codec_gamma(void) { return make_codec(CODEC_GAMMA); }
extern "C" codec_o* init_codec_huff(void) { return make_codec(CODEC_HUFF); }

extern "C" codec_o* huff_to_codec(huff* h) {
  codec_o* c = init_codec_huff();
  // The codec takes over h: huff_release and huff_read will free it, so the caller must not.
  c->params = h;
  return c;
}

extern "C" codec_o* read_codec_o(vstream* vs) {
  // The id that every write function puts first is consumed here, which is why the read functions
  // begin with what follows it.
  uint32_t id = read_u32_fs(vs);
  codec_o* c;
  switch (id) {
    case CODEC_FIXED: c = init_codec_fixed(); break;
    case CODEC_FREQ: c = init_codec_freq(); break;
    case CODEC_DELTA: c = init_codec_delta(); break;
    case CODEC_HUFF: c = init_codec_huff(); break;
    case CODEC_GAMMA: c = init_codec_gamma(); break;
    default:
      p_report(P_ERROR, "ADD MESSAGE.");
      // An unknown id leaves the rest of the record unread, so the stream is not at the next
      // object.
      return nullptr;
  }
  c->read(c, vs);
  return c;
}

extern "C" fixed_params_t* fixed_params(const uint32_t* values, uint32_t n) {
  fixed_params_t* p = (fixed_params_t*)p_calloc(sizeof(fixed_params_t));
  p->non_negative = 1;
  p->escape = P_NONE;
  // The sign flag needs a pass of its own, because a negative value anywhere adds a sign bit to
  // the width of all the others.
  for (uint32_t i = 0; i < n; i++)
    if (negative(values[i])) p->non_negative = 0;
  uint32_t width = 0;
  for (uint32_t i = 0; i < n; i++) {
    // For 5, 5, -3 the widest is 5 with 3 bits and a sign, giving 4. INT_MIN would need 33 and is
    // cut to 32, the case that fixed_decode handles apart.
    uint32_t w = bits_of(magnitude(values[i])) + (p->non_negative ? 0 : 1);
    if (w > width) width = w;
  }
  p->width = width > 32 ? 32 : width;
  /* The first value to reach the highest count is the escape. */
  imap* counts = init_imap(n < 1000 ? 1000 : n);
  uint32_t best = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t old = find_imap(values[i], counts);
    uint32_t count = old == P_NONE ? 1 : old + 1;
    set_imap(counts, values[i], count);
    if (count > best) {
      best = count;
      p->escape = values[i];
    }
  }
  rm_imap(counts);
  return p;
}

extern "C" freq_params_t* freq_params(uint32_t n, const uint32_t* values, uint32_t k) {
  freq_model m;
  build_freq_model(&m, n, values, k);
  freq_params_t* p = (freq_params_t*)p_calloc(sizeof(freq_params_t));
  p->origin = 1;
  p->count = m.count;
  // The extra entry keeps the allocation non-empty when there are no candidates.
  p->candidates = (uint32_t*)p_calloc(((uint64_t)m.count + 1) * sizeof(uint32_t));
  memcpy(p->candidates, m.candidates, m.count * sizeof(uint32_t));
  p->code = init_huff(m.histogram);
  p->non_negative = m.non_negative;
  p->width = m.width;
  return p;
}

extern "C" sign_params_t* sign_params(const uint32_t* values, uint32_t n) {
  sign_params_t* p = (sign_params_t*)p_calloc(sizeof(sign_params_t));
  p->single_sign = 1;
  p->positive = 2;  /* undecided; counts as positive */
  for (uint32_t i = 0; i < n; i++) {
    uint32_t v = values[i];
    if (v == 0) p->has_zero = 1;
    // The first value settles the sign, and a zero there counts as positive. After a negative
    // first value, later zeros still fit the single sign, as a negated zero is zero.
    if (p->positive == 2) {
      p->positive = negative(v) ? 0 : 1;
    } else if ((p->positive == 0 && v != 0 && !negative(v)) || (p->positive == 1 && negative(v))) {
      p->single_sign = 0;
    }
  }
  return p;
}

extern "C" uint64_t freq_cost(uint32_t n, const uint32_t* values, uint32_t k) {
  freq_model m;
  build_freq_model(&m, n, values, k);
  huff* h = init_huff(m.histogram);
  // Without a code the cost is the maximum, so choose_codec cannot prefer this codec.
  if (h == nullptr) return UINT64_MAX;
  // The first term charges for storing the model itself and grows with the candidates and the size
  // of the code; the loop then adds the bits of each value.
  uint64_t cost = 4 * ((uint64_t)m.count + 4 * ((uint64_t)h->n + 8 * (uint64_t)h->longest)) + 8936;
  // When every value is a candidate, the extra symbol never occurs and may have no entry, so its
  // length is looked up only if it is mapped.
  uint32_t other = h->symbol_map[m.count];
  uint64_t other_bits = (other == P_NONE ? 0 : h->lengths[other]) + m.width + (m.non_negative ? 0 : 1);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t j = candidate_of(m.candidates, m.count, values[i]);
    cost += j < m.count ? h->lengths[h->symbol_map[j]] : other_bits;
  }
  rm_huff(h);
  return cost;
}

extern "C" uint64_t gamma_cost(const uint32_t* values, uint32_t n) {
  sign_params_t* p = sign_params(values, n);
  uint64_t sign = p->single_sign ? 0 : 1;
  // sign_params hands out an unshared record, so it can be freed directly without release_sign.
  p_free(p);
  uint64_t cost = 12;
  for (uint32_t i = 0; i < n; i++) cost += 1 + 2 * (uint64_t)floor_log2(magnitude(values[i])) + sign;
  return cost;
}

extern "C" uint64_t delta_cost(const uint32_t* values, uint32_t n) {
  sign_params_t* p = sign_params(values, n);
  uint64_t sign = p->single_sign ? 0 : 1;
  p_free(p);
  uint64_t cost = 12;
  for (uint32_t i = 0; i < n; i++) {
    uint64_t a = floor_log2(magnitude(values[i]));
    // This is the length put_delta gives: for magnitude 5, a = 2 and the length 3 costs 1 + 2 bits
    // in gamma, so 1 + 2 + 2 = 5 bits.
    cost += 1 + a + 2 * (uint64_t)floor_log2((uint32_t)(a + 1)) + sign;
  }
  return cost;
}

extern "C" codec_o* choose_codec(const uint32_t* values, uint32_t n, uint32_t allow_freq) {
  fixed_params_t* fixed = fixed_params(values, n);
  uint32_t best = CODEC_FIXED;
  uint32_t best_k = 0;
  // An empty sequence has no cost per value to compare, so it stays with the fixed codec and
  // avoids a division by zero.
  if (n > 0) {
    double ratio = (double)fixed_cost(fixed, values, n) / n;
    double r = (double)gamma_cost(values, n) / n;
    // The comparisons are strict, so on a tie the earlier candidate wins, in the order fixed,
    // gamma, delta, frequent values. Four equal values cost 4 bits under fixed, since all are the
    // escape.
    if (r < ratio) {
      ratio = r;
      best = CODEC_GAMMA;
    }
    r = (double)delta_cost(values, n) / n;
    if (r < ratio) {
      ratio = r;
      best = CODEC_DELTA;
    }
    if (allow_freq) {
      // Just these two candidate counts are tried, and each trial builds a whole model and code,
      // so the winner's k is kept to rebuild its parameters below.
      for (uint32_t k : {2u, 5u}) {
        r = (double)freq_cost(n, values, k) / n;
        if (r < ratio) {
          ratio = r;
          best = CODEC_FREQ;
          best_k = k;
        }
      }
    }
  }
  codec_o* c;
  switch (best) {
    case CODEC_FIXED:
      c = init_codec_fixed();
      // Ownership of the fixed parameters passes to the codec, hence the early return; the other
      // cases reach the p_free at the end.
      c->params = fixed;
      return c;
    case CODEC_FREQ:
      c = init_codec_freq();
      c->params = freq_params(n, values, best_k);
      break;
    default: {
      c = best == CODEC_GAMMA ? init_codec_gamma() : init_codec_delta();
      sign_params_t* p = sign_params(values, n);
      // The codec becomes the holder of the fresh record, raising its count from 0 to 1, which
      // release_sign still treats as the last reference.
      if (p->owner == 0) p->ref_count++;
      c->params = p;
      break;
    }
  }
  p_free(fixed);
  return c;
}

/*
** The bit functions of the codecs: numbers most significant bit first,
** bit i in byte i / 8 under 128 >> (i mod 8). Readers see zero bits beyond
** the array's bytes; writers grow it as set_bitarr does.
*/
#include "codec_o.h"

namespace {

/* Room for bit last; the bit count raised past it. */
void reach_bit(bitarr* b, uint64_t last) {
  uint64_t byte = last / 8;
  if (byte >= b->byte_count) {
    // Growth takes the larger of the exact need and 1.3 times the old size, so a run of short
    // appends does not resize each time: with 10 bytes, bit 80 needs 11 and gets 13.
    uint64_t grown = (uint64_t)(1.3 * (double)b->byte_count);
    uint64_t need = byte + 1 > grown ? byte + 1 : grown;
    resize_bitarr(b, need > UINT32_MAX ? UINT32_MAX : (uint32_t)need);
  }
  uint64_t count = last + 1;
  if (count > b->bit_count) b->bit_count = count > UINT32_MAX ? UINT32_MAX : (uint32_t)count;
}

inline void set_bit(bitarr* b, uint64_t i, uint32_t v) {
  uint8_t mask = (uint8_t)(128 >> (i % 8));
  if (v)
    b->bytes[i / 8] |= mask;
  else
    b->bytes[i / 8] &= (uint8_t)~mask;
}

uint32_t floor_log2(uint32_t x) { return bit_count_of(x) - 1; }

}  // namespace

extern "C" void put_bits(bitarr* b, uint32_t pos, uint32_t m, uint32_t value) {
  // A zero width has to leave before reach_bit, since pos + m - 1 would then name the bit before
  // pos.
  if (m == 0) return;
  if (m > 32) m = 32;
  reach_bit(b, (uint64_t)pos + m - 1);
  /* A byte at a time: the bits that fit in the current byte replace its
  ** bits at that place. */
  uint64_t at = pos;
  while (m > 0) {
    uint32_t room = 8 - (uint32_t)(at % 8);
    uint32_t take = room < m ? room : m;
    uint32_t shift = room - take;
    uint32_t ones = (1u << take) - 1;
    // The highest bits still unwritten come first, and bits of value above m are masked off. With
    // pos 6, m 4 and value 11 (1011), byte 0 takes 10 at shift 0 and byte 1 takes 11 at shift 6.
    uint32_t bits = (uint32_t)((uint64_t)value >> (m - take)) & ones;
    uint8_t* byte = &b->bytes[at / 8];
    *byte = (uint8_t)((*byte & ~(ones << shift)) | (bits << shift));
    m -= take;
    at += take;
  }
}

extern "C" uint32_t get_bits(const bitarr* b, uint32_t pos, uint32_t m) {
  if (m == 0) return 0;
  if (m > 32) m = 32;
  uint64_t first = pos / 8;
  uint64_t last = ((uint64_t)pos + m - 1) / 8;
  if (last < b->byte_count) {
    /* At most five bytes hold the m bits. */
    uint64_t word = 0;
    for (uint64_t i = first; i <= last; i++) word = (word << 8) | b->bytes[i];
    // Bits of the last byte that follow the wanted ones: pos 6 and m 4 read bytes 0 and 1, so 16 -
    // 10 = 6 bits are shifted out. The mask treats 32 apart because 1u << 32 is undefined.
    uint32_t tail = (uint32_t)(8 * (last + 1) - ((uint64_t)pos + m));
    return (uint32_t)((word >> tail) & (m == 32 ? 0xFFFFFFFFu : ((1u << m) - 1)));
  }
  uint32_t v = 0;
  // A range that runs past the stored bytes is read bit by bit, so that get_bitarr supplies the
  // zeros.
  for (uint32_t i = 0; i < m; i++) v = (v << 1) | get_bitarr(b, (uint64_t)pos + i);
  return v;
}

extern "C" uint32_t get_bits_sgn(const bitarr* b, uint32_t pos, uint32_t m, uint32_t is_signed) {
  if (!is_signed) return get_bits(b, pos, m);
  if (m < 2) return 0;
  uint32_t sign = get_bitarr(b, pos);
  uint32_t magnitude = get_bits(b, pos + 1, m - 1);
  return sign ? 0u - magnitude : magnitude;
}

extern "C" uint32_t put_unary_bits(bitarr* b, uint32_t pos, uint32_t m) {
  if (m == 0) return 0;
  reach_bit(b, (uint64_t)pos + m - 1);
  for (uint32_t i = 0; i + 1 < m; i++) set_bit(b, (uint64_t)pos + i, 1);
  // The closing zero is written out, as the place may still hold a one from earlier use.
  set_bit(b, (uint64_t)pos + m - 1, 0);
  return m;
}

extern "C" uint32_t put_gamma(bitarr* b, uint32_t pos, uint32_t x) {
  if (x == 0) return 0;
  // For x = 5, k is 2: the unary part is 110 and the rest 5 - 4 = 01, five bits in all. Zero has
  // no code and returns 0.
  uint32_t k = floor_log2(x);
  put_unary_bits(b, pos, k + 1);
  put_bits(b, pos + k + 1, k, x - (1u << k));
  return 2 * k + 1;
}

extern "C" uint32_t get_gamma(const bitarr* b, uint32_t pos, uint32_t* length) {
  uint32_t k = 0;
  /* More than 31 ones cannot start a u32 code. */
  while (k < 32 && get_bitarr(b, (uint64_t)pos + k)) k++;
  if (length) *length = 2 * k + 1;
  if (k >= 32) return 0;
  uint32_t r = get_bits(b, pos + k + 1, k);
  return (1u << k) + r;
}

extern "C" uint32_t put_delta(bitarr* b, uint32_t pos, uint32_t x) {
  if (x == 0) return 0;
  uint32_t L = floor_log2(x) + 1;
  uint32_t g = put_gamma(b, pos, L);
  // Only the low L - 1 bits of x are stored, because L already implies the leading one; put_bits
  // drops it. For x = 5, L = 3 goes out as gamma 101, then 01 follows.
  put_bits(b, pos + g, L - 1, x);
  return g + L - 1;
}

extern "C" uint32_t get_delta(const bitarr* b, uint32_t pos, uint32_t* length) {
  uint32_t g = 0;
  uint32_t L = get_gamma(b, pos, &g);
  if (L == 0 || L > 32) {
    if (length) *length = g;
    return 0;
  }
  uint32_t r = get_bits(b, pos + g, L - 1);
  if (length) *length = g + L - 1;
  return (uint32_t)((1ull << (L - 1)) + r);
}

extern "C" double min_ratio_hist(const uint32_t* h, uint32_t n) {
  double best = 100000000.0;
  for (uint32_t i = 1; i < n; i++) {
    if (h[i] == 0) continue;
    double r = (double)h[i] / (double)i;
    if (r < best) best = r;
  }
  return best;
}

extern "C" double mean_ratio_hist(const uint32_t* h, uint32_t n) {
  double m = 0.0;
  uint32_t k = 0;
  for (uint32_t i = 1; i < n; i++) {
    if (h[i] == 0) continue;
    double r = (double)h[i] / (double)i;
    k++;
    // Running mean over the non-empty entries: ratios 2 and 4 give 2, then 4/2 + 2 * 1/2 = 3.
    // Index 0 is left out, as it would be the divisor.
    m = r / k + m * (k - 1) / k;
  }
  return m;
}

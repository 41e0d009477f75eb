/*
** Integer-sequence codecs: objects that write one integer as a variable
** number of bits into a bit array and read it back, and choose_codec, which
** picks the cheapest of the five for a sequence. The bit functions below
** read and write numbers most significant bit first; readers see zero bits
** beyond the array's bytes and writers grow it as set_bitarr does.
*/
#ifndef PM_CODEC_O_H
#define PM_CODEC_O_H

#include <stdint.h>

#include "containers.h"
#include "huff.h"
#include "lset.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CODEC_FIXED 99993u
#define CODEC_FREQ 99994u
#define CODEC_DELTA 38344u
#define CODEC_GAMMA 38384344u
#define CODEC_HUFF 181818u

typedef struct codec_o codec_o;

struct codec_o {
  uint32_t ref_count;
  void (*write)(codec_o* c, vstream* vs);
  void (*read)(codec_o* c, vstream* vs);
  uint64_t (*flatSize)(codec_o* c);
  uint64_t (*bitSize)(codec_o* c);
  uint32_t (*encode)(codec_o* c, bitarr* b, uint32_t pos, uint32_t value);
  uint32_t (*decode)(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits);
  uint32_t (*encodeInt)(codec_o* c, bitarr* b, uint32_t pos, int32_t value);
  int32_t (*decodeInt)(codec_o* c, const bitarr* b, uint32_t pos, uint32_t* bits);
  void (*release)(codec_o* c, uint32_t owner);
  codec_o* (*getKept)(codec_o* c);
  uint32_t (*one)(codec_o* c);
  void* params;
  uint32_t id;  /* 100000000 in an empty codec */
  uint64_t (*flatten)(codec_o* c, void* block);
};

typedef struct fixed_params_t {
  uint32_t non_negative;  /* 1: no value is negative */
  uint32_t escape;        /* the most frequent value; 100000000 for none */
  uint32_t width;         /* bits */
} fixed_params_t;

typedef struct freq_params_t {
  uint32_t reserved;     /* 0 */
  uint32_t origin;       /* 1 built from values, 2 read from a file */
  uint32_t count;        /* candidates c */
  uint32_t* candidates;  /* c frequent values */
  huff* code;            /* over the symbols 0 to c */
  uint32_t non_negative;
  uint32_t width;        /* bits of the values that are not candidates */
} freq_params_t;

typedef struct sign_params_t {
  uint32_t ref_count;
  uint32_t owner;
  uint8_t has_zero;     /* 1 when some value is 0 */
  uint8_t single_sign;  /* 1 when no two non-zero values differ in sign */
  uint8_t positive;     /* non-zero: the sign is positive */
} sign_params_t;

/* ---- bit functions ------------------------------------------------------- */

/* The binary digits of x; 1 for 0. */
static inline uint32_t bit_count_of(uint32_t x) {
  uint32_t n = 1;
  while (x > 1) {
    x >>= 1;
    n++;
  }
  return n;
}

/* m - 1 one bits and a zero bit; m. */
uint32_t put_unary_bits(bitarr* b, uint32_t pos, uint32_t m);
/* The m (at most 32) low bits of value. */
void put_bits(bitarr* b, uint32_t pos, uint32_t m, uint32_t value);
uint32_t get_bits(const bitarr* b, uint32_t pos, uint32_t m);
/* Signed: a sign bit, then m - 1 bits of magnitude (m below 2 gives 0). */
uint32_t get_bits_sgn(const bitarr* b, uint32_t pos, uint32_t m, uint32_t is_signed);
/* x >= 1; the bits written. */
uint32_t put_gamma(bitarr* b, uint32_t pos, uint32_t x);
uint32_t get_gamma(const bitarr* b, uint32_t pos, uint32_t* length);
uint32_t put_delta(bitarr* b, uint32_t pos, uint32_t x);
uint32_t get_delta(const bitarr* b, uint32_t pos, uint32_t* length);

/* ---- codecs ---------------------------------------------------------------- */

/* An empty codec: no operations, no parameters, id 100000000. */
codec_o* init_codec_o(void);
codec_o* init_codec_fixed(void);
codec_o* init_codec_freq(void);
codec_o* init_codec_delta(void);
codec_o* init_codec_gamma(void);
codec_o* init_codec_huff(void);
/* A Huffman codec over h, which it then owns. */
codec_o* huff_to_codec(huff* h);
/* The codec id and the codec's parameters; NULL after the ERROR "ADD
** MESSAGE." for an unknown id. */
codec_o* read_codec_o(vstream* vs);
/* A new codec with parameters built from the values. */
codec_o* choose_codec(const uint32_t* values, uint32_t n, uint32_t allow_freq);

fixed_params_t* fixed_params(const uint32_t* values, uint32_t n);
freq_params_t* freq_params(uint32_t n, const uint32_t* values, uint32_t k);
sign_params_t* sign_params(const uint32_t* values, uint32_t n);
uint64_t freq_cost(uint32_t n, const uint32_t* values, uint32_t k);
uint64_t delta_cost(const uint32_t* values, uint32_t n);
uint64_t gamma_cost(const uint32_t* values, uint32_t n);

/* The smallest h[i] / i over 1 <= i < n with h[i] != 0 (100000000.0 when
** none) and the running mean of those ratios (0.0 when none). */
double min_ratio_hist(const uint32_t* h, uint32_t n);
double mean_ratio_hist(const uint32_t* h, uint32_t n);

#ifdef __cplusplus
}
#endif
#endif /* PM_CODEC_O_H */

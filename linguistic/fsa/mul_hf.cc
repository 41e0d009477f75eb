// mul_hf: the coded automaton built from any automaton, its position
// table, the stored form with the reader's full decode, the flat copy and
// the FSOBJECT slots that decode transitions one after the other.
#include "mul_hf.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "fsa_stored.h"
#include "fsobject_codec.h"
#include "p_error.h"
#include "p_track.h"
#include "tool_options.h"

namespace {

// Packs an automaton into one bit string: for each state its type, then for each transition one
// label per tape and the target as a signed distance from the state, each field through its own
// codec. No transition count is stored, so a state ends where the next one starts, and the
// position table of nb_states + 1 entries is needed for every access. fso_to_mul_hf_buff builds
// the string and the table; read_mul_hf accepts a stored one only after decoding it completely.
// The FSOBJECT slots share the record through storage and keep their progress in the caller's
// iterator.
const uint64_t kNoPos = ~(uint64_t)0;

// Zero counts as one bit, so no entry ever has width 0; 5 gives 3.
uint32_t bit_length(uint64_t x) {
  uint32_t n = 1;
  while (x > 1) {
    x >>= 1;
    n++;
  }
  return n;
}

// floor(i x slope); kNoPos when it is not a bit position.
uint64_t linear_base(uint32_t i, double slope) {
  double d = floor((double)i * slope);
  // Written as a negated test so that NaN is refused together with negative values. The upper
  // limit is the largest position that fits 32 bits.
  if (!(d >= 0.0) || d > 4294967295.0) return kNoPos;
  return (uint64_t)d;
}

// Signed entries are a sign bit followed by the magnitude, not two's complement: -5 in width 4 is
// stored as 1, then 101.
void put_entry(bitarr* b, uint64_t at, uint32_t width, uint32_t is_signed, int64_t v) {
  if (is_signed) {
    put_bits(b, (uint32_t)at, 1, v < 0 ? 1 : 0);
    if (width > 1) put_bits(b, (uint32_t)at + 1, width - 1, (uint32_t)(v < 0 ? -v : v));
  } else {
    put_bits(b, (uint32_t)at, width, (uint32_t)v);
  }
}

int64_t get_entry(const bitarr* b, uint64_t at, uint32_t width, uint32_t is_signed) {
  if (!is_signed) return get_bits(b, (uint32_t)at, width);
  // A signed entry of width 1 has no room for a magnitude and reads as 0. The builder does not
  // make such entries, but a file may hold them.
  int64_t mag = width > 1 ? get_bits(b, (uint32_t)at + 1, width - 1) : 0;
  return get_bits(b, (uint32_t)at, 1) ? -mag : mag;
}

// One field decoded at *pos, never past end; 0 when the codec took no bits
// or ran past the state.
int take(codec_o* c, const bitarr* b, uint64_t* pos, uint64_t end, uint32_t* value) {
  // The codec is null when a flat copy had to leave it out; the field then counts as undecodable.
  if (c == nullptr) return 0;
  uint32_t bits = 0;
  *value = c->decode(c, b, (uint32_t)*pos, &bits);
  // A codec that takes no bits is refused because loops such as the one in decodes_whole would
  // never advance. On failure *pos stays where it was, while *value may already be overwritten.
  if (bits == 0 || *pos + bits > end) return 0;
  *pos += bits;
  return 1;
}
// The signed value is returned modulo 2^32, so that adding it to a state number wraps to the right
// target: state 5 with -2 gives 5 + 4294967294 = 3.
int take_signed(codec_o* c, const bitarr* b, uint64_t* pos, uint64_t end, uint32_t* value) {
  if (c == nullptr) return 0;
  uint32_t bits = 0;
  *value = (uint32_t)c->decodeInt(c, b, (uint32_t)*pos, &bits);
  if (bits == 0 || *pos + bits > end) return 0;
  *pos += bits;
  return 1;
}

// One reference, on the decoding-ready form of c (c itself released when
// that is another codec).
codec_o* kept(codec_o* c) {
  // Takes over the caller's codec: c may be gone afterwards, so only the returned pointer may be
  // used. Null passes through, which lets the builder test all its codecs in one place.
  if (c == nullptr) return nullptr;
  codec_o* k = c->getKept ? c->getKept(c) : c;
  if (k != c) c->release(c, 0);
  k->ref_count++;
  return k;
}

void release_codec(codec_o* c) {
  if (c != nullptr && c->release != nullptr) c->release(c, 0);
}

}  // namespace

// ---- the position table ----------------------------------------------------

extern "C" void free_positions_mul_hf(mul_hf_positions* p) {
  if (p == nullptr) return;
  p_free(p->params);
  rm_bitarr(p->entries);
  p_free(p);
}

// Chooses the cheapest of three forms for the values: plain numbers, distances above a line, or
// signed distances around a line. With slope 10 the values 0, 12, 21, 33 leave 0, 2, 1, 3, so 2
// bits each do instead of the 6 that 33 needs. Entries share one width, which lets
// state_pos_mul_hf reach entry i without reading the others.
extern "C" mul_hf_positions* build_positions_mul_hf(const uint32_t* v, uint32_t n) {
  uint32_t direct = 1;
  for (uint32_t i = 0; i < n; i++) direct = v[i] && bit_length(v[i]) > direct ? bit_length(v[i]) : direct;
  // A linear form's width, 0 when it cannot hold the residuals.
  auto linear = [&](double slope, bool allow_negative, uint32_t* is_signed) -> uint32_t {
    uint64_t largest = 0;
    bool negative = false;
    for (uint32_t i = 0; i < n; i++) {
      uint64_t base = linear_base(i, slope);
      if (base == kNoPos) return 0;
      int64_t r = (int64_t)v[i] - (int64_t)base;
      if (r < 0 && !allow_negative) return 0;
      negative |= r < 0;
      uint64_t mag = r < 0 ? (uint64_t)-r : (uint64_t)r;
      if (mag > largest) largest = mag;
    }
    // The sign costs one more bit, but only when some residual really is negative.
    uint32_t width = bit_length(largest) + (negative ? 1 : 0);
    *is_signed = negative;
    // An entry is written as at most 32 bits, so a wider form is reported as unusable. A negative
    // residual of magnitude 4294967295 would need 33.
    return width > 32 ? 0 : width;
  };
  double up_slope = min_ratio_hist(v, n), mean_slope = mean_ratio_hist(v, n);
  uint32_t up_signed = 0, mean_signed = 0;
  uint32_t up = linear(up_slope, false, &up_signed);
  uint32_t mean = linear(mean_slope, true, &mean_signed);
  uint64_t direct_cost = (uint64_t)direct * n;
  // An unusable form gets the largest possible cost, so it loses or at best ties against the plain
  // form.
  uint64_t up_cost = up ? (uint64_t)up * n : ~(uint64_t)0;
  uint64_t mean_cost = mean ? (uint64_t)mean * n : ~(uint64_t)0;
  mul_hf_positions* p = (mul_hf_positions*)p_calloc(sizeof(mul_hf_positions));
  p->reserved = FSO_NONE;
  p->count = n;
  // Ties go to the plain form, which needs no slope. It is also what remains when neither line is
  // usable.
  if (direct_cost <= up_cost && direct_cost <= mean_cost) {
    p->width = direct;
  } else {
    p->kind = 1;
    p->param_count = 1;
    p->params = (double*)p_calloc(sizeof(double));
    // The signed form has to be strictly cheaper than the unsigned one to be taken.
    bool take_mean = up_cost > mean_cost;
    p->params[0] = take_mean ? mean_slope : up_slope;
    p->width = take_mean ? mean : up;
    p->is_signed = take_mean ? mean_signed : 0;
  }
  p->entries = init_bitarr((uint32_t)((uint64_t)n * p->width + 8));
  for (uint32_t i = 0; i < n; i++) {
    // The base must come from the same linear_base that state_pos_mul_hf uses; any difference in
    // rounding would shift the decoded position.
    int64_t r = p->kind == 0 ? (int64_t)v[i] : (int64_t)v[i] - (int64_t)linear_base(i, p->params[0]);
    put_entry(p->entries, (uint64_t)i * p->width, p->width, p->is_signed, r);
  }
  return p;
}

extern "C" uint64_t state_pos_mul_hf(const mul_hf* m, uint32_t i) {
  const mul_hf_positions* p = m->positions;
  // A record fresh from init_mul_hf has no table yet. The last valid index is nb_states, whose
  // entry is the end of the last state.
  if (p == nullptr || i >= p->count) return kNoPos;
  int64_t entry = get_entry(p->entries, (uint64_t)i * p->width, p->width, p->is_signed);
  if (p->kind == 0) return (uint64_t)entry;
  uint64_t base = linear_base(i, p->params[0]);
  // The sum of base and residual may fall below zero with values from a file. In a sound table,
  // slope 10, index 3 and residual 3 give 33.
  if (base == kNoPos || (int64_t)base + entry < 0) return kNoPos;
  return (uint64_t)((int64_t)base + entry);
}

// ---- records -----------------------------------------------------------------

extern "C" mul_hf* init_mul_hf(uint32_t dimension) {
  mul_hf* m = (mul_hf*)p_calloc(sizeof(mul_hf));
  m->props = init_props_fso(dimension);
  m->dimension = dimension;
  // At least one slot is allocated even for dimension 0. The zeroed arrays let free_mul_hf tell
  // which entries were filled, so it can take a record abandoned halfway.
  m->label_codecs = (codec_o**)p_calloc((uint32_t)(sizeof(codec_o*) * (dimension ? dimension : 1)));
  m->alphabets = (alph_o**)p_calloc((uint32_t)(sizeof(alph_o*) * (dimension ? dimension : 1)));
  m->alph_cache = (alph_o**)p_calloc((uint32_t)(sizeof(alph_o*) * (dimension ? dimension : 1)));
  m->marker = MUL_HF_MARKER;
  return m;
}

// Gives back the one reference the record holds on each codec and alphabet, then frees the tables.
// It does not look at ref_count; that is left to callers such as release_slot.
extern "C" void free_mul_hf(mul_hf* m) {
  if (m == nullptr) return;
  for (uint32_t t = 0; t < m->dimension; t++) {
    release_codec(m->label_codecs[t]);
    if (m->alphabets[t]) m->alphabets[t]->ops.release(m->alphabets[t], m->owner);
    if (m->alph_cache[t]) m->alph_cache[t]->ops.release(m->alph_cache[t], m->owner);
  }
  release_codec(m->type_codec);
  release_codec(m->target_codec);
  free_positions_mul_hf(m->positions);
  rm_bitarr(m->bits);
  rm_props_fso(m->props);
  p_free(m->label_codecs);
  p_free(m->alphabets);
  p_free(m->alph_cache);
  p_free(m);
}

// Codes the states in order, noting the bit at which each starts, and returns null after a report
// when some value has no code. The codecs are chosen beforehand from the whole automaton, so src
// must not change during the call.
extern "C" mul_hf* fso_to_mul_hf_buff(FSOBJECT* src) {
  if (log_calls) p_fputs("fso_to_mul_hf_buff(FSO)\n", p_stderr());
  uint32_t dim = src->spaceDim(src);
  // An unknown state count is treated as an empty automaton.
  uint32_t n = src->nb_states == FSO_NONE ? 0 : src->nb_states;
  mul_hf* m = init_mul_hf(dim);
  for (uint32_t t = 0; t < dim; t++) {
    alph_o* a = src->getAlph ? src->getAlph(src, t) : nullptr;
    if (a != nullptr && a->type_id == ALP_ASCII) {
      codec_o* c = huff_to_codec(label_huff_fso(src, t));
      // get_alph later recognises a byte tape by this id alone, because no alphabet is kept for
      // byte and integer tapes.
      c->id = CODEC_HUFF;
      m->label_codecs[t] = kept(c);
    } else {
      iarr* labels = init_iarr(16);
      uint32_t count = labels_fso(labels, src, t);
      m->label_codecs[t] = kept(choose_codec(labels->data, count, 1));
      rm_iarr(labels);
    }
    if (a != nullptr && a->type_id != ALP_ASCII && a->type_id != ALP_INT) {
      m->alphabets[t] = a;
      // The record shares the alphabet with src; free_mul_hf gives this reference back.
      hold_ref(&a->ref_count, a->owner);
    }
  }
  m->target_codec = kept(target_codec_fso(src));
  m->type_codec = kept(type_codec_fso(src));
  bitarr* bits = init_bitarr(1024);
  std::vector<uint32_t> pos(n + 1);
  std::vector<uint32_t> labels(dim ? dim : 1);
  uint64_t at = 0;
  bool ok = m->type_codec != nullptr && m->target_codec != nullptr;
  for (uint32_t t = 0; t < dim; t++) ok &= m->label_codecs[t] != nullptr;
  void* it = src->getTransX(src);
  for (uint32_t s = 0; s < n && ok; s++) {
    pos[s] = (uint32_t)at;
    uint32_t w = m->type_codec->encode(m->type_codec, bits, (uint32_t)at, src->stateType(src, s));
    // An encoder that wrote no bits had no code for the value, which ends the whole conversion.
    ok = w > 0;
    at += w;
    for (void* x = src->firstTransX(src, it, s); x != nullptr && ok; x = src->nextTransX(src, x)) {
      for (uint32_t t = 0; t < dim && ok; t++) {
        w = m->label_codecs[t]->encode(m->label_codecs[t], bits, (uint32_t)at, src->labelX(src, x, t));
        ok = w > 0;
        at += w;
      }
      // The target is coded relative to its state: from state 5 to state 3 it is -2. The unsigned
      // subtraction wraps and the cast restores the sign.
      w = m->target_codec->encodeInt(m->target_codec, bits, (uint32_t)at, (int32_t)(src->targetX(src, x) - s));
      ok = ok && w > 0;
      at += w;
      // Positions are kept in 32 bits, so coding stops once the bit count outgrows them.
      ok = ok && at < 0xFFFFFFFFull;
    }
  }
  src->freeTransX(src, it);
  // The bit array does not belong to m yet and has to be removed separately.
  if (!ok) {
    rm_bitarr(bits);
    free_mul_hf(m);
    p_report(0, "The automaton cannot be coded: a value of it has no code.");
    return nullptr;
  }
  // The extra entry closes the last state; without it that state would have no end.
  pos[n] = (uint32_t)at;
  // the storage trimmed to the bits used
  uint32_t keep_bytes = (uint32_t)(at / 8 + 1);
  // With 16 bits used, 3 bytes are kept, so the array is never empty. The byte count matters
  // later: write_mul_hf stores this array and the flat copy is sized by it.
  if (keep_bytes < bits->byte_count) {
    uint8_t* trimmed = (uint8_t*)p_alloc(keep_bytes);
    memcpy(trimmed, bits->bytes, keep_bytes);
    p_free(bits->bytes);
    bits->bytes = trimmed;
    bits->byte_count = keep_bytes;
  }
  m->bits = bits;
  m->positions = build_positions_mul_hf(pos.data(), n + 1);
  m->nb_states = n;
  m->nb_transitions = src->nb_transitions;
  copy_props_fso(m->props, src->props(src));
  return m;
}

// ---- the stored form ---------------------------------------------------------

extern "C" void write_mul_hf(vstream* vs, mul_hf* m) {
  // read_mul_hf and read_positions take the fields in exactly this order, so a change here needs
  // the same change there. The record must be complete: codecs, bits and positions are used
  // without a test for null.
  write_u32_fs(vs, T_MUL_HF);
  write_u32_fs(vs, MUL_HF_VERSION);
  write_u32_fs(vs, m->dimension);
  write_props_fso(vs, m->props);
  write_u32_fs(vs, 0);
  write_u32_fs(vs, m->nb_states);
  write_u32_fs(vs, m->nb_transitions);
  write_bitarr(vs, m->bits);
  m->type_codec->write(m->type_codec, vs);
  for (uint32_t t = 0; t < m->dimension; t++) m->label_codecs[t]->write(m->label_codecs[t], vs);
  m->target_codec->write(m->target_codec, vs);
  const mul_hf_positions* p = m->positions;
  write_u32_fs(vs, 0);
  write_u32_fs(vs, p->kind);
  write_u32_fs(vs, p->param_count);
  for (uint32_t k = 0; k < p->param_count; k++) {
    // The slope travels as its raw 64 bits, low word first, so it comes back exactly and yields
    // the same bases.
    uint64_t w;
    memcpy(&w, &p->params[k], 8);
    write_u32_fs(vs, (uint32_t)w);
    write_u32_fs(vs, (uint32_t)(w >> 32));
  }
  write_u32_fs(vs, p->count);
  write_u32_fs(vs, p->width);
  write_u32_fs(vs, p->is_signed);
  write_bitarr(vs, p->entries);
  write_u32_fs(vs, MUL_HF_MARKER);
  for (uint32_t t = 0; t < m->dimension; t++) {
    // Byte and integer tapes are marked as having no alphabet too; get_alph makes theirs again
    // after reading.
    if (m->alphabets[t] == nullptr) {
      write_u32_fs(vs, FSO_NONE);
    } else {
      write_u32_fs(vs, 1);
      write_alph_o(vs, m->alphabets[t]);
    }
  }
}

static mul_hf_positions* read_positions(vstream* vs) {
  read_u32_fs(vs);
  mul_hf_positions* p = (mul_hf_positions*)p_calloc(sizeof(mul_hf_positions));
  p->reserved = FSO_NONE;
  p->kind = read_u32_fs(vs);
  p->param_count = read_u32_fs(vs);
  // The plain form has no parameter and the linear form exactly one, so the two numbers must be
  // equal.
  if (vs->eof || p->kind > 1 || p->param_count != p->kind) {
    free_positions_mul_hf(p);
    return nullptr;
  }
  if (p->param_count) {
    p->params = (double*)p_calloc(8);
    uint64_t lo = read_u32_fs(vs), hi = read_u32_fs(vs);
    uint64_t w = lo | (hi << 32);
    memcpy(&p->params[0], &w, 8);
  }
  p->count = read_u32_fs(vs);
  p->width = read_u32_fs(vs);
  p->is_signed = read_u32_fs(vs);
  p->entries = vs->eof ? nullptr : read_bitarr(vs);
  // The width is tested before the products that use it. Entries are addressed by 32-bit
  // positions, so count x width must fit 32 bits as well as the array: 100 entries of 7 bits need
  // 700 bits, that is 88 bytes.
  if (p->entries == nullptr || p->width == 0 || p->width > 32 || p->is_signed > 1 ||
      (uint64_t)p->entries->byte_count * 8 < (uint64_t)p->count * p->width ||
      (uint64_t)p->count * p->width > 0xFFFFFFFFull || (p->kind == 1 && !isfinite(p->params[0]))) {
    free_positions_mul_hf(p);
    return nullptr;
  }
  return p;
}

// Every state decodes within its bits: positions in order and inside the
// array, each field taking bits, the transitions ending at the next state,
// every target a state.
static int decodes_whole(const mul_hf* m) {
  // Compared in 64 bits, so that a state count of 4294967295 does not wrap to a table of 0
  // entries.
  if (m->positions->count != (uint64_t)m->nb_states + 1) return 0;
  uint64_t limit = (uint64_t)m->bits->byte_count * 8;
  uint64_t start = state_pos_mul_hf(m, 0);
  if (start != 0) return 0;
  for (uint32_t s = 0; s < m->nb_states; s++) {
    uint64_t end = state_pos_mul_hf(m, s + 1);
    if (end == kNoPos || end < start || end > limit) return 0;
    uint64_t at = start;
    uint32_t v;
    // The type takes at least one bit, so a state whose start equals its end is refused here.
    if (!take(m->type_codec, m->bits, &at, end, &v)) return 0;
    // Each successful take moves the position forward and never past end, so the loop stops
    // exactly at end or fails.
    while (at < end) {
      for (uint32_t t = 0; t < m->dimension; t++)
        if (!take(m->label_codecs[t], m->bits, &at, end, &v)) return 0;
      // The sum wraps, so a distance reaching below state 0 becomes a huge number and fails the
      // same comparison as one beyond the last state.
      if (!take_signed(m->target_codec, m->bits, &at, end, &v) || s + v >= m->nb_states) return 0;
    }
    start = end;
  }
  return 1;
}

extern "C" mul_hf* read_mul_hf(vstream* vs) {
  if (read_u32_fs(vs) != T_MUL_HF) p_report(0, "Incorrect file type.");
  if (read_u32_fs(vs) != MUL_HF_VERSION) {
    p_report(0, "Unknown version.");
    return nullptr;
  }
  const char* bad = "Corrupted coded automaton: its fields do not decode within its bits.";
  uint32_t dim = read_u32_fs(vs);
  // Tested before init_mul_hf, which allocates three arrays of this length.
  if (vs->eof || dim == 0 || !stream_holds(vs, dim, 8)) {
    p_report(0, bad);
    return nullptr;
  }
  mul_hf* m = init_mul_hf(dim);
  // From here on every failure has to pass through this, since m already owns whatever has been
  // read. Null as text adds no report.
  auto fail = [&](const char* text) -> mul_hf* {
    if (text != nullptr) p_report(0, text);
    free_mul_hf(m);
    return nullptr;
  };
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) return fail(nullptr);
  // init_mul_hf made default properties; they are replaced by those from the stream.
  rm_props_fso(m->props);
  m->props = props;
  if (props->tapes != dim) return fail(bad);
  read_u32_fs(vs);
  m->nb_states = read_u32_fs(vs);
  m->nb_transitions = read_u32_fs(vs);
  if (vs->eof || (m->bits = read_bitarr(vs)) == nullptr) return fail(bad);
  if ((m->type_codec = read_codec_o(vs)) == nullptr) return fail(nullptr);
  // The codec is swapped for its decoding-ready form at once, since all later decoding, including
  // the final check, goes through the field.
  m->type_codec = kept(m->type_codec);
  for (uint32_t t = 0; t < dim; t++) {
    if ((m->label_codecs[t] = read_codec_o(vs)) == nullptr) return fail(nullptr);
    m->label_codecs[t] = kept(m->label_codecs[t]);
  }
  if ((m->target_codec = read_codec_o(vs)) == nullptr) return fail(nullptr);
  m->target_codec = kept(m->target_codec);
  if (vs->eof || (m->positions = read_positions(vs)) == nullptr) return fail(bad);
  m->marker = read_u32_fs(vs);
  for (uint32_t t = 0; t < dim; t++) {
    uint32_t mark = read_u32_fs(vs);
    if (vs->eof) return fail(bad);
    if (mark == FSO_NONE) continue;
    if ((m->alphabets[t] = read_alph_o(vs)) == nullptr) return fail(nullptr);
    m->alphabets[t]->ref_count++;
  }
  // This has to come last, as it needs codecs, bits and positions together. decode_at relies on
  // it: it does not compare targets with the state count again.
  if (!decodes_whole(m)) return fail(bad);
  return m;
}

// ---- flat copies ---------------------------------------------------------------

static uint64_t codec_flat(codec_o* c) { return c != nullptr && c->flatSize != nullptr ? c->flatSize(c) : 0; }

// Gives the room that mul_hf_to_buff may use, piece by piece with allowances for alignment, so a
// piece added there must be counted here too. A codec without a size is reported, but the sum is
// still returned.
extern "C" uint64_t mem_size_mul_hf(mul_hf* m) {
  uint64_t n = round4_fs(sizeof(mul_hf)) + props_flat_size_fs(m->props);
  n += round4_fs(sizeof(bitarr)) + round4_fs(m->bits ? m->bits->byte_count : 0);
  uint64_t type = codec_flat(m->type_codec);
  if (m->type_codec != nullptr && type == 0) p_report(0, "Incomplete memory information.");
  n += round4_fs(type) + 8 * (uint64_t)m->dimension;
  for (uint32_t t = 0; t < m->dimension; t++) {
    uint64_t c = codec_flat(m->label_codecs[t]);
    if (m->label_codecs[t] != nullptr && c == 0) p_report(0, "Incomplete memory information");
    n += round4_fs(c) + 8;  // 8: the codec's start aligned for its own pointers
  }
  n += round4_fs(codec_flat(m->target_codec)) + 8;
  if (m->positions != nullptr)
    n += round4_fs(sizeof(mul_hf_positions)) + 8 * (uint64_t)m->positions->param_count + round4_fs(sizeof(bitarr)) +
         round4_fs(m->positions->entries->byte_count);
  n += 8 * (uint64_t)m->dimension;
  for (uint32_t t = 0; t < m->dimension; t++)
    if (m->alphabets[t] != nullptr) n += round4_fs(size_alph_o_buff(m->alphabets[t])) + 4;
  return n + 64;  // the 8-byte starts of the pieces that hold pointers
}

// A codec placed at the next multiple of 8 (its parameters hold pointers);
// one that cannot be flattened is reported and left out, and the copy then
// decodes nothing through it.
static codec_o* flat_codec(flat_buf* b, codec_o* c) {
  if (c == nullptr) return nullptr;
  flat_align8_fs(b);
  if (c->flatten == nullptr) {
    p_report(0, "ADD MESSAGE.");
    return nullptr;
  }
  codec_o* copy = (codec_o*)(b->base + b->at);
  b->at = round4_fs(b->at + c->flatten(c, copy));
  // The copied bytes include the original's reference count, which means nothing for the copy.
  copy->ref_count = 1;
  return copy;
}

static bitarr* flat_bits(flat_buf* b, const bitarr* bits) {
  flat_align8_fs(b);
  bitarr* copy = (bitarr*)(b->base + b->at);
  b->at += bitarr_to_buff(copy, bits);
  return copy;
}

// The copy keeps no alphabet references: the flat forms that follow its
// record are not alphabet objects, and a byte or integer tape is handed its
// alphabet again on demand.
extern "C" uint64_t mul_hf_to_buff(mul_hf* m, void* buffer) {
  // Copies the record first and then replaces its pointers one after the other by addresses inside
  // buffer. These are absolute, so the finished block cannot simply be moved elsewhere.
  flat_buf b = {(char*)buffer, 0};
  mul_hf* c = (mul_hf*)flat_put_fs(&b, m, sizeof(mul_hf));
  c->owner = FSA_FLAT_KEEP;
  c->props = flat_props_fs(&b, m->props);
  c->bits = flat_bits(&b, m->bits);
  c->type_codec = flat_codec(&b, m->type_codec);
  flat_align8_fs(&b);
  // The pointer array gets its place before the codecs, which are laid down behind it while it is
  // being filled.
  c->label_codecs = (codec_o**)flat_put_fs(&b, nullptr, sizeof(codec_o*) * (uint64_t)m->dimension);
  for (uint32_t t = 0; t < m->dimension; t++) c->label_codecs[t] = flat_codec(&b, m->label_codecs[t]);
  c->target_codec = flat_codec(&b, m->target_codec);
  flat_align8_fs(&b);
  c->positions = (mul_hf_positions*)flat_put_fs(&b, m->positions, sizeof(mul_hf_positions));
  flat_align8_fs(&b);
  c->positions->params = (double*)flat_put_fs(&b, m->positions->params, 8 * (uint64_t)m->positions->param_count);
  c->positions->entries = flat_bits(&b, m->positions->entries);
  flat_align8_fs(&b);
  c->alphabets = (alph_o**)flat_put_fs(&b, nullptr, sizeof(alph_o*) * (uint64_t)m->dimension);
  flat_align8_fs(&b);
  c->alph_cache = (alph_o**)flat_put_fs(&b, nullptr, sizeof(alph_o*) * (uint64_t)m->dimension);
  for (uint32_t t = 0; t < m->dimension; t++) {
    c->alphabets[t] = c->alph_cache[t] = nullptr;
    if (m->alphabets[t] != nullptr) b.at += alph_o_to_buff(b.base + b.at, m->alphabets[t]);
  }
  return b.at;
}

// ---- FSOBJECT slots ------------------------------------------------------------

namespace {

// The iterator: these four words, then one label per tape.
struct hf_iter {
  // The iterator holds all progress of a walk, so several can run over one record. next and end
  // are bit positions; next is the start of the transition after the current one.
  uint32_t state;
  uint32_t target;
  uint32_t next;
  uint32_t end;
};
// The labels lie directly behind the four words, which is why size_trans_x asks for 16 bytes plus
// 4 per tape: 28 for three tapes.
uint32_t* labels_of(hf_iter* x) { return (uint32_t*)(x + 1); }

mul_hf* st(FSOBJECT* f) { return (mul_hf*)f->storage; }
hf_iter* iter(void* it) { return (hf_iter*)it; }

uint32_t space_dim(FSOBJECT* f) { return st(f)->dimension; }
// Returns 0 for a state out of range as well as for one whose type does not decode.
uint32_t state_type(FSOBJECT* f, uint32_t s) {
  mul_hf* m = st(f);
  if (s >= m->nb_states) return 0;
  uint64_t at = state_pos_mul_hf(m, s), end = state_pos_mul_hf(m, s + 1);
  uint32_t v = 0;
  return at != kNoPos && end != kNoPos && take(m->type_codec, m->bits, &at, end, &v) ? v : 0;
}
uint32_t size_trans_x(FSOBJECT* f) { return 4 * st(f)->dimension + 16; }
void* get_trans_x(FSOBJECT* f) { return p_calloc(size_trans_x(f)); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }

// The transition at the iterator's next position; none at the state's end.
void* decode_at(FSOBJECT* f, void* it) {
  mul_hf* m = st(f);
  hf_iter* x = iter(it);
  // Reaching the end of the state's bits is the normal end of a walk, as there is no transition
  // count.
  if (x->next >= x->end) return nullptr;
  uint64_t at = x->next;
  for (uint32_t t = 0; t < m->dimension; t++)
    if (!take(m->label_codecs[t], m->bits, &at, x->end, &labels_of(x)[t])) return nullptr;
  uint32_t offset;
  if (!take_signed(m->target_codec, m->bits, &at, x->end, &offset)) return nullptr;
  x->target = x->state + offset;
  // Moved only after the whole transition has decoded, so a failed call leaves the position
  // unchanged, though some labels may be overwritten.
  x->next = (uint32_t)at;
  return it;
}
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  mul_hf* m = st(f);
  if (s >= m->nb_states) return nullptr;
  uint64_t at = state_pos_mul_hf(m, s), end = state_pos_mul_hf(m, s + 1);
  uint32_t type;
  // The type is decoded only to step over it: its length is known only from decoding, and the
  // first transition begins right behind it.
  if (at == kNoPos || end == kNoPos || !take(m->type_codec, m->bits, &at, end, &type)) return nullptr;
  iter(it)->state = s;
  iter(it)->next = (uint32_t)at;
  iter(it)->end = (uint32_t)end;
  return decode_at(f, it);
}
void* next_trans_x(FSOBJECT* f, void* it) { return decode_at(f, it); }
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  if (tape >= st(f)->dimension) return nullptr;
  // Fields follow each other without an index, so each transition before the match has to be
  // decoded; the cost grows with the state's size.
  for (void* x = first_trans_x(f, it, s); x != nullptr; x = next_trans_x(f, x))
    if (labels_of(iter(x))[tape] == label) return x;
  return nullptr;
}
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t tape) {
  if (tape >= st(f)->dimension) return nullptr;
  // Starts behind the current transition, so after first_label_trans_x repeated calls deliver the
  // matches in stored order.
  for (void* x = next_trans_x(f, it); x != nullptr; x = next_trans_x(f, x))
    if (labels_of(iter(x))[tape] == label) return x;
  return nullptr;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) {
  memcpy(out, labels_of(iter(it)), 4 * (size_t)st(f)->dimension);
}
uint32_t label_x(FSOBJECT* f, void* it, uint32_t tape) { return tape < st(f)->dimension ? labels_of(iter(it))[tape] : 0; }
uint32_t target_x(FSOBJECT*, void* it) { return iter(it)->target; }
FSOBJECT* new_empty(FSOBJECT* f) { return mul_hf_to_fso(init_mul_hf(st(f)->dimension)); }

alph_o* get_alph(FSOBJECT* f, uint32_t tape) {
  mul_hf* m = st(f);
  if (tape >= m->dimension) return nullptr;
  if (m->alphabets[tape] != nullptr) return m->alphabets[tape];
  // Built on the first request and kept, so later calls return the same object. A mere query can
  // therefore write to the record, which matters when it is shared.
  if (m->alph_cache[tape] == nullptr) {
    codec_o* c = m->label_codecs[tape];
    if (c != nullptr && c->id == CODEC_HUFF) {
      alp_ascii_rec* rec = (alp_ascii_rec*)p_calloc(sizeof(alp_ascii_rec));
      rec->epsilon = '0';
      m->alph_cache[tape] = init_alph_o_ascii(rec);
    } else {
      m->alph_cache[tape] = init_alph_o_from_type(ALP_INT);
    }
    hold_ref(&m->alph_cache[tape]->ref_count, m->alph_cache[tape]->owner);
  }
  return m->alph_cache[tape];
}
void set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph) {
  mul_hf* m = st(f);
  // Only a tape with a stored alphabet can have it exchanged, and only for another object over the
  // same data, because the coded labels depend on that data.
  if (tape >= m->dimension || m->alphabets[tape] == nullptr) {
    p_report(0, "Cannot change an empty alphabet.");
    return;
  }
  alph_o* old = m->alphabets[tape];
  // Leaves early so that the release below cannot drop the last reference to the very object being
  // set.
  if (alph == old) return;
  if (alph == nullptr || alph->data != old->data) {
    p_report(0, "Cannot modify the alphabet in a compressed file.");
    return;
  }
  old->ops.release(old, m->owner);
  m->alphabets[tape] = alph;
  hold_ref(&alph->ref_count, alph->owner);
}
// The three words in front are for the general reader; the record then repeats type and counts in
// its own header.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_MUL_HF);
  write_u32_fs(vs, st(f)->nb_states);
  write_u32_fs(vs, st(f)->nb_transitions);
  write_mul_hf(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  // The type word must already have been consumed. The two counts are skipped, since the record
  // brings its own.
  read_u32_fs(vs);
  read_u32_fs(vs);
  mul_hf* m = read_mul_hf(vs);
  if (m == nullptr) return;
  fso_wrap(f, m, &m->ref_count, m->owner, m->nb_states, m->nb_transitions)->type_id = T_MUL_HF;
}
// Frees object and record whatever their reference counts say. The record is fetched first,
// because f is gone after the first free.
void destroy_slot(FSOBJECT* f) {
  mul_hf* m = st(f);
  p_free(f);
  free_mul_hf(m);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  mul_hf* m = st(f);
  if (f->keep == FSA_FLAT_KEEP) {
    rm_props_fso(m->props);
    p_free(m);
    p_free(f);
    return;
  }
  fso_free_record(f);
  // The record may be shared by several objects: the last reference frees it, an earlier one only
  // lowers the count, and that only for an owner of 0.
  if (m->ref_count < 2) free_mul_hf(m);
  else if (m->owner == 0) m->ref_count--;
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
uint64_t mem_size(FSOBJECT* f) { return round4_fs(sizeof(FSOBJECT)) + mem_size_mul_hf(st(f)); }
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  // The record's copy goes where flat_object_fs has pointed storage, behind the object, so one
  // block holds both.
  b.at += mul_hf_to_buff(st(f), fc->storage);
  return round4_fs(b.at);
}

}  // namespace

extern "C" FSOBJECT* init_mul_hf_fso(void) {
  // Slots not assigned below, addState, addTrans and setStateType among them, stay null from the
  // zeroed allocation: the coded form is read-only.
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = space_dim;
  f->stateType = state_type;
  f->sizeTransX = size_trans_x;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->newEmpty = new_empty;
  f->getAlph = get_alph;
  f->setAlph = set_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->destroy = destroy_slot;
  f->release = release_slot;
  f->freeRecord = fso_free_record;
  f->props = props_slot;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_MUL_HF;
  return f;
}

extern "C" FSOBJECT* mul_hf_to_fso(mul_hf* m) {
  // Null passes through, so the result of a failed build or read can be handed over directly.
  if (m == nullptr) return nullptr;
  return fso_wrap(init_mul_hf_fso(), m, &m->ref_count, m->owner, m->nb_states, m->nb_transitions);
}

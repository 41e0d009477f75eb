// The integer-sequence codecs: the bit strings of each code, parameters
// from sequences, choose_codec, histogram ratios, round trips through the
// coders, the file forms and the flat blocks, and damaged files.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bit_strings.h"
#include "codec_o.h"
#include "fs_frame.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using Codecs = Runtime;

// Casts signed literals to the unsigned type the codecs take, keeping the bit pattern, so -1 goes
// in as 0xFFFFFFFF.
std::vector<uint32_t> ints(std::initializer_list<int32_t> v) {
  std::vector<uint32_t> out;
  for (int32_t x : v) out.push_back((uint32_t)x);
  return out;
}

// A codec of the given id with parameters built from the values.
codec_o* codec_for(uint32_t id, const std::vector<uint32_t>& v, uint32_t k = 2) {
  // The codec starts without parameters, and each case builds a record of the type its id expects.
  // The codec then holds that record, so a test releases the codec and not the record.
  codec_o* c = nullptr;
  switch (id) {
    case CODEC_FIXED:
      c = init_codec_fixed();
      c->params = fixed_params(v.data(), (uint32_t)v.size());
      break;
    case CODEC_FREQ:
      c = init_codec_freq();
      c->params = freq_params((uint32_t)v.size(), v.data(), k);
      break;
    case CODEC_DELTA:
    case CODEC_GAMMA: {
      c = id == CODEC_DELTA ? init_codec_delta() : init_codec_gamma();
      sign_params_t* p = sign_params(v.data(), (uint32_t)v.size());
      // The sign record carries its own reference count. It is set to 1 here because this codec is
      // its one holder.
      p->ref_count = 1;
      c->params = p;
      break;
    }
    default: {
      // Any other id gives a Huffman codec over 256 symbols. The mask keeps the index inside the
      // table, but it also means a value above 255 is counted under its low byte, so callers must
      // pass values below 256 to get them back.
      std::vector<uint32_t> counts(256, 0);
      for (uint32_t x : v) counts[x & 0xFF]++;
      c = huff_to_codec(init_huff(counts.data()));
    }
  }
  return c;
}

// The bit string of one value coded at position 3 of a fresh array.
std::string coded(codec_o* c, uint32_t v) {
  // Starting at bit 3 puts the code off a byte boundary, so longer codes cross from one byte into
  // the next. The array starts small and the encoder grows it when needed.
  bitarr* b = init_bitarr(1);
  uint32_t n = c->encode(c, b, 3, v);
  std::string s = bit_string(b, 3, n);
  uint32_t used = 0;
  // These are EXPECT checks because ASSERT needs a function that returns void. Decoding must also
  // report the same bit count that encoding returned, since callers find the next value by adding
  // these counts.
  EXPECT_EQ(c->decode(c, b, 3, &used), v);
  EXPECT_EQ(used, n);
  rm_bitarr(b);
  return s;
}

// In the fixed code a 1 bit stands for the escape value, and any other value is a 0 bit followed
// by its width: 9 with width 4 is 0 1001. In the Elias codes a sequence with a zero shifts values
// up by one, so 3 is coded as 4, gamma 110 00. Mixed signs put a sign bit in front, so -2 is 1 and
// then gamma 100.
TEST_F(Codecs, CodesWriteTheExpectedBits) {
  struct Case {
    const char* what;
    uint32_t id;
    std::vector<uint32_t> values;
    int32_t value;
    std::string bits;
  } cases[] = {
      {"fixed, escape", CODEC_FIXED, ints({5, 5, 5, 9}), 5, "1"},
      {"fixed, other", CODEC_FIXED, ints({5, 5, 5, 9}), 9, "01001"},
      {"fixed signed, escape", CODEC_FIXED, ints({-1, 2}), -1, "1"},
      {"fixed signed, other", CODEC_FIXED, ints({-1, 2}), 2, "0010"},
      {"fixed signed, negative", CODEC_FIXED, ints({-1, -1, 2}), 2, "0010"},
      {"gamma with a zero, 0", CODEC_GAMMA, ints({0, 3, 7}), 0, "0"},
      {"gamma with a zero, 3", CODEC_GAMMA, ints({0, 3, 7}), 3, "11000"},
      {"delta with a zero, 3", CODEC_DELTA, ints({0, 3, 7}), 3, "10100"},
      {"gamma, negatives only", CODEC_GAMMA, ints({-2, -5}), -5, "11001"},
      {"delta, negatives only", CODEC_DELTA, ints({-2, -5}), -5, "10101"},
      {"gamma, both signs", CODEC_GAMMA, ints({-2, 5}), -2, "1100"},
      {"delta, both signs", CODEC_DELTA, ints({-2, 5}), 5, "010101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codec_o* codec = codec_for(c.id, c.values);
    // The table keeps the value signed so that rows can say -5; the cast turns it into the pattern
    // the encoder takes.
    EXPECT_EQ(coded(codec, (uint32_t)c.value), c.bits);
    codec->release(codec, 0);
  }
  EXPECT_EQ(live_blocks(), 0u);
}

// The width holds the digits of the largest magnitude, plus a sign bit once a value is negative:
// -1 and 2 need 2 digits and a sign, hence 3. INT_MIN has a 32-digit magnitude, yet the width
// stays at 32. On equal counts the value seen first becomes the escape, so swapping -1 and 2
// changes it.
TEST_F(Codecs, FixedParametersTakeTheFirstMostFrequentValue) {
  struct Case {
    std::vector<uint32_t> values;
    uint32_t non_negative, escape, width;
  } cases[] = {
      {ints({5, 5, 5, 9}), 1, 5, 4},
      {ints({-1, 2}), 0, (uint32_t)-1, 3},
      {ints({2, -1}), 0, 2, 3},
      {ints({0, 0}), 1, 0, 1},
      {ints({INT_MIN, 1}), 0, (uint32_t)INT_MIN, 32},
      {{}, 1, 100000000, 0},
  };
  for (const Case& c : cases) {
    fixed_params_t* p = fixed_params(c.values.data(), (uint32_t)c.values.size());
    EXPECT_EQ(p->non_negative, c.non_negative);
    EXPECT_EQ(p->escape, c.escape);
    EXPECT_EQ(p->width, c.width);
    // No codec took this record over, so the test frees it itself.
    p_free(p);
  }
  // 5, 5, 5, 9 costs 1 + 1 + 1 + 5 bits.
  std::vector<uint32_t> v = ints({5, 5, 5, 9});
  codec_o* c = codec_for(CODEC_FIXED, v);
  bitarr* b = init_bitarr(1);
  uint32_t pos = 0;
  // The encoder returns the bits it wrote and keeps no position of its own; the caller advances
  // pos.
  for (uint32_t x : v) pos += c->encode(c, b, pos, x);
  EXPECT_EQ(pos, 8u);
  rm_bitarr(b);
  c->release(c, 0);
}

// Gamma writes the digit count in unary and then the digits after the leading 1: 5 is 101, so 110
// and 01. Delta writes the digit count itself in gamma: 3 is 101, then 01 follows.
TEST_F(Codecs, EliasCodesAndTheSignRecord) {
  bitarr* b = init_bitarr(1);
  struct Case {
    uint32_t x;
    std::string gamma, delta;
  } cases[] = {{1, "0", "0"}, {2, "100", "1000"}, {5, "11001", "10101"}, {0xFFFFFFFFu, "", ""}};
  for (const Case& c : cases) {
    uint32_t g = put_gamma(b, 0, c.x), len = 0;
    // The largest value has no expected string, so its row checks the round trip and the lengths
    // alone.
    if (!c.gamma.empty()) {
      EXPECT_EQ(bit_string(b, 0, g), c.gamma);
    }
    EXPECT_EQ(get_gamma(b, 0, &len), c.x);
    EXPECT_EQ(len, g);
    // Delta goes to bit 100 to stay clear of the gamma code, which reaches 32 + 31 = 63 bits for
    // the largest value. All rows share one array, so later codes overwrite earlier ones.
    uint32_t d = put_delta(b, 100, c.x);
    if (!c.delta.empty()) {
      EXPECT_EQ(bit_string(b, 100, d), c.delta);
    }
    EXPECT_EQ(get_delta(b, 100, &len), c.x);
    EXPECT_EQ(len, d);
  }
  rm_bitarr(b);

  struct Sign {
    std::vector<uint32_t> values;
    uint8_t has_zero, single_sign, positive;
  } signs[] = {
      {ints({0, 3, 7}), 1, 1, 1},     {ints({-2, -5}), 0, 1, 0}, {ints({-2, 0, -5}), 1, 1, 0},
      {ints({3, -1}), 0, 0, 1},       {ints({-3, 1}), 0, 0, 0},  {ints({0, 0}), 1, 1, 1},
      {{}, 0, 1, 2},
  };
  // With both signs present, positive follows the first non-zero value: 3, -1 gives 1 and -3, 1
  // gives 0. It is a flag to test for non-zero rather than for 1, since an empty sequence gives 2.
  for (const Sign& s : signs) {
    sign_params_t* p = sign_params(s.values.data(), (uint32_t)s.values.size());
    EXPECT_EQ(p->has_zero, s.has_zero);
    EXPECT_EQ(p->single_sign, s.single_sign);
    EXPECT_EQ(p->positive, s.positive);
    p_free(p);
  }
}

TEST_F(Codecs, BitsBeyondTheArrayReadAsZero) {
  bitarr* b = init_bitarr(0);  // one byte
  set_bitarr(b, 0, 1);
  // The single set bit comes back as the top bit of the result, and the 24 bits past the end of
  // the array read as zero.
  EXPECT_EQ(get_bits(b, 0, 32), 0x80000000u);
  EXPECT_EQ(get_bits(b, 4000000000u, 32), 0u);
  uint32_t len = 0;
  // A zero bit on its own is the gamma code of 1, so a read far outside the array ends after one
  // bit instead of searching on for the end of the unary part.
  EXPECT_EQ(get_gamma(b, 4000000000u, &len), 1u);
  // One signed bit is a sign without any magnitude, which reads as 0.
  EXPECT_EQ(get_bits_sgn(b, 0, 1, 1), 0u);
  put_bits(b, 60, 32, 0xDEADBEEF);
  // The array must reach the last bit written: 60 + 32 = 92 bits, which take 12 bytes.
  EXPECT_EQ(b->bit_count, 92u);
  EXPECT_GE(b->byte_count, 12u);
  EXPECT_EQ(get_bits(b, 60, 32), 0xDEADBEEFu);
  EXPECT_EQ(get_bits_sgn(b, 60, 4, 1), (uint32_t)-5);  // 1101
  // Writing over bits replaces them, and only them.
  put_bits(b, 61, 5, 0);
  // Bits 61 to 65 are cleared across a byte boundary, while bit 60 before them and the bits from
  // 66 on keep their old values.
  EXPECT_EQ(bit_string(b, 56, 16), "0000100000101010");
  put_bits(b, 60, 32, 0x0F0F0F0F);
  EXPECT_EQ(get_bits(b, 60, 32), 0x0F0F0F0Fu);
  EXPECT_EQ(put_unary_bits(b, 200, 4), 4u);
  EXPECT_EQ(bit_string(b, 200, 4), "1110");
  rm_bitarr(b);
}

TEST_F(Codecs, ChooseCodecPicksTheCheapest) {
  std::vector<uint32_t> sevens(1000, 7);
  for (uint32_t allow : {0u, 1u}) {
    codec_o* c = choose_codec(sevens.data(), (uint32_t)sevens.size(), allow);
    // Every 7 is the escape value and costs one bit, against 5 bits in gamma or delta, so the
    // fixed code wins whether or not frequent values are allowed.
    EXPECT_EQ(c->id, CODEC_FIXED);
    EXPECT_EQ(((fixed_params_t*)c->params)->escape, 7u);
    c->release(c, 0);
  }
  EXPECT_GT(freq_cost(1000, sevens.data(), 2), 8936u);

  // A null pointer is accepted when the count is 0, and the result is still a usable fixed codec.
  codec_o* empty = choose_codec(nullptr, 0, 1);
  EXPECT_EQ(empty->id, CODEC_FIXED);
  EXPECT_EQ(((fixed_params_t*)empty->params)->width, 0u);
  EXPECT_EQ(((fixed_params_t*)empty->params)->escape, 100000000u);
  empty->release(empty, 0);

  // Small values with a rare large one: an Elias code.
  std::vector<uint32_t> spread;
  // The fixed code would need 22 bits for each value other than the escape, because 1 << 20 has 21
  // digits. Gamma spends 1 or 3 bits on the small values and 41 on the large one.
  for (int i = 0; i < 500; i++) spread.push_back(1 + i % 3);
  spread.push_back(1u << 20);
  codec_o* e = choose_codec(spread.data(), (uint32_t)spread.size(), 0);
  EXPECT_TRUE(e->id == CODEC_GAMMA || e->id == CODEC_DELTA) << e->id;
  EXPECT_EQ(((sign_params_t*)e->params)->ref_count, 1u);
  e->release(e, 0);

  // Two frequent values and rare wide ones over many values: frequent values.
  std::mt19937 rng(3);
  // About 80 in 100 values are 5, 19 are 6 and one is wide. The fixed code can escape the 5 but
  // must write each 6 at the width of the widest value, which lets a code with several short
  // entries win.
  std::vector<uint32_t> skewed;
  for (int i = 0; i < 100000; i++) {
    uint32_t r = rng() % 100;
    skewed.push_back(r < 80 ? 5 : r < 99 ? 6 : (rng() & 0xFFFFF) + 1000);
  }
  codec_o* f = choose_codec(skewed.data(), (uint32_t)skewed.size(), 1);
  EXPECT_EQ(f->id, CODEC_FREQ);
  // Candidates are ordered by rising count, so the most frequent value is the last one.
  EXPECT_EQ(((freq_params_t*)f->params)->candidates[((freq_params_t*)f->params)->count - 1], 5u);
  f->release(f, 0);
  codec_o* nf = choose_codec(skewed.data(), (uint32_t)skewed.size(), 0);
  // The same values with allow_freq 0 must give some other codec.
  EXPECT_NE(nf->id, CODEC_FREQ);
  nf->release(nf, 0);
  EXPECT_EQ(live_blocks(), 0u);
}

// The counts are 4 for the value 4 and 3 for the value 3, so with k = 2 these two are kept. The
// width covers the values left over, here up to the magnitude 9, and does not include a sign bit
// as the width in fixed_params does.
TEST_F(Codecs, FrequentValuesKeepTheLargestCounts) {
  std::vector<uint32_t> v = ints({1, 2, 2, 3, 3, 3, 4, 4, 4, 4, -9});
  freq_params_t* p = freq_params((uint32_t)v.size(), v.data(), 2);
  ASSERT_EQ(p->count, 2u);
  EXPECT_EQ(p->candidates[0], 3u);
  EXPECT_EQ(p->candidates[1], 4u);
  EXPECT_EQ(p->non_negative, 0u);
  EXPECT_EQ(p->width, 4u);  // bits(9)
  EXPECT_EQ(p->origin, 1u);
  // The record stands alone here, so its candidates and its code have to be freed before the
  // record itself.
  p_free(p->candidates);
  rm_huff(p->code);
  p_free(p);
}

// Index 0 and empty entries are skipped. For h1 the ratios are 4 / 1 and 6 / 3, so the minimum is
// 2 and the mean 3.
TEST_F(Codecs, HistogramRatios) {
  uint32_t h1[] = {9, 4, 0, 6};
  uint32_t h2[] = {0, 3, 4, 6};
  uint32_t none[] = {5, 0};
  EXPECT_DOUBLE_EQ(min_ratio_hist(h1, 4), 2.0);
  EXPECT_DOUBLE_EQ(mean_ratio_hist(h1, 4), 3.0);
  EXPECT_DOUBLE_EQ(mean_ratio_hist(h2, 4), 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(min_ratio_hist(none, 2), 100000000.0);
  EXPECT_DOUBLE_EQ(mean_ratio_hist(none, 2), 0.0);
}

// Random values of a few shapes, with the extremes.
std::vector<uint32_t> random_values(uint32_t seed, int shape) {
  // A fixed seed makes the values the same on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint32_t> v;
  for (int i = 0; i < 400; i++) {
    uint32_t r = rng();
    switch (shape) {
      case 0: v.push_back(r % 8); break;
      case 1: v.push_back((uint32_t)((int32_t)(r % 2001) - 1000)); break;
      case 2: v.push_back(r); break;
      default: v.push_back(r % 5 == 0 ? r : r % 3); break;
    }
  }
  // Shape 0 is left without the extremes so that one shape stays small and non-negative; INT_MIN
  // would force signed parameters and the full width.
  if (shape != 0) {
    v.push_back((uint32_t)INT_MIN);
    v.push_back((uint32_t)INT_MAX);
  }
  return v;
}

// Every value decodes back from the bits; the positions add up.
void expect_round_trip(codec_o* c, const std::vector<uint32_t>& v, codec_o* decoder = nullptr) {
  // Without a separate decoder the codec reads its own bits.
  if (decoder == nullptr) decoder = c;
  bitarr* b = init_bitarr(1);
  std::vector<uint32_t> starts;
  uint32_t pos = 0;
  for (uint32_t x : v) {
    starts.push_back(pos);
    pos += c->encode(c, b, pos, x);
  }
  for (size_t i = 0; i < v.size(); i++) {
    uint32_t used = 0;
    ASSERT_EQ(decoder->decode(decoder, b, starts[i], &used), v[i]) << "value " << i;
    // The bits used must lead exactly to the start of the next value, or to the end position for
    // the last one.
    ASSERT_EQ(starts[i] + used, i + 1 < v.size() ? starts[i + 1] : pos) << "value " << i;
    // decodeInt may be NULL, as it is in a Huffman codec.
    if (decoder->decodeInt) {
      ASSERT_EQ(decoder->decodeInt(decoder, b, starts[i], &used), (int32_t)v[i]);
    }
  }
  rm_bitarr(b);
}

TEST_F(Codecs, EveryCodecRoundTripsThroughBitsFilesAndBlocks) {
  const uint32_t ids[] = {CODEC_FIXED, CODEC_FREQ, CODEC_DELTA, CODEC_GAMMA, CODEC_HUFF};
  for (uint32_t id : ids) {
    for (int shape = 0; shape < 4; shape++) {
      SCOPED_TRACE(std::to_string(id) + " shape " + std::to_string(shape));
      std::vector<uint32_t> v = random_values(id + shape, shape);
      if (id == CODEC_HUFF)
        for (uint32_t& x : v) x &= 0xFF;
      // Shape 3 is mostly 0, 1 and 2 with wide values mixed in, and gets five candidates instead
      // of two.
      codec_o* c = codec_for(id, v, shape == 3 ? 5 : 2);
      expect_round_trip(c, v);

      // Written and read back, it decodes the same bits.
      std::string bytes = written([&](vstream* vs) { c->write(c, vs); });
      codec_o* r = read_back<codec_o*>(bytes, read_codec_o);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->id, id);
      // The bits come from c and are decoded by r, which shows that the file form holds all the
      // decoder needs.
      expect_round_trip(c, v, r);
      EXPECT_EQ(written([&](vstream* vs) { r->write(r, vs); }), bytes);

      // Flattened, it decodes after the codec itself is gone.
      if (c->flatten) {
        uint64_t size = c->flatSize(c);
        // The block is made of 64-bit words to be aligned for the pointers inside a codec. The
        // size is rounded up, so 13 bytes take 2 words.
        std::vector<uint64_t> block((size + 7) / 8);
        EXPECT_EQ(c->flatten(c, block.data()), size);
        // The block begins with a codec record, so its address can be used as a codec. Here c
        // still encodes and the block decodes.
        expect_round_trip(c, v, (codec_o*)block.data());
      }
      EXPECT_EQ(c->getKept(c), c);
      c->release(c, 0);
      r->release(r, 0);
    }
  }
  EXPECT_EQ(live_blocks(), 0u);
}

// A NULL operation pointer marks what a codec does not offer, so callers have to test these
// pointers before calling.
TEST_F(Codecs, OnlyFilledOperationsAreThere) {
  std::vector<uint32_t> v = ints({1, 2, 3});
  struct Case {
    uint32_t id;
    bool one, flatten, signed_pair, bit_size;
  } cases[] = {
      {CODEC_FIXED, true, true, true, false},   {CODEC_FREQ, false, true, true, false},
      {CODEC_DELTA, true, false, true, false},  {CODEC_GAMMA, true, false, true, false},
      {CODEC_HUFF, false, true, false, true},
  };
  for (const Case& c : cases) {
    codec_o* codec = codec_for(c.id, v);
    EXPECT_EQ(codec->one != nullptr, c.one) << c.id;
    if (codec->one) {
      EXPECT_EQ(codec->one(codec), 1u);
    }
    EXPECT_EQ(codec->flatten != nullptr, c.flatten) << c.id;
    EXPECT_EQ(codec->encodeInt != nullptr, c.signed_pair) << c.id;
    EXPECT_EQ(codec->bitSize != nullptr, c.bit_size) << c.id;
    // Raising the count by hand stands in for a second holder: the first release just lowers it,
    // and the codec can still be read after it.
    codec->ref_count = 2;
    codec->release(codec, 0);
    EXPECT_EQ(codec->ref_count, 1u);
    codec->release(codec, 0);
  }
  codec_o* empty = init_codec_o();
  EXPECT_EQ(empty->id, 100000000u);
  EXPECT_EQ(empty->encode, nullptr);
  // An empty codec has no release operation, so its record is freed directly.
  p_free(empty);

  // A Huffman codec whose code cannot encode keeps a codec of its own copy.
  std::vector<uint32_t> counts(256, 1);
  huff* full = init_huff(counts.data());
  // The codec owns the copy, which is why the original can be removed at once. The kept codec is a
  // separate object and needs its own release.
  codec_o* decoding = huff_to_codec(copy_huff(full));
  rm_huff(full);
  codec_o* kept = decoding->getKept(decoding);
  EXPECT_NE(kept, decoding);
  EXPECT_EQ(kept->id, CODEC_HUFF);
  kept->release(kept, 0);
  decoding->release(decoding, 0);
}

TEST_F(Codecs, DamagedCodecFilesAreReported) {
  ReportCapture capture;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    bool codec, params;
  } cases[] = {
      {"unknown id", Bytes().u(12345).str(), "ADD MESSAGE.", false, false},
      {"delta version", Bytes().u(CODEC_DELTA).u(3).raw("\1\1\0").str(), "Uknown version.", true, false},
      {"gamma version", Bytes().u(CODEC_GAMMA).u(101).raw("\0\1\1").str(), "Unknown object version.", true, false},
      {"gamma later version", Bytes().u(CODEC_GAMMA).u(300).raw(std::string("\0\1\1", 3)).str(), "", true, true},
      {"frequent values version", Bytes().u(CODEC_FREQ).u(4).u(0).u(1).u(3).str(), "Unknown version number.", true,
       true},
      {"more candidates than bytes", Bytes().u(CODEC_FREQ).u(1).u(1000000).u(1).u(2).str(), "", true, false},
      {"cut fixed", Bytes().u(CODEC_FIXED).u(1).str(), "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    codec_o* r = read_back<codec_o*>(c.bytes, read_codec_o);
    // An empty message in the table means that nothing may be reported for that row.
    bool reported = *c.message == 0 && capture.count() == 0;
    for (const auto& [kind, text] : capture.reports()) reported |= text == c.message;
    EXPECT_TRUE(reported) << capture.last();
    EXPECT_EQ(r != nullptr, c.codec);
    if (r == nullptr) continue;
    EXPECT_EQ(r->params != nullptr, c.params);
    // Whatever was read decodes without reading past the bits.
    bitarr* b = bits_of_string("1011");
    uint32_t used = 0;
    // Some rows leave params NULL, so decode must cope with a codec that has no parameters.
    r->decode(r, b, 0, &used);
    rm_bitarr(b);
    r->release(r, 0);
  }
  EXPECT_EQ(live_blocks(), 0u);
}

}  // namespace

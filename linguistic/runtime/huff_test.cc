// The canonical Huffman code: lengths from the heap's tie-breaks, the
// canonical codes, both file forms, copies and flat blocks, bad bytes,
// overlong codes and damaged files.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "bit_strings.h"
#include "fs_frame.h"
#include "huff.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using Huffman = Runtime;

std::vector<uint32_t> counts_of(std::initializer_list<std::pair<int, uint32_t>> counted) {
  std::vector<uint32_t> counts(256, 0);
  for (auto [b, c] : counted) counts[b] = c;
  return counts;
}

// The code of byte as a bit string.
std::string code_of(const huff* h, int byte) {
  // The byte must have a code and h its code tables; an uncoded byte would give an index far
  // outside them.
  uint32_t k = h->symbol_map[byte];
  std::string s;
  for (uint32_t i = h->lengths[k]; i > 0; i--) s += (h->codes[k] >> (i - 1)) & 1 ? '1' : '0';
  return s;
}

// The two bytes counted once merge first, then join b, then a, which gives lengths 1, 2, 3, 3.
// From the counts 1, 1, 2 of those lengths follow the first codes 1, 1, 0.
TEST_F(Huffman, CountsFiveTwoOneOneGiveTheCanonicalCode) {
  std::vector<uint32_t> counts = counts_of({{'a', 5}, {'b', 2}, {'c', 1}, {'d', 1}});
  huff* h = init_huff(counts.data());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->n, 4u);
  EXPECT_EQ(h->longest, 3u);
  EXPECT_EQ(h->first[0], 100000000u);
  EXPECT_EQ(std::vector<uint32_t>(h->first + 1, h->first + 4), (std::vector<uint32_t>{1, 1, 0}));
  EXPECT_EQ(std::vector<uint32_t>(h->lengths, h->lengths + 4), (std::vector<uint32_t>{1, 2, 3, 3}));
  EXPECT_EQ(code_of(h, 'a'), "1");
  EXPECT_EQ(code_of(h, 'b'), "01");
  EXPECT_EQ(code_of(h, 'c'), "000");
  EXPECT_EQ(code_of(h, 'd'), "001");
  EXPECT_EQ(h->symbol_map['e'], 100000000u);

  bitarr* b = bits_of_string("01");
  uint32_t len = 0;
  EXPECT_EQ(decode_huff(h, b, 0, &len), (uint32_t)'b');
  EXPECT_EQ(len, 2u);
  rm_bitarr(b);

  // Encoding at a position writes there, most significant bit first.
  b = init_bitarr(1);
  // The code 001 goes to bits 5 to 7 and the code 1 to bit 8; bits 0 to 4 stay 0, and the bit
  // count ends one past the last bit written.
  EXPECT_EQ(encode_huff(b, 5, 'd', h), 3u);
  EXPECT_EQ(encode_huff(b, 8, 'a', h), 1u);
  EXPECT_EQ(bit_string(b, 0, 9), "000000011");
  EXPECT_EQ(b->bit_count, 9u);
  rm_bitarr(b);
  rm_huff(h);
}

// Two symbols both get 1 bit and first[1] is 0, so index 0 is coded 0 and index 1 is coded 1. The
// counts play no part in which is which.
TEST_F(Huffman, FewSymbolsAndTiesFollowTheByteOrder) {
  struct Case {
    const char* what;
    std::vector<uint32_t> counts;
    int zero_byte, one_byte;  // the bytes coded 0 and 1
  } cases[] = {
      {"nothing counted", counts_of({}), 0, 1},
      {"only byte 120", counts_of({{120, 4}}), 120, 0},
      {"only byte 0", counts_of({{0, 4}}), 0, 1},
      {"two equal counts", counts_of({{9, 3}, {5, 3}}), 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    huff* h = init_huff(c.counts.data());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->n, 2u);
    EXPECT_EQ(code_of(h, c.zero_byte), "0");
    EXPECT_EQ(code_of(h, c.one_byte), "1");
    rm_huff(h);
  }
  // With one byte counted, that byte has index 0 and the added one index 1.
  std::vector<uint32_t> only = counts_of({{120, 4}});
  huff* h = init_huff(only.data());
  EXPECT_EQ(h->symbol_map[120], 0u);
  EXPECT_EQ(h->symbol_map[0], 1u);
  rm_huff(h);
}

// A code over every byte with uneven counts, and a text coded with it.
struct Coded {
  // The caller releases code and bits. starts holds the bit position of each byte of text, so that
  // every code can be decoded on its own.
  huff* code;
  bitarr* bits;
  std::vector<uint32_t> starts;
  std::string text;
};

Coded code_text(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> counts(256, 0);
  Coded c;
  for (int i = 0; i < 3000; i++) {
    // The product lies between 0 and 6 x 39 = 234, so it fits a byte. Zero comes up far more often
    // than the others, and many values never do, which spreads the code lengths.
    int byte = (int)(rng() % 40) * (int)(rng() % 7);
    c.text += (char)byte;
    counts[byte]++;
  }
  c.code = init_huff(counts.data());
  c.bits = init_bitarr(1);
  uint32_t pos = 0;
  // Read as unsigned char because a plain char may be signed; a byte such as 234 would then turn
  // negative and be refused by encode_huff as a value above 255.
  for (unsigned char ch : c.text) {
    c.starts.push_back(pos);
    pos += encode_huff(c.bits, pos, ch, c.code);
  }
  return c;
}

void expect_decodes(const huff* h, const Coded& c) {
  for (size_t i = 0; i < c.text.size(); i++) {
    uint32_t len = 0;
    ASSERT_EQ(decode_huff(h, c.bits, c.starts[i], &len), (uint32_t)(unsigned char)c.text[i]) << i;
    // A code must end where the next one starts, and the last one at the end of the bit array.
    // This checks the reported length as well as the byte.
    uint32_t next = i + 1 < c.starts.size() ? c.starts[i + 1] : c.bits->bit_count;
    ASSERT_EQ(c.starts[i] + len, next) << i;
  }
}

TEST_F(Huffman, BothFileFormsDecodeAlikeAndOnlyTheFirstEncodes) {
  Coded c = code_text(7);
  expect_decodes(c.code, c);
  std::string v1 = written([&](vstream* vs) { write_huff_v1(vs, c.code); });
  std::string v2 = written([&](vstream* vs) { write_huff(vs, c.code); });
  // Version 1 adds two 32-bit words for each symbol, the code and its length.
  EXPECT_EQ(v1.size(), v2.size() + 8 * c.code->n);
  huff* r1 = read_back<huff*>(v1, read_huff);
  huff* r2 = read_back<huff*>(v2, read_huff);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  expect_decodes(r1, c);
  expect_decodes(r2, c);
  EXPECT_EQ(r2->codes, nullptr);
  EXPECT_EQ(r2->lengths, nullptr);

  bitarr* b = init_bitarr(4);
  unsigned char ch = (unsigned char)c.text[0];
  EXPECT_EQ(encode_huff(b, 0, ch, r1), encode_huff(b, 0, ch, c.code));
  // The code read from version 2 has no code tables, so encoding gives 0 and must not extend the
  // array past the requested position 40.
  EXPECT_EQ(encode_huff(b, 40, ch, r2), 0u);
  EXPECT_LE(b->bit_count, 40u);
  // A version other than 1 and 2 reads like version 2.
  std::string v7 = v2;
  // Byte 4 is the low byte of the version word, which is stored least significant byte first after
  // the type word.
  v7[4] = 7;
  huff* r7 = read_back<huff*>(v7, read_huff);
  ASSERT_NE(r7, nullptr);
  EXPECT_EQ(r7->codes, nullptr);
  expect_decodes(r7, c);
  rm_huff(r7);
  rm_bitarr(b);
  rm_huff(r1);
  rm_huff(r2);
  rm_huff(c.code);
  rm_bitarr(c.bits);
}

TEST_F(Huffman, CopiesAndFlatBlocksDecodeWithoutTheOriginal) {
  Coded c = code_text(11);
  huff* copy = copy_huff(c.code);
  EXPECT_EQ(copy->codes, nullptr);
  uint64_t size = huff_flat_size(c.code);
  // The 64-bit elements give the block the 8-byte alignment it needs.
  std::vector<uint64_t> block((size + 7) / 8);
  EXPECT_EQ(huff_to_buff(block.data(), c.code), size);
  // The original goes before any decoding, so a pointer still leading into it would show up as a
  // use of freed memory instead of passing unnoticed.
  rm_huff(c.code);
  const huff* flat = (const huff*)block.data();
  const char* lo = (const char*)block.data();
  // The tables checked are one that is rebuilt for the block and one that is present just because
  // the original has code tables.
  EXPECT_TRUE((const char*)flat->entry >= lo && (const char*)flat->entry < lo + size);
  EXPECT_TRUE((const char*)flat->lengths >= lo && (const char*)flat->lengths < lo + size);
  expect_decodes(flat, c);
  expect_decodes(copy, c);
  rm_huff(copy);
  rm_bitarr(c.bits);
}

TEST_F(Huffman, AByteWithoutCodeIsReportedAndNothingWritten) {
  std::vector<uint32_t> counts = counts_of({{'a', 5}, {'b', 2}});
  huff* h = init_huff(counts.data());
  bitarr* b = init_bitarr(1);
  ReportCapture capture;
  EXPECT_EQ(encode_huff(b, 0, 'z', h), 0u);
  EXPECT_EQ(capture.last_kind(), (uint32_t)P_ERROR);
  // The same byte in octal, decimal and hexadecimal: z is 122, which is 172 in octal and 7A in
  // hexadecimal.
  EXPECT_EQ(capture.last(), "Invalid character specified (172o / 122d / 7Ah)\n");
  EXPECT_EQ(b->bit_count, 0u);
  rm_bitarr(b);
  rm_huff(h);
}

TEST_F(Huffman, CountsNeedingMoreThan32BitsAreRefused) {
  // Counts shaped like the Fibonacci numbers make the deepest possible tree.
  std::vector<uint32_t> counts(256, 0);
  // Counts 1, 1, 2, 3, 5 and so on make each merged node one of the two smallest again, so the
  // tree is a single chain. 34 symbols then need 33 bits; the 33 left further down need 32, the
  // most that is allowed.
  uint32_t a = 1, b = 1;
  for (int i = 0; i < 34; i++) {
    counts[i] = a;
    uint32_t next = a + b;
    a = b;
    b = next;
  }
  ReportCapture capture;
  EXPECT_EQ(init_huff(counts.data()), nullptr);
  EXPECT_EQ(capture.last(), "Huffman code longer than 32 bits");
  // One symbol fewer still fits.
  counts[33] = 0;
  huff* h = init_huff(counts.data());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->longest, 32u);
  rm_huff(h);
}

TEST_F(Huffman, DamagedFilesGiveNoCode) {
  std::vector<uint32_t> counts = counts_of({{'a', 5}, {'b', 2}, {'c', 1}, {'d', 1}});
  huff* h = init_huff(counts.data());
  std::string good = written([&](vstream* vs) { write_huff_v1(vs, h); });
  // Overwrites one 32-bit word, least significant byte first, in a copy of the good file, so each
  // case differs from it in one field.
  auto with_word = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; i++) s[at + i] = (char)((v >> (8 * i)) & 0xFF);
    return s;
  };
  // n follows the type and version words. L comes after 12 bytes of header, 256 words of symbol
  // map and 4 index bytes, at 1040.
  const size_t n_at = 8, L_at = 12 + 1024 + 4;
  // The length counts start at L_at + 4 + 16, behind the four first codes, and the next word is
  // the count of length 1. Setting it to 9 makes the sum 9 + 1 + 2 = 12 instead of 4. The cut at
  // L_at + 10 leaves 6 of the 36 bytes that must follow L.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no symbols", with_word(n_at, 0)},
      {"300 symbols", with_word(n_at, 300)},
      {"codes of 100 bits", with_word(L_at, 100)},
      {"length counts not adding up", with_word(L_at + 4 + 16 + 4, 9)},
      {"cut in the symbol map", good.substr(0, 400)},
      {"cut in the tables", good.substr(0, L_at + 10)},
      {"cut after the header", good.substr(0, 6)},
  };
  ReportCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_back<huff*>(c.bytes, read_huff), nullptr);
  }
  // Cut inside the code tables of version 1: what is there is taken.
  huff* r = read_back<huff*>(good.substr(0, good.size() - 6), read_huff);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->codes[0], h->codes[0]);
  rm_huff(r);
  // Another first word is reported and the code is read all the same.
  capture.clear();
  // The capture is cleared first so that the message checked below can come just from this read.
  r = read_back<huff*>(with_word(0, 5), read_huff);
  EXPECT_EQ(capture.last(), "The input file is of incorrect type.");
  ASSERT_NE(r, nullptr);
  rm_huff(r);
  rm_huff(h);
}

TEST_F(Huffman, CodedListsGoOnceForTheirOwner) {
  std::vector<uint32_t> counts = counts_of({{'a', 5}, {'b', 2}});
  coded_list* list = (coded_list*)p_calloc(sizeof(coded_list));
  list->owner = 3;
  list->ref_count = 2;
  list->first = init_iarr(4);
  list->second = init_iarr(4);
  list->code = init_huff(counts.data());
  list->coded = init_bitarr(16);
  // Owner 0 does not match 3, so the count must stay at 2. The next call takes it to 1, and the
  // one after frees the list with its arrays, code and bits, which the live block count confirms.
  rm_coded_list(list, 0);
  EXPECT_EQ(list->ref_count, 2u);
  rm_coded_list(list, 3);
  EXPECT_EQ(list->ref_count, 1u);
  rm_coded_list(list, 3);
  EXPECT_EQ(live_blocks(), 0u);

  // The cleared record has owner 0, count 0 and no code, so a single call with owner 0 takes the
  // plain branch and frees everything.
  coded_list* plain = (coded_list*)p_calloc(sizeof(coded_list));
  plain->first = init_iarr(4);
  plain->second = init_iarr(4);
  plain->plain = init_iarr(4);
  rm_coded_list(plain, 0);
  EXPECT_EQ(live_blocks(), 0u);
}

}  // namespace

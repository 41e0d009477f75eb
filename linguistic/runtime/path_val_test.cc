// Bit arrays, compact sequence sets (written here word by word, as nothing
// in the system builds one) and path value maps over either set.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "lset.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using PathVal = Runtime;


TEST_F(PathVal, BitArrays) {
  bitarr* b = init_bitarr(0);
  EXPECT_EQ(b->byte_count, 1u);
  set_bitarr(b, 0, 1);
  EXPECT_EQ(b->bytes[0], 0x80);
  set_bitarr(b, 7, 1);
  // Bit 0 is 0x80 and bit 7 is 0x01, the two ends of the first byte.
  EXPECT_EQ(b->bytes[0], 0x81);
  set_bitarr(b, 0, 0);
  EXPECT_EQ(b->bytes[0], 0x01);
  // Clearing bit 0 does not lower the count, which stays at the highest index written plus one.
  EXPECT_EQ(b->bit_count, 8u);
  rm_bitarr(b);

  b = init_bitarr(15);
  ASSERT_EQ(b->byte_count, 2u);
  set_bitarr(b, 9, 1);
  set_bitarr(b, 100, 1);
  // Bit 100 lies in byte 12, so 13 bytes are needed; a third more than 2 bytes would not reach it.
  EXPECT_EQ(b->byte_count, 13u);
  EXPECT_EQ(b->bit_count, 101u);
  EXPECT_EQ(b->bytes[1], 0x40);
  EXPECT_EQ(b->bytes[12], 0x08);
  EXPECT_EQ(get_bitarr(b, 100), 1u);
  // Bit 101 is past bit_count but inside the 13 bytes (104 bits), so this reads a zeroed tail bit
  // rather than taking the out-of-range path.
  EXPECT_EQ(get_bitarr(b, 101), 0u);

  {
    ReportCapture reports;
    uint8_t* before = b->bytes;
    resize_bitarr(b, 1);
    EXPECT_EQ(reports.last(), "the new size 1 is smaller than the original size 13");
    EXPECT_EQ(reports.last_kind(), (uint32_t)P_ERROR);
    // The unchanged pointer shows that the refused call did not reallocate.
    EXPECT_EQ(b->bytes, before);
    EXPECT_EQ(b->byte_count, 13u);
  }

  std::string bytes = written([&](vstream* vs) { write_bitarr(vs, b); });
  EXPECT_EQ(bytes.substr(0, 8), Bytes().u(101).u(13).str());
  bitarr* back = read_back<bitarr*>(bytes, [](vstream* vs) { return read_bitarr(vs); });
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bit_count, 101u);
  EXPECT_EQ(std::string((char*)back->bytes, 13), std::string((char*)b->bytes, 13));
  rm_bitarr(back);
  // 15 of the 21 bytes leave the two counts and 7 of the 13 data bytes, so the length check fails.
  EXPECT_EQ(read_back<bitarr*>(bytes.substr(0, 15), [](vstream* vs) { return read_bitarr(vs); }), nullptr);

  // 64 bytes, in 64-bit units so that the record at the front is aligned for its pointer.
  std::vector<uint64_t> buffer(8);
  EXPECT_EQ(bitarr_to_buff(buffer.data(), b), (sizeof(bitarr) + 13 + 3) & ~3u);
  bitarr* flat = (bitarr*)buffer.data();
  EXPECT_EQ(flat->bytes, (uint8_t*)buffer.data() + sizeof(bitarr));
  EXPECT_EQ(flat->bytes[12], 0x08);
  rm_bitarr(b);
}

TEST_F(PathVal, FarBitGrowsTheArray) {
  bitarr* b = init_bitarr(8);
  set_bitarr(b, 4000000000u, 1);
  // Byte 500000000 is the last one needed. The test really allocates about half a gigabyte.
  EXPECT_EQ(b->byte_count, 500000001u);
  EXPECT_EQ(b->bit_count, 4000000001u);
  EXPECT_EQ(get_bitarr(b, 4000000000u), 1u);
  rm_bitarr(b);
}

// A compact set of seqs with elements of bits bits over slots slots,
// placed as the lookup expects them.
std::string clset_bytes(const std::vector<std::vector<uint32_t>>& seqs, uint32_t bits, uint32_t slots) {
  // Only 16 flags go in a word, so slots / 8 + 1 words are more than enough for every flag below
  // slots.
  uint32_t filter_words = slots / 8 + 1;
  std::vector<uint32_t> table(slots, P_NONE), filter(filter_words, 0), starts;
  std::vector<uint32_t> elements;
  for (uint32_t j = 0; j < seqs.size(); j++) {
    uint32_t a = 27, b = 53, s = 5;
    for (uint32_t v : seqs[j]) {
      a = 3 * a + v;
      b = 5 * b + v;
      s = s * 62342347u + v;
    }
    for (uint32_t bit : {a % slots, b % slots}) filter[bit / 16] |= 1u << (bit % 16);
    // Probes in the same order as find_clset, taking the next free slot on a collision. There must
    // be at least as many slots as sequences, or the loop would not end.
    for (s %= slots; table[s] != P_NONE; s = (s + 1) % slots) {
    }
    table[s] = j;
    // A start counts elements, not bits or bytes; the lookup multiplies it by the width.
    starts.push_back((uint32_t)elements.size());
    for (uint32_t v : seqs[j]) elements.push_back(v);
    // The all-ones end mark limits the values: with 3 bits they may be at most 6. The shift also
    // needs bits below 32.
    elements.push_back((1u << bits) - 1);
  }
  // For the four sequences of CompactSets this is 6 values and 4 end marks, 10 x 3 = 30 bits,
  // packed into 4 bytes.
  uint32_t nbits = (uint32_t)elements.size() * bits;
  std::string packed((nbits + 7) / 8, '\0');
  for (uint32_t e = 0; e < elements.size(); e++)
    for (uint32_t k = 0; k < bits; k++)
      if ((elements[e] >> (bits - 1 - k)) & 1) packed[(e * bits + k) / 8] |= (char)(128 >> ((e * bits + k) % 8));
  Bytes out;
  out.u(3938303).u(1).u((uint32_t)seqs.size()).u(slots).u(filter_words);
  for (uint32_t v : table) out.u(v);
  for (uint32_t v : filter) out.u(v);
  out.u(bits);
  for (uint32_t v : starts) out.u(v);
  out.u(nbits).u((uint32_t)packed.size()).raw(packed);
  return out.str();
}

TEST_F(PathVal, CompactSets) {
  // The set holds an empty sequence, stored as a lone end mark, and one made of 6, the largest
  // value 3 bits can carry beside the mark.
  const std::vector<std::vector<uint32_t>> seqs = {{1, 2}, {3}, {}, {6, 6, 6}};
  std::string bytes = clset_bytes(seqs, 3, 7);
  clset* c = read_back<clset*>(bytes, [](vstream* vs) { return read_clset(vs); });
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ref_count, 0u);
  for (uint32_t j = 0; j < seqs.size(); j++) EXPECT_EQ(find_clset(seq(seqs[j]).data(), c), j);
  // The misses cover a prefix, a changed order, a longer sequence, the end mark's own value 7 and
  // a 9 that does not fit 3 bits.
  for (const std::vector<uint32_t>& miss : {std::vector<uint32_t>{1}, {2, 1}, {1, 2, 3}, {6, 6}, {7}, {9}})
    EXPECT_EQ(find_clset(seq(miss).data(), c), P_NONE);
  EXPECT_EQ(written([&](vstream* vs) { write_clset(vs, c); }), bytes);
  release_clset(c);

  ReportCapture reports;
  EXPECT_EQ(read_back<clset*>(Bytes().u(3938304).str(), [](vstream* vs) { return read_clset(vs); }), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect object type (3938304)\n");
  EXPECT_EQ(read_back<clset*>(Bytes().u(3938303).u(2).str(), [](vstream* vs) { return read_clset(vs); }), nullptr);
  EXPECT_EQ(reports.last(), "Unknown version (2)\n");

  // Tables that claim more than the stream holds read as an empty set;
  // damaged indexes find nothing rather than read outside the arrays.
  c = read_back<clset*>(Bytes().u(3938303).u(1).u(1).u(4000000000u).u(3).str(),
                        [](vstream* vs) { return read_clset(vs); });
  ASSERT_NE(c, nullptr);
  // The claimed 4000000000 slots were reset to 0, so the lookup ends before it touches a table.
  EXPECT_EQ(find_clset(seq({1}).data(), c), P_NONE);
  release_clset(c);
  std::string damaged = bytes;
  const uint32_t big = 4000000000u;
  // The offset skips the five head words (20 bytes), 7 slots, 1 filter word and the width: 20 + 28
  // + 4 + 4 = 56.
  memcpy(&damaged[20 + 7 * 4 + 4 + 4], &big, 4);  // starts[0]
  c = read_back<clset*>(damaged, [](vstream* vs) { return read_clset(vs); });
  EXPECT_EQ(find_clset(seq({1, 2}).data(), c), P_NONE);
  // Only the first sequence lost its start, so the others are still found.
  EXPECT_EQ(find_clset(seq({3}).data(), c), 1u);
  release_clset(c);
}

// A path value map over alp_sdic symbols a, b, c (labels 0, 1, 2).
alph_o* abc() {
  sdic* d = init_sdic(10, 0);
  add_sdic_table(d);
  alph_o* a = init_alph_o_sdic(d);
  for (const char* s : {"a", "b", "c"}) a->ops.getNum(a, s);
  return a;
}

const std::vector<std::vector<uint32_t>> kPaths = {{0, 1}, {2}, {}};  // a/b, c and the empty path
const uint32_t kValues[] = {10, 20, 30};

void expect_paths(const path_val_map* m) {
  // Both kinds of miss are here: "x" has no label, while "a" and "b/a" have labels but no stored
  // sequence. One trailing "/" is ignored; a leading or doubled one makes the path fail.
  struct {
    const char* path;
    uint32_t value;
  } cases[] = {
      {"a/b", 10}, {"a/b/", 10}, {"c", 20},  {"c/", 20},   {"", 30},   {"/", 0},    {"//a", 0},
      {"/a/b", 0}, {"a//b", 0},  {"a", 0},   {"x", 0},     {"a/x", 0}, {"a/b/c", 0}, {"b/a", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_path_val(c.path, m), c.value) << '"' << c.path << '"';
}

TEST_F(PathVal, MapOverACompactSet) {
  alph_o* a = abc();
  Bytes b;
  // The marker 3938303 stands here and again at the head of clset_bytes, as the reader takes the
  // two separately.
  b.u(309384).u(1).raw(written([&](vstream* vs) { write_alph_o(vs, a); })).u(3).u(3938303);
  // Two bits suffice for labels 0 to 2, with 3 left as the end mark.
  b.raw(clset_bytes(kPaths, 2, 5));
  for (uint32_t v : kValues) b.u(v);
  // The map reads its own alphabet from the bytes, so this one can go before the map is made.
  a->ops.release(a, 0);
  path_val_map* m = read_back<path_val_map*>(b.str(), [](vstream* vs) { return read_path_val_map(vs); });
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->cset, nullptr);
  EXPECT_EQ(m->set, nullptr);
  // This one reference is the map's own; it was taken while reading.
  EXPECT_EQ(m->alphabet->ref_count, 1u);
  expect_paths(m);
  EXPECT_EQ(written([&](vstream* vs) { write_path_val_map(vs, m); }), b.str());
  rm_path_val_map(m, 0);
}

TEST_F(PathVal, MapOverASequenceSet) {
  path_val_map* m = (path_val_map*)p_calloc(sizeof(path_val_map));
  m->alphabet = abc();
  m->set = init_lset(10, 20);
  for (const auto& p : kPaths) add_lset(m->set, seq(p).data());
  m->value_count = 3;
  // The values must be a tracked block because rm_path_val_map gives them to p_free.
  m->values = (uint32_t*)p_alloc(12);
  memcpy(m->values, kValues, 12);
  expect_paths(m);
  std::string bytes = written([&](vstream* vs) { write_path_val_map(vs, m); });
  EXPECT_EQ(bytes.substr(0, 8), Bytes().u(309384).u(1).str());
  size_t set_at = bytes.size() - 12 - 4 * 11;  // lset words, then the values
  EXPECT_EQ(bytes.substr(set_at - 8, 16), Bytes().u(3).u(9002).u(106).u(9002).str());
  rm_path_val_map(m, 0);

  path_val_map* back = read_back<path_val_map*>(bytes, [](vstream* vs) { return read_path_val_map(vs); });
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->set, nullptr);
  expect_paths(back);
  EXPECT_EQ(written([&](vstream* vs) { write_path_val_map(vs, back); }), bytes);

  // Values cut short: the map holds the ones there are.
  path_val_map* cut = read_back<path_val_map*>(bytes.substr(0, bytes.size() - 6),
                                               [](vstream* vs) { return read_path_val_map(vs); });
  ASSERT_NE(cut, nullptr);
  // 6 of the 12 value bytes are gone, and the 6 left hold one whole value.
  EXPECT_EQ(cut->value_count, 1u);
  EXPECT_EQ(find_path_val("a/b", cut), 10u);
  // "c" is still in the set, at index 1, but that is no longer below value_count.
  EXPECT_EQ(find_path_val("c", cut), 0u);
  rm_path_val_map(cut, 0);

  // A shared map loses a reference only for its owner.
  back->ref_count = 2;
  back->owner = 5;
  rm_path_val_map(back, 4);
  EXPECT_EQ(back->ref_count, 2u);
  rm_path_val_map(back, 5);
  EXPECT_EQ(back->ref_count, 1u);
  // With the count at 1 this call frees the map; the two before it only tested or lowered the
  // count.
  rm_path_val_map(back, 5);

  ReportCapture reports;
  EXPECT_EQ(read_back<path_val_map*>(Bytes().u(309385).str(), [](vstream* vs) { return read_path_val_map(vs); }),
            nullptr);
  EXPECT_EQ(reports.last(), "Incorrect object type (309385)\n");
  EXPECT_EQ(read_back<path_val_map*>(Bytes().u(309384).u(3).str(), [](vstream* vs) { return read_path_val_map(vs); }),
            nullptr);
  EXPECT_EQ(reports.last(), "Unknown version (3)\n");
}

}  // namespace

// Numbering sets of sequences and pairs: numbers in order of arrival that
// survive growth, the store's growth, clearing, the stored form.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "lset.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using Lset = Runtime;


TEST_F(Lset, NumbersInOrderOfArrival) {
  lset* l = init_lset(4, 100);
  // The array from seq() lives only to the end of the statement; add_lset copies the words into
  // its store.
  EXPECT_EQ(add_lset(l, seq({1, 2}).data()), 0u);
  EXPECT_EQ(add_lset(l, seq({1, 2}).data()), 0u);  // nothing added
  EXPECT_EQ(l->count, 1u);
  EXPECT_EQ(add_lset(l, seq({2, 1}).data()), 1u);
  EXPECT_EQ(l->maximum, 4u);
  // With 5 slots the empty sequence hashes to filter bits 27 % 5 = 2 and 53 % 5 = 3, both already
  // set by {1, 2}. The filter can't rule it out, so the slots have to show that it is new.
  EXPECT_EQ(add_lset(l, seq({}).data()), 2u);  // count 3 = maximum - 1: doubled
  EXPECT_EQ(l->maximum, 8u);
  EXPECT_EQ(l->slot_count, 11u);
  EXPECT_EQ(find_lset(l, seq({1, 2}).data()), 0u);
  EXPECT_EQ(find_lset(l, seq({2, 1}).data()), 1u);
  EXPECT_EQ(find_lset(l, seq({}).data()), 2u);
  // Both misses end at the filter of 11 slots: {1} finds bit 266 % 11 = 2 clear, and {1, 2, 3}
  // finds bit 747 % 11 = 10 clear.
  EXPECT_EQ(find_lset(l, seq({1}).data()), P_NONE);
  EXPECT_EQ(find_lset(l, seq({1, 2, 3}).data()), P_NONE);

  iarr* out = init_iarr(1);
  ASSERT_NE(get_seq_lset(out, l, 1), nullptr);
  EXPECT_EQ(std::vector<uint32_t>(out->data, out->data + 3), seq({2, 1}));
  // Three sequences are stored, so 3 is the first number out of range.
  EXPECT_EQ(get_seq_lset(out, l, 3), nullptr);
  rm_iarr(out);

  clear_lset(l);
  EXPECT_EQ(l->count, 0u);
  EXPECT_EQ(find_lset(l, seq({1, 2}).data()), P_NONE);
  // Numbering starts again at 0 after a clear.
  EXPECT_EQ(add_lset(l, seq({7}).data()), 0u);
  EXPECT_EQ(find_lset(l, seq({7}).data()), 0u);
  rm_lset(l);

  EXPECT_EQ(init_lset(0, 10), nullptr);
  EXPECT_EQ(init_lset(10, 0), nullptr);
}

TEST_F(Lset, StoreGrowsAndKeepsEverySequence) {
  lset* l = init_lset(100, 10);
  add_lset(l, seq({1, 2, 3}).data());
  EXPECT_EQ(l->store_use, 4u);
  add_lset(l, seq({4, 5, 6, 7, 8, 9, 10, 11}).data());
  // 4 words used plus 8 elements reach the capacity of 10, so it doubles to 20; the use becomes 4
  // + 9 = 13.
  EXPECT_EQ(l->store_capacity, 20u);
  EXPECT_EQ(l->store_use, 13u);
  EXPECT_EQ(std::vector<uint32_t>(l->store, l->store + 13),
            (std::vector<uint32_t>{1, 2, 3, P_SEQ_END, 4, 5, 6, 7, 8, 9, 10, 11, P_SEQ_END}));
  // The second start was set after the store moved, whereas finding {1, 2, 3} below depends on a
  // start that was moved with it.
  EXPECT_EQ(l->starts[1], l->store + 4);
  EXPECT_EQ(find_lset(l, seq({1, 2, 3}).data()), 0u);
  rm_lset(l);

  // Many sequences through several doublings and store growths.
  l = init_lset(2, 1);
  // The fixed seed repeats the same run. Lengths 0 to 4 over 7 values allow 2801 sequences, so
  // 3000 draws must contain repeats.
  std::mt19937 rng(3);
  std::map<std::vector<uint32_t>, uint32_t> numbers;
  for (int i = 0; i < 3000; i++) {
    std::vector<uint32_t> s(rng() % 5);
    for (auto& v : s) v = rng() % 7;
    // The map size before insertion is the next free number. The emplace below leaves an entry
    // that exists unchanged.
    uint32_t expected = numbers.count(s) ? numbers[s] : (uint32_t)numbers.size();
    numbers.emplace(s, expected);
    ASSERT_EQ(add_lset(l, seq(s).data()), expected) << i;
  }
  for (const auto& [s, n] : numbers) EXPECT_EQ(find_lset(l, seq(s).data()), n);
  EXPECT_EQ(l->count, numbers.size());
  EXPECT_LT(l->count, l->maximum - 1);
  rm_lset(l);
}

TEST_F(Lset, StoredForm) {
  lset* l = init_lset(10, 50);
  add_lset(l, seq({5, 6}).data());
  add_lset(l, seq({}).data());
  add_lset(l, seq({9}).data());
  std::string bytes = written([&](vstream* vs) { write_lset(vs, l); });
  EXPECT_EQ(bytes, Bytes().u(106).u(9002).u(10).u(50).u(3).u(2).u(5).u(6).u(0).u(1).u(9).str());
  lset* back = read_back<lset*>(bytes, [](vstream* vs) { return read_lset(vs); });
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->count, 3u);
  EXPECT_EQ(find_lset(back, seq({9}).data()), 2u);
  EXPECT_EQ(find_lset(back, seq({}).data()), 1u);
  // Equal bytes also show that the maximum and the store capacity came back unchanged, as both are
  // part of the stored form.
  EXPECT_EQ(written([&](vstream* vs) { write_lset(vs, back); }), bytes);
  rm_lset(back);

  ReportCapture reports;
  struct {
    const char* what;
    std::string bytes;
    std::string report;
    // P_NONE here means that no set is expected. The last two cases expect the one sequence that
    // was read before the stream ran out.
    uint32_t count;  // of what was read, when a set comes back
  } cases[] = {
      {"wrong type", Bytes().u(106).u(9003).u(10).u(50).u(0).str(), "The file is of incorrect type.", P_NONE},
      {"zero maximum", Bytes().u(106).u(9002).u(0).u(50).u(0).str(), "", P_NONE},
      {"huge maximum", Bytes().u(106).u(9002).u(4000000000u).u(50).u(0).str(), "The file is of incorrect type.", P_NONE},
      {"huge store", Bytes().u(106).u(9002).u(10).u(4000000000u).u(0).str(), "The file is of incorrect type.", P_NONE},
      {"more sequences than stored", Bytes().u(106).u(9002).u(10).u(50).u(1000000).u(1).u(4).str(), "", 1},
      {"a sequence longer than the stream", Bytes().u(106).u(9002).u(10).u(50).u(2).u(1).u(4).u(4000000000u).str(), "", 1},
  };
  for (const auto& c : cases) {
    reports.clear();
    lset* got = read_back<lset*>(c.bytes, [](vstream* vs) { return read_lset(vs); });
    // An empty text expects silence: a zero maximum gives NULL without a report, and a short
    // stream gives a partial set without one.
    EXPECT_EQ(reports.last(), c.report) << c.what;
    if (c.count == P_NONE) {
      EXPECT_EQ(got, nullptr) << c.what;
    } else {
      ASSERT_NE(got, nullptr) << c.what;
      EXPECT_EQ(got->count, c.count) << c.what;
      rm_lset(got);
    }
  }

  // A shared set loses a reference; an owned one keeps its count.
  l->ref_count = 2;
  release_lset(l);
  EXPECT_EQ(l->ref_count, 1u);
  l->ref_count = 2;
  l->owner = 1;
  release_lset(l);
  EXPECT_EQ(l->ref_count, 2u);
  // The owner is still 1, yet a count of 1 frees the set, so no rm_lset follows.
  l->ref_count = 1;
  release_lset(l);
}

TEST_F(Lset, Pairs) {
  lset2* s = init_lset2(1);  // one slot: probing must not divide by zero
  EXPECT_EQ(add_lset2(s, 1, 2), 0u);
  // The set has grown to 5 slots by now. (2, 1) shares filter bit 4 with (1, 2), but its second
  // bit, 45735 % 5 = 0, is clear, so it is taken as new without a comparison.
  EXPECT_EQ(add_lset2(s, 2, 1), 1u);
  EXPECT_EQ(add_lset2(s, 1, 2), 0u);
  EXPECT_EQ(add_lset2(s, 0, 0), 2u);
  EXPECT_GE(s->maximum, 4u);
  rm_lset2(s);

  s = init_lset2(3);
  std::mt19937 rng(11);
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> numbers;
  // Only 40 x 40 = 1600 pairs exist, so most of the 5000 draws are repeats and must return their
  // first number.
  for (int i = 0; i < 5000; i++) {
    std::pair<uint32_t, uint32_t> p(rng() % 40, rng() % 40);
    uint32_t expected = numbers.count(p) ? numbers[p] : (uint32_t)numbers.size();
    numbers.emplace(p, expected);
    ASSERT_EQ(add_lset2(s, p.first, p.second), expected) << i;
  }
  for (const auto& [p, n] : numbers) {
    EXPECT_EQ(s->first[n], p.first);
    EXPECT_EQ(s->second[n], p.second);
  }
  clear_lset2(s);
  EXPECT_EQ(s->count, 0u);
  EXPECT_EQ(add_lset2(s, 39, 39), 0u);
  EXPECT_EQ(add_lset2(s, 1, 2), 1u);
  rm_lset2(s);
}

}  // namespace

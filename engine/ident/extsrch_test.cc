// Tests of the combination search of the extraction patterns against a
// literal walk that reaches every set of word-disjoint candidates once per
// order of adding them, on small random runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "vqi_extract.h"

namespace {

using Set = std::vector<uint32_t>;

// Reference for the real search. Candidates are indexes into two parallel arrays, a mask of the
// words each one covers and its score; two candidates fit together when their masks share no bit.
struct Literal {
  const std::vector<uint64_t>* words;
  const std::vector<int32_t>* scores;
  bool multi;
  // Tells "nothing reached yet" from a best total of 0, so a first set with a negative total is
  // still taken.
  bool kept = false;
  int32_t best = 0;
  Set best_members;
  std::vector<Set> leaves;  // members in search order

  // Adds each candidate in turn and recurses on those still disjoint; an empty list means nothing
  // more fits. With masks 1, 1, 2 the leaves are {0,2}, {1,2}, {2,0}, {2,1}.
  void walk(const Set& members, const Set& list, int32_t total) {
    if (list.empty()) {
      if (multi) {
        leaves.push_back(members);
      } else if (!kept || total > best) {
        // Only a strictly greater total replaces the best, so on a tie the set reached first
        // stays.
        kept = true;
        best = total;
        best_members = members;
      }
      return;
    }
    for (uint32_t k : list) {
      Set next;
      // k overlaps itself and so drops out of the next list, which is what ends the recursion.
      for (uint32_t j : list)
        if (!((*words)[j] & (*words)[k])) next.push_back(j);
      Set with = members;
      with.push_back(k);
      // Added as unsigned because signed overflow is undefined; large scores wrap instead.
      walk(with, next, (int32_t)((uint32_t)total + (uint32_t)(*scores)[k]));
    }
  }
};

Set sorted(Set s) {
  std::sort(s.begin(), s.end());
  return s;
}

Set set_at(const vq_extract_sets& s, uint32_t k) {
  return Set(s.members + s.first[k], s.members + s.first[k] + s.size[k]);
}

TEST(ExtractSetSearch, SameResultAsTheLiteralWalk) {
  std::mt19937 random(20261227);
  vq_extract_sets sets{};
  for (int round = 0; round < 400; round++) {
    // n can be 0: the walk then gives one empty set with total 0, and the search must too.
    uint32_t n = random() % 8, r = 1 + random() % 8;
    std::vector<uint64_t> words(n);
    std::vector<int32_t> scores(n);
    for (uint32_t j = 0; j < n; j++) {
      // Drawn again until a bit is set. An empty mask would not overlap itself, and the walk would
      // never end.
      do words[j] = random() & ((1u << r) - 1); while (!words[j]);
      // Few distinct scores make ties; large ones wrap.
      scores[j] = round % 5 == 0 ? (int32_t)random() : (int32_t)(random() % 3);
    }
    Set all;
    for (uint32_t j = 0; j < n; j++) all.push_back(j);
    vq_extract_candidates c{n, words.data(), scores.data()};
    for (int multi = 0; multi < 2; multi++) {
      SCOPED_TRACE(testing::Message() << "round " << round << " multi " << multi);
      Literal lit{&words, &scores, multi != 0, false, 0, {}, {}};
      lit.walk({}, all, 0);
      ASSERT_EQ(0, vqi_extract_sets_search(&c, multi, &sets));
      if (!multi) {
        ASSERT_EQ(1u, sets.count);
        // Only the reference is sorted, so the search itself must return members in ascending
        // order.
        EXPECT_EQ(sorted(lit.best_members), set_at(sets, 0));
        EXPECT_EQ(lit.best, sets.total[0]);
        continue;
      }
      // The distinct sets in the order the walk first reaches them, which is the order the search
      // must give.
      std::vector<Set> firsts;
      for (const Set& leaf : lit.leaves) {
        Set s = sorted(leaf);
        if (std::find(firsts.begin(), firsts.end(), s) == firsts.end()) firsts.push_back(s);
      }
      ASSERT_EQ(firsts.size(), sets.count);
      for (uint32_t k = 0; k < sets.count; k++) EXPECT_EQ(firsts[k], set_at(sets, k));
      // The set reached last need not be the last new one; in the example above it is {1,2}, set
      // 1.
      EXPECT_EQ(sorted(lit.leaves.back()), set_at(sets, sets.last_set));
    }
  }
  vqi_extract_sets_free(&sets);
}

TEST(ExtractSetSearch, DisjointMatchesAreOneSetWithoutWalkingTheirOrders) {
  // Twelve candidates on twelve words: one set; the literal walk would
  // visit 12! orders.
  std::vector<uint64_t> words;
  std::vector<int32_t> scores;
  for (uint32_t j = 0; j < 12; j++) {
    words.push_back((uint64_t)1 << j);
    scores.push_back((int32_t)j);
  }
  vq_extract_candidates c{12, words.data(), scores.data()};
  vq_extract_sets sets{};
  for (uint32_t multi = 0; multi < 2; multi++) {
    ASSERT_EQ(0, vqi_extract_sets_search(&c, multi, &sets));
    ASSERT_EQ(1u, sets.count);
    EXPECT_EQ(12u, sets.size[0]);
    // The sum of 0 to 11.
    EXPECT_EQ(66, sets.total[0]);
    EXPECT_EQ(0u, sets.last_set);
  }
  vqi_extract_sets_free(&sets);
}

}  // namespace

// Minimization through the slots: objects without transitions, merged
// classes and their canonical states, state 0, several tapes, random
// dictionaries against the byte automaton's own minimization; the word walk.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fsa_fixture.h"
#include "fsobject_gmnm.h"
#include "fsobject_prune.h"
#include "mul_l4.h"

namespace {

class Gmnm : public Runtime {};

AT_L13* words(const std::vector<std::pair<std::string, uint32_t>>& list) {
  AT_L13* a = init_atl13(10);
  // add_path_atl13 starts each word at state 0, so that state has to exist before the first word
  // goes in.
  add_state_atl13(a);
  for (const auto& [w, type] : list) add_path_atl13(a, 0, w.c_str(), type);
  return a;
}

TEST_F(Gmnm, WithoutTransitionsOnlyTheConstructionFlagChanges) {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 3; i++) add_state_atl13(a);
  a->states[1]->type = 5;
  FSOBJECT* f = atl13_to_fso(a);
  // The flag starts at 1 so that the 3 expected afterwards can only come from the call.
  FSO_FLAG(a->props, 6) = 1;
  gmnm_fso(f, nullptr, nullptr, nullptr);
  EXPECT_EQ(FSO_FLAG(a->props, 6), 3);
  EXPECT_EQ(a->nb_states, 3u);
  EXPECT_EQ(a->states[1]->type, 5u);
  f->release(f, 0);
}

TEST_F(Gmnm, EqualStatesMergeIntoTheCanonicalOne) {
  // 0 -a-> 1 -x-> 3, 0 -b-> 2 -x-> 4; 3 and 4 are terminal with type 7.
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 5; i++) add_state_atl13(a);
  add_trans_atl13(a, 0, 'a', 1);
  add_trans_atl13(a, 0, 'b', 2);
  add_trans_atl13(a, 1, 'x', 3);
  add_trans_atl13(a, 2, 'x', 4);
  a->states[3]->type = 7;
  a->states[4]->type = 7;
  FSOBJECT* f = atl13_to_fso(a);
  gmnm_fso(f, nullptr, nullptr, nullptr);
  EXPECT_EQ(ATL13_TARGET(a->states[0]->first), ATL13_TARGET(a->states[0]->first->next));
  // Which of states 1 and 2 survives is not assumed: the kept one is read back from the automaton
  // and followed to its terminal state.
  uint32_t kept = ATL13_TARGET(a->states[0]->first);
  EXPECT_EQ(a->nb_states, 5u);  // no state is removed
  EXPECT_EQ(a->states[ATL13_TARGET(a->states[kept]->first)]->type, 7u);
  // Either state 3 or state 4 may be the kept one, so the types are 7 and 0 in some order and only
  // their sum is checked.
  uint32_t t3 = a->states[3]->type, t4 = a->states[4]->type;
  EXPECT_EQ(t3 + t4, 7u);  // one of the two terminal states lost its type
  EXPECT_EQ(language(a), (std::map<std::string, uint32_t>{{"ax", 7}, {"bx", 7}}));
  iarr* marks = init_iarr(10);
  FSOBJECT* pruned = atl13_to_fso(init_atl13(10));
  // Merged states stay in the object but nothing leads to them. Copying what is reachable from
  // state 0 leaves three: state 0, one of 1 and 2, and one of 3 and 4.
  prune_fso(pruned, f, marks, 0);
  EXPECT_EQ(pruned->nb_states, 3u);
  rm_iarr(marks);
  pruned->release(pruned, 0);
  f->release(f, 0);
}

TEST_F(Gmnm, StateZeroStaysCanonicalOfItsClass) {
  // 0 -a-> 1 -a-> 2 -a-> 0 with every state terminal: one class, whose head
  // member is state 2, yet every transition leads to state 0.
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 3; i++) add_state_atl13(a);
  for (uint32_t s = 0; s < 3; s++) {
    // The modulo closes the ring, so state 2 leads back to state 0. All three states then have the
    // same type and the same behaviour on 'a'.
    add_trans_atl13(a, s, 'a', (s + 1) % 3);
    a->states[s]->type = 5;
  }
  FSOBJECT* f = atl13_to_fso(a);
  gmnm_fso(f, nullptr, nullptr, nullptr);
  for (uint32_t s = 0; s < 3; s++) EXPECT_EQ(ATL13_TARGET(a->states[s]->first), 0u) << s;
  EXPECT_EQ(a->states[0]->type, 5u);
  f->release(f, 0);
}

TEST_F(Gmnm, SeveralTapesCompareWholeTuples) {
  // (1,1)(2,2) and (1,1)(2,3) share their first state only after the
  // second tuples, which differ on tape 1, are told apart.
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(10, 2));
  for (int i = 0; i < 5; i++) f->addState(f);
  const uint32_t t11[] = {1, 1}, t22[] = {2, 2}, t23[] = {2, 3}, t12[] = {1, 2};
  // State 0 reaches 1 by (1,1) and 2 by (1,2). The tuples leaving those two states agree on tape 0
  // and differ on tape 1, so a comparison of first labels alone would wrongly merge them.
  f->addTrans(f, 0, t11, 1);
  f->addTrans(f, 0, t12, 2);
  f->addTrans(f, 1, t22, 3);
  f->addTrans(f, 2, t23, 4);
  f->setStateType(f, 3, 5);
  f->setStateType(f, 4, 5);
  gmnm_fso(f, nullptr, nullptr, nullptr);
  void* it = f->getTransX(f);
  std::set<uint32_t> firsts;
  for (void* x = f->firstTransX(f, it, 0); x; x = f->nextTransX(f, x)) firsts.insert(f->targetX(f, x));
  EXPECT_EQ(firsts.size(), 2u);  // states 1 and 2 differ
  // One iterator serves both states, so the target for state 1 is read out before the iterator is
  // moved to state 2.
  uint32_t end1 = f->targetX(f, f->firstTransX(f, it, 1));
  uint32_t end2 = f->targetX(f, f->firstTransX(f, it, 2));
  EXPECT_EQ(end1, end2);  // the two final states are one
  f->freeTransX(f, it);
  f->release(f, 0);
}

TEST_F(Gmnm, RandomDictionariesMatchTheByteMinimization) {
  std::mt19937 rng(57);
  for (int round = 0; round < 30; round++) {
    std::map<std::string, uint32_t> unique;
    int n = 5 + (int)(rng() % 60);
    for (int i = 0; i < n; i++) {
      std::string w;
      int len = 1 + (int)(rng() % 6);
      // Three letters, at most six per word and two types make shared beginnings and endings
      // frequent, which gives the minimization something to merge. A word drawn twice keeps its
      // first type.
      for (int k = 0; k < len; k++) w += (char)('a' + rng() % 3);
      unique.emplace(w, 1 + rng() % 2);
    }
    std::vector<std::pair<std::string, uint32_t>> list(unique.begin(), unique.end());
    AT_L13* a = words(list);
    // A second automaton from the same list goes to the byte minimization, so neither algorithm
    // sees the other's changes.
    AT_L13* b = words(list);
    auto before = language(a);
    FSOBJECT* f = atl13_to_fso(a);
    gmnm_fso(f, nullptr, nullptr, nullptr);
    minimize_atl13(b, 1, nullptr, nullptr);
    EXPECT_EQ(language(a), before);
    // gmnm_fso leaves merged states in the table, so a is measured by its reachable states and not
    // by nb_states.
    EXPECT_EQ(reachable_states(a), b->nb_states) << round;
    f->release(f, 0);
    free_atl13(b);
  }
}

TEST_F(Gmnm, WordWalkGivesEveryWordThenNone) {
  AT_L13* a = words({{"a", 1}, {"ab", 2}, {"b", 3}});
  FSOBJECT* f = atl13_to_fso(a);
  ReportCapture reports;  // the walk's old-protocol warnings
  path_walk* w = init_path_walk();
  // Depth-first order gives "a" before its extension "ab", and "b" last. The first call and three
  // more make four answers, the fourth being FSO_NONE.
  std::vector<uint32_t> types{first_path_fso(w, f)};
  for (int i = 0; i < 3; i++) types.push_back(next_path_fso(w, f));
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, FSO_NONE}));
  rm_path_walk(w);
  f->release(f, 0);
}

TEST_F(Gmnm, WordWalkGrowsPastAThousandLabels) {
  std::string deep(3000, 'q');
  AT_L13* a = words({{deep, 4}, {deep + "r", 6}});
  FSOBJECT* f = atl13_to_fso(a);
  ReportCapture reports;
  path_walk* w = init_path_walk();
  EXPECT_EQ(first_path_fso(w, f), 4u);
  // The depth counts transitions, so a word of 3000 letters ends at depth 3000, and its one-letter
  // extension at 3001.
  EXPECT_EQ(w->depth, 3000u);
  EXPECT_EQ(next_path_fso(w, f), 6u);
  EXPECT_EQ(w->depth, 3001u);
  EXPECT_EQ(next_path_fso(w, f), FSO_NONE);
  rm_path_walk(w);
  f->release(f, 0);
}

TEST_F(Gmnm, TransitionStackGrowsKeepingEntries) {
  FSOBJECT* f = atl13_to_fso(init_atl13(10));
  trans_stack* s = init_trans_stack_fso(2, f);
  // A capacity of 2 means three entries, so index 2 is the last valid one and shows whether
  // growing keeps the old content.
  s->states[2] = 9;
  grow_trans_stack_fso(s, 1);
  EXPECT_EQ(s->capacity, 2u);
  grow_trans_stack_fso(s, 5);
  EXPECT_EQ(s->capacity, 35u);
  EXPECT_EQ(s->states[2], 9u);
  // Index 35 is the extra entry beyond the new capacity, and the added part is expected to be
  // zero.
  EXPECT_EQ(s->states[35], 0u);
  rm_trans_stack_fso(s);
  f->release(f, 0);
}

}  // namespace

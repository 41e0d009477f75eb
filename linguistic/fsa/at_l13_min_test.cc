// Minimization of the byte automaton: the classes it finds, the initial
// state, redirection in place, and minimality against an independent count.
#include <gtest/gtest.h>

#include <set>

#include "fsa_fixture.h"

namespace {

// Builds automata by hand or from word lists, minimizes them and checks what remains. The tests on
// words save the language first and compare it afterwards, so a wrong merge shows as a changed key
// or type. State counts are held against literals or against right_languages, which works from the
// words alone and shares no code with the minimizer.
class MinAtL13 : public Runtime {};

AT_L13* of_words(const std::vector<std::pair<std::string, uint32_t>>& words) {
  AT_L13* a = init_atl13(0);
  add_state_atl13(a);
  for (const auto& w : words) add_path_atl13(a, 0, w.first.c_str(), w.second);
  return a;
}

// The number of distinct right languages (with types) of a word set: the
// state count of its minimal automaton.
uint32_t right_languages(const std::map<std::string, uint32_t>& words) {
  // Each prefix stands for a state of the word tree and maps to the pairs of remaining text and
  // type that can follow it. Prefixes with equal sets can share a state. For ab and cb, both of
  // type 5, the prefixes a and c both give {(b, 5)}, and ab and cb both give the empty rest, so
  // with the empty prefix three sets remain.
  std::map<std::string, std::set<std::pair<std::string, uint32_t>>> suffixes;
  for (const auto& w : words)
    for (size_t i = 0; i <= w.first.size(); i++) suffixes[w.first.substr(0, i)].insert({w.first.substr(i), w.second});
  std::set<std::set<std::pair<std::string, uint32_t>>> distinct;
  for (const auto& s : suffixes) distinct.insert(s.second);
  return (uint32_t)distinct.size();
}

TEST_F(MinAtL13, StatesWithoutTransitionsOfOneTypeBecomeOne) {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 4; i++) add_state_atl13(a);
  for (int i = 0; i < 4; i++) a->states[i]->type = 5;
  minimize_atl13(a, 1, nullptr, nullptr);
  EXPECT_EQ(a->nb_states, 1u);
  EXPECT_EQ(FSO_FLAG(a->props, 9), 1);
  EXPECT_EQ(FSO_FLAG(a->props, 6), 3);
  free_atl13(a);
}

TEST_F(MinAtL13, DifferentTypesAreNeverMerged) {
  AT_L13* a = of_words({{"ab", 5}, {"cb", 6}, {"db", 5}});
  auto before = language(a);
  minimize_atl13(a, 1, nullptr, nullptr);
  EXPECT_EQ(language(a), before);
  EXPECT_EQ(a->nb_states, 5u);  // 0, two middles, two ends of different types
  EXPECT_EQ(a->nb_transitions, 5u);
  free_atl13(a);
}

TEST_F(MinAtL13, InitialStateStaysZeroAfterItMovesClass) {
  // State 0 is split off class 0 (all non-terminal states) by its labels.
  AT_L13* a = of_words({{"xa", 5}, {"ya", 5}, {"za", 5}});
  auto before = language(a);
  plmr* work = init_plmr(10000);
  plmr* lists = init_plmr(10000);
  minimize_atl13(a, 1, work, lists);
  EXPECT_EQ(language(a), before);
  EXPECT_EQ(a->nb_states, 3u);
  EXPECT_EQ(ATL13_LABEL(a->states[0]->first), (uint32_t)'x');
  rm_plmr(work);
  rm_plmr(lists);
  free_atl13(a);
}

TEST_F(MinAtL13, RedirectionKeepsTheStatesAndTheLanguage) {
  AT_L13* a = of_words({{"cats", 5}, {"dogs", 5}, {"cat", 5}, {"dog", 5}});
  auto before = language(a);
  uint32_t states = a->nb_states;
  // With 0 the states stay in the table and only transitions are redirected, so the minimum shows
  // in the reachable states, not in nb_states.
  minimize_atl13(a, 0, nullptr, nullptr);
  EXPECT_EQ(a->nb_states, states);
  EXPECT_EQ(language(a), before);
  EXPECT_EQ(reachable_states(a), right_languages(before));
  free_atl13(a);
}

TEST_F(MinAtL13, StepsRunOneByOneGiveTheMinimalAutomaton) {
  std::vector<std::pair<std::string, uint32_t>> words;
  // 7919 shares no factor with 100000, so the 3000 numbers differ and no word is given two types.
  for (int i = 0; i < 3000; i++) words.push_back({std::to_string(i * 7919 % 100000), 5u + (uint32_t)(i % 3)});
  AT_L13* a = of_words(words);
  auto before = language(a);
  min_atl13* m = init_min_atl13(a, nullptr);
  uint32_t n = init_partition_atl13(m, a, nullptr, nullptr);
  // A split can make a class already passed splittable, so passes repeat until one changes
  // nothing. The inner loop rereads n, which lets classes added through its address be visited in
  // the same pass.
  for (uint32_t changed = 1; changed;) {
    changed = 0;
    for (uint32_t k = 0; k < n; k++) changed |= split_class_atl13(m, k, &n, a, nullptr);
  }
  rebuild_partition_atl13(m, a, n);
  free_min_atl13(m, nullptr);
  EXPECT_EQ(language(a), before);
  EXPECT_EQ(a->nb_states, right_languages(before));
  free_atl13(a);
}

}  // namespace

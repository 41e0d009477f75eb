// Pruning, dead states and path counts over byte automata.
#include <gtest/gtest.h>

#include "fsa_fixture.h"
#include "fsobject_prune.h"

namespace {

// Checks pruning, dead-state removal and path counting on small byte automata whose results can be
// followed by hand. Each test builds an object with automaton, runs one of the functions and
// compares state and transition counts, the marks or the accepted words.
class Prune : public Runtime {};

// States are numbered 0 to n - 1 and each state in finals gets type 5, which is why the expected
// words carry 5.
FSOBJECT* automaton(uint32_t n, const std::vector<std::tuple<uint32_t, char, uint32_t>>& trans,
                    const std::vector<uint32_t>& finals) {
  AT_L13* a = init_atl13(0);
  for (uint32_t i = 0; i < n; i++) add_state_atl13(a);
  for (const auto& t : trans) add_trans_atl13(a, std::get<0>(t), (uint8_t)std::get<1>(t), std::get<2>(t));
  for (uint32_t f : finals) a->states[f]->type = 5;
  return atl13_to_fso(a);
}

AT_L13* st(FSOBJECT* f) { return (AT_L13*)f->storage; }

TEST_F(Prune, NoTerminalReachedEmptiesTheObject) {
  FSOBJECT* f = automaton(3, {{0, 'a', 1}, {1, 'b', 2}}, {});
  iarr* marks = init_iarr(4);
  // In-place mode does not touch result, so a null one is enough.
  EXPECT_EQ(prune_fso(nullptr, f, marks, 1), 0u);
  EXPECT_EQ(f->nb_states, 0u);
  rm_iarr(marks);
  f->release(f, 0);
}

TEST_F(Prune, UnreachableAndDeadStatesGo) {
  // 0 -a-> 1 (terminal), 0 -b-> 2 (dead end), 3 -c-> 1 (unreached).
  const std::vector<std::tuple<uint32_t, char, uint32_t>> trans = {{0, 'a', 1}, {0, 'b', 2}, {3, 'c', 1}};
  FSOBJECT* f = automaton(4, trans, {1});
  FSOBJECT* out = automaton(0, {}, {});
  iarr* marks = init_iarr(4);
  // Copying leaves f as it was, so the later calls start again from all four states.
  EXPECT_EQ(prune_fso(out, f, marks, 0), 1u);
  EXPECT_EQ(out->nb_states, 2u);
  EXPECT_EQ(out->nb_transitions, 1u);
  EXPECT_EQ(marks->data[0], 0u);
  EXPECT_EQ(marks->data[1], 1u);
  EXPECT_EQ(marks->data[2], FSO_NONE);
  EXPECT_EQ(marks->data[3], FSO_NONE);
  EXPECT_EQ(language(st(out)), (std::map<std::string, uint32_t>{{"a", 5}}));
  // Dead-state removal keeps the unreached live state 3.
  EXPECT_EQ(rm_dead_states_fso(out, f, marks, 0), 1u);
  // States 0, 1 and 3 become 0, 1 and 2, leaving 0 -a-> 1 and 2 -c-> 1.
  EXPECT_EQ(out->nb_states, 3u);
  EXPECT_EQ(out->nb_transitions, 2u);
  // In place: the transition to the dead state goes, the states stay.
  EXPECT_EQ(rm_dead_states_fso(nullptr, f, marks, 1), 1u);
  EXPECT_EQ(f->nb_states, 4u);
  EXPECT_EQ(f->nb_transitions, 2u);
  EXPECT_EQ(count_transitions_fso(f), 2u);
  AT_L13* copy = init_atl13(0);
  EXPECT_EQ(rm_dead_states_atl13(copy, st(f), marks), 1u);
  // Trimming left state 2 in f without incoming transitions. It is still dead, so a copy drops it
  // again and has three states.
  EXPECT_EQ(copy->nb_states, 3u);
  EXPECT_EQ(FSO_FLAG(copy->props, 5), 1);
  EXPECT_EQ(FSO_FLAG(copy->props, 3), 1);
  EXPECT_EQ(st(f)->ref_count, 1u);  // the wrappers are gone
  free_atl13(copy);
  rm_iarr(marks);
  f->release(f, 0);
  out->release(out, 0);
}

// The first transition survives, so b and d must be deleted from behind a kept one. Both lead to
// state 2, which has no way to a terminal state.
TEST_F(Prune, InPlaceDeletesLaterTransitionsToo) {
  FSOBJECT* f = automaton(4, {{0, 'a', 1}, {0, 'b', 2}, {0, 'c', 3}, {0, 'd', 2}}, {1, 3});
  iarr* marks = init_iarr(4);
  EXPECT_EQ(prune_fso(nullptr, f, marks, 1), 1u);
  EXPECT_EQ(language(st(f)), (std::map<std::string, uint32_t>{{"a", 5}, {"c", 5}}));
  EXPECT_EQ(f->nb_transitions, 2u);
  rm_iarr(marks);
  f->release(f, 0);
}

TEST_F(Prune, PathCountsAndCycles) {
  AT_L13* a = init_atl13(0);
  for (const char* w : {"a", "ab", "b"}) add_path_atl13(a, 0, w, 5);
  FSOBJECT* f = atl13_to_fso(a);
  std::vector<uint32_t> counts(f->nb_states);
  count_paths_fso(counts.data(), f);
  // The state after a counts 2, for its own end and for b, and the state after b counts 1, which
  // makes 3 at the start.
  EXPECT_EQ(counts[0], 3u);
  f->release(f, 0);
  ReportCapture reports;
  FSOBJECT* c = automaton(3, {{0, 'a', 1}, {1, 'b', 0}, {0, 'c', 2}}, {2});
  uint32_t cc[3];
  count_paths_fso(cc, c);
  EXPECT_EQ(reports.last(), "count_paths_fso: the automaton has a cycle");
  // State 2 has no transitions and completes at once. States 0 and 1 wait for each other, so 0
  // stays at 0 although c leads from it to the terminal state.
  EXPECT_EQ(cc[2], 1u);
  EXPECT_EQ(cc[0], 0u);
  c->release(c, 0);
}

}  // namespace

// Concatenation and topological renumbering over byte automata.
#include <gtest/gtest.h>

#include "fsa_fixture.h"
#include "fsobject_concat.h"

namespace {

class Concat : public Runtime {};

// An automaton of n states with the given transitions and terminal states.
FSOBJECT* automaton(uint32_t n, const std::vector<std::tuple<uint32_t, char, uint32_t>>& trans,
                    const std::vector<uint32_t>& finals) {
  AT_L13* a = init_atl13(0);
  for (uint32_t i = 0; i < n; i++) add_state_atl13(a);
  for (const auto& t : trans) add_trans_atl13(a, std::get<0>(t), (uint8_t)std::get<1>(t), std::get<2>(t));
  // The type is written straight into the state table, so each entry of finals must be below n.
  for (uint32_t f : finals) a->states[f]->type = 5;
  return atl13_to_fso(a);
}

// Valid only for objects whose storage is an AT_L13, as automaton() makes them.
AT_L13* st(FSOBJECT* f) { return (AT_L13*)f->storage; }

TEST_F(Concat, JoinsBOntoEveryTerminalStateOfA) {
  FSOBJECT* a = automaton(2, {{0, 'a', 1}}, {1});
  FSOBJECT* b = automaton(2, {{0, 'b', 1}}, {1});
  FSOBJECT* out = automaton(0, {}, {});
  EXPECT_EQ(concat_fso_buff(out, a, b), 1);
  // 2 + 2 - 1 states, since B's state 0 is merged into A's terminal state.
  EXPECT_EQ(out->nb_states, 3u);
  EXPECT_EQ(language(st(out)), (std::map<std::string, uint32_t>{{"ab", 5}}));
  // State 1 ended the word "a" in A but carries no type here, so "a" alone is not accepted.
  EXPECT_EQ(st(out)->states[1]->type, 0u);
  FSOBJECT* two = automaton(3, {{0, 'a', 1}, {1, 'c', 2}}, {1, 2});
  // Reuses out, so the earlier result must be gone. States 1 and 2 both get a 'b' transition to
  // state 1 + 3 - 1 = 3.
  EXPECT_EQ(concat_fso_buff(out, two, b), 1);
  EXPECT_EQ(language(st(out)), (std::map<std::string, uint32_t>{{"ab", 5}, {"acb", 5}}));
  FSOBJECT* empty = automaton(0, {}, {});
  EXPECT_EQ(concat_fso_buff(out, empty, b), 0);
  EXPECT_EQ(concat_fso_buff(out, a, empty), 0);
  EXPECT_EQ(out->nb_states, 4u);  // untouched
  for (FSOBJECT* f : {a, b, out, two, empty}) f->release(f, 0);
}

TEST_F(Concat, RenumbersTopologicallyAndFindsCycles) {
  FSOBJECT* chain = automaton(3, {{0, 'x', 2}, {2, 'y', 1}}, {1});
  // Neither possible answer, so the check below fails if the flag is not written.
  uint8_t acyclic = 9;
  FSOBJECT* out = topo_sort_fso(nullptr, chain, &acyclic);
  EXPECT_EQ(acyclic, 1);
  EXPECT_EQ(FSO_FLAG(out->props(out), 7), 1);
  AT_L13* o = st(out);
  ASSERT_EQ(o->nb_states, 3u);
  // State 1 finishes first, then 2, then 0, so the old order 0, 2, 1 becomes 0, 1, 2.
  EXPECT_EQ(ATL13_TARGET(o->states[0]->first), 1u);
  EXPECT_EQ(ATL13_TARGET(o->states[1]->first), 2u);
  EXPECT_EQ(o->states[2]->type, 5u);
  // The 'c' transition returns to state 0 while it is still on the walk stack.
  FSOBJECT* back = automaton(4, {{0, 'a', 1}, {1, 'b', 2}, {1, 'c', 0}}, {2});
  topo_sort_fso(out, back, &acyclic);
  EXPECT_EQ(acyclic, 0);
  EXPECT_EQ(out->nb_states, 3u);  // state 3 is not reached
  for (FSOBJECT* f : {chain, out, back}) f->release(f, 0);
}

}  // namespace

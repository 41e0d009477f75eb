// Subset determinization: renumbering, merged targets, the terminal-type
// rules, the reserved state, default transitions on one and two tapes,
// epsilon removal with cycles, and random automata against a brute-force
// acceptance test.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fsa_fixture.h"
#include "fsobject_det.h"
#include "fsobject_gmnm.h"
#include "mul_l4.h"

namespace {

// Builds small automata by hand or at random, determinizes them, and compares the results with
// hand-worked transition tables or a brute-force word list. build and with_default make the
// inputs, accepted walks an object label by label to collect its words, and deterministic looks
// for repeated label vectors. Expected state numbers follow the order in which subsets are first
// met, with {0} as state 0, so a changed visiting order breaks the tables even when the language
// is still right.
class Det : public Runtime {};

struct Edge {
  uint32_t from;
  // One label per tape. The length has to match the tape count given to build, since addTrans
  // receives only the pointer.
  std::vector<uint32_t> labels;
  uint32_t to;
};

// A multi-tape automaton of n states from its edges and terminal types.
FSOBJECT* build(uint32_t tapes, uint32_t n, const std::vector<Edge>& edges, const std::map<uint32_t, uint32_t>& types) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(n + 1, tapes));
  // States 0 to n - 1 must exist before edges and types refer to them. State 0 is the start state.
  for (uint32_t i = 0; i < n; i++) f->addState(f);
  for (const Edge& e : edges) f->addTrans(f, e.from, e.labels.data(), e.to);
  for (const auto& [s, t] : types) f->setStateType(f, s, t);
  return f;
}

// Every one-tape word up to max_len over the labels that the object accepts,
// with the set of terminal types its paths end in: the brute-force reference.
// Label eps, when given, is followed as an epsilon.
std::map<std::vector<uint32_t>, std::set<uint32_t>> accepted(FSOBJECT* f, const std::vector<uint32_t>& alphabet,
                                                             size_t max_len, uint32_t eps = FSO_NONE) {
  std::map<std::vector<uint32_t>, std::set<uint32_t>> words;
  if (f->nb_states == 0) return words;
  // The transition loops below share this one iterator, so one loop has to end before another
  // begins. That is why walk completes next before it recurses.
  void* it = f->getTransX(f);
  auto closure = [&](std::set<uint32_t> states) {
    std::vector<uint32_t> todo(states.begin(), states.end());
    while (!todo.empty()) {
      uint32_t s = todo.back();
      todo.pop_back();
      for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
        if (f->labelX(f, x, 0) == eps && states.insert(f->targetX(f, x)).second) todo.push_back(f->targetX(f, x));
    }
    return states;
  };
  std::function<void(std::set<uint32_t>, std::vector<uint32_t>&)> walk = [&](std::set<uint32_t> states,
                                                                          std::vector<uint32_t>& word) {
    // Closing on entry treats the start set and later target sets alike.
    states = closure(states);
    std::set<uint32_t> types;
    for (uint32_t s : states)
      if (f->stateType(f, s) != 0) types.insert(f->stateType(f, s));
    if (!types.empty()) words[word] = types;
    // Cycles would make the recursion endless without this bound. Four labels and length 6 give at
    // most 1 + 4 + ... + 4096 = 5461 words.
    if (word.size() == max_len) return;
    for (uint32_t l : alphabet) {
      std::set<uint32_t> next;
      for (uint32_t s : states)
        for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
          if (f->labelX(f, x, 0) == l) next.insert(f->targetX(f, x));
      if (next.empty()) continue;
      word.push_back(l);
      walk(next, word);
      word.pop_back();
    }
  };
  std::vector<uint32_t> word;
  walk({0}, word);
  f->freeTransX(f, it);
  return words;
}

// Compares whole label vectors, so 1.1 and 1.50 may both leave one state, while two transitions on
// 1.1 fail even if they share a target.
bool deterministic(FSOBJECT* f) {
  uint32_t dim = f->spaceDim(f);
  void* it = f->getTransX(f);
  bool ok = true;
  for (uint32_t s = 0; s < f->nb_states && ok; s++) {
    std::set<std::vector<uint32_t>> seen;
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
      std::vector<uint32_t> l(dim);
      f->labelsX(f, l.data(), x);
      ok &= seen.insert(l).second;
    }
  }
  f->freeTransX(f, it);
  return ok;
}

// Subsets are numbered as met: {0} is 0, {3} is 1, {2} is 2 and {1} is 3. Input types 6 and 5
// therefore move to output states 2 and 3, and input state 4 gets no number.
TEST_F(Det, DeterministicInputComesBackInBreadthFirstOrder) {
  // 0 -1-> 3 -2-> 1, 0 -3-> 2; state 4 is never reached.
  FSOBJECT* in = build(1, 5, {{0, {1}, 3}, {3, {2}, 1}, {0, {3}, 2}, {4, {1}, 0}}, {{1, 5}, {2, 6}});
  FSOBJECT* out = det_default_fso(0, in, 0);
  EXPECT_EQ(out->nb_states, 4u);
  EXPECT_EQ(transition_text(out, 0), "1>1 3>2 ");
  EXPECT_EQ(transition_text(out, 1), "2>3 ");
  EXPECT_EQ(out->stateType(out, 2), 6u);
  EXPECT_EQ(out->stateType(out, 3), 5u);
  EXPECT_EQ(FSO_FLAG(out->props(out), 1), 1);
  out->release(out, 0);
  in->release(in, 0);
}

// Label 1 leads from 0 to {1, 2}, which becomes state 1. Its labels 2 and 3 both reach {3}, so
// they share state 2.
TEST_F(Det, EqualLabelsGoToTheSubsetOfTheirTargets) {
  FSOBJECT* in = build(1, 4, {{0, {1}, 1}, {0, {1}, 2}, {1, {2}, 3}, {2, {3}, 3}}, {{3, 5}});
  FSOBJECT* out = det_default_fso(0, in, 0);
  EXPECT_EQ(out->nb_states, 3u);
  EXPECT_EQ(transition_text(out, 0), "1>1 ");
  EXPECT_EQ(transition_text(out, 1), "2>2 3>2 ");
  out->release(out, 0);
  in->release(in, 0);
}

// The edge to state 2 is added before the edge to state 1, so a type of 3 shows that member order
// decides, not edge order.
TEST_F(Det, StrictRuleRefusesDifferentTypesAndTheLenientOneTakesTheFirst) {
  FSOBJECT* in = build(1, 3, {{0, {1}, 2}, {0, {1}, 1}}, {{1, 3}, {2, 2}});
  {
    ReportCapture reports;
    FSOBJECT* out = det_default_fso(0, in, 0);
    EXPECT_EQ(reports.last(), "Two different terminal states with different values cannot be merged during determinization\n");
    EXPECT_EQ(reports.last_kind(), 0u);
    // The strict conflict is reported but an object still comes back, and the caller has to
    // release it.
    out->release(out, 0);
  }
  ReportCapture reports;
  FSOBJECT* out = det_default_fso(0, in, 1);
  EXPECT_EQ(reports.count(), 0u);
  EXPECT_EQ(out->stateType(out, 1), 3u);  // state 1, the lowest member, has type 3
  out->release(out, 0);
  in->release(in, 0);
}

// One-tape default-transition input: main tape 0, default label 99.
FSOBJECT* with_default(uint32_t tapes, uint32_t n, const std::vector<Edge>& edges,
                       const std::map<uint32_t, uint32_t>& types) {
  FSOBJECT* f = build(tapes, n, edges, types);
  fso_props* p = f->props(f);
  // Set by hand after build, as build takes no default labels. With two tapes the default vector
  // is (99, 100).
  p->value3 = 0;
  for (uint32_t t = 0; t < tapes; t++) p->tape_value3[t] = 99 + t;
  FSO_FLAG(p, 2) = 0;
  return f;
}

// Input state 2 has a transition on 1, yet its counterpart, output state 1, has none. The reserved
// state takes number 1 ahead of {1}, which is met first in label order but becomes state 2.
TEST_F(Det, ReservedStateIsOutputStateOneWithoutTransitions) {
  FSOBJECT* in = with_default(1, 3, {{0, {1}, 1}, {0, {99}, 2}, {2, {1}, 1}}, {{1, 5}});
  in->props(in)->value2 = 2;
  FSOBJECT* out = det_default_fso(0, in, 0);
  EXPECT_EQ(out->props(out)->value2, 1u);
  EXPECT_EQ(transition_text(out, 1), "");
  EXPECT_EQ(out->stateType(out, 1), 0u);
  EXPECT_EQ(transition_text(out, 0), "1>2 99>1 ");
  EXPECT_EQ(out->stateType(out, 2), 5u);
  out->release(out, 0);
  in->release(in, 0);
}

TEST_F(Det, DefaultTransitionStandsForMissingLabels) {
  // {1, 2}: state 1 has label 1 to 3, state 2 only the default to 4.
  FSOBJECT* in = with_default(1, 5, {{0, {7}, 1}, {0, {7}, 2}, {1, {1}, 3}, {2, {99}, 4}}, {{3, 5}, {4, 5}});
  FSOBJECT* out = det_default_fso(0, in, 0);
  EXPECT_EQ(transition_text(out, 0), "7>1 ");
  EXPECT_EQ(transition_text(out, 1), "1>2 99>3 ");  // {3, 4} on label 1, {4} on the default
  EXPECT_EQ(transition_text(out, 2), "");
  EXPECT_EQ(out->nb_states, 4u);
  out->release(out, 0);
  in->release(in, 0);
}

// State 2 lacks main label 1, so its default is spelled out there as 1.1 and leads to {4}, state 2
// of the output. It does not join 1.50, whose second label differs.
TEST_F(Det, TransducerDefaultGivesTheMainLabelOnBothTapes) {
  // The default vector (99, 100) has both tapes' default labels.
  FSOBJECT* in = with_default(2, 5, {{0, {7, 7}, 1}, {0, {7, 7}, 2}, {1, {1, 50}, 3}, {2, {99, 100}, 4}},
                              {{3, 5}, {4, 5}});
  FSOBJECT* out = det_default_fso(0, in, 0);
  EXPECT_EQ(transition_text(out, 1), "1.1>2 1.50>3 99.100>2 ");
  out->release(out, 0);
  in->release(in, 0);
}

// States 0, 1 and 2 reach one another, so all three take type 4 from state 2 and the transition on
// 5 from state 1. Three epsilon transitions go and two copies come, which leaves three.
TEST_F(Det, EpsilonRemovalFollowsPathsAndEndsOnCycles) {
  // Label 0 is the epsilon: 0 -e-> 1 -e-> 2 -e-> 0 (a cycle), 2 terminal,
  // 1 -5-> 3 terminal.
  FSOBJECT* in = build(1, 4, {{0, {0}, 1}, {1, {0}, 2}, {2, {0}, 0}, {1, {5}, 3}}, {{2, 4}, {3, 6}});
  in->props(in)->tape_value2[0] = 0;
  rm_epsilon_fso(in, nullptr);
  for (uint32_t s = 0; s < 3; s++) {
    EXPECT_EQ(in->stateType(in, s), 4u) << s;
    EXPECT_EQ(transition_text(in, s), "5>3 ") << s;
  }
  EXPECT_EQ(FSO_FLAG(in->props(in), 2), 0);
  EXPECT_EQ(in->nb_transitions, 3u);
  in->release(in, 0);
}

TEST_F(Det, RandomAutomataKeepTheirLanguage) {
  // The fixed seed repeats the same automata on each run, so a failing round number is enough to
  // find its input again.
  std::mt19937 rng(5758);
  for (int round = 0; round < 60; round++) {
    uint32_t n = 1 + rng() % 12;
    std::vector<Edge> edges;
    uint32_t m = rng() % (3 * n + 1);
    for (uint32_t i = 0; i < m; i++) edges.push_back({(uint32_t)(rng() % n), {(uint32_t)(rng() % 4)}, (uint32_t)(rng() % n)});
    std::map<uint32_t, uint32_t> types;
    // One type value throughout means that merged members cannot disagree, and the lenient
    // argument below does not affect the outcome.
    for (uint32_t s = 0; s < n; s++)
      if (rng() % 3 == 0) types[s] = 5;
    FSOBJECT* in = build(1, n, edges, types);
    bool with_eps = round % 2 == 1;
    std::vector<uint32_t> alphabet{1, 2, 3};
    if (with_eps) {
      in->props(in)->tape_value2[0] = 0;
      FSO_FLAG(in->props(in), 2) = 1;
    } else {
      alphabet.push_back(0);
    }
    // Has to run before det_default_fso, which removes epsilon transitions from the input in
    // place.
    auto expect = accepted(in, alphabet, 6, with_eps ? 0 : FSO_NONE);
    FSOBJECT* out = det_default_fso(0, in, 1);
    EXPECT_TRUE(deterministic(out));
    auto got = accepted(out, alphabet, 6);
    EXPECT_EQ(got.size(), expect.size()) << round;
    // Equal sizes plus this inclusion prove that both word sets are the same.
    for (const auto& [w, t] : expect) EXPECT_EQ(got.count(w), 1u) << round;
    gmnm_fso(out, nullptr, nullptr, nullptr);
    EXPECT_EQ(accepted(out, alphabet, 6).size(), expect.size()) << round;
    out->release(out, 0);
    in->release(in, 0);
  }
}

}  // namespace

// Union by the product walk over byte automata.
#include <gtest/gtest.h>

#include "fsa_fixture.h"
#include "fsobject_unify.h"

namespace {

class Unify : public Runtime {};

// Builds a trie rooted at state 0; each number goes in with its word's path and comes back as that
// word's value in the expected maps.
FSOBJECT* words(const std::vector<std::pair<const char*, uint32_t>>& w) {
  AT_L13* a = init_atl13(0);
  add_state_atl13(a);
  for (const auto& x : w) add_path_atl13(a, 0, x.first, x.second);
  return atl13_to_fso(a);
}

AT_L13* st(FSOBJECT* f) { return (AT_L13*)f->storage; }

TEST_F(Unify, SharedPrefixesMergeAndTheFirstTypeWins) {
  FSOBJECT* a = words({{"ab", 1}});
  FSOBJECT* b = words({{"ac", 2}});
  FSO_FLAG(a->props(a), 1) = FSO_FLAG(b->props(b), 1) = 1;
  FSOBJECT* u = unify_fso(a, b);
  ASSERT_NE(u, nullptr);
  // The root, the shared state after a, and one end state each for b and c make 4.
  EXPECT_EQ(u->nb_states, 4u);
  EXPECT_EQ(language(st(u)), (std::map<std::string, uint32_t>{{"ab", 1}, {"ac", 2}}));
  EXPECT_EQ(FSO_FLAG(u->props(u), 1), 1);
  // a terminal on both sides: a's type; on b's side only: b's.
  FSOBJECT* c = words({{"x", 3}});
  FSOBJECT* d = words({{"x", 4}, {"xy", 6}});
  FSO_FLAG(d->props(d), 1) = 0;
  FSOBJECT* v = unify_fso(c, d);
  // The word x ends on both sides, with 3 in c and 4 in d. The first argument wins, so 3 stays,
  // while xy exists in d alone and keeps 6.
  EXPECT_EQ(language(st(v)), (std::map<std::string, uint32_t>{{"x", 3}, {"xy", 6}}));
  EXPECT_EQ(FSO_FLAG(v->props(v), 1), 2);
  for (FSOBJECT* f : {a, b, u, c, d, v}) f->release(f, 0);
}

TEST_F(Unify, IncompatibleAlphabetsAreRefused) {
  ReportCapture reports;
  FSOBJECT* a = words({{"a", 5}});
  FSOBJECT* b = words({{"b", 5}});
  alph_o fake;
  memset(&fake, 0, sizeof fake);
  fake.type_id = ALP_DIC_D143;
  fake.owner = 1;  // never counted or freed by the automaton
  alph_o* saved = b->alph0;
  b->getAlph(b, 0);
  saved = b->alph0;
  b->alph0 = &fake;
  EXPECT_EQ(unify_fso(a, b), nullptr);
  EXPECT_EQ(reports.last(), "The alphabets of the objects to be unified are incompatible");
  // The real pointer goes back before the release, because fake lives on the stack and must not be
  // reached when b gives up its alphabet.
  b->alph0 = saved;
  a->release(a, 0);
  b->release(b, 0);
}

}  // namespace

// The lazy automata: state 0 on demand, expansions done once, the reset
// policies, state names, intersections and compositions, unions, their
// stored forms and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fsa_fixture.h"
#include "fsobject_det.h"
#include "fsobject_isin.h"
#include "fsobject_lazy.h"
#include "mul_l4.h"
#include "sdic.h"
#include "stream_bytes.h"

namespace {

// Lazy determinizations, intersections and unions are built over small inputs, walked, and
// compared with the words or transitions they should have, while lazy_frame_of shows how much has
// been computed so far. State numbers exist only once a walk has reached them, so the tests call
// firstTransX on a state before they use its targets. Inputs that a test goes on using are wrapped
// in held and released at its end, after the lazy objects built over them.
class Lazy : public Runtime {};

// The test's own reference on an object it hands to a lazy one.
FSOBJECT* held(FSOBJECT* f) {
  // With this extra count the lazy object's release only counts the input down; the test's own
  // release then frees it. Each held therefore needs one matching release.
  f->ref_count++;
  return f;
}

// Access type 0 goes without bands, hence the null pointer.
FSOBJECT* lazy_det(FSOBJECT* input, uint32_t policy, uint32_t bound) {
  return lazy_to_fso(new_dyn_det_fso(), init_dyn_det_fso(input, policy, bound, 0, nullptr));
}

// Counts the states computed so far, not those of the full result; it is 0 before the first
// question and after a reset.
uint32_t cache_states(FSOBJECT* f) { return lazy_frame_of(f)->cache->nb_states; }

TEST_F(Lazy, StateZeroOnDemandAndEachStateExpandedOnce) {
  AT_L13* a = byte_dictionary({{"ab", 2}});
  a->states[0]->type = 5;
  FSOBJECT* in = held(atl13_to_fso(a));
  FSOBJECT* d = lazy_det(in, LAZY_RESET_NEVER, 0);
  EXPECT_EQ(d->nb_states, FSO_NONE);
  EXPECT_EQ(d->stateType(d, 0), 5u);
  // Asking for the type builds state 0 but does not expand it, so its targets are not in the cache
  // yet.
  EXPECT_EQ(cache_states(d), 1u);
  void* it = d->getTransX(d);
  ASSERT_NE(d->firstTransX(d, it, 0), nullptr);
  // A second visit must find state 0 marked as expanded; expanding it again would add its
  // transition twice.
  uint32_t transitions = lazy_frame_of(d)->cache->nb_transitions;
  d->firstTransX(d, it, 0);
  EXPECT_EQ(lazy_frame_of(d)->cache->nb_transitions, transitions);
  EXPECT_EQ(cache_states(d), 2u);
  // 7 is not below the cache's two states, so the walk answers NULL and the type is 0 instead of
  // reading past the cache.
  EXPECT_EQ(d->firstTransX(d, it, 7), nullptr);  // never reached
  EXPECT_EQ(d->stateType(d, 7), 0u);
  d->freeTransX(d, it);
  EXPECT_EQ(object_words(d, 4), (std::map<std::string, uint32_t>{{"", 5}, {"ab", 2}}));
  d->release(d, 0);
  in->release(in, 0);
}

TEST_F(Lazy, PoliciesBoundTheCache) {
  // A chain of 30 states: walking it fills the cache state by state.
  std::string chain(29, 'c');
  FSOBJECT* in = held(atl13_to_fso(byte_dictionary({{chain, 1}})));
  for (uint32_t policy : {LAZY_RESET_BOUND, LAZY_RESET_NEVER, LAZY_RESET_FULL}) {
    FSOBJECT* d = lazy_det(in, policy, 10);
    void* it = d->getTransX(d);
    // Expanding state s of the chain adds state s + 1, so 10 states are reached after expanding 0
    // to 8. States already expanded add nothing, so a later fill(11) can start at 0 again whether
    // or not the cache was emptied.
    auto fill = [&](uint32_t states) {
      for (uint32_t s = 0; cache_states(d) < states; s++) d->firstTransX(d, it, s);
    };
    fill(10);
    ASSERT_EQ(cache_states(d), 10u);
    d->prepareLookup(d, nullptr);
    // The bound of 10 is still allowed: the cache is emptied only when it holds more than the
    // bound, so 10 states stay and 11 go.
    EXPECT_EQ(cache_states(d), policy == LAZY_RESET_FULL ? 0u : 10u) << policy;
    fill(11);
    d->prepareLookup(d, nullptr);
    EXPECT_EQ(cache_states(d), policy == LAZY_RESET_NEVER ? 11u : 0u) << policy;
    // The walk needs 30 states, three times the bound. It succeeds because a reset comes only
    // before a lookup; one in the middle would invalidate the state the walk stands on.
    EXPECT_EQ(isin_fso(chain.c_str(), d, 0, 0, nullptr), 1u);
    d->freeTransX(d, it);
    d->release(d, 0);
  }
  in->release(in, 0);
}

TEST_F(Lazy, SubsetStatesAreNamedByTheirMembers) {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 5; i++) add_state_atl13(a);
  // State 4 is added before state 1, yet the name below reads (1,4): members are listed in
  // ascending order, not in the order they were found.
  add_trans_atl13(a, 0, 'a', 4);
  add_trans_atl13(a, 0, 'a', 1);
  a->states[4]->type = 3;
  FSOBJECT* in = held(atl13_to_fso(a));
  FSOBJECT* d = lazy_det(in, LAZY_RESET_NEVER, 0);
  void* it = d->getTransX(d);
  void* x = d->firstTransX(d, it, 0);
  ASSERT_NE(x, nullptr);
  // This 1 is a number in the cache, standing for the set of input states 1 and 4, and not input
  // state 1.
  EXPECT_EQ(d->targetX(d, x), 1u);
  EXPECT_EQ(d->nextTransX(d, x), nullptr);  // one transition for both targets
  dstr* name = init_dstr(8);
  d->stateToStr(d, name, 1);
  EXPECT_STREQ(name->text, "(1,4)");
  d->stateToStr(d, name, 0);
  EXPECT_STREQ(name->text, "(0)");
  // The type comes from member 4, the only terminal one in the set.
  EXPECT_EQ(d->stateType(d, 1), 3u);
  // A lazy determinization of a lazy determinization nests the names.
  FSOBJECT* outer = lazy_det(held(d), LAZY_RESET_NEVER, 0);
  void* it2 = outer->getTransX(outer);
  // State 1 of the outer object exists only after its state 0 is expanded.
  outer->firstTransX(outer, it2, 0);
  outer->stateToStr(outer, name, 1);
  EXPECT_STREQ(name->text, "((1,4))");
  outer->freeTransX(outer, it2);
  outer->release(outer, 0);
  rm_dstr(name);
  d->freeTransX(d, it);
  d->release(d, 0);
  in->release(in, 0);
}

TEST_F(Lazy, EpsilonClosuresMakeTerminalStates) {
  // Label '0' is the epsilon: 0 -a-> 1 -0-> 2 -0-> 1 (a cycle), 2 terminal.
  FSOBJECT* in = held(mul_l4_to_fso(init_mul_l4(4, 1)));
  for (int i = 0; i < 3; i++) in->addState(in);
  const uint32_t a[] = {'a'}, e[] = {'0'};
  in->addTrans(in, 0, a, 1);
  in->addTrans(in, 1, e, 2);
  // Together with the line above this closes a cycle, so a closure that did not remember visited
  // states would never end.
  in->addTrans(in, 2, e, 1);
  in->setStateType(in, 2, 8);
  // This entry makes '0' the epsilon of tape 0; otherwise it would be an ordinary label.
  in->props(in)->tape_value2[0] = '0';
  FSOBJECT* d = lazy_det(in, LAZY_RESET_NEVER, 0);
  void* it = d->getTransX(d);
  void* x = d->firstTransX(d, it, 0);
  ASSERT_NE(x, nullptr);
  // After 'a' the set is state 1 plus state 2 reached by epsilon, so it takes type 8 although
  // state 1 itself is not terminal.
  EXPECT_EQ(d->stateType(d, d->targetX(d, x)), 8u);
  EXPECT_EQ(d->firstTransX(d, it, 1), nullptr);  // the epsilons are gone
  d->freeTransX(d, it);
  d->release(d, 0);
  in->release(in, 0);
}

TEST_F(Lazy, IntersectionIsTheCommonLanguage) {
  // A fixed seed gives the same words in every run, so a failing round can be repeated.
  std::mt19937 rng(623491);
  // One (source, tape) pair and the end mark: the result has a single tape, taken from tape 0 of
  // input 1.
  const uint32_t list[] = {0, 0, FSO_END};
  for (int round = 0; round < 20; round++) {
    std::map<std::string, uint32_t> w1, w2;
    for (int i = 0; i < 30; i++) {
      std::string w;
      // One to four letters out of three keep the words few enough for the two sets to overlap by
      // chance as well.
      for (int k = 0, n = 1 + rng() % 4; k < n; k++) w += (char)('a' + rng() % 3);
      (rng() % 2 ? w1 : w2).emplace(w, 1 + rng() % 3);
      // emplace leaves an existing word alone, so a type drawn on the line above survives.
      if (rng() % 3 == 0) w1.emplace(w, 1), w2.emplace(w, 2);
    }
    FSOBJECT* a = held(atl13_to_fso(byte_dictionary(w1)));
    FSOBJECT* b = held(atl13_to_fso(byte_dictionary(w2)));
    FSOBJECT* x = lazy_to_fso(new_dyn_inter_fso(), init_dyn_inter_fso(a, b, 1, 0, 0, list, LAZY_RESET_NEVER, 0));
    std::map<std::string, uint32_t> expect;
    for (const auto& [w, t] : w1)
      if (w2.count(w)) expect[w] = t;  // input 1's type
    EXPECT_EQ(object_words(x, 5), expect) << round;
    x->release(x, 0);
    a->release(a, 0);
    b->release(b, 0);
  }
}

TEST_F(Lazy, CompositionOfTwoTransducers) {
  auto one = [](uint32_t in, uint32_t out) {
    FSOBJECT* f = held(mul_l4_to_fso(init_mul_l4(4, 2)));
    f->addState(f);
    f->addState(f);
    const uint32_t l[] = {in, out};
    f->addTrans(f, 0, l, 1);
    f->setStateType(f, 1, 5);
    return f;
  };
  FSOBJECT* ax = one('a', 'x');
  FSOBJECT* xy = one('x', 'y');
  // The result takes tape 0 of input 1 and tape 1 of input 2. Tape 1 of the first is matched with
  // tape 0 of the second, so a:x and x:y give a:y and the shared x disappears.
  const uint32_t list[] = {0, 0, 1, 1, FSO_END};
  FSOBJECT* c = lazy_to_fso(new_dyn_inter_fso(), init_dyn_inter_fso(ax, xy, 0, 1, 0, list, LAZY_RESET_NEVER, 0));
  EXPECT_EQ(c->spaceDim(c), 2u);
  EXPECT_EQ(transition_text(c, 0), std::to_string('a') + "." + std::to_string('y') + ">1 ");
  EXPECT_EQ(c->stateType(c, 1), 5u);
  c->release(c, 0);
  ax->release(ax, 0);
  xy->release(xy, 0);
}

TEST_F(Lazy, UnionSharesPrefixesAndKeepsTheFirstType) {
  FSOBJECT* a = held(atl13_to_fso(byte_dictionary({{"ab", 1}, {"both", 3}})));
  AT_L13* second = byte_dictionary({{"ac", 2}, {"both", 4}});
  // Only the second input accepts the empty word, so the union's state 0 must take its type from
  // there.
  second->states[0]->type = 6;
  FSOBJECT* b = held(atl13_to_fso(second));
  FSOBJECT* u = dyn_union_fso(a, b, 1);
  // "both" is 3 in the first input and 4 in the second; the first one wins.
  EXPECT_EQ(object_words(u, 5), (std::map<std::string, uint32_t>{{"", 6}, {"ab", 1}, {"ac", 2}, {"both", 3}}));
  void* it = u->getTransX(u);
  void* x = u->firstTransX(u, it, 0);
  ASSERT_NE(x, nullptr);
  uint32_t after_a = u->targetX(u, x);
  u->freeTransX(u, it);
  // Expanding state 0 numbers the targets of 'a' and 'b' in a row, so the targets of after_a begin
  // two further on: with after_a at 1, they are 3 and 4.
  EXPECT_EQ(transition_text(u, after_a), std::to_string('b') + ">" + std::to_string(after_a + 2) + " " +
                                             std::to_string('c') + ">" + std::to_string(after_a + 3) + " ");
  // A lookup with the union's full reset policy starts from an empty cache.
  EXPECT_EQ(isin_fso("ac", u, 0, 0, nullptr), 2u);
  EXPECT_EQ(isin_fso("ad", u, 0, 0, nullptr), FSO_NONE);
  u->release(u, 0);
  a->release(a, 0);
  b->release(b, 0);
}

// A two-tape automaton of one symbol pair, over alphabets of its own that
// number the symbols in the order given and, when spelt, keep their texts.
FSOBJECT* symbol_pair(const char* in, const char* out, std::initializer_list<const char*> order0,
                      std::initializer_list<const char*> order1, bool spelt) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(4, 2));
  alph_o* tapes[2];
  std::initializer_list<const char*> orders[2] = {order0, order1};
  for (int t = 0; t < 2; t++) {
    sdic* d = init_sdic(16, 0);
    // The table is what lets the alphabet give back the text of a number; without it a label
    // cannot be translated.
    if (spelt) add_sdic_table(d);
    tapes[t] = init_alph_o_sdic(d);
    for (const char* text : orders[t]) tapes[t]->ops.getNum(tapes[t], text);
    f->setAlph(f, t, tapes[t]);
  }
  f->addState(f);
  f->addState(f);
  f->setStateType(f, 1, 5);
  // The labels are looked up by text because their numbers depend on the order: "x" is 1 in {"a",
  // "x"} but 0 in {"x", "a"}.
  const uint32_t labels[] = {tapes[0]->ops.findNum(tapes[0], in, nullptr), tapes[1]->ops.findNum(tapes[1], out, nullptr)};
  f->addTrans(f, 0, labels, 1);
  return f;
}

// The label pairs from state 0 to a terminal state.
std::set<std::pair<uint32_t, uint32_t>> label_pairs(FSOBJECT* f) {
  // A set, so the order in which the union lists its transitions does not matter.
  std::set<std::pair<uint32_t, uint32_t>> out;
  void* it = f->getTransX(f);
  for (void* x = f->firstTransX(f, it, 0); x != nullptr; x = f->nextTransX(f, x))
    if (f->stateType(f, f->targetX(f, x)) != 0) out.insert({f->labelX(f, x, 0), f->labelX(f, x, 1)});
  f->freeTransX(f, it);
  return out;
}

TEST_F(Lazy, UnionOfOwnAlphabetsHoldsBothInputs) {
  // Each input has alphabets of its own. Without unify the second input's
  // labels are translated through their texts as the union is walked, and
  // a label its alphabet cannot spell is taken as it is, as unify takes it.
  struct {
    bool spelt, reversed;
    uint32_t unify;
  } cases[] = {{true, false, 1}, {true, false, 0}, {true, true, 0}, {false, false, 1}, {false, false, 0}};
  // In the reversed case x:y is (0, 0) in the second input, which is a:b in the first. Copied
  // untranslated it would vanish into that pair, so only translation yields (1, 1). The inputs
  // without texts keep equal orders, because their labels are taken unchanged.
  for (const auto& c : cases) {
    FSOBJECT* a = held(symbol_pair("a", "b", {"a", "x"}, {"b", "y"}, c.spelt));
    FSOBJECT* b = c.reversed ? held(symbol_pair("x", "y", {"x", "a"}, {"y", "b"}, c.spelt))
                             : held(symbol_pair("x", "y", {"a", "x"}, {"b", "y"}, c.spelt));
    alph_o* a0 = a->getAlph(a, 0);
    alph_o* a1 = a->getAlph(a, 1);
    // The expected pairs are written in the first input's numbering, which the union uses.
    std::set<std::pair<uint32_t, uint32_t>> want = {
        {a0->ops.findNum(a0, "a", nullptr), a1->ops.findNum(a1, "b", nullptr)},
        {a0->ops.findNum(a0, "x", nullptr), a1->ops.findNum(a1, "y", nullptr)}};
    FSOBJECT* u = dyn_union_fso(a, b, c.unify);
    EXPECT_EQ(label_pairs(u), want) << c.spelt << c.reversed << c.unify;
    EXPECT_EQ(a0->ops.nbSymbols(a0), 2u);  // nothing added to the first input's alphabet
    u->release(u, 0);
    a->release(a, 0);
    b->release(b, 0);
  }
}

TEST_F(Lazy, StoredFormsKeepPolicyBoundAndFlags) {
  FSOBJECT* a = held(atl13_to_fso(byte_dictionary({{"ab", 1}})));
  FSOBJECT* b = held(atl13_to_fso(byte_dictionary({{"ac", 2}})));
  // FSO_NONE as the access type leaves the choice to the init function; the end of the test checks
  // that it chose 1.
  FSOBJECT* d = lazy_to_fso(new_dyn_det_fso(), init_dyn_det_fso(a, LAZY_RESET_BOUND, 77, FSO_NONE, nullptr));
  FSOBJECT* u = lazy_to_fso(new_dyn_union_fso(), init_dyn_union_fso(a, b, 1, LAZY_RESET_NEVER, 12));
  const uint32_t list[] = {0, 0, FSO_END};
  FSOBJECT* x = lazy_to_fso(new_dyn_inter_fso(), init_dyn_inter_fso(a, b, 1, 0, 0, list, LAZY_RESET_FULL, 5));
  // Policies and bounds differ among the three objects, so a value lost or swapped in the stored
  // form shows up.
  for (FSOBJECT* f : {d, u, x}) {
    std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr) << f->type_id;
    EXPECT_EQ(g->type_id, f->type_id);
    EXPECT_EQ(lazy_frame_of(g)->policy, lazy_frame_of(f)->policy);
    EXPECT_EQ(lazy_frame_of(g)->bound, lazy_frame_of(f)->bound);
    // Writing the object read back must give the same bytes, which also covers fields without a
    // check of their own here.
    EXPECT_EQ(written([&](vstream* vs) { g->write(g, vs); }), bytes);
    EXPECT_EQ(object_words(g, 3), object_words(f, 3));
    g->release(g, 0);
  }
  const uint32_t* bands = nullptr;
  EXPECT_EQ(dyn_det_access_type(d, &bands), 1u);  // chosen for a byte tape
  ASSERT_NE(bands, nullptr);
  EXPECT_EQ(bands[0], 0u);
  for (FSOBJECT* f : {d, u, x}) f->release(f, 0);
  a->release(a, 0);
  b->release(b, 0);
}

TEST_F(Lazy, InputsWithoutStates) {
  FSOBJECT* none = held(atl13_to_fso(init_atl13(0)));
  FSOBJECT* d = lazy_det(none, LAZY_RESET_NEVER, 0);
  // There is no input state to start from, so the cache stays without a state 0 and the type is 0.
  EXPECT_EQ(d->stateType(d, 0), 0u);
  EXPECT_EQ(object_words(d, 3).size(), 0u);
  EXPECT_EQ(isin_fso("", d, 0, 0, nullptr), FSO_NONE);
  // The second input is passed without held, so the union has the only reference and the test does
  // not release it.
  FSOBJECT* u = dyn_union_fso(none, atl13_to_fso(byte_dictionary({{"a", 2}})), 1);
  EXPECT_EQ(object_words(u, 3), (std::map<std::string, uint32_t>{{"a", 2}}));
  FSOBJECT* eager = det_default_fso(0, none, 0);
  EXPECT_EQ(eager->nb_states, 0u);
  eager->release(eager, 0);
  u->release(u, 0);
  d->release(d, 0);
  none->release(none, 0);
}

TEST_F(Lazy, DamagedFilesAreRefused) {
  FSOBJECT* a = held(atl13_to_fso(byte_dictionary({{"ab", 1}})));
  // A sound stored automaton is reused in the cases, so the damage lies in the lazy object's own
  // fields or in what is cut off after them.
  std::string input = written([&](vstream* vs) { a->write(a, vs); });
  // The exact message is compared because it shows which check refused the file. Access type 5 is
  // refused by the init function, while the others end in the reader's complaint about an object
  // type.
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"access type 5", Bytes().u(623492).u(1).u(0).u(5).u(1).u(0).raw(input).str(),
       "[fsobject_dyn_det,858,init_dyn_det_fso] error 0 init_dyn_det_fso.\n5 is an incorrect access_type.\n"},
      {"bands beyond the file", Bytes().u(623492).u(1).u(0).u(1).u(1000).str(), "Incorrect object type\n"},
      {"no input", Bytes().u(623492).u(1).u(0).u(0).str(), "Incorrect object type\n"},
      {"union without its second input", Bytes().u(623490).raw(input).str(), "Incorrect object type\n"},
      {"intersection with a tape list cut", Bytes().u(623491).raw(input).raw(input).u(1).u(0).u(1).u(0).u(0).u(3).u(0).str(),
       "Incorrect object type\n"},
      {"intersection on a tape it lacks", Bytes().u(623491).raw(input).raw(input).u(1).u(0).u(1).u(4).u(0).u(3).u(0).u(0).u(FSO_END).str(),
       "Incorrect object type\n"},
  };
  for (const Case& c : cases) {
    // A new capture for each file keeps the last message tied to that case.
    ReportCapture reports;
    FSOBJECT* g = read_back<FSOBJECT*>(c.bytes, [](vstream* vs) { return read_fso(vs); });
    EXPECT_EQ(g, nullptr) << c.what;
    EXPECT_EQ(reports.last(), c.message) << c.what;
  }
  a->release(a, 0);
}

}  // namespace

// The multi-tape automaton: transition order and duplicates, growth, info
// lists, the stored form and damaged files, copies into a buffer, the
// registry of cached objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsa_fixture.h"
#include "mul_l4.h"
#include "obj_registry.h"
#include "stream_bytes.h"

namespace {

class MulL4 : public Runtime {};

// Starts with room for four states; since one slot is kept free, asking for four already doubles
// the capacity to 8.
FSOBJECT* three_tapes(uint32_t states) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(4, 3));
  for (uint32_t i = 0; i < states; i++) f->addState(f);
  return f;
}

TEST_F(MulL4, DuplicatesAreKeptOnceAndEqualLabelsInOrderOfAddition) {
  FSOBJECT* f = three_tapes(4);
  const uint32_t big[] = {5, 0, 0}, small[] = {1, 9, 9}, mid[] = {1, 9, 10};
  f->addTrans(f, 0, big, 3);
  f->addTrans(f, 0, big, 1);
  f->addTrans(f, 0, big, 3);  // the same labels and target again
  f->addTrans(f, 0, mid, 2);
  f->addTrans(f, 0, small, 2);
  // small was added last but comes first, as 9 is below 10 on tape 2. The two entries for big stay
  // in the order 3, 1: the target takes no part in the sorting. Five calls leave four transitions.
  EXPECT_EQ(transition_text(f, 0), "1.9.9>2 1.9.10>2 5.0.0>3 5.0.0>1 ");
  EXPECT_EQ(f->nb_transitions, 4u);
  EXPECT_EQ(((MUL_L4*)f->storage)->nb_transitions, 4u);
  // The first flag of a fresh record is unknown; a known acyclic flag turns
  // unknown with a new transition.
  FSO_FLAG(f->props(f), 7) = 1;
  f->addTrans(f, 1, small, 0);
  EXPECT_EQ(FSO_FLAG(f->props(f), 7), 3);
  f->release(f, 0);
}

TEST_F(MulL4, DisplayShowsLabelsOfTapesWithoutAlphabetAsNumbers) {
  FSOBJECT* f = three_tapes(2);
  const uint32_t x[] = {4, 5, 6};
  f->addTrans(f, 0, x, 1);
  vstream* vs = p_fopen("shown.txt", "w");
  display_fso(vs, f, 0);
  // The stream is closed before the text is read back, so that buffered output has reached the
  // file.
  p_fclose(vs);
  EXPECT_NE(file_text("shown.txt").find("[0,0]:- (4),(5),(6) -> 1,\n"), std::string::npos) << file_text("shown.txt");
  f->release(f, 0);
}

TEST_F(MulL4, MemorySizeCountsTablesAndPool) {
  MUL_L4* m = init_mul_l4(4, 3);
  // 72 + 80 + 4 + 12 x 3 + 16 x 3 + 24 x 4 + 8 x 3 x 3 x 4, and the pool
  EXPECT_EQ(mem_size_mul_l4(m), 72u + 80 + 4 + 36 + 48 + 96 + 288 + m->pool->reserved_bytes);
  // From here on m belongs to the wrapper, and the release below frees both.
  FSOBJECT* f = mul_l4_to_fso(m);
  EXPECT_EQ(f->memSize(f), mem_size_mul_l4(m) + sizeof(FSOBJECT));
  f->release(f, 0);
}

TEST_F(MulL4, CapacityGrowsFromOneAndFromNothingKeepingStates) {
  MUL_L4* one = init_mul_l4(1, 2);
  FSOBJECT* f = mul_l4_to_fso(one);
  // With a capacity of 1 there is no slot to spare even for the first state, so it doubles to 2 at
  // once. The result 1 is the number of states, not an index.
  EXPECT_EQ(f->addState(f), 1u);
  EXPECT_EQ(one->capacity, 2u);
  f->release(f, 0);

  MUL_L4* none = init_mul_l4(0, 2);
  f = mul_l4_to_fso(none);
  EXPECT_EQ(f->addState(f), 1u);
  // A capacity of 0 cannot be doubled and jumps to 10.
  EXPECT_EQ(none->capacity, 10u);
  const uint32_t l[] = {7, 8};
  f->addState(f);
  f->addTrans(f, 0, l, 1);
  f->setStateType(f, 1, 4);
  f->setInfo(f, 1, 1, 42);
  for (int i = 0; i < 20; i++) f->addState(f);
  // The tables grow from 10 to 20 when the tenth state is added and from 20 to 40 at the
  // twentieth; 2 + 20 states then fit. The checks that follow show that transitions, types and
  // info values came through both moves.
  EXPECT_EQ(none->capacity, 40u);
  EXPECT_EQ(f->nb_states, 22u);
  EXPECT_EQ(transition_text(f, 0), "7.8>1 ");
  EXPECT_EQ(f->stateType(f, 1), 4u);
  void* node = nullptr;
  // FSO_NONE is no sign of failure here; whether a value was found shows in node alone.
  EXPECT_EQ(f->getInfo(f, &node, 1, 1), FSO_NONE);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(((ilist*)node)->value, 42u);

  ReportCapture reports;
  // 5 is below the 22 states, so the call reports and changes nothing. The state added afterwards
  // has index 22 and shows that the tables can still be used.
  resize_mul_l4(none, 5);
  EXPECT_EQ(reports.last(), "Cannot reduce automaton capacity to less than the current number of states\n");
  EXPECT_EQ(none->capacity, 40u);
  f->addState(f);
  f->addTrans(f, 22, l, 0);
  EXPECT_EQ(transition_text(f, 22), "7.8>0 ");
  f->release(f, 0);
}

TEST_F(MulL4, WriteReadKeepsStatesInfoListsAndTransitions) {
  FSOBJECT* f = three_tapes(3);
  const uint32_t x[] = {1, 2, 3}, y[] = {1, 2, 4};
  f->addTrans(f, 0, y, 2);
  // x is added after y but sorts before it, 3 against 4 on tape 2, so the stored order differs
  // from the order of addition.
  f->addTrans(f, 0, x, 1);
  f->addTrans(f, 1, x, 2);
  f->setStateType(f, 2, 9);
  f->setInfo(f, 0, 0, 11);
  f->setInfo(f, 0, 0, 12);
  f->setInfo(f, 2, 2, 13);
  MUL_L4* m = (MUL_L4*)f->storage;
  // Checked before writing, because the write itself fills in the alphabets.
  ASSERT_EQ(m->alphabets[0], nullptr);
  std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
  // Every unset tape now has an integer-weight alphabet, kept in the record.
  for (uint32_t t = 0; t < 3; t++) {
    ASSERT_NE(m->alphabets[t], nullptr);
    EXPECT_EQ(m->alphabets[t]->type_id, (uint32_t)ALP_INT);
  }
  FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type_id, T_MUL_L4);
  EXPECT_EQ(g->nb_states, 3u);
  EXPECT_EQ(g->nb_transitions, 3u);
  for (uint32_t s = 0; s < 3; s++) {
    EXPECT_EQ(transition_text(g, s), transition_text(f, s));
    EXPECT_EQ(g->stateType(g, s), f->stateType(f, s));
  }
  std::vector<uint32_t> info;
  void* node = nullptr;
  // Each step passes a fresh null pointer, since nextInfo leaves it alone at the end of the list
  // and this is what stops the loop.
  g->getInfo(g, &node, 0, 0);
  while (node != nullptr) {
    info.push_back(((ilist*)node)->value);
    void* next = nullptr;
    g->nextInfo(g, &next, node);
    node = next;
  }
  // The value set last stands at the head of the list, and reading must not turn the order round.
  EXPECT_EQ(info, (std::vector<uint32_t>{12, 11}));
  node = nullptr;
  g->getInfo(g, &node, 2, 2);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(((ilist*)node)->value, 13u);
  // Equal bytes also need an equal capacity word: f has room for 4, and the reader's minimum of 3
  // + 1 leaves the stored 4 unchanged.
  EXPECT_EQ(written([&](vstream* vs) { g->write(g, vs); }), bytes);
  g->release(g, 0);
  f->release(f, 0);
}

TEST_F(MulL4, DamagedFilesAreRefusedBeforeAllocating) {
  // The words come in the order the reader takes them: family, type, a transition count it skips,
  // tapes, states and capacity.
  auto head = [](uint32_t dim, uint32_t states, uint32_t capacity) {
    return Bytes().u(106).u(17765).u(0).u(dim).u(states).u(capacity);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"type 25", Bytes().u(106).u(25).u(0).u(1).u(1).u(2).str(), "Incorrect object type\n"},
      {"no tape", head(0, 1, 2).u(0).u(0).u(0).u(0).str(), "Incorrect object type\n"},
      {"a million tapes", head(1000000, 1, 2).u(0).u(0).u(0).u(0).str(), "Incorrect object type\n"},
      {"cut after the header", head(1, 1, 2).str(), "Incorrect object type\n"},
      {"capacity beyond the file", head(1, 1, 16777215).u(8533).u(1).u(1).u(1).u(0).u(0).u(0).u(0).str(),
       "Corrupted automaton: a capacity of 16777215 states is more than the file can hold."},
  };
  // Each row passes the tests before the one it aims at. In the last, the 32 bytes after the
  // header are enough for one tape (16) and one state (12), but 32 / 12 gives room for 2 states
  // against a stored capacity of 16777215.
  for (const Case& c : cases) {
    ReportCapture reports;
    MUL_L4* got = read_back<MUL_L4*>(c.bytes, [](vstream* vs) { return read_mul_l4(vs); });
    EXPECT_EQ(got, nullptr) << c.what;
    EXPECT_EQ(reports.last(), c.message) << c.what;
  }
  // A target beyond the states of a well-formed record.
  FSOBJECT* f = three_tapes(2);
  const uint32_t x[] = {1, 2, 3};
  f->addTrans(f, 0, x, 1);
  std::string bytes = written([&](vstream* vs) { write_mul_l4(vs, (MUL_L4*)f->storage); });
  std::string bad = bytes;
  // The last word of the first state's transition is its target.
  size_t target_at = bytes.size() - 4 /* state 1: count */ - 12 /* its info counts */ - 4 /* its type */ - 4;
  // Changes the low byte of the word, so target 1 becomes 7 while the length of the record stays
  // right.
  bad[target_at] = 7;
  ReportCapture reports;
  EXPECT_EQ(read_back<MUL_L4*>(bad, [](vstream* vs) { return read_mul_l4(vs); }), nullptr);
  EXPECT_EQ(reports.last(), "Corrupted automaton: target 7 of state 0 is not a state.");
  reports.clear();
  // Cutting 6 bytes removes the last transition count and half of the info count before it, so the
  // header tests still pass and the end of the stream is met inside state 1.
  EXPECT_EQ(read_back<MUL_L4*>(bytes.substr(0, bytes.size() - 6), [](vstream* vs) { return read_mul_l4(vs); }),
            nullptr);
  EXPECT_EQ(reports.last(), "Incorrect object type\n");
  f->release(f, 0);
}

TEST_F(MulL4, CopiesIntoBuffersAndRefusesOtherClasses) {
  FSOBJECT* f = three_tapes(2);
  const uint32_t x[] = {4, 5, 6};
  f->addTrans(f, 0, x, 1);
  f->setStateType(f, 1, 5);
  // Without a buffer a new automaton is made, and the caller has to release it.
  FSOBJECT* copy = f->copyToBuff(f, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type_id, T_MUL_L4);
  EXPECT_EQ(transition_text(copy, 0), "4.5.6>1 ");
  EXPECT_EQ(copy->stateType(copy, 1), 5u);
  // A used buffer is emptied first.
  copy->addState(copy);
  EXPECT_EQ(f->copyToBuff(f, copy), copy);
  // The copy had three states before the call; two shows that it was reset and not added to.
  EXPECT_EQ(copy->nb_states, 2u);
  copy->release(copy, 0);

  ReportCapture reports;
  FSOBJECT* bytes = atl13_to_fso(init_atl13(10));
  // The refused buffer stays with the test, which releases it itself below.
  EXPECT_EQ(f->copyToBuff(f, bytes), nullptr);
  EXPECT_EQ(reports.last(), "Cannot duplicate an FSO into a buffer of incorrect type\n");
  bytes->release(bytes, 0);
  f->release(f, 0);
}

TEST_F(MulL4, NewObjectsByTapesAndAlphabets) {
  alph_o* ascii = init_alph_o_from_type(ALP_ASCII);
  alph_o* weights = init_alph_o_from_type(ALP_INT);
  hold_ref(&ascii->ref_count, ascii->owner);  // the test's own references
  hold_ref(&weights->ref_count, weights->owner);
  alph_o* one[] = {ascii};
  // One tape with the ASCII alphabet gives a byte automaton; the general class is used for the
  // three tapes below.
  FSOBJECT* f = new_mul_l4_fso(1, one, 1);
  EXPECT_EQ(f->type_id, T_AT_L13);
  EXPECT_EQ(f->getAlph(f, 0), ascii);
  f->release(f, 0);
  alph_o* three[] = {ascii, weights, nullptr};
  f = new_mul_l4_fso(3, three, 1);
  EXPECT_EQ(f->type_id, T_MUL_L4);
  EXPECT_EQ(f->spaceDim(f), 3u);
  EXPECT_EQ(f->getAlph(f, 0), ascii);
  EXPECT_EQ(f->getAlph(f, 2), nullptr);
  // The second tape's epsilon is taken from its own alphabet and kept in the properties.
  EXPECT_EQ(f->props(f)->tape_value2[1], weights->ops.getEpsilon(weights));
  FSOBJECT* g = new_mul_l4_fso(3, three, 0);
  // With 0 as the last argument the object gets another alphabet of the same type, while with 1 it
  // shares the one passed in.
  EXPECT_NE(g->getAlph(g, 1), weights);
  EXPECT_EQ(g->getAlph(g, 1)->type_id, (uint32_t)ALP_INT);
  g->release(g, 0);
  f->release(f, 0);
  // The test's references go last: the alphabets have to outlive f and the comparisons above.
  ascii->ops.release(ascii, 0);
  weights->ops.release(weights, 0);
}

TEST_F(MulL4, UnionOfTwoRecords) {
  MUL_L4* a = init_mul_l4(4, 2);
  MUL_L4* b = init_mul_l4(4, 2);
  FSOBJECT* fa = mul_l4_to_fso(a);
  FSOBJECT* fb = mul_l4_to_fso(b);
  // Labels that differ keep the two transitions apart in the union; equal ones would leave nothing
  // to tell the sources by.
  const uint32_t x[] = {1, 1}, y[] = {2, 2};
  for (FSOBJECT* f : {fa, fb}) {
    f->addState(f);
    f->addState(f);
    f->setStateType(f, 1, 5);
  }
  fa->addTrans(fa, 0, x, 1);
  fb->addTrans(fb, 0, y, 1);
  MUL_L4* u = unify_mul_l4(a, b);
  ASSERT_NE(u, nullptr);
  // The storage comes back without a holder. The wrapper made next takes the first reference, so
  // its release frees u.
  EXPECT_EQ(u->ref_count, 0u);
  FSOBJECT* fu = mul_l4_to_fso(u);
  // Both start states fall together in state 0. State 1 of a keeps its number and state 1 of b
  // becomes 2, which makes three states out of four.
  EXPECT_EQ(transition_text(fu, 0), "1.1>1 2.2>2 ");
  EXPECT_EQ(fu->nb_states, 3u);
  fu->release(fu, 0);
  // fa and fb have held a and b since before the union, so these releases are the ones that free
  // them.
  fa->release(fa, 0);
  fb->release(fb, 0);
}

TEST_F(MulL4, RegistryFreesItsLookupIteratorOnce) {
  obj_registry* r = init_release_list();
  FSOBJECT* f = three_tapes(1);
  lookup_iter* rec = (lookup_iter*)p_calloc(sizeof(lookup_iter));
  rec->fso = f;
  rec->it = f->getTransX(f);
  register_lookup_iter(r, rec);
  lookup_iter* other = (lookup_iter*)p_calloc(sizeof(lookup_iter));
  register_lookup_iter(r, other);  // already one under that kind: ignored
  EXPECT_EQ(r->count, 1u);
  EXPECT_EQ(get_release_list(r, LOOKUP_ITER_KIND), rec);
  // The registry did not take this second record, so it still belongs to the test.
  p_free(other);
  // With two references the first call only counts down, and the second one frees.
  r->ref_count = 2;
  rm_obj_registry(r);
  EXPECT_EQ(r->ref_count, 1u);
  uint32_t before = live_blocks();
  rm_obj_registry(r);
  EXPECT_LT(live_blocks(), before - 1);  // the record, its iterator and the registry
  // The lookup record points at f, so f is released only after the registry is gone.
  f->release(f, 0);
}

}  // namespace

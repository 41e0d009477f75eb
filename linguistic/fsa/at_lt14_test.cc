// The array automata: row offsets, label searches, the pair lists grown
// state by state, the integer alphabet given on writing, both stored forms
// and their damaged files, the old handles, flat copies and the pool.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "at_lt14.h"
#include "fsa_compact_fixture.h"
#include "stream_bytes.h"

namespace {

// Checks both array forms against the automaton they were copied from, by comparing text listings
// of state types and transitions. The cases cover direct table contents, growth through the slots,
// writing and reading back, old handles, flat copies and the release of a pool. The last case
// feeds cut and altered files to both readers and walks whatever they accept, so a bad offset that
// passed the checks would show up in the walk.
class AtLt14 : public Runtime {};

// 3 states, transitions only from state 1.
FSOBJECT* middle_only() {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 3; i++) add_state_atl13(a);
  add_trans_atl13(a, 1, 'a', 2);
  add_trans_atl13(a, 1, 'b', 0);
  add_trans_atl13(a, 1, 'c', 2);
  // A non-zero type on one state makes a lost or shifted type table visible in the listings.
  a->states[2]->type = 5;
  return atl13_to_fso(a);
}

std::string whole(FSOBJECT* f) {
  // The text depends only on slot results, so different storage forms can be compared with each
  // other.
  std::string out;
  for (uint32_t s = 0; s < f->nb_states; s++) out += std::to_string(f->stateType(f, s)) + ":" + transition_text(f, s) + "\n";
  return out;
}

TEST_F(AtLt14, RowsOfAStateWithoutTransitionsAreEmpty) {
  FSOBJECT* src = middle_only();
  AT_LT14* a = fso_to_at_lt14(src);
  // State 0 is empty and starts at 0, state 1 covers 0 to 3, state 2 is empty at 3, and the final
  // 3 closes it.
  EXPECT_EQ(std::vector<uint32_t>(a->offsets, a->offsets + 4), (std::vector<uint32_t>{0, 0, 3, 3}));
  FSOBJECT* f = at_lt14_to_fso(a);
  EXPECT_EQ(whole(f), whole(src));
  EXPECT_EQ(f->getAlph(f, 0), nullptr);
  void* it = f->getTransX(f);
  for (uint32_t s : {0u, 2u}) EXPECT_EQ(f->firstTransX(f, it, s), nullptr);
  // The second word of the iterator is its current position, which a failed start resets.
  EXPECT_EQ(((uint32_t*)it)[1], FSO_NONE);
  ASSERT_EQ(f->firstLabelTransX(f, it, 1, 'c', 0), it);
  EXPECT_EQ(f->targetX(f, it), 2u);
  // The row has a single 'c', so the search past it reaches the row's end.
  EXPECT_EQ(f->nextLabelTransX(f, it, 'c', 0), nullptr);
  ASSERT_EQ(f->firstLabelTransX(f, it, 1, 'a', 0), it);
  // The iterator still stands on 'a', so only that transition changes its target, from 2 to 1.
  f->chgTargetX(f, it, 1);
  EXPECT_EQ(transition_text(f, 1), "97>1 98>0 99>2 ");
  f->freeTransX(f, it);
  f->release(f, 0);
  src->release(src, 0);
}

TEST_F(AtLt14, PairListsGrowOnTheLastState) {
  AT_LT44* a = init_at_lt44(FSO_NONE, FSO_NONE);
  // The return value is the new state count, so the state just added has the number one below it.
  EXPECT_EQ(add_state_at_lt44(a), 1u);
  EXPECT_EQ(add_state_at_lt44(a), 2u);
  add_trans_at_lt44(a, 'q', 0);
  // State 0 is just the mark at 0. State 1 begins at 1 with the pair ('q', 0), and its mark at 3
  // is what used points to.
  EXPECT_EQ(std::vector<uint32_t>(a->pairs, a->pairs + 4), (std::vector<uint32_t>{FSO_END, 'q', 0, FSO_END}));
  EXPECT_EQ(a->offsets[0], 0u);
  EXPECT_EQ(a->offsets[1], 1u);
  EXPECT_EQ(a->used, 3u);
  FSOBJECT* f = at_lt44_to_fso(a);
  EXPECT_EQ(transition_text(f, 0), "");
  EXPECT_EQ(transition_text(f, 1), "113>0 ");
  // growth past both capacities, through the slots
  FSOBJECT* g = at_lt44_to_fso(init_at_lt44(1, 1));
  std::string expected;
  for (uint32_t s = 0; s < 40; s++) {
    g->addState(g);
    // Each group of four states adds 0 + 1 + 2 + 3 = 6 transitions, so 40 states give the 60
    // expected below.
    for (uint32_t k = 0; k < s % 4; k++) {
      // Labels from 1000 up do not fit in a byte, which shows that the pair form keeps them whole.
      uint32_t label = 1000 + s + k;
      g->addTrans(g, 0, &label, k);
      expected += std::to_string(label) + ">" + std::to_string(k) + " ";
    }
  }
  std::string walked;
  for (uint32_t s = 0; s < 40; s++) walked += transition_text(g, s);
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(g->nb_states, 40u);
  EXPECT_EQ(g->nb_transitions, 60u);
  g->release(g, 0);
  f->release(f, 0);
}

TEST_F(AtLt14, BothStoredFormsReadBack) {
  FSOBJECT* src = middle_only();
  FSOBJECT* forms[] = {at_lt14_to_fso(fso_to_at_lt14(src)), at_lt44_to_fso(fso_to_at_lt44(src))};
  for (FSOBJECT* f : forms) {
    // For the pair form this write also attaches an alphabet to the source record, which the
    // checks after the loop rely on.
    std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type_id, f->type_id);
    EXPECT_EQ(whole(g), whole(src));
    g->release(g, 0);
  }
  // the pair form without an alphabet is given an integer one, in the file too
  AT_LT44* a = (AT_LT44*)forms[1]->storage;
  EXPECT_EQ(a->alphabet->type_id, (uint32_t)ALP_INT);
  // This goes through the record's own writer and reader, so the bytes lack the extra type word
  // that the slot puts in front.
  AT_LT44* back = read_back<AT_LT44*>(written([&](vstream* vs) { write_at_lt44(vs, a); }),
                                      [](vstream* vs) { return read_at_lt44(vs); });
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->alphabet->type_id, (uint32_t)ALP_INT);
  free_at_lt44(back, 0);
  for (FSOBJECT* f : forms) f->release(f, 0);
  src->release(src, 0);
}

TEST_F(AtLt14, OldHandlesOfThePairForm) {
  FSOBJECT* src = middle_only();
  FSOBJECT* f = at_lt44_to_fso(fso_to_at_lt44(src));
  std::string old;
  // In the old protocol a handle of 0 ends the walk, so the first valid handle is 1.
  for (uint32_t h = FSO_firstTrans(f, 1); h != 0; h = FSO_nextTrans(f, h))
    old += std::to_string(f->label(f, h, 0)) + ">" + std::to_string(f->target(f, h)) + " ";
  EXPECT_EQ(old, transition_text(f, 1));
  EXPECT_EQ(f->firstTrans(f, 0), 0u);
  uint32_t h = f->firstTrans(f, 1);
  // Changing a label or target leaves the pair at its position, so h stays usable for the second
  // change.
  f->chgLabel(f, h, 'z', 0);
  f->chgTarget(f, h, 0);
  EXPECT_EQ(transition_text(f, 1), "122>0 98>0 99>2 ");
  // There are three transitions, so 99 is beyond the handle table.
  EXPECT_EQ(f->label(f, 99, 0), FSO_NONE);
  f->release(f, 0);
  src->release(src, 0);
}

TEST_F(AtLt14, FlatCopiesWalkLikeTheirSources) {
  AT_L13* a = byte_dictionary({{"ab", 5}, {"abc", 6}, {"b", 7}, {"bcd", 5}});
  FSOBJECT* src = atl13_to_fso(a);
  FSOBJECT* forms[] = {at_lt14_to_fso(fso_to_at_lt14(src)), at_lt44_to_fso(fso_to_at_lt44(src))};
  for (FSOBJECT* f : forms) {
    if (f->type_id == T_AT_LT44) {  // give it an alphabet to place
      std::string ignored = written([&](vstream* vs) { f->write(f, vs); });
    }
    uint64_t size = f->memSize(f);
    // Elements of 64 bits give the block 8-byte alignment, and size / 8 + 1 of them hold at least
    // size bytes.
    std::vector<uint64_t> block(size / 8 + 1);
    // The size may include alignment room that goes unused, hence an upper bound and not equality.
    EXPECT_LE(f->toBuff(f, block.data()), size);
    FSOBJECT* c = (FSOBJECT*)block.data();
    EXPECT_EQ(whole(c), whole(src));
    f->release(f, 0);
  }
  src->release(src, 0);
}

TEST_F(AtLt14, PoolReleasesItsRecords) {
  at_lt44_pool* pool = (at_lt44_pool*)p_calloc(sizeof(at_lt44_pool));
  pool->records = init_parr(4);
  set_parr(pool->records, 0, init_at_lt44(FSO_NONE, FSO_NONE));
  set_parr(pool->records, 1, init_at_lt44(5, 5));
  pool->count = 2;
  pool->used_flags = init_dstr(4);
  // With two references the first call just lowers the count to 1, and the second frees the pool
  // with its records.
  pool->ref_count = 2;
  rm_at_lt44_pool(pool);
  EXPECT_EQ(pool->ref_count, 1u);
  rm_at_lt44_pool(pool);
}

TEST_F(AtLt14, DamagedFilesGiveNoObject) {
  FSOBJECT* src = middle_only();
  AT_LT14* a = fso_to_at_lt14(src);
  AT_LT44* b = fso_to_at_lt44(src);
  std::string good14 = written([&](vstream* vs) { write_at_lt14(vs, a); });
  std::string good44 = written([&](vstream* vs) { write_at_lt44(vs, b); });
  free_at_lt14(a);
  free_at_lt44(b, 0);
  src->release(src, 0);
  {
    ReportCapture reports;
    EXPECT_EQ(read_back<AT_LT14*>(Bytes().u(106).u(9995).str(), [](vstream* vs) { return read_at_lt14(vs); }), nullptr);
    EXPECT_EQ(reports.last(), "Incorrect object type\n");
    // On a wrong type the pair reader throws where the row reader returns null, so this call needs
    // protect.
    EXPECT_EQ(protect([] { read_back<AT_LT44*>(Bytes().u(106).u(9997).str(), [](vstream* vs) { return read_at_lt44(vs); }); }),
              P_CAUGHT);
    EXPECT_EQ(reports.last(), "Incorrect object type\n");
  }
  std::mt19937 rng(9995);
  for (const std::string* good : {&good14, &good44}) {
    bool is14 = good == &good14;
    auto read = [&](const std::string& bytes) -> FSOBJECT* {
      ReportCapture reports;
      if (is14) return at_lt14_to_fso(read_back<AT_LT14*>(bytes, [](vstream* vs) { return read_at_lt14(vs); }));
      return at_lt44_to_fso(read_back<AT_LT44*>(bytes, [](vstream* vs) { return read_at_lt44(vs); }));
    };
    // Cuts start after the two header words, and the step of 3 makes them fall inside words as
    // well as between them.
    for (size_t cut = 8; cut < good->size(); cut += 3) EXPECT_EQ(read(good->substr(0, cut)), nullptr) << cut;
    for (int k = 0; k < 400; k++) {
      std::string bad = *good;
      // The first 8 bytes stay intact, because a changed type word would make the pair reader
      // throw outside protect.
      bad[8 + rng() % (bad.size() - 8)] = (char)(rng() & 0xFF);
      FSOBJECT* f = read(bad);
      // Some changes, such as a different label, still give a valid automaton; it must then
      // survive a full walk.
      if (f == nullptr) continue;
      whole(f);
      count_transitions_fso(f);
      f->release(f, 0);
    }
  }
}

}  // namespace

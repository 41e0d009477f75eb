// The valued automaton: continued runs, values set and cleared, the path
// cursor against an independent walk, epsilon labels, new objects, the
// 16-bit limits, the stored form and damaged files, the byte-automaton copy.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "at_lt12.h"
#include "fsa_fixture.h"
#include "stream_bytes.h"

namespace {

// Exercises the valued automaton both through its own functions and through the FSOBJECT slots.
// Small hand-built automata pin down slot numbers, value indexes and listings; random ones are
// compared with a recursive walk over a plain list of the same transitions. Limits are reached
// partly by setting the counters directly and partly by real adding. Stored records are written,
// read back, cut short and altered, and the copy of a byte automaton is compared with its source
// by the words they hold.
class AtLt12 : public Runtime {};

// Turns the 32 bits that state_value_at_lt12 gives for a float back into the float.
float value_of(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// Every listed path as "labels=value", in listing order.
std::vector<std::string> listed(AT_LT12* a) {
  std::vector<std::string> out;
  at_lt12_cursor* c = init_path_cursor_at_lt12();
  dstr* text = init_dstr(4);
  // FSO_NONE ends the listing. The text has to be fetched before the next step, which overwrites
  // the cursor's labels.
  for (uint32_t v = first_path_at_lt12(c, a); v != FSO_NONE; v = next_path_at_lt12(c, a)) {
    path_to_dstr_at_lt12(text, c, a);
    out.push_back(std::string(text->text) + "=" + std::to_string(v));
  }
  rm_dstr(text);
  free_path_cursor_at_lt12(c);
  return out;
}

TEST_F(AtLt12, TransitionsAddedLaterContinueBehindATerminator) {
  FSOBJECT* f = at_lt12_to_fso(init_at_lt12(AT_LT12_FLOAT));
  for (int i = 0; i < 4; i++) f->addState(f);
  uint32_t a = 'a', b = 'b', c = 'c';
  f->addTrans(f, 0, &a, 1);
  f->addTrans(f, 1, &b, 2);
  // State 1 owns the open run by now, so this add cannot extend slots 1 and 2 in place and has to
  // link a further run.
  f->addTrans(f, 0, &c, 3);
  AT_LT12* s = (AT_LT12*)f->storage;
  // slots: 1 (a,1), 2 end -> 5, 3 (b,2), 4 end, 5 (c,3), 6 end
  EXPECT_EQ(s->first_slot[0], 1u);
  EXPECT_EQ(s->slot_labels[2], 0);
  EXPECT_EQ(s->slot_links[2], 5u);
  EXPECT_EQ(s->last_slot, 6u);
  EXPECT_EQ(transition_text(f, 0), "97>1 99>3 ");
  EXPECT_EQ(transition_text(f, 1), "98>2 ");
  EXPECT_EQ(transition_text(f, 2), "");
  EXPECT_EQ(f->nb_transitions, 3u);
  // The stored count is checked against one obtained from the object separately.
  EXPECT_EQ(count_transitions_fso(f), 3u);
  // a terminator label is not stored
  uint32_t zero = 0;
  f->addTrans(f, 2, &zero, 3);
  EXPECT_EQ(f->nb_transitions, 3u);
  f->release(f, 0);
}

TEST_F(AtLt12, DeletionsKeepTheRemainingTransitions) {
  FSOBJECT* f = at_lt12_to_fso(init_at_lt12(AT_LT12_U32));
  for (int i = 0; i < 3; i++) f->addState(f);
  for (uint32_t l : {'a', 'b', 'c'}) f->addTrans(f, 0, &l, 1);
  uint32_t d = 'd';
  f->addTrans(f, 1, &d, 2);
  // State 0 now holds a, b, c in slots 1 to 3 and d in slot 7; its terminator in slot 4 links past
  // state 1's run in slots 5 and 6.
  f->addTrans(f, 0, &d, 2);
  void* prev = f->getTransX(f);
  void* cur = f->getTransX(f);
  // Deleting needs two iterators: prev stays on a while cur moves on to b.
  f->firstTransX(f, prev, 0);
  f->firstTransX(f, cur, 0);
  f->nextTransX(f, cur);  // b
  ASSERT_NE(f->delNextTransX(f, 0, prev, cur), nullptr);
  // The deletion itself moved cur to the follower, so no further step is needed.
  EXPECT_EQ(f->labelX(f, cur, 0), (uint32_t)'c');
  EXPECT_EQ(transition_text(f, 0), "97>1 99>1 100>2 ");
  // The first slot goes from 1 to 3, because slot 2 has become a terminator linking there.
  f->delFirstTrans(f, 0);
  EXPECT_EQ(transition_text(f, 0), "99>1 100>2 ");
  // Five transitions were added and two deleted.
  EXPECT_EQ(f->nb_transitions, 3u);
  f->freeTransX(f, prev);
  f->freeTransX(f, cur);
  f->release(f, 0);
}

TEST_F(AtLt12, ZeroClearsAValueAndANewValueTakesANewIndex) {
  AT_LT12* a = init_at_lt12(AT_LT12_FLOAT);
  add_state_at_lt12(a);
  set_state_value_at_lt12(a, 0, 2.5f);
  EXPECT_EQ(a->value_index[0], 1u);
  set_state_value_at_lt12(a, 0, 3.5f);  // overwritten in place
  EXPECT_EQ(a->value_index[0], 1u);
  EXPECT_EQ(value_of(state_value_at_lt12(a, 0)), 3.5f);
  set_state_value_at_lt12(a, 0, 0.0f);
  EXPECT_EQ(a->value_index[0], 0u);
  EXPECT_EQ(state_value_at_lt12(a, 0), 0u);
  // Index 1 was given up by the clearing and is not reused, so the state gets index 2.
  set_state_value_at_lt12(a, 0, 1.25f);
  EXPECT_EQ(a->value_index[0], 2u);
  EXPECT_EQ(value_of(state_value_at_lt12(a, 0)), 1.25f);
  free_at_lt12(a, 0);
}

TEST_F(AtLt12, ValuedStartStateIsTheEmptyPathAndTheListingGoesOnBelowIt) {
  AT_LT12* a = init_at_lt12(AT_LT12_U32);
  for (int i = 0; i < 3; i++) add_state_at_lt12(a);
  set_state_num_at_lt12(a, 0, 7);
  set_state_num_at_lt12(a, 2, 9);
  add_trans_at_lt12(a, 0, 'x', 1);
  add_trans_at_lt12(a, 1, 'y', 2);
  at_lt12_cursor* c = init_path_cursor_at_lt12();
  // State 0 is valued, so the descent stops before its first transition and the depth stays 0.
  EXPECT_EQ(first_path_at_lt12(c, a), 7u);
  EXPECT_EQ(c->depth, 0u);
  free_path_cursor_at_lt12(c);
  // State 1 carries no value and therefore gives no path x of its own.
  EXPECT_EQ(listed(a), (std::vector<std::string>{"=7", "xy=9"}));
  free_at_lt12(a, 0);
}

TEST_F(AtLt12, EpsilonLabelsAreLeftOutOfThePathText) {
  AT_LT12* a = init_at_lt12(AT_LT12_U32);
  for (int i = 0; i < 4; i++) add_state_at_lt12(a);
  add_trans_at_lt12(a, 0, 'a', 1);
  add_trans_at_lt12(a, 1, ' ', 2);
  add_trans_at_lt12(a, 2, 'b', 3);
  set_state_num_at_lt12(a, 3, 1);
  EXPECT_EQ(listed(a), (std::vector<std::string>{"a b=1"}));
  // 32 is the code of the space used as a label above; once it is the epsilon label, the same path
  // is listed without it.
  a->props->tape_value2[0] = 32;
  EXPECT_EQ(listed(a), (std::vector<std::string>{"ab=1"}));
  free_at_lt12(a, 0);
}

TEST_F(AtLt12, NewEmptyKeepsTheValueKind) {
  FSOBJECT* f = at_lt12_to_fso(init_at_lt12(AT_LT12_FLOAT));
  FSOBJECT* g = f->newEmpty(f);
  EXPECT_EQ(g->type_id, T_AT_LT12);
  EXPECT_EQ(((AT_LT12*)g->storage)->value_kind, AT_LT12_FLOAT);
  EXPECT_EQ(g->nb_states, 0u);
  g->release(g, 0);
  f->release(f, 0);
}

TEST_F(AtLt12, UnknownKindIsReportedOnStandardError) {
  StderrText err;
  // 4 is the first number beyond AT_LT12_FLOAT.
  AT_LT12* a = init_at_lt12(4);
  EXPECT_EQ(err.text(), "Unknown type.\n");
  EXPECT_EQ(a->value_index, nullptr);
  // Adding a state has to work without value arrays, as both are null here.
  add_state_at_lt12(a);
  ReportCapture reports;
  at_lt12_cursor* c = init_path_cursor_at_lt12();
  // Called without first_path_at_lt12: the kind is refused before the cursor's position matters.
  EXPECT_EQ(next_path_at_lt12(c, a), FSO_NONE);
  EXPECT_EQ(reports.last(), "Unknown type (4)\n");
  free_path_cursor_at_lt12(c);
  free_at_lt12(a, 0);
}

TEST_F(AtLt12, SixteenBitLimitsAddNothing) {
  FSOBJECT* f = at_lt12_to_fso(init_at_lt12(AT_LT12_FLOAT));
  AT_LT12* a = (AT_LT12*)f->storage;
  f->addState(f);
  f->addState(f);
  // Sets the counts directly instead of adding 65534 states. The next add has to enlarge arrays
  // made for 5000 states in one step.
  a->nb_states = f->nb_states = 65534;
  // State 65534 is the last one; the return value is the count, not the state's number.
  EXPECT_EQ(f->addState(f), 65535u);
  EXPECT_EQ(f->addState(f), FSO_NONE);
  EXPECT_EQ(f->nb_states, 65535u);
  EXPECT_EQ(a->nb_states, 65535u);
  // the slot table full: slots 65534 (a) and 65535 (end) are the last ones
  uint32_t l = 'a';
  // Makes state 1 the owner of an open run at the end of the table, so the next add takes slot
  // 65534 and puts its terminator in 65535.
  a->last_slot = 65534;
  a->current_state = 1;
  a->first_slot[1] = 65534;
  f->addTrans(f, 1, &l, 0);
  EXPECT_EQ(a->last_slot, 65535u);
  EXPECT_EQ(f->nb_transitions, 1u);
  f->addTrans(f, 1, &l, 0);  // would need slot 65536
  f->addTrans(f, 0, &l, 1);  // a new run needs two more slots
  EXPECT_EQ(f->nb_transitions, 1u);
  EXPECT_EQ(a->last_slot, 65535u);
  EXPECT_EQ(transition_text(f, 1), "97>0 ");
  EXPECT_EQ(transition_text(f, 0), "");
  f->release(f, 0);
}

TEST_F(AtLt12, AFullSlotTableReadsBack) {
  AT_LT12* a = init_at_lt12(AT_LT12_U32);
  add_state_at_lt12(a);
  add_state_at_lt12(a);
  set_state_num_at_lt12(a, 1, 3);
  // The last 4466 of the 70000 adds find no room and must change nothing.
  for (uint32_t k = 0; k < 70000; k++) add_trans_at_lt12(a, 0, 'a' + k % 20, 1);
  EXPECT_EQ(a->nb_transitions, 65534u);  // slots 1 to 65534, the end mark in slot 65535
  // Growth by half would pass 65536, so this also shows the cap in fit_slots.
  EXPECT_EQ(a->slot_capacity, 65536u);
  std::string bytes = written([&](vstream* vs) { write_at_lt12(vs, a); });
  // The reader accepts a transition in slot 65534 only because the terminator behind it is still
  // inside the table.
  AT_LT12* b = read_back<AT_LT12*>(bytes, [](vstream* vs) { return read_at_lt12(vs); });
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nb_transitions, 65534u);
  free_at_lt12(b, 0);
  free_at_lt12(a, 0);
}

// Random acyclic automata: the cursor lists each valued path once, in the
// order of a depth-first walk over the slots.
TEST_F(AtLt12, EveryValuedPathIsListedOnce) {
  // The fixed seed makes every run draw the same automata.
  std::mt19937 rng(20394);
  for (int round = 0; round < 40; round++) {
    AT_LT12* a = init_at_lt12(AT_LT12_U32);
    uint32_t n = 2 + rng() % 12;
    for (uint32_t s = 0; s < n; s++) add_state_at_lt12(a);
    std::vector<std::vector<std::pair<char, uint32_t>>> out(n);
    std::vector<uint32_t> value(n, 0);
    for (uint32_t s = 0; s < n; s++)
      if (rng() % 3 == 0) set_state_num_at_lt12(a, s, value[s] = 1 + rng() % 50);
    // transitions in shuffled state order, so that runs get continued
    for (int k = 0, m = (int)(rng() % (3 * n)); k < m; k++) {
      // The target number is larger than the source number, so no cycle can arise and the
      // recursive walk ends. With n = 2 the only choice is 0 to 1.
      uint32_t s = rng() % (n - 1);
      uint32_t t = s + 1 + rng() % (n - 1 - s);
      char c = (char)('a' + rng() % 5);
      add_trans_at_lt12(a, s, (uint8_t)c, t);
      // Nothing removes duplicates: a label and target drawn twice stay two transitions on both
      // sides, and their paths are expected twice.
      out[s].emplace_back(c, t);
    }
    std::vector<std::string> expected;
    std::function<void(uint32_t, std::string)> walk = [&](uint32_t s, std::string w) {
      // The value comes before the transitions are followed, matching the cursor, which lists a
      // valued state ahead of the longer paths through it.
      if (value[s] != 0) expected.push_back(w + "=" + std::to_string(value[s]));
      for (auto [c, t] : out[s]) walk(t, w + c);
    };
    walk(0, "");
    EXPECT_EQ(listed(a), expected) << "round " << round;
    free_at_lt12(a, 0);
  }
}

// One shape for all kinds, with the paths ab to state 2 and c to state 3 and a continued run at
// state 0. Exactly one state is valued, so each listing has one entry.
AT_LT12* sample(uint32_t kind) {
  AT_LT12* a = init_at_lt12(kind);
  for (int i = 0; i < 4; i++) add_state_at_lt12(a);
  add_trans_at_lt12(a, 0, 'a', 1);
  add_trans_at_lt12(a, 1, 'b', 2);
  add_trans_at_lt12(a, 0, 'c', 3);
  if (kind == AT_LT12_FLOAT) set_state_value_at_lt12(a, 2, 0.5f);
  if (kind == AT_LT12_U32) set_state_num_at_lt12(a, 3, 300);
  // The byte and U16 kinds have no setter, so their arrays are written directly; the U16 entry is
  // the value 1000 itself, not an index.
  if (kind == AT_LT12_BYTE) a->byte_values[2] = 4;
  if (kind == AT_LT12_U16) a->value_index[3] = 1000;
  return a;
}

TEST_F(AtLt12, StoredFormReadsBackInEveryKind) {
  for (uint32_t kind = 0; kind <= 3; kind++) {
    AT_LT12* a = sample(kind);
    std::string bytes = written([&](vstream* vs) { write_at_lt12(vs, a); });
    AT_LT12* b = read_back<AT_LT12*>(bytes, [](vstream* vs) { return read_at_lt12(vs); });
    ASSERT_NE(b, nullptr) << kind;
    EXPECT_EQ(listed(b), listed(a)) << kind;
    // Equal bytes also prove that capacities and spare entries came back, since the arrays are
    // stored in full.
    EXPECT_EQ(written([&](vstream* vs) { write_at_lt12(vs, b); }), bytes);
    free_at_lt12(a, 0);
    free_at_lt12(b, 0);
  }
  // through the generic reader
  FSOBJECT* f = at_lt12_to_fso(sample(AT_LT12_FLOAT));
  std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
  // read_fso receives the bytes of the write slot, which begin with the type once more than those
  // of write_at_lt12.
  FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type_id, T_AT_LT12);
  EXPECT_EQ(transition_text(g, 0), "97>1 99>3 ");
  EXPECT_EQ(value_of(g->stateType(g, 2)), 0.5f);
  ReportCapture reports;
  free_fso(&g);
  EXPECT_EQ(reports.last(), "Unknown underlying object type (20394)\n");
  // g is still usable after free_fso has reported its type, so it is released through its own
  // slot.
  g->release(g, 0);
  f->release(f, 0);
}

TEST_F(AtLt12, DamagedFilesGiveNoObject) {
  AT_LT12* a = sample(AT_LT12_U32);
  std::string good = written([&](vstream* vs) { write_at_lt12(vs, a); });
  free_at_lt12(a, 0);
  {
    ReportCapture reports;
    // A type number alone is enough, as the reader turns a wrong one away before reading further.
    EXPECT_EQ(read_back<AT_LT12*>(Bytes().u(24).str(), [](vstream* vs) { return read_at_lt12(vs); }), nullptr);
    EXPECT_EQ(reports.last(), "Incorrect object type (24)\n");
  }
  // every cut, and a byte changed at every position, is refused or reads
  // into a record whose walks stay inside its tables
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    ReportCapture reports;
    EXPECT_EQ(read_back<AT_LT12*>(good.substr(0, cut), [](vstream* vs) { return read_at_lt12(vs); }), nullptr) << cut;
    // A refusal must also be reported, not just answered with null.
    EXPECT_GE(reports.count(), 1u);
  }
  std::mt19937 rng(7);
  for (int k = 0; k < 400; k++) {
    std::string bad = good;
    size_t at = rng() % bad.size();
    // The new byte may equal the old one or hit a value or a label, so a successful read is a
    // valid outcome too.
    bad[at] = (char)(rng() & 0xFF);
    ReportCapture reports;
    AT_LT12* b = read_back<AT_LT12*>(bad, [](vstream* vs) { return read_at_lt12(vs); });
    if (b == nullptr) continue;
    // acyclic or not, the walk of each state's transitions ends in bounds
    FSOBJECT* f = at_lt12_to_fso(b);
    // The walks rely on what check_read established: links from terminators lead forward, and no
    // transition sits in the last slot.
    for (uint32_t s = 0; s < f->nb_states; s++) transition_text(f, s);
    f->release(f, 0);
  }
}

TEST_F(AtLt12, ByteAutomatonCopyKeepsWordsAndTypes) {
  // The words a and b are also beginnings of longer words, so types must survive on states that
  // have transitions.
  AT_L13* src = byte_dictionary({{"a", 5}, {"abc", 7}, {"b", 300}, {"bd", 2}});
  AT_LT12* a = atl13_to_at_lt12(src);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value_kind, AT_LT12_U32);
  FSOBJECT* f = at_lt12_to_fso(a);
  EXPECT_EQ(object_words(f, 10), language(src));
  f->release(f, 0);
  // The copy only reads its source, which stays with the caller and is freed separately.
  free_atl13(src);
}

}  // namespace

// The compact transducers: empty states and the markers, outputs cut to
// their low byte, input 0 ending a slot list, the counts read back, label
// searches in both protocols, the numbering transducer of a dictionary
// slice through all three forms, the three-byte limit, marker conflicts,
// flat copies and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fsa_compact_fixture.h"
#include "stream_bytes.h"
#include "tr_lt113.h"

namespace {

class TrLt113 : public Runtime {};

// 0 -a/300-> 1, 1 terminal and without transitions.
TR_L143* two_states() {
  TR_L143* t = init_tr_l143(10);
  add_state_trl143(t);
  add_state_trl143(t);
  // The output 300 does not fit a byte, which lets the tests see the cut to 44.
  add_trans_tr_l143(t, 0, 'a', 300, 1);
  t->states[1]->type = 5;
  return t;
}

// The length is passed explicitly because the string contains zero bytes.
std::string bytes_of(const TR_LT113* t) { return std::string((const char*)t->bytes, t->size); }

TEST_F(TrLt113, EmptyStatesAndLowOutputBytes) {
  TR_L143* src = two_states();
  TR_LT113* a = tr_l143_to_tr_lt113(src);
  ASSERT_NE(a, nullptr);
  // state 0: a, 300 & 255 = 44, offset 6; end. state 1 at 6: terminal, end.
  EXPECT_EQ(bytes_of(a), std::string("a\x2c\x06\x00\x00\xfe\xff\xfe", 8));
  TR_LT114* b = tr_l143_to_tr_lt114(src);
  ASSERT_NE(b, nullptr);
  // State 0 takes two slots, its transition and its end slot; state 1 has only an end slot.
  EXPECT_EQ(b->slot_count, 3u);
  EXPECT_EQ(std::string((char*)b->labels, 6), std::string("a\x2c\0\0\0\0", 6));
  EXPECT_EQ(b->targets[0], 1u);
  EXPECT_EQ(b->targets[1], FSO_NONE);
  // State 0 fills slots 0 and 1, so state 1 begins at slot 2.
  EXPECT_EQ(b->first[1], 2u);
  EXPECT_EQ(b->types[1], 5u);
  FSOBJECT* fa = tr_lt113_to_fso(a);
  FSOBJECT* fb = tr_lt114_to_fso(b);
  // The same transition shows a different target in each form: the offset 6 here, the state number
  // 1 in TR_LT114.
  EXPECT_EQ(transition_text(fa, 0), "97.44>6 ");
  EXPECT_EQ(transition_text(fa, 6), "");
  // The string keeps only a terminal marker, so type 5 answers 1 here while TR_LT114 still answers
  // 5.
  EXPECT_EQ(fa->stateType(fa, 6), 1u);
  EXPECT_EQ(transition_text(fb, 0), "97.44>1 ");
  EXPECT_EQ(transition_text(fb, 1), "");
  EXPECT_EQ(fb->stateType(fb, 1), 5u);
  EXPECT_EQ(count_transitions_fso(fa), 1u);
  EXPECT_EQ(count_transitions_fso(fb), 1u);
  fa->release(fa, 0);
  fb->release(fb, 0);
  free_tr_l143(src, 0);
}

TEST_F(TrLt113, InputZeroEndsASlotList) {
  TR_L143* src = init_tr_l143(10);
  for (int i = 0; i < 3; i++) add_state_trl143(src);
  add_trans_tr_l143(src, 0, 'b', 1, 1);
  add_trans_tr_l143(src, 0, 0, 2, 2);
  add_trans_tr_l143(src, 1, 'c', 3, 2);
  FSOBJECT* f = tr_lt114_to_fso(tr_l143_to_tr_lt114(src));
  // the list of state 0 holds (0, 2) first: the walk ends there
  EXPECT_EQ(transition_text(f, 0), "");
  EXPECT_EQ(transition_text(f, 1), "99.3>2 ");
  f->release(f, 0);
  free_tr_l143(src, 0);
}

TEST_F(TrLt113, StoredFormsReadBack) {
  TR_L143* src = two_states();
  FSOBJECT* a = tr_lt113_to_fso(tr_l143_to_tr_lt113(src));
  FSOBJECT* b = tr_lt114_to_fso(tr_l143_to_tr_lt114(src));
  for (FSOBJECT* f : {a, b}) {
    std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type_id, f->type_id);
    EXPECT_EQ(g->nb_states, 2u);
    EXPECT_EQ(g->nb_transitions, f == a ? 0u : 1u);  // TR_LT113 does not store the count
    EXPECT_EQ(transition_text(g, 0), transition_text(f, 0));
    // Writing the object read back must give the same bytes again, so nothing that is stored gets
    // lost on the way.
    EXPECT_EQ(written([&](vstream* vs) { g->write(g, vs); }), bytes);
    g->release(g, 0);
  }
  a->release(a, 0);
  b->release(b, 0);
  free_tr_l143(src, 0);
}

TEST_F(TrLt113, LabelSearchesOnBothTapesAndTheOldProtocol) {
  TR_L143* src = init_tr_l143(10);
  for (int i = 0; i < 4; i++) add_state_trl143(src);
  add_trans_tr_l143(src, 0, 'x', 'p', 1);
  add_trans_tr_l143(src, 0, 'x', 'q', 2);
  add_trans_tr_l143(src, 0, 'y', 'p', 3);
  TR_LT113* a = tr_l143_to_tr_lt113(src);
  FSOBJECT* fa = tr_lt113_to_fso(a);
  FSOBJECT* fb = tr_lt114_to_fso(tr_l143_to_tr_lt114(src));
  for (FSOBJECT* f : {fa, fb}) {
    void* it = f->getTransX(f);
    ASSERT_EQ(f->firstLabelTransX(f, it, 0, 'x', 0), it);
    EXPECT_EQ(f->labelX(f, it, 1), (uint32_t)'p');
    EXPECT_EQ(f->nextLabelTransX(f, it, 'x', 0), it);
    EXPECT_EQ(f->labelX(f, it, 1), (uint32_t)'q');
    // The remaining transition of state 0 has input 'y', so the search meets the end of the state.
    EXPECT_EQ(f->nextLabelTransX(f, it, 'x', 0), nullptr);
    ASSERT_EQ(f->firstLabelTransX(f, it, 0, 'p', 1), it);
    // On the output tape the search passes over the 'q' transition and lands on the third one.
    EXPECT_EQ(f->nextLabelTransX(f, it, 'p', 1), it);
    EXPECT_EQ(f->labelX(f, it, 0), (uint32_t)'y');
    EXPECT_EQ(f->firstLabelTransX(f, it, 0, 'z', 0), nullptr);
    f->freeTransX(f, it);
  }
  // the old handles of TR_LT113 walk the same transitions
  std::string old;
  for (uint32_t h = fa->firstTrans(fa, 0); h != 0; h = fa->nextTrans(fa, h)) {
    char text[1000];
    fa->labelToStr(text, fa, h, 1);
    old += std::string(1, (char)fa->label(fa, h, 0)) + text + std::to_string(fa->target(fa, h)) + " ";
  }
  // State 0 takes 3 x 5 + 1 = 16 bytes and the others one end byte each, so states 1, 2 and 3 lie
  // at offsets 16, 17 and 18.
  EXPECT_EQ(old, "xp16 xq17 yp18 ");
  uint32_t h = fa->firstLabelTrans(fa, 0, 'y');
  EXPECT_EQ(fa->label(fa, h, 1), (uint32_t)'p');
  // From handle 1 the next 'x' is the very next transition, so both calls answer handle 2.
  EXPECT_EQ(fa->nextLabelTrans(fa, 'x', 0, fa->firstTrans(fa, 0)), fa->nextTrans(fa, fa->firstTrans(fa, 0)));
  // Offset 16 is state 1, which consists of an end byte alone.
  EXPECT_EQ(fa->firstTrans(fa, 16), 0u);
  fa->release(fa, 0);
  fb->release(fb, 0);
  free_tr_l143(src, 0);
}

TEST_F(TrLt113, NumberingTransducerMapsAlikeThroughAllForms) {
  std::vector<std::string> words = dictionary_slice(70000);
  ASSERT_GT(words.size(), 60000u) << "the wamerican list is missing";
  TR_L143* t = numbering_transducer(list_of(words));
  FSOBJECT* src = tr_l143_to_fso(t);
  FSOBJECT* a = tr_lt113_to_fso(tr_l143_to_tr_lt113(t));
  FSOBJECT* b = tr_lt114_to_fso(tr_l143_to_tr_lt114(t));
  ASSERT_NE(a->storage, nullptr);
  for (size_t i = 0; i < words.size(); i += 7) {
    std::string want = transduce(src, words[i]);
    // The source's own answer must end in 1 first, so that two equal refusals cannot pass for
    // agreement.
    ASSERT_EQ(want.back(), '1') << words[i];
    ASSERT_EQ(transduce(a, words[i]), want) << words[i];
    ASSERT_EQ(transduce(b, words[i]), want) << words[i];
  }
  // A word with a trailing byte 1 is refused, which shows that the string form does not accept
  // everything.
  EXPECT_EQ(transduce(a, words[3] + "\x01"), "-");
  EXPECT_EQ(a->nb_transitions, t->nb_transitions);
  EXPECT_EQ(count_transitions_fso(b), t->nb_transitions);
  a->release(a, 0);
  b->release(b, 0);
  // The transducer t was wrapped in src, so it is released through src and not by free_tr_l143.
  src->release(src, 0);
}

TEST_F(TrLt113, MarkerInputsAreReportedAndRefused) {
  // Either marker as an input: the string would not read back as this
  // transducer, so no string is made.
  TR_L143* src = init_tr_l143(10);
  for (int i = 0; i < 3; i++) add_state_trl143(src);
  add_trans_tr_l143(src, 0, 'a', 1, 1);
  add_trans_tr_l143(src, 1, 254, 1, 2);
  add_trans_tr_l143(src, 2, 255, 1, 0);
  StderrText err;
  ReportCapture reports;
  // Counted after the source and both captures exist, so a difference can only come from the
  // conversion, such as an offset table not released on refusal.
  uint32_t before = live_blocks();
  EXPECT_EQ(tr_l143_to_tr_lt113(src), nullptr);  // the callback here returns
  EXPECT_EQ(live_blocks(), before);
  EXPECT_EQ(reports.last_kind(), (uint32_t)P_ERROR);
  // Both messages appear in one call because the converter goes on after the first conflict.
  EXPECT_EQ(err.text(),
            "Conflict at state 1 with END_TRANSI_TR_LT113.\nConflict at state 2 with IS_TERMINAL_TR_LT113.\n");
  EXPECT_EQ(reports.last(), "Unable to do tr_lt113 conversion: the input bytes 254 and 255 are its state markers\n");
  // The slot array has no such markers.
  TR_LT114* b = tr_l143_to_tr_lt114(src);
  ASSERT_NE(b, nullptr);
  free_tr_lt114(b, 0);
  free_tr_l143(src, 0);
}

// A transducer whose last state starts at the given offset of the string:
// states of 250 transitions (1251 bytes), then empty states of one byte.
TR_L143* reaching(uint32_t last_offset) {
  TR_L143* t = init_tr_l143(16);
  // For 16777215 this gives 13411 full states, which cover 16777161 bytes, and 54 single-byte
  // ones; the last state then starts exactly at the offset asked for.
  uint32_t full = last_offset / 1251, single = last_offset % 1251;
  // The one added state is the last one, whose start is being placed.
  for (uint32_t s = 0; s < full + single + 1; s++) add_state_trl143(t);
  for (uint32_t s = 0; s < full; s++) {
    // Transitions are linked by hand through a tail pointer, which keeps them in rising order of
    // input without a search.
    trl143_trans** tail = &t->states[s]->first;
    for (uint32_t k = 0; k < 250; k++) {
      trl143_trans* x = (trl143_trans*)alloc_plmr(t->pool, sizeof(trl143_trans));
      // The input sits in the top byte and the target in the low 24 bits. Inputs run from 1 to
      // 250, clear of the markers 254 and 255, and state s + 1 exists even for the last full
      // state.
      x->packed = ((k + 1) << 24) | (s + 1);
      x->output = k;
      x->next = nullptr;
      *tail = x;
      tail = &x->next;
    }
  }
  // The count has to be set here because the transitions did not go through add_trans_tr_l143.
  t->nb_transitions = full * 250;
  return t;
}

TEST_F(TrLt113, OffsetsMustFitThreeBytes) {
  // The last state starts at the highest offset three bytes can hold, and its end byte makes the
  // size equal to the limit.
  TR_L143* fits = reaching(TR_LT113_LIMIT - 1);
  TR_LT113* a = tr_l143_to_tr_lt113(fits);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, TR_LT113_LIMIT);
  free_tr_lt113(a, 0);
  free_tr_l143(fits, 0);
  // One byte further and the start of the last state would need a fourth byte.
  TR_L143* over = reaching(TR_LT113_LIMIT);
  ReportCapture reports;
  EXPECT_EQ(tr_l143_to_tr_lt113(over), nullptr);
  EXPECT_EQ(reports.last(), "Unable to do 3-byte tr_lt113 conversion\n");
  free_tr_l143(over, 0);
}

TEST_F(TrLt113, WrongCountsOfTheSourceStopTheSlotForm) {
  TR_L143* src = two_states();
  // The count now says 0 while state 0 still has one transition, and the conversion must notice
  // the mismatch.
  src->nb_transitions = 0;
  ReportCapture reports;
  EXPECT_EQ(tr_l143_to_tr_lt114(src), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect number of transitions in the input\n");
  free_tr_l143(src, 0);
}

TEST_F(TrLt113, FlatCopiesWalkLikeTheirSources) {
  TR_L143* t = numbering_transducer("ab\nabc\nb\nbcd\n");
  FSOBJECT* forms[] = {tr_lt113_to_fso(tr_l143_to_tr_lt113(t)), tr_lt114_to_fso(tr_l143_to_tr_lt114(t))};
  for (FSOBJECT* f : forms) {
    uint64_t size = f->memSize(f);
    // Dividing by 4 rounds down, so one more word makes sure the block covers all the bytes.
    std::vector<uint32_t> block(size / 4 + 1);
    // The size announced and the size written must agree, since callers allocate by the first.
    EXPECT_EQ(f->toBuff(f, block.data()), size);
    FSOBJECT* c = (FSOBJECT*)block.data();
    EXPECT_EQ(c->flat_self, (void*)c);
    // "bc" is not in the list but is a prefix of "bcd", so the copies are also compared on a word
    // that is not an entry.
    for (const char* w : {"ab", "abc", "b", "bcd", "bc"}) EXPECT_EQ(transduce(c, w), transduce(f, w)) << w;
    f->release(f, 0);
  }
  free_tr_l143(t, 0);
}

TEST_F(TrLt113, DamagedFilesGiveNoObject) {
  TR_L143* t = numbering_transducer("ab\nabc\nb\nbcd\n");
  TR_LT113* a = tr_l143_to_tr_lt113(t);
  TR_LT114* b = tr_l143_to_tr_lt114(t);
  std::string good_a = written([&](vstream* vs) { write_tr_lt113(vs, a); });
  std::string good_b = written([&](vstream* vs) { write_tr_lt114(vs, b); });
  free_tr_lt113(a, 0);
  free_tr_lt114(b, 0);
  free_tr_l143(t, 0);
  {
    ReportCapture reports;
    EXPECT_EQ(read_back<TR_LT114*>(Bytes().u(29).str(), [](vstream* vs) { return read_tr_lt114(vs); }), nullptr);
    EXPECT_EQ(reports.last(), "Incorrect object type (29)\n");
    EXPECT_EQ(read_back<TR_LT114*>(Bytes().u(2308039).u(2).str(), [](vstream* vs) { return read_tr_lt114(vs); }),
              nullptr);
    EXPECT_EQ(reports.last(), "Unknown version (2)\n");
    // The wrong type makes read_tr_lt113 throw instead of returning, so the call has to run inside
    // protect.
    EXPECT_EQ(protect([] { read_back<TR_LT113*>(Bytes().u(106).u(30).str(), [](vstream* vs) { return read_tr_lt113(vs); }); }),
              P_CAUGHT);
    EXPECT_EQ(reports.last(), "Incorrect object type\n");
  }
  // A fixed seed repeats the same changes on every run, so a failure can be reproduced.
  std::mt19937 rng(29);
  for (const std::string* good : {&good_a, &good_b}) {
    bool is_a = good == &good_a;
    auto read = [&](const std::string& bytes) -> FSOBJECT* {
      ReportCapture reports;
      if (is_a) return tr_lt113_to_fso(read_back<TR_LT113*>(bytes, [](vstream* vs) { return read_tr_lt113(vs); }));
      return tr_lt114_to_fso(read_back<TR_LT114*>(bytes, [](vstream* vs) { return read_tr_lt114(vs); }));
    };
    // Cuts start at 8, after the first two words; wrong values in those words are covered above.
    for (size_t cut = 8; cut < good->size(); cut += 3) EXPECT_EQ(read(good->substr(0, cut)), nullptr) << cut;
    for (int k = 0; k < 300; k++) {
      std::string bad = *good;
      // Bytes before 8 are left alone, so the type stays right and read_tr_lt113 does not reach
      // its p_throw outside protect. The new byte may equal the old one or hit a harmless place,
      // so some of these reads succeed.
      bad[8 + rng() % (bad.size() - 8)] = (char)(rng() & 0xFF);
      FSOBJECT* f = read(bad);
      if (f == nullptr) continue;
      // whatever reads walks inside its arrays
      for (const char* w : {"ab", "abc", "b", "bcd", "x"}) transduce(f, w);
      count_transitions_fso(f);
      f->release(f, 0);
    }
  }
}

}  // namespace

// Membership and transduction: the empty word, tuples of tokens, unknown
// tokens on both paths, the choice of path, word numbers both ways,
// integer outputs, the label-sequence automaton, long and 8-bit words.
#include <gtest/gtest.h>

#include <string>

#include "fsa_fixture.h"
#include "fsobject_isin.h"
#include "mul_l4.h"
#include "stream_bytes.h"

namespace {

// Small automata are built by hand, asked about words, and the terminal type, number or text that
// comes back is compared. FSO_NONE means the word is not accepted. The wrappers made by
// atl13_to_fso and mul_l4_to_fso share the record beneath them, so a test can change a state's
// type or the properties after wrapping. Flag 1 of the properties decides whether isin_fso walks
// deterministically or through the product, and several tests ask the same words both ways. The
// transducer made by numbered serves both the word numbers and the summed outputs.
class Isin : public Runtime {};

// Numbers follow the order of the list from 0: {"a", "x"} gives a = 0 and x = 1, and the tests
// write labels by these numbers.
alph_o* symbols(std::initializer_list<const char*> texts) {
  alph_o* a = init_alph_o_sdic(init_sdic(16, 0));
  for (const char* t : texts) a->ops.getNum(a, t);
  return a;
}

TEST_F(Isin, EmptyWordAnswersStateZero) {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  FSOBJECT* f = atl13_to_fso(a);
  EXPECT_EQ(isin_fso("", f, ',', ',', nullptr), FSO_NONE);
  // A state of type 0 is not terminal, which is why the lookup above answered FSO_NONE.
  a->states[0]->type = 7;
  EXPECT_EQ(isin_fso("", f, ',', ',', nullptr), 7u);
  // With no states at all there is no state 0 to read a type from, and the answer must still be
  // FSO_NONE.
  FSOBJECT* empty = atl13_to_fso(init_atl13(0));
  EXPECT_EQ(isin_fso("", empty, ',', ',', nullptr), FSO_NONE);
  empty->release(empty, 0);
  f->release(f, 0);
}

TEST_F(Isin, TokensGoToTheTapesInTurn) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(4, 2));
  f->setAlph(f, 0, symbols({"a", "x"}));
  f->setAlph(f, 1, symbols({"q", "b"}));
  f->addState(f);
  f->addState(f);
  const uint32_t ab[] = {0, 1};  // "a" on tape 0, "b" on tape 1
  f->addTrans(f, 0, ab, 1);
  f->setStateType(f, 1, 5);
  FSO_FLAG(f->props(f), 1) = 1;
  EXPECT_EQ(isin_det_fso("a,b", f, ',', ' ', nullptr), 5u);
  // The space is the second separator here, so both spellings give the same tuple (0, 1).
  EXPECT_EQ(isin_det_fso("a b", f, ',', ' ', nullptr), 5u);
  // "x" is a known symbol, so this word fails in the walk: no transition carries (1, 1).
  EXPECT_EQ(isin_det_fso("x,b", f, ',', ' ', nullptr), FSO_NONE);
  // "c" is not a symbol of tape 1: unknown on both paths.
  EXPECT_EQ(isin_det_fso("a,c", f, ',', ' ', nullptr), FSO_NONE);
  // The product path answers 0 for an unknown token, not FSO_NONE; callers must tell the two
  // apart.
  EXPECT_EQ(isin_undet_fso("a,c", f, ',', ' ', nullptr, nullptr), 0u);
  EXPECT_EQ(isin_undet_fso("a,b", f, ',', ' ', nullptr, nullptr), 5u);
  // The buffer receives the labels and then the end mark: two labels fill entries 0 and 1, so the
  // mark is in entry 2.
  uint32_t buffer[8];
  EXPECT_EQ(isin_det_fso("a,b", f, ',', ' ', buffer), 5u);
  EXPECT_EQ(buffer[2], FSO_END);
  f->release(f, 0);
}

TEST_F(Isin, DeterministicFlagChoosesThePath) {
  // Two transitions on 'a': the first leads to a state that is not
  // terminal, the second to one of type 4.
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 3; i++) add_state_atl13(a);
  add_trans_atl13(a, 0, 'a', 1);
  add_trans_atl13(a, 0, 'a', 2);
  a->states[2]->type = 4;
  FSOBJECT* f = atl13_to_fso(a);
  // Either value selects the deterministic walk, which follows the first 'a' to state 1 and never
  // tries the second.
  for (uint8_t flag : {1, 3}) {
    FSO_FLAG(a->props, 1) = flag;
    EXPECT_EQ(isin_fso("a", f, 0, 0, nullptr), FSO_NONE) << (int)flag;
  }
  FSO_FLAG(a->props, 1) = 0;
  EXPECT_EQ(isin_fso("a", f, 0, 0, nullptr), 4u);
  EXPECT_EQ(isin_fso("b", f, 0, 0, nullptr), FSO_NONE);
  lset2* pairs = init_lset2(4);
  EXPECT_EQ(isin_undet_fso("a", f, 0, 0, nullptr, pairs), 4u);
  EXPECT_EQ(pairs->count, 0u);  // a given register is left empty
  rm_lset2(pairs);
  f->release(f, 0);
}

TEST_F(Isin, LongAndEightBitWords) {
  // 0xE9 is 233 as an unsigned byte but negative where char is signed; a sign-extended label would
  // miss its transition.
  std::string high = "\xE9t\xE9";
  // The length rules out a fixed buffer or one stack frame per letter.
  std::string longword(150000, 'z');
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  add_path_atl13(a, 0, high.c_str(), 3);
  add_path_atl13(a, 0, longword.c_str(), 2);
  FSOBJECT* f = atl13_to_fso(a);
  EXPECT_EQ(isin_fso(high.c_str(), f, 0, 0, nullptr), 3u);
  EXPECT_EQ(isin_fso(longword.c_str(), f, 0, 0, nullptr), 2u);
  EXPECT_EQ(isin_fso((longword + "z").c_str(), f, 0, 0, nullptr), FSO_NONE);
  // The same words again, now through the product with the word's own automaton.
  FSO_FLAG(a->props, 1) = 0;
  EXPECT_EQ(isin_fso(longword.c_str(), f, 0, 0, nullptr), 2u);
  EXPECT_EQ(isin_fso(high.c_str(), f, 0, 0, nullptr), 3u);
  f->release(f, 0);
}

// The numbered transducer of "ab", "ac", "b": each output label counts the
// words before its transition.
FSOBJECT* numbered() {
  alph_o* ascii = init_alph_o_from_type(ALP_ASCII);
  alph_o* ints = init_alph_o_from_type(ALP_INT);
  alph_o* both[] = {ascii, ints};
  FSOBJECT* f = new_mul_l4_fso(2, both, 1);
  for (int i = 0; i < 5; i++) f->addState(f);
  // The labels on a path add up to the word's number: "ab" is 0 + 0, "ac" is 0 + 1, and "b" is 2
  // because two words come before it.
  const uint32_t a0[] = {'a', 0}, b2[] = {'b', 2}, b0[] = {'b', 0}, c1[] = {'c', 1};
  f->addTrans(f, 0, a0, 1);
  f->addTrans(f, 0, b2, 3);
  f->addTrans(f, 1, b0, 2);
  f->addTrans(f, 1, c1, 4);
  // State 1 keeps type 0, so "a" alone is a prefix and has no number.
  for (uint32_t s : {2u, 3u, 4u}) f->setStateType(f, s, 5);
  return f;
}

TEST_F(Isin, WordNumbersBothWays) {
  FSOBJECT* f = numbered();
  iarr* out = init_iarr(0);
  // One iterator serves all the lookups below and goes back to the object that made it.
  void* it = f->getTransX(f);
  const char* words[] = {"ab", "ac", "b"};
  dstr* text = init_dstr(8);
  for (uint32_t n = 0; n < 3; n++) {
    ASSERT_EQ(str_to_num_fso(out, f, 0, 0, words[n], 0, it), 1u);
    EXPECT_EQ(out->data[0], n);
    const char* w = num_to_str_fso(text, n, f);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, words[n]);
  }
  EXPECT_EQ(str_to_num_fso(out, f, 0, 0, "a", 0, it), 0u);
  EXPECT_EQ(str_to_num_fso(out, f, 0, 0, "ad", 0, it), 0u);
  // Numbers run from 0 to 2; anything above gives NULL quietly, without a report.
  ReportCapture reports;
  EXPECT_EQ(num_to_str_fso(text, 3, f), nullptr);
  EXPECT_EQ(num_to_str_fso(text, 1000, f), nullptr);
  EXPECT_EQ(reports.count(), 0u);
  f->freeTransX(f, it);
  rm_dstr(text);
  rm_iarr(out);
  f->release(f, 0);
}

TEST_F(Isin, TransductionSumsIntegerOutputs) {
  FSOBJECT* f = numbered();
  const uint32_t x3[] = {'x', 3}, y4[] = {'y', 4};
  // Taken before the states are added, so s is 5 and the two new states are 5 and 6.
  uint32_t s = f->nb_states;
  f->addState(f);
  f->addState(f);
  f->addTrans(f, 0, x3, s);
  f->addTrans(f, s, y4, s + 1);
  f->setStateType(f, s + 1, 6);
  dstr* out = init_dstr(8);
  dstr* scratch = init_dstr(8);
  EXPECT_EQ(transduce_fso(out, "xy", f, 0, 0, scratch), 6u);
  // The outputs 3 and 4 are added into one number, not joined as "34".
  EXPECT_STREQ(out->text, "7");
  EXPECT_EQ(transduce_fso(out, "xz", f, 0, 0, scratch), FSO_NONE);
  rm_dstr(out);
  rm_dstr(scratch);
  f->release(f, 0);
}

TEST_F(Isin, LabelSequenceOfThreeTokens) {
  alph_o* a = symbols({"one", "two", "three"});
  alph_o* alphs[] = {a};
  // The symbols are numbered one = 0, two = 1, three = 2, so the sequence is 2, 0, 1: a chain of
  // four states with only the last one terminal.
  FSOBJECT* seq = new_label_seq_fso(nullptr, "three/one/two", '/', '/', 1, alphs);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->nb_states, 4u);
  EXPECT_EQ(seq->nb_transitions, 3u);
  for (uint32_t s = 0; s < 4; s++) EXPECT_EQ(seq->stateType(seq, s), s == 3 ? 1u : 0u);
  EXPECT_EQ(transition_text(seq, 0), "2>1 ");
  EXPECT_EQ(transition_text(seq, 3), "");
  EXPECT_EQ(new_label_seq_fso(nullptr, "one/four", '/', '/', 1, alphs), nullptr);
  // Its stored form reads back (after the type id its writer puts first).
  std::string bytes = written([&](vstream* vs) { seq->write(seq, vs); });
  FSOBJECT* back = init_label_seq_fso();
  read_back<int>(bytes.substr(4), [&](vstream* vs) {
    back->read(back, vs);
    return 0;
  });
  EXPECT_EQ(back->nb_states, 4u);
  EXPECT_EQ(transition_text(back, 1), "0>2 ");
  back->destroy(back);
  seq->destroy(seq);
  // Different tape counts are refused by the product test.
  FSOBJECT* two = mul_l4_to_fso(init_mul_l4(2, 2));
  two->addState(two);
  seq = new_label_seq_fso(nullptr, "one", '/', '/', 1, alphs);
  ReportCapture reports;
  EXPECT_EQ(accepts_product_fso(two, seq, nullptr), FSO_NONE);
  EXPECT_EQ(reports.last(), "<fso1> and <fso2> should have the same dimensions\n");
  seq->destroy(seq);
  two->release(two, 0);
  a->ops.release(a, 0);
}

}  // namespace

// User dictionaries, the combined dictionary and the ignore list.
#include <gtest/gtest.h>

#include "report_capture.h"
#include "speller_fixture.h"

namespace {

// Drives user dictionaries through a small SPELLER and checks them in two ways: by looking words
// up, and by dumping an automaton to a file and comparing its words. Where there is a correction
// dictionary it holds only cat, so a user word cannot be mistaken for one of its own. Lookups pass
// no work record, which makes check_user_dics_sp borrow the SPELLER's and give it back.
class UserDics : public SpellerBuild {
 protected:
  static std::string words_of(user_dic* d) {
    vstream* vs = p_fopen("dump", "w");
    dump_user_dic(vs, d);
    p_fclose(vs);
    return get("dump");
  }
  // Wraps a bare automaton in a record on the stack so that unions and the ignore list can be
  // dumped too. The wrapper takes no reference, so nothing is released.
  static std::string words_of(FSOBJECT* f) {
    user_dic d{};
    d.automaton = f;
    return words_of(&d);
  }
};

TEST_F(UserDics, FirstWordCreatesTheCurrentDictionary) {
  SPELLER* s = build_speller("cat\n", {phase_costs::defaults()}, "ab xy\n");
  EXPECT_EQ(s->context->uses_user_dic, 0u);
  add_user_word_sp(s, "zebra");
  user_dic_list* l = s->user_dics;
  EXPECT_EQ(l->count, 1u);
  EXPECT_EQ(l->current, 0u);
  EXPECT_EQ(l->dics[0]->active, 1u);
  EXPECT_EQ(l->dics[0]->word_count, 1u);
  EXPECT_EQ(s->context->uses_user_dic, 1u);
  EXPECT_EQ(check_user_dics_sp("zebra", s, nullptr), 1u);
  // A prefix of a stored word ends in a state that does not accept. cat, on the next line, is only
  // in the correction dictionary, which this lookup does not consult.
  EXPECT_EQ(check_user_dics_sp("zebr", s, nullptr), 0u);
  EXPECT_EQ(check_user_dics_sp("cat", s, nullptr), 0u);
  // the word's labels: its bytes with their mapped forms, '#' without one
  FSOBJECT* f = l->dics[0]->automaton;
  void* it = f->getTransX(f);
  void* x = f->firstTransX(f, it, 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(f->labelX(f, x, 0), (uint32_t)'z');
  EXPECT_EQ(f->labelX(f, x, 1), (uint32_t)'#');
  f->freeTransX(f, it);
  // the search finds the user's word through the combined dictionary
  EXPECT_EQ(suggest(s, "zebrra")[0], "zebra");
  EXPECT_EQ(suggest(s, "cot")[0], "cat");
  // a SPELLER with only a word-built user dictionary writes count 0
  vstream* vs = p_fopen("sp.bin", "w");
  write_speller(vs, s);
  p_fclose(vs);
  vs = p_fopen("sp.bin", "r");
  SPELLER* back = read_speller(vs);
  p_fclose(vs);
  EXPECT_EQ(back->user_dics->count, 0u);
  rm_speller(back);
  rm_speller(s);
}

TEST_F(UserDics, ActivationUnitesAndDeactivationLeavesTheOther) {
  SPELLER* s = build_speller("cat\n", {phase_costs::defaults()});
  user_dic_list* l = s->user_dics;
  user_dic* a = init_user_dic();
  user_dic* b = init_user_dic();
  // Neither dictionary is active yet, so the words reach only their own automata; activation
  // brings them into the unions.
  add_user_dic_word(a, "apple", s);
  add_user_dic_word(b, "banana", s);
  EXPECT_EQ(add_user_dic(l, a), 0u);
  EXPECT_EQ(add_user_dic(l, b), 1u);
  rm_user_dic(a);
  rm_user_dic(b);
  activate_user_dic_sp(s, 0);
  // Activation does not choose a current dictionary, so one is set by hand for the deactivation
  // below to move.
  l->current = 0;
  activate_user_dic_sp(s, 1);
  EXPECT_EQ(l->active_count, 2u);
  EXPECT_EQ(words_of(l->combined), "apple\nbanana\n");
  EXPECT_EQ(check_user_dics_sp("banana", s, nullptr), 1u);
  EXPECT_EQ(deactivate_user_dic_sp(s, 0), 1u);
  EXPECT_EQ(l->current, 1u);  // the current one moved
  // With one dictionary left the union is its automaton itself, so the pointers must be equal.
  EXPECT_EQ(l->combined, l->dics[1]->automaton);
  EXPECT_EQ(check_user_dics_sp("apple", s, nullptr), 0u);
  EXPECT_EQ(check_user_dics_sp("banana", s, nullptr), 1u);
  EXPECT_EQ(deactivate_user_dic_sp(s, 0), 1u);  // already inactive
  EXPECT_EQ(deactivate_user_dic_sp(s, 7), 0u);  // outside the list
  EXPECT_EQ(deactivate_user_dic_sp(s, 1), 1u);
  EXPECT_EQ(l->combined, nullptr);
  // Without user words the SPELLER shares the correction dictionary directly instead of building a
  // union.
  EXPECT_EQ(s->combined, s->core->correction);
  EXPECT_EQ(check_user_dics_sp("banana", s, nullptr), 0u);
  EXPECT_EQ(remove_user_dic(l, 1), 0u);  // inactive: stays
  EXPECT_NE(l->dics[1], nullptr);
  rm_speller(s);
}

TEST_F(UserDics, FromFilesAndStreams) {
  write_speller_files("cat\n", {phase_costs::defaults()});
  // The empty line must not become a word; the dump below shows just two.
  put("mine.txt", "alpha\n\nbeta\n");
  put("speller.ini", get("speller.ini") + "user\tmine.txt\n");
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(check_user_dics_sp("beta", s, nullptr), 1u);
  EXPECT_EQ(words_of(s->user_dics->dics[0]), "alpha\nbeta\n");
  // The line tokenizer splits at the comma and the space, so this line adds two words and the
  // count goes from 2 to 4.
  put("more.txt", "gamma, delta\n");
  vstream* vs = p_fopen("more.txt", "r");
  add_user_words_to_sp(0, s, vs);
  p_fclose(vs);
  EXPECT_EQ(s->user_dics->dics[0]->word_count, 4u);
  EXPECT_EQ(check_user_dics_sp("delta", s, nullptr), 1u);
  rm_speller(s);
  // a user line before the core line: kept, and united once the core comes
  put("user_first.ini", "user\tmine.txt\n" + get("speller.ini"));
  s = load_speller("user_first.ini");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(check_user_dics_sp("alpha", s, nullptr), 1u);
  EXPECT_EQ(suggest(s, "cot")[0], "cat");
  rm_speller(s);
}

TEST_F(UserDics, IgnoreList) {
  SPELLER* s = init_speller();
  add_ignore_word_sp(s, "vqpm");
  add_ignore_word_sp(s, "tamsel");
  ASSERT_NE(s->ignore, nullptr);
  EXPECT_EQ(s->context->uses_ignore, 1u);
  FSOBJECT* f = atl13_to_fso(s->ignore);
  // The words come out in byte order, though vqpm was added first.
  EXPECT_EQ(words_of(f), "tamsel\nvqpm\n");
  free_fso(&f);
  rm_speller(s);
}

TEST_F(UserDics, ByteMaps) {
  SPELLER* s = build_speller("cat\n", {phase_costs::defaults()});
  uint8_t dictionary[256], local[256];
  // Filling both arrays with A leaves every pair unused, so only the pair set below has an effect.
  for (int c = 0; c < 256; c++) dictionary[c] = local[c] = 'A';
  local[0] = 'x';
  dictionary[0] = 'k';  // a local x is the dictionary's k
  set_speller_byte_maps(s, dictionary, local);
  // The local x is stored as k, so the word has to be looked up as kiwi, in dictionary bytes.
  add_user_word_sp(s, "xiwi");
  EXPECT_EQ(check_user_dics_sp("kiwi", s, nullptr), 1u);
  EXPECT_EQ(s->to_local['k'], 'x');
  rm_speller(s);
}

}  // namespace

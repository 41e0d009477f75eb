// The suggestion search and the phase drivers on SPELLERs made as the
// build makes them: the moves, the limits, both variants, the input
// automaton and the one-edit typos of the 30-word fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "pool_set.h"
#include "report_capture.h"
#include "speller_fixture.h"

namespace {

// A phase with every move off and every cost 0.
phase_costs bare() {
  phase_costs p;
  for (auto& [k, v] : phase_costs::defaults().values) p.values[k] = 0;
  p.values["mandatory"] = 1;
  p.values["maxstates"] = 5000;
  p.values["threshold"] = 4;
  return p;
}

class Search : public SpellerBuild {
 protected:
  // One search of phase i over word: the suggestions with their costs.
  struct outcome {
    uint32_t count = 0;
    uint32_t states = 0;
    std::map<std::string, float> found;
  };
  static outcome search(SPELLER* s, const char* word, uint32_t i = 0, bool germanic = false) {
    outcome o;
    speller_answer* a = lend_speller_records(s);
    set_dstr(a->word, word);
    build_input_automaton_sp(a, word, s, s->context->phases[i]);
    if (s->context->phases[i]->do_phonetics) phonetic_key_sp(a, s);
    o.count = germanic ? suggestion_germanic_sp(a, s->combined, a->input, i, s, &o.states, nullptr)
                       : suggestion_sp(a, s->combined, a->input, i, s, &o.states, nullptr);
    for (uint32_t k = 0; k < a->phase_list->nsolutions; k++)
      o.found[a->phase_list->solutions[k].text->text] = a->phase_list->solutions[k].cost;
    empty_suggestions(a->phase_list);
    reset_search_work(s->work);
    return_speller_records(s);
    return o;
  }
  // A search whose filter only counts the accepted paths of the result
  // automaton (one per suggestion state) into paths, with the heap grown to
  // heap_size nodes first.
  static inline uint32_t paths = 0;
  static outcome count_paths(SPELLER* s, const char* word, uint32_t heap_size) {
    paths = 0;
    s->context->phases[0]->filter_fn = [](const sp_phase*, const char*, const char*) -> uint32_t {
      paths++;
      return 0;
    };
    resize_search_heap(&s->work->nodes, heap_size);
    return search(s, word);
  }
  // The transitions of the input automaton of word as "from-letter/weight->to".
  static std::set<std::string> input_of(SPELLER* s, const char* word, uint32_t* finals = nullptr) {
    speller_answer* a = lend_speller_records(s);
    build_input_automaton_sp(a, word, s, s->context->phases[0]);
    FSOBJECT* f = a->input;
    std::set<std::string> out;
    void* it = f->getTransX(f);
    if (finals) *finals = 0;
    for (uint32_t st = 0; st < f->nb_states; st++) {
      if (finals && f->stateType(f, st) != 0) (*finals)++;
      for (void* x = f->firstTransX(f, it, st); x != nullptr; x = f->nextTransX(f, x)) {
        uint32_t bits = f->labelX(f, x, 2);
        float w;
        memcpy(&w, &bits, 4);
        char buf[64];
        snprintf(buf, sizeof buf, "%u-%c/%.2f->%u", st, (char)f->labelX(f, x, 0), (double)w, f->targetX(f, x));
        out.insert(buf);
      }
    }
    f->freeTransX(f, it);
    return_speller_records(s);
    return out;
  }
};

TEST_F(Search, IdentityAloneAndTheZeroCost) {
  SPELLER* s = build_speller("cat\ncut\n", {bare().set("do_identity", 1), bare().set("do_identity", 1).set("identity_cost", -0.05f)});
  outcome o = search(s, "cat");
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["cat"], 0.0001f);
  o = search(s, "cat", 1);
  EXPECT_FLOAT_EQ(o.found["cat"], -0.05f * 3);
  rm_speller(s);
}

TEST_F(Search, NothingAcceptableAndTheBudget) {
  SPELLER* s = build_speller("cat\n", {bare(), bare().set("do_identity", 1).set("maxstates", 1),
                                       bare().set("do_identity", 1).set("maxstates", 0),
                                       bare().set("do_identity", 1).set("maxstates", 3)});
  outcome o = search(s, "cat");
  EXPECT_EQ(o.count, 0u);
  EXPECT_EQ(o.states, 1u);
  for (uint32_t i : {1u, 2u}) {
    o = search(s, "cat", i);
    EXPECT_EQ(o.count, 0u) << i;
    EXPECT_EQ(o.states, 1u) << i;
  }
  o = search(s, "cat", 3);  // two states may be made: not enough for c, a, t
  EXPECT_EQ(o.count, 0u);
  EXPECT_EQ(o.states, 3u);
  rm_speller(s);
}

TEST_F(Search, NoInsertionBeforeTheFirstLetter) {
  SPELLER* s = build_speller("abc\n", {bare().set("do_identity", 1).set("do_insertion", 1).set("insert_cost", 0.2f)});
  EXPECT_EQ(search(s, "bc").count, 0u);
  outcome o = search(s, "ac");
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["abc"], 0.2f);
  rm_speller(s);
}

TEST_F(Search, TranspositionAndItsMiddleNode) {
  SPELLER* s = build_speller("ba\nb\n", {bare().set("do_transposition", 1).set("transpose_cost", 0.1f)});
  outcome o = search(s, "ab");
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["ba"], 0.1f);
  o = search(s, "ab", 0, true);  // the germanic variant tests the middle node too
  EXPECT_EQ(o.count, 2u);
  EXPECT_FLOAT_EQ(o.found["b"], 0.1f);
  EXPECT_FLOAT_EQ(o.found["ba"], 0.1f);
  rm_speller(s);
}

TEST_F(Search, BoundaryLetter) {
  phase_costs moves = bare().set("do_identity", 1).set("do_insertion", 1).set("do_replacement", 1);
  moves.set("do_deletion", 1).set("insert_cost", 0.3f).set("replace_cost", 0.3f).set("delete_cost", 0.3f);
  SPELLER* s = build_speller("a#b\n#cd\n", {bare().set("do_identity", 1), moves});
  outcome o = search(s, "ab", 0, true);
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["ab"], 0.2f);  // a, the crossing, b
  EXPECT_EQ(search(s, "cd", 0, true).count, 0u);  // never crossed at position 0
  EXPECT_EQ(search(s, "ab").count, 0u);
  // the default variant never inserts, replaces or crosses the boundary letter
  o = search(s, "ab", 1);
  EXPECT_EQ(o.found.count("ab"), 0u);
  EXPECT_EQ(o.found.count("a#b"), 0u);
  o = search(s, "a+b", 1);
  EXPECT_EQ(o.found.count("a#b"), 0u);
  rm_speller(s);
}

TEST_F(Search, ThresholdZero) {
  phase_costs p = bare().set("do_identity", 1).set("identity_cost", -0.05f).set("do_insertion", 1).set("insert_cost", 0.2f);
  SPELLER* s = build_speller("cat\ncart\n", {phase_costs(p).set("threshold", 0), phase_costs(p).set("threshold", 0.4f)});
  outcome o = search(s, "cat");
  EXPECT_EQ(o.count, 1u);
  EXPECT_EQ(o.found.count("cart"), 0u);
  o = search(s, "cat", 1);
  EXPECT_EQ(o.count, 2u);
  EXPECT_FLOAT_EQ(o.found["cart"], 0.05f);
  rm_speller(s);
}

TEST_F(Search, FullResultAutomatonKeepsWhatWasFound) {
  // Every state of this search is a suggestion or leads to 26 of them, at no
  // cost: the result automaton fills up long before the work budget ends.
  std::string letters;
  for (char c = 'a'; c <= 'z'; c++) letters += std::string(1, c) + "\n";
  phase_costs p = bare().set("do_identity", 1).set("do_insertion", 1).set("do_whitespaceinsertion", 1);
  SPELLER* s = build_speller(letters, {p.set("maxstates", 2000000).set("threshold", 0)});
  outcome o = count_paths(s, "a", 2000000);
  EXPECT_EQ(s->work->nodes.capacity, 65536u);
  EXPECT_GT(paths, 1000u);
  EXPECT_LT(paths, 50000u);
  EXPECT_LE(o.states, 65535u);
  EXPECT_GT(o.states, 20000u);
  rm_speller(s);
}

TEST_F(Search, FiftyThousandSolutionsEndTheSearch) {
  // 51,200 words a, x, y, z at no cost from the input "a": a wide tree whose
  // leaves are suggestions, small enough for the result automaton.
  std::string bytes;
  for (int c = 0x21; c < 0x7F; c++)
    if (c != ',' && c != '#' && c != '.' && c != '0') bytes += (char)c;
  for (int c = 0xA0; c < 0xF8; c++) bytes += (char)c;
  bytes.resize(160);
  std::string words;
  for (char x : std::string("bc"))
    for (char y : bytes)
      for (char z : bytes) words += std::string("a") + x + y + z + "\n";
  phase_costs p = bare().set("do_identity", 1).set("do_insertion", 1).set("maxstates", 200000).set("threshold", 0);
  SPELLER* s = build_speller(words, {p});
  outcome o = count_paths(s, "a", 200000);
  EXPECT_EQ(paths, 50000u);
  EXPECT_LT(o.states, 54000u);
  rm_speller(s);
}

TEST_F(Search, HugeBudgetStaysAddressable) {
  std::ifstream in("/usr/share/dict/american-english");
  std::string line, words;
  for (int n = 0; n < 5000 && std::getline(in, line);)
    if (!line.empty() && line.find('\'') == std::string::npos) {
      words += line + "\n";
      n++;
    }
  phase_costs p = phase_costs::defaults().set("maxstates", 200000).set("threshold", 4).set("insert_cost", 0.01f);
  p.set("replace_cost", 0.01f).set("delete_cost", 0.01f);
  SPELLER* s = build_speller(words, {p});
  dstr* out = init_dstr(10);
  std::vector<uint32_t> offsets(100000);
  speller_session* session = init_speller_session();
  spell_word_sp(out, offsets.data(), nullptr, '\n', "abcdefghijklmnopqrstuvwxyz", s, session->answer, nullptr);
  EXPECT_LE(session->work->nodes.capacity, 65536u);
  free_speller_session(session);
  outcome o = search(s, "abcdefghijklmnopqrst");
  EXPECT_LE(o.states, 65535u);
  EXPECT_GT(o.states, 30000u);
  rm_dstr(out);
  rm_speller(s);
}

TEST_F(Search, InputAutomaton) {
  SPELLER* s = build_speller("cat\n", {bare().set("first_letter_to_upper_weight", 0.5f).set("upper_to_lower_cost", 0.3f)});
  EXPECT_EQ(input_of(s, "A"), (std::set<std::string>{"0-A/0.00->1", "0-a/0.30->1"}));
  EXPECT_EQ(input_of(s, "AB"), (std::set<std::string>{"0-A/0.00->1", "1-B/0.00->2", "0-a/0.30->3", "3-b/0.00->2",
                                                      "1-b/0.30->2"}));
  EXPECT_EQ(input_of(s, "Cat"), (std::set<std::string>{"0-C/0.00->1", "0-c/0.00->1", "1-a/0.00->2", "2-t/0.00->3"}));
  EXPECT_EQ(input_of(s, "at"), (std::set<std::string>{"0-a/0.00->1", "1-t/0.00->2", "0-A/0.50->1", "1-T/0.00->2"}));
  uint32_t finals = 0;
  EXPECT_TRUE(input_of(s, "", &finals).empty());
  EXPECT_EQ(finals, 1u);
  input_of(s, "at.", &finals);
  EXPECT_EQ(finals, 2u);
  rm_speller(s);
}

TEST_F(Search, DriversAndMandatoryPhases) {
  phase_costs first = bare().set("do_identity", 1);
  phase_costs second = bare().set("do_identity", 1).set("do_replacement", 1).set("replace_cost", 0.2f).set("mandatory", 0);
  SPELLER* s = build_speller("cat\ncut\n", {first, second});
  EXPECT_EQ(suggest(s, "cat"), (std::vector<std::string>{"cat"}));
  EXPECT_EQ(suggest(s, "cxt"), (std::vector<std::string>{"cat", "cut"}));
  dstr* out = init_dstr(10);
  uint32_t offsets[8];
  float costs[8];
  speller_session* session = init_speller_session();
  EXPECT_EQ(spell_word_sp(out, offsets, costs, '|', "cat", s, session->answer, nullptr), 2u);
  EXPECT_STREQ(out->text, "cat|cut");
  EXPECT_FLOAT_EQ(costs[1], 0.2f);
  free_speller_session(session);
  rm_dstr(out);
  rm_speller(s);
}

TEST_F(Search, EmptyWordsAndCase) {
  phase_costs p = phase_costs::defaults();
  SPELLER* s = build_speller("paris\nhouse\n", {p});
  EXPECT_TRUE(suggest(s, "").empty());
  EXPECT_EQ(suggest(s, "Hause")[0], "House");
  EXPECT_EQ(suggest(s, "HAUSE")[0], "HOUSE");
  EXPECT_EQ(suggest(s, "house.")[0], "house");  // the dot may be left out
  EXPECT_EQ(suggest(s, "hause.")[0], "house");
  rm_speller(s);
}

TEST_F(Search, RescoringKeepsTheDot) {
  phase_costs p = phase_costs::defaults().set("phase_scale", 1).set("do_phonetics", 1);
  SPELLER* s = build_speller("house\netc.\n", {p}, read_fixture("mapping.txt"));
  speller_session* session = init_speller_session();
  dstr* out = init_dstr(10);
  uint32_t offsets[8];
  float costs[8];
  uint32_t n = spell_word_sp(out, offsets, costs, '|', "ect.", s, session->answer, session->matrix);
  ASSERT_GE(n, 1u);
  std::string first(out->text + offsets[0], offsets[1] - offsets[0] - (n > 1 ? 1 : 0));
  EXPECT_EQ(first, "etc.") << out->text;
  // rescored: the transposition's search cost is gone
  EXPECT_NE(costs[0], 0.1f);
  n = spell_word_sp(out, offsets, costs, '|', "hause", s, session->answer, session->matrix);
  EXPECT_EQ(std::string(out->text).substr(0, 5), "house");
  free_speller_session(session);
  rm_dstr(out);
  rm_speller(s);
}

TEST_F(Search, OneEditTyposOfTheFixture) {
  SPELLER* s = build_speller(read_fixture("words30.txt"), {phase_costs::defaults()});
  std::istringstream typos(read_fixture("typos.txt"));
  std::string line;
  int n = 0;
  while (std::getline(typos, line)) {
    std::istringstream f(line);
    std::string typo, word, kind;
    f >> typo >> word >> kind;
    std::vector<std::string> got = suggest(s, typo.c_str());
    ASSERT_FALSE(got.empty()) << typo;
    EXPECT_EQ(got[0], word) << typo << " (" << kind << ")";
    n++;
  }
  EXPECT_GE(n, 30);
  rm_speller(s);
}

TEST_F(Search, HeapOrderAmongEqualCosts) {
  heap h;
  init_heap(&h);
  push_search_node(&h, 1, 0, 0, 0.5f, 0);
  push_search_node(&h, 2, 0, 0, 0.5f, 0);
  push_search_node(&h, 3, 0, 0, 0.2f, 0);
  push_search_node(&h, 4, 0, 0, 0.5f, 0);
  // the root is the cheapest; an equal cost does not rise above its parent
  EXPECT_EQ(((search_node*)h.nodes[0])->result_state, 3u);
  EXPECT_EQ(((search_node*)h.nodes[1])->result_state, 2u);
  EXPECT_EQ(((search_node*)h.nodes[2])->result_state, 1u);
  EXPECT_EQ(((search_node*)h.nodes[3])->result_state, 4u);
  free_heap(&h);
  sp_phase p{};
  p.threshold = 0;
  EXPECT_EQ(accept_cost_sp(&p, 4.004f, 4.0f, 8.0f), 1u);  // rounds to the limit
  EXPECT_EQ(accept_cost_sp(&p, 4.006f, 4.0f, 8.0f), 0u);
  EXPECT_EQ(accept_cost_sp(&p, 0.503f, 4.0f, 0.5f), 1u);  // the difference rounds to 0
  EXPECT_EQ(accept_cost_sp(&p, 0.504f, 4.0f, 0.496f), 0u);  // 0.008 rounds to 0.01
  p.threshold = -4;
  EXPECT_EQ(accept_cost_sp(&p, 4.0f, 4.0f, 8.0f), 1u);  // before any suggestion only the limit counts
}

TEST_F(Search, PhoneticLabels) {
  SPELLER* s = build_speller("cat\n", {bare().set("do_phonetics", 1)}, "cat kat\ntab tab\n");
  speller_answer* a = lend_speller_records(s);
  set_dstr(a->word, "CAT");
  build_input_automaton_sp(a, "CAT", s, s->context->phases[0]);
  phonetic_key_sp(a, s);
  // the key of "cat": k (c), then the mapped a and t
  std::string key = a->work->mapped_word->text;
  ASSERT_EQ(key.size(), 3u);
  EXPECT_EQ(key[0], 'k');
  FSOBJECT* f = a->input;
  void* it = f->getTransX(f);
  // every transition leaving depth d carries key byte d; the lowered chain's
  // state 4, first reached from state 0, is at depth 1
  std::map<uint32_t, std::set<uint32_t>> labels;
  for (uint32_t st = 0; st < f->nb_states; st++)
    for (void* x = f->firstTransX(f, it, st); x != nullptr; x = f->nextTransX(f, x))
      labels[st].insert(f->labelX(f, x, 1));
  f->freeTransX(f, it);
  EXPECT_EQ(labels[0], (std::set<uint32_t>{(uint8_t)key[0]}));
  EXPECT_EQ(labels[1], (std::set<uint32_t>{(uint8_t)key[1]}));
  EXPECT_EQ(labels[4], (std::set<uint32_t>{(uint8_t)key[1]}));
  EXPECT_EQ(labels[2], (std::set<uint32_t>{(uint8_t)key[2]}));
  reset_search_work(s->work);
  return_speller_records(s);
  // a letter the mapping does not know: '#' in the key
  a = lend_speller_records(s);
  set_dstr(a->word, "cqt");
  build_input_automaton_sp(a, "cqt", s, s->context->phases[0]);
  phonetic_key_sp(a, s);
  EXPECT_EQ(a->work->mapped_word->text[1], '#');
  reset_search_work(s->work);
  return_speller_records(s);
  EXPECT_EQ(suggest(s, "kat").size(), 0u);
  rm_speller(s);
}

TEST_F(Search, PhoneticMoves) {
  // c and s both sound k before a; x and q are unknown to the mapping ('#')
  phase_costs p = bare().set("do_identity", 1).set("do_phonetics", 1).set("identity_cost", 0.01f);
  p.set("identity_phon_cost", 0.1f).set("identity_spell_cost", 0.05f);
  SPELLER* s = build_speller("ca\nxa\n", {p}, "ca ka\nsa ka\n");
  outcome o = search(s, "sa");  // P3 for s, then P1 for a
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["ca"], (0.0f + 0.1f) + 0.01f);
  EXPECT_EQ(search(s, "qa").count, 0u);  // equal '#' labels do not agree by default
  o = search(s, "qa", 0, true);
  ASSERT_EQ(o.count, 1u);
  EXPECT_FLOAT_EQ(o.found["xa"], (0.0f + 0.1f) + 0.01f);
  o = search(s, "ca");
  EXPECT_FLOAT_EQ(o.found["ca"], 0.02f);
  rm_speller(s);
}

TEST_F(Search, OddWords) {
  SPELLER* s = build_speller(read_fixture("words30.txt"), {phase_costs::defaults()});
  std::string long_word(1024, 'e'), high;
  for (int c = 0x80; c <= 0xFF; c++) high += (char)c;
  for (const std::string& w : {std::string(""), std::string("a"), std::string("A"), std::string("AB"),
                               std::string("Water"), std::string("water."), long_word, high, std::string("wa#ter"),
                               std::string("-,;"), std::string("WATER")}) {
    for (const std::string& got : suggest(s, w.c_str())) {
      std::string lowered;
      for (char c : got) lowered += (char)tolower((unsigned char)c);
      EXPECT_NE(read_fixture("words30.txt").find(lowered + "\n"), std::string::npos) << w << " -> " << got;
    }
  }
  EXPECT_EQ(suggest(s, "WATER")[0], "WATER");
  EXPECT_EQ(suggest(s, "Watr")[0], "Water");
  rm_speller(s);
}

TEST_F(Search, WorkPoolSlot) {
  EXPECT_EQ(get_pool_set2_release(POOL_SET2_SPELLER_WORK), &rm_speller_work_pool);
  speller_work_pool* pool = (speller_work_pool*)p_calloc(sizeof(speller_work_pool));
  pool->ref_count = 1;
  pool->items = init_parr(2);
  set_parr(pool->items, 0, init_search_work());
  pool->count = 1;
  rm_speller_work_pool(pool);  // frees the record it holds (the leak checker sees the rest)
}

}  // namespace

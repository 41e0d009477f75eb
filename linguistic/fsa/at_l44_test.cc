// AT_L44: growth by the creation rule, label order, paths and conflicting
// types, the stored form with and without alphabet and damaged files, the
// shrink warning, the copy of a byte automaton and the slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "at_l44.h"
#include "fsa_fixture.h"
#include "word_lists.h"

namespace {

// Runs the automaton, its wrapper and the list builders on small inputs and compares states,
// labels, types and reported texts with values worked out by hand. list_of shows one state's
// transitions in stored order, and reachable_l44 counts what can be reached from the start, which
// matters because freed states still count in nb_states. Failures are caught with protect and read
// back through ReportCapture, while StderrText collects warnings and progress output. The larger
// tests cross-check one builder against another and force a union of two chunks.
class AtL44 : public Runtime {};

// Writes each transition as label>target with a trailing space, so a comparison also fixes the
// order of the list.
std::string list_of(AT_L44* a, uint32_t s) {
  std::string out;
  for (atl44_trans* t = a->states[s]->first; t != nullptr; t = t->next)
    out += std::to_string(t->label) + ">" + std::to_string(t->target) + " ";
  return out;
}

TEST_F(AtL44, StatesGrowByTheCreationRule) {
  AT_L44* a = init_at_l44(0, nullptr);
  EXPECT_EQ(add_state_at_l44(a), 0u);
  // Capacity 0 grows to 10 with the first state.
  EXPECT_EQ(a->capacity, 10u);
  EXPECT_EQ(a->nb_states, 1u);
  for (int i = 0; i < 8; i++) add_state_at_l44(a);
  EXPECT_EQ(a->nb_states, 9u);
  EXPECT_EQ(a->capacity, 10u);
  // One place is kept spare: nine states fit into a capacity of 10, and the tenth doubles it to
  // 20.
  EXPECT_EQ(add_state_at_l44(a), 9u);
  EXPECT_EQ(a->capacity, 20u);
  StderrText err;
  // Ten states need at least 11 places, so a request for 5 is refused with a warning and the
  // capacity stays at 20.
  adjust_to_size_at_l44(a, 5);
  EXPECT_EQ(err.text(),
            "WARNING adjust_to_size_atl13 0.\nI can't make the size of the automaton smaller than the number of "
            "states + 1.\n");
  EXPECT_EQ(a->capacity, 20u);
  free_at_l44(a);
}

// Labels are sorted on insertion, and the second transition on 5 goes behind the first, giving
// targets 1 and then 3.
TEST_F(AtL44, EqualLabelsFollowTheExistingOnes) {
  AT_L44* a = init_at_l44(10, nullptr);
  for (int i = 0; i < 5; i++) add_state_at_l44(a);
  add_trans_at_l44(a, 0, 5, 1);
  add_trans_at_l44(a, 0, 3, 2);
  add_trans_at_l44(a, 0, 5, 3);
  add_trans_at_l44(a, 0, 4, 4);
  EXPECT_EQ(list_of(a, 0), "3>2 4>4 5>1 5>3 ");
  EXPECT_EQ(a->nb_transitions, 4u);
  free_at_l44(a);
}

TEST_F(AtL44, PathsAndConflictingTypes) {
  AT_L44* a = init_at_l44(0, nullptr);
  add_state_at_l44(a);
  // The last entry only ends the path. The labels 70000 and 2 add two states to the start, which
  // makes three.
  uint32_t p[] = {70000, 2, 100000001};
  add_path_at_l44(a, p, 5);
  add_path_at_l44(a, p, 5);  // the same type: nothing
  EXPECT_EQ(a->nb_states, 3u);
  // The 16-bit form ends with 0. It shares no label with the first path, so two more states make
  // five.
  uint16_t u[] = {70, 71, 0};
  add_path_u16_at_l44(a, u, 9);
  EXPECT_EQ(a->nb_states, 5u);
  ReportCapture reports;
  // Laying the same path with type 6 instead of 5 must fail rather than overwrite the stored type.
  EXPECT_EQ(protect([&] { add_path_at_l44(a, p, 6); }), -302);
  EXPECT_EQ(reports.last(),
            "The automaton already contains a path labeled 70000, but the number associated to the terminal number "
            "(5) is incompatible with the new one (6).\n");
  free_at_l44(a);
}

TEST_F(AtL44, StoredFormRoundTripsWithAndWithoutAlphabet) {
  for (bool with_alph : {false, true}) {
    AT_L44* a = init_at_l44(0, nullptr);
    add_state_at_l44(a);
    if (with_alph) {
      a->alphabet = init_alph_o_from_type(77927);
      hold_ref(&a->alphabet->ref_count, a->alphabet->owner);
    }
    // The first two paths share the transition on 9, so the three add five states to the start.
    // State 0 must come back with 3 before 9 although 9 was added first.
    uint32_t p1[] = {9, 4, 100000001}, p2[] = {9, 1, 7, 100000001}, p3[] = {3, 100000001};
    add_path_at_l44(a, p1, 5);
    add_path_at_l44(a, p2, 8);
    add_path_at_l44(a, p3, 6);
    vstream* vs = p_fopen("a44.bin", "w");
    write_at_l44(vs, a);
    // The bytes have to be copied before p_fclose, since they belong to the open file.
    std::string image(vs->file->data, vs->file->size);
    p_fclose(vs);
    uint32_t marker;
    memcpy(&marker, image.data() + 8, 4);
    // The word at offset 8 tells whether an alphabet is stored: 8533 with one, 0 without.
    EXPECT_EQ(marker, with_alph ? 8533u : 0u);
    vs = stream_of("a44b.bin", image);
    AT_L44* b = read_at_l44(vs);
    p_fclose(vs);
    ASSERT_EQ(b->nb_states, a->nb_states);
    EXPECT_EQ(b->nb_transitions, a->nb_transitions);
    EXPECT_EQ(b->alphabet != nullptr, with_alph);
    for (uint32_t s = 0; s < a->nb_states; s++) {
      EXPECT_EQ(list_of(b, s), list_of(a, s));
      EXPECT_EQ(b->states[s]->type, a->states[s]->type);
    }
    // The automaton read back must keep a spare place too, as the growth rule expects.
    EXPECT_GT(b->capacity, b->nb_states);
    if (!with_alph) {
      // Damaged: another type, a target outside, cut short.
      std::string wrong = image, wild = image;
      wrong[4] = 1;
      uint32_t far = 1000;
      // Looks for a stored label 9, whose target follows 4 bytes later and is overwritten with
      // 1000, far beyond the six states. The explicit length 4 is needed because the pattern
      // contains zero bytes.
      size_t at = image.find(std::string("\x09\0\0\0", 4), 12 + 40);
      ASSERT_NE(at, std::string::npos);
      wild.replace(at + 4, 4, std::string((const char*)&far, 4));
      struct Case {
        std::string bytes;
        const char* report;
      } cases[] = {{wrong, "Incorrect object type\n"},
                   {wild, "Corrupted automaton: a transition leads outside the automaton."},
                   {image.substr(0, image.size() - 12), "Incorrect object type\n"}};
      for (const Case& c : cases) {
        ReportCapture reports;
        vstream* in = stream_of("bad44.bin", c.bytes);
        EXPECT_EQ(protect([&] { read_at_l44(in); }), -302);
        EXPECT_EQ(reports.last(), c.report);
        p_fclose(in);
      }
    }
    free_at_l44(b);
    free_at_l44(a);
  }
}

TEST_F(AtL44, ByteAutomatonCopyAndSlots) {
  AT_L13* src = byte_dictionary({{"ab", 5}, {"b", 7}});
  AT_L44* a = atl13_to_at_l44(src);
  // The source is freed before the copy is used, so the copy must not lean on its memory.
  free_atl13(src);
  FSOBJECT* f = at_l44_to_fso(a);
  // The types 5 and 7 pass through the copy unchanged.
  EXPECT_EQ(object_words(f, 4), (std::map<std::string, uint32_t>{{"ab", 5}, {"b", 7}}));
  {
    ReportCapture reports;
    // The old handle call reports a notice of kind 1 and must still deliver a usable handle.
    uint32_t h = f->firstTrans(f, 0);
    EXPECT_EQ(reports.last_kind(), 1u);
    EXPECT_EQ(f->label(f, h, 0), (uint32_t)'a');
    uint32_t h2 = f->nextTrans(f, h);
    EXPECT_EQ(f->label(f, h2, 0), (uint32_t)'b');
  }
  uint32_t before = f->nb_transitions;
  f->delFirstTrans(f, 0);
  // Wrapper and automaton count transitions separately, so both are checked after the deletion.
  EXPECT_EQ(f->nb_transitions, before - 1);
  EXPECT_EQ(a->nb_transitions, before - 1);
  uint32_t n = f->nb_states;
  f->delFirstTrans(f, n - 1);  // a state without transitions: nothing
  EXPECT_EQ(f->nb_transitions, before - 1);
  // The slot answers with the number of states after the addition, hence n + 1.
  EXPECT_EQ(f->addState(f), n + 1);
  f->release(f, 0);

  alph_o* ints[1] = {init_alph_o_from_type(77927)};
  hold_ref(&ints[0]->ref_count, 0);
  // One tape yields the same type id as a wrapped AT_L44; the two-tape case further down yields a
  // different one.
  FSOBJECT* g = new_mul_l4_fso(1, ints, 1);
  EXPECT_EQ(g->type_id, 649345u);
  EXPECT_EQ(g->props(g)->tape_value2[0], ints[0]->ops.getEpsilon(ints[0]));
  g->release(g, 0);
  ints[0]->ops.release(ints[0], 0);
  // A dictionary alphabet: an AT_L44 holding it with share, a new one without.
  alph_o* dics[1] = {init_alph_o_from_type(9977)};
  hold_ref(&dics[0]->ref_count, 0);
  for (uint32_t share : {1u, 0u}) {
    FSOBJECT* d = new_mul_l4_fso(1, dics, share);
    EXPECT_EQ(d->type_id, 649345u);
    ASSERT_NE(d->getAlph(d, 0), nullptr);
    EXPECT_EQ(d->getAlph(d, 0)->type_id, 9977u);
    // With share the object must return the very same alphabet; without it, a different one of the
    // same kind.
    EXPECT_EQ(d->getAlph(d, 0) == dics[0], share == 1);
    d->release(d, 0);
  }
  dics[0]->ops.release(dics[0], 0);
  alph_o* bytes2[2] = {init_alph_o_from_type(72923), init_alph_o_from_type(72923)};
  FSOBJECT* t = new_mul_l4_fso(2, bytes2, 0);
  EXPECT_EQ(t->type_id, 154u);
  t->release(t, 0);
  for (alph_o* b : bytes2) b->ops.release(b, 0);
}

}  // namespace

#include "at_l44_dic.h"

namespace {

class Incmin : public Runtime {};

// Breadth-first walk through the iterator slots. The queue grows while it is being read, and
// insert reports true only for a target not seen before, so cycles end. One iterator is enough,
// because the scan of a state finishes before the next begins.
uint32_t reachable_l44(FSOBJECT* f) {
  std::vector<uint32_t> queue{0};
  std::set<uint32_t> seen{0};
  void* it = f->getTransX(f);
  for (size_t i = 0; i < queue.size(); i++)
    for (void* x = f->firstTransX(f, it, queue[i]); x != nullptr; x = f->nextTransX(f, x))
      if (seen.insert(f->targetX(f, x)).second) queue.push_back(f->targetX(f, x));
  f->freeTransX(f, it);
  return (uint32_t)queue.size();
}

// "ab" and "ac" carry the same number, so their end states merge: start, the state after a, and
// one common end make 3. Both words get type 2, the number 1 plus 1.
TEST_F(Incmin, SortedListsGiveTheMinimalAutomaton) {
  Runtime::put_file_for_tests("two.txt", "ab,1\nac,1\n");
  FSOBJECT* f = mk_incmin_fso("two.txt", 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type_id, 649345u);
  EXPECT_EQ(reachable_l44(f), 3u);
  EXPECT_EQ(object_words(f, 3), (std::map<std::string, uint32_t>{{"ab", 2}, {"ac", 2}}));
  EXPECT_EQ(FSO_FLAG(f->props(f), 7), 1);
  f->release(f, 0);

  // The word itself contains a comma, and the empty line and the one without a comma must vanish
  // without harm.
  Runtime::put_file_for_tests("comma.txt", "a,b,7\n\nnocomma\n");
  f = mk_incmin_fso("comma.txt", 1);
  EXPECT_EQ(f->type_id, 24u);
  EXPECT_EQ(object_words(f, 4), (std::map<std::string, uint32_t>{{"a,b", 8}}));
  f->release(f, 0);

  ReportCapture reports;
  EXPECT_EQ(mk_incmin_fso("missing.txt", 0), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open missing.txt.");
}

// In each case the second line is not greater than the first: a smaller word, a repeated word and
// a prefix, which sorts before the longer word. Only "ab" remains, with type 2.
TEST_F(Incmin, UnsortedLinesAreReportedAndSkipped) {
  struct Case {
    const char* list;
    const char* report;
  } cases[] = {{"ab,1\naa,1\n", "List not sorted: ab and aa in the wrong order"},
               {"ab,1\nab,1\n", "List not sorted: ab and ab in the wrong order"},
               {"ab,1\na,1\n", "List not sorted: ab and a in the wrong order"}};
  for (const Case& c : cases) {
    Runtime::put_file_for_tests("unsorted.txt", c.list);
    ReportCapture reports;
    FSOBJECT* f = mk_incmin_fso("unsorted.txt", 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reports.last(), c.report);
    EXPECT_EQ(object_words(f, 3), (std::map<std::string, uint32_t>{{"ab", 2}}));
    f->release(f, 0);
  }
}

TEST_F(Incmin, DictionarySliceAgainstTheChunkedBuilder) {
  std::ifstream dict("/usr/share/dict/american-english");
  ASSERT_TRUE(dict.good()) << "the wamerican list is missing";
  std::vector<std::string> words;
  std::string line;
  for (int i = 0; i < 70000 && std::getline(dict, line); i++) words.push_back(line);
  // The builder wants ascending bytes, which the order of the file need not be. Repeated words are
  // removed as well, since it rejects them.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::string list, plain;
  std::map<std::string, uint32_t> expect;
  for (const auto& w : words) {
    list += w + ",4\n";
    plain += w + "\n";
    // The number 4 in the list becomes type 5, the type that a plain word has in the other
    // builders.
    expect[w] = 5;
  }
  Runtime::put_file_for_tests("slice_n.txt", list);
  FSOBJECT* f = mk_incmin_fso("slice_n.txt", 1);
  ASSERT_NE(f, nullptr);
  AT_L13* got = (AT_L13*)f->storage;
  EXPECT_EQ(language(got), expect);
  vstream* in = stream_of("slice_p.txt", plain);
  AT_L13* ref = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  // Minimal automata of one language have equally many reachable states, so a difference shows
  // that one of the two is not minimal or accepts other words.
  EXPECT_EQ(reachable_states(got), reachable_states(ref));
  free_atl13(ref);
  f->release(f, 0);
}

}  // namespace

namespace {

class TermLists : public Runtime {};

TEST_F(TermLists, TermsAreLabelsOfTheAlphabet) {
  alph_o* alph = init_alph_o_sdic(init_sdic(100, 0));
  // The test's own hold keeps the alphabet alive after the automaton is freed, and the release at
  // the end gives it back.
  hold_ref(&alph->ref_count, alph->owner);
  vstream* in = stream_of("terms.txt", "new/york,3\nnew,1\n");
  StderrText err;
  AT_L44* a = lst_nc_at_l44(in, '/', ',', 1, alph);
  p_fclose(in);
  // Two lines are one chunk, and the progress output counts full chunks.
  EXPECT_EQ(err.text(), "0...65536...done.\n");
  uint32_t ny = alph->ops.findNum(alph, "new", nullptr), yk = alph->ops.findNum(alph, "york", nullptr);
  ASSERT_NE(ny, 100000000u);
  ASSERT_NE(yk, 100000000u);
  uint32_t s = 0;
  atl44_trans* t = a->states[0]->first;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->label, ny);
  s = t->target;
  // "new" is also a prefix of "new/york", so the state after its label has type 2, from number 1,
  // and still leads on to york, whose end has type 4, from number 3.
  EXPECT_EQ(a->states[s]->type, 2u);
  ASSERT_NE(a->states[s]->first, nullptr);
  EXPECT_EQ(a->states[s]->first->label, yk);
  EXPECT_EQ(a->states[a->states[s]->first->target]->type, 4u);
  free_at_l44(a);

  // A numbered line without its separator is reported and adds nothing.
  in = stream_of("terms2.txt", "plain\nok,0\n");
  {
    ReportCapture reports;
    a = lst_nc_at_l44(in, '/', ',', 1, alph);
    EXPECT_EQ(reports.last(), "Incorrectly formatted line, expected a separator character ','\n=> plain\n");
  }
  p_fclose(in);
  // Only "ok" is stored, as a single label. The rejected line must not leave a partial path
  // behind.
  EXPECT_EQ(a->nb_transitions, 1u);
  free_at_l44(a);
  alph->ops.release(alph, 0);
}

TEST_F(TermLists, ChunksKeepEveryLine) {
  alph_o* alph = init_alph_o_sdic(init_sdic(100, 0));
  hold_ref(&alph->ref_count, alph->owner);
  std::string list;
  for (int i = 0; i < 65537; i++) list += "t" + std::to_string(i % 300) + "/u" + std::to_string(i / 300) + "\n";
  vstream* in = stream_of("terms3.txt", list);
  StderrText err;
  AT_L44* a = lst_nc_at_l44(in, '/', ',', 0, alph);
  p_fclose(in);
  EXPECT_EQ(err.text(), "0...65536...131072...done.\n");
  FSOBJECT* f = at_l44_to_fso(a);
  // Every line is a two-label word of type 5.
  void* it = f->getTransX(f);
  // Samples every 97th line to keep the test short while still varying both labels.
  for (int i = 0; i < 65537; i += 97) {
    uint32_t l1 = alph->ops.findNum(alph, ("t" + std::to_string(i % 300)).c_str(), nullptr);
    uint32_t l2 = alph->ops.findNum(alph, ("u" + std::to_string(i / 300)).c_str(), nullptr);
    void* x = f->firstLabelTransX(f, it, 0, l1, 0);
    ASSERT_NE(x, nullptr);
    // The target has to be read now, as the next search moves the same iterator.
    uint32_t s = f->targetX(f, x);
    x = f->firstLabelTransX(f, it, s, l2, 0);
    ASSERT_NE(x, nullptr) << i;
    EXPECT_EQ(f->stateType(f, f->targetX(f, x)), 5u);
  }
  f->freeTransX(f, it);
  f->release(f, 0);
  alph->ops.release(alph, 0);
}

}  // namespace

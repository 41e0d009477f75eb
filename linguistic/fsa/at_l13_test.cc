// The byte automaton: paths, growth, word lists, the stored form, union
// and path counts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fsa_fixture.h"

namespace {

// Drives the byte automaton through its C functions and checks it mostly through language(), a map
// from key to type, and through the raw states and lists where order or layout matters. Stored
// forms go through files: written() gives the bytes of an automaton, and stored() builds on those
// bytes to make damaged ones. Failures are seen as reports, as text on stderr or as the code that
// protect returns when the call throws. The capturing objects have to exist before the call they
// watch.
class AtL13 : public Runtime {};

std::string written(AT_L13* a) {
  vstream* vs = p_fopen("aut.bin", "w");
  write_atl13(vs, a);
  p_fclose(vs);
  return Runtime::file_text_for_tests("aut.bin");
}

TEST_F(AtL13, SlashesBecomeBlanksAndAnotherInsertBranchesAgain) {
  AT_L13* a = init_atl13(0);
  add_path_atl13(a, 0, "a/b/c", 5);
  EXPECT_EQ(a->nb_states, 6u);
  std::string labels;
  // One path numbers its states in order, so state s holds the transition for character s. The
  // loop ends before state 5, the terminal one, which has no first transition to read.
  for (uint32_t s = 0; s < 5; s++) labels.push_back((char)ATL13_LABEL(a->states[s]->first));
  EXPECT_EQ(labels, "a b c");
  add_path_atl13(a, 0, "a/b/c", 5);
  EXPECT_EQ(a->nb_states, 10u);  // no '/' after 'a': a second branch of four states
  // Both branches now spell the same key, so the map has one entry although the automaton has two
  // paths.
  EXPECT_EQ(language(a), (std::map<std::string, uint32_t>{{"a b c", 5}}));
  free_atl13(a);
}

TEST_F(AtL13, ExistingKeyKeepsItsTypeAndReportsAnotherOne) {
  ReportCapture reports;
  AT_L13* a = init_atl13(10);
  add_path_atl13(a, 0, "ab", 5);
  // Set by hand so that the next insertion can be seen to clear it, even though that insertion
  // adds no state.
  FSO_FLAG(a->props, 9) = 1;
  add_path_atl13(a, 0, "ab", 5);
  EXPECT_EQ(reports.count(), 0u);
  EXPECT_EQ(FSO_FLAG(a->props, 9), 0);
  EXPECT_EQ(a->nb_states, 3u);
  add_path_atl13(a, 0, "ab", 7);
  EXPECT_EQ(reports.last(),
            "The automaton contains a path labeled \"ab\", associated with a terminal state of type 5, which is "
            "incompatible with the new one (7).\n");
  // The refused type leaves the old one in place; the call reports and returns without throwing.
  EXPECT_EQ(language(a)["ab"], 5u);
  free_atl13(a);
}

TEST_F(AtL13, CapacityGrowsFromNothingToTenAndDoubles) {
  AT_L13* a = init_atl13(0);
  EXPECT_EQ(a->capacity, 0u);
  EXPECT_EQ(add_state_atl13(a), 1u);
  EXPECT_EQ(a->capacity, 10u);
  while (a->nb_states < 9) add_state_atl13(a);
  EXPECT_EQ(a->capacity, 10u);
  // The return value here is the new count, not the index. One entry of the table stays spare: ten
  // entries take nine states, and the tenth state doubles the table to 20.
  EXPECT_EQ(add_state_atl13(a), 10u);
  EXPECT_EQ(a->capacity, 20u);
  StderrText err;
  adjust_to_size_atl13(a, 5);
  EXPECT_EQ(err.text(), "WARNING adjust_to_size_atl13 0.\n"
                        "I can't make the size of the automaton smaller than the number of states + 1.\n");
  // 15 is above the ten states but below the capacity of 20; the table never shrinks, and no
  // warning is due.
  adjust_to_size_atl13(a, 15);
  EXPECT_EQ(a->capacity, 20u);
  free_atl13(a);
  ReportCapture reports;
  // 16777216 is 2^24, the first number that does not fit in the three bytes a packed transition
  // has for its target. The refusal is a report and a null result, not a throw.
  EXPECT_EQ(init_atl13(16777216), nullptr);
  EXPECT_EQ(reports.last_kind(), 0u);
}

TEST_F(AtL13, EqualLabelsFollowInInsertionOrder) {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 4; i++) add_state_atl13(a);
  add_trans_atl13(a, 0, 'c', 1);
  add_trans_atl13(a, 0, 'a', 2);
  add_trans_atl13(a, 0, 'c', 3);
  add_trans_atl13(a, 0, 'b', 1);
  std::string order;
  for (atl13_trans* t = a->states[0]->first; t; t = t->next)
    order += std::string(1, (char)ATL13_LABEL(t)) + std::to_string(ATL13_TARGET(t));
  // Labels are sorted, but the two transitions on c keep the order of their adds: target 1 came
  // before target 3.
  EXPECT_EQ(order, "a2b1c1c3");
  EXPECT_EQ(a->nb_transitions, 4u);
  EXPECT_EQ(is_sorted_atl13(a), 1u);
  free_atl13(a);
}

// A batch leaves a state's list as the same transitions added one by one:
// ties in their order after the ones already there, labels masked to a
// byte, unsorted and sorted batches alike.
TEST_F(AtL13, ABatchOfTransitionsIsTheirAddsInTurn) {
  // The fixed seed makes every run draw the same rounds, so the round number printed on a failure
  // is enough to find it again.
  std::mt19937 rng(13);
  for (int round = 0; round < 200; round++) {
    AT_L13* one = init_atl13(10);
    AT_L13* batch = init_atl13(10);
    for (int i = 0; i < 3; i++) {
      add_state_atl13(one);
      add_state_atl13(batch);
    }
    // Up to five transitions are in the list before the batch arrives, so ties between old and new
    // ones occur; n may be 0, an empty batch.
    size_t before = rng() % 6, n = rng() % 40;
    for (size_t i = 0; i < before; i++) {
      uint32_t l = 'a' + rng() % 5, t = rng() % 3;
      add_trans_atl13(one, 1, l, t);
      add_trans_atl13(batch, 1, l, t);
    }
    std::vector<uint32_t> labels, targets;
    for (size_t i = 0; i < n; i++) {
      // Every fourth round is already sorted, in runs of eight equal labels: i from 0 to 7 gives
      // a, 8 to 15 gives b. The other rounds are random, and about one label in nine has 256
      // added, which masking must remove: 97 + 256 = 353 becomes 97 again.
      labels.push_back(round % 4 == 0 ? 'a' + (uint32_t)i / 8 : 'a' + rng() % 5 + (rng() % 9 == 0 ? 256 : 0));
      targets.push_back(rng() % 3);
      add_trans_atl13(one, 1, labels.back(), targets.back());
    }
    add_trans_batch_atl13(batch, 1, labels.data(), targets.data(), (uint32_t)n);
    std::string want, got;
    // The packed word holds label and target together, so comparing these strings checks order,
    // label and target at once.
    for (atl13_trans* t = one->states[1]->first; t; t = t->next) want += std::to_string(t->packed) + " ";
    for (atl13_trans* t = batch->states[1]->first; t; t = t->next) got += std::to_string(t->packed) + " ";
    EXPECT_EQ(got, want) << "round " << round;
    EXPECT_EQ(batch->nb_transitions, one->nb_transitions);
    free_atl13(one);
    free_atl13(batch);
  }
}

TEST_F(AtL13, ListChunksStopAt65536LinesAndDropAnUnfinishedLastLine) {
  std::string list;
  // One line more than a chunk takes: w0 to w65535 fill the first call and w65536 is left for the
  // second.
  for (int i = 0; i < 65537; i++) list += "w" + std::to_string(i) + "\n";
  vstream* vs = stream_of("list.txt", list);
  AT_L13* a = init_atl13(0);
  lst_atl13(a, vs, 0, ',', 0, 2);
  EXPECT_EQ(language(a).size(), 65536u);
  EXPECT_EQ(vs->eof, 0u);
  lst_atl13(a, vs, 0, ',', 0, 2);
  // One key, not 65537: each call starts by emptying the automaton, so a caller has to use a chunk
  // before asking for the next.
  EXPECT_EQ(language(a).size(), 1u);
  EXPECT_EQ(language(a).count("w65536"), 1u);
  EXPECT_EQ(vs->eof, 1u);
  p_fclose(vs);

  // Covers a carriage return, which must not end up in the key, an empty line, and a last line
  // without its line feed.
  vs = stream_of("tail.txt", "one\r\n\ntwo\nthree");
  lst_atl13(a, vs, 0, ',', 0, 2);
  auto words = language(a);
  EXPECT_EQ(words.size(), 2u);  // "three" has no line feed; the empty line adds nothing
  EXPECT_EQ(words.count("one"), 1u);
  EXPECT_EQ(words.count("two"), 1u);
  EXPECT_EQ(FSO_FLAG(a->props, 10), 1);
  EXPECT_EQ(FSO_FLAG(a->props, 8), 0);
  p_fclose(vs);
  free_atl13(a);
}

TEST_F(AtL13, NumberedLinesAndEscapesByMode) {
  // The sequence \c writes the separator without using its character, so x\cy,1234567890 has a
  // single comma to split at and gives the key x,y with type 1234567890 + 1 = 1234567891. Unknown
  // escapes such as \z stay as written. Without numbering the type is 5.
  struct Case {
    const char* line;
    uint32_t numbered, mode;
    const char* key;
    uint32_t type;
  } cases[] = {
      {"a,b,7", 1, 4, "a,b", 8},          // last separator, type plus one
      {"a,b,7", 1, 0, "a", 1},            // first separator: atol("b,7") is 0
      {"k,41", 1, 1, "k", 5},             // other modes: type 5
      {"x\\cy,1234567890", 1, 0, "x,y", 1234567891u},
      {"t\\x41\\tb", 0, 3, "tA\tb", 5},
      {"p\\cq\\nr\\zs", 0, 2, "p,q\nr\\zs", 5},
      {"e\\\\f", 1, 4, "e\\f", 5},        // mode 4 without separator: type 5
  };
  for (const Case& c : cases) {
    // The line feed is added here because a line without one would be dropped and the case would
    // yield no key.
    vstream* vs = stream_of("n.txt", std::string(c.line) + "\n");
    AT_L13* a = init_atl13(0);
    lst_atl13(a, vs, c.numbered, ',', 0, c.mode);
    auto words = language(a);
    ASSERT_EQ(words.size(), 1u) << c.line;
    EXPECT_EQ(words.begin()->first, c.key) << c.line;
    EXPECT_EQ(words.begin()->second, c.type) << c.line;
    p_fclose(vs);
    free_atl13(a);
  }
}

TEST_F(AtL13, LineWithoutSeparatorEndsTheRun) {
  vstream* vs = stream_of("bad.txt", "a,1\nnoseparator\n");
  AT_L13* a = init_atl13(0);
  StderrText err;
  // The first line is well formed, so the throw comes from the second, which has no comma.
  EXPECT_EQ(protect([&] { lst_atl13(a, vs, 1, ',', 0, 0); }), -302);
  EXPECT_EQ(err.text(), "error lst_atl13 0.\nThe line\nnoseparator\n is incorrectly formated. One separator , is expected.\n");
  p_fclose(vs);
  free_atl13(a);
}

TEST_F(AtL13, LongKeysAreWholePaths) {
  std::string key(2000, 'k');
  vstream* vs = stream_of("long.txt", key + "\n");
  AT_L13* a = init_atl13(0);
  lst_atl13(a, vs, 0, ',', 0, 2);
  EXPECT_EQ(language(a).count(key), 1u);
  p_fclose(vs);
  free_atl13(a);
}

TEST_F(AtL13, WriteReadWriteGivesTheSameBytes) {
  AT_L13* a = init_atl13(0);
  for (const char* w : {"cat", "car", "cart", "dog"}) add_path_atl13(a, 0, w, 5);
  std::string first = written(a);
  vstream* vs = p_fopen("aut.bin", "r");
  AT_L13* b = read_atl13(vs);
  p_fclose(vs);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ref_count, 0u);
  EXPECT_EQ(language(b), language(a));
  // This overwrites the file b was read from; first already holds the earlier bytes in memory.
  EXPECT_EQ(written(b), first);
  free_atl13(a);
  free_atl13(b);
}

// A stored automaton with its counts and transitions given word by word.
std::string stored(uint32_t type, uint32_t nb_states, uint32_t capacity, const std::vector<uint32_t>& body) {
  AT_L13* a = init_atl13(1);
  std::string head = written(a);  // header and properties of an empty automaton
  free_atl13(a);
  // With no states, the file ends in three words: state count, transition count and capacity.
  // Cutting these 12 bytes leaves the header and properties to put other counts behind.
  head.resize(head.size() - 12);
  auto word = [](uint32_t v) { return std::string((const char*)&v, 4); };
  head.replace(4, 4, word(type));
  // The transition count is stored as 0 even when the body has transitions; the capacity 0 case
  // below expects such a file to load all the same.
  head += word(nb_states) + word(0) + word(capacity);
  // The body gives for each state its type, then its packed transitions with the label in the top
  // byte and the target in the lower three, then FSO_END.
  for (uint32_t w : body) head += word(w);
  return head;
}

// A one-state automaton whose properties say no tape: the tape count
// follows the two headers and the three anchor words.
std::string no_tape_props() {
  std::string bytes = stored(24, 1, 4, {0, FSO_END});
  bytes.replace(32, 4, std::string(4, '\0'));
  return bytes;
}

TEST_F(AtL13, DamagedFilesAreRefused) {
  const uint32_t end = FSO_END;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"properties of no tape", no_tape_props(), "Incorrect object type\n"},
      {"type 25", stored(25, 1, 2, {0, end}), "Incorrect object type\n"},
      {"16777216 states", stored(24, 16777216, 2, {}), "nb_states doesn't fit on three bytes, please use AT_L44 instead."},
      {"target 5 of 3 states", stored(24, 3, 4, {0, ('a' << 24) | 5u, end, 0, end, 5, end}),
       "Corrupted automaton: target 5 of state 0 is not a state."},
      {"truncated", stored(24, 3, 4, {0, ('a' << 24) | 1u}), "Incorrect object type\n"},
      {"more states than bytes", stored(24, 1000, 4, {0, end}), "Incorrect object type\n"},
      {"capacity of 16777215 in a tiny file", stored(24, 1, 16777215, {0, end}),
       "Corrupted automaton: a capacity of 16777215 states is more than the file can hold."},
  };
  for (const Case& c : cases) {
    ReportCapture reports;
    put_file("bad.bin", c.bytes);
    vstream* vs = p_fopen("bad.bin", "r");
    AT_L13* got = nullptr;
    // A throw leaves the lambda before the assignment, so got keeps its null.
    EXPECT_EQ(protect([&] { got = read_atl13(vs); }), -302) << c.what;
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(reports.last(), c.message) << c.what;
    p_fclose(vs);
  }
  // Capacity 0 in the file: the table still holds every state.
  put_file("cap0.bin", stored(24, 3, 0, {0, ('a' << 24) | 1u, end, 0, ('b' << 24) | 2u, end, 5, end}));
  vstream* vs = p_fopen("cap0.bin", "r");
  AT_L13* a = read_atl13(vs);
  p_fclose(vs);
  // Three states and the spare entry need at least four.
  EXPECT_GE(a->capacity, 4u);
  EXPECT_EQ(language(a).count("ab"), 1u);
  free_atl13(a);
}

TEST_F(AtL13, UnionKeepsTheFirstTypeAndMergesSharedPrefixes) {
  AT_L13* x = init_atl13(0);
  AT_L13* y = init_atl13(0);
  add_path_atl13(x, 0, "ab", 1);
  add_path_atl13(x, 0, "x", 3);
  add_path_atl13(y, 0, "ab", 2);
  add_path_atl13(y, 0, "ac", 4);
  AT_L13* out = init_atl13(0);
  lset2* pairs = init_lset2(100);
  union_atl13(out, x, y, pairs);
  std::map<std::string, uint32_t> expect{{"ab", 1}, {"ac", 4}, {"x", 3}};
  EXPECT_EQ(language(out), expect);
  // The prefix a is shared, which leaves the states for the empty prefix, a, ab, ac and x.
  EXPECT_EQ(out->nb_states, 5u);
  EXPECT_EQ(FSO_FLAG(out->props, 1), 1);
  EXPECT_EQ(FSO_FLAG(out->props, 10), 1);
  rm_lset2(pairs);
  free_atl13(x);
  free_atl13(y);
  free_atl13(out);
}

TEST_F(AtL13, UnionRefusesUnsortedInput) {
  ReportCapture reports;
  AT_L13* x = init_atl13(10);
  add_state_atl13(x);
  add_state_atl13(x);
  add_trans_atl13(x, 0, 'a', 1);
  x->states[0]->first->next = nullptr;
  // Build a list out of order by hand: b before a.
  atl13_trans* b = (atl13_trans*)alloc_plmr(x->pool, sizeof(atl13_trans));
  b->packed = ('b' << 24) | 1u;
  b->next = x->states[0]->first;
  x->states[0]->first = b;
  // Flag 10 is 1 after a union or a list load, whose transitions are sorted. It is cleared so that
  // the properties agree with the order b, a made by hand.
  FSO_FLAG(x->props, 10) = 0;
  AT_L13* y = init_atl13(10);
  AT_L13* out = init_atl13(10);
  lset2* pairs = init_lset2(10);
  // The unsorted automaton goes in second, which is why the report names <aut2>. The refusal comes
  // before any state is added to out.
  union_atl13(out, y, x, pairs);
  EXPECT_EQ(reports.last(), "<aut2> should have lexicographically ordered transitions\n");
  EXPECT_EQ(out->nb_states, 0u);
  rm_lset2(pairs);
  free_atl13(x);
  free_atl13(y);
  free_atl13(out);
}

TEST_F(AtL13, PathCountsAndACycleThatCannotComplete) {
  AT_L13* a = init_atl13(0);
  for (const char* w : {"a", "ab", "b"}) add_path_atl13(a, 0, w, 5);
  std::vector<uint32_t> counts(a->nb_states);
  EXPECT_EQ(count_paths_atl13(counts.data(), a), 1u);
  // From state 0 the paths are a, ab and b.
  EXPECT_EQ(counts[0], 3u);
  // 0 -a-> 1 -b-> 0 with 1 terminal: the walk reports the cycle and ends.
  AT_L13* c = init_atl13(0);
  add_state_atl13(c);
  add_state_atl13(c);
  add_trans_atl13(c, 0, 'a', 1);
  add_trans_atl13(c, 1, 'b', 0);
  c->states[1]->type = 5;
  ReportCapture reports;
  // Filled with 9 so that the zeros expected below must have been written by the call.
  uint32_t cc[2] = {9, 9};
  count_paths_atl13(cc, c);
  EXPECT_EQ(reports.last(), "count_paths_fso: the automaton has a cycle");
  EXPECT_EQ(cc[0], 0u);
  EXPECT_EQ(cc[1], 0u);
  free_atl13(a);
  free_atl13(c);
}

}  // namespace

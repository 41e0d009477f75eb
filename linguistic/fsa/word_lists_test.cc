// Word-list builders: character names, canonical differences, grouping,
// the information automaton and the chunked minimal dictionary.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <set>

#include "fsa_fixture.h"
#include "word_lists.h"

namespace {

// Checks the word-list builders, from single lines up to lists longer than one chunk. Inputs are
// written as small files and read back through streams; results are compared as text, as captured
// standard error or, for automata, as the map from accepted word to state type that language()
// gives. The dictionary tests also compare state counts with numbers obtained without the builder.
class WordLists : public Runtime {};

// The words are all different and hold no comma, so the number of accepted words must equal n.
std::string numbered_words(int n) {
  std::string list;
  for (int i = 0; i < n; i++) list += "w" + std::to_string(i) + "\n";
  return list;
}

TEST_F(WordLists, CharacterNamesGiveCodesAndMaps) {
  // One line per case: comment, empty line, carriage return at the end, tab as separator, unknown
  // name, code above 255. Agrave is entry 3 of the name list and Aacute entry 4.
  vstream* vs = stream_of("dic_ascii_tab", "# comment\n\n65 Agrave\r\n192\tAacute\n201 unknown\n300 Acirc\n");
  char_name_table* from = read_char_name_table(vs);
  p_fclose(vs);
  EXPECT_EQ(from->code_of_name[3], 65);
  EXPECT_EQ(from->name_of_code[65], 3u);
  EXPECT_EQ(from->code_of_name[4], 192);
  EXPECT_EQ(from->name_of_code[201], 65u);  // unknown names get 65
  EXPECT_EQ(from->code_of_name[5], 0);      // 300 is no byte: the line is ignored
  vs = stream_of("local_ascii_tab", "140 Aacute\n");
  char_name_table* to = read_char_name_table(vs);
  p_fclose(vs);
  uint8_t map[256];
  map_char_tables(map, from, to);
  EXPECT_EQ(map[192], 140);
  EXPECT_EQ(map[65], 0);  // name 3 has code 65 in the first table: skipped
  // With the tables exchanged the map runs backwards: Aacute is 140 in one and 192 in the other.
  map_char_tables(map, to, from);
  EXPECT_EQ(map[140], 192);
  rm_char_name_table(from);
  rm_char_name_table(to);
}

TEST_F(WordLists, CanonicalDifferences) {
  // The cases cover letters to drop, letters only to add, nothing shared at all ("went" loses all
  // 4) and equal words, where just the part from the full stop on remains.
  struct Case {
    const char* line;
    const char* out;
  } cases[] = {
      {"walking,walk.V", "walking,3.V"},
      {"walk,walks", "walk,s"},
      {"went,go.V", "went,4go.V"},
      {"walk,walk.V", "walk,.V"},
  };
  char out[2000];
  for (const Case& c : cases) {
    EXPECT_EQ(mk_can_diff_line(out, c.line, ',', '.'), 1) << c.line;
    EXPECT_STREQ(out, c.out);
  }
  StderrText err;
  EXPECT_EQ(mk_can_diff_line(out, "walk", ',', '.'), 0);
  EXPECT_EQ(err.text(), "error 0 mk_can_diff_line. The input lines is of incorrect type.\n");
}

TEST_F(WordLists, CanonicalDifferenceListCutsLongLinesIntoPieces) {
  // The 3000 letters arrive as pieces of 1023, 1023 and 954, none with a comma, so each is refused
  // and the result is 0. The good lines around them are still written, but "last,la" lacks its
  // line feed and is not taken.
  std::string longline(3000, 'x');
  vstream* in = stream_of("forms.txt", "walking,walk\r\n" + longline + "\nwent,go\nlast,la");
  vstream* out = p_fopen("diff.txt", "w");
  StderrText err;
  EXPECT_EQ(mk_can_diff_list(out, in, ',', '.'), 0);
  p_fclose(out);
  p_fclose(in);
  EXPECT_EQ(file_text("diff.txt"), "walking,3\nwent,4go\n");
  EXPECT_NE(err.text().find("The input line " + std::string(1023, 'x') + " has an incorrect format.\n"),
            std::string::npos);
}

TEST_F(WordLists, GroupsOnlyAdjacentKeys) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a,1\na,2\nb,3\n", "a,1,2\nb,3\n"},
      {"a,1\nb,2\na,3\n", "a,1\nb,2\na,3\n"},
      {",x\nnocomma\nc,1", "c,1\n"},
  };
  for (const Case& c : cases) {
    vstream* in = stream_of("pairs.txt", c.in);
    vstream* out = p_fopen("grouped.txt", "w");
    mk_fact_list(out, in);
    p_fclose(out);
    p_fclose(in);
    EXPECT_EQ(file_text("grouped.txt"), c.out) << c.in;
  }
}

TEST_F(WordLists, InformationAutomatonAndItsBadLine) {
  vstream* in = stream_of("codes.txt", "walk,V\ntalk,V\nwalks,V3\n");
  AT_L13* a = init_atl13(10000);
  EXPECT_EQ(build_code_atl13(a, in, ','), 1);
  p_fclose(in);
  // "V" comes from two keys but is one path. The three states are the start, the one after V and
  // the one after V3.
  EXPECT_EQ(language(a), (std::map<std::string, uint32_t>{{"V", 5}, {"V3", 5}}));
  EXPECT_EQ(a->nb_states, 3u);
  // build_code_atl13 sets this flag to 3 before it minimizes, so the 1 comes from the
  // minimization.
  EXPECT_EQ(FSO_FLAG(a->props, 9), 1);
  in = stream_of("codes.txt", "walk,V\nbroken\n");
  StderrText err;
  EXPECT_EQ(build_code_atl13(a, in, ','), 0);
  p_fclose(in);
  EXPECT_EQ(err.text(), "Each line of the dictionary should be of type keySEP1info\nbroken : is not of this type.\n");
  free_atl13(a);
}

TEST_F(WordLists, EmptyListGivesOneNonTerminalState) {
  vstream* in = stream_of("empty.txt", "");
  StderrText err;
  AT_L13* a = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  // The end of the input is noticed only by reading, so even an empty list counts as one chunk in
  // the progress text.
  EXPECT_EQ(err.text(), "0...65536...done.\n");
  EXPECT_EQ(a->nb_states, 1u);
  EXPECT_EQ(a->states[0]->type, 0u);
  free_atl13(a);
}

TEST_F(WordLists, ChunksMergeIntoTheMinimalDictionary) {
  struct Case {
    int lines;
    const char* progress;
  } cases[] = {
      {65537, "0...65536...131072...done.\n"},
      {3 * 65536 - 5, "0...65536...131072...196608...done.\n"},
  };
  for (const Case& c : cases) {
    vstream* in = stream_of("many.txt", numbered_words(c.lines));
    StderrText err;
    AT_L13* a = mk_dicnum_atl13(in, ',', 2);
    p_fclose(in);
    EXPECT_EQ(err.text(), c.progress);
    auto words = language(a);
    EXPECT_EQ(words.size(), (size_t)c.lines);
    EXPECT_EQ(words.count("w0"), 1u);
    EXPECT_EQ(words.count("w" + std::to_string(c.lines - 1)), 1u);
    // Minimal already: compacting again removes no reachable state.
    uint32_t reached = reachable_states(a);
    minimize_atl13(a, 1, nullptr, nullptr);
    EXPECT_EQ(a->nb_states, reached);
    free_atl13(a);
  }
}

TEST_F(WordLists, DictionarySliceIsMinimalAndExact) {
  std::ifstream dict("/usr/share/dict/american-english");
  ASSERT_TRUE(dict.good()) << "the wamerican list is missing";
  std::string list, line;
  std::map<std::string, uint32_t> expect;
  // 70000 lines go beyond the 65536 of one chunk, so a list of that length also passes through a
  // merge.
  for (int i = 0; i < 70000 && std::getline(dict, line); i++) {
    list += line + "\n";
    expect[line] = 5;
  }
  vstream* in = stream_of("slice.txt", list);
  AT_L13* a = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  auto words = language(a);
  EXPECT_EQ(words, expect);
  // Minimality on a few thousand words: the reachable states of their own
  // dictionary against the number of distinct right languages.
  std::string few;
  // Maps each prefix to the set of endings that complete it to a word. Prefixes with equal sets
  // share a state in a minimal automaton: "walk" and "talk" have 9 prefixes but only 5 different
  // sets, as "w" and "t" both go on with "alk".
  std::map<std::string, std::set<std::string>> suffixes;
  int n = 0;
  for (const auto& w : expect) {
    // Every 20th word, at most 3500 of them, keeps the sets of endings small and still spreads
    // over the whole slice.
    if (n++ % 20 != 0) continue;
    few += w.first + "\n";
    for (size_t i = 0; i <= w.first.size(); i++) suffixes[w.first.substr(0, i)].insert(w.first.substr(i));
  }
  std::set<std::set<std::string>> distinct;
  for (const auto& s : suffixes) distinct.insert(s.second);
  in = stream_of("few.txt", few);
  AT_L13* b = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  EXPECT_EQ(reachable_states(b), distinct.size());
  free_atl13(a);
  free_atl13(b);
}

}  // namespace

// _extrac and _generalize as the speller build runs them, on in-memory
// files through p_run_main.
#include <gtest/gtest.h>

#include <string>

#include "tools_fixture.h"

namespace {

class MappingTools : public Tools {
 protected:
  // The mapping text of the fixture learnt, and its compiled form.
  void build_maps(const std::string& pairs) {
    // Each step feeds the next: pairs are learnt into map.bin, which is packed into map.zip. A
    // failed ASSERT leaves only this helper, so the calling test still goes on.
    put("pairs", pairs);
    result r = run(_generalize, {"_generalize", "-gmap"}, "pairs", "map.bin");
    ASSERT_EQ(r.rc, 0) << r.err;
    r = run(_generalize, {"_generalize", "-fszip"}, "map.bin", "map.zip");
    ASSERT_EQ(r.rc, 0) << r.err;
  }
};

// Each row gives one input line with the expected output and messages. They cover a silent last
// vowel that stays, a vowel between consonants, the limit of one change per line, unequal lengths,
// a missing field and a piece without a line feed.
TEST_F(MappingTools, ExtracVowelPass) {
  struct row {
    const char *line, *out, *err;
  } rows[] = {
      {"tale tel-\n", "tale tel-\n", ""},
      {"named nem-d\n", "named nem&d\n", ""},
      {"banana b-n-n-\n", "banana b&n-n-\n", ""},
      {"word wo\n", "", "Input and output of different length on line word wo\n"},
      {"lonely\n", "", "Syntax problem on line lonely.\n"},
      {"cut off", "", ""},  // a last piece without a line feed
  };
  for (const row& r : rows) {
    put("in", r.line);
    result got = run(_extrac, {"_extrac", "-2"}, "in");
    // Rejected lines do not change the return code, so it is 0 for the faulty rows too.
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.out, r.out) << r.line;
    EXPECT_EQ(got.err, r.err) << r.line;
  }
}

TEST_F(MappingTools, ExtracKeyPassAndOptions) {
  put("in", "the T-x\nsash s!sh\n");
  // "T-x" turns into "D-e" and "s!sh" into "zzz-", one symbol at a time; the written words stay as
  // they are.
  EXPECT_EQ(run(_extrac, {"_extrac", "-3"}, "in").out, "the D-e\nsash zzz-\n");
  EXPECT_EQ(run(_extrac, {"_extrac", "-2", "-3"}, "in").out, "the D-e\nsash zzz-\n");
  // The last pass option counts. With -2 last the vowel pass runs, and neither line has a dash
  // that it would replace.
  EXPECT_EQ(run(_extrac, {"_extrac", "-3", "-2"}, "in").out, "the T-x\nsash s!sh\n");
  EXPECT_EQ(run(_extrac, {"_extrac"}, "in").out, "");
  EXPECT_EQ(run(_extrac, {"_extrac", "-x"}, "in").out, "");
}

TEST_F(MappingTools, GmapFszipApply) {
  build_maps("cat kat\ncity sity\nknee 0nee\n");
  std::string map = get("map.bin");
  EXPECT_EQ(word(map, 0), 106u);
  // The type stands twice: word 1 comes from the tool's header and word 2 from the mapping's own
  // form.
  EXPECT_EQ(word(map, 1), 34948u);
  EXPECT_EQ(word(map, 2), 34948u);
  // The length 12 has to be given because the expected bytes contain zeros. They are three words,
  // least significant byte first.
  EXPECT_EQ(get("map.zip").substr(0, 12), std::string("\x6a\0\0\0\x85\x88\0\0\x85\x88\0\0", 12));
  // The empty line gives no output line, and "zoo", whose letters were not in the pairs, gives
  // "###".
  put("words", "cat\ncity\n\nknee\nzoo\n");
  for (const char* m : {"map.bin", "map.zip"}) {
    result r = run(_generalize, {"_generalize", "-apply_mapping", m, "-insecure"}, "words");
    EXPECT_EQ(r.rc, 0) << r.err;
    // Without -align the epsilon symbol is dropped, so the learnt "0nee" prints as "nee"; with
    // -align it is kept. Both forms of the mapping must agree.
    EXPECT_EQ(r.out, "kat\nsity\nnee\n###\n") << m;
    r = run(_generalize, {"_generalize", "-apply_mapping", m, "-align"}, "words");
    EXPECT_EQ(r.out, "kat\nsity\n0nee\n###\n") << m;
  }
  put("cmp", "cat kat\ncity kity\n");
  result r = run(_generalize, {"_generalize", "-compare_map_to_file", "map.bin"}, "cmp");
  // The leading number is 1 where the mapping gives the listed result; "city" maps to "sity", so
  // "kity" gets 0.
  EXPECT_EQ(r.out, "[1] cat kat\n[0] city kity\n");
  r = run(_generalize, {"_generalize", "-apply_mapping", "nothing"}, "words");
  EXPECT_EQ(r.rc, P_CAUGHT);  // the tool returned 1
  EXPECT_EQ(r.err, "nothing: cannot open file\n");
}

TEST_F(MappingTools, EpsilonUsageAndContext) {
  put("pairs", "ab xy\n");
  result r = run(_generalize, {"_generalize", "-epsilon", "ab", "-gmap"}, "pairs");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err.substr(0, 53), "epsilon can only be a single character in _generalize");
  // Guards the index below; byte 16 of the output holds the epsilon character.
  ASSERT_GT(r.out.size(), 16u);
  EXPECT_EQ(r.out[16], '0');
  r = run(_generalize, {"_generalize", "-gmap", "-epsilon", "-"}, "pairs");
  EXPECT_EQ(r.out[16], '-');
  r = run(_generalize, {"_generalize", "-gmap", "-epsilon"}, "pairs");
  EXPECT_EQ(r.rc, P_CAUGHT);  // the tool returned 1
  EXPECT_EQ(r.err, "-epsilon takes an extra argument in _generalize");
  r = run(_generalize, {"_generalize", "-h", "-gmap"}, "pairs");
  EXPECT_EQ(r.rc, 0);
  std::string usage = "_generalize -gmap<MAP_FILE\n";
  EXPECT_EQ(r.out.substr(0, usage.size()), usage);
  EXPECT_NE(r.out.find("_generalize -fszip [-o MAPPING.zip] <MAPPING.in\n"), std::string::npos);
  // The search finds the end of the last usage line, and the remainder is then read as a map,
  // whose word 1 is the type.
  EXPECT_EQ(word(r.out.substr(r.out.find(".in\n") + 4), 1), 34948u);  // the map follows the usage
  // The letter at the position is itself left out: "abc" at 1 gives its neighbours "a" and "c",
  // then "$$".
  EXPECT_EQ(run(_generalize, {"_generalize", "-describe_context", "abc", "1"}).out, "ac$$\n");
  EXPECT_EQ(run(_generalize, {"_generalize", "-describe_context", "a", "0"}).out, "$$\n");
}

TEST_F(MappingTools, ExtractAndPruneOneAutomaton) {
  put("pairs", "ab xy\ncb zy\n");
  ASSERT_EQ(run(_generalize, {"_generalize", "-gmap"}, "pairs", "map.bin").rc, 0);
  // No pair contains "q", so the mapping has no automaton for it; the tool prints a message but
  // still returns 0.
  result r = run(_generalize, {"_generalize", "-extract_aut", "q"}, "map.bin");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No automaton for this letter\n");
  // The result goes to the file named by -o, so no output file is given to run.
  r = run(_generalize, {"_generalize", "-extract_aut", "b", "-o", "b.aut"}, "map.bin", nullptr);
  EXPECT_EQ(r.rc, 0);
  std::string aut = get("b.aut");
  EXPECT_EQ(word(aut, 1), 24u);
  r = run(_generalize, {"_generalize", "-prune_one_aut"}, "b.aut", "b2.aut");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(get("b2.aut"), 1), 24u);
  // A whole mapping is the wrong input here, and its type number appears in the message.
  r = run(_generalize, {"_generalize", "-prune_one_aut"}, "map.bin");
  EXPECT_EQ(r.rc, P_CAUGHT);  // the tool returned 1
  EXPECT_EQ(r.err, "Incorrect input type (34948)\n");
}

}  // namespace

// The phrase matcher over tokens: matches by token and byte, the compound
// tokenizer with character-set and rule-automaton inner classes, the query
// pass, the file form by version, and _cl_matcher's commands as the speller
// build runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "aut_tokenizer.h"
#include "cl_matcher.h"
#include "classifier.h"
#include "fs_frame.h"
#include "report_capture.h"
#include "tools_fixture.h"

namespace {

using tok = std::tuple<std::string, uint32_t, uint32_t, uint32_t, uint32_t>;  // text, chars, words

class ClMatcher : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    std::ifstream in(std::string(VQ_LING_TESTDATA) + "/cm_phrases.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    put("phrases", ss.str());
    result c = run(_classifier, {"_classifier", "-with_strings", "-f", "phrases", "-with_match"}, nullptr, "compound.cl");
    ASSERT_EQ(c.rc, 0) << c.err;
    result t = run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin");
    ASSERT_EQ(t.rc, 0) << t.err;
  }
  static std::vector<tok> tokens(tokenizer_o* t, const char* text) {
    std::vector<tok> r;
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text); k != nullptr; k = t->nextToken(t, s, text))
      r.emplace_back(std::string(k->text->text, k->text->length), k->char_start, k->char_end, k->word_start, k->word_end);
    t->freeTokenState(t, s, 0);
    return r;
  }
  static tokenizer_o* compound_over(cl_matcher_o* m) {
    tokenizer_o* t = init_compound_tokenizer_o();
    t->implementation = m;
    m->ref_count++;
    return t;
  }
};

TEST_F(ClMatcher, SpellerBuildAndCompoundTokens) {
  result r = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "compound.cm");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::vector<uint32_t> head = {1, CL_MATCHER_TAG, CL_MATCHER_TAG, 3, 20398493, 6};
  for (size_t i = 0; i < head.size(); i++) EXPECT_EQ(word(r.out, i), head[i]) << i;
  cl_matcher_o* m = load_cl_matcher("compound.cm");
  ASSERT_NE(m, nullptr);
  tokenizer_o* t = compound_over(m);
  auto got = tokens(t, "i love new york");
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[3], tok("york", 11, 14, 3, 3));
  EXPECT_EQ(got[4], tok("LN", 2, 9, 1, 2));
  EXPECT_EQ(got[5], tok("NY", 7, 14, 2, 3));
  EXPECT_EQ(tokens(t, "I love New York").size(), 4u);  // case matters
  EXPECT_TRUE(tokens(t, "").empty());
  EXPECT_TRUE(tokens(t, "  ..  ").empty());
  t->release(t, 0);
}

TEST_F(ClMatcher, RuleAutomatonInnerClassKeepsPhraseTokens) {
  put("rules.txt", "[a-z]+,1\n");
  aut_tokenizer* a = read_aut_config(nullptr, "rules.txt");
  ASSERT_NE(a, nullptr);
  classifier_o* c = load_classifier("compound.cl");
  ASSERT_NE(c, nullptr);
  cl_matcher_o* m = init_cl_matcher(aut_tokenizer_over(a), c, nullptr);
  m->tokenizer->ref_count--;  // the matcher's reference is the only one
  c->ref_count--;
  tokenizer_o* t = compound_over(m);
  auto got = tokens(t, "we saw san francisco");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(std::get<0>(got[4]), "SF");
  t->release(t, 0);
}

TEST_F(ClMatcher, QueriesLeaveTermsOut) {
  result b = run(_cl_matcher, {"_cl_matcher", "-build_phrase_matcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "q.phm");
  ASSERT_EQ(b.rc, 0) << b.err;
  put("queries", "new york\n\"new york\" san francisco\n+1 new york\n+-x new york\n-new -york\nnew york \"open\n");
  result q = run(_cl_matcher, {"_cl_matcher", "-match_queries", "q.phm"}, "queries");
  ASSERT_EQ(q.rc, 0) << q.err;
  EXPECT_EQ(q.out,
            "1 matches:\n[0(0),1(7)]: <new york>\n"
            "1 matches:\n[0(11),1(23)]: <san francisco>\n"
            "1 matches:\n[1(3),2(10)]: <new york>\n"
            "0 matches:\n"
            "0 matches:\n"
            "1 matches:\n[0(0),1(7)]: <new york>\n");
}

TEST_F(ClMatcher, MatchPrintsAndCompoundListing) {
  ASSERT_EQ(run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "c.cm").rc, 0);
  put("text", "see san francisco\n");
  result plain = run(_cl_matcher, {"_cl_matcher", "-match", "c.cm"}, "text");
  EXPECT_EQ(plain.out, "[san francisco];\n");
  result info = run(_cl_matcher, {"_cl_matcher", "-with_info", "-match", "c.cm"}, "text");
  EXPECT_EQ(info.out, "[san francisco]; SF\n");
  result input = run(_cl_matcher, {"_cl_matcher", "-match", "c.cm", "-with_input_info"}, "text");
  EXPECT_EQ(input.out, "/see san francisco/ [san francisco]; SF\n");
  result k = run(_cl_matcher, {"_cl_matcher", "-tkz_with_compounds", "c.cm"}, "text");
  EXPECT_EQ(k.out,
            "token 0: [0(0)-0(2)]: see\ntoken 1: [1(4)-1(6)]: san\ntoken 2: [2(8)-2(16)]: francisco\n"
            "token 3: [1(4)-2(16)]: sf\n");
}

TEST_F(ClMatcher, BuildFromTextDropsSlashes) {
  put("entries", "a/b cd,x\nno comma\n");
  result r = run(_cl_matcher, {"_cl_matcher", "-build_from_text", "utf8_tkzo.bin", "entries"}, nullptr, "t.cm");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_FALSE(exists("clmatcher.tmp_01"));
  put("text", "ab cd\n");
  result m = run(_cl_matcher, {"_cl_matcher", "-with_info", "-match", "t.cm"}, "text");
  EXPECT_EQ(m.out, "[ab cd]; x\n");
}

TEST_F(ClMatcher, RefusalsAndVersions) {
  result one = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin"});
  EXPECT_EQ(one.rc, P_CAUGHT);
  EXPECT_EQ(one.err, "Insufficient number of arguments.\n");
  result swapped = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "compound.cl", "compound.cl"});
  EXPECT_EQ(swapped.rc, P_CAUGHT);
  EXPECT_EQ(swapped.err, "Unknown file type in compound.cl.\n");
  EXPECT_EQ(run(_cl_matcher, {"_cl_matcher"}).rc, 0);
  // Version 2 (an old compatibility date), then a version-3 record without
  // tokenizer marker.
  ASSERT_EQ(run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "c.cm").rc, 0);
  cl_matcher_o* m = load_cl_matcher("c.cm");
  ASSERT_NE(m, nullptr);
  uint32_t saved = compatibility_date;
  compatibility_date = 20080101;
  vstream* out = p_fopen("v2.cm", "wb");
  write_cl_matcher(out, m);
  end_cookie_fs(out);
  p_fclose(out);
  compatibility_date = saved;
  EXPECT_EQ(word(get("v2.cm"), 1), 2u);
  vstream* in = p_fopen("v2.cm", "rb");
  cl_matcher_o* back = read_cl_matcher(in);
  p_fclose(in);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->tokenizer, nullptr);
  rm_cl_matcher(back, 0);
  tokenizer_o* keep = m->tokenizer;
  m->tokenizer = nullptr;
  out = p_fopen("v3.cm", "wb");
  write_cl_matcher(out, m);
  end_cookie_fs(out);
  p_fclose(out);
  m->tokenizer = keep;
  in = p_fopen("v3.cm", "rb");
  back = read_cl_matcher(in);
  p_fclose(in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tokenizer, nullptr);
  EXPECT_EQ(back->case_sem, nullptr);
  rm_cl_matcher(back, 0);
  rm_cl_matcher(m, 0);
  ReportCapture capture;
  put("bad.cm", std::string("\x01\0\0\0\x07\0\0\0", 8));
  EXPECT_EQ(load_cl_matcher("bad.cm"), nullptr);
  EXPECT_EQ(capture.last(), "Unknwon file type n bad.cm.");
}

}  // namespace

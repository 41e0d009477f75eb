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

// Each case starts with two files in the test directory: "compound.cl", a phrase dictionary with
// texts built from cm_phrases.txt, and "utf8_tkzo.bin", a tokenizer. The cases assemble their
// matchers from these by the tool's commands or by hand. Both builds are asserted, so a failed one
// stops a case before its body runs. The helpers turn a tokenizer's output into comparable tuples
// and put a compound tokenizer over a loaded matcher.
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
  // Walks the whole chain from firstToken to the null that ends it, over one state. The text is
  // copied into a string at each step, so the result outlives the state freed at the end.
  static std::vector<tok> tokens(tokenizer_o* t, const char* text) {
    std::vector<tok> r;
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text); k != nullptr; k = t->nextToken(t, s, text))
      r.emplace_back(std::string(k->text->text, k->text->length), k->char_start, k->char_end, k->word_start, k->word_end);
    t->freeTokenState(t, s, 0);
    return r;
  }
  // The words' bytes as they lie in memory, so two words give eight bytes. This writes record
  // heads without going through a stream.
  static std::string u32s(std::vector<uint32_t> v) { return std::string((const char*)v.data(), v.size() * 4); }
  // The speller build's matcher, loaded.
  static cl_matcher_o* load_cl_matcher_built() {
    result r = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "b.cm");
    EXPECT_EQ(r.rc, 0) << r.err;
    return load_cl_matcher("b.cm");
  }
  // The implementation is set directly, so the reference for it is counted by hand. The cases
  // afterwards release only the tokenizer and not the matcher.
  static tokenizer_o* compound_over(cl_matcher_o* m) {
    tokenizer_o* t = init_compound_tokenizer_o();
    t->implementation = m;
    m->ref_count++;
    return t;
  }
};

// The speller build's own command, then the compound tokenizer over its result. The inner tokens
// come first and the phrase tokens after them.
TEST_F(ClMatcher, SpellerBuildAndCompoundTokens) {
  result r = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "compound.cm");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The file head is 1 and the tag. The matcher's record then begins with the same tag again and
  // its version 3, and the classifier's record follows with its type and version 6.
  const std::vector<uint32_t> head = {1, CL_MATCHER_TAG, CL_MATCHER_TAG, 3, 20398493, 6};
  for (size_t i = 0; i < head.size(); i++) EXPECT_EQ(word(r.out, i), head[i]) << i;
  cl_matcher_o* m = load_cl_matcher("compound.cm");
  ASSERT_NE(m, nullptr);
  tokenizer_o* t = compound_over(m);
  auto got = tokens(t, "i love new york");
  // Four words and two phrases. "york" is the last inner token at index 3, so the phrase tokens
  // start at index 4.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[3], tok("york", 11, 14, 3, 3));
  // Ends are inclusive: "love new" covers bytes 2 to 9 and words 1 to 2. The token's text is the
  // entry's text "LN", not the bytes matched.
  EXPECT_EQ(got[4], tok("LN", 2, 9, 1, 2));
  // "new" is word 2 of both phrases: matches may overlap, and each one gives a token of its own.
  EXPECT_EQ(got[5], tok("NY", 7, 14, 2, 3));
  EXPECT_EQ(tokens(t, "I love New York").size(), 4u);  // case matters
  // With no inner token there is no phrase either, so firstToken returns null at once.
  EXPECT_TRUE(tokens(t, "").empty());
  EXPECT_TRUE(tokens(t, "  ..  ").empty());
  t->release(t, 0);
}

// The compound tokenizer's own record: its type id, then the matcher form;
// its read slot makes the matcher its implementation again.
TEST_F(ClMatcher, CompoundTokenizerRecordReadsBack) {
  cl_matcher_o* m = load_cl_matcher_built();
  ASSERT_NE(m, nullptr);
  tokenizer_o* t = compound_over(m);
  EXPECT_EQ(t->canWrite(t), 1u);
  vstream* out = p_fopen("compound.rec", "wb");
  // The write slot puts out the type id and then the matcher record, without a file head. Word 0
  // is therefore the id and word 1 the matcher's tag.
  t->write(t, out);
  end_cookie_fs(out);
  p_fclose(out);
  std::string bytes = get("compound.rec");
  EXPECT_EQ(word(bytes, 0), TKZ_COMPOUND);
  EXPECT_EQ(word(bytes, 1), CL_MATCHER_TAG);
  EXPECT_EQ(word(bytes, 2), 3u);
  vstream* in = p_fopen("compound.rec", "rb");
  // The type id is taken off the stream by the caller, because the read slot expects to start at
  // the matcher record.
  EXPECT_EQ(read_u32_fs(in), TKZ_COMPOUND);
  tokenizer_o* back = init_compound_tokenizer_o();
  ASSERT_NE(back->read(back, in), nullptr);
  p_fclose(in);
  EXPECT_EQ(back->type_id, TKZ_COMPOUND);
  // Both tokenizers are alive here, each over its own matcher, so equal tokens show that the
  // dictionary and the inner tokenizer both came back.
  EXPECT_EQ(tokens(back, "i love new york"), tokens(t, "i love new york"));
  back->release(back, 0);
  t->release(t, 0);
}

TEST_F(ClMatcher, RuleAutomatonInnerClassKeepsPhraseTokens) {
  // A single rule that takes runs of small letters as tokens. The inner class differs from the
  // character-set one, and the phrase tokens must still follow its tokens.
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
  // Four words and one phrase, so "SF" stands at index 4, after the last inner token.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(std::get<0>(got[4]), "SF");
  t->release(t, 0);
}

TEST_F(ClMatcher, QueriesLeaveTermsOut) {
  result b = run(_cl_matcher, {"_cl_matcher", "-build_phrase_matcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "q.phm");
  ASSERT_EQ(b.rc, 0) << b.err;
  // Six queries, one result each. A quoted part is left out without taking a word number: "san" is
  // word 0, though at byte 11. "+1" stays in and is word 0, so "new york" is words 1 to 2. "+-x
  // new york" and the two "-" terms give nothing, and a quote that is not closed does not hide the
  // words before it.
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
  ASSERT_EQ(run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "c.cm").rc, 0);
  // Without a mode option a match is printed with its bytes alone. "-with_info" adds the entry's
  // text, and "-with_input_info" also puts the input line in front.
  result plain = run(_cl_matcher, {"_cl_matcher", "-match", "c.cm"}, "text");
  EXPECT_EQ(plain.out, "[san francisco];\n");
  result info = run(_cl_matcher, {"_cl_matcher", "-with_info", "-match", "c.cm"}, "text");
  EXPECT_EQ(info.out, "[san francisco]; SF\n");
  // The mode option stands after the command here and before it above; both orders have to work.
  result input = run(_cl_matcher, {"_cl_matcher", "-match", "c.cm", "-with_input_info"}, "text");
  EXPECT_EQ(input.out, "/see san francisco/ [san francisco]; SF\n");
  // The listing prints the phrase's text as "sf", because the tool sets the matcher's lower flag
  // for this command. "san francisco" covers bytes 4 to 16 and words 1 to 2.
  result k = run(_cl_matcher, {"_cl_matcher", "-tkz_with_compounds", "c.cm"}, "text");
  EXPECT_EQ(k.out,
            "token 0: [0(0)-0(2)]: see\ntoken 1: [1(4)-1(6)]: san\ntoken 2: [2(8)-2(16)]: francisco\n"
            "token 3: [1(4)-2(16)]: sf\n");
}

TEST_F(ClMatcher, BuildFromTextDropsSlashes) {
  // The key "a/b c" loses its slash and gives the tokens "ab" and "c", so the text has to say "ab
  // c" to match. The line without a comma makes no entry.
  put("entries", "a/b c,x\nno comma\n");
  result r = run(_cl_matcher, {"_cl_matcher", "-build_from_text", "utf8_tkzo.bin", "entries"}, nullptr, "t.cm");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The tokenized entries go through a temporary file, which must be gone once the build has
  // ended.
  EXPECT_FALSE(exists("clmatcher.tmp_01"));
  put("text", "ab c\n");
  result m = run(_cl_matcher, {"_cl_matcher", "-with_info", "-match", "t.cm"}, "text");
  EXPECT_EQ(m.out, "[ab c]; x\n");
}

TEST_F(ClMatcher, RefusalsAndVersions) {
  result one = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin"});
  EXPECT_EQ(one.rc, P_CAUGHT);
  EXPECT_EQ(one.err, "Insufficient number of arguments.\n");
  // A classifier in the tokenizer's place opens, but its tag is not the tokenizer tag, so the
  // message names the type and not the opening.
  result swapped = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "compound.cl", "compound.cl"});
  EXPECT_EQ(swapped.rc, P_CAUGHT);
  EXPECT_EQ(swapped.err, "Unknown file type in compound.cl.\n");
  // No command at all is not an error.
  EXPECT_EQ(run(_cl_matcher, {"_cl_matcher"}).rc, 0);
  // Version 2 (an old compatibility date), then a version-3 record without
  // tokenizer marker.
  ASSERT_EQ(run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "c.cm").rc, 0);
  cl_matcher_o* m = load_cl_matcher("c.cm");
  ASSERT_NE(m, nullptr);
  // compatibility_date is global and decides the version written. It is put back after each write,
  // so that nothing later is written under the old date.
  uint32_t saved = compatibility_date;
  compatibility_date = 20080101;
  vstream* out = p_fopen("v2.cm", "wb");
  write_cl_matcher(out, m);
  end_cookie_fs(out);
  p_fclose(out);
  compatibility_date = saved;
  // The record is written here without a file head, so its version is word 1.
  EXPECT_EQ(word(get("v2.cm"), 1), 2u);
  vstream* in = p_fopen("v2.cm", "rb");
  cl_matcher_o* back = read_cl_matcher(in);
  p_fclose(in);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->tokenizer, nullptr);
  rm_cl_matcher(back, 0);
  // Without a tokenizer the record is version 3 even under an old date.
  tokenizer_o* keep = m->tokenizer;
  // The matcher is written without its tokenizer, which is put back below. Otherwise the last
  // rm_cl_matcher would not reach it.
  m->tokenizer = nullptr;
  compatibility_date = 20080101;
  out = p_fopen("v3.cm", "wb");
  write_cl_matcher(out, m);
  end_cookie_fs(out);
  p_fclose(out);
  compatibility_date = saved;
  m->tokenizer = keep;
  EXPECT_EQ(word(get("v3.cm"), 1), 3u);
  in = p_fopen("v3.cm", "rb");
  back = read_cl_matcher(in);
  p_fclose(in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tokenizer, nullptr);
  EXPECT_EQ(back->case_sem, nullptr);
  rm_cl_matcher(back, 0);
  rm_cl_matcher(m, 0);
  ReportCapture capture;
  // A head of 1 and then 7, which is not the matcher's tag. The length is given because the string
  // holds zero bytes.
  put("bad.cm", std::string("\x01\0\0\0\x07\0\0\0", 8));
  EXPECT_EQ(load_cl_matcher("bad.cm"), nullptr);
  EXPECT_EQ(capture.last(), "Unknwon file type n bad.cm.");
}

TEST_F(ClMatcher, ToolUsageAndRefusedArguments) {
  // The usage goes to the output and the run then throws, so the return is P_CAUGHT and the
  // "-match" after it is not run.
  result help = run(_cl_matcher, {"_cl_matcher", "-h", "-match", "c.cm"});
  EXPECT_EQ(help.rc, P_CAUGHT);
  EXPECT_EQ(help.out,
            "_cl_matcher -build_clmatcher tkzo.bin nc.cl >nc.ct\n"
            "_cl_matcher -build_from_text tkzo.bin nc.txt -case_semantic english_standard.case_semantic>nc.ct\n"
            "_cl_matcher -match nc.ct <text\n"
            "_cl_matcher -build_phrase_matcher tkzo.bin nc.cl >nc.phm\n"
            "_cl_matcher -match_queries nc.phm [-with_info|-with_input_info] <FOO.txt\n"
            "_cl_matcher -tkz_with_compounds nc.cm <TEXT.in >TEXT.out\n");
  // Too few file names, an option without its value, files that do not open, and a tokenizer where
  // a classifier belongs. Messages are compared byte for byte, with the spelling they have:
  // "argumnets" belongs to the commands that take one file.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-build_from_text", "utf8_tkzo.bin"}, "Insufficient number of arguments.\n"},
      {{"-build_phrase_matcher", "utf8_tkzo.bin"}, "Insufficient number of arguments.\n"},
      {{"-match"}, "Insufficient number of argumnets.\n"},
      {{"-match_queries"}, "Insufficient number of argumnets.\n"},
      {{"-tkz_with_compounds"}, "Insufficient number of argumnets.\n"},
      {{"-build_clmatcher", "utf8_tkzo.bin", "compound.cl", "-case_semantic"}, "No case semantic specified.\n"},
      {{"-build_clmatcher", "nowhere.bin", "compound.cl"}, "Unable to open nowhere.bin.\n"},
      {{"-build_clmatcher", "utf8_tkzo.bin", "nowhere.cl"}, "Unable to open nowhere.cl.\n"},
      {{"-build_phrase_matcher", "utf8_tkzo.bin", "utf8_tkzo.bin"}, "Unknown file type in utf8_tkzo.bin.\n"},
      {{"-build_from_text", "utf8_tkzo.bin", "nowhere.txt"}, "Unable to open nowhere.txt.\n"},
  };
  for (auto& [args, message] : cases) {
    std::vector<std::string> argv = {"_cl_matcher"};
    argv.insert(argv.end(), args.begin(), args.end());
    result r = run(_cl_matcher, argv, nullptr, nullptr);
    EXPECT_EQ(r.rc, P_CAUGHT) << args[0] << " " << message;
    EXPECT_EQ(r.err, message) << args[0];
  }
  // A matcher file that is not there leaves the run without output.
  put("text", "new york\n");
  // These commands use the loaders, which report through the error callback and return null
  // instead of throwing. The run therefore ends with 0, and the message is found in the capture.
  for (const char* command : {"-match", "-match_queries", "-tkz_with_compounds"}) {
    ReportCapture capture;
    result r = run(_cl_matcher, {"_cl_matcher", command, "nowhere.cm"}, "text");
    EXPECT_EQ(r.rc, 0) << command;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_EQ(capture.last(), "Unable to open nowhere.cm.") << command;
  }
}

// Case semantics map the upper-case bytes they list before the matching:
// with them "New York" is found and its bytes are printed as they were
// given; the query matcher keeps its own case semantics.
TEST_F(ClMatcher, CaseSemanticsMapBytesBeforeMatching) {
  // Only N and Y are mapped. That is enough for "New York" to reach the dictionary's "new york"
  // and "love New" its "love new", while the "I" is in neither phrase.
  put("upper.case", "CASE_STANDARD\nNn\nYy\n\nANY_WORD LOWER [LOWER];\n");
  result b = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl", "-case_semantic",
                               "upper.case"},
                 nullptr, "cs.cm");
  ASSERT_EQ(b.rc, 0) << b.err;
  put("text", "I love New York\n");
  result m = run(_cl_matcher, {"_cl_matcher", "-match", "cs.cm", "-with_info"}, "text");
  EXPECT_EQ(m.out, "[love New]; LN\n[New York]; NY\n");
  cl_matcher_o* cm = load_cl_matcher("cs.cm");
  ASSERT_NE(cm, nullptr);
  EXPECT_NE(cm->case_sem, nullptr);
  EXPECT_EQ(cm->lower, 0u);
  rm_cl_matcher(cm, 0);
  ASSERT_EQ(run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "c.cm").rc, 0);
  result plain = run(_cl_matcher, {"_cl_matcher", "-match", "c.cm"}, "text");
  // The same line through a matcher without case semantics finds nothing, and then not even an
  // empty line is printed.
  EXPECT_EQ(plain.out, "");

  result q = run(_cl_matcher, {"_cl_matcher", "-build_phrase_matcher", "utf8_tkzo.bin", "compound.cl",
                               "-case_semantic", "upper.case"},
                 nullptr, "cs.phm");
  ASSERT_EQ(q.rc, 0) << q.err;
  phrase_matcher* p = load_phrase_matcher("cs.phm");
  ASSERT_NE(p, nullptr);
  // The case semantics belong to the outer record, and the inner matcher has none.
  EXPECT_EQ(p->matcher->case_sem, nullptr);
  EXPECT_NE(p->case_sem, nullptr);
  rm_phrase_matcher(p);
  put("queries", "New York +Love\n");
  result qm = run(_cl_matcher, {"_cl_matcher", "-match_queries", "cs.phm"}, "queries");
  // "+Love" is a "+" term. The two words before it match, and the bytes printed keep their
  // capitals.
  EXPECT_EQ(qm.out, "1 matches:\n[0(0),1(7)]: <New York>\n");
}

// Version 1 is the classifier and the tokenizer without marker or case
// semantics; a query matcher of version 1 ends after its matcher. Wrong
// tags and versions are refused with their messages.
TEST_F(ClMatcher, OldVersionsAndRefusedRecords) {
  classifier_o* c = load_classifier("compound.cl");
  tokenizer_o* t = load_tokenizer_o("utf8_tkzo.bin");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  // A version-1 matcher record, after the heads given.
  auto write_v1 = [&](const char* name, std::vector<uint32_t> heads) {
    vstream* out = p_fopen(name, "wb");
    for (uint32_t h : heads) write_u32_fs(out, h);
    write_u32_fs(out, CL_MATCHER_TAG);
    write_u32_fs(out, 1);
    write_classifier(out, c);
    t->write(t, out);
    end_cookie_fs(out);
    p_fclose(out);
  };
  write_v1("v1.cm", {});
  write_v1("v1.phm", {PHRASE_MATCHER_TAG, 1});
  // Both files are written by now. The lambda uses c and t by reference and must not be called
  // after this.
  free_classifier(c, 0);
  t->release(t, 0);

  vstream* in = p_fopen("v1.cm", "rb");
  cl_matcher_o* m = read_cl_matcher(in);
  p_fclose(in);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->case_sem, nullptr);
  ASSERT_NE(m->tokenizer, nullptr);
  EXPECT_EQ(m->tokenizer->type_id, TKZ_CHARSET);
  iarr* words = init_iarr(10);
  iarr* chars = init_iarr(10);
  dstr* info = init_dstr(10);
  // "love new" and "new york" are both found, which needs the tokenizer as well as the classifier
  // of the old record.
  EXPECT_EQ(match_cl_matcher(words, chars, info, "i love new york", 0, m), 2u);
  rm_cl_matcher(m, 0);
  in = p_fopen("v1.phm", "rb");
  phrase_matcher* p = read_phrase_matcher(in);
  p_fclose(in);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->case_sem, nullptr);
  // The quoted "love" is left out, so "love new" is not found and only "new york" remains.
  EXPECT_EQ(match_phrase_matcher(words, chars, info, "\"love\" new york", p), 1u);
  rm_phrase_matcher(p);
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);

  // Tag, version, whether the query reader is meant, and the message. A wrong tag is reported
  // before the version is looked at. The versions tried lie just outside the range: 0 and 4 for
  // the matcher, 3 for the query matcher.
  const std::vector<std::tuple<uint32_t, uint32_t, bool, std::string>> bad = {
      {7, 3, false, "Incorrect file type."},
      {CL_MATCHER_TAG, 4, false, "Unknown version."},
      {CL_MATCHER_TAG, 0, false, "Unknown version."},
      {7, 2, true, "Incorrect file type."},
      {PHRASE_MATCHER_TAG, 3, true, "Unknown version."},
  };
  for (auto& [tag, version, query, message] : bad) {
    put("bad", u32s({tag, version, 0, 0}));
    ReportCapture capture;
    in = p_fopen("bad", "rb");
    if (query) EXPECT_EQ(read_phrase_matcher(in), nullptr);
    else EXPECT_EQ(read_cl_matcher(in), nullptr);
    p_fclose(in);
    EXPECT_EQ(capture.last(), message) << tag << " " << version;
  }
  // The file opens, but carries the plain matcher's tag. The query loader uses the same message
  // for this as for a file it cannot open.
  put("bad.phm", u32s({1, CL_MATCHER_TAG}));
  ReportCapture capture;
  EXPECT_EQ(load_phrase_matcher("bad.phm"), nullptr);
  EXPECT_EQ(capture.last(), "Unable to open bad.phm.");
}

}  // namespace

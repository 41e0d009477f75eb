// The classifier: percentage and string coders, the file form with absent
// and wrong parts and older versions, the builders with the error callback
// they install and put back, and _classifier as the speller build runs it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "classifier.h"
#include "fs_frame.h"
#include "report_capture.h"
#include "tools_fixture.h"

namespace {

// The flags set here are process-wide, so a value left behind by one test would reach the next.
// The helpers share one scratch file, c.bin, and each call replaces its content.
class Classifiers : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    classifier_build_progress = 0;
  }
  void TearDown() override {
    // 1 is the progress flag's value at load. Both flags are put back before the base class tears
    // down, so a test that switched logging on cannot make later builds write logs.
    classifier_build_progress = 1;
    classifier_log_request = 0;
    Tools::TearDown();
  }
  // The bytes come back as a string of their own, so read_back may overwrite c.bin with them. They
  // start at the classifier's type word, without the two head words that load_classifier expects
  // in a .cl file.
  static std::string written(const classifier_o* c) {
    vstream* vs = p_fopen("c.bin", "wb");
    write_classifier(vs, c);
    p_fclose(vs);
    return file_text("c.bin");
  }
  // Returns NULL when the type or version word is refused. Otherwise the caller owns the
  // classifier and frees it.
  static classifier_o* read_back(const std::string& bytes) {
    put_file("c.bin", bytes);
    vstream* vs = p_fopen("c.bin", "rb");
    classifier_o* c = read_classifier(vs);
    p_fclose(vs);
    return c;
  }
  // Words are appended in the machine's own byte order, four bytes each, for comparison with file
  // bytes or for use as a handmade file.
  static std::string u32s(std::initializer_list<uint32_t> words) {
    std::string s;
    for (uint32_t w : words) s.append((const char*)&w, 4);
    return s;
  }
  // Needs a classifier with a string table and either a plain lexicon or a phrase dictionary,
  // whose inner lexicon is used instead. "OUT" marks an absent key, which keeps it apart from a
  // key present with empty information.
  static std::string info_of(const classifier_o* c, const char* key) {
    const bitarr* bits = nullptr;
    const lexicon* lex = c->lex ? c->lex : c->hm->lex;
    uint32_t at = isin_lexicon(&bits, key, lex);
    if (at == P_NONE) return "OUT";
    dstr* d = init_dstr(16);
    decode_info_cl(d, bits, at, c->str);
    std::string r(d->text, d->length);
    rm_dstr(d);
    return r;
  }
};

TEST_F(Classifiers, PercentageCoder) {
  // The build's own callback prints its errors and goes on.
  put_file("pct", "a,2-150\nb,3-80,7-20\nc\nd,5\n");
  // The size before the build marks where its messages start, so text printed earlier cannot
  // satisfy the searches below.
  uint32_t err_start = p_stderr()->file->size;
  classifier_o* c = build_pct_classifier("pct");
  ASSERT_NE(c, nullptr);
  std::string err(p_stderr()->file->data + err_start, p_stderr()->file->size - err_start);
  EXPECT_NE(err.find("The line a,2-150 uses a percentage greater than 100: 150..\n\n"), std::string::npos) << err;
  EXPECT_NE(err.find("The line d,5 is of incorrect syntax.\n\n"), std::string::npos);
  // The highest class in the file is 7, from "7-20", so the end code is 7 + 1 = 8. Writing 8 takes
  // four bits (1000), which gives the class width.
  EXPECT_EQ(c->pct->end_code, 8u);
  EXPECT_EQ(c->pct->class_width, 4u);
  iarr* work = init_iarr(4);
  const bitarr* bits = nullptr;
  uint32_t at = isin_lexicon(&bits, "a", c->lex);
  ASSERT_NE(at, P_NONE);
  // The return value counts pairs, while the array holds them flat: class, percentage, then
  // P_SEQ_END. The 150 of the entry was stored as 100.
  EXPECT_EQ(decode_pct_info(work, bits, at, c->pct), 1u);
  EXPECT_EQ(work->data[0], 2u);
  EXPECT_EQ(work->data[1], 100u);
  EXPECT_EQ(work->data[2], P_SEQ_END);
  EXPECT_EQ(match_pct_info(bits, at, "2-100", c->pct, work), 1u);
  // A percentage over 100 in the compared text still matches the stored 100, so the source line
  // "2-150" matches its own entry.
  EXPECT_EQ(match_pct_info(bits, at, "2-150", c->pct, work), 1u);
  EXPECT_EQ(match_pct_info(bits, at, "2-99", c->pct, work), 0u);
  EXPECT_EQ(match_pct_info(bits, at, "2", c->pct, work), 0u);
  at = isin_lexicon(&bits, "b", c->lex);
  EXPECT_EQ(match_pct_info(bits, at, "3-80,7-20", c->pct, work), 1u);
  // The whole list has to agree: one of the two stored pairs is not enough.
  EXPECT_EQ(match_pct_info(bits, at, "3-80", c->pct, work), 0u);
  // The table and its coder survive the file form.
  classifier_o* back = read_back(written(c));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->pct, nullptr);
  ASSERT_NE(back->coder, nullptr);
  // The lexicon does not own its coder, so after reading it has to point at the one the classifier
  // carries.
  EXPECT_EQ(back->lex->coder, back->coder);
  // This lookup moves bits and at to the lexicon that was read back. A position is only meaningful
  // with the bit array returned by the same lookup.
  at = isin_lexicon(&bits, "b", back->lex);
  EXPECT_EQ(match_pct_info(bits, at, "3-80,7-20", back->pct, work), 1u);
  free_classifier(back, 0);
  free_classifier(c, 0);
  rm_iarr(work);
  // No pair at all.
  put_file("none", "x\ny,\n");
  c = build_pct_classifier("none");
  // Neither a line without a comma nor one with nothing after it yields a percentage, so there is
  // no code to build. The end code is still 1, which fits in one bit.
  EXPECT_EQ(c->pct->huff_flag, 0u);
  EXPECT_EQ(c->pct->end_code, 1u);
  EXPECT_EQ(c->pct->class_width, 1u);
  free_classifier(c, 0);
}

TEST_F(Classifiers, StringCoderAndTable) {
  put_file("str", "apple,red, round\npear\nplum,\n");
  classifier_o* c = build_str_classifier("str", 0);
  ASSERT_NE(c, nullptr);
  // Only the first comma separates key from information; the second one, and the space after it,
  // belong to the text.
  EXPECT_EQ(info_of(c, "apple"), "red, round");
  EXPECT_EQ(info_of(c, "pear"), "");
  EXPECT_EQ(info_of(c, "plum"), "");
  EXPECT_EQ(info_of(c, "fig"), "OUT");
  // A line without comma counts only toward byte 0: "pear" adds no letters.
  str_tab* t = build_str_tab("str");
  // Only information feeds the code. The letter p occurs in three keys but not in "red, round", so
  // it has no symbol, while byte 0 has one because it ends each information.
  EXPECT_EQ(t->code->symbol_map[(unsigned char)'p'], P_NONE);
  EXPECT_NE(t->code->symbol_map[0], P_NONE);
  rm_str_tab(t);
  dstr* d = init_dstr(8);
  const bitarr* bits = nullptr;
  uint32_t at = isin_lexicon(&bits, "plum", c->lex);
  // The result is 1 although the decoded text is empty, so it must not be taken for the text's
  // length.
  EXPECT_EQ(decode_info_cl(d, bits, at, c->str), 1u);
  EXPECT_EQ(d->length, 0u);
  EXPECT_EQ(d->text[0], 0);
  rm_dstr(d);
  free_classifier(c, 0);
}

TEST_F(Classifiers, FileFormParts) {
  put_file("num", "one,1\ntwo,2\n");
  classifier_o* c = build_num_classifier("num");
  std::string bytes = written(c);
  EXPECT_EQ(word(bytes, 0), CLASSIFIER_TYPE);
  EXPECT_EQ(word(bytes, 1), 6u);
  EXPECT_EQ(word(bytes, 2), P_NONE);
  EXPECT_EQ(word(bytes, 3), LEXICON_TYPE);
  // Six part markers follow the version. The phrase dictionary comes first and is absent here, the
  // lexicon is second, and these last four words stand for the remaining absent parts.
  EXPECT_EQ(bytes.substr(bytes.size() - 16), u32s({P_NONE, P_NONE, P_NONE, P_NONE}));
  classifier_o* back = read_back(bytes);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->lex, nullptr);
  uint32_t out;
  EXPECT_EQ(lookup_lexicon("two", &out, back->lex), 2u);
  EXPECT_EQ(back->hm, nullptr);
  EXPECT_EQ(back->pct, nullptr);
  free_classifier(back, 0);
  free_classifier(c, 0);
  // Every marker wrong: every part absent, and reading goes on.
  back = read_back(u32s({CLASSIFIER_TYPE, 6, 1, 2, 3, 4, 5, 6}));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(!back->hm && !back->lex && !back->fso && !back->path_dic && !back->pct && !back->str);
  free_classifier(back, 0);
  // Version 2 reads an automaton and a path dictionary only.
  back = read_back(u32s({CLASSIFIER_TYPE, 2, P_NONE, P_NONE}));
  ASSERT_NE(back, nullptr);
  free_classifier(back, 0);
  ReportCapture capture;
  // 0 and 7 lie just outside the accepted versions, 1 to 6.
  for (uint32_t v : {0u, 7u}) {
    EXPECT_EQ(read_back(u32s({CLASSIFIER_TYPE, v})), nullptr);
    EXPECT_EQ(capture.last(), "Unknown file version.\n");
  }
  EXPECT_EQ(read_back(u32s({5, 6})), nullptr);
  EXPECT_EQ(capture.last(), "incorrect file type (5)\n");
  // A lexicon of version 3 inside: refused, the part left absent.
  back = read_back(u32s({CLASSIFIER_TYPE, 6, P_NONE, LEXICON_TYPE, LEXICON_TYPE, 3}));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->lex, nullptr);
  EXPECT_EQ(capture.reports().back().second, "Incorrect file type.");
  free_classifier(back, 0);
  // load_classifier checks the file's second word.
  put_file("x.cl", u32s({106, 99}));
  EXPECT_EQ(load_classifier("x.cl"), nullptr);
  EXPECT_EQ(capture.last(), "Unknown file type in x.cl.\n");
  EXPECT_EQ(load_classifier("nope.cl"), nullptr);
  EXPECT_EQ(capture.last(), "Cannot open nope.cl.\n");
}

TEST_F(Classifiers, VersionOneHoldsAnAutomaton) {
  ReportCapture capture;
  AT_L13* a = init_atl13(16);
  add_state_atl13(a);
  add_path_atl13(a, 0, "cat", 5);
  add_path_atl13(a, 0, "dog", 5);
  FSOBJECT* f = atl13_to_fso(a);
  ASSERT_NE(f, nullptr);
  vstream* vs = p_fopen("v1.bin", "wb");
  write_u32_fs(vs, CLASSIFIER_TYPE);
  write_u32_fs(vs, 1);
  // In version 1 the automaton follows the version word directly, with no marker in front.
  f->write(f, vs);
  p_fclose(vs);
  f->release(f, 0);
  vs = p_fopen("v1.bin", "rb");
  classifier_o* c = read_classifier(vs);
  p_fclose(vs);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->fso, nullptr) << capture.last();
  EXPECT_EQ(c->lex, nullptr);
  // Written back in version 6 with the automaton behind its marker, then
  // looked up by the tool.
  vs = p_fopen("fso.cl", "wb");
  // A .cl file needs these two head words before write_classifier adds its own type and version.
  // The v1.bin file above goes straight to read_classifier and so has none.
  write_head_fs(vs, 106, CLASSIFIER_TYPE);
  write_classifier(vs, c);
  p_fclose(vs);
  free_classifier(c, 0);
  put_file("in", "cat\nfish\n");
  result r = run(_classifier, {"_classifier", "-cl", "fso.cl"}, "in", "out");
  EXPECT_EQ(r.rc, 0) << r.err;
  // For an automaton the tool prints the stored value as it is, and 0 for a word not found.
  EXPECT_EQ(r.out, "cat: 5\nfish: 0\n");
}

TEST_F(Classifiers, BuildersPutTheCallbackBack) {
  ReportCapture capture;
  // This is the callback the capture has just installed. Builders must restore it on success and
  // also when the entry file cannot be opened, or later reports would miss the capture.
  p_error_fn before = p_error_callback();
  put_file("num", "a,1\nb,x\na,3\na,4\n");
  classifier_o* c = build_num_classifier("num");
  EXPECT_EQ(p_error_callback(), before);
  free_classifier(c, 0);
  EXPECT_EQ(build_num_classifier("missing"), nullptr);
  EXPECT_EQ(p_error_callback(), before);
  EXPECT_EQ(build_pct_classifier("missing"), nullptr);
  EXPECT_EQ(p_error_callback(), before);
  c = build_str_classifier("num", 1);
  EXPECT_EQ(p_error_callback(), before);
  free_classifier(c, 0);
  // Under the default callback an error in a number build is printed and
  // the build finishes; the default callback is back afterwards.
  p_set_error_callback(nullptr);
  uint32_t err_start = p_stderr()->file->size;
  classifier_log_request = 1;
  c = build_num_classifier("num");
  ASSERT_NE(c, nullptr);
  std::string err(p_stderr()->file->data + err_start, p_stderr()->file->size - err_start);
  EXPECT_NE(err.find("incompatible with the new one (5)"), std::string::npos) << err;
  EXPECT_EQ(p_error_callback(), p_catch);
  uint32_t out;
  // The key a is given 1, 3 and 4 in turn and ends with 3: the clashing last entry is reported and
  // does not replace the value.
  EXPECT_EQ(lookup_lexicon("a", &out, c->lex), 3u);
  free_classifier(c, 0);
  EXPECT_TRUE(exists("logex0"));
  EXPECT_TRUE(exists("log0"));
}

TEST_F(Classifiers, SpellerBuildRuns) {
  put_file("ff", "new/york,city\nnew/york/city,big city\nsan/francisco,bay\nnew,word\n");
  result r = run(_classifier, {"_classifier", "-with_strings", "-f", "ff", "-with_match"}, nullptr, "compound.cl");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string& cl = r.out;
  // Twenty bytes are five words: the file head (106 and the type), then the classifier's own type,
  // version 6 and the phrase dictionary's marker. Word 5 is the dictionary's own type word.
  EXPECT_EQ(cl.substr(0, 20), u32s({106, CLASSIFIER_TYPE, CLASSIFIER_TYPE, 6, HASH_MATCH_TYPE}));
  EXPECT_EQ(word(cl, 5), HASH_MATCH_TYPE);
  // The plain lexicon is among the four absent parts, because with -with_match it lives inside the
  // phrase dictionary. Searching from the end finds the string table even if similar words occur
  // in the dictionary's data.
  size_t str_at = cl.rfind(u32s({P_NONE, P_NONE, P_NONE, P_NONE, STR_TAB_TYPE, STR_TAB_TYPE, 1}));
  ASSERT_NE(str_at, std::string::npos);
  classifier_o* c = load_classifier("compound.cl");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->hm, nullptr);
  EXPECT_EQ(c->hm->lex->coder, c->coder);
  // match_info_cl decodes the information of every match back to back.
  iarr* w = init_iarr(4);
  iarr* ch = init_iarr(4);
  dstr* info = init_dstr(16);
  std::string seq = "new/york/city";
  EXPECT_EQ(match_info_cl(w, ch, info, seq.data(), 0, c, 0, 1, nullptr), 3u);
  // Each information keeps its closing zero byte: 5 + 5 + 9 = 19. The explicit length is needed
  // because a plain literal would stop at the first zero.
  EXPECT_EQ(std::string(info->text, info->length), std::string("word\0city\0big city\0", 19));
  rm_iarr(w);
  rm_iarr(ch);
  rm_dstr(info);
  free_classifier(c, 0);

  put_file("words", "new/york/city\nsan/francisco/bay\nold\n");
  r = run(_classifier, {"_classifier", "-match", "compound.cl", "-print"}, "words", "out");
  // The brackets hold the first and last word of a match, counted from 0 and inclusive, so [0-2]
  // covers new/york/city. A line without a match still gets its INPUT line under -print.
  EXPECT_EQ(r.out,
            "INPUT: new/york/city.\nmatch 0:[0-0],new: word\nmatch 1:[0-1],new/york: city\n"
            "match 2:[0-2],new/york/city: big city\nINPUT: san/francisco/bay.\n"
            "match 0:[0-1],san/francisco: bay\nINPUT: old.\n");
  // -longest wins over -shortest in either order, and options may stand before or after -match.
  for (auto args : {std::vector<std::string>{"_classifier", "-match", "compound.cl", "-shortest", "-longest"},
                    std::vector<std::string>{"_classifier", "-longest", "-match", "compound.cl", "-shortest"}}) {
    r = run(_classifier, args, "words", "out");
    EXPECT_EQ(r.out, "match 0:[0-2],new/york/city: big city\nmatch 0:[0-1],san/francisco: bay\n");
  }
  r = run(_classifier, {"_classifier", "-match", "compound.cl", "-no_simple_word", "-shortest"}, "words", "out");
  // Without single words the match "new" drops out, which makes new/york the shortest one left.
  EXPECT_EQ(r.out, "match 0:[0-1],new/york: city\nmatch 0:[0-1],san/francisco: bay\n");
  // A line of 1500 bytes without line end: its first 999 bytes only.
  put_file("long", "new/york/" + std::string(1491, 'x'));
  r = run(_classifier, {"_classifier", "-match", "compound.cl", "-print"}, "long", "out");
  // The 999 bytes kept are the 9 of "new/york/" and 990 of the x's. The other 501 bytes do not
  // come back as a second input line.
  EXPECT_EQ(r.out, "INPUT: new/york/" + std::string(990, 'x') + ".\nmatch 0:[0-0],new: word\n" +
                       "match 1:[0-1],new/york: city\n");
  // "-cl -strings" on the phrase dictionary's lexicon.
  put_file("keys", "new/york\nboston\n");
  r = run(_classifier, {"_classifier", "-cl", "compound.cl", "-strings"}, "keys", "out");
  // With -cl each line is looked up as one whole key; no phrases are searched for inside it.
  EXPECT_EQ(r.out, "new/york: city\nboston: OUT\n");

  // The other three runs, and what they write reads back.
  put_file("simple_freq.txt", "the,1000\nof,500\n");
  put_file("compound_freq.txt", "new/york,12\n");
  put_file("variations.txt", "colour,color\n");
  const std::vector<std::pair<std::vector<std::string>, const char*>> runs = {
      {{"_classifier", "-with_strings", "-f", "simple_freq.txt"}, "simple_freq.cl"},
      {{"_classifier", "-with_strings", "-f", "compound_freq.txt", "-op"}, "compound_freq.cl"},
      {{"_classifier", "-with_strings", "-f", "variations.txt", "-op"}, "variations.cl"},
  };
  for (auto& [args, name] : runs) {
    r = run(_classifier, args, nullptr, name);
    ASSERT_EQ(r.rc, 0) << r.err;
    classifier_o* back = load_classifier(name);
    ASSERT_NE(back, nullptr) << name;
    EXPECT_NE(back->lex, nullptr);
    // Without -with_match the entries go into a plain lexicon and no phrase dictionary is made.
    EXPECT_EQ(back->hm, nullptr);
    free_classifier(back, 0);
  }
  r = run(_classifier, {"_classifier", "-cl", "variations.cl", "-strings"}, "keys2", "out");
  put_file("keys2", "colour\n");
  r = run(_classifier, {"_classifier", "-cl", "variations.cl", "-strings"}, "keys2", "out");
  EXPECT_EQ(r.out, "colour: color\n");
}

TEST_F(Classifiers, ToolCommandLines) {
  result r = run(_classifier, {"_classifier", "-charsequ"}, nullptr, "out");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "_classifier: classifiers of words and phrases\n");
  r = run(_classifier, {"_classifier"}, nullptr, "out");
  EXPECT_EQ(r.rc, 0);
  r = run(_classifier, {"_classifier", "-with_strings"}, nullptr, "out");
  EXPECT_EQ(r.rc, -302);
  EXPECT_NE(r.err.find("No input file specified\n"), std::string::npos);
  // Options last: the value is missing.
  r = run(_classifier, {"_classifier", "-with_strings", "-f"}, nullptr, "out");
  EXPECT_EQ(r.rc, -302);
  EXPECT_NE(r.err.find("Insufficient number of arguments\n"), std::string::npos);
  r = run(_classifier, {"_classifier", "-match"}, nullptr, "out");
  // This message ends in a full stop and the one for a missing -f value does not, so the two
  // searches tell the cases apart.
  EXPECT_NE(r.err.find("Insufficient number of arguments.\n"), std::string::npos);
  r = run(_classifier, {"_classifier", "-h"}, nullptr, "out");
  EXPECT_EQ(r.rc, -302);
  EXPECT_EQ(r.out.substr(0, 20), "_classifier -with_st");
  // "-cl" on a classifier with none of the four parts prints 0.
  vstream* vs = p_fopen("empty.cl", "wb");
  write_head_fs(vs, 106, CLASSIFIER_TYPE);
  classifier_o* c = init_classifier_rec();
  write_classifier(vs, c);
  free_classifier(c, 0);
  p_fclose(vs);
  put_file("in", "a\nb\r\n");
  r = run(_classifier, {"_classifier", "-cl", "empty.cl"}, "in", "out");
  // Only the line feed is cut from an input line. A carriage return stays part of the key and is
  // printed with it.
  EXPECT_EQ(r.out, "a: 0\nb\r: 0\n");
  // A number classifier through -o, and -cl over it.
  put_file("nums", "one,1\ntwo,2\n");
  r = run(_classifier, {"_classifier", "-compounds4", "-f", "nums", "-o", "nums.cl"}, nullptr, nullptr);
  ASSERT_EQ(r.rc, 0) << r.err;
  put_file("in", "two\nthree\n");
  r = run(_classifier, {"_classifier", "-cl", "nums.cl"}, "in", "out");
  // For a number classifier the tool prints one more than the entry's number, so "two,2" shows as
  // 3, while a missing key shows as 0.
  EXPECT_EQ(r.out, "two: 3\nthree: 0\n");
  // Web addresses.
  put_file("urls", "http://example.org/docs,docs site\n");
  r = run(_classifier, {"_classifier", "-build_urls", "-f", "urls"}, nullptr, "urls.ucl");
  ASSERT_EQ(r.rc, 0) << r.err;
  put_file("in", "http://example.org/docs/page.html\nftp://other\n");
  r = run(_classifier, {"_classifier", "-run_urls", "urls.ucl"}, "in", "out");
  // An entry matches an address that continues below it: the stored address is found at the front
  // of the longer one, and /page.html is left over.
  EXPECT_EQ(r.out, "INPUT http://example.org/docs/page.html:match http://example.org/docs, info=docs site\n"
                   "INPUT ftp://other:No match.\n");
  dstr* d = init_dstr(8);
  norm_url_line(d, "a///b//c,x//y");
  // Each run of slashes before the comma loses one, so three become two and two become one. The
  // information after the comma is left untouched.
  EXPECT_STREQ(d->text, "a//b/c,x//y");
  rm_dstr(d);
}

// A classifier of one entry leaves most of its slots empty; its file reads
// back and finds that entry.
TEST_F(Classifiers, OneEntryReadsBack) {
  for (const char* text : {"the,1000\n", "x,1\n", "colour,color\n"}) {
    put_file("one.txt", text);
    result r = run(_classifier, {"_classifier", "-with_strings", "-f", "one.txt", "-op"}, nullptr, "one.cl");
    ASSERT_EQ(r.rc, 0) << r.err;
    // Created after the build, so it records only what loading reports. Empty slots must be read
    // without a single complaint.
    ReportCapture capture;
    classifier_o* back = load_classifier("one.cl");
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(capture.reports().empty()) << text << capture.last();
    ASSERT_NE(back->lex, nullptr) << text;
    std::string line(text);
    std::string key = line.substr(0, line.find(','));
    // The 2 taken off covers the comma and the line end. For "the,1000" with its line end that is
    // 9 - 3 - 2 = 4 characters from position 4, "1000".
    EXPECT_EQ(info_of(back, key.c_str()), line.substr(key.size() + 1, line.size() - key.size() - 2)) << text;
    EXPECT_EQ(info_of(back, "zzz"), "OUT");
    free_classifier(back, 0);
  }
}

}  // namespace

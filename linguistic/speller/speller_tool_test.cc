// _speller as the speller build and a user run it: the SPELLER made from
// its init file with the alphabet and the encoding, the compound matcher
// attached and carried through the SPELLER's file, the other modes and
// their messages, and the error callback given back after every run.
#include <gtest/gtest.h>

#include "fs_frame.h"
#include "p_track.h"
#include "report_capture.h"
#include "sp_bundle.h"
#include "speller_fixture.h"
#include "speller_tool.h"

namespace {

class SpellerTool : public SpellerBuild {
 protected:
  void SetUp() override {
    SpellerBuild::SetUp();
    write_speller_files(read_fixture("words30.txt"), {phase_costs::defaults()});
  }

  // "compound.cm" from the phrase entries, as the build makes it.
  static void make_matcher(const std::string& phrases) {
    put("phrases", phrases);
    result c = run(_classifier, {"_classifier", "-with_strings", "-f", "phrases", "-with_match"}, nullptr, "compound.cl");
    ASSERT_EQ(c.rc, 0) << c.err;
    result t = run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin");
    ASSERT_EQ(t.rc, 0) << t.err;
    result m = run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr,
                   "compound.cm");
    ASSERT_EQ(m.rc, 0) << m.err;
  }

  // The SPELLER of a tool's output file (header skipped), or NULL.
  static SPELLER* speller_of(const char* name) {
    SPELLER* s = nullptr;
    protect([&] {
      vstream* vs = p_fopen(name, "r");
      read_u32_fs(vs);
      if (read_u32_fs(vs) == T_SPELLER) s = read_speller(vs);
      end_cookie_fs(vs);
      p_fclose(vs);
    });
    return s;
  }
};

TEST_F(SpellerTool, MakeSpellerWritesTheHeaderAndTheSpeller) {
  result r = run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), T_SPELLER);
  EXPECT_EQ(word(r.out, 2), T_SPELLER);
  EXPECT_EQ(word(r.out, 3), 6u);
  SPELLER* s = speller_of("speller.s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->encoding, 3u);
  EXPECT_EQ(s->matcher, nullptr);
  EXPECT_EQ(s->cases, nullptr);
  EXPECT_EQ(suggest(s, "watr")[0], "water");
  rm_speller(s);
  // "-o" names the output instead of standard output
  r = run(_speller, {"_speller", "-o", "file.s", "-make_speller", "speller.ini"}, nullptr, "out");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(get("file.s"), get("speller.s"));
}

TEST_F(SpellerTool, MakeSpellerOptionsAndFailures) {
  put("alpha.txt", "A a\nB b\nE e\n");
  struct row {
    std::vector<std::string> args;
    int rc;
    std::string err;
    uint32_t encoding;
  };
  const std::vector<row> rows = {
      {{"-make_speller", "missing.ini"}, P_CAUGHT, "I can't open missing.ini in_spell.\n", 0},
      {{"-encoding", "latin1", "-make_speller", "speller.ini"}, 0, "", 3},
      {{"-encoding", "utf8", "-make_speller", "speller.ini"}, 0, "", 85},
      {{"-encoding", "klingon", "-make_speller", "speller.ini"}, 0, "Unknown character encoding: klingon\n", 3},
      {{"-make_speller"}, P_CAUGHT, "Insufficient number of arguments.\n_speller [-a | -h] [-i INIT_FILE].\n", 0},
      {{"-make_speller", "speller.ini", "-encoding"}, P_CAUGHT, "Insufficient number of arguments after -encoding.\n", 0},
      {{"-make_speller", "speller.ini", "-alpha"}, P_CAUGHT, "The option -alpha takes an extra argument.\n", 0},
      {{"-make_speller", "speller.ini", "-o"}, P_CAUGHT, "Insuffieicnt amount of arguments\n", 0},
      {{"-make_speller", "speller.ini", "-alpha", "nothing.txt"}, P_CAUGHT, "I can't open nothing.txt in _speller.\n", 0},
  };
  for (const row& w : rows) {
    std::vector<std::string> args = {"_speller"};
    args.insert(args.end(), w.args.begin(), w.args.end());
    result r = run(_speller, args, nullptr, "speller.s");
    EXPECT_EQ(r.rc, w.rc) << w.args[0] << " " << r.err;
    EXPECT_EQ(r.err.substr(0, w.err.size()), w.err) << w.args[0];
    if (w.rc != 0 || w.encoding == 0) continue;
    SPELLER* s = speller_of("speller.s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->encoding, w.encoding);
    rm_speller(s);
  }
  // the alphabet becomes the case table
  result r = run(_speller, {"_speller", "-make_speller", "speller.ini", "-alpha", "alpha.txt"}, nullptr, "speller.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  SPELLER* s = speller_of("speller.s");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->cases, nullptr);
  EXPECT_TRUE(is_all_upper_sp("ABE", s->cases));
  EXPECT_FALSE(is_all_upper_sp("ABc", s->cases));
  rm_speller(s);
}

TEST_F(SpellerTool, AddCompoundsAttachesTheMatcher) {
  make_matcher("great/house,GH\nyoung/people,YP\n");
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  result r = run(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s"}, nullptr, "context.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), T_SPELLER);
  SPELLER* s = speller_of("context.s");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->matcher, nullptr);
  EXPECT_EQ(s->restrict_context, 0u);
  iarr* words = init_iarr(8);
  iarr* chars = init_iarr(8);
  dstr* info = init_dstr(8);
  EXPECT_EQ(match_cl_matcher(words, chars, info, "a great house", 0, s->matcher), 1u);
  EXPECT_EQ(std::string(info->text), "GH");
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);
  // the file written again from what was read is the same file
  std::string again = bytes_of([&](vstream* vs) {
    write_head_fs(vs, 106, T_SPELLER);
    write_speller(vs, s);
  });
  EXPECT_EQ(again, r.out);
  rm_speller(s);

  r = run(_speller, {"_speller", "-restrict_context", "-add_compounds", "compound.cm", "-s", "speller.s"}, nullptr,
          "context.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  s = speller_of("context.s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->restrict_context, 1u);
  EXPECT_NE(s->matcher, nullptr);
  rm_speller(s);
}

TEST_F(SpellerTool, AddCompoundsFailures) {
  make_matcher("great/house,GH\n");
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  put("text.s", std::string("\x01\0\0\0\x07\0\0\0", 8));
  struct row {
    std::vector<std::string> args;
    int rc;
    std::string err;
  };
  const std::vector<row> rows = {
      {{"-add_compounds", "missing.cm", "-s", "speller.s"}, 0, ""},  // no matcher: nothing written
      {{"-add_compounds", "compound.cm"}, P_CAUGHT, "No speller specified\n"},
      {{"-add_compounds", "compound.cm", "-s", "none.s"}, P_CAUGHT, "I can't open none.s in _speller.\n"},
      {{"-add_compounds", "compound.cm", "-s", "text.s"}, P_CAUGHT,
       "File text.s is of incorrect type, should be SPELLER.\n"},
      {{"-s", "speller.s", "-add_compounds"}, P_CAUGHT, "Insufficient number of arguments.\n"},
      {{"-add_compounds", "compound.cm", "-s"}, P_CAUGHT, "The option -s in _speller takes an argument.\n"},
  };
  for (const row& w : rows) {
    std::vector<std::string> args = {"_speller"};
    args.insert(args.end(), w.args.begin(), w.args.end());
    result r = run(_speller, args, nullptr, "context.s");
    EXPECT_EQ(r.rc, w.rc) << w.args[1] << " " << r.err;
    EXPECT_EQ(r.err, w.err) << w.args[1];
    if (w.rc == 0) EXPECT_EQ(r.out, "");
  }
}

TEST_F(SpellerTool, SpellerFileWithADamagedMatcherGivesNone) {
  make_matcher("great/house,GH\n");
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  ASSERT_EQ(run(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s"}, nullptr, "context.s").rc, 0);
  std::string bytes = get("context.s");
  std::string plain = get("speller.s");
  // the matcher sits where the plain file has its 100000000
  size_t at = plain.size() - 16;
  ASSERT_EQ(word(plain, at / 4), FSO_NONE);
  ASSERT_EQ(word(bytes, at / 4), T_CL_MATCHER);
  ReportCapture reports;
  for (size_t cut : {at + 4, at + 8, at + 40, bytes.size() - 13}) {
    put("cut.s", bytes.substr(0, cut));
    SPELLER* s = speller_of("cut.s");
    EXPECT_EQ(s, nullptr) << cut;
    rm_speller(s);
  }
  std::string wrong = bytes;
  wrong[at + 4] ^= 1;  // the matcher's own type word
  put("wrong.s", wrong);
  EXPECT_EQ(speller_of("wrong.s"), nullptr);
}

TEST_F(SpellerTool, ProtocolWithTheContextStep) {
  make_matcher(read_fixture("context_phrases.txt"));
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  put("script", read_fixture("context.script"));
  // without a matcher every suggestion comes back
  result plain = run(_speller, {"_speller", "-a", "-s", "speller.s"}, "script");
  ASSERT_EQ(plain.rc, 0) << plain.err;
  EXPECT_EQ(plain.out, read_fixture("context_plain.transcript"));
  ASSERT_EQ(run(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s"}, nullptr, "context.s").rc, 0);
  result r = run(_speller, {"_speller", "-a", "-s", "context.s"}, "script");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, read_fixture("context.transcript"));
  ASSERT_EQ(run(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s", "-restrict_context"},
                nullptr, "restricted.s")
                .rc,
            0);
  r = run(_speller, {"_speller", "-s", "restricted.s"}, "script");  // the protocol is the default mode
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, read_fixture("context_restricted.transcript"));
}

TEST_F(SpellerTool, GivesTheErrorCallbackBack) {
  auto mine = [](uint32_t, const char*) {};
  p_set_error_callback(mine);
  const std::vector<std::vector<std::string>> runs = {
      {"_speller", "-make_speller", "speller.ini"},
      {"_speller", "-make_speller", "missing.ini"},
      {"_speller", "-h"},
      {"_speller", "-make_speller", "bad.ini"},  // an ERROR inside the reader ends the run
  };
  put("bad.ini", "a line without a tab\n");
  for (const auto& args : runs) {
    result r = run(_speller, args, nullptr, "speller.s");
    if (args.size() > 2 && args[2] == "bad.ini") EXPECT_EQ(r.err, "0 init_file: incorrect syntax on line \"a line without a tab\".\n");
    EXPECT_EQ(p_error_callback(), (p_error_fn)mine) << args[1];
  }
  p_set_error_callback(nullptr);
  run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s");
  EXPECT_EQ(p_error_callback(), (p_error_fn)p_catch);
}

}  // namespace

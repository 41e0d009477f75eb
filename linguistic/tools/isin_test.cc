// The membership tool on every input class it reads, its answer forms, the
// word-marking mode and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "tool_options.h"
#include "tools_fixture.h"

namespace {

using Isin = Tools;

// Runs the tool on small dictionaries made on the spot and compares its output byte for byte. The
// tests cover three stored forms of one word list, line ends and long lines, word marking,
// separators with the trace line, and the error messages. Each test writes its own input files
// through the fixture before it calls run.
TEST_F(Isin, CheckingDictionaryAnswers) {
  make_dir("checking.bin", "abc\nabd\n");
  make_dic("dic.a", "abc\nabd\n");
  run(_trst, {"_trst", "-tf"}, "dic.a", "dic.fso");
  // The input has a stored word, an unknown one, an empty line and "ab", which is only a prefix of
  // stored words. All three forms must give the same five answers, although they are searched by
  // different code.
  put("input_list.txt", "abc\nxyz\n\nab\nabd\n");
  for (const char* dic : {"checking.bin", "dic.a", "dic.fso"}) {
    result r = run(_isin, {"_isin", "-a", dic, "-p_string"}, "input_list.txt", "isin.out");
    EXPECT_EQ(r.rc, 0) << dic << r.err;
    EXPECT_EQ(r.out, "abc,5\nxyz,OUT\n,OUT\nab,OUT\nabd,5\n") << dic;
    r = run(_isin, {"_isin", "-aut", dic}, "input_list.txt", "isin.out");
    EXPECT_EQ(r.out, "5\nOUT\nOUT\nOUT\n5\n") << dic;
  }
}

TEST_F(Isin, LineEnds) {
  make_dir("checking.bin", "abc\n");
  struct {
    std::string in, want;
  } cases[] = {
      {"abc\nabc", "5\n"},                // the last piece without a newline gets no answer
      {"abc\r\n", "OUT\n"},               // only the newline is removed
      {std::string(1500, 'a') + "\nabc\n", "OUT\nOUT\nabc\n"},  // a long line answered in pieces
  };
  // The 1500 letters exceed the 1023-byte line limit and give two pieces, hence two OUT lines
  // before the 5 for abc.
  cases[2].want = "OUT\nOUT\n5\n";
  for (const auto& c : cases) {
    put("in", c.in);
    EXPECT_EQ(run(_isin, {"_isin", "-a", "checking.bin"}, "in", "out").out, c.want);
  }
}

TEST_F(Isin, WordMarking) {
  make_dic("big.a", "big\n");
  put("text", "Hello, big world\n");
  result r = run(_isin, {"_isin", "-emacs_1", "-aut", "big.a"}, "text", "out");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "*** _isin -emacs_1 v 0.091 ***\n* 7 10 \"big\":\n\n");
  r = run(_isin, {"_isin", "-emacs_1", "-aut", "big.a", "-in"}, "text", "out");
  EXPECT_EQ(r.out, "*** _isin -emacs_1 v 0.091 ***\n* 0 5 \"Hello\":\n* 11 16 \"world\":\n\n");
  // -in and -out set the same field, so the later one wins and the output equals that of the first
  // run.
  r = run(_isin, {"_isin", "-emacs_1", "-in", "-out", "-a", "big.a"}, "text", "out");  // -out: the default
  EXPECT_EQ(r.out, "*** _isin -emacs_1 v 0.091 ***\n* 7 10 \"big\":\n\n");
  // On another class the lines are looked up as usual.
  make_dir("big.bin", "big\n");
  put("text2", "big\n");
  // big.bin is not of the class that can be marked, so the line gets a plain value with no banner.
  EXPECT_EQ(run(_isin, {"_isin", "-emacs_1", "-a", "big.bin"}, "text2", "out").out, "5\n");
}

TEST_F(Isin, SeparatorsAndTheTraceLine) {
  make_dic("dic.a", "ab\n");
  run(_trst, {"_trst", "-tf"}, "dic.a", "dic.fso");
  put("in", "ab\n");
  result r = run(_isin, {"_isin", "-log", "-sep", ";", "|", "-trans", "dic.fso"}, "in", "out");
  // log_calls is global; resetting it keeps the trace line out of the error output of later tests.
  log_calls = 0;
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "5\n");
  // The trace shows both separators as given. The word "ab" needs three states: the start, one
  // after a and one after b.
  EXPECT_NE(r.err.find("** isin_fso(\"ab\",FSO(dim:1,states:3),;,|,BUFF) **\n"), std::string::npos) << r.err;
}

TEST_F(Isin, Failures) {
  make_dic("dic.a", "ab\n");
  // The length 8 is given because the string contains zero bytes. It makes two 32-bit words, of
  // which the second, the class, fits no branch of lookup_mode.
  put("odd", std::string("j\0\0\0\x39\x30\0\0", 8));
  put("in", "ab\n");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"_isin", "-p_string"}, "No automata specified.\n"},
      {{"_isin", "-a", "missing"}, "No automata specified.\n"},
      {{"_isin", "-a", "odd"}, "I cannot handle this structure\n"},
      {{"_isin", "-alph", "dic.a"}, "Unknown input file type.\n"},
      {{"_isin", "-a"}, "Missing argument after -a.\n"},
      {{"_isin", "-aut"}, "Missing argument after -aut.\n"},
      {{"_isin", "-trans"}, "Missing argument after -trans.\n"},
      {{"_isin", "-alph"}, "Missing argument after -alph.\n"},
      {{"_isin", "-a", "dic.a", "-sep", ";"}, "Missing argument after -sep.\n"},
      {{"_isin", "-a", "dic.a", "-sep"}, "Missing argument after -sep.\n"},
  };
  for (const auto& c : cases) {
    result r = run(_isin, c.args, "in", "out");
    EXPECT_EQ(r.rc, P_CAUGHT) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
    EXPECT_EQ(r.out, "");
  }
  result r = run(_isin, {"_isin"}, "in", "out");
  EXPECT_EQ(r.rc, P_CAUGHT);
  // 35 characters are the first usage line together with its newline.
  EXPECT_EQ(r.out.substr(0, 35), "_isin -aut AUT [-p_string]<IN >OUT\n");
  // -h wins even with a valid automaton named, because options are parsed before the file is
  // opened.
  EXPECT_EQ(run(_isin, {"_isin", "-a", "dic.a", "-h"}, "in", "out").out, r.out);
}

}  // namespace

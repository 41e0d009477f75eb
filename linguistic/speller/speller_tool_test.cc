// _speller as the speller build and a user run it: the SPELLER made from
// its init file with the alphabet and the encoding, the compound matcher
// attached and carried through the SPELLER's file, the other modes and
// their messages, and the error callback given back after every run.
#include <gtest/gtest.h>

#include "at_l13.h"
#include "fs_frame.h"
#include "lang_tokenizer.h"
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
    // Three tools in a row, each reading what the ones before it wrote: the classifier makes
    // compound.cl from the phrases, _tkize makes the tokenizer, and _cl_matcher joins the two. The
    // assertions end only this helper, not the test that called it.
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
    // An error reported by the reader leaves the block before s is set, so a damaged file gives
    // NULL and not an aborted test. A caller that gets a SPELLER has to free it.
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
  // The output begins with the family, then the type in the header, then the type again as the
  // first word of the object itself. read_speller starts at that third word.
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), T_SPELLER);
  EXPECT_EQ(word(r.out, 2), T_SPELLER);
  EXPECT_EQ(word(r.out, 3), 6u);
  SPELLER* s = speller_of("speller.s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->encoding, 3u);
  EXPECT_EQ(s->matcher, nullptr);
  EXPECT_EQ(s->cases, nullptr);
  // Reading the fields back is not enough: a search shows that the word list and the costs came
  // through the file as well.
  EXPECT_EQ(suggest(s, "watr")[0], "water");
  rm_speller(s);
  // "-o" names the output instead of standard output
  r = run(_speller, {"_speller", "-o", "file.s", "-make_speller", "speller.ini"}, nullptr, "out");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The same bytes must come out by either way, and nothing may leak to standard output when a
  // file is named.
  EXPECT_EQ(get("file.s"), get("speller.s"));
}

TEST_F(SpellerTool, MakeSpellerOptionsAndFailures) {
  put("alpha.txt", "A a\nB b\nE e\n");
  struct row {
    std::vector<std::string> args;
    int rc;
    std::string err;
    // 0 marks the rows where no SPELLER is to be read back. The klingon row expects the same 3 as
    // a run without the option: an unknown name is reported and the init file's encoding stays.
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
    // Only the beginning is compared, because the usage text printed for a missing argument goes
    // on for more lines than the row holds.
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
  // The three capitals are in the alphabet file. In the next check the small c has no capital
  // entry there, so one such letter is enough to make the answer false.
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
  // Without "-restrict_context" the switch must come through as 0, which the second half of this
  // test sets against 1.
  EXPECT_EQ(s->restrict_context, 0u);
  iarr* words = init_iarr(8);
  iarr* chars = init_iarr(8);
  dstr* info = init_dstr(8);
  // The matcher must work after its trip through the SPELLER's file: one match in the phrase, with
  // the info text that stood after the comma in the phrase list.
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
  // Equal bytes show that the reader drops nothing the writer needs and that both agree on the
  // order of the fields.
  EXPECT_EQ(again, r.out);
  rm_speller(s);

  // The switch stands before the mode option here and after it in the protocol test; the parse
  // collects it separately, so its place does not matter.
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
  // Eight bytes are a complete header of two words, 1 and 7. The file opens and reads without
  // trouble, so the refusal can only come from the type.
  put("text.s", std::string("\x01\0\0\0\x07\0\0\0", 8));
  struct row {
    std::vector<std::string> args;
    int rc;
    std::string err;
  };
  const std::vector<row> rows = {
      {{"-add_compounds", "missing.cm", "-s", "speller.s"}, 0, ""},  // no matcher: nothing written
      // a file that is no matcher: the loader's ERROR ends the run
      {{"-add_compounds", "speller.s", "-s", "speller.s"}, P_CAUGHT, "0 Unknwon file type n speller.s.\n"},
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
    // The whole text is compared here. In the row that ends in an ERROR, the 0 in front is the
    // error kind that the tool's reporter prints before the text.
    EXPECT_EQ(r.err, w.err) << w.args[1];
    // A missing matcher is a success that writes nothing at all, not even a header, so a caller
    // has to be ready for an empty output.
    if (w.rc == 0) { EXPECT_EQ(r.out, ""); }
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
  // The cuts fall right after the marker, after the matcher's own type, inside its data, and 13
  // bytes from the end. The last takes away the 12 closing bytes and one more, so the matcher
  // itself is short by a byte.
  for (size_t cut : {at + 4, at + 8, at + 40, bytes.size() - 13}) {
    put("cut.s", bytes.substr(0, cut));
    SPELLER* s = speller_of("cut.s");
    EXPECT_EQ(s, nullptr) << cut;
    rm_speller(s);
  }
  std::string wrong = bytes;
  // The marker before it stays right, so the reader does enter the matcher and has to refuse it by
  // the second type word.
  wrong[at + 4] ^= 1;  // the matcher's own type word
  put("wrong.s", wrong);
  EXPECT_EQ(speller_of("wrong.s"), nullptr);
}

TEST_F(SpellerTool, ProtocolWithTheContextStep) {
  make_matcher(read_fixture("context_phrases.txt"));
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  // The same script goes through all three SPELLERs, so the differences between the three
  // transcripts come from the matcher and the switch alone.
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
  // Without "-a" the mode stays kPlain, which ends in the same loop as kProtocol, so the output
  // has the form of the other transcripts.
  r = run(_speller, {"_speller", "-s", "restricted.s"}, "script");  // the protocol is the default mode
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, read_fixture("context_restricted.transcript"));
}

TEST_F(SpellerTool, UsageAndPlainModeFailures) {
  // "-h" stands first, so the parse ends before it sees the missing init file. The run gives 0 and
  // prints the usage to standard output.
  result r = run(_speller, {"_speller", "-h", "-make_speller", "missing.ini"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            "_speller [-a | -h] [-i INIT_FILE].\n_speller -score [-i INIT_FILE | -s SPELLER] <IN_FILE\n"
            "_speller -queries <IN >OUT\n");
  put("text.s", std::string("\x01\0\0\0\x07\0\0\0", 8));
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"-a"}, "No speller specified in _speller.\n"},
      {{"-a", "-s", "none.s"}, "I can't open none.s in _speller.\n"},
      {{"-score", "-i", "none.ini"}, "I can't open none.ini in _speller.\n"},
      {{"-a", "-s", "text.s"}, "File text.s is of incorrect type, should be SPELLER.\n"},
      {{"-a", "-i"}, "The option -i in _speller takes an argument.\n"},
      {{"-queries", "-s", "text.s"}, "Unknown file type in text.s.\n"},
      {{"-queries", "-s", "none.s"}, "I can't open none.s in _speller.\n"},
      {{"-make_thread_speller", "a"}, "Insufficient number of arguments.\n"},
      {{"-make_multi_speller", "2", "id", "english", "a", "0", "french", "b"}, "Insufficient number of arguments\n"},
      {{"-make_multi_speller"}, "Insufficient number of arguments.\n"},
      {{"-display"}, "Incorrect file type in _spell -display.\n"},
      {{"-set_germanic"}, "Unknown input type.\n"},
  };
  for (const auto& [words, err] : rows) {
    std::vector<std::string> args = {"_speller"};
    args.insert(args.end(), words.begin(), words.end());
    // The empty file serves as standard input. "-display" and "-set_germanic" need it: they read
    // their SPELLER from there and must refuse an input that ends at once.
    put("empty", "");
    r = run(_speller, args, "empty");
    // The same value is expected whether a mode gives up by itself or a reported error ends the
    // run, so the message is what tells the failures apart.
    EXPECT_EQ(r.rc, P_CAUGHT) << words[0];
    EXPECT_EQ(r.err, err) << words[0];
  }
}

TEST_F(SpellerTool, ScoringCountsCorrectAndFound) {
  // "wter" gives water, after and where in that order
  put("pairs", "wter\twater\n\nwter\t  after\n");
  put("empty", "");
  const std::string head = "wter:1\t1\t100000000.\nwter:0\t1\t100000000.\n--------- SUMMARY ---------\n";
  for (const std::vector<std::string>& source : {std::vector<std::string>{"-i", "speller.ini"},
                                                 std::vector<std::string>{"-s", "speller.s"}}) {
    // Made on each round, although only the "-s" round reads it. Both sources must score alike,
    // which shows that the stored SPELLER searches as the one fresh from the init file does.
    ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
    std::vector<std::string> args = {"_speller", "-score", source[0], source[1]};
    result r = run(_speller, args, "pairs");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, head + "NUMBER OF WORDS:2\nCORRECT : 50.000000%\nRECALL : 100.000000%\nAVERAGE_STATE_NB: 0\n")
        << source[0];
    r = run(_speller, args, "empty");
    // With no words there is nothing to divide by, so the summary has its own text in place of the
    // percentages.
    EXPECT_EQ(r.out, "--------- SUMMARY ---------\nNO INPUT WORD.\n");
  }
  // a line without its tab is an ERROR, which ends the run
  put("bad", "wter\twater\nwter water\n");
  result r = run(_speller, {"_speller", "-score", "-i", "speller.ini"}, "bad");
  EXPECT_EQ(r.rc, P_CAUGHT);
  // There are two line feeds at the end because the message brings one and the reporter adds
  // another.
  EXPECT_EQ(r.err, "0 incorrect syntax: \"wter water\" should contain two words separated by a tab\n\n");
}

TEST_F(SpellerTool, QueriesCorrectOnlyLongMostlyKnownQueries) {
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  // The last query ends in a carriage return as well; the expected text has none, since the line
  // is cut there before it is printed or split into tokens.
  put("queries", "great hous water\nthe great hous and water\nxq zv great hous\nnever after every morning\r\n");
  const std::string want =
      "QUERY: great hous water\n"                                         // three tokens: nothing more
      "QUERY: the great hous and water\n\n"                              // 2 of 5 known: no corrections
      "QUERY: xq zv great hous\n\n"                                      // 2 of 4 known
      "QUERY: never after every morning\n\n";                            // all known
  result r = run(_speller, {"_speller", "-queries", "-s", "speller.s"}, "queries");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, want);
  // at least 60 % known: each unknown token with its first correction
  put("queries", "great hous and water never\nnever after every mornin and\n");
  r = run(_speller, {"_speller", "-queries", "-s", "speller.s"}, "queries");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The positions count from 0 and include the last character: "hous" follows the six characters
  // of "great " and takes up 6 to 9.
  EXPECT_EQ(r.out,
            "QUERY: great hous and water never\nCORRECTION:hous (6,9) -> house,and (11,13) -> under,\n"
            "QUERY: never after every mornin and\nCORRECTION:mornin (18,23) -> morning,and (25,27) -> under,\n");
}

TEST_F(SpellerTool, DisplayAndGermanicReadStandardInput) {
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  result r = run(_speller, {"_speller", "-display"}, "speller.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string head = "SPELLER:\nmem: 100000000.\nSPELLER_CONTEXT:\nmaxstates: 50000.\nnb_phases: 1.\n";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_NE(r.out.find("PHASE 0:\n"), std::string::npos);
  // The last 30 characters are these two lines, 16 and 14 long, so the check also shows that
  // nothing is printed after them.
  EXPECT_EQ(r.out.substr(r.out.size() - 30), "uses_user_dic:0\nuses_ignore:0\n");
  r = run(_speller, {"_speller", "-set_germanic"}, "speller.s", "germanic.s");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The header has family 1 here, although the input was written with 106: the mode writes a new
  // header and does not copy the old one.
  EXPECT_EQ(word(r.out, 0), 1u);
  EXPECT_EQ(word(r.out, 1), T_SPELLER);
  SPELLER* s = speller_of("germanic.s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->germanic, 1u);
  rm_speller(s);
}

TEST_F(SpellerTool, AlphabetCopyAndByteMapsOfThePlainModes) {
  // The SPELLER is put in a directory of its own to show that the two tables are looked up beside
  // it, while the alphabet copy lands in the working directory.
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "dir/speller.s").rc, 0);
  put("alpha.txt", "A a\nW w\n");
  put("dir/local_ascii_tab", "224 Agrave\n");  // the local side's 0xE0 is the dictionary's a
  // Both tables name the same character, and that name joins them: byte 224 of the input is byte
  // 97 of the dictionary, so "w\xe0ter" is looked up as "water".
  put("dir/dic_ascii_tab", "97 Agrave\n");
  put("script", "wter\nw\xe0ter\n");
  result r = run(_speller, {"_speller", "-alpha", "alpha.txt", "-s", "dir/speller.s", "-d", "-a"}, "script");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(get("ffoo1"), "A a\nW w\n\n");
  EXPECT_EQ(speller_display, 1u);
  // The variable is global and outlives the run, so it is put back for the tests that follow in
  // the same process.
  speller_display = 0;
  // through the maps the second line reads "water" and is accepted
  EXPECT_EQ(r.out, "# PELMSPELL 97 VERSION 1.0\n\n|wter| 0 3\n\n\n");
}

TEST_F(SpellerTool, ThreadSpellerCombinesBundleAndDictionaryObject) {
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  make_dir("words.dir", "car\ncat\n");
  // The dictionary object below needs a transducer after its word list, and this small list is
  // turned into one by _mkdic.
  put("ins.list", "helo#,@@@l@\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-t", ",", "-f", "ins.list"}, nullptr, "ins.t").rc, 0);
  // the dictionary object's file from the tools' files: the word list and
  // the transducer of insertions, no second transducer, no split list
  auto u32 = [](uint32_t v) { return std::string((const char*)&v, 4); };
  // The word list goes in without its first 8 bytes, the transducer without its first 4. The word
  // this leaves in front of the transducer stands where an absent part has FSO_NONE, as the last
  // two places do.
  put("words.dic", u32(1) + u32(T_DIC_OBJECT) + u32(T_DIC_OBJECT) + u32(2) + get("words.dir").substr(8) +
                       get("ins.t").substr(4) + u32(FSO_NONE) + u32(FSO_NONE));
  result r = run(_speller, {"_speller", "-make_thread_speller", "speller.s", "words.dic", "-o", "ignored"}, nullptr,
                 "bundle.ss");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 1u);
  EXPECT_EQ(word(r.out, 1), T_SPELLER_BUNDLE);
  // This mode writes to standard output only, so the name given with "-o" must not appear as a
  // file.
  EXPECT_FALSE(exists("ignored"));
  put("bundle.b", r.out);
  speller_bundle* b = nullptr;
  protect([&] { b = load_speller_bundle("bundle.b"); });
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->speller, nullptr);
  ASSERT_NE(b->dic, nullptr);
  EXPECT_TRUE(is_dic_word("cat", b->dic->words));
  free_speller_bundle(b);
  // the query test takes a stored bundle as well
  put("queries", "car cat never aftr\n");
  r = run(_speller, {"_speller", "-queries", "-s", "bundle.b"}, "queries");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "QUERY: car cat never aftr\nCORRECTION:aftr (14,17) -> after,\n");
  // A SPELLER given in place of the dictionary object must end the run, and not give a bundle that
  // keeps its old dictionary.
  r = run(_speller, {"_speller", "-make_thread_speller", "speller.s", "speller.s"}, nullptr, "bundle.ss");
  EXPECT_EQ(r.rc, P_CAUGHT);
  r = run(_speller, {"_speller", "-make_thread_speller", "old.ss", "words.dic"}, nullptr, "bundle.ss");
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_EQ(r.err, "I can't open old.ss in _speller.\n");
}

TEST_F(SpellerTool, MultiSpellerFileLayout) {
  ASSERT_EQ(run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s").rc, 0);
  // The identifier is made by hand, with an automaton of a single path, so the test needs no
  // trained file for it.
  language_id* id = (language_id*)p_calloc(sizeof(language_id));
  AT_L13* a = init_atl13(4);
  add_path_atl13(a, 0, "en", 5);
  id->automaton = atl13_to_fso(a);
  id->automaton->ref_count++;
  vstream* vs = p_fopen("id.bin", "wb");
  write_head_fs(vs, 1, LANGUAGE_ID_TAG);
  write_language_id(vs, id);
  p_fclose(vs);
  // The 8 bytes of the header are dropped: inside the multi-language file the identifier stands
  // without one.
  std::string id_bytes = get("id.bin").substr(8);
  free_language_id(id);
  result r = run(_speller, {"_speller", "-make_multi_speller", "2", "id.bin", "french", "speller.s", "0", "english",
                            "speller.s", "speller.s"},
                 nullptr, "multi.ms");
  ASSERT_EQ(r.rc, 0) << r.err;
  std::string bundle;
  protect([&] {
    speller_bundle* b = load_speller_bundle("speller.s");
    // The expected bundle comes from loading and writing speller.s in the same way as the tool
    // does, so the comparison below is about the layout around the bundles and not about their
    // contents.
    bundle = bytes_of([b](vstream* out) { write_speller_bundle(out, b); });
    free_speller_bundle(b);
  });
  auto u32 = [](uint32_t v) { return std::string((const char*)&v, 4); };
  // French comes first with no second bundle, English next with one. The tail holds the codes 3
  // and 2, the index size 4 and the entries 0, 0, 1, 0: code 2 leads to position 1 and code 3 to
  // position 0.
  std::string want = u32(1) + u32(T_MULTI_SPELLER) + u32(T_MULTI_SPELLER) + u32(2) + u32(2) + id_bytes + bundle +
                     bundle + u32(FSO_NONE) + u32(T_SPELLER_BUNDLE) + bundle + u32(3) + u32(2) + u32(4) + u32(0) +
                     u32(0) + u32(1) + u32(0);
  ASSERT_GT(r.out.size(), want.size());
  EXPECT_EQ(r.out.substr(0, want.size()), want);
  // the default tokenizer closes the file
  tokenizer_o* t = get_specified_tokenizer_o(nullptr);
  // Only a tokenizer with a write method leaves its bytes in the file; without one FSO_NONE would
  // stand there and the comparison below would mean nothing.
  ASSERT_NE(t->write, nullptr);
  EXPECT_EQ(r.out.substr(want.size()), bytes_of([t](vstream* out) { t->write(t, out); }));
  t->release(t, 0);
  r = run(_speller, {"_speller", "-make_multi_speller", "1", "id.bin", "english", "speller.ss", "0"}, nullptr,
          "multi.ms");
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_EQ(r.err, "I can't open speller.ss in _speller.\n");
}

TEST_F(SpellerTool, GivesTheErrorCallbackBack) {
  // A lambda without captures turns into a plain function pointer, so it can be installed and
  // later compared by address.
  auto mine = [](uint32_t, const char*) {};
  p_set_error_callback(mine);
  // The runs end in different ways: a success, a refusal by the mode, an answered "-h" and an
  // error thrown out of the reader. The callback must be back after each of them.
  const std::vector<std::vector<std::string>> runs = {
      {"_speller", "-make_speller", "speller.ini"},
      {"_speller", "-make_speller", "missing.ini"},
      {"_speller", "-h"},
      {"_speller", "-make_speller", "bad.ini"},  // an ERROR inside the reader ends the run
  };
  put("bad.ini", "a line without a tab\n");
  for (const auto& args : runs) {
    result r = run(_speller, args, nullptr, "speller.s");
    // The size is tested first because the "-h" run has only two words and no args[2] to look at.
    if (args.size() > 2 && args[2] == "bad.ini") { EXPECT_EQ(r.err, "0 init_file: incorrect syntax on line \"a line without a tab\".\n"); }
    EXPECT_EQ(p_error_callback(), (p_error_fn)mine) << args[1];
  }
  p_set_error_callback(nullptr);
  run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s");
  // With no callback set, p_error_callback gives p_catch, so the scope saves that value and must
  // put the same one back.
  EXPECT_EQ(p_error_callback(), (p_error_fn)p_catch);
}

}  // namespace

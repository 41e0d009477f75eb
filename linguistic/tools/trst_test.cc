// The conversion tool: the checking dictionary's compression, the generic
// form both ways, the choice among conversion options and wrong inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "at_dir_13.h"
#include "fs_frame.h"
#include "fsa_fixture.h"
#include "tools_fixture.h"
#include "trst_rules.h"

namespace {

using Trst = Tools;

// Covers the class form end to end: the header words are checked one by one, then the same bytes
// are read back through the class reader to show that the body can be loaded as well as
// recognised.
TEST_F(Trst, CompressedCheckingDictionary) {
  make_dic("newc.a", "abc\nabd\nb\n");
  result r = run(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 486949u);
  EXPECT_EQ(word(r.out, 2), 486949u);  // the class form begins with its type
  EXPECT_EQ(word(r.out, 3), 2u);       // newest version while no date is set
  vstream* vs = p_fopen("checking.bin", "r");
  // These two reads consume words 0 and 1. The class reader must start at word 2, where the type
  // stands a second time as part of the body.
  read_u32_fs(vs);
  read_u32_fs(vs);
  AT_DIR_13* d = nullptr;
  ASSERT_EQ(protect([&] { d = read_at_dir_13(vs); }), 0);
  p_fclose(vs);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->props->tapes, 1u);
  free_at_dir_13(d);

  // An older layout by the compatibility date.
  r = run(_trst, {"_trst", "-compatibility_date", "20040101", "-at_l13_at_dir_13", "-f", "newc.a", "-o", "old.bin"},
          nullptr, nullptr);
  EXPECT_EQ(r.rc, 0);
  // Word 3 is the layout version: 1 under the date 20040101, against 2 above with no date.
  EXPECT_EQ(word(get("old.bin"), 3), 1u);
  // The date is put back to 0, the unset state, so that later conversions in this process write
  // the newest version again.
  compatibility_date = 0;
}

TEST_F(Trst, GenericFormBothWays) {
  make_dic("dic.a", "x\ny\n");
  result r = run(_trst, {"_trst", "-tf"}, "dic.a", "dic.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 543u);
  // Word 1 marks the generic form whatever it wraps, and word 2 carries the type of the wrapped
  // object: 24 for this dictionary, 486949 for the directory below.
  EXPECT_EQ(word(r.out, 2), 24u);
  EXPECT_EQ(run(_trst, {"_trst", "-to_fso"}, "dic.a", "dic2.fso").out, r.out);  // -tf and -to_fso alike

  r = run(_trst, {"_trst", "-from_fso"}, "dic.fso", "back.a");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, get("dic.a"));  // the same object in its own form

  r = run(_trst, {"_trst", "-from_fso"}, "dic.a", "none");  // not generic: nothing
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");

  make_dir("dic.dir", "x\n");
  r = run(_trst, {"_trst", "-tf"}, "dic.dir", "dir.fso");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 486949u);
}

// These runs end quietly: return code 0 and both streams empty. A caller can tell that nothing was
// converted only from the empty output, not from the code.
TEST_F(Trst, OptionsThatConvertNothing) {
  make_dic("dic.a", "x\n");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"_trst", "-f", "dic.a"},
           {"_trst", "-at_l12_at_lt12", "-f", "dic.a"},  // the usage text's spelling is no option
           {"_trst", "-to_pdt_l44", "-f", "dic.a"},      // only generic inputs
           {"_trst", "-at_l13_at_l44", "-f", "dic.fso"},
       }) {
    // Only the last row reads dic.fso, so it is made just before that run. The length 8 is passed
    // because the bytes include NULs, at which a plain C string would end.
    if (args[1] == "-at_l13_at_l44") put("dic.fso", std::string("j\0\0\0\x1f\2\0\0", 8));
    result r = run(_trst, args);
    EXPECT_EQ(r.rc, 0) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(r.err, "") << args[1];
  }
}

// The tool's own order decides, not the order of the words on the command line: -tf stands second
// here, yet word 1 is 543 and not 486949.
TEST_F(Trst, FirstConversionInOrderApplies) {
  make_dic("dic.a", "x\n");
  // -at_l13_at_dir_13 comes after -tf in the order: the generic form is written.
  result r = run(_trst, {"_trst", "-at_l13_at_dir_13", "-tf", "-f", "dic.a"});
  EXPECT_EQ(word(r.out, 1), 543u);
  // -mul_l4_tr_l143 with 2 then -o keeps its default bands and still applies.
  r = run(_trst, {"_trst", "-mul_l4_tr_l143", "2", "-o", "x", "-f", "dic.a"}, nullptr, nullptr);
  // The message proves that the conversion was chosen: dic.a is no MUL_L4, and with no conversion
  // in force the run would have been silent.
  EXPECT_EQ(r.err, "The input should be of type MUL_L4\n");
}

TEST_F(Trst, WrongInputs) {
  make_dic("dic.a", "x\n");
  put("odd", std::string("j\0\0\0\x39\x30\0\0", 8));  // type 12345
  // The rows that name dic.fso need this generic copy, so it must be made before the loop.
  run(_trst, {"_trst", "-tf"}, "dic.a", "dic.fso");
  struct {
    std::vector<std::string> args;
    // Null when the row names its file with -f instead of using standard input.
    const char* in;
    std::string err;
  } cases[] = {
      {{"_trst", "-mul_l4_tr_l143"}, "dic.a", "The input should be of type MUL_L4\n"},
      {{"_trst", "-at_l13_at_dir_13"}, "dic.fso", "Unknown input file type.\n"},
      {{"_trst", "-at_l13_at_tab_l13"}, "dic.fso", "Unknown input file type.\n"},
      {{"_trst", "-tr_l143_tr_lt113"}, "dic.a", "I don't know how to transform this structure.\n"},
      {{"_trst", "-tr_l143_tr_lt114"}, "dic.fso", "I don't know this structure.\n"},
      {{"_trst", "-tr_l143_tr_d143"}, "dic.a", "I don't know this structure.\n"},
      {{"_trst", "-fso_to_at_lt14"}, "dic.a", "Input file must be an FSOBJECT.\n"},
      {{"_trst", "-fso_to_at_lt44"}, "dic.a", "Input file must be an FSOBJECT.\n"},
      {{"_trst", "-fso_to_mul_dir_4", "3"}, "dic.a", "Unknown input file type.\n"},
      {{"_trst", "-tf"}, "odd", "I don't know how to handle this structure. (12345)\n"},
      {{"_trst", "-tf", "-f", "missing"}, nullptr, "Can't open file: missing\n"},
      {{"_trst", "-fso_to_mul_dir_4"}, "dic.a", "Missing argument in _trst.\n"},
      {{"_trst", "-tf", "-f"}, "dic.a", "Missing argument after -f.\n"},
      {{"_trst", "-tf", "-o"}, "dic.a", "Missing argument after -o.\n"},
      {{"_trst", "-at_l13_at_lt12"}, "dic.fso", "ERROR: Input file should be of type AT_L13.\n\n"},
  };
  for (const auto& c : cases) {
    result r = run(_trst, c.args, c.in, "out");
    EXPECT_EQ(r.rc, P_CAUGHT) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
    // A refused input leaves no partial output behind.
    EXPECT_EQ(r.out, "") << c.args[1];
  }
}

TEST_F(Trst, UsageText) {
  result r = run(_trst, {"_trst"});
  EXPECT_EQ(r.rc, 0);
  // 36 is the length of the first usage line with its newline, so this pins which line comes
  // first.
  EXPECT_EQ(r.out.substr(0, 36), "_trst -tr_l143_tr_lt113 [-o OUT]<IN\n");
  EXPECT_NE(r.out.find("_trst -at_l12_at_lt12 [-o OUT]<IN\n"), std::string::npos);
  // -h wins even after a valid conversion option, and no input is needed.
  EXPECT_EQ(run(_trst, {"_trst", "-tf", "-h"}).out, r.out);
}

TEST_F(Trst, CompactFormSizeRule) {
  // Neither count reaches the limit alone; their sum, 16777215 + 1 = 16777216, does.
  EXPECT_EQ(trst_needs_lt114(16777215, 1), 1u);  // exactly 2^24: the larger form
  EXPECT_EQ(trst_needs_lt114(16777215, 0), 0u);
  // 1 + 16777214 = 16777215, one below the limit, so the compact form still serves.
  EXPECT_EQ(trst_needs_lt114(1, 16777214), 0u);
  EXPECT_EQ(trst_needs_lt114(4000000000u, 4000000000u), 1u);  // no wrap-around
}

}  // namespace

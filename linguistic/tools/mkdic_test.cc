// The dictionary builder as the speller build runs it, its option pass and
// its failures.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "fsa_fixture.h"
#include "tools_fixture.h"
#include "word_lists.h"

namespace {

using Mkdic = Tools;

// The words of an AT_L13 file written by a tool: header, then the class form.
std::map<std::string, uint32_t> words_of(const char* name) {
  // The map stays empty when the file cannot be opened or its automaton cannot be read, so a
  // caller sees a failure as a mismatch with the words it wants.
  std::map<std::string, uint32_t> words;
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return words;
  // These two words must be consumed first, because read_atl13 starts at the class form. They are
  // the ones CheckingDictionary compares with 106 and 24.
  read_u32_fs(vs);
  read_u32_fs(vs);
  AT_L13* a = nullptr;
  // An error raised while reading ends inside protect, so the stream is still closed and a stays
  // null.
  protect([&] { a = read_atl13(vs); });
  p_fclose(vs);
  if (a == nullptr) return words;
  words = language(a);
  free_atl13(a);
  return words;
}

TEST_F(Mkdic, CheckingDictionary) {
  using words = std::map<std::string, uint32_t>;
  struct {
    std::vector<std::string> options;
    std::string list;
    // A word's value is its number plus one: "abc,3" gives 4 and "abd,0" gives 1, so number 0
    // still differs from 0. With -no_num each listed word gets 5.
    words want;
  } cases[] = {
      {{"-no_num"}, "abc\nabd\n", {{"abc", 5}, {"abd", 5}}},
      {{}, "abc,3\nabd,0\n", {{"abc", 4}, {"abd", 1}}},
      {{"-no_num"}, "abc\r\n\r\nabd", {{"abc", 5}}},  // CR LF; a last line without LF is not read
      {{"-sep1", ";"}, "a\\cb;7\n", {{"a,b", 8}}},             // an escaped comma in the key
  };
  for (const auto& c : cases) {
    put("input_checking.txt", c.list);
    std::vector<std::string> args = {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt"};
    // The options go last and in order, so "-sep1" is directly followed by its ";".
    args.insert(args.end(), c.options.begin(), c.options.end());
    result r = run(_mkdic, args, nullptr, "newc.a");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 0), 106u);
    EXPECT_EQ(word(r.out, 1), 24u);
    EXPECT_EQ(words_of("newc.a"), c.want) << c.list;
  }
  // Standard input and the -o file.
  put("list", "zz\n");
  // Without -f the words come from "list" as standard input, and -o names the result, so no output
  // file is passed to run.
  EXPECT_EQ(run(_mkdic, {"_mkdic", "-dicnum_aut", "-no_num", "-o", "dic.a"}, "list", nullptr).rc, 0);
  EXPECT_EQ(words_of("dic.a"), (words{{"zz", 5}}));
}

TEST_F(Mkdic, NoModeWritesNothing) {
  put("list", "abc\n");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"_mkdic", "-f", "list"},
           {"_mkdic", "-create_dico_code", "-f", "list"},
           {"_mkdic", "-unfact_sorted_dic", "list", "x"},
           {"_mkdic", "-save_ram", "whatever"},
       }) {
    // "list" is also given as standard input, so an empty output cannot be put down to a lack of
    // words.
    result r = run(_mkdic, args, "list", "out");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Mkdic, UsageText) {
  result alone = run(_mkdic, {"_mkdic"});
  EXPECT_EQ(alone.rc, 0);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(alone.out.rfind("_mkdic -dicnum_aut -f KEY_NUM [-no_num] [-unicode] [-o DICO]\n_mkdic -incmin", 0), 0u);
  EXPECT_NE(alone.out.find("\n\tfor a dictionary that looks like:\n\t\ta:-/a:h/h:s/s:0\n"), std::string::npos);
  // 83 is the length of the last line with its newline; a change to that text must change the
  // number too.
  EXPECT_EQ(alone.out.substr(alone.out.size() - 83),
            "NOTE THE CHANGE OF OPTION IN -trans: USE -aligned to retain the old configuration.\n");
  result help = run(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "nothing", "-h"});
  EXPECT_EQ(help.rc, 0);
  EXPECT_EQ(help.out, alone.out);
  EXPECT_EQ(help.err, "");  // nothing was opened
}

TEST_F(Mkdic, MissingValues) {
  // Each option is the last argument, so nothing is left to serve as its value.
  for (const char* option : {"-f", "-o", "-sep1", "-sep2", "-trans", "-t", "-dim", "-seplab", "-epsi", "-app_trans"}) {
    result r = run(_mkdic, {"_mkdic", "-dicnum_aut", option});
    EXPECT_EQ(r.rc, P_CAUGHT) << option;
    EXPECT_EQ(r.err, std::string("Missing argument after ") + option + ".\n");
    EXPECT_EQ(r.out, "");
  }
  result r = run(_mkdic, {"_mkdic", "-nc", "-sep_entry_info"});
  EXPECT_EQ(r.err, "Missing argument after -sep_entry_info in _mkdic.\n");
  EXPECT_EQ(r.rc, P_CAUGHT);
}

TEST_F(Mkdic, Failures) {
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"_mkdic", "-dicnum_aut", "-f", "missing"}, "missing: cannot open file\n"},
      {{"_mkdic", "-trans", ",", "-dim", "0", "-f", "list"}, "ERROR: The dimension has to be strictly positive\n"},
      {{"_mkdic", "-t", ","}, "ERROR: An input file should be specified\n"},
      {{"_mkdic", "-t", ",", "-f", "missing"}, "I can't open missing\n"},
  };
  // The file has to exist so that the "-dim 0" case fails on the dimension and not on opening its
  // input.
  put("list", "a\n");
  for (const auto& c : cases) {
    result r = run(_mkdic, c.args);
    EXPECT_EQ(r.rc, P_CAUGHT) << c.args[1];
    // Only the start of the error text is compared, so more text may follow the expected message.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
}

TEST_F(Mkdic, TextLists) {
  // The text modes hand standard input to their builders unchanged.
  std::string list = "a,x\na,y\nb,z\n";
  put("list", list);
  result r = run(_mkdic, {"_mkdic", "-fact"}, "list", "out");
  EXPECT_EQ(r.rc, 0);
  vstream* in = p_fopen("list", "r");
  vstream* out = p_fopen("direct", "w");
  // A direct call to the builder on the same input gives the reference that the tool's output must
  // equal.
  ASSERT_EQ(protect([&] { mk_fact_list(out, in); }), 0);
  p_fclose(in);
  p_fclose(out);
  EXPECT_EQ(r.out, get("direct"));
  // Two empty outputs would also compare equal, so this shows that something was written.
  EXPECT_NE(r.out, "");

  put("pairs", "walked,walk\n");
  r = run(_mkdic, {"_mkdic", "-can_diff"}, "pairs", "out");
  EXPECT_EQ(r.rc, 0);
  in = p_fopen("pairs", "r");
  out = p_fopen("direct", "w");
  // The tool ran without separator options, so this comparison also pins ',' and '.' as what it
  // uses by default.
  ASSERT_EQ(protect([&] { mk_can_diff_list(out, in, ',', '.'); }), 0);
  p_fclose(in);
  p_fclose(out);
  EXPECT_EQ(r.out, get("direct"));
}

}  // namespace

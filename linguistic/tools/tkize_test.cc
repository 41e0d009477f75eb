// _tkize: the speller build's UTF-8 tokenizer file, listings, missing
// values, unknown encodings, rule-automaton files built and changed.
#include <gtest/gtest.h>

#include <string>

#include "aut_tokenizer.h"
#include "tokenizer_o.h"
#include "tools_fixture.h"

namespace {

class Tkize : public Tools {};

TEST_F(Tkize, Utf8TokenizerFile) {
  result r = run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin");
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_EQ(r.out.size(), 284u);
  EXPECT_EQ(r.out.substr(0, 8), std::string("\x01\x00\x00\x00\xC9\x61\x87\x00", 8));
  tokenizer_o* t = load_tokenizer_o("utf8_tkzo.bin");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type_id, TKZ_CHARSET);
  t->release(t, 0);
}

TEST_F(Tkize, ListingsAndForms) {
  put("in.txt", "ab cd\nef\n");
  result plain = run(_tkize, {"_tkize"}, "in.txt");
  ASSERT_EQ(plain.rc, 0) << plain.err;
  EXPECT_NE(plain.out.find("ab/cd"), std::string::npos) << plain.out;
  result unknown = run(_tkize, {"_tkize", "-output_type", "SIDEWAYS"}, "in.txt");
  EXPECT_EQ(unknown.out, plain.out);
  result one = run(_tkize, {"_tkize", "-output_type", "ONE_PER_LINE"}, "in.txt");
  EXPECT_EQ(one.out, "ab\ncd\nef\n");
  put("list.txt", "in.txt\n");
  result files = run(_tkize, {"_tkize", "-files", "list.txt"});
  EXPECT_EQ(files.out, "ab/cd/ef/");
  put("bad.txt", "nowhere.txt\n");
  result missing = run(_tkize, {"_tkize", "-files", "bad.txt"});
  EXPECT_EQ(missing.rc, P_CAUGHT);
  EXPECT_EQ(missing.err, "nowhere.txt: cannot open file\n");
}

TEST_F(Tkize, MissingValuesAndUnknownEncoding) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"_tkize", "-build_aut_tkzo"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-build_compound_aut_tkzo", "c.txt"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-add_contractions", "t.bin"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-output_type"}, "-output_type takes an extra argument\n"},
      {{"_tkize", "-buff_length"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-encoding", "no-such-code"}, "Unknown encoding\n"},
  };
  for (auto& [args, message] : cases) {
    result r = run(_tkize, args);
    EXPECT_EQ(r.rc, P_CAUGHT) << args[1];
    EXPECT_EQ(r.err, message) << args[1];
  }
  for (const char* mode : {"-extract_case_semantic", "-set_glue_dashes"}) {
    result r = run(_tkize, {"_tkize", mode}, nullptr, "nothing.bin");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Tkize, RuleAutomatonFilesBuiltAndChanged) {
  put("rules.txt", "[a-z']+,1\n[0-9]+,2\n");
  result b = run(_tkize, {"_tkize", "-build_aut_tkzo", "rules.txt"}, nullptr, "aut.bin");
  ASSERT_EQ(b.rc, 0) << b.err;
  EXPECT_EQ(word(b.out, 1), TKZ_FILE_TAG);
  EXPECT_EQ(word(b.out, 2), TKZ_RULE_AUT);
  put("contr.txt", "don't:do/not:2\n");
  result c = run(_tkize, {"_tkize", "-add_contractions", "aut.bin", "contr.txt"}, nullptr, "aut2.bin");
  ASSERT_EQ(c.rc, 0) << c.err;
  put("in.txt", "don't 42\n");
  result l = run(_tkize, {"_tkize", "-set_tkize_type", "BINARY=aut2.bin", "-output_type", "WITH_SLASH"}, "in.txt");
  ASSERT_EQ(l.rc, 0) << l.err;
  EXPECT_NE(l.out.find("do/not/42"), std::string::npos) << l.out;
  put("comp.txt", "new york:7:CITY\n");
  result k = run(_tkize, {"_tkize", "-build_compound_aut_tkzo", "rules.txt", "comp.txt"}, nullptr, "comp.bin");
  ASSERT_EQ(k.rc, 0) << k.err;
  tokenizer_o* t = load_tokenizer_o("comp.bin");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(((aut_tokenizer*)t->implementation)->compounds, nullptr);
  EXPECT_EQ(((aut_tokenizer*)t->implementation)->main->type_id, T_AT_DIR_13);
  t->release(t, 0);
}

}  // namespace

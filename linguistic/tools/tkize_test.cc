// _tkize: the speller build's UTF-8 tokenizer file, the usage text and
// later modes, listings, missing values, unknown encodings, rule-automaton
// files built and changed, built
// from a cp1252 configuration through a character map, and built with
// trailing-context rules.
#include <gtest/gtest.h>

#include <string>

#include "aut_tokenizer.h"
#include "encoding.h"
#include "tokenizer_o.h"
#include "tools_fixture.h"

namespace {

class Tkize : public Tools {
 protected:
  static std::string u32(uint32_t v) { return std::string((const char*)&v, 4); }
  // A character map holding only the cp1252 table (a few of its bytes
  // 128-159 besides the Latin-1 range); every other table is empty.
  static std::string cp1252_chmap() {
    std::string f = u32(0) + u32(CHMAP_MAGIC) + u32(CHMAP_MAGIC) + u32(2);
    for (int k = 0; k < 12; k++)
      f += u32(CHMAP_PAIR_MAGIC) + u32(1) + u32(CHMAP_TABLE_MAGIC) + u32(1) + std::string(131072, '\0') + u32(0);
    f += std::string(3 * 65536 * 8, '\0');
    f += u32(0);  // no ISO-8859 tables
    std::string to_code;
    for (uint32_t b = 0; b < 256; b++) {
      uint32_t c = b < 0x80 || b >= 0xA0 ? b : b == 0x80 ? 0x20AC : b == 0x8A ? 0x160 : b == 0x9A ? 0x161 : 0;
      to_code += std::string{(char)(c & 0xFF), (char)(c >> 8)};
    }
    const uint32_t slot_1252 = 12;
    for (uint32_t i = 0; i < CHMAP_CODE_PAGES + 2; i++)
      f += i != slot_1252 ? u32(0)
                          : u32(CHMAP_SINGLE_MAGIC) + u32(CHMAP_SINGLE_MAGIC) + u32(1) + to_code + u32(0) + u32(0) + u32(0);
    return f;
  }
  static std::string listed(const char* tokenizer_file, const std::string& text) {
    put("text.txt", text + "\n");
    std::string spec = std::string("BINARY=") + tokenizer_file;
    result r = run(_tkize, {"_tkize", "-set_tkize_type", spec, "-output_type", "ONE_PER_LINE_WITH_TYPE"}, "text.txt");
    EXPECT_EQ(r.rc, 0) << r.err;
    return r.out;
  }
};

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
      {{"_tkize", "-files"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-encoding"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-add_known_token_types", "t.bin"}, "Insufficient number of arguments.\n"},
      {{"_tkize", "-add_normalizer_fso"}, "Insufficient number of arguments.\n"},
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

// A "#MAP:" line rewrites its byte's labels into the bytes of its text,
// each one an alternative: "x" is no longer a word byte, "1" and "2" are.
TEST_F(Tkize, MapLinesRewriteLabels) {
  put("rules.txt", "#MAP:x 12\n[x]+,1\n[a-w]+,2\n");
  result b = run(_tkize, {"_tkize", "-build_aut_tkzo", "rules.txt"}, nullptr, "map.bin");
  ASSERT_EQ(b.rc, 0) << b.err;
  EXPECT_EQ(listed("map.bin", "x 2112 ab"), "token: \"2112\" (1)\ntoken: \"ab\" (2)\n");
}

// A cp1252 configuration built with -encoding and -chmap: the automaton's
// labels are rewritten into UTF-8, so UTF-8 text finds the words and the
// configuration's own bytes no longer do.
TEST_F(Tkize, CharacterMapRewritesLabelsIntoUtf8) {
  put("chmap.bin", cp1252_chmap());
  put("rules.txt", "[a-z\xE9\x80\x8A\x9A]+,1\n[0-9]+,2\n");
  result b = run(_tkize, {"_tkize", "-build_aut_tkzo", "rules.txt", "-encoding", "cp1252", "-chmap", "chmap.bin"},
                 nullptr, "utf8.bin");
  ASSERT_EQ(b.rc, 0) << b.err;
  tokenizer_o* t = load_tokenizer_o("utf8.bin");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(((aut_tokenizer*)t->implementation)->main->type_id, T_AT_DIR_13);
  t->release(t, 0);
  EXPECT_EQ(listed("utf8.bin", "caf\xC3\xA9 \xE2\x82\xAC" "5 \xC5\xA0\xC5\xA1x"),
            "token: \"caf\xC3\xA9\" (1)\ntoken: \"\xE2\x82\xAC\" (1)\ntoken: \"5\" (2)\n"
            "token: \"\xC5\xA0\xC5\xA1x\" (1)\n");
  EXPECT_EQ(listed("utf8.bin", "caf\xE9"), "token: \"caf\" (1)\n");
  // Without the map the labels stay the configuration's bytes, whatever
  // the encoding; UTF-8 is left as it is even with the map.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"-encoding", "cp1252"}, std::vector<std::string>{"-encoding", "utf8", "-chmap", "chmap.bin"}}) {
    std::vector<std::string> args = {"_tkize", "-build_aut_tkzo", "rules.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    result same = run(_tkize, args, nullptr, "same.bin");
    ASSERT_EQ(same.rc, 0) << same.err;
    EXPECT_EQ(listed("same.bin", "caf\xE9"), "token: \"caf\xE9\" (1)\n") << extra[1];
  }
  result missing = run(_tkize, {"_tkize", "-build_aut_tkzo", "rules.txt", "-chmap"});
  EXPECT_EQ(missing.rc, P_CAUGHT);
  EXPECT_EQ(missing.err, "Insufficient number of arguments.\n");
}

// -lookahead reads trailing-context rules: "ab" is its own token before a
// digit; without the option the same line is no rule of that kind.
TEST_F(Tkize, LookaheadBuildsTrailingContext) {
  put("trail.txt", "ab,TRAIL,[0-9],3\n[a-z]+,1\n[0-9]+,2\n");
  result b = run(_tkize, {"_tkize", "-build_aut_tkzo", "trail.txt", "-lookahead"}, nullptr, "trail.bin");
  ASSERT_EQ(b.rc, 0) << b.err;
  EXPECT_EQ(word(b.out, 5), 1u);  // lookahead
  EXPECT_EQ(word(b.out, 6), 4u);  // marker label
  EXPECT_EQ(listed("trail.bin", "ab1 abc"), "token: \"ab\" (3)\ntoken: \"1\" (2)\ntoken: \"abc\" (1)\n");
  put("plain.txt", "[a-z]+,1\n[0-9]+,2\n");
  result p = run(_tkize, {"_tkize", "-build_aut_tkzo", "plain.txt"}, nullptr, "plain.bin");
  ASSERT_EQ(p.rc, 0) << p.err;
  EXPECT_EQ(word(p.out, 5), 0u);
  EXPECT_EQ(listed("plain.bin", "ab1 abc"), "token: \"ab\" (1)\ntoken: \"1\" (2)\ntoken: \"abc\" (1)\n");
}

TEST_F(Tkize, UsageAndLaterModes) {
  result help = run(_tkize, {"_tkize", "-write_utf8_tkzo", "-h"});
  EXPECT_EQ(help.rc, P_CAUGHT);
  EXPECT_EQ(help.out,
            "_tkize [-set_tkize_type TK_TYPE-OPTIONS] [-output_type OUT_TYPE] [-buff_length N] [-files FILE_LIST] <IN\n"
            "TK_TYPE-OPTIONS: DEFAULT, CHARSET-[CHARLIST], FCHARSET-[filename]SEPSET-[SEPLIST],BINARY=[filename],"
            "LANGUAGE=[language]\n"
            "OUT_TYPE: ONE_PER_LINE, ONE_PER_LINE_WITH_POS, ONE_PER_LINE_WITH_TYPE, WITH_SLASH, WITH_SPACE\n"
            "_tkize -sentences <IN\n"
            "_tkize -write_binary [-set_tkize_type TKIZE_TYPE] >TOK.out\n"
            "_tkize -extract_case_semantic >CASE_SEMANTIC\n"
            "_tkize -set_glue_dashes <tkzo1.bin >tkzo2.bin\n"
            "_tkize -write_utf8_tkzo > utf8_tkzo.bin\n"
            "_tkize -build_aut_tkzo config.txt [-encoding ENCODING -chmap CHMAP] [-lookhead]>tkzo_aut.bin\n");
  // A later mode replaces an earlier one.
  EXPECT_EQ(run(_tkize, {"_tkize", "-write_utf8_tkzo", "-extract_case_semantic"}).out, "");
  EXPECT_EQ(run(_tkize, {"_tkize", "-extract_case_semantic", "-write_utf8_tkzo"}).out.size(), 284u);
  // -write_binary writes the specified tokenizer in the tokenizer file form.
  result bin = run(_tkize, {"_tkize", "-write_binary", "-set_tkize_type", "LANGUAGE=ru"}, nullptr, "ru.bin");
  ASSERT_EQ(bin.rc, 0) << bin.err;
  tokenizer_o* t = load_tokenizer_o("ru.bin");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type_id, 8265028u);
  t->release(t, 0);
  // -sentences: the language tokenizer ends the first at "!".
  put("in.txt", "\xD0\x94\xD0\xB0, \xD0\xBC\xD0\xB8\xD1\x80! \xD0\xA2\xD1\x8B.\n");
  result sent = run(_tkize, {"_tkize", "-sentences", "-set_tkize_type", "LANGUAGE=ru"}, "in.txt");
  ASSERT_EQ(sent.rc, 0) << sent.err;
  EXPECT_EQ(sent.out.substr(0, sent.out.find('\n') + 1), "\xD0\x94\xD0\xB0, \xD0\xBC\xD0\xB8\xD1\x80!\n") << sent.out;
}

// The value of -files is no option; its list ends at the first empty line;
// a list that cannot be opened is named.
TEST_F(Tkize, FileListValueAndEnd) {
  put("in.txt", "ab cd\n");
  put("-write_utf8_tkzo", "in.txt\n\nnowhere.txt\n");
  result r = run(_tkize, {"_tkize", "-files", "-write_utf8_tkzo"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "ab/cd/");
  result missing = run(_tkize, {"_tkize", "-files", "nolist.txt"});
  EXPECT_EQ(missing.rc, P_CAUGHT);
  EXPECT_EQ(missing.err, "nolist.txt: cannot open file\n");
}

// Known types and a normalizer added to a built file; another class's file
// is refused.
TEST_F(Tkize, KnownTypesAndNormalizerAdded) {
  put("rules.txt", "[a-z-]+,1\n");
  ASSERT_EQ(run(_tkize, {"_tkize", "-build_aut_tkzo", "rules.txt"}, nullptr, "aut.bin").rc, 0);
  EXPECT_EQ(listed("aut.bin", "ab-cd"), "token: \"ab-cd\" (1)\n");
  put("known.txt", "\\x2d,9\n");
  result k = run(_tkize, {"_tkize", "-add_known_token_types", "aut.bin", "known.txt"}, nullptr, "known.bin");
  ASSERT_EQ(k.rc, 0) << k.err;
  EXPECT_EQ(listed("known.bin", "ab-cd"), "token: \"ab\" (1)\ntoken: \"-\" (9)\ntoken: \"cd\" (1)\n");
  put("norm.list", "ab,xy\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-t", ",", "-f", "norm.list"}, nullptr, "norm.t").rc, 0);
  result n = run(_tkize, {"_tkize", "-add_normalizer_fso", "known.bin", "norm.t"}, nullptr, "norm.bin");
  ASSERT_EQ(n.rc, 0) << n.err;
  tokenizer_o* t = load_tokenizer_o("norm.bin");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  EXPECT_NE(a->normalizer, nullptr);
  EXPECT_NE(a->known_types, nullptr);
  t->release(t, 0);
  EXPECT_EQ(listed("norm.bin", "ab-cd"), "token: \"xy\" (1)\ntoken: \"-\" (9)\ntoken: \"cd\" (1)\n");
  ASSERT_EQ(run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8.bin").rc, 0);
  result refused = run(_tkize, {"_tkize", "-add_known_token_types", "utf8.bin", "known.txt"}, nullptr, "x.bin");
  EXPECT_EQ(refused.rc, P_CAUGHT);
  EXPECT_EQ(refused.err, "Unknown file type in utf8.bin.\n");
}

}  // namespace

// Tests of the standardize run time: parsed input through the per-token
// pipeline, the whole input as first token, join rules, casing,
// post-processing, the stand info object, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_stand.h"
#include "vqi_stdzn.h"
#include "vqi_xml.h"
#include "vqx.h"

namespace {

using vqtest::Session;
using vqtest::TempDir;

constexpr int32_t kL1 = 800000;

// A knowledge base with the documents of testdata/stand/ installed
// scrambled, the locale L1 loaded and current, UTF-8 session encoding.
class StandKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    {
      Session s;
      ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), root_.c_str()));
      copy(s, "l1.loc", "locale/l1.loc.mrl");
      for (const char* lib :
           {"stand_initial", "stand_digits", "stand_dash", "stand_blanks", "stand_never"})
        copy(s, lib, std::string("regexlib/") + lib + ".mrl");
      copy(s, "stand_nicknames.sch", "scheme/stand_nicknames.sch.mrl");
    }
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
    ASSERT_EQ(0, vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu)) << vqtest::error_texts(h_);
    ASSERT_EQ(0, vq_locale_set(h_, kL1));
  }
  void copy(vq_session* h, const std::string& file, const std::string& target) {
    std::string source = vqtest::testdata("stand/" + file + ".xml");
    vqtest::install_scrambled(h, source, root_ + "/" + target);
  }
  uint32_t index_of(const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    EXPECT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_STANDARDIZATION, name, VQ_DEFN_FIND_ANY,
                                            &index))
        << name;
    return index;
  }
  vq_defn* defn(const char* name) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(h_, VQ_DEFN_STANDARDIZATION, index_of(name), &d));
    return d;
  }
  // A definition whose parsed input the tests may hand in.
  vq_defn* parsed_ok(const char* name) {
    vq_defn* d = defn(name);
    if (d) d->allow_parsed_input = 1;
    return d;
  }

  struct Rec {
    uint32_t index;
    const char* text;
  };
  static std::vector<vq_parse_result_token> records(std::initializer_list<Rec> recs) {
    std::vector<vq_parse_result_token> out;
    for (const Rec& r : recs) {
      vq_parse_result_token t{};
      t.index = r.index;
      snprintf(t.text, sizeof t.text, "%s", r.text);
      out.push_back(t);
    }
    return out;
  }
  // "rc:standard" of a parsed call by name (non-surfaced look-up).
  std::string parsed(const char* name, const std::vector<vq_parse_result_token>& recs,
                     vq_stand_info* info = nullptr) {
    char out[VQ_SHORT_TEXT_SIZE] = "unset";
    int rc = vq_standardize_parsed_with_info_nonsurfaced(h_, name, recs.data(),
                                                         (uint32_t)recs.size(), out, info);
    return std::to_string(rc) + ":" + out;
  }
  std::string string_run(const char* name, const char* data, vq_stand_info* info = nullptr) {
    char out[VQ_SHORT_TEXT_SIZE] = "unset";
    int rc = vq_standardize_with_info_nonsurfaced(h_, name, data, out, info);
    return std::to_string(rc) + ":" + out;
  }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
};

// Parsed input: records in any order, -1 ignored, the later of two records
// with one index wins, a token whose key is missing adds nothing.
TEST_F(StandKb, ParsedInputRunsEveryTokenThroughItsPipeline) {
  ASSERT_TRUE(parsed_ok("Name Tokens"));
  struct Case {
    std::vector<vq_parse_result_token> in;
    const char* want;
  } cases[] = {
      {records({{2, "smith"}, {0, "bob"}, {1, "james"}, {0xFFFFFFFFu, "junk"}}),
       "0:ROBERT J. SMITH"},
      {records({{0, "bill"}, {2, " jones  "}}), "0:WILLIAM JONES"},
      {records({{0, "tom"}, {0, "bob"}, {2, "lee"}}), "0:ROBERT LEE"},
      {records({{1, "ann"}}), "0:A."},
      {records({{0xFFFFFFFFu, "bob"}}), "0:"},
      // The parsed run never gives 103, even when nothing changed.
      {records({{2, "SMITH"}}), "0:SMITH"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, parsed("Name Tokens", c.in));
}

TEST_F(StandKb, ParsedInputIsRefused) {
  // The definition has no tokenizer, so it does not take parsed input.
  auto recs = records({{0, "bob"}});
  char out[VQ_SHORT_TEXT_SIZE] = "unset";
  EXPECT_EQ(-702, vq_standardize_parsed_nonsurfaced(h_, "Name Tokens", recs.data(), 1, out));
  EXPECT_STREQ("", out);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("does not accept parsed input"));

  ASSERT_TRUE(parsed_ok("Name Tokens"));
  // More than 32 records, or an index that is neither -1 nor below 32.
  std::vector<vq_parse_result_token> many(33);
  for (auto& r : many) r.index = 0xFFFFFFFFu;
  strcpy(out, "unset");
  EXPECT_EQ(-802, vq_standardize_parsed_nonsurfaced(h_, "Name Tokens", many.data(), 33, out));
  EXPECT_STREQ("", out);
  EXPECT_EQ("0:", parsed("Name Tokens", std::vector<vq_parse_result_token>(many.begin(),
                                                                          many.begin() + 32)));
  for (uint32_t bad : {32u, 40u, 0x7FFFFFFFu}) {
    auto r = records({{0, "bob"}, {bad, "x"}});
    strcpy(out, "unset");
    EXPECT_EQ(-802, vq_standardize_parsed_nonsurfaced(h_, "Name Tokens", r.data(), 2, out));
    EXPECT_STREQ("", out);
  }
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("token index"));
  // The caller's text without a terminator in its field is cut, not overrun.
  auto full = records({{2, ""}});
  memset(full[0].text, 'a', sizeof full[0].text);
  std::string got = parsed("Name Tokens", full);
  EXPECT_EQ(0, got.rfind("0:AAAA", 0)) << got.substr(0, 20);
  EXPECT_LE(got.size(), 2u + 1024u);
}

// Without a tokenizer the whole input is the first token; the other tokens
// run on empty text. 103 when the output equals the input.
TEST_F(StandKb, StringRunWithoutTokenizer) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"(555) 1234", "0:555-1234"},
      {"555-1234", "103:555-1234"},
      {"", "103:"},
      {"abc", "0:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, string_run("Phone Digits", c.in)) << c.in;
  // Name Tokens: the whole input is GIVEN NAME, through the nicknames.
  EXPECT_EQ("0:ROBERT", string_run("Name Tokens", "  bob "));
  EXPECT_EQ("103:WILLIAM", string_run("Name Tokens", "WILLIAM"));
}

// A value longer than 1024 bytes is standardized as its first 1024 bytes;
// the cut is recorded, and the result never says the caller's value was
// already standard.
TEST_F(StandKb, CutValueIsNeverAlreadyStandard) {
  const std::string whole = "555-" + std::string(1021, '1');  // 1025 bytes
  const std::string first = whole.substr(0, 1024);
  EXPECT_EQ("103:" + first, string_run("Phone Digits", first.c_str()));
  char out[VQ_SHORT_TEXT_SIZE] = "unset";
  EXPECT_EQ(0, vq_standardize_nonsurfaced(h_, "Phone Digits", whole.c_str(), out));
  EXPECT_EQ(whole.substr(0, 1024), out);
  bool recorded = false;
  uint32_t count = 0;
  ASSERT_EQ(0, vq_error_count_get(h_, &count));
  for (uint32_t i = 0; i < count; i++) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    ASSERT_EQ(0, vq_error_info_get_by_index(h_, i, &code, text));
    if (code == VQ_W_TEXT_CUT) recorded = std::string(text).find("cut") != std::string::npos;
  }
  EXPECT_TRUE(recorded) << vqtest::error_texts(h_);
}

TEST_F(StandKb, LookupAndArgumentFailures) {
  char out[VQ_SHORT_TEXT_SIZE] = "unset";
  // An unknown name gets the look-up's own -801; a failed look-up leaves
  // standard as it was.
  EXPECT_EQ(-801, vq_standardize(h_, "No Such Definition", "x", out));
  EXPECT_STREQ("unset", out);
  auto rec = records({{0, "x"}});
  EXPECT_EQ(-801, vq_standardize_parsed(h_, "No Such Definition", rec.data(), 1, out));
  EXPECT_STREQ("unset", out);
  EXPECT_EQ(-800, vq_standardize_by_index(h_, 99, "x", out));
  EXPECT_STREQ("", out);
  EXPECT_EQ(-802, vq_standardize(h_, nullptr, "x", out));
  EXPECT_EQ(-802, vq_standardize(h_, "Name Tokens", nullptr, out));
  EXPECT_EQ(-802, vq_standardize(h_, "Name Tokens", "x", nullptr));
  EXPECT_EQ(-802, vq_standardize_parsed_by_index(h_, 0, nullptr, 0, out));
  // By index behaves as by name.
  strcpy(out, "unset");
  EXPECT_EQ(0, vq_standardize_by_index(h_, index_of("Phone Digits"), "1 2 3 4 5", out));
  EXPECT_STREQ("123-45", out);
  // A definition that is not valid is not run.
  vq_defn* d = defn("Phone Digits");
  ASSERT_TRUE(d);
  d->valid = 0;
  EXPECT_EQ(-704, vq_standardize_by_index(h_, index_of("Phone Digits"), "1", out));
  EXPECT_STREQ("", out);
}

// The surfaced-only calls by name refuse a definition that is not
// surfaced (-701, standard untouched); their non-surfaced siblings run it.
TEST_F(StandKb, SurfacedOnlyCallsDoNotSeeUnsurfacedDefinitions) {
  vq_defn* d = parsed_ok("Name Tokens");
  ASSERT_TRUE(d);
  d->surface = 0;
  auto recs = records({{0, "bob"}});
  vq_stand_info* info = nullptr;
  ASSERT_EQ(0, vq_stand_info_init(h_, &info));
  char out[VQ_SHORT_TEXT_SIZE];
  struct Call {
    const char* what;
    int (*run)(vq_session*, const std::vector<vq_parse_result_token>&, vq_stand_info*, char*);
  } surfaced[] = {
      {"standardize",
       [](vq_session* h, const std::vector<vq_parse_result_token>&, vq_stand_info*, char* o) {
         return vq_standardize(h, "Name Tokens", "bob", o);
       }},
      {"with_info",
       [](vq_session* h, const std::vector<vq_parse_result_token>&, vq_stand_info* i, char* o) {
         return vq_standardize_with_info(h, "Name Tokens", "bob", o, i);
       }},
      {"parsed",
       [](vq_session* h, const std::vector<vq_parse_result_token>& r, vq_stand_info*, char* o) {
         return vq_standardize_parsed(h, "Name Tokens", r.data(), (uint32_t)r.size(), o);
       }},
      {"parsed_with_info",
       [](vq_session* h, const std::vector<vq_parse_result_token>& r, vq_stand_info* i, char* o) {
         return vq_standardize_parsed_with_info(h, "Name Tokens", r.data(), (uint32_t)r.size(),
                                                o, i);
       }},
  };
  for (const Call& c : surfaced) {
    strcpy(out, "unset");
    EXPECT_EQ(-701, c.run(h_, recs, info, out)) << c.what;
    EXPECT_STREQ("unset", out) << c.what;
  }
  strcpy(out, "unset");
  EXPECT_EQ(0, vq_standardize_nonsurfaced(h_, "Name Tokens", "bob", out));
  EXPECT_STREQ("ROBERT", out);
  strcpy(out, "unset");
  EXPECT_EQ(0, vq_standardize_parsed_nonsurfaced(h_, "Name Tokens", recs.data(), 1, out));
  EXPECT_STREQ("ROBERT", out);
  vq_stand_info_free(h_, info);
}

// A post-processing case None: the string run still looks for its case
// definition (and fails on one that does not exist), the parsed run does
// no post-processing casing at all.
TEST_F(StandKb, PostCaseNoneIsSkippedOnlyForParsedInput) {
  vq_defn* d = parsed_ok("Name Tokens");
  ASSERT_TRUE(d);
  vq_stdzn_defn_part_rec* part = vqi_stdzn_part(d);
  ASSERT_TRUE(part);
  part->post_case_type = VQ_CASE_NONE;
  part->post_case_defn_index = 7;  // names no case definition
  EXPECT_EQ("0:ROBERT", parsed("Name Tokens", records({{0, "bob"}})));
  EXPECT_EQ("-800:", string_run("Name Tokens", "bob"));
  // Without a post-processing case definition the token default's is the
  // one looked for.
  part->post_case_defn_index = 0xFFFFFFFFu;
  EXPECT_EQ("0:ROBERT", string_run("Name Tokens", "bob"));
}

// The join: separators only between non-empty texts; a blank for an empty
// separator text; glued without separator; the output stops before a
// separator that would reach 1024 bytes, and a long text is cut.
TEST_F(StandKb, JoinRules) {
  vq_defn* d = parsed_ok("Name Tokens");
  ASSERT_TRUE(d);
  d->postprocessing_regexlib = 0xFFFFFFFFu;  // keep the blanks
  vq_defn_token* t = d->tokens.items;
  strcpy(t[1].separator, "-");
  strcpy(t[2].separator, "");
  EXPECT_EQ("0:TOM", parsed("Name Tokens", records({{0, "x"}, {0, "tom"}})));
  EXPECT_EQ("0:X-Y. Z", parsed("Name Tokens", records({{0, "x"}, {1, "y"}, {2, "z"}})));
  EXPECT_EQ("0:Y. Z", parsed("Name Tokens", records({{1, "y"}, {2, "z"}})));
  t[2].use_separator = 0;
  EXPECT_EQ("0:X-Y.Z", parsed("Name Tokens", records({{0, "x"}, {1, "y"}, {2, "z"}})));
  EXPECT_EQ("0:XZ", parsed("Name Tokens", records({{0, "x"}, {2, "z"}})));

  // 1022 bytes, then a separator of 2: it would reach 1024, so the output
  // ends before it and the last token.
  t[2].use_separator = 1;
  strcpy(t[2].separator, "++");
  std::string big(1022, 'A');
  auto r = records({{0, big.c_str()}, {2, "z"}});
  EXPECT_EQ("0:" + big, parsed("Name Tokens", r));
  // A long last token is cut at 1024 bytes.
  std::string half(600, 'B');
  r = records({{0, half.c_str()}, {2, half.c_str()}});
  EXPECT_EQ("0:" + half + "++" + std::string(1024 - 602, 'B'), parsed("Name Tokens", r));
  // An empty separator text that brings the output to 1024 ends it there.
  strcpy(t[2].separator, "");
  std::string b1023(1023, 'C');
  r = records({{0, b1023.c_str()}, {2, "z"}});
  EXPECT_EQ("0:" + b1023 + " ", parsed("Name Tokens", r));
}

// Casing: the definition's case for tokens without their own, a token's
// own case, and the post-processing case.
TEST_F(StandKb, Casing) {
  vq_defn* d = parsed_ok("Name Tokens");
  ASSERT_TRUE(d);
  vq_stdzn_defn_part_rec* part = vqi_stdzn_part(d);
  ASSERT_TRUE(part);
  for (uint32_t i = 0; i < d->tokens.count; i++) d->tokens.items[i].automatic_uppercasing = 0;
  auto r = records({{0, "mary ann"}, {2, "mcDONALD"}});
  EXPECT_EQ("0:MARY ANN MCDONALD", parsed("Name Tokens", r));  // Upper by default
  part->case_type = VQ_CASE_NONE;
  EXPECT_EQ("0:mary ann mcDONALD", parsed("Name Tokens", r));
  part->case_type = VQ_CASE_PROPER;
  EXPECT_EQ("0:Mary Ann Mcdonald", parsed("Name Tokens", r));
  vq_stdzn_token_part* family = vqi_stdzn_token_part(&d->tokens.items[2]);
  ASSERT_TRUE(family);
  family->own_case = 1;
  family->case_type = VQ_CASE_LOWER;
  EXPECT_EQ("0:Mary Ann mcdonald", parsed("Name Tokens", r));
  part->post_case_type = VQ_CASE_UPPER;
  EXPECT_EQ("0:MARY ANN MCDONALD", parsed("Name Tokens", r));
  // On a string run without a tokenizer the result is the same casing of
  // the first token.
  part->post_case_type = VQ_CASE_NONE;
  EXPECT_EQ("0:Mary Ann", string_run("Name Tokens", "mary  ann"));
  // A case definition index that names no case definition fails the run.
  part->case_defn_index = 7;
  char out[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(-800, vq_standardize_nonsurfaced(h_, "Name Tokens", "x", out));
}

// Transformation regex libraries run after the schemes and are recorded
// per library; trim can be switched off.
TEST_F(StandKb, TransformationLibrariesAndTrim) {
  vq_defn* d = defn("Phone Digits");
  ASSERT_TRUE(d);
  vq_defn_token* area = &d->tokens.items[1];
  vq_defn_token* number = &d->tokens.items[0];
  (void)area;
  // NUMBER keeps its digits only after the dash library: the dash is
  // removed again by a transformation library.
  ASSERT_EQ(0, vqi_stdzn_token_trans_append(h_, number, "stand_digits"));
  ASSERT_EQ(0, vqi_stdzn_token_trans_append(h_, number, "stand_never"));
  vq_stand_info* info = nullptr;
  ASSERT_EQ(0, vq_stand_info_init(h_, &info));
  EXPECT_EQ("0:5551234", string_run("Phone Digits", "555 1234", info));
  uint32_t count = 9, matched = 9;
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_stand_info_token_trans_regex_count_get(h_, info, 0, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_stand_info_trans_token_value_get_per_regex(h_, info, 0, 0, &matched, text));
  EXPECT_EQ(1u, matched);
  EXPECT_STREQ("5551234", text);
  EXPECT_EQ(0, vq_stand_info_trans_token_value_get_per_regex(h_, info, 0, 1, &matched, text));
  EXPECT_EQ(0u, matched);
  EXPECT_EQ(-800, vq_stand_info_trans_token_value_get_per_regex(h_, info, 0, 2, &matched, text));
  EXPECT_EQ(0, vq_stand_info_token_any_trans_regex_matched_get(h_, info, 0, &matched));
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(0, vq_stand_info_token_any_trans_regex_matched_get(h_, info, 1, &matched));
  EXPECT_EQ(0u, matched);
  EXPECT_EQ(0, vq_stand_info_stdz_token_get(h_, info, 0, text));
  EXPECT_STREQ("555-1234", text);
  EXPECT_EQ(0, vq_stand_info_trans_token_get(h_, info, 0, text));
  EXPECT_STREQ("5551234", text);

  // Trim off: the blanks reach the first regex library (which drops them
  // anyway) and the trimmed text keeps them.
  vqi_stdzn_token_part(number)->trim = 0;
  EXPECT_EQ("0:5551234", string_run("Phone Digits", " 555 1234 ", info));
  EXPECT_EQ(0, vq_stand_info_trimmed_token_get(h_, info, 0, text));
  EXPECT_STREQ(" 555 1234 ", text);
  vq_stand_info_free(h_, info);
}

// Everything the stand info records for a parsed run, and its life cycle.
TEST_F(StandKb, StandInfoRecordsEveryStage) {
  vq_stand_info* info = nullptr;
  ASSERT_EQ(0, vq_stand_info_init(h_, &info));
  // Fresh: counts 0, indexed getters -800, texts empty, flags 0.
  uint32_t count = 9, flag = 9;
  char text[VQ_SHORT_TEXT_SIZE] = "unset";
  EXPECT_EQ(0, vq_stand_info_token_count_get(h_, info, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(-800, vq_stand_info_token_name_get(h_, info, 0, text));
  EXPECT_EQ(-800, vq_stand_info_norm_token_get(h_, info, 0, text));
  EXPECT_EQ(-800, vq_stand_info_regexlib_count_get(h_, info, 0, &count));
  EXPECT_EQ(0, vq_stand_info_precased_get(h_, info, text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0, vq_stand_info_whole_string_stdzn_flag_get(h_, info, &flag));
  EXPECT_EQ(0u, flag);

  ASSERT_TRUE(parsed_ok("Name Tokens"));
  EXPECT_EQ("0:ROBERT J. SMITH",
            parsed("Name Tokens", records({{2, "smith "}, {0, " bob"}, {1, "james"}}), info));
  EXPECT_EQ(0, vq_stand_info_token_count_get(h_, info, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(0, vq_stand_info_tokenize_token_count_get(h_, info, &count));
  EXPECT_EQ(3u, count);
  // Tokenize tokens: names of the data type's tokens, texts as mapped.
  const char* names[] = {"GIVEN NAME", "MIDDLE NAME", "FAMILY NAME"};
  const char* values[] = {" bob", "james", "smith "};
  for (uint32_t k = 0; k < 3; k++) {
    EXPECT_EQ(0, vq_stand_info_token_name_get(h_, info, k, text));
    EXPECT_STREQ(names[k], text);
    EXPECT_EQ(0, vq_stand_info_token_get(h_, info, k, text));
    EXPECT_STREQ(values[k], text);
  }
  EXPECT_EQ(-800, vq_stand_info_token_get(h_, info, 3, text));

  struct Stage {
    int (*get)(vq_session*, vq_stand_info*, uint32_t, char*);
    uint32_t token;
    const char* want;
  } stages[] = {
      {vq_stand_info_trimmed_token_get, 0, "bob"},
      {vq_stand_info_uppercased_token_get, 0, "BOB"},
      {vq_stand_info_norm_token_get, 0, "BOB"},
      {vq_stand_info_stdz_token_get, 0, "ROBERT"},
      {vq_stand_info_trans_token_get, 0, "ROBERT"},
      {vq_stand_info_norm_token_get, 1, "J."},
      {vq_stand_info_stdz_token_get, 1, "J."},
      {vq_stand_info_trimmed_token_get, 2, "smith"},
  };
  for (const Stage& s : stages) {
    strcpy(text, "unset");
    EXPECT_EQ(0, s.get(h_, info, s.token, text));
    EXPECT_STREQ(s.want, text) << s.token;
  }
  EXPECT_EQ(0, vq_stand_info_regexlib_count_get(h_, info, 1, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_stand_info_norm_token_get_per_regexlib(h_, info, 1, 0, &flag, text));
  EXPECT_EQ(1u, flag);
  EXPECT_STREQ("J.", text);
  EXPECT_EQ(-800, vq_stand_info_norm_token_get_per_regexlib(h_, info, 0, 0, &flag, text));
  EXPECT_EQ(0, vq_stand_info_scheme_count_get(h_, info, 0, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_stand_info_stdz_token_get_per_scheme(h_, info, 0, 0, &flag, text));
  EXPECT_EQ(1u, flag);
  EXPECT_STREQ("ROBERT", text);
  EXPECT_EQ(0, vq_stand_info_token_any_scheme_matched_get(h_, info, 0, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_stand_info_token_any_regexlib_matched_get(h_, info, 2, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_stand_info_cased_token_get(h_, info, 2, &flag, text));
  EXPECT_EQ(1u, flag);
  EXPECT_STREQ("SMITH", text);
  EXPECT_EQ(0, vq_stand_info_precased_get(h_, info, text));
  EXPECT_STREQ("ROBERT J. SMITH", text);
  EXPECT_EQ(0, vq_stand_info_postproc_rgx_output_get(h_, info, text, &flag));
  EXPECT_EQ(1u, flag);  // the blanks rule matches (one blank for one)
  EXPECT_STREQ("ROBERT J. SMITH", text);
  EXPECT_EQ(0, vq_stand_info_pre_postcased_get(h_, info, text));
  EXPECT_STREQ("ROBERT J. SMITH", text);

  // The next run replaces the whole record.
  EXPECT_EQ("0:555-1234", string_run("Phone Digits", "555 1234", info));
  EXPECT_EQ(0, vq_stand_info_token_count_get(h_, info, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_stand_info_tokenize_token_count_get(h_, info, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_stand_info_token_name_get(h_, info, 0, text));
  EXPECT_STREQ("AREA CODE", text);  // tokenizer token 0 of the data type
  EXPECT_EQ(0, vq_stand_info_token_get(h_, info, 0, text));
  EXPECT_STREQ("555 1234", text);
  EXPECT_EQ(0, vq_stand_info_regexlib_count_get(h_, info, 0, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_stand_info_scheme_count_get(h_, info, 0, &count));
  EXPECT_EQ(0u, count);

  // A failing run leaves what it recorded: nothing, for a refused one.
  EXPECT_EQ("-800:", [&] {
    char out[VQ_SHORT_TEXT_SIZE] = "unset";
    int rc = vq_standardize_by_index_with_info(h_, 99, "x", out, info);
    return std::to_string(rc) + ":" + out;
  }());
  EXPECT_EQ(0, vq_stand_info_free(h_, info));
  EXPECT_EQ(0, vq_stand_info_free(h_, nullptr));
  EXPECT_EQ(-802, vq_stand_info_init(h_, nullptr));
  EXPECT_EQ(-802, vq_stand_info_token_count_get(h_, nullptr, &count));
}

}  // namespace

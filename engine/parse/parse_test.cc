// Tests of the parse run time and of configuring parse definitions: the
// public parse calls over a knowledge base read from files (tokens from
// the best solution, the no-solution rules, the even spread, surfaced and
// non-surfaced lookup), configure failures with their messages, the slot
// bound, the parse info and its getters, the resource limit reaching the
// caller, reading the definition's file form, writing and copying it, and
// parallel parses on clones that share one unconfigured definition.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "parse_fixture.h"
#include "vqi_mrl.h"
#include "vqi_parse.h"
#include "vqi_xml.h"

namespace {

using ptest::Parsed;
using ptest::ParseKb;

TEST_F(ParseKb, BestSolutionFillsTheTokensOfItsCategories) {
  Parsed p = parse(h_, "Name", "John Smith");
  ASSERT_EQ(0, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ(3u, p.count);
  EXPECT_EQ("John||Smith", p.texts());
  for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(i, p.tokens[i].index);
  // Slots beyond the count stay unwritten.
  EXPECT_EQ(0xFFFFFFFFu, p.tokens[3].index);
  EXPECT_EQ('\0', p.tokens[3].text[0]);
}

TEST_F(ParseKb, CategoriesOfOneTokenJoinInCategoryOrder) {
  // MIDDLE NAME and FAMILY NAME both take FAMILY then GIVEN: the family
  // name comes first; FAMILY NAME joins with its own separator, MIDDLE
  // NAME (switch off) with a space.
  Parsed p = parse(h_, "Joined", "John Smith");
  ASSERT_EQ(0, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("|Smith John|Smith-John", p.texts());
}

TEST_F(ParseKb, WithoutSolutionTheWordsAreSpreadEvenly) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"John Smith Jones", "John Smith|Jones|"},  // 3 words: two a token
      {"Xyz Qrs", "Xyz|Qrs|"},                    // no vocabulary hit at all
      {"Smith John", "Smith|John|"},              // the rule wants GIVEN FAMILY
      {"a b c d e f g", "a b c|d e f|g"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(h_, "Name", c.text);
    EXPECT_EQ(101, p.rc) << c.text;
    EXPECT_EQ(3u, p.count) << c.text;
    EXPECT_EQ(c.tokens, p.texts()) << c.text;
  }
}

TEST_F(ParseKb, NoSolutionTokensTakeWordsByLikelihoodAndLimit) {
  // GIVEN may take one word: Mary (first at 90); John goes to the unknown
  // token with Zed; 42 carries the excluded NUM and is dropped.
  Parsed p = parse(h_, "NoSol", "Smith Mary John 42 Zed");
  EXPECT_EQ(101, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("Mary|John Zed|Smith", p.texts());
  for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(i, p.tokens[i].index);
  // A solution still wins over the no-solution tokens.
  p = parse(h_, "NoSol", "Mary Jones");
  EXPECT_EQ(0, p.rc);
  EXPECT_EQ("Mary||Jones", p.texts());
}

TEST_F(ParseKb, SurfacedAndNonSurfacedLookup) {
  Parsed p = parse(h_, "Hidden", "John Smith");
  EXPECT_EQ(VQ_E_NOT_SURFACED, p.rc);
  EXPECT_EQ("The definition \"Hidden\" is not surfaced or not valid.",
            vqtest::last_error(h_).text);
  EXPECT_EQ(0u, p.count);
  p.rc = vq_parse_nonsurfaced(h_, "Hidden", "John Smith", p.tokens, &p.count);
  EXPECT_EQ(0, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("John||Smith", p.texts());
  p = parse(h_, "Nobody", "John Smith");
  EXPECT_EQ(VQ_E_NO_NAME, p.rc);
  EXPECT_EQ("There is no definition named \"Nobody\".", vqtest::last_error(h_).text);
  // By index, and the arguments the frame checks.
  uint32_t index = 0xFFFFFFFFu;
  ASSERT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_PARSE, "Name", 0, &index));
  p.rc = vq_parse_by_index(h_, index, "Mary Jones", p.tokens, &p.count);
  EXPECT_EQ(0, p.rc);
  EXPECT_EQ("Mary||Jones", p.texts());
  p.rc = vq_parse_by_index(h_, 999, "Mary Jones", p.tokens, &p.count);
  EXPECT_EQ(VQ_E_RANGE, p.rc);
  EXPECT_EQ(0u, p.count);
  EXPECT_EQ(0xFFFFFFFFu, p.tokens[0].index);
  EXPECT_EQ(-802, vq_parse(h_, "Name", nullptr, p.tokens, &p.count));
  EXPECT_EQ(-802, vq_parse_with_info(h_, "Name", "x", p.tokens, nullptr, nullptr));
  EXPECT_EQ(-802, vq_parse_info_token_name_get(h_, nullptr, 0, nullptr));
}

// An ASCII text in a wide session encoding, terminator included.
std::string wide(const std::string& ascii, int unit, bool big_endian) {
  std::string out;
  for (size_t i = 0; i <= ascii.size(); i++) {
    char c = i < ascii.size() ? ascii[i] : '\0';
    std::string code(unit, '\0');
    code[big_endian ? unit - 1 : 0] = c;
    out += code;
  }
  return out;
}

bool starts_with_zeros(const char* text, int unit) {
  for (int i = 0; i < unit; i++)
    if (text[i] != '\0') return false;
  return true;
}

// In the two- and four-byte session encodings every slot that a parse
// leaves empty, and every text a failing getter empties, ends in a
// terminator of the encoding's width, so a caller never reads past it.
TEST_F(ParseKb, EmptiedTextsEndInAWideTerminator) {
  const struct {
    uint32_t encoding;
    int unit;
    bool big_endian;
  } encodings[] = {{14, 2, true}, {15, 2, false}, {16, 4, true},
                   {17, 4, false}, {18, 2, true}, {19, 2, false}};
  uint32_t index = 0xFFFFFFFFu;
  ASSERT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_PARSE, "Name", 0, &index));
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.encoding);
    ASSERT_EQ(0, vq_session_encoding_set(h_, e.encoding));
    const std::string name = wide("Name", e.unit, e.big_endian);
    const std::string data = wide("John Smith", e.unit, e.big_endian);
    Parsed p;
    memset(p.tokens, 0xFF, sizeof p.tokens);
    p.rc = vq_parse(h_, name.c_str(), data.c_str(), p.tokens, &p.count);
    ASSERT_EQ(0, p.rc) << vqtest::error_texts(h_);
    ASSERT_EQ(3u, p.count);
    EXPECT_EQ(wide("John", e.unit, e.big_endian), std::string(p.tokens[0].text, 5 * e.unit));
    EXPECT_TRUE(starts_with_zeros(p.tokens[1].text, e.unit));  // the empty middle token
    for (uint32_t i = 3; i < VQ_PARSE_RESULT_TOKENS; i++)
      EXPECT_TRUE(starts_with_zeros(p.tokens[i].text, e.unit)) << "slot " << i;
    // A definition that is not there: every slot emptied.
    memset(p.tokens, 0xFF, sizeof p.tokens);
    const std::string nobody = wide("Nobody", e.unit, e.big_endian);
    EXPECT_EQ(-801, vq_parse(h_, nobody.c_str(), data.c_str(), p.tokens, &p.count));
    for (uint32_t i = 0; i < VQ_PARSE_RESULT_TOKENS; i++)
      EXPECT_TRUE(starts_with_zeros(p.tokens[i].text, e.unit)) << "slot " << i;
    // Getters that empty their text before they fail.
    char text[VQ_PATH_TEXT_SIZE];
    memset(text, 0xFF, sizeof text);
    EXPECT_EQ(-800, vq_parse_defn_grammar_name_get(h_, 999, text));
    EXPECT_TRUE(starts_with_zeros(text, e.unit));
    memset(text, 0xFF, sizeof text);
    EXPECT_EQ(-800, vq_parse_defn_normalization_regexlib_name_get_by_index(h_, index, 99, text));
    EXPECT_TRUE(starts_with_zeros(text, e.unit));
  }
}

TEST_F(ParseKb, ConfigureFailuresAreRecordedAndRepeated) {
  struct Case {
    const char* defn;
    const char* text;
  } cases[] = {
      {"BadRoot", "reads values as the category \"PERSON\""},
      {"BadCat", "takes the category \"TITLE\""},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 2; round++) {
      Parsed p = parse(h_, c.defn, "John Smith");
      EXPECT_EQ(-706, p.rc) << c.defn;
      EXPECT_EQ(0u, p.count);
      EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.text)) << vqtest::error_texts(h_);
    }
    const vq_parse_defn_part* part = vqi_parse_defn_part_of(record(h_, c.defn));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(0u, part->configured);
    EXPECT_EQ(nullptr, part->parser);
  }
}

TEST_F(ParseKb, NoGrammarOrNoVocabularyIsRefused) {
  vq_defn* d = record(h_, "Name");
  ASSERT_NE(nullptr, d);
  vq_parse_defn_part* part = vqi_parse_defn_part_of(d);
  vq_parsed_token slots[VQ_PARSED_TOKEN_COUNT];
  uint32_t count = 7;
  uint32_t grammar = part->grammar_index;
  part->grammar_index = VQ_DEFN_NONE;
  EXPECT_EQ(-301, vqi_parse(h_, d, "John Smith", slots, &count, nullptr));
  EXPECT_EQ(0u, count);
  part->grammar_index = grammar;
  uint32_t vocabs = d->vocabulary_count;
  d->vocabulary_count = 0;
  EXPECT_EQ(-301, vqi_parse(h_, d, "John Smith", slots, &count, nullptr));
  d->vocabulary_count = vocabs;
  EXPECT_EQ(0, vqi_parse(h_, d, "John Smith", slots, &count, nullptr));
}

TEST_F(ParseKb, TokensBeyondTheSlotsAreRefusedAtConfigure) {
  vq_defn* d = record(h_, "Name");
  ASSERT_NE(nullptr, d);
  int32_t saved = d->tokens.items[2].datatype_token_index;
  d->tokens.items[2].datatype_token_index = 40;
  Parsed p = parse(h_, "Name", "John Smith");
  EXPECT_EQ(-706, p.rc);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("32 token slots"));
  EXPECT_EQ(0u, vqi_parse_defn_part_of(d)->configured);
  d->tokens.items[2].datatype_token_index = saved;
  p = parse(h_, "Name", "John Smith");
  EXPECT_EQ(0, p.rc);
}

TEST_F(ParseKb, LongTokenTextsStopAtTheSlotSize) {
  // 300 words of four letters (1500 bytes) are cut to 1024 bytes on the
  // way in: 205 words, spread 69 a token; every slot stays terminated
  // within 1024 bytes.
  std::string text;
  for (int i = 0; i < 300; i++) text += "abcd ";
  Parsed p = parse(h_, "Name", text.c_str());
  EXPECT_EQ(101, p.rc);
  for (uint32_t i = 0; i < p.count; i++) EXPECT_LE(strlen(p.tokens[i].text), 1024u);
  EXPECT_EQ(69u * 5 - 1, strlen(p.tokens[0].text));
  EXPECT_EQ(67u * 5 - 1, strlen(p.tokens[2].text));
}

TEST_F(ParseKb, InfoRecordsEveryStage) {
  vq_parse_info* info = nullptr;
  ASSERT_EQ(0, vq_parse_info_init(h_, &info));
  Parsed p = parse(h_, "Name", "John Smith", info);
  ASSERT_EQ(0, p.rc) << vqtest::error_texts(h_);
  char text[VQ_SHORT_TEXT_SIZE];
  uint32_t n = 0, flag = 9;
  int32_t score = 0, best = -2;
  EXPECT_EQ(0, vq_parse_info_preprocessed_string_get(h_, info, text));
  EXPECT_STREQ("John Smith", text);
  EXPECT_EQ(0, vq_parse_info_preprocessed_info_get(h_, info, 0, text, &flag));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(-800, vq_parse_info_preprocessed_info_get(h_, info, 1, text, &flag));
  EXPECT_EQ(0, vq_parse_info_chopped_word_list_count_get(h_, info, &n));
  EXPECT_EQ(2u, n);
  EXPECT_EQ(0, vq_parse_info_chopped_word_get(h_, info, 1, text));
  EXPECT_STREQ("Smith", text);
  EXPECT_EQ(-800, vq_parse_info_chopped_word_get(h_, info, 2, text));
  EXPECT_EQ(0, vq_parse_info_solution_list_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(0, vq_parse_info_best_solution_index_get(h_, info, &best));
  EXPECT_EQ(0, best);
  EXPECT_EQ(0, vq_parse_info_best_solution_score_get(h_, info, &score));
  EXPECT_GT(score, 0);
  int32_t first = 0;
  EXPECT_EQ(0, vq_parse_info_solution_score_get(h_, info, 0, &first));
  EXPECT_EQ(score, first);
  EXPECT_EQ(-800, vq_parse_info_solution_score_get(h_, info, 1, &first));
  EXPECT_EQ(0, vq_parse_info_abandoned_flag_get(h_, info, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_parse_info_token_name_get(h_, info, 2, text));
  EXPECT_STREQ("FAMILY NAME", text);
  EXPECT_EQ(-800, vq_parse_info_token_name_get(h_, info, 3, text));
  vq_morph_analyzer_info* morph = nullptr;
  EXPECT_EQ(0, vq_parse_info_morph_analyzer_info_get(h_, info, &morph));
  EXPECT_NE(nullptr, morph);

  // The best rule and its words; they stay what they were after a later
  // parse on the handle, and freeing the info after it is safe.
  vq_solution_rule* rule = nullptr;
  ASSERT_EQ(0, vq_parse_info_best_solution_rule_get(h_, info, &rule));
  ASSERT_NE(nullptr, rule);
  EXPECT_EQ(0, vq_parse_solution_rule_string_get(h_, info, rule, text));
  EXPECT_STREQ("John Smith", text);
  Parsed later = parse(h_, "Name", "Mary Jones");
  EXPECT_EQ(0, later.rc);
  EXPECT_EQ(0, vq_parse_solution_rule_string_get(h_, info, rule, text));
  EXPECT_STREQ("John Smith", text);
  char abbr[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_solution_rule_parent_abbr_get(h_, rule, abbr));
  EXPECT_STREQ("NAME", abbr);
  EXPECT_EQ(0, vq_solution_rule_free(h_, rule));
  EXPECT_EQ(0, vq_parse_info_free(h_, info));
  later = parse(h_, "Name", "Mary Jones");
  EXPECT_EQ("Mary||Jones", later.texts());
}

TEST_F(ParseKb, InfoOfANoSolutionParse) {
  vq_parse_info* info = nullptr;
  ASSERT_EQ(0, vq_parse_info_init(h_, &info));
  // An info no parse filled reports empty values.
  uint32_t n = 5;
  int32_t best = 0, score = 4;
  EXPECT_EQ(0, vq_parse_info_solution_list_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_parse_info_best_solution_index_get(h_, info, &best));
  EXPECT_EQ(-1, best);
  Parsed p = parse(h_, "Name", "Xyz Qrs", info);
  EXPECT_EQ(101, p.rc);
  EXPECT_EQ(0, vq_parse_info_solution_list_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_parse_info_best_solution_score_get(h_, info, &score));
  EXPECT_EQ(0, score);
  vq_solution_rule* rule = reinterpret_cast<vq_solution_rule*>(&n);
  EXPECT_EQ(0, vq_parse_info_best_solution_rule_get(h_, info, &rule));
  EXPECT_EQ(nullptr, rule);
  EXPECT_EQ(0, vq_parse_info_free(h_, info));
  EXPECT_EQ(0, vq_parse_info_free(h_, nullptr));
}

TEST_F(ParseKb, PreprocessingIsRecordedInTheInfo) {
  vq_parse_info* info = nullptr;
  ASSERT_EQ(0, vq_parse_info_init(h_, &info));
  Parsed p = parse(h_, "Clean", "John, Smith.", info);
  ASSERT_EQ(0, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("John||Smith", p.texts());
  char text[VQ_SHORT_TEXT_SIZE];
  uint32_t flag = 0;
  EXPECT_EQ(0, vq_parse_info_preprocessed_string_get(h_, info, text));
  EXPECT_STREQ("John Smith", text);
  EXPECT_EQ(0, vq_parse_info_preprocessed_info_get(h_, info, 0, text, &flag));
  EXPECT_STREQ("John Smith", text);
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(-800, vq_parse_info_preprocessed_info_get(h_, info, 1, text, &flag));
  EXPECT_EQ(0, vq_parse_info_any_preprocessing_regexlib_matched_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_parse_info_free(h_, info));
  // Nothing to clean: the step is recorded as not matched.
  ASSERT_EQ(0, vq_parse_info_init(h_, &info));
  p = parse(h_, "Clean", "Mary Jones", info);
  EXPECT_EQ(0, vq_parse_info_any_preprocessing_regexlib_matched_get(h_, info, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_parse_info_free(h_, info));
}

TEST_F(ParseKb, ResourceLimitReachesTheCaller) {
  // Every bracketing of the words is a reading of BLOB: far more than a
  // limit of 2000 allows.
  vq_parse_info* info = nullptr;
  ASSERT_EQ(0, vq_parse_info_init(h_, &info));
  Parsed p = parse(h_, "Ambiguous", "a b c d e f g h i j k l m n o p q r", info);
  EXPECT_EQ(102, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ(3u, p.count);
  uint32_t abandoned = 0;
  EXPECT_EQ(0, vq_parse_info_abandoned_flag_get(h_, info, &abandoned));
  EXPECT_EQ(1u, abandoned);
  EXPECT_EQ(0, vq_parse_info_free(h_, info));
  // Two words have one reading.
  p = parse(h_, "Ambiguous", "a b");
  EXPECT_EQ(0, p.rc);
  EXPECT_EQ("a b||", p.texts());
}

TEST_F(ParseKb, EnginesAgreeThroughTheDefinition) {
  const char* values[] = {"John Smith", "Mary Jones", "Smith John", "Xyz Qrs"};
  for (uint32_t mode : {0u, 1u, 2u}) {
    ASSERT_EQ(0, vq_parse_opt_params_input_length_override_set(h_, mode));
    for (const char* v : values) {
      Parsed chart = parse(h_, "Name", v);
      EXPECT_GE(chart.rc, 0) << v;
      ASSERT_EQ(0, vq_parse_opt_params_input_length_override_set(h_, 1));
      Parsed lr = parse(h_, "Name", v);
      ASSERT_EQ(0, vq_parse_opt_params_input_length_override_set(h_, mode));
      EXPECT_EQ(chart.rc, lr.rc) << v << " mode " << mode;
      EXPECT_EQ(chart.texts(), lr.texts()) << v << " mode " << mode;
    }
  }
  EXPECT_EQ(0, vq_parse_opt_params_input_length_override_remove(h_));
}

// The include of that name whose document has the file type, or none.
static const vq_xml* child(const vq_xml* doc, const char* name, int nth = 0) {
  for (int32_t i = 0; i < doc->include_count; i++)
    if (strcmp(doc->includes[i].name, name) == 0 && doc->includes[i].doc && nth-- == 0)
      return doc->includes[i].doc;
  return nullptr;
}

TEST_F(ParseKb, FileFormKeepsTheTypeSettings) {
  vq_defn* d = record(h_, "NoSol");
  ASSERT_NE(nullptr, d);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  int rc = vqi_defn_document_make(h_, d, &doc);
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
  ASSERT_EQ(0, rc) << vqtest::error_texts(h_);
  EXPECT_STREQ("NAME", vqi_xml_getprop(h_, doc, "Sought Category"));
  EXPECT_STREQ("run_names", vqi_xml_getprop(h_, doc, "Grammar"));
  EXPECT_STREQ("MIDDLE NAME", vqi_xml_getprop(h_, doc, "NoSol Unknown Token"));
  const vq_xml* given = child(doc, "NoSol Token", 0);
  const vq_xml* family = child(doc, "NoSol Token", 1);
  ASSERT_NE(nullptr, given);
  ASSERT_NE(nullptr, family);
  EXPECT_EQ(nullptr, child(doc, "NoSol Token", 2));  // MIDDLE NAME has no categories
  EXPECT_STREQ("GIVEN NAME", vqi_xml_getprop(h_, given, "Name"));
  ASSERT_EQ(1, given->data_length);
  EXPECT_STREQ("GIVEN", given->records[0].value);
  EXPECT_EQ(1, given->records[0].fields[0].number);
  const vq_xml* xcats = child(doc, "NoSol X Cats");
  ASSERT_NE(nullptr, xcats);
  ASSERT_EQ(1, xcats->data_length);
  EXPECT_STREQ("NUM", xcats->records[0].value);
  // The token documents carry their categories as record values.
  const vq_xml* token = child(doc, "Token", 2);
  ASSERT_NE(nullptr, token);
  ASSERT_EQ(1, token->data_length);
  EXPECT_STREQ("FAMILY", token->records[0].value);
  vqx_xml_free(h_, doc);
  // A sought category the grammar lacks is written empty.
  doc = nullptr;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  rc = vqi_defn_document_make(h_, record(h_, "BadRoot"), &doc);
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
  ASSERT_EQ(0, rc) << vqtest::error_texts(h_);
  EXPECT_STREQ("", vqi_xml_getprop(h_, doc, "Sought Category"));
  EXPECT_STREQ("run_names", vqi_xml_getprop(h_, doc, "Grammar"));
  vqx_xml_free(h_, doc);
}

// The categories of a token or no-solution entry as "A B/2 C" (with
// max_words when set).
static std::string cats_of(const vq_defn_token* token) {
  const vq_parse_token_part* part = vqi_parse_token_part_of(token);
  std::string out;
  for (uint32_t i = 0; part && i < part->cat_count; i++) {
    out += (i ? " " : "") + std::string(part->cats[i].abbr);
    if (part->cats[i].max_words) out += "/" + std::to_string(part->cats[i].max_words);
  }
  return out;
}

TEST_F(ParseKb, ReadingTakesTheTypeSettingsAsTheFileHasThem) {
  // Lower-case abbreviations are upper-cased; a no-solution document
  // without "MaxWords" sets no limit, a negative limit is none, a later
  // document naming the same token replaces the earlier one; an exclusion
  // document without records leaves no list.
  vq_defn* loose = record(h_, "Loose");
  ASSERT_NE(nullptr, loose);
  const vq_parse_defn_part* part = vqi_parse_defn_part_of(loose);
  EXPECT_EQ(1u, loose->valid) << vqtest::error_texts(h_);
  EXPECT_STREQ("NAME", part->root_category);
  EXPECT_EQ("GIVEN", cats_of(&loose->tokens.items[0]));
  ASSERT_EQ(3u, part->nosol_token_count);
  EXPECT_EQ("GIVEN FAMILY", cats_of(&part->nosol_tokens[0]));
  EXPECT_EQ("", cats_of(&part->nosol_tokens[1]));
  EXPECT_EQ("FAMILY GIVEN/2", cats_of(&part->nosol_tokens[2]));
  EXPECT_EQ(2, part->nosol_tokens[2].datatype_token_index);
  EXPECT_EQ(nullptr, part->nosol_xcats);
  EXPECT_EQ(0u, part->nosol_xcat_count);
  EXPECT_EQ(-1, part->nosol_unknown_token);

  // Without a grammar: the grammar, the sought category and every category
  // record are refused, as are no-solution documents without a name or
  // naming no data-type token and an unknown unknown token; the rest is
  // read and the definition is not valid.
  vq_defn* shaky = record(h_, "Shaky");
  ASSERT_NE(nullptr, shaky);
  part = vqi_parse_defn_part_of(shaky);
  EXPECT_EQ(0u, shaky->valid);
  EXPECT_EQ(VQ_DEFN_NONE, part->grammar_index);
  EXPECT_STREQ("", part->root_category);
  EXPECT_EQ("", cats_of(&shaky->tokens.items[0]));
  EXPECT_EQ(3u, part->nosol_token_count);
  EXPECT_EQ(1, vqi_parse_defn_nosol_check(shaky));
  EXPECT_EQ("", cats_of(&part->nosol_tokens[0]));
  EXPECT_EQ(-1, part->nosol_unknown_token);
  ASSERT_EQ(1u, part->nosol_xcat_count);
  EXPECT_STREQ("NUM", part->nosol_xcats[0]);

  // 32 categories are read whole, 33 not at all (the store then drops
  // the token that failed).
  vq_defn* wide = record(h_, "Wide");
  ASSERT_NE(nullptr, wide);
  part = vqi_parse_defn_part_of(wide);
  EXPECT_EQ(0u, wide->valid);
  const vq_parse_token_part* full = vqi_parse_token_part_of(&wide->tokens.items[0]);
  ASSERT_NE(nullptr, full);
  EXPECT_EQ(32u, full->cat_count);
  EXPECT_STREQ("C31", full->cats[31].abbr);
  for (uint32_t t = 1; t < wide->tokens.count; t++)
    EXPECT_NE(33u, vqi_parse_token_part_of(&wide->tokens.items[t])
                       ? vqi_parse_token_part_of(&wide->tokens.items[t])->cat_count
                       : 0u);
  EXPECT_EQ("", cats_of(&part->nosol_tokens[2]));
  EXPECT_EQ("GIVEN", cats_of(&part->nosol_tokens[0]));

  std::string errors = vqtest::error_texts(h_);
  for (const char* text : {
           "The grammar \"\" of the Parse definition \"Shaky\" cannot be registered.",
           "The parse definition \"Shaky\" names a sought category but has no grammar.",
           "A token category of the parse definition \"Shaky\" cannot be read",
           "A no-solution token of the parse definition \"Shaky\" has no name.",
           "The no-solution token \"NOBODY\" of the parse definition \"Shaky\" is not a token",
           "The unknown token \"Middle\" of the parse definition \"Shaky\" is not a token",
           "A token of the Parse definition \"Wide\" has more than 32 categories.",
           "The no-solution token \"FAMILY NAME\" of the parse definition \"Wide\" has more than "
           "32 categories.",
       })
    EXPECT_NE(std::string::npos, errors.find(text)) << text << "\n" << errors;

  // The upper-cased settings parse; a definition without grammar does not.
  Parsed p = parse(h_, "Loose", "John Smith");
  EXPECT_EQ(0, p.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("John||Smith", p.texts());
  p = parse(h_, "Shaky", "John Smith");
  EXPECT_EQ(VQ_E_NOT_SURFACED, p.rc);
}

TEST_F(ParseKb, CopyStartsUnconfiguredAndParsesAlike) {
  vq_defn* d = record(h_, "NoSol");
  ASSERT_NE(nullptr, d);
  Parsed first = parse(h_, "NoSol", "Smith Mary John 42 Zed");
  ASSERT_EQ(1u, vqi_parse_defn_part_of(d)->configured);
  vq_defn copy;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_PARSE, &copy));
  int rc = vqi_defn_record_copy(h_, &copy, d, 0);
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
  ASSERT_EQ(0, rc) << vqtest::error_texts(h_);
  const vq_parse_defn_part* part = vqi_parse_defn_part_of(&copy);
  EXPECT_EQ(0u, part->configured);
  EXPECT_EQ(nullptr, part->parser);
  EXPECT_EQ(3u, part->nosol_token_count);
  EXPECT_EQ(1u, part->nosol_xcat_count);
  EXPECT_EQ(1, part->nosol_unknown_token);
  // A record no locale holds is configured where it is.
  vq_parsed_token slots[VQ_PARSED_TOKEN_COUNT];
  uint32_t count = 0;
  EXPECT_EQ(101, vqi_parse(h_, &copy, "Smith Mary John 42 Zed", slots, &count, nullptr));
  EXPECT_EQ(1u, part->configured);
  std::string texts;
  for (uint32_t i = 0; i < count; i++) texts += (i ? "|" : "") + std::string(slots[i].text);
  EXPECT_EQ(first.texts(), texts);
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  EXPECT_EQ(0, vqi_defn_record_free(h_, &copy, 0));
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
}

TEST_F(ParseKb, LoadNowConfiguresWhileReading) {
  vqtest::Session now;
  ASSERT_EQ(0, vq_init2(now.out(), home_.c_str(), root_.c_str()));
  vq_options_set(now, vq_options_get(now) | VQ_OPT_LOAD_NOW);
  // BadRoot and BadCat fail their configure: the load notes it.
  EXPECT_GE(vq_mrl_locale_load(now, ptest::kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(now);
  const vq_parse_defn_part* good = vqi_parse_defn_part_of(record(now, "Name"));
  const vq_parse_defn_part* bad = vqi_parse_defn_part_of(record(now, "BadRoot"));
  ASSERT_NE(nullptr, good);
  ASSERT_NE(nullptr, bad);
  EXPECT_EQ(1u, good->configured);
  EXPECT_NE(nullptr, good->parser);
  EXPECT_EQ(0u, bad->configured);
  Parsed p = parse(now, "Name", "John Smith");
  EXPECT_EQ("John||Smith", p.texts());
  EXPECT_EQ(1u, good->configure_runs);
}

TEST_F(ParseKb, ClonesParseInParallelAndOneConfigures) {
  const vq_parse_defn_part* part = vqi_parse_defn_part_of(record(h_, "Name"));
  ASSERT_NE(nullptr, part);
  ASSERT_EQ(0u, part->configured);
  constexpr int kThreads = 8;
  std::vector<vqtest::Session> clones(kThreads);
  for (auto& c : clones) ASSERT_EQ(0, vq_clone(h_, c.out()));
  const char* inputs[][2] = {{"John Smith", "John||Smith"},
                             {"Mary Jones", "Mary||Jones"},
                             {"Xyz Qrs", "Xyz|Qrs|"},
                             {"Lee Lee", "Lee||Lee"}};
  std::atomic<int> wrong{0};
  vqtest::run_together(kThreads, [&](int t) {
    for (int round = 0; round < 40; round++) {
      const char* const* in = inputs[(t + round) % 4];
      Parsed p = parse(clones[t], "Name", in[0]);
      if (p.rc < 0 || p.texts() != in[1]) wrong++;
    }
  });
  EXPECT_EQ(0, wrong.load());
  part = vqi_parse_defn_part_of(record(h_, "Name"));
  EXPECT_EQ(1u, part->configured);
  EXPECT_EQ(1u, part->configure_runs);
}

}  // namespace

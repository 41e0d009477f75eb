// Identification run time and info object: identification of real values
// against the definitions of testdata/ident, the info's records and
// snapshots, scoring rules, index checks and errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>
#include <string>

#include "ident_fixture.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

namespace {

using itest::IdentKb;
using itest::Identified;

TEST_F(IdentKb, IdentifiesRealValues) {
  struct {
    const char* defn;
    const char* input;
    const char* value;
  } cases[] = {
      {"Ident7", "John Smith", "INDIVIDUAL"},      // 5 by category, 3 by the parse
      {"Ident7", "Mary John", "INDIVIDUAL"},       // 5 per matching word, no parse
      {"Ident7", "Acme Corp", "ORGANIZATION"},
      {"Ident7", "John Mary Corp", "UNKNOWN"},     // 10 and 10 tie: the default stands
      {"Ident7", "Smith", "UNKNOWN"},              // no positive score
      {"Ident7", "  united harbour services ", "ORGANIZATION"},  // known, trimmed
      {"Ident7", "", "UNKNOWN"},                   // no words
      {"Ident8", "John Smith", "INDIVIDUAL"},
      {"Ident8", "Acme Inc", "ORGANIZATION"},
      {"Ident5", "John Smith", "INDIVIDUAL"},
      {"Ident5", "John-Smith", "INDIVIDUAL"},      // normalization splits the input first
      {"Ident7", "John-Smith", "UNKNOWN"},         // level 7 does not split the whole input
      {"Negative", "John", ""},                    // -5 never wins over 0
      {"Numbering", "John Smith", "UNKNOWN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defn) + ": |" + c.input + "|");
    Identified r = identify(h_, c.defn, c.input);
    EXPECT_EQ(0, r.rc) << vqtest::error_texts(h_);
    EXPECT_EQ(c.value, r.value);
  }
}

// An info made for one test and freed with it.
class Info {
 public:
  explicit Info(vq_session* h) : h_(h) { EXPECT_EQ(0, vq_ident_info_init(h, &info_)); }
  ~Info() { vq_ident_info_free(h_, info_); }
  operator vq_ident_info*() const { return info_; }

 private:
  vq_session* h_;
  vq_ident_info* info_ = nullptr;
};

TEST_F(IdentKb, InfoHoldsScoresPatternsAndSnapshots) {
  Info info(h_);
  Identified r = identify(h_, "Ident7", "John Smith", info);
  ASSERT_EQ(0, r.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("INDIVIDUAL", r.value);
  uint32_t n = 0;
  EXPECT_EQ(0, vq_ident_info_snapshot_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  EXPECT_EQ(0, vq_ident_info_id_count_get(h_, info, &n));
  ASSERT_EQ(1u, n);
  char text[1028];
  int32_t score = 0;
  EXPECT_EQ(0, vq_ident_info_id_value_get(h_, info, 0, text));
  EXPECT_STREQ("INDIVIDUAL", text);
  EXPECT_EQ(0, vq_ident_info_id_score_get(h_, info, 0, &score));
  EXPECT_EQ(8, score);
  EXPECT_EQ(0, vq_ident_info_id_pattern_count_get(h_, info, 0, &n));
  ASSERT_EQ(2u, n);
  // The lexical match first, with no solutions; then the parse's.
  EXPECT_EQ(0, vq_ident_info_id_pattern_string_get(h_, info, 0, 0, text));
  EXPECT_STREQ("John", text);
  EXPECT_EQ(0, vq_ident_info_id_pattern_solution_count_get(h_, info, 0, 0, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_ident_info_id_pattern_string_get(h_, info, 0, 1, text));
  EXPECT_STREQ("John Smith", text);
  EXPECT_EQ(0, vq_ident_info_id_pattern_root_cat_get(h_, info, 0, 1, text));
  EXPECT_STREQ("PERSONNAME", text);
  EXPECT_EQ(0, vq_ident_info_id_pattern_sought_cat_get(h_, info, 0, 1, text));
  EXPECT_STREQ("FAMILY", text);
  EXPECT_EQ(0, vq_ident_info_id_pattern_solution_count_get(h_, info, 0, 1, &n));
  EXPECT_GE(n, 1u);
  vq_solution_rule* rule = nullptr;
  ASSERT_EQ(0, vq_ident_info_id_pattern_solution_rule_get(h_, info, 0, 1, 0, &rule));
  ASSERT_NE(nullptr, rule);
  EXPECT_EQ(0, vq_ident_info_id_pattern_solution_rule_string_get(h_, info, rule, text));
  EXPECT_STREQ("John Smith", text);
  EXPECT_EQ(0, vq_solution_rule_free(h_, rule));
  // Snapshot 0: after the first pattern, INDIVIDUAL at 5.
  EXPECT_EQ(0, vq_ident_info_snapshot_id_count_get(h_, info, 0, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(0, vq_ident_info_snapshot_id_value_get(h_, info, 0, 0, text));
  EXPECT_STREQ("INDIVIDUAL", text);
  EXPECT_EQ(0, vq_ident_info_snapshot_id_score_get(h_, info, 0, 0, &score));
  EXPECT_EQ(5, score);
  uint32_t index = 99;
  EXPECT_EQ(0, vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get(h_, info, 2, 0, 1, &index));
  EXPECT_EQ(2u, index);
  EXPECT_EQ(0, vq_ident_info_chopped_word_list_count_get(h_, info, &n));
  EXPECT_EQ(2u, n);
  EXPECT_EQ(0, vq_ident_info_chopped_word_get(h_, info, 1, text));
  EXPECT_STREQ("Smith", text);
  EXPECT_EQ(0, vq_ident_info_known_identity_index_get(h_, info, &index));
  EXPECT_EQ(0xFFFFFFFFu, index);
  vq_morph_analyzer_info* morph = nullptr;
  EXPECT_EQ(0, vq_ident_info_morph_analyzer_info_get(h_, info, &morph));
  EXPECT_NE(nullptr, morph);
}

TEST_F(IdentKb, KnownIdentityDecidesWithoutChopping) {
  Info info(h_);
  Identified r = identify(h_, "Ident7", "  united harbour services ", info);
  ASSERT_EQ(0, r.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("ORGANIZATION", r.value);
  char text[1028];
  uint32_t n = 9, matched = 9;
  EXPECT_EQ(0, vq_ident_info_known_identity_get(h_, info, text));
  EXPECT_STREQ("ORGANIZATION", text);
  EXPECT_EQ(0, vq_ident_info_known_identity_index_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  for (uint32_t i : {0u, 5u}) {
    strcpy(text, "old");
    EXPECT_EQ(0, vq_ident_info_preprocessed_info_get(h_, info, i, text, &matched));
    EXPECT_STREQ("", text);
    EXPECT_EQ(0u, matched);
  }
  EXPECT_EQ(0, vq_ident_info_id_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_ident_info_snapshot_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_ident_info_chopped_word_list_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
}

TEST_F(IdentKb, StopEndsTheLoopAndSnapshotsCountEvaluatedPatterns) {
  Info info(h_);
  // Without the stop, CORP's 10 would win.
  Identified r = identify(h_, "Stop", "John Corp", info);
  ASSERT_EQ(0, r.rc);
  EXPECT_EQ("INDIVIDUAL", r.value);
  uint32_t n = 0;
  EXPECT_EQ(0, vq_ident_info_snapshot_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  uint32_t stop = 0;
  EXPECT_EQ(0, vq_ident_info_id_stop_flag_get(h_, info, 0, &stop));
  EXPECT_EQ(1u, stop);
  // No match of the stopping pattern: all three are evaluated.
  r = identify(h_, "Stop", "Acme Corp", info);
  EXPECT_EQ("ORGANIZATION", r.value);
  EXPECT_EQ(0, vq_ident_info_snapshot_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
}

TEST_F(IdentKb, IdentifiedEntitiesAreNumberedOverNonZeroScoresAndIndexesChecked) {
  Info info(h_);
  // Scores 0, 3 and 5.
  Identified r = identify(h_, "Numbering", "John Smith", info);
  ASSERT_EQ(0, r.rc);
  char text[1028];
  EXPECT_EQ(0, vq_ident_info_id_value_get(h_, info, 0, text));
  EXPECT_STREQ("ORGANIZATION", text);
  EXPECT_EQ(0, vq_ident_info_id_value_get(h_, info, 1, text));
  EXPECT_STREQ("UNKNOWN", text);
  strcpy(text, "old");
  EXPECT_EQ(-800, vq_ident_info_id_value_get(h_, info, 2, text));
  EXPECT_STREQ("", text);
  int32_t score = 7;
  uint32_t count = 7, index = 7;
  // Checks in the order snapshot, entity, pattern, solution; the outputs
  // are cleared first except by the snapshot pattern count and index.
  EXPECT_EQ(-800, vq_ident_info_snapshot_id_score_get(h_, info, 9, 0, &score));
  EXPECT_EQ(0, score);
  EXPECT_EQ(-800, vq_ident_info_id_pattern_weight_get(h_, info, 0, 5, &score));
  EXPECT_EQ(0, score);
  EXPECT_EQ(-800, vq_ident_info_id_pattern_solution_score_get(h_, info, 0, 0, 0, &score));
  EXPECT_EQ(-800, vq_ident_info_snapshot_id_pattern_count_get(h_, info, 1, 5, &count));
  EXPECT_EQ(7u, count);
  EXPECT_EQ(-800, vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get(h_, info, 1, 0, 3, &index));
  EXPECT_EQ(7u, index);
  EXPECT_EQ(-802, vq_ident_info_id_count_get(h_, nullptr, &count));
}

TEST_F(IdentKb, ErrorsLeaveTheResultEmpty) {
  struct {
    const char* defn;
    int rc;
    const char* message;
  } cases[] = {
      {"NoRecords", -701, "is not surfaced or not valid"},
      {"Nowhere", -801, "There is no definition named \"Nowhere\"."},
      {"Hidden", -701, "is not surfaced"},
      {"BadSought", -708, "The grammar \"id_names\" has no category \"SURNAME\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defn);
    Identified r = identify(h_, c.defn, "John Smith");
    EXPECT_EQ(c.rc, r.rc);
    EXPECT_EQ("", r.value);
    if (c.message) {
      EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.message))
          << vqtest::error_texts(h_);
    }
  }
  // Looked up among every definition, the one that is not valid is refused.
  char result[1028];
  strcpy(result, "old");
  EXPECT_EQ(-704, vq_identify_nonsurfaced(h_, "NoRecords", "John Smith", result));
  EXPECT_STREQ("", result);
  EXPECT_EQ(0u, part(h_, "BadSought")->configured);
  // The definition that is not surfaced runs under its own call.
  EXPECT_EQ(0, vq_identify_nonsurfaced(h_, "Hidden", "John Smith", result));
  EXPECT_STREQ("INDIVIDUAL", result);
  EXPECT_EQ(-802, vq_identify(h_, "Ident7", nullptr, result));
  // A definition newer than the engine runs only with VQ_OPT_ANY_VERSION.
  vq_defn* d = record(h_, "Ident7");
  d->version_supported = 0;
  Identified r = identify(h_, "Ident7", "John Smith");
  EXPECT_EQ(-705, r.rc);
  EXPECT_EQ("", r.value);
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_ANY_VERSION);
  r = identify(h_, "Ident7", "John Smith");
  EXPECT_EQ("INDIVIDUAL", r.value);
  d->version_supported = 1;
}

TEST_F(IdentKb, ElementSearchSeesTheFirst64WordsAndPhraseSearchAll) {
  // 70 words: the name at words 65 and 66 is beyond the element search;
  // the lexical GIVEN still counts.
  std::string filler;
  for (int i = 0; i < 65; i++) filler += "Acme ";
  Info info(h_);
  Identified r = identify(h_, "Ident7", (filler + "John Smith Acme Acme Acme").c_str(), info);
  ASSERT_EQ(0, r.rc) << vqtest::error_texts(h_);
  int32_t score = 0;
  EXPECT_EQ(0, vq_ident_info_id_score_get(h_, info, 0, &score));
  EXPECT_EQ(5, score);
  r = identify(h_, "Ident7", ("John Smith " + filler).c_str(), info);
  EXPECT_EQ(0, vq_ident_info_id_score_get(h_, info, 0, &score));
  EXPECT_EQ(8, score);
}

TEST_F(IdentKb, AbandonedParseGives102AndIsListed) {
  Info info(h_);
  Identified r = identify(h_, "Ident8", "a b c d e f g h i j k l m n o p q r", info);
  EXPECT_EQ(102, r.rc) << vqtest::error_texts(h_);
  uint32_t flag = 0;
  EXPECT_EQ(0, vq_ident_info_pat_parse_abandoned_get(h_, info, 3, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_ident_info_pat_parse_abandoned_get(h_, info, 2, &flag));
  EXPECT_EQ(0u, flag);
}

TEST_F(IdentKb, ClonesConfigureOneDefinitionOnce) {
  ASSERT_EQ(0u, part(h_, "Ident7")->configured);
  constexpr int kThreads = 6;
  std::vector<vqtest::Session> clones(kThreads);
  for (auto& c : clones) ASSERT_EQ(0, vq_clone(h_, c.out()));
  std::atomic<int> wrong{0};
  vqtest::run_together(kThreads, [&](int t) {
    for (int round = 0; round < 20; round++) {
      Identified r = identify(clones[t], "Ident7", (t + round) % 2 ? "John Smith" : "Acme Corp");
      if (r.rc != 0 || r.value != ((t + round) % 2 ? "INDIVIDUAL" : "ORGANIZATION")) wrong++;
    }
  });
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(1u, part(h_, "Ident7")->configure_runs);
}

TEST_F(IdentKb, BadInputGetsItsCodeAndNeverOverrunsTheResult) {
  std::string long_input;
  while (long_input.size() < 1500) long_input += "John Smith Corp ";
  std::string words130;
  for (int i = 0; i < 130; i++) words130 += i % 2 ? "Smith " : "John ";
  const std::string bad_utf8 = "John \xC3\x28 Smith";
  struct {
    uint32_t options;
    std::string input;
    int rc;          // expected code; 1 for any non-negative one
    const char* value;  // expected result, or none for any
  } cases[] = {
      {0, long_input, 1, nullptr},
      {0, words130, 0, "INDIVIDUAL"},
      {VQ_OPT_STRICT_ENCODING, bad_utf8, -10000, ""},
      {VQ_OPT_ENCODING_WARN, bad_utf8, 116, nullptr},
  };
  uint32_t base = vq_options_get(h_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    vq_options_set(h_, base | c.options);
    for (int with_info = 0; with_info < 2; with_info++) {
      Info info(h_);
      char result[1028];
      memset(result, 'x', sizeof result);
      int rc = with_info ? vq_identify_with_info(h_, "Ident7", c.input.c_str(), result, info)
                         : vq_identify(h_, "Ident7", c.input.c_str(), result);
      if (c.rc == 1) {
        EXPECT_GE(rc, 0) << vqtest::error_texts(h_);
      } else {
        EXPECT_EQ(c.rc, rc) << vqtest::error_texts(h_);
      }
      ASSERT_NE(nullptr, memchr(result, 0, sizeof result));
      if (c.value) { EXPECT_STREQ(c.value, result); }
    }
  }
  vq_options_set(h_, base);
}

// Loads the definition document text into L1 (as the last identification
// definition), runs body on it and takes it out again.
template <class Body>
void with_loaded(vq_session* h, const std::string& text, Body body) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read_buffer(h, "probe", text.data(), text.size(), 0, &doc));
  int note = 0;
  (void)vqi_defn_props_load(h, VQ_DEFN_IDENTIFICATION, doc, itest::kL1, VQ_DEFN_NONE, &note);
  vqx_xml_free(h, doc);
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_entry_find(h, itest::kL1, &entry));
  vq_defn* own = nullptr;
  uint32_t count = 0;
  vqi_defn_own_list_get(h, VQ_DEFN_IDENTIFICATION, entry, &own, &count);
  ASSERT_GT(count, 0u);
  body(&own[count - 1]);
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h, h->mrl));
  vqi_defn_remove_last(h, VQ_DEFN_IDENTIFICATION);
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h, h->mrl));
}

TEST_F(IdentKb, LongCategoriesAreCutAndHugeWeightsWrap) {
  std::string long_cat(200, 'C');
  std::string text =
      "<tmxml><file type=\"Dovoviraduv V7\" version=\"7.0\"><property name=\"Name\">Probe</property>"
      "<property name=\"Vocabulary\">id_words</property>"
      "<include name=\"Entity Values\"><file type=\"Entity Values\" version=\"7.0\"><data length=\"2\">"
      "<layout width=\"3\"><column type=\"string\">Description</column><column type=\"string\">Value"
      "</column><column type=\"int\">Default</column></layout>"
      "<record><field column=\"Description\"></field><field column=\"Value\">BIG</field>"
      "<field column=\"Default\">0</field></record>"
      "<record><field column=\"Description\"></field><field column=\"Value\">FALLBACK</field>"
      "<field column=\"Default\">1</field></record></data></file></include>"
      "<include name=\"Entity Categories\"><file type=\"Entity Categories\" version=\"7.0\">"
      "<data length=\"2\"><layout width=\"3\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Entity</column><column type=\"int\">Weight</column></layout>"
      "<record><field column=\"Category\">GIVEN</field><field column=\"Entity\">BIG</field>"
      "<field column=\"Weight\">2147483647</field></record>"
      "<record><field column=\"Category\">" + long_cat + "</field><field column=\"Entity\">BIG"
      "</field><field column=\"Weight\">1</field></record></data></file></include>"
      "</file></tmxml>";
  with_loaded(h_, text, [&](vq_defn* d) {
    const vq_identification_defn_part* p = vqi_identification_defn_part_of(d);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(2u, p->pattern_count);
    EXPECT_EQ(128u, strlen(p->patterns[1].root_cat));
    char result[1028];
    vq_ident_context* ctx = static_cast<vq_ident_context*>(h_.get()->ident_context);
    // One JOHN: 2147483647 wins.
    EXPECT_EQ(0, vqi_identify_prepare(h_, d, ctx, "John", result, nullptr));
    EXPECT_STREQ("BIG", result);
    // Two: the sum wraps to -2, which never wins; the default stands.
    EXPECT_EQ(0, vqi_identify_prepare(h_, d, ctx, "John Mary", result, nullptr));
    EXPECT_STREQ("FALLBACK", result);
    EXPECT_EQ(-2, ctx->scores[0]);
  });
}

TEST_F(IdentKb, Level7ParseOutcomeDecidesLaterPatternsOfTheSameRoot) {
  // A phrase parse of PERSONNAME, then an element pattern of the same root
  // and sought category and one with another sought category.
  auto row = [](const char* sought, const char* entity, int weight, const char* search) {
    return std::string("<record><field column=\"Category\">PERSONNAME</field><field column=\"Sought "
                       "Category\">") + sought + "</field><field column=\"Entity\">" + entity +
           "</field><field column=\"Weight\">" + std::to_string(weight) +
           "</field><field column=\"Search Type\">" + search + "</field></record>";
  };
  std::string text =
      "<tmxml><file type=\"Dovoviraduv V7\" version=\"7.0\"><property name=\"Name\">Reuse</property>"
      "<property name=\"Vocabulary\">id_words</property><property name=\"Grammar\">id_names</property>"
      "<include name=\"Entity Values\"><file type=\"Entity Values\" version=\"7.0\"><data length=\"2\">"
      "<layout width=\"3\"><column type=\"string\">Description</column><column type=\"string\">Value"
      "</column><column type=\"int\">Default</column></layout>"
      "<record><field column=\"Description\"></field><field column=\"Value\">INDIVIDUAL</field>"
      "<field column=\"Default\">0</field></record>"
      "<record><field column=\"Description\"></field><field column=\"Value\">ORGANIZATION</field>"
      "<field column=\"Default\">0</field></record></data></file></include>"
      "<include name=\"Entity Categories\"><file type=\"Entity Categories\" version=\"7.0\">"
      "<data length=\"3\"><layout width=\"5\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Sought Category</column><column type=\"string\">Entity</column>"
      "<column type=\"int\">Weight</column><column type=\"string\">Search Type</column></layout>" +
      row("FAMILY", "INDIVIDUAL", 3, "Phrase") + row("FAMILY", "INDIVIDUAL", 4, "Element") +
      row("GIVEN", "ORGANIZATION", 1, "Element") + "</data></file></include></file></tmxml>";
  with_loaded(h_, text, [&](vq_defn* d) {
    vq_ident_context* ctx = static_cast<vq_ident_context*>(h_.get()->ident_context);
    char result[1028];
    ASSERT_EQ(0, vqi_identify_prepare(h_, d, ctx, "John Smith", result, nullptr))
        << vqtest::error_texts(h_);
    EXPECT_STREQ("INDIVIDUAL", result);
    EXPECT_EQ(7, ctx->scores[0]);
    EXPECT_EQ(1, ctx->scores[1]);
    EXPECT_EQ(1u, ctx->states[1].match_state);  // decided by the first parse
    EXPECT_EQ(1u, ctx->states[2].match_state);
    // With an info every pattern is parsed by itself, to the same scores.
    Info info(h_);
    ASSERT_EQ(0, vqi_identify_prepare(h_, d, ctx, "John Smith", result, info));
    EXPECT_STREQ("INDIVIDUAL", result);
    EXPECT_EQ(7, ctx->scores[0]);
    EXPECT_EQ(1, ctx->scores[1]);
    EXPECT_EQ(0u, ctx->states[1].match_state);
  });
}

}  // namespace

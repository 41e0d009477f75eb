// Tests of the extraction run time: the tokens of real values, joining and
// limits, the pattern search's choices, the with-info calls and the match
// run's entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext_fixture.h"
#include "vqi_extract_match.h"
#include "vqi_mrl.h"
#include "vqi_util.h"

namespace xtest {
namespace {

using Tokens = std::vector<std::string>;

class ExtractRun : public ExtractKb {};

TEST_F(ExtractRun, TokensOfRealValues) {
  struct Case {
    const char* defn;
    const char* input;
    Tokens want;  // Title, Given Name, Family Name, City, Other
  } cases[] = {
      {"Contact", "Dr John Smith New York", {"Dr", "John", "Smith", "New York", ""}},
      {"Contact", "dr John Smith  New   York ext 5", {"dr", "John", "Smith", "New York", "ext 5"}},
      {"ContactOff", "Dr John Smith New York", {"Dr", "", "", "New York", "John Smith"}},
  };
  for (const auto& c : cases) {
    Extracted got = extract(h_, c.defn, c.input);
    EXPECT_EQ(0, got.rc) << c.defn << " " << c.input << vqtest::error_texts(h_);
    EXPECT_EQ(5u, got.count);
    EXPECT_EQ(c.want, got.tokens) << c.defn << " " << c.input;
  }
}

// Known words on long lines, where phrases with more spaces than any entry
// are not looked up: a two-word entry is still found anywhere, also after
// words long enough that their phrases are looked up in full.
TEST_F(ExtractRun, KnownWordsOnLongLines) {
  std::string head, tail, longs;
  for (int i = 1; i <= 30; i++) head += "a" + std::to_string(i) + " ";
  for (int i = 1; i <= 9; i++) tail += " b" + std::to_string(i);
  for (int i = 0; i < 6; i++) longs += std::string(70, (char)('k' + i)) + " ";
  struct Case {
    std::string input;
    Tokens want;  // Title, Given Name, Family Name, City, Other
  } cases[] = {
      {head + "New York" + tail + " Dr", {"Dr", "", "", "New York", head.substr(0, head.size() - 1) + tail}},
      {"Dr " + head + "new york", {"Dr", "", "", "new york", head.substr(0, head.size() - 1)}},
      {longs + "New York Dr", {"Dr", "", "", "New York", longs.substr(0, longs.size() - 1)}},
      {head + "New Yorker York", {"", "", "", "", head + "New Yorker York"}},
  };
  for (const auto& c : cases) {
    Extracted got = extract(h_, "ContactOff", c.input.c_str());
    EXPECT_EQ(0, got.rc) << c.input << vqtest::error_texts(h_);
    EXPECT_EQ(c.want, got.tokens) << c.input;
  }
}

}  // namespace
}  // namespace xtest
namespace xtest {
namespace {

TEST_F(ExtractRun, CountsJoinsAndLimits) {
  // A definition that is not valid: no record written.
  uint32_t index = 0, count = 7;
  ASSERT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_EXTRACTION, "TokenCount", VQ_DEFN_FIND_ANY,
                                          &index));
  vq_parse_result_token records[VQ_PARSE_RESULT_TOKENS];
  EXPECT_EQ(-704, vq_extract_by_index(h_, index, "Dr John", records, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(-701, extract(h_, "TokenCount", "Dr John").rc);  // by name: not usable
  // Two texts into one token are joined by the separator.
  Extracted slash = extract(h_, "Slash", "Dr John Dr");
  EXPECT_EQ(0, slash.rc);
  EXPECT_EQ("Dr/Dr", slash.tokens[0]);
  EXPECT_EQ("John", slash.tokens[4]);
  // Without a default token, what nothing took is dropped.
  Extracted dropped = extract(h_, "NoDefault", "Dr John Smith");
  EXPECT_EQ((Tokens{"Dr", "", "", "", ""}), dropped.tokens);
  // Of 130 words, 129 and 130 reach nothing.
  std::string words, first128;
  for (int i = 1; i <= 130; i++) {
    std::string w = "w" + std::to_string(i);
    words += (i > 1 ? " " : "") + w;
    if (i <= 128) first128 += (i > 1 ? " " : "") + w;
  }
  Extracted many = extract(h_, "ContactOff", words.c_str());
  EXPECT_EQ(0, many.rc);
  EXPECT_EQ(first128, many.tokens[4]);
  // A token text is cut at 1024 bytes, never inside a character.
  std::string titles;
  for (int i = 0; i < 128; i++) titles += "Dr ";
  Extracted cut = extract(h_, "LongSep", titles.c_str());
  EXPECT_EQ(0, cut.rc);
  EXPECT_LE(cut.tokens[0].size(), 1024u);
  EXPECT_GT(cut.tokens[0].size(), 1000u);
  EXPECT_EQ(1, vqi_utf8_valid(cut.tokens[0].data(), cut.tokens[0].size()));
  EXPECT_EQ(0u, cut.tokens[0].rfind("Dr", 0));
}

TEST_F(ExtractRun, MoreThan32TokensIsRefusedUntouched) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  memset(tokens, 'x', sizeof tokens);
  uint32_t count = 9, index = 0;
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(h_, "ManyTokens", &index));
  EXPECT_EQ(-704, vq_extract_by_index(h_, index, "a b", tokens, &count));
  EXPECT_EQ(0u, count);
  for (const auto& t : tokens) EXPECT_EQ('x', t.text[0]);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("has 33 tokens"));
}

TEST_F(ExtractRun, PatternSearchChoices) {
  struct Case {
    const char* defn;
    const char* input;
    Tokens want;
  } cases[] = {
      // Two matches share "John": the heavier word pattern wins; the rest
      // of the run is searched again and finds nothing more.
      {"Overlap", "John Smith", {"", "", "", "", "John"}},
      // Equal weights: the match with more sought words.
      {"Overlap2", "John Smith", {"", "John", "Smith", "", ""}},
      // Equal weights and sought words: the lower position.
      {"Position", "John Smith", {"", "John", "", "", "Smith"}},
      // Identical marks: the heavier pattern's tokens; on equal weight the
      // earlier pattern's.
      {"Heavier", "John Smith", {"", "Smith", "John", "", ""}},
      {"EqualWeights", "John Smith", {"", "John", "Smith", "", ""}},
      // Maximum Matches 1: one match per call across runs.
      {"MaxOne", "John Smith Mary", {"", "John", "", "", "Smith Mary"}},
      {"MaxOne", "Mary", {"", "Mary", "", "", ""}},
      // A Phrase pattern on a word category: only a run of one word.
      {"PhraseLex", "John", {"", "John", "", "", ""}},
      {"PhraseLex", "John Smith", {"", "", "", "", "John Smith"}},
      // A word of two sought categories goes to the later one's token.
      {"TwoSought", "John Smith", {"", "", "Smith", "", "John"}},
      // Runs split by a known word are searched one by one.
      {"Contact", "John Smith Dr Mary Jones", {"Dr", "John Mary", "Smith Jones", "", ""}},
      // Multi-token: known words stay in the run; both matches kept.
      {"Multi", "Dr John Smith New York", {"Dr", "John", "Smith", "New York", ""}},
      {"MultiEqual", "John Smith", {"", "John", "Smith", "", ""}},
      // A weight that does not fit an int still scores (with wrap-around).
      {"Weighty", "John Smith", {"", "John", "Smith", "", ""}},
  };
  for (const auto& c : cases) {
    Extracted got = extract(h_, c.defn, c.input);
    EXPECT_EQ(0, got.rc) << c.defn << vqtest::error_texts(h_);
    EXPECT_EQ(c.want, got.tokens) << c.defn << ": " << c.input;
  }
}

// The pattern search leaves out the spans its parsers' span sets rule out
// and lets the patterns of one parser share a plan: over many lines of the
// fixture's words, every definition with the parser on gives what it gives
// when its parsers keep no sets and every span is parsed.
TEST_F(ExtractRun, SpanPlansGiveWhatParsingEverySpanGives) {
  const char* const defns[] = {"Contact", "EqualWeights", "Heavier", "MaxOne", "Multi",
                               "MultiEqual", "Overlap", "Overlap2", "PhraseLex", "Position",
                               "SwapToken", "TwoSought", "Weighty"};
  const char* const words[] = {"Dr",  "John", "Mary", "Smith", "Jones",
                               "New", "York", "ext",  "5",     "x"};
  std::vector<std::string> lines;
  uint32_t seed = 7;
  for (int i = 0; i < 150; i++) {
    std::string line;
    for (int k = 0, n = 1 + i % 13; k < n; k++) {
      seed = seed * 1103515245u + 12345u;
      line += (k ? " " : "") + std::string(words[(seed >> 16) % 10]);
    }
    lines.push_back(line);
  }
  for (const char* name : defns) {
    vq_extraction_defn_part* p = part(h_, name);
    ASSERT_NE(nullptr, p) << name;
    std::vector<Extracted> planned;
    for (const auto& line : lines) planned.push_back(extract(h_, name, line.c_str()));
    ASSERT_TRUE(p->configured) << name;
    int with_sets = 0;
    for (uint32_t j = 0; j < p->pattern_count; j++) {
      if (!p->patterns[j].parser) continue;
      with_sets += p->patterns[j].parser->span_sets != nullptr;
      vqi_parser_span_sets_free(p->patterns[j].parser);
    }
    for (size_t i = 0; i < lines.size(); i++) {
      Extracted plain = extract(h_, name, lines[i].c_str());
      EXPECT_EQ(plain.rc, planned[i].rc) << name << ": " << lines[i];
      EXPECT_EQ(plain.tokens, planned[i].tokens) << name << ": " << lines[i];
    }
    for (uint32_t j = 0; j < p->pattern_count; j++)
      if (p->patterns[j].parser) vqi_parser_span_sets_make(h_, p->patterns[j].parser);
    if (std::string(name) == "Contact") { EXPECT_GT(with_sets, 0); }  // the sets were in use
  }
}

TEST_F(ExtractRun, NullInfoIsTheCallWithoutInfo) {
  vq_parse_result_token a[VQ_PARSE_RESULT_TOKENS], b[VQ_PARSE_RESULT_TOKENS];
  uint32_t na = 0, nb = 0, index = 0;
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(h_, "Contact", &index));
  EXPECT_EQ(0, vq_extract_by_index(h_, index, "Dr John Smith x", a, &na));
  EXPECT_EQ(0, vq_extract_by_index_with_info(h_, index, "Dr John Smith x", b, &nb, nullptr));
  ASSERT_EQ(na, nb);
  for (uint32_t i = 0; i < na; i++) EXPECT_STREQ(a[i].text, b[i].text);
  EXPECT_EQ(0, vq_extract_with_info(h_, "Contact", "Dr John Smith x", b, &nb, nullptr));
  EXPECT_EQ(0, vq_extract_with_info_nonsurfaced(h_, "Hidden", "Dr John Smith x", b, &nb, nullptr));
  for (uint32_t i = 0; i < na; i++) EXPECT_STREQ(a[i].text, b[i].text);
  EXPECT_EQ(-701, vq_extract(h_, "Hidden", "Dr", a, &na));
  EXPECT_EQ(0u, na);
  EXPECT_EQ(-801, vq_extract(h_, "Nobody", "Dr", a, &na));
  EXPECT_EQ(-802, vq_extract(h_, "Contact", nullptr, a, &na));
}

TEST_F(ExtractRun, MatchRunEntryKeepsInternalText) {
  vq_defn* d = record(h_, "Contact");
  ASSERT_NE(nullptr, d);
  vq_parsed_token records[VQ_PARSED_TOKEN_COUNT];
  uint32_t count = 0;
  // UTF-8 session: the same records as the export.
  vq_parse_result_token out[VQ_PARSE_RESULT_TOKENS];
  uint32_t n = 0, index = 0;
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(h_, "Contact", &index));
  ASSERT_EQ(0, vq_extract_by_index(h_, index, "Dr Zo\xc3\xab Smith x", out, &n));
  ASSERT_EQ(0, vqi_mrl_read_lock_acquire(h_, h_.get()->mrl));
  EXPECT_EQ(0, vqi_extract_for_match(h_, d, "Dr Zo\xc3\xab Smith x", records, &count, nullptr));
  ASSERT_EQ(n, count);
  for (uint32_t i = 0; i < n; i++) {
    EXPECT_EQ(out[i].index, records[i].key);
    EXPECT_STREQ(out[i].text, records[i].text);
  }
  // ISO-8859-1 session (the default of a new handle): still internal UTF-8.
  ASSERT_EQ(0, vq_session_encoding_set(h_, 0));
  EXPECT_EQ(0, vqi_extract_for_match(h_, d, "Dr Zo\xc3\xab x", records, &count, nullptr));
  EXPECT_STREQ("Zo\xc3\xab x", records[4].text);
  ASSERT_EQ(0, vqi_mrl_read_lock_release(h_, h_.get()->mrl));
}

}  // namespace
}  // namespace xtest

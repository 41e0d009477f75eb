// The words vq_chop_string hands out are the words of the chop result, in
// order and byte for byte: the export cuts them from the merged codes
// without building the result. Random texts over a chopper with every
// table operation and class, implicit separation, and rules that break
// before and after (inside separator runs too), with multi-byte and
// malformed bytes; ASCII texts of the lengths around the import's groups
// and limit, and one that lies in the first out buffer; the same in a
// Latin-1 session, with fewer buffers than words, and with a missing buffer.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "chop_fixture.h"
#include "tamsel.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"

namespace {

using choptest::ChopKb;

class ChopWords : public ChopKb {
 protected:
  // The words of the chop result of the text as the public call imports
  // it, joined by "|"; "rc N" on failure.
  std::string result_words(int32_t index, const std::string& text) {
    char imported[VQ_IMPORT_SHORT_BUFFER];
    EXPECT_LE(0, vqi_string_import_short(h_, text.c_str(), imported, VQ_STR_CONVERT));
    vq_chop_result r;
    int rc = vqi_chopper_chop(h_, nullptr, index, imported, &r);
    std::string joined = rc < 0 ? "rc " + std::to_string(rc) : "";
    for (int32_t i = 0; rc >= 0 && i < vqi_chop_pieces_count(&r.words); i++)
      joined += std::string(i ? "|" : "") + vqi_chop_pieces_get(&r.words, i)->text;
    vqi_chop_result_free(&r);
    return joined;
  }
  // A chopper with a table of every operation and class, and rules.
  int32_t make(int implicit) {
    int32_t index = create(implicit ? "implicit" : "plain");
    EXPECT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
    struct Set {
      int32_t cp, cls, op;
    } sets[] = {
        {'-', 0, 2}, {'/', 6, 0}, {'#', 4, 0}, {'.', 5, 0}, {'_', 0, 3},
        {',', 6, 1}, {0xE9, 3, 0}, {0x20AC, 6, 1}, {0x4E00, 4, 2},
    };
    for (const auto& s : sets)
      EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, s.cp, "test", s.cls, s.op));
    EXPECT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));
    if (implicit) {
      EXPECT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 1));
    }
    EXPECT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
    int32_t id = -1;
    const struct {
      const char* regex;
      int32_t options;
    } rules[] = {{"(?<=[0-9])(?=[A-Za-z])", 1}, {"(?i)apt", 3}, {" (?= )", 2},
                 {",", 1}, {"\xc3\xa9+", 2}, {"(?=-)", 1}};
    for (const auto& r : rules)
      EXPECT_EQ(0, vq_chopper_regex_rule_add(h_, index, r.regex, "", "", r.options, "", &id))
          << r.regex;
    return index;
  }
};

const char* const kPieces[] = {"a",  "Bc", "1",  "23",       "apt",          " ",
                               "  ", "-",  ",",  "/",        "#",            ".",
                               "_",  "\t", "\xc3\xa9", "\xe2\x82\xac", "\xe4\xb8\x80", "\xff",
                               "\xc3", "x\xe2\x82"};
const size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

std::string random_text(std::mt19937& random, int most) {
  std::string text;
  for (int n = (int)(random() % (unsigned)most) + 1; n > 0; n--)
    text += kPieces[random() % kPieceCount];
  return text;
}

TEST_F(ChopWords, ExportedWordsAreTheResultWords) {
  std::mt19937 random(23);
  for (int implicit = 0; implicit < 2; implicit++) {
    int32_t index = make(implicit);
    for (int i = 0; i < 2000; i++) {
      std::string text = random_text(random, 30);
      ASSERT_EQ(result_words(index, text), words(index, text, 128)) << text;
    }
    std::string long_text;
    while (long_text.size() < 1024) long_text += "12apt  x,y-z \xc3\xa9\xc3\xa9/ab#c. ";
    long_text.resize(1024);
    EXPECT_EQ(result_words(index, long_text), words(index, long_text, 1024));
    // The import cuts a longer text to 1024 bytes, and the chop takes those.
    EXPECT_EQ(words(index, long_text, 1024), words(index, long_text + "x", 1024));
    EXPECT_EQ("", words(index, ""));
  }
  // The built-in choppers take the same road.
  for (int32_t builtin : {-1, -3})
    for (int i = 0; i < 200; i++) {
      std::string text = random_text(random, 20);
      ASSERT_EQ(result_words(builtin, text), words(builtin, text)) << text;
    }
}

TEST_F(ChopWords, AsciiTextsAroundTheCopyGroupsAndTheImportLimit) {
  int32_t index = make(1);
  std::string ascii;
  while (ascii.size() < 1100) ascii += "12apt  x,y-z /ab#c. Unit7B, ";
  for (size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200, 1023, 1024})
    EXPECT_EQ(result_words(index, ascii.substr(0, length)), words(index, ascii.substr(0, length), 1024))
        << length;
  // Beyond 1024 bytes the import cuts the text, as it does any other.
  EXPECT_EQ(words(index, ascii.substr(0, 1024), 1024), words(index, ascii.substr(0, 1025), 1024));
  EXPECT_EQ(words(index, ascii.substr(0, 1024), 1024), words(index, ascii, 1024));
  // A byte beyond ASCII anywhere, the last of a group of 16 too, takes the
  // import's conversion: the same words as its result.
  for (size_t at : {0, 15, 16, 40}) {
    std::string text = ascii.substr(0, 48);
    text[at] = '\xff';
    EXPECT_EQ(result_words(index, text), words(index, text)) << at;
  }
}

TEST_F(ChopWords, TextInItsOwnFirstBuffer) {
  int32_t index = make(0);
  std::vector<std::vector<char>> storage(4, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  std::vector<char*> out;
  for (auto& b : storage) out.push_back(b.data());
  strcpy(out[0], "alpha beta,gamma 12apt");
  int32_t n = 4;
  ASSERT_EQ(0, vq_chop_string(h_, index, out[0], out.data(), &n));
  ASSERT_EQ(4, n);
  EXPECT_STREQ("alpha", out[0]);
  EXPECT_STREQ("beta", out[1]);
  EXPECT_STREQ("gamma", out[2]);
  EXPECT_STREQ("12", out[3]);
}

TEST_F(ChopWords, LatinOneSessionConvertsEachWord) {
  int32_t index = make(0);
  ASSERT_EQ(0, vq_session_encoding_set(h_, 0));
  // "caf\xe9 12apt" in Latin-1: the accented word goes out converted back.
  EXPECT_EQ("caf\xe9|12|apt", words(index, "caf\xe9 12apt"));
  EXPECT_EQ("a|b", words(index, "a b"));
}

TEST_F(ChopWords, FewerBuffersAndMissingBuffers) {
  int32_t index = make(0);
  EXPECT_EQ("12|apt", words(index, "12apt x y", 2));
  char first[VQ_SHORT_TEXT_SIZE], third[VQ_SHORT_TEXT_SIZE];
  char* out[3] = {first, nullptr, third};
  int32_t n = 3;
  EXPECT_EQ(-802, vq_chop_string(h_, index, "a b c", out, &n));
  EXPECT_EQ(3, n);  // the count stays as it was on a failure
  n = 3;
  EXPECT_EQ(0, vq_chop_string(h_, index, "a", out, &n));  // the missing one is not reached
  EXPECT_EQ(1, n);
  EXPECT_STREQ("a", first);
  n = 0;
  EXPECT_EQ(-802, vq_chop_string(h_, index, "a", out, &n));
}

}  // namespace

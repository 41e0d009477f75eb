// Tests of the locale catalogue: the shape of the table (counts, codes,
// sorting, ancestry), the internal lookups, and the catalogue exports with
// their failure codes and messages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_error.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"

namespace {

using vqtest::HandleFixture;
using vqtest::last_error;

// Scans the rows one by one instead of calling the engine's lookups, so the table tests do not
// depend on the code that later tests check. The match is exact and case-sensitive, and the
// pointer refers to the table row itself. A missing name gives null.
const vq_locale_desc* row_of(const std::string& iso) {
  for (const vq_locale_desc& row : vqi_locale_table)
    if (iso == row.iso_name) return &row;
  return nullptr;
}

// Only the first character after "RE" has to be a digit: "RE001" matches, while a two-letter
// language code or a five-letter regional name does not. The cast keeps isdigit defined for
// characters with a negative value.
bool is_reserved(const std::string& iso) {
  return iso.size() == 5 && iso.compare(0, 2, "RE") == 0 && isdigit((unsigned char)iso[2]);
}

// ----------------------------------------------------------------------
// The table itself

TEST(LocaleTable, SortedByIsoNameWithUniqueNamesCodesAndDescriptions) {
  // A set's insert reports false in its second member when the value is already there, which is
  // how the loop finds duplicates without comparing rows pairwise.
  std::set<uint32_t> codes;
  std::set<std::string> descriptions;
  for (uint32_t i = 0; i < VQ_LOCALE_COUNT; i++) {
    const vq_locale_desc& row = vqi_locale_table[i];
    SCOPED_TRACE(row.iso_name);
    if (i > 0) {
      // Strictly less, so this proves the order and the uniqueness of the names at once. Under
      // strcmp a prefix comes first, which puts "AF" before "AFZAF".
      EXPECT_LT(strcmp(vqi_locale_table[i - 1].iso_name, row.iso_name), 0);
    }
    EXPECT_TRUE(codes.insert(row.code).second);
    EXPECT_TRUE(descriptions.insert(row.description).second);
    EXPECT_GT(strlen(row.description), 0u);
    EXPECT_LE(strlen(row.description), (size_t)VQ_LOCALE_DESC_MAX);
    EXPECT_LE(strlen(row.iso_name), (size_t)VQ_LOCALE_ISO_MAX);
  }
  // Pins both ends of the table. Later tests count on this when they expect index 0 to be code
  // 3000 and the last index to be ZUZAF.
  EXPECT_STREQ("AF", vqi_locale_table[0].iso_name);
  EXPECT_STREQ("ZUZAF", vqi_locale_table[VQ_LOCALE_COUNT - 1].iso_name);
}

TEST(LocaleTable, CodeSchemeAndEncodingCounts) {
  int older = 0, newer = 0, high = 0;
  std::map<uint32_t, int> encodings;
  for (const vq_locale_desc& row : vqi_locale_table) {
    // The first use of an encoding creates its counter at zero.
    encodings[row.encoding]++;
    if (row.code < 800000) {
      older++;
      // language number times 1000 plus the country: its language is older too
      const vq_locale_desc* language = row_of(std::string(row.iso_name, 2));
      // A fatal check, because the next statement reads through the pointer.
      ASSERT_NE(nullptr, language) << row.iso_name;
      // Integer division drops the country part: ENUSA has 29840, 29840 / 1000 is 29, and 29 *
      // 1000 is 29000, the code of EN. A language row such as 29000 maps to itself.
      EXPECT_EQ(row.code / 1000 * 1000, language->code) << row.iso_name;
    } else if (row.code < 900000) {
      newer++;
    } else {
      high++;
      // These codes go in steps of ten: ALL has 900000, and the reserved rows run from 900010 to
      // 900260.
      EXPECT_EQ(0u, row.code % 10) << row.iso_name;
    }
  }
  // The three groups add up to 50 + 434 + 27 = 511, the count that the export test expects. A new
  // row has to be entered in one of these and in the encoding map below.
  EXPECT_EQ(50, older);
  EXPECT_EQ(434, newer);
  EXPECT_EQ(27, high);
  // Comparing whole maps also fails when a row uses an encoding that is not listed here. The
  // counts add up to 511 as well.
  std::map<uint32_t, int> expected = {{0, 63}, {2, 21}, {3, 3}, {4, 3}, {5, 7}, {6, 3}, {13, 411}};
  EXPECT_EQ(expected, encodings);
}

TEST(LocaleTable, RootsAllAndReservedRows) {
  struct Case {
    const char* iso;
    const char* description;
    uint32_t code;
    uint32_t encoding;
  } cases[] = {
      {"L1", "ISO-8859-1 (Latin-1)", 800000, 0},
      {"L2", "ISO-8859-2 (Latin-2)", 800001, 2},
      {"LS", "ISO-8859-11 (Latin Thai)", 800003, 4},
      {"LC", "ISO-8859-5 (Latin Cyrillic)", 800004, 5},
      {"L5", "ISO-8859-9 (Latin-5)", 800005, 6},
      {"GB", "Global", 800010, 13},
      {"ALL", "All Locales", 900000, 13},
      {"RE001", "Reserved001", 900010, 13},
      {"RE013", "Reserved013", 900130, 13},
      {"RE026", "Reserved026", 900260, 13},
  };
  for (const Case& c : cases) {
    const vq_locale_desc* row = row_of(c.iso);
    ASSERT_NE(nullptr, row) << c.iso;
    EXPECT_STREQ(c.description, row->description);
    EXPECT_EQ(c.code, row->code) << c.iso;
    EXPECT_EQ(c.encoding, row->encoding) << c.iso;
    // The value -1 stands for "no ancestor". These rows are the tops of their chains or stand
    // outside them, so all four columns hold it.
    EXPECT_EQ(-1, row->parent) << c.iso;
    EXPECT_EQ(-1, row->second) << c.iso;
    EXPECT_EQ(-1, row->third) << c.iso;
    EXPECT_EQ(-1, row->step_parent) << c.iso;
  }
  int reserved = 0, roots = 0;
  for (const vq_locale_desc& row : vqi_locale_table) {
    if (is_reserved(row.iso_name)) reserved++;
    // The six roots are the first six cases above, L1 to GB.
    if (vqi_locale_is_root((int32_t)row.code)) roots++;
  }
  EXPECT_EQ(26, reserved);
  EXPECT_EQ(6, roots);
  // Having no parent does not make a row a root: ALL has none either, yet it is not one.
  EXPECT_FALSE(vqi_locale_is_root(900000));
  EXPECT_FALSE(vqi_locale_is_root(29000));
  // The "no ancestor" marker must not pass as a root. Otherwise the ancestry test, which asks
  // whether a parent column is a root, would accept a column that is empty.
  EXPECT_FALSE(vqi_locale_is_root(-1));
}

// Sample rows for each shape of ancestry. ENUSA has the plain one: language 29000, then root
// 800000. AFZAF goes through another language: parent 29710 shares its country part 710, then come
// that row's own ancestors 29000 and 800000, and its own language 3000 is only the step parent.
TEST(LocaleTable, TellingRows) {
  struct Case {
    const char* iso;
    const char* description;
    uint32_t code;
    uint32_t encoding;
    int32_t parent, second, third, step;
  } cases[] = {
      {"AF", "Afrikaans", 3000, 0, 800000, -1, -1, -1},
      {"AFZAF", "Afrikaans (South Africa)", 3710, 0, 29710, 29000, 800000, 3000},
      {"EN", "English", 29000, 0, 800000, -1, -1, -1},
      {"ENUSA", "English (United States)", 29840, 0, 29000, 800000, -1, -1},
      {"ENGHA", "English (Ghana)", 801130, 13, 29000, 800010, -1, -1},
      {"DEBEL", "German (Belgium)", 39056, 13, 28056, 28000, 800000, 39000},
      {"AKCIV", "Akan (Ivory Coast)", 800100, 13, 802160, 35000, 800010, 800090},
      {"RU", "Russian", 93000, 5, 800004, -1, -1, -1},
      {"TR", "Turkish", 123000, 6, 800005, -1, -1, -1},
      {"SV", "Swedish", 112000, 0, 800010, -1, -1, -1},
      {"SVSWE", "Swedish (Sweden)", 112752, 0, 112000, 800000, -1, -1},
      {"GB", "Global", 800010, 13, -1, -1, -1, -1},
      {"ALL", "All Locales", 900000, 13, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso);
    const vq_locale_desc* row = row_of(c.iso);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(c.description, row->description);
    EXPECT_EQ(c.code, row->code);
    EXPECT_EQ(c.encoding, row->encoding);
    EXPECT_EQ(c.parent, row->parent);
    EXPECT_EQ(c.second, row->second);
    EXPECT_EQ(c.third, row->third);
    EXPECT_EQ(c.step, row->step_parent);
  }
  // Codes that other parts of the engine name.
  std::map<std::string, std::pair<uint32_t, std::string>> named = {
      {"AK", {800090, "Akan"}},
      {"AZ", {800430, "Azerbaijani"}},
      {"AZAZE", {800440, "Azerbaijani (Azerbaijan)"}},
      {"LT", {803220, "Lithuanian"}},
      {"LTLTU", {803230, "Lithuanian (Lithuania)"}},
      {"TRTUR", {123792, "Turkish (Turkey)"}},
      {"TRCYP", {0, "Turkish (Cyprus)"}},
      {"FRCAN", {35124, "French (Canada)"}},
      {"FRCIV", {802160, "French (Ivory Coast)"}},
  };
  // These rows are checked for code and description only; their ancestors are left to the test of
  // the ancestry rules.
  for (const auto& [iso, expect] : named) {
    const vq_locale_desc* row = row_of(iso);
    ASSERT_NE(nullptr, row) << iso;
    // A zero in the list means that the code is not compared. For TRCYP only the description is
    // pinned.
    if (expect.first) {
      EXPECT_EQ(expect.first, row->code) << iso;
    }
    EXPECT_EQ(expect.second, row->description) << iso;
  }
}

// Every ancestor exists; a language hangs under a root, a regional locale
// under its language or, with its language as step parent, under another
// language's locale of the same country; every chain ends at a root.
TEST(LocaleTable, AncestryFollowsTheRules) {
  for (const vq_locale_desc& row : vqi_locale_table) {
    const std::string iso = row.iso_name;
    SCOPED_TRACE(iso);
    // The step parent is held to the same rule as the three columns of the main chain: a value
    // other than -1 must be the code of a row in the table.
    int32_t columns[4] = {row.parent, row.second, row.third, row.step_parent};
    for (int32_t c : columns)
      if (c != -1) {
        EXPECT_TRUE(vqi_locale_code_is_valid(c)) << c;
      }
    // These rows have no language to hang under, so the rules below do not apply to them.
    if (vqi_locale_is_root((int32_t)row.code) || iso == "ALL" || is_reserved(iso)) continue;

    // The length decides which rules apply, two letters for a language and five for a regional
    // locale. It also keeps the substr calls below within the name.
    ASSERT_TRUE(iso.size() == 2 || iso.size() == 5);
    if (iso.size() == 2) {
      // A language has a chain of one step, so its root stands in the parent column and the rest
      // is empty.
      EXPECT_TRUE(vqi_locale_is_root(row.parent));
      EXPECT_EQ(-1, row.second);
      EXPECT_EQ(-1, row.third);
      EXPECT_EQ(-1, row.step_parent);
      continue;
    }
    const vq_locale_desc* language = row_of(iso.substr(0, 2));
    ASSERT_NE(nullptr, language);
    // "Language (Country)"
    const std::string prefix = std::string(language->description) + " (";
    // For ENUSA the prefix is "English (", so the description has to start with exactly the name
    // of its language row.
    EXPECT_EQ(0, std::string(row.description).compare(0, prefix.size(), prefix));
    EXPECT_EQ(')', row.description[strlen(row.description) - 1]);
    if (row.step_parent == -1) {
      EXPECT_EQ((int32_t)language->code, row.parent);
      // Only some root is required, not the root of the language: SV hangs under 800010, while
      // SVSWE has 800000 in this column.
      EXPECT_TRUE(vqi_locale_is_root(row.second));
      EXPECT_EQ(-1, row.third);
    } else {
      // The language moves to the step parent column because the parent column now holds a locale
      // of another language, called the host here.
      EXPECT_EQ((int32_t)language->code, row.step_parent);
      const vq_locale_desc* host = vqi_locale_desc_get_by_code(row.parent);
      ASSERT_NE(nullptr, host);
      // Same country, other language: for AFZAF the host is the row with code 29710, whose name
      // must also end in "ZAF" but must not start with "AF".
      EXPECT_EQ(iso.substr(2), std::string(host->iso_name).substr(2));
      EXPECT_NE(iso.substr(0, 2), std::string(host->iso_name, 2));
      // The host must have a plain chain itself. Its language and its root then fill the second
      // and third columns, and three columns are enough for the whole chain.
      EXPECT_EQ(-1, host->step_parent);
      // The columns repeat the host's chain moved by one place. For AFZAF, second is the host's
      // parent 29000 and third is the host's second, 800000. Changing the host's ancestors means
      // changing this row too.
      EXPECT_EQ(host->parent, row.second);
      EXPECT_EQ(host->second, row.third);
      EXPECT_TRUE(vqi_locale_is_root(row.third));
    }
  }
}

// ----------------------------------------------------------------------
// Internal lookups

TEST(LocaleLookup, ByCodeAndRowIndex) {
  EXPECT_EQ(0, vqi_locale_index_get_by_code(3000));
  EXPECT_EQ(VQ_LOCALE_COUNT - 1,
            vqi_locale_index_get_by_code(vqi_locale_table[VQ_LOCALE_COUNT - 1].code));
  // Round trip for the whole table: the code of row i must lead back to i. A fatal check stops at
  // the first mismatch instead of reporting hundreds.
  for (uint32_t i = 0; i < VQ_LOCALE_COUNT; i++)
    ASSERT_EQ((int32_t)i, vqi_locale_index_get_by_code((int32_t)vqi_locale_table[i].code));
  // Values next to real codes: 0 lies below the first one, 29001 just after EN, 800002 in the gap
  // between L2 and LS, 900001 after ALL and 900270 after the last reserved row. The marker -1 must
  // not be found either.
  for (int32_t code : {-1, 0, 29001, 800002, 900001, 900270, 2147483647})
    EXPECT_FALSE(vqi_locale_code_is_valid(code)) << code;
  EXPECT_EQ(nullptr, vqi_locale_desc_get_by_code(-5));
  EXPECT_STREQ("ENUSA", vqi_locale_desc_get_by_code(29840)->iso_name);
}

// These lookups take a session handle because their failures leave a message on it, which the
// tests read back with last_error.
class LocaleLookupHandle : public HandleFixture {
 protected:
  // Empties the error list through a public call that records nothing.
  void reset_errors() {
    uint32_t count = 0;
    // A fatal check in a helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(0, vq_supported_locale_count_get(h_, &count));
  }
};

TEST_F(LocaleLookupHandle, IsoNameAndDescriptionAreExact) {
  int32_t code = 0;
  EXPECT_EQ(0, vqi_locale_code_get_by_iso_name(h_, "ENUSA", &code));
  EXPECT_EQ(29840, code);
  EXPECT_EQ(0, vqi_locale_code_get_by_iso_name(h_, "AF", &code));
  EXPECT_EQ(3000, code);
  // The first and last rows are looked up as well, where a search over a sorted table is most
  // likely to miss by one.
  EXPECT_EQ(0, vqi_locale_code_get_by_iso_name(h_, "ZUZAF", &code));
  EXPECT_EQ((int32_t)vqi_locale_table[VQ_LOCALE_COUNT - 1].code, code);
  EXPECT_EQ(0, vqi_locale_code_get_by_description(h_, "English (United States)", &code));
  EXPECT_EQ(29840, code);

  struct Miss {
    const char* iso;
    const char* text;
  } isos[] = {
      {"enusa", "The locale ISO name \"enusa\" is not in the locale table."},
      {"ENUS", "The locale ISO name \"ENUS\" is not in the locale table."},
      {"ENUSAX", "The locale ISO name \"ENUSAX\" is not in the locale table."},
      {"", "The locale ISO name \"\" is not in the locale table."},
  };
  for (const Miss& m : isos) {
    // Clearing first makes sure that the message read below comes from this call and not from the
    // previous case.
    reset_errors();
    // Set to something other than -1, so the check below proves that the failing lookup wrote its
    // output.
    code = 0;
    EXPECT_EQ(VQ_E_ARG, vqi_locale_code_get_by_iso_name(h_, m.iso, &code));
    EXPECT_EQ(-1, code);
    EXPECT_EQ(m.text, last_error(h_).text);
  }
  reset_errors();
  EXPECT_EQ(VQ_E_ARG, vqi_locale_code_get_by_description(h_, "english (united states)", &code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ("The locale description \"english (united states)\" is not in the locale table.",
            last_error(h_).text);
}

TEST_F(LocaleLookupHandle, ValuesOfACode) {
  char iso[VQ_LOCALE_ISO_BUFFER];
  char description[VQ_LOCALE_DESC_BUFFER];
  int32_t encoding = 0;
  EXPECT_EQ(0, vqi_locale_iso_name_get_by_code(h_, 93000, iso));
  EXPECT_STREQ("RU", iso);
  EXPECT_EQ(0, vqi_locale_description_get_by_code(h_, 93000, description));
  EXPECT_STREQ("Russian", description);
  EXPECT_EQ(0, vqi_locale_encoding_get_by_code(h_, 93000, &encoding));
  EXPECT_EQ(5, encoding);

  const std::string unknown = "The locale code 12345 is not in the locale table.";
  reset_errors();
  // The buffer still holds "RU" from the call above, so an empty text here shows that the failure
  // cleared it. The description and encoding checks below work in the same way.
  EXPECT_EQ(VQ_E_ARG, vqi_locale_iso_name_get_by_code(h_, 12345, iso));
  EXPECT_STREQ("", iso);
  EXPECT_EQ(unknown, last_error(h_).text);
  reset_errors();
  EXPECT_EQ(VQ_E_ARG, vqi_locale_description_get_by_code(h_, 12345, description));
  EXPECT_STREQ("", description);
  EXPECT_EQ(unknown, last_error(h_).text);
  reset_errors();
  EXPECT_EQ(VQ_E_ARG, vqi_locale_encoding_get_by_code(h_, 12345, &encoding));
  EXPECT_EQ(-1, encoding);
  EXPECT_EQ(unknown, last_error(h_).text);
}

TEST_F(LocaleLookupHandle, AncestorsAcceptMissingOutputsAndRecordNothing) {
  int32_t parent = 0, second = 0, third = 0, step = 0;
  EXPECT_EQ(0, vqi_locale_ancestors_get(h_, 3710, &parent, &second, &third, &step));
  // The outputs come in the order parent, second, third, step parent, with the values of the AFZAF
  // row.
  EXPECT_EQ((std::vector<int32_t>{29710, 29000, 800000, 3000}),
            (std::vector<int32_t>{parent, second, third, step}));
  step = 0;
  // Outputs that the caller does not want may be null. The step parent of ENUSA is empty, and the
  // call succeeds with -1 in it.
  EXPECT_EQ(0, vqi_locale_ancestors_get(h_, 29840, nullptr, nullptr, nullptr, &step));
  EXPECT_EQ(-1, step);

  reset_errors();
  EXPECT_EQ(VQ_E_ARG, vqi_locale_ancestors_get(h_, 7, &parent, &second, nullptr, &step));
  EXPECT_EQ((std::vector<int32_t>{-1, -1, -1}), (std::vector<int32_t>{parent, second, step}));
  // Unlike the lookups above, this one fails without leaving a message, so a caller that wants one
  // has to record it. The reset before the call is what makes a count of zero meaningful.
  EXPECT_EQ(0u, vqtest::error_count(h_));
}

TEST(LocaleFileNames, BothWays) {
  struct Case {
    const char* in;
    const char* out;
  } to_file[] = {
      {"ENUSA", "enusa.loc"},     {"ENUSA.LOC", "enusa.loc"}, {"enusa.loc", "enusa.loc"},
      {"ENUSA.TMD", "enusa.tmd"}, {"EN.xml", "en.xml.loc"},   {"", ".loc"},
  };
  // The result is in lower case, and ".loc" is added unless the name already ends in ".loc" or
  // ".tmd". Another ending counts as part of the name, so "EN.xml" becomes "en.xml.loc", and an
  // empty name leaves the bare suffix.
  for (const Case& c : to_file) {
    char name[VQ_LOCALE_FILE_NAME_SIZE];
    EXPECT_EQ(0, vqi_locale_file_name_get(nullptr, c.in, name, sizeof name)) << c.in;
    EXPECT_STREQ(c.out, name) << c.in;
  }
  Case to_iso[] = {
      {"enusa.loc", "ENUSA"},
      {"ENUSA.LOC", "ENUSA"},
      {"EnUsA.LoC", "ENUSA"},
      {"enusa.tmd", ""},
      {"enusa", ""},
      {".loc", ""},
      {"loc", ""},
      {"a.loc.bak", ""},
  };
  // Only a name that ends in ".loc", in either case, gives an ISO name. Other names return 0 with
  // an empty text, so a caller has to test the text and not just the return code.
  for (const Case& c : to_iso) {
    char iso[VQ_LOCALE_ISO_BUFFER] = "x";
    EXPECT_EQ(0, vqi_locale_iso_name_from_file_name(nullptr, c.in, iso, sizeof iso)) << c.in;
    EXPECT_STREQ(c.out, iso) << c.in;
  }
  // Results that do not fit the caller's buffer are refused, not cut.
  char small[10];
  // "enusa.loc" has nine characters and needs a tenth byte for the terminator: size 9 is refused,
  // size 10 just fits.
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vqi_locale_file_name_get(nullptr, "ENUSA", small, 9));
  EXPECT_STREQ("", small);
  EXPECT_EQ(0, vqi_locale_file_name_get(nullptr, "ENUSA", small, sizeof small));
  EXPECT_STREQ("enusa.loc", small);
  // "ENUSA" fills five bytes and leaves no room for the terminator.
  char iso[5];
  EXPECT_EQ(VQ_E_NAME_TOO_LONG,
            vqi_locale_iso_name_from_file_name(nullptr, "enusa.loc", iso, sizeof iso));
  EXPECT_STREQ("", iso);
  std::string huge(VQ_LOCALE_FILE_NAME_SIZE + 10, 'a');
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vqi_locale_file_name_get(nullptr, huge.c_str(), name, sizeof name));
  // This name has no ".loc" suffix, which would normally mean success with an empty text. At this
  // length it is refused instead.
  EXPECT_EQ(VQ_E_NAME_TOO_LONG,
            vqi_locale_iso_name_from_file_name(nullptr, huge.c_str(), name, sizeof name));
}

// ----------------------------------------------------------------------
// Exports

using LocaleExports = HandleFixture;

TEST_F(LocaleExports, SupportedLocales) {
  uint32_t count = 0;
  EXPECT_EQ(0, vq_supported_locale_count_get(h_, &count));
  EXPECT_EQ(511u, count);

  int32_t code = 0;
  EXPECT_EQ(0, vq_supported_locale_code_get(h_, 0, &code));
  EXPECT_EQ(3000, code);
  // Indexes run from 0 to 510, so 511, equal to the count, is the first one out of range.
  EXPECT_EQ(0, vq_supported_locale_code_get(h_, 510, &code));
  EXPECT_EQ((int32_t)row_of("ZUZAF")->code, code);
  EXPECT_EQ(VQ_E_RANGE, vq_supported_locale_code_get(h_, 511, &code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ(VQ_E_RANGE, last_error(h_).code);

  // The sizes leave four bytes beyond the 20 of an ISO name and the 320 of a description, enough
  // for a terminator in a wider encoding.
  char iso[24], description[324];
  EXPECT_EQ(0, vq_supported_locale_info_get(h_, 1, iso, description));
  EXPECT_STREQ("AFZAF", iso);
  EXPECT_STREQ("Afrikaans (South Africa)", description);
  EXPECT_EQ(VQ_E_RANGE, vq_supported_locale_info_get(h_, 511, iso, description));
  // Index 0 is valid, so the null pointer alone causes this failure.
  EXPECT_EQ(VQ_E_ARG, vq_supported_locale_info_get(h_, 0, iso, nullptr));
  EXPECT_EQ("'description' is null.", last_error(h_).text);

  int32_t parent = 0;
  EXPECT_EQ(0, vq_supported_locale_parent_get(h_, 29840, &parent));
  EXPECT_EQ(29000, parent);
  // A root succeeds with -1, while an unknown code fails and also leaves -1. Only the return code
  // tells the two apart.
  EXPECT_EQ(0, vq_supported_locale_parent_get(h_, 800000, &parent));
  EXPECT_EQ(-1, parent);
  EXPECT_EQ(VQ_E_ARG, vq_supported_locale_parent_get(h_, 1, &parent));
  EXPECT_EQ(-1, parent);
  EXPECT_EQ("The locale code 1 is not in the locale table.", last_error(h_).text);
}

TEST_F(LocaleExports, LookupsAndTheirFailures) {
  int32_t code = 0;
  EXPECT_EQ(0, vq_locale_code_get_by_iso_name(h_, "ENUSA", &code));
  EXPECT_EQ(29840, code);
  EXPECT_EQ(0, vq_locale_code_get_by_description(h_, "English (United States)", &code));
  EXPECT_EQ(29840, code);
  char name[24], desc[324];
  EXPECT_EQ(0, vq_locale_iso_name_get_by_code(h_, 35124, name));
  EXPECT_STREQ("FRCAN", name);
  EXPECT_EQ(0, vq_locale_description_get_by_code(h_, 35124, desc));
  EXPECT_STREQ("French (Canada)", desc);

  struct Failure {
    int rc;
    std::string text;
  };
  // Each call is wrapped in a function so that it runs inside the loop, after the outputs have
  // been reset. The lambdas capture by reference and therefore use the same variables. Where both
  // pointers are null, the message names the input text and not the output.
  std::vector<std::pair<std::function<int()>, Failure>> cases = {
      {[&] { return vq_locale_code_get_by_iso_name(h_, "enusa", &code); },
       {-802, "The locale ISO name \"enusa\" is not in the locale table."}},
      {[&] { return vq_locale_code_get_by_iso_name(h_, "ENUS", &code); },
       {-802, "The locale ISO name \"ENUS\" is not in the locale table."}},
      {[&] { return vq_locale_code_get_by_description(h_, "English (united states)", &code); },
       {-802, "The locale description \"English (united states)\" is not in the locale table."}},
      {[&] { return vq_locale_code_get_by_iso_name(h_, nullptr, &code); },
       {-802, "'iso_name' is null."}},
      {[&] { return vq_locale_code_get_by_iso_name(h_, "EN", nullptr); },
       {-802, "'locale' is null."}},
      {[&] { return vq_locale_code_get_by_description(h_, nullptr, nullptr); },
       {-802, "'desc' is null."}},
      {[&] { return vq_locale_iso_name_get_by_code(h_, -1, name); },
       {-802, "The locale code -1 is not in the locale table."}},
      {[&] { return vq_locale_description_get_by_code(h_, 800002, desc); },
       {-802, "The locale code 800002 is not in the locale table."}},
      {[&] { return vq_locale_iso_name_get_by_code(h_, 29000, nullptr); },
       {-802, "'name' is null."}},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(i);
    code = 7;
    strcpy(name, "x");
    strcpy(desc, "x");
    EXPECT_EQ(cases[i].second.rc, cases[i].first());
    EXPECT_EQ(cases[i].second.rc, last_error(h_).code);
    EXPECT_EQ(cases[i].second.text, last_error(h_).text);
    // Nothing clears the list between the cases, so a count of one shows that each public call
    // drops the earlier errors before it records its own.
    EXPECT_EQ(1u, vqtest::error_count(h_));
  }
  // The failed code lookups leave -1 and the failed text lookups empty texts.
  EXPECT_EQ(-802, vq_locale_code_get_by_iso_name(h_, "XX", &code));
  EXPECT_EQ(-1, code);
  strcpy(name, "x");
  EXPECT_EQ(-802, vq_locale_iso_name_get_by_code(h_, 5, name));
  EXPECT_STREQ("", name);
}

TEST_F(LocaleExports, TextsInAWiderSessionEncoding) {
  ASSERT_EQ(0, vq_session_encoding_set(h_, 18));  // UTF-16 big endian
  // Five letters and a terminator of two bytes each, 12 bytes in all. The very first byte is zero,
  // so code that took this for a byte string would see an empty name.
  const char utf16_enusa[] = {0, 'E', 0, 'N', 0, 'U', 0, 'S', 0, 'A', 0, 0};
  int32_t code = 0;
  EXPECT_EQ(0, vq_locale_code_get_by_iso_name(h_, utf16_enusa, &code));
  EXPECT_EQ(29840, code);
  char name[24];
  // The filler makes sure that both zero bytes of the terminator are really written by the call.
  memset(name, 'x', sizeof name);
  EXPECT_EQ(0, vq_locale_iso_name_get_by_code(h_, 29840, name));
  // Compared as memory, because a string comparison would stop at the leading zero byte.
  EXPECT_EQ(0, memcmp(utf16_enusa, name, sizeof utf16_enusa));
}

TEST_F(LocaleExports, AncestryAndStepChildren) {
  int32_t code = 0, parent = 0, second = 0, third = 0, step = 0;
  EXPECT_EQ(
      0, vq_locale_ancestry_get_by_iso_name(h_, "AKCIV", &code, &parent, &second, &third, &step));
  // The parent 802160 is FRCIV, the French locale of the same country; French and its root follow,
  // and Akan itself, 800090, comes last as the step parent.
  EXPECT_EQ((std::vector<int32_t>{800100, 802160, 35000, 800010, 800090}),
            (std::vector<int32_t>{code, parent, second, third, step}));
  EXPECT_EQ(0, vq_locale_ancestry_get_by_iso_name(h_, "ENUSA", nullptr, &parent, nullptr, nullptr,
                                                  nullptr));
  EXPECT_EQ(29000, parent);
  EXPECT_EQ(VQ_E_ARG, vq_locale_ancestry_get_by_iso_name(h_, "enusa", &code, &parent, &second,
                                                         &third, &step));
  EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, -1, -1}),
            (std::vector<int32_t>{code, parent, second, third, step}));
  EXPECT_EQ("The locale ISO name \"enusa\" is not in the locale table.", last_error(h_).text);
  EXPECT_EQ(VQ_E_ARG, vq_locale_ancestry_get_by_iso_name(h_, nullptr, &code, nullptr, nullptr,
                                                         nullptr, nullptr));
  EXPECT_EQ("'iso_name' is null.", last_error(h_).text);

  // The function is given no buffer size, so the caller provides room for as many codes as the
  // table has rows.
  int32_t children[VQ_LOCALE_COUNT];
  uint32_t count = 99;
  EXPECT_EQ(0, vq_locale_step_children_get(h_, 3000, children, &count));
  ASSERT_EQ(1u, count);
  EXPECT_EQ(3710, children[0]);
  EXPECT_EQ(0, vq_locale_step_children_get(h_, 39000, children, &count));
  // German has two step children, DEBEL and DELUX, in table order.
  EXPECT_EQ((std::vector<int32_t>{39056, (int32_t)row_of("DELUX")->code}),
            std::vector<int32_t>(children, children + count));
  EXPECT_EQ(0, vq_locale_step_children_get(h_, 29840, children, &count));
  // A valid locale without step children is a success with a count of zero, not a failure.
  EXPECT_EQ(0u, count);
  // Every row with a step parent is among that parent's step children, which
  // come in table order.
  uint32_t total = 0;
  for (const vq_locale_desc& row : vqi_locale_table) {
    ASSERT_EQ(0, vq_locale_step_children_get(h_, (int32_t)row.code, children, &count));
    // Starts below the first row index, which is 0.
    int32_t last_index = -1;
    for (uint32_t i = 0; i < count; i++) {
      const vq_locale_desc* child = vqi_locale_desc_get_by_code(children[i]);
      ASSERT_NE(nullptr, child);
      EXPECT_EQ((int32_t)row.code, child->step_parent);
      // Strictly rising indexes prove the table order and also rule out a child that is listed
      // twice.
      EXPECT_LT(last_index, vqi_locale_index_get_by_code(children[i]));
      last_index = vqi_locale_index_get_by_code(children[i]);
    }
    total += count;
  }
  uint32_t with_step_parent = 0;
  for (const vq_locale_desc& row : vqi_locale_table) with_step_parent += row.step_parent != -1;
  // The loop showed that each listed child is genuine and listed once under its parent. With equal
  // totals, none can be missing.
  EXPECT_EQ(with_step_parent, total);

  EXPECT_EQ(VQ_E_ARG, vq_locale_step_children_get(h_, 4, children, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ("The locale code 4 is not in the locale table.", last_error(h_).text);
  EXPECT_EQ(VQ_E_ARG, vq_locale_step_children_get(h_, 3000, nullptr, &count));
  EXPECT_EQ("'stepchildren' is null.", last_error(h_).text);
}

TEST_F(LocaleExports, FileNames) {
  char file[VQ_NAME_TEXT_SIZE];
  EXPECT_EQ(0, vq_locale_get_file_name(h_, "ENUSA", file));
  EXPECT_STREQ("enusa.loc", file);
  EXPECT_EQ(0, vq_locale_get_file_name(h_, "ENUSA.LOC", file));
  EXPECT_STREQ("enusa.loc", file);

  struct Case {
    const char* file;
    const char* iso;
  } cases[] = {
      {"enusa.loc", "ENUSA"}, {"ENUSA.LOC", "ENUSA"}, {"enusa.tmd", ""}, {"ENUSA.TMD", ""}};
  for (const Case& c : cases) {
    char iso[24] = "x";
    EXPECT_EQ(0, vq_locale_get_iso_name_from_filename(h_, c.file, iso)) << c.file;
    EXPECT_STREQ(c.iso, iso) << c.file;
  }
  // A long file name is cut to the 20 bytes of an ISO name.
  char iso[24];
  // Here the export differs from the internal function, which refuses a result that does not fit:
  // the 26 letters are cut after the twentieth, "T", and the call succeeds.
  EXPECT_EQ(0, vq_locale_get_iso_name_from_filename(h_, "abcdefghijklmnopqrstuvwxyz.loc", iso));
  EXPECT_STREQ("ABCDEFGHIJKLMNOPQRST", iso);
  // A name of more than 1024 characters is refused.
  std::string long_name(1025, 'a');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_locale_get_iso_name_from_filename(h_, long_name.c_str(), iso));
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, last_error(h_).code);
  EXPECT_EQ(VQ_E_ARG, vq_locale_get_file_name(h_, "ENUSA", nullptr));
  EXPECT_EQ("'filename' is null.", last_error(h_).text);
  EXPECT_EQ(VQ_E_ARG, vq_locale_get_iso_name_from_filename(h_, nullptr, iso));
  EXPECT_EQ("'filename' is null.", last_error(h_).text);
}

}  // namespace

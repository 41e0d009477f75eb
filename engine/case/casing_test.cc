// Tests of casing: case definitions read from testdata/case/, the casing
// engine without and with definitions, the run times' checks and buffers,
// the info records and the editing calls of the case part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "defn_fixture.h"
#include "tamsel.h"
#include "vqi_casing.h"
#include "vqi_error.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

using vqtest::kL1;
using vqtest::kNone;
// Codes for the session's current_locale. Only the first brings the dotted and dotless i into
// play; the other two case the letter i as the value -1 does.
constexpr int32_t kTRTUR = 123792, kTRCYP = 804520, kENUSA = 29840;

// Builds a knowledge base from testdata/case for each test and loads it into the run-time handle
// h_. The helpers below run one casing call each, check its return code and hand back the text.
class CasingKb : public vqtest::DefnKb {
 protected:
  // The order matters: libraries and locales are put in place under root_ before the locale is
  // loaded, since the definitions refer to the libraries by name.
  void SetUp() override {
    DefnKb::SetUp();
    namespace fs = std::filesystem;
    // Libraries are named by their kind: name.sch.xml, name.rgx.xml and
    // name.chp.xml are the scheme, regex library and chopper "name".
    const std::pair<const char*, const char*> kinds[] = {
        {".sch.", "/scheme/"}, {".rgx.", "/regexlib/"}, {".chp.", "/chopinfo/"}};
    // Pairs of source path and locale name. They are gathered during the scan and installed
    // afterwards in a single call.
    std::vector<std::pair<std::string, std::string>> locales;
    for (const auto& item : fs::directory_iterator(vqtest::testdata("case"))) {
      std::string file = item.path().filename().string();
      if (item.path().extension() != ".xml") continue;
      // Drops the four characters of ".xml", so l1.xml gives the locale name l1.
      std::string bare = file.substr(0, file.size() - 4);
      bool library = false;
      for (const auto& k : kinds) {
        size_t at = file.find(k.first);
        if (at == std::string::npos) continue;
        // A scheme keeps the .sch in its installed name, the other kinds lose their infix:
        // particles.sch.xml goes to /scheme/particles.sch.mrl, but mcnames.rgx.xml to
        // /regexlib/mcnames.mrl.
        std::string name = k.first == std::string(".sch.") ? bare : file.substr(0, at);
        install_file(item.path().string(), root_ + k.second + name + ".mrl");
        library = true;
      }
      if (!library) locales.emplace_back(item.path().string(), bare);
    }
    vqtest::install_locales(h_, root_, locales);
    int rc = vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_ALL);
    // A partial load is accepted too: the data holds definitions, such as "Bad Case", that are
    // meant to come up not valid.
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(h_);
    // Kept for the failure messages of tests whose result depends on a library having loaded.
    load_errors_ = vqtest::error_texts(h_);
    // The byte strings in the tests are UTF-8, so the handle has to read and write that encoding.
    ASSERT_EQ(0, vq_session_encoding_set(h_, 13));  // UTF-8
  }
  std::string load_errors_;
  uint32_t index(const char* name) { return find(h_, VQ_DEFN_CASE, name); }
  vq_case_defn_part* part(const char* name) {
    return vqi_case_defn_part_of(named(h_, VQ_DEFN_CASE, name));
  }
  std::string upper(const char* defn, const std::string& in, uint32_t max = 1100, int rc = 0) {
    // The buffer is filled with X and ended by a zero in its last byte. If the call writes nothing
    // or forgets its terminator, the returned string shows the X characters and still ends inside
    // the buffer. max is the length the call is told, eight bytes less than there are.
    std::vector<char> out(max + 8, 'X');
    out.back() = 0;
    EXPECT_EQ(rc, vq_uppercase_nonsurfaced(h_, defn, in.c_str(), out.data(), max))
        << in << " " << vqtest::error_texts(h_);
    return out.data();
  }
  std::string proper(const char* defn, const std::string& in, int rc = 0) {
    // The buffer is not initialised, so a call that is expected to fail must itself leave a
    // terminated string; the "Bad Unicode" check relies on getting an empty one.
    char out[1100];
    EXPECT_EQ(rc, vq_propercase_nonsurfaced(h_, defn, in.c_str(), out, sizeof out))
        << in << " " << vqtest::error_texts(h_);
    return out;
  }
  std::string lower(const char* defn, const std::string& in, int rc = 0) {
    char out[1100];
    EXPECT_EQ(rc, vq_lowercase_nonsurfaced(h_, defn, in.c_str(), out, sizeof out))
        << in << " " << vqtest::error_texts(h_);
    return out;
  }
};

// Six bytes are compared, including the terminator of a shorter name. "Propercase" therefore
// passes as "Proper", while "Uppers" has an s where "Upper" has its terminator and is refused.
// Case counts too, so "upper" is unknown.
TEST(CaseTypes, NamesAndLookupsByTheirFirstSixBytes) {
  struct {
    const char* name;
    int rc;
    uint32_t type;
  } cases[] = {{"None", 0, 0},       {"Upper", 0, 1},   {"Lower", 0, 2}, {"Proper", 0, 3},
               {"Propercase", 0, 3}, {"upper", -1, 0},  {"Uppers", -1, 0}, {"", -1, 0}};
  for (const auto& c : cases) {
    uint32_t type = 99;
    EXPECT_EQ(c.rc, vqi_case_type_get_by_name(c.name, &type)) << c.name;
    // The output is compared only on success; the test makes no demand on it after a failed
    // lookup.
    if (c.rc == 0) { EXPECT_EQ(c.type, type) << c.name; }
  }
  char name[VQ_CASE_TYPE_NAME_SIZE] = "x";
  // The types run from 0 to 3. For 4 the call fails and must leave the caller's buffer as it was.
  EXPECT_EQ(-1, vqi_case_type_name_get(4, name));
  EXPECT_STREQ("x", name);
  EXPECT_EQ(0, vqi_case_type_name_get(3, name));
  EXPECT_STREQ("Proper", name);
}

TEST_F(CasingKb, DocumentsReadAsTheirPropertiesSay) {
  vq_case_defn_part* p = part("Propercase Word");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(3u, p->target_case);
  EXPECT_EQ(0u, p->skip_regexlib_on_scheme_xform);  // 'yes' is not "Yes"
  EXPECT_EQ(1u, p->unicode_casing);                 // "Y"

  // A document with a bad property is not dropped: the definition can still be found by name, but
  // is marked not valid and falls back to target case 0.
  vq_defn* bad = named(h_, VQ_DEFN_CASE, "Bad Case");
  ASSERT_NE(nullptr, bad);
  EXPECT_EQ(0u, bad->valid);
  EXPECT_EQ(0u, vqi_case_defn_part_of(bad)->target_case);
  EXPECT_EQ(0u, named(h_, VQ_DEFN_CASE, "Bad Unicode")->valid);
  // Without "Unicode Casing" a document reads 0, a new definition starts at 1.
  EXPECT_EQ(0u, part("Lower Plain")->unicode_casing);
  EXPECT_EQ(2u, part("Edition")->target_case);
  // Read from a document, a scheme is not checked: 'ST' to 'Saint' loads.
  EXPECT_NE(kNone, part("Saint")->known_word_scheme);
  EXPECT_EQ(1u, part("Saint")->configured);
}

// With no definition the separators are carried over unchanged: the double space, the hyphen and
// the trailing space all reappear in the result.
TEST_F(CasingKb, WithoutADefinitionWordsAreCasedOneByOne) {
  char out[64];
  ASSERT_EQ(0, vq_case_no_defn(h_, 1, "mary  o-brien ", out, sizeof out));
  EXPECT_STREQ("MARY  O-BRIEN ", out);
  ASSERT_EQ(0, vq_case_no_defn(h_, 3, "hELLO wORLD", out, sizeof out));
  EXPECT_STREQ("Hello World", out);
  ASSERT_EQ(0, vq_case_no_defn(h_, 7, "hELLO", out, sizeof out));  // no case type
  EXPECT_STREQ("hELLO", out);
  ASSERT_EQ(0, vq_case_no_defn(h_, 3, "", out, sizeof out));
  EXPECT_STREQ("", out);
  EXPECT_EQ("MARY  O-BRIEN ", upper(nullptr, "mary  o-brien "));
  char by_index[64];
  ASSERT_EQ(0, vq_uppercase_by_index(h_, kNone, "ab c", by_index, sizeof by_index));
  EXPECT_STREQ("AB C", by_index);
  // vq_uppercase_by_index brings its own target case and so can run without a definition.
  // vq_case_by_index takes the target from the definition, so here kNone is an index out of range.
  EXPECT_EQ(VQ_E_RANGE, vq_case_by_index(h_, kNone, "ab", out, sizeof out));
}

TEST_F(CasingKb, SpecialCasingFollowsTheCurrentLocale) {
  const std::string I_dot = "\xC4\xB0", i_dotless = "\xC4\xB1";
  struct {
    int32_t locale;
    std::string up, low, prop;
  } cases[] = {
      {kTRTUR, I_dot + "STANBUL", i_dotless, I_dot + "zmir"},
      {kTRCYP, "ISTANBUL", "i", "Izmir"},
      {kENUSA, "ISTANBUL", "i", "Izmir"},
      {-1, "ISTANBUL", "i", "Izmir"},
  };
  for (const auto& c : cases) {
    // The locale is written straight into the session, so each round affects the casing calls that
    // follow without any reload.
    h_.get()->current_locale = c.locale;
    EXPECT_EQ(c.up, upper(nullptr, "istanbul")) << c.locale;
    EXPECT_EQ(c.low, lower(nullptr, "I")) << c.locale;
    EXPECT_EQ(c.prop, proper(nullptr, "izmir")) << c.locale;
  }
}

TEST_F(CasingKb, KnownWordRunsWinLongestFirst) {
  // "VAN DER" is found in the scheme as a run of two words and takes its standard "van der"; BERG
  // is left over and gets default proper casing.
  EXPECT_EQ("van der Berg", proper("Proper Names", "VAN DER BERG")) << load_errors_;
  // Here a run of all three words is known and wins over any shorter one, so the last word stays
  // in lower case as well.
  EXPECT_EQ("van der berg", proper("Proper Long", "VAN DER BERG"));
  // A single word reaches the scheme only through the word step.
  EXPECT_EQ("Van", proper("Proper Names", "VAN"));
  // Target None: only the scheme changes anything.
  char out[64];
  // "and" and "x" come through untouched, which shows that no default casing ran; the changes to
  // the other words come from the scheme.
  ASSERT_EQ(0, vq_case_nonsurfaced(h_, "Keeps", "mcdonald and VAN DER x", out, sizeof out))
      << vqtest::error_texts(h_);
  EXPECT_STREQ("McDonald and van der x", out);
}

TEST_F(CasingKb, StandardsArePutBackByCharacters) {
  // The standard has seven characters but eight bytes, as its u-umlaut takes two. Cutting seven
  // bytes, the length of the looked-up word, would lose the final n.
  EXPECT_EQ("M\xC3\xBCnchen", proper("Munchen", "munchen"));
  EXPECT_EQ("Bad M\xC3\xBCnchen", proper("Munchen", "bad munchen"));
}

// A chopper that drops the apostrophe: the standard is sliced by the
// words' places in the looked-up text, not in the chopped value.
TEST_F(CasingKb, SuppressedPiecesDoNotShiftTheStandard) {
  // The word value has six characters, while its place in the looked-up text spans seven. Cutting
  // by the length of the value would shift whatever follows the dropped apostrophe.
  EXPECT_EQ("OBrien", proper("Apostrophe", "o'brien")) << load_errors_;
  EXPECT_EQ("Mary-OBrien", proper("Apostrophe", "mary-o'brien"));
  EXPECT_EQ("Smith", proper("Apostrophe", "smith"));
}

// Pre-processing rewrites the input before chopping, post-processing the
// rebuilt text; each sets its flag in the info record.
TEST_F(CasingKb, PreAndPostProcessingRegexLibraries) {
  // Each row gives the input, the final text and whether a pre- and a post-processing rule
  // matched. In the first, the underscores go before chopping, and the numeral gets its capitals
  // after the words have been joined.
  const struct {
    const char* in;
    const char* out;
    uint32_t pre, post;
  } cases[] = {
      {"john__smith   iii", "John Smith III", 1, 1},
      {"john smith", "John Smith", 1, 0},  // a rule matched, though nothing changed
      {"jane", "Jane", 0, 0},
      {"ann_lee iv", "Ann Lee IV", 1, 1},
  };
  for (const auto& c : cases) {
    // A new record for each input, because a record that is used again keeps the word entries of
    // its earlier runs.
    vq_case_info* info = nullptr;
    ASSERT_EQ(0, vq_case_info_init(h_, &info));
    char out[64], pre[1028];
    ASSERT_EQ(0, vq_propercase_with_info_nonsurfaced(h_, "Squeezed", c.in, out, sizeof out, info))
        << c.in << " " << vqtest::error_texts(h_);
    EXPECT_STREQ(c.out, out) << c.in;
    // 9 is neither of the two flag values, so a getter that succeeds without writing is noticed.
    uint32_t matched = 9;
    ASSERT_EQ(0, vq_case_info_preprocessed_info_get(h_, info, pre, &matched));
    EXPECT_EQ(c.pre, matched) << c.in;
    if (c.pre) {
      // The underscore must already be gone from the text that reaches the chopper, not merely
      // from the final result.
      EXPECT_EQ(std::string::npos, std::string(pre).find('_')) << pre;
    }
    ASSERT_EQ(0, vq_case_info_postprocessed_matched_get(h_, info, &matched));
    EXPECT_EQ(c.post, matched) << c.in;
    // The text before post-processing is the one rebuilt from the words.
    ASSERT_EQ(0, vq_case_info_concat_string_get(h_, info, pre));
    if (c.post) {
      EXPECT_NE(std::string(c.out), pre);
    }
    EXPECT_EQ(0, vq_case_info_free(h_, info));
  }
}

// Known patterns replace default casing; with the skip switch a word the
// known-word scheme changed is left to the scheme alone.
TEST_F(CasingKb, KnownPatternRegexLibraries) {
  const struct {
    const char* in;
    const char* patterns;
    const char* skip;
  } cases[] = {
      {"mcdonald", "McDonald", "McDonald"},
      {"MACINTOSH", "MacIntosh", "MacIntosh"},
      {"machado", "MacHado", "Machado"},  // the scheme's 'Machado', then the pattern
      {"mack", "Mack", "Mack"},           // too short for the Mac pattern
      {"ann mcbride", "Ann McBride", "Ann McBride"},
  };
  for (const auto& c : cases) {
    // The same input goes through both definitions. "machado" is the one row that tells them
    // apart: the scheme has changed it, so with the skip switch the pattern no longer turns it
    // into "MacHado".
    EXPECT_EQ(c.patterns, proper("Patterns", c.in)) << load_errors_;
    EXPECT_EQ(c.skip, proper("Patterns Skip", c.in));
  }
  vq_case_info* info = nullptr;
  ASSERT_EQ(0, vq_case_info_init(h_, &info));
  char out[64], v[1028], s[1028], r[1028], f[1028];
  ASSERT_EQ(0, vq_propercase_with_info_nonsurfaced(h_, "Patterns", "joe mcbride", out, sizeof out,
                                                   info));
  uint32_t matched = 0, n = 0;
  ASSERT_EQ(0, vq_case_info_known_pattern_regex_matched_get(h_, info, &matched));
  EXPECT_EQ(1u, matched);
  ASSERT_EQ(0, vq_case_info_word_count_get(h_, info, &n));
  ASSERT_EQ(2u, n);
  // The four texts follow the word through the steps: the chopped value, the scheme's standard,
  // the result of the pattern library and the final form.
  ASSERT_EQ(0, vq_case_info_word_info_get(h_, info, 1, v, s, r, f));
  EXPECT_STREQ("mcbride", v);
  EXPECT_STREQ("mcbride", s);  // the scheme knew nothing: standard is the word
  EXPECT_STREQ("McBride", r);
  EXPECT_STREQ("McBride", f);
  // The flag of the whole record was 1 because some word matched. Asked word by word, "joe" at
  // index 0 did not match and "mcbride" at index 1 did.
  ASSERT_EQ(0, vq_case_info_known_pattern_regex_word_get(h_, info, 0, v, &matched));
  EXPECT_EQ(0u, matched);
  ASSERT_EQ(0, vq_case_info_known_pattern_regex_word_get(h_, info, 1, v, &matched));
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(0, vq_case_info_free(h_, info));
}

TEST_F(CasingKb, RunTimesCheckTheTargetCase) {
  char out[64] = "unchanged";
  // A refused call empties the output rather than leaving the old text, which is why the buffer
  // starts with "unchanged".
  EXPECT_EQ(VQ_E_CONTENT, vq_lowercase_nonsurfaced(h_, "Proper Names", "ABC", out, sizeof out));
  EXPECT_EQ("The case definition \"Proper Names\" does not lowercase: its target case is not "
            "None or Lower.", vqtest::last_error(h_).text);
  EXPECT_STREQ("", out);
  EXPECT_EQ("Abc", proper("Proper Names", "aBC"));
  upper("Lower Plain", "abc", 64, VQ_E_CONTENT);
  // An empty input: no definition check at all.
  upper("Lower Plain", "", 64, 0);
  // Max length 0 leaves the output.
  strcpy(out, "kept");
  // With a length of 0 there is no room even for a terminator, so this failure, unlike the one
  // above, must not touch the buffer.
  EXPECT_EQ(VQ_E_ARG, vq_propercase(h_, nullptr, "abc", out, 0));
  EXPECT_EQ("'max_len' is 0.", vqtest::last_error(h_).text);
  EXPECT_STREQ("kept", out);
  // Invalid definitions: refused by upper- and propercasing, run by
  // lowercasing by name.
  EXPECT_EQ("", proper("Bad Unicode", "abc", VQ_E_INVALID_DEFN));
  // Lowercasing by name runs the definition although it is not valid. Its target fell back to
  // None, so the text comes out unchanged; the same definition by index is refused.
  EXPECT_EQ("ABC", lower("Bad Case", "ABC"));  // loaded with target None
  EXPECT_EQ(VQ_E_INVALID_DEFN,
            vq_lowercase_by_index(h_, index("Bad Case"), "ABC", out, sizeof out));
  // An unknown name is one that no surfaced definition bears.
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_case(h_, "No Such", "abc", out, sizeof out));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("No Such"));
}

// A definition name is read in the session encoding before anything looks
// at it: in every encoding a real name applies its definition, an unknown
// one is refused and an empty one means no definition, as in UTF-8.
TEST_F(CasingKb, DefinitionNamesAreReadInEverySessionEncoding) {
  using Call = int (*)(vq_session*, const char*, const char*, char*, uint32_t, vq_case_info*);
// These lambdas capture nothing, so they convert to the plain function pointer Call. PLAIN drops
// the info argument, which lets calls with and without a record share one table.
#define PLAIN(fn) [](vq_session* h, const char* n, const char* in, char* out, uint32_t max, \
                     vq_case_info*) { return fn(h, n, in, out, max); }
#define INFO(fn) [](vq_session* h, const char* n, const char* in, char* out, uint32_t max, \
                    vq_case_info* info) { return fn(h, n, in, out, max, info); }
  // An unknown name gives VQ_E_NO_NAME from the upper-, lower- and propercasing calls, but
  // VQ_E_NOT_SURFACED from vq_case. Failing rows have an empty expected text, which is not
  // compared.
  const struct {
    const char* call;
    Call fn;
    const char* name;
    const char* in;
    int rc;
    const char* out;
  } cases[] = {
      {"propercase", PLAIN(vq_propercase), "Proper Names", "VAN DER BERG", 0, "van der Berg"},
      {"propercase", PLAIN(vq_propercase), "No Such Definition", "ludwig van beethoven",
       VQ_E_NO_NAME, ""},
      {"propercase", PLAIN(vq_propercase), "", "ludwig van beethoven", 0, "Ludwig Van Beethoven"},
      {"propercase_nonsurfaced", PLAIN(vq_propercase_nonsurfaced), "Proper Names", "VAN DER BERG",
       0, "van der Berg"},
      {"propercase_with_info", INFO(vq_propercase_with_info), "Proper Names", "VAN DER BERG", 0,
       "van der Berg"},
      {"propercase_with_info", INFO(vq_propercase_with_info), "No Such Definition", "abc",
       VQ_E_NO_NAME, ""},
      {"propercase_with_info_nonsurfaced", INFO(vq_propercase_with_info_nonsurfaced),
       "Proper Names", "VAN DER BERG", 0, "van der Berg"},
      // A proper-casing definition does not upper- or lowercase.
      {"uppercase", PLAIN(vq_uppercase), "Proper Names", "abc", VQ_E_CONTENT, ""},
      {"uppercase", PLAIN(vq_uppercase), "No Such Definition", "abc", VQ_E_NO_NAME, ""},
      {"uppercase", PLAIN(vq_uppercase), "Upper Plain", "abc", 0, "ABC"},
      {"uppercase", PLAIN(vq_uppercase), "", "abc", 0, "ABC"},
      {"uppercase_nonsurfaced", PLAIN(vq_uppercase_nonsurfaced), "Proper Names", "abc",
       VQ_E_CONTENT, ""},
      {"uppercase_with_info", INFO(vq_uppercase_with_info), "No Such Definition", "abc",
       VQ_E_NO_NAME, ""},
      {"uppercase_with_info_nonsurfaced", INFO(vq_uppercase_with_info_nonsurfaced),
       "Proper Names", "abc", VQ_E_CONTENT, ""},
      {"lowercase", PLAIN(vq_lowercase), "Proper Names", "ABC", VQ_E_CONTENT, ""},
      {"lowercase", PLAIN(vq_lowercase), "No Such Definition", "ABC", VQ_E_NO_NAME, ""},
      {"lowercase", PLAIN(vq_lowercase), "Lower Plain", "ABC", 0, "abc"},
      {"lowercase_nonsurfaced", PLAIN(vq_lowercase_nonsurfaced), "Proper Names", "ABC",
       VQ_E_CONTENT, ""},
      {"lowercase_with_info", INFO(vq_lowercase_with_info), "No Such Definition", "ABC",
       VQ_E_NO_NAME, ""},
      {"lowercase_with_info_nonsurfaced", INFO(vq_lowercase_with_info_nonsurfaced),
       "Proper Names", "ABC", VQ_E_CONTENT, ""},
      // The definition's own target case.
      {"case", PLAIN(vq_case), "Proper Names", "VAN DER BERG", 0, "van der Berg"},
      {"case", PLAIN(vq_case), "Upper Plain", "abc", 0, "ABC"},
      {"case", PLAIN(vq_case), "No Such Definition", "abc", VQ_E_NOT_SURFACED, ""},
      {"case_nonsurfaced", PLAIN(vq_case_nonsurfaced), "Lower Plain", "ABC", 0, "abc"},
      {"case_with_info_nonsurfaced", INFO(vq_case_with_info_nonsurfaced), "Proper Names",
       "VAN DER BERG", 0, "van der Berg"},
  };
#undef PLAIN
#undef INFO
  // One record serves every row and every encoding, so these runs also append to a record that is
  // already in use.
  vq_case_info* info = nullptr;
  ASSERT_EQ(0, vq_case_info_init(h_, &info));
  vqtest::each_session_encoding(h_, [&](uint32_t) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("vq_") + c.call + " \"" + c.name + "\"");
      // Name and input are converted inside the loop because the session encoding differs from one
      // round to the next.
      const std::string name = vqtest::session_text(h_, c.name);
      const std::string in = vqtest::session_text(h_, c.in);
      char out[1100];
      EXPECT_EQ(c.rc, c.fn(h_, name.c_str(), in.c_str(), out, sizeof out, info))
          << vqtest::error_texts(h_);
      if (c.rc == 0) {
        // The result is in the session encoding and is turned back into UTF-8 before it is
        // compared with the table.
        EXPECT_EQ(c.out, vqtest::utf8_text(h_, out));
        EXPECT_EQ("", vqtest::error_texts(h_));  // not even a warning
      }
      if (c.rc == VQ_E_NO_NAME || c.rc == VQ_E_NOT_SURFACED) {
        // The message names the definition as the caller did.
        int32_t code = 0;
        char text[VQ_NAME_TEXT_SIZE] = {0};
        ASSERT_EQ(0, vq_error_info_get(h_, &code, text));
        EXPECT_NE(std::string::npos, vqtest::utf8_text(h_, text).find(c.name));
      }
    }
  });
  EXPECT_EQ(0, vq_case_info_free(h_, info));
}

TEST_F(CasingKb, LongInputsAreCutNotRefused) {
  std::string in(2000, 'a');
  std::string got = upper(nullptr, in, 2000);
  // The caller allows 2000 bytes, yet the input is cut to 1024 and the call still succeeds.
  EXPECT_EQ(std::string(1024, 'A'), got);
  // U+0149 grows when upper-cased: valid UTF-8 within the working length.
  std::string turkish;
  // Each group is five bytes, so the input is 333 * 5 = 1665 bytes and is itself too long. U+0149
  // upper-cases to two characters, three bytes in place of two, so what remains after the cut
  // grows as well.
  for (int i = 0; i < 333; i++) turkish += "\xC5\x89\xC5\x89 ";
  got = upper("Upper Plain", turkish, 2000);
  EXPECT_LE(got.size(), 1027u);
  uint32_t count = 0;
  // A cut through the middle of a character would leave a broken sequence, which this length count
  // refuses.
  EXPECT_EQ(0, vqi_utf8_length(got.c_str(), &count)) << "invalid UTF-8";
  // Turkish dotted capitals take two bytes where 'i' took one.
  std::string ii;
  // This input is 333 * 3 = 999 bytes and fits. Only upper-casing makes it too long: each group
  // grows from three bytes to five, 1665 in all, so here it is the output that must be bounded.
  for (int i = 0; i < 333; i++) ii += "ii ";
  h_.get()->current_locale = kTRTUR;
  got = upper(nullptr, ii, 2000);
  EXPECT_LE(got.size(), 1027u);
  EXPECT_EQ(0, vqi_utf8_length(got.c_str(), &count)) << "invalid UTF-8";
  // rfind with position 0 tests for a prefix: the first group must come through whole.
  EXPECT_EQ(0u, got.rfind("\xC4\xB0\xC4\xB0 ", 0));
}

TEST_F(CasingKb, InfoRecordsHoldEveryStep) {
  vq_case_info* info = nullptr;
  // The ucase, lcase and case functions take the same record type, so the test mixes them on one
  // record.
  ASSERT_EQ(0, vq_ucase_info_init(h_, &info));
  char out[64];
  ASSERT_EQ(0, vq_uppercase_with_info(h_, nullptr, "abc", out, sizeof out, info));
  uint32_t n = 9;
  EXPECT_EQ(0, vq_ucase_info_chop_word_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(0, vq_ucase_info_word_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(0, vq_ucase_info_default_casing_used_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  char v[1028], s[1028], r[1028], f[1028];
  // Without a definition the scheme and pattern steps do not run, and their texts stay empty. With
  // a definition whose scheme knows nothing of a word, the standard is the word itself.
  ASSERT_EQ(0, vq_ucase_info_word_info_get(h_, info, 0, v, s, r, f));
  EXPECT_STREQ("abc", v);
  EXPECT_STREQ("", s);
  EXPECT_STREQ("", r);
  EXPECT_STREQ("ABC", f);
  ASSERT_EQ(0, vq_ucase_info_preprocessed_info_get(h_, info, v, &n));
  EXPECT_STREQ("abc", v);
  EXPECT_EQ(0u, n);
  ASSERT_EQ(0, vq_ucase_info_concat_string_get(h_, info, v));
  EXPECT_STREQ("ABC", v);
  // The input was one word, so index 1 is just past the end.
  EXPECT_EQ(VQ_E_RANGE, vq_case_info_final_word_get(h_, info, 1, v));
  // A second run appends its entries; the chopped words are its own.
  ASSERT_EQ(0, vq_propercase_with_info(h_, "Proper Names", "VAN DER BERG", out, sizeof out, info));
  // The count is 1 entry from the first run plus 2 from this one, since "VAN DER" is a single
  // entry. The chopped words are counted for this run alone, and VAN, DER and BERG also make 3.
  EXPECT_EQ(0, vq_ucase_info_word_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  EXPECT_EQ(0, vq_ucase_info_chop_word_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  // Index 0 still belongs to "abc" of the first run, so index 1 is the first entry of the second.
  ASSERT_EQ(0, vq_case_info_known_word_scheme_word_get(h_, info, 1, v, s));
  EXPECT_STREQ("VAN DER", v);
  EXPECT_STREQ("van der", s);
  EXPECT_EQ(0, vq_ucase_info_free(h_, info));
  // Freeing null is accepted under the ucase and lcase names but is an argument error under the
  // general name.
  EXPECT_EQ(0, vq_lcase_info_free(h_, nullptr));
  EXPECT_EQ(0, vq_ucase_info_free(h_, nullptr));
  EXPECT_EQ(VQ_E_ARG, vq_case_info_free(h_, nullptr));
}

// Adds an edit handle with its own session over the same knowledge base. Tests change definitions
// through e_ and use h_ to show what a run-time handle may and may not do.
class CasingEdit : public CasingKb {
 protected:
  void SetUp() override {
    // The base class must come first: it installs the files that the edit handle then loads.
    CasingKb::SetUp();
    e_ = editor(es_);
  }
  // An edit handle into s with L1 loaded, in UTF-8.
  vq_session* editor(vqtest::Session& s) {
    vq_session* e = edit(s);
    int rc = vq_mrl_locale_load(e, kL1, VQ_LOCALE_LOAD_ALL);
    // An EXPECT and not an ASSERT, because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc;
    EXPECT_EQ(0, vq_session_encoding_set(e, 13));
    return e;
  }
  vqtest::Session es_;
  vq_session* e_ = nullptr;
};

TEST_F(CasingEdit, CasePartSettersAndTheLengthRule) {
  uint32_t i = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Fresh", &i)) << vqtest::error_texts(e_);
  uint32_t v = 9;
  EXPECT_EQ(0, vq_case_defn_unicode_casing_flag_get(e_, i, &v));
  EXPECT_EQ(1u, v);
  // 4 is past the last case type. The call must refuse it and keep the old value, which the getter
  // confirms.
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_target_case_set(e_, i, 4));
  EXPECT_EQ(0, vq_case_defn_target_case_get(e_, i, &v));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(0, vq_case_defn_target_case_set(e_, i, 3));
  EXPECT_EQ(0, vq_case_defn_target_case_get(e_, i, &v));
  EXPECT_EQ(3u, v);
  // This flag is stored as given: 7 reads back as 7 and is not reduced to 1.
  EXPECT_EQ(0, vq_case_defn_skip_regexlib_flag_set(e_, i, 7));
  EXPECT_EQ(0, vq_case_defn_skip_regexlib_flag_get(e_, i, &v));
  EXPECT_EQ(7u, v);

  char name[4100];
  EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_set(e_, i, "particles", 2))
      << vqtest::error_texts(e_);
  EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_get(e_, i, name, &v));
  EXPECT_STREQ("particles", name);
  // Only the bit that was set is tested, so other bits in the returned options do not matter here.
  EXPECT_TRUE(v & 2u);
  // An empty name removes the scheme, and the options go back to 0 with it.
  EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_set(e_, i, "", 0));
  EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_get(e_, i, name, &v));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0u, v);

  // A standard longer than its data: refused, and every run then fails.
  EXPECT_EQ(-706, vq_case_defn_known_word_scheme_info_set(e_, i, "saint", 2));
  EXPECT_EQ(-706, vqtest::last_error(e_).code);
  char out[64];
  EXPECT_EQ(-706, vq_case_nonsurfaced(e_, "Fresh", "st x", out, sizeof out));

  uint32_t legal = 9;
  char standard[1028], data[1028];
  // The check reports the offending pair through the last two arguments. Its return code and the
  // legal flag agree: -706 with 0 here, 0 with 1 for a scheme that keeps the rule.
  EXPECT_EQ(-706, vq_case_defn_check_scheme_legal(e_, "saint", &legal, standard, data));
  EXPECT_EQ(0u, legal);
  EXPECT_STREQ("Saint", standard);
  EXPECT_STREQ("ST", data);
  EXPECT_EQ(0, vq_case_defn_check_scheme_legal(e_, "keeps", &legal, standard, data));
  EXPECT_EQ(1u, legal);

  // The two kinds of handle are refused in opposite directions: setters do not take a run-time
  // handle, and this count does not take an edit handle.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_target_case_set(h_, index("Keeps"), 1));
  EXPECT_EQ(VQ_E_EDIT_HANDLE, vq_case_defn_count_get(e_, &v));
}

// The settings every definition keeps: set through the case exports, read
// back, saved, and found again by a fresh handle; a run-time handle reads
// them but may not change them.
// A copy holds the source's case part as its own: equal settings that
// change apart, and nothing of the new record's first part left behind.
TEST_F(CasingEdit, ACopyHoldsTheCasePartOfItsSource) {
  uint32_t i = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Fresh", &i)) << vqtest::error_texts(e_);
  // Neither value is what a new definition starts with, so finding them in the copy proves that
  // they were carried over.
  ASSERT_EQ(0, vq_case_defn_target_case_set(e_, i, 3));
  ASSERT_EQ(0, vq_case_defn_skip_regexlib_flag_set(e_, i, 7));
  uint32_t c = kNone;
  ASSERT_EQ(0, vq_case_defn_copy(e_, "Fresh", "Copied", &c)) << vqtest::error_texts(e_);
  ASSERT_NE(kNone, c);
  uint32_t v = 9;
  EXPECT_EQ(0, vq_case_defn_target_case_get(e_, c, &v));
  EXPECT_EQ(3u, v);
  EXPECT_EQ(0, vq_case_defn_skip_regexlib_flag_get(e_, c, &v));
  EXPECT_EQ(7u, v);
  // Changing the copy must leave the source at 3; a case part shared by both records would show 1
  // there.
  ASSERT_EQ(0, vq_case_defn_target_case_set(e_, c, 1));
  EXPECT_EQ(0, vq_case_defn_target_case_get(e_, i, &v));
  EXPECT_EQ(3u, v);
}

TEST_F(CasingEdit, CommonSettingsSurviveSaveAndReload) {
  uint32_t i = kNone, name_type = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Settled", &i)) << vqtest::error_texts(e_);
  // The index belongs to the handle that looked it up. The checks below therefore ask each handle
  // for its own index of "Name" before comparing.
  ASSERT_EQ(0, vq_datatype_index_get_by_name(e_, "Name", &name_type));
  char name[4100] = "unset";
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(e_, i, name));
  EXPECT_STREQ("", name);
  ASSERT_EQ(0, vq_case_defn_chopper_name_set(e_, i, "apostrophe")) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_case_defn_datatype_index_set(e_, i, name_type));
  ASSERT_EQ(0, vq_case_defn_deprecated_info_set(e_, i, 1, "Proper Names"));
  ASSERT_EQ(0, vq_case_defn_incomplete_set(e_, i, 1));
  vq_xml* comments = nullptr;
  vq_xml* text = nullptr;
  // The comments are a small tree: an outer document that embeds a text document, whose Note
  // property is later looked for after a save and a load.
  ASSERT_EQ(0, vq_xml_create(e_, "Comments", "7.0", &comments));
  ASSERT_EQ(0, vq_xml_create(e_, "Text", "7.0", &text));
  ASSERT_EQ(0, vqi_xml_addprop(e_, text, "Note", "cased by hand"));
  ASSERT_EQ(0, vqi_xml_addref(e_, comments, "Text", VQ_XML_REF_EMBEDDED, text));
  ASSERT_EQ(0, vq_case_defn_comments_set(e_, i, comments));  // now the definition's

  // What the setters left, read through the exports of handle h; a
  // definition saved as incomplete comes back not valid, marked as read
  // incomplete.
  auto expect_settings = [&](vq_session* h, uint32_t index, bool read_back) {
    uint32_t v = 9, deprecated = 9, type_there = kNone;
    char replacement[324] = "unset";
    EXPECT_EQ(0, vq_case_defn_chopper_name_get(h, index, name));
    EXPECT_STREQ("apostrophe", name);
    ASSERT_EQ(0, vq_datatype_index_get_by_name(h, "Name", &type_there));
    EXPECT_EQ(0, vq_case_defn_datatype_index_get(h, index, &v));
    EXPECT_EQ(type_there, v);
    EXPECT_EQ(0, vq_case_defn_deprecated_info_get(h, index, &deprecated, replacement));
    EXPECT_EQ(1u, deprecated);
    EXPECT_STREQ("Proper Names", replacement);
    EXPECT_EQ(0, vq_case_defn_incomplete_get(h, index, &v));
    // The incomplete setting itself is not read back as set. After loading it shows up as a bit of
    // the valid flag information instead, so the two expectations are opposite for a fresh and a
    // reloaded definition.
    EXPECT_EQ(read_back ? 0u : 1u, v);
    EXPECT_EQ(0, vq_case_defn_valid_flag_info_get(h, index, &v));
    EXPECT_EQ(read_back, (v & VQ_DEFN_INFO_INCOMPLETE) != 0) << v;
    vq_xml* back = nullptr;
    EXPECT_EQ(0, vq_case_defn_comments_get(h, index, &back));
    ASSERT_NE(nullptr, back);
    if (!read_back) {
      // Before saving, the getter returns the very document that was set, not a copy. A definition
      // that was read from disk has a document of its own.
      EXPECT_EQ(comments, back);
    }
    ASSERT_EQ(1, back->include_count);
    ASSERT_NE(nullptr, back->includes[0].doc);
    // Reached through the embedded document, so the tree must have kept its shape as well as its
    // text.
    EXPECT_STREQ("cased by hand", vqi_xml_getprop(h, back->includes[0].doc, "Note"));
  };
  expect_settings(e_, i, false);
  uint32_t v = 9;
  EXPECT_EQ(0, vq_case_defn_editable_flag_get(e_, i, &v));
  EXPECT_EQ(1u, v);  // added by this handle

  vq_lock* lock = nullptr;
  // Saving hands back a lock. It is released first and its record freed after that.
  ASSERT_EQ(0, vq_case_defn_save(e_, i, &lock)) << vqtest::error_texts(e_);
  EXPECT_EQ(0, vq_case_defn_unlock(e_, &lock));
  vq_lock_free(e_, lock);

  // A fresh handle loads what was saved.
  vqtest::Session fs;
  vq_session* f = editor(fs);
  uint32_t j = find(f, VQ_DEFN_CASE, "Settled");
  ASSERT_NE(kNone, j);
  expect_settings(f, j, true);

  // The editing handle's reload reads the same file back into the record.
  uint32_t on_disk = 9;
  // The chopper is cleared in memory only, so seeing "apostrophe" again proves that the reload
  // took it from the saved file.
  ASSERT_EQ(0, vq_case_defn_chopper_name_set(e_, i, ""));
  ASSERT_EQ(0, vq_case_defn_reload(e_, i, &on_disk)) << vqtest::error_texts(e_);
  EXPECT_EQ(1u, on_disk);
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(e_, i, name));
  EXPECT_STREQ("apostrophe", name);

  // A run-time handle reads, and every setter refuses it before its
  // arguments are looked at (a null comments document is not reached).
  uint32_t here = index("Apostrophe");
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(h_, here, name));
  EXPECT_STREQ("apostrophe", name);
  EXPECT_EQ(0, vq_case_defn_editable_flag_get(h_, here, &v));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_chopper_name_set(h_, here, ""));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_comments_set(h_, here, nullptr));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_datatype_index_set(h_, here, 0));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_deprecated_info_set(h_, here, 0, nullptr));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_incomplete_set(h_, here, 1));
  // After all the refused setters the definition still has its chopper; a setter that failed late
  // could have cleared it.
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(h_, here, name));
  EXPECT_STREQ("apostrophe", name);
}

// The frame's null checks name the arguments as the export list does.
TEST_F(CasingEdit, NullArgumentsAreNamed) {
  uint32_t v = 0;
  char text[4100];
  // Each row nulls one pointer and names the argument that the error text must mention. Where a
  // call takes two, the other is valid, so the message can only be about the null one.
  struct Case {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"name", [&] { return vq_case_defn_chopper_name_get(e_, 0, nullptr); }},
      {"name", [&] { return vq_case_defn_chopper_name_set(e_, 0, nullptr); }},
      {"comments", [&] { return vq_case_defn_comments_get(e_, 0, nullptr); }},
      {"comments", [&] { return vq_case_defn_comments_set(e_, 0, nullptr); }},
      {"dtype_index", [&] { return vq_case_defn_datatype_index_get(e_, 0, nullptr); }},
      {"deprecated", [&] { return vq_case_defn_deprecated_info_get(e_, 0, nullptr, text); }},
      {"replacement", [&] { return vq_case_defn_deprecated_info_get(e_, 0, &v, nullptr); }},
      {"replacement", [&] { return vq_case_defn_deprecated_info_set(e_, 0, 1, nullptr); }},
      {"flag", [&] { return vq_case_defn_editable_flag_get(e_, 0, nullptr); }},
      {"incomplete", [&] { return vq_case_defn_incomplete_get(e_, 0, nullptr); }},
      {"dest", [&] { return vq_case_defn_copy(e_, "Keeps", nullptr, &v); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VQ_E_ARG, c.call()) << c.what;
    EXPECT_EQ("'" + std::string(c.what) + "' is null.", vqtest::last_error(e_).text);
  }
}

// The known-pattern regex library through the editing calls, and the
// calls between two knowledge bases: names, prerequisites, copy, replace.
TEST_F(CasingEdit, PatternLibraryAndExchange) {
  uint32_t i = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Patterned", &i));
  char name[4100] = "unset";
  EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_get(e_, i, name));
  EXPECT_STREQ("", name);
  // The library is given by name, but the case part stores an index, as the check against kNone
  // further down shows.
  ASSERT_EQ(0, vq_case_defn_known_patrn_rgx_name_set(e_, i, "mcnames")) << vqtest::error_texts(e_);
  EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_get(e_, i, name));
  EXPECT_STREQ("mcnames", name);
  ASSERT_EQ(0, vq_case_defn_target_case_set(e_, i, 3));
  ASSERT_EQ(0, vq_case_defn_valid_set(e_, i, 1));
  char out[64];
  EXPECT_EQ(0, vq_case_nonsurfaced(e_, "Patterned", "mcdonald", out, sizeof out))
      << vqtest::error_texts(e_);
  EXPECT_STREQ("McDonald", out);
  EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_set(e_, i, ""));
  EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_get(e_, i, name));
  EXPECT_STREQ("", name);
  // The library was cleared just before. An unknown name must fail and leave the stored index at
  // kNone.
  EXPECT_NE(0, vq_case_defn_known_patrn_rgx_name_set(e_, i, "no_such_library"));
  EXPECT_EQ(kNone, vqi_case_defn_part_of(named(e_, VQ_DEFN_CASE, "Patterned"))->known_pattern_regexlib);

  uint32_t apostrophe = find(e_, VQ_DEFN_CASE, "Apostrophe");
  char buf[1028];
  EXPECT_EQ(0, vq_case_defn_zmei_filename_get(e_, apostrophe, buf));
  EXPECT_STREQ("l1.loc", buf);
  EXPECT_EQ(0, vq_case_defn_zmei_objname_get(e_, apostrophe, buf));
  EXPECT_STREQ("Apostrophe", buf);
  // A data type, a chopper and a known-word scheme: three items, in order.
  vq_zmei_item** items = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(0, vq_case_defn_zmei_prereqs_get(e_, apostrophe, &items, &n)) << vqtest::error_texts(e_);
  ASSERT_EQ(3u, n);
  EXPECT_EQ(6u, items[0]->kind);
  EXPECT_STREQ("Name", items[0]->name);
  EXPECT_EQ(0u, items[1]->kind);
  EXPECT_STREQ("apostrophe", items[1]->name);
  EXPECT_EQ(4u, items[2]->kind);
  EXPECT_STREQ("obrien", items[2]->name);
  // The list is freed together with its count; a null list with count 0 is accepted too.
  EXPECT_EQ(0, vq_case_defn_zmei_prereqs_free(e_, items, n));
  EXPECT_EQ(0, vq_case_defn_zmei_prereqs_free(e_, nullptr, 0));

  // Another handle's definition copied in under a new name, last in the
  // list, and then put over this handle's own.
  vqtest::Session os;
  vq_session* other = editor(os);
  uint32_t copied = 0, count = 0;
  ASSERT_EQ(0, vq_case_defn_zmei_copy(e_, other, find(other, VQ_DEFN_CASE, "Apostrophe"), "l1.loc",
                                      "Apostrophe Again", nullptr, 0, &copied))
      << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_case_defn_count_get_by_locale(e_, kL1, &count));
  // The new definition goes to the end of the locale's list, so its index is the new count less
  // one.
  EXPECT_EQ(count - 1, copied);
  EXPECT_EQ(copied, find(e_, VQ_DEFN_CASE, "Apostrophe Again"));
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(e_, copied, name));
  EXPECT_STREQ("apostrophe", name);
  uint32_t result = 9;
  // The copy has another name than its source, yet the result is 0: the comparison looks at the
  // settings, not at the name.
  EXPECT_EQ(0, vq_case_defn_zmei_compare(e_, other, copied, find(other, VQ_DEFN_CASE, "Apostrophe"),
                                         nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_zmei_copy(e_, other, 0, nullptr, "X", nullptr, 0, &copied));

  // The other handle's changed definition replaces this handle's of the
  // same name.
  uint32_t theirs = find(other, VQ_DEFN_CASE, "Apostrophe"), target = 9;
  // The change is made in the other handle and not saved, so the replacement must come from that
  // handle's memory and not from the file.
  ASSERT_EQ(0, vq_case_defn_target_case_set(other, theirs, 1));
  ASSERT_EQ(0, vq_case_defn_zmei_replace(e_, other, apostrophe, theirs, nullptr, 0))
      << vqtest::error_texts(e_);
  EXPECT_EQ(0, vq_case_defn_target_case_get(e_, apostrophe, &target));
  EXPECT_EQ(1u, target);
  EXPECT_EQ(0, vq_case_defn_chopper_name_get(e_, apostrophe, name));
  EXPECT_STREQ("apostrophe", name);
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_zmei_replace(e_, nullptr, apostrophe, 0, nullptr, 0));

  // The target case of the n-th surfaced definition.
  uint32_t surfaced = 0;
  ASSERT_EQ(0, vq_surfaced_case_defn_count_get(h_, &surfaced));
  // k counts surfaced definitions only and is no definition index. The name leads to the
  // definition index, and both ways must give the same target case.
  for (uint32_t k = 0; k < surfaced; k++) {
    char sname[324];
    ASSERT_EQ(0, vq_surfaced_case_defn_name_get(h_, k, sname));
    uint32_t direct = 9;
    ASSERT_EQ(0, vq_case_defn_target_case_get(h_, index(sname), &direct));
    EXPECT_EQ(0, vq_surfaced_case_defn_target_case_get(h_, k, &target));
    EXPECT_EQ(direct, target) << sname;
  }
  // Out of range the call fails and also sets the output to 0, so no value is left over from the
  // last round.
  EXPECT_EQ(VQ_E_RANGE, vq_surfaced_case_defn_target_case_get(h_, surfaced, &target));
  EXPECT_EQ(0u, target);
  // Without a surfaced definition the loop above would pass without checking anything.
  EXPECT_GT(surfaced, 0u);
}

// Library names are read in the session encoding before they are looked
// at: a good one is set and an empty one clears, in every encoding.
TEST_F(CasingEdit, LibraryNamesInEverySessionEncoding) {
  uint32_t i = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Fresh", &i)) << vqtest::error_texts(e_);
  // The conversion happens at each call, so it follows the encoding of the current round. The
  // temporary string lives until the end of the full expression, long enough for its c_str() to be
  // used in the call.
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  vqtest::each_session_encoding(e_, [&](uint32_t) {
    // Four times the usual size, so that an encoding with up to four bytes for a character fits.
    char name[4 * 4100];
    uint32_t options = 0;
    // Every name is set and then cleared in the same round, so the next encoding starts from an
    // empty setting again.
    EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_set(e_, i, in("particles").c_str(), 2))
        << vqtest::error_texts(e_);
    ASSERT_EQ(0, vq_case_defn_known_word_scheme_info_get(e_, i, name, &options));
    EXPECT_EQ("particles", out(name));
    EXPECT_EQ(0, vq_case_defn_known_word_scheme_info_set(e_, i, in("").c_str(), 0));
    ASSERT_EQ(0, vq_case_defn_known_word_scheme_info_get(e_, i, name, &options));
    EXPECT_EQ("", out(name));
    EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_set(e_, i, in("numerals").c_str()))
        << vqtest::error_texts(e_);
    ASSERT_EQ(0, vq_case_defn_known_patrn_rgx_name_get(e_, i, name));
    EXPECT_EQ("numerals", out(name));
    EXPECT_EQ(0, vq_case_defn_known_patrn_rgx_name_set(e_, i, in("").c_str()));
    ASSERT_EQ(0, vq_case_defn_known_patrn_rgx_name_get(e_, i, name));
    EXPECT_EQ("", out(name));
  });
}

TEST_F(CasingEdit, WritingAndComparing) {
  uint32_t i = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Written", &i));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vq_xml_create(e_, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_case_defn_write(e_, doc, i)) << vqtest::error_texts(e_);
  ASSERT_GT(doc->include_count, 0);
  // The written definition is the last document included; el points into doc and must not be used
  // once doc is freed.
  const vq_xml* el = doc->includes[doc->include_count - 1].doc;
  ASSERT_NE(nullptr, el);
  EXPECT_STREQ("None", vqi_xml_getprop(e_, el, "Case"));
  EXPECT_STREQ("No", vqi_xml_getprop(e_, el, "Skip Regexlib On Scheme Xform"));
  // Written out in full although it is a new definition's default, because a document without this
  // property is read back as 0.
  EXPECT_STREQ("Yes", vqi_xml_getprop(e_, el, "Unicode Casing"));
  EXPECT_STREQ("", vqi_xml_getprop(e_, el, "Known Word Scheme"));
  vq_xml_free(e_, doc);

  uint32_t j = kNone, result = 9;
  ASSERT_EQ(0, vq_case_defn_add(e_, "Twin", &j));
  // Both definitions are in the same handle here. They differ in name only and compare as equal;
  // one changed flag is enough to make the result 1.
  EXPECT_EQ(0, vq_case_defn_zmei_compare(e_, e_, i, j, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_case_defn_unicode_casing_flag_set(e_, j, 0));
  EXPECT_EQ(0, vq_case_defn_zmei_compare(e_, e_, i, j, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_zmei_compare(e_, nullptr, i, j, nullptr, 0, &result));
}

}  // namespace

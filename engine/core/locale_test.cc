// Locale identification of files, lookups of loaded locales, the current
// locale, the ancestry test, the available-locale iterator and the parent
// of a locale file that is not loaded.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "locale_fixture.h"

using vqtest::LocaleKb;
using vqtest::Session;

namespace {

// A language and one of its regional locales: 29840 is 29000 plus the country part 840.
constexpr int32_t kEN = 29000, kENUSA = 29840;

// A document with the three locale properties as given (none: left out).
vq_xml* info_doc(vq_session* h, const char* code, const char* iso, const char* desc) {
  vq_xml* doc = nullptr;
  // A check that does not stop the test, since the fatal kind cannot be used in a function that
  // returns a value.
  EXPECT_EQ(0, vqi_xml_create(h, "Vocabulary", "9.8", &doc));
  // A null pointer leaves the property out, while an empty string adds it with an empty value; the
  // cases below use both. The caller frees the document with vqx_xml_free.
  if (code) vqi_xml_addprop(h, doc, "Locale Code", code);
  if (iso) vqi_xml_addprop(h, doc, "Locale ISO Code", iso);
  if (desc) vqi_xml_addprop(h, doc, "Locale Description", desc);
  return doc;
}

}  // namespace

TEST_F(LocaleKb, InfoReadChecksTheThreeProperties) {
  // Longer than the 320 bytes kept of a description, so the last case has to cut it.
  const std::string long_desc(400, 'd');
  struct Case {
    const char *code, *iso, *desc;
    int rc;
    const char* text;  // the recorded error
    int32_t code_out;
  } cases[] = {
      {nullptr, "ENUSA", "English (United States)", -300, "no \"Locale Code\"", -1},
      {"", "ENUSA", "English (United States)", -300, "no \"Locale Code\"", -1},
      {"12345", "ENUSA", "English (United States)", -300, "locale code 12345 is not", -1},
      {"abc", "ENUSA", "English (United States)", -300, "locale code 0 is not", -1},
      {"29840", "", "English (United States)", -300, "\"Locale ISO Code\" property is empty", -1},
      {"29840", "ENUSA", nullptr, -300, "\"Locale Description\" property is empty", -1},
      {"29840", "ENUSA", "English (United States)", 0, "", 29840},
      {" 29840", "ENUSAXXXXXXXXXXXXXXXXXXXXXXX", long_desc.c_str(), 0, "", 29840},
  };
  // The cases show how the code is read: "abc" counts as 0, which no locale has, and a leading
  // blank is accepted. The ISO name is not matched against the code, so a wrong, overlong one
  // passes with 29840 and is only cut.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "(none)");
    vq_xml* doc = info_doc(h_, c.code, c.iso, c.desc);
    // Drops what building the document may have recorded, so the last error belongs to the read.
    vqi_session_error_reset(h_);
    vq_locale_info info;
    EXPECT_EQ(c.rc, vqi_locale_info_read(h_, doc, &info));
    EXPECT_EQ(c.code_out, info.code);
    if (c.rc) {
      EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find(c.text))
          << vqtest::last_error(h_).text;
      // A failed read leaves the code at -1 and the name empty, even where the document held a
      // good name.
      EXPECT_STREQ("", info.iso_name);
    } else {
      EXPECT_EQ(std::string(c.iso).substr(0, 20), info.iso_name);
      EXPECT_EQ(std::string(c.desc).substr(0, 320), info.description);
    }
    vqx_xml_free(h_, doc);
  }
}

TEST_F(LocaleKb, InfoWriteSetGetRoundTrip) {
  vq_locale_info info;
  EXPECT_EQ(0, vqi_locale_info_set(h_, &info, "ENUSA", "English (United States)", kENUSA, 1));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Definition", "9.8", &doc));
  ASSERT_EQ(0, vqi_locale_info_write(h_, &info, doc));
  // Fatal, because the checks below index the properties. They are written with the code last,
  // whereas info_doc puts it first; the read accepts both orders.
  ASSERT_EQ(3, doc->prop_count);
  EXPECT_STREQ("Locale ISO Code", doc->props[0].name);
  EXPECT_STREQ("Locale Description", doc->props[1].name);
  EXPECT_STREQ("Locale Code", doc->props[2].name);
  EXPECT_STREQ("29840", doc->props[2].value);
  vq_locale_info back;
  EXPECT_EQ(0, vqi_locale_info_read(h_, doc, &back));
  // The document is freed before the values are fetched, so the texts in "back" must not point
  // into it.
  vqx_xml_free(h_, doc);
  char iso[VQ_LOCALE_ISO_MAX + 4], desc[VQ_LOCALE_DESC_MAX + 4];
  int32_t code = 0;
  EXPECT_EQ(0, vqi_locale_info_get(h_, &back, iso, desc, &code, 1));
  EXPECT_STREQ("ENUSA", iso);
  EXPECT_STREQ("English (United States)", desc);
  EXPECT_EQ(kENUSA, code);
  // Raw texts are cut on a character boundary: 319 bytes, then a
  // two-byte character that would end past 320.
  std::string text(319, 'a');
  text += "\xC3\xA9";
  vqi_locale_info_set_raw(&back, "TOOLONGISONAMEOFMORETHAN20", text.c_str(), 1);
  // The name has 26 characters; the first 20, "TOOLONGISONAMEOFMORE", stay.
  EXPECT_EQ(20u, strlen(back.iso_name));
  EXPECT_EQ(319u, strlen(back.description));
}

TEST_F(LocaleKb, LookupsOfLoadedLocales) {
  vq_mrl_locale* e = nullptr;
  // Two failures are kept apart: -802 for a code that the catalogue does not know, and -707 for a
  // known locale that is not loaded. The setter below makes the same distinction.
  EXPECT_EQ(-802, vqi_locale_entry_find(h_, 12345, &e));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("12345"));
  EXPECT_EQ(-707, vqi_locale_entry_find(h_, kENUSA, &e));
  EXPECT_NE(std::string::npos,
            vqtest::last_error(h_).text.find("The locale ENUSA (29840) is not loaded."));
  EXPECT_EQ(nullptr, e);

  int32_t code = 0;
  EXPECT_EQ(-707, vq_locale_get(h_, &code));  // never loaded
  EXPECT_EQ(-1, code);
  EXPECT_EQ(-802, vq_locale_set(h_, 12345));
  EXPECT_EQ(-707, vq_locale_set(h_, kEN));
  int32_t parent = 0;
  EXPECT_EQ(-707, vq_parent_locale_get(h_, kEN, &parent));
  EXPECT_EQ(-1, parent);

  install_english();
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  // Only ENUSA was asked for, yet EN can now be found: loading a locale brings in its parent.
  ASSERT_EQ(0, vqi_locale_entry_find(h_, kEN, &e));
  EXPECT_STREQ("EN", e->iso_name);
  int32_t index = -1;
  EXPECT_EQ(0, vqi_locale_entry_index_find(h_, kENUSA, &index));
  // The parent field of an entry is an index into the array of loaded locales, not a locale code.
  EXPECT_EQ(e->code, h_.get()->mrl->locales[h_.get()->mrl->locales[index].parent].code);
  EXPECT_EQ(-800, vqi_locale_entry_get_by_index(h_, h_.get()->mrl->locale_count, &e));
  ASSERT_EQ(0, vqi_locale_entry_find_locked(h_, kENUSA, &e));
  // After a successful locked find the write lock stays held until the release call. The failed
  // one below leaves the depth at 0, so it must not be followed by a release.
  EXPECT_EQ(1u, h_.get()->write_depth);
  EXPECT_EQ(0, vqi_locale_entry_release(h_));
  EXPECT_EQ(-707, vqi_locale_entry_find_locked(h_, 29124, &e));
  EXPECT_EQ(0u, h_.get()->write_depth);

  // Setting the current locale to a loaded one.
  EXPECT_EQ(0, vq_locale_set(h_, kEN));
  EXPECT_EQ(0, vq_locale_get(h_, &code));
  EXPECT_EQ(kEN, code);
  ASSERT_EQ(0, vqi_locale_current_get(h_, &e));
  EXPECT_EQ(kEN, e->code);
}

TEST_F(LocaleKb, AncestryOfTheCurrentLocaleIncludesItsStepParent) {
  install("english", "l1.loc");
  install("english", "en.loc");
  install_set("step", {"af.loc", "enzaf.loc", "afzaf.loc"});
  ASSERT_EQ(0, vq_mrl_locale_load(h_, 3710, VQ_LOCALE_LOAD_ALL));  // AFZAF
  struct Case {
    int32_t code;
    uint32_t in;
  } cases[] = {{3710, 1}, {29710, 1}, {29000, 1},  {800000, 1},
               {3000, 1}, {29840, 0}, {800010, 0}, {-1, 0}};
  // The locale itself, its three ancestors and its step parent 3000 count as ancestry. ENUSA
  // shares the language but lies on another branch, and -1 is answered with 0 instead of an error.
  for (const Case& c : cases) {
    uint32_t result = 9;
    EXPECT_EQ(0, vqi_locale_in_current_ancestry(h_, c.code, &result));
    EXPECT_EQ(c.in, result) << c.code;
  }
  // The step parent is not loaded by its step child.
  EXPECT_EQ(nullptr, entry(h_, 3000));
}

TEST_F(LocaleKb, AvailableLocalesAreThoseWithFiles) {
  install_english();
  // This locale has only its "tmd" file, and that is enough to make it available. The plain XML
  // document on the next line is not, so ENAUS must stay out of the list.
  install("tmd_only", "engbr.loc", true);
  dir_.write("kb/locale/enaus.loc.xml", "a plain document is not a knowledge-base file");
  vq_locale_iterator* it = nullptr;
  ASSERT_EQ(0, vq_available_locale_code_get_begin(h_, &it));
  std::vector<int32_t> codes;
  int32_t code = 0;
  // The bound is above the 511 catalogue rows, so an iterator that never reached its end would
  // fail the comparison instead of hanging the test.
  for (int guard = 0; guard < 600; guard++) {
    ASSERT_EQ(0, vq_available_locale_code_get_next(h_, it, &code));
    // The end is reported as a success with code -1, and asking again gives the same answer.
    if (code == -1) break;
    codes.push_back(code);
  }
  // Catalogue order: EN, ENCAN, ENGBR, ENUSA, L1.
  EXPECT_EQ((std::vector<int32_t>{29000, 29124, 29826, 29840, 800000}), codes);
  EXPECT_EQ(0, vq_available_locale_code_get_next(h_, it, &code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ(-802, vq_available_locale_code_get_next(h_, nullptr, &code));
  EXPECT_EQ(-802, vq_available_locale_code_get_next(h_, it, nullptr));
  EXPECT_EQ(0, vq_available_locale_code_get_end(h_, it));
  // Ending a null iterator is accepted, whereas asking it for the next code is an error.
  EXPECT_EQ(0, vq_available_locale_code_get_end(h_, nullptr));
  EXPECT_EQ(-802, vq_available_locale_code_get_begin(h_, nullptr));

  // A handle without a knowledge base has none.
  Session bare;
  ASSERT_EQ(0, vq_init2(bare.out(), home_.c_str(), nullptr));
  ASSERT_EQ(0, vq_available_locale_code_get_begin(bare, &it));
  EXPECT_EQ(0, vq_available_locale_code_get_next(bare, it, &code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ(0, vq_available_locale_code_get_end(bare, it));
}

TEST_F(LocaleKb, ParentOfALocaleFileThatIsNotLoaded) {
  install_english();
  char parent[VQ_LOCALE_ISO_MAX + 4] = "x";
  EXPECT_EQ(0, vq_parent_locale_nonloaded_get_from_file(h_, "ENUSA", parent));
  EXPECT_STREQ("EN", parent);
  // The parent was read from the file alone, without adding anything to the knowledge base.
  EXPECT_EQ("", counts(h_));  // nothing was loaded
  // A file that names no parent gives -1 and an empty text, which differs from the code for a
  // missing file below. The root L1 gives -1 as well.
  EXPECT_EQ(-1, vq_parent_locale_nonloaded_get_from_file(h_, "ENCAN", parent));  // names none
  EXPECT_STREQ("", parent);
  EXPECT_EQ(-1, vq_parent_locale_nonloaded_get_from_file(h_, "L1", parent));
  // No file.
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vq_parent_locale_nonloaded_get_from_file(h_, "ENAUS", parent));
  // Names with a path separator of either kind are refused as bad arguments with their own
  // message, not reported as files that cannot be found.
  for (const char* bad : {"../kb/locale/enusa", "a/b", "a\\b"}) {
    EXPECT_EQ(-802, vq_parent_locale_nonloaded_get_from_file(h_, bad, parent)) << bad;
    EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("cannot name a locale file"));
  }
}

// Loading and unloading locales: the parent chain and the counts, the
// current locale, files that describe another locale, the load mask, parts
// that fail, bad locale files, lock objects, writing and importing, making
// the files of an empty locale.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "locale_fixture.h"
#include "sysfileio.h"
#include "vqi_lock.h"

using vqtest::LocaleKb;
using vqtest::Session;

namespace {

bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

constexpr int32_t kL1 = 800000, kEN = 29000, kENUSA = 29840, kENCAN = 29124;

}  // namespace

TEST_F(LocaleKb, LoadingRegionalLocaleLoadsItsParentsFirst) {
  install_english();
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENUSA, current(h_));
  // Parents get their entries first; only ENUSA was asked for.
  EXPECT_EQ("800000:1/0 29000:1/0 29840:1/1", counts(h_));
  int32_t parent = 0;
  EXPECT_EQ(0, vq_parent_locale_get(h_, kENUSA, &parent));
  EXPECT_EQ(kEN, parent);
  EXPECT_EQ(0, vq_parent_locale_get(h_, kEN, &parent));
  EXPECT_EQ(kL1, parent);
  EXPECT_EQ(0, vq_parent_locale_get(h_, kL1, &parent));
  EXPECT_EQ(-1, parent);
  const vq_mrl_locale* e = entry(h_, kENUSA);
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("ENUSA", e->iso_name);
  EXPECT_STREQ("English (United States)", e->description);
  EXPECT_EQ(0, e->encoding);  // "ISO-8859-1 (Latin 1)" from the file
  EXPECT_NE(nullptr, e->runtime);

  // A sibling shares the parents: its load counts on each of them.
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kENCAN, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ("800000:2/0 29000:2/0 29840:1/1 29124:1/1", counts(h_));
  EXPECT_EQ(kENCAN, current(h_));
}

TEST_F(LocaleKb, RepeatedLoadsCountAndKeepTheCurrentLocale) {
  install_english();
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  // EN is loaded already (as ENUSA's parent): one more load, no new current.
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENUSA, current(h_));
  EXPECT_EQ("800000:2/0 29000:2/1 29840:1/1", counts(h_));
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENUSA, current(h_));
  EXPECT_EQ("800000:3/0 29000:3/1 29840:2/2", counts(h_));

  // Each unload takes back one load along the chain.
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
  EXPECT_EQ("800000:2/0 29000:2/1 29840:1/1", counts(h_));
  EXPECT_EQ(kENUSA, current(h_));
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
  EXPECT_EQ("800000:1/0 29000:1/1", counts(h_));
  // The last unload of the current locale leaves the handle without one.
  int32_t code = 0;
  EXPECT_EQ(-707, vq_locale_get(h_, &code));
  EXPECT_EQ(-1, code);
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kEN));
  EXPECT_EQ("", counts(h_));

  // Freed entries are reused.
  uint32_t entries = h_.get()->mrl->locale_count;
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(entries, h_.get()->mrl->locale_count);
}

TEST_F(LocaleKb, UnloadingLocaleHeldOnlyAsAncestorChangesNothing) {
  install_english();
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  std::string before = counts(h_);
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kEN));
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kL1));
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kENCAN));  // not loaded at all
  EXPECT_EQ(before, counts(h_));
  EXPECT_EQ(kENUSA, current(h_));
}

TEST_F(LocaleKb, ClonesShareLoadsAndGetACurrentLocale) {
  install_english();
  Session early;
  ASSERT_EQ(0, vq_clone(h_, early.out()));  // before any load: no current locale
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(-1, current(early));
  // The clone's load counts, and gives the clone its current locale.
  EXPECT_EQ(0, vq_mrl_locale_load(early, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENUSA, current(early));
  EXPECT_EQ("800000:2/0 29000:2/0 29840:2/2", counts(h_));
  // The source's unload leaves the locale to the clone.
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
  EXPECT_EQ(kENUSA, current(early));
  EXPECT_NE(nullptr, entry(early, kENUSA));
  // Closing the clone and the handle frees the rest (leak-checked).
  early.reset();
}

TEST_F(LocaleKb, FileDescribingAnotherLocaleLoadsAsThatLocale) {
  install_english();
  install("mismatch", "enirl.loc");  // enirl.loc describes English (Australia)
  int32_t code = 0;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  EXPECT_EQ(0, vqi_locale_load(h_, "ENIRL", VQ_LOCALE_LOAD_ALL, nullptr, 0, &code));
  vqi_mrl_write_lock_release(h_, h_.get()->mrl);
  EXPECT_EQ(29036, code);
  EXPECT_EQ(29036, current(h_));
  EXPECT_EQ(nullptr, entry(h_, 29372));
  ASSERT_NE(nullptr, entry(h_, 29036));
  EXPECT_STREQ("ENAUS", entry(h_, 29036)->iso_name);
  // Asking for ENIRL again finds the Australian entry through the file.
  EXPECT_EQ(0, vq_mrl_locale_load(h_, 29372, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ("800000:2/0 29000:2/0 29036:2/2", counts(h_));
}

// Bad locale files: a clear error and the knowledge base as it was.
TEST_F(LocaleKb, BadLocaleFilesLeaveTheKnowledgeBaseAsItWas) {
  struct Case {
    const char* set;
    std::vector<const char*> files;
    int32_t code;
    int rc;
    const char* text;  // in one of the recorded errors
  } cases[] = {
      {"unknown_description",
       {"enirl.loc"},
       29372,
       -300,
       "\"English (Atlantis)\", which is not in the locale table"},
      {"missing_parent",
       {"frcan.loc"},
       35124,
       -404,  // the parent's file is not there
       "The parent locale \"encan.loc\" of the locale FRCAN could not be loaded"},
      {"cycle", {"ennzl.loc", "enaus.loc"}, 29554, -300, "come back to a locale being loaded"},
      {"wrong_code", {"enjam.loc"}, 801230, -300, "gives the locale code \"29840\""},
      {"bad_parent",
       {"enind.loc"},
       801210,
       -300,
       "\"../locale/en.loc\", which is not the file name"},
      {"bad_parent", {"enhkg.loc"}, 801190, -300, "\"notalocale.loc\", which is not the file name"},
  };
  install_set("english", {"l1.loc", "en.loc", "enusa.loc"});
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  const std::string before = counts(h_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set + std::string("/") + c.files[0]);
    for (const char* f : c.files) install(c.set, f);
    int rc = vq_mrl_locale_load(h_, c.code, VQ_LOCALE_LOAD_ALL);
    EXPECT_EQ(c.rc, rc);
    EXPECT_NE(std::string::npos, errors(h_).find(c.text)) << errors(h_);
    EXPECT_EQ(before, counts(h_));
    EXPECT_EQ(kENUSA, current(h_));
  }
  // A locale the catalogue lacks, and one without a file.
  EXPECT_EQ(-802, vq_mrl_locale_load(h_, 12345, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vq_mrl_locale_load(h_, 112752 /* SVSWE */, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(before, counts(h_));
}

TEST_F(LocaleKb, LocaleStoredOnlyAsTmdLoads) {
  install_set("english", {"l1.loc", "en.loc"});
  install("tmd_only", "engbr.loc", true);
  EXPECT_EQ(0, vq_mrl_locale_load(h_, 29826, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(29826, current(h_));
  EXPECT_FALSE(exists(root_ + "/locale/engbr.loc.mrl"));
}

TEST_F(LocaleKb, MaskBitsLoadOnlyWhatTheyName) {
  install("english", "l1.loc");
  install_set("datatypes", {"en.loc", "enusa.loc"});
  struct Case {
    uint32_t mask;
    uint32_t own_enusa, own_en;
  } cases[] = {
      {0, 0, 0},
      {VQ_LOCALE_LOAD_PARSE | VQ_LOCALE_LOAD_MATCH, 0, 0},
      {VQ_LOCALE_LOAD_DATATYPES, 2, 1},
      {VQ_LOCALE_LOAD_ALL, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, c.mask));
    ASSERT_NE(nullptr, entry(h_, kENUSA));
    EXPECT_EQ(c.own_enusa, entry(h_, kENUSA)->datatypes.own_count);
    EXPECT_EQ(c.own_en, entry(h_, kEN)->datatypes.own_count);
    if (c.own_enusa) {
      EXPECT_STREQ("Name", entry(h_, kENUSA)->datatypes.own[0].name);
      EXPECT_STREQ("Phone", entry(h_, kENUSA)->datatypes.own[1].name);
      // A run-time handle sees EN's data type as inherited.
      EXPECT_EQ(1u, entry(h_, kENUSA)->datatypes.inherited_count);
    }
    ASSERT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
    EXPECT_EQ("", counts(h_));
  }
}

TEST_F(LocaleKb, FailingPartLoadsTheLocaleWith104) {
  install_set("english", {"l1.loc", "en.loc"});
  install("partial", "enusa.loc");  // its second data type has no name
  EXPECT_EQ(104, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENUSA, current(h_));
  ASSERT_NE(nullptr, entry(h_, kENUSA));
  EXPECT_STREQ("Name", entry(h_, kENUSA)->datatypes.own[0].name);
  // Without the data types the same file loads cleanly.
  ASSERT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
  EXPECT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL & ~VQ_LOCALE_LOAD_DATATYPES));
}

TEST_F(LocaleKb, EditLoadLocksTheChainAndUnloadReleasesIt) {
  install_english();
  Session e1, e2;
  edit(e1);
  edit(e2);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(e1, &lock));
  EXPECT_EQ(-501, vq_mrl_locale_load_edit(h_, kENUSA, VQ_LOCALE_LOAD_ALL, lock));
  ASSERT_EQ(0, vq_mrl_locale_load_edit(e1, kENUSA, VQ_LOCALE_LOAD_ALL, lock));
  EXPECT_EQ(nullptr, entry(e1, kENUSA)->runtime);  // edit handles keep no inherited lists
  for (const char* f : {"enusa", "en", "l1"})
    EXPECT_TRUE(exists(root_ + "/locale/" + f + ".loc.mrl.lck")) << f;

  uint32_t locked = 9;
  EXPECT_EQ(0, vq_mrl_locale_is_locked(h_, kENUSA, &locked));
  EXPECT_EQ(1u, locked);
  EXPECT_EQ(0, vq_mrl_locale_is_locked(e1, kENUSA, &locked));  // its own lock is no foreign one
  EXPECT_EQ(0u, locked);
  EXPECT_EQ(0, vq_mrl_locale_is_locked(h_, 112752, &locked));  // no file: not locked
  EXPECT_EQ(0u, locked);

  // Another editor is refused, and its knowledge base stays as it was.
  vq_lock* other = nullptr;
  ASSERT_EQ(0, vq_lock_init(e2, &other));
  EXPECT_EQ(-401, vq_mrl_locale_load_edit(e2, kENUSA, VQ_LOCALE_LOAD_ALL, other));
  EXPECT_EQ("", counts(e2));
  EXPECT_EQ(0u, other->locked);
  // A lock object of another handle is refused.
  EXPECT_EQ(-802, vq_mrl_locale_load_edit(e1, kENCAN, VQ_LOCALE_LOAD_ALL, other));

  EXPECT_EQ(0, vq_mrl_locale_unload_edit(e1, kENUSA, lock));
  EXPECT_EQ(0u, lock->locked);
  for (const char* f : {"enusa", "en", "l1"})
    EXPECT_FALSE(exists(root_ + "/locale/" + f + ".loc.mrl.lck")) << f;
  EXPECT_EQ(0, vq_mrl_locale_load_edit(e2, kENUSA, VQ_LOCALE_LOAD_ALL, other));
  EXPECT_EQ(0, vq_lock_free(e2, other));
  EXPECT_EQ(0, vq_lock_free(e1, lock));
}

TEST_F(LocaleKb, WriteNeedsACoveringLockAndMakesTheLocaleCurrent) {
  install_english();
  Session e;
  edit(e);
  vq_lock* lock = nullptr;
  vq_lock* bare = nullptr;
  ASSERT_EQ(0, vq_lock_init(e, &lock));
  ASSERT_EQ(0, vq_lock_init(e, &bare));
  ASSERT_EQ(0, vq_mrl_locale_load_edit(e, kENUSA, VQ_LOCALE_LOAD_ALL, lock));
  ASSERT_EQ(0, vq_mrl_locale_load(e, kENCAN, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kENCAN, current(e));  // a new load becomes current
  ASSERT_EQ(0, vq_locale_set(e, kEN));

  EXPECT_EQ(-405, vq_locale_write(e, kENUSA, bare));
  EXPECT_NE(std::string::npos, errors(e).find("does not hold the locale file \"enusa.loc\""));
  EXPECT_EQ(-405, vq_locale_write(e, kENCAN, lock));  // loaded, but not under this lock
  EXPECT_EQ(kEN, current(e));

  EXPECT_EQ(0, vq_locale_write(e, kENUSA, lock));
  EXPECT_EQ(kENUSA, current(e));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read(e, (root_ + "/locale/enusa.loc").c_str(), VQ_XML_SCRAMBLED, &doc));
  EXPECT_STREQ("Locale Settings", doc->file_type);
  EXPECT_STREQ("7.0", doc->version);
  const char* expected[][2] = {{"Locale ISO Code", "ENUSA"},
                               {"Locale Description", "English (United States)"},
                               {"Locale Code", "29840"},
                               {"Parent Locale", "en.loc"},
                               {"Encoding", "ISO-8859-1 (Latin 1)"}};
  ASSERT_EQ(5, doc->prop_count);
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(expected[i][0], doc->props[i].name);
    EXPECT_STREQ(expected[i][1], doc->props[i].value);
  }
  vqx_xml_free(e, doc);
  // A locale that is not loaded.
  EXPECT_EQ(-802, vq_locale_write(e, 12345, lock));
  EXPECT_EQ(0, vq_lock_free(e, lock));
  EXPECT_EQ(0, vq_lock_free(e, bare));
}

TEST_F(LocaleKb, WriteOfTmdLocaleWritesAndLocksItsMrlTwin) {
  install_set("english", {"l1.loc", "en.loc"});
  install("tmd_only", "engbr.loc", true);
  Session e;
  edit(e);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(e, &lock));
  ASSERT_EQ(0, vq_mrl_locale_load_edit(e, 29826, VQ_LOCALE_LOAD_ALL, lock));
  EXPECT_TRUE(exists(root_ + "/locale/engbr.loc.tmd.lck"));
  EXPECT_EQ(0, vq_locale_write(e, 29826, lock));
  EXPECT_TRUE(exists(root_ + "/locale/engbr.loc.mrl"));
  EXPECT_TRUE(exists(root_ + "/locale/engbr.loc.mrl.lck"));
  // The written twin is the one a later load reads.
  EXPECT_EQ(0, vq_lock_free(e, lock));
  EXPECT_EQ(0, vq_mrl_locale_load(h_, 29826, VQ_LOCALE_LOAD_ALL));
}

TEST_F(LocaleKb, ImportAddsDataTypesToTheCurrentLocale) {
  install_english();
  vq_xml* settings = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h_, vqtest::testdata("locale/datatypes/enusa.loc.xml").c_str(),
                            VQ_XML_NAME_COMPLETE, &settings));
  EXPECT_EQ(-707, vq_locale_import(h_, settings));
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(0u, entry(h_, kENUSA)->datatypes.own_count);
  EXPECT_EQ(0, vq_locale_import(h_, settings));
  EXPECT_EQ(2u, entry(h_, kENUSA)->datatypes.own_count);
  vqx_xml_free(h_, settings);
}

TEST_F(LocaleKb, XmlLocaleFileCreateGivesTheCatalogueValues) {
  install_english();
  vq_xml* doc = nullptr;
  EXPECT_EQ(-707, vq_xml_locale_file_create(h_, &doc));
  EXPECT_EQ(nullptr, doc);
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENCAN, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(0, vq_xml_locale_file_create(h_, &doc));
  ASSERT_NE(nullptr, doc);
  EXPECT_STREQ("ENCAN", vqi_xml_getprop(h_, doc, "Locale ISO Code"));
  EXPECT_STREQ("English (Canada)", vqi_xml_getprop(h_, doc, "Locale Description"));
  EXPECT_STREQ("29124", vqi_xml_getprop(h_, doc, "Locale Code"));
  EXPECT_STREQ("en.loc", vqi_xml_getprop(h_, doc, "Parent Locale"));
  EXPECT_STREQ("ISO-8859-1 (Latin 1)", vqi_xml_getprop(h_, doc, "Encoding"));
  EXPECT_EQ(0, vq_xml_free(h_, doc));
}

TEST_F(LocaleKb, CreateEmptyMakesTheFilesAndLoadsForEditing) {
  install_english();
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  // A second, empty knowledge base edited by its own handle.
  std::string target = vqtest::make_root(dir_, "target");
  Session e;
  {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e.out(), target.c_str()));
  }
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(e, &lock));
  EXPECT_EQ(-802, vq_mrl_locale_create_empty(e, nullptr, kENUSA, lock));
  EXPECT_EQ(-501, vq_mrl_locale_create_empty(h_, h_, kENUSA, lock));

  // From the source's loaded entries: the chain's files are written.
  ASSERT_EQ(0, vq_mrl_locale_create_empty(e, h_, kENUSA, lock));
  for (const char* f : {"enusa", "en", "l1"})
    EXPECT_TRUE(exists(target + "/locale/" + f + ".loc.mrl")) << f;
  EXPECT_EQ(kENUSA, current(e));
  EXPECT_EQ("800000:1/0 29000:1/0 29840:1/1", counts(e));
  EXPECT_TRUE(exists(target + "/locale/enusa.loc.mrl.lck"));

  // Not loaded in the source: a fresh file from the catalogue, after the
  // ancestors this knowledge base lacks (here none).
  ASSERT_EQ(0, vq_mrl_locale_create_empty(e, h_, 29036 /* ENAUS */, lock));
  EXPECT_EQ(29036, current(e));
  EXPECT_EQ(0, vq_mrl_locale_create_empty(e, h_, 35000 /* FR */, lock));
  EXPECT_EQ(35000, current(e));

  // A locale whose file exists is not written over.
  EXPECT_EQ(-407, vq_mrl_locale_create_empty(e, h_, kENUSA, lock));
  EXPECT_EQ(0, vq_lock_free(e, lock));
}

// The sample knowledge base keeps its locales as plain sources; built
// scrambled as the engine keeps them, they load as a chain.
TEST_F(LocaleKb, SampleEnglishLocalesLoad) {
  auto sample = [](const std::string& f) {
    return vqtest::testdata("../samples/kb-src/locale/" + f + ".xml");
  };
  // Every file the sample locale names, as its includes list them.
  std::vector<std::string> referenced;
  const std::string text = vqtest::read_file(sample("enusa.loc"));
  for (size_t at = text.find("<ref>"); at != std::string::npos; at = text.find("<ref>", at)) {
    at += 5;
    referenced.push_back(text.substr(at, text.find("</ref>", at) - at));
  }
  ASSERT_FALSE(referenced.empty());
  // The locale file's named references are read from plain siblings under
  // their bare names while it is installed.
  for (const std::string& f : referenced)
    dir_.write("kb/locale/" + f, vqtest::read_file(sample(f)));
  for (const char* f : {"l1.loc", "en.loc", "enusa.loc"})
    install_file(sample(f), root_ + "/locale/" + f + ".mrl");
  for (const std::string& f : referenced) install_file(sample(f), root_ + "/locale/" + f + ".mrl");
  for (const std::string& f : referenced) np_fio_delete((root_ + "/locale/" + f).c_str());
  // Data types and case definitions, without the libraries: the name case
  // definition's known-word scheme is not installed here, so the locale
  // loads partly and the address case definition, which needs none, loads.
  EXPECT_EQ(VQ_W_PARTLY_LOADED,
            vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_DATATYPES | VQ_LOCALE_LOAD_CASE));
  EXPECT_EQ("800000:1/0 29000:1/0 29840:1/1", counts(h_));
  uint32_t count = 0;
  EXPECT_EQ(0, vq_datatype_count_get(h_, &count));
  EXPECT_EQ(4u, count);  // Name, Address, Phone, Contact
  EXPECT_EQ(0, vq_case_defn_count_get(h_, &count));
  EXPECT_EQ(2u, count);
}

// The built sample knowledge base names its data types and definitions by
// reference. Loaded for editing, it is the same knowledge base: a data
// type's example changed and the locale written come back on a fresh load,
// with every definition still there.
TEST_F(LocaleKb, SampleLocaleEditRoundTrip) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::copy(VQ_SAMPLE_KB_DIR, root_,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  constexpr const char* kExample = "+1 (212) 555-0199";
  uint32_t parse_count = 0, stdzn_count = 0;
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL)) << errors(h_);
  EXPECT_EQ(0, vq_parse_defn_count_get(h_, &parse_count));
  EXPECT_EQ(0, vq_stdzn_defn_count_get(h_, &stdzn_count));
  EXPECT_LT(0u, parse_count);
  EXPECT_LT(0u, stdzn_count);
  ASSERT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
  {
    Session e;
    edit(e);
    vq_lock* lock = nullptr;
    ASSERT_EQ(0, vq_lock_init(e, &lock));
    ASSERT_EQ(0, vq_mrl_locale_load_edit(e, kENUSA, VQ_LOCALE_LOAD_ALL, lock)) << errors(e);
    uint32_t phone = 0;
    ASSERT_EQ(0, vq_datatype_index_get_by_name(e, "Phone", &phone));
    ASSERT_EQ(0, vq_datatype_example_set(e, phone, kExample));
    EXPECT_EQ(0, vq_locale_write(e, kENUSA, lock)) << errors(e);
    EXPECT_EQ(0, vq_mrl_locale_unload_edit(e, kENUSA, lock));
    EXPECT_EQ(0, vq_lock_free(e, lock));
  }
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL)) << errors(h_);
  uint32_t phone = 0, count = 0;
  ASSERT_EQ(0, vq_datatype_index_get_by_name(h_, "Phone", &phone));
  char example[VQ_SHORT_TEXT_SIZE] = "";
  EXPECT_EQ(0, vq_datatype_example_get(h_, phone, example));
  EXPECT_STREQ(kExample, example);
  EXPECT_EQ(0, vq_parse_defn_count_get(h_, &count));
  EXPECT_EQ(parse_count, count);
  EXPECT_EQ(0, vq_stdzn_defn_count_get(h_, &count));
  EXPECT_EQ(stdzn_count, count);
}

// Clones load and unload on their own threads; the counts come out even
// and the last unload frees everything.
TEST_F(LocaleKb, ClonesLoadAndUnloadConcurrently) {
  install_english();
  constexpr int kThreads = 4, kRounds = 25;
  std::vector<Session> clones(kThreads);
  for (Session& c : clones) ASSERT_EQ(0, vq_clone(h_, c.out()));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      vq_session* c = clones[t].get();
      int32_t code = t % 2 ? kENUSA : kENCAN;
      for (int i = 0; i < kRounds; i++) {
        if (vq_mrl_locale_load(c, code, VQ_LOCALE_LOAD_ALL) != 0) failures++;
        int32_t got = 0;
        if (vq_locale_get(c, &got) != 0 || got != code) failures++;
        if (vq_mrl_locale_unload(c, code) != 0) failures++;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ("", counts(h_));
}

// Copied from a knowledge base of metadata version 1 into one of version 2,
// a chain that ends in an ISO-8859 root gets the target's first locale in
// place of that root.
TEST_F(LocaleKb, CreateEmptyFromVersionOneReplacesTheIsoRoot) {
  std::string old_meta = std::string(vqtest::kValidMeta);
  old_meta.replace(old_meta.find("version=2"), 9, "version=1");
  std::string source_root = vqtest::make_root(dir_, "old", old_meta.c_str());
  for (const char* f : {"l1.loc", "en.loc", "enusa.loc"}) install_into(source_root, "english", f);
  Session source;
  ASSERT_EQ(0, vq_init2(source.out(), home_.c_str(), source_root.c_str()));
  ASSERT_EQ(0, vq_mrl_locale_load(source, kENUSA, VQ_LOCALE_LOAD_ALL));

  install("global", "gb.loc");  // the target (version 2) has GB as its first locale
  Session e;
  edit(e);
  ASSERT_EQ(0, vq_mrl_locale_load(e, 800010, VQ_LOCALE_LOAD_ALL));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(e, &lock));
  ASSERT_EQ(0, vq_mrl_locale_create_empty(e, source, kENUSA, lock));
  EXPECT_FALSE(exists(root_ + "/locale/l1.loc.mrl"));
  EXPECT_EQ("800010:2/1 29000:1/0 29840:1/1", counts(e));
  int32_t parent = 0;
  EXPECT_EQ(0, vq_parent_locale_get(e, kEN, &parent));
  EXPECT_EQ(800010, parent);
  // The source's own table is as it was.
  EXPECT_EQ("800000:1/0 29000:1/0 29840:1/1", counts(source));
  EXPECT_EQ(0, vq_lock_free(e, lock));
}

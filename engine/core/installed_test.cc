// Installed libraries and locales: the library scans by type, the choice
// of one file per name across kinds and directories, the property scan of
// a file's first lines, the locale scan through the caller's filter, the
// per-file failures an iteration carries on past, and the record of one
// file by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "vq_test_env.h"
#include "vqi_xml.h"

using vqtest::Session;
using vqtest::TempDir;

namespace {

using Props = std::initializer_list<std::pair<const char*, const char*>>;

// One record of an iteration: the metadata call's result and the texts.
struct Row {
  int rc;
  std::string path, object_name, owner, description, iso;
  int32_t code;
};

}  // namespace

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  }

  // Writes a scrambled document with the properties to root/<rel>, with a
  // few records after them.
  void write_doc(const std::string& rel, Props props, const char* type = "Scheme") {
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, type, "9.8", &doc));
    for (const auto& p : props) ASSERT_EQ(0, vqi_xml_addprop(h_, doc, p.first, p.second));
    ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Output", VQ_XML_TYPE_STRING));
    for (int i = 0; i < 5; i++) {
      vq_xml_field field;
      field.type = VQ_XML_TYPE_STRING;
      field.text = const_cast<char*>("X");
      ASSERT_EQ(0, vqi_xml_addrec(h_, doc, ("K" + std::to_string(i)).c_str(), nullptr, &field));
    }
    std::string path = root_ + "/" + rel;
    EXPECT_EQ(0, vqi_xml_write(h_, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc));
    vqx_xml_free(h_, doc);
  }

  // Drives a library scan's iterator to its end: reset, then a metadata
  // call and next until the end. Rows by object name (or path for a row
  // that failed).
  static std::map<std::string, Row> library_rows(vq_session* h, vq_iterator* it) {
    std::map<std::string, Row> rows;
    EXPECT_LE(-1000, vq_iterator_reset(h, it));
    for (int guard = 0; !vq_iterator_off(h, it) && guard < 100; guard++) {
      static vq_mrl_library_md md;
      Row row;
      row.rc = vq_mrl_installed_library_metadata_get(h, it, &md);
      row.path = md.file_path;
      row.object_name = md.object_name;
      row.owner = md.owner;
      row.description = md.description;
      row.code = md.locale_code;
      rows[row.rc < 0 ? "failed " + std::to_string(guard) : row.object_name] = row;
      vq_iterator_next(h, it);
    }
    return rows;
  }

  std::map<std::string, Row> scan_libraries(uint32_t type) {
    vq_iterator* it = nullptr;
    EXPECT_EQ(0, vq_mrl_installed_library_scan(h_, type, &it));
    if (!it) return {};
    auto rows = library_rows(h_, it);
    static vq_mrl_library_md md;
    EXPECT_EQ(-604, vq_mrl_installed_library_metadata_get(h_, it, &md)) << "at its end";
    EXPECT_EQ(0, vq_iterator_destroy(h_, it));
    return rows;
  }

  TempDir dir_;
  std::string root_, home_;
  Session h_;
};

// Scans of one type, of all six types, and of types without a code.
TEST_F(Installed, LibraryScanByType) {
  write_doc("scheme/Streets.sch.mrl", {{"Vault Object Name", "v/streets"},
                                       {"Owner", "Data team"},
                                       {"Description", "Street types"},
                                       {"Locale Code", "29840"}});
  write_doc("regexlib/Phone.rgx.mrl", {{"Vault Object Name", "v/phone"}, {"Locale Code", "800000"}},
            "Regexlib");
  write_doc("locale/enusa.loc.mrl", {{"Locale ISO Code", "ENUSA"}}, "Locale Settings");
  dir_.write("kb/scheme/notes.txt", "not a library");

  auto schemes = scan_libraries(4);
  ASSERT_EQ(1u, schemes.size());
  const Row& s = schemes["v/streets"];
  EXPECT_EQ(0, s.rc);
  EXPECT_EQ(root_ + "/scheme/Streets.sch.mrl", s.path);
  EXPECT_EQ("Data team", s.owner);
  EXPECT_EQ("Street types", s.description);
  EXPECT_EQ(29840, s.code);

  auto regex = scan_libraries(3);
  ASSERT_EQ(1u, regex.size());
  EXPECT_EQ(800000, regex["v/phone"].code);

  auto all = scan_libraries(0xFFFFFFFFu);
  EXPECT_EQ(2u, all.size());
  EXPECT_EQ(1u, all.count("v/streets"));
  EXPECT_EQ(1u, all.count("v/phone"));

  EXPECT_EQ(0u, scan_libraries(0).size()) << "no chopper files";

  for (uint32_t type : {6u, 7u, 100u}) {
    SCOPED_TRACE(type);
    vq_iterator* it = reinterpret_cast<vq_iterator*>(0x1);
    EXPECT_EQ(-804, vq_mrl_installed_library_scan(h_, type, &it));
    EXPECT_EQ(nullptr, it) << "no iterator is handed out";
    EXPECT_EQ(-804, vqtest::last_error(h_).code);
  }
}

// A name present as a plain and a scrambled file is listed once with the
// scrambled path; the same scrambled name in two directories once, with
// the later directory's file (whose properties the record shows); a plain
// name in two directories keeps the first.
TEST_F(Installed, OneFilePerName) {
  write_doc("scheme/Streets.sch.tmd", {{"Vault Object Name", "plain"}, {"Locale Code", "1"}});
  write_doc("scheme/Streets.sch.mrl", {{"Vault Object Name", "scrambled"}, {"Locale Code", "2"}});
  auto rows = scan_libraries(4);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(root_ + "/scheme/Streets.sch.mrl", rows.begin()->second.path);
  EXPECT_EQ("scrambled", rows.begin()->first);

  dir_.mkdir("one");
  dir_.mkdir("two");
  std::string one = dir_.path() + "/one", two = dir_.path() + "/two";
  ASSERT_EQ(0, vq_path_set(h_, (one + ";" + two).c_str()));
  std::string keep = root_;
  root_ = dir_.path();  // write_doc writes under the temporary directory now
  write_doc("one/Words.rgx.mrl", {{"Vault Object Name", "first"}});
  write_doc("two/Words.rgx.mrl", {{"Vault Object Name", "second"}});
  write_doc("one/Plain.rgx.tmd", {{"Vault Object Name", "plain first"}});
  write_doc("two/Plain.rgx.tmd", {{"Vault Object Name", "plain second"}});
  root_ = keep;
  rows = scan_libraries(3);
  ASSERT_EQ(2u, rows.size());
  ASSERT_EQ(1u, rows.count("second"));
  EXPECT_EQ(two + "/Words.rgx.mrl", rows["second"].path);
  ASSERT_EQ(1u, rows.count("plain first"));
  EXPECT_EQ(one + "/Plain.rgx.tmd", rows["plain first"].path);

  // Directories given relative to the working directory: the files are
  // read where they were listed.
  std::string rel_one = std::filesystem::relative(one).string();
  std::string rel_two = std::filesystem::relative(two).string();
  ASSERT_EQ(0, vq_path_set(h_, (rel_one + ";" + rel_two).c_str()));
  rows = scan_libraries(3);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(rel_two + "/Words.rgx.mrl", rows["second"].path);
}

// The property scan reads only the first 30 lines; an empty object name of
// a scheme becomes its file name without the scheme extensions; a file
// without "Locale Code" reports -1.
TEST_F(Installed, PropertyScanOfTheHead) {
  std::string padding(1200, 'p'), filler(600, 'f');
  write_doc("scheme/Late.sch.mrl", {{"Vault Object Name", ""},
                                    {"Owner", padding.c_str()},
                                    {"Filler", filler.c_str()},
                                    {"Description", "too far down"},
                                    {"Locale Code", "29840"}});
  auto rows = scan_libraries(4);
  ASSERT_EQ(1u, rows.size());
  const Row& r = rows["Late"];
  EXPECT_EQ(0, r.rc);
  EXPECT_EQ("", r.description) << "after the 30 lines";
  EXPECT_EQ(-1, r.code);
  EXPECT_EQ(padding.substr(0, 320), r.owner) << "cut to the field";

  static vq_mrl_library_md md;
  EXPECT_EQ(0, vq_mrl_installed_library_md_get(h_, "Late.sch.mrl", 0, &md));
  EXPECT_STREQ("Late", md.object_name);
  EXPECT_STREQ("Late.sch.mrl", md.file_path);
  EXPECT_EQ(-1, md.locale_code);
  EXPECT_EQ(-404, vq_mrl_installed_library_md_get(h_, "/no/such/Thing.sch.mrl", 0, &md));
  EXPECT_EQ(-802, vq_mrl_installed_library_md_get(h_, nullptr, 0, &md));
}

// A file whose read fails carries its error through the metadata call;
// the iteration goes on with the next file. Compiled vocabularies (type 5)
// are read by their header, whose format is not supported yet (-300).
TEST_F(Installed, PerFileFailuresDoNotStopTheScan) {
  write_doc("regexlib/Good.rgx.mrl", {{"Vault Object Name", "good"}});
  dir_.write("kb/regexlib/Bad.rgx.xml", "<not scrambled>");  // passes the pattern, opens as nothing
  auto rows = scan_libraries(3);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(1u, rows.count("good"));
  int failures = 0;
  for (const auto& r : rows)
    if (r.second.rc < 0) {
      failures++;
      EXPECT_EQ(-404, r.second.rc);
    }
  EXPECT_EQ(1, failures);

  dir_.write("kb/vocab/Words.vcb.mrv", "compiled");
  auto vocab = scan_libraries(5);
  ASSERT_EQ(1u, vocab.size());
  EXPECT_EQ(-300, vocab.begin()->second.rc);
}

// The locale scan lists what the caller's filter lets pass and reads the
// locale properties; a scan over directories that are not there is at its
// end after reset.
TEST_F(Installed, LocaleScanFollowsTheFilter) {
  write_doc("locale/enusa.loc.mrl",
            {{"Locale ISO Code", "ENUSA"}, {"Locale Description", "English (United States)"},
             {"Locale Code", "29840"}},
            "Locale Settings");
  write_doc("locale/dedeu.loc.mrl",
            {{"Locale ISO Code", "DEDEU"}, {"Locale Description", "German (Germany)"},
             {"Locale Code", "39276"}},
            "Locale Settings");
  vq_filter* filter = nullptr;
  ASSERT_EQ(0, vq_filter_create(h_, 1, &filter));
  ASSERT_EQ(0, vq_filter_append(h_, filter, "^en.*[.]loc[.]mrl$"));
  vq_iterator* it = nullptr;
  ASSERT_EQ(0, vq_mrl_installed_locale_scan(h_, filter, &it));
  ASSERT_EQ(0, vq_iterator_reset(h_, it));
  static vq_mrl_locale_md md;
  ASSERT_EQ(0, vq_mrl_installed_locale_metadata_get(h_, it, &md));
  EXPECT_STREQ("ENUSA", md.iso_code);
  EXPECT_STREQ("English (United States)", md.description);
  EXPECT_EQ(29840, md.locale_code);
  EXPECT_EQ(root_ + "/locale/enusa.loc.mrl", std::string(md.file_path));
  static vq_mrl_library_md wrong;
  EXPECT_EQ(-802, vq_mrl_installed_library_metadata_get(h_, it, &wrong)) << "a locale iterator";
  vq_iterator_next(h_, it);
  EXPECT_EQ(1u, vq_iterator_off(h_, it));
  EXPECT_EQ(-604, vq_mrl_installed_locale_metadata_get(h_, it, &md));
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));

  // Exclude mode: every file but the English one.
  vq_filter* others = nullptr;
  ASSERT_EQ(0, vq_filter_create(h_, 0, &others));
  ASSERT_EQ(0, vq_filter_append(h_, others, "^en"));
  ASSERT_EQ(0, vq_mrl_installed_locale_scan(h_, others, &it));
  ASSERT_EQ(0, vq_iterator_reset(h_, it));
  uint32_t seen = 0;
  for (; !vq_iterator_off(h_, it); vq_iterator_next(h_, it)) {
    if (vq_mrl_installed_locale_metadata_get(h_, it, &md) == 0 && md.locale_code == 39276) seen++;
  }
  EXPECT_EQ(1u, seen);
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));

  ASSERT_EQ(0, vq_path_set(h_, (dir_.path() + "/none;" + dir_.path() + "/nothing").c_str()));
  ASSERT_EQ(0, vq_mrl_installed_locale_scan(h_, filter, &it));
  EXPECT_EQ(0, vq_iterator_reset(h_, it));
  EXPECT_EQ(1u, vq_iterator_off(h_, it));
  EXPECT_EQ(-604, vq_mrl_installed_locale_metadata_get(h_, it, &md));
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));

  EXPECT_EQ(-802, vq_mrl_installed_locale_scan(h_, nullptr, &it));
  EXPECT_EQ(-802, vq_mrl_installed_locale_scan(h_, filter, nullptr));
  vq_filter_destroy(h_, filter);
  vq_filter_destroy(h_, others);
}

// Every scan hands out its iterator before the first step, whether or not
// it found anything: position -1, no error, not at its end. Only a reset
// (or a step) of an empty result puts it at its end.
TEST_F(Installed, FreshIteratorIsNotAtItsEnd) {
  write_doc("locale/enusa.loc.mrl", {{"Locale ISO Code", "ENUSA"}, {"Locale Code", "29840"}},
            "Locale Settings");
  vq_filter* filter = nullptr;
  ASSERT_EQ(0, vq_filter_create(h_, 1, &filter));
  ASSERT_EQ(0, vq_filter_append(h_, filter, "[.]loc[.]mrl$"));
  using scan_fn = int (*)(vq_session*, vq_filter*, vq_iterator**);
  const scan_fn library_scan = [](vq_session* h, vq_filter*, vq_iterator** it) {
    return vq_mrl_installed_library_scan(h, (uint32_t)-1, it);
  };
  const scan_fn locale_scan = [](vq_session* h, vq_filter* f, vq_iterator** it) {
    return vq_mrl_installed_locale_scan(h, f, it);
  };
  const struct {
    const char* what;
    scan_fn scan;
    bool empty;
  } cases[] = {{"library scan, nothing found", library_scan, true},
               {"locale scan, one file", locale_scan, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vq_iterator* it = nullptr;
    ASSERT_EQ(0, c.scan(h_, filter, &it));
    EXPECT_EQ(-1, vq_iterator_at(h_, it));
    EXPECT_EQ(0, vq_iterator_error(h_, it));
    EXPECT_EQ(0u, vq_iterator_off(h_, it));
    EXPECT_EQ(0, vq_iterator_reset(h_, it));
    EXPECT_EQ(c.empty ? 1u : 0u, vq_iterator_off(h_, it));
    EXPECT_EQ(c.empty ? -1 : 0, vq_iterator_at(h_, it));
    EXPECT_EQ(0, vq_iterator_destroy(h_, it));
  }
  // A step of a fresh iterator reads the first file, as a reset does.
  vq_iterator* it = nullptr;
  ASSERT_EQ(0, vq_mrl_installed_locale_scan(h_, filter, &it));
  vq_iterator_next(h_, it);
  EXPECT_EQ(0u, vq_iterator_off(h_, it));
  EXPECT_EQ(0, vq_iterator_at(h_, it));
  static vq_mrl_locale_md md;
  EXPECT_EQ(0, vq_mrl_installed_locale_metadata_get(h_, it, &md));
  EXPECT_EQ(29840, md.locale_code);
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
  vq_filter_destroy(h_, filter);
}

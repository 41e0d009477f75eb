// The vq_xml_* exports: building, reading and writing documents through the
// public interface, index checks, the file lookup (scrambled kind, then
// "tmd", never plain "xml"), the locale code of a file, and the conversion
// of texts from the session encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vq_test_env.h"
#include "vqi_xmlops.h"

namespace {

namespace fs = std::filesystem;
using vqtest::last_error;

class XmlApi : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = vqtest::make_home(dir_);
    root_ = vqtest::make_root(dir_);
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_xml_create(h(), "Locale Settings", "9.8", &doc_));
  }
  void TearDown() override {
    if (doc_) {
      EXPECT_EQ(0, vq_xml_free(h(), doc_));
    }
  }
  vq_session* h() { return h_.get(); }
  std::string locale(const std::string& name) { return root_ + "/locale/" + name; }

  vqtest::TempDir dir_;
  std::string home_, root_;
  vqtest::Session h_;
  vq_xml* doc_ = nullptr;
};

TEST_F(XmlApi, PropertiesAndType) {
  char value[VQ_SHORT_TEXT_SIZE] = "junk";
  EXPECT_EQ(0, vq_xml_getprop(h(), doc_, "Missing", value));
  EXPECT_STREQ("", value);
  ASSERT_EQ(0, vq_xml_addprop(h(), doc_, "Locale Code", "29840"));
  ASSERT_EQ(0, vq_xml_setprop(h(), doc_, "Locale Code", "29000"));
  ASSERT_EQ(0, vq_xml_setprop(h(), doc_, "Absent", "x"));  // nothing to replace
  ASSERT_EQ(0, vq_xml_getprop(h(), doc_, "Locale Code", value));
  EXPECT_STREQ("29000", value);
  EXPECT_EQ(0, vq_xml_getprop(h(), doc_, "Absent", value));
  EXPECT_STREQ("", value);
  char type[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_xml_type_get(h(), doc_, type));
  EXPECT_STREQ("Locale Settings", type);
  // Null arguments are refused by the frame.
  EXPECT_EQ(VQ_E_ARG, vq_xml_getprop(h(), nullptr, "x", value));
  EXPECT_EQ(VQ_E_ARG, vq_xml_addprop(h(), doc_, "x", nullptr));
  EXPECT_NE(std::string::npos, last_error(h()).text.find("'value' is null."));
}

TEST_F(XmlApi, IncludesAndTheirIndexes) {
  vq_xml* child = nullptr;
  ASSERT_EQ(0, vq_xml_create(h(), "Token", "9.8", &child));
  ASSERT_EQ(0, vq_xml_addref(h(), doc_, "Token", 1, child));
  ASSERT_EQ(0, vq_xml_addref(h(), doc_, "Library", 2, (void*)"vocab1"));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_xml_ref_count_get(h(), doc_, &count));
  EXPECT_EQ(2u, count);

  vq_xml* got = (vq_xml*)0x1;
  ASSERT_EQ(0, vq_xml_child_get(h(), doc_, 0, &got));
  EXPECT_EQ(child, got);
  ASSERT_EQ(0, vq_xml_child_get(h(), doc_, 1, &got));
  EXPECT_EQ(nullptr, got);  // a named reference made in memory
  got = (vq_xml*)0x1;
  EXPECT_EQ(VQ_E_RANGE, vq_xml_child_get(h(), doc_, 2, &got));
  EXPECT_EQ((vq_xml*)0x1, got);

  char name[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_xml_ref_name_get(h(), doc_, 1, name));
  EXPECT_STREQ("Library", name);
  EXPECT_EQ(VQ_E_RANGE, vq_xml_ref_name_get(h(), doc_, 2, name));

  // A document may not be embedded into itself or into what it holds.
  EXPECT_EQ(VQ_E_ARG, vq_xml_addref(h(), child, "Loop", 1, doc_));
  EXPECT_EQ(VQ_E_ARG, vq_xml_addref(h(), doc_, "Self", 1, doc_));

  EXPECT_EQ(0, vq_xml_delref(h(), doc_, 5));  // out of range: nothing
  ASSERT_EQ(0, vq_xml_ref_count_get(h(), doc_, &count));
  EXPECT_EQ(2u, count);
  vq_xml* detached = (vq_xml*)0x1;
  EXPECT_EQ(0, vq_xml_detach_ref(h(), doc_, 9, &detached));
  EXPECT_EQ(nullptr, detached);
  ASSERT_EQ(0, vq_xml_detach_ref(h(), doc_, 0, &detached));
  EXPECT_EQ(child, detached);
  ASSERT_EQ(0, vq_xml_delref(h(), doc_, 0));
  ASSERT_EQ(0, vq_xml_ref_count_get(h(), doc_, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_xml_free(h(), detached));
}

TEST_F(XmlApi, RecordsAndTheSessionEncoding) {
  // Latin-1 session: setrec converts its texts, addrec takes them as given.
  ASSERT_EQ(0, vq_session_encoding_set(h(), 0));
  ASSERT_EQ(0, vq_xml_addrec(h(), doc_, "caf\xe9", "\xe9", nullptr));
  ASSERT_EQ(0, vq_xml_addrec(h(), doc_, "b", nullptr, nullptr));
  ASSERT_EQ(0, vq_xml_setrec(h(), doc_, 1, "caf\xe9", "\xe9", nullptr));
  uint32_t length = 0;
  ASSERT_EQ(0, vq_xml_data_length_get(h(), doc_, &length));
  EXPECT_EQ(2u, length);
  EXPECT_STREQ("caf\xe9", doc_->records[0].key);
  EXPECT_STREQ("caf\xc3\xa9", doc_->records[1].key);
  EXPECT_STREQ("\xc3\xa9", doc_->records[1].value);
  EXPECT_EQ(VQ_E_GENERIC, vq_xml_setrec(h(), doc_, 2, "k", "v", nullptr));

  vq_xml* table = nullptr;
  ASSERT_EQ(0, vq_xml_create(h(), "T", "1.0", &table));
  ASSERT_EQ(0, vqi_xml_addcol(h(), table, "c", VQ_XML_TYPE_STRING));
  vq_xml_field f[1];
  f[0].type = VQ_XML_TYPE_INT;  // of the wrong type
  f[0].number = 1;
  EXPECT_EQ(VQ_E_GENERIC, vq_xml_addrec(h(), table, "k", nullptr, f));
  f[0].type = VQ_XML_TYPE_STRING;
  f[0].text = (char*)"x";
  ASSERT_EQ(0, vq_xml_addrec(h(), table, "k", nullptr, f));
  ASSERT_EQ(0, vq_xml_setrecstring(h(), table, 0, 0, "\xe9t\xe9"));
  EXPECT_STREQ("\xc3\xa9t\xc3\xa9", table->records[0].fields[0].text);
  EXPECT_EQ(VQ_E_GENERIC, vq_xml_setrecstring(h(), table, 0, 1, "x"));
  EXPECT_EQ(VQ_E_GENERIC, vq_xml_setrecstring(h(), table, 1, 0, "x"));
  EXPECT_EQ(0, vq_xml_free(h(), table));
}

TEST_F(XmlApi, WriteAndReadBothForms) {
  ASSERT_EQ(0, vq_xml_addprop(h(), doc_, "Locale Code", "29840"));
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    std::string base = locale("doc" + std::to_string(flags));
    ASSERT_EQ(0, vq_xml_write(h(), 13, base.c_str(), flags, doc_));
    EXPECT_TRUE(fs::exists(base + (flags ? ".mrl" : ".xml")));
    vq_xml* back = nullptr;
    ASSERT_EQ(0, vq_xml_read(h(), base.c_str(), flags, &back));
    EXPECT_EQ(0, vqi_xml_compare(doc_, back));
    EXPECT_EQ(0, vq_xml_free(h(), back));
  }
  vq_xml* none = (vq_xml*)0x1;
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vq_xml_read(h(), locale("missing").c_str(), 0, &none));
  EXPECT_EQ(nullptr, none);
  std::string long_name(1100, 'n');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_xml_read(h(), long_name.c_str(), 0, &none));
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_xml_write(h(), 13, long_name.c_str(), 0, doc_));
}

TEST_F(XmlApi, FileExistsLooksForScrambledThenTmdNeverXml) {
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("scr").c_str(), 1, doc_));
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("twin").c_str(), 1, doc_));
  fs::rename(locale("twin.mrl"), locale("twin.tmd"));
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("plain").c_str(), 0, doc_));
  ASSERT_TRUE(fs::exists(locale("plain.xml")));

  char path[VQ_PATH_TEXT_SIZE];
  ASSERT_EQ(0, vq_xml_file_exists(h(), "scr", 0, path));
  EXPECT_EQ(fs::path(locale("scr.mrl")), fs::path(path));
  ASSERT_EQ(0, vq_xml_file_exists(h(), "twin", 0, path));
  EXPECT_EQ(fs::path(locale("twin.tmd")), fs::path(path));
  EXPECT_EQ(0, vq_xml_file_exists(h(), "twin", 0, nullptr));
  EXPECT_EQ(-1, vq_xml_file_exists(h(), "plain", 0, path));
  EXPECT_EQ(-1, vq_xml_file_exists(h(), "nothing", 0, path));
  // Vocabularies: "mrv", then "tmv".
  dir_.write("kb/vocab/words.tmv", "x");
  ASSERT_EQ(0, vq_xml_file_exists(h(), "words", 1, path));
  EXPECT_EQ(fs::path(root_ + "/vocab/words.tmv"), fs::path(path));
  EXPECT_EQ(-1, vq_xml_file_exists(h(), "words", 0, path));
}

TEST_F(XmlApi, LocaleCodeFromFile) {
  int32_t code = 7;
  EXPECT_EQ(-1, vq_xml_locale_code_from_file_get(h(), "missing", 0, &code));
  EXPECT_EQ(-1, code);
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("nocode").c_str(), 1, doc_));
  code = 7;
  ASSERT_EQ(0, vq_xml_locale_code_from_file_get(h(), "nocode", 0, &code));
  EXPECT_EQ(0, code);
  // The code may stand in a property document; its leading number counts.
  ASSERT_EQ(0, vqi_xml_addprop_versioned(h(), doc_, "7.0", "Locale Code", " 29840 (ENUSA)"));
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("coded").c_str(), 1, doc_));
  fs::rename(locale("coded.mrl"), locale("coded.tmd"));
  ASSERT_EQ(0, vq_xml_locale_code_from_file_get(h(), "coded", 0, &code));
  EXPECT_EQ(29840, code);
  // A plain file is not looked at; a damaged one fails with the read.
  ASSERT_EQ(0, vq_xml_write(h(), 13, locale("plainonly").c_str(), 0, doc_));
  code = 7;
  EXPECT_EQ(-1, vq_xml_locale_code_from_file_get(h(), "plainonly", 0, &code));
  EXPECT_EQ(-1, code);
  dir_.write("kb/locale/broken.mrl", "not scrambled\r\n");
  EXPECT_EQ(VQ_E_CONTENT, vq_xml_locale_code_from_file_get(h(), "broken", 0, &code));
  EXPECT_EQ(-1, code);
}

}  // namespace

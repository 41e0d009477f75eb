// Vault files: the quick scan of a library document's head, the full read
// it falls back to, editing under a file lock and writing back, the locale
// read and set without loading, the library name check, and the compiled
// vocabulary placeholders.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "sysfileio.h"
#include "vq_test_env.h"
#include "vqi_vault.h"
#include "vqi_xml.h"

using vqtest::Session;
using vqtest::TempDir;

namespace {

using Props = std::initializer_list<std::pair<const char*, const char*>>;

bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

// The properties of a scheme library as the scheme module writes them.
const Props kSchemeProps = {
    {"Owner", "Data team"},
    {"Locale ISO Code", "ENUSA"},
    {"Locale Description", "English (United States)"},
    {"Locale Code", "29840"},
    {"std_type", "Address"},
    {"Vault Object Name", "schemes/street & <road>"},
    {"Description", "Street \"types\" 'abbreviated'"},
};

}  // namespace

class Vault : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  }

  // Writes a scrambled "Scheme" library document with the properties and
  // some records into root/<dir>/<file>.
  void write_library(const std::string& file, Props props, const std::string& dir = "scheme") {
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Scheme", "9.8", &doc));
    for (const auto& p : props) ASSERT_EQ(0, vqi_xml_addprop(h_, doc, p.first, p.second));
    ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Output", VQ_XML_TYPE_STRING));
    for (int i = 0; i < 40; i++) {
      std::string key = "STREET" + std::to_string(i);
      vq_xml_field field;
      field.type = VQ_XML_TYPE_STRING;
      field.text = const_cast<char*>("ST");
      ASSERT_EQ(0, vqi_xml_addrec(h_, doc, key.c_str(), nullptr, &field));
    }
    std::string path = root_ + "/" + dir + "/" + file;
    EXPECT_EQ(0, vqi_xml_write(h_, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc));
    vqx_xml_free(h_, doc);
  }

  // The file read back whole with the engine's reader; the property's value.
  std::string prop_of(const std::string& path, const char* name) {
    vq_xml* doc = nullptr;
    if (vqi_xml_read(h_, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc) != 0)
      return "<unreadable>";
    std::string value = vqi_xml_getprop(h_, doc, name);
    vqx_xml_free(h_, doc);
    return value;
  }

  std::string file(const std::string& name) const { return root_ + "/" + name; }

  TempDir dir_;
  std::string root_, home_;
  Session h_;
};

// A library whose properties sit in its first lines opens without a
// document; every property comes from the scan, character references
// decoded.
TEST_F(Vault, QuickScanReadsTheHead) {
  for (const char* ext : {".mrl", ".tmd"}) {
    SCOPED_TRACE(ext);
    write_library(std::string("Streets") + ext, kSchemeProps);
    vq_vault_file* vf = nullptr;
    ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "Streets", VQ_FILE_MRL, &vf));
    ASSERT_NE(nullptr, vf);
    EXPECT_EQ(nullptr, vf->document) << "the scan is enough";
    char text[VQ_VAULT_TEXT_BUFFER];
    EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
    EXPECT_STREQ("schemes/street & <road>", text);
    EXPECT_EQ(0, vq_mrl_vlt_file_desc_get(h_, vf, text));
    EXPECT_STREQ("Street \"types\" 'abbreviated'", text);
    EXPECT_EQ(0, vq_mrl_vlt_file_stdtype_get(h_, vf, text));
    EXPECT_STREQ("Address", text);
    int32_t code = 0;
    EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
    EXPECT_EQ(29840, code);
    char iso[VQ_LOCALE_ISO_BUFFER];
    EXPECT_EQ(0, vq_locale_props_noload_get(h_, vf, iso));
    EXPECT_STREQ("ENUSA", iso);
    EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
    ASSERT_EQ(0, np_fio_delete(file(std::string("scheme/Streets") + ext).c_str()));
  }
}

// Files the scan cannot serve are read whole; the results are the same
// where the file has the property, -1 where it has none.
TEST_F(Vault, ScanFallsBackToTheDocument) {
  write_library("EmptyCode.mrl", {{"Locale ISO Code", "ENUSA"}, {"Locale Code", ""},
                                  {"Vault Object Name", "v/empty"}});
  write_library("NoLocale.mrl", {{"Description", "no locale at all"}});
  vq_vault_file* vf = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "EmptyCode", VQ_FILE_MRL, &vf));
  EXPECT_NE(nullptr, vf->document);
  int32_t code = 0;
  EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
  EXPECT_EQ(-1, code);
  char text[VQ_VAULT_TEXT_BUFFER];
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
  EXPECT_STREQ("v/empty", text);
  EXPECT_EQ(-1, vq_mrl_vlt_file_stdtype_get(h_, vf, text)) << "no std_type";
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));

  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "NoLocale", VQ_FILE_MRL, &vf));
  EXPECT_NE(nullptr, vf->document);
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_get(h_, vf, text));
  EXPECT_STREQ("no locale at all", text);
  char iso[VQ_LOCALE_ISO_BUFFER] = "x";
  EXPECT_EQ(0, vq_locale_props_noload_get(h_, vf, iso));
  EXPECT_STREQ("", iso);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
}

// The std_type belongs to library documents of kind 7 only.
TEST_F(Vault, StdTypeOnlyForKind7) {
  write_library("Streets.mrl", kSchemeProps);
  vq_vault_file* vf = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "Streets", VQ_FILE_TMD, &vf));
  char text[VQ_VAULT_TEXT_BUFFER] = "x";
  EXPECT_EQ(-1, vq_mrl_vlt_file_stdtype_get(h_, vf, text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text)) << "other kinds read as documents";
  EXPECT_STREQ("schemes/street & <road>", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
}

// Editing locks the file, reads it whole, and writes the changes back in
// the scrambled form; the other properties and the records stay. Closing
// removes the lock companion.
TEST_F(Vault, EditChangeWriteAndReread) {
  write_library("Streets.mrl", {{"Owner", "Data team"}, {"Locale ISO Code", "ENUSA"},
                                {"Locale Description", "English (United States)"},
                                {"Locale Code", "29840"}, {"std_type", "Address"},
                                {"Description", "old"}});
  vq_vault_file* vf = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_edit(h_, "Streets", VQ_FILE_MRL, &vf));
  ASSERT_NE(nullptr, vf->document);
  EXPECT_TRUE(exists(file("scheme/Streets.mrl.lck")));
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_set(h_, vf, "vault/streets-2")) << "added when missing";
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_set(h_, vf, "new description"));
  EXPECT_EQ(0, vq_locale_props_noload_set(h_, vf, "DEDEU"));
  char text[VQ_VAULT_TEXT_BUFFER];
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
  EXPECT_STREQ("vault/streets-2", text);
  int32_t code = 0;
  EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
  EXPECT_EQ(39276, code);
  EXPECT_EQ(0, vq_mrl_vlt_file_write(h_, vf));
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
  EXPECT_FALSE(exists(file("scheme/Streets.mrl.lck")));

  const std::string path = file("scheme/Streets.mrl");
  EXPECT_EQ("German (Germany)", prop_of(path, "Locale Description"));
  EXPECT_EQ("Data team", prop_of(path, "Owner"));
  EXPECT_EQ("Address", prop_of(path, "std_type"));

  // Read back through a fresh object: the quick scan sees the new values.
  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "Streets", VQ_FILE_MRL, &vf));
  EXPECT_EQ(nullptr, vf->document);
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
  EXPECT_STREQ("vault/streets-2", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_get(h_, vf, text));
  EXPECT_STREQ("new description", text);
  char iso[VQ_LOCALE_ISO_BUFFER];
  EXPECT_EQ(0, vq_locale_props_noload_get(h_, vf, iso));
  EXPECT_STREQ("DEDEU", iso);
  EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
  EXPECT_EQ(39276, code);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));

  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
  EXPECT_EQ(40, doc->data_length) << "the records are written back";
  vqx_xml_free(h_, doc);
}

// Setting a text on an object opened for reading reads the document; the
// write is refused, and the file stays as it was.
TEST_F(Vault, ReadObjectCannotWrite) {
  write_library("Streets.mrl", kSchemeProps);
  vq_vault_file* vf = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "Streets", VQ_FILE_MRL, &vf));
  ASSERT_EQ(nullptr, vf->document);
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_set(h_, vf, "changed"));
  EXPECT_NE(nullptr, vf->document);
  EXPECT_EQ(-802, vq_mrl_vlt_file_write(h_, vf));
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(-802, e.code);
  EXPECT_NE(std::string::npos, e.text.find("belongs to another handle")) << e.text;
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
  EXPECT_EQ("Street \"types\" 'abbreviated'", prop_of(file("scheme/Streets.mrl"), "Description"));
}

// A locale missing from the catalogue changes nothing.
TEST_F(Vault, UnknownLocaleRefused) {
  write_library("Streets.mrl", kSchemeProps);
  vq_vault_file* vf = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_edit(h_, "Streets", VQ_FILE_MRL, &vf));
  EXPECT_EQ(-802, vq_locale_props_noload_set(h_, vf, "XXNOPE"));
  char iso[VQ_LOCALE_ISO_BUFFER];
  EXPECT_EQ(0, vq_locale_props_noload_get(h_, vf, iso));
  EXPECT_STREQ("ENUSA", iso);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
}

// A second edit of the same file from a clone meets the lock; the object
// it gets is closed without harm, and the file can be edited once the
// first object is closed. Objects answer only to their own handle.
TEST_F(Vault, EditLockConflictFromClone) {
  write_library("Streets.mrl", kSchemeProps);
  Session clone;
  ASSERT_EQ(0, vq_clone(h_, clone.out()));
  vq_vault_file* mine = nullptr;
  ASSERT_EQ(0, vq_mrl_vlt_file_edit(h_, "Streets", VQ_FILE_MRL, &mine));
  vq_vault_file* theirs = nullptr;
  EXPECT_EQ(-401, vq_mrl_vlt_file_edit(clone, "Streets", VQ_FILE_MRL, &theirs));
  ASSERT_NE(nullptr, theirs) << "the object comes with the failure";
  EXPECT_EQ(nullptr, theirs->document);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(clone, theirs));
  EXPECT_EQ(-603, vqtest::last_error(clone).code) << "the lock was never taken";

  EXPECT_EQ(-802, vq_mrl_vlt_file_close(clone, mine)) << "another handle's object";
  EXPECT_TRUE(exists(file("scheme/Streets.mrl.lck")));
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, mine));

  ASSERT_EQ(0, vq_mrl_vlt_file_edit(clone, "Streets", VQ_FILE_MRL, &theirs));
  EXPECT_EQ(0, vq_mrl_vlt_file_close(clone, theirs));
}

// A missing file: reading and editing hand out an object with -404.
TEST_F(Vault, MissingFile) {
  for (uint32_t edit = 0; edit < 2; edit++) {
    SCOPED_TRACE(edit);
    vq_vault_file* vf = nullptr;
    int rc = edit ? vq_mrl_vlt_file_edit(h_, "Nowhere", VQ_FILE_MRL, &vf)
                  : vq_mrl_vlt_file_open(h_, "Nowhere", VQ_FILE_MRL, &vf);
    EXPECT_EQ(-404, rc);
    ASSERT_NE(nullptr, vf);
    EXPECT_EQ(-404, vqtest::last_error(h_).code);
    char text[VQ_VAULT_TEXT_BUFFER] = "x";
    EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
    EXPECT_STREQ("", text);
    int32_t code = 0;
    EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
    EXPECT_EQ(-1, code);
    EXPECT_EQ(-404, vq_mrl_vlt_file_desc_set(h_, vf, "x")) << "the document is still missing";
    EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
  }
  vq_vault_file* vf = nullptr;
  EXPECT_EQ(-802, vq_mrl_vlt_file_open(h_, "Nowhere", VQ_FILE_MRL, nullptr));
  EXPECT_EQ(-802, vq_mrl_vlt_file_obj_name_get(h_, vf, nullptr));
}

// Compiled vocabularies: no file gives -404; a damaged file -300; a real
// one (compiled from a document with the engine's own convert call) has its
// vault and locale fields read from the header, rewritten in place, and the
// vocabulary still loads afterwards with the same words.
TEST_F(Vault, CompiledVocabularyHeader) {
  vq_vault_file* vf = nullptr;
  EXPECT_EQ(-404, vq_mrl_vlt_file_open(h_, "Words", VQ_FILE_MRV, &vf));
  ASSERT_NE(nullptr, vf);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));
  dir_.write("kb/vocab/Words.tmv", "compiled");
  EXPECT_EQ(-300, vq_mrl_vlt_file_open(h_, "Words", VQ_FILE_MRV, &vf));
  EXPECT_EQ(-802, vq_mrl_vlt_file_write(h_, vf)) << "no header body to write to";
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));

  vqtest::install_scrambled(h_, vqtest::testdata("vocab/fruit.xml"), file("vocab/fruit.mrl"));
  {
    Session editor;  // compiling is an editing call
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(editor.out(), root_.c_str()));
    ASSERT_EQ(0, vq_vocab_file_convert(editor, 0, "fruit", file("vocab/Fruity").c_str()))
        << vqtest::error_texts(editor);
  }
  ASSERT_TRUE(exists(file("vocab/Fruity.mrv")));

  ASSERT_EQ(0, vq_mrl_vlt_file_edit(h_, "Fruity", VQ_FILE_MRV, &vf));
  char text[VQ_VAULT_TEXT_BUFFER];
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
  EXPECT_STREQ("fruit", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_get(h_, vf, text));
  EXPECT_STREQ("Vocabulary fruit", text);
  int32_t code = 0;
  EXPECT_EQ(0, vq_mrl_vlt_file_locale_get(h_, vf, &code));
  EXPECT_EQ(29840, code);
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_set(h_, vf, "vault/fruit-2"));
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_set(h_, vf, "Fruit and colours"));
  EXPECT_EQ(0, vq_mrl_vlt_file_write(h_, vf));
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));

  ASSERT_EQ(0, vq_mrl_vlt_file_open(h_, "Fruity", VQ_FILE_MRV, &vf));
  EXPECT_EQ(0, vq_mrl_vlt_file_obj_name_get(h_, vf, text));
  EXPECT_STREQ("vault/fruit-2", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_desc_get(h_, vf, text));
  EXPECT_STREQ("Fruit and colours", text);
  EXPECT_EQ(0, vq_mrl_vlt_file_close(h_, vf));

  int32_t index = -1;
  ASSERT_EQ(0, vq_vocabulary_load(h_, "Fruity", nullptr, &index)) << vqtest::error_texts(h_);
  int32_t words = 0;
  EXPECT_EQ(0, vq_vocab_numwords_get(h_, index, &words));
  EXPECT_EQ(3, words);
}

// Library names: at most 256 characters, counted as characters of the
// session encoding (UTF-8 here).
TEST_F(Vault, LibraryNameCheck) {
  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
  std::string e_acute = "\xC3\xA9";
  std::string two56 = "", two57;
  for (int i = 0; i < 256; i++) two56 += e_acute;
  two57 = two56 + e_acute;
  const struct {
    std::string name;
    int rc;
  } cases[] = {
      {std::string(256, 'a'), 0}, {std::string(257, 'a'), -805}, {two56, 0},
      {two57, -805},              {"", 0},                       {std::string(2000, 'b'), -805},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(c.rc, vq_mrl_vlt_library_name_check(h_, c.name.c_str()));
  }
}

// The vault information record and its properties.
TEST_F(Vault, VaultInfoRecord) {
  vq_vault_info info, copy;
  vqi_vault_info_init(&info);
  EXPECT_STREQ("", info.object_name);
  std::string long_text(1100, 'd');
  vqi_vault_info_set(&info, "obj", long_text.c_str());
  EXPECT_EQ(1024u, strlen(info.description));
  vqi_vault_info_copy(&info, &copy);
  EXPECT_STREQ("obj", copy.object_name);

  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Scheme", "9.8", &doc));
  ASSERT_EQ(0, vqi_vault_info_write(h_, doc, &copy));
  EXPECT_STREQ("obj", vqi_xml_getprop(h_, doc, "Vault Object Name"));
  vq_vault_info back;
  vqi_vault_info_set(&back, "x", "y");
  EXPECT_EQ(0, vqi_vault_info_read(h_, doc, &back));
  EXPECT_STREQ("obj", back.object_name);
  EXPECT_EQ(long_text.substr(0, 1024), back.description);
  vqx_xml_free(h_, doc);

  ASSERT_EQ(0, vqi_xml_create(h_, "Scheme", "9.8", &doc));
  EXPECT_EQ(0, vqi_vault_info_read(h_, doc, &back));
  EXPECT_STREQ("", back.object_name) << "missing properties give empty texts";
  vqx_xml_free(h_, doc);
}

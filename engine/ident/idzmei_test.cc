// Identification and extraction definitions between two knowledge bases
// and across a save: the copy into a second knowledge base that holds the
// same libraries and renamed ones (testdata/identzmei), the comparison of a
// definition with its copy, the replacement of a definition by another
// knowledge base's, and a level-5 identification definition that one edit
// saves in the level-8 form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ext_fixture.h"
#include "ident_fixture.h"
#include "vqi_ident_doc.h"
#include "vqi_library.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

constexpr int32_t kL1 = 800000;

// Result code and entity value of one identification.
std::pair<int, std::string> identify(vq_session* h, const char* defn, const char* text) {
  char result[1028] = "";
  int rc = vq_identify(h, defn, text, result);
  return {rc, result};
}

// The two source roots (those of the identification and the extraction
// tests) and the second root, each with an edit handle on L1.
class IdentZmei : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.write("bin/libtamsl98.so", "");
    ident_root_ = vqtest::make_root(dir_, "ident");
    extract_root_ = vqtest::make_root(dir_, "extract");
    dst_root_ = vqtest::make_root(dir_, "dst");
    itest::install_kb(dir_, ident_root_);
    if (HasFatalFailure()) return;
    xtest::install_kb(dir_, extract_root_);
    if (HasFatalFailure()) return;
    install_dst();
    if (HasFatalFailure()) return;
    open(ident_, ident_root_);
    open(extract_, extract_root_);
    open(dst_, dst_root_);
  }

  // The second root: every library of both source folders under its own
  // name, the renamed grammars and the locale without definitions.
  void install_dst() {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    vqtest::Session edit;
    ASSERT_EQ(0, vq_init_edit_mode(edit.out(), dst_root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
    const struct {
      const char* source;
      const char* target;
    } files[] = {{"ident/id_names.xml", "grammar/id_names.mrl"},
                 {"ident/id_words.xml", "vocab/id_words.mrl"},
                 {"ident/id_tidy.xml", "regexlib/id_tidy.mrl"},
                 {"ident/id_known.sch.xml", "scheme/id_known.sch.mrl"},
                 {"extract/ex_names.xml", "grammar/ex_names.mrl"},
                 {"extract/ex_words.xml", "vocab/ex_words.mrl"},
                 {"extract/ex_titles.sch.xml", "scheme/ex_titles.sch.mrl"},
                 {"extract/ex_cities.sch.xml", "scheme/ex_cities.sch.mrl"},
                 {"extract/ex_chop.xml", "chopinfo/ex_chop.mrl"},
                 {"identzmei/zm_names.xml", "grammar/zm_names.mrl"},
                 {"identzmei/zx_names.xml", "grammar/zx_names.mrl"}};
    for (const auto& f : files)
      vqtest::install_scrambled(edit, vqtest::testdata(f.source), dst_root_ + "/" + f.target);
    for (const char* vocab : {"id_words", "ex_words"}) {
      std::string compiled = dst_root_ + "/vocab/" + vocab + ".mrv";
      ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, vocab, compiled.c_str()))
          << vqtest::error_texts(edit);
    }
    vqtest::install_locales(edit, dst_root_, vqtest::locale_sources("identzmei"));
  }

  void open(vqtest::Session& s, const std::string& root) {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(s.out(), root.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(s, 13));
    ASSERT_GE(vq_mrl_locale_load(s, kL1, VQ_LOCALE_LOAD_ALL), 0) << vqtest::error_texts(s);
  }

  // A metadata item renaming the library name (kind) to new_name in L1.
  vq_zmei_item* item(const char* name, uint32_t kind, const char* new_name) {
    items_.emplace_back(new vq_zmei_item());
    vq_zmei_item* it = items_.back().get();
    snprintf(it->name, sizeof it->name, "%s", name);
    snprintf(it->new_name, sizeof it->new_name, "%s", new_name);
    it->kind = kind;
    it->locale_code = kL1;
    it->new_locale_code = VQ_ZMEI_SAME_LOCALE;
    return it;
  }

  static uint32_t ident_index(vq_session* h, const char* name) {
    uint32_t index = VQ_DEFN_NONE;
    EXPECT_EQ(0, vq_identification_defn_index_get_by_name(h, name, &index)) << name;
    return index;
  }
  static uint32_t extract_index(vq_session* h, const char* name) {
    uint32_t index = VQ_DEFN_NONE;
    EXPECT_EQ(0, vq_extraction_defn_index_get_by_name(h, name, &index)) << name;
    return index;
  }
  // The grammar names of every pattern, a space after each.
  static std::string ident_grammars(vq_session* h, uint32_t index) {
    uint32_t count = 0;
    EXPECT_EQ(0, vq_identification_defn_pattern_count_get(h, index, &count));
    std::string names;
    for (uint32_t i = 0; i < count; i++) {
      char name[1028];
      EXPECT_EQ(0, vq_identification_defn_grammar_name_get(h, index, i, name));
      names += std::string(name) + " ";
    }
    return names;
  }

  vqtest::TempDir dir_;
  std::string home_, ident_root_, extract_root_, dst_root_;
  vqtest::Session ident_, extract_, dst_;
  std::vector<std::unique_ptr<vq_zmei_item>> items_;
};

TEST_F(IdentZmei, IdentificationCopyRenamesThroughItemsComparesAndReplaces) {
  uint32_t source = ident_index(ident_, "Ident8");
  EXPECT_EQ("  id_names id_names ", ident_grammars(ident_, source));
  // A copy through an item that renames the grammar refers to the new name
  // and is the new last definition.
  vq_zmei_item* items[] = {item("id_names", VQ_LIB_GRAMMAR, "zm_names")};
  uint32_t renamed = 77, count = 0;
  ASSERT_EQ(0, vq_identification_defn_zmei_copy(dst_, ident_, source, "l1.loc", "Renamed", items, 1,
                                                &renamed))
      << vqtest::error_texts(dst_);
  ASSERT_EQ(0, vq_identification_defn_count_get_by_locale(dst_, kL1, &count));
  EXPECT_EQ(count - 1, renamed);
  EXPECT_EQ(renamed, ident_index(dst_, "Renamed"));
  EXPECT_EQ("  zm_names zm_names ", ident_grammars(dst_, renamed));
  char name[1028];
  ASSERT_EQ(0, vq_identification_defn_zmei_objname_get(dst_, renamed, name));
  EXPECT_STREQ("Renamed", name);

  // Without items the copy keeps the names and compares equal to its source
  // until one change.
  uint32_t plain = 77, result = 9;
  ASSERT_EQ(0, vq_identification_defn_zmei_copy(dst_, ident_, source, "l1.loc", "Plain", nullptr, 0,
                                                &plain))
      << vqtest::error_texts(dst_);
  EXPECT_EQ(renamed + 1, plain);
  EXPECT_EQ("  id_names id_names ", ident_grammars(dst_, plain));
  ASSERT_EQ(0, vq_identification_defn_zmei_compare(dst_, ident_, plain, source, nullptr, 0, &result))
      << vqtest::error_texts(dst_);
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_identification_defn_value_add(dst_, plain, "EXTRA", "One more", 0));
  ASSERT_EQ(0, vq_identification_defn_zmei_compare(dst_, ident_, plain, source, nullptr, 0, &result));
  EXPECT_EQ(1u, result);

  // Replace loads the source over the changed definition.
  ASSERT_EQ(0, vq_identification_defn_zmei_replace(dst_, ident_, plain, source, nullptr, 0))
      << vqtest::error_texts(dst_);
  uint32_t values = 0;
  ASSERT_EQ(0, vq_identification_defn_value_count_get(dst_, plain, &values));
  EXPECT_EQ(3u, values);
  ASSERT_EQ(0, vq_identification_defn_zmei_objname_get(dst_, plain, name));
  EXPECT_STREQ("Ident8", name) << "the definition takes the source's name";
  ASSERT_EQ(0, vq_identification_defn_zmei_compare(dst_, ident_, plain, source, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
}

TEST_F(IdentZmei, ExtractionCopyRenamesThroughItemsComparesAndReplaces) {
  uint32_t source = extract_index(extract_, "Contact");
  vq_zmei_item* items[] = {item("ex_names", VQ_LIB_GRAMMAR, "zx_names")};
  uint32_t renamed = 77, count = 0;
  ASSERT_EQ(0, vq_extraction_defn_zmei_copy(dst_, extract_, source, "l1.loc", "Renamed", items, 1,
                                            &renamed))
      << vqtest::error_texts(dst_);
  ASSERT_EQ(0, vq_extraction_defn_count_get_by_locale(dst_, kL1, &count));
  EXPECT_EQ(count - 1, renamed);
  EXPECT_EQ(renamed, extract_index(dst_, "Renamed"));
  char name[1028];
  ASSERT_EQ(0, vq_extraction_defn_grammar_name_get(dst_, renamed, 0, name));
  EXPECT_STREQ("zx_names", name);

  uint32_t plain = 77, result = 9;
  ASSERT_EQ(0, vq_extraction_defn_zmei_copy(dst_, extract_, source, "l1.loc", "Plain", nullptr, 0,
                                            &plain))
      << vqtest::error_texts(dst_);
  EXPECT_EQ(renamed + 1, plain);
  ASSERT_EQ(0, vq_extraction_defn_grammar_name_get(dst_, plain, 0, name));
  EXPECT_STREQ("ex_names", name);
  ASSERT_EQ(0, vq_extraction_defn_zmei_compare(dst_, extract_, plain, source, nullptr, 0, &result))
      << vqtest::error_texts(dst_);
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_extraction_defn_separator_set(dst_, plain, "/"));
  ASSERT_EQ(0, vq_extraction_defn_zmei_compare(dst_, extract_, plain, source, nullptr, 0, &result));
  EXPECT_EQ(1u, result);

  ASSERT_EQ(0, vq_extraction_defn_zmei_replace(dst_, extract_, plain, source, nullptr, 0))
      << vqtest::error_texts(dst_);
  char separator[256];
  ASSERT_EQ(0, vq_extraction_defn_separator_get(dst_, plain, separator));
  EXPECT_STREQ(" ", separator);
  ASSERT_EQ(0, vq_extraction_defn_zmei_objname_get(dst_, plain, name));
  EXPECT_STREQ("Contact", name) << "the definition takes the source's name";
  ASSERT_EQ(0, vq_extraction_defn_zmei_compare(dst_, extract_, plain, source, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
}

// A level-5 definition keeps its one grammar as a property; one edit and a
// save write the level-8 element with that grammar in every pattern's
// "Grammar" column, and it identifies as before.
TEST_F(IdentZmei, ALevelFiveDefinitionSavesInTheLevelEightForm) {
  vqtest::Session before;
  ASSERT_EQ(0, vq_init2(before.out(), home_.c_str(), ident_root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(before, 13));
  ASSERT_GE(vq_mrl_locale_load(before, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(before);
  const char* inputs[] = {"John Smith", "Acme Inc", "united harbour services", "Smith", "Mary"};
  std::vector<std::pair<int, std::string>> want;
  for (const char* input : inputs) want.push_back(identify(before, "Ident5", input));

  uint32_t d = ident_index(ident_, "Ident5");
  int32_t level = 0;
  ASSERT_EQ(0, vq_identification_defn_version_get(ident_, d, &level));
  ASSERT_EQ(5, level);
  ASSERT_EQ(0, vq_identification_defn_touch(ident_, d));
  itest::save(ident_, d);
  if (HasFatalFailure()) return;

  vq_xml* locale = nullptr;
  ASSERT_EQ(0, vqi_xml_read(ident_, (ident_root_ + "/locale/l1.loc").c_str(), VQ_XML_SCRAMBLED,
                            &locale))
      << vqtest::error_texts(ident_);
  // One reference to the definition's file, in its old place, under the
  // new element name.
  const vq_xml* element = nullptr;
  std::vector<std::string> refs;
  int32_t place = -1;
  for (int32_t i = 0; i < locale->include_count; i++) {
    const vq_xml_ref& ref = locale->includes[i];
    if (ref.ref_name && std::string(ref.ref_name).find("Ident5") != std::string::npos) {
      refs.push_back(ref.name);
      element = ref.doc;
      place = i;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"Dovoviraduv V8"}, refs);
  EXPECT_EQ(2, place);
  ASSERT_NE(nullptr, element);
  EXPECT_STREQ("Dovoviraduv V8", element->file_type);
  const vq_xml* patterns = vqi_ident_doc_list(element, "Entity Categories", 1);
  ASSERT_NE(nullptr, patterns);
  int32_t grammar = vqi_ident_doc_column(patterns, "Grammar");
  ASSERT_GE(grammar, 0);
  ASSERT_EQ(3, patterns->data_length);
  for (int32_t r = 0; r < patterns->data_length; r++)
    EXPECT_STREQ("id_names", vqi_ident_doc_text(patterns, r, grammar)) << r;
  vqx_xml_free(ident_, locale);

  vqtest::Session after;
  ASSERT_EQ(0, vq_init2(after.out(), home_.c_str(), ident_root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(after, 13));
  ASSERT_GE(vq_mrl_locale_load(after, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(after);
  uint32_t reread = ident_index(after, "Ident5");
  ASSERT_EQ(0, vq_identification_defn_version_get(after, reread, &level));
  EXPECT_EQ(8, level);
  for (size_t i = 0; i < want.size(); i++) {
    SCOPED_TRACE(inputs[i]);
    EXPECT_EQ(want[i], identify(after, "Ident5", inputs[i])) << vqtest::error_texts(after);
  }
}

}  // namespace

// Tests of the grammar libraries: reading grammar files (rules in the
// "Rule" text form, lower-case abbreviations, short rule texts, duplicate
// rules, unknown items, missing columns), editing through the exports
// (categories, duplicate abbreviations, priorities, rule items), the
// fixed-size caller buffers of the syntactic-category calls, saving and
// reading back, and comparing, copying and replacing between two knowledge
// bases.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_grammar.h"
#include "vqi_xml.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

class GrammarKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
  }
  // Installs testdata/grammar/<file>.xml as the scrambled "<file>.mrl".
  void install(const std::string& file, const std::string& root = "") {
    std::string source = vqtest::testdata("grammar/" + file + ".xml");
    std::string target = (root.empty() ? root_ : root) + "/grammar/" + file + ".mrl";
    vqtest::install_scrambled(h_, source, target);
  }
  vq_session* edit(Session& s, const std::string& root = "") {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), (root.empty() ? root_ : root).c_str()));
    EXPECT_EQ(0, vq_session_encoding_set(s.get(), VQ_ENCODING_UTF8));
    return s.get();
  }
  // "ABBR(name):rules" of category c.
  static std::string category(vq_session* h, int32_t g, int32_t c) {
    char abbrev[VQ_EXPORT_SHORT_BUFFER], name[VQ_EXPORT_SHORT_BUFFER];
    int32_t rules = -1;
    EXPECT_EQ(0, vq_grammar_category_info_get(h, g, c, abbrev, name, &rules));
    return std::string(abbrev) + "(" + name + "):" + std::to_string(rules);
  }
  // "priority:A B" of rule r of category c.
  static std::string rule(vq_session* h, int32_t g, int32_t c, int32_t r) {
    int32_t priority = -1, count = -1;
    EXPECT_EQ(0, vq_grammar_rule_info_get(h, g, c, r, &priority, &count));
    std::string text = std::to_string(priority) + ":";
    for (int32_t i = 0; i < count; i++) {
      char abbrev[VQ_EXPORT_SHORT_BUFFER];
      EXPECT_EQ(0, vq_grammar_rule_category_abbrev_get(h, g, c, r, i, abbrev));
      text += (i ? " " : "") + std::string(abbrev);
    }
    return text;
  }
  TempDir dir_;
  std::string root_, home_;
  Session h_;
};

TEST_F(GrammarKb, ReadsCategoriesAndRulesFromTheRuleText) {
  install("names");
  int32_t g = -1;
  ASSERT_EQ(0, vq_grammar_load(h_, "names", &g));
  int32_t count = 0;
  ASSERT_EQ(0, vq_grammar_category_count_get(h_, g, &count)) << vqtest::error_texts(h_);
  ASSERT_EQ(3, count);
  EXPECT_EQ("GIVEN(Given name):0", category(h_, g, 0));
  EXPECT_EQ("FAMILY(Family name):0", category(h_, g, 1));  // key upper-cased
  EXPECT_EQ("NAME(Full name):3", category(h_, g, 2));
  // Record order of the file; lower-case keys and names are upper-cased.
  EXPECT_EQ("80:GIVEN FAMILY", rule(h_, g, 2, 0));
  EXPECT_EQ("40:FAMILY GIVEN", rule(h_, g, 2, 1));
  EXPECT_EQ("20:FAMILY", rule(h_, g, 2, 2));
  int32_t derived = -1;
  char name[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_grammar_syntactic_category_info_get(h_, g, 0, name, &derived));
  EXPECT_EQ(0, derived);
  EXPECT_EQ(0, vq_grammar_syntactic_category_info_get(h_, g, 2, name, &derived));
  EXPECT_EQ(1, derived);
  EXPECT_EQ(0, vq_grammar_syntactic_category_count_get(h_, g, &count));
  EXPECT_EQ(3, count);  // word categories are counted too
  int32_t code = 0;
  EXPECT_EQ(0, vq_grammar_zmei_locale_get(h_, g, &code));
  EXPECT_EQ(29840, code);

  // Range checks.
  int32_t p = 0, n = 0;
  char abbrev[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_category_info_get(h_, g, 3, abbrev, name, &n));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_info_get(h_, g, 0, 0, &p, &n));  // word category
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_info_get(h_, g, 2, 3, &p, &n));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_category_abbrev_get(h_, g, 2, 0, 2, abbrev));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_category_abbrev_get(h_, g, 2, 0, -1, abbrev));

  // The parser engines' lookups.
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_grammar_get(h_, (uint32_t)g, &stub));
  EXPECT_EQ(1, vqi_grammar_category_index_get(stub, "FAMILY"));
  EXPECT_EQ(-1, vqi_grammar_category_index_get(stub, "family"));  // byte for byte
  EXPECT_EQ(nullptr, vqi_grammar_category_get(stub, -1));
  EXPECT_EQ(3u, vqi_grammar_rule_id_count(stub));
  EXPECT_TRUE(vqi_grammar_category_is_syntactic(vqi_grammar_category_get(stub, 2)));
  EXPECT_FALSE(vqi_grammar_category_is_syntactic(vqi_grammar_category_get(stub, 0)));
}

// Content errors of files: each fails the load with -300, the message of
// the fault and the load message 157.
TEST_F(GrammarKb, RefusesFaultyFiles) {
  struct Case {
    const char* file;
    const char* text;  // part of the recorded texts
  } cases[] = {
      {"shortrule", "fewer category names than its CategoryQty"},
      {"longname", "or a name that is too long"},
      {"duprule", "already has this rule"},
      {"unknownitem", "names a category the grammar does not have"},
      {"nocolumn", "The column \"CategoryQty\" is missing"},
  };
  for (const Case& c : cases) {
    install(c.file);
    int32_t g = -1;
    ASSERT_EQ(0, vq_grammar_load(h_, c.file, &g)) << c.file;
    int32_t count = -1;
    EXPECT_EQ(VQ_E_CONTENT, vq_grammar_category_count_get(h_, g, &count)) << c.file;
    std::string texts = vqtest::error_texts(h_);
    EXPECT_NE(std::string::npos, texts.find(c.text)) << c.file << ": " << texts;
    EXPECT_NE(std::string::npos, texts.find("could not be loaded")) << texts;
    // Still not loaded: a later request reads the file again.
    EXPECT_EQ(VQ_E_CONTENT, vq_grammar_category_count_get(h_, g, &count)) << c.file;
  }
}

TEST_F(GrammarKb, EditsSavesAndReadsBack) {
  Session e;
  vq_session* h = edit(e);
  int32_t g = -1;
  ASSERT_EQ(0, vq_grammar_create(h, "built", &g));
  ASSERT_EQ(0, vq_grammar_category_add(h, g, "given", "Given name"));
  ASSERT_EQ(0, vq_grammar_category_add(h, g, "FAMILY", "Family name"));
  ASSERT_EQ(0, vq_grammar_category_add(h, g, "NAME", "Full name"));
  // A duplicate abbreviation in any case.
  EXPECT_EQ(VQ_E_CONTENT, vq_grammar_category_add(h, g, "Given", "again"));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h).find("already has a category \"GIVEN\""));
  EXPECT_EQ(VQ_E_CONTENT, vq_grammar_category_add(h, g, "A|B", "no separator"));

  // Priorities: 9 and 91 refused, 10 and 90 accepted.
  EXPECT_EQ(VQ_E_ARG, vq_grammar_rule_add(h, g, 2, 9));
  EXPECT_EQ(VQ_E_ARG, vq_grammar_rule_add(h, g, 2, 91));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_add(h, g, 3, 50));
  ASSERT_EQ(0, vq_grammar_rule_add(h, g, 2, 90));
  // A second empty rule before any items: a duplicate whatever the priority.
  EXPECT_EQ(VQ_E_CONTENT, vq_grammar_rule_add(h, g, 2, 10));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h).find("already has this rule"));
  // Items are looked up as stored (upper case); unknown names add nothing.
  EXPECT_EQ(VQ_E_CONTENT, vq_grammar_rule_category_add(h, g, 2, 0, "given"));
  ASSERT_EQ(0, vq_grammar_rule_category_add(h, g, 2, 0, "GIVEN"));
  ASSERT_EQ(0, vq_grammar_rule_category_add(h, g, 2, 0, "FAMILY"));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_category_add(h, g, 2, 1, "GIVEN"));
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_rule_category_add(h, g, 0, 0, "GIVEN"));
  ASSERT_EQ(0, vq_grammar_rule_add(h, g, 2, 10));
  ASSERT_EQ(0, vq_grammar_rule_category_add(h, g, 2, 1, "FAMILY"));
  EXPECT_EQ("90:GIVEN FAMILY", rule(h, g, 2, 0));
  EXPECT_EQ("10:FAMILY", rule(h, g, 2, 1));
  ASSERT_EQ(0, vq_grammar_locale_info_set(h, g, "ENUSA", "English (United States)", 29840));
  ASSERT_EQ(0, vq_grammar_owner_set(h, g, "names team"));

  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  ASSERT_EQ(0, vq_grammar_zmei_saveas(h, g, "built", "Built", "A built grammar", lock));
  EXPECT_EQ(0, vq_grammar_close(h, lock));
  vq_lock_free(h, lock);

  // The file: sorted rule records with the "Rule" text form.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h_, (root_ + "/grammar/built.mrl").c_str(),
                            VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
  ASSERT_NE(nullptr, doc);
  EXPECT_STREQ("Grammar", doc->file_type);
  ASSERT_EQ(2, doc->data_length);
  int32_t c_rule = -1, c_qty = -1;
  ASSERT_EQ(0, vqi_xml_col_index_get(doc, "Rule", &c_rule));
  ASSERT_EQ(0, vqi_xml_col_index_get(doc, "CategoryQty", &c_qty));
  EXPECT_STREQ("FAMILY|", doc->records[0].fields[c_rule].text);  // CategoryQty 1 first
  EXPECT_STREQ("GIVEN|FAMILY|", doc->records[1].fields[c_rule].text);
  EXPECT_EQ(2, doc->records[1].fields[c_qty].number);
  vqx_xml_free(h_, doc);

  // Read back on the run-time handle.
  int32_t r = -1;
  ASSERT_EQ(0, vq_grammar_load(h_, "built", &r));
  int32_t n = 0;
  ASSERT_EQ(0, vq_grammar_category_count_get(h_, r, &n)) << vqtest::error_texts(h_);
  EXPECT_EQ(3, n);
  // Categories come back in key order.
  EXPECT_EQ("FAMILY(Family name):0", category(h_, r, 0));
  EXPECT_EQ("GIVEN(Given name):0", category(h_, r, 1));
  EXPECT_EQ("NAME(Full name):2", category(h_, r, 2));
  EXPECT_EQ("10:FAMILY", rule(h_, r, 2, 0));
  EXPECT_EQ("90:GIVEN FAMILY", rule(h_, r, 2, 1));
  char owner[VQ_EXPORT_SHORT_BUFFER], obj[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_grammar_owner_get(h_, r, owner));
  EXPECT_STREQ("names team", owner);
  EXPECT_EQ(0, vq_grammar_zmei_objname_get(h_, r, obj));
  EXPECT_STREQ("Built", obj);
  EXPECT_EQ(0, vq_grammar_unload(h_, r));
}

// An existing file opened for editing under a lock object, changed and
// saved in place.
// The syntactic-category calls write into caller buffers of 128 bytes
// (abbreviation) and 256 bytes (name): a longest abbreviation and name are
// cut to fit, never written past the buffer, in UTF-8 and in UTF-16.
TEST_F(GrammarKb, SyntacticCategoryTextsStayInTheirBuffers) {
  Session e;
  vq_session* h = edit(e);
  int32_t g = -1;
  ASSERT_EQ(0, vq_grammar_create(h, "long", &g));
  const std::string abbrev(VQ_CATEGORY_ABBREV_MAX, 'A'), name(VQ_CATEGORY_NAME_MAX, 'n');
  ASSERT_EQ(0, vq_grammar_category_add(h, g, abbrev.c_str(), name.c_str()));
  const uint32_t utf16le = 19;  // "UTF-16 Little Endian"
  const uint32_t encodings[] = {VQ_ENCODING_UTF8, utf16le};
  for (uint32_t encoding : encodings) {
    ASSERT_EQ(0, vq_session_encoding_set(h, encoding));
    struct Call {
      const char* what;
      size_t size;
    } calls[] = {{"name", 128}, {"desc", 256}, {"info", 128}};
    for (const Call& c : calls) {
      std::vector<char> buffer(c.size + 8, '\x5a');
      int32_t derived = -1;
      int rc = c.what[0] == 'n'   ? vq_grammar_syntactic_category_name_get(h, g, 0, buffer.data())
               : c.what[0] == 'd' ? vq_grammar_syntactic_category_desc_get(h, g, 0, buffer.data())
                                  : vq_grammar_syntactic_category_info_get(h, g, 0, buffer.data(),
                                                                           &derived);
      EXPECT_GE(rc, 0) << c.what;
      for (size_t i = c.size; i < buffer.size(); i++)
        ASSERT_EQ('\x5a', buffer[i]) << c.what << " wrote byte " << i << ", encoding " << encoding;
      if (encoding == VQ_ENCODING_UTF8) {
        EXPECT_GT(strlen(buffer.data()), c.size - 5) << c.what;  // cut, not emptied
        EXPECT_EQ(c.what[0] == 'd' ? 'n' : 'A', buffer[0]) << c.what;
      }
    }
  }
}

TEST_F(GrammarKb, EditsAnExistingFileUnderALock) {
  install("names");
  Session e;
  vq_session* h = edit(e);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  int32_t g = -1;
  ASSERT_EQ(0, vq_grammar_edit(h, "names", lock, &g));
  ASSERT_EQ(0, vq_grammar_category_add(h, g, "title", "Title"));
  int32_t count = 0;
  ASSERT_EQ(0, vq_grammar_category_count_get(h, g, &count));
  ASSERT_EQ(4, count);
  ASSERT_EQ(0, vq_grammar_rule_add(h, g, 2, 50));
  ASSERT_EQ(0, vq_grammar_rule_category_add(h, g, 2, 3, "TITLE"));
  ASSERT_EQ(0, vq_grammar_rule_category_add(h, g, 2, 3, "FAMILY"));
  ASSERT_EQ(0, vq_grammar_save(h, g, lock));
  EXPECT_EQ(0, vq_grammar_close(h, lock));
  vq_lock_free(h, lock);
  EXPECT_EQ(0, vq_grammar_unload(h, g));

  int32_t r = -1;
  ASSERT_EQ(0, vq_grammar_load(h_, "names", &r));
  ASSERT_EQ(0, vq_grammar_category_count_get(h_, r, &count)) << vqtest::error_texts(h_);
  EXPECT_EQ(4, count);
  EXPECT_EQ("NAME(Full name):4", category(h_, r, 2));
  EXPECT_EQ("TITLE(Title):0", category(h_, r, 3));
  EXPECT_EQ("50:TITLE FAMILY", rule(h_, r, 2, 3));
}

TEST_F(GrammarKb, ComparesCopiesAndReplaces) {
  install("names");
  TempDir other_dir;
  std::string other_root = vqtest::make_root(other_dir);
  install("names", other_root);
  Session o, e;
  ASSERT_EQ(0, vq_init2(o.out(), home_.c_str(), other_root.c_str()));
  int32_t a = -1, b = -1;
  ASSERT_EQ(0, vq_grammar_load(h_, "names", &a));
  ASSERT_EQ(0, vq_grammar_load(o.get(), "names", &b));
  int32_t ret = -1;
  ASSERT_EQ(0, vq_grammar_zmei_compare(h_, o.get(), a, b, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);

  vq_session* h = edit(e);
  int32_t copy = -1;
  ASSERT_EQ(0, vq_grammar_zmei_copy(h, h_, a, "copied", "Copied", 29000, nullptr, 0, &copy));
  EXPECT_EQ("NAME(Full name):3", category(h, copy, 2));
  int32_t code = 0;
  EXPECT_EQ(0, vq_grammar_zmei_locale_get(h, copy, &code));
  EXPECT_EQ(29000, code);
  // Same contents, other locale: not comparable.
  ASSERT_EQ(0, vq_grammar_zmei_compare(h, h_, copy, a, nullptr, 0, &ret));
  EXPECT_EQ(2, ret);
  EXPECT_EQ(VQ_E_RANGE, vq_grammar_zmei_copy(h, h_, 7, "x", "x", 0, nullptr, 0, &copy));

  // Replace an empty grammar with the source's content.
  int32_t empty = -1;
  ASSERT_EQ(0, vq_grammar_create(h, "empty", &empty));
  ASSERT_EQ(0, vq_grammar_category_add(h, empty, "GIVEN", "Given name"));
  ASSERT_EQ(0, vq_grammar_locale_info_set(h, empty, "ENUSA", "English (United States)", 29840));
  ASSERT_EQ(0, vq_grammar_zmei_compare(h, h_, empty, a, nullptr, 0, &ret));
  EXPECT_EQ(1, ret);
  ASSERT_EQ(0, vq_grammar_zmei_replace(h, h_, empty, a, nullptr, 0));
  ASSERT_EQ(0, vq_grammar_zmei_compare(h, h_, empty, a, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  vq_zmei_item** items = reinterpret_cast<vq_zmei_item**>(1);
  int32_t sz = 5;
  EXPECT_EQ(0, vq_grammar_zmei_prereqs_get(h, empty, &items, &sz));
  EXPECT_EQ(nullptr, items);
  EXPECT_EQ(0, sz);
}

}  // namespace

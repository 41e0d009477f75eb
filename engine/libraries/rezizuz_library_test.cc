// Tests of RezizuZ libraries as the knowledge base holds them: loading from
// files, editing (create, rule add, prepare, save through a lock object),
// the rules as read on edit handles, the library's properties, unloading,
// and the metadata items that compare, copy and replace libraries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_rezizuz.h"
#include "vqi_xml.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

class RezizuzKb : public vqtest::KbFixture {
 protected:
  // Installs testdata/rezizuz/<file>.xml scrambled into a root.
  void install(const std::string& file, const std::string& as = "", const std::string& root = "") {
    std::string source = vqtest::testdata("rezizuz/" + file + ".xml");
    std::string target =
        (root.empty() ? root_ : root) + "/rezizuz/" + (as.empty() ? file : as) + ".mrl";
    vqtest::install_scrambled(h_, source, target);
  }
  static std::string run(vq_session* h, int32_t index, const char* in) {
    char out[VQ_EXPORT_SHORT_BUFFER] = "unset";
    int rc = vq_rezizuz_execute(h, index, in, out, 1024);
    return rc == 0 ? std::string(out) : "rc " + std::to_string(rc);
  }
  // The (search, priority) of every record of a saved library file.
  std::vector<std::pair<std::string, int>> saved(const std::string& path) {
    std::vector<std::pair<std::string, int>> rules;
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
    if (!doc) return rules;
    EXPECT_STREQ("rezizuz", doc->file_type);
    int32_t search = -1, priority = -1;
    EXPECT_EQ(0, vqi_xml_col_index_get(doc, "search_for", &search));
    EXPECT_EQ(0, vqi_xml_col_index_get(doc, "priority", &priority));
    for (int32_t i = 0; i < doc->data_length; i++)
      if (doc->records[i].key)
        rules.push_back({doc->records[i].fields[search].text,
                         doc->records[i].fields[priority].number});
    vqx_xml_free(h_, doc);
    return rules;
  }
};

using Saved = std::vector<std::pair<std::string, int>>;

TEST_F(RezizuzKb, LoadsAndRunsAFile) {
  install("names");
  int32_t index = -1;
  ASSERT_EQ(0, vq_rezizuz_load(h_, "names", &index));
  EXPECT_EQ("nikfillis", run(h_, index, "knicke phyllis"));
  EXPECT_EQ("nit", run(h_, index, "knyt"));
  char iso[VQ_EXPORT_SHORT_BUFFER], desc[VQ_EXPORT_SHORT_BUFFER];
  int32_t code = 0;
  EXPECT_EQ(0, vq_rezizuz_locale_info_get(h_, index, iso, desc, &code));
  EXPECT_STREQ("ENUSA", iso);
  EXPECT_EQ(29840, code);
  int32_t count = 0;
  EXPECT_EQ(0, vq_rezizuz_zmei_count_get(h_, &count));
  EXPECT_EQ(1, count);
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_rezizuz_zmei_filename_get(h_, index, buf));
  EXPECT_STREQ("names", buf);
  EXPECT_EQ(0, vq_rezizuz_zmei_objname_get(h_, index, buf));
  EXPECT_STREQ("Name sounds", buf);
  EXPECT_EQ(0, vq_rezizuz_zmei_desc_get(h_, index, buf));
  EXPECT_STREQ("Spelling variants of a few names", buf);
  EXPECT_EQ(0, vq_rezizuz_zmei_locale_get(h_, index, &code));
  EXPECT_EQ(29840, code);
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_zmei_filename_get(h_, 1, buf));
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_zmei_locale_get(h_, -1, &code));
  EXPECT_EQ(-1, code);
  // A compiled library is not prepared again; prepare runs on run-time handles.
  EXPECT_EQ(VQ_E_STATE, vq_rezizuz_prepare(h_, index));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("prepared already"));
  // Rules as read need an edit handle.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_rezizuz_edit_rule_count_get(h_, index, &count));
  EXPECT_EQ(VQ_E_ARG, vq_rezizuz_close(h_, nullptr));
  EXPECT_EQ(0, vq_rezizuz_unload(h_, index));
  // A missing file.
  EXPECT_EQ(VQ_E_FILE, vq_rezizuz_load(h_, "missing", &index));
}

TEST_F(RezizuzKb, EditHandleKeepsTheRulesAsRead) {
  install("names");
  Session e;
  vq_session* h = edit(e);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  int32_t index = -1;
  ASSERT_EQ(0, vq_rezizuz_edit(h, "names", lock, &index));
  int32_t count = 0;
  ASSERT_EQ(0, vq_rezizuz_edit_rule_count_get(h, index, &count));
  EXPECT_EQ(6, count);
  char search[VQ_EXPORT_SHORT_BUFFER], replace[VQ_EXPORT_SHORT_BUFFER];
  int32_t priority = 0, flags = -1;
  ASSERT_EQ(0, vq_rezizuz_edit_rule_get(h, index, 0, search, replace, &priority, &flags));
  EXPECT_STREQ("y", search);
  EXPECT_STREQ("i", replace);
  EXPECT_EQ(5, priority);  // a file's priority is kept as stored
  EXPECT_EQ(0, flags);
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_edit_rule_get(h, index, 6, search, replace, &priority, &flags));
  EXPECT_STREQ("", search);
  EXPECT_EQ(50, priority);
  EXPECT_EQ(0, flags);
  char iso[VQ_EXPORT_SHORT_BUFFER], desc[VQ_EXPORT_SHORT_BUFFER];
  int32_t code = 0;
  ASSERT_EQ(0, vq_rezizuz_edit_locale_info_get(h, index, iso, desc, &code));
  EXPECT_STREQ("English (United States)", desc);

  // A rule added after loading is neither counted nor used, but saved
  // after the loaded rules, which are saved by falling priority (equal
  // priorities in file order, the space rule as given).
  int32_t at = -1;
  ASSERT_EQ(0, vq_rezizuz_rule_add(h, index, "x", "ks", 50, 0, &at));
  EXPECT_EQ(7, at);  // six rules, the twin of "e$", and this one
  EXPECT_EQ(0, vq_rezizuz_edit_rule_count_get(h, index, &count));
  EXPECT_EQ(6, count);
  EXPECT_EQ("x", run(h, index, "x"));
  ASSERT_EQ(0, vq_rezizuz_save(h, index, lock));
  EXPECT_EQ((Saved{{"^kn", 90}, {"ph", 70}, {"ck", 70}, {"\\ ", 50}, {"e$", 50}, {"y", 5},
                   {"x", 50}}),
            saved(root_ + "/rezizuz/names.mrl"));
  EXPECT_EQ(0, vq_rezizuz_close(h, lock));
  // The last reference drops the library and its kept rules.
  EXPECT_EQ(0, vq_rezizuz_unload(h, index));
  EXPECT_EQ(0, vq_rezizuz_edit(h, "names", nullptr, &index));
  EXPECT_EQ("ks", run(h, index, "x"));  // read again, the added rule works
  EXPECT_EQ(0, vq_rezizuz_edit_rule_count_get(h, index, &count));
  EXPECT_EQ(7, count);
  vq_lock_free(h, lock);
}

TEST_F(RezizuzKb, CreateAddPrepareAndSave) {
  Session e;
  vq_session* h = edit(e);
  int32_t index = -1, other = -1;
  ASSERT_EQ(0, vq_rezizuz_create(h, "made", &index));
  ASSERT_EQ(0, vq_rezizuz_create(h, "made", &other));  // a second library of that name
  EXPECT_NE(index, other);
  int32_t at = -1;
  ASSERT_EQ(0, vq_rezizuz_rule_add(h, index, "ph", "f", 0, 0, &at));
  EXPECT_EQ(0, at);
  ASSERT_EQ(0, vq_rezizuz_rule_add(h, index, "gh$", "", 100, 2, &at));
  ASSERT_EQ(0, vq_rezizuz_rule_add(h, index, "qu", "kw", 50, 4, &at));
  EXPECT_EQ(2, at);
  EXPECT_EQ(VQ_E_NEWER, vq_rezizuz_rule_add(h, index, "a", "b", 50, 6, &at));
  EXPECT_EQ(-1, at);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h).find("rewind and the ignore"));
  // Not prepared: an input gives -1, an empty input "" and 0.
  EXPECT_EQ("rc -1", run(h, index, "phone"));
  EXPECT_EQ("", run(h, index, ""));
  int32_t count = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_edit_rule_count_get(h, index, &count));  // made in memory
  ASSERT_EQ(0, vq_rezizuz_locale_info_set(h, index, "ENUSA", "English (United States)", 29840));
  ASSERT_EQ(0, vq_rezizuz_vault_info_set(h, index, "Made", "A library made in memory"));
  ASSERT_EQ(0, vq_rezizuz_owner_set(h, index, "tests"));

  // Saved before preparing: adding order, priorities clamped.
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  std::string dir = root_ + "/rezizuz";
  ASSERT_EQ(0, vq_rezizuz_edit_new(h, dir.c_str(), "made", lock));
  ASSERT_EQ(0, vq_rezizuz_save(h, index, lock));
  EXPECT_EQ((Saved{{"ph", 10}, {"gh$", 90}, {"qu", 50}}), saved(dir + "/made.mrl"));
  ASSERT_EQ(0, vq_rezizuz_prepare(h, index));
  EXPECT_EQ(VQ_E_STATE, vq_rezizuz_prepare(h, index));
  EXPECT_EQ("fone", run(h, index, "phone"));
  EXPECT_EQ("quit hi", run(h, index, "quit high"));
  ASSERT_EQ(0, vq_rezizuz_save(h, index, lock));
  EXPECT_EQ((Saved{{"gh$", 90}, {"qu", 50}, {"ph", 10}}), saved(dir + "/made.mrl"));
  EXPECT_EQ(0, vq_rezizuz_close(h, lock));
  vq_lock_free(h, lock);

  // The file reads back on a run-time handle with the same rewrites and
  // properties.
  int32_t back = -1;
  ASSERT_EQ(0, vq_rezizuz_load(h_, "made", &back));
  EXPECT_EQ("fone", run(h_, back, "phone"));
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_rezizuz_owner_get(h_, back, text));
  EXPECT_STREQ("tests", text);
  EXPECT_EQ(0, vq_rezizuz_zmei_objname_get(h_, back, text));
  EXPECT_STREQ("Made", text);
}

TEST_F(RezizuzKb, LongTextsAreCut) {
  Session e;
  vq_session* h = edit(e);
  int32_t index = -1, at = -1;
  ASSERT_EQ(0, vq_rezizuz_create(h, "long", &index));
  std::string search(300, 'a');
  ASSERT_EQ(0, vq_rezizuz_rule_add(h, index, search.c_str(), "b", 50, 0, &at));
  vq_rezizuz* lib = nullptr;
  ASSERT_EQ(0, vqi_rezizuz_get(h, (uint32_t)index, &lib));
  EXPECT_EQ(257u, lib->raw_rules->rules[0]->search_length);
  ASSERT_EQ(0, vq_rezizuz_prepare(h, index));
  // The input is read up to 257 letters too.
  EXPECT_EQ("b", run(h, index, std::string(400, 'a').c_str()));
  std::string name(1100, 'n');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_rezizuz_load(h, name.c_str(), &at));
}

TEST_F(RezizuzKb, MetadataCompareCopyAndReplace) {
  install("names");
  TempDir other_dir;
  std::string other_root = vqtest::make_root(other_dir);
  install("names", "", other_root);
  install("names", "names2");
  Session a, b;
  vq_session* ha = edit(a);
  vq_session* hb = edit(b, other_root);
  int32_t ia = -1, ib = -1, ia2 = -1;
  ASSERT_EQ(0, vq_rezizuz_edit(ha, "names", nullptr, &ia));
  ASSERT_EQ(0, vq_rezizuz_edit(hb, "names", nullptr, &ib));
  ASSERT_EQ(0, vq_rezizuz_edit(ha, "names2", nullptr, &ia2));
  int32_t ret = -1;
  ASSERT_EQ(0, vq_rezizuz_zmei_compare(ha, hb, ia, ib, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  // Another rule count: different. Another locale: not comparable.
  int32_t at = -1;
  ASSERT_EQ(0, vq_rezizuz_rule_add(hb, ib, "z", "s", 50, 0, &at));
  ASSERT_EQ(0, vq_rezizuz_zmei_compare(ha, hb, ia, ib, nullptr, 0, &ret));
  EXPECT_EQ(1, ret);
  ASSERT_EQ(0, vq_rezizuz_locale_info_set(hb, ib, "EN", "English", 29000));
  ASSERT_EQ(0, vq_rezizuz_zmei_compare(ha, hb, ia, ib, nullptr, 0, &ret));
  EXPECT_EQ(2, ret);

  // Copy b's library into a's knowledge base under a new name.
  int32_t copied = -1;
  ASSERT_EQ(0, vq_rezizuz_zmei_copy(ha, hb, ib, "copied", "Copied sounds", 29840, nullptr, 0,
                                     &copied));
  EXPECT_EQ("nikfillis", run(ha, copied, "knicke phyllis"));
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_rezizuz_zmei_objname_get(ha, copied, text));
  EXPECT_STREQ("Copied sounds", text);
  int32_t code = 0;
  EXPECT_EQ(0, vq_rezizuz_zmei_locale_get(ha, copied, &code));
  EXPECT_EQ(29840, code);
  int32_t count = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_edit_rule_count_get(ha, copied, &count));
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_zmei_copy(ha, hb, 5, "x", "x", 29840, nullptr, 0, &copied));
  EXPECT_EQ(-1, copied);

  // Replace a's second library by b's: the added rule now runs, and the
  // kept rules of the replaced library are gone.
  EXPECT_EQ("z", run(ha, ia2, "z"));
  ASSERT_EQ(0, vq_rezizuz_edit_rule_count_get(ha, ia2, &count));
  ASSERT_EQ(0, vq_rezizuz_zmei_replace(ha, hb, ia2, ib, nullptr, 0));
  EXPECT_EQ("s", run(ha, ia2, "z"));
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_edit_rule_count_get(ha, ia2, &count));
  char iso[VQ_EXPORT_SHORT_BUFFER], desc[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(VQ_E_RANGE, vq_rezizuz_edit_locale_info_get(ha, ia2, iso, desc, &code));
  EXPECT_EQ(0, code);

  // Save a library under a new file name in the root's "rezizuz" folder.
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(ha, &lock));
  ASSERT_EQ(0, vq_rezizuz_zmei_saveas(ha, ia2, "saved", "Saved sounds", "saved here", lock));
  EXPECT_EQ(0, vq_rezizuz_close(ha, lock));
  vq_lock_free(ha, lock);
  int32_t back = -1;
  ASSERT_EQ(0, vq_rezizuz_load(h_, "saved", &back));
  EXPECT_EQ("s", run(h_, back, "z"));
  EXPECT_EQ(0, vq_rezizuz_zmei_desc_get(h_, back, text));
  EXPECT_STREQ("saved here", text);

  vq_zmei_item** arr = reinterpret_cast<vq_zmei_item**>(1);
  int32_t sz = 3;
  EXPECT_EQ(0, vq_rezizuz_zmei_prereqs_get(ha, ia, &arr, &sz));
  EXPECT_EQ(nullptr, arr);
  EXPECT_EQ(0, sz);
  EXPECT_EQ(0, vq_rezizuz_zmei_prereqs_free(ha, nullptr, 0));
}

TEST_F(RezizuzKb, WorkAreaServesManyRuns) {
  // The match-code run: one library, the handle's work area reused.
  install("names");
  int32_t index = -1;
  ASSERT_EQ(0, vq_rezizuz_load(h_, "names", &index));
  vq_rezizuz* lib = nullptr;
  ASSERT_EQ(0, vqi_rezizuz_get(h_, (uint32_t)index, &lib));
  char out[VQ_REZIZUZ_TEXT_BUFFER];
  for (int i = 0; i < 200; i++) {
    ASSERT_EQ(0, vqi_rezizuz_apply(h_, lib, "knicke phyllis", out));
    ASSERT_STREQ("nikfillis", out);
  }
  std::string word(1200, 'y');
  EXPECT_EQ(0, vqi_rezizuz_apply(h_, lib, word.c_str(), out));
  EXPECT_EQ(257u, strlen(out));
}

// Drops the child index of every node, so that runs test each child.
void index_strip(vq_phx_check* node) {
  for (uint32_t i = 0; i < node->child_count; i++) index_strip(&node->children[i]);
  free(node->char_index);
  free(node->other_index);
  node->char_index = node->other_index = nullptr;
  node->char_count = node->other_count = 0;
}

TEST_F(RezizuzKb, ChildIndexGivesTheSameRewrites) {
  // The sample English library has nodes of many children: runs through
  // its child index and runs that test every child agree.
  std::string sample = vqtest::testdata("../samples/kb-src/rezizuz/enusa_names.xml");
  for (const char* name : {"indexed", "plain"}) {
    std::string target = root_ + "/rezizuz/" + name + ".mrl";
    vqtest::install_scrambled(h_, sample, target);
  }
  int32_t a = -1, b = -1;
  ASSERT_EQ(0, vq_rezizuz_load(h_, "indexed", &a));
  ASSERT_EQ(0, vq_rezizuz_load(h_, "plain", &b));
  vq_rezizuz *la = nullptr, *lb = nullptr;
  ASSERT_EQ(0, vqi_rezizuz_get(h_, (uint32_t)a, &la));
  ASSERT_EQ(0, vqi_rezizuz_get(h_, (uint32_t)b, &lb));
  ASSERT_NE(nullptr, la->fsm_root->char_index);
  index_strip(lb->fsm_root);
  EXPECT_EQ("ktrn ktrn", run(h_, a, "Catherine Kathryn"));
  std::mt19937 random(7);
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCHKPST  -.'";
  char x[VQ_REZIZUZ_TEXT_BUFFER], y[VQ_REZIZUZ_TEXT_BUFFER];
  for (int i = 0; i < 3000; i++) {
    std::string word;
    for (int n = (int)(random() % 14) + 1; n > 0; n--) word += letters[random() % (sizeof letters - 1)];
    int ra = vqi_rezizuz_apply(h_, la, word.c_str(), x);
    int rb = vqi_rezizuz_apply(h_, lb, word.c_str(), y);
    ASSERT_EQ(ra, rb) << word;
    ASSERT_STREQ(x, y) << word;
  }
}

}  // namespace

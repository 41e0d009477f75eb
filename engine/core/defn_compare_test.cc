// Definitions between two knowledge bases: the difference level of two
// definitions, references through the metadata items, and copying and
// replacing a definition with its data type carried over (or not).
//
// Knowledge base A and B are the two documents of testdata/kbtools/; both
// have only the root locale L1. The parse and match definitions here have
// no type settings of their own yet, so their type parts compare as equal
// and the levels come from the common comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale_fixture.h"
#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_library.h"
#include "vqi_zmei.h"

using vqtest::Session;

namespace {

constexpr int32_t kL1 = 800000;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Items made zero-filled as the engine makes them, freed with the list.
struct Items {
  std::vector<vq_zmei_item*> list;
  vq_zmei_item* add(uint32_t kind, const char* name, const char* new_name, uint32_t flags,
                    uint32_t new_locale = kL1) {
    vq_zmei_item* item = static_cast<vq_zmei_item*>(calloc(1, sizeof(vq_zmei_item)));
    item->kind = kind;
    snprintf(item->name, sizeof item->name, "%s", name);
    snprintf(item->new_name, sizeof item->new_name, "%s", new_name);
    item->flags = flags;
    item->locale_code = kL1;
    item->new_locale_code = new_locale;
    list.push_back(item);
    return item;
  }
  vq_zmei_item** data() { return list.empty() ? nullptr : list.data(); }
  uint32_t size() const { return (uint32_t)list.size(); }
  ~Items() {
    for (auto* item : list) free(item);
  }
};

}  // namespace

class DefnCompare : public vqtest::LocaleKb {
 protected:
  void SetUp() override {
    LocaleKb::SetUp();
    root_b_ = vqtest::make_root(dir_, "kb2");
    for (const std::string& root : {root_, root_b_})
      install_file(vqtest::testdata("regexlib/preproc.xml"), root + "/regexlib/Prep.mrl");
    install_file(vqtest::testdata("kbtools/a.l1.loc.xml"), root_ + "/locale/l1.loc.mrl");
    install_file(vqtest::testdata("kbtools/b.l1.loc.xml"), root_b_ + "/locale/l1.loc.mrl");
    ASSERT_LE(0, vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu)) << errors(h_);
    ASSERT_EQ(0, vq_init2(b_.out(), home_.c_str(), root_b_.c_str()));
    ASSERT_LE(0, vq_mrl_locale_load(b_, kL1, 0xFFFFFFFFu)) << errors(b_);
  }

  static uint32_t index_of(vq_session* h, uint32_t type, const char* name) {
    uint32_t index = kNone;
    EXPECT_LE(0, vqi_defn_index_get_by_name(h, type, name, VQ_DEFN_FIND_ANY, &index)) << name;
    return index;
  }
  static vq_defn* defn(vq_session* h, uint32_t type, const char* name) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(h, type, index_of(h, type, name), &d)) << name;
    return d;
  }
  // The level of A's definition against B's of the same name.
  uint32_t level(uint32_t type, const char* name, Items* items = nullptr) {
    uint32_t result = 99;
    EXPECT_EQ(0, vqi_defn_zmei_compare_by_index(
                     h_, b_, type, index_of(h_, type, name), index_of(b_, type, name),
                     items ? items->data() : nullptr, items ? items->size() : 0, &result));
    return result;
  }
  static std::string datatype_name(vq_session* h, const vq_defn* d) {
    vq_datatype* dt = nullptr;
    return vqi_datatype_get(h, d->datatype_index, &dt) == 0 ? dt->name : "<none>";
  }

  std::string root_b_;
  Session b_;
};

// Identical definitions: 0. A parse definition with one token more in B:
// 2. A match definition with one token more: 1. The level passed in only
// rises.
TEST_F(DefnCompare, DifferenceLevels) {
  EXPECT_EQ(0u, level(VQ_DEFN_CASE, "Plain"));
  EXPECT_EQ(0u, level(VQ_DEFN_CASE, "Prepped"));
  EXPECT_EQ(2u, level(VQ_DEFN_PARSE, "Names"));
  EXPECT_EQ(1u, level(VQ_DEFN_MATCH, "Names Match"));

  uint32_t raised = 1;
  EXPECT_EQ(0, vqi_defn_zmei_compare(h_, b_, defn(h_, VQ_DEFN_CASE, "Plain"),
                                     defn(b_, VQ_DEFN_CASE, "Plain"), nullptr, 0, &raised));
  EXPECT_EQ(1u, raised) << "never lowered";

  // A setting that differs: 1.
  vq_defn* plain = defn(h_, VQ_DEFN_CASE, "Plain");
  plain->remove_empty_words = !plain->remove_empty_words;
  EXPECT_EQ(1u, level(VQ_DEFN_CASE, "Plain"));
  plain->remove_empty_words = !plain->remove_empty_words;
}

// A regex library of B's definition that the copy brings under a new name
// for its references to follow: 2. Without flag 0x2, or renamed into
// another locale, the library only differs by name: 1.
TEST_F(DefnCompare, ReplacedLibraryGivesTwo) {
  {
    Items items;
    items.add(VQ_LIB_REGEX, "Prep", "Prep Two", VQ_ZMEI_FLAG_RENAMED_REF);
    EXPECT_EQ(2u, level(VQ_DEFN_CASE, "Prepped", &items));
  }
  {
    Items items;
    items.add(VQ_LIB_REGEX, "Prep", "Prep Two", 0);
    EXPECT_EQ(1u, level(VQ_DEFN_CASE, "Prepped", &items)) << "A still has \"Prep\"";
  }
  {
    Items items;
    items.add(VQ_LIB_REGEX, "Prep", "Prep Two", VQ_ZMEI_FLAG_RENAMED_REF, 29840);
    EXPECT_EQ(0u, level(VQ_DEFN_CASE, "Prepped", &items)) << "an item for another locale";
  }
}

// References: the tokenizing-definition comparison through the items. An
// item that renames B's definition to A's name with flag 0x2 clear makes
// them the same; with the flag set they differ.
TEST_F(DefnCompare, ReferencesThroughItems) {
  uint32_t a = index_of(h_, VQ_DEFN_PARSE, "Names");
  uint32_t b_same = index_of(b_, VQ_DEFN_PARSE, "Names");
  uint32_t b_other = index_of(b_, VQ_DEFN_PARSE, "Other Names");
  uint32_t flag = 9;
  const uint32_t kParse = VQ_ZMEI_KIND_PARSE;
  EXPECT_EQ(0, vqi_defn_zmei_ref_compare(h_, b_, a, b_same, kParse, nullptr, 0, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vqi_defn_zmei_ref_compare(h_, b_, a, b_other, kParse, nullptr, 0, &flag));
  EXPECT_EQ(1u, flag);
  {
    Items items;
    items.add(kParse, "Other Names", "Names", 0);
    EXPECT_EQ(0, vqi_defn_zmei_ref_compare(h_, b_, a, b_other, kParse, items.data(), items.size(),
                                           &flag));
    EXPECT_EQ(0u, flag) << "renamed to A's name";
  }
  {
    Items items;
    items.add(kParse, "Other Names", "Names", VQ_ZMEI_FLAG_RENAMED_REF);
    EXPECT_EQ(0, vqi_defn_zmei_ref_compare(h_, b_, a, b_other, kParse, items.data(), items.size(),
                                           &flag));
    EXPECT_EQ(1u, flag);
  }
  // -1 on either side; a kind that names no definition type.
  const struct {
    uint32_t a, b, flag;
  } none_cases[] = {{kNone, kNone, 0}, {kNone, b_same, 1}, {a, kNone, 1}};
  for (const auto& c : none_cases) {
    EXPECT_EQ(0, vqi_defn_zmei_ref_compare(h_, b_, c.a, c.b, kParse, nullptr, 0, &flag));
    EXPECT_EQ(c.flag, flag);
  }
  EXPECT_EQ(-1,
            vqi_defn_zmei_ref_compare(h_, b_, a, b_same, VQ_ZMEI_KIND_MATCH, nullptr, 0, &flag));
  EXPECT_EQ(-1, vqi_defn_zmei_ref_check(h_, a, 6, nullptr, 0, &flag));
}

// The item search: an item of the locale looked at gives its flag and new
// name; a definition of that name in the locale itself ends the search
// with flag 0 before the items of later locales are looked at.
TEST_F(DefnCompare, ItemSearch) {
  int32_t l1 = vqi_locale_entry_index_of(h_, kL1);
  ASSERT_LE(0, l1);
  uint32_t flag = 9;
  const char* renamed = nullptr;
  {
    Items items;
    items.add(VQ_ZMEI_KIND_PARSE, "Missing", "Found", VQ_ZMEI_FLAG_RENAMED_REF);
    EXPECT_EQ(0, vqi_defn_zmei_item_find(h_, l1, "Missing", items.data(), items.size(),
                                         VQ_ZMEI_KIND_PARSE, &flag, &renamed));
    EXPECT_EQ(1u, flag);
    ASSERT_NE(nullptr, renamed);
    EXPECT_STREQ("Found", renamed);
    // The same name under another kind is not found.
    EXPECT_EQ(0, vqi_defn_zmei_item_find(h_, l1, "Missing", items.data(), items.size(),
                                         VQ_ZMEI_KIND_CASE, &flag, &renamed));
    EXPECT_EQ(0u, flag);
    EXPECT_EQ(nullptr, renamed);
  }
  {
    Items items;
    items.add(VQ_ZMEI_KIND_PARSE, "Names", "Elsewhere", VQ_ZMEI_FLAG_RENAMED_REF, 29840);
    EXPECT_EQ(0, vqi_defn_zmei_item_find(h_, l1, "Names", items.data(), items.size(),
                                         VQ_ZMEI_KIND_PARSE, &flag, &renamed));
    EXPECT_EQ(0u, flag) << "A's own \"Names\" ends the search";
    EXPECT_EQ(nullptr, renamed);
  }
  EXPECT_EQ(
      0, vqi_defn_zmei_item_find(h_, -1, "Names", nullptr, 0, VQ_ZMEI_KIND_PARSE, &flag, &renamed));
  EXPECT_EQ(0u, flag);
}

// Copying carries the data type over under the name an item gives it;
// replacing reads the source as it stands.
TEST_F(DefnCompare, CopyRenamesTheDataTypeReplaceDoesNot) {
  Items items;
  items.add(VQ_ZMEI_KIND_DATATYPE, "Name", "Person", 0);
  uint32_t source = index_of(b_, VQ_DEFN_CASE, "Plain");
  uint32_t copied = 77;
  EXPECT_LE(0, vqi_defn_zmei_copy(h_, b_, VQ_DEFN_CASE, source, "Plain Copy", items.data(),
                                  items.size(), &copied))
      << errors(h_);
  ASSERT_NE(kNone, copied);
  vq_defn* copy = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h_, VQ_DEFN_CASE, copied, &copy));
  EXPECT_STREQ("Plain Copy", copy->name);
  EXPECT_EQ("Person", datatype_name(h_, copy));
  EXPECT_STREQ("Data team", copy->owner);
  EXPECT_EQ(copied, index_of(h_, VQ_DEFN_CASE, "Plain Copy"));

  uint32_t target = index_of(h_, VQ_DEFN_CASE, "Plain");
  EXPECT_LE(0, vqi_defn_zmei_replace(h_, b_, VQ_DEFN_CASE, target, source)) << errors(h_);
  vq_defn* replaced = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h_, VQ_DEFN_CASE, target, &replaced));
  EXPECT_STREQ("Plain", replaced->name);
  EXPECT_EQ("Name", datatype_name(h_, replaced)) << "no carry-over";
  EXPECT_EQ(0u, level(VQ_DEFN_CASE, "Plain")) << "the replaced definition equals B's";

  // Without items the copy keeps the data type's name.
  uint32_t second = kNone;
  EXPECT_LE(0,
            vqi_defn_zmei_copy(h_, b_, VQ_DEFN_CASE, source, "Plain Again", nullptr, 0, &second));
  ASSERT_NE(kNone, second);
  vq_defn* again = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h_, VQ_DEFN_CASE, second, &again));
  EXPECT_EQ("Name", datatype_name(h_, again));

  uint32_t none = 5;
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_zmei_copy(h_, b_, VQ_DEFN_CASE, 4000, "X", nullptr, 0, &none));
  EXPECT_EQ(kNone, none);
}

// The file and object names of a definition, for the zmei name calls.
TEST_F(DefnCompare, FileAndObjectNames) {
  char buffer[1028];
  uint32_t index = index_of(h_, VQ_DEFN_PARSE, "Names");
  EXPECT_EQ(0, vqi_defn_zmei_objname_get(h_, VQ_DEFN_PARSE, index, buffer));
  EXPECT_STREQ("Names", buffer);
  EXPECT_EQ(0, vqi_defn_zmei_filename_get(h_, VQ_DEFN_PARSE, index, buffer));
  EXPECT_STREQ("l1.loc", buffer);
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_zmei_objname_get(h_, VQ_DEFN_PARSE, 4000, buffer));
}

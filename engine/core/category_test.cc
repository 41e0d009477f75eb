// Categories: ids from the knowledge base's registry, (likelihood,
// category) pairs and default-category lists with their file form.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_category.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

// Checks category ids, (likelihood, category) pairs and default-category lists against a handle
// opened anew for each test on a root made in a temporary directory. Ids are handed out in order
// of first registration, so the numbers expected in a test depend on which abbreviations that test
// has used before, in which order. The helpers register, build documents and render a list as one
// string, which lets a whole list be compared at once. The handle, the list and the documents are
// shared by the helpers and test bodies and released through the fixture.
class CategoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vqi_default_cat_list_init(h_, &list_));
  }
  // Runs while h_ is still alive, since members are destroyed only after it; both the list and the
  // documents need the handle to be freed. It also runs after a failed ASSERT in a test body, so
  // documents held in docs_ are released then too.
  void TearDown() override {
    vqi_default_cat_list_free(h_, &list_);
    for (vq_xml* doc : docs_) vqx_xml_free(h_, doc);
  }
  // Asking for an id registers the abbreviation if it is new, so a call can raise the registry's
  // count and shift the ids of later newcomers.
  uint32_t id_of(const char* abbreviation) {
    vq_category c;
    EXPECT_EQ(0, vqi_category_init(h_, &c, abbreviation, "name"));
    return c.id;
  }
  const vq_cat_likelihood* at(const vq_ptrarray& list, int32_t i) {
    return static_cast<const vq_cat_likelihood*>(vqi_ptrarray_get(&list, i));
  }
  // "ABBR:likelihood:id" per pair, joined by spaces ("-" for no record).
  std::string text(const vq_ptrarray& list) {
    // Given with likelihood 70 and id 1 comes out as "GIVEN:70:1"; a pair without a category and
    // likelihood 50 gives "-:50", with no id part.
    std::string out;
    for (int32_t i = 0; i < vqi_ptrarray_count(&list); i++) {
      const vq_cat_likelihood* p = at(list, i);
      if (!out.empty()) out += " ";
      out += p->category ? p->category->abbreviation : "-";
      out += ":" + std::to_string(p->likelihood);
      if (p->category) out += ":" + std::to_string(p->category->id);
    }
    return out;
  }
  vq_xml* doc(const char* type = "Zoridevoda") {
    vq_xml* d = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h_, type, "7.0", &d));
    // docs_ holds plain pointers, so a document made here must not be freed by the test as well.
    docs_.push_back(d);
    return d;
  }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
  vq_ptrarray list_{};
  std::vector<vq_xml*> docs_;
};

TEST_F(CategoryTest, IdsFollowTheOrderOfFirstRegistration) {
  // NUM is 0 without being registered by the test, because a registry starts out holding it. GIVEN
  // and FAMILY then take 1 and 2, and the repeated GIVEN adds nothing, which leaves a count of 3.
  EXPECT_EQ(0u, id_of("NUM"));
  EXPECT_EQ(1u, id_of("GIVEN"));
  EXPECT_EQ(2u, id_of("FAMILY"));
  EXPECT_EQ(1u, id_of("GIVEN"));
  EXPECT_EQ(3u, h_.get()->mrl->category_registry.count);

  vq_category c;
  ASSERT_EQ(0, vqi_category_init(h_, &c, "title", "A title"));
  EXPECT_STREQ("TITLE", c.abbreviation);
  EXPECT_STREQ("A title", c.name);
  EXPECT_EQ(3u, c.id);

  vq_category n;
  // Filled with a non-zero pattern so that the id 0 checked below must have been written by the
  // call.
  memset(&n, 0x55, sizeof n);
  ASSERT_EQ(0, vqi_category_init_number(h_, &n));
  EXPECT_STREQ("NUM", n.abbreviation);
  EXPECT_STREQ("Number", n.name);
  EXPECT_EQ(0u, n.id);
  vq_category copy;
  ASSERT_EQ(0, vqi_category_copy(h_, &c, &copy));
  EXPECT_STREQ("TITLE", copy.abbreviation);
  EXPECT_EQ(3u, copy.id);

  // A clone shares the registry.
  Session clone;
  ASSERT_EQ(0, vq_clone(h_, clone.out()));
  vq_category k;
  ASSERT_EQ(0, vqi_category_init(clone, &k, "FAMILY", ""));
  // FAMILY keeps the id it got through the first handle. SUFFIX, new to both, gets 4 after TITLE's
  // 3, and the first handle then sees that same 4.
  EXPECT_EQ(2u, k.id);
  ASSERT_EQ(0, vqi_category_init(clone, &k, "SUFFIX", ""));
  EXPECT_EQ(4u, k.id);
  EXPECT_EQ(4u, id_of("SUFFIX"));
}

TEST_F(CategoryTest, AbbreviationsAreCutAndUpperCased) {
  std::string long_abbr(200, 'q');
  vq_category c;
  ASSERT_EQ(0, vqi_category_init(h_, &c, long_abbr.c_str(), std::string(300, 'n').c_str()));
  EXPECT_EQ(std::string(128, 'Q'), c.abbreviation);
  EXPECT_EQ(std::string(256, 'n'), c.name);
  // The record and a record made from its abbreviation share the id.
  vq_category again;
  // The lookup has to use the cut, upper-cased form: were the 200-letter text the key, this
  // 128-letter one would count as new and get another id.
  ASSERT_EQ(0, vqi_category_init(h_, &again, c.abbreviation, ""));
  EXPECT_EQ(c.id, again.id);
  // Non-ASCII letters are upper-cased too.
  ASSERT_EQ(0, vqi_category_init(h_, &c,
                                 "stra\xc3\x9f"
                                 "e \xc3\xa9t\xc3\xa9",
                                 ""));
  // The sharp s becomes two letters, so upper-casing works on characters, not byte by byte. The
  // input literal is split after \x9f because a following "e" would be read as another hex digit.
  EXPECT_STREQ("STRASSE \xc3\x89T\xc3\x89", c.abbreviation);
}

TEST_F(CategoryTest, PairsOfAnyCaseShareOneUpperCaseId) {
  vq_cat_likelihood lower, mixed;
  ASSERT_EQ(0, vqi_default_cat_init(h_, &lower, "given", 40));
  ASSERT_EQ(0, vqi_default_cat_init(h_, &mixed, "GiVeN", 60));
  ASSERT_NE(nullptr, lower.category);
  EXPECT_STREQ("GIVEN", lower.category->abbreviation);
  EXPECT_STREQ("GIVEN", mixed.category->abbreviation);
  EXPECT_EQ(lower.category->id, mixed.category->id);
  EXPECT_EQ(1u, lower.category->id);
  EXPECT_EQ(40u, lower.likelihood);
  EXPECT_EQ(60u, mixed.likelihood);

  // Replacing keeps the pair's likelihood as given (no range is enforced).
  ASSERT_EQ(0, vqi_default_cat_set(h_, &mixed, "family", 250));
  EXPECT_STREQ("FAMILY", mixed.category->abbreviation);
  EXPECT_EQ(2u, mixed.category->id);
  EXPECT_EQ(250u, mixed.likelihood);

  vq_cat_likelihood none;
  // A null abbreviation is accepted: the pair keeps its likelihood and has no category.
  ASSERT_EQ(0, vqi_default_cat_init(h_, &none, nullptr, 50));
  EXPECT_EQ(nullptr, none.category);
  EXPECT_EQ(50u, none.likelihood);

  vq_category storage;
  vq_cat_likelihood into;
  ASSERT_EQ(0, vqi_default_cat_copy_into(h_, &lower, &into, &storage));
  // The copy's category is the caller's storage, so this pair is valid only as long as that record
  // is.
  EXPECT_EQ(&storage, into.category);
  EXPECT_STREQ("GIVEN", storage.abbreviation);
  EXPECT_EQ(40u, into.likelihood);

  vqi_default_cat_clear(h_, &lower);
  EXPECT_EQ(nullptr, lower.category);
  EXPECT_EQ(0u, lower.likelihood);
  vqi_default_cat_clear(h_, &mixed);
}

TEST_F(CategoryTest, ListsWriteAndReadBack) {
  // An empty list writes no element; a document without one reads nothing.
  vq_xml* empty = doc();
  ASSERT_EQ(0, vqi_default_cat_list_write(h_, &list_, empty));
  // No element at all is written for an empty list, and reading such a document succeeds without
  // adding a pair.
  EXPECT_EQ(0, empty->include_count);
  ASSERT_EQ(0, vqi_default_cat_list_read(h_, &list_, empty));
  EXPECT_EQ(0, vqi_ptrarray_count(&list_));

  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &list_, "Given", 70));
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &list_, "family", 30));
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &list_, "NUM", 5));
  vq_xml* d = doc();
  ASSERT_EQ(0, vqi_xml_addprop(h_, d, "Name", "x"));
  ASSERT_EQ(0, vqi_default_cat_list_write(h_, &list_, d));
  ASSERT_EQ(1, d->include_count);
  EXPECT_STREQ("Deflt Cat List", d->includes[0].name);
  const vq_xml* cats = d->includes[0].doc;
  EXPECT_STREQ("Deflt Cat List", cats->file_type);
  EXPECT_STREQ("7.0", cats->version);
  ASSERT_EQ(2, cats->width);
  EXPECT_STREQ("Category", cats->columns[0].name);
  EXPECT_EQ((uint32_t)VQ_XML_TYPE_STRING, cats->columns[0].type);
  EXPECT_STREQ("Likelihood", cats->columns[1].name);
  EXPECT_EQ((uint32_t)VQ_XML_TYPE_INT, cats->columns[1].type);
  ASSERT_EQ(3, cats->data_length);
  EXPECT_STREQ("FAMILY", cats->records[1].fields[0].text);
  EXPECT_EQ(30, cats->records[1].fields[1].number);
  // Record 1 is the second pair appended, so records follow list order; the data sits in the
  // fields and the record's own value stays unset.
  EXPECT_EQ(nullptr, cats->records[1].value);

  // Through the file and back.
  std::string path = dir_.sub("cats.xml");
  ASSERT_EQ(0, vqi_xml_write(h_, 0, path.c_str(), VQ_XML_NAME_COMPLETE, d));
  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_NAME_COMPLETE, &back));
  docs_.push_back(back);
  vq_ptrarray read{};
  ASSERT_EQ(0, vqi_default_cat_list_init(h_, &read));
  ASSERT_EQ(0, vqi_default_cat_list_read(h_, &read, back));
  // NUM comes last yet has id 0: ids come from the registry, not from the position in the list.
  EXPECT_EQ("GIVEN:70:1 FAMILY:30:2 NUM:5:0", text(read));
  // Reading appends to what the list holds.
  ASSERT_EQ(0, vqi_default_cat_list_read(h_, &read, back));
  EXPECT_EQ(6, vqi_ptrarray_count(&read));
  vqi_default_cat_list_free(h_, &read);
}

TEST_F(CategoryTest, ListElementWithoutAColumnIsRefused) {
  // Each round leaves out the other column, so both turn out to be required.
  for (const char* kept : {"Category", "Likelihood"}) {
    SCOPED_TRACE(kept);
    vq_xml* d = doc();
    vq_xml* cats = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Deflt Cat List", "7.0", &cats));
    ASSERT_EQ(0,
              vqi_xml_addcol(h_, cats, kept,
                             strcmp(kept, "Category") == 0 ? VQ_XML_TYPE_STRING : VQ_XML_TYPE_INT));
    ASSERT_EQ(0, vqi_xml_addref(h_, d, "Deflt Cat List", VQ_XML_REF_EMBEDDED, cats));
    EXPECT_EQ(VQ_E_CONTENT, vqi_default_cat_list_read(h_, &list_, d));
    // The refused read adds nothing, which also means the second round starts from an empty list.
    EXPECT_EQ(0, vqi_ptrarray_count(&list_));
  }
}

TEST_F(CategoryTest, ListCopyDeleteAndClear) {
  for (const char* a : {"A", "B", "C"})
    ASSERT_EQ(0, vqi_default_cat_list_append(h_, &list_, a, 10));
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &list_, nullptr, 50));
  vq_ptrarray copy{};
  ASSERT_EQ(0, vqi_default_cat_list_init(h_, &copy));
  ASSERT_EQ(0, vqi_default_cat_list_copy(h_, &list_, &copy));
  EXPECT_EQ(text(list_), text(copy));
  // The copy has category records of its own, so deleting from it or freeing it leaves list_
  // intact.
  EXPECT_NE(at(list_, 0)->category, at(copy, 0)->category);

  struct Case {
    int32_t position;
    int rc;
    const char* after;
  };
  // The cases run in order on the same copy, each starting from what the one before left. Position
  // 4 is one past the last of four pairs and is refused like -1; after B goes, position 2 is the
  // pair without a category.
  const Case cases[] = {{-1, VQ_E_RANGE, "A:10:1 B:10:2 C:10:3 -:50"},
                        {4, VQ_E_RANGE, "A:10:1 B:10:2 C:10:3 -:50"},
                        {1, 0, "A:10:1 C:10:3 -:50"},
                        {2, 0, "A:10:1 C:10:3"},
                        {0, 0, "C:10:3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(c.rc, vqi_default_cat_list_delete(h_, &copy, c.position));
    EXPECT_EQ(c.after, text(copy));
  }
  ASSERT_EQ(0, vqi_default_cat_list_clear(h_, &copy));
  EXPECT_EQ(0, vqi_ptrarray_count(&copy));
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &copy, "D", 1));
  // Deleting pairs and clearing the list give no ids back: A, B and C keep 1 to 3, so D gets 4.
  EXPECT_EQ("D:1:4", text(copy));
  vqi_default_cat_list_free(h_, &copy);
  EXPECT_EQ(0, vqi_ptrarray_count(&copy));
}

TEST_F(CategoryTest, RegistryOfItsOwn) {
  vq_hash registry;
  ASSERT_EQ(0, vqi_category_registry_init(h_, &registry));
  EXPECT_EQ(1u, registry.count);
  // Preset to a non-null pointer so that the null found below must come from the lookup. The key
  // length 4 counts the three letters and the terminator.
  void* value = reinterpret_cast<void*>(1);
  ASSERT_EQ(1, vqi_hash_lookup(&registry, "NUM", 4, &value));
  EXPECT_EQ(nullptr, value);
  EXPECT_EQ(0, vqi_category_registry_free(h_, &registry));
}

}  // namespace

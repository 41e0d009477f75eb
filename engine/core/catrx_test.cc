// Categorization regex-library items: setting with the likelihood bounds,
// the category record of an item without a grammar and after binding,
// copy and release, the file form with and without the nested stop
// document, and comparing two lists.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "defn_fixture.h"
#include "vqi_category.h"
#include "vqi_library.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

// The fixture puts the two library files on disk on top of DefnKb's set-up and owns the documents
// that the tests parse or create. A test hands a document over through docs_ and must not free it
// itself.
class CatRegex : public DefnKb {
 protected:
  // This override replaces the base version for googletest, so DefnKb::SetUp has to be called by
  // hand. The empty files carry the names rx_a and rx_b that the tests pass as library names.
  void SetUp() override {
    DefnKb::SetUp();
    for (const char* f : {"kb/regexlib/rx_a.mrl", "kb/regexlib/rx_b.mrl"}) dir_.write(f, "");
  }
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h_, d);
  }
  // Wraps the body in the file envelope and parses it from memory. The result stays owned by the
  // fixture, and is null when parsing fails.
  vq_xml* element(const std::string& body) {
    std::string text = "<tmxml><file type=\"Zoridevoda\" version=\"7.0\">" + body +
                       "</file></tmxml>";
    vq_xml* doc = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns a pointer.
    EXPECT_EQ(0, vqi_xml_read_buffer(h_, "element", text.data(), text.size(), 0, &doc));
    if (doc) docs_.push_back(doc);
    return doc;
  }
  // Looks the stub up again on each call, so that it reads the current count. If the lookup fails,
  // 9999 makes the checks fail instead of crashing: a comparison with before + 1 would then be
  // 10000 against 9999.
  uint32_t refs(uint32_t index) {
    vq_library_stub* stub = nullptr;
    return vqi_library_get(h_, VQ_LIB_REGEX, index, &stub) == 0 ? stub->ref_count : 9999;
  }
  // TearDown frees each entry once, so a document must be added only once.
  std::vector<vq_xml*> docs_;
};

// Record 0 has a lower-case category and a likelihood of 95, above the 90 that the setter accepts.
// Record 1 has an empty library name, which makes its read fail.
const char kRecords[] =
    "<data length=\"2\"><layout width=\"3\">"
    "<column type=\"string\">Category</column><column type=\"string\">Regexlib</column>"
    "<column type=\"int\">Likelihood</column></layout>"
    "<record><field column=\"Category\">gvn</field><field column=\"Regexlib\">rx_a</field>"
    "<field column=\"Likelihood\">95</field></record>"
    "<record><field column=\"Category\">fam</field><field column=\"Regexlib\"></field>"
    "<field column=\"Likelihood\">40</field></record></data>";

}  // namespace

TEST_F(CatRegex, SetChecksTheLikelihoodAndMakesAnUnregisteredRecord) {
  vq_cat_regexlib item;
  vqi_cat_regexlib_init(h_, &item);
  // The values next to both bounds, and zero. The item is not initialised again between rounds, so
  // a refused set has to leave it as empty as init did.
  for (uint32_t bad : {9u, 91u, 0u}) {
    EXPECT_EQ(VQ_E_ARG, vqi_cat_regexlib_set(h_, &item, "GVN", kNone, bad, 1, "rx_a")) << bad;
    EXPECT_EQ(nullptr, item.pair.category);
    EXPECT_EQ(kNone, item.regexlib);
  }
  // Both bounds are themselves accepted. The clear that ends each round makes the item ready for
  // the next set without another init.
  for (uint32_t good : {10u, 90u}) {
    ASSERT_EQ(0, vqi_cat_regexlib_set(h_, &item, "GVN", kNone, good, 1, "rx_a")) << good;
    ASSERT_NE(nullptr, item.pair.category);
    EXPECT_EQ(VQ_CATEGORY_NO_ID, item.pair.category->id);
    EXPECT_EQ(good, item.pair.likelihood);
    EXPECT_EQ(1u, item.stop);
    EXPECT_EQ(1u, item.attached);
    vqi_cat_regexlib_clear(h_, &item, 0);
  }
  // Binding without a grammar gives a registered record.
  ASSERT_EQ(0, vqi_cat_regexlib_set(h_, &item, "GVN", kNone, 50, 0, "rx_a"));
  ASSERT_EQ(0, vqi_cat_regexlib_category_resolve(h_, &item, kNone));
  EXPECT_NE(VQ_CATEGORY_NO_ID, item.pair.category->id);
  EXPECT_STREQ("GVN", item.pair.category->abbreviation);
  // Copy: one more library reference; release gives it back.
  uint32_t before = refs(item.regexlib);
  vq_cat_regexlib copy;
  // The destination is not initialised first, so the copy has to fill in every field that the
  // later clear reads.
  ASSERT_EQ(0, vqi_cat_regexlib_copy(h_, &item, &copy, 0));
  EXPECT_EQ(before + 1, refs(item.regexlib));
  ASSERT_NE(nullptr, copy.pair.category);
  EXPECT_NE(item.pair.category, copy.pair.category);  // its own record
  EXPECT_STREQ("GVN", copy.abbreviation);
  vqi_cat_regexlib_clear(h_, &copy, 0);
  EXPECT_EQ(before, refs(item.regexlib));
  EXPECT_EQ(kNone, copy.regexlib);

  char abbrev[VQ_CATEGORY_ABBREV_BUFFER + 3];
  char name[VQ_PATH_TEXT_SIZE];
  // Both start at values other than the expected 70 and 1, so the checks prove that info_get wrote
  // them.
  uint32_t likelihood = 0, stop = 9;
  // The item still holds GVN and rx_a here: the new values replace them without a clear in
  // between.
  ASSERT_EQ(0, vqi_cat_regexlib_info_set(h_, &item, "FAM", kNone, 70, "rx_b", 1, 1));
  ASSERT_EQ(0, vqi_cat_regexlib_info_get(h_, &item, abbrev, name, &likelihood, &stop, 1));
  EXPECT_STREQ("FAM", abbrev);
  EXPECT_STREQ("rx_b", name);
  EXPECT_EQ(70u, likelihood);
  EXPECT_EQ(1u, stop);
  vqi_cat_regexlib_clear(h_, &item, 0);
  vqi_cat_regexlib_clear(h_, nullptr, 0);
}

// A copy that shares its source's category record (a grammar's record the
// source borrows, or the record of an item not yet bound) must never free
// it: neither when the copy is released nor when it is bound again.
TEST_F(CatRegex, CopiesNeverFreeARecordTheyShare) {
  // Being static, the record does not come from the heap, so a mistaken free of it would be an
  // invalid free and not pass unnoticed.
  static vq_category grammar_record;  // stands for a grammar's category
  strcpy(grammar_record.abbreviation, "GVN");
  grammar_record.id = 7;
  // Each row gives the source's two flags, the last argument of the copy call, and whether the
  // copy is expected to point at grammar_record.
  struct {
    uint32_t attached, borrowed, no_refs;
    bool shared;  // the copy refers to the source's record
  } cases[] = {
      {1, 1, 0, true},   // bound to a grammar's category: shared
      {1, 1, 1, false},  // no references: a record of its own
      {0, 1, 0, true},   // read, not yet bound
  };
  for (const auto& c : cases) {
    // The source is filled in by hand, not through the setter, so that it can point at a record it
    // does not own.
    vq_cat_regexlib source;
    vqi_cat_regexlib_init(h_, &source);
    strcpy(source.abbreviation, "GVN");
    source.pair.category = &grammar_record;
    source.pair.likelihood = 60;
    source.attached = c.attached;
    source.borrowed = c.borrowed;
    vq_cat_regexlib copy;
    ASSERT_EQ(0, vqi_cat_regexlib_copy(h_, &source, &copy, c.no_refs));
    ASSERT_NE(nullptr, copy.pair.category);
    EXPECT_EQ(c.shared, copy.pair.category == &grammar_record) << c.attached << c.no_refs;
    if (c.shared) {
      EXPECT_EQ(1u, copy.borrowed) << c.attached << c.no_refs;
      // A sharing copy is not attached even if its source is: the first row goes in with attached
      // 1 and comes out with attached 0 and borrowed 1.
      EXPECT_EQ(0u, copy.attached);
      // Binding without a grammar replaces the record, freeing nothing shared.
      vq_cat_regexlib bound;
      // A second copy is bound, so that the first one still shares the record when it is released
      // below. Both ways of letting go of the record are thus tried.
      ASSERT_EQ(0, vqi_cat_regexlib_copy(h_, &source, &bound, c.no_refs));
      ASSERT_EQ(0, vqi_cat_regexlib_category_resolve(h_, &bound, kNone));
      EXPECT_NE(&grammar_record, bound.pair.category);
      vqi_cat_regexlib_clear(h_, &bound, 0);
    }
    vqi_cat_regexlib_clear(h_, &copy, 0);
    EXPECT_EQ(nullptr, copy.pair.category);
    EXPECT_STREQ("GVN", grammar_record.abbreviation);  // still the grammar's
  }
}

TEST_F(CatRegex, ReadingRecordsWithAndWithoutStopFlags) {
  vq_xml* old_file = element(kRecords);
  vq_cat_regexlib item;
  vqi_cat_regexlib_init(h_, &item);
  ASSERT_EQ(0, vqi_cat_regexlib_read(h_, old_file, 0, &item));
  EXPECT_STREQ("GVN", item.abbreviation);  // upper-cased
  EXPECT_EQ(95u, item.pair.likelihood);    // unchecked from a file
  EXPECT_EQ(0u, item.stop);                // no stop document
  EXPECT_EQ(0u, item.attached);
  vqi_cat_regexlib_clear(h_, &item, 0);
  // Record 1 fails on its empty library name. This is a different code from the -1 given further
  // down when the whole column is missing.
  EXPECT_EQ(VQ_E_CONTENT, vqi_cat_regexlib_read(h_, old_file, 1, &item));

  // The nested document has its own records, matched to the outer ones by index: record 0 gets
  // Yes, record 1 gets Maybe.
  std::string stops =
      "<include name=\"Categorization Regexlibs 9.0\"><file type=\"Categorization Regexlibs 9.0\" "
      "version=\"9.0\"><data length=\"2\"><layout width=\"1\"><column type=\"string\">Stop</column>"
      "</layout><record><field column=\"Stop\">Yes</field></record>"
      "<record><field column=\"Stop\">Maybe</field></record></data></file></include>";
  std::string second = kRecords;
  // With its library name left empty, record 1 would fail with VQ_E_CONTENT as above. Filling it
  // in leaves Maybe as the only thing wrong.
  second.replace(second.find("<field column=\"Regexlib\"></field>"),
                 strlen("<field column=\"Regexlib\"></field>"),
                 "<field column=\"Regexlib\">rx_b</field>");
  vq_xml* with_stops = element(stops + second);
  vqi_cat_regexlib_init(h_, &item);
  ASSERT_EQ(0, vqi_cat_regexlib_read(h_, with_stops, 0, &item));
  EXPECT_EQ(1u, item.stop);
  vqi_cat_regexlib_clear(h_, &item, 0);
  EXPECT_EQ(-1, vqi_cat_regexlib_read(h_, with_stops, 1, &item));
  // The item is cleared after the failed read too, so a failure must leave it in a state that
  // clear accepts.
  vqi_cat_regexlib_clear(h_, &item, 0);

  // Without a "Likelihood" column: 50; without "Regexlib": -1.
  vq_xml* bare = element(
      "<data length=\"1\"><layout width=\"2\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Regexlib</column></layout><record><field column=\"Category\">x"
      "</field><field column=\"Regexlib\">rx_a</field></record></data>");
  vqi_cat_regexlib_init(h_, &item);
  ASSERT_EQ(0, vqi_cat_regexlib_read(h_, bare, 0, &item));
  EXPECT_EQ(50u, item.pair.likelihood);
  vqi_cat_regexlib_clear(h_, &item, 0);
  vq_xml* no_column = element(
      "<data length=\"1\"><layout width=\"1\"><column type=\"string\">Category</column></layout>"
      "<record><field column=\"Category\">x</field></record></data>");
  EXPECT_EQ(-1, vqi_cat_regexlib_read(h_, no_column, 0, &item));
}

TEST_F(CatRegex, WrittenItemsReadBack) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Zoridevoda", "7.0", &doc));
  docs_.push_back(doc);
  vq_xml_field* fields = nullptr;
  uint32_t capacity = 0, count = 0;
  // The call allocates the fields array, starting from null and a capacity of 0. Both writes below
  // use it, so it is freed only after them.
  ASSERT_EQ(0, vqi_cat_regexlib_layout_write(h_, doc, 0, &fields, &capacity, &count));
  EXPECT_EQ(4u, count);
  vq_cat_regexlib a, b;
  vqi_cat_regexlib_init(h_, &a);
  vqi_cat_regexlib_init(h_, &b);
  ASSERT_EQ(0, vqi_cat_regexlib_set(h_, &a, "GVN", kNone, 60, 1, "rx_a"));
  ASSERT_EQ(0, vqi_cat_regexlib_set(h_, &b, "FAM", kNone, 30, 0, "rx_b"));
  ASSERT_EQ(0, vqi_cat_regexlib_write(h_, doc, &a, 0, fields));
  ASSERT_EQ(0, vqi_cat_regexlib_write(h_, doc, &b, 0, fields));
  free(fields);
  vq_cat_regexlib r[2];
  // Records come back in the order in which they were written, so r[0] pairs with a and r[1] with
  // b.
  for (int i = 0; i < 2; i++) {
    vqi_cat_regexlib_init(h_, &r[i]);
    ASSERT_EQ(0, vqi_cat_regexlib_read(h_, doc, i, &r[i])) << i;
  }
  EXPECT_STREQ("GVN", r[0].abbreviation);
  EXPECT_EQ(60u, r[0].pair.likelihood);
  EXPECT_EQ(1u, r[0].stop);
  EXPECT_EQ(a.regexlib, r[0].regexlib);
  EXPECT_EQ(0u, r[1].stop);

  // Comparing lists in one knowledge base.
  vq_cat_regexlib* one[] = {&a, &b};
  vq_cat_regexlib* two[] = {&r[0], &r[1]};
  uint32_t level = 9;
  ASSERT_EQ(0, vqi_cat_regexlib_list_compare(h_, h_, one, 2, two, 2, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Item b was set with 30, so a difference of one in the likelihood is enough to raise the level
  // from 0 to 1.
  r[1].pair.likelihood = 31;
  ASSERT_EQ(0, vqi_cat_regexlib_list_compare(h_, h_, one, 2, two, 2, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // Only r[0], which equals a, is passed now. The changed r[1] is left out, so the level of 1
  // comes from the lengths, 2 against 1.
  ASSERT_EQ(0, vqi_cat_regexlib_list_compare(h_, h_, one, 2, two, 1, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  for (vq_cat_regexlib* item : {&a, &b, &r[0], &r[1]}) vqi_cat_regexlib_clear(h_, item, 0);
}

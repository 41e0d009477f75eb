// The XML document model: properties and property documents, includes,
// columns, records, the string pool, sorting and duplicate removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_xml.h"

namespace {

// A handle and one document on it, freed at the end of each test.
class XmlModel : public vqtest::HandleFixture {
 protected:
  void SetUp() override {
    HandleFixture::SetUp();
    ASSERT_EQ(0, vqi_xml_create(h(), "Test", "9.8", &doc_));
  }
  void TearDown() override { EXPECT_EQ(0, vqx_xml_free(h(), doc_)); }
  vq_session* h() { return h_.get(); }
  vq_xml* doc_ = nullptr;
};

std::vector<std::string> keys_of(const vq_xml* doc) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < doc->data_length; i++)
    keys.push_back(doc->records[i].key ? doc->records[i].key : "<none>");
  return keys;
}

TEST_F(XmlModel, CreateCutsTypeAndVersionOnCharacterBoundaries) {
  vq_xml* doc = nullptr;
  std::string type(40, 't');
  ASSERT_EQ(0, vqi_xml_create(h(), type.c_str(), "12345678901234567890", &doc));
  EXPECT_EQ(std::string(30, 't'), doc->file_type);
  EXPECT_STREQ("12345678901234", doc->version);
  EXPECT_EQ(0, vqx_xml_free(h(), doc));

  // A two-byte character that the cut would split is left out whole.
  std::string utf8 = std::string(29, 'a') + "\xc3\xa9";
  ASSERT_EQ(0, vqi_xml_create(h(), utf8.c_str(), "1", &doc));
  EXPECT_EQ(std::string(29, 'a'), doc->file_type);
  EXPECT_EQ(0, vqx_xml_free(h(), doc));
  EXPECT_EQ(0, vqx_xml_free(h(), nullptr));
}

TEST_F(XmlModel, PropertyLookupOwnFirstThenPropertyDocuments) {
  int value = 7;
  EXPECT_STREQ("", vqi_xml_getprop(h(), doc_, "Missing"));
  EXPECT_EQ(0, vqi_xml_getprop_bool(h(), doc_, "Missing", 1, &value, nullptr));
  EXPECT_EQ(1, value);
  EXPECT_EQ(0, vqi_xml_prop_exists(doc_, "Missing"));

  ASSERT_EQ(0, vqi_xml_addprop_versioned(h(), doc_, "9.9", "Owner", "newer"));
  ASSERT_EQ(0, vqi_xml_addprop_versioned(h(), doc_, "9.9", "Flag", "maybe"));
  ASSERT_EQ(0, vqi_xml_addprop_versioned(h(), doc_, "9.8", "Owner", "current"));
  // One property document per version, each embedded under "Properties".
  ASSERT_EQ(2, doc_->include_count);
  EXPECT_STREQ("Properties", doc_->includes[0].name);
  EXPECT_EQ(2, doc_->includes[0].doc->prop_count);
  EXPECT_STREQ("9.8", doc_->includes[1].doc->version);
  EXPECT_STREQ("newer", vqi_xml_getprop(h(), doc_, "Owner"));

  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Owner", "own"));
  EXPECT_STREQ("own", vqi_xml_getprop(h(), doc_, "Owner"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Owner", "second"));
  EXPECT_STREQ("own", vqi_xml_getprop(h(), doc_, "Owner"));  // the first of a name

  // Replacing and removing act where the property was found.
  ASSERT_EQ(0, vqi_xml_setprop(h(), doc_, "Flag", "Y"));
  EXPECT_STREQ("Y", doc_->includes[0].doc->props[1].value);
  ASSERT_EQ(0, vqi_xml_setprop(h(), doc_, "Nothing", "x"));
  ASSERT_EQ(0, vqi_xml_delprop(h(), doc_, "Owner"));
  EXPECT_STREQ("second", vqi_xml_getprop(h(), doc_, "Owner"));
  ASSERT_EQ(0, vqi_xml_delprop(h(), doc_, "Owner"));
  EXPECT_STREQ("newer", vqi_xml_getprop(h(), doc_, "Owner"));
  EXPECT_EQ(1, vqi_xml_prop_exists(doc_, "Owner"));
}

TEST_F(XmlModel, BooleanProperties) {
  ASSERT_EQ(0, vqi_xml_addprop_bool(h(), doc_, "Long yes", 1, 0));
  ASSERT_EQ(0, vqi_xml_addprop_bool(h(), doc_, "Short no", 0, 1));
  ASSERT_EQ(0, vqi_xml_addprop_bool_versioned(h(), doc_, "9.8", "Short yes", 1, 1));
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Lower", "yes"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Empty", ""));
  EXPECT_STREQ("Yes", vqi_xml_getprop(h(), doc_, "Long yes"));
  EXPECT_STREQ("N", vqi_xml_getprop(h(), doc_, "Short no"));

  struct Case {
    const char* name;
    int result;
    int value;
  } cases[] = {
      {"Long yes", 0, 1}, {"Short no", 0, 0}, {"Short yes", 0, 1},
      {"Lower", -1, 5},   {"Empty", 0, 3},    {"Missing", 0, 3},
  };
  for (const Case& c : cases) {
    int value = 5;
    const char* text = nullptr;
    EXPECT_EQ(c.result, vqi_xml_getprop_bool(h(), doc_, c.name, 3, &value, &text)) << c.name;
    EXPECT_EQ(c.value, value) << c.name;
    EXPECT_STREQ(vqi_xml_getprop(h(), doc_, c.name), text) << c.name;
  }
}

TEST_F(XmlModel, LongNamesAreCutAndStillFound) {
  std::string name(40, 'n');
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, name.c_str(), "v"));
  EXPECT_EQ(std::string(31, 'n'), doc_->props[0].name);
  EXPECT_STREQ("v", vqi_xml_getprop(h(), doc_, name.c_str()));
  EXPECT_STREQ("v", vqi_xml_getprop(h(), doc_, std::string(31, 'n').c_str()));
}

TEST_F(XmlModel, IncludesAddSetDetachAndRemove) {
  vq_xml* a = nullptr;
  vq_xml* b = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h(), "A", "1", &a));
  ASSERT_EQ(0, vqi_xml_create(h(), "B", "1", &b));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Embedded", VQ_XML_REF_EMBEDDED, a));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Named", VQ_XML_REF_NAMED, "target_file"));
  ASSERT_EQ(0, vqi_xml_refs_reserve(h(), doc_, 2));
  ASSERT_EQ(0, vqi_xml_refs_reserve(h(), doc_, 0));
  ASSERT_EQ(4, doc_->include_count);
  EXPECT_EQ(0u, doc_->includes[3].kind);
  EXPECT_STREQ("", doc_->includes[3].name);

  EXPECT_EQ(-1, vqi_xml_ref_set(h(), doc_, 4, "X", VQ_XML_REF_NAMED, "x"));
  ASSERT_EQ(0, vqi_xml_ref_set(h(), doc_, 2, "Second", VQ_XML_REF_EMBEDDED, b));
  EXPECT_EQ(b, vqi_xml_ref_doc_get(doc_, "Second"));
  EXPECT_EQ(a, vqi_xml_ref_doc_get(doc_, "Embedded"));
  EXPECT_EQ(nullptr, vqi_xml_ref_doc_get(doc_, "Named"));

  EXPECT_EQ(1, vqi_xml_ref_exists(doc_, "Named", "target_file"));
  EXPECT_EQ(0, vqi_xml_ref_exists(doc_, "Named", "other"));
  EXPECT_EQ(0, vqi_xml_ref_exists(doc_, "Embedded", "target_file"));

  // The unset include at the end goes; the named reference stays.
  ASSERT_EQ(0, vqi_xml_refs_trim(h(), doc_));
  ASSERT_EQ(3, doc_->include_count);
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Plain", 0, nullptr));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Last named", VQ_XML_REF_NAMED, "last"));
  ASSERT_EQ(0, vqi_xml_refs_trim(h(), doc_));
  ASSERT_EQ(5, doc_->include_count);

  // Detaching hands the document over and moves the later ones down.
  EXPECT_EQ(nullptr, vqi_xml_ref_detach(doc_, 7));
  vq_xml* detached = vqi_xml_ref_detach(doc_, 0);
  EXPECT_EQ(a, detached);
  ASSERT_EQ(4, doc_->include_count);
  EXPECT_STREQ("Named", doc_->includes[0].name);
  EXPECT_EQ(0, vqx_xml_free(h(), detached));

  ASSERT_EQ(0, vqi_xml_delref_by_refname(doc_, "nothing"));
  ASSERT_EQ(4, doc_->include_count);
  ASSERT_EQ(0, vqi_xml_delref_by_refname(doc_, "target_file"));
  ASSERT_EQ(3, doc_->include_count);
  EXPECT_STREQ("Second", doc_->includes[0].name);
}

TEST_F(XmlModel, RefsMoveTakesEveryInclude) {
  vq_xml* a = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h(), "A", "1", &a));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Embedded", VQ_XML_REF_EMBEDDED, a));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Named", VQ_XML_REF_NAMED, "file_b"));
  EXPECT_EQ(VQ_E_ARG, vqi_xml_refs_move(h(), nullptr, doc_));
  vq_xml* moved = nullptr;
  EXPECT_EQ(0, vqi_xml_refs_move(h(), &moved, nullptr));
  EXPECT_EQ(nullptr, moved);
  ASSERT_EQ(0, vqi_xml_refs_move(h(), &moved, doc_));
  EXPECT_STREQ("Test", moved->file_type);
  EXPECT_STREQ("9.8", moved->version);
  ASSERT_EQ(2, moved->include_count);
  EXPECT_EQ(a, moved->includes[0].doc);
  EXPECT_STREQ("file_b", moved->includes[1].ref_name);
  EXPECT_EQ(0, doc_->include_count);
  EXPECT_EQ(0, vqx_xml_free(h(), moved));
}

TEST_F(XmlModel, ColumnsOnlyBeforeRecords) {
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Name", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Count", VQ_XML_TYPE_INT));
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Name", VQ_XML_TYPE_INT));
  EXPECT_EQ(-1, vqi_xml_addcol(h(), doc_, "Odd", 3));
  int32_t index = -5;
  EXPECT_EQ(0, vqi_xml_col_index_get(doc_, "Name", &index));
  EXPECT_EQ(2, index);  // the last of that name
  EXPECT_EQ(-1, vqi_xml_col_index_get(doc_, "None", &index));
  EXPECT_EQ(0, index);
  ASSERT_EQ(0, vqi_xml_delcol(doc_, "Name"));  // the first of that name
  ASSERT_EQ(2, doc_->width);
  EXPECT_STREQ("Count", doc_->columns[0].name);

  vq_xml_field fields[2] = {};
  fields[0].type = VQ_XML_TYPE_INT;
  fields[0].number = 4;
  fields[1].type = VQ_XML_TYPE_INT;
  fields[1].number = -4;
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k", nullptr, fields));
  EXPECT_EQ(-1, vqi_xml_addcol(h(), doc_, "Late", VQ_XML_TYPE_STRING));
  EXPECT_EQ(-1, vqi_xml_delcol(doc_, "Count"));
  EXPECT_EQ(2, doc_->width);
}

TEST_F(XmlModel, AddingRecordsFillsSlotsAfterTheLastKey) {
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "first", "v", nullptr));
  ASSERT_EQ(0, vqi_xml_recs_reserve(h(), doc_, 3));
  ASSERT_EQ(4, doc_->data_length);
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "second", nullptr, nullptr));
  EXPECT_EQ(4, doc_->data_length);
  EXPECT_STREQ("second", doc_->records[1].key);
  EXPECT_EQ(nullptr, doc_->records[1].value);
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, nullptr, nullptr, nullptr));
  EXPECT_STREQ("", doc_->records[2].key);
  ASSERT_EQ(0, vqi_xml_recs_trim(h(), doc_));
  EXPECT_EQ(3, doc_->data_length);
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "fourth", nullptr, nullptr));
  EXPECT_EQ(4, doc_->data_length);
}

TEST_F(XmlModel, FieldsMustMatchTheirColumns) {
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "S", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "I", VQ_XML_TYPE_INT));
  vq_xml_field wrong[2] = {};
  wrong[0].type = VQ_XML_TYPE_STRING;
  wrong[0].text = const_cast<char*>("s");
  wrong[1].type = VQ_XML_TYPE_STRING;
  wrong[1].text = const_cast<char*>("not a number");
  EXPECT_EQ(-1, vqi_xml_addrec(h(), doc_, "k", nullptr, wrong));
  EXPECT_EQ(0, doc_->data_length);

  vq_xml_field right[2] = {};
  right[0].type = VQ_XML_TYPE_STRING;
  right[0].text = const_cast<char*>("caller's text");
  right[1].type = VQ_XML_TYPE_INT;
  right[1].number = 42;
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k", "v", right));
  vq_xml_rec* rec = &doc_->records[0];
  EXPECT_NE(right[0].text, rec->fields[0].text);  // copied into the pool
  EXPECT_STREQ("caller's text", rec->fields[0].text);
  EXPECT_EQ(42, rec->fields[1].number);
  EXPECT_EQ(-1, vqi_xml_setrec(h(), doc_, 0, "k", "v", wrong));
  EXPECT_EQ(-1, vqi_xml_setrec(h(), doc_, 1, "k", "v", right));

  // Own texts stay where they are; new ones are copied.
  char* key = rec->key;
  char* value = rec->value;
  vq_xml_field* fields = rec->fields;
  ASSERT_EQ(0, vqi_xml_setrec(h(), doc_, 0, rec->key, rec->value, rec->fields));
  EXPECT_EQ(key, rec->key);
  EXPECT_EQ(value, rec->value);
  EXPECT_EQ(fields, rec->fields);
  ASSERT_EQ(0, vqi_xml_setrec(h(), doc_, 0, nullptr, nullptr, nullptr));
  EXPECT_STREQ("", rec->key);
  EXPECT_EQ(nullptr, rec->value);
  EXPECT_EQ(nullptr, rec->fields);
}

TEST_F(XmlModel, SetRecStringInPlaceOrAnew) {
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "S", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "I", VQ_XML_TYPE_INT));
  vq_xml_field f[2] = {};
  f[0].type = VQ_XML_TYPE_STRING;
  f[0].text = const_cast<char*>("medium");
  f[1].type = VQ_XML_TYPE_INT;
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k", nullptr, f));
  char* place = doc_->records[0].fields[0].text;
  ASSERT_EQ(0, vqi_xml_setrecstring(h(), doc_, 0, 0, "short"));
  EXPECT_EQ(place, doc_->records[0].fields[0].text);
  EXPECT_STREQ("short", place);
  ASSERT_EQ(0, vqi_xml_setrecstring(h(), doc_, 0, 0, "a much longer text"));
  EXPECT_NE(place, doc_->records[0].fields[0].text);
  EXPECT_STREQ("a much longer text", doc_->records[0].fields[0].text);
  EXPECT_EQ(-1, vqi_xml_setrecstring(h(), doc_, 0, 1, "x"));  // an int field
  EXPECT_EQ(-1, vqi_xml_setrecstring(h(), doc_, 1, 0, "x"));
  EXPECT_EQ(-1, vqi_xml_setrecstring(h(), doc_, 0, 2, "x"));
}

int reverse_order(const vq_xml_rec* a, const vq_xml_rec* b) { return vqi_xml_rec_key_compare(b, a); }

TEST_F(XmlModel, SortingByKeyOnce) {
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "b", nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "x", nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "a", nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "ab", nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_rec_clear(doc_, 1));
  EXPECT_EQ((std::vector<std::string>{"b", "<none>", "a", "ab"}), keys_of(doc_));
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, nullptr));
  EXPECT_EQ((std::vector<std::string>{"a", "ab", "b", "<none>"}), keys_of(doc_));
  EXPECT_TRUE(doc_->flags & VQ_XML_FLAG_SORTED);
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, reverse_order));  // already sorted: nothing
  EXPECT_EQ((std::vector<std::string>{"a", "ab", "b", "<none>"}), keys_of(doc_));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "0", nullptr, nullptr));
  EXPECT_FALSE(doc_->flags & VQ_XML_FLAG_SORTED);
}

TEST_F(XmlModel, SortingManyRecordsGivesTheKeyOrder) {
  std::mt19937 random(17);
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; i++) {
    std::string key = std::to_string(random() % 500);  // many equal keys
    if (i % 7 == 0) key += "\xc3\xa9";                // bytes above 0x7F compare unsigned
    keys.push_back(key);
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key.c_str(), key.c_str(), nullptr));
  }
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, nullptr));
  std::sort(keys.begin(), keys.end());
  ASSERT_EQ(keys, keys_of(doc_));
  for (int32_t i = 0; i < doc_->data_length; i++)
    ASSERT_STREQ(doc_->records[i].key, doc_->records[i].value);  // records moved whole

  int32_t index = -5;
  ASSERT_EQ(0, vqi_xml_rec_find(doc_, keys[1234].c_str(), &index));
  EXPECT_EQ(keys[1234], doc_->records[index].key);
  EXPECT_EQ(-1, vqi_xml_rec_find(doc_, "not there", &index));
  EXPECT_EQ(-1, index);
}

TEST_F(XmlModel, SortingWithAComparator) {
  for (const char* key : {"m", "c", "x", "a", "q", "b", "z"})
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key, nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, reverse_order));
  EXPECT_EQ((std::vector<std::string>{"z", "x", "q", "m", "c", "b", "a"}), keys_of(doc_));
  // The binary search needs the key order; these records are found in order.
  int32_t index = -1;
  ASSERT_EQ(0, vqi_xml_rec_find(doc_, "b", &index));
  EXPECT_EQ(5, index);
}

TEST_F(XmlModel, FindAndClearRecords) {
  for (const char* key : {"k1", "k2", "k1"}) ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key, nullptr, nullptr));
  int32_t index = -1;
  ASSERT_EQ(0, vqi_xml_rec_find(doc_, "k1", &index));
  EXPECT_EQ(0, index);  // the first in order
  ASSERT_EQ(0, vqi_xml_rec_clear_by_key(doc_, "k1"));
  ASSERT_EQ(0, vqi_xml_rec_find(doc_, "k1", &index));
  EXPECT_EQ(2, index);
  EXPECT_EQ(-1, vqi_xml_rec_clear_by_key(doc_, "absent"));
  EXPECT_EQ(-1, vqi_xml_rec_clear(doc_, 3));
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, nullptr));
  ASSERT_EQ(0, vqi_xml_rec_clear(doc_, 0));
  EXPECT_FALSE(doc_->flags & VQ_XML_FLAG_SORTED);
}

int same_key(vq_session*, const vq_xml_rec* rec, const vq_xml_rec* earlier) {
  return strcmp(rec->key, earlier->key) == 0;
}

TEST_F(XmlModel, DedupEmptiesLaterDuplicatesOfSortedRecords) {
  for (const char* key : {"b", "a", "b", "c", "a", "b"})
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key, key, nullptr));
  EXPECT_EQ(-5012, vqi_xml_recs_dedup(h(), doc_, same_key));
  ASSERT_EQ(0, vqi_xml_recs_sort(h(), doc_, nullptr));
  EXPECT_EQ(111, vqi_xml_recs_dedup(h(), doc_, same_key));
  EXPECT_TRUE(doc_->flags & VQ_XML_FLAG_SORTED);
  EXPECT_EQ((std::vector<std::string>{"a", "<none>", "b", "<none>", "<none>", "c"}), keys_of(doc_));
  EXPECT_EQ(nullptr, doc_->records[1].value);
  EXPECT_EQ(0, vqi_xml_recs_dedup(h(), doc_, same_key));
}

TEST_F(XmlModel, StringPoolHoldsLargeAndManyTexts) {
  std::string big(100000, 'k');
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, big.c_str(), big.c_str(), nullptr));
  for (int i = 0; i < 2000; i++) {
    std::string key = "key number " + std::to_string(i) + std::string(i % 50, '.');
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key.c_str(), nullptr, nullptr));
  }
  EXPECT_EQ(big, doc_->records[0].key);
  EXPECT_EQ(big, doc_->records[0].value);
  EXPECT_EQ("key number 1999" + std::string(1999 % 50, '.'), doc_->records[2000].key);
  EXPECT_NE(nullptr, doc_->pool.first_big);
  EXPECT_NE(doc_->pool.first_block, doc_->pool.last_block);
  for (int32_t i = 0; i < doc_->data_length; i++)
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(doc_->records[i].key) % 8);

  EXPECT_EQ(-1, vqi_xml_addcol(h(), doc_, "Late", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_data_clear(h(), doc_));
  EXPECT_EQ(0, doc_->data_length);
  EXPECT_EQ(nullptr, doc_->pool.first_block);
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Now", VQ_XML_TYPE_STRING));
  vq_xml_field f = {};
  f.type = VQ_XML_TYPE_STRING;
  f.text = const_cast<char*>("after clear");
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k", nullptr, &f));
  EXPECT_STREQ("after clear", doc_->records[0].fields[0].text);
}

}  // namespace

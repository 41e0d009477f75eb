// Copying, comparing and renaming documents, and the vault and locale
// properties of a library file.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_util.h"
#include "vqi_xmlops.h"

namespace {

class XmlCopy : public vqtest::HandleFixture {
 protected:
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h(), d);
  }
  vq_session* h() { return h_.get(); }
  vq_xml* make(const char* type = "Definition", const char* version = "9.8") {
    vq_xml* d = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h(), type, version, &d));
    docs_.push_back(d);
    return d;
  }
  // Hands a document made with make() over to a parent.
  vq_xml* adopt(vq_xml* d) {
    docs_.erase(std::find(docs_.begin(), docs_.end(), d));
    return d;
  }
  std::string text_of(vq_xml* d) {
    vq_xml_buffer b;
    vqi_xml_buffer_init(&b);
    EXPECT_EQ(0, vqi_xml_write_buffer(h(), 0, d, &b));
    std::string s(b.data ? b.data : "", b.length);
    vqi_xml_buffer_free(&b);
    return s;
  }
  // A document with a property, a property document, an embedded document,
  // a named reference, two records with fields and an empty slot.
  vq_xml* sample() {
    vq_xml* d = make();
    EXPECT_EQ(0, vqi_xml_addprop(h(), d, "Name", "sample"));
    EXPECT_EQ(0, vqi_xml_addprop_versioned(h(), d, "7.0", "Comment", "kept"));
    vq_xml* inner = adopt(make("Token", "9.8"));
    EXPECT_EQ(0, vqi_xml_addprop(h(), inner, "Name", "tok"));
    EXPECT_EQ(0, vqi_xml_addref(h(), d, "Token", VQ_XML_REF_EMBEDDED, inner));
    EXPECT_EQ(0, vqi_xml_addref(h(), d, "Library", VQ_XML_REF_NAMED, "vocab1"));
    EXPECT_EQ(0, vqi_xml_addcol(h(), d, "text", VQ_XML_TYPE_STRING));
    EXPECT_EQ(0, vqi_xml_addcol(h(), d, "n", VQ_XML_TYPE_INT));
    vq_xml_field f[2];
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = (char*)"one";
    f[1].type = VQ_XML_TYPE_INT;
    f[1].number = -7;
    EXPECT_EQ(0, vqi_xml_addrec(h(), d, "k1", "v1", f));
    f[0].text = nullptr;
    EXPECT_EQ(0, vqi_xml_addrec(h(), d, "k2", nullptr, f));
    EXPECT_EQ(0, vqi_xml_recs_reserve(h(), d, 1));  // an empty slot at 2
    return d;
  }

  std::vector<vq_xml*> docs_;
};

TEST_F(XmlCopy, DeepCopyIsTheSame) {
  vq_xml* src = sample();
  vq_xml* copy = nullptr;
  ASSERT_EQ(0, vqi_xml_copy(h(), &copy, src));
  docs_.push_back(copy);
  EXPECT_EQ(0, vqi_xml_compare(src, copy));
  EXPECT_EQ(text_of(src), text_of(copy));
  EXPECT_EQ(src->data_length, copy->data_length);
  EXPECT_EQ(nullptr, copy->records[src->data_length - 1].key);
  ASSERT_EQ(3, copy->include_count);  // the property document, Token, Library
  EXPECT_NE(src->includes[1].doc, copy->includes[1].doc);
  EXPECT_STREQ("kept", vqi_xml_getprop(h(), copy, "Comment"));
  EXPECT_EQ((uint32_t)VQ_XML_REF_NAMED, copy->includes[2].kind);
  EXPECT_STREQ("vocab1", copy->includes[2].ref_name);
  EXPECT_EQ(nullptr, copy->includes[2].doc);
  // Deep: changing the copy leaves the source alone.
  ASSERT_EQ(0, vqi_xml_setprop(h(), copy->includes[1].doc, "Name", "other"));
  ASSERT_EQ(0, vqi_xml_setrecstring(h(), copy, 0, 0, "two"));
  EXPECT_STREQ("tok", vqi_xml_getprop(h(), src->includes[1].doc, "Name"));
  EXPECT_STREQ("one", src->records[0].fields[0].text);
  EXPECT_EQ(1, vqi_xml_compare(src, copy));
}

TEST_F(XmlCopy, CopyKeepsWholeTypeAndVersion) {
  // A file may hold a 31-byte type and a 15-byte version; vqi_xml_create
  // keeps less, the copy keeps all.
  vq_xml* src = make();
  vqi_xml_name_copy(src->file_type, sizeof src->file_type, "abcdefghijklmnopqrstuvwxyz01234");
  vqi_xml_name_copy(src->version, sizeof src->version, "123456789012345");
  vq_xml* copy = nullptr;
  ASSERT_EQ(0, vqi_xml_copy(h(), &copy, src));
  docs_.push_back(copy);
  EXPECT_STREQ(src->file_type, copy->file_type);
  EXPECT_STREQ(src->version, copy->version);
}

TEST_F(XmlCopy, CopyArguments) {
  vq_xml* copy = (vq_xml*)0x1;
  EXPECT_EQ(0, vqi_xml_copy(h(), &copy, nullptr));
  EXPECT_EQ((vq_xml*)0x1, copy);
  EXPECT_EQ(VQ_E_ARG, vqi_xml_copy(h(), nullptr, make()));
}

TEST_F(XmlCopy, CompareRules) {
  struct Case {
    const char* what;
    void (*change)(vq_session*, vq_xml*);
    int expected;
  } cases[] = {
      {"file type and version", [](vq_session*, vq_xml* d) {
         vqi_xml_name_copy(d->file_type, sizeof d->file_type, "Other");
         vqi_xml_name_copy(d->version, sizeof d->version, "1.0");
       }, 0},
      {"include names", [](vq_session*, vq_xml* d) {
         vqi_xml_name_copy(d->includes[0].name, sizeof d->includes[0].name, "Renamed");
       }, 0},
      {"reference name", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_ref_set(h, d, 2, "Library", VQ_XML_REF_NAMED, "vocab2"));
       }, 0},
      {"property value", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_setprop(h, d, "Name", "x"));
       }, 1},
      {"extra property", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_addprop(h, d, "More", ""));
       }, 1},
      {"record value none against empty", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_setrec(h, d, 1, d->records[1].key, "", d->records[1].fields));
       }, 1},
      {"field number", [](vq_session*, vq_xml* d) { d->records[0].fields[1].number = 8; }, 1},
      {"field text none against empty", [](vq_session*, vq_xml* d) {
         d->records[1].fields[0].text = (char*)"";
       }, 0},
      {"empty slot against a record", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_setrec(h, d, 2, "k", nullptr, nullptr));
       }, 1},
      {"column name with records", [](vq_session*, vq_xml* d) {
         vqi_xml_name_copy(d->columns[0].name, sizeof d->columns[0].name, "word");
       }, 1},
      {"inner document", [](vq_session* h, vq_xml* d) {
         ASSERT_EQ(0, vqi_xml_setprop(h, d->includes[1].doc, "Name", "x"));
       }, 1},
      {"inner document missing", [](vq_session* h, vq_xml* d) {
         vqx_xml_free(h, vqi_xml_ref_detach(d, 1));
         ASSERT_EQ(0, vqi_xml_addref(h, d, "Token", VQ_XML_REF_EMBEDDED, nullptr));
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq_xml* a = sample();
    vq_xml* b = sample();
    c.change(h(), b);
    EXPECT_EQ(c.expected, vqi_xml_compare(a, b));
    EXPECT_EQ(c.expected, vqi_xml_compare(b, a));
  }
  EXPECT_EQ(0, vqi_xml_compare(nullptr, nullptr));
  EXPECT_EQ(1, vqi_xml_compare(sample(), nullptr));
  // Without records the columns are not compared, only their number.
  vq_xml* a = make();
  vq_xml* b = make();
  ASSERT_EQ(0, vqi_xml_addcol(h(), a, "x", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h(), b, "y", VQ_XML_TYPE_INT));
  EXPECT_EQ(0, vqi_xml_compare(a, b));
  EXPECT_EQ(0, vqi_xml_data_compare(a, b));
  ASSERT_EQ(0, vqi_xml_addcol(h(), b, "z", VQ_XML_TYPE_INT));
  EXPECT_EQ(1, vqi_xml_data_compare(a, b));
}

// Metadata items on the heap (each is 32 KB).
struct Items {
  std::vector<std::unique_ptr<vq_zmei_item>> owned;
  std::vector<vq_zmei_item*> list;
  void add(const char* name, const char* new_name, uint32_t locale = 29840,
           uint32_t new_locale = 0xFFFFFFFFu) {
    auto item = std::make_unique<vq_zmei_item>();
    memset(item.get(), 0, sizeof(vq_zmei_item));
    vqi_strlcpy(item->name, name, sizeof item->name);
    vqi_strlcpy(item->new_name, new_name, sizeof item->new_name);
    item->locale_code = locale;
    item->new_locale_code = new_locale;
    list.push_back(item.get());
    owned.push_back(std::move(item));
  }
};

TEST_F(XmlCopy, RenameLookup) {
  Items items;
  items.add("gone", "");              // names no new name
  items.add("voc", "voc2");
  items.add("voc", "voc3");           // the first match wins
  items.add("glob", "glob2", VQ_LOCALE_GLOBAL, 0xFFFFFFFFu);
  items.add("glob2", "g", VQ_LOCALE_GLOBAL, 29840);
  struct Case {
    const char* text;
    uint32_t locale;
    const char* expected;
  } cases[] = {
      {"voc", 29840, "voc2"}, {"VOC", 29840, nullptr},  {"gone", 29840, nullptr},
      {"glob", 29840, nullptr}, {"glob", 0xFFFFFFFFu, "glob2"}, {"glob2", 29840, "g"},
      {"glob2", 29000, nullptr}, {"none", 29840, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = vqi_xml_rename_lookup(items.list.data(), (uint32_t)items.list.size(), c.text,
                                            c.locale);
    if (c.expected)
      EXPECT_STREQ(c.expected, got) << c.text;
    else
      EXPECT_EQ(nullptr, got) << c.text;
  }
}

TEST_F(XmlCopy, RenameRewritesReferences) {
  vq_xml* d = make("Match Definition");
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Name", "old"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Chopper", "old"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Datatype", "old"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Chopper", "other"));  // same name, own place
  ASSERT_EQ(0, vqi_xml_addcol(h(), d, "lib", VQ_XML_TYPE_STRING));
  vq_xml_field f[1];
  f[0].type = VQ_XML_TYPE_STRING;
  f[0].text = (char*)"other";
  ASSERT_EQ(0, vqi_xml_addrec(h(), d, "old", "old", f));
  vq_xml* token = adopt(make("Token"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), token, "Scheme", "old"));
  ASSERT_EQ(0, vqi_xml_addrec(h(), token, "r", "old", nullptr));
  ASSERT_EQ(0, vqi_xml_addref(h(), d, "Token", VQ_XML_REF_EMBEDDED, token));

  Items items;
  items.add("old", "new");
  items.add("other", "longer other name");
  ASSERT_EQ(0, vqi_xml_zmei_rename(h(), "renamed", items.list.data(), (uint32_t)items.list.size(),
                                   29840, d));
  EXPECT_STREQ("renamed", d->props[0].value);
  EXPECT_STREQ("new", d->props[1].value);
  EXPECT_STREQ("old", d->props[2].value);  // "Datatype" is kept
  EXPECT_STREQ("longer other name", d->props[3].value);
  EXPECT_STREQ("old", d->records[0].key);  // keys stay
  EXPECT_STREQ("new", d->records[0].value);
  EXPECT_STREQ("longer other name", d->records[0].fields[0].text);
  EXPECT_STREQ("old", token->props[0].value);  // a Token's properties stay
  EXPECT_STREQ("new", token->records[0].value);  // its records do not

  // Without items only the name changes; without a name nothing does.
  ASSERT_EQ(0, vqi_xml_zmei_rename(h(), "again", nullptr, 0, 29840, d));
  EXPECT_STREQ("again", d->props[0].value);
  ASSERT_EQ(0, vqi_xml_zmei_rename(h(), nullptr, nullptr, 0, 29840, d));
  EXPECT_STREQ("again", d->props[0].value);
}

TEST_F(XmlCopy, VaultAndLocaleProperties) {
  vq_xml* d = make("Vocabulary");
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Vault Object Name", ""));
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Locale Code", "0"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), d, "Locale ISO Code", ""));
  ASSERT_EQ(0, vqi_xml_vault_props_write(h(), "vault/obj", 29840, d));
  EXPECT_STREQ("vault/obj", vqi_xml_getprop(h(), d, "Vault Object Name"));
  EXPECT_STREQ("29840", vqi_xml_getprop(h(), d, "Locale Code"));
  EXPECT_STREQ("ENUSA", vqi_xml_getprop(h(), d, "Locale ISO Code"));
  EXPECT_EQ(0, vqi_xml_prop_exists(d, "Locale Description"));  // not added
  EXPECT_EQ(3, d->prop_count);

  // An unknown code: the properties before the ISO name stay written.
  EXPECT_EQ(VQ_E_ARG, vqi_xml_vault_props_write(h(), nullptr, 12345, d));
  EXPECT_STREQ("vault/obj", vqi_xml_getprop(h(), d, "Vault Object Name"));
  EXPECT_STREQ("12345", vqi_xml_getprop(h(), d, "Locale Code"));
  EXPECT_STREQ("ENUSA", vqi_xml_getprop(h(), d, "Locale ISO Code"));
}

}  // namespace

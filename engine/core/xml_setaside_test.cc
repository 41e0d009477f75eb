// Parts of newer versions: an edit handle takes embedded documents newer
// than the engine out of a document it reads and puts copies back when the
// document is written; keys name the parts by "Name" or by ordinal; a second
// read replaces the parts of the first; a top document newer than the
// engine is refused; run-time handles keep no store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_lock.h"
#include "vqi_xmlops.h"

namespace {

using vqtest::EnvGuard;

class XmlSetAside : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("bin/libtamsl98.so", "");
    root_ = vqtest::make_root(dir_);
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(edit_.out(), root_.c_str()));
    ASSERT_NE(nullptr, h()->preserved_includes);
  }
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h(), d);
    vqi_xml_preserved_clear(h(), store());
  }
  vq_session* h() { return edit_.get(); }
  vq_hash* store() { return h()->preserved_includes; }

  vq_xml* make(const char* type, const char* version, const char* name = nullptr) {
    vq_xml* d = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h(), type, version, &d));
    if (name) {
      EXPECT_EQ(0, vqi_xml_addprop(h(), d, "Name", name));
    }
    return d;
  }
  // Embeds child into parent under the include name.
  static void embed(vq_session* h, vq_xml* parent, const char* include, vq_xml* child) {
    ASSERT_EQ(0, vqi_xml_addref(h, parent, include, VQ_XML_REF_EMBEDDED, child));
  }
  vq_xml* keep(vq_xml* d) {
    docs_.push_back(d);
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
  // The document's text read back, as a file of it would be.
  vq_xml* reread(vq_xml* d) {
    std::string text = text_of(d);
    vq_xml* back = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(h(), "f", text.data(), text.size(), 0, &back));
    return keep(back);
  }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (vq_hash_entry* e = store()->head; e; e = e->next) out.push_back((const char*)e->key);
    return out;
  }

  vqtest::TempDir dir_;
  std::string root_;
  vqtest::Session edit_;
  std::vector<vq_xml*> docs_;
};

// "\x01include\x01type\x02part" for one component.
std::string component(const std::string& include, const std::string& type, const std::string& part) {
  return "\x01" + include + "\x01" + type + "\x02" + part;
}

TEST_F(XmlSetAside, NewerPropertyDocumentIsSetAsideAndPutBack) {
  vq_xml* top = keep(make("Definition", "9.8", "Top"));
  vq_xml* props = make("Properties", "9.9");
  ASSERT_EQ(0, vqi_xml_addprop(h(), props, "Future", "yes"));
  embed(h(), top, "Properties", props);
  const std::string original = text_of(top);

  vq_xml* doc = reread(top);
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "/kb/locale/enusa.mrl", store(), doc));
  EXPECT_EQ(0, doc->include_count);
  EXPECT_STREQ("", vqi_xml_getprop(h(), doc, "Future"));  // the engine never sees it
  ASSERT_EQ(1u, store()->count);
  EXPECT_EQ("enusa" + component("Properties", "Properties", "_0000000000"), keys()[0]);

  // Read as "mrl" (or "tmd"), written by any of its names: the same file.
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "/other/dir/enusa.tmd", store(), doc));
  EXPECT_EQ(original, text_of(doc));
  // The store keeps the part: another write puts a copy back once more.
  EXPECT_EQ(1u, store()->count);
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "enusa", store(), doc));
  EXPECT_EQ(2, doc->include_count);
  // Another file's name puts nothing back.
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "enusa2.mrl", store(), doc));
  EXPECT_EQ(2, doc->include_count);
}

TEST_F(XmlSetAside, FileReadUnderALockAndWrittenBack) {
  vq_xml* top = keep(make("Definition", "9.8", "def"));
  vq_xml* props = make("Properties", "9.9");
  ASSERT_EQ(0, vqi_xml_addprop(h(), props, "Future", "yes"));
  embed(h(), top, "Properties", props);
  const std::string path = root_ + "/locale/def";
  ASSERT_EQ(0, vqi_xml_write(h(), 13, path.c_str(), VQ_XML_SCRAMBLED, top));

  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h(), &lock));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read_under_lock(h(), "def", VQ_XML_SCRAMBLED, lock, &doc));
  keep(doc);
  EXPECT_EQ(0, doc->include_count);
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc, "Edited", "1"));
  ASSERT_EQ(0, vqi_xml_write_locked(h(), VQ_XML_SCRAMBLED, 13, lock, doc));
  EXPECT_EQ(0, vqi_lock_release(h(), lock));

  // The file holds the newer part again, as the last include.
  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), path.c_str(), VQ_XML_SCRAMBLED, &back));
  keep(back);
  ASSERT_EQ(1, back->include_count);
  EXPECT_STREQ("9.9", back->includes[0].doc->version);
  EXPECT_STREQ("yes", vqi_xml_getprop(h(), back, "Future"));
  EXPECT_STREQ("1", vqi_xml_getprop(h(), back, "Edited"));

  // A top document newer than the engine: -705, and the lock is given back.
  vq_xml* newer = keep(make("Definition", "10.0"));
  ASSERT_EQ(0, vqi_xml_write(h(), 13, (root_ + "/locale/newer").c_str(), VQ_XML_SCRAMBLED, newer));
  vq_xml* got = nullptr;
  EXPECT_EQ(VQ_E_NEWER, vqi_xml_read_under_lock(h(), "newer", VQ_XML_SCRAMBLED, lock, &got));
  keep(got);
  EXPECT_EQ(0u, lock->locked);
  EXPECT_NE(std::string::npos, vqtest::last_error(h()).text.find("10.0"));
  EXPECT_EQ(0, vq_lock_free(h(), lock));
}

TEST_F(XmlSetAside, TopDocumentNewerThanTheEngine) {
  vq_xml* top = keep(make("Definition", "10.0"));
  embed(h(), top, "Properties", make("Properties", "11.0"));
  EXPECT_EQ(VQ_E_NEWER, vqi_xml_preserved_set_aside(h(), "x.mrl", store(), top));
  EXPECT_EQ(1, top->include_count);
  EXPECT_EQ(0u, store()->count);
}

TEST_F(XmlSetAside, OrdinalsAndNamesFindTheirPlaces) {
  // top
  //   Token "A" (Name "alpha")      -> newer part inside, found by name
  //   Token ""  (no Name)           -> ordinal 1, newer part inside
  //   Token ""  (Name empty)        -> ordinal 2, newer part inside
  //   Token newer (no Name)         -> ordinal 3, set aside itself
  //   Other newer (no Name)         -> ordinal 0 of its file type
  vq_xml* top = keep(make("Definition", "9.8"));
  vq_xml* alpha = make("Token", "9.8", "alpha");
  vq_xml* second = make("Token", "9.8");
  vq_xml* third = make("Token", "9.8", "");
  for (vq_xml* t : {alpha, second, third}) {
    vq_xml* p = make("Properties", "9.9");
    EXPECT_EQ(0, vqi_xml_addprop(h(), p, "Owner", "x"));
    embed(h(), t, "Properties", p);
    embed(h(), top, "Token", t);
  }
  embed(h(), top, "Token", make("Token", "12.1"));
  embed(h(), top, "Token", make("Other", "12.1"));
  vq_xml* doc = reread(top);

  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "def.mrl", store(), doc));
  EXPECT_EQ(3, doc->include_count);
  for (int i = 0; i < 3; i++) EXPECT_EQ(0, doc->includes[i].doc->include_count) << i;
  std::vector<std::string> k = keys();
  std::sort(k.begin(), k.end());
  std::vector<std::string> expected = {
      "def" + component("Token", "Other", "_0000000000"),
      "def" + component("Token", "Token", "_0000000001") + component("Properties", "Properties", "_0000000000"),
      "def" + component("Token", "Token", "_0000000002") + component("Properties", "Properties", "_0000000000"),
      "def" + component("Token", "Token", "_0000000003"),
      "def" + component("Token", "Token", "alpha") + component("Properties", "Properties", "_0000000000"),
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, k);

  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "def.mrl", store(), doc));
  // Every inner part is back inside its own token; the two newer tokens are
  // back as the last includes of the top document.
  ASSERT_EQ(5, doc->include_count);
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(1, doc->includes[i].doc->include_count) << i;
    EXPECT_STREQ("x", vqi_xml_getprop(h(), doc->includes[i].doc, "Owner"));
  }
  std::vector<std::string> tail = {doc->includes[3].doc->file_type, doc->includes[4].doc->file_type};
  std::sort(tail.begin(), tail.end());
  EXPECT_EQ((std::vector<std::string>{"Other", "Token"}), tail);
}

TEST_F(XmlSetAside, EarlierSiblingSetAsideDoesNotMoveTheOrdinal) {
  // [Token newer, Token with a newer part]: when the first is gone, the
  // second's part still finds it.
  vq_xml* top = keep(make("Definition", "9.8"));
  embed(h(), top, "Token", make("Token", "10.1"));
  vq_xml* token = make("Token", "9.8");
  vq_xml* p = make("Properties", "9.9");
  ASSERT_EQ(0, vqi_xml_addprop(h(), p, "Owner", "x"));
  embed(h(), token, "Properties", p);
  embed(h(), top, "Token", token);
  vq_xml* doc = reread(top);
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "s.mrl", store(), doc));
  ASSERT_EQ(1, doc->include_count);
  ASSERT_EQ(0, doc->includes[0].doc->include_count);
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "s.mrl", store(), doc));
  ASSERT_EQ(2, doc->include_count);
  EXPECT_STREQ("x", vqi_xml_getprop(h(), doc->includes[0].doc, "Owner"));
  EXPECT_STREQ("10.1", doc->includes[1].doc->version);
  // With the newer token back after it, the kept token is still found.
  vqx_xml_free(h(), vqi_xml_ref_detach(doc->includes[0].doc, 0));
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "s.mrl", store(), doc));
  ASSERT_EQ(3, doc->include_count);
  EXPECT_STREQ("x", vqi_xml_getprop(h(), doc->includes[0].doc, "Owner"));
}

TEST_F(XmlSetAside, PartWithoutItsParentStaysInTheStore) {
  vq_xml* top = keep(make("Definition", "9.8"));
  vq_xml* token = make("Token", "9.8", "t1");
  embed(h(), token, "Properties", make("Properties", "9.9"));
  embed(h(), top, "Token", token);
  vq_xml* doc = reread(top);
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "d.mrl", store(), doc));
  // The token is renamed before the write: its part has no place any more.
  ASSERT_EQ(0, vqi_xml_setprop(h(), doc->includes[0].doc, "Name", "t2"));
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "d.mrl", store(), doc));
  EXPECT_EQ(0, doc->includes[0].doc->include_count);
  EXPECT_EQ(1u, store()->count);
}

TEST_F(XmlSetAside, ReadingAgainReplacesTheParts) {
  vq_xml* first = keep(make("Definition", "9.8"));
  embed(h(), first, "Properties", make("Properties", "9.9"));
  embed(h(), first, "Properties", make("Properties", "10.0"));
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "a.mrl", store(), reread(first)));
  ASSERT_EQ(2u, store()->count);  // ordinals 0 and 1
  vq_xml* other = keep(make("Definition", "9.8"));
  embed(h(), other, "Properties", make("Properties", "9.9"));
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "b.mrl", store(), reread(other)));
  ASSERT_EQ(3u, store()->count);

  // The reader's order: drop the file's old parts, then set the new aside.
  vq_xml* second = keep(make("Definition", "9.8"));
  vq_xml* props = make("Properties", "9.9");
  ASSERT_EQ(0, vqi_xml_addprop(h(), props, "Round", "2"));
  embed(h(), second, "Properties", props);
  ASSERT_EQ(0, vqi_xml_preserved_drop(h(), "dir/a.mrl", store()));
  ASSERT_EQ(1u, store()->count);  // b.mrl's part stays
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "a.mrl", store(), reread(second)));
  ASSERT_EQ(2u, store()->count);
  vq_xml* target = keep(make("Definition", "9.8"));
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "a.mrl", store(), target));
  ASSERT_EQ(1, target->include_count);
  EXPECT_STREQ("2", vqi_xml_getprop(h(), target, "Round"));
}

TEST_F(XmlSetAside, NamedReferencesAndUnkeyableIncludesStay) {
  vq_xml* top = keep(make("Definition", "9.8"));
  ASSERT_EQ(0, vqi_xml_addref(h(), top, "Ref", VQ_XML_REF_NAMED, "other"));
  top->includes[0].doc = make("Properties", "9.9");  // as read from the file
  embed(h(), top, "Bad\x01Name", make("Properties", "9.9"));
  // A "Name" with a separator byte is named by its ordinal.
  vq_xml* odd = make("Token", "9.8", "a\x02" "b");
  embed(h(), odd, "Properties", make("Properties", "9.9"));
  embed(h(), top, "Token", odd);
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(h(), "r.mrl", store(), top));
  EXPECT_EQ(3, top->include_count);
  ASSERT_EQ(1u, store()->count);
  EXPECT_EQ("r" + component("Token", "Token", "_0000000000") +
                component("Properties", "Properties", "_0000000000"),
            keys()[0]);
  ASSERT_EQ(0, vqi_xml_preserved_put_back(h(), "r.mrl", store(), top));
  EXPECT_EQ(1, odd->include_count);
}

TEST_F(XmlSetAside, KeySplitAndParentFind) {
  char include[VQ_XML_NAME_SIZE], type[VQ_XML_NAME_SIZE];
  std::string key = "f.mrl" + component("A", "TA", "x") + component("B", "TB", "_0000000000");
  ASSERT_EQ(0, vqi_xml_preserved_key_split(key.c_str(), include, type));
  EXPECT_STREQ("B", include);
  EXPECT_STREQ("TB", type);
  EXPECT_EQ(-1, vqi_xml_preserved_key_split("f.mrl", include, type));
  EXPECT_EQ(-1, vqi_xml_preserved_key_split("f.mrl\x01" "A", include, type));

  vq_xml* top = keep(make("Definition", "9.8"));
  vq_xml* a = make("TA", "9.8", "x");
  embed(h(), top, "A", a);
  EXPECT_EQ(a, vqi_xml_preserved_parent_find(top, key.c_str()));
  EXPECT_EQ(top, vqi_xml_preserved_parent_find(top, ("f.mrl" + component("A", "TA", "")).c_str()));
  // An empty part name matches any include of the name and type.
  EXPECT_EQ(a, vqi_xml_preserved_parent_find(
                   top, ("f.mrl" + component("A", "TA", "") + component("B", "TB", "y")).c_str()));
  EXPECT_EQ(nullptr, vqi_xml_preserved_parent_find(
                         top, ("f.mrl" + component("A", "TA", "z") + component("B", "TB", "y")).c_str()));
  EXPECT_EQ(nullptr, vqi_xml_preserved_parent_find(top, "f.mrl\x01broken"));
}

TEST(XmlSetAsideRuntime, RuntimeHandleKeepsNothing) {
  vqtest::TempDir dir;
  std::string home = vqtest::make_home(dir);
  vqtest::Session run;
  ASSERT_EQ(0, vq_init2(run.out(), home.c_str(), nullptr));
  vq_xml* top = nullptr;
  ASSERT_EQ(0, vqi_xml_create(run, "Definition", "9.8", &top));
  vq_xml* props = nullptr;
  ASSERT_EQ(0, vqi_xml_create(run, "Properties", "9.9", &props));
  ASSERT_EQ(0, vqi_xml_addref(run, top, "Properties", VQ_XML_REF_EMBEDDED, props));
  // A run-time handle has no store: the version is checked, nothing moves.
  EXPECT_EQ(0, vqi_xml_preserved_set_aside(run, "x.mrl", nullptr, top));
  EXPECT_EQ(1, top->include_count);
  EXPECT_EQ(0, vqi_xml_preserved_put_back(run, "x.mrl", nullptr, top));
  EXPECT_EQ(1, top->include_count);
  vqx_xml_free(run, top);
}

TEST(XmlSetAsideStore, CreateAndFree) {
  vqtest::TempDir dir;
  std::string home = vqtest::make_home(dir);
  vqtest::Session run;
  ASSERT_EQ(0, vq_init2(run.out(), home.c_str(), nullptr));
  vq_hash* store = nullptr;
  ASSERT_EQ(0, vqi_xml_preserved_store_create(run, &store));
  vq_xml* top = nullptr;
  ASSERT_EQ(0, vqi_xml_create(run, "Definition", "9.8", &top));
  // Thirty parts of one name share one place: more than a small block holds.
  for (int i = 0; i < 30; i++) {
    vq_xml* p = nullptr;
    ASSERT_EQ(0, vqi_xml_create(run, "Properties", "9.9", &p));
    ASSERT_EQ(0, vqi_xml_addprop(run, p, "Name", "same"));
    ASSERT_EQ(0, vqi_xml_addref(run, top, "Properties", VQ_XML_REF_EMBEDDED, p));
  }
  ASSERT_EQ(0, vqi_xml_preserved_set_aside(run, "x.mrl", store, top));
  ASSERT_EQ(1u, store->count);
  EXPECT_EQ(30, ((vq_ptrarray*)store->head->value)->count);
  EXPECT_EQ(0, top->include_count);
  vqi_xml_preserved_store_free(run, store);
  vqx_xml_free(run, top);
}

}  // namespace

// Data types: addressing, inherited lists and lookups on hand-built stores;
// the checks on names and token texts; then, on knowledge bases built from
// testdata/datatype/, loading, reading, editing, saving (own file and
// locale reference, the registry's short names, the locale file's lock),
// lock and is-locked, reload, delete, names that cannot become file names,
// and copying between two knowledge bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sysfileio.h"
#include "vq_test_env.h"
#include "vqi_datatype.h"
#include "vqi_encoding.h"
#include "vqi_fcreg.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_mrl.h"
#include "vqi_rc.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

constexpr int32_t kL1 = 800000, kEN = 29000, kENUSA = 29840;
constexpr uint32_t kNone = 0xFFFFFFFFu;

bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

std::string errors(vq_session* h) { return vqtest::error_texts(h); }

// ---------------------------------------------------------------------------
// Hand-built stores: three loaded locales L1 <- EN <- ENUSA put into a
// handle's knowledge base in place of its (empty) entry table.

class HandBuilt : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(run_.out(), home_.c_str(), root_.c_str()));
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(edit_.out(), root_.c_str()));
    build(run_);
    build(edit_);
  }
  void TearDown() override {
    unbuild(run_);
    unbuild(edit_);
  }

  // L1 owns Notes, Date, Text; EN owns Address, NAME; ENUSA owns Name,
  // Address. ENUSA is current.
  void build(vq_session* h) {
    vq_mrl_locale* entries = static_cast<vq_mrl_locale*>(calloc(3, sizeof(vq_mrl_locale)));
    const int32_t codes[] = {kL1, kEN, kENUSA};
    const char* isos[] = {"L1", "EN", "ENUSA"};
    const std::vector<std::vector<const char*>> names = {
        {"Notes", "Date", "Text"}, {"Address", "NAME"}, {"Name", "Address"}};
    for (int i = 0; i < 3; i++) {
      vq_mrl_locale& e = entries[i];
      e.code = codes[i];
      strcpy(e.iso_name, isos[i]);
      e.parent = i - 1;
      e.load_count = 1;
      vqi_datatype_store_init(&e.datatypes);
      for (const char* name : names[i]) {
        vq_datatype* dt = nullptr;
        ASSERT_EQ(0, vqi_datatype_append(h, &e.datatypes, &dt));
        strcpy(dt->name, name);
      }
    }
    saved_locales_ = h->mrl->locales;
    saved_count_ = h->mrl->locale_count;
    h->mrl->locales = entries;
    h->mrl->locale_count = 3;
    h->current_locale = kENUSA;
    ASSERT_EQ(0, vqi_datatype_inherited_list_build(h, &entries[1]));
    ASSERT_EQ(0, vqi_datatype_inherited_list_build(h, &entries[2]));
  }
  void unbuild(vq_session* h) {
    if (!h || !h->mrl || h->mrl->locales == saved_locales_) return;
    for (uint32_t i = 0; i < h->mrl->locale_count; i++)
      vqi_datatype_store_free(h, &h->mrl->locales[i].datatypes);
    free(h->mrl->locales);
    h->mrl->locales = saved_locales_;
    h->mrl->locale_count = saved_count_;
    h->current_locale = -1;
  }
  static vq_mrl_locale* at(vq_session* h, int i) { return &h->mrl->locales[i]; }
  static std::string name_of(vq_session* h, uint32_t index) {
    vq_datatype* dt = nullptr;
    int rc = vqi_datatype_resolve(h, at(h, 2), index, &dt, nullptr);
    return rc == 0 ? dt->name : "rc " + std::to_string(rc);
  }

  TempDir dir_;
  std::string root_, home_;
  Session run_, edit_;
  vq_mrl_locale* saved_locales_ = nullptr;
  uint32_t saved_count_ = 0;
};

TEST_F(HandBuilt, RunTimeHandleSeesOwnThenInherited) {
  // EN's "Address" is hidden by ENUSA's own; "NAME" differs from "Name" in
  // case only and is listed; then what EN inherits from L1.
  const vq_datatype_store& s = at(run_, 2)->datatypes;
  EXPECT_EQ(2u, s.own_count);
  ASSERT_EQ(4u, s.inherited_count);
  EXPECT_EQ(1u, s.inherited[0].locale_index);
  EXPECT_EQ(1u, s.inherited[0].position);
  struct Case {
    uint32_t index;
    const char* name;
  } cases[] = {{0, "Name"}, {1, "Address"}, {2, "NAME"}, {3, "Notes"}, {4, "Date"}, {5, "Text"}};
  for (const Case& c : cases) EXPECT_EQ(c.name, name_of(run_, c.index)) << c.index;

  vq_mrl_locale* owner = nullptr;
  vq_datatype* dt = nullptr;
  ASSERT_EQ(0, vqi_datatype_resolve(run_, at(run_, 2), 3, &dt, &owner));
  EXPECT_EQ(at(run_, 0), owner);

  uint32_t before = vqtest::error_count(run_);
  EXPECT_EQ(VQ_E_RANGE, vqi_datatype_resolve(run_, at(run_, 2), kNone, &dt, nullptr));
  EXPECT_EQ(before, vqtest::error_count(run_));  // -1: nothing recorded
  EXPECT_EQ(VQ_E_RANGE, vqi_datatype_resolve(run_, at(run_, 2), 6, &dt, nullptr));
  EXPECT_NE(std::string::npos, vqtest::last_error(run_).text.find("6 is out of range"));
}

TEST_F(HandBuilt, EditHandleAddressesAncestorsByParentSteps) {
  EXPECT_EQ(0u, at(edit_, 2)->datatypes.inherited_count);
  struct Case {
    uint32_t index;
    std::string expect;
  } cases[] = {
      {1, "Address"},
      {0x100, "Address"},  // EN's position 0
      {0x101, "NAME"},
      {0x202, "Text"},     // L1's position 2
      {2, "rc -800"},      // below 256, past the own data types
      {5, "rc -800"},
      {0x102, "rc -800"},  // EN has two
      {0x300, "rc -603"},  // no third ancestor
  };
  for (const Case& c : cases) EXPECT_EQ(c.expect, name_of(edit_, c.index)) << c.index;
}

TEST_F(HandBuilt, LookupByNameIgnoresCase) {
  struct Case {
    const char* name;
    uint32_t run_index;
    uint32_t edit_index;
  } cases[] = {
      {"name", 0, 0},        // the own one wins over EN's "NAME"
      {"ADDRESS", 1, 1},
      {"notes", 3, 0x200},
      {"Text", 5, 0x202},
      {"Zip", kNone, kNone},
      {"Name ", kNone, kNone},  // not trimmed
      {"", kNone, kNone},
  };
  for (const Case& c : cases) {
    for (vq_session* h : {run_.get(), edit_.get()}) {
      uint32_t index = 7;
      int rc = vqi_datatype_index_get_by_name(h, kENUSA, c.name, &index);
      uint32_t expect = h == run_.get() ? c.run_index : c.edit_index;
      EXPECT_EQ(expect == kNone ? VQ_E_NO_NAME : 0, rc) << c.name;
      EXPECT_EQ(expect, index) << c.name;
    }
  }
  vq_datatype* dt = nullptr;
  ASSERT_EQ(0, vqi_datatype_find_by_name(edit_, at(edit_, 2), "date", &dt));
  EXPECT_STREQ("Date", dt->name);
  EXPECT_EQ(VQ_E_NO_NAME, vqi_datatype_find_by_name(edit_, at(edit_, 2), "Zip", &dt));
  EXPECT_NE(std::string::npos, vqtest::last_error(edit_).text.find("\"Zip\""));
}

TEST_F(HandBuilt, NameAndTokenChecks) {
  struct NameCase {
    const char* name;
    int rc;
  } names[] = {{"Email", 0},
               {"", VQ_E_ARG},
               {"address", VQ_E_DT_IN_USE},  // own table, any case
               {"Notes", 0},                 // an ancestor's name may be used
               {"A,B", VQ_E_NO_NAME}};
  for (const NameCase& c : names)
    EXPECT_EQ(c.rc, vqi_datatype_name_validate(edit_, at(edit_, 2), c.name)) << c.name;

  vq_datatype* dt = &at(edit_, 2)->datatypes.own[0];
  for (const char* text : {"GIVEN", "FAMILY", "", ""}) {
    dt->tokens = static_cast<vq_datatype_token*>(
        realloc(dt->tokens, (dt->token_count + 1) * sizeof(vq_datatype_token)));
    dt->tokens[dt->token_count].index = dt->token_count;
    strcpy(dt->tokens[dt->token_count].text, text);
    dt->token_count++;
  }
  struct TokenCase {
    const vq_datatype* dt;
    const vq_datatype_token* token;
    const char* text;
    int rc;
  } tokens[] = {
      {dt, &dt->tokens[0], "given", 0},             // itself
      {dt, &dt->tokens[1], "given", VQ_E_DT_IN_USE},
      {dt, &dt->tokens[2], "", 0},                  // empty texts are no duplicates
      {dt, nullptr, "MIDDLE", 0},
      {dt, nullptr, "A,B", VQ_E_NO_NAME},
      {nullptr, nullptr, "GIVEN", 0},
      {nullptr, nullptr, "x,y", VQ_E_NO_NAME},
  };
  for (const TokenCase& c : tokens)
    EXPECT_EQ(c.rc, vqi_datatype_token_validate(edit_, c.dt, c.token, c.text)) << c.text;
  EXPECT_NE(std::string::npos, vqtest::last_error(edit_).text.find("UKNOWN"));
}

// ---------------------------------------------------------------------------
// Knowledge bases built from testdata/datatype/: L1, EN (Address, Notes,
// phone), ENUSA referring to the files of Name, Address and Phone.

const char kMeta2008[] =
    "name=Test Knowledge Base\n"
    "description=Contact Information - CI - 2008A\n"
    "version=2\nrevision=1\nbuild=369\ndate=2013\nexpires=2099\n";

class DatatypeKb : public ::testing::Test {
 protected:
  void SetUp() override { make(vqtest::kValidMeta); }

  void make(const char* meta) {
    root_ = vqtest::make_root(dir_, "kb", meta);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    for (const char* f : {"enusa.dat.Name.loc", "enusa.dat.Address.loc", "enusa.dat.Phone.loc",
                          "l1.loc", "en.loc", "enusa.loc"})
      install(f, f);
  }
  // Writes testdata/datatype/<source>.xml scrambled as locale/<target>.mrl.
  // The named references of a locale document are read through the search
  // path (with the top document's flags: its name complete), so the plain
  // data-type documents stand beside it under their bare names while it is
  // read.
  void install(const std::string& source, const std::string& target) {
    const char* plain[] = {"enusa.dat.Name.loc", "enusa.dat.Address.loc", "enusa.dat.Phone.loc"};
    for (const char* f : plain)
      dir_.write("kb/locale/" + std::string(f),
                 vqtest::read_file(vqtest::testdata("datatype/" + std::string(f) + ".xml")));
    std::string path = vqtest::testdata("datatype/" + source + ".xml");
    std::string out = locale_path(target) + ".mrl";
    vqtest::install_scrambled(h_, path, out);
    for (const char* f : plain) np_fio_delete(locale_path(f).c_str());
  }
  std::string locale_path(const std::string& name) const { return root_ + "/locale/" + name; }

  vq_session* edit(Session& s) {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), root_.c_str()));
    return s.get();
  }
  vq_session* edit_loaded(Session& s) {
    vq_session* e = edit(s);
    EXPECT_EQ(0, vq_mrl_locale_load(e, kENUSA, VQ_LOCALE_LOAD_ALL));
    return e;
  }

  // The reference names of the "Datatype" includes of the ENUSA locale
  // file as it is on disk.
  std::vector<std::string> locale_refs() {
    std::vector<std::string> refs;
    vq_xml* doc = nullptr;
    std::string path = locale_path("enusa.loc");
    EXPECT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_SCRAMBLED, &doc));
    for (int32_t i = 0; doc && i < doc->include_count; i++)
      if (strcmp(doc->includes[i].name, "Datatype") == 0)
        refs.push_back(doc->includes[i].ref_name ? doc->includes[i].ref_name : "(embedded)");
    vqx_xml_free(h_, doc);
    return refs;
  }

  // Every file under the root, relative to it, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root_))
      out.push_back(std::filesystem::relative(f.path(), root_).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static uint32_t index_of(vq_session* h, const char* name) {
    uint32_t index = kNone;
    vq_datatype_index_get_by_name(h, name, &index);
    return index;
  }
  static std::string name(vq_session* h, uint32_t index) {
    char buffer[320] = "";
    int rc = vq_datatype_name_get_by_index(h, index, buffer);
    return rc == 0 ? buffer : "rc " + std::to_string(rc);
  }
  static std::string tokens(vq_session* h, uint32_t index) {
    uint32_t count = 0;
    if (vq_datatype_token_count_get(h, index, &count) != 0) return "?";
    std::string out;
    for (uint32_t t = 0; t < count; t++) {
      char text[1028] = "";
      vq_datatype_token_value_get(h, index, t, text);
      if (t) out += "|";
      out += text;
    }
    return out;
  }

  TempDir dir_;
  std::string root_, home_;
  Session h_;
};

TEST_F(DatatypeKb, LoadsOwnAndInheritedDataTypes) {
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_datatype_count_get(h_, &count));
  EXPECT_EQ(5u, count);  // Name, Address, Phone, then EN's Notes and phone
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(h_, kENUSA, &count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(h_, kEN, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_count_get_by_locale(h_, 35250, &count));

  const char* order[] = {"Name", "Address", "Phone", "Notes", "phone"};
  for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(order[i], name(h_, i));
  EXPECT_EQ(2u, index_of(h_, "PHONE"));
  EXPECT_EQ(3u, index_of(h_, "notes"));
  EXPECT_EQ(kNone, index_of(h_, "Phone "));
  EXPECT_EQ(VQ_E_NO_NAME, vq_datatype_index_get_by_name(h_, "Fax", &count));

  EXPECT_EQ("Name Prefix|Given Name|Middle Name|Family Name|Name Suffix|Name Appendage",
            tokens(h_, 0));
  char text[1028];
  ASSERT_EQ(0, vq_datatype_example_get(h_, 0, text));
  EXPECT_STREQ("Mr. John Q. Public, Jr.", text);
  ASSERT_EQ(0, vq_datatype_owner_get(h_, 0, text));
  EXPECT_STREQ("Contact Data Team", text);  // the "9.0" property
  vq_xml* comments = nullptr;
  ASSERT_EQ(0, vq_datatype_comments_get(h_, 0, &comments));
  ASSERT_NE(nullptr, comments);
  EXPECT_EQ(1, comments->data_length);
  ASSERT_EQ(0, vq_datatype_comments_get(h_, 2, &comments));
  EXPECT_EQ(nullptr, comments);
  uint32_t flag = 7;
  ASSERT_EQ(0, vq_datatype_editable_flag_get(h_, 2, &flag));
  EXPECT_EQ(0u, flag);  // Phone: "N"
  EXPECT_EQ(VQ_E_RANGE, vq_datatype_token_value_get(h_, 2, 5, text));
  EXPECT_EQ(VQ_E_RANGE, vq_datatype_name_get_by_index(h_, 5, text));
  EXPECT_EQ(VQ_E_RANGE, vq_datatype_name_get_by_index(h_, kNone, text));
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_entry_find(h_, kENUSA, &entry));
  for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(1u, entry->datatypes.own[i].stored) << i;
}

TEST_F(DatatypeKb, ModesOfTheCalls) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t count = 0, index = 0;
  EXPECT_EQ(VQ_E_EDIT_HANDLE, vq_datatype_count_get(e, &count));
  EXPECT_EQ(0, vq_datatype_count_get_by_locale(e, kENUSA, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(0x101u, index_of(e, "Notes"));  // EN's position 1
  EXPECT_EQ("Notes", name(e, 0x101));
  EXPECT_EQ("rc -800", name(e, 5));

  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_datatype_add(h_, "Email", &index));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_datatype_token_add(h_, 0, &index));
  // Unload runs on both kinds of handle; the other indexes stay.
  EXPECT_EQ(0, vq_datatype_unload(h_, 1));
  EXPECT_EQ("", name(h_, 1));
  EXPECT_EQ("Phone", name(h_, 2));
  EXPECT_EQ(2u, index_of(h_, "Phone"));
  EXPECT_EQ(kNone, index_of(h_, "Address"));  // EN's stays hidden at run time
}

// Without a current locale every call fails with -707 and changes nothing.
TEST(DatatypeNoLocale, CallsNeedACurrentLocale) {
  TempDir dir;
  std::string root = vqtest::make_root(dir);
  std::string home = dir.write("bin/libtamsl98.so", "");
  Session run, edit;
  ASSERT_EQ(0, vq_init2(run.out(), home.c_str(), nullptr));
  {
    EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  }
  uint32_t n = 0;
  char text[1028];
  vq_lock* lock = nullptr;
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_count_get(run, &n));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_name_get_by_index(run, 0, text));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_index_get_by_name(run, "Name", &n));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_add(edit, "Name", &n));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_save(edit, 0, &lock));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_delete(edit, 0));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_datatype_reload(edit, 0, &n));
  EXPECT_EQ(nullptr, lock);
}

TEST_F(DatatypeKb, AddCopyAndRename) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t index = 9, count = 0;
  EXPECT_EQ(0, vq_datatype_add(e, "  Email  ", &index));
  EXPECT_EQ(3u, index);
  EXPECT_EQ("Email", name(e, 3));
  struct Case {
    const char* name;
    int rc;
  } refused[] = {{"EMAIL", VQ_E_DT_IN_USE}, {"A,B", VQ_E_NO_NAME}, {"", VQ_E_ARG}, {"   ", VQ_E_ARG}};
  for (const Case& c : refused) {
    EXPECT_EQ(c.rc, vq_datatype_add(e, c.name, &index)) << c.name;
    EXPECT_EQ(kNone, index);
  }
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(e, kENUSA, &count));
  EXPECT_EQ(4u, count);

  // A copy of an ancestor's data type becomes an own one, stored 0.
  ASSERT_EQ(0, vq_datatype_copy(e, "notes", "Remarks", &index));
  EXPECT_EQ(4u, index);
  EXPECT_EQ("TEXT", tokens(e, 4));
  uint32_t flag = 0;
  ASSERT_EQ(0, vq_datatype_editable_flag_get(e, 4, &flag));
  EXPECT_EQ(1u, flag);  // EN's Notes is not editable; the copy is
  ASSERT_EQ(0, vq_datatype_copy(e, "Name", "Person", &index));
  EXPECT_EQ(tokens(e, 0), tokens(e, 5));
  vq_xml* comments = nullptr;
  ASSERT_EQ(0, vq_datatype_comments_get(e, 5, &comments));
  EXPECT_EQ(nullptr, comments);  // comments are not copied
  // Failed copies leave the locale as it was.
  EXPECT_EQ(VQ_E_NO_NAME, vq_datatype_copy(e, "Fax", "Telefax", &index));
  EXPECT_EQ(kNone, index);
  EXPECT_EQ(VQ_E_NO_NAME, vq_datatype_copy(e, "Phone", "Tel,Fax", &index));
  EXPECT_EQ(VQ_E_ARG, vq_datatype_copy(e, "", "X", &index));
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(e, kENUSA, &count));
  EXPECT_EQ(6u, count);

  EXPECT_EQ(VQ_E_DT_IN_USE, vq_datatype_name_set(e, 0, "Name"));  // its own name
  EXPECT_EQ(VQ_E_DT_IN_USE, vq_datatype_name_set(e, 0, "phone"));
  EXPECT_EQ(0, vq_datatype_name_set(e, 0, " Full Name "));
  EXPECT_EQ("Full Name", name(e, 0));

  char text[1028];
  ASSERT_EQ(0, vq_datatype_example_set(e, 3, "jane@example.com"));
  ASSERT_EQ(0, vq_datatype_owner_set(e, 3, "Mail Team"));
  ASSERT_EQ(0, vq_datatype_example_get(e, 3, text));
  EXPECT_STREQ("jane@example.com", text);
  ASSERT_EQ(0, vq_datatype_owner_get(e, 3, text));
  EXPECT_STREQ("Mail Team", text);
}

TEST_F(DatatypeKb, TokensAddDeleteAndSet) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t dt = 0, t = 0;
  ASSERT_EQ(0, vq_datatype_add(e, "Email", &dt));
  for (uint32_t i = 0; i < VQ_DATATYPE_TOKEN_MAX; i++) {
    ASSERT_EQ(0, vq_datatype_token_add(e, dt, &t));
    ASSERT_EQ(i, t);
    ASSERT_EQ(0, vq_datatype_token_value_set(e, dt, t, ("P" + std::to_string(i)).c_str()));
  }
  EXPECT_EQ(VQ_E_CONTENT, vq_datatype_token_add(e, dt, &t));  // the 33rd
  EXPECT_EQ(kNone, t);
  EXPECT_NE(std::string::npos, errors(e).find("32"));

  // Deleting renumbers the tokens after the deleted one.
  ASSERT_EQ(0, vq_datatype_token_delete(e, dt, 1));
  EXPECT_EQ(VQ_E_RANGE, vq_datatype_token_delete(e, dt, 31));  // equal to the count
  vq_datatype* rec = nullptr;
  ASSERT_EQ(0, vqi_datatype_get(e, dt, &rec));
  ASSERT_EQ(31u, rec->token_count);
  for (uint32_t i = 0; i < rec->token_count; i++) EXPECT_EQ(i, rec->tokens[i].index);
  EXPECT_STREQ("P2", rec->tokens[1].text);
  while (rec->token_count > 1) ASSERT_EQ(0, vq_datatype_token_delete(e, dt, 0));
  ASSERT_EQ(0, vq_datatype_token_delete(e, dt, 0));
  EXPECT_EQ("", tokens(e, dt));
  ASSERT_EQ(0, vq_datatype_token_add(e, dt, &t));
  ASSERT_EQ(0, vq_datatype_token_add(e, dt, &t));
  ASSERT_EQ(0, vq_datatype_token_value_set(e, dt, 0, " Mailbox "));

  // Refused texts are not stored.
  struct Case {
    const char* text;
    int rc;
  } cases[] = {{"mailbox", VQ_E_DT_IN_USE}, {"Host,Domain", VQ_E_NO_NAME}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.rc, vq_datatype_token_value_set(e, dt, 1, c.text)) << c.text;
    EXPECT_EQ("Mailbox|", tokens(e, dt)) << c.text;
  }
  EXPECT_EQ(VQ_E_RANGE, vq_datatype_token_value_set(e, dt, 2, "Domain"));
  EXPECT_EQ(0, vq_datatype_token_value_set(e, dt, 1, "Domain"));
  EXPECT_EQ("Mailbox|Domain", tokens(e, dt));
}

TEST_F(DatatypeKb, ChecksWithoutChange) {
  Session s;
  vq_session* e = edit_loaded(s);
  const std::string eighty(80, 'n');
  struct Case {
    std::string text;
    int name_rc;
    int token_rc;  // checked against Name's tokens
  } cases[] = {
      {"Email", 0, 0},
      {eighty, 0, 0},
      {eighty + "n", VQ_E_NAME_TOO_LONG, VQ_E_NAME_TOO_LONG},
      {"   ", VQ_E_NAME_EMPTY, 0},
      {"", VQ_E_NAME_EMPTY, VQ_E_NAME_EMPTY},
      {"address", VQ_E_DT_IN_USE, 0},
      {"given name", 0, VQ_E_DT_IN_USE},
      {"a,b", VQ_E_NO_NAME, VQ_E_NO_NAME},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name_rc, vq_datatype_name_check(e, c.text.c_str())) << c.text;
    EXPECT_EQ(c.token_rc, vq_datatype_token_value_check(e, 0, c.text.c_str())) << c.text;
  }
  EXPECT_EQ(0, vq_datatype_token_value_check(e, kNone, "given name"));
  EXPECT_EQ(VQ_E_NO_NAME, vq_datatype_token_value_check(e, kNone, "a,b"));
  EXPECT_NE(std::string::npos, errors(e).find("UKNOWN"));
  // Nothing changed.
  EXPECT_EQ("Name Prefix|Given Name|Middle Name|Family Name|Name Suffix|Name Appendage",
            tokens(e, 0));
}

TEST_F(DatatypeKb, CommentsAndUnload) {
  Session s;
  vq_session* e = edit_loaded(s);
  vq_xml* empty = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Comments", "1.0", &empty));
  ASSERT_EQ(0, vq_datatype_comments_set(e, 0, empty));  // no records: none, the caller keeps it
  vq_xml* got = nullptr;
  ASSERT_EQ(0, vq_datatype_comments_get(e, 0, &got));
  EXPECT_EQ(nullptr, got);
  ASSERT_EQ(0, vqi_xml_addrec(e, empty, "1", "a note", nullptr));
  ASSERT_EQ(0, vq_datatype_comments_set(e, 2, empty));  // now the data type's
  ASSERT_EQ(0, vq_datatype_comments_get(e, 2, &got));
  EXPECT_EQ(empty, got);

  ASSERT_EQ(0, vq_datatype_unload(e, 2));
  EXPECT_EQ("", name(e, 2));
  ASSERT_EQ(0, vq_datatype_comments_get(e, 2, &got));
  EXPECT_EQ(nullptr, got);
  EXPECT_EQ("", tokens(e, 2));
  EXPECT_EQ("Address", name(e, 1));
  EXPECT_EQ(1u, index_of(e, "Address"));
  EXPECT_EQ(0x102u, index_of(e, "phone"));  // the unloaded Phone no longer hides EN's
}

TEST_F(DatatypeKb, SaveWritesTheFileAndTheReference) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t dt = 0, t = 0;
  ASSERT_EQ(0, vq_datatype_add(e, "Email", &dt));
  ASSERT_EQ(0, vq_datatype_token_add(e, dt, &t));
  ASSERT_EQ(0, vq_datatype_token_value_set(e, dt, t, "Mailbox"));
  ASSERT_EQ(0, vq_datatype_owner_set(e, dt, "Mail Team"));

  // The locale writer's data-type step writes no reference for a data
  // type that was never saved.
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_current_get(e, &entry));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vqi_datatypes_write(e, entry, 0x11, 0x31, doc));
  EXPECT_EQ(3, doc->include_count);
  vqx_xml_free(e, doc);

  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_datatype_save(e, dt, &lock)) << errors(e);
  ASSERT_NE(nullptr, lock);
  EXPECT_TRUE(exists(locale_path("enusa.dat.Email.loc.mrl")));
  EXPECT_FALSE(exists(locale_path("enusa.loc.mrl.lck")));  // the locale lock is given back
  EXPECT_TRUE(exists(locale_path("enusa.dat.Email.loc.mrl.lck")));  // the caller's
  EXPECT_EQ((std::vector<std::string>{"enusa.dat.Name.loc", "enusa.dat.Address.loc",
                                      "enusa.dat.Phone.loc", "enusa.dat.Email.loc"}),
            locale_refs());
  // Saving again adds no second reference.
  ASSERT_EQ(0, vq_datatype_save(e, dt, &lock));
  EXPECT_EQ(4u, locale_refs().size());
  EXPECT_EQ(0, vq_datatype_unlock(e, &lock));
  EXPECT_FALSE(exists(locale_path("enusa.dat.Email.loc.mrl.lck")));
  vq_lock_free(e, lock);

  // A fresh handle loads what was saved.
  Session fresh;
  ASSERT_EQ(0, vq_init2(fresh.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_mrl_locale_load(fresh, kENUSA, VQ_LOCALE_LOAD_ALL));
  uint32_t index = index_of(fresh, "email");
  ASSERT_EQ(3u, index);
  EXPECT_EQ("Mailbox", tokens(fresh, index));
  char owner[1028];
  ASSERT_EQ(0, vq_datatype_owner_get(fresh, index, owner));
  EXPECT_STREQ("Mail Team", owner);
}

// Product 1, release 2008A registers ENUSA's Phone as "P00".
class DatatypeKb2008 : public DatatypeKb {
 protected:
  void SetUp() override { make(kMeta2008); }
};

TEST_F(DatatypeKb2008, SaveUsesTheRegistryName) {
  Session s;
  vq_session* e = edit_loaded(s);
  vq_datatype* rec = nullptr;
  ASSERT_EQ(0, vqi_datatype_get(e, 2, &rec));
  char file[VQ_DATATYPE_FILE_NAME_SIZE];
  ASSERT_EQ(0, vqi_datatype_file_name_get(e, kENUSA, rec, file, sizeof file));
  EXPECT_STREQ("enusaP00.loc", file);
  ASSERT_EQ(0, vqi_datatype_get(e, 1, &rec));
  ASSERT_EQ(0, vqi_datatype_file_name_get(e, kENUSA, rec, file, sizeof file));
  EXPECT_STREQ("enusa.dat.Address.loc", file);  // not registered in 2008A

  // The saved data type is written under the release's name, in the place
  // of its old entry; the others keep the entries the file has.
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_datatype_save(e, 2, &lock)) << errors(e);
  vq_lock_free(e, lock);
  EXPECT_TRUE(exists(locale_path("enusaP00.loc.mrl")));
  EXPECT_EQ((std::vector<std::string>{"enusa.dat.Name.loc", "enusa.dat.Address.loc", "enusaP00.loc"}),
            locale_refs());
  Session fresh;
  ASSERT_EQ(0, vq_init2(fresh.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_mrl_locale_load(fresh, kENUSA, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ("Country Code|Area Code|Exchange|Line|Extension", tokens(fresh, 2));
}

TEST_F(DatatypeKb, SaveRefusesALockedLocaleFile) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t dt = 0;
  ASSERT_EQ(0, vq_datatype_add(e, "Email", &dt));
  // Another editor holds the locale file.
  Session other;
  vq_session* o = edit(other);
  vq_lock* held = nullptr;
  ASSERT_EQ(0, vq_lock_init(o, &held));
  ASSERT_EQ(0, vq_lock_create(o, locale_path("enusa.loc").c_str(), VQ_FILE_MRL, held, nullptr));
  std::string before = vqtest::read_file(locale_path("enusa.loc.mrl"));

  vq_lock* lock = nullptr;
  EXPECT_EQ(VQ_E_FILE_401, vq_datatype_save(e, dt, &lock));
  EXPECT_EQ(nullptr, lock);
  EXPECT_FALSE(exists(locale_path("enusa.dat.Email.loc.mrl")));
  EXPECT_EQ(before, vqtest::read_file(locale_path("enusa.loc.mrl")));
  vq_lock_free(o, held);
  ASSERT_EQ(0, vq_datatype_save(e, dt, &lock));
  vq_lock_free(e, lock);
}

TEST_F(DatatypeKb, NamesThatCannotBeFileNames) {
  install("enusa-bad-names.loc", "enusa.loc");
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t count = 0;
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(e, kENUSA, &count));
  ASSERT_EQ(3u, count);
  std::string before = vqtest::read_file(locale_path("enusa.loc.mrl"));
  const std::vector<std::string> files = listing();
  for (uint32_t i = 0; i < 3; i++) {
    vq_lock* lock = nullptr;
    EXPECT_EQ(VQ_E_ARG, vq_datatype_save(e, i, &lock)) << name(e, i);
    EXPECT_NE(std::string::npos, errors(e).find("cannot be part of a file name")) << errors(e);
    EXPECT_EQ(nullptr, lock);
    EXPECT_EQ(VQ_E_ARG, vq_datatype_delete(e, i));
    EXPECT_EQ(VQ_E_ARG, vq_datatype_lock(e, i, &lock));
  }
  EXPECT_EQ(before, vqtest::read_file(locale_path("enusa.loc.mrl")));
  EXPECT_EQ(files, listing());
  // A save changes only the saved data type's entry in the locale file:
  // renamed to a name that makes a file name, it goes through, its old
  // element goes and the others stay as the file holds them.
  ASSERT_EQ(0, vq_datatype_name_set(e, 0, "Zip Code"));
  vq_lock* lock = nullptr;
  EXPECT_EQ(0, vq_datatype_save(e, 0, &lock)) << errors(e);
  vq_lock_free(e, lock);
  EXPECT_TRUE(exists(locale_path("enusa.dat.Zip Code.loc.mrl")));
  Session fresh;
  vq_session* r = edit_loaded(fresh);
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(r, kENUSA, &count));
  ASSERT_EQ(3u, count);
  EXPECT_EQ("Zip Code", name(r, 0));
  EXPECT_EQ("Back\\Slash", name(r, 1));
  EXPECT_EQ("..", name(r, 2));
}

TEST_F(DatatypeKb, FilesMayHoldMoreThan32Tokens) {
  install("enusa-33-tokens.loc", "enusa.loc");
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t count = 0, t = 0;
  ASSERT_EQ(0, vq_datatype_token_count_get(e, 0, &count));
  EXPECT_EQ(33u, count);
  EXPECT_EQ(VQ_E_CONTENT, vq_datatype_token_add(e, 0, &t));
}

TEST_F(DatatypeKb, LockAndIsLocked) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t locked = 7;
  ASSERT_EQ(0, vq_datatype_is_locked(e, 2, &locked));
  EXPECT_EQ(0u, locked);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_datatype_lock(e, 2, &lock));
  ASSERT_NE(nullptr, lock);
  ASSERT_EQ(0, vq_datatype_is_locked(e, 2, &locked));
  EXPECT_EQ(1u, locked);  // held by this handle
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(0, vq_datatype_is_locked(h_, 2, &locked));
  EXPECT_EQ(1u, locked);  // seen by another handle too
  EXPECT_EQ(0, vq_datatype_unlock(e, &lock));
  ASSERT_EQ(0, vq_datatype_is_locked(e, 2, &locked));
  EXPECT_EQ(0u, locked);
  EXPECT_EQ(0, vq_datatype_unlock(e, &lock));  // holds nothing now: still 0
  vq_lock_free(e, lock);
  vq_lock* none = nullptr;
  EXPECT_EQ(0, vq_datatype_unlock(e, &none));

  // A data type that was never saved locks nothing.
  uint32_t dt = 0;
  ASSERT_EQ(0, vq_datatype_add(e, "Email", &dt));
  lock = nullptr;
  EXPECT_EQ(0, vq_datatype_lock(e, dt, &lock));
  EXPECT_EQ(nullptr, lock);
  ASSERT_EQ(0, vq_datatype_is_locked(e, dt, &locked));
  EXPECT_EQ(0u, locked);
}

TEST_F(DatatypeKb, ReloadReadsTheFileAgain) {
  Session s;
  vq_session* e = edit_loaded(s);
  ASSERT_EQ(0, vq_datatype_token_value_set(e, 2, 0, "Dialing Prefix"));
  ASSERT_EQ(0, vq_datatype_name_set(e, 2, "Telephone"));
  uint32_t on_disk = 0;
  ASSERT_EQ(0, vq_datatype_reload(e, 2, &on_disk));
  EXPECT_EQ(1u, on_disk);
  EXPECT_EQ("Phone", name(e, 2));
  EXPECT_EQ("Country Code|Area Code|Exchange|Line|Extension", tokens(e, 2));
  // Past the file's data types: nothing changes, the file was read.
  uint32_t dt = 0;
  ASSERT_EQ(0, vq_datatype_add(e, "Email", &dt));
  on_disk = 0;
  ASSERT_EQ(0, vq_datatype_reload(e, dt, &on_disk));
  EXPECT_EQ(1u, on_disk);
  EXPECT_EQ("Email", name(e, dt));
}

TEST_F(DatatypeKb, ReloadFailureLeavesTheDataTypeAsItWas) {
  Session s;
  vq_session* e = edit_loaded(s);
  // Address (index 1) is renamed; Name (index 0) takes the name "Address",
  // so reading index 0 back ("Name") works but reading index 1 back
  // ("Address") would clash with index 0.
  const std::string address = tokens(e, 1);
  ASSERT_EQ(0, vq_datatype_name_set(e, 1, "Street Address"));
  ASSERT_EQ(0, vq_datatype_name_set(e, 0, "Address"));
  uint32_t on_disk = 0;
  EXPECT_EQ(VQ_E_DT_IN_USE, vq_datatype_reload(e, 1, &on_disk));
  EXPECT_EQ(0u, on_disk);
  EXPECT_EQ("Street Address", name(e, 1));
  EXPECT_EQ(address, tokens(e, 1));
}

TEST_F(DatatypeKb, DeleteRemovesOnlyTheReference) {
  Session s;
  vq_session* e = edit_loaded(s);
  ASSERT_EQ(0, vq_datatype_delete(e, 1)) << errors(e);
  EXPECT_EQ((std::vector<std::string>{"enusa.dat.Name.loc", "enusa.dat.Phone.loc"}), locale_refs());
  EXPECT_TRUE(exists(locale_path("enusa.dat.Address.loc.mrl")));
  EXPECT_FALSE(exists(locale_path("enusa.loc.mrl.lck")));
  EXPECT_FALSE(exists(locale_path("enusa.dat.Address.loc.mrl.lck")));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(e, kENUSA, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ("Address", name(e, 1));
}

TEST_F(DatatypeKb, DeleteRemovesADataTypeThatStandsInTheLocaleFile) {
  // "Inline" stands in the locale file itself, not in a file of its own.
  {
    Session s;
    vq_session* e = edit_loaded(s);
    uint32_t index = kNone;
    ASSERT_EQ(0, vq_datatype_add(e, "Inline", &index));
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_read(e, locale_path("enusa.loc.mrl").c_str(),
                              VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE | VQ_XML_REFS_UNREAD, &doc));
    ASSERT_EQ(0, vq_datatype_write(e, doc, index));
    ASSERT_EQ(0, vqi_xml_write(e, VQ_ENCODING_UTF8, locale_path("enusa.loc").c_str(),
                               VQ_XML_SCRAMBLED, doc));
    vqx_xml_free(e, doc);
  }
  // Another process saves a new definition after this one loaded the
  // locale: the delete keeps it.
  Session s;
  vq_session* e = edit_loaded(s);
  ASSERT_EQ(0, vqtest::in_child([&] {
    Session s2;
    return vqtest::case_defn_add_saved(edit_loaded(s2), "Late Case") == 0 ? 0 : 1;
  }));
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_datatype_index_get_by_name(e, "Inline", &index));
  std::string before = vqtest::read_file(locale_path("enusa.loc.mrl"));
  ASSERT_EQ(0, vq_datatype_delete(e, index)) << errors(e);
  EXPECT_NE(before, vqtest::read_file(locale_path("enusa.loc.mrl")));
  EXPECT_EQ("Inline", name(e, index)) << "still in memory";

  // (The other's bare definition loads with warnings.)
  Session fresh;
  vq_session* r = edit(fresh);
  int loaded = vq_mrl_locale_load(r, kENUSA, VQ_LOCALE_LOAD_ALL);
  EXPECT_TRUE(loaded == 0 || loaded == VQ_W_PARTLY_LOADED) << loaded;
  uint32_t count = 0;
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(r, kENUSA, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(VQ_E_NO_NAME, vq_datatype_index_get_by_name(r, "Inline", &index));
  EXPECT_EQ((std::vector<std::string>{"enusa.dat.Name.loc", "enusa.dat.Address.loc", "enusa.dat.Phone.loc"}),
            locale_refs());
  EXPECT_NE(VQ_E_NO_NAME, vq_case_defn_index_get_by_name(r, "Late Case", &index))
      << "the other's definition is lost";
}

TEST_F(DatatypeKb, WriteEmbedsTheDocument) {
  Session s;
  vq_session* e = edit_loaded(s);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_datatype_write(e, doc, 0));
  ASSERT_EQ(1, doc->include_count);
  const vq_xml* dt = doc->includes[0].doc;
  ASSERT_NE(nullptr, dt);
  EXPECT_STREQ("Datatype", dt->file_type);
  EXPECT_STREQ("7.0", dt->version);
  EXPECT_STREQ("Name", vqi_xml_getprop(e, dt, "Name"));
  EXPECT_STREQ("Y", vqi_xml_getprop(e, dt, "Editable"));
  EXPECT_STREQ("Contact Data Team", vqi_xml_getprop(e, dt, "Owner"));
  EXPECT_NE(nullptr, vqi_xml_ref_doc_get(dt, "Comments"));
  EXPECT_EQ(6, dt->data_length);
  EXPECT_STREQ("Given Name", dt->records[1].value);
  // An unloaded data type writes nothing.
  ASSERT_EQ(0, vq_datatype_unload(e, 1));
  ASSERT_EQ(0, vq_datatype_write(e, doc, 1));
  EXPECT_EQ(1, doc->include_count);
  vqx_xml_free(e, doc);
}

TEST_F(DatatypeKb, BetweenTwoKnowledgeBases) {
  Session s;
  vq_session* e = edit_loaded(s);
  ASSERT_EQ(0, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  uint32_t result = 9;
  ASSERT_EQ(0, vq_datatype_zmei_compare(e, h_, 2, 2, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_datatype_zmei_compare(e, h_, 0, 0, nullptr, 0, &result));
  EXPECT_EQ(0u, result);  // same tokens, equal comments
  ASSERT_EQ(0, vq_datatype_zmei_compare(e, h_, 0, 2, nullptr, 0, &result));
  EXPECT_EQ(2u, result);
  ASSERT_EQ(0, vq_datatype_token_value_set(e, 2, 4, "ext"));
  ASSERT_EQ(0, vq_datatype_zmei_compare(e, h_, 2, 2, nullptr, 0, &result));
  EXPECT_EQ(2u, result);  // "ext" has no byte-equal token
  vq_xml* note = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Comments", "1.0", &note));
  ASSERT_EQ(0, vqi_xml_addrec(e, note, "1", "n", nullptr));
  ASSERT_EQ(0, vq_datatype_comments_set(e, 1, note));
  ASSERT_EQ(0, vq_datatype_zmei_compare(e, h_, 1, 1, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  EXPECT_EQ(VQ_E_ARG, vq_datatype_zmei_compare(e, nullptr, 1, 1, nullptr, 0, &result));

  uint32_t index = 0;
  ASSERT_EQ(0, vq_datatype_zmei_copy(e, h_, 0, "ignored", "Contact Name", nullptr, 0, &index));
  EXPECT_EQ(3u, index);
  EXPECT_EQ("Contact Name", name(e, 3));
  EXPECT_EQ(tokens(h_, 0), tokens(e, 3));
  vq_datatype* rec = nullptr;
  ASSERT_EQ(0, vqi_datatype_get(e, 3, &rec));
  EXPECT_EQ(0u, rec->stored);
  EXPECT_EQ(VQ_E_DT_IN_USE, vq_datatype_zmei_copy(e, h_, 0, "f", "phone", nullptr, 0, &index));

  // Replacing with the run-time handle's inherited Notes; with its Phone
  // the name would clash and the data type stays as it is.
  EXPECT_EQ(VQ_E_DT_IN_USE, vq_datatype_zmei_replace(e, h_, 3, 2, nullptr, 0));
  EXPECT_EQ("Contact Name", name(e, 3));
  ASSERT_EQ(0, vq_datatype_zmei_replace(e, h_, 3, 3, nullptr, 0));
  EXPECT_EQ("Notes", name(e, 3));
  EXPECT_EQ("TEXT", tokens(e, 3));
  char buf[1028];
  ASSERT_EQ(0, vq_datatype_zmei_objname_get(e, 0, buf));
  EXPECT_STREQ("Name", buf);
  ASSERT_EQ(0, vq_datatype_zmei_filename_get(e, 0x101, buf));
  EXPECT_STREQ("en.loc", buf);  // the locale that holds EN's Notes
  vq_zmei_item* dummy[1] = {nullptr};
  vq_zmei_item** arr = dummy;
  uint32_t sz = 5;
  ASSERT_EQ(0, vq_datatype_zmei_prereqs_get(e, 0, &arr, &sz));
  EXPECT_EQ(nullptr, arr);
  EXPECT_EQ(0u, sz);
  EXPECT_EQ(0, vq_datatype_zmei_prereqs_free(e, nullptr, 0));
}

}  // namespace

// Documents kept in the shared knowledge base outlive the handle that read
// them: a clone loads the locale (the "Name" data type carries comments)
// and closes; the source still reads the comments and unloads the locale.
TEST_F(DatatypeKb, CommentsOutliveTheHandleThatLoadedThem) {
  {
    Session clone;
    ASSERT_EQ(0, vq_clone(h_, clone.out()));
    ASSERT_EQ(0, vq_mrl_locale_load(clone, kENUSA, VQ_LOCALE_LOAD_ALL));
  }
  ASSERT_EQ(0, vq_locale_set(h_, kENUSA));
  uint32_t index = index_of(h_, "Name");
  ASSERT_NE(kNone, index);
  vq_xml* comments = nullptr;
  ASSERT_EQ(0, vq_datatype_comments_get(h_, index, &comments));
  ASSERT_NE(nullptr, comments);
  EXPECT_GT(comments->data_length, 0);
  EXPECT_EQ(0, vq_mrl_locale_unload(h_, kENUSA));
}

// On an edit handle a locale with more than 256 own data types cannot take
// an ancestor's address that collides with its own indexes, and an
// ancestor position past 255 has no address: both are refused with -800
// instead of naming the wrong data type.
TEST_F(HandBuilt, EditAddressesThatWouldNameTheWrongDataType) {
  vq_mrl_locale* en = at(edit_, 1);
  vq_mrl_locale* enusa = at(edit_, 2);
  for (int i = 0; i < 300; i++) {
    vq_datatype* dt = nullptr;
    ASSERT_EQ(0, vqi_datatype_append(edit_, &en->datatypes, &dt));
    snprintf(dt->name, sizeof dt->name, "EN %d", i);
    ASSERT_EQ(0, vqi_datatype_append(edit_, &enusa->datatypes, &dt));
    snprintf(dt->name, sizeof dt->name, "ENUSA %d", i);
  }
  uint32_t index = 0;
  // "EN 5" is EN's position 7: address 0x107 is below ENUSA's 302 own ones.
  EXPECT_EQ(-800, vqi_datatype_index_get_by_name(edit_, kENUSA, "EN 5", &index));
  EXPECT_EQ(0xFFFFFFFFu, index);
  // "EN 299" sits at EN's position 301: past 255.
  EXPECT_EQ(-800, vqi_datatype_index_get_by_name(edit_, kENUSA, "EN 299", &index));
  // An own data type is still found by its own index.
  EXPECT_EQ(0, vqi_datatype_index_get_by_name(edit_, kENUSA, "ENUSA 299", &index));
  EXPECT_EQ(301u, index);
}

// Finding definitions: counts, the run-time flat range of own and
// inherited definitions, edit-mode parent steps, the search by name (own
// before inherited, any case, loaded names on edit handles, unusable
// definitions), the inherited lists, rebase, the refusals of addresses that
// would name the wrong definition, and the run-time check.
#include <gtest/gtest.h>

#include <string>

#include "defn_fixture.h"
#include "vqi_error.h"

using namespace vqtest;

namespace {

constexpr uint32_t kCase = VQ_DEFN_CASE;

// The store set: L1 defines "Root Case"; EN defines seven case definitions
// ("Shared" and "Mixed Case" among them); ENUSA defines "Shared" (not
// surfaced) and "MIXED CASE".
class Lookup : public DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    install_defns("store");
  }
  vq_session* edit_loaded(Session& s, int32_t code = kENUSA) {
    vq_session* e = edit(s);
    EXPECT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, code, VQ_LOCALE_LOAD_ALL)) << errors(e);
    return e;
  }
  // Appends n own case definitions "D0" ... to the current locale of h.
  static void add_own(vq_session* h, uint32_t n) {
    vq_mrl_locale* entry = nullptr;
    ASSERT_EQ(0, vqi_locale_current_get(h, &entry));
    for (uint32_t i = 0; i < n; i++) {
      vq_defn* d = nullptr;
      ASSERT_EQ(0, vqi_defn_create(h, kCase, entry, &d));
      snprintf(d->name, sizeof d->name, "D%u", (unsigned)i);
      d->valid = 1;
    }
  }
};

}  // namespace

TEST_F(Lookup, RunTimeIndexesCountOwnThenInherited) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL)) << errors(h_);
  // Own first; then EN's own ones not overridden by name ("Shared" is;
  // "Mixed Case" is not, the comparison being case-sensitive); then EN's
  // inherited one from L1.
  EXPECT_EQ("Shared|MIXED CASE|Proper (Name)|Hidden|Broken|Newer|Incomplete|Mixed Case|Root Case",
            names(h_, kCase));
  uint32_t count = 0;
  EXPECT_EQ(0, vq_case_defn_count_get(h_, &count));
  EXPECT_EQ(9u, count);
  EXPECT_EQ(0, vq_case_defn_count_get_by_locale(h_, kENUSA, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_case_defn_count_get_by_locale(h_, kEN, &count));
  EXPECT_EQ(7u, count);
  EXPECT_EQ(0, vq_parse_defn_count_get(h_, &count));
  EXPECT_EQ(1u, count);

  // The holder of an inherited definition is the ancestor's entry.
  vq_defn* d = nullptr;
  vq_mrl_locale* holder = nullptr;
  ASSERT_EQ(0, vqi_defn_get_by_locale(h_, kCase, kENUSA, 8, &d, &holder));
  EXPECT_STREQ("Root Case", d->name);
  EXPECT_EQ(kL1, holder->code);
  EXPECT_EQ((uint32_t)kL1, d->locale_code);

  // Past the end: -800 with message 172 and the position in the inherited
  // list; -1: -800, nothing recorded.
  EXPECT_EQ(VQ_E_RANGE, vq_case_defn_unload(h_, 9));
  EXPECT_NE(std::string::npos, errors(h_).find("position 7 in locale 29840"));
  uint32_t before = error_count(h_);
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_get(h_, kCase, kNone, &d));
  EXPECT_EQ(before, error_count(h_));
}

TEST_F(Lookup, EditIndexesAddressAncestorsByParentSteps) {
  Session s;
  vq_session* e = edit_loaded(s);
  struct {
    uint32_t index;
    int rc;
    const char* name;     // the definition found
    const char* message;  // recorded text, or none
  } cases[] = {
      {0, 0, "Shared", nullptr},
      {2, VQ_E_RANGE, nullptr, "position 2 in locale 29840"},  // s = 0, not own
      {256 + 0, 0, "Proper (Name)", nullptr},
      {256 + 5, 0, "Shared", nullptr},  // EN's own, hidden at run time only
      {256 + 7, VQ_E_RANGE, nullptr, "position 7 in locale 29840"},
      {512 + 0, 0, "Root Case", nullptr},
      {768, VQ_E_RANGE, nullptr, nullptr},  // a climb past the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    vqi_session_error_reset(e);
    vq_defn* d = nullptr;
    EXPECT_EQ(c.rc, vqi_defn_get(e, kCase, c.index, &d));
    if (c.name) {
      ASSERT_NE(nullptr, d);
      EXPECT_STREQ(c.name, d->name);
    }
    if (c.message) {
      EXPECT_NE(std::string::npos, errors(e).find(c.message)) << errors(e);
    } else if (c.rc) {
      EXPECT_EQ(0u, error_count(e));
    }
  }
  // Counting is a run-time operation.
  uint32_t count = 9;
  EXPECT_EQ(VQ_E_EDIT_HANDLE, vq_case_defn_count_get(e, &count));
  EXPECT_EQ(0, vq_case_defn_count_get_by_locale(e, kENUSA, &count));
  EXPECT_EQ(2u, count);
}

TEST_F(Lookup, EditIndexBelowTheOwnCountIsAlwaysOwn) {
  Session s;
  vq_session* e = edit_loaded(s);
  add_own(e, 298);  // ENUSA now holds 300 own case definitions
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e, kCase, 260, &d));
  EXPECT_STREQ("D258", d->name);
  // An ancestor's definition whose address (256 + 0) would name own
  // definition 256 is refused rather than handed out.
  uint32_t index = 7;
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_index_get_by_name(e, kCase, "Proper (Name)", 2, &index));
  EXPECT_EQ(kNone, index);
  // L1's "Root Case" at 512 is above the own count and still found.
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "Root Case", 2, &index));
  EXPECT_EQ(512u, index);
  // The same rule for indexes held or rebased.
  // (An ancestor address 256 + 43 would collide with own 299 as well.)
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_edit_index_check(256, 300));
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_edit_index_check(299, 300));
  EXPECT_EQ(0, vqi_defn_edit_index_check(300, 300));
  EXPECT_EQ(0, vqi_defn_edit_index_check(255, 300));
  EXPECT_EQ(0, vqi_defn_edit_index_check(512, 300));
  EXPECT_EQ(0, vqi_defn_edit_index_check(kNone, 300));
}

TEST_F(Lookup, AncestorPositionAbove255CannotBeAddressed) {
  Session s;
  vq_session* e = edit(s);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kENUSA, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(0, vq_locale_set(e, kEN));
  add_own(e, 293);  // EN: 300 own, D292 at position 299
  ASSERT_EQ(0, vq_locale_set(e, kENUSA));
  uint32_t index = 0;
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "D0", 2, &index));
  EXPECT_EQ(256u + 7, index);
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_index_get_by_name(e, kCase, "D292", 2, &index));
  EXPECT_EQ(kNone, index);
}

TEST_F(Lookup, NameSearchOwnFirstAnyCaseAndUsable) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  struct {
    const char* name;
    uint32_t flags;
    int rc;
    uint32_t index;
    const char* message;
  } cases[] = {
      {"mixed case", 1, 0, 1, nullptr},              // own "MIXED CASE" before EN's
      {"PROPER (NAME)", 1, 0, 2, nullptr},           // first inherited
      {"Root Case", 1, 0, 8, nullptr},               // inherited through EN
      {"Shared", 1, VQ_E_NOT_SURFACED, kNone, "\"Shared\" is not surfaced"},  // no fallback
      {"Shared", 3, 0, 0, nullptr},
      {"Hidden", 1, VQ_E_NOT_SURFACED, kNone, nullptr},
      {"Broken", 3, 0, 4, nullptr},                  // not valid, flag 2 finds it
      {" Proper (Name)", 1, VQ_E_NO_NAME, kNone, "no definition named \" Proper (Name)\""},
      {"Nothing", 1, VQ_E_NO_NAME, kNone, "no definition named \"Nothing\""},
      {"", 1, VQ_E_NO_NAME, kNone, "name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(c.flags));
    vqi_session_error_reset(h_);
    uint32_t index = 77;
    EXPECT_EQ(c.rc, vqi_defn_index_get_by_name(h_, kCase, c.name, c.flags, &index));
    EXPECT_EQ(c.index, index);
    if (c.message) {
      EXPECT_NE(std::string::npos, errors(h_).find(c.message)) << errors(h_);
    }
  }
  // The export converts from the session encoding and refuses unusable ones.
  uint32_t index = 0;
  EXPECT_EQ(0, vq_case_defn_index_get_by_name(h_, "Mixed Case", &index));
  EXPECT_EQ(1u, index);
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_case_defn_index_get_by_name(h_, "Broken", &index));
  // Every definition counts as flagged under VQ_OPT_ALL_SURFACED; a definition
  // that is not valid stays unusable.
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_ALL_SURFACED);
  EXPECT_EQ(0, vq_case_defn_index_get_by_name(h_, "Hidden", &index));
  EXPECT_EQ(3u, index);
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_case_defn_index_get_by_name(h_, "Broken", &index));
}

TEST_F(Lookup, EditSearchPassesLoadedNamesAndAncestors) {
  Session s;
  vq_session* e = edit_loaded(s);
  uint32_t index = 0;
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "proper (name)", 2, &index));
  EXPECT_EQ(256u, index);
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "Root Case", 2, &index));
  EXPECT_EQ(512u, index);
  // Renamed and not saved: found under the new name (pass A) and the old
  // one (pass B, before EN's "Mixed Case" of pass C).
  vq_defn* d = defn(e, kCase, 1);
  ASSERT_NE(nullptr, d);
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_current_get(e, &entry));
  ASSERT_EQ(0, vqi_defn_name_store(e, entry, d, "Renamed"));
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "renamed", 2, &index));
  EXPECT_EQ(1u, index);
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "Mixed Case", 2, &index));
  EXPECT_EQ(1u, index);
  // Ancestors by loaded name (pass D) come last.
  vq_defn* root = defn(e, kCase, 512);
  ASSERT_NE(nullptr, root);
  strcpy(root->name, "Root Renamed");
  EXPECT_EQ(0, vqi_defn_index_get_by_name(e, kCase, "Root Case", 2, &index));
  EXPECT_EQ(512u, index);
  EXPECT_EQ(VQ_E_NO_NAME, vqi_defn_index_get_by_name(e, kCase, "Gone", 2, &index));
}

TEST_F(Lookup, RunTimeCheckRefusesInvalidAndNewerDefinitions) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  struct {
    const char* name;
    int rc;
    int any_version_rc;
  } cases[] = {
      {"Proper (Name)", 0, 0},
      {"Hidden", 0, 0},  // not surfaced is not a run-time refusal
      {"Broken", VQ_E_INVALID_DEFN, VQ_E_INVALID_DEFN},
      {"Incomplete", VQ_E_INVALID_DEFN, VQ_E_INVALID_DEFN},
      {"Newer", VQ_E_NEWER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_defn* d = named(h_, kCase, c.name);
    ASSERT_NE(nullptr, d);
    vqi_session_error_reset(h_);
    vq_options_set(h_, vq_options_get(h_) & ~VQ_OPT_ANY_VERSION);
    EXPECT_EQ(c.rc, vqi_defn_runtime_check(h_, d));
    if (c.rc == VQ_E_INVALID_DEFN) {
      EXPECT_EQ(0u, error_count(h_));
    }
    if (c.rc == VQ_E_NEWER) {
      EXPECT_EQ("The Case definition \"Newer\" is newer than this engine and cannot run.",
                errors(h_));
    }
    vq_options_set(h_, vq_options_get(h_) | VQ_OPT_ANY_VERSION);
    EXPECT_EQ(c.any_version_rc, vqi_defn_runtime_check(h_, d));
  }
}

TEST(DefnRebase, StepsAddPositionStays) {
  struct {
    uint32_t base, found;
    int rc;
    uint32_t out;
  } cases[] = {
      {0x203, 0x105, 0, 0x305},
      {0x0FF, 0x105, 0, 0x105},
      {0x100, 0x007, 0, 0x107},
      {0x300, 0x0FF, 0, 0x3FF},
      {0xFFFFFF00u, 0x100, VQ_E_RANGE, 0},  // steps that do not fit
  };
  for (const auto& c : cases) {
    uint32_t out = 0;
    EXPECT_EQ(c.rc, vqi_defn_index_rebase(c.base, c.found, &out)) << std::hex << c.base;
    if (c.rc == 0) {
      EXPECT_EQ(c.out, out) << std::hex << c.base << " " << c.found;
    }
  }
}

TEST_F(Lookup, CountsAndLookupsOfLocalesThatAreNotLoaded) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  uint32_t count = 5;
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_case_defn_count_get_by_locale(h_, 29124, &count));
  EXPECT_NE(std::string::npos, errors(h_).find("is not loaded")) << errors(h_);
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_count_get_by_locale(h_, 12345, &count));
  EXPECT_EQ(VQ_E_ARG, vqi_defn_count_get_by_locale(h_, kCase, kEN, nullptr));
  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_defn_count_get_by_locale(nullptr, kCase, kEN, &count));
  // A type outside 0..9: -802 with message 171.
  vqi_session_error_reset(h_);
  EXPECT_EQ(VQ_E_ARG, vqi_defn_count_get_by_locale(h_, 10, kEN, &count));
  EXPECT_EQ("10 is not a definition type.", errors(h_));
  // Without a current locale.
  ASSERT_EQ(0, vq_mrl_locale_unload(h_, kEN));
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_case_defn_count_get(h_, &count));
  uint32_t index = 0;
  EXPECT_EQ(VQ_E_NO_LOCALE, vq_case_defn_index_get_by_name(h_, "Hidden", &index));
}

TEST_F(Lookup, EditHandlesHaveNoInheritedLists) {
  Session s;
  vq_session* e = edit_loaded(s);
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_current_get(e, &entry));
  vq_defn_ref* refs = nullptr;
  uint32_t count = 3;
  EXPECT_EQ(0, vqi_defn_inherited_list_get(e, kCase, entry, &refs, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(nullptr, entry->runtime);
  EXPECT_EQ(0, vqi_defn_inherited_lists_build(e, kCase, entry));
  // A run-time handle's list: (EN's entry, position) pairs, then EN's own.
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(0, vqi_locale_current_get(h_, &entry));
  ASSERT_EQ(0, vqi_defn_inherited_list_get(h_, kCase, entry, &refs, &count));
  ASSERT_EQ(7u, count);
  uint32_t en = (uint32_t)vqi_locale_entry_index_of(h_, kEN);
  uint32_t l1 = (uint32_t)vqi_locale_entry_index_of(h_, kL1);
  EXPECT_EQ(en, refs[0].locale_index);
  EXPECT_EQ(0u, refs[0].position);
  EXPECT_EQ(6u, refs[5].position);  // EN's "Mixed Case"; its "Shared" (5) is left out
  EXPECT_EQ(l1, refs[6].locale_index);
  EXPECT_EQ(0u, refs[6].position);
}

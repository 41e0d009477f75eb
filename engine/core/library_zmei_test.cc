// Comparing library references between two knowledge bases under the
// metadata items being copied: the names they expect, renames that change
// locale, the ancestry of the current locale, scheme options.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "locale_fixture.h"
#include "vqi_library.h"
#include "vqi_zmei.h"

using vqtest::LocaleKb;
using vqtest::Session;

namespace {

// Checks two calls that decide, from a list of rename items, whether a library in one knowledge
// base matches its counterpart in another, and whether references to a renamed library need
// following. The fixture opens the second knowledge base and loads the same locale chain into
// both, because the expected results depend on which locales are in that chain. Tests create
// libraries through the handles, build items that the fixture owns until teardown, and then run
// tables of cases whose labels appear in failure messages.
constexpr uint32_t kNone = VQ_LIB_NO_INDEX;

// The block is zeroed, so fields not set here stay 0. Both names are copied without a length check
// and must fit the item's arrays with their terminator. The caller owns the result, which must be
// released with free().
vq_zmei_item* item(uint32_t kind, const char* name, const char* new_name, int32_t locale,
                   int32_t new_locale, uint32_t flags = 0) {
  vq_zmei_item* it = static_cast<vq_zmei_item*>(calloc(1, sizeof(vq_zmei_item)));
  strcpy(it->name, name);
  strcpy(it->new_name, new_name);
  it->kind = kind;
  it->locale_code = (uint32_t)locale;
  // A new locale of -1 is stored as 0xFFFFFFFF; the tables use it for a rename that stays in its
  // own locale.
  it->new_locale_code = (uint32_t)new_locale;
  it->flags = flags;
  return it;
}

// A library held in memory by the handle's knowledge base; a scheme gets
// an argument block with its options word.
uint32_t library(vq_session* h, uint32_t type, const char* name, uint32_t options = 0) {
  // For types other than a scheme the loader stays all zero, so its argument is null.
  vq_library_loader loader = {};
  if (type == VQ_LIB_SCHEME) {
    auto* arg = static_cast<vq_scheme_library_arg*>(calloc(1, sizeof(vq_scheme_library_arg)));
    arg->options = options;
    loader.arg = &arg->base;
  }
  // EXPECT is used because ASSERT cannot return from a function with a result. A failed create is
  // recorded and the test goes on with whatever index holds, initially kNone.
  uint32_t index = kNone;
  EXPECT_EQ(0, vqi_library_create(h, type, name, 1, &loader, &index));
  return index;
}

}  // namespace

// This handle (A) and another knowledge base (B), both with ENUSA current.
class Zmei : public LocaleKb {
 protected:
  void SetUp() override {
    // This has to run first: it sets up dir_ and home_ and opens h_, whose writer scrambles the
    // files for both roots.
    LocaleKb::SetUp();
    other_root_ = vqtest::make_root(dir_, "other");
    for (const char* f : {"l1.loc", "en.loc", "enusa.loc"}) {
      install("english", f);
      install_into(other_root_, "english", f);
    }
    ASSERT_EQ(0, vq_init2(b_.out(), home_.c_str(), other_root_.c_str()));
    // The two handles have separate knowledge bases, so each needs its own load. Loading 29840
    // also brings in its parents, giving the chain 29840, 29000, 800000 that the cases rely on.
    ASSERT_EQ(0, vq_mrl_locale_load(h_, 29840, VQ_LOCALE_LOAD_ALL));
    ASSERT_EQ(0, vq_mrl_locale_load(b_, 29840, VQ_LOCALE_LOAD_ALL));
  }
  void TearDown() override {
    for (vq_zmei_item* it : items_) free(it);
  }
  // Takes ownership and returns the same pointer, so a case table can build its items in place.
  // TearDown frees them even when an ASSERT ends the test early.
  vq_zmei_item* add(vq_zmei_item* it) {
    items_.push_back(it);
    return it;
  }
  std::string other_root_;
  // Destroyed before the base fixture's members, so this session goes before dir_, which holds its
  // root.
  Session b_;
  std::vector<vq_zmei_item*> items_;
};

// Level 0 means the references agree, 1 that they differ, 2 that they conflict. With B's OldName
// renamed to NewName, A's Other gives 1 if the item stays in its locale, but 2 if it moves to
// 29000. An item moving to 35000, outside the chain, does not apply, so NewName is compared with
// OldName directly and gives 1.
TEST_F(Zmei, CompareLevels) {
  uint32_t a_new = library(h_, VQ_LIB_VOCAB, "NewName");
  uint32_t a_other = library(h_, VQ_LIB_VOCAB, "Other");
  uint32_t a_old = library(h_, VQ_LIB_VOCAB, "OldName");
  uint32_t b_old = library(b_, VQ_LIB_VOCAB, "OldName");

  struct Case {
    const char* what;
    // Index a belongs to h_ and b to b_; kNone stands for a side without a library.
    uint32_t a, b;
    std::vector<vq_zmei_item*> items;
    uint32_t level;
  } cases[] = {
      {"no library on either side", kNone, kNone, {}, 0},
      {"only B has one", kNone, b_old, {}, 1},
      {"only A has one", a_old, kNone, {}, 1},
      {"same name, no items", a_old, b_old, {}, 0},
      {"other name, no items", a_other, b_old, {}, 1},
      {"renamed in the same locale, arrives under the new name",
       a_new,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, -1))},
       0},
      {"renamed in the same locale, another name here",
       a_other,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, -1))},
       1},
      {"renamed into the parent locale, arrives under the new name",
       a_new,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, 29000))},
       0},
      {"renamed into the parent locale, another name here: conflict",
       a_other,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, 29000))},
       2},
      {"item for a locale outside the current ancestry is ignored",
       a_new,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, 35000))},
       1},
      {"item of another kind is ignored",
       a_new,
       b_old,
       {add(item(VQ_LIB_GRAMMAR, "OldName", "NewName", 29840, -1))},
       1},
      {"names match byte for byte",
       a_new,
       b_old,
       {add(item(VQ_LIB_VOCAB, "oldname", "NewName", 29840, -1))},
       1},
      {"the first matching item decides",
       a_other,
       b_old,
       {add(item(VQ_LIB_VOCAB, "OldName", "Other", 29840, 29000)),
        add(item(VQ_LIB_VOCAB, "OldName", "NewName", 29840, 29000))},
       0},
  };
  for (const Case& c : cases) {
    // No case expects 9, so a call that succeeds without writing the level still fails the check.
    uint32_t level = 9;
    EXPECT_EQ(0, vqi_library_zmei_compare(h_, b_, c.a, c.b, VQ_LIB_VOCAB, c.items.data(),
                                          (uint32_t)c.items.size(), &level))
        << c.what;
    EXPECT_EQ(c.level, level) << c.what;
  }
  uint32_t level = 9;
  // Both indexes are valid here, so the refusal comes from the kind alone; the next call has a
  // valid kind and an index that library() never returned.
  EXPECT_EQ(-802, vqi_library_zmei_compare(h_, b_, a_old, b_old, 6, nullptr, 0, &level));
  EXPECT_EQ(-800, vqi_library_zmei_compare(h_, b_, a_old, 77, VQ_LIB_VOCAB, nullptr, 0, &level));
}

// The names are equal and there are no items, so only the options can change the level: 0x21
// against 0x1 gives 0, while 0x1 against 0x2 gives 1.
TEST_F(Zmei, SchemesCompareTheirOptions) {
  uint32_t a = library(h_, VQ_LIB_SCHEME, "S", 0x1);
  uint32_t a_same = library(h_, VQ_LIB_SCHEME, "S", 0x1 | 0x20);  // 0x20 is not compared
  uint32_t b = library(b_, VQ_LIB_SCHEME, "S", 0x1);
  uint32_t b_other = library(b_, VQ_LIB_SCHEME, "S", 0x2);
  uint32_t level = 9;
  EXPECT_EQ(0, vqi_library_zmei_compare(h_, b_, a, b, VQ_LIB_SCHEME, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  EXPECT_EQ(0, vqi_library_zmei_compare(h_, b_, a_same, b, VQ_LIB_SCHEME, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  EXPECT_EQ(0, vqi_library_zmei_compare(h_, b_, a, b_other, VQ_LIB_SCHEME, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
}

// Only A needs a library, since B contributes just its current locale and ancestry. The flag
// becomes 1 when the deciding item changes the name, has bit 0x2 set and targets that ancestry or
// -1. Flags 0x3 therefore pass and 0x1 does not.
TEST_F(Zmei, ItemCheckFlagsRenamedReferences) {
  uint32_t a = library(h_, VQ_LIB_REGEX, "Rules");
  struct Case {
    const char* what;
    // Order matters: in the last case the item for Other is passed over, the one moving Rules to
    // 35000 settles the flag at 0, and the third, which alone would give 1, has no effect.
    std::vector<vq_zmei_item*> items;
    uint32_t flag;
  } cases[] = {
      {"renamed into B's current locale, references follow",
       {add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, -1, 0x2))},
       1},
      {"renamed into an ancestor of B's current locale",
       {add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, 800000, 0x3))},
       1},
      {"renamed, but references are not to follow",
       {add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, -1, 0x1))},
       0},
      {"not renamed", {add(item(VQ_LIB_REGEX, "Rules", "Rules", 29840, -1, 0x2))}, 0},
      {"into a locale outside B's ancestry",
       {add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, 35000, 0x2))},
       0},
      {"the first item naming the library decides",
       {add(item(VQ_LIB_REGEX, "Other", "X", 29840, -1, 0x2)),
        add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, 35000, 0x2)),
        add(item(VQ_LIB_REGEX, "Rules", "Rules2", 29840, -1, 0x2))},
       0},
  };
  for (const Case& c : cases) {
    uint32_t flag = 9;
    EXPECT_EQ(0, vqi_library_zmei_item_check(h_, b_, a, VQ_LIB_REGEX, c.items.data(),
                                             (uint32_t)c.items.size(), &flag))
        << c.what;
    EXPECT_EQ(c.flag, flag) << c.what;
  }
  uint32_t flag = 9;
  // Having no library is not an error: the call succeeds and overwrites the 9 with 0. An unknown
  // kind is refused instead.
  EXPECT_EQ(0, vqi_library_zmei_item_check(h_, b_, kNone, VQ_LIB_REGEX, nullptr, 0, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(-802, vqi_library_zmei_item_check(h_, b_, a, 9, nullptr, 0, &flag));
}

// Metadata items: a new item's defaults, the names through the session
// encoding in the 16384-byte class, the plain numeric fields, and the
// frame's null checks.
#include <gtest/gtest.h>

#include <string>

#include "vq_test_env.h"
#include "vqi_zmei.h"
#include "vqx.h"

using vqtest::HandleFixture;

namespace {

// An item that is freed with the engine's call when the object goes.
struct Item {
  vq_session* h;
  vq_zmei_item* item = nullptr;
  explicit Item(vq_session* handle) : h(handle) { EXPECT_EQ(0, vq_zmei_item_create(h, &item)); }
  ~Item() { EXPECT_EQ(0, vq_zmei_item_free(h, item)); }
};

}  // namespace

using Zmei = HandleFixture;

// A new item: empty names, flags 0, kind 0, locale 0, new locale -1.
TEST_F(Zmei, NewItemDefaults) {
  Item it(h_);
  ASSERT_NE(nullptr, it.item);
  static char name[VQ_PATH_TEXT_SIZE];
  EXPECT_EQ(0, vq_zmei_item_name_get(h_, it.item, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, vq_zmei_item_new_name_get(h_, it.item, name));
  EXPECT_STREQ("", name);
  uint32_t value = 99;
  EXPECT_EQ(0, vq_zmei_item_flags_get(h_, it.item, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(0, vq_zmei_item_type_get(h_, it.item, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(0, vq_zmei_item_locale_code_get(h_, it.item, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(0, vq_zmei_item_new_locale_code_get(h_, it.item, &value));
  EXPECT_EQ(0xFFFFFFFFu, value);
}

// The numeric fields store what they are given, without a check.
TEST_F(Zmei, NumericFieldsRoundTrip) {
  Item it(h_);
  const struct {
    int (*set)(vq_session*, vq_zmei_item*, uint32_t);
    int (*get)(vq_session*, vq_zmei_item*, uint32_t*);
    uint32_t value;
  } cases[] = {
      {vq_zmei_item_flags_set, vq_zmei_item_flags_get, 0x3u},
      {vq_zmei_item_type_set, vq_zmei_item_type_get, 14u},
      {vq_zmei_item_type_set, vq_zmei_item_type_get, 4000u},  // no range check
      {vq_zmei_item_locale_code_set, vq_zmei_item_locale_code_get, 29840u},
      {vq_zmei_item_new_locale_code_set, vq_zmei_item_new_locale_code_get, 800000u},
      {vq_zmei_item_new_locale_code_set, vq_zmei_item_new_locale_code_get, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(0, c.set(h_, it.item, c.value));
    uint32_t back = 1;
    EXPECT_EQ(0, c.get(h_, it.item, &back));
    EXPECT_EQ(c.value, back);
  }
  // The fields are independent of each other.
  uint32_t flags = 0;
  EXPECT_EQ(0, vq_zmei_item_flags_get(h_, it.item, &flags));
  EXPECT_EQ(0x3u, flags);
}

// Names of 16384 bytes come back whole; longer ones are cut by the
// import; the new name is a field of its own; the session encoding is
// applied both ways.
TEST_F(Zmei, NamesThroughTheSessionEncoding) {
  Item it(h_);
  static char out[VQ_PATH_TEXT_SIZE + 4];
  std::string full(16384, 'n');
  EXPECT_EQ(0, vq_zmei_item_name_set(h_, it.item, full.c_str()));
  EXPECT_EQ(0, vq_zmei_item_name_get(h_, it.item, out));
  EXPECT_EQ(full, out);

  std::string longer = full + "xyz";
  EXPECT_LE(0, vq_zmei_item_new_name_set(h_, it.item, longer.c_str()));
  EXPECT_EQ(0, vq_zmei_item_new_name_get(h_, it.item, out));
  EXPECT_EQ(16384u, strlen(out));
  EXPECT_EQ(0, vq_zmei_item_name_get(h_, it.item, out));
  EXPECT_EQ(full, out) << "the name is not touched by the new name";

  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));  // UTF-8
  EXPECT_EQ(0, vq_zmei_item_name_set(h_, it.item, "Stra\xC3\x9F" "e"));
  EXPECT_STREQ("Stra\xC3\x9F" "e", it.item->name);
  EXPECT_EQ(0, vq_zmei_item_name_get(h_, it.item, out));
  EXPECT_STREQ("Stra\xC3\x9F" "e", out);
}

// The frame refuses null items and outputs with -802 and the parameter's
// name; the getters leave the item as it is.
TEST_F(Zmei, NullArguments) {
  Item it(h_);
  EXPECT_EQ(-802, vq_zmei_item_create(h_, nullptr));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("'item' is null."))
      << vqtest::last_error(h_).text;
  EXPECT_EQ(-802, vq_zmei_item_free(h_, nullptr));
  EXPECT_EQ(-802, vq_zmei_item_name_set(h_, it.item, nullptr));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("'name' is null."));
  EXPECT_EQ(-802, vq_zmei_item_flags_get(h_, it.item, nullptr));
  EXPECT_EQ(-802, vq_zmei_item_type_set(h_, nullptr, 3));
  EXPECT_EQ(0, vqx_zmei_item_free(h_, nullptr)) << "the back end accepts none";
}

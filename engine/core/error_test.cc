// The error exports and the result-code mappings.
#include <gtest/gtest.h>

#include "vq_test_env.h"
#include "vqi_error.h"

using vqtest::Session;
using vqtest::TempDir;

// Drives the error exports and checks the session's error list, the critical test and the tables
// that turn speller and file-layer results into engine codes. Cases that need a session first
// build a home in a temporary directory and pass its path to vq_init2; the critical and mapping
// cases run without one.
TEST(Errors, AfterSuccessAndNullArguments) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
  uint32_t enc;
  ASSERT_EQ(0, vq_session_encoding_get(h, &enc));
  vqtest::LastError e = vqtest::last_error(h);
  EXPECT_EQ(0, e.code);
  EXPECT_EQ("No error info available", e.text);
  EXPECT_EQ(0u, vqtest::error_count(h));

  // A null argument of vq_error_info_get is recorded in the list it reads.
  char text[VQ_NAME_TEXT_SIZE];
  int32_t code;
  EXPECT_EQ(-802, vq_error_info_get(h, nullptr, text));
  EXPECT_EQ(1u, vqtest::error_count(h));
  EXPECT_EQ("'error_code' is null.", vqtest::last_error(h).text);
  EXPECT_EQ(-802, vq_error_info_get(h, &code, nullptr));
  EXPECT_EQ("'error_string' is null.", vqtest::last_error(h).text);
  EXPECT_EQ(-100, vq_error_info_get(nullptr, &code, text));
  // vq_error_info_get_by_index refuses null outputs without recording.
  EXPECT_EQ(-802, vq_error_info_get_by_index(h, 0, nullptr, text));
  // Still 2: the two refusals by vq_error_info_get were added to the list, the one by index was
  // not.
  EXPECT_EQ(2u, vqtest::error_count(h));
  EXPECT_EQ(-100, vq_error_info_get_by_index(nullptr, 0, &code, text));
  EXPECT_EQ(-802, vq_error_count_get(h, nullptr));
  // Starts at 5 so that the 0 below proves the output is cleared even when the handle is null.
  uint32_t n = 5;
  EXPECT_EQ(-100, vq_error_count_get(nullptr, &n));
  EXPECT_EQ(0u, n);
}

TEST(Errors, Critical) {
  EXPECT_EQ(1, vq_error_is_critical(-100));
  EXPECT_EQ(1, vq_error_is_critical(-600));
  // One past -600, so a negative code alone does not make an error critical.
  EXPECT_EQ(0, vq_error_is_critical(-601));
  EXPECT_EQ(0, vq_error_is_critical(0));
}

TEST(Errors, Mappings) {
  struct {
    int in, out;
  } speller[] = {{0, 0}, {-100, -600}, {-101, -605}, {-202, -802}, {-201, -603},
                 {-300, -603}, {-301, -603}, {-302, -603}, {-200, -1}, {5, -1}};
  for (auto& c : speller) EXPECT_EQ(c.out, vqi_error_from_speller_rc(c.in)) << c.in;
  struct {
    int in, out;
  } file[] = {{0, 0}, {2, -600}, {3, -404}, {5, -404}, {4, -405}, {6, -400}, {8, -400},
              {11, -400}, {7, -401}, {9, -802}, {13, -802}, {10, -601}, {12, -402}, {1, -1}, {99, -1}};
  for (auto& c : file) EXPECT_EQ(c.out, vqi_error_from_file_rc(c.in)) << c.in;
}

TEST(Errors, MessageLanguage) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
  EXPECT_STREQ("EN", h.get()->message_language);
  // A refused language must leave the current one in place, hence EN before and after.
  EXPECT_EQ(-101, vqi_error_locale_apply(h, "XX-NOT-A-LANGUAGE"));
  EXPECT_STREQ("EN", h.get()->message_language);
}

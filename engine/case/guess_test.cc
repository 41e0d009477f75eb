// The locale-guess exports: refused with a message while the guess engine
// is not built, with the frame's null checks in front.
#include <gtest/gtest.h>

#include "vq_test_env.h"

using Guess = vqtest::HandleFixture;

TEST_F(Guess, RefusedWithAMessageAndNoOutput) {
  int32_t set[2] = {29840, 35124};
  int32_t out = 7;
  EXPECT_EQ(-700, vq_locale_guess(h_, "Country", "Montreal", set, 2, &out));
  EXPECT_EQ(7, out);
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(-700, e.code);
  EXPECT_NE(std::string::npos, e.text.find("not available"));
  EXPECT_EQ(-700, vq_locale_guess_by_index(h_, 0, "Montreal", set, 2, &out));
  EXPECT_EQ(-700, vq_locale_score(h_, "Country", "Montreal", 29840, &out));
  EXPECT_EQ(-700, vq_locale_score_by_index(h_, 0, "Montreal", 29840, &out));
  EXPECT_EQ(7, out);

  EXPECT_EQ(-802, vq_locale_guess(h_, nullptr, "Montreal", set, 2, &out));
  EXPECT_EQ("'guess_defn_name' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_locale_score_by_index(h_, 0, "x", 29840, nullptr));
  EXPECT_EQ("'score' is null.", vqtest::last_error(h_).text);
}

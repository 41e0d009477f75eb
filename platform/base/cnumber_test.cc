// The shared C-locale number reader.
#include "cnumber.h"

#include <gtest/gtest.h>

TEST(CNumber, ReadsPlainForms) {
  struct {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5}, {"+7", 7.0}, {"  -0.125e2x", -12.5}, {"abc", 0.0}, {"", 0.0}, {nullptr, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(np_atof_c(c.text), c.value) << (c.text ? c.text : "(null)");
}

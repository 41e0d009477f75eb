// Single match codes on real libraries: sensitivities and ranges,
// placement, the steps of each token, the info a run records, the exact
// code and the wildcard comparison.
#include <gtest/gtest.h>

#include "code_fixture.h"

namespace mtest {
namespace {

class Codes : public CodeKb {};

TEST_F(Codes, Smoke) {
  vq_defn* d = defn("TEXT");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(enc("BOB MKNIGH     "), code(d, {"Mr. Bob  Mc,Knight"}, 95));
  EXPECT_EQ(enc("ROBERT         "), code(d, {"Mr. Bob"}, 95));
  EXPECT_EQ(enc("MAKNIGHT       "), code(d, {"Mc,Knight"}, 95));
}

}  // namespace
}  // namespace mtest

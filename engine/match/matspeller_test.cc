// The match codes with the real speller: the family-name token of NAME_MC
// (testdata/matchrun) is spelled by a speller built from the known family
// names of testdata/match, so a misspelled family name has the code of
// the name it is corrected to among its multicodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_fixture.h"

namespace mtest {
namespace {

class RealSpeller : public CodeKb {
 protected:
  void SetUp() override {
    CodeKb::SetUp();
    if (HasFatalFailure()) return;
    recorder_.reset();  // the library's own speller from here on
    ASSERT_EQ(0, vq_locale_set(h_, kL1)) << vqtest::error_texts(h_);
  }
};

TEST_F(RealSpeller, MisspelledFamilyNamesHaveTheCorrectedCode) {
  vq_defn* d = defn("NAME_MC");
  ASSERT_NE(nullptr, d);
  const struct {
    const char *given, *wrong, *right;
  } cases[] = {{"JOHN", "SMIHT", "SMITH"}, {"MARY", "JONSE", "JONES"}, {"ANNA", "MILLR", "MILLER"}};
  for (const auto& c : cases) {
    std::string want = code(d, {c.given, c.right}, 85);
    std::string typed = code(d, {c.given, c.wrong}, 85);
    ASSERT_NE(want, typed) << c.wrong;
    // The misspelled name has the corrected name's code among its
    // candidates, and a known name keeps its own.
    for (const char* family : {c.wrong, c.right}) {
      auto lists = multicodes(d, {c.given, family}, {85});
      std::vector<std::string> got;
      for (const auto& s : lists[0]) got.push_back(s.code);
      EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << family;
    }
  }
}

}  // namespace
}  // namespace mtest

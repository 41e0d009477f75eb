/* Tests of vqbConcatPath. */
#include "basepath.h"

#include <gtest/gtest.h>

namespace {

TEST(BasePath, JoinsWithOneSlash) {
  // The "rel" row pins that the slash is added before the name is looked at, so an empty name
  // still leaves "rel/".
  struct Case {
    const char* directory;
    const char* name;
    const char* joined;
  } cases[] = {{"/tmp/x", "a.xml", "/tmp/x/a.xml"},
               {"/tmp/x/", "a.xml", "/tmp/x/a.xml"},
               {"", "a.xml", "a.xml"},
               {"/", "a.xml", "/a.xml"},
               {"rel", "", "rel/"}};
  // EXPECT_EQ lets the remaining rows run after a mismatch; the streamed directory tells which row
  // failed.
  for (const Case& c : cases)
    EXPECT_EQ(vqbConcatPath(VqbString(c.directory), VqbString(c.name)).str(), c.joined) << c.directory;
  // A default-constructed directory must count as empty too, like the "" row.
  EXPECT_EQ(vqbConcatPath(VqbString(), VqbString("n")).str(), "n");
}

}  // namespace

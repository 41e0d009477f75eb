/* The store path rule: names that stay inside their store and names that
** leave it, through links, "..", a store reached through a link and a
** relative store. */
#include "zns_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

class StorePath : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path();
    for (const char* d : {"/store", "/store/sub", "/outside"}) ASSERT_EQ(mkdir((root_ + d).c_str(), 0700), 0);
    for (const char* f : {"/store/plain.txt", "/store/sub/file.txt", "/outside/secret.txt", "/afile"})
      std::ofstream(root_ + f) << "x";
    ASSERT_EQ(symlink("../outside/secret.txt", (root_ + "/store/link_out").c_str()), 0);
    ASSERT_EQ(symlink("../outside", (root_ + "/store/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("sub", (root_ + "/store/inlink").c_str()), 0);
    ASSERT_EQ(symlink("store", (root_ + "/alias").c_str()), 0);
  }

  int check(const std::string& dir, const char* name) {
    char out[PATH_MAX];
    return zns_store_path(out, sizeof out, dir.c_str(), name);
  }

  vqtest::TempDir tmp_{"vqstorepath"};
  std::string root_;
};

TEST_F(StorePath, NamesInsideAndOutsideTheStore) {
  struct {
    const char* dir;  /* below the test's root */
    const char* name;
    int expected;
  } cases[] = {
      {"/store/", "plain.txt", 0},
      {"/store/", "missing.txt", 0},
      {"/store/", "", 0},                       /* the store itself */
      {"/store/", "sub/file.txt", 0},
      {"/store/", "sub\\file.txt", 0},          /* '\' is a separator */
      {"/store/", "sub/missing/deeper.txt", 0}, /* the deepest existing directory is inside */
      {"/store/", "../store/plain.txt", 0},     /* leaves and comes back */
      {"/store/", "plain.txt/x", 0},            /* the deepest existing part is a file inside */
      {"/store/", "inlink/file.txt", 0},        /* a link that stays inside */
      {"/store/", "link_out", -2},              /* the last component is a link */
      {"/store/", "dirlink/secret.txt", -2},    /* a directory that is a link to outside */
      {"/store/", "../outside/secret.txt", -2},
      {"/store/", "../outside/missing/x", -2},
      {"/store/", "sub/../../outside/secret.txt", -2},
      {"/store", "/plain.txt", 0},              /* the separator from the name */
      {"/store", "plain.txt", -2},              /* no separator: "storeplain.txt" beside the store */
      {"/alias/", "plain.txt", 0},              /* a store reached through a link */
      {"/alias/", "sub/file.txt", 0},
      {"/alias/", "link_out", -2},
      {"/alias/", "../outside/secret.txt", -2},
      {"/nostore/", "plain.txt", 0},            /* nothing lies in a store that is not there */
      {"/afile/", "x", -2},                     /* a store that is a file */
  };
  for (const auto& c : cases) EXPECT_EQ(check(root_ + c.dir, c.name), c.expected) << c.dir << " + " << c.name;
}

TEST_F(StorePath, JoinsWithinTheSizeOnly) {
  char out[8];
  EXPECT_EQ(zns_store_path(out, sizeof out, (root_ + "/store/").c_str(), "plain.txt"), -1);
  char full[PATH_MAX];
  ASSERT_EQ(zns_store_path(full, sizeof full, (root_ + "/store/").c_str(), "sub\\file.txt"), 0);
  EXPECT_EQ(std::string(full), root_ + "/store/sub/file.txt");
}

TEST_F(StorePath, RelativeStoresResolveAgainstTheWorkingDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  int plain = check("store/", "plain.txt");
  int link = check("store/", "link_out");
  int escape = check("store/", "../outside/secret.txt");
  int deep = check("store/", "sub/file.txt");
  ASSERT_EQ(chdir((root_ + "/store").c_str()), 0);
  int here = check("", "plain.txt");       /* the working directory is the store */
  int up = check("", "../outside/secret.txt");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(link, -2);
  EXPECT_EQ(escape, -2);
  EXPECT_EQ(deep, 0);
  EXPECT_EQ(here, 0);
  EXPECT_EQ(up, -2);
}

}  // namespace

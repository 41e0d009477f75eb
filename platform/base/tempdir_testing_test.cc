/* Tests of the tests' temporary directory: where it is made, that it is
** private and fresh, and that it goes with everything in it. */
#include "tempdir_testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TempDir, FreshPrivateDirectoryUnderTmpdir) {
  vqtest::TempDir base("base");
  const char* old = getenv("TMPDIR");
  std::string kept = old != nullptr ? old : "";
  setenv("TMPDIR", base.c_str(), 1);
  {
    vqtest::TempDir a("vqt"), b("vqt");
    EXPECT_EQ(a.path().rfind(base.path() + "/vqt-", 0), 0u) << a.path();
    EXPECT_NE(a.path(), b.path());
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(a.path()));
    /* a base of the test's choosing wins over TMPDIR */
    vqtest::TempDir c("vqt", a.c_str());
    EXPECT_EQ(c.path().rfind(a.path() + "/vqt-", 0), 0u) << c.path();
  }
  if (old != nullptr)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(base.path()));
}

TEST(TempDir, GoesWithEverythingInIt) {
  /* a folder outside, read-only, that a link inside points to */
  vqtest::TempDir outside("outside");
  std::string target = outside.mkdir("target");
  outside.write("target/kept.txt", "k");
  const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(target, read_only);
  std::string path;
  {
    vqtest::TempDir dir;
    path = dir.path();
    EXPECT_EQ(dir.sub("a/b.txt"), path + "/a/b.txt");
    EXPECT_EQ(read(dir.write("a/b.txt", std::string("x\0y", 3))), std::string("x\0y", 3));
    EXPECT_TRUE(fs::is_directory(dir.mkdir("c/d/e")));
    /* a directory the test left without write permission */
    dir.write("locked/f.txt", "f");
    fs::permissions(dir.sub("locked"), read_only);
    fs::create_directory_symlink(target, dir.sub("outside-link"));
  }
  EXPECT_FALSE(fs::exists(path));
  /* the link inside is removed, neither followed nor made writable through */
  EXPECT_EQ(read(target + "/kept.txt"), "k");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, read_only);
}

TEST(TempDir, KeptWhenAsked) {
  std::string path;
  {
    vqtest::TempDir dir;
    path = dir.path();
    dir.write("f", "x");
    dir.keep();
  }
  EXPECT_TRUE(fs::exists(path + "/f"));
  fs::remove_all(path);
}

TEST(TempDir, RefusesWhatCannotBeMade) {
  EXPECT_THROW(vqtest::TempDir("no-such-folder/x"), std::runtime_error);
  vqtest::TempDir dir;
  EXPECT_THROW(dir.write("", "x"), std::exception);
}

}  // namespace

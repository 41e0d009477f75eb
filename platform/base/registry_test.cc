/* The per-user registry: the values file a key path names, the lines of a
** values file, refused key paths, and values cut to the caller's buffer. */
#include "registry.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

// Runs the registry against a scratch directory instead of the user's own settings. vq_reg_open
// looks up XDG_CONFIG_HOME at each open, so SetUp points it at the directory, write() places
// values files under its vqregistry folder, and TearDown restores the old value or unsets the
// variable if there was none. The line-parsing test calls vq_reg_find_value on texts in memory and
// needs no fixture.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    const char* old = getenv("XDG_CONFIG_HOME");
    had_ = old != nullptr;
    // A copy is kept because the setenv below may invalidate the pointer from getenv.
    if (had_) old_ = old;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::path path = std::filesystem::path(dir_) / "vqregistry" / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a test opens the key.
    std::ofstream(path, std::ios::binary) << text;
  }
  vqtest::TempDir tmp_{"vqreg"};
  std::string dir_, old_;
  bool had_ = false;
};

TEST_F(Registry, KeyPathsNameValuesFiles) {
  vq_reg_key* key = nullptr;
  EXPECT_EQ(vq_reg_open("Software\\Velquor Corporation\\monitor", &key), -1);
  EXPECT_EQ(key, nullptr);
  write("Software/Velquor Corporation/monitor.reg", "logfile = /tmp/trace.log\n");
  for (const char* path : {"Software\\Velquor Corporation\\monitor", "Software/Velquor Corporation/monitor"}) {
    ASSERT_EQ(vq_reg_open(path, &key), 0) << path;
    char value[64];
    EXPECT_EQ(vq_reg_read_string(key, "LOGFILE", value, sizeof value), 0);
    EXPECT_STREQ(value, "/tmp/trace.log");
    EXPECT_EQ(vq_reg_read_string(key, "other", value, sizeof value), -1);
    // The buffer still held the path from the read before, so this shows that a miss empties it.
    EXPECT_STREQ(value, "");
    vq_reg_close(key);
  }
  // A doubled or trailing separator leaves an empty component, which is refused just as "." and
  // ".." are.
  for (const char* bad : {"", "Software\\..\\monitor", "Software\\\\monitor", ".\\x", "Software\\"}) {
    EXPECT_EQ(vq_reg_open(bad, &key), -1) << bad;
  }
}

TEST(RegistryValues, LinesOfAValuesFile) {
  struct {
    const char* text;
    const char* name;
    int rc;
    const char* value;
  } cases[] = {
      {"a = 1\n", "a", 0, "1"},
      {"  a=1  \r\n", "a", 0, "1"},
      {"a = 1\na = 2\n", "a", 0, "2"},          /* the last line wins */
      {"# a = 1\n", "a", -1, ""},               /* a comment */
      {"a 1\n", "a", -1, ""},                   /* no '=' */
      {"a =\n", "a", 0, ""},                    /* an empty value */
      {"ab = 1\n", "a", -1, ""},
      {"x = a=b\n", "x", 0, "a=b"},             /* the first '=' splits */
      {"= 1\n", "", 0, "1"},
      {"a = 1", "a", 0, "1"},                   /* no line end at the end */
  };
  for (const auto& c : cases) {
    // The preset text shows that the rows with rc -1 get an emptied buffer, not an untouched one.
    char value[32] = "unchanged";
    EXPECT_EQ(vq_reg_find_value(c.text, strlen(c.text), c.name, value, sizeof value), c.rc) << c.text;
    EXPECT_STREQ(value, c.value) << c.text;
  }
  /* a value of 10 000 bytes is cut to the buffer, at a whole character */
  std::string big = "v = " + std::string(9999, 'x') + "\xc3\xa9\n";
  char value[1023];
  ASSERT_EQ(vq_reg_find_value(big.data(), big.size(), "v", value, sizeof value), 0);
  // The cut falls among one-byte characters, so all 1022 bytes before the terminator are used.
  EXPECT_EQ(strlen(value), sizeof value - 1);
  // Here the two-byte character would end at byte 1023, one more than the 1022 available, so the
  // copy stops at 1021.
  std::string edge = "v = " + std::string(1021, 'x') + "\xc3\xa9";
  ASSERT_EQ(vq_reg_find_value(edge.data(), edge.size(), "v", value, sizeof value), 0);
  EXPECT_EQ(strlen(value), 1021u);
}

}  // namespace

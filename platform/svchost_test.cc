/*
** Tests of the service host stand-in: service names, the quoting of
** ExecStart= arguments, and unit files written, found and removed in a
** temporary unit directory.
*/
#include "svchost.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Both sides of the length limit are tried: 63 characters pass and 64 fail. Path-like names (a
// slash, "." or "..") and names with a space, line break, % or $ must be refused.
TEST(SvcHost, ServiceNames) {
  struct {
    std::string name;
    int valid;
  } cases[] = {{"VelquorZMS", 1}, {"vq@site_1.x-y", 1}, {std::string(63, 'a'), 1},
               {std::string(64, 'a'), 0}, {"", 0}, {".", 0}, {"..", 0}, {"../x", 0},
               {"a/b", 0}, {"a b", 0}, {"a\nb", 0}, {"a%b", 0}, {"a$b", 0}};
  for (const auto& c : cases) EXPECT_EQ(vq_svc_name_valid(c.name.c_str()), c.valid) << c.name;
}

// The expected text has no surrounding quotes: the function only escapes, with a backslash before
// a quote or backslash, and % and $ doubled.
TEST(SvcHost, QuotedArguments) {
  struct {
    const char* text;
    int rc;
    const char* out;
  } cases[] = {
      {"/opt/vq home", 0, "/opt/vq home"},
      {"a\"b\\c", 0, "a\\\"b\\\\c"},
      {"100%n $HOME", 0, "100%%n $$HOME"},
      {"", 0, ""},
      {"line\nbreak", EINVAL, nullptr},
      {"tab\there", EINVAL, nullptr},
      {"del\x7f", EINVAL, nullptr},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(vq_svc_quote_arg(c.text, out, sizeof out), c.rc) << c.text;
    // Rows that expect EINVAL have no expected text, so what the buffer then holds is not checked.
    if (c.out != nullptr) EXPECT_STREQ(out, c.out);
  }
  // The input would just fit with its terminator, but doubling makes it six characters plus the
  // terminator, 7 bytes against 4.
  char tiny[4];
  EXPECT_EQ(vq_svc_quote_arg("%%%", tiny, sizeof tiny), ENAMETOOLONG);
}

TEST(SvcHost, UnitFilesInTheUnitDirectory) {
  char dir[] = "/tmp/vqunits-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Set before the first call, so that the units go to the temporary directory.
  setenv("VQ_UNIT_DIR", dir, 1);
  char unit_dir[4096];
  ASSERT_EQ(vq_svc_unit_dir(unit_dir, sizeof unit_dir), 0);
  // The directory comes back with a slash at its end; the path of the unit file below is built on
  // that.
  EXPECT_EQ(std::string(unit_dir), std::string(dir) + "/");

  EXPECT_FALSE(vq_svc_installed("svc1"));
  const char* comments[] = {"TypesSupported=7"};
  ASSERT_EQ(vq_svc_install("svc1", "Server 50%", "\"/bin/x\" -home \"/h\"", comments, 1), 0);
  EXPECT_TRUE(vq_svc_installed("svc1"));
  std::ifstream in(std::string(unit_dir) + "svc1.service");
  std::stringstream unit;
  unit << in.rdbuf();
  EXPECT_NE(unit.str().find("# TypesSupported=7\n"), std::string::npos);
  // The description gets its % doubled, while the command goes in unchanged, so its caller quotes
  // the arguments beforehand.
  EXPECT_NE(unit.str().find("\nDescription=Server 50%%\n"), std::string::npos);
  EXPECT_NE(unit.str().find("\nExecStart=\"/bin/x\" -home \"/h\"\n"), std::string::npos);

  // Each of these calls has one bad argument: the name, the description, the command, then a
  // comment with a carriage return. The check after them shows that a refused install leaves no
  // unit.
  EXPECT_EQ(vq_svc_install("../svc2", "d", "x", nullptr, 0), EINVAL);
  EXPECT_EQ(vq_svc_install("svc2", "two\nlines", "x", nullptr, 0), EINVAL);
  EXPECT_EQ(vq_svc_install("svc2", "d", "x\ny", nullptr, 0), EINVAL);
  const char* bad[] = {"a\rb"};
  EXPECT_EQ(vq_svc_install("svc2", "d", "x", bad, 1), EINVAL);
  EXPECT_FALSE(vq_svc_installed("svc2"));

  EXPECT_EQ(vq_svc_uninstall("svc1"), 0);
  EXPECT_FALSE(vq_svc_installed("svc1"));
  EXPECT_EQ(vq_svc_uninstall("svc1"), ENOENT);
  EXPECT_EQ(vq_svc_uninstall("../svc1"), EINVAL);
  unsetenv("VQ_UNIT_DIR");
  EXPECT_EQ(rmdir(dir), 0); /* nothing was left behind */
}

}  // namespace

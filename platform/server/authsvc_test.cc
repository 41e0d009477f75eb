/*
** Tests of the authentication-server metadata stand-in: server definitions
** found by exact name, lines that are not definitions, missing files.
*/
#include "authsvc.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

// Writes a small servers file and looks names up in it: a hit fills the seven texts that follow
// the name, so text[0] is the field after it, and a miss returns -1 with a message.
TEST(AuthSvc, ServerDefinitions) {
  vqtest::TempDir tmp("vqauth");
  const char* dir = tmp.c_str();
  std::string d = dir;
  // "short" has too few fields to be a definition, "main" and "Main" differ only in case, and the
  // last line has no line end.
  std::ofstream(d + "/servers") << "short|http|host\n"
                                   "main|https|auth.local|443|a|b|ldap|\r\n"
                                   "Main|http|other|80|||x|\n"
                                   "tail|1|2|3|4|5|6|7";
  auto info = std::make_unique<as_server_info>();
  char err[512];
  ASSERT_EQ(as_server_lookup(dir, "main", info.get(), err, sizeof err), 0) << err;
  // The last text is empty: the carriage return that ends the line is not kept.
  const char* want[7] = {"https", "auth.local", "443", "a", "b", "ldap", ""};
  for (int i = 0; i < 7; i++) EXPECT_STREQ(info->text[i], want[i]) << i;
  ASSERT_EQ(as_server_lookup(dir, "Main", info.get(), err, sizeof err), 0);
  EXPECT_STREQ(info->text[1], "other");
  ASSERT_EQ(as_server_lookup(dir, "tail", info.get(), err, sizeof err), 0); /* no final line end */
  EXPECT_STREQ(info->text[6], "7");

  EXPECT_EQ(as_server_lookup(dir, "short", info.get(), err, sizeof err), -1);
  EXPECT_STREQ(err, "no server definition named short");
  EXPECT_EQ(as_server_lookup(dir, "MAIN", info.get(), err, sizeof err), -1);
  EXPECT_EQ(as_server_lookup((d + "/none").c_str(), "main", info.get(), err, sizeof err), -1);
  // The message names the full path and the system's reason.
  EXPECT_EQ(std::string(err), "cannot read " + d + "/none/servers: No such file or directory");
}

}  // namespace

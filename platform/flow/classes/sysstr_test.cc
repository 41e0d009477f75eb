/*
** Tests of the encrypted configuration values: a round trip through the
** key file, the key file's mode and size, another key, and values that are
** not of the encrypted form.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "sysstr.h"
#include "tempdir_testing.h"

namespace {

// Runs the reader, writer and key maker against a real key file in a temporary directory. SetUp
// points the BASE/XCINI_KEY_FILE option at a path but does not create the file, so a test that
// encrypts has to make the key first. The options outlive a single test and are therefore cleared
// both before and after it.
class Xcini : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    key_ = dir_ + "/xcini.key";
    char err[256];
    vqb_cfg_clear(vqbGetConfigOptions());
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key_.c_str(), err, sizeof err), 0);
  }
  void TearDown() override {
    vqb_cfg_clear(vqbGetConfigOptions());
  }
  std::string Encrypt(const std::string& clear) {
    char out[8192];
    int n = vqs_xcini_write(key_.c_str(), clear.data(), clear.size(), out, sizeof out);
    EXPECT_GT(n, 0);
    // A negative result turned into a string length would be enormous, so a failure gives the
    // empty text.
    return n > 0 ? std::string(out, n) : "";
  }
  vqtest::TempDir tmp_{"vqxcini"};
  std::string dir_, key_;
};

TEST_F(Xcini, RoundTripAndWrongKeys) {
  ASSERT_EQ(vqs_xcini_make_key(key_.c_str()), 0);
  EXPECT_EQ(vqs_xcini_make_key(key_.c_str()), EEXIST);
  struct stat st;
  ASSERT_EQ(stat(key_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  for (const std::string& clear : {std::string("secret"), std::string(""), std::string(3000, 'x')}) {
    std::string value = Encrypt(clear);
    EXPECT_EQ(value.compare(0, 6, "xcini:"), 0);
    char out[4096];
    EXPECT_EQ(vqs_xcini_read(value.c_str(), out, sizeof out), static_cast<int>(clear.size()));
    EXPECT_EQ(std::string(out), clear);
    EXPECT_NE(Encrypt(clear), value); /* a new nonce each time */
  }
  std::string value = Encrypt("secret");
  // Six characters and the terminator need 7 bytes.
  char small[4];
  EXPECT_EQ(vqs_xcini_read(value.c_str(), small, sizeof small), VQS_XCINI_TOO_LONG);
  /* a changed byte of the ciphertext, and another key */
  std::string changed = value;
  // Index 10 is the fifth base64 character and falls in byte 3 of the raw value, within the nonce;
  // the swap keeps the base64 valid, so it is the tag check that fails.
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  char out[64];
  EXPECT_EQ(vqs_xcini_read(changed.c_str(), out, sizeof out), VQS_XCINI_NO_MATCH);
  // vqs_xcini_make_key refuses an existing file, so the old key goes first.
  std::filesystem::remove(key_);
  ASSERT_EQ(vqs_xcini_make_key(key_.c_str()), 0);
  EXPECT_EQ(vqs_xcini_read(value.c_str(), out, sizeof out), VQS_XCINI_NO_MATCH);
  EXPECT_STREQ(out, "");
}

TEST_F(Xcini, KeyFileMustBePrivateAndWhole) {
  char out[64];
  // The value is well formed and long enough to reach the key lookup, and no key file has been
  // made yet.
  EXPECT_EQ(vqs_xcini_read("xcini:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", out, sizeof out),
            VQS_XCINI_NO_KEY);
  ASSERT_EQ(vqs_xcini_make_key(key_.c_str()), 0);
  std::string value = Encrypt("secret");
  chmod(key_.c_str(), 0644);
  EXPECT_EQ(vqs_xcini_read(value.c_str(), out, sizeof out), VQS_XCINI_BAD_KEY);
  // With the mode right again, the 33rd byte is the only thing wrong.
  chmod(key_.c_str(), 0600);
  std::ofstream(key_, std::ios::app) << "x";
  EXPECT_EQ(vqs_xcini_read(value.c_str(), out, sizeof out), VQS_XCINI_BAD_KEY);
}

TEST_F(Xcini, ValuesThatAreNotEncrypted) {
  ASSERT_EQ(vqs_xcini_make_key(key_.c_str()), 0);
  char out[64];
  // "xcini:AAAA" is valid base64 but decodes to 3 bytes, short of the 28 for nonce and tag; the
  // last value shows that the prefix is matched by case.
  for (const char* v : {"secret", "", "xcini:", "xcini:!!!!", "xcini:AAAA", "XCINI:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})
    EXPECT_EQ(vqs_xcini_read(v, out, sizeof out), VQS_XCINI_NOT_ENCRYPTED) << v;
  EXPECT_EQ(vqs_xcini_read(nullptr, out, sizeof out), VQS_XCINI_NOT_ENCRYPTED);
}

TEST_F(Xcini, DefaultKeyFileLiesUnderTheHome) {
  vqb_cfg_clear(vqbGetConfigOptions());
  setenv("VQEXEC_HOME", "/srv/home", 1);
  char path[256];
  ASSERT_EQ(vqs_xcini_key_path(path, sizeof path), 0);
  EXPECT_STREQ(path, "/srv/home/etc/security/xcini.key");
  char err[64];
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", "keys/k", err, sizeof err);
  ASSERT_EQ(vqs_xcini_key_path(path, sizeof path), 0);
  EXPECT_STREQ(path, "/srv/home/keys/k");
  EXPECT_EQ(vqs_xcini_key_path(path, 4), -1);
  unsetenv("VQEXEC_HOME");
}

}  // namespace

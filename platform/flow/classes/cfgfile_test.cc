/*
** Tests of the configuration options: the file syntax, keys without
** regard to case, the last occurrence winning, get and set by key, the
** integer conversion and unreadable files.
*/
#include "cfgfile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

// Runs the option calls against tables made for each test, so the table of the process is not
// touched. Texts and files go in through vqb_cfg_parse and vqb_cfg_read_file, and results are
// checked by return code, reason text, value and key count. The count matters after failures: it
// shows that a refused line, key or file left nothing behind.
std::string get(vqb_cfg* cfg, const char* key) {
  char buf[16384];
  // "<unset>" keeps a missing key apart from one whose value is empty.
  return vqb_cfg_get(cfg, key, buf, sizeof buf) == 0 ? buf : "<unset>";
}

// The destructor frees the table even when a failing ASSERT leaves the test early. A holder must
// not be copied, or both copies would free the same table.
struct cfg_holder {
  vqb_cfg* cfg = vqb_cfg_create();
  ~cfg_holder() { vqb_cfg_free(cfg); }
};

TEST(CfgFile, ReadsKeysValuesAndComments) {
  cfg_holder h;
  const std::string text =
      "# a comment\n"
      "\n"
      "  ZMSERVER/WORK_ROOT_PATH =  /srv/vq/logs  \r\n"
      "zmserver/soap/resp_headers1=X-A: b = c\n"
      "   # an indented comment = not a key\n"
      "BASE/LOG_LEVEL/VQ.ZNS = 2\n"
      "ZMSERVER/EMPTY =\n"
      "ZMSERVER/SECURE = no\n"
      "ZMSERVER/Secure = yes";  /* no final line end; differs only by case */
  char err[256];
  ASSERT_EQ(vqb_cfg_parse(h.cfg, text.data(), text.size(), err, sizeof err), 0) << err;
  // Six of the nine lines set an option, and the two spellings of ZMSERVER/SECURE are one key,
  // which leaves five.
  EXPECT_EQ(vqb_cfg_count(h.cfg), 5u);
  EXPECT_EQ(get(h.cfg, "ZMSERVER/WORK_ROOT_PATH"), "/srv/vq/logs");
  EXPECT_EQ(get(h.cfg, "ZMSERVER/SOAP/RESP_HEADERS1"), "X-A: b = c");
  EXPECT_EQ(get(h.cfg, "base/log_level/vq.zns"), "2");
  EXPECT_EQ(get(h.cfg, "ZMSERVER/EMPTY"), "");
  EXPECT_EQ(get(h.cfg, "ZMSERVER/SECURE"), "yes"); /* the last occurrence wins */
  EXPECT_EQ(get(h.cfg, "ZMSERVER/MISSING"), "<unset>");
}

TEST(CfgFile, MalformedLinesAddNothing) {
  struct {
    // A std::string with an explicit length, since the last case carries a NUL that would end a C
    // string.
    std::string text;
    std::string err;
  } cases[] = {
      {"A/B = 1\nno equals sign\n", "line 2 is not of the form AREA/NAME = value"},
      {"JOBS_QUEUE = yes\n", "line 1: 'JOBS_QUEUE' is not a key of the form AREA/NAME"},
      {" = value\n", "line 1: '' is not a key of the form AREA/NAME"},
      {"/A = 1\n", "line 1: '/A' is not a key of the form AREA/NAME"},
      {"A/ = 1\n", "line 1: 'A/' is not a key of the form AREA/NAME"},
      {"A//B = 1\n", "line 1: 'A//B' is not a key of the form AREA/NAME"},
      {"A B/C = 1\n", "line 1: 'A B/C' is not a key of the form AREA/NAME"},
      {std::string("A/B = x\0y\n", 10), "line 1 holds a NUL byte"},
  };
  for (const auto& c : cases) {
    cfg_holder h;
    char err[256];
    EXPECT_EQ(vqb_cfg_parse(h.cfg, c.text.data(), c.text.size(), err, sizeof err), -1) << c.text;
    EXPECT_EQ(std::string(err), c.err);
    // The first case has a sound line before the bad one, so 0 shows that the sound line was
    // dropped as well.
    EXPECT_EQ(vqb_cfg_count(h.cfg), 0u) << c.text;
  }
}

TEST(CfgFile, LongValuesAndIntegersAsAtoiReadsThem) {
  cfg_holder h;
  // Longer than the 512 byte reason buffer and the small buffer below, yet within the 16384 bytes
  // of get.
  std::string long_value(10000, 'v');
  std::string text = "A/LONG = " + long_value + "\nA/N1 = 42abc\nA/N2 = abc\nA/N3 =  -7 \n"
                     "A/N4 = 99999999999\n";
  char err[256];
  ASSERT_EQ(vqb_cfg_parse(h.cfg, text.data(), text.size(), err, sizeof err), 0);
  EXPECT_EQ(get(h.cfg, "A/LONG"), long_value);
  char small[8];
  EXPECT_EQ(vqb_cfg_get(h.cfg, "A/LONG", small, sizeof small), 0);
  EXPECT_STREQ(small, "vvvvvvv"); /* cut to the buffer */

  struct {
    const char* key;
    int value;
  } ints[] = {{"A/N1", 42}, {"A/N2", 0}, {"A/N3", -7}, {"A/N4", 2147483647}};
  for (const auto& c : ints) {
    // No row expects 12345, so a call that left v alone would be noticed.
    int v = 12345;
    EXPECT_EQ(vqb_cfg_get_int(h.cfg, c.key, &v), 0);
    EXPECT_EQ(v, c.value) << c.key;
  }
  int v = 12345;
  EXPECT_EQ(vqb_cfg_get_int(h.cfg, "A/NONE", &v), -1);
  // For a key that is not set, the caller's value must stay as it was.
  EXPECT_EQ(v, 12345);
}

TEST(CfgFile, SetMergeAndUnset) {
  cfg_holder a, b;
  char err[256];
  EXPECT_EQ(vqb_cfg_set(a.cfg, "POOLING/POOLS", "APISVC FLOWRUNSVC", err, sizeof err), 0);
  EXPECT_EQ(vqb_cfg_set(a.cfg, "pooling/pools", "APISVC", err, sizeof err), 0);
  EXPECT_EQ(get(a.cfg, "POOLING/POOLS"), "APISVC");
  EXPECT_EQ(vqb_cfg_set(a.cfg, "A/B", "two\nlines", err, sizeof err), -1);
  // Both spellings of POOLING/POOLS share one entry, and the refused A/B added none.
  EXPECT_EQ(vqb_cfg_count(a.cfg), 1u);

  ASSERT_EQ(vqb_cfg_set(b.cfg, "POOLING/POOLS", "FLOWRUNJOB", err, sizeof err), 0);
  ASSERT_EQ(vqb_cfg_set(b.cfg, "BASE/TEMP", "/tmp/w/", err, sizeof err), 0);
  // One key exists on both sides and one only in b: the merge replaces the first and adds the
  // second.
  EXPECT_EQ(vqb_cfg_merge(a.cfg, b.cfg, err, sizeof err), 0);
  EXPECT_EQ(get(a.cfg, "POOLING/POOLS"), "FLOWRUNJOB");
  EXPECT_EQ(get(a.cfg, "BASE/TEMP"), "/tmp/w/");
  EXPECT_EQ(vqb_cfg_unset(a.cfg, "base/temp"), 0);
  // The same key again: it is gone now, so the call reports -1.
  EXPECT_EQ(vqb_cfg_unset(a.cfg, "base/temp"), -1);
  EXPECT_EQ(vqb_cfg_count(a.cfg), 1u);
}

TEST(CfgFile, KeysOfOnePartInTablesNotInFiles) {
  cfg_holder h;
  char err[256];
  // The leading blank survives vqb_cfg_set; the integer read below skips it and gives 7.
  ASSERT_EQ(vqb_cfg_set(h.cfg, "VQINTL_ZNS_BATCH", " 7", err, sizeof err), 0) << err;
  ASSERT_EQ(vqb_cfg_set(h.cfg, "metauser", "admin", err, sizeof err), 0) << err;
  EXPECT_EQ(get(h.cfg, "vqintl_zns_batch"), " 7");
  EXPECT_EQ(get(h.cfg, "METAUSER"), "admin");
  int v = 0;
  EXPECT_EQ(vqb_cfg_get_int(h.cfg, "VQINTL_ZNS_BATCH", &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(vqb_cfg_unset(h.cfg, "MetaUser"), 0);
  // A null buffer of size 0 only asks whether the key is set.
  EXPECT_EQ(vqb_cfg_get(h.cfg, "METAUSER", nullptr, 0), -1);
  /* the character rules stay: no blanks, no '=', no empty key */
  for (const char* bad : {"A B", "A=B", "", "/", "A//B", "A/"}) {
    EXPECT_EQ(vqb_cfg_set(h.cfg, bad, "x", err, sizeof err), -1) << bad;
    EXPECT_NE(std::string(err), "") << bad;
  }
  // METAUSER was removed and the bad keys stored nothing, so VQINTL_ZNS_BATCH alone is left.
  EXPECT_EQ(vqb_cfg_count(h.cfg), 1u);
  /* a file still needs AREA/NAME */
  const std::string text = "VQINTL_ZNS_BATCH = 1\n";
  cfg_holder f;
  EXPECT_EQ(vqb_cfg_parse(f.cfg, text.data(), text.size(), err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "line 1: 'VQINTL_ZNS_BATCH' is not a key of the form AREA/NAME");
  EXPECT_EQ(vqb_cfg_count(f.cfg), 0u);
}

TEST(CfgFile, FilesThatCannotBeRead) {
  vqtest::TempDir tmp("vqcfg");
  std::string d = tmp.path();
  // The temporary stream is destroyed at the end of the statement, so the text is written out and
  // the file closed before it is read.
  std::ofstream(d + "/ok.cfg") << "A/B = 1\n";
  cfg_holder h;
  char err[256];
  EXPECT_EQ(vqb_cfg_read_file(h.cfg, (d + "/ok.cfg").c_str(), err, sizeof err), 0);
  EXPECT_EQ(get(h.cfg, "A/B"), "1");
  EXPECT_EQ(vqb_cfg_read_file(h.cfg, (d + "/missing.cfg").c_str(), err, sizeof err), -1);
  // This is the text of strerror for ENOENT, so the check depends on the C library's English
  // messages.
  EXPECT_STREQ(err, "No such file or directory");
  // Opening a directory read-only succeeds, so this refusal comes from the file type check and not
  // from open.
  EXPECT_EQ(vqb_cfg_read_file(h.cfg, d.c_str(), err, sizeof err), -1);
  EXPECT_STREQ(err, "it is a directory, not a file");
  if (geteuid() != 0) { /* root reads any file */
    std::ofstream(d + "/closed.cfg") << "A/C = 1\n";
    chmod((d + "/closed.cfg").c_str(), 0);
    EXPECT_EQ(vqb_cfg_read_file(h.cfg, (d + "/closed.cfg").c_str(), err, sizeof err), -1);
    EXPECT_STREQ(err, "Permission denied");
  }
  // Only A/B from ok.cfg is there: the failed reads neither added a key nor removed the one
  // already set.
  EXPECT_EQ(vqb_cfg_count(h.cfg), 1u);
}

}  // namespace

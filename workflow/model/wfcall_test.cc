/* The numbered failures of the workflow and the process set-up of its
** first call. The catalogue is a small one of this test's own, in a
** temporary folder that VQ_MSGCAT_DIR names before the first look-up. */
#include "wfcall.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

// The folder and VQ_MSGCAT_DIR are set up once for the suite, because the catalogue's place must
// be named before the first look-up in the process. The tests therefore share one catalogue and
// one folder, and the configuration files they write there need different names.
class WfCall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new vqtest::TempDir("vqwfcall");
    dir_ = tmp_->path();
    // The unnamed stream is closed at the end of this statement, so the whole catalogue is on disk
    // before the variable names its folder.
    std::ofstream(dir_ / "process_flow.en.msg")
        << "# A few messages of the component Process Flow for this test.\n"
           "1585\tThe %s could not be created.\n"
           "472\tThe file %s could not be read (%s).\n"
           "1652\tThe value %d is out of range.\n";
    setenv("VQ_MSGCAT_DIR", dir_.c_str(), 1);
  }
  static void TearDownTestSuite() { delete tmp_; }
  static vqtest::TempDir* tmp_;
  static fs::path dir_;
};
vqtest::TempDir* WfCall::tmp_ = nullptr;
fs::path WfCall::dir_;

TEST_F(WfCall, MessagesSetTheFlagAndTheTextTogether) {
  WECallCtx ctx;
  wf_message(&ctx, __FILE__, __LINE__, 1585, "engine exec thread pool");
  EXPECT_EQ(ctx.failed, 1);
  EXPECT_STREQ(ctx.message.c_str(), "The engine exec thread pool could not be created.");
  WECallCtx two;
  wf_message(&two, __FILE__, __LINE__, 472, "/tmp/job.xml", "no such file");
  EXPECT_STREQ(two.message.c_str(), "The file /tmp/job.xml could not be read (no such file).");
  wf_message(&two, __FILE__, __LINE__, 1652, 1);
  EXPECT_STREQ(two.message.c_str(), "The value 1 is out of range.");
  // No expectation follows: the call passes by returning, since wf_message_v leaves on a null ctx
  // before it formats anything.
  wf_message(nullptr, __FILE__, __LINE__, 1585, "x");
}

TEST_F(WfCall, LongArgumentsAreKeptWholeAndUnknownNumbersStillFail) {
  // The finished text has 5036 bytes, so the buffer of wf_message_v has to double from 1024 to
  // 8192 before it fits. The closing END would be the first thing lost if a cut text were
  // accepted.
  std::string reason(5000, 'r');
  reason += "END";
  WECallCtx ctx;
  wf_message(&ctx, __FILE__, __LINE__, 472, "/p", reason.c_str());
  EXPECT_EQ(ctx.message.str(), "The file /p could not be read (" + reason + ").");
  WECallCtx unknown;
  wf_message(&unknown, __FILE__, __LINE__, 99999);
  EXPECT_EQ(unknown.failed, 1);
  EXPECT_STREQ(unknown.message.c_str(),
               "Message 99999 of the component Process Flow is not in the message catalogue.");
}

/* Writes a configuration file into the test's folder and names it in
** VQ_CONFIG_FILE. */
std::string config_file(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::path path = dir / name;
  std::ofstream(path) << text;
  setenv("VQ_CONFIG_FILE", path.c_str(), 1);
  return path.string();
}

// A failed look-up gives a fixed text instead of the unfilled buffer, so an absent key shows up as
// a plain mismatch in the expectations.
std::string get(vqb_cfg* cfg, const char* key) {
  char buf[256];
  return vqb_cfg_get(cfg, key, buf, sizeof buf) == 0 ? buf : "<unset>";
}

TEST_F(WfCall, ConfigurationFromTheEnvironmentOnlyIntoAnEmptyTable) {
  char err[512];
  vqb_cfg* empty = vqb_cfg_create();
  vqb_cfg* configured = vqb_cfg_create();
  // One key of the host's own is enough to make this table count as configured, while the other
  // table stays empty and takes the file.
  ASSERT_EQ(vqb_cfg_set(configured, "BASE/TEMP", "/host", err, sizeof err), 0);
  config_file(dir_, "a.cfg", "BASE/TEMP = /from/file\nFLOWRUN/WORKTYPE = 1\n");
  EXPECT_EQ(wf_config_from_environment(empty, err, sizeof err), 0) << err;
  EXPECT_EQ(get(empty, "BASE/TEMP"), "/from/file");
  EXPECT_EQ(get(empty, "FLOWRUN/WORKTYPE"), "1");
  EXPECT_EQ(wf_config_from_environment(configured, err, sizeof err), 0);
  EXPECT_EQ(get(configured, "BASE/TEMP"), "/host");
  // A count of 1 shows that the file was not merged in part either: FLOWRUN/WORKTYPE, which the
  // host never set, stayed out too.
  EXPECT_EQ(vqb_cfg_count(configured), 1u);

  /* a file of one-part keys is refused whole; a missing file says so */
  vqb_cfg* other = vqb_cfg_create();
  // The first line is well formed and only the second has a key without a slash. The count of 0
  // below shows that the good line is not kept when a later one is refused.
  config_file(dir_, "b.cfg", "BASE/TEMP = /x\nVQINTL_ZNS_BATCH = 1\n");
  EXPECT_EQ(wf_config_from_environment(other, err, sizeof err), -1);
  EXPECT_NE(std::string(err).find("VQINTL_ZNS_BATCH"), std::string::npos) << err;
  EXPECT_EQ(vqb_cfg_count(other), 0u);
  setenv("VQ_CONFIG_FILE", (dir_ / "absent.cfg").c_str(), 1);
  EXPECT_EQ(wf_config_from_environment(other, err, sizeof err), -1);
  EXPECT_NE(std::string(err), "");
  unsetenv("VQ_CONFIG_FILE");
  EXPECT_EQ(wf_config_from_environment(other, err, sizeof err), 0);
  EXPECT_EQ(vqb_cfg_count(other), 0u);
  vqb_cfg_free(empty);
  vqb_cfg_free(configured);
  vqb_cfg_free(other);
}

TEST_F(WfCall, TheFirstCallConfiguresTheProcessOnce) {
  // This test needs process options that nothing has filled yet. The file is read once per
  // process, so a test that called wf_first_call earlier in the same process would break it.
  ASSERT_EQ(vqb_cfg_count(vqbGetConfigOptions()), 0u);
  config_file(dir_, "p.cfg", "FLOWRUN/ENGINE_THREAD_LIMIT = 12\n");
  wf_first_call();
  EXPECT_EQ(get(vqbGetConfigOptions(), "FLOWRUN/ENGINE_THREAD_LIMIT"), "12");
  /* later calls read nothing again */
  config_file(dir_, "q.cfg", "FLOWRUN/ENGINE_THREAD_LIMIT = 99\n");
  // Emptying the table removes the other reason for not reading: an empty table would accept the
  // file, so a count of 0 after the second call shows that the once-per-process rule held.
  vqb_cfg_clear(vqbGetConfigOptions());
  wf_first_call();
  EXPECT_EQ(vqb_cfg_count(vqbGetConfigOptions()), 0u);
  unsetenv("VQ_CONFIG_FILE");
}

}  // namespace

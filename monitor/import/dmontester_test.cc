/* Tests of the developer harness, run in a temporary current directory
** on a repository made by vqrepoadm: its log, what it leaves in the
** repository, a second run on the same file, and the failures that must
** leave the calling program running. */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "dmonexport_fixture_test.h"
#include "vqmon.h"
#include "tempdir_testing.h"

namespace {

class Tester : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(home_.c_str()), 0);
  }
  void makeRepository() {
    std::string command = std::string(VQ_REPOADM_PROGRAM) + " . create-monitor vqmon_tester";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string log() {
    std::ifstream in(dir_ + "/vqmon_tester.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> repo(const std::string& query) {
    return ExportFiles::rowsOf(dir_ + "/vqmon_tester.vqrepo", query);
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  vqtest::TempDir tmp_{"vqmontester"};
  std::string dir_, home_;
};

TEST_F(Tester, AFreshRepositoryGetsTheFieldsRulesAndTheRuleDump) {
  makeRepository();
  { std::ofstream(dir_ + "/vqmon_tester.log") << "left from before\n"; }
  tester();
  std::string text = log();
  EXPECT_EQ(text.rfind("INFO: createFields: create a field called ADDRESS\n", 0), 0u) << text;
  EXPECT_FALSE(has(text, "left from before"));
  EXPECT_FALSE(has(text, "ERROR")) << text;
  ASSERT_TRUE(has(text, "Cursor: listRules\n")) << text;
  std::string dump = text.substr(text.find("Cursor: listRules\n"));
  int rows = 0;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '[') rows++;
  EXPECT_EQ(std::to_string(rows), repo("SELECT COUNT(*) FROM RULE")[0]);
  EXPECT_EQ(repo("SELECT FI_DESC FROM MFLD WHERE FI_NAME='ADDRESS'"), std::vector<std::string>{"This is an address"});
  /* rule 3 keeps one field and a use of metric 0 */
  std::string third = repo("SELECT RU_ID FROM RULE WHERE RU_DESC='New Rule 3'")[0];
  EXPECT_EQ(repo("SELECT CM_ID FROM RUCMME WHERE RU_ID=" + third), std::vector<std::string>{"0"});
  EXPECT_EQ(repo("SELECT FI_NAME FROM RUFIME WHERE RU_ID=" + third), std::vector<std::string>{"FIELD1"});
  /* rule 1 carries the long name and meta text */
  std::vector<std::string> first = repo("SELECT LENGTH(RU_DESC), LENGTH(RU_META) FROM RULE WHERE RU_DESC LIKE 'This is the new %'");
  EXPECT_EQ(first, std::vector<std::string>{"324|420"});
}

TEST_F(Tester, ASecondRunMeetsTheNamesOfTheFirst) {
  makeRepository();
  tester();
  tester();
  std::string text = log();
  EXPECT_EQ(text.rfind("INFO: createFields:", 0), 0u) << "the log is the second run's";
  /* rule 1 was renamed by the first run; rule 2's name is taken, which
  ** ends the step, and the new rule 1 cannot take the long name again */
  EXPECT_TRUE(has(text, "ERROR: createRule 2: Monitor Admin 1385:")) << text;
  EXPECT_TRUE(has(text, "ERROR: manipulateRules 1: Monitor Admin 1385:")) << text;
  EXPECT_TRUE(has(text, "Cursor: listRules\n")) << text;
}

TEST_F(Tester, ARefusedFirstRuleLeavesStepSixWithRuleZero) {
  makeRepository();
  DmonSession* s = createDmonSession();
  ASSERT_TRUE(s->openSqliteFile(VqbString("vqmon_tester.vqrepo"))) << s->getLastError().c_str();
  DmonRule* r = s->getAdmin()->createRule2();
  r->setName(VqbString("New Rule 1"));
  r->setType(VqbString("SET"));
  r->setExpression(VqbString("true"));
  ASSERT_EQ(r->save(false), 0) << r->getLastError().c_str();
  r->release();
  s->close();
  tester();
  std::string text = log();
  EXPECT_TRUE(has(text, "ERROR: createRule 1: Monitor Admin 1385:")) << text;
  EXPECT_TRUE(has(text, "INFO: manipulateRules: Edit first rule\nCouldnt find rule 0\n")) << text;
  EXPECT_TRUE(has(text, "Cursor: listRules\n")) << text;
}

TEST_F(Tester, FailuresLeaveTheCallerRunning) {
  /* no repository file: the log and standard error say so */
  testing::internal::CaptureStderr();
  tester();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "ERROR: openSqliteFile: ")) << err;
  EXPECT_TRUE(has(log(), "ERROR: openSqliteFile: ")) << log();
  EXPECT_FALSE(has(log(), "INFO: createFields"));

  /* a log that cannot be written: one line on standard error */
  std::filesystem::remove(dir_ + "/vqmon_tester.log");
  std::filesystem::create_directory(dir_ + "/vqmon_tester.log");
  testing::internal::CaptureStderr();
  tester();
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "vqmon_tester.log")) << err;
  std::filesystem::remove(dir_ + "/vqmon_tester.log");

  /* a repository made read-only: every step fails and the run ends */
  if (geteuid() != 0) {
    makeRepository();
    ASSERT_EQ(chmod((dir_ + "/vqmon_tester.vqrepo").c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    tester();
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(log(), "ERROR: ")) << log();
  }
}

}  // namespace

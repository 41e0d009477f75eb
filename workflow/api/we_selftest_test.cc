/*
** Tests of the self-test driver through its export: the container test's
** log lines, and the plug-in test without a plug-in directory and with the
** test node plug-in.
*/
#include <regex>

#include "../testing/engine_fixture.h"
#include "we_selftest.h"

namespace {

class SelfTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Test"), 2);
    test = createWorkflowTest();
    ASSERT_NE(test, nullptr);
    newLogLines();
  }
  void TearDown() override {
    if (test != nullptr) test->release();
    EngineFixture::TearDown();
  }
  /* The texts of the new lines of the test's logger at level 2. */
  std::vector<std::string> testLines() {
    std::vector<std::string> texts;
    std::istringstream lines(newLogLines());
    std::regex line(R"(^\S+ \S+ 2 VQ\.WorkFlow\.Test: (.*)$)");
    for (std::string text; std::getline(lines, text);) {
      std::smatch m;
      if (std::regex_match(text, m, line)) texts.push_back(m[1]);
    }
    return texts;
  }
  WETest* test = nullptr;
};

TEST_F(SelfTest, ContainersLogTheHeadersAndTheCellsInOrder) {
  EXPECT_TRUE(test->testContainers());
  EXPECT_EQ(testLines(), (std::vector<std::string>{"Col 0: COL A", "Col 1: COL B", "Col 2: COL C", "[0,0]", "[1,0]",
                                                   "[2,0]", "[0,1]", "[1,1]", "[2,1]"}));
  EXPECT_EQ(test->getLastError().str(), "");
}

TEST_F(SelfTest, PluginExecutionNeedsThePluginDirectory) {
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/PLUGIN_PATH");
  EXPECT_FALSE(test->testPluginExecution());
  EXPECT_NE(test->getLastError().str().find(message(468)), std::string::npos) << test->getLastError().c_str();
  EXPECT_EQ(testLines(), (std::vector<std::string>{"Calling registerPlugins"}));
}

TEST_F(SelfTest, PluginExecutionRunsTwoNodesOfTheTestPlugin) {
  addPlugins({"wpntest"});
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 1);
  EXPECT_TRUE(test->testPluginExecution()) << test->getLastError().c_str();
  std::string all = newLogLines();
  std::vector<std::string> steps;
  std::regex line(R"((?:^|\n)\S+ \S+ 2 VQ\.WorkFlow\.Test: ([^\n]*))");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), line); it != std::sregex_iterator(); ++it)
    steps.push_back((*it)[1]);
  EXPECT_EQ(steps, (std::vector<std::string>{"Calling registerPlugins", "Initializing ExecEngine",
                                             "Initializing ExecNode", "Initializing ExecNode",
                                             "Adding Node to exec engine", "Adding Node to exec engine"}));
  /* both nodes of the first plug-in type ran on the runner's pool */
  EXPECT_NE(all.find("TEST_INPROC"), std::string::npos);
  /* a second run of the same object works again */
  EXPECT_TRUE(test->testPluginExecution()) << test->getLastError().c_str();
}

}  // namespace

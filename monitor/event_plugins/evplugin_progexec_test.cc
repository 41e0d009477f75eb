// The program action through its contract: the command it builds from the
// path and the program, its options, the shell only when the configuration
// allows it with row values quoted, the program never from a row field, the
// run modes and the failures it reports.
#include "evplugin_progexec.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "evt_plugin_test_fakes.h"

namespace fs = std::filesystem;

namespace {

using Action = HeldAction<createEvtPluginProgExec>;
using Lines = std::vector<std::string>;

// A directory with the script args.sh, which writes each of its arguments
// as a line "[argument]" into the file out beside it.
class ProgExec : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    std::ofstream(dir_ + "/args.sh") << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \""
                                     << dir_ << "/out\"\n";
    chmod((dir_ + "/args.sh").c_str(), 0700);
    row_.text("CITY", "Lyon");
    row_.text("EMPTY", "");
  }
  void TearDown() override {
    vqb_cfg_unset(vqbGetConfigOptions(""), "MONITOR/EXEC_SHELL");
    vqb_cfg_unset(vqbGetConfigOptions(""), "TEST/EXEC_DIR");
  }
  static void setConfig(const char* key, const std::string& value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(""), key, value.c_str(), nullptr, 0), 0);
  }
  // init with the event data, the run context set.
  bool init(Action& a, const std::string& xml) {
    a.p->setOption(0, this);
    return initAction(a.p, &engine_, &row_, xml);
  }
  // The lines args.sh wrote, "[arg]" each.
  Lines out() const {
    Lines lines;
    std::istringstream in(readActionFile(dir_ + "/out"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ActionTestDir held_;
  const std::string dir_ = held_.path;
  FakeEngine engine_;
  FakeRow row_;
};

TEST_F(ProgExec, TheCommandIsThePathAndTheProgram) {
  setConfig("TEST/EXEC_DIR", dir_);
  struct {
    std::string program;  // the elements that name it
  } cases[] = {
      {"<path>" + dir_ + "</path><prog>args.sh</prog>"},
      {"<path>" + dir_ + "</path>"},  // with args.sh added below
      {"<prog>" + dir_ + "/args.sh</prog>"},
      {"<PATH>%%TEST/EXEC_DIR%%</PATH><Prog>args.sh</Prog>"},
  };
  int n = 0;
  for (auto& c : cases) {
    std::string xml = c.program;
    if (n++ == 1) xml = "<path>" + dir_ + "/args.sh</path>";
    Action a;
    fs::remove(dir_ + "/out");
    ASSERT_TRUE(init(a, "<PROGEXEC>" + xml + "<runmode>sync</runmode><cmdl_opts><opt>one</opt></cmdl_opts></PROGEXEC>"))
        << xml << ": " << a.p->getLastError().str();
    EXPECT_TRUE(a.p->run(&row_)) << xml << ": " << a.p->getLastError().str();
    EXPECT_EQ(out(), Lines{"[one]"}) << xml;
    EXPECT_TRUE(a.p->end(&row_));
  }
}

TEST_F(ProgExec, OptionsInOrderEmptyOnesOnlyWhenExpanded) {
  Action a;
  ASSERT_TRUE(init(a, "<progexec><prog>" + dir_ +
                          "/args.sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>a</opt><opt></opt>"
                          "<opt>%%EMPTY%%</opt><opt>%%city%%-x</opt><OPT>x; touch y</OPT><other>no</other>"
                          "</cmdl_opts><cmdl_opts><opt>$(id) 'q'</opt></cmdl_opts></progexec>"));
  ASSERT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
  EXPECT_EQ(out(), (Lines{"[a]", "[]", "[Lyon-x]", "[x; touch y]", "[$(id) 'q']"}));
  FakeRow next;
  next.text("city", "Oslo");
  ASSERT_TRUE(a.p->run(&next));
  EXPECT_EQ(out()[2], "[Oslo-x]") << "each firing expands from its own row";
}

TEST_F(ProgExec, TheShellOnlyWhenTheConfigurationAllowsIt) {
  const std::string xml = "<progexec><type>SHELL</type><prog>" + dir_ +
                          "/args.sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>%%CITY%%</opt>"
                          "<opt>%%CITY%% and</opt><opt>two words</opt></cmdl_opts></progexec>";
  for (const char* setting : {"", "no", "YES"}) {
    if (*setting) setConfig("MONITOR/EXEC_SHELL", setting);
    Action a;
    EXPECT_FALSE(init(a, xml)) << setting;
    EXPECT_EQ(a.p->getLastError().str(), "EXEC events may not run through the shell: MONITOR/EXEC_SHELL is not yes");
    EXPECT_FALSE(a.p->run(&row_));
  }
  setConfig("MONITOR/EXEC_SHELL", "yes");
  // A row value is one word for the shell, whatever it holds; the
  // configured text around it is the shell's to read.
  FakeRow hostile;
  std::string attack = "x; touch " + dir_ + "/pwned; echo 'it''s' \"$(id)\"";
  hostile.text("CITY", attack.c_str());
  Action a;
  ASSERT_TRUE(init(a, xml)) << a.p->getLastError().str();
  ASSERT_TRUE(a.p->run(&hostile)) << a.p->getLastError().str();
  std::string value = "[x; touch " + dir_ + "/pwned; echo 'it''s' \"$(id)\"]";
  EXPECT_EQ(out(), (Lines{value, value, "[and]", "[two]", "[words]"}));
  EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
  // "type" of another text leaves the program without the shell.
  Action plain;
  ASSERT_TRUE(init(plain, "<progexec><type>program</type><prog>" + dir_ +
                              "/args.sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>two words</opt></cmdl_opts>"
                              "</progexec>"));
  vqb_cfg_unset(vqbGetConfigOptions(""), "MONITOR/EXEC_SHELL");
  ASSERT_TRUE(plain.p->run(&row_));
  EXPECT_EQ(out(), Lines{"[two words]"});
}

TEST_F(ProgExec, TheProgramNeverComesFromTheRow) {
  setConfig("TEST/EXEC_DIR", dir_);
  for (std::string xml : {"<prog>%%city%%</prog>", "<path>/bin</path><prog>x%%CITY%%</prog>",
                          "<path>%%TEST/EXEC_DIR%%/%%EMPTY%%</path><prog>args.sh</prog>"}) {
    Action a;
    ASSERT_TRUE(init(a, "<progexec>" + xml + "<runmode>SYNC</runmode></progexec>"));
    EXPECT_FALSE(a.p->run(&row_)) << xml;
    std::string error = a.p->getLastError().str();
    EXPECT_EQ(error.rfind("The program of an EXEC event may not come from the row field ", 0), 0u) << error;
    EXPECT_TRUE(error.find("city") != std::string::npos || error.find("CITY") != std::string::npos ||
                error.find("EMPTY") != std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(dir_ + "/out"));
  }
}

TEST_F(ProgExec, FailuresAndTheirTexts) {
  // A failing program: its error text, and its output in the host's log,
  // cut at the log's bound.
  {
    Action a;
    ASSERT_TRUE(init(a, "<progexec><prog>/bin/sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>-c</opt>"
                        "<opt>echo broken; exit 5</opt></cmdl_opts></progexec>"));
    EXPECT_FALSE(a.p->run(&row_));
    EXPECT_EQ(a.p->getLastError().str(), "program exited with code 5");
    EXPECT_EQ(engine_.logged, Lines{"broken\n"});
    Action big;
    ASSERT_TRUE(init(big, "<progexec><prog>/bin/sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>-c</opt>"
                          "<opt>head -c 10485760 /dev/zero | tr '\\0' x; exit 1</opt></cmdl_opts></progexec>"));
    EXPECT_FALSE(big.p->run(&row_));
    ASSERT_EQ(engine_.logged.size(), 2u);
    EXPECT_EQ(engine_.logged[1].substr(0, VQB_EXECUTE_LOG_MAX), std::string(VQB_EXECUTE_LOG_MAX, 'x'));
    EXPECT_EQ(engine_.logged[1].substr(VQB_EXECUTE_LOG_MAX), "\n[output beyond 65536 bytes dropped]\n");
  }
  // A program that does not exist, waited for or not.
  for (const char* mode : {"SYNC", "async"}) {
    Action a;
    ASSERT_TRUE(init(a, std::string("<progexec><prog>vq-no-such-program</prog><runmode>") + mode +
                            "</runmode></progexec>"));
    EXPECT_FALSE(a.p->run(&row_));
    EXPECT_NE(a.p->getLastError().str().find("vq-no-such-program could not be started"), std::string::npos)
        << a.p->getLastError().str();
  }
  // Refused event data.
  struct {
    std::string xml;
    const char* error;  // a part of the last error
    bool logged;        // the root's text reaches the engine's log
  } refused[] = {
      {"", "", false},
      {"no xml", "", false},
      {"<!DOCTYPE progexec><progexec><prog>x</prog></progexec>", "", false},
      {"<exec><prog>x</prog></exec>", "Event Plugin 1391", true},
      {"<progexec><runmode>SYNC</runmode><type>program</type></progexec>", "Event Plugin 376", false},
      {"<progexec><cmdl_opts><opt>x</opt></cmdl_opts></progexec>", "Event Plugin 376", false},
  };
  for (const auto& c : refused) {
    Action a;
    FakeEngine engine;
    a.p->setOption(0, this);
    EXPECT_FALSE(initAction(a.p, &engine, &row_, c.xml)) << c.xml;
    EXPECT_NE(a.p->getLastError().str().find(c.error), std::string::npos) << a.p->getLastError().str();
    EXPECT_EQ(engine.logged, c.logged ? Lines{"Failed to find ProgExec event data XML root"} : Lines{}) << c.xml;
    EXPECT_FALSE(a.p->run(&row_)) << "a failed init leaves nothing to run";
    EXPECT_FALSE(a.p->end(&row_));
  }
  // No run context: nothing runs and no text is set; an option of another
  // kind leaves the context as it was.
  Action a;
  ASSERT_TRUE(initAction(a.p, &engine_, &row_, "<progexec><prog>" + dir_ + "/args.sh</prog><runmode>SYNC</runmode></progexec>"));
  EXPECT_FALSE(a.p->run(&row_));
  EXPECT_EQ(a.p->getLastError().str(), "");
  EXPECT_FALSE(a.p->run(nullptr));
  a.p->setOption(0, this);
  a.p->setOption(1, nullptr);
  EXPECT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
}

TEST_F(ProgExec, WithoutSyncTheRunReturnsWhileTheProgramRuns) {
  Action a;
  ASSERT_TRUE(init(a, "<progexec><prog>/bin/sh</prog><cmdl_opts><opt>-c</opt><opt>while [ ! -e '" + dir_ +
                          "/go' ]; do sleep 0.01; done; echo ran > '" + dir_ + "/done'</opt></cmdl_opts></progexec>"));
  ASSERT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
  EXPECT_FALSE(fs::exists(dir_ + "/done"));
  std::ofstream(dir_ + "/go") << "";
  for (int i = 0; i < 1000 && readActionFile(dir_ + "/done") != "ran\n"; i++) usleep(10000);
  EXPECT_EQ(readActionFile(dir_ + "/done"), "ran\n");
}

TEST_F(ProgExec, LargeEventData) {
  std::string xml = "<progexec><prog>" + dir_ + "/args.sh</prog><runmode>SYNC</runmode><cmdl_opts>";
  for (int i = 0; i < 10000; i++) xml += "<opt>" + std::to_string(i) + "</opt>";
  xml += "</cmdl_opts><cmdl_opts><opt>" + std::string(100000, 'x') + "</opt></cmdl_opts>";
  for (int i = 0; i < 100; i++) xml += "<prog>" + dir_ + "/args.sh</prog>";
  xml += "</progexec>";
  Action a;
  ASSERT_TRUE(init(a, xml));
  ASSERT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
  Lines lines = out();
  ASSERT_EQ(lines.size(), 10001u);
  EXPECT_EQ(lines[9999], "[9999]");
  EXPECT_EQ(lines[10000].size(), (size_t)100000 + 2);
  // One argument of 1 MB is more than the system passes to a program: the
  // start fails with the system's reason.
  Action huge;
  ASSERT_TRUE(init(huge, "<progexec><prog>" + dir_ + "/args.sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>" +
                             std::string(1 << 20, 'x') + "</opt></cmdl_opts></progexec>"));
  EXPECT_FALSE(huge.p->run(&row_));
  EXPECT_NE(huge.p->getLastError().str().find("could not be started: Argument list too long"), std::string::npos)
      << huge.p->getLastError().str();
}

}  // namespace

/*
** The program's command line, run as the real program with its unit
** directory and events file in a temporary home.
*/
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ntservice.h"
#include "server_fixture.h"
#include "svchost.h"

namespace vqsrv {
namespace {

/* What -v prints: the service host's version and installation state, then
** the server's own version and its product's. */
std::string version_text(const std::string& name, const std::string& installed) {
  return "Velquor Zenmark Server (" + name + ") Version 1.0\nThe service is " + installed +
         " installed\nVelquor Zenmark Server version 9.9 (build 196), part of Zenmark Server version 2.9; "
         "1.0 is the version of its service host\n";
}

class CommandLine : public ServerTest {
 protected:
  std::string Unit(const std::string& name) const { return read_file(unit_dir_ + name + ".service"); }
  bool UnitExists(const std::string& name) const {
    struct stat st;
    return stat((unit_dir_ + name + ".service").c_str(), &st) == 0;
  }
  /* The ExecStart= line of a unit, without the key. */
  std::string ExecStart(const std::string& name) const {
    for (const std::string& line : split_lines(Unit(name)))
      if (line.rfind("ExecStart=", 0) == 0) return line.substr(10);
    return "";
  }
};

TEST_F(CommandLine, VersionInstallAndUninstall) {
  std::string out;
  EXPECT_EQ(RunCommand({"-v"}, &out), 0);
  EXPECT_EQ(out, version_text("VelquorZMS", "not"));

  EXPECT_EQ(RunCommand({"-i", "-home", "/srv/vq home"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS installed\n");
  EXPECT_EQ(ExecStart("VelquorZMS"),
            "\"" + program_path() + "\" -name \"VelquorZMS\" -home \"/srv/vq home\"");
  std::string unit = Unit("VelquorZMS");
  EXPECT_NE(unit.find("\nDescription=Velquor Zenmark Server\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("\nType=notify\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("# Description=Handles the execution of Velquor jobs and services\n"),
            std::string::npos);
  EXPECT_NE(unit.find("# TypesSupported=7\n"), std::string::npos);

  EXPECT_EQ(RunCommand({"-V"}, &out), 0); /* options compare without regard to case */
  EXPECT_EQ(out, version_text("VelquorZMS", "currently"));
  EXPECT_EQ(RunCommand({"-i", "-home", "/elsewhere"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS is already installed\n");

  /* -v then -u: the last action counts. */
  EXPECT_EQ(RunCommand({"-v", "-u"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS uninstalled.\n");
  EXPECT_FALSE(UnitExists("VelquorZMS"));
  EXPECT_EQ(RunCommand({"-u"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS is not installed\n");

  EXPECT_EQ(Events(),
            "100 information The VelquorZMS service was installed.\n"
            "101 information The VelquorZMS service was removed.\n");
}

TEST_F(CommandLine, LastActionWinsInAnyOrder) {
  std::string out;
  /* Installs, then only prints the version: nothing is removed. */
  EXPECT_EQ(RunCommand({"-u", "-v", "-i", "-home", "/h"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS installed\n");
  EXPECT_EQ(RunCommand({"-i", "-u", "-v"}, &out), 0);
  EXPECT_EQ(out, version_text("VelquorZMS", "currently"));
  EXPECT_TRUE(UnitExists("VelquorZMS"));
  EXPECT_EQ(RunCommand({"-v", "-i", "-u"}, &out), 0);
  EXPECT_EQ(out, "VelquorZMS uninstalled.\n");
}

TEST_F(CommandLine, InstallNeedsAHome) {
  std::string out;
  EXPECT_EQ(RunCommand({"-i"}, &out), 0);
  EXPECT_EQ(out, "No home directory specified for install. Specify -home <home directory>\n");
  EXPECT_EQ(RunCommand({"-i", "-home"}, &out), 0); /* -home without its value */
  EXPECT_EQ(out, "No home directory specified for install. Specify -home <home directory>\n");
  EXPECT_FALSE(UnitExists("VelquorZMS"));
  EXPECT_EQ(Events(), "");
}

TEST_F(CommandLine, ValuesAreCutAndTrailingOptionsChangeNothing) {
  std::string out;
  EXPECT_EQ(RunCommand({"-v", "-name"}, &out), 0);
  EXPECT_EQ(out, version_text("VelquorZMS", "not"));
  EXPECT_EQ(RunCommand({"-v", "-desc"}, &out), 0);
  EXPECT_EQ(out, version_text("VelquorZMS", "not"));

  /* Repeated options: the last value counts. */
  EXPECT_EQ(RunCommand({"-name", "first", "-v", "-name", "second"}, &out), 0);
  EXPECT_EQ(out, version_text("second", "not"));

  std::string name70(70, 'n'), desc4000(4000, 'd'), home4000 = "/" + std::string(3999, 'h');
  EXPECT_EQ(RunCommand({"-i", "-name", name70, "-desc", desc4000, "-home", home4000}, &out), 0);
  std::string name63(63, 'n');
  EXPECT_EQ(out, name63 + " installed\n");
  ASSERT_TRUE(UnitExists(name63));
  EXPECT_NE(Unit(name63).find("\nDescription=" + std::string(255, 'd') + "\n"), std::string::npos);
  EXPECT_EQ(ExecStart(name63), "\"" + program_path() + "\" -name \"" + name63 + "\" -home \"" +
                                   home4000.substr(0, 259) + "\"");
}

/* --help prints a usage of this system and ends well; any other option
** it does not know prints the usage on standard error and ends with 1,
** starting nothing. */
TEST_F(CommandLine, HelpAndUnknownOptionsPrintTheUsageAndStartNothing) {
  std::string out, err;
  for (const char* help : {"--help", "-h", "-?"}) {
    EXPECT_EQ(RunCommand({help}, &out, &err), 0) << help;
    EXPECT_EQ(out.rfind("Usage: vqintgsvr [-home <home dir>]\n", 0), 0u) << out;
    EXPECT_NE(out.find("\"ZNS initialization successful\""), std::string::npos) << out;
    EXPECT_NE(out.find("the systemd unit <svc name>.service in " + unit_dir_), std::string::npos) << out;
    EXPECT_NE(out.find("Default name is VelquorZMS"), std::string::npos) << out;
    EXPECT_EQ(out.find("C:\\"), std::string::npos) << out;
    EXPECT_EQ(err, "");
  }
  std::string usage = out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-x"}, {"-home", home_, "--hlep"}, {"-name", "other", "i"}}) {
    EXPECT_EQ(RunCommand(args, &out, &err), 1) << args.back();
    EXPECT_EQ(out, "") << args.back();
    EXPECT_EQ(err, "Unhandled command line option: " + args.back() + "\n" + usage) << args.back();
  }
  struct stat st;
  EXPECT_NE(stat((home_ + "var").c_str(), &st), 0) << "a server was started";
  EXPECT_EQ(Events(), "");
}

/* The unit file is run as root by the init system: names must be plain
** file names, texts may not start new lines, and quotes, backslashes and
** the init system's '%' and '$' are escaped. */
TEST_F(CommandLine, UnitTextsAreCheckedAndEscaped) {
  struct {
    std::vector<std::string> args;
    std::string refused_name; /* empty: installs */
  } refused[] = {
      {{"-i", "-name", "../escape", "-home", "/h"}, "../escape"},
      {{"-i", "-name", "two words", "-home", "/h"}, "two words"},
      {{"-i", "-name", "semi;colon", "-home", "/h"}, "semi;colon"},
      {{"-i", "-home", "/h\nExecStartPre=/bin/evil"}, "VelquorZMS"},
      {{"-i", "-desc", "line\r\n[Service]", "-home", "/h"}, "VelquorZMS"},
      {{"-i", "-home", std::string("/h\tx")}, "VelquorZMS"},
  };
  for (const auto& c : refused) {
    std::string out;
    EXPECT_EQ(RunCommand(c.args, &out), 0);
    EXPECT_EQ(out, c.refused_name + " failed to install. Error 22\n");
  }
  struct stat st;
  EXPECT_NE(stat((home_ + "escape.service").c_str(), &st), 0);
  EXPECT_FALSE(UnitExists("VelquorZMS"));
  std::string out;
  EXPECT_EQ(RunCommand({"-u", "-name", "../escape"}, &out), 0);
  EXPECT_EQ(out, "../escape is not installed\n");

  EXPECT_EQ(RunCommand({"-i", "-name", "vq@site_1.x-y", "-desc", "100% \"$HOME\"", "-home",
                        "/h \"q\" \\b %n $PATH"},
                       &out),
            0);
  EXPECT_EQ(out, "vq@site_1.x-y installed\n");
  EXPECT_EQ(ExecStart("vq@site_1.x-y"), "\"" + program_path() +
                                            "\" -name \"vq@site_1.x-y\" -home \"/h \\\"q\\\" \\\\b "
                                            "%%n $$PATH\"");
  EXPECT_NE(Unit("vq@site_1.x-y").find("\nDescription=100%% \"$HOME\"\n"), std::string::npos);
}

/* A service whose callbacks only count, driven through the static handler
** in this process. */
class CountingService : public CNTService {
 public:
  CountingService() : CNTService("CountSvc", "Counting service") {}
  int OnUserControl(unsigned long code) override {
    user_controls.push_back(code);
    return code == 201;
  }
  void OnPause() override { pauses++; }
  void OnStop() override { stops++; }
  std::vector<unsigned long> user_controls;
  int pauses = 0, stops = 0;
};

TEST_F(CommandLine, ControlCodesReachTheirCallbacks) {
  setenv("VQ_EVENTLOG_FILE", events_path_.c_str(), 1);
  {
    CountingService svc;
    CNTService::Handler(VQ_SVC_CONTROL_PAUSE);
    CNTService::Handler(127); /* below 128: unsupported, OnUserControl is not asked */
    CNTService::Handler(200); /* asked, not handled */
    CNTService::Handler(201); /* asked and handled */
    CNTService::Handler(VQ_SVC_CONTROL_STOP);
    EXPECT_EQ(svc.pauses, 1);
    EXPECT_EQ(svc.stops, 1);
    EXPECT_EQ(svc.user_controls, (std::vector<unsigned long>{200, 201}));
    EXPECT_EQ(svc.Status().state, (unsigned long)VQ_SVC_STOP_PENDING);
    EXPECT_EQ(svc.Running(), 0);
  }
  unsetenv("VQ_EVENTLOG_FILE");
  EXPECT_EQ(Events(),
            "106 error The service received an unsupported request.\n"
            "106 error The service received an unsupported request.\n"
            "108 information The service was stopped.\n");
}

}  // namespace
}  // namespace vqsrv

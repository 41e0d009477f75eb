// The remote batch job action through its contract: first with a client
// double that records what the action asks and answers as a test says
// (records, expansion, the tolerated time-out, the login, refused data);
// then with the real client against a listener that never answers and a
// port where nothing listens; then against the real server program, with
// security off and on, whose job list and job logs show the launches.
#include "evplugin_tolvjob.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "evt_plugin_test_checks.h"
#include "evt_plugin_test_fakes.h"
#include "free_port.h"
#include "server_fixture.h"
#include "sysstr.h"
#include "vqmon.h"
#include "wlpclient.h"
#include "tempdir_testing.h"

namespace {

using Action = HeldAction<createEvtPluginTolvJob>;

/* ---------------------------------------------------------------------- */
/* The client double */

struct Recorder {
  std::vector<std::string> calls;
  int credentialsResult = 0;
  int runResult = 0;
  const char* code = nullptr;
  const char* text = nullptr;
  size_t lastCount = 0;
  std::vector<std::string> lastRecords;
};
Recorder g;

acj_client* fakeInitialize(const char* host, int port) {
  g.calls.push_back("initialize " + std::string(host) + " " + std::to_string(port));
  return reinterpret_cast<acj_client*>(&g);
}
void fakeSetTimeout(acj_client*, int seconds) { g.calls.push_back("timeout " + std::to_string(seconds)); }
int fakeSetCredentials(acj_client*, const char* user, const char* password) {
  g.calls.push_back("credentials " + std::string(user) + " " + password);
  return g.credentialsResult;
}
int fakeRun(acj_client*, const char* job, const acj_record* records, int count, const char** id) {
  g.calls.push_back("run " + std::string(job) + " " + std::to_string(count));
  g.lastCount = (size_t)count;
  g.lastRecords.clear();
  for (int i = 0; i < count; i++) g.lastRecords.push_back(std::string(records[i].name) + "=" + records[i].value);
  if (id != nullptr) *id = g.runResult == 0 ? "1:1:job" : nullptr;
  return g.runResult;
}
void fakeGetError(acj_client*, const char** code, const char** text) {
  *code = g.code;
  *text = g.text;
}
void fakeTerminate(acj_client*) { g.calls.push_back("terminate"); }

const EvtPluginAcjCalls kDouble = {fakeInitialize, fakeSetTimeout, fakeSetCredentials,
                                   fakeRun,        fakeGetError,   fakeTerminate};

std::string Doc(const std::string& inner) {
  return "<TolvJob><znshost>jobs.example</znshost><znsport>21035</znsport><jobname>nightly.wf</jobname>" + inner +
         "</TolvJob>";
}

class TolvJobDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = EvtPluginTolvJob::calls;
    EvtPluginTolvJob::calls = &kDouble;
    g = Recorder();
  }
  void TearDown() override { EvtPluginTolvJob::calls = saved_; }
  const EvtPluginAcjCalls* saved_ = nullptr;
  int context_ = 1;
};

TEST_F(TolvJobDouble, EachFiringLaunchesWithItsExpandedMacros) {
  Action a;
  a.p->setOption(0, &context_);
  FakeEngine engine;
  FakeRow row;
  row.text("CUSTOMER", "acme");
  ASSERT_TRUE(initAction(a.p, &engine, &row,
                         Doc("<macros><macro key=\"CUSTOMER\">%%CUSTOMER%%</macro><other/>"
                             "<macro key=\"%%CUSTOMER%%\">fixed</macro></macros>"
                             "<MACROS><Macro key=\"PAIR\">%%CUSTOMER%%-%%NOSUCH%%</Macro><macro>keyless</macro></MACROS>")))
      << a.p->getLastError().c_str();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"initialize jobs.example 21035", "timeout -1"}));
  EXPECT_TRUE(a.p->run(&row));
  EXPECT_EQ(g.lastRecords, (std::vector<std::string>{"CUSTOMER=acme", "%%CUSTOMER%%=fixed", "PAIR=acme-", "=keyless"}));
  FakeRow next;
  next.text("customer", "globex");
  EXPECT_TRUE(a.p->run(&next));
  EXPECT_EQ(g.lastRecords[0], "CUSTOMER=globex");
  EXPECT_EQ(g.calls.back(), "run nightly.wf 4");
  ASSERT_EQ(engine.logged.size(), 2u);
  EXPECT_EQ(engine.logged[0], "Launching TolvJob nightly.wf on server jobs.example");
  EXPECT_TRUE(a.p->end(&row));
  a.p->release();
  a.p = createEvtPluginTolvJob();
  EXPECT_EQ(g.calls.back(), "terminate");
}

TEST_F(TolvJobDouble, NoMacrosAndAThousandMacros) {
  Action a;
  a.p->setOption(0, &context_);
  FakeEngine engine;
  FakeRow row;
  row.text("N", "7");
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc("")));
  EXPECT_TRUE(a.p->run(&row));
  EXPECT_EQ(g.calls.back(), "run nightly.wf 0");
  std::string macros = "<macros>";
  for (int i = 0; i < 1000; i++) macros += "<macro key=\"M" + std::to_string(i) + "\">v%%N%%</macro>";
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc(macros + "</macros>")));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(g.lastCount, 1000u);
  EXPECT_EQ(g.lastRecords[999], "M999=v7");
}

TEST_F(TolvJobDouble, TimeOutIsToleratedOnlyWithoutATimeOutOfItsOwn) {
  struct {
    const char* timeout;  // the znstimeout element, or none
    const char* code;
    const char* text;
    bool succeeds;
    const char* setTimeout;
  } cases[] = {
      {nullptr, "Timeout", "", true, "timeout -1"},
      {nullptr, "Timeout", nullptr, true, "timeout -1"},
      {"-1", "Timeout", "", true, "timeout -1"},
      {"30", "Timeout", "", false, "timeout 30"},
      {"x", "Timeout", "", false, "timeout 0"},
      {nullptr, "Timeout", "the queue is full", false, "timeout -1"},
      {nullptr, "timeout", "", false, "timeout -1"},
      {nullptr, "106", "The specified job file was not found.", false, "timeout -1"},
      {nullptr, nullptr, nullptr, false, "timeout -1"},
  };
  for (const auto& c : cases) {
    g = Recorder();
    g.runResult = -1;
    g.code = c.code;
    g.text = c.text;
    Action a;
    a.p->setOption(0, &context_);
    FakeEngine engine;
    FakeRow row;
    std::string inner = c.timeout != nullptr ? std::string("<znstimeout>") + c.timeout + "</znstimeout>" : "";
    ASSERT_TRUE(initAction(a.p, &engine, &row, Doc(inner)));
    EXPECT_EQ(g.calls.at(1), c.setTimeout);
    EXPECT_EQ(a.p->run(&row), c.succeeds) << (c.timeout ? c.timeout : "-") << " " << (c.code ? c.code : "null");
    if (c.succeeds) continue;
    std::string expected = std::string("Event Plugin 356: The remote job could not be launched: code ") +
                           (c.code ? c.code : "") + ", " + (c.text ? c.text : "");
    EXPECT_EQ(a.p->getLastError().str(), expected);
    EXPECT_EQ(engine.logged.back(), expected);
  }
}

TEST_F(TolvJobDouble, CredentialsOnlyForANamedUser) {
  vqtest::TempDir tmp("tolvjob");
  const char* dir = tmp.c_str();
  std::string key = std::string(dir) + "/xcini.key";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key.c_str(), nullptr, 0), 0);
  ASSERT_EQ(vqs_xcini_make_key(key.c_str()), 0);
  VqbString sealed = vqmon_encryptString(VqbString("pw-bob"));
  ASSERT_FALSE(sealed.isNull());
  struct {
    std::string login;
    int answer;
    bool ready;
    const char* sent;  // the credentials call, or none
    const char* error;
  } cases[] = {
      {"<passwd>" + sealed.str() + "</passwd>", 0, true, nullptr, ""},
      {"<uname></uname><passwd>" + sealed.str() + "</passwd>", 0, true, nullptr, ""},
      {"<uname>bob</uname><passwd>" + sealed.str() + "</passwd>", 0, true, "credentials bob pw-bob", ""},
      {"<uname>bob</uname>", 0, true, "credentials bob ", ""},
      {"<uname>bob</uname><passwd>" + sealed.str() + "</passwd>", 7, false, "credentials bob pw-bob", "Event Plugin 29"},
      {"<uname>bob</uname><passwd>pw-bob</passwd>", 0, false, nullptr,
       "The password of the TEST event cannot be decrypted"},
  };
  for (const auto& c : cases) {
    g = Recorder();
    g.credentialsResult = c.answer;
    Action a;
    FakeEngine engine;
    FakeRow row;
    EXPECT_EQ(initAction(a.p, &engine, &row, Doc(c.login)), c.ready) << c.login;
    std::string sent;
    for (const std::string& call : g.calls)
      if (call.rfind("credentials", 0) == 0) sent = call;
    EXPECT_EQ(sent, c.sent ? c.sent : "") << c.login;
    EXPECT_NE(a.p->getLastError().str().find(c.error), std::string::npos) << a.p->getLastError().c_str();
    EXPECT_EQ(a.p->getLastError().str().find("pw-bob"), std::string::npos);
    for (const std::string& line : engine.logged) EXPECT_EQ(line.find("pw-bob"), std::string::npos);
  }
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE");
}

TEST_F(TolvJobDouble, NoRunContextNoLaunch) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc("")));
  EXPECT_FALSE(a.p->run(&row));
  a.p->setOption(0, &context_);
  a.p->setOption(2, &context_);
  EXPECT_FALSE(a.p->run(&row)) << "an option of another kind clears the run context";
  a.p->setOption(0, &context_);
  EXPECT_FALSE(a.p->run(nullptr));
  for (const std::string& call : g.calls) EXPECT_NE(call.rfind("run", 0), 0u) << call;
  EXPECT_TRUE(a.p->getLastError().isEmpty());
  EXPECT_TRUE(engine.logged.empty());
}

TEST_F(TolvJobDouble, RefusedEventData) {
  RefusedData cases[] = {
      {"<tolvjob>", "", false},
      {"<tolvsvc/>", "Event Plugin 354", true},
      {"", "Event Plugin 354", true},
      {"<tolvjob><znsport>1</znsport><jobname>j</jobname></tolvjob>", "Event Plugin 357", false},
      {"<tolvjob><znshost>h</znshost><jobname>j</jobname></tolvjob>", "Event Plugin 357", false},
      {"<tolvjob><znshost>h</znshost><znsport>1</znsport></tolvjob>", "Event Plugin 355", false},
      {"<tolvjob><znshost>h</znshost><znsport>1</znsport><jobname></jobname></tolvjob>", "Event Plugin 355", false},
  };
  FakeRow row;
  for (const auto& c : cases) expectRefused<createEvtPluginTolvJob>(c, row, "Failed to find TolvJob event data XML root");
  EXPECT_TRUE(g.calls.empty()) << "no client for refused data";
}

/* ---------------------------------------------------------------------- */
/* The real client, without a server */

std::string Launcher(int port, const std::string& inner) {
  return "<tolvjob><znshost>127.0.0.1</znshost><znsport>" + std::to_string(port) +
         "</znsport><jobname>settings.wf</jobname>" + inner + "</tolvjob>";
}

TEST(TolvJobClient, PortsTheClientRefuses) {
  for (const char* port : {"abc", "70000", "0"}) {
    Action a;
    FakeEngine engine;
    FakeRow row;
    EXPECT_FALSE(initAction(a.p, &engine, &row,
                            std::string("<tolvjob><znshost>h</znshost><znsport>") + port +
                                "</znsport><jobname>j</jobname></tolvjob>"));
    EXPECT_NE(a.p->getLastError().str().find("Event Plugin 29"), std::string::npos) << a.p->getLastError().c_str();
  }
}

TEST(TolvJobClient, SilentListenerAndNobodyListening) {
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "JOBSVC/TIMEOUT", "1", nullptr, 0), 0);
  int port = 0;
  int fd = vqsrv::silent_loopback_listener(&port);
  ASSERT_GE(fd, 0);
  int context = 1;
  struct {
    const char* inner;
    bool succeeds;
  } cases[] = {{"", true}, {"<znstimeout>1</znstimeout>", false}};
  for (const auto& c : cases) {
    Action a;
    a.p->setOption(0, &context);
    FakeEngine engine;
    FakeRow row;
    ASSERT_TRUE(initAction(a.p, &engine, &row, Launcher(port, c.inner)));
    EXPECT_EQ(a.p->run(&row), c.succeeds) << c.inner;
    if (!c.succeeds) {
      EXPECT_EQ(a.p->getLastError().str(), "Event Plugin 356: The remote job could not be launched: code Timeout, ");
    }
  }
  close(fd);
  Action a;
  a.p->setOption(0, &context);
  FakeEngine engine;
  FakeRow row;
  ASSERT_TRUE(initAction(a.p, &engine, &row, Launcher(port, "")));
  EXPECT_FALSE(a.p->run(&row)) << "nothing listens: no time-out to tolerate";
  EXPECT_NE(a.p->getLastError().str().find("Event Plugin 356: The remote job could not be launched: code -1, The server at"),
            std::string::npos)
      << a.p->getLastError().c_str();
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/TIMEOUT");
}

/* ---------------------------------------------------------------------- */
/* The real server */

class TolvJobServer : public vqsrv::ServerTest {
 protected:
  void SetUp() override {
    vqsrv::ServerTest::SetUp();
    journal_ = home_ + "journal.txt";
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "JOBSVC/JOURNAL", journal_.c_str(), nullptr, 0), 0);
    std::filesystem::create_directories(home_ + "var/batch_jobs");
    ASSERT_TRUE(vqsrv::write_file(home_ + "var/batch_jobs/settings.wf", "#vqwfproc\ninput CUSTOMER\nlog_settings\n"));
  }
  void TearDown() override {
    vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/JOURNAL");
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE");
    vqsrv::ServerTest::TearDown();
  }
  /* Starts the server with its API listener on a free port and waits until
  ** the listener answers a hello with something else than "not ready". */
  void StartWlp(const vqsrv::key_table& extra = {}) {
    port_ = vqsrv::free_loopback_port();
    ASSERT_GT(port_, 0);
    vqsrv::key_table keys = {{"ZMSERVER/WLP", "yes"}, {"ZMSERVER/WLP/LISTEN_PORT", std::to_string(port_)}};
    keys.insert(keys.end(), extra.begin(), extra.end());
    WriteConfig(keys);
    ASSERT_TRUE(Start()) << Stderr();
    for (double end = vqsrv::now_ms() + k_start_timeout_ms; vqsrv::now_ms() < end; usleep(2000)) {
      wlpc::client probe;
      if (probe.connect("127.0.0.1", port_) && probe.hello("", "", "").code != 101) return;
    }
    FAIL() << "the API listener did not serve";
  }
  /* Runs vqauthadm with args, the password (when given) on its input. */
  void AuthAdm(const std::vector<std::string>& args, const std::string& password = "") {
    std::string pwfile = home_ + "pw.txt";
    ASSERT_TRUE(vqsrv::write_file(pwfile, password + "\n"));
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$PWFILE\"", VQ_AUTHADM_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    vqsrv::child_process child;
    ASSERT_TRUE(vqsrv::spawn("/bin/sh", argv, {"PWFILE=" + pwfile}, home_ + "authadm.txt", &child));
    int code = -1;
    ASSERT_TRUE(vqsrv::wait_exit(&child, 30000, &code));
    ASSERT_EQ(code, 0) << vqsrv::read_file(home_ + "authadm.txt");
    unlink(pwfile.c_str());
  }
  /* The launched jobs of the server by job name, through a client that
  ** logs in as user; each job's inputs once its log holds them. */
  std::map<std::string, int> Jobs(const std::string& user, const std::string& pw, std::set<std::string>* inputs) {
    wlpc::client c;
    std::map<std::string, int> count;
    if (!c.connect("127.0.0.1", port_) || !c.hello(user, pw, "").ok) {
      ADD_FAILURE() << "cannot log in to list the jobs";
      return count;
    }
    wlpc::answer a = c.call("wlp_batch", "get_job_status", {wlpc::absent(wlpw::T_TEXT)});
    if (!a.ok || a.values.empty() || !a.values[0].rows) return count;
    for (const auto& row : a.values[0].rows->rows) {
      count[row[1].text]++;
      if (inputs == nullptr) continue;
      std::string log;
      for (double end = vqsrv::now_ms() + k_start_timeout_ms; vqsrv::now_ms() < end; usleep(20000)) {
        wlpc::answer l = c.call("wlp_batch", "get_job_log", {wlpc::text(row[0].text)});
        /* the log's first chunk (the whole of so short a log); its name is
        ** relative to the server's store of logs */
        log = l.ok && l.values.size() > 1 ? l.values[1].text : "";
        if (log.find("input CUSTOMER = ") != std::string::npos) break;
      }
      size_t at = log.find("input CUSTOMER = ");
      if (at != std::string::npos) inputs->insert(log.substr(at + 17, log.find('\n', at) - at - 17));
    }
    return count;
  }
  std::string Launch(const std::string& inner) { return Launcher(port_, inner); }

  int port_ = 0;
  int context_ = 1;
  std::string journal_;
};

TEST_F(TolvJobServer, EachFiringSubmitsTheJobWithItsRowsValues) {
  StartWlp();
  {
    Action a;
    a.p->setOption(0, &context_);
    FakeEngine engine;
    FakeRow row;
    ASSERT_TRUE(initAction(a.p, &engine, &row, Launch("<macros><macro key=\"CUSTOMER\">%%CUSTOMER%%</macro></macros>")));
    for (const char* customer : {"acme", "globex"}) {
      FakeRow firing;
      firing.text("CUSTOMER", customer);
      EXPECT_TRUE(a.p->run(&firing)) << a.p->getLastError().c_str();
    }
    /* Without a run context no job is launched. */
    Action idle;
    ASSERT_TRUE(initAction(idle.p, &engine, &row, Launch("<macros><macro key=\"CUSTOMER\">idle</macro></macros>")));
    EXPECT_FALSE(idle.p->run(&row));
  }
  std::set<std::string> inputs;
  EXPECT_EQ(Jobs("", "", &inputs)["settings.wf"], 2);
  EXPECT_EQ(inputs, (std::set<std::string>{"acme", "globex"}));
  std::string journal = vqsrv::read_file(journal_);
  EXPECT_NE(journal.find("job=settings.wf user= records=1 CUSTOMER=acme result=0"), std::string::npos) << journal;
  EXPECT_NE(journal.find("CUSTOMER=globex result=0"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("idle"), std::string::npos) << journal;
  /* A document without macros launches with no records. */
  {
    Action a;
    a.p->setOption(0, &context_);
    FakeEngine engine;
    FakeRow row;
    ASSERT_TRUE(initAction(a.p, &engine, &row, Launch("")));
    EXPECT_TRUE(a.p->run(&row)) << a.p->getLastError().c_str();
  }
  EXPECT_EQ(Jobs("", "", nullptr)["settings.wf"], 3);
  EXPECT_NE(vqsrv::read_file(journal_).find("job=settings.wf user= records=0 result=0"), std::string::npos);
  EXPECT_EQ(Stop(), 0);
}

TEST_F(TolvJobServer, WithSecurityOnTheAccountLaunchesAndAWrongPasswordIsRefused) {
  const std::string auth = home_ + "etc/authsvc";
  AuthAdm({auth, "group", "Admins", "g-admin"});
  AuthAdm({auth, "user", "bob", "u-bob", "PUBLIC", "1000"}, "pw-bob");
  AuthAdm({auth, "member", "bob", "Admins"});
  std::string key = home_ + "xcini.key";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key.c_str(), nullptr, 0), 0);
  ASSERT_EQ(vqs_xcini_make_key(key.c_str()), 0);
  VqbString sealed = vqmon_encryptString(VqbString("pw-bob"));
  VqbString wrong = vqmon_encryptString(VqbString("pw-eve"));
  ASSERT_FALSE(sealed.isNull());
  StartWlp({{"ZMSERVER/SECURE", "yes"},
            {"BASE/AUTH_SERVER_LOC", auth},
            {"ZMSERVER/SECURE/GRP_ADMIN", "Admins"},
            {"ZMSERVER/WLP/LISTEN_HOST", "127.0.0.1"}});
  FakeEngine engine;
  {
    Action a;
    a.p->setOption(0, &context_);
    FakeRow row;
    row.text("CUSTOMER", "initech");
    ASSERT_TRUE(initAction(a.p, &engine, &row,
                           Launch("<uname>bob</uname><passwd>" + sealed.str() +
                                  "</passwd><macros><macro key=\"CUSTOMER\">%%CUSTOMER%%</macro></macros>")))
        << a.p->getLastError().c_str();
    EXPECT_TRUE(a.p->run(&row)) << a.p->getLastError().c_str();
    EXPECT_TRUE(a.p->run(&row)) << a.p->getLastError().c_str();
  }
  {
    Action a;
    a.p->setOption(0, &context_);
    FakeRow row;
    EXPECT_FALSE(initAction(a.p, &engine, &row, Launch("<uname>bob</uname><passwd>" + wrong.str() + "</passwd>")));
    EXPECT_NE(a.p->getLastError().str().find("Event Plugin 29"), std::string::npos) << a.p->getLastError().c_str();
  }
  {
    /* Without a login the server refuses the launch. */
    Action a;
    a.p->setOption(0, &context_);
    FakeRow row;
    ASSERT_TRUE(initAction(a.p, &engine, &row, Launch("<passwd>" + sealed.str() + "</passwd>")));
    EXPECT_FALSE(a.p->run(&row));
  }
  std::set<std::string> inputs;
  EXPECT_EQ(Jobs("bob", "pw-bob", &inputs)["settings.wf"], 2);
  EXPECT_EQ(inputs, std::set<std::string>{"initech"});
  EXPECT_EQ(Stop(), 0);
  std::string journal = vqsrv::read_file(journal_);
  EXPECT_NE(journal.find("acj_set_credentials host=127.0.0.1 port=" + std::to_string(port_) +
                         " user=bob password given result=0"),
            std::string::npos)
      << journal;
  EXPECT_NE(journal.find("user=bob password given result=-1"), std::string::npos) << journal;
  for (const std::string& text : {journal, Log()}) {
    EXPECT_EQ(text.find("pw-bob"), std::string::npos);
    EXPECT_EQ(text.find("pw-eve"), std::string::npos);
  }
  for (const std::string& line : engine.logged) {
    EXPECT_EQ(line.find("pw-bob"), std::string::npos) << line;
    EXPECT_EQ(line.find("pw-eve"), std::string::npos) << line;
  }
}

}  // namespace

/*
** Tests of the wire-protocol server. Inside the test process: the ready
** check, the worker launch for service clients (wlp_child_start) with
** workers that die, refuse to identify themselves properly or connect.
** As the real program on a loopback port: the API listener switched off
** and on, the configuration dump, the service kinds with pooled API
** processes and worker children, the child limit, logins, the class
** wlp_child, and a stop that leaves no child behind.
*/
#include "wlp_server.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "accounts.h"
#include "cfgfile.h"
#include "free_port.h"
#include "sec_fixture.h"
#include "server_fixture.h"
#include "wlp_test_fixture.h"
#include "wlpclient.h"
#include "tempdir_testing.h"

namespace vqsrv {
namespace {

/* True once the process has ended, waited for bounded by 20 s: a worker
** built with the sanitizers takes its time to end on a loaded machine. */
bool process_gone(int pid) {
  for (int i = 0; i < 2000; i++) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    if (stat.find(") Z ") != std::string::npos) return true; /* ended, not yet reaped by its parent */
    usleep(10000);
  }
  return false;
}

/* A wire-protocol server inside the test process on a free port, with the
** worker program of the build's program directory. */
class WlpInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(wl_initialize(16, 16, 1000000, &core_.wlp_lib), 0);
    snprintf(core_.program_dir, sizeof core_.program_dir, "%s/", VQ_SERVER_BIN_DIR);
    dir_ = tmp_.path() + "/";
    snprintf(core_.log_dir, sizeof core_.log_dir, "%s", dir_.c_str());
    port_ = free_loopback_port();
    ASSERT_GT(port_, 0);
    char err[256];
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "ZMSERVER/WLP/LISTEN_PORT", std::to_string(port_).c_str(), err,
                          sizeof err),
              0);
    log_ = std::make_unique<log_capture>();
  }
  void TearDown() override {
    wlp_server_destroy(&wlp_);
    wl_terminate(core_.wlp_lib);
    vqb_cfg_unset(vqbGetConfigOptions(), "ZMSERVER/WLP/LISTEN_PORT");
  }

  /* Starts a worker for a service client with "-mode mode" as its extra
  ** arguments (none for an empty mode). */
  int Start(const std::string& mode, zns_client** client, std::string* err) {
    std::vector<const char*> extra;
    if (!mode.empty()) {
      extra.push_back("-mode");
      extra.push_back(mode.c_str());
    }
    char text[WLP_MSG_SIZE];
    std::string log = dir_ + "worker.log";
    int rc = wlp_child_start(&wlp_, log.c_str(), this, on_death, (int)extra.size(), extra.data(), client, text);
    *err = text;
    return rc;
  }
  static void on_death(void* data) { static_cast<WlpInProcess*>(data)->deaths_.fetch_add(1); }

  zns_core core_{};
  wlp_server wlp_{};
  vqtest::TempDir tmp_{"wlp_server"};
  std::string dir_;
  int port_ = 0;
  std::unique_ptr<log_capture> log_;
  std::atomic<int> deaths_{0};
};

/* The listen texts from the configuration, with and without security. */
TEST_F(WlpInProcess, ListenTexts) {
  vqb_cfg_unset(vqbGetConfigOptions(), "ZMSERVER/WLP/LISTEN_PORT");
  security_mgr sec{};
  struct {
    std::vector<std::pair<const char*, const char*>> keys;
    bool secure;
    const char* api;
    const char* child;
    int max;
  } cases[] = {
      {{}, false, "type=tcp;port=21037;host=127.0.0.1", "type=tcp;host=localhost", 0},
      {{}, true, "type=tcp;port=21037", "type=tcp;host=localhost", 0},
      {{{"ZMSERVER/WLP/LISTEN_PORT", "4000"}, {"ZMSERVER/WLP/LISTEN_HOST", "10.0.0.1"}}, true,
       "type=tcp;port=4000;host=10.0.0.1", "type=tcp;host=localhost", 0},
      {{{"ZMSERVER/WLP/LISTEN_HOST", "10.0.0.1"}}, false, "type=tcp;port=21037;host=10.0.0.1",
       "type=tcp;host=localhost", 0},
      {{{"ZMSERVER/CHILD/LISTEN_HOST", "127.0.0.2"}, {"ZMSERVER/CHILD/LISTEN_PORT", "5000"},
        {"ZMSERVER/WLP/DATA_SVC/MAX_NUM", "7"}},
       true, "type=tcp;port=21037", "type=tcp;host=127.0.0.2;port=5000", 7},
      {{{"ZMSERVER/CHILD/LISTEN_HOST", ""}, {"ZMSERVER/CHILD/LISTEN_PORT", ""}, {"ZMSERVER/WLP/LISTEN_PORT", ""}},
       true, "type=tcp;port=21037", "type=tcp;host=localhost", 0},
  };
  char err[256];
  for (const auto& c : cases) {
    for (const auto& kv : c.keys) ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), kv.first, kv.second, err, sizeof err), 0);
    core_.security = c.secure ? &sec : nullptr;
    wlp_server w{};
    w.core = &core_;
    ASSERT_EQ(wlp_config_read(&w, core_.program_dir, 1), 0);
    EXPECT_STREQ(w.config->api_listen, c.api);
    EXPECT_STREQ(w.config->child_listen, c.child);
    EXPECT_EQ(w.config->data_svc_max, c.max);
    EXPECT_EQ(std::string(w.config->worker_path), std::string(VQ_SERVER_BIN_DIR) + "/vqwsvc");
    wlp_server_destroy(&w);
    ASSERT_EQ(wlp_config_read(&w, core_.program_dir, 0), 0);
    EXPECT_EQ(w.config->api_listen, nullptr);
    wlp_server_destroy(&w);
    for (const auto& kv : c.keys) vqb_cfg_unset(vqbGetConfigOptions(), kv.first);
  }
  core_.security = nullptr;
  EXPECT_TRUE(log_->has("WARN: WLP API listener on 10.0.0.1 without security"));
}

TEST_F(WlpInProcess, PeersWaitForTheStart) {
  ASSERT_EQ(wlp_server_init(&wlp_, &core_, 1, 0), 0);
  EXPECT_EQ(std::string(wlp_.config->api_listen), "type=tcp;port=" + std::to_string(port_) + ";host=127.0.0.1");
  wlpc::client early;
  ASSERT_TRUE(early.connect("127.0.0.1", port_));
  wlpc::answer a = early.hello("", "", "");
  EXPECT_EQ(a.code, 101);
  EXPECT_EQ(a.text, "The server is not ready to receive connections");
  EXPECT_TRUE(early.closed_by_peer());

  ASSERT_EQ(wlp_server_start(&wlp_), 0);
  wlpc::client c;
  ASSERT_TRUE(c.connect("127.0.0.1", port_));
  ASSERT_TRUE(c.hello("", "", "").ok);
  a = c.call("wlp_info", "server_version", {});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_EQ(a.values.size(), 4u);
  EXPECT_EQ(a.values[0].text, "Velquor Zenmark Server version 9.9 (build 196)");
  EXPECT_EQ(a.values[3].num, 196);
  a = c.call("wlp_child", "propagate", {});
  EXPECT_EQ(a.code, 3);
  EXPECT_EQ(a.text, "Class 'wlp_child' unknown.");
  wlp_server_stop(&wlp_);
  EXPECT_TRUE(c.closed_by_peer());
}

TEST_F(WlpInProcess, WorkerStartOutcomes) {
  ASSERT_EQ(wlp_server_init(&wlp_, &core_, 0, 0), 0);
  EXPECT_EQ(wlp_.api_listener, nullptr);
  ASSERT_NE(wlp_.child_listener, nullptr);
  EXPECT_TRUE(log_->has("WLP Server disabled"));

  zns_client* client = nullptr;
  std::string err;
  /* A worker that dies before it contacts the server. */
  EXPECT_EQ(Start("die", &client, &err), 1);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(err.rfind("Child failed to contact server process. ", 0), 0u) << err;
  EXPECT_NE(err.find("exited with code 3"), std::string::npos) << err;

  /* One that presents a wrong secret is refused and logged. */
  EXPECT_EQ(Start("badsecret", &client, &err), 1);
  EXPECT_EQ(err.rfind("Child failed to contact server process. ", 0), 0u) << err;
  bool logged = false;
  for (const std::string& line : log_->all())
    if (line.rfind("An unknown child process connected (childId=", 0) == 0) logged = true;
  EXPECT_TRUE(logged);
  for (const std::string& line : log_->all()) EXPECT_EQ(line.find("VQWLP_CHILD_SECRET"), std::string::npos) << line;

  /* A worker that connects is attached to the client; releasing the client
  ** ends it, and the death callback comes once. */
  int deaths_before = deaths_.load();
  ASSERT_EQ(Start("", &client, &err), 0) << err;
  ASSERT_NE(client, nullptr);
  vqwlpChild* child = zns_getChild(client);
  ASSERT_NE(child, nullptr);
  int pid = vqwlpChild_getPid(child);
  EXPECT_EQ(vqwlpChild_wait(child, 0), 0);
  zns_release(client);
  EXPECT_TRUE(process_gone(pid));
  for (int i = 0; i < 2000 && deaths_.load() == deaths_before; i++) usleep(10000);
  EXPECT_EQ(deaths_.load(), deaths_before + 1);
  bool connected = false;
  for (const std::string& line : log_->all())
    if (line.find("has connected") != std::string::npos && line.find(std::to_string(pid)) != std::string::npos)
      connected = true;
  EXPECT_TRUE(connected);
}

/* ---------------------------------------------------------------------- */
/* The real program. */

class WlpServer : public WlpProgramTest {
 protected:
  /* A client that said hello for the service. */
  std::unique_ptr<wlpc::client> Peer(const std::string& service, wlpc::answer* a,
                                     const std::string& user = "", const std::string& pw = "") {
    auto c = std::make_unique<wlpc::client>();
    EXPECT_TRUE(c->connect("127.0.0.1", port_));
    *a = c->hello(user, pw, service);
    return c;
  }
};

TEST_F(WlpServer, DisabledKeepsTheChildListener) {
  WriteConfig({});
  ASSERT_TRUE(Start()) << Stderr();
  EXPECT_EQ(Stop(), 0);
  std::string log = Log();
  EXPECT_NE(log.find("WLP Server disabled"), std::string::npos) << log;
  EXPECT_NE(log.find("ZMSERVER/CHILD/LISTEN_HOST = localhost"), std::string::npos);
  EXPECT_NE(log.find("Child Listen = type=tcp;host=localhost (type=tcp;host=localhost;port="), std::string::npos);
  EXPECT_NE(log.find("ZMSERVER/WLP/DATA_SVC/MAX_NUM = 0"), std::string::npos);
  EXPECT_EQ(log.find("ZMSERVER/WLP/LISTEN_PORT"), std::string::npos);
}

TEST_F(WlpServer, ServiceKindsAndTheChildLimit) {
  StartWlp({{"ZMSERVER/WLP/DATA_SVC/MAX_NUM", "3"}});
  wlpc::answer a;
  /* "api" in any case: a pooled API process. */
  auto api = Peer("API", &a);
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  a = api->call("wlp_api", "ping", {});
  ASSERT_TRUE(a.ok) << a.text;
  int api_pid = (int)a.values[0].num;
  EXPECT_NE(api_pid, child_.pid);

  /* "tolvern" in any case: a child of its own each. */
  auto t1 = Peer("Tolvern", &a);
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  auto t2 = Peer("TOLVERN", &a);
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  int p1 = (int)t1->call("wlp_api", "ping", {}).values.at(0).num;
  int p2 = (int)t2->call("wlp_api", "ping", {}).values.at(0).num;
  EXPECT_NE(p1, p2);
  EXPECT_NE(p1, api_pid);
  /* MAX_NUM 3 allows two at once. */
  auto t3 = Peer("tolvern", &a);
  EXPECT_EQ(a.code, 102);
  EXPECT_EQ(a.text, "Too many child processes running");
  EXPECT_TRUE(t3->closed_by_peer());
  /* The worker asks the class wlp_child for the peer: nothing to propagate
  ** and every service allowed with security off. */
  a = t1->call("worker", "propagate", {});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).num, 0);
  a = t1->call("worker", "authorize", {wlpc::text("any")});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).num, 1);
  /* A child that has gone frees its place once the server has seen it go. */
  t1.reset();
  EXPECT_TRUE(process_gone(p1));
  bool again = false;
  for (double end = now_ms() + k_start_timeout_ms; !again && now_ms() < end;) {
    auto t4 = Peer("tolvern", &a);
    again = a.ok;
    if (!again) usleep(20000);
  }
  EXPECT_TRUE(again) << a.code << " " << a.text;

  /* Anything else, and nothing, uses the server's classes. */
  for (const std::string& service : {std::string(""), std::string("apis"), std::string("other")}) {
    auto c = Peer(service, &a);
    ASSERT_TRUE(a.ok) << service;
    a = c->call("wlp_info", "server_version", {});
    EXPECT_TRUE(a.ok) << service;
    a = c->call("wlp_child", "authorize_tolv_svc", {wlpc::text("x")});
    EXPECT_EQ(a.code, 3) << service;
  }
  /* The command-line client. */
  {
    child_process tool;
    const std::string vqwlp = program_dir() + "/vqwlp", out = home_ + "vqwlp.txt";
    ASSERT_TRUE(spawn(vqwlp, {vqwlp, "-port", std::to_string(port_), "wlp_info", "server_version"}, {}, out, &tool));
    int code = -1;
    ASSERT_TRUE(wait_exit(&tool, 10000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(out), "11: Velquor Zenmark Server version 9.9 (build 196)\n6: 9\n6: 9\n6: 196\n");
    ASSERT_TRUE(spawn(vqwlp, {vqwlp, "-port", std::to_string(port_), "wlp_batch", "get_job_status", "t:1:2:x"}, {},
                      out, &tool));
    ASSERT_TRUE(wait_exit(&tool, 10000, &code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(read_file(out), "error 106: The specified job was not found.\n");
  }
  /* The stop leaves no child and no API process. */
  EXPECT_EQ(Stop(), 0);
  EXPECT_TRUE(process_gone(p2));
  EXPECT_TRUE(process_gone(api_pid));
  std::string log = Log();
  EXPECT_NE(log.find("ZMSERVER/WLP/LISTEN_PORT = " + std::to_string(port_)), std::string::npos);
  EXPECT_NE(log.find("ZMSERVER/WLP/DATA_SVC/MAX_NUM = 3"), std::string::npos);
  EXPECT_NE(log.find("Child process (id="), std::string::npos);
  /* The children were given the listener's actual options, with its port. */
  std::vector<std::string> lines = split_lines(log);
  int listen_line = find_line(lines, "Child Listen = type=tcp;host=localhost (type=tcp;host=localhost;port=");
  ASSERT_GE(listen_line, 0) << log;
  std::string actual = lines[(size_t)listen_line].substr(lines[(size_t)listen_line].find('(') + 1);
  actual.pop_back();
  int conn_line = find_line(lines, "-conn");
  ASSERT_GE(conn_line, 0);
  EXPECT_NE(lines[(size_t)conn_line + 1].find(actual), std::string::npos) << lines[(size_t)conn_line + 1];
  EXPECT_NE(log.find("WLP STOP was processed"), std::string::npos);
}

TEST_F(WlpServer, ExplicitHostWithoutSecurityIsLogged) {
  const std::string child_port = std::to_string(free_loopback_port());
  StartWlp({{"ZMSERVER/WLP/LISTEN_HOST", "127.0.0.1"}, {"ZMSERVER/CHILD/LISTEN_PORT", child_port}});
  wlpc::answer a;
  auto c = Peer("", &a);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(Stop(), 0);
  std::string log = Log();
  EXPECT_NE(log.find("WARN: WLP API listener on 127.0.0.1 without security"), std::string::npos) << log;
  EXPECT_NE(log.find("ZMSERVER/WLP/LISTEN_HOST = 127.0.0.1"), std::string::npos);
  /* A configured child port is used as it is. */
  EXPECT_NE(log.find("ZMSERVER/CHILD/LISTEN_PORT = " + child_port), std::string::npos);
  EXPECT_NE(log.find("Child Listen = type=tcp;host=localhost;port=" + child_port + "\n"), std::string::npos) << log;
}

TEST_F(WlpServer, LoginsAndTheChildClassWithSecurity) {
  const std::string auth_dir = home_ + "etc/authsvc";
  char err[512];
  ASSERT_EQ(as_add_group(auth_dir.c_str(), "Admins", "g-admin", err, sizeof err), 0) << err;
  ASSERT_EQ(as_add_user(auth_dir.c_str(), "bob", "u-bob", "PUBLIC", "pw-bob", 6, 1000, err, sizeof err), 0) << err;
  std::string perms(16, '1');
  int bit = sec_perm_bit(CMD_RUN_DATA_SVC, OBJ_TOLVSERVICE);
  ASSERT_GE(bit, 0);
  perms[(size_t)bit] = '0';
  ASSERT_TRUE(write_file(home_ + "etc/security/users", "u-bob:" + perms + "\n"));
  StartWlp({{"ZMSERVER/SECURE", "yes"},
            {"BASE/AUTH_SERVER_LOC", auth_dir},
            {"ZMSERVER/SECURE/GRP_ADMIN", "Admins"},
            {"ZMSERVER/WLP/LISTEN_HOST", "127.0.0.1"}});
  wlpc::answer a;
  struct {
    std::string user, pw;
  } bad[] = {{"bob", "wrong"}, {"nobody", "pw-bob"}, {std::string("bob\0x", 5), "pw-bob"}, {"bob", std::string("pw-bob\0", 7)}};
  for (const auto& b : bad) {
    auto c = Peer("", &a, b.user, b.pw);
    EXPECT_EQ(a.code, 7);
    EXPECT_EQ(a.text.rfind("Failed to authenticate user '", 0), 0u) << a.text;
    EXPECT_TRUE(c->closed_by_peer());
  }
  auto c = Peer("", &a, "bob", "wrong");
  EXPECT_EQ(a.text, "Failed to authenticate user 'bob'");

  auto t = Peer("tolvern", &a, "bob", "pw-bob");
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  a = t->call("worker", "propagate", {});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).num, 1);
  EXPECT_EQ(a.values.at(1).num, 64);
  a = t->call("worker", "authorize", {wlpc::text("some_service")});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).num, 0);
  a = t->call("worker", "authorize", {wlpc::absent(wlpw::T_TEXT)});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).num, 1);
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(Log().find("pw-bob"), std::string::npos);
}

}  // namespace
}  // namespace vqsrv

// The job-service client: the scripted services and users, the journal,
// the wire-protocol client against a peer in this process that answers as
// the server does, one that never answers, and a port where nothing
// listens. The launches against the real server are in
// monitor/event_plugins/evplugin_tolvjob_test.cc.
#include "jobsvcclient.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "free_port.h"
#include "jobsvcclient_testing.h"
#include "wlpclient.h"

namespace {

class JobSvcClient : public ::testing::Test {
 protected:
  void Set(const char* key, const std::string& value) { ASSERT_TRUE(home_.set(key, value)); }
  void Script(const std::string& text) { ASSERT_TRUE(home_.script(text)); }
  std::string Journal() { return home_.journal(); }
  JobSvcTestDir home_;
};

/* The SHA-256 of a text in hex, by the system's own tool. */
std::string Sha256(const std::string& text) {
  std::string cmd = "printf '%s' '" + text + "' | sha256sum";
  FILE* p = popen(cmd.c_str(), "r");
  char out[100] = "";
  if (p != nullptr) {
    if (fgets(out, sizeof out, p) == nullptr) out[0] = '\0';
    pclose(p);
  }
  return std::string(out).substr(0, 64);
}

TEST_F(JobSvcClient, RefusedAddresses) {
  struct {
    const char* host;
    int port;
  } cases[] = {{nullptr, 80}, {"", 80}, {"localhost", 0}, {"localhost", -1}, {"localhost", 65536}, {"localhost", 70000}};
  for (const auto& c : cases) {
    EXPECT_EQ(acj_initialize(c.host, c.port), nullptr) << c.port;
    EXPECT_EQ(rta_initialize(c.host, c.port, "svc", 0), nullptr) << c.port;
  }
  EXPECT_EQ(rta_initialize("localhost", 1, "svc", -1), nullptr);
  EXPECT_EQ(rta_initialize("localhost", 1, nullptr, 0), nullptr);
  acj_client* a = acj_initialize("localhost", 65535);
  ASSERT_NE(a, nullptr);
  acj_terminate(a);
}

TEST_F(JobSvcClient, ScriptedServicesAndUsers) {
  Script("# the services of the test\n\nsvc good ok\nsvc bad fail 17 the rule store is  closed \n"
         "svc busy fail Timeout the queue is full\nsvc slow timeout\nuser bob " + Sha256("s3cret") + "\n");
  struct {
    const char* service;
    int rc;
    const char* code;
    const char* text;
  } cases[] = {{"good", JSC_OK, nullptr, nullptr},
               {"unlisted", JSC_OK, nullptr, nullptr},
               {"bad", JSC_FAILED, "17", "the rule store is  closed"},
               {"busy", JSC_TIMEOUT, "Timeout", "the queue is full"},
               {"slow", JSC_TIMEOUT, "Timeout", ""}};
  for (const auto& c : cases) {
    rta_client* r = rta_initialize("svc.example", 21036, c.service, 2);
    ASSERT_NE(r, nullptr) << c.service;
    EXPECT_EQ(rta_set_infield_info(r, 0, "NAME", 4, 20), JSC_OK);
    EXPECT_EQ(rta_set_infield_info(r, 1, "AGE", 2, 0), JSC_OK);
    EXPECT_EQ(rta_add_row(r), JSC_OK);
    EXPECT_EQ(rta_set_data_value(r, 0, "Ann"), JSC_OK);
    EXPECT_EQ(rta_run(r), c.rc) << c.service;
    const char* code = "x";
    const char* text = "x";
    rta_get_error(r, &code, &text);
    EXPECT_EQ(code == nullptr ? "(none)" : std::string(code), c.code == nullptr ? "(none)" : c.code) << c.service;
    EXPECT_EQ(text == nullptr ? "(none)" : std::string(text), c.text == nullptr ? "(none)" : c.text) << c.service;
    rta_terminate(r);
  }
  rta_client* r = rta_initialize("svc.example", 21036, "good", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rta_set_credentials(r, "bob", "s3cret"), JSC_OK);
  EXPECT_NE(rta_set_credentials(r, "bob", "s3cret "), JSC_OK);
  EXPECT_NE(rta_set_credentials(r, "Bob", "s3cret"), JSC_OK);
  EXPECT_NE(rta_set_credentials(r, "eve", ""), JSC_OK);
  /* Fields and values only inside their bounds, values only in a begun row. */
  EXPECT_NE(rta_set_infield_info(r, 1, "X", 4, 1), JSC_OK);
  EXPECT_NE(rta_set_infield_info(r, 0, "X", 6, 1), JSC_OK);
  EXPECT_NE(rta_set_infield_info(r, 0, "X", 4, -1), JSC_OK);
  EXPECT_EQ(rta_set_infield_info(r, 0, "X", 0, 0), JSC_OK);
  EXPECT_NE(rta_set_data_value(r, 0, "v"), JSC_OK);
  EXPECT_EQ(rta_add_row(r), JSC_OK);
  EXPECT_NE(rta_set_data_value(r, 1, "v"), JSC_OK);
  EXPECT_EQ(rta_set_data_value(r, 0, "v"), JSC_OK);
  EXPECT_EQ(rta_run(r), JSC_OK);
  EXPECT_NE(rta_set_data_value(r, 0, "v"), JSC_OK) << "the row is used up by the call";
  rta_terminate(r);
}

TEST_F(JobSvcClient, ScriptsThatCannotBeUsed) {
  const char* bad[] = {"svc", "svc a", "svc a maybe", "svc a ok extra", "svc a fail", "user bob", "user bob 12",
                       "user bob zz5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8", "service a ok"};
  for (const char* line : bad) {
    Script(std::string("svc fine ok\n") + line + "\n");
    EXPECT_EQ(rta_initialize("h", 1, "fine", 0), nullptr) << line;
  }
  EXPECT_NE(Journal().find("line 2 of the service script"), std::string::npos) << Journal();
  Set("JOBSVC/SCRIPT", home_.dir + "/none.txt");
  EXPECT_EQ(rta_initialize("h", 1, "fine", 0), nullptr);
  /* Without a script every service succeeds and no user is known. */
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/SCRIPT");
  rta_client* r = rta_initialize("h", 1, "any", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rta_run(r), JSC_OK);
  EXPECT_NE(rta_set_credentials(r, "bob", "s3cret"), JSC_OK);
  rta_terminate(r);
}

TEST_F(JobSvcClient, JournalHasALinePerCallAndNoPassword) {
  Script("user bob " + Sha256("s3cret") + "\n");
  /* A journal that others could read is narrowed to its owner. */
  std::ofstream(home_.journalPath()) << "";
  chmod(home_.journalPath().c_str(), 0644);
  rta_client* r = rta_initialize("svc.example", 9, "score", 1);
  ASSERT_NE(r, nullptr);
  rta_set_timeout(r, -1);
  EXPECT_EQ(rta_set_credentials(r, "bob", "s3cret"), JSC_OK);
  rta_set_infield_info(r, 0, "NAME", 4, 10);
  rta_add_row(r);
  rta_set_data_value(r, 0, "two\nlines");
  rta_run(r);
  rta_terminate(r);
  acj_client* a = acj_initialize("jobs.example", 10);
  ASSERT_NE(a, nullptr);
  acj_terminate(a);
  struct stat st;
  ASSERT_EQ(stat(home_.journalPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string j = Journal();
  EXPECT_EQ(j.find("s3cret"), std::string::npos) << j;
  std::vector<std::string> lines;
  std::stringstream in(j);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const char* starts[] = {"rta_initialize host=svc.example port=9 service=score fields=1",
                          "rta_set_timeout ",
                          "rta_set_credentials host=svc.example port=9 service=score user=bob password given result=0",
                          "rta_set_infield_info ",
                          "rta_add_row ",
                          "rta_set_data_value host=svc.example port=9 service=score index=0 value=two\\nlines",
                          "rta_run host=svc.example port=9 service=score user=bob row=NAME=two\\nlines result=0",
                          "rta_terminate ",
                          "acj_initialize host=jobs.example port=10",
                          "acj_terminate "};
  ASSERT_EQ(lines.size(), sizeof starts / sizeof starts[0]) << j;
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
  /* A new journal is made with mode 0600. */
  unlink(home_.journalPath().c_str());
  acj_terminate(acj_initialize("jobs.example", 10));
  ASSERT_EQ(stat(home_.journalPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(JobSvcClient, LaunchTimesOutOrFindsNobody) {
  int port = 0;
  int fd = vqsrv::silent_loopback_listener(&port);
  ASSERT_GE(fd, 0);
  Set("JOBSVC/TIMEOUT", "1");
  acj_client* a = acj_initialize("127.0.0.1", port);
  ASSERT_NE(a, nullptr);
  acj_set_timeout(a, -1);
  EXPECT_EQ(acj_run_tolv_job(a, "job.wf", nullptr, 0, nullptr), JSC_TIMEOUT);
  const char* code = nullptr;
  const char* text = nullptr;
  acj_get_error(a, &code, &text);
  EXPECT_STREQ(code, "Timeout");
  EXPECT_STREQ(text, "");
  EXPECT_EQ(acj_set_credentials(a, "bob", "pw"), JSC_TIMEOUT);
  acj_terminate(a);
  close(fd);
  /* The same port with nothing on it. */
  a = acj_initialize("127.0.0.1", port);
  EXPECT_EQ(acj_run_tolv_job(a, "job.wf", nullptr, 0, nullptr), JSC_FAILED);
  acj_get_error(a, &code, &text);
  EXPECT_STREQ(code, "-1");
  EXPECT_NE(std::string(text).find("cannot be reached"), std::string::npos) << text;
  acj_terminate(a);
  EXPECT_EQ(Journal().find("pw"), std::string::npos);
}

/* A peer in this process that takes the hello, then answers run_tolv_job
** with a job id, or with error 106 for the job "missing.wf". */
TEST_F(JobSvcClient, LaunchesThroughTheWireProtocol) {
  int port = 0;
  int fd = vqsrv::silent_loopback_listener(&port);
  ASSERT_GE(fd, 0);
  std::string hello;
  std::vector<std::vector<std::vector<std::string>>> launches;
  std::thread peer([&] {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) return;
    wlpw::read_frame(c, &hello, 5000);
    wlpc::serve_peer(c, [&](const std::string& cls, const std::string& method, const std::vector<wlpc::value>& v) {
      wlpc::answer a;
      if (cls != "wlp_batch" || method != "run_tolv_job" || v.size() != 2 || !v[1].rows) {
        a.code = 4;
        a.text = "unexpected call";
        return a;
      }
      if (v[0].text == "missing.wf") {
        a.code = 106;
        a.text = "The specified job file was not found.";
        return a;
      }
      std::vector<std::vector<std::string>> rows;
      for (const auto& r : v[1].rows->rows) rows.push_back({r[0].present ? r[0].text : "(absent)", r[1].text});
      launches.push_back(rows);
      a.ok = true;
      a.values = {wlpc::text("1:2:job")};
      return a;
    });
  });
  acj_client* a = acj_initialize("127.0.0.1", port);
  ASSERT_NE(a, nullptr);
  acj_record records[] = {{"CUSTOMER", "acme"}, {nullptr, "v"}};
  const char* id = nullptr;
  EXPECT_EQ(acj_run_tolv_job(a, "settings.wf", records, 2, &id), JSC_OK);
  EXPECT_STREQ(id, "1:2:job");
  EXPECT_EQ(acj_run_tolv_job(a, "missing.wf", records, 0, &id), JSC_FAILED);
  EXPECT_EQ(id, nullptr);
  const char* code = nullptr;
  const char* text = nullptr;
  acj_get_error(a, &code, &text);
  EXPECT_STREQ(code, "106");
  EXPECT_STREQ(text, "The specified job file was not found.");
  EXPECT_EQ(acj_run_tolv_job(a, "settings.wf", nullptr, 0, nullptr), JSC_OK) << "the connection stays";
  acj_terminate(a);
  peer.join();
  close(fd);
  Json::Value msg;
  std::string why;
  ASSERT_EQ(wlpw::parse_object(hello.data(), hello.size(), &msg, &why), wlpw::status::ok) << hello;
  EXPECT_EQ(msg["hello"]["name"].asString(), "");
  EXPECT_EQ(msg["hello"]["secret"].asString(), "");
  EXPECT_EQ(msg["hello"]["service"].asString(), "");
  ASSERT_EQ(launches.size(), 2u);
  std::vector<std::vector<std::string>> first = {{"CUSTOMER", "acme"}, {"(absent)", "v"}};
  EXPECT_EQ(launches[0], first);
  EXPECT_TRUE(launches[1].empty()) << "the last launch had no records";
}

}  // namespace

/*
** The SOAP front end's configuration in the test process: keys, defaults
** and normalisations, the response header list, the count-and-service
** lists, preloading with every service, the instance-count table and a
** shutdown of records that never started.
*/
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "names.h"
#include "rtsvc.h"
#include "server_process.h"
#include "soap_server.h"
#include "stdsoap2.h"
#include "sec_fixture.h"
#include "tempdir_testing.h"

namespace {

// Gives each test an empty option table and a zero-filled `soap_config` on the heap, because
// `zsoap_config_read` requires the caller to clear the record. The options are process-wide, so
// they are cleared both before and after a test; otherwise a key set by one test would change the
// defaults seen by the next.
class SoapConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    vqb_cfg_clear(vqbGetConfigOptions());
    cfg_ = static_cast<soap_config*>(calloc(1, sizeof(soap_config)));
  }
  void TearDown() override {
    // Releases the lists and header lines the configuration owns; the record itself came from
    // calloc and is freed separately, afterwards.
    zsoap_config_free(cfg_);
    free(cfg_);
    vqb_cfg_clear(vqbGetConfigOptions());
  }
  // ASSERT_EQ in this void helper returns from the helper alone: after a rejected key the calling
  // test is marked failed but runs on.
  void Set(const char* key, const std::string& value) {
    char err[256];
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), err, sizeof err), 0) << err;
  }
  bool Logged(const std::string& line) const { return log_.has(line); }
  // Copies the lines that are set, so a result stays valid after `zsoap_config_free`. Null slots
  // are skipped, which means a gap in the array can't be seen through this helper.
  std::vector<std::string> Headers() const {
    std::vector<std::string> out;
    for (char* line : cfg_->resp_headers)
      if (line) out.push_back(line);
    return out;
  }
  // The trailing slash lets callers append a file name directly.
  std::string TempDir() { return tmp_.path() + "/"; }
  vqsrv::log_capture log_;
  soap_config* cfg_ = nullptr;
  vqtest::TempDir tmp_{"vqsoapcfg"};
};

TEST_F(SoapConfig, DefaultsAndNormalisations) {
  // Each row sets at most one key and names the checked field by a member pointer, so one loop
  // covers unrelated fields. The yes/no values are case-sensitive: "No" leaves REST at 1 while
  // "no" gives 0, and "YES" does not turn SSL on. A port of -1 falls back to the default, but
  // 70000 is kept as given.
  struct {
    const char* key;
    const char* value;
    int soap_config::*field;
    int expected;
  } cases[] = {
      {nullptr, nullptr, &soap_config::listen_port, SOAP_DEFAULT_PORT},
      {"ZMSERVER/SOAP/LISTEN_PORT", "-1", &soap_config::listen_port, SOAP_DEFAULT_PORT},
      {"ZMSERVER/SOAP/LISTEN_PORT", "70000", &soap_config::listen_port, 70000},
      {"ZMSERVER/SOAP/CONNS_BACKLOG", "-4", &soap_config::backlog, 100},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", "0", &soap_config::data_svc_max_errs, -1},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS", "7", &soap_config::data_svc_max_requests, 7},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "0", &soap_config::data_svc_max_num, 10},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_RUNTIME", "-9", &soap_config::data_svc_max_runtime, 0},
      {"ZMSERVER/SOAP/PROC_SVC/MAX_NUM", "-3", &soap_config::proc_svc_max_num, 10},
      {"ZMSERVER/REST", "No", &soap_config::rest, 1},
      {"ZMSERVER/REST", "no", &soap_config::rest, 0},
      {"ZMSERVER/SOAP/SSL", "YES", &soap_config::ssl, 0},
      {"ZMSERVER/REST/CSRF_TIMEOUT", "5", &soap_config::csrf_timeout, 1800},
      {"ZMSERVER/SOAP/WSDL/GEN", "single", &soap_config::wsdl_gen, 0},
      /* the markup is always bounded: nothing or 0 is the default */
      {nullptr, nullptr, &soap_config::xml_attributes, SOAP_DEFAULT_XML_ATTRIBUTES},
      {"ZMSERVER/SOAP/XML_ATTRIBUTES", "0", &soap_config::xml_attributes, SOAP_DEFAULT_XML_ATTRIBUTES},
      {"ZMSERVER/SOAP/XML_NAMESPACES", "-2", &soap_config::xml_namespaces, SOAP_DEFAULT_XML_NAMESPACES},
      {"ZMSERVER/SOAP/XML_ATTRIBUTES_ALL", "500", &soap_config::xml_attributes_all, 500},
      {"ZMSERVER/SOAP/XML_NAMESPACES_ALL", "0", &soap_config::xml_namespaces_all,
       SOAP_DEFAULT_XML_NAMESPACES_ALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "nothing set");
    vqb_cfg_clear(vqbGetConfigOptions());
    // The order matters: freeing comes before the memset, which would otherwise wipe the only
    // pointers to what the previous case allocated.
    zsoap_config_free(cfg_);
    memset(cfg_, 0, sizeof *cfg_);
    if (c.key) Set(c.key, c.value);
    ASSERT_EQ(zsoap_config_read(cfg_), 0);
    // The expected values hold after both steps, reading and then normalising.
    zsoap_config_apply_defaults(cfg_);
    EXPECT_EQ(cfg_->*c.field, c.expected);
  }
}

TEST_F(SoapConfig, ListenPortThatIsNoNumberFails) {
  Set("ZMSERVER/SOAP/LISTEN_PORT", "abc");
  EXPECT_EQ(zsoap_config_read(cfg_), -1);
  EXPECT_TRUE(Logged("Failed to convert value 'abc' of config option 'ZMSERVER/SOAP/LISTEN_PORT'"));
}

TEST_F(SoapConfig, ServerDefinitionWithHttpsTurnsSslOn) {
  std::string dir = TempDir();
  // The fields used are name, scheme, host and port, separated by bars. The zns2 entry has an
  // empty port, so its cases expect the default 21036.
  ASSERT_TRUE(vqsrv::write_file(dir + "servers", "zns1|https|127.0.0.2|9443|||x|\n"
                                                 "zns2|http|127.0.0.3||||x|\n"));
  Set("BASE/AUTH_SERVER_LOC", dir);
  // The scheme decides SSL only while ZMSERVER/SOAP/SSL is unset: zns1 is https and gives 1, but
  // an explicit "no" gives 0, and "yes" turns it on for the http entry zns2.
  struct {
    const char* name;
    const char* ssl;
    int expected_ssl;
    int port;
  } cases[] = {{"zns1", nullptr, 1, 9443}, {"zns1", "no", 0, 9443}, {"zns2", nullptr, 0, 21036},
               {"zns2", "yes", 1, 21036}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.ssl ? c.ssl : "-"));
    zsoap_config_free(cfg_);
    memset(cfg_, 0, sizeof *cfg_);
    Set("ZMSERVER/NAME", c.name);
    // The options are not cleared between these cases, since the server location must stay set.
    // The SSL key is therefore removed by hand, or the "no" of the second case would carry over
    // into the third.
    vqb_cfg_unset(vqbGetConfigOptions(), "ZMSERVER/SOAP/SSL");
    if (c.ssl) Set("ZMSERVER/SOAP/SSL", c.ssl);
    ASSERT_EQ(zsoap_config_read(cfg_), 0);
    EXPECT_EQ(cfg_->ssl, c.expected_ssl);
    EXPECT_EQ(cfg_->listen_port, c.port);
    EXPECT_EQ(cfg_->listen_host_set, 1);
  }
  Set("ZMSERVER/NAME", "absent");
  EXPECT_EQ(zsoap_config_read(cfg_), -1);
}

TEST_F(SoapConfig, ResponseHeaders) {
  const std::vector<std::string> defaults = {
      "Content-Security-Policy:default-src 'self'; object-src 'none'; frame-ancestors 'self'; "
      "form-action 'self';",
      "Cache-Control:no-cache, no-store, max-age=0, must-revalidate",
      "X-Content-Type-Options:nosniff", "X-Xss-Protection:1; mode=block",
      "Strict-Transport-Security:max-age=15724800; includeSubDomains"};
  /* WSDL off: nothing, not even the defaults */
  Set("zmserver/soap/resp_headers1", "X-A:1");
  ASSERT_EQ(zsoap_config_read(cfg_), 0);
  EXPECT_TRUE(Headers().empty());

  Set("ZMSERVER/SOAP/WSDL", "yes");
  vqb_cfg_unset(vqbGetConfigOptions(), "zmserver/soap/resp_headers1");
  // Here no memset follows the free, so the next read depends on `zsoap_config_free` leaving the
  // record ready for reuse.
  zsoap_config_free(cfg_);
  ASSERT_EQ(zsoap_config_read(cfg_), 0);
  EXPECT_EQ(Headers(), defaults);

  /* a configured Cache-Control replaces only that default and comes first;
  ** lines without ':' and very long lines */
  Set("zmserver/soap/resp_headers3", "Cache-Control:private");
  Set("zmserver/soap/resp_headers4", "no colon");
  Set("zmserver/soap/resp_headers5", "X-Long:" + std::string(10000, 'a'));
  zsoap_config_free(cfg_);
  ASSERT_EQ(zsoap_config_read(cfg_), 0);
  std::vector<std::string> expected = {"Cache-Control:private", "X-Long:" + std::string(10000, 'a'),
                                       defaults[0], defaults[2], defaults[3], defaults[4]};
  EXPECT_EQ(Headers(), expected);
  EXPECT_TRUE(Logged("configured user defined SOAP header of 'Cache-Control:private'"));

  /* twenty configured lines leave no place for the defaults */
  for (int n = 1; n <= 20; n++)
    Set(("zmserver/soap/resp_headers" + std::to_string(n)).c_str(), "X-N" + std::to_string(n) + ":v");
  // The loop has also overwritten keys 3 to 5 from the previous step, so all twenty lines are
  // valid and none is a Cache-Control.
  zsoap_config_free(cfg_);
  ASSERT_EQ(zsoap_config_read(cfg_), 0);
  ASSERT_EQ(Headers().size(), 20u);
  EXPECT_EQ(Headers().front(), "X-N1:v");
  // Checked on the array itself because `Headers` skips nulls: the slot after the twentieth line
  // must exist and stay null.
  EXPECT_EQ(cfg_->resp_headers[20], nullptr);
  EXPECT_TRUE(Logged("response header Content-Security-Policy not added: list is full"));
  EXPECT_TRUE(Logged("response header Strict-Transport-Security not added: list is full"));
}

TEST_F(SoapConfig, CountAndServiceLists) {
  // Bad entries are logged and skipped; the result is -2 only when no good one remains, so
  // "noColon 4:ok" still returns 0 with one entry. A count of 0, an empty name and a name starting
  // with "..\" are all refused. In the last row "12abc" counts as 12, and the UTF-8 em space
  // separates entries like a blank. Its literal is split because the hex escape would otherwise
  // swallow the digit 1.
  struct {
    const char* text;
    int rc;
    std::vector<std::pair<std::string, int>> entries;
    const char* logged;
  } cases[] = {
      {"2:svc\\a.ddf   3:b\t ", 0, {{"svc\\a.ddf", 2}, {"b", 3}}, nullptr},
      {"0:x x:y", -2, {}, "invalid vqsvc preload entry: 0:x"},
      {"noColon 4:ok", 0, {{"ok", 4}}, "invalid vqsvc preload entry: noColon"},
      {"3:", -2, {}, "invalid service file name: "},
      {"3:..\\x", -2, {}, "invalid service file name: ..\\x"},
      {"x:y", -2, {}, "invalid vqsvc preload entry: x:y"},
      {" 12abc:s\xe2\x80\x83" "1:t", 0, {{"s", 12}, {"t", 1}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    svc_count_list list{};
    list.text = strdup(c.text);
    EXPECT_EQ(rtsvc_parse_svc_counts(&list, "limit max of"), c.rc);
    std::vector<std::pair<std::string, int>> got;
    for (int i = 0; i < list.count; i++) got.emplace_back(list.names[i], list.counts[i]);
    EXPECT_EQ(got, c.entries);
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
    EXPECT_TRUE(Logged("...  limit max of these [instances:services]  ..."));
    // This list is not part of `cfg_`, so TearDown won't release it; the test frees each name,
    // both arrays and the text.
    for (int i = 0; i < list.count; i++) free(list.names[i]);
    free(list.names);
    free(list.counts);
    free(list.text);
  }
}

TEST_F(SoapConfig, ListNamesAreNormalisedAsObjectPaths) {
  Set("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MAX", "1:a/b 2:.\\c\\\\d");
  ASSERT_EQ(zsoap_config_read(cfg_), 0);
  zsoap_config_apply_defaults(cfg_);
  // Slashes become backslashes, a leading ".\" goes and doubled backslashes collapse, while the
  // counts before the colons stay untouched.
  EXPECT_STREQ(cfg_->job_count_max.text, "1:a\\b 2:c\\d");
}

TEST_F(SoapConfig, PreloadWithEveryServiceAddsTheListedCounts) {
  std::string dir = TempDir();
  zns_core core{};
  snprintf(core.data_svc_dir, sizeof core.data_svc_dir, "%s", (dir + "data_services/").c_str());
  std::filesystem::create_directories(core.data_svc_dir);
  for (const char* name : {"svcA.ddf", "svcB.ddf", "svcC.ddf"})
    ASSERT_TRUE(vqsrv::write_file(std::string(core.data_svc_dir) + name, "x"));
  svc_count_list* list = &cfg_->preload;
  list->default_count = 2;
  // Must run before the parse: it enters each file of the directory with the default count of 2,
  // and the parse then adds to those entries.
  ASSERT_EQ(rtsvc_list_all_for_preload(&core, list), 0);
  list->text = strdup("3:SVCA.ddf 1:none.ddf");
  ASSERT_EQ(rtsvc_parse_svc_counts(list, "preload"), 0);
  std::vector<std::pair<std::string, int>> got;
  for (int i = 0; i < list->count; i++) got.emplace_back(list->names[i], list->counts[i]);
  // Sorted because the order of a directory listing is not fixed. Names match without regard to
  // case and keep the spelling on disk: "3:SVCA.ddf" raises svcA.ddf from 2 to 2 + 3 = 5.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"svcA.ddf", 5}, {"svcB.ddf", 2},
                                                            {"svcC.ddf", 2}}));
  EXPECT_TRUE(Logged("...  preload 2 instances of all services  ..."));
  EXPECT_TRUE(Logged("service 'none.ddf' does not exist"));

  /* counts added to a listed name stop at the largest int */
  free(list->text);
  // The first count is already beyond an int and the second would overflow the sum; both must
  // saturate at 2147483647 and not wrap to a negative count.
  list->text = strdup("99999999999:svcB.ddf 2147483647:svcB.ddf");
  ASSERT_EQ(rtsvc_parse_svc_counts(list, "preload"), 0);
  for (int i = 0; i < list->count; i++) {
    if (std::string(list->names[i]) == "svcB.ddf") {
      EXPECT_EQ(list->counts[i], 2147483647);
    }
  }

  /* only unknown names: the list goes and nothing is preloaded */
  free(list->text);
  list->text = strdup("1:none.ddf");
  // The failing parse also discards the entries collected earlier. Count and names are reset, so
  // the free in TearDown finds no stale pointers.
  EXPECT_EQ(rtsvc_parse_svc_counts(list, "preload"), -2);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->names, nullptr);
}

TEST_F(SoapConfig, InstanceTableAndDecrement) {
  rtsvc_server svc{};
  svc.config = cfg_;
  cfg_->job_count_max.text = strdup("3:a 1:b");
  cfg_->job_count_min.text = strdup("1:A");
  ASSERT_EQ(rtsvc_parse_svc_counts(&cfg_->job_count_max, "limit max of"), 0);
  ASSERT_EQ(rtsvc_parse_svc_counts(&cfg_->job_count_min, "limit min of"), 0);
  ASSERT_EQ(svc_instance_table_init(&svc), 0);
  // The maximum list goes in first, then the minimum list, giving a, b, A. Names differing only in
  // case are not merged here, although the lookup below ignores case.
  ASSERT_EQ(svc.inst_count, 3);
  EXPECT_STREQ(svc.inst_names[0], "a");
  EXPECT_STREQ(svc.inst_names[2], "A");
  svc.inst_counts[0] = 2;
  svc.inst_counts[1] = 1;
  // "A" finds "a" at index 0 and takes its count from 2 to 1, which is the return value; the exact
  // spelling at index 2 is never reached and stays 0. An unknown name returns -1.
  EXPECT_EQ(rtsvc_instances_decrement(&svc, "A"), 1); /* the first match counts */
  EXPECT_EQ(rtsvc_instances_decrement(&svc, "b"), 0);
  EXPECT_EQ(svc.inst_counts[2], 0);
  EXPECT_EQ(rtsvc_instances_decrement(&svc, "zzz"), -1);
  // The table holds its own copies of the names, so freeing them doesn't clash with TearDown
  // releasing the two configuration lists.
  for (int i = 0; i < svc.inst_count; i++) free(svc.inst_names[i]);
  free(svc.inst_names);
  free(svc.inst_counts);
}

TEST_F(SoapConfig, ShutdownOfARecordThatNeverStarted) {
  // With every pointer null, shutdown must still log its start but pass over the configuration,
  // hence no "config cleanup" line.
  soap_server zero{};
  zsoap_server_shutdown(&zero);
  EXPECT_TRUE(Logged("begin SOAP shutdown"));
  EXPECT_FALSE(Logged("config cleanup"));
}

}  // namespace

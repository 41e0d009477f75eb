/*
** The proxy handle against the real Java process: settings read through
** the configuration reader, calls of a Java-side test class with row sets,
** a cancelled call, a proxy made from a proxy, the error message, and the
** settings that fail creation.
*/
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "sysfileio.h"
#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

/* Settings from a map; a key named in fail makes the lookup fail. */
struct MapLookup : vqjniSettingLookup {
  std::map<std::string, std::string> values;
  std::string fail;
  MapLookup() { lookup = &MapLookup::find; }
  static int find(vqjniSettingLookup* self, const char* key, uint32_t len, const char** value, uint32_t* out) {
    auto* m = static_cast<MapLookup*>(self);
    std::string k(key, len);
    if (k == m->fail) return 2;
    auto it = m->values.find(k);
    if (it == m->values.end()) return 1;
    *value = it->second.data();
    *out = (uint32_t)it->second.size();
    return 0;
  }
};

class VqjniProxyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vqjnitest::startup(), 0); }
  void TearDown() override { vqjniShutdown(); }

  /* The settings of a proxy on the build's Java and the test jar. */
  vqb_cfg* settings() {
    vqb_cfg* cfg = vqb_cfg_create();
    char err[256];
    EXPECT_EQ(vqb_cfg_set(cfg, "JAVA/COMMAND", VQJNI_JAVA, err, sizeof err), 0) << err;
    EXPECT_EQ(vqb_cfg_set(cfg, "BASE/LIBRARY_PATH", VQJNI_LIBRARY_DIR, err, sizeof err), 0) << err;
    EXPECT_EQ(vqb_cfg_set(cfg, "JAVA_PROXY/CLASSPATH", VQJNI_TEST_JAR, err, sizeof err), 0) << err;
    return cfg;
  }
};

TEST_F(VqjniProxyTest, CallsRowsCancelsAndSharesTheProcess) {
  vqb_cfg* cfg = settings();
  char err[256];
  ASSERT_EQ(vqb_cfg_set(cfg, "JAVA_PROXY/HAS_GETVERSION", "JniTestProxy", err, sizeof err), 0);
  vqjniCfgLookup lookup;
  vqjniCfgLookupInit(&lookup, cfg);
  Sink sink;
  vqjniProxy* proxy = nullptr;
  ASSERT_EQ(vqjniProxyCreate(nullptr, "Proxy", nullptr, &lookup.head, &sink, &proxy), 0) << sink.all();
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(sink.has(1, "JNI test proxy 2.0")) << sink.all();

  /* A call with a row set answers its rows. */
  vqwlpRowSet* rows = vqjniProxyRowSetCreate(proxy, "\x0b\x06");
  ASSERT_NE(rows, nullptr);
  for (auto [text, n] : {std::pair<const char*, int>{"one", 1}, {"two", 21}}) {
    vqwlpValue row[2] = {};
    row[0].type = VQWLP_TEXT;
    row[0].present = 1;
    row[0].data = text;
    row[0].length = strlen(text);
    row[1].type = VQWLP_INT32;
    row[1].present = 1;
    row[1].num = n;
    ASSERT_EQ(vqwlpRowSet_addRow(rows, row), 0);
  }
  vqwlpValue arg{};
  arg.type = VQWLP_ROWSET;
  arg.present = 1;
  arg.rowset = rows;
  vqwlpResponse* response = nullptr;
  ASSERT_EQ(vqjniProxyCall(proxy, nullptr, "JniTestProxy", "rows", "\x06\x0a", 1, &arg, &response), 0);
  int count = 0;
  const vqwlpValue* out = nullptr;
  ASSERT_EQ(vqwlpResponse_parameters(response, &count, &out), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(out[0].num, 2);
  const vqwlpValue* r = nullptr;
  ASSERT_EQ(vqwlpRowSet_nextRow(out[1].rowset, &r), 0);
  EXPECT_STREQ(r[0].data, "ONE");
  EXPECT_EQ(r[1].num, 2);
  ASSERT_EQ(vqwlpRowSet_nextRow(out[1].rowset, &r), 0);
  EXPECT_STREQ(r[0].data, "TWO");
  EXPECT_EQ(r[1].num, 42);
  vqwlpResponse_destroy(response);
  vqwlpRowSet_destroy(rows);

  /* A remote failure answers 4 with the details in the response. */
  response = nullptr;
  EXPECT_EQ(vqjniProxyCall(proxy, nullptr, "JniTestProxy", "noSuchMethod", "", 0, nullptr, &response), 4);
  vqwlpResponse_destroy(response);

  /* Cancelled at once: 21 and no response; the connection serves on. */
  struct Now : vqjniCancel {
    Now() {
      wait = 10;
      cancelled = [](vqjniCancel*) { return 1; };
    }
  } now;
  vqwlpValue ms{};
  ms.type = VQWLP_INT64;
  ms.present = 1;
  ms.num = 200;
  response = reinterpret_cast<vqwlpResponse*>(&now);
  EXPECT_EQ(vqjniProxyCall(proxy, &now, "JniTestProxy", "sleep", "\x0b", 1, &ms, &response), 21);
  EXPECT_EQ(response, nullptr);
  /* Never cancelled: the rendezvous is repeated until the answer. */
  struct Never : vqjniCancel {
    Never() {
      wait = 10;
      cancelled = [](vqjniCancel*) { return 0; };
    }
  } never;
  ASSERT_EQ(vqjniProxyCall(proxy, &never, "JniTestProxy", "sleep", "\x0b", 1, &ms, &response), 0);
  ASSERT_EQ(vqwlpResponse_parameters(response, &count, &out), 0);
  EXPECT_STREQ(out[0].data, "slept");
  vqwlpResponse_destroy(response);

  /* A proxy made from a proxy shares the Java process. */
  vqjniState* st = vqjni_state.load();
  int pid = np_proc_pid(st->process);
  vqjniProxy* child = nullptr;
  MapLookup none;
  ASSERT_EQ(vqjniProxyCreateFromProxy(proxy, nullptr, "Child", nullptr, &none, &sink, &child), 0) << sink.all();
  EXPECT_EQ(np_proc_pid(vqjni_state.load()->process), pid);
  EXPECT_NE(child, proxy);
  vqjniProxyDestroy(child);
  EXPECT_EQ(kill(pid, 0), 0);

  /* The error message of a failed JNI operation. */
  JNIEnv* env = reinterpret_cast<JNIEnv*>(&reinterpret_cast<vqjniEnv*>(proxy)->interface);
  vqwlpConn* conn = vqjniAttachedConnection(env);
  ASSERT_NE(conn, nullptr);
  vqjniRaiseFromCall(reinterpret_cast<vqjniEnv*>(proxy), "TestOperation", 6, nullptr);
  EXPECT_STREQ(vqjniProxyErrorMessage(proxy), "TestOperation failed with code 6.");
  env->ExceptionClear();

  vqjniProxyDestroy(proxy);
  vqjniProxyDestroy(nullptr);
  EXPECT_TRUE(vqjnitest::process_gone(pid));
  vqb_cfg_free(cfg);
}

TEST_F(VqjniProxyTest, WithoutACommandTheLineStartsWithJava) {
  /* The default command "java" is found on the path of the test. */
  std::string path = std::string(VQJNI_JAVA);
  path = path.substr(0, path.rfind('/')) + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "");
  setenv("PATH", path.c_str(), 1);
  MapLookup m;
  m.values["BASE/LIBRARY_PATH"] = VQJNI_LIBRARY_DIR;
  Sink sink;
  vqjniProxy* proxy = nullptr;
  size_t before = vqjnitest::log_lines("Launching command").size();
  ASSERT_EQ(vqjniProxyCreate(nullptr, "Proxy", nullptr, &m, &sink, &proxy), 0) << sink.all();
  auto lines = vqjnitest::log_lines("Launching command");
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_NE(lines.back().find("Launching command java "), std::string::npos) << lines.back();
  vqjniProxyDestroy(proxy);
}

TEST_F(VqjniProxyTest, SettingsThatFailCreation) {
  std::string dir = vqjnitest::temp_dir() + "/jars";
  mkdir(dir.c_str(), 0700);
  for (const char* name : {"a.jar", "b.JAR", "c.txt"}) std::ofstream(dir + "/" + name) << "x";
  struct Case {
    const char* key;
    const char* value;
    int code;
    const char* message;
  } cases[] = {
      {"JAVA/PORT", "70000", 1414, "The setting JAVA/PORT has an invalid value: 70000."},
      {"JAVA/PORT", "12a", 1414, "The setting JAVA/PORT has an invalid value: 12a."},
      {"JAVA/DEBUGPORT", "65536", 1414, "The setting JAVA/DEBUGPORT has an invalid value: 65536."},
      {"JAVA_PROXY/CLASSPATH", "/no/such/element.jar", NP_FIO_NOTFOUND, "np_dir_stat failed with code"},
      {"JAVA/CLASSPATH", "/tmp:/no/such/dir", NP_FIO_NOTFOUND, "/tmp:/no/such/dir"},
      {"JAVA/CLASSPATH", "bad\xff", 1, "Invalid character at byte 3."},
  };
  for (const Case& c : cases) {
    MapLookup m;
    m.values["JAVA/COMMAND"] = "/bin/false";
    m.values["JAVA/DEBUG"] = "YES";
    m.values[c.key] = c.value;
    Sink sink;
    vqjniProxy* proxy = nullptr;
    EXPECT_EQ(vqjniProxyCreate(nullptr, "Proxy", nullptr, &m, &sink, &proxy), c.code) << c.key << " " << c.value;
    EXPECT_EQ(proxy, nullptr);
    EXPECT_TRUE(sink.has(2, c.message)) << c.key << "\n" << sink.all();
  }
  /* A failed lookup ends creation with 1414 and no message. */
  MapLookup m;
  m.fail = "BASE/LIBRARY_PATH";
  Sink sink;
  vqjniProxy* proxy = nullptr;
  EXPECT_EQ(vqjniProxyCreate(nullptr, "Proxy", nullptr, &m, &sink, &proxy), 1414);
  EXPECT_EQ(sink.all(), "");

  /* A directory element adds its .jar files only. */
  char* out = nullptr;
  ASSERT_EQ(vqjniExpandClassPath(&sink, &out, dir.c_str(), dir.size()), 0);
  EXPECT_EQ(std::string(out), dir + ":" + dir + "/a.jar");
  free(out);
}

/* Arguments that cannot be used are refused with a message, never stored
** through or thrown out of the export. */
TEST_F(VqjniProxyTest, NullArgumentsAreRefused) {
  struct {
    bool out;
    const char* text;
    size_t length;
    int code;
    const char* message;
  } cases[] = {
      {false, "/tmp", 4, 1457, "vqjniExpandClassPath was given a null output pointer."},
      {true, nullptr, 10, 1457, "vqjniExpandClassPath was given a null class path of 10 bytes."},
      {false, nullptr, 0, 1457, "vqjniExpandClassPath was given a null output pointer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Sink sink;
    char* out = reinterpret_cast<char*>(&sink); /* not touched on failure */
    EXPECT_EQ(vqjniExpandClassPath(&sink, c.out ? &out : nullptr, c.text, c.length), c.code);
    EXPECT_EQ(out, reinterpret_cast<char*>(&sink));
    EXPECT_TRUE(sink.has(2, c.message)) << sink.all();
  }
  /* A null text of no bytes is the empty class path. */
  Sink sink;
  char* out = nullptr;
  ASSERT_EQ(vqjniExpandClassPath(&sink, &out, nullptr, 0), 0);
  EXPECT_STREQ(out, "");
  free(out);
  /* A row set needs a proxy, whose connection gives its number format. */
  EXPECT_EQ(vqjniProxyRowSetCreate(nullptr, "\x0b"), nullptr);
  EXPECT_EQ(vqjniProxyRowSetCreate(nullptr, nullptr), nullptr);
}

TEST_F(VqjniProxyTest, DebugIsOnForYesInAnyCaseOnly) {
  /* Creation stops at the debug port check only when debugging is on. */
  for (auto [value, on] : {std::pair<const char*, bool>{"YES", true}, {"yEs", true}, {"YES ", false}, {"y", false}}) {
    MapLookup m;
    m.values["JAVA/COMMAND"] = "/bin/false";
    m.values["JAVA/DEBUG"] = value;
    m.values["JAVA/DEBUGPORT"] = "99999";
    Sink sink;
    vqjniProxy* proxy = nullptr;
    int rc = vqjniProxyCreate(nullptr, "Proxy", nullptr, &m, &sink, &proxy);
    EXPECT_EQ(rc == 1414, on) << "'" << value << "' " << rc;
  }
}

}  // namespace

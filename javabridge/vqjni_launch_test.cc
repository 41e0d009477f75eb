/*
** The launch: the command line as the settings compose it, its words
** without a shell, the java_support jars, bad settings, a process that
** ends early or never connects, and the listener's refusals of peers
** (with the stand-in Java side of testing/fakejava.cc).
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

/* A state holding only what composing a line reads. */
struct LineState {
  // Value-initialised, so whatever the constructor below does not set stays zero.
  vqjniState st{};
  LineState() {
    st.logger = vq_log_get_logger(VQJNI_LOGGER);
    strcpy(st.listen_address, "127.0.0.1");
    strcpy(st.listen_port, "4711");
  }
};

// Composes one line with a fixed key, so the expected texts can be literals. A failure comes back
// as "rc=" and the code, because line may still be null then; the comparison in the test then
// shows the code.
std::string compose(const vqjniVMSettings& s, bool* wrapped, Sink* sink) {
  LineState ls;
  char* line = nullptr;
  int rc = vqjniComposeCommand(&ls.st, &s, sink, "KEYKEYKEYKEYKEY1", &line, wrapped);
  std::string out = rc == 0 ? line : "rc=" + std::to_string(rc);
  free(line);
  return out;
}

// Splits with the wrapped flag that compose gave for the same line, since the outer pair of quotes
// in a wrapped line belongs to no word. The words are copied before vqjniFreeWords releases the
// array.
std::vector<std::string> split(const std::string& line, bool wrapped) {
  char** words = nullptr;
  size_t n = vqjniSplitCommand(line.c_str(), wrapped, &words);
  std::vector<std::string> out(words, words + n);
  vqjniFreeWords(words, n);
  return out;
}

TEST(VqjniLaunch, ComposesTheLineAndSplitsItIntoTheSameWords) {
  ASSERT_EQ(vqjnitest::startup(), 0); /* the log file of the warnings */
  vqjniShutdown();
  std::string lib = vqjnitest::temp_dir();
  std::string spaced = lib + "/with space";
  // Only the spaced library gets a jar in its java_support. The plain one gets an empty
  // java_support further down, so its expected class path ends after the two fixed jars.
  mkdir(spaced.c_str(), 0700);
  mkdir((spaced + "/java_support").c_str(), 0700);
  std::ofstream(spaced + "/java_support/extra.jar") << "x";
  mkdir((lib + "/java_support").c_str(), 0700);
  // Starts with a blank, so it can be joined straight onto the class path or the debug options.
  const std::string main = " " VQJNI_MAIN_CLASS " -h 127.0.0.1 -p 4711";
  struct Case {
    const char* command;
    std::string library;
    const char* logcfg;
    uint32_t debug_port;
    std::string line;
    bool wrapped;
    std::vector<std::string> words;
  } cases[] = {
      {"java", lib, nullptr, 0,
       "java -Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib + "/vqx-wlp.jar" + main + " -k KEYKEYKEYKEYKEY1",
       false,
       {"java", "-Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib + "/vqx-wlp.jar", VQJNI_MAIN_CLASS, "-h",
        "127.0.0.1", "-p", "4711", "-k", "KEYKEYKEYKEYKEY1"}},
      /* A library path with a space: the class path is quoted, java_support's jars in it. */
      {nullptr, spaced, "my log.cfg", 0,
       "java -Djava.class.path=\"" + spaced + "/vqx-java-proxy.jar:" + spaced + "/vqx-wlp.jar:" + spaced +
           "/java_support/extra.jar\"" + main + " -logcfg \"my log.cfg\" -k KEYKEYKEYKEYKEY1",
       false,
       {"java",
        "-Djava.class.path=" + spaced + "/vqx-java-proxy.jar:" + spaced + "/vqx-wlp.jar:" + spaced +
            "/java_support/extra.jar",
        VQJNI_MAIN_CLASS, "-h", "127.0.0.1", "-p", "4711", "-logcfg", "my log.cfg", "-k", "KEYKEYKEYKEYKEY1"}},
      /* A command in double quotes wraps the line; the key is quoted and one more quote ends it. */
      {"\"/opt/my java/bin/java\" -Xmx64m", lib, nullptr, 8000,
       "\"\"/opt/my java/bin/java\" -Xmx64m -Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib +
           "/vqx-wlp.jar -Xdebug -Xrunjdwp:transport=dt_socket,server=y,suspend=n,address=8000" + main +
           " -k \"KEYKEYKEYKEYKEY1\"\"",
       true,
       {"/opt/my java/bin/java", "-Xmx64m", "-Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib + "/vqx-wlp.jar",
        "-Xdebug", "-Xrunjdwp:transport=dt_socket,server=y,suspend=n,address=8000", VQJNI_MAIN_CLASS, "-h",
        "127.0.0.1", "-p", "4711", "-k", "KEYKEYKEYKEYKEY1"}},
      /* Nothing is special but blanks and quotes: no expansion, no separators. */
      {"'/bin/ja va' $HOME;`id`|x&", lib, "'a b'", 0,
       "\"'/bin/ja va' $HOME;`id`|x& -Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib + "/vqx-wlp.jar" +
           main + " -logcfg 'a b' -k \"KEYKEYKEYKEYKEY1\"\"",
       true,
       {"/bin/ja va", "$HOME;`id`|x&", "-Djava.class.path=" + lib + "/vqx-java-proxy.jar:" + lib + "/vqx-wlp.jar",
        VQJNI_MAIN_CLASS, "-h", "127.0.0.1", "-p", "4711", "-logcfg", "a b", "-k", "KEYKEYKEYKEYKEY1"}},
  };
  // Each case is checked three ways: the composed text, the wrapped flag and the words split from
  // that same text. A null command must give plain "java", and a debug port other than 0 also
  // switches debugging on.
  for (const Case& c : cases) {
    vqjniVMSettings s{};
    s.java_command = c.command;
    snprintf(s.library_path, sizeof s.library_path, "%s", c.library.c_str());
    s.log_config = c.logcfg;
    s.debug = c.debug_port != 0;
    s.debug_port = c.debug_port;
    Sink sink;
    bool wrapped = false;
    std::string line = compose(s, &wrapped, &sink);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(wrapped, c.wrapped) << line;
    EXPECT_EQ(split(line, wrapped), c.words) << line;
  }
  // Both warnings come from the last case, the one whose command and log configuration start with
  // an apostrophe. Such values are still used, as its expected words show; they are only logged.
  EXPECT_FALSE(vqjnitest::log_lines("The JAVA/COMMAND begins with an apostrophe").empty());
  EXPECT_FALSE(vqjnitest::log_lines("The JAVA/LOGCFG begins with an apostrophe").empty());
}

TEST(VqjniLaunch, AddsOnlyJarsAndReportsMissingDirectories) {
  std::string dir = vqjnitest::temp_dir();
  // The suffix test is case-sensitive and needs no name before the dot: a.jar and .jar are taken,
  // b.JAR and c.txt are not.
  for (const char* f : {"a.jar", "b.JAR", "c.txt", ".jar"}) std::ofstream(dir + "/" + f) << "x";
  Sink sink;
  char* text = nullptr;
  size_t capacity = 0, length = 0;
  ASSERT_EQ(vqjniAddJars(&sink, dir.c_str(), &text, &capacity, &length), 0);
  std::string jars(text, length);
  // Both orders are accepted because a directory listing has no fixed order.
  EXPECT_TRUE(jars == dir + "/a.jar:" + dir + "/.jar" || jars == dir + "/.jar:" + dir + "/a.jar") << jars;
  EXPECT_EQ(capacity % 8192, 0u);
  free(text);
  // The buffer was just freed, so pointer, length and capacity go back to zero together; the next
  // call would otherwise grow or write into released memory.
  text = nullptr;
  length = capacity = 0;
  EXPECT_NE(vqjniAddJars(&sink, (dir + "/none").c_str(), &text, &capacity, &length), 0);
  EXPECT_TRUE(sink.has(2, "does not exist")) << sink.all();
  free(text);

  /* The launch of a library path without java_support fails with its message. */
  ASSERT_EQ(vqjnitest::startup(), 0);
  // The settings name dir/none as the library, so the directory missed by the launch is the
  // java_support below it, and the message must show that full path.
  vqjniVMSettings s = vqjnitest::fake_settings("");
  snprintf(s.library_path, sizeof s.library_path, "%s", (dir + "/none").c_str());
  Sink launch;
  EXPECT_EQ(vqjniCreateVM(&s, &launch), nullptr);
  EXPECT_TRUE(launch.has(2, "/none/java_support does not exist")) << launch.all();
  vqjniShutdown();
}

TEST(VqjniLaunch, BadSettingsAndProcessesThatFailGiveTheirMessages) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  {
    vqjniVMSettings s = vqjnitest::fake_settings("");
    // One of the values above 65535, the highest port number; it must be refused with the value
    // quoted in the message.
    s.port = 70000;
    Sink sink;
    EXPECT_EQ(vqjniCreateVM(&s, &sink), nullptr);
    EXPECT_TRUE(sink.has(2, "The setting JAVA/PORT has an invalid value: 70000.")) << sink.all();
  }
  {
    vqjniVMSettings s = vqjnitest::fake_settings("");
    s.java_command = "/nonexistent/bin/java";
    Sink sink;
    EXPECT_EQ(vqjniCreateVM(&s, &sink), nullptr);
    EXPECT_TRUE(sink.has(2, "The Java proxy process could not be started (code 2)")) << sink.all();
  }
  {
    // The fake process ends with code 3 before it connects. The message must carry both the exit
    // code and the text the process wrote, and no process may be left behind.
    vqjniVMSettings s = vqjnitest::fake_settings("exit");
    Sink sink;
    EXPECT_EQ(vqjniCreateVM(&s, &sink), nullptr);
    EXPECT_TRUE(sink.has(2, "ended during its start with exit code 3: fake java: the class path is broken"))
        << sink.all();
    EXPECT_TRUE(vqjnitest::process_gone(vqjnitest::last_started_pid()));
  }
  {
    /* 60 x 500 ms, shortened through the seam: -1, no message, the process stopped. */
    vqjniSetLaunchWait(4, 50);
    // With 4 waits of 50 ms the launch gives up after about 200 ms instead of 30 seconds.
    vqjniVMSettings s = vqjnitest::fake_settings("hang");
    Sink sink;
    EXPECT_EQ(vqjniCreateVM(&s, &sink), nullptr);
    // The shortened wait is not part of the settings or of one VM, so it is set back before the
    // last launch of this test, which has to succeed.
    vqjniSetLaunchWait(0, 0);
    EXPECT_TRUE(sink.messages.empty()) << sink.all();
    int pid = vqjnitest::last_started_pid();
    // Makes sure that a process was really started; without a valid pid the check that it is gone
    // would prove nothing.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(vqjnitest::process_gone(pid));
    // The key of the abandoned launch must be wiped from the shared state, so that a late process
    // cannot connect with it.
    EXPECT_EQ(vqjni_state.load()->launch_key[0], '\0');
  }
  /* After every failure the next VM launches again. */
  vqjniVMSettings s = vqjnitest::fake_settings("");
  // The four failed launches above shared one startup, so this success shows that none of them
  // left the bridge's state unusable.
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();
  vm->DestroyJavaVM();
  vqjniShutdown();
}

TEST(VqjniLaunch, RefusesPeersWithoutTheirKeyOrName) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  vqjniVMSettings s = vqjnitest::fake_settings("refusals");
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();
  JNIEnv* env = nullptr;
  // The last refusal concerns an environment's connection, so a thread attaches before the report
  // is read.
  ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
  std::vector<std::string> refused;
  // rfind with position 0 can match only at the start of the line, so this keeps the lines that
  // begin with "refused " and drops the rest of the report.
  for (const std::string& line : vqjnitest::report_lines())
    if (line.rfind("refused ", 0) == 0) refused.push_back(line);
  // The four refusals share this text and differ only in the letter before it. The comparison
  // below also fixes their number and order.
  const std::string text = " The connection to the Java proxy was refused.";
  /* 15 bytes, a wrong key, a wrong peer name, then a second connection for one environment. */
  EXPECT_EQ(refused, (std::vector<std::string>{"refused e" + text, "refused g" + text, "refused e" + text,
                                                "refused g" + text}));
  vm->DestroyJavaVM();
  vqjniShutdown();
}

}  // namespace

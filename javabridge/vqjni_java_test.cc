/*
** The bridge against the real Java process (the build's jars on Debian's
** JDK): the launch line, the runtime report, VMs sharing one process, its
** stop with the last VM, leaked VMs at shutdown, environments with their
** own connections, the Java side's log lines, the command line without the
** key and without a shell, and the debugger's port on the loopback
** address only.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "free_port.h"
#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

/* The process id of the running Java process. */
int java_pid() {
  vqjniState* st = vqjni_state.load();
  return st != nullptr ? np_proc_pid(st->process) : 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(VqjniJava, CreatesReportsSharesAndStopsTheProcess) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  size_t launches = vqjnitest::log_lines("Launching command").size();
  vqjniVMSettings s = vqjnitest::java_settings();
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();

  /* The logged line: the listener's port after " -p ", the key as asterisks. */
  auto lines = vqjnitest::log_lines("Launching command");
  ASSERT_EQ(lines.size(), launches + 1);
  vqjniState* st = vqjni_state.load();
  EXPECT_NE(lines.back().find(std::string(" -p ") + st->listen_port + " "), std::string::npos) << lines.back();
  EXPECT_NE(atoi(st->listen_port), 0);
  EXPECT_NE(lines.back().find(" -k ****************"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(" -h 127.0.0.1 "), std::string::npos);
  EXPECT_EQ(lines.back().find(st->launch_key), std::string::npos);

  /* The runtime report: five property lines and the versions. */
  for (const char* label : {"JAVA RUNTIME: ", "JAVA VERSION: ", "JAVA VM: ", "JAVA VM VERSION: ", "JAVA VENDOR: "})
    EXPECT_TRUE(sink.has(1, label)) << label << "\n" << sink.all();
  EXPECT_TRUE(sink.has(1, "JAVA VERSION: 17")) << sink.all();
  EXPECT_TRUE(sink.has(1, "VQX Java Proxy 1.0"));
  EXPECT_TRUE(sink.has(1, "VQX Wire Protocol for Java 1.0"));
  EXPECT_FALSE(sink.has(2, "")) << sink.all();

  /* The command line of the child holds no key and is no shell's. */
  int pid = java_pid();
  ASSERT_GT(pid, 0);
  std::string cmdline = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  EXPECT_EQ(cmdline.find(st->launch_key), std::string::npos);
  EXPECT_NE(cmdline.find(std::string("-k") + '\0' + "env"), std::string::npos);
  EXPECT_EQ(cmdline.rfind(VQJNI_JAVA, 0), 0u) << "started through another program";
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(stat, m, std::regex("\\) \\S (\\d+)")));
  EXPECT_EQ(atoi(m[1].str().c_str()), getpid()) << "the child's parent is not the host";

  /* A second VM runs in the same process: no second launch. */
  Sink sink2;
  JavaVM* vm2 = vqjniCreateVM(&s, &sink2);
  ASSERT_NE(vm2, nullptr) << sink2.all();
  EXPECT_EQ(vqjnitest::log_lines("Launching command").size(), launches + 1);
  EXPECT_EQ(java_pid(), pid);

  /* An environment with its own connection; the Java side's lines reach the host's log. */
  JNIEnv* env = nullptr;
  ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
  ASSERT_NE(env, nullptr);
  EXPECT_NE(vqjniAttachedConnection(env), nullptr);
  void* got = nullptr;
  EXPECT_EQ(vm->GetEnv(&got, JNI_VERSION_1_4), JNI_OK);
  EXPECT_EQ(got, env);
  EXPECT_EQ(vm->DetachCurrentThread(), JNI_OK);
  EXPECT_EQ(vm->GetEnv(&got, JNI_VERSION_1_4), JNI_EDETACHED);
  EXPECT_FALSE(vqjnitest::log_lines("Attached environment JNIEnv to JVM").empty());

  EXPECT_EQ(vm2->DestroyJavaVM(), JNI_OK);
  EXPECT_EQ(java_pid(), pid);
  EXPECT_EQ(vm->DestroyJavaVM(), JNI_OK);
  EXPECT_TRUE(vqjnitest::process_gone(pid));
  EXPECT_EQ(java_pid(), 0);
  vqjniShutdown();
}

TEST(VqjniJava, ShutdownDestroysLeakedVMs) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  vqjniVMSettings s = vqjnitest::java_settings();
  const char* extra[] = {"/nonexistent/leak-marker.jar"};
  s.classpath = extra;
  s.classpath_count = 1;
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();
  EXPECT_TRUE(sink.has(1, "Java class path: /nonexistent/leak-marker.jar")) << sink.all();
  int pid = java_pid();
  vqjniShutdown();
  EXPECT_FALSE(vqjnitest::log_lines("Leaked JVM with classpath /nonexistent/leak-marker.jar").empty());
  EXPECT_TRUE(vqjnitest::process_gone(pid));
  vqjniShutdown(); /* nothing left: does nothing */
}

TEST(VqjniJava, DebuggingListensOnTheLoopbackAddressOnly) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  vqjniVMSettings s = vqjnitest::java_settings();
  s.debug = 1;
  /* A port reserved against the other tests, below the ephemeral range,
  ** so that no other listener or connection takes it meanwhile. */
  int port = vqsrv::free_loopback_port();
  ASSERT_GT(port, 0);
  s.debug_port = (uint32_t)port;
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();
  EXPECT_FALSE(vqjnitest::log_lines("address=" + std::to_string(s.debug_port) + " ").empty());
  /* Every socket listening on the debug port is bound to 127.0.0.1 (0100007F). */
  char port_hex[8];
  snprintf(port_hex, sizeof port_hex, "%04X", s.debug_port);
  int listening = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream in(read_file(table));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string slot, local, remote, state;
      f >> slot >> local >> remote >> state;
      if (state != "0A" || local.size() < 5 || local.substr(local.size() - 4) != port_hex) continue;
      listening++;
      EXPECT_TRUE(local == std::string("0100007F:") + port_hex ||
                  local == std::string("00000000000000000000000001000000:") + port_hex)
          << "the debugger listens on " << local;
    }
  }
  EXPECT_GE(listening, 1);
  vm->DestroyJavaVM();
  vqjniShutdown();
}

}  // namespace

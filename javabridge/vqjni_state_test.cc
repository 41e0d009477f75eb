/*
** VMs against the stand-in Java side: the runtime version's warning, one
** launch for several VMs, the process's stop with the last VM, leaked VMs
** at shutdown, GetEnv's answers, and startup and shutdown without a VM.
*/
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

TEST(VqjniState, OldRuntimeVersionsWarnAndTheVMIsStillMade) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  const struct {
    const char* mode;
    bool warns;
  } cases[] = {{"version=104", true}, {"version=99", true}, {"version=105", false}, {"version=200", false}};
  for (const auto& c : cases) {
    vqjniVMSettings s = vqjnitest::fake_settings(c.mode);
    Sink sink;
    JavaVM* vm = vqjniCreateVM(&s, &sink);
    ASSERT_NE(vm, nullptr) << c.mode << "\n" << sink.all();
    EXPECT_EQ(sink.has(2, "older than version 1.5"), c.warns) << c.mode << "\n" << sink.all();
    EXPECT_TRUE(sink.has(1, "JAVA VENDOR: fake"));
    EXPECT_TRUE(sink.has(1, "Fake Java side 1"));
    vm->DestroyJavaVM();
  }
  vqjniShutdown();
}

TEST(VqjniState, AProcessThatWritesMuchOnItsErrorOutputGoesOn) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  vqjniVMSettings s = vqjnitest::fake_settings("noisy");
  Sink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.all();
  JNIEnv* env = nullptr;
  EXPECT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
  EXPECT_EQ(vm->DestroyJavaVM(), JNI_OK);
  vqjniShutdown();
}

TEST(VqjniState, VMsShareOneProcessThatStopsWithTheLast) {
  ASSERT_EQ(vqjnitest::startup(), 0);
  vqjniVMSettings s = vqjnitest::fake_settings("");
  Sink sink;
  JavaVM* a = vqjniCreateVM(&s, &sink);
  JavaVM* b = vqjniCreateVM(&s, &sink);
  ASSERT_NE(a, nullptr) << sink.all();
  ASSERT_NE(b, nullptr) << sink.all();
  int starts = 0;
  for (const std::string& line : vqjnitest::report_lines()) starts += line.rfind("start ", 0) == 0;
  EXPECT_EQ(starts, 1);
  int pid = vqjnitest::last_started_pid();

  /* GetEnv: attached 0, another version -3, a thread attached only under another name -2. */
  void* env = nullptr;
  EXPECT_EQ(a->GetEnv(&env, JNI_VERSION_1_4), JNI_EDETACHED);
  JNIEnv* named = nullptr;
  ASSERT_EQ(vqjniAttachCurrentThread(a, &named, "Other", nullptr, 0, nullptr), JNI_OK);
  EXPECT_EQ(a->GetEnv(&env, JNI_VERSION_1_4), JNI_EDETACHED);
  EXPECT_EQ(env, nullptr);
  ASSERT_EQ(a->AttachCurrentThread(&env, nullptr), JNI_OK);
  void* got = nullptr;
  EXPECT_EQ(a->GetEnv(&got, JNI_VERSION_1_4), JNI_OK);
  EXPECT_EQ(got, env);
  EXPECT_EQ(a->GetEnv(&got, JNI_VERSION_1_2), JNI_EVERSION);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(b->GetEnv(&got, JNI_VERSION_1_4), JNI_EDETACHED); /* another VM */

  EXPECT_EQ(a->DestroyJavaVM(), JNI_OK); /* closes its environments */
  EXPECT_EQ(kill(pid, 0), 0);
  EXPECT_EQ(b->DestroyJavaVM(), JNI_OK);
  EXPECT_TRUE(vqjnitest::process_gone(pid));

  /* Shutdown destroys a VM still alive and logs it. */
  const char* cp[] = {"/leaked/one.jar:/leaked/two.jar"};
  s.classpath = cp;
  s.classpath_count = 1;
  JavaVM* leaked = vqjniCreateVM(&s, &sink);
  ASSERT_NE(leaked, nullptr);
  pid = vqjnitest::last_started_pid();
  vqjniShutdown();
  EXPECT_FALSE(vqjnitest::log_lines("Leaked JVM with classpath /leaked/one.jar:/leaked/two.jar").empty());
  EXPECT_TRUE(vqjnitest::process_gone(pid));
  vqjniShutdown();
  EXPECT_EQ(vqjniCreateVM(&s, &sink), nullptr); /* no state */
}

}  // namespace

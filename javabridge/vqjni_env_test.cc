/*
** Environments against the stand-in Java side: one environment per
** thread and name, each with its own key and connection; detaching an
** unknown name; a failed "Attach" in the VM's deferred exception; a lost
** connection's pending exception; the unsupported JNIEnv entries; and
** eight threads attaching and detaching at once.
*/
#include <string.h>
#include <unistd.h>

#include <atomic>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

class VqjniEnvTest : public ::testing::Test {
 protected:
  // The fatal assertions return from the function they stand in, which therefore has to be void.
  // They end start only, not the test that called it.
  void start(const char* mode) {
    ASSERT_EQ(vqjnitest::startup(), 0);
    vqjniVMSettings s = vqjnitest::fake_settings(mode);
    vm_ = vqjniCreateVM(&s, &sink_);
    ASSERT_NE(vm_, nullptr) << sink_.all();
  }
  // The VM is destroyed before the bridge shuts down. When start failed early, vm_ is still null
  // and only the shutdown runs.
  void TearDown() override {
    if (vm_ != nullptr) vm_->DestroyJavaVM();
    vqjniShutdown();
  }
  // The VM is given the sink's address, so the sink is a member that outlives the VM destroyed in
  // TearDown.
  Sink sink_;
  JavaVM* vm_ = nullptr;
};

TEST_F(VqjniEnvTest, OneEnvironmentPerThreadAndName) {
  start("");
  JNIEnv* a = nullptr;
  JNIEnv* again = nullptr;
  JNIEnv* other = nullptr;
  ASSERT_EQ(vqjniAttachCurrentThread(vm_, &a, "Worker", "text", 0, nullptr), JNI_OK);
  // The second attach has the same thread and name but no text, which shows that the text plays no
  // part in finding an environment.
  ASSERT_EQ(vqjniAttachCurrentThread(vm_, &again, "Worker", nullptr, 0, nullptr), JNI_OK);
  EXPECT_EQ(a, again);
  ASSERT_EQ(vqjniAttachCurrentThread(vm_, &other, "Reader", nullptr, 1, nullptr), JNI_OK);
  EXPECT_NE(a, other);
  vqjniEnv* ea = vqjniEnvOf(a);
  vqjniEnv* eo = vqjniEnvOf(other);
  EXPECT_NE(vqjniAttachedConnection(a), nullptr);
  EXPECT_NE(vqjniAttachedConnection(a), vqjniAttachedConnection(other));
  EXPECT_EQ(strlen(ea->key), 16u);
  EXPECT_STRNE(ea->key, eo->key);
  EXPECT_NE(ea->java_env, nullptr);

  /* The attach looked the String class up once; an unsupported entry
  ** leaves its exception pending on its own environment only. */
  EXPECT_EQ(eo->pending.load(), nullptr);
  // The first attach filled this field, so the second one had no lookup to make.
  EXPECT_NE(vqjniVMOf(vm_)->string_class, nullptr);
  EXPECT_EQ(a->GetVersion(), JNI_VERSION_1_4);
  // The slot is one of those whose failure value is -1, and the exception goes to the environment
  // the call came through.
  EXPECT_EQ(a->MonitorEnter(nullptr), -1);
  EXPECT_EQ(ea->pending.load(), &vqjni_exc_unsupported);
  EXPECT_EQ(eo->pending.load(), nullptr);
  char name[128];
  EXPECT_STREQ(vqjniExceptionClassName(ea->pending.load(), name, sizeof name), "java.lang.UnsupportedOperationException");

  /* Another thread does not find this thread's environment. */
  std::thread([this] { EXPECT_EQ(vqjniEnvFind(vqjniVMOf(vm_), "Worker", vqThreadID(), nullptr), nullptr); }).join();

  EXPECT_EQ(vqjniDetachCurrentThread(vm_, "Unknown", nullptr), JNI_OK);
  EXPECT_EQ(vqjniDetachCurrentThread(vm_, "Worker", nullptr), JNI_OK);
  EXPECT_EQ(vqjniEnvFind(vqjniVMOf(vm_), "Worker", vqThreadID(), nullptr), nullptr);
  // Detaching one name must leave the same thread's other environment in the list.
  EXPECT_NE(vqjniEnvFind(vqjniVMOf(vm_), "Reader", vqThreadID(), nullptr), nullptr);
  EXPECT_EQ(vqjniVMOf(vm_)->deferred_exception, nullptr);
}

TEST_F(VqjniEnvTest, AFailedAttachLeavesItsTextAndNoEnvironment) {
  start("attachfail");
  JNIEnv* env = nullptr;
  EXPECT_EQ(vqjniAttachCurrentThread(vm_, &env, "Worker", nullptr, 0, nullptr), JNI_ERR);
  EXPECT_EQ(env, nullptr);
  vqjniVM* vm = vqjniVMOf(vm_);
  // The failed attach had already listed its record, so an empty list proves that the failure path
  // unlinked it.
  EXPECT_EQ(vm->envs, nullptr);
  ASSERT_NE(vm->deferred_exception, nullptr);
  EXPECT_STREQ(vqjniExceptionMessage(vm->deferred_exception), "The test refuses every attach.");
  EXPECT_EQ(vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_ERR);
}

TEST_F(VqjniEnvTest, ALostConnectionLeavesTheConnectionLostException) {
  start("dropenv");
  JNIEnv* env = nullptr;
  ASSERT_EQ(vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
  vqjniEnv* e = vqjniEnvOf(env);
  // The loss arrives on its own schedule, so the test polls: 500 rounds of 10 ms give it at most
  // about 5 seconds.
  for (int i = 0; i < 500 && !env->ExceptionCheck(); i++) usleep(10000);
  ASSERT_EQ(e->pending.load(), &vqjni_exc_connection_lost);
  /* A remote operation on the lost connection raises the same exception. */
  env->ExceptionClear();
  // Clearing removes the exception but not the cause, so the next remote operation has to fail and
  // raise again.
  EXPECT_EQ(env->FindClass("java/util/Vector"), nullptr);
  EXPECT_TRUE(env->ExceptionCheck());
  EXPECT_EQ(e->pending.load(), &vqjni_exc_connection_lost);
  char name[128];
  EXPECT_STREQ(vqjniExceptionClassName(e->pending.load(), name, sizeof name), "java.io.EOFException");
  EXPECT_STREQ(vqjniExceptionMessage(e->pending.load()), "The Java Proxy connection was lost.");
  EXPECT_EQ(vm_->DetachCurrentThread(), JNI_OK);
}

TEST_F(VqjniEnvTest, ConcurrentThreadsAttachRunAndDetach) {
  start("");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; t++)
    threads.emplace_back([this, t, &failures] {
      // Eight threads share two names, four on "Thread0" and four on "Thread1", so records with
      // equal names must be told apart by thread id.
      std::string name = "Thread" + std::to_string(t % 2);
      for (int round = 0; round < 3; round++) {
        JNIEnv* env = nullptr;
        if (vqjniAttachCurrentThread(vm_, &env, name.c_str(), nullptr, 0, nullptr) != JNI_OK) failures++;
        else if (vqjniAttachedConnection(env) == nullptr) failures++;
        void* got = nullptr;
        // The standard attach adds a second environment to this thread, so each round ends with
        // two detaches, one for the standard and one for the named environment.
        if (vm_->AttachCurrentThread(&got, nullptr) != JNI_OK || vm_->GetEnv(&got, JNI_VERSION_1_4) != JNI_OK)
          failures++;
        vm_->DetachCurrentThread();
        vqjniDetachCurrentThread(vm_, name.c_str(), nullptr);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  // Over 8 threads and 3 rounds, 24 named environments came and went. An empty list shows that
  // none was left behind.
  EXPECT_EQ(vqjniVMOf(vm_)->envs, nullptr);
}

}  // namespace

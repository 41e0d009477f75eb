/*
** The shared library exports exactly the calls of vqjni.h: each is found
** by name, and the bridge's inner calls are not; a host that loads it
** starts and stops the Java side through them alone.
*/
#include <dlfcn.h>
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "vqjni.h"

namespace {

TEST(VqjniLibrary, ExportsThePublicCallsOnly) {
  void* lib = dlopen(VQJNI_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"vqjniStartup", "vqjniShutdown", "vqjniCreateVM", "vqjniAttachCurrentThread",
                           "vqjniDetachCurrentThread", "vqjniAttachedConnection", "vqjniProxyCreate",
                           "vqjniProxyCreateFromProxy", "vqjniProxyCall", "vqjniProxyDestroy", "vqjniProxyErrorMessage",
                           "vqjniProxyRowSetCreate", "vqjniExpandClassPath", "vqjniCfgLookupInit"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  for (const char* name : {"vqjniVMInit", "vqjniLaunchAndWait", "vqjniSetLaunchWait", "np_proc_execute",
                           "vqwlpConn_call", "wl_initialize"})
    EXPECT_EQ(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

TEST(VqjniLibrary, AHostOfTheSharedLibraryStartsAndStopsTheJavaSide) {
  void* lib = dlopen(VQJNI_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto startup = reinterpret_cast<decltype(&vqjniStartup)>(dlsym(lib, "vqjniStartup"));
  auto create = reinterpret_cast<decltype(&vqjniCreateVM)>(dlsym(lib, "vqjniCreateVM"));
  auto shutdown = reinterpret_cast<decltype(&vqjniShutdown)>(dlsym(lib, "vqjniShutdown"));
  ASSERT_TRUE(startup != nullptr && create != nullptr && shutdown != nullptr);
  char* error = nullptr;
  ASSERT_EQ(startup(nullptr, &error), 0);
  vqjniVMSettings s{};
  s.java_command = VQJNI_JAVA;
  snprintf(s.library_path, sizeof s.library_path, "%s", VQJNI_LIBRARY_DIR);
  struct Sink : vqjniMessageSink {
    std::string errors;
  } sink;
  sink.send = [](vqjniMessageSink* self, unsigned level, const char* text) {
    if (level == 2) static_cast<Sink*>(self)->errors += text;
  };
  JavaVM* vm = create(&s, &sink);
  ASSERT_NE(vm, nullptr) << sink.errors;
  JNIEnv* env = nullptr;
  EXPECT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
  EXPECT_EQ(vm->DestroyJavaVM(), JNI_OK);
  EXPECT_EQ(sink.errors, "");
  shutdown();
  /* Not unloaded: the sanitizers' runtime keeps records of the library's
  ** code, which an unload would leave behind as leaks. */
}

}  // namespace

/*
** The Java bridge's JNI calls against the JDK's own in-process JNI in the
** same run: CallStaticIntMethod of java.lang.Math.abs(int) through the
** bridge's JNIEnv (a remote call to the Java process), through a JavaVM of
** the JDK's libjvm.so made with JNI_CreateJavaVM (loaded here with dlopen,
** by this benchmark only), and as a direct C call of abs; NewStringUTF
** with GetStringUTFChars of 1 KB and 64 KB through both; and eight
** attached threads calling at once through both.
*/
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>

#include <benchmark/benchmark.h>

#include "vqjni_internal.h"

namespace {

struct QuietSink : vqjniMessageSink {
  QuietSink() {
    send = [](vqjniMessageSink*, unsigned, const char*) {};
  }
};

/* The bridge's VM, made once for the run. */
JavaVM* bridge_vm() {
  static JavaVM* vm = [] {
    char* error = nullptr;
    if (vqjniStartup(nullptr, &error) != 0) {
      free(error);
      return (JavaVM*)nullptr;
    }
    vqjniVMSettings s{};
    s.java_command = VQJNI_JAVA;
    snprintf(s.library_path, sizeof s.library_path, "%s", VQJNI_LIBRARY_DIR);
    static QuietSink sink;
    return vqjniCreateVM(&s, &sink);
  }();
  return vm;
}

/* The JDK's in-process VM, made once for the run. */
JavaVM* jdk_vm() {
  static JavaVM* vm = [] {
    void* lib = dlopen(VQJNI_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) return (JavaVM*)nullptr;
    using Create = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(dlsym(lib, "JNI_CreateJavaVM"));
    if (create == nullptr) return (JavaVM*)nullptr;
    JavaVMOption options[1] = {{const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 1;
    args.options = options;
    JavaVM* out = nullptr;
    JNIEnv* env = nullptr;
    if (create(&out, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
    out->DetachCurrentThread();
    return out;
  }();
  return vm;
}

/* The calling thread's environment of a VM. */
JNIEnv* attach(JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm == nullptr) return nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

void abs_calls(benchmark::State& state, JavaVM* vm) {
  JNIEnv* env = attach(vm);
  if (env == nullptr) {
    state.SkipWithError("no environment");
    return;
  }
  jclass math = env->FindClass("java/lang/Math");
  jmethodID abs_id = env->GetStaticMethodID(math, "abs", "(I)I");
  if (abs_id == nullptr) {
    state.SkipWithError("no Math.abs");
    return;
  }
  jint n = -1;
  for (auto _ : state) {
    jint r = env->CallStaticIntMethod(math, abs_id, n--);
    benchmark::DoNotOptimize(r);
  }
  if (env->ExceptionCheck()) state.SkipWithError("an exception is pending");
  env->DeleteLocalRef(math);
  vm->DetachCurrentThread();
  state.SetItemsProcessed(state.iterations());
}

void BM_AbsThroughTheBridge(benchmark::State& state) { abs_calls(state, bridge_vm()); }
void BM_AbsThroughInProcessJni(benchmark::State& state) { abs_calls(state, jdk_vm()); }
void BM_AbsAsADirectCall(benchmark::State& state) {
  int n = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    int r = abs(n--);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AbsThroughTheBridge)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AbsThroughInProcessJni)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AbsAsADirectCall)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AbsThroughTheBridge)->Threads(8)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AbsThroughInProcessJni)->Threads(8)->UseRealTime()->Unit(benchmark::kNanosecond);

void strings(benchmark::State& state, JavaVM* vm) {
  JNIEnv* env = attach(vm);
  if (env == nullptr) {
    state.SkipWithError("no environment");
    return;
  }
  std::string text((size_t)state.range(0), 'a');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = (char)('a' + i % 26);
  for (auto _ : state) {
    jstring s = env->NewStringUTF(text.c_str());
    const char* chars = env->GetStringUTFChars(s, nullptr);
    benchmark::DoNotOptimize(chars[text.size() - 1]);
    env->ReleaseStringUTFChars(s, chars);
    env->DeleteLocalRef(s);
  }
  vm->DetachCurrentThread();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StringThroughTheBridge(benchmark::State& state) { strings(state, bridge_vm()); }
void BM_StringThroughInProcessJni(benchmark::State& state) { strings(state, jdk_vm()); }
BENCHMARK(BM_StringThroughTheBridge)->Arg(1024)->Arg(65536)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_StringThroughInProcessJni)->Arg(1024)->Arg(65536)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

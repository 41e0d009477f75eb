/*
** The Java bridge's launch and attach, each against its peer in the same
** run: vqjniCreateVM up to the main connection, stopped again with the
** last VM's DestroyJavaVM, against starting the same java with the same
** class path on a main class that exits at once (the proxy's main class
** without arguments); and a thread's attach and detach (a connection of
** its own registered with the Java side) against a wire-library connect,
** hello and close to a listener without the bridge.
*/
#include <stdio.h>
#include <string.h>

#include <string>

#include <benchmark/benchmark.h>

#include "vqjni_internal.h"
#include "wlpclient.h"

namespace {

vqjniVMSettings settings() {
  vqjniVMSettings s{};
  s.java_command = VQJNI_JAVA;
  snprintf(s.library_path, sizeof s.library_path, "%s", VQJNI_LIBRARY_DIR);
  return s;
}

struct QuietSink : vqjniMessageSink {
  QuietSink() {
    send = [](vqjniMessageSink*, unsigned, const char*) {};
  }
};

void BM_CreateVMToMainConnection(benchmark::State& state) {
  char* error = nullptr;
  if (vqjniStartup(nullptr, &error) != 0) {
    state.SkipWithError(error != nullptr ? error : "startup failed");
    free(error);
    return;
  }
  vqjniVMSettings s = settings();
  QuietSink sink;
  for (auto _ : state) {
    JavaVM* vm = vqjniCreateVM(&s, &sink);
    if (vm == nullptr) {
      state.SkipWithError("no VM");
      break;
    }
    vm->DestroyJavaVM();
  }
  vqjniShutdown();
}
BENCHMARK(BM_CreateVMToMainConnection)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JavaStartThatExitsAtOnce(benchmark::State& state) {
  std::string cp = std::string(VQJNI_LIBRARY_DIR) + "/vqx-java-proxy.jar:" + VQJNI_LIBRARY_DIR + "/vqx-wlp.jar";
  std::string cp_arg = "-Djava.class.path=" + cp;
  const char* argv[] = {VQJNI_JAVA, cp_arg.c_str(), VQJNI_MAIN_CLASS, nullptr};
  for (auto _ : state) {
    np_proc* p = nullptr;
    if (np_proc_execute(argv, nullptr, NP_PROC_PIPE_STDERR, &p) != 0) {
      state.SkipWithError("java did not start");
      np_proc_destroy(p);
      break;
    }
    int st = 0, code = 0;
    np_proc_wait(p, 0, &st, &code);
    np_proc_destroy(p);
  }
}
BENCHMARK(BM_JavaStartThatExitsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AttachDetach(benchmark::State& state) {
  char* error = nullptr;
  if (vqjniStartup(nullptr, &error) != 0) {
    free(error);
    state.SkipWithError("startup failed");
    return;
  }
  vqjniVMSettings s = settings();
  QuietSink sink;
  JavaVM* vm = vqjniCreateVM(&s, &sink);
  if (vm == nullptr) {
    vqjniShutdown();
    state.SkipWithError("no VM");
    return;
  }
  for (auto _ : state) {
    JNIEnv* env = nullptr;
    if (vqjniAttachCurrentThread(vm, &env, "Bench", nullptr, 0, nullptr) != JNI_OK) {
      state.SkipWithError("attach failed");
      break;
    }
    vqjniDetachCurrentThread(vm, "Bench", nullptr);
  }
  vm->DestroyJavaVM();
  vqjniShutdown();
}
BENCHMARK(BM_AttachDetach)->Unit(benchmark::kMicrosecond);

int accept_peer(void*, vqwlpPeer* peer) { return vqwlpPeer_ok(peer); }

void BM_WireConnectHelloClose(benchmark::State& state) {
  wl_instance* inst = nullptr;
  vqwlpConnAttr* ca = nullptr;
  vqwlpListenAttr* la = nullptr;
  vqwlpListen* l = nullptr;
  if (wl_initialize(64, 4, 60 * 1000 * 1000, &inst) != 0 || vqwlpConnAttr_create(&ca) != 0 ||
      vqwlpConnAttr_CTLOptions(ca, "type=tcp;host=localhost") != 0 || vqwlpListenAttr_create(&la) != 0 ||
      vqwlpListenAttr_peercb(la, accept_peer, nullptr) != 0 || vqwlpListenAttr_connattr(la, ca, nullptr) != 0 ||
      vqwlpListen_create(inst, la, 0, &l) != 0) {
    state.SkipWithError("no listener");
    return;
  }
  int port = vqwlpListen_port(l);
  for (auto _ : state) {
    wlpc::client c;
    if (!c.connect("127.0.0.1", port) || !c.hello("Bench", "0123456789abcdef", "JNIEnv").ok) {
      state.SkipWithError("hello failed");
      break;
    }
    c.close();
  }
  vqwlpListen_destroy(l);
  vqwlpListenAttr_destroy(la);
  vqwlpConnAttr_destroy(ca);
  wl_terminate(inst);
}
BENCHMARK(BM_WireConnectHelloClose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

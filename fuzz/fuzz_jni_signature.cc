/*
** Fuzzes the Java bridge's signature parser: any bytes as a method
** signature and as a field signature, parsed into type entries as
** GetMethodID and GetFieldID do, and the method's entries made into an
** argument row set from zeroed arguments. The environment has no
** connection, so every class lookup fails as a lost connection does and
** must leave an exception pending, never a crash or a leak.
*/
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "vqjni_internal.h"

namespace {

struct Fixture {
  vqjniState state{};
  vqjniVM vm{};
  vqjniEnv* env = nullptr;
  Fixture() {
    np_mutex_create(&state.list_lock);
    vm.state = &state;
    np_mutex_create(&vm.lock);
    vqjniVMRefsInit(&vm);
    env = new vqjniEnv();
    env->vm = &vm;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* f = new Fixture();
  std::string sig(reinterpret_cast<const char*>(data), size);
  int32_t count = 0;
  vqjniTypeEntry* entries = nullptr;
  if (vqjniParseSignature(f->env, sig.data(), sig.size(), true, &count, &entries, nullptr) == 0) {
    if (count < 2 || entries == nullptr) abort();
    jvalue args[256];
    memset(args, 0, sizeof args);
    if (count - 1 <= 256) {
      vqjniArgs rows;
      if (vqjniArgsToRowSet(f->env, count - 1, entries, nullptr, args, &rows)) vqjniArgsFree(&rows);
    }
    vqjniEntriesFree(f->env, entries, count, nullptr);
  } else if (f->env->pending.load() == nullptr) {
    abort();
  }
  vqjniRaise(f->env, nullptr);
  vqjniTypeEntry field{};
  if (vqjniParseSignature(f->env, sig.data(), sig.size(), false, &count, nullptr, &field) == 0) {
    if (count != 1) abort();
    vqjniRefRelease(field.cls);
  } else if (f->env->pending.load() == nullptr) {
    abort();
  }
  vqjniRaise(f->env, nullptr);
  return 0;
}

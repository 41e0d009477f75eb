/*
** One call of every forwarder, for the forwarding tests: the generated
** table proxy_calls.inc holds, per forwarder, a call with made-up
** arguments that also notes the argument bits the engine should receive
** (the session first, unless a version-0 engine takes none; a second
** handle as its session; every other argument unchanged).
*/
#ifndef PROXY_CALLS_H
#define PROXY_CALLS_H

#include <stdint.h>

#include <type_traits>
#include <vector>

#include "fake_engine.h"
#include "tmproxy.h"

enum proxy_result_kind { PROXY_RESULT_INT, PROXY_RESULT_VALUE, PROXY_RESULT_VOID };

struct proxy_call_args {
  bool version0 = false;      /* the handle's engine is of version index 0 */
  int salt = 0;               /* makes each forwarder's values its own */
  std::vector<uint64_t> bits; /* what the engine should receive */

  void first(vq_proxy* p, bool versioned) {
    if (!(versioned && version0)) bits.push_back(fake_bits(p->session));
  }
  void second(vq_proxy* q) { bits.push_back(fake_bits(q != nullptr ? q->session : nullptr)); }
  /* A value of type T for parameter k, noted as expected. */
  template <typename T>
  T value(int k) {
    T v{};
    if constexpr (std::is_pointer_v<T>) {
      v = reinterpret_cast<T>(static_cast<uintptr_t>(0x5a0000 + salt * 0x100 + k * 0x10));
    } else if constexpr (std::is_floating_point_v<T>) {
      v = static_cast<T>(0.1 * (salt + 1) + k / 3.0);
    } else if constexpr (std::is_signed_v<T>) {
      v = static_cast<T>(-(salt * 16 + k) - 7);
    } else {
      v = static_cast<T>(0x80000000u + static_cast<uint32_t>(salt * 16 + k));
    }
    bits.push_back(fake_bits(v));
    return v;
  }
};

struct proxy_call_case {
  const char* name;
  int which; /* the export's number in the fake engine */
  proxy_result_kind kind;
  bool versioned;
  int64_t (*call)(vq_proxy* p, vq_proxy* q, proxy_call_args* expect);
};

#endif /* PROXY_CALLS_H */

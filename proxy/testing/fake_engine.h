/*
** The recording fake engine of the proxy's tests: what a test reads of it
** and the argument coding it shares with the fake.
**
** Every export of the fake records its number (fake_engine_names.h) and
** every argument as it arrived, coded by fake_bits: integers widened by
** their sign, pointers by address, doubles bit for bit. It answers the
** result a test set for its number (0 when none was set; the life cycle
** and the static calls have answers of their own, see fake_engine.cc).
** A test reaches the control calls below through the fake library it
** loads, by name, so each fake file keeps a log of its own.
*/
#ifndef FAKE_ENGINE_H
#define FAKE_ENGINE_H

#include <stdint.h>
#include <string.h>

#include <type_traits>

/* One recorded call. */
struct fake_record {
  int which;          /* the export's number */
  int count;          /* arguments recorded */
  uint64_t args[12];  /* each coded by fake_bits */
  char text[64];      /* vq_init2's home, cut; otherwise empty */
};

/* An argument's bits as the fake records it. */
template <typename T>
inline uint64_t fake_bits(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    uint64_t bits = 0;
    double d = value;
    memcpy(&bits, &d, sizeof bits);
    return bits;
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<uint64_t>(static_cast<int64_t>(value));
  } else {
    return static_cast<uint64_t>(value);
  }
}

/* A forwarder's result as a test compares it with the result it set. */
template <typename T>
inline int64_t fake_result_bits(T value) {
  return static_cast<int64_t>(value);
}

/* The control calls each fake library exports (looked up by these names). */
extern "C" {
typedef void (*fake_log_clear_fn)(void);
typedef int (*fake_log_count_fn)(void);
typedef int (*fake_log_at_fn)(int index, fake_record* out);
typedef void (*fake_result_set_fn)(int which, int64_t value);
typedef void (*fake_results_clear_fn)(void);
typedef void (*fake_recording_set_fn)(int on);
typedef int (*fake_live_sessions_fn)(void);
typedef void (*fake_sessions_drop_fn)(void);
}

#endif /* FAKE_ENGINE_H */

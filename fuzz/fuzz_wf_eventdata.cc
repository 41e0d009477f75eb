/* libFuzzer target of the event DATA text of the workflow's event store
** and state file: decodeEventData of any text must not fail, and encoding
** any list of pairs then decoding it gives the same list. The input's first
** byte chooses the mode; in the second mode the rest is cut at NUL bytes
** into names and values. */
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "event_dispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    decodeEventData(rest.c_str());
    return 0;
  }
  WEEventValues pairs;
  size_t at = 0;
  std::string parts[2];
  int which = 0;
  for (size_t i = 0; i <= rest.size(); i++) {
    if (i < rest.size() && rest[i] != '\0') continue;
    parts[which] = rest.substr(at, i - at);
    at = i + 1;
    if (which == 1) pairs.emplace_back(VqbString(parts[0]), VqbString(parts[1]));
    which ^= 1;
  }
  WEEventValues back = decodeEventData(encodeEventData(pairs).c_str());
  if (back != pairs) __builtin_trap();
  return 0;
}

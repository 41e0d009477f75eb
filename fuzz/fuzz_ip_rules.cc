// Fuzz target of the address-restriction texts: any text parses or gives
// -7, never a crash; a parsed list decides addresses, and its decisions
// agree with a plain reading of its rules.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ipaccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t* addr = data;
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  text = text.c_str(); /* the configuration gives terminated texts */
  ip_access acc{};
  int rc = ip_access_parse(&acc.lists[1], text.c_str());
  if (rc != 0) {
    if (rc != -7 && rc != -2) abort();
    ip_access_free(&acc);
    return 0;
  }
  int answer = ip_access_allowed(&acc, addr, 1);
  if (answer != 0 && answer != 1) abort();
  const ip_list& l = acc.lists[1];
  uint32_t a = (uint32_t)addr[0] << 24 | (uint32_t)addr[1] << 16 | (uint32_t)addr[2] << 8 | addr[3];
  int expected = 1;
  if (l.count > 0) {
    bool match = l.rules[0].kind == 0;
    if (l.rules[0].kind > 1) {
      for (int i = 0; i < l.count && !match; i++) {
        const ip_rule& r = l.rules[i];
        uint32_t lo = (uint32_t)r.low[0] << 24 | (uint32_t)r.low[1] << 16 | (uint32_t)r.low[2] << 8 | r.low[3];
        uint32_t hi = (uint32_t)r.high[0] << 24 | (uint32_t)r.high[1] << 16 | (uint32_t)r.high[2] << 8 | r.high[3];
        match = r.kind == 2 ? a == lo : (lo <= a && a <= hi);
      }
    }
    expected = l.deny ? !match : match;
  }
  if (answer != expected) abort();
  /* the other lists have no rules and let everybody in */
  if (ip_access_allowed(&acc, addr, 0) != 1 || ip_access_allowed(&acc, addr, 2) != 1) abort();
  ip_access_free(&acc);
  return 0;
}

// Test helper: bit arrays written and read as strings of '0' and '1'.
#ifndef PM_BIT_STRINGS_H
#define PM_BIT_STRINGS_H

#include <stdint.h>

#include <string>

#include "lset.h"

// The n bits from pos on.
inline std::string bit_string(const bitarr* b, uint32_t pos, uint32_t n) {
  std::string s;
  for (uint32_t i = 0; i < n; i++) s += get_bitarr(b, (uint64_t)pos + i) ? '1' : '0';
  return s;
}

// A bit array holding the bits of s from bit 0 on.
inline bitarr* bits_of_string(const std::string& s) {
  bitarr* b = init_bitarr((uint32_t)s.size() + 8);
  for (size_t i = 0; i < s.size(); i++) set_bitarr(b, (uint32_t)i, s[i] == '1');
  return b;
}

#endif  // PM_BIT_STRINGS_H

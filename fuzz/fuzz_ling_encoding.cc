// Fuzzes the encoding conversions: the first two input bytes choose a
// source and a target encoding, the rest is the text, converted with
// convert_encoding under a character map generated here (pseudo-random
// tables for every table kind the map holds), then decoded and encoded on
// its own. Only faults count: conversions may refuse a text.
#include <stdint.h>

#include <string>
#include <vector>

#include "encoding.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

namespace {

// A character map is generated once as bytes, and each input writes it to an in-memory file and
// reads it back as tables before converting its text. The work runs inside a protected call, so
// the clean-up after it also covers a run that ended early.
struct input {
  const uint8_t* data;
  size_t size;
};

// Input bytes pick an entry by remainder, not by encoding number: with 56 entries, byte 60 gives
// index 4, which is encoding 5.
const uint32_t kEncodings[] = {0,  1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                               21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 40, 50, 51, 52, 53, 54, 55, 56, 57, 58,
                               59, 60, 61, 62, 63, 65, 66, 67, 75, 76, 77, 79, 83, 84, 85, 99};

struct words {
  std::string s;
  words& u(uint32_t v) {
    for (int i = 0; i < 4; i++) s += (char)((v >> (8 * i)) & 0xFF);
    return *this;
  }
};

// The state advances modulo 2^32, and the low 8 bits are dropped because they repeat with a short
// period.
uint32_t lcg(uint32_t& x) {
  x = x * 1103515245u + 12345u;
  return x >> 8;
}

// A character map whose tables hold a sprinkling of pseudo-random entries.
const std::string& generated_map() {
  // The fixed seed gives the same map in every process, so a failing input can be replayed.
  static const std::string map = [] {
    uint32_t seed = 57;
    words w;
    w.u(0).u(CHMAP_MAGIC).u(CHMAP_MAGIC).u(2);
    for (int pair = 0; pair < PAIR_COUNT; pair++) {
      w.u(CHMAP_PAIR_MAGIC).u(1);
      for (int table = 0; table < (pair == PAIR_DEC_SJIS ? 2 : 1); table++) {
        w.u(CHMAP_TABLE_MAGIC).u(1);
        std::string raw(131072, '\0');
        for (int i = 0; i < 3000; i++) {
          uint32_t k = lcg(seed) & 0xFFFF, v = lcg(seed) & 0xFFFF;
          raw[2 * k] = (char)(v & 0xFF);
          raw[2 * k + 1] = (char)(v >> 8);
        }
        w.s += raw;
        // The word after the first table is 1 only where a second one follows.
        if (table == 0) w.u(pair == PAIR_DEC_SJIS ? 1 : 0);
      }
    }
    for (int d = 0; d < 3; d++)
      for (uint32_t k = 0; k < 65536; k++) w.u(lcg(seed) % 4 == 0 ? lcg(seed) & 0xFFFF : 0).u(lcg(seed) % 4 == 0 ? lcg(seed) & 0xFFFF : 0);
    w.u(16);
    for (int slot = 0; slot < 16 + 41; slot++) {
      // Slots 4, 9 and so on up to 54 hold a lone zero word instead of a table, so the map has
      // gaps.
      if (slot % 5 == 4) {
        w.u(0);
        continue;
      }
      w.u(CHMAP_SINGLE_MAGIC).u(CHMAP_SINGLE_MAGIC).u(1);
      for (int b = 0; b < 256; b++) {
        uint32_t code = lcg(seed) & 0x3FF;
        w.s += (char)(code & 0xFF);
        w.s += (char)(code >> 8);
      }
      uint32_t first = lcg(seed) & 0xFF, count = lcg(seed) % 800;
      w.u(first).u(first + count).u(count);
      for (uint32_t i = 0; i < count; i++) w.s += (char)(lcg(seed) & 0xFF);
    }
    return w.s;
  }();
  return map;
}

int run(void* arg) {
  const input& in = *(const input*)arg;
  if (in.size < 2) return 0;
  const size_t n = sizeof kEncodings / sizeof kEncodings[0];
  uint32_t source = kEncodings[in.data[0] % n], target = kEncodings[in.data[1] % n];
  std::string text((const char*)in.data + 2, in.size - 2);
  vstream* w = p_fopen("chmap", "w");
  p_fwrite(generated_map().data(), 1, generated_map().size(), w);
  p_fclose(w);
  encoding_tables* t = read_chmap("chmap");
  dstr* out = init_dstr(16);
  // The top bit of the source byte withholds the map. Both halves of the byte range cover all 56
  // entries, so each source is tried with and without it.
  convert_encoding(out, text.c_str(), target, source, in.data[0] & 0x80 ? nullptr : t);
  ustr* codes = init_ustr(4);
  if (!text.empty() && decode_encoding(codes, text.data(), (uint32_t)text.size(), source, t))
    encode_encoding(out, codes->data, codes->length, target, t);
  // Byte pairs become little-endian units: 5 bytes fill two, drop the odd byte and pass three
  // units, the last zero.
  std::vector<uint16_t> raw((text.size() + 1) / 2 + 1, 0);
  for (size_t i = 0; i + 1 < text.size(); i += 2) raw[i / 2] = (uint16_t)((uint8_t)text[i] | ((uint8_t)text[i + 1] << 8));
  encode_encoding(out, raw.data(), (uint32_t)(raw.size() - 1), target, t);
  rm_ustr(codes);
  rm_dstr(out);
  rm_encoding_tables(t);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in = {data, size};
  p_protected_call(run, &in);
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

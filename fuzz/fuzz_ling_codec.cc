// Fuzzes the readers of the linguistic library's codes and character
// tables: random bytes go into an in-memory file that is read as a Huffman
// code, a codec, a binary character table, a binary case semantics or a
// case-semantics text, each inside a protected call. Whatever reads back
// decodes from a bit array made of the input, or is written and read again,
// so that damage a reader let through shows as a fault.
//
// Input: byte 0 picks the reader, the rest is the file (and the bits).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "case_tab.h"
#include "codec_o.h"
#include "fs_frame.h"
#include "huff.h"
#include "lset.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};

const char kName[] = "fuzz input";
const char kOut[] = "fuzz output";
const char* const kWords[] = {"", "A", "a", "ABC", "Abc", "aBC", "\xC7\xE7", "\xFF"};

// The input's bytes as a bit array.
bitarr* bits_of(const input& in) {
  bitarr* b = init_bitarr((uint32_t)in.size * 8);
  memcpy(b->bytes, in.data, in.size);
  b->bit_count = (uint32_t)in.size * 8;
  return b;
}

// Writes an object to a scratch file and reads it back with read.
template <typename W, typename R>
void write_and_read(W write, R read) {
  vstream* w = p_fopen(kOut, "w");
  write(w);
  end_cookie_fs(w);
  p_fclose(w);
  vstream* r = p_fopen(kOut, "r");
  read(r);
  end_cookie_fs(r);
  p_fclose(r);
  p_remove(kOut);
}

void use_huff(huff* h, const bitarr* b) {
  if (h == nullptr) return;
  uint32_t len = 0;
  for (uint32_t pos = 0; pos < b->bit_count + 40 && pos < 4000; pos += len ? len : 1) decode_huff(h, b, pos, &len);
  write_and_read([&](vstream* w) { write_huff(w, h); }, [](vstream* r) { rm_huff(read_huff(r)); });
  write_and_read([&](vstream* w) { write_huff_v1(w, h); }, [](vstream* r) { rm_huff(read_huff(r)); });
  uint64_t size = huff_flat_size(h);
  uint64_t* block = (uint64_t*)p_alloc((size + 7) & ~(uint64_t)7);
  huff_to_buff(block, h);
  decode_huff((const huff*)block, b, 0, &len);
  p_free(block);
}

void use_codec(codec_o* c, const bitarr* b) {
  if (c == nullptr) return;
  uint32_t bits = 0;
  for (uint32_t pos = 0; pos < b->bit_count + 40 && pos < 4000; pos += bits ? bits : 1) c->decode(c, b, pos, &bits);
  write_and_read([&](vstream* w) { c->write(c, w); }, [](vstream* r) {
    codec_o* again = read_codec_o(r);
    if (again) again->release(again, 0);
  });
  if (c->flatten) {
    uint64_t size = c->flatSize(c);
    uint64_t* block = (uint64_t*)p_alloc((size + 7) & ~(uint64_t)7);
    c->flatten(c, block);
    codec_o* flat = (codec_o*)block;
    flat->decode(flat, b, 0, &bits);
    p_free(block);
  }
  codec_o* kept = c->getKept(c);
  if (kept != c) kept->release(kept, 0);
  c->release(c, 0);
}

void use_case_tab(case_tab* t) {
  write_and_read([&](vstream* w) { write_case_tab(w, t); }, [](vstream* r) { rm_case_tab(read_case_tab(r)); });
  write_and_read([&](vstream* w) { write_case_tab_txt(w, t); }, [](vstream* r) { rm_case_tab(build_case_tab(r)); });
}

void use_case_semantic(case_semantic* cs) {
  for (const char* w : kWords) word_case_semantic(w, cs);
  if (cs->table) use_case_tab(cs->table);
  write_and_read([&](vstream* w) { write_case_semantic(w, cs); },
                 [](vstream* r) { rm_case_semantic(read_case_semantic(r), 0); });
  rm_case_semantic(cs, 0);
}

int read_one(void* arg) {
  const input& in = *(const input*)arg;
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.data + 1, 1, in.size - 1, w);
  p_fclose(w);
  bitarr* b = bits_of(in);
  vstream* vs = p_fopen(kName, "r");
  switch (in.data[0] % 5) {
    case 0: {
      huff* h = read_huff(vs);
      use_huff(h, b);
      rm_huff(h);
      break;
    }
    case 1:
      use_codec(read_codec_o(vs), b);
      break;
    case 2: {
      case_tab* t = read_case_tab(vs);
      use_case_tab(t);
      rm_case_tab(t);
      break;
    }
    case 3:
      use_case_semantic(read_case_semantic(vs));
      break;
    default:
      use_case_semantic(parse_case_semantic(vs));
      break;
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  rm_bitarr(b);
  return 0;
}

// Reports end the protected call quietly.
void quiet(uint32_t kind, const char*) {
  if (kind == P_ERROR || kind == P_MEMORY_LIMIT) p_throw();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int rc = vqpm_speller_subsystem_init();
  p_set_error_callback(quiet);
  return rc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  input in = {data, size};
  p_protected_call(read_one, &in);
  // Everything the run allocated and every file it made go.
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

// Fuzzes the readers of the linguistic library's stored alphabets and sets:
// random bytes go into an in-memory file that is read as an alphabet, a
// sequence set, a compact set, a path value map and a u32 list, each inside
// a protected call, and as the dictionary and path alphabets' own forms.
// Whatever reads back is used (looked up, printed and written again), so
// that damage a reader let through shows as a fault.
//
// Input: byte 0 picks the reader, the rest is the file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "alp_dic_d143.h"
#include "alph_o.h"
#include "fs_frame.h"
#include "heaps.h"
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

const char* const kTexts[] = {"", "a", "b", "abc", "0", "-3", "1.5", "word"};
const char* const kPaths[] = {"", "/", "a", "a/b", "a//b", "b/", "abc/0/word"};

// Writes an object to a scratch file and drops it.
template <typename F>
void write_out(F write) {
  vstream* w = p_fopen(kOut, "w");
  write(w);
  end_cookie_fs(w);
  p_fclose(w);
  p_remove(kOut);
}

void use_alphabet(alph_o* a) {
  if (a == nullptr) return;
  dstr* d = init_dstr(8);
  char buf[16];
  uint32_t n = a->ops.nbSymbols(a);
  for (const char* t : kTexts) {
    uint32_t label = a->ops.findNum(a, t, nullptr);
    if (label != P_NONE) a->ops.getStr(a, d, label);
  }
  for (uint32_t label = 0; label < 12 && label < n; label++) {
    a->ops.getStr(a, d, label);
    if (a->ops.getStrBuf) a->ops.getStrBuf(a, buf, sizeof buf, label);
  }
  // Symbols are added only where a class grows.
  if (a->type_id == ALP_SDIC || a->type_id == ALP_CONCAT || a->type_id == ALP_ASCII)
    for (const char* t : kTexts) a->ops.getNum(a, t);
  if (a->type_id == ALP_ALP4)
    for (const char* p : kPaths) a->ops.getNum(a, p);
  if (a->type_id == ALP_DIC_D143) {
    for (const char* t : kTexts) a->ops.getNum(a, t);
    uint32_t x = a->ops.findNum(a, "abc", nullptr), y = a->ops.findNum(a, "a", nullptr);
    a->ops.times(a, x, 'z');
    a->ops.plus(a, x, y);
    a->ops.minus(a, y, x);
    a->ops.checkAlph(a);
    alph_o* layer = a->ops.newLayer(a);
    if (layer != nullptr) layer->ops.release(layer, 0);
  }
  write_out([&](vstream* w) { write_alph_o(w, a); });
  rm_dstr(d);
}

int read_one(void* arg) {
  const input& in = *(const input*)arg;
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.data + 1, 1, in.size - 1, w);
  p_fclose(w);
  vstream* vs = p_fopen(kName, "r");
  uint32_t seq[] = {0, 1, P_SEQ_END};
  switch (in.data[0] % 7) {
    case 0: {
      alph_o* a = read_alph_o(vs);
      use_alphabet(a);
      // A second frame may refer to the first by its cookie.
      if (!vs->eof) use_alphabet(read_alph_o(vs));
      break;
    }
    case 1: {
      lset* l = read_lset(vs);
      if (l != nullptr) {
        find_lset(l, seq);
        add_lset(l, seq);
        write_out([&](vstream* o) { write_lset(o, l); });
        rm_lset(l);
      }
      break;
    }
    case 2: {
      clset* c = read_clset(vs);
      if (c != nullptr) {
        find_clset(seq, c);
        find_clset(seq + 1, c);
        find_clset(seq + 2, c);
        write_out([&](vstream* o) { write_clset(o, c); });
        release_clset(c);
      }
      break;
    }
    case 3: {
      path_val_map* m = read_path_val_map(vs);
      if (m != nullptr) {
        for (const char* p : kPaths) find_path_val(p, m);
        write_out([&](vstream* o) { write_path_val_map(o, m); });
      }
      break;
    }
    case 5: {
      alp_dic_d143* d = read_alp_dic_d143(vs);
      if (d != nullptr) {
        alph_o* a = init_alph_o_from_dic_d143(d);
        use_alphabet(a);
        a->ops.release(a, 0);
      }
      break;
    }
    case 6: {
      alp4* p = read_alp4(vs);
      if (p != nullptr) {
        alph_o* a = init_alph_o_alp4(p);
        use_alphabet(a);
        a->ops.release(a, 0);
      }
      break;
    }
    default: {
      ilist* l = read_ilist(vs, nullptr);
      write_out([&](vstream* o) { write_ilist(o, l); });
      rm_ilist(&l);
      break;
    }
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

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

// Fuzzes the reader of stored automata: random bytes go into an in-memory
// file that read_fso reads inside a protected call. Every object that reads
// back is printed, its transitions counted and written again (a lazy one is
// walked a bounded way instead), so that damage the reader let through shows
// as a fault. A transducer is also copied into an object like it, and the
// copy must read back from what it writes.
#include <stdint.h>
#include <stdlib.h>

#include <set>
#include <vector>

#include "fs_frame.h"
#include "fsobject.h"
#include "fsobject_prune.h"
#include "fuzz_fsa_walk.h"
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

// The copy of a transducer written and read again: a refused copy is a
// fault, since the transducer it came from read back.
void copy_reads_back(FSOBJECT* fso) {
  FSOBJECT* copy = new_empty_fso_like(fso);
  iarr* marks = init_iarr(16);
  prune_fso(copy, fso, marks, 0);
  rm_iarr(marks);
  vstream* out = p_fopen(kOut, "w");
  copy->write(copy, out);
  end_cookie_fs(out);
  p_fclose(out);
  copy->release(copy, 0);
  auto read_back = [](void*) -> int {
    vstream* vs = p_fopen(kOut, "r");
    FSOBJECT* back = read_fso(vs);
    end_cookie_fs(vs);
    p_fclose(vs);
    if (back == nullptr) abort();
    back->release(back, 0);
    return 0;
  };
  if (p_protected_call(read_back, nullptr) != 0) abort();
  p_remove(kOut);
}

int read_one(void* arg) {
  const input& in = *(const input*)arg;
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.data, 1, in.size, w);
  p_fclose(w);
  vstream* vs = p_fopen(kName, "r");
  FSOBJECT* fso = read_fso(vs);
  if (fso != nullptr) {
    vstream* out = p_fopen(kOut, "w");
    if (fso->nb_states == FSO_NONE) {
      // A lazy object computes its states as it is walked, and a subset
      // construction may have exponentially many: a bounded walk instead.
      vqfuzz::bounded_walk(fso, 2000);
    } else {
      display_fso(out, fso, 0);
      count_transitions_fso(fso);
    }
    fso->write(fso, out);
    end_cookie_fs(out);
    p_fclose(out);
    p_remove(kOut);
    if (fso->type_id == T_TR_L143) copy_reads_back(fso);
    fso->release(fso, 0);
  }
  p_fclose(vs);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in = {data, size};
  p_protected_call(read_one, &in);
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

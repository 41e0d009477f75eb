// Fuzzes the reader of stored automata: random bytes go into an in-memory
// file that read_fso reads inside a protected call. Every object that reads
// back is printed, its transitions counted and written again (a lazy one is
// walked a bounded way instead), so that damage the reader let through shows
// as a fault.
#include <stdint.h>

#include <set>
#include <vector>

#include "fs_frame.h"
#include "fsobject.h"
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
    p_fclose(out);
    p_remove(kOut);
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

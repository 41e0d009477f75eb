// Fuzzes the speller's line protocol: the input is the protocol's standard
// input, read by speller_pipe_loop over one small SPELLER built at
// start-up the way the speller build makes it. Every run must end, and the
// SPELLER that the loop hands back must still spell a known word. The
// SPELLER holds a compound matcher, so suggestions meet the context step.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "sp_protocol.h"
#include "speller.h"
#include "speller_kit.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

const char* const kWords[] = {"about", "after", "again", "house", "mother", "school", "water", "world", "etc."};

SPELLER* speller = nullptr;

using speller_kit::put;

int build(void*) {
  if (speller_kit::make_speller_core("cat kat\nphone f0one\n", kWords) != 0) abort();
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\n");
  put("pass_0", "1\t0\tdo_identity\n1\t0\tdo_insertion\n1\t0\tdo_deletion\n0.2\t0\tdelete_cost\n0.2\t0\tinsert_cost\n"
                "0.2\t0\treplace_cost\n0.5\t0\tthreshold\n5000\t0\tmaxstates\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\nmax_suggestions\t20\n");
  // a compound matcher, so that suggestion lines reach the context step
  // (its tool runs free what the thread made before them)
  put("phrases", "about/house,AH\nmother/water,MW\nschool/world,SW\n");
  if (speller_kit::run(_classifier, {"_classifier", "-with_strings", "-f", "phrases", "-with_match"}, nullptr,
                       "compound.cl") ||
      speller_kit::run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin") ||
      speller_kit::run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr,
                       "compound.cm"))
    abort();
  vstream* ini = p_fopen("speller.ini", "r");
  speller = init_speller_from_ini(ini);
  p_fclose(ini);
  cl_matcher_o* m = load_cl_matcher("compound.cm");
  if (m == nullptr) abort();
  set_speller_matcher(speller, m);
  rm_cl_matcher(m, 0);
  track_orphan_thread();
  return 0;
}

struct input {
  const uint8_t* data;
  size_t size;
};

int session(void* arg) {
  input* in = (input*)arg;
  put("script", std::string((const char*)in->data, in->size));
  vstream* script = p_fopen("script", "r");
  speller_pipe_loop(p_stdout(), script, &speller);
  p_fclose(script);
  return 0;
}

int spells(void*) {
  dstr* out = init_dstr(100);
  std::vector<uint32_t> offsets(100002);
  uint32_t n = suggest_word_sp(out, offsets.data(), '\n', "watr", speller);
  bool found = false;
  for (uint32_t i = 0; i < n; i++)
    if (strncmp(out->text + offsets[i], "water", 5) == 0) found = true;
  rm_dstr(out);
  return found ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (vqpm_speller_subsystem_init() != 0) abort();
  if (p_protected_call(build, nullptr) != 0 || speller == nullptr) abort();
  if (p_protected_call(spells, nullptr) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in{data, size};
  // a "*d" line may name a file of the run: only a whole SPELLER replaces
  // the current one, so the loop always ends with one
  p_protected_call(session, &in);
  if (speller == nullptr || p_protected_call(spells, nullptr) != 0) abort();
  // the thread's standard output only grows: start every run afresh
  vstream* out = p_stdout();
  out->file->size = 0;
  out->pos = 0;
  return 0;
}

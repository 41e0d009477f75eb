// Fuzzes the SPELLER's file reader on files that carry a compound matcher.
// At start-up one small SPELLER gets the build's matcher attached by
// _speller -add_compounds; each input either replaces the file whole or,
// when its first byte is odd, cuts that file and patches bytes of it. A
// SPELLER read back must be written again and read back once more, and the
// reader must leave no half-read SPELLER.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "speller.h"
#include "speller_kit.h"
#include "speller_tool.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

const char* const kWords[] = {"after", "great", "house", "people", "school", "water", "where", "young"};

std::string context_file;

using speller_kit::put;
using speller_kit::run;
using speller_kit::text;

int build(void*) {
  if (speller_kit::make_speller_core("cat kat\n", kWords) != 0) abort();
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\n");
  put("pass_0", "1\t0\tdo_identity\n1\t0\tdo_insertion\n1\t0\tdo_deletion\n0.2\t0\tdelete_cost\n0.2\t0\tinsert_cost\n"
                "0.5\t0\tthreshold\n5000\t0\tmaxstates\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\n");
  put("phrases", "after/school,AS\ngreat/house,GH\nyoung/people,YP\n");
  if (run(_classifier, {"_classifier", "-with_strings", "-f", "phrases", "-with_match"}, nullptr, "compound.cl") ||
      run(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin") ||
      run(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr, "compound.cm") ||
      run(_speller, {"_speller", "-make_speller", "speller.ini"}, nullptr, "speller.s") ||
      run(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s", "-restrict_context"}, nullptr,
          "context.s"))
    abort();
  context_file = text("context.s").substr(8);  // the SPELLER without the tool's header
  return 0;
}

std::string written(SPELLER* s) {
  vstream* vs = p_fopen("again", "w");
  write_speller(vs, s);
  end_cookie_fs(vs);
  p_fclose(vs);
  return text("again");
}

// Closes its stream however the reading ends: an ERROR unwinds through it.
struct open_file {
  vstream* vs;
  explicit open_file(const char* name) : vs(p_fopen(name, "r")) {
    if (vs == nullptr) abort();
  }
  ~open_file() {
    end_cookie_fs(vs);
    p_fclose(vs);
  }
};

SPELLER* read_bytes(const std::string& bytes) {
  put("input", bytes);
  open_file f("input");
  return read_speller(f.vs);
}

struct input {
  const uint8_t* data;
  size_t size;
};

int one_input(void* arg) {
  input* in = (input*)arg;
  std::string bytes;
  if (in->size >= 5 && (in->data[0] & 1)) {
    uint32_t cut;
    memcpy(&cut, in->data + 1, 4);
    bytes = context_file.substr(0, cut % (context_file.size() + 1));
    for (size_t i = 5; i + 3 <= in->size; i += 3) {
      size_t at = (in->data[i] | (size_t)in->data[i + 1] << 8) % (bytes.size() + 1);
      if (at < bytes.size()) bytes[at] = (char)in->data[i + 2];
    }
  } else {
    bytes.assign((const char*)in->data, in->size);
  }
  SPELLER* s = read_bytes(bytes);
  if (s == nullptr) return 0;
  std::string once = written(s);
  rm_speller(s);
  SPELLER* back = read_bytes(once);
  if (back == nullptr) abort();  // what the writer wrote must read back
  if (written(back) != once) abort();
  rm_speller(back);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (vqpm_speller_subsystem_init() != 0) abort();
  if (p_protected_call(build, nullptr) != 0) abort();
  track_orphan_thread();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in{data, size};
  p_protected_call(one_input, &in);
  return 0;
}

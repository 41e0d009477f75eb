// Fuzzes the match-code run calls on whole values: random bytes (cut at
// the first NUL) as the text of single codes at every sensitivity and of
// multicodes, under the definition NAME_MC of testdata/matchrun (combination
// rules and a speller). Every call must give a code or a refusal, keep its
// codes inside their buffers and fill no more entries than an output holds.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_match_run.h"
#include "../engine/match/matchrun_kb.h"

static vq_session* handle = nullptr;
static uint32_t defn_index = 0;
static uint32_t code_bytes = 0;
static vq_match_multicode_output outputs[2] = {nullptr, nullptr};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vq_close(vqfuzz::open_handle());
  std::string home =
      (std::filesystem::temp_directory_path() / "vqfuzz-home" / "libtamsl98.so").string();
  handle = vqmatchrun::open("vqfuzz-matchrun-kb", home);
  vq_defn* d = vqmatchrun::definition(handle, "NAME_MC", false);
  code_bytes = 4 * vqi_match_defn_part_of(d)->code_length + 1;
  if (vq_locale_set(handle, vqmatchrun::kL1) != 0) abort();
  if (vqi_defn_index_get_by_name(handle, VQ_DEFN_MATCH, "NAME_MC", 2, &defn_index) != 0) abort();
  for (auto& o : outputs)
    if (vq_match_multicode_output_create(handle, "NAME_MC", &o) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  text = text.c_str();
  const uint32_t sens[10] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50};
  std::vector<std::vector<char>> codes(10, std::vector<char>(code_bytes + 16, 0));
  char* outs[10];
  for (int i = 0; i < 10; i++) outs[i] = codes[i].data();
  int rc = vq_match_multiple_sens_by_index(handle, defn_index, sens, 10, text.c_str(), outs);
  for (int i = 0; rc >= 0 && i < 10; i++)
    if (strlen(outs[i]) >= code_bytes) abort();
  uint32_t num[2] = {0, 0};
  const uint32_t two[2] = {85, 50};
  rc = vq_match_multiple_sens_by_index_multicode(handle, defn_index, two, 2, text.c_str(), outputs,
                                                 num);
  for (int i = 0; rc >= 0 && i < 2; i++)
    if (num[i] > vqi_match_multicode_output_size(outputs[i])) abort();
  uint32_t level = 0;
  rc = vq_match_sensitivity_threshold_get(handle, defn_index, text.c_str(), "Smith", data[0] & 1,
                                          &level, codes[0].data());
  if (rc >= 0 && level != 0 && (level < 50 || level > 95)) abort();
  return 0;
}

// Fuzzes match-code computation from token values: the input gives the
// sensitivity, a code length and up to three token values (any bytes,
// split at NUL), which go through the single-code and multicode paths of
// the definition NAME of testdata/matchrun (real normalization, noise,
// nickname, transformation and phonetics libraries), through the exact
// code and the wildcard comparison. Every result must stay inside its
// buffer and be a code of the definition's length or a refusal.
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
static vq_defn* name_defn = nullptr;
static vq_match_multicode_output output = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vq_close(vqfuzz::open_handle());
  std::string home =
      (std::filesystem::temp_directory_path() / "vqfuzz-home" / "libtamsl98.so").string();
  handle = vqmatchrun::open("vqfuzz-matchcode-kb", home);
  name_defn = vqmatchrun::definition(handle, "NAME");
  if (vq_match_multicode_output_create(handle, "NAME", &output) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vqi_session_error_reset(handle);
  uint32_t sens = data[0];
  vq_match_defn_part* part = vqi_match_defn_part_of(name_defn);
  part->code_length = 1 + (uint32_t)data[1] * 4;  // up to 1021
  std::vector<vq_match_token_record> records(VQ_MATCH_MAX_TOKENS);
  for (auto& r : records) {
    r.key = VQ_MATCH_NO_KEY;
    r.text[0] = 0;
  }
  size_t at = 2;
  for (uint32_t t = 0; t < 3 && at <= size; t++) {
    size_t end = at;
    while (end < size && data[end] != 0) end++;
    size_t len = end - at > VQ_MATCH_TEXT_MAX ? VQ_MATCH_TEXT_MAX : end - at;
    memcpy(records[t].text, data + at, len);
    records[t].text[len] = 0;
    records[t].key = t;
    at = end + 1;
  }
  std::vector<char> code(4 * part->code_length + 1, 0);
  char* outs[1] = {code.data()};
  std::vector<vq_match_token_record> values = records;
  int rc = vqi_match_codes_generate(handle, name_defn, &sens, 1, values.data(), 0, outs, nullptr);
  if (rc == 0 && strlen(code.data()) > 4 * part->code_length) abort();

  vq_match_context* ctx = (vq_match_context*)handle->match_context;
  if (vqi_match_speller_output_prepare(handle, ctx, name_defn) == 0) {
    uint32_t count = 0;
    rc = vqi_match_multicodes_generate(handle, name_defn, ctx, &sens, 1, records.data(), 0,
                                       &output, &count, nullptr);
    if (rc == 0 && (count == 0 || count > vqi_match_multicode_output_size(output))) abort();
  }
  char exact[VQ_MATCH_TEXT_BUFFER];
  if (vqi_match_exact(handle, records[0].text, part->code_length, exact, data[1] & 1) == 0 &&
      strlen(exact) > VQ_MATCH_TEXT_MAX)
    abort();
  int c = vqi_match_code_compare_wildcard(handle, records[0].text, records[1].text);
  if (c < -1 || c > 1) abort();
  return 0;
}

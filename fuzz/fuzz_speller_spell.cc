// Fuzzes the spelling of a word through a speller handle: one small ranked
// speller (a SPELLER over a few English words, with word and compound
// frequencies) is made at start-up, then the input is spelled with limits
// taken from its first bytes. Every spelling must answer 0, -202 or -302;
// its results must be sorted by rounded score and then by text, no text may
// pass 1024 bytes, the count may not pass the clamped maximum, and
// no_suggestions must agree with the results (0 only with a result).
//
// Input: byte 0 max_per_token (255: 10000), bytes 1 and 2 max_results
// (little-endian), byte 3 the switches (1 normalise, 2 a negative weight,
// 4 a null word, 8 no speller), bytes 4 and 5 min_score and kept_score;
// the rest, up to a 0 byte, is the word.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "classifier.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "rspell.h"
#include "speller.h"
#include "speller_handle.h"
#include "speller_kit.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

const char* const kWords[] = {"about", "after", "again", "always", "because", "before", "between", "children",
                              "could", "every", "friend", "great",  "house",  "little", "morning", "mother",
                              "never", "people", "school", "new",   "york",   "water",  "world",   "cat"};
const char kPairs[] = "cat kat\ncity sity\nphone f0one\nknee 0nee\nthin t0in\nquick kwi0k\n";
const char kFrequencies[] = "about,300\nafter,120\nnew,900\nyork,800\nwater,40\nworld,3000\ncat,12000\n";
const char kCompounds[] = "new,_x/york;12\nyork,new/_x;12\nwater,_x/world;5\nworld,water/_x;5\n";

vqpm_speller* handle = nullptr;

using speller_kit::put;

// A tool run frees what its thread made: every run comes before the objects.
void classifier_file(const char* entries, const char* name) {
  put("entries", entries);
  if (speller_kit::run(_classifier, {"_classifier", "-with_strings", "-f", "entries"}, nullptr, name) != 0) abort();
}

int build(void*) {
  if (speller_kit::make_speller_core(kPairs, kWords) != 0) abort();
  classifier_file(kFrequencies, "simple_freq.cl");
  classifier_file(kCompounds, "compound_freq.cl");
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\n");
  put("pass_0",
      "1\t0\tmandatory\n0.2\t0\tinsert_cost\n0.15\t0\tdelete_cost\n-0.05\t0\tidentity_cost\n"
      "0.2\t0\treplace_cost\n0.1\t0\ttranspose_cost\n0.2\t0\twhitespace_compound_cost\n1\t0\tdo_insertion\n"
      "1\t0\tdo_deletion\n1\t0\tdo_identity\n1\t0\tdo_transposition\n1\t0\tdo_replacement\n"
      "1\t0\tdo_whitespaceinsertion_compound\n0.4\t0\tthreshold\n5000\t0\tmaxstates\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\nmax_suggestions\t5\n");
  vstream* ini = p_fopen("speller.ini", "r");
  SPELLER* s = init_speller_from_ini(ini);
  p_fclose(ini);
  if (s == nullptr) abort();
  rspeller* r = init_rspeller();
  r->speller = init_speller_bundle();
  r->speller->speller = s;
  r->simple_freq = load_classifier("simple_freq.cl");
  r->compound_freq = load_classifier("compound_freq.cl");
  if (r->simple_freq == nullptr || r->compound_freq == nullptr) abort();
  handle = alloc_speller_handle(5);
  if (handle == nullptr) abort();
  attach_rspeller(handle, r, 0, 0, 1);
  fill_score_table(handle, 5.0);
  return 0;
}

vqpm_speller_output output;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (vqpm_speller_subsystem_init() != 0) abort();
  if (p_protected_call(build, nullptr) != 0 || handle == nullptr) abort();
  track_orphan_thread();
  vqpm_speller_output_init(&output);
  if (vqpm_speller_output_prepare(&output, 64) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  uint32_t per_token = data[0] == 255 ? 10000 : data[0] % 12;
  uint32_t max_results = (uint32_t)(data[1] | data[2] << 8) % 5000;
  uint32_t normalise = data[3] & 1;
  double weight = data[3] & 2 ? -0.05 : 0.05;
  bool null_word = data[3] & 4;
  vqpm_speller* s = data[3] & 8 ? nullptr : handle;
  double min_score = data[4], kept_score = data[5];
  std::string word((const char*)data + 6, size - 6);
  word.resize(strlen(word.c_str()));
  int flag = -1;
  int rc = vqpm_speller_spell(s, null_word ? nullptr : word.c_str(), min_score, kept_score, per_token, max_results,
                              normalise, weight, &output, &flag);
  if (rc != 0 && rc != -202 && rc != -302) {
    fprintf(stderr, "unexpected code %d\n", rc);
    abort();
  }
  if (flag != 0 && flag != 1) abort();
  // a null speller and an empty word give one result whatever the maximum
  uint32_t most = s == nullptr || word.empty() ? 1 : max_results < output.capacity ? max_results : output.capacity;
  if (output.count > most) abort();
  if (output.count == 0 && flag != 1) abort();
  if (rc != 0 && (output.count != 0 || flag != 1)) abort();
  for (uint32_t i = 0; i < output.count; i++) {
    if (strnlen(output.results[i].text, VQPM_SPELLER_TEXT_MAX + 1) > VQPM_SPELLER_TEXT_MAX) abort();
    if (i + 1 < output.count && cmp_spell_result(&output.results[i], &output.results[i + 1]) > 0) {
      fprintf(stderr, "results out of order at %u\n", i);
      abort();
    }
  }
  return 0;
}

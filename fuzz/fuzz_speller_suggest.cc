// Fuzzes the speller's suggestion search and phase drivers: one small
// SPELLER is built at start-up the way the speller build makes it (mapping
// through _generalize, correction transducer, cost file, "speller.ini"),
// then random words are spelled through suggest_word_sp and spell_word_sp
// under a phase taken from the input. Every suggestion must be made of
// dictionary words (blank-separated when whitespace insertion is on), with
// or without restored case and a trailing dot, and with a boundary letter
// '#' left out where the germanic variant crossed it.
//
// Input: byte 0 the eight switches, byte 1 the germanic flag and the
// rescoring, bytes 2 to 12 the eleven costs ((b - 64) / 100), byte 13 the
// threshold, bytes 14 to 16 maxstates (at most 100,000); the rest is words
// separated by line feeds.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "speller.h"
#include "speller_kit.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

const char* const kWords[] = {"about", "after",  "again", "always", "because", "before", "between", "children",
                              "could", "every",  "friend", "great", "house",   "little", "morning", "mother",
                              "never", "people", "school", "new",   "york",    "a",      "an",      "etc.",
                              "cat",   "cut",    "ab#c",   "zebra"};
const char kPairs[] = "cat kat\ncity sity\nphone f0one\nknee 0nee\nthin t0in\nquick kwi0k\n";

SPELLER* speller = nullptr;
std::set<std::string> dictionary;

using speller_kit::put;

int build(void*) {
  if (speller_kit::make_speller_core(kPairs, kWords) != 0) abort();
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\n");
  put("pass_0", "1\t0\tdo_identity\n");
  put("speller.ini", "core_init\tcore.init\npasse\t0\tpass_0\nmax_suggestions\t50\n");
  vstream* ini = p_fopen("speller.ini", "r");
  speller = init_speller_from_ini(ini);
  p_fclose(ini);
  return 0;
}

// Each blank-separated part of a suggestion, lowered and without a final
// dot, is a dictionary word (the dotted entry also with its dot).
bool made_of_words(const std::string& s) {
  std::string text = s;
  for (char& c : text) c = (char)tolower((unsigned char)c);
  size_t start = 0;
  for (;;) {
    size_t blank = text.find(' ', start);
    std::string part = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    bool known = dictionary.count(part) != 0;
    if (!known && !part.empty() && part.back() == '.') known = dictionary.count(part.substr(0, part.size() - 1)) != 0;
    if (!known) return false;
    if (blank == std::string::npos) return true;
    start = blank + 1;
  }
}

void check(const dstr* out, const std::vector<uint32_t>& offsets, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    uint32_t end = offsets[i + 1] - (i + 1 < n ? 1 : 0);
    if (end < offsets[i] || end > out->length) abort();
    std::string text(out->text + offsets[i], end - offsets[i]);
    if (!made_of_words(text)) {
      fprintf(stderr, "not made of dictionary words: \"%s\"\n", text.c_str());
      abort();
    }
  }
}

struct input {
  const uint8_t* data;
  size_t size;
};

float cost_of(uint8_t b) { return ((float)b - 64.0f) / 100.0f; }

int spell(void* arg) {
  const input& in = *(const input*)arg;
  sp_phase* p = speller->context->phases[0];
  const uint8_t* d = in.data;
  uint32_t* switches[] = {&p->do_insertion, &p->do_deletion, &p->do_identity, &p->do_whitespaceinsertion,
                          &p->do_whitespaceinsertion_compound, &p->do_transposition, &p->do_replacement,
                          &p->do_phonetics};
  for (int k = 0; k < 8; k++) *switches[k] = (d[0] >> k) & 1;
  speller->germanic = d[1] & 1;
  p->mandatory = (d[1] >> 1) & 1;
  bool rescored = (d[1] >> 2) & 1;
  p->rescore = rescored;
  p->rescore_fn = rescored ? rescore_phase : nullptr;
  p->filter_fn = p->do_whitespaceinsertion ? whitespace_filter : nullptr;
  float* costs[] = {&p->insert_cost, &p->delete_cost, &p->identity_cost, &p->identity_spell_cost,
                    &p->identity_phon_cost, &p->whitespace_cost, &p->whitespace_compound_cost, &p->transpose_cost,
                    &p->replace_cost, &p->first_letter_to_upper_weight, &p->upper_to_lower_cost};
  for (int k = 0; k < 11; k++) *costs[k] = cost_of(d[2 + k]);
  p->threshold = cost_of(d[13]);
  p->maxstates = (uint32_t)(d[14] | d[15] << 8 | d[16] << 16) % 100001;
  std::string rest((const char*)d + 17, in.size - 17);
  dstr* out = init_dstr(100);
  std::vector<uint32_t> offsets(100002);
  std::vector<float> scores(100002);
  speller_session* session = init_speller_session();
  size_t start = 0;
  for (int words = 0; words < 3 && start <= rest.size(); words++) {
    size_t end = rest.find('\n', start);
    std::string w = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    w.resize(strlen(w.c_str()));  // a 0 byte ends the word
    uint32_t n = suggest_word_sp(out, offsets.data(), '\n', w.c_str(), speller);
    check(out, offsets, n);
    n = spell_word_sp(out, offsets.data(), scores.data(), '|', w.c_str(), speller, session->answer, session->matrix);
    check(out, offsets, n);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  free_speller_session(session);
  rm_dstr(out);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (vqpm_speller_subsystem_init() != 0) abort();
  for (const char* w : kWords) {
    std::string word = w;
    dictionary.insert(word);
    // the germanic variant crosses the boundary letter without writing it
    word.erase(std::remove(word.begin(), word.end(), '#'), word.end());
    dictionary.insert(word);
  }
  if (p_protected_call(build, nullptr) != 0 || speller == nullptr) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  input in{data, size};
  if (p_protected_call(spell, &in) != 0) abort();
  return 0;
}

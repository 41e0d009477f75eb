// Fuzzes the transducer, multi-tape and sorted-list builders: the input's first byte picks the
// builder and its separators, the rest is the list. Every transducer built
// must map each key of the list to what its line said, which is checked
// here by a walk of its own.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "at_l44_dic.h"
#include "mul_l4_trst.h"
#include "tr_l143.h"
#include "vqpm_speller.h"

namespace {

struct input {
  std::string text;
  int mode;
};

const char kName[] = "fuzz list";

// A path from s spelling in[i..] with outputs out[i..] to a terminal state;
// a '/' before the last byte may be stored as a blank.
bool accepts(const TR_L143* t, uint32_t s, const std::string& in, const std::vector<uint32_t>& out, size_t i) {
  if (i == in.size()) return t->states[s]->type != 0;
  uint8_t c = (uint8_t)in[i];
  for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) {
    uint32_t b = TRL143_INPUT(x);
    bool same = b == c || (c == '/' && b == ' ' && i + 1 < in.size());
    if (same && x->output == out[i] && accepts(t, TRL143_TARGET(x), in, out, i + 1)) return true;
  }
  return false;
}

void check(const TR_L143* t, const std::string& in, const std::vector<uint32_t>& out) {
  if (in.empty()) return;
  if (t->nb_states == 0 || !accepts(t, 0, in, out, 0)) abort();
}

// The lines of a text, each with whether a line feed ended it.
std::vector<std::pair<std::string, bool>> lines_of(const std::string& text) {
  std::vector<std::pair<std::string, bool>> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos) {
      lines.emplace_back(text.substr(at), false);
      break;
    }
    lines.emplace_back(text.substr(at, lf - at), true);
    at = lf + 1;
  }
  return lines;
}

void check_plain(const TR_L143* t, const std::string& text, char sep, char eps) {
  for (const auto& [line, ended] : lines_of(text)) {
    (void)ended;  // the plain builder reads a last line without a line feed too
    size_t cut = line.find(sep);
    if (cut == std::string::npos) continue;
    std::string key = line.substr(0, cut), info = line.substr(cut + 1);
    size_t len = key.size() > info.size() ? key.size() : info.size();
    key.resize(len, eps);
    std::vector<uint32_t> out(len, (uint8_t)eps);
    for (size_t i = 0; i < info.size(); i++) out[i] = (uint8_t)info[i];
    check(t, key, out);
  }
}

// Lines of at most 998 bytes with their line feed, in the byte form.
void check_aligned(const TR_L143* t, const std::string& text, char band, char sep) {
  for (const auto& [line, ended] : lines_of(text)) {
    if (line.size() > 998 || !ended) return;  // later lines shift, or the line is not read
    std::string in;
    std::vector<uint32_t> out;
    size_t p = 0;
    while (p < line.size()) {
      char symbol = line[p];
      size_t b = line.find(band, p);
      if (b == std::string::npos || b + 1 >= line.size()) break;
      in.push_back(symbol);
      out.push_back((uint8_t)line[b + 1]);
      p = b + 3;
    }
    (void)sep;
    check(t, in, out);
  }
}

// A path spelling the word from state 0 to a state of the given type.
bool word_has_type(FSOBJECT* f, const std::string& word, uint32_t type) {
  void* it = f->getTransX(f);
  uint32_t s = 0;
  bool ok = true;
  for (size_t i = 0; i < word.size() && ok; i++) {
    void* x = f->firstLabelTransX(f, it, s, (uint8_t)word[i], 0);
    ok = x != nullptr;
    if (ok) s = f->targetX(f, x);
  }
  f->freeTransX(f, it);
  return ok && f->stateType(f, s) == type;
}

// The sorted-list builder: every word that came in order has its type.
void incremental(const std::string& text, uint32_t to_at_l13) {
  FSOBJECT* f = mk_incmin_fso(kName, to_at_l13);
  if (f == nullptr) abort();
  std::string previous;
  for (const auto& [line, ended] : lines_of(text)) {
    (void)ended;
    size_t cut = line.rfind(',');
    if (cut == std::string::npos) continue;
    std::string word = line.substr(0, cut);
    if (word.compare(previous) <= 0) abort();  // the default callback ends the call first
    previous = word;
    uint32_t type = (uint32_t)atol(line.c_str() + cut + 1) + 1;
    if (type != 0 && !word_has_type(f, word, type)) abort();
  }
  f->release(f, 0);
}

int build_one(void* arg) {
  const input& in = *(const input*)arg;
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.text.data(), 1, in.text.size(), w);
  p_fclose(w);
  if (in.mode >= 6) {
    incremental(in.text, in.mode - 6);
    return 0;
  }
  vstream* vs = p_fopen(kName, "r");
  TR_L143* t;
  if (in.mode >= 4) {
    // Multi-tape lists over byte alphabets; a two-tape result converts to a
    // transducer that keeps every transition.
    uint32_t dim = in.mode == 4 ? 2 : 3;
    alph_o* alphs[3];
    for (alph_o*& a : alphs) a = init_alph_o_from_type(72923);
    MUL_L4* m = lst_mul_l4(vs, 0, ':', ' ', dim, alphs);
    if (dim == 2) {
      TR_L143* tr = mul_l4_tr_l143(m, 0, 1);
      if (tr == nullptr || tr->nb_states != m->nb_states || tr->nb_transitions > m->nb_transitions) abort();
      free_tr_l143(tr, 0);
    }
    free_mul_l4(m, 0);
    for (uint32_t k = dim; k < 3; k++) alphs[k]->ops.release(alphs[k], 0);
    p_fclose(vs);
    return 0;
  }
  if (in.mode == 0) {
    t = lst_tr_l143(vs, 0, ',', '0');
    check_plain(t, in.text, ',', '0');
  } else if (in.mode == 1) {
    t = lst_tr_l143(vs, 0, ' ', '-');
    check_plain(t, in.text, ' ', '-');
  } else {
    t = lst_tr_l143_aligned(vs, 0, ':', '/', in.mode == 2 ? 72923 : 77927, 0, nullptr);
    if (in.mode == 2) check_aligned(t, in.text, ':', '/');
  }
  free_tr_l143(t, 0);
  p_fclose(vs);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  input in;
  in.mode = data[0] % 8;
  // NUL and CR end a line's text early in the readers; the checks keep to
  // lines without them.
  in.text.assign((const char*)data + 1, size - 1);
  for (char& c : in.text)
    if (c == 0 || c == '\r') c = 'x';
  p_protected_call(build_one, &in);
  track_free_thread();
  p_end_thread();
  return 0;
}

// Fuzzes the automaton algorithms: the input bytes make a small random
// automaton (at most 32 states, labels a to c, sometimes an epsilon label
// '0'), which is determinized strictly and leniently, minimized, pruned,
// recoded without a map and looked up; every result must accept exactly the
// words of length up to 6 that the automaton accepts, found here by a plain
// subset simulation.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "at_l13.h"
#include "fs_frame.h"
#include "fsobject_det.h"
#include "fsobject_gmnm.h"
#include "fsobject_isin.h"
#include "fsobject_prune.h"
#include "fsobject_recode.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};

const char kLabels[] = "abc";
const uint32_t kEpsilon = '0';

// The words up to 6 labels that f accepts, by subset simulation (label
// kEpsilon followed as an epsilon when eps is set).
std::set<std::string> language(FSOBJECT* f, bool eps) {
  std::set<std::string> words;
  if (f->nb_states == 0) return words;
  void* it = f->getTransX(f);
  auto closure = [&](std::set<uint32_t> s) {
    std::vector<uint32_t> todo(s.begin(), s.end());
    while (eps && !todo.empty()) {
      uint32_t u = todo.back();
      todo.pop_back();
      for (void* x = f->firstTransX(f, it, u); x != nullptr; x = f->nextTransX(f, x))
        if (f->labelX(f, x, 0) == kEpsilon && s.insert(f->targetX(f, x)).second) todo.push_back(f->targetX(f, x));
    }
    return s;
  };
  std::vector<std::pair<std::string, std::set<uint32_t>>> level{{"", closure({0})}};
  for (int len = 0; len <= 6; len++) {
    std::vector<std::pair<std::string, std::set<uint32_t>>> next;
    for (auto& [w, states] : level) {
      for (uint32_t s : states)
        if (f->stateType(f, s) != 0) {
          words.insert(w);
          break;
        }
      if (len == 6) continue;
      for (const char* c = kLabels; *c; c++) {
        std::set<uint32_t> to;
        for (uint32_t s : states)
          for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
            if (f->labelX(f, x, 0) == (uint32_t)*c) to.insert(f->targetX(f, x));
        if (!to.empty()) next.emplace_back(w + *c, closure(to));
      }
    }
    level.swap(next);
  }
  f->freeTransX(f, it);
  return words;
}

void check_at(bool ok, int line) {
  if (ok) return;
  fprintf(stderr, "fuzz_fsa_ops: the check at line %d failed\n", line);
  abort();
}
#define check(ok) check_at((ok), __LINE__)

int run(void* arg) {
  const input& in = *(const input*)arg;
  if (in.size < 2) return 0;
  uint32_t n = 1 + in.data[0] % 32;
  bool eps = in.data[1] & 1;
  bool typed = in.data[1] & 2;
  AT_L13* a = init_atl13(n + 1);
  for (uint32_t s = 0; s < n; s++) add_state_atl13(a);
  size_t i = 2;
  for (uint32_t s = 0; s < n && i < in.size; s++, i++)
    if (in.data[i] % 3 == 0) a->states[s]->type = typed ? 1 + in.data[i] % 4 : 5;
  for (; i + 2 < in.size; i += 3) {
    uint32_t from = in.data[i] % n, to = in.data[i + 2] % n;
    uint32_t label = in.data[i + 1] % 4 == 3 ? kEpsilon : (uint32_t)kLabels[in.data[i + 1] % 4];
    add_trans_atl13(a, from, label, to);
  }
  FSOBJECT* f = atl13_to_fso(a);
  if (eps) {
    a->props->tape_value2[0] = kEpsilon;
    FSO_FLAG(a->props, 2) = 1;
  }
  std::set<std::string> words = language(f, eps);

  // Lenient determinization, then minimization and pruning keep the
  // language and give one transition per label.
  FSOBJECT* det = det_default_fso(0, f, 1);
  check(language(det, false) == words);
  gmnm_fso(det, nullptr, nullptr, nullptr);
  check(language(det, false) == words);
  FSOBJECT* pruned = new_empty_fso_like(det);
  iarr* marks = init_iarr(16);
  prune_fso(pruned, det, marks, 0);
  rm_iarr(marks);
  check(language(pruned, false) == words);
  for (const std::string& w : words) check(isin_fso(w.c_str(), pruned, 0, 0, nullptr) != FSO_NONE);
  check(isin_fso("abd", pruned, 0, 0, nullptr) == FSO_NONE);
  // Recoding without a map or tables rewrites every label as itself (an
  // epsilon label too, which then is a plain byte).
  if (!eps) {
    FSOBJECT* same = recode_fso(f, nullptr, 0, nullptr);
    check(language(same, false) == words);
    same->release(same, 0);
  }
  // The input itself, non-deterministic once its epsilons are gone.
  FSO_FLAG(a->props, 1) = 0;
  for (const std::string& w : words) check(isin_fso(w.c_str(), f, 0, 0, nullptr) != FSO_NONE);
  pruned->release(pruned, 0);
  det->release(det, 0);
  f->release(f, 0);
  return 0;
}

int run_strict(void* arg) {
  const input& in = *(const input*)arg;
  if (in.size < 2) return 0;
  // The same automaton determinized strictly: a conflict of types ends the
  // call through the error callback; otherwise the language is kept.
  uint32_t n = 1 + in.data[0] % 32;
  AT_L13* a = init_atl13(n + 1);
  for (uint32_t s = 0; s < n; s++) add_state_atl13(a);
  size_t i = 2;
  for (uint32_t s = 0; s < n && i < in.size; s++, i++)
    if (in.data[i] % 3 == 0) a->states[s]->type = 1 + in.data[i] % 2;
  for (; i + 2 < in.size; i += 3)
    add_trans_atl13(a, in.data[i] % n, (uint32_t)kLabels[in.data[i + 1] % 3], in.data[i + 2] % n);
  FSOBJECT* f = atl13_to_fso(a);
  std::set<std::string> words = language(f, false);
  FSOBJECT* det = det_default_fso(0, f, 0);
  check(language(det, false) == words);
  det->release(det, 0);
  f->release(f, 0);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in = {data, size};
  p_protected_call(run, &in);
  track_free_thread();
  p_protected_call(run_strict, &in);
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

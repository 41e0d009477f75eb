// Fuzzes the compact and coded automaton classes. The first byte chooses:
// below 128, the rest goes to one class reader (valued, table, row,
// pair-list, coded and compressed automata, both compact transducers) and
// what reads back is walked, listed and written again; from 128 on, the
// rest describes a small acyclic automaton (and a transducer) that goes
// through every form and back through its writer and reader, each form's
// language compared with the source's. A transducer that takes one of the
// byte-string form's marker bytes as an input must be refused that form.
#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "at_l13.h"
#include "at_lt12.h"
#include "at_lt14.h"
#include "at_tab_l13.h"
#include "fs_frame.h"
#include "fsobject.h"
#include "fuzz_fsa_walk.h"
#include "mul_dir_4.h"
#include "mul_hf.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "tr_l143.h"
#include "tr_lt113.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};

const char kName[] = "fuzz input";
const char kOut[] = "fuzz output";

void write_again(FSOBJECT* f) {
  vstream* out = p_fopen(kOut, "w");
  f->write(f, out);
  end_cookie_fs(out);
  p_fclose(out);
  p_remove(kOut);
}

FSOBJECT* read_class(uint8_t which, vstream* vs) {
  switch (which % 8) {
    case 0: {
      AT_LT12* a = read_at_lt12(vs);
      if (a != nullptr) {  // its valued paths, a bounded number of them
        at_lt12_cursor* c = init_path_cursor_at_lt12();
        dstr* text = init_dstr(16);
        uint32_t n = 0;
        for (uint32_t v = first_path_at_lt12(c, a); v != FSO_NONE && n < 500; v = next_path_at_lt12(c, a), n++)
          path_to_dstr_at_lt12(text, c, a);
        rm_dstr(text);
        free_path_cursor_at_lt12(c);
      }
      return at_lt12_to_fso(a);
    }
    case 1: return tr_lt113_to_fso(read_tr_lt113(vs));
    case 2: return tr_lt114_to_fso(read_tr_lt114(vs));
    case 3: return at_tab_l13_to_fso(read_at_tab_l13(vs));
    case 4: return at_lt14_to_fso(read_at_lt14(vs));
    case 5: return at_lt44_to_fso(read_at_lt44(vs));
    case 6: return mul_hf_to_fso(read_mul_hf(vs));
    default: return mul_dir_4_to_fso(read_mul_dir_4(vs));
  }
}

void read_one(const input& in) {
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.data + 1, 1, in.size - 1, w);
  p_fclose(w);
  vstream* vs = p_fopen(kName, "r");
  FSOBJECT* f = read_class(in.data[0], vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  if (f == nullptr) return;
  vqfuzz::bounded_walk(f, 3000);
  if (f->type_id != T_TR_LT113 && f->type_id != T_MUL_DIR_4 && f->nb_states < 3000)
    for (uint32_t s = 0; s < f->nb_states; s++) {
      void* it = f->getTransX(f);
      for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) f->targetX(f, x);
      f->freeTransX(f, it);
    }
  write_again(f);
  f->release(f, 0);
}

// ---- round trips -------------------------------------------------------------

// Every word of an acyclic object with its type (and, for a transducer, the
// low bytes of its outputs after a '|').
std::map<std::string, uint32_t> language(FSOBJECT* f) {
  std::map<std::string, uint32_t> out;
  if (f->nb_states == 0) return out;
  uint32_t dim = f->spaceDim(f);
  std::function<void(uint32_t, std::string, std::string, int)> walk = [&](uint32_t s, std::string w, std::string o,
                                                                           int depth) {
    if (uint32_t t = f->stateType(f, s)) out[w + "|" + o] = t;
    if (depth > 16) abort();  // the source is acyclic and small: a longer path is a fault
    void* it = f->getTransX(f);
    std::vector<std::pair<std::pair<char, char>, uint32_t>> next;
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
      next.push_back({{(char)f->labelX(f, x, 0), dim > 1 ? (char)f->labelX(f, x, 1) : '\0'}, f->targetX(f, x)});
    f->freeTransX(f, it);
    for (auto& [l, t] : next) walk(t, w + l.first, dim > 1 ? o + l.second : o, depth + 1);
  };
  walk(0, "", "", 0);
  return out;
}

FSOBJECT* through_file(FSOBJECT* f) {
  vstream* out = p_fopen(kOut, "w");
  f->write(f, out);
  end_cookie_fs(out);
  p_fclose(out);
  vstream* vs = p_fopen(kOut, "r");
  FSOBJECT* g = read_fso(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  p_remove(kOut);
  if (g == nullptr) abort();  // a form written must read back
  return g;
}

void check_form(FSOBJECT* f, const std::map<std::string, uint32_t>& want, bool keep_type) {
  if (f == nullptr) abort();
  for (FSOBJECT* g : {f, through_file(f)}) {
    auto got = language(g);
    if (!keep_type)
      for (auto& [w, t] : got) t = t != 0;
    if (got != want) abort();
    g->release(g, 0);
  }
}

// The conversion into the byte-string form ends with its ERROR, caught
// here by the library's own handler.
void fatal_report(uint32_t kind, const char*);
void refused_lt113(TR_L143* t) {
  auto convert = [](void* arg) -> int {
    free_tr_lt113(tr_l143_to_tr_lt113((TR_L143*)arg), 0);
    return 0;
  };
  p_set_error_callback(nullptr);
  int rc = p_protected_call(convert, t);
  p_set_error_callback(fatal_report);
  if (rc != P_CAUGHT) abort();
}

void round_trip(const input& in) {
  const uint8_t* d = in.data + 1;
  size_t n = in.size - 1, at = 0;
  auto next = [&]() -> uint32_t { return at < n ? d[at++] : 0; };
  uint32_t states = 1 + next() % 10;
  AT_L13* a = init_atl13(16);
  TR_L143* t = init_tr_l143(16);
  for (uint32_t s = 0; s < states; s++) {
    add_state_atl13(a);
    add_state_trl143(t);
  }
  bool marked = false;  // an input the byte-string form reads as a marker
  while (at + 3 <= n) {
    uint32_t s = next() % states, label = 'a' + next() % 6, out = next();
    if (s + 1 >= states) continue;
    uint32_t target = s + 1 + out % (states - 1 - s);
    bool present = false;
    for (atl13_trans* x = a->states[s]->first; x != nullptr; x = x->next) present |= ATL13_LABEL(x) == label;
    if (present) continue;  // deterministic, so that every form keeps every path
    add_trans_atl13(a, s, label, target);
    uint32_t input = out >= 254 ? out : label;
    marked |= input >= 254;
    add_trans_tr_l143(t, s, input, out % 250 + 1, target);
  }
  for (uint32_t s = 0; s < states; s++) {
    uint32_t type = n > 0 && d[s % n] % 3 == 0 ? 1 + s * 37 % 300 : 0;
    a->states[s]->type = type;
    t->states[s]->type = type;
  }
  FSOBJECT* src = atl13_to_fso(a);
  auto want = language(src);
  auto want_bool = want;
  for (auto& [w, ty] : want_bool) ty = ty != 0;
  check_form(at_lt12_to_fso(atl13_to_at_lt12(a)), want, true);
  check_form(at_tab_l13_to_fso(atl13_to_at_tab_l13(a)), want, true);
  check_form(at_lt14_to_fso(fso_to_at_lt14(src)), want, true);
  check_form(at_lt44_to_fso(fso_to_at_lt44(src)), want, true);
  check_form(mul_hf_to_fso(fso_to_mul_hf_buff(src)), want, true);
  check_form(mul_dir_4_to_fso(fso_to_mul_dir_4(src, 0)), want, true);
  FSOBJECT* tsrc = tr_l143_to_fso(t);
  auto twant = language(tsrc);
  for (auto& [w, ty] : twant) ty = ty != 0;
  if (marked) refused_lt113(t);
  else check_form(tr_lt113_to_fso(tr_l143_to_tr_lt113(t)), twant, false);
  check_form(tr_lt114_to_fso(tr_l143_to_tr_lt114(t)), twant, false);
  tsrc->release(tsrc, 0);
  src->release(src, 0);
}

int run(void* arg) {
  const input& in = *(const input*)arg;
  if (in.size < 1) return 0;
  if (in.data[0] < 128) read_one(in);
  else round_trip(in);
  return 0;
}

// The conversions' progress lines go to the thread's standard error; a
// report of the round trip is a fault.
void fatal_report(uint32_t kind, const char*) {
  if (kind == P_ERROR || kind == P_MEMORY_LIMIT) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input in = {data, size};
  if (size > 0 && data[0] >= 128) p_set_error_callback(fatal_report);
  p_protected_call(run, &in);
  p_set_error_callback(nullptr);
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

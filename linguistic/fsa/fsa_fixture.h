// Test helpers of the automaton layer: protected calls around code that
// may throw, in-memory lists, and the language of an automaton as a sorted
// word list (walked here, independently of the library's own walks).
#ifndef PM_FSA_FIXTURE_H
#define PM_FSA_FIXTURE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "at_l13.h"
#include "p_error.h"
#include "report_capture.h"
#include "runtime_fixture.h"

// Runs fn as a protected call: 0 when it ran to its end, -302 when a
// report or a throw ended it.
inline int protect(const std::function<void()>& fn) {
  auto run = [](void* arg) -> int {
    (*(const std::function<void()>*)arg)();
    return 0;
  };
  return p_protected_call(run, (void*)&fn);
}

// The thread's standard error collected while alive.
class StderrText {
 public:
  StderrText() : start_(size()) {}
  std::string text() const {
    vstream* e = p_stderr();
    return std::string(e->file->data + start_, e->file->size - start_);
  }

 private:
  static uint32_t size() { return p_stderr()->file->size; }
  uint32_t start_;
};

// Every word of an acyclic AT_L13 with its terminal type, in byte order.
inline std::map<std::string, uint32_t> language(const AT_L13* a) {
  std::map<std::string, uint32_t> words;
  if (a->nb_states == 0) return words;
  std::function<void(uint32_t, std::string&)> walk = [&](uint32_t s, std::string& prefix) {
    if (a->states[s]->type != 0) words[prefix] = a->states[s]->type;
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
      prefix.push_back((char)ATL13_LABEL(t));
      walk(ATL13_TARGET(t), prefix);
      prefix.pop_back();
    }
  };
  std::string prefix;
  walk(0, prefix);
  return words;
}

// The states reachable from state 0.
inline uint32_t reachable_states(const AT_L13* a) {
  std::vector<uint8_t> seen(a->nb_states, 0);
  std::vector<uint32_t> queue{0};
  seen[0] = 1;
  for (size_t i = 0; i < queue.size(); i++)
    for (atl13_trans* t = a->states[queue[i]]->first; t != nullptr; t = t->next)
      if (!seen[ATL13_TARGET(t)]) {
        seen[ATL13_TARGET(t)] = 1;
        queue.push_back(ATL13_TARGET(t));
      }
  return (uint32_t)queue.size();
}

#include "fsobject.h"

// Every word of at most max_len bytes that a walk from state 0 accepts,
// with its type: a walk through the slots, as any caller of a lazy object
// makes it.
inline std::map<std::string, uint32_t> object_words(FSOBJECT* f, size_t max_len) {
  std::map<std::string, uint32_t> out;
  if (f->nb_states == 0) return out;
  void* it = f->getTransX(f);
  std::function<void(uint32_t, std::string&)> walk = [&](uint32_t s, std::string& w) {
    uint32_t t = f->stateType(f, s);
    if (t != 0) out[w] = t;
    if (w.size() == max_len) return;
    std::vector<std::pair<char, uint32_t>> next;
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
      next.emplace_back((char)f->labelX(f, x, 0), f->targetX(f, x));
    for (auto [c, u] : next) {
      w.push_back(c);
      walk(u, w);
      w.pop_back();
    }
  };
  std::string w;
  walk(0, w);
  f->freeTransX(f, it);
  return out;
}

// The byte automaton of the given words and their terminal types.
inline AT_L13* byte_dictionary(const std::map<std::string, uint32_t>& words) {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  for (const auto& [w, t] : words) add_path_atl13(a, 0, w.c_str(), t);
  return a;
}

// The transitions of state s of any object as "l0.l1>target " items, in
// the object's own order.
inline std::string transition_text(FSOBJECT* f, uint32_t s) {
  std::string out;
  uint32_t dim = f->spaceDim(f);
  void* it = f->getTransX(f);
  for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
    for (uint32_t t = 0; t < dim; t++) out += (t ? "." : "") + std::to_string(f->labelX(f, x, t));
    out += ">" + std::to_string(f->targetX(f, x)) + " ";
  }
  f->freeTransX(f, it);
  return out;
}

// A stream reading the given bytes from a file of the calling thread.
inline vstream* stream_of(const char* name, const std::string& bytes) {
  Runtime::put_file_for_tests(name, bytes);
  return p_fopen(name, "r");
}

#endif  // PM_FSA_FIXTURE_H

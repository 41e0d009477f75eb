// Shared by the regular-expression tests, fuzz target and benchmark: a
// generator of expressions in the subset both this library's language and
// PCRE2 read the same way (literals, classes, ".", "*", "+", "?", "|",
// groups and "{m,n}"), subjects over the bytes those expressions use, and
// PCRE2 as the anchored full-match peer.
#ifndef PM_REGEX_PEER_H
#define PM_REGEX_PEER_H

#include <stdint.h>

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <random>
#include <string>

#include "fsobject.h"

// An expression of the common subset; depth bounds the nesting of groups
// and alternations.
inline std::string generate_regex(std::mt19937& rng, int depth) {
  static const char* atoms[] = {"a", "b", "c", "[ab]", "[^a]", "[a-c]", ".", "\\-", "[b\\-]"};
  auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
  std::string out;
  int alternatives = depth > 0 && pick(4) == 0 ? 2 + pick(2) : 1;
  for (int a = 0; a < alternatives; a++) {
    if (a > 0) out += "|";
    int length = 1 + pick(3);
    for (int i = 0; i < length; i++) {
      if (depth > 0 && pick(5) == 0) out += "(?:" + generate_regex(rng, depth - 1) + ")";
      else out += atoms[pick(9)];
      switch (pick(8)) {
        case 0: out += "*"; break;
        case 1: out += "+"; break;
        case 2: out += "?"; break;
        case 3: {
          int m = pick(3), n = m + pick(3);
          out += "{" + std::to_string(m) + (pick(2) ? "," + std::to_string(n) : pick(2) ? std::string(",") : "") + "}";
          break;
        }
        default: break;
      }
    }
  }
  return out;
}

// A subject over the bytes the generated expressions name, and one more.
inline std::string generate_subject(std::mt19937& rng) {
  static const char bytes[] = "abcd-";
  std::string s;
  int n = (int)(rng() % 7);
  for (int i = 0; i < n; i++) s += bytes[rng() % 5];
  return s;
}

// PCRE2 compiled for an anchored full match of the whole subject.
class Pcre2Full {
 public:
  explicit Pcre2Full(const std::string& re, bool jit = false) {
    int err;
    PCRE2_SIZE off;
    code_ = pcre2_compile((PCRE2_SPTR)re.data(), re.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_DOTALL, &err,
                          &off, nullptr);
    if (code_ != nullptr && jit) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    if (code_ != nullptr) data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Pcre2Full() {
    if (data_ != nullptr) pcre2_match_data_free(data_);
    if (code_ != nullptr) pcre2_code_free(code_);
  }
  Pcre2Full(const Pcre2Full&) = delete;
  Pcre2Full& operator=(const Pcre2Full&) = delete;
  bool ok() const { return code_ != nullptr; }
  bool full_match(const std::string& s) const {
    return pcre2_match(code_, (PCRE2_SPTR)s.data(), s.size(), 0, 0, data_, nullptr) >= 0;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

// The deterministic walk of a byte automaton over s: 1 when it ends in a
// final state.
inline bool fso_accepts(FSOBJECT* f, const std::string& s) {
  void* it = f->getTransX(f);
  uint32_t q = 0;
  bool ok = f->nb_states > 0;
  for (size_t i = 0; ok && i < s.size(); i++) {
    void* t = f->firstLabelTransX(f, it, q, (uint8_t)s[i], 0);
    if (t == nullptr) ok = false;
    else q = f->targetX(f, t);
  }
  if (ok) ok = f->stateType(f, q) != 0;
  f->freeTransX(f, it);
  return ok;
}

// 1 when no state has two transitions on one label, nor one on the epsilon label 253.
inline bool fso_is_deterministic(FSOBJECT* f) {
  void* it = f->getTransX(f);
  bool ok = true;
  for (uint32_t q = 0; ok && q < f->nb_states; q++) {
    bool seen[256] = {};
    for (void* t = f->firstTransX(f, it, q); ok && t != nullptr; t = f->nextTransX(f, t)) {
      uint32_t l = f->labelX(f, t, 0);
      if (l >= 256 || l == 253 || seen[l]) ok = false;
      else seen[l] = true;
    }
  }
  f->freeTransX(f, it);
  return ok;
}

#endif  // PM_REGEX_PEER_H

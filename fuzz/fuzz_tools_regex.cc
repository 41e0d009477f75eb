// Fuzzes the rule compilers: the first byte picks the language and the rest
// is compiled as a regular expression, a lexer-rule text or a grammar-rule
// text (a grammar that parses is also built). Every expression that
// compiles must give a deterministic automaton; when it belongs to the
// subset PCRE2 reads the same way (literals, classes, ".", "*", "+", "?",
// "|", groups and "{m,n}") it must agree with PCRE2's anchored full match on
// generated subjects.
//
// Reports go to a callback that returns, so a failure ends the compilation
// the way a caller's own callback would have it. Repetition bounds are kept
// to one digit and expressions short, so that no input spends the run on a
// legitimately huge automaton.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

#include "p_error.h"
#include "p_file.h"
#include "regex_peer.h"
#include "rule_compilers.h"
#include "vqpm_speller.h"

namespace {

regex_compiler* compiler = nullptr;

void quiet(uint32_t, const char*) {}

// Bounds of one digit, and at most 48 bytes.
bool small_enough(const std::string& s) {
  if (s.size() > 48) return false;
  for (size_t i = 0; i + 1 < s.size(); i++)
    if (s[i] >= '0' && s[i] <= '9' && s[i + 1] >= '0' && s[i + 1] <= '9') return false;
  return true;
}

// The subset both languages read alike: no anchors, escapes, stored
// automata, POSIX classes or a "-" at either end of a class.
bool common_subset(const std::string& s) {
  static const char allowed[] = "abcd[]^-.*+?|(){},:0123456789";
  for (char c : s)
    if (strchr(allowed, c) == nullptr || c == 0) return false;
  if (s.find("-]") != std::string::npos || s.find("[-") != std::string::npos || s.find("[^-") != std::string::npos ||
      s.find("[:") != std::string::npos || s.find("(?$") != std::string::npos)
    return false;
  if (!s.empty() && (s[0] == '^' || s.back() == '$')) return false;
  // A "^" anywhere but first inside a class is an anchor to PCRE2.
  bool in_class = false;
  for (size_t i = 0; i < s.size(); i++) {
    if (!in_class && s[i] == '[') {
      in_class = true;
      if (i + 1 < s.size() && s[i + 1] == '^') i++;
      continue;
    }
    if (in_class && s[i] == ']') in_class = false;
    else if (!in_class && s[i] == '^') return false;
  }
  return true;
}

void check_regex(const std::string& text) {
  if (!small_enough(text)) return;
  FSOBJECT* f = compile_regex_fso(text.c_str(), nullptr, compiler);
  if (f == nullptr) return;
  if (!fso_is_deterministic(f)) abort();
  if (common_subset(text)) {
    Pcre2Full pc(text);
    if (pc.ok()) {
      std::mt19937 rng((uint32_t)text.size() * 2654435761u);
      for (int k = 0; k < 32; k++) {
        std::string s = generate_subject(rng);
        if (fso_accepts(f, s) != pc.full_match(s)) abort();
      }
    }
  }
  f->release(f, 0);
}

void check_lexer_rules(const std::string& text) {
  tlex_o* l = compile_tlex_text(text.c_str(), compiler);
  if (l == nullptr) return;
  tlex_token* t = init_tlex_token();
  start_tlex_token(t, text.c_str());
  for (int n = 0; n < 1000 && next_tlex_token(t, l); n++) {
  }
  free_tlex_token(t);
  free_tlex_o(l);
}

void check_grammar_rules(const std::string& text) {
  init_rule_compilers();
  ty_builder* b = init_ty_builder();
  reset_ty_builder(b);
  parse_state_o* ps = init_parse_state_o();
  uint32_t ok = lr_parse(b, text.c_str(), the_rule_compilers->rule_file_parser->parser, ps);
  free_parse_state_o(ps);
  if (ok && b->rule_count < 12) {
    build_lr_states(b);
    lr_parser* p = build_lr_parser(b);  // releases the builder
    free_lr_parser(p);
  } else {
    free_ty_builder(b);
  }
  release_rule_compilers();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int rc = vqpm_speller_subsystem_init();
  p_set_error_callback(quiet);
  init_rule_compilers();  // kept for the whole run
  compiler = init_regex_compiler();
  return rc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text((const char*)data + 1, size - 1);
  text = text.substr(0, strlen(text.c_str()));  // a C text ends at its first NUL
  switch (data[0] % 3) {
    case 0: check_regex(text); break;
    case 1: check_lexer_rules(text); break;
    default: check_grammar_rules(text); break;
  }
  return 0;
}

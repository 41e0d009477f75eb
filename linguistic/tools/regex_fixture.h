// Test fixture of the rule compilers: one reused regular-expression
// compiler between a start and a stop of the run time, and the helpers the
// tests read automata and trees with.
#ifndef PM_REGEX_FIXTURE_H
#define PM_REGEX_FIXTURE_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "regex_peer.h"
#include "report_capture.h"
#include "rule_compilers.h"
#include "runtime_fixture.h"

class RegexTest : public Runtime {
 protected:
  regex_compiler* compiler = nullptr;
  void SetUp() override {
    Runtime::SetUp();
    compiler = init_regex_compiler();
  }
  void TearDown() override {
    free_regex_compiler(compiler);
    Runtime::TearDown();
  }
  FSOBJECT* compile(const char* re) { return compile_regex_fso(re, nullptr, compiler); }
  std::string message() const { return compiler->state->message->text; }
  static void release(FSOBJECT* f) { f->release(f, 0); }
  static bool accepts(FSOBJECT* f, const std::string& s) { return fso_accepts(f, s); }
  static bool is_deterministic(FSOBJECT* f) { return fso_is_deterministic(f); }
  // The distinct terminal types of the automaton.
  static std::vector<uint32_t> final_types(FSOBJECT* f) {
    std::set<uint32_t> types;
    for (uint32_t q = 0; q < f->nb_states; q++)
      if (f->stateType(f, q) != 0) types.insert(f->stateType(f, q));
    return std::vector<uint32_t>(types.begin(), types.end());
  }
  // The printed tree of an expression.
  std::string tree_of(const char* re) {
    regex_o* r = get_regex_o(compiler);
    set_dstr(r->text, re);
    r->state = 1;
    std::string out;
    if (parse_regex_o(r, compiler)) {
      vstream* vs = p_fopen("tree.txt", "w");
      print_type_hier(vs, r->context->tree);
      p_fclose(vs);
      out = file_text("tree.txt");
    }
    put_regex_o(compiler, r);
    return out;
  }
};

#endif  // PM_REGEX_FIXTURE_H

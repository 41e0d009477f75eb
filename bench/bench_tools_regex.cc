// The rule compilers beside PCRE2 and RE2: compiling 1,000 generated
// expressions of the subset the three read alike with one reused compiler,
// full matches of 1,000,000 random strings against the compiled automata,
// and lr_parse of grammar-rule texts of 10,000 lines.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_rates.h"
#include "fsobject_isin.h"
#include "regex_peer.h"
#include "rule_compilers.h"
#include "vqpm_speller.h"

using vqbench::RateReporter;

namespace {

const size_t kExpressions = 1000;
const size_t kSubjects = 1000000;

const std::vector<std::string>& expressions() {
  static std::vector<std::string> list = [] {
    // The fixed seed gives the generator the same start in every run. The list is built once per
    // process, so all three compilers and all three matchers work on the same expressions.
    std::mt19937 rng(1000);
    std::vector<std::string> v;
    while (v.size() < kExpressions) v.push_back(generate_regex(rng, 2));
    return v;
  }();
  return list;
}

const std::vector<std::string>& subjects() {
  static std::vector<std::string> list = [] {
    // A generator apart from the one for the expressions, so changing the number of expressions
    // leaves the subjects as they are.
    std::mt19937 rng(7);
    std::vector<std::string> v;
    // Room for the full million is taken at once, so the strings are not moved about while the
    // list grows.
    v.reserve(kSubjects);
    while (v.size() < kSubjects) v.push_back(generate_subject(rng));
    return v;
  }();
  return list;
}

void BM_CompileRegexFso(benchmark::State& state) {
  regex_compiler* c = init_regex_compiler();
  for (auto _ : state) {
    for (const std::string& re : expressions()) {
      FSOBJECT* f = compile_regex_fso(re.c_str(), nullptr, c);
      if (f == nullptr) return state.SkipWithError("an expression did not compile");
      // The automaton is given back through its own release function before the next expression is
      // compiled, while the compiler c lives on. Releasing is thus part of the time, as the
      // destructors are in the two peers' benchmarks.
      f->release(f, 0);
    }
  }
  free_regex_compiler(c);
  state.SetItemsProcessed(state.iterations() * (int64_t)kExpressions);
}
BENCHMARK(BM_CompileRegexFso)->Unit(benchmark::kMillisecond)->UseRealTime();

// A concatenation of state.range(0) bytes: literals and two-byte classes
// in turn. Linear compiling keeps the time per byte alike at every size.
std::string concatenation(size_t bytes) {
  // sizeof counts the closing zero, hence the - 1 for the 7 bytes of the piece. Only whole pieces
  // are added, so no bracket is left open: for 65,536 bytes it makes 9,362 pieces or 65,534 bytes.
  static const char piece[] = "ab[cd]e";
  std::string re;
  while (re.size() + sizeof piece - 1 <= bytes) re += piece;
  return re;
}

void BM_CompileConcatenation(benchmark::State& state) {
  std::string re = concatenation((size_t)state.range(0));
  regex_compiler* c = init_regex_compiler();
  for (auto _ : state) {
    FSOBJECT* f = compile_regex_fso(re.c_str(), nullptr, c);
    if (f == nullptr) return state.SkipWithError("the concatenation did not compile");
    f->release(f, 0);
  }
  free_regex_compiler(c);
  // Uses the real length of the expression, which can be up to 6 bytes short of the size asked
  // for.
  state.SetBytesProcessed(state.iterations() * (int64_t)re.size());
}
// Each size in bytes becomes part of the reported name, as in
// BM_CompileConcatenation/65536/real_time; main builds the same names to find the rates.
BENCHMARK(BM_CompileConcatenation)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pcre2CompileJit(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& re : expressions()) {
      // The object is made and destroyed for every expression, so freeing the compiled code is
      // timed as well. Reading ok() through DoNotOptimize keeps the work from being removed.
      Pcre2Full p(re, true);
      benchmark::DoNotOptimize(p.ok());
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)kExpressions);
}
BENCHMARK(BM_Pcre2CompileJit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Re2Compile(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& re : expressions()) {
      // Latin1 makes RE2 treat each byte as one character instead of decoding UTF-8.
      RE2 r(re, RE2::Latin1);
      benchmark::DoNotOptimize(r.ok());
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)kExpressions);
}
BENCHMARK(BM_Re2Compile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each subject is matched against one expression, in turn.
void BM_IsinFso(benchmark::State& state) {
  regex_compiler* c = init_regex_compiler();
  std::vector<FSOBJECT*> autos;
  // All automata are compiled before the timed loop, so only matching is measured.
  for (const std::string& re : expressions()) autos.push_back(compile_regex_fso(re.c_str(), nullptr, c));
  // One buffer is lent to all calls, so no call pays for an allocation on this side.
  std::vector<uint32_t> buffer(1000);
  size_t hits = 0;
  for (auto _ : state) {
    const std::vector<std::string>& s = subjects();
    // Subject i meets expression i % 1,000, so each expression sees 1,000 of the million strings.
    // The two peers use the same pairing. The comparison binds tighter than +=, so each accepted
    // string adds 1.
    for (size_t i = 0; i < s.size(); i++) hits += isin_fso(s[i].c_str(), autos[i % autos.size()], 0, 0, buffer.data()) != FSO_NONE;
  }
  benchmark::DoNotOptimize(hits);
  for (FSOBJECT* f : autos) f->release(f, 0);
  free_regex_compiler(c);
  state.SetItemsProcessed(state.iterations() * (int64_t)kSubjects);
}
BENCHMARK(BM_IsinFso)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pcre2MatchJit(benchmark::State& state) {
  std::vector<std::unique_ptr<Pcre2Full>> codes;
  // Held by pointer, so the vector can grow without copying or moving the compiled objects; they
  // free themselves at the end of the benchmark.
  for (const std::string& re : expressions()) codes.emplace_back(new Pcre2Full(re, true));
  size_t hits = 0;
  for (auto _ : state) {
    const std::vector<std::string>& s = subjects();
    for (size_t i = 0; i < s.size(); i++) hits += codes[i % codes.size()]->full_match(s[i]);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * (int64_t)kSubjects);
}
BENCHMARK(BM_Pcre2MatchJit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Re2FullMatch(benchmark::State& state) {
  std::vector<std::unique_ptr<RE2>> codes;
  for (const std::string& re : expressions()) codes.emplace_back(new RE2(re, RE2::Latin1));
  size_t hits = 0;
  for (auto _ : state) {
    const std::vector<std::string>& s = subjects();
    // FullMatch has to cover the whole subject, not just find a match inside it, which is the
    // question the other two matchers are asked.
    for (size_t i = 0; i < s.size(); i++) hits += RE2::FullMatch(s[i], *codes[i % codes.size()]);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * (int64_t)kSubjects);
}
BENCHMARK(BM_Re2FullMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LrParseGrammarText(benchmark::State& state) {
  // One root line and 10,000 rules, which makes the 10,001 items counted below. The names repeat,
  // 97 on the left and 13 of the form moreN on the right, and every third rule has an action: i =
  // 3 gives "rule3 ::= left right more3 { action }".
  std::string text = "#ROOT ::= sentence\n";
  for (int i = 0; i < 10000; i++)
    text += "rule" + std::to_string(i % 97) + " ::= left right more" + std::to_string(i % 13) +
            (i % 3 == 0 ? " { action }\n" : "\n");
  // Must come before the loop, which reaches its parser through the_rule_compilers; the matching
  // release follows only after the last parse.
  init_rule_compilers();
  parse_state_o* ps = init_parse_state_o();
  for (auto _ : state) {
    // Every parse gets a new builder, whose making and freeing are timed, while the parse state ps
    // is made once and reused.
    ty_builder* b = init_ty_builder();
    reset_ty_builder(b);
    if (!lr_parse(b, text.c_str(), the_rule_compilers->rule_file_parser->parser, ps))
      return state.SkipWithError("the grammar text did not parse");
    free_ty_builder(b);
  }
  free_parse_state_o(ps);
  release_rule_compilers();
  state.SetItemsProcessed(state.iterations() * 10001);
}
BENCHMARK(BM_LrParseGrammarText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqpm_speller_subsystem_init();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  using vqbench::print_ratio;
  // The same rate of ours is set against two peers in turn, so its figure appears in two lines.
  // The names must match the registered ones, with /real_time for UseRealTime.
  print_ratio(reporter, "compile_regex_fso, expressions", "k/s", 1e3, "BM_CompileRegexFso/real_time",
              "BM_Pcre2CompileJit/real_time", "pcre2_compile + jit");
  print_ratio(reporter, "compile_regex_fso, expressions", "k/s", 1e3, "BM_CompileRegexFso/real_time",
              "BM_Re2Compile/real_time", "RE2");
  print_ratio(reporter, "isin_fso full match, strings", "M/s", 1e6, "BM_IsinFso/real_time",
              "BM_Pcre2MatchJit/real_time", "pcre2_match (JIT, anchored)");
  print_ratio(reporter, "isin_fso full match, strings", "M/s", 1e6, "BM_IsinFso/real_time",
              "BM_Re2FullMatch/real_time", "RE2::FullMatch");
  // Bytes per second at each size: equal rates mean linear time.
  for (int kb : {64, 256, 1024}) {
    // kb << 10 turns kilobytes into the byte count in the benchmark's name, 64 into 65536. The
    // rate is divided by 1 << 20, so a megabyte here is 1,048,576 bytes.
    auto c = reporter.rates.find("BM_CompileConcatenation/" + std::to_string(kb << 10) + "/real_time");
    if (c != reporter.rates.end())
      printf("%-34s %12.2f MB/s (%d KB)\n", "compile_regex_fso, concatenation", c->second / (1 << 20), kb);
  }
  auto lr = reporter.rates.find("BM_LrParseGrammarText/real_time");
  if (lr != reporter.rates.end()) printf("%-34s %12.1f k lines/s\n", "lr_parse, grammar-rule lines", lr->second / 1e3);
  vqpm_speller_subsystem_free();
  return 0;
}

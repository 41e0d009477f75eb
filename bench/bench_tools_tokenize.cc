// The tokenizers over 20 MB of American English words with punctuation,
// each against ICU's word BreakIterator on the same text in the same run:
// the rule-automaton tokenizer (words, numbers, punctuation), the grammar
// tokenizer (English settings with listed abbreviations), the default
// tokenizer and the compound tokenizer (the UTF-8 character set with 5,000
// stored two-word phrases). match_cl_matcher is timed on lines of that
// text and printed as phrase matches per second.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "at_dir_13.h"
#include "at_l13.h"
#include "aut_tokenizer.h"
#include "bench_icu_words.h"
#include "bench_rates.h"
#include "cl_matcher.h"
#include "classifier.h"
#include "gram_tokenizer.h"
#include "p_file.h"
#include "tokenizer_o.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

const size_t kTextBytes = 20u << 20;
const size_t kPhrases = 5000;
const size_t kLineBytes = 4096;
// Carries the result of BM_MatchClMatcher to main; it stays 0 when that benchmark does not run.
double phrase_matches_per_s = 0;

void put(const char* name, const std::string& bytes) {
  vstream* vs = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), vs);
  p_fclose(vs);
}

// The words with blanks, commas, full stops and a number now and then.
const std::string& text() {
  static std::string t = [] {
    std::string s;
    const auto& w = vqbench::word_list();
    // Leaves before the loop, which takes a modulo by the number of words.
    if (w.empty()) return s;
    static const char* const marks[] = {" ", " ", " ", ", ", ". ", " ", "; ", " 42 "};
    for (size_t i = 0; s.size() < kTextBytes; i++) {
      // The step of 7,919 breaks up the alphabetical order, so neighbours in the text are unlike
      // each other. In a list of 104,334 words i = 1 takes word 7,919 and i = 14 wraps round to
      // word 6,532. The two numbers share no factor, so every word comes up before one repeats.
      // phrase_matcher_5000 relies on this formula.
      s += w[(i * 7919) % w.size()];
      // The marks go round in eights: four plain blanks, a comma, a full stop, a semicolon and one
      // number for every eight words.
      s += marks[i % 8];
    }
    return s;
  }();
  return t;
}

bool have_words(benchmark::State& state) {
  if (!vqbench::word_list().empty()) return true;
  state.SkipWithError("the word list is missing (Debian package wamerican)");
  return false;
}

// The timed loop shared by the tokenizer benchmarks of this program. Each iteration walks the
// whole text from firstToken until nextToken gives null, with one token state for all passes. The
// state is freed here, while the tokenizer stays with the caller, who releases it.
void count_tokens(benchmark::State& state, tokenizer_o* t) {
  const std::string& seq = text();
  token_state* s = t->newTokenState(t);
  uint64_t tokens = 0;
  for (auto _ : state)
    for (token_state* k = t->firstToken(t, s, seq.c_str()); k != nullptr; k = t->nextToken(t, s, seq.c_str())) tokens++;
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(state.iterations() * seq.size());
  t->freeTokenState(t, s, 0);
}

tokenizer_o* rule_tokenizer() {
  // Each rule is an expression, a comma and a token number: words with apostrophes are 1, digits
  // 2, full stops 5 and the other marks 4. No rule covers the blank.
  put("rules.txt", "[A-Za-z']+,1\n[0-9]+,2\n[.]+,5\n[,;:!?]+,4\n");
  aut_tokenizer* a = read_aut_config(nullptr, "rules.txt");
  if (a == nullptr) return nullptr;
  // As _tkize stores it: the main automaton in the compressed form.
  if (a->main->type_id == T_AT_L13) {
    // The new form is made from the storage of the old automaton, so the old one is released only
    // after the conversion. If that gives null, the tokenizer goes on with the form it was read
    // in.
    AT_DIR_13* d = atl13_to_at_dir_13((AT_L13*)a->main->storage, 0, 1);
    if (d != nullptr) {
      FSOBJECT* f = at_dir_13_to_fso(d);
      // a becomes a holder of the new automaton, so the reference is counted here, except for
      // objects whose keep is set.
      if (f->keep == 0) f->ref_count++;
      a->main->release(a->main, 0);
      a->main = f;
    }
  }
  return aut_tokenizer_over(a);
}

// The grammar tokenizer of English settings: letters, the usual
// punctuation, digits, a few listed abbreviations and the A-Z case table.
tokenizer_o* grammar_tokenizer() {
  AT_L13* abbrev = init_atl13(64);
  // The state has to be there before the paths are added, since each of them starts from state 0.
  add_state_atl13(abbrev);
  for (const char* a : {"Mr.", "Mrs.", "Dr.", "St.", "etc.", "e.g.", "i.e."}) add_path_atl13(abbrev, 0, a, 5);
  // The settings below name the abbreviations by file, so the automaton is written out first and
  // the one in memory is no longer needed afterwards.
  vstream* vs = p_fopen("abbrev.bin", "wb");
  write_atl13(vs, abbrev);
  p_fclose(vs);
  free_atl13(abbrev);
  std::string cases = "CASE_STANDARD\n";
  // In ASCII a small letter lies 32 above its capital, so 'A' (65) gives 'a' (97) and the line
  // "Aa".
  for (char c = 'A'; c <= 'Z'; c++) cases += std::string(1, c) + (char)(c + 32) + "\n";
  put("case.txt", cases);
  put("gram.txt", "ALPHABETIC=[A-Za-z]\nSEPERATOR=[.,;:!?'()]\nDIGIT=[0-9]\nABREV=abbrev.bin\n"
                  "CASE_SEMANTIC=case.txt\nLANGUAGE=ENGLISH\n");
  vstream* settings = p_fopen("gram.txt", "r");
  // Reads the settings while the stream is open and refers to abbrev.bin and case.txt, so those
  // two files must already exist. A null result is passed on, and the benchmark reports it as
  // refused settings.
  gram_tokenizer* g = parse_gram_config(settings);
  p_fclose(settings);
  return g != nullptr ? gram_tokenizer_over(g) : nullptr;
}

// The phrase matcher over the UTF-8 character set with 5,000 two-word
// phrases of consecutive words of the text.
cl_matcher_o* phrase_matcher_5000() {
  const auto& w = vqbench::word_list();
  std::string phrases;
  for (size_t i = 0; i < kPhrases; i++) {
    // Uses the word formula of text() for the positions at and at + 1. As at is a multiple of 8,
    // the mark between the two words in the text is the first in the table, a plain blank. For i =
    // 1 and 104,334 words, the phrase joins words 63,352 and 71,271. A change to the formula or
    // the marks there has to be made here too.
    size_t at = i * 8;
    std::string key = w[(at * 7919) % w.size()] + "/" + w[((at + 1) * 7919) % w.size()];
    std::string safe;
    // Commas within the words are escaped, because a bare comma would end the key in the entry
    // line.
    for (char c : key) safe += c == ',' ? std::string("\\c") : std::string(1, c);
    phrases += safe + ",phrase " + std::to_string(i) + "\n";
  }
  put("phrases.ent", phrases);
  classifier_o* c = build_str_classifier("phrases.ent", 1);
  tokenizer_o* t = charset_tokenizer_over(init_utf8_charset());
  return init_cl_matcher(t, c, nullptr);
}

void BM_RuleAutomaton(benchmark::State& state) {
  if (!have_words(state)) return;
  tokenizer_o* t = rule_tokenizer();
  // Nothing has been counted yet and there is no tokenizer to release, so the benchmark can simply
  // stop.
  if (t == nullptr) {
    state.SkipWithError("the rule configuration did not compile");
    return;
  }
  count_tokens(state, t);
  t->release(t, 0);
}

void BM_GrammarTokenizer(benchmark::State& state) {
  if (!have_words(state)) return;
  tokenizer_o* t = grammar_tokenizer();
  if (t == nullptr) {
    state.SkipWithError("the grammar settings were refused");
    return;
  }
  count_tokens(state, t);
  t->release(t, 0);
}

void BM_DefaultTokenizer(benchmark::State& state) {
  if (!have_words(state)) return;
  tokenizer_o* t = init_default_tokenizer_o();
  count_tokens(state, t);
  t->release(t, 0);
}

void BM_CompoundTokenizer(benchmark::State& state) {
  if (!have_words(state)) return;
  tokenizer_o* t = init_compound_tokenizer_o();
  cl_matcher_o* m = phrase_matcher_5000();
  // The compound tokenizer gets its matcher by hand, before count_tokens asks it for a token
  // state. The reference is therefore counted by hand as well, and the benchmark releases only the
  // tokenizer.
  t->implementation = m;
  m->ref_count++;
  count_tokens(state, t);
  t->release(t, 0);
}

void BM_IcuWordBreak(benchmark::State& state) {
  if (!have_words(state)) return;
  vqbench::icu_word_break(state, text());
}

// match_cl_matcher over the text cut into lines of about 4 KB.
void BM_MatchClMatcher(benchmark::State& state) {
  if (!have_words(state)) return;
  cl_matcher_o* m = phrase_matcher_5000();
  const std::string& seq = text();
  std::vector<std::string> lines;
  // Cuts at every 4,096 bytes without regard to words, so a phrase lying across a cut is not
  // found. The 20 MB give 5,120 full lines, and substr shortens the last piece if some bytes are
  // left over.
  for (size_t at = 0; at < seq.size(); at += kLineBytes) lines.push_back(seq.substr(at, kLineBytes));
  iarr* words = init_iarr(1000);
  iarr* chars = init_iarr(1000);
  dstr* info = init_dstr(1000);
  uint64_t matches = 0;
  // The benchmark keeps its own clock because main prints matches per second, while the library's
  // rate for this run is in bytes. Cutting the lines is finished before the clock starts.
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const std::string& l : lines) matches += match_cl_matcher(words, chars, info, l.c_str(), 0, m);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (seconds > 0) phrase_matches_per_s = (double)matches / seconds;
  // kIsRate makes the library divide by its own measured time, which is CPU time without
  // UseRealTime. The figure for main uses the steady clock, so the two can differ a little.
  state.counters["matches/s"] = benchmark::Counter((double)matches, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * seq.size());
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);
  // Here the matcher is not handed to a tokenizer, so it is removed directly.
  rm_cl_matcher(m, 0);
}

BENCHMARK(BM_RuleAutomaton)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GrammarTokenizer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DefaultTokenizer)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration instead of three, and the name ends in iterations:1 accordingly; main asks for
// exactly that text.
BENCHMARK(BM_CompoundTokenizer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IcuWordBreak)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MatchClMatcher)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (vqpm_speller_subsystem_init() != 0) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\ntokenizers against ICU's word BreakIterator on the same 20 MB (ratio > 1: ours is faster)\n");
  // All four tokenizers are set against the same ICU rate, so their ratios can be compared with
  // one another as well.
  print_ratio(reporter, "rule-automaton tokenizer", "MB/s", 1e6, "BM_RuleAutomaton/iterations:3",
              "BM_IcuWordBreak/iterations:3", "ICU word BreakIterator");
  print_ratio(reporter, "grammar tokenizer", "MB/s", 1e6, "BM_GrammarTokenizer/iterations:3",
              "BM_IcuWordBreak/iterations:3", "ICU word BreakIterator");
  print_ratio(reporter, "default tokenizer", "MB/s", 1e6, "BM_DefaultTokenizer/iterations:3",
              "BM_IcuWordBreak/iterations:3", "ICU word BreakIterator");
  print_ratio(reporter, "compound tokenizer, 5,000 phrases", "MB/s", 1e6, "BM_CompoundTokenizer/iterations:1",
              "BM_IcuWordBreak/iterations:3", "ICU word BreakIterator");
  // Printed without a ratio, since the phrase matcher has no peer in this program.
  printf("%-34s %12.0f matches/s\n", "match_cl_matcher, 5,000 phrases", phrase_matches_per_s);
  vqpm_speller_subsystem_free();
  benchmark::Shutdown();
  return 0;
}

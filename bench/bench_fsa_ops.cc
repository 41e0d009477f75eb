// The automaton algorithms against peers written here and glibc, in the
// same run: subset determinization of 200 seeded random automata (200
// states, 20 labels) against a plain std::map subset construction;
// minimization of the results against Moore's refinement by signatures;
// lookups of the American English word list in the byte automaton and its
// compressed form against std::unordered_set and a sorted vector; and
// 10 MB conversions (Latin-1 to UTF-8, Shift-JIS to EUC-JP) against iconv.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "at_dir_13.h"
#include "bench_rates.h"
#include "encoding.h"
#include "fsobject_det.h"
#include "fsobject_gmnm.h"
#include "fsobject_isin.h"
#include "fsobject_prune.h"
#include "mul_l4.h"
#include "vqpm_speller.h"
#include "word_lists.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

/* ---- random automata ------------------------------------------------------ */

struct Edge {
  uint32_t from, label, to;
};
// The states are 0 to n - 1 with 0 as the start, and a state is final when its type is not 0.
// Several edges of one state may carry the same label, which is what gives the determinization its
// work.
struct Nfa {
  uint32_t n;
  std::vector<Edge> edges;
  std::vector<uint32_t> types;
};

// Mostly forward edges, so that the subset construction stays finite and
// modest; a few back edges make cycles.
const std::vector<Nfa>& nfas() {
  static std::vector<Nfa> list = [] {
    // The fixed seed makes the same 200 automata in every run, so the rates and the state totals
    // can be compared between runs.
    std::mt19937 rng(20057);
    std::vector<Nfa> out;
    for (int k = 0; k < 200; k++) {
      Nfa a{200, {}, std::vector<uint32_t>(200, 0)};
      for (uint32_t s = 0; s < a.n; s++) {
        for (int e = 0; e < 3; e++) {
          // Forward edges lead 1 to 6 states ahead: from state 10 to one of 11 to 16.
          uint32_t to = s + 1 + rng() % 6;
          // About one edge in 40 is redirected to a state from 0 to s, which may be s itself. The
          // s + 1 keeps the divisor above 0 for state 0.
          if (rng() % 40 == 0) to = rng() % (s + 1);
          // Targets beyond the last state are dropped, so states near the end have fewer edges;
          // state 199 can keep only redirected ones.
          if (to < a.n) a.edges.push_back({s, (uint32_t)(rng() % 20), to});
        }
        // There is a single nonzero type, so a subset with several final members never has to
        // choose between different types.
        if (rng() % 8 == 0) a.types[s] = 5;
      }
      out.push_back(a);
    }
    return out;
  }();
  return list;
}

// All states are added before the edges, so that their numbers match those of the Nfa and every
// edge finds both its ends. The caller releases the object.
FSOBJECT* as_fso(const Nfa& a) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(a.n + 1, 1));
  for (uint32_t s = 0; s < a.n; s++) f->addState(f);
  for (const Edge& e : a.edges) f->addTrans(f, e.from, &e.label, e.to);
  for (uint32_t s = 0; s < a.n; s++)
    if (a.types[s]) f->setStateType(f, s, a.types[s]);
  FSO_FLAG(f->props(f), 2) = 0;
  return f;
}

// The peer: the subset construction over std::map.
struct Dfa {
  // Indexed by state, in step with types. A label missing from a state's map means that there is
  // no transition.
  std::vector<std::map<uint32_t, uint32_t>> next;
  std::vector<uint32_t> types;
};

// Each subset of input states becomes one output state, numbered by its place in subsets, which
// also serves as the work queue. If state 0 has edges with label 3 to states 1 and 2, the subset
// {1, 2} is found under label 3 and becomes state 1, provided that no lower label came first.
Dfa peer_determinize(const Nfa& a) {
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> out(a.n);
  for (const Edge& e : a.edges) out[e.from].emplace_back(e.label, e.to);
  std::map<std::vector<uint32_t>, uint32_t> number;
  std::vector<std::vector<uint32_t>> subsets{{0}};
  number[{0}] = 0;
  Dfa d;
  for (size_t q = 0; q < subsets.size(); q++) {
    // All targets are gathered before any subset is added, because the push_back below may move
    // the storage that subsets[q] lies in.
    std::map<uint32_t, std::vector<uint32_t>> by_label;
    uint32_t type = 0;
    for (uint32_t m : subsets[q]) {
      if (type == 0) type = a.types[m];
      for (auto [l, t] : out[m]) by_label[l].push_back(t);
    }
    d.types.push_back(type);
    d.next.emplace_back();
    for (auto& [l, targets] : by_label) {
      // Sorting and removing repeats gives each set a single spelling: the targets 2, 1, 2 become
      // {1, 2}. Without it one set could be numbered twice and the result would have too many
      // states.
      std::sort(targets.begin(), targets.end());
      targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
      // emplace changes nothing if the subset is already known, and the iterator then gives its
      // earlier number. The number offered is the index at which a new subset is pushed next.
      auto [it, fresh] = number.emplace(targets, (uint32_t)subsets.size());
      if (fresh) subsets.push_back(targets);
      d.next[q][l] = it->second;
    }
  }
  return d;
}

// The peer's minimization: the states that reach a final state, then
// Moore's refinement by (class, label and target class) signatures until
// the class count stops growing; the count of classes.
uint32_t peer_minimize(const Dfa& d) {
  size_t n = d.types.size();
  std::vector<uint8_t> live(n, 0);
  // Being live spreads backwards along the transitions, so the passes repeat until one adds
  // nothing. With cycles a single pass in either direction might not be enough.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t s = 0; s < n; s++) {
      if (live[s]) continue;
      bool l = d.types[s] != 0;
      for (auto [label, t] : d.next[s]) l = l || live[t];
      if (l) live[s] = 1, grew = true;
    }
  }
  // If the start cannot reach a final state, nothing is accepted and the count is 0. Past this
  // line at least one state is live, so the first round below finds at least one class.
  if (n == 0 || !live[0]) return 0;
  std::vector<uint32_t> cls(n);
  // The first partition is by type, so states of different types are never merged.
  for (size_t s = 0; s < n; s++) cls[s] = d.types[s];
  size_t count = 0;
  for (;;) {
    std::map<std::vector<uint32_t>, uint32_t> sig;
    std::vector<uint32_t> next(n, 0);
    for (size_t s = 0; s < n; s++) {
      if (!live[s]) continue;
      // The key begins with the state's present class, so a round can split classes but never join
      // them.
      std::vector<uint32_t> key{cls[s]};
      // A transition into a dead state is left out, which makes it equal to having none. The map
      // lists labels in ascending order, so equal states build equal keys.
      for (auto [l, t] : d.next[s])
        if (live[t]) key.insert(key.end(), {l, cls[t]});
      next[s] = sig.emplace(key, (uint32_t)sig.size()).first->second;
    }
    cls.swap(next);
    // Since classes only split, an unchanged count means an unchanged partition. If the rounds
    // find 2, 5, 7 and 7 classes, the fourth one ends the loop with 7. Dead states hold a
    // meaningless 0 here, but their class is never read.
    if (sig.size() == count) return (uint32_t)count;
    count = sig.size();
  }
}

// Holds the results of the last BM_DetDefault iteration, which live_parts() takes up later.
// BM_DetDefault therefore has to be registered before BM_Gmnm.
std::vector<FSOBJECT*>& determinized() {
  static std::vector<FSOBJECT*> list;
  return list;
}

void BM_DetDefault(benchmark::State& state) {
  std::vector<FSOBJECT*> inputs;
  for (const Nfa& a : nfas()) inputs.push_back(as_fso(a));
  for (auto _ : state) {
    // The previous iteration's results are released here, inside the timing, so that the last set
    // survives the benchmark. The inputs are used again in every iteration and are released only
    // at the end.
    for (FSOBJECT* r : determinized()) r->release(r, 0);
    determinized().clear();
    for (FSOBJECT* in : inputs) determinized().push_back(det_default_fso(0, in, 1));
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)inputs.size());
  for (FSOBJECT* in : inputs) in->release(in, 0);
}
BENCHMARK(BM_DetDefault)->Unit(benchmark::kMillisecond);

// Keeps the automata of the last BM_PeerDeterminize iteration as the input of BM_PeerMinimize,
// which must run after it.
std::vector<Dfa>& peer_results() {
  static std::vector<Dfa> list;
  return list;
}

void BM_PeerDeterminize(benchmark::State& state) {
  for (auto _ : state) {
    peer_results().clear();
    for (const Nfa& a : nfas()) peer_results().push_back(peer_determinize(a));
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)nfas().size());
}
BENCHMARK(BM_PeerDeterminize)->Unit(benchmark::kMillisecond);

// A determinized automaton without its dead states, as the peer's
// minimization sees it.
FSOBJECT* pruned_copy(FSOBJECT* d) {
  FSOBJECT* pruned = new_empty_fso_like(d);
  // Scratch space for this one call. The pruned object goes to the caller, who still owns d as
  // well.
  iarr* marks = init_iarr(16);
  prune_fso(pruned, d, marks, 0);
  rm_iarr(marks);
  return pruned;
}

std::vector<FSOBJECT*>& live_parts() {
  // Taken from determinized() once, on the first call, so that call must come after BM_DetDefault
  // has finished. Results produced later are not seen.
  static std::vector<FSOBJECT*> list = [] {
    std::vector<FSOBJECT*> out;
    for (FSOBJECT* d : determinized()) out.push_back(pruned_copy(d));
    return out;
  }();
  return list;
}

void BM_Gmnm(benchmark::State& state) {
  for (auto _ : state) {
    // gmnm_fso works on the object it is given, so each iteration needs fresh copies. Copying and
    // releasing them are kept out of the time, and so is the pruning that the first call of
    // live_parts() does.
    state.PauseTiming();
    std::vector<FSOBJECT*> copies;
    for (FSOBJECT* d : live_parts()) {
      FSOBJECT* c = d->copyToBuff(d, nullptr);
      copies.push_back(c);
    }
    state.ResumeTiming();
    for (FSOBJECT* c : copies) gmnm_fso(c, nullptr, nullptr, nullptr);
    state.PauseTiming();
    for (FSOBJECT* c : copies) c->release(c, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)live_parts().size());
}
BENCHMARK(BM_Gmnm)->Unit(benchmark::kMillisecond);

uint32_t peer_minimal_total = 0;

void BM_PeerMinimize(benchmark::State& state) {
  for (auto _ : state) {
    // Summed locally and then stored, so that repeated iterations do not add up. main compares the
    // stored total with ours.
    uint32_t total = 0;
    for (const Dfa& d : peer_results()) total += peer_minimize(d);
    peer_minimal_total = total;
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)peer_results().size());
}
BENCHMARK(BM_PeerMinimize)->Unit(benchmark::kMillisecond);

/* ---- lookups -------------------------------------------------------------- */

const std::vector<std::string>& words() { return vqbench::word_list(); }

AT_L13* dictionary() {
  // Built once and shared by both dictionary lookups, so neither of them may free it.
  static AT_L13* a = [] {
    std::string list;
    for (const std::string& w : words()) list += w + "\n";
    vstream* out = p_fopen("bench words", "w");
    p_fwrite(list.data(), 1, list.size(), out);
    p_fclose(out);
    vstream* in = p_fopen("bench words", "r");
    vstream* saved = p_stderr();
    (void)saved;
    AT_L13* d = mk_dicnum_atl13(in, ',', 2);
    p_fclose(in);
    return d;
  }();
  return a;
}

template <typename Lookup>
void run_lookups(benchmark::State& state, Lookup lookup) {
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& w : words()) found += lookup(w);
  benchmark::DoNotOptimize(found);
  // Every probe is a listed word, so every lookup must succeed: 3 iterations over 1000 words must
  // count 3000 hits. A lookup that misses words would otherwise show up as a fast one.
  if (found != state.iterations() * words().size()) state.SkipWithError("a word was not found");
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}

void BM_IsinAtl13(benchmark::State& state) {
  FSOBJECT* f = atl13_to_fso(dictionary());
  run_lookups(state, [&](const std::string& w) { return isin_fso(w.c_str(), f, 0, 0, nullptr) != FSO_NONE; });
  // free_fso gives up only the wrapper, as the automaton belongs to dictionary(). The compressed
  // form in the next benchmark is its own object and is released whole.
  free_fso(&f);
}
BENCHMARK(BM_IsinAtl13)->Unit(benchmark::kMillisecond);

void BM_IsinAtDir13(benchmark::State& state) {
  FSOBJECT* f = at_dir_13_to_fso(atl13_to_at_dir_13(dictionary(), 0, 0));
  run_lookups(state, [&](const std::string& w) { return isin_fso(w.c_str(), f, 0, 0, nullptr) != FSO_NONE; });
  f->release(f, 0);
}
BENCHMARK(BM_IsinAtDir13)->Unit(benchmark::kMillisecond);

void BM_UnorderedSet(benchmark::State& state) {
  std::unordered_set<std::string> set(words().begin(), words().end());
  run_lookups(state, [&](const std::string& w) { return set.count(w) == 1; });
}
BENCHMARK(BM_UnorderedSet)->Unit(benchmark::kMillisecond);

void BM_SortedVector(benchmark::State& state) {
  std::vector<std::string> sorted(words().begin(), words().end());
  // std::binary_search needs the order that this sort makes; the order of the word list itself is
  // not relied on.
  std::sort(sorted.begin(), sorted.end());
  run_lookups(state, [&](const std::string& w) { return std::binary_search(sorted.begin(), sorted.end(), w); });
}
BENCHMARK(BM_SortedVector)->Unit(benchmark::kMillisecond);

/* ---- conversions ------------------------------------------------------------ */

const size_t kTextBytes = 10u << 20;

std::string latin1_text() {
  std::mt19937 rng(3);
  std::string t(kTextBytes, 'a');
  // About one byte in five lies between 0xC0 and 0xFB and takes two bytes in UTF-8; the rest are
  // ASCII letters. No byte is 0, which matters because convert_encoding gets the text as a C
  // string.
  for (char& c : t) c = (char)(rng() % 5 == 0 ? 0xC0 + rng() % 60 : 'a' + rng() % 26);
  return t;
}

std::string iconv_text(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  // The factor of 3 leaves room for the conversions used here, where one input byte gives at most
  // two. iconv lowers out_left as it writes, so the resize below cuts the string to the bytes
  // produced. If iconv stops at a character it cannot convert, the result holds only what came
  // before it.
  std::string out(text.size() * 3 + 16, '\0');
  char* in = (char*)text.data();
  size_t in_left = text.size(), out_left = out.size();
  char* o = out.data();
  iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// Shift-JIS characters of JIS X 0208 and the EUC-JP bytes of each, from iconv.
struct JisPairs {
  std::vector<std::pair<std::string, std::string>> sjis_euc;
};

const JisPairs& jis_pairs() {
  static JisPairs p = [] {
    JisPairs out;
    // Goes through the 94 by 94 grid of JIS X 0208. Setting the high bit of both numbers gives the
    // EUC-JP bytes: row 0x30 and column 0x21 become 0xB0 0xA1.
    for (uint32_t r = 0x21; r <= 0x7E; r++)
      for (uint32_t c = 0x21; c <= 0x7E; c++) {
        std::string euc{(char)(r | 0x80), (char)(c | 0x80)};
        std::string sj = iconv_text("SHIFT_JIS", "EUC-JP", euc);
        // Keeps a character only if it has two bytes in Shift-JIS and converts back to the same
        // EUC-JP bytes. Unassigned cells and one-way mappings drop out, so the table and iconv
        // have the same answer for every character in the text.
        if (sj.size() == 2 && iconv_text("EUC-JP", "SHIFT_JIS", sj) == euc) out.sjis_euc.emplace_back(sj, euc);
      }
    return out;
  }();
  return p;
}

encoding_tables* sjis_euc_tables() {
  encoding_tables* t = (encoding_tables*)p_calloc(sizeof(encoding_tables));
  two_level* m = (two_level*)p_calloc(sizeof(two_level));
  for (const auto& [sj, euc] : jis_pairs().sjis_euc) {
    uint8_t lead = (uint8_t)sj[0];
    // A row is made when its lead byte first occurs: 512 bytes hold one 16-bit entry for each of
    // the 256 trail bytes, all starting at 0.
    if (m->rows[lead] == nullptr) m->rows[lead] = (uint16_t*)p_calloc(512);
    // The two EUC-JP bytes are packed with the first one on top, so 0xB0 0xA1 is stored as 0xB0A1.
    // The casts keep bytes above 0x7F from being extended as negative numbers.
    m->rows[lead][(uint8_t)sj[1]] = (uint16_t)(((uint8_t)euc[0] << 8) | (uint8_t)euc[1]);
  }
  t->pairs[PAIR_SJIS_EUC].main = m;
  return t;
}

std::string sjis_text() {
  std::mt19937 rng(4);
  const auto& pairs = jis_pairs().sjis_euc;
  std::string t;
  // Characters are added whole, so the text may run one byte past kTextBytes but never ends inside
  // a character. The rates use the real size of the text.
  while (t.size() < kTextBytes) {
    if (rng() % 4 == 0) t += (char)('a' + rng() % 26);
    else t += pairs[rng() % pairs.size()].first;
  }
  return t;
}

void BM_Latin1ToUtf8(benchmark::State& state) {
  std::string text = latin1_text();
  dstr* out = init_dstr(16);
  for (auto _ : state) convert_encoding(out, text.c_str(), ENC_UTF8, ENC_LATIN1, nullptr);
  // The last output is compared after the timed loop. out is used again for every conversion, so
  // the comparison also relies on each call replacing the earlier text.
  if (std::string(out->text, out->length) != iconv_text("UTF-8", "ISO-8859-1", text)) state.SkipWithError("output differs from iconv");
  rm_dstr(out);
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Latin1ToUtf8)->Unit(benchmark::kMillisecond);

void BM_IconvLatin1ToUtf8(benchmark::State& state) {
  std::string text = latin1_text();
  // Opening and closing the converter and allocating the output are part of each timed iteration
  // on this side.
  for (auto _ : state) benchmark::DoNotOptimize(iconv_text("UTF-8", "ISO-8859-1", text));
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_IconvLatin1ToUtf8)->Unit(benchmark::kMillisecond);

void BM_SjisToEuc(benchmark::State& state) {
  std::string text = sjis_text();
  // The tables are made through iconv before the loop, so only the conversion is timed. They are
  // freed after the comparison.
  encoding_tables* t = sjis_euc_tables();
  dstr* out = init_dstr(16);
  for (auto _ : state) convert_encoding(out, text.c_str(), ENC_EUC_JP, ENC_SJIS, t);
  if (std::string(out->text, out->length) != iconv_text("EUC-JP", "SHIFT_JIS", text)) state.SkipWithError("output differs from iconv");
  rm_dstr(out);
  rm_encoding_tables(t);
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_SjisToEuc)->Unit(benchmark::kMillisecond);

void BM_IconvSjisToEuc(benchmark::State& state) {
  std::string text = sjis_text();
  for (auto _ : state) benchmark::DoNotOptimize(iconv_text("EUC-JP", "SHIFT_JIS", text));
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_IconvSjisToEuc)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqpm_speller_subsystem_init();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "det_default_fso, automata", "/s", 1, "BM_DetDefault", "BM_PeerDeterminize",
              "std::map subset construction");
  print_ratio(reporter, "gmnm_fso, automata", "/s", 1, "BM_Gmnm", "BM_PeerMinimize", "Moore refinement");
  print_ratio(reporter, "isin_fso AT_L13, words", "k/s", 1e3, "BM_IsinAtl13", "BM_UnorderedSet",
              "std::unordered_set");
  print_ratio(reporter, "isin_fso AT_L13, words", "k/s", 1e3, "BM_IsinAtl13", "BM_SortedVector", "sorted vector");
  print_ratio(reporter, "isin_fso AT_DIR_13, words", "k/s", 1e3, "BM_IsinAtDir13", "BM_UnorderedSet",
              "std::unordered_set");
  print_ratio(reporter, "isin_fso AT_DIR_13, words", "k/s", 1e3, "BM_IsinAtDir13", "BM_SortedVector",
              "sorted vector");
  print_ratio(reporter, "Latin-1 to UTF-8", "MB/s", 1e6, "BM_Latin1ToUtf8", "BM_IconvLatin1ToUtf8", "glibc iconv");
  print_ratio(reporter, "Shift-JIS to EUC-JP", "MB/s", 1e6, "BM_SjisToEuc", "BM_IconvSjisToEuc", "glibc iconv");
  // The minimal automata of both sides must have as many states.
  uint32_t ours = 0;
  for (FSOBJECT* d : live_parts()) {
    // The minimization works on a copy, so live_parts() keeps its automata. The result is pruned
    // before counting, because the peer's total covers live states only.
    FSOBJECT* c = d->copyToBuff(d, nullptr);
    gmnm_fso(c, nullptr, nullptr, nullptr);
    FSOBJECT* pruned = pruned_copy(c);
    ours += pruned->nb_states;
    pruned->release(pruned, 0);
    c->release(c, 0);
  }
  printf("minimal states over the 200 automata: ours %u, peer %u%s\n", ours, peer_minimal_total,
         ours == peer_minimal_total ? "" : "  -- the state counts differ");
  vqpm_speller_subsystem_free();
  return 0;
}

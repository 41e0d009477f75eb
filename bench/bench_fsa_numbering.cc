// The numbering transducer of the American English word list against
// marisa-trie in the same run: word to number (TR_L143 and its direct-access
// form TR_D143, against marisa's lookup), number to word (against
// reverse_lookup), and the build of both. Also the incremental builder on
// the sorted list against the chunked one and against OpenFst's Minimize of
// the list's trie, and the dictionary alphabet's lookups against a hash map.
// Each rate is printed with its ratio to the peer; the answers are checked
// against each other once before timing.
#include <benchmark/benchmark.h>
#include <fst/fstlib.h>
#include <marisa.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "alp_dic_d143.h"
#include "at_l13.h"
#include "at_l44_dic.h"
#include "bench_rates.h"
#include "pool_set.h"
#include "tr_d143.h"
#include "tr_l143.h"
#include "vqpm_speller.h"
#include "word_lists.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

// The words byte-sorted without repeats, as the numbering gives them.
const std::vector<std::string>& words() {
  // Built on the first call and kept for the whole run. The position of a word in this vector is
  // the number the transducer must give it, so the sort and the removal of repeats are part of
  // what answers_agree checks, not a convenience.
  static std::vector<std::string> w = [] {
    std::vector<std::string> v = vqbench::word_list();
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  return w;
}

// The suffix goes between the word and its newline: with ",4" the word "cat" becomes the line
// "cat,4", the form BM_IncrementalSorted feeds to its builder.
std::string as_list(const char* suffix) {
  std::string list;
  for (const auto& w : words()) list += w + suffix + "\n";
  return list;
}

void put_file(const char* name, const std::string& bytes) {
  vstream* w = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), w);
  p_fclose(w);
}

// Empties the error stream after a build, so that repeated builds do not make it grow.
void quiet() {
  vstream* err = p_stderr();
  err->pos = err->file->size = 0;  // the builders' progress dots
}

// Ours: the checking dictionary, its numbering transducer, the direct form.
struct Numbering {
  // The direct form is derived from the transducer, but each is freed by its own call.
  TR_L143* t = nullptr;
  TR_D143* d = nullptr;
};

// The list passes through a stored file into the minimal automaton, then into the transducer and
// last into the direct form. The automaton is needed only until the transducer is filled and is
// freed here. The caller owns both forms in the result.
Numbering build_numbering(const std::string& list) {
  put_file("numbering list", list);
  vstream* vs = p_fopen("numbering list", "r");
  AT_L13* a = mk_dicnum_atl13(vs, ',', 2);
  p_fclose(vs);
  FSO_FLAG(a->props, 7) = 1;  // acyclic: the path counts are finite
  Numbering n;
  n.t = init_tr_l143(a->nb_states);
  atl13_to_tr_l143(n.t, a);
  free_atl13(a);
  n.d = tr_l143_to_tr_d143(n.t, 0, 0);
  quiet();
  return n;
}

// Meant for a Numbering that its caller built. The shared one from numbering() must not come here,
// because dictionary_alphabet() takes over its transducer.
void free_numbering(Numbering& n) {
  free_tr_d143(n.d);
  free_tr_l143(n.t, 0);
}

// One shared instance, built on the first call. answers_agree makes that call before the timing
// when there are words, so the benchmarks find it ready.
Numbering& numbering() {
  static Numbering n = build_numbering(as_list(""));
  return n;
}

// Filled on the first call, since a marisa trie is built in place. BM_MarisaLookup calls this
// inside its timed loop; once the trie exists, that costs little more than testing the flag.
marisa::Trie& trie() {
  static marisa::Trie t;
  static bool built = false;
  if (!built) {
    marisa::Keyset keys;
    for (const auto& w : words()) keys.push_back(w.c_str(), w.size());
    t.build(keys);
    built = true;
  }
  return t;
}

// When this returns true the benchmark is already marked as skipped, and the caller must return
// without entering its timing loop.
bool missing(benchmark::State& state) {
  if (!words().empty()) return false;
  state.SkipWithError("the word list is missing (Debian package wamerican)");
  return true;
}

void BM_WordToNumberTrL143(benchmark::State& state) {
  if (missing(state)) return;
  TR_L143* t = numbering().t;
  // The numbers are summed only to keep the calls from being optimized away. One iteration goes
  // through the whole list, so the item count is iterations times words.
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) sum += str_to_num_tr_l143(w.c_str(), t);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_WordToNumberTrL143)->Unit(benchmark::kMillisecond);

void BM_WordToNumberTrD143(benchmark::State& state) {
  if (missing(state)) return;
  TR_D143* d = numbering().d;
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) sum += isin_num_tr_d143(nullptr, w.c_str(), d);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_WordToNumberTrD143)->Unit(benchmark::kMillisecond);

void BM_MarisaLookup(benchmark::State& state) {
  if (missing(state)) return;
  marisa::Agent agent;
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) {
      agent.set_query(w.c_str(), w.size());
      // marisa numbers its keys in an order of its own, so this sum is not comparable with the
      // sums of the transducers.
      if (trie().lookup(agent)) sum += agent.key().id();
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_MarisaLookup)->Unit(benchmark::kMillisecond);

void BM_NumberToWordTrL143(benchmark::State& state) {
  if (missing(state)) return;
  TR_L143* t = numbering().t;
  // One buffer is handed to every call and freed after the loop, so allocating it is not part of
  // the measured work.
  dstr* out = init_dstr(64);
  uint64_t sum = 0;
  uint32_t n = (uint32_t)words().size();
  for (auto _ : state)
    for (uint32_t i = 0; i < n; i++) {
      const char* w = num_to_str_tr_l143(out, i, t);
      // Reading the first byte makes use of the word. The cast keeps a byte above 0x7F from being
      // added as a negative number.
      sum += w != nullptr ? (uint8_t)w[0] : 0;
    }
  benchmark::DoNotOptimize(sum);
  rm_dstr(out);
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_NumberToWordTrL143)->Unit(benchmark::kMillisecond);

void BM_MarisaReverseLookup(benchmark::State& state) {
  if (missing(state)) return;
  marisa::Agent agent;
  uint64_t sum = 0;
  // The ids run from 0 to size() - 1 without gaps, so the loop asks only for numbers the trie
  // holds.
  size_t n = trie().size();
  for (auto _ : state)
    for (size_t i = 0; i < n; i++) {
      agent.set_query(i);
      trie().reverse_lookup(agent);
      // The key comes as a pointer and a length without a closing NUL, so only its first byte is
      // read here and it must not be used as a C string.
      sum += (uint8_t)agent.key().ptr()[0];
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_MarisaReverseLookup)->Unit(benchmark::kMillisecond);

void BM_BuildNumbering(benchmark::State& state) {
  if (missing(state)) return;
  // The text of the list is made once outside the timing. Storing it, reading it back, building
  // all stages and freeing them are timed.
  std::string list = as_list("");
  for (auto _ : state) {
    Numbering n = build_numbering(list);
    free_numbering(n);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_BuildNumbering)->Unit(benchmark::kMillisecond);

void BM_BuildMarisa(benchmark::State& state) {
  if (missing(state)) return;
  for (auto _ : state) {
    // Filling the keyset is timed as well, as the counterpart of reading the list on our side.
    marisa::Keyset keys;
    for (const auto& w : words()) keys.push_back(w.c_str(), w.size());
    marisa::Trie t;
    t.build(keys);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_BuildMarisa)->Unit(benchmark::kMillisecond);

void BM_IncrementalSorted(benchmark::State& state) {
  if (missing(state)) return;
  // The builder opens its input by name, so the file has to be stored before the loop. It is
  // written once and read in every iteration.
  put_file("incmin list", as_list(",4"));
  for (auto _ : state) {
    FSOBJECT* f = mk_incmin_fso("incmin list", 0);
    f->release(f, 0);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_IncrementalSorted)->Unit(benchmark::kMillisecond);

void BM_ChunkedSorted(benchmark::State& state) {
  if (missing(state)) return;
  put_file("chunked list", as_list(""));
  for (auto _ : state) {
    // The stream is used up by each build, so every iteration opens the file again. The file
    // itself is written once, unlike in build_numbering, which stores it each time.
    vstream* vs = p_fopen("chunked list", "r");
    AT_L13* a = mk_dicnum_atl13(vs, ',', 2);
    p_fclose(vs);
    free_atl13(a);
    quiet();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_ChunkedSorted)->Unit(benchmark::kMillisecond);

// The peer of the incremental builder: the list's trie as an OpenFst
// acceptor (labels are bytes + 1, since 0 is its epsilon), minimized.
void BM_OpenFstTrieMinimize(benchmark::State& state) {
  if (missing(state)) return;
  for (auto _ : state) {
    fst::StdVectorFst f;
    f.AddState();
    f.SetStart(0);
    for (const auto& w : words()) {
      int s = 0;
      for (unsigned char c : w) {
        // -1 stands for no arc with this label. The label is computed as an int, so byte 255
        // becomes 256 and does not wrap to 0, the epsilon.
        int next = -1;
        for (fst::ArcIterator<fst::StdVectorFst> it(f, s); !it.Done(); it.Next())
          if (it.Value().ilabel == c + 1) next = it.Value().nextstate;
        if (next < 0) {
          // A new state is made only where the path leaves the trie. "cat" needs 4 states with the
          // start, "car" then adds just one, and minimization merges the two ends, which leaves 4.
          next = f.AddState();
          f.AddArc(s, fst::StdArc(c + 1, c + 1, fst::TropicalWeight::One(), next));
        }
        s = next;
      }
      f.SetFinal(s, fst::TropicalWeight::One());
    }
    // The search for an existing arc leaves at most one arc per label in each state, so the
    // acceptor is deterministic when it gets here.
    fst::Minimize(&f);
    benchmark::DoNotOptimize(f.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_OpenFstTrieMinimize)->Unit(benchmark::kMillisecond);

// The dictionary alphabet over the numbering transducer as a counted
// automaton, looked up with and without a pool set, against a hash map of
// the same words.
alph_o* dictionary_alphabet() {
  // Made on the first call, which hands the shared transducer over to the alphabet. numbering().t
  // stays usable until the alphabet is released, and nothing else may free it.
  static alph_o* a = [] {
    FSOBJECT* f = tr_l143_to_fso(numbering().t);  // the dictionary holds its only reference
    return init_alph_o_from_dic_d143(init_alp_dic_d143_fso(f));
  }();
  return a;
}

const std::unordered_map<std::string, uint32_t>& word_map() {
  static std::unordered_map<std::string, uint32_t> m = [] {
    std::unordered_map<std::string, uint32_t> w;
    // The alphabet's numbers start at 1 where the transducer's start at 0, so the map stores i + 1
    // to answer like the alphabet.
    for (uint32_t i = 0; i < words().size(); i++) w.emplace(words()[i], i + 1);
    return w;
  }();
  return m;
}

void BM_DicGetNum(benchmark::State& state) {
  if (missing(state)) return;
  alph_o* a = dictionary_alphabet();
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) sum += a->ops.getNum(a, w.c_str());
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_DicGetNum)->Unit(benchmark::kMillisecond);

void BM_DicFindNum(benchmark::State& state) {
  if (missing(state)) return;
  alph_o* a = dictionary_alphabet();
  uint64_t sum = 0;
  // The null last argument is the lookup without a pool set; the next benchmark does the same work
  // with one.
  for (auto _ : state)
    for (const auto& w : words()) sum += a->ops.findNum(a, w.c_str(), nullptr);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_DicFindNum)->Unit(benchmark::kMillisecond);

void BM_DicFindNumPoolSet(benchmark::State& state) {
  if (missing(state)) return;
  alph_o* a = dictionary_alphabet();
  // One pool set serves all lookups of the run and is made and freed outside the timing.
  pool_set* ps = init_pool_set();
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) sum += a->ops.findNum(a, w.c_str(), ps);
  benchmark::DoNotOptimize(sum);
  rm_pool_set(ps);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_DicFindNumPoolSet)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFind(benchmark::State& state) {
  if (missing(state)) return;
  const auto& m = word_map();
  uint64_t sum = 0;
  for (auto _ : state)
    for (const auto& w : words()) sum += m.find(w)->second;
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);

// Both sides answer alike before anything is timed: every word's number
// through both forms, and the number's word back.
bool answers_agree() {
  // With no words there is nothing to compare, so this counts as agreement and main still exits
  // with 0.
  if (words().empty()) return true;
  dstr* out = init_dstr(64);
  bool ok = true;
  // The loop stops at the first word on which the two sides differ.
  for (uint32_t i = 0; i < words().size() && ok; i++) {
    const std::string& w = words()[i];
    // The number must be the word's position in the sorted list. The third word has i = 2, so both
    // transducer forms must answer 2, while the alphabet and the map must answer 3.
    ok = str_to_num_tr_l143(w.c_str(), numbering().t) == i && isin_num_tr_d143(nullptr, w.c_str(), numbering().d) == i;
    const char* back = num_to_str_tr_l143(out, i, numbering().t);
    // The null test has to come first, because a std::string must not be compared with a null
    // pointer.
    ok = ok && back != nullptr && w == back;
    marisa::Agent agent;
    agent.set_query(w.c_str(), w.size());
    // Only the presence of the word is checked, since marisa's ids do not follow the sorted order.
    ok = ok && trie().lookup(agent);
    alph_o* a = dictionary_alphabet();
    pool_set* ps = init_pool_set();
    ok = ok && a->ops.findNum(a, w.c_str(), nullptr) == i + 1 && a->ops.findNum(a, w.c_str(), ps) == i + 1 &&
         word_map().at(w) == i + 1;
    rm_pool_set(ps);
  }
  rm_dstr(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqpm_speller_subsystem_init();
  // Besides checking the answers, this builds the shared transducers, trie, alphabet and map, so
  // their construction stays out of the timed loops.
  bool agree = answers_agree();
  /* A check alone (VQ_BENCH_CHECK) times nothing, but frees all as a run
  ** does. */
  if (!vqbench::check_only()) {
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, "word to number, TR_L143", "k/s", 1e3, "BM_WordToNumberTrL143", "BM_MarisaLookup",
                "marisa lookup");
    print_ratio(reporter, "word to number, TR_D143", "k/s", 1e3, "BM_WordToNumberTrD143", "BM_MarisaLookup",
                "marisa lookup");
    print_ratio(reporter, "number to word, TR_L143", "k/s", 1e3, "BM_NumberToWordTrL143", "BM_MarisaReverseLookup",
                "marisa reverse_lookup");
    print_ratio(reporter, "build: dictionary, TR_L143, TR_D143", "k/s", 1e3, "BM_BuildNumbering", "BM_BuildMarisa",
                "marisa build");
    print_ratio(reporter, "mk_incmin_fso, sorted words", "k/s", 1e3, "BM_IncrementalSorted", "BM_ChunkedSorted",
                "mk_dicnum_atl13");
    print_ratio(reporter, "mk_incmin_fso, sorted words", "k/s", 1e3, "BM_IncrementalSorted", "BM_OpenFstTrieMinimize",
                "OpenFst trie + Minimize");
    print_ratio(reporter, "alp_dic_d143 getNum", "k/s", 1e3, "BM_DicGetNum", "BM_UnorderedMapFind",
                "std::unordered_map find");
    print_ratio(reporter, "alp_dic_d143 findNum", "k/s", 1e3, "BM_DicFindNum", "BM_UnorderedMapFind",
                "std::unordered_map find");
    print_ratio(reporter, "alp_dic_d143 findNum, pool set", "k/s", 1e3, "BM_DicFindNumPoolSet", "BM_UnorderedMapFind",
                "std::unordered_map find");
  }
  printf("answers: %s over %zu words\n", agree ? "every number and word agree" : "-- THE ANSWERS DIFFER",
         words().size());
  // The dictionary alphabet holds the only reference to the numbering
  // transducer: its release frees it, and the direct form goes alone.
  dictionary_alphabet()->ops.release(dictionary_alphabet(), 0);
  free_tr_d143(numbering().d);
  vqpm_speller_subsystem_free();
  // A disagreement shows in the exit status as well as in the printed line, so a check run can be
  // judged by its status.
  return agree ? 0 : 1;
}

// The read-only forms of the American English word list: the stored bytes
// of the compressed, table and Huffman-coded forms of its minimal
// automaton and of the slot-array and direct-access forms of its numbering
// transducer, beside a marisa-trie of the same words and OpenFst's const and
// compact acceptors of the same automaton; then lookups per second of every
// form against marisa-trie's lookup in the same run, with the ratios.
#include <benchmark/benchmark.h>
#include <fst/compact-fst.h>
#include <fst/const-fst.h>
#include <fst/vector-fst.h>
#include <marisa.h>
#include <stdio.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "at_dir_13.h"
#include "at_tab_l13.h"
#include "bench_rates.h"
#include "fsobject_isin.h"
#include "mul_hf.h"
#include "tr_d143.h"
#include "tr_l143.h"
#include "tr_lt113.h"
#include "vqpm_speller.h"
#include "word_lists.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

// Filled once by build() and then shared by the size table and all the benchmarks. The automaton
// in minimal is the source of dir, tab, hf and numbering; numbering in turn is the source of lt114
// and d143.
struct Forms {
  std::vector<std::string> words;  // byte order, distinct
  std::vector<std::string> probes; // the words, shuffled
  AT_L13* minimal = nullptr;
  FSOBJECT* dir = nullptr;
  AT_TAB_L13* tab = nullptr;
  FSOBJECT* hf = nullptr;
  TR_L143* numbering = nullptr;
  FSOBJECT* lt114 = nullptr;
  TR_D143* d143 = nullptr;
  marisa::Trie trie;
};

// Null until build() has run. The benchmarks use it unchecked, so main must call build() before it
// runs them.
Forms* forms = nullptr;

vstream* list_stream(const std::string& list) {
  vstream* w = p_fopen("bench list", "w");
  p_fwrite(list.data(), 1, list.size(), w);
  p_fclose(w);
  return p_fopen("bench list", "r");
}

// Bytes of what write puts into a file.
size_t written_size(void (*write)(vstream*, void*), void* object) {
  // The size is read from the stream's file after end_cookie_fs has finished the output but before
  // p_fclose gives up the stream. The file is then removed, so nothing is left of it for the next
  // object.
  vstream* vs = p_fopen("bench size", "w");
  write(vs, object);
  end_cookie_fs(vs);
  size_t n = vs->file->size;
  p_fclose(vs);
  p_remove("bench size");
  return n;
}

void build() {
  forms = new Forms;
  forms->words = vqbench::word_list();
  // std::string compares its characters as unsigned bytes, which gives byte order. The sort has to
  // come before std::unique, which drops only neighbouring repeats.
  std::sort(forms->words.begin(), forms->words.end());
  forms->words.erase(std::unique(forms->words.begin(), forms->words.end()), forms->words.end());
  forms->probes = forms->words;
  // The fixed seed gives the same probe order in every run. Shuffling keeps successive lookups
  // from walking through neighbouring words that share long prefixes.
  std::mt19937 rng(104334);
  std::shuffle(forms->probes.begin(), forms->probes.end(), rng);
  std::string list;
  for (const auto& w : forms->words) list += w + "\n";
  vstream* in = list_stream(list);
  forms->minimal = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  // Property 7 marks the automaton as acyclic, which holds for any finite word list. It is set
  // before the conversions below, which work from this automaton.
  FSO_FLAG(forms->minimal->props, 7) = 1;
  forms->dir = at_dir_13_to_fso(atl13_to_at_dir_13(forms->minimal, 0, 0));
  forms->tab = atl13_to_at_tab_l13(forms->minimal);
  FSOBJECT* src = atl13_to_fso(forms->minimal);
  forms->hf = mul_hf_to_fso(fso_to_mul_hf_buff(src));
  free_fso(&src);  // the wrapper only: the automaton stays in forms
  forms->numbering = init_tr_l143(0);
  // The transducer must be filled before the next two lines, which derive both of its read-only
  // forms from it.
  atl13_to_tr_l143(forms->numbering, forms->minimal);
  forms->lt114 = tr_lt114_to_fso(tr_l143_to_tr_lt114(forms->numbering));
  forms->d143 = tr_l143_to_tr_d143(forms->numbering, 0, 0);
  marisa::Keyset keys;
  for (const auto& w : forms->words) keys.push_back(w.c_str(), w.size());
  forms->trie.build(keys);
}

// OpenFst's acceptor of the minimal automaton: one arc per transition,
// labels the bytes plus one (0 is OpenFst's epsilon).
fst::StdVectorFst openfst_acceptor(const AT_L13* a) {
  fst::StdVectorFst f;
  // All states are added before any arc, so OpenFst's state numbers equal ours and an arc can
  // point to a state with a higher number.
  for (uint32_t s = 0; s < a->nb_states; s++) f.AddState();
  f.SetStart(0);
  for (uint32_t s = 0; s < a->nb_states; s++) {
    // Every nonzero type becomes final with the same weight, so differences between types are not
    // kept.
    if (a->states[s]->type != 0) f.SetFinal(s, fst::TropicalWeight::One());
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next)
      f.AddArc(s, fst::StdArc(ATL13_LABEL(t) + 1, ATL13_LABEL(t) + 1, fst::TropicalWeight::One(), ATL13_TARGET(t)));
  }
  return f;
}

template <typename F>
size_t fst_size(const F& f) {
  // The acceptor is written to memory and its bytes are counted, header included, so that it is
  // measured by its stored form like the other rows.
  std::ostringstream out;
  f.Write(out, fst::FstWriteOptions());
  return out.str().size();
}

void print_sizes() {
  // The lambdas capture nothing, so they convert to the plain function pointer that written_size
  // takes. Each casts the void pointer back to the type of the object passed beside it.
  size_t dir = written_size([](vstream* vs, void* o) { ((FSOBJECT*)o)->write((FSOBJECT*)o, vs); }, forms->dir);
  size_t tab = written_size([](vstream* vs, void* o) { write_at_tab_l13(vs, (AT_TAB_L13*)o); }, forms->tab);
  size_t hf = written_size([](vstream* vs, void* o) { ((FSOBJECT*)o)->write((FSOBJECT*)o, vs); }, forms->hf);
  size_t lt114 = written_size([](vstream* vs, void* o) { ((FSOBJECT*)o)->write((FSOBJECT*)o, vs); }, forms->lt114);
  size_t d143 = written_size([](vstream* vs, void* o) { write_tr_d143(vs, (TR_D143*)o); }, forms->d143);
  // io_size is the number of bytes marisa would write for the trie, so no file is needed here.
  size_t marisa_bytes = forms->trie.io_size();
  fst::StdVectorFst v = openfst_acceptor(forms->minimal);
  size_t constf = fst_size(fst::ConstFst<fst::StdArc>(v));
  size_t compactf = fst_size(fst::StdCompactAcceptorFst(v));
  printf("\n%zu words; minimal automaton: %u states, %u transitions\n", forms->words.size(),
         forms->minimal->nb_states, forms->minimal->nb_transitions);
  struct Row {
    const char* what;
    size_t bytes;
  } rows[] = {{"AT_DIR_13 (minimal automaton)", dir},   {"AT_TAB_L13 (minimal automaton)", tab},
              {"mul_hf (minimal automaton)", hf},       {"TR_LT114 (numbering transducer)", lt114},
              {"TR_D143 (numbering transducer)", d143}, {"marisa-trie", marisa_bytes},
              {"OpenFst ConstFst (acceptor)", constf},  {"OpenFst CompactFst (acceptor)", compactf}};
  // The cast to double keeps the ratios from being integer divisions: 300000 bytes against 200000
  // print as 1.50, not 1.
  for (const Row& r : rows)
    printf("%-34s %10zu bytes  %6.2f x marisa-trie  %6.2f x CompactFst\n", r.what, r.bytes,
           (double)r.bytes / marisa_bytes, (double)r.bytes / compactf);
}

template <typename F>
void lookups(benchmark::State& state, F&& look) {
  // One iteration is one lookup, and i wraps to 0 after the last probe. The probe list must not be
  // empty, because probes[0] is read before any check; main returns early in that case.
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += look(forms->probes[i]);
    if (++i == forms->probes.size()) i = 0;
  }
  // Using the count of hits keeps the compiler from dropping the lookups as unused work.
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}

void BM_Marisa(benchmark::State& state) {
  // One agent serves the whole run, so its setup is not timed with the lookups.
  marisa::Agent agent;
  lookups(state, [&](const std::string& w) {
    agent.set_query(w.c_str(), w.size());
    return forms->trie.lookup(agent) ? 1 : 0;
  });
}
void BM_AtDir13(benchmark::State& state) {
  lookups(state, [](const std::string& w) { return isin_fso(w.c_str(), forms->dir, 0, 0, nullptr) != FSO_NONE; });
}
void BM_AtTabL13(benchmark::State& state) {
  lookups(state, [](const std::string& w) { return isin_at_tab_l13(w.c_str(), forms->tab) != FSO_NONE; });
}
// A word through a one-tape or two-tape object's label search on tape 0.
bool walk(FSOBJECT* f, void* it, const std::string& w) {
  // firstLabelTransX leaves the iterator on the transition it found and targetX reads the target
  // from that same iterator, so the two calls belong together. The bytes are taken as unsigned
  // char, so those above 0x7F become labels from 128 to 255 and not negative numbers.
  uint32_t s = 0;
  for (unsigned char c : w) {
    if (f->firstLabelTransX(f, it, s, c, 0) == nullptr) return false;
    s = f->targetX(f, it);
  }
  // Using up the word is not enough: if "cat" is listed but "ca" is not, "ca" ends in a state of
  // type 0 and is refused.
  return f->stateType(f, s) != 0;
}
void BM_MulHf(benchmark::State& state) {
  // The iterator is taken once, outside the timed loop, and must go back to the object that made
  // it.
  void* it = forms->hf->getTransX(forms->hf);
  lookups(state, [&](const std::string& w) { return walk(forms->hf, it, w); });
  forms->hf->freeTransX(forms->hf, it);
}
void BM_TrLt114(benchmark::State& state) {
  void* it = forms->lt114->getTransX(forms->lt114);
  lookups(state, [&](const std::string& w) { return walk(forms->lt114, it, w); });
  forms->lt114->freeTransX(forms->lt114, it);
}
void BM_TrD143(benchmark::State& state) {
  lookups(state, [](const std::string& w) { return isin_num_tr_d143(nullptr, w.c_str(), forms->d143) != FSO_NONE; });
}
BENCHMARK(BM_Marisa);
BENCHMARK(BM_AtDir13);
BENCHMARK(BM_AtTabL13);
BENCHMARK(BM_MulHf);
BENCHMARK(BM_TrLt114);
BENCHMARK(BM_TrD143);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqpm_speller_subsystem_init();
  build();
  // This check has to come before the sizes and the lookups, which need at least one word.
  if (forms->words.empty()) {
    printf("the wamerican word list is missing\n");
    return 1;
  }
  print_sizes();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Skipping three characters drops the "BM_" prefix, so "BM_AtDir13" is printed as "AtDir13
  // lookups".
  for (const char* name : {"BM_AtDir13", "BM_AtTabL13", "BM_MulHf", "BM_TrLt114", "BM_TrD143"})
    print_ratio(reporter, (std::string(name + 3) + " lookups").c_str(), "k/s", 1e3, name, "BM_Marisa",
                "marisa-trie lookup");
  vqpm_speller_subsystem_free();
  return 0;
}

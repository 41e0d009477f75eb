// The minimal byte-automaton dictionary of the American English word list,
// built by the chunked builder, against a peer written here in the same
// run: a trie of std::map children minimized bottom-up by hashing each
// state's signature (type, labels, target ids). Also times minimization
// alone on the unminimized trie and the union of two halves. Prints each
// time with its ratio to the peer and both state counts, which must agree.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "at_l13.h"
#include "bench_rates.h"
#include "vqpm_speller.h"
#include "word_lists.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

const std::vector<std::string>& words() { return vqbench::word_list(); }

// Takes the words from `from` up to but not including `to`, each closed by a newline, so the last
// line is complete too and two adjoining ranges share no word.
std::string as_list(size_t from, size_t to) {
  std::string list;
  for (size_t i = from; i < to; i++) list += words()[i] + "\n";
  return list;
}

// Writes the text under one fixed name and reopens it for reading, so each call replaces what the
// call before it stored. The caller closes the stream that comes back.
vstream* list_stream(const std::string& list) {
  vstream* w = p_fopen("bench list", "w");
  p_fwrite(list.data(), 1, list.size(), w);
  p_fclose(w);
  vstream* vs = p_fopen("bench list", "r");
  return vs;
}

// Counts the states by a breadth-first walk from state 0 instead of taking nb_states, so a state
// that nothing leads to is left out. State 0 must exist.
uint32_t reachable(AT_L13* a) {
  std::vector<uint8_t> seen(a->nb_states, 0);
  std::vector<uint32_t> q{0};
  seen[0] = 1;
  // q is both the work queue and the record of what was reached. It grows inside the loop, so it
  // is walked by index with its size read anew; push_back may move its storage.
  for (size_t i = 0; i < q.size(); i++)
    for (atl13_trans* t = a->states[q[i]]->first; t; t = t->next)
      if (!seen[ATL13_TARGET(t)]) seen[ATL13_TARGET(t)] = 1, q.push_back(ATL13_TARGET(t));
  return (uint32_t)q.size();
}

// The peer: trie, then bottom-up signature hashing.
struct Node {
  bool final = false;
  // The ordered map matters: it lists the labels of equal states in the same order, so their
  // signatures come out equal.
  std::map<unsigned char, std::unique_ptr<Node>> next;
};

// For the words "as" and "is" the shared leaf has the signature {1} and gets id 0, the nodes after
// 'a' and 'i' both have {0, 's', 0} and get id 1, and the root {0, 'a', 1, 'i', 1} gets id 2:
// three states.
uint32_t peer_minimal_states(const std::vector<std::string>& w) {
  Node root;
  for (const auto& s : w) {
    Node* n = &root;
    for (unsigned char c : s) {
      auto& child = n->next[c];
      if (!child) child = std::make_unique<Node>();
      n = child.get();
    }
    n->final = true;
  }
  std::map<std::vector<uint32_t>, uint32_t> ids;
  // The children are numbered before their parent, because the parent's signature is made of their
  // ids. The lambda calls itself through the std::function, and the recursion goes as deep as the
  // longest word.
  std::function<uint32_t(Node*)> id = [&](Node* n) -> uint32_t {
    std::vector<uint32_t> sig{n->final ? 1u : 0u};
    for (auto& kv : n->next) {
      sig.push_back(kv.first);
      sig.push_back(id(kv.second.get()));
    }
    auto it = ids.find(sig);
    if (it != ids.end()) return it->second;
    uint32_t k = (uint32_t)ids.size();
    ids.emplace(std::move(sig), k);
    return k;
  };
  id(&root);
  return (uint32_t)ids.size();
}

// Set by the last iteration of each benchmark and compared in main. Both stay 0 if neither
// benchmark ran.
uint32_t ours_states = 0, peer_states = 0;

void BM_MkDicnum(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  std::string list = as_list(0, words().size());
  vstream* err = p_stderr();
  for (auto _ : state) {
    // Writing and reopening the list, the walk in reachable and the freeing are all inside the
    // timed loop, as building and destroying the trie are on the peer's side.
    vstream* vs = list_stream(list);
    AT_L13* a = mk_dicnum_atl13(vs, ',', 2);
    p_fclose(vs);
    ours_states = reachable(a);
    free_atl13(a);
    // Position and size go back to 0 together, so what the builder wrote does not pile up from one
    // iteration to the next.
    err->pos = err->file->size = 0;  // progress dots
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_MkDicnum)->Unit(benchmark::kMillisecond);

void BM_PeerTrieMinimize(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  for (auto _ : state) peer_states = peer_minimal_states(words());
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_PeerTrieMinimize)->Unit(benchmark::kMillisecond);

// State 0 has to be added first, since every word's path is entered from it. The caller frees the
// automaton.
AT_L13* trie_of(size_t from, size_t to) {
  AT_L13* a = init_atl13(0);
  add_state_atl13(a);
  for (size_t i = from; i < to; i++) add_path_atl13(a, 0, words()[i].c_str(), 5);
  return a;
}

void BM_TrieOnly(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  // The time covers building and freeing, as in BM_TrieAndMinimize, so the difference between the
  // two is the cost of minimize_atl13.
  for (auto _ : state) free_atl13(trie_of(0, words().size()));
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_TrieOnly)->Unit(benchmark::kMillisecond);

void BM_TrieAndMinimize(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  for (auto _ : state) {
    AT_L13* a = trie_of(0, words().size());
    minimize_atl13(a, 1, nullptr, nullptr);
    free_atl13(a);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_TrieAndMinimize)->Unit(benchmark::kMillisecond);

void BM_UnionHalves(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  // With an odd count the second half takes the extra word: 5 words split into 2 and 3.
  size_t half = words().size() / 2;
  AT_L13* x = trie_of(0, half);
  AT_L13* y = trie_of(half, words().size());
  minimize_atl13(x, 1, nullptr, nullptr);
  minimize_atl13(y, 1, nullptr, nullptr);
  lset2* pairs = init_lset2(200000);
  // x, y and pairs are made once outside the timing and passed to every union, so nothing in the
  // loop may free them. Only the union, its minimization and the output's release are timed.
  for (auto _ : state) {
    AT_L13* out = init_atl13(x->nb_states + y->nb_states);
    union_atl13(out, x, y, pairs);
    minimize_atl13(out, 1, nullptr, nullptr);
    free_atl13(out);
  }
  rm_lset2(pairs);
  free_atl13(x);
  free_atl13(y);
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_UnionHalves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqpm_speller_subsystem_init();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The benchmarks are looked up by the names they were registered under, so renaming one means
  // changing these strings too.
  print_ratio(reporter, "mk_dicnum_atl13, words", "k/s", 1e3, "BM_MkDicnum", "BM_PeerTrieMinimize",
              "trie + signature hashing");
  print_ratio(reporter, "trie + minimize_atl13, words", "k/s", 1e3, "BM_TrieAndMinimize", "BM_PeerTrieMinimize",
              "trie + signature hashing");
  print_ratio(reporter, "trie alone, words", "k/s", 1e3, "BM_TrieOnly", "BM_TrieAndMinimize", "trie + minimize");
  print_ratio(reporter, "union of halves + minimize, words", "k/s", 1e3, "BM_UnionHalves", "BM_MkDicnum",
              "mk_dicnum_atl13");
  printf("states: ours %u, peer %u%s\n", ours_states, peer_states,
         ours_states == peer_states ? "" : "  -- the state counts differ");
  vqpm_speller_subsystem_free();
  return 0;
}

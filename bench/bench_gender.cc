// Gender analysis of 10,000 sample personal names with the sample
// knowledge base's gender definitions, in names per second:
// vq_gender_determine with the parse definition ("Name") and without one
// ("First Name"), and vq_gender_determine_parsed on the names split into
// given and family name. The baseline in the same run is the core of a
// list-based gender guesser: each name's upper-cased first word looked up
// in a hash map built from the same given-name vocabulary. The knowledge
// base is the one the build makes in <build>/samples/kb; VQ_BENCH_KB names
// another root.
#include <benchmark/benchmark.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench_util.h"
#include "vqi_xml.h"

namespace {

const char* const kGiven[] = {"James", "Mary",   "John",  "Patricia", "Robert", "Jennifer",
                              "Michael", "Linda", "Paula", "Elizabeth", "Jordan", "Zed"};
const char* const kFamily[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia",
                               "Miller", "Davis", "Wilson", "Taylor", "Moore", "Clark"};

constexpr size_t kNames = 10000;

struct Name {
  std::string given, family, whole;
};

std::vector<Name> names() {
  std::vector<Name> out;
  for (size_t i = 0; out.size() < kNames; i++) {
    Name n{kGiven[i % 12], kFamily[(i / 12) % 12], ""};
    n.whole = n.given + " " + n.family;
    out.push_back(n);
  }
  return out;
}

vq_session* handle() { return vqbench::sample_kb_handle("vq_bench_gender"); }

// The list-based guesser: given name -> 'M', 'F' or 'U' from the
// vocabulary's categories.
class GivenNameMap {
 public:
  explicit GivenNameMap(vq_session* h) {
    std::string file = vqbench::sample_kb_root() + "/vocab/enusa_given_genders";
    vq_xml* doc = nullptr;
    if (vqi_xml_read(h, file.c_str(), VQ_XML_SCRAMBLED, &doc) != 0 || !doc) abort();
    int32_t col = -1;
    if (vqi_xml_col_index_get(doc, "CategoryAbbreviation", &col) != 0) abort();
    for (int32_t r = 0; r < doc->data_length; r++) {
      const vq_xml_rec& rec = doc->records[r];
      if (!rec.key || !rec.fields || !rec.fields[col].text) continue;
      char g = strcmp(rec.fields[col].text, "MALE") == 0 ? 'M' : 'F';
      auto it = words_.find(rec.key);
      if (it == words_.end()) words_[rec.key] = g;
      else if (it->second != g) it->second = 'U';
    }
    vqx_xml_free(h, doc);
  }
  char guess(const std::string& name) const {
    std::string word;
    for (char c : name) {
      if (c == ' ') break;
      word += (char)toupper((unsigned char)c);
    }
    auto it = words_.find(word);
    return it == words_.end() ? 'U' : it->second;
  }

 private:
  std::unordered_map<std::string, char> words_;
};

enum { WITH_PARSE = 0, WITHOUT_PARSE = 1, PARSED = 2 };
const char* const kLabels[] = {"determine, parse definition", "determine, no parse definition",
                               "determine_parsed"};

size_t determine_all(vq_session* h, int mode, const std::vector<Name>& list) {
  char gender[8];
  size_t decided = 0;
  vq_token_value tokens[2];
  tokens[0].key = 1;  // Given Name of the data type Name
  tokens[1].key = 3;  // Family Name
  for (const Name& n : list) {
    int rc;
    if (mode == PARSED) {
      snprintf(tokens[0].value, sizeof tokens[0].value, "%s", n.given.c_str());
      snprintf(tokens[1].value, sizeof tokens[1].value, "%s", n.family.c_str());
      rc = vq_gender_determine_parsed(h, "Name", tokens, 2, gender);
    } else {
      rc = vq_gender_determine(h, mode == WITH_PARSE ? "Name" : "First Name", n.whole.c_str(),
                               gender);
    }
    if (rc < 0) {
      fprintf(stderr, "gender of '%s' failed: %d\n", n.whole.c_str(), rc);
      abort();
    }
    decided += gender[0] != 'U';
  }
  return decided;
}

void BM_GenderDetermine(benchmark::State& state) {
  vq_session* h = handle();
  std::vector<Name> list = names();
  size_t decided = 0;
  for (auto _ : state) decided += determine_all(h, (int)state.range(0), list);
  state.SetItemsProcessed((int64_t)(state.iterations() * list.size()));
  state.SetLabel(kLabels[state.range(0)]);
  benchmark::DoNotOptimize(decided);
}

void BM_GivenNameMapBaseline(benchmark::State& state) {
  GivenNameMap peer(handle());
  std::vector<Name> list = names();
  size_t decided = 0;
  for (auto _ : state)
    for (const Name& n : list) decided += peer.guess(n.whole) != 'U';
  state.SetItemsProcessed((int64_t)(state.iterations() * list.size()));
  benchmark::DoNotOptimize(decided);
}

BENCHMARK(BM_GenderDetermine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GivenNameMapBaseline)->Unit(benchmark::kMillisecond);

// The rate of each call beside the baseline, measured in turns.
void summary() {
  vq_session* h = handle();
  GivenNameMap peer(h);
  std::vector<Name> list = names();
  size_t sink = 0;
  auto baseline = [&] {
    for (const Name& n : list) sink += peer.guess(n.whole) != 'U';
  };
  for (int mode = 0; mode < 3; mode++) {
    auto engine = [&] { sink += determine_all(h, mode, list); };
    vqbench::report(kLabels[mode], vqbench::compare_rates(engine, baseline, list.size(), 3),
                    "hash map of the given names", 0);
  }
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_gender"); }

// Identification of 10,000 sample personal and organization names with the
// sample knowledge base's identification definitions, in values per
// second: known-identity hits (whole names found in the known-organization
// scheme), lexical patterns only ("Individual or Organization by Words")
// and with a syntactic Element pattern ("Individual or Organization"), each
// without and with an info. The baseline in the same run is the core of a
// list-based classifier: each value's upper-cased words looked up in a hash
// map built from the same vocabulary, the pattern weights summed per entity
// value and the highest score taken. The knowledge base is the one the
// build makes in <build>/samples/kb; VQ_BENCH_KB names another root.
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

const char* const kGiven[] = {"James", "Mary", "John", "Patricia", "Robert", "Jennifer",
                              "Michael", "Linda", "William", "Elizabeth", "David", "Susan"};
const char* const kFamily[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia",
                               "Miller", "Davis", "Wilson", "Taylor", "Moore", "Clark"};
const char* const kOrgWord[] = {"Corp", "Inc", "Holdings", "Group", "Associates", "LLC",
                                "Services", "Trust", "Partners", "Industries"};
const char* const kKnown[] = {"United Nations", "red cross", "WORLD HEALTH ORGANIZATION",
                              "Internal Revenue Service", "national park service"};

constexpr size_t kValues = 10000;

// Half personal names (two or three words), half organization names.
std::vector<std::string> mixed_values() {
  std::vector<std::string> out;
  for (size_t i = 0; out.size() < kValues; i++) {
    const char* g = kGiven[i % 12];
    const char* f = kFamily[(i / 12) % 12];
    if (i % 2 == 0)
      out.push_back(i % 6 == 0 ? std::string(g) + " " + kGiven[(i / 7) % 12] + " " + f
                               : std::string(g) + " " + f);
    else
      out.push_back(std::string(f) + " " + kOrgWord[(i / 2) % 10]);
  }
  return out;
}

std::vector<std::string> known_values() {
  std::vector<std::string> out;
  for (size_t i = 0; i < kValues; i++) out.push_back(kKnown[i % 5]);
  return out;
}

vq_session* handle() { return vqbench::sample_kb_handle("vq_bench_ident"); }

// The list-based classifier: word -> (entity value, weight), from the
// vocabulary's categories and the weights of the definitions' lexical
// patterns (ORGWORD 10 to ORGANIZATION, GIVEN 4 and FAMILY 2 to
// INDIVIDUAL).
class WordClassifier {
 public:
  explicit WordClassifier(vq_session* h) {
    std::string file = vqbench::sample_kb_root() + "/vocab/enusa_ident_words";
    vq_xml* doc = nullptr;
    if (vqi_xml_read(h, file.c_str(), VQ_XML_SCRAMBLED, &doc) != 0 || !doc) abort();
    int32_t col = -1;
    if (vqi_xml_col_index_get(doc, "CategoryAbbreviation", &col) != 0) abort();
    for (int32_t r = 0; r < doc->data_length; r++) {
      const vq_xml_rec& rec = doc->records[r];
      if (!rec.key || !rec.fields || !rec.fields[col].text) continue;
      std::string cat = rec.fields[col].text;
      if (cat == "ORGWORD") words_[rec.key] = {1, 10};
      if (cat == "GIVEN") words_[rec.key] = {0, 4};
      if (cat == "FAMILY") words_[rec.key] = {0, 2};
    }
    vqx_xml_free(h, doc);
  }
  // 0 individual, 1 organization, 2 undecided.
  int classify(const std::string& value) const {
    int scores[2] = {0, 0};
    std::string word;
    for (size_t i = 0; i <= value.size(); i++) {
      if (i < value.size() && value[i] != ' ') {
        word += (char)toupper((unsigned char)value[i]);
        continue;
      }
      auto it = words_.find(word);
      if (it != words_.end()) scores[it->second.first] += it->second.second;
      word.clear();
    }
    return scores[0] > scores[1] ? 0 : scores[1] > scores[0] ? 1 : 2;
  }

 private:
  std::unordered_map<std::string, std::pair<int, int>> words_;
};

// Identifies every value once; with_info reuses one info.
size_t identify_all(vq_session* h, const char* defn, const std::vector<std::string>& values,
                    vq_ident_info* info) {
  char result[1028];
  size_t decided = 0;
  for (const std::string& v : values) {
    int rc = info ? vq_identify_with_info(h, defn, v.c_str(), result, info)
                  : vq_identify(h, defn, v.c_str(), result);
    if (rc < 0) {
      fprintf(stderr, "identification of '%s' failed: %d\n", v.c_str(), rc);
      abort();
    }
    decided += strcmp(result, "UNKNOWN") != 0;
  }
  return decided;
}

struct Mode {
  const char* label;
  const char* defn;
  bool known;
};
const Mode kModes[] = {
    {"known-identity hits", "Individual or Organization", true},
    {"lexical patterns", "Individual or Organization by Words", false},
    {"syntactic Element pattern", "Individual or Organization", false},
};

void BM_Identify(benchmark::State& state) {
  const Mode& mode = kModes[state.range(0)];
  vq_session* h = handle();
  std::vector<std::string> values = mode.known ? known_values() : mixed_values();
  vq_ident_info* info = nullptr;
  if (state.range(1) && vq_ident_info_init(h, &info) != 0) abort();
  size_t decided = 0;
  for (auto _ : state) decided += identify_all(h, mode.defn, values, info);
  if (info) vq_ident_info_free(h, info);
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  state.SetLabel(std::string(mode.label) + (state.range(1) ? ", with info" : ""));
  benchmark::DoNotOptimize(decided);
}

void BM_WordMapBaseline(benchmark::State& state) {
  WordClassifier peer(handle());
  std::vector<std::string> values = mixed_values();
  size_t decided = 0;
  for (auto _ : state)
    for (const std::string& v : values) decided += peer.classify(v) != 2;
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  benchmark::DoNotOptimize(decided);
}

BENCHMARK(BM_Identify)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordMapBaseline)->Unit(benchmark::kMillisecond);

// The rates of each mode beside the baseline, measured in turns.
void summary() {
  vq_session* h = handle();
  WordClassifier peer(h);
  std::vector<std::string> mixed = mixed_values();
  vq_ident_info* info = nullptr;
  if (vq_ident_info_init(h, &info) != 0) abort();
  size_t sink = 0;
  auto baseline = [&] {
    for (const std::string& v : mixed) sink += peer.classify(v) != 2;
  };
  for (const Mode& mode : kModes) {
    std::vector<std::string> values = mode.known ? known_values() : mixed;
    for (int with_info = 0; with_info < 2; with_info++) {
      auto engine = [&] { sink += identify_all(h, mode.defn, values, with_info ? info : nullptr); };
      std::string op = std::string("identify, ") + mode.label + (with_info ? ", info" : "");
      vqbench::report(op.c_str(), vqbench::compare_rates(engine, baseline, values.size(), 3),
                      "hash map of the words", 0);
    }
  }
  vq_ident_info_free(h, info);
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_ident"); }

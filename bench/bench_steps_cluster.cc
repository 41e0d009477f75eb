// The cluster update step on generated person records: 1,000,000 rows of
// given and family name, postcode, phone and e-mail, about 20% of them
// near-duplicates of an earlier person with two of the four fields
// changed (a typo in the name, phone or e-mail, another postcode).
// Conditions: the name's match code with the postcode, and the phone with
// the e-mail; a near-duplicate whose two changes break both conditions is
// not found, and people who share a name code and a postcode are merged,
// so neither recall nor precision is 1 by construction. The match
// codes come from the real engine on the sample knowledge base (vq_match,
// definition "Name", level 85), made once before the timed part, so that
// typo duplicates can share a code.
//
// Three rows of figures in one run, in rows per second:
// - CLUSTERUPDATE through the host (libclusplug99.so loading
//   libgroupcore.so), all rows in and out;
// - a plain in-memory union-find over the same keys (the baseline: the
//   step's overhead is the ratio of the two);
// - SQLite computing the same components with a recursive CTE over a key
//   table, on a 50,000-row slice (beside a general engine).
// Each run reports the pairwise precision and recall of its clusters
// against the generator's truth (counters "precision" and "recall", and
// printed with the summary rows, which hold the ratio of the step to the
// union-find); they describe the conditions and the engine, not the step.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_util.h"
#include "stepengine.h"

namespace {

constexpr size_t kRows = 1000000;
constexpr size_t kSliceRows = 50000;

const char* const kGiven[] = {"Robert", "Katherine", "William", "Jonathan", "Elizabeth", "Margaret", "Michael",
                              "Stephen", "Ann", "Thomas", "Susan", "Richard", "Patricia", "Charles", "Linda",
                              "Joseph", "Barbara", "Daniel", "Nancy", "Matthew", "Karen", "Anthony", "Betty",
                              "Donald", "Helen", "Mark", "Sandra", "Paul", "Donna", "George"};
const char* const kFamily[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                               "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson",
                               "Thomas", "Taylor", "Moore", "Jackson", "Martin", "Lee", "Perez", "Thompson",
                               "White", "Harris", "Sanchez", "Clark", "Ramirez", "Lewis", "Robinson", "Walker",
                               "Young", "Allen", "King", "Wright", "Scott", "Torres", "Nguyen", "Hill", "Flores"};

struct Person {
  std::string name, postcode, phone, mail;
  size_t truth; /* the generated person this row stands for */
};

/* A typo: one letter of text changed, dropped or doubled. */
std::string typo(const std::string& text, std::mt19937_64& rng) {
  if (text.size() < 3) return text + "x";
  std::string t = text;
  size_t at = 1 + rng() % (t.size() - 2);
  switch (rng() % 3) {
    case 0: t[at] = (char)('a' + rng() % 26); break;
    case 1: t.erase(at, 1); break;
    default: t.insert(at, 1, t[at]); break;
  }
  return t;
}

const std::vector<Person>& people() {
  static std::vector<Person> all;
  if (!all.empty()) return all;
  std::mt19937_64 rng(20261228);
  all.reserve(kRows);
  size_t persons = 0;
  while (all.size() < kRows) {
    if (all.size() > 100 && rng() % 5 == 0) {
      /* A near-duplicate of an earlier person: two of its four fields
      ** changed. */
      Person p = all[rng() % all.size()];
      int first = (int)(rng() % 4), second = (first + 1 + (int)(rng() % 3)) % 4;
      for (int field : {first, second}) {
        switch (field) {
          case 0: p.name = typo(p.name, rng); break;
          case 1: p.postcode = std::to_string(10000 + rng() % 90000); break;
          case 2: p.phone = typo(p.phone, rng); break;
          default: p.mail = typo(p.mail, rng); break;
        }
      }
      all.push_back(p);
      continue;
    }
    Person p;
    std::string given = kGiven[rng() % 30], family = kFamily[rng() % 40];
    p.name = given + " " + family;
    p.postcode = std::to_string(10000 + rng() % 90000);
    p.phone = std::to_string(2000000000ULL + rng() % 7999999999ULL);
    p.mail = given + "." + family + std::to_string(rng() % 100000) + "@example.net";
    for (char& c : p.mail) c = (char)tolower((unsigned char)c);
    p.truth = persons++;
    all.push_back(p);
  }
  return all;
}

/* The name match codes, one per row, by the engine (once per distinct
** name). */
const std::vector<std::string>& name_codes() {
  static std::vector<std::string> codes;
  if (!codes.empty()) return codes;
  vq_session* h = vqbench::sample_kb_handle("vqbench-cluster");
  std::unordered_map<std::string, std::string> known;
  char code[4 * 1024 + 8];
  for (const Person& p : people()) {
    auto it = known.find(p.name);
    if (it == known.end()) {
      if (vq_match(h, "Name", 85, p.name.c_str(), code) < 0) code[0] = '\0';
      it = known.emplace(p.name, code).first;
    }
    codes.push_back(it->second);
  }
  return codes;
}

/* Pairwise precision and recall of a clustering against the truth. */
void score(const std::vector<int64_t>& clusters, size_t rows, double* precision, double* recall) {
  const auto& all = people();
  std::map<int64_t, uint64_t> byCluster;
  std::unordered_map<size_t, uint64_t> byTruth;
  std::map<std::pair<int64_t, size_t>, uint64_t> both;
  for (size_t r = 0; r < rows; r++) {
    byCluster[clusters[r]]++;
    byTruth[all[r].truth]++;
    both[{clusters[r], all[r].truth}]++;
  }
  auto pairs = [](uint64_t n) { return n * (n - 1) / 2; };
  uint64_t predicted = 0, real = 0, right = 0;
  for (auto& c : byCluster) predicted += pairs(c.second);
  for (auto& t : byTruth) real += pairs(t.second);
  for (auto& b : both) right += pairs(b.second);
  *precision = predicted ? (double)right / (double)predicted : 1.0;
  *recall = real ? (double)right / (double)real : 1.0;
}

/* The three keys of a row, as the step builds them in spirit: the code
** and postcode, the phone and the mail. */
std::string key_of(size_t r, int condition) {
  const Person& p = people()[r];
  if (condition == 0) return name_codes()[r].empty() ? std::string() : name_codes()[r] + "|" + p.postcode;
  return p.phone + "|" + p.mail;
}

/* The conditions' count, and the figures the summary prints. */
constexpr int kConditions = 2;
struct Figures {
  double rate = 0, precision = 0, recall = 0;
};
Figures& step_figures() {
  static Figures f;
  return f;
}
Figures& baseline_figures() {
  static Figures f;
  return f;
}

void BM_ClusterUpdateStep(benchmark::State& state) {
  const auto& all = people();
  const auto& codes = name_codes();
  StepTable table;
  table.addField("ID", STEP_TYPE_INTEGER);
  table.addField("NAMECODE", STEP_TYPE_STRING, 256, 256);
  table.addField("POSTCODE", STEP_TYPE_STRING, 8, 8);
  table.addField("PHONE", STEP_TYPE_STRING, 16, 16);
  table.addField("MAIL", STEP_TYPE_STRING, 64, 64);
  VqbDatavar v[5];
  for (size_t r = 0; r < all.size(); r++) {
    v[0].setInt((int64_t)r);
    v[1].assign(codes[r].c_str());
    v[2].assign(all[r].postcode.c_str());
    v[3].assign(all[r].phone.c_str());
    v[4].assign(all[r].mail.c_str());
    table.appendRow(v);
  }
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(VQ_CLUSPLUG_LIBRARY, &error));
  if (!lib) return state.SkipWithError(error.c_str());
  std::string temp = vqbench::temp_dir("vqbench-cluster-step").string();
  StepHost host;
  host.setOption("BASE/TEMP", temp.c_str());
  host.setOption("BASE/PLUGIN_PATH", VQ_GROUPCORE_DIR);
  host.addParent(std::move(table), -1, (long long)all.size());
  std::vector<std::vector<VqbDatavar>> fieldMap = {{VqbDatavar::owning("ID"), VqbDatavar::owning("ID")}};
  host.setParameterList("FIELD_MAP", fieldMap);
  std::vector<std::vector<VqbDatavar>> conditions;
  for (auto [n, f] : std::vector<std::pair<const char*, const char*>>{
           {"0", "NAMECODE"}, {"0", "POSTCODE"}, {"1", "PHONE"}, {"1", "MAIL"}})
    conditions.push_back({VqbDatavar::owning(n), VqbDatavar::owning(f)});
  host.setParameterList("CONDITIONS", conditions);
  host.setParameter("OUTCLUSTID", VqbDatavar::owning("CLID"));
  std::vector<int64_t> clusters(all.size(), -1);
  host.setRowSink([&clusters](const StepOutputItems& items) {
    clusters[(size_t)items.items[0].value.toInt64()] = items.items[1].value.toInt64();
  });
  StepPluginStep* step = lib->createStep("CLUSTERUPDATE", &error);
  if (step == nullptr || !host.declare(step) || host.buildOutputs(2) == 0) return state.SkipWithError("set-up");
  for (auto _ : state) {
    if (!host.prepareRun()) return state.SkipWithError(host.errors().empty() ? "prepare" : host.errors()[0].c_str());
    int rc;
    while ((rc = host.nextRow()) == 0) {
    }
    if (rc != 1) return state.SkipWithError(host.errors().empty() ? "run" : host.errors()[0].c_str());
    host.finishRun();
  }
  host.releaseStep();
  double precision = 0, recall = 0;
  score(clusters, all.size(), &precision, &recall);
  state.counters["precision"] = precision;
  state.counters["recall"] = recall;
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)all.size());
  step_figures() = {0, precision, recall};
}

/* The baseline: per condition a hash table from key to the first row,
** joined in a union-find. */
void BM_PlainUnionFind(benchmark::State& state) {
  const auto& all = people();
  name_codes();
  std::vector<std::string> keys[kConditions];
  for (int c = 0; c < kConditions; c++)
    for (size_t r = 0; r < all.size(); r++) keys[c].push_back(key_of(r, c));
  std::vector<int64_t> clusters(all.size());
  for (auto _ : state) {
    std::vector<uint32_t> parent(all.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&parent](uint32_t n) {
      while (parent[n] != n) n = parent[n] = parent[parent[n]];
      return n;
    };
    for (int c = 0; c < kConditions; c++) {
      std::unordered_map<std::string, uint32_t> first;
      first.reserve(all.size());
      for (size_t r = 0; r < all.size(); r++) {
        if (keys[c][r].empty()) continue;
        auto it = first.emplace(keys[c][r], (uint32_t)r);
        if (it.second) continue;
        uint32_t a = find((uint32_t)r), b = find(it.first->second);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
    }
    for (size_t r = 0; r < all.size(); r++) clusters[r] = find((uint32_t)r);
    benchmark::DoNotOptimize(clusters.data());
  }
  double precision = 0, recall = 0;
  score(clusters, all.size(), &precision, &recall);
  state.counters["precision"] = precision;
  state.counters["recall"] = recall;
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)all.size());
  baseline_figures() = {0, precision, recall};
}

/* SQLite: a key table, its edges and the components by a recursive CTE
** (each row's smallest reachable row), on the first 50,000 rows. */
void BM_SqliteRecursiveComponents(benchmark::State& state) {
  name_codes();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE keys (row INTEGER, cond INTEGER, key TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO keys VALUES (?, ?, ?)", -1, &st, nullptr);
  for (size_t r = 0; r < kSliceRows; r++)
    for (int c = 0; c < kConditions; c++) {
      std::string k = key_of(r, c);
      if (k.empty()) continue;
      sqlite3_bind_int64(st, 1, (int64_t)r);
      sqlite3_bind_int(st, 2, c);
      sqlite3_bind_text(st, 3, k.data(), (int)k.size(), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const char* sql =
      "WITH RECURSIVE edges(a, b) AS MATERIALIZED ("
      "  SELECT k1.row, k2.row FROM keys k1 JOIN keys k2 ON k1.cond = k2.cond AND k1.key = k2.key"
      "  WHERE k1.row <> k2.row),"
      " reach(root, node) AS (SELECT DISTINCT row, row FROM keys"
      "  UNION SELECT r.root, e.b FROM reach r JOIN edges e ON e.a = r.node)"
      " SELECT node, MIN(root) FROM reach GROUP BY node";
  std::vector<int64_t> clusters(kSliceRows);
  for (auto _ : state) {
    sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS keys_by_key ON keys (cond, key)", nullptr, nullptr, nullptr);
    std::iota(clusters.begin(), clusters.end(), (int64_t)0);
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) clusters[(size_t)sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    state.PauseTiming();
    sqlite3_exec(db, "DROP INDEX keys_by_key", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  double precision = 0, recall = 0;
  score(clusters, kSliceRows, &precision, &recall);
  state.counters["precision"] = precision;
  state.counters["recall"] = recall;
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kSliceRows);
  sqlite3_close(db);
}

/* Keeps each run's rate for the summary. */
class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) rates[run.benchmark_name()] = items->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_ClusterUpdateStep)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainUnionFind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteRecursiveComponents)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const Figures& s = step_figures();
  const Figures& b = baseline_figures();
  printf("CLUSTERUPDATE precision %.4f recall %.4f; union-find precision %.4f recall %.4f\n", s.precision, s.recall,
         b.precision, b.recall);
  auto a = reporter.rates.find("BM_ClusterUpdateStep/iterations:2");
  auto p = reporter.rates.find("BM_PlainUnionFind/iterations:3");
  if (a != reporter.rates.end() && p != reporter.rates.end()) {
    char what[160];
    snprintf(what, sizeof what, "CLUSTERUPDATE 1M rows, P %.3f R %.3f (rows/s)", s.precision, s.recall);
    vqbench::Comparison c;
    c.engine = a->second, c.peer = p->second;
    vqbench::report(what, c, "union-find, same keys", 0.8);
  }
  vqbench::print_peak_rss("bench_steps_cluster");
  return 0;
}

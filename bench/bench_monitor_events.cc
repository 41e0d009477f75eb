// Event actions' services, each against a peer in the same run:
//  - writeRowLog of 100 000 rows of 10 fields through the row log (escaping,
//    chunking at the RL_DATA width, the repository's bulk insert), against
//    raw SQLite inserts of the same escaped texts;
//  - expanding a 200-character template with five references 1 000 000
//    times, against a loop of std::string::find and replace over the same
//    template.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "event_row_log.h"
#include "evt_plugin_macros.h"
#include "mon_repos.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rows = 100000;
constexpr int k_fields = 10;
constexpr int k_expansions = 1000000;

struct Fixture {
  std::string dir, path;
  MonitorRepository* repo = nullptr;
  vqbench::SqlitePeer peer;
  std::vector<VqbString> values;
  std::string escaped; /* the row's text as the log writes it */
  Fixture() {
    dir = vqbench::monitor_bench_dir("monevents");
    vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "1000", nullptr, 0);
    path = dir + "/bench.vqrepo";
    VqbString error;
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    if (repo == nullptr) {
      fprintf(stderr, "open: %s\n", error.c_str());
      exit(1);
    }
    peer.open(path);
    for (int f = 0; f < k_fields; f++) values.push_back(VqbString(f % 3 == 0 ? "Main St, 12" : "Boston"));
    writeRowLogChunks(values.data(), k_fields, 1 << 20, [&](int, const VqbString& c) {
      escaped = c.str();
      return true;
    });
  }
  ~Fixture() {
    peer.close();
    repo->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_WriteRowLog(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    EventRowLog log(f.repo, 1, [&](const VqbString& e) { state.SkipWithError(e.c_str()); });
    log.begin();
    for (int i = 0; i < k_rows; i++) log.write(1, i, f.values.data(), k_fields);
    log.end();
    state.PauseTiming();
    f.peer.run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_PeerRowLogInserts(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!vqbench::insert_rowlog(f.peer, 1, 0, k_rows, [&](int) -> const std::string& { return f.escaped; }))
      state.SkipWithError("insert");
    state.PauseTiming();
    f.peer.run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

/* The fields of a firing: five names that the template refers to. */
class Fields : public DmonEventData {
 public:
  std::vector<std::pair<std::string, VqbDatavar>> rows;
  int getFieldCount() override { return (int)rows.size(); }
  VqbString getFieldName(int i) override { return VqbString(rows[i].first); }
  int getFieldType(int) override { return VQB_TYPE_TEXT; }
  int getFieldLength(int) override { return 0; }
  VqbDatavar getFieldValue(int i) override { return rows[i].second; }
};

const char* const k_names[] = {"CITY", "STATE", "ZIP", "AMOUNT", "RULE"};
const char* const k_values[] = {"Boston", "MA", "02116", "125.50", "Large orders"};

std::string templateText() {
  std::string t = "Rule %%RULE%% fired for an order of %%AMOUNT%% from %%CITY%%, %%STATE%% %%ZIP%%.";
  while (t.size() < 200) t += " Please check the order and reply to the monitoring team.";
  return t.substr(0, 200);
}

void BM_ExpandTemplate(benchmark::State& state) {
  Fields fields;
  for (int i = 0; i < 5; i++) fields.rows.push_back({k_names[i], VqbDatavar::owning(k_values[i])});
  EvtPluginMacros macros;
  macros.setEventData(&fields);
  VqbString text(templateText()), out;
  for (auto _ : state)
    for (int i = 0; i < k_expansions; i++) {
      macros.expand(text, out);
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * k_expansions);
}

void BM_PeerFindReplace(benchmark::State& state) {
  const std::string text = templateText();
  std::string out;
  for (auto _ : state)
    for (int i = 0; i < k_expansions; i++) {
      out = text;
      for (int n = 0; n < 5; n++) {
        std::string ref = std::string("%%") + k_names[n] + "%%";
        size_t at = out.find(ref);
        if (at != std::string::npos) out.replace(at, ref.size(), k_values[n]);
      }
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * k_expansions);
}

BENCHMARK(BM_WriteRowLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRowLogInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerFindReplace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "writeRowLog, 10 fields", "k rows/s", 1e3, "BM_WriteRowLog/iterations:3",
              "BM_PeerRowLogInserts/iterations:3", "prepared INSERT of the escaped text");
  print_ratio(reporter, "expand, 200 characters, 5 references", "k texts/s", 1e3, "BM_ExpandTemplate/iterations:1",
              "BM_PeerFindReplace/iterations:1", "find + replace");
  return 0;
}

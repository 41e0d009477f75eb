// The real-time cluster steps on 200,000 generated person rows (given and
// family name, postcode, phone, e-mail; about 20% of them an earlier
// person again with one field changed). Conditions: the name with the
// postcode, the phone, the e-mail. In one run, in rows per second and
// microseconds a row:
// - REALTIMECLUSTER in process (libclusplug99.so over livecluster), the
//   peer of the others;
// - REALTIMECLUSTERCLIENT through the cluster server clusterd (copied
//   beside this program, where the step looks for it) with RECSPERTRANS 1,
//   100 and 10,000, each against the in-process rate (counter "ratio").
// Every run gets a state file of its own. VQ_BENCH_RTC_ROWS sets the rows
// (VQ_BENCH_RTC_ROWS1 those of the RECSPERTRANS 1 run, whose every row
// costs at least a 1 ms wait of the exchange).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_steps.h"
#include "stepengine.h"

namespace {

const char* const kGiven[] = {"Robert", "Katherine", "William", "Jonathan", "Elizabeth", "Margaret", "Michael",
                              "Stephen", "Ann", "Thomas", "Susan", "Richard", "Patricia", "Charles", "Linda"};
const char* const kFamily[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                               "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson"};

/* The person rows, made once. */
const StepTable& people(size_t rows) {
  static std::unique_ptr<StepTable> table;
  if (table && table->rowCount() >= rows) return *table;
  table.reset(new StepTable());
  table->addField("ID", STEP_TYPE_INTEGER);
  table->addField("NAME", STEP_TYPE_STRING, 40, 40);
  table->addField("POSTCODE", STEP_TYPE_STRING, 10, 10);
  table->addField("PHONE", STEP_TYPE_STRING, 16, 16);
  table->addField("MAIL", STEP_TYPE_STRING, 40, 40);
  std::mt19937_64 rng(42);
  std::vector<std::vector<std::string>> made;
  for (size_t r = 0; r < rows; r++) {
    std::vector<std::string> p;
    if (r > 10 && rng() % 5 == 0) {
      p = made[rng() % made.size()];
      p[rng() % 4] += "x"; /* one field changed: the others still join */
    } else {
      p = {std::string(kGiven[rng() % 15]) + " " + kFamily[rng() % 15], std::to_string(10000 + rng() % 90000),
           std::to_string(2000000000ULL + rng() % 1000000000ULL), "p" + std::to_string(r) + "@example.org"};
    }
    made.push_back(p);
    VqbDatavar values[5];
    values[0].setInt((int64_t)r);
    for (int k = 0; k < 4; k++) values[k + 1].assign(p[(size_t)k].c_str());
    table->appendRow(values);
  }
  return *table;
}

std::string g_dir;
double g_inProcess = 0; /* rows per second of the in-process step */

/* One run of the step over rows rows; the rows per second. */
double run_step(benchmark::State& state, const char* type, int batch, size_t rows) {
  static int serial = 0;
  std::string error;
  static std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(VQ_CLUSPLUG_LIBRARY, &error));
  if (!lib) {
    state.SkipWithError(error.c_str());
    return 0;
  }
  const StepTable& all = people(rows);
  StepTable table;
  for (size_t f = 0; f < all.fieldCount(); f++)
    table.addField(all.field(f).name.c_str(), all.field(f).type, all.field(f).maxBytes, all.field(f).maxChars);
  VqbDatavar values[5];
  for (size_t r = 0; r < rows; r++) {
    for (size_t f = 0; f < 5; f++) all.cell(r, f, &values[f]);
    table.appendRow(values);
  }
  StepHost h;
  h.addParent(std::move(table));
  h.setOption("BASE/TEMP", g_dir.c_str());
  auto list = [](std::vector<std::vector<const char*>> rows) {
    std::vector<std::vector<VqbDatavar>> out;
    for (auto& r : rows) {
      std::vector<VqbDatavar> row;
      for (const char* t : r) row.push_back(VqbDatavar::owning(t));
      out.push_back(row);
    }
    return out;
  };
  h.setParameterList("FIELD_MAP", list({{"ID", "ID"}, {"NAME", "NAME"}}));
  h.setParameterList("CONDITIONS", list({{"0", "NAME"}, {"0", "POSTCODE"}, {"1", "PHONE"}, {"2", "MAIL"}}));
  h.setParameter("OUTPUTNAME", VqbDatavar::owning("CLID"));
  h.setParameter("OUTCOLLAPSEDID", VqbDatavar::owning("C"));
  std::string statePath = g_dir + "/state" + std::to_string(getpid()) + "_" + std::to_string(serial++);
  h.setParameter("STATEFILE", VqbDatavar::owning(statePath.c_str()));
  VqbDatavar b;
  b.setInt(batch);
  if (batch > 0) h.setParameter("RECSPERTRANS", b);
  h.setRunMode(1);
  size_t seen = 0, sum = 0;
  h.setRowSink([&](const StepOutputItems& items) { seen++, sum += vqbench::touch_row(items); });
  std::string stepError;
  StepPluginStep* step = lib->createStep(type, &stepError);
  auto start = std::chrono::steady_clock::now();
  int rc = h.run(step);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0 || seen != rows) {
    state.SkipWithError(h.errors().empty() ? "the step failed" : h.errors()[0].c_str());
    return 0;
  }
  benchmark::DoNotOptimize(sum);
  std::error_code ignored;
  std::filesystem::remove(statePath, ignored);
  return rows / seconds;
}

void report(benchmark::State& state, double rate, size_t rows) {
  state.counters["rows_per_s"] = rate;
  state.counters["us_per_row"] = rate > 0 ? 1e6 / rate : 0;
  state.counters["rows"] = (double)rows;
  if (g_inProcess > 0) state.counters["ratio"] = rate / g_inProcess;
}

void BM_RealTimeCluster(benchmark::State& state) {
  size_t rows = vqbench::rows_from_env("VQ_BENCH_RTC_ROWS", 200000);
  double rate = 0;
  for (auto _ : state) rate = run_step(state, "REALTIMECLUSTER", 0, rows);
  g_inProcess = rate;
  report(state, rate, rows);
}

void BM_RealTimeClusterClient(benchmark::State& state) {
  int batch = (int)state.range(0);
  size_t rows = batch == 1 ? vqbench::rows_from_env("VQ_BENCH_RTC_ROWS1", 200000)
                           : vqbench::rows_from_env("VQ_BENCH_RTC_ROWS", 200000);
  double rate = 0;
  for (auto _ : state) rate = run_step(state, "REALTIMECLUSTERCLIENT", batch, rows);
  report(state, rate, rows);
}

BENCHMARK(BM_RealTimeCluster)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealTimeClusterClient)->Arg(10000)->Arg(100)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_dir = vqbench::temp_dir() + "/bench_steps_rtc";
  std::filesystem::create_directories(g_dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  /* The servers end after their linger time. */
  sleep(3);
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return 0;
}

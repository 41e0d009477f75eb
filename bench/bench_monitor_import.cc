// What copying through the monitoring objects costs against SQLite alone,
// on a repository file of 2 000 fields, 200 field sets, 500 custom metrics,
// 5 000 rules, 100 rule sets, 500 tasks with 10 events each, 50 thresholds,
// 20 dimensions and 10 dashboards:
//  - the whole-repository import into a fresh target, against ATTACH and
//    one INSERT ... SELECT per table with the ids kept;
//  - copyToTarget of an export set of every task (with its rules, custom
//    metrics, fields, thresholds and dimensions) into a fresh target,
//    against the same raw copy.
// The peer does no checks, saves no objects and remaps no ids: the ratios
// show what those cost. Files lie in /dev/shm when there is one. The summary
// rows take the median of five rounds of each side, run in turns, each
// into a fresh target made before its timing.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_util.h"
#include "vqmon.h"

namespace {

constexpr int k_fields = 2000, k_field_sets = 200, k_metrics = 500, k_rules = 5000, k_rule_sets = 100,
              k_tasks = 500, k_events = 10, k_thresholds = 50, k_dimensions = 20, k_dashboards = 10;

/* The tables a raw copy carries, in an order that keeps SQLite content. */
const char* const k_tables[] = {"MFLD",   "FLDSET", "FIFSME", "CUSTM",  "CMFLD",  "RULE",  "RUFIME",
                                "RUCMME", "CMFMAP", "RULSET", "RURSME", "MJOB",   "JBRUME", "RULEVT",
                                "EXSRC",  "THRESH", "DIMENS", "RPTGRP", "RGMEMB"};

void check(bool ok, const char* what, const VqbString& error) {
  if (ok) return;
  fprintf(stderr, "%s: %s\n", what, error.c_str());
  exit(1);
}

std::string named(const char* prefix, int i) { return prefix + std::to_string(i); }

struct Fixture {
  std::string dir, path;
  std::vector<int> tasks;
  int serial = 0;
  Fixture() {
    dir = vqbench::monitor_bench_dir("monimport");
    path = dir + "/source.vqrepo";
    DmonSession* session = createDmonSession();
    check(session->createSqliteFile(VqbString(path.c_str()), VqbString("")), "create", session->getLastError());
    DmonAdmin* a = session->getAdmin();
    for (int f = 0; f < k_fields; f++) {
      DmonField* field = a->createField();
      field->setName(VqbString(named("F", f).c_str()));
      field->setDescription(VqbString("a field"));
      check(field->save(false) != 1, "field", field->getLastError());
      field->release();
    }
    for (int s = 0; s < k_field_sets; s++) {
      DmonFieldSet* set = a->createFieldSet();
      set->setName(VqbString(named("set ", s).c_str()));
      for (int f = 0; f < 10; f++) set->addField(VqbString(named("F", (s * 10 + f) % k_fields).c_str()));
      check(set->save(false) != 1, "field set", set->getLastError());
      set->release();
    }
    std::vector<int> metrics, rules, thresholds, dimensions;
    for (int m = 0; m < k_metrics; m++) {
      DmonCustomMetric* metric = a->createCustomMetric();
      metric->setName(VqbString(named("metric ", m).c_str()));
      metric->setExpression(VqbString("out = in"));
      metric->addInputField(VqbString("in"));
      metric->addOutputField(VqbString("out"));
      check(metric->save(false) != 1, "metric", metric->getLastError());
      metrics.push_back(metric->getId());
      metric->release();
    }
    for (int r = 0; r < k_rules; r++) {
      DmonRule* rule = a->createRule2();
      rule->setName(VqbString(named("rule ", r).c_str()));
      rule->setType(VqbString("ROW"));
      rule->setExpression(VqbString("true"));
      for (int f = 0; f < 3; f++) rule->addField(VqbString(named("F", (r + f * 7) % k_fields).c_str()));
      DmonCustomMetricMapper* mapper = rule->addCustomMetric((unsigned)metrics[r % k_metrics]);
      mapper->addInputMapping(VqbString(named("F", r % k_fields).c_str()), VqbString("in"));
      mapper->addOutputMapping(VqbString(named("F", (r + 1) % k_fields).c_str()), VqbString("out"));
      check(rule->save(false) != 1, "rule", rule->getLastError());
      rules.push_back(rule->getId());
      rule->release();
    }
    for (int s = 0; s < k_rule_sets; s++) {
      DmonRuleSet* set = a->createRuleSet();
      set->setName(VqbString(named("rule set ", s).c_str()));
      for (int r = 0; r < 10; r++) set->addRule((unsigned)rules[(s * 10 + r) % k_rules]);
      check(set->save(false) != 1, "rule set", set->getLastError());
      set->release();
    }
    for (int t = 0; t < k_thresholds; t++) {
      DmonThreshold* th = a->createThreshold();
      th->setName(VqbString(named("threshold ", t).c_str()));
      th->addLevel(VqbString("low"), 0, true, 50, false, 1);
      th->addLevel(VqbString("high"), 50, true, 100, true, 2);
      check(th->save(false) != 1, "threshold", th->getLastError());
      thresholds.push_back(th->getId());
      th->release();
    }
    for (int d = 0; d < k_dimensions; d++) {
      DmonDimension* dim = a->createDimension();
      dim->setName(VqbString(named("dimension ", d).c_str()));
      check(dim->save(false) != 1, "dimension", dim->getLastError());
      dimensions.push_back(dim->getId());
      dim->release();
    }
    for (int t = 0; t < k_tasks; t++) {
      DmonJob* task = a->createTask2();
      task->setName(VqbString(named("task ", t).c_str()));
      for (int r = 0; r < k_rules / k_tasks; r++) {
        int rule = rules[t * (k_rules / k_tasks) + r];
        task->addRule(rule);
        task->setRuleThreshold(rule, thresholds[(t + r) % k_thresholds]);
        task->setRuleDimension(rule, dimensions[(t + r) % k_dimensions]);
        task->setRuleWeight(rule, 1.0 + r);
        task->addEvent(rule, VqbString("RAISEEVENT"), VqbString("<raise/>"));
      }
      check(task->save(false) != 1, "task", task->getLastError());
      tasks.push_back(task->getId());
      task->release();
    }
    for (int g = 0; g < k_dashboards; g++) {
      DmonReportGroup* group = a->createReportGroup();
      group->setName(VqbString(named("dashboard ", g).c_str()));
      group->setThreshold(thresholds[g]);
      check(group->save(false) != 1, "dashboard", group->getLastError());
      group->release();
    }
    session->close();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  /* A fresh, empty target file. */
  std::string target() {
    std::string name = dir + "/target" + std::to_string(serial++) + ".vqrepo";
    DmonSession* s = createDmonSession();
    check(s->createSqliteFile(VqbString(name.c_str()), VqbString("")), "target", s->getLastError());
    s->close();
    return name;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

/* One whole-repository import into target. */
void importInto(const std::string& target) {
  Fixture& f = fixture();
  DmonImport* imp = createDmonImport();
  check(imp->openSqliteFile(0, VqbString(f.path.c_str())), "source", imp->getLastError());
  check(imp->openSqliteFile(1, VqbString(target.c_str())), "target", imp->getLastError());
  check(imp->run(), "run", imp->getLastError());
  imp->release();
}

/* An export set of every task, its sessions open: what a copy starts from. */
DmonExport* everyTask(const std::string& target) {
  Fixture& f = fixture();
  DmonExport* e = createDmonExport(0);
  check(e->openSqliteFile(0, VqbString(f.path.c_str())), "source", e->getLastError());
  check(e->openSqliteFile(1, VqbString(target.c_str())), "target", e->getLastError());
  for (int t : f.tasks) check(e->addTask(t), "addTask", e->getLastError());
  return e;
}

/* SQLite alone: the source attached to target, every table copied with its
** ids; the target's own first rows stay. */
void rawCopyInto(const std::string& target) {
  vqbench::SqlitePeer peer;
  peer.open(target);
  std::string attach = "ATTACH DATABASE '" + fixture().path + "' AS SRC";
  peer.run(attach.c_str());
  for (const char* table : k_tables) {
    std::string sql = std::string("INSERT OR IGNORE INTO main.\"") + table + "\" SELECT * FROM SRC.\"" + table + "\"";
    peer.run(sql.c_str());
  }
  peer.run("DETACH DATABASE SRC");
  peer.close();
}

void BM_Import(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    state.ResumeTiming();
    importInto(target);
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CopyToTarget(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    DmonExport* e = everyTask(target);
    state.ResumeTiming();
    check(e->copyToTarget(), "copy", e->getLastError());
    state.PauseTiming();
    e->release();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerRawCopy(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    state.ResumeTiming();
    rawCopyInto(target);
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyToTarget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeerRawCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

/* The objects of the source repository: the rates of the summary are
** objects per second of one copy (the same count on both sides). */
constexpr size_t k_objects = k_fields + k_field_sets + k_metrics + k_rules + k_rule_sets + k_tasks + k_thresholds +
                             k_dimensions + k_dashboards;

/* Objects per second of work into a fresh target made before the timing. */
template <class Work>
double copiesPerSecond(Work work) {
  std::string target = fixture().target();
  double rate = vqbench::rate_of([&] { work(target); }, k_objects);
  std::filesystem::remove(target);
  return rate;
}

void summary() {
  std::vector<double> imports, copies, raws;
  for (int round = 0; round < 5; round++) {
    imports.push_back(copiesPerSecond(importInto));
    std::string target = fixture().target();
    DmonExport* e = everyTask(target);
    copies.push_back(vqbench::rate_of([&] { check(e->copyToTarget(), "copy", e->getLastError()); }, k_objects));
    e->release();
    std::filesystem::remove(target);
    raws.push_back(copiesPerSecond(rawCopyInto));
  }
  double raw = vqbench::median(raws);
  vqbench::report("monitoring import, whole repo (objects)", {vqbench::median(imports), raw},
                  "SQLite ATTACH + INSERT..SELECT", 0.1);
  vqbench::report("monitoring copyToTarget, all tasks (objects)", {vqbench::median(copies), raw},
                  "SQLite ATTACH + INSERT..SELECT", 0.1);
}

}  // namespace

int main(int argc, char** argv) {
  fixture();
  return vqbench::run_with_summary(argc, argv, summary, "bench_monitor_import");
}

// What copying monitoring objects costs against SQLite alone, on repository
// files of two sizes: the whole one of 2 000 fields, 200 field sets, 500
// custom metrics, 5 000 rules, 100 rule sets, 500 tasks with 10 events each,
// 50 thresholds, 20 dimensions and 10 dashboards, and one of a fifth of each:
//  - the whole-repository import into a fresh target (in sets between two
//    files), against ATTACH and one INSERT ... SELECT per table with the ids
//    kept;
//  - copyToTarget of an export set of every task (with its rules, custom
//    metrics, fields, thresholds and dimensions) into a fresh target, in
//    sets too, against the same raw copy.
// The peer does no checks, saves no objects and remaps no ids: the ratios
// show what those cost. Before any timing, each size's import and copy in
// sets are compared with the object path's, the reference: every table of
// the two targets, new UUIDs and the copy's dates masked
// (dmonimport_testing.h), must read the same. Files lie in /dev/shm when
// there is one. The summary rows take the median of five rounds of each
// side, run in turns, each into a fresh target made before its timing.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_util.h"
#include "dmonexportimpl.h"
#include "dmonimport_testing.h"
#include "dmonimportimpl.h"
#include "vqmon.h"

namespace {

/* The counts of the whole repository; a fixture of scale s has s fifths. */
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
  size_t objects = 0; /* of the source: the items of one copy */
  explicit Fixture(int fifths) {
    auto part = [fifths](int whole) { return whole * fifths / 5; };
    const int fields = part(k_fields), field_sets = part(k_field_sets), metric_count = part(k_metrics),
              rule_count = part(k_rules), rule_sets = part(k_rule_sets), task_count = part(k_tasks),
              threshold_count = part(k_thresholds), dimension_count = part(k_dimensions),
              dashboards = part(k_dashboards);
    objects = (size_t)(fields + field_sets + metric_count + rule_count + rule_sets + task_count + threshold_count +
                       dimension_count + dashboards);
    dir = vqbench::monitor_bench_dir("monimport");
    path = dir + "/source.vqrepo";
    DmonSession* session = createDmonSession();
    check(session->createSqliteFile(VqbString(path.c_str()), VqbString("")), "create", session->getLastError());
    DmonAdmin* a = session->getAdmin();
    for (int f = 0; f < fields; f++) {
      DmonField* field = a->createField();
      field->setName(VqbString(named("F", f).c_str()));
      field->setDescription(VqbString("a field"));
      check(field->save(false) != 1, "field", field->getLastError());
      field->release();
    }
    for (int s = 0; s < field_sets; s++) {
      DmonFieldSet* set = a->createFieldSet();
      set->setName(VqbString(named("set ", s).c_str()));
      for (int f = 0; f < 10; f++) set->addField(VqbString(named("F", (s * 10 + f) % fields).c_str()));
      check(set->save(false) != 1, "field set", set->getLastError());
      set->release();
    }
    std::vector<int> metrics, rules, thresholds, dimensions;
    for (int m = 0; m < metric_count; m++) {
      DmonCustomMetric* metric = a->createCustomMetric();
      metric->setName(VqbString(named("metric ", m).c_str()));
      metric->setExpression(VqbString("out = in"));
      metric->addInputField(VqbString("in"));
      metric->addOutputField(VqbString("out"));
      check(metric->save(false) != 1, "metric", metric->getLastError());
      metrics.push_back(metric->getId());
      metric->release();
    }
    for (int r = 0; r < rule_count; r++) {
      DmonRule* rule = a->createRule2();
      rule->setName(VqbString(named("rule ", r).c_str()));
      rule->setType(VqbString("ROW"));
      rule->setExpression(VqbString("true"));
      for (int f = 0; f < 3; f++) rule->addField(VqbString(named("F", (r + f * 7) % fields).c_str()));
      DmonCustomMetricMapper* mapper = rule->addCustomMetric((unsigned)metrics[r % metric_count]);
      mapper->addInputMapping(VqbString(named("F", r % fields).c_str()), VqbString("in"));
      mapper->addOutputMapping(VqbString(named("F", (r + 1) % fields).c_str()), VqbString("out"));
      check(rule->save(false) != 1, "rule", rule->getLastError());
      rules.push_back(rule->getId());
      rule->release();
    }
    for (int s = 0; s < rule_sets; s++) {
      DmonRuleSet* set = a->createRuleSet();
      set->setName(VqbString(named("rule set ", s).c_str()));
      for (int r = 0; r < 10; r++) set->addRule((unsigned)rules[(s * 10 + r) % rule_count]);
      check(set->save(false) != 1, "rule set", set->getLastError());
      set->release();
    }
    for (int t = 0; t < threshold_count; t++) {
      DmonThreshold* th = a->createThreshold();
      th->setName(VqbString(named("threshold ", t).c_str()));
      th->addLevel(VqbString("low"), 0, true, 50, false, 1);
      th->addLevel(VqbString("high"), 50, true, 100, true, 2);
      check(th->save(false) != 1, "threshold", th->getLastError());
      thresholds.push_back(th->getId());
      th->release();
    }
    for (int d = 0; d < dimension_count; d++) {
      DmonDimension* dim = a->createDimension();
      dim->setName(VqbString(named("dimension ", d).c_str()));
      check(dim->save(false) != 1, "dimension", dim->getLastError());
      dimensions.push_back(dim->getId());
      dim->release();
    }
    const int rules_per_task = rule_count / task_count;
    for (int t = 0; t < task_count; t++) {
      DmonJob* task = a->createTask2();
      task->setName(VqbString(named("task ", t).c_str()));
      for (int r = 0; r < rules_per_task && r < k_events; r++) {
        int rule = rules[t * rules_per_task + r];
        task->addRule(rule);
        task->setRuleThreshold(rule, thresholds[(t + r) % threshold_count]);
        task->setRuleDimension(rule, dimensions[(t + r) % dimension_count]);
        task->setRuleWeight(rule, 1.0 + r);
        task->addEvent(rule, VqbString("RAISEEVENT"), VqbString("<raise/>"));
      }
      check(task->save(false) != 1, "task", task->getLastError());
      tasks.push_back(task->getId());
      task->release();
    }
    for (int g = 0; g < dashboards; g++) {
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

/* The two sizes: a fifth, and the whole. */
Fixture& fixture(int fifths) {
  static std::unique_ptr<Fixture> small, whole;
  std::unique_ptr<Fixture>& f = fifths == 5 ? whole : small;
  if (!f) f = std::make_unique<Fixture>(fifths);
  return *f;
}

/* One whole-repository import into target, in sets or object by object;
** the import must go the way asked. */
void importInto(Fixture& f, const std::string& target, bool inSets) {
  DmonImportImpl* imp = static_cast<DmonImportImpl*>(createDmonImport());
  imp->allowSets(inSets);
  check(imp->openSqliteFile(0, VqbString(f.path.c_str())), "source", imp->getLastError());
  check(imp->openSqliteFile(1, VqbString(target.c_str())), "target", imp->getLastError());
  check(imp->run(), "run", imp->getLastError());
  check(imp->ranInSets() == inSets, "the way of the import", imp->whyByObjects());
  imp->release();
}

/* An export set of every task, its sessions open: what a copy starts from;
** its copy goes in sets or item by item. */
DmonExport* everyTask(Fixture& f, const std::string& target, bool inSets = true) {
  DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(0));
  e->allowSets(inSets);
  check(e->openSqliteFile(0, VqbString(f.path.c_str())), "source", e->getLastError());
  check(e->openSqliteFile(1, VqbString(target.c_str())), "target", e->getLastError());
  for (int t : f.tasks) check(e->addTask(t), "addTask", e->getLastError());
  return e;
}

/* SQLite alone: the source attached to target, every table copied with its
** ids; the target's own first rows stay. */
void rawCopyInto(Fixture& f, const std::string& target) {
  vqbench::SqlitePeer peer;
  peer.open(target);
  std::string attach = "ATTACH DATABASE '" + f.path + "' AS SRC";
  peer.run(attach.c_str());
  for (const char* table : k_tables) {
    std::string sql = std::string("INSERT OR IGNORE INTO main.\"") + table + "\" SELECT * FROM SRC.\"" + table + "\"";
    peer.run(sql.c_str());
  }
  peer.run("DETACH DATABASE SRC");
  peer.close();
}

/* One copy of the set of every task into target, in sets or item by item;
** the copy must go the way asked. */
void copyInto(Fixture& f, const std::string& target, bool inSets) {
  DmonExportImpl* e = static_cast<DmonExportImpl*>(everyTask(f, target, inSets));
  check(e->copyToTarget(), "copy", e->getLastError());
  check(e->ranInSets() == inSets, "the way of the copy", e->whyByObjects());
  e->release();
}

/* A work in sets against the object path's into two copies of one fresh
** target: the benchmark ends when any table reads otherwise. */
template <class Work>
void compareWithObjectPath(Fixture& f, const char* what, Work work) {
  std::string first = f.target(), second = f.dir + "/second.vqrepo";
  std::filesystem::copy_file(first, second);
  double from = VqbDate::now().asDouble();
  work(f, first, false);
  work(f, second, true);
  double to = VqbDate::now().asDouble();
  std::string error;
  std::vector<std::string> reference = vqmon_testing::repositoryLines(first, from, to, &error);
  std::vector<std::string> inSets = vqmon_testing::repositoryLines(second, from, to, &error);
  if (reference.empty() || reference != inSets) {
    fprintf(stderr, "the %s in sets differs from the object path's: %s %s\n", what, error.c_str(),
            vqmon_testing::firstDifference(reference, inSets).c_str());
    exit(1);
  }
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

void BM_Import(benchmark::State& state) {
  Fixture& f = fixture(5);
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    state.ResumeTiming();
    importInto(f, target, true);
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CopyToTarget(benchmark::State& state) {
  Fixture& f = fixture(5);
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    DmonExport* e = everyTask(f, target);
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
  Fixture& f = fixture(5);
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = f.target();
    state.ResumeTiming();
    rawCopyInto(f, target);
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyToTarget)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeerRawCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

/* Objects per second of work into a fresh target made before the timing. */
template <class Work>
double copiesPerSecond(Fixture& f, Work work) {
  std::string target = f.target();
  double rate = vqbench::rate_of([&] { work(target); }, f.objects);
  std::filesystem::remove(target);
  return rate;
}

void summary() {
  for (int fifths : {1, 5}) {
    Fixture& f = fixture(fifths);
    std::vector<double> imports, copies, raws;
    for (int round = 0; round < 5; round++) {
      imports.push_back(copiesPerSecond(f, [&](const std::string& t) { importInto(f, t, true); }));
      std::string target = f.target();
      DmonExport* e = everyTask(f, target);
      copies.push_back(vqbench::rate_of([&] { check(e->copyToTarget(), "copy", e->getLastError()); }, f.objects));
      check(static_cast<DmonExportImpl*>(e)->ranInSets(), "the way of the copy",
            static_cast<DmonExportImpl*>(e)->whyByObjects());
      e->release();
      std::filesystem::remove(target);
      raws.push_back(copiesPerSecond(f, [&](const std::string& t) { rawCopyInto(f, t); }));
    }
    double raw = vqbench::median(raws);
    std::string size = std::to_string(f.objects) + " objects";
    std::string import = "monitoring import in sets, whole repo, " + size;
    std::string copy = "monitoring copyToTarget in sets, all tasks, " + size;
    vqbench::report(import.c_str(), {vqbench::median(imports), raw}, "SQLite ATTACH + INSERT..SELECT", 0.2);
    vqbench::report(copy.c_str(), {vqbench::median(copies), raw}, "SQLite ATTACH + INSERT..SELECT", 0.2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int fifths : {1, 5}) {
    compareWithObjectPath(fixture(fifths), "import", importInto);
    compareWithObjectPath(fixture(fifths), "copy", copyInto);
  }
  return vqbench::run_with_summary(argc, argv, summary, "bench_monitor_import");
}

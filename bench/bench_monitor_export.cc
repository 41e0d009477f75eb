// What the selective export costs over a repository file of 200 tasks, each
// with 20 rules of 3 fields and one custom metric per rule, against plain
// work in the same run:
//  - adding the 200 tasks to an export set (the closure over thresholds,
//    dimensions, rules, custom metrics and fields, the reference counts and
//    the item loads), against loading the same objects through the facade
//    without the set;
//  - writing the 4 000 rule files and 200 task files of the set, against
//    writing the same documents, already held as DOM trees, with the DOM.
// The file lies in /dev/shm when there is one. Prints the rates and ratios.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "dmonexportimpl.h"
#include "domxml.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_tasks = 200;
constexpr int k_rules_per_task = 20;

struct Fixture {
  std::string dir, path;
  std::vector<int> tasks;
  Fixture() {
    dir = vqbench::monitor_bench_dir("monexport");
    path = dir + "/source.vqrepo";
    DmonSession* session = createDmonSession();
    if (!session->createSqliteFile(VqbString(path.c_str()), VqbString(""))) {
      fprintf(stderr, "create: %s\n", session->getLastError().c_str());
      exit(1);
    }
    DmonAdmin* admin = session->getAdmin();
    for (int f = 0; f < 60; f++) {
      DmonField* field = admin->createField();
      field->setName(VqbString(vqbench::numbered("F", f).c_str()));
      field->save(false);
      field->release();
    }
    int serial = 0;
    for (int t = 0; t < k_tasks; t++) {
      DmonJob* task = admin->createTask2();
      task->setName(VqbString(("task " + std::to_string(t)).c_str()));
      for (int r = 0; r < k_rules_per_task; r++, serial++) {
        DmonCustomMetric* metric = admin->createCustomMetric();
        metric->setName(VqbString(("metric " + std::to_string(serial)).c_str()));
        metric->addInputField(VqbString("in"));
        metric->addOutputField(VqbString("out"));
        metric->save(false);
        int m = metric->getId();
        metric->release();
        DmonRule* rule = admin->createRule2();
        rule->setName(VqbString(("rule " + std::to_string(serial)).c_str()));
        rule->setType(VqbString("ROW"));
        for (int f = 0; f < 3; f++) rule->addField(VqbString(vqbench::numbered("F", (serial + f * 7) % 60).c_str()));
        DmonCustomMetricMapper* mapper = rule->addCustomMetric((unsigned)m);
        mapper->addInputMapping(VqbString(vqbench::numbered("F", serial % 60).c_str()), VqbString("in"));
        if (rule->save(false) != 0) {
          fprintf(stderr, "rule: %s\n", rule->getLastError().c_str());
          exit(1);
        }
        task->addRule(rule->getId());
        rule->release();
      }
      if (task->save(false) != 0) {
        fprintf(stderr, "task: %s\n", task->getLastError().c_str());
        exit(1);
      }
      tasks.push_back(task->getId());
      task->release();
    }
    session->close();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  DmonExportImpl* exportSet(bool withTasks) const {
    DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(0));
    if (!e->openSqliteFile(0, VqbString(path.c_str()))) exit(1);
    if (withTasks)
      for (int t : tasks)
        if (!e->addTask(t)) {
          fprintf(stderr, "addTask: %s\n", e->getLastError().c_str());
          exit(1);
        }
    return e;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ExportAddTasks(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    DmonExportImpl* e = f.exportSet(true);
    benchmark::DoNotOptimize(e->getRuleCount());
    e->release();
  }
  state.SetItemsProcessed(state.iterations() * k_tasks);
}

/* The same objects loaded through the facade: each task, its entries'
** thresholds and dimensions, its rules with their custom metrics and
** fields, every object released again. */
void BM_PeerFacadeLoads(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    DmonSession* s = createDmonSession();
    s->openSqliteFile(VqbString(f.path.c_str()));
    DmonAdmin* a = s->getAdmin();
    for (int t : f.tasks) {
      DmonJob* task = a->getTask(t);
      for (int i = 0; i < task->getRuleCount(); i++) {
        int rule = task->getRuleId(i);
        if (DmonThreshold* th = task->getRuleThreshold(rule)) th->release();
        if (DmonDimension* d = task->getRuleDimension(rule)) d->release();
      }
      task->release();
      DmonCursor* rules = a->listRulesOfTask(t);
      while (rules->next() == 1) {
        int id = rules->getInt(0);
        DmonCursor* metrics = a->listCustomMetricsForRule(id);
        while (metrics->next() == 1) a->getCustomMetric(metrics->getInt(0))->release();
        metrics->release();
        DmonRule* rule = a->getRule(id);
        for (int i = 0; i < rule->getFieldCount(); i++)
          if (DmonField* field = a->getField(rule->getField(i))) field->release();
        rule->release();
      }
      rules->release();
    }
    s->close();
  }
  state.SetItemsProcessed(state.iterations() * k_tasks);
}

void BM_ExportWriteXml(benchmark::State& state) {
  Fixture& f = fixture();
  DmonExportImpl* e = f.exportSet(true);
  std::string out = f.dir + "/xml";
  std::filesystem::create_directory(out);
  VqbString directory(out.c_str());
  for (auto _ : state) {
    for (int i = 0; i < e->getRuleCount(); i++)
      if (!static_cast<DmonRuleExImpl*>(e->getRuleAt(i))->writeXml(directory)) state.SkipWithError("rule file");
    for (int i = 0; i < e->getTaskCount(); i++)
      if (!static_cast<DmonJobExImpl*>(e->getTaskAt(i))->writeXml(directory)) state.SkipWithError("task file");
  }
  state.SetItemsProcessed(state.iterations() * (e->getRuleCount() + e->getTaskCount()));
  e->release();
}

/* The files the export wrote, held as DOM trees, written again. */
void BM_PeerDomWrites(benchmark::State& state) {
  Fixture& f = fixture();
  std::string in = f.dir + "/xml", out = f.dir + "/peer";
  std::filesystem::create_directory(out);
  std::vector<std::unique_ptr<VqDom>> documents;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(in)) {
    FILE* file = fopen(entry.path().c_str(), "rb");
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    documents.push_back(std::make_unique<VqDom>());
    if (!documents.back()->loadXML(text.c_str())) exit(1);
    names.push_back(out + "/" + entry.path().filename().string());
  }
  for (auto _ : state)
    for (size_t i = 0; i < documents.size(); i++)
      if (!documents[i]->createFile(names[i].c_str(), true)) state.SkipWithError("peer file");
  state.SetItemsProcessed(state.iterations() * documents.size());
}

BENCHMARK(BM_ExportAddTasks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerFacadeLoads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportWriteXml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerDomWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "tasks added to an export set", "tasks/s", 1, "BM_ExportAddTasks/iterations:3",
              "BM_PeerFacadeLoads/iterations:3", "the same loads through the facade");
  print_ratio(reporter, "rule and task files written", "files/s", 1, "BM_ExportWriteXml/iterations:3",
              "BM_PeerDomWrites/iterations:3", "DOM trees in memory written");
  return 0;
}

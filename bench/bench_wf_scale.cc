// How the cost of a workflow job grows with its size, each at two sizes so
// that the ratio of their times shows the growth (10x the nodes in about
// 10x the time is linear):
//   - loading a job file (WEEngine::loadJob) of a chain of 10 000 and
//     100 000 JOBVARIABLE nodes, against the parse and walk of the same
//     file by the job document's DOM alone, the floor of any load;
//   - running a chain of 10 000 and 100 000 such nodes, each adding 1 to
//     the job variable C (checked), against the run of 1 000;
//   - running 1 000 and 10 000 FORK nodes nested in one another around one
//     such node: the dispatch passes that start and end them;
//   - running a FORKLOOP of 10 000 and 100 000 branches of one such node,
//     with the growth of the peak resident memory during the run printed
//     beside each (the peak is reset before each run where the system
//     allows it), which stays bounded as the branches are made as they run.
// Prints nodes per second, the time ratio of each pair and the peak memory.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>

#include "../workflow/testing/run_done.h"
#include "bench_rates.h"
#include "domxml.h"
#include "impl_we_job.h"
#include "wf_bench_engine.h"
#include "we_engine.h"
#include "we_exec.h"

namespace {

std::string g_home;

WEEngineImpl* engine() { return vqbench::wf_engine("/tmp/vqbenchwfscale-XXXXXX", &g_home); }

/* A line of /proc/self/status in MiB ("VmHWM", "VmRSS"); 0 without it. */
double status_mib(const char* key) { return (double)vqbench::status_kib(key) / 1024.0; }

/* Resets the peak resident memory to the current one; the resident
** memory now, in MiB. */
double reset_peak() {
  vqbench::reset_peak();
  return status_mib("VmRSS");
}

/* ---- the job documents ---------------------------------------------------------------------- */

const char k_head[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velquordocument class=\"wfjob\" version=\"1\">\n"
    "<job id=\"scale\" newnodecounter=\"0\" errbehavior=\"0\" mapfailbehavior=\"0\">\n"
    "<vardefset><vardef name=\"C\" description=\"\" type=\"STRING\" scope=\"OUTPUT\"/></vardefset>\n";
const char k_tail[] = "</job></velquordocument>\n";

/* A node element adding 1 to C, with its successor when next is given. */
std::string adder(const std::string& id, bool top, const std::string& next = "") {
  std::string text = "<node id=\"" + id + "\" type=\"JOBVARIABLE\" errbehavior=\"0\" mapfailbehavior=\"0\" "
                     "worktype=\"0\" skipexecflag=\"0\" istoplevel=\"" + (top ? "1" : "0") + "\"><valset>"
                     "<val name=\"NAME\" type=\"STRING\" nullmacro=\"0\"><row><col>C</col></row></val>"
                     "<val name=\"OPERATION\" type=\"STRING\" nullmacro=\"0\"><row><col>ADD</col></row></val>"
                     "<val name=\"PARAMETER\" type=\"STRING\" nullmacro=\"0\"><row><col>1</col></row></val></valset>";
  if (!next.empty()) text += "<subnodes><subnode id=\"" + next + "\" slot=\"0\"/></subnodes>";
  return text + "</node>\n";
}

std::string container(const char* type, const std::string& id, bool top, const std::string& child,
                      const std::string& branches = "") {
  std::string text = "<node id=\"" + id + "\" type=\"" + type + "\" errbehavior=\"0\" mapfailbehavior=\"0\" "
                     "worktype=\"0\" skipexecflag=\"0\" istoplevel=\"" + (top ? "1" : "0") + "\">";
  if (!branches.empty())
    text += "<valset><val name=\"BRANCH_COUNT\" type=\"STRING\" nullmacro=\"0\"><row><col>" + branches +
            "</col></row></val></valset>";
  return text + "<children><child id=\"" + child + "\"/></children></node>\n";
}

std::string chain_document(int n) {
  std::string text = k_head;
  for (int i = 0; i < n; i++)
    text += adder("n" + std::to_string(i), i == 0, i + 1 < n ? "n" + std::to_string(i + 1) : "");
  return text + k_tail;
}

std::string nested_forks_document(int n) {
  std::string text = k_head;
  for (int i = 0; i < n; i++)
    text += container("FORK", "f" + std::to_string(i), i == 0, i + 1 < n ? "f" + std::to_string(i + 1) : "leaf");
  text += adder("leaf", false);
  return text + k_tail;
}

std::string fork_loop_document(int n) {
  return std::string(k_head) + container("FORKLOOP", "loop", true, "body", std::to_string(n)) + adder("body", false) +
         k_tail;
}

/* The document written into the benchmarks' home once; its path. */
std::string job_file(const std::string& name, const std::string& text) {
  engine();
  std::string path = g_home + "/" + name + ".vjf";
  std::ifstream present(path);
  if (present.good()) return path;
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

/* The job of a file, loaded; aborts when it cannot be. */
WEJobImpl* load(const std::string& path) {
  WEJob* job = engine()->loadJob(path.c_str(), nullptr);
  if (job == nullptr) {
    fprintf(stderr, "%s: %s\n", path.c_str(), engine()->getLastError().c_str());
    abort();
  }
  return static_cast<WEJobImpl*>(job);
}

/* Runs a job to its end; false with the reason when it did not complete
** or when C is not expected. */
bool run(WEJobImpl* job, long expected, std::string* why) {
  WECallCtx ctx;
  WEExecImpl* exec = job->getExecImpl(&ctx);
  RunDone done;
  if (exec == nullptr || !exec->run(&ctx, &done)) return *why = ctx.message.str(), false;
  if (!done.wait()) return *why = "the run did not end within its bound", false;
  if (!done.success) return *why = done.message, false;
  VqbString value;
  unsigned type = 0;
  if (!exec->getJobVariable(&ctx, "C", &value, &type) || value.str() != std::to_string(expected))
    return *why = "C is " + value.str() + ", not " + std::to_string(expected), false;
  return true;
}

/* ---- the rows ------------------------------------------------------------------------------- */

void BM_LoadChain(benchmark::State& state) {
  int n = (int)state.range(0);
  std::string path = job_file("chain" + std::to_string(n), chain_document(n));
  for (auto _ : state) {
    WEJobImpl* job = load(path);
    state.PauseTiming();
    job->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ParseChain(benchmark::State& state) {
  int n = (int)state.range(0);
  std::string path = job_file("chain" + std::to_string(n), chain_document(n));
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VqDom dom;
    if (!dom.loadXML(text.c_str())) state.SkipWithError("the document does not parse");
    long elements = 0;
    VqDomNode job = dom.getRoot().getFirstChild();
    for (VqDomNode node = job.getFirstChild(); !node.null(); node = node.getNextSibling()) {
      benchmark::DoNotOptimize(node.getAttributeValue("id"));
      elements++;
    }
    benchmark::DoNotOptimize(elements);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

/* Runs the job of text once per iteration (loaded outside the timing). */
void run_rows(benchmark::State& state, const std::string& name, const std::string& text, long nodes, long expected,
              bool memory) {
  std::string path = job_file(name, text);
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WEJobImpl* job = load(path);
    double before = reset_peak();
    state.ResumeTiming();
    std::string why;
    if (!run(job, expected, &why)) state.SkipWithError(why.c_str());
    state.PauseTiming();
    double peak = status_mib("VmHWM");
    if (peak - before > grown) grown = peak - before;
    job->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  if (memory) state.counters["peak_MiB_grown"] = grown;
}

void BM_RunChain(benchmark::State& state) {
  int n = (int)state.range(0);
  run_rows(state, "chain" + std::to_string(n), chain_document(n), n, n, false);
}

void BM_RunNestedForks(benchmark::State& state) {
  int n = (int)state.range(0);
  run_rows(state, "forks" + std::to_string(n), nested_forks_document(n), n + 1, 1, false);
}

void BM_RunForkLoop(benchmark::State& state) {
  int n = (int)state.range(0);
  run_rows(state, "loop" + std::to_string(n), fork_loop_document(n), n, n, true);
}

BENCHMARK(BM_LoadChain)->Arg(10000)->Arg(100000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseChain)->Arg(10000)->Arg(100000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunChain)->Arg(10000)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunNestedForks)->Arg(1000)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunForkLoop)->Arg(10000)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

vqbench::RateReporter* g_reporter = nullptr;

/* The rate of the row whose name begins with row/size (the reporter adds
** the iteration count and the clock), or 0. */
double rate_of(const std::string& row, const char* size) {
  std::string name = row + "/" + size;
  for (const auto& [key, rate] : g_reporter->rates)
    if (key == name || key.rfind(name + "/", 0) == 0) return rate;
  return 0;
}

/* The time of the larger run over the smaller's, with the growth of the size. */
void growth(const char* what, const std::string& row, const char* small, const char* large, double sizes) {
  double a = rate_of(row, small), b = rate_of(row, large);
  if (a <= 0 || b <= 0) return;
  printf("%-34s %9.1f knodes/s at %-7s %9.1f knodes/s at %-7s %.0fx the nodes in %.1fx the time\n", what, a / 1e3,
         small, b / 1e3, large, sizes, sizes * a / b);
}

void summary() {
  growth("load a chain (loadJob)", "BM_LoadChain", "10000", "100000", 10);
  growth("parse it (the DOM alone)", "BM_ParseChain", "10000", "100000", 10);
  double load = rate_of("BM_LoadChain", "100000"), parse = rate_of("BM_ParseChain", "100000");
  if (load > 0 && parse > 0)
    printf("%-34s %9.1f knodes/s against its parse %9.1f knodes/s, ratio %.2f\n", "load 100 000 nodes", load / 1e3,
           parse / 1e3, load / parse);
  growth("run a chain", "BM_RunChain", "10000", "100000", 10);
  growth("run nested forks", "BM_RunNestedForks", "1000", "10000", 10);
  growth("run a fork loop", "BM_RunForkLoop", "10000", "100000", 10);
}

}  // namespace

int main(int argc, char** argv) {
  return vqbench::run_with_rates(argc, argv, &g_reporter, summary, "bench_wf_scale");
}

// The steps as a user runs them: vqsteprun CSV to CSV, a whole process per
// run, beside the tools a user would otherwise reach for, on the same
// files in the same run (LC_ALL=C, one sort thread):
//   - SORT of 2,000,000 rows by two text keys against GNU `sort -t,
//     -k1,1 -k2,2 --parallel=1` and the sqlite3 program's ORDER BY, and
//     the in-memory sort against the same sort spilling with a 16 MiB
//     budget;
//   - JOIN (inner, MEMLOAD NONE) of 1,000,000 x 1,000,000 rows with
//     unique keys against `sort | sort | join` on the same unsorted files
//     and the sqlite3 program's `JOIN ... ON a.k = b.k` with an index on
//     the right key and without one (SQLite then builds an automatic
//     index); the same step against GNU `join` on input sorted ahead;
//   - UNION of 2 x 1,000,000 rows against `cat`.
// The sqlite3 databases are filled before the timed part (the import is
// not timed). Every output is compared with its peer's before anything is
// timed: byte for byte where the order is defined (sort, union), else as a
// multiset of lines (join). Rates are input rows per second of the median
// of three paired runs; the peak resident memory of each side is its
// process's maxrss; the join on sorted input runs at a quarter of its rows
// and at all of them, so that the memory of both shows it flat.
// VQ_BENCH_CSV_ROWS sets the sort's row count (the join and the union
// take half of it a side); the files go to TMPDIR. With VQ_BENCH_CHECK
// (make bench-check) each comparison is made once and nothing is timed.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_steps.h"
#include "bench_report.h"

extern char** environ;

namespace {

using vqbench::mix;

struct Timed {
  double seconds = 0;
  long maxKiB = 0;
  bool ok = false;
};

/* Runs a shell command line (LC_ALL=C) and times it whole. */
Timed run_shell(const std::string& line) {
  Timed t;
  std::string wrapped = "LC_ALL=C exec /bin/sh -c '" + line + "'";
  const char* argv[] = {"/bin/sh", "-c", wrapped.c_str(), nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return t;
  int status = 0;
  struct rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid) return t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.maxKiB = usage.ru_maxrss;
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

void check(bool same, const char* what);

/* Ours and the peer's run once each, their outputs compared (same, named
** what), and then, unless the run only checks, the median of three
** paired runs of each. */
std::pair<Timed, Timed> paired(const std::string& ours, const std::string& peer, const std::function<bool()>& same,
                               const char* what) {
  std::vector<Timed> a, b;
  for (int i = 0; i < (vqbench::check_only() ? 1 : 4); i++) {
    a.push_back(run_shell(ours));
    b.push_back(run_shell(peer));
    if (!a.back().ok || !b.back().ok) {
      fprintf(stderr, "a run failed:\n  %s\n  %s\n", ours.c_str(), peer.c_str());
      exit(1);
    }
    if (i == 0) {
      check(same(), what);
      /* The first runs only warm the files up and give the outputs. */
      if (!vqbench::check_only()) a.clear(), b.clear();
    }
  }
  if (vqbench::check_only()) return {a[0], b[0]};
  auto median = [](std::vector<Timed> v) {
    std::sort(v.begin(), v.end(), [](const Timed& x, const Timed& y) { return x.seconds < y.seconds; });
    long peak = 0;
    for (const Timed& t : v) peak = std::max(peak, t.maxKiB);
    Timed m = v[1];
    m.maxKiB = peak;
    return m;
  };
  return {median(a), median(b)};
}

/* Whether a's text after its first line (the step's typed header) is b's
** text, compared as the files stream (the benchmark stays small, so that
** the children's memory is their own). */
bool same_body(const std::string& a, const std::string& b) {
  return run_shell("tail -n +2 " + a + " | cmp -s - " + b).ok;
}

/* An order-free digest of a file's lines (after skip lines): their count
** and the sum of their hashes. */
std::pair<size_t, uint64_t> lines_digest(const std::string& path, size_t skip = 0) {
  std::ifstream in(path, std::ios::binary);
  size_t n = 0;
  uint64_t sum = 0;
  for (std::string line; std::getline(in, line);) {
    if (skip > 0) {
      skip--;
      continue;
    }
    sum += mix(std::hash<std::string>()(line) + 0x9e3779b97f4a7c15ULL);
    n++;
  }
  return {n, sum};
}

/* The bytes of a file. */
long file_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? (long)in.tellg() : 0;
}

void check(bool same, const char* what) {
  printf("  outputs %s: %s\n", what, same ? "equal" : "DIFFER");
  if (!same) exit(1);
}

/* One summary row: input rows per second of both sides, their memory
** (nothing when the run only checks). */
void row(const char* operation, const char* peer, size_t rows, const std::pair<Timed, Timed>& t, double goal) {
  if (vqbench::check_only()) return;
  vqbench::Comparison c;
  c.engine = (double)rows / t.first.seconds;
  c.peer = (double)rows / t.second.seconds;
  printf("  vqsteprun %.2f s, %.0f MiB; %s %.2f s, %.0f MiB\n", t.first.seconds, t.first.maxKiB / 1024.0, peer,
         t.second.seconds, t.second.maxKiB / 1024.0);
  vqbench::report(operation, c, peer, goal);
}

}  // namespace

int main() {
  size_t rows = vqbench::rows_from_env("VQ_BENCH_CSV_ROWS", 2000000);
  size_t half = rows / 2;
  std::string dir = vqbench::temp_dir() + "/bench_steps_csv." + std::to_string(getpid());
  if (run_shell("mkdir -p " + dir).ok == false) return 1;
  std::string run = std::string(VQ_VQSTEPRUN) + " " + VQ_JSPLUG_LIBRARY + " ";

  /* ---- SORT ---- */
  {
    std::ofstream typed(dir + "/sort.csv"), plain(dir + "/sort.txt");
    typed << "k1,k2,v:integer\n";
    for (size_t r = 0; r < rows; r++) {
      std::string line = "name" + std::to_string(mix(r) % 200003) + ",c" + std::to_string(mix(r + 1) % 1000003) +
                         "-" + std::to_string(r) + "," + std::to_string(mix(r + 2) % 10000000) + "\n";
      typed << line;
      plain << line;
    }
  }
  std::ofstream(dir + "/sort.json") << "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"sort.csv\"}],"
                                       " \"parameters\": {\"SORT_FIELDS\": [[\"k1\", true], [\"k2\", true]]}}";
  run_shell("sqlite3 " + dir + "/sort.db \"CREATE TABLE t (k1 TEXT, k2 TEXT, v INTEGER);\" \".mode csv\" \".import " +
            dir + "/sort.txt t\"");
  printf("SORT %zu rows, two text keys (%.0f MB)\n", rows, file_size(dir + "/sort.txt") / 1e6);
  auto sortGnu = paired(run + dir + "/sort.json " + dir + "/sort.out",
                        "sort -t, -k1,1 -k2,2 --parallel=1 -T " + dir + " -o " + dir + "/gnu.out " + dir + "/sort.txt",
                        [&] { return same_body(dir + "/sort.out", dir + "/gnu.out"); }, "against GNU sort");
  row("SORT 2M rows CSV to CSV (rows/s)", "GNU sort --parallel=1", rows, sortGnu, 1.0);
  auto sortSql = paired(run + dir + "/sort.json " + dir + "/sort.out",
                        "sqlite3 -csv " + dir + "/sort.db \"SELECT k1, k2, v FROM t ORDER BY k1, k2;\" > " + dir +
                            "/sql.out",
                        [&] { return same_body(dir + "/sort.out", dir + "/sql.out"); }, "against sqlite3");
  row("SORT 2M rows CSV to CSV (rows/s)", "sqlite3 ORDER BY", rows, sortSql, 1.0);
  /* The in-memory sort against the same sort spilling seven or so runs
  ** (BASE/SORTBYTES 16 MiB): it must be at least as fast. */
  std::ofstream(dir + "/sort16.json") << "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"sort.csv\"}],"
                                         " \"parameters\": {\"SORT_FIELDS\": [[\"k1\", true], [\"k2\", true]],"
                                         " \"BASE/SORTBYTES\": 16777216}, \"options\": {\"BASE/TEMP\": \"" +
                                             dir + "\"}}";
  auto sortSpill = paired(run + dir + "/sort.json " + dir + "/sort.out", run + dir + "/sort16.json " + dir + "/spill.out",
                          [&] { return run_shell("cmp -s " + dir + "/sort.out " + dir + "/spill.out").ok; },
                          "in memory and spilled");
  row("SORT 2M rows in memory (rows/s)", "the same spilling, 16 MiB", rows, sortSpill, 1.0);
  run_shell("rm -f " + dir + "/sort.* " + dir + "/sort16.json " + dir + "/spill.out " + dir + "/gnu.out " + dir +
            "/sql.out");

  /* ---- JOIN ---- */
  {
    std::ofstream l(dir + "/left.csv"), r(dir + "/right.csv"), lp(dir + "/left.txt"), rp(dir + "/right.txt");
    l << "k,a:integer\n";
    r << "k,b:integer\n";
    for (size_t i = 0; i < half; i++) {
      /* Half the right keys are left keys. */
      std::string lk = "key" + std::to_string(mix(i)), rk = "key" + std::to_string(mix(i + half / 2));
      std::string left = lk + "," + std::to_string(i) + "\n", right = rk + "," + std::to_string(i * 3) + "\n";
      l << left, lp << left, r << right, rp << right;
    }
  }
  std::ofstream(dir + "/join.json") << "{\"step\": \"JOIN\", \"parents\": [{\"csv\": \"left.csv\"}, {\"csv\": "
                                       "\"right.csv\"}], \"parameters\": {\"JOINTYPE\": \"INNER\", \"JOINS\": [[0, "
                                       "\"k\", \"k\"]], \"OUTPUT_FIELDS\": [[\"k\", \"k\", 0], [\"a\", \"a\", 0], "
                                       "[\"b\", \"b\", 1]]}}";
  std::string db = dir + "/join.db";
  run_shell("sqlite3 " + db + " \"CREATE TABLE a (k TEXT, a INTEGER); CREATE TABLE b (k TEXT, b INTEGER);\" "
            "\".mode csv\" \".import " + dir + "/left.txt a\" \".import " + dir + "/right.txt b\"");
  run_shell("cp " + db + " " + dir + "/joinx.db && sqlite3 " + dir + "/joinx.db \"CREATE INDEX bk ON b (k);\"");
  printf("JOIN %zu x %zu rows, unique keys, half of them matching\n", half, half);
  std::string step = run + dir + "/join.json " + dir + "/join.out";
  std::pair<size_t, uint64_t> ours;
  auto joinPipe = paired(step,
                         "sort -t, -k1,1 --parallel=1 -T " + dir + " " + dir + "/left.txt > " + dir +
                             "/l.s && sort -t, -k1,1 --parallel=1 -T " + dir + " " + dir + "/right.txt > " + dir +
                             "/r.s && join -t, " + dir + "/l.s " + dir + "/r.s > " + dir + "/pipe.out",
                         [&] {
                           ours = lines_digest(dir + "/join.out", 1);
                           return ours == lines_digest(dir + "/pipe.out");
                         },
                         "against sort | sort | join");
  row("JOIN 1M x 1M CSV to CSV (rows/s)", "sort | sort | join", 2 * half, joinPipe, 1.0);
  const char* select = "\"SELECT a.k, a.a, b.b FROM a JOIN b ON a.k = b.k;\"";
  auto joinSql = paired(step, "sqlite3 -csv " + db + " " + select + " > " + dir + "/sql.out",
                        [&] { return ours == lines_digest(dir + "/sql.out"); }, "against sqlite3 (automatic index)");
  row("JOIN 1M x 1M CSV to CSV (rows/s)", "sqlite3 ON a.k = b.k", 2 * half, joinSql, 1.0);
  auto joinIdx = paired(step, "sqlite3 -csv " + dir + "/joinx.db " + select + " > " + dir + "/sql.out",
                        [&] { return ours == lines_digest(dir + "/sql.out"); }, "against sqlite3 (index on b.k)");
  row("JOIN 1M x 1M CSV to CSV (rows/s)", "sqlite3 ON a.k = b.k, index", 2 * half, joinIdx, 1.0);
  /* Input sorted ahead, GNU join's home ground: the step finds both sides
  ** in key order and merges them as they come. Two sizes, a quarter and
  ** the whole, so that the peak memory of both sides shows that it does
  ** not grow with the input. */
  for (size_t part : {half / 4, half}) {
    std::string n = std::to_string(part);
    run_shell("(echo k,a:integer; head -n " + n + " " + dir + "/l.s) > " + dir + "/left.csv && (echo k,b:integer; head -n " +
              n + " " + dir + "/r.s) > " + dir + "/right.csv && head -n " + n + " " + dir + "/l.s > " + dir +
              "/l.p && head -n " + n + " " + dir + "/r.s > " + dir + "/r.p");
    printf("JOIN %zu x %zu rows, input sorted ahead\n", part, part);
    auto joinSorted = paired(step, "join -t, " + dir + "/l.p " + dir + "/r.p > " + dir + "/pipe.out",
                             [&] { return lines_digest(dir + "/join.out", 1) == lines_digest(dir + "/pipe.out"); },
                             "against GNU join on sorted input");
    std::string what = part == half ? "JOIN 1M x 1M sorted input (rows/s)" : "JOIN 250K x 250K sorted input (rows/s)";
    row(what.c_str(), "GNU join, input sorted", 2 * part, joinSorted, 0.5);
  }
  run_shell("rm -f " + dir + "/left.* " + dir + "/right.* " + dir + "/join* " + dir + "/l.s " + dir + "/r.s " + dir +
            "/l.p " + dir + "/r.p " + dir + "/pipe.out " + dir + "/sql.out");

  /* ---- UNION ---- */
  {
    std::ofstream a(dir + "/ua.csv"), b(dir + "/ub.csv"), ap(dir + "/ua.txt"), bp(dir + "/ub.txt");
    a << "id:integer,name,amount:real\n";
    b << "id:integer,name,amount:real\n";
    for (size_t i = 0; i < half; i++) {
      std::string x = std::to_string(i) + ",name " + std::to_string(mix(i) % 100000) + "," +
                      std::to_string(mix(i + 3) % 100000) + "." + std::to_string(mix(i) % 9 + 1) + "\n";
      std::string y = std::to_string(i + half) + ",other " + std::to_string(mix(i + 5) % 100000) + "," +
                      std::to_string(mix(i + 7) % 1000) + "\n";
      a << x, ap << x, b << y, bp << y;
    }
  }
  std::ofstream(dir + "/union.json") << "{\"step\": \"UNION\", \"parents\": [{\"csv\": \"ua.csv\"}, {\"csv\": "
                                        "\"ub.csv\"}], \"parameters\": {\"FIELDS\": [[\"id\", \"id\", \"id\"], "
                                        "[\"name\", \"name\", \"name\"], [\"amount\", \"amount\", \"amount\"]]}}";
  printf("UNION 2 x %zu rows\n", half);
  auto uni = paired(run + dir + "/union.json " + dir + "/union.out",
                    "cat " + dir + "/ua.txt " + dir + "/ub.txt > " + dir + "/cat.out",
                    [&] { return same_body(dir + "/union.out", dir + "/cat.out"); }, "against cat");
  row("UNION 2 x 1M CSV to CSV (rows/s)", "cat", 2 * half, uni, 0.5);
  run_shell("rm -rf " + dir);
  return 0;
}

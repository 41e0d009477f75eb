// The job run history database: rows stored per second through
// history_insert (the prepared statement under the history mutex) against
// a bare SQLite insert loop of the same rows on a database of the same
// settings, each row in its own transaction; and the time history_load
// takes for 100 000 rows at start.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "job_history.h"
#include "job_mgr.h"

namespace {

// Each of these rows is committed on its own, so the count is far below k_load_rows, whose rows
// are written in one transaction.
constexpr int k_rows = 2000;
constexpr int k_load_rows = 100000;

// Steady clock, so a change of the system time during a run cannot distort an interval. Only the
// difference of two readings means anything.
double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wipes the whole core before setting the fields, so it must not be called on a core that is
// already in use. The mutex is borrowed and has to outlive the core's use; the path is cut if it
// exceeds the field.
void core_setup(zns_core* core, const std::string& path, std::mutex* m) {
  memset(core, 0, sizeof *core);
  snprintf(core->history_db_path, sizeof core->history_db_path, "%s", path.c_str());
  core->keep_history = 1;
  core->start_time = (uint32_t)time(nullptr);
  core->jobs.core = core;
  core->jobs.history_mutex = m;
}

// The returned job owns nothing: its strings are literals behind const_cast and its metadata is
// the caller's. It must not be passed to run_job_free or have its text written to. Only rid
// differs from row to row.
run_job sample_job(uint32_t rid, job_input* meta) {
  run_job job{};
  job.server_start = 1700000000u;
  job.rid = rid;
  snprintf(job.account_id, sizeof job.account_id, "0");
  job.job_name = const_cast<char*>("monthly_report.wf");
  job.log_file = const_cast<char*>("/var/server_logs/jobs/08.00.00.000_1_wfjob_monthly_report.wf.log");
  job.kind = 1;
  job.start_time = 1700000000;
  job.metadata = meta;
  job.metadata_count = 1;
  return job;
}

}  // namespace

int main() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/vq_bench_history_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  char uid[] = "__JOB_METADATA/USER_JOBRUN_ID";
  char val[] = "7";
  job_input meta{uid, val};

  /* history_insert */
  zns_core* core = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
  std::mutex m1;
  core_setup(core, dir + "/a.db", &m1);
  if (history_create(core) != 0) return 1;
  double t = now_s();
  for (int i = 0; i < k_rows; i++) {
    run_job job = sample_job((uint32_t)i, &meta);
    // Both records live on the stack for one iteration. The end time 1700000100 and the 3 are the
    // values the bare loop binds to columns 8 and 9.
    done_job done{nullptr, &job, 1700000100, 3, 0};
    if (history_insert(&core->jobs, &done) != 0) return 1;
  }
  double ours = now_s() - t;
  history_close(&core->jobs);

  /* bare loop: the same rows and settings, one statement prepared once */
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/b.db").c_str(), &db) != SQLITE_OK) return 1;
  // In WAL mode, synchronous=FULL syncs the log at every commit, so the disk cost per row is part
  // of the baseline too.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE t (a INTEGER, b INTEGER, c VARCHAR, d VARCHAR, e INTEGER, f INTEGER, g VARCHAR, "
               "h INTEGER, i INTEGER, j VARCHAR, k VARCHAR, l VARCHAR)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
  t = now_s();
  for (int i = 0; i < k_rows; i++) {
    // Built inside the timed loop here as well, so both sides pay for it.
    run_job job = sample_job((uint32_t)i, &meta);
    sqlite3_bind_int64(st, 1, job.server_start);
    sqlite3_bind_int64(st, 2, job.rid);
    // SQLITE_TRANSIENT makes SQLite copy the text, since the binding outlasts this iteration's
    // job.
    sqlite3_bind_text(st, 3, job.account_id, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, job.job_name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 5, job.kind);
    sqlite3_bind_int64(st, 6, job.start_time);
    sqlite3_bind_text(st, 7, job.log_file, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 8, 1700000100);
    sqlite3_bind_int64(st, 9, 3);
    sqlite3_bind_null(st, 10);
    sqlite3_bind_text(st, 11, "1 30 2 ", -1, SQLITE_TRANSIENT);
    // Bound as finished text, the key directly followed by its value "7", so the baseline spends
    // nothing on formatting.
    sqlite3_bind_text(st, 12, "__JOB_METADATA/USER_JOBRUN_ID7", -1, SQLITE_TRANSIENT);
    // No BEGIN was issued, so autocommit makes this step a transaction of its own.
    if (sqlite3_step(st) != SQLITE_DONE) return 1;
    // The statement must be reset before its parameters can be bound again.
    sqlite3_reset(st);
  }
  double bare = now_s() - t;
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The ratio is our rate over the bare rate: 2 s against 1 s gives 1000 and 2000 rows/s, ratio
  // 0.50.
  printf("history_insert: %.0f rows/s; bare SQLite loop: %.0f rows/s; ratio %.2f (%d rows, one transaction each)\n",
         k_rows / ours, k_rows / bare, bare / ours, k_rows);

  /* load at start */
  std::string big = dir + "/c.db";
  zns_core* c2 = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
  std::mutex m2;
  core_setup(c2, big, &m2);
  // Creates the schema only; the rows are then added through a plain connection, outside any
  // timing.
  if (history_create(c2) != 0) return 1;
  history_close(&c2->jobs);
  sqlite3_open(big.c_str(), &db);
  // One transaction around all the inserts avoids a commit per row.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO \"JobRunHistory_v2\" VALUES (1700000000,?,'0','monthly_report.wf',1,"
                         "1700000000,'/var/log/x.log',1700000100,3,NULL,'1 30 2 ','__JOB_METADATA/USER_JOBRUN_ID7')",
                     -1, &st, nullptr);
  for (int i = 0; i < k_load_rows; i++) {
    sqlite3_bind_int(st, 1, i);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // A fresh core, so the done list holds only what history_load puts there.
  zns_core* c3 = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
  std::mutex m3;
  core_setup(c3, big, &m3);
  t = now_s();
  if (history_load(c3) != 0) return 1;
  double load = now_s() - t;
  int n = 0;
  for (done_job* d = c3->jobs.done_head; d != nullptr;) {
    // Read before the node is freed. Unlike the sample jobs, these are heap records and are
    // released job first, then node.
    done_job* next = d->next;
    run_job_free(d->job);
    free(d);
    d = next;
    n++;
  }
  history_close(&c3->jobs);
  printf("history_load of %d rows: %.3f s\n", n, load);
  free(core);
  free(c2);
  free(c3);
  std::filesystem::remove_all(dir);
  return 0;
}

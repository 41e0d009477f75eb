// Workflow state file: 10 000 node instances, each with 8 keys written by
// putKey, updated once, then stamped by putCheckpointStamp, all through the
// locked forms; against the same number of rows written through one bare
// prepared SQLite INSERT each, in a database with the same settings (WAL,
// synchronous FULL), each write its own transaction, in the same run. Prints
// writes per second of both and their ratio, and the time of
// getCheckpointKeys over all instances (the read of a restart).
// VQ_BENCH_WFS_INSTANCES sets another number of instances.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "wf_state.h"

namespace {

constexpr int k_keys = 8;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
  int instances = 10000;
  if (const char* n = getenv("VQ_BENCH_WFS_INSTANCES")) instances = atoi(n) > 0 ? atoi(n) : instances;
  char tmpl[] = "/tmp/vq_bench_wf_state_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;

  WorkFlowState state;
  VqbString err;
  if (state.create(dir.c_str(), "Bench", "J1", "bench", 0, "Main", true, &err) != 0) {
    fprintf(stderr, "create: %s\n", err.c_str());
    return 1;
  }
  std::string keys[k_keys];
  for (int k = 0; k < k_keys; ++k) keys[k] = "key" + std::to_string(k);
  double t0 = now_s();
  long writes = 0;
  for (int i = 0; i < instances; ++i) {
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < k_keys; ++k, ++writes)
        if (state.putKeyLocked("[ROOT]", "Node", i, keys[k].c_str(), pass ? "second" : "first", 0, 0, 0, &err) != 0) {
          fprintf(stderr, "putKey: %s\n", err.c_str());
          return 1;
        }
    ++writes;
    if (state.putCheckpointStampLocked("[ROOT]", "Node", i, 0, &err) != 0) {
      fprintf(stderr, "stamp: %s\n", err.c_str());
      return 1;
    }
  }
  double stateSeconds = now_s() - t0;

  t0 = now_s();
  long read = 0;
  for (int i = 0; i < instances; ++i) {
    std::vector<WorkFlowStateKeyVal> list;
    int checkpoint = 0;
    if (state.getCheckpointKeys("[ROOT]", "Node", i, &list, &checkpoint) != 0) return 1;
    read += (long)list.size();
  }
  double readSeconds = now_s() - t0;

  /* The baseline: the same number of rows, one bare INSERT each. */
  std::string path = dir + "/baseline.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE \"wfs_keyval\" (ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, "
               "NINST INTEGER, KEY VARCHAR, VAL VARCHAR, VTYPE INTEGER, UTYPE INTEGER, METRIC INTEGER)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO \"wfs_keyval\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                     nullptr);
  t0 = now_s();
  for (long w = 0; w < writes; ++w) {
    sqlite3_bind_int64(insert, 1, (sqlite3_int64)time(nullptr));
    sqlite3_bind_text(insert, 2, "[ROOT]", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, "Node", -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, (int)(w / (2 * k_keys + 1)));
    sqlite3_bind_text(insert, 5, keys[w % k_keys].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, "value", -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 7, 0);
    sqlite3_bind_int(insert, 8, 0);
    sqlite3_bind_int(insert, 9, 0);
    if (sqlite3_step(insert) != SQLITE_DONE) return 1;
    sqlite3_reset(insert);
  }
  double bareSeconds = now_s() - t0;
  sqlite3_finalize(insert);
  sqlite3_close(db);

  double stateRate = (double)writes / stateSeconds, bareRate = (double)writes / bareSeconds;
  printf("state file: %ld writes of %d instances in %.2f s: %.0f writes/s\n", writes, instances, stateSeconds,
         stateRate);
  printf("bare INSERT: %ld writes in %.2f s: %.0f writes/s\n", writes, bareSeconds, bareRate);
  printf("ratio state/bare: %.3f\n", stateRate / bareRate);
  printf("getCheckpointKeys over %d instances: %.3f s (%ld keys)\n", instances, readSeconds, read);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}

// What the monitoring benchmarks share: the directory of a benchmark's
// repository file and the peer's own SQLite connection to that file.
#ifndef BENCH_MONITOR_H
#define BENCH_MONITOR_H

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace vqbench {

// A fresh directory "<base>/vq_bench_<tag>_XXXXXX", in /dev/shm when there is
// one (on disk every commit is a flush, which would measure the disk), with
// the per-user trace log kept off.
inline std::string monitor_bench_dir(const char* tag) {
  struct stat st;
  std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
  std::string tmpl = base + "/vq_bench_" + tag + "_XXXXXX";
  std::string dir = mkdtemp(tmpl.data());
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  return dir;
}

// A prefix and a number as one name ("F12"), appended in place: GCC 12
// warns falsely of an overlap in the inserting forms of operator+.
inline std::string numbered(const char* prefix, long n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

// The peer's connection to a repository file; a statement that fails ends
// the benchmark.
struct SqlitePeer {
  sqlite3* db = nullptr;
  void open(const std::string& path) {
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
  }
  void close() {
    sqlite3_close(db);
    db = nullptr;
  }
  void run(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      fprintf(stderr, "%s: %s\n", sql, msg);
      exit(1);
    }
  }
};

// The peer's side of the row log: rows ROWLOG rows of rule in execution 1,
// row ids first, first + 1, ..., each one chunk text(i), through one
// prepared INSERT in transactions of 1000 rows (the bulk size the
// benchmarks set). false when a statement fails.
template <class Text>
bool insert_rowlog(SqlitePeer& peer, int rule, int first, int rows, Text text) {
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(peer.db, "INSERT INTO \"ROWLOG\" (RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) VALUES (?,?,?,?,?)",
                         -1, &insert, nullptr) != SQLITE_OK)
    return false;
  bool ok = true;
  peer.run("BEGIN");
  for (int i = 0; i < rows && ok; i++) {
    const std::string& t = text(i);
    sqlite3_bind_int(insert, 1, rule);
    sqlite3_bind_int(insert, 2, 1);
    sqlite3_bind_int(insert, 3, first + i);
    sqlite3_bind_int(insert, 4, 0);
    sqlite3_bind_text(insert, 5, t.c_str(), (int)t.size(), SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    if ((i + 1) % 1000 == 0) peer.run("COMMIT; BEGIN");
  }
  peer.run("COMMIT");
  sqlite3_finalize(insert);
  return ok;
}

}  // namespace vqbench

#endif

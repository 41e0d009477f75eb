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

}  // namespace vqbench

#endif

/*
** Job run history: one SQLite database file with the table
** JobRunHistory_v2, one connection, the insert and delete statements
** prepared once and run under the history mutex. A job gets its row when
** it is accepted, whether history is kept or not; when it ends, its final
** row replaces that one (ZMSERVER/JOBS_KEEP_HISTORY) or the row goes. Rows
** come back at start in insertion order (a rowid table read by a plain
** SELECT), which is the order of the finished list; a row whose job had
** not ended when the server stopped comes back as such, for the job
** manager to end. Without a kept history only those rows come back.
** Tested by job_history_test.cc and, against the real program,
** job_accept_test.py.
*/
#include "job_history.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "job_mgr.h"
#include "os_file.h"
#include "zns_backend.h"

namespace {

#define HIST_TABLE "\"JobRunHistory_v2\""

const char k_create_sql[] = "CREATE TABLE " HIST_TABLE
                            " (ZNS_STIME INTEGER, RID INTEGER, UID VARCHAR, NAME VARCHAR, TYPE INTEGER, "
                            "STIME INTEGER, LOG VARCHAR, FTIME INTEGER, STATE INTEGER, STATS VARCHAR, "
                            "META_LENS VARCHAR, META_VALS VARCHAR)";
const char k_insert_sql[] = "INSERT INTO " HIST_TABLE " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
const char k_delete_sql[] = "DELETE FROM " HIST_TABLE " WHERE ZNS_STIME = ? AND RID = ?";
const char k_load_sql[] = "SELECT * FROM " HIST_TABLE;
const char k_mark_sql[] = "UPDATE " HIST_TABLE " SET FTIME = ?, STATE = ? WHERE ZNS_STIME = ? AND RID = ?";
const char k_user_job_id_name[] = "__JOB_METADATA/USER_JOBRUN_ID";

/* The database keeps its own journal in WAL mode and syncs every commit, so
** a server killed in the middle of an insert leaves a consistent file. */
bool db_tune(sqlite3* db) {
  return sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK;
}

/* Opens path; create makes a new file of mode 0600 first. Null with the
** reason in err on failure. */
sqlite3* db_open(const char* path, bool create, std::string& err) {
  if (create) {
    int fd = vqos_open(path, VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0600);
    if (fd < 0) {
      err = strerror(errno);
      return nullptr;
    }
    vqos_close(fd);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK || !db_tune(db)) {
    err = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    if (create) vqos_unlink(path);
    return nullptr;
  }
  return db;
}

/* Closes the database; flag 1 also removes the file of a failed creation. */
void db_close(sqlite3* db, const char* path, int flag) {
  sqlite3_close(db);
  if (flag == 1) {
    vqos_unlink(path);
    std::string p = path;
    vqos_unlink((p + "-wal").c_str());
    vqos_unlink((p + "-shm").c_str());
  }
}

/* Drops the statements prepared so far. */
void stmts_finalize(job_mgr* mgr) {
  sqlite3_finalize(static_cast<sqlite3_stmt*>(mgr->history_insert_stmt));
  sqlite3_finalize(static_cast<sqlite3_stmt*>(mgr->history_delete_stmt));
  mgr->history_insert_stmt = nullptr;
  mgr->history_delete_stmt = nullptr;
}

/* A decimal token of text, up to the next blank at or after p; false when
** there is no blank or the token is not a number. */
bool next_number(const char*& p, long& value) {
  const char* blank = strchr(p, ' ');
  if (blank == nullptr) return false;
  char* end = nullptr;
  errno = 0;
  value = strtol(p, &end, 10);
  if (end != blank || errno != 0) return false;
  p = blank + 1;
  return true;
}

char* copy_bytes(const char* p, size_t n) {
  char* s = static_cast<char*>(malloc(n + 1));
  if (s != nullptr) {
    memcpy(s, p, n);
    s[n] = '\0';
  }
  return s;
}

char* column_text(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t != nullptr ? strdup(reinterpret_cast<const char*>(t)) : nullptr;
}

/* One row of the load into a new done_job; null on failure (logged). */
done_job* row_to_done(sqlite3_stmt* st, int n, uint32_t& stime) {
  run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
  if (job == nullptr) {
    log_message("out of memory allocating run_job struct # %d", n);
    return nullptr;
  }
  done_job* done = static_cast<done_job*>(calloc(1, sizeof(done_job)));
  if (done == nullptr) {
    free(job);
    log_message("out of memory allocating done_job struct # %d", n);
    return nullptr;
  }
  done->job = job;
  job->user_job_id_index = -1;
  job->server_start = (uint32_t)sqlite3_column_int64(st, 0);
  job->rid = (uint32_t)sqlite3_column_int64(st, 1);
  const unsigned char* uid = sqlite3_column_text(st, 2);
  snprintf(job->account_id, 33, "%s", uid != nullptr ? reinterpret_cast<const char*>(uid) : "");
  job->start_time = (int32_t)sqlite3_column_int64(st, 5);
  job->log_file = column_text(st, 6);
  job->job_name = column_text(st, 3);
  job->kind = (uint32_t)sqlite3_column_int64(st, 4);
  const unsigned char* stats = sqlite3_column_text(st, 9);
  if (stats != nullptr && stats[0] != '\0') {
    job->state_file_flag = 1;
    job->state_file = strdup(reinterpret_cast<const char*>(stats));
  }
  done->finish_time = (int32_t)sqlite3_column_int64(st, 7);
  done->final_state = (uint32_t)sqlite3_column_int64(st, 8);
  if (job->log_file == nullptr || job->job_name == nullptr || (job->state_file_flag && job->state_file == nullptr)) {
    log_message("out of memory filling out done_job struct # %d", n);
    run_job_free(job);
    free(done);
    return nullptr;
  }
  const char* lens = reinterpret_cast<const char*>(sqlite3_column_text(st, 10));
  const char* vals = reinterpret_cast<const char*>(sqlite3_column_text(st, 11));
  if (history_meta_parse(lens != nullptr ? lens : "", vals != nullptr ? vals : "", job) != 0) {
    log_message("error parsing metadata for done_job struct # %d", n);
    log_message("DB lengths str:  %s", lens != nullptr ? lens : "");
    log_message("DB values str: %s", vals != nullptr ? vals : "");
    run_job_free(job);
    free(done);
    return nullptr;
  }
  stime = job->server_start;
  return done;
}

/* Keys of this run must not meet those of an earlier run: the start time
** moves one second past the newest one of the database. */
void start_time_raise(zns_core* core, uint32_t newest) {
  if (newest >= core->start_time && newest < UINT32_MAX) {
    core->start_time = newest + 1;
    log_message("ZNS startup time raised to %u past the job run history", core->start_time);
  }
}

/* Holds the history's std::mutex (none when no history is kept). */
struct mutex_hold {
  explicit mutex_hold(void* m) : m_(static_cast<std::mutex*>(m)) {
    if (m_ != nullptr) m_->lock();
  }
  ~mutex_hold() {
    if (m_ != nullptr) m_->unlock();
  }
  mutex_hold(const mutex_hold&) = delete;
  mutex_hold& operator=(const mutex_hold&) = delete;
  std::mutex* m_;
};

}  // namespace

extern "C" int history_prepare(job_mgr* mgr, void* database) {
  sqlite3* db = static_cast<sqlite3*>(database);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, k_insert_sql, -1, &st, nullptr) != SQLITE_OK) return ZNS_ERR_GENERAL;
  mgr->history_insert_stmt = st;
  st = nullptr;
  if (sqlite3_prepare_v2(db, k_delete_sql, -1, &st, nullptr) != SQLITE_OK) return ZNS_ERR_GENERAL;
  mgr->history_delete_stmt = st;
  return 0;
}

extern "C" int history_create(zns_core* core) {
  job_mgr* mgr = &core->jobs;
  std::string err;
  sqlite3* db = db_open(core->history_db_path, true, err);
  if (db == nullptr) {
    log_message("failed to create history DB: %s", err.c_str());
    return ZNS_ERR_GENERAL;
  }
  if (sqlite3_exec(db, k_create_sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    log_message("failed to create history DB table: %s", sqlite3_errmsg(db));
    db_close(db, core->history_db_path, 1);
    return ZNS_ERR_GENERAL;
  }
  if (history_prepare(mgr, db) != 0) {
    log_message("failed to prepare history DB statements: %s", sqlite3_errmsg(db));
    stmts_finalize(mgr);
    db_close(db, core->history_db_path, 1);
    return ZNS_ERR_GENERAL;
  }
  mgr->history_db = db;
  return 0;
}

extern "C" int history_load(zns_core* core) {
  job_mgr* mgr = &core->jobs;
  std::string err;
  sqlite3* db = db_open(core->history_db_path, false, err);
  if (db == nullptr) {
    log_message("failed to open history DB: %s", err.c_str());
    return ZNS_ERR_GENERAL;
  }
  if (history_prepare(mgr, db) != 0) {
    log_message("failed to prepare history DB statements: %s", sqlite3_errmsg(db));
    stmts_finalize(mgr);
    db_close(db, core->history_db_path, 0);
    return ZNS_ERR_GENERAL;
  }
  sqlite3_stmt* cursor = nullptr;
  if (sqlite3_prepare_v2(db, k_load_sql, -1, &cursor, nullptr) != SQLITE_OK) {
    log_message("failed to select all history DB records: %s", sqlite3_errmsg(db));
    stmts_finalize(mgr);
    db_close(db, core->history_db_path, 0);
    return ZNS_ERR_GENERAL;
  }
  int rows = 0;
  bool ok = true;
  uint32_t newest = 0;
  for (;;) {
    int rc = sqlite3_step(cursor);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      log_message("failed to get next row from history DB cursor: %s", sqlite3_errmsg(db));
      ok = false;
      break;
    }
    uint32_t stime = 0;
    done_job* done = row_to_done(cursor, rows + 1, stime);
    if (done == nullptr) {
      ok = false;
      break;
    }
    rows++;
    if (stime > newest) newest = stime;
    /* without a kept history a finished row is not listed again (it is
    ** left from a time the history was kept) */
    if (!core->keep_history && (uint32_t)done->final_state > 2) {
      run_job_free(done->job);
      free(done);
      continue;
    }
    if (mgr->done_tail != nullptr)
      mgr->done_tail->next = done;
    else
      mgr->done_head = done;
    mgr->done_tail = done;
  }
  sqlite3_finalize(cursor);
  if (!ok) {
    stmts_finalize(mgr);
    db_close(db, core->history_db_path, 0);
    return ZNS_ERR_GENERAL;
  }
  log_message("retrieved %d job run history items", rows);
  start_time_raise(core, newest);
  mgr->history_db = db;
  return 0;
}

extern "C" void history_meta_build(int32_t count, const job_input* pairs, char** lens, char** vals) {
  std::string l = std::to_string(count > 0 ? count : 0) + " ";
  std::string v;
  for (int32_t i = 0; i < count; i++) {
    const char* name = pairs[i].name != nullptr ? pairs[i].name : "";
    l += std::to_string(strlen(name) + 1) + " ";
    l += std::to_string(pairs[i].value != nullptr ? strlen(pairs[i].value) + 1 : 0) + " ";
    v += name;
    if (pairs[i].value != nullptr) v += pairs[i].value;
  }
  *lens = strdup(l.c_str());
  *vals = strdup(v.c_str());
}

extern "C" int history_meta_parse(const char* lens, const char* vals, run_job* job) {
  job->user_job_id_index = -1;
  const char* p = lens;
  long n = 0;
  if (!next_number(p, n)) return ZNS_ERR_GENERAL;
  if (n <= 0) return 0;
  /* A count from the file is bounded by what the lengths text can
  ** describe (four bytes a pair at least), or a small table. */
  size_t most = strlen(p) / 4 + 1;
  if (most < 4096) most = 4096;
  size_t count = (size_t)n < most ? (size_t)n : most;
  job_input* pairs = static_cast<job_input*>(calloc(count, sizeof(job_input)));
  if (pairs == nullptr) return ZNS_ERR_NO_MEMORY;
  job->metadata = pairs;
  job->metadata_count = (int32_t)count;
  /* Every length is checked against what is left of the values. */
  size_t left = strlen(vals);
  for (size_t i = 0; i < count && *p != '\0'; i++) {
    long a = 0, b = 0;
    if (!next_number(p, a) || a < 1 || (size_t)(a - 1) > left) return ZNS_ERR_GENERAL;
    if (!next_number(p, b) || b < 0 || (b > 0 && (size_t)(b - 1) > left - (size_t)(a - 1))) return ZNS_ERR_GENERAL;
    pairs[i].name = copy_bytes(vals, (size_t)(a - 1));
    if (pairs[i].name == nullptr) return ZNS_ERR_NO_MEMORY;
    if (strcmp(pairs[i].name, k_user_job_id_name) == 0) job->user_job_id_index = (int32_t)i;
    vals += a - 1;
    left -= (size_t)(a - 1);
    if (b > 0) {
      pairs[i].value = copy_bytes(vals, (size_t)(b - 1));
      if (pairs[i].value == nullptr) return ZNS_ERR_NO_MEMORY;
      vals += b - 1;
      left -= (size_t)(b - 1);
    }
  }
  return 0;
}

namespace {

/* Binds the twelve columns of a job's row to the insert statement. */
bool bind_row(sqlite3_stmt* st, const run_job* job, int32_t finish_time, int32_t state, const char* lens,
              const char* vals) {
  return sqlite3_bind_int64(st, 1, job->server_start) == SQLITE_OK &&
         sqlite3_bind_int64(st, 2, job->rid) == SQLITE_OK &&
         sqlite3_bind_text(st, 3, job->account_id, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 4, job->job_name, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_int64(st, 5, job->kind) == SQLITE_OK &&
         sqlite3_bind_int64(st, 6, job->start_time) == SQLITE_OK &&
         sqlite3_bind_text(st, 7, job->log_file, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 10, job->state_file, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_int64(st, 8, finish_time) == SQLITE_OK && sqlite3_bind_int64(st, 9, state) == SQLITE_OK &&
         sqlite3_bind_text(st, 11, lens, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 12, vals, -1, SQLITE_TRANSIENT) == SQLITE_OK;
}

/* Runs a prepared statement once and makes it ready for the next use. */
bool step_once(sqlite3_stmt* st) {
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return ok;
}

bool delete_row(job_mgr* mgr, const run_job* job) {
  sqlite3_stmt* st = static_cast<sqlite3_stmt*>(mgr->history_delete_stmt);
  if (sqlite3_bind_int64(st, 1, job->server_start) != SQLITE_OK ||
      sqlite3_bind_int64(st, 2, job->rid) != SQLITE_OK) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return false;
  }
  return step_once(st);
}

/* Writes the row of a job: the row of an accepted job (replace false), or
** its final row, which replaces the row written at its acceptance in one
** transaction, so the rows stay in the order the jobs finished. */
int write_row(job_mgr* mgr, const run_job* job, int32_t finish_time, int32_t state, bool replace) {
  char* lens = nullptr;
  char* vals = nullptr;
  history_meta_build(job->metadata_count, job->metadata, &lens, &vals);
  int result = 0;
  {
    mutex_hold hold(mgr->history_mutex);
    sqlite3* db = static_cast<sqlite3*>(mgr->history_db);
    sqlite3_stmt* st = static_cast<sqlite3_stmt*>(mgr->history_insert_stmt);
    bool ok = lens != nullptr && vals != nullptr;
    bool open = ok && replace && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && replace) ok = open && delete_row(mgr, job);
    if (ok) {
      ok = bind_row(st, job, finish_time, state, lens, vals);
      if (ok) ok = step_once(st);
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
    if (ok && open) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      log_message("rid: %u; failed to insert DB record: %s", job->rid,
                  lens == nullptr || vals == nullptr ? "out of memory" : sqlite3_errmsg(db));
      if (open) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      result = ZNS_ERR_GENERAL;
    }
  }
  free(lens);
  free(vals);
  return result;
}

}  // namespace

extern "C" int history_insert(job_mgr* mgr, done_job* done) {
  if (mgr->history_db == nullptr) return 0;
  run_job* job = done->job;
  if (mgr->core == nullptr || !mgr->core->keep_history) return history_delete(mgr, done, job->rid);
  log_message("rid:%u; inserting job run history into DB", job->rid);
  return write_row(mgr, job, done->finish_time, (int32_t)done->final_state, true);
}

extern "C" int history_accept(job_mgr* mgr, run_job* job) {
  if (mgr->history_db == nullptr) return 0;
  return write_row(mgr, job, 0, 0, false);
}

extern "C" int history_delete(job_mgr* mgr, done_job* done, uint32_t rid) {
  if (mgr->history_db == nullptr) return 0;
  mutex_hold hold(mgr->history_mutex);
  if (delete_row(mgr, done->job)) return 0;
  log_message("rid: %u; failed to delete DB record: %s", rid, sqlite3_errmsg(static_cast<sqlite3*>(mgr->history_db)));
  return ZNS_ERR_GENERAL;
}

extern "C" int history_mark_ended(job_mgr* mgr, done_job* done) {
  if (mgr->history_db == nullptr) return 0;
  mutex_hold hold(mgr->history_mutex);
  sqlite3* db = static_cast<sqlite3*>(mgr->history_db);
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, k_mark_sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_int64(st, 1, done->finish_time) == SQLITE_OK &&
            sqlite3_bind_int64(st, 2, (int32_t)done->final_state) == SQLITE_OK &&
            sqlite3_bind_int64(st, 3, done->job->server_start) == SQLITE_OK &&
            sqlite3_bind_int64(st, 4, done->job->rid) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
  if (!ok) log_message("failed to update DB record %u:%u: %s", done->job->server_start, done->job->rid, sqlite3_errmsg(db));
  sqlite3_finalize(st);
  return ok ? 0 : ZNS_ERR_GENERAL;
}

extern "C" void history_close(job_mgr* mgr) {
  if (mgr->history_db == nullptr) return;
  stmts_finalize(mgr);
  sqlite3_close(static_cast<sqlite3*>(mgr->history_db));
  mgr->history_db = nullptr;
}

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
** SQLite is reached through the platform's wrapper (sqlitewrap.h).
** Tested by job_history_test.cc and, against the real program,
** job_accept_test.py.
*/
#include "job_history.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>

#include "job_mgr.h"
#include "sqlitewrap.h"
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
bool db_tune(SqlwDatabase* db) {
  return db->execute("PRAGMA journal_mode=WAL") && db->execute("PRAGMA synchronous=FULL");
}

/* Opens path; create makes a new file of mode 0600 first. Null with the
** reason in err on failure. */
SqlwDatabase* db_open(const char* path, bool create, std::string& err) {
  VqbString error;
  SqlwDatabase* db = create ? createSqliteDatabase(path, 0, &error) : openSqliteDatabase(path, &error);
  if (db == nullptr) {
    err = error.str();
    return nullptr;
  }
  if (!db_tune(db)) {
    err = db->lastError();
    db->close(create);
    return nullptr;
  }
  return db;
}

SqlwDatabase* history_db(job_mgr* mgr) { return static_cast<SqlwDatabase*>(mgr->history_db); }
SqlwStatement* insert_stmt(job_mgr* mgr) { return static_cast<SqlwStatement*>(mgr->history_insert_stmt); }
SqlwStatement* delete_stmt(job_mgr* mgr) { return static_cast<SqlwStatement*>(mgr->history_delete_stmt); }

/* Drops the statements prepared so far. */
void stmts_finalize(job_mgr* mgr) {
  if (insert_stmt(mgr) != nullptr) insert_stmt(mgr)->release();
  if (delete_stmt(mgr) != nullptr) delete_stmt(mgr)->release();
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

char* column_text(SqlwCursor* st, int col) {
  const char* t = st->text(col);
  return t != nullptr ? strdup(t) : nullptr;
}

/* One row of the load into a new done_job; null on failure (logged). */
done_job* row_to_done(SqlwCursor* st, int n, uint32_t& stime) {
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
  job->server_start = (uint32_t)st->int64(0);
  job->rid = (uint32_t)st->int64(1);
  const char* uid = st->text(2);
  snprintf(job->account_id, 33, "%s", uid != nullptr ? uid : "");
  job->start_time = (int32_t)st->int64(5);
  job->log_file = column_text(st, 6);
  job->job_name = column_text(st, 3);
  job->kind = (uint32_t)st->int64(4);
  const char* stats = st->text(9);
  if (stats != nullptr && stats[0] != '\0') {
    job->state_file_flag = 1;
    job->state_file = strdup(stats);
  }
  done->finish_time = (int32_t)st->int64(7);
  done->final_state = (uint32_t)st->int64(8);
  if (job->log_file == nullptr || job->job_name == nullptr || (job->state_file_flag && job->state_file == nullptr)) {
    log_message("out of memory filling out done_job struct # %d", n);
    run_job_free(job);
    free(done);
    return nullptr;
  }
  const char* lens = st->text(10);
  const char* vals = st->text(11);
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
  SqlwDatabase* db = static_cast<SqlwDatabase*>(database);
  if ((mgr->history_insert_stmt = db->prepare(k_insert_sql)) == nullptr) return ZNS_ERR_GENERAL;
  if ((mgr->history_delete_stmt = db->prepare(k_delete_sql)) == nullptr) return ZNS_ERR_GENERAL;
  return 0;
}

extern "C" int history_create(zns_core* core) {
  job_mgr* mgr = &core->jobs;
  std::string err;
  SqlwDatabase* db = db_open(core->history_db_path, true, err);
  if (db == nullptr) {
    log_message("failed to create history DB: %s", err.c_str());
    return ZNS_ERR_GENERAL;
  }
  if (!db->execute(k_create_sql)) {
    log_message("failed to create history DB table: %s", db->lastError());
    db->close(true);
    return ZNS_ERR_GENERAL;
  }
  if (history_prepare(mgr, db) != 0) {
    log_message("failed to prepare history DB statements: %s", db->lastError());
    stmts_finalize(mgr);
    db->close(true);
    return ZNS_ERR_GENERAL;
  }
  mgr->history_db = db;
  return 0;
}

extern "C" int history_load(zns_core* core) {
  job_mgr* mgr = &core->jobs;
  std::string err;
  SqlwDatabase* db = db_open(core->history_db_path, false, err);
  if (db == nullptr) {
    log_message("failed to open history DB: %s", err.c_str());
    return ZNS_ERR_GENERAL;
  }
  if (history_prepare(mgr, db) != 0) {
    log_message("failed to prepare history DB statements: %s", db->lastError());
    stmts_finalize(mgr);
    db->close();
    return ZNS_ERR_GENERAL;
  }
  SqlwCursor* cursor = db->query(k_load_sql);
  if (cursor == nullptr) {
    log_message("failed to select all history DB records: %s", db->lastError());
    stmts_finalize(mgr);
    db->close();
    return ZNS_ERR_GENERAL;
  }
  int rows = 0;
  bool ok = true;
  uint32_t newest = 0;
  for (;;) {
    int rc = cursor->next();
    if (rc == SQLW_END) break;
    if (rc != SQLW_ROW) {
      log_message("failed to get next row from history DB cursor: %s", cursor->lastError());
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
  cursor->release();
  if (!ok) {
    stmts_finalize(mgr);
    db->close();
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
bool bind_row(SqlwStatement* st, const run_job* job, int32_t finish_time, int32_t state, const char* lens,
              const char* vals) {
  return st->bindInt64(0, job->server_start) && st->bindInt64(1, job->rid) &&
         st->bindText(2, job->account_id) && st->bindText(3, job->job_name) &&
         st->bindInt64(4, job->kind) && st->bindInt64(5, job->start_time) &&
         st->bindText(6, job->log_file) && st->bindText(9, job->state_file) &&
         st->bindInt64(7, finish_time) && st->bindInt64(8, state) && st->bindText(10, lens) &&
         st->bindText(11, vals);
}

/* Deletes the row of a job; false with the statement's error text. */
bool delete_row(job_mgr* mgr, const run_job* job) {
  SqlwStatement* st = delete_stmt(mgr);
  return st->bindInt64(0, job->server_start) && st->bindInt64(1, job->rid) && st->execute();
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
    SqlwDatabase* db = history_db(mgr);
    SqlwStatement* st = insert_stmt(mgr);
    const char* why = "out of memory";
    bool ok = lens != nullptr && vals != nullptr;
    bool open = ok && replace && db->execute("BEGIN IMMEDIATE");
    if (ok && replace && !open) {
      ok = false;
      why = db->lastError();
    }
    if (ok && replace && !delete_row(mgr, job)) {
      ok = false;
      why = delete_stmt(mgr)->lastError();
    }
    if (ok && !(bind_row(st, job, finish_time, state, lens, vals) && st->execute())) {
      ok = false;
      why = st->lastError();
    }
    if (ok && open && !db->execute("COMMIT")) {
      ok = false;
      why = db->lastError();
    }
    if (!ok) {
      log_message("rid: %u; failed to insert DB record: %s", job->rid, why);
      if (open) db->execute("ROLLBACK");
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
  log_message("rid: %u; failed to delete DB record: %s", rid, delete_stmt(mgr)->lastError());
  return ZNS_ERR_GENERAL;
}

extern "C" int history_mark_ended(job_mgr* mgr, done_job* done) {
  if (mgr->history_db == nullptr) return 0;
  mutex_hold hold(mgr->history_mutex);
  SqlwDatabase* db = history_db(mgr);
  SqlwStatement* st = db->prepare(k_mark_sql);
  bool ok = st != nullptr && st->bindInt64(0, done->finish_time) &&
            st->bindInt64(1, (int32_t)done->final_state) && st->bindInt64(2, done->job->server_start) &&
            st->bindInt64(3, done->job->rid) && st->execute();
  if (!ok)
    log_message("failed to update DB record %u:%u: %s", done->job->server_start, done->job->rid,
                st != nullptr ? st->lastError() : db->lastError());
  if (st != nullptr) st->release();
  return ok ? 0 : ZNS_ERR_GENERAL;
}

extern "C" void history_close(job_mgr* mgr) {
  if (mgr->history_db == nullptr) return;
  stmts_finalize(mgr);
  history_db(mgr)->close();
  mgr->history_db = nullptr;
}

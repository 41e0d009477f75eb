/*
** The state file of a workflow run (wf_state.h).
*/
#include "wf_state.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <condition_variable>
#include <functional>
#include <string>
#include <thread>

#include "cfgfile.h"
#include "sqlitewrap.h"
#include "sysfileio.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

const char* const k_priv = "wfs_priv";
const char* const k_keyval = "wfs_keyval";
const char* const k_event = "wfs_event";
const char* const k_exeptr = "wfs_exeptr";
const char* const k_jobvars = "wfs_jobvars";
const char* const k_jobfile = "wfs_jobfile";

/* The six tables in their order of creation, with their columns. */
const struct {
  const char* name;
  const char* columns;
} k_tables[] = {
    {"wfs_priv", "ID INTEGER PRIMARY KEY, TIME INTEGER, TYPE INTEGER, KEY VARCHAR, VAL VARCHAR"},
    {"wfs_keyval",
     "ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, KEY VARCHAR, VAL VARCHAR, "
     "VTYPE INTEGER, UTYPE INTEGER, METRIC INTEGER"},
    {"wfs_event",
     "ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, NAME VARCHAR, DATA VARCHAR, "
     "EVID INTEGER, NTYPE VARCHAR"},
    {"wfs_exeptr",
     "ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, PNID VARCHAR, PNINST INTEGER, "
     "STATE INTEGER, MTYPE INTEGER, CLDMTYPE INTEGER"},
    {"wfs_jobvars",
     "ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, JID VARCHAR, KEY VARCHAR, VAL VARCHAR, VTYPE INTEGER"},
    {"wfs_jobfile", "ID INTEGER PRIMARY KEY, JID VARCHAR, JOB VARCHAR"},
};

/* The four indexes in their order (the table name fills both %s). */
const struct {
  const char* format;
  const char* table;
} k_indexes[] = {
    {"CREATE INDEX %s_JLID_KEY on %s(JLID, KEY)", "wfs_jobvars"},
    {"CREATE INDEX %s_JLID_NID_NINST_KEY on %s(JLID, NID, NINST, KEY)", "wfs_keyval"},
    {"CREATE INDEX %s_JLID_EVID on %s(JLID, EVID)", "wfs_event"},
    {"CREATE INDEX %s_JLID_NID_NINST on %s(JLID, NID, NINST)", "wfs_exeptr"},
};

/* The columns of each table as the reads of whole rows name them, in the
** table's order, and their positions in such a read. */
#define WFS_PRIV_COLUMNS "ID, TIME, TYPE, KEY, VAL"
enum { PRIV_ID, PRIV_TIME, PRIV_TYPE, PRIV_KEY, PRIV_VAL };
#define WFS_KEYVAL_COLUMNS "ID, TIME, JLID, NID, NINST, KEY, VAL, VTYPE, UTYPE, METRIC"
enum { KV_ID, KV_TIME, KV_JLID, KV_NID, KV_NINST, KV_KEY, KV_VAL, KV_VTYPE, KV_UTYPE, KV_METRIC };
#define WFS_EVENT_COLUMNS "ID, TIME, JLID, NID, NINST, NAME, DATA, EVID, NTYPE"
enum { EV_ID, EV_TIME, EV_JLID, EV_NID, EV_NINST, EV_NAME, EV_DATA, EV_EVID, EV_NTYPE };
#define WFS_EXEPTR_COLUMNS "ID, TIME, JLID, NID, NINST, PNID, PNINST, STATE, MTYPE, CLDMTYPE"
enum { PTR_ID, PTR_TIME, PTR_JLID, PTR_NID, PTR_NINST, PTR_PNID, PTR_PNINST, PTR_STATE, PTR_MTYPE, PTR_CLDMTYPE };
#define WFS_JOBVARS_COLUMNS "ID, TIME, JLID, JID, KEY, VAL, VTYPE"
enum { JV_ID, JV_TIME, JV_JLID, JV_JID, JV_KEY, JV_VAL, JV_VTYPE };
#define WFS_JOBFILE_COLUMNS "ID, JID, JOB"
enum { JF_ID, JF_JID, JF_JOB };

/* The prepared statements by number. */
enum {
  S_PRIV_INSERT, S_JOBVAR_UPDATE, S_JOBVAR_INSERT, S_JOBVAR_DELETE, S_JOBVAR_SELECT, S_KEY_UPDATE, S_KEY_INSERT,
  S_KEY_DELETE_INSTANCE, S_KEY_SELECT, S_STAMP_SELECT, S_EVENT_INSERT, S_EVENT_SELECT, S_PTR_MOVE, S_PTR_STATE,
  S_PTR_INSERT, S_PTR_DELETE, S_PTR_SELECT, S_JOBFILE_INSERT, S_JOBFILE_SELECT_ID, S_JOBFILE_SELECT
};

const struct {
  const char* format;
  const char* table;
} k_statements[WFS_STATEMENT_COUNT] = {
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?)", "wfs_priv"},
    {"UPDATE \"%s\" SET TIME = ?, VAL = ? WHERE JLID = ? AND KEY = ?", "wfs_jobvars"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?)", "wfs_jobvars"},
    {"DELETE FROM \"%s\" WHERE JLID = ? AND KEY = ?", "wfs_jobvars"},
    {"SELECT " WFS_JOBVARS_COLUMNS " FROM \"%s\" WHERE JLID = ? AND KEY = ?", "wfs_jobvars"},
    {"UPDATE \"%s\" SET TIME = ?, VAL = ?, METRIC = ? WHERE ID = ?", "wfs_keyval"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_keyval"},
    {"DELETE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_keyval"},
    {"SELECT " WFS_KEYVAL_COLUMNS
     " FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = ? AND UTYPE = ? ORDER BY \"ID\" DESC",
     "wfs_keyval"},
    {"SELECT ID, VTYPE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = \"%s\" ORDER BY \"ID\" DESC",
     "wfs_keyval"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_event"},
    {"SELECT " WFS_EVENT_COLUMNS " FROM \"%s\" WHERE JLID = ? AND EVID = ?", "wfs_event"},
    {"UPDATE \"%s\" SET TIME = ?, NID = ?, NINST = ? WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"UPDATE \"%s\" SET STATE = ?, MTYPE = ?, CLDMTYPE = ?  WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_exeptr"},
    {"DELETE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"SELECT " WFS_EXEPTR_COLUMNS " FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?)", "wfs_jobfile"},
    {"SELECT " WFS_JOBFILE_COLUMNS " FROM \"%s\" WHERE ID = ?", "wfs_jobfile"},
    {"SELECT " WFS_JOBFILE_COLUMNS " FROM \"%s\" WHERE JID = ? AND JOB = ?", "wfs_jobfile"},
};

int64_t now_seconds() { return (int64_t)time(nullptr); }

std::string text_or_empty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

/* A catalogue message of the component "Process Flow" as text. */
VqbString message_text(int number, va_list args) {
  WECallCtx ctx;
  wf_message_v(&ctx, __FILE__, __LINE__, number, args);
  return ctx.message;
}

/* A job id that names a file inside the state directory. */
bool valid_job_id(const char* id) {
  if (id == nullptr || id[0] == '\0' || strcmp(id, ".") == 0 || strcmp(id, "..") == 0) return false;
  size_t n = strlen(id);
  if (n > 200) return false;
  for (size_t i = 0; i < n; ++i)
    if (id[i] == '/' || (unsigned char)id[i] < 0x20 || id[i] == 0x7f) return false;
  return true;
}

/* The directory tag with '/' and control characters as '_', at most 64 bytes. */
std::string clean_tag(const char* tag) {
  std::string out = tag == nullptr ? "" : tag;
  if (out.size() > 64) out.resize(64);
  for (char& c : out)
    if (c == '/' || (unsigned char)c < 0x20 || c == 0x7f) c = '_';
  return out;
}

std::string file_error(int code, const char* path) {
  return "file library error " + std::to_string(code) + " on " + std::string(path);
}

/* Whether name is one of the state's own files. */
bool state_file_name(const std::string& name, const std::string& wfs, const std::string& stateId) {
  if (name == wfs || name == wfs + "-wal" || name == wfs + "-shm" || name == wfs + "-journal") return true;
  if (name == wfs + WFS_NEW_SUFFIX || name == wfs + WFS_NEW_SUFFIX "-journal") return true;
  if (stateId.empty()) return false;
  if (name == stateId + ".vqwt" || name == stateId + ".vqwt-wal" || name == stateId + ".vqwt-shm" ||
      name == stateId + ".vqwt-journal")
    return true;
  return name.size() > stateId.size() + 6 && name.compare(0, stateId.size() + 1, stateId + ".") == 0 &&
         name.compare(name.size() - 5, 5, ".lock") == 0;
}

/* WAL with synchronous=NORMAL: a commit is in the log file when it
** returns, so a writer killed at any moment leaves a file that opens with
** every transaction committed before (and none half); only a crash of the
** system can lose the last of them, and never half of one, since the log
** is synced at each checkpoint. A commit then costs a write, not a sync,
** which a run with a step per node needs. A new file is made whole without
** syncs before it is renamed to its name (create): until its first
** checkpoint a crash of the system may lose it whole, as it may lose its
** last transactions. false with the error text. */
bool set_durability(SqlwDatabase* db, VqbString* error) {
  int64_t count = 0;
  SqlwCursor* c = db->queryAll("PRAGMA journal_mode=WAL", &count);
  if (c == nullptr) return *error = db->lastError(), false;
  c->release();
  if (!db->execute("PRAGMA synchronous=NORMAL")) return *error = db->lastError(), false;
  /* the log is written back (and synced) every 4096 pages, 16 MiB */
  if (!db->execute("PRAGMA wal_autocheckpoint=4096")) return *error = db->lastError(), false;
  return true;
}

}  // namespace

/* The write-back of a state file's log into its database, on a thread of
** its own with a connection of its own, so that the syncs of a checkpoint
** are not waited for by the run: the writer's own checkpoint (every 4096
** pages) then finds the log mostly written back and synced. The thread is
** started at the first write-back and stopped before the writer closes,
** so that the writer's connection stays the last one. */
class WfsLogWriteBack {
 public:
  explicit WfsLogWriteBack(const std::string& path) : path_(path) {}
  ~WfsLogWriteBack() { stop(); }
  WfsLogWriteBack(const WfsLogWriteBack&) = delete;
  WfsLogWriteBack& operator=(const WfsLogWriteBack&) = delete;

  /* A transaction was committed (the state lock is held). */
  void committed() {
    if (++commits_ % k_commits_per_write_back != 0) return;
    std::lock_guard<std::mutex> hold(mutex_);
    if (!started_) {
      started_ = true;
      try {
        thread_ = std::thread([this] { run(); });
      } catch (...) {
        return; /* without a thread the writer writes its log back itself */
      }
    }
    due_ = true;
    wake_.notify_one();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  /* About three pages a transaction: a write-back every 768 pages or so. */
  static const int k_commits_per_write_back = 256;

  void run() {
    VqbString error;
    SqlwDatabase* db = openSqliteDatabase(path_.c_str(), &error);
    if (db == nullptr) return;
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return due_ || stopping_; });
      if (stopping_) break;
      due_ = false;
      hold.unlock();
      /* PASSIVE neither waits for nor blocks the writer; a failure leaves
      ** the log to the writer's own checkpoint */
      db->execute("PRAGMA wal_checkpoint(PASSIVE)");
      hold.lock();
    }
    hold.unlock();
    db->close(false);
  }

  std::string path_;
  int commits_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false, due_ = false, stopping_ = false;
  std::thread thread_;
};

void WorkFlowState::committed() {
  if (path.isNull()) return;
  if (!writeBack) writeBack = std::make_unique<WfsLogWriteBack>(path.str());
  writeBack->committed();
}

void WorkFlowState::stopWriteBack() { writeBack.reset(); }

WorkFlowState::WorkFlowState() : mode(-1), database(nullptr), suspendCount(0) {
  for (auto& s : statements) s = nullptr;
}

WorkFlowState::~WorkFlowState() {
  stopWriteBack();
  releaseStatements();
  if (database != nullptr) {
    if (mode == 2) dropWorkTables();
    database->close(false);
    database = nullptr;
  }
}

void WorkFlowState::releaseStatements() {
  for (auto& s : statements) {
    if (s != nullptr) s->release();
    s = nullptr;
  }
  for (auto& entry : preparedBySql) entry.second.statement->release();
  preparedBySql.clear();
  for (SqlwStatement** s : {&instanceSelect, &beginStatement, &commitStatement}) {
    if (*s != nullptr) (*s)->release();
    *s = nullptr;
  }
  forgetRows();
}

int WorkFlowState::fail(VqbString* errorText, const char* text) {
  lastError = text;
  if (errorText != nullptr) *errorText = text;
  return 1;
}

void WorkFlowState::setMessage(int number, ...) {
  va_list args;
  va_start(args, number);
  lastError = message_text(number, args);
  va_end(args);
}

int WorkFlowState::failMessage(VqbString* errorText, int number, ...) {
  va_list args;
  va_start(args, number);
  lastError = message_text(number, args);
  va_end(args);
  if (errorText != nullptr) *errorText = lastError;
  return 1;
}

VqbString WorkFlowState::directory() const {
  std::string p = path.str();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return VqbString(".");
  if (slash == 0) return VqbString("/");
  return VqbString(p.substr(0, slash));
}

namespace {

/* The CREATE TABLE text of table t and the CREATE INDEX text of index i. */
VqbString table_sql(size_t t) {
  VqbString sql;
  sql.format("CREATE TABLE \"%s\" (%s)", k_tables[t].name, k_tables[t].columns);
  return sql;
}
VqbString index_sql(size_t i) {
  VqbString sql;
  sql.format(k_indexes[i].format, k_indexes[i].table, k_indexes[i].table);
  return sql;
}

}  // namespace

bool WorkFlowState::createTables() {
  for (size_t t = 0; t < sizeof k_tables / sizeof k_tables[0]; t++)
    if (!database->execute(table_sql(t).c_str())) return lastError = database->lastError(), false;
  for (size_t i = 0; i < sizeof k_indexes / sizeof k_indexes[0]; i++)
    if (!database->execute(index_sql(i).c_str())) return lastError = database->lastError(), false;
  return true;
}

bool wfsCreateEventTable(SqlwDatabase* db) {
  /* the third table and the third index are the event table's */
  return db->execute(table_sql(2).c_str()) && db->execute(index_sql(2).c_str());
}

bool WorkFlowState::prepareStatements() {
  releaseStatements();
  for (int i = 0; i < WFS_STATEMENT_COUNT; ++i) {
    VqbString sql;
    if (i == S_STAMP_SELECT)
      sql.format(k_statements[i].format, k_statements[i].table, WFS_STAMP_KEY);
    else
      sql.format(k_statements[i].format, k_statements[i].table);
    statements[i] = database->prepare(sql.c_str());
    if (statements[i] == nullptr) return lastError = database->lastError(), false;
  }
  return true;
}

int WorkFlowState::create(const char* baseDir, const char* dirTag, const char* jobIdIn, const char* description,
                          int modeIn, const char* repositoryIn, bool keepSharedOutputPath, VqbString* errorText,
                          const WorkFlowStateDocument* document) {
  if (database != nullptr) return failMessage(errorText, 1649);
  if (!valid_job_id(jobIdIn)) {
    VqbString text;
    text.format("job id '%s' cannot name a state file", jobIdIn == nullptr ? "" : jobIdIn);
    return fail(errorText, text.c_str());
  }
  if (!lock) lock = std::make_unique<std::mutex>();
  time_t t = time(nullptr);
  struct tm local;
  VqbString prefix;
  if (localtime_r(&t, &local) != nullptr) {
    prefix.format("%d%02d%02d-%02d.%02d_", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min);
  } else {
    VqbDate today;
    prefix.format("%d%02d%02d-%02d.%02d_", today.year(), today.month(), today.day(), today.hour(),
                  today.minute());
  }
  prefix.append(clean_tag(dirTag).c_str());
  prefix.append("_");
  char made[260];
  int code = np_dir_make_temp(baseDir, prefix.c_str(), 8, made, sizeof made);
  if (code != NP_FIO_OK) {
    std::string where = std::string(baseDir == nullptr ? "" : baseDir) + "/" + prefix.str();
    return failMessage(errorText, 1656, where.c_str(), code);
  }
  /* The file is made whole under a name of its own and renamed to its
  ** name once it holds its tables, its private keys and the job document,
  ** so that a kill at any moment leaves no state file, or one that opens
  ** and restores; a rename is all or nothing. */
  std::string file = std::string(made) + "/" + jobIdIn + ".wfs";
  std::string temp = file + WFS_NEW_SUFFIX;
  /* What a failure below leaves is removed again: the directory is new and
  ** only this call has used it. The reason is never empty. */
  auto undo = [&](VqbString text) {
    releaseStatements();
    if (database != nullptr) database->close(true);
    database = nullptr;
    mode = -1;
    jobId.setNull(), stateId.setNull(), repository.setNull();
    for (const std::string& name : {temp, temp + "-journal", file, file + "-wal", file + "-shm"})
      np_fio_delete(name.c_str());
    np_dir_remove(made);
    if (text.isEmpty()) text.format("the state file %s could not be written", file.c_str());
    return fail(errorText, text.c_str());
  };
  VqbString openError;
  database = createSqliteDatabase(temp.c_str(), 0, &openError);
  if (database == nullptr) return undo(openError);
  /* the tables, the private rows and the document are one transaction of
  ** a file no one else sees yet: its journal in memory, no syncs */
  bool ready = database->execute("PRAGMA journal_mode=MEMORY") && database->execute("PRAGMA synchronous=OFF") &&
               database->execute("BEGIN");
  if (!ready) return undo(database->lastError());
  if (!createTables() || !prepareStatements()) return undo(lastError);
  jobId = jobIdIn;
  VqbString uuid;
  vqbGetUUID(&uuid);
  stateId = uuid;
  mode = modeIn;
  repository = repositoryIn;
  SqlwStatement* s = statements[S_PRIV_INSERT];
  struct Row {
    const char* key;
    bool isInt;
    int64_t number;
    const char* text;
  } rows[] = {{"version", true, 1, nullptr},          {"jobID", false, 0, jobId.c_str()},
              {"stateID", false, 0, stateId.c_str()}, {"mode", true, modeIn, nullptr},
              {"description", false, 0, description}, {"repository", false, 0, repositoryIn}};
  for (const Row& r : rows) {
    bool ok = s->bindInt64(0, now_seconds()) && s->bindNull(1) && s->bindText(2, r.key) &&
              (r.isInt ? s->bindInt64(3, r.number) : s->bindText(3, r.text)) && s->execute();
    if (!ok) return undo(VqbString(s->lastError()));
  }
  if (document != nullptr && document->text != nullptr &&
      setJobVar(document->jobLogId, jobId.c_str(), WFS_JOB_KEY, document->text, 0) != 0)
    return undo(lastError);
  if (!database->execute("COMMIT")) return undo(database->lastError());
  /* WAL from here on (kept in the file's header); the log goes with the close */
  int64_t count = 0;
  SqlwCursor* wal = database->queryAll("PRAGMA journal_mode=WAL", &count);
  if (wal == nullptr) return undo(database->lastError());
  wal->release();
  releaseStatements();
  database->close(false);
  database = nullptr;
  code = np_fio_rename(temp.c_str(), file.c_str(), 0);
  if (code != NP_FIO_OK) return undo(VqbString(file_error(code, file.c_str())));
  database = openSqliteDatabase(file.c_str(), &openError);
  if (database == nullptr) return undo(openError);
  if (!set_durability(database, &openError)) return undo(openError);
  if (!prepareStatements()) return undo(lastError);
  if (!keepSharedOutputPath) {
    char err[256];
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/SHARED_OUTPUT_PATH", made, err, sizeof err);
  }
  path = file;
  return 0;
}

int WorkFlowState::queryPriv(const char* condition, SqlwCursor** cursor) {
  *cursor = nullptr;
  VqbString sql;
  sql.format("SELECT " WFS_PRIV_COLUMNS " FROM \"%s\" WHERE %s", k_priv, condition);
  SqlwCursor* c = database->query(sql.c_str());
  if (c == nullptr) return lastError = database->lastError(), 1;
  int step = c->next();
  if (step == SQLW_END) return c->release(), -1;
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  *cursor = c;
  return 0;
}

int WorkFlowState::open(const char* pathIn, const char* expectedJobId, VqbString* errorText) {
  if (database != nullptr) return failMessage(errorText, 1649);
  if (!lock) lock = std::make_unique<std::mutex>();
  VqbString openError;
  database = openSqliteDatabase(pathIn, &openError);
  if (database == nullptr) return fail(errorText, openError.c_str());
  if (!set_durability(database, &openError)) return fail(errorText, openError.c_str());
  SqlwCursor* c = nullptr;
  /* Reads one private key's VAL; -1 missing, 1 failure (text copied). */
  auto read = [&](const char* condition, VqbString* value, int64_t* number) -> int {
    int rc = queryPriv(condition, &c);
    if (rc == 1) {
      if (errorText != nullptr) *errorText = lastError;
      return 1;
    }
    if (rc == -1) return -1;
    if (value != nullptr) *value = c->text(PRIV_VAL);
    if (number != nullptr) *number = c->int64(PRIV_VAL);
    c->release();
    return 0;
  };
  int64_t number = 0;
  VqbString text;
  int rc = read("KEY = \"version\"", &text, &number);
  if (rc == 1) return 1;
  if (rc == -1) return failMessage(errorText, 1650);
  if (number != 1 || text.isNull() || strcmp(text.c_str(), "1") != 0)
    return failMessage(errorText, 1651, (int)number);
  rc = read("KEY = \"mode\"", &text, &number);
  if (rc == 1) return 1;
  if (rc == -1) return failMessage(errorText, 1662);
  if (number < 0 || number > 2 || text.isNull() || strcmp(text.c_str(), std::to_string(number).c_str()) != 0)
    return failMessage(errorText, 1652, 1);
  mode = (int)number;
  if (expectedJobId != nullptr) {
    rc = read("KEY = \"jobID\"", &text, nullptr);
    if (rc == 1) return 1;
    if (rc == -1) return failMessage(errorText, 512);
    if (text.isNull() || strcmp(text.c_str(), expectedJobId) != 0) return failMessage(errorText, 1654);
    jobId = expectedJobId;
  }
  rc = read("KEY = \"stateID\"", &text, nullptr);
  if (rc == 1) return 1;
  if (rc == -1) return failMessage(errorText, 1655);
  stateId = text;
  rc = read("KEY = \"repository\"", &text, nullptr);
  if (rc == 1) return 1;
  if (rc == -1) return failMessage(errorText, 506);
  repository = text;
  /* the mark of a run that stopped on a failed write, when there is one */
  failedMark_.setNull();
  rc = read("KEY = \"failed\"", &text, nullptr);
  if (rc == 1) return 1;
  if (rc == 0) failedMark_ = text.isNull() ? VqbString("") : text;
  path = pathIn;
  if (!prepareStatements()) {
    if (errorText != nullptr) *errorText = lastError;
    return 1;
  }
  return 0;
}

void WorkFlowState::dropWorkTables() {
  if (database == nullptr) return;
  VqbString dirs = directory();
  VqWorkTableManager* manager = nullptr;
  for (const char* table : {k_jobvars, k_keyval}) {
    VqbString sql;
    sql.format("SELECT KEY, VAL FROM \"%s\" WHERE VTYPE = %d", table, 1);
    int64_t count = 0;
    SqlwCursor* c = database->queryAll(sql.c_str(), &count);
    if (c == nullptr) continue;
    if (count == 0) {
      c->release();
      continue;
    }
    if (manager == nullptr) manager = vqwtCreateManager(stateId.c_str(), dirs.c_str(), nullptr);
    if (manager == nullptr) {
      c->release();
      continue;
    }
    while (c->next() == SQLW_ROW) {
      const char* key = c->text(0);
      const char* val = c->text(1);
      if (key != nullptr && strcmp(key, WFS_STAMP_KEY) == 0) continue;
      if (val == nullptr) continue;
      std::string name = val;
      VqWorkTableURI* uri = vqwtParseURI(val, nullptr);
      if (uri != nullptr) name = uri->tableName().str(), uri->release();
      manager->dropTable(name.c_str(), nullptr);
    }
    c->release();
  }
  if (manager != nullptr) manager->release();
}

int WorkFlowState::remove(VqbString* errorText) {
  if (path.isNull() || database == nullptr) return fail(errorText, "WorkFlow State was not initialized");
  dropWorkTables();
  stopWriteBack();
  releaseStatements();
  database->close(true);
  database = nullptr;
  std::string dir = directory().str();
  std::string wfs = path.str().substr(path.str().rfind('/') + 1);
  std::string id = stateId.str();
  mode = -1;
  stateId.setNull(), jobId.setNull(), repository.setNull(), lastError.setNull();
  suspendCount = 0;
  np_dir* d = nullptr;
  int code = np_dir_open(dir.c_str(), &d);
  if (code != NP_FIO_OK) return fail(errorText, file_error(code, dir.c_str()).c_str());
  char name[1024];
  int isDir = 0;
  bool foreign = false;
  int result = 0;
  for (;;) {
    code = np_dir_next(d, name, sizeof name, &isDir);
    if (code == NP_FIO_NOTFOUND) break;
    if (code != NP_FIO_OK || isDir || !state_file_name(name, wfs, id)) {
      foreign = true;
      continue;
    }
    std::string file = dir + "/" + name;
    code = np_fio_delete(file.c_str());
    if (code != NP_FIO_OK && code != NP_FIO_NOTFOUND) {
      np_dir_close(d);
      return fail(errorText, file_error(code, file.c_str()).c_str());
    }
  }
  np_dir_close(d);
  path.setNull();
  if (foreign) {
    VqbString text;
    text.format("state directory %s holds files that are not part of the state; they were left in place",
                dir.c_str());
    return fail(errorText, text.c_str());
  }
  code = np_dir_remove(dir.c_str());
  if (code != NP_FIO_OK) return fail(errorText, file_error(code, dir.c_str()).c_str());
  (void)result;
  return 0;
}

void WorkFlowState::suspendWrites() {
  if (!lock) return;
  std::lock_guard<std::mutex> hold(*lock);
  ++suspendCount;
}

void WorkFlowState::resumeWrites() {
  if (!lock) return;
  std::lock_guard<std::mutex> hold(*lock);
  if (suspendCount > 0) --suspendCount;
}

int listStateFiles(const char* baseDir, const char* name, std::vector<VqbString>* paths,
                   std::vector<int64_t>* times, VqbString* errorText) {
  std::string sought = std::string(name == nullptr ? "" : name) + ".wfs";
  np_dir* top = nullptr;
  int code = np_dir_open(baseDir, &top);
  if (code != NP_FIO_OK) {
    if (errorText != nullptr) *errorText = file_error(code, baseDir == nullptr ? "" : baseDir);
    return code;
  }
  char entry[1024];
  int isDir = 0;
  int result = 0;
  while ((code = np_dir_next(top, entry, sizeof entry, &isDir)) != NP_FIO_NOTFOUND) {
    if (code != NP_FIO_OK || !isDir) continue;
    std::string sub = std::string(baseDir) + "/" + entry;
    np_dir* d = nullptr;
    code = np_dir_open(sub.c_str(), &d);
    if (code != NP_FIO_OK) {
      if (errorText != nullptr) *errorText = file_error(code, sub.c_str());
      result = code;
      break;
    }
    char file[1024];
    int fileIsDir = 0;
    while ((code = np_dir_next(d, file, sizeof file, &fileIsDir)) != NP_FIO_NOTFOUND) {
      if (code != NP_FIO_OK || fileIsDir) continue;
      std::string full = sub + "/" + file;
      char dirPart[NP_FIO_PPARSE_SIZE], filePart[NP_FIO_PPARSE_SIZE];
      if (np_fio_pparse(full.c_str(), dirPart, filePart) != NP_FIO_OK) break;
      if (sought != filePart) continue;
      np_fio_statbuf st;
      int64_t when = np_fio_stat(full.c_str(), &st) == NP_FIO_OK ? st.mtime : 0;
      paths->push_back(VqbString(full));
      times->push_back(when);
    }
    np_dir_close(d);
  }
  np_dir_close(top);
  return result;
}

/* ---- records ----------------------------------------------------------- */

/* Binds texts and integers in parameter order; false at the first failure. */
struct WfsBinder {
  SqlwStatement* s;
  int next = 0;
  bool ok = true;
  WfsBinder& text(const char* v) {
    if (ok) ok = s->bindText(next++, v);
    return *this;
  }
  WfsBinder& i32(int v) {
    if (ok) ok = s->bindInt32(next++, v);
    return *this;
  }
  WfsBinder& i64(int64_t v) {
    if (ok) ok = s->bindInt64(next++, v);
    return *this;
  }
};

namespace {

/* Binds the statement s with bind and hands every row to row; 0, or 1
** with the error text in lastError. */
int each_row(SqlwStatement* s, VqbString* lastError, const std::function<bool(WfsBinder&)>& bind,
             const std::function<void(SqlwCursor*)>& row) {
  WfsBinder b{s};
  int rc = 0;
  SqlwCursor* c = nullptr;
  if (!bind(b) || (c = s->query()) == nullptr) {
    *lastError = s->lastError(), rc = 1;
  } else {
    int step;
    while ((step = c->next()) == SQLW_ROW) row(c);
    if (step != SQLW_END) *lastError = c->lastError(), rc = 1;
    c->release();
  }
  return rc;
}

}  // namespace

WorkFlowState::Prepared::Prepared(WorkFlowState* owner, const VqbString& sql) {
  auto found = owner->preparedBySql.find(sql.str());
  if (found != owner->preparedBySql.end() && !found->second.inUse) {
    statement_ = found->second.statement;
    found->second.inUse = true;
    entry_ = &found->second;
    return;
  }
  statement_ = owner->database->prepare(sql.c_str());
  if (statement_ == nullptr) {
    owner->lastError = owner->database->lastError();
  } else if (found == owner->preparedBySql.end() && owner->preparedBySql.size() < 64) {
    entry_ = &owner->preparedBySql[sql.str()];
    *entry_ = {statement_, true};
  }
}

WorkFlowState::Prepared::~Prepared() {
  if (entry_ != nullptr) entry_->inUse = false;
  else if (statement_ != nullptr) statement_->release();
}

int WorkFlowState::eachRow(const VqbString& sql, const std::function<bool(WfsBinder&)>& bind,
                           const std::function<void(SqlwCursor*)>& row) {
  Prepared s(this, sql);
  if (s.get() == nullptr) return 1;
  return each_row(s.get(), &lastError, bind, row);
}

int WorkFlowState::getLastStamp(const char* jobLogId, const char* nodeId, int instance, int* count, int64_t* rowId,
                                int* flag) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_STAMP_SELECT];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok) return lastError = s->lastError(), 1;
  int64_t rows = 0;
  SqlwCursor* c = s->queryAll(&rows);
  if (c == nullptr) return lastError = s->lastError(), 1;
  if (rows == 0) return c->release(), -1;
  int step = c->next();
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  if (count != nullptr) *count = (int)rows;
  if (rowId != nullptr) *rowId = c->int64(0);
  if (flag != nullptr) *flag = c->int32(1);
  c->release();
  return 0;
}

namespace {

/* The key of a node instance and of a key of it in what the object knows. */
std::string instance_key(const char* jobLogId, const char* nodeId, int instance) {
  std::string key = text_or_empty(jobLogId);
  key += '\0';
  key += text_or_empty(nodeId);
  key += '\0';
  key += std::to_string(instance);
  return key;
}
std::string row_key(const char* key, int useType) { return text_or_empty(key) + '\0' + std::to_string(useType); }

/* Forgets what is known of the rows when it grows past this many instances. */
constexpr size_t k_max_known_instances = 100000;

std::string pointer_key(const char* nodeId, int instance) {
  return text_or_empty(nodeId) + '\0' + std::to_string(instance);
}

}  // namespace

std::unordered_set<std::string>* WorkFlowState::pointersOf(const char* jobLogId) {
  std::string id = text_or_empty(jobLogId);
  auto found = pointers.find(id);
  if (found != pointers.end()) return &found->second;
  VqbString sql;
  sql.format("SELECT NID, NINST FROM \"%s\" WHERE JLID = ?", k_exeptr);
  std::unordered_set<std::string> standing;
  if (eachRow(
          sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
          [&](SqlwCursor* c) { standing.insert(pointer_key(c->text(0), c->int32(1))); }) != 0)
    return nullptr;
  return &pointers.emplace(id, std::move(standing)).first->second;
}

WorkFlowState::InstanceRows* WorkFlowState::instanceRows(const char* jobLogId, const char* nodeId, int instance) {
  std::string id = instance_key(jobLogId, nodeId, instance);
  auto found = known.find(id);
  if (found != known.end()) return &found->second;
  if (known.size() >= k_max_known_instances) known.clear();
  if (instanceSelect == nullptr) {
    VqbString sql;
    sql.format("SELECT ID, KEY, UTYPE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? ORDER BY ID", k_keyval);
    instanceSelect = database->prepare(sql.c_str());
    if (instanceSelect == nullptr) return lastError = database->lastError(), nullptr;
  }
  WfsBinder b{instanceSelect};
  SqlwCursor* c = nullptr;
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok || (c = instanceSelect->query()) == nullptr)
    return lastError = instanceSelect->lastError(), nullptr;
  InstanceRows rows;
  int step;
  while ((step = c->next()) == SQLW_ROW) {
    int64_t rowId = c->int64(0);
    const char* key = c->text(1);
    int useType = c->int32(2);
    if (useType == 3 && key != nullptr && strcmp(key, WFS_STAMP_KEY) == 0) {
      rows.stamps++;
      rows.stampRowId = rowId;
    } else {
      rows.keys[row_key(key, useType)] = rowId;
    }
  }
  if (step != SQLW_END) {
    lastError = c->lastError();
    c->release();
    return nullptr;
  }
  c->release();
  return &known.emplace(id, std::move(rows)).first->second;
}

int WorkFlowState::findKey(const char* jobLogId, const char* nodeId, int instance, const char* key, int useType,
                           VqbString* value, int* valueType, int* checkpoint, int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_KEY_SELECT];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).text(key).i32(useType).ok) return lastError = s->lastError(), 1;
  SqlwCursor* c = s->query();
  if (c == nullptr) return lastError = s->lastError(), 1;
  int step = c->next();
  if (step == SQLW_END) return c->release(), -1;
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  if (value != nullptr) *value = c->text(KV_VAL);
  if (valueType != nullptr) *valueType = c->int32(KV_VTYPE);
  int64_t id = c->int64(KV_ID);
  if (rowId != nullptr) *rowId = id;
  c->release();
  if (checkpoint != nullptr) {
    int count = 0;
    int64_t stamp = 0;
    int rc = getLastStamp(jobLogId, nodeId, instance, &count, &stamp, nullptr);
    if (rc == 1) return 1;
    *checkpoint = (rc == -1 || stamp < id) ? -1 : count;
  }
  return 0;
}

int WorkFlowState::putKey(const char* jobLogId, const char* nodeId, int instance, const char* key,
                          const char* value, int valueType, int useType, int metric) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  /* the instance's rows as known: one statement per key write */
  InstanceRows* rows = instanceRows(jobLogId, nodeId, instance);
  if (rows == nullptr) return 1;
  /* a stamp row written as a key (a copy replays the rows): a stamp */
  bool stamp = useType == 3 && key != nullptr && strcmp(key, WFS_STAMP_KEY) == 0;
  std::string k = row_key(key, useType);
  auto found = stamp ? rows->keys.end() : rows->keys.find(k);
  if (found != rows->keys.end()) {
    if (rows->stamps == 0 || found->second > rows->stampRowId) {
      SqlwStatement* s = statements[S_KEY_UPDATE];
      WfsBinder b{s};
      int64_t changed = 0;
      if (!b.i64(now_seconds()).text(value).i32(metric).i64(found->second).ok || !s->execute(&changed))
        return forgetRows(), lastError = s->lastError(), 1;
      if (changed == 1) return 0;
      /* the row went behind this object's back: look again */
      forgetRows();
      return putKey(jobLogId, nodeId, instance, key, value, valueType, useType, metric);
    }
    if (mode == 1) {
      SqlwStatement* d = statements[S_KEY_DELETE_INSTANCE];
      WfsBinder b{d};
      if (!b.text(jobLogId).text(nodeId).i32(instance).ok || !d->execute())
        return forgetRows(), lastError = d->lastError(), 1;
      rows->keys.clear();
      rows->stamps = 0;
      rows->stampRowId = 0;
    }
  }
  SqlwStatement* s = statements[S_KEY_INSERT];
  WfsBinder b{s};
  if (!b.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(key).text(value).i32(valueType)
           .i32(useType).i32(metric).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  if (stamp) rows->stamps++, rows->stampRowId = database->lastInsertRowId();
  else rows->keys[k] = database->lastInsertRowId();
  return 0;
}

int WorkFlowState::putCheckpointStamp(const char* jobLogId, const char* nodeId, int instance, int flag) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  InstanceRows* rows = instanceRows(jobLogId, nodeId, instance);
  if (rows == nullptr) return 1;
  SqlwStatement* s = statements[S_KEY_INSERT];
  WfsBinder b{s};
  if (!b.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(WFS_STAMP_KEY)
           .i64((int64_t)rows->stamps + 1).i32(flag).i32(3).i32(0).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  rows->stamps++;
  rows->stampRowId = database->lastInsertRowId();
  return 0;
}

int WorkFlowState::findStampId(const char* jobLogId, const char* nodeId, int instance, int stampNumber,
                               int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT ID FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = '%s' AND VAL = ?", k_keyval,
             WFS_STAMP_KEY);
  Prepared prepared(this, sql);
  SqlwStatement* s = prepared.get();
  if (s == nullptr) return 1;
  WfsBinder b{s};
  int rc = 1;
  if (b.text(jobLogId).text(nodeId).i32(instance).text(std::to_string(stampNumber).c_str()).ok) {
    SqlwCursor* c = s->query();
    if (c == nullptr) {
      lastError = s->lastError();
    } else {
      int step = c->next();
      if (step == SQLW_ROW) {
        if (rowId != nullptr) *rowId = c->int64(0);
        rc = 0;
      } else if (step == SQLW_END) {
        rc = -1;
      } else {
        lastError = c->lastError();
      }
      c->release();
    }
  } else {
    lastError = s->lastError();
  }
  return rc;
}

int WorkFlowState::getCheckpointKeys(const char* jobLogId, const char* nodeId, int instance,
                                     std::vector<WorkFlowStateKeyVal>* keys, int* checkpoint) {
  lastError.setNull();
  int count = 0;
  int64_t stampId = -1;
  int rc = getLastStamp(jobLogId, nodeId, instance, &count, &stampId, nullptr);
  if (rc == 1) return 1;
  if (rc == -1) stampId = -1, count = 0;
  /* Reads the rows of the node instance with ID in [low, high]. */
  auto read = [&](int64_t low, int64_t high, int mark, int64_t* rows) -> int {
    VqbString sql;
    sql.format("SELECT " WFS_KEYVAL_COLUMNS
               " FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND ID >= ? AND ID <= ? ORDER BY ID",
               k_keyval);
    *rows = 0;
    return eachRow(
        sql,
        [&](WfsBinder& b) { return b.text(jobLogId).text(nodeId).i32(instance).i64(low).i64(high).ok; },
        [&](SqlwCursor* c) {
          WorkFlowStateKeyVal k;
          k.jobLogId = jobLogId;
          k.nodeId = nodeId;
          k.instance = instance;
          k.key = c->text(KV_KEY);
          k.value = c->text(KV_VAL);
          k.valueType = c->int32(KV_VTYPE);
          k.useType = c->int32(KV_UTYPE);
          k.metric = c->int32(KV_METRIC);
          k.checkpoint = mark;
          k.time = c->int64(KV_TIME);
          keys->push_back(k);
          ++*rows;
        });
  };
  int64_t rows = 0;
  if (read(stampId + 1, INT64_MAX, -1, &rows) != 0) {
    if (lastError.isEmpty()) setMessage(444);
    return 1;
  }
  if (rows > 0) {
    if (checkpoint != nullptr) *checkpoint = -1;
    return 0;
  }
  if (stampId == -1) return -1;
  int64_t low = 0;
  if (count > 1) {
    int64_t previous = 0;
    rc = findStampId(jobLogId, nodeId, instance, count - 1, &previous);
    if (rc != 0) return rc;
    low = previous + 1;
  }
  if (read(low, stampId - 1, count, &rows) != 0) {
    if (lastError.isEmpty()) setMessage(444);
    return 1;
  }
  if (checkpoint != nullptr) *checkpoint = count;
  return 0;
}

int WorkFlowState::getMaxInstance(const char* jobLogId, const char* nodeId, int* instance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT MAX(\"NINST\") FROM \"%s\" WHERE JLID = ? AND NID = ? AND KEY = \"%s\"", k_keyval,
             WFS_START_TIME_KEY);
  Prepared prepared(this, sql);
  SqlwStatement* s = prepared.get();
  if (s == nullptr) return 1;
  WfsBinder b{s};
  int rc = 1;
  SqlwCursor* c = nullptr;
  if (!b.text(jobLogId).text(nodeId).ok || (c = s->query()) == nullptr) {
    lastError = s->lastError();
  } else {
    int step = c->next();
    if (step == SQLW_ROW && c->text(0) != nullptr) {
      if (instance != nullptr) *instance = c->int32(0);
      rc = 0;
    } else if (step == SQLW_ROW || step == SQLW_END) {
      rc = -1;
    } else {
      lastError = c->lastError();
    }
    c->release();
  }
  return rc;
}

int WorkFlowState::addExecPtr(const char* jobLogId, const char* nodeId, int instance, const char* parentNodeId,
                              int parentInstance, int state, int moveType, int childMoveType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  std::unordered_set<std::string>* standing = pointersOf(jobLogId);
  if (standing == nullptr) return 1;
  std::string at = pointer_key(nodeId, instance);
  if (standing->count(at) > 0) return setMessage(1660, nodeId == nullptr ? "" : nodeId), 2;
  SqlwStatement* s = statements[S_PTR_INSERT];
  WfsBinder i{s};
  if (!i.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(parentNodeId).i32(parentInstance)
           .i32(state).i32(moveType).i32(childMoveType).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  standing->insert(at);
  return 0;
}

int WorkFlowState::moveExecPtr(const char* jobLogId, const char* fromNodeId, int fromInstance,
                               const char* toNodeId, int toInstance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  std::unordered_set<std::string>* standing = pointersOf(jobLogId);
  if (standing == nullptr) return 1;
  std::string to = pointer_key(toNodeId, toInstance);
  if (standing->count(to) > 0) {
    lastError.format("New exec ptr for node ID %s(%d) already exists", toNodeId == nullptr ? "" : toNodeId,
                     toInstance);
    return 2;
  }
  SqlwStatement* s = statements[S_PTR_MOVE];
  WfsBinder m{s};
  int64_t changed = 0;
  if (!m.i64(now_seconds()).text(toNodeId).i32(toInstance).text(jobLogId).text(fromNodeId).i32(fromInstance).ok ||
      !s->execute(&changed))
    return forgetRows(), lastError = s->lastError(), 1;
  standing->erase(pointer_key(fromNodeId, fromInstance));
  if (changed == 0) return -1;
  standing->insert(to);
  return 0;
}

int WorkFlowState::deleteExecPtr(const char* jobLogId, const char* nodeId, int instance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_PTR_DELETE];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok || !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  auto standing = pointers.find(text_or_empty(jobLogId));
  if (standing != pointers.end()) standing->second.erase(pointer_key(nodeId, instance));
  return 0;
}

int WorkFlowState::updateExecPtrState(const char* jobLogId, const char* nodeId, int instance, int state,
                                      int moveType, int childMoveType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_PTR_STATE];
  WfsBinder b{s};
  if (!b.i32(state).i32(moveType).i32(childMoveType).text(jobLogId).text(nodeId).i32(instance).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

int WorkFlowState::listExecPtrs(const char* jobLogId, std::vector<WorkFlowStateExecPtr>* ptrs) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_EXEPTR_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY ID", k_exeptr);
  return eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateExecPtr p;
        p.jobLogId = jobLogId;
        p.nodeId = c->text(PTR_NID);
        p.instance = c->int32(PTR_NINST);
        p.parentNodeId = c->text(PTR_PNID);
        p.parentInstance = c->int32(PTR_PNINST);
        p.state = c->int32(PTR_STATE);
        p.moveType = c->int32(PTR_MTYPE);
        p.childMoveType = c->int32(PTR_CLDMTYPE);
        p.time = c->int64(PTR_TIME);
        ptrs->push_back(p);
      });
}

int WorkFlowState::addEvent(const char* jobLogId, const char* nodeId, int instance, const char* nodeType,
                            const char* name, const char* data, int64_t eventId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_EVENT_SELECT];
  WfsBinder b{q};
  if (!b.text(jobLogId).i64(eventId).ok) return lastError = q->lastError(), 1;
  int64_t rows = 0;
  SqlwCursor* c = q->queryAll(&rows);
  if (c == nullptr) return lastError = q->lastError(), 1;
  c->release();
  if (rows > 0) {
    setMessage(1661, name == nullptr ? "" : name, (long long)eventId, nodeId == nullptr ? "" : nodeId, instance);
    return 2;
  }
  SqlwStatement* s = statements[S_EVENT_INSERT];
  WfsBinder i{s};
  if (!i.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(name).text(data).i64(eventId)
           .text(nodeType).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

int WorkFlowState::listEvents(const char* jobLogId, std::vector<WorkFlowStateEvent>* events) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_EVENT_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY EVID", k_event);
  return eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateEvent e;
        e.jobLogId = jobLogId;
        e.eventId = c->int64(EV_EVID);
        e.nodeId = c->text(EV_NID);
        e.instance = c->int32(EV_NINST);
        e.nodeType = c->text(EV_NTYPE);
        e.name = c->text(EV_NAME);
        e.data = c->text(EV_DATA);
        e.time = c->int64(EV_TIME);
        events->push_back(e);
      });
}

int WorkFlowState::storeJobFile(const char* jobIdIn, const char* text, int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBFILE_SELECT];
  WfsBinder b{q};
  if (!b.text(jobIdIn).text(text).ok) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  if (step == SQLW_ROW) {
    if (rowId != nullptr) *rowId = c->int64(JF_ID);
    c->release();
    return 0;
  }
  if (step != SQLW_END) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  c->release();
  SqlwStatement* s = statements[S_JOBFILE_INSERT];
  WfsBinder i{s};
  if (!i.text(jobIdIn).text(text).ok || !s->execute()) return lastError = s->lastError(), 1;
  if (rowId != nullptr) *rowId = database->lastInsertRowId();
  return 0;
}

int WorkFlowState::getJobFile(int64_t rowId, VqbString* text) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBFILE_SELECT_ID];
  if (!q->bindInt64(0, rowId)) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  int rc = 0;
  if (step == SQLW_ROW) {
    if (text != nullptr) *text = c->text(JF_JOB);
  } else if (step == SQLW_END) {
    rc = -1;
  } else {
    lastError = c->lastError(), rc = 1;
  }
  c->release();
  return rc;
}

namespace {

/* The row id of a "__WFS_JOB__" value: decimal digits only. */
bool job_row_id(const char* value, int64_t* id) {
  if (value == nullptr || value[0] == '\0' || strlen(value) > 18) return false;
  for (const char* p = value; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  *id = strtoll(value, nullptr, 10);
  return true;
}

}  // namespace

int WorkFlowState::getJobVar(const char* jobLogId, const char* key, VqbString* value, int* valueType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBVAR_SELECT];
  WfsBinder b{q};
  if (!b.text(jobLogId).text(key).ok) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  if (step == SQLW_END) return c->release(), -1;
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  VqbString val = c->text(JV_VAL);
  int type = c->int32(JV_VTYPE);
  c->release();
  if (key != nullptr && strcmp(key, WFS_JOB_KEY) == 0) {
    int64_t id = 0;
    if (!job_row_id(val.c_str(), &id)) return lastError.format("job document reference '%s' is not a row id", val.c_str()), 1;
    VqbString doc;
    int rc = getJobFile(id, &doc);
    if (rc == -1) lastError.format("job document %lld is missing", (long long)id);
    if (rc != 0) return 1;
    val = doc;
  }
  if (value != nullptr) *value = val;
  if (valueType != nullptr) *valueType = type;
  return 0;
}

int WorkFlowState::setJobVar(const char* jobLogId, const char* jobIdIn, const char* key, const char* value,
                             int valueType) {
  int rc = getJobVar(jobLogId, key, nullptr, nullptr);
  if (rc == 1) return 1;
  VqbString written = value;
  if (key != nullptr && strcmp(key, WFS_JOB_KEY) == 0) {
    int64_t id = 0;
    if (storeJobFile(jobIdIn, value, &id) != 0) return 1;
    written.assignInt(id);
  }
  if (rc == -1) {
    SqlwStatement* s = statements[S_JOBVAR_INSERT];
    WfsBinder b{s};
    if (!b.i64(now_seconds()).text(jobLogId).text(jobIdIn).text(key).text(written.isNull() ? nullptr : written.c_str())
             .i32(valueType).ok ||
        !s->execute())
      return lastError = s->lastError(), 1;
    return 0;
  }
  SqlwStatement* s = statements[S_JOBVAR_UPDATE];
  WfsBinder b{s};
  if (!b.i64(now_seconds()).text(written.isNull() ? nullptr : written.c_str()).text(jobLogId).text(key).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

int WorkFlowState::listJobVars(const char* jobLogId, std::vector<WorkFlowStateJobVar>* vars) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_JOBVARS_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY ID", k_jobvars);
  /* The rows first, so that reading a job document does not run inside
  ** this query. */
  std::vector<WorkFlowStateJobVar> rows;
  int rc = eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateJobVar v;
        v.jobLogId = jobLogId;
        v.key = c->text(JV_KEY);
        v.value = c->text(JV_VAL);
        v.valueType = c->int32(JV_VTYPE);
        v.time = c->int64(JV_TIME);
        rows.push_back(v);
      });
  if (rc != 0) return rc;
  for (WorkFlowStateJobVar& v : rows) {
    if (v.key.str() == WFS_JOB_KEY) {
      int64_t id = 0;
      VqbString doc;
      if (!job_row_id(v.value.c_str(), &id))
        return lastError.format("job document reference '%s' is not a row id", v.value.c_str()), 1;
      int found = getJobFile(id, &doc);
      if (found == -1) lastError.format("job document %lld is missing", (long long)id);
      if (found != 0) return 1;
      v.value = doc;
    }
    vars->push_back(v);
  }
  return 0;
}

int WorkFlowState::readValue(const char* jobLogId, const char* key, VqbString* value, int* valueType) {
  if (!lock) return lastError = "WorkFlow State was not initialized", 1;
  std::lock_guard<std::mutex> hold(*lock);
  return getJobVar(jobLogId, key, value, valueType);
}

/* ---- locked forms and batches ------------------------------------------ */

/* One locked write, kept or applied (the texts copied: callers pass
** temporaries). The fields each kind uses are those of its operation, in
** order: texts a, b, c, d after the job log id, numbers n0..n4. */
struct WorkFlowStateWrite {
  enum Kind { PUT_KEY, STAMP, ADD_PTR, MOVE_PTR, DELETE_PTR, PTR_STATE, ADD_EVENT, SET_JOB_VAR };
  explicit WorkFlowStateWrite(Kind of) : kind(of) {}
  Kind kind;
  bool evenSuspended = false;
  std::string jobLogId, a, b, c, d;
  bool dNull = false; /* a null value text (setJobVar) */
  int n0 = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  int64_t id = 0;
};

namespace {

/* The batches open on this thread, one per state. */
struct OpenBatch {
  const WorkFlowState* state;
  int depth;
  std::vector<WorkFlowStateWrite> writes;
};
thread_local std::vector<OpenBatch> t_batches;

OpenBatch* open_batch(const WorkFlowState* state) {
  for (OpenBatch& b : t_batches)
    if (b.state == state) return &b;
  return nullptr;
}

/* Folds write into a kept one when the rows it leaves are those the kept
** one then leaves; true when it was folded. */
bool fold(std::vector<WorkFlowStateWrite>& kept, const WorkFlowStateWrite& w) {
  typedef WorkFlowStateWrite W;
  for (size_t i = kept.size(); i > 0; i--) {
    W& e = kept[i - 1];
    switch (w.kind) {
      case W::PUT_KEY:
        /* the same key of the same node instance, no stamp between */
        if (e.jobLogId != w.jobLogId || e.a != w.a || e.n0 != w.n0) continue;
        if (e.kind == W::STAMP) return false;
        if (e.kind == W::PUT_KEY && e.b == w.b && e.n2 == w.n2) {
          e.c = w.c;  /* the value; the first value type stays, as an update keeps it */
          e.n3 = w.n3; /* the metric */
          return true;
        }
        continue;
      case W::PTR_STATE: {
        bool pointer = e.kind == W::ADD_PTR || e.kind == W::MOVE_PTR || e.kind == W::DELETE_PTR || e.kind == W::PTR_STATE;
        if (!pointer) continue;
        bool same = e.jobLogId == w.jobLogId && e.a == w.a && e.n0 == w.n0;
        bool movedOnto = e.kind == W::MOVE_PTR && e.jobLogId == w.jobLogId && e.b == w.a && e.n1 == w.n0;
        if (!same && !movedOnto) continue;
        if (e.kind == W::PTR_STATE && same) {
          e.n1 = w.n1, e.n2 = w.n2, e.n3 = w.n3;
          return true;
        }
        return false; /* the pointer was added, moved or deleted since */
      }
      case W::SET_JOB_VAR:
        if (e.kind != W::SET_JOB_VAR || e.jobLogId != w.jobLogId || e.b != w.b) continue;
        if (w.b == WFS_JOB_KEY) return false;
        e.d = w.d, e.dNull = w.dNull; /* the job id and type of the first stay, as an update keeps them */
        return true;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

int WorkFlowState::apply(const WorkFlowStateWrite& w) {
  typedef WorkFlowStateWrite W;
  const char* jl = w.jobLogId.c_str();
  switch (w.kind) {
    case W::PUT_KEY: return putKey(jl, w.a.c_str(), w.n0, w.b.c_str(), w.c.c_str(), w.n1, w.n2, w.n3);
    case W::STAMP: return putCheckpointStamp(jl, w.a.c_str(), w.n0, w.n1);
    case W::ADD_PTR: return addExecPtr(jl, w.a.c_str(), w.n0, w.b.c_str(), w.n1, w.n2, w.n3, w.n4);
    case W::MOVE_PTR: return moveExecPtr(jl, w.a.c_str(), w.n0, w.b.c_str(), w.n1);
    case W::DELETE_PTR: return deleteExecPtr(jl, w.a.c_str(), w.n0);
    case W::PTR_STATE: return updateExecPtrState(jl, w.a.c_str(), w.n0, w.n1, w.n2, w.n3);
    case W::ADD_EVENT: return addEvent(jl, w.a.c_str(), w.n0, w.b.c_str(), w.c.c_str(), w.d.c_str(), w.id);
    case W::SET_JOB_VAR: return setJobVar(jl, w.a.c_str(), w.b.c_str(), w.dNull ? nullptr : w.d.c_str(), w.n1);
  }
  return 1;
}

int WorkFlowState::submit(WorkFlowStateWrite&& write, VqbString* errorText) {
  if (!lock) {
    lastError = "WorkFlow State was not initialized";
    if (errorText != nullptr) *errorText = lastError;
    return 1;
  }
  if (OpenBatch* batch = open_batch(this)) {
    if (!fold(batch->writes, write)) batch->writes.push_back(std::move(write));
    return 0;
  }
  std::lock_guard<std::mutex> hold(*lock);
  std::vector<WorkFlowStateWrite> one;
  one.push_back(std::move(write));
  int rc = writeBatch(one);
  if (errorText != nullptr && rc != 0) *errorText = lastError;
  return rc;
}

void WorkFlowState::stopWrites(const VqbString& text) {
  if (writesStopped_) return;
  writesStopped_ = true;
  writeFailure_ = text.isEmpty() ? VqbString("a write of the state file failed") : text;
}

int WorkFlowState::refusedWrite() {
  lastError = writeFailure_;
  return 1;
}

bool WorkFlowState::writeFailed(VqbString* reason) const {
  if (!lock) return false;
  std::lock_guard<std::mutex> hold(*lock);
  if (writesStopped_ && reason != nullptr) *reason = writeFailure_;
  return writesStopped_;
}

int WorkFlowState::writeBatch(std::vector<WorkFlowStateWrite>& writes) {
  std::vector<const WorkFlowStateWrite*> due;
  due.reserve(writes.size());
  for (const WorkFlowStateWrite& w : writes)
    if (suspendCount == 0 || w.evenSuspended) due.push_back(&w);
  if (due.empty()) return 0;
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  if (writesStopped_) return refusedWrite();
  /* Every write is a transaction, one alone too (some writes are more
  ** than one statement); a transaction the file does not take is rolled
  ** back whole, and stops the writes. */
  auto failed = [&](const VqbString& text) {
    database->execute("ROLLBACK");
    forgetRows(); /* the rows it knew of may have gone with the transaction */
    lastError = text;
    stopWrites(text);
    return 1;
  };
  if (beginStatement == nullptr && (beginStatement = database->prepare("BEGIN")) == nullptr)
    return failed(VqbString(database->lastError()));
  if (commitStatement == nullptr && (commitStatement = database->prepare("COMMIT")) == nullptr)
    return failed(VqbString(database->lastError()));
  if (!beginStatement->execute()) return failed(VqbString(beginStatement->lastError()));
  int first = 0;
  VqbString firstText;
  for (const WorkFlowStateWrite* w : due) {
    int rc = apply(*w);
    if (rc == 1) return failed(lastError);
    if (rc != 0 && first == 0) first = rc, firstText = lastError;
  }
  if (!commitStatement->execute()) return failed(VqbString(commitStatement->lastError()));
  committed();
  if (first != 0) lastError = firstText;
  return first;
}

int WorkFlowState::markFailed(const char* reason, VqbString* errorText) {
  if (!lock || database == nullptr) return fail(errorText, "WorkFlow State was not initialized");
  std::lock_guard<std::mutex> hold(*lock);
  std::string text = reason == nullptr ? "" : reason;
  if (text.size() > 1000) text.resize(1000);
  /* a transaction of its own of two small statements on the one page of
  ** the private keys: a file that stopped on a full disk most often takes
  ** it in the room its last failed transaction left */
  VqbString failure;
  bool ok = database->execute("BEGIN");
  if (ok) ok = database->execute("DELETE FROM \"wfs_priv\" WHERE KEY = 'failed'");
  if (!ok) failure = database->lastError();
  if (ok && reason != nullptr) {
    SqlwStatement* s = statements[S_PRIV_INSERT];
    ok = s->bindInt64(0, now_seconds()) && s->bindNull(1) && s->bindText(2, "failed") &&
         s->bindText(3, text.c_str()) && s->execute();
    if (!ok) failure = s->lastError();
  }
  if (ok && !(ok = database->execute("COMMIT"))) failure = database->lastError();
  if (!ok) {
    database->execute("ROLLBACK");
    if (failure.isEmpty()) failure = "the mark could not be written";
    return fail(errorText, failure.c_str());
  }
  if (reason == nullptr) failedMark_.setNull();
  else failedMark_ = text;
  return 0;
}

void WorkFlowState::beginBatch() {
  if (OpenBatch* batch = open_batch(this)) {
    batch->depth++;
    return;
  }
  t_batches.push_back(OpenBatch{this, 1, {}});
}

int WorkFlowState::flushBatch(VqbString* errorText) {
  OpenBatch* batch = open_batch(this);
  if (batch == nullptr || batch->writes.empty()) return 0;
  std::vector<WorkFlowStateWrite> writes;
  writes.swap(batch->writes);
  if (!lock) return fail(errorText, "WorkFlow State was not initialized");
  std::lock_guard<std::mutex> hold(*lock);
  int rc = writeBatch(writes);
  if (rc != 0 && errorText != nullptr) *errorText = lastError;
  return rc;
}

int WorkFlowState::commitBatch(VqbString* errorText) {
  OpenBatch* batch = open_batch(this);
  if (batch == nullptr) return 0;
  if (--batch->depth > 0) return 0;
  int rc = flushBatch(errorText);
  for (size_t i = 0; i < t_batches.size(); i++)
    if (t_batches[i].state == this) {
      t_batches.erase(t_batches.begin() + (long)i);
      break;
    }
  return rc;
}

bool WorkFlowState::inBatch() const { return open_batch(this) != nullptr; }

int WorkFlowState::putKeyLocked(const char* jobLogId, const char* nodeId, int instance, const char* key,
                                const char* value, int valueType, int useType, int metric, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::PUT_KEY);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(key), w.c = text_or_empty(value), w.n1 = valueType, w.n2 = useType, w.n3 = metric;
  return submit(std::move(w), errorText);
}

int WorkFlowState::putCheckpointStampLocked(const char* jobLogId, const char* nodeId, int instance, int flag,
                                            VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::STAMP);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance, w.n1 = flag;
  return submit(std::move(w), errorText);
}

int WorkFlowState::addExecPtrLocked(const char* jobLogId, const char* nodeId, int instance,
                                    const char* parentNodeId, int parentInstance, int state, int moveType,
                                    int childMoveType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::ADD_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(parentNodeId), w.n1 = parentInstance, w.n2 = state, w.n3 = moveType, w.n4 = childMoveType;
  return submit(std::move(w), errorText);
}

int WorkFlowState::moveExecPtrLocked(const char* jobLogId, const char* fromNodeId, int fromInstance,
                                     const char* toNodeId, int toInstance, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::MOVE_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(fromNodeId), w.n0 = fromInstance;
  w.b = text_or_empty(toNodeId), w.n1 = toInstance;
  return submit(std::move(w), errorText);
}

int WorkFlowState::deleteExecPtrLocked(const char* jobLogId, const char* nodeId, int instance,
                                       VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::DELETE_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  return submit(std::move(w), errorText);
}

int WorkFlowState::updateExecPtrStateLocked(const char* jobLogId, const char* nodeId, int instance, int state,
                                            int moveType, int childMoveType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::PTR_STATE);
  w.evenSuspended = true;
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.n1 = state, w.n2 = moveType, w.n3 = childMoveType;
  return submit(std::move(w), errorText);
}

int WorkFlowState::addEventLocked(const char* jobLogId, const char* nodeId, int instance, const char* nodeType,
                                  const char* name, const char* data, int64_t eventId, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::ADD_EVENT);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(nodeType), w.c = text_or_empty(name), w.d = text_or_empty(data), w.id = eventId;
  return submit(std::move(w), errorText);
}

int WorkFlowState::setJobVarLocked(const char* jobLogId, const char* jobIdIn, const char* key, const char* value,
                                   int valueType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::SET_JOB_VAR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(jobIdIn), w.b = text_or_empty(key);
  w.dNull = value == nullptr, w.d = text_or_empty(value), w.n1 = valueType;
  return submit(std::move(w), errorText);
}

/* ---- copy -------------------------------------------------------------- */

bool WorkFlowState::copyWorkTable(VqWorkTableManager* oldManager, const char* value, VqWorkTableManager* newManager,
                                  VqbString* newValue, VqbString* errorText) {
  VqURI* uri = getURIFromURIString(value);
  std::string name = value == nullptr ? "" : value;
  if (uri != nullptr) {
    if (uri->scheme().str() != "vqwt") {
      uri->release();
      if (errorText != nullptr) *errorText = "URI in not a worktable definition";
      return false;
    }
    name = uri->path().str();
  }
  VqbString error;
  VqWorkTable* table = newManager->copyTable(oldManager, name.c_str(), &error);
  if (table == nullptr) {
    if (uri != nullptr) uri->release();
    if (errorText != nullptr) *errorText = error;
    return false;
  }
  if (uri == nullptr) {
    *newValue = table->uri();
  } else {
    /* The same URI with the copied table's name as its path. */
    std::string text = uri->text().str();
    size_t at = text.find(':') + 1;
    size_t end = text.find('?', at);
    if (end == std::string::npos) end = text.size();
    *newValue = text.substr(0, at) + table->name().str() + text.substr(end);
    uri->release();
  }
  table->release();
  return true;
}

WorkFlowState* WorkFlowState::copy(const char* baseDir, const char* dirTag, const char* description, int modeIn,
                                   const char* repositoryIn, VqbString* errorText) {
  if (errorText == nullptr) {
    vqbAssertFailure("caller failed to specify out_err", __FILE__, __LINE__);
    lastError = "caller failed to specify out_err";
    return nullptr;
  }
  if (path.isNull() || database == nullptr) return *errorText = "State file not loaded", nullptr;
  if (modeIn < 0 || modeIn > 2) return *errorText = "State mode mismatch", nullptr;
  if (mode == 2 && modeIn != mode) return failMessage(errorText, 1657), nullptr;
  VqbString error;
  VqWorkTableManager* oldManager = vqwtCreateManager(stateId.c_str(), directory().c_str(), &error);
  if (oldManager == nullptr) return *errorText = error, nullptr;
  auto* fresh = new WorkFlowState();
  VqWorkTableManager* newManager = nullptr;
  bool ok = fresh->create(baseDir, dirTag, jobId.isNull() ? nullptr : jobId.c_str(), description, modeIn,
                          repositoryIn, true, errorText) == 0;
  /* A failure of the new state carries its own text. */
  auto fromNew = [&]() { *errorText = fresh->lastError; return false; };
  if (ok) {
    newManager = vqwtCreateManager(fresh->stateId.c_str(), fresh->directory().c_str(), &error);
    if (newManager == nullptr) ok = false, *errorText = error;
  }
  /* Runs fn over every row of table (its columns as named) in row-id order. */
  auto each = [&](const char* table, const char* columns, auto fn) -> bool {
    VqbString sql;
    sql.format("SELECT %s FROM \"%s\" ORDER BY ID", columns, table);
    SqlwCursor* c = database->query(sql.c_str());
    if (c == nullptr) return *errorText = database->lastError(), false;
    int step;
    bool good = true;
    while (good && (step = c->next()) == SQLW_ROW) good = fn(c);
    if (good && step != SQLW_END) *errorText = c->lastError(), good = false;
    c->release();
    return good;
  };
  if (ok)
    ok = each(k_exeptr, WFS_EXEPTR_COLUMNS, [&](SqlwCursor* c) {
      return fresh->addExecPtr(c->text(PTR_JLID), c->text(PTR_NID), c->int32(PTR_NINST), c->text(PTR_PNID),
                               c->int32(PTR_PNINST), c->int32(PTR_STATE), c->int32(PTR_MTYPE),
                               c->int32(PTR_CLDMTYPE)) == 0 ||
             fromNew();
    });
  if (ok)
    ok = each(k_event, WFS_EVENT_COLUMNS, [&](SqlwCursor* c) {
      return fresh->addEvent(c->text(EV_JLID), c->text(EV_NID), c->int32(EV_NINST), c->text(EV_NTYPE),
                             c->text(EV_NAME), c->text(EV_DATA), c->int64(EV_EVID)) == 0 ||
             fromNew();
    });
  if (ok)
    ok = each(k_jobvars, WFS_JOBVARS_COLUMNS, [&](SqlwCursor* c) {
      VqbString value = c->text(JV_VAL);
      const char* key = c->text(JV_KEY);
      int type = c->int32(JV_VTYPE);
      if (type == 1) {
        VqbString copied;
        if (!copyWorkTable(oldManager, c->text(JV_VAL), newManager, &copied, errorText)) return false;
        value = copied;
      } else if (key != nullptr && strcmp(key, WFS_JOB_KEY) == 0) {
        int64_t id = 0;
        if (!job_row_id(value.c_str(), &id)) return *errorText = "job document reference is not a row id", false;
        int rc = getJobFile(id, &value);
        if (rc == -1) return *errorText = "job document is missing", false;
        if (rc != 0) return *errorText = lastError, false;
      }
      return fresh->setJobVar(c->text(JV_JLID), c->text(JV_JID), key, value.isNull() ? nullptr : value.c_str(), type) == 0 ||
             fromNew();
    });
  if (ok)
    ok = each(k_keyval, WFS_KEYVAL_COLUMNS, [&](SqlwCursor* c) {
      VqbString value = c->text(KV_VAL);
      int type = c->int32(KV_VTYPE), use = c->int32(KV_UTYPE);
      if (type == 1 && (use == 0 || use == 1)) {
        VqbString copied;
        if (!copyWorkTable(oldManager, c->text(KV_VAL), newManager, &copied, errorText)) return false;
        value = copied;
      }
      return fresh->putKey(c->text(KV_JLID), c->text(KV_NID), c->int32(KV_NINST), c->text(KV_KEY),
                           value.isNull() ? nullptr : value.c_str(), type, use, c->int32(KV_METRIC)) == 0 ||
             fromNew();
    });
  if (newManager != nullptr) newManager->release();
  oldManager->release();
  if (!ok) {
    fresh->remove(nullptr);
    delete fresh;
    return nullptr;
  }
  return fresh;
}

/*
** The state file of a workflow run (wf_state.h).
*/
#include "wf_state.h"

#include <stdarg.h>
#include <string.h>
#include <time.h>

#include <string>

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
    {"SELECT * FROM \"%s\" WHERE JLID = ? AND KEY = ?", "wfs_jobvars"},
    {"UPDATE \"%s\" SET TIME = ?, VAL = ?, METRIC = ? WHERE ID = ?", "wfs_keyval"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_keyval"},
    {"DELETE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_keyval"},
    {"SELECT * FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = ? AND UTYPE = ? ORDER BY \"ID\" DESC",
     "wfs_keyval"},
    {"SELECT ID, VTYPE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = \"%s\" ORDER BY \"ID\" DESC",
     "wfs_keyval"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_event"},
    {"SELECT * FROM \"%s\" WHERE JLID = ? AND EVID = ?", "wfs_event"},
    {"UPDATE \"%s\" SET TIME = ?, NID = ?, NINST = ? WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"UPDATE \"%s\" SET STATE = ?, MTYPE = ?, CLDMTYPE = ?  WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?)", "wfs_exeptr"},
    {"DELETE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"SELECT * FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ?", "wfs_exeptr"},
    {"INSERT INTO \"%s\" VALUES (NULL, ?, ?)", "wfs_jobfile"},
    {"SELECT * FROM \"%s\" WHERE ID = ?", "wfs_jobfile"},
    {"SELECT * FROM \"%s\" WHERE JID = ? AND JOB = ?", "wfs_jobfile"},
};

int64_t now_seconds() { return (int64_t)time(nullptr); }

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
  if (stateId.empty()) return false;
  if (name == stateId + ".vqwt" || name == stateId + ".vqwt-wal" || name == stateId + ".vqwt-shm" ||
      name == stateId + ".vqwt-journal")
    return true;
  return name.size() > stateId.size() + 6 && name.compare(0, stateId.size() + 1, stateId + ".") == 0 &&
         name.compare(name.size() - 5, 5, ".lock") == 0;
}

}  // namespace

WorkFlowState::WorkFlowState() : mode(-1), database(nullptr), suspendCount(0) {
  for (auto& s : statements) s = nullptr;
}

WorkFlowState::~WorkFlowState() {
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

bool WorkFlowState::createTables() {
  for (const auto& t : k_tables) {
    VqbString sql;
    sql.format("CREATE TABLE \"%s\" (%s)", t.name, t.columns);
    if (!database->execute(sql.c_str())) return lastError = database->lastError(), false;
  }
  for (const auto& i : k_indexes) {
    VqbString sql;
    sql.format(i.format, i.table, i.table);
    if (!database->execute(sql.c_str())) return lastError = database->lastError(), false;
  }
  return true;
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
                          int modeIn, const char* repositoryIn, bool keepSharedOutputPath, VqbString* errorText) {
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
  std::string file = std::string(made) + "/" + jobIdIn + ".wfs";
  /* What a failure below leaves is removed again: the directory is new and
  ** only this call has used it. */
  auto undo = [&]() {
    releaseStatements();
    if (database != nullptr) database->close(true);
    database = nullptr;
    mode = -1;
    jobId.setNull(), stateId.setNull(), repository.setNull();
    np_dir_remove(made);
  };
  VqbString openError;
  database = createSqliteDatabase(file.c_str(), 0, &openError);
  if (database == nullptr) {
    np_dir_remove(made);
    return fail(errorText, openError.c_str());
  }
  if (!createTables() || !prepareStatements()) {
    VqbString text = lastError;
    undo();
    return fail(errorText, text.c_str());
  }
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
    if (!ok) {
      VqbString text = s->lastError();
      undo();
      return fail(errorText, text.c_str());
    }
  }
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
  sql.format("SELECT * FROM \"%s\" WHERE %s", k_priv, condition);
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
  SqlwCursor* c = nullptr;
  /* Reads one private key's VAL; -1 missing, 1 failure (text copied). */
  auto read = [&](const char* condition, VqbString* value, int64_t* number) -> int {
    int rc = queryPriv(condition, &c);
    if (rc == 1) {
      if (errorText != nullptr) *errorText = lastError;
      return 1;
    }
    if (rc == -1) return -1;
    if (value != nullptr) *value = c->text(4);
    if (number != nullptr) *number = c->int64(4);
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
    return 1;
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
      result = 1;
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

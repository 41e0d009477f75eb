/*
** The state file of a workflow run as a whole (wf_state.h): its state
** directory, its making and its opening, its copy into a new state, its
** removal, and the listing of a job's state files. A run restores from
** what it finds, so a file is never seen half made: it is made whole
** under another name and renamed, and open refuses a file whose private
** keys do not say what the state is. Once a file is open, what is written
** into it goes through the records (wf_state_records.cc), one step of a
** run at a time through the batches and locked forms (wf_state_batch.cc),
** and its log goes back into the database on a thread of its own
** (wf_state_writeback.cc), which the state stops here before it closes
** the file. The tables and statements are wf_state_schema.cc's.
**
** Tested by wf_state_test.cc and exec_state_test.cc.
*/
#include "wf_state.h"

#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <string>

#include "cfgfile.h"
#include "sqlitewrap.h"
#include "sysfileio.h"
#include "wf_state_schema.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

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
  VqbString checkpoint;
  checkpoint.format("PRAGMA wal_autocheckpoint=%d", WFS_LOG_CHECKPOINT_PAGES);
  if (!db->execute(checkpoint.c_str())) return *error = db->lastError(), false;
  return true;
}

}  // namespace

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

/*
** The repository's common half: the factory that picks a back end, the
** close that both back ends end with, the shared nesting rule of
** transactions, the in-memory cache cursor and the small operations of the
** historic type texts. No SQL of a back end lives here; the statements of
** the schema use only the virtual operations.
**
** Transactions. The depth never goes below 0: an end at depth 0 answers
** false with 1065 or 1068. A failed outermost begin puts the depth back to
** 0. An end with rollback at an inner level marks the transaction, and the
** outermost end then rolls back even when asked to commit and answers
** false with 1067: one failed inner change is never committed with the
** rest. Tested by mon_repos_test.cc.
*/
#include "mon_repos.h"

#include <assert.h>
#include <ctype.h>
#include <stdlib.h>

#include <mutex>

#include "cfgfile.h"
#include "mon_repos_dac.h"
#include "mon_repos_sql.h"
#include "mon_repos_sqlite.h"
#include "repoassets.h"
#include "syscore.h"

/* ======================================================================
** Open and close
*/

MonitorRepository* MonitorRepository::open(int flags, const VqbString& location,
                                           const VqbString& text, VqbString& error) {
  if (flags & MON_OPEN_DATA_SOURCE) {
    MonReposDAC* repository = new MonReposDAC();
    if (flags & MON_OPEN_SKIP_VERSION) repository->setSkipVersionCheck(true);
    if (!repository->open(location, text)) {
      error = repository->getLastError();
      delete repository;
      return nullptr;
    }
    return repository;
  }
  if (!(flags & (MON_OPEN_FILE | MON_OPEN_CREATE_FILE))) {
    error = vqb_get_message(VQB_FRAGMENT_COMPONENT, 1075, __FILE__, __LINE__);
    return nullptr;
  }
  MonReposSqlite* repository = new MonReposSqlite();
  if (flags & MON_OPEN_SKIP_VERSION) repository->setSkipVersionCheck(true);
  bool ok = (flags & MON_OPEN_CREATE_FILE) ? repository->create(location, text)
                                           : repository->open(location);
  if (!ok) {
    error = repository->getLastError();
    delete repository;
    return nullptr;
  }
  return repository;
}

MonitorRepository::~MonitorRepository() {
  for (MrBulkInsert* writer : {rowLogInserter_, standardMetricInserter_, customMetricInserter_})
    if (writer != nullptr) writer->destroy();
  if (repositoryObject_ != nullptr) repositoryObject_->release();
}

void MonitorRepository::close() {
  /* A row log still open is given up with its unwritten rows. */
  if (rowLogInserter_ != nullptr) rowLogInserter_->destroy();
  rowLogInserter_ = nullptr;
  /* The resource manager belongs to the repository object. */
  resourceManager_ = nullptr;
  if (repositoryObject_ != nullptr) repositoryObject_->release();
  repositoryObject_ = nullptr;
  delete this;
}

VqbString MonitorRepository::getLocation() const {
  return repositoryObject_ != nullptr ? repositoryObject_->getPath() : VqbString("");
}

void MonitorRepository::adoptRepositoryObject(RepositoryObject* object) {
  if (repositoryObject_ != nullptr) repositoryObject_->release();
  repositoryObject_ = object;
  resourceManager_ = object != nullptr ? object->getResourceManager() : nullptr;
  maxTextLength_ = object != nullptr ? object->getMaxTextLength() : 0;
}

bool MonitorRepository::dropStandardMetricIndexes(int) { return true; }

bool MonitorRepository::dropCustomMetricIndexes(int) { return true; }

/* ======================================================================
** Transactions
*/

bool MonitorRepository::transactionBegin(int& depth) {
  if (depth < 0) depth = 0;
  if (++depth > 1) return false;
  innerRolledBack_ = false;
  return true;
}

void MonitorRepository::transactionBeginFailed(int& depth) {
  depth = 0;
  innerRolledBack_ = false;
}

int MonitorRepository::transactionEnd(int& depth, bool commit, bool* rollback, bool* innerRolledBack) {
  if (depth <= 0) {
    depth = 0;
    if (!lastError_.isEmpty())
      setMessage(1068, lastError_);
    else
      setMessage(1065);
    return -1;
  }
  if (--depth > 0) {
    if (!commit) innerRolledBack_ = true;
    return 0;
  }
  *innerRolledBack = innerRolledBack_;
  *rollback = !commit || innerRolledBack_;
  innerRolledBack_ = false;
  return 1;
}

/* ======================================================================
** Small operations
*/

VqbString& MonitorRepository::getRepositoryUuid(VqbString& uuid) {
  uuid = "";
  DmonCursor* cursor = MrSqlText(this).add("SELECT I_UUID FROM ").table("INFO").open(false);
  if (cursor == nullptr) return uuid;
  if (cursor->next() == 1) uuid = cursor->getString(0);
  cursor->release();
  return uuid;
}

/* See mon_repos_sql.h. */
void mr_notify_changed(MonitorRepository* repository, int change, const char* kind, int id, const VqbString& name) {
  RepositoryEventManager* events = getRepositoryEventManager();
  if (events == nullptr) return;
  VqbString uuid;
  events->objectChanged(repository->getRepositoryUuid(uuid), change, kind, id, name);
}

bool MonitorRepository::usesLowerCaseNames() { return dataSourceKind_ == 17; }

bool MonitorRepository::formatHistoricType(int type, int size, VqbString& text) {
  switch (type) {
    case VQB_TYPE_BOOL: text = "B"; return true;
    case VQB_TYPE_INT: text = "I"; return true;
    case VQB_TYPE_REAL: text = "R"; return true;
    case VQB_TYPE_TEXT: text.format("S%d", size); return true;
    case VQB_TYPE_DATE: text = "D"; return true;
    default: text = ""; return false;
  }
}

bool MonitorRepository::parseHistoricType(const VqbString& text, int* type, int* size) {
  std::string upper = text.str();
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  static const struct {
    const char* text;
    int type;
  } k_fixed[] = {{"I", VQB_TYPE_INT}, {"R", VQB_TYPE_REAL}, {"D", VQB_TYPE_DATE}, {"B", VQB_TYPE_BOOL}};
  for (const auto& f : k_fixed)
    if (upper == f.text) return *type = f.type, *size = 0, true;
  if (upper.empty() || upper[0] != 'S') return false;
  /* The size is the decimal number after the "S", read as asInt reads it. */
  *type = VQB_TYPE_TEXT;
  *size = VqbString(upper.c_str() + 1).asInt();
  return true;
}

DmonCursor* MonitorRepository::selectHistoricMeta(int grouping) {
  VqbString sql;
  sql.format("SELECT A.HGM_ID, A.GRP1, A.GRP2, A.GRP3, A.GRP4, A.GRP5, A.TYPE1, A.TYPE2, A.TYPE3, "
             "A.TYPE4, A.TYPE5 FROM %s A WHERE A.HGM_ID=%d",
             qualifyName("HGMETA", true).c_str(), grouping);
  return openQuery(false, sql, 0);
}

bool MonitorRepository::countHistoricGroupFields(int grouping, int* count) {
  *count = 0;
  DmonCursor* cursor = selectHistoricMeta(grouping);
  if (cursor == nullptr) {
    setMessage(1096);
    return false;
  }
  if (cursor->next() == 1)
    for (int i = 1; i <= 5 && !cursor->isNull(i); i++) ++*count;
  cursor->release();
  return true;
}

/* ======================================================================
** The cache cursor
*/

MrCacheCursor::~MrCacheCursor() {
  for (Row* row = first_; row != nullptr;) {
    Row* next = row->next;
    delete row;
    row = next;
  }
}

void MrCacheCursor::release() { delete this; }

template <class Source>
bool MrCacheCursor::loadFrom(Source* source) {
  int columns = source->getColumnCount();
  if (columns <= 0) return false;
  columnCount_ = columns;
  columnNames_.clear();
  for (int i = 0; i < columns; i++) columnNames_.push_back(source->getColumnName(i));
  for (;;) {
    int rc = source->next();
    if (rc != 1) return rc == 0;
    Row* row = new Row();
    row->values.reserve((size_t)columns);
    for (int i = 0; i < columns; i++) row->values.push_back(source->getValue(i));
    if (last_ == nullptr)
      first_ = row;
    else
      last_->next = row;
    last_ = row;
  }
}

bool MrCacheCursor::load(DmonCursor* source) { return source != nullptr && loadFrom(source); }

bool MrCacheCursor::load(RepositoryCursor* source) { return source != nullptr && loadFrom(source); }

int MrCacheCursor::next() {
  if (columnCount_ == 0) return 2;
  current_ = current_ == nullptr ? first_ : current_->next;
  return current_ != nullptr ? 1 : 0;
}

const VqbDatavar* MrCacheCursor::cell(int index) const {
  if (current_ == nullptr || index < 0 || index >= columnCount_) return nullptr;
  return &current_->values[(size_t)index];
}

VqbString MrCacheCursor::getColumnName(int index) {
  if (index < 0 || (size_t)index >= columnNames_.size()) return VqbString();
  return columnNames_[(size_t)index];
}

VqbString MrCacheCursor::getString(int index) {
  const VqbDatavar* v = cell(index);
  return v == nullptr ? VqbString() : v->asString();
}

int MrCacheCursor::getInt(int index) {
  const VqbDatavar* v = cell(index);
  return v == nullptr ? 0 : v->toInt();
}

double MrCacheCursor::getDouble(int index) {
  const VqbDatavar* v = cell(index);
  return v == nullptr ? 0.0 : v->toReal();
}

bool MrCacheCursor::isNull(int index) {
  const VqbDatavar* v = cell(index);
  return v == nullptr || v->isNull();
}

VqbDatavar MrCacheCursor::getValue(int index) {
  const VqbDatavar* v = cell(index);
  return v == nullptr ? VqbDatavar() : *v;
}

/* ======================================================================
** The operating-system user
*/

/* The name is looked up once per effective user of the process (a
** lookup reads the password database), not once per saved object; a
** lookup that finds no name is made again the next time. */
VqbString getOsUserName() {
  static std::mutex lock;
  static unsigned knownUser = 0;
  static VqbString knownName;
  unsigned user = np_user_uid();
  std::lock_guard<std::mutex> hold(lock);
  if (knownName.isNull() || user != knownUser) {
    char name[256];
    if (np_user_name(name, sizeof name) != 0) return VqbString("");
    knownUser = user;
    knownName = name;
  }
  return knownName;
}

/* ======================================================================
** Group-by texts
*/

static bool group_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<VqbString> monSplitGroupBy(const VqbString& text) {
  std::vector<VqbString> pieces;
  const std::string& t = text.str();
  size_t at = 0;
  while (at <= t.size()) {
    size_t comma = t.find(',', at);
    size_t end = comma == std::string::npos ? t.size() : comma;
    size_t first = at, last = end;
    while (first < last && group_blank(t[first])) first++;
    while (last > first && group_blank(t[last - 1])) last--;
    bool lastPiece = comma == std::string::npos;
    /* An empty remainder after a comma, or an empty text, ends the list. */
    if (lastPiece && first == last) break;
    pieces.push_back(VqbString(t.substr(first, last - first)));
    if (lastPiece) break;
    at = comma + 1;
  }
  return pieces;
}

int monMaxGroupFields() { return monIntSetting("MONITOR/MAX_GROUP_FIELDS", 100, 0, 100000); }

/* ======================================================================
** Settings
*/

int monIntSetting(const char* key, int fallback, int lowest, int highest) {
  char text[64];
  if (vqb_cfg_get(vqbGetConfigOptions(), key, text, sizeof text) != 0) return fallback;
  VqbDatavar value(text);
  int64_t number = 0;
  if (!value.asInt64(&number)) return fallback;
  return number < lowest ? lowest : number > highest ? highest : (int)number;
}

/*
** The schema of the state file and the statements over it: the texts of
** the six tables and four indexes in their order of creation, the twenty
** statements that a state prepares once for each file it makes or opens,
** so that the frequent writes of a run never parse SQL, and the cache of
** the reads prepared by their text on first use. The file's making
** (wf_state.cc) creates the tables and prepares the statements; the
** records (wf_state_records.cc) use them by the numbers of
** wf_state_schema.h, whose column positions follow the texts here. The
** event dispatcher's overflow store makes its table from the same text
** (wfsCreateEventTable).
**
** Tested by wf_state_test.cc, event_dispatcher_test.cc and
** fuzz/fuzz_wf_state.cc.
*/
#include <stddef.h>

#include <functional>
#include <string>

#include "sqlitewrap.h"
#include "wf_state.h"
#include "wf_state_schema.h"

namespace {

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

/*
** The repository's executions: the execution sources a run may name, the
** executions of tasks with their results and trigger counts, the history
** that joins them with their tasks, rules, dimensions and dashboards, and
** the row log of the rows a rule rejected.
**
** An execution is inserted only for a source and a dashboard that exist,
** and its delete takes its logged rows, its trigger counts and its historic
** metrics with it (mon_repos_metrics.cc).
**
** Row log. A logged row is one group of pieces (one table row each) of the
** bulk inserter (mon_repos_bulk.cc), so a batch, and with it a commit,
** never ends inside a logged row: a run that is killed leaves each of its
** logged rows whole or absent.
**
** Tested by mon_repos_reads_test.cc, mon_repos_writes_test.cc,
** mon_repos_updates_test.cc, mon_repos_bulk_test.cc and
** ../exec/event_row_log_test.cc.
*/
#include <string>

#include "mon_repos.h"
#include "mon_repos_sql.h"

namespace {

/* A value that is null when the id is -1. */
VqbDatavar optional_id(int id) {
  // The null still carries the integer type. insertExecution binds it for ES_ID, so a run without
  // a source stores NULL rather than -1, and the left joins on EXSRC then give it a null ES_NAME.
  VqbDatavar value;
  if (id == -1)
    value.setNull(VQB_TYPE_INT);
  else
    value.setInt(id);
  return value;
}

}  // namespace

/* ======================================================================
** Reads of execution sources, executions and their logs
*/

DmonCursor* MonitorRepository::findExecSourcesByName(const VqbString& name) {
  // The name is bound to a placeholder, so a quote inside it never becomes part of the SQL text.
  // The columns come in the same order as in listExecSources, so one reader can serve both
  // cursors.
  return MrSqlText(this)
      .add("SELECT ES_DESC, ES_ID, ES_NAME FROM ")
      .table("EXSRC")
      .bindText(" WHERE ES_NAME = ?", name.c_str())
      .open(false);
}

// With -1 the WHERE is left out and every source is listed; any other id narrows the result to
// that source. insertExecution uses the narrowed form as an existence check.
DmonCursor* MonitorRepository::listExecSources(int source) {
  MrSqlText sql(this);
  sql.add("SELECT ES_DESC, ES_ID, ES_NAME FROM ").table("EXSRC").add(" ");
  if (source != -1) sql.add("WHERE ES_ID = ").id(source).add(" ");
  return sql.add("ORDER BY ES_NAME").open(false);
}

// The left join keeps executions whose ES_ID is null or has no row in EXSRC. Both date bounds are
// inclusive.
DmonCursor* MonitorRepository::listExecutions(const VqbDate* start, const VqbDate* end, int task,
                                              bool descending) {
  MrSqlText sql(this);
  sql.add("SELECT A.EX_ID, A.JB_ID, A.EX_DATE, A.EX_DESC, A.EX_RESLT, B.ES_NAME, A.EX_NROWS, A.EX_USER, "
          "B.ES_ID, A.GRP_ID FROM ")
      .table("EXEC")
      .add(" A LEFT JOIN ")
      .table("EXSRC")
      .add(" B ON A.ES_ID=B.ES_ID ");
  if (task != -1) sql.add("WHERE A.JB_ID = ").id(task).add(" ");
  sql.date(start, "A.EX_DATE >= ? ", true).date(end, "A.EX_DATE <= ? ", true).add("ORDER BY EX_DATE");
  return sql.addIf(descending, " DESC").open(false);
}

namespace {

/* The executions of a dashboard or an execution source (column of EXEC). */
DmonCursor* list_executions_of(MonitorRepository* repository, const char* column, int id,
                               const VqbDate* start, const VqbDate* end) {
  // The column is pasted into the statement as text, so it must remain a fixed column name and
  // never come from input. The inner join drops an execution whose task row is gone, which
  // listExecutions would still show.
  MrSqlText sql(repository);
  sql.add("SELECT A.EX_ID, A.JB_ID, B.JB_DESC, A.EX_DATE, A.EX_DESC, A.EX_RESLT, A.EX_NROWS, A.EX_USER, "
          "B.JB_CODE, A.GRP_ID FROM ")
      .table("EXEC")
      .add(" A INNER JOIN ")
      .table("MJOB")
      .add(" B ON A.JB_ID = B.JB_ID WHERE A.")
      .add(column)
      .add(" = ")
      .id(id)
      .add(" ");
  // At this point the text already holds a WHERE whatever the arguments, while in listExecutions
  // it holds one only if a task was given; the last argument of date differs accordingly.
  sql.date(start, "A.EX_DATE >= ? ", false).date(end, "A.EX_DATE <= ? ", false);
  return sql.add("ORDER BY B.JB_DESC ASC, A.EX_DATE DESC").open(false);
}

}  // namespace

// insertExecution stores group 1 for a run without a dashboard, so the listing of group 1 also
// holds those runs.
DmonCursor* MonitorRepository::listExecutionsOfReportGroup(int dashboard, const VqbDate* start,
                                                           const VqbDate* end) {
  return list_executions_of(this, "GRP_ID", dashboard, start, end);
}

// Executions stored without a source have a null ES_ID and therefore match no id here.
DmonCursor* MonitorRepository::listExecutionsOfExecSource(int source, const VqbDate* start,
                                                          const VqbDate* end) {
  return list_executions_of(this, "ES_ID", source, start, end);
}

// Gives one row for each trigger count of an execution, or a single row with null rule columns
// when it has none. The dimension is reached through the pair of task and rule, so it is null too
// when there is no rule.
DmonCursor* MonitorRepository::listExecutionHistory(const VqbDate* start, const VqbDate* end,
                                                    bool descending, bool properties) {
  MrSqlText sql(this);
  sql.add("SELECT A.EX_ID, A.JB_ID, D.RU_ID, A.EX_DATE, C.JB_DESC, A.EX_DESC, D.RU_DESC, B.TR_CNT, "
          "A.EX_RESLT, A.EX_NROWS, A.EX_USER, E.ES_NAME, I.GRP_ID, I.GRP_NAME, I.GRP_DESC, H.DIM_ID, "
          "H.DIM_NAME, H.DIM_DESC, D.RU_TYPE , E.ES_ID, D.RU_DISP, C.JB_DISP ")
      .addIf(properties, ", F.PR_NAME, F.PR_VALUE ")
      .add(" FROM ")
      .table("EXEC")
      .add(" A  LEFT OUTER JOIN ")
      .table("TRIG")
      .add(" B ON A.EX_ID=B.EX_ID  LEFT OUTER JOIN ")
      .table("RULE")
      .add(" D ON B.RU_ID=D.RU_ID  LEFT OUTER JOIN ")
      .table("MJOB")
      .add(" C ON A.JB_ID=C.JB_ID  LEFT OUTER JOIN ")
      .table("JBRUME")
      .add(" G ON A.JB_ID=G.JB_ID AND D.RU_ID=G.RU_ID  LEFT OUTER JOIN ")
      .table("DIMENS")
      .add(" H ON G.DIM_ID=H.DIM_ID  LEFT OUTER JOIN ")
      .table("RPTGRP")
      .add(" I ON A.GRP_ID=I.GRP_ID  LEFT OUTER JOIN ")
      .table("EXSRC")
      .add(" E on A.ES_ID=E.ES_ID  ");
  // The property join multiplies rows: a rule with three properties in one execution comes back
  // three times, once for each name and value. The select list names F only under the same flag,
  // so both places must change together.
  if (properties) sql.add(" LEFT OUTER JOIN ").table("EXPROP").add(" F on A.EX_ID=F.EX_ID AND D.RU_ID=F.RU_ID ");
  sql.add(" ");
  /* Strict date comparisons, unlike the execution lists. */
  if (start != nullptr) sql.add(" WHERE A.EX_DATE>?").dateValue(start);
  // The end value is bound after the start value, matching the order of the placeholders. The
  // keyword depends on whether the start condition has already opened the WHERE.
  if (end != nullptr) sql.add(start == nullptr ? " WHERE A.EX_DATE<?" : " AND A.EX_DATE<?").dateValue(end);
  // Keeps a row when count and row total are both set, when both are null, or when there is no
  // count and the total is -1. An execution with counts but a null EX_NROWS is hidden until
  // updateExecution fills it in, and one with a total of 12 and no count is left out.
  sql.add(start != nullptr || end != nullptr ? " AND" : " WHERE")
      .add(" ((B.TR_CNT IS NOT NULL AND A.EX_NROWS IS NOT NULL) OR (B.TR_CNT IS NULL AND A.EX_NROWS IS "
           "NULL) OR (B.TR_CNT IS NULL AND A.EX_NROWS = -1))")
      .add(" ORDER BY A.EX_DATE")
      .addIf(descending, " DESC")
      .add(", A.JB_ID, D.RU_ID");
  return sql.open(true);
}

// The inner join leaves out counts whose rule no longer has a row in RULE.
DmonCursor* MonitorRepository::listTriggerCounts(int execution) {
  return MrSqlText(this)
      .add("SELECT A.RU_ID, B.RU_DESC, A.TR_CNT, B.RU_TYPE FROM ")
      .table("TRIG")
      .add(" A INNER JOIN ")
      .table("RULE")
      .add(" B ON A.RU_ID=B.RU_ID WHERE A.EX_ID = ")
      .id(execution)
      .add(" ORDER BY B.RU_DESC")
      .open(false);
}

// The value -1 means no limit for rule, first and last alike. Pieces come back ordered by RL_SEQ
// within a row, so a reader can join the RL_DATA of one logged row by appending.
DmonCursor* MonitorRepository::listRowLog(int execution, int rule, int first, int last,
                                          bool includeRowZero) {
  MrSqlText sql(this);
  sql.add("SELECT RU_ID, RL_ROWID, RL_SEQ, RL_DATA FROM ").table("ROWLOG");
  if (rule != -1)
    sql.add(" WHERE RU_ID = ").id(rule).add(" AND EX_ID = ").id(execution).add(" ");
  else
    sql.add(" WHERE EX_ID = ").id(execution).add(" ");
  bool bounded = first != -1 || last != -1;
  // Without bounds and with row zero wanted, no condition on RL_ROWID is needed. For 5 to 9 with
  // row zero the text becomes (RL_ROWID >= 5 AND RL_ROWID <= 9 OR RL_ROWID = 0); AND binds tighter
  // than OR, so row 0 is added to the range. Without row zero the last part is AND RL_ROWID != 0.
  if (!includeRowZero || bounded) {
    sql.add(" AND (");
    if (first != -1) sql.add("RL_ROWID >= ").id(first).add(" ");
    if (first != -1 && last != -1) sql.add("AND ");
    if (last != -1) sql.add("RL_ROWID <= ").id(last).add(" ");
    if (includeRowZero)
      sql.addIf(bounded, " OR ").add(" RL_ROWID = 0) ");
    else
      sql.addIf(bounded, " AND ").add(" RL_ROWID != 0) ");
  }
  return sql.add("ORDER BY RU_ID, RL_ROWID, RL_SEQ").open(false);
}

// Gives the highest logged row number for each rule, but only while EX_NROWS is null, that is,
// before updateExecution has stored a total. For a finished execution the cursor has no rows.
DmonCursor* MonitorRepository::listOpenRowLogEnds(int execution) {
  MrSqlText sql(this);
  sql.add("SELECT R.RU_ID, MAX(R.RL_ROWID) FROM ").table("ROWLOG").add(" R, ").table("EXEC");
  sql.add(" E WHERE R.EX_ID = ").id(execution).add(" AND E.EX_ID = R.EX_ID AND E.EX_NROWS IS NULL");
  return sql.add(" GROUP BY R.RU_ID").open(false);
}

/* ======================================================================
** Inserts, deletes and updates
*/

bool MonitorRepository::insertExecSource(int folder, const VqbString& uuid, const VqbString& user,
                                         const VqbString& description, const VqbString& name, int* id) {
  // The id is drawn before the insert and handed to the caller only once the insert has succeeded,
  // so on failure *id keeps its old value. The values must follow the column list, which puts
  // description before name and uuid.
  int drawn;
  if (!drawId("EXSRC", &drawn)) return false;
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("EXSRC")
                .add(" (ES_ID, ES_DESC, ES_NAME, ES_UUID, FLDR_ID, ES_CRDAT, ES_EDDAT, ES_CRUSR, ES_EDUSR) "
                     "VALUES (?,?,?,?,?,?,?,?,?)")
                .valueInt(drawn).valueText(mr_text_of(description)).valueText(mr_text_of(name)).valueText(mr_text_of(uuid))
                .valueInt(folder).valueNow().valueNow().valueText(mr_text_of(user)).valueText(mr_text_of(user))
                .execute(false);
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

/* The first row of a listing: false with message unreadable on an error
** and missing (with the id) when there is none; the cursor is released. */
template <class Set>
static bool first_row_exists(DmonCursor* cursor, Set set, int unreadable, int missing, int id) {
  // A null cursor returns false without setting either message. Otherwise 1 from next means a row,
  // 0 means none, and anything else counts as a read error.
  if (cursor == nullptr) return false;
  int rc = cursor->next();
  cursor->release();
  if (rc == 1) return true;
  if (rc == 0)
    set(missing, id);
  else
    set(unreadable, id);
  return false;
}

bool MonitorRepository::insertExecution(int task, const VqbDate& start, const VqbString& description, int source,
                                        const VqbString& user, int dashboard, int* id) {
  // Only message 1095 takes the id as an argument; the other numbers are set without it.
  auto set = [this](int number, int arg) {
    if (number == 1095)
      setMessage(number, arg);
    else
      setMessage(number);
  };
  // The test for -1 must come first: listExecSources(-1) lists all sources and would succeed as
  // soon as any exists. Both existence checks run before prepareExecutionInsert, so their early
  // returns have nothing to abandon.
  if (source != -1 && !first_row_exists(listExecSources(source), set, 1094, 1095, source)) return false;
  if (dashboard != -1 && !first_row_exists(selectReportGroup(dashboard, VqbString("")), set, 233, 1532, dashboard))
    return false;
  // After this call succeeds, each failing path below must call abandonExecutionInsert before it
  // returns.
  if (!prepareExecutionInsert()) return false;
  int drawn;
  if (!drawId("EXEC", &drawn)) {
    abandonExecutionInsert();
    return false;
  }
  // A missing source becomes NULL, but a missing dashboard becomes group 1. EX_RESLT and EX_NROWS
  // are not named here; updateExecution sets them later.
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("EXEC").add(" (EX_ID, JB_ID, EX_DATE, EX_DESC, ES_ID, EX_USER, GRP_ID) "
                                                       "VALUES (?,?,?,?,?,?,?)")
                .valueInt(drawn).valueInt(task).valueReal(start.asDouble()).valueText(mr_text_of(description))
                .value(optional_id(source)).valueText(mr_text_of(user)).valueInt(dashboard == -1 ? 1 : dashboard)
                .execute(false);
  if (!ok) {
    abandonExecutionInsert();
    return false;
  }
  if (id != nullptr) *id = drawn;
  return true;
}

bool MonitorRepository::deleteExecSource(int source) {
  return mr_run_deletes(this, {{"EXSRC", " WHERE ES_ID = "}}, source);
}

bool MonitorRepository::deleteExecution(int execution) {
  // The id of the historic metrics is looked up before anything is deleted; -1 means the execution
  // has none.
  int grouping = findHistoricMetaOfExecution(execution);
  // The log rows and trigger counts go before the EXEC row they refer to, and the three deletes
  // share one transaction.
  bool ok = mr_in_transaction(this, [&] {
    return mr_run_deletes(this, {{"ROWLOG", " WHERE EX_ID = "}, {"TRIG", " WHERE EX_ID = "}, {"EXEC", " WHERE EX_ID = "}},
                       execution);
  });
  if (!ok) return false;
  if (grouping == -1) return true;
  // These deletes follow the transaction above, so a false result from here on means the execution
  // row itself is already gone. Each result is stored first, so all three are tried even if an
  // earlier one fails.
  bool meta = deleteHistoricMeta(grouping);
  bool standard = deleteHistoricStandardMetrics(grouping);
  bool custom = deleteHistoricCustomMetrics(grouping);
  return meta && standard && custom;
}

// The source id is written into the text, while the four placeholders are filled in SET order:
// description, time, user, name. This differs from the parameter order, where name precedes user.
bool MonitorRepository::updateExecSource(int source, const VqbString& description, const VqbString& name,
                                         const VqbString& user) {
  return MrSqlText(this)
      .add("UPDATE ").table("EXSRC").add(" SET ES_DESC = ?, ES_EDDAT =?, ES_EDUSR = ?, ES_NAME = ? WHERE ES_ID = ")
      .id(source)
      .valueText(mr_text_of(description)).valueNow().valueText(mr_text_of(user)).valueText(mr_text_of(name))
      .execute(false);
}

// A non-null EX_NROWS marks the execution as finished for the other queries: listOpenRowLogEnds
// stops returning it, and listExecutionHistory starts showing its trigger counts.
bool MonitorRepository::updateExecution(int execution, const VqbString& result, int rows) {
  return MrSqlText(this).add("UPDATE ").table("EXEC").add(" SET EX_RESLT = ?, EX_NROWS=? WHERE EX_ID = ?")
      .valueText(mr_text_of(result)).valueInt(rows).valueInt(execution).execute(false);
}

bool MonitorRepository::insertTriggerCount(int execution, int rule, int count) {
  return MrSqlText(this).add("INSERT INTO ").table("TRIG").add(" (EX_ID, RU_ID, TR_CNT) VALUES (?,?,?)")
      .valueInt(execution).valueInt(rule).valueInt(count).execute(false);
}

/* ======================================================================
** The row log
*/

bool MonitorRepository::beginRowLog(int execution, int* longest) {
  if (rowLogNesting_ >= 1) return true;
  // Kept because writeRowLog is not given the execution and reads it from here for each piece.
  rowLogExecution_ = execution;
  // The inserter is held in a local until open succeeds. On failure its error is copied before it
  // is destroyed, and the nesting stays 0, so an endRowLog after a failed begin reports 1099.
  MrBulkInsert* insert = new MrBulkInsert();
  if (!insert->open(qualifyName("ROWLOG", true), VqbString("RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA"), this, 5)) {
    lastError_ = insert->getLastError();
    insert->destroy();
    return false;
  }
  // The same length sizes the RL_DATA column below, so a caller can use it to cut text into pieces
  // that fit.
  if (longest != nullptr) *longest = maxTextLength_;
  // Columns are numbered as in the list given to open: 0 to 3 are the integers RU_ID to RL_SEQ,
  // and 4 is RL_DATA.
  for (int c = 0; c < 4; c++) insert->declareColumn(c, VQB_TYPE_INT, 0);
  insert->declareColumn(4, VQB_TYPE_TEXT, maxTextLength_);
  if (rowLogInserter_ != nullptr) rowLogInserter_->destroy();
  rowLogInserter_ = insert;
  rowLogNesting_++;
  return true;
}

// Pieces of one logged row must arrive together, starting with chunk 0 and ending with lastChunk
// set. For three pieces, chunk 0 opens the group, chunk 1 only writes, and chunk 2 writes and
// closes it; a row with one piece does both in a single call.
bool MonitorRepository::writeRowLog(int rule, int row, int chunk, const VqbString& text, bool lastChunk) {
  if (rowLogInserter_ == nullptr) {
    setMessage(1100);
    return false;
  }
  VqbDatavar values[4];
  // The order must match the column list in beginRowLog, since values are matched by position.
  values[0].setInt(rule);
  values[1].setInt(rowLogExecution_);
  values[2].setInt(row);
  values[3].setInt(chunk);
  VqbDatavar data(text.isNull() ? nullptr : text.c_str());
  if (chunk == 0) rowLogInserter_->beginGroup();
  if (!mr_write_row(rowLogInserter_, 0, 4, values, 1, &data, lastError_)) return false;
  // The short circuit keeps endGroup from running for a piece that is not the last. Only a failing
  // endGroup reaches the error copy below.
  if (!lastChunk || rowLogInserter_->endGroup()) return true;
  lastError_ = rowLogInserter_->getLastError();
  return false;
}

bool MonitorRepository::endRowLog() {
  rowLogNesting_--;
  // An end without an open log resets the counter to 0, so the next beginRowLog starts normally
  // instead of from a negative count.
  if (rowLogNesting_ < 0) {
    rowLogNesting_ = 0;
    setMessage(1099);
    return false;
  }
  if (rowLogNesting_ > 0 || rowLogInserter_ == nullptr) return true;
  // The inserter is destroyed only after a successful flush. If the flush fails, the counter goes
  // from 1 to 0 and back to 1, and writeRowLog and endRowLog keep working on the same inserter.
  if (!flushBulkInsert(rowLogInserter_)) {
    lastError_ = rowLogInserter_->getLastError();
    rowLogNesting_ = 1; /* the writer stays open, and a later end tries again */
    return false;
  }
  rowLogInserter_->destroy();
  rowLogInserter_ = nullptr;
  return true;
}

/*
** The repository's reads: one function per query of the monitoring
** objects and the execution history, and the small lookups. Every
** statement is built by MrSqlText (mon_repos_sql.h) from fixed pieces, qualified table names
** and the callers' int ids; names, codes, texts and dates are always bound
** parameters, never part of the text. The column lists of rules (R), tasks
** (T, and T' with every column qualified) and custom metrics (C) are
** defined once below. Tested by mon_repos_reads_test.cc.
*/
#include "mon_repos.h"
#include "mon_repos_sql.h"

#include <string>
#include <vector>

namespace {

/* R: the columns of a rule list. */
const char k_rule_columns[] =
    "A.RU_ID, A.RU_DESC, A.RU_TYPE, A.RU_EXPR, A.RU_GROUP, A.RU_META, A.RU_USER, A.RU_CRDAT, "
    "A.RU_EDDAT, A.RU_CRUSR, A.FLDR_ID, A.RU_UUID, A.RU_COMM, A.RU_DISP";
/* The rule columns with the task's dimension, threshold and weight. */
const char k_task_rule_columns[] =
    "A.RU_ID, A.RU_DESC, A.RU_TYPE, A.RU_EXPR, A.RU_GROUP, A.RU_META, A.RU_USER, A.RU_CRDAT, "
    "A.RU_EDDAT, B.DIM_ID, B.THR_ID, B.WGHT, A.RU_CRUSR, A.FLDR_ID, A.RU_UUID, A.RU_COMM, A.RU_DISP";
/* T: the columns of a task list. */
const char k_task_columns[] =
    "A.JB_ID, A.JB_DESC, A.JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID, JB_COMM, JB_DISP";
/* T': the same, every column qualified. */
const char k_task_columns_qualified[] =
    "A.JB_ID, A.JB_DESC, A.JB_CODE, A.JB_CRDAT, A.JB_EDDAT, A.JB_CRUSR, A.JB_EDUSR, A.FLDR_ID, "
    "A.JB_COMM, A.JB_DISP";
/* The task columns of a table without alias. */
const char k_task_columns_plain[] =
    "JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID, JB_COMM, JB_DISP";
/* C: the columns of a custom-metric list. */
const char k_custom_columns[] = "CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID";

}  // namespace

/* ======================================================================
** Small operations
*/

VqbString& MonitorRepository::getRepositoryUuid(VqbString& uuid) {
  // Cleared before the query, so a failed open and an empty INFO table both leave the caller with
  // "". The returned reference is the caller's own argument.
  uuid = "";
  DmonCursor* cursor = MrSqlText(this).add("SELECT I_UUID FROM ").table("INFO").open(false);
  if (cursor == nullptr) return uuid;
  if (cursor->next() == 1) uuid = cursor->getString(0);
  cursor->release();
  return uuid;
}

// Refills fieldNames_ from MFLD. The cursor's next() gives 1 for a row and 0 at the end; another
// value is taken as a failure, so the result is true only when the whole table was read.
bool MonitorRepository::loadFieldNames() {
  DmonCursor* cursor = MrSqlText(this).add("SELECT FI_NAME FROM ").table("MFLD").open(false);
  if (cursor == nullptr) return false;
  // Cleared only once the query has opened: when open() fails, the names loaded earlier stay in
  // place. If a later row fails, the set holds the names read up to there and the method returns
  // false.
  fieldNames_.clear();
  int rc;
  while ((rc = cursor->next()) == 1) fieldNames_.insert(cursor->getString(0));
  cursor->release();
  return rc == 0;
}

// Looks a task up by its code, which is bound because it is the caller's text. When queryInt()
// gives false, message 1087 is set as the error, so callers need only test the result.
bool MonitorRepository::findTaskIdByCode(const VqbString& code, int* id) {
  MrSqlText sql(this);
  sql.add("SELECT JB_ID FROM ").table("MJOB").bindText(" WHERE JB_CODE = ?", code.c_str());
  if (sql.queryInt(id)) return true;
  setMessage(1087);
  return false;
}

// Gives the HGM_ID recorded for an execution. The result -1 stands both for a failed query and for
// an execution that has no HGMETA row; findLatestHistoricMetaOfTask keeps these two cases apart.
int MonitorRepository::findHistoricMetaOfExecution(int execution) {
  DmonCursor* cursor =
      MrSqlText(this).add("SELECT A.HGM_ID FROM ").table("HGMETA").add(" a WHERE A.EX_ID=").id(execution).open(false);
  if (cursor == nullptr) return -1;
  int grouping = -1;
  // The first column is read only if the result has a column and a row; otherwise grouping keeps
  // its -1.
  if (cursor->getColumnCount() > 0 && cursor->next() == 1) grouping = cursor->getInt(0);
  cursor->release();
  return grouping;
}

// Returns false only when the query cannot be opened. A task without historic data gives true with
// *grouping at -1, so a caller must check both the result and the value.
bool MonitorRepository::findLatestHistoricMetaOfTask(int task, int* grouping) {
  *grouping = -1;
  DmonCursor* cursor = MrSqlText(this)
                           .add("SELECT A.HGM_ID  FROM ")
                           .table("HGMETA")
                           .add(" A INNER JOIN ")
                           .table("EXEC")
                           .add(" B ON A.EX_ID=B.EX_ID WHERE B.JB_ID=")
                           .id(task)
                           .add(" ORDER BY B.EX_DATE DESC")
                           .open(false);
  if (cursor == nullptr) return false;
  // The newest execution sorts first, so one row is enough and the rest of the result is dropped
  // with the cursor. HGMETA is the inner side of the join, so a newer execution that stored no
  // historic data is passed over in favour of an older one that did.
  if (cursor->next() == 1) *grouping = cursor->getInt(0);
  cursor->release();
  return true;
}

/* ======================================================================
** Rules
*/

DmonCursor* MonitorRepository::selectRule(int rule) {
  // RU_ID is not among the columns, since the caller has it already. RU_DESC is therefore column 0
  // here but column 1 in the rule lists, and code that reads one layout cannot read the other. The
  // cursor passes to the caller, who releases it.
  return MrSqlText(this)
      .add("SELECT RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT, RU_CRUSR, "
           "FLDR_ID, RU_UUID, RU_COMM, RU_DISP FROM ")
      .table("RULE")
      .add(" WHERE RU_ID=")
      .id(rule)
      .open(true);
}

// The argument is a rule id, not a type: the type is fixed to ROW, and -1 stands for all rules of
// that type. The id of a rule of another type gives an empty cursor, not an error.
DmonCursor* MonitorRepository::listRowRulesOfType(int rule) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_rule_columns).add(" FROM ").table("RULE").bindText(" A WHERE A.RU_TYPE=?", "ROW");
  if (rule != -1) sql.add(" AND A.RU_ID=").id(rule);
  return sql.add(" ORDER BY A.RU_ID").open(true);
}

// Several rules may share a name, so this returns a list; it is ordered by id because the names in
// it are all equal.
DmonCursor* MonitorRepository::findRulesByName(const VqbString& name) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .bindText(" A WHERE A.RU_DESC=?", name.c_str())
      .add(" ORDER BY A.RU_ID")
      .open(true);
}

DmonCursor* MonitorRepository::listRulesOfRuleSet(int ruleSet) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_rule_columns).add(" FROM ").table("RULE").add(" A");
  // The join is added only for a given set. With -1 the plain RULE table is read, so rules that
  // belong to no set are listed too, and a rule that belongs to two sets still comes once.
  if (ruleSet != -1) sql.add(" INNER JOIN ").table("RURSME").add(" B ON A.RU_ID=B.RU_ID WHERE B.RS_ID=").id(ruleSet);
  return sql.add(" ORDER BY A.RU_DESC").open(true);
}

// A rule can hold the same metric at several places, told apart by RM_SEQ in RUCMME. DISTINCT
// folds those entries into one row per rule; the sort column must stay in the select list, as
// PostgreSQL demands for SELECT DISTINCT.
DmonCursor* MonitorRepository::listRulesOfCustomMetric(int metric) {
  return MrSqlText(this)
      .add("SELECT DISTINCT ")
      .add(k_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("RUCMME")
      .add(" B ON A.RU_ID=B.RU_ID WHERE B.CM_ID=")
      .id(metric)
      .add(" ORDER BY A.RU_DESC")
      .open(true);
}

DmonCursor* MonitorRepository::listRulesOfField(const VqbString& field) {
  return MrSqlText(this)
      .add("SELECT DISTINCT ")
      .add(k_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("RUFIME")
      .bindText(" B ON A.RU_ID=B.RU_ID WHERE B.FI_NAME=?", field.c_str())
      .add(" ORDER BY A.RU_DESC")
      .open(true);
}

// The task's own DIM_ID, THR_ID and WGHT stand in the middle of the row, at columns 9 to 11. The
// rule columns after them move by three: RU_CRUSR is column 12 here but column 9 in
// listRulesOfRuleSet.
DmonCursor* MonitorRepository::listRulesOfTask(int task) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_task_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.RU_ID=B.RU_ID WHERE B.JB_ID=")
      .id(task)
      .add(" ORDER BY A.RU_DESC")
      .open(true);
}

// Gives one row per task and rule entry, without DISTINCT: a rule that has this dimension in two
// tasks comes twice, and the task is not among the columns. The rows have no defined order.
DmonCursor* MonitorRepository::listRulesOfDimension(int dimension) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_task_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .bindInt(" B ON A.RU_ID=B.RU_ID WHERE B.DIM_ID=?", dimension)
      .open(false);
}

// Gives one row for each pairing of a rule's fields with its tasks: three fields and two tasks
// make six rows. Without a task the three field rows remain, with null task columns from the outer
// joins. A rule without fields gives no row, because the field joins are inner.
DmonCursor* MonitorRepository::getRuleDetails(int rule) {
  MrSqlText sql(this);
  sql.add("SELECT ")
      .add(k_rule_columns)
      .add(", C.FI_NAME, C.FI_DESC, E.JB_ID, E.JB_DESC, E.JB_CODE, E.JB_CRDAT, E.JB_EDDAT, E.JB_CRUSR, "
           "E.JB_EDUSR, E.FLDR_ID, E.JB_COMM, E.JB_DISP FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("RUFIME")
      .add(" B ON A.RU_ID=B.RU_ID INNER JOIN ")
      .table("MFLD")
      .add(" C ON B.FI_NAME=C.FI_NAME LEFT OUTER JOIN ")
      .table("JBRUME")
      .add(" D ON A.RU_ID=D.RU_ID LEFT OUTER JOIN ")
      .table("MJOB")
      .add(" E ON D.JB_ID=E.JB_ID ");
  if (rule != -1) sql.bindInt("WHERE A.RU_ID=? ", rule);
  // RU_ID follows the name in the sort so that the rows of two rules with the same name do not
  // mix; a reader can then start a new rule whenever the id changes.
  return sql.add("ORDER BY A.RU_DESC, A.RU_ID").open(false);
}

/* ======================================================================
** Fields, field sets and rule sets
*/

DmonCursor* MonitorRepository::selectFieldDescription(const VqbString& field) {
  return MrSqlText(this)
      .add("SELECT FI_DESC FROM ")
      .table("MFLD")
      .bindText(" WHERE FI_NAME = ?", field.c_str())
      .open(false);
}

// With -1 the join is left out and the whole of MFLD is listed, including fields that are in no
// set.
DmonCursor* MonitorRepository::listFieldsOfFieldSet(int fieldSet) {
  MrSqlText sql(this);
  sql.add("SELECT A.FI_NAME, A.FI_DESC FROM ").table("MFLD").add(" A");
  if (fieldSet != -1)
    sql.add(" INNER JOIN ").table("FIFSME").add(" B ON A.FI_NAME=B.FI_NAME WHERE B.FS_ID = ").id(fieldSet);
  return sql.add(" ORDER BY A.FI_NAME").open(false);
}

DmonCursor* MonitorRepository::listRuleFields(int rule) {
  /* By name, not by the field's place in the rule. */
  return MrSqlText(this)
      .add("SELECT A.FI_NAME, A.FI_DESC FROM ")
      .table("MFLD")
      .add(" A INNER JOIN ")
      .table("RUFIME")
      .add(" B ON A.FI_NAME=B.FI_NAME WHERE B.RU_ID = ")
      .id(rule)
      .add(" ORDER BY A.FI_NAME")
      .open(false);
}

DmonCursor* MonitorRepository::listFieldSets(int fieldSet) {
  MrSqlText sql(this);
  sql.add("SELECT FS_ID, FS_DESC FROM ").table("FLDSET");
  if (fieldSet != -1) sql.add(" WHERE FS_ID = ").id(fieldSet);
  return sql.add(" ORDER BY FS_DESC").open(false);
}

// Outer joins keep an empty field set in the result: it gives one row whose FI_NAME and FI_DESC
// are null, so a reader must test for null before it adds a field. With -1 the details of all sets
// come in one cursor.
DmonCursor* MonitorRepository::getFieldSetDetails(int fieldSet) {
  MrSqlText sql(this);
  sql.add("SELECT A.FS_ID, A.FS_DESC, C.FI_NAME, C.FI_DESC FROM ")
      .table("FLDSET")
      .add(" A LEFT OUTER JOIN ")
      .table("FIFSME")
      .add(" B ON A.FS_ID=B.FS_ID LEFT OUTER JOIN ")
      .table("MFLD")
      .add(" C ON B.FI_NAME=C.FI_NAME ");
  if (fieldSet != -1) sql.bindInt("WHERE A.FS_ID=? ", fieldSet);
  return sql.add("ORDER BY A.FS_DESC, A.FS_ID, C.FI_NAME").open(false);
}

// Despite the singular name, -1 lists all rule sets. Members are not read here; getRuleSetDetails
// does that.
DmonCursor* MonitorRepository::selectRuleSet(int ruleSet) {
  MrSqlText sql(this);
  sql.add("SELECT RS_ID, RS_DESC FROM ").table("RULSET");
  if (ruleSet != -1) sql.add(" WHERE RS_ID = ").id(ruleSet);
  return sql.add(" ORDER BY RS_DESC").open(false);
}

// Works as getFieldSetDetails does: a set without rules gives one row with null rule columns, and
// RS_ID in the sort keeps sets of the same name apart. The rule columns are those of
// k_rule_columns in the same order, but start at column 2.
DmonCursor* MonitorRepository::getRuleSetDetails(int ruleSet) {
  MrSqlText sql(this);
  sql.add("SELECT A.RS_ID, A.RS_DESC, C.RU_ID, C.RU_DESC, C.RU_TYPE, C.RU_EXPR, C.RU_GROUP, C.RU_META, "
          "C.RU_USER, C.RU_CRDAT, C.RU_EDDAT, C.RU_CRUSR, C.FLDR_ID, C.RU_UUID, C.RU_COMM, C.RU_DISP FROM ")
      .table("RULSET")
      .add(" A LEFT OUTER JOIN ")
      .table("RURSME")
      .add(" B ON A.RS_ID=B.RS_ID LEFT OUTER JOIN ")
      .table("RULE")
      .add(" C ON B.RU_ID=C.RU_ID ");
  if (ruleSet != -1) sql.bindInt("WHERE A.RS_ID=? ", ruleSet);
  return sql.add("ORDER BY A.RS_DESC, A.RS_ID, C.RU_DESC").open(false);
}

/* ======================================================================
** Custom metrics
*/

DmonCursor* MonitorRepository::findCustomMetricsByName(const VqbString& name) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_custom_columns)
      .add(" FROM ")
      .table("CUSTM")
      .bindText(" WHERE CM_DESC=?", name.c_str())
      .add(" ORDER BY CM_ID")
      .open(true);
}

DmonCursor* MonitorRepository::listCustomMetrics(int metric) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_custom_columns).add(" FROM ").table("CUSTM");
  if (metric != -1) sql.add(" WHERE CM_ID=").id(metric);
  return sql.add(" ORDER BY CM_DESC").open(true);
}

// Not DISTINCT, unlike listRulesOfCustomMetric: a metric used at two places of the rule must give
// two rows. RM_SEQ, the last column, tells them apart and is the place that
// listCustomMetricFieldMap asks for.
DmonCursor* MonitorRepository::listCustomMetricsOfRule(int rule) {
  return MrSqlText(this)
      .add("SELECT A.CM_ID, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, A.CM_UUID, B.RM_SEQ FROM ")
      .table("CUSTM")
      .add(" A INNER JOIN ")
      .table("RUCMME")
      .add(" B ON A.CM_ID=B.CM_ID WHERE B.RU_ID=")
      .id(rule)
      .add(" ORDER BY A.CM_DESC")
      .open(true);
}

// The join is inner, so a metric without CMFLD rows does not appear at all, even when asked for by
// id; listCustomMetrics does show it. CM_UUID is not among these columns.
DmonCursor* MonitorRepository::getCustomMetricDetails(int metric) {
  MrSqlText sql(this);
  sql.add("SELECT A.CM_ID, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, B.CM_FLDNM, B.CM_TYPE FROM ")
      .table("CUSTM")
      .add(" A INNER JOIN ")
      .table("CMFLD")
      .add(" B ON A.CM_ID=B.CM_ID ");
  if (metric != -1) sql.bindInt("WHERE A.CM_ID=? ", metric);
  return sql.add("ORDER BY A.CM_DESC, A.CM_ID, B.CM_TYPE, B.CM_FLDNM").open(false);
}

DmonCursor* MonitorRepository::listCustomMetricFields(int metric) {
  return MrSqlText(this)
      .add("SELECT CM_FLDNM, CM_TYPE FROM ")
      .table("CMFLD")
      .add(" WHERE CM_ID = ")
      .id(metric)
      .add(" ORDER BY CM_FLDNM")
      .open(false);
}

// The mapping belongs to one use of a metric in a rule, so all three ids are needed. Without the
// RM_SEQ condition, a metric used twice by the rule would give the field mappings of both uses
// mixed together.
DmonCursor* MonitorRepository::listCustomMetricFieldMap(int metric, int rule, int place) {
  return MrSqlText(this)
      .add("SELECT CM_FLDNM, CM_TYPE, FI_NAME FROM ")
      .table("CMFMAP")
      .add(" WHERE CM_ID = ")
      .id(metric)
      .add(" AND RU_ID = ")
      .id(rule)
      .add(" AND RM_SEQ = ")
      .id(place)
      .add(" ORDER BY CM_FLDNM")
      .open(false);
}

/* ======================================================================
** Tasks and events
*/

DmonCursor* MonitorRepository::findTasksByName(const VqbString& name) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_task_columns_plain)
      .add(" FROM ")
      .table("MJOB")
      .bindText(" WHERE JB_DESC = ?", name.c_str())
      .add(" ORDER BY JB_DESC")
      .open(false);
}

// Reads MJOB alone, so tasks that have no rules are listed as well; getTaskDetails leaves those
// out. An id that does not exist gives an empty cursor, not a null one.
DmonCursor* MonitorRepository::listTasks(int task) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_task_columns_plain).add(" FROM ").table("MJOB");
  if (task != -1) sql.add(" WHERE JB_ID = ").id(task);
  return sql.add(" ORDER BY JB_DESC").open(false);
}

// k_task_columns leaves names such as FLDR_ID unqualified, which works only while no other joined
// table has them. JBRUME is joined here without trouble, but adding RULE, which has its own
// FLDR_ID, would make the name ambiguous and call for k_task_columns_qualified.
DmonCursor* MonitorRepository::listTasksOfRule(int rule) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_task_columns)
      .add(" FROM ")
      .table("MJOB")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.JB_ID=B.JB_ID WHERE B.RU_ID=")
      .id(rule)
      .add(" ORDER BY JB_DESC")
      .open(false);
}

namespace {

/* The head of the task lists through a rule's members: the first join in
** parentheses when the back end needs them, then the join of members. */
MrSqlText& tasks_through(MrSqlText& sql, bool parens, const char* members) {
  // The text ends in "WHERE ", so the caller must add a condition on C, the member table. With
  // parens it reads "FROM ( MJOB A INNER JOIN JBRUME B ON ... ) INNER JOIN ...". DISTINCT is
  // needed because several rules of one task can share the same metric or field.
  return sql.add("SELECT DISTINCT ")
      .add(k_task_columns)
      .add(" FROM ")
      .addIf(parens, "( ")
      .table("MJOB")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.JB_ID=B.JB_ID ")
      .addIf(parens, ") ")
      .add("INNER JOIN ")
      .table(members)
      .add(" C ON B.RU_ID=C.RU_ID WHERE ");
}

}  // namespace

DmonCursor* MonitorRepository::listTasksOfCustomMetric(int metric) {
  MrSqlText sql(this);
  tasks_through(sql, needsJoinParentheses(), "RUCMME").add("C.CM_ID=").id(metric);
  return sql.add(" ORDER BY A.JB_DESC").open(true);
}

DmonCursor* MonitorRepository::listTasksOfField(const VqbString& field) {
  MrSqlText sql(this);
  tasks_through(sql, needsJoinParentheses(), "RUFIME").bindText("C.FI_NAME=?", field.c_str());
  return sql.add(" ORDER BY A.JB_DESC").open(true);
}

namespace {

/* The tasks whose rules use a dimension or a threshold (column of JBRUME). */
DmonCursor* list_tasks_of_member(MonitorRepository* repository, const char* column, int id) {
  // The qualified columns are required, as RULE has a FLDR_ID of its own. DISTINCT covers the rule
  // columns too, so a task comes once per matching rule, not once in all. The column name becomes
  // part of the statement text, so it must stay a fixed literal, as in the two callers.
  return MrSqlText(repository)
      .add("SELECT DISTINCT ")
      .add(k_task_columns_qualified)
      .add(", B.RU_ID, C.RU_DESC, C.RU_DISP, C.RU_COMM FROM ")
      .table("MJOB")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.JB_ID=B.JB_ID INNER JOIN ")
      .table("RULE")
      .add(" C ON B.RU_ID=C.RU_ID WHERE B.")
      .add(column)
      .add("=")
      .id(id)
      .add(" ORDER BY JB_DESC")
      .open(false);
}

}  // namespace

DmonCursor* MonitorRepository::listTasksOfDimension(int dimension) {
  return list_tasks_of_member(this, "DIM_ID", dimension);
}

DmonCursor* MonitorRepository::listTasksOfThreshold(int threshold) {
  return list_tasks_of_member(this, "THR_ID", threshold);
}

// Gives one row per event of each rule in a task. A rule with two events gives two rows; one
// without events gives a single row with null event columns. A task without rules is absent,
// because its joins to the rules are inner.
DmonCursor* MonitorRepository::getTaskDetails(int task) {
  MrSqlText sql(this);
  sql.add("SELECT ")
      .add(k_task_columns_qualified)
      .add(", C.RU_ID, C.RU_DESC, C.RU_TYPE, C.RU_EXPR, C.RU_GROUP, C.RU_META, C.RU_USER, C.RU_CRDAT, "
           "C.RU_EDDAT, C.RU_CRUSR, C.FLDR_ID, C.RU_UUID, C.RU_COMM, C.RU_DISP, D.RU_ID AS EV_RU_ID, "
           "E.EV_CODE, E.EV_DESC, D.EV_DATA FROM ")
      .table("MJOB")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.JB_ID=B.JB_ID INNER JOIN ")
      .table("RULE")
      .add(" C ON B.RU_ID=C.RU_ID LEFT OUTER JOIN ")
      .table("RULEVT")
      .add(" D ON A.JB_ID=D.JB_ID AND B.RU_ID=D.RU_ID LEFT OUTER JOIN ")
      .table("EVENT")
      .add(" E ON E.EV_CODE=D.EV_CODE ");
  // The RULEVT join above matches both task and rule: by rule alone, a rule used in two tasks
  // would show the events of both under each. EV_RU_ID is null where the rule has no event, which
  // C.RU_ID cannot tell.
  if (task != -1) sql.bindInt("WHERE A.JB_ID=? ", task);
  return sql.add(" ORDER BY A.JB_DESC, A.JB_ID, C.RU_DESC, C.RU_ID, D.RU_ID, D.EV_SEQ").open(false);
}

DmonCursor* MonitorRepository::listEventTypes() {
  return MrSqlText(this)
      .add("SELECT EV_CODE, EV_DESC, EV_ISDEF FROM ")
      .table("EVENT")
      .add(" ORDER BY EV_DESC")
      .open(false);
}

// The inner join leaves out an entry whose code is not in EVENT, whereas getTaskDetails keeps its
// row with null EV_CODE and EV_DESC.
DmonCursor* MonitorRepository::listTaskEvents(int task, int rule, const char* code) {
  MrSqlText sql(this);
  sql.add("SELECT A.EV_CODE, B.EV_DESC, A.EV_DATA, A.EV_SEQ FROM ")
      .table("RULEVT")
      .add(" A INNER JOIN ")
      .table("EVENT")
      .add(" B ON A.EV_CODE=B.EV_CODE WHERE A.JB_ID = ")
      .id(task)
      .add(" AND A.RU_ID = ")
      .id(rule);
  // Only a null pointer means events of every code; an empty string is still bound and compared as
  // a code.
  if (code != nullptr) sql.bindText(" AND A.EV_CODE = ?", code);
  return sql.add(" ORDER BY A.EV_SEQ").open(true);
}

/* ======================================================================
** Execution sources, executions and their logs
*/

DmonCursor* MonitorRepository::findExecSourcesByName(const VqbString& name) {
  return MrSqlText(this)
      .add("SELECT ES_DESC, ES_ID, ES_NAME FROM ")
      .table("EXSRC")
      .bindText(" WHERE ES_NAME = ?", name.c_str())
      .open(false);
}

// ES_DESC comes first and the id second, the same layout as in findExecSourcesByName, so one
// reader can serve both.
DmonCursor* MonitorRepository::listExecSources(int source) {
  MrSqlText sql(this);
  sql.add("SELECT ES_DESC, ES_ID, ES_NAME FROM ").table("EXSRC").add(" ");
  if (source != -1) sql.add("WHERE ES_ID = ").id(source).add(" ");
  return sql.add("ORDER BY ES_NAME").open(false);
}

// Both date bounds are inclusive. The outer join keeps executions whose source is missing, with
// null ES_NAME and ES_ID.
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
  // The direction must come straight after EX_DATE, the last text added; anything put in between
  // would take the DESC for itself.
  return sql.addIf(descending, " DESC").open(false);
}

namespace {

/* The executions of a dashboard or an execution source (column of EXEC). */
DmonCursor* list_executions_of(MonitorRepository* repository, const char* column, int id,
                               const VqbDate* start, const VqbDate* end) {
  // The inner join to MJOB leaves out executions whose task is no longer there, though
  // listExecutions still gives them. As in list_tasks_of_member, the column name goes into the
  // text and must stay a literal.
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
  // The last argument is false here, where the text already holds a WHERE, and true in
  // listExecutions, where it may hold none.
  sql.date(start, "A.EX_DATE >= ? ", false).date(end, "A.EX_DATE <= ? ", false);
  // Tasks come in alphabetical order with the newest execution of each first, so there is no
  // direction argument as in listExecutions.
  return sql.add("ORDER BY B.JB_DESC ASC, A.EX_DATE DESC").open(false);
}

}  // namespace

DmonCursor* MonitorRepository::listExecutionsOfReportGroup(int dashboard, const VqbDate* start,
                                                           const VqbDate* end) {
  return list_executions_of(this, "GRP_ID", dashboard, start, end);
}

DmonCursor* MonitorRepository::listExecutionsOfExecSource(int source, const VqbDate* start,
                                                          const VqbDate* end) {
  return list_executions_of(this, "ES_ID", source, start, end);
}

// Gives one row per execution and triggered rule, and one row with null rule columns for an
// execution without TRIG entries. JBRUME is matched by task and rule, since the dimension belongs
// to the rule within that task; by task alone, each trigger would be repeated for every rule of
// the task.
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
  // This condition must match the one that adds F's columns to the select list, or the statement
  // would name a table it does not join. A trigger with three properties then gives three rows, so
  // TR_CNT must not be summed over them.
  if (properties) sql.add(" LEFT OUTER JOIN ").table("EXPROP").add(" F on A.EX_ID=F.EX_ID AND D.RU_ID=F.RU_ID ");
  sql.add(" ");
  /* Strict date comparisons, unlike the execution lists. */
  if (start != nullptr) sql.add(" WHERE A.EX_DATE>?").dateValue(start);
  // The end date opens the WHERE itself when there is no start date. The start value is bound
  // before the end value because the question marks are filled in the order they stand in the
  // text.
  if (end != nullptr) sql.add(start == nullptr ? " WHERE A.EX_DATE<?" : " AND A.EX_DATE<?").dateValue(end);
  // Keeps rows where trigger count and row count are both set or both null, and those with no
  // trigger whose EX_NROWS is -1. An execution with EX_NROWS 500 and no trigger is thus left out.
  // The outer parentheses are needed: without them the date limits would apply only to the first
  // of the three OR branches.
  sql.add(start != nullptr || end != nullptr ? " AND" : " WHERE")
      .add(" ((B.TR_CNT IS NOT NULL AND A.EX_NROWS IS NOT NULL) OR (B.TR_CNT IS NULL AND A.EX_NROWS IS "
           "NULL) OR (B.TR_CNT IS NULL AND A.EX_NROWS = -1))")
      .add(" ORDER BY A.EX_DATE")
      .addIf(descending, " DESC")
      .add(", A.JB_ID, D.RU_ID");
  return sql.open(true);
}

// Counts of rules that are no longer in RULE are left out by the inner join, so the rows may add
// up to less than the execution's entries in TRIG.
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

// Reads the logged rows of an execution, for one rule or, with -1, for all. The limits first and
// last are inclusive and each is open at -1. Row 0 is steered by includeRowZero alone, whatever
// the limits are.
DmonCursor* MonitorRepository::listRowLog(int execution, int rule, int first, int last,
                                          bool includeRowZero) {
  MrSqlText sql(this);
  sql.add("SELECT RU_ID, RL_ROWID, RL_SEQ, RL_DATA FROM ").table("ROWLOG");
  if (rule != -1)
    sql.add(" WHERE RU_ID = ").id(rule).add(" AND EX_ID = ").id(execution).add(" ");
  else
    sql.add(" WHERE EX_ID = ").id(execution).add(" ");
  bool bounded = first != -1 || last != -1;
  // No limits and row 0 wanted means no further condition, so the clause is skipped rather than
  // left as empty parentheses.
  if (!includeRowZero || bounded) {
    // With first 5, last 10 and row 0 wanted, this builds "(RL_ROWID >= 5 AND RL_ROWID <= 10 OR
    // RL_ROWID = 0)". AND binds tighter than OR, so row 0 joins the range. The parentheses keep
    // that OR from escaping the execution condition, which would let in row 0 of other executions.
    sql.add(" AND (");
    if (first != -1) sql.add("RL_ROWID >= ").id(first).add(" ");
    if (first != -1 && last != -1) sql.add("AND ");
    if (last != -1) sql.add("RL_ROWID <= ").id(last).add(" ");
    // Without limits, only the second branch can be reached, and it gives "( RL_ROWID != 0)" with
    // no leading AND.
    if (includeRowZero)
      sql.addIf(bounded, " OR ").add(" RL_ROWID = 0) ");
    else
      sql.addIf(bounded, " AND ").add(" RL_ROWID != 0) ");
  }
  return sql.add("ORDER BY RU_ID, RL_ROWID, RL_SEQ").open(false);
}

/* ======================================================================
** Historic metrics
*/

DmonCursor* MonitorRepository::listHistoricStandardMetricMap(int grouping) {
  // The column name is a word of the SQL language, so it is quoted, with the alias outside the
  // quotes, as in A."TYPE". A quoted name is matched by case in PostgreSQL, hence the choice
  // between the two spellings.
  VqbString quote = getIdentifierQuote();
  return MrSqlText(this)
      .add("SELECT A.HGM_ID, A.FLDIDIX, A.FLDNAME, A.")
      .add(quote.c_str())
      .add(usesLowerCaseNames() ? "type" : "TYPE") /* the word of kind 17, as it is written */
      .add(quote.c_str())
      .add(" FROM ")
      .table("HSMMAP")
      .add(" A WHERE A.HGM_ID=")
      .id(grouping)
      .open(false);
}

DmonCursor* MonitorRepository::listHistoricCustomMetricMap(int grouping) {
  VqbString quote = getIdentifierQuote();
  return MrSqlText(this)
      .add("SELECT A.HGM_ID, A.METFLDNUM, A.RU_ID, A.OUTNAME, A.")
      .add(quote.c_str())
      .add(usesLowerCaseNames() ? "type" : "TYPE") /* the word of kind 17, as it is written */
      .add(quote.c_str())
      .add(" FROM ")
      .table("HCMMAP")
      .add(" A WHERE A.HGM_ID=")
      .id(grouping)
      .open(false);
}

namespace {

/* The rows of a historic table: SELECT [A.FIELDIDX, ]groups, metrics FROM
** <table><n> A [ORDER BY groups[, A.FIELDIDX]]. */
DmonCursor* open_historic_data(MonitorRepository* repository, bool standard, int n, int g, int m) {
  MrSqlText sql(repository);
  bool first = true;
  sql.add("SELECT ");
  // FIELDIDX opens the select list, so first turns false before the numbered columns are added.
  // The same flag goes through both numbered() calls, which lets the metrics follow the groups, or
  // start the list when there are none.
  if (standard) sql.add("A.FIELDIDX"), first = false;
  sql.numbered("A.GRPFLD", g, first).numbered(standard ? "A.SM" : "A.CM", m, first).add(" FROM ");
  VqbString table;
  // The number is part of the table's name, which cannot be a bound parameter: n = 12 gives HSM12
  // for standard metrics and HCM12 for custom ones.
  table.format(standard ? "HSM%d" : "HCM%d", n);
  sql.table(table.c_str()).add(" A ");
  // Without group columns there is no ORDER BY at all, so even standard rows come in the
  // database's own order. The sort list needs its own flag, since first has been used up by the
  // select list.
  if (g >= 1) {
    bool order_first = true;
    sql.add(" ORDER BY ").numbered("A.GRPFLD", g, order_first);
    if (standard) sql.add(", A.FIELDIDX");
  }
  return sql.open(false);
}

}  // namespace

// Needs no check of g and m: FIELDIDX is always selected, so the column list is never empty.
DmonCursor* MonitorRepository::openHistoricStandardMetricData(int n, int g, int m) {
  return open_historic_data(this, true, n, g, m);
}

DmonCursor* MonitorRepository::openHistoricCustomMetricData(int n, int g, int m) {
  // Custom tables are read without FIELDIDX, so with neither groups nor metrics the statement
  // would be "SELECT FROM ...". Null is returned before a query is made; a caller cannot take it
  // as proof of a database error.
  if (g <= 0 && m <= 0) return nullptr;
  return open_historic_data(this, false, n, g, m);
}

/*
** The repository's tasks: a task is the list of rules one run checks, each
** with its dimension, threshold and weight, and the events its rules raise.
** Its code names it to callers, so a code is refused when another task has
** it; a task that has executions is kept. The lists of tasks through their
** rules' members (fields, custom metrics, dimensions, thresholds) are read
** here too.
**
** Statements. Every statement is built by MrSqlText (mon_repos_sql.h);
** names, codes and texts are bound values. The column lists of tasks (T,
** and T' with every column qualified) are defined once below.
**
** Events. The repository event manager hears of a new task and of a
** deleted one only once the change is committed: a listener never drops a
** task that a refused delete kept.
**
** Tested by mon_repos_reads_test.cc, mon_repos_writes_test.cc and
** mon_repos_updates_test.cc.
*/
#include <set>
#include <string>
#include <vector>

#include "mon_repos.h"
#include "mon_repos_sql.h"

namespace {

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

}  // namespace

/* ======================================================================
** Reads of tasks and their events
*/

bool MonitorRepository::findTaskIdByCode(const VqbString& code, int* id) {
  MrSqlText sql(this);
  sql.add("SELECT JB_ID FROM ").table("MJOB").bindText(" WHERE JB_CODE = ?", code.c_str());
  if (sql.queryInt(id)) return true;
  setMessage(1087);
  return false;
}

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

DmonCursor* MonitorRepository::listTasks(int task) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_task_columns_plain).add(" FROM ").table("MJOB");
  if (task != -1) sql.add(" WHERE JB_ID = ").bindId(task);
  return sql.add(" ORDER BY JB_DESC").open(false);
}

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

DmonCursor* MonitorRepository::listTaskEvents(int task, int rule, const char* code) {
  MrSqlText sql(this);
  sql.add("SELECT A.EV_CODE, B.EV_DESC, A.EV_DATA, A.EV_SEQ FROM ")
      .table("RULEVT")
      .add(" A INNER JOIN ")
      .table("EVENT")
      .add(" B ON A.EV_CODE=B.EV_CODE WHERE A.JB_ID = ")
      .bindId(task)
      .add(" AND A.RU_ID = ")
      .bindId(rule);
  if (code != nullptr) sql.bindText(" AND A.EV_CODE = ?", code);
  return sql.add(" ORDER BY A.EV_SEQ").open(true);
}

/* ======================================================================
** Insert, delete and update
*/

bool MonitorRepository::insertTask(const VqbString& name, const VqbString& code, const VqbString& user, int folder,
                                   const VqbString& comment, const VqbString& display, int* id) {
  int drawn;
  if (!drawId("MJOB", &drawn)) return false;
  if (!beginTransaction()) return false;
  int count = 0;
  bool ok = MrSqlText(this).add("SELECT COUNT(*) FROM ").table("MJOB").add(" WHERE JB_CODE=?").valueText(mr_text_of(code)).queryInt(&count);
  if (ok && count >= 1) {
    setMessage(1085);
    ok = false;
  }
  ok = ok && MrSqlText(this)
                 .add("INSERT INTO ").table("MJOB")
                 .add(" (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID, JB_COMM, JB_DISP) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?)")
                 .valueInt(drawn).valueText(mr_text_of(name)).valueText(mr_text_of(code)).valueNow().valueNow()
                 .valueText(mr_text_of(user)).valueText(mr_text_of(user)).valueInt(folder)
                 .valueText(mr_text_of(comment)).valueText(mr_text_of(display))
                 .execute(false);
  if (!ok) {
    endTransaction(false);
    return false;
  }
  /* A task whose commit failed is not stored: it gets no id and no one
  ** hears of it. */
  if (!endTransaction(true)) return false;
  if (id != nullptr) *id = drawn;
  mr_notify_changed(this, 0, "Task", drawn, code);
  return true;
}

bool MonitorRepository::deleteTask(int task) {
  bool ok = mr_in_transaction(this, [&] {
    int count = 0;
    if (!mr_count_of(this, "EXEC", " WHERE JB_ID = ", task, &count)) return false;
    if (count != 0) {
      setMessage(1088);
      return false;
    }
    return mr_run_deletes(this, {{"JBRUME", " WHERE JB_ID = "}, {"RULEVT", " WHERE JB_ID = "}, {"MJOB", " WHERE JB_ID = "}},
                       task);
  });
  if (ok) mr_notify_changed(this, 1, "Task", task, VqbString(mr_deleted_name));
  return ok;
}

bool MonitorRepository::updateTask(int task, const VqbString& name, const VqbString& code, const VqbString& user,
                                   const VqbString& comment, const VqbString& display) {
  if (code.isNull() || code.isEmpty()) {
    setMessage(1086);
    return false;
  }
  return mr_in_transaction(this, [&] {
    /* Another task with the code: codes name tasks to their callers. */
    int count = 0;
    if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("MJOB").add(" WHERE JB_CODE=? AND JB_ID <> ").id(task)
             .valueText(code.c_str()).queryInt(&count))
      return false;
    if (count >= 1) {
      setMessage(1085);
      return false;
    }
    return MrSqlText(this)
        .add("UPDATE ").table("MJOB")
        .add(" SET JB_DESC = ?, JB_CODE= ?, JB_EDDAT = ?, JB_EDUSR = ?, JB_COMM = ?, JB_DISP = ? WHERE JB_ID = ?")
        .valueText(mr_text_of(name)).valueText(code.c_str()).valueNow().valueText(mr_text_of(user))
        .valueText(mr_text_of(comment)).valueText(mr_text_of(display)).valueInt(task)
        .execute(false);
  });
}

/* ======================================================================
** List rewrites
*/

bool MonitorRepository::replaceTaskRules(int task, const std::vector<TaskRule>& rules) {
  return mr_in_transaction(this, [&] {
    if (!MrSqlText(this).add("DELETE FROM ").table("JBRUME").add(" WHERE JB_ID = ").bindId(task).execute(false)) return false;
    for (const TaskRule& entry : rules) {
      int count = 0;
      if (!mr_rule_exists(this, entry.rule, &count)) {
        setMessage(1082);
        return false;
      }
      if (count == 0) {
        setMessage(1084, entry.rule);
        return false;
      }
      if (!MrSqlText(this).add("INSERT INTO ").table("JBRUME").add(" (RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) VALUES (?,?,?,?,?)")
               .valueInt(entry.rule).valueInt(task).valueInt(entry.dimension).valueInt(entry.threshold)
               .valueReal(entry.weight).execute(false))
        return false;
    }
    return true;
  });
}

/* Reads column 0 of every row of the query into out; false when the
** query fails or its reading ends with an error. */
template <class Set, class Read>
static bool collect(DmonCursor* cursor, Set& out, Read read, VqbString& error) {
  if (cursor == nullptr) return false;
  int rc;
  while ((rc = cursor->next()) == 1) out.insert(read(cursor));
  cursor->release();
  if (rc != 0 && error.isEmpty()) error = "The rows of the query cannot be read.";
  return rc == 0;
}

bool MonitorRepository::replaceTaskEvents(int task, const std::vector<TaskEvent>& events) {
  return mr_in_transaction(this, [&] {
    std::set<int> rules;
    std::set<std::string> codes;
    if (!collect(MrSqlText(this).add("SELECT RU_ID FROM ").table("JBRUME").add(" WHERE JB_ID = ").bindId(task).open(false),
                 rules, [](DmonCursor* c) { return c->getInt(0); }, lastError_) ||
        !collect(MrSqlText(this).add("SELECT EV_CODE FROM ").table("EVENT").open(false), codes,
                 [](DmonCursor* c) { return c->getString(0).str(); }, lastError_))
      return false;
    if (!MrSqlText(this).add("DELETE FROM ").table("RULEVT").add(" WHERE JB_ID = ").bindId(task).execute(false)) return false;
    int position = 0;
    for (const TaskEvent& entry : events) {
      if (rules.count(entry.rule) == 0) {
        setMessage(1089, entry.rule);
        return false;
      }
      if (entry.code.isNull() || codes.count(entry.code.str()) == 0) {
        setMessage(1090, entry.code.isNull() ? "" : entry.code.c_str());
        return false;
      }
      if (!MrSqlText(this).add("INSERT INTO ").table("RULEVT").add(" (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES (")
               .bindId(task).add(",?,?,?,?)")
               .valueInt(entry.rule).valueInt(position++).valueText(entry.code.c_str()).valueText(mr_text_of(entry.data))
               .execute(true))
        return false;
    }
    return MrSqlText(this).add("UPDATE ").table("MJOB").add(" SET JB_EDDAT = ? WHERE JB_ID = ").bindId(task)
        .valueNow().execute(false);
  });
}

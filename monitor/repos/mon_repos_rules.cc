/*
** The repository's rules and the fields they read: the rules themselves,
** the fields, the field sets and the rule sets, with their reads, inserts,
** deletes, updates and the rewrites of their member lists. A rule is the
** object every other one points at (tasks list it, custom metrics map
** its fields), so its delete takes its rows out of every list table in one
** transaction, and a field stays while a rule or a set still uses it.
**
** Statements. Every statement is built by MrSqlText (mon_repos_sql.h)
** from fixed pieces, qualified table names and the callers' int ids;
** names, codes, texts and dates are always bound values, never part of
** the text. The column list of a rule list (R) is defined once below.
**
** Names. A field rename rewrites every reference whenever the two names
** differ in any character, letter case included: SQLite compares FI_NAME
** exactly, so a reference left in the old case would drop the field from
** the joins of the rules and sets that use it. The field names a rewrite
** checks against are read again before each list of names is written.
**
** Tested by mon_repos_reads_test.cc, mon_repos_writes_test.cc and
** mon_repos_updates_test.cc.
*/
#include <string>
#include <vector>

#include "mon_repos.h"
#include "mon_repos_sql.h"

// Needed for 1385 alone, the text for a rule name already in use, in insertRule and updateRule.
// The other numbered messages go through setMessage.
#define MON_ADMIN_COMPONENT "Monitor Admin"

namespace {

/* R: the columns of a rule list. */
const char k_rule_columns[] =
    "A.RU_ID, A.RU_DESC, A.RU_TYPE, A.RU_EXPR, A.RU_GROUP, A.RU_META, A.RU_USER, A.RU_CRDAT, "
    "A.RU_EDDAT, A.RU_CRUSR, A.FLDR_ID, A.RU_UUID, A.RU_COMM, A.RU_DISP";
/* The rule columns with the task's dimension, threshold and weight. */
const char k_task_rule_columns[] =
    "A.RU_ID, A.RU_DESC, A.RU_TYPE, A.RU_EXPR, A.RU_GROUP, A.RU_META, A.RU_USER, A.RU_CRDAT, "
    "A.RU_EDDAT, B.DIM_ID, B.THR_ID, B.WGHT, A.RU_CRUSR, A.FLDR_ID, A.RU_UUID, A.RU_COMM, A.RU_DISP";

}  // namespace

/* ======================================================================
** Field lookups
*/

bool MonitorRepository::loadFieldNames() {
  // The old names are cleared only once the query has opened, so a failed open leaves the set as
  // it was. After a failed read the set may hold part of the names, so it counts as loaded only
  // when the answer is true.
  DmonCursor* cursor = MrSqlText(this).add("SELECT FI_NAME FROM ").table("MFLD").open(false);
  if (cursor == nullptr) return false;
  fieldNames_.clear();
  int rc;
  while ((rc = cursor->next()) == 1) fieldNames_.insert(cursor->getString(0));
  cursor->release();
  // next() ends the loop with 0 after the last row and with another value when the read fails;
  // only 0 is a complete set.
  return rc == 0;
}

// Asks the table itself, one name at a time, so a field added a moment ago is found without
// reloading fieldNames_. A null name is bound as NULL, which equals nothing in SQL, and is
// therefore unknown. *known is written only when the query succeeded.
bool MonitorRepository::fieldKnown(const VqbString& name, bool* known) {
  int count = 0;
  if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("MFLD").bindText(" WHERE FI_NAME = ?", name.isNull() ? nullptr : name.c_str())
           .queryInt(&count))
    return false;
  *known = count > 0;
  return true;
}

/* ======================================================================
** Reads of rules
*/

DmonCursor* MonitorRepository::selectRule(int rule) {
  return MrSqlText(this)
      .add("SELECT RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT, RU_CRUSR, "
           "FLDR_ID, RU_UUID, RU_COMM, RU_DISP FROM ")
      .table("RULE")
      .add(" WHERE RU_ID=")
      .bindId(rule)
      .open(true);
}

// The type is compared by the database as the exact text ROW. A rule id of -1 stands for all rules
// of the type, any other id narrows the list to that rule if it has the type.
DmonCursor* MonitorRepository::listRowRulesOfType(int rule) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_rule_columns).add(" FROM ").table("RULE").bindText(" A WHERE A.RU_TYPE=?", "ROW");
  if (rule != -1) sql.add(" AND A.RU_ID=").id(rule);
  return sql.add(" ORDER BY A.RU_ID").open(true);
}

// RU_DESC is the column that holds a rule's name. The order by id keeps the result stable should
// several rules share the name.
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

// With -1 the member table is not joined at all, so every rule appears once, including those in no
// set. deleteField uses this form to look through all rules and reads type and group-by text by
// their place in k_rule_columns.
DmonCursor* MonitorRepository::listRulesOfRuleSet(int ruleSet) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_rule_columns).add(" FROM ").table("RULE").add(" A");
  if (ruleSet != -1) sql.add(" INNER JOIN ").table("RURSME").add(" B ON A.RU_ID=B.RU_ID WHERE B.RS_ID=").id(ruleSet);
  return sql.add(" ORDER BY A.RU_DESC").open(true);
}

// A rule can have several rows in RUCMME for the same metric; DISTINCT reduces them to one, as no
// column of B is selected.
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

// Finds a rule through its field list only. A rule that names the field in its group-by text alone
// is not in the result; deleteField looks for those itself.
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

// Uses the longer column list. Dimension, threshold and weight sit in columns 9 to 11, which moves
// RU_CRUSR from 9 to 12 and all that follow by three. Code that reads by number must know which of
// the two lists it has.
DmonCursor* MonitorRepository::listRulesOfTask(int task) {
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_task_rule_columns)
      .add(" FROM ")
      .table("RULE")
      .add(" A INNER JOIN ")
      .table("JBRUME")
      .add(" B ON A.RU_ID=B.RU_ID WHERE B.JB_ID=")
      .bindId(task)
      .add(" ORDER BY A.RU_DESC")
      .open(true);
}

// The rows are those of tasks, not of rules: a rule that three tasks use with this dimension comes
// three times, each time with that task's threshold and weight. No order is asked for.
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

// One row for every pair of field and task: a rule with two fields in three tasks gives six rows.
// The outer joins keep a rule without a task, whose two rows then have NULL in the E columns. The
// inner joins drop a rule that has no field.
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
  // The clause ends with a blank because the ORDER BY piece begins without one.
  if (rule != -1) sql.bindInt("WHERE A.RU_ID=? ", rule);
  // The id follows the name in the order so that the rows of two rules with the same name do not
  // mix, and a reader can start a new rule whenever the id changes.
  return sql.add("ORDER BY A.RU_DESC, A.RU_ID").open(false);
}

/* ======================================================================
** Reads of fields, field sets and rule sets
*/

DmonCursor* MonitorRepository::selectFieldDescription(const VqbString& field) {
  return MrSqlText(this)
      .add("SELECT FI_DESC FROM ")
      .table("MFLD")
      .bindText(" WHERE FI_NAME = ?", field.c_str())
      .open(false);
}

// With -1 every field is listed, member of a set or not. With an id the join goes through the
// name, so the spelling in FIFSME has to equal that in MFLD exactly.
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
      .bindId(rule)
      .add(" ORDER BY A.FI_NAME")
      .open(false);
}

// Returns the sets without their members; -1 asks for all of them.
DmonCursor* MonitorRepository::listFieldSets(int fieldSet) {
  MrSqlText sql(this);
  sql.add("SELECT FS_ID, FS_DESC FROM ").table("FLDSET");
  if (fieldSet != -1) sql.add(" WHERE FS_ID = ").id(fieldSet);
  return sql.add(" ORDER BY FS_DESC").open(false);
}

// Both joins are outer, so a set without fields still gives one row, with NULL as its field name.
// The reader has to take that row as an empty set and not as a field.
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
  // The set's id stands between the two names, which keeps the rows of two sets with equal names
  // apart.
  return sql.add("ORDER BY A.FS_DESC, A.FS_ID, C.FI_NAME").open(false);
}

// The same convention as for field sets: -1 for all, otherwise the one id.
DmonCursor* MonitorRepository::selectRuleSet(int ruleSet) {
  MrSqlText sql(this);
  sql.add("SELECT RS_ID, RS_DESC FROM ").table("RULSET");
  if (ruleSet != -1) sql.add(" WHERE RS_ID = ").id(ruleSet);
  return sql.add(" ORDER BY RS_DESC").open(false);
}

// Columns 0 and 1 are the set's, so the rule columns begin at 2 and follow the order of
// k_rule_columns from there. An empty set gives one row with NULL in all of them.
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
** Inserts
*/

bool MonitorRepository::insertField(const VqbString& name, const VqbString& description) {
  return MrSqlText(this)
      .add("INSERT INTO ").table("MFLD").add(" (FI_NAME, FI_DESC) VALUES (?,?)")
      .valueText(name.isNull() ? nullptr : name.c_str())
      .valueText(description.isNull() ? nullptr : description.c_str())
      .execute(false);
}

/* An insert of an id from the table's counter and one name. */
static bool insert_named(MonitorRepository* repository, const char* table, const char* columns,
                         const VqbString& name, int* id, int drawn) {
  // The caller passes the column list together with its VALUES part, so the piece must hold two
  // placeholders, id first and name second. Table and columns go into the statement's text and
  // have to be fixed strings.
  bool ok = MrSqlText(repository)
                .add("INSERT INTO ").table(table).add(columns)
                .valueInt(drawn)
                .valueText(name.isNull() ? nullptr : name.c_str())
                .execute(false);
  // The id is given out only after the row is in, so a failed insert leaves the caller's variable
  // alone. A null pointer is accepted from callers that do not want the id.
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

// The && draws the id first and skips the insert when none could be drawn; drawn is not read in
// that case.
bool MonitorRepository::insertFieldSet(const VqbString& name, int* id) {
  int drawn;
  return drawId("FLDSET", &drawn) && insert_named(this, "FLDSET", " (FS_ID, FS_DESC) VALUES (?,?)", name, id, drawn);
}

// Works as insertFieldSet does, with its own table and counter.
bool MonitorRepository::insertRuleSet(const VqbString& name, int* id) {
  int drawn;
  return drawId("RULSET", &drawn) && insert_named(this, "RULSET", " (RS_ID, RS_DESC) VALUES (?,?)", name, id, drawn);
}

bool MonitorRepository::insertRule(const VqbString& name, const VqbString& type, const VqbString& expression,
                                   const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                                   const VqbString& uuid, const VqbString& comment, const VqbString& display,
                                   int folder, int* id) {
  // The name is checked before an id is drawn, so a refused rule takes no number from the counter.
  int count = 0;
  if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_DESC=?").valueText(mr_text_of(name)).queryInt(&count))
    return false;
  if (count >= 1) {
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 1385, __FILE__, __LINE__);
    return false;
  }
  int drawn;
  // The drawn id is local until the insert has succeeded, as in insert_named.
  if (!drawId("RULE", &drawn)) return false;
  // Fourteen columns and fourteen values, bound strictly in the order of the column list. The user
  // is bound twice, as RU_USER and as RU_CRUSR, and both dates get the present time. Note that
  // RU_UUID comes before FLDR_ID here, the reverse of their order in the rule lists.
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("RULE")
                .add(" (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT, RU_CRUSR, "
                     "RU_UUID, FLDR_ID, RU_COMM, RU_DISP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .valueInt(drawn).valueText(mr_text_of(name)).valueText(mr_text_of(type)).valueText(mr_text_of(expression))
                .valueText(mr_text_of(groupBy)).valueText(mr_text_of(meta)).valueText(mr_text_of(user))
                .valueNow().valueNow().valueText(mr_text_of(user)).valueText(mr_text_of(uuid)).valueInt(folder)
                .valueText(mr_text_of(comment)).valueText(mr_text_of(display))
                .execute(true);
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

/* ======================================================================
** Deletes
*/

/* True when the group-by text names the field, whole or as one of its
** comma-separated pieces (blanks around them ignored, case too). */
static bool group_by_names(VqbString groupBy, const VqbString& field) {
  // A rule without a group-by text cannot name a field.
  if (groupBy.isNull()) return false;
  // The argument is a copy, so trimming it in place does not touch the caller's value.
  groupBy.trim();
  // The whole text is tried before it is split, which lets a field whose own name contains a comma
  // be found.
  if (groupBy.equals(field, false)) return true;
  const std::string& text = groupBy.str();
  size_t begin = 0;
  // For the text "Region, city ,Year" and the field CITY the pieces are "Region", "city" and
  // "Year" after trimming, and the second one matches. The last piece has no comma after it and
  // runs to the end of the text.
  for (;;) {
    size_t comma = text.find(',', begin);
    VqbString piece(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
    if (piece.trim().equals(field, false)) return true;
    if (comma == std::string::npos) return false;
    begin = comma + 1;
  }
}

bool MonitorRepository::deleteField(const VqbString& name, bool force) {
  // The steps go from the references to the field itself, MFLD last. The forced delete runs all
  // four, the checked one only the last. CMFMAP is limited to type I, so rows of other types with
  // the same name stay.
  static const MrDeleteStep k_steps[] = {{"RUFIME", " WHERE FI_NAME = ?"},
                                       {"FIFSME", " WHERE FI_NAME = ?"},
                                       {"CMFMAP", " WHERE FI_NAME = ? AND CM_TYPE='I'"},
                                       {"MFLD", " WHERE FI_NAME = ?"}};
  // Force skips every check of use, the one of the group-by texts included, and removes the
  // references together with the field in one transaction.
  if (force)
    return mr_in_transaction(this, [&] {
      return mr_run_deletes(this, {k_steps[0], k_steps[1], k_steps[2], k_steps[3]}, 0, &name);
    });
  static const struct {
    const char* table;
    int message;
  } k_uses[] = {{"RUFIME", 1076}, {"FIFSME", 1078}};
  for (const auto& use : k_uses) {
    int count = 0;
    if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table(use.table).add(" WHERE FI_NAME = ?").valueText(mr_text_of(name)).queryInt(&count))
      return false;
    if (count > 0) {
      setMessage(use.message);
      return false;
    }
  }
  /* A group rule may name the field only in its group-by text. When the
  ** rules cannot be read, the field is kept: its delete would break the
  ** binding of such a rule. */
  DmonCursor* rules = listRulesOfRuleSet(-1);
  // The listing has failed before any delete, so the field is still there.
  if (rules == nullptr) return false;
  int rc;
  while ((rc = rules->next()) == 1) {
    // Column 2 is RU_TYPE and column 4 RU_GROUP in k_rule_columns; a change to that list has to be
    // followed here. Only rules of type GROUP are looked at, in any letter case.
    if (!rules->getString(2).equals(VqbString("GROUP"), false)) continue;
    if (group_by_names(rules->getString(4), name)) {
      // The early return has to release the cursor itself, as it does not reach the release after
      // the loop.
      rules->release();
      // The same number as for a field in a rule's list, since for the caller it is again a rule
      // that uses the field.
      setMessage(1076);
      return false;
    }
  }
  rules->release();
  // A read that broke off may have missed a rule, so it counts as a refusal and not as "no use
  // found".
  if (rc != 0) {
    if (lastError_.isEmpty()) lastError_ = "The rules of the repository cannot be read.";
    return false;
  }
  // A single statement, as the checks found no rule and no set that uses the field.
  return mr_run_deletes(this, {k_steps[3]}, 0, &name);
}

// The member rows go before the set. Only the membership is removed; the fields themselves stay in
// MFLD.
bool MonitorRepository::deleteFieldSet(int fieldSet) {
  return mr_in_transaction(this, [&] {
    return mr_run_deletes(this, {{"FIFSME", " WHERE FS_ID = "}, {"FLDSET", " WHERE FS_ID = "}}, fieldSet);
  });
}

// Takes the members from RURSME and then the set, and leaves the rules as they are.
bool MonitorRepository::deleteRuleSet(int ruleSet) {
  return mr_in_transaction(this, [&] {
    return mr_run_deletes(this, {{"RURSME", " WHERE RS_ID = "}, {"RULSET", " WHERE RS_ID = "}}, ruleSet);
  });
}

bool MonitorRepository::deleteRule(int rule, bool force) {
  bool ok = mr_in_transaction(this, [&] {
    if (!force) {
      int count = 0;
      // The count stands inside the same transaction as the deletes it guards. A failed count also
      // ends the call, because an unknown use must not pass for no use.
      if (!mr_count_of(this, "JBRUME", " WHERE RU_ID = ", rule, &count)) return false;
      if (count != 0) {
        // Only use by a task refuses the delete. Membership in a rule set does not, and its rows
        // are removed below.
        setMessage(1077);
        return false;
      }
    }
    // RULE comes last in the list, after the tables that carry its id. The two custom metric
    // deletes run only when these steps have succeeded, and inside the same transaction.
    return mr_run_deletes(this,
                       {{"RURSME", " WHERE RU_ID = "}, {"TRIG", " WHERE RU_ID = "}, {"ROWLOG", " WHERE RU_ID = "},
                        {"JBRUME", " WHERE RU_ID = "}, {"RULEVT", " WHERE RU_ID = "}, {"RUFIME", " WHERE RU_ID = "},
                        {"RULE", " WHERE RU_ID = "}},
                       rule) &&
           deleteRuleCustomMetrics(rule) && deleteRuleCustomMetricFieldMaps(rule);
  });
  // Sent after the transaction and only on success, so nobody is told of a delete that did not
  // happen.
  if (ok) mr_notify_changed(this, 1, "Rule", rule, VqbString(mr_deleted_name));
  return ok;
}

/* ======================================================================
** Updates
*/

bool MonitorRepository::updateRule(int rule, const VqbString& name, const VqbString& type, const VqbString& expression,
                                   const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                                   const VqbString& comment, const VqbString& display) {
  int count = 0;
  // The rule's own row is excluded, so saving it under an unchanged name passes. Only another rule
  // with exactly this name refuses the update.
  if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_DESC=? and RU_ID <> ").id(rule)
           .valueText(mr_text_of(name)).queryInt(&count))
    return false;
  if (count >= 1) {
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 1385, __FILE__, __LINE__);
    return false;
  }
  // The id is already part of the text, so the placeholders take just the nine SET values in their
  // order. Creation date, creating user, uuid and folder are not in the list and keep their
  // values; RU_EDDAT gets the present time.
  return MrSqlText(this)
      .add("UPDATE ").table("RULE")
      .add(" SET RU_DESC = ?, RU_TYPE = ?, RU_EXPR = ?, RU_GROUP = ?, RU_META = ?, RU_USER=?, RU_EDDAT=?, "
           "RU_COMM=?, RU_DISP=? WHERE RU_ID = ").id(rule)
      .valueText(mr_text_of(name)).valueText(mr_text_of(type)).valueText(mr_text_of(expression)).valueText(mr_text_of(groupBy))
      .valueText(mr_text_of(meta)).valueText(mr_text_of(user)).valueNow().valueText(mr_text_of(comment))
      .valueText(mr_text_of(display))
      .execute(true);
}

// The placeholders are bound in the order of the text: new name first, then the id. The name is
// not checked against other sets.
bool MonitorRepository::updateRuleSet(int ruleSet, const VqbString& name) {
  return MrSqlText(this).add("UPDATE ").table("RULSET").add(" SET RS_DESC = ? WHERE RS_ID = ?")
      .valueText(mr_text_of(name)).valueInt(ruleSet).execute(false);
}

// The counterpart for field sets, with the same order of values and no check of the name either.
bool MonitorRepository::updateFieldSet(int fieldSet, const VqbString& name) {
  return MrSqlText(this).add("UPDATE ").table("FLDSET").add(" SET FS_DESC = ? WHERE FS_ID = ?")
      .valueText(mr_text_of(name)).valueInt(fieldSet).execute(false);
}

// References and the field's own row change in one transaction, as the tables are joined by the
// name and a half-done rename would separate them.
bool MonitorRepository::updateField(const VqbString& oldName, const VqbString& newName, const VqbString& description) {
  return mr_in_transaction(this, [&] {
    // The comparison respects letter case, so "Amount" to "AMOUNT" is a rename as well. With equal
    // names the loop is skipped and only the description changes.
    if (!oldName.equals(newName, true)) {
      static const char* const k_renames[] = {" SET FI_NAME = ? WHERE FI_NAME = ?", " SET FI_NAME = ? WHERE FI_NAME = ?",
                                              " SET FI_NAME = ? WHERE FI_NAME = ? AND CM_TYPE='I'"};
      // Entry i belongs to entry i of k_renames; only CMFMAP has the extra condition on the type.
      // A new table needs an entry in both arrays and a higher loop limit.
      static const char* const k_tables[] = {"RUFIME", "FIFSME", "CMFMAP"};
      for (int i = 0; i < 3; i++)
        if (!MrSqlText(this).add("UPDATE ").table(k_tables[i]).add(k_renames[i])
                 .valueText(mr_text_of(newName)).valueText(mr_text_of(oldName)).execute(false))
          return false;
    }
    // Runs in either case and sets the name along with the description. The old name is bound
    // last, for the WHERE clause.
    return MrSqlText(this).add("UPDATE ").table("MFLD").add(" SET FI_NAME = ?, FI_DESC = ? WHERE FI_NAME = ?")
        .valueText(mr_text_of(newName)).valueText(mr_text_of(description)).valueText(mr_text_of(oldName))
        .execute(false);
  });
}

/* ======================================================================
** List rewrites
*/

bool MonitorRepository::replaceRuleSetMembers(int ruleSet, const std::vector<int>& rules) {
  return mr_in_transaction(this, [&] {
    // The list is replaced as a whole: all members go, then the given ones are written. An empty
    // vector therefore just empties the set and succeeds.
    if (!MrSqlText(this).add("DELETE FROM ").table("RURSME").add(" WHERE RS_ID = ").bindId(ruleSet).execute(false)) return false;
    for (int rule : rules) {
      int count = 0;
      // Two different outcomes are kept apart: 1082 says that the check itself failed, 1083 names
      // the rule that does not exist.
      if (!mr_rule_exists(this, rule, &count)) {
        setMessage(1082);
        return false;
      }
      if (count == 0) {
        setMessage(1083, rule);
        return false;
      }
      // The rule comes before the set in this table's columns, and the values follow that.
      if (!MrSqlText(this).add("INSERT INTO ").table("RURSME").add(" (RU_ID, RS_ID) VALUES (?,?)")
               .valueInt(rule).valueInt(ruleSet).execute(false))
        return false;
    }
    return true;
  });
}

bool MonitorRepository::replaceFieldSetMembers(int fieldSet, const std::vector<VqbString>& fields) {
  return mr_in_transaction(this, [&] {
    // As with rule sets the old members go first, in the same transaction as the new ones, and an
    // empty vector leaves an empty set.
    if (!MrSqlText(this).add("DELETE FROM ").table("FIFSME").add(" WHERE FS_ID = ?").valueInt(fieldSet).execute(false))
      return false;
    for (const VqbString& field : fields) {
      bool known = false;
      // Every name is checked right before its insert. A failed query returns at once and keeps
      // the text it has set; only a name that is really missing gets 1079.
      if (!fieldKnown(field, &known)) return false;
      if (!known) {
        setMessage(1079, field.isNull() ? "" : field.c_str());
        return false;
      }
      // A null name has been refused as unknown above, so c_str() belongs to an existing field
      // here.
      if (!MrSqlText(this).add("INSERT INTO ").table("FIFSME").add(" (FS_ID, FI_NAME) VALUES (?,?)")
               .valueInt(fieldSet).valueText(field.c_str()).execute(false))
        return false;
    }
    return true;
  });
}

bool MonitorRepository::replaceRuleFields(int rule, const std::vector<VqbString>& fields) {
  return mr_in_transaction(this, [&] {
    // The old list goes first because the positions are numbered afresh from 0 further down.
    if (!MrSqlText(this).add("DELETE FROM ").table("RUFIME").add(" WHERE RU_ID = ").bindId(rule).execute(false)) return false;
    /* The input mappings of fields that leave the rule go with them. */
    DmonCursor* inputs = MrSqlText(this).add("SELECT FI_NAME FROM ").table("CMFMAP").add(" WHERE RU_ID=").bindId(rule)
                             .add(" AND CM_TYPE='I'").open(false);
    // The rows are held in memory before the loop, which deletes from the same table that this
    // query reads.
    if (inputs == nullptr || !inputs->cacheRows()) {
      // The condition covers two failures, and only in the second is there a cursor to release.
      if (inputs != nullptr) inputs->release();
      setMessage(1080);
      return false;
    }
    int rc;
    bool ok = true;
    while (ok && (rc = inputs->next()) == 1) {
      VqbString name = inputs->getString(0);
      bool kept = false;
      // The comparison is exact, as the joins on the name are: a mapping for "Amount" does not
      // survive a list that has "AMOUNT".
      for (const VqbString& field : fields) kept = kept || field.equals(name, true);
      if (!kept)
        ok = MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE RU_ID = ").bindId(rule)
                 .add(" AND FI_NAME = ? AND CM_TYPE='I'").valueText(mr_text_of(name)).execute(false);
    }
    inputs->release();
    // This test has to come before the one on rc. After a failed delete rc is still 1 from the
    // last row, and the text would be replaced by 1081.
    if (!ok) return false;
    if (rc != 0) {
      setMessage(1081);
      return false;
    }
    // The place in the vector becomes RF_SEQ: the list C, A is stored as C with 0 and A with 1.
    // The order given by the caller thus matters, although listRuleFields sorts by name.
    int position = 0;
    for (const VqbString& field : fields) {
      bool known = false;
      if (!fieldKnown(field, &known)) return false;
      if (!known) {
        setMessage(1079, field.isNull() ? "" : field.c_str());
        return false;
      }
      // The position is raised with each insert, so the numbers run without gaps; a field that
      // fails its check ends the whole rewrite and is not skipped.
      if (!MrSqlText(this).add("INSERT INTO ").table("RUFIME").add(" (RU_ID, FI_NAME, RF_SEQ) VALUES (?,?,?)")
               .valueInt(rule).valueText(field.c_str()).valueInt(position++).execute(false))
        return false;
    }
    return true;
  });
}

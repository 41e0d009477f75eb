/*
** The repository's writes: the inserts of the monitoring objects, the
** executions and the historic metadata; the deletes with their dependent
** rows; and the dimensions, dashboards and thresholds handed to the
** resource manager. Every statement is built by MrSqlText (mon_repos_sql.h)
** against the virtual operations, so both back ends run the same SQL.
**
** Ids. A new id is drawn from the counter named after its table and given
** to the caller only after its row was written.
**
** Deletes. Each delete is one list of statements run in order until the
** first failure; inside a transaction of its own a failure rolls all of it
** back, so a refused or failed delete leaves the repository as it was.
**
** Events. The repository event manager hears of new tasks and of deleted
** tasks and rules only once the change is committed: a listener never
** drops an object that a refused delete kept. Tested by
** mon_repos_writes_test.cc and mon_repos_resources_test.cc.
*/
#include <new>
#include <string>
#include <vector>

#include "mon_repos.h"
#include "mon_repos_sql.h"
#include "repoassets.h"

// Creates and removes the objects of the monitoring repository. An insert with a number gets it
// from drawId, writes the row through MrSqlText and hands the number out last. A delete gives
// run_deletes a list of steps, inside mr_in_transaction when there are several. Dimensions,
// dashboards and thresholds go another way: resourceManagerOrFail supplies the manager, inserts
// and updates of named objects check the name against its listing, and manager_answer copies the
// manager's error text. lastError_ is the shared place for the reason of a failure.
#define MON_EXEC_COMPONENT "Monitor Exec"
#define MON_ADMIN_COMPONENT "Monitor Admin"

namespace {

/* The name text of the notifications of deleted objects. */
const char k_deleted_name[] = "";

/* One statement of a delete chain: "DELETE FROM <table><condition>", the
** id appended to the condition, or the name bound to its marker. */
struct DeleteStep {
  const char* table;
  // Starts with a blank because it follows the table name directly. For a number it ends in "= ",
  // so that the id can be appended; for a name it holds one marker and may go on with a further
  // test.
  const char* condition;
};

/* Runs the steps in order; false at the first failure. */
bool run_deletes(MonitorRepository* repository, std::initializer_list<DeleteStep> steps, int id,
                 const VqbString* name = nullptr) {
  // Stops at the first failing step and undoes nothing itself. A caller with more than one step
  // has to hold a transaction.
  for (const DeleteStep& step : steps) {
    MrSqlText sql(repository);
    sql.add("DELETE FROM ").table(step.table).add(step.condition);
    // The choice holds for the whole chain: with a name, each condition needs its marker and id is
    // ignored. Steps by name and steps by number cannot share one call.
    if (name != nullptr)
      sql.valueText(name->c_str());
    else
      sql.id(id);
    if (!sql.execute(false)) return false;
  }
  return true;
}

/* Tells the event manager, when there is one; its answer is not read. */
void notify_changed(MonitorRepository* repository, int change, const char* kind, int id, const VqbString& name) {
  RepositoryEventManager* events = getRepositoryEventManager();
  // Without a manager there is no one to tell. The change itself stands, so this is no failure.
  if (events == nullptr) return;
  VqbString uuid;
  // The callers below pass 0 as change for a new task and 1 for a deleted task or rule.
  events->objectChanged(repository->getRepositoryUuid(uuid), change, kind, id, name);
}

/* A value that is null when the id is -1. */
VqbDatavar optional_id(int id) {
  VqbDatavar value;
  // Stored as a plain -1, the value would look like the number of an existing object.
  if (id == -1)
    value.setNull(VQB_TYPE_INT);
  else
    value.setInt(id);
  return value;
}

}  // namespace

/* ======================================================================
** Inserts
*/

bool MonitorRepository::insertField(const VqbString& name, const VqbString& description) {
  // A field is known by its name alone, so no number is drawn and none is returned.
  return MrSqlText(this)
      .add("INSERT INTO ").table("MFLD").add(" (FI_NAME, FI_DESC) VALUES (?,?)")
      .valueText(name.isNull() ? nullptr : name.c_str())
      .valueText(description.isNull() ? nullptr : description.c_str())
      .execute(false);
}

/* An insert of an id from the table's counter and one name. */
static bool insert_named(MonitorRepository* repository, const char* table, const char* columns,
                         const VqbString& name, int* id, int drawn) {
  // The columns text must list the id first and the name second, with two markers, as the values
  // are added in that order.
  bool ok = MrSqlText(repository)
                .add("INSERT INTO ").table(table).add(columns)
                .valueInt(drawn)
                .valueText(name.isNull() ? nullptr : name.c_str())
                .execute(false);
  // After a failed insert the caller's variable keeps its old value. A null pointer means that the
  // caller does not want the number.
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

bool MonitorRepository::insertFieldSet(const VqbString& name, int* id) {
  int drawn;
  // drawn has no value until drawId fills it; the && makes sure that it is read only after that
  // succeeded.
  return drawId("FLDSET", &drawn) && insert_named(this, "FLDSET", " (FS_ID, FS_DESC) VALUES (?,?)", name, id, drawn);
}

bool MonitorRepository::insertRuleSet(const VqbString& name, int* id) {
  int drawn;
  // The counter and the table are named separately and must stay the same, or the numbers would
  // come from another table's counter.
  return drawId("RULSET", &drawn) && insert_named(this, "RULSET", " (RS_ID, RS_DESC) VALUES (?,?)", name, id, drawn);
}

// Static here as in the updates file, so each has its own copy and the two do not clash when
// linked. Null is passed on as null, not as an empty text.
static const char* text_of(const VqbString& s) { return s.isNull() ? nullptr : s.c_str(); }

bool MonitorRepository::insertRule(const VqbString& name, const VqbString& type, const VqbString& expression,
                                   const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                                   const VqbString& uuid, const VqbString& comment, const VqbString& display,
                                   int folder, int* id) {
  int count = 0;
  // Counts over the whole table, as the new rule has no row yet that would have to be left out.
  // The test stands before drawId, so a refused name uses up no number.
  if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_DESC=?").valueText(text_of(name)).queryInt(&count))
    return false;
  if (count >= 1) {
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 1385, __FILE__, __LINE__);
    return false;
  }
  int drawn;
  if (!drawId("RULE", &drawn)) return false;
  // There are fourteen columns and fourteen values. The user fills RU_USER and RU_CRUSR, and the
  // current time fills both the creation and the edit date.
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("RULE")
                .add(" (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT, RU_CRUSR, "
                     "RU_UUID, FLDR_ID, RU_COMM, RU_DISP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .valueInt(drawn).valueText(text_of(name)).valueText(text_of(type)).valueText(text_of(expression))
                .valueText(text_of(groupBy)).valueText(text_of(meta)).valueText(text_of(user))
                .valueNow().valueNow().valueText(text_of(user)).valueText(text_of(uuid)).valueInt(folder)
                .valueText(text_of(comment)).valueText(text_of(display))
                .execute(true);
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

// The rule is written before the metric, the reverse of the parameters. Both are plain ints, so an
// exchange would compile and link the wrong objects.
bool MonitorRepository::insertRuleCustomMetric(int metric, int rule, int place) {
  return MrSqlText(this)
      .add("INSERT INTO ").table("RUCMME").add("  (RU_ID, CM_ID, RM_SEQ) VALUES (")
      .bindId(rule).add(",").bindId(metric).add(",").bindId(place).add(")")
      .execute(false);
}

bool MonitorRepository::insertRuleCustomMetricFieldMap(int metric, int rule, int place, const VqbString& metricField,
                                                       const VqbString& kind, const VqbString& field) {
  return MrSqlText(this)
      .add("INSERT INTO ").table("CMFMAP").add(" (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES (")
      .bindId(metric).add(",").bindId(rule).add(",").bindId(place).add(",?,?,?)")
      .valueText(text_of(metricField)).valueText(text_of(kind)).valueText(text_of(field))
      .execute(false);
}

// Stores the name and the expressions only. The fields of the metric are written separately by
// replaceCustomMetricFields, which needs the id returned here.
bool MonitorRepository::insertCustomMetric(const VqbString& name, const VqbString& preExpression,
                                           const VqbString& expression, const VqbString& postExpression,
                                           const VqbString& uuid, int* id) {
  int drawn;
  if (!drawId("CUSTM", &drawn)) return false;
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("CUSTM")
                .add("  (CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID) VALUES (?,?,?,?,?,?)")
                .valueInt(drawn).valueText(text_of(name)).valueText(text_of(preExpression))
                .valueText(text_of(expression)).valueText(text_of(postExpression)).valueText(text_of(uuid))
                .execute(true);
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

// Stores a task under a code that no other task has. The search for the code and the insert share
// one transaction. From beginTransaction on, ok carries a failure down to the single place that
// rolls back, so a step in between must not return by itself.
bool MonitorRepository::insertTask(const VqbString& name, const VqbString& code, const VqbString& user, int folder,
                                   const VqbString& comment, const VqbString& display, int* id) {
  int drawn;
  // Drawn ahead of beginTransaction, so a failed draw can return with no transaction to end.
  if (!drawId("MJOB", &drawn)) return false;
  if (!beginTransaction()) return false;
  int count = 0;
  bool ok = MrSqlText(this).add("SELECT COUNT(*) FROM ").table("MJOB").add(" WHERE JB_CODE=?").valueText(text_of(code)).queryInt(&count);
  // The transaction is open at this point, which is why the refusal only clears ok and leaves the
  // return to the rollback below.
  if (ok && count >= 1) {
    setMessage(1085);
    ok = false;
  }
  // The leading ok skips the insert after a failed search or a taken code.
  ok = ok && MrSqlText(this)
                 .add("INSERT INTO ").table("MJOB")
                 .add(" (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID, JB_COMM, JB_DISP) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?)")
                 .valueInt(drawn).valueText(text_of(name)).valueText(text_of(code)).valueNow().valueNow()
                 .valueText(text_of(user)).valueText(text_of(user)).valueInt(folder)
                 .valueText(text_of(comment)).valueText(text_of(display))
                 .execute(false);
  if (!ok) {
    endTransaction(false);
    return false;
  }
  /* A task whose commit failed is not stored: it gets no id and no one
  ** hears of it. */
  if (!endTransaction(true)) return false;
  if (id != nullptr) *id = drawn;
  // Listeners are given the code of the task, not its descriptive name.
  notify_changed(this, 0, "Task", drawn, code);
  return true;
}

// The folder leads the parameters but is the fifth column. Creator and editor start as the same
// user and both dates as the current time; of these four columns updateExecSource later changes
// only the editing pair.
bool MonitorRepository::insertExecSource(int folder, const VqbString& uuid, const VqbString& user,
                                         const VqbString& description, const VqbString& name, int* id) {
  int drawn;
  if (!drawId("EXSRC", &drawn)) return false;
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("EXSRC")
                .add(" (ES_ID, ES_DESC, ES_NAME, ES_UUID, FLDR_ID, ES_CRDAT, ES_EDDAT, ES_CRUSR, ES_EDUSR) "
                     "VALUES (?,?,?,?,?,?,?,?,?)")
                .valueInt(drawn).valueText(text_of(description)).valueText(text_of(name)).valueText(text_of(uuid))
                .valueInt(folder).valueNow().valueNow().valueText(text_of(user)).valueText(text_of(user))
                .execute(false);
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

/* The first row of a listing: false with message unreadable on an error
** and missing (with the id) when there is none; the cursor is released. */
template <class Set>
static bool first_row_exists(DmonCursor* cursor, Set set, int unreadable, int missing, int id) {
  // The query could not be opened; neither of the two messages is set for that here.
  if (cursor == nullptr) return false;
  // One row is enough to prove that the object exists. The cursor is released before the result is
  // judged, so the returns below need not think of it.
  int rc = cursor->next();
  cursor->release();
  if (rc == 1) return true;
  // 0 is a listing that ended without a row, so the object is missing. Any other value here is a
  // failed read.
  if (rc == 0)
    set(missing, id);
  else
    set(unreadable, id);
  return false;
}

// Starts the record of a run; updateExecution adds its result later. Source and dashboard may be
// -1 for none, and any other number is looked up first: source 12 without a row gives 1095 with
// 12, an unknown dashboard gives 1532. An absent source is stored as null, an absent dashboard as
// group 1.
bool MonitorRepository::insertExecution(int task, const VqbDate& start, const VqbString& description, int source,
                                        const VqbString& user, int dashboard, int* id) {
  // Only 1095 is given the id. The other three numbers are set without an argument, although
  // first_row_exists passes the id each time.
  auto set = [this](int number, int arg) {
    if (number == 1095)
      setMessage(number, arg);
    else
      setMessage(number);
  };
  if (source != -1 && !first_row_exists(listExecSources(source), set, 1094, 1095, source)) return false;
  if (dashboard != -1 && !first_row_exists(selectReportGroup(dashboard, VqbString("")), set, 233, 1532, dashboard))
    return false;
  // The lookups stand above this call, so their refusals have nothing to abandon. Once it has
  // succeeded, both failure exits call abandonExecutionInsert, and a new one would need the same.
  if (!prepareExecutionInsert()) return false;
  int drawn;
  if (!drawId("EXEC", &drawn)) {
    abandonExecutionInsert();
    return false;
  }
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("EXEC").add(" (EX_ID, JB_ID, EX_DATE, EX_DESC, ES_ID, EX_USER, GRP_ID) "
                                                       "VALUES (?,?,?,?,?,?,?)")
                .valueInt(drawn).valueInt(task).valueReal(start.asDouble()).valueText(text_of(description))
                .value(optional_id(source)).valueText(text_of(user)).valueInt(dashboard == -1 ? 1 : dashboard)
                .execute(false);
  if (!ok) {
    abandonExecutionInsert();
    return false;
  }
  if (id != nullptr) *id = drawn;
  return true;
}

// Records what an execution was grouped by, in five name and five type columns. With g = 2, GRP1,
// GRP2, TYPE1 and TYPE2 are filled and the rest are null. With g = 7 the last two names are
// dropped, and a negative g counts as 0. The arrays must have at least as many entries as are
// stored.
bool MonitorRepository::insertHistoricMeta(int execution, int* grouping, int g, const VqbString* names,
                                           const int* types, const int* sizes) {
  if (g < 0) g = 0;
  int stored = g < 5 ? g : 5;
  VqbString typeTexts[5];
  // The types are turned into text before a number is drawn, so a type that has no text ends in
  // 1062 and uses up no number.
  for (int i = 0; i < stored; i++)
    if (!formatHistoricType(types[i], sizes[i], typeTexts[i])) {
      setMessage(1062);
      return false;
    }
  int drawn;
  if (!drawId("HGMETA", &drawn)) return false;
  MrSqlText sql(this);
  sql.add("INSERT INTO ").table("HGMETA")
      .add(" (HGM_ID, EX_ID, GRP1, GRP2, GRP3, GRP4, GRP5, TYPE1, TYPE2, TYPE3, TYPE4, TYPE5) "
           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
      .valueInt(drawn).valueInt(execution);
  // Both loops run to 5 whatever g is, because the statement has ten markers left to fill. The
  // names go in as a block before the types, as in the column list; one loop for both would mix
  // them.
  for (int i = 0; i < 5; i++) sql.valueText(i < stored ? text_of(names[i]) : nullptr);
  for (int i = 0; i < 5; i++) sql.valueText(i < stored ? typeTexts[i].c_str() : nullptr);
  if (!sql.execute(false)) return false;
  if (grouping != nullptr) *grouping = drawn;
  return true;
}

/* The TYPE column of HSMMAP and HCMMAP: always a quoted identifier. */
static std::string quoted_type_column(MonitorRepository* repository) {
  // A quoted identifier keeps its letter case in standard SQL, so the word has to be written the
  // way the back end stores it. With a double quote as quote character this gives "type" for lower
  // case names and "TYPE" otherwise.
  std::string quote = repository->getIdentifierQuote().str();
  return quote + (repository->usesLowerCaseNames() ? "type" : "TYPE") + quote;
}

// The grouping is the number that insertHistoricMeta gave out, and deleteHistoricStandardMetricMap
// finds the rows by it again. A type without a text is refused with 1062 before any SQL runs.
bool MonitorRepository::insertHistoricStandardMetricMap(int grouping, int fieldIndex, const VqbString& name, int type,
                                                        int size) {
  VqbString typeText;
  if (!formatHistoricType(type, size, typeText)) {
    setMessage(1062);
    return false;
  }
  // Kept in a local string because add() gets only a pointer to the text, which has to live until
  // the statement has run.
  std::string columns = " (HGM_ID, FLDIDIX, FLDNAME, " + quoted_type_column(this) + ") VALUES (?,?,?,?)";
  return MrSqlText(this)
      .add("INSERT INTO ").table("HSMMAP").add(columns.c_str())
      .valueInt(grouping).valueInt(fieldIndex).valueText(text_of(name)).valueText(typeText.c_str())
      .execute(false);
}

// The counterpart of insertHistoricStandardMetricMap for rule results. The rule is the last
// parameter but the third value, between the column number and the output name.
bool MonitorRepository::insertHistoricCustomMetricMap(int grouping, int column, const VqbString& outputName, int type,
                                                      int size, int rule) {
  VqbString typeText;
  if (!formatHistoricType(type, size, typeText)) {
    setMessage(1062);
    return false;
  }
  std::string columns = " (HGM_ID, METFLDNUM, RU_ID,  OUTNAME, " + quoted_type_column(this) + ") VALUES (?,?,?,?,?)";
  return MrSqlText(this)
      .add("INSERT INTO ").table("HCMMAP").add(columns.c_str())
      .valueInt(grouping).valueInt(column).valueInt(rule).valueText(text_of(outputName)).valueText(typeText.c_str())
      .execute(false);
}

/* ======================================================================
** Deletes
*/

/* True when the group-by text names the field, whole or as one of its
** comma-separated pieces (blanks around them ignored, case too). */
static bool group_by_names(VqbString groupBy, const VqbString& field) {
  if (groupBy.isNull()) return false;
  // trim() changes the text in place, which is why the parameter is taken by value.
  groupBy.trim();
  // The whole text is tried first, so a field with a comma in its own name is found too; the split
  // below would cut that name apart.
  if (groupBy.equals(field, false)) return true;
  const std::string& text = groupBy.str();
  size_t begin = 0;
  // Walks from comma to comma. For the text "City, Zip" and the field zip, the first piece is City
  // and the second is Zip once its blank is trimmed, which matches without regard to case. The
  // last piece has no comma behind it and ends the search.
  for (;;) {
    size_t comma = text.find(',', begin);
    VqbString piece(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
    if (piece.trim().equals(field, false)) return true;
    if (comma == std::string::npos) return false;
    begin = comma + 1;
  }
}

// With force, the field's places in rules and sets and its input mappings go first and the field
// last, in one transaction. Without force only the MFLD row is deleted, after three searches found
// no use: in rules (1076), in field sets (1078) and in the group-by texts of group rules (1076
// again).
bool MonitorRepository::deleteField(const VqbString& name, bool force) {
  static const DeleteStep k_steps[] = {{"RUFIME", " WHERE FI_NAME = ?"},
                                       {"FIFSME", " WHERE FI_NAME = ?"},
                                       {"CMFMAP", " WHERE FI_NAME = ? AND CM_TYPE='I'"},
                                       {"MFLD", " WHERE FI_NAME = ?"}};
  if (force)
    return mr_in_transaction(this, [&] {
      // The 0 is a filler: with a name given, run_deletes does not use the id.
      return run_deletes(this, {k_steps[0], k_steps[1], k_steps[2], k_steps[3]}, 0, &name);
    });
  static const struct {
    const char* table;
    int message;
  } k_uses[] = {{"RUFIME", 1076}, {"FIFSME", 1078}};
  // A count that fails also returns false, so the field stays when its use cannot be determined.
  for (const auto& use : k_uses) {
    int count = 0;
    if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table(use.table).add(" WHERE FI_NAME = ?").valueText(text_of(name)).queryInt(&count))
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
  if (rules == nullptr) return false;
  int rc;
  while ((rc = rules->next()) == 1) {
    // Columns 2 and 4 of this listing are read as the rule's type and its group-by text. Rules of
    // another type are passed over, whatever their column 4 holds.
    if (!rules->getString(2).equals(VqbString("GROUP"), false)) continue;
    if (group_by_names(rules->getString(4), name)) {
      // This exit leaves from the middle of the loop and has to release the cursor itself.
      rules->release();
      setMessage(1076);
      return false;
    }
  }
  rules->release();
  if (rc != 0) {
    if (lastError_.isEmpty()) lastError_ = "The rules of the repository cannot be read.";
    return false;
  }
  return run_deletes(this, {k_steps[3]}, 0, &name);
}

// Removes the membership rows before the set; the fields themselves stay in MFLD.
bool MonitorRepository::deleteFieldSet(int fieldSet) {
  return mr_in_transaction(this, [&] {
    return run_deletes(this, {{"FIFSME", " WHERE FS_ID = "}, {"FLDSET", " WHERE FS_ID = "}}, fieldSet);
  });
}

// Only the memberships and the set go; the rules stay in RULE and in their tasks.
bool MonitorRepository::deleteRuleSet(int ruleSet) {
  return mr_in_transaction(this, [&] {
    return run_deletes(this, {{"RURSME", " WHERE RS_ID = "}, {"RULSET", " WHERE RS_ID = "}}, ruleSet);
  });
}

/* The count of rows of table whose column is the id, into *count. */
static bool count_of(MonitorRepository* repository, const char* table, const char* condition, int id, int* count) {
  // The condition has to end where the id is appended, as in a DeleteStep.
  return MrSqlText(repository).add("SELECT COUNT(*) FROM ").table(table).add(condition).id(id).queryInt(count);
}

// Without force a metric in use is kept: if three rows of RUCMME name it, the message is 1091 with
// the count 3, and rows in JTBLME give 1561 in the same way. With force neither table is counted.
// The metric's own row is the last to go.
bool MonitorRepository::deleteCustomMetric(int metric, bool force) {
  return mr_in_transaction(this, [&] {
    if (!force) {
      static const struct {
        const char* table;
        int message;
      } k_uses[] = {{"RUCMME", 1091}, {"JTBLME", 1561}};
      for (const auto& use : k_uses) {
        int count = 0;
        if (!count_of(this, use.table, " WHERE CM_ID = ", metric, &count)) return false;
        if (count > 0) {
          setMessage(use.message, count);
          return false;
        }
      }
    }
    return run_deletes(this,
                       {{"CMFMAP", " WHERE CM_ID = "}, {"RUCMME", " WHERE CM_ID = "},
                        {"CMFLD", " WHERE CM_ID = "}, {"CUSTM", " WHERE CM_ID = "}},
                       metric);
  });
}

// Without force, a rule that belongs to a task is refused with 1077. With force it is taken out of
// its tasks as well, along with its events there. Trigger counts and logged rows of past
// executions go in both cases. The two methods called at the end open no transaction, so their
// deletes are undone with the others.
bool MonitorRepository::deleteRule(int rule, bool force) {
  bool ok = mr_in_transaction(this, [&] {
    if (!force) {
      int count = 0;
      if (!count_of(this, "JBRUME", " WHERE RU_ID = ", rule, &count)) return false;
      if (count != 0) {
        setMessage(1077);
        return false;
      }
    }
    return run_deletes(this,
                       {{"RURSME", " WHERE RU_ID = "}, {"TRIG", " WHERE RU_ID = "}, {"ROWLOG", " WHERE RU_ID = "},
                        {"JBRUME", " WHERE RU_ID = "}, {"RULEVT", " WHERE RU_ID = "}, {"RUFIME", " WHERE RU_ID = "},
                        {"RULE", " WHERE RU_ID = "}},
                       rule) &&
           deleteRuleCustomMetrics(rule) && deleteRuleCustomMetricFieldMaps(rule);
  });
  // Stands outside the lambda because the transaction is still open inside it and could yet be
  // rolled back.
  if (ok) notify_changed(this, 1, "Rule", rule, VqbString(k_deleted_name));
  return ok;
}

// There is no force here: a task with executions is refused with 1088, and these have to be
// removed first through deleteExecution.
bool MonitorRepository::deleteTask(int task) {
  bool ok = mr_in_transaction(this, [&] {
    int count = 0;
    if (!count_of(this, "EXEC", " WHERE JB_ID = ", task, &count)) return false;
    if (count != 0) {
      setMessage(1088);
      return false;
    }
    return run_deletes(this, {{"JBRUME", " WHERE JB_ID = "}, {"RULEVT", " WHERE JB_ID = "}, {"MJOB", " WHERE JB_ID = "}},
                       task);
  });
  if (ok) notify_changed(this, 1, "Task", task, VqbString(k_deleted_name));
  return ok;
}

// A single statement, so unlike the longer chains it needs no transaction of its own.
bool MonitorRepository::deleteExecSource(int source) {
  return run_deletes(this, {{"EXSRC", " WHERE ES_ID = "}}, source);
}

bool MonitorRepository::deleteExecution(int execution) {
  // Fetched before anything is deleted; -1 means that the execution has no grouping and so no
  // history to remove.
  int grouping = findHistoricMetaOfExecution(execution);
  bool ok = mr_in_transaction(this, [&] {
    return run_deletes(this, {{"ROWLOG", " WHERE EX_ID = "}, {"TRIG", " WHERE EX_ID = "}, {"EXEC", " WHERE EX_ID = "}},
                       execution);
  });
  if (!ok) return false;
  if (grouping == -1) return true;
  // The three results are collected before they are joined, so a failure in one part does not keep
  // the next from running. A single && chain of the calls would stop at the first failure.
  bool meta = deleteHistoricMeta(grouping);
  bool standard = deleteHistoricStandardMetrics(grouping);
  bool custom = deleteHistoricCustomMetrics(grouping);
  return meta && standard && custom;
}

// Removes the HGMETA row alone. The maps and the metric tables of the grouping have methods of
// their own, which deleteExecution calls next.
bool MonitorRepository::deleteHistoricMeta(int grouping) {
  return run_deletes(this, {{"HGMETA", " WHERE HGM_ID = "}}, grouping);
}

// Takes the map rows only; deleteHistoricStandardMetrics goes on to the indexes and the table.
bool MonitorRepository::deleteHistoricStandardMetricMap(int grouping) {
  return run_deletes(this, {{"HSMMAP", " WHERE HGM_ID = "}}, grouping);
}

bool MonitorRepository::deleteHistoricCustomMetricMap(int grouping) {
  return run_deletes(this, {{"HCMMAP", " WHERE HGM_ID = "}}, grouping);
}

// Works in a fixed order: map rows, indexes, table. Each step runs only if the one before
// succeeded, so the indexes are dropped while their table still exists.
bool MonitorRepository::deleteHistoricStandardMetrics(int grouping) {
  return deleteHistoricStandardMetricMap(grouping) && dropStandardMetricIndexes(grouping) &&
         dropStandardMetricTable(grouping);
}

// The same order as for the standard metrics, applied to the map and table of the custom ones.
bool MonitorRepository::deleteHistoricCustomMetrics(int grouping) {
  return deleteHistoricCustomMetricMap(grouping) && dropCustomMetricIndexes(grouping) &&
         dropCustomMetricTable(grouping);
}

/* ======================================================================
** Dimensions, dashboards and thresholds through the resource manager
*/

RepositoryResourceManager* MonitorRepository::resourceManagerOrFail() {
  // The message is set in this one place, so a caller only has to test for null and return false.
  if (resourceManager_ == nullptr)
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 3, __FILE__, __LINE__);
  return resourceManager_;
}

/* The manager's answer, its text in error when it is false. */
static bool manager_answer(RepositoryResourceManager* manager, bool answer, VqbString& error) {
  // The manager's call is an argument of this function and has therefore run already when
  // getLastError is asked, so the text belongs to that call. After a success the old error text is
  // left alone.
  if (!answer) error = manager->getLastError();
  return answer;
}

/* False with 1211 when the listing of the name has a row (the manager
** matches names without regard to case), or when it cannot be had. */
static bool name_is_free(DmonCursor* listing, VqbString& error) {
  if (listing == nullptr) return false;
  int rc = listing->next();
  listing->release();
  if (rc == 1) error = vqb_get_message(MON_REPOS_COMPONENT, 1211, __FILE__, __LINE__);
  // Only an end without rows means that the name is free. A failed read refuses the name too, but
  // without the 1211 text.
  return rc == 0;
}

// The && chain sets the order: manager, free name, creation, each reached only if the one before
// held. The -1 stands in for the id when the listing is asked for by name.
bool MonitorRepository::insertDimension(const VqbString& name, const VqbString& description, const VqbString& user,
                                        const VqbString& uuid, int folder, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && name_is_free(listDimensionRows(-1, name), lastError_) &&
         manager_answer(manager, manager->createDimension(name, description, user, uuid, folder, id), lastError_);
}

// Follows the same chain as insertDimension. What is called a report group on this side is a
// dashboard to the manager.
bool MonitorRepository::insertReportGroup(const VqbString& name, const VqbString& description, int intervals,
                                          int hours, int threshold, const VqbDate& date, const VqbString& user,
                                          const VqbString& uuid, int folder, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && name_is_free(selectReportGroup(-1, name), lastError_) &&
         manager_answer(manager,
                        manager->createDashboard(name, description, intervals, hours, threshold, date.asDouble(),
                                                 user, uuid, folder, id),
                        lastError_);
}

// A member has no name to check. It is given by dashboard and dimension, the pair by which
// deleteReportGroupMember removes it.
bool MonitorRepository::insertReportGroupMember(int dashboard, int dimension, int threshold, const VqbReal& weight) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->createMember(dashboard, dimension, threshold, weight.value()), lastError_);
}

namespace {

/* The four parallel arrays the manager takes for a level list: bounds as
** reals, the integer bound plus 0.1 for an inclusive one. */
struct LevelArrays {
  // Entry i of each array belongs to level i. They grow together in fill(), so their lengths agree
  // once it has returned true.
  std::vector<VqbString> names;
  std::vector<double> lows, highs;
  std::vector<int> values;
  /* False when the memory cannot be had. */
  bool fill(const std::vector<ThresholdLevel>& levels) {
    try {
      for (const ThresholdLevel& level : levels) {
        names.push_back(level.name);
        // An inclusive low bound of 10 becomes 10.1, an exclusive one stays 10.0. The arrays have
        // no place for a flag, so the fraction carries it; it is not a shift of the bound.
        lows.push_back((double)level.low + (level.lowInclusive ? 0.1 : 0.0));
        highs.push_back((double)level.high + (level.highInclusive ? 0.1 : 0.0));
        values.push_back(level.value);
      }
    } catch (const std::bad_alloc&) {
      // The exception ends here and becomes an answer. The arrays may have different lengths by
      // then, so the callers return without using them.
      return false;
    }
    return true;
  }
};

}  // namespace

bool MonitorRepository::insertThreshold(const VqbString& name, const VqbString& description, const VqbString& user,
                                        const VqbString& uuid, int folder, std::vector<ThresholdLevel> levels, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  // The name is checked before the arrays are built, so a taken name costs no copying.
  if (manager == nullptr || !name_is_free(selectThreshold(-1, name), lastError_)) return false;
  LevelArrays arrays;
  if (!arrays.fill(levels)) {
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
    return false;
  }
  // The pointers from data() stay valid for the whole call because arrays lives to the end of the
  // method. With no levels the count is 0 and the pointers may be null.
  return manager_answer(manager,
                        manager->createThreshold(name, description, user, uuid, folder, (int)levels.size(),
                                                 arrays.names.data(), arrays.lows.data(), arrays.highs.data(),
                                                 arrays.values.data(), id),
                        lastError_);
}

// refuseInUse and reserved are handed on unread; what becomes of a dimension in use is decided by
// the manager.
bool MonitorRepository::deleteDimension(int dimension, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteDimension(dimension, refuseInUse, reserved), lastError_);
}

// Unlike deleteRule, this opens no transaction and tells no listener; the manager's answer is the
// whole result.
bool MonitorRepository::deleteReportGroup(int dashboard, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteDashboard(dashboard, refuseInUse, reserved), lastError_);
}

bool MonitorRepository::deleteReportGroupMember(int dashboard, int dimension) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && manager_answer(manager, manager->deleteMember(dashboard, dimension), lastError_);
}

// Passes the two flags on as deleteDimension does. The levels are not mentioned here, only the
// threshold they belong to.
bool MonitorRepository::deleteThreshold(int threshold, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteThreshold(threshold, refuseInUse, reserved), lastError_);
}

// Tests the pointer itself instead of calling resourceManagerOrFail, because a missing manager is
// reported as 497 here and not as message 3 of Monitor Exec.
bool MonitorRepository::checkResourceManager() {
  if (resourceManager_ == nullptr) {
    setMessage(497);
    return false;
  }
  return manager_answer(resourceManager_, resourceManager_->checkTables(), lastError_);
}

/* ---- updates: the name must be free of every other object of the kind */

template <class List>
bool MonitorRepository::resourceNameFree(List list, int id, const VqbString& name) {
  // The listing comes in as a callable, so one template serves the three kinds. It has to give the
  // id in column 0 and the name in column 1.
  DmonCursor* rows = list();
  if (rows == nullptr) return false;
  int rc;
  bool taken = false;
  // The object's own row does not count. When dimension 3 is renamed from Sales to SALES, the row
  // (3, Sales) is passed over, while a row (5, sales) makes the name taken, as case is ignored.
  while (!taken && (rc = rows->next()) == 1)
    taken = rows->getString(1).equals(name, false) && rows->getInt(0) != id;
  rows->release();
  if (taken) {
    setMessage(1211);
    return false;
  }
  // A taken name has returned above, so rc comes from a next() that gave no row: 0 for the end,
  // anything else for an error. A text that is already set is kept.
  if (rc != 0 && lastError_.isEmpty()) lastError_ = "The objects of the resource manager cannot be read.";
  return rc == 0;
}

// Uses resourceNameFree where insertDimension uses name_is_free: the dimension being updated has a
// row of its own, which must not block it from keeping its name.
bool MonitorRepository::updateDimension(int dimension, const VqbString& name, const VqbString& description,
                                        const VqbString& user, int folder) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         resourceNameFree([&] { return listDimensionRows(-1, name); }, dimension, name) &&
         manager_answer(manager, manager->updateDimension(dimension, name, description, user, folder), lastError_);
}

// The same chain as updateDimension, with the listing taken from selectReportGroup. No uuid is
// passed, so this call cannot change the one given at creation.
bool MonitorRepository::updateReportGroup(int dashboard, const VqbString& name, const VqbString& description,
                                          int intervals, int hours, int threshold, const VqbDate& date,
                                          const VqbString& user, int folder) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         resourceNameFree([&] { return selectReportGroup(-1, name); }, dashboard, name) &&
         manager_answer(manager,
                        manager->updateDashboard(dashboard, name, description, intervals, hours, threshold,
                                                 date.asDouble(), user, folder),
                        lastError_);
}

// Sends the complete level list and not the differences, so a caller has to pass the unchanged
// levels too.
bool MonitorRepository::updateThreshold(int threshold, const VqbString& name, const VqbString& description,
                                        const VqbString& user, int folder, const std::vector<ThresholdLevel>& levels) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  if (manager == nullptr || !resourceNameFree([&] { return selectThreshold(-1, name); }, threshold, name)) return false;
  LevelArrays arrays;
  if (!arrays.fill(levels)) {
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
    return false;
  }
  // The count is taken from levels and the pointers from arrays; the two agree because fill() has
  // returned true.
  return manager_answer(manager,
                        manager->updateThreshold(threshold, name, description, user, folder, (int)levels.size(),
                                                 arrays.names.data(), arrays.lows.data(), arrays.highs.data(),
                                                 arrays.values.data()),
                        lastError_);
}

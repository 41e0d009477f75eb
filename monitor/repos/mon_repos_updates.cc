/*
** The repository's updates: single-statement updates of one object row
** (run in whatever transaction the caller holds), the recording of an
** execution's trigger counts and result, and the rewrites of an object's
** lists, each one transaction of its own: a rewrite that fails rolls back
** and leaves every list as it was.
**
** Names. A field rename rewrites every reference whenever the two names
** differ in any character, letter case included: SQLite compares FI_NAME
** exactly, so a reference left in the old case would drop the field from
** the joins of the rules and sets that use it. The field names a rewrite
** checks against are read again before each list of names is written.
** Tested by mon_repos_updates_test.cc.
*/
#include <set>
#include <string>
#include <vector>

#include "mon_repos.h"
#include "mon_repos_sql.h"

// Changes objects that the monitoring repository already holds. A method builds its SQL with
// MrSqlText and answers false on failure; a refusal decided here also leaves its message for
// getLastError. The list methods share one pattern inside mr_in_transaction: old rows go, the new
// list is inserted, and a false returned from the lambda undoes the whole rewrite. Task events are
// checked against the rules stored for the task, so a new rule list has to be written before the
// events that refer to it.
#define MON_ADMIN_COMPONENT "Monitor Admin"

// Keeps null and empty apart: a null VqbString becomes a null pointer, an empty one stays an empty
// text.
static const char* text_of(const VqbString& s) { return s.isNull() ? nullptr : s.c_str(); }

/* ======================================================================
** Single-statement updates
*/

bool MonitorRepository::updateRule(int rule, const VqbString& name, const VqbString& type, const VqbString& expression,
                                   const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                                   const VqbString& comment, const VqbString& display) {
  int count = 0;
  // RU_ID <> leaves the edited rule out of the search. Saving rule 1 under the name it already has
  // counts 0 and goes on, while giving it the name of rule 2 counts 1 and is refused.
  if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_DESC=? and RU_ID <> ").id(rule)
           .valueText(text_of(name)).queryInt(&count))
    return false;
  if (count >= 1) {
    // lastError_ is set directly because 1385 belongs to the Monitor Admin messages, not to the
    // component whose numbers setMessage takes.
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 1385, __FILE__, __LINE__);
    return false;
  }
  // The value calls follow the order of the markers in SET. valueNow stands seventh, between user
  // and comment, and so lands in RU_EDDAT.
  return MrSqlText(this)
      .add("UPDATE ").table("RULE")
      .add(" SET RU_DESC = ?, RU_TYPE = ?, RU_EXPR = ?, RU_GROUP = ?, RU_META = ?, RU_USER=?, RU_EDDAT=?, "
           "RU_COMM=?, RU_DISP=? WHERE RU_ID = ").id(rule)
      .valueText(text_of(name)).valueText(text_of(type)).valueText(text_of(expression)).valueText(text_of(groupBy))
      .valueText(text_of(meta)).valueText(text_of(user)).valueNow().valueText(text_of(comment))
      .valueText(text_of(display))
      .execute(true);
}

// The number of changed rows is not looked at, so true tells nothing about whether a rule set with
// this id exists.
bool MonitorRepository::updateRuleSet(int ruleSet, const VqbString& name) {
  return MrSqlText(this).add("UPDATE ").table("RULSET").add(" SET RS_DESC = ? WHERE RS_ID = ?")
      .valueText(text_of(name)).valueInt(ruleSet).execute(false);
}

// Changes the name of the set alone. Its members are rows of FIFSME and are rewritten by
// replaceFieldSetMembers.
bool MonitorRepository::updateFieldSet(int fieldSet, const VqbString& name) {
  return MrSqlText(this).add("UPDATE ").table("FLDSET").add(" SET FS_DESC = ? WHERE FS_ID = ?")
      .valueText(text_of(name)).valueInt(fieldSet).execute(false);
}

// The four texts are overwritten together, so a caller that wants to change one has to pass the
// other three as they are. The metric's fields change through replaceCustomMetricFields.
bool MonitorRepository::updateCustomMetric(int metric, const VqbString& name, const VqbString& preExpression,
                                           const VqbString& expression, const VqbString& postExpression) {
  return MrSqlText(this)
      .add("UPDATE ").table("CUSTM").add(" SET CM_DESC=?, CM_PREXP=?, CM_EXP=?, CM_POSTXP=? WHERE CM_ID=?")
      .valueText(text_of(name)).valueText(text_of(preExpression)).valueText(text_of(expression))
      .valueText(text_of(postExpression)).valueInt(metric)
      .execute(true);
}

// The values follow the markers and not the parameters: description, time, user, name. Three of
// them are texts, so a wrong order would compile and fill the wrong columns.
bool MonitorRepository::updateExecSource(int source, const VqbString& description, const VqbString& name,
                                         const VqbString& user) {
  return MrSqlText(this)
      .add("UPDATE ").table("EXSRC").add(" SET ES_DESC = ?, ES_EDDAT =?, ES_EDUSR = ?, ES_NAME = ? WHERE ES_ID = ")
      .id(source)
      .valueText(text_of(description)).valueNow().valueText(text_of(user)).valueText(text_of(name))
      .execute(false);
}

// Fills in the outcome of a row that insertExecution made earlier. The row count is stored without
// a range check, so -1 arrives in EX_NROWS as -1.
bool MonitorRepository::updateExecution(int execution, const VqbString& result, int rows) {
  return MrSqlText(this).add("UPDATE ").table("EXEC").add(" SET EX_RESLT = ?, EX_NROWS=? WHERE EX_ID = ?")
      .valueText(text_of(result)).valueInt(rows).valueInt(execution).execute(false);
}

// Adds one row for each call and does not look for an earlier count of the same rule and
// execution.
bool MonitorRepository::insertTriggerCount(int execution, int rule, int count) {
  return MrSqlText(this).add("INSERT INTO ").table("TRIG").add(" (EX_ID, RU_ID, TR_CNT) VALUES (?,?,?)")
      .valueInt(execution).valueInt(rule).valueInt(count).execute(false);
}

// Takes input and output mappings alike, as the condition does not mention CM_TYPE. No transaction
// is opened here: deleteRule calls this as the last step of its own.
bool MonitorRepository::deleteRuleCustomMetricFieldMaps(int rule) {
  return MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE RU_ID = ").bindId(rule).execute(false);
}

// Unlinks the metrics from the rule; the metrics themselves stay in CUSTM. In deleteRule this runs
// just before the field mappings go, and a failure of that later step rolls this one back too.
bool MonitorRepository::deleteRuleCustomMetrics(int rule) {
  return MrSqlText(this).add("DELETE FROM ").table("RUCMME").add(" WHERE RU_ID = ").bindId(rule).execute(false);
}

/* ======================================================================
** Updates in a transaction
*/

bool MonitorRepository::updateTask(int task, const VqbString& name, const VqbString& code, const VqbString& user,
                                   const VqbString& comment, const VqbString& display) {
  // A null or empty code is refused before the transaction is opened, so this exit has nothing to
  // roll back.
  if (code.isNull() || code.isEmpty()) {
    setMessage(1086);
    return false;
  }
  return mr_in_transaction(this, [&] {
    /* Another task with the code: codes name tasks to their callers. */
    int count = 0;
    // As in updateRule, the object's own row is left out, so a second save with an unchanged code
    // passes.
    if (!MrSqlText(this).add("SELECT COUNT(*) FROM ").table("MJOB").add(" WHERE JB_CODE=? AND JB_ID <> ").id(task)
             .valueText(code.c_str()).queryInt(&count))
      return false;
    if (count >= 1) {
      setMessage(1085);
      return false;
    }
    // Only the editing user and date are replaced; the columns for the creator and the creation
    // date are not in the list and keep what insertTask wrote.
    return MrSqlText(this)
        .add("UPDATE ").table("MJOB")
        .add(" SET JB_DESC = ?, JB_CODE= ?, JB_EDDAT = ?, JB_EDUSR = ?, JB_COMM = ?, JB_DISP = ? WHERE JB_ID = ?")
        .valueText(text_of(name)).valueText(code.c_str()).valueNow().valueText(text_of(user))
        .valueText(text_of(comment)).valueText(text_of(display)).valueInt(task)
        .execute(false);
  });
}

// Moves the references to the new name first and the field's own row last. From City to CITY the
// names differ, so RUFIME, FIFSME and the input rows of CMFMAP are rewritten before MFLD. From Zip
// to Zip those three are skipped and only the description can change.
bool MonitorRepository::updateField(const VqbString& oldName, const VqbString& newName, const VqbString& description) {
  return mr_in_transaction(this, [&] {
    // The true asks for an exact comparison. One that ignored case would take City and CITY for
    // the same name and leave the references behind.
    if (!oldName.equals(newName, true)) {
      // The two arrays are read in parallel and the loop bound is written out as 3, so another
      // table needs an entry in both and a higher bound. The CMFMAP entry is limited to input
      // mappings; rows of type O keep the name they have.
      static const char* const k_renames[] = {" SET FI_NAME = ? WHERE FI_NAME = ?", " SET FI_NAME = ? WHERE FI_NAME = ?",
                                              " SET FI_NAME = ? WHERE FI_NAME = ? AND CM_TYPE='I'"};
      static const char* const k_tables[] = {"RUFIME", "FIFSME", "CMFMAP"};
      for (int i = 0; i < 3; i++)
        if (!MrSqlText(this).add("UPDATE ").table(k_tables[i]).add(k_renames[i])
                 .valueText(text_of(newName)).valueText(text_of(oldName)).execute(false))
          return false;
    }
    // Runs for an unchanged name too, as the description is written here. The row is still found
    // by its old name because no step before this one touches MFLD.
    return MrSqlText(this).add("UPDATE ").table("MFLD").add(" SET FI_NAME = ?, FI_DESC = ? WHERE FI_NAME = ?")
        .valueText(text_of(newName)).valueText(text_of(description)).valueText(text_of(oldName))
        .execute(false);
  });
}

/* ======================================================================
** List rewrites
*/

/* The count of rules of the id into *count; false when it fails. */
static bool rule_exists(MonitorRepository* repository, int rule, int* count) {
  // There are two answers to read: false means that the count could not be had, true with a count
  // of 0 that there is no such rule. The callers give the two cases different messages.
  return MrSqlText(repository).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_ID = ?").valueInt(rule)
      .queryInt(count);
}

// Clears the task's rows and inserts the list one rule at a time. With rules 1 and 99 where 99
// does not exist, rule 1 is already inserted when 99 counts 0; returning false undoes that insert
// together with the delete. An empty list leaves the task without rules.
bool MonitorRepository::replaceTaskRules(int task, const std::vector<TaskRule>& rules) {
  return mr_in_transaction(this, [&] {
    if (!MrSqlText(this).add("DELETE FROM ").table("JBRUME").add(" WHERE JB_ID = ").bindId(task).execute(false)) return false;
    for (const TaskRule& entry : rules) {
      int count = 0;
      if (!rule_exists(this, entry.rule, &count)) {
        setMessage(1082);
        return false;
      }
      if (count == 0) {
        setMessage(1084, entry.rule);
        return false;
      }
      // The rule comes before the task in the columns. Both are ints, so an exchange of the first
      // two values would compile.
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
  // A null cursor stands for a query that could not be opened, and there is nothing to release.
  if (cursor == nullptr) return false;
  int rc;
  while ((rc = cursor->next()) == 1) out.insert(read(cursor));
  cursor->release();
  // Fills the error only when it is empty, so a text that is already there survives.
  if (rc != 0 && error.isEmpty()) error = "The rows of the query cannot be read.";
  // next() gives 1 for a row and 0 at the end. Any other value is an error, and then the partly
  // filled set is not to be used.
  return rc == 0;
}

// Reads what the events may refer to, then replaces them. An event for rule 7 is refused with 1089
// when the task holds only rules 1 and 2, whether or not rule 7 exists. Codes are compared
// exactly, so email does not match EMAIL and gives 1090.
bool MonitorRepository::replaceTaskEvents(int task, const std::vector<TaskEvent>& events) {
  return mr_in_transaction(this, [&] {
    std::set<int> rules;
    std::set<std::string> codes;
    // The || also sets the order: the second query is opened only after the first cursor was read
    // to its end and released.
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
      // The null test stands first, so str() is asked only of a code that is there.
      if (entry.code.isNull() || codes.count(entry.code.str()) == 0) {
        setMessage(1090, entry.code.isNull() ? "" : entry.code.c_str());
        return false;
      }
      // EV_SEQ is the place in the list: the first event gets 0, the second 1. A refused entry
      // ends the method, so the stored numbers have no gaps.
      if (!MrSqlText(this).add("INSERT INTO ").table("RULEVT").add(" (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES (")
               .bindId(task).add(",?,?,?,?)")
               .valueInt(entry.rule).valueInt(position++).valueText(entry.code.c_str()).valueText(text_of(entry.data))
               .execute(true))
        return false;
    }
    // The edit date moves in the same transaction as the events, so a refused list leaves the old
    // date as well.
    return MrSqlText(this).add("UPDATE ").table("MJOB").add(" SET JB_EDDAT = ? WHERE JB_ID = ").bindId(task)
        .valueNow().execute(false);
  });
}

// Takes the same steps as replaceTaskRules, with 1083 for a rule that does not exist. A refusal
// comes after the old members were deleted and relies on the rollback to bring them back.
bool MonitorRepository::replaceRuleSetMembers(int ruleSet, const std::vector<int>& rules) {
  return mr_in_transaction(this, [&] {
    if (!MrSqlText(this).add("DELETE FROM ").table("RURSME").add(" WHERE RS_ID = ").bindId(ruleSet).execute(false)) return false;
    for (int rule : rules) {
      int count = 0;
      if (!rule_exists(this, rule, &count)) {
        setMessage(1082);
        return false;
      }
      if (count == 0) {
        setMessage(1083, rule);
        return false;
      }
      if (!MrSqlText(this).add("INSERT INTO ").table("RURSME").add(" (RU_ID, RS_ID) VALUES (?,?)")
               .valueInt(rule).valueInt(ruleSet).execute(false))
        return false;
    }
    return true;
  });
}

bool MonitorRepository::replaceFieldSetMembers(int fieldSet, const std::vector<VqbString>& fields) {
  return mr_in_transaction(this, [&] {
    if (!MrSqlText(this).add("DELETE FROM ").table("FIFSME").add(" WHERE FS_ID = ?").valueInt(fieldSet).execute(false))
      return false;
    for (const VqbString& field : fields) {
      bool known = false;
      // A false result means that the name could not be looked up; a false known means that there
      // is no such field, which gets 1079. Letter case counts: zip is refused where the field is
      // called Zip.
      if (!fieldKnown(field, &known)) return false;
      if (!known) {
        setMessage(1079, field.isNull() ? "" : field.c_str());
        return false;
      }
      if (!MrSqlText(this).add("INSERT INTO ").table("FIFSME").add(" (FS_ID, FI_NAME) VALUES (?,?)")
               .valueInt(fieldSet).valueText(field.c_str()).execute(false))
        return false;
    }
    return true;
  });
}

// Rewrites the field list and drops the input mappings that lost their field. With City and Zip
// mapped as inputs and a new list of Zip alone, the City mapping goes, the Zip mapping stays, and
// Zip moves from place 1 to place 0.
bool MonitorRepository::replaceRuleFields(int rule, const std::vector<VqbString>& fields) {
  return mr_in_transaction(this, [&] {
    if (!MrSqlText(this).add("DELETE FROM ").table("RUFIME").add(" WHERE RU_ID = ").bindId(rule).execute(false)) return false;
    /* The input mappings of fields that leave the rule go with them. */
    DmonCursor* inputs = MrSqlText(this).add("SELECT FI_NAME FROM ").table("CMFMAP").add(" WHERE RU_ID=").bindId(rule)
                             .add(" AND CM_TYPE='I'").open(false);
    // The loop below deletes from CMFMAP, the table this cursor reads, so the rows are cached
    // before the first delete.
    if (inputs == nullptr || !inputs->cacheRows()) {
      if (inputs != nullptr) inputs->release();
      setMessage(1080);
      return false;
    }
    int rc;
    bool ok = true;
    // Testing ok first means that no row is read after a failed delete. rc still holds 1 then,
    // which is why ok is examined before rc after the loop.
    while (ok && (rc = inputs->next()) == 1) {
      VqbString name = inputs->getString(0);
      bool kept = false;
      for (const VqbString& field : fields) kept = kept || field.equals(name, true);
      // The delete goes by field name and takes the rule's input mappings of that field together.
      // A second cached row with the same name finds nothing left to delete.
      if (!kept)
        ok = MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE RU_ID = ").bindId(rule)
                 .add(" AND FI_NAME = ? AND CM_TYPE='I'").valueText(text_of(name)).execute(false);
    }
    inputs->release();
    if (!ok) return false;
    if (rc != 0) {
      setMessage(1081);
      return false;
    }
    int position = 0;
    for (const VqbString& field : fields) {
      bool known = false;
      if (!fieldKnown(field, &known)) return false;
      if (!known) {
        setMessage(1079, field.isNull() ? "" : field.c_str());
        return false;
      }
      if (!MrSqlText(this).add("INSERT INTO ").table("RUFIME").add(" (RU_ID, FI_NAME, RF_SEQ) VALUES (?,?,?)")
               .valueInt(rule).valueText(field.c_str()).valueInt(position++).execute(false))
        return false;
    }
    return true;
  });
}

// Thins out the mappings first and then rewrites CMFLD. The mappings are read by metric alone, so
// those of different rules are covered. One survives only when name and kind both match: with (in,
// I) in the list, a mapping of (in, O) is deleted.
bool MonitorRepository::replaceCustomMetricFields(int metric, const std::vector<MetricField>& fields) {
  return mr_in_transaction(this, [&] {
    /* The rule mappings of a field (by name and kind) that leaves the
    ** metric go with it. */
    DmonCursor* maps = MrSqlText(this).add("SELECT CM_FLDNM, CM_TYPE FROM ").table("CMFMAP").add(" WHERE CM_ID=")
                           .id(metric).open(false);
    // Cached for the same reason as in replaceRuleFields: the loop deletes from the table it
    // reads.
    if (maps == nullptr || !maps->cacheRows()) {
      if (maps != nullptr) maps->release();
      setMessage(1092);
      return false;
    }
    int rc;
    bool ok = true;
    while (ok && (rc = maps->next()) == 1) {
      VqbString name = maps->getString(0), kind = maps->getString(1);
      bool kept = false;
      for (const MetricField& field : fields) kept = kept || (field.name.equals(name, true) && field.kind.equals(kind, true));
      if (!kept)
        ok = MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE CM_ID = ").id(metric)
                 .add(" AND CM_FLDNM = ? AND CM_TYPE = ?").valueText(text_of(name)).valueText(text_of(kind))
                 .execute(false);
    }
    maps->release();
    if (!ok) return false;
    if (rc != 0) {
      setMessage(1093);
      return false;
    }
    // CMFLD can be refilled from the list, while CMFMAP could not: the entries give a name and a
    // kind, but neither the rule nor the repository field of a mapping.
    if (!MrSqlText(this).add("DELETE FROM ").table("CMFLD").add(" WHERE CM_ID = ").bindId(metric).execute(false)) return false;
    for (const MetricField& field : fields)
      if (!MrSqlText(this).add("INSERT INTO ").table("CMFLD").add(" (CM_ID, CM_FLDNM, CM_TYPE) VALUES (").bindId(metric)
               .add(",?,?)").valueText(text_of(field.name)).valueText(text_of(field.kind)).execute(false))
        return false;
    return true;
  });
}

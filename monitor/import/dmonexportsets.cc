/*
** The copy of an export set in sets (dmonexportsets.h), over the common
** part of the copies in sets (dmonsetcopy.h). Its maps follow the item
** lists, in the order the items were added; its checks look at the rows of
** the set; the values it copies are the source's rows of the set, which
** are the items' loaded objects while the source has not changed since
** they were loaded. Tested by dmonexportsets_test.cc.
*/
#include "dmonexportsets.h"

#include <string>
#include <vector>

#include "dmonexportimpl.h"
#include "mon_object.h"

#define SRC MON_SETS_SOURCE

class MonExportSetCopy final : public MonSetCopy {
 public:
  explicit MonExportSetCopy(DmonExportImpl& exp)
      : MonSetCopy(exp.getSourceSession(), exp.getTargetSession()), exp_(exp) {}
  MonSetsResult go(VqbString& error, VqbString* why) { return run(error, why); }

 private:
  bool prepare() override;
  int writeSteps(VqbString& error) override;
  int stepCount() const override { return 7; }
  void committed(int stepsKept) override;

  /* Whether the set is one that copies in sets at all. */
  bool applies();
  template <class Item>
  static std::vector<int> idsOf(const MonExKindSet<Item>& set) {
    std::vector<int> ids;
    for (Item* item : set.items) ids.push_back(item->getSourceId());
    return ids;
  }
  template <class Item>
  static bool fresh(const MonExKindSet<Item>& set, bool replace) {
    for (Item* item : set.items)
      if (item->getNewId() != 0 || (replace && item->itemState().existingId != -1)) return false;
    return true;
  }
  bool mapFields();
  bool checkConflicts();
  bool mapEntries();
  /* Each copied item's new id and the export's map of a kind, from the
  ** kind's temporary map (source id, new id). */
  template <class Item>
  void keepIds(MonExKindSet<Item>& set, const char* sql);

  bool copyThresholds() { return copyThresholdRows(); }
  bool copyDimensions() { return copyDimensionRows(); }
  bool copyFields();
  bool copyMetrics() { return copyMetricRows(); }
  bool copyRules();
  bool copyTasks();
  bool copySources();

  DmonExportImpl& exp_;
  /* Fields of the target whose description the copy rewrites: name and
  ** the source's description. */
  std::vector<std::pair<VqbString, VqbString>> rewrites_;
};

bool MonExportSetCopy::applies() {
  bool replace = exp_.replaceExisting_;
  if (!exp_.groups_.items.empty()) return byObjects("a set with dashboards");
  if (!fresh(exp_.metrics_, replace) || !fresh(exp_.rules_, replace) || !fresh(exp_.tasks_, replace) ||
      !fresh(exp_.sources_, replace) || !fresh(exp_.thresholds_, replace) || !fresh(exp_.dimensions_, replace))
    return byObjects("a set copied before, or whose check found a like object");
  if (!exp_.sourceUnchanged()) return byObjects("a source changed since the set's objects were loaded");
  return true;
}

/* The fields in the order they were added, each with the source's
** description as its item loaded it; a name a new field refuses, and the
** target's fields whose description the copy rewrites (a field's save
** writes its description when it differs without regard to case). */
bool MonExportSetCopy::mapFields() {
  DmonAdmin* to = target_->getAdmin();
  if (to == nullptr) return byObjects("a side without its facade");
  MonOwned<MonitorRepositoryStatement> put(
      to_->prepare(VqbString("INSERT INTO temp.vqi_xfield (name, descr) VALUES (?,?)")));
  if (!put) return byObjects(sql_.error());
  std::vector<VqbString> descriptions;
  for (DmonFieldExImpl* item : exp_.fields_) {
    DmonField* loaded = item->object();
    VqbString name = loaded->getName(), trimmed = name;
    MonOwned<DmonField> made(to->createField());
    if (!made || !made->setName(name) || trimmed.trim().isEmpty()) return byObjects("a field name the target refuses");
    VqbDatavar description;
    if (!loaded->getDescription().isNull()) description = VqbDatavar::owning(loaded->getDescription().c_str());
    if (!put->bind(0, VqbDatavar::owning(name.c_str())) || !put->bind(1, description) || !put->execute())
      return byObjects(put->getLastError());
    descriptions.push_back(loaded->getDescription());
  }
  MonOwned<DmonCursor> there(
      sql_.open("SELECT F.id, T.FI_DESC, F.name FROM temp.vqi_xfield F JOIN main.MFLD T ON T.FI_NAME = F.name"));
  if (!there) return byObjects(sql_.error());
  int rc;
  while ((rc = there->next()) == 1) {
    const VqbString& wanted = descriptions[(size_t)there->getInt(0) - 1];
    if (wanted.compare(there->getString(1), false) != 0) rewrites_.push_back({there->getString(2), wanted});
  }
  return rc == 0 || byObjects("the target's fields cannot be read");
}

/* What the check of the target would find in conflict: a custom metric,
** rule or exec source of the name (a null name searched as the empty one),
** a task of the code it would take or, without a new code, of the name.
** And what a save would refuse: two rules or two task codes of one in the
** set. */
bool MonExportSetCopy::checkConflicts() {
  return passes("a custom metric the target has by name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_custm M JOIN " SRC "CUSTM A ON A.CM_ID = M.src"
                " JOIN main.CUSTM T ON T.CM_DESC = COALESCE(A.CM_DESC, ''))") &&
         passes("a rule the target has by name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_rule M JOIN " SRC "RULE A ON A.RU_ID = M.src"
                " JOIN main.RULE T ON T.RU_DESC = COALESCE(A.RU_DESC, ''))") &&
         passes("a rule name twice in the set",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_rule M JOIN " SRC "RULE A ON A.RU_ID = M.src"
                " WHERE A.RU_DESC IS NOT NULL GROUP BY A.RU_DESC HAVING COUNT(*) > 1)") &&
         passes("a task the target has by code",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_mjob M JOIN " SRC "MJOB A ON A.JB_ID = M.src"
                " JOIN main.MJOB T ON T.JB_CODE = COALESCE(M.u, A.JB_CODE, ''))") &&
         passes("a task the target has by name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_mjob M JOIN " SRC "MJOB A ON A.JB_ID = M.src"
                " JOIN main.MJOB T ON T.JB_DESC = COALESCE(A.JB_DESC, '') WHERE M.u IS NULL)") &&
         passes("a task code twice in the set",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_mjob M JOIN " SRC "MJOB A ON A.JB_ID = M.src"
                " WHERE COALESCE(M.u, A.JB_CODE) IS NOT NULL GROUP BY COALESCE(M.u, A.JB_CODE) HAVING COUNT(*) > 1)") &&
         passes("an exec source the target has by name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_exsrc M JOIN " SRC "EXSRC A ON A.ES_ID = M.src"
                " JOIN main.EXSRC T ON T.ES_NAME = COALESCE(A.ES_NAME, ''))") &&
         passes("a field of a rule that the copy does not bring",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_field F WHERE NOT EXISTS (SELECT 1 FROM temp.vqi_xfield X"
                " WHERE X.name = F.name) AND NOT EXISTS (SELECT 1 FROM main.MFLD T WHERE T.FI_NAME = F.name))");
}

/* A task's entries as its item loaded them (by the rule's name), each under
** its rule's new id with the new ids of its dimension and threshold and
** its own weight. An entry of a rule, threshold or dimension the set does
** not hold would take another id or fail with the items. */
bool MonExportSetCopy::mapEntries() {
  return prepared(sql_.run("INSERT INTO temp.vqi_entry (task_src, rule_src, task_dst, rule_dst, name, dimension,"
                           " threshold, weight) SELECT B.JB_ID, B.RU_ID, T.dst, R.dst, A.RU_DESC, D.dst, H.dst,"
                           " CASE WHEN typeof(B.WGHT) IN ('real', 'integer') THEN B.WGHT END"
                           " FROM temp.vqi_mjob T CROSS JOIN " SRC "JBRUME B CROSS JOIN " SRC "RULE A"
                           " LEFT JOIN temp.vqi_rule R ON R.src = B.RU_ID LEFT JOIN temp.vqi_dimens D"
                           " ON D.src = B.DIM_ID LEFT JOIN temp.vqi_thresh H ON H.src = B.THR_ID"
                           " WHERE B.JB_ID = T.src AND A.RU_ID = B.RU_ID ORDER BY T.dst, A.RU_DESC, B.rowid")) &&
         passes("a rule entry of a rule the set does not hold",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_entry WHERE rule_dst IS NULL)") &&
         passes("a rule entry of a threshold or dimension the set does not hold, or of no weight",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_entry WHERE dimension IS NULL OR threshold IS NULL"
                " OR weight IS NULL)");
}

bool MonExportSetCopy::prepare() {
  if (!applies() || !makeTables({{"vqi_xfield", "id INTEGER PRIMARY KEY, name TEXT, descr TEXT"}}) ||
      !checkTexts(true) || !mapCounterKind(MON_SETS_METRICS, idsOf(exp_.metrics_)) ||
      !mapCounterKind(MON_SETS_RULES, idsOf(exp_.rules_)) || !mapCounterKind(MON_SETS_TASKS, idsOf(exp_.tasks_)) ||
      !mapCounterKind(MON_SETS_SOURCES, idsOf(exp_.sources_)))
    return false;
  /* the new codes the caller gave */
  MonOwned<MonitorRepositoryStatement> code(to_->prepare(VqbString("UPDATE temp.vqi_mjob SET u = ? WHERE src = ?")));
  if (!code) return byObjects(sql_.error());
  for (DmonJobExImpl* item : exp_.tasks_.items) {
    VqbString given = item->getNewCode();
    if (given.isNull()) continue;
    if (!code->bind(0, VqbDatavar::owning(given.c_str())) || !code->bind(1, monSetInt(item->getSourceId())) ||
        !code->execute())
      return byObjects(code->getLastError());
  }
  /* the thresholds as new thresholds of the target take them, the
  ** dimensions as their items loaded them */
  for (DmonThresholdExImpl* item : exp_.thresholds_.items) {
    MonSetResource row;
    row.source = item->getSourceId();
    if (!takeThreshold(item->object(), &row)) return byObjects("a threshold level the target refuses");
    thresholds_.push_back(row);
  }
  for (DmonDimensionExImpl* item : exp_.dimensions_.items) {
    MonSetResource row;
    row.source = item->getSourceId();
    row.name = item->object()->getName();
    row.description = item->object()->getDescription();
    dimensions_.push_back(row);
  }
  return mapFields() && checkConflicts() && mapRuleLists() && mapResources() && mapEntries() && mapEvents();
}

/* ---- the steps ---- */

/* The target's fields keep their own but for the description, new ones
** come in the order the set holds them. */
bool MonExportSetCopy::copyFields() {
  if (!rewrites_.empty()) {
    MonOwned<MonitorRepositoryStatement> rewrite(
        to_->prepare(VqbString("UPDATE main.MFLD SET FI_DESC = ? WHERE FI_NAME = ?")));
    if (!rewrite) return false;
    for (const auto& field : rewrites_) {
      VqbDatavar description;
      if (!field.second.isNull()) description = VqbDatavar::owning(field.second.c_str());
      if (!rewrite->bind(0, description) || !rewrite->bind(1, VqbDatavar::owning(field.first.c_str())) ||
          !rewrite->execute())
        return false;
    }
  }
  return sql_.run("INSERT INTO main.MFLD (FI_NAME, FI_DESC) SELECT F.name, F.descr FROM temp.vqi_xfield F"
                  " WHERE NOT EXISTS (SELECT 1 FROM main.MFLD T WHERE T.FI_NAME = F.name) ORDER BY F.id");
}

/* A rule keeps its user (the system's when it has none, who is then its
** creator too), comment and display name. */
bool MonExportSetCopy::copyRules() {
  return sql_.run("INSERT INTO main.RULE (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT,"
                  " RU_EDDAT, RU_CRUSR, RU_UUID, FLDR_ID, RU_COMM, RU_DISP) SELECT M.dst, A.RU_DESC, A.RU_TYPE,"
                  " A.RU_EXPR, A.RU_GROUP, A.RU_META, COALESCE(A.RU_USER, ?1), ?2, ?2, COALESCE(A.RU_USER, ?1), "
                  MON_SETS_NEW_UUID("M.dst", "3", "4") ", 0, A.RU_COMM, A.RU_DISP FROM " SRC "RULE A"
                  " JOIN temp.vqi_rule M ON M.src = A.RU_ID ORDER BY M.dst",
                  {user_, now_, uuidsOf(MON_SETS_RULES), baseOf(MON_SETS_RULES)}) &&
         copyRuleLists() && advanceCounter(MON_SETS_RULES);
}

/* A task keeps its code (or takes the new one given), name, comment and
** display name; its users are the system's. */
bool MonExportSetCopy::copyTasks() {
  return sql_.run("INSERT INTO main.MJOB (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID,"
                  " JB_COMM, JB_DISP) SELECT M.dst, A.JB_DESC, CASE WHEN M.u IS NULL THEN A.JB_CODE ELSE M.u END,"
                  " ?1, ?1, ?2, ?2, 0, A.JB_COMM, A.JB_DISP FROM " SRC "MJOB A JOIN temp.vqi_mjob M"
                  " ON M.src = A.JB_ID ORDER BY M.dst",
                  {now_, user_}) &&
         copyEvents() && advanceCounter(MON_SETS_TASKS);
}

bool MonExportSetCopy::copySources() {
  return sql_.run("INSERT INTO main.EXSRC (ES_ID, ES_DESC, ES_NAME, ES_UUID, FLDR_ID, ES_CRDAT, ES_EDDAT, ES_CRUSR,"
                  " ES_EDUSR) SELECT M.dst, A.ES_DESC, A.ES_NAME, " MON_SETS_NEW_UUID("M.dst", "3", "4")
                  ", 0, ?1, ?1, ?2, ?2 FROM " SRC "EXSRC A JOIN temp.vqi_exsrc M ON M.src = A.ES_ID ORDER BY M.dst",
                  {now_, user_, uuidsOf(MON_SETS_SOURCES), baseOf(MON_SETS_SOURCES)}) &&
         advanceCounter(MON_SETS_SOURCES);
}

/* The kinds in the order of the items' copy; the first that fails ends
** the copy. The check of the target left every conflict list empty. */
int MonExportSetCopy::writeSteps(VqbString& error) {
  static bool (MonExportSetCopy::*const k_steps[])() = {
      &MonExportSetCopy::copyThresholds, &MonExportSetCopy::copyDimensions, &MonExportSetCopy::copyFields,
      &MonExportSetCopy::copyMetrics,    &MonExportSetCopy::copyRules,      &MonExportSetCopy::copyTasks,
      &MonExportSetCopy::copySources};
  exp_.metrics_.conflicts.clear();
  exp_.rules_.conflicts.clear();
  exp_.tasks_.conflicts.clear();
  exp_.sources_.conflicts.clear();
  exp_.thresholds_.conflicts.clear();
  exp_.dimensions_.conflicts.clear();
  exp_.groups_.conflicts.clear();
  int kept = 0;
  for (auto copy : k_steps) {
    if (!step(copy, error)) break;
    kept++;
  }
  return kept;
}

template <class Item>
void MonExportSetCopy::keepIds(MonExKindSet<Item>& set, const char* sql) {
  std::map<int, int> ids;
  readMap(sql, ids);
  for (Item* item : set.items) {
    int id = ids[item->getSourceId()];
    item->setNewId(id);
    item->itemState().error.setNull();
    set.newIds[item->getSourceId()] = id;
  }
}

void MonExportSetCopy::committed(int stepsKept) {
  notifyNewObjects(stepsKept >= 5, stepsKept >= 6);
  if (stepsKept >= 1) keepIds(exp_.thresholds_, "SELECT src, dst FROM temp.vqi_thresh");
  if (stepsKept >= 2) keepIds(exp_.dimensions_, "SELECT src, dst FROM temp.vqi_dimens");
  if (stepsKept >= 4) keepIds(exp_.metrics_, "SELECT src, dst FROM temp.vqi_custm");
  if (stepsKept >= 5) keepIds(exp_.rules_, "SELECT src, dst FROM temp.vqi_rule");
  if (stepsKept >= 6) keepIds(exp_.tasks_, "SELECT src, dst FROM temp.vqi_mjob");
  if (stepsKept >= 7) keepIds(exp_.sources_, "SELECT src, dst FROM temp.vqi_exsrc");
}

MonSetsResult monCopyExportInSets(DmonExportImpl& exp, VqbString& error, VqbString* why) {
  MonExportSetCopy copy(exp);
  return copy.go(error, why);
}

/*
** The repository import in sets (dmonimportsets.h): the whole source in
** the ten steps of the import, over the common part of the copies in sets
** (dmonsetcopy.h). Its maps follow the object path's lists of the whole
** source, each a kind's name then its id; its checks look at every row of
** the source, since every row is copied; a new task's entries take a new
** task's defaults. Tested by dmonimportsets_test.cc.
*/
#include "dmonimportsets.h"

#include <string>
#include <vector>

#include "mon_object.h"

#define SRC MON_SETS_SOURCE

namespace {

/* The id of every repository's built-in threshold, dimension and dashboard. */
const int k_builtin_id = 1;

/* A question whose answer 1 sends the run to the object path, and why. */
struct Check {
  const char* why;
  const char* sql;
};

const Check k_source_checks[] = {
    {"a field name the object path refuses (none, blank or over 32 bytes)",
     "SELECT EXISTS (SELECT 1 FROM " SRC "MFLD WHERE FI_NAME IS NULL OR length(CAST(FI_NAME AS BLOB)) > 32"
     " OR trim(FI_NAME, ' ' || char(9, 10, 13)) = '')"},
    {"two fields of one name",
     "SELECT EXISTS (SELECT 1 FROM " SRC "MFLD GROUP BY FI_NAME HAVING COUNT(*) > 1)"},
    {"a rule name used twice in the source",
     "SELECT EXISTS (SELECT 1 FROM " SRC "RULE WHERE RU_DESC IS NOT NULL GROUP BY RU_DESC HAVING COUNT(*) > 1)"},
    {"a rule name the target has",
     "SELECT EXISTS (SELECT 1 FROM " SRC "RULE A WHERE EXISTS (SELECT 1 FROM main.RULE T"
     " WHERE T.RU_DESC = A.RU_DESC))"},
};

/* The kinds with counters: the list order of each, and its source table. */
const struct {
  int kind;
  const char* map;
  const char* table;
  const char* idColumn;
  const char* orderKey;
} k_lists[] = {
    {MON_SETS_FIELD_SETS, "vqi_fldset", "FLDSET", "FS_ID", "FS_DESC"},
    {MON_SETS_METRICS, "vqi_custm", "CUSTM", "CM_ID", "CM_DESC"},
    {MON_SETS_RULES, "vqi_rule", "RULE", "RU_ID", "RU_DESC"},
    {MON_SETS_RULE_SETS, "vqi_rulset", "RULSET", "RS_ID", "RS_DESC"},
    {MON_SETS_TASKS, "vqi_mjob", "MJOB", "JB_ID", "JB_DESC"},
    {MON_SETS_SOURCES, "vqi_exsrc", "EXSRC", "ES_ID", "ES_NAME"},
};

/* The six built-in dimension names of every repository, compared exactly. */
bool isBuiltinDimension(const VqbString& name) {
  static const char* const names[] = {"Accuracy", "Consistency", "Structure", "Integrity", "Validity",
                                      "Completeness"};
  for (const char* builtin : names)
    if (name.equals(VqbString(builtin))) return true;
  return false;
}

/* The rows of a list of the source's facade, cached as the object path
** caches them, the built-in row of id 1 passed over: read fills a row
** from the cursor's current row and answers whether the object path copies
** it. */
template <class Read>
bool readResourceList(DmonCursor* listed, std::vector<MonSetResource>& rows, Read read) {
  MonOwned<DmonCursor> list(listed);
  if (!list || !list->cacheRows()) return false;
  while (list->next() == 1) {
    MonSetResource row;
    row.source = list->getInt(0);
    if (row.source != k_builtin_id && read(list.get(), row)) rows.push_back(row);
  }
  return true;
}

class SetImport final : public MonSetCopy {
 public:
  SetImport(DmonSessionImpl* source, DmonSessionImpl* target, DmonImportCallback* callback, bool tellNames,
            const MonImportIdMaps& maps)
      : MonSetCopy(source, target), maps_(maps), callback_(callback), tellNames_(tellNames) {}
  MonSetsResult go(VqbString& error, VqbString* why) { return run(error, why); }

 private:
  bool prepare() override;
  int writeSteps(VqbString& error) override;
  int stepCount() const override { return 10; }
  void committed(int stepsKept) override;
  bool readResources();

  void tell(VqbString name) { callback_->onMessage(name); }
  /* Tells the first column of every row of the query. */
  bool tellRows(const std::string& sql);
  void tellRows(const std::vector<MonSetResource>& rows) {
    if (tellNames_)
      for (const MonSetResource& row : rows) tell(row.name);
  }
  bool copyFields();
  bool copyFieldSets();
  bool copyMetrics();
  bool copyRules();
  bool copyRuleSets();
  bool copyTasks();
  bool copySources();
  bool copyThresholds();
  bool copyDimensions();
  bool copyDashboards();

  const MonImportIdMaps& maps_;
  DmonImportCallback* callback_;
  bool tellNames_;
};

bool SetImport::prepare() {
  if (!makeTables({})) return false;
  for (const Check& check : k_source_checks)
    if (!passes(check.why, check.sql)) return false;
  if (!checkTexts(false)) return false;
  for (const auto& list : k_lists) {
    std::string fill = std::string("INSERT INTO temp.") + list.map + " (src) SELECT " + list.idColumn + " FROM " SRC +
                       list.table + " ORDER BY " + list.orderKey + ", " + list.idColumn;
    if (!mapCounterKind(list.kind, fill)) return false;
  }
  /* a new task's code is a new UUID; its entries take the defaults of a
  ** new task's entries (dimension 1, threshold 1, weight 1) */
  return prepared(sql_.run("UPDATE temp.vqi_mjob SET u = " MON_SETS_NEW_UUID("dst", "1", "2"),
                           {uuidsOf(MON_SETS_TASKS), baseOf(MON_SETS_TASKS)})) &&
         passes("a new task code the target has",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_mjob M JOIN main.MJOB T ON T.JB_CODE = M.u)") &&
         mapRuleLists() &&
         prepared(sql_.run("INSERT INTO temp.vqi_entry (task_src, rule_src, task_dst, rule_dst, name, dimension,"
                           " threshold, weight) SELECT B.JB_ID, B.RU_ID, T.dst, R.dst, A.RU_DESC, 1, 1, 1.0"
                           " FROM temp.vqi_mjob T CROSS JOIN " SRC "JBRUME B CROSS JOIN " SRC "RULE A"
                           " CROSS JOIN temp.vqi_rule R WHERE B.JB_ID = T.src AND A.RU_ID = B.RU_ID AND R.src = B.RU_ID"
                           " ORDER BY T.dst, A.RU_DESC, B.rowid")) &&
         mapEvents() && readResources() && mapResources();
}

/* The thresholds as new thresholds of the target take them (a refused
** level is the object path's failure), the dimensions but the built-in
** ones, and the dashboards with their values read as the object path reads
** them, the date through the date of the base library. */
bool SetImport::readResources() {
  DmonAdmin* from = source_->getAdmin();
  if (from == nullptr) return byObjects("a side without its facade");
  bool refused = false;
  if (!readResourceList(from->listThresholds(-1), thresholds_, [&](DmonCursor*, MonSetResource& row) {
        MonOwned<DmonThreshold> source(from->getThreshold(row.source));
        if (source && takeThreshold(source.get(), &row)) return true;
        refused = true;
        return false;
      }))
    return byObjects("the thresholds of the source cannot be listed");
  if (refused) return byObjects("a threshold level the target refuses, or a threshold it cannot load or make");
  if (!readResourceList(from->listDimensions(-1), dimensions_, [](DmonCursor* list, MonSetResource& row) {
        row.name = list->getString(1);
        row.description = list->getString(2);
        return !isBuiltinDimension(row.name);
      }))
    return byObjects("the dimensions of the source cannot be listed");
  if (!readResourceList(from->listReportGroups(-1), dashboards_, [](DmonCursor* list, MonSetResource& row) {
        row.name = list->getString(1);
        row.description = list->getString(2);
        row.date = VqbDate(list->getDouble(6)).asDouble();
        row.hours = list->getInt(4);
        row.intervals = list->getInt(3);
        row.threshold = list->getInt(5);
        return true;
      }))
    return byObjects("the dashboards of the source cannot be listed");
  return true;
}

/* ---- the steps ---- */

bool SetImport::tellRows(const std::string& sql) {
  if (!tellNames_) return true;
  MonOwned<DmonCursor> rows(sql_.open(sql));
  if (!rows) return false;
  int rc;
  while ((rc = rows->next()) == 1) tell(rows->getString(0));
  return rc == 0;
}

/* A field the target has keeps its description, and is still told. */
bool SetImport::copyFields() {
  return tellRows("SELECT FI_NAME FROM " SRC "MFLD ORDER BY FI_NAME") &&
         sql_.run("INSERT INTO main.MFLD (FI_NAME, FI_DESC) SELECT A.FI_NAME, A.FI_DESC FROM " SRC "MFLD A"
                  " WHERE NOT EXISTS (SELECT 1 FROM main.MFLD B WHERE B.FI_NAME = A.FI_NAME) ORDER BY A.FI_NAME");
}

/* Members as the source lists them: those of a field the source has. */
bool SetImport::copyFieldSets() {
  return tellRows("SELECT A.FS_DESC FROM " SRC "FLDSET A JOIN temp.vqi_fldset M ON M.src = A.FS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.FLDSET (FS_ID, FS_DESC) SELECT M.dst, A.FS_DESC FROM " SRC "FLDSET A"
                  " JOIN temp.vqi_fldset M ON M.src = A.FS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.FIFSME (FS_ID, FI_NAME) SELECT M.dst, A.FI_NAME FROM " SRC "FIFSME B"
                  " JOIN " SRC "MFLD A ON A.FI_NAME = B.FI_NAME JOIN temp.vqi_fldset M ON M.src = B.FS_ID"
                  " ORDER BY M.dst, A.FI_NAME, B.rowid") &&
         advanceCounter(MON_SETS_FIELD_SETS);
}

bool SetImport::copyMetrics() {
  return tellRows("SELECT A.CM_DESC FROM " SRC "CUSTM A JOIN temp.vqi_custm M ON M.src = A.CM_ID ORDER BY M.dst") &&
         copyMetricRows();
}

/* A new rule's user is the system's, its comment and display name none. */
bool SetImport::copyRules() {
  return tellRows("SELECT A.RU_DESC FROM " SRC "RULE A JOIN temp.vqi_rule M ON M.src = A.RU_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RULE (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT,"
                  " RU_EDDAT, RU_CRUSR, RU_UUID, FLDR_ID, RU_COMM, RU_DISP) SELECT M.dst, A.RU_DESC, A.RU_TYPE,"
                  " A.RU_EXPR, A.RU_GROUP, A.RU_META, ?1, ?2, ?2, ?1, " MON_SETS_NEW_UUID("M.dst", "3", "4")
                  ", 0, NULL, NULL FROM " SRC "RULE A JOIN temp.vqi_rule M ON M.src = A.RU_ID ORDER BY M.dst",
                  {user_, now_, uuidsOf(MON_SETS_RULES), baseOf(MON_SETS_RULES)}) &&
         copyRuleLists() && advanceCounter(MON_SETS_RULES);
}

/* Members as the source lists them: rules the source has, all copied. */
bool SetImport::copyRuleSets() {
  return tellRows("SELECT A.RS_DESC FROM " SRC "RULSET A JOIN temp.vqi_rulset M ON M.src = A.RS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RULSET (RS_ID, RS_DESC) SELECT M.dst, A.RS_DESC FROM " SRC "RULSET A"
                  " JOIN temp.vqi_rulset M ON M.src = A.RS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RURSME (RU_ID, RS_ID) SELECT R.dst, M.dst FROM " SRC "RURSME B"
                  " JOIN " SRC "RULE A ON A.RU_ID = B.RU_ID JOIN temp.vqi_rulset M ON M.src = B.RS_ID"
                  " JOIN temp.vqi_rule R ON R.src = B.RU_ID ORDER BY M.dst, A.RU_DESC, B.rowid") &&
         advanceCounter(MON_SETS_RULE_SETS);
}

/* A new task's code is a new UUID, its users the system's. */
bool SetImport::copyTasks() {
  return tellRows("SELECT A.JB_DESC FROM " SRC "MJOB A JOIN temp.vqi_mjob M ON M.src = A.JB_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.MJOB (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID,"
                  " JB_COMM, JB_DISP) SELECT M.dst, A.JB_DESC, M.u, ?1, ?1, ?2, ?2, 0, NULL, NULL FROM " SRC "MJOB A"
                  " JOIN temp.vqi_mjob M ON M.src = A.JB_ID ORDER BY M.dst",
                  {now_, user_}) &&
         copyEvents() && advanceCounter(MON_SETS_TASKS);
}

bool SetImport::copySources() {
  return tellRows("SELECT A.ES_NAME FROM " SRC "EXSRC A JOIN temp.vqi_exsrc M ON M.src = A.ES_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.EXSRC (ES_ID, ES_DESC, ES_NAME, ES_UUID, FLDR_ID, ES_CRDAT, ES_EDDAT, ES_CRUSR,"
                  " ES_EDUSR) SELECT M.dst, A.ES_DESC, A.ES_NAME, " MON_SETS_NEW_UUID("M.dst", "3", "4")
                  ", 0, ?1, ?1, ?2, ?2 FROM " SRC "EXSRC A JOIN temp.vqi_exsrc M ON M.src = A.ES_ID ORDER BY M.dst",
                  {now_, user_, uuidsOf(MON_SETS_SOURCES), baseOf(MON_SETS_SOURCES)}) &&
         advanceCounter(MON_SETS_SOURCES);
}

bool SetImport::copyThresholds() {
  tellRows(thresholds_);
  return copyThresholdRows();
}

bool SetImport::copyDimensions() {
  tellRows(dimensions_);
  return copyDimensionRows();
}

bool SetImport::copyDashboards() {
  tellRows(dashboards_);
  return copyDashboardRows();
}

/* The ten steps in the order of the object path; the first that fails
** ends the run. */
int SetImport::writeSteps(VqbString& error) {
  static const struct {
    const char* text;
    bool (SetImport::*copy)();
  } k_steps[] = {
      {"Creating Fields", &SetImport::copyFields},           {"Creating Field Sets", &SetImport::copyFieldSets},
      {"Creating Custom Metrics", &SetImport::copyMetrics},  {"Creating Rules", &SetImport::copyRules},
      {"Creating Rule Sets", &SetImport::copyRuleSets},      {"Creating Tasks", &SetImport::copyTasks},
      {"Creating Exec Sources", &SetImport::copySources},    {"Creating Thresholds", &SetImport::copyThresholds},
      {"Creating Dimensions", &SetImport::copyDimensions},   {"Creating Dashboards", &SetImport::copyDashboards},
  };
  int kept = 0;
  for (const auto& s : k_steps) {
    VqbString text(s.text);
    callback_->onStep(text);
    if (!step(s.copy, error)) break;
    kept++;
  }
  return kept;
}

/* The maps of the kinds kept, as the object path leaves them, and the
** event manager's news of the rules and tasks kept. */
void SetImport::committed(int stepsKept) {
  notifyNewObjects(stepsKept >= 4, stepsKept >= 6);
  if (stepsKept >= 3) readMap("SELECT src, dst FROM temp.vqi_custm", *maps_.customMetrics);
  if (stepsKept >= 4) readMap("SELECT src, dst FROM temp.vqi_rule", *maps_.rules);
  if (stepsKept >= 8) readMap("SELECT src, dst FROM temp.vqi_thresh", *maps_.thresholds);
}

}  // namespace

MonSetsResult monImportInSets(DmonSessionImpl* source, DmonSessionImpl* target, DmonImportCallback* callback,
                              bool tellNames, const MonImportIdMaps& maps, VqbString& error, VqbString* why) {
  SetImport import(source, target, callback, tellNames, maps);
  return import.go(error, why);
}

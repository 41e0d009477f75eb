/*
** The repository import in sets (dmonimportsets.h). The work is one pass
** in three phases over the target's connection with the source attached:
** the maps of new ids, the lists within objects and the checks, inside
** the write transaction and before the first write, whose first "no" hands
** the run to the object path; then the ten steps, each a few INSERT ..
** SELECT statements in a savepoint; then the counters, the commit and the
** event manager's news.
**
** Orders. Every id the object path draws follows the order of its list:
** a kind's name, then its id (the object path's sort keeps the table's
** order for equal names, and the table's order is the id's). A map numbers
** its rows as they are inserted in that order (its dst, a rowid, after a
** placeholder under the counter's value). Within an object the object path
** numbers fields by name, uses of custom metrics by the metric's name,
** task entries by the rule's name and events by their place over the task:
** each list is a temporary table filled in that order, a row's number its
** place in its owner's run of rows. Equal keys in such an order would make
** the object path's numbering a matter of the plan of its query, so they
** are among the checks. Rows reach each table in the order the object path
** writes them, wherever a later read could see that order (the fields of a
** rule in its details, rules of equal names in a listing); a use's field
** map rows keep the source's order, which no read shows otherwise.
**
** Bounds. The maps and lists hold one row per source row in SQLite's
** temporary store, which spills to a file as the connection's cache fills;
** the C++ side holds 36 bytes of UUID per new object and the rows of the
** thresholds, dimensions and dashboards, which the object path holds one at
** a time.
** Tested by dmonimportsets_test.cc.
*/
#include "dmonimportsets.h"

#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dmonsides.h"
#include "mon_object.h"
#include "repoassets.h"

/* The schema name of the attached source. */
#define SRC "vqimport_src."

namespace {

/* The id of every repository's built-in threshold, dimension and dashboard. */
const int k_builtin_id = 1;
/* The level slots of a stored threshold. */
const int k_level_slots = 7;
/* The object kinds of the event manager's news of new objects. */
const char k_rule_kind[] = "Rule";
const char k_task_kind[] = "Task";

/* A value bound to a statement. */
VqbDatavar intValue(int64_t v) {
  VqbDatavar value;
  value.setInt(v);
  return value;
}
VqbDatavar realValue(double v) {
  VqbDatavar value;
  value.setReal(v);
  return value;
}
/* A text as the resource manager binds it: never null. */
VqbDatavar textValue(const VqbString& text) { return VqbDatavar::owning(text.c_str()); }

/* The statements of a run on the target repository. Every failure leaves
** the repository's text behind error. */
class TargetSql {
 public:
  explicit TargetSql(MonitorRepository* repository) : repository_(repository) {}
  /* Runs a statement; rows, when given, receives the count it changed. */
  bool run(const std::string& sql, const std::vector<VqbDatavar>& values = {}, int* rows = nullptr) {
    VqbString text(sql);
    error_.setNull();
    const VqbDatavar* v[4] = {};
    for (size_t i = 0; i < values.size() && i < 4; i++) v[i] = &values[i];
    switch (values.size()) {
      case 0: return repository_->execute(false, text, rows, 0);
      case 1: return repository_->execute(false, text, rows, 1, v[0]);
      case 2: return repository_->execute(false, text, rows, 2, v[0], v[1]);
      case 3: return repository_->execute(false, text, rows, 3, v[0], v[1], v[2]);
      case 4: return repository_->execute(false, text, rows, 4, v[0], v[1], v[2], v[3]);
      default: error_ = "A statement of the import takes at most four values."; return false;
    }
  }
  /* The first column of the first row as an int. */
  bool number(const std::string& sql, int64_t* out, const std::vector<VqbDatavar>& values = {}) {
    MonOwned<DmonCursor> rows(open(sql, values));
    if (!rows) return false;
    int rc = rows->next();
    if (rc != 1) {
      if (rc == 0) error_ = "The repository answered a count without a row.";
      return false;
    }
    VqbDatavar value = rows->getValue(0);
    *out = value.isNull() ? 0 : value.toInt64();
    return true;
  }
  DmonCursor* open(const std::string& sql, const std::vector<VqbDatavar>& values = {}) {
    VqbString text(sql);
    error_.setNull();
    switch (values.size()) {
      case 0: return repository_->openQuery(false, text, 0);
      case 1: return repository_->openQuery(false, text, 1, &values[0]);
      case 2: return repository_->openQuery(false, text, 2, &values[0], &values[1]);
      default: error_ = "A query of the import takes at most two values."; return nullptr;
    }
  }
  VqbString error() const {
    if (!error_.isNull()) return error_;
    VqbString text = repository_->getLastError();
    return text.isEmpty() ? VqbString("A statement of the import failed without a reason.") : text;
  }

 private:
  MonitorRepository* repository_;
  VqbString error_;
};

/* One kind whose ids come from the target's counter: the counter (also
** its table), the id column, the key of its list and the map's name. */
struct CounterKind {
  const char* table;
  const char* idColumn;
  const char* orderKey;
  const char* map;
  bool uuids; /* each new object gets a UUID of its own */
  /* Child tables of the kind's id whose rows the object path would find
  ** under a new id ("TABLE.COLUMN" pairs, none after the last). */
  const char* children[4];
};

enum { FIELD_SETS, METRICS, RULES, RULE_SETS, TASKS, SOURCES, COUNTER_KINDS };
const CounterKind k_counter_kinds[COUNTER_KINDS] = {
    {"FLDSET", "FS_ID", "FS_DESC", "vqi_fldset", false, {"FIFSME.FS_ID"}},
    {"CUSTM", "CM_ID", "CM_DESC", "vqi_custm", true, {"CMFLD.CM_ID", "CMFMAP.CM_ID"}},
    {"RULE", "RU_ID", "RU_DESC", "vqi_rule", true, {"RUFIME.RU_ID", "RUCMME.RU_ID", "CMFMAP.RU_ID"}},
    {"RULSET", "RS_ID", "RS_DESC", "vqi_rulset", false, {"RURSME.RS_ID"}},
    {"MJOB", "JB_ID", "JB_DESC", "vqi_mjob", true, {"JBRUME.JB_ID", "RULEVT.JB_ID"}},
    {"EXSRC", "ES_ID", "ES_NAME", "vqi_exsrc", true, {}},
};

/* The text columns a copy takes as they are, by table. The object path
** reads them as C texts: a blob or a NUL byte would read otherwise than
** SQL copies it, and so would a number in a column not declared TEXT.
** Names that only join (a rule's or a field set's field, an event's code)
** are taken from the row they join, whose texts are checked here. */
const struct {
  const char* table;
  const char* columns[6];
} k_text_columns[] = {
    {"MFLD", {"FI_NAME", "FI_DESC"}},
    {"FLDSET", {"FS_DESC"}},
    {"CUSTM", {"CM_DESC", "CM_PREXP", "CM_EXP", "CM_POSTXP"}},
    {"CMFLD", {"CM_FLDNM", "CM_TYPE"}},
    {"RULE", {"RU_DESC", "RU_TYPE", "RU_EXPR", "RU_GROUP", "RU_META"}},
    {"CMFMAP", {"CM_FLDNM", "CM_TYPE", "FI_NAME"}},
    {"RULSET", {"RS_DESC"}},
    {"MJOB", {"JB_DESC"}},
    {"RULEVT", {"EV_DATA"}},
    {"EVENT", {"EV_CODE"}},
    {"EXSRC", {"ES_DESC", "ES_NAME"}},
};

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
    {"a use of a custom metric whose place is no int",
     "SELECT EXISTS (SELECT 1 FROM " SRC "RUCMME WHERE typeof(RM_SEQ) <> 'integer'"
     " OR RM_SEQ NOT BETWEEN -2147483648 AND 2147483647)"},
    {"two event types of one code",
     "SELECT EXISTS (SELECT 1 FROM " SRC "EVENT GROUP BY EV_CODE HAVING COUNT(*) > 1)"},
    {"an event code the target does not know",
     "SELECT EXISTS (SELECT 1 FROM " SRC "JBRUME B JOIN " SRC "RULE A ON A.RU_ID = B.RU_ID"
     " JOIN " SRC "RULEVT V ON V.JB_ID = B.JB_ID AND V.RU_ID = B.RU_ID JOIN " SRC "EVENT D ON D.EV_CODE = V.EV_CODE"
     " WHERE NOT EXISTS (SELECT 1 FROM main.EVENT E WHERE E.EV_CODE = V.EV_CODE))"},
    {"a counter of the target that holds no int",
     "SELECT EXISTS (SELECT 1 FROM main.UCURID WHERE NI_KEY IN ('FLDSET','CUSTM','RULE','RULSET','MJOB','EXSRC')"
     " AND typeof(NI_VAL) <> 'integer')"},
};

/* One object of the resource manager's kinds, with what a copy writes of
** it. */
struct ResourceRow {
  int source;
  VqbString name, description;
  /* dashboards */
  int intervals = 0, hours = 0, threshold = 0;
  double date = 0.0;
  /* thresholds: the levels the target's threshold took */
  struct Level {
    VqbString name;
    int low, high, value;
    bool lowInclusive, highInclusive;
  };
  std::vector<Level> levels;
};

/* The six built-in dimension names of every repository, compared exactly. */
bool isBuiltinDimension(const VqbString& name) {
  static const char* const names[] = {"Accuracy", "Consistency", "Structure", "Integrity", "Validity",
                                      "Completeness"};
  for (const char* builtin : names)
    if (name.equals(VqbString(builtin))) return true;
  return false;
}

/* The UUID of the new object of id dst of a kind whose UUIDs are bound as
** one text at marker t and whose ids follow the value at marker b: a piece
** of the text, taken as a blob so that the piece is found without counting
** characters. */
#define NEW_UUID(dst, t, b) "CAST(substr(CAST(?" t " AS BLOB), (" dst " - ?" b ") * 36 - 35, 36) AS TEXT)"

/* The temporary tables of a run. Maps number their rows in the order of
** the object path's list: their dst, a rowid, is given in the order rows
** are inserted, after a placeholder row under the last id in use. */
const struct {
  const char* name;
  const char* columns;
} k_temp_tables[] = {
    {"vqi_fldset", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE"},
    {"vqi_custm", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE"},
    {"vqi_rule", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE"},
    {"vqi_rulset", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE"},
    {"vqi_mjob", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE, u TEXT"},
    {"vqi_exsrc", "dst INTEGER PRIMARY KEY, src INTEGER UNIQUE"},
    /* each use of a custom metric in a rule, in rule order and by the
    ** metric's name within a rule */
    {"vqi_use", "id INTEGER PRIMARY KEY, rule_src INTEGER, metric_src INTEGER, seq_src INTEGER,"
                " rule_dst INTEGER, metric_dst INTEGER, name TEXT"},
    /* each rule entry of a task, in task order and by the rule's name
    ** within a task */
    {"vqi_entry", "id INTEGER PRIMARY KEY, task_src INTEGER, rule_src INTEGER, task_dst INTEGER,"
                  " rule_dst INTEGER, name TEXT"},
    /* each field of a rule, in rule order and by name within a rule */
    {"vqi_field", "id INTEGER PRIMARY KEY, rule_dst INTEGER, name TEXT"},
    /* each event of a task, entry after entry, each entry's by place */
    {"vqi_event", "id INTEGER PRIMARY KEY, task_dst INTEGER, rule_dst INTEGER, entry INTEGER, place,"
                  " code TEXT, data TEXT"},
    /* the first row of each group of a list, by list: a row's place in
    ** its group is its id less its group's first */
    {"vqi_use_first", "grp INTEGER PRIMARY KEY, first INTEGER"},
    {"vqi_field_first", "grp INTEGER PRIMARY KEY, first INTEGER"},
    {"vqi_event_first", "grp INTEGER PRIMARY KEY, first INTEGER"},
    {"vqi_thresh", "src INTEGER PRIMARY KEY, rank INTEGER, name TEXT, descr TEXT, dst INTEGER, u TEXT"},
    {"vqi_level", "src INTEGER, pos INTEGER, name TEXT, low INTEGER, lowinc INTEGER, high INTEGER,"
                  " highinc INTEGER, val INTEGER"},
    {"vqi_dimens", "src INTEGER PRIMARY KEY, rank INTEGER, name TEXT, descr TEXT, dst INTEGER, u TEXT"},
    {"vqi_rptgrp", "src INTEGER PRIMARY KEY, rank INTEGER, name TEXT, descr TEXT, nint INTEGER, hours INTEGER,"
                   " thr INTEGER, gdate REAL, dst INTEGER, u TEXT"},
};

class SetImport {
 public:
  SetImport(DmonSessionImpl* source, DmonSessionImpl* target, DmonImportCallback* callback, bool tellNames,
            const MonImportIdMaps& maps)
      : maps_(maps),
        source_(source),
        target_(target),
        from_(source->getRepository()),
        to_(target->getRepository()),
        sql_(to_),
        callback_(callback),
        tellNames_(tellNames) {}

  MonImportSets run(VqbString& error, VqbString* why);

 private:
  /* A reason to take the object path: false with why_ set. */
  bool byObjects(const VqbString& reason) {
    why_ = reason;
    return false;
  }
  bool byObjects(const char* reason) { return byObjects(VqbString(reason)); }
  /* A statement of the preparing phase: its failure takes the object path. */
  bool prepared(bool ok) { return ok || byObjects(sql_.error()); }
  /* The answer of a check: true to go on. */
  bool passes(const char* why, const std::string& sql, const std::vector<VqbDatavar>& values = {}) {
    int64_t yes = 0;
    if (!sql_.number(sql, &yes, values)) return byObjects(sql_.error());
    return yes == 0 || byObjects(why);
  }

  bool prepare();
  bool checkTexts();
  bool mapCounterKind(int kind);
  /* Gives the rows of a map of the resource manager's kinds their UUIDs
  ** by rank. */
  bool giveUuids(const char* map, int64_t count);
  /* The lists within objects, each a temporary table in the object
  ** path's order: uses of custom metrics, task entries, rule fields and
  ** task events, with the checks of their orders. */
  bool mapLists();
  /* Finds the first row of each group (a run of one value of column group)
  ** of a list table into <table>_first, so that a row's place in its group
  ** is its id less its group's first. The list's rows are in order: a
  ** group's first row is the one whose previous row is of another group,
  ** one lookup per row; SQL's window functions would cost several times
  ** more here. */
  bool findGroups(const char* table, const char* group);
  bool readThresholds();
  bool readDimensions();
  bool readDashboards();
  bool mapResources();
  bool checkResourceNames(const char* map, const char* table, const char* nameColumn, const char* word);

  /* Runs the steps and commits those kept: true when all were. */
  bool writeSteps(VqbString& error);
  void tellStep(const char* text) {
    VqbString step(text);
    callback_->onStep(step);
  }
  void tell(VqbString name) { callback_->onMessage(name); }
  /* Tells the first column of every row of the query. */
  bool tellRows(const std::string& sql);
  void tellRows(const std::vector<ResourceRow>& rows) {
    if (tellNames_)
      for (const ResourceRow& row : rows) tell(row.name);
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
  /* The counter of a kind advanced past its new ids. */
  bool advanceCounter(int kind);
  void notifyNewObjects(int stepsKept);
  /* The maps of the kinds kept, as the object path leaves them. */
  void keepMaps(int stepsKept);
  void dropTables();

  const MonImportIdMaps& maps_;
  DmonSessionImpl* source_;
  DmonSessionImpl* target_;
  MonitorRepository* from_;
  MonitorRepository* to_;
  TargetSql sql_;
  DmonImportCallback* callback_;
  bool tellNames_;
  VqbString why_;
  VqbDatavar now_ = realValue(VqbDate::now().asDouble());
  VqbDatavar user_ = VqbDatavar::owning(getOsUserName().c_str());
  /* Per counter kind, in k_counter_kinds order: the counter's value before
  ** the run, whether it has a row, and the count of new ids. */
  struct Counter {
    int64_t base = 0;
    int count = 0;
    bool exists = false;
    VqbDatavar uuids; /* the new objects' UUIDs, 36 characters each */
  } counters_[COUNTER_KINDS];
  /* The UUIDs of a kind and its first id, the last two values of its
  ** insert (NEW_UUID). */
  VqbDatavar uuidsOf(int kind) const { return counters_[kind].uuids; }
  VqbDatavar baseOf(int kind) const { return intValue(counters_[kind].base); }
  std::vector<ResourceRow> thresholds_, dimensions_, dashboards_;
};

/* Every text column the copy takes: declared TEXT (so a number was stored
** as its text) and holding neither a blob nor a NUL byte. */
bool SetImport::checkTexts() {
  for (const auto& table : k_text_columns) {
    std::string names, odd;
    for (const char* column : table.columns) {
      if (column == nullptr) break;
      names += std::string(names.empty() ? "'" : ",'") + column + "'";
      odd += std::string(odd.empty() ? "" : " OR ") + "typeof(" + column + ") = 'blob' OR instr(" + column +
             ", char(0))";
    }
    std::string why = std::string("a text of ") + table.table + " that is not a plain text";
    if (!passes(why.c_str(), std::string("SELECT EXISTS (SELECT 1 FROM pragma_table_info('") + table.table +
                                 "', 'vqimport_src') WHERE name IN (" + names + ") AND upper(type) <> 'TEXT')") ||
        !passes(why.c_str(), std::string("SELECT EXISTS (SELECT 1 FROM " SRC) + table.table + " WHERE " + odd + ")"))
      return false;
  }
  return true;
}

bool SetImport::giveUuids(const char* map, int64_t count) {
  std::string uuids;
  if (count == 0) return true;
  if (!vqbGetUUIDs((size_t)count, &uuids)) return byObjects("the system gives no UUID");
  return prepared(sql_.run(std::string("UPDATE temp.") + map + " SET u = " NEW_UUID("rank", "1", "2"),
                           {VqbDatavar::owning(uuids.c_str()), intValue(0)}));
}

/* The new ids of a kind: the counter's value and the list's order. */
bool SetImport::mapCounterKind(int k) {
  const CounterKind& kind = k_counter_kinds[k];
  Counter& counter = counters_[k];
  VqbDatavar key = VqbDatavar::owning(kind.table);
  int64_t rows = 0;
  if (!prepared(sql_.number("SELECT COUNT(*) FROM main.UCURID WHERE NI_KEY = ?", &rows, {key})) ||
      !prepared(sql_.number("SELECT MAX(NI_VAL) FROM main.UCURID WHERE NI_KEY = ?", &counter.base, {key})))
    return false;
  counter.exists = rows > 0;
  if (counter.base < 0 || counter.base >= INT_MAX) return byObjects("a counter of the target out of range");
  std::string map = std::string("temp.") + kind.map;
  /* the placeholder under the counter's value numbers the rows after it */
  if (counter.base > 0 && !prepared(sql_.run("INSERT INTO " + map + " (dst) VALUES (?)", {intValue(counter.base)})))
    return false;
  std::string fill = "INSERT INTO " + map + " (src) SELECT " + kind.idColumn + " FROM " SRC + kind.table +
                     " ORDER BY " + kind.orderKey + ", " + kind.idColumn;
  if (!prepared(sql_.run(fill, {}, &counter.count)) ||
      !prepared(sql_.run("DELETE FROM " + map + " WHERE src IS NULL")))
    return false;
  if (counter.count == 0) return true;
  if (counter.base + counter.count > INT_MAX) return byObjects(VqbString().format("the ids of %s run out", kind.table));
  std::string uuids;
  if (kind.uuids && !vqbGetUUIDs((size_t)counter.count, &uuids)) return byObjects("the system gives no UUID");
  counter.uuids = VqbDatavar::owning(uuids.c_str());
  /* the tasks' UUIDs are their codes, which the checks and the news ask for */
  if (k == TASKS && !prepared(sql_.run("UPDATE temp.vqi_mjob SET u = " NEW_UUID("dst", "1", "2"),
                                       {counter.uuids, intValue(counter.base)})))
    return false;
  /* the target's rows under the new ids: the object path would fail on
  ** them or take them over */
  std::vector<VqbDatavar> range = {intValue(counter.base), intValue(counter.base + counter.count)};
  std::string taken = std::string("SELECT EXISTS (SELECT 1 FROM main.") + kind.table + " WHERE " + kind.idColumn +
                      " > ? AND " + kind.idColumn + " <= ?)";
  if (!passes("a row of the target under a new id", taken, range)) return false;
  for (const char* child : kind.children) {
    if (child == nullptr) break;
    std::string pair(child);
    std::string table = pair.substr(0, pair.find('.')), column = pair.substr(pair.find('.') + 1);
    if (!passes("a row of the target under a new id",
                "SELECT EXISTS (SELECT 1 FROM main." + table + " WHERE " + column + " > ? AND " + column + " <= ?)",
                range))
      return false;
  }
  return true;
}

/* The lists within objects as the object path lists them: uses of custom
** metrics by the metric's name, task entries by the rule's name, rule
** fields by name, events by place. Two uses or entries of one name, or two
** events of one place, would leave that order to the plan of the object
** path's query; two fields of one name are one field twice. */
bool SetImport::mapLists() {
  return prepared(sql_.run("INSERT INTO temp.vqi_use (rule_dst, rule_src, metric_src, seq_src, metric_dst, name)"
                           " SELECT R.dst, B.RU_ID, B.CM_ID, B.RM_SEQ, C.dst, A.CM_DESC FROM " SRC "RUCMME B"
                           " CROSS JOIN temp.vqi_rule R CROSS JOIN " SRC "CUSTM A CROSS JOIN temp.vqi_custm C"
                           " WHERE B.RU_ID = R.src AND A.CM_ID = B.CM_ID AND C.src = B.CM_ID"
                           " ORDER BY R.dst, A.CM_DESC, B.rowid")) &&
         passes("two uses in one rule of custom metrics of one name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_use A JOIN temp.vqi_use B ON B.id = A.id + 1"
                " WHERE B.rule_dst = A.rule_dst AND B.name IS A.name)") &&
         findGroups("vqi_use", "rule_dst") &&
         prepared(sql_.run("INSERT INTO temp.vqi_entry (task_src, rule_src, task_dst, rule_dst, name)"
                           " SELECT B.JB_ID, B.RU_ID, T.dst, R.dst, A.RU_DESC FROM temp.vqi_mjob T"
                           " CROSS JOIN " SRC "JBRUME B CROSS JOIN " SRC "RULE A CROSS JOIN temp.vqi_rule R"
                           " WHERE B.JB_ID = T.src AND A.RU_ID = B.RU_ID AND R.src = B.RU_ID"
                           " ORDER BY T.dst, A.RU_DESC, B.rowid")) &&
         passes("two rule entries of one task of one rule name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_entry A JOIN temp.vqi_entry B ON B.id = A.id + 1"
                " WHERE B.task_dst = A.task_dst AND B.name IS A.name)") &&
         prepared(sql_.run("CREATE UNIQUE INDEX temp.vqi_entry_key ON vqi_entry (task_src, rule_src)")) &&
         prepared(sql_.run("INSERT INTO temp.vqi_field (rule_dst, name) SELECT M.dst, A.FI_NAME FROM temp.vqi_rule M"
                           " CROSS JOIN " SRC "RUFIME B CROSS JOIN " SRC "MFLD A WHERE B.RU_ID = M.src"
                           " AND A.FI_NAME = B.FI_NAME ORDER BY M.dst, A.FI_NAME, B.rowid")) &&
         findGroups("vqi_field", "rule_dst") &&
         prepared(sql_.run("INSERT INTO temp.vqi_event (task_dst, rule_dst, entry, place, code, data)"
                           " SELECT E.task_dst, E.rule_dst, E.id, V.EV_SEQ, V.EV_CODE, V.EV_DATA FROM " SRC "RULEVT V"
                           " CROSS JOIN temp.vqi_entry E CROSS JOIN " SRC "EVENT D WHERE E.task_src = V.JB_ID"
                           " AND E.rule_src = V.RU_ID AND D.EV_CODE = V.EV_CODE ORDER BY E.id, V.EV_SEQ, V.rowid")) &&
         passes("two events of one rule of a task in one place",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_event A JOIN temp.vqi_event B ON B.id = A.id + 1"
                " WHERE B.entry = A.entry AND B.place IS A.place)") &&
         findGroups("vqi_event", "task_dst");
}

bool SetImport::findGroups(const char* table, const char* group) {
  std::string t = std::string("temp.") + table, g = group;
  return prepared(sql_.run("INSERT INTO " + t + "_first (grp, first) SELECT F." + g + ", F.id FROM " + t + " F LEFT JOIN " +
                           t + " P ON P.id = F.id - 1 WHERE P." + g + " IS NOT F." + g));
}

/* The rows of a list of the source's facade, cached as the object path
** caches them, the built-in row of id 1 passed over: read fills a row
** from the cursor's current row and answers whether the object path copies
** it. */
template <class Read>
bool readResourceList(DmonCursor* listed, std::vector<ResourceRow>& rows, Read read) {
  MonOwned<DmonCursor> list(listed);
  if (!list || !list->cacheRows()) return false;
  while (list->next() == 1) {
    ResourceRow row;
    row.source = list->getInt(0);
    if (row.source != k_builtin_id && read(list.get(), row)) rows.push_back(row);
  }
  return true;
}

/* Each source threshold as the object path would make it in the target: a
** new threshold of the target takes its name, description and levels,
** and a level it refuses is the object path's failure. */
bool SetImport::readThresholds() {
  DmonAdmin* from = source_->getAdmin();
  DmonAdmin* to = target_->getAdmin();
  if (from == nullptr || to == nullptr) return byObjects("a side without its facade");
  bool refused = false;
  bool listed = readResourceList(from->listThresholds(-1), thresholds_, [&](DmonCursor*, ResourceRow& row) {
    MonOwned<DmonThreshold> source(from->getThreshold(row.source));
    MonOwned<DmonThreshold> made(to->createThreshold());
    if (!source || !made) return !(refused = true);
    made->setName(source->getName());
    made->setDescription(source->getDescription());
    for (int i = 0; i < source->getLevelCount(); i++)
      if (!made->addLevel(source->getLevelName(i), source->getLevelLow(i), source->getLevelLowInclusive(i),
                          source->getLevelHigh(i), source->getLevelHighInclusive(i), source->getLevelValue(i)))
        return !(refused = true);
    if (made->getLevelCount() > k_level_slots) return !(refused = true);
    row.name = made->getName();
    row.description = made->getDescription();
    for (int i = 0; i < made->getLevelCount(); i++)
      row.levels.push_back({made->getLevelName(i), made->getLevelLow(i), made->getLevelHigh(i),
                            made->getLevelValue(i), made->getLevelLowInclusive(i), made->getLevelHighInclusive(i)});
    return true;
  });
  if (!listed) return byObjects("the thresholds of the source cannot be listed");
  return !refused || byObjects("a threshold level the target refuses, or a threshold it cannot load or make");
}

/* The dimensions the object path copies: neither the built-in one nor one
** of the six built-in names. */
bool SetImport::readDimensions() {
  return readResourceList(source_->getAdmin()->listDimensions(-1), dimensions_,
                          [](DmonCursor* list, ResourceRow& row) {
                            row.name = list->getString(1);
                            row.description = list->getString(2);
                            return !isBuiltinDimension(row.name);
                          }) ||
         byObjects("the dimensions of the source cannot be listed");
}

/* The dashboards with their values read as the object path reads them,
** the date through the date of the base library. */
bool SetImport::readDashboards() {
  return readResourceList(source_->getAdmin()->listReportGroups(-1), dashboards_,
                          [](DmonCursor* list, ResourceRow& row) {
                            row.name = list->getString(1);
                            row.description = list->getString(2);
                            row.date = VqbDate(list->getDouble(6)).asDouble();
                            row.hours = list->getInt(4);
                            row.intervals = list->getInt(3);
                            row.threshold = list->getInt(5);
                            return true;
                          }) ||
         byObjects("the dashboards of the source cannot be listed");
}

/* A kind of the resource manager refuses an empty name and one that
** another object of the kind has without regard to case (its UPPER). */
bool SetImport::checkResourceNames(const char* map, const char* table, const char* nameColumn, const char* word) {
  std::string m = std::string("temp.") + map;
  std::string why = std::string("a ") + word + " name the target refuses";
  return passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " WHERE name = '')") &&
         passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " N JOIN main." + table + " T ON UPPER(T." +
                                 nameColumn + ") = UPPER(N.name))") &&
         passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " GROUP BY UPPER(name) HAVING COUNT(*) > 1)");
}

/* The rows of the three small kinds into their maps, numbered after the
** target's largest id of the kind as the resource manager numbers them. */
bool SetImport::mapResources() {
  if (!readThresholds() || !readDimensions() || !readDashboards()) return false;
  MonOwned<MonitorRepositoryStatement> put(
      to_->prepare(VqbString("INSERT INTO temp.vqi_thresh (src, rank, name, descr) VALUES (?,?,?,?)")));
  MonOwned<MonitorRepositoryStatement> level(
      to_->prepare(VqbString("INSERT INTO temp.vqi_level (src, pos, name, low, lowinc, high, highinc, val)"
                             " VALUES (?,?,?,?,?,?,?,?)")));
  if (!put || !level) return byObjects(sql_.error());
  auto failed = [&](MonitorRepositoryStatement* s) { return byObjects(s->getLastError()); };
  for (size_t r = 0; r < thresholds_.size(); r++) {
    const ResourceRow& row = thresholds_[r];
    if (!put->bind(0, intValue(row.source)) || !put->bind(1, intValue((int64_t)r + 1)) ||
        !put->bind(2, textValue(row.name)) || !put->bind(3, textValue(row.description)) || !put->execute())
      return failed(put.get());
    for (size_t l = 0; l < row.levels.size(); l++) {
      const ResourceRow::Level& v = row.levels[l];
      if (!level->bind(0, intValue(row.source)) || !level->bind(1, intValue((int64_t)l + 1)) ||
          !level->bind(2, textValue(v.name)) || !level->bind(3, intValue(v.low)) ||
          !level->bind(4, intValue(v.lowInclusive)) || !level->bind(5, intValue(v.high)) ||
          !level->bind(6, intValue(v.highInclusive)) || !level->bind(7, intValue(v.value)) || !level->execute())
        return failed(level.get());
    }
  }
  MonOwned<MonitorRepositoryStatement> dimension(
      to_->prepare(VqbString("INSERT INTO temp.vqi_dimens (src, rank, name, descr) VALUES (?,?,?,?)")));
  if (!dimension) return byObjects(sql_.error());
  for (size_t r = 0; r < dimensions_.size(); r++) {
    const ResourceRow& row = dimensions_[r];
    if (!dimension->bind(0, intValue(row.source)) || !dimension->bind(1, intValue((int64_t)r + 1)) ||
        !dimension->bind(2, textValue(row.name)) || !dimension->bind(3, textValue(row.description)) ||
        !dimension->execute())
      return failed(dimension.get());
  }
  MonOwned<MonitorRepositoryStatement> group(
      to_->prepare(VqbString("INSERT INTO temp.vqi_rptgrp (src, rank, name, descr, nint, hours, thr, gdate)"
                             " VALUES (?,?,?,?,?,?,?,?)")));
  if (!group) return byObjects(sql_.error());
  for (size_t r = 0; r < dashboards_.size(); r++) {
    const ResourceRow& row = dashboards_[r];
    if (!group->bind(0, intValue(row.source)) || !group->bind(1, intValue((int64_t)r + 1)) ||
        !group->bind(2, textValue(row.name)) || !group->bind(3, textValue(row.description)) ||
        !group->bind(4, intValue(row.intervals)) || !group->bind(5, intValue(row.hours)) ||
        !group->bind(6, intValue(row.threshold)) || !group->bind(7, realValue(row.date)) || !group->execute())
      return failed(group.get());
  }
  static const struct {
    const char* map;
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* word;
    std::vector<ResourceRow> SetImport::*rows;
  } k_kinds[] = {{"vqi_thresh", "THRESH", "THR_ID", "THR_NAME", "threshold", &SetImport::thresholds_},
                 {"vqi_dimens", "DIMENS", "DIM_ID", "DIM_NAME", "dimension", &SetImport::dimensions_},
                 {"vqi_rptgrp", "RPTGRP", "GRP_ID", "GRP_NAME", "dashboard", &SetImport::dashboards_}};
  for (const auto& kind : k_kinds) {
    std::string m = std::string("temp.") + kind.map;
    if (!checkResourceNames(kind.map, kind.table, kind.nameColumn, kind.word) ||
        !passes("the ids of the resource manager run out",
                "SELECT (SELECT COALESCE(MAX(" + std::string(kind.idColumn) + "), 0) FROM main." + kind.table +
                    ") + (SELECT COUNT(*) FROM " + m + ") > 2147483647") ||
        !prepared(sql_.run("UPDATE " + m + " SET dst = rank + (SELECT COALESCE(MAX(" + kind.idColumn +
                           "), 0) FROM main." + kind.table + ")")) ||
        !giveUuids(kind.map, (int64_t)(this->*kind.rows).size()))
      return false;
  }
  /* members the manager would refuse as present already, and dashboards
  ** that cannot be made without threshold 1 or would take a threshold 0 */
  return passes("a member of the target under a new dimension or dashboard",
                "SELECT EXISTS (SELECT 1 FROM main.RGMEMB WHERE DIM_ID > (SELECT COALESCE(MAX(DIM_ID), 0) FROM"
                " main.DIMENS) OR GRP_ID > (SELECT COALESCE(MAX(GRP_ID), 0) FROM main.RPTGRP))") &&
         passes("a dashboard the target cannot make",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_rptgrp) AND (NOT EXISTS (SELECT 1 FROM main.THRESH WHERE"
                " THR_ID = 1) OR EXISTS (SELECT 1 FROM main.THRESH WHERE THR_ID = 0))");
}

bool SetImport::prepare() {
  for (const auto& table : k_temp_tables)
    if (!prepared(sql_.run(std::string("CREATE TEMP TABLE ") + table.name + " (" + table.columns + ")"))) return false;
  for (const Check& check : k_source_checks)
    if (!passes(check.why, check.sql)) return false;
  if (!checkTexts()) return false;
  for (int kind = 0; kind < COUNTER_KINDS; kind++)
    if (!mapCounterKind(kind)) return false;
  return passes("a new task code the target has",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_mjob M JOIN main.MJOB T ON T.JB_CODE = M.u)") &&
         mapLists() && mapResources();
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

bool SetImport::advanceCounter(int k) {
  const CounterKind& kind = k_counter_kinds[k];
  const Counter& counter = counters_[k];
  if (counter.count == 0) return true;
  VqbDatavar last = intValue(counter.base + counter.count), key = VqbDatavar::owning(kind.table);
  if (!counter.exists) return sql_.run("INSERT INTO main.UCURID (NI_KEY, NI_VAL) VALUES (?,?)", {key, last});
  return sql_.run("UPDATE main.UCURID SET NI_VAL = ?1 WHERE NI_KEY = ?2 AND NI_VAL < ?1", {last, key});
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
         advanceCounter(FIELD_SETS);
}

/* A metric's inputs, then its outputs; fields of another kind stay behind. */
bool SetImport::copyMetrics() {
  return tellRows("SELECT A.CM_DESC FROM " SRC "CUSTM A JOIN temp.vqi_custm M ON M.src = A.CM_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.CUSTM (CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID)"
                  " SELECT M.dst, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, " NEW_UUID("M.dst", "1", "2") " FROM "
                  SRC "CUSTM A JOIN temp.vqi_custm M ON M.src = A.CM_ID ORDER BY M.dst",
                  {uuidsOf(METRICS), baseOf(METRICS)}) &&
         sql_.run("INSERT INTO main.CMFLD (CM_ID, CM_FLDNM, CM_TYPE) SELECT M.dst, F.CM_FLDNM,"
                  " CASE WHEN F.CM_TYPE IN ('I','i') THEN 'I' ELSE 'O' END FROM " SRC "CMFLD F"
                  " JOIN temp.vqi_custm M ON M.src = F.CM_ID WHERE F.CM_TYPE IN ('I','i','O','o')"
                  " ORDER BY M.dst, CASE WHEN F.CM_TYPE IN ('I','i') THEN 0 ELSE 1 END, F.CM_FLDNM, F.rowid") &&
         advanceCounter(METRICS);
}

/* A rule's fields numbered by name (vqi_field), its uses of custom metrics (vqi_use)
** under the metric's new id, each with the field map of its own place; a
** map row of type "i" in either case is an input. */
bool SetImport::copyRules() {
  return tellRows("SELECT A.RU_DESC FROM " SRC "RULE A JOIN temp.vqi_rule M ON M.src = A.RU_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RULE (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT,"
                  " RU_EDDAT, RU_CRUSR, RU_UUID, FLDR_ID, RU_COMM, RU_DISP) SELECT M.dst, A.RU_DESC, A.RU_TYPE,"
                  " A.RU_EXPR, A.RU_GROUP, A.RU_META, ?1, ?2, ?2, ?1, " NEW_UUID("M.dst", "3", "4") ", 0, NULL, NULL"
                  " FROM " SRC "RULE A JOIN temp.vqi_rule M ON M.src = A.RU_ID ORDER BY M.dst",
                  {user_, now_, uuidsOf(RULES), baseOf(RULES)}) &&
         sql_.run("INSERT INTO main.RUFIME (RU_ID, FI_NAME, RF_SEQ) SELECT F.rule_dst, F.name, F.id - G.first"
                  " FROM temp.vqi_field F JOIN temp.vqi_field_first G ON G.grp = F.rule_dst ORDER BY F.id") &&
         sql_.run("INSERT INTO main.RUCMME (RU_ID, CM_ID, RM_SEQ) SELECT U.rule_dst, U.metric_dst, U.id - G.first"
                  " FROM temp.vqi_use U JOIN temp.vqi_use_first G ON G.grp = U.rule_dst ORDER BY U.id") &&
         /* a use's map rows in the source's order: read by the metric's
         ** field name, equal names keep it */
         sql_.run("INSERT INTO main.CMFMAP (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME)"
                  " SELECT U.metric_dst, U.rule_dst, U.id - G.first, F.CM_FLDNM,"
                  " CASE WHEN F.CM_TYPE IN ('I','i') THEN 'I' ELSE 'O' END, F.FI_NAME FROM temp.vqi_use U"
                  " CROSS JOIN temp.vqi_use_first G CROSS JOIN " SRC "CMFMAP F WHERE G.grp = U.rule_dst"
                  " AND F.RU_ID = U.rule_src AND F.CM_ID = U.metric_src AND F.RM_SEQ = U.seq_src"
                  " ORDER BY U.id, F.rowid") &&
         advanceCounter(RULES);
}

/* Members as the source lists them: rules the source has, all copied. */
bool SetImport::copyRuleSets() {
  return tellRows("SELECT A.RS_DESC FROM " SRC "RULSET A JOIN temp.vqi_rulset M ON M.src = A.RS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RULSET (RS_ID, RS_DESC) SELECT M.dst, A.RS_DESC FROM " SRC "RULSET A"
                  " JOIN temp.vqi_rulset M ON M.src = A.RS_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.RURSME (RU_ID, RS_ID) SELECT R.dst, M.dst FROM " SRC "RURSME B"
                  " JOIN " SRC "RULE A ON A.RU_ID = B.RU_ID JOIN temp.vqi_rulset M ON M.src = B.RS_ID"
                  " JOIN temp.vqi_rule R ON R.src = B.RU_ID ORDER BY M.dst, A.RU_DESC, B.rowid") &&
         advanceCounter(RULE_SETS);
}

/* A task's rules (vqi_entry) with a new task's defaults (dimension 1,
** threshold 1, weight 1), and its events (vqi_event) numbered over the
** whole task, entry after entry, each entry's in its own order. */
bool SetImport::copyTasks() {
  return tellRows("SELECT A.JB_DESC FROM " SRC "MJOB A JOIN temp.vqi_mjob M ON M.src = A.JB_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.MJOB (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT, JB_CRUSR, JB_EDUSR, FLDR_ID,"
                  " JB_COMM, JB_DISP) SELECT M.dst, A.JB_DESC, M.u, ?1, ?1, ?2, ?2, 0, NULL, NULL FROM " SRC "MJOB A"
                  " JOIN temp.vqi_mjob M ON M.src = A.JB_ID ORDER BY M.dst",
                  {now_, user_}) &&
         sql_.run("INSERT INTO main.JBRUME (RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) SELECT rule_dst, task_dst, 1, 1, 1.0"
                  " FROM temp.vqi_entry ORDER BY id") &&
         sql_.run("INSERT INTO main.RULEVT (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) SELECT E.task_dst, E.rule_dst,"
                  " E.id - G.first, E.code, E.data FROM temp.vqi_event E JOIN temp.vqi_event_first G"
                  " ON G.grp = E.task_dst ORDER BY E.id") &&
         advanceCounter(TASKS);
}

bool SetImport::copySources() {
  return tellRows("SELECT A.ES_NAME FROM " SRC "EXSRC A JOIN temp.vqi_exsrc M ON M.src = A.ES_ID ORDER BY M.dst") &&
         sql_.run("INSERT INTO main.EXSRC (ES_ID, ES_DESC, ES_NAME, ES_UUID, FLDR_ID, ES_CRDAT, ES_EDDAT, ES_CRUSR,"
                  " ES_EDUSR) SELECT M.dst, A.ES_DESC, A.ES_NAME, " NEW_UUID("M.dst", "3", "4") ", 0, ?1, ?1, ?2, ?2"
                  " FROM " SRC "EXSRC A JOIN temp.vqi_exsrc M ON M.src = A.ES_ID ORDER BY M.dst",
                  {now_, user_, uuidsOf(SOURCES), baseOf(SOURCES)}) &&
         advanceCounter(SOURCES);
}

/* The levels in their slots from the first on, each bound stored as the
** resource manager stores it: the integer, plus 0.1 when inclusive. */
bool SetImport::copyThresholds() {
  tellRows(thresholds_);
  std::string columns = "THR_ID, THR_NAME, THR_DESC, THR_UUID, THR_CRDAT, THR_EDDAT, THR_CRUSR, THR_EDUSR, FLDR_ID";
  std::string values = "N.dst, N.name, N.descr, N.u, ?1, ?1, ?2, ?2, 0";
  std::string joins;
  for (int k = 1; k <= k_level_slots; k++) {
    std::string s = std::to_string(k), l = "L" + s;
    columns += ", LV" + s + "_NAME, LV" + s + "_LOW, LV" + s + "_HIGH, LV" + s + "_VAL";
    values += ", " + l + ".name, " + l + ".low + CASE WHEN " + l + ".lowinc THEN 0.1 ELSE 0.0 END, " + l +
              ".high + CASE WHEN " + l + ".highinc THEN 0.1 ELSE 0.0 END, " + l + ".val";
    joins += " LEFT JOIN temp.vqi_level " + l + " ON " + l + ".src = N.src AND " + l + ".pos = " + s;
  }
  return sql_.run("INSERT INTO main.THRESH (" + columns + ") SELECT " + values + " FROM temp.vqi_thresh N" + joins +
                      " ORDER BY N.dst",
                  {now_, user_});
}

/* A new dimension is a member of every dashboard the target has by then
** (threshold 1, weight 1). */
bool SetImport::copyDimensions() {
  tellRows(dimensions_);
  return sql_.run("INSERT INTO main.DIMENS (DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT, DIM_CRUSR,"
                  " DIM_EDUSR, FLDR_ID) SELECT dst, name, descr, u, ?1, ?1, ?2, ?2, 0 FROM temp.vqi_dimens"
                  " ORDER BY dst",
                  {now_, user_}) &&
         sql_.run("INSERT INTO main.RGMEMB (GRP_ID, DIM_ID, THR_ID, WGHT) SELECT G.GRP_ID, D.dst, 1, 1.0"
                  " FROM temp.vqi_dimens D JOIN main.RPTGRP G ORDER BY D.dst, G.GRP_ID");
}

/* A dashboard's threshold is the copy of its source threshold, 1 for the
** built-in one and for one this run did not copy; it has a member for
** every dimension of the target (threshold 1, weight 1). */
bool SetImport::copyDashboards() {
  tellRows(dashboards_);
  return sql_.run("INSERT INTO main.RPTGRP (GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, GRP_DATE,"
                  " GRP_UUID, GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID) SELECT G.dst, G.name, G.descr,"
                  " G.nint, G.hours, COALESCE((SELECT T.dst FROM temp.vqi_thresh T WHERE T.src = G.thr), 1), G.gdate,"
                  " G.u, ?1, ?1, ?2, ?2, 0 FROM temp.vqi_rptgrp G ORDER BY G.dst",
                  {now_, user_}) &&
         sql_.run("INSERT INTO main.RGMEMB (GRP_ID, DIM_ID, THR_ID, WGHT) SELECT G.dst, D.DIM_ID, 1, 1.0"
                  " FROM temp.vqi_rptgrp G JOIN main.DIMENS D ORDER BY G.dst, D.DIM_ID");
}

/* Runs the ten steps in the order of the object path, each in a
** savepoint; a failed step is taken back alone and the run stops there. */
bool SetImport::writeSteps(VqbString& error) {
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
  for (const auto& step : k_steps) {
    tellStep(step.text);
    if (!sql_.run("SAVEPOINT vqimport_step")) {
      error = sql_.error();
      break;
    }
    if ((this->*step.copy)() && sql_.run("RELEASE vqimport_step")) {
      kept++;
      continue;
    }
    error = sql_.error();
    sql_.run("ROLLBACK TO vqimport_step");
    sql_.run("RELEASE vqimport_step");
    break;
  }
  if (!sql_.run("COMMIT")) {
    if (error.isNull()) error = sql_.error();
    sql_.run("ROLLBACK");
    return false;
  }
  notifyNewObjects(kept);
  keepMaps(kept);
  return kept == (int)(sizeof k_steps / sizeof k_steps[0]);
}

void SetImport::keepMaps(int stepsKept) {
  static const struct {
    int step;
    std::map<int, int>* MonImportIdMaps::*map;
    const char* sql;
  } k_maps[] = {{3, &MonImportIdMaps::customMetrics, "SELECT src, dst FROM temp.vqi_custm"},
                {4, &MonImportIdMaps::rules, "SELECT src, dst FROM temp.vqi_rule"},
                {8, &MonImportIdMaps::thresholds, "SELECT src, dst FROM temp.vqi_thresh"}};
  for (const auto& kind : k_maps) {
    if (stepsKept < kind.step) return;
    MonOwned<DmonCursor> rows(sql_.open(kind.sql));
    while (rows && rows->next() == 1) (*(maps_.*kind.map))[rows->getInt(0)] = rows->getInt(1);
  }
}

/* The event manager hears of each new rule, then of each new task, as the
** object path's saves tell it, once they are committed. */
void SetImport::notifyNewObjects(int stepsKept) {
  RepositoryEventManager* events = getRepositoryEventManager();
  if (events == nullptr) return;
  VqbString repository;
  to_->getRepositoryUuid(repository);
  static const struct {
    int step; /* the step after which the kind is kept */
    const char* kind;
    const char* sql;
  } k_news[] = {{4, k_rule_kind, "SELECT RU_ID, RU_UUID FROM main.RULE WHERE RU_ID > ? ORDER BY RU_ID"},
                {6, k_task_kind, "SELECT dst, u FROM temp.vqi_mjob WHERE dst > ? ORDER BY dst"}};
  for (const auto& news : k_news) {
    if (stepsKept < news.step) return;
    MonOwned<DmonCursor> rows(sql_.open(news.sql, {baseOf(news.step == 4 ? RULES : TASKS)}));
    while (rows && rows->next() == 1)
      events->objectChanged(repository, 0, news.kind, rows->getInt(0), rows->getString(1));
  }
}

void SetImport::dropTables() {
  for (const auto& table : k_temp_tables) sql_.run(std::string("DROP TABLE IF EXISTS temp.") + table.name);
}

MonImportSets SetImport::run(VqbString& error, VqbString* why) {
  auto objects = [&](const VqbString& reason) {
    if (why != nullptr) *why = reason;
    return MON_SETS_BY_OBJECTS;
  };
  if (from_ == nullptr || to_ == nullptr) return objects(VqbString("a side without a repository"));
  if (from_->getConnection() != nullptr || to_->getConnection() != nullptr)
    return objects(VqbString("a data source, which cannot be attached"));
  if (monSameRepositoryFile(from_, to_)) return objects(VqbString("source and target are one file"));
  char resolved[PATH_MAX];
  if (realpath(from_->getLocation().c_str(), resolved) == nullptr)
    return objects(VqbString("the source file cannot be resolved"));
  /* the object path writes thresholds, dimensions and dashboards through
  ** the target's resource manager, and fails without one */
  if (!to_->checkResourceManager()) return objects(VqbString("the target without its resource manager"));
  MonImportSets result = MON_SETS_BY_OBJECTS;
  VqbDatavar path = VqbDatavar::owning(resolved);
  if (!sql_.run("ATTACH DATABASE ? AS vqimport_src", {path})) {
    why_ = sql_.error();
  } else {
    if (!sql_.run("BEGIN IMMEDIATE")) {
      why_ = sql_.error();
    } else if (!prepare()) {
      sql_.run("ROLLBACK");
    } else {
      result = writeSteps(error) ? MON_SETS_IMPORTED : MON_SETS_FAILED;
    }
    dropTables();
    sql_.run("DETACH DATABASE vqimport_src");
  }
  if (result == MON_SETS_BY_OBJECTS && why != nullptr) *why = why_;
  return result;
}

}  // namespace

MonImportSets monImportInSets(DmonSessionImpl* source, DmonSessionImpl* target, DmonImportCallback* callback,
                              bool tellNames, const MonImportIdMaps& maps, VqbString& error, VqbString* why) {
  SetImport import(source, target, callback, tellNames, maps);
  return import.run(error, why);
}

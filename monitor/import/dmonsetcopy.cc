/*
** The common half of the copies in sets (dmonsetcopy.h): the statements
** of a run, the run itself, the maps of new ids with their UUIDs and their
** checks against the target's rows, the lists within objects, the text
** checks, the rows of the resource manager's kinds, and the writes that the
** import and the export's copy make alike. Tested by dmonimportsets_test.cc
** and dmonexportsets_test.cc.
*/
#include "dmonsetcopy.h"

#include <limits.h>
#include <stdlib.h>

#include <iterator>

#include "dmonsides.h"
#include "mon_object.h"
#include "repoassets.h"

#define SRC MON_SETS_SOURCE

/* ======================================================================
** Statements and values
*/

bool MonSetSql::run(const std::string& sql, const std::vector<VqbDatavar>& values, int* rows) {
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
    default: error_ = "A statement of the copy takes at most four values."; return false;
  }
}

bool MonSetSql::number(const std::string& sql, int64_t* out, const std::vector<VqbDatavar>& values) {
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

DmonCursor* MonSetSql::open(const std::string& sql, const std::vector<VqbDatavar>& values) {
  VqbString text(sql);
  error_.setNull();
  switch (values.size()) {
    case 0: return repository_->openQuery(false, text, 0);
    case 1: return repository_->openQuery(false, text, 1, &values[0]);
    case 2: return repository_->openQuery(false, text, 2, &values[0], &values[1]);
    default: error_ = "A query of the copy takes at most two values."; return nullptr;
  }
}

VqbString MonSetSql::error() const {
  if (!error_.isNull()) return error_;
  VqbString text = repository_->getLastError();
  return text.isEmpty() ? VqbString("A statement of the copy failed without a reason.") : text;
}

VqbDatavar monSetInt(int64_t v) {
  VqbDatavar value;
  value.setInt(v);
  return value;
}

VqbDatavar monSetReal(double v) {
  VqbDatavar value;
  value.setReal(v);
  return value;
}

VqbDatavar monSetText(const VqbString& text) { return VqbDatavar::owning(text.c_str()); }

namespace {

/* The level slots of a stored threshold. */
const int k_level_slots = 7;
/* The object kinds of the event manager's news of new objects. */
const char k_rule_kind[] = "Rule";
const char k_task_kind[] = "Task";

/* One kind whose ids come from the target's counter: the counter (also
** its table), the id column and the map's name. */
struct CounterKind {
  const char* table;
  const char* idColumn;
  const char* map;
  bool uuids; /* each new object gets a UUID of its own */
  /* Child tables of the kind's id whose rows the object path would find
  ** under a new id ("TABLE.COLUMN" pairs, none after the last). */
  const char* children[4];
};

const CounterKind k_counter_kinds[MON_SETS_COUNTER_KINDS] = {
    {"FLDSET", "FS_ID", "vqi_fldset", false, {"FIFSME.FS_ID"}},
    {"CUSTM", "CM_ID", "vqi_custm", true, {"CMFLD.CM_ID", "CMFMAP.CM_ID"}},
    {"RULE", "RU_ID", "vqi_rule", true, {"RUFIME.RU_ID", "RUCMME.RU_ID", "CMFMAP.RU_ID"}},
    {"RULSET", "RS_ID", "vqi_rulset", false, {"RURSME.RS_ID"}},
    {"MJOB", "JB_ID", "vqi_mjob", true, {"JBRUME.JB_ID", "RULEVT.JB_ID"}},
    {"EXSRC", "ES_ID", "vqi_exsrc", true, {}},
};

/* The text columns a copy takes as they are, by table. The object path
** reads them as C texts: a blob or a NUL byte would read otherwise than
** SQL copies it, and so would a number in a column not declared TEXT.
** Names that only join (a rule's or a field set's field, an event's code)
** are taken from the row they join, whose texts are checked here. */
const struct {
  const char* table;
  const char* columns[6];
  const char* exported[4]; /* the columns the export's copy takes besides */
} k_text_columns[] = {
    {"MFLD", {"FI_NAME", "FI_DESC"}, {}},
    {"FLDSET", {"FS_DESC"}, {}},
    {"CUSTM", {"CM_DESC", "CM_PREXP", "CM_EXP", "CM_POSTXP"}, {}},
    {"CMFLD", {"CM_FLDNM", "CM_TYPE"}, {}},
    {"RULE", {"RU_DESC", "RU_TYPE", "RU_EXPR", "RU_GROUP", "RU_META"}, {"RU_USER", "RU_COMM", "RU_DISP"}},
    {"CMFMAP", {"CM_FLDNM", "CM_TYPE", "FI_NAME"}, {}},
    {"RULSET", {"RS_DESC"}, {}},
    {"MJOB", {"JB_DESC"}, {"JB_CODE", "JB_COMM", "JB_DISP"}},
    {"RULEVT", {"EV_DATA"}, {}},
    {"EVENT", {"EV_CODE"}, {}},
    {"EXSRC", {"ES_DESC", "ES_NAME"}, {}},
};

/* The temporary tables of every copy. */
const std::pair<const char*, const char*> k_common_tables[] = {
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
    /* each field of a rule, in rule order and by name within a rule */
    {"vqi_field", "id INTEGER PRIMARY KEY, rule_dst INTEGER, name TEXT"},
    /* each rule entry of a task, in task order and by the rule's name
    ** within a task, with what the kind gives the entry */
    {"vqi_entry", "id INTEGER PRIMARY KEY, task_src INTEGER, rule_src INTEGER, task_dst INTEGER,"
                  " rule_dst INTEGER, name TEXT, dimension INTEGER, threshold INTEGER, weight REAL"},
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

}  // namespace

/* ======================================================================
** The run
*/

MonSetCopy::MonSetCopy(DmonSessionImpl* source, DmonSessionImpl* target)
    : source_(source),
      target_(target),
      from_(source->getRepository()),
      to_(target->getRepository()),
      sql_(to_),
      now_(monSetReal(VqbDate::now().asDouble())),
      user_(VqbDatavar::owning(getOsUserName().c_str())) {}

MonSetsResult MonSetCopy::run(VqbString& error, VqbString* why) {
  auto objects = [&](const char* reason) {
    if (why != nullptr) *why = reason;
    return MON_SETS_BY_OBJECTS;
  };
  if (from_ == nullptr || to_ == nullptr) return objects("a side without a repository");
  if (from_->getConnection() != nullptr || to_->getConnection() != nullptr)
    return objects("a data source, which cannot be attached");
  if (monSameRepositoryFile(from_, to_)) return objects("source and target are one file");
  char resolved[PATH_MAX];
  if (realpath(from_->getLocation().c_str(), resolved) == nullptr) return objects("the source file cannot be resolved");
  /* the object path writes thresholds, dimensions and dashboards through
  ** the target's resource manager, and fails without one */
  if (!to_->checkResourceManager()) return objects("the target without its resource manager");
  MonSetsResult result = MON_SETS_BY_OBJECTS;
  if (!sql_.run("ATTACH DATABASE ? AS vqimport_src", {VqbDatavar::owning(resolved)})) {
    why_ = sql_.error();
  } else {
    if (!sql_.run("BEGIN IMMEDIATE")) {
      why_ = sql_.error();
    } else if (!prepare()) {
      sql_.run("ROLLBACK");
    } else {
      int kept = writeSteps(error);
      if (!sql_.run("COMMIT")) {
        if (error.isNull()) error = sql_.error();
        sql_.run("ROLLBACK");
        result = MON_SETS_FAILED;
      } else {
        committed(kept);
        result = kept == stepCount() ? MON_SETS_COPIED : MON_SETS_FAILED;
      }
    }
    dropTables();
    sql_.run("DETACH DATABASE vqimport_src");
  }
  if (result == MON_SETS_BY_OBJECTS && why != nullptr) *why = why_;
  return result;
}

bool MonSetCopy::step(bool (MonSetCopy::*copy)(), VqbString& error) {
  if (!sql_.run("SAVEPOINT vqimport_step")) {
    error = sql_.error();
    return false;
  }
  if ((this->*copy)() && sql_.run("RELEASE vqimport_step")) return true;
  error = sql_.error();
  sql_.run("ROLLBACK TO vqimport_step");
  sql_.run("RELEASE vqimport_step");
  return false;
}

bool MonSetCopy::passes(const char* why, const std::string& sql, const std::vector<VqbDatavar>& values) {
  int64_t yes = 0;
  if (!sql_.number(sql, &yes, values)) return byObjects(sql_.error());
  return yes == 0 || byObjects(why);
}

bool MonSetCopy::makeTables(const std::vector<std::pair<const char*, const char*>>& own) {
  std::vector<std::pair<const char*, const char*>> all(std::begin(k_common_tables), std::end(k_common_tables));
  all.insert(all.end(), own.begin(), own.end());
  for (const auto& table : all) {
    if (!prepared(sql_.run(std::string("CREATE TEMP TABLE ") + table.first + " (" + table.second + ")"))) return false;
    tables_.push_back(table.first);
  }
  return true;
}

void MonSetCopy::dropTables() {
  for (const std::string& table : tables_) sql_.run("DROP TABLE IF EXISTS temp." + table);
}

bool MonSetCopy::checkTexts(bool exported) {
  for (const auto& table : k_text_columns) {
    std::string names, types, nuls;
    auto add = [&](const char* column) {
      names += std::string(names.empty() ? "'" : ",'") + column + "'";
      types += std::string(types.empty() ? "" : ", ") + "typeof(" + column + ")";
      nuls += std::string(" OR instr(") + column + ", char(0))";
    };
    for (const char* column : table.columns)
      if (column != nullptr) add(column);
    for (const char* column : table.exported)
      if (exported && column != nullptr) add(column);
    std::string why = std::string("a text of ") + table.table + " that is not a plain text";
    if (!passes(why.c_str(), std::string("SELECT EXISTS (SELECT 1 FROM pragma_table_info('") + table.table +
                                 "', 'vqimport_src') WHERE name IN (" + names + ") AND upper(type) <> 'TEXT')") ||
        !passes(why.c_str(), std::string("SELECT EXISTS (SELECT 1 FROM " SRC) + table.table + " WHERE 'blob' IN (" +
                                 types + ")" + nuls + ")"))
      return false;
  }
  return true;
}

/* ======================================================================
** Maps of new ids
*/

bool MonSetCopy::startCounterKind(int k) {
  const CounterKind& kind = k_counter_kinds[k];
  Counter& counter = counters_[k];
  VqbDatavar key = VqbDatavar::owning(kind.table);
  int64_t rows = 0;
  if (!prepared(sql_.number("SELECT COUNT(*) FROM main.UCURID WHERE NI_KEY = ?", &rows, {key})) ||
      !prepared(sql_.number("SELECT MAX(NI_VAL) FROM main.UCURID WHERE NI_KEY = ?", &counter.base, {key})))
    return false;
  counter.exists = rows > 0;
  if (!passes("a counter of the target that holds no int",
              "SELECT EXISTS (SELECT 1 FROM main.UCURID WHERE NI_KEY = ? AND typeof(NI_VAL) <> 'integer')", {key}))
    return false;
  if (counter.base < 0 || counter.base >= INT_MAX) return byObjects("a counter of the target out of range");
  /* the placeholder under the counter's value numbers the rows after it */
  return counter.base == 0 || prepared(sql_.run(std::string("INSERT INTO temp.") + kind.map + " (dst) VALUES (?)",
                                                {monSetInt(counter.base)}));
}

bool MonSetCopy::mapCounterKind(int k, const std::string& fill) {
  return startCounterKind(k) && prepared(sql_.run(fill, {}, &counters_[k].count)) && finishCounterKind(k);
}

bool MonSetCopy::mapCounterKind(int k, const std::vector<int>& ids) {
  if (!startCounterKind(k)) return false;
  /* the ids as one array, taken in its order */
  std::string list = "[";
  for (int id : ids) list += (list.size() > 1 ? "," : "") + std::to_string(id);
  list += "]";
  int rows = 0;
  if (!prepared(sql_.run(std::string("INSERT INTO temp.") + k_counter_kinds[k].map +
                             " (src) SELECT value FROM json_each(?) ORDER BY key",
                         {VqbDatavar::owning(list.c_str())}, &rows)))
    return false;
  if (rows != (int)ids.size()) return byObjects("the ids of a kind were not all taken");
  counters_[k].count = rows;
  return finishCounterKind(k);
}

bool MonSetCopy::finishCounterKind(int k) {
  const CounterKind& kind = k_counter_kinds[k];
  Counter& counter = counters_[k];
  std::string map = std::string("temp.") + kind.map;
  if (!prepared(sql_.run("DELETE FROM " + map + " WHERE src IS NULL"))) return false;
  if (counter.count == 0) return true;
  if (counter.base + counter.count > INT_MAX) return byObjects(VqbString().format("the ids of %s run out", kind.table));
  std::string uuids;
  if (kind.uuids && !vqbGetUUIDs((size_t)counter.count, &uuids)) return byObjects("the system gives no UUID");
  counter.uuids = VqbDatavar::owning(uuids.c_str());
  /* the target's rows under the new ids: the object path would fail on
  ** them or take them over */
  std::vector<VqbDatavar> range = {monSetInt(counter.base), monSetInt(counter.base + counter.count)};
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

bool MonSetCopy::advanceCounter(int k) {
  const CounterKind& kind = k_counter_kinds[k];
  const Counter& counter = counters_[k];
  if (counter.count == 0) return true;
  VqbDatavar last = monSetInt(counter.base + counter.count), key = VqbDatavar::owning(kind.table);
  if (!counter.exists) return sql_.run("INSERT INTO main.UCURID (NI_KEY, NI_VAL) VALUES (?,?)", {key, last});
  return sql_.run("UPDATE main.UCURID SET NI_VAL = ?1 WHERE NI_KEY = ?2 AND NI_VAL < ?1", {last, key});
}

void MonSetCopy::readMap(const char* sql, std::map<int, int>& out) {
  MonOwned<DmonCursor> rows(sql_.open(sql));
  while (rows && rows->next() == 1) out[rows->getInt(0)] = rows->getInt(1);
}

/* ======================================================================
** Lists within objects
*/

bool MonSetCopy::findGroups(const char* table, const char* group) {
  std::string t = std::string("temp.") + table, g = group;
  return prepared(sql_.run("INSERT INTO " + t + "_first (grp, first) SELECT F." + g + ", F.id FROM " + t + " F LEFT JOIN " +
                           t + " P ON P.id = F.id - 1 WHERE P." + g + " IS NOT F." + g));
}

/* Uses of a rule by the metric's name (a use whose metric the map lacks
** would be the object path's failure), fields by name; two uses of one
** name in one rule leave their order to the object path's plan, two fields
** of one name are one field twice. */
bool MonSetCopy::mapRuleLists() {
  return passes("a use of a custom metric whose place is no int",
                "SELECT EXISTS (SELECT 1 FROM " SRC "RUCMME B JOIN temp.vqi_rule R ON R.src = B.RU_ID"
                " WHERE typeof(B.RM_SEQ) <> 'integer' OR B.RM_SEQ NOT BETWEEN -2147483648 AND 2147483647)") &&
         prepared(sql_.run("INSERT INTO temp.vqi_use (rule_dst, rule_src, metric_src, seq_src, metric_dst, name)"
                           " SELECT R.dst, B.RU_ID, B.CM_ID, B.RM_SEQ, C.dst, A.CM_DESC FROM " SRC "RUCMME B"
                           " CROSS JOIN temp.vqi_rule R CROSS JOIN " SRC "CUSTM A LEFT JOIN temp.vqi_custm C"
                           " ON C.src = B.CM_ID WHERE B.RU_ID = R.src AND A.CM_ID = B.CM_ID"
                           " ORDER BY R.dst, A.CM_DESC, B.rowid")) &&
         passes("a use of a custom metric the copy does not make",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_use WHERE metric_dst IS NULL)") &&
         passes("two uses in one rule of custom metrics of one name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_use A JOIN temp.vqi_use B ON B.id = A.id + 1"
                " WHERE B.rule_dst = A.rule_dst AND B.name IS A.name)") &&
         findGroups("vqi_use", "rule_dst") &&
         prepared(sql_.run("INSERT INTO temp.vqi_field (rule_dst, name) SELECT M.dst, A.FI_NAME FROM temp.vqi_rule M"
                           " CROSS JOIN " SRC "RUFIME B CROSS JOIN " SRC "MFLD A WHERE B.RU_ID = M.src"
                           " AND A.FI_NAME = B.FI_NAME ORDER BY M.dst, A.FI_NAME, B.rowid")) &&
         findGroups("vqi_field", "rule_dst");
}

/* Two entries of one rule name in a task leave their order to the object
** path's plan (two entries of one rule are that too); events of one place
** in an entry likewise; an event of a code the target does not know is the
** object path's failure. */
bool MonSetCopy::mapEvents() {
  return passes("two event types of one code",
                "SELECT EXISTS (SELECT 1 FROM " SRC "EVENT GROUP BY EV_CODE HAVING COUNT(*) > 1)") &&
         passes("two rule entries of one task of one rule name",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_entry A JOIN temp.vqi_entry B ON B.id = A.id + 1"
                " WHERE B.task_dst = A.task_dst AND B.name IS A.name)") &&
         prepared(sql_.run("CREATE UNIQUE INDEX temp.vqi_entry_key ON vqi_entry (task_src, rule_src)")) &&
         prepared(sql_.run("INSERT INTO temp.vqi_event (task_dst, rule_dst, entry, place, code, data)"
                           " SELECT E.task_dst, E.rule_dst, E.id, V.EV_SEQ, V.EV_CODE, V.EV_DATA FROM " SRC "RULEVT V"
                           " CROSS JOIN temp.vqi_entry E CROSS JOIN " SRC "EVENT D WHERE E.task_src = V.JB_ID"
                           " AND E.rule_src = V.RU_ID AND D.EV_CODE = V.EV_CODE ORDER BY E.id, V.EV_SEQ, V.rowid")) &&
         passes("two events of one rule of a task in one place",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_event A JOIN temp.vqi_event B ON B.id = A.id + 1"
                " WHERE B.entry = A.entry AND B.place IS A.place)") &&
         passes("an event code the target does not know",
                "SELECT EXISTS (SELECT 1 FROM temp.vqi_event V WHERE NOT EXISTS (SELECT 1 FROM main.EVENT E"
                " WHERE E.EV_CODE = V.code))") &&
         findGroups("vqi_event", "task_dst");
}

/* ======================================================================
** The resource manager's kinds
*/

bool MonSetCopy::takeThreshold(DmonThreshold* source, MonSetResource* row) {
  DmonAdmin* to = target_->getAdmin();
  MonOwned<DmonThreshold> made(to == nullptr ? nullptr : to->createThreshold());
  if (!made) return false;
  made->setName(source->getName());
  made->setDescription(source->getDescription());
  for (int i = 0; i < source->getLevelCount(); i++)
    if (!made->addLevel(source->getLevelName(i), source->getLevelLow(i), source->getLevelLowInclusive(i),
                        source->getLevelHigh(i), source->getLevelHighInclusive(i), source->getLevelValue(i)))
      return false;
  if (made->getLevelCount() > k_level_slots) return false;
  row->name = made->getName();
  row->description = made->getDescription();
  for (int i = 0; i < made->getLevelCount(); i++)
    row->levels.push_back({made->getLevelName(i), made->getLevelLow(i), made->getLevelHigh(i), made->getLevelValue(i),
                           made->getLevelLowInclusive(i), made->getLevelHighInclusive(i)});
  return true;
}

bool MonSetCopy::giveUuids(const char* map, int64_t count) {
  std::string uuids;
  if (count == 0) return true;
  if (!vqbGetUUIDs((size_t)count, &uuids)) return byObjects("the system gives no UUID");
  return prepared(sql_.run(std::string("UPDATE temp.") + map + " SET u = " MON_SETS_NEW_UUID("rank", "1", "2"),
                           {VqbDatavar::owning(uuids.c_str()), monSetInt(0)}));
}

/* The resource manager refuses an empty name and one that another object
** of the kind has without regard to case (its UPPER). */
bool MonSetCopy::checkResourceNames(const char* map, const char* table, const char* nameColumn, const char* word) {
  std::string m = std::string("temp.") + map;
  std::string why = std::string("a ") + word + " name the target refuses";
  return passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " WHERE name = '')") &&
         passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " N JOIN main." + table + " T ON UPPER(T." +
                                 nameColumn + ") = UPPER(N.name))") &&
         passes(why.c_str(), "SELECT EXISTS (SELECT 1 FROM " + m + " GROUP BY UPPER(name) HAVING COUNT(*) > 1)");
}

bool MonSetCopy::mapResources() {
  MonOwned<MonitorRepositoryStatement> put(
      to_->prepare(VqbString("INSERT INTO temp.vqi_thresh (src, rank, name, descr) VALUES (?,?,?,?)")));
  MonOwned<MonitorRepositoryStatement> level(
      to_->prepare(VqbString("INSERT INTO temp.vqi_level (src, pos, name, low, lowinc, high, highinc, val)"
                             " VALUES (?,?,?,?,?,?,?,?)")));
  if (!put || !level) return byObjects(sql_.error());
  auto failed = [&](MonitorRepositoryStatement* s) { return byObjects(s->getLastError()); };
  for (size_t r = 0; r < thresholds_.size(); r++) {
    const MonSetResource& row = thresholds_[r];
    if (!put->bind(0, monSetInt(row.source)) || !put->bind(1, monSetInt((int64_t)r + 1)) ||
        !put->bind(2, monSetText(row.name)) || !put->bind(3, monSetText(row.description)) || !put->execute())
      return failed(put.get());
    for (size_t l = 0; l < row.levels.size(); l++) {
      const MonSetResource::Level& v = row.levels[l];
      if (!level->bind(0, monSetInt(row.source)) || !level->bind(1, monSetInt((int64_t)l + 1)) ||
          !level->bind(2, monSetText(v.name)) || !level->bind(3, monSetInt(v.low)) ||
          !level->bind(4, monSetInt(v.lowInclusive)) || !level->bind(5, monSetInt(v.high)) ||
          !level->bind(6, monSetInt(v.highInclusive)) || !level->bind(7, monSetInt(v.value)) || !level->execute())
        return failed(level.get());
    }
  }
  MonOwned<MonitorRepositoryStatement> dimension(
      to_->prepare(VqbString("INSERT INTO temp.vqi_dimens (src, rank, name, descr) VALUES (?,?,?,?)")));
  if (!dimension) return byObjects(sql_.error());
  for (size_t r = 0; r < dimensions_.size(); r++) {
    const MonSetResource& row = dimensions_[r];
    if (!dimension->bind(0, monSetInt(row.source)) || !dimension->bind(1, monSetInt((int64_t)r + 1)) ||
        !dimension->bind(2, monSetText(row.name)) || !dimension->bind(3, monSetText(row.description)) ||
        !dimension->execute())
      return failed(dimension.get());
  }
  MonOwned<MonitorRepositoryStatement> group(
      to_->prepare(VqbString("INSERT INTO temp.vqi_rptgrp (src, rank, name, descr, nint, hours, thr, gdate)"
                             " VALUES (?,?,?,?,?,?,?,?)")));
  if (!group) return byObjects(sql_.error());
  for (size_t r = 0; r < dashboards_.size(); r++) {
    const MonSetResource& row = dashboards_[r];
    if (!group->bind(0, monSetInt(row.source)) || !group->bind(1, monSetInt((int64_t)r + 1)) ||
        !group->bind(2, monSetText(row.name)) || !group->bind(3, monSetText(row.description)) ||
        !group->bind(4, monSetInt(row.intervals)) || !group->bind(5, monSetInt(row.hours)) ||
        !group->bind(6, monSetInt(row.threshold)) || !group->bind(7, monSetReal(row.date)) || !group->execute())
      return failed(group.get());
  }
  static const struct {
    const char* map;
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* word;
    std::vector<MonSetResource> MonSetCopy::*rows;
  } k_kinds[] = {{"vqi_thresh", "THRESH", "THR_ID", "THR_NAME", "threshold", &MonSetCopy::thresholds_},
                 {"vqi_dimens", "DIMENS", "DIM_ID", "DIM_NAME", "dimension", &MonSetCopy::dimensions_},
                 {"vqi_rptgrp", "RPTGRP", "GRP_ID", "GRP_NAME", "dashboard", &MonSetCopy::dashboards_}};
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

/* ======================================================================
** Writes that every copy makes alike
*/

/* A metric's inputs, then its outputs; fields of another kind stay behind. */
bool MonSetCopy::copyMetricRows() {
  return sql_.run("INSERT INTO main.CUSTM (CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID)"
                  " SELECT M.dst, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, " MON_SETS_NEW_UUID("M.dst", "1", "2")
                  " FROM " SRC "CUSTM A JOIN temp.vqi_custm M ON M.src = A.CM_ID ORDER BY M.dst",
                  {uuidsOf(MON_SETS_METRICS), baseOf(MON_SETS_METRICS)}) &&
         sql_.run("INSERT INTO main.CMFLD (CM_ID, CM_FLDNM, CM_TYPE) SELECT M.dst, F.CM_FLDNM,"
                  " CASE WHEN F.CM_TYPE IN ('I','i') THEN 'I' ELSE 'O' END FROM " SRC "CMFLD F"
                  " JOIN temp.vqi_custm M ON M.src = F.CM_ID WHERE F.CM_TYPE IN ('I','i','O','o')"
                  " ORDER BY M.dst, CASE WHEN F.CM_TYPE IN ('I','i') THEN 0 ELSE 1 END, F.CM_FLDNM, F.rowid") &&
         advanceCounter(MON_SETS_METRICS);
}

/* A rule's fields numbered by name, its uses of custom metrics under the
** metric's new id, each with the field map of its own place; a map row of
** type "i" in either case is an input. A use's map rows keep the source's
** order, read back by the metric's field name. */
bool MonSetCopy::copyRuleLists() {
  return sql_.run("INSERT INTO main.RUFIME (RU_ID, FI_NAME, RF_SEQ) SELECT F.rule_dst, F.name, F.id - G.first"
                  " FROM temp.vqi_field F JOIN temp.vqi_field_first G ON G.grp = F.rule_dst ORDER BY F.id") &&
         sql_.run("INSERT INTO main.RUCMME (RU_ID, CM_ID, RM_SEQ) SELECT U.rule_dst, U.metric_dst, U.id - G.first"
                  " FROM temp.vqi_use U JOIN temp.vqi_use_first G ON G.grp = U.rule_dst ORDER BY U.id") &&
         sql_.run("INSERT INTO main.CMFMAP (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME)"
                  " SELECT U.metric_dst, U.rule_dst, U.id - G.first, F.CM_FLDNM,"
                  " CASE WHEN F.CM_TYPE IN ('I','i') THEN 'I' ELSE 'O' END, F.FI_NAME FROM temp.vqi_use U"
                  " CROSS JOIN temp.vqi_use_first G CROSS JOIN " SRC "CMFMAP F WHERE G.grp = U.rule_dst"
                  " AND F.RU_ID = U.rule_src AND F.CM_ID = U.metric_src AND F.RM_SEQ = U.seq_src"
                  " ORDER BY U.id, F.rowid");
}

/* The entries (vqi_entry) with what the kind gave them, and the events
** numbered over the whole task, entry after entry. */
bool MonSetCopy::copyEvents() {
  return sql_.run("INSERT INTO main.JBRUME (RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) SELECT rule_dst, task_dst, dimension,"
                  " threshold, weight FROM temp.vqi_entry ORDER BY id") &&
         sql_.run("INSERT INTO main.RULEVT (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) SELECT E.task_dst, E.rule_dst,"
                  " E.id - G.first, E.code, E.data FROM temp.vqi_event E JOIN temp.vqi_event_first G"
                  " ON G.grp = E.task_dst ORDER BY E.id");
}

/* The levels in their slots from the first on, each bound stored as the
** resource manager stores it: the integer, plus 0.1 when inclusive. */
bool MonSetCopy::copyThresholdRows() {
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
bool MonSetCopy::copyDimensionRows() {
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
bool MonSetCopy::copyDashboardRows() {
  return sql_.run("INSERT INTO main.RPTGRP (GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, GRP_DATE,"
                  " GRP_UUID, GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID) SELECT G.dst, G.name, G.descr,"
                  " G.nint, G.hours, COALESCE((SELECT T.dst FROM temp.vqi_thresh T WHERE T.src = G.thr), 1), G.gdate,"
                  " G.u, ?1, ?1, ?2, ?2, 0 FROM temp.vqi_rptgrp G ORDER BY G.dst",
                  {now_, user_}) &&
         sql_.run("INSERT INTO main.RGMEMB (GRP_ID, DIM_ID, THR_ID, WGHT) SELECT G.dst, D.DIM_ID, 1, 1.0"
                  " FROM temp.vqi_rptgrp G JOIN main.DIMENS D ORDER BY G.dst, D.DIM_ID");
}

void MonSetCopy::notifyNewObjects(bool rules, bool tasks) {
  RepositoryEventManager* events = getRepositoryEventManager();
  if (events == nullptr) return;
  VqbString repository;
  to_->getRepositoryUuid(repository);
  if (rules) {
    MonOwned<DmonCursor> rows(
        sql_.open("SELECT RU_ID, RU_UUID FROM main.RULE WHERE RU_ID > ? ORDER BY RU_ID", {baseOf(MON_SETS_RULES)}));
    while (rows && rows->next() == 1) events->objectChanged(repository, 0, k_rule_kind, rows->getInt(0), rows->getString(1));
  }
  if (tasks) {
    MonOwned<DmonCursor> rows(
        sql_.open("SELECT JB_ID, JB_CODE FROM main.MJOB WHERE JB_ID > ? ORDER BY JB_ID", {baseOf(MON_SETS_TASKS)}));
    while (rows && rows->next() == 1) events->objectChanged(repository, 0, k_task_kind, rows->getInt(0), rows->getString(1));
  }
}

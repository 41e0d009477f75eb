/*
** What the copies in sets share (the import of a whole repository,
** dmonimportsets.h, and the copy of an export set, dmonexportsets.h): a
** repository file attached to the target's own connection, one write
** transaction, maps from source ids to new ids numbered in the object
** path's order, the lists within objects as temporary tables, the checks
** as set queries, and one INSERT .. SELECT per table.
**
** The run. The source must be a repository file other than the target's,
** the target one too, with its resource manager. Inside the transaction
** and before the first write the kind of copy prepares its maps and lists
** and asks its checks; the first "no" rolls back, nothing written, and the
** caller copies object by object, which makes the refusals the checks
** foresaw. Then the kind writes its steps, each in a savepoint: a step
** that fails is taken back alone and the steps before it stay, as the
** object path keeps what it saved before a failure.
**
** Orders. Every id the object path draws follows the order of its list; a
** map numbers its rows as they are inserted in that order (its dst, a
** rowid, after a placeholder under the counter's value). Within an object
** the object path numbers fields by name, uses of custom metrics by the
** metric's name, task entries by the rule's name and events by their place
** over the task: each list is a temporary table filled in that order, a
** row's number its place in its owner's run of rows. Equal keys in such an
** order would leave the object path's numbering to the plan of its query,
** so they are among the checks. Rows reach each table in the order the
** object path writes them wherever a later read could see that order (the
** fields of a rule in its details, rules of equal names in a listing); a
** use's field map rows keep the source's order, which no read shows.
**
** Bounds. The maps and lists hold one row per source row in SQLite's
** temporary store, which spills to a file as the connection's cache fills;
** the C++ side holds 36 bytes of UUID per new object and the rows of the
** thresholds, dimensions and dashboards, which the object path holds one
** at a time.
** Tested by dmonimportsets_test.cc and dmonexportsets_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONSETCOPY_H
#define MONITOR_IMPORT_DMONSETCOPY_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mon_session.h"
#include "vqmon.h"

/* What a copy in sets came to. */
enum MonSetsResult {
  MON_SETS_COPIED,    /* every step ran */
  MON_SETS_FAILED,    /* a step failed: its text in error; the steps before it kept */
  MON_SETS_BY_OBJECTS /* not a copy in sets: nothing written */
};

/* The schema name of the attached source in the statements. */
#define MON_SETS_SOURCE "vqimport_src."

/* The statements of a copy on the target repository. Every failure leaves
** its text behind error. */
class MonSetSql {
 public:
  explicit MonSetSql(MonitorRepository* repository) : repository_(repository) {}
  /* Runs a statement of at most four values; rows, when given, receives
  ** the count it changed. */
  bool run(const std::string& sql, const std::vector<VqbDatavar>& values = {}, int* rows = nullptr);
  /* The first column of the first row (of at most two values) as an int. */
  bool number(const std::string& sql, int64_t* out, const std::vector<VqbDatavar>& values = {});
  /* A cursor of a query of at most two values, owned by the caller. */
  DmonCursor* open(const std::string& sql, const std::vector<VqbDatavar>& values = {});
  VqbString error() const;

 private:
  MonitorRepository* repository_;
  VqbString error_;
};

/* The bound value of an int, a real, and a text as the resource manager
** binds one (never null). */
VqbDatavar monSetInt(int64_t v);
VqbDatavar monSetReal(double v);
VqbDatavar monSetText(const VqbString& text);

/* An object of the resource manager's kinds, with what a copy writes of
** it: a threshold's levels as a new threshold of the target took them, a
** dashboard's values as the object path reads them. */
struct MonSetResource {
  int source = 0;
  VqbString name, description;
  int intervals = 0, hours = 0, threshold = 0;
  double date = 0.0;
  struct Level {
    VqbString name;
    int low, high, value;
    bool lowInclusive, highInclusive;
  };
  std::vector<Level> levels;
};

/* The counter kinds, in the order of their maps. */
enum { MON_SETS_FIELD_SETS, MON_SETS_METRICS, MON_SETS_RULES, MON_SETS_RULE_SETS, MON_SETS_TASKS,
       MON_SETS_SOURCES, MON_SETS_COUNTER_KINDS };

class MonSetCopy {
 protected:
  MonSetCopy(DmonSessionImpl* source, DmonSessionImpl* target);
  virtual ~MonSetCopy() = default;

  /* The run (see the opening): why, when given, receives the reason of
  ** MON_SETS_BY_OBJECTS. */
  MonSetsResult run(VqbString& error, VqbString* why);
  /* The kind's maps, lists and checks; false (why_ set) for the object path. */
  virtual bool prepare() = 0;
  /* The kind's steps through step(); the count of steps kept on return. */
  virtual int writeSteps(VqbString& error) = 0;
  /* The count of steps of a whole copy. */
  virtual int stepCount() const = 0;
  /* After the commit of kept steps: the news and the maps of those kept. */
  virtual void committed(int stepsKept) = 0;

  /* ---- the preparing phase: each answers false with why_ set ---- */
  bool byObjects(const VqbString& reason) {
    why_ = reason;
    return false;
  }
  bool byObjects(const char* reason) { return byObjects(VqbString(reason)); }
  /* A statement of the preparing phase: its failure takes the object path. */
  bool prepared(bool ok) { return ok || byObjects(sql_.error()); }
  /* The answer of a check (a count or a truth): true to go on. */
  bool passes(const char* why, const std::string& sql, const std::vector<VqbDatavar>& values = {});
  /* The temporary tables of every copy and those of the kind. */
  bool makeTables(const std::vector<std::pair<const char*, const char*>>& own);
  /* Every text column a copy takes from the source (the export's copy,
  ** with exported, a few more): declared TEXT and holding neither a blob
  ** nor a NUL byte. */
  bool checkTexts(bool exported);
  /* The map of a counter kind: fill inserts its source ids into temp.<map>
  ** (src) in the object path's order; then the new ids' range is checked
  ** against the target's rows and the UUIDs drawn when the kind has them. */
  bool mapCounterKind(int kind, const std::string& fill);
  bool mapCounterKind(int kind, const std::vector<int>& ids);
  /* The uses of custom metrics and the fields of the mapped rules, with
  ** their checks. */
  bool mapRuleLists();
  /* The events of the entries in temp.vqi_entry (filled by the kind in
  ** task order and by the rule's name), with their checks. */
  bool mapEvents();
  /* A threshold of the source as a new threshold of the target takes it:
  ** false when the target refuses a level. */
  bool takeThreshold(DmonThreshold* source, MonSetResource* row);
  /* The rows of thresholds_, dimensions_ and dashboards_ into their maps,
  ** numbered after the target's largest id of each kind, with the
  ** manager's refusals as checks. */
  bool mapResources();

  /* ---- the writing phase ---- */
  /* Runs copy in a savepoint: false, taken back, with the text in error. */
  bool step(bool (MonSetCopy::*copy)(), VqbString& error);
  template <class Kind>
  bool step(bool (Kind::*copy)(), VqbString& error) {
    return step(static_cast<bool (MonSetCopy::*)()>(copy), error);
  }
  /* A metric's row and its inputs and outputs, the counter advanced. */
  bool copyMetricRows();
  /* A rule's fields, uses and field maps (the rule rows are the kind's). */
  bool copyRuleLists();
  /* The events of the entries. */
  bool copyEvents();
  bool copyThresholdRows();
  bool copyDimensionRows();
  bool copyDashboardRows();
  /* The counter of a kind advanced past its new ids. */
  bool advanceCounter(int kind);
  /* The UUIDs of a kind and its first id, the last two values of its
  ** insert (MON_SETS_NEW_UUID). */
  VqbDatavar uuidsOf(int kind) const { return counters_[kind].uuids; }
  VqbDatavar baseOf(int kind) const { return monSetInt(counters_[kind].base); }
  /* The event manager hears of each new rule, then of each new task. */
  void notifyNewObjects(bool rules, bool tasks);
  /* The source ids and new ids of a map, as pairs, into out. */
  void readMap(const char* sql, std::map<int, int>& out);

  DmonSessionImpl* source_;
  DmonSessionImpl* target_;
  MonitorRepository* from_;
  MonitorRepository* to_;
  MonSetSql sql_;
  VqbString why_;
  VqbDatavar now_;
  VqbDatavar user_;
  struct Counter {
    int64_t base = 0; /* the counter's value before the run */
    int count = 0;    /* new ids */
    bool exists = false;
    VqbDatavar uuids; /* the new objects' UUIDs, 36 characters each */
  } counters_[MON_SETS_COUNTER_KINDS];
  std::vector<MonSetResource> thresholds_, dimensions_, dashboards_;

 private:
  bool startCounterKind(int kind);
  bool finishCounterKind(int kind);
  bool giveUuids(const char* map, int64_t count);
  bool checkResourceNames(const char* map, const char* table, const char* nameColumn, const char* word);
  bool findGroups(const char* table, const char* group);
  void dropTables();
  std::vector<std::string> tables_;
};

/* The UUID of the new object of id dst of a kind whose UUIDs are bound as
** one text at marker t and whose ids follow the value at marker b: a piece
** of the text, taken as a blob so that the piece is found without counting
** characters. */
#define MON_SETS_NEW_UUID(dst, t, b) "CAST(substr(CAST(?" t " AS BLOB), (" dst " - ?" b ") * 36 - 35, 36) AS TEXT)"

#endif /* MONITOR_IMPORT_DMONSETCOPY_H */

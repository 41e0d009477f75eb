/*
** The repository's metrics: the custom metrics (their expressions, their
** fields and the maps of those fields to the fields of each rule that uses
** them), and the historic metrics of an execution (its grouping metadata
** HGMETA, the maps HSMMAP and HCMMAP, and the tables HSM<n> and HCM<n> the
** two historic writers fill while a task runs, through the bulk inserter of
** mon_repos_bulk.cc).
**
** A custom metric still used by a rule or by a table (JTBLME) is kept
** unless the delete is forced. The historic tables of a grouping go with
** its execution: their maps, their indexes and the tables themselves.
**
** Statements. Every statement is built by MrSqlText (mon_repos_sql.h);
** the TYPE column of the maps is always a quoted identifier. The column
** list of a custom-metric list (C) is defined once below.
**
** Tested by mon_repos_reads_test.cc, mon_repos_writes_test.cc,
** mon_repos_updates_test.cc and mon_repos_bulk_test.cc.
*/
#include <stdio.h>

#include <string>
#include <vector>

#include "mon_repos.h"
#include "mon_repos_sql.h"

namespace {

/* C: the columns of a custom-metric list. */
const char k_custom_columns[] = "CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID";

}  // namespace

/* ======================================================================
** Reads of custom metrics
*/

DmonCursor* MonitorRepository::findCustomMetricsByName(const VqbString& name) {
  // Several metrics may share a name; they come back in id order, so a caller that takes the first
  // row gets the lowest CM_ID.
  return MrSqlText(this)
      .add("SELECT ")
      .add(k_custom_columns)
      .add(" FROM ")
      .table("CUSTM")
      .bindText(" WHERE CM_DESC=?", name.c_str())
      .add(" ORDER BY CM_ID")
      .open(true);
}

// The value -1 leaves out the WHERE clause and lists every metric; any other value gives the one
// metric with that id, or no row. Rows come in the order of CM_DESC, not of the id.
DmonCursor* MonitorRepository::listCustomMetrics(int metric) {
  MrSqlText sql(this);
  sql.add("SELECT ").add(k_custom_columns).add(" FROM ").table("CUSTM");
  if (metric != -1) sql.add(" WHERE CM_ID=").id(metric);
  return sql.add(" ORDER BY CM_DESC").open(true);
}

// One row for each use, not for each metric: a metric that the rule uses at two places comes back
// twice, and only RM_SEQ tells the two rows apart.
DmonCursor* MonitorRepository::listCustomMetricsOfRule(int rule) {
  return MrSqlText(this)
      .add("SELECT A.CM_ID, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, A.CM_UUID, B.RM_SEQ FROM ")
      .table("CUSTM")
      .add(" A INNER JOIN ")
      .table("RUCMME")
      .add(" B ON A.CM_ID=B.CM_ID WHERE B.RU_ID=")
      .bindId(rule)
      .add(" ORDER BY A.CM_DESC")
      .open(true);
}

// Gives one row for each field, with the metric's own columns repeated: a metric with three fields
// takes three rows. Because of the inner join, a metric without rows in CMFLD does not appear at
// all. The order by CM_ID after CM_DESC keeps the rows of two metrics with the same name from
// mixing, so a reader can start a new metric whenever the id changes.
DmonCursor* MonitorRepository::getCustomMetricDetails(int metric) {
  MrSqlText sql(this);
  sql.add("SELECT A.CM_ID, A.CM_DESC, A.CM_PREXP, A.CM_EXP, A.CM_POSTXP, B.CM_FLDNM, B.CM_TYPE FROM ")
      .table("CUSTM")
      .add(" A INNER JOIN ")
      .table("CMFLD")
      .add(" B ON A.CM_ID=B.CM_ID ");
  // With -1 no condition is added and the details of all metrics are read. The clause ends in a
  // blank because ORDER BY is appended straight after it.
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

// Metric, rule and place together name one use of the metric, so a metric used twice by the same
// rule has a separate field map for each place.
DmonCursor* MonitorRepository::listCustomMetricFieldMap(int metric, int rule, int place) {
  return MrSqlText(this)
      .add("SELECT CM_FLDNM, CM_TYPE, FI_NAME FROM ")
      .table("CMFMAP")
      .add(" WHERE CM_ID = ")
      .bindId(metric)
      .add(" AND RU_ID = ")
      .bindId(rule)
      .add(" AND RM_SEQ = ")
      .bindId(place)
      .add(" ORDER BY CM_FLDNM")
      .open(false);
}

/* ======================================================================
** Custom metrics and their use by rules
*/

bool MonitorRepository::insertRuleCustomMetric(int metric, int rule, int place) {
  // The values follow the column list, which has the rule before the metric, while the parameters
  // have the metric first. Both are plain ints, so a swap would compile without a word and store
  // the ids in the wrong columns.
  return MrSqlText(this)
      .add("INSERT INTO ").table("RUCMME").add("  (RU_ID, CM_ID, RM_SEQ) VALUES (")
      .bindId(rule).add(",").bindId(metric).add(",").bindId(place).add(")")
      .execute(false);
}

// The three ids are bound where they stand in the text, and the three texts then fill the
// remaining placeholders in order. The values have to be added in the order of the column list.
bool MonitorRepository::insertRuleCustomMetricFieldMap(int metric, int rule, int place, const VqbString& metricField,
                                                       const VqbString& kind, const VqbString& field) {
  return MrSqlText(this)
      .add("INSERT INTO ").table("CMFMAP").add(" (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES (")
      .bindId(metric).add(",").bindId(rule).add(",").bindId(place).add(",?,?,?)")
      .valueText(mr_text_of(metricField)).valueText(mr_text_of(kind)).valueText(mr_text_of(field))
      .execute(false);
}

// The id is drawn from the CUSTM counter before the row is written, and the insert does not run
// when the draw fails. An insert that fails does not put the drawn number back, so ids may have
// gaps and must not be taken for a count. The metric's fields are not written here;
// replaceCustomMetricFields stores them.
bool MonitorRepository::insertCustomMetric(const VqbString& name, const VqbString& preExpression,
                                           const VqbString& expression, const VqbString& postExpression,
                                           const VqbString& uuid, int* id) {
  int drawn;
  if (!drawId("CUSTM", &drawn)) return false;
  bool ok = MrSqlText(this)
                .add("INSERT INTO ").table("CUSTM")
                .add("  (CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID) VALUES (?,?,?,?,?,?)")
                .valueInt(drawn).valueText(mr_text_of(name)).valueText(mr_text_of(preExpression))
                .valueText(mr_text_of(expression)).valueText(mr_text_of(postExpression)).valueText(mr_text_of(uuid))
                .execute(true);
  // The caller's id is set only once the row is in, so after a failure it still has its former
  // value.
  if (ok && id != nullptr) *id = drawn;
  return ok;
}

// The checks for uses and the deletes run inside one mr_in_transaction call, and each failure
// leaves the lambda with false. Without force, a metric that is still in use is refused with a
// message that carries the number of uses; with force the counts are not even read.
bool MonitorRepository::deleteCustomMetric(int metric, bool force) {
  return mr_in_transaction(this, [&] {
    if (!force) {
      static const struct {
        const char* table;
        int message;
      } k_uses[] = {{"RUCMME", 1091}, {"JTBLME", 1561}};
      // The first table with a use decides the message: a metric used by two rules and one table
      // is refused with 1091 and the count 2, and JTBLME is not looked at. A count that cannot be
      // read also stops the delete, so the metric is not removed on an unknown answer.
      for (const auto& use : k_uses) {
        int count = 0;
        if (!mr_count_of(this, use.table, " WHERE CM_ID = ", metric, &count)) return false;
        if (count > 0) {
          setMessage(use.message, count);
          return false;
        }
      }
    }
    // The rows that refer to the metric go first and its own row in CUSTM last, so that no step
    // leaves a field map, a use or a field pointing to a metric already gone.
    return mr_run_deletes(this,
                       {{"CMFMAP", " WHERE CM_ID = "}, {"RUCMME", " WHERE CM_ID = "},
                        {"CMFLD", " WHERE CM_ID = "}, {"CUSTM", " WHERE CM_ID = "}},
                       metric);
  });
}

// Changes the name and the three expressions only; CM_UUID and the metric's fields stay as they
// are. The id is the last value because its placeholder is the last one in the text.
bool MonitorRepository::updateCustomMetric(int metric, const VqbString& name, const VqbString& preExpression,
                                           const VqbString& expression, const VqbString& postExpression) {
  return MrSqlText(this)
      .add("UPDATE ").table("CUSTM").add(" SET CM_DESC=?, CM_PREXP=?, CM_EXP=?, CM_POSTXP=? WHERE CM_ID=?")
      .valueText(mr_text_of(name)).valueText(mr_text_of(preExpression)).valueText(mr_text_of(expression))
      .valueText(mr_text_of(postExpression)).valueInt(metric)
      .execute(true);
}

// Removes the field maps of all the rule's custom metrics, whatever their place, and leaves the
// uses themselves in RUCMME; those go with deleteRuleCustomMetrics.
bool MonitorRepository::deleteRuleCustomMetricFieldMaps(int rule) {
  return MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE RU_ID = ").bindId(rule).execute(false);
}

bool MonitorRepository::deleteRuleCustomMetrics(int rule) {
  return MrSqlText(this).add("DELETE FROM ").table("RUCMME").add(" WHERE RU_ID = ").bindId(rule).execute(false);
}

// Makes the given list the metric's whole set of fields: the rows of CMFLD are deleted and written
// anew, while the maps in CMFMAP are kept for fields that stay. An empty list removes all fields
// and all their maps.
bool MonitorRepository::replaceCustomMetricFields(int metric, const std::vector<MetricField>& fields) {
  return mr_in_transaction(this, [&] {
    /* The rule mappings of a field (by name and kind) that leaves the
    ** metric go with it. */
    DmonCursor* maps = MrSqlText(this).add("SELECT CM_FLDNM, CM_TYPE FROM ").table("CMFMAP").add(" WHERE CM_ID=")
                           .id(metric).open(false);
    // The rows are cached before the loop because it deletes from CMFMAP, the same table the
    // cursor was opened on.
    if (maps == nullptr || !maps->cacheRows()) {
      if (maps != nullptr) maps->release();
      setMessage(1092);
      return false;
    }
    int rc;
    bool ok = true;
    // The query does not select the rule, so a field mapped by two rules is met twice; the first
    // delete removes its rows for all rules, and the second finds nothing and does no harm.
    while (ok && (rc = maps->next()) == 1) {
      VqbString name = maps->getString(0), kind = maps->getString(1);
      bool kept = false;
      // Name and kind must both match. If the maps hold a field "x" of kind "A" and the new list
      // has "x" of kind "B", the old map counts as dropped and is deleted, even though the name
      // lives on.
      for (const MetricField& field : fields) kept = kept || (field.name.equals(name, true) && field.kind.equals(kind, true));
      if (!kept)
        ok = MrSqlText(this).add("DELETE FROM ").table("CMFMAP").add(" WHERE CM_ID = ").id(metric)
                 .add(" AND CM_FLDNM = ? AND CM_TYPE = ?").valueText(mr_text_of(name)).valueText(mr_text_of(kind))
                 .execute(false);
    }
    maps->release();
    // A failed delete ends the loop with rc still 1 from the last row, so it has to be told apart
    // here, before rc is tested; otherwise message 1093 would replace the error of the delete.
    if (!ok) return false;
    // The loop ended by itself: 0 is the regular end of the rows, and anything else means that
    // they were not all read. The change is then given up, since maps of dropped fields might
    // remain.
    if (rc != 0) {
      setMessage(1093);
      return false;
    }
    if (!MrSqlText(this).add("DELETE FROM ").table("CMFLD").add(" WHERE CM_ID = ").bindId(metric).execute(false)) return false;
    // The inserts rely on the delete above having emptied the metric's rows. The first one that
    // fails gives up the whole replacement.
    for (const MetricField& field : fields)
      if (!MrSqlText(this).add("INSERT INTO ").table("CMFLD").add(" (CM_ID, CM_FLDNM, CM_TYPE) VALUES (").bindId(metric)
               .add(",?,?)").valueText(mr_text_of(field.name)).valueText(mr_text_of(field.kind)).execute(false))
        return false;
    return true;
  });
}

/* ======================================================================
** Reads of historic metrics
*/

int MonitorRepository::findHistoricMetaOfExecution(int execution) {
  // The result is the grouping's id, or -1 both when the execution has no grouping and when the
  // query could not be opened; a caller that must tell these apart cannot do so by the result
  // alone.
  DmonCursor* cursor =
      MrSqlText(this).add("SELECT A.HGM_ID FROM ").table("HGMETA").add(" a WHERE A.EX_ID=").id(execution).open(false);
  if (cursor == nullptr) return -1;
  int grouping = -1;
  if (cursor->getColumnCount() > 0 && cursor->next() == 1) grouping = cursor->getInt(0);
  cursor->release();
  return grouping;
}

// The groupings of all executions of the task are ordered with the newest EX_DATE first, and only
// the first row is read. A task without a grouping is not an error: the result is true and
// *grouping stays -1. False means that the query could not be opened.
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
  if (cursor->next() == 1) *grouping = cursor->getInt(0);
  cursor->release();
  return true;
}

// The word TYPE is quoted, and a quoted name is matched as it is written, so its case has to be
// the one the repository uses for its names. The other column names are unquoted and need no such
// choice.
DmonCursor* MonitorRepository::listHistoricStandardMetricMap(int grouping) {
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
  // For a standard table with n=7, g=2 and m=1 the text becomes SELECT A.FIELDIDX, A.GRPFLD1,
  // A.GRPFLD2, A.SM1 FROM HSM7 A ORDER BY A.GRPFLD1, A.GRPFLD2, A.FIELDIDX. The flag first is
  // handed from one list to the next so that a comma is set only between columns.
  MrSqlText sql(repository);
  bool first = true;
  sql.add("SELECT ");
  if (standard) sql.add("A.FIELDIDX"), first = false;
  sql.numbered("A.GRPFLD", g, first).numbered(standard ? "A.SM" : "A.CM", m, first).add(" FROM ");
  VqbString table;
  table.format(standard ? "HSM%d" : "HCM%d", n);
  sql.table(table.c_str()).add(" A ");
  // Without groups there is nothing to sort by, and the ORDER BY is left out altogether, for
  // standard tables too; the rows then come in no promised order.
  if (g >= 1) {
    bool order_first = true;
    sql.add(" ORDER BY ").numbered("A.GRPFLD", g, order_first);
    if (standard) sql.add(", A.FIELDIDX");
  }
  return sql.open(false);
}

}  // namespace

DmonCursor* MonitorRepository::openHistoricStandardMetricData(int n, int g, int m) {
  return open_historic_data(this, true, n, g, m);
}

DmonCursor* MonitorRepository::openHistoricCustomMetricData(int n, int g, int m) {
  // Without groups and metrics the column list would be empty and the SELECT not valid, so null is
  // returned before any SQL is built. The standard variant needs no such test, as it always has
  // FIELDIDX to select.
  if (g <= 0 && m <= 0) return nullptr;
  return open_historic_data(this, false, n, g, m);
}

/* ======================================================================
** Historic metadata and maps
*/

bool MonitorRepository::insertHistoricMeta(int execution, int* grouping, int g, const VqbString* names,
                                           const int* types, const int* sizes) {
  // HGMETA has room for five groups, and the rest are left out without an error: with g=7 the
  // first five names and types are stored, with g=2 the columns of groups 3 to 5 get null
  // pointers. A negative g counts as no groups. The arrays need at least min(g, 5) entries.
  if (g < 0) g = 0;
  int stored = g < 5 ? g : 5;
  VqbString typeTexts[5];
  // All types are turned into text before an id is drawn, so a type that cannot be written fails
  // with 1062 and uses up no number of the counter.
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
  // The five names come first and then the five types, as in the column list. Both loops run to 5,
  // not to stored, because the statement has twelve placeholders whatever the number of groups.
  for (int i = 0; i < 5; i++) sql.valueText(i < stored ? mr_text_of(names[i]) : nullptr);
  for (int i = 0; i < 5; i++) sql.valueText(i < stored ? typeTexts[i].c_str() : nullptr);
  if (!sql.execute(false)) return false;
  if (grouping != nullptr) *grouping = drawn;
  return true;
}

/* The TYPE column of HSMMAP and HCMMAP: always a quoted identifier. */
static std::string quoted_type_column(MonitorRepository* repository) {
  // The two list functions of the maps build the same name piece by piece; a change to the word or
  // its case has to be made there as well, or the rows written could not be read back.
  std::string quote = repository->getIdentifierQuote().str();
  return quote + (repository->usesLowerCaseNames() ? "type" : "TYPE") + quote;
}

bool MonitorRepository::insertHistoricStandardMetricMap(int grouping, int fieldIndex, const VqbString& name, int type,
                                                        int size) {
  VqbString typeText;
  if (!formatHistoricType(type, size, typeText)) {
    setMessage(1062);
    return false;
  }
  std::string columns = " (HGM_ID, FLDIDIX, FLDNAME, " + quoted_type_column(this) + ") VALUES (?,?,?,?)";
  return MrSqlText(this)
      .add("INSERT INTO ").table("HSMMAP").add(columns.c_str())
      .valueInt(grouping).valueInt(fieldIndex).valueText(mr_text_of(name)).valueText(typeText.c_str())
      .execute(false);
}

// The rule is the last parameter but the third value, since RU_ID stands before OUTNAME in the
// column list.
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
      .valueInt(grouping).valueInt(column).valueInt(rule).valueText(mr_text_of(outputName)).valueText(typeText.c_str())
      .execute(false);
}

// Removes the HGMETA row alone. The maps and the tables of the grouping have functions of their
// own below.
bool MonitorRepository::deleteHistoricMeta(int grouping) {
  return mr_run_deletes(this, {{"HGMETA", " WHERE HGM_ID = "}}, grouping);
}

bool MonitorRepository::deleteHistoricStandardMetricMap(int grouping) {
  return mr_run_deletes(this, {{"HSMMAP", " WHERE HGM_ID = "}}, grouping);
}

bool MonitorRepository::deleteHistoricCustomMetricMap(int grouping) {
  return mr_run_deletes(this, {{"HCMMAP", " WHERE HGM_ID = "}}, grouping);
}

// The steps run in this order and stop at the first failure, so if an index cannot be dropped, the
// map is already deleted and the table still stands. No transaction is opened here, and the row in
// HGMETA is left alone.
bool MonitorRepository::deleteHistoricStandardMetrics(int grouping) {
  return deleteHistoricStandardMetricMap(grouping) && dropStandardMetricIndexes(grouping) &&
         dropStandardMetricTable(grouping);
}

bool MonitorRepository::deleteHistoricCustomMetrics(int grouping) {
  return deleteHistoricCustomMetricMap(grouping) && dropCustomMetricIndexes(grouping) &&
         dropCustomMetricTable(grouping);
}

/* ======================================================================
** Historic writers
*/

namespace {

/* What tells the two metric writers apart. */
struct MetricWriterKind {
  const char* table;       /* "HSM%d" or "HCM%d" */
  bool fieldIndex;         /* a FIELDIDX column first */
  int noWriter;            /* the message of a row without a writer */
  const char* endFailure;  /* the prefix of a failed end */
};

const MetricWriterKind k_standard = {"HSM%d", true, 1097, "Error finalizing historic standard metric data: "};
const MetricWriterKind k_custom = {"HCM%d", false, 1098, "Error finalizing historic custom metric data: "};

}  // namespace

// Opens the bulk inserter for HSM<n> or HCM<n> and keeps it in a member until endMetricWriter. The
// caller's type and size arrays must have g and m entries. Rows written later have to use the same
// g and m, because the columns are fixed here.
bool MonitorRepository::beginMetricWriter(bool standard, int n, int g, const int* groupTypes,
                                          const int* groupSizes, int m, const int* metricTypes,
                                          const int* metricSizes) {
  const MetricWriterKind& kind = standard ? k_standard : k_custom;
  // References to the members of the chosen kind: assigning to writer or count below changes the
  // repository's own state, and the two kinds can be open side by side.
  MrBulkInsert*& writer = standard ? standardMetricInserter_ : customMetricInserter_;
  int& count = standard ? standardMetricNesting_ : customMetricNesting_;
  // Without metrics there is no writer and the count stays as it is; the row functions and the end
  // accept this case too, so a caller need not treat it apart.
  if (m <= 0) return true;
  // A begin while a writer is open succeeds but neither counts nor looks at its arguments: the
  // open writer keeps its table and columns, and the first end closes it.
  if (writer != nullptr && count > 0) return true;
  if (g < 0) g = 0;
  // With g=2 and m=1 the standard list is "FIELDIDX, GRPFLD1, GRPFLD2, SM1" and total is 4; a
  // custom writer with g=0 and m=2 gets "CM1, CM2" and total 2. The flag first is true only while
  // the list is still empty.
  std::string columns = kind.fieldIndex ? "FIELDIDX" : "";
  bool first = !kind.fieldIndex;
  for (int i = 1; i <= g; i++, first = false) columns += (first ? "GRPFLD" : ", GRPFLD") + std::to_string(i);
  for (int i = 1; i <= m; i++, first = false)
    columns += (first ? "" : ", ") + std::string(standard ? "SM" : "CM") + std::to_string(i);
  char name[32];
  snprintf(name, sizeof name, kind.table, n);
  MrBulkInsert* insert = new MrBulkInsert();
  int total = (kind.fieldIndex ? 1 : 0) + g + m;
  if (!insert->open(qualifyName(name, true), VqbString(columns.c_str()), this, total)) {
    // The error text is taken over before destroy, as the inserter cannot be asked for it
    // afterwards. The member is not yet changed, so a failed open leaves the earlier state in
    // place.
    lastError_ = insert->getLastError();
    insert->destroy();
    return false;
  }
  int column = 0;
  // The columns are declared in the order of their names in the list above: field index, groups,
  // metrics. The row functions count on the same positions.
  if (kind.fieldIndex) insert->declareColumn(column++, VQB_TYPE_INT, 0);
  for (int i = 0; i < g; i++) insert->declareColumn(column++, groupTypes[i], groupSizes[i]);
  for (int i = 0; i < m; i++) insert->declareColumn(column++, metricTypes[i], metricSizes[i]);
  // Reached with a writer only when its count was not above 0. It is replaced after the new one
  // has opened, so the member never points to a destroyed inserter.
  if (writer != nullptr) writer->destroy();
  writer = insert;
  count++;
  return true;
}

// Closes the writer when the count falls to 0: the rows still held are flushed, then the inserter
// is destroyed and the member cleared, so that a later begin starts afresh.
bool MonitorRepository::endMetricWriter(bool standard) {
  const MetricWriterKind& kind = standard ? k_standard : k_custom;
  MrBulkInsert*& writer = standard ? standardMetricInserter_ : customMetricInserter_;
  int& count = standard ? standardMetricNesting_ : customMetricNesting_;
  count--;
  // An end without a counted begin. After a begin with m=0 the count goes from 0 to -1, is set
  // back to 0, and the end succeeds because there is no writer; if a writer does exist, the calls
  // do not pair up and 1099 is reported.
  if (count < 0) {
    count = 0;
    if (writer == nullptr) return true; /* a begin that opened nothing */
    setMessage(1099);
    return false;
  }
  if (count > 0 || writer == nullptr) return true;
  // The writer's own error is appended while the writer still exists. It must not be destroyed on
  // this path, since the rows not yet written are reached through it.
  if (!flushBulkInsert(writer)) {
    lastError_ = kind.endFailure;
    lastError_.append(writer->getLastError());
    count = 1; /* the writer stays open, and a later end tries again */
    return false;
  }
  writer->destroy();
  writer = nullptr;
  return true;
}

bool MonitorRepository::beginHistoricStandardMetrics(int n, int g, const int* groupTypes, const int* groupSizes,
                                                     int m, const int* metricTypes, const int* metricSizes) {
  return beginMetricWriter(true, n, g, groupTypes, groupSizes, m, metricTypes, metricSizes);
}

bool MonitorRepository::beginHistoricCustomMetrics(int n, int g, const int* groupTypes, const int* groupSizes,
                                                   int m, const int* metricTypes, const int* metricSizes) {
  return beginMetricWriter(false, n, g, groupTypes, groupSizes, m, metricTypes, metricSizes);
}

bool MonitorRepository::endHistoricStandardMetrics() { return endMetricWriter(true); }

bool MonitorRepository::endHistoricCustomMetrics() { return endMetricWriter(false); }

// Column 0 of the row is the field index, so the groups start at column 1 and the metrics at 1 +
// g: with g=2 the first metric goes to column 3, as beginMetricWriter declared it.
bool MonitorRepository::writeHistoricStandardMetricRow(int fieldIndex, int g, const VqbDatavar* groups, int m,
                                                       const VqbDatavar* metrics) {
  if (m <= 0) return true;
  if (standardMetricInserter_ == nullptr) {
    setMessage(1097);
    return false;
  }
  VqbDatavar index;
  index.setInt(fieldIndex);
  // The index is set before mr_write_row is called, which gets only the groups and metrics and
  // knows nothing of column 0 but the offset.
  if (!standardMetricInserter_->setValue(0, index)) {
    lastError_ = standardMetricInserter_->getLastError();
    return false;
  }
  return mr_write_row(standardMetricInserter_, 1, g, groups, m, metrics, lastError_);
}

// The custom tables have no FIELDIDX, so the groups start at column 0 and the metrics at g. As
// with the standard rows, a call without metrics succeeds and writes nothing, even when no writer
// is open.
bool MonitorRepository::writeHistoricCustomMetricRow(int g, const VqbDatavar* groups, int m,
                                                     const VqbDatavar* metrics) {
  if (m <= 0) return true;
  if (customMetricInserter_ == nullptr) {
    setMessage(1098);
    return false;
  }
  return mr_write_row(customMetricInserter_, 0, g, groups, m, metrics, lastError_);
}

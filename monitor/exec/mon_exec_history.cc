/*
** The historic metrics of a task: start loads the grouping of the task's
** newest execution and its values into the rule engine, and the engine's
** last three callbacks store this run's grouping for the next run. There
** are always 25 standard metrics per field, typed by
** getGenericMetricTypeInfo. A stored field index outside the grouping's
** fields is skipped with a log line, so nothing lands out of range.
*/
#include "mon_exec.h"

namespace {

// Width of a standard metric row, shared by storing and loading. Tables of earlier runs were
// created with it and loadHistory reads them back with it, so a changed value would no longer
// match stored groupings.
constexpr int kStandardMetrics = 25;

// Holds a cursor that may be null, so the early returns below need no release of their own. A copy
// would release the same cursor twice.
struct CursorHold {
  DmonCursor* cursor;
  ~CursorHold() {
    if (cursor != nullptr) cursor->release();
  }
};

// Counts by reading to the end and rewinds for the real pass. The caller caches the rows first. A
// read error ends the count just as the last row does.
int countRows(DmonCursor* cursor) {
  int rows = 0;
  while (cursor->next() == 1) rows++;
  cursor->reset();
  return rows;
}

}  // namespace

// False stops the start, and is kept for a missing engine or repository, unreadable descriptions
// and a refused load object. Value tables that cannot be opened only leave the engine without
// those values.
bool DmonExecImpl::loadHistory() {
  /* 1. */
  if (engine_ == nullptr) return setError(message(496)), false;
  if (repository_ == nullptr) return setError(message(497)), false;
  /* 2. */
  int n = -1;
  if (!repository_->findLatestHistoricMetaOfTask(taskId_, &n)) return setRepositoryError(), false;
  // No execution of the task has stored a grouping yet, as on a first run; that is a success.
  if (n < 0) return true;
  /* 3. */
  CursorHold meta{repository_->selectHistoricMeta(n)};
  CursorHold standard{repository_->listHistoricStandardMetricMap(n)};
  CursorHold custom{repository_->listHistoricCustomMetricMap(n)};
  for (DmonCursor* c : {meta.cursor, standard.cursor, custom.cursor})
    if (c == nullptr || !c->cacheRows()) return setError(message(498)), false;
  /* 4. */
  if (meta.cursor->next() != 1) return setError(message(499)), false;
  // Group names fill columns 1 to 5 from the left and the first null ends them: with names in 1, 2
  // and 4, g is 2 and the fourth is ignored.
  int g = 0;
  while (g < 5 && !meta.cursor->isNull(1 + g)) g++;
  int f = countRows(standard.cursor), c = countRows(custom.cursor);
  /* 5. */
  MEHistoricLoad* load = engine_->createHistoricLoad(g, f, c);
  if (load == nullptr) {
    VqbString error;
    engine_->getLastError(error);
    return setError(message(500, error)), false;
  }
  /* 6. */
  auto inRange = [this](int index, int count, const char* what) {
    // Stored indexes start at 1, the engine's at 0. With a count of 1, index 1 becomes slot 0,
    // while 0 and 2 are logged and skipped.
    if (index >= 1 && index <= count) return true;
    logMessage(VqbString().format("Historic %s %d is out of range: skipped", what, index));
    return false;
  };
  int type = 0, length = 0;
  // The type text of group field i stands five columns after its name. A text that does not parse
  // leaves the field undescribed without a message; its values are still loaded below.
  for (int i = 0; i < g; i++)
    if (MonitorRepository::parseHistoricType(meta.cursor->getString(6 + i), &type, &length))
      load->setGroupField(i, meta.cursor->getString(1 + i), type, length);
  while (standard.cursor->next() == 1) {
    int index = standard.cursor->getInt(1);
    if (inRange(index, f, "field index") &&
        MonitorRepository::parseHistoricType(standard.cursor->getString(3), &type, &length))
      load->setStandardField(index - 1, standard.cursor->getString(2), type, length);
  }
  while (custom.cursor->next() == 1) {
    int index = custom.cursor->getInt(1);
    if (inRange(index, c, "custom metric number") &&
        MonitorRepository::parseHistoricType(custom.cursor->getString(4), &type, &length))
      load->setCustomMetric(index - 1, custom.cursor->getString(3), type, length, custom.cursor->getInt(2));
  }
  /* 7. */
  CursorHold values{repository_->openHistoricStandardMetricData(n, g, kStandardMetrics)};
  // A lost value table is logged, and the custom metrics are still tried.
  if (values.cursor == nullptr) {
    logMessage(VqbString("Listing historic standard metrics failed with: "));
    logMessage(message(498));
  } else {
    int previous = 0;
    bool any = false;
    while (values.cursor->next() == 1) {
      int index = values.cursor->getInt(0);
      // Skipped before the group test, so a bad row neither opens a group nor changes previous.
      if (!inRange(index, f, "field index")) continue;
      // Each group's rows come in rising field order, so an index that does not rise starts a new
      // group. Rows (a, 1), (a, 2), (b, 1): at the third, 1 <= 2 ends group a and sets b's group
      // values. The flag any keeps the first row from ending a group that was never begun.
      if (!any || index <= previous) {
        if (any) load->endStandardGroup();
        for (int i = 0; i < g; i++) load->setGroupValue(i, values.cursor->getValue(1 + i));
      }
      // Column 0 is the field index and the group values follow, so with g = 2 the metrics start
      // at column 3.
      for (int m = 0; m < kStandardMetrics; m++)
        load->setStandardValue(index - 1, m, values.cursor->getValue(g + 1 + m));
      previous = index;
      any = true;
    }
    // The last group has no following row to end it.
    if (any) load->endStandardGroup();
  }
  /* 8. */
  if (g == 0 && c == 0) return true;
  CursorHold rows{repository_->openHistoricCustomMetricData(n, g, c)};
  // Without group fields or without custom metrics a null cursor is no trouble worth a log line.
  if (rows.cursor == nullptr) {
    if (g >= 1 && c >= 1) {
      logMessage(VqbString("Listing historic custom metrics failed with: "));
      logMessage(message(498));
    }
    return true;
  }
  // These rows have no index column: group values start at 0 and custom values at g. One row is
  // one whole group, so each is ended at once.
  while (rows.cursor->next() == 1) {
    for (int i = 0; i < g; i++) load->setGroupValue(i, rows.cursor->getValue(i));
    for (int j = 0; j < c; j++) load->setCustomValue(j, rows.cursor->getValue(g + j));
    load->endCustomRow();
  }
  /* 9. */
  return true;
}

// Failures here and in the next two callbacks go to the engine through error, not straight into
// the session. The meta row is inserted first because its id keys the maps and tables that follow.
bool DmonExecImpl::onHistoricGrouping(MEHistoricGrouping* grouping, VqbString& error) {
  /* 1, 2. */
  Historic& h = historic_;
  // Clears what an earlier grouping left, so both open flags are false until the writers below are
  // open.
  h = Historic();
  int g = grouping->getGroupCount(), f = grouping->getStandardFieldCount(), c = grouping->getCustomMetricCount();
  h.groups = g;
  h.fields = f;
  h.customs = c;
  std::vector<VqbString> names(g);
  h.groupTypes.resize(g);
  h.groupLengths.resize(g);
  for (int i = 0; i < g; i++) names[i] = grouping->getGroupField(i, &h.groupTypes[i], &h.groupLengths[i]);
  int metricTypes[kStandardMetrics], metricLengths[kStandardMetrics];
  for (int m = 0; m < kStandardMetrics; m++) metricTypes[m] = getGenericMetricTypeInfo(m, &metricLengths[m]);
  std::vector<VqbString> outputs(c);
  std::vector<int> customTypes(c), customLengths(c), ruleIds(c);
  for (int j = 0; j < c; j++) outputs[j] = grouping->getCustomMetric(j, &customTypes[j], &customLengths[j], &ruleIds[j]);
  /* 3. */
  if (!repository_->insertHistoricMeta(executionId_, &h.id, g, names.data(), h.groupTypes.data(),
                                       h.groupLengths.data())) {
    error.format("Create historic grouping: %s", repository_->getLastError().c_str());
    return false;
  }
  /* 4. */
  for (int i = 0; i < f; i++) {
    int type = 0, length = 0;
    VqbString name = grouping->getStandardField(i, &type, &length);
    // Stored as i + 1; loadHistory subtracts the 1 again.
    if (!repository_->insertHistoricStandardMetricMap(h.id, i + 1, name, type, length))
      return error = repository_->getLastError(), false;
  }
  if (!repository_->createStandardMetricTable(h.id, g, h.groupTypes.data(), h.groupLengths.data(),
                                              kStandardMetrics, metricTypes, metricLengths)) {
    error.format("Create HSM table: %s", repository_->getLastError().c_str());
    return false;
  }
  /* 5, 6. */
  if (c != 0) {
    for (int j = 0; j < c; j++)
      if (!repository_->insertHistoricCustomMetricMap(h.id, j + 1, outputs[j], customTypes[j], customLengths[j],
                                                      ruleIds[j]))
        return error = repository_->getLastError(), false;
    if (!repository_->createCustomMetricTable(h.id, g, h.groupTypes.data(), h.groupLengths.data(), c,
                                              customTypes.data(), customLengths.data())) {
      error.format("Create HSM table: %s", repository_->getLastError().c_str());
      return false;
    }
  }
  /* 7. */
  if (!repository_->beginHistoricStandardMetrics(h.id, g, h.groupTypes.data(), h.groupLengths.data(),
                                                 kStandardMetrics, metricTypes, metricLengths)) {
    error.format("Prep HSM row: %s", repository_->getLastError().c_str());
    return false;
  }
  // Set only once the writer is open: onHistoricRow refuses rows without it and onHistoricEnd has
  // nothing to end. It stays set if the custom writer then fails, so onHistoricEnd still ends the
  // standard one.
  h.standardOpen = true;
  if (c != 0) {
    if (!repository_->beginHistoricCustomMetrics(h.id, g, h.groupTypes.data(), h.groupLengths.data(), c,
                                                 customTypes.data(), customLengths.data())) {
      error.format("Prep HCM row: %s", repository_->getLastError().c_str());
      return false;
    }
    h.customOpen = true;
  }
  /* 8. */
  h.groupValues.resize(g);
  // Buffers are sized once here and reused for every row.
  h.standardValues.resize(kStandardMetrics);
  h.customValues.resize(c);
  return true;
}

// One engine row is one group and becomes one standard row per field, in field order, plus one
// custom row if there are custom metrics. Group a with two fields is written as (a, 1), (a, 2),
// the order by which loadHistory tells groups apart.
bool DmonExecImpl::onHistoricRow(MEHistoricRow* row, VqbString& error) {
  Historic& h = historic_;
  if (!h.standardOpen) return error = "No historic grouping is open.", false;
  /* 1. */
  for (int i = 0; i < h.groups; i++) h.groupValues[i] = row->getGroupValue(i);
  /* 2. */
  for (int k = 0; k < h.fields; k++) {
    for (int m = 0; m < kStandardMetrics; m++) h.standardValues[m] = row->getStandardValue(k, m);
    if (!repository_->writeHistoricStandardMetricRow(k + 1, h.groups, h.groupValues.data(), kStandardMetrics,
                                                     h.standardValues.data()))
      return error = repository_->getLastError(), false;
  }
  /* 3. */
  if (h.customs == 0) return true;
  for (int j = 0; j < h.customs; j++) h.customValues[j] = row->getCustomValue(j);
  if (!repository_->writeHistoricCustomMetricRow(h.groups, h.groupValues.data(), h.customs, h.customValues.data()))
    return error = repository_->getLastError(), false;
  /* 4. */
  return true;
}

// Ends the writers before the indexes are created, so indexing starts after the last row.
bool DmonExecImpl::onHistoricEnd(VqbString& error) {
  Historic h = std::move(historic_);
  // The move copies the numbers and flags without clearing them, so this reset is what marks the
  // grouping closed, whichever return follows.
  historic_ = Historic();
  if (!h.standardOpen) return true;
  if (!repository_->endHistoricStandardMetrics()) return error = repository_->getLastError(), false;
  if (h.customOpen && !repository_->endHistoricCustomMetrics()) return error = repository_->getLastError(), false;
  if (!repository_->createStandardMetricIndexes(h.id, h.groups)) return error = repository_->getLastError(), false;
  if (h.customs > 0 && !repository_->createCustomMetricIndexes(h.id, h.groups))
    return error = repository_->getLastError(), false;
  return true;
}

/*
** Ids and bulk rows: the id counters of UCURID, the bulk inserter, and the
** three writers an execution fills while its task runs (the standard- and
** custom-metric tables HSM<n> and HCM<n>, and the row log).
**
** Counters. An id is taken by an UPDATE guarded by NI_VAL < N, without a
** transaction or a lock: of several processes that read the same last id
** only one changes the row, and the others read again. So ids of one
** counter are unique across processes sharing a repository file. Under
** heavy contention a read or an UPDATE can fail with a busy database; it
** is tried again a few times (a lost try) before the draw fails.
**
** Bulk rows. Historic rows and row logs are the bulk of what an execution
** writes, so they are never written one statement with a commit each: a
** data-access connection's own inserters take a batch at a time, and the
** fallback path buffers a batch and writes it with one prepared statement
** in one repository transaction. A failed batch stays buffered, and the
** next row or end tries it again.
**
** Text sizes count characters as np_uchar_length does (an invalid byte is
** one character); a longer text is cut at the last whole character within
** the size.
**
** Row log. A logged row is one group of pieces (one table row each), so a
** batch, and with it a commit, never ends inside a logged row: a run that
** is killed leaves each of its logged rows whole or absent.
**
** Tested by mon_repos_bulk_test.cc and ../exec/event_row_log_test.cc.
*/
#include <new>
#include <string>

#include "cfgfile.h"
#include "mon_repos.h"
#include "mon_repos_sql.h"

#define MON_EXEC_COMPONENT "Monitor Exec"

/* ======================================================================
** Counters
*/

bool MonitorRepository::nextUniqueId(const char* counter, VqbDatavar* id) {
  lastError_ = "";
  /* The three texts depend on the table's name alone: made once. */
  if (counterSql_[0].isNull()) {
    VqbString table = qualifyName("UCURID", true);
    counterSql_[0].format("SELECT NI_VAL FROM %s WHERE NI_KEY=? ORDER BY NI_VAL DESC", table.c_str());
    counterSql_[1].format("UPDATE %s SET NI_VAL = ? WHERE NI_KEY=? AND NI_VAL < ?", table.c_str());
    counterSql_[2].format("INSERT INTO %s (NI_KEY, NI_VAL) VALUES (?,?)", table.c_str());
  }
  const VqbString &select = counterSql_[0], &update = counterSql_[1], &insert = counterSql_[2];
  VqbDatavar name = VqbDatavar::owning(counter);
  bool inserted = false;
  /* Writers of other processes can keep the file locked past the back
  ** end's wait; a read or an UPDATE that failed is tried again this often
  ** before the draw fails with its text. */
  int failuresLeft = 3;
  for (;;) {
    for (int attempt = 0; attempt < 1000; attempt++) {
      DmonCursor* cursor = openQuery(false, select, 1, &name);
      if (cursor == nullptr) {
        if (failuresLeft-- > 0) continue;
        return false;
      }
      int rc = cursor->next();
      if (rc == 2) {
        if (lastError_.isEmpty()) lastError_.format("The counter %s cannot be read.", counter != nullptr ? counter : "");
        cursor->release();
        if (failuresLeft-- > 0) continue;
        return false;
      }
      if (rc == 0) {
        cursor->release();
        break;
      }
      VqbDatavar last = cursor->getValue(0);
      cursor->release();
      if (last.isNull()) {
        setMessage(1143);
        return false;
      }
      VqbDatavar next;
      next.setInt(last.toInt64() + 1);
      int changed = 0;
      if (!execute(false, update, &changed, 3, &next, &name, &next)) {
        if (failuresLeft-- > 0) continue;
        return false;
      }
      if (changed >= 1) {
        if (id != nullptr) *id = next;
        return true;
      }
      if (attempt == 999) {
        setMessage(1143);
        return false;
      }
    }
    /* No row for the counter yet. */
    if (inserted) {
      setMessage(1143);
      return false;
    }
    VqbDatavar zero;
    zero.setInt(0);
    if (!execute(false, insert, nullptr, 2, &name, &zero)) return false;
    inserted = true;
  }
}

bool MonitorRepository::drawId(const char* counter, int* id) {
  VqbDatavar value;
  if (!nextUniqueId(counter, &value)) return false;
  if (value.isNull()) {
    setMessage(1143);
    return false;
  }
  *id = value.toInt();
  return true;
}

/* ======================================================================
** The bulk inserter
*/

int mrBulkRowsPerBatch() { return monIntSetting("MONITOR/BULK_ROW_SIZE", 1000, 1, 1000000); }

MrBulkInsert::~MrBulkInsert() {
  if (statement_ != nullptr) statement_->release();
  if (batchInserter_ != nullptr) batchInserter_->release();
  if (resultSetInserter_ != nullptr) resultSetInserter_->release();
}

void MrBulkInsert::destroy() { delete this; }

bool MrBulkInsert::open(const VqbString& table, const VqbString& columns, MonitorRepository* repository,
                        int columnCount) {
  repository_ = repository;
  rowsPerBatch_ = mrBulkRowsPerBatch();
  columnCount_ = columnCount > 0 ? columnCount : 0;
  rowCount_ = 0;
  columnSizes_.assign((size_t)columnCount_, 0);
  std::string marks;
  for (int i = 0; i < columnCount_; i++) marks += i == 0 ? "?" : ",?";
  VqbString insert;
  insert.format("INSERT INTO %s (%s) VALUES (%s)", table.c_str(), columns.c_str(), marks.c_str());
  MrDataConnection* connection = static_cast<MrDataConnection*>(repository->getConnection());
  int kind = connection != nullptr ? connection->getBulkKind() : 0;
  if (kind == 1) {
    batchInserter_ = connection->createBatchInserter(insert, rowsPerBatch_);
    if (batchInserter_ == nullptr) lastError_ = connection->getLastError();
    return batchInserter_ != nullptr;
  }
  if (kind == 2) {
    VqbString query;
    query.format("SELECT %s FROM %s WHERE 1=0", columns.c_str(), table.c_str());
    resultSetInserter_ = connection->createResultSetInserter(query, rowsPerBatch_);
    if (resultSetInserter_ == nullptr) lastError_ = connection->getLastError();
    return resultSetInserter_ != nullptr;
  }
  statement_ = repository->prepare(insert);
  if (statement_ == nullptr) {
    lastError_ = repository->getLastError();
    return false;
  }
  try {
    values_.assign((size_t)rowsPerBatch_ * (size_t)columnCount_, VqbDatavar());
  } catch (const std::exception&) {
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
    return false;
  }
  return true;
}

bool MrBulkInsert::declareColumn(int column, int type, int size) {
  if (column < 0 || column >= columnCount_) return true;
  columnSizes_[(size_t)column] = size;
  if (batchInserter_ != nullptr)
    batchInserter_->declareColumn(column, type, size, 0);
  else if (statement_ != nullptr)
    statement_->declareParameter(column, type, size);
  return true;
}

bool MrBulkInsert::setValue(int column, const VqbDatavar& given) {
  if (column < 0 || column >= columnCount_) {
    lastError_.format("Column %d is not one of the %d columns of the bulk insert.", column, columnCount_);
    return false;
  }
  const VqbDatavar* value = &given;
  VqbDatavar cut;
  int size = columnSizes_[(size_t)column];
  if (given.type() == VQB_TYPE_TEXT && !given.isNull() && size > 0) {
    VqbString text(given.text());
    if (text.charLength() > (size_t)size) {
      cut.assign(text.str().substr(0, text.charOffset((size_t)size)).c_str());
      value = &cut;
    }
  }
  /* A connection's inserter gets a group's rows only when it is whole. */
  if (grouping_ && stagesGroups()) {
    size_t at = (size_t)groupRows_ * (size_t)columnCount_ + (size_t)column;
    if (staged_.size() <= at) staged_.resize((size_t)(groupRows_ + 1) * (size_t)columnCount_);
    staged_[at] = *value;
    return true;
  }
  if (batchInserter_ != nullptr) {
    if (batchInserter_->setValue(rowCount_, column, *value)) return true;
    lastError_ = batchInserter_->getLastError();
    return false;
  }
  if (resultSetInserter_ != nullptr) {
    if (resultSetInserter_->setValue(column, *value)) return true;
    lastError_ = resultSetInserter_->getLastError();
    return false;
  }
  if (statement_ == nullptr) {
    lastError_ = "The bulk insert is not open.";
    return false;
  }
  size_t capacity = values_.size() / (size_t)(columnCount_ > 0 ? columnCount_ : 1);
  if ((size_t)rowCount_ >= capacity) {
    if (grouping_) {
      /* A group goes on past the batch: the buffer grows for it. */
      try {
        values_.resize((capacity + (capacity > 0 ? capacity : 1)) * (size_t)columnCount_);
      } catch (const std::exception&) {
        lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
        return false;
      }
    } else if (!repository_->flushBulkInsert(this)) {
      /* A batch whose write failed is still buffered: write it first. */
      return false;
    }
  }
  values_[(size_t)rowCount_ * (size_t)columnCount_ + (size_t)column] = *value;
  return true;
}

void MrBulkInsert::beginGroup() {
  if (grouping_ && !stagesGroups()) {
    /* The rows of a group left open are not written. */
    for (int r = rowCount_ - groupRows_; r < rowCount_; r++)
      for (int c = 0; c < columnCount_; c++) values_[(size_t)r * (size_t)columnCount_ + (size_t)c] = VqbDatavar();
    rowCount_ -= groupRows_;
  }
  grouping_ = true;
  groupRows_ = 0;
}

bool MrBulkInsert::passStagedRows() {
  /* A group longer than a batch goes in batches of one transaction, the
  ** last of them written at the group's end: the group is whole in the
  ** table at its end, or not there. */
  if (groupRows_ <= rowsPerBatch_) return passRows();
  if (!repository_->beginTransaction()) return lastError_ = repository_->getLastError(), false;
  bool ok = passRows();
  if (ok && batchInserter_ != nullptr && rowCount_ > 0) {
    ok = batchInserter_->executeBatch();
    if (!ok) lastError_ = batchInserter_->getLastError();
    rowCount_ = 0;
  } else if (ok && resultSetInserter_ != nullptr && batchRows_ > 0) {
    ok = resultSetInserter_->flush();
    if (!ok) lastError_ = resultSetInserter_->getLastError();
    batchRows_ = 0;
  }
  if (!repository_->endTransaction(ok) && ok) {
    lastError_ = repository_->getLastError();
    ok = false;
  }
  return ok;
}

bool MrBulkInsert::passRows() {
  int rows = groupRows_;
  /* The batch is written first when the group would not fit into it. */
  if (batchInserter_ != nullptr) {
    if (rowCount_ > 0 && rowCount_ + rows > rowsPerBatch_) {
      if (!batchInserter_->executeBatch()) return lastError_ = batchInserter_->getLastError(), false;
      rowCount_ = 0;
    }
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < columnCount_; c++)
        if (!batchInserter_->setValue(rowCount_, c, staged_[(size_t)r * (size_t)columnCount_ + (size_t)c]))
          return lastError_ = batchInserter_->getLastError(), false;
      if (++rowCount_ >= rowsPerBatch_) {
        if (!batchInserter_->executeBatch()) return lastError_ = batchInserter_->getLastError(), false;
        rowCount_ = 0;
      }
    }
    return true;
  }
  if (batchRows_ > 0 && batchRows_ + rows > rowsPerBatch_) {
    if (!resultSetInserter_->flush()) return lastError_ = resultSetInserter_->getLastError(), false;
    batchRows_ = 0;
  }
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columnCount_; c++)
      if (!resultSetInserter_->setValue(c, staged_[(size_t)r * (size_t)columnCount_ + (size_t)c]))
        return lastError_ = resultSetInserter_->getLastError(), false;
    if (!resultSetInserter_->addRow()) return lastError_ = resultSetInserter_->getLastError(), false;
    /* The inserter writes its batch itself when it is full. */
    if (++batchRows_ >= rowsPerBatch_) batchRows_ = 0;
  }
  return true;
}

bool MrBulkInsert::endGroup() {
  if (!grouping_) return true;
  if (stagesGroups()) {
    bool ok = passStagedRows();
    grouping_ = false;
    groupRows_ = 0;
    return ok;
  }
  grouping_ = false;
  groupRows_ = 0;
  return rowCount_ < rowsPerBatch_ || repository_->flushBulkInsert(this);
}

bool MrBulkInsert::endRow() {
  /* A row whose value could not be buffered ends nothing beyond the
  ** buffer. */
  size_t capacity = values_.size() / (size_t)(columnCount_ > 0 ? columnCount_ : 1);
  bool room = stagesGroups() || statement_ == nullptr || (size_t)rowCount_ < capacity;
  if (grouping_) {
    if (!room) return true;
    groupRows_++;
    if (!stagesGroups()) rowCount_++;
    else if (staged_.size() < (size_t)groupRows_ * (size_t)columnCount_)
      staged_.resize((size_t)groupRows_ * (size_t)columnCount_);
    return true;
  }
  if (room) rowCount_++;
  if (batchInserter_ != nullptr) {
    if (rowCount_ < rowsPerBatch_) return true;
    rowCount_ = 0;
    if (batchInserter_->executeBatch()) return true;
    lastError_ = batchInserter_->getLastError();
    return false;
  }
  if (resultSetInserter_ != nullptr) {
    rowCount_ = 0;
    if (++batchRows_ >= rowsPerBatch_) batchRows_ = 0;
    if (resultSetInserter_->addRow()) return true;
    lastError_ = resultSetInserter_->getLastError();
    return false;
  }
  if (rowCount_ >= rowsPerBatch_) return repository_->flushBulkInsert(this);
  return true;
}

bool MonitorRepository::flushBulkInsert(MrBulkInsert* insert) {
  if (insert->batchInserter_ != nullptr) {
    if (insert->rowCount_ != 0 && !insert->batchInserter_->executeBatch()) {
      insert->lastError_ = insert->batchInserter_->getLastError();
      return false;
    }
  } else if (insert->resultSetInserter_ != nullptr) {
    if (!insert->resultSetInserter_->flush()) {
      insert->lastError_ = insert->resultSetInserter_->getLastError();
      return false;
    }
    insert->batchRows_ = 0;
  } else if (insert->statement_ != nullptr && insert->rowCount_ > insert->groupRows_) {
    /* The rows of a group still open stay buffered, moved to the front. */
    int whole = insert->rowCount_ - (insert->grouping_ ? insert->groupRows_ : 0);
    if (!beginTransaction()) {
      insert->lastError_ = lastError_;
      return false;
    }
    MonitorRepositoryStatement* statement = insert->statement_;
    size_t columns = (size_t)insert->columnCount_;
    for (size_t r = 0; r < (size_t)whole; r++) {
      bool ok = true;
      for (size_t c = 0; c < columns && ok; c++) ok = statement->bind((int)c, insert->values_[r * columns + c]);
      if (!ok || !statement->execute()) {
        insert->lastError_ = statement->getLastError();
        endTransaction(false);
        return false;
      }
    }
    if (!endTransaction(true)) {
      insert->lastError_ = lastError_;
      return false;
    }
    for (size_t r = (size_t)whole; r < (size_t)insert->rowCount_; r++)
      for (size_t c = 0; c < columns; c++)
        insert->values_[(r - (size_t)whole) * columns + c] = std::move(insert->values_[r * columns + c]);
    insert->rowCount_ -= whole;
    return true;
  }
  insert->rowCount_ = insert->statement_ != nullptr && insert->grouping_ ? insert->groupRows_ : 0;
  return true;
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

bool MonitorRepository::beginMetricWriter(bool standard, int n, int g, const int* groupTypes,
                                          const int* groupSizes, int m, const int* metricTypes,
                                          const int* metricSizes) {
  const MetricWriterKind& kind = standard ? k_standard : k_custom;
  MrBulkInsert*& writer = standard ? standardMetricInserter_ : customMetricInserter_;
  int& count = standard ? standardMetricNesting_ : customMetricNesting_;
  if (m <= 0) return true;
  if (writer != nullptr && count > 0) return true;
  if (g < 0) g = 0;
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
    lastError_ = insert->getLastError();
    insert->destroy();
    return false;
  }
  int column = 0;
  if (kind.fieldIndex) insert->declareColumn(column++, VQB_TYPE_INT, 0);
  for (int i = 0; i < g; i++) insert->declareColumn(column++, groupTypes[i], groupSizes[i]);
  for (int i = 0; i < m; i++) insert->declareColumn(column++, metricTypes[i], metricSizes[i]);
  if (writer != nullptr) writer->destroy();
  writer = insert;
  count++;
  return true;
}

bool MonitorRepository::endMetricWriter(bool standard) {
  const MetricWriterKind& kind = standard ? k_standard : k_custom;
  MrBulkInsert*& writer = standard ? standardMetricInserter_ : customMetricInserter_;
  int& count = standard ? standardMetricNesting_ : customMetricNesting_;
  count--;
  if (count < 0) {
    count = 0;
    if (writer == nullptr) return true; /* a begin that opened nothing */
    setMessage(1099);
    return false;
  }
  if (count > 0 || writer == nullptr) return true;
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

/* Sets the values of one row in column order from column and ends it;
** false with the inserter's text in error. */
static bool write_row(MrBulkInsert* writer, int column, int g, const VqbDatavar* groups, int m,
                      const VqbDatavar* metrics, VqbString& error) {
  bool ok = true;
  for (int i = 0; i < g && ok; i++) ok = writer->setValue(column++, groups[i]);
  for (int i = 0; i < m && ok; i++) ok = writer->setValue(column++, metrics[i]);
  ok = ok && writer->endRow();
  if (!ok) error = writer->getLastError();
  return ok;
}

bool MonitorRepository::writeHistoricStandardMetricRow(int fieldIndex, int g, const VqbDatavar* groups, int m,
                                                       const VqbDatavar* metrics) {
  if (m <= 0) return true;
  if (standardMetricInserter_ == nullptr) {
    setMessage(1097);
    return false;
  }
  VqbDatavar index;
  index.setInt(fieldIndex);
  if (!standardMetricInserter_->setValue(0, index)) {
    lastError_ = standardMetricInserter_->getLastError();
    return false;
  }
  return write_row(standardMetricInserter_, 1, g, groups, m, metrics, lastError_);
}

bool MonitorRepository::writeHistoricCustomMetricRow(int g, const VqbDatavar* groups, int m,
                                                     const VqbDatavar* metrics) {
  if (m <= 0) return true;
  if (customMetricInserter_ == nullptr) {
    setMessage(1098);
    return false;
  }
  return write_row(customMetricInserter_, 0, g, groups, m, metrics, lastError_);
}

/* ======================================================================
** Row log
*/

bool MonitorRepository::beginRowLog(int execution, int* longest) {
  if (rowLogNesting_ >= 1) return true;
  rowLogExecution_ = execution;
  MrBulkInsert* insert = new MrBulkInsert();
  if (!insert->open(qualifyName("ROWLOG", true), VqbString("RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA"), this, 5)) {
    lastError_ = insert->getLastError();
    insert->destroy();
    return false;
  }
  if (longest != nullptr) *longest = maxTextLength_;
  for (int c = 0; c < 4; c++) insert->declareColumn(c, VQB_TYPE_INT, 0);
  insert->declareColumn(4, VQB_TYPE_TEXT, maxTextLength_);
  if (rowLogInserter_ != nullptr) rowLogInserter_->destroy();
  rowLogInserter_ = insert;
  rowLogNesting_++;
  return true;
}

bool MonitorRepository::writeRowLog(int rule, int row, int chunk, const VqbString& text, bool lastChunk) {
  if (rowLogInserter_ == nullptr) {
    setMessage(1100);
    return false;
  }
  VqbDatavar values[4];
  values[0].setInt(rule);
  values[1].setInt(rowLogExecution_);
  values[2].setInt(row);
  values[3].setInt(chunk);
  VqbDatavar data(text.isNull() ? nullptr : text.c_str());
  if (chunk == 0) rowLogInserter_->beginGroup();
  if (!write_row(rowLogInserter_, 0, 4, values, 1, &data, lastError_)) return false;
  if (!lastChunk || rowLogInserter_->endGroup()) return true;
  lastError_ = rowLogInserter_->getLastError();
  return false;
}

bool MonitorRepository::endRowLog() {
  rowLogNesting_--;
  if (rowLogNesting_ < 0) {
    rowLogNesting_ = 0;
    setMessage(1099);
    return false;
  }
  if (rowLogNesting_ > 0 || rowLogInserter_ == nullptr) return true;
  if (!flushBulkInsert(rowLogInserter_)) {
    lastError_ = rowLogInserter_->getLastError();
    rowLogNesting_ = 1; /* the writer stays open, and a later end tries again */
    return false;
  }
  rowLogInserter_->destroy();
  rowLogInserter_ = nullptr;
  return true;
}

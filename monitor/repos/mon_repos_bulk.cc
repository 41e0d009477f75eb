/*
** The bulk inserter MrBulkInsert: historic rows and row logs are the bulk
** of what an execution writes, so they are never written one statement
** with a commit each. A data-access connection's own inserters take a
** batch at a time, and the fallback path buffers a batch and writes it
** with one prepared statement in one repository transaction. A failed
** batch stays buffered, and the next row or end tries it again. The
** writers that use it are in mon_repos_metrics.cc (the historic tables)
** and mon_repos_executions.cc (the row log).
**
** Groups. Rows written between beginGroup and endGroup reach the table in
** one batch; a group longer than a batch goes in batches of one
** transaction, whole at its end, or not there.
**
** Text sizes count characters as np_uchar_length does (an invalid byte is
** one character); a longer text is cut at the last whole character within
** the size.
**
** Tested by mon_repos_bulk_test.cc and ../exec/event_row_log_test.cc.
*/
#include <new>
#include <string>

#include "cfgfile.h"
#include "mon_repos.h"
#include "mon_repos_sql.h"

#define MON_EXEC_COMPONENT "Monitor Exec"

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

/* See mon_repos_sql.h. */
bool mr_write_row(MrBulkInsert* writer, int column, int g, const VqbDatavar* groups, int m,
                      const VqbDatavar* metrics, VqbString& error) {
  bool ok = true;
  for (int i = 0; i < g && ok; i++) ok = writer->setValue(column++, groups[i]);
  for (int i = 0; i < m && ok; i++) ok = writer->setValue(column++, metrics[i]);
  ok = ok && writer->endRow();
  if (!ok) error = writer->getLastError();
  return ok;
}

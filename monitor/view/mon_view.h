/*
** DmonViewImpl: the reporting side of a session. Nearly every operation
** runs one repository query and hands its cursor over; the row log comes
** through MRowLogCursor, which joins the pieces of each logged row and
** splits the row into its fields; the dashboard scores are computed in
** mon_view_scores.cc. The view has no error text of its own: every failure
** goes to the session's last error. Tested by mon_view_test.cc,
** mon_rowlog_test.cc, mon_view_scores_test.cc and
** fuzz/fuzz_monitor_rowlog.cc.
*/
#ifndef MONITOR_VIEW_MON_VIEW_H
#define MONITOR_VIEW_MON_VIEW_H

#include <utility>
#include <vector>

#include "logcore.h"
#include "mon_repos.h"
#include "vqmon.h"

class DmonSessionImpl;

/* The catalogue component of the view's messages. */
#define MON_VIEW_COMPONENT "Monitor View"
/* The logger of the view's trace lines. */
#define MON_VIEW_LOGGER "VQ.Monitor"
/* The level of the trace lines. */
#define MON_VIEW_TRACE_LEVEL 1

class DmonViewImpl final : public DmonView {
 public:
  DmonViewImpl() = default;
  /* Binds the view to the session, its repository and the logger. */
  void init(DmonSessionImpl* session);
  /* Forgets the view in the session and deletes it. */
  void destroy();

  DmonSessionImpl* session() const { return session_; }
  MonitorRepository* repository() const { return repository_; }
  vq_logger* logger() const { return logger_; }
  /* A catalogue message of "Monitor View" as the session's last error. */
  void setMessage(int number);

  /* What "now" is for the dashboard scores: the current date and time
  ** (tests set a fixed one). */
  static double (*clock)();

  DmonCursor* listExecutions(const VqbDate* from, const VqbDate* to, int task, bool descending) override;
  DmonCursor* listAllExecutions(int task, bool descending) override {
    return listExecutions(nullptr, nullptr, task, descending);
  }
  DmonCursor* listExecutionsBySource(int source, const VqbDate* from, const VqbDate* to) override;
  DmonCursor* listAllExecutionsBySource(int source) override {
    return listExecutionsBySource(source, nullptr, nullptr);
  }
  DmonCursor* listExecutionsByGroup(int dashboard, const VqbDate* from, const VqbDate* to) override;
  DmonCursor* getRowLog(int execution, int rule, int first, int last, bool withRowZero) override;
  DmonCursor* listTriggerCounts(int execution) override;
  int deleteExecution(int execution) override;
  DmonCursor* listExecutionHistory(bool descending) override;
  DmonCursor* listExecutionHistoryInRange(const VqbDate* from, const VqbDate* to, bool descending) override;
  DmonCursor* listExecutionEntries(int execution, int id) override;
  bool writeExecutionEntry(int execution, int id, const VqbString& key, const VqbString& value,
                           bool flag) override;
  bool removeExecutionEntry(int execution, int id, const VqbString& key) override;
  DmonCursor* listReportGroups() override;
  DmonCursor* listDimensions() override;
  DmonCursor* listThresholds() override;
  DmonCursor* listTasksOfThreshold(int threshold) override;
  DmonCursor* listResourceEntries() override;
  DmonCursor* listTasksOfDimension(int dimension) override;
  DmonCursor* listRulesOfDimension(int dimension) override;
  DmonCursor* listReportGroupData(int dashboard, int threshold, int hours, int intervals, bool allRules) override;
  VqbString getObjectTypeName(int type) override;

 private:
  ~DmonViewImpl() override = default;
  /* The forwarding rule: the repository's answer, with its text in the
  ** session when it failed. */
  DmonCursor* passCursor(DmonCursor* cursor);
  bool passResult(bool ok);

  DmonSessionImpl* session_ = nullptr;
  MonitorRepository* repository_ = nullptr; /* the session's, not owned */
  vq_logger* logger_ = nullptr;
};

/* The last stored row of each rule of a run that has not ended, and the
** width W of the pieces (in characters, an escape counting 2): the rows
** whose end a killed run may have lost. */
struct MRowLogEnds {
  std::vector<std::pair<int, int>> lastRows; /* rule id, its last row id */
  int width = 0;
};

/* The row-log cursor: one row per logged row (the pieces of one rule and
** row id joined in order), columns RU_ID, RL_ROWID and the fields DATA1,
** DATA2, ...; the number of fields is that of the first row. A later row
** with fewer fields leaves the slots it does not fill null; fields beyond
** the count are dropped. It owns the repository cursor over the pieces and
** cannot be reset or cached.
**
** Incomplete rows are dropped: a row whose pieces are not numbered 0, 1,
** 2, ... without a gap, and a last row of a rule named in the ends whose
** last piece is full (W - 1 characters or more, so the writer may have
** gone on with another piece that never arrived). The writer commits a
** row's pieces together, so only a file written otherwise holds such rows;
** a run still going may hide its last row until it ends. */
class MRowLogCursor final : public DmonCursor {
 public:
  /* Takes the repository cursor over the pieces (RU_ID, RL_ROWID, RL_SEQ,
  ** RL_DATA ordered by rule, row and piece). */
  explicit MRowLogCursor(DmonCursor* pieces, MRowLogEnds ends = MRowLogEnds())
      : pieces_(pieces), ends_(std::move(ends)) {}
  /* Reads the first row: 1 with it pending, 0 when there are no complete
  ** rows (the cursor is then ended), 2 when the pieces could not be read or
  ** split. */
  int open();

  int next() override;
  int getColumnCount() override { return fieldCount_ + 2; }
  VqbString getColumnName(int index) override;
  VqbString getString(int index) override;
  int getInt(int index) override;
  double getDouble(int index) override;
  bool isNull(int index) override;
  VqbDatavar getValue(int index) override;
  bool cacheRows() override { return false; }
  void release() override;
  bool reset() override { return false; }

  /* Joins the current piece and those after it of the same rule and row
  ** into the row text, noting whether the row is complete; false on a read
  ** error. */
  bool assembleRow();
  /* Assembles rows until a complete one: 1 with it assembled, 0 when the
  ** pieces end first (the cursor is then ended), 2 on a read error. */
  int assembleCompleteRow();
  /* Splits the row text into the fields: building the field array (the
  ** first row), else into its slots. */
  bool splitRow(bool building);

 private:
  ~MRowLogCursor() override = default;
  /* The field of a column from 2 on, or none. */
  const VqbString* field(int index) const;

  DmonCursor* pieces_;       /* owned: released by release */
  VqbString idNames_[2];     /* the pieces' names of their columns 0 and 1 */
  int rule_ = 0, row_ = 0;   /* of the current row */
  VqbString text_;           /* the current row's joined text */
  std::vector<VqbString> fields_;
  int fieldCount_ = 0;       /* fixed by the first row */
  MRowLogEnds ends_;
  bool complete_ = false;    /* the current row's pieces are all there */
  bool firstPending_ = false;
  bool ended_ = false;
  bool failed_ = false;      /* a read error: every later next answers 2 */
};

/* Trace lines of the view at level 1, with the caller's source place. */
void viewTrace(vq_logger* logger, const char* source, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/* The column names of a cursor, joined by "|" (nothing for no columns). */
void traceCursorColumns(vq_logger* logger, const char* source, int line, DmonCursor* cursor);
/* The current row's values as text, joined by "|" (nothing for no columns). */
void traceCursorRow(vq_logger* logger, const char* source, int line, DmonCursor* cursor);
/* Whether the logger writes trace lines (so that they are worth making). */
inline bool viewTracing(vq_logger* logger) { return vq_log_level(logger) <= MON_VIEW_TRACE_LEVEL; }

#endif /* MONITOR_VIEW_MON_VIEW_H */

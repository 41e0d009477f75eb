/*
** The view's operations that forward to one repository operation, the
** opening of the row log, the object type names, the binding to the
** session and the trace helpers. A repository operation that answers none
** (or false) leaves its text in the session's last error.
*/
#include "mon_view.h"

#include <stdarg.h>

#include <new>

#include "mon_session.h"
#include "mon_upper.h"

static double view_now() { return VqbDate().asDouble(); }

// The end of the score window comes from here: ScoreRun::readResults calls it once and counts the
// intervals back from that value, in days. The pointer is static, so a replaced clock holds for
// every view in the process until it is put back.
double (*DmonViewImpl::clock)() = view_now;

/* ---- the binding (mon_upper.h) ---- */

DmonViewImpl* monViewCreate(DmonSessionImpl* session) {
  // The constructor leaves the session, repository and logger null; no operation may run before
  // init has set them.
  DmonViewImpl* view = new DmonViewImpl();
  view->init(session);
  return view;
}

DmonView* monViewInterface(DmonViewImpl* view) { return view; }

void monViewDestroy(DmonViewImpl* view) { view->destroy(); }

void DmonViewImpl::init(DmonSessionImpl* session) {
  session_ = session;
  // The pointer is taken once, at binding; the view does not ask the session for its repository
  // again.
  repository_ = session->getRepository();
  logger_ = vq_log_get_logger(MON_VIEW_LOGGER);
}

void DmonViewImpl::destroy() {
  // The session has to drop its pointer while session_ can still be read; after the delete neither
  // the view nor its members may be touched.
  session_->forgetView();
  delete this;
}

void DmonViewImpl::setMessage(int number) {
  session_->setLastError(vqb_get_message(MON_VIEW_COMPONENT, number, __FILE__, __LINE__));
}

DmonCursor* DmonViewImpl::passCursor(DmonCursor* cursor) {
  // Call this straight after the repository operation, since the text is fetched only now. On
  // success the session's last error stays as it was, so an older text may still be there.
  if (cursor == nullptr) session_->setLastError(repository_->getLastError());
  return cursor;
}

bool DmonViewImpl::passResult(bool ok) {
  if (!ok) session_->setLastError(repository_->getLastError());
  return ok;
}

/* ---- executions and trigger counts ---- */

DmonCursor* DmonViewImpl::listExecutions(const VqbDate* from, const VqbDate* to, int task, bool descending) {
  return passCursor(repository_->listExecutions(from, to, task, descending));
}

DmonCursor* DmonViewImpl::listExecutionsBySource(int source, const VqbDate* from, const VqbDate* to) {
  return passCursor(repository_->listExecutionsOfExecSource(source, from, to));
}

DmonCursor* DmonViewImpl::listExecutionsByGroup(int dashboard, const VqbDate* from, const VqbDate* to) {
  return passCursor(repository_->listExecutionsOfReportGroup(dashboard, from, to));
}

DmonCursor* DmonViewImpl::listTriggerCounts(int execution) {
  return passCursor(repository_->listTriggerCounts(execution));
}

int DmonViewImpl::deleteExecution(int execution) { return passResult(repository_->deleteExecution(execution)) ? 1 : 0; }

DmonCursor* DmonViewImpl::listExecutionHistory(bool descending) {
  return passCursor(repository_->listExecutionHistory(nullptr, nullptr, descending, false));
}

DmonCursor* DmonViewImpl::listExecutionHistoryInRange(const VqbDate* from, const VqbDate* to, bool descending) {
  return passCursor(repository_->listExecutionHistory(from, to, descending, true));
}

/* ---- the resource manager's execution entries ---- */

DmonCursor* DmonViewImpl::listExecutionEntries(int execution, int id) {
  return passCursor(repository_->openExecutionResourceCursor(execution, id));
}

bool DmonViewImpl::writeExecutionEntry(int execution, int id, const VqbString& key, const VqbString& value,
                                       bool flag) {
  return passResult(repository_->callExecutionResourceEx(execution, id, key, value, flag ? 1 : 0));
}

bool DmonViewImpl::removeExecutionEntry(int execution, int id, const VqbString& key) {
  return passResult(repository_->callExecutionResource(execution, id, key));
}

DmonCursor* DmonViewImpl::listResourceEntries() { return passCursor(repository_->openAllResourceCursor()); }

/* ---- dashboards, dimensions, thresholds and who uses them ---- */

DmonCursor* DmonViewImpl::listReportGroups() { return passCursor(repository_->selectReportGroup(-1, VqbString(""))); }

DmonCursor* DmonViewImpl::listDimensions() { return passCursor(repository_->listDimensionRows(-1, VqbString(""))); }

DmonCursor* DmonViewImpl::listThresholds() { return passCursor(repository_->selectThreshold(-1, VqbString(""))); }

DmonCursor* DmonViewImpl::listTasksOfThreshold(int threshold) {
  return passCursor(repository_->listTasksOfThreshold(threshold));
}

DmonCursor* DmonViewImpl::listTasksOfDimension(int dimension) {
  return passCursor(repository_->listTasksOfDimension(dimension));
}

DmonCursor* DmonViewImpl::listRulesOfDimension(int dimension) {
  return passCursor(repository_->listRulesOfDimension(dimension));
}

// The position in the table is the type number, and the score rows carry the same 0, 1 and 2 in
// TYPE, so the order must not change. A number outside the table, such as -1 or 3, gives an empty
// name.
VqbString DmonViewImpl::getObjectTypeName(int type) {
  static const char* const k_names[] = {"Dashboard", "Dimension", "Task"};
  if (type < 0 || type >= (int)(sizeof k_names / sizeof k_names[0])) return VqbString("");
  return VqbString(k_names[type]);
}

/* ---- the row log ---- */

DmonCursor* DmonViewImpl::getRowLog(int execution, int rule, int first, int last, bool withRowZero) {
  /* The rows a run that did not end may have left cut. */
  MRowLogEnds ends;
  // The cursor measures a last piece against this width: with a width of 10, a piece of 9
  // characters counts as full and one of 8 as short.
  ends.width = repository_->getMaxTextLength();
  // Asked for the whole execution, without rule, first or last: a listing bounded to row 2 must
  // still know whether row 2 is its rule's last one.
  DmonCursor* open = repository_->listOpenRowLogEnds(execution);
  if (open == nullptr) {
    session_->setLastError(repository_->getLastError());
    return nullptr;
  }
  while (open->next() == 1) ends.lastRows.emplace_back(open->getInt(0), open->getInt(1));
  open->release();
  DmonCursor* pieces = repository_->listRowLog(execution, rule, first, last, withRowZero);
  if (pieces == nullptr) {
    session_->setLastError(repository_->getLastError());
    return nullptr;
  }
  // The new cursor takes over the pieces. If the allocation fails no constructor has run, so they
  // still belong to this method and are released here.
  MRowLogCursor* cursor = new (std::nothrow) MRowLogCursor(pieces, std::move(ends));
  if (cursor == nullptr) {
    pieces->release();
    setMessage(29);
    return nullptr;
  }
  // Opening reads the first row, which fixes the column count before the caller sees the cursor: a
  // first row "a,b" gives 4 columns. Only 2 is a failure; 0 still hands over an ended cursor with
  // the two id columns.
  if (cursor->open() == 2) {
    // This gives back the pieces too, so they must not be released a second time.
    cursor->release();
    setMessage(517);
    return nullptr;
  }
  return cursor;
}

/* ---- trace lines ---- */

void viewTrace(vq_logger* logger, const char* source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vq_log_vwrite(logger, MON_VIEW_TRACE_LEVEL, source, line, format, args);
  va_end(args);
}

/* Writes the cursor's columns, or its current row's values, joined by "|". */
static void trace_joined(vq_logger* logger, const char* source, int line, DmonCursor* cursor, bool names) {
  int count = cursor->getColumnCount();
  // The level is tested before any value is fetched, so an untraced row costs no string building.
  if (count < 1 || !viewTracing(logger)) return;
  std::string text;
  for (int i = 0; i < count; i++) {
    if (i > 0) text += '|';
    VqbString value = names ? cursor->getColumnName(i) : cursor->getString(i);
    // A null value keeps its place between the bars: "a", null, "c" is written as "a||c".
    if (!value.isNull()) text += value.str();
  }
  // The text goes in as an argument, never as the format, because logged data may contain percent
  // signs.
  vq_log_write(logger, MON_VIEW_TRACE_LEVEL, source, line, "%s", text.c_str());
}

void traceCursorColumns(vq_logger* logger, const char* source, int line, DmonCursor* cursor) {
  trace_joined(logger, source, line, cursor, true);
}

// Reads the row the cursor stands on and does not advance it, so next must have answered 1 before.
void traceCursorRow(vq_logger* logger, const char* source, int line, DmonCursor* cursor) {
  trace_joined(logger, source, line, cursor, false);
}

/*
** The monitor-info dump of an execution and the table bean text. Both are
** read-only: the dump walks the job under its lock and reads each exec
** node under that node's lock; the bean text only steps its cursor.
*/
#include "exec_monitor.h"

#include <new>
#include <string>

#include "bean_text.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"

namespace {

/* Appends <value>, the escaped text, </value>. */
void appendValue(std::string& text, const VqbString& value) {
  text += "<value>";
  beanEscape(text, value.c_str());
  text += "</value>";
}

/* text with every line feed and carriage return replaced by a space. */
std::string one_line(const VqbString& text) {
  // Works on a copy, so that the monitor rows keep the original text while the "JobMon:" log lines
  // stay on one line each.
  std::string line = text.str();
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

/* The part of key after its last "." ("" when it has none) is the row
** key's tail; the prefix is the key up to and including that ".". */
VqbString prefixed(const VqbString& key, const char* name) {
  // "inner.__TOLV_NODE_NAME" with the name "NODE_NAME" gives "inner.NODE_NAME". A key without a
  // "." gives the bare name.
  size_t dot = key.str().rfind('.');
  std::string prefix = dot == std::string::npos ? std::string() : key.str().substr(0, dot + 1);
  return VqbString(prefix + name);
}

/* key holds part at a position after its first character. */
bool holds_after_first(const VqbString& key, const char* part) {
  // The search starts at 1 so that a key which begins with part does not match:
  // "inner.__PCT_COMPLETE" is an entry of an inner step, while a plain "__PCT_COMPLETE" is the
  // exec node's own value, which writeMonitorInfo reports as NODE_PERCENT_COMPLETE. An empty key
  // does not match either.
  size_t at = key.str().find(part, 1);
  return at != std::string::npos;
}

/* The columns of the monitor rows, in order. */
const char* const k_monitor_columns[] = {"JOB_LEVEL_ID", "NODE_ID", "EXEC_INST_ID", "KEY", "VALUE"};

}  // namespace

// The form for logging alone: with no cursor to fill, an empty or null loggerName ends in the
// "Missing output target" error. The last argument is ignored.
bool WEExecImpl::dumpMonitorInfo(WECallCtx* ctx, const char* loggerName, unsigned) {
  return dumpMonitorRows(ctx, loggerName, nullptr);
}

// Each path answers true, even without a target or when the cursor cannot be made. A caller learns
// of a failure only from ctx->failed, so it has to pass a ctx to see one.
bool WEExecImpl::dumpMonitorRows(WECallCtx* ctx, const char* loggerName, WECursor** out) {
  vq_logger* log = loggerName != nullptr && loggerName[0] != '\0' ? vq_log_get_logger(loggerName) : nullptr;
  if (log == nullptr && out == nullptr) {
    if (ctx != nullptr) ctx->failed = 1, ctx->message = "Missing output target";
    return true;
  }
  if (log != nullptr) vq_log_write(log, 3, __FILE__, __LINE__, "%s", "...Begin JobMon Block...");
  ResidentCursor* cursor = nullptr;
  if (out != nullptr) {
    *out = nullptr;
    // *out is already null at this point, so a caller whose cursor could not be made does not find
    // a stale pointer there.
    cursor = createResidentCursor();
    if (cursor == nullptr) {
      if (ctx != nullptr) ctx->failed = 1, ctx->message = "Out of memory";
      return true;
    }
    for (const char* column : k_monitor_columns) cursor->addColumn(VqbString(column));
  }
  {
    // The job lock covers the whole walk over nodes and exec nodes. The targets are prepared
    // before it is taken, which keeps the locked part short.
    JobLockScope hold(job);
    writeMonitorInfo(ctx, log, cursor);
  }
  // From here the caller owns the cursor and has to release it.
  if (out != nullptr) *out = cursor;
  return true;
}

// Writes one row to whichever targets exist. The cell numbers have to follow the order of
// k_monitor_columns, and the log line carries the same five values under its own labels.
void WEExecImpl::emitMonitorRow(vq_logger* log, ResidentCursor* cursor, const VqbString& logName,
                                const VqbString& nodeId, int instance, const char* key, const VqbString& value) {
  VqbString number;
  number.format("%d", instance);
  if (cursor != nullptr) {
    int row = cursor->addRow();
    cursor->setValue(0, row, logName);
    cursor->setValue(1, row, nodeId);
    cursor->setValue(2, row, number);
    cursor->setValue(3, row, VqbString(key));
    cursor->setValue(4, row, value);
  }
  if (log != nullptr)
    vq_log_write(log, 1, __FILE__, __LINE__,
                 "WE_DUMPMONITORINFO_JOB_LEVEL_ID: %s, WE_DUMPMONITORINFO_NODE_ID: %s, "
                 "WE_DUMPMONITORINFO_EXEC_INST_ID: %d, WE_DUMPMONITORINFO_KEY: %s, WE_DUMPMONITORINFO_VALUE: %s",
                 logName.c_str(), nodeId.c_str(), instance, key, value.c_str());
}

void WEExecImpl::writeMonitorInfo(WECallCtx*, vq_logger* log, ResidentCursor* cursor) {
  VqbString logName = job->getLogName();
  for (WEJobNodeImpl* node : job->nodes()) {
    const VqbString& id = node->id();
    FlowPropertySet* properties = node->getPropertySet(nullptr);
    // Both the property set and the description may be absent. Either case, like a null value,
    // ends as an empty description.
    FlowProperty* described = properties != nullptr ? properties->findProperty(VqbString("description")) : nullptr;
    VqbString description = described != nullptr ? described->getValue(0) : VqbString("");
    if (description.isNull()) description = "";
    // Instance -1 marks a row about the node itself; rows of exec nodes carry their index from 0
    // up.
    emitMonitorRow(log, cursor, logName, id, -1, "NODE_TYPE", node->type());
    emitMonitorRow(log, cursor, logName, id, -1, "NODE_NAME", description);
    for (size_t i = 0; i < node->execNodes.size(); i++) {
      WEExecNodeImpl* exec = node->execNodes[i];
      if (exec == nullptr) continue; /* let go with its branch of a fork loop */
      // The instance is the position in execNodes, so a skipped empty slot does not renumber those
      // after it: with slot 1 empty, the rows show instances 0 and 2.
      int instance = (int)i;
      // Read once, so that the state text, the error text and the choice of the overall text below
      // all follow from the same state.
      unsigned state = exec->state;
      VqbString stateText(execNodeStateToString((int)state));
      VqbString start = exec->getPluginVariable("__START_TIME", nullptr, nullptr);
      VqbString end = exec->getPluginVariable("__END_TIME", nullptr, nullptr);
      // Only state 3 (FAILED) reports the error message. A message held in another state is left
      // out.
      VqbString failure = state == 3 ? exec->errorContext.message : VqbString("");
      VqbString percent, overall;
      exec->getStatusValue(nullptr, "__PCT_COMPLETE", &percent);
      // In state 4 the overall text is the stored summary; in the other states it is the current
      // "__OVERALL" status value.
      if (state == 4) overall = exec->getPluginVariable("__SUMMARY", nullptr, nullptr);
      else exec->getStatusValue(nullptr, "__OVERALL", &overall);
      for (VqbString* text : {&start, &end, &failure, &percent, &overall})
        if (text->isNull()) *text = "";
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_STATE", stateText);
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_START_TIME", start);
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_END_TIME", end);
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_ERROR_STR", failure);
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_PERCENT_COMPLETE", percent);
      emitMonitorRow(log, cursor, logName, id, instance, "NODE_OVERALL", overall);
      // Without a start time there is no PROC line, but the rows above are written all the same.
      if (log != nullptr && !start.isEmpty()) {
        // An end time is shown only once the node has left RUNNING. Otherwise 23 spaces, the width
        // of "2026-01-01 10:00:00.000", keep the columns aligned.
        bool open = end.isEmpty() || stateText == VqbString("RUNNING");
        // The length goes before the description so that a reader can tell where it ends, as the
        // error, percentage and overall text follow without a separator. "Idle node" becomes
        // "9:Idle node", an empty description "0:".
        std::string line = "JobMon: PROC | " + std::to_string(instance) + " | " + start.str() + " | " +
                           (open ? std::string(23, ' ') : end.str()) + " | " + stateText.str() + " | " + id.str() +
                           " | " + std::to_string(description.length()) + ":" + description.str();
        if (!failure.isEmpty()) line += one_line(failure) + ". ";
        if (!percent.isEmpty()) line += percent.str() + "%, ";
        if (!overall.isEmpty()) line += one_line(overall);
        vq_log_write(log, 3, __FILE__, __LINE__, "%s", line.c_str());
      }
      if (node->type().compare(VqbString("JOB"), false) == 0) continue;
      WECursor* status = exec->getStatusCursor(nullptr, false);
      if (status == nullptr) continue;
      // These carry over from row to row: a DATA line is written at a percentage row with the
      // name, key and status seen last. The name and status of a step therefore have to come
      // before its percentage.
      VqbString innerKey, innerName, innerStatus = overall; /* the status shares its place with the overall text */
      while (status->next() == 1) {
        VqbString key, value;
        status->getValue(key, 0);
        status->getValue(value, 1);
        if (value.isNull()) value = "";
        size_t dot = key.str().rfind('.');
        if (holds_after_first(key, "__TOLV_NODE_NAME")) {
          innerKey = dot == std::string::npos ? VqbString("") : VqbString(key.str().substr(0, dot));
          innerName = value;
          emitMonitorRow(log, cursor, logName, id, instance, prefixed(key, "NODE_NAME").c_str(), value);
        } else if (holds_after_first(key, "__TOLV_NODE_STATUS")) {
          innerStatus = value;
          emitMonitorRow(log, cursor, logName, id, instance, prefixed(key, "TOLV_NODE_STATUS").c_str(), value);
        } else if (holds_after_first(key, "__PCT_COMPLETE")) {
          emitMonitorRow(log, cursor, logName, id, instance, prefixed(key, "TOLV_PERCENT_COMPLETE").c_str(), value);
          if (log != nullptr) {
            std::string line = "JobMon: DATA | " + innerKey.str() + " | " + value.str() + "%";
            if (!innerStatus.isEmpty()) line += ", " + one_line(innerStatus);
            line += " | " + innerName.str();
            vq_log_write(log, 3, __FILE__, __LINE__, "%s", line.c_str());
          }
        } else if (log != nullptr) {
          // Other keys make no monitor row; they are only noted in the log, if there is one.
          vq_log_write(log, 1, __FILE__, __LINE__, "%sSkipping: %s=%s", logName.c_str(), key.c_str(), value.c_str());
        }
      }
      status->release();
    }
  }
}

bool cursorToTableBeanXml(bool failed, WECallCtx* ctx, const char* tableName, WECursor* cursor,
                          int maxRows, VqbString& out) {
  std::string text;       /* the document as it grows */
  bool cursorFailed = false;
  bool appendFailed = false;
  try {
    text += WF_BEANS_PROLOG;
    text += "<bean id='Table' factory-bean='TableFactoryBean' factory-method='createInstance'>"
            "<constructor-arg index='0'><value>";
    beanEscape(text, tableName);
    text += "</value></constructor-arg><constructor-arg index='1'><list>";
    int columns = cursor->getColumnCount();
    VqbString cell;       /* a column name, then each cell in turn */
    for (int c = 0; c < columns; c++) {
      cursor->getColumnName(cell, c);
      appendValue(text, cell);
    }
    text += "</list></constructor-arg><constructor-arg index='2'><list>";
    // The limit is tested before next(), so the cursor is not stepped beyond the last row written.
    // With maxRows at 0 or below it is not stepped at all, and a cursor error would go unnoticed.
    for (int rows = 0; rows < maxRows; rows++) {
      int step = cursor->next();
      // A failed step ends the loop but not the text: the closing tags are still added, so the
      // document is complete with the rows read so far.
      if (step == 2) cursorFailed = true;
      if (step != 1) break;
      text += "<list>";
      for (int c = 0; c < columns; c++) {
        cursor->getValue(cell, c);
        appendValue(text, cell);
      }
      text += "</list>";
    }
    text += "</list></constructor-arg></bean></beans>";
  } catch (const std::bad_alloc&) {
    appendFailed = true;
  }
  out = text;
  // A cursor error is reported ahead of a failed append, and both ahead of the caller's own failed
  // mark.
  if (cursorFailed) {
    VqbString error;
    cursor->getLastError(error);
    if (ctx != nullptr) ctx->failed = 1, ctx->message = error;
    return false;
  }
  if (appendFailed) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    return false;
  }
  return !failed;
}

/*
** Reports of an execution for outside monitors, and the bean text of a
** table. dumpMonitorInfo writes the state of every exec node of a job as
** key/value rows (into a resident cursor, into a named logger, or both) and,
** into the log, one "JobMon: PROC" line per started exec node and one
** "JobMon: DATA" line per progress entry of a data-flow node; an outside job
** monitor reads those lines. cursorToTableBeanXml writes the rows of any
** WECursor as a beans document of one "Table" bean, the form in which the
** plain-function interface hands work tables to its hosts.
**
** Escaping. Cells, column names and the table name all go through
** beanEscape (& first, then ', then <), so that a name with one of these
** characters still gives a document a host can parse; names without them
** are written unchanged. Tested by exec_monitor_test.cc.
*/
#ifndef WORKFLOW_EXEC_EXEC_MONITOR_H
#define WORKFLOW_EXEC_EXEC_MONITOR_H

#include "wecursor.h"

/* Writes the rows of cursor, at most maxRows of them (none when maxRows is
** below 1), after the column names as one beans document into out. The
** cursor is read from where it stands and not released. failed is the
** starting value of the error mark: a caller that already failed passes
** true and gets false back with the text written. Answers true without
** error; false with the cursor's last error in ctx when its next() answered
** 2, or message 444 when the text could not be grown; out then holds what
** was written up to the failure. */
bool cursorToTableBeanXml(bool failed, WECallCtx* ctx, const char* tableName, WECursor* cursor,
                          int maxRows, VqbString& out);

#endif /* WORKFLOW_EXEC_EXEC_MONITOR_H */

/* The row log that event actions write through the executor: each logged
** row is one text, its values joined by ",", a comma in a value written
** "\,", a backslash "\\" and a null value "\*", and a character that is no
** valid UTF-8 "?". The text is stored in chunks of at most W characters
** (W is the width of ROWLOG.RL_DATA), numbered from 0 within the row; an
** escape is never cut. The row-log cursor of the view joins the chunks
** and reads the values back.
**
** Tested by event_row_log_test.cc and fuzz/fuzz_monitor_rowlog_write.cc. */
#ifndef MONITOR_EXEC_EVENT_ROW_LOG_H
#define MONITOR_EXEC_EVENT_ROW_LOG_H

#include <functional>
#include <string>

#include "baseclass.h"

class MonitorRepository;

/* Receives chunk seq of a row, last set on its final chunk; false stops
** the row. */
using RowLogChunkSink = std::function<bool(int seq, const VqbString& chunk, bool last)>;

/* Cuts the text of count values into chunks of at most width characters
** (an escape counts 2, every other character 1) and hands them to sink in
** order; the last chunk is handed over even when it is empty. A count of 0
** hands over nothing. A width below 2 still keeps an escape whole, in a
** chunk of its own. False as soon as sink refuses a chunk. */
bool writeRowLogChunks(const VqbString* values, int count, int width, const RowLogChunkSink& sink);

/* The executor's row-log state: a nesting depth over the repository's
** row-log insert of one execution. Failures are handed to setError as the
** text the session keeps. */
class EventRowLog {
 public:
  using ErrorSink = std::function<void(const VqbString&)>;
  EventRowLog(MonitorRepository* repository, int executionId, ErrorSink setError)
      : repository_(repository), executionId_(executionId), setError_(std::move(setError)) {}

  /* Raises the depth; the outermost call opens the repository's insert. */
  bool begin();
  /* Writes one row in chunks, which the repository writes in one batch;
  ** false without an open log or when an insert fails (the remaining
  ** chunks are not written, and the written ones are dropped with the
  ** row). */
  bool write(int ruleId, int rowId, const VqbString* values, int count);
  /* Lowers the depth; at 0 the repository's insert is flushed. */
  bool end();
  int depth() const { return depth_; }

 private:
  MonitorRepository* repository_;
  int executionId_;
  ErrorSink setError_;
  int depth_ = 0;
  int width_ = 0;
};

#endif /* MONITOR_EXEC_EVENT_ROW_LOG_H */

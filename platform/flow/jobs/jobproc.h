/*
** Stand-in for the outside job-execution library (jobproc): a job process
** object bound to a runner lent by the process pool, driven over the
** runner's control channel with one JSON message a line. Options set
** before a runner is bound are kept and sent once it is. Every call is
** bounded by a time-out; a runner that closes its channel, sends a line
** that is too long or not JSON, or does not answer in time fails the call
** with a text and is killed.
**
** Job states reported: 0 to 2 while the job runs (0 also for a loaded job
** that was never run), 3 success, 4 errors, 5 canceled (also a runner that
** was killed through jp_kill), 6 the runner exited, -1 the runner crashed
** or broke the protocol.
**
** Implemented by jobproc.cc. Tested by jobproc_test.cc.
*/
#ifndef PLATFORM_JOBPROC_H
#define PLATFORM_JOBPROC_H

#include <stddef.h>

#include "procpool.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct jp_job jp_job;
typedef struct jp_cursor jp_cursor;
typedef struct jp_table jp_table;

/* Time-out of a call that does not carry its own, in milliseconds. */
enum { JP_CALL_TIMEOUT_MS = 5000, JP_MAX_LINE = 1 << 20 };

/* A new job process for the authentication subject (null: none). */
jp_job* jp_create(void* subject);
/* Changes the time-out of calls without their own (tests). */
void jp_set_call_timeout(jp_job* job, int timeout_ms);

/* Setters: 1 on success, 0 with the last error set. */
int jp_init(jp_job* job);
int jp_set_pool_option(jp_job* job, const char* name, const char* value);
int jp_set_config(jp_job* job, const char* name, const char* value);
int jp_set_run_option(jp_job* job, const char* name, const char* value);

/* Binds a runner of the puddle named by the pool option PUDDLE (default
** FLOWRUNJOB) and sends it what was set so far. 1, or 0 with the pool's
** code (PP_ERR_NOPROC: no free process) and text in *code and err. */
int jp_obtain(jp_job* job, pp_pool* pool, int* code, char* err, size_t err_size);

/* 1 once a runner was bound (it may have ended or been released since). */
int jp_was_bound(jp_job* job);

int jp_load(jp_job* job, const char* path);
int jp_set_input(jp_job* job, const char* name, const char* value);
/* The loaded job's input table of that name, or null with the last error
** set. Rows are built with begin, set column and add; each call gives 1, or
** 0 with the job's last error set. */
jp_table* jp_get_input_table(jp_job* job, const char* name);
int jp_table_begin_row(jp_table* table);
int jp_table_set_column(jp_table* table, int column, const char* value);
int jp_table_add_row(jp_table* table);
/* From now on jp_table_add_row keeps the rows and gives 1; they go to the
** runner together, at most JP_DEFERRED_ROWS at a time and no more than a
** line of the channel holds (JP_MAX_LINE), and the rest at jp_table_flush,
** which gives 1, or 0 with the job's last error set. One exchange instead of
** one per row. */
enum { JP_DEFERRED_ROWS = 1024 };
void jp_table_defer_rows(jp_table* table);
int jp_table_flush(jp_table* table);
/* Frees the table; rows still kept are sent first. */
void jp_table_release(jp_table* table);
int jp_run(jp_job* job);

/* The state callback: once the run that jp_run started has ended, it is
** called once, on a thread of the job process, with the end state (3
** success, 4 errors, 5 canceled or killed, 6 exited; a runner that crashed
** or broke the protocol counts as exited) and the user data. Set it before
** jp_run; jp_release waits for a callback in progress and, when the run has
** not ended yet, makes sure none comes. */
typedef void (*jp_state_fn)(void* data, int state);
int jp_set_state_callback(jp_job* job, jp_state_fn callback, void* data);

/* What the loaded job declares. Counts are -1 on failure; jp_input and
** jp_output give the name of input or output index (from 0) and whether it
** is a table, or null with the last error set; the name is valid until the
** next call on the job. */
int jp_input_count(jp_job* job);
const char* jp_input(jp_job* job, int index, int* is_table);
int jp_output_count(jp_job* job);
const char* jp_output(jp_job* job, int index, int* is_table);
/* Output index after a run as (name, kind, value): the name, or null with
** the last error set; *kind 1 for a table, else 0; *value the value, or
** null when the output has none (tables have none). Valid until the next
** call on the job. */
const char* jp_output_item(jp_job* job, int index, int* kind, const char** value);
/* The loaded job's output table of that name, with its columns and, after
** a run, its rows; or null with the last error set. Rows beyond what one
** channel line holds come in further answers ("first", "more"). */
jp_table* jp_get_output_table(jp_job* job, const char* name);
/* The rows of an output table: their count (-1 when the table has none),
** next (1 a row, 2 an error with the table's last error set, 0 after the
** last), the value of column i of the current row (null when absent). */
int jp_table_row_count(jp_table* table);
int jp_table_next(jp_table* table);
const char* jp_table_value(jp_table* table, int column);
const char* jp_table_last_error(jp_table* table);
/* The columns of an input or output table: count, and column j's name
** ("" beyond the count), type code (0 beyond the count) and maximum length
** (negative when the column has none, and beyond the count). */
int jp_table_column_count(jp_table* table);
const char* jp_table_column_name(jp_table* table, int column);
int jp_table_column_type(jp_table* table, int column);
int jp_table_column_length(jp_table* table, int column);
/* A property of the loaded job ("_DESCRIPTION"): a cursor whose rows hold
** the value in column 0, or null when the job has no such property. When
** the property cannot be read the cursor's next gives 2 and its error text
** says why. */
jp_cursor* jp_get_property(jp_job* job, const char* name);
/* The execution info of the job as text (flag 1: the runner's whole state
** as XML), heap memory the caller frees, or null with the last error set. */
char* jp_exec_info(jp_job* job, int flag);
/* 1 when the job still runs after waiting at most timeout_ms. */
int jp_run_check(jp_job* job, int timeout_ms);
/* 1 when the runner accepted the cancel within timeout_ms. */
int jp_cancel(jp_job* job, int timeout_ms);
/* SIGKILL to the runner; 1 when it was killed. */
int jp_kill(jp_job* job);
/* The job state code. */
int jp_state(jp_job* job);
/* Text of the last failure ("" when none); the calling thread's own copy,
** valid until its next call, so that a watcher thread that records a newer
** failure meanwhile cannot change it under the reader. */
const char* jp_last_error(jp_job* job);
/* 0 when there is no process (none bound, or killed); else 1 with the
** process id as text in pid and its exit status in *st. */
int jp_process_info(jp_job* job, char* pid, size_t pid_size, pp_exit_status* st);
/* The state file name into buffer ("" when unknown); 1, or 0 on failure. */
int jp_state_file(jp_job* job, char* buffer, size_t size);

/* Run information: keys "state_file", "PID" and "POOLING/LOG". */
int jp_add_run_info_key(jp_job* job, const char* key);
/* A cursor over the run information of the added keys, or null with the
** last error set. */
jp_cursor* jp_get_run_info(jp_job* job);
/* 1 when a row is there, 0 at the end, 2 when the cursor holds an error. */
int jp_cursor_next(jp_cursor* cursor);
/* Value of column col of the current row (run information from 1,
** properties from 0), or "". */
const char* jp_cursor_value(jp_cursor* cursor, int col);
const char* jp_cursor_error(jp_cursor* cursor);
void jp_cursor_release(jp_cursor* cursor);

/* Gives the runner back to the pool (killed when it is not idle) and
** destroys the object; null is accepted. */
void jp_release(jp_job* job);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* ---- node execution processes ----------------------------------------------
** A node execution process runs one node plug-in in a child process of its
** own, the program of the configuration value POOLING/NODE_EXE_NAME
** (default "vqwfnode", a name without '/'), found in VQEXEC_HOME/bin when
** VQEXEC_HOME is set and holds it, else in the directory of the running
** program; init fails naming both when neither has it. Parent and child
** speak JSON lines on the channel: the
** parent's requests carry "op" (setup, add_value, inputs, variables, load,
** run, finish, cancel, status, release) and, when answered, "id"; the
** child's lines are answers ("id", "ok", "error", "rows") or events
** ("event": key_value, completion, variable, log, checkpoint, event,
** ended). A line longer than NODE_EXEC_MAX_LINE or one that is not a JSON
** object of these shapes ends the conversation. Implemented by
** nodeexecproc.cc. Tested by workflow/exec/exec_node_remote_test.cc.
*/
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "basecore.h"
#include "wecursor.h"

enum { NODE_EXEC_MAX_LINE = 16 << 20, NODE_EXEC_CALL_TIMEOUT_MS = 5000, NODE_EXEC_LOAD_TIMEOUT_MS = 60000 };

/* The status rows of a node process (key in column 0, value in column 1). */
class NodeExecStatus {
 public:
  /* 1 while a row is available, 0 at the end. */
  virtual int next() = 0;
  /* The text of column 0 or 1 of the current row. */
  virtual VqbString getValue(int column) = 0;
  virtual VqbString getLastError() = 0;
  virtual void release() = 0;
  /* A new WECursor (columns "key" and "value") over the rows; with take
  ** true the rows not read yet, else all of them. Null when none can be
  ** made. The status object stays the caller's. */
  virtual WECursor* toCursor(bool take) = 0;

 protected:
  ~NodeExecStatus() = default;
};

/* The callbacks of a node process; each gets the callback context first.
** They are called on the process's reader thread, one at a time. */
typedef void (*NodeExecDeathFn)(void* context);
typedef void (*NodeExecKeyValueFn)(void* context, const VqbString& key, const VqbString& value);
typedef void (*NodeExecCompletionFn)(void* context, int state, int slot);
typedef void (*NodeExecVariableFn)(void* context, const VqbString& name, const VqbString& value, unsigned type,
                                   bool isPublic, bool metric);
typedef void (*NodeExecLogFn)(void* context, const VqbString& text);
typedef void (*NodeExecCheckPointFn)(void* context);
/* The event's name, its source and source type as the child's node raised
** it, and its values (columns "KEY" and "VALUE"); the cursor is the
** process's and is released after the call. */
typedef void (*NodeExecEventFn)(void* context, const VqbString& name, const VqbString& source,
                                const VqbString& sourceType, WECursor* rows);

class NodeExecProc {
 public:
  /* Ends the child (release request, then SIGKILL after
  ** FLOWRUN/CANCEL_TIMEOUT), reaps it and destroys the object; no callback
  ** comes afterwards. */
  virtual void release() = 0;
  /* Starts the child and gives it the configuration options and the log
  ** threshold; false with the last error set. */
  virtual bool init(int flags) = 0;
  virtual VqbString getLastError() = 0;
  /* SIGKILL to the child. */
  virtual void kill() = 0;
  virtual void setCallbackContext(void* context) = 0;
  virtual void setDeathCallback(NodeExecDeathFn callback) = 0;
  virtual void setKeyValueCallback(NodeExecKeyValueFn callback) = 0;
  virtual void setCompletionCallback(NodeExecCompletionFn callback) = 0;
  virtual void setVariableCallback(NodeExecVariableFn callback) = 0;
  virtual void setLogCallback(NodeExecLogFn callback) = 0;
  virtual void setCheckPointCallback(NodeExecCheckPointFn callback) = 0;
  virtual void setEventCallback(NodeExecEventFn callback) = 0;
  /* A named text for the child's job; false when the child is gone. */
  virtual bool addValue(const char* name, const char* value) = 0;
  /* The node's inputs and public variables; the cursor is handed over
  ** (released here). false with the last error set. */
  virtual bool setInputs(WECursor* cursor) = 0;
  virtual bool setVariables(WECursor* cursor) = 0;
  /* The child loads (reinit false) or re-initialises the node's plug-in;
  ** false with the child's or the channel's error. */
  virtual bool load(const char* nodeId, const char* nodeType, bool reinit) = 0;
  /* Starts the child's run; runEvent is posted when it has ended (or the
  ** child died). */
  virtual bool run(vqbEvent* runEvent) = 0;
  /* After the run event: forgets the run (wait: the run's last events have
  ** been delivered, which they have once the run event is posted). */
  virtual void finish(bool wait) = 0;
  /* Asks the child to stop its run. */
  virtual void cancel() = 0;
  /* The child's status rows, or null with the last error set. */
  virtual NodeExecStatus* getStatus() = 0;
  /* "vqwfnode pid <pid>". */
  virtual VqbString describe() = 0;

 protected:
  ~NodeExecProc() = default;
};

/* A new node execution process object (flags 0), or null. */
NodeExecProc* createNodeExecProc(int flags);

/* One line of the channel, read: what either end sends, with the fields
** its kind uses. */
struct NodeExecMessage {
  std::string op;    /* a request's operation, or an event's name; "" for an answer */
  bool isEvent = false;
  bool isAnswer = false;
  int64_t id = 0;    /* of a request that wants an answer, and of the answer */
  bool ok = false;
  std::string error;
  std::string name, value, source, sourceType, text, nodeId, nodeType;
  int state = 0, slot = 0;
  unsigned type = 0;
  bool isPublic = false, metric = false, reinit = false;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, std::string>> options; /* setup: the configuration options */
  std::vector<std::pair<std::string, int>> levels;          /* setup: the loggers' levels */
};

/* Reads one line that the child sent (fromChild true) or the parent sent;
** false when it is not a JSON object of a known shape. */
bool nodeExecParseMessage(const std::string& line, bool fromChild, NodeExecMessage* out);

/* The rows of a deferred input table as jp_table_flush writes them to the
** runner, {"name":N,"op":"table_rows","rows":[[S,...],...]}, read without
** the general JSON reader: true only for that line exactly with every
** string printable ASCII without escapes (what the general reader then
** reads the same); false for any other line, which the caller gives to
** the general reader. */
bool jp_read_table_rows_line(const char* begin, const char* end, std::string* name,
                             std::vector<std::vector<std::string>>* rows);
#endif /* __cplusplus */

#endif /* PLATFORM_JOBPROC_H */

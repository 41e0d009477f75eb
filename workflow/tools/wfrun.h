/*
** The workflow side of the job runner vqwfproc: a workflow job document
** loaded with WEEngine::loadJob and run through the workflow library,
** behind the same job-process calls as the runner's own "#vqwfproc" jobs
** (one rule per call, see wfrun.cc). One engine per process, made at the
** first workflow job and kept while the runner is reused; a reset or
** release gives the job back, removes the work-table stores that the job
** alone used, and keeps the engine.
** Tested by vqwfproc_test.cc.
*/
#ifndef WORKFLOW_TOOLS_WFRUN_H
#define WORKFLOW_TOOLS_WFRUN_H

#include <string>
#include <vector>

#include <json/json.h>

/* One page of table rows in a channel answer. A line of the channel holds
** at most JP_MAX_LINE bytes, so an answer of "output_table" carries the
** rows from the request's "first" row on while their values, even if every
** byte were escaped to six, stay within half of that; "more" true tells the
** caller to ask again from the next row. The first row of a page always
** goes in, so every page makes progress. Used for both kinds of job. */
class wf_row_page {
 public:
  /* Rows go to (*answer)["rows"], "more" to (*answer)["more"]. */
  explicit wf_row_page(Json::Value* answer);
  /* Adds a row; false, with "more" set and the row left out, once the
  ** page is full. */
  bool add(const std::vector<std::string>& row);
  /* The rule of a page: a row of that cost (row_cost) is left out of a
  ** page that holds rows of bytes in all already. */
  static size_t row_cost(const std::vector<std::string>& row);
  static bool is_full(size_t rows, size_t bytes, size_t cost);

 private:
  Json::Value* answer_;
  size_t bytes_ = 0;
};

/* The row from which a table answer starts: the request's "first", or 0. */
size_t wf_first_row(const Json::Value& request);

/* Sets up what the engine reads and the server does not send: the
** configuration value VQINTL_ZNS_BATCH "1", $VQEXEC_HOME/etc/zmserver.cfg
** when it exists, the "-OPTIONS NAME=VALUE" arguments, and BASE/TEMP from
** TMPDIR (else the system's temporary directory) when unset. */
void wfrun_setup(int argc, char** argv);

/* An option of a "set" call: kind "pool", "config" or "run". LOG_THRESHOLD
** sets every logger's threshold; every other option becomes a
** configuration option of the process (POOLING/LOG is opened as the
** process's log file when a workflow job is loaded). */
void wfrun_set_option(const std::string& kind, const std::string& name, const std::string& value);

/* Opens the log file of POOLING/LOG and loads a workflow job document;
** false with the engine's last error. */
bool wfrun_load(const std::string& path, std::string* error);

/* Whether a workflow job is loaded. */
bool wfrun_loaded();

/* Answers a call of the job-process channel for the loaded workflow job
** (every call but reset, init, set, load and release); the answer has "ok"
** and, on failure, "error". */
Json::Value wfrun_handle(const std::string& op, const Json::Value& request);

/* Gives the loaded job back (the engine stays); false while it runs. */
bool wfrun_release();

#endif /* WORKFLOW_TOOLS_WFRUN_H */

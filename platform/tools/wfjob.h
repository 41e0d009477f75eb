/*
** The runner's job files: a first line "#vqwfproc", then one directive a
** line (blank lines and lines beginning with '#' are skipped). The reader
** is apart from the runner so that it can be fuzzed.
*/
#ifndef PLATFORM_TOOLS_WFJOB_H
#define PLATFORM_TOOLS_WFJOB_H

#include <memory>
#include <string>
#include <vector>

enum wf_step_kind {
  WF_DESCRIPTION, WF_INPUT, WF_OUTPUT, WF_LOG, WF_SLEEP, WF_FAIL, WF_CRASH, WF_EXIT,
  WF_IGNORE_CANCEL, WF_WRITE_FILE, WF_LOG_SETTINGS, WF_INPUT_TABLE, WF_OUTPUT_TABLE,
  WF_COPY_TABLE, WF_UPPER_TABLE
};

/* A column of an input or output table: "<name>:<type>:<length>". The type
** code goes to the server as written. */
struct wf_column {
  std::string name;
  int type = 0;
  int length = 0;
};

struct wf_step {
  wf_step_kind kind;
  std::string name;  /* input, output, write_file: the name; copy and upper: the output table */
  std::string text;  /* description, output, log, fail, write_file: the text; copy and upper: the input table */
  int number = 0;    /* sleep: milliseconds; exit: the exit code */
  std::vector<wf_column> columns; /* input_table, output_table */
};

/* One input or output of a job as the server sees it. */
struct wf_param {
  std::string name;
  bool table = false;
  const wf_step* step = nullptr; /* the declaring step */
};

struct wf_job {
  std::vector<wf_step> steps;
};

/* Reads a job from its text; null with "line N: reason" in *err. */
std::unique_ptr<wf_job> wf_job_parse(const std::string& text, std::string* err);
/* Whether a text (or the file at path) begins with the line "#vqwfproc":
** a job of this format. Any other text is a workflow job document, which
** the runner loads into the workflow engine. */
bool wf_job_is_runner_text(const std::string& text);
bool wf_job_is_runner_file(const std::string& path);
/* Reads a runner job file; null with the reason in *err (also for a file
** that is not of this format). */
std::unique_ptr<wf_job> wf_job_read_file(const std::string& path, std::string* err);
/* True when the job declares the input (plain or table). */
bool wf_job_has_input(const wf_job& job, const std::string& name);
/* Why an input (or input table) that the job does not declare is refused. */
std::string wf_job_no_input(const wf_job& job, const std::string& name, bool table);
/* The job's inputs (input, input_table) or outputs (output, output_table)
** in the order of their first declaration, each name once. */
std::vector<wf_param> wf_job_params(const wf_job& job, bool outputs);

#endif /* PLATFORM_TOOLS_WFJOB_H */

/*
** The operations of the runner protocol, in one table for both sides: a
** job process (jobproc.cc) sends a pooled runner one JSON object a line
** whose "op" is an operation's name, and the runner (vqwfproc, with
** workflow jobs through its wfrun.cc) answers each with "ok" and, on
** failure, "error". The job process encodes its requests by code through
** jp_op_name; the runner finds the code of a request's name with
** jp_op_find and dispatches on it. Each row says what a request carries
** beside "op" and what an answer gives beside "ok", and the flags the two
** sides act on: an operation that only reads a run's outputs (the job
** process keeps the outputs it read across it), one that the runner
** answers itself even while a workflow job is loaded, and a setting call
** whose answer the runner holds for the rest of its write.
** Tested by jobproc_test.cc.
*/
#ifndef PLATFORM_JOBPROC_OPS_H
#define PLATFORM_JOBPROC_OPS_H

#include <string.h>

/* The operations by code, in the table's order. */
enum jp_op {
  JP_OP_UNKNOWN = -1,
  JP_OP_INIT,
  JP_OP_SET,
  JP_OP_RESET,
  JP_OP_RELEASE,
  JP_OP_LOAD,
  JP_OP_SET_INPUT,
  JP_OP_INPUT_TABLE,
  JP_OP_TABLE_ROW,
  JP_OP_TABLE_ROWS,
  JP_OP_INPUT_COUNT,
  JP_OP_OUTPUT_COUNT,
  JP_OP_INPUT,
  JP_OP_OUTPUT,
  JP_OP_OUTPUT_TABLE,
  JP_OP_PROPERTY,
  JP_OP_EXEC_INFO,
  JP_OP_RUN,
  JP_OP_RUN_CHECK,
  JP_OP_CANCEL,
  JP_OP_STATE,
  JP_OP_LAST_ERROR,
  JP_OP_STATE_FILE,
  JP_OP_RUN_INFO,
  JP_OP_COUNT
};

/* The operation only reads the outputs of the run that ended. */
#define JP_OPF_READS_OUTPUTS 1u
/* The runner answers it itself, a workflow job loaded or not. */
#define JP_OPF_RUNNER_OWN 2u
/* A setting call: the runner holds its answer until it has answered the
** other requests of the same write (a reused runner's setup sends them in
** one), where any other answer goes out at once. */
#define JP_OPF_HELD 4u

struct jp_op_entry {
  enum jp_op code;
  const char* name;    /* the "op" of the request */
  const char* request; /* what the request carries beside "op" */
  const char* answer;  /* what an answer gives beside "ok" (and "error") */
  unsigned flags;      /* JP_OPF_* */
};

static const struct jp_op_entry k_jp_ops[JP_OP_COUNT] = {
    {JP_OP_INIT, "init", "subject (bool)", "", JP_OPF_RUNNER_OWN | JP_OPF_HELD},
    {JP_OP_SET, "set", "kind (\"pool\", \"config\", \"run\"), name, value", "", JP_OPF_RUNNER_OWN | JP_OPF_HELD},
    {JP_OP_RESET, "reset", "", "", JP_OPF_RUNNER_OWN | JP_OPF_HELD},
    {JP_OP_RELEASE, "release", "", "", JP_OPF_RUNNER_OWN},
    {JP_OP_LOAD, "load", "path", "input_columns (table name: columns)", JP_OPF_RUNNER_OWN},
    {JP_OP_SET_INPUT, "set_input", "name, value", "", JP_OPF_HELD},
    {JP_OP_INPUT_TABLE, "input_table", "name", "columns ([{name, type, length}])", 0},
    {JP_OP_TABLE_ROW, "table_row", "name, row ([text])", "", 0},
    {JP_OP_TABLE_ROWS, "table_rows", "name, rows ([[text]])", "", 0},
    {JP_OP_INPUT_COUNT, "input_count", "", "count", 0},
    {JP_OP_OUTPUT_COUNT, "output_count", "", "count", JP_OPF_READS_OUTPUTS},
    {JP_OP_INPUT, "input", "index", "name, table", 0},
    {JP_OP_OUTPUT, "output", "index", "name, table, value (when set)", JP_OPF_READS_OUTPUTS},
    {JP_OP_OUTPUT_TABLE, "output_table", "name, first (row)", "columns, rows, more", JP_OPF_READS_OUTPUTS},
    {JP_OP_PROPERTY, "property", "name", "rows ([[text]]), found, failed", 0},
    {JP_OP_EXEC_INFO, "exec_info", "flag", "text", 0},
    {JP_OP_RUN, "run", "", "", 0},
    {JP_OP_RUN_CHECK, "run_check", "ms", "running, state, outputs ([name, table, value])", 0},
    {JP_OP_CANCEL, "cancel", "ms", "", 0},
    {JP_OP_STATE, "state", "", "state", 0},
    {JP_OP_LAST_ERROR, "last_error", "", "error", 0},
    {JP_OP_STATE_FILE, "state_file", "", "name", 0},
    {JP_OP_RUN_INFO, "run_info", "keys ([text])", "rows ([[text]])", JP_OPF_HELD},
};

/* The name of an operation ("" for none). */
static inline const char* jp_op_name(enum jp_op code) {
  return code >= 0 && code < JP_OP_COUNT ? k_jp_ops[code].name : "";
}

/* The operation of a request's "op", or JP_OP_UNKNOWN. */
static inline enum jp_op jp_op_find(const char* name) {
  if (name == NULL) return JP_OP_UNKNOWN;
  for (int i = 0; i < JP_OP_COUNT; i++)
    if (strcmp(k_jp_ops[i].name, name) == 0) return k_jp_ops[i].code;
  return JP_OP_UNKNOWN;
}

/* Whether the operation has the flag (JP_OPF_*). */
static inline int jp_op_has(enum jp_op code, unsigned flag) {
  return code >= 0 && code < JP_OP_COUNT && (k_jp_ops[code].flags & flag) != 0;
}

#endif /* PLATFORM_JOBPROC_OPS_H */

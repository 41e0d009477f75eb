/*
** The built-in node-type table and the discovery tables of the control
** nodes. What the control nodes do when they run is the execution's:
** exec_context.cc (fork, fork loop), exec_start.cc (event sink,
** terminate), exec_inputs.cc (the two job-variable nodes).
** Tested by builtin_nodes_test.cc.
*/
#include "builtin_nodes.h"

#include <string.h>

#include <new>

#include "plugin_registrar.h"
#include "plugin_wfjob.h"
#include "plugin_wt.h"
#include "wfcall.h"

namespace {

/* ---- the cursor shapes ----------------------------------------------------------------------- */

template <int N>
bool properties(WPDiscoveryCursor* cursor, const BuiltinProperty (&rows)[N]) {
  // N is deduced from the array, so the count passed on follows the table when a row is added or
  // removed.
  return fillPropertyTable(cursor, rows, N);
}

// Gives the column headings without a row. It is a function of its own because C++ has no array of
// length zero to pass to the template above.
bool no_properties(WPDiscoveryCursor* cursor) { return fillPropertyTable(cursor, nullptr, 0); }

/* "__OUTPUT_SLOTS": the columns "Slot number", "Label"; a row when slot is given. */
bool slots(WPDiscoveryCursor* cursor, const char* slot, const char* label) {
  // The columns are added before slot is looked at, so a node without slots still returns a table
  // of the usual shape.
  cursor->addColumn(VqbString("Slot number"));
  cursor->addColumn(VqbString("Label"));
  // Null and empty differ here: terminate_slots passes null and gets no row, while fork_slots
  // passes "0" with an empty label and gets a row whose label is blank.
  if (slot != nullptr) {
    int row = cursor->addRow();
    cursor->setValue(0, row, VqbString(slot));
    cursor->setValue(1, row, VqbString(label));
  }
  return true;
}

/* "__INPUTS_TABLE", "__OUTPUTS_TABLE": one column "Column Name", a row per
** column of the table property. */
template <int N>
bool column_list(WPDiscoveryCursor* cursor, const char* const (&columns)[N]) {
  cursor->addColumn(VqbString("Column Name"));
  // addRow is called inside the argument list and returns the index the name is written to, so
  // each name lands in a new row of the single column.
  for (const char* column : columns) cursor->setValue(0, cursor->addRow(), VqbString(column));
  return true;
}

/* ---- the rows of each control node ------------------------------------------------------------- */

const BuiltinProperty k_sink_inputs[] = {{"NAME", "STRING", "Event name filter"},
                                         {"SOURCE", "STRING", "Event source filter"},
                                         {"SOURCETYPE", "STRING", "Event source type filter"}};
const BuiltinProperty k_sink_outputs[] = {
    {"_LAST_SEEN", "STRING", "ID of the event that was last seen by the node"},
    {"_NAME", "STRING", "Name of triggered event"},
    {"_SOURCE", "STRING", "Source node of triggered event"},
    {"_SOURCETYPE", "STRING", "Source node type"}};
// Shared by the fork and the fork loop, as is fork_slots; a change here alters what both node
// types report.
const BuiltinProperty k_fork_outputs[] = {
    {"CONTEXT_COUNT", "STRING", "Count of execution contexts that were created"}};
const BuiltinProperty k_loop_inputs[] = {{"BRANCH_COUNT", "STRING", "Number of branches to create"}};
const BuiltinProperty k_variable_inputs[] = {{"NAME", "STRING", "Name of global variable"},
                                             {"OPERATION", "STRING", "Operation performed"},
                                             {"PARAMETER", "STRING", "Argument to operation"}};
const BuiltinProperty k_variable_outputs[] = {{"VALUE", "STRING", "Result of operation"}};
const BuiltinProperty k_multi_inputs[] = {{"VARIABLES", "TABLE", "Table of global variable and operations"}};
const BuiltinProperty k_multi_outputs[] = {
    {"VALUES", "TABLE", "Table of global variable, operations and results"}};
// The property lists name only the table properties VARIABLES and VALUES; the columns inside those
// tables are listed here and reported through separate discovery ids. The output columns are the
// input columns followed by VALUE, so a column added to one list probably belongs in the other.
const char* const k_multi_input_columns[] = {"NAME", "OPERATION", "PARAMETER"};
const char* const k_multi_output_columns[] = {"NAME", "OPERATION", "PARAMETER", "VALUE"};
const BuiltinProperty k_terminate_inputs[] = {
    {"TYPE", "STRING",
     "Type of terminate operation (NICE - stop after running nodes finish, KILL - cancel running nodes)"}};

// The discovery tables hold plain function pointers that take nothing but the cursor. Each of
// these small functions therefore ties one set of rows to the function that writes it.
bool sink_inputs(WPDiscoveryCursor* c) { return properties(c, k_sink_inputs); }
bool sink_outputs(WPDiscoveryCursor* c) { return properties(c, k_sink_outputs); }
bool sink_slots(WPDiscoveryCursor* c) { return slots(c, "1", "Event received"); }
bool fork_outputs(WPDiscoveryCursor* c) { return properties(c, k_fork_outputs); }
bool fork_slots(WPDiscoveryCursor* c) { return slots(c, "0", ""); }
bool loop_inputs(WPDiscoveryCursor* c) { return properties(c, k_loop_inputs); }
bool variable_inputs(WPDiscoveryCursor* c) { return properties(c, k_variable_inputs); }
bool variable_outputs(WPDiscoveryCursor* c) { return properties(c, k_variable_outputs); }
bool multi_inputs(WPDiscoveryCursor* c) { return properties(c, k_multi_inputs); }
bool multi_outputs(WPDiscoveryCursor* c) { return properties(c, k_multi_outputs); }
bool multi_input_columns(WPDiscoveryCursor* c) { return column_list(c, k_multi_input_columns); }
bool multi_output_columns(WPDiscoveryCursor* c) { return column_list(c, k_multi_output_columns); }
bool terminate_inputs(WPDiscoveryCursor* c) { return properties(c, k_terminate_inputs); }
bool terminate_slots(WPDiscoveryCursor* c) { return slots(c, nullptr, nullptr); }

// Each entry pairs a fill function with the discovery id it answers. The closing entry with null
// pointers is required, because initDiscovery walks the table until it meets a null id and has no
// count to stop at.
const BuiltinDiscoveryEntry k_sink_table[] = {{sink_inputs, "__INPUTS"},
                                              {sink_outputs, "__OUTPUTS"},
                                              {sink_slots, "__OUTPUT_SLOTS"},
                                              {nullptr, nullptr}};
// There is no entry for "__INPUTS", so asking a fork for its inputs is refused by initDiscovery
// with 2 and message 257, not answered with an empty table.
const BuiltinDiscoveryEntry k_fork_table[] = {
    {fork_outputs, "__OUTPUTS"}, {fork_slots, "__OUTPUT_SLOTS"}, {nullptr, nullptr}};
const BuiltinDiscoveryEntry k_loop_table[] = {{loop_inputs, "__INPUTS"},
                                              {fork_outputs, "__OUTPUTS"},
                                              {fork_slots, "__OUTPUT_SLOTS"},
                                              {nullptr, nullptr}};
const BuiltinDiscoveryEntry k_variable_table[] = {
    {variable_inputs, "__INPUTS"}, {variable_outputs, "__OUTPUTS"}, {nullptr, nullptr}};
// The only table here with the "__INPUTS_TABLE" and "__OUTPUTS_TABLE" ids, since its node type is
// the one whose properties are of the type TABLE.
const BuiltinDiscoveryEntry k_multi_table[] = {{multi_inputs, "__INPUTS"},
                                               {multi_outputs, "__OUTPUTS"},
                                               {multi_input_columns, "__INPUTS_TABLE"},
                                               {multi_output_columns, "__OUTPUTS_TABLE"},
                                               {nullptr, nullptr}};
// Outputs and slots are listed although the node has none: a caller asking for them gets headings
// without rows and a success, where a missing entry would be a refusal.
const BuiltinDiscoveryEntry k_terminate_table[] = {{terminate_inputs, "__INPUTS"},
                                                   {no_properties, "__OUTPUTS"},
                                                   {terminate_slots, "__OUTPUT_SLOTS"},
                                                   {nullptr, nullptr}};

/* ---- the creators -------------------------------------------------------------------------------- */

template <class T>
WPDiscovery* make_discovery() {
  // Returns null when memory runs out and throws nothing for it, so whoever calls a creator from
  // the table has to check the result. Being a template, it gives every control node a creator of
  // the same signature.
  return new (std::nothrow) T();
}

}  // namespace

// The third column is the creator of the running node. It is null for the control nodes, whose
// work is done by the execution itself; their discovery creator is still set, so they can be
// described like the others. The last row, with a null type id, marks the end and has to stay
// last.
const BuiltinNodeType k_builtinNodeTypes[] = {
    {"FORK", "Fork container", nullptr, make_discovery<DiscoveryFork>, WE_NODE_FLAG_THREAD_POOL},
    {"FORKLOOP", "Parallelizing container", nullptr, make_discovery<DiscoveryForkLoop>, WE_NODE_FLAG_THREAD_POOL},
    {"EVENTSINK", "Event sink", nullptr, make_discovery<DiscoveryEventSink>, WE_NODE_FLAG_THREAD_POOL},
    {"JOBVARIABLE", "Global variable", nullptr, make_discovery<DiscoveryGlobalVariable>, WE_NODE_FLAG_THREAD_POOL},
    {"JOB", "Job", createWfjobNode, createWfjobDiscovery, WE_NODE_FLAG_THREAD_POOL | WE_NODE_FLAG_DYNAMIC_DISCOVERY},
    {"TERMINATE", "Terminate", nullptr, make_discovery<DiscoveryTerminate>, WE_NODE_FLAG_THREAD_POOL},
    {"WORKTABLEPUBLISHER", "Work Table Publisher", createWTPublisherNode, createWTPublisherDiscovery,
     WE_NODE_FLAG_THREAD_POOL},
    {"WORKTABLEAPPENDER", "Work Table Appender", createWTAppenderNode, createWTAppenderDiscovery,
     WE_NODE_FLAG_THREAD_POOL},
    {"JOBVARIABLEMULTI", "Global variable multi", nullptr, make_discovery<DiscoveryGlobalVariableMulti>,
     WE_NODE_FLAG_THREAD_POOL},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Writes one row per property. For the fork outputs that is a single row: "CONTEXT_COUNT",
// "STRING", the description, "FALSE". With a count of 0 rows is not read and may be null.
bool fillPropertyTable(WPDiscoveryCursor* cursor, const BuiltinProperty* rows, int count) {
  // The order of these names fixes the column numbers 0 to 3 used below, so a column put in
  // between would shift the values under the wrong headings.
  for (const char* column : {"Name", "Type", "Description", "Needs Encoding"}) cursor->addColumn(VqbString(column));
  for (int i = 0; i < count; i++) {
    // The index comes from the cursor and not from i, so the values go to the row just added
    // whatever the cursor held before.
    int row = cursor->addRow();
    cursor->setValue(0, row, VqbString(rows[i].name));
    cursor->setValue(1, row, VqbString(rows[i].type));
    cursor->setValue(2, row, VqbString(rows[i].description));
    cursor->setValue(3, row, VqbString("FALSE"));
  }
  return true;
}

/* ---- BuiltinDiscovery -------------------------------------------------------------------------- */

BuiltinDiscovery::BuiltinDiscovery(const BuiltinDiscoveryEntry* table, bool refuseWith257, int flags)
    : table_(table), refuseWith257_(refuseWith257), flags_(flags) {}

// Chooses the table entry that executeDiscovery will run later. It returns 1 for a known id and 2
// for an unknown one. For example "__OUTPUTS" on a fork selects fork_outputs, while "__outputs" is
// refused, as the comparison is case-sensitive.
int BuiltinDiscovery::initDiscovery(WPDiscoveryNode* node, const char* discoveryId, bool* ready) {
  node_ = node;
  // A null id is treated as the empty string, which no table in this file contains, so it ends as
  // an unknown id and strcmp never sees a null pointer.
  discoveryId_ = discoveryId == nullptr ? "" : discoveryId;
  // Clears the choice of an earlier call. Otherwise an unknown id on a reused object would leave
  // the former entry in place and executeDiscovery would answer the wrong question.
  selected_ = nullptr;
  for (const BuiltinDiscoveryEntry* entry = table_; entry->discoveryId != nullptr; entry++)
    if (strcmp(entry->discoveryId, discoveryId_.c_str()) == 0) {
      selected_ = entry;
      break;
    }
  if (selected_ != nullptr) {
    // ready is optional, and it is written only on success; after a refusal it still holds what
    // the caller put there.
    if (ready != nullptr) *ready = true;
    return 1;
  }
  if (refuseWith257_) {
    // A local call context is used just to have the message text built, which is then stored as
    // the last error. Without refuseWith257_ the return value is the same 2, but the last error
    // stays as it was.
    WECallCtx refused;
    wf_message(&refused, __FILE__, __LINE__, 257);
    lastError_ = refused.message;
  }
  return 2;
}

// Adds headings and no rows: these nodes report that they require nothing, which is a success and
// not an error.
bool BuiltinDiscovery::getRequirements(WPDiscoveryCursor* cursor) {
  for (const char* column : {"Name", "Scope", "Type", "Description"}) cursor->addColumn(VqbString(column));
  return true;
}

// Depends on an initDiscovery that found its id. Called before that, or after a refusal, it
// returns false and leaves the cursor and the last error untouched.
bool BuiltinDiscovery::executeDiscovery(WPDiscoveryCursor* cursor) {
  if (selected_ == nullptr) return false;
  return selected_->fill(cursor);
}

// The constructors differ only in the table they pass. All of them ask for message 257 on an
// unknown id and set no flags, so a new control node needs a table, a constructor like these and a
// row in k_builtinNodeTypes.
DiscoveryFork::DiscoveryFork() : BuiltinDiscovery(k_fork_table, true, 0) {}
DiscoveryForkLoop::DiscoveryForkLoop() : BuiltinDiscovery(k_loop_table, true, 0) {}
DiscoveryEventSink::DiscoveryEventSink() : BuiltinDiscovery(k_sink_table, true, 0) {}
DiscoveryGlobalVariable::DiscoveryGlobalVariable() : BuiltinDiscovery(k_variable_table, true, 0) {}
DiscoveryGlobalVariableMulti::DiscoveryGlobalVariableMulti() : BuiltinDiscovery(k_multi_table, true, 0) {}
DiscoveryTerminate::DiscoveryTerminate() : BuiltinDiscovery(k_terminate_table, true, 0) {}

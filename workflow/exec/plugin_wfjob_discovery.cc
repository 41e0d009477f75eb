/*
** The discovery of the JOB type, WPNWfjobDisc: the node's inputs and
** outputs are the named job's variable definitions, its table columns
** those of one table variable, its lineage the job file. Every handler
** loads the job anew on the discovery's engine and releases it before it
** answers. Tested by plugin_wfjob_test.cc.
*/
#include <map>
#include <new>
#include <string>

#include "flowbase.h"
#include "impl_we_variable_definition.h"
#include "plugin_wfjob.h"
#include "wfcall.h"

namespace {

// Answers a designer's questions about a JOB node from the definitions of the job it names,
// without running that job. initDiscovery picks a handler by id and executeDiscovery calls it, so
// initDiscovery must have answered 1 first. The handlers fill the cursor with columns and then
// rows; those that need the job share resolve and load, which use the node given at the start and
// the engine that setObject delivered. A handler that answers false leaves its reason in
// lastError.
class WPNWfjobDisc;
typedef bool (WPNWfjobDisc::*DiscoveryHandler)(WPDiscoveryCursor* cursor);

class WPNWfjobDisc final : public WPDiscovery {
 public:
  // The text stays until the next failure replaces it; a success does not clear it, so it has
  // meaning only after a false answer.
  void getLastError(VqbString& text) override { text = lastError; }
  int initDiscovery(WPDiscoveryNode* discovered, const char* id, bool* ready) override;
  // The handler, node and engine stay, so the same discovery can be executed again with new
  // parameters.
  void resetDiscovery() override { parameters.clear(); }
  bool getRequirements(WPDiscoveryCursor* cursor) override;
  // A repeated name replaces the earlier value. A null value is stored as an empty text and from
  // then on counts as given.
  void setParameter(const char* name, const char* value) override {
    parameters[name == nullptr ? "" : name] = VqbString(value == nullptr ? "" : value);
  }
  bool executeDiscovery(WPDiscoveryCursor* cursor) override { return (this->*handler)(cursor); }
  void release() override { delete this; }
  // Other objects are ignored. The engine is borrowed: release deletes the discovery and leaves
  // the engine alone.
  void setObject(const char* name, void* pointer) override {
    if (name != nullptr && std::string(name) == "__WE_ENGINE__") engine = static_cast<WEEngine*>(pointer);
  }
  int getFlags() override { return 0; }

  bool inputs(WPDiscoveryCursor* cursor);
  bool outputs(WPDiscoveryCursor* cursor);
  bool inputsTable(WPDiscoveryCursor* cursor) { return table(cursor, true); }
  bool outputsTable(WPDiscoveryCursor* cursor) { return table(cursor, false); }
  bool validate(WPDiscoveryCursor*) {
    message(1397);
    return false;
  }
  bool lineage(WPDiscoveryCursor* cursor);

 private:
  ~WPNWfjobDisc() = default;
  /* Catalogue message number into lastError. */
  void message(int number, const char* argument = nullptr) {
    WECallCtx text;
    if (argument != nullptr) wf_message(&text, __FILE__, __LINE__, number, argument);
    else wf_message(&text, __FILE__, __LINE__, number);
    lastError = text.message;
  }
  /* The job file of the node (with JOBPATH); false with lastError. */
  bool resolve(VqbString* path, bool useJobPath);
  /* The job at path on the discovery's engine, or null with lastError. */
  WEJob* load(const VqbString& path);
  bool table(WPDiscoveryCursor* cursor, bool inputSide);
  static void row(WPDiscoveryCursor* cursor, std::initializer_list<const char*> cells) {
    // Cells fill the row from the left, so the columns must exist before the first row. Note that
    // setValue takes the column before the row.
    int r = cursor->addRow();
    int c = 0;
    for (const char* cell : cells) cursor->setValue(c++, r, VqbString(cell));
  }
  static void columns(WPDiscoveryCursor* cursor, std::initializer_list<const char*> names) {
    for (const char* name : names) cursor->addColumn(VqbString(name));
  }

  VqbString lastError;
  WPDiscoveryNode* node = nullptr;
  VqbString discoveryId;
  DiscoveryHandler handler = nullptr;
  std::map<std::string, VqbString> parameters;
  WEEngine* engine = nullptr;
};

/* The handler table: discovery id -> handler, in this order. */
const struct {
  const char* id;
  DiscoveryHandler handler;
} k_handlers[] = {
    {"__INPUTS", &WPNWfjobDisc::inputs},         {"__OUTPUTS", &WPNWfjobDisc::outputs},
    {"__INPUTS_TABLE", &WPNWfjobDisc::inputsTable}, {"__OUTPUTS_TABLE", &WPNWfjobDisc::outputsTable},
    {"__VALIDATE", &WPNWfjobDisc::validate},     {"__LINEAGE", &WPNWfjobDisc::lineage},
};

// Answers 1 for a known id and 2 for an unknown one. On 2 the handler and ready keep their earlier
// values, but discoveryId has already changed, and getRequirements reads it. A null id becomes the
// empty text, which matches no entry.
int WPNWfjobDisc::initDiscovery(WPDiscoveryNode* discovered, const char* id, bool* ready) {
  node = discovered;
  discoveryId = id == nullptr ? "" : id;
  for (const auto& entry : k_handlers)
    if (discoveryId == VqbString(entry.id)) {
      handler = entry.handler;
      if (ready != nullptr) *ready = true;
      return 1;
    }
  return 2;
}

bool WPNWfjobDisc::resolve(VqbString* path, bool useJobPath) {
  int type = 0;
  VqbString name = node->getInput("FILENAME", &type);
  VqbString error;
  // Success with a null path means that no name was given. The callers treat that differently:
  // inputs and outputs succeed with what they have, table fails.
  if (!wfjobResolvePath(name, node->getJobInput("REPOSITORY"), node->getJobInput("JOBPATH"), useJobPath, path, &error)) {
    lastError = error;
    return false;
  }
  return true;
}

WEJob* WPNWfjobDisc::load(const VqbString& path) {
  if (engine == nullptr) {
    lastError = "The discovery has no engine to load the job.";
    return nullptr;
  }
  // The caller owns the job that comes back and must release it.
  WEJob* job = engine->loadJob(path.c_str(), nullptr);
  if (job == nullptr) lastError = engine->getLastError();
  return job;
}

bool WPNWfjobDisc::getRequirements(WPDiscoveryCursor* cursor) {
  columns(cursor, {"Name", "Scope", "Type", "Description"});
  VqbString path;
  // Only the presence of a name matters here, so JOBPATH is left out and no job is loaded. A name
  // that fails to resolve is asked for again, and the answer is still true.
  if (!resolve(&path, false) || path.isNull()) row(cursor, {"FILENAME", "INPUT", "STRING", "Name of job"});
  bool tables = discoveryId == VqbString("__INPUTS_TABLE") || discoveryId == VqbString("__OUTPUTS_TABLE");
  // Without a file name and without TABLE, a table discovery therefore gets two rows, FILENAME
  // first.
  if (tables && parameters.find("TABLE") == parameters.end())
    row(cursor, {"TABLE", "PARAM", "STRING", "Name of table to discover"});
  return true;
}

bool WPNWfjobDisc::inputs(WPDiscoveryCursor* cursor) {
  columns(cursor, {"Name", "Type", "Description", "Needs Encoding"});
  // These inputs belong to the node and not to the job, so they are listed before the job is
  // looked for and stay in the cursor when that fails.
  row(cursor, {"FILENAME", "STRING", "Job name", "FALSE"});
  row(cursor, {"ORVANE_FOLDER_PATH", "STRING", "Orvane folder path of job", "FALSE"});
  VqbString path;
  if (!resolve(&path, true)) return false;
  // A node without a file name yet is a normal state while designing: the two fixed rows are the
  // whole answer.
  if (path.isNull()) return true;
  WEJob* job = load(path);
  if (job == nullptr) return false;
  WECallCtx call;
  int count = 0;
  // If this call fails the count stays 0 and the loop adds nothing.
  job->getVariableDefinitionCount(&call, &count);
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinition* definition = job->getVariableDefinitionAt(&call, i);
    if (definition == nullptr || definition->getScope() != 1) continue;
    VqbString name;
    definition->getName(name);
    row(cursor, {name.c_str(), variableTypeToString(definition->getType()), "Job input parameter", "FALSE"});
  }
  job->release();
  return true;
}

bool WPNWfjobDisc::outputs(WPDiscoveryCursor* cursor) {
  columns(cursor, {"Name", "Type", "Description", "Needs Encoding"});
  VqbString path;
  if (!resolve(&path, true)) return false;
  if (path.isNull()) return true;
  WEJob* job = load(path);
  if (job == nullptr) return false;
  // JOBID has no definition in the job; the running node sets it itself. It is listed only once
  // the job has loaded, so a node without a name shows columns and no rows.
  row(cursor, {"JOBID", "STRING", "Job indentifier", "FALSE"});
  WECallCtx call;
  int count = 0;
  job->getVariableDefinitionCount(&call, &count);
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinition* definition = job->getVariableDefinitionAt(&call, i);
    if (definition == nullptr) continue;
    int scope = definition->getScope();
    if (scope != 2 && scope != 3) continue;
    VqbString name;
    definition->getName(name);
    row(cursor, {name.c_str(), variableTypeToString(definition->getType()),
                 scope == 3 ? "Job output parameter (metric)" : "Job output parameter", "FALSE"});
  }
  job->release();
  return true;
}

// Checks run from cheap to dear: file name, TABLE parameter, loading, then the variable and its
// scope. The first that fails decides the message, so a missing file name is reported even when
// TABLE is missing too.
bool WPNWfjobDisc::table(WPDiscoveryCursor* cursor, bool inputSide) {
  VqbString path;
  if (!resolve(&path, true)) return false;
  if (path.isNull()) {
    message(443);
    return false;
  }
  auto given = parameters.find("TABLE");
  if (given == parameters.end()) {
    message(inputSide ? 1586 : 1589);
    return false;
  }
  const VqbString& name = given->second;
  WEJob* job = load(path);
  if (job == nullptr) return false;
  cursor->addColumn(VqbString("Column Name"));
  WECallCtx call;
  WEJobVariableDefinition* definition = job->findVariableDefinition(&call, name.c_str());
  // The outcome is collected here instead of returned at once, so that the release below is
  // reached on each path after loading.
  bool ok = true;
  if (definition == nullptr) {
    message(inputSide ? 1587 : 1590, name.c_str());
    ok = false;
  } else if (inputSide ? definition->getScope() != 1 : definition->getScope() != 2 && definition->getScope() != 3) {
    // The variable exists but on the other side, for example one of scope 2 asked for as an input
    // table, or one of scope 1 as an output table.
    message(1588, name.c_str());
    ok = false;
  } else {
    for (int c = 0; c < definition->getColumnCount(); c++) {
      VqbString column;
      definition->getColumnName(c, column);
      row(cursor, {column.c_str()});
    }
  }
  job->release();
  return ok;
}

bool WPNWfjobDisc::lineage(WPDiscoveryCursor* cursor) {
  columns(cursor, {"Lineage type", "Param 1", "Param 2", "Param 3", "Param 4", "Param 5"});
  // The inputs are reported as the node holds them. Nothing is resolved or loaded, so this works
  // without an engine and for a file that does not exist.
  int type = 0;
  VqbString file = node->getInput("FILENAME", &type);
  VqbString folder = node->getInput("ORVANE_FOLDER_PATH", &type);
  if (!folder.isEmpty()) row(cursor, {"ORVANEFILE", "", file.c_str(), folder.c_str(), "", ""});
  else row(cursor, {"FILE", file.c_str(), "", "", "", ""});
  return true;
}

}  // namespace

// Answers null when memory runs out. The destructor is private, so the object is given back
// through release.
WPDiscovery* createWfjobDiscovery() { return new (std::nothrow) WPNWfjobDisc(); }

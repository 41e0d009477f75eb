/*
** The work-table publisher and appender nodes and their discovery objects.
** See plugin_wt.h for the locking rule.
**
** The publisher names the new table in the job variable by its table name
** (type 1, owned by the execution, so removing or replacing the variable
** drops the table); the appender accepts a name or a work-table URI in the
** variable, as the manager's append does. Every failure completes the node
** unsuccessfully on slot 0 with the text of the step that failed, and
** leaves the name unlocked and no table of the publisher behind.
*/
#include "plugin_wt.h"

#include <string.h>

#include <new>

#include "impl_we_job.h"
#include "logcore.h"
#include "we_exec.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

VqbString message_text(int number, const char* a = nullptr, const char* b = nullptr) {
  WECallCtx local;
  wf_message(&local, __FILE__, __LINE__, number, a, b);
  return local.message;
}

/* The manager's lock on one name from take to the end of the scope, given
** back whether the scope succeeded or not. A lock that was not taken is not
** given back: the manager keeps one holder per name, and that may be
** another node. */
class NameLock {
 public:
  NameLock(VqWorkTableManager* manager, const char* name) : manager_(manager), name_(name) {}
  ~NameLock() {
    if (taken_) manager_->unlockName(name_);
  }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;
  /* Waits for the lock; false with the manager's text. */
  bool take(VqbString* error) { return taken_ = manager_->lockName(name_, error); }

 private:
  VqWorkTableManager* manager_;
  const char* name_;
  bool taken_ = false;
};

const BuiltinProperty k_appender_inputs[] = {
    {"JOBVARNAME", "STRING", "Job variable containing the destination table"},
    {"SOURCETABLE", "TABLE", "Table to appended to the end of the destination table"}};
const BuiltinProperty k_publisher_inputs[] = {
    {"JOBVARNAME", "STRING", "Job variable to contain the global table"},
    {"TABLE", "TABLE", "Table to create"},
    {"TRUNCATE", "STRING",
     "Create the table truncated (Value = 1) the table for meta data only or entire table"}};
const BuiltinProperty k_publisher_outputs[] = {{"JOBVAR", "STRING", "Job variable name"}};

bool appender_inputs(WPDiscoveryCursor* c) { return fillPropertyTable(c, k_appender_inputs, 2); }
bool appender_outputs(WPDiscoveryCursor* c) { return fillPropertyTable(c, nullptr, 0); }
bool publisher_inputs(WPDiscoveryCursor* c) { return fillPropertyTable(c, k_publisher_inputs, 3); }
bool publisher_outputs(WPDiscoveryCursor* c) { return fillPropertyTable(c, k_publisher_outputs, 1); }

const BuiltinDiscoveryEntry k_appender_table[] = {
    {appender_inputs, "__INPUTS"}, {appender_outputs, "__OUTPUTS"}, {nullptr, nullptr}};
const BuiltinDiscoveryEntry k_publisher_table[] = {
    {publisher_inputs, "__INPUTS"}, {publisher_outputs, "__OUTPUTS"}, {nullptr, nullptr}};

}  // namespace

/* ---- what both nodes share --------------------------------------------------------------------- */

bool WTNodeBase::init(WPExecNode* node) {
  node_ = node;
  logger_ = vq_log_get_logger(loggerName_);
  return true;
}

void WTNodeBase::setObject(const char* name, void* pointer) {
  if (name == nullptr || strcmp(name, "__WE_JOB__") != 0) return;
  job_ = static_cast<WEJobImpl*>(static_cast<WEJob*>(pointer));
  WECallCtx ignored;
  exec_ = job_ != nullptr ? job_->getExecImpl(&ignored) : nullptr;
}

void WTNodeBase::fail(const VqbString& text) {
  node_->setError(text.c_str());
  node_->setCompletion(false, 0);
}

bool WTNodeBase::requireInput(const char* name, unsigned type, const char* typeName, VqbString* value) {
  unsigned given = 0;
  *value = node_->getInput(name, &given);
  if (value->isEmpty()) {
    fail(message_text(1663, name));
    return false;
  }
  if (given != type) {
    fail(message_text(1681, name, typeName));
    return false;
  }
  return true;
}

/* ---- the appender --------------------------------------------------------------------------------- */

void WPN_WTAppender::run() {
  node_->setStatusValue("__OVERALL", "Appending table");
  node_->setStatusValue("__PCT_COMPLETE", "0");
  VqbString name, source;
  if (!requireInput("JOBVARNAME", 0, "String", &name) || !requireInput("SOURCETABLE", 1, "Table", &source)) return;
  VqWorkTableManager* manager = node_->getWorkTableManager();
  if (manager == nullptr || exec_ == nullptr) return fail(message_text(1585, "WorkTable Manager"));
  VqbString error;
  {
    NameLock lock(manager, name.c_str());
    if (!lock.take(&error)) return fail(error);
    VqbString destination;
    if (!exec_->findJobVariable(name.c_str(), &destination, nullptr)) {
      error.format("Job variable %s not found", name.c_str());
      return fail(error);
    }
    if (!manager->appendTable(destination.c_str(), source.c_str(), &error)) return fail(error);
  }
  node_->setStatusValue("__OVERALL", "Data appended");
  node_->setStatusValue("__PCT_COMPLETE", "100");
  node_->setCompletion(true, 0);
}

/* ---- the publisher -------------------------------------------------------------------------------- */

void WPN_WTPublisher::run() {
  node_->setStatusValue("__OVERALL", "Creating table");
  node_->setStatusValue("__PCT_COMPLETE", "0");
  VqbString name, source, truncate;
  if (!requireInput("JOBVARNAME", 0, "String", &name) || !requireInput("TABLE", 1, "Table", &source) ||
      !requireInput("TRUNCATE", 0, "String", &truncate))
    return;
  VqWorkTableManager* manager = node_->getWorkTableManager();
  if (manager == nullptr || exec_ == nullptr) return fail(message_text(1585, "WorkTable Manager"));
  VqbString error;
  if (!publish(manager, name, source, truncate == VqbString("1"), &error)) return fail(error);
  node_->setVariable("JOBVAR", name.c_str(), 0, true, false);
  node_->setStatusValue("__OVERALL", "Global table published");
  node_->setStatusValue("__PCT_COMPLETE", "100");
  node_->setCompletion(true, 0);
}

bool WPN_WTPublisher::publish(VqWorkTableManager* manager, const VqbString& name, const VqbString& source,
                              bool truncated, VqbString* error) {
  NameLock lock(manager, name.c_str());
  if (!lock.take(error)) return false;
  /* A text that is no work-table URI names a table the manager opens. */
  VqWorkTableURI* uri = vqwtParseURI(source.c_str());
  if (uri == nullptr) {
    VqWorkTable* opened = manager->openOtherURI(source.c_str(), 0, error);
    if (opened == nullptr) return false;
    VqbString text = opened->uri();
    opened->release();
    if ((uri = vqwtParseURI(text.c_str(), error)) == nullptr) return false;
  }
  if (truncated && !uri->setRowLimit(0, 0)) {
    *error = uri->lastError();
    uri->release();
    return false;
  }
  VqWorkTable* made = manager->createTableFromURI(0, manager->key().c_str(), uri->text().c_str(), error);
  uri->release();
  if (made == nullptr) return false;
  VqbString tableName = made->name();
  made->release();
  WECallCtx stored;
  if (!exec_->storeJobVariable(&stored, name.c_str(), tableName.c_str(), 1, 1, false)) {
    VqbString ignored;
    manager->eraseTable(tableName.c_str(), &ignored);
    *error = stored.message;
    return false;
  }
  return true;
}

/* ---- discovery and the creators ------------------------------------------------------------------ */

WPN_WTAppenderDiscovery::WPN_WTAppenderDiscovery() : BuiltinDiscovery(k_appender_table, false, 1) {}
WPN_WTPublisherDiscovery::WPN_WTPublisherDiscovery() : BuiltinDiscovery(k_publisher_table, false, 1) {}

WPNode* createWTAppenderNode() { return new (std::nothrow) WPN_WTAppender(); }
WPDiscovery* createWTAppenderDiscovery() { return new (std::nothrow) WPN_WTAppenderDiscovery(); }
WPNode* createWTPublisherNode() { return new (std::nothrow) WPN_WTPublisher(); }
WPDiscovery* createWTPublisherDiscovery() { return new (std::nothrow) WPN_WTPublisherDiscovery(); }

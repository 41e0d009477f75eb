/*
** The run of a monitoring task: start, rows and finish, the executor's
** small operations and its side of the rule engine's callback. The steps
** of start are numbered in the code as they run; everything after the
** EXEC insert that fails records its result text and -1 rows in that row.
** An assertion (an operation called in the wrong state, an index out of
** range) is reported through vqbAssertFailure and stops the operation.
**
** The event plug-ins are loaded by every start: the dtm_ libraries of the
** configured BASE/PLUGIN_PATH (none when it is not set), then the built-in
** codes. The actions a start made are released, and the libraries
** unloaded, by close, or at once by a start that fails.
**
** A failed event action does not stop the row: the engine is told that
** the firing went (so every rule still sees the row, and the row counts),
** and the run counts the failures and keeps the first. processRow then
** answers false with the action's text, and finish records a failed
** result that names the first failure and how many there were, as it
** does for rows the engine refused: a result once failed never becomes
** "Completed successfully". A finish that cannot write a trigger count
** still records its result and row count; a run closed before its result
** was recorded gets the reason and the rows done, with -1 rows unless
** trigger counts were written.
**
** The historic metrics, loaded by start and stored through the engine's
** last three callbacks, are in mon_exec_history.cc.
*/
#include "mon_exec.h"

#include <strings.h>

#include <set>

#include "cfgfile.h"
#include "event_plugin_builtins.h"

bool DmonExecImpl::NoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void DmonExecImpl::attachSession(DmonSessionImpl* session) {
  session_ = session;
  repository_ = session->getRepository();
}

void DmonExecImpl::close() {
  /* A run that started and never recorded its result records why now;
  ** the host is no longer told (it is the caller's only until finish). */
  if (state_ == 1 && repository_ != nullptr) {
    VqbString result = pendingResult_.isNull() ? message(769, VqbString().assignInt(rows_)) : pendingResult_;
    repository_->updateExecution(executionId_, result, pendingResult_.isNull() ? -1 : pendingRows_);
  }
  if (session_ != nullptr) session_->forgetExec();
  if (engine_ != nullptr) engine_->release();
  engine_ = nullptr;
  if (state_ != 0) {
    releaseActions();
    registry_.unloadAll();
  }
  delete this;
}

void DmonExecImpl::releaseActions() {
  for (EventAction* action : actions_) {
    action->plugin->release();
    delete action;
  }
  actions_.clear();
}

bool DmonExecImpl::loadEventPlugins() {
  registry_.unloadAll();
  vqb_cfg* config = vqbGetConfigOptions("");
  char path[4096];
  bool loaded = true;
  if (config != nullptr && vqb_cfg_get(config, "BASE/PLUGIN_PATH", path, sizeof path) == 0) {
    VqbString error;
    loaded = registry_.loadDirectory(VqbString(path), error);
    if (!loaded) setError(error);
  }
  if (loaded) registerBuiltinEventPlugins(registry_);
  for (int i = 0; i < registry_.getMessageCount(); i++) {
    bool warning = false;
    VqbString text = registry_.getMessage(i, warning), line;
    line.format(warning ? "Event plugin warning: %s" : "Event plugin notice: %s", text.c_str());
    logMessage(line);
  }
  return loaded;
}

void DmonExecImpl::assertion(const char* text, int line) {
  vqbAssertFailure(text, __FILE__, line);
  VqbString error;
  error.format("Assertion failed: %s", text);
  setError(error);
}

int DmonExecImpl::findField(const VqbString& name) const {
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i].name.equals(name, false)) return (int)i;
  return -1;
}

void DmonExecImpl::setExecutionInfo(int index, const VqbString& text) {
  if (state_ != 0) return assertion("invalid state", __LINE__);
  if (index < 0 || index > 4) return assertion("idx", __LINE__);
  info_[index] = text;
}

void DmonExecImpl::addPluginOption(const VqbString& eventCode, int kind, void* value) {
  options_.push_back({eventCode, kind, value});
}

void DmonExecImpl::addField(const VqbString& name, int type, int length, bool variable) {
  if (state_ != 0) return assertion("state invalid", __LINE__);
  (variable ? variables_ : fields_).push_back({name, type, length, nullptr});
}

bool DmonExecImpl::failStart(const VqbString& result) {
  if (engine_ != nullptr) engine_->release();
  engine_ = nullptr;
  /* The actions of a failed start are released at once, before their
  ** libraries go. */
  releaseActions();
  registry_.unloadAll();
  for (FieldDef& f : fields_) f.slot = nullptr;
  for (FieldDef& v : variables_) v.slot = nullptr;
  /* The five execution variables are declared again by the next start. */
  variables_.resize(declaredVariables_);
  options_.resize(callerOptions_);
  if (!repository_->updateExecution(executionId_, result, -1)) logMessage(repository_->getLastError());
  return false;
}

bool DmonExecImpl::start(int taskId, DmonExecHost* host, void* engineContext, const VqbString& executionName,
                         const VqbString& user, int sourceId, int groupId) {
  /* 1. */
  if (state_ != 0) return assertion("state", __LINE__), false;
  if (repository_ == nullptr) return setError(message(504)), false;
  /* 2. */
  host_ = host;
  taskId_ = taskId;
  historic_ = Historic();
  vqb_cfg* config = vqbGetConfigOptions("");
  /* 3. */
  logMessage(VqbString("Starting Monitor engine version: 1.0 (build 2)"));
  /* 4. */
  VqbString effectiveUser = user.isEmpty() ? getOsUserName() : user;
  /* 5. */
  DmonCursor* task = repository_->listTasks(taskId);
  if (task == nullptr) return setRepositoryError(), false;
  taskName_ = "";
  if (task->next() == 1) taskName_ = task->getString(1);
  task->release();
  /* 6. */
  if (!repository_->insertExecution(taskId, VqbDate::now(), executionName, sourceId, effectiveUser, groupId,
                                    &executionId_))
    return setRepositoryError(), false;
  rowLog_ = EventRowLog(repository_, executionId_, [this](const VqbString& text) { setError(text); });
  /* 7. */
  if (!loadEventPlugins()) return failStart(message(763));
  /* 8. */
  engine_ = engineMaker(0);
  if (engine_ == nullptr || !engine_->init(engineContext, this)) {
    VqbString error = "The rule engine cannot be created.";
    if (engine_ != nullptr) engine_->getLastError(error);
    setError(error);
    return failStart(error);
  }
  /* 9. */
  macros_["_$EXECUTION_ID"] = VqbString().assignInt(executionId_);
  macros_["_$EXECUTION_NAME"] = executionName;
  macros_["_$EXECUTION_USER"] = effectiveUser;
  macros_["_$TASK_ID"] = VqbString().assignInt(taskId);
  macros_["_$TASK_NAME"] = taskName_;
  for (const auto& macro : macros_) engine_->defineMacro(VqbString(macro.first), macro.second);
  /* 10. */
  if (config != nullptr && vqb_cfg_count(config) > 0) {
    char temp[4096];
    VqbDatavar value;
    if (vqb_cfg_get(config, "BASE/TEMP", temp, sizeof temp) != 0) temp[0] = 0;
    engine_->setOption(3, VqbDatavar::owning(temp));
    for (int i = 0; i < 5; i++) {
      VqbDatavar option = VqbDatavar::owning(info_[i].c_str());
      bool flag = false;
      int64_t number = 0;
      if (i < 2) value.setInt(option.asInt64(&number) ? number : 0);
      else value.setBool(option.asBool(&flag) && flag);
      engine_->setOption(4 + i, value);
    }
  }
  /* 11. */
  declaredVariables_ = variables_.size();
  callerOptions_ = options_.size();
  addPluginOption(VqbString(), 0, engineContext);
  /* 12. */
  boundRules_.clear();
  DmonCursor* rules = repository_->listRulesOfTask(taskId);
  if (rules == nullptr) return setRepositoryError(), failStart(repository_->getLastError());
  if (!rules->cacheRows()) {
    rules->release();
    setError(message(484));
    return failStart(message(484));
  }
  bool bound = bindRule(rules);
  rules->release();
  if (!bound) return failStart(session_->getLastError());
  /* 13. */
  const VqbString& name = executionName;
  variables_.push_back({VqbString("_$EXECUTION_ID"), 2, 0, nullptr});
  variables_.push_back({VqbString("_$EXECUTION_NAME"), 4, name.isEmpty() ? 255 : (int)name.length(), nullptr});
  variables_.push_back({VqbString("_$EXECUTION_USER"), 4,
                        effectiveUser.isEmpty() ? 255 : (int)effectiveUser.length(), nullptr});
  variables_.push_back({VqbString("_$TASK_ID"), 2, 0, nullptr});
  variables_.push_back({VqbString("_$TASK_NAME"), 4, taskName_.isEmpty() ? 255 : (int)taskName_.length(),
                        nullptr});
  /* 14. */
  for (const FieldDef& v : variables_)
    if (!engine_->declareVariable(v.name, v.type, v.length)) {
      VqbString error;
      engine_->getLastError(error);
      setError(error);
      return failStart(error);
    }
  /* 15. */
  if (!engine_->prepare()) {
    VqbString error;
    engine_->getLastError(error);
    setError(error);
    return failStart(error);
  }
  /* 16. */
  for (FieldDef& f : fields_) f.slot = engine_->getValueSlot(f.name);
  for (FieldDef& v : variables_) {
    v.slot = engine_->getValueSlot(v.name);
    if (v.slot == nullptr) continue;
    if (v.name.equals(VqbString("_$EXECUTION_ID"), true)) v.slot->setInt(executionId_);
    else if (v.name.equals(VqbString("_$EXECUTION_NAME"), true)) v.slot->assign(executionName.c_str());
    else if (v.name.equals(VqbString("_$EXECUTION_USER"), true)) v.slot->assign(effectiveUser.c_str());
    else if (v.name.equals(VqbString("_$TASK_ID"), true)) v.slot->setInt(taskId);
    else if (v.name.equals(VqbString("_$TASK_NAME"), true)) v.slot->assign(taskName_.c_str());
  }
  /* 17. */
  if (!loadHistory()) return failStart(message(763));
  /* 18. */
  rows_ = 0;
  refusedRows_ = failedFirings_ = 0;
  firstRefusal_ = firstFiringFailure_ = pendingResult_ = VqbString();
  pendingRows_ = -1;
  state_ = 1;
  return true;
}

void DmonExecImpl::setFieldValue(int index, const VqbDatavar& value, bool variable) {
  std::vector<FieldDef>& list = variable ? variables_ : fields_;
  if (index < 0 || index >= (int)list.size() || list[index].slot == nullptr) return;
  *list[index].slot = value;
}

bool DmonExecImpl::processRow() {
  if (state_ != 1 || engine_ == nullptr) return assertion("state", __LINE__), false;
  rowFiringFailure_ = VqbString();
  bool processed = engine_->processRow();
  if (processed && rowFiringFailure_.isNull()) return rows_++, true;
  VqbString error;
  if (processed) {
    /* Every rule checked the row; one of its actions failed. */
    rows_++;
    error = rowFiringFailure_;
  } else {
    engine_->getLastError(error);
    if (refusedRows_++ == 0) firstRefusal_ = error;
  }
  setError(error);
  if (!repository_->updateExecution(executionId_, error, rows_)) {
    logMessage(VqbString("Row error"));
    logMessage(repository_->getLastError());
  }
  return false;
}

bool DmonExecImpl::finish() {
  /* 1. */
  if (state_ != 1 || engine_ == nullptr) return assertion("state", __LINE__), false;
  /* 2. */
  bool finished = engine_->finish();
  std::vector<VqbString> failures;
  if (!finished) {
    VqbString error;
    engine_->getLastError(error);
    failures.push_back(error);
  }
  if (refusedRows_ > 0) failures.push_back(message(767, VqbString().assignInt(refusedRows_), firstRefusal_));
  if (failedFirings_ > 0)
    failures.push_back(message(766, VqbString().assignInt(failedFirings_), firstFiringFailure_));
  /* 3: one TRIG row per rule of the task, in the order of binding: the
  ** count of the rule's first event action, or the engine's count of a
  ** rule without one (the engine's own reading of "triggered", which
  ** equals the first action's count of a rule that has actions). A write
  ** that fails ends the counts; the result still goes into EXEC. */
  std::set<int> counted;
  for (size_t i = 0; i < boundRules_.size(); i++) {
    int ruleId = boundRules_[i];
    if (!counted.insert(ruleId).second) continue;
    int count = -1;
    for (const EventAction* action : actions_)
      if (action->ruleId == ruleId) {
        count = action->triggerCount;
        break;
      }
    if (count < 0) count = engine_->getRuleTriggerCount((int)i);
    if (count < 0) continue; /* an engine that does not know the rule */
    if (!repository_->insertTriggerCount(executionId_, ruleId, count)) {
      logMessage(VqbString("Updating counts:"));
      logMessage(repository_->getLastError());
      failures.push_back(message(768, repository_->getLastError()));
      break;
    }
    pendingRows_ = rows_;
  }
  /* 4. */
  VqbString result = "Completed successfully";
  for (size_t i = 0; i < failures.size(); i++)
    result = i == 0 ? failures[0] : VqbString(result.str() + "; " + failures[i].str());
  /* 5. */
  if (!repository_->updateExecution(executionId_, result, rows_)) {
    logMessage(VqbString("Updating execution:"));
    logMessage(repository_->getLastError());
    /* Recorded by close, when the repository takes it then. */
    pendingResult_ = result;
    pendingRows_ = rows_;
    setError(failures.empty() ? repository_->getLastError() : result);
    return false;
  }
  /* 6. */
  state_ = 2;
  if (failures.empty()) return true;
  setError(result);
  return false;
}

DmonCursor* DmonExecImpl::listCustomMetrics(int id) {
  DmonCursor* c = repository_->listCustomMetrics(id);
  if (c == nullptr) setRepositoryError();
  return c;
}

DmonCursor* DmonExecImpl::listRowRules(int id) {
  DmonCursor* c = repository_->listRowRulesOfType(id);
  if (c == nullptr) setRepositoryError();
  return c;
}

bool DmonExecImpl::findTaskIdByCode(const VqbString& code, int* id) {
  if (repository_->findTaskIdByCode(code, id)) return true;
  setRepositoryError();
  return false;
}

void DmonExecImpl::setMacro(const VqbString& name, const VqbString& value) { macros_[name.str()] = value; }

VqbString DmonExecImpl::getValue(const VqbString& name) {
  auto found = values_.find(name.str());
  return found != values_.end() ? found->second : VqbString();
}

DmonCursor* DmonExecImpl::serviceCursorA() {
  DmonCursor* c = repository_->openResourceCursor();
  if (c == nullptr) setRepositoryError();
  return c;
}

bool DmonExecImpl::serviceFlagA() {
  if (repository_->callResource()) return true;
  return setRepositoryError(), false;
}

bool DmonExecImpl::serviceFlagB() {
  if (repository_->checkResourceManager()) return true;
  return setRepositoryError(), false;
}

DmonCursor* DmonExecImpl::executionServiceCursor(int id) {
  DmonCursor* c = repository_->openExecutionResourceCursor(executionId_, id);
  if (c == nullptr) setRepositoryError();
  return c;
}

bool DmonExecImpl::executionServiceFlagA(int id, const VqbString& key, const VqbString& value, bool flag) {
  if (repository_->callExecutionResourceEx(executionId_, id, key, value, flag ? 1 : 0)) return true;
  return setRepositoryError(), false;
}

bool DmonExecImpl::executionServiceFlagB(int id, const VqbString& key) {
  if (repository_->callExecutionResource(executionId_, id, key)) return true;
  return setRepositoryError(), false;
}

/* ---- the rule engine's callback ---- */

/* Every event the engine holds is one of our actions, its user data. */
VqbString DmonExecImpl::ruleText(int ruleId) {
  VqbString text = message(494, VqbString().assignInt(ruleId));
  DmonCursor* rule = repository_->selectRule(ruleId);
  if (rule != nullptr) {
    if (rule->next() == 1) text = message(471, rule->getString(0));
    rule->release();
  }
  return text;
}

/* A refused init names the action, its rule and the reason: the
** plug-in's text, or why there is none (an action may refuse empty event
** data without a word). */
bool DmonExecImpl::initEvent(MEEvent* event, VqbString& error) {
  EventAction* action = static_cast<EventAction*>(event->getUserData());
  DmonEventDataImpl data(event);
  if (action->plugin->init(this, &data, action->ruleId, action->eventCode, action->eventData)) return true;
  VqbString reason = action->plugin->getLastError();
  if (reason.isEmpty()) reason = action->eventData.isEmpty() ? message(765) : message(493);
  error = message(764, action->eventCode, ruleText(action->ruleId), reason);
  return false;
}

bool DmonExecImpl::fireEvent(MEEvent* event, VqbString& error) {
  EventAction* action = static_cast<EventAction*>(event->getUserData());
  DmonEventDataImpl data(event);
  action->triggerCount++;
  if (action->plugin->run(&data)) return true;
  VqbString reason = action->plugin->getLastError();
  if (reason.isEmpty()) reason = message(493);
  VqbString failure = message(495, action->eventCode, ruleText(action->ruleId), reason);
  if (failedFirings_++ == 0) firstFiringFailure_ = failure;
  if (rowFiringFailure_.isNull()) rowFiringFailure_ = failure;
  /* The engine goes on with the row; the run reports the failure. */
  (void)error;
  return true;
}

bool DmonExecImpl::endEvent(MEEvent* event, VqbString& error) {
  EventAction* action = static_cast<EventAction*>(event->getUserData());
  DmonEventDataImpl data(event);
  if (action->plugin->end(&data)) return true;
  error = action->plugin->getLastError();
  return false;
}

bool DmonExecImpl::queryHost(int code, const VqbString& text) {
  return host_ == nullptr || host_->queryHost(code, text);
}

void DmonExecImpl::logMessage(const VqbString& text) {
  if (host_ != nullptr) host_->logMessage(text);
}

void DmonExecImpl::noticeHostA(int code, const VqbString& text) {
  if (host_ != nullptr) host_->noticeHostA(code, text);
}

void DmonExecImpl::noticeHostB(int code, const VqbString& text) {
  if (host_ != nullptr) host_->noticeHostB(code, text);
}

/* ---- the services of event actions ---- */

VqbString DmonExecImpl::getLastError() { return session_->getLastError(); }

bool DmonExecImpl::beginRowLog() { return rowLog_.begin(); }

bool DmonExecImpl::writeRowLog(int ruleId, int rowId, const VqbString* values, int count) {
  return rowLog_.write(ruleId, rowId, values, count);
}

bool DmonExecImpl::endRowLog() { return rowLog_.end(); }

VqbString DmonExecImpl::getMacro(const VqbString& name) {
  auto found = macros_.find(name.str());
  return found != macros_.end() ? found->second : VqbString();
}

void DmonExecImpl::raiseEvent(const VqbString& name, const VqbString* pairs, int pairCount) {
  if (host_ != nullptr) host_->raiseEvent(name, pairs, pairCount);
}

/* ---- the session's side (admin/mon_upper.h) ---- */

DmonExecImpl* monExecCreate(DmonSessionImpl* session) {
  DmonExecImpl* exec = new DmonExecImpl();
  exec->attachSession(session);
  return exec;
}

DmonExec* monExecInterface(DmonExecImpl* exec) { return exec; }

void monExecClose(DmonExecImpl* exec) { exec->close(); }

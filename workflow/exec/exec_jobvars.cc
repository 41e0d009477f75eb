/*
** The job variables of a run and the %%NAME%% macros of default values.
**
** The store (WEExecImpl::jobVariables) is guarded by the execution lock,
** taken after the job lock or the change guard. A variable of type 1 names
** a work table; removing or replacing it drops the table when this
** execution made it (owned), or when there is no state file and work
** tables are not kept.
**
** A macro name is looked up exactly in the job inputs, then in the job's
** macro values ("_CURRENT_REPOSITORY" and the other repository values),
** then in the configuration (whose keys compare without regard to case).
** Expansion repeats until no macro is left, and fails once it has made
** 1 000 replacements in one text or the text has grown past 16 MiB (a value
** that names its own macro would otherwise never end). Each step replaces
** the first macro of the text; expandMacros does the steps in place and
** starts each search where the replaced macro stood, which finds the same
** first macro as a search from the start.
** Tested by exec_inputs_test.cc and `fuzz/fuzz_wf_macros.cc`.
*/
#include <strings.h>

#include <memory>

#include "base_defval.h"
#include "cfgfile.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_exec.h"
#include "wf_state.h"
#include "wfcall.h"
#include "worktable.h"
#include "wt_helpers.h"

namespace {

constexpr int k_max_macro_steps = 1000;
constexpr size_t k_max_macro_text = 16u << 20;

/* The execution lock for one scope, unless the caller holds it. */
class ExecLockScope {
 public:
  ExecLockScope(vqLock* lock, bool held) : lock_(held ? nullptr : lock) {
    if (lock_ != nullptr) vqLockGet(lock_, VQ_LOCK_EXCLUSIVE, 1);
  }
  ~ExecLockScope() {
    if (lock_ != nullptr) vqLockRelease(lock_);
  }
  ExecLockScope(const ExecLockScope&) = delete;
  ExecLockScope& operator=(const ExecLockScope&) = delete;

 private:
  vqLock* lock_;
};

void fail_with(WECallCtx* ctx, const VqbString& text) {
  if (ctx != nullptr) ctx->failed = 1, ctx->message = text;
}

}  // namespace

/* ---- the store ---------------------------------------------------------------------------------- */

bool WEExecImpl::removeJobVariableLocked(WECallCtx* ctx, const char* name) {
  VqbString key(name == nullptr ? "" : name);
  WEJobVariableValue* found = jobVariables.find(key);
  if (found == nullptr) return true;
  bool ok = true;
  if (found->type == 1 && (found->owned == 1 || (stateFile == nullptr && !keepWorkTables))) {
    VqbString failure;
    if (workTableManager == nullptr || !workTableManager->removeTable(found->value.c_str(), &failure)) {
      vq_log_write(logger, 2, __FILE__, __LINE__, "%sFailed to remove global worktable %s(%s)",
                   job->getLogName().c_str(), key.c_str(), found->value.c_str());
      fail_with(ctx, failure);
      ok = false;
    }
  }
  jobVariables.erase(key);
  return ok;
}

bool WEExecImpl::storeJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type, int owned,
                                  bool locked) {
  ExecLockScope hold(lock, locked);
  if (!removeJobVariableLocked(ctx, name)) return false;
  if (inRun) runValues.insert(name);
  else runValues.erase(name);
  const char* text = value == nullptr ? "" : value;
  vq_log_write(logger, 3, __FILE__, __LINE__, "%sSetting job level variable: %s = %s", job->getLogName().c_str(),
               name, text);
  WEJobVariableValue record;
  record.value = text;
  record.type = type;
  record.owned = owned;
  jobVariables.insert(VqbString(name), record);
  if (stateFile == nullptr) return true;
  VqbString failure;
  if (stateFile->setJobVarLocked(job->getLogName().c_str(), job->idNoLock().c_str(), name, text, (int)type,
                                 &failure) != 0) {
    fail_with(ctx, failure);
    return false;
  }
  return true;
}

void WEExecImpl::beginRunValues(bool fresh) {
  ExecLockScope hold(lock, false);
  inRun = true;
  if (!fresh) return;
  for (const std::string& name : runValues) {
    WECallCtx ignored; /* a table that cannot be dropped is logged */
    removeJobVariableLocked(&ignored, name.c_str());
  }
  runValues.clear();
}

void WEExecImpl::endRunValues() {
  ExecLockScope hold(lock, false);
  inRun = false;
}

bool WEExecImpl::findJobVariable(const char* name, VqbString* value, unsigned* type) {
  ExecLockScope hold(lock, false);
  const WEJobVariableValue* found = jobVariables.find(VqbString(name == nullptr ? "" : name));
  if (found == nullptr) return false;
  if (value != nullptr) *value = found->value;
  if (type != nullptr) *type = found->type;
  return true;
}

bool WEExecImpl::getJobVariable(WECallCtx* ctx, const char* name, VqbString* value, unsigned* type) {
  JobLockScope hold(job);
  if (findJobVariable(name, value, type)) return true;
  if (value != nullptr) value->setNull();
  VqbString text;
  text.format("Job variable %s not found", name == nullptr ? "" : name);
  fail_with(ctx, text);
  return false;
}

bool WEExecImpl::setJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  if (name == nullptr || *name == '\0') {
    wf_message(ctx, __FILE__, __LINE__, 1586);
    return false;
  }
  return storeJobVariable(ctx, name, value, type, 0, false);
}

bool WEExecImpl::setJobVariables(WECallCtx* ctx, const char* name, WECursor* rows) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  if (name == nullptr || *name == '\0' || rows == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1586);
    return false;
  }
  VqbString uri;
  if (!copyCursorToWorkTable(ctx, workTableManager, rows, uri)) return false;
  return storeJobVariable(ctx, name, uri.c_str(), 1, 0, false);
}

bool WEExecImpl::removeGlobalWorkTable(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  ExecLockScope hold(lock, false);
  return removeJobVariableLocked(ctx, name);
}

bool WEExecImpl::removeAllGlobalWorkTables(WECallCtx* ctx) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  ExecLockScope hold(lock, false);
  while (jobVariables.count() > 0) {
    VqbString name = jobVariables.keyAt(0);
    WECallCtx ignored;
    removeJobVariableLocked(&ignored, name.c_str());
  }
  return true;
}

bool WEExecImpl::initJobVariables(WECallCtx* ctx) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  int count = 0;
  job->getVariableDefinitionCount(nullptr, &count);
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinitionImpl* definition = job->getVariableDefinitionAt(nullptr, i);
    if (definition == nullptr) continue;
    VqbString name;
    definition->getName(name);
    if (!initJobVariableNoGuard(ctx, name.c_str())) return false;
  }
  return true;
}

bool WEExecImpl::initJobVariable(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  return initJobVariableNoGuard(ctx, name);
}

bool WEExecImpl::initJobVariableNoGuard(WECallCtx* ctx, const char* name) {
  const char* key = name == nullptr ? "" : name;
  if (job->findVariableDefinition(nullptr, key) == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1602, key);
    return false;
  }
  ExecLockScope hold(lock, false);
  if ((options & 4) != 0) {
    if (jobVariables.find(VqbString(key)) != nullptr) return true;
    VqbString text;
    text.format("Job variable %s not found", key);
    fail_with(ctx, text);
  }
  ImplWEJobDefaultValue* const* found = job->defaultValues().find(VqbString(key));
  if (found == nullptr || *found == nullptr) return true;
  ImplWEJobDefaultValue* value = *found;
  const BaseDefaultValue& table = value->table;
  int type = table.getType();
  VqbString text;
  unsigned storedType = (unsigned)type;
  if (type == 2) {
    VqbString given;
    VqbString resourceName = table.getValue(0, 0);
    if (!resourceValue(ctx, resourceName, resourceName.c_str(), value->nullMacro, &given, &text, &storedType))
      return false;
  } else if (type == 1) {
    ImplWEJobDefaultValue copy(job, key);
    copy.copyFrom(*value);
    if (!expandTable(ctx, copy.table, value->nullMacro)) return false;
    if (!copyValueTableToWorkTable(ctx, workTableManager, &copy, text)) return false;
    storedType = 1;
  } else {
    text = table.getValue(0, 0);
    if (type == 0 && !expandMacros(ctx, VqbString(text), value->nullMacro, &text)) return false;
  }
  /* A refused store is reported: a run would otherwise go on without it. */
  return storeJobVariable(ctx, key, text.c_str(), storedType, 1, true);
}

bool WEExecImpl::resolveNodeDefaultValue(WECallCtx* ctx, WEJobNode* node, const char* name, VqbString* uri) {
  JobLockScope hold(job);
  auto* jobNode = static_cast<WEJobNodeImpl*>(node);
  if (jobNode == nullptr || jobNode->getOwnerJob() != job) return false;
  ImplWEJobNodeDefaultValue* value = jobNode->findDefaultValue(nullptr, name == nullptr ? "" : name);
  if (value == nullptr) return false;
  VqbString made;
  if (!copyValueTableToWorkTable(ctx, workTableManager, value, made)) return false;
  if (uri != nullptr) *uri = made;
  return true;
}

WECursor* WEExecImpl::getVariablesCursor(WECallCtx* ctx) {
  JobLockScope hold(job);
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "variables cursor");
    return nullptr;
  }
  cursor->addColumn(VqbString("NAME"));
  cursor->addColumn(VqbString("VALUE"));
  cursor->addColumn(VqbString("TYPE"));
  ExecLockScope lockScope(lock, false);
  for (size_t i = 0; i < jobVariables.count(); i++) {
    const WEJobVariableValue& record = jobVariables.valueAt(i);
    int row = cursor->addRow();
    cursor->setValue(0, row, jobVariables.keyAt(i));
    cursor->setValue(1, row, record.value);
    cursor->setValue(2, row, VqbString(variableTypeToString((int)record.type)));
  }
  return cursor;
}

bool WEExecImpl::resourceValue(WECallCtx* ctx, const VqbString& resourceName, const char* missingName,
                               bool nullMacro, VqbString* given, VqbString* value, unsigned* type) {
  WEResourceImpl* resource = job->findResource(nullptr, resourceName.c_str());
  if (resource == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1610, missingName);
    return false;
  }
  VqbString resourceType;
  resource->getType(resourceType);
  resource->getLocation(*given);
  if (strcasecmp(resourceType.c_str(), "DATAFLOW") == 0) {
    *value = *given;
    *type = 4;
    return true;
  }
  *type = 0;
  return expandMacros(ctx, *given, nullMacro, value);
}

/* ---- macros ------------------------------------------------------------------------------------- */

bool WEExecImpl::lookupMacro(WECallCtx* ctx, const VqbString& name, bool nullMacro, VqbString* value) {
  if (const VqbString* input = job->findInputNoLock(name.c_str())) {
    *value = *input;
    return true;
  }
  if (const VqbString* macro = job->repositoryVariables().find(name)) {
    *value = *macro;
    return true;
  }
  vqb_cfg* config = vqbGetConfigOptions();
  if (config != nullptr) {
    std::unique_ptr<char[]> buffer(new char[65536]);
    if (vqb_cfg_get(config, name.c_str(), buffer.get(), 65536) == 0) {
      *value = buffer.get();
      return true;
    }
  }
  if (nullMacro) {
    value->setNull();
    return true;
  }
  wf_message(ctx, __FILE__, __LINE__, 1619, name.c_str());
  return false;
}

namespace {

/* One replacement step on s in place: the first "%%" at or after from and
** the next "%%" after it enclose a macro name, replaced by its value.
** *from becomes where the next step may find its first "%%": the text
** before the replaced macro holds none, but its last "%" and the value's
** first may make one. */
bool replace_first_macro(WEExecImpl* exec, WECallCtx* ctx, std::string& s, size_t* from, bool nullMacro,
                         bool* replaced) {
  *replaced = false;
  size_t first = s.find("%%", *from);
  size_t second = first == std::string::npos ? std::string::npos : s.find("%%", first + 2);
  if (second == std::string::npos) return true;
  VqbString value;
  if (!exec->lookupMacro(ctx, VqbString(s.substr(first + 2, second - first - 2)), nullMacro, &value)) return false;
  s.replace(first, second + 2 - first, value.isNull() ? std::string() : value.str());
  *from = first > 0 ? first - 1 : 0;
  *replaced = true;
  return true;
}

}  // namespace

bool WEExecImpl::expandFirstMacro(WECallCtx* ctx, const VqbString& text, bool nullMacro, VqbString* out,
                                  bool* replaced) {
  std::string s = text.str();
  size_t from = 0;
  if (!replace_first_macro(this, ctx, s, &from, nullMacro, replaced)) return false;
  *out = *replaced ? VqbString(s) : text;
  return true;
}

bool WEExecImpl::expandMacros(WECallCtx* ctx, const VqbString& text, bool nullMacro, VqbString* out) {
  std::string current = text.str();
  size_t from = 0;
  for (int steps = 0;; steps++) {
    bool replaced = false;
    if (!replace_first_macro(this, ctx, current, &from, nullMacro, &replaced)) return false;
    if (!replaced) break;
    if (steps + 1 >= k_max_macro_steps || current.size() > k_max_macro_text) {
      VqbString message;
      message.format("macro expansion of '%.64s' does not end", text.c_str());
      fail_with(ctx, message);
      return false;
    }
  }
  *out = text.isNull() ? text : VqbString(current);
  return true;
}

bool WEExecImpl::expandTable(WECallCtx* ctx, BaseDefaultValue& table, bool nullMacro) {
  for (int column = 0; column < table.getColumnCount(); column++) {
    VqbString header;
    if (!expandMacros(ctx, table.getColumnHeader(column), false, &header)) return false;
    table.setColumnHeader(column, header.c_str());
    for (int row = 0; row < table.getRowCount(); row++) {
      VqbString cell;
      if (!expandMacros(ctx, table.getValue(column, row), nullMacro, &cell)) return false;
      if (!table.setValue(ctx, cell.c_str(), column, row)) return false;
    }
  }
  return true;
}

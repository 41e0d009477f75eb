#include "evplugin_progexec.h"

#include "evt_plugin_dom.h"

#define PROGEXEC_SOURCE "event_plugins/evplugin_progexec"

std::string evtPluginShellQuote(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

void EvtPluginProgExec::setOption(int kind, void* value) {
  if (kind == 0) runContext_ = value;
}

bool EvtPluginProgExec::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString&, VqbString& eventXml) {
  macros_.setEngine(engine);
  runMode_ = 1;
  shell_ = false;
  directory_.setNull();
  program_.setNull();
  options_.clear();
  VqDom dom;
  VqDomNode root = openEventData(engine, dom, eventXml, "progexec", 1391, PROGEXEC_SOURCE,
                                 "Failed to find ProgExec event data XML root");
  if (root.null()) return false;
  bool hasPath = false, hasProgram = false;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "type")) {
      if (c.getValue().equals(VqbString("shell"), false)) shell_ = true;
    } else if (evtPluginNameIs(c, "path")) {
      directory_ = c.getValue();
      hasPath = true;
    } else if (evtPluginNameIs(c, "prog")) {
      program_ = c.getValue();
      hasProgram = true;
    } else if (evtPluginNameIs(c, "runmode")) {
      if (c.getValue().equals(VqbString("SYNC"), false)) runMode_ = -1;
    } else if (evtPluginNameIs(c, "cmdl_opts")) {
      for (VqDomNode o = c.getFirstChild(); !o.null(); o = o.getNextSibling()) {
        if (!evtPluginNameIs(o, "opt")) continue;
        VqbString option = o.getValue();
        if (!option.isEmpty()) options_.push_back(option);
      }
    }
  }
  if (!hasProgram && !hasPath) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 376, PROGEXEC_SOURCE, __LINE__);
    return false;
  }
  if (shell_ && evtPluginConfigOption(VqbString("MONITOR/EXEC_SHELL")).str() != "yes") {
    lastError_ = "EXEC events may not run through the shell: MONITOR/EXEC_SHELL is not yes";
    return false;
  }
  ready_ = true;
  return true;
}

bool EvtPluginProgExec::run(DmonEventData* data) {
  if (!ready_ || runContext_ == nullptr || engine_ == nullptr || data == nullptr) return false;
  macros_.setEventData(data);
  for (const VqbString* part : {&directory_, &program_}) {
    VqbString field = macros_.fieldReference(*part);
    if (field.isNull()) continue;
    lastError_.format("The program of an EXEC event may not come from the row field %s", field.c_str());
    return false;
  }
  VqbString directory = directory_, program = program_;
  macros_.expand(directory_, directory);
  macros_.expand(program_, program);
  VqbString command = directory;
  if (!directory.isEmpty() && !program.isEmpty()) command.append("/");
  command.append(program);
  VqbExecute execute;
  execute.setCommand(command);
  EvtPluginMacros::FieldFilter filter = shell_ ? evtPluginShellQuote : nullptr;
  for (const VqbString& option : options_) {
    VqbString value = option;
    macros_.expand(option, value, filter);
    execute.addOption(value);
  }
  if (execute.run(shell_, true, runMode_)) return true;
  lastError_ = execute.getErrorMessage();
  VqbString log = execute.getOutputLog();
  if (!log.isEmpty()) engine_->logMessage(log);
  return false;
}

DmonEventPlugin* createEvtPluginProgExec() { return new EvtPluginProgExec(); }

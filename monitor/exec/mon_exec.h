/*
** DmonExecImpl: the executor of monitoring tasks. It drives one run of a
** task through the rule engine (monengine.h): start records the execution
** in EXEC, binds every rule of the task to the engine (mon_exec_binding.cc)
** and prepares it; each row's values go into the engine's value slots and
** processRow evaluates them; finish records every rule's trigger count in
** TRIG and the result and row count in EXEC. The executor keeps no error text of its
** own: every failure becomes the session's last error. It is the engine's
** callback (MEEventCallback), which forwards the host's calls to the
** DmonExecHost of the run. Each configured event of a rule is an event
** action: a plug-in instance from the registry that the engine's event
** callbacks reach through the event's user data; the executor offers the
** actions its services (DmonEventMonEngine), among them the row log.
** Tested by mon_exec_test.cc.
*/
#ifndef MONITOR_EXEC_MON_EXEC_H
#define MONITOR_EXEC_MON_EXEC_H

#include <map>
#include <string>
#include <vector>

#include "event_plugin_register.h"
#include "event_row_log.h"
#include "mon_repos.h"
#include "mon_session.h"
#include "monengine.h"
#include "vqmon.h"
#include "vqmon_plugin.h"

/* A declared field or variable and the engine's value slot of it (none
** until start has prepared the engine). */
struct FieldDef {
  VqbString name;
  int type;
  int length;
  VqbDatavar* slot;
};

/* An option for the event actions of a code (null: every code). */
struct PluginOption {
  VqbString eventCode;
  int kind;
  void* value;
};

/* One configured event of a rule for this run; owns its plug-in. */
struct EventAction {
  int ruleId;
  VqbString eventCode;
  VqbString eventData;
  DmonEventPlugin* plugin;
  int triggerCount;
};

/* The engine's event object as a plug-in sees it, for one callback. */
class DmonEventDataImpl final : public DmonEventData {
 public:
  explicit DmonEventDataImpl(MEEvent* event) : event_(event) {}
  int getFieldCount() override { return event_->getFieldCount(); }
  VqbString getFieldName(int i) override { return event_->getFieldName(i); }
  int getFieldType(int i) override { return event_->getFieldType(i); }
  int getFieldLength(int i) override { return event_->getFieldLength(i); }
  VqbDatavar getFieldValue(int i) override { return event_->getFieldValue(i); }

 private:
  MEEvent* event_;
};

class DmonExecImpl final : public DmonExec, public MEEventCallback, public DmonEventMonEngine {
 public:
  DmonExecImpl() = default;

  /* Remembers the session and its repository; right after construction. */
  void attachSession(DmonSessionImpl* session);
  /* Releases the engine, forgets the executor in its session and deletes
  ** it; called by the session's close. */
  void close();

  /* ---- DmonExec ---- */
  void setExecutionInfo(int index, const VqbString& text) override;
  void addPluginOption(const VqbString& eventCode, int kind, void* value) override;
  void addField(const VqbString& name, int type, int length, bool variable) override;
  bool start(int taskId, DmonExecHost* host, void* engineContext, const VqbString& executionName,
             const VqbString& user, int sourceId, int groupId) override;
  void setFieldValue(int index, const VqbDatavar& value, bool variable) override;
  bool processRow() override;
  bool finish() override;
  DmonCursor* listCustomMetrics(int id) override;
  DmonCursor* listRowRules(int id) override;
  bool findTaskIdByCode(const VqbString& code, int* id) override;
  void setMacro(const VqbString& name, const VqbString& value) override;
  VqbString getValue(const VqbString& name) override;
  DmonCursor* serviceCursorA() override;
  bool serviceFlagA() override;
  bool serviceFlagB() override;
  DmonCursor* executionServiceCursor(int id) override;
  bool executionServiceFlagA(int id, const VqbString& key, const VqbString& value, bool flag) override;
  bool executionServiceFlagB(int id, const VqbString& key) override;

  /* ---- MEEventCallback ---- */
  bool initEvent(MEEvent* event, VqbString& error) override;
  bool fireEvent(MEEvent* event, VqbString& error) override;
  bool endEvent(MEEvent* event, VqbString& error) override;
  bool queryHost(int code, const VqbString& text) override;
  void logMessage(const VqbString& text) override; /* also DmonEventMonEngine's */
  void noticeHostA(int code, const VqbString& text) override;
  void noticeHostB(int code, const VqbString& text) override;
  bool onHistoricGrouping(MEHistoricGrouping* grouping, VqbString& error) override;
  bool onHistoricRow(MEHistoricRow* row, VqbString& error) override;
  bool onHistoricEnd(VqbString& error) override;

  /* ---- DmonEventMonEngine ---- */
  VqbString getLastError() override;
  bool beginRowLog() override;
  bool writeRowLog(int ruleId, int rowId, const VqbString* values, int count) override;
  bool endRowLog() override;
  /* Sets a value for getValue. */
  void setValue(const VqbString& name, const VqbString& value) override { values_[name.str()] = value; }
  VqbString getMacro(const VqbString& name) override;
  void raiseEvent(const VqbString& name, const VqbString* pairs, int pairCount) override;

  /* The first declared field of that name without regard to case, or -1. */
  int findField(const VqbString& name) const;
  /* Binds the rules of the task (the cursor of listRulesOfTask) to the
  ** engine; false with the session's error set (mon_exec_binding.cc). */
  bool bindRule(DmonCursor* rules);
  /* What start calls to create the rule engine of a run: createMEMain,
  ** unless a test put a double of the engine in its place. */
  static inline MEMain* (*engineMaker)(int flags) = createMEMain;
  /* For tests and benchmarks: the engine of the current run, or none. */
  MEMain* engine() const { return engine_; }
  /* For tests: the event actions of the run, in creation order. */
  const std::vector<EventAction*>& actions() const { return actions_; }

  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };

 private:
  ~DmonExecImpl() override = default;
  /* Reports an assertion and makes "Assertion failed: <text>" the
  ** session's error. */
  void assertion(const char* text, int line);
  void setError(const VqbString& text) { session_->setLastError(text); }
  void setRepositoryError() { setError(repository_->getLastError()); }
  template <class... A>
  VqbString message(int number, const A&... args) {
    return vqb_get_message(MON_EXEC_COMPONENT, number, __FILE__, __LINE__, args...);
  }
  /* The failure of start after the EXEC insert: result text and -1 rows. */
  bool failStart(const VqbString& result);
  bool bindFields(MERule* rule, int ruleId);
  bool bindCustomMetrics(MERule* rule, int ruleId);
  bool bindEvents(MERule* rule, int ruleId);
  /* Loads the task's latest historic grouping into the engine (start's
  ** step 17); false with the session's error set (mon_exec_history.cc). */
  bool loadHistory();
  /* Loads the registry for start (step 7); false with the session's
  ** error set. */
  bool loadEventPlugins();
  /* How a message names a rule: "the rule <name>", or "rule <id>" when
  ** the rule cannot be read. */
  VqbString ruleText(int ruleId);
  /* Releases every event action's plug-in and empties the list. */
  void releaseActions();

  DmonSessionImpl* session_ = nullptr;
  MonitorRepository* repository_ = nullptr;
  VqbString info_[5];
  MEMain* engine_ = nullptr;
  DmonExecHost* host_ = nullptr;
  int taskId_ = -1;
  VqbString taskName_ = "";
  int executionId_ = -1;
  int rows_ = 0;
  /* The failures of the run: rows the engine refused and failed firings
  ** of event actions, each with its first text; the first failed firing
  ** of the current row. */
  int refusedRows_ = 0, failedFirings_ = 0;
  VqbString firstRefusal_, firstFiringFailure_, rowFiringFailure_;
  /* A result that finish could not write, and its row count, for close
  ** (null: the run never reached it; -1 rows: no trigger count written). */
  VqbString pendingResult_;
  int pendingRows_ = -1;
  std::vector<FieldDef> fields_, variables_;
  int state_ = 0; /* 0 idle, 1 started, 2 finished */
  std::vector<PluginOption> options_;
  /* The caller's variables and options, without those a start adds. */
  size_t declaredVariables_ = 0, callerOptions_ = 0;
  std::map<std::string, VqbString, NoCase> macros_, values_;
  /* The grouping this run stores, from onHistoricGrouping to
  ** onHistoricEnd. */
  struct Historic {
    int id = -1;
    int groups = 0, fields = 0, customs = 0;
    std::vector<int> groupTypes, groupLengths;
    std::vector<VqbDatavar> groupValues, standardValues, customValues;
    bool standardOpen = false, customOpen = false;
  };
  Historic historic_;
  EventPluginRegister registry_;
  std::vector<EventAction*> actions_;
  /* The rule ids in the order the rules were handed to the engine: the
  ** engine's numbers of its rules. */
  std::vector<int> boundRules_;
  EventRowLog rowLog_{nullptr, -1, nullptr};
};

#endif /* MONITOR_EXEC_MON_EXEC_H */

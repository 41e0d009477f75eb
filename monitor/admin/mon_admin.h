/*
** DmonAdminImpl: the administration facade of a connected session. It
** keeps no data beyond its bindings: every operation builds an object of
** its kind (create and get), forwards to one repository operation (list,
** find and delete), or builds an in-memory cursor (the catalogues and the
** repository-log fields). Failures go to the session's last error. The
** expression slots (42 to 44) and the engine
** they set up are in mon_expression.cc. Tested by mon_admin_test.cc,
** mon_expression_test.cc and fuzz/fuzz_monitor_column_name.cc,
** fuzz/fuzz_monitor_reposlog_fields.cc.
*/
#ifndef MONITOR_ADMIN_MON_ADMIN_H
#define MONITOR_ADMIN_MON_ADMIN_H

#include "mon_repos.h"
#include "vqmon.h"

class DmonSessionImpl;
class DmonMemCursorImpl;
struct exp_engine;

/* Not final: a test may stand in for the standard-metric catalogue. */
class DmonAdminImpl : public DmonAdmin {
 public:
  DmonAdminImpl() = default;
  /* Binds the facade to the session and copies its repository. */
  void init(DmonSessionImpl* session);
  /* Cleans the expression engine up, forgets the facade in the session and
  ** deletes it. */
  void destroy();

  DmonSessionImpl* session() const { return session_; }
  MonitorRepository* repository() const { return repository_; }

  /* Sets the expression engine up when there is none yet: creates it (480
  ** when it cannot be), registers getvar, setvar and the "MONENG" add-ons
  ** (481 when one is refused; the engine stays). False on either failure,
  ** with the message in the session. */
  bool initExpressionEngine();
  /* The engine, none until it was set up. */
  exp_engine* expressionEngine() const { return expressionEngine_; }

  /* Reads the field names of the "reposlog" document of a repository-log
  ** event into names (ordered without regard to case): 1 read, 0 not a
  ** field list (skipped), -1 refused with the text in *error. */
  static int readRepositoryLogFields(const char* data, size_t length,
                                     std::set<VqbString, bool (*)(const VqbString&, const VqbString&)>& names,
                                     VqbString* error);

  DmonCursor* findRulesByName(const VqbString& name) override;
  DmonCursor* listRulesOfRuleSet(int ruleSet) override;
  DmonCursor* listRulesOfField(const VqbString& field) override;
  DmonCursor* listRulesOfCustomMetric(int metric) override;
  DmonRule* createRule(int folder) override;
  DmonRule* createRule2() override { return createRule(0); }
  bool deleteRule(int rule, bool force) override;
  DmonRule* getRule(int rule) override;
  DmonCursor* listFieldsOfFieldSet(int fieldSet) override;
  DmonCursor* listStandardMetrics() override;
  void makeHistoricMetricColumnNames(const VqbString& field, const VqbString& metric,
                                     VqbString& standardName, VqbString& historicName) override;
  bool parseHistoricMetricColumnName(const VqbString& column, VqbString& field, VqbString& metric,
                                     bool& historic) override;
  DmonCursor* listFieldsOfRule(int rule) override;
  DmonField* createField() override;
  DmonField* getField(const VqbString& name) override;
  bool deleteField(const VqbString& name, bool force) override;
  DmonCursor* listFieldSets() override;
  DmonCursor* listFieldSetMembers(int fieldSet) override;
  DmonFieldSet* createFieldSet() override;
  DmonFieldSet* getFieldSet(int fieldSet) override;
  bool deleteFieldSet(int fieldSet) override;
  DmonCursor* listRuleSets() override;
  DmonCursor* listRuleSetMembers(int ruleSet) override;
  DmonRuleSet* createRuleSet() override;
  DmonRuleSet* getRuleSet(int ruleSet) override;
  bool deleteRuleSet(int ruleSet) override;
  DmonCursor* findTasksByName(const VqbString& name) override;
  DmonCursor* listTasks() override;
  DmonCursor* listTasksOfRule(int rule) override;
  DmonCursor* listTasksOfField(const VqbString& field) override;
  DmonCursor* listTasksOfCustomMetric(int metric) override;
  DmonCursor* getTaskDetails(int task) override;
  DmonJob* createTask(int folder) override;
  DmonJob* createTask2() override { return createTask(0); }
  DmonJob* getTask(int task) override;
  bool deleteTask(int task) override;
  DmonCursor* listRulesOfTask(int task) override;
  DmonCursor* listEventTypes() override;
  DmonCursor* listTaskEvents(int task, int rule) override;
  DmonCursor* getRuleDetails(int rule) override;
  DmonCursor* listRepositoryLogFields(int task, int rule) override;
  DmonCursor* listExpressionSymbols(const VqbString& expression) override;
  DmonCursor* listExpressionFunctions() override;
  DmonExpressionValidator* createExpressionValidator() override;
  DmonCursor* findCustomMetricsByName(const VqbString& name) override;
  DmonCursor* listCustomMetrics() override;
  DmonCursor* listCustomMetricsForRule(int rule) override;
  DmonCursor* getCustomMetricDetails(int metric) override;
  DmonCursor* listFieldMapForCustomMetricRule(int rule, int metric, int sequence) override;
  bool deleteCustomMetric(int metric, bool force) override;
  DmonCustomMetric* createCustomMetric() override;
  DmonCustomMetric* getCustomMetric(int metric) override;
  DmonCursor* findExecSourcesByName(const VqbString& name) override;
  DmonCursor* listExecSources(int source) override;
  bool deleteExecSource(int source) override;
  DmonExecSource* createExecSource(int folder) override;
  DmonExecSource* createExecSource2() override { return createExecSource(0); }
  DmonExecSource* getExecSource(int source) override;
  int reserved59() override { return 0; }
  bool findTaskIdByCode(const VqbString& code, int& task) override;
  DmonCursor* listReportGroups(int dashboard) override;
  DmonReportGroup* createReportGroup() override;
  DmonReportGroup* getReportGroup(int dashboard) override;
  bool deleteReportGroup(int dashboard, int refuseInUse, int reserved) override;
  DmonCursor* listDimensions(int dimension) override;
  DmonDimension* createDimension() override;
  DmonDimension* getDimension(int dimension) override;
  bool deleteDimension(int dimension, int refuseInUse, int reserved) override;
  DmonCursor* listThresholds(int threshold) override;
  DmonThreshold* createThreshold() override;
  DmonThreshold* getThreshold(int threshold) override;
  bool deleteThreshold(int threshold, int refuseInUse, int reserved) override;
  DmonCursor* listRulesOfRuleSet2(int ruleSet) override { return listRulesOfRuleSet(ruleSet); }

 protected:
  ~DmonAdminImpl() override = default;

 private:
  /* The list family: the repository's cursor, or none with its text in the
  ** session. */
  DmonCursor* passCursor(DmonCursor* cursor);
  /* The delete family (but the three resource deletes). */
  bool passResult(bool ok);
  /* A catalogue message of "Monitor Admin" to the session. */
  template <class... A>
  void setMessage(int number, const A&... args);
  /* The create family: the object once its preparation worked; none with
  ** its text in the session otherwise. */
  template <class T>
  T* prepared(T* object);
  /* The get family likewise, with the object's load. */
  template <class T, class Key>
  T* loaded(T* object, const Key& key);

  exp_engine* expressionEngine_ = nullptr; /* made by the expression operations, none until then */
  DmonSessionImpl* session_ = nullptr;
  MonitorRepository* repository_ = nullptr;
};

#endif /* MONITOR_ADMIN_MON_ADMIN_H */

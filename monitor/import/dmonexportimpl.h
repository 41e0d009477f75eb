/*
** DmonExportImpl: the selective export. It owns its two sessions (made on
** first need, the schema-version check switched off so that repositories
** of any version open) and one item per object of its set. Every kind
** keeps its items in the order of first addition, a map from source id to
** item, the conflict list of the last check and the map of the ids the
** copy gave in the target; fields are kept by their exact name.
**
** Reference counting. The caller's add counts once, each object that needs
** another adds one to it; a remove takes back the caller's reference, and
** an item whose count falls to 0 leaves the set and takes back what it
** added itself. An object's dependencies are gathered only when it first
** enters the set.
**
** A first copy between two repository files goes in sets
** (dmonexportsets.h), with the same result and the same conflicts and
** refusals; it hands over to the items wherever they could differ. Tested
** by dmonexportimpl_test.cc and dmonexportsets_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONEXPORTIMPL_H
#define MONITOR_IMPORT_DMONEXPORTIMPL_H

#include <map>
#include <string>
#include <vector>

#include "dmonexitems.h"
#include "mon_session.h"

/* The items of one kind with their lookups. */
template <class Item>
struct MonExKindSet {
  std::vector<Item*> items;     /* in the order of first addition */
  std::map<int, Item*> byId;    /* source id -> item */
  std::vector<Item*> conflicts; /* the items the last check found in conflict */
  std::map<int, int> newIds;    /* source id -> target id, filled by the copy */

  Item* at(int index) const { return items.at(index < 0 ? items.size() : (size_t)index); }
  Item* conflictAt(int index) const {
    return conflicts.at(index < 0 ? conflicts.size() : (size_t)index);
  }
};

class DmonExportImpl final : public DmonExport {
 public:
  template <class Item>
  static bool holds(const MonExKindSet<Item>& kind, int id) {
    auto found = kind.byId.find(id);
    return found != kind.byId.end() && found->second != nullptr;
  }
  explicit DmonExportImpl(bool replaceExisting) : replaceExisting_(replaceExisting) {}
  ~DmonExportImpl() override = default;

  bool connect(int side, const VqbString& configuration, const VqbString& name) override;
  bool connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) override;
  bool createSqliteFile(int side, const VqbString& path, const VqbString& configuration) override;
  bool openSqliteFile(int side, const VqbString& path) override;
  bool addExecSource(int id) override { return addExecSource(id, true); }
  bool removeExecSource(int id) override { return removeExecSource(id, true); }
  int getExecSourceCount() override { return (int)sources_.items.size(); }
  DmonSourceEx* getExecSourceAt(int index) override { return sources_.at(index); }
  bool addField(const VqbString& name) override { return addField(name, true); }
  bool removeField(const VqbString& name) override { return removeField(name, true); }
  DmonCursor* listTargetTasksOfField(const VqbString& name) override;
  DmonCursor* listTargetRulesOfField(const VqbString& name) override;
  int getFieldCount() override { return (int)fields_.size(); }
  DmonFieldEx* getFieldAt(int index) override {
    return fields_.at(index < 0 ? fields_.size() : (size_t)index);
  }
  bool addCustomMetric(int id) override { return addCustomMetric(id, true); }
  bool removeCustomMetric(int id) override { return removeCustomMetric(id, true); }
  DmonCursor* listTargetTasksOfCustomMetric(int id) override;
  DmonCursor* listTargetRulesOfCustomMetric(int id) override;
  int getCustomMetricCount() override { return (int)metrics_.items.size(); }
  DmonCustomMetricEx* getCustomMetricAt(int index) override { return metrics_.at(index); }
  bool addRule(int id) override { return addRule(id, true); }
  bool removeRule(int id) override { return removeRule(id, true); }
  DmonCursor* listTargetTasksOfRule(int id) override;
  int getRuleCount() override { return (int)rules_.items.size(); }
  DmonRuleEx* getRuleAt(int index) override { return rules_.at(index); }
  bool addTask(int id) override { return addTask(id, true); }
  bool removeTask(int id) override { return removeTask(id, true); }
  int getTaskCount() override { return (int)tasks_.items.size(); }
  DmonJobEx* getTaskAt(int index) override { return tasks_.at(index); }
  bool addThreshold(int id) override { return addThreshold(id, true); }
  bool removeThreshold(int id) override { return removeThreshold(id, true); }
  int getThresholdCount() override { return (int)thresholds_.items.size(); }
  DmonThresholdEx* getThresholdAt(int index) override { return thresholds_.at(index); }
  bool addDimension(int id) override { return addDimension(id, true); }
  bool removeDimension(int id) override { return removeDimension(id, true); }
  int getDimensionCount() override { return (int)dimensions_.items.size(); }
  DmonDimensionEx* getDimensionAt(int index) override { return dimensions_.at(index); }
  bool addReportGroup(int id) override { return addReportGroup(id, true); }
  bool removeReportGroup(int id) override { return removeReportGroup(id, true); }
  int getReportGroupCount() override { return (int)groups_.items.size(); }
  DmonReportGroupEx* getReportGroupAt(int index) override { return groups_.at(index); }
  bool checkTarget() override;
  int getCustomMetricConflictCount() override { return (int)metrics_.conflicts.size(); }
  DmonCustomMetricEx* getCustomMetricConflictAt(int index) override { return metrics_.conflictAt(index); }
  int getRuleConflictCount() override { return (int)rules_.conflicts.size(); }
  DmonRuleEx* getRuleConflictAt(int index) override { return rules_.conflictAt(index); }
  int getTaskConflictCount() override { return (int)tasks_.conflicts.size(); }
  DmonJobEx* getTaskConflictAt(int index) override { return tasks_.conflictAt(index); }
  int getExecSourceConflictCount() override { return (int)sources_.conflicts.size(); }
  DmonSourceEx* getExecSourceConflictAt(int index) override { return sources_.conflictAt(index); }
  int getThresholdConflictCount() override { return (int)thresholds_.conflicts.size(); }
  DmonThresholdEx* getThresholdConflictAt(int index) override { return thresholds_.conflictAt(index); }
  int getDimensionConflictCount() override { return (int)dimensions_.conflicts.size(); }
  DmonDimensionEx* getDimensionConflictAt(int index) override { return dimensions_.conflictAt(index); }
  int getReportGroupConflictCount() override { return (int)groups_.conflicts.size(); }
  DmonReportGroupEx* getReportGroupConflictAt(int index) override { return groups_.conflictAt(index); }
  bool copyToTarget() override;
  bool writeXmlFiles(const VqbString& directory) override;
  VqbString getLastError() override { return lastError_; }
  void release() override;

  /* ---- for the items ---- */
  /* The session of that side, made (version check off) on first need. */
  DmonSessionImpl* getSourceSession();
  DmonSessionImpl* getTargetSession();
  bool isReplaceExisting() const { return replaceExisting_; }
  void setLastError(const VqbString& text) { lastError_ = text; }
  /* 506 to 509 when a needed side has no open repository of a schema
  ** version from 1 to 8; the target is looked at only when both are needed. */
  bool checkSessions(bool both);
  /* The target id a copy gave the object of that source id; 0 (and an
  ** entry of 0) when this export has not copied it. */
  int getNewCustomMetricId(int id) { return newId(metrics_.newIds, id); }
  int getNewRuleId(int id) { return newId(rules_.newIds, id); }
  int getNewDimensionId(int id) { return newId(dimensions_.newIds, id); }
  int getNewThresholdId(int id) { return newId(thresholds_.newIds, id); }
  /* Whether the set holds an item of the threshold (the dimension) of that
  ** source id: one that loaded when it was added. */
  bool holdsThreshold(int id) const { return holds(thresholds_, id); }
  bool holdsDimension(int id) const { return holds(dimensions_, id); }

  /* Whether a copy may go in sets (on at creation): off, every copy goes
  ** item by item, the reference of the tests and the benchmark. */
  void allowSets(bool allowed) { setsAllowed_ = allowed; }
  /* Whether the last copy went in sets, and why, when it did not. */
  bool ranInSets() const { return ranInSets_; }
  VqbString whyByObjects() const { return whyByObjects_; }
  /* Whether the source is as it was when every item of the set loaded its
  ** object: no other connection has written it since the first load (or
  ** nothing was loaded). */
  bool sourceUnchanged();

  /* The adds and removes with the caller's flag (false: a dependency). */
  bool addExecSource(int id, bool byCaller);
  bool addCustomMetric(int id, bool byCaller);
  bool addRule(int id, bool byCaller);
  bool addTask(int id, bool byCaller);
  bool addThreshold(int id, bool byCaller);
  bool addDimension(int id, bool byCaller);
  bool addReportGroup(int id, bool byCaller);
  bool addField(const VqbString& name, bool byCaller);
  bool removeExecSource(int id, bool byCaller);
  bool removeCustomMetric(int id, bool byCaller);
  bool removeRule(int id, bool byCaller);
  bool removeTask(int id, bool byCaller);
  bool removeThreshold(int id, bool byCaller);
  bool removeDimension(int id, bool byCaller);
  bool removeReportGroup(int id, bool byCaller);
  bool removeField(const VqbString& name, bool byCaller);

 private:
  friend class MonExportSetCopy;
  /* The source's count of other connections' commits (SQLite's data
  ** version), -1 for a source without one. */
  int64_t sourceVersion();
  /* Notes the source's version at an item's load: a version other than at
  ** the load before marks the set's objects loaded from two states. */
  void noteSourceLoad();
  /* Runs one session operation on that side, its failure text kept. */
  template <class Operation>
  bool onSide(int side, Operation operation);
  DmonSessionImpl* makeSession(DmonSessionImpl*& session);
  /* A catalogue message of "Monitor Import" as the last error. */
  void setMessage(int number, int line);
  void setMessage(int number, int line, int argument);
  /* The add and remove of every kind that has ids; the dependencies are
  ** the overloads below, chosen by the item type. */
  template <class Item>
  bool addById(MonExKindSet<Item>& set, int id, bool byCaller, int message);
  template <class Item>
  bool removeById(MonExKindSet<Item>& set, int id, bool byCaller);
  bool addDependencies(int, DmonJobExImpl*);
  bool addDependencies(int, DmonRuleExImpl*);
  bool addDependencies(int, void*) { return true; }
  void addFollowers(DmonRuleExImpl* rule);
  void addFollowers(void*) {}
  void releaseDependencies(DmonJobExImpl* task);
  void releaseDependencies(DmonRuleExImpl* rule);
  void releaseDependencies(void*) {}
  /* Every target usage query: the target facade's cursor, or none. */
  template <class Query>
  DmonCursor* askTarget(Query query);
  static int newId(std::map<int, int>& ids, int id);
  /* The copy of one kind's items, their new ids entered in ids when given. */
  template <class Item>
  bool copyKind(std::vector<Item*>& items, std::map<int, int>* ids);

  VqbString lastError_ = "";
  DmonSessionImpl* source_ = nullptr;
  DmonSessionImpl* target_ = nullptr;
  std::vector<DmonFieldExImpl*> fields_;
  std::map<std::string, DmonFieldExImpl*> fieldsByName_; /* exact names */
  MonExKindSet<DmonCustomMetricExImpl> metrics_;
  MonExKindSet<DmonRuleExImpl> rules_;
  MonExKindSet<DmonJobExImpl> tasks_;
  MonExKindSet<DmonSourceExImpl> sources_;
  MonExKindSet<DmonThresholdExImpl> thresholds_;
  MonExKindSet<DmonDimensionExImpl> dimensions_;
  MonExKindSet<DmonReportGroupExImpl> groups_;
  bool replaceExisting_;
  bool setsAllowed_ = true;
  bool ranInSets_ = false;
  VqbString whyByObjects_;
  int64_t loadedVersion_ = -1; /* at the last load, -1 before any */
  bool loadedTwice_ = false;   /* loads under two versions */
};

#endif /* MONITOR_IMPORT_DMONEXPORTIMPL_H */

/*
** The eight item classes of the selective export, each the family's item
** (dmonexitem.h) with its kind's row: how its object is loaded from the
** source, searched for and made in the target, and which values a copy
** carries. Each kind's row and members live in the source file named in
** its row, which its messages name. Rules and tasks are copied with their
** references remapped through the export's id maps; dashboards find
** their thresholds and dimensions in the target by name. Tested by
** dmonexitem_test.cc and dmonexportxml_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONEXITEMS_H
#define MONITOR_IMPORT_DMONEXITEMS_H

#include "dmonexitem.h"

struct MonCustomMetricKind {
  using Object = DmonCustomMetric;
  static constexpr const char* file = "dmoncustommetriceximpl.cc";
  static constexpr bool listed = false;
  static constexpr int message = 505, line = 98, viewLine = 0, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getCustomMetric(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString& name) { return a->findCustomMetricsByName(name); }
  static Object* create(DmonAdmin* a) { return a->createCustomMetric(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getCustomMetric(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name), true; }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonDimensionKind {
  using Object = DmonDimension;
  static constexpr const char* file = "dmondimensioneximpl.cc";
  static constexpr bool listed = true;
  static constexpr int message = 1806, line = 112, viewLine = 139, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getDimension(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString&) { return a->listDimensions(-1); }
  static Object* create(DmonAdmin* a) { return a->createDimension(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getDimension(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonThresholdKind {
  using Object = DmonThreshold;
  static constexpr const char* file = "dmonthresholdeximpl.cc";
  static constexpr bool listed = true;
  static constexpr int message = 1805, line = 108, viewLine = 137, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getThreshold(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString&) { return a->listThresholds(-1); }
  static Object* create(DmonAdmin* a) { return a->createThreshold(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getThreshold(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonExecSourceKind {
  using Object = DmonExecSource;
  static constexpr const char* file = "dmonsourceeximpl.cc";
  static constexpr bool listed = false;
  /* findExecSourcesByName gives description, id, name */
  static constexpr int message = 759, line = 98, viewLine = 0, idColumn = 1;
  static Object* load(DmonAdmin* a, int id) { return a->getExecSource(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString& name) { return a->findExecSourcesByName(name); }
  static Object* create(DmonAdmin* a) { return a->createExecSource(0); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getExecSource(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonRuleKind {
  using Object = DmonRule;
  static constexpr const char* file = "dmonruleeximpl.cc";
  static constexpr bool listed = false;
  static constexpr int message = 515, line = 99, viewLine = 0, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getRule(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString& name) { return a->findRulesByName(name); }
  static Object* create(DmonAdmin* a) { return a->createRule2(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getRule(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonTaskKind {
  using Object = DmonJob;
  static constexpr const char* file = "dmonjobeximpl.cc";
  static constexpr bool listed = false;
  static constexpr int message = 514, line = 126, viewLine = 0, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getTask(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString& name) { return a->findTasksByName(name); }
  static Object* create(DmonAdmin* a) { return a->createTask2(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getTask(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

struct MonReportGroupKind {
  using Object = DmonReportGroup;
  static constexpr const char* file = "dmonreportgroupeximpl.cc";
  static constexpr bool listed = true;
  static constexpr int message = 1807, line = 110, viewLine = 139, idColumn = 0;
  static Object* load(DmonAdmin* a, int id) { return a->getReportGroup(id); }
  static DmonCursor* search(DmonAdmin* a, const VqbString&) { return a->listReportGroups(-1); }
  static Object* create(DmonAdmin* a) { return a->createReportGroup(); }
  static Object* fetch(DmonAdmin* a, int id) { return a->getReportGroup(id); }
  static VqbString name(Object* o) { return o->getName(); }
  static bool rename(Object* o, const VqbString& name) { return o->setName(name); }
  static bool fill(DmonExItemCore& item, Object* from, Object* to, bool fetched);
};

class DmonCustomMetricExImpl final : public DmonExItemImpl<DmonCustomMetricEx, MonCustomMetricKind> {
 public:
  /* Writes "custom_metric_<uuid>.xml" into the directory. */
  bool writeXml(const VqbString& directory);
};

class DmonDimensionExImpl final : public DmonExItemImpl<DmonDimensionEx, MonDimensionKind> {};
class DmonThresholdExImpl final : public DmonExItemImpl<DmonThresholdEx, MonThresholdKind> {};
class DmonSourceExImpl final : public DmonExItemImpl<DmonSourceEx, MonExecSourceKind> {};
class DmonReportGroupExImpl final : public DmonExItemImpl<DmonReportGroupEx, MonReportGroupKind> {};

class DmonRuleExImpl final : public DmonExItemImpl<DmonRuleEx, MonRuleKind> {
 public:
  /* Writes "rule_<uuid>.xml" into the directory. */
  bool writeXml(const VqbString& directory);
};

class DmonJobExImpl final : public DmonExItemImpl<DmonJobEx, MonTaskKind> {
 public:
  int findCodeInTarget() override;
  /* The code checked against the target first: a code in use is a
  ** conflict of kind 2 and the name is then not looked at; with a new code
  ** only that code is checked. */
  bool check() override;
  VqbString getNewCode() override { return newCode_; }
  bool setNewCode(const VqbString& code) override;
  /* Writes "task_<code>.xml" into the directory. */
  bool writeXml(const VqbString& directory);
  bool init(DmonExportImpl* owner, int id) {
    newCode_.setNull();
    return DmonExItemImpl::init(owner, id);
  }

 private:
  VqbString newCode_; /* null when none was given */
};

/* A field of the set: keyed by its exact name, never in conflict; a copy
** updates the like-named target field or makes one. */
class DmonFieldExImpl final : public DmonFieldEx, public DmonExItemCore {
 public:
  VqbString getName() override { return state_.name; }
  bool isExplicitOnly() override { return state_.isExplicitOnly(); }
  int getReferenceCount() override { return state_.references; }
  int getState() override { return state_.state; }
  VqbString getFieldName() override { return fieldName_; }
  VqbString getSourceDescription() override {
    return field_ == nullptr ? VqbString() : field_->getDescription();
  }
  bool init(DmonExportImpl* owner, const VqbString& name);
  bool copy();
  void destroy();
  DmonField* object() const { return field_; }

 private:
  ~DmonFieldExImpl() override = default;
  DmonField* field_ = nullptr;
  VqbString fieldName_;
};

#endif /* MONITOR_IMPORT_DMONEXITEMS_H */

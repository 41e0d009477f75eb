/*
** DmonImportImpl: the copy of a whole monitoring repository into another.
** It owns a session per side, made on the first connect of that side, and
** writes every object of the source as a new object of the target, kind by
** kind in a fixed order, through the two administration facades. Ids that
** later kinds refer to are carried in three maps (custom metrics, rules,
** thresholds); fields are carried by name. There is no transaction: each
** save commits by itself, so a failed run keeps what was saved before it.
**
** A first run between two repository files goes in sets instead
** (dmonimportsets.h), with the same result, the same refusals and the same
** report; it hands over to this object path wherever that could differ.
** Tested by dmonimportimpl_test.cc and dmonimportsets_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONIMPORTIMPL_H
#define MONITOR_IMPORT_DMONIMPORTIMPL_H

#include <map>

#include "mon_session.h"
#include "vqmon.h"

/* The callback of an import whose caller gave none: it does nothing. */
class DummyCallback final : public DmonImportCallback {
 public:
  bool onStep(VqbString&) override { return true; }
  void onMessage(VqbString&) override {}
};

class DmonImportImpl final : public DmonImport {
 public:
  DmonImportImpl();
  ~DmonImportImpl() override = default;

  bool connect(int side, const VqbString& configuration, const VqbString& name) override;
  bool connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) override;
  bool createSqliteFile(int side, const VqbString& path, const VqbString& configuration) override;
  bool openSqliteFile(int side, const VqbString& path) override;
  bool run() override;
  void release() override;
  VqbString getLastError() override { return lastError_; }
  void setCallback(DmonImportCallback* callback) override { callback_ = callback; }

  /* Whether a run may go in sets (on at creation): off, every run goes
  ** object by object, the reference of the tests and the benchmark. */
  void allowSets(bool allowed) { setsAllowed_ = allowed; }
  /* Whether the last run went in sets, and why, when it did not. */
  bool ranInSets() const { return ranInSets_; }
  VqbString whyByObjects() const { return whyByObjects_; }

 private:
  template <class Operation>
  bool onSide(int side, Operation operation);
  /* 506 to 509 when a side has no open repository of a schema version
  ** from 1 to 8; calls no callback. */
  bool checkConnections();
  /* The ten steps, in the order run takes them. */
  bool copyFields();
  bool copyFieldSets();
  bool copyCustomMetrics();
  bool copyRules();
  bool copyRuleSets();
  bool copyTasks();
  bool copyExecSources();
  bool copyThresholds();
  bool copyDimensions();
  bool copyDashboards();
  /* A failed step: the text as the last error, told once; false. */
  bool fail(const VqbString& text);
  bool failSource() { return fail(source_->getLastError()); }
  bool failTarget() { return fail(target_->getLastError()); }
  /* A failed save (result 1) is the target's failure; 0 and 2 pass. */
  template <class Object>
  bool save(Object* object) {
    return object->save(false) != 1 || failTarget();
  }
  void tell(const VqbString& name);
  /* The target id of a source id; 0, and an entry of 0, when none. */
  static int lookup(std::map<int, int>& ids, int id);

  VqbString lastError_ = "";
  DummyCallback dummy_;
  DmonImportCallback* callback_;
  DmonSessionImpl* source_ = nullptr;
  DmonSessionImpl* target_ = nullptr;
  DmonAdmin* from_ = nullptr; /* the two facades, set by checkConnections */
  DmonAdmin* to_ = nullptr;
  std::map<int, int> customMetricIds_;
  std::map<int, int> ruleIds_;
  std::map<int, int> thresholdIds_;
  bool setsAllowed_ = true;
  bool ranInSets_ = false;
  VqbString whyByObjects_;
};

#endif /* MONITOR_IMPORT_DMONIMPORTIMPL_H */

/*
** Tasks (table MJOB): what the executor runs. A task holds its rule
** entries (JBRUME: the dimension, threshold and weight each rule is scored
** with) and the events of its rules (RULEVT). The events are not read when
** a task is loaded, so that a task can be saved without knowing them: the
** event list is written only after clearEvents or addEvent, and then
** replaces every stored event of the task. A save writes the MJOB row only
** when one of its four texts changed, rewrites the rule entries every time
** and tells the repository's event manager of a change and of a rename.
** Tested by mon_task_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_TASK_H
#define MONITOR_ADMIN_MON_TASK_H

#include <vector>

#include "mon_object.h"

/* What a rule is scored with when the task does not say otherwise. */
#define MON_TASK_DEFAULT_DIMENSION 1
#define MON_TASK_DEFAULT_THRESHOLD 1
#define MON_TASK_DEFAULT_WEIGHT 1.0

/* One rule of a task; a task has at most one entry per rule id. */
struct TaskRuleEntry {
  int rule = 0;
  int dimension = MON_TASK_DEFAULT_DIMENSION;
  int threshold = MON_TASK_DEFAULT_THRESHOLD;
  double weight = MON_TASK_DEFAULT_WEIGHT;
};

/* One event of a rule of the task: the event code and its XML settings,
** kept as given (the executor reads them). */
struct TaskEventEntry {
  int rule = 0;
  VqbString code, data;
};

class DmonJobImpl final : public DmonJob, private MonObjectCore {
 public:
  explicit DmonJobImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A new task: a new UUID as its code, folder 0, the operating-system
  ** user as creator and modifier. */
  bool initNew();
  /* Loads the task and its rule entries (message 1147 with the id). */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override;
  int getId() override { return id_; }
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override { return set(name_, name); }
  bool setCode(const VqbString& code) override { return set(code_, code); }
  VqbString getCode() override { return code_; }
  bool setComment(const VqbString& comment) override { return set(comment_, comment); }
  VqbString getComment() override { return comment_; }
  bool setDisplayName(const VqbString& name) override { return set(display_, name); }
  VqbString getDisplayName() override { return display_; }
  int getRuleCount() override { return (int)rules_.size(); }
  int getRuleId(int index) override;
  void clearRules() override { rules_.clear(); }
  bool addRule(int rule) override;
  void clearEvents() override {
    events_.clear();
    eventsChanged_ = true;
  }
  bool addEvent(int rule, const VqbString& code, const VqbString& data) override;
  int getFolderId() override { return folder_; }
  void setFolderId(int folder) override { folder_ = folder; }
  VqbDate getCreateDate() override { return createDate_; }
  VqbDate getModifyDate() override { return modifyDate_; }
  VqbString getCreateUser() override { return createUser_; }
  VqbString getModifyUser() override { return modifyUser_; }
  DmonDimension* getRuleDimension(int rule) override;
  bool setRuleDimension(int rule, int dimension) override;
  bool clearRuleDimension(int rule) override { return setRuleDimension(rule, MON_TASK_DEFAULT_DIMENSION); }
  double getRuleWeight(int rule) override;
  bool setRuleWeight(int rule, double weight) override;
  bool clearRuleWeight(int rule) override { return setRuleWeight(rule, MON_TASK_DEFAULT_WEIGHT); }
  DmonThreshold* getRuleThreshold(int rule) override;
  /* The threshold (the dimension) id of the rule's entry, or -1 when the
  ** task has no entry of the rule: what getRuleThreshold would load. */
  int ruleThresholdId(int rule);
  int ruleDimensionId(int rule);
  bool setRuleThreshold(int rule, int threshold) override;
  bool clearRuleThreshold(int rule) override { return setRuleThreshold(rule, MON_TASK_DEFAULT_THRESHOLD); }

 private:
  ~DmonJobImpl() override = default;
  static bool set(VqbString& member, const VqbString& value) {
    member = value;
    return true;
  }
  /* The task's entry of the rule, or none. */
  TaskRuleEntry* entryOf(int rule);
  /* Changes the rule's entry with change: false when the task has none. */
  template <class Change>
  bool withEntry(int rule, Change change) {
    TaskRuleEntry* entry = entryOf(rule);
    if (entry == nullptr) return false;
    change(*entry);
    return true;
  }
  /* Whether one of the four compared texts differs from its remembered one. */
  bool changed() const;
  /* Step of a stored task's save: re-read and compare without overwrite,
  ** then update and notify. */
  int updateStored(bool overwrite);
  /* The rule entries, then the events when they changed. */
  int saveRulesAndEvents();
  void remember();

  int id_ = -1;
  int folder_ = 0;
  VqbString name_, rememberedName_;
  VqbString code_, rememberedCode_;
  std::vector<TaskRuleEntry> rules_;
  std::vector<TaskEventEntry> events_;
  bool eventsChanged_ = false; /* the event list is to be written at the next save */
  VqbString comment_, rememberedComment_;
  VqbString display_, rememberedDisplay_;
  VqbString createUser_, modifyUser_;
  VqbDate createDate_{0.0}, modifyDate_{0.0}; /* read at load only */
};

#endif /* MONITOR_ADMIN_MON_TASK_H */

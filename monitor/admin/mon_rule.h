/*
** Rules (table RULE, with their fields in RUFIME and their custom metrics
** in RUCMME and CMFMAP) and rule sets (RULESET with their members in
** RURSME). A rule has a save of its own: its eight texts are checked
** against the stored row, its two lists are rewritten once changed, and
** the repository's event manager is told of what was written. A rule set
** follows the common protocol and rewrites its members on every save.
** Tested by mon_rule_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_RULE_H
#define MONITOR_ADMIN_MON_RULE_H

#include <memory>
#include <vector>

#include "mon_custom_metric.h"
#include "mon_object.h"

class DmonRuleImpl final : public DmonRule, private MonObjectCore {
 public:
  explicit DmonRuleImpl(DmonAdminImpl* admin) : MonObjectCore(admin) {}
  /* A new rule: a new UUID, folder 0, null texts. */
  bool initNew();
  /* Loads the stored rule and its fields (message 511 with the id); the
  ** custom metrics are not read. */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override;
  int getId() override { return id_; }
  bool setName(const VqbString& v) override { return set(MON_RULE_NAME, v); }
  VqbString getName() override { return current_[MON_RULE_NAME]; }
  bool setType(const VqbString& v) override { return set(MON_RULE_TYPE, v); }
  VqbString getType() override { return current_[MON_RULE_TYPE]; }
  bool setExpression(const VqbString& v) override { return set(MON_RULE_EXPRESSION, v); }
  VqbString getExpression() override { return current_[MON_RULE_EXPRESSION]; }
  bool setGroupBy(const VqbString& v) override { return set(MON_RULE_GROUP_BY, v); }
  VqbString getGroupBy() override { return current_[MON_RULE_GROUP_BY]; }
  bool setMeta(const VqbString& v) override { return set(MON_RULE_META, v); }
  VqbString getMeta() override { return current_[MON_RULE_META]; }
  bool setUser(const VqbString& v) override { return set(MON_RULE_USER, v); }
  VqbString getUser() override { return current_[MON_RULE_USER]; }
  VqbDate getCreateDate() override { return createDate_; }
  VqbDate getEditDate() override { return editDate_; }
  VqbString getCreateUser() override { return rememberedCreateUser_; }
  bool setComment(const VqbString& v) override { return set(MON_RULE_COMMENT, v); }
  VqbString getComment() override { return current_[MON_RULE_COMMENT]; }
  bool setDisplayName(const VqbString& v) override { return set(MON_RULE_DISPLAY, v); }
  VqbString getDisplayName() override { return current_[MON_RULE_DISPLAY]; }
  int getFieldCount() override { return (int)fields_.size(); }
  VqbString getField(int index) override;
  void clearFields() override;
  void addField(const VqbString& name) override;
  void clearCustomMetrics() override;
  DmonCustomMetricMapper* addCustomMetric(unsigned int metric) override;
  unsigned int getFolderId() override { return folder_; }
  void setFolderId(unsigned int folder) override { folder_ = folder; }
  VqbString getUuid() override { return uuid_; }

 private:
  /* The eight editable texts, in the order of their RULE columns. */
  enum Attribute {
    MON_RULE_NAME,
    MON_RULE_TYPE,
    MON_RULE_EXPRESSION,
    MON_RULE_GROUP_BY,
    MON_RULE_META,
    MON_RULE_USER,
    MON_RULE_COMMENT,
    MON_RULE_DISPLAY,
    MON_RULE_ATTRIBUTES
  };
  /* What a save wrote, for the notifications. */
  struct Written {
    bool created = false, modified = false, renamed = false;
    VqbString oldName;
  };

  ~DmonRuleImpl() override = default;
  bool set(Attribute a, const VqbString& value) {
    current_[a] = value;
    return true;
  }
  /* Whether an editable text differs from its remembered value. */
  bool attributesChanged() const;
  /* Reads the stored row into the scratch copies (and the UUID and
  ** folder): 1 read, 0 gone, 2 failed. */
  int readStored();
  /* The row of a stored rule (step of save): 0, 1 or 2. */
  int updateStored(bool overwrite, Written* written);
  /* The two lists, when changed: 0 or 1. */
  int saveLists();
  /* MON_SAVE_OK, or MON_SAVE_FAILED with "Monitor Admin" 1822 for a type
  ** other than ROW, GROUP and SET (an empty type is SET's), 1823 for a
  ** group rule of more group-by fields than monMaxGroupFields. */
  int checkDefinition();
  /* Replaces the RUCMME and CMFMAP rows in a transaction of its own. */
  int replaceCustomMetrics();
  /* Tells the event manager what the save wrote. */
  void notify(const Written& written);

  int id_ = -1;
  VqbString current_[MON_RULE_ATTRIBUTES];
  VqbString remembered_[MON_RULE_ATTRIBUTES];
  VqbString stored_[MON_RULE_ATTRIBUTES]; /* scratch copies of the conflict check */
  VqbString createUser_, rememberedCreateUser_;
  VqbDate createDate_{0.0}, editDate_{0.0}; /* the real form's day 0 until read */
  unsigned int folder_ = 0;
  VqbString uuid_ = "";
  std::vector<VqbString> fields_;
  bool fieldsChanged_ = false;
  /* Each mapper on the heap of its own: a pointer handed out never moves. */
  std::vector<std::unique_ptr<DmonCustomMetricMapperImpl>> customMetrics_;
  bool customMetricsChanged_ = false;
};

class DmonRuleSetImpl final : public DmonRuleSet, private MonSavedObject {
 public:
  explicit DmonRuleSetImpl(DmonAdminImpl* admin) : MonSavedObject(admin) {}
  bool initNew() { return true; }
  /* Loads the stored set and its members (message 1358 with the id). */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override { return saveObject(overwrite); }
  int getId() override { return id_; }
  VqbString getName() override { return name_; }
  bool setName(const VqbString& name) override {
    name_ = name;
    return true;
  }
  int getRuleCount() override { return (int)rules_.size(); }
  unsigned int getRuleAt(int index) override;
  void clearRules() override { rules_.clear(); }
  bool addRule(unsigned int rule) override {
    rules_.push_back(rule);
    return true;
  }

 private:
  ~DmonRuleSetImpl() override = default;
  bool changed() override { return monTextChanged(name_, rememberedName_); }
  MonStoredRow compareStored() override;
  bool updateRow() override { return repository()->updateRuleSet(id_, name_); }
  bool insertRow(int* id) override { return repository()->insertRuleSet(name_, id); }
  void remember() override { rememberedName_ = name_; }
  bool saveChildren() override;
  bool marksCallerOnFailedUpdate() override { return true; }

  VqbString name_, rememberedName_;
  std::vector<unsigned int> rules_;
};

#endif /* MONITOR_ADMIN_MON_RULE_H */

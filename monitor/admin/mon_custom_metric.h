/*
** Custom metrics (table CUSTM with their fields in CMFLD) and the mapper
** that binds a metric's fields to the fields of a rule using it (stored by
** the rule in CMFMAP). A metric follows the common save protocol: its four
** texts are compared, and its fields are rewritten on every save that
** gets past the row. Tested by mon_custom_metric_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_CUSTOM_METRIC_H
#define MONITOR_ADMIN_MON_CUSTOM_METRIC_H

#include <vector>

#include "mon_object.h"

/* Field kinds of a custom metric and of a mapping. */
#define MON_KIND_INPUT "I"
#define MON_KIND_OUTPUT "O"

class DmonCustomMetricImpl final : public DmonCustomMetric, private MonSavedObject {
 public:
  explicit DmonCustomMetricImpl(DmonAdminImpl* admin) : MonSavedObject(admin) {}
  /* A new metric: a new UUID, empty texts, no fields. */
  bool initNew();
  /* Loads the stored metric and its fields (message 1356 with the id). */
  bool load(int id);

  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  int save(bool overwrite) override { return saveObject(overwrite); }
  int getId() override { return id_; }
  VqbString getName() override { return name_; }
  void setName(const VqbString& name) override { name_ = name; }
  VqbString getPreExpression() override { return preExpression_; }
  void setPreExpression(const VqbString& text) override { preExpression_ = text; }
  VqbString getExpression() override { return expression_; }
  void setExpression(const VqbString& text) override { expression_ = text; }
  VqbString getPostExpression() override { return postExpression_; }
  void setPostExpression(const VqbString& text) override { postExpression_ = text; }
  void clearFields() override { fields_.clear(); }
  void addInputField(const VqbString& name) override { fields_.push_back({name, MON_KIND_INPUT}); }
  void addOutputField(const VqbString& name) override { fields_.push_back({name, MON_KIND_OUTPUT}); }
  int getInputFieldCount() override { return countOfKind(MON_KIND_INPUT); }
  VqbString getInputField(int index) override { return fieldOfKind(MON_KIND_INPUT, index); }
  int getOutputFieldCount() override { return countOfKind(MON_KIND_OUTPUT); }
  VqbString getOutputField(int index) override { return fieldOfKind(MON_KIND_OUTPUT, index); }
  VqbString getUuid() override { return uuid_; }

 private:
  ~DmonCustomMetricImpl() override = default;
  /* The fields whose kind is kind (ignoring case). */
  int countOfKind(const char* kind) const;
  /* The name of the index-th field of the kind; an empty text when there
  ** is none. */
  VqbString fieldOfKind(const char* kind, int index) const;

  bool changed() override;
  MonStoredRow compareStored() override;
  bool updateRow() override;
  bool insertRow(int* id) override;
  void remember() override;
  bool saveChildren() override { return saveFields(); }
  /* Brings the CMFLD rows in line with the field list. */
  bool saveFields();

  VqbString name_ = "", rememberedName_ = "";
  VqbString preExpression_ = "", rememberedPreExpression_ = "";
  VqbString expression_ = "", rememberedExpression_ = "";
  VqbString postExpression_ = "", rememberedPostExpression_ = "";
  VqbString uuid_ = "";
  std::vector<MonitorRepository::MetricField> fields_;
};

/* The bindings of one custom metric in one rule: entry i of the three
** lists forms binding i. Owned by the rule; copyable. */
class DmonCustomMetricMapperImpl final : public DmonCustomMetricMapper {
 public:
  explicit DmonCustomMetricMapperImpl(int metric) : metric_(metric) {}

  void addInputMapping(const VqbString& ruleField, const VqbString& metricField) override {
    add(ruleField, metricField, MON_KIND_INPUT);
  }
  void addOutputMapping(const VqbString& ruleField, const VqbString& metricField) override {
    add(ruleField, metricField, MON_KIND_OUTPUT);
  }

  int metric() const { return metric_; }
  size_t size() const { return ruleFields_.size(); }
  const VqbString& ruleField(size_t i) const { return ruleFields_[i]; }
  const VqbString& metricField(size_t i) const { return metricFields_[i]; }
  const VqbString& kind(size_t i) const { return kinds_[i]; }

 private:
  void add(const VqbString& ruleField, const VqbString& metricField, const char* kind) {
    ruleFields_.push_back(ruleField);
    metricFields_.push_back(metricField);
    kinds_.push_back(VqbString(kind));
  }

  int metric_;
  std::vector<VqbString> ruleFields_;
  std::vector<VqbString> metricFields_;
  std::vector<VqbString> kinds_;
};

#endif /* MONITOR_ADMIN_MON_CUSTOM_METRIC_H */

/*
** The non-key join step ("NKJOIN"): up to 32 parents joined position by
** position, without keys. Output row n is made of row n of every parent;
** each output field takes one named field of one parent (OUTPUT_FIELDS:
** FIELDNAME, OUTPUTNAME, SOURCE, the parent's id), and a parent that has
** run out gives nulls. The output has as many rows as the longest parent.
** The step keeps no rows.
**
** The parent ids that buildOutputs reads are kept apart from the parent
** positions that prepareRun finds for them, so a run prepared again
** without a new buildOutputs finds the same parents.
**
** Tested by dts_nkjoin_test.cc.
*/
#include <inttypes.h>
#include <limits.h>

#include <new>
#include <vector>

#include "jsplug_steps.h"
#include "stephelp.h"

namespace {

constexpr const char* kSource = "dts_nkjoin";

class DTS_NKJoin final : public StepPluginStep {
 public:
  DTS_NKJoin() : status_("") {}

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = 32;
    *maxChildren = 1;
    clearFields();
    clearParents();
    PlugParamSet* params = host->getParamDeclarer();
    if (params == nullptr) return false;
    PlugParamColumns* columns = params->declareList("OUTPUT_FIELDS", 3);
    return columns != nullptr && columns->declareColumn(0, "FIELDNAME", STEP_TYPE_STRING) &&
           columns->declareColumn(1, "OUTPUTNAME", STEP_TYPE_STRING) &&
           columns->declareColumn(2, "SOURCE", STEP_TYPE_INTEGER);
  }

  void release() override { delete this; }

  int buildOutputs(int flags) override {
    clearFields();
    StepParents* parents = host_->getParents();
    parentCount_ = parents ? parents->getCount() : 0;
    host_->clearInputRequests();
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr) return 0;
    StepParamList* list = values->getList("OUTPUT_FIELDS");
    int rows = list ? list->getRowCount() : 0;
    StepOutputItems* out = host_->createOutputItems(rows);
    if (out == nullptr) return 0;
    bool mapping = (flags & 2) != 0;
    fieldCount_ = rows;
    inputIndex_.assign((size_t)rows, -1);
    sourceId_.assign((size_t)rows, 0);
    for (int k = 0; k < rows; k++) {
      int64_t source = 0;
      if (!list->getValue(2, k, true).asInt64(&source) || source < INT_MIN || source > INT_MAX) {
        JS_REPORT(host_, kSource, 619);
        return 0;
      }
      sourceId_[k] = (int32_t)source;
      VqbString name = stepValueText(list->getValue(0, k, true));
      if (name.isEmpty()) {
        JS_REPORT(host_, kSource, 620);
        return 0;
      }
      host_->requestInputField(name, (int)source);
      VqbString output = stepValueText(list->getValue(1, k, true));
      if (output.isEmpty()) {
        JS_REPORT(host_, kSource, 621);
        return 0;
      }
      StepOutputItem& item = out->items[k];
      item.name = output;
      if (!mapping) continue;
      StepOutputItems* items = host_->getInputItems((int)source, true);
      if (items == nullptr) {
        JS_REPORT(host_, kSource, 531);
        return 0;
      }
      int at = findOutputItemByName(items, name);
      if (at < 0) {
        JS_REPORT_FIELD(host_, kSource, 404, name);
        return 0;
      }
      item.type = items->items[at].type;
      item.maxBytes = items->items[at].maxBytes;
      item.maxChars = items->items[at].maxChars;
      item.value.setNull(item.type);
      inputIndex_[k] = at;
    }
    return mapping ? 7 : 3;
  }

  bool prepareRun() override {
    clearParents();
    StepParents* parents = host_->getParents();
    size_t n = parentCount_ > 0 ? (size_t)parentCount_ : 0;
    rowsRead_.assign(n, 0);
    ended_.assign(n, false);
    items_.assign(n, nullptr);
    parentId_.assign(n, -1);
    for (size_t p = 0; p < n; p++) {
      int id = -1;
      StepParent* parent = parents ? parents->getParent((int)p, &id, 0) : nullptr;
      parentId_[p] = id;
      items_[p] = parent ? parent->getFieldItems(true) : nullptr;
    }
    position_.assign(sourceId_.size(), -1);
    for (size_t k = 0; k < sourceId_.size(); k++) {
      for (size_t p = 0; p < n && position_[k] < 0; p++)
        if (parentId_[p] == sourceId_[k]) position_[k] = (int32_t)p;
      if (position_[k] < 0) {
        JS_REPORT(host_, kSource, 315);
        return false;
      }
    }
    rowsOutput_ = 0;
    status_ = "Joining";
    finished_ = false;
    return true;
  }

  int nextRow(unsigned) override {
    if (finished_) return 1;
    bool all_ended = true;
    for (size_t p = 0; p < ended_.size(); p++) {
      if (ended_[p]) continue;
      int rc = host_->readRow(parentId_[p]);
      if (rc == 2) return 2;
      if (rc == 1)
        ended_[p] = true;
      else
        rowsRead_[p]++, all_ended = false;
    }
    if (all_ended) {
      finished_ = true;
      return 1;
    }
    rowsOutput_++;
    StepOutputItems* out = host_->getOutputItems();
    if (out == nullptr) return 0;
    for (int k = 0; k < fieldCount_ && k < out->count; k++) {
      StepOutputItem& o = out->items[k];
      int32_t p = (size_t)k < position_.size() ? position_[k] : -1;
      int i = inputIndex_[k];
      StepOutputItems* items = p >= 0 ? items_[p] : nullptr;
      if (p < 0 || ended_[p] || items == nullptr || i < 0 || i >= items->count)
        o.value.setNull(o.type);
      else
        o.value = items->items[i].value;
    }
    return 0;
  }

  void finishRun() override {
    for (size_t p = 0; p < rowsRead_.size(); p++)
      stepLogf(host_, "%" PRIu64 " rows read from parent %d", rowsRead_[p], (int)p + 1);
  }

  bool getStatus(int* percent, VqbString* text) override {
    *text = status_;
    unsigned long long largest = 0;
    *percent = largestEstimate(&largest) && largest > 0
                   ? (int)(rowsOutput_ * 100 / largest > INT_MAX ? INT_MAX : rowsOutput_ * 100 / largest)
                   : 0;
    return true;
  }

  bool estimateRowCount(unsigned long long* rows) override {
    if (finished_) return *rows = rowsOutput_, true;
    unsigned long long largest = 0;
    bool any = largestEstimate(&largest);
    *rows = any ? largest : 0;
    return any;
  }

  int reservedValue() override { return 0; }
  void reservedHook() override {}

 private:
  /* The largest row estimate among the parents; false when none gives one. */
  bool largestEstimate(unsigned long long* largest) {
    StepParents* parents = host_->getParents();
    int n = parents ? parents->getCount() : 0;
    bool any = false;
    *largest = 0;
    for (int i = 0; i < n; i++) {
      StepParent* p = parents->getParent(i, nullptr, 0);
      unsigned long long e = 0;
      if (p && p->estimateRowCount(&e)) {
        any = true;
        if (e > *largest) *largest = e;
      }
    }
    return any;
  }

  void clearFields() {
    fieldCount_ = 0;
    inputIndex_.clear(), sourceId_.clear(), position_.clear();
  }
  void clearParents() { rowsRead_.clear(), ended_.clear(), items_.clear(), parentId_.clear(); }

  PlugStep* host_ = nullptr;
  uint64_t rowsOutput_ = 0;
  VqbString status_;
  int parentCount_ = 0;
  int fieldCount_ = 0;
  /* Per output field: the input item's position among its parent's items,
  ** the parent id SOURCE names, and that parent's position. */
  std::vector<int32_t> inputIndex_, sourceId_, position_;
  /* Per parent position. */
  std::vector<uint64_t> rowsRead_;
  std::vector<bool> ended_;
  std::vector<StepOutputItems*> items_;
  std::vector<int32_t> parentId_;
  bool finished_ = false;
};

}  // namespace

StepPluginStep* dts_nkjoin_create() { return new (std::nothrow) DTS_NKJoin(); }

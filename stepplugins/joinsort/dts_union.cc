/*
** The union step ("UNION"): the rows of the left parent (parent 0) and the
** right parent (parent 1) in one output, all left rows then all right
** rows, or with ALTERNATE one row of each side in turn while both have
** rows. Each output field takes a named field of the left side, of the
** right side or of both; its type is merged from the two input types (the
** merge table in merge_types) and every value is converted to it through
** VqbDatavar::convertTo. The step keeps no rows.
**
** A value that does not convert to its output type (a text that is not a
** number, going into a number output) is output as null, with one warning
** line per output field and run; no row is lost.
**
** Raw rows. When the host offers them (StepRawRows, a CSV output), each
** side is read raw: a side whose fields are the output's, in order and of
** the same types (renames only), hands its canonical lines on as they are;
** any other side builds the line from its cells' bytes, decoding only the
** cells whose type changes. A line that is not canonical goes the decoded
** way. Both ways write the same bytes.
**
** Tested by dts_union_test.cc.
*/
#include <inttypes.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "jsplug_steps.h"
#include "stephelp.h"

namespace {

constexpr const char* kSource = "dts_union";
/* Rows between progress updates until estimates say otherwise. */
constexpr uint64_t kInterval = 1000;
/* The most rows a side whose lines are the output gives on at once. */
constexpr uint64_t kLinesAtOnce = 4096;

/* Sets out's type and sizes from the left and right items (either may be
** null, not both). */
void merge_types(const StepOutputItem* left, const StepOutputItem* right, StepOutputItem* out) {
  if (left == nullptr || right == nullptr) {
    const StepOutputItem* only = left ? left : right;
    out->type = only->type, out->maxBytes = only->maxBytes, out->maxChars = only->maxChars;
  } else if (left->type == right->type && left->type != STEP_TYPE_STRING) {
    out->type = left->type, out->maxBytes = 0, out->maxChars = 0;
  } else if (left->type == STEP_TYPE_STRING && right->type == STEP_TYPE_STRING) {
    out->type = STEP_TYPE_STRING;
    out->maxBytes = left->maxBytes > right->maxBytes ? left->maxBytes : right->maxBytes;
    out->maxChars = left->maxChars > right->maxChars ? left->maxChars : right->maxChars;
  } else if (left->type == STEP_TYPE_STRING || right->type == STEP_TYPE_STRING) {
    const StepOutputItem* text = left->type == STEP_TYPE_STRING ? left : right;
    out->type = STEP_TYPE_STRING;
    out->maxBytes = text->maxBytes > 30 ? text->maxBytes : 30;
    out->maxChars = text->maxChars > 30 ? text->maxChars : 30;
  } else if (left->type == STEP_TYPE_DATE || right->type == STEP_TYPE_DATE) {
    out->type = STEP_TYPE_STRING, out->maxBytes = 30, out->maxChars = 30;
  } else if (left->type == STEP_TYPE_REAL || right->type == STEP_TYPE_REAL) {
    out->type = STEP_TYPE_REAL, out->maxBytes = 0, out->maxChars = 0;
  } else {
    out->type = STEP_TYPE_INTEGER, out->maxBytes = 0, out->maxChars = 0;
  }
  out->value.setNull(out->type);
}

class DTS_Union final : public StepPluginStep {
 public:
  DTS_Union() : status_("") {}

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = 2;
    *maxChildren = 1;
    leftMap_.clear(), rightMap_.clear();
    percent_ = 0;
    PlugParamSet* params = host->getParamDeclarer();
    if (params == nullptr) return false;
    PlugParamColumns* columns = params->declareList("FIELDS", 3);
    if (columns == nullptr || !columns->declareColumn(0, "LEFT", STEP_TYPE_STRING) ||
        !columns->declareColumn(1, "RIGHT", STEP_TYPE_STRING) ||
        !columns->declareColumn(2, "OUTPUT", STEP_TYPE_STRING) ||
        !params->declareScalar("ALTERNATE", STEP_TYPE_BOOLEAN))
      return false;
    VqbDatavar no;
    no.setBool(false);
    params->setDefault("ALTERNATE", no);
    return true;
  }

  void release() override { delete this; }

  int buildOutputs(int flags) override {
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr) return 1;
    StepParamList* fields = values->getList("FIELDS");
    int rows = fields ? fields->getRowCount() : 0;
    host_->clearInputRequests();
    for (int k = 0; k < rows; k++) {
      VqbString left = stepValueText(fields->getValue(0, k, true));
      VqbString right = stepValueText(fields->getValue(1, k, true));
      if (!left.isEmpty()) host_->requestInputField(left, 0);
      if (!right.isEmpty()) host_->requestInputField(right, 1);
    }
    StepOutputItems* out = host_->createOutputItems(rows);
    if (out == nullptr) return 1;
    bool current = (flags & 1) == 0;
    StepOutputItems* leftItems = host_->getInputItems(0, current);
    StepOutputItems* rightItems = host_->getInputItems(1, current);
    bool mapping = (flags & 2) != 0;
    if (mapping) {
      if (leftItems == nullptr || rightItems == nullptr) {
        JS_REPORT(host_, kSource, 652);
        return 1;
      }
      leftMap_.assign((size_t)rows, -2);
      rightMap_.assign((size_t)rows, -2);
    }
    for (int k = 0; k < rows; k++) {
      out->items[k].name = stepValueText(fields->getValue(2, k, true));
      if (!mapping) continue;
      VqbString left = stepValueText(fields->getValue(0, k, true));
      VqbString right = stepValueText(fields->getValue(1, k, true));
      if (left.isEmpty() && right.isEmpty()) {
        JS_REPORT(host_, kSource, 653);
        return 1;
      }
      int l = left.isEmpty() ? -2 : findOutputItemByName(leftItems, left);
      int r = right.isEmpty() ? -2 : findOutputItemByName(rightItems, right);
      if (l == -1 || r == -1) {
        JS_REPORT_FIELD(host_, kSource, 404, l == -1 ? left : right);
        return 1;
      }
      leftMap_[k] = l, rightMap_[k] = r;
      merge_types(l >= 0 ? &leftItems->items[l] : nullptr, r >= 0 ? &rightItems->items[r] : nullptr,
                  &out->items[k]);
    }
    return mapping ? 7 : 3;
  }

  bool prepareRun() override {
    StepParamValues* values = host_->getParamValues();
    bool alternate = false;
    if (values) values->getValue("ALTERNATE", true).asBool(&alternate);
    alternate_ = alternate;
    side_ = 0;
    leftRows_ = rightRows_ = 0;
    status_ = "Reading left side";
    percent_ = 0;
    interval_ = kInterval;
    nextUpdate_ = kInterval;
    leftDone_ = rightDone_ = false;
    warned_.assign(leftMap_.size(), false);
    raw_ = host_->getRawRows();
    for (int s = 0; s < 2; s++) planRaw(s);
    held_ = -1;
    failNext_ = false;
    return true;
  }

  int nextRow(unsigned) override {
    if (failNext_) return 2;
    if (held_ >= 0) {
      int side = held_;
      held_ = -1;
      return rowRead(side);
    }
    if (leftDone_ && rightDone_) return 1;
    int side;
    if (leftDone_)
      side = 1;
    else if (rightDone_)
      side = 0;
    else {
      side = side_;
      if (alternate_) side_ = 1 - side_;
    }
    /* The side, and when it has ended the other one, in the same call. */
    for (int tries = 0; tries < 2; tries++) {
      if (rawSide_[side] && identity_[side] && (!alternate_ || (side == 0 ? rightDone_ : leftDone_))) {
        int rc = readLines(side);
        if (rc != 1) return rc;
      } else {
        int rc = host_->readRow(side);
        if (rc == 2) return 2;
        if (rc == 0) return rowRead(side);
      }
      (side == 0 ? leftDone_ : rightDone_) = true;
      if (leftDone_ && rightDone_) break;
      side = 1 - side;
    }
    return complete();
  }
  void finishRun() override {
    stepLogf(host_, "%" PRId64 " rows read from left", (int64_t)leftRows_);
    stepLogf(host_, "%" PRId64 " rows read from right", (int64_t)rightRows_);
  }

  bool getStatus(int* percent, VqbString* text) override {
    *percent = (int)percent_;
    *text = status_;
    return true;
  }

  bool estimateRowCount(unsigned long long* rows) override {
    StepParents* parents = host_->getParents();
    if (parents == nullptr || parents->getCount() != 2) return false;
    unsigned long long sum = 0;
    for (int i = 0; i < 2; i++) {
      StepParent* p = parents->getParent(i, nullptr, 0);
      unsigned long long n = 0;
      if (p == nullptr || !p->estimateRowCount(&n)) return false;
      sum += n;
    }
    *rows = sum;
    return true;
  }

  int reservedValue() override { return 0; }
  void reservedHook() override {}

 private:
  int complete() {
    percent_ = 100;
    status_ = "Complete";
    return 1;
  }

  /* A row read from side: counted, the progress updated at its count, and
  ** the output filled from it. */
  int rowRead(int side) {
    (side == 0 ? leftRows_ : rightRows_)++;
    if (leftRows_ + rightRows_ == nextUpdate_ && !update(side)) return 2;
    const StepRawLine* line = rawSide_[side] ? raw_->line(side) : nullptr;
    if (line == nullptr) fill(side);
    else if (identity_[side]) raw_->deliver(line->text, line->size);
    else fillRaw(side, *line);
    return 0;
  }

  /* The progress at a row count that is a multiple of the interval (the
  ** next such count is kept, so that a row costs no division); false after
  ** a cancel, reported. */
  bool update(int side) {
    status_ = alternate_ ? "Processing rows" : (side == 0 ? "Reading left side" : "Reading right side");
    uint64_t le = estimate(0), re = estimate(1);
    uint64_t p = (le ? leftRows_ * 50 / le : 0) + (re ? rightRows_ * 50 / re : 0);
    percent_ = p > UINT32_MAX ? UINT32_MAX : (uint32_t)p;
    if (le + re > 0) interval_ = (le + re) / 100 < kInterval ? kInterval : (le + re) / 100;
    nextUpdate_ = ((leftRows_ + rightRows_) / interval_ + 1) * interval_;
    if (host_->shouldContinue()) return true;
    JS_REPORT(host_, kSource, 421);
    return false;
  }

  /* The rows of a side whose lines are the output, as many as reach the
  ** next progress update at most, given on at once: 0 rows given, 1 the
  ** side has ended (no row), 2 failed. A line that is not canonical stops
  ** them and is the next call's row; a failure after some rows fails the
  ** next call, so that the rows before it come out, as one by one. */
  int readLines(int side) {
    uint64_t count = leftRows_ + rightRows_;
    uint64_t limit = nextUpdate_ > count ? nextUpdate_ - count : 1;
    if (limit > kLinesAtOnce) limit = kLinesAtOnce;
    int stop = 0;
    const char* text = nullptr;
    size_t size = 0;
    uint64_t n = raw_->readLines(side, limit, &lines_, &text, &size, &stop);
    if (n == 0) {
      if (stop == StepRawRows::kLinesEnd) return 1;
      if (stop == StepRawRows::kLinesHeld) return rowRead(side);
      return 2;
    }
    (side == 0 ? leftRows_ : rightRows_) += n;
    if (stop == StepRawRows::kLinesHeld) held_ = side;
    if (stop == StepRawRows::kLinesFailed) failNext_ = true;
    if (leftRows_ + rightRows_ == nextUpdate_ && !update(side)) {
      /* Cancelled at the last row: the rows before it come out. */
      failNext_ = true;
      if (--n == 0) return 2;
      size = std::string_view(text, size - 1).rfind('\n') + 1;
    }
    raw_->deliverLines(text, size, n);
    return 0;
  }

  /* Parent i's row estimate; 0 without one. */
  uint64_t estimate(int i) {
    StepParents* parents = host_->getParents();
    StepParent* p = parents ? parents->getParent(i, nullptr, 0) : nullptr;
    unsigned long long n = 0;
    return p && p->estimateRowCount(&n) ? n : 0;
  }

  /* The output row from side's current items through its map. */
  void fill(int side) {
    StepOutputItems* out = host_->getOutputItems();
    StepOutputItems* in = host_->getInputItems(side, true);
    if (out == nullptr) return;
    for (int k = 0; k < out->count; k++) fillItem(side, in, k, &out->items[k]);
  }

  /* Output item k from side's current items through its map: null, the
  ** value as it is, or converted to the output's type. */
  void fillItem(int side, const StepOutputItems* in, int k, StepOutputItem* o) {
    const std::vector<int32_t>& map = side == 0 ? leftMap_ : rightMap_;
    int i = (size_t)k < map.size() ? map[k] : -2;
    if (i < 0 || in == nullptr || i >= in->count || in->items[i].value.isNull()) {
      o->value.setNull(o->type);
      return;
    }
    const StepOutputItem& from = in->items[i];
    o->value = from.value;
    if (o->type == from.type) return;
    if (o->type != STEP_TYPE_INTEGER && o->type != STEP_TYPE_REAL && o->type != STEP_TYPE_STRING) {
      o->value.setNull(o->type);
      stepWarnf(host_, "Invalid type selection");
      return;
    }
    if (!o->value.convertTo(o->type)) {
      o->value.setNull(o->type);
      if ((size_t)k < warned_.size() && !warned_[k]) {
        warned_[k] = true;
        stepWarnf(host_, "A value of the output field '%s' does not convert to its type and is output as null",
                  o->name.c_str());
      }
    }
  }

  /* How side goes raw: its output cells taken as bytes (the same type),
  ** converted (decoded, then written), or null, and whether its line is
  ** the output line itself. Nothing raw without the host's raw rows, or
  ** for a side whose rows do not come from CSV. */
  void planRaw(int s) {
    rawSide_[s] = identity_[s] = false;
    StepOutputItems* out = host_->getOutputItems();
    StepOutputItems* in = host_->getInputItems(s, true);
    if (raw_ == nullptr || out == nullptr || in == nullptr) return;
    const std::vector<int32_t>& map = s == 0 ? leftMap_ : rightMap_;
    if (map.size() != (size_t)out->count) return;
    std::vector<unsigned char> decode((size_t)in->count, 0);
    bool identity = out->count == in->count;
    for (int k = 0; k < out->count; k++) {
      int i = map[k];
      if (i >= in->count) return;
      bool same = i >= 0 && in->items[i].type == out->items[k].type;
      if (i >= 0 && !same) decode[(size_t)i] = 1;
      identity = identity && i == k && same;
    }
    if (!raw_->readRaw(s, decode.data(), in->count)) return;
    rawSide_[s] = true;
    identity_[s] = identity;
  }

  /* The output line from side's canonical line: each output cell the
  ** input cell's bytes when the type stays, else the converted value as
  ** the writer writes it; nothing for a field the side does not give. */
  void fillRaw(int side, const StepRawLine& line) {
    StepOutputItems* out = host_->getOutputItems();
    StepOutputItems* in = host_->getInputItems(side, true);
    const std::vector<int32_t>& map = side == 0 ? leftMap_ : rightMap_;
    text_.clear();
    for (int k = 0; k < out->count; k++) {
      if (k) text_.push_back(',');
      int i = map[k];
      if (i < 0) continue;
      if (in->items[i].type == out->items[k].type) {
        text_.append(line.text + line.bounds[2 * i], line.bounds[2 * i + 1] - line.bounds[2 * i]);
      } else {
        /* The output item is the scratch value: the host reads none of
        ** the items of a row given as text. */
        fillItem(side, in, k, &out->items[k]);
        stepCsvCell(out->items[k].value, &text_);
      }
    }
    raw_->deliver(text_.data(), text_.size());
  }

  PlugStep* host_ = nullptr;
  std::vector<int32_t> leftMap_, rightMap_; /* per output field: input item index, -2 none */
  int side_ = 0;                            /* the side the next call reads */
  uint32_t percent_ = 0;
  uint64_t leftRows_ = 0, rightRows_ = 0;
  VqbString status_;
  uint64_t interval_ = 0;                   /* rows between progress updates */
  uint64_t nextUpdate_ = 0;                 /* the row count of the next progress update */
  bool alternate_ = false, leftDone_ = false, rightDone_ = false;
  std::vector<bool> warned_;                /* per output field: conversion warning given */
  StepRawRows* raw_ = nullptr;              /* the host's raw rows, null without them */
  bool rawSide_[2] = {false, false};        /* the side is read raw */
  bool identity_[2] = {false, false};       /* the side's line is the output line */
  std::string text_;                        /* the output line built from cells */
  std::string lines_;                       /* a row read at once that the host copied */
  int held_ = -1;                           /* the side whose current row is the next call's */
  bool failNext_ = false;                   /* the next call answers 2: a failure after rows given on */
};

}  // namespace

StepPluginStep* dts_union_create() { return new (std::nothrow) DTS_Union(); }

/*
** The sort step ("SORT"): reads every row of its one parent into a sorter
** of the datafile layer, sorts them by the SORT_FIELDS keys and hands the
** whole result to each of its children, every child through a reader of
** its own opened on its first call. Options: the BY_GROUP field that
** numbers the groups of equal keys from 1 (one counter across all
** children), a collation for texts, no duplicates, stable order and sort
** threads. Without sort fields the rows come back in input order. The
** step is its sorter's progress and information callback.
**
** Progress. Reading refreshes the estimate and asks whether to go on at
** the first row and then every estimate / 40 rows (100000 without an
** estimate); percent 0 to 40 reading, 40 sorting, 80 to 100 reading back,
** refreshed every rows / 20 rows. A cancel anywhere (the host's answer, or
** the sorter's when its progress callback said stop) ends with message
** 421.
**
** Tested by dts_sort_test.cc.
*/
#include <inttypes.h>

#include <new>

#include "datafile.h"
#include "jsplug_steps.h"
#include "stephelp.h"

namespace {

// Feeds a datafile sorter from the parent and serves the result through one reader per child.
// buildOutputs settles the output layout and the collation, and prepareRun builds the manager, the
// sorter and an empty reader slot for each child index. The first nextRow, from whichever child,
// runs readAndSort, which sets sorted_; later calls go straight to the caller's reader. The group
// counter, the returned row count and the percentage are shared by the children. releaseRun clears
// what it frees, so it can be called again at any stage.
constexpr const char* kSource = "dts_sort";
/* Reading: rows between estimate refreshes while the parent gives none. */
constexpr uint64_t kNoEstimateInterval = 100000;

/* Flag word of the sorter. */
constexpr uint32_t kFlagsAlways = 0x50000000;
// prepareRun combines these bits into one word. With no option and no collation it is 0x50000000 |
// 0x80000000 = 0xD0000000; SORT_KEEPVAR true makes it 0xD2000000.
constexpr uint32_t kFlagVariable = 0x80000000;
constexpr uint32_t kFlagKeepVar = 0x02000000;
// A bit of its own for "false" keeps an unset parameter, which sets neither bit, apart from one
// set to false. The pair below works the same way for USE_RIDOVOREDA.
constexpr uint32_t kFlagNoKeepVar = 0x01000000;
constexpr uint32_t kFlagRidovoreda = 0x08000000;
constexpr uint32_t kFlagPlainEngine = 0x04000000;

/* A value as a size: a whole number from 0, or a text that reads as one. */
bool as_size(const VqbDatavar& v, uint64_t* out) {
  if (v.isNull()) return false;
  int64_t n = 0;
  if (v.type() == VQB_TYPE_INT) n = v.toInt64();
  else if (!v.asInt64(&n)) return false;
  // Refused before the cast, which would turn -1 into 18446744073709551615.
  if (n < 0) return false;
  *out = (uint64_t)n;
  return true;
}

// readAndSort gives the sorter this object as both callbacks, so the sorter must be gone before
// the step is deleted; release keeps that order.
class DTS_Sort final : public StepPluginStep, public VqDatafileSortProgress, public VqDatafileSortInfo {
 public:
  DTS_Sort() : status_("") {}

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = 1;
    *maxChildren = 32;
    manager_ = nullptr, sorter_ = nullptr, readers_ = nullptr, readerCount_ = 0, sortThreads_ = 0;
    PlugParamSet* params = host->getParamDeclarer();
    if (params == nullptr) return false;
    PlugParamColumns* columns = params->declareList("SORT_FIELDS", 2);
    if (columns == nullptr || !columns->declareColumn(0, "FIELDNAME", STEP_TYPE_STRING) ||
        !columns->declareColumn(1, "ASCENDING", STEP_TYPE_BOOLEAN))
      return false;
    static const struct {
      const char* name;
      int type;
    } scalars[] = {
        {"BY_GROUP", STEP_TYPE_STRING},       {"CHUNKSIZE", STEP_TYPE_INTEGER},
        {"LINGUISTIC", STEP_TYPE_BOOLEAN},    {"ALTERNATE_HANDLING", STEP_TYPE_BOOLEAN},
        {"CASE_FIRST", STEP_TYPE_STRING},     {"COLLATION", STEP_TYPE_STRING},
        {"LOCALE", STEP_TYPE_STRING},         {"NUMERIC", STEP_TYPE_BOOLEAN},
        {"STRENGTH", STEP_TYPE_STRING},       {"BASE/SORTBYTES", STEP_TYPE_INTEGER},
        {"FIXED_WIDTH", STEP_TYPE_BOOLEAN},   {"SORT_KEEPVAR", STEP_TYPE_BOOLEAN},
        {"NOCODEGEN", STEP_TYPE_BOOLEAN},     {"NODUPS", STEP_TYPE_BOOLEAN},
        {"STABLE", STEP_TYPE_BOOLEAN},        {"BASE/SORTTEMP", STEP_TYPE_STRING},
        {"BASE/SORTTHREADS", STEP_TYPE_INTEGER}, {"USE_RIDOVOREDA", STEP_TYPE_BOOLEAN},
    };
    for (const auto& s : scalars)
      if (!params->declareScalar(s.name, s.type)) return false;
    return true;
  }

  void release() override {
    releaseRun();
    delete this;
  }

  // The result is a sum of bits: 2 once the outputs are laid out, 4 more when flag 2 asked for
  // checking, and 1 on reaching the end. A checked success gives 7, an unchecked one 3, and a sort
  // field that fails its check 6.
  int buildOutputs(int flags) override {
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr) return 0;
    StepParamList* keys = values->getList("SORT_FIELDS");
    int keyRows = keys ? keys->getRowCount() : 0;
    byGroupName_ = stepValueText(values->getValue("BY_GROUP", true));
    byGroupName_.trim();
    byGroup_ = !byGroupName_.isEmpty();

    /* The collation, option by option in their order. */
    collation_.locale = nullptr;
    collation_.flags = 0;
    // Null means no collation. It is set below only when an option marks one, and both the flag
    // word and the sort keys depend on it.
    inForce_ = nullptr;
    bool marked = false;
    bool linguistic = false;
    if (values->getValue("LINGUISTIC", true).asBool(&linguistic) && linguistic) marked = true;
    static const char* const options[] = {"ALTERNATE_HANDLING", "CASE_FIRST", "COLLATION", "LOCALE",
                                          "NUMERIC", "STRENGTH"};
    for (const char* option : options) {
      VqbDatavar v = values->getValue(option, true);
      if (v.isNull()) continue;
      if (strcmp(option, "LOCALE") == 0) {
        locale_ = stepValueText(v);
        locale_.trim();
        if (locale_.isEmpty()) continue;
        // Borrowed from locale_, and taken after the trim because a change to the text could move
        // it. locale_ must stay unchanged for as long as the collation is in use.
        collation_.locale = locale_.c_str();
        marked = true;
        continue;
      }
      bool on = false;
      VqbString text;
      bool boolean = strcmp(option, "ALTERNATE_HANDLING") == 0 || strcmp(option, "NUMERIC") == 0;
      if (boolean) v.asBool(&on);
      else text = stepValueText(v);
      VqbString error;
      // Each call passes only the option at hand, with empty or false values for the others. The
      // flags word is common to all the calls and is zeroed once, before the loop.
      bool ok = vqDatafileParseCollateParms(
          strcmp(option, "ALTERNATE_HANDLING") == 0 && on, strcmp(option, "CASE_FIRST") == 0 ? text.c_str() : "",
          strcmp(option, "COLLATION") == 0 ? text.c_str() : "", strcmp(option, "NUMERIC") == 0 && on,
          strcmp(option, "STRENGTH") == 0 ? text.c_str() : "", &collation_.flags, &error);
      if (!ok) {
        host_->reportError(error.c_str());
        return 0;
      }
      // Being set is enough, whatever the value: NUMERIC given as false still puts the collation
      // in force.
      marked = true;
    }
    if (marked) inForce_ = &collation_;

    bool checking = (flags & 2) != 0;
    StepOutputItems* inputs = host_->getInputItems(0, checking);
    int result = 0;
    if (inputs != nullptr) {
      StepOutputItems* out = host_->createOutputItems(inputs->count + (byGroup_ ? 1 : 0));
      if (out == nullptr) return 0;
      // Inputs keep their positions and the BY_GROUP field goes last. readAndSort and nextRow rely
      // on this, using one index for the input item, the sorter field and the output item.
      for (int i = 0; i < inputs->count; i++) {
        const StepOutputItem& in = inputs->items[i];
        StepOutputItem& o = out->items[i];
        o.name = in.name, o.type = in.type, o.maxBytes = in.maxBytes, o.maxChars = in.maxChars;
      }
      if (byGroup_) {
        StepOutputItem& g = out->items[inputs->count];
        g.name = byGroupName_, g.type = STEP_TYPE_INTEGER, g.maxBytes = 0, g.maxChars = 0;
      }
      result = checking ? 6 : 2;
    } else if (checking) {
      JS_REPORT(host_, kSource, 315);
      return 0;
    }
    host_->clearInputRequests();
    for (int k = 0; k < keyRows; k++) {
      VqbString name = stepValueText(keys->getValue(0, k, true));
      // Without the checking flag the names are requested as they stand; readAndSort looks each
      // one up again and reports 404 there.
      if (checking) {
        if (name.isEmpty()) {
          JS_REPORT(host_, kSource, 310);
          return result;
        }
        if (findOutputItemByName(inputs, name) < 0) {
          JS_REPORT_FIELD(host_, kSource, 404, name);
          return result;
        }
      }
      host_->requestInputField(name, 0);
    }
    return result + 1;
  }

  bool prepareRun() override {
    // Frees an earlier run, or what a prepareRun that failed halfway has left. That is why the
    // failure returns below free nothing themselves.
    releaseRun();
    groupNumber_ = 0;
    StepParamValues* values = host_->getParamValues();
    auto param = [values](const char* name) { return values ? values->getValue(name, true) : VqbDatavar(); };
    StepContext* context = host_->getContext();

    /* The temporary directory: the parameter, then the two options. */
    VqbString dir;
    VqbDatavar tempParam = param("BASE/SORTTEMP");
    // A parameter that is set decides alone, even when its text is empty. Only an unset one falls
    // back to the options, and 597 is reported when those give nothing either.
    if (!tempParam.isNull()) {
      dir = stepValueText(tempParam);
    } else {
      dir = context->getOption("BASE/SORTTEMP", "");
      if (dir.isNull() || dir.isEmpty()) dir = context->getOption("BASE/TEMP", "");
      if (dir.isNull() || dir.isEmpty()) {
        JS_REPORT(host_, kSource, 597);
        return false;
      }
    }
    VqbString error;
    manager_ = vqDatafileManagerCreate(dir.isNull() ? "" : dir.c_str(), &error);
    if (manager_ == nullptr) {
      host_->reportError(error.c_str());
      return false;
    }
    if (byGroup_) manager_->setMarkGroups(true);

    uint64_t size = 0;
    if (as_size(param("CHUNKSIZE"), &size) && size != 0) manager_->setChunkSize((size_t)size);
    VqbDatavar bytes = param("BASE/SORTBYTES");
    // The option arrives as text, which as_size also reads. It is consulted only when the
    // parameter is unset; a size of 0, a negative one or an unreadable one leaves the manager's
    // own setting alone.
    if (bytes.isNull()) bytes = VqbDatavar::owning(context->getOption("BASE/SORTBYTES", "").c_str());
    if (as_size(bytes, &size) && size != 0) manager_->setSortBytes(size);
    bool on = false;
    if (param("NOCODEGEN").asBool(&on)) manager_->setNoCodeGen(on);
    if (param("NODUPS").asBool(&on)) manager_->setNoDups(on);
    if (param("STABLE").asBool(&on)) manager_->setStable(on);
    int64_t threads = 0;
    VqbDatavar threadParam = param("BASE/SORTTHREADS");
    if (!threadParam.isNull() && (threadParam.type() == VQB_TYPE_INT || threadParam.asInt64(&threads))) {
      if (threadParam.type() == VQB_TYPE_INT) threads = threadParam.toInt64();
      sortThreads_ = (int)threads;
      if (sortThreads_ != 0) manager_->setThreads(sortThreads_);
    }

    StepOutputItems* out = host_->getOutputItems();
    if (out == nullptr || out->count <= 0) {
      JS_REPORT(host_, kSource, 650);
      return false;
    }
    // The count includes the BY_GROUP field, so the sorter has a field for it too. Reading never
    // fills that field; nextRow writes the number straight into the output.
    if (!manager_->setFieldCount(out->count)) {
      host_->reportError(manager_->errorText());
      return false;
    }
    for (int i = 0; i < out->count; i++)
      if (!manager_->defineField(i, out->items[i].type, out->items[i].maxBytes)) {
        host_->reportError(manager_->errorText());
        return false;
      }

    uint32_t word = kFlagsAlways;
    bool fixed = false, keepVar = false, ridovoreda = false;
    int rc = flag(param("FIXED_WIDTH"), "FIXED_WIDTH", &fixed);
    if (rc < 0) return false;
    // An unset FIXED_WIDTH counts as not fixed. SORT_KEEPVAR matters only for variable width, so
    // with fixed width it is not even read, and a bad value in it goes unreported.
    if (!(rc == 1 && fixed)) {
      word |= kFlagVariable;
      rc = flag(param("SORT_KEEPVAR"), "SORT_KEEPVAR", &keepVar);
      if (rc < 0) return false;
      if (rc == 1) word |= keepVar ? kFlagKeepVar : kFlagNoKeepVar;
    }
    // A collation settles this bit by itself, and USE_RIDOVOREDA is then ignored.
    if (inForce_ != nullptr) {
      word |= kFlagRidovoreda;
    } else {
      rc = flag(param("USE_RIDOVOREDA"), "USE_RIDOVOREDA", &ridovoreda);
      if (rc < 0) return false;
      if (rc == 1) word |= ridovoreda ? kFlagRidovoreda : kFlagPlainEngine;
    }
    stepLogf(host_, "Sorter flags 0x%08" PRIX32, word);
    sorter_ = manager_->create(word);
    if (sorter_ == nullptr) {
      host_->reportError(manager_->errorText());
      return false;
    }

    // Readers are indexed by child index, so the array must reach the highest index, even if lower
    // ones are unused. The trailing () zeroes the slots, and a null slot is how nextRow recognises
    // a child's first call.
    int size_ = host_->getMaxChildIndex() + 1;
    if (size_ < 1) size_ = 1;
    readers_ = new (std::nothrow) VqDatafile*[(size_t)size_]();
    if (readers_ == nullptr) {
      JS_REPORT(host_, kSource, 444);
      return false;
    }
    readerCount_ = size_;

    status_ = "Preparing";
    percent_ = 0;
    sorted_ = false;
    rowsReturned_ = 0;
    rowsSorted_ = 0;
    known_ = parentEstimate(&estimate_);
    return true;
  }

  int nextRow(unsigned childIndex) override {
    // Also catches a call after finishRun, when releaseRun has cleared the sorter and set the
    // reader count to 0.
    if (sorter_ == nullptr || (int)childIndex >= readerCount_) {
      stepReportText(host_, "The sort step has no run for child %u.", childIndex);
      return 2;
    }
    if (!sorted_) {
      int rc = readAndSort();
      if (rc != 0) return rc;
    }
    // A reference into the array, so a reader opened here is kept for the child's next call.
    VqDatafile*& reader = readers_[childIndex];
    int rc;
    bool groupStart = false;
    if (reader == nullptr) {
      reader = host_->getThreadCount() > 1 ? manager_->openThreadedReader(sorter_) : manager_->openReader(sorter_);
      if (reader == nullptr) {
        host_->reportError(manager_->errorText());
        return 2;
      }
      // The first row starts a group by definition; for later rows next tells. As the counter is
      // never reset within a run, a child that reads keys a, a, b first gets 1, 1, 2, and another
      // child reading after it gets 3, 3, 4.
      rc = reader->read(0);
      groupStart = true;
    } else {
      rc = reader->next(&groupStart);
    }
    if (rc == VQ_DATAFILE_END) {
      percent_ = 100;
      status_ = "Done";
      return 1;
    }
    if (rc != VQ_DATAFILE_OK) return failed(rc, reader->errorText());

    StepOutputItems* out = host_->getOutputItems();
    int copied = byGroup_ ? out->count - 1 : out->count;
    for (int i = 0; i < copied; i++) {
      const VqbDatavar* v = reader->fieldValue(i);
      if (v != nullptr) out->items[i].value = *v;
    }
    if (byGroup_) {
      if (groupStart) groupNumber_++;
      out->items[out->count - 1].value.setInt(groupNumber_);
    }
    rowsReturned_++;
    // With 200 rows and one child the step is 10, so after 100 returned rows the percentage is 80
    // + 10 = 90. Dividing by the reader count allows for every child returning all rows. Below 20
    // rows the step is 0, which skips both the refresh and the cancel check and avoids a modulo by
    // zero.
    uint64_t step = rowsSorted_ / 20;
    if (step != 0 && rowsReturned_ % step == 0) {
      percent_ = (uint32_t)(80 + (rowsReturned_ / step) / (uint64_t)readerCount_);
      if (!host_->shouldContinue()) {
        JS_REPORT(host_, kSource, 421);
        return 2;
      }
    }
    return 0;
  }

  void finishRun() override {
    // rowsSorted_ is a plain count that releaseRun leaves alone, so it can still be logged
    // afterwards.
    releaseRun();
    stepLogf(host_, "%" PRIu64 " rows sorted", rowsSorted_);
  }

  bool getStatus(int* percent, VqbString* text) override {
    if (percent) *percent = (int)percent_;
    if (text) *text = status_;
    return true;
  }

  bool estimateRowCount(unsigned long long* rows) override {
    if (rows) *rows = estimate_;
    return known_;
  }

  int reservedValue() override { return 0; }
  void reservedHook() override {}

  /* The sorter's callbacks. */
  bool progress(double fraction) override {
    // sorted_ tells the two phases apart: calls during the sort itself come before it is set, and
    // calls while the results are read come after. The returned answer lets the host stop the
    // sorter, which then shows up as a cancelled result in failed.
    if (!sorted_) {
      status_ = "Sorting data";
    } else if (fraction >= 1.0) {
      status_ = "Reading results";
    } else {
      status_ = "Merging data ";
      status_.append(VqbReal(fraction * 100.0).asString());
    }
    return host_->shouldContinue();
  }
  void message(const char* text) override { host_->logMessage(text, 0); }

 private:
  /* A boolean parameter into *out: 1 set, 0 not set, -1 not a boolean
  ** (message 1809 reported). */
  int flag(const VqbDatavar& v, const char* name, bool* out) {
    if (v.isNull()) return 0;
    if (v.asBool(out)) return 1;
    JS_REPORT(host_, kSource, 1809, name, stepValueText(v));
    return -1;
  }

  /* Parent 0's estimate into *rows; false when it has none. */
  bool parentEstimate(uint64_t* rows) {
    StepParents* parents = host_->getParents();
    StepParent* parent = parents ? parents->getParent(0, nullptr, 0) : nullptr;
    unsigned long long n = 0;
    if (parent == nullptr || !parent->estimateRowCount(&n)) return false;
    *rows = n;
    return true;
  }

  /* A failure of the sorter or a reader: 421 for a cancel, else its text. */
  int failed(int rc, const char* text) {
    if (rc == VQ_DATAFILE_CANCELLED) JS_REPORT(host_, kSource, 421);
    else host_->reportError(text);
    return 2;
  }

  /* The reading phase: every parent row into the sorter, then the sort. */
  int readAndSort() {
    status_ = "Reading data";
    percent_ = 0;
    if (!host_->shouldContinue()) {
      JS_REPORT(host_, kSource, 421);
      return 2;
    }
    StepParamValues* values = host_->getParamValues();
    StepParamList* keys = values ? values->getList("SORT_FIELDS") : nullptr;
    int keyRows = keys ? keys->getRowCount() : 0;
    StepOutputItems* inputs = host_->getInputItems(0, true);
    // Without keys neither the callbacks nor a sort are set up, and the rows keep the order in
    // which they were appended.
    if (keyRows > 0) {
      sorter_->setProgressCallback(this);
      sorter_->setInfoCallback(this);
      sorter_->setSortKeyCount(keyRows);
      for (int k = 0; k < keyRows; k++) {
        VqbString name = stepValueText(keys->getValue(0, k, true));
        // Stays true when ASCENDING is null, so ascending is the default.
        bool ascending = true;
        keys->getValue(1, k, true).asBool(&ascending);
        int field = findOutputItemByName(inputs, name);
        if (field < 0) {
          JS_REPORT_FIELD(host_, kSource, 404, name);
          return 2;
        }
        sorter_->setSortKey(k, field, ascending, inForce_);
      }
    }
    uint64_t stored = 0, interval = kNoEstimateInterval;
    int fields = inputs ? inputs->count : 0;
    int rc;
    while ((rc = host_->readRow(0)) == 0) {
      // An estimate of 1000 gives an interval of 25, so at row 500 the percentage is 20. Estimates
      // below 40 use an interval of 1, since 0 would break the modulo. Without an estimate the
      // percentage stands at 20, the middle of the reading range.
      if (stored == 0 || stored % interval == 0) {
        uint64_t estimate = 0;
        if (parentEstimate(&estimate)) {
          estimate_ = estimate, known_ = true;
          interval = estimate / 40 > 0 ? estimate / 40 : 1;
          percent_ = (uint32_t)(stored / interval);
        } else {
          known_ = false;
          interval = kNoEstimateInterval;
          percent_ = 20;
        }
        if (!host_->shouldContinue()) {
          JS_REPORT(host_, kSource, 421);
          return 2;
        }
      }
      // The row is built in place in the sorter's own field slots, and append then stores it; all
      // slots must therefore be filled first.
      for (int i = 0; i < fields; i++) {
        VqbDatavar* slot = sorter_->fieldValue(i);
        if (slot != nullptr) *slot = inputs->items[i].value;
      }
      int arc = sorter_->append(nullptr);
      if (arc != VQ_DATAFILE_OK) return failed(arc, sorter_->errorText());
      stored++;
    }
    // Code 2 is a failed read and is passed on without a message from this step. Any other nonzero
    // code ends the input, and sorting follows.
    if (rc == 2) return 2;
    status_ = "Sorting data";
    percent_ = 40;
    if (!host_->shouldContinue()) {
      JS_REPORT(host_, kSource, 421);
      return 2;
    }
    // The true count replaces the parent's estimate, so estimateRowCount is exact from here on.
    rowsSorted_ = estimate_ = sorter_->count();
    known_ = true;
    if (rowsSorted_ > 0 && keyRows > 0) {
      int src = sorter_->sort();
      if (src != VQ_DATAFILE_OK) return failed(src, sorter_->errorText());
    }
    status_ = "Reading results ";
    percent_ = 80;
    sorted_ = true;
    rowsReturned_ = 0;
    return 0;
  }

  /* Frees the sorter, the readers and the manager. */
  void releaseRun() {
    if (sorter_) sorter_->release();
    // A reader slot may hold the sorter itself, which has just been released; skipping it prevents
    // a second release. The manager that created them all goes last.
    for (int i = 0; readers_ && i < readerCount_; i++)
      if (readers_[i] && readers_[i] != sorter_) readers_[i]->release();
    delete[] readers_;
    if (manager_) manager_->release();
    sorter_ = nullptr, readers_ = nullptr, manager_ = nullptr;
    readerCount_ = 0;
  }

  PlugStep* host_ = nullptr;
  VqbString status_;
  uint32_t percent_ = 0;
  VqDatafileManager* manager_ = nullptr;
  VqDatafile* sorter_ = nullptr;
  VqDatafile** readers_ = nullptr;
  int32_t readerCount_ = 0;
  // rowsReturned_ counts the rows handed to all children together, so with two children it can
  // reach twice rowsSorted_.
  uint64_t rowsReturned_ = 0, rowsSorted_ = 0;
  int64_t groupNumber_ = 0;
  VqbString byGroupName_;
  bool byGroup_ = false, sorted_ = false;
  uint64_t estimate_ = 0;
  bool known_ = false;
  int32_t sortThreads_ = 0;
  VqbString locale_;
  VqDatafileCollation collation_ = {nullptr, 0};
  // Either null or the address of collation_ in this same object, so it owns nothing.
  const VqDatafileCollation* inForce_ = nullptr;
};

}  // namespace

// Gives null instead of throwing when memory runs out, so no exception crosses into the caller.
StepPluginStep* dts_sort_create() { return new (std::nothrow) DTS_Sort(); }

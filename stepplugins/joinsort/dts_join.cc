/*
** The key join step ("JOIN"): two parents, left (id 0) and right (id 1),
** joined on one or more conditions of field pairs that must all be equal;
** a pair of rows matches when any condition matches and comes out once.
** JOINTYPE (letter case ignored) keeps the unmatched rows of no side, the
** left, the right or both. MEMLOAD (letter case counting) chooses the way:
** LEFT or RIGHT hold that input in memory within JOINBYTES and stream the
** other past it (lookupjoin.h); NONE sorts both through the datafile layer
** and merges them (join_helper.h), or, with raw rows and sides found in key
** order, merges them as they come. The step is its sorters' progress and
** information callback.
**
** Tested by dts_join_test.cc.
*/
#include <inttypes.h>

#include <memory>
#include <new>
#include <vector>

#include "join_helper.h"
#include "jsplug_steps.h"
#include "lookupjoin.h"
#include "stephelp.h"

namespace {

constexpr const char* kSource = "dts_join";
// 8 MiB, taken when JOINBYTES is absent, zero or not readable as an integer.
constexpr int kDefaultJoinBytes = 8388608;
// The first two values equal the parent ids, so mode_ can be passed to readRow as the side held in
// memory, and 1 - mode_ is the streamed side.
enum { kMemLeft = 0, kMemRight = 1, kMemNone = 2 };

VqbString text_of(const VqbDatavar& v) { return VqbString(stepValueText(v).c_str()); }

/* Whether a JOINTYPE text names one of the four join types (letter case
** does not count). */
bool known_join_type(const std::string& type) {
  VqbString t(type.c_str());
  for (const char* name : {"INNER", "LEFT", "RIGHT", "FULL"})
    if (t.compare(name, false) == 0) return true;
  return false;
}

class DTS_Join final : public StepPluginStep, public VqDatafileSortProgress, public VqDatafileSortInfo {
 public:
  // Gives getStatus a text to show before the first run has set one.
  DTS_Join() { run_.status = ""; }

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    run_.host = host;
    // The sorters reach the step through these two pointers: their calls end in progress() and
    // message() below.
    run_.progress = this;
    run_.info = this;
    *maxParents = 2;
    *maxChildren = 1;
    dropJoin();
    sources_.clear();
    PlugParamSet* params = host->getParamDeclarer();
    if (params == nullptr) return false;
    PlugParamColumns* out = params->declareList("OUTPUT_FIELDS", 3);
    if (out == nullptr || !out->declareColumn(0, "FIELDNAME", STEP_TYPE_STRING) ||
        !out->declareColumn(1, "OUTPUTNAME", STEP_TYPE_STRING) || !out->declareColumn(2, "SOURCE", STEP_TYPE_INTEGER))
      return false;
    PlugParamColumns* joins = params->declareList("JOINS", 3);
    if (joins == nullptr || !joins->declareColumn(0, "COND_NUM", STEP_TYPE_INTEGER) ||
        !joins->declareColumn(1, "LEFT_FIELD", STEP_TYPE_STRING) ||
        !joins->declareColumn(2, "RIGHT_FIELD", STEP_TYPE_STRING))
      return false;
    static const struct {
      const char* name;
      int type;
    } scalars[] = {
        {"JOINTYPE", STEP_TYPE_STRING},        {"MEMLOAD", STEP_TYPE_STRING},
        {"JOIN_NULLS", STEP_TYPE_BOOLEAN},     {"JOINBYTES", STEP_TYPE_INTEGER},
        {"CHUNKSIZE", STEP_TYPE_INTEGER},      {"BASE/SORTBYTES", STEP_TYPE_INTEGER},
        {"BASE/SORTTHREADS", STEP_TYPE_INTEGER}, {"SORTTEMP", STEP_TYPE_STRING},
    };
    for (const auto& s : scalars)
      if (!params->declareScalar(s.name, s.type)) return false;
    return true;
  }

  void release() override {
    dropJoin();
    delete this;
  }

  // Lists the input fields the join needs and names the output columns. Only with bit 2 of flags
  // are the inputs looked up and the column types copied from them; without it the names alone are
  // set. The result is 0 after any refusal, otherwise 7 with types and 3 without.
  int buildOutputs(int flags) override {
    sources_.clear();
    bool mapping = (flags & 2) != 0;
    StepOutputItems* inputs[2] = {nullptr, nullptr};
    if (mapping) {
      inputs[0] = host_->getInputItems(0, true);
      inputs[1] = host_->getInputItems(1, true);
      if (inputs[0] == nullptr || inputs[1] == nullptr) {
        JS_REPORT(host_, kSource, 531);
        return 0;
      }
    }
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr) return 0;
    StepParamList* outputs = values->getList("OUTPUT_FIELDS");
    int rows = outputs ? outputs->getRowCount() : 0;
    // Each call builds the requests anew, so those of an earlier call must go first.
    host_->clearInputRequests();
    StepOutputItems* out = host_->createOutputItems(rows);
    if (out == nullptr) return 0;
    for (int r = 0; r < rows; r++) {
      // The value later indexes inputs[], so anything but 0 or 1 has to be refused here.
      int64_t source = -1;
      if (!joinParamInt(outputs->getValue(2, r, true), &source) || (source != 0 && source != 1)) {
        JS_REPORT(host_, kSource, 619);
        return 0;
      }
      sources_.push_back((int)source);
      VqbString field = text_of(outputs->getValue(0, r, true));
      if (field.isEmpty()) {
        JS_REPORT(host_, kSource, 620);
        return 0;
      }
      host_->requestInputField(field, (int)source);
      VqbString name = text_of(outputs->getValue(1, r, true));
      if (name.isEmpty()) {
        JS_REPORT(host_, kSource, 621);
        return 0;
      }
      out->items[r].name = name;
      if (mapping) {
        int at = findOutputItemByName(inputs[source], field);
        if (at < 0) {
          JS_REPORT_FIELD(host_, kSource, 404, field);
          return 0;
        }
        const StepOutputItem& in = inputs[source]->items[at];
        out->items[r].type = in.type, out->items[r].maxBytes = in.maxBytes, out->items[r].maxChars = in.maxChars;
      }
    }
    StepParamList* joins = values->getList("JOINS");
    int joinRows = joins ? joins->getRowCount() : 0;
    for (int r = 0; r < joinRows; r++) {
      VqbString left = text_of(joins->getValue(1, r, true));
      if (left.isEmpty()) {
        JS_REPORT(host_, kSource, 622);
        return 0;
      }
      // Key fields are requested even when no output shows them, since the join has to read them
      // for its comparison.
      host_->requestInputField(left, 0);
      VqbString right = text_of(joins->getValue(2, r, true));
      if (right.isEmpty()) {
        JS_REPORT(host_, kSource, 623);
        return 0;
      }
      host_->requestInputField(right, 1);
    }
    return mapping ? 7 : 3;
  }

  // Checks the key fields, reads the settings, then builds either the sorted join or the memory
  // join. The order matters: setUpLookup looks up fields and sources without repeating all the
  // checks made here.
  bool prepareRun() override {
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr) return false;
    if (!checkJoinFields(values)) return false;
    run_.status = "Preparing";
    run_.percent = 0;
    run_.rowsJoined = run_.rowsLeft = run_.rowsRight = 0;
    run_.resultTotal = 0;
    bool on = false;
    // A value that can't be read as a boolean counts as off.
    joinNulls_ = values->getValue("JOIN_NULLS", true).asBool(&on) && on;
    VqbDatavar memload = values->getValue("MEMLOAD", true);
    VqbString mem = memload.isNull() ? VqbString("") : text_of(memload);
    // compare with true counts letter case, so "NONE" is taken but "none" ends in message 624. An
    // absent or empty value means the sorted join.
    if (mem.isEmpty() || mem.compare("NONE", true) == 0) mode_ = kMemNone;
    else if (mem.compare("LEFT", true) == 0) mode_ = kMemLeft;
    else if (mem.compare("RIGHT", true) == 0) mode_ = kMemRight;
    else {
      JS_REPORT(host_, kSource, 624);
      return false;
    }
    int64_t threads = 0;
    if (mode_ != kMemNone && joinParamInt(values->getValue("BASE/SORTTHREADS", true), &threads) && threads != 0)
      host_->logMessage("Memory load ignores threaded sort options", 0);
    StepParamList* outputs = values->getList("OUTPUT_FIELDS");
    int rows = outputs ? outputs->getRowCount() : 0;
    for (int r = 0; r < rows; r++) {
      int64_t source = -1;
      if (!joinParamInt(outputs->getValue(2, r, true), &source) || (source != 0 && source != 1)) {
        JS_REPORT(host_, kSource, 626);
        return false;
      }
    }
    StepParamList* joins = values->getList("JOINS");
    int joinRows = joins ? joins->getRowCount() : 0;
    // Conditions are numbered from 0 and their count is the highest number plus one: rows with 0,
    // 0 and 2 give three conditions. Without rows, or with negative numbers only, highest stays -1
    // and message 628 refuses the run.
    int64_t highest = -1;
    for (int r = 0; r < joinRows; r++) {
      int64_t c = 0;
      if (!joinParamInt(joins->getValue(0, r, true), &c)) {
        JS_REPORT(host_, kSource, 627);
        return false;
      }
      if (c > highest) highest = c;
    }
    if (highest + 1 < 1) {
      JS_REPORT(host_, kSource, 628);
      return false;
    }
    conditions_ = (int)(highest + 1);
    int64_t bytes = 0;
    // Brought into the range of an int before the cast: 5000000000 becomes 2147483647 instead of
    // wrapping round.
    joinBytes_ = joinParamInt(values->getValue("JOINBYTES", true), &bytes) && bytes != 0
                     ? (int)(bytes > INT32_MAX ? INT32_MAX : (bytes < INT32_MIN ? INT32_MIN : bytes))
                     : kDefaultJoinBytes;
    VqbDatavar type = values->getValue("JOINTYPE", true);
    joinType_ = type.isNull() ? std::string() : stepValueText(type);
    // Keeps an absent type apart from a text, because the sorted join is given a null pointer for
    // the former.
    hasJoinType_ = !type.isNull();
    /* A join type that is none of the four is refused whichever way the
    ** join runs: with a memory load it would otherwise run as an inner
    ** join. Absent, it is an inner join with a memory load and refused
    ** without one (the sorted join's own check). */
    if (hasJoinType_ && !known_join_type(joinType_)) {
      JS_REPORT(host_, kSource, 637);
      return false;
    }
    // A join left from an earlier run goes before the new one takes its place, else it would leak.
    dropJoin();
    bool ok;
    if (mode_ == kMemNone) {
      // The helper gets the address of run_, through which it shares the host, the callbacks and
      // the counters with the step. A JOINBYTES that is not positive is replaced by the default
      // for this join.
      helper_ = new (std::nothrow) JoinHelper();
      ok = helper_ != nullptr &&
           helper_->setUp(&run_, values, hasJoinType_ ? joinType_.c_str() : nullptr, conditions_, joinNulls_,
                          joinBytes_ > 0 ? joinBytes_ : kDefaultJoinBytes);
    } else {
      ok = setUpLookup(values);
    }
    // After a failed set-up both pointers are null again, so a later nextRow reports the end
    // instead of using a half-built join.
    if (!ok) dropJoin();
    return ok;
  }

  // Gives 0 for a row, 1 at the end and 2 when the run must stop. The first call of a memory join
  // reads the whole memory side before any row comes out; later calls go on with the streamed side
  // from where the last one stopped.
  int nextRow(unsigned) override {
    if (mode_ == kMemNone) return helper_ ? helper_->nextRow() : 1;
    if (lookup_ == nullptr) return 1;
    int m = mode_, streamedSide = 1 - mode_;
    if (!loaded_) {
      run_.status = "Reading data into memory";
      run_.percent = 0;
      run_.rowsJoined = 0;
      if (!run_.goOn(__LINE__)) return 2;
      int rc;
      // readRow gives 0 for a row, 1 at the end of the input and 2 on failure, so the loop leaves
      // with 1 or 2 and only 1 may go on to finishLoading.
      while ((rc = host_->readRow(m)) == 0) {
        if (!lookup_->addMemoryRow()) {
          JS_REPORT(host_, kSource, 29, "");
          return 2;
        }
        (m == 0 ? run_.rowsLeft : run_.rowsRight)++;
      }
      if (rc == 2) return 2;
      if (!lookup_->finishLoading()) {
        JS_REPORT(host_, kSource, 29, "");
        return 2;
      }
      loaded_ = true;
      // Makes the loop below begin by reading a streamed row, whatever state an earlier run left
      // in the two flags.
      needRow_ = true;
      streamDone_ = false;
      run_.status = "Joining data";
      run_.percent = 10;
      if (!run_.goOn(__LINE__)) return 2;
    }
    // One streamed row can give several results, so a new one is read only after next() has run
    // dry. With two matches, the first call reads the row and returns one, the second returns the
    // other without reading, and the third finds nothing, sets needRow_ and reads on.
    for (;;) {
      if (needRow_ && !streamDone_) {
        int rc = host_->readRow(streamedSide);
        if (rc == 2) return 2;
        if (rc == 1) {
          // The end of the stream does not end the join: next() is still asked afterwards, so rows
          // that the lookup hands out only then are not lost.
          lookup_->endOfStream();
          streamDone_ = true;
        } else {
          lookup_->nextStreamRow();
          (streamedSide == 0 ? run_.rowsLeft : run_.rowsRight)++;
        }
        needRow_ = false;
      }
      if (lookup_->next()) {
        run_.rowsJoined++;
        return 0;
      }
      // Reached only when next() has nothing left, so the end is reported after the last result
      // and not at the last streamed row.
      if (streamDone_) {
        run_.status = "Done";
        run_.percent = 100;
        return 1;
      }
      needRow_ = true;
    }
  }

  void finishRun() override {
    // The counters logged below are in run_, not in the join, so they can still be read after it
    // is gone.
    dropJoin();
    stepLogf(host_, "%" PRId64 " rows read from left", (int64_t)run_.rowsLeft);
    stepLogf(host_, "%" PRId64 " rows read from right", (int64_t)run_.rowsRight);
    stepLogf(host_, "%" PRId64 " rows joined", (int64_t)run_.rowsJoined);
  }

  bool getStatus(int* percent, VqbString* text) override {
    if (percent) *percent = run_.percent;
    if (text) *text = run_.status;
    return true;
  }

  bool estimateRowCount(unsigned long long* rows) override {
    // Once the sorted join has its results the total is exact. Before that, and for a memory join,
    // it is the sum of both parents' estimates: 100 and 50 give 150, though an inner join may
    // yield fewer rows and repeated keys more.
    if (helper_ && helper_->resultsReady()) {
      if (rows) *rows = run_.resultTotal;
      return true;
    }
    StepParents* parents = host_->getParents();
    if (parents == nullptr || parents->getCount() != 2) return false;
    unsigned long long a = 0, b = 0;
    StepParent* p0 = parents->getParent(0, nullptr, 0);
    StepParent* p1 = parents->getParent(1, nullptr, 0);
    if (p0 == nullptr || p1 == nullptr || !p0->estimateRowCount(&a) || !p1->estimateRowCount(&b)) return false;
    if (rows) *rows = a + b;
    return true;
  }

  int reservedValue() override { return 0; }
  void reservedHook() override {}

  // A fraction of 0.25 shows as 25 percent. The result carries the host's wish to go on or stop
  // back to the sorter.
  bool progress(double fraction) override {
    run_.status = "Sorting (";
    run_.status.append(VqbReal(fraction * 100.0).asString());
    run_.status.append("%)");
    return host_->shouldContinue();
  }
  void message(const char* text) override { host_->logMessage(text, 0); }

 private:
  /* The key fields exist on their sides and have types that compare. */
  bool checkJoinFields(StepParamValues* values) {
    StepOutputItems* left = host_->getInputItems(0, true);
    StepOutputItems* right = host_->getInputItems(1, true);
    if (left == nullptr || right == nullptr) {
      JS_REPORT(host_, kSource, 652);
      return false;
    }
    StepParamList* joins = values->getList("JOINS");
    int rows = joins ? joins->getRowCount() : 0;
    for (int r = 0; r < rows; r++) {
      VqbString l = text_of(joins->getValue(1, r, true));
      VqbString rt = text_of(joins->getValue(2, r, true));
      if (l.isEmpty()) {
        JS_REPORT(host_, kSource, 622);
        return false;
      }
      if (rt.isEmpty()) {
        JS_REPORT(host_, kSource, 623);
        return false;
      }
      int li = findOutputItemByName(left, l), ri = findOutputItemByName(right, rt);
      if (li < 0 || ri < 0) {
        // When both fields are unknown, the left one is named.
        JS_REPORT_FIELD(host_, kSource, 404, li < 0 ? l : rt);
        return false;
      }
      int a = left->items[li].type, b = right->items[ri].type;
      // Integer and real compare with each other in either order; any other pair must have the
      // same type. A string against an integer is refused with message 656.
      bool numbers = (a == STEP_TYPE_INTEGER || a == STEP_TYPE_REAL) && (b == STEP_TYPE_INTEGER || b == STEP_TYPE_REAL);
      if (a != b && !numbers) {
        JS_REPORT(host_, kSource, 656, l, rt);
        return false;
      }
    }
    return true;
  }

  // Builds the memory join in a fixed order: collect the fields of each side, create the lookup
  // with the final list sizes, connect inputs and outputs, give each condition its size, then fill
  // in the key pairs. On failure it may leave lookup_ set, and prepareRun drops it.
  bool setUpLookup(StepParamValues* values) {
    int m = mode_, st = 1 - mode_;
    StepOutputItems* items[2] = {host_->getInputItems(0, true), host_->getInputItems(1, true)};
    StepParamList* outputs = values->getList("OUTPUT_FIELDS");
    int rows = outputs ? outputs->getRowCount() : 0;
    StepParamList* joins = values->getList("JOINS");
    int joinRows = joins ? joins->getRowCount() : 0;
    /* The field lists: each side's outputs, then its keys not yet in it. */
    std::vector<int> lists[2];  /* [0] streamed, [1] memory: item indexes */
    // Needed because the two lists grow separately. With outputs from the streamed, memory and
    // streamed side the slots are 0, 0 and 1.
    std::vector<int> outSlot;   /* per output row: its position in its list */
    for (int r = 0; r < rows; r++) {
      // Read without a check, as prepareRun has already refused any source but 0 and 1.
      int s = (int)outputs->getValue(2, r, true).toInt64();
      VqbString field = text_of(outputs->getValue(0, r, true));
      int at = findOutputItemByName(items[s], field);
      if (at < 0) {
        JS_REPORT_FIELD(host_, kSource, 404, field);
        return false;
      }
      // Index 1 is the memory side and 0 the streamed one, the same numbering that setInput and
      // setOutput are given below.
      std::vector<int>& list = lists[s == m ? 1 : 0];
      outSlot.push_back((int)list.size());
      list.push_back(at);
    }
    // Gives the place of an input item in a list and appends it if it is not there, so a key that
    // is also an output is held once. With the list 4, 2, item 2 gives place 1, while item 7 is
    // appended and gives place 2.
    auto keyPosition = [&](std::vector<int>& list, int item) {
      for (size_t i = 0; i < list.size(); i++)
        if (list[i] == item) return (int)i;
      list.push_back(item);
      return (int)list.size() - 1;
    };
    std::vector<std::pair<int, std::pair<int, int>>> pairs;  /* cond, (streamed pos, memory pos) */
    for (int r = 0; r < joinRows; r++) {
      int64_t c = joins->getValue(0, r, true).toInt64();
      // Column 1 holds the left field and column 2 the right, so the side in memory decides which
      // column is whose. The lookups are not tested for -1 because checkJoinFields has already
      // found every key field.
      int mi = findOutputItemByName(items[m], text_of(joins->getValue(m == 0 ? 1 : 2, r, true)));
      int si = findOutputItemByName(items[st], text_of(joins->getValue(m == 0 ? 2 : 1, r, true)));
      int mp = keyPosition(lists[1], mi);
      int sp = keyPosition(lists[0], si);
      // A row with a negative condition number takes part in no condition and adds no pair.
      if (c >= 0) pairs.push_back({(int)c, {sp, mp}});
    }
    VqbString type(joinType_.c_str());
    bool full = hasJoinType_ && type.compare("FULL", false) == 0;
    bool leftJ = hasJoinType_ && type.compare("LEFT", false) == 0;
    bool rightJ = hasJoinType_ && type.compare("RIGHT", false) == 0;
    // Turns left and right into streamed and memory. With the right side in memory (m = 1) and
    // JOINTYPE LEFT, the left side is the streamed one, so keepStreamed is true and keepMemory
    // false. Without a join type both are false, which is the inner join.
    bool keepStreamed = full || (m == 0 ? rightJ : leftJ);
    bool keepMemory = full || (m == 0 ? leftJ : rightJ);
    lookup_ = new (std::nothrow) LookupJoin();
    // Takes the list sizes, so no field may be added to either list after this call.
    if (lookup_ == nullptr || !lookup_->init((int)lists[0].size(), (int)lists[1].size(), keepStreamed, keepMemory,
                                             conditions_, joinBytes_, joinNulls_)) {
      JS_REPORT(host_, kSource, 630);
      return false;
    }
    // The lookup is given the addresses of the host's item values. addMemoryRow and nextStreamRow
    // take no arguments: the row that readRow has just brought in reaches the lookup through these
    // addresses.
    for (size_t i = 0; i < lists[0].size(); i++) lookup_->setInput(0, (int)i, &items[st]->items[lists[0][i]].value);
    for (size_t i = 0; i < lists[1].size(); i++) lookup_->setInput(1, (int)i, &items[m]->items[lists[1][i]].value);
    StepOutputItems* out = host_->getOutputItems();
    for (int r = 0; r < rows && out && r < out->count; r++) {
      int s = (int)outputs->getValue(2, r, true).toInt64();
      lookup_->setOutput(s == m ? 1 : 0, outSlot[(size_t)r], &out->items[r].value);
    }
    // Sets the number of pairs of every condition before the first pair is stored. A gap in the
    // numbering is found here: with conditions 0 and 2 only, condition 1 has no pairs and message
    // 635 refuses the run.
    for (int c = 0; c < conditions_; c++) {
      int n = 0;
      for (const auto& p : pairs)
        if (p.first == c) n++;
      if (n == 0) {
        JS_REPORT(host_, kSource, 635);
        return false;
      }
      if (!lookup_->setConditionSize(c, n)) {
        JS_REPORT(host_, kSource, 29, vqb_get_message(JS_COMPONENT, 636, kSource, __LINE__));
        return false;
      }
    }
    // Pairs are numbered from 0 within their condition, in the order of the JOINS rows, so j stays
    // below the size set above.
    for (int c = 0; c < conditions_; c++) {
      int j = 0;
      for (const auto& p : pairs)
        if (p.first == c) lookup_->setKeyPair(c, j++, p.second.first, p.second.second);
    }
    loaded_ = false;
    return true;
  }

  // Can be called at any time and more than once: deleting a null pointer does nothing, and both
  // pointers are null afterwards. declare, prepareRun, finishRun and release all rely on this.
  void dropJoin() {
    delete helper_;
    helper_ = nullptr;
    delete lookup_;
    lookup_ = nullptr;
    loaded_ = false;
  }

  PlugStep* host_ = nullptr;
  // The sorted join works on this object by address, so it has to outlive helper_.
  JoinRun run_;
  // The step owns both joins. At most one of the two is set, according to mode_.
  JoinHelper* helper_ = nullptr;
  LookupJoin* lookup_ = nullptr;
  int mode_ = kMemNone;
  bool loaded_ = false, needRow_ = true, streamDone_ = false, joinNulls_ = false;
  int conditions_ = 0;
  int joinBytes_ = kDefaultJoinBytes;
  std::string joinType_;
  bool hasJoinType_ = false;
  std::vector<int> sources_;
};

}  // namespace

// Gives null when memory runs out instead of throwing. The step must be ended through release,
// which deletes it.
StepPluginStep* dts_join_create() { return new (std::nothrow) DTS_Join(); }

/*
** The sorted merge way of the join step (join_helper.h): set-up of the
** manager, data files and sorters, the reading of both sides with their
** progress, the merge per condition, the pair sort and the delivery of the
** pairs with duplicates and superseded markers dropped. Tested through the
** step by dts_join_test.cc.
*/
#include <new>
#include <vector>

#include "join_helper.h"
#include "jsplug_steps.h"
#include "stephelp.h"

namespace {

constexpr const char* kSource = "dts_join";
constexpr uint32_t kPairFlags = 0x10000000;
constexpr uint32_t kDataFlags = 0x80000000;
constexpr uint32_t kKeyFlags = 0x90000000;
// 8 x 1024 x 1024, used when CHUNKSIZE is absent, unreadable or not positive.
constexpr size_t kDefaultChunk = 8388608;
constexpr uint64_t kUnknownEstimate = UINT64_MAX;

}  // namespace

// Accepts an integer, or a text that parses as one; null and other types give false. On null or
// another type *out is untouched, so callers must test the result before they use the number, as
// setUp does with && n > 0.
bool joinParamInt(const VqbDatavar& v, int64_t* out) {
  if (v.isNull()) return false;
  if (v.type() == VQB_TYPE_INT) {
    *out = v.toInt64();
    return true;
  }
  return v.type() == VQB_TYPE_TEXT && v.asInt64(out);
}

// The one place where a cancel noticed between steps becomes message 421. Callers just return 2 or
// false afterwards and must not report again. The line is the caller's, so that the message points
// to where the run stopped.
bool JoinRun::goOn(int line) {
  if (host->shouldContinue()) return true;
  stepReportMessage(host, kSource, line, JS_COMPONENT, 421);
  return false;
}

// Copes with a set-up that stopped halfway: the arrays may be missing, and because they are
// created zeroed, entries not yet reached are null. For sides owned by a JoinHelper the files are
// already released and nulled by its destructor.
JoinSide::~JoinSide() {
  for (int c = 0; keySorters && c < conditions; c++)
    if (keySorters[c]) keySorters[c]->release();
  delete[] keySorters;
  for (int c = 0; keyItems && c < conditions; c++) delete[] keyItems[c];
  delete[] keyItems;
  if (dataReader) dataReader->release();
  if (data) data->release();
  delete[] outputs;
}

// Members are destroyed after this body, by which time the manager has been released. The sides'
// files must therefore go here, before the manager, and each pointer is nulled so that ~JoinSide
// does not release it a second time. The item arrays are left to ~JoinSide.
JoinHelper::~JoinHelper() {
  for (JoinSide& side : sides_) {
    for (int c = 0; side.keySorters && c < side.conditions; c++)
      if (side.keySorters[c]) side.keySorters[c]->release(), side.keySorters[c] = nullptr;
    if (side.dataReader) side.dataReader->release(), side.dataReader = nullptr;
    if (side.data) side.data->release(), side.data = nullptr;
  }
  if (pairReader_) pairReader_->release();
  if (pairs_) pairs_->release();
  delete[] keyCounts_;
  delete[] outputSide_;
  if (manager_) manager_->release();
}

// Prepares everything but reads no row. Every false return comes after a message has been
// reported, and whatever was built by then is left for the destructors. The manager holds one
// current field layout, so each setFieldCount and defineField group must be finished before the
// create that uses it.
bool JoinHelper::setUp(JoinRun* run, StepParamValues* values, const char* joinType, int conditionCount,
                       bool joinNulls, int64_t joinBytes) {
  run_ = run;
  joinBytes_ = joinBytes;
  PlugStep* host = run->host;
  ready_ = false;
  joinNulls_ = joinNulls;
  VqbString type(joinType ? joinType : "");
  if (type.compare("INNER", false) == 0) type_ = kJoinInner;
  else if (type.compare("LEFT", false) == 0) type_ = kJoinLeft;
  else if (type.compare("RIGHT", false) == 0) type_ = kJoinRight;
  else if (type.compare("FULL", false) == 0) type_ = kJoinFull;
  else {
    JS_REPORT(host, kSource, 637);
    return false;
  }
  // Delivery drops a marker for an unmatched row when it directly follows a real pair of that row,
  // which one sort order can ensure for one side only. With two conditions a FULL join could yield
  // (5,7) and (-1,7); sorted by left row these stand apart, and right row 7 would come out twice.
  if (type_ == kJoinFull && conditionCount > 1) {
    JS_REPORT(host, kSource, 638);
    return false;
  }
  auto param = [values](const char* name) { return values->getValue(name, true); };
  StepContext* context = host->getContext();
  VqbString dir;
  VqbDatavar temp = param("SORTTEMP");
  // The directory is looked for in the step's SORTTEMP parameter, then in the option
  // BASE/SORTTEMP, then in BASE/TEMP. If none gives one, the join stops with 597, since all its
  // files need a place.
  if (!temp.isNull() && !stepValueText(temp).empty()) {
    dir = stepValueText(temp).c_str();
  } else {
    dir = context->getOption("BASE/SORTTEMP", "");
    if (dir.isNull() || dir.isEmpty()) dir = context->getOption("BASE/TEMP", "");
    if (dir.isNull() || dir.isEmpty()) {
      JS_REPORT(host, kSource, 597);
      return false;
    }
  }
  dir_ = dir.c_str();
  VqbString error;
  manager_ = vqDatafileManagerCreate(dir.c_str(), &error);
  if (manager_ == nullptr) {
    host->reportError(error.c_str());
    return false;
  }
  int64_t n = 0;
  manager_->setChunkSize(joinParamInt(param("CHUNKSIZE"), &n) && n > 0 ? (size_t)n : kDefaultChunk);
  VqbDatavar bytes = param("BASE/SORTBYTES");
  // The parameter wins over the option of the same name. If neither holds a positive number,
  // setSortBytes is not called and the manager keeps its own setting.
  if (bytes.isNull()) bytes = VqbDatavar::owning(context->getOption("BASE/SORTBYTES", "").c_str());
  if (joinParamInt(bytes, &n) && n > 0) manager_->setSortBytes((uint64_t)n);
  if (joinParamInt(param("BASE/SORTTHREADS"), &n) && n != 0) manager_->setThreads((int)n);

  auto failed = [&](const char* text) {
    host->reportError(text);
    return false;
  };
  /* The data files: each side's output fields. */
  StepParamList* outputs = values->getList("OUTPUT_FIELDS");
  outputRows_ = outputs ? outputs->getRowCount() : 0;
  outputSide_ = new (std::nothrow) int[outputRows_ > 0 ? outputRows_ : 1];
  if (outputSide_ == nullptr) return failed("There is not enough memory for the join");
  int changes = 0;
  for (int r = 0; r < outputRows_; r++) {
    outputSide_[r] = (int)outputs->getValue(2, r, true).toInt64();
    if (r > 0 && outputSide_[r] != outputSide_[r - 1]) changes++;
  }
  // Counts how often the side changes along the output fields. Sides 0,0,1 change once, so each
  // side's cells stand together and assemble can join two whole texts; 0,1,0 change twice and need
  // cell by cell work.
  blocks_ = changes <= 1;
  StepParamList* joins = values->getList("JOINS");
  int joinRows = joins ? joins->getRowCount() : 0;
  /* Raw rows on both sides or on neither: a side read raw decodes only its
  ** keys, so a side left alone decodes every field again. */
  raw_ = host->getRawRows();
  rawText_ = false;
  if (raw_) {
    bool on[2] = {false, false};
    for (int s = 0; s < 2; s++) {
      StepOutputItems* items = host->getInputItems(s, true);
      if (items == nullptr) continue;
      // One flag per input field, 1 for those used as a key. A key name that is not found is
      // passed over here, because the key sorter set-up below reports it with 404.
      std::vector<unsigned char> keys((size_t)items->count, 0);
      for (int r = 0; r < joinRows; r++) {
        int at = findOutputItemByName(items, VqbString(stepValueText(joins->getValue(s == 0 ? 1 : 2, r, true)).c_str()));
        if (at >= 0) keys[(size_t)at] = 1;
      }
      on[s] = raw_->readRaw(s, keys.data(), items->count);
    }
    rawText_ = on[0] && on[1];
    for (int s = 0; s < 2 && !rawText_; s++) {
      StepOutputItems* items = host->getInputItems(s, true);
      // The unnamed vector lives until the end of the full expression, so the pointer it gives is
      // valid for the length of the call.
      if (on[s]) raw_->readRaw(s, std::vector<unsigned char>((size_t)items->count, 1).data(), items->count);
    }
  }
  /* The pair sorter; with raw rows each pair carries its output line. */
  if (!manager_->setFieldCount(rawText_ ? 3 : 2) || !manager_->defineField(0, STEP_TYPE_INTEGER, -1) ||
      !manager_->defineField(1, STEP_TYPE_INTEGER, -1) ||
      (rawText_ && !manager_->defineField(2, STEP_TYPE_STRING, -1)))
    return failed(manager_->errorText());
  // A pair record holds the left row number, the right row number and, with raw rows, the finished
  // output line. A row number of -1 means that side has no matching row.
  pairs_ = manager_->create(kPairFlags);
  if (pairs_ == nullptr) return failed(manager_->errorText());
  pairs_->setProgressCallback(run->progress);
  pairs_->setInfoCallback(run->info);
  for (int s = 0; s < 2; s++) {
    JoinSide& side = sides_[s];
    side.outputCount = 0;
    for (int r = 0; r < outputRows_; r++)
      if (outputSide_[r] == s) side.outputCount++;
    // A side without output fields needs no data file. readSide still numbers its rows, because
    // the numbers tell pairs apart.
    if (side.outputCount == 0) continue;
    StepOutputItems* items = host->getInputItems(s, true);
    side.outputs = new (std::nothrow) const StepOutputItem*[side.outputCount];
    if (side.outputs == nullptr || (!rawText_ && !manager_->setFieldCount(side.outputCount)))
      return failed(side.outputs ? manager_->errorText() : "There is not enough memory for the join");
    side.cells.clear();
    int k = 0;
    for (int r = 0; r < outputRows_; r++) {
      if (outputSide_[r] != s) continue;
      VqbString field(stepValueText(outputs->getValue(0, r, true)).c_str());
      int at = findOutputItemByName(items, field);
      if (at < 0) {
        JS_REPORT_FIELD(host, kSource, 404, field);
        return false;
      }
      // Points into the host's item array, so the value seen through it changes with each readRow.
      // cells keeps the same field as a position, which sideText needs to find the cell in a raw
      // line.
      side.outputs[k] = &items->items[at];
      side.cells.push_back(at);
      if (!rawText_ && !manager_->defineField(k, items->items[at].type, items->items[at].maxBytes))
        return failed(manager_->errorText());
      // k counts within this side alone. deliver and assemble count the same way with next[s]: for
      // sides 0,1,0 output rows 0 and 2 are the left side's fields 0 and 1. Any change of order
      // must be made in all three.
      k++;
    }
    /* Raw rows: the side's texts ride in its key sorters, no data file. */
    if (rawText_) continue;
    side.data = manager_->create(kDataFlags);
    if (side.data == nullptr) return failed(manager_->errorText());
  }

  /* The conditions and their key sorters. */
  conditions_ = conditionCount;
  keyCounts_ = new (std::nothrow) int[conditionCount]();
  if (keyCounts_ == nullptr) return failed("There is not enough memory for the join");
  for (int r = 0; r < joinRows; r++) {
    int64_t c = joins->getValue(0, r, true).toInt64();
    if (c >= 0 && c < conditionCount) keyCounts_[c]++;
  }
  // A condition without keys would make every row equal to every other in merge and pair all left
  // rows with all right rows, so it is refused with 635.
  for (int c = 0; c < conditionCount; c++)
    if (keyCounts_[c] == 0) {
      JS_REPORT(host, kSource, 635);
      return false;
    }
  for (int s = 0; s < 2; s++) {
    JoinSide& side = sides_[s];
    StepOutputItems* items = host->getInputItems(s, true);
    // Set before the arrays are allocated, because the destructors use it as the bound when they
    // walk a partly built side.
    side.conditions = conditionCount;
    side.keySorters = new (std::nothrow) VqDatafile*[conditionCount]();
    side.keyItems = new (std::nothrow) const StepOutputItem**[conditionCount]();
    if (side.keySorters == nullptr || side.keyItems == nullptr) return failed("There is not enough memory for the join");
    for (int c = 0; c < conditionCount; c++) {
      int keys = keyCounts_[c];
      side.keyItems[c] = new (std::nothrow) const StepOutputItem*[keys];
      // A key record is the keys, then the row number, then with raw rows the side's text. With
      // two keys the row number is field 2 and the text field 3; readSide and merge rely on these
      // positions.
      if (side.keyItems[c] == nullptr || !manager_->setFieldCount(keys + (rawText_ ? 2 : 1)))
        return failed(side.keyItems[c] ? manager_->errorText() : "There is not enough memory for the join");
      int k = 0;
      for (int r = 0; r < joinRows; r++) {
        if (joins->getValue(0, r, true).toInt64() != c) continue;
        VqbString name(stepValueText(joins->getValue(s == 0 ? 1 : 2, r, true)).c_str());
        int at = findOutputItemByName(items, name);
        if (at < 0) {
          JS_REPORT_FIELD(host, kSource, 404, name);
          return false;
        }
        side.keyItems[c][k] = &items->items[at];
        if (!manager_->defineField(k, items->items[at].type, items->items[at].maxBytes))
          return failed(manager_->errorText());
        k++;
      }
      if (!manager_->defineField(keys, STEP_TYPE_INTEGER, -1) ||
          (rawText_ && !manager_->defineField(keys + 1, STEP_TYPE_STRING, -1)))
        return failed(manager_->errorText());
      VqDatafile* sorter = manager_->create(kKeyFlags);
      if (sorter == nullptr) return failed(manager_->errorText());
      side.keySorters[c] = sorter;
      sorter->setProgressCallback(run->progress);
      sorter->setInfoCallback(run->info);
      // Only the keys take part in the sort; the row number and the text are carried along without
      // being compared.
      sorter->setSortKeyCount(keys);
      for (int j = 0; j < keys; j++)
        if (!sorter->setSortKey(j, j, true, nullptr)) return failed(sorter->errorText());
    }
  }
  position_ = 0;
  return true;
}

// Reports a read failure, giving a cancel its own message, 421. The result is 2 in each case so
// that a caller can return it directly; merge and readSideRecord ignore it and return false.
int JoinHelper::readFailed(int rc, const char* text, int line) {
  if (rc == VQ_DATAFILE_CANCELLED) stepReportMessage(run_->host, kSource, line, JS_COMPONENT, 421);
  else run_->host->reportError(text);
  return 2;
}

// The counterpart of readFailed for sorts: a cancel is reported as 548 here and not as 421.
int JoinHelper::sortFailed(int rc, const char* text, int line) {
  if (rc == VQ_DATAFILE_CANCELLED) stepReportMessage(run_->host, kSource, line, JS_COMPONENT, 548);
  else run_->host->reportError(text);
  return 2;
}

// Stores one match, or a marker when one number is -1. With raw rows the output line is assembled
// now, even for pairs that delivery later drops, because the side texts are at hand only here. On
// failure the message has already been reported.
bool JoinHelper::appendPair(int64_t left, int64_t right, JoinText leftText, JoinText rightText) {
  pairs_->fieldValue(0)->setInt(left);
  pairs_->fieldValue(1)->setInt(right);
  if (rawText_) {
    assemble(leftText, rightText);
    pairs_->fieldValue(2)->assign(STEP_TYPE_STRING, line_.data(), line_.size());
  }
  int rc = pairs_->append(nullptr);
  if (rc == VQ_DATAFILE_OK) return true;
  run_->host->reportError(pairs_->errorText());
  return false;
}

// Reads one side to its end, files each row under every condition and sorts the key files. Returns
// 0 or 2. The left side moves the percent from 0 towards 30, the right side from 30 towards 60.
int JoinHelper::readSide(int s) {
  PlugStep* host = run_->host;
  JoinSide& side = sides_[s];
  int base = s == 0 ? 0 : 30;
  bool preserved = s == 0 ? (type_ == kJoinLeft || type_ == kJoinFull) : (type_ == kJoinRight || type_ == kJoinFull);
  StepParents* parents = host->getParents();
  StepParent* parent = nullptr;
  // Looks for the parent with this side's id and otherwise settles for the last one present. The
  // parent serves only for estimates here; rows are read by side number, so a wrong choice affects
  // progress and not the result.
  for (int i = 0; i < 2; i++) {
    int id = -1;
    StepParent* p = parents ? parents->getParent(i, &id, 0) : nullptr;
    if (p == nullptr) continue;
    if (id == s) {
      parent = p;
      break;
    }
    parent = p;
    if (i == 1) stepWarnf(host, "%s", vqb_get_message(JS_COMPONENT, 319, kSource, __LINE__).c_str());
  }
  unsigned long long estimate = 0;
  uint64_t step = 100000;
  // At least 1, because step is used both as a modulus and as a divisor: an estimate of 7 gives 7
  // / 10 = 0.
  if (parent && parent->estimateRowCount(&estimate)) step = estimate / 10 > 0 ? estimate / 10 : 1;
  else estimate = kUnknownEstimate;
  run_->status = s == 0 ? "Reading left side" : "Reading right side";
  run_->percent = base;
  if (!run_->goOn(__LINE__)) return 2;
  side.counter = 0;
  StepOutputItems* items = host->getInputItems(s, true);
  (void)items;
  uint64_t read = 0;
  int rc;
  while ((rc = host->readRow(s)) == 0) {
    if (read % step == 0) {
      if (parent && parent->estimateRowCount(&estimate)) {
        // The estimate is asked for again at each update, as it may have changed. With 5000 rows
        // the step is 500, and after 2000 rows the percent is base + 4.
        step = estimate / 10 > 0 ? estimate / 10 : 1;
        run_->percent = base + (estimate == kUnknownEstimate ? 5 : (int)(read / step));
      } else {
        step = 1000;
        run_->percent = base + 5;
      }
      if (!run_->goOn(__LINE__)) return 2;
    }
    read++;
    int64_t row;
    JoinText text; /* raw: the row's output cells, carried by its key records */
    if (rawText_) {
      /* Numbered from 0 in input order, as a data file numbers them. */
      row = side.counter++;
      sideText_[s].clear();
      sideText(s, &sideText_[s]);
      text = {sideText_[s].data(), sideText_[s].size()};
    } else if (side.outputCount > 0) {
      // The count before the append is the new record's position, which readSideRecord later uses
      // to fetch the row.
      row = (int64_t)side.data->count();
      for (int i = 0; i < side.outputCount; i++) *side.data->fieldValue(i) = side.outputs[i]->value;
      int arc = side.data->append(nullptr);
      if (arc != VQ_DATAFILE_OK) {
        host->reportError(side.data->errorText());
        return 2;
      }
    } else {
      // This number is never used to fetch a record, as the side has no data file; it only has to
      // differ from row to row and from -1.
      row = ++side.counter;
    }
    for (int c = 0; c < conditions_; c++) {
      int keys = keyCounts_[c];
      bool hasNull = false;
      // Unless nulls are to join, a null in any key keeps the row out of this condition's sorter,
      // as it can match nothing. On a preserved side it gets a marker at once, say (4,-1) for left
      // row 4. If another condition matches that row, the marker is dropped at delivery.
      for (int j = 0; j < keys && !joinNulls_; j++)
        if (side.keyItems[c][j]->value.isNull()) hasNull = true;
      if (hasNull) {
        if (preserved && !appendPair(s == 0 ? row : -1, s == 0 ? -1 : row, s == 0 ? text : JoinText(),
                                     s == 0 ? JoinText() : text))
          return 2;
        continue;
      }
      VqDatafile* sorter = side.keySorters[c];
      for (int j = 0; j < keys; j++) *sorter->fieldValue(j) = side.keyItems[c][j]->value;
      sorter->fieldValue(keys)->setInt(row);
      if (rawText_) sorter->fieldValue(keys + 1)->assign(STEP_TYPE_STRING, text.text, text.size);
      int arc = sorter->append(nullptr);
      if (arc != VQ_DATAFILE_OK) {
        host->reportError(sorter->errorText());
        return 2;
      }
    }
  }
  // A 2 from the host is passed on without a message from here; other nonzero codes are taken as
  // the end of the side.
  if (rc == 2) return 2;
  run_->status = s == 0 ? "Sorting left side" : "Sorting right side";
  (s == 0 ? run_->rowsLeft : run_->rowsRight) = read;
  for (int c = 0; c < conditions_; c++) {
    run_->percent = base + 10 + (20 * c) / conditions_;
    if (!run_->goOn(__LINE__)) return 2;
    VqDatafile* sorter = side.keySorters[c];
    // Empty sorters are not sorted, and merge opens no reader on them either.
    if (sorter->count() > 0) {
      int src = sorter->sort();
      if (src != VQ_DATAFILE_OK) return sortFailed(src, sorter->errorText(), __LINE__);
    }
  }
  return 0;
}

// Walks the two sorted key files of one condition in step and appends matches and markers to the
// pair file. Failures set ok to false and do not return at once, so that the readers are released
// at the end on every path.
bool JoinHelper::merge(int c) {
  PlugStep* host = run_->host;
  int keys = keyCounts_[c];
  VqDatafile* readers[2] = {nullptr, nullptr};
  // Despite its name this is not about the left side: it holds, for each side, how many records
  // remain, the current one included.
  uint64_t left[2];
  bool ok = true;
  for (int s = 0; s < 2 && ok; s++) {
    VqDatafile* sorter = sides_[s].keySorters[c];
    left[s] = sorter->count();
    if (left[s] == 0) continue;
    readers[s] = manager_->openReader(sorter);
    if (readers[s] == nullptr) {
      host->reportError(manager_->errorText());
      ok = false;
    } else {
      int rc = readers[s]->read(0);
      if (rc != VQ_DATAFILE_OK) {
        readFailed(rc, readers[s]->errorText(), __LINE__);
        ok = false;
      }
    }
  }
  auto rowOf = [keys](VqDatafile* r) { return r->fieldValue(keys)->toInt64(); };
  /* Raw: the text a key record carries. */
  auto textOf = [keys, this](VqDatafile* r) {
    JoinText t;
    if (!rawText_) return t;
    t.text = (const char*)r->fieldValue(keys + 1)->getRaw(&t.size);
    // assemble takes a null pointer to mean that the side has no row, so an empty text needs a
    // pointer of its own.
    if (t.text == nullptr) t.text = "";
    return t;
  };
  auto advance = [&](int s) {
    // On the last record there is nothing to move to, so next is not called and the end of the
    // file never shows up as a read failure. The count then falls to 0 while the reader still
    // stands on the used record.
    if (left[s] > 1) {
      int rc = readers[s]->next(nullptr);
      if (rc != VQ_DATAFILE_OK) {
        readFailed(rc, readers[s]->errorText(), __LINE__);
        return false;
      }
    }
    left[s]--;
    return true;
  };
  /* The nulls and mixed numbers compare as the sorters ordered them. */
  auto compareKeys = [keys](VqDatafile* a, VqDatafile* b) {
    for (int j = 0; j < keys; j++) {
      int c = a->fieldValue(j)->compare(*b->fieldValue(j));
      if (c != 0) return c;
    }
    return 0;
  };
  bool keepLeft = type_ == kJoinLeft || type_ == kJoinFull;
  bool keepRight = type_ == kJoinRight || type_ == kJoinFull;
  std::vector<int64_t> runL, runR;
  std::vector<std::string> textL, textR; /* raw: the runs' texts */
  std::vector<VqbDatavar> remembered((size_t)keys);
  while (ok) {
    int cmp;
    // Once a side is used up, the rest of the other matters only if that side is preserved.
    // Setting cmp then sends each remaining row through the marker branch below.
    if (left[0] == 0) {
      if (left[1] == 0 || !keepRight) break;
      cmp = 1;
    } else if (left[1] == 0) {
      if (!keepLeft) break;
      cmp = -1;
    } else {
      cmp = compareKeys(readers[0], readers[1]);
    }
    if (cmp < 0) {
      if (keepLeft && !appendPair(rowOf(readers[0]), -1, textOf(readers[0]), JoinText())) ok = false;
      else ok = advance(0);
      continue;
    }
    if (cmp > 0) {
      if (keepRight && !appendPair(-1, rowOf(readers[1]), JoinText(), textOf(readers[1]))) ok = false;
      else ok = advance(1);
      continue;
    }
    // The key is copied because the left reader moves on while its run is gathered. Both runs are
    // then measured against this copy.
    for (int j = 0; j < keys; j++) remembered[(size_t)j] = *readers[0]->fieldValue(j);
    std::vector<int64_t>* runs[2] = {&runL, &runR};
    std::vector<std::string>* texts[2] = {&textL, &textR};
    for (int s = 0; s < 2 && ok; s++) {
      runs[s]->clear();
      size_t kept = 0;
      for (;;) {
        runs[s]->push_back(rowOf(readers[s]));
        if (rawText_) {
          JoinText t = textOf(readers[s]);
          // The text is copied before advance moves the reader. The strings are reused from one
          // key to the next, so the vector can be longer than the current run; only the first
          // entries, as many as the run has rows, are valid.
          if (texts[s]->size() <= kept) texts[s]->emplace_back();
          (*texts[s])[kept++].assign(t.text, t.size);
        }
        // Taken before advance, which lowers the count. Without it the last record would still be
        // under the reader, compare equal to itself and be added again.
        bool more = left[s] > 1;
        if (!advance(s)) {
          ok = false;
          break;
        }
        if (!more) break;
        bool same = true;
        for (int j = 0; j < keys && same; j++)
          if (readers[s]->fieldValue(j)->compare(remembered[(size_t)j]) != 0) same = false;
        if (!same) break;
      }
    }
    // Every left row of the key meets every right row: runs of 2 and 3 give 6 pairs. Both runs are
    // held in memory meanwhile, so one very frequent key costs memory for all its rows.
    for (size_t a = 0; ok && a < runL.size(); a++)
      for (size_t b = 0; ok && b < runR.size(); b++) {
        JoinText l, r;
        if (rawText_) l = {textL[a].data(), textL[a].size()}, r = {textR[b].data(), textR[b].size()};
        if (!appendPair(runL[a], runR[b], l, r)) ok = false;
      }
  }
  for (VqDatafile* r : readers)
    if (r) r->release();
  return ok;
}

bool JoinHelper::readSideRecord(JoinSide& side, int64_t record) {
  int rc;
  // Pairs come sorted, so the same record is often wanted again and needs no read; the one after
  // it is reached by next, and others are fetched by number. After a failure readerAt is -1, which
  // forces a fetch by number.
  if (side.readerAt >= 0 && record == side.readerAt) return true;
  if (side.readerAt >= 0 && record == side.readerAt + 1) rc = side.dataReader->next(nullptr);
  else rc = side.dataReader->read((uint64_t)record);
  if (rc != VQ_DATAFILE_OK) {
    side.readerAt = -1;
    readFailed(rc, side.dataReader->errorText(), __LINE__);
    return false;
  }
  side.readerAt = record;
  return true;
}

int JoinHelper::deliver() {
  PlugStep* host = run_->host;
  for (;;) {
    // Uses the last tenth of the scale: 50 pairs read of 200 give 90 + 500 / 200 = 92. The product
    // is formed in 64 bits so that a large position does not overflow.
    run_->percent = run_->resultTotal == 0 ? 100 : (int)(90 + ((uint64_t)position_ * 10) / run_->resultTotal);
    int rc;
    if (pairReader_ == nullptr) rc = VQ_DATAFILE_END;
    else rc = position_ == 0 ? pairReader_->read(0) : pairReader_->next(nullptr);
    if (rc == VQ_DATAFILE_END) {
      run_->resultTotal = run_->rowsJoined;
      ready_ = true;
      if (pairReader_) pairReader_->release(), pairReader_ = nullptr;
      // Marks the end, so that nextRow answers 1 from now on without touching the released reader.
      position_ = UINT32_MAX;
      return 1;
    }
    if (rc != VQ_DATAFILE_OK) return readFailed(rc, pairReader_->errorText(), __LINE__);
    // Counts pairs read, including those dropped just below; rowsJoined counts the pairs handed
    // out.
    position_++;
    int64_t a = pairReader_->fieldValue(0)->toInt64();
    int64_t b = pairReader_->fieldValue(1)->toInt64();
    // Relies on the descending pair order, in which repeats are neighbours and -1 comes last
    // within its row. From (5,9), (5,9), (5,7), (5,-1) it hands out (5,9) and (5,7); a lone (5,-1)
    // is kept.
    if ((a == prevLeft_ && b == prevRight_) || (a == prevLeft_ && b == -1) || (a == -1 && b == prevRight_)) continue;
    run_->rowsJoined++;
    prevLeft_ = a, prevRight_ = b;
    if (rawText_) {
      /* The pair carries its output line. */
      size_t n = 0;
      const char* line = (const char*)pairReader_->fieldValue(2)->getRaw(&n);
      raw_->deliver(line ? line : "", n);
      return 0;
    }
    int64_t rows[2] = {a, b};
    for (int s = 0; s < 2; s++)
      if (rows[s] != -1 && sides_[s].outputCount > 0 && !readSideRecord(sides_[s], rows[s])) return 2;
    StepOutputItems* out = host->getOutputItems();
    int next[2] = {0, 0};
    for (int r = 0; r < outputRows_ && r < out->count; r++) {
      int s = outputSide_[r];
      VqbDatavar& v = out->items[r].value;
      // The null is given the output field's type, so the column keeps one type whether or not the
      // side matched.
      if (rows[s] == -1) v.setNull(out->items[r].type);
      else v = *sides_[s].dataReader->fieldValue(next[s]);
      // Moves on even when the side has no row, to keep the count in line with the field order of
      // the data file.
      next[s]++;
    }
    return 0;
  }
}

// Returns 0 with a row, 1 at the end and 2 on failure or cancel. The first call reads, merges and
// sorts everything before it delivers a row; later calls only deliver.
int JoinHelper::nextRow() {
  if (ready_) {
    if (merged_) return deliverMerged();
    /* After the last pair: end of data for good. */
    if (position_ == UINT32_MAX) return 1;
    return deliver();
  }
  if (position_ == UINT32_MAX) return 1;
  PlugStep* host = run_->host;
  /* Sides already in key order need no sort: merged as they come, unless
  ** one is found out of order (both are then read again the sorted way). */
  if (rawText_ && conditions_ == 1 && raw_->canRewind(0) && raw_->canRewind(1)) {
    // 0 means the direct merge succeeded and 2 that it failed. Any other result falls through to
    // the sorted way.
    int rc = mergeSorted();
    if (rc == 2) return 2;
    if (rc == 0) {
      merged_ = true;
      ready_ = true;
      return deliverMerged();
    }
  }
  pairs_->setSortKeyCount(2);
  bool rightFirst = type_ == kJoinRight;
  // The row number of the side whose markers can be superseded leads the order: right first for
  // RIGHT, otherwise left first. The false asks for descending order, unlike the true of the key
  // sorters, and puts -1 behind the real matches, as the filter in deliver requires.
  pairs_->setSortKey(0, rightFirst ? 1 : 0, false, nullptr);
  pairs_->setSortKey(1, rightFirst ? 0 : 1, false, nullptr);
  for (int s = 0; s < 2; s++) {
    int rc = readSide(s);
    if (rc != 0) return rc;
  }
  run_->status = "Joining conditions";
  for (int c = 0; c < conditions_; c++) {
    run_->percent = 60 + (20 * c) / conditions_;
    if (!run_->goOn(__LINE__)) return 2;
    if (!merge(c)) return 2;
  }
  /* The key sorters are spent: their files go now. */
  for (JoinSide& side : sides_)
    for (int c = 0; c < side.conditions; c++)
      if (side.keySorters[c]) side.keySorters[c]->release(), side.keySorters[c] = nullptr;
  run_->status = "Sorting output";
  run_->percent = 80;
  run_->resultTotal = pairs_->count();
  if (!run_->goOn(__LINE__)) return 2;
  if (pairs_->count() > 0) {
    int rc = pairs_->sort();
    if (rc != VQ_DATAFILE_OK) return sortFailed(rc, pairs_->errorText(), __LINE__);
    // Opened only after the sort, so that the pairs are read in the order the filter in deliver
    // depends on. With no pairs pairReader_ stays null, which deliver treats as the end.
    pairReader_ = manager_->openReader(pairs_);
    if (pairReader_ == nullptr) {
      host->reportError(manager_->errorText());
      return 2;
    }
  }
  for (JoinSide& side : sides_)
    if (side.data) {
      side.dataReader = manager_->openReader(side.data);
      if (side.dataReader == nullptr) {
        host->reportError(manager_->errorText());
        return 2;
      }
    }
  run_->status = "Join complete, Reading results";
  run_->percent = 90;
  if (!run_->goOn(__LINE__)) return 2;
  ready_ = true;
  position_ = 0;
  // Row numbers are 0 or more and -1 marks a missing side, so -2 equals neither. Starting from -1
  // could make a first marker look like a repeat.
  prevLeft_ = prevRight_ = -2;
  run_->rowsJoined = 0;
  return deliver();
}

void JoinHelper::sideText(int s, std::string* out) {
  const JoinSide& side = sides_[s];
  const StepRawLine* line = raw_->line(s);
  for (size_t k = 0; k < side.cells.size(); k++) {
    if (k) out->push_back(',');
    if (line) {
      int c = side.cells[k];
      out->append(line->text + line->bounds[2 * c], line->bounds[2 * c + 1] - line->bounds[2 * c]);
    } else {
      stepCsvCell(side.outputs[k]->value, out);
    }
  }
}

namespace {

/* The cells of a side's text, which the CSV writer's forms make: each
** begins after a comma, a quoted one ends at the quote that is not
** doubled. */
void split_cells(JoinText t, std::vector<std::pair<size_t, size_t>>* cells) {
  cells->clear();
  size_t i = 0;
  // The bounds include the quotes, so a cell can be copied as it stands. The text a,"b,c", gives
  // (0,1), (2,7) and (8,8).
  for (;;) {
    size_t begin = i;
    if (i < t.size && t.text[i] == '"') {
      for (i++; i < t.size; i++)
        if (t.text[i] == '"') {
          if (i + 1 < t.size && t.text[i + 1] == '"') i++;
          else break;
        }
      if (i < t.size) i++;
    }
    while (i < t.size && t.text[i] != ',') i++;
    cells->emplace_back(begin, i);
    // The end is tested before the comma is skipped, so a text that ends in a comma still yields
    // its last, empty cell.
    if (i >= t.size) break;
    i++;
  }
}

}  // namespace

void JoinHelper::assemble(JoinText left, JoinText right) {
  line_.clear();
  JoinText texts[2] = {left, right};
  if (blocks_) {
    /* Each side's cells stand together: its text, or its empty cells. */
    int first = outputRows_ > 0 ? outputSide_[0] : 0;
    bool any = false;
    for (int s : {first, 1 - first}) {
      int n = sides_[s].outputCount;
      if (n == 0) continue;
      if (any) line_.push_back(',');
      any = true;
      if (texts[s].text) line_.append(texts[s].text, texts[s].size);
      else line_.append((size_t)(n - 1), ',');
    }
    return;
  }
  for (int s = 0; s < 2; s++)
    if (texts[s].text) split_cells(texts[s], &cellBounds_[s]);
  size_t next[2] = {0, 0};
  for (int r = 0; r < outputRows_; r++) {
    if (r) line_.push_back(',');
    int s = outputSide_[r];
    // Counted up even when the side has no row, so each field keeps its place. With sides 0,1,0,
    // left text a,b and right text x the line is a,x,b; without a right row it is a,,b.
    size_t k = next[s]++;
    if (texts[s].text && k < cellBounds_[s].size())
      line_.append(texts[s].text + cellBounds_[s][k].first, cellBounds_[s][k].second - cellBounds_[s][k].first);
  }
}

/*
** The sorted merge way of the join step (MEMLOAD NONE): JoinHelper holds
** the run, JoinSide each input. Every input row goes once into its side's
** data file (the side's output fields) and once per condition into a key
** sorter (the keys and the row number); the key sorters are sorted and
** merged condition by condition into a pair sorter of row numbers, whose
** sorted pairs, duplicates and superseded markers dropped, become the
** output rows. Everything lives in the datafile layer (platform/datafile.h);
** its temporary files go with the objects.
**
** Raw rows. When the host offers them (StepRawRows: CSV parents, a CSV
** output) no data file is made: each key record carries its row's text,
** the side's output cells as the CSV writer writes them (a canonical
** line's cells as their bytes), each pair carries its output line, the
** sides' texts put together, and the sorted pairs are delivered as they
** are read: the keys are the only cells decoded. With one condition and parents that can be read
** again, both sides are first merged as they come, each checked to be in
** key order (join_merge.cc): no sort, no data file, the pairs' rows
** spooled and read back in the order the sorted way gives. A side found
** out of order, or a run of equal keys larger than JOINBYTES, sends both
** parents back to their first rows and the sorted way.
**
** Tested through the step by dts_join_test.cc.
*/
#ifndef STEPPLUGINS_JOINSORT_JOIN_HELPER_H
#define STEPPLUGINS_JOINSORT_JOIN_HELPER_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "datafile.h"
#include "row_spool.h"
#include "stepengine.h"

/* What the join step shares with its drivers: the host, the status, the
** counts, and the step as the sorters' callbacks. */
struct JoinRun {
  PlugStep* host = nullptr;
  VqbString status;
  int percent = 0;
  uint64_t rowsJoined = 0, rowsLeft = 0, rowsRight = 0;
  uint64_t resultTotal = 0;
  VqDatafileSortProgress* progress = nullptr;
  VqDatafileSortInfo* info = nullptr;
  /* false with message 421 when the host cancelled the run. */
  bool goOn(int line);
};

/* Join types. */
enum { kJoinInner = 0, kJoinLeft = 1, kJoinRight = 2, kJoinFull = 3 };

/* Raw rows: a side's output cells as CSV text; text null when the side
** has no row in the pair. */
struct JoinText {
  const char* text = nullptr;
  size_t size = 0;
};

class JoinSide {
 public:
  JoinSide() = default;
  virtual ~JoinSide();
  JoinSide(const JoinSide&) = delete;
  JoinSide& operator=(const JoinSide&) = delete;

  int outputCount = 0;
  const StepOutputItem** outputs = nullptr;
  VqDatafile* data = nullptr;
  VqDatafile* dataReader = nullptr;
  int64_t readerAt = -1; /* the record the reader holds, -1 none */
  int conditions = 0;
  VqDatafile** keySorters = nullptr;
  const StepOutputItem*** keyItems = nullptr;
  int64_t counter = 0;
  std::vector<int> cells; /* raw: the input field of each output field of the side, in order */
};

class JoinHelper {
 public:
  JoinHelper() = default;
  virtual ~JoinHelper();
  JoinHelper(const JoinHelper&) = delete;
  JoinHelper& operator=(const JoinHelper&) = delete;

  /* From prepareRun, after the step's checks: true, or false after an
  ** error reported. joinBytes bounds a run of equal keys that the merge of
  ** sorted sides holds. */
  bool setUp(JoinRun* run, StepParamValues* values, const char* joinType, int conditionCount, bool joinNulls,
             int64_t joinBytes);
  /* 0 a row in the output items, 1 no more rows, 2 error reported. */
  int nextRow();
  bool resultsReady() const { return ready_; }

 private:
  int readSide(int s);
  /* A failed sort: 548 for a cancel, else the text; 2. */
  int sortFailed(int rc, const char* text, int line);
  /* A failed read: 421 for a cancel, else the text; 2. */
  int readFailed(int rc, const char* text, int line);
  bool merge(int c);
  /* A pair of row numbers (-1: no row of that side); with raw rows its
  ** output line, made from the sides' texts, goes with it. */
  bool appendPair(int64_t left, int64_t right, JoinText leftText = JoinText(), JoinText rightText = JoinText());
  int deliver();
  bool readSideRecord(JoinSide& side, int64_t record);
  /* Raw: appends the output cells of side s's current row to *out. */
  void sideText(int s, std::string* out);
  /* Raw: line_ from the sides' output texts. */
  void assemble(JoinText left, JoinText right);
  /* The merge of sorted sides (join_merge.cc): 0 merged, the rows in the
  ** spools; 1 not both in key order, the parents at their first rows
  ** again; 2 error reported. */
  int mergeSorted();
  /* 0 a merged row delivered, 1 no more, 2 error reported. */
  int deliverMerged();
  /* The merge's emission of one output row: the pair's texts (null: no
  ** row of that side) into spool 0, or spool 1 for a row of the right side
  ** alone in a FULL join. */
  bool spoolRow(JoinText left, JoinText right, int spool);

  JoinRun* run_ = nullptr;
  int type_ = 0;
  int conditions_ = 0;
  int* keyCounts_ = nullptr;
  bool joinNulls_ = false;
  JoinSide sides_[2];
  VqDatafile* pairs_ = nullptr;
  VqDatafile* pairReader_ = nullptr;
  uint32_t position_ = 0;
  bool ready_ = false;
  int64_t prevLeft_ = -2, prevRight_ = -2;
  VqDatafileManager* manager_ = nullptr;
  /* per OUTPUT_FIELDS row: its side */
  int outputRows_ = 0;
  int* outputSide_ = nullptr;
  /* Raw rows: the host's, whether the data files hold texts, whether
  ** each side's output fields stand together in the output, the texts. */
  StepRawRows* raw_ = nullptr;
  bool rawText_ = false;
  bool blocks_ = false;
  std::string dir_;
  int64_t joinBytes_ = 0;
  std::string line_, sideText_[2];
  std::vector<std::pair<size_t, size_t>> cellBounds_[2];
  /* The merge of sorted sides: whether it made the rows, its spools (the
  ** pairs; the right rows alone of a FULL join) and which is being read. */
  bool merged_ = false;
  RowSpool spools_[2];
  int reading_ = 0;
};

/* A parameter value as a whole number (an integer, or a text that reads
** as one): false for null and for anything else. */
bool joinParamInt(const VqbDatavar& v, int64_t* out);

#endif /* STEPPLUGINS_JOINSORT_JOIN_HELPER_H */

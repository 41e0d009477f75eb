/*
** The sorted merge way of the join step (MEMLOAD NONE): JoinHelper holds
** the run, JoinSide each input. Every input row goes once into its side's
** data file (the side's output fields) and once per condition into a key
** sorter (the keys and the row number); the key sorters are sorted and
** merged condition by condition into a pair sorter of row numbers, whose
** sorted pairs, duplicates and superseded markers dropped, become the
** output rows. Everything lives in the datafile layer (platform/datafile.h);
** its temporary files go with the objects. Tested through the step by
** dts_join_test.cc.
*/
#ifndef STEPPLUGINS_JOINSORT_JOIN_HELPER_H
#define STEPPLUGINS_JOINSORT_JOIN_HELPER_H

#include <stdint.h>

#include "datafile.h"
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
};

class JoinHelper {
 public:
  JoinHelper() = default;
  virtual ~JoinHelper();
  JoinHelper(const JoinHelper&) = delete;
  JoinHelper& operator=(const JoinHelper&) = delete;

  /* From prepareRun, after the step's checks: true, or false after an
  ** error reported. */
  bool setUp(JoinRun* run, StepParamValues* values, const char* joinType, int conditionCount, bool joinNulls);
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
  bool appendPair(int64_t left, int64_t right);
  int deliver();
  bool readSideRecord(JoinSide& side, int64_t record);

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
};

/* A parameter value as a whole number (an integer, or a text that reads
** as one): false for null and for anything else. */
bool joinParamInt(const VqbDatavar& v, int64_t* out);

#endif /* STEPPLUGINS_JOINSORT_JOIN_HELPER_H */

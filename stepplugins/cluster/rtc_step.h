/*
** What the two real-time cluster steps share: the real-time cluster step
** REALTIMECLUSTER (dts_rtc.cc), which clusters in process through
** livecluster, and the client step REALTIMECLUSTERCLIENT (dts_rtccl.cc),
** which sends its rows to the cluster server. Both declare the same
** parameters from the field map to DELAYMEMALLOC, build the same outputs
** (the field-map outputs, the cluster number, the collapsed-cluster and
** matched-condition outputs), read the same settings at the start of a
** run and build the same keys, apart from the parts of integers and reals.
**
** Keys of the real-time steps (the cluster update step's are in
** cluster_keys.h): a boolean one byte 'Y'/'N'; a string '!' and its bytes;
** a date its 8 bytes as a double; an integer its 4 bytes as a signed
** 32-bit integer (in process) or its 8 bytes as a 64-bit one (client); a
** real its 8 bytes as a double (in process) or its raw form (client); a
** null field, with GROUPNULLS on, the marker '~'. Every part but the
** boolean and the marker is escaped ('!', '\' and '~' get a '\' before
** them). A null field with GROUPNULLS off (an empty or blank string with
** BLANKISNULL on counts as null) gives the condition no key for the row.
** Tested by dts_rtc_test.cc and dts_rtccl_test.cc.
*/
#ifndef STEPPLUGINS_CLUSTER_RTC_STEP_H
#define STEPPLUGINS_CLUSTER_RTC_STEP_H

#include <stdint.h>

#include <string>
#include <vector>

#include "cluster_keys.h"

/* The parameters in declared order (index 0 is the field map). */
enum RtcParameter {
  RTC_P_CONDITIONS = 1, RTC_P_OUTPUTNAME, RTC_P_OUTCOLLAPSEDID, RTC_P_OUTMATCHCOND, RTC_P_MEMSIZE,
  RTC_P_BLANKISNULL, RTC_P_GROUPNULLS, RTC_P_STATEFILE, RTC_P_SAVEOLDSTATE, RTC_P_BACKUPNUMROWS,
  RTC_P_DONTCLUSTFLD, RTC_P_DELAYMEMALLOC,
  /* then the step's own: READONLY (13) in process; RECSPERTRANS (13) and
  ** RECONNDELAY (14) for the client */
  RTC_P_OWN,
};

/* The deprecation line of every run. */
#define RTC_DEPRECATED "Real-Time Cluster: DEPRECATED node may be removed in a future release."

class RtcStepBase : public StepPluginStep {
 public:
  int buildOutputs(int flags) override;
  void finishRun() override;
  bool estimateRowCount(unsigned long long* rows) override;
  int reservedValue() override { return 0; }
  void reservedHook() override {}

  /* The key of condition c for the current input row into key_: its
  ** length (0: no key), or -1 for an over-long key, reported with row (the
  ** 1-based number of the row). */
  long buildKey(int c, bool skipped, uint64_t row);

 protected:
  explicit RtcStepBase(const ClusterPartSizes& sizes, bool clientParts, const char* source)
      : sizes_(sizes), clientParts_(clientParts), source_(source) {}

  /* Declares the parameters up to DELAYMEMALLOC with their defaults. */
  bool declareCommon(PlugStep* host, int* maxParents, int* maxChildren);
  /* The settings every run reads first (deprecation line to STATEFILE). */
  bool prepareCommon();
  /* The text of a parameter ("" for null). */
  VqbString text(int index);
  VqbDatavar value(int index);
  /* Fills the output row: pass-through values through get, the cluster
  ** number, collapsed numbers (count of them through collapsed) and
  ** matched flags. */
  template <class PassThrough, class Collapsed, class Matched>
  void fillOutputs(PassThrough get, int32_t cluster, int32_t count, Collapsed collapsed, Matched matched) {
    int n = conds_.count();
    for (int k = 0; k < (int)pass_.size(); k++)
      if (k != clusterPos_) outputs_->items[k].value = get(k);
    outputs_->items[clusterPos_].value.setInt(cluster);
    if (wantCollapsed_)
      for (int k = 0; k < n - 1; k++) {
        VqbDatavar& v = outputs_->items[collapsedPos_ + k].value;
        if (k < count) v.setInt(collapsed(k));
        else v.setNull(STEP_TYPE_INTEGER);
      }
    if (wantMatched_)
      for (int k = 0; k < n; k++) outputs_->items[matchedPos_ + k].value.setBool(matched(k));
  }
  static void logInfoLine(void* self, const char* line);
  StepContext* context() { return host_ ? host_->getContext() : nullptr; }
  StepParent* parent();

  PlugStep* host_ = nullptr;
  ClusterConditions conds_;
  bool condsRead_ = false;
  std::vector<int> pass_; /* per field-map output, the input item it copies */
  int clusterPos_ = -1, collapsedPos_ = -1, matchedPos_ = -1;
  int skipField_ = -1;
  bool wantCollapsed_ = false, wantMatched_ = false, blankIsNull_ = true, groupNulls_ = false;
  int64_t memory_ = 0;
  int logLevel_ = 0;
  VqbString statePath_;
  int maxSize_ = 0; /* M */
  std::vector<unsigned char> key_;
  StepOutputItems* inputs_ = nullptr;
  StepOutputItems* outputs_ = nullptr;
  uint64_t rows_ = 0;

 private:
  const ClusterPartSizes sizes_;
  const bool clientParts_;
  const char* source_;
};

/* A value as a 64-bit integer; false when it is no number. */
bool rtcInteger(const VqbDatavar& v, int64_t* out);

#endif /* STEPPLUGINS_CLUSTER_RTC_STEP_H */

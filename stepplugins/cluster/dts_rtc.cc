/*
** The real-time cluster step ("REALTIMECLUSTER"): every row of its one
** parent gets its cluster number at once from a session of the real-time
** clustering library livecluster (platform/livecluster.h), in process.
** The session is opened at the start of the run (or at the first row with
** DELAYMEMALLOC) over the state file STATEFILE, which only the library
** touches, and ended at the end of the input, on a parent's read error,
** before a new run's session and at release. The backup argument is
** BACKUPNUMROWS in the host's run mode 1, else -3 (and the log level 0);
** READONLY makes it -2. Parameters, outputs and keys are shared with the
** client step (rtc_step.h). Tested by dts_rtc_test.cc.
*/
#include <stdio.h>

#include <new>

#include "clusplug_steps.h"
#include "livecluster.h"
#include "rtc_step.h"

namespace {

constexpr const char* kSource = "dts_rtc";
constexpr int kReadOnly = RTC_P_OWN; /* READONLY */

class DTS_RTC final : public RtcStepBase {
 public:
  DTS_RTC() : RtcStepBase(kRealTimeClusterParts, false, kSource) {}

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    session_ = 0;
    if (!declareCommon(host, maxParents, maxChildren)) return false;
    PlugParamSet* p = host->getParamDeclarer();
    if (!p->declareScalar("READONLY", STEP_TYPE_BOOLEAN)) return false;
    VqbDatavar v;
    v.setBool(false);
    p->setDefaultAt(kReadOnly, v);
    return true;
  }

  void release() override {
    endSession();
    delete this;
  }

  bool prepareRun() override {
    if (!prepareCommon()) return false;
    endSession();
    backup_ = 0;
    int64_t n = 0;
    if (rtcInteger(value(RTC_P_BACKUPNUMROWS), &n)) backup_ = (int)n;
    if (host_->getRunMode() != 1) backup_ = -3, logLevel_ = 0;
    if (clusterStrictFlag(value(kReadOnly))) backup_ = -2;
    if (!clusterLooseFlag(value(RTC_P_DELAYMEMALLOC)) && !openSession()) return false;
    try {
      key_.assign(2 * (size_t)maxSize_ + 1, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    outputs_ = host_->getOutputItems();
    rows_ = 0;
    return outputs_ != nullptr;
  }

  int nextRow(unsigned) override {
    int rc = host_->readRow(0);
    if (rc != 0) {
      endSession();
      return rc;
    }
    if (session_ == 0 && !openSession()) return 2;
    rows_++;
    bool skipped = skipField_ >= 0 && clusterStrictFlag(inputs_->items[skipField_].value);
    for (int c = 0; c < conds_.count(); c++) {
      long length = buildKey(c, skipped, rows_);
      if (length < 0) return 2;
      int code = rtc_add_item(session_, (int)length, length > 0 ? key_.data() : nullptr);
      if (code != RTC_OK) return libraryFailed("RTC: Failed to add condition, err:",
                                               "Real-Time Clustering error adding condition: ", code);
    }
    int32_t cluster = 0, count = 0;
    const int32_t *collapsed = nullptr, *matched = nullptr;
    int code = rtc_cluster_element(session_, &cluster, &collapsed, &count, &matched);
    if (code != RTC_OK) return libraryFailed("RTC: Failed to cluster row, err:", "Real-Time Clustering row error: ", code);
    fillOutputs([this](int k) { return inputs_->items[pass_[(size_t)k]].value; }, cluster, count,
                [collapsed](int k) { return collapsed[k]; }, [matched](int k) { return matched[k] != 0; });
    return 0;
  }

  bool getStatus(int* percent, VqbString* text) override {
    StepParent* p = parent();
    if (p == nullptr) return false;
    unsigned long long estimate = 0;
    if (p->estimateRowCount(&estimate) && estimate > 0) {
      if (percent) *percent = (int)(rows_ * 100 / estimate);
      return true;
    }
    int pc = 0;
    p->getStatus(&pc);
    if (percent) *percent = pc;
    if (text) *text = "Processing";
    return true;
  }

 private:
  bool openSession() {
    int code = rtc_initialize(conds_.count(), 2 * maxSize_, memory_, statePath_.c_str(), logLevel_,
                              (int)value(RTC_P_SAVEOLDSTATE).toInt64() != 0, backup_, &session_);
    if (code == RTC_OK) return true;
    session_ = 0;
    libraryFailed("RTC: Failed to initialize, err:", "Cluster init error: ", code);
    return false;
  }
  void endSession() {
    if (session_ != 0) rtc_shutdown(session_);
    session_ = 0;
  }
  int libraryFailed(const char* logText, const char* errorText, int code) {
    char line[256];
    snprintf(line, sizeof line, "%s %d", logText, code);
    logInfoLine(this, line);
    stepReportText(host_, "%s%s", errorText, rtc_get_error_string(code));
    return 2;
  }

  rtc_handle session_ = 0;
  int backup_ = 0;
};

}  // namespace

StepPluginStep* dts_rtc_create() { return new (std::nothrow) DTS_RTC(); }

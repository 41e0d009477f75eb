/*
** The real-time cluster client step ("REALTIMECLUSTERCLIENT"): the work of
** the real-time cluster step, done by the cluster server program clusterd
** through the files of rtc_exchange.h. Rows travel in batches of
** RECSPERTRANS (0 or below: the whole input as one batch): the step reads
** a batch, writes its keys to the input file, keeps the pass-through
** values in a data file of the datafile layer (only when the field map has
** outputs), waits for one result record per row and then hands the rows
** out one by one.
**
** The connection belongs to the step object, not to the run: a later run
** reuses it while N, M, the memory size, the state path, SAVEOLDSTATE and
** BACKUPNUMROWS stay as they were, and otherwise connects again after
** RECONNDELAY seconds. The step runs only in the host's run mode 1 (else
** message 562). A failure in the exchange ends the connection, so the
** next run connects afresh. Parameters, outputs and keys are shared with
** the in-process step (rtc_step.h). Tested by dts_rtccl_test.cc.
*/
#include <stdio.h>
#include <string.h>

#include <new>

#include "clusplug_steps.h"
#include "datafile.h"
#include "rtc_exchange.h"
#include "rtc_step.h"
#include "syscore.h"

namespace {

constexpr const char* kSource = "dts_rtccl";
constexpr int kRecsPerTrans = RTC_P_OWN;      /* RECSPERTRANS */
constexpr int kReconnDelay = RTC_P_OWN + 1;   /* RECONNDELAY */

/* What a change of settings is measured against. */
struct Previous {
  int conditions = -1, maxSize = -1, saveOld = -1, backup = 0;
  int64_t memory = -1;
  std::string statePath;
  bool operator==(const Previous& o) const {
    return conditions == o.conditions && maxSize == o.maxSize && saveOld == o.saveOld && backup == o.backup &&
           memory == o.memory && statePath == o.statePath;
  }
};

class DTS_RTCCL final : public RtcStepBase {
 public:
  DTS_RTCCL() : RtcStepBase(kClusterClientParts, true, kSource) {}

  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    releaseData();
    exchange_.release();
    if (!declareCommon(host, maxParents, maxChildren)) return false;
    exchange_.setHost(host);
    PlugParamSet* p = host->getParamDeclarer();
    if (!p->declareScalar("RECSPERTRANS", STEP_TYPE_INTEGER) || !p->declareScalar("RECONNDELAY", STEP_TYPE_INTEGER))
      return false;
    VqbDatavar v;
    v.setInt(10000);
    p->setDefaultAt(kRecsPerTrans, v);
    v.setInt(3);
    p->setDefaultAt(kReconnDelay, v);
    return true;
  }

  void release() override {
    releaseData();
    exchange_.release();
    delete this;
  }

  bool prepareRun() override {
    if (!prepareCommon()) return false;
    int64_t n = 0;
    batchSize_ = rtcInteger(value(kRecsPerTrans), &n) ? (int)n : 0;
    if (host_->getRunMode() != 1) {
      CLUSTER_REPORT(host_, kSource, 562);
      return false;
    }
    int backup = rtcInteger(value(RTC_P_BACKUPNUMROWS), &n) ? (int)n : 0;
    try {
      key_.assign(2 * (size_t)maxSize_ + 1, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    StepContext* c = context();
    VqbString temp = c ? c->getOption("BASE/TEMP", "") : VqbString("");
    if (temp.isNull() || temp.isEmpty()) {
      CLUSTER_REPORT(host_, kSource, 423);
      return false;
    }
    releaseData();
    if (!pass_.empty()) {
      VqbString error;
      manager_ = vqDatafileManagerCreate(temp.c_str(), &error);
      if (manager_ == nullptr) {
        logInfoLine(this, "CLUSTER: Failed to initialize DataFile manager");
        stepReportText(host_, "Failed to initialize DataFile manager %s", error.c_str());
        return false;
      }
      bool defined = manager_->setFieldCount((int)pass_.size());
      for (size_t k = 0; defined && k < pass_.size(); k++) {
        const StepOutputItem& in = inputs_->items[pass_[k]];
        defined = manager_->defineField((int)k, in.type, in.maxBytes);
      }
      if (!defined) {
        logInfoLine(this, "CLUSTER: Failed to prepCreate DataFile manager");
        stepReportText(host_, "Failed to create DataFile %s", manager_->errorText());
        return false;
      }
      if (!newDataFile()) return false;
    }
    outputs_ = host_->getOutputItems();
    if (outputs_ == nullptr) return false;
    rowsRead_ = 0, rows_ = 0, inBatch_ = 0;
    pending_ = false, writingOut_ = false, ended_ = false, readingIn_ = true;

    char self[4096];
    if (np_proc_self_path(self, sizeof self) != 0 || self[0] == '\0') {
      CLUSTER_REPORT(host_, kSource, 563);
      return false;
    }
    std::string program(self);
    program = program.substr(0, program.rfind('/') + 1) + "clusterd";
    np_fio_statbuf st;
    int rc = np_fio_stat(program.c_str(), &st);
    if (rc != NP_FIO_OK) {
      char line[4200];
      snprintf(line, sizeof line, "failed to stat clusterd.exe file with err: %d", rc);
      logInfoLine(this, line);
      stepReportText(host_, "Failed to find RTC server executable file: %s", program.c_str());
      return false;
    }
    Previous now;
    now.conditions = conds_.count(), now.maxSize = maxSize_, now.memory = memory_;
    now.statePath = statePath_.str(), now.saveOld = (int)value(RTC_P_SAVEOLDSTATE).toInt64() != 0;
    now.backup = backup;
    if (exchange_.connected() && !(now == previous_))
      exchange_.disconnectForChange(rtcInteger(value(kReconnDelay), &n) ? (int)n : 0);
    previous_ = now;
    exchange_.setStatePath(statePath_.c_str());
    exchange_.setServerProgram(program);
    settings_ = {now.conditions, 2 * maxSize_, (uint64_t)memory_, logLevel_, now.saveOld, backup};
    delayed_ = clusterLooseFlag(value(RTC_P_DELAYMEMALLOC));
    if (!delayed_ && !exchange_.connectToServer(settings_)) return false;
    return true;
  }

  int nextRow(unsigned) override {
    if (!pending_) {
      if (ended_) return 1;
      inBatch_ = 0;
      int rc = writeBatch();
      if (rc == 2) return errorPath();
      if (rc == 1) {
        ended_ = true;
        if (inBatch_ == 0) return 1;
      }
      if (!exchange_.waitForResults(conds_.count(), (uint64_t)inBatch_)) return errorPath();
      pending_ = true, positioned_ = false, readingIn_ = false, writingOut_ = true;
    }
    RtcResult result;
    if (!exchange_.readResult(&result)) return errorPath();
    if (data_ != nullptr) {
      int rc = VQ_DATAFILE_OK;
      if (!positioned_) {
        if (reader_ == nullptr) reader_ = manager_->openReader(data_);
        rc = reader_ ? reader_->read(0) : -1;
        if (rc != VQ_DATAFILE_OK) return dataFailed("CLUSTER: Failed to seek to 0 in DataFile", rc,
                                                    "Failed to rewind data file.");
        positioned_ = true;
      } else if ((rc = reader_->next(nullptr)) != VQ_DATAFILE_OK) {
        return dataFailed("CLUSTER: Failed to get_next in DataFile", rc, "Failed to read from data file.");
      }
    }
    int n = conds_.count();
    fillOutputs([this](int k) { return *reader_->fieldValue(k); }, result.cluster, result.count,
                [&result](int k) { return result.collapsed(k); }, [&result, n](int k) { return result.matched(n, k); });
    if (--inBatch_ == 0) {
      if (!exchange_.finishResults()) return errorPath();
      pending_ = false, writingOut_ = false;
    }
    rows_++;
    return 0;
  }

  bool getStatus(int* percent, VqbString* text) override {
    StepParent* p = parent();
    if (p == nullptr) return false;
    int pc = 0;
    p->getStatus(&pc);
    if (percent) *percent = pc;
    if (text) *text = readingIn_ ? "Reading rows in" : writingOut_ ? "Writing rows out" : "Waiting for results";
    return true;
  }

 private:
  /* A batch: 0 full, 1 the input ended, 2 an error (reported). */
  int writeBatch() {
    readingIn_ = true, writingOut_ = false;
    if (data_ != nullptr && !newDataFile()) return 2;
    bool haveRow = false;
    if (!exchange_.connected()) {
      /* The connection waits for the first row. */
      int rc = host_->readRow(0);
      if (rc != 0) return rc;
      if (!exchange_.connectToServer(settings_)) return 2;
      haveRow = true;
    }
    if (!exchange_.beginBatch(conds_.count(), 2 * maxSize_)) return 2;
    for (;;) {
      if (!haveRow) {
        int rc = host_->readRow(0);
        if (rc == 1) return exchange_.endBatch() ? 1 : 2;
        if (rc != 0) {
          exchange_.abortBatch();
          return 2;
        }
      }
      haveRow = false;
      bool skipped = skipField_ >= 0 && clusterStrictFlag(inputs_->items[skipField_].value);
      for (int c = 0; c < conds_.count(); c++) {
        long length = buildKey(c, skipped, rowsRead_ + 1);
        if (length < 0 || !exchange_.writeKey(key_.data(), (uint32_t)length)) {
          exchange_.abortBatch();
          return 2;
        }
      }
      if (data_ != nullptr) {
        for (size_t k = 0; k < pass_.size(); k++) *data_->fieldValue((int)k) = inputs_->items[pass_[k]].value;
        int rc = data_->append(nullptr);
        if (rc != VQ_DATAFILE_OK) {
          char line[256];
          snprintf(line, sizeof line, "CLUSTER: Failed to write to DataFile %d", rc);
          logInfoLine(this, line);
          stepReportText(host_, "Failed to write to file, check available disk space. %s", data_->errorText());
          exchange_.abortBatch();
          return 2;
        }
      }
      rowsRead_++;
      if (++inBatch_ == batchSize_) return exchange_.endBatch() ? 0 : 2;
    }
  }

  /* A new, empty data file for the next batch. */
  bool newDataFile() {
    if (reader_) reader_->release();
    if (data_) data_->release();
    reader_ = nullptr;
    data_ = manager_->create(0xC0000000u);
    if (data_ != nullptr) return true;
    char line[256];
    snprintf(line, sizeof line, "failed to clear datafile with err: %d", -1);
    logInfoLine(this, line);
    stepReportText(host_, "Failed to clear data file %s", manager_->errorText());
    return false;
  }

  void releaseData() {
    if (reader_) reader_->release();
    if (data_) data_->release();
    if (manager_) manager_->release();
    reader_ = nullptr, data_ = nullptr, manager_ = nullptr;
  }

  int dataFailed(const char* logText, int code, const char* errorText) {
    char line[256];
    snprintf(line, sizeof line, "%s %d", logText, code);
    logInfoLine(this, line);
    stepReportText(host_, "%s %s", errorText, reader_ ? reader_->errorText() : manager_->errorText());
    return errorPath();
  }

  int errorPath() {
    exchange_.afterFailure();
    pending_ = false, writingOut_ = false;
    return 2;
  }

  RtcExchange exchange_;
  RtcServerSettings settings_ = {};
  Previous previous_;
  VqDatafileManager* manager_ = nullptr;
  VqDatafile* data_ = nullptr;
  VqDatafile* reader_ = nullptr;
  int batchSize_ = 10000;
  int inBatch_ = 0;
  uint64_t rowsRead_ = 0;
  bool delayed_ = false, pending_ = false, positioned_ = false, ended_ = false;
  bool readingIn_ = false, writingOut_ = false;
};

}  // namespace

StepPluginStep* dts_rtccl_create() { return new (std::nothrow) DTS_RTCCL(); }

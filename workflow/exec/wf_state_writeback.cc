/*
** The write-back of a state file's log. A state file is in WAL mode with
** synchronous NORMAL (wf_state.cc), so that a commit of a run's step costs
** a write and no sync; the syncs are paid when the log is written back
** into the database, and a run that waited for them would stop at every
** few hundred steps. So a thread of the state's own writes the log back
** beside the writer, on a connection of its own, once the writer has
** committed enough transactions (WorkFlowState::committed, called by
** every commit of wf_state_batch.cc under the state lock). It only ever
** makes a passive checkpoint: it never waits for the writer nor blocks
** it, and what it leaves undone the writer's own checkpoint does. The
** state stops it before its database closes (the destructor and remove
** in wf_state.cc), so that the writer's connection is always the last one
** and takes the log with it.
**
** Tested by wf_state_test.cc.
*/
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sqlitewrap.h"
#include "wf_state.h"

/* The write-back of one state file: its thread and connection, made at
** the first write-back that is due and stopped with the object. The
** writer's own checkpoint (every 4096 pages) then finds the log mostly
** written back and synced. */
class WfsLogWriteBack {
 public:
  explicit WfsLogWriteBack(const std::string& path) : path_(path) {}
  ~WfsLogWriteBack() { stop(); }
  WfsLogWriteBack(const WfsLogWriteBack&) = delete;
  WfsLogWriteBack& operator=(const WfsLogWriteBack&) = delete;

  /* A transaction was committed (the state lock is held). */
  void committed() {
    if (++commits_ % k_commits_per_write_back != 0) return;
    std::lock_guard<std::mutex> hold(mutex_);
    if (!started_) {
      started_ = true;
      try {
        thread_ = std::thread([this] { run(); });
      } catch (...) {
        return; /* without a thread the writer writes its log back itself */
      }
    }
    due_ = true;
    wake_.notify_one();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  /* About three pages a transaction: a write-back every 768 pages or so. */
  static const int k_commits_per_write_back = 256;

  void run() {
    VqbString error;
    SqlwDatabase* db = openSqliteDatabase(path_.c_str(), &error);
    if (db == nullptr) return;
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return due_ || stopping_; });
      if (stopping_) break;
      due_ = false;
      hold.unlock();
      /* PASSIVE neither waits for nor blocks the writer; a failure leaves
      ** the log to the writer's own checkpoint */
      db->execute("PRAGMA wal_checkpoint(PASSIVE)");
      hold.lock();
    }
    hold.unlock();
    db->close(false);
  }

  std::string path_;
  int commits_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false, due_ = false, stopping_ = false;
  std::thread thread_;
};

void WorkFlowState::committed() {
  if (path.isNull()) return;
  if (!writeBack) writeBack.reset(new WfsLogWriteBack(path.str()));
  writeBack->committed();
}

void WorkFlowState::stopWriteBack() { writeBack.reset(); }

void WfsLogWriteBackEnd::operator()(WfsLogWriteBack* writeBack) const { delete writeBack; }

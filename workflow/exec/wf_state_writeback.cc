/*
** The write-back of a state file's log. A state file is in WAL mode with
** synchronous NORMAL (wf_state.cc), so that a commit of a run's step costs
** a write and no sync; the syncs are paid when the log is written back
** into the database, and a run that waited for them would stop at every
** few hundred steps. So a thread of the state's own writes the log back
** beside the writer, on a connection of its own, once the writer has
** committed enough transactions (WorkFlowState::committed, called by
** every commit of wf_state_batch.cc under the state lock). It only ever
** makes a passive checkpoint: it never waits for the writer, which waits
** for it only as the bounds below say, and what it leaves undone the
** writer's own checkpoint does.
**
** Bounds. The log starts again from its head only after a checkpoint
** that wrote all of it back, which beside a writer that goes on only the
** writer's own can do: it runs between two of its transactions, while the
** write-back always finds a newer commit. And the writer's own is refused
** while the write-back's runs, so the log grows at the writer's pace for
** as long as a write-back takes (its syncs, on a busy disk, may take
** seconds). Two rules keep it near the size of the writer's checkpoint
** (WFS_LOG_CHECKPOINT_PAGES): once a write-back finds the log at that size
** it lets the next one due go, so that the writer's checkpoint at its next
** commit starts the log again; and the writer waits for a write-back that
** has run for k_commits_waited of its commits, paying the syncs as it
** would without a write-back.
**
** The state stops the write-back before its database closes (the
** destructor and remove in wf_state.cc), so that the writer's connection
** is always the last one and takes the log with it.
**
** Tested by wf_state_test.cc.
*/
#include <atomic>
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

  /* A transaction was committed (the state lock is held). A write-back
  ** that has run for k_commits_waited commits is waited for: the log
  ** grows while it runs, since the writer's own checkpoint is refused. */
  void committed() {
    ++commits_;
    int from = runningFrom_.load();
    if (from >= 0 && commits_ - from >= k_commits_waited) {
      std::unique_lock<std::mutex> hold(mutex_);
      done_.wait(hold, [this] { return runningFrom_.load() < 0 || stopping_; });
    }
    if (commits_ % k_commits_per_write_back != 0) return;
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
    dueAt_ = commits_;
    wake_.notify_one();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
      wake_.notify_one();
      done_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  /* About three pages a transaction: a write-back every 768 pages or so,
  ** and one is waited for once it has let some 1500 pages more come. */
  static const int k_commits_per_write_back = 256;
  static const int k_commits_waited = 512;

  void run() {
    VqbString error;
    SqlwDatabase* db = openSqliteDatabase(path_.c_str(), &error);
    if (db == nullptr) return;
    int logPages = 0; /* the size of the log at the last write-back */
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return due_ || stopping_; });
      if (stopping_) break;
      due_ = false;
      if (logPages >= WFS_LOG_CHECKPOINT_PAGES) {
        logPages = 0; /* this one goes to the writer's checkpoint */
        continue;
      }
      runningFrom_ = dueAt_;
      hold.unlock();
      logPages = checkpoint(db);
      hold.lock();
      runningFrom_ = -1;
      done_.notify_all();
    }
    hold.unlock();
    db->close(false);
  }

  /* Writes back what the log holds that no reader needs. PASSIVE neither
  ** waits for nor blocks the writer; a failure leaves the log to the
  ** writer's own checkpoint. The size of the log in pages, 0 when the
  ** checkpoint failed. */
  static int checkpoint(SqlwDatabase* db) {
    int64_t rows = 0;
    SqlwCursor* result = db->queryAll("PRAGMA wal_checkpoint(PASSIVE)", &rows);
    if (result == nullptr) return 0;
    /* one row: busy, the pages of the log, the pages written back */
    int pages = result->next() == SQLW_ROW ? (int)result->int64(1) : 0;
    result->release();
    return pages < 0 ? 0 : pages;
  }

  std::string path_;
  int commits_ = 0;          /* the writer's, under the state lock */
  int dueAt_ = 0;            /* commits_ when the last write-back was due */
  std::atomic<int> runningFrom_{-1}; /* dueAt_ of the write-back running, or -1 */
  std::mutex mutex_;
  std::condition_variable wake_, done_;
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

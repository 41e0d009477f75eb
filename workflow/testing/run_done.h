/*
** The completion callback of a workflow run that a test or a benchmark
** waits on: it keeps the outcome and the text, and wakes the waiter.
*/
#ifndef WORKFLOW_TESTING_RUN_DONE_H
#define WORKFLOW_TESTING_RUN_DONE_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "flowrun.h"

/* The completion of a run. */
class RunDone final : public WEExecCompleteCB {
 public:
  bool onComplete(bool ok, const VqbString& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    ended = true, success = ok, message = text.str();
    woken_.notify_all();
    return true;
  }
  /* Waits at most 30 s; false when the run did not end. */
  bool wait() {
    std::unique_lock<std::mutex> hold(lock_);
    return woken_.wait_for(hold, std::chrono::seconds(30), [&] { return ended; });
  }
  bool ended = false, success = false;
  std::string message;

 private:
  std::mutex lock_;
  std::condition_variable woken_;
};

#endif /* WORKFLOW_TESTING_RUN_DONE_H */

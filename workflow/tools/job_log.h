/*
** The job log of a run in the runner, for both kinds of job: the runner's
** own jobs write their lines through line(), and the workflow engine's
** loggers hand theirs, made and escaped by the platform logger, to write()
** (the logger's sink while a workflow job is loaded). Each line is written
** through at once. The file holds at most its bound of bytes (the pool
** option LOG_MAX_SIZE; 64 MiB without it, 0 for no bound): the line that
** would pass it is replaced by a last line that says the log was cut, and
** every later line is dropped, so that a run that logs without end cannot
** fill the disk. Tested by vqwfproc_test.cc.
*/
#ifndef WORKFLOW_TOOLS_JOB_LOG_H
#define WORKFLOW_TOOLS_JOB_LOG_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "logcore.h"

/* The bound of a job log without an option LOG_MAX_SIZE, as the server's
** own log before it turns over. */
constexpr long long k_job_log_max_size = 64LL << 20;

/* The bound an option LOG_MAX_SIZE gives: its number, the default when it
** is empty, no bound (0) for 0 or less. */
inline long long job_log_bound(const std::string& option) {
  if (option.empty()) return k_job_log_max_size;
  long long n = atoll(option.c_str());
  return n > 0 ? n : 0;
}

class job_log {
 public:
  job_log() = default;
  job_log(std::string path, long long max_size) { open(std::move(path), max_size); }
  ~job_log() { close(); }
  job_log(const job_log&) = delete;
  job_log& operator=(const job_log&) = delete;

  /* From now on lines go to path (none: nowhere), bounded by max_size; the
  ** file is opened at its first line. */
  void open(std::string path, long long max_size) {
    std::lock_guard<std::mutex> hold(mutex_);
    close_locked();
    path_ = std::move(path);
    max_size_ = max_size;
    cut_ = false;
  }
  /* text as one line, its control characters escaped. */
  void line(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    vq_log_escape_into(&out, text.data(), text.size());
    out += '\n';
    write(out.data(), out.size());
  }
  /* One made line, with its '\n'. */
  void write(const char* made, size_t size) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (path_.empty() || cut_) return;
    if (file_ == nullptr) {
      if ((file_ = fopen(path_.c_str(), "a")) == nullptr) return;
      struct stat st;
      size_ = fstat(fileno(file_), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    }
    std::string cut;
    if (max_size_ > 0 && size_ + static_cast<long long>(size) > max_size_) {
      cut_ = true;
      cut = "[the job log was cut here: it reached its limit of " + std::to_string(max_size_) +
            " bytes (LOG_MAX_SIZE)]\n";
      made = cut.data();
      size = cut.size();
    }
    fwrite(made, 1, size, file_);
    fflush(file_);
    size_ += static_cast<long long>(size);
  }
  void close() {
    std::lock_guard<std::mutex> hold(mutex_);
    close_locked();
  }
  /* A platform logger sink (vq_log_set_sink) writing to the job log data. */
  static void sink(void* data, const char* line, size_t size) { static_cast<job_log*>(data)->write(line, size); }

 private:
  void close_locked() {
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
  }
  std::mutex mutex_;
  std::string path_;
  long long max_size_ = k_job_log_max_size;
  FILE* file_ = nullptr;
  long long size_ = 0; /* bytes in the file */
  bool cut_ = false;
};

#endif /* WORKFLOW_TOOLS_JOB_LOG_H */

/*
** Helpers of the Java bridge's tests: a message sink that keeps what it
** gets, settings for the real Java side or the stand-in (fakejava.cc),
** the bridge's log lines (every test binary logs to a file of its own at
** level 1) and waits on processes.
*/
#ifndef JAVABRIDGE_TESTING_VQJNI_TESTING_H
#define JAVABRIDGE_TESTING_VQJNI_TESTING_H

#include <string>
#include <utility>
#include <vector>

#include "vqjni_internal.h"

namespace vqjnitest {

/* A sink that keeps every message with its level. */
struct Sink : vqjniMessageSink {
  std::vector<std::pair<unsigned, std::string>> messages;
  Sink();
  /* True when a message at level contains text. */
  bool has(unsigned level, const std::string& text) const;
  std::string all() const;
};

/* vqjniStartup, with the bridge's lines logged to this binary's log file
** at level 1. */
int startup();

/* Settings that start the real Java side from the build's jars. */
vqjniVMSettings java_settings();
/* Settings that start the stand-in Java side with mode (VQJNI_FAKE_MODE)
** and a fresh report file (report_path()). */
vqjniVMSettings fake_settings(const std::string& mode);
/* The stand-in's report file and its lines. */
std::string report_path();
std::vector<std::string> report_lines();

/* The bridge's log lines so far that contain text. */
std::vector<std::string> log_lines(const std::string& text);
/* The process id of the last "Launching command" of this test binary, from
** the stand-in's report ("start PID"), or 0. */
int last_started_pid();
/* True when no process pid exists (waits at most 10 s). */
bool process_gone(int pid);
/* A new empty directory under the temporary directory. */
std::string temp_dir();

}  // namespace vqjnitest

#endif /* JAVABRIDGE_TESTING_VQJNI_TESTING_H */

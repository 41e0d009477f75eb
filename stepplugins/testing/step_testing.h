/*
** What the step tests share: the plug-ins opened through the real host,
** parent tables written as CSV text, list parameters written as rows of
** texts, and the catalogue text a failure must show. The tests reach the
** plug-ins only through the declarations of platform/stepengine.h, as an
** outside host does.
*/
#ifndef STEPPLUGINS_TESTING_STEP_TESTING_H
#define STEPPLUGINS_TESTING_STEP_TESTING_H

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseclass.h"
#include "stepengine.h"
#include "tempdir_testing.h"

namespace steptest {

/* The plug-in at path, opened through its entry export (a test failure
** when it does not open). */
inline std::unique_ptr<StepPluginLibrary> open_plugin(const char* path) {
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(path, &error));
  EXPECT_TRUE(lib) << error;
  return lib;
}

/* A parent table from CSV text with a typed header. */
inline StepTable csv(const std::string& text) {
  StepTable table;
  std::string error;
  EXPECT_TRUE(stepReadCsv(text.data(), text.size(), &table, &error)) << error;
  return table;
}

/* A parent that streams from CSV text, as a file parent of vqsteprun
** does (a test failure when its header does not read). */
inline std::unique_ptr<StepRowSource> csv_source(const std::string& text) {
  std::unique_ptr<StepCsvSource> source(new StepCsvSource());
  std::string error;
  EXPECT_TRUE(source->openText(text, &error)) << error;
  return source;
}

/* What a run with its output written as CSV gave. */
struct CsvRun {
  std::string text; /* the header and the rows */
  int rc = -1;      /* StepHost::run's answer */
  uint64_t asText = 0; /* rows the step gave as CSV text (raw rows) */
};

/* Runs step through host, set up by the caller, writing its output as
** vqsteprun does, with the raw rows offered or not. */
inline CsvRun run_csv(StepHost& host, StepPluginStep* step, bool raw, int flags = 2) {
  CsvRun r;
  StepCsvWriter writer(&r.text);
  host.setCsvOutput(&writer);
  host.setRawRows(raw);
  r.rc = host.run(step, flags);
  if (host.outputItems()) writer.header(*host.outputItems());
  writer.finish(false);
  r.asText = host.rowsDeliveredAsText();
  host.setCsvOutput(nullptr);
  return r;
}

/* A text value; "<null>" gives null. */
inline VqbDatavar text(const char* t) {
  VqbDatavar v;
  if (std::string(t) != "<null>") v.assign(t);
  return v;
}

/* List rows from rows of texts. */
inline std::vector<std::vector<VqbDatavar>> rows(const std::vector<std::vector<const char*>>& texts) {
  std::vector<std::vector<VqbDatavar>> out;
  for (const auto& r : texts) {
    std::vector<VqbDatavar> row;
    for (const char* t : r) row.push_back(text(t));
    out.push_back(row);
  }
  return out;
}

/* The text of a value as the tests compare it: "<null>" for null. */
inline std::string shown(const VqbDatavar& v) { return v.isNull() ? "<null>" : stepValueText(v); }

/* The catalogue's message number of component with the arguments. */
template <class... A>
std::string catalogue(const char* component, int number, const A&... args) {
  return vqb_get_message(component, number, "test", 0, args...).str();
}

/* The catalogue's message number of component refusing field name: the
** text without its full stop, then ' (field "NAME").'. */
inline std::string catalogue_field(const char* component, int number, const char* field) {
  std::string text = catalogue(component, number);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + " (field \"" + field + "\").";
}

/* The output rows of a host, each as its values' texts. */
inline std::vector<std::vector<std::string>> output(const StepHost& host) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : host.rows()) {
    std::vector<std::string> row;
    for (const auto& v : r) row.push_back(shown(v));
    out.push_back(row);
  }
  return out;
}

/* The dynamic symbols a shared library defines (nm -D). */
inline std::set<std::string> exported_names(const char* path) {
  std::set<std::string> names;
  std::string command = std::string("nm -D --defined-only '") + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name) names.insert(name.substr(0, name.find('@')));
  }
  EXPECT_EQ(pclose(pipe), 0);
  return names;
}

/* What a program run by run_program did. */
struct ProgramRun {
  int status = -1;      /* the exit status; -1 when it did not exit */
  std::string out, err; /* its standard output and error */
  long maxKiB = 0;      /* its peak resident memory, as last seen */
};

/* Runs argv (argv[0] a path) with its standard output and error captured
** in files of folder and env added to the environment; waits for it. */
inline ProgramRun run_program(const std::vector<std::string>& argv, const std::string& folder,
                              const std::vector<std::string>& env = {}) {
  ProgramRun run;
  std::string out = folder + "/.run.out", err = folder + "/.run.err";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    for (const std::string& v : env) putenv(strdup(v.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  /* The child's peak resident memory as its own memory map counts it
  ** (VmHWM), read while it runs: a forked child's rusage would count this
  ** process's memory from before the exec. */
  int status = 0;
  std::string proc = "/proc/" + std::to_string(pid) + "/status";
  std::string name = argv[0].substr(argv[0].rfind('/') + 1).substr(0, 15);
  while (pid > 0) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (done < 0) break;
    /* Only once the program runs: before the exec the child is a copy of
    ** this process. */
    std::ifstream in(proc);
    bool ours = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Name:", 0) == 0) ours = line.find(name) != std::string::npos;
      if (ours && line.rfind("VmHWM:", 0) == 0) run.maxKiB = std::max(run.maxKiB, atol(line.c_str() + 6));
    }
    usleep(2000);
  }
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  run.out = slurp(out);
  run.err = slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return run;
}

/* A temporary folder of the test, removed with everything in it. */
class TempDir : public vqtest::TempDir {
 public:
  explicit TempDir(const char* prefix = "steptest") : vqtest::TempDir(prefix) {}
  /* The plain files in it. */
  size_t files() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

}  // namespace steptest

#endif /* STEPPLUGINS_TESTING_STEP_TESTING_H */

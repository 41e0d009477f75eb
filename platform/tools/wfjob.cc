/*
** Reader of the runner's job files (wfjob.h). Tested by jobproc_test.cc and
** fuzzed by fuzz/fuzz_wfjob.cc.
*/
#include "wfjob.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* A whole decimal number in [lo, hi]. */
bool read_number(const std::string& text, long lo, long hi, int* out) {
  if (text.empty() || text.size() > 9) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); k++)
    if (text[k] < '0' || text[k] > '9') return false;
  long v = strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = (int)v;
  return true;
}

/* A file name of the state directory itself: no directories, no "." or "..". */
bool valid_relative_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

std::unique_ptr<wf_job> wf_job_parse(const std::string& text, std::string* err) {
  auto job = std::make_unique<wf_job>();
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    *err = "line " + std::to_string(line_no) + ": " + why;
    return nullptr;
  };
  while (pos < text.size() || line_no == 0) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    line_no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) return fail("the line holds a zero byte");
    if (line_no == 1) {
      if (line != "#vqwfproc") return fail("a job file begins with the line #vqwfproc");
      continue;
    }
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    std::string rest;
    if (sp != std::string::npos) {
      size_t r = line.find_first_not_of(" \t", sp);
      if (r != std::string::npos) rest = line.substr(r);
    }
    wf_step step{};
    if (word == "description") {
      step.kind = WF_DESCRIPTION;
      step.text = rest;
    } else if (word == "input") {
      if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
        return fail("input needs one name");
      step.kind = WF_INPUT;
      step.name = rest;
    } else if (word == "output") {
      size_t eq = rest.find('=');
      if (eq == std::string::npos) return fail("output needs '<name> = <text>'");
      std::string name = rest.substr(0, eq);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      if (name.empty() || name.find_first_of(" \t") != std::string::npos)
        return fail("output needs one name");
      size_t v = rest.find_first_not_of(" \t", eq + 1);
      step.kind = WF_OUTPUT;
      step.name = name;
      step.text = v == std::string::npos ? "" : rest.substr(v);
    } else if (word == "log") {
      step.kind = WF_LOG;
      step.text = rest;
    } else if (word == "sleep") {
      if (!read_number(rest, 0, 3600000, &step.number)) return fail("sleep needs milliseconds (0 to 3600000)");
      step.kind = WF_SLEEP;
    } else if (word == "fail") {
      step.kind = WF_FAIL;
      step.text = rest.empty() ? "the job failed" : rest;
    } else if (word == "crash" && rest.empty()) {
      step.kind = WF_CRASH;
    } else if (word == "exit") {
      if (!read_number(rest, 0, 255, &step.number)) return fail("exit needs a code (0 to 255)");
      step.kind = WF_EXIT;
    } else if (word == "log_settings" && rest.empty()) {
      step.kind = WF_LOG_SETTINGS;
    } else if (word == "ignore_cancel" && rest.empty()) {
      step.kind = WF_IGNORE_CANCEL;
    } else if (word == "write_file") {
      size_t s2 = rest.find_first_of(" \t");
      step.name = rest.substr(0, s2);
      if (!valid_relative_name(step.name)) return fail("write_file needs a plain file name");
      size_t v = s2 == std::string::npos ? s2 : rest.find_first_not_of(" \t", s2);
      step.text = v == std::string::npos ? "" : rest.substr(v);
      step.kind = WF_WRITE_FILE;
    } else {
      return fail("unknown directive '" + word.substr(0, 64) + "'");
    }
    job->steps.push_back(std::move(step));
  }
  return job;
}

std::unique_ptr<wf_job> wf_job_read_file(const std::string& path, std::string* err) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *err = "cannot open job file " + path + ": " + strerror(errno);
    return nullptr;
  }
  std::string text;
  char buf[65536];
  size_t n, total = 0;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    total += n;
    if (text.size() < (16u << 20)) text.append(buf, n);
  }
  fclose(f);
  if (text.compare(0, 9, "#vqwfproc") != 0 || (text.size() > 9 && text[9] != '\n' && text[9] != '\r')) {
    auto job = std::make_unique<wf_job>();
    job->workflow = true;
    job->size = total;
    wf_step step{};
    step.kind = WF_LOG;
    step.text = "workflow job of " + std::to_string(total) + " bytes";
    job->steps.push_back(step);
    return job;
  }
  std::string why;
  std::unique_ptr<wf_job> job = wf_job_parse(text, &why);
  if (job == nullptr) *err = "job file " + path + ", " + why;
  return job;
}

bool wf_job_has_input(const wf_job& job, const std::string& name) {
  if (job.workflow) return true;
  for (const wf_step& s : job.steps)
    if (s.kind == WF_INPUT && s.name == name) return true;
  return false;
}

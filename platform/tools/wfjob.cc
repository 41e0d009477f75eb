/*
** Reader of the runner's job files (wfjob.h). Tested by platform/flow/jobs/jobproc_test.cc and
** fuzzed by fuzz/fuzz_wfjob.cc.
*/
#include "wfjob.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {


/* A whole decimal number in [lo, hi]. */
bool read_number(const std::string& text, long lo, long hi, int* out) {
  // Nine characters at most, sign included, so strtol cannot overflow and the result fits an int.
  // The widest bounds used here, -99999999 with nine characters and 99999999 with eight, still
  // pass.
  if (text.empty() || text.size() > 9) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  // A minus sign alone has no digits; without this check it would be read as 0.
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

/* Reads the columns "<name>:<type>:<length>" of a table directive, blank
** separated; false with the reason in *why. */
bool read_columns(const std::string& text, std::vector<wf_column>* out, std::string* why) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \t", start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    pos = end == std::string::npos ? text.size() : end;
    size_t c1 = word.find(':');
    // With "id:1:10" the colons are at 2 and 4, giving the name "id", type 1 and length 10. A
    // missing first colon carries npos over to c2, so one test below covers both. A third colon
    // lands in the length and fails as a number.
    size_t c2 = c1 == std::string::npos ? c1 : word.find(':', c1 + 1);
    wf_column col;
    if (c2 == std::string::npos || c1 == 0) {
      *why = "a column is written <name>:<type>:<length>";
      return false;
    }
    col.name = word.substr(0, c1);
    if (!read_number(word.substr(c1 + 1, c2 - c1 - 1), -99999999, 99999999, &col.type) ||
        !read_number(word.substr(c2 + 1), -1, 99999999, &col.length)) {
      *why = "a column's type and length are numbers";
      return false;
    }
    out->push_back(std::move(col));
  }
  return true;
}

}  // namespace

std::unique_ptr<wf_job> wf_job_parse(const std::string& text, std::string* err) {
  // The job is released when a line fails, so the caller gets either a complete job or null with
  // the line number in *err.
  auto job = std::make_unique<wf_job>();
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    *err = "line " + std::to_string(line_no) + ": " + why;
    return nullptr;
  };
  // The second condition makes an empty text go through once, so it fails for its missing first
  // line instead of giving an empty job.
  while (pos < text.size() || line_no == 0) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    line_no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) return fail("the line holds a zero byte");
    if (line_no == 1) {
      // The match is exact, so even a trailing blank refuses the file; from the second line on, a
      // leading # marks a comment.
      if (line != "#vqwfproc") return fail("a job file begins with the line #vqwfproc");
      continue;
    }
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Leading blanks go but trailing ones stay. They are kept in the text of log or description,
    // while "input x " and "sleep 5 " are refused for them.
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
    } else if (word == "input_table" || word == "output_table") {
      size_t s2 = rest.find_first_of(" \t");
      step.name = rest.substr(0, s2);
      if (step.name.empty()) return fail(word + " needs a name");
      std::string why;
      if (s2 != std::string::npos && !read_columns(rest.substr(s2), &step.columns, &why)) return fail(why);
      step.kind = word == "input_table" ? WF_INPUT_TABLE : WF_OUTPUT_TABLE;
    } else if (word == "output") {
      // The first equals sign divides: "total = a=b" has it at 6, gives the name "total" once the
      // blank is trimmed, and the text "a=b" from index 8. Nothing after the sign gives an empty
      // text.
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
      // The condition on rest sends "crash now" to the unknown-directive error, as it does for the
      // other directives without arguments.
      step.kind = WF_CRASH;
    } else if (word == "exit") {
      if (!read_number(rest, 0, 255, &step.number)) return fail("exit needs a code (0 to 255)");
      step.kind = WF_EXIT;
    } else if (word == "log_settings" && rest.empty()) {
      step.kind = WF_LOG_SETTINGS;
    } else if (word == "ignore_cancel" && rest.empty()) {
      step.kind = WF_IGNORE_CANCEL;
    } else if (word == "copy_table" || word == "upper_table") {
      /* <input table> <output table>: the output gets the input's rows, its
      ** columns by position, upper-cased (ASCII) for upper_table */
      size_t s2 = rest.find_first_of(" \t");
      // A missing blank carries npos on, so the first half of the test below refuses a missing
      // second name; its other half refuses a third one.
      size_t v = s2 == std::string::npos ? s2 : rest.find_first_not_of(" \t", s2);
      if (v == std::string::npos || rest.find_first_of(" \t", v) != std::string::npos)
        return fail(word + " needs an input table and an output table");
      // The input table's name is stored in text and the output's in name. That the tables are
      // declared in the job is not checked here.
      step.text = rest.substr(0, s2);
      step.name = rest.substr(v);
      step.kind = word == "copy_table" ? WF_COPY_TABLE : WF_UPPER_TABLE;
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
    // Steps stay in file order, and wf_job_params reports names in that order.
    job->steps.push_back(std::move(step));
  }
  return job;
}

bool wf_job_is_runner_text(const std::string& text) {
  // The byte after the marker is tested so that "#vqwfproc2" does not pass.
  return text.compare(0, 9, "#vqwfproc") == 0 && (text.size() == 9 || text[9] == '\n' || text[9] == '\r');
}

namespace {

/* Reads a file into *text with plain reads (a job is loaded per request,
** and a stream's buffer costs more than the read): its first head bytes
** when head is not 0, else every chunk read while *text is under 16 MiB.
** false with errno set when it cannot be opened. */
bool read_text(const std::string& path, size_t head, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    // Asks for what is still missing of the head: with head 16 and 10 bytes read, 6 more. *text
    // must be empty at the call, since its size is subtracted here.
    size_t want = head > 0 ? head - text->size() : sizeof buf;
    if (want == 0) break;
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (head > 0 || text->size() < (16u << 20)) text->append(buf, (size_t)n);
  }
  close(fd);
  return true;
}

}  // namespace

bool wf_job_is_runner_file(const std::string& path) {
  std::string head;
  // Ten bytes decide the test, nine of marker and the one after, so 16 suffice. A file that cannot
  // be opened counts as not a runner file.
  return read_text(path, 16, &head) && wf_job_is_runner_text(head);
}

std::unique_ptr<wf_job> wf_job_read_file(const std::string& path, std::string* err) {
  std::string text;
  if (!read_text(path, 0, &text)) {
    *err = "cannot open job file " + path + ": " + strerror(errno);
    return nullptr;
  }
  // Checked before parsing so that a foreign file gets a message about the file instead of one
  // about its first line.
  if (!wf_job_is_runner_text(text)) {
    *err = "job file " + path + " does not begin with the line #vqwfproc";
    return nullptr;
  }
  std::string why;
  std::unique_ptr<wf_job> job = wf_job_parse(text, &why);
  if (job == nullptr) *err = "job file " + path + ", " + why;
  return job;
}

bool wf_job_has_input(const wf_job& job, const std::string& name) {
  for (const wf_step& s : job.steps)
    if ((s.kind == WF_INPUT || s.kind == WF_INPUT_TABLE) && s.name == name) return true;
  return false;
}

std::string wf_job_no_input(const wf_job&, const std::string& name, bool table) {
  std::string why = "the job has no input " + std::string(table ? "table " : "") + "named '" + name + "'";
  return why;
}

std::vector<wf_param> wf_job_params(const wf_job& job, bool outputs) {
  std::vector<wf_param> out;
  for (const wf_step& s : job.steps) {
    bool plain = s.kind == (outputs ? WF_OUTPUT : WF_INPUT);
    bool table = s.kind == (outputs ? WF_OUTPUT_TABLE : WF_INPUT_TABLE);
    if (!plain && !table) continue;
    bool seen = false;
    // The first step with a name decides: an input and a later input_table of the same name give
    // one entry, marked as not a table.
    for (const wf_param& p : out) seen = seen || p.name == s.name;
    // The entry points into job.steps, so it holds while the job lives and its steps are
    // unchanged.
    if (!seen) out.push_back({s.name, table, &s});
  }
  return out;
}

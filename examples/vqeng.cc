// vqeng: runs one of the engine's jobs (parse, standardize, match, case,
// language, locale, identify, extract, gender, pattern) with a definition
// of a knowledge base on the user's own values: the values of the command
// line, or one column of a CSV file, streamed row by row. What it prints is
// CSV: the input's columns (for values, one column "value") and the job's
// result cells, which are exactly what the job's public call of tamsel.h
// answers (vqeng_jobs.cc). The engine finds its home on PATH (or under
// VQEXEC_HOME/bin), as for vqinfo.
//
//   vqeng [-l LOCALE] [-s SENSITIVITY] [-L LOCALE,...] KB JOB DEFINITION VALUE...
//   vqeng [options] [-m BYTES] [-o OUTPUT] -c COLUMN KB JOB DEFINITION INPUT.csv
//   vqeng [-l LOCALE] KB list
//
// Texts cross the engine in UTF-8, strictly: a value that is not UTF-8 or
// that the locale's characters cannot hold is refused, naming its row. A
// run stops at the first value the engine refuses; its last line on
// standard error names the row, the engine's code and text, and how many
// rows were written. An OUTPUT file is written under a temporary name and
// renamed when every row is done, so a failed run leaves none; it has the
// permissions of the file it replaces, or of a plain create. Exit status
// 0 when every value was done, 1 when the engine, a file or a value failed,
// 2 for wrong arguments. Tested by vqeng_test.cc.

// OS headers kept: a host of the public headers only takes the system's calls as any host does.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "vqeng.h"
#include "vqeng_csv.h"

namespace {

const char kUsage[] =
    "usage: vqeng [-l LOCALE] [-s SENSITIVITY] [-L LOCALE,...] KB JOB DEFINITION VALUE...\n"
    "       vqeng [-l LOCALE] [-s SENSITIVITY] [-L LOCALE,...] [-m BYTES] [-o OUTPUT] -c COLUMN KB JOB "
    "DEFINITION INPUT.csv\n"
    "       vqeng [-l LOCALE] KB list\n";

// The command line.
struct Args {
  std::string locale = "ENUSA";  // -l
  std::string candidates;        // -L
  std::string column;            // -c
  std::string output;            // -o
  size_t record_bytes = EngCsvReader::kDefaultRecordBytes;  // -m
  EngOptions options;
  std::string kb, job, definition;
  std::vector<std::string> values;  // the values, or the CSV file
};

int usage(const char* why) {
  fputs(kUsage, stderr);
  fprintf(stderr, "jobs: %s, or list\n", engJobNames().c_str());
  if (why) fprintf(stderr, "vqeng: %s\n", why);
  return 2;
}

// A whole decimal number of at most max; false otherwise.
bool number(const char* text, unsigned long long max, unsigned long long* out) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(text, &end, 10);
  if (*end || errno || text[0] == '-' || v > max) return false;
  *out = v;
  return true;
}

// Reads the command line into args; 0, or the usage's status. Options
// come first: the first word that is none ends them, so a value may begin
// with '-'.
int read_args(int argc, char** argv, Args* args) {
  int opt;
  unsigned long long n = 0;
  opterr = 0;  // the usage line comes first, then what was wrong
  while ((opt = getopt(argc, argv, "+:l:s:L:c:o:m:")) != -1) {
    switch (opt) {
      case 'l': args->locale = optarg; break;
      case 'L': args->candidates = optarg; break;
      case 'c': args->column = optarg; break;
      case 'o': args->output = optarg; break;
      case 's':
        if (!number(optarg, 95, &n) || n < 50 || n % 5 != 0)
          return usage("the sensitivity (-s) is one of 50, 55 ... 95");
        args->options.sensitivity = (uint32_t)n;
        break;
      case 'm':
        if (!number(optarg, (unsigned long long)1 << 30, &n) || n < 1)
          return usage("the row limit (-m) is a number of bytes from 1 to 1073741824");
        args->record_bytes = (size_t)n;
        break;
      case ':': return usage((std::string("-") + (char)optopt + " needs a value").c_str());
      default: return usage((std::string("there is no option -") + (char)optopt).c_str());
    }
  }
  int rest = argc - optind;
  if (rest == 2 && std::string(argv[optind + 1]) == "list") {
    args->kb = argv[optind];
    args->job = "list";
    return 0;
  }
  if (rest < 4) return usage("a knowledge base, a job, a definition and values (or a CSV file) are needed");
  args->kb = argv[optind];
  args->job = argv[optind + 1];
  args->definition = argv[optind + 2];
  for (int i = optind + 3; i < argc; i++) args->values.push_back(argv[i]);
  if (!args->column.empty() && args->values.size() != 1) return usage("-c takes one CSV file");
  if (args->column.empty() && !args->output.empty()) return usage("-o writes the rows of a CSV file (-c)");
  return 0;
}

// What a failure to make a handle means (no handle to read a message from).
const char* open_failure_words(int rc) {
  switch (rc) {
    case -708:
      return "the engine's home was not found: the engine looks for the folder holding "
             "libtamsl98.so on PATH (or in $VQEXEC_HOME/bin); put that folder on PATH";
    case -102: return "the engine's base library did not start";
    case -600: return "out of memory";
    default: return "the engine could not make a handle";
  }
}

// A run-time handle on the knowledge base with its locale loaded and
// UTF-8 as the session encoding, strictly; null after a line on stderr.
vq_session* open_engine(const Args& args) {
  vq_session* h = nullptr;
  int rc = vq_init(&h, nullptr);
  if (rc < 0) {
    fprintf(stderr, "vqeng: the engine did not start (%d): %s.\n", rc, open_failure_words(rc));
    return nullptr;
  }
  uint32_t utf8 = 0;
  std::string step = "setting UTF-8 as the session encoding";
  if ((rc = vq_encoding_get_by_name(h, "UTF-8", &utf8)) >= 0 && (rc = vq_session_encoding_set(h, utf8)) >= 0) {
    vq_options_set(h, vq_options_get(h) | VQ_OPT_STRICT_ENCODING);
    step = "opening the knowledge base " + args.kb;
    if ((rc = vq_mrl_path_set(h, args.kb.c_str())) >= 0) {
      int32_t code = -1;
      step = "looking the locale " + args.locale + " up";
      if ((rc = vq_locale_code_get_by_iso_name(h, args.locale.c_str(), &code)) >= 0) {
        step = "loading the locale " + args.locale;
        rc = vq_mrl_locale_load(h, (uint32_t)code, 0xFFFFFFFFu);
      }
    }
  }
  if (rc < 0) {
    fprintf(stderr, "vqeng: %s failed: %s\n", step.c_str(), engErrorText(h, rc).c_str());
    vq_close(h);
    return nullptr;
  }
  if (rc > 0) fprintf(stderr, "vqeng: warning: loading %s gave %d: %s\n", args.locale.c_str(), rc,
                      engErrorText(h, rc).c_str());
  return h;
}

// The candidates of the locale job, each loaded: the -L list as it is, or
// every locale of the knowledge base whose own or inherited definitions
// hold a locale-guess definition of that name with the current locale
// last (the last candidate breaks ties). false after a line on stderr.
bool candidates(vq_session* h, const Args& args, std::vector<int32_t>* out) {
  int32_t current = -1;
  vq_locale_get(h, &current);
  std::vector<int32_t> codes;
  if (!args.candidates.empty()) {
    for (const std::string& iso : engSplitList(args.candidates)) {
      int32_t code = -1;
      if (vq_locale_code_get_by_iso_name(h, iso.c_str(), &code) < 0) {
        fprintf(stderr, "vqeng: -L: %s\n", engErrorText(h, -1).c_str());
        return false;
      }
      codes.push_back(code);
    }
  } else {
    vq_locale_iterator* it = nullptr;
    if (vq_available_locale_code_get_begin(h, &it) == 0) {
      int32_t code = 0;
      while (vq_available_locale_code_get_next(h, it, &code) == 0 && code != -1) codes.push_back(code);
      vq_available_locale_code_get_end(h, it);
    }
  }
  bool listed = !args.candidates.empty();
  for (int32_t code : codes) {
    if (code == current && !listed) continue;
    int rc = vq_mrl_locale_load(h, (uint32_t)code, 0xFFFFFFFFu);
    uint32_t index = 0;
    bool has = rc >= 0 && vq_locale_set(h, code) >= 0 &&
               vq_guess_defn_index_get_by_name(h, args.definition.c_str(), &index) == 0;
    if (!has && listed) {
      char iso[VQ_ISO_NAME_TEXT_SIZE] = "";
      vq_locale_iso_name_get_by_code(h, code, iso);
      fprintf(stderr, "vqeng: -L: %s has no locale-guess definition \"%s\" (%s)\n", iso, args.definition.c_str(),
              engErrorText(h, rc < 0 ? rc : -801).c_str());
      return false;
    }
    if (has) out->push_back(code);
  }
  if (!listed) out->push_back(current);
  vq_locale_set(h, current);
  return true;
}

// Where the rows go: standard output, or a temporary file beside OUTPUT
// renamed to it at the end. The file gets the permissions of the file it
// replaces, or those a plain create gives under the umask, not the 0600
// of its temporary name.
class Sink {
 public:
  bool open(const std::string& output) {
    if (output.empty()) {
      out_ = stdout;
      return true;
    }
    target_ = output;
    temp_ = output + ".XXXXXX";
    struct stat old {};
    mode_t mode = 0;
    if (stat(output.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      mode = old.st_mode & 07777;
    } else {
      mode_t mask = umask(0);  // read, and put back at once
      umask(mask);
      mode = 0666 & ~mask;
    }
    int fd = mkstemp(&temp_[0]);
    if (fd < 0 || fchmod(fd, mode) != 0 || !(out_ = fdopen(fd, "w"))) {
      fprintf(stderr, "vqeng: %s could not be written: %s\n", output.c_str(), strerror(errno));
      if (fd >= 0) {
        close(fd);
        unlink(temp_.c_str());
      }
      temp_.clear();
      return false;
    }
    return true;
  }
  bool write(const std::string& line) { return fwrite(line.data(), 1, line.size(), out_) == line.size(); }
  // Ends the output; false after a line on stderr.
  bool finish() {
    if (out_ == stdout) {
      if (fflush(stdout) == 0) return true;
      fprintf(stderr, "vqeng: standard output could not be written: %s\n", strerror(errno));
      return false;
    }
    bool ok = fflush(out_) == 0 && fsync(fileno(out_)) == 0;
    ok = fclose(out_) == 0 && ok;
    out_ = nullptr;
    if (ok && rename(temp_.c_str(), target_.c_str()) == 0) {
      temp_.clear();
      return true;
    }
    fprintf(stderr, "vqeng: %s could not be written: %s\n", target_.c_str(), strerror(errno));
    return false;
  }
  // Drops a temporary file that was not renamed.
  ~Sink() {
    if (out_ && out_ != stdout) fclose(out_);
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  bool to_file() const { return !target_.empty(); }
  const std::string& target() const { return target_; }

 private:
  FILE* out_ = nullptr;
  std::string target_, temp_;
};

// A line about once a second on standard error, when it is a terminal.
class Progress {
 public:
  Progress() : on_(isatty(2) != 0), last_(time(nullptr)) {}
  void row(unsigned long long done) {
    if (!on_) return;
    time_t now = time(nullptr);
    if (now == last_) return;
    last_ = now;
    fprintf(stderr, "vqeng: %llu rows done\n", done);
  }

 private:
  bool on_;
  time_t last_;
};

// A value as a message shows it: in quotes, its first 60 bytes, a byte
// that is no part of a UTF-8 character or a control byte as \xNN.
std::string shown(const std::string& value) {
  std::string out = "\"";
  size_t i = 0;
  for (; i < value.size() && i < 60; i++) {
    unsigned char c = (unsigned char)value[i];
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool whole = n > 0 && i + n <= value.size();
    for (size_t k = 1; whole && k < n; k++) whole = ((unsigned char)value[i + k] & 0xC0) == 0x80;
    if (c >= 0x20 && c != 0x7F && whole) {
      out.append(value, i, n);
      i += n - 1;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + (i < value.size() ? "\"..." : "\"");
}

// Runs the job over the rows and writes them; the exit status.
class Run {
 public:
  Run(vq_session* h, EngJob* job, const Args& args) : h_(h), job_(job), args_(args) {}

  // The values of the command line, as a column "value".
  int values() {
    if (!sink_.open("")) return 1;
    std::vector<std::string> header = {"value"};
    if (!start(header)) return finish(false, failure_);
    for (size_t i = 0; i < args_.values.size(); i++) {
      std::vector<std::string> cells = {args_.values[i]};
      if (!row(cells, 0, i + 1, 0)) return finish(false, failure_);
    }
    return finish(true, "");
  }

  // The rows of a CSV file ("-" for standard input).
  int csv() {
    const std::string& path = args_.values[0];
    FILE* in = path == "-" ? stdin : fopen(path.c_str(), "rb");
    if (!in) {
      fprintf(stderr, "vqeng: %s could not be read: %s\n", path.c_str(), strerror(errno));
      return 1;
    }
    name_ = path == "-" ? "standard input" : path;
    int status = csv_rows(in);
    if (in != stdin) fclose(in);
    return status;
  }

 private:
  int csv_rows(FILE* in) {
    EngCsvReader reader(in, args_.record_bytes);
    std::vector<std::string> header, cells;
    std::string why;
    int rc = reader.next(&header, 0, &why);
    if (rc <= 0) {
      fprintf(stderr, "vqeng: %s: %s\n", name_.c_str(), rc == 0 ? "the file is empty: no header" : why.c_str());
      return 1;
    }
    size_t column = header.size();  // the first column of that name
    for (size_t i = header.size(); i-- > 0;)
      if (header[i] == args_.column) column = i;
    if (column == header.size()) {
      fprintf(stderr, "vqeng: %s has no column \"%s\"\n", name_.c_str(), args_.column.c_str());
      return 1;
    }
    if (!sink_.open(args_.output)) return 1;
    if (!start(header)) return finish(false, failure_);
    for (unsigned long long n = 1;; n++) {
      rc = reader.next(&cells, header.size(), &why);
      if (rc == 0) return finish(true, "");
      if (rc < 0) return finish(false, name_ + ": " + why);
      if (cells.size() != header.size())
        return finish(false, where(n, reader.line()) + " has " + std::to_string(cells.size()) + " cells, the header " +
                                 std::to_string(header.size()));
      if (!row(cells, column, n, reader.line())) return finish(false, failure_);
    }
  }

  // The header line: the input's columns and the job's.
  bool start(std::vector<std::string> header) {
    for (const std::string& c : job_->columns()) header.push_back(c);
    return write(header);
  }

  bool write(const std::vector<std::string>& cells) {
    if (sink_.write(engCsvLine(cells))) return true;
    failure_ = (sink_.to_file() ? sink_.target() : std::string("standard output")) + " could not be written: " +
               strerror(errno);
    return false;
  }

  // Where row n is, for a message: "value N" of the command line, or
  // "row N of FILE (line L)" of a CSV file (line, which is 0 for a value).
  std::string where(unsigned long long n, size_t line) const {
    if (line == 0) return "value " + std::to_string(n);
    return "row " + std::to_string(n) + " of " + name_ + " (line " + std::to_string(line) + ")";
  }

  // Row n, which began on line: the job on its cell at column, the row
  // written; false with failure_ naming the row.
  bool row(std::vector<std::string>& cells, size_t column, unsigned long long n, size_t line) {
    const std::string& value = cells[column];
    if (value.find('\0') != std::string::npos) {
      failure_ = where(n, line) + ": the value holds a NUL byte, which the engine cannot take";
      return false;
    }
    std::vector<std::string> results;
    std::string why;
    if (!job_->run(h_, value.c_str(), &results, &why)) {
      failure_ = where(n, line) + ": the engine could not take the value " + shown(value) + ": " + why;
      return false;
    }
    for (std::string& r : results) cells.push_back(std::move(r));
    if (!write(cells)) return false;
    progress_.row(++rows_);
    return true;
  }

  // The end of the run: the status. A failure's one line says what
  // failed and how many rows were written.
  int finish(bool done, const std::string& failure) {
    if (done && sink_.finish()) return 0;
    std::string what = failure;
    while (!what.empty() && what.back() == '.') what.pop_back();
    fflush(stdout);  // the rows written come before the line that ends them
    if (!done)
      fprintf(stderr, "vqeng: %s; %s\n", what.c_str(),
              sink_.to_file() ? (sink_.target() + " not written").c_str()
                              : (std::to_string(rows_) + (rows_ == 1 ? " row" : " rows") + " written, the rest not").c_str());
    return 1;
  }

  vq_session* h_;
  EngJob* job_;
  const Args& args_;
  Sink sink_;
  Progress progress_;
  std::string name_;
  std::string failure_;  // what made the last row fail
  unsigned long long rows_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Args args;
  int status = read_args(argc, argv, &args);
  if (status != 0) return status;
  vq_session* h = open_engine(args);
  if (!h) return 1;
  if (args.job == "list") {
    engJobList(h);
    vq_close(h);
    return 0;
  }
  if (args.job == "locale" && !candidates(h, args, &args.options.locales)) {
    vq_close(h);
    return 1;
  }
  std::string why;
  std::unique_ptr<EngJob> job(engJobCreate(h, args.job, args.definition, args.options, &why));
  if (!job) {
    fprintf(stderr, "vqeng: %s\n", why.c_str());
    vq_close(h);
    return 1;
  }
  {
    Run run(h, job.get(), args);
    status = args.column.empty() ? run.values() : run.csv();
  }
  job.reset();
  vq_close(h);
  return status;
}

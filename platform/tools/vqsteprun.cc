/*
** vqsteprun: runs one step of a step plug-in over CSV parents and writes
** the output rows as CSV.
**
**   vqsteprun PLUGIN JOB [OUTPUT]
**   vqsteprun --parameters PLUGIN
**
** PLUGIN is the path of the plug-in library (libjsplug99.so ...), loaded
** through its entry export and nothing else; JOB is a job description
** (stepLoadJobDescription in stepengine.h) whose parent files and
** relative folders are read from its own folder. The parents stream
** through the step as it reads them, so the memory a run takes is the
** step's own (its sort or join budget) and a fixed amount, whatever the
** size of the files. The output goes to OUTPUT, or to standard output, in
** the CSV form the host reads (a typed header, empty unquoted cells for
** nulls; StepCsvWriter), so one step's output can be the next one's
** parent. The host offers the step raw rows: a line a step passes on
** unchanged is copied as its bytes, never decoded and formatted again.
**
** Output. A regular OUTPUT file (or one that does not exist yet) is
** written as a temporary file in the same folder and renamed to OUTPUT
** when the step has ended well: a run that fails, or a write or close the
** system refuses (a full disk), leaves no partial output and OUTPUT as it
** was. Any other OUTPUT (a device, a pipe) and standard output are
** written as they go. Every write and the close are checked.
**
** Messages. The step's errors and every host log line go to standard
** error; a run that fails always says why there. When standard error is
** a terminal, a progress line (rows read and written, the step's status)
** is shown on it about once a second; otherwise nothing is added.
**
** Exit status 0 when the step reached its end of data, 1 when it failed
** or its output could not be written, 2 for bad arguments.
**
** --parameters prints, for every step type of PLUGIN, the parameters its
** declare declares, in order, as the rows of a Markdown table (name, type
** and default): the user's guide's tables are these rows, and its test
** compares them, so that the page and the code cannot part.
*/
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "stepengine.h"

namespace {

int fail(const std::string& text) {
  fprintf(stderr, "vqsteprun: %s\n", text.c_str());
  return 1;
}

/* Where the output goes: the final path, and the temporary file written
** instead when the output is renamed into place. */
struct Target {
  std::string path, temp;
  int fd = -1;
};

/* Opens the output of path: a temporary file beside a regular or new
** file, the file itself otherwise. false with *error. */
bool open_target(const char* path, Target* t, std::string* error) {
  t->path = path;
  struct stat st;
  bool exists = stat(path, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    t->fd = open(path, O_WRONLY | O_CLOEXEC);
    if (t->fd < 0) return *error = t->path + ": " + strerror(errno), false;
    return true;
  }
  std::string dir = t->path.find('/') == std::string::npos ? "." : t->path.substr(0, t->path.rfind('/') + 1);
  std::string base = t->path.substr(t->path.rfind('/') + 1);
  t->temp = (dir == "." ? std::string() : dir) + "." + base + ".XXXXXX";
  t->fd = mkostemp(t->temp.data(), O_CLOEXEC);
  if (t->fd < 0) return *error = t->temp + ": " + strerror(errno), false;
  /* The mode a new file would get (or the one it had). */
  mode_t mask = umask(0);
  umask(mask);
  fchmod(t->fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
  return true;
}

/* The progress line on a terminal: about once a second. */
class Progress {
 public:
  Progress(StepHost* host, bool on) : host_(host), on_(on), last_(std::chrono::steady_clock::now()) {}
  void tick() {
    if (!on_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    int percent = 0;
    VqbString status;
    bool known = host_->stepStatus(&percent, &status);
    fprintf(stderr, "\r%llu rows read, %llu rows written", (unsigned long long)host_->rowsRead(),
            (unsigned long long)host_->rowsDelivered());
    if (known && !status.isNull() && !status.isEmpty()) fprintf(stderr, " (%s, %d%%)", status.c_str(), percent);
    fputs("\033[K", stderr);
    shown_ = true;
  }
  /* Ends the progress line before other messages. */
  void done() {
    if (shown_) fputc('\n', stderr);
    shown_ = false;
  }

 private:
  StepHost* host_;
  bool on_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
};

/* The parameter rows of every step type of the plug-in at path. */
int print_parameters(const char* path) {
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(path, &error));
  if (!lib) return fail(error);
  StepPluginFactory* factory = lib->factory();
  for (int i = 0; i < factory->getStepCount(); i++) {
    std::string name = factory->getStepName(i).str();
    StepPluginStep* step = lib->createStep(name.c_str(), &error);
    if (step == nullptr) return fail(error);
    StepHost host;
    if (!host.declare(step)) {
      host.releaseStep();
      return fail("the step " + name + " does not declare its parameters");
    }
    printf("<!-- parameters %s -->\n", name.c_str());
    for (const StepHost::Declared& d : host.declared()) {
      std::string type;
      if (d.type != 0) {
        type = stepTypeName(d.type);
      } else {
        type = "list:";
        for (size_t c = 0; c < d.columns.size(); c++)
          type += std::string(c ? ", `" : " `") + d.columns[c] + "` " + stepTypeName(d.columnTypes[c]);
      }
      std::string dflt = d.defaultValue.isNull() ? std::string() : " " + stepValueText(d.defaultValue);
      printf("| `%s` | %s |%s |\n", d.name.c_str(), type.c_str(), dflt.c_str());
    }
    host.releaseStep();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--parameters") == 0) return print_parameters(argv[2]);
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: vqsteprun PLUGIN JOB [OUTPUT]\n       vqsteprun --parameters PLUGIN\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) return fail(std::string(argv[2]) + ": " + strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  std::string job_text = text.str();
  std::string dir = argv[2];
  dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/'));

  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(argv[1], &error));
  if (!lib) return fail(error);
  int rc = 1;
  {
    StepHost host;
    StepJobDescription job;
    if (!stepLoadJobDescription(job_text.data(), job_text.size(), dir.c_str(), &host, &job, &error))
      return fail(std::string(argv[2]) + ": " + error);
    StepPluginStep* step = lib->createStep(job.step.c_str(), &error);
    if (step == nullptr) return fail(error);
    Target target;
    if (argc == 4 && !open_target(argv[3], &target, &error)) {
      step->release();
      return fail(error);
    }
    StepCsvWriter out(argc == 4 ? target.fd : 1);
    Progress progress(&host, isatty(2) == 1);
    host.setProgressHook([&]() { progress.tick(); });
    /* The rows go to the writer, lines that pass through unchanged as
    ** their bytes (raw rows). */
    host.setCsvOutput(&out);
    rc = host.run(step, job.flags);
    progress.done();
    if (host.outputItems()) out.header(*host.outputItems());
    bool written = out.finish(argc == 4);
    for (const StepLogLine& line : host.logLines())
      fprintf(stderr, "%s%s\n", line.level == 2 ? "warning: " : "", line.text.c_str());
    for (const std::string& e : host.hostErrors()) fprintf(stderr, "host error: %s\n", e.c_str());
    for (const std::string& e : host.errors()) fprintf(stderr, "error: %s\n", e.c_str());
    if (!written) {
      fail(std::string(argc == 4 ? argv[3] : "standard output") + ": " + strerror(out.error()));
      rc = 1;
    }
    if (!target.temp.empty()) {
      if (rc == 0 && rename(target.temp.c_str(), target.path.c_str()) != 0) {
        fail(target.path + ": " + strerror(errno));
        rc = 1;
      }
      if (rc != 0) unlink(target.temp.c_str());
    }
  }
  return rc;
}

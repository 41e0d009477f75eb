/*
** vqsteprun: runs one step of a step plug-in over CSV parents and writes
** the output rows as CSV.
**
**   vqsteprun PLUGIN JOB [OUTPUT]
**
** PLUGIN is the path of the plug-in library (libjsplug99.so ...), loaded
** through its entry export and nothing else; JOB is a job description
** (stepLoadJobDescription in stepengine.h) whose parent files are relative
** to its own folder. The output goes to OUTPUT, or to standard output, in
** the CSV form the host reads (a typed header, empty unquoted cells for
** nulls), so one step's output can be the next one's parent. The step's
** errors and every host log line go to standard error. Exit status 0 when
** the step reached its end of data, 1 when it failed, 2 for bad arguments.
*/
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "stepengine.h"

namespace {

/* A cell: nothing for null, quoted when empty or holding a separator. */
void write_cell(FILE* out, const VqbDatavar& v) {
  if (v.isNull()) return;
  std::string t = stepValueText(v);
  if (!t.empty() && t.find_first_of(",\"\r\n") == std::string::npos) {
    fwrite(t.data(), 1, t.size(), out);
    return;
  }
  fputc('"', out);
  for (char c : t) {
    if (c == '"') fputc('"', out);
    fputc(c, out);
  }
  fputc('"', out);
}

void write_header(FILE* out, const StepOutputItems& items) {
  for (int k = 0; k < items.count; k++) {
    const StepOutputItem& item = items.items[k];
    if (k) fputc(',', out);
    fprintf(out, "%s:%s", item.name.c_str(), stepTypeName(item.type));
    if (item.type == STEP_TYPE_STRING && item.maxBytes > 0) fprintf(out, "(%d)", item.maxBytes);
  }
  fputc('\n', out);
}

int fail(const std::string& text) {
  fprintf(stderr, "vqsteprun: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: vqsteprun PLUGIN JOB [OUTPUT]\n");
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
    FILE* out = argc == 4 ? fopen(argv[3], "w") : stdout;
    if (out == nullptr) {
      step->release();
      return fail(std::string(argv[3]) + ": " + strerror(errno));
    }
    bool header = false;
    host.setRowSink([&](const StepOutputItems& items) {
      if (!header) write_header(out, items), header = true;
      for (int k = 0; k < items.count; k++) {
        if (k) fputc(',', out);
        write_cell(out, items.items[k].value);
      }
      fputc('\n', out);
    });
    rc = host.run(step, job.flags);
    if (!header && host.outputItems()) write_header(out, *host.outputItems());
    if (out != stdout) fclose(out);
    for (const StepLogLine& line : host.logLines())
      fprintf(stderr, "%s%s\n", line.level == 2 ? "warning: " : "", line.text.c_str());
    for (const std::string& e : host.hostErrors()) fprintf(stderr, "host error: %s\n", e.c_str());
    for (const std::string& e : host.errors()) fprintf(stderr, "error: %s\n", e.c_str());
  }
  return rc;
}

// Fuzz target of the job-process runner's job files: any bytes give a job
// or a reason that names the line, never a crash; a job's inputs and
// outputs name each parameter once.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "wfjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  std::unique_ptr<wf_job> job = wf_job_parse(text, &err);
  if (job == nullptr && err.compare(0, 5, "line ") != 0) abort();
  if (job != nullptr)
    for (const wf_step& s : job->steps)
      if (s.kind == WF_WRITE_FILE && (s.name.empty() || s.name.find('/') != std::string::npos)) abort();
  if (job != nullptr)
    for (bool outputs : {false, true}) {
      std::vector<wf_param> params = wf_job_params(*job, outputs);
      for (size_t i = 0; i < params.size(); i++)
        for (size_t k = i + 1; k < params.size(); k++)
          if (params[i].name == params[k].name) abort();
    }
  return 0;
}

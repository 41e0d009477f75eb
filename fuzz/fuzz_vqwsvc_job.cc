// Fuzz target of the data-service worker's job files: any bytes give a job
// or a reason that names the line, never a crash; a parsed job's fields
// are named once and its row operations give one cell per output field.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "vqwsvc_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  vqwsvc::job job;
  std::string why;
  if (!vqwsvc::parse_job(text, &job, &why)) {
    if (why.compare(0, 14, "job file line ") != 0) abort();
    return 0;
  }
  for (const auto* list : {&job.in_fields, &job.out_fields})
    for (size_t i = 0; i < list->size(); i++)
      for (size_t k = i + 1; k < list->size(); k++)
        if ((*list)[i].name == (*list)[k].name) abort();
  std::vector<vqwsvc::cell> in(job.in_fields.size());
  for (size_t i = 0; i < in.size(); i++)
    if (i % 2 == 0) in[i] = std::string(i + 1, 'x');
  if (vqwsvc::run_row(job, in).size() != job.out_fields.size()) abort();
  return 0;
}

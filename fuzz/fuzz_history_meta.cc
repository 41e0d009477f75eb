// Fuzz target of the job run history's metadata texts: the input is a
// lengths text and a values text separated by the first line break. Any
// pair parses to pairs or to a malformed result, never reading past either
// text; whatever parses builds texts that parse back to the same pairs.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "job_history.h"
#include "job_mgr.h"

namespace {

void free_pairs(run_job* job) {
  for (int32_t i = 0; i < job->metadata_count; i++) {
    free(job->metadata[i].name);
    free(job->metadata[i].value);
  }
  free(job->metadata);
}

bool same(const char* a, const char* b) { return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t cut = text.find('\n');
  std::string lens = text.substr(0, cut);
  std::string vals = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  lens = lens.c_str();
  vals = vals.c_str();
  run_job job{};
  int rc = history_meta_parse(lens.c_str(), vals.c_str(), &job);
  if (rc != 0 && rc != -1) abort();
  if (rc == 0) {
    char* l = nullptr;
    char* v = nullptr;
    history_meta_build(job.metadata_count, job.metadata, &l, &v);
    if (l == nullptr || v == nullptr) abort();
    run_job back{};
    if (history_meta_parse(l, v, &back) != 0 || back.metadata_count != job.metadata_count ||
        back.user_job_id_index != job.user_job_id_index)
      abort();
    for (int32_t i = 0; i < job.metadata_count; i++) {
      if (!same(back.metadata[i].name, job.metadata[i].name)) abort();
      if ((back.metadata[i].value == nullptr) != (job.metadata[i].value == nullptr)) abort();
      if (!same(back.metadata[i].value, job.metadata[i].value)) abort();
    }
    free_pairs(&back);
    free(l);
    free(v);
  }
  free_pairs(&job);
  return 0;
}

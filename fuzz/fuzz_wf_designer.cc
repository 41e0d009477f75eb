// Fuzzes the designer job converter over mutated designer documents: the
// document test, the paged conversion and the data-job conversion of any
// text. A conversion answers a job or a message; a failed one leaves
// nothing behind, and nothing may crash or leak.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_wf_engine.h"
#include "impl_we_job.h"
#include "job_converter.h"
#include "we_engine.h"

namespace {

WEEngineImpl* engine() { return vqfuzz::wf_engine("vqfuzzwfdsg"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  JobConverter converter(engine());
  VqbString version, error;
  bool unreadable = false;
  converter.isDesignerJob(text.c_str(), version, unreadable);
  WEJobImpl* job = nullptr;
  if (converter.convertPagedJob(text.c_str(), &job) != (job != nullptr)) abort();
  if (job != nullptr) job->release();
  job = nullptr;
  if (converter.convertDataJob(text.c_str(), &job)) {
    if (job == nullptr) abort();
    job->release();
  } else {
    converter.getLastError(error);
    if (job != nullptr || error.isEmpty()) abort();
  }
  return 0;
}

// Fuzzes the job document reader through the engine's convertJob (workflow
// job documents and designer documents): a job that any text gives is
// written (a job the reader took can always be written), read into a new
// job and written again, and the second document must equal the first.
// Refusals are answers; nothing may crash or leak.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_wf_engine.h"
#include "impl_we_job.h"
#include "serialization.h"
#include "we_engine.h"

namespace {

WEEngineImpl* engine() { return vqfuzz::wf_engine("vqfuzzwfdoc"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  WEJob* job = engine()->convertJob(text.c_str(), nullptr);
  if (job == nullptr) return 0;
  WECallCtx ctx;
  VqbString first, second;
  if (!jobToXml(&ctx, static_cast<WEJobImpl*>(job), first, false)) abort();
  WEJobImpl* again = engine()->newJob(&ctx);
  if (again == nullptr) abort();
  if (!jobFromXml(&ctx, again, first.c_str(), 0)) abort();
  if (!jobToXml(&ctx, again, second, false)) abort();
  if (first.str() != second.str()) abort();
  again->release();
  job->release();
  return 0;
}

// Fuzzes snapshot documents: convertJob reads a mutated document with its
// execution state (mode 2: exec nodes, sub-jobs as WORKFLOW resources,
// contexts, events), and snapshotToXml writes the job with its execution
// again. Any input gives a job or a clear error; a job's snapshot is a
// document that loads. Nothing may crash, leak or hang.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "domxml.h"
#include "fuzz_wf_engine.h"
#include "impl_we_job.h"
#include "we_engine.h"
#include "we_exec.h"

namespace {

WEEngineImpl* engine() { return vqfuzz::wf_engine("vqfuzzwfsnap"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  WEJob* job = engine()->convertJob(text.c_str(), nullptr);
  if (job == nullptr) {
    if (engine()->getLastError().isEmpty()) abort(); /* a refusal says why */
    return 0;
  }
  WECallCtx ctx;
  VqbString snapshot;
  WEExecImpl* exec = static_cast<WEJobImpl*>(job)->getExecImpl(&ctx);
  if (exec == nullptr) abort();
  if (exec->snapshotToXml(&ctx, &snapshot)) {
    VqDom dom;
    if (!dom.loadXML(snapshot.c_str())) abort();
  } else if (ctx.message.isEmpty()) {
    abort();
  }
  job->release();
  return 0;
}

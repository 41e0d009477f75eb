// Fuzzes node XML: loadNodeXml of any text into a job, first as a first
// load and then again with reinit and the node it made; the nodes are
// deleted after each input. Refusals are
// answers; nothing may crash or leak, and a node the text made is in the job.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_wf_engine.h"
#include "impl_we_job.h"
#include "we_engine.h"

namespace {

/* One job for every input (making a job opens a work-table store and a
** thread); the nodes an input made are deleted after it. */
WEJobImpl* job() {
  static WEJobImpl* made = [] {
    WEEngineImpl* engine = vqfuzz::wf_engine("vqfuzzwfnode");
    WECallCtx ctx;
    WEJobImpl* j = engine->newJob(&ctx);
    if (j == nullptr) abort();
    return j;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  WEJobImpl* job = ::job();
  WECallCtx first;
  WEJobNode* node = nullptr;
  job->loadNodeXml(&first, text.c_str(), &node);
  if (node != nullptr) {
    VqbString id = static_cast<WEJobNodeImpl*>(node)->getIdNoLock();
    if (job->findNodeNoLock(id.c_str()) != node) abort();
    WECallCtx again;
    job->loadNodeXml(&again, text.c_str(), &node);
  }
  while (!job->nodes().empty()) {
    WECallCtx ctx;
    if (!job->deleteNodeAt(&ctx, 0)) abort();
  }
  return 0;
}

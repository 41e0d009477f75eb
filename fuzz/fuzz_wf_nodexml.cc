// Fuzzes node XML: loadNodeXml of any text into a job, first as a first
// load and then again with reinit and the node it made. Refusals are
// answers; nothing may crash or leak, and a node the text made is in the job.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "cfgfile.h"
#include "impl_we_job.h"
#include "we_engine.h"

namespace {

WEEngineImpl* engine() {
  static WEEngineImpl* made = [] {
    char home[] = "/tmp/vqfuzzwfnode-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    return static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  if (job == nullptr) abort();
  WECallCtx first;
  WEJobNode* node = nullptr;
  job->loadNodeXml(&first, text.c_str(), &node);
  if (node != nullptr) {
    VqbString id = static_cast<WEJobNodeImpl*>(node)->getIdNoLock();
    if (job->findNodeNoLock(id.c_str()) != node) abort();
    WECallCtx again;
    job->loadNodeXml(&again, text.c_str(), &node);
  }
  job->release();
  return 0;
}

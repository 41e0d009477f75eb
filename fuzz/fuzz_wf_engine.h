// Shared set-up of the workflow fuzz targets: one workflow engine for the
// whole run, on a temporary directory of its own.
#ifndef FUZZ_WF_ENGINE_H
#define FUZZ_WF_ENGINE_H

#include <stdlib.h>

#include <string>

#include "cfgfile.h"
#include "we_engine.h"

namespace vqfuzz {

// The engine every input of this target uses, made on first call: BASE/TEMP
// names a fresh directory "/tmp/<prefix>-XXXXXX" and the step engine is
// deferred.
inline WEEngineImpl* wf_engine(const char* prefix) {
  static WEEngineImpl* made = [prefix] {
    std::string home = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(home.data()) == nullptr) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home.c_str(), nullptr, 0);
    auto* engine = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    if (engine == nullptr) abort();
    return engine;
  }();
  return made;
}

}  // namespace vqfuzz

#endif

// The workflow benchmarks' engine: one per process, over a temporary home
// whose plug-in directory holds a copy of the test node plug-in, with the
// execution's info lines off (warnings and errors only), so that the lines
// of every node are not measured.
#ifndef BENCH_WF_BENCH_ENGINE_H
#define BENCH_WF_BENCH_ENGINE_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cfgfile.h"
#include "logcore.h"
#include "we_engine.h"

namespace vqbench {

// The engine, made on the first call with a home from the mkdtemp pattern;
// home, when given, receives the home's path.
inline WEEngineImpl* wf_engine(const char* pattern, std::string* home = nullptr) {
  static std::string made_home;
  static WEEngineImpl* made = [pattern] {
    std::string dir = pattern;
    if (mkdtemp(dir.data()) == nullptr) abort();
    made_home = dir;
    std::string plugins = dir + "/plugins";
    std::filesystem::create_directory(plugins);
    chmod(plugins.c_str(), 0755);
    std::string target = plugins + "/libwpntest.so";
    std::filesystem::copy_file(std::string(VQ_WF_TEST_PLUGINS) + "/libwpntest.so", target);
    chmod(target.c_str(), 0755);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", dir.c_str(), nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    for (const char* name : {"VQ.WorkFlow.Exec", "VQ.WorkFlow.EventDispatch"})
      vq_log_set_level(vq_log_get_logger(name), 4);
    auto* e = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    VqbString error;
    if (!e->init(error)) abort();
    return e;
  }();
  if (home != nullptr) *home = made_home;
  return made;
}

}  // namespace vqbench

#endif  // BENCH_WF_BENCH_ENGINE_H

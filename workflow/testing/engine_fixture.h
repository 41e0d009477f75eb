/*
** What the engine, registry and converter tests share: a temporary home
** with BASE/TEMP, a plug-in directory (BASE/PLUGIN_PATH) filled with test
** plug-ins on request, the log of the process in a file whose new lines a
** test reads, and an engine released when the test ends.
*/
#ifndef WORKFLOW_TESTING_ENGINE_FIXTURE_H
#define WORKFLOW_TESTING_ENGINE_FIXTURE_H

#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "logcore.h"
#include "we_engine.h"
#include "wfcall.h"
#include "tempdir_testing.h"

/* Whether a library whose path ends in name is loaded in the process. */
inline bool wfLibraryIsLoaded(const char* name) {
  struct Search {
    const char* name;
    bool found;
  } search{name, false};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        size_t n = strlen(info->dlpi_name), m = strlen(s->name);
        if (n >= m && strcmp(info->dlpi_name + n - m, s->name) == 0) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home = tmp_.path();
    plugins = home + "/plugins";
    std::filesystem::create_directory(plugins);
    chmod(plugins.c_str(), 0755);
    set("BASE/TEMP", home.c_str());
    set("BASE/PLUGIN_PATH", plugins.c_str());
    logPath = home + "/test.log";
    ASSERT_EQ(vq_log_open(logPath.c_str()), 0);
    for (const char* name : {"VQ.WorkFlow.PluginRegistrar", "VQ.WorkFlow.JobConvert"})
      vq_log_set_level(vq_log_get_logger(name), 1);
  }
  void TearDown() override {
    if (engine != nullptr) engine->release();
    for (const char* key : {"BASE/TEMP", "BASE/PLUGIN_PATH", "FLOWRUN/WORKTYPE", "FLOWRUN/MAX_EMBED_COUNT",
                            "VQINTL_ZNS_BATCH", "METAUSER"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
  }
  static void set(const char* key, const char* value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value, nullptr, 0), 0) << key;
  }
  /* Copies test plug-ins (by library name, "wpntest" for libwpntest.so)
  ** into the plug-in directory. */
  void addPlugins(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::string file = std::string("lib") + name + ".so";
      std::filesystem::copy_file(std::string(VQ_WF_TEST_PLUGINS) + "/" + file, plugins + "/" + file,
                                 std::filesystem::copy_options::overwrite_existing);
      chmod((plugins + "/" + file).c_str(), 0755);
    }
  }
  /* A new engine kept for TearDown. */
  WEEngineImpl* makeEngine(unsigned flags = 1) {
    engine = static_cast<WEEngineImpl*>(createWorkflowEngine(flags));
    return engine;
  }
  /* The log lines written since the last call. */
  std::string newLogLines() {
    std::ifstream in(logPath);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    std::string fresh = text.size() > logSeen ? text.substr(logSeen) : "";
    logSeen = text.size();
    return fresh;
  }
  /* A file of the home with that content; answers its path. */
  std::string writeFile(const std::string& name, const std::string& content) {
    std::string path = home + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  /* The catalogue text of a message, for comparing with an error. */
  static std::string message(int number, const char* argument = nullptr) {
    WECallCtx expected;
    if (argument) wf_message(&expected, __FILE__, __LINE__, number, argument);
    else wf_message(&expected, __FILE__, __LINE__, number);
    return expected.message.str();
  }

  vqtest::TempDir tmp_{"wfeng"};
  std::string home, plugins, logPath;
  size_t logSeen = 0;
  WEEngineImpl* engine = nullptr;
};

#endif /* WORKFLOW_TESTING_ENGINE_FIXTURE_H */

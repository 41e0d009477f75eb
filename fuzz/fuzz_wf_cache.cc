// Fuzzes the reading of the plug-in cache wfEngine.bin: the input is
// written as the cache file twice, raw and encrypted with the fuzzer's own
// key, and read by a fresh registry's fromCacheFile. A refused cache leaves
// the registry empty; an accepted one names only libraries inside the
// plug-in directory. Nothing may crash or leak.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "cfgfile.h"
#include "plugin_registrar.h"
#include "sysstr.h"

namespace {

const std::string& plugin_dir() {
  static std::string dir = [] {
    char home[] = "/tmp/vqfuzzwfcache-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    std::string plugins = std::string(home) + "/plugins";
    std::string key = std::string(home) + "/fuzz.key";
    if (mkdir(plugins.c_str(), 0755) != 0 || vqs_xcini_make_key(key.c_str()) != 0) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key.c_str(), nullptr, 0);
    return plugins;
  }();
  return dir;
}

void read_cache(const std::string& bytes) {
  std::ofstream(plugin_dir() + "/wfEngine.bin", std::ios::binary | std::ios::trunc) << bytes;
  PluginRegistrar registrar;
  bool accepted = registrar.fromCacheFile(plugin_dir().c_str());
  if (!accepted && (registrar.typeCount() != 0 || !registrar.libraries().empty())) abort();
  for (const WEPluginLibrary& library : registrar.libraries()) {
    const std::string& path = library.path.str();
    if (path.compare(0, plugin_dir().size() + 1, plugin_dir() + "/") != 0) abort();
    if (path.find('/', plugin_dir().size() + 1) != std::string::npos) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string clear(reinterpret_cast<const char*>(data), size);
  read_cache(clear);
  std::string line;
  if (wfEncryptCacheText(clear, &line, nullptr)) read_cache(line);
  return 0;
}

// Fuzzes the reader of encrypted configuration values (the TLS key
// password of the SOAP port) with a key file made at the first run.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "cfgfile.h"
#include "sysstr.h"

namespace {
std::string g_key;
void remove_key() { unlink(g_key.c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    g_key = "/tmp/fuzz_xcini_" + std::to_string(getpid()) + ".key";
    unlink(g_key.c_str());
    vqs_xcini_make_key(g_key.c_str());
    atexit(remove_key);
    char err[256];
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", g_key.c_str(), err, sizeof err);
    return true;
  }();
  (void)ready;
  std::string value(reinterpret_cast<const char*>(data), size);
  char out[256];
  vqs_xcini_read(value.c_str(), out, sizeof out);
  std::string prefixed = "xcini:" + value;
  vqs_xcini_read(prefixed.c_str(), out, sizeof out);
  return 0;
}

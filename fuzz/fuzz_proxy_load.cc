// Fuzzes what the engine proxy makes of the outside texts it meets when it
// loads an engine file: the engine directory a host names and the loader's
// description of a failure. The input is a version index (first byte),
// then the directory and the description separated by a zero byte. The
// loader is replaced so that nothing is loaded: every open fails, and the
// checks are that the path tried always holds a '/' and fits, that the
// error text stays within VQ_PROXY_ERROR_TEXT_SIZE, terminated, and that no
// handle is left behind.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "proxy_context.h"
#include "tmproxy.h"

namespace {

std::string g_description; /* what the fake loader says */
bool g_loaded;             /* whether the proxy asked for a load */

int refuse_load(const char* path, int, np_dso** out) {
  g_loaded = true;
  size_t n = strlen(path);
  if (n >= PROXY_PATH_SIZE || strchr(path, '/') == nullptr) abort();
  *out = nullptr;
  return -1;
}

const char* describe(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  size_t n = g_description.size() < size - 1 ? g_description.size() : size - 1;
  memcpy(buffer, g_description.data(), n);
  buffer[n] = '\0';
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int version = static_cast<int>(data[0] % 12) - 1; /* -1 to 10 */
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t zero = rest.find('\0');
  std::string dir = rest.substr(0, zero);
  g_description = zero == std::string::npos ? "" : rest.substr(zero + 1);
  g_description = g_description.substr(0, g_description.find('\0'));

  proxy_platform saved = proxy_sys;
  proxy_sys.dso_load = refuse_load;
  proxy_sys.dso_error = describe;
  g_loaded = false;
  std::vector<char> text(VQ_PROXY_ERROR_TEXT_SIZE, 'x');
  vq_proxy* h = reinterpret_cast<vq_proxy*>(static_cast<uintptr_t>(1));
  int rc = (data[0] & 0x80) ? vq_proxy_init_edit(&h, dir.c_str(), text.data())
                            : vq_proxy_init(&h, dir.c_str(), version, text.data());
  proxy_sys = saved;

  if (h != nullptr || rc >= 0) abort();
  size_t len = strnlen(text.data(), text.size());
  if (len == text.size()) abort(); /* not terminated */
  bool in_range = (data[0] & 0x80) || (version >= 0 && version <= 9);
  if (in_range && rc != -1) abort();
  if (!in_range && (rc != -700 || g_loaded || len != 0)) abort();
  if (in_range && strncmp(text.data(), "Could not find \"", 16) != 0) abort();
  return 0;
}

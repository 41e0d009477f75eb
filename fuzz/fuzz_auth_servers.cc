// Fuzz target of the reader of the authentication server's "servers" file:
// any bytes give a definition or an error text, never a crash, and a found
// definition's texts are terminated within their size.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "authsvc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const k_names[] = {"main", "a", "VelquorZMS"};
  auto info = std::make_unique<as_server_info>();
  for (const char* name : k_names) {
    char err[256];
    int rc = as_server_lookup_text(reinterpret_cast<const char*>(data), size, name, info.get(), err,
                                   sizeof err);
    if (rc != 0 && err[0] == '\0') abort();
    if (rc == 0)
      for (const auto& text : info->text)
        if (memchr(text, '\0', sizeof text) == nullptr) abort();
  }
  return 0;
}

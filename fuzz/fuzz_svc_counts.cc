// Fuzzes the real-time services' parser of the count-and-service lists of
// the SOAP configuration. The first byte chooses a new list or one already filled
// with three services (as preloading every service leaves it); the rest is
// the configured text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "front_config.h"
#include "rtsvc.h"
#include "zns_calls.h"

namespace {

void ignore_line(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    zns_set_log_recorder(ignore_line);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  svc_count_list list{};
  if (data[0] & 1) {
    const char* names[] = {"svcA.ddf", "dir\\svcB.ddf", "\xc3\xa9t\xc3\xa9.ddf"};
    list.names = static_cast<char**>(calloc(3, sizeof(char*)));
    list.counts = static_cast<int*>(calloc(3, sizeof(int)));
    for (int i = 0; i < 3; i++) list.names[i] = strdup(names[i]);
    list.count = 3;
    list.default_count = 2;
  }
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  list.text = strdup(text.c_str());
  rtsvc_parse_svc_counts(&list, "preload");
  if (list.names)
    for (int i = 0; i < list.count; i++) free(list.names[i]);
  free(list.names);
  free(list.counts);
  free(list.text);
  return 0;
}

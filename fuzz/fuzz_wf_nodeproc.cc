// Fuzz target of the node process's channel readers: any bytes, cut into
// lines at '\n' as the channel cuts them, read as the child reads its
// parent's requests and as the parent reads the child's lines; never a
// crash, and a line read as a request always names a known operation.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "jobproc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    NodeExecMessage request;
    if (nodeExecParseMessage(line, false, &request) && request.op.empty()) abort();
    NodeExecMessage event;
    if (nodeExecParseMessage(line, true, &event) && event.isEvent == event.isAnswer) abort();
    at = end + 1;
  }
  return 0;
}

/*
** Fuzzes the real-time cluster client's reader of the cluster server's
** output file: the first input byte chooses the condition count (1 to 8),
** the second the rows of the batch (0 to 15); the rest is the file. The
** reader either takes the file as exactly that many whole records, each
** with a collapsed count from 0 to N - 1, or refuses it with a reported
** text; it never reads past a record or accepts a record short of bytes.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "rtc_exchange.h"
#include "stepengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int conditions = 1 + data[0] % 8;
  uint64_t rows = data[1] % 16;
  static std::string path = [] {
    char name[] = "/tmp/fuzz_rtc_output-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data + 2, 1, size - 2, f);
  fclose(f);
  StepHost host;
  RtcExchange exchange;
  exchange.setHost(&host);
  size_t record = 8 * (size_t)conditions + 4;
  bool whole = (size - 2) == rows * record;
  if (!exchange.openResults(path.c_str(), conditions, rows)) {
    if (whole) abort(); /* a file of whole records opens */
    if (host.errors().empty()) abort();
    return 0;
  }
  if (!whole) abort();
  for (uint64_t r = 0; r < rows; r++) {
    RtcResult result;
    size_t reported = host.errors().size();
    if (!exchange.readResult(&result)) {
      if (host.errors().size() == reported) abort();
      break;
    }
    if (result.count < 0 || result.count > conditions - 1) abort();
    for (int k = 0; k < result.count; k++) (void)result.collapsed(k);
    for (int k = 0; k < conditions; k++) (void)result.matched(conditions, k);
  }
  exchange.finishResults();
  return 0;
}

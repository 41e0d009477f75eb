// Fuzzes the cutting of long texts into BIGSTR chunks: any bytes as a text,
// cut for a longest column text L from 1 to 64 on data-source kinds 0 and 9
// (the first byte picks L and the kind) and read back from the chunks. Every
// chunk takes at least one character, and the text read back equals the
// text written.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "mon_repos_dac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int longest = 1 + (data[0] & 63);
  bool protect = (data[0] & 64) != 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1), rest = text, back, chunk;
  while (!rest.empty()) {
    size_t taken = mrDacCutChunk(rest, longest, protect, &chunk);
    if (taken == 0 || taken > rest.size()) abort();
    back += mrDacChunkText(chunk, protect);
    rest.erase(0, taken);
  }
  if (back != text) abort();
  return 0;
}

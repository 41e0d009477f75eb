// Fuzz target of the datafile layer's run-file reader: the first byte
// chooses a record layout (1 to 4 fields, 0 to 2 keys, their order), the
// rest is written as a run file and read back. Any bytes give records or
// an error, never a crash: every record handed out decodes into values
// and compares with the one before it.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "datafile.h"
#include "runfile.h"

namespace {

std::string run_path() {
  static std::string path = [] {
    std::string p = "/tmp/fuzz_datafile_runs." + std::to_string(getpid());
    atexit([] { unlink(("/tmp/fuzz_datafile_runs." + std::to_string(getpid())).c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DfLayout layout;
  layout.fields = 1 + (data[0] & 3);
  int keys = (data[0] >> 2) % 3;
  for (int k = 0; k < keys; k++) {
    layout.keyField.push_back(k % layout.fields);
    layout.ascending.push_back((data[0] >> (4 + k)) & 1);
  }
  std::string path = run_path();
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  DfRunReader reader;
  std::string error;
  int rc = reader.open(path.c_str(), &layout, &error);
  std::string previous;
  VqbDatavar slots[4];
  const uint8_t* record = nullptr;
  while (rc == VQ_DATAFILE_OK && (rc = reader.next(&record, &error)) == VQ_DATAFILE_OK) {
    df_decode(layout, record, slots);
    if (!previous.empty()) df_compare(layout, reinterpret_cast<const uint8_t*>(previous.data()), record);
    previous.assign(reinterpret_cast<const char*>(record), df_get32(record));
  }
  if (rc != VQ_DATAFILE_END && error.empty()) abort(); /* a refusal always says why */
  return 0;
}

// Fuzz target of the authentication server stand-in's "accounts" and
// "members" readers: any bytes are read or skipped line by line, never a
// crash, and no more entries come out than the text has lines.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "authsvc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t lines = 1;
  for (size_t i = 0; i < size; i++) lines += data[i] == '\n';
  size_t read = 0, skipped = 0;
  as_read_accounts_text(text, size, &read, &skipped);
  if (read + skipped > lines) abort();
  as_read_members_text(text, size, &read, &skipped);
  if (read + skipped > lines) abort();
  return 0;
}

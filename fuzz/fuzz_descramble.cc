// Fuzzes the reading of scrambled knowledge-base content: the strict
// reader of whole scrambled texts (in one piece and in pieces of odd
// sizes, which must agree), the lenient line decoder and base64 decoder of
// the file scans, and a document read from the text as a scrambled file is
// read. Scrambling the input and reading it back must give the input.
//
// The key setting is fixed here (TAMSEL_SCRAMBLE_KEY), so the corpus in
// fuzz/corpus/descramble/ is scrambled under a known key of the fuzzer's
// own, not under the library's built-in one.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_scramble.h"
#include "vqi_xmlops.h"

static vq_session* handle = nullptr;
static const uint8_t kKey[VQ_SCRAMBLE_KEY_SIZE] = {0x46, 0x55, 0x5A, 0x5A};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv(VQ_SCRAMBLE_KEY_VARIABLE, "46555a5a", 1);
  handle = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = (const char*)data;
  vqi_session_error_reset(handle);  // no public call empties the list here

  // The strict reader in one piece.
  std::vector<uint8_t> whole(vqi_descramble_size_max(size));
  size_t written = 0;
  vq_scramble_fault fault;
  int rc = vqi_descramble_bytes(kKey, text, size, whole.data(), whole.size(), &written, &fault);
  if (written > whole.size()) abort();
  if (rc == 0 && fault.reason != VQ_SCRAMBLE_FAULT_NONE) abort();

  // The same text in pieces of 1 to 80 bytes gives the same verdict.
  vq_descrambler d;
  vqi_descrambler_init(&d, kKey);
  std::vector<uint8_t> pieces;
  size_t at = 0, step = size ? (size_t)data[0] % 80 + 1 : 1;
  int prc = 0;
  while (at < size && prc == 0) {
    size_t n = size - at < step ? size - at : step, used = 0;
    uint8_t line[VQ_SCRAMBLE_LINE_BYTES];
    uint32_t count = 0;
    prc = vqi_descrambler_take(&d, text + at, n, &used, line, &count);
    if (used > n || count > VQ_SCRAMBLE_LINE_BYTES) abort();
    pieces.insert(pieces.end(), line, line + count);
    at += used;
  }
  if (prc == 0) prc = vqi_descrambler_finish(&d);
  if ((prc == 0) != (rc == 0)) abort();
  if (rc == 0 && (pieces.size() != written ||
                  (written && memcmp(pieces.data(), whole.data(), written) != 0)))
    abort();

  // The lenient decoders of the file scans, line by line through 75 bytes.
  vq_scramble_state state;
  vqi_scramble_init_key(&state, kKey);
  for (size_t start = 0; start < size;) {
    const void* nl = memchr(text + start, '\n', size - start);
    size_t end = nl ? (size_t)((const char*)nl - text) + 1 : size;
    char line[VQ_SCRAMBLE_LINE_BUFFER];
    size_t n = end - start < sizeof line - 1 ? end - start : sizeof line - 1;
    memcpy(line, text + start, n);
    line[n] = '\0';
    uint8_t out[VQ_SCRAMBLE_LINE_BYTES + 1];
    if (vqi_scramble_line_decode(&state, line, out) > VQ_SCRAMBLE_LINE_BYTES) abort();
    uint8_t b64[64];
    vqi_base64_decode(line, b64, sizeof b64);
    start = end;
  }

  // Scrambled and read back, any bytes come back as they were.
  std::string scrambled(vqi_scramble_size(size), '\0');
  if (vqi_scramble_bytes(kKey, data, size, scrambled.data(), scrambled.size(), &written) != 0)
    abort();
  std::vector<uint8_t> back(vqi_descramble_size_max(scrambled.size()));
  if (vqi_descramble_bytes(kKey, scrambled.data(), scrambled.size(), back.data(), back.size(),
                           &written, nullptr) != 0 ||
      written != size || (size && memcmp(back.data(), data, size) != 0))
    abort();

  // A document read from the text, as a scrambled file is read.
  vq_xml* doc = nullptr;
  vqi_xml_read_scrambled_buffer(handle, "fuzz.mrl", data, size, 0, &doc);
  vqx_xml_free(handle, doc);
  int32_t code = 0;
  char message[VQ_NAME_TEXT_SIZE];
  vq_error_info_get(handle, &code, message);
  return 0;
}

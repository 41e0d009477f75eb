// Fuzzes the conversions between the session encodings and UTF-8 that
// every text argument and result of the engine passes through.
//
// Input: byte 0 picks the session encoding, byte 1 the conversion options
// and the output size, the rest is the text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "tamsel.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t encoding = data[0] % 21;  // 20 is not an encoding
  uint32_t options = 0;
  if (data[1] & 1) options |= VQ_OPT_STRICT_ENCODING;
  if (data[1] & 2) options |= VQ_OPT_ENCODING_WARN;
  vq_options_set(handle, options);
  vq_session_encoding_set(handle, encoding);

  // The text, ended by a zero unit on a four-byte boundary so that every
  // unit size finds its end.
  std::vector<char> text(data + 2, data + size);
  text.resize((text.size() + 3) / 4 * 4 + 4, '\0');
  uint32_t len = 1 + (data[1] >> 2) * 32;  // 1 to 2017
  std::vector<char> out(len + 8, '\0');

  vq_xcode_utf8_len(handle, text.data(), out.data(), len);
  vq_xcode_session_len(handle, text.data(), out.data(), len);
  std::vector<char> big(4 * 1028 + 8);
  vq_xcode_utf8(handle, text.data(), big.data());
  vq_xcode_session(handle, text.data(), big.data());
  uint32_t found = 0;
  vq_encoding_get_by_name(handle, text.data(), &found);

  int32_t code = 0;
  char message[VQ_NAME_TEXT_SIZE];
  vq_error_info_get(handle, &code, message);
  return 0;
}

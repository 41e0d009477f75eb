// Fuzzes the historic type texts of the monitoring repository: any text
// parses or is refused without a crash, a parsed text formats to a text that
// parses to the same code and size, and every format of a code and size
// drawn from the input parses back to them.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "mon_repos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int type = 0, length = 0;
  if (MonitorRepository::parseHistoricType(VqbString(text.c_str()), &type, &length)) {
    VqbString formatted;
    if (!MonitorRepository::formatHistoricType(type, length, formatted)) abort();
    int again_type = 0, again_length = 0;
    if (!MonitorRepository::parseHistoricType(formatted, &again_type, &again_length)) abort();
    if (again_type != type || again_length != length) abort();
  }
  if (size >= 8) {
    int32_t code, bytes;
    memcpy(&code, data, 4);
    memcpy(&bytes, data + 4, 4);
    VqbString formatted;
    if (MonitorRepository::formatHistoricType(code, bytes, formatted)) {
      int back_type = 0, back_size = -1;
      if (!MonitorRepository::parseHistoricType(formatted, &back_type, &back_size)) abort();
      if (back_type != code || (code == 4 && back_size != bytes) || (code != 4 && back_size != 0)) abort();
    } else if (!formatted.isEmpty()) {
      abort();
    }
  }
  return 0;
}

// Fuzz target of the server's configuration reader: any bytes give a key
// table or an error text, never a crash; a table that was read answers
// every key it holds, and reading the same text again changes nothing.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cfgfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqb_cfg* cfg = vqb_cfg_create();
  char err[512];
  const char* text = reinterpret_cast<const char*>(data);
  int rc = vqb_cfg_parse(cfg, text, size, err, sizeof err);
  if (rc != 0) {
    if (err[0] == '\0' || vqb_cfg_count(cfg) != 0) abort(); /* a failure tells why, adds nothing */
  } else {
    size_t count = vqb_cfg_count(cfg);
    if (vqb_cfg_parse(cfg, text, size, err, sizeof err) != 0 || vqb_cfg_count(cfg) != count) abort();
    /* Every key of a line is found again, whatever its case. */
    std::string all(text, size);
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(start, end - start);
      size_t eq = line.find('=');
      size_t first = line.find_first_not_of(" \t\r\f\v");
      if (eq != std::string::npos && first != std::string::npos && line[first] != '#') {
        std::string key = line.substr(0, eq);
        key.erase(0, key.find_first_not_of(" \t\r\f\v"));
        key.erase(key.find_last_not_of(" \t\r\f\v") + 1);
        for (char& c : key) c = (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        char value[64];
        int n = 0;
        if (vqb_cfg_get(cfg, key.c_str(), value, sizeof value) != 0) abort();
        if (strlen(value) >= sizeof value) abort();
        vqb_cfg_get_int(cfg, key.c_str(), &n);
      }
      start = end + 1;
    }
  }
  vqb_cfg_free(cfg);
  return 0;
}

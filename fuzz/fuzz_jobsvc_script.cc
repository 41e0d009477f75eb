// Fuzzes the scripted service client's reader of the JOBSVC/SCRIPT file:
// any bytes as the script. A script that is taken gives a client whose
// calls answer consistently: a success has no error, a failure a code text,
// "Timeout" exactly for the time-out result.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "cfgfile.h"
#include "jobsvcclient.h"

namespace {

std::string scriptPath() {
  static std::string path = [] {
    char dir[] = "/tmp/fuzz_jobsvc_XXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    std::string p = std::string(dir) + "/script.txt";
    vqb_cfg_set(vqbGetConfigOptions(), "JOBSVC/SCRIPT", p.c_str(), nullptr, 0);
    vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/JOURNAL");
    return p;
  }();
  return path;
}

void check(rta_client* c, int rc) {
  const char* code = nullptr;
  const char* text = nullptr;
  rta_get_error(c, &code, &text);
  if (rc == JSC_OK && (code != nullptr || text != nullptr)) abort();
  if (rc != JSC_OK && (code == nullptr || text == nullptr)) abort();
  if (rc != JSC_OK && (strcmp(code, "Timeout") == 0) != (rc == JSC_TIMEOUT)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = scriptPath();
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  /* The service is the first word after "svc " when there is one. */
  std::string text((const char*)data, size), service = "any";
  size_t at = text.find("svc ");
  if (at != std::string::npos) service = text.substr(at + 4, text.find_first_of(" \t\r\n", at + 4) - at - 4);
  rta_client* c = rta_initialize("fuzz.example", 1, service.c_str(), 1);
  if (c == nullptr) return 0;
  check(c, rta_set_credentials(c, "bob", "pw"));
  check(c, rta_add_row(c));
  check(c, rta_set_data_value(c, 0, "v"));
  check(c, rta_run(c));
  rta_terminate(c);
  return 0;
}

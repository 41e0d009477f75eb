// Fuzz target of job id texts: any bytes parse to a job id or to nothing
// (exactly when there is no ':'), never a crash; a parsed id formats to a
// text that parses back to the same job. Without a security manager every
// account is the PUBLIC one, "0" in a parsed id.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "job_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str(); /* a C text ends at its first zero byte */
  size_t first = text.find(':');
  job_id* id = job_id_parse(nullptr, SEC_NO_SECURITY, text.c_str());
  if ((id == nullptr) != (first == std::string::npos)) abort();
  if (id == nullptr) return 0;
  const bool has_account = text.find(':', first + 1) != std::string::npos;
  if (strcmp(id->account_id, has_account ? "0" : "") != 0) abort();
  char* again = job_id_format(nullptr, SEC_NO_SECURITY, id);
  if (again == nullptr || strcmp(jobid_account_part(again), "PUBLIC") != 0) abort();
  job_id* back = job_id_parse(nullptr, SEC_NO_SECURITY, again);
  if (back == nullptr || back->server_start != id->server_start || back->rid != id->rid ||
      strcmp(back->account_id, "0") != 0)
    abort();
  free(back);
  free(again);
  free(id);
  return 0;
}

// Fuzz target of job id texts: any bytes parse to a job id or to nothing
// (exactly when there is no ':'), never a crash; a parsed id formats to a
// text that parses back to the same id.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "job_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str(); /* a C text ends at its first zero byte */
  auth_user user{};
  snprintf(user.user_id, sizeof user.user_id, "%s", "fuzz");
  for (auth_user* who : {SEC_NO_SECURITY, &user}) {
    job_id* id = job_id_parse(nullptr, who, text.c_str());
    if ((id == nullptr) != (text.find(':') == std::string::npos)) abort();
    if (id == nullptr) continue;
    if (strlen(id->account_id) > 32) abort();
    char* again = job_id_format(nullptr, who, id);
    if (again == nullptr) abort();
    job_id* back = job_id_parse(nullptr, who, again);
    if (back == nullptr || back->server_start != id->server_start || back->rid != id->rid) abort();
    if (who == &user && strcmp(back->account_id, id->account_id) != 0) abort();
    if (strchr(again, ':') != nullptr) (void)jobid_account_part(again);
    free(back);
    free(again);
    free(id);
  }
  return 0;
}

/*
** The job WSDL cache. Placeholder bodies while the cache is built: every
** lookup finds nothing.
*/
#include "wsdl_cache.h"

#include <stdlib.h>
#include <string.h>

extern "C" {

// Answers the cache calls with fixed values and keeps no state between them. The int functions all
// return a nonzero result, so a caller that takes 0 as success goes down its failure path. Output
// parameters other than prev stay as the caller set them, so they must not be read after such a
// result.
int wsdl_lookup(struct soap*, int, const char*, char**, job_wsdl**) { return -16; }
int wsdl_get_text(struct soap*, int, const char*, char**) { return -16; }
int wsdl_get(struct soap*, int, const char*, job_wsdl**) { return -16; }
int wsdl_get_or_generate(struct soap*, int, const char*, job_wsdl**) { return -16; }
int wsdl_generate(struct soap*, int, const char*) { return -1; }
int wsdl_revalidate(struct soap*, job_wsdl*) { return -16; }
int wsdl_remove(struct soap*, int, const char*, job_wsdl*) { return -16; }
void wsdl_release(soap_server*, job_wsdl*, uint32_t) {}
int wsdl_list_names(struct soap*, int, struct tolvxsd__GetObjectListResponseType*) { return -1; }
job_wsdl* wsdl_cache_find(soap_server*, int, const char*, job_wsdl** prev) {
  // prev is optional; when given it is cleared, so the caller is not left with a stale
  // predecessor.
  if (prev) *prev = nullptr;
  return nullptr;
}
int wsdl_fetch_interface(struct soap*, job_wsdl*, uint32_t*) { return -1; }
int wsdl_interface_differs(const job_wsdl*, const job_wsdl*) { return 1; }
int wsdl_assign_names(job_wsdl*) { return -2; }
char* wsdl_service_base_name(const job_wsdl*) { return nullptr; }
int wsdl_check_mtime(soap_server*, const job_wsdl*, uint32_t) { return -6; }
void wsdl_free_contents(job_wsdl*) {}
// A string literal, not null: callers must not free or change it.
const char* wsdl_kind_dir(const soap_server*, int) { return ""; }
void wsdl_cache_free_all(soap_server*) {}

}

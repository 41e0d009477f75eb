// Fuzz target of the job WSDL file decoder: any bytes give an entry or a
// code, never a read past the image. A decoded entry has a uid of 1 to 16
// letters and digits and a valid name, and its image decodes back to the
// same interface.
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "names.h"
#include "wsdl_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  /* a copy of exactly size bytes, so any read past the end is caught */
  unsigned char* copy = static_cast<unsigned char*>(malloc(size ? size : 1));
  if (size) memcpy(copy, data, size);
  job_wsdl e{};
  int rc = wsdl_file_decode(copy, size, &e);
  free(copy);
  if (rc != 0) {
    if (rc != -1 && rc != -2 && rc != -25) abort();
    wsdl_free_contents(&e);
    return 0;
  }
  size_t uid_len = strlen(e.uid);
  if (uid_len == 0 || uid_len > WSDL_UID_MAX) abort();
  for (size_t i = 0; i < uid_len; i++)
    if (!isalnum(static_cast<unsigned char>(e.uid[i]))) abort();
  if (!is_valid_object_name(e.name) || !e.description) abort();
  unsigned char* image = nullptr;
  size_t image_size = 0;
  if (wsdl_file_image(&e, &image, &image_size) != 0) abort();
  job_wsdl back{};
  if (wsdl_file_decode(image, image_size, &back) != 0 || wsdl_interface_differs(&e, &back) != 0 ||
      strcmp(e.uid, back.uid) != 0 || strcmp(e.name, back.name) != 0 || e.kind != back.kind ||
      e.job_mtime != back.job_mtime)
    abort();
  /* the names computed on load */
  if (wsdl_assign_names(&back) != 0 || strcmp(back.uid, e.uid) != 0 || !back.request_element) abort();
  free(image);
  wsdl_free_contents(&back);
  wsdl_free_contents(&e);
  return 0;
}

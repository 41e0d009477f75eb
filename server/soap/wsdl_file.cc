/*
** Job WSDL files. Placeholder bodies while the files are built.
*/
#include "wsdl_cache.h"

extern "C" {

int wsdl_file_path(const soap_server*, const job_wsdl*, char* path) {
  // Terminates the buffer before failing, so a caller that prints or measures path finds an empty
  // string. The buffer needs room for at least one byte.
  path[0] = '\0';
  return -1;
}
int wsdl_file_save(soap_server*, const job_wsdl*, uint32_t) { return -1; }
int wsdl_file_encode(np_fio_file*, const job_wsdl*) { return -1; }
// Leaves both out parameters unwritten, so they hold nothing to read after the -2.
int wsdl_file_image(const job_wsdl*, unsigned char**, size_t*) { return -2; }
int wsdl_file_read(soap_server*, const char*, job_wsdl*) { return -1; }
int wsdl_file_decode(const unsigned char*, size_t, job_wsdl*) { return -1; }
int wsdl_file_delete(soap_server*, const job_wsdl*, uint32_t) { return 0; }
int wsdl_dir_scan(const char*, int*, wsdl_path_node**) { return -1; }
void wsdl_path_list_free(wsdl_path_node*) {}
int wsdl_cache_load_dir(soap_server*, const char*) { return 0; }

}

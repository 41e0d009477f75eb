/*
** This file implements the file-code registry (vqi_fcreg.h): the constant
** rows of tmfcreg_data.inc and the two look-ups on them, one for the file
** names of definitions (which do not compare the product) and one for
** those of data types (which do). The rows are searched in table order and
** compared byte for byte. It also checks the names that become parts of
** file names.
**
** Tested by fcreg_test.cc.
*/
#include "vqi_fcreg.h"

#include <string.h>

#include "vqi_error.h"
#include "vqi_rc.h"

static const char VQ_MODULE[] = "tmfcreg";

const vq_file_code_row vqi_file_code_rows[VQ_FCREG_ROW_COUNT] = {
#include "tmfcreg_data.inc"
};

/*
** The first row of type whose locale, release and name equal the given
** ones and, when match_product is set, whose product equals product.
** NULL when there is none.
*/
static const vq_file_code_row* fcreg_scan(int match_product, uint32_t product,
                                          int32_t locale_code, int32_t type,
                                          const char* release, const char* name) {
  if (release == NULL || name == NULL) return NULL;
  for (const vq_file_code_row& row : vqi_file_code_rows) {
    if (row.type != type || row.locale_code != locale_code) continue;
    if (match_product && row.product != product) continue;
    if (strcmp(row.release, release) != 0 || strcmp(row.name, name) != 0) continue;
    return &row;
  }
  return NULL;
}

/* See vqi_fcreg.h. */
const vq_file_code_row* vqi_file_code_find_defn(int32_t locale_code, int32_t type,
                                                const char* release, const char* name) {
  if (type == VQ_FCREG_TYPE_DATATYPE) return NULL;
  return fcreg_scan(0, 0, locale_code, type, release, name);
}

/* See vqi_fcreg.h. */
const vq_file_code_row* vqi_file_code_find_datatype(uint32_t product, const char* release,
                                                    int32_t locale_code, const char* name) {
  return fcreg_scan(1, product, locale_code, VQ_FCREG_TYPE_DATATYPE, release, name);
}

/* See vqi_fcreg.h. */
int vqi_file_name_part_check(vq_session* h, const char* name) {
  if (name == NULL) return VQ_E_ARG;
  if (strchr(name, '/') == NULL && strchr(name, '\\') == NULL && strstr(name, "..") == NULL)
    return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_FILE_NAME_PART, name);
}

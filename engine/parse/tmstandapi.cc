/*
** This file implements the back ends of the eleven standardize calls and
** the two by-index workers they share: finding the standardization
** definition (by name, surfaced only or not, or by index), bringing the
** caller's text or tokens in from the session encoding, running the
** standardization in the handle's work area (tmstand.cc) and handing the
** standard form back in the caller's buffer. The calls run behind the
** common call frame with the knowledge-base lock held shared.
**
** Tested by stand_test.cc.
*/
#include <assert.h>
#include <string.h>

#include "tamsel.h"
#include "vqi_encoding.h"
#include "vqi_stand.h"
#include "../core/vqi_encoding.h"
#include "../core/vqi_error.h"
#include "../core/vqi_rc.h"
#include "../core/vqi_trace.h"
#include "../core/vqx.h"

static const char VQ_MODULE[] = "tmstandapi";

/* The definition index of a standardization definition by name (session
** encoding); any: surfaced or not. The look-up's result. */
static int index_by_name(vq_session* h, const char* name, int any, uint32_t* index) {
  uint32_t flags = VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0u);
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_STANDARDIZATION, name, flags, index);
  return rc < 0 ? rc : 0;
}

/*
** Standardizes data (session encoding when convert has VQ_STR_CONVERT)
** with definition index of the current locale into standard (the caller's
** VQ_EXPORT_SHORT_BUFFER bytes, emptied first). Result: the first failure;
** else the import's warning, else the run's, else the export's; else 0.
*/
int vqi_stdzn_by_index(vq_session* h, uint32_t index, const char* data, char* standard,
                       uint32_t convert, vq_stand_info* info) {
  assert(h && data && standard);
  vqi_string_export_clear(h, standard);
  vq_stand_context* area = (vq_stand_context*)h->stand_context;
  if (!area) return VQ_E_STATE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_STANDARDIZATION, index, &defn);
  if (rc < 0) return rc;
  char input[VQ_IMPORT_SHORT_BUFFER];
  uint32_t cut = 0;
  int imported = vqi_string_import_short_ex(h, data, input, convert, &cut);
  if (imported < 0) return imported;
  char output[VQ_STAND_TEXT_BUFFER];
  int ran = vqi_stdzn_run(h, defn, area, input, output, info);
  if (ran < 0) return ran;
  /* A value cut at the import is not the caller's value: its output
  ** cannot equal the caller's input. */
  if (cut && ran == VQ_W_STAND_UNCHANGED) ran = 0;
  int exported = vqi_string_export_short(h, output, standard, convert);
  if (exported < 0) {
    vqi_string_export_clear(h, standard);
    return exported;
  }
  if (imported > 0) return imported;
  if (ran > 0) return ran;
  return exported;
}

/*
** Standardizes count caller records (vq_parse_result_token, texts in the
** session encoding when convert has VQ_STR_CONVERT) with definition index
** into standard (emptied first). A call with more than VQ_STAND_TOKENS
** records, or with a record whose token index is neither -1 nor below
** VQ_STAND_TOKENS, is refused with -802 before anything is mapped; records
** with index -1 are ignored. Result: the first failure; else the last
** import warning, else the run's, else the export's; else 0.
*/
int vqi_stdzn_parsed_by_index(vq_session* h, uint32_t index, const void* input_array,
                              uint32_t count, uint32_t convert, char* standard,
                              vq_stand_info* info) {
  assert(h && input_array && standard);
  const vq_parse_result_token* input = (const vq_parse_result_token*)input_array;
  vqi_string_export_clear(h, standard);
  vq_stand_context* area = (vq_stand_context*)h->stand_context;
  if (!area) return VQ_E_STATE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_STANDARDIZATION, index, &defn);
  if (rc < 0) return rc;
  if (count > VQ_STAND_TOKENS)
    return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_STAND_TOKEN_COUNT, (unsigned)count,
                     (unsigned)VQ_STAND_TOKENS);
  for (uint32_t r = 0; r < count; r++)
    if (input[r].index != VQ_DEFN_NONE && input[r].index >= VQ_STAND_TOKENS)
      return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_STAND_TOKEN_INDEX, (unsigned)r,
                       (unsigned)input[r].index);

  vq_parsed_token records[VQ_STAND_TOKENS];
  int warning = 0;
  for (uint32_t r = 0; r < count; r++) {
    records[r].key = input[r].index;
    char text[VQ_IMPORT_SHORT_BUFFER];
    /* The caller's field holds 1028 bytes; a text without terminator in
    ** it is cut there. */
    char field[sizeof input[r].text + 1];
    memcpy(field, input[r].text, sizeof input[r].text);
    field[sizeof input[r].text] = '\0';
    int imported = vqi_string_import_short(h, field, text, convert);
    if (imported < 0) return imported;
    if (imported > 0) warning = imported;
    memcpy(records[r].text, text, strlen(text) + 1);
  }
  char output[VQ_STAND_TEXT_BUFFER];
  int ran = vqi_stdzn_parsed_run(h, defn, area, records, count, output, info);
  if (ran < 0) return ran;
  int exported = vqi_string_export_short(h, output, standard, convert);
  if (exported < 0) {
    vqi_string_export_clear(h, standard);
    return exported;
  }
  if (warning > 0) return warning;
  if (ran > 0) return ran;
  return exported;
}

/* ---- string input --------------------------------------------------------- */

int vqx_standardize(vq_session* handle, const char* stdzn_defn, const char* data,
                    char* standard) {
  return vqx_standardize_with_info(handle, stdzn_defn, data, standard, NULL);
}

int vqx_standardize_nonsurfaced(vq_session* handle, const char* stdzn_defn, const char* data,
                                char* standard) {
  return vqx_standardize_with_info_nonsurfaced(handle, stdzn_defn, data, standard, NULL);
}

int vqx_standardize_by_index(vq_session* handle, uint32_t index, const char* data,
                             char* standard) {
  return vqi_stdzn_by_index(handle, index, data, standard, VQ_STR_CONVERT, NULL);
}

int vqx_standardize_with_info(vq_session* handle, const char* stdzn_defn, const char* data,
                              char* standard, vq_stand_info* stand_info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = index_by_name(handle, stdzn_defn, 0, &index);
  if (rc < 0) return rc;
  return vqi_stdzn_by_index(handle, index, data, standard, VQ_STR_CONVERT, stand_info);
}

int vqx_standardize_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn,
                                          const char* data, char* standard,
                                          vq_stand_info* stand_info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = index_by_name(handle, stdzn_defn, 1, &index);
  if (rc < 0) return rc;
  return vqi_stdzn_by_index(handle, index, data, standard, VQ_STR_CONVERT, stand_info);
}

int vqx_standardize_by_index_with_info(vq_session* handle, uint32_t index, const char* data,
                                       char* standard, vq_stand_info* stand_info) {
  if (VQI_TRACING(handle))
    vqi_trace(handle, 0, VQ_MODULE, "vqx_standardize_by_index_with_info", "index %u", index);
  return vqi_stdzn_by_index(handle, index, data, standard, VQ_STR_CONVERT, stand_info);
}

/* ---- parsed input ----------------------------------------------------------- */

int vqx_standardize_parsed(vq_session* handle, const char* stdzn_defn,
                           const vq_parse_result_token* input_array, uint32_t count,
                           char* standard) {
  return vqx_standardize_parsed_with_info(handle, stdzn_defn, input_array, count, standard, NULL);
}

int vqx_standardize_parsed_nonsurfaced(vq_session* handle, const char* stdzn_defn,
                                       const vq_parse_result_token* input_array, uint32_t count,
                                       char* standard) {
  return vqx_standardize_parsed_with_info_nonsurfaced(handle, stdzn_defn, input_array, count,
                                                      standard, NULL);
}

int vqx_standardize_parsed_by_index(vq_session* handle, uint32_t index,
                                    const vq_parse_result_token* input_array, uint32_t count,
                                    char* standard) {
  return vqi_stdzn_parsed_by_index(handle, index, input_array, count, VQ_STR_CONVERT, standard,
                                   NULL);
}

int vqx_standardize_parsed_with_info(vq_session* handle, const char* stdzn_defn,
                                     const vq_parse_result_token* input_array, uint32_t count,
                                     char* standard, vq_stand_info* stand_info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = index_by_name(handle, stdzn_defn, 0, &index);
  if (rc < 0) return rc;
  return vqi_stdzn_parsed_by_index(handle, index, input_array, count, VQ_STR_CONVERT, standard,
                                   stand_info);
}

int vqx_standardize_parsed_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn,
                                                 const vq_parse_result_token* input_array,
                                                 uint32_t count, char* standard,
                                                 vq_stand_info* stand_info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = index_by_name(handle, stdzn_defn, 1, &index);
  if (rc < 0) return rc;
  return vqi_stdzn_parsed_by_index(handle, index, input_array, count, VQ_STR_CONVERT, standard,
                                   stand_info);
}

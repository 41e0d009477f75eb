/*
** The error list of a handle: recording errors with their catalogue texts,
** the table that gives the message of a result code, and the error exports.
** Every engine module records a failure through vqi_set_error; the public
** call frame records, through vqi_error_set_last_rc, a negative result that
** its back end did not record.
**
** Tested by error_test.cc.
*/
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "msgcat.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmerr";

const vq_error_record vqi_error_empty_record = {0, ""};

/* Result code to catalogue message; codes not listed report 1530. */
static const struct {
  int code;
  int message;
} error_messages[] = {
    {-100, 1495}, {-101, 1496}, {-102, 1800}, {-300, 1500}, {-301, 1501}, {-400, 1502},
    {-401, 1503}, {-402, 1504}, {-403, 1505}, {-404, 1506}, {-405, 1507}, {-406, 1508},
    {-407, 1509}, {-500, 1510}, {-501, 1511}, {-600, 1512}, {-601, 1513}, {-602, 1514},
    {-603, 1515}, {-604, 1516}, {-700, 1517}, {-701, 1518}, {-702, 1519}, {-703, 1520},
    {-704, 1521}, {-705, 1522}, {-706, 1523}, {-707, 1524}, {-708, 1532}, {-800, 1525},
    {-801, 1526}, {-802, 1527}, {-803, 1528}, {-10000, 1529},
};
#define VQ_MSG_UNKNOWN_CODE 1530

/* The catalogue message number recorded for a result code. */
int vqi_error_msg_id_get(vq_session* h, int code) {
  (void)h;
  for (const auto& row : error_messages)
    if (row.code == code) return row.message;
  return VQ_MSG_UNKNOWN_CODE;
}

/* 1 for the codes after which a handle should not go on: -100 and -600. */
int vqi_error_is_critical(int code) { return code == VQ_E_NULL_HANDLE || code == VQ_E_MEMORY; }

/* Records one error with the text of catalogue message `message` formatted
** with the arguments. Takes and clears the pending source. Returns 0, 108
** when the catalogue has no text (the record keeps an empty text), 109 when
** VQ_OPT_NO_ERRORS suppresses records, -600 when the list cannot grow (the
** list is then unchanged). Without a handle nothing happens and 0 is
** returned. */
int vqi_set_error(vq_session* h, int code, int message, ...) {
  if (!h) return 0;
  const char* source = h->pending_file ? h->pending_file : "";
  uint32_t line = h->pending_line;
  h->pending_file = "";
  h->pending_line = 0;
  if (h->options & VQ_OPT_NO_ERRORS) return VQ_W_NO_ERRORS;

  if (h->error_count == h->error_capacity) {
    vq_error_record* grown = static_cast<vq_error_record*>(
        realloc(h->errors, (h->error_capacity + 1) * sizeof(vq_error_record)));
    if (!grown) return VQ_E_MEMORY;
    h->errors = grown;
    h->error_capacity++;
    /* The array moved: last_error must point into the new storage. */
    if (h->error_count > 0) h->last_error = &h->errors[h->error_count - 1];
  }
  vq_error_record* record = &h->errors[h->error_count];
  record->code = code;
  va_list args;
  va_start(args, message);
  int found = msgcat_get_loc_vmessage(source, line, h->message_language, VQ_MSG_COMPONENT, message,
                                      record->text, sizeof record->text, args);
  va_end(args);
  if (found < 0) record->text[0] = '\0';
  h->error_count++;
  h->last_error = record;

  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_set_error", "Error: %s (rc = %d)", record->text, code);
  return found < 0 ? VQ_W_NO_MESSAGE : 0;
}

/* The frame's fallback: a negative result is recorded with its table
** message when the call recorded nothing itself. Always 0. */
int vqi_error_set_last_rc(vq_session* h, int result) {
  if (!h || result >= 0 || h->error_count > 0) return 0;
  VQI_SOURCE(h);
  vqi_set_error(h, result, vqi_error_msg_id_get(h, result));
  return 0;
}

/* Asks the catalogue to accept a message language; -101 when it refuses
** (the handle keeps its language). The language is kept cut to 20 bytes. */
int vqi_error_locale_apply(vq_session* h, const char* language) {
  if (!h || !language || msgcat_set_locale(language) < 0) return VQ_E_LANGUAGE;
  vqi_strlcpy(h->message_language, language, sizeof h->message_language);
  return 0;
}

void vqi_error_record_copy(const vq_error_record* src, vq_error_record* dst) {
  dst->code = src->code;
  memcpy(dst->text, src->text, sizeof dst->text);
}

void vqi_error_source_copy(const vq_session* src, vq_session* dst) {
  dst->pending_line = src->pending_line;
  dst->pending_file = src->pending_file;
}

/* Gives dst an array of exactly as many records as src has, each copied;
** dst's last_error names the last copy. -600 leaves dst's list empty. */
int vqi_error_list_copy(const vq_session* src, vq_session* dst) {
  vqi_error_list_free(dst);
  if (src->error_count == 0) return 0;
  dst->errors = static_cast<vq_error_record*>(malloc(src->error_count * sizeof(vq_error_record)));
  if (!dst->errors) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < src->error_count; i++) vqi_error_record_copy(&src->errors[i], &dst->errors[i]);
  dst->error_count = dst->error_capacity = src->error_count;
  dst->last_error = &dst->errors[dst->error_count - 1];
  return 0;
}

/* Frees the error array; the list is empty afterwards. */
void vqi_error_list_free(vq_session* h) {
  free(h->errors);
  h->errors = nullptr;
  h->error_count = h->error_capacity = 0;
  h->last_error = &vqi_error_empty_record;
}

/* Empties the error list and keeps its array: the first step of every call. */
int vqi_session_error_reset(vq_session* h) {
  vqi_error_list_empty(h);
  return 0;
}

/* Maps a result of the linguistic library's speller functions. */
int vqi_error_from_speller_rc(int result) {
  switch (result) {
    case 0: return 0;
    case -100: return VQ_E_MEMORY;
    case -101: return VQ_E_LOCK_CREATE;
    case -202: return VQ_E_ARG;
    case -201: case -300: case -301: case -302: return VQ_E_STATE;
    default: return VQ_E_GENERIC;
  }
}

/* Maps a result of the outside file library. */
int vqi_error_from_file_rc(int result) {
  switch (result) {
    case 0: return 0;
    case 2: return VQ_E_MEMORY;
    case 3: case 5: return VQ_E_NOT_FOUND_FILE;
    case 4: return VQ_E_FILE_ACCESS;
    case 6: case 8: case 11: return VQ_E_FILE;
    case 7: return VQ_E_FILE_IN_USE;
    case 9: case 13: return VQ_E_ARG;
    case 10: return VQ_E_DEPTH;
    case 12: return VQ_E_FILE_WRITE;
    default: return VQ_E_GENERIC;
  }
}

/* ---- exports ---------------------------------------------------------- */

#define VQ_ERROR_EXPORT_SIZE 4096

extern "C" VQ_API int vq_error_info_get(vq_session* h, int32_t* error_code, char* error_string) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!error_code || !error_string) {
    char text[VQ_ERROR_EXPORT_SIZE + 1];
    vqi_format(text, sizeof text, "'%s' is null.", !error_code ? "error_code" : "error_string");
    return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
  }
  const vq_error_record* last = h->last_error ? h->last_error : &vqi_error_empty_record;
  *error_code = last->code;
  const char* text = last->text[0] ? last->text : "No error info available";
  return vqi_string_export(h, text, error_string, VQ_ERROR_EXPORT_SIZE, 1);
}

extern "C" VQ_API int vq_error_info_get_by_index(vq_session* h, uint32_t index, int32_t* code, char* text) {
  if (!code || !text) return VQ_E_ARG;
  *code = 0;
  text[0] = '\0';
  if (!h) return VQ_E_NULL_HANDLE;
  if (index >= h->error_count) return VQ_E_RANGE;
  *code = h->errors[index].code;
  return vqi_string_export(h, h->errors[index].text, text, VQ_ERROR_EXPORT_SIZE, 1);
}

extern "C" VQ_API int vq_error_count_get(vq_session* h, uint32_t* count) {
  if (!count) return VQ_E_ARG;
  *count = 0;
  if (!h) return VQ_E_NULL_HANDLE;
  *count = h->error_count;
  return 0;
}

extern "C" VQ_API int vq_error_is_critical(int32_t code) { return vqi_error_is_critical(code); }

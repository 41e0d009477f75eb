/*
** The error list of a handle and the one way a module records a failure.
**
** A module sets the pending source with VQI_SOURCE(h) and then calls
** vqi_set_error; VQI_ERROR(h, code, msg, ...) does both. Message texts come
** from the message catalogue under the component "VO Rurova".
*/
#ifndef VQI_ERROR_H
#define VQI_ERROR_H

#include "vqi_session.h"

#define VQ_MSG_COMPONENT "VO Rurova"
#define VQ_MSG_NULL_ARG 57

/* Every source file of the engine defines its module name, used for the
** pending source of its errors and for its trace lines. */
static inline void vqi_pending_source(vq_session* h, const char* module, uint32_t line) {
  if (h) {
    h->pending_file = module;
    h->pending_line = line;
  }
}
#define VQI_SOURCE(h) vqi_pending_source((h), VQ_MODULE, (uint32_t)__LINE__)

#define VQI_ERROR(h, code, msg, ...) \
  (VQI_SOURCE(h), (void)vqi_set_error((h), (code), (msg)__VA_OPT__(, ) __VA_ARGS__), (code))

/* Records one error; returns 0, 108, 109 or -600 (0 without a handle). */
int vqi_set_error(vq_session* h, int code, int message, ...);
/* Records a negative result with its table message when nothing was recorded. */
int vqi_error_set_last_rc(vq_session* h, int result);
int vqi_error_msg_id_get(vq_session* h, int code);
int vqi_error_is_critical(int code);
int vqi_error_locale_apply(vq_session* h, const char* language);
void vqi_error_record_copy(const vq_error_record* src, vq_error_record* dst);
void vqi_error_source_copy(const vq_session* src, vq_session* dst);
/* Copies the error list of src into dst (used by the handle copy). */
int vqi_error_list_copy(const vq_session* src, vq_session* dst);
void vqi_error_list_free(vq_session* h);
int vqi_error_from_speller_rc(int result);
int vqi_error_from_file_rc(int result);

extern const vq_error_record vqi_error_empty_record;

/* Empties the error list and keeps its array (vqi_session_error_reset; the
** call frame writes it out). */
static inline void vqi_error_list_empty(vq_session* h) {
  h->error_count = 0;
  h->last_error = &vqi_error_empty_record;
}

#endif /* VQI_ERROR_H */

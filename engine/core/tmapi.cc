/*
** The public-call frame and the wrappers of every export in the export
** table. A wrapper checks the handle, empties the error list, traces its
** entry, checks the handle's mode and its pointer arguments, enters one
** nesting level with the shared knowledge-base lock when its row asks for
** it, calls its back end, records a failure the back end left unrecorded,
** traces its exit and leaves the level.
*/
#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmapi";

#define VQ_NULL_TEXT_SIZE 4097

/* A null handle gives -100 when flag bit 0 is set; nothing is recorded. */
int vqi_api_handle_check(vq_session* h, const char* source, uint32_t line, uint32_t flag) {
  (void)source;
  (void)line;
  return (flag & 1) && !h ? VQ_E_NULL_HANDLE : 0;
}

/* -501 for an edit-only call on a run-time handle, -500 for a run-time-only
** call on an edit handle; nothing is recorded. */
int vqi_api_mode_check(vq_session* h, const char* source, uint32_t line, uint32_t mode) {
  (void)source;
  (void)line;
  if ((mode & VQ_MODE_EDIT) && !vqi_is_edit(h)) return VQ_E_RUNTIME_HANDLE;
  if ((mode & VQ_MODE_RUNTIME) && vqi_is_edit(h)) return VQ_E_EDIT_HANDLE;
  return 0;
}

/* With flag bit 0 set, a null value records -802 with "'<name>' is null." */
int vqi_api_arg_null_check(vq_session* h, const char* source, uint32_t line, uint32_t flag,
                           const char* name, const void* value) {
  if (!(flag & 1) || value) return 0;
  char text[VQ_NULL_TEXT_SIZE];
  vqi_format(text, sizeof text, "'%s' is null.", name);
  h->pending_file = source;
  h->pending_line = line;
  vqi_set_error(h, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
  return VQ_E_ARG;
}

/* See vqi_frame.h. */
void vqi_api_trace(vq_session* h, const vqi_api_info* info, int exit, int result) {
  if (exit)
    vqi_trace(h, 0, VQ_MODULE, info->backend, "API Exit, rc=%d", result);
  else
    vqi_trace(h, 0, VQ_MODULE, info->backend, "API Entry");
}

/* The shorter frame of the iterator calls that return a value: no handle,
** mode or null checks, no lock, and the level is entered only below 256.
** Returns 1 when a level was entered. */
int vqi_api_nonrc_begin(vq_session* h, const char* backend) {
  vqi_session_error_reset(h);
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, backend, "API Entry");
  if (h->depth >= VQ_MAX_DEPTH) return 0;
  h->lock_marks[h->depth] = 0;
  h->depth++;
  return 1;
}

void vqi_api_nonrc_end(vq_session* h, const char* backend, int entered) {
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, backend, "API Exit, non-rc call");
  if (entered) h->depth--;
}

/* The wrappers. */
#define VQ_EXPORT VQI_DEFINE_EXPORT
#include "vq_exports.def"
#undef VQ_EXPORT

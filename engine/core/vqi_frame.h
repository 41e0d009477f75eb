/*
** The public-call frame that every export of the export table runs, and the
** macro that expands a table row into its wrapper.
*/
#ifndef VQI_FRAME_H
#define VQI_FRAME_H

#include "vq_pp.h"
#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_session.h"
#include "vqi_trace.h"

enum { VQ_MODE_ANY = 0, VQ_MODE_RUNTIME = 1, VQ_MODE_EDIT = 2 };
enum { VQ_FRAME_PLAIN = 0, VQ_FRAME_KEEP_ERRORS = 1 };

/* The four settings of a wrapper. */
typedef struct vqi_api_info {
  const char* backend; /* "vqx_<name>", the function name of its trace lines */
  uint32_t mode;
  uint32_t lock;
  uint32_t flags;
} vqi_api_info;

int vqi_api_handle_check(vq_session* h, const char* source, uint32_t line, uint32_t flag);
int vqi_api_mode_check(vq_session* h, const char* source, uint32_t line, uint32_t mode);
int vqi_api_arg_null_check(vq_session* h, const char* source, uint32_t line, uint32_t flag,
                           const char* name, const void* value);
/* The shared lock of a row whose lock flag (bit 0) asks for it. */
static inline int vqi_api_read_lock_acquire(vq_session* h, uint32_t flag) {
  return (flag & 1) ? vqi_mrl_read_lock_acquire(h, h->mrl) : 0;
}
static inline int vqi_api_read_lock_release(vq_session* h, uint32_t flag) {
  return (flag & 1) ? vqi_mrl_read_lock_release(h, h->mrl) : 0;
}

/* The entry line ("API Entry") or, with exit 1, the exit line ("API Exit,
** rc=%d") of a call, under the module tmapi; written with tracing on. */
void vqi_api_trace(vq_session* h, const vqi_api_info* info, int exit, int result);

/* The steps below are written out in every wrapper: its settings are
** constants there, so only the steps they ask for remain, and a call that
** meets no failure and no tracing makes no call of the frame's own. */

/* Frame steps 1 to 4: handle check, error reset, entry trace, mode check.
** 0 to go on, else the result. */
static inline int vqi_api_begin(vq_session* h, const vqi_api_info* info) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!(info->flags & VQ_FRAME_KEEP_ERRORS)) vqi_error_list_empty(h);
  if (VQI_TRACING(h)) vqi_api_trace(h, info, 0, 0);
  if (info->mode != VQ_MODE_ANY) return vqi_api_mode_check(h, "tmapi", __LINE__, info->mode);
  return 0;
}

/* Steps 6 to 8: enters a nesting level and takes the shared lock when the
** row asks for it; -601 when 256 calls already run on the handle (nothing
** changes then). The acquisition reports no failure. */
static inline int vqi_api_enter(vq_session* h, const vqi_api_info* info) {
  if (h->depth >= VQ_MAX_DEPTH) return VQ_E_DEPTH;
  h->lock_marks[h->depth] = info->lock;
  h->depth++;
  (void)vqi_api_read_lock_acquire(h, info->lock);
  return 0;
}

/* Steps 1 to 8 of a call whose checked arguments are all given (step 5
** passes). */
static inline int vqi_api_start(vq_session* h, const vqi_api_info* info) {
  int rc = vqi_api_begin(h, info);
  return rc != 0 ? rc : vqi_api_enter(h, info);
}

/* Steps 10 to 13: records an unrecorded failure, traces the exit, leaves
** the level and releases its lock (by the mark of the level left). A failed
** release replaces the result. */
static inline int vqi_api_end(vq_session* h, const vqi_api_info* info, int result) {
  if (result < 0) vqi_error_set_last_rc(h, result);
  if (VQI_TRACING(h)) vqi_api_trace(h, info, 1, result);
  h->depth--;
  int released = vqi_api_read_lock_release(h, h->lock_marks[h->depth]);
  return released < 0 ? released : result;
}

/* The shorter frame of the calls that return a value instead of a code. */
int vqi_api_nonrc_begin(vq_session* h, const char* backend);
void vqi_api_nonrc_end(vq_session* h, const char* backend, int entered);

/* The parts of a row's (check, type, name) argument triples. */
#define VQ_P_TYPE(check, type, name) type
#define VQ_P_NAME(check, type, name) name
#define VQ_P_DECL(p) , VQ_P_TYPE p VQ_P_NAME p
#define VQI_P_CALL(p) , VQ_P_NAME p
#define VQI_P_CHECK_N(name)                                                           \
  if ((rc_ = vqi_api_arg_null_check(handle, "tmapi", __LINE__, 1, #name,             \
                                    (const void*)(name))) != 0)                       \
    return rc_;
#define VQI_P_CHECK__(name)
#define VQI_P_CHECK_I(check, type, name) VQI_P_CHECK_##check(name)
#define VQI_P_CHECK(p) VQI_P_CHECK_I p
/* "|| !name" for an argument the row checks, nothing for the others. */
#define VQI_P_NULL_N(name) || !(name)
#define VQI_P_NULL__(name)
#define VQI_P_NULL_I(check, type, name) VQI_P_NULL_##check(name)
#define VQI_P_NULL(p) VQI_P_NULL_I p

/* Expands one row of the export table into its wrapper. A call with a
** checked argument null runs the steps one by one up to the check that
** refuses it; the others run steps 1 to 8 in one call. */
#define VQI_DEFINE_EXPORT(name, mode, lock, flags, ...)                               \
  extern "C" VQ_API int vq_##name(vq_session* handle                                  \
                                      VQ_PP_FOR_EACH(VQ_P_DECL, __VA_ARGS__)) {       \
    static const vqi_api_info info_ = {"vqx_" #name, mode, lock, flags};              \
    int rc_;                                                                          \
    if (0 VQ_PP_FOR_EACH(VQI_P_NULL, __VA_ARGS__)) {                                  \
      if ((rc_ = vqi_api_begin(handle, &info_)) != 0) return rc_;                     \
      VQ_PP_FOR_EACH(VQI_P_CHECK, __VA_ARGS__)                                        \
      if ((rc_ = vqi_api_enter(handle, &info_)) != 0) return rc_;                     \
    } else if ((rc_ = vqi_api_start(handle, &info_)) != 0) {                          \
      return rc_;                                                                     \
    }                                                                                 \
    rc_ = vqx_##name(handle VQ_PP_FOR_EACH(VQI_P_CALL, __VA_ARGS__));                 \
    return vqi_api_end(handle, &info_, rc_);                                          \
  }

/* Declares the back end of one row. */
#define VQI_DECLARE_BACKEND(name, mode, lock, flags, ...) \
  int vqx_##name(vq_session* handle VQ_PP_FOR_EACH(VQ_P_DECL, __VA_ARGS__));

#endif /* VQI_FRAME_H */

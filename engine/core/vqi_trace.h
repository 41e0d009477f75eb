/*
** Tracing: one text file per first handle, shared with its clones, switched
** on by TAMSEL_TRACE_FILE. Callers test VQI_TRACING(h) before building any
** message, so tracing off costs one test.
*/
#ifndef VQI_TRACE_H
#define VQI_TRACE_H

#include <stdio.h>

#include "vqi_session.h"

#define VQ_TRACE_PATH_SIZE 16385
#define VQ_TRACE_MAX_MODULES 128

#define VQ_TRACE_OPT_OVERWRITE 0x1u
#define VQ_TRACE_OPT_ALL 0x2u
#define VQ_TRACE_OPT_EXCLUDE 0x4u

struct np_mutex;

typedef struct vq_trace_info {
  uint32_t enabled;
  char path[VQ_TRACE_PATH_SIZE];
  uint32_t options;
  char* modules[VQ_TRACE_MAX_MODULES + 1]; /* modules[0] owns the text */
  uint32_t ref_count;
  FILE* file;
  struct np_mutex* mutex;
} vq_trace_info;

#define VQI_TRACING(h) ((h) && (h)->trace && (h)->trace->enabled)

int vqi_trace_info_create(vq_session* h, vq_trace_info** out);
int vqi_trace_info_share(vq_trace_info* src, vq_trace_info** out);
int vqi_trace_info_destroy(vq_session* h, vq_trace_info* trace);
void vqi_trace(vq_session* h, uint32_t flags, const char* module, const char* function,
               const char* format, ...) __attribute__((format(printf, 5, 6)));
void vqi_trace_printf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif /* VQI_TRACE_H */

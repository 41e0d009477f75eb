/*
** Tracing. A first handle reads TAMSEL_TRACE_FILE, TAMSEL_TRACE_OPTIONS and
** TAMSEL_TRACE_MODULES and opens the trace file; its clones share the record,
** the file and the recursive mutex, so the lines of every thread of one
** handle family go to one file, whole and in order.
*/
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "syscore.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmtrace";

#define VQ_TRACE_ENV_SIZE 16384
#define VQ_TRACE_FORCE 0x2u

/* Splits the module list in place: names end at white space or a comma. */
static void trace_modules_split(vq_trace_info* t, char* copy) {
  uint32_t n = 0;
  char* p = copy;
  while (*p && n < VQ_TRACE_MAX_MODULES) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',') p++;
    if (!*p) break;
    t->modules[n++] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ',') p++;
    if (*p) *p++ = '\0';
  }
  t->modules[n] = nullptr;
  /* modules[0] owns the copy; keep it even when the list came out empty. */
  if (n == 0) free(copy);
}

static void trace_line(vq_trace_info* t, const vq_session* h, uint32_t flags, const char* module,
                       const char* function, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

/* Creates the trace record of a first handle. 0; -600 when the record or its
** mutex cannot be made; -400 when the trace file cannot be opened. With no
** TAMSEL_TRACE_FILE the record exists and tracing stays off. */
int vqi_trace_info_create(vq_session* h, vq_trace_info** out) {
  *out = nullptr;
  vq_trace_info* t = static_cast<vq_trace_info*>(calloc(1, sizeof(vq_trace_info)));
  if (!t) return VQ_E_MEMORY;
  t->ref_count = 1;
  if (np_mutex_create(&t->mutex) != 0) {
    free(t);
    return VQ_E_MEMORY;
  }
  static thread_local char value[VQ_TRACE_ENV_SIZE];
  if (np_env_get("TAMSEL_TRACE_FILE", value, sizeof value) != 0 || value[0] == '\0') {
    *out = t;
    return 0;
  }
  vqi_strlcpy(t->path, value, sizeof t->path);
  if (np_env_get("TAMSEL_TRACE_OPTIONS", value, sizeof value) == 0)
    t->options = (uint32_t)strtoul(value, nullptr, 16);
  t->file = fopen(t->path, (t->options & VQ_TRACE_OPT_OVERWRITE) ? "w" : "a");
  if (!t->file) {
    np_mutex_destroy(t->mutex);
    free(t);
    return VQ_E_FILE;
  }
  t->enabled = 1;
  if (np_env_get("TAMSEL_TRACE_MODULES", value, sizeof value) == 0) {
    const char* start = value;
    while (*start == ' ' || *start == '\t') start++;
    char* copy = vqi_strdup(start);
    if (copy) trace_modules_split(t, copy);
  }
  *out = t;
  /* The handle under construction does not point at the record yet. */
  trace_line(t, h, VQ_TRACE_FORCE, VQ_MODULE, "vqi_trace_info_create", "Tamsel tracing initiated.");
  return 0;
}

/* Hands a clone the source's record with one more reference. */
int vqi_trace_info_share(vq_trace_info* src, vq_trace_info** out) {
  *out = nullptr;
  if (!src) return 0;
  np_mutex_lock(src->mutex);
  src->ref_count++;
  np_mutex_unlock(src->mutex);
  *out = src;
  return 0;
}

/* Writes one line to the record's file when it is selected. */
static void trace_write(vq_trace_info* t, const vq_session* h, uint32_t flags, const char* module,
                        const char* function, const char* format, va_list args) {
  np_mutex_lock(t->mutex);
  uint32_t f = flags | t->options;
  int selected = 1;
  if (!(f & VQ_TRACE_OPT_ALL) && t->modules[0]) {
    int listed = 0;
    for (uint32_t i = 0; t->modules[i]; i++)
      if (strcmp(t->modules[i], module) == 0) {
        listed = 1;
        break;
      }
    selected = (f & VQ_TRACE_OPT_EXCLUDE) ? !listed : listed;
  }
  if (selected && t->file) {
    char when[1024];
    when[0] = '\0';
    np_tix_write(0, 0, when, sizeof when);
    fprintf(t->file, "%s [m=%s, h=%p, t=%x] %s: ", when, module, (const void*)h, vqThreadID(),
            function);
    vfprintf(t->file, format, args);
    fputc('\n', t->file);
    fflush(t->file);
  }
  np_mutex_unlock(t->mutex);
}

/* trace_write with its arguments given in place. */
static void trace_line(vq_trace_info* t, const vq_session* h, uint32_t flags, const char* module,
                       const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  trace_write(t, h, flags, module, function, format, args);
  va_end(args);
}

/* Writes one trace line for the handle; nothing without a handle or with
** tracing off. flags 2 writes the line whatever the module selection. */
void vqi_trace(vq_session* h, uint32_t flags, const char* module, const char* function,
               const char* format, ...) {
  if (!h || !h->trace || !h->trace->enabled) return;
  va_list args;
  va_start(args, format);
  trace_write(h->trace, h, flags, module, function, format, args);
  va_end(args);
}

void vqi_trace_printf(FILE* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
}

/* Drops one reference; the last writes the closing line and frees all. */
int vqi_trace_info_destroy(vq_session* h, vq_trace_info* t) {
  if (!t) return 0;
  np_mutex_lock(t->mutex);
  if (--t->ref_count > 0) {
    np_mutex_unlock(t->mutex);
    return 0;
  }
  /* The mutex is held: writing the farewell takes it a second time. */
  if (t->enabled)
    trace_line(t, h, VQ_TRACE_FORCE, VQ_MODULE, "vqi_trace_info_destroy",
               "Tamsel tracing terminated.");
  np_mutex_unlock(t->mutex);
  np_mutex_destroy(t->mutex);
  if (t->file) fclose(t->file);
  free(t->modules[0]);
  free(t);
  return 0;
}

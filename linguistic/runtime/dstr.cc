/*
** Dynamic byte strings with the message formatter and the line reader,
** UTF-16 line buffers and the hexadecimal digit (see containers.h).
** Formatted appends reserve an estimate first and then format bounded by
** the buffer: an estimate that falls short costs a second pass, never a
** write past the end. Tested by containers_test.cc.
*/
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "containers.h"
#include "fs_frame.h"
#include "pools.h"

/* ======================================================================
** dstr
*/

extern "C" dstr* init_dstr(uint32_t n) {
  dstr* d = (dstr*)p_alloc(sizeof(dstr));
  d->growable = 1;
  d->text = (char*)p_pool_alloc(nullptr, (uint64_t)n + 1);
  memset(d->text, 0, (size_t)n + 1);
  d->length = 0;
  d->capacity = (uint64_t)n + 1;
  d->pool = nullptr;
  return d;
}

extern "C" dstr* init_dstr_plmr(uint32_t n, plmr* pool) {
  if (pool == nullptr) return init_dstr(n);
  dstr* d = (dstr*)alloc_plmr(pool, sizeof(dstr));
  d->growable = 1;
  d->text = (char*)alloc_plmr(pool, n > 0 ? n : 1);  /* room for the terminator */
  d->text[0] = '\0';
  d->length = 0;
  d->capacity = n;
  d->pool = pool;
  return d;
}

extern "C" void rm_dstr(dstr* d) {
  if (d == nullptr || d->pool != nullptr) return;
  p_free(d->text);
  p_free(d);
}

extern "C" int resize_dstr(dstr* d, uint64_t n) {
  if (n <= d->capacity) return 1;
  char* text = (char*)p_pool_alloc(d->pool, n);
  memset(text, 0, (size_t)n);
  /* A pooled buffer of capacity 0 still holds its terminator byte. */
  memcpy(text, d->text, d->capacity > 0 ? (size_t)d->capacity : 1);
  p_pool_free(d->pool, d->text);
  d->text = text;
  d->capacity = n;
  return 1;
}

extern "C" void set_dstr(dstr* d, const char* s) {
  size_t len = strlen(s);
  if (len >= d->capacity) resize_dstr(d, (uint64_t)len + 1);
  memmove(d->text, s, len + 1);
  d->length = len;
}

extern "C" void setn_dstr(dstr* d, const char* s, uint32_t n) {
  d->length = 0;
  d->text[0] = '\0';
  if ((uint64_t)n + 2 > d->capacity) resize_dstr(d, (uint64_t)n + 1002);
  strncpy(d->text, s, n);  /* stops at a zero byte of s and pads with zeros */
  d->length = n;
  d->text[n] = '\0';
}

extern "C" void setb_dstr(dstr* d, const void* buf, uint32_t n) {
  if (d->capacity < d->length + n + 2) resize_dstr(d, 2 * (d->length + n) + 1004);
  memmove(d->text, buf, n);
  d->length = n;
  d->text[n] = '\0';
}

extern "C" void cat_dstr(dstr* d, const char* s) {
  size_t len = strlen(s);
  if (d->capacity < d->length + len + 2) resize_dstr(d, 2 * (d->length + len) + 1004);
  size_t at = strnlen(d->text, (size_t)d->capacity);
  memcpy(d->text + at, s, len + 1);
  d->length = at + len;
}

extern "C" void cat0_dstr(dstr* d, const char* s) {
  size_t len = strlen(s);
  uint64_t need = d->length + 2 + len;
  if (need > d->capacity) resize_dstr(d, need + 1000);
  if (d->length == 0) {
    memcpy(d->text, s, len + 1);
    d->length = len;
  } else {
    memcpy(d->text + d->length + 1, s, len + 1);
    d->length += len + 1;
  }
}

extern "C" char* setc_dstr(dstr* d, uint64_t i, int c) {
  if (!d->growable) return nullptr;
  if (i >= d->capacity) resize_dstr(d, i + 1 > 2 * d->capacity ? i + 1 : 2 * d->capacity);
  d->text[i] = (char)c;
  if (i > d->length) d->length = i;
  return &d->text[i];
}

extern "C" int read_line_dstr(dstr* d, vstream* vs) {
  if (vs->eof || vs->pos >= vs->file->size) return 0;
  d->length = 0;
  d->text[0] = '\0';
  if (d->capacity < 1024) resize_dstr(d, 1024);
  uint64_t at = 0;  /* where the next piece of the line goes */
  for (;;) {
    uint64_t cap = d->capacity;
    d->text[cap - 1] = 7;  /* survives unless the piece filled the buffer */
    uint64_t room = cap - at;
    if (room > INT_MAX) room = INT_MAX;
    char* got = p_fgets(d->text + at, (int)room, vs);
    if (got == nullptr) break;  /* the stream ended; what was read is terminated */
    if (d->text[cap - 1] == 7) break;
    if (cap >= 2 && d->text[cap - 2] == '\n') break;
    at = cap - 1;  /* over the old terminator */
    resize_dstr(d, 2 * cap);
  }
  size_t len = strnlen(d->text, (size_t)d->capacity);
  while (len > 0 && (d->text[len - 1] == '\r' || d->text[len - 1] == '\n')) len--;
  d->text[len] = '\0';
  d->length = len;
  return 1;
}

extern "C" int read_file_dstr(dstr* d, const char* name) {
  d->length = 0;
  d->text[0] = '\0';
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return 0;
  uint32_t size = vs->file->size;
  if (size == 0) {
    p_fclose(vs);
    return 0;
  }
  if (d->capacity < (uint64_t)size + 1) resize_dstr(d, (uint64_t)size + 1);
  size_t n = p_fread(d->text, 1, size, vs);
  d->length = n;
  d->text[n] = '\0';
  end_cookie_fs(vs);
  p_fclose(vs);
  return 1;
}

extern "C" uint32_t estimate_fmt_len(const char* fmt, va_list args) {
  uint64_t n = 1;
  const char* p = fmt;
  while (*p != '\0') {
    if (*p++ != '%') {
      n++;
      continue;
    }
    bool is_long = false;  /* set by L, q or a second l; doubles the numbers */
    int l_count = 0;       /* l letters seen: the argument's real type */
    bool big = false;      /* L or q: long double or long long */
    for (;;) {
      char c = *p;
      if (c == '\0') break;
      p++;
      if (c == '%') {
        n++;
        break;
      }
      if (c == '*') {
        int v = va_arg(args, int);
        if (v > 0) n += (uint64_t)v;
        continue;
      }
      if (c >= '1' && c <= '9') {
        uint64_t v = (uint64_t)(c - '0');
        while (*p >= '0' && *p <= '9') v = v * 10 + (uint64_t)(*p++ - '0');
        n += v;
        continue;
      }
      if (c == 'L' || c == 'q') {
        is_long = big = true;
        continue;
      }
      if (c == 'l') {
        if (++l_count >= 2) is_long = true;
        continue;
      }
      if (c == 'D' || c == 'O' || c == 'U') {
        (void)va_arg(args, long);
        n += 32;
        break;
      }
      if (c == 'n' || c == 'p') {
        (void)va_arg(args, void*);
        n += 32;
        break;
      }
      if (c == 'E' || c == 'e' || c == 'f' || c == 'g') {
        if (big) (void)va_arg(args, long double);
        else (void)va_arg(args, double);
        n += is_long ? 64 : 32;
        break;
      }
      if (c == 'X' || c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x') {
        if (big || l_count >= 2) (void)va_arg(args, long long);
        else if (l_count == 1) (void)va_arg(args, long);
        else (void)va_arg(args, int);
        n += is_long ? 64 : 32;
        break;
      }
      if (c == 'c') {
        (void)va_arg(args, int);
        n += 1;
        break;
      }
      if (c == 's') {
        const char* s = va_arg(args, const char*);
        n += s ? strlen(s) : 16;
        break;
      }
      /* flags, '.', 'h' and the like are skipped */
    }
  }
  return n > UINT32_MAX ? UINT32_MAX : (uint32_t)n;
}

/* Makes room after the current text for added more bytes by the append
** rule (non-empty text) or the first-text rule (empty text). */
static void reserve_append(dstr* d, uint64_t added) {
  if (d->length > 0) {
    if (d->capacity < d->length + added + 2) resize_dstr(d, 2 * (d->length + added) + 1004);
  } else if (d->capacity < added + 2) {
    resize_dstr(d, added + 1002);
  }
}

extern "C" void vcatf_dstr(dstr* d, const char* fmt, va_list args) {
  va_list probe, again;
  va_copy(probe, args);
  uint32_t e = estimate_fmt_len(fmt, probe);
  va_end(probe);
  reserve_append(d, e);
  va_copy(again, args);
  uint64_t at = d->length;
  int n = vsnprintf(d->text + at, (size_t)(d->capacity - at), fmt, args);
  if (n >= 0 && (uint64_t)n >= d->capacity - at) {
    reserve_append(d, (uint64_t)n);
    n = vsnprintf(d->text + at, (size_t)(d->capacity - at), fmt, again);
  }
  va_end(again);
  if (n < 0) {
    d->text[at] = '\0';
    return;
  }
  d->length = at + (uint64_t)n;
}

extern "C" void sprintf_dstr(dstr* d, const char* fmt, ...) {
  d->length = 0;
  d->text[0] = '\0';
  va_list args;
  va_start(args, fmt);
  vcatf_dstr(d, fmt, args);
  va_end(args);
}

extern "C" dstr* init_dstr_fmt(const char* fmt, ...) {
  dstr* d = init_dstr(100);
  va_list args;
  va_start(args, fmt);
  vcatf_dstr(d, fmt, args);
  va_end(args);
  return d;
}

/* ======================================================================
** ustr and UTF-16 reading
*/

extern "C" ustr* init_ustr(uint32_t n) {
  ustr* s = (ustr*)p_alloc(sizeof(ustr));
  s->growable = 1;
  s->data = (uint16_t*)p_pool_alloc(nullptr, (uint64_t)(n > 0 ? n : 1) * 2);
  memset(s->data, 0, (size_t)(n > 0 ? n : 1) * 2);
  s->length = 0;
  s->capacity = n;
  return s;
}

extern "C" int resize_ustr(ustr* s, uint32_t n) {
  if (n <= s->capacity) return 1;
  uint16_t* data = (uint16_t*)p_pool_alloc(nullptr, (uint64_t)n * 2);
  memset(data, 0, (size_t)n * 2);
  if (s->capacity > 0) memcpy(data, s->data, (size_t)s->capacity * 2);
  p_free(s->data);
  s->data = data;
  s->capacity = n;
  return 1;
}

extern "C" void rm_ustr(ustr* s) {
  if (s == nullptr) return;
  p_free(s->data);
  p_free(s);
}

extern "C" uint32_t getc_utf16(vstream* vs, uint32_t* order) {
  for (;;) {
    vfile* file = vs->file;
    if (vs->pos >= file->size || file->size - vs->pos < 2) {
      vs->eof = 1;
      return 0xFFFF;
    }
    unsigned b0 = (unsigned char)file->data[vs->pos];
    unsigned b1 = (unsigned char)file->data[vs->pos + 1];
    vs->pos += 2;
    uint32_t unit = *order ? b1 * 256 + b0 : b0 * 256 + b1;
    if (unit == 0xFEFF) continue;
    if (unit == 0xFFFE) {
      *order = !*order;
      continue;
    }
    return unit;
  }
}

/* Appends one unit, doubling the buffer first when it is nearly full. */
static void push_unit(ustr* s, uint16_t unit) {
  if (s->length + 1 >= s->capacity) resize_ustr(s, s->capacity > 0 ? 2 * s->capacity : 2);
  s->data[s->length++] = unit;
  s->data[s->length] = 0;
}

extern "C" int read_line_ustr(ustr* s, vstream* vs, uint32_t* order) {
  if (vs->eof || vs->pos >= vs->file->size) return 0;
  s->length = 0;
  s->data[0] = 0;
  uint32_t unit = getc_utf16(vs, order);
  while (unit == 13 || unit == 10) unit = getc_utf16(vs, order);
  while (unit != 10 && unit != 13 && unit != 0xFFFF) {
    push_unit(s, (uint16_t)unit);
    unit = getc_utf16(vs, order);
  }
  push_unit(s, 0);  /* the counted zero unit; push_unit writes the second */
  return 1;
}

extern "C" int hex_digit(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

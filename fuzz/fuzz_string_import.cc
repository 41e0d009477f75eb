// Fuzzes the import of caller texts and the export of results against a
// plain model of each step: the UTF-8 and ISO-8859-1 conversions of the
// character library, which read a text only as far as their room can take
// it, against character-by-character copies that read it whole; whether an
// import was cut, against a second conversion into more room; and the
// export of a short result, against the general export after its own check
// of the encoding. Any difference in the bytes written, the result, the cut
// or the error list aborts.
//
// Input: byte 0 picks the session encoding (VQ_ENCODING_COUNT: none of the
// table), byte 1 the options and the flags, bytes 2 and 3 the import size,
// the rest is the text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_util.h"
#include "syschar.h"
#include "tamsel.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_session.h"
#include "vqi_util.h"

// The module the import records its cut under.
static const char VQ_MODULE[] = "tmenc";

namespace {

vq_session* handle = nullptr;

void check(bool same) {
  if (!same) abort();
}

// UTF-8 into UTF-8, one character at a time over the whole text: invalid
// sequences become '?' (a strict copy stops there), a character goes out
// whole or not at all. Returns 1 when an invalid sequence was met.
int model_utf8(const char* text, char* out, size_t room, bool strict, int* more) {
  size_t used = 0, limit = room - 1;
  const char* p = text;
  int bad = 0;
  while (*p) {
    uint32_t cp = 0;
    int n = np_uchar_toint(p, &cp);
    if (n > 0) {
      if (used + (size_t)n > limit) break;
      memcpy(out + used, p, (size_t)n);
      used += (size_t)n;
      p += n;
      continue;
    }
    bad = 1;
    if (strict || used + 1 > limit) break;
    out[used++] = '?';
    p += -n;
  }
  out[used] = '\0';
  *more = *p != '\0';
  return bad;
}

// ISO-8859-1 into UTF-8.
void model_latin1_in(const char* text, char* out, size_t room, int* more) {
  size_t used = 0, limit = room - 1;
  const unsigned char* p = (const unsigned char*)text;
  for (; *p; p++) {
    size_t need = *p < 0x80 ? 1 : 2;
    if (limit - used < need) break;
    if (need == 1) {
      out[used++] = (char)*p;
    } else {
      out[used++] = (char)(0xC0 | (*p >> 6));
      out[used++] = (char)(0x80 | (*p & 0x3F));
    }
  }
  out[used] = '\0';
  *more = *p != '\0';
}

// UTF-8 into ISO-8859-1: a character beyond U+00FF or an invalid sequence
// becomes '?' (a strict copy stops there).
int model_latin1_out(const char* text, char* out, size_t room, bool strict) {
  size_t used = 0, limit = room - 1;
  const char* p = text;
  int bad = 0;
  while (*p && used < limit) {
    uint32_t cp = 0;
    int n = np_uchar_toint(p, &cp);
    if (n > 0 && cp <= 0xFF) {
      out[used++] = (char)cp;
      p += n;
      continue;
    }
    bad = 1;
    if (strict) break;
    out[used++] = '?';
    p += n > 0 ? n : -n;
  }
  out[used] = '\0';
  return bad;
}

// The character library's conversions against the models.
void check_conversions(const char* text, size_t room, bool strict) {
  int mode = strict ? NP_UCHAR_MODE_STRICT : 0;
  std::vector<char> got(room + 8, 'X'), want(room + 8, 'X');
  int more = 0, model_more = 0;
  int rc = np_uchar_encode_ex(NP_CS_UTF8 | mode, text, got.data(), room, &more);
  int model_rc = model_utf8(text, want.data(), room, strict, &model_more);
  check(rc == model_rc && more == model_more && got == want);

  got.assign(room + 8, 'X');
  want.assign(room + 8, 'X');
  rc = np_uchar_encode_ex(NP_CS_LATIN1 | mode, text, got.data(), room, &more);
  model_latin1_in(text, want.data(), room, &model_more);
  check(rc == 0 && more == model_more && got == want);

  got.assign(room + 8, 'X');
  want.assign(room + 8, 'X');
  rc = np_uchar_decode(NP_CS_UTF8 | mode, text, got.data(), room);
  model_rc = model_utf8(text, want.data(), room, strict, &model_more);
  check(rc == model_rc && got == want);

  got.assign(room + 8, 'X');
  want.assign(room + 8, 'X');
  rc = np_uchar_decode(NP_CS_LATIN1 | mode, text, got.data(), room);
  model_rc = model_latin1_out(text, want.data(), room, strict);
  check(rc == model_rc && got == want);
}

// The import as a conversion followed by a second, roomier one that shows
// whether the text went on; copies without conversion compare the text's
// length.
int model_import(vq_session* h, const char* text, char* buffer, uint32_t size, uint32_t flags,
                 uint32_t* cut) {
  *cut = 0;
  int rc = 0;
  if (flags & VQ_STR_CONVERT) {
    rc = vqi_encoding_to_utf8(h, h->encoding, text, buffer, size);
    if (rc == VQ_E_ENCODING)
      rc = (h->options & VQ_OPT_STRICT_ENCODING) ? VQ_E_ENCODING
           : (h->options & VQ_OPT_ENCODING_WARN) ? VQ_W_ENCODING
                                                   : 0;
    if (rc < 0) return rc;
  } else {
    uint32_t unit = 0;
    int checked = vqi_encoding_min_char_size(h, h->encoding, &unit);
    if (checked < 0) return checked;
    size_t len = vqi_utf8_cut(text, strnlen(text, size));
    memmove(buffer, text, len);
    buffer[len] = '\0';
  }
  size_t length = strlen(buffer);
  bool longer;
  if (!(flags & VQ_STR_CONVERT)) {
    longer = strnlen(text, (size_t)size + 1) > length;
  } else {
    std::vector<char> probe((size_t)size + 9);
    int mode = vqi_encodings[h->encoding].charset | VQ_CS_MODE_TERMINATED;
    if (h->options & VQ_OPT_STRICT_ENCODING) mode |= VQ_CS_MODE_STRICT;
    (void)np_uchar_encode(mode, text, probe.data(), probe.size());
    longer = strlen(probe.data()) > length;
  }
  if (longer) {
    *cut = 1;
    VQI_ERROR(h, VQ_W_TEXT_CUT, VQ_MSG_TEXT_CUT, (unsigned)size, (unsigned)size);
  }
  return rc;
}

// The short export as the general export after the check of the encoding.
int model_export_short(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  uint32_t unit = 1;
  if (flags & VQ_STR_CONVERT) {
    int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
    if (rc < 0) {
      buffer[0] = '\0';
      return rc;
    }
  }
  return vqi_string_export(h, text, buffer, VQ_EXPORT_SHORT_BUFFER - unit, flags);
}

// The error list: its count and its records.
std::vector<std::pair<int, std::string>> errors(vq_session* h) {
  std::vector<std::pair<int, std::string>> list;
  for (uint32_t i = 0; i < h->error_count; i++)
    list.emplace_back(h->errors[i].code, h->errors[i].text);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t options = 0;
  if (data[1] & 1) options |= VQ_OPT_STRICT_ENCODING;
  if (data[1] & 2) options |= VQ_OPT_ENCODING_WARN;
  uint32_t flags = (data[1] & 4) ? 0 : VQ_STR_CONVERT;
  vq_options_set(handle, options);
  handle->encoding = data[0] % (VQ_ENCODING_COUNT + 1);
  uint32_t import_size = ((uint32_t)data[2] | (uint32_t)data[3] << 8) % 1100;

  // The text, ended by a zero unit on a four-byte boundary so that every
  // unit size finds its end.
  std::vector<char> text(data + 4, data + size);
  text.resize((text.size() + 3) / 4 * 4 + 4, '\0');

  check_conversions(text.data(), (size_t)import_size + 1, (data[1] & 1) != 0);

  std::vector<char> got(import_size + 9, 'X'), want(import_size + 9, 'X');
  uint32_t cut = 9, model_cut = 9;
  vqi_session_error_reset(handle);
  int rc = vqi_string_import_ex(handle, text.data(), got.data(), import_size, flags, &cut);
  auto got_errors = errors(handle);
  vqi_session_error_reset(handle);
  int model_rc = model_import(handle, text.data(), want.data(), import_size, flags, &model_cut);
  check(rc == model_rc && got == want && got_errors == errors(handle));
  check(rc < 0 || cut == model_cut);

  // The export of the imported UTF-8 text, and of the raw bytes.
  for (const char* result : {(const char*)got.data(), (const char*)text.data()}) {
    std::vector<char> out(VQ_EXPORT_SHORT_BUFFER, 'X'), model_out(VQ_EXPORT_SHORT_BUFFER, 'X');
    vqi_session_error_reset(handle);
    rc = vqi_string_export_short(handle, result, out.data(), flags);
    got_errors = errors(handle);
    vqi_session_error_reset(handle);
    model_rc = model_export_short(handle, result, model_out.data(), flags);
    check(rc == model_rc && out == model_out && got_errors == errors(handle));
  }
  return 0;
}

/*
** geo_coding.cc: the bit cursor, 6-bit text, dictionary reads, key writes
** and the one generic record decoder of the geocoder's data files. The
** field tables it follows are in geo_tables.cc.
**
** Bounds. A read never looks at a byte beyond the record's type.size
** bytes (the decoder's eight-byte loads stop at the record's end), so a
** record is always read inside those bytes; a
** dictionary index beyond its dictionary gives an empty code, never a read
** outside the dictionary.
**
** Tested by geo_coding_test.cc.
*/
#include "geo_coding.h"

#include <assert.h>
#include <math.h>
#include <string.h>

namespace geo {

uint32_t geo_read_bits(geo_cursor* cursor, uint32_t w) {
  uint32_t value = 0;
  uint32_t pos = cursor->pos;
  const uint8_t* bytes = cursor->bytes;
  uint32_t left = w;
  while (left > 0) {
    uint32_t bit = pos & 7;          /* bits of this byte already behind us */
    uint32_t avail = 8 - bit;        /* bits of this byte still ahead */
    uint32_t take = left < avail ? left : avail;
    uint32_t byte = bytes[pos >> 3];
    uint32_t part = (byte >> (avail - take)) & ((1u << take) - 1);
    value = (value << take) | part;
    pos += take;
    left -= take;
  }
  cursor->pos = pos;
  return value;
}

void geo_read_text(geo_cursor* cursor, uint32_t n, char* out) {
  uint32_t i = 0;
  bool ended = false;
  for (; i < n; ++i) {
    uint32_t c = geo_read_bits(cursor, 6);
    if (ended) continue;
    if (c == 63) {
      ended = true;
      out[i] = '\0';
      continue;
    }
    out[i] = c < 60 ? char(0x20 + c) : c == 60 ? ']' : c == 61 ? '_' : '`';
  }
  out[n] = '\0';
  size_t len = strlen(out);
  while (len > 0 && out[len - 1] == ' ') out[--len] = '\0';
}

char geo_dict_char(const geo_field& field, uint32_t index) {
  if (field.dict == nullptr || index >= field.dict->size) return '\0';
  return field.dict->entries[index][0];
}

void geo_dict_copy(const geo_field& field, uint32_t index, char* out) {
  const char* entry = field.dict != nullptr && index < field.dict->size ? field.dict->entries[index] : "";
  size_t len = strlen(entry);
  for (uint32_t i = 0; i < field.digits; ++i) out[i] = i < len ? entry[i] : ' ';
}

uint32_t geo_write_key(uint8_t* buffer, uint32_t pos, uint32_t value, uint32_t w) {
  for (uint32_t i = w; i > 0; --i, ++pos)
    if ((value >> (i - 1)) & 1u) buffer[pos >> 3] |= uint8_t(0x80u >> (pos & 7));
  return pos;
}

namespace {

/* The eight bytes at p as one number, the first byte most significant. */
inline uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(v);
#elif defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return v;
#else
  return uint64_t(p[0]) << 56 | uint64_t(p[1]) << 48 | uint64_t(p[2]) << 40 | uint64_t(p[3]) << 32 |
         uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 | uint64_t(p[6]) << 8 | uint64_t(p[7]);
#endif
}

/* The w bits (0 to 32) from bit pos on of a record of size bytes shorter
** than eight (longer ones are read by their steps): the record's bytes
** from the field's first one, the bytes beyond it counting as zero. */
inline uint32_t record_bits(const uint8_t* rec, uint32_t size, uint32_t pos, uint32_t w) {
  const uint32_t at = pos >> 3;
  uint64_t v = 0;
  for (uint32_t i = 0; i < 8; ++i) v = v << 8 | (at + i < size ? rec[at + i] : 0u);
  return w == 0 ? 0 : uint32_t((v << (pos & 7)) >> (64 - w));
}

/* Fields first to end (end at most type.count) of the record at bytes. */
inline void decode_fields(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, uint32_t first,
                          uint32_t end, bool texts) {
  /* The numbers by their steps, read into locals first: the stores into
  ** *out cannot then be taken to change the tables. */
  const geo_step* const steps = type.steps;
  uint32_t* const value = out->value;
  if (type.numbers_only) {
    assert(steps != nullptr);
    for (uint32_t i = first; i < end; ++i) {
      const geo_step s = steps[i];
      value[i] = uint32_t((load_be64(bytes + s.base) << s.shl) >> s.shr);
    }
    return;
  }
  bool texts_left = steps == nullptr;
  if (steps != nullptr)
    for (uint32_t i = first; i < end; ++i) {
      const geo_step s = steps[i];
      if (s.text) texts_left = true;
      else value[i] = uint32_t((load_be64(bytes + s.base) << s.shl) >> s.shr);
    }
  if (!texts_left) return;
  int text = 0; /* text[] slot of the next kind-6 field */
  for (uint32_t i = 0; i < first; ++i) text += type.fields[i].kind == GEO_KIND_TEXT;
  for (uint32_t i = first; i < end; ++i) {
    const geo_field& field = type.fields[i];
    if (steps != nullptr && field.kind != GEO_KIND_TEXT) continue; /* read above */
    if (field.kind == GEO_KIND_TEXT) {
      out->value[i] = 0;
      if (texts && text < GEO_MAX_TEXTS) {
        geo_cursor cursor = {bytes, field.first_bit};
        geo_read_text(&cursor, field.digits, out->text[text]);
      }
      ++text;
    } else {
      out->value[i] = record_bits(bytes, type.size, field.first_bit, field.width);
    }
  }
}

}  // namespace

void geo_decode_head(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, uint32_t count,
                     bool texts) {
  decode_fields(type, bytes, out, 0, count < type.count ? count : type.count, texts);
}

void geo_decode_tail(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, uint32_t first,
                     bool texts) {
  decode_fields(type, bytes, out, first < type.count ? first : type.count, type.count, texts);
}

void geo_decode(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, bool texts) {
  geo_decode_head(type, bytes, out, type.count, texts);
}

void geo_fill_letters(int32_t letter[256]) {
  static const char k_letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  for (int i = 0; i < 256; ++i) letter[i] = -1;
  for (int j = 0; j < 24; ++j) letter[uint8_t(k_letters[j])] = j;
}

int geo_postal_values(const int32_t letter[256], const char* code, uint32_t* pc1, uint32_t* pc2) {
  uint32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    uint8_t c = uint8_t(code[i]);
    if (i % 2 == 0) {
      if (letter[c] < 0) return -1;
      value = value * 24 + uint32_t(letter[c]);
    } else {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + uint32_t(c - '0');
    }
    if (i == 3) {
      *pc1 = value;
      value = 0;
    }
  }
  if (code[6] != '\0') return -1;
  *pc2 = value;
  return 0;
}

int64_t geo_micro_of_degrees(double degrees) { return llround(degrees * 1000000.0); }

}  // namespace geo

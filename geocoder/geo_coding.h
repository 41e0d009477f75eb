/*
** geo_coding.h: the record coding of the geocoder's data files.
**
** Every data file is a flat run of fixed-size, bit-packed records. Each of
** the 18 record types is described by a constant field table (geo_tables.cc,
** the one place where widths, kinds, maxima and dictionaries are written
** down); one generic decoder reads any record through its table (by the
** steps the table gives its fields when it is compiled), and the test
** writer (testing/geo_writer.h) packs records through the same tables. No
** record type has a reader of its own.
**
** Bit order: bit 0 of a record is the most significant bit of its first
** byte; a field's first bit is its most significant bit. There is no byte
** order beyond that.
**
** Tested by geo_coding_test.cc.
*/
#ifndef GEOCODER_GEO_CODING_H
#define GEOCODER_GEO_CODING_H

#include <stddef.h>
#include <stdint.h>

namespace geo {

/* Field kinds. */
enum geo_kind : uint8_t {
  GEO_KIND_U8 = 1,   /* unsigned number of at most 8 bits */
  GEO_KIND_U16 = 2,  /* unsigned number of at most 16 bits */
  GEO_KIND_U32 = 3,  /* unsigned number of at most 32 bits */
  GEO_KIND_CHAR = 4, /* dictionary index; decodes to the entry's first character */
  GEO_KIND_CODE = 5, /* dictionary index; decodes to `digits` characters of the entry */
  GEO_KIND_TEXT = 6  /* `digits` 6-bit characters */
};

/* A dictionary of code texts. */
struct geo_dict {
  const char* name;
  const char* const* entries;
  uint32_t size;
};

/* One entry of a field table. */
struct geo_field {
  const char* name;
  uint32_t first_bit; /* position of the field's most significant bit in the record */
  uint32_t width;     /* bits */
  geo_kind kind;
  uint8_t digits;     /* decimal digits of a number, characters of a code or a text */
  uint32_t max;       /* numbers and dictionary indexes; 0 for text */
  const geo_dict* dict; /* kinds 4 and 5 only */
};

/* The record types, in the order of their tables. */
enum geo_record_id : uint8_t {
  GEO_REC_META,      /* "g3met.dat" */
  GEO_REC_ZIP_INDEX, /* "g3zip.idx" */
  GEO_REC_ZIP,       /* "g3zip%02d.dat" */
  GEO_REC_ZFR_INDEX, /* "g3zfr.idx" */
  GEO_REC_ZFR,       /* "g3zfr%02d.dat" */
  GEO_REC_DP_INDEX,  /* "g3dpr.idx" */
  GEO_REC_DP,        /* "g3dpr%02d.dat" */
  GEO_REC_POINT,     /* "g3cor%02d.dat" */
  GEO_REC_PMSA,      /* "g3pms.dat" */
  GEO_REC_CAN_INDEX, /* "g3can.idx" */
  GEO_REC_CAN,       /* "g3can.dat" */
  GEO_REC_FON_INDEX, /* "g3fon.idx" */
  GEO_REC_FON,       /* "g3fon.dat" */
  GEO_REC_CNT_INDEX, /* "g3cnt.idx" */
  GEO_REC_CNT,       /* "g3cnt.dat" */
  GEO_REC_CMS,       /* "g3cms.dat" */
  GEO_REC_ZAC,       /* "g3zac.dat" */
  GEO_REC_OVR,       /* "g3ovr.dat" */
  GEO_REC_COUNT
};

/* How the decoder reads one field of a record of eight bytes or more,
** derived from its table entry when the tables are compiled: the field is
** ((the eight bytes from byte `base` on, most significant first) << shl)
** >> shr, the eight bytes lying inside the record. */
struct geo_step {
  uint16_t base;
  uint8_t shl;
  uint8_t shr;
  bool text; /* a kind-6 field, read through the bit cursor instead */
};

/* A record type: its field table, total bits and byte size, and the steps
** of its fields (null for a record shorter than eight bytes). */
struct geo_record_type {
  const char* name;   /* the file name, or its format for section files */
  const geo_field* fields;
  uint32_t count;
  uint32_t bits;      /* total field width */
  uint32_t size;      /* bits rounded up to whole bytes */
  const geo_step* steps;
  bool numbers_only;  /* no text field: every field is read by its step */
};

/* The tables of the record types, by id (geo_tables.cc). */
extern const geo_record_type geo_record_types[GEO_REC_COUNT];
/* The table of a record type (an id beyond the types gives the first). */
inline const geo_record_type& geo_record(geo_record_id id) { return geo_record_types[id < GEO_REC_COUNT ? id : 0]; }
/* The record type of a data file name ("g3zfr07.dat" gives GEO_REC_ZFR);
** GEO_REC_COUNT when the name is not one of the set. Version-2 names are
** accepted too. */
geo_record_id geo_record_of_file(const char* name);
/* Index of the named field in its table, or -1. */
int geo_field_index(const geo_record_type& type, const char* name);

/* The dictionaries. */
extern const geo_dict geo_dict_state;
extern const geo_dict geo_dict_country;
extern const geo_dict geo_dict_parity;
extern const geo_dict geo_dict_county_type;

/* The version-2 name of a file name, or null when it has none. */
const char* geo_v2_name(const char* name);
/* The name/version-2 name pairs, for the writer. */
struct geo_v2_pair {
  const char* name;
  const char* v2;
};
extern const geo_v2_pair geo_v2_names[];
extern const size_t geo_v2_name_count;

/* ---- field positions, as the tables order them --------------------------- */
/* The decoded values of a record are indexed by these numbers; each list
** follows its table in geo_tables.cc field by field (geo_coding_test.cc
** checks every name against its table). */
namespace f_meta { enum : uint8_t { key, value }; }
namespace f_zip_index { enum : uint8_t { file_id, offset }; }
namespace f_zip { enum : uint8_t { zip, latitude, longitude, fips, tract, block, mcd, msa, cbsa }; }
namespace f_zfr_index { enum : uint8_t { zip_lo, addon_lo, zip_hi, addon_hi, file_id, offset, len }; }
namespace f_zfr {
enum : uint8_t { zip, addon_lo, addon_hi, latitude, longitude, fips, tract, block, mcd, msa, cbsa };
}
namespace f_dp_index {
enum : uint8_t { zip_lo, addon_lo, dp_lo, zip_hi, addon_hi, dp_hi, file_id, offset, len };
}
namespace f_dp {
enum : uint8_t {
  zip_lo, addon_lo, dp_lo, zip_hi, addon_hi, dp_hi, st_lo, st_hi, odd_even, co_offset, co_len,
  msa, fips, mcd, place, tract, block, cbsa
};
}
namespace f_point { enum : uint8_t { latitude, longitude }; }
namespace f_pmsa { enum : uint8_t { pmsa, cmsa }; }
namespace f_can_index { enum : uint8_t { pc1, offset, length }; }
namespace f_can { enum : uint8_t { pc2, latitude, longitude, area_code }; }
namespace f_fon_index { enum : uint8_t { area_code, country, state, msa, offset, length }; }
namespace f_fon { enum : uint8_t { exchange, city, fips, msa, pmsa, type }; }
namespace f_cnt_index { enum : uint8_t { fips, offset }; }
namespace f_cnt { enum : uint8_t { name, state, tz_off, seat, ctype, pop, area }; }
namespace f_cms { enum : uint8_t { msa, pmsa }; }
namespace f_zac { enum : uint8_t { zip, range, area_code }; }
namespace f_ovr { enum : uint8_t { area_code, overlay0 }; } /* overlay0 + i for i in 0..9 */

/* Most fields of any record type, most text fields, longest text. */
constexpr int GEO_MAX_FIELDS = 18;
constexpr int GEO_MAX_TEXTS = 2;
constexpr int GEO_TEXT_MAX = 28;

/* ---- bit cursor ----------------------------------------------------------- */

/* A read-only byte sequence and a bit position. The caller guarantees that
** the bytes cover every bit it reads (a whole record of the type). */
struct geo_cursor {
  const uint8_t* bytes;
  uint32_t pos;
};

/* The next w bits (0 to 32) as an unsigned number, most significant first. */
uint32_t geo_read_bits(geo_cursor* cursor, uint32_t w);
/* Reads n 6-bit characters into out (at least n + 1 bytes): code c < 60 is
** 0x20 + c, 60 ']', 61 '_', 62 '`', 63 ends the text; trailing spaces cut. */
void geo_read_text(geo_cursor* cursor, uint32_t n, char* out);
/* Advances over a field without decoding it. */
inline void geo_skip(geo_cursor* cursor, const geo_field& field) { cursor->pos += field.width; }
/* The first character of dictionary entry index, or '\0' for an index
** beyond the dictionary. */
char geo_dict_char(const geo_field& field, uint32_t index);
/* Copies field.digits characters of dictionary entry index into out,
** without a terminator; spaces for an index beyond the dictionary. */
void geo_dict_copy(const geo_field& field, uint32_t index, char* out);
/* ORs the low w bits of value into a zero-filled buffer from bit position
** pos on, most significant first; returns the new position. */
uint32_t geo_write_key(uint8_t* buffer, uint32_t pos, uint32_t value, uint32_t w);

/* ---- the generic decoder ------------------------------------------------- */

/* One decoded record: value[i] is field i's number (numbers) or dictionary
** index (kinds 4 and 5), 0 for a text; the kind-6 fields go, in table
** order, into text[0], text[1]. */
struct geo_decoded {
  uint32_t value[GEO_MAX_FIELDS];
  char text[GEO_MAX_TEXTS][GEO_TEXT_MAX + 1];
};

/* Decodes the record at bytes (type.size bytes) field by field in table
** order; with texts false the text fields are skipped (text[] untouched). */
void geo_decode(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, bool texts);
/* The same for the first `count` fields only (value[] beyond them
** untouched): what a search compares, without the rest of the record. */
void geo_decode_head(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, uint32_t count,
                     bool texts = false);
/* The same for the fields from `first` on (value[] before it untouched):
** the rest of a record whose head a search has decoded already. */
void geo_decode_tail(const geo_record_type& type, const uint8_t* bytes, geo_decoded* out, uint32_t first,
                     bool texts = false);

/* ---- coded values -------------------------------------------------------- */

/* Fills the letter numbers of Canadian postal codes: the position (0 to
** 23) of each byte in "ABCDEFGHJKLMNPQRSTUVWXYZ", -1 for every other byte
** (lower-case letters, I and O among them). */
void geo_fill_letters(int32_t letter[256]);
/* The Canadian postal-code values of a six-character code (letter, digit,
** letter, digit, letter, digit, with the letters numbered by `letter`):
** 0 with *pc1 and *pc2 set, -1 when the text is not such a code. */
int geo_postal_values(const int32_t letter[256], const char* code, uint32_t* pc1, uint32_t* pc2);
/* Signed microdegrees of a stored coordinate. */
inline int64_t geo_latitude_micro(uint32_t v) { return int64_t(v) - 90000000; }
inline int64_t geo_longitude_micro(uint32_t v) { return int64_t(v) - 180000000; }
/* Whole microdegrees of a coordinate computed in degrees (the delivery-
** point level's interpolated points): rounded to the nearest microdegree,
** halves away from zero, so that a stored point read back as degrees gives
** its own microdegrees again. */
int64_t geo_micro_of_degrees(double degrees);
/* Whole degrees and millionths beyond them of signed microdegrees, both
** truncated toward zero and so both with the sign of the value. */
inline void geo_split_micro(int64_t micro, int16_t* degrees, int32_t* millionths) {
  *degrees = int16_t(micro / 1000000);
  *millionths = int32_t(micro % 1000000);
}
/* Hours from UTC of a stored time-zone offset (negative west). */
inline int geo_tz_hours(uint32_t tz_off) { return tz_off <= 12 ? -int(tz_off) : 24 - int(tz_off); }

}  // namespace geo

#endif /* GEOCODER_GEO_CODING_H */

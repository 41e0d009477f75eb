/*
** geo_tables.cc: the field tables of the 18 record types of the data
** files, their dictionaries and the version-2 file names: the one place
** where the coding of every file is written down. The decoder
** (geo_coding.cc) and the test writer (testing/geo_writer.cc) read records
** only through these tables; the decoder's steps of the fields of each
** record of eight bytes or more are derived from them here when they are
** compiled (a field the steps could not read fails the build).
**
** Columns of a field: name, first bit, width in bits, kind, digits,
** maximum, dictionary. A numeric field's width is the smallest that holds
** its maximum, a dictionary field's the smallest that indexes every entry,
** a text field's six bits a character; geo_coding_test.cc checks those
** rules and that the fields follow each other without gaps.
**
** Tested by geo_coding_test.cc.
*/
#include "geo_coding.h"

#include <string.h>

#include <array>

namespace geo {

namespace {

const char* const k_states[] = {
    "AB", "AK", "AL", "AR", "AS", "AZ", "BC", "CA", "CO", "CT", "DC", "DE", "FL", "FM", "GA",
    "GU", "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MB", "MD", "ME", "MH", "MI",
    "MN", "MO", "MP", "MS", "MT", "NB", "NC", "ND", "NE", "NF", "NH", "NJ", "NL", "NM", "NS",
    "NT", "NU", "NV", "NY", "OH", "OK", "ON", "OR", "PA", "PE", "PQ", "PR", "PW", "QC", "RI",
    "SC", "SD", "SK", "TN", "TX", "UM", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY", "YT"};
const char* const k_countries[] = {"CA", "US"};
const char* const k_parities[] = {"B", "E", "O"};
const char* const k_county_types[] = {" ", "A", "B", "C", "D", "M", "P"};

}  // namespace

const geo_dict geo_dict_state = {"state codes", k_states, 75};
const geo_dict geo_dict_country = {"country codes", k_countries, 2};
const geo_dict geo_dict_parity = {"parity codes", k_parities, 3};
const geo_dict geo_dict_county_type = {"county type codes", k_county_types, 7};

namespace {

#define K1 GEO_KIND_U8
#define K2 GEO_KIND_U16
#define K3 GEO_KIND_U32
#define K4 GEO_KIND_CHAR
#define K5 GEO_KIND_CODE
#define K6 GEO_KIND_TEXT

constexpr geo_field k_meta[] = {
    {"key", 0, 96, K6, 16, 0, nullptr},
    {"value", 96, 27, K3, 8, 99999999, nullptr},
};
constexpr geo_field k_zip_index[] = {
    {"file_id", 0, 7, K1, 2, 99, nullptr},
    {"offset", 7, 17, K3, 5, 99999, nullptr},
};
constexpr geo_field k_zip[] = {
    {"zip", 0, 17, K3, 5, 99999, nullptr},
    {"latitude", 17, 28, K3, 9, 180000000, nullptr},
    {"longitude", 45, 29, K3, 9, 360000000, nullptr},
    {"fips", 74, 17, K3, 5, 99999, nullptr},
    {"tract", 91, 20, K3, 6, 999999, nullptr},
    {"block", 111, 14, K2, 4, 9999, nullptr},
    {"mcd", 125, 17, K3, 5, 99999, nullptr},
    {"msa", 142, 14, K2, 4, 9999, nullptr},
    {"cbsa", 156, 17, K3, 5, 99999, nullptr},
};
constexpr geo_field k_zfr_index[] = {
    {"zip_lo", 0, 17, K3, 5, 99999, nullptr},
    {"addon_lo", 17, 14, K2, 4, 9999, nullptr},
    {"zip_hi", 31, 17, K3, 5, 99999, nullptr},
    {"addon_hi", 48, 14, K2, 4, 9999, nullptr},
    {"file_id", 62, 7, K1, 2, 99, nullptr},
    {"offset", 69, 24, K3, 8, 16000000, nullptr},
    {"len", 93, 11, K2, 4, 2000, nullptr},
};
constexpr geo_field k_zfr[] = {
    {"zip", 0, 17, K3, 5, 99999, nullptr},
    {"addon_lo", 17, 14, K2, 4, 9999, nullptr},
    {"addon_hi", 31, 14, K2, 4, 9999, nullptr},
    {"latitude", 45, 28, K3, 9, 180000000, nullptr},
    {"longitude", 73, 29, K3, 9, 360000000, nullptr},
    {"fips", 102, 17, K3, 5, 99999, nullptr},
    {"tract", 119, 20, K3, 6, 999999, nullptr},
    {"block", 139, 14, K2, 4, 9999, nullptr},
    {"mcd", 153, 17, K3, 5, 99999, nullptr},
    {"msa", 170, 14, K2, 4, 9999, nullptr},
    {"cbsa", 184, 17, K3, 5, 99999, nullptr},
};
constexpr geo_field k_dp_index[] = {
    {"zip_lo", 0, 17, K3, 5, 99999, nullptr},
    {"addon_lo", 17, 14, K2, 4, 9999, nullptr},
    {"dp_lo", 31, 7, K1, 2, 99, nullptr},
    {"zip_hi", 38, 17, K3, 5, 99999, nullptr},
    {"addon_hi", 55, 14, K2, 4, 9999, nullptr},
    {"dp_hi", 69, 7, K1, 2, 99, nullptr},
    {"file_id", 76, 7, K1, 2, 99, nullptr},
    {"offset", 83, 24, K3, 8, 16000000, nullptr},
    {"len", 107, 13, K2, 4, 8000, nullptr},
};
constexpr geo_field k_dp[] = {
    {"zip_lo", 0, 17, K3, 5, 99999, nullptr},
    {"addon_lo", 17, 14, K2, 4, 9999, nullptr},
    {"dp_lo", 31, 7, K1, 2, 99, nullptr},
    {"zip_hi", 38, 17, K3, 5, 99999, nullptr},
    {"addon_hi", 55, 14, K2, 4, 9999, nullptr},
    {"dp_hi", 69, 7, K1, 2, 99, nullptr},
    {"st_lo", 76, 60, K6, 10, 0, nullptr},
    {"st_hi", 136, 60, K6, 10, 0, nullptr},
    {"odd_even", 196, 2, K4, 1, 2, &geo_dict_parity},
    {"co_offset", 198, 24, K3, 8, 16000000, nullptr},
    {"co_len", 222, 10, K2, 3, 999, nullptr},
    {"msa", 232, 14, K2, 4, 9999, nullptr},
    {"fips", 246, 17, K3, 5, 99999, nullptr},
    {"mcd", 263, 17, K3, 5, 99999, nullptr},
    {"place", 280, 17, K3, 5, 99999, nullptr},
    {"tract", 297, 20, K3, 6, 999999, nullptr},
    {"block", 317, 14, K2, 4, 9999, nullptr},
    {"cbsa", 331, 17, K3, 5, 99999, nullptr},
};
constexpr geo_field k_point[] = {
    {"latitude", 0, 28, K3, 9, 180000000, nullptr},
    {"longitude", 28, 29, K3, 9, 360000000, nullptr},
};
constexpr geo_field k_pmsa[] = {
    {"pmsa", 0, 14, K2, 4, 9999, nullptr},
    {"cmsa", 14, 14, K2, 4, 9999, nullptr},
};
constexpr geo_field k_can_index[] = {
    {"pc1", 0, 16, K2, 6, 57600, nullptr},
    {"offset", 16, 20, K3, 8, 999999, nullptr},
    {"length", 36, 8, K2, 4, 255, nullptr},
};
constexpr geo_field k_can[] = {
    {"pc2", 0, 8, K2, 4, 240, nullptr},
    {"latitude", 8, 28, K3, 9, 180000000, nullptr},
    {"longitude", 36, 29, K3, 9, 360000000, nullptr},
    {"area_code", 65, 10, K2, 3, 999, nullptr},
};
constexpr geo_field k_fon_index[] = {
    {"area_code", 0, 10, K2, 3, 999, nullptr},
    {"country", 10, 1, K5, 2, 1, &geo_dict_country},
    {"state", 11, 7, K5, 2, 74, &geo_dict_state},
    {"msa", 18, 14, K2, 4, 9999, nullptr},
    {"offset", 32, 18, K3, 8, 200000, nullptr},
    {"length", 50, 10, K2, 8, 999, nullptr},
};
constexpr geo_field k_fon[] = {
    {"exchange", 0, 10, K2, 3, 999, nullptr},
    {"city", 10, 168, K6, 28, 0, nullptr},
    {"fips", 178, 17, K3, 5, 99999, nullptr},
    {"msa", 195, 14, K2, 4, 9999, nullptr},
    {"pmsa", 209, 14, K2, 4, 9999, nullptr},
    {"type", 223, 2, K1, 1, 3, nullptr},
};
constexpr geo_field k_cnt_index[] = {
    {"fips", 0, 17, K3, 5, 99999, nullptr},
    {"offset", 17, 15, K2, 5, 32000, nullptr},
};
constexpr geo_field k_cnt[] = {
    {"name", 0, 150, K6, 25, 0, nullptr},
    {"state", 150, 7, K5, 2, 74, &geo_dict_state},
    {"tz_off", 157, 5, K1, 2, 24, nullptr},
    {"seat", 162, 168, K6, 28, 0, nullptr},
    {"ctype", 330, 3, K4, 1, 6, &geo_dict_county_type},
    {"pop", 333, 24, K3, 8, 16000000, nullptr},
    {"area", 357, 18, K3, 6, 230000, nullptr},
};
constexpr geo_field k_cms[] = {
    {"msa", 0, 14, K2, 4, 9999, nullptr},
    {"pmsa", 14, 14, K2, 4, 9999, nullptr},
};
constexpr geo_field k_zac[] = {
    {"zip", 0, 17, K3, 5, 99999, nullptr},
    {"range", 17, 10, K2, 5, 999, nullptr},
    {"area_code", 27, 10, K2, 3, 999, nullptr},
};
constexpr geo_field k_ovr[] = {
    {"area_code", 0, 10, K2, 3, 999, nullptr},
    {"overlay0", 10, 10, K2, 3, 999, nullptr},
    {"overlay1", 20, 10, K2, 3, 999, nullptr},
    {"overlay2", 30, 10, K2, 3, 999, nullptr},
    {"overlay3", 40, 10, K2, 3, 999, nullptr},
    {"overlay4", 50, 10, K2, 3, 999, nullptr},
    {"overlay5", 60, 10, K2, 3, 999, nullptr},
    {"overlay6", 70, 10, K2, 3, 999, nullptr},
    {"overlay7", 80, 10, K2, 3, 999, nullptr},
    {"overlay8", 90, 10, K2, 3, 999, nullptr},
    {"overlay9", 100, 10, K2, 3, 999, nullptr},
};

/* The decoder's steps of a table's fields (geo_step): a field's eight
** bytes start at its first byte, or at the record's last eight bytes when
** the field lies in them, and hold all of it since a field starts at most
** 7 bits into its byte and is at most 32 bits wide. */
template <size_t N>
constexpr std::array<geo_step, N> steps_of(const geo_field (&table)[N], uint32_t bits) {
  std::array<geo_step, N> steps{};
  const uint32_t size = (bits + 7) / 8;
  for (size_t i = 0; i < N; ++i) {
    const geo_field& f = table[i];
    const uint32_t at = f.first_bit / 8, base = at + 8 <= size ? at : size - 8;
    steps[i] = {uint16_t(base), uint8_t(f.first_bit - base * 8), uint8_t(64 - f.width), f.kind == GEO_KIND_TEXT};
    if (f.kind != GEO_KIND_TEXT && (f.width == 0 || f.width > 32 || f.first_bit + f.width > base * 8 + 64))
      throw "a field the decoder's steps cannot read";
  }
  return steps;
}

/* The types of eight bytes or more, with their steps. */
#define STEPS(table, bits) constexpr auto table##_steps = steps_of(table, bits);
STEPS(k_meta, 123)
STEPS(k_zip, 173)
STEPS(k_zfr_index, 104)
STEPS(k_zfr, 201)
STEPS(k_dp_index, 120)
STEPS(k_dp, 348)
STEPS(k_point, 57)
STEPS(k_can, 75)
STEPS(k_fon_index, 60)
STEPS(k_fon, 225)
STEPS(k_cnt, 375)
STEPS(k_ovr, 110)
#undef STEPS

/* Whether a table has no text field. */
template <size_t N>
constexpr bool numbers_only(const geo_field (&table)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (table[i].kind == GEO_KIND_TEXT) return false;
  return true;
}

#define TYPE(file, table, bits) \
  { file, table, uint32_t(sizeof(table) / sizeof(table[0])), bits, (bits + 7) / 8, nullptr, false }
#define STEPPED(file, table, bits)                                                                     \
  {                                                                                                   \
    file, table, uint32_t(sizeof(table) / sizeof(table[0])), bits, (bits + 7) / 8, table##_steps.data(), \
        numbers_only(table)                                                                            \
  }

}  // namespace

const geo_record_type geo_record_types[GEO_REC_COUNT] = {
    STEPPED("g3met.dat", k_meta, 123),       TYPE("g3zip.idx", k_zip_index, 24),
    STEPPED("g3zip%02d.dat", k_zip, 173),    STEPPED("g3zfr.idx", k_zfr_index, 104),
    STEPPED("g3zfr%02d.dat", k_zfr, 201),    STEPPED("g3dpr.idx", k_dp_index, 120),
    STEPPED("g3dpr%02d.dat", k_dp, 348),     STEPPED("g3cor%02d.dat", k_point, 57),
    TYPE("g3pms.dat", k_pmsa, 28),           TYPE("g3can.idx", k_can_index, 44),
    STEPPED("g3can.dat", k_can, 75),         STEPPED("g3fon.idx", k_fon_index, 60),
    STEPPED("g3fon.dat", k_fon, 225),        TYPE("g3cnt.idx", k_cnt_index, 32),
    STEPPED("g3cnt.dat", k_cnt, 375),        TYPE("g3cms.dat", k_cms, 28),
    TYPE("g3zac.dat", k_zac, 37),            STEPPED("g3ovr.dat", k_ovr, 110),
};
#undef TYPE
#undef STEPPED

const geo_v2_pair geo_v2_names[] = {
    {"g3can.dat", "gca.dat"}, {"g3can.idx", "gca.idx"}, {"g3cms.dat", "hcm.dat"},
    {"g3cnt.dat", "hcn.dat"}, {"g3cnt.idx", "hcn.idx"}, {"g3fon.dat", "fon.dat"},
    {"g3fon.idx", "fon.idx"}, {"g3met.dat", "hmd.dat"}, {"g3ovr.dat", "hao.dat"},
    {"g3zac.dat", "hza.dat"},
};
const size_t geo_v2_name_count = sizeof(geo_v2_names) / sizeof(geo_v2_names[0]);


const char* geo_v2_name(const char* name) {
  for (size_t i = 0; i < geo_v2_name_count; ++i)
    if (strcmp(geo_v2_names[i].name, name) == 0) return geo_v2_names[i].v2;
  return nullptr;
}

/* A section file name: the format's five-letter stem, two digits, ".dat". */
static bool is_section_of(const char* name, const char* format) {
  return strlen(name) == 11 && strncmp(name, format, 5) == 0 && name[5] >= '0' && name[5] <= '9' &&
         name[6] >= '0' && name[6] <= '9' && strcmp(name + 7, ".dat") == 0;
}

geo_record_id geo_record_of_file(const char* name) {
  if (name == nullptr) return GEO_REC_COUNT;
  for (size_t i = 0; i < geo_v2_name_count; ++i)
    if (strcmp(geo_v2_names[i].v2, name) == 0) name = geo_v2_names[i].name;
  for (int id = 0; id < GEO_REC_COUNT; ++id) {
    const char* file = geo_record_types[id].name;
    if (strchr(file, '%') != nullptr ? is_section_of(name, file) : strcmp(name, file) == 0)
      return geo_record_id(id);
  }
  return GEO_REC_COUNT;
}

int geo_field_index(const geo_record_type& type, const char* name) {
  for (uint32_t i = 0; i < type.count; ++i)
    if (strcmp(type.fields[i].name, name) == 0) return int(i);
  return -1;
}

}  // namespace geo

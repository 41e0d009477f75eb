/*
** Tests of the record coding: the field tables against the coding rules,
** the worked packings as golden bytes, the bit cursor against a bit-by-bit
** reader, write-then-read of random records of every type, 6-bit text,
** dictionaries and the coded values.
*/
#include "geo_coding.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "geo_writer.h"

using namespace geo;
using geo::testing::geo_pack;
using geo::testing::geo_pack_values;
using geo::testing::geo_put_text;

namespace {

// Gives the smallest width that holds max: 74 needs 7 bits, as 64 <= 74 < 128, and 0 needs none.
// The shift is done in 64 bits so that 0xffffffff can be compared at every step and ends at 32.
uint32_t bits_for(uint32_t max) {
  uint32_t w = 0;
  while (w < 32 && (uint64_t(1) << w) <= max) ++w;
  return w;
}

/* The bit at position p, as a reader bit by bit sees it. */
uint32_t slow_bits(const uint8_t* bytes, uint32_t pos, uint32_t w) {
  uint32_t v = 0;
  // Bit 0 is the top bit of byte 0, so position 9 is byte 1 shifted right by 6. Earlier bits end
  // up higher in v, and a width of 0 gives 0.
  for (uint32_t i = 0; i < w; ++i) v = (v << 1) | ((bytes[(pos + i) / 8] >> (7 - (pos + i) % 8)) & 1u);
  return v;
}

std::string hex(const std::vector<uint8_t>& b) {
  std::string s;
  // Two hex digits, the space and the terminating zero just fit.
  char t[4];
  for (uint8_t x : b) {
    snprintf(t, sizeof t, "%02X ", x);
    s += t;
  }
  // Drops the space after the last byte. An empty list must skip this, since pop_back on an empty
  // string is undefined.
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace

TEST(GeoTables, EveryTableFollowsTheCodingRules) {
  for (int id = 0; id < GEO_REC_COUNT; ++id) {
    const geo_record_type& t = geo_record(geo_record_id(id));
    SCOPED_TRACE(t.name);
    // An assertion that ends the test, because the other tests keep a record's values in arrays of
    // GEO_MAX_FIELDS.
    ASSERT_LE(t.count, uint32_t(GEO_MAX_FIELDS));
    // Running sum of the widths seen so far. It must equal each field's first bit and, after the
    // last field, the record's bit count.
    uint32_t pos = 0;
    int texts = 0;
    for (uint32_t i = 0; i < t.count; ++i) {
      const geo_field& f = t.fields[i];
      SCOPED_TRACE(f.name);
      EXPECT_EQ(f.first_bit, pos) << "fields follow each other without gaps";
      switch (f.kind) {
        case GEO_KIND_U8: case GEO_KIND_U16: case GEO_KIND_U32:
          EXPECT_EQ(f.width, bits_for(f.max));
          EXPECT_LE(f.width, f.kind == GEO_KIND_U8 ? 8u : f.kind == GEO_KIND_U16 ? 16u : 32u);
          EXPECT_EQ(f.dict, nullptr);
          break;
        case GEO_KIND_CHAR: case GEO_KIND_CODE:
          ASSERT_NE(f.dict, nullptr);
          // A coded field stores an index into its dictionary, so its largest value is the last
          // entry. The 75 states give max 74 and 7 bits, which leaves 75 to 127 as codes that fit
          // the field but name no entry.
          EXPECT_EQ(f.max, f.dict->size - 1);
          EXPECT_EQ(f.width, bits_for(f.dict->size - 1));
          break;
        case GEO_KIND_TEXT:
          // For a text, digits is its length in characters, at 6 bits each, so ten characters take
          // 60 bits.
          EXPECT_EQ(f.width, 6u * f.digits);
          EXPECT_LE(f.digits, GEO_TEXT_MAX);
          ++texts;
          break;
      }
      pos += f.width;
    }
    EXPECT_LE(texts, GEO_MAX_TEXTS);
    EXPECT_EQ(pos, t.bits);
    // A record fills whole bytes: 75 bits take (75 + 7) / 8 = 10.
    EXPECT_EQ(t.size, (t.bits + 7) / 8);
  }
  EXPECT_EQ(geo_dict_state.size, 75u);
  // Records hold the index and not the letters, so an entry put in or moved would change the
  // meaning of stored codes. The last entry is pinned along with the size.
  EXPECT_STREQ(geo_dict_state.entries[74], "YT");
}

// The f_ constants index the decoded values directly. If a table gained or lost a field without
// its constants following, callers would silently read a neighbouring field, so each constant is
// checked against a lookup by name.
TEST(GeoTables, FieldPositionsNameTheirFields) {
  struct { geo_record_id type; int index; const char* name; } cases[] = {
      {GEO_REC_META, f_meta::value, "value"},          {GEO_REC_ZIP_INDEX, f_zip_index::offset, "offset"},
      {GEO_REC_ZIP, f_zip::cbsa, "cbsa"},              {GEO_REC_ZIP, f_zip::msa, "msa"},
      {GEO_REC_ZFR_INDEX, f_zfr_index::len, "len"},    {GEO_REC_ZFR_INDEX, f_zfr_index::file_id, "file_id"},
      {GEO_REC_ZFR, f_zfr::cbsa, "cbsa"},              {GEO_REC_ZFR, f_zfr::latitude, "latitude"},
      {GEO_REC_DP_INDEX, f_dp_index::len, "len"},      {GEO_REC_DP_INDEX, f_dp_index::dp_hi, "dp_hi"},
      {GEO_REC_DP, f_dp::cbsa, "cbsa"},                {GEO_REC_DP, f_dp::odd_even, "odd_even"},
      {GEO_REC_DP, f_dp::place, "place"},              {GEO_REC_POINT, f_point::longitude, "longitude"},
      {GEO_REC_PMSA, f_pmsa::cmsa, "cmsa"},            {GEO_REC_CAN_INDEX, f_can_index::length, "length"},
      {GEO_REC_CAN, f_can::area_code, "area_code"},    {GEO_REC_FON_INDEX, f_fon_index::length, "length"},
      {GEO_REC_FON_INDEX, f_fon_index::state, "state"}, {GEO_REC_FON, f_fon::type, "type"},
      {GEO_REC_FON, f_fon::city, "city"},              {GEO_REC_CNT_INDEX, f_cnt_index::offset, "offset"},
      {GEO_REC_CNT, f_cnt::area, "area"},              {GEO_REC_CNT, f_cnt::ctype, "ctype"},
      {GEO_REC_CMS, f_cms::pmsa, "pmsa"},              {GEO_REC_ZAC, f_zac::area_code, "area_code"},
      {GEO_REC_OVR, f_ovr::overlay0 + 9, "overlay9"},
  };
  for (const auto& c : cases) {
    const geo_record_type& t = geo_record(c.type);
    EXPECT_EQ(geo_field_index(t, c.name), c.index) << t.name << " " << c.name;
  }
}

TEST(GeoTables, FileNamesGiveTheirRecordTypes) {
  EXPECT_EQ(geo_record_of_file("g3zfr07.dat"), GEO_REC_ZFR);
  EXPECT_EQ(geo_record_of_file("g3cor99.dat"), GEO_REC_POINT);
  EXPECT_EQ(geo_record_of_file("hmd.dat"), GEO_REC_META);
  EXPECT_EQ(geo_record_of_file("g3zip.idx"), GEO_REC_ZIP_INDEX);
  // GEO_REC_COUNT is the answer for "no such record file". One digit or letters where g3zfr07.dat
  // has its two digits are refused.
  EXPECT_EQ(geo_record_of_file("g3zip1.dat"), GEO_REC_COUNT);
  EXPECT_EQ(geo_record_of_file("g3zipxx.dat"), GEO_REC_COUNT);
  EXPECT_STREQ(geo_v2_name("g3ovr.dat"), "hao.dat");
  EXPECT_EQ(geo_v2_name("g3zip.idx"), nullptr);
  EXPECT_EQ(geo_v2_name_count, 10u);
}

// In the Canadian row pc2 11 is the byte 0B, and latitude 135421500 is 0x8125E3C, seven hex digits
// that end in the middle of a byte. The longitude therefore starts at bit 36, and 613 lies in bits
// 65 to 74, before five bits of padding.
TEST(GeoCoding, WorkedPackingsAreGoldenBytes) {
  struct {
    geo_record_id type;
    std::vector<std::pair<std::string, std::string>> fields;
    const char* bytes;
  } cases[] = {
      {GEO_REC_ZIP_INDEX, {{"file_id", "3"}, {"offset", "1234"}}, "06 04 D2"},
      {GEO_REC_ZAC, {{"zip", "10001"}, {"range", "5"}, {"area_code", "212"}}, "13 88 80 A6 A0"},
      {GEO_REC_CAN,
       {{"pc2", "11"}, {"latitude", "135421500"}, {"longitude", "104302800"}, {"area_code", "613"}},
       "0B 81 25 E3 C3 1B C4 68 4C A0"},
  };
  for (const auto& c : cases) {
    const geo_record_type& t = geo_record(c.type);
    std::vector<uint8_t> packed = geo_pack(t, c.fields);
    EXPECT_EQ(hex(packed), c.bytes) << t.name;
    geo_decoded d;
    geo_decode(t, packed.data(), &d, true);
    // Only the fields named in the row are compared; the golden bytes above already fix the rest
    // of the record.
    for (const auto& [name, value] : c.fields)
      EXPECT_EQ(std::to_string(d.value[geo_field_index(t, name.c_str())]), value) << t.name << " " << name;
  }
  uint8_t text[3] = {};
  // The return value is the position after the text, here 4 * 6 bits. M is code 45, its character
  // code less 32, and 101101 100001 101001 101110 regroups into B6 1A 6E.
  EXPECT_EQ(geo_put_text(text, 0, "MAIN", 4), 24u);
  EXPECT_EQ(hex({text, text + 3}), "B6 1A 6E");
  geo_cursor cursor = {text, 0};
  const uint32_t codes[] = {45, 33, 41, 46};
  for (uint32_t code : codes) EXPECT_EQ(geo_read_bits(&cursor, 6), code);
  char out[5];
  cursor = {text, 0};
  geo_read_text(&cursor, 4, out);
  EXPECT_STREQ(out, "MAIN");
}

TEST(GeoCoding, BitReadsMatchABitByBitReader) {
  // A fixed seed makes a failing round repeat on the next run.
  std::mt19937 rng(20261228);
  std::vector<uint8_t> bytes(64);
  for (int round = 0; round < 2000; ++round) {
    for (auto& b : bytes) b = uint8_t(rng());
    // Covers both ends, a width of 0 and a full 32 bits.
    uint32_t w = rng() % 33;
    // The highest start is 479, so even a 32-bit read ends at bit 510, inside the 512 bits of the
    // buffer.
    uint32_t pos = rng() % (64 * 8 - 32);
    geo_cursor cursor = {bytes.data(), pos};
    ASSERT_EQ(geo_read_bits(&cursor, w), slow_bits(bytes.data(), pos, w)) << pos << " " << w;
    ASSERT_EQ(cursor.pos, pos + w);
  }
  /* The Canadian longitude, bits 36 to 64. */
  for (int round = 0; round < 200; ++round) {
    uint8_t rec[10];
    for (auto& b : rec) b = uint8_t(rng());
    geo_decoded d;
    geo_decode(geo_record(GEO_REC_CAN), rec, &d, false);
    // These 29 bits touch five bytes, 4 to 8, with the last bit alone at the top of byte 8. A
    // reader that loaded only four bytes would lose it.
    ASSERT_EQ(d.value[f_can::longitude], slow_bits(rec, 36, 29));
  }
}

TEST(GeoCoding, RandomRecordsOfEveryTypeReadBackAsWritten) {
  std::mt19937 rng(42);
  for (int id = 0; id < GEO_REC_COUNT; ++id) {
    const geo_record_type& t = geo_record(geo_record_id(id));
    SCOPED_TRACE(t.name);
    for (int round = 0; round < 200; ++round) {
      // Indexed by field, with the slots of text fields left at 0; the texts travel in their own
      // list, in field order.
      uint32_t values[GEO_MAX_FIELDS] = {};
      std::vector<std::string> texts;
      for (uint32_t i = 0; i < t.count; ++i) {
        const geo_field& f = t.fields[i];
        if (f.kind == GEO_KIND_TEXT) {
          std::string s;
          uint32_t n = rng() % (f.digits + 1);
          // '0' plus 0 to 42 runs from '0' to 'Z', which leaves out lowercase letters, for which
          // the writer has no code.
          for (uint32_t k = 0; k < n; ++k) s += char('0' + rng() % 43); /* digits, punctuation, letters */
          while (!s.empty() && s.back() == ' ') s.pop_back();
          texts.push_back(s);
        } else {
          // The remainder keeps a number within its field's max and a code within its dictionary.
          // Adding 1 in 64 bits cannot wrap to a division by zero.
          values[i] = f.max == 0xffffffffu ? uint32_t(rng()) : uint32_t(rng() % (uint64_t(f.max) + 1));
        }
      }
      std::vector<uint8_t> rec(t.size);
      geo_pack_values(t, values, texts, rec.data());
      geo_decoded d;
      geo_decode(t, rec.data(), &d, true);
      // Decoded texts are numbered among themselves, not by field: the first text is text[0]
      // wherever it stands in the record.
      int k = 0;
      for (uint32_t i = 0; i < t.count; ++i) {
        if (t.fields[i].kind == GEO_KIND_TEXT) {
          ASSERT_EQ(d.text[k], texts[size_t(k)]);
          ++k;
        } else {
          ASSERT_EQ(d.value[i], values[i]) << t.fields[i].name;
        }
      }
    }
  }
}

/* Over random bytes, every number of a full decode is the field read bit
** by bit (the eight-byte reads near a record's end included); a head
** decode gives the first fields and a tail decode the last ones, leaving
** the others alone. */
TEST(GeoCoding, HeadAndTailDecodesReadTheFieldsBitByBit) {
  std::mt19937 rng(7);
  for (int id = 0; id < GEO_REC_COUNT; ++id) {
    const geo_record_type& t = geo_record(geo_record_id(id));
    SCOPED_TRACE(t.name);
    std::vector<uint8_t> rec(t.size);
    for (int round = 0; round < 50; ++round) {
      for (auto& b : rec) b = uint8_t(rng());
      geo_decoded full, part;
      geo_decode(t, rec.data(), &full, false);
      for (uint32_t i = 0; i < t.count; ++i) {
        if (t.fields[i].kind == GEO_KIND_TEXT) continue;
        // The cursor serves as the reference here, being itself checked against slow_bits in
        // BitReadsMatchABitByBitReader.
        geo_cursor bits = {rec.data(), t.fields[i].first_bit};
        ASSERT_EQ(full.value[i], geo_read_bits(&bits, t.fields[i].width)) << t.fields[i].name;
      }
      // Runs to t.count inclusive, so that both the empty and the complete head and tail are
      // tried.
      for (uint32_t n = 0; n <= t.count; ++n) {
        // Marks every value as 0xABABABAB, so a decode that writes outside its share of the fields
        // shows up.
        memset(&part, 0xAB, sizeof part);
        geo_decode_head(t, rec.data(), &part, n);
        for (uint32_t i = 0; i < t.count; ++i)
          ASSERT_EQ(part.value[i], i < n ? full.value[i] : 0xABABABABu) << "head " << n << " " << i;
        memset(&part, 0xAB, sizeof part);
        // Here n is the first field to decode, not a count, so a head and a tail of the same n
        // split the record between them without overlap.
        geo_decode_tail(t, rec.data(), &part, n);
        for (uint32_t i = 0; i < t.count; ++i)
          ASSERT_EQ(part.value[i], i >= n ? full.value[i] : 0xABABABABu) << "tail " << n << " " << i;
      }
    }
  }
}

TEST(GeoCoding, PaddingBitsAreIgnored) {
  const geo_record_type& t = geo_record(GEO_REC_CAN);
  ASSERT_EQ(t.bits, 75u);
  ASSERT_EQ(t.size, 10u);
  std::vector<uint8_t> rec = geo_pack(t, {{"pc2", "239"}, {"area_code", "999"}});
  // 75 bits in 10 bytes leave the low five bits of the last byte unused, and the writer keeps them
  // zero.
  EXPECT_EQ(rec[9] & 0x1f, 0);
  geo_decoded plain, padded;
  geo_decode(t, rec.data(), &plain, false);
  // Sets all the padding. The area code ends right beside it, so a decode that took one bit too
  // many would differ.
  rec[9] |= 0x1f;
  geo_decode(t, rec.data(), &padded, false);
  for (uint32_t i = 0; i < t.count; ++i) EXPECT_EQ(plain.value[i], padded.value[i]);
}

TEST(GeoCoding, TextFields) {
  // Code 0 is a space, and trailing spaces are dropped. Codes up to 59 are the character code less
  // 32, but the last row shows that 60, 61 and 62 break this rule and stand for ], _ and `.
  struct { std::vector<uint32_t> codes; const char* text; } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {{45, 33, 41, 46, 0, 51, 52, 0, 0, 0}, "MAIN ST"},          /* inner space stays */
      {{45, 33, 63, 46, 0, 51, 52, 0, 0, 0}, "MA"},               /* 63 ends the text */
      {{0, 0, 45, 0, 0, 0, 0, 0, 0, 0}, "  M"},                   /* leading spaces stay */
      {{60, 61, 62, 59, 16, 25, 0, 0, 0, 0}, "]_`[09"},
  };
  for (const auto& c : cases) {
    uint8_t bytes[8] = {};
    uint32_t pos = 0;
    for (uint32_t code : c.codes) pos = geo_write_key(bytes, pos, code, 6);
    char out[11];
    geo_cursor cursor = {bytes, 0};
    geo_read_text(&cursor, 10, out);
    EXPECT_STREQ(out, c.text);
    // The cursor moves past the whole field even when code 63 or blanks end the text early;
    // otherwise the field after it would be read from the wrong bit.
    EXPECT_EQ(cursor.pos, 60u);
  }
  uint8_t b[8] = {};
  // Lowercase has no 6-bit code, and a text longer than its field is refused rather than cut
  // short.
  EXPECT_THROW(geo_put_text(b, 0, "main", 4), geo::testing::geo_writer_error);
  EXPECT_THROW(geo_put_text(b, 0, "TOO LONG", 4), geo::testing::geo_writer_error);
}

TEST(GeoCoding, DictionariesAndCodedValues) {
  const geo_record_type& cnt = geo_record(GEO_REC_CNT);
  const geo_field& state = cnt.fields[f_cnt::state];
  // geo_dict_copy fills two characters and no terminator fits, hence the explicit length in the
  // comparisons.
  char two[2];
  geo_dict_copy(state, 48, two);
  EXPECT_EQ(std::string(two, 2), "NY");
  geo_dict_copy(state, 120, two); /* beyond the dictionary: an empty code */
  EXPECT_EQ(std::string(two, 2), "  ");
  EXPECT_EQ(geo_dict_char(cnt.fields[f_cnt::ctype], 6), 'P');
  EXPECT_EQ(geo_dict_char(cnt.fields[f_cnt::ctype], 7), '\0');
  // An index outside the dictionary gives '\0'. geo_house_match takes this character as its parity
  // and, as it is none of E, O and B, refuses any address whose number varies within the segment's
  // range.
  EXPECT_EQ(geo_dict_char(geo_record(GEO_REC_DP).fields[f_dp::odd_even], 3), '\0');

  struct { const char* code; int rc; uint32_t pc1, pc2; } postal[] = {
      {"K1A0B1", 0, 21840, 11}, {"Z9Z9Z9", 0, 57599, 239}, {"A0A0A0", 0, 0, 0},
      {"K1A0B", -1, 0, 0},      {"I1A0B1", -1, 0, 0},      {"K1A0O1", -1, 0, 0},
      {"k1a0b1", -1, 0, 0},     {"K1A0B1X", -1, 0, 0},     {"KKA0B1", -1, 0, 0},
  };
  int32_t letter[256];
  geo_fill_letters(letter);
  for (const auto& c : postal) {
    uint32_t pc1 = 0, pc2 = 0;
    EXPECT_EQ(geo_postal_values(letter, c.code, &pc1, &pc2), c.rc) << c.code;
    // The values are compared only on success; the zeros in the refused rows are fillers.
    if (c.rc == 0) {
      EXPECT_EQ(pc1, c.pc1) << c.code;
      EXPECT_EQ(pc2, c.pc2) << c.code;
    }
  }
  EXPECT_EQ(geo_latitude_micro(90000000), 0);
  EXPECT_EQ(geo_latitude_micro(0), -90000000);
  EXPECT_EQ(geo_latitude_micro(180000000), 90000000);
  EXPECT_EQ(geo_longitude_micro(180000000), 0);
  // Coordinates are stored as millionths of a degree, shifted to be non-negative by 90 degrees for
  // latitude and 180 for longitude: 104302800 - 180000000 = -75697200, or 75.6972 degrees west.
  EXPECT_EQ(geo_longitude_micro(104302800), -75697200);
  EXPECT_EQ(geo_tz_hours(5), -5);
  EXPECT_EQ(geo_tz_hours(0), 0);
  EXPECT_EQ(geo_tz_hours(12), -12);
  // Codes up to 12 are hours behind and come back negated, while 14 comes back as 24 - 14 = 10
  // hours ahead.
  EXPECT_EQ(geo_tz_hours(14), 10);
  EXPECT_EQ(geo_tz_hours(24), 0);

  uint8_t key[2] = {};
  EXPECT_EQ(geo_write_key(key, 0, 613, 10), 10u); /* an exchange key */
  geo_cursor cursor = {key, 0};
  EXPECT_EQ(geo_read_bits(&cursor, 10), 613u);
  // A read of no bits gives 0, which suits a field whose max is 0 and so has no width.
  EXPECT_EQ(geo_read_bits(&cursor, 0), 0u);
}

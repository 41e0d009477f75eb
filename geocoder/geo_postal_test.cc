/*
** Tests of the postal-code lookups over testdata/geocoder/lookups.txt: the
** classification of postal texts, the ZIP, ZIP+4 and Canadian answers with
** their coordinates and metro codes, the cascade, area codes of postal
** codes with their overlays, the family checks of every lookup, and that a
** failed lookup writes nothing.
*/
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo_lookup.h"
#include "geo_writer.h"

using namespace geo;
using namespace geo::testing;

namespace {

geo_data_set lookups() { return geo_read_description(VQ_TESTDATA_DIR "/lookups.txt"); }

/* A handle on a data directory, destroyed with the object. */
struct handle {
  zr_geo3_handle* h = nullptr;
  handle(const std::string& dir, int flags) { EXPECT_EQ(zr_geo3_create(dir.c_str(), flags, &h), ZR_GEO3_OK); }
  ~handle() { zr_geo3_destroy(h); }
};

/* A record full of a pattern, to see that a failed call leaves it alone. */
template <typename T>
T poisoned() {
  T r;
  memset(&r, 0xAB, sizeof r);
  return r;
}
template <typename T>
bool untouched(const T& r) {
  T p = poisoned<T>();
  return memcmp(&r, &p, sizeof r) == 0;
}

/* Two pages, the second unreadable: a text copied to the end of the first
** is followed by bytes that fault when read. */
struct guarded_text {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* base = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  guarded_text() { EXPECT_EQ(mprotect(base + page, page, PROT_NONE), 0); }
  ~guarded_text() { munmap(base, 2 * page); }
  /* The bytes of text, unterminated, as the last bytes before the fault;
  ** with terminated set, its NUL is the last readable byte. */
  const char* put(const char* text, bool terminated = false) {
    size_t n = strlen(text) + (terminated ? 1 : 0);
    memcpy(base + page - n, text, n);
    return base + page - n;
  }
};

}  // namespace

TEST(GeoPostal, Classification) {
  struct {
    const char* text = nullptr;
    int cls = 0;
    const char* chars = nullptr;
  } cases[] = {
      {"12345", GEO_KEY_DIGITS, "12345"},
      {" -12345-6789", GEO_KEY_DIGITS, "123456789"},
      {"123456789012", GEO_KEY_DIGITS, "123456789"},
      {"123456789X", GEO_KEY_DIGITS, "123456789"}, /* nothing after nine digits is read */
      {"1234", GEO_KEY_DIGITS, "1234"},
      {"k1a-0b1", GEO_KEY_ALNUM, "K1A0B1"},
      {"K1A 0B", GEO_KEY_ALNUM, "K1A0B"},
      {"1K1A0B1", GEO_KEY_INVALID, ""},
      {"KK1", GEO_KEY_INVALID, ""},
      {"12\t345", GEO_KEY_DIGITS, "12345"},
      {"12\x01" "345", GEO_KEY_INVALID, ""},
      {"12345\xc3\xa9", GEO_KEY_INVALID, ""},
      {"\xc3\xa9", GEO_KEY_INVALID, ""},
      {"", GEO_KEY_INVALID, ""},
      {" .,-", GEO_KEY_INVALID, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    geo_postal_key key = geo_classify_postal(c.text);
    EXPECT_EQ(key.cls, c.cls);
    EXPECT_STREQ(key.chars, c.chars); /* an invalid key holds no characters */
    EXPECT_EQ(key.count, int(strlen(c.chars)));
  }
  EXPECT_EQ(geo_classify_postal(nullptr).cls, GEO_KEY_INVALID);
  /* A long text is read only as far as its key. */
  EXPECT_STREQ(geo_classify_postal(std::string(10000, '7').c_str()).chars, "777777777");
  EXPECT_EQ(geo_classify_postal(std::string(10000, ' ').c_str()).cls, GEO_KEY_INVALID);
  EXPECT_EQ(geo_classify_postal(std::string(10000, 'A').c_str()).cls, GEO_KEY_INVALID);
}

/* A key is complete after nine characters (ten phone digits): a text that
** ends there unterminated is read no further by any export that takes one;
** a shorter key is read to its terminator, and no further. */
TEST(GeoPostal, CompleteKeysAreReadNoFurther) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x7);
  guarded_text g;
  struct {
    const char* text;
    const char* chars;
  } cases[] = {{"105010001", "105010001"}, {"A0A0A0A0A", "A0A0A0A0A"}, {"10501-0001", "105010001"},
               {" 12345 6789", "123456789"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* text = g.put(c.text);
    EXPECT_STREQ(geo_classify_postal(text).chars, c.chars);
    zr_geo3_result r;
    int16_t area = 0;
    zr_geo3_block* blocks = nullptr;
    int n = 0;
    zr_geo3_find(h.h, text, &r);
    zr_geo3_find_dp(h.h, text, 5, nullptr, &r);
    zr_geo3_pc2area(h.h, text, &area, nullptr);
    if (zr_geo3_list_blocks(h.h, text, &blocks, &n) == 0) zr_geo3_free_list(blocks);
  }
  /* A key short of nine characters, with separators among them, is read
  ** up to its terminator and not one byte further. */
  for (const char* code : {"10501-000", "10501 000", "K1A 0B", "K1A-0B1", " 1-2-3-4-5 ", "12345-678-"}) {
    SCOPED_TRACE(code);
    const char* text = g.put(code, true);
    geo_classify_postal(text);
    zr_geo3_result r;
    int16_t area = 0;
    zr_geo3_block* blocks = nullptr;
    int n = 0;
    zr_geo3_find(h.h, text, &r);
    zr_geo3_find_dp(h.h, text, -1, text, &r);
    zr_geo3_pc2area(h.h, text, &area, nullptr);
    if (zr_geo3_list_blocks(h.h, text, &blocks, &n) == 0) zr_geo3_free_list(blocks);
  }
  for (const char* phone : {"2125551234", "12125551234", "(212) 555-1234"}) {
    SCOPED_TRACE(phone);
    int area = 0, exchange = 0;
    EXPECT_EQ(geo_classify_phone(g.put(phone), &area, &exchange), ZR_GEO3_OK);
    EXPECT_EQ(area, 212);
    EXPECT_EQ(exchange, 555);
    zr_geo3_phone p;
    zr_geo3_fone_find(h.h, g.put(phone), &p);
  }
}

TEST(GeoPostal, PostalCodesInOneTable) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x7);
  struct {
    const char* text = nullptr;
    int rc = 0;
    int level = 0;
    int lat_deg = 0, lat_frac = 0, lon_deg = 0, lon_frac = 0;
    int msa = 0, pmsa = 0, block = 0;
  } cases[] = {
      /* the ZIP centre, south and west of whole degrees; a PMSA inside a CMSA */
      {"12345", 0, 0, -32, -500000, -73, -999999, 5602, 5600, 9},
      {"12345-6789", 0, 1, -32, -300000, -73, -800000, 5602, 5600, 11},
      {"12345 6789", 0, 1, -32, -300000, -73, -800000, 5602, 5600, 11},
      {"123456789", 0, 1, -32, -300000, -73, -800000, 5602, 5600, 11},
      {"123456789012", 0, 1, -32, -300000, -73, -800000, 5602, 5600, 11},
      {"12345-6700", 0, 1, -32, -400000, -73, -900000, 5602, 5600, 10},
      {"12345-6899", 0, 1, -32, -200000, -73, -700000, 5602, 5600, 12},
      /* add-ons in no range: the ZIP centre */
      {"12345-0001", 0, 0, -32, -500000, -73, -999999, 5602, 5600, 9},
      {"12345-6900", 0, 0, -32, -500000, -73, -999999, 5602, 5600, 9},
      /* a PMSA whose CMSA is 0 */
      {"10001", 0, 0, 40, 750000, -73, -997000, 1120, 0, 1001},
      {"10001-0001", 0, 0, 40, 750000, -73, -997000, 1120, 0, 1001},
      /* a metro code that is no PMSA */
      {"20001-1234", 0, 1, 38, 910000, -77, -9000, 8840, 0, 3001},
      {"1234", 4}, {"1234567", 4}, {"12345678", 4},
      {"54321", 4},      /* beyond the index */
      {"99999-1234", 4}, /* beyond the index, and in no range */
      {"12346", 4},      /* file_id 0 */
      {"15000", 4},      /* inside the index, no ZIP code */
      {"", 4}, {"-", 4}, {"12345\xc3\xa9", 4}, {"ZIP 12345", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zr_geo3_result r = poisoned<zr_geo3_result>();
    ASSERT_EQ(zr_geo3_find(h.h, c.text, &r), c.rc);
    /* Asked again, the same. */
    zr_geo3_result again = poisoned<zr_geo3_result>();
    ASSERT_EQ(zr_geo3_find(h.h, c.text, &again), c.rc);
    EXPECT_EQ(memcmp(&r, &again, sizeof r), 0);
    if (c.rc != 0) {
      EXPECT_TRUE(untouched(r));
      continue;
    }
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.lat_deg, c.lat_deg);
    EXPECT_EQ(r.lat_frac, c.lat_frac);
    EXPECT_EQ(r.lon_deg, c.lon_deg);
    EXPECT_EQ(r.lon_frac, c.lon_frac);
    EXPECT_EQ(std::string(r.country, 2), "US");
    EXPECT_EQ(r.msa, c.msa);
    EXPECT_EQ(r.pmsa, c.pmsa);
    EXPECT_EQ(r.block, c.block);
    EXPECT_EQ(r.place, 0);
  }
  zr_geo3_result r;
  ASSERT_EQ(zr_geo3_find(h.h, "12345-6789", &r), 0);
  EXPECT_EQ(r.fips, 36093);
  EXPECT_EQ(r.tract, 1);
  EXPECT_EQ(r.mcd, 65508);
  EXPECT_EQ(r.cbsa, 10580);
  zr_geo3_result p = poisoned<zr_geo3_result>();
  EXPECT_EQ(zr_geo3_find(h.h, nullptr, &p), 4);
  EXPECT_TRUE(untouched(p));
  for (char c : {'1', ' ', 'A'})
    EXPECT_EQ(zr_geo3_find(h.h, std::string(10000, c).c_str(), &p), 4) << c;
  EXPECT_TRUE(untouched(p));
}

/* A ZIP+4 block whose ranges are in order is searched by its start keys,
** and answers as the binary search over its records does: every add-on of
** two ZIP codes over runs of start keys, the last one short, with gaps
** between the ranges. Blocks not in order (shuffled, or overlapping) keep
** the binary search's answers. */
TEST(GeoPostal, ZipPlusFourBlocksAnswerAsTheBinarySearch) {
  std::string text =
      "file g3met.dat\nkey=VERSION value=3\nkey=REVISION value=1\n"
      "file g3zip.idx\n@500 file_id=1 offset=0\n@501 file_id=1 offset=1\n@600 file_id=1 offset=2\n"
      "@700 file_id=1 offset=3\n"
      "file g3zip01.dat\nzip=500 block=9000\nzip=501 block=9001\nzip=600 block=9002\nzip=700 block=9003\n"
      "file g3zfr.idx\nzip_lo=500 addon_lo=0 zip_hi=501 addon_hi=9999 file_id=1 offset=0 len=37\n"
      "zip_lo=600 addon_lo=0 zip_hi=600 addon_hi=9999 file_id=1 offset=37 len=3\n"
      "zip_lo=700 addon_lo=0 zip_hi=700 addon_hi=9999 file_id=1 offset=40 len=2\n"
      "file g3dpr.idx\nfile g3pms.dat\nfile g3cnt.idx\nfile g3cms.dat\nfile g3zac.dat\nfile g3ovr.dat\n"
      "file g3zfr01.dat\n";
  struct range { uint32_t zip, lo, hi; };
  std::vector<range> ordered;
  for (uint32_t k = 0; k < 25; ++k) ordered.push_back({500, k * 400, k * 400 + 99 + k});
  for (uint32_t k = 0; k < 12; ++k) ordered.push_back({501, 1000 + k * 700, 1000 + k * 700 + 300});
  const range others[] = {{600, 0, 99}, {600, 500, 599}, {600, 200, 299}, {700, 0, 199}, {700, 100, 299}};
  int n = 0;
  for (const range& r : ordered)
    text += "zip=" + std::to_string(r.zip) + " addon_lo=" + std::to_string(r.lo) + " addon_hi=" + std::to_string(r.hi) +
            " block=" + std::to_string(n++) + "\n";
  for (const range& r : others)
    text += "zip=" + std::to_string(r.zip) + " addon_lo=" + std::to_string(r.lo) + " addon_hi=" + std::to_string(r.hi) +
            " block=" + std::to_string(n++) + "\n";
  geo_temp_set set(geo_parse_description(text));
  handle h(set.dir(), 0x1);
  char key[16];
  zr_geo3_result r;
  for (uint32_t zip : {500u, 501u}) {
    for (uint32_t addon = 0; addon < 10000; ++addon) {
      int expected = 9000 + int(zip - 500); /* the ZIP centre */
      for (size_t k = 0; k < ordered.size(); ++k)
        if (ordered[k].zip == zip && ordered[k].lo <= addon && addon <= ordered[k].hi) expected = int(k);
      snprintf(key, sizeof key, "%05u-%04u", zip, addon);
      ASSERT_EQ(zr_geo3_find(h.h, key, &r), 0) << key;
      ASSERT_EQ(r.block, expected) << key;
      ASSERT_EQ(r.level, expected < 9000 ? 1 : 0) << key;
    }
  }
  struct {
    const char* key;
    int block;
  } kept[] = {
      {"00600-0050", 37}, {"00600-0550", 38},
      {"00600-0250", 9002}, /* the halving never meets the shuffled third range */
      {"00700-0150", 40},   /* overlapping: the middle range found first */
      {"00700-0250", 41},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(zr_geo3_find(h.h, c.key, &r), 0);
    EXPECT_EQ(r.block, c.block);
  }
  EXPECT_NE(h.h->zfr_index_starts, nullptr);
  EXPECT_EQ(h.h->zfr_blocks[0].state, 1);
  EXPECT_NE(h.h->zfr_blocks[0].starts, nullptr);
  EXPECT_EQ(h.h->zfr_blocks[1].state, 2);
  EXPECT_EQ(h.h->zfr_blocks[2].state, 2);
  EXPECT_EQ(h.h->zfr_blocks[2].starts, nullptr);
}

TEST(GeoPostal, CanadianCodes) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x7);
  /* Only the coordinates and "CA": every other byte of the record is 0. */
  zr_geo3_result expected;
  memset(&expected, 0, sizeof expected);
  expected.lat_deg = 45;
  expected.lat_frac = 421500;
  expected.lon_deg = -75;
  expected.lon_frac = -697200;
  memcpy(expected.country, "CA", 2);
  for (const char* text : {"K1A 0B1", "k1a0b1", "K1A-0B1", " k1A 0b1 "}) {
    SCOPED_TRACE(text);
    zr_geo3_result r = poisoned<zr_geo3_result>();
    ASSERT_EQ(zr_geo3_find(h.h, text, &r), 0);
    EXPECT_EQ(memcmp(&r, &expected, sizeof r), 0);
  }
  zr_geo3_result r;
  ASSERT_EQ(zr_geo3_find(h.h, "K1A 0C1", &r), 0);
  EXPECT_EQ(r.lat_frac, 422000);
  for (const char* text : {"K1A 0B", "I1A 0B1", "1K1A0B1", "K1A 0B2", "K1B 0B1", "K1A 0B1 9", "O1A 0B1"}) {
    SCOPED_TRACE(text);
    zr_geo3_result p = poisoned<zr_geo3_result>();
    EXPECT_EQ(zr_geo3_find(h.h, text, &p), 4);
    EXPECT_TRUE(untouched(p));
  }
}

TEST(GeoPostal, AreaCodesOfPostalCodes) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x7);
  struct {
    const char* text = nullptr;
    int rc = 0;
    int area = 0;
    std::vector<int> overlays = {};
  } cases[] = {
      {"10001", 0, 212, {646, 917}}, /* overlay2 0 ends the list, whatever follows */
      {"10006", 0, 212, {646, 917}},
      {"10007", 4},
      {"12345-6789", 0, 613, {343}}, /* nine digits use the first five */
      {"123456789", 0, 613, {343}},
      {"K1A 0B1", 0, 613, {343}},
      {"10000", 4}, {"1234567", 4}, {"K1A 0B", 4}, {"I1A 0B1", 4}, {"", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int16_t area = -7;
    zr_geo3_overlays o = poisoned<zr_geo3_overlays>();
    ASSERT_EQ(zr_geo3_pc2area(h.h, c.text, &area, &o), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(area, -7);
      EXPECT_TRUE(untouched(o));
      continue;
    }
    EXPECT_EQ(area, c.area);
    ASSERT_EQ(o.count, int(c.overlays.size()));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(o.overlay[i], i < o.count ? c.overlays[size_t(i)] : 0) << i;
    /* Without overlays, or without an area code, nothing else is written. */
    area = -7;
    EXPECT_EQ(zr_geo3_pc2area(h.h, c.text, &area, nullptr), 0);
    EXPECT_EQ(area, c.area);
    o = poisoned<zr_geo3_overlays>();
    EXPECT_EQ(zr_geo3_pc2area(h.h, c.text, nullptr, &o), 0);
    EXPECT_TRUE(untouched(o));
  }
}

/* A key of a family the handle was not made for answers 6, as a lookup
** of that family does; only a key that is malformed or absent answers 4. */
TEST(GeoPostal, EveryLookupChecksItsFamily) {
  geo_temp_set set(lookups());
  struct {
    int flags = 0;
    int find_us, find_ca, find_dp, dp_ca, pc2area_us, pc2area_ca, fips, area, fone, zips, blocks;
  } cases[] = {
      {0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
      {0x1, 0, 6, 0, 6, 0, 6, 0, 6, 6, 0, 0},
      {0x2, 6, 0, 6, 6, 6, 0, 6, 6, 6, 6, 6},
      {0x4, 6, 6, 6, 6, 0, 0, 0, 0, 0, 6, 6},
      {0x3, 0, 0, 0, 0, 0, 0, 0, 6, 6, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    handle h(set.dir(), c.flags);
    zr_geo3_result r;
    zr_geo3_county county;
    zr_geo3_area area;
    zr_geo3_phone phone;
    int16_t code = 0;
    int* zips = nullptr;
    zr_geo3_block* blocks = nullptr;
    int n = 0;
    EXPECT_EQ(zr_geo3_find(h.h, "12345", &r), c.find_us);
    EXPECT_EQ(zr_geo3_find(h.h, "K1A0B1", &r), c.find_ca);
    EXPECT_EQ(zr_geo3_find_dp(h.h, "20001-0005", 5, nullptr, &r), c.find_dp);
    EXPECT_EQ(zr_geo3_find_dp(h.h, "K1A0B1", 5, nullptr, &r), c.dp_ca);
    EXPECT_EQ(zr_geo3_pc2area(h.h, "10001", &code, nullptr), c.pc2area_us);
    EXPECT_EQ(zr_geo3_pc2area(h.h, "K1A0B1", &code, nullptr), c.pc2area_ca);
    /* A malformed key of a family the handle has is not found. */
    if (c.find_us == 0) {
      EXPECT_EQ(zr_geo3_find(h.h, "1234", &r), 4);
    }
    EXPECT_EQ(zr_geo3_fips_find(h.h, 36061, &county), c.fips);
    EXPECT_EQ(zr_geo3_area_find(h.h, "212", &area), c.area);
    EXPECT_EQ(zr_geo3_fone_find(h.h, "212 555", &phone), c.fone);
    EXPECT_EQ(zr_geo3_list_zips(h.h, &zips, &n), c.zips);
    EXPECT_EQ(zr_geo3_list_blocks(h.h, "12345-67", &blocks, &n), c.blocks);
    zr_geo3_free_list(zips);
    zr_geo3_free_list(blocks);
  }
  /* A null handle is a handle without any family; a null record is 4. */
  zr_geo3_result r;
  int* zips = nullptr;
  int n = 0;
  EXPECT_EQ(zr_geo3_find(nullptr, "12345", &r), 6);
  EXPECT_EQ(zr_geo3_find_dp(nullptr, "12345", 1, nullptr, &r), 6);
  EXPECT_EQ(zr_geo3_pc2area(nullptr, "12345", nullptr, nullptr), 6);
  EXPECT_EQ(zr_geo3_fips_find(nullptr, 1, nullptr), 6);
  EXPECT_EQ(zr_geo3_area_find(nullptr, "212", nullptr), 6);
  EXPECT_EQ(zr_geo3_fone_find(nullptr, "212 555", nullptr), 6);
  EXPECT_EQ(zr_geo3_list_zips(nullptr, &zips, &n), 6);
  EXPECT_EQ(zr_geo3_list_blocks(nullptr, "12345", nullptr, nullptr), 6);
  handle h(set.dir(), 0x7);
  EXPECT_EQ(zr_geo3_find(h.h, "12345", nullptr), 4);
  EXPECT_EQ(zr_geo3_find_dp(h.h, "20001-0005", 5, nullptr, nullptr), 4);
  EXPECT_EQ(zr_geo3_fips_find(h.h, 36061, nullptr), 4);
  EXPECT_EQ(zr_geo3_area_find(h.h, "212", nullptr), 4);
  EXPECT_EQ(zr_geo3_fone_find(h.h, "212 555", nullptr), 4);
  EXPECT_EQ(zr_geo3_list_zips(h.h, nullptr, &n), 4);
  EXPECT_EQ(zr_geo3_list_zips(h.h, &zips, nullptr), 4);
  EXPECT_EQ(zr_geo3_list_blocks(h.h, "12345", nullptr, &n), 4);
}

/* A ZIP+4 index whose ranges are not in order is searched by halves, as
** ever: its start keys would find an entry the halving never meets. */
TEST(GeoPostal, ZipPlusFourIndexOutOfOrderAnswersAsTheBinarySearch) {
  const std::string text =
      "file g3met.dat\nkey=VERSION value=3\nkey=REVISION value=1\n"
      "file g3zip.idx\n@500 file_id=1 offset=0\n@600 file_id=1 offset=1\n"
      "file g3zip01.dat\nzip=500 block=9000\nzip=600 block=9001\n"
      "file g3zfr.idx\nzip_lo=600 addon_lo=0 zip_hi=600 addon_hi=9999 file_id=1 offset=0 len=1\n"
      "zip_lo=500 addon_lo=0 zip_hi=500 addon_hi=9999 file_id=1 offset=1 len=1\n"
      "file g3zfr01.dat\nzip=600 addon_lo=0 addon_hi=9999 block=1\nzip=500 addon_lo=0 addon_hi=9999 block=2\n"
      "file g3dpr.idx\nfile g3pms.dat\nfile g3cnt.idx\nfile g3cms.dat\nfile g3zac.dat\nfile g3ovr.dat\n";
  geo_temp_set set(geo_parse_description(text));
  handle h(set.dir(), 0x1);
  zr_geo3_result r;
  ASSERT_EQ(zr_geo3_find(h.h, "00600-0050", &r), 0);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.block, 1);
  /* The halving looks at the first entry only and misses the second: the
  ** ZIP centre answers. */
  ASSERT_EQ(zr_geo3_find(h.h, "00500-0050", &r), 0);
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(r.block, 9000);
  EXPECT_EQ(h.h->zfr_index_starts, nullptr);
}

/* The cascade hides only "not found" of a finer level: a data file that
** cannot be read gives its code, and the caller's record stays as it was. */
TEST(GeoPostal, FetchFailuresPassThrough) {
  geo_write_options no_zip, cut_zfr, no_can;
  no_zip.omit = {"g3zip01.dat"};
  cut_zfr.cut["g3zfr01.dat"] = 30; /* the second record and on are missing */
  no_can.omit = {"g3can.dat"};
  struct {
    const char* what = nullptr;
    geo_write_options* options;
    const char* text = nullptr;
    int rc = 0;
  } cases[] = {
      {"ZIP file missing", &no_zip, "12345", ZR_GEO3_NO_FILE},
      {"ZIP file missing under an add-on in no range", &no_zip, "12345-0001", ZR_GEO3_NO_FILE},
      {"ZIP+4 block cut", &cut_zfr, "12345-6789", ZR_GEO3_BAD_DATA},
      {"ZIP+4 block whole", &cut_zfr, "12345-6700", ZR_GEO3_OK},
      {"Canadian file missing", &no_can, "K1A0B1", ZR_GEO3_NO_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    geo_temp_set set(lookups(), *c.options);
    handle h(set.dir(), 0x7);
    zr_geo3_result r = poisoned<zr_geo3_result>();
    EXPECT_EQ(zr_geo3_find(h.h, c.text, &r), c.rc);
    if (c.rc != 0) {
      EXPECT_TRUE(untouched(r));
    }
    /* A failure is not kept as an answer: asked again, it fails again. */
    EXPECT_EQ(zr_geo3_find(h.h, c.text, &r), c.rc);
    /* The handle stays usable. */
    EXPECT_EQ(zr_geo3_find(h.h, "1234", &r), 4);
  }
}

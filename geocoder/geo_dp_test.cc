/*
** Tests of the delivery-point level: the delivery point of an address,
** house-number ranges with parity and tokens, numbers with fractions, the
** distance and the intermediate point on the sphere, the placing on a
** chain, and zr_geo3_find_dp over testdata/geocoder/lookups.txt with its
** fall-backs to the ZIP+4 and ZIP levels.
*/
#include <math.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "geo_lookup.h"
#include "geo_writer.h"

using namespace geo;
using namespace geo::testing;

// The tests run tables of cases first through functions that need no data: address parsing, range
// matching, number reading and sphere geometry. The last two tests write the data set described by
// lookups.txt to a temporary directory, open a geocoder handle on it and query that. There the set
// must be built before the handle, which reads its files by path. Failed calls are checked by
// return code alone, and the result fields are compared only after a success.
TEST(GeoDp, DeliveryPointOfAnAddress) {
  // The expected value is the house number modulo 100, so "123 1/2 MAIN" gives 23. In these rows
  // 99 stands for an address without a usable number, whether the number is missing or a full stop
  // or non-ASCII letter spoils the text.
  struct {
    const char* address = nullptr;
    int dp = 0;
  } cases[] = {
      {"123 MAIN ST", 23}, {"5 ELM ST", 5}, {"123 1/2 MAIN", 23}, {"MAIN ST", 99}, {"123 MAIN ST.", 99},
      {"123", 23},         {"7", 7},        {"123A", 23},         {"", 99},        {"1/2 MAIN", 99},
      {"123 12/2 MAIN", 99}, {"123 1/22 MAIN", 99}, {"9 MAIN ST APT B", 9}, {"12 RUE \xc3\x89TIENNE", 99},
      {"  4  ", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(geo_derive_dp(c.address), c.dp) << c.address;
  // The digits end a single word of 10000 characters, so the answer 42 needs the whole text to be
  // scanned.
  EXPECT_EQ(geo_derive_dp((std::string(9998, 'A') + "42").c_str()), 42);
  EXPECT_EQ(geo_derive_dp((std::string("17") + std::string(9998, ' ')).c_str()), 17);
}

TEST(GeoDp, HouseNumberRanges) {
  struct {
    const char* h = nullptr;
    const char* lo = nullptr;
    const char* hi = nullptr;
    // Parity applies to the one token that varies between the bounds: in "N100" to "N198" the N is
    // fixed and 150 is tested as an even number. A varying letter is tested by its character code.
    char parity = 0;
    bool match;
  } cases[] = {
      {"123", "100", "198", 'O', true},
      {"123", "100", "198", 'E', false},
      {"124", "100", "198", 'E', true},
      {"124", "100", "198", 'B', true},
      {"124", "100", "198", 'X', false}, /* an unknown parity code */
      {"100", "100", "198", 'E', true},  /* both bounds belong to the range */
      {"198", "100", "198", 'E', true},
      {"99", "100", "198", 'B', false},
      {"199", "100", "198", 'B', false},
      {"123A", "100", "198", 'B', true}, /* one unit letter */
      {"123 A", "100", "198", 'B', true},
      {"123AB", "100", "198", 'B', false},
      {"N150", "N100", "N198", 'B', true}, /* the letter is a fixed token */
      {"n150", "N100", "N198", 'B', true},
      {"S150", "N100", "N198", 'B', false},
      {"150", "N100", "N198", 'B', false}, /* a digit against a letter */
      {"123 1/2", "123 1/2", "125", 'B', true},
      {"123", "123 1/2", "125", 'B', false}, /* a smaller fraction at the lower bound */
      {"125 1/2", "123 1/2", "125", 'B', false},
      {"1A", "1A", "2B", 'B', false}, /* two varying tokens match nothing */
      {"2B", "1A", "2B", 'B', false},
      {"1", "1A", "2B", 'B', false},
      {"150", "  100", "198  ", 'B', true},
      {"150", "100", "198 A", 'B', false}, /* the range text is not walked to its end */
      {"12", "12", "12", 'O', true},        /* a fixed number ignores the parity */
      {"B", "A", "C", 'E', true},           /* character code 66 */
      {"C", "A", "C", 'E', false},
      {"", "100", "198", 'B', false},
      {"123 MAIN", "100", "198", 'B', false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(geo_house_match(c.h, c.lo, c.hi, c.parity), c.match)
        << "'" << c.h << "' in '" << c.lo << "' to '" << c.hi << "' " << c.parity;
  // Ten thousand nines overflow every integer type; the value must not wrap round into 100 to 198.
  std::string huge(10000, '9');
  EXPECT_FALSE(geo_house_match(huge.c_str(), "100", "198", 'B'));
  // Both bytes of this letter are above 127, hence negative where char is signed, and must not
  // pass for a letter between A and Z.
  EXPECT_FALSE(geo_house_match("\xc3\xa9", "A", "Z", 'B'));
}

TEST(GeoDp, NumbersWithFractions) {
  struct {
    const char* text;
    int32_t whole;
    // In millionths, so 1/2 is 500000. It may pass one million, as 5/1 gives 5000000 with a whole
    // part of 0, and a zero denominator gives 0.
    int64_t fraction;
    // Text that turns out not to be a fraction is handed back: "12 3" uses 2 characters, leaving
    // the space and the 3 for the caller.
    size_t used; /* characters read as the number */
  } cases[] = {
      {"123", 123, 0, 3},           {"123 1/2", 123, 500000, 7},   {"123 1 / 4x", 123, 250000, 9},
      {"1/2", 0, 500000, 3},        {"1/", 1, 0, 1},               {"12 3", 12, 0, 2},
      {"12 3/", 12, 0, 2},          {"12 3/x", 12, 0, 2},          {"2 1/0", 2, 0, 5},
      {"0 3/x", 3, 0, 1},           {"5/1", 0, 5000000, 3},        {"1 1/3", 1, 333333, 5},
      {"99999999999999", INT32_MAX, 0, 14},
      {"1 9999999/9999999", 1, 1000000, 17}, /* numerator and denominator held at 999999 */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The reader advances the pointer it is given, so it gets a copy and c.text stays as the start
    // to measure from.
    const char* pos = c.text;
    geo_house_number n = geo_read_house_number(&pos);
    EXPECT_EQ(n.whole, c.whole);
    EXPECT_EQ(n.fraction, c.fraction);
    EXPECT_EQ(size_t(pos - c.text), c.used);
  }
}

TEST(GeoDp, DistanceAndIntermediatePoints) {
  /* 0.001 degrees of latitude on one meridian: 6372.795 * 0.001 * pi / 180. */
  EXPECT_NEAR(geo_distance({40.0, -75.0}, {40.001, -75.0}), 0.11123, 0.000005);
  EXPECT_NEAR(geo_distance({0.0, 0.0}, {0.0, 1.0}), 6372.795 * M_PI / 180, 1e-9);
  // A NaN, which rounding can cause in an arc cosine at coincident points, would fail here too.
  EXPECT_DOUBLE_EQ(geo_distance({10.0, 20.0}, {10.0, 20.0}), 0.0);
  geo_point a = {40.0, -75.0}, b = {40.01, -75.0};
  const double d = geo_distance(a, b);
  // The third argument is a distance in the unit of geo_distance, not a fraction of the way.
  geo_point m = geo_intermediate(a, b, d / 2);
  EXPECT_NEAR(m.lat, 40.005, 1e-9);
  EXPECT_NEAR(m.lon, -75.0, 1e-9);
  geo_point s = geo_intermediate(a, b, 0);
  EXPECT_EQ(s.lat, a.lat);
  // A distance beyond b stops at b, and the comparison is exact: the end point comes back
  // unrounded.
  geo_point e = geo_intermediate(a, b, d * 2);
  EXPECT_EQ(e.lat, b.lat);
  /* Along the equator the longitude moves alone. */
  geo_point q = geo_intermediate({0.0, 10.0}, {0.0, 11.0}, geo_distance({0.0, 10.0}, {0.0, 11.0}) / 4);
  EXPECT_NEAR(q.lat, 0.0, 1e-9);
  // A quarter of the one degree between 10 and 11.
  EXPECT_NEAR(q.lon, 10.25, 1e-9);
}

namespace {

struct handle {
  zr_geo3_handle* h = nullptr;
  // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor. After a failure h is null, which destroy accepts.
  handle(const std::string& dir, int flags) { EXPECT_EQ(zr_geo3_create(dir.c_str(), flags, &h), ZR_GEO3_OK); }
  ~handle() { zr_geo3_destroy(h); }
};

geo_data_set lookups() { return geo_read_description(VQ_TESTDATA_DIR "/lookups.txt"); }

}  // namespace

TEST(GeoDp, PlacingOnAChain) {
  geo_temp_set set(lookups());
  // Declared after the set, so it is destroyed first and unmaps its files while the set still
  // exists. Flag 0x1 runs load groups 0, 3 and 4, leaving out the Canadian and phone indexes.
  handle h(set.dir(), 0x1);
  struct {
    uint32_t first = 0, n = 0;
    // A fraction of the chain's whole length, held to 0 through 1. With three evenly spaced points
    // 0.75 falls halfway along the second segment, at 40.115.
    double f = 0;
    int rc = 0;
    double lat = 0, lon = 0;
  } cases[] = {
      {0, 2, 0.0, 0, 40.0, -75.0},   {0, 2, 1.0, 0, 40.01, -75.0},  {0, 2, 0.5, 0, 40.005, -75.0},
      {0, 2, -1.0, 0, 40.0, -75.0},  {0, 2, 2.0, 0, 40.01, -75.0},  {2, 1, 0.7, 0, 40.02, -74.9995},
      {7, 3, 0.75, 0, 40.115, -74.9997}, /* the second segment of three points */
      {7, 3, 0.5, 0, 40.11, -74.9997},   /* the joint */
      {8, 2, 0.5, 0, 40.115, -74.9997},
      {9, 2, 0.5, ZR_GEO3_BAD_DATA},     /* the chain runs past the end of its file */
      {1000, 2, 0.5, ZR_GEO3_BAD_DATA},
      {0, 0, 0.5, ZR_GEO3_BAD_DATA},     /* no points */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << "+" << c.n << " at " << c.f);
    // Start values that no case expects, so a success that leaves the point unset is noticed.
    geo_point p = {-1, -1};
    ASSERT_EQ(geo_place_on_chain(h.h, 1, c.first, c.n, c.f, &p), c.rc);
    if (c.rc != 0) continue;
    EXPECT_NEAR(p.lat, c.lat, 1e-9);
    EXPECT_NEAR(p.lon, c.lon, 1e-9);
  }
  geo_point p;
  EXPECT_EQ(geo_place_on_chain(h.h, 2, 0, 1, 0, &p), ZR_GEO3_NO_FILE); /* no "g3cor02.dat" */
}

TEST(GeoDp, DeliveryPointsInOneTable) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x7);
  struct {
    const char* what = nullptr;
    const char* code = nullptr;
    // A value of -1 means none given, and the address is then used if there is one. A given value
    // wins over the address: 50 with "124" lands at 5051, which is 10000 * 50 / 99 rounded, where
    // 24 would give 2424.
    int dp = 0;
    const char* address = nullptr;
    int rc = 0;
    // 2 is a delivery-point answer, 1 a ZIP+4 answer and 0 a ZIP or postal-code answer. A
    // fall-back still returns 0, so only this field tells them apart.
    int level = 0;
    // Whole degrees and millionths, both carrying the sign: -74 and -999700 mean -74.9997.
    int lat_deg = 0, lat_frac = 0, lon_deg = 0, lon_frac = 0;
    int place = 0, block = 0;
  } cases[] = {
      {"the middle of a range of 0 to 10", "20001-0005", 5, nullptr, 0, 2, 40, 5000, -75, 0, 50000, 3002},
      {"the low end: the first point", "20001-0005", 0, nullptr, 0, 2, 40, 0, -75, 0, 50000, 3002},
      {"the high end: the last point", "20001-0005", 10, nullptr, 0, 2, 40, 10000, -75, 0, 50000, 3002},
      {"outside the range", "200010005", 11, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"no delivery point", "20001-0005", -1, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"both sides of the street hold it", "20001-0006", 5, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      /* only the second index entry's block holds 15: 4/9 along three points, rounded */
      {"the next index entry", "20001-0006", 15, nullptr, 0, 2, 40, 108889, -74, -999700, 50006, 3008},
      {"the odd side by its house number", "20001-0006", -1, "123", 0, 2, 40, 2323, -74, -999900, 50002, 3004},
      {"the even side by its house number", "20001-0006", -1, "124", 0, 2, 40, 2424, -74, -999800, 50001, 3003},
      {"a given point and a house number", "20001-0006", 50, "124", 0, 2, 40, 5051, -74, -999800, 50001, 3003},
      {"a house number on neither side", "20001-0006", -1, "250", 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"no house number: 99", "20001-0006", -1, "MAIN ST", 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"a chain of one point", "20001-0007", 3, nullptr, 0, 2, 40, 20000, -74, -999500, 50003, 3005},
      {"a chain past its file", "20001-0008", 3, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"a chain of no points", "20001-0009", 3, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"no delivery-point entry", "20001-0010", 3, nullptr, 0, 1, 38, 910000, -77, -9000, 0, 3001},
      {"a ZIP code goes to the ZIP level", "12345", 5, nullptr, 0, 0, -32, -500000, -73, -999999, 0, 9},
      {"a Canadian code", "K1A 0B1", 5, "123", 0, 0, 45, 421500, -75, -697200, 0, 0},
      {"seven digits", "1234567", 5, nullptr, 4},
      {"an address of non-ASCII letters", "20001-0006", -1, "12 \xc3\x89T\xc3\x89", 0, 1, 38, 910000, -77, -9000,
       0, 3001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zr_geo3_result r;
    // Fills the result with a pattern that matches no expected value, so a field the call forgets
    // to write fails its comparison instead of keeping the previous row's value.
    memset(&r, 0xAB, sizeof r);
    ASSERT_EQ(zr_geo3_find_dp(h.h, c.code, c.dp, c.address, &r), c.rc);
    if (c.rc != 0) continue;
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.lat_deg, c.lat_deg);
    EXPECT_EQ(r.lat_frac, c.lat_frac);
    EXPECT_EQ(r.lon_deg, c.lon_deg);
    EXPECT_EQ(r.lon_frac, c.lon_frac);
    EXPECT_EQ(r.place, c.place);
    EXPECT_EQ(r.block, c.block);
  }
  /* Long and odd addresses give answers, never reads past their end. */
  zr_geo3_result r;
  // Only the return code is checked here, not the level reached. The inputs are one endless word,
  // one endless number and a run of fraction bars.
  for (const std::string& address : {std::string(10000, 'A'), std::string(10000, '1'), std::string(10000, '/')})
    EXPECT_EQ(zr_geo3_find_dp(h.h, "20001-0006", -1, address.c_str(), &r), 0);
}

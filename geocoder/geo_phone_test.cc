/*
** Tests of the county, area-code and phone lookups and of the ZIP and
** block lists over testdata/geocoder/lookups.txt: the records field by
** field, the phone classification, the block lists against the lookups of
** each add-on, and the lists' ownership.
*/
#include <string.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "geo_lookup.h"
#include "geo_writer.h"

using namespace geo;
using namespace geo::testing;

namespace {

// Runs the county, area-code, phone and list exports against small data files and compares their
// answers with expected values. The tests build a temporary data set from one shared description,
// sometimes with a file omitted or replaced, then open a handle on its directory and call the
// exports through it. Declared after the data set, the handle is destroyed first. It closes what
// it opened when its scope ends, so a copy would destroy the same library handle twice. Where a
// lookup should fail, outputs are often pre-filled, so that a stray write shows.
struct handle {
  zr_geo3_handle* h = nullptr;
  handle(const std::string& dir, int flags) { EXPECT_EQ(zr_geo3_create(dir.c_str(), flags, &h), ZR_GEO3_OK); }
  ~handle() { zr_geo3_destroy(h); }
};

geo_data_set lookups() { return geo_read_description(VQ_TESTDATA_DIR "/lookups.txt"); }

using block_key = std::tuple<int, int, int>;

}  // namespace

TEST(GeoPhone, CountiesInOneTable) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x4);
  // A row with only a code and 4 leaves its text pointers null, so the loop must leave such a row
  // before it compares texts.
  struct {
    int fips = 0;
    int rc = 0;
    const char* name = nullptr;
    const char* state = nullptr;
    const char* seat = nullptr;
    int tz = 0;
    char ctype = 0;
    int pop = 0, area = 0, msa = 0, pmsa = 0;
  } cases[] = {
      {1001, 0, "AUTAUGA", "AL", "PRATTVILLE", 0, ' ', 54571, 594, 0, 0},
      {36061, 0, "NEW YORK", "NY", "NEW YORK", -5, 'B', 1585873, 23, 5600, 5602},
      {36093, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY", "NY", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB", 10, 'P', 1, 2, 160, 0},
      {36062, 4}, {0, 4}, {-1, 4}, {99999, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fips);
    zr_geo3_county r;
    memset(&r, 0xAB, sizeof r);
    zr_geo3_county before = r;
    // The lookup fills a local record and assigns it to the caller only at the end; on a failure
    // all of r must therefore keep its fill pattern.
    ASSERT_EQ(zr_geo3_fips_find(h.h, c.fips, &r), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
      continue;
    }
    EXPECT_STREQ(r.name, c.name);
    EXPECT_EQ(std::string(r.state, 2), c.state);
    EXPECT_STREQ(r.seat, c.seat);
    EXPECT_EQ(r.tz, c.tz);
    EXPECT_EQ(r.ctype, c.ctype);
    EXPECT_EQ(r.pop, c.pop);
    EXPECT_EQ(r.area, c.area);
    // These two values come from the metro table at the position found in the county index, not
    // from the county record, so a shift between the two tables would show here.
    EXPECT_EQ(r.msa, c.msa);
    EXPECT_EQ(r.pmsa, c.pmsa);
  }
  zr_geo3_county r;
  ASSERT_EQ(zr_geo3_fips_find(h.h, 36093, &r), 0);
  EXPECT_EQ(r.name[25], '\0'); /* a 25-character name ends right after itself */
  // The 28-letter seat, A to Z and then AB, occupies positions 0 to 27 and puts its NUL at 28.
  EXPECT_EQ(r.seat[28], '\0');
}

/* A county index read before its metro file was found missing (the
** families dropped, the county index kept) answers 4, never reads the
** absent metro table. */
TEST(GeoPhone, CountiesWithoutTheirMetroTable) {
  geo_write_options no_cms;
  no_cms.omit = {"g3cms.dat"};
  geo_temp_set set(lookups(), no_cms);
  for (int flags : {0x105, 0x107}) {
    SCOPED_TRACE(flags);
    handle h(set.dir(), flags);
    ASSERT_NE(h.h, nullptr);
    zr_geo3_county c;
    // The full data set holds county 36061, so the 4 is owed to the absent metro table, which is
    // tested before the index is searched.
    EXPECT_EQ(zr_geo3_fips_find(h.h, 36061, &c), 4);
  }
}

TEST(GeoPhone, AreaCodes) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x4);
  zr_geo3_area a;
  ASSERT_EQ(zr_geo3_area_find(h.h, "212", &a), 0);
  EXPECT_EQ(std::string(a.state, 2), "NY");
  EXPECT_EQ(std::string(a.country, 2), "US");
  EXPECT_EQ(a.msa, 5600);
  EXPECT_EQ(a.overlays.count, 2);
  EXPECT_EQ(a.overlays.overlay[0], 646);
  EXPECT_EQ(a.overlays.overlay[1], 917);
  // The overlay list is zeroed before it is filled, so places past the count read 0.
  EXPECT_EQ(a.overlays.overlay[3], 0);
  ASSERT_EQ(zr_geo3_area_find(h.h, "613", &a), 0);
  EXPECT_EQ(std::string(a.state, 2), "ON");
  EXPECT_EQ(std::string(a.country, 2), "CA");
  EXPECT_EQ(a.overlays.count, 1);
  ASSERT_EQ(zr_geo3_area_find(h.h, " 212 EXT", &a), 0); /* the leading digits */
  // The number must match an index entry as a whole: 2120 is not cut down to 212.
  for (const char* text : {"999", "", "abc", "2120", "99999999999", "-212"}) {
    SCOPED_TRACE(text);
    memset(&a, 0xAB, sizeof a);
    EXPECT_EQ(zr_geo3_area_find(h.h, text, &a), 4);
    EXPECT_EQ(a.msa, int16_t(0xABAB));
  }
  EXPECT_EQ(zr_geo3_area_find(h.h, nullptr, &a), 4);
}

TEST(GeoPhone, PhonesInOneTable) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x4);
  // Punctuation and spaces are skipped, and so are ones before the first other digit. "11 212 555"
  // thus leaves 212555, split by 1000 into area 212 and exchange 555. Only 6 or 10 counted digits
  // pass: "212-555-12" has 8 and fails. "212-556" is well formed but has no exchange record.
  struct {
    const char* text = nullptr;
    int rc = 0;
    int area = 0;
    const char* city = nullptr;
    int pmsa = 0, type = 0;
  } cases[] = {
      {"1 (212) 555-1234", 0, 212, "NEW YORK", 5601, 1},
      {"212-555-1234", 0, 212, "NEW YORK", 5601, 1},
      {"212 555", 0, 212, "NEW YORK", 5601, 1},
      {"+1 212.555.1234", 0, 212, "NEW YORK", 5601, 1},
      {"11 212 555", 0, 212, "NEW YORK", 5601, 1}, /* several leading ones */
      {"212-555-1234 x5678", 0, 212, "NEW YORK", 5601, 1}, /* an extension is not read */
      {"2125551234ABC", 0, 212, "NEW YORK", 5601, 1},
      {"212-200", 0, 212, "HARLEM", 5600, 2},  /* the first exchange of the block */
      {"212-999", 0, 212, "INWOOD", 5600, 3},  /* the last; it differs in the second byte only */
      {"613-992-0000", 0, 613, "OTTAWA", 0, 0},
      {"555-1234", 4}, {"212-555-12", 4}, {"212-55A-1234", 4}, {"212-556", 4}, {"999-555", 4},
      {"21255", 4}, {"", 4}, {"1", 4}, {"212 555 \xc3\xa9", 4}, {"\xc3\xa9", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zr_geo3_phone p;
    memset(&p, 0xAB, sizeof p);
    ASSERT_EQ(zr_geo3_fone_find(h.h, c.text, &p), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(p.area_code, int16_t(0xABAB));
      continue;
    }
    EXPECT_EQ(p.area_code, c.area);
    EXPECT_STREQ(p.city, c.city);
    EXPECT_EQ(p.pmsa, c.pmsa);
    EXPECT_EQ(p.type, c.type);
    if (c.area == 212) {
      EXPECT_EQ(std::string(p.state, 2), "NY");
      EXPECT_EQ(std::string(p.country, 2), "US");
      EXPECT_EQ(p.fips, 36061);
      EXPECT_EQ(p.msa, 5600);
      EXPECT_EQ(p.overlays.count, 2);
      EXPECT_EQ(p.overlays.overlay[1], 917);
    } else {
      EXPECT_EQ(std::string(p.country, 2), "CA");
      EXPECT_EQ(p.overlays.overlay[0], 343);
    }
  }
  zr_geo3_phone p;
  EXPECT_EQ(zr_geo3_fone_find(h.h, nullptr, &p), 4);
  // The walk stops at the tenth digit: 212555 and four of the ones, which count here because they
  // no longer lead.
  EXPECT_EQ(zr_geo3_fone_find(h.h, (std::string("212555") + std::string(10000, '1')).c_str(), &p), 0);
  // Dashes are all skipped, which leaves no digits and so 4.
  EXPECT_EQ(zr_geo3_fone_find(h.h, std::string(10000, '-').c_str(), &p), 4);
}

TEST(GeoPhone, BlockLists) {
  geo_temp_set set(lookups());
  handle h(set.dir(), 0x1);
  /* What each add-on answers on its own: the list is these, sorted and
  ** distinct. */
  auto expected = [&](const char* zip, int first, int last) {
    // The tuples order by county, tract and block and the set drops repeats, which matches the
    // sort and the removal of duplicates in the library.
    std::set<block_key> blocks;
    for (int addon = first; addon <= last; ++addon) {
      char code[16];
      snprintf(code, sizeof code, "%s-%04d", zip, addon);
      zr_geo3_result r;
      // A nine-digit lookup falls back from the ZIP+4 range to the ZIP centre, just as the list
      // does for each add-on; one without an answer adds nothing.
      if (zr_geo3_find(h.h, code, &r) == 0) blocks.insert({r.fips, r.tract, r.block});
    }
    return std::vector<block_key>(blocks.begin(), blocks.end());
  };
  // A seven-digit code covers a hundred add-ons: 1234567 gives ZIP 12345 and 6700 to 6799. The
  // centre of 12345 is block {36093, 1, 9}; its absence from that sector shows that ranges answer
  // all hundred. The checks after the loop use rows 0 and 2 by position, so keep the order.
  struct {
    const char* code = nullptr;
    std::vector<block_key> blocks;
  } cases[] = {
      {"12345-67", {{36093, 1, 10}, {36093, 1, 11}}},
      {"1234567", {{36093, 1, 10}, {36093, 1, 11}}},
      {"12345", {{36093, 1, 9}, {36093, 1, 10}, {36093, 1, 11}, {36093, 2, 12}}},
      {"12345-6789", {{36093, 1, 11}}},
      {"12345-0001", {{36093, 1, 9}}}, /* an add-on in no range: the centre */
      {"10001", {{36061, 9900, 1001}}}, /* no ZIP+4 range at all: exactly the centre */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    zr_geo3_block* list = nullptr;
    int n = -1;
    ASSERT_EQ(zr_geo3_list_blocks(h.h, c.code, &list, &n), 0);
    ASSERT_NE(list, nullptr);
    std::vector<block_key> got;
    for (int i = 0; i < n; ++i) got.emplace_back(list[i].fips, list[i].tract, list[i].block);
    // Comparing whole vectors checks the order and the count as well as the blocks.
    EXPECT_EQ(got, c.blocks);
    zr_geo3_free_list(list);
  }
  EXPECT_EQ(expected("12345", 6700, 6799), cases[0].blocks);
  EXPECT_EQ(expected("12345", 0, 9999), cases[2].blocks);

  // Some fail by form: a Canadian key, or 4, 6 or 8 digits. 54321 and 12346 are well formed, but
  // none of their 10,000 add-ons finds a block, so the work array is freed and 4 returned.
  for (const char* code : {"K1A 0B1", "54321", "12346", "123456", "1234", "", "12345-678"}) {
    SCOPED_TRACE(code);
    // The address of h serves only as a recognisable non-null value and is never read through; a
    // failure must leave it in place.
    zr_geo3_block* list = reinterpret_cast<zr_geo3_block*>(&h);
    int n = -1;
    EXPECT_EQ(zr_geo3_list_blocks(h.h, code, &list, &n), 4);
    EXPECT_EQ(list, reinterpret_cast<zr_geo3_block*>(&h));
    EXPECT_EQ(n, -1);
  }
  EXPECT_EQ(zr_geo3_list_blocks(h.h, nullptr, nullptr, nullptr), 4);
}

TEST(GeoPhone, ZipListsAndTheirRelease) {
  geo_temp_set set(lookups());
  int* list = nullptr;
  int n = -1;
  {
    handle h(set.dir(), 0x1);
    ASSERT_EQ(zr_geo3_list_zips(h.h, &list, &n), 0);
  }
  /* The list outlives its handle. */
  ASSERT_EQ(n, 3);
  // The list ascends without a sort, because a ZIP code is its own position in the index.
  EXPECT_EQ(list[0], 10001);
  EXPECT_EQ(list[1], 12345);
  EXPECT_EQ(list[2], 20001);
  zr_geo3_free_list(list);
  zr_geo3_free_list(nullptr);

  /* An index whose entries name no ZIP code: an empty list, still to be released. */
  geo_write_options none;
  // A zero file id marks a ZIP code as absent, so the walk skips every entry, yet the array was
  // already allocated for the entry count.
  none.replace["g3zip.idx"] = std::vector<uint8_t>(3 * 100, 0);
  geo_temp_set empty(lookups(), none);
  handle h(empty.dir(), 0x1);
  list = nullptr;
  n = -1;
  ASSERT_EQ(zr_geo3_list_zips(h.h, &list, &n), 0);
  EXPECT_NE(list, nullptr);
  EXPECT_EQ(n, 0);
  zr_geo3_free_list(list);

  /* No index entries at all: 4, and nothing handed out. */
  geo_write_options no_entries;
  no_entries.replace["g3zip.idx"] = {};
  geo_temp_set bare(lookups(), no_entries);
  handle b(bare.dir(), 0x1);
  list = nullptr;
  // With an entry count of zero the call returns before it allocates, unlike the case above, so
  // there is nothing to release.
  EXPECT_EQ(zr_geo3_list_zips(b.h, &list, &n), 4);
  EXPECT_EQ(list, nullptr);
}

/*
** Tests of the writer: descriptions and their faults, record placement,
** the on-disk faults and version-2 names, and the large generated set read
** back through a handle.
*/
#include "geo_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "geo_handle.h"
#include "sysfileio.h"

using namespace geo;
using namespace geo::testing;

namespace {

// Checks the writer from both ends: a bad description must fail with an exact message, and good
// data must come back through the library's decoder, a file size or an open handle. SetUp makes a
// fresh directory in dir_ and TearDown removes it, so no test sees the files of another. The disk
// tests build a geo_data_set in memory, write it with geo_write_set and then look at the files;
// the last two also open the directory with zr_geo3_create and query it.
class GeoWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[512];
    ASSERT_EQ(np_dir_make_temp("/tmp", "geo_writer_", 8, dir, sizeof dir), NP_FIO_OK);
    dir_ = dir;
  }
  void TearDown() override { ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0); }
  /* The size of a written file, or -1 when it is not there. */
  int64_t Size(const std::string& name) {
    np_fio_statbuf st;
    // An empty file gives 0, so -1 can only mean that the stat call failed.
    return np_fio_stat((dir_ + "/" + name).c_str(), &st) == NP_FIO_OK ? int64_t(st.size) : -1;
  }
  std::string dir_;
};

}  // namespace

TEST_F(GeoWriter, DescriptionFaultsNameTheirLine) {
  struct { const char* text; const char* message; } cases[] = {
      {"zip=1\n", "line 1: a record before the first file line"},
      {"file g3nope.dat\n", "line 1: no data file named g3nope.dat"},
      {"# c\nfile g3zac.dat\nzip=1 colour=2\n", "line 3: no field 'colour' in g3zac.dat"},
      {"file g3zac.dat\nzip=123456789\n", "line 2: value 123456789 does not fit zip"},
      {"file g3zac.dat\nzip=12x\n", "line 2: not a number for zip: '12x'"},
      {"file g3cnt.dat\nstate=XX\n", "line 2: no code 'XX' in the state codes"},
      {"file g3cnt.dat\nname=\"OPEN\n", "line 2: unterminated quote"},
      {"file g3cnt.dat\nname=lower\n", "line 2: character that 6-bit text cannot hold in 'lower'"},
      {"file g3zac.dat\nzip\n", "line 2: 'zip' is not field=value"},
  };
  for (const auto& c : cases) {
    try {
      geo_parse_description(c.text);
      // Reached only when the parser returns without throwing; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const geo_writer_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(GeoWriter, RecordsArePlacedAndPacked) {
  // The first part puts records at 3 and, following on, at 4. The second visit to g3zip.idx then
  // fills number 1 and must leave 3 and 4 as they were.
  geo_data_set set = geo_parse_description(
      "file g3zip.idx\n@3 file_id=1 offset=7\nfile_id=2 offset=8\n"
      "file g3cnt.dat\nname=\"NEW YORK\" state=#48 ctype=\" \" tz_off=14\n"
      "file g3zip.idx\n@1 file_id=5\n");
  const std::vector<uint8_t>& idx = set.files["g3zip.idx"];
  // The highest record number is 4, so five records of 3 bytes make 15 bytes; the late @1 must
  // neither shorten nor extend the file.
  ASSERT_EQ(idx.size(), 5u * 3);
  geo_decoded d;
  const geo_record_type& t = geo_record(GEO_REC_ZIP_INDEX);
  struct { int at; uint32_t file_id, offset; } expect[] = {{0, 0, 0}, {1, 5, 0}, {2, 0, 0}, {3, 1, 7}, {4, 2, 8}};
  for (const auto& e : expect) {
    geo_decode(t, idx.data() + e.at * 3, &d, false);
    EXPECT_EQ(d.value[f_zip_index::file_id], e.file_id) << e.at;
    EXPECT_EQ(d.value[f_zip_index::offset], e.offset) << e.at;
  }
  geo_decode(geo_record(GEO_REC_CNT), set.files["g3cnt.dat"].data(), &d, true);
  EXPECT_STREQ(d.text[0], "NEW YORK");
  // The ctype of one space is expected back as an empty string, so padding does not survive
  // decoding.
  EXPECT_STREQ(d.text[1], "");
  EXPECT_EQ(d.value[f_cnt::state], 48u);
  EXPECT_EQ(geo_tz_hours(d.value[f_cnt::tz_off]), 10);
}

TEST_F(GeoWriter, FaultsAndVersion2Names) {
  geo_data_set set = geo_read_description(VQ_TESTDATA_DIR "/small.txt");
  geo_write_options o;
  o.version2_names = true;
  // The options are keyed by version-3 names, even though most of these files land on disk under
  // version-2 names.
  o.omit = {"g3zac.dat"};
  o.cut["g3cms.dat"] = 3;
  o.corrupt["g3ovr.dat"] = {0, 0xff};
  o.replace["g3fon.idx"] = {1, 2, 3};
  geo_write_set(set, dir_, o);
  EXPECT_EQ(Size("hza.dat"), -1);
  // Both names are looked for, since an omitted file must not turn up under its version-3 name
  // either.
  EXPECT_EQ(Size("g3zac.dat"), -1);
  EXPECT_EQ(Size("hcm.dat"), 3);
  EXPECT_EQ(Size("fon.idx"), 3);
  EXPECT_EQ(Size("hmd.dat"), 3 * 16);
  EXPECT_EQ(Size("g3met.dat"), -1);
  EXPECT_EQ(Size("g3zip.idx"), 10003 * 3); /* no version-2 name: its own */
  EXPECT_EQ(Size("gca.dat"), 2 * 10);
  np_fio_file* f = nullptr;
  ASSERT_EQ(np_fio_open((dir_ + "/hao.dat").c_str(), NP_FIO_MODE_READ, &f), NP_FIO_OK);
  uint8_t first = 0;
  size_t got = 0;
  ASSERT_EQ(np_fio_read(f, &first, 1, &got), NP_FIO_OK);
  np_fio_close(f);
  // geo_write_set takes the set as const, so the byte in memory is the uncorrupted one. The mask
  // 0xff flips all its bits: 0x12 would be 0xed on disk.
  EXPECT_EQ(first, uint8_t(set.files["g3ovr.dat"][0] ^ 0xff));
  // The writer does not create the directory; a missing one has to end in an exception.
  EXPECT_THROW(geo_write_set(set, dir_ + "/missing"), geo_writer_error);
}

TEST_F(GeoWriter, LargeSetLoadsThroughAHandle) {
  geo_large_options o;
  o.zips = 400;
  o.zip4_ranges = 10000;
  o.dp_records = 2500;
  geo_write_set(geo_generate_large(o), dir_);
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create(dir_.c_str(), 0x7, &h), ZR_GEO3_OK);
  // The sum is 501 + 798 + 1 = 1300 index entries for 400 ZIP codes.
  EXPECT_EQ(h->zip.count, 501u + 2 * 399 + 1);
  EXPECT_EQ(h->zfr.count, 5u);
  EXPECT_EQ(h->dpr.count, 3u);
  EXPECT_EQ(h->can.count, 1000u);
  EXPECT_EQ(h->fon.count, 300u);
  EXPECT_EQ(h->cnt.count, 3000u);
  EXPECT_EQ(Size("g3zfr01.dat"), 10000 * 26);
  // Records times the default chain_points of 4 times 8 bytes a point: 80000 bytes.
  EXPECT_EQ(Size("g3cor01.dat"), 2500 * 4 * 8);
  /* Every ZIP+4 block lies inside its data file and starts where its index says. */
  for (uint32_t i = 0; i < h->zfr.count; ++i) {
    const geo_zfr_entry& e = h->zfr.items[i];
    uint32_t offset = 0, length = 0;
    // The index entry holds the block's place; geo_block_range turns it into a byte offset and
    // length, using the record size of 26.
    ASSERT_EQ(geo_block_range(e.offset, e.len, 26, &offset, &length), ZR_GEO3_OK);
    ASSERT_EQ(geo_fetch(h, "g3zfr01.dat", offset, length), ZR_GEO3_OK);
    geo_decoded d;
    // Only the first record of the fetched block is decoded, and its key must equal the low key in
    // the index.
    geo_decode(geo_record(GEO_REC_ZFR), h->block, &d, false);
    EXPECT_EQ(d.value[f_zfr::zip], e.zip_lo);
    EXPECT_EQ(d.value[f_zfr::addon_lo], e.addon_lo);
  }
  zr_geo3_destroy(h);
}

/* The sample set of make run answers the keys its README names, at the
** levels it names, and not the ones between them. */
TEST_F(GeoWriter, SampleSetAnswersItsKeys) {
  geo_write_set(geo_generate_sample(), dir_);
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create(dir_.c_str(), 0x7, &h), ZR_GEO3_OK);
  // A dp of -1 and a null address leave that part out of the lookup. An rc of 4 marks a key that
  // is not found; its level is not compared.
  struct {
    const char* code;
    int dp;
    const char* address;
    int rc, level;
  } cases[] = {
      {"10001", -1, nullptr, 0, 0},       {"78978", -1, nullptr, 0, 0},      {"60601", -1, nullptr, 0, 0},
      {"10002", -1, nullptr, 4, 0},       {"78979", -1, nullptr, 4, 0},      {"60601-1234", -1, nullptr, 0, 1},
      {"60601-1734", -1, nullptr, 0, 0},  {"60601-9499", -1, nullptr, 0, 1}, {"60601-1234", 10, nullptr, 0, 2},
      {"60601-1234", 99, nullptr, 0, 2},  {"10461-0000", 0, nullptr, 0, 2},  {"10024-0001", 5, nullptr, 0, 1},
      {"60601-1234", -1, "151", 0, 2},    {"60601-1234", -1, "148", 0, 2},   {"60601-1234", -1, "150", 0, 1},
      {"60601-1234", -1, "152", 0, 1},    {"60601-1234", -1, "151 MAIN ST", 0, 1},
      {"K1A 0B1", -1, nullptr, 0, 0},     {"N9E 1G2", -1, nullptr, 0, 0},    {"K1A 0B3", -1, nullptr, 4, 0},
      {"K1D 0B1", -1, nullptr, 4, 0},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output. The null address is replaced because streaming or
    // adding a null char pointer to a string is undefined.
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.dp) + " " + (c.address ? c.address : ""));
    zr_geo3_result r;
    ASSERT_EQ(zr_geo3_find_dp(h, c.code, c.dp, c.address, &r), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(r.level, c.level);
    }
  }
  zr_geo3_result r;
  ASSERT_EQ(zr_geo3_find(h, "10024", &r), 0);
  EXPECT_EQ(r.msa, 1002); /* a PMSA inside a consolidated area */
  EXPECT_EQ(r.pmsa, 1000);
  zr_geo3_phone p;
  EXPECT_EQ(zr_geo3_fone_find(h, "1 (312) 211-4567", &p), 0);
  EXPECT_EQ(p.overlays.count, 1);
  EXPECT_EQ(zr_geo3_fone_find(h, "416 519", &p), 0);
  // Takes exactly two characters, so the check does not rely on a terminator after the country
  // code.
  EXPECT_EQ(std::string(p.country, 2), "CA");
  EXPECT_EQ(zr_geo3_fone_find(h, "312 210", &p), 4);
  zr_geo3_county county;
  EXPECT_EQ(zr_geo3_fips_find(h, 3991, &county), 0);
  EXPECT_EQ(zr_geo3_fips_find(h, 3992, &county), 4);
  // The library hands out the list, and it goes back through zr_geo3_free_list, not free.
  int* zips = nullptr;
  int n = 0;
  ASSERT_EQ(zr_geo3_list_zips(h, &zips, &n), 0);
  EXPECT_EQ(n, 3000);
  zr_geo3_free_list(zips);
  // 3200 postal codes under 320 entries is ten records to an entry.
  EXPECT_EQ(h->can.count, 320u);
  EXPECT_EQ(Size("g3can.dat"), 3200 * 10);
  EXPECT_EQ(h->fon.count, 104u);
  zr_geo3_destroy(h);
}

/*
** Tests of the handle: creation over synthetic data sets with their faults
** (families, the load sequence and its restart, metadata and versions,
** paths), the version exports, the data files mapped once and kept, and
** reads outside a data file.
*/
#include "geo_handle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "geo_writer.h"

using namespace geo;
using namespace geo::testing;

namespace {

// Each pair becomes one packed metadata record with its value written as decimal text. Records
// keep the order given and repeated keys are not merged, so a case can store VERSION twice and
// show which one counts.
std::vector<uint8_t> meta(std::initializer_list<std::pair<const char*, uint32_t>> keys) {
  std::vector<uint8_t> bytes;
  for (const auto& [key, value] : keys) {
    std::vector<uint8_t> r = geo_pack(geo_record(GEO_REC_META), {{"key", key}, {"value", std::to_string(value)}});
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

// Gives each test a temporary root of its own with the small data set read afresh. A test writes
// as many variants of the set as it needs below that root, and TearDown removes them together.
class GeoHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[512];
    ASSERT_EQ(np_dir_make_temp("/tmp", "geo_handle_", 8, dir, sizeof dir), NP_FIO_OK);
    root_ = dir;
    set_ = geo_read_description(VQ_TESTDATA_DIR "/small.txt");
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  /* A new data directory of the small set under the options. */
  std::string Write(const geo_write_options& options = {}, const std::string& name = "set") {
    // The counter makes the names distinct (set0, set1, ...), so that one test can write a
    // directory per case without meeting the files of an earlier one.
    std::string dir = root_ + "/" + name + std::to_string(count_++);
    EXPECT_EQ(np_dir_make(dir.c_str()), NP_FIO_OK);
    geo_write_set(set_, dir, options);
    return dir;
  }
  std::string root_;
  // Besides being the source of what Write stores, this is the reference whose bytes the fetch
  // tests compare with the mapped blocks.
  geo_data_set set_;
  int count_ = 0;
};

}  // namespace

TEST_F(GeoHandle, CreationCases) {
  geo_write_options v2;
  v2.version2_names = true;
  // The replacement is keyed by the version 3 name even though version2_names is set; the writer
  // stores it under the version 2 name.
  v2.replace["g3met.dat"] = meta({{"VERSION", 2}, {"REVISION", 2}});
  auto with_meta = [](std::vector<uint8_t> m) {
    geo_write_options o;
    o.replace["g3met.dat"] = std::move(m);
    return o;
  };
  geo_write_options no_meta;
  no_meta.omit = {"g3met.dat"};
  geo_write_options no_ovr;
  no_ovr.omit = {"g3ovr.dat"};
  geo_write_options no_fon;
  no_fon.omit = {"g3fon.idx"};
  geo_write_options short_cms;
  // Cut to 0 bytes, the file is present but empty. That is a different fault from an omitted file:
  // the table is too short, which gives ZR_GEO3_BAD_DATA instead of ZR_GEO3_NO_FILE.
  short_cms.cut["g3cms.dat"] = 0;
  geo_write_options v2_rev1 = v2;
  v2_rev1.replace["g3met.dat"] = meta({{"VERSION", 2}, {"REVISION", 1}});
  geo_write_options no_can;
  no_can.omit = {"g3can.idx"};

  // In flags, 0x1 asks for the US family, 0x2 for Canada, 0x4 for phone, and 0x100 lets creation
  // go on without a family whose file is absent. For example, 0x105 without g3fon.idx loads 0x1,
  // while 0x5 fails. The skip flag does not help with missing metadata or a short table. Without
  // overlays nothing counts as loaded, yet has_dp is still 1.
  struct {
    const char* what;
    geo_write_options options;
    int flags;
    int rc;
    int loaded;
    int has_dp;
  } cases[] = {
      {"every family", {}, 0x7, ZR_GEO3_OK, 0x7, 1},
      {"flags 0 reads only the metadata", {}, 0, ZR_GEO3_OK, 0, 0},
      {"Canadian alone", {}, 0x2, ZR_GEO3_OK, 0x2, 0},
      {"version 2 through gca.idx and hao.dat", v2, 0x2, ZR_GEO3_OK, 0x2, 0},
      {"version 2 has no g3zip.idx", v2, 0x1, ZR_GEO3_BAD_VERSION, 0, 0},
      {"version 3.0", with_meta(meta({{"VERSION", 3}, {"REVISION", 0}})), 0x7, ZR_GEO3_BAD_VERSION, 0, 0},
      {"no revision is revision 0", with_meta(meta({{"VERSION", 3}})), 0x7, ZR_GEO3_BAD_VERSION, 0, 0},
      {"version 2.1", v2_rev1, 0x2, ZR_GEO3_BAD_VERSION, 0, 0},
      {"version 4", with_meta(meta({{"VERSION", 4}, {"REVISION", 1}})), 0x7, ZR_GEO3_BAD_VERSION, 0, 0},
      {"a later key overrides", with_meta(meta({{"VERSION", 4}, {"REVISION", 0}, {"VERSION", 3}, {"REVISION", 2}})),
       0x7, ZR_GEO3_OK, 0x7, 1},
      {"no metadata file", no_meta, 0x7, ZR_GEO3_NO_FILE, 0, 0},
      {"no metadata file, skipping", no_meta, 0x107, ZR_GEO3_NO_FILE, 0, 0},
      {"no metadata, flags 0", no_meta, 0, ZR_GEO3_NO_FILE, 0, 0},
      {"no overlays drops every family", no_ovr, 0x107, ZR_GEO3_OK, 0, 1},
      {"no overlays", no_ovr, 0x7, ZR_GEO3_NO_FILE, 0, 0},
      {"no phone index drops the phone family", no_fon, 0x105, ZR_GEO3_OK, 0x1, 1},
      {"no phone index", no_fon, 0x5, ZR_GEO3_NO_FILE, 0, 0},
      {"no Canadian index drops Canada and phone", no_can, 0x107, ZR_GEO3_OK, 0x1, 1},
      {"short county metro table", short_cms, 0x7, ZR_GEO3_BAD_DATA, 0, 0},
      {"short county metro table, skipping", short_cms, 0x107, ZR_GEO3_BAD_DATA, 0, 0},
      {"short county metro table unused", short_cms, 0x2, ZR_GEO3_OK, 0x2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = Write(c.options);
    zr_geo3_handle* h = reinterpret_cast<zr_geo3_handle*>(&count_); /* must be set to null */
    ASSERT_EQ(zr_geo3_create(dir.c_str(), c.flags, &h), c.rc);
    if (c.rc != ZR_GEO3_OK) {
      EXPECT_EQ(h, nullptr);
      // A failed creation leaves no handle to query or destroy, so the loaded and has_dp columns
      // of such a row are not read.
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(zr_geo3_db_loaded(h), c.loaded);
    EXPECT_EQ(zr_geo3_has_dp(h), c.has_dp);
    zr_geo3_destroy(h);
  }
}

TEST_F(GeoHandle, TablesOfTheLoadedFamilies) {
  std::string dir = Write();
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0, &h), ZR_GEO3_OK);
  // The counts are unsigned, so a sum of 0 shows in one check that none of these tables was read.
  EXPECT_EQ(h->zip.count + h->can.count + h->fon.count + h->cnt.count + h->ovr.count, 0u);
  EXPECT_EQ(h->version, 3);
  EXPECT_EQ(h->revision, 1);
  zr_geo3_destroy(h);

  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0x7, &h), ZR_GEO3_OK);
  EXPECT_EQ(h->zip.count, 10003u); /* one entry per ZIP code from 0 */
  // ZIP 10002 points to record 1 of section 1, which is byte 22 of g3zip01.dat with records of 22
  // bytes. The slot of ZIP 9999 holds section 0.
  EXPECT_EQ(h->zip.items[10002].file_id, 1);
  EXPECT_EQ(h->zip.items[10002].offset, 1u);
  EXPECT_EQ(h->zip.items[9999].file_id, 0);
  ASSERT_EQ(h->zfr.count, 1u);
  EXPECT_EQ(h->zfr.items[0].zip_hi, 10002u);
  EXPECT_EQ(h->zfr.items[0].addon_hi, 9999);
  EXPECT_EQ(h->zfr.items[0].len, 3);
  ASSERT_EQ(h->dpr.count, 1u);
  EXPECT_EQ(h->dpr.items[0].dp_hi, 99);
  EXPECT_EQ(h->pms.items[0].cmsa, 5602);
  ASSERT_EQ(h->can.count, 1u);
  EXPECT_EQ(h->can.items[0].pc1, 21840);
  ASSERT_EQ(h->fon.count, 2u);
  // The explicit length reads just the two characters of the field, so the check does not depend
  // on a terminator.
  EXPECT_EQ(std::string(h->fon.items[1].country, 2), "CA");
  EXPECT_EQ(std::string(h->fon.items[1].state, 2), "ON");
  EXPECT_EQ(h->fon.items[1].offset, 2u);
  ASSERT_EQ(h->cnt.count, 1u);
  EXPECT_EQ(h->cnt.items[0].fips, 36061u);
  EXPECT_EQ(h->cms[0].pmsa, 5600);
  EXPECT_EQ(h->zac.items[0].range, 5);
  EXPECT_EQ(h->ovr.items[0].overlay[1], 917);
  EXPECT_EQ(h->ovr.items[0].overlay[2], 0);
  EXPECT_EQ(h->letter['A'], 0);
  EXPECT_EQ(h->letter['Z'], 23);
  EXPECT_EQ(h->letter['I'], -1);
  EXPECT_EQ(h->letter['O'], -1);
  EXPECT_EQ(h->letter['a'], -1);
  zr_geo3_destroy(h);
}

TEST_F(GeoHandle, RestartLoadsTheKeptFamiliesAgain) {
  geo_write_options no_fon;
  no_fon.omit = {"g3fon.idx"};
  std::string dir = Write(no_fon);
  zr_geo3_handle* h = nullptr;
  // The flags ask for US and phone only, but loading phone also reads the Canadian index, which is
  // why can.count is 1 below.
  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0x105, &h), ZR_GEO3_OK);
  // Arrays read before the restart stay on the owned list until the handle is destroyed. Had the
  // first pass been released, the count would be 1 + 8 = 9 instead of 15.
  int arrays = 0;
  for (geo_owned* n = h->owned; n != nullptr; n = n->next) ++arrays;
  /* metadata; first pass: 4 US, Canadian index, the missing phone index;
  ** second pass: 4 US, 3 county and ZIP area-code tables, overlays. */
  EXPECT_EQ(arrays, 1 + 6 + 8);
  EXPECT_EQ(h->zip.count, 10003u);
  EXPECT_EQ(h->can.count, 1u); /* read before the restart, kept */
  EXPECT_EQ(h->fon.count, 0u);
  EXPECT_TRUE(h->want_phone); /* requested families stay */
  zr_geo3_destroy(h);
}

TEST_F(GeoHandle, PartialRecordsAndPaths) {
  geo_write_options cut;
  // Index entries are 3 bytes long, so the cut leaves 30008 bytes: 10002 whole entries and a
  // fragment of 2 bytes. The entry of the last ZIP code, 10002, is the one lost.
  cut.cut["g3zip.idx"] = 10003 * 3 - 1;
  std::string dir = Write(cut);
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create((dir + "/").c_str(), 0x1, &h), ZR_GEO3_OK);
  EXPECT_EQ(h->zip.count, 10002u); /* the trailing fragment is ignored */
  // path_end is the length of the directory prefix in path. A directory given with its slash does
  // not get a second one.
  EXPECT_EQ(std::string(h->path, h->path_end), dir + "/");
  zr_geo3_destroy(h);

  // A null or empty directory means the current one, so the test has to move into the data set.
  // The old directory is saved first because the setting belongs to the whole process.
  char cwd[4096];
  ASSERT_EQ(np_dir_getcwd(cwd, sizeof cwd), NP_FIO_OK);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  for (const char* d : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(zr_geo3_create(d, 0x7, &h), ZR_GEO3_OK);
    EXPECT_EQ(h->path_end, 0u);
    zr_geo3_destroy(h);
  }
  int revision = -7;
  EXPECT_EQ(zr_geo3_db_version("", &revision), 3);
  EXPECT_EQ(revision, 1);
  // Moves back before TearDown removes the data set, so that later tests do not start in a deleted
  // directory.
  ASSERT_EQ(chdir(cwd), 0);

  // A directory name too long for the path is reported as a missing file. The handle variable
  // still holds the address of a destroyed handle here, so the null check shows that it was
  // overwritten.
  std::string long_dir(5000, 'a');
  EXPECT_EQ(zr_geo3_create(long_dir.c_str(), 0x7, &h), ZR_GEO3_NO_FILE);
  EXPECT_EQ(h, nullptr);
  zr_geo3_destroy(nullptr);
  EXPECT_EQ(zr_geo3_db_loaded(nullptr), 0);
  EXPECT_EQ(zr_geo3_has_dp(nullptr), 0);
}

TEST_F(GeoHandle, VersionExports) {
  EXPECT_EQ(zr_geo3_version(nullptr), 0x304);
  // One byte more than the export may write: the text has 38 characters and its NUL makes 39. The
  // last byte keeps its 'x' only if the export stays within its limit.
  char text[ZR_GEO3_VERSION_TEXT_SIZE + 1];
  memset(text, 'x', sizeof text);
  EXPECT_EQ(zr_geo3_version(text), 0x304);
  EXPECT_STREQ(text, "Razored Azedev version 3.4 (build 143)");
  EXPECT_EQ(text[ZR_GEO3_VERSION_TEXT_SIZE], 'x'); /* 39 bytes and no more */

  geo_write_options no_rev;
  no_rev.replace["g3met.dat"] = meta({{"VERSION", 3}});
  geo_write_options v2;
  v2.version2_names = true;
  // With no VERSION key, the version comes from the name under which the metadata was found, hence
  // 2, while the revision is still read from the file.
  v2.replace["g3met.dat"] = meta({{"REVISION", 5}});
  geo_write_options none;
  none.omit = {"g3met.dat"};
  geo_write_options bad_v2;
  bad_v2.version2_names = true;
  bad_v2.replace["g3met.dat"] = meta({{"VERSION", 9}, {"REVISION", 0}});
  // The -7 in the last row is the value the variable had before the call: when no metadata is
  // found, the revision is left untouched.
  struct { const char* what; geo_write_options options; int version; int revision; } cases[] = {
      {"version 3.1", {}, 3, 1},
      {"no revision", no_rev, 3, 0},
      {"version-2 name without a version key", v2, 2, 5},
      {"combinations are not checked", bad_v2, 9, 0},
      {"no metadata", none, -1, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = Write(c.options);
    int revision = -7;
    EXPECT_EQ(zr_geo3_db_version(dir.c_str(), &revision), c.version);
    EXPECT_EQ(revision, c.revision);
    EXPECT_EQ(zr_geo3_db_version(dir.c_str(), nullptr), c.version);
  }
  std::string dir = Write();
  // The two slashes account for the 2 subtracted, so the length is exactly ZR_GEO3_DB_DIR_MAX
  // (260). With a dir of 30 characters, that is 30 + 1 + 228 + 1.
  std::string at_limit = dir + "/" + std::string(ZR_GEO3_DB_DIR_MAX - dir.size() - 2, '.') + "/";
  ASSERT_EQ(at_limit.size(), size_t(ZR_GEO3_DB_DIR_MAX));
  EXPECT_EQ(zr_geo3_db_version(at_limit.c_str(), nullptr), -1);
  // Extra leading slashes lengthen the text without changing the directory it names, so the length
  // alone is tested.
  std::string padded = dir;
  while (padded.size() < ZR_GEO3_DB_DIR_MAX - 2) padded.insert(0, "/");
  EXPECT_EQ(zr_geo3_db_version(padded.c_str(), nullptr), 3); /* 258 characters are accepted */
  EXPECT_EQ(zr_geo3_db_version(nullptr, nullptr), -1);
}

/* A data file is mapped at its first fetch and kept: later blocks of it
** come from the map without opening it again, also after its name is gone,
** and the lookups' numbered files are the same maps. */
TEST_F(GeoHandle, DataFilesAreMappedOnceAndKept) {
  std::string dir = Write();
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0x7, &h), ZR_GEO3_OK);
  // Files are revisited at other offsets with different files in between. The eight steps name
  // five files, and the last one shows that a block of length 0 is accepted.
  struct { const char* file; uint32_t offset, length; } steps[] = {
      {"g3zip01.dat", 22, 22}, {"g3zfr01.dat", 0, 26}, {"g3dpr01.dat", 44, 44}, {"g3cor01.dat", 8, 8},
      {"g3can.dat", 10, 10},   {"g3zip01.dat", 0, 22}, {"g3cor01.dat", 16, 8},  {"g3zip01.dat", 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(geo_fetch(h, s.file, s.offset, s.length), ZR_GEO3_OK);
    EXPECT_EQ(memcmp(h->block, set_.files[s.file].data() + s.offset, s.length), 0);
  }
  int maps = 0;
  for (const geo_map* m = h->maps; m != nullptr; m = m->next) ++maps;
  EXPECT_EQ(maps, 5); /* one per file, whatever the order of the blocks */

  ASSERT_EQ(geo_fetch(h, "g3zip01.dat", 0, 22), ZR_GEO3_OK);
  const uint8_t* first = h->block;
  ASSERT_EQ(geo_fetch_file(h, GEO_FILE_ZIP, 1, 22, 22), ZR_GEO3_OK);
  // Equal addresses, not just equal bytes, show that the numbered fetch uses the map made by the
  // fetch by name.
  EXPECT_EQ(h->block, first + 22);
  ASSERT_EQ(geo_fetch_file(h, GEO_FILE_CAN, 0, 0, 10), ZR_GEO3_OK);
  EXPECT_EQ(h->block[0], set_.files["g3can.dat"][0]);

  /* Gone from the directory: the mapped file still answers, one not yet
  ** mapped cannot be opened. */
  for (const char* name : {"g3zip01.dat", "g3fon.dat"}) ASSERT_EQ(unlink((dir + "/" + name).c_str()), 0);
  ASSERT_EQ(geo_fetch_file(h, GEO_FILE_ZIP, 1, 22, 22), ZR_GEO3_OK);
  EXPECT_EQ(memcmp(h->block, set_.files["g3zip01.dat"].data() + 22, 22), 0);
  // Creation read only the phone index, g3fon.idx, so g3fon.dat was not mapped before its name was
  // removed.
  EXPECT_EQ(geo_fetch_file(h, GEO_FILE_FON, 0, 0, 29), ZR_GEO3_NO_FILE);
  EXPECT_EQ(geo_fetch_file(h, GEO_FILE_ZIP, 7, 0, 22), ZR_GEO3_NO_FILE);
  geo_decoded d;
  ASSERT_EQ(geo_fetch(h, "g3cor01.dat", 16, 8), ZR_GEO3_OK);
  geo_decode(geo_record(GEO_REC_POINT), h->block, &d, false);
  EXPECT_EQ(d.value[f_point::latitude], 130750100u);
  zr_geo3_destroy(h);

  char name[GEO_NAME_MAX + 1];
  geo_file_name(name, GEO_FILE_COR, 7);
  EXPECT_STREQ(name, "g3cor07.dat");
  // Section 0 stands for a file without sections, whose name carries no number; other sections are
  // written with two digits.
  geo_file_name(name, GEO_FILE_CNT, 0);
  EXPECT_STREQ(name, "g3cnt.dat");
}

TEST_F(GeoHandle, BlocksOutsideTheirFileAreBadData) {
  std::string dir = Write();
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0x7, &h), ZR_GEO3_OK);
  uint32_t offset = 0, length = 0;
  /* An index entry pointing past its data file: record 500 of g3zip01.dat. */
  ASSERT_EQ(geo_block_range(500, 1, 22, &offset, &length), ZR_GEO3_OK);
  // The range itself is valid, 500 * 22 = 11000 with length 22, since geo_block_range knows no
  // file size. Only the fetch can compare it with the file.
  EXPECT_EQ(geo_fetch(h, "g3zip01.dat", offset, length), ZR_GEO3_BAD_DATA);
  ASSERT_EQ(geo_fetch(h, "g3zip01.dat", 0, 22), ZR_GEO3_OK);
  /* A block that starts inside the file and ends past it. */
  EXPECT_EQ(geo_fetch(h, "g3zip01.dat", 22, 44), ZR_GEO3_BAD_DATA);
  ASSERT_EQ(geo_fetch(h, "g3zip01.dat", 0, 22), ZR_GEO3_OK); /* still usable */
  EXPECT_EQ(memcmp(h->block, set_.files["g3zip01.dat"].data(), 22), 0);
  // 100000000 * 44 is 4400000000, more than 32 bits hold, so the range is refused before there is
  // anything to fetch.
  EXPECT_EQ(geo_block_range(100000000, 100, 44, &offset, &length), ZR_GEO3_BAD_DATA);
  // The end would be 0x100000010, which wraps to 0x10 in 32 bits and would then seem to lie inside
  // the file.
  EXPECT_EQ(geo_fetch(h, "g3zip01.dat", 0xfffffff0u, 0x20), ZR_GEO3_BAD_DATA);
  EXPECT_EQ(geo_fetch(h, "g3zip07.dat", 0, 22), ZR_GEO3_NO_FILE);
  zr_geo3_destroy(h);

  geo_write_options v2;
  v2.version2_names = true;
  v2.replace["g3met.dat"] = meta({{"VERSION", 2}, {"REVISION", 2}});
  dir = Write(v2);
  ASSERT_EQ(zr_geo3_create(dir.c_str(), 0x2, &h), ZR_GEO3_OK);
  EXPECT_EQ(geo_fetch(h, "g3can.dat", 0, 10), ZR_GEO3_OK); /* through "gca.dat" */
  EXPECT_EQ(h->block[0], 11);
  // The ZIP data has no version 2 name, so the answer is ZR_GEO3_BAD_VERSION and not a missing
  // file.
  EXPECT_EQ(geo_fetch(h, "g3zip01.dat", 0, 22), ZR_GEO3_BAD_VERSION);
  zr_geo3_destroy(h);
}

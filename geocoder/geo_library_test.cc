/* What libgeoeng34.so shows a host: the fifteen exports of geoeng.h and no
** other dynamic symbol, each callable through dlopen with the header's
** signature, the version that the server's report reads, and the program
** directory it is built into. */
#include <dlfcn.h>
#include <stdio.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "geoeng.h"
#include "geo_writer.h"
#include "sysfileio.h"

namespace {

// Returns what the command wrote to its standard output. *ok is true only if the command started
// and ended with status 0, so callers check it before they use the text. A line longer than the
// buffer arrives in pieces that are joined again.
std::string run(const std::string& command, bool* ok) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return *ok = false, out;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) out += line;
  *ok = pclose(pipe) == 0;
  return out;
}

TEST(GeoengLibrary, ExportsItsEntriesAndNothingElse) {
  // The sets are compared for equality, so a lost export fails the test just as an additional one
  // does.
  const std::set<std::string> expected = {
      "zr_geo3_create",    "zr_geo3_destroy",   "zr_geo3_version",   "zr_geo3_db_version", "zr_geo3_db_loaded",
      "zr_geo3_has_dp",    "zr_geo3_find",      "zr_geo3_pc2area",   "zr_geo3_find_dp",    "zr_geo3_fips_find",
      "zr_geo3_area_find", "zr_geo3_fone_find", "zr_geo3_list_zips", "zr_geo3_list_blocks", "zr_geo3_free_list"};
  bool ok = false;
  std::istringstream lines(run("nm -D --defined-only '" VQ_GEOENG_LIBRARY "'", &ok));
  ASSERT_TRUE(ok);
  std::set<std::string> found;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    // A defined symbol is printed as address, kind and name; a line with fewer fields is passed
    // over.
    if (!(fields >> address >> kind >> name)) continue;
    // Cuts a symbol version off the name: "name@@V1" becomes "name". Without an '@', find gives
    // npos and the whole name is kept.
    found.insert(name.substr(0, name.find('@')));
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(std::filesystem::path(VQ_GEOENG_LIBRARY).filename(), "libgeoeng34.so");
  EXPECT_EQ(std::filesystem::path(VQ_GEOENG_LIBRARY).parent_path().filename(), "bin");
}

TEST(GeoengLibrary, CallsThroughTheLoadedLibrary) {
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
  // library's symbols out of the global scope, so the test reaches them through dlsym.
  void* lib = dlopen(VQ_GEOENG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // The pointer types are taken from the header's declarations, so the calls below are compiled
  // against the signatures a host sees.
  auto version = reinterpret_cast<decltype(&zr_geo3_version)>(dlsym(lib, "zr_geo3_version"));
  auto create = reinterpret_cast<decltype(&zr_geo3_create)>(dlsym(lib, "zr_geo3_create"));
  auto destroy = reinterpret_cast<decltype(&zr_geo3_destroy)>(dlsym(lib, "zr_geo3_destroy"));
  auto loaded = reinterpret_cast<decltype(&zr_geo3_db_loaded)>(dlsym(lib, "zr_geo3_db_loaded"));
  auto has_dp = reinterpret_cast<decltype(&zr_geo3_has_dp)>(dlsym(lib, "zr_geo3_has_dp"));
  auto db_version = reinterpret_cast<decltype(&zr_geo3_db_version)>(dlsym(lib, "zr_geo3_db_version"));
  ASSERT_TRUE(version && create && destroy && loaded && has_dp && db_version);
  char text[1024] = "";
  int v = version(text);
  EXPECT_EQ(v, 0x304);
  // The major version is in the second byte and the minor in the lowest: 0x304 is 3 and 4.
  EXPECT_EQ((v >> 8) & 0xff, 3);
  EXPECT_EQ(v & 0xff, 4);
  EXPECT_STREQ(text, "Razored Azedev version 3.4 (build 143)");

  char dir[512];
  ASSERT_EQ(np_dir_make_temp("/tmp", "geo_lib_", 8, dir, sizeof dir), NP_FIO_OK);
  geo::testing::geo_write_set(geo::testing::geo_read_description(VQ_TESTDATA_DIR "/small.txt"), dir);
  zr_geo3_handle* h = nullptr;
  ASSERT_EQ(create(dir, ZR_GEO3_LOAD_US | ZR_GEO3_LOAD_PHONE, &h), ZR_GEO3_OK);
  EXPECT_EQ(loaded(h), 0x5);
  EXPECT_EQ(has_dp(h), 1);
  /* A lookup and a list through the loaded library, released by its own call. */
  auto find = reinterpret_cast<decltype(&zr_geo3_find)>(dlsym(lib, "zr_geo3_find"));
  auto list_zips = reinterpret_cast<decltype(&zr_geo3_list_zips)>(dlsym(lib, "zr_geo3_list_zips"));
  auto free_list = reinterpret_cast<decltype(&zr_geo3_free_list)>(dlsym(lib, "zr_geo3_free_list"));
  ASSERT_TRUE(find && list_zips && free_list);
  zr_geo3_result r;
  ASSERT_EQ(find(h, "10001", &r), ZR_GEO3_OK);
  EXPECT_EQ(r.fips, 36061);
  int* zips = nullptr;
  int n = 0;
  ASSERT_EQ(list_zips(h, &zips, &n), ZR_GEO3_OK);
  EXPECT_EQ(n, 2);
  free_list(zips);
  // The handle is destroyed while the library is still loaded, as the code that releases it lives
  // there. The version query that follows needs only the directory, so the files are removed after
  // it.
  destroy(h);
  int revision = 0;
  EXPECT_EQ(db_version(dir, &revision), 3);
  EXPECT_EQ(revision, 1);
  EXPECT_EQ(system((std::string("rm -rf '") + dir + "'").c_str()), 0);
  dlclose(lib);
}

}  // namespace

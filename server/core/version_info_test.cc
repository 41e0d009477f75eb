/*
** The version report: library probes in the program directory, data-pack
** meta files, the default repository's record, the fixed texts and the
** time fields, and the start that fails without a repository.
*/
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "repoadmin.h"
#include "sec_fixture.h"
#include "server_fixture.h"
#include "version_info.h"
#include "tempdir_testing.h"

namespace vqsrv {
namespace {

class Version : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path() + "/";
    core_ = std::make_unique<zns_core>();
    snprintf(core_->program_dir, ZNS_PATH_SIZE, "%s", (dir_ + "bin/").c_str());
    std::filesystem::create_directories(dir_ + "bin");
  }
  void TearDown() override {
    zns_free_version_info(&core_->version);
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY");
    zns_repos_dir = nullptr;
  }
  void Place(const char* target, const std::string& name) {
    std::filesystem::create_symlink(target, dir_ + "bin/" + name);
  }
  std::vector<std::string> Lines(char** lines, int count) {
    return std::vector<std::string>(lines, lines + count);
  }
  void WriteMeta(const std::string& dir, const std::string& text) {
    std::filesystem::create_directories(dir_ + dir);
    std::ofstream(dir_ + dir + "/vqx.meta") << text;
  }
  vqtest::TempDir tmp_{"vqver"};
  std::string dir_;
  std::unique_ptr<zns_core> core_;
};

std::string engine_version_text() {
  void* lib = dlopen(VQ_ENGINE_LIB, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return "(engine not loaded)";
  auto fn = reinterpret_cast<int (*)(char*)>(dlsym(lib, "vq_version_get"));
  char text[1024] = "";
  if (fn != nullptr) fn(text);
  dlclose(lib);
  return text;
}

TEST_F(Version, LibraryProbes) {
  log_capture log;
  Place(VQ_ENGINE_LIB, "libtamsl98.so");
  Place(VQ_TEST_LIB_TEXT, "libvqaddrver95.so");
  Place(VQ_TEST_LIB_NONE, "libvqcluster97.so");
  Place(VQ_TEST_LIB_STATUS, "libaddrvalid3.so");
  Place(VQ_TEST_LIB_NONE, "libvqkbvault9.so"); /* the vault also goes without its digit */
  Place(VQ_TEST_LIB_GEO_UNDERSCORE, "libgeoeng30.so");
  Place(VQ_TEST_LIB_GEO, "libgeoeng34.so");    /* higher digits are tried first */
  ASSERT_EQ(zns_get_version_libs(core_.get()), 0);
  std::string engine = engine_version_text();
  ASSERT_FALSE(engine.empty());
  EXPECT_EQ(Lines(core_->version.libraryVersion, core_->version.libraryVersionCount),
            (std::vector<std::string>{engine + " --- libtamsl98.so",
                                      "Address Verification version 9.4 (build 12) --- libvqaddrver95.so",
                                      "??? --- libvqcluster97.so", "??? --- libvqkbvault9.so",
                                      "Address Validation 3.1 (2023) --- libaddrvalid3.so",
                                      "Geocoder 3.4 --- libgeoeng34.so"}));
  EXPECT_TRUE(log.has("failed to get lib version for 2"));
  EXPECT_FALSE(log.has("failed to get lib version for 0"));
}

TEST_F(Version, TheRealGeocoderLibrary) {
  Place(VQ_GEOENG_LIB, "libgeoeng34.so");
  ASSERT_EQ(zns_get_version_libs(core_.get()), 0);
  EXPECT_EQ(Lines(core_->version.libraryVersion, core_->version.libraryVersionCount),
            (std::vector<std::string>{"Razored Azedev version 3.4 (build 143) --- libgeoeng34.so"}));
}

TEST_F(Version, EntryPointSpellingsAndStatusFailures) {
  Place(VQ_TEST_LIB_GEO_UNDERSCORE, "libgeoeng30.so");
  Place(VQ_TEST_LIB_STATUS, "libaddrvalid0.so");
  setenv("VQ_TEST_STATUS_FAIL", "1", 1);
  ASSERT_EQ(zns_get_version_libs(core_.get()), 0);
  unsetenv("VQ_TEST_STATUS_FAIL");
  EXPECT_EQ(Lines(core_->version.libraryVersion, core_->version.libraryVersionCount),
            (std::vector<std::string>{"error 7 --- libaddrvalid0.so",
                                      "Geocoder 3.5 (underscored) --- libgeoeng30.so"}));
}

TEST_F(Version, OnlyTheProgramDirectoryIsSearched) {
  /* a probe's file in the current directory is not used */
  std::filesystem::create_directories(dir_ + "cwd");
  std::filesystem::create_symlink(VQ_TEST_LIB_TEXT, dir_ + "cwd/libvqaddrver95.so");
  std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir_ + "cwd");
  int rc = zns_get_version_libs(core_.get());
  /* nor when the program directory is not known */
  core_->program_dir[0] = '\0';
  int rc_unknown = zns_get_version_libs(core_.get());
  std::filesystem::current_path(old);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(rc_unknown, 0);
  EXPECT_EQ(core_->version.libraryVersionCount, 0);
}

TEST_F(Version, DataPacks) {
  WriteMeta("usps", "# pack\nname = USPS\ndescription = Postal   data \\\n  of 2023\nversion = 4\n"
                    "revision = 2\ndate = 2309\nexpires = 12\nunknown = 1 2 3\n");
  WriteMeta("geo", "name = Geo\nthis line does not split\n");
  std::string long_text(5000, 'd');
  WriteMeta("can", "description = " + long_text + "\nversion = 1\ndate = 2101\nexpires = 6\n");
  snprintf(core_->kb_path, ZNS_PATH_SIZE, "%s", VQ_SAMPLE_KB);
  snprintf(core_->usps_path, ZNS_PATH_SIZE, "%s", (dir_ + "usps").c_str());
  snprintf(core_->geo_path, ZNS_PATH_SIZE, "%s", (dir_ + "geo").c_str());
  snprintf(core_->canada_path, ZNS_PATH_SIZE, "%s", (dir_ + "can").c_str());
  ASSERT_EQ(zns_get_version_dbs(core_.get()), 0);
  EXPECT_EQ(Lines(core_->version.databaseVersion, core_->version.databaseVersionCount),
            (std::vector<std::string>{
                "Contact Information for English (United States) - CI - 2013A --- V2R1 --- "
                "2020-13 --- expires: 20991231 months",
                "Postal data of 2023 --- V4R2 --- 2023-09 --- expires: 12 months",
                std::string(1023, 'd') + " --- V1R0 --- 2021-01 --- expires: 6 months"}));
  vqx_meta meta;
  EXPECT_EQ(read_vqx_meta((dir_ + "geo").c_str(), &meta), -1);
  EXPECT_EQ(read_vqx_meta((dir_ + "none").c_str(), &meta), -1);
  ASSERT_EQ(read_vqx_meta((dir_ + "usps").c_str(), &meta), 0);
  EXPECT_STREQ(meta.name, "USPS");

  zns_free_version_info(&core_->version);
  core_->kb_path[0] = core_->usps_path[0] = core_->geo_path[0] = core_->canada_path[0] = '\0';
  log_capture log;
  ASSERT_EQ(zns_get_version_dbs(core_.get()), 0);
  EXPECT_EQ(core_->version.databaseVersionCount, 0);
  for (const char* line : {"did not get MRL path", "did not get USPS path", "did not get CAN path",
                           "did not get GEO path"})
    EXPECT_TRUE(log.has(line)) << line;
}

TEST_F(Version, RepositoryTextsAndTimes) {
  /* no default repository */
  core_->start_time = (uint32_t)time(nullptr);
  EXPECT_EQ(zns_get_version_info(core_.get()), -1);
  zns_free_version_info(&core_->version);
  core_->ignore_repos_ver = 1;
  ASSERT_EQ(zns_get_version_info(core_.get()), 0);
  EXPECT_EQ(core_->version.reposInfoCount, 0);
  zns_free_version_info(&core_->version);

  /* a default repository */
  char err[256];
  ra_admin* admin = nullptr;
  ASSERT_EQ(ra_admin_create(dir_.c_str(), &admin, err, sizeof err), 0);
  ASSERT_EQ(ra_admin_create_repos(admin, "Main", 0, 7, "u-u-i-d", err, sizeof err), 0) << err;
  ra_admin_release(admin);
  zns_repos_dir = dir_.c_str();
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY", "Main", err, sizeof err), 0);
  core_->ignore_repos_ver = 0;

  struct {
    const char* tz;
    int offset;
  } zones[] = {{"UTC", 0}, {"IST-5:30", 330}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.tz);
    setenv("TZ", z.tz, 1);
    tzset();
    core_->start_time = (uint32_t)time(nullptr);
    ASSERT_EQ(zns_get_version_info(core_.get()), 0);
    const server_version& v = core_->version;
    ASSERT_EQ(v.reposInfoCount, 1);
    EXPECT_STREQ(v.reposInfo[0].name, "Main");
    EXPECT_STREQ(v.reposInfo[0].uuid, "u-u-i-d");
    EXPECT_STREQ(v.reposInfo[0].type, "File");
    EXPECT_EQ(v.reposInfo[0].version, 7);
    EXPECT_STREQ(v.fullVersionStr, "Velquor Zenmark Server version 9.9 (build 196)");
    EXPECT_EQ(std::vector<int>({v.majorVersionInt, v.minorVersionInt, v.revisionVersionInt,
                                v.buildNumberInt}),
              std::vector<int>({9, 9, 0, 196}));
    EXPECT_STREQ(v.fullProductVersion, "Zenmark Server version 2.9");
    EXPECT_EQ(std::vector<int>({v.majorProductVersion, v.minorProductVersion,
                                v.revisionProductVersion}),
              std::vector<int>({2, 9, 0}));
    time_t start = (time_t)core_->start_time;
    struct tm local;
    localtime_r(&start, &local);
    EXPECT_EQ(v.startupDateTime->unixTime, (int)core_->start_time);
    EXPECT_EQ(v.startupDateTime->year, local.tm_year + 1900);
    EXPECT_EQ(v.startupDateTime->month, local.tm_mon + 1);
    EXPECT_EQ(v.startupDateTime->hour, local.tm_hour);
    /* the offset, give or take a minute that passed, across midnight too */
    int m = v.minutesFromGmt;
    EXPECT_TRUE(m == z.offset || m == z.offset + 1 || m == z.offset - 1440 ||
                m == z.offset + 1 - 1440)
        << m;
    zns_free_version_info(&core_->version);
  }
  unsetenv("TZ");
  tzset();
}

TEST_F(ServerTest, StartNeedsARepositoryUnlessTold) {
  WriteConfig({{"ZMSERVER/IGNORE_REPOS_VER", "no"}});
  EXPECT_FALSE(Start());
  EXPECT_NE(Log().find("Failed to get info on ZNS libraries, data packs, repos: -1"),
            std::string::npos);
  WriteConfig({{"ZMSERVER/IGNORE_REPOS_VER", "yes"}});
  ASSERT_TRUE(Start());
  EXPECT_NE(Log().find("zns_get_version_repos failed"), std::string::npos);
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
}  // namespace vqsrv

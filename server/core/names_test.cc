/*
** Object names, URL decoding, log file names and the job file lookup of
** local objects and of locations served by the file cache.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "names.h"
#include "sec_fixture.h"
#include "tempdir_testing.h"

namespace vqsrv {
namespace {

TEST(Names, Normalize) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/./b//c.ddf", "\\a\\b\\c.ddf"},
      {"a\\.\\.\\b", "a\\b"},
      {"a////b", "a\\b"},
      {"..\\x.ddf", ".x.ddf"},
      {".\\.\\", ""},
      {"plain.ddf", "plain.ddf"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    normalize_path(&s[0]);
    EXPECT_STREQ(s.c_str(), c.out) << c.in;
  }
}

TEST(Names, Validity) {
  struct {
    std::string name;
    int valid;
  } cases[] = {
      {"", 0}, {".", 0}, {"..", 0}, {"a..b", 0}, {"x.", 0}, {"..\\x.ddf", 0},
      {"a\\.acl\\b", 0}, {"a\\.acl\\b.ddf", 0}, {"a/.WSDL/b", 0}, {".Acl/b", 0},
      {"a<b", 0}, {"a>b", 0}, {"a&b", 0}, {"a\"b", 0}, {"a\tb", 0}, {"a\x01" "b", 0},
      {"bad\xff" "utf8", 0}, {"\xc3", 0},
      {"a b(1).ddf", 1}, {"sub\\.wsdl", 1}, {"a\\.acl", 1}, {"caf\xc3\xa9 \xc3\x85r.ddf", 1},
      {"\xce\xb1\xce\xb2\xce\xb3.ddf", 1}, {"\xe6\x97\xa5\xe6\x9c\xac.ddf", 1},
      {"x ,.'[]{}()+=_-^%$@!~/\\y", 1}, {".acl.ddf", 1}, {"d.acl\\x", 1},
      {std::string(4095, 'a'), 1}, {std::string(4096, 'a'), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_object_name(c.name.c_str()), c.valid) << c.name;
}

TEST(Names, UrlDecodeAndSlashes) {
  struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"%", "%"}, {"%4", "%4"}, {"%zz", "%zz"}, {"%2F", "/"}, {"%2f%41+b", "/A+b"},
      {"a%00b", std::string("a\0b", 3)}, {"%%41", "%A"},
  };
  for (const auto& c : cases) {
    char buf[64];
    url_decode(buf, c.in);
    EXPECT_EQ(std::string(buf, c.out.size()), c.out) << c.in;
    std::string same = c.in; /* in place */
    url_decode(&same[0], same.c_str());
    EXPECT_EQ(memcmp(same.c_str(), c.out.data(), c.out.size()), 0) << c.in;
  }
  char path[] = "a\\b\\c";
  path_to_slashes(path);
  EXPECT_STREQ(path, "a/b/c");
  path_to_slashes(nullptr);
}

TEST(Names, TextListLinesAreLoggedOneByOne) {
  log_capture log;
  const char* texts[] = {"first line", "second line", nullptr};
  log_text_list(texts);
  log_text_list(nullptr);
  EXPECT_TRUE(log.has("first line"));
  EXPECT_TRUE(log.has("second line"));
}

TEST(Names, LogFileName) {
  setenv("TZ", "UTC", 1);
  tzset();
  const uint32_t t = 1700000000 + 3 * 60 + 59 - (1700000000 % 3600); /* xx:03:59 */
  struct {
    const char* job;
    const char* suffix;
  } cases[] = {
      {"x.ddf", "_17_wfjob_x.ddf.log"},
      {"d1\\d2/x.ddf", "_17_wfjob_x.ddf.log"},
      {"a/b\\", "_17_wfjob_.log"},
  };
  for (const auto& c : cases) {
    char* name = create_log_fname("/logs/", t, 17, "wfjob", c.job);
    ASSERT_NE(name, nullptr);
    std::string s = name;
    free(name);
    SCOPED_TRACE(s);
    ASSERT_EQ(s.size(), strlen("/logs/HH.MM.SS.mmm") + strlen(c.suffix));
    EXPECT_EQ(s.substr(0, 6), "/logs/");
    EXPECT_EQ(s.substr(8, 7), ".03.59.");
    EXPECT_EQ(s.substr(18), c.suffix);
  }
}

/* A log file name that another log has already (an earlier run's job at
** the same time of day) is not shared: the new log gets a name of its own
** and the old one stays as it was. */
TEST(Names, LogFileOfItsOwn) {
  vqtest::TempDir tmp("vqnames");
  const char* dir = tmp.c_str();
  std::string base = std::string(dir) + "/10.00.00.000_1_wfjob_x.wf.log";
  FILE* old = fopen(base.c_str(), "w");
  ASSERT_NE(old, nullptr);
  fputs("an earlier run\n", old);
  fclose(old);
  std::vector<std::string> names;
  for (int i = 0; i < 3; i++) {
    char* path = strdup(base.c_str());
    ASSERT_EQ(create_log_file(&path, 1), 0);
    names.push_back(path);
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    free(path);
  }
  std::string stem = base.substr(0, base.size() - 4);
  EXPECT_EQ(names, (std::vector<std::string>{stem + "_2.log", stem + "_3.log", stem + "_4.log"}));
  struct stat st;
  ASSERT_EQ(stat(base.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, (off_t)strlen("an earlier run\n"));
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.write("batch_jobs/sub/j.djf", "x");
    env_.write("process_services/p.pfx", "x");
    env_.write("mirror/host.example/dir/a b<c>.djf", "remote");
    snprintf(env_.core_->file_cache_mirror, ZNS_PATH_SIZE, "%s", (env_.root_ + "mirror").c_str());
    utimbuf times{1600000000, 1600000000};
    utime((env_.root_ + "batch_jobs/sub/j.djf").c_str(), &times);
  }
  int Lookup1(auth_user* user, const char* name, uint32_t* time, std::string* path,
              std::string* cleaned = nullptr) {
    char buf[ZNS_PATH_SIZE] = "";
    std::string n = name;
    int rc = job_file_lookup(env_.core_.get(), user, 5, 4, 1, &n[0], time, buf);
    *path = buf;
    if (cleaned != nullptr) *cleaned = n.c_str();
    return rc;
  }
  sec_env env_;
};

TEST_F(Lookup, LocalObjects) {
  env_.set_default_aces({{"G-USERS", 1}});
  auto runner = env_.user("U-1", "xx1xxxxxxxxxxxxx", {group("G-USERS", "Users")});
  auto nobody = env_.user("U-2", "xx0xxxxxxxxxxxxx");
  std::string path;
  EXPECT_EQ(Lookup1(&runner->user, "sub/j.djf", nullptr, &path), 0);
  EXPECT_EQ(path, env_.root_ + "batch_jobs/sub/j.djf");
  EXPECT_EQ(Lookup1(&runner->user, "a..b.djf", nullptr, &path), -19);
  EXPECT_EQ(Lookup1(&runner->user, "sub\\none.djf", nullptr, &path), -6);
  EXPECT_EQ(Lookup1(&nobody->user, "sub\\j.djf", nullptr, &path), -18);
  /* the file time comes without an access check */
  uint32_t t = 0;
  EXPECT_EQ(Lookup1(&nobody->user, "sub\\j.djf", &t, &path), 0);
  EXPECT_EQ(t, 1600000000u);
  /* but only of names inside the directory */
  EXPECT_EQ(Lookup1(&nobody->user, "sub/a..b.djf", &t, &path), -19);
  EXPECT_EQ(Lookup1(&nobody->user, "..\\batch_jobs\\sub\\j.djf", &t, &path), -19);
  /* any kind but batch jobs looks in the process services */
  char buf[ZNS_PATH_SIZE];
  char name[] = "p.pfx";
  EXPECT_EQ(job_file_lookup(env_.core_.get(), SEC_NO_SECURITY, 1, -3, 3, name, nullptr, buf), 0);
  EXPECT_EQ(std::string(buf), env_.root_ + "process_services/p.pfx");
}

/* The store's check of the object operations: a name that leads out of
** the batch jobs through a symbolic link names no job, with or without the
** file time (the WSDL's), whatever the caller may run. */
TEST_F(Lookup, LinksOutOfTheStoreAreNotFound) {
  env_.write("outside/job.djf", "x");
  ASSERT_EQ(symlink((env_.root_ + "outside/job.djf").c_str(), (env_.root_ + "batch_jobs/plink.djf").c_str()), 0);
  ASSERT_EQ(symlink((env_.root_ + "outside").c_str(), (env_.root_ + "batch_jobs/dlink").c_str()), 0);
  std::string path;
  uint32_t t = 0;
  for (const char* name : {"plink.djf", "dlink\\job.djf", "dlink/job.djf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Lookup1(SEC_NO_SECURITY, name, nullptr, &path), -6);
    EXPECT_EQ(Lookup1(SEC_NO_SECURITY, name, &t, &path), -6);
  }
  /* a link is refused also when it stays in the store, as the object
  ** operations refuse it; the job it names is found by its own name */
  ASSERT_EQ(symlink("j.djf", (env_.root_ + "batch_jobs/sub/alias.djf").c_str()), 0);
  EXPECT_EQ(Lookup1(SEC_NO_SECURITY, "sub\\alias.djf", nullptr, &path), -6);
  EXPECT_EQ(Lookup1(SEC_NO_SECURITY, "sub\\j.djf", nullptr, &path), 0);
}

TEST_F(Lookup, Locations) {
  auto runner = env_.user("U-1", "xx1xxxxxxxxxxxxx");
  std::string path, cleaned;
  ASSERT_EQ(Lookup1(&runner->user, "HTTPS://host.example/dir/a b<c>.djf", nullptr, &path, &cleaned),
            0);
  EXPECT_EQ(path, env_.root_ + "mirror/host.example/dir/a b<c>.djf");
  EXPECT_EQ(cleaned, "HTTPS://host.example/dir/a b_c_.djf");
  EXPECT_EQ(Lookup1(&runner->user, "http://host.example/dir/none.djf", nullptr, &path), -6);
  EXPECT_EQ(Lookup1(&runner->user, "https://host.example/../batch_jobs/sub/j.djf", nullptr, &path),
            -2);
  EXPECT_EQ(path, "");
  /* without the command permission nothing is fetched */
  auto nobody = env_.user("U-2", "xx0xxxxxxxxxxxxx");
  EXPECT_EQ(Lookup1(&nobody->user, "https://host.example/dir/a b<c>.djf", nullptr, &path, &cleaned),
            -18);
  EXPECT_EQ(path, "");
  EXPECT_EQ(cleaned, "https://host.example/dir/a b<c>.djf");
  /* no file cache */
  env_.core_->file_cache_mirror[0] = '\0';
  EXPECT_EQ(Lookup1(&runner->user, "https://host.example/dir/a b<c>.djf", nullptr, &path), -2);
}

}  // namespace
}  // namespace vqsrv

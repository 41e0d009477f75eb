/*
** Object listing: every directory kind, the hidden access-list and
** interface directories, invalid names, missing directories, the
** check-access flag, the administrator-only kinds and the repository's
** profile jobs.
*/
#include <string.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "objlist.h"
#include "repoadmin.h"
#include "sec_fixture.h"

namespace vqsrv {
namespace {

const char k_all[] = "1111111111111111";

class ObjList : public ::testing::Test {
 protected:
  void SetUp() override {
    zns_core* core = env_.core_.get();
    const struct {
      char* dir;
      const char* name;
    } dirs[] = {{core->repos_dir, "repos/"}, {core->dsn_dir, "dsn/"},
                {core->saved_conns_dir, "conns/"}, {core->macros_dir, "macros/"},
                {core->job_logs_dir, "logs/"}};
    for (const auto& d : dirs) snprintf(d.dir, ZNS_PATH_SIZE, "%s", (env_.root_ + d.name).c_str());
    admin_ = env_.user("U-A", "xxxxxxxxxxxxxxxx", {group("G-ADMIN", "Admins")});
    user_ = env_.user("U-1", k_all, {group("G-USERS", "Users")});
  }
  void TearDown() override {
    char err[256];
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY");
    (void)err;
    zns_repos_dir = nullptr;
  }
  /* Lists kind as user; the names, or the code as the only entry. */
  std::vector<std::string> List(test_user* user, int kind, const int* check = nullptr,
                                int* rc_out = nullptr) {
    obj_list_request request{kind, check};
    obj_list_result result{};
    int rc = obj_list_check(env_.core_.get(), result_alloc_heap(), &user->user, 3, &request, &result);
    if (rc_out != nullptr) *rc_out = rc;
    std::vector<std::string> names;
    for (int i = 0; i < result.count; i++) {
      names.push_back(result.names[i]);
      free(result.names[i]);
    }
    free(result.names);
    if (rc != 0) names.push_back("rc " + std::to_string(rc));
    return names;
  }
  sec_env env_;
  std::unique_ptr<test_user> admin_, user_;
};

TEST_F(ObjList, EachDirectoryKind) {
  struct {
    int kind;
    const char* dir;
  } kinds[] = {{0, "data_services/"}, {1, "batch_jobs/"}, {3, "process_services/"},
               {5, "repos/"}, {6, "dsn/"}, {7, "conns/"}, {8, "macros/"}, {9, "logs/"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    std::string d = k.dir;
    env_.write(d + "b.x", "x");
    env_.write(d + "a/z.x", "x");
    env_.write(d + "a/c/d.x", "x");
    env_.write(d + "c.x", "x");
    env_.write(d + ".acl/b.x_datasvc.acl", "U-1\n");
    env_.write(d + "a/.wsdl/z.wsdl", "x");
    env_.write(d + "bad<1>.x", "x");
    /* newest discovery first; entries in byte order of their names */
    log_capture log;
    EXPECT_EQ(List(admin_.get(), k.kind),
              (std::vector<std::string>{"c.x", "b.x", "a\\z.x", "a\\c\\d.x"}));
    EXPECT_TRUE(log.has("rid:3; skipping file with invalid name: bad<1>.x"));
    EXPECT_TRUE(log.has("rid:3; response contains 4 filenames (skipped 1)"));
  }
}

TEST_F(ObjList, CountLineAndKindLines) {
  env_.write("data_services/one.ddf", "x");
  log_capture log;
  EXPECT_EQ(List(admin_.get(), 0), std::vector<std::string>{"one.ddf"});
  EXPECT_TRUE(log.has("rid:3; list Data Services"));
  EXPECT_TRUE(log.has("rid:3; response contains 1 filename (skipped 0)"));
  log.clear();
  EXPECT_EQ(List(admin_.get(), 8), std::vector<std::string>{"rc -16"});
  EXPECT_TRUE(log.has("rid:3; list Macros Files"));
  EXPECT_TRUE(log.has("rid:3; failed to respond with a list of objects"));
  log.clear();
  EXPECT_EQ(List(admin_.get(), 2), std::vector<std::string>{"rc -20"});
  EXPECT_TRUE(log.has("rid:3; unsupported object type: 2"));
  log.clear();
  EXPECT_EQ(List(user_.get(), 9), std::vector<std::string>{"rc -18"});
  EXPECT_TRUE(log.has("rid:3; object type: 9"));
}

TEST_F(ObjList, RequestChecksAndRefusals) {
  env_.write("dsn/x.dsn", "x");
  int one = 1, two = 2;
  EXPECT_EQ(List(admin_.get(), 2), std::vector<std::string>{"rc -20"});
  EXPECT_EQ(List(admin_.get(), 10), std::vector<std::string>{"rc -20"});
  EXPECT_EQ(List(admin_.get(), -1), std::vector<std::string>{"rc -20"});
  EXPECT_EQ(List(admin_.get(), 5, &one), std::vector<std::string>{"rc -20"});
  EXPECT_EQ(List(admin_.get(), 1, &two), std::vector<std::string>{"rc -20"});
  for (int kind = 5; kind <= 9; kind++)
    EXPECT_EQ(List(user_.get(), kind), std::vector<std::string>{"rc -18"}) << kind;
  EXPECT_EQ(List(admin_.get(), 6), std::vector<std::string>{"x.dsn"});
  /* a missing directory */
  EXPECT_EQ(List(admin_.get(), 7), std::vector<std::string>{"rc -16"});
  std::filesystem::remove_all(env_.root_ + "batch_jobs");
  EXPECT_EQ(List(user_.get(), 1), std::vector<std::string>{"rc -16"});
  /* a user without the list permission */
  auto no_list = env_.user("U-2", "1111111111110000");
  EXPECT_EQ(List(no_list.get(), 0), std::vector<std::string>{"rc -18"});
}

TEST_F(ObjList, CheckAccessKeepsWhatTheCallerMayRun) {
  env_.write("batch_jobs/mine.djf", "x");
  env_.write("batch_jobs/.acl/mine.djf_wfjob.acl", "U-9\nU-1:1\n");
  env_.write("batch_jobs/theirs.djf", "x");
  env_.write("batch_jobs/.acl/theirs.djf_wfjob.acl", "U-9\nU-1:0\n");
  env_.write("batch_jobs/s/group.djf", "x");
  env_.write("batch_jobs/s/.acl/group.djf_wfjob.acl", "U-9\nG-USERS:1\n");
  int zero = 0, one = 1;
  EXPECT_EQ(List(user_.get(), 1, &one), (std::vector<std::string>{"s\\group.djf", "mine.djf"}));
  EXPECT_EQ(List(user_.get(), 1, &zero),
            (std::vector<std::string>{"theirs.djf", "s\\group.djf", "mine.djf"}));
  /* without the permission to run batch jobs nothing is left */
  auto no_run = env_.user("U-1", "1101111111111111", {group("G-USERS", "Users")});
  EXPECT_EQ(List(no_run.get(), 1, &one), std::vector<std::string>{});
}

TEST_F(ObjList, ProfileJobsOfTheDefaultRepository) {
  std::filesystem::create_directories(env_.root_ + "repos");
  char err[512];
  ra_admin* admin = nullptr;
  ASSERT_EQ(ra_admin_create((env_.root_ + "repos").c_str(), &admin, err, sizeof err), 0) << err;
  ASSERT_EQ(ra_admin_create_repos(admin, "R", 0, 4, "uuid-1", err, sizeof err), 0) << err;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin, "R", &repos, err, sizeof err), 0) << err;
  int f1 = 0, f2 = 0;
  ASSERT_EQ(ra_folder_add(repos, 0, "Top", &f1, err, sizeof err), 0);
  ASSERT_EQ(ra_folder_add(repos, f1, "Sub", &f2, err, sizeof err), 0);
  const char* objects[][2] = {{"root.pfj", "ProfileJob"}, {"Top/Sub/deep.pfj", "ProfileJob"},
                              {"Top/bad<x>.pfj", "ProfileJob"}, {"Top/lost.pfj", "ProfileJob"},
                              {"Top/other.txt", "Document"}};
  for (const auto& o : objects)
    ASSERT_EQ(ra_object_create(repos, o[0], o[1], "c", 1, err, sizeof err), 0) << err;
  ra_repos_release(repos);
  ra_admin_release(admin);
  /* a job whose folder is gone */
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((env_.root_ + "repos/R.vqrepo").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE items SET folder = 99 WHERE name = 'lost.pfj'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  std::string repos_dir = env_.root_ + "repos/";
  zns_repos_dir = repos_dir.c_str();
  int rc = 0;
  EXPECT_EQ(List(user_.get(), 4, nullptr, &rc), std::vector<std::string>{"rc -9"});
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY", "R", err, sizeof err), 0);
  log_capture log;
  EXPECT_EQ(List(user_.get(), 4), (std::vector<std::string>{"root.pfj", "Top/Sub/deep.pfj"}));
  EXPECT_TRUE(log.has("rid:3; list Profile Jobs"));
  EXPECT_TRUE(log.has("rid:3; skipping file with invalid name: Top/bad<x>.pfj"));
  EXPECT_TRUE(log.has("rid:3; unknown folder ID 99 for profile job lost.pfj"));
  EXPECT_TRUE(log.has("rid:3; response contains 2 filenames"));
}

}  // namespace
}  // namespace vqsrv

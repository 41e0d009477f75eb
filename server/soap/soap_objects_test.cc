/*
** PostObject, GetObjFile and DeleteObject through their handlers on a
** server core with temporary stores: the bytes of every file kind and of
** the repository's profile jobs go round, and the checks, refusals and
** clean-ups answer with their faults.
*/
#include "soap_objects.h"

#include <string.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "ipaccess.h"
#include "repoadmin.h"
#include "rest_front.h"
#include "sec_fixture.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

using vqsrv::group;

// Calls the three handlers directly, with no socket or dispatcher, on a core whose stores are
// directories under a temporary root. SetUp links the request context to the server, core and user
// and hangs it on the engine context. Post, Get and Delete each clear the last fault, build a
// request in the engine's memory and return the handler's result. The tests then read Fault and
// Detail, or look through env_ at what reached the disk.
class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    zns_core* core = env_.core_.get();
    const struct {
      char* dir;
      const char* name;
    } dirs[] = {{core->repos_dir, "repos/"},   {core->dsn_dir, "dsn/"},
                {core->saved_conns_dir, "conns/"}, {core->macros_dir, "macros/"},
                {core->job_logs_dir, "logs/"}};
    for (const auto& d : dirs) {
      snprintf(d.dir, ZNS_PATH_SIZE, "%s", (env_.root_ + d.name).c_str());
      std::filesystem::create_directories(d.dir);
    }
    user_ = env_.user("U-1", "1111111111111111", {group("G-ADMIN", "Admins")});
    // WSDL generation starts allowed, so a refused genWsdl comes from the object's kind until a
    // test sets this to 0.
    cfg_.wsdl_gen = 1;
    server_.config = &cfg_;
    server_.core = core;
    ctx_.rid = 9;
    ctx_.server = &server_;
    ctx_.auth_user = &user_->user;
    soap_ = soap_new();
    soap_->user = &ctx_;
  }
  void TearDown() override {
    soap_->user = nullptr;
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
    char err[64];
    (void)err;
    // Both settings lie outside the fixture and would carry over into the next test. zns_repos_dir
    // may also still point into a string local to the test that set it.
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY");
    zns_repos_dir = nullptr;
  }

  // The record and its name stay in the engine's memory until TearDown. kind is cast unchecked, so
  // a test can pass kinds the handler has to refuse.
  tolvxsd__ObjectDefinition* Object(const std::string& name, int kind) {
    auto* o = static_cast<tolvxsd__ObjectDefinition*>(soap_malloc(soap_, sizeof(tolvxsd__ObjectDefinition)));
    o->objectName = soap_strdup(soap_, name.c_str());
    o->objectType = static_cast<enum tolvxsd__ObjectType>(kind);
    return o;
  }
  /* The handlers' result; the fault text (or "") in *fault. */
  int Post(const std::string& name, int kind, const std::string& data, int replace = 0,
           int gen = 0) {
    Reset();
    tolvxsd__SendPostObjectRequestType req{};
    req.object = Object(name, kind);
    // data must hold no zero byte: the copy ends at the first one, while __size takes the full
    // length. Empty data gives a non-null pointer with size 0.
    req.data.__ptr = reinterpret_cast<unsigned char*>(soap_strdup(soap_, data.c_str()));
    req.data.__size = static_cast<int>(data.size());
    req.replace = &replace;
    req.genWsdl = &gen;
    tolvxsd__GetPostObjectResponseType resp{};
    int rc = zsoap_post_object(soap_, &req, &resp);
    // The handler sets status for SOAP requests alone; with ctx_.rest set it stays null and is not
    // checked.
    if (rc == 0 && ctx_.rest == nullptr) {
      EXPECT_STREQ(resp.status, "success");
    }
    return rc;
  }
  int Get(const std::string& name, int kind, std::string* data = nullptr) {
    Reset();
    tolvxsd__SendObjFileRequestType req;
    req.object = Object(name, kind);
    tolvxsd__GetObjFileResponseType resp{};
    int rc = zsoap_get_object_file(soap_, &req, &resp);
    if (rc == 0 && data != nullptr)
      data->assign(reinterpret_cast<char*>(resp.data.__ptr), static_cast<size_t>(resp.data.__size));
    return rc;
  }
  int Delete(const std::string& name, int kind) {
    Reset();
    tolvxsd__SendDeleteObjectRequestType req;
    req.job = Object(name, kind);
    tolvxsd__GetDeleteObjectResponseType resp{};
    int rc = zsoap_delete_object(soap_, &req, &resp);
    if (rc == 0 && ctx_.rest == nullptr) {
      EXPECT_STREQ(resp.status, "success");
    }
    return rc;
  }
  // One engine context serves several calls in a test, and the handlers reset error but not fault;
  // without this, Fault could still give the text of an earlier refusal.
  void Reset() {
    soap_->error = SOAP_OK;
    soap_->fault = nullptr;
  }
  std::string Fault() {
    const char* s = soap_->fault != nullptr ? soap_fault_string(soap_) : nullptr;
    return s != nullptr ? s : "";
  }
  std::string Detail() {
    const char* s = soap_->fault != nullptr ? soap_fault_detail(soap_) : nullptr;
    return s != nullptr ? s : "";
  }

  // Members are destroyed in reverse order, so env_, declared first, outlives user_, which was
  // made from it.
  vqsrv::sec_env env_;
  std::unique_ptr<vqsrv::test_user> user_;
  soap_config cfg_{};
  soap_server server_{};
  request_ctx ctx_{};
  struct soap* soap_ = nullptr;
};

TEST_F(Objects, EveryFileKindGoesRoundAsBytes) {
  const std::string bytes("line 1\r\n\x01\x02 ende\xff", 16);
  // Kind 4 is left out because it goes to the repository, and 2, 10 and 11 because a post of them
  // is refused; later tests cover these.
  for (int kind : {0, 1, 3, 5, 6, 7, 8, 9}) {
    SCOPED_TRACE(kind);
    const std::string name = "dir\\sub\\job" + std::to_string(kind) + ".x";
    ASSERT_EQ(Post(name, kind, bytes), 0) << Fault();
    std::string back;
    // Posted with backslashes and read with slashes: both spellings have to lead to the same file.
    ASSERT_EQ(Get("dir/sub/job" + std::to_string(kind) + ".x", kind, &back), 0) << Fault();
    EXPECT_EQ(back, bytes);
    ASSERT_EQ(Delete(name, kind), 0) << Fault();
    EXPECT_EQ(Get(name, kind), SOAP_FAULT);
    EXPECT_EQ(Fault(), "Object Not Found");
  }
  /* jobs and services took their access lists and emptied directories
  ** with them; other stores keep their directories */
  for (const char* store : {"data_services", "batch_jobs", "process_services"})
    EXPECT_FALSE(env_.exists(std::string(store) + "/dir")) << store;
  EXPECT_TRUE(env_.exists("dsn/dir/sub"));
}

TEST_F(Objects, ExistingNamesNeedReplaceAndHiddenNamesAreRefused) {
  ASSERT_EQ(Post("a.ddf", 0, "one"), 0);
  EXPECT_EQ(Post("a.ddf", 0, "two"), SOAP_FAULT);
  EXPECT_EQ(Fault(), "File Already Exists");
  EXPECT_EQ(Detail(), "1");
  EXPECT_EQ(Post("a.ddf", 0, "two", 1), 0);
  EXPECT_EQ(env_.read("data_services/a.ddf"), "two");
  /* a name that would take the place of the access-list or WSDL directory */
  for (const char* name : {"sub\\.wsdl", ".wsdl", ".ACL", "sub\\.Acl"}) {
    // The reserved names are matched without regard to case, both at the top of the store and as
    // the last part of a longer name.
    EXPECT_EQ(Post(name, 0, "x"), SOAP_FAULT) << name;
    EXPECT_EQ(Fault(), "Failed To Create Object") << name;
  }
  /* a directory whose name only ends in .wsdl is an ordinary directory */
  EXPECT_EQ(Post("x.wsdl\\job.ddf", 0, "y"), 0) << Fault();
  EXPECT_EQ(env_.read("data_services/x.wsdl/job.ddf"), "y");
}

TEST_F(Objects, DeletingTheLastFileRemovesEmptiedDirectoriesButNotTheStore) {
  ASSERT_EQ(Post("a\\b\\one.ddf", 0, "1"), 0);
  ASSERT_EQ(Post("a\\keep.ddf", 0, "2"), 0);
  // The clean-up removes b but ends at a, which still holds keep.ddf.
  ASSERT_EQ(Delete("a\\b\\one.ddf", 0), 0);
  /* b held only the file and its access list directory */
  EXPECT_FALSE(env_.exists("data_services/a/b"));
  EXPECT_TRUE(env_.exists("data_services/a/keep.ddf"));
  // Nothing else lies under c, so here the clean-up takes d and then c as well.
  ASSERT_EQ(Post("c\\d\\only.ddf", 3, "3"), 0);
  ASSERT_EQ(Delete("c\\d\\only.ddf", 3), 0);
  EXPECT_FALSE(env_.exists("process_services/c"));
  // The only directory above this file is the store itself, which has to stay even when it is left
  // empty.
  ASSERT_EQ(Post("top.ddf", 6, "4"), 0);
  ASSERT_EQ(Delete("top.ddf", 6), 0);
  EXPECT_TRUE(env_.exists("dsn"));
  EXPECT_TRUE(env_.exists("data_services"));
}

TEST_F(Objects, EmptyDirectoriesGoUpToTheStore) {
  // The capture has to be in place before the clean-up runs, as the messages are checked at the
  // end.
  vqsrv::log_capture log;
  env_.write("logs/a/b/x.log", "x");
  std::string path = env_.root_ + "logs/a/b/x.log";
  std::filesystem::remove(path);
  // The path still names the removed file: the walk starts at its directory logs/a/b, goes on to
  // logs/a and ends at the store given as the first argument.
  obj_remove_empty_dirs(env_.core_->job_logs_dir, path.c_str());
  EXPECT_FALSE(env_.exists("logs/a"));
  EXPECT_TRUE(env_.exists("logs"));
  EXPECT_TRUE(log.has("deleted empty subdir: " + env_.root_ + "logs/a/b"));
  EXPECT_TRUE(log.has("deleted empty subdir: " + env_.root_ + "logs/a"));
}

TEST_F(Objects, RefusalsAndReadFailures) {
  const struct {
    std::string name;
    int kind;
    std::string fault;
  } posts[] = {
      {"", 0, "Empty Object Name in Request"},
      {std::string(4096, 'n'), 0, "Job Name Too Long"},
      {"..\\x", 0, "Invalid Object Name"},
      {"a\\.acl\\x", 0, "Invalid Object Name"},
      {"p.pfl", 2, "Unsupported Object Type in SOAP Request"},
      {"w", 10, "Unsupported Object Type in SOAP Request"},
      {"w", 11, "Unsupported Object Type in SOAP Request"},
  };
  for (const auto& p : posts) {
    // The name is cut to 20 characters for the failure message, as one row's name has 4096.
    EXPECT_EQ(Post(p.name, p.kind, "x"), SOAP_FAULT) << p.name.substr(0, 20);
    EXPECT_EQ(Fault(), p.fault) << p.name.substr(0, 20);
  }
  EXPECT_EQ(Post("empty.ddf", 0, ""), SOAP_FAULT);
  EXPECT_EQ(Fault(), "No Object File in Request");
  // wsdl_gen is still 1 here, so this refusal is about kind 1 itself; the next post uses kind 0
  // with the setting off.
  EXPECT_EQ(Post("b.djf", 1, "x", 0, 1), SOAP_FAULT);
  EXPECT_EQ(Fault(), "WSDL Generation For Object Not Allowed");
  cfg_.wsdl_gen = 0;
  EXPECT_EQ(Post("b.ddf", 0, "x", 0, 1), SOAP_FAULT);
  EXPECT_EQ(Fault(), "WSDL Generation Not Allowed");
  // The refusal has to come without leaving the posted file behind.
  EXPECT_FALSE(env_.exists("data_services/b.ddf"));

  EXPECT_EQ(Get("p.pfl", 2), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Unsupported Object Type in SOAP Request");
  EXPECT_EQ(Get("missing.ddf", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Object Not Found");
  // Written straight into the store, because a post of empty data is refused and could not set up
  // this case.
  env_.write("data_services/empty.ddf", "");
  EXPECT_EQ(Get("empty.ddf", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Empty File");
  env_.write("data_services/dir/x.ddf", "x");
  // A directory exists but is no readable object, so its fault differs from that of a missing
  // name.
  EXPECT_EQ(Get("dir", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Get Object");
  EXPECT_EQ(Delete("dir", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Delete Object");
  EXPECT_EQ(Delete("missing.ddf", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Object Not Found");
  EXPECT_EQ(Delete(std::string(4096, 'n'), 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Job Name Too Long");
}

TEST_F(Objects, RestRequestsGetStatuses) {
  rest_kind kind{};
  // A non-null rest marks the request as REST; the handlers then return an HTTP status where SOAP
  // gets SOAP_FAULT.
  ctx_.rest = &kind;
  ASSERT_EQ(Post("r.ddf", 0, "x"), 0);
  EXPECT_EQ(Post("r.ddf", 0, "x"), 409);
  EXPECT_EQ(Post("", 0, "x"), 400);
  EXPECT_EQ(Post(std::string(5000, 'n'), 0, "x"), 413);
  // A name with ".." is answered as not found, where a SOAP request gets "Invalid Object Name".
  EXPECT_EQ(Post("a\\..\\r.ddf", 0, "x"), 404);
  EXPECT_EQ(Get("gone.ddf", 0), 404);
  EXPECT_EQ(Delete("gone.ddf", 0), 404);
  // kind is local to this test, so the pointer is cleared before it goes out of scope.
  ctx_.rest = nullptr;
}

TEST_F(Objects, PostAndDeleteObeyTheAddressList) {
  ASSERT_EQ(ip_access_parse(&env_.core_->ipacc.lists[1], "allow 10.0.0.1"), 0);
  memcpy(ctx_.client_addr, "\x7f\x00\x00\x01", 4);
  EXPECT_EQ(Post("ip.ddf", 0, "x"), SOAP_FAULT);
  EXPECT_EQ(Fault(), "IP Access Denied");
  // ip.ddf was never stored, yet the fault is not "Object Not Found": the address is checked
  // before the file is looked for.
  EXPECT_EQ(Delete("ip.ddf", 0), SOAP_FAULT);
  EXPECT_EQ(Fault(), "IP Access Denied");
  memcpy(ctx_.client_addr, "\x0a\x00\x00\x01", 4);
  EXPECT_EQ(Post("ip.ddf", 0, "x"), 0) << Fault();
  ip_access_free(&env_.core_->ipacc);
}

TEST_F(Objects, AFailedAccessListLeavesNoObject) {
  // A plain file takes the name of the access-list directory, so the access list of any new job in
  // this store cannot be created.
  env_.write("batch_jobs/.acl", "a file where the directory should be");
  EXPECT_EQ(Post("j.djf", 1, "x"), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Create ACL");
  // The post fails as a whole: a job without its access list must not stay in the store.
  EXPECT_FALSE(env_.exists("batch_jobs/j.djf"));
}

TEST_F(Objects, ProfileJobsGoThroughTheDefaultRepository) {
  std::string dir = env_.root_ + "repos/";
  char err[512];
  ra_admin* admin = nullptr;
  ASSERT_EQ(ra_admin_create(dir.c_str(), &admin, err, sizeof err), 0) << err;
  ASSERT_EQ(ra_admin_create_repos(admin, "R", 0, 4, "uuid-1", err, sizeof err), 0) << err;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin, "R", &repos, err, sizeof err), 0) << err;
  int folder = 0;
  ASSERT_EQ(ra_folder_add(repos, 0, "Top", &folder, err, sizeof err), 0);
  // The repository is closed before the admin it was opened from, and both before the handlers use
  // the same directory.
  ra_repos_release(repos);
  ra_admin_release(admin);
  /* no default repository: every operation fails */
  zns_repos_dir = dir.c_str();
  // The directory is known but no repository is named as the default, so even a valid folder and
  // name fail.
  EXPECT_EQ(Post("Top\\p.pfj", 4, "profile"), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Create Object");
  EXPECT_EQ(Get("Top\\p.pfj", 4), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Get Object");
  EXPECT_EQ(Delete("Top\\p.pfj", 4), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Delete Object");
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY", "R", err, sizeof err), 0);
  // The first part of the name, Top, is the folder added above.
  ASSERT_EQ(Post("Top\\p.pfj", 4, "profile"), 0) << Fault();
  std::string back;
  ASSERT_EQ(Get("Top\\p.pfj", 4, &back), 0) << Fault();
  EXPECT_EQ(back, "profile");
  ASSERT_EQ(Delete("Top\\p.pfj", 4), 0) << Fault();
  // A missing profile job gives "Failed To Get Object", unlike a missing file in the other stores,
  // which gives "Object Not Found".
  EXPECT_EQ(Get("Top\\p.pfj", 4), SOAP_FAULT);
  EXPECT_EQ(Fault(), "Failed To Get Object");
}

}  // namespace

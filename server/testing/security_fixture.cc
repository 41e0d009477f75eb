/*
** The security test fixture (see security_fixture.h).
*/
#include "security_fixture.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "authsvc.h"

namespace vqsrv {
namespace {

// Runs a security manager inside the test process on accounts and files below a temporary
// directory. SetUp lays out the directories, the test adds accounts and writes the users and
// groups files, StartManager builds the manager on those paths, and Login then authenticates
// against it. The fixture owns the manager and the logged-in users, which are freed in the order
// users, manager, log, directory.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An empty setting becomes a null pointer, not an empty string; other text becomes a heap copy.
char* copy_or_null(const std::string& text) { return text.empty() ? nullptr : strdup(text.c_str()); }

}  // namespace

void SecurityTest::SetUp() {
  // The recorder comes first, so that it sees messages from the whole test.
  log_ = std::make_unique<log_capture>();
  root_dir_ = std::make_unique<vqtest::TempDir>("vqsec");
  root_ = root_dir_->path() + "/";
  ASSERT_EQ(mkdir((root_ + "etc").c_str(), 0755), 0);
  security_dir_ = root_ + "etc/security/";
  ASSERT_EQ(mkdir(security_dir_.c_str(), 0700), 0);
  // The path is only formed here; no directory is made for it, unlike the two above.
  auth_dir_ = root_ + "etc/authsvc/";
  // The setting belongs to no fixture object, so it is cleared before and after each test to keep
  // one test's value from reaching the next.
  as_set_failures(0);
}

void SecurityTest::TearDown() {
  as_set_failures(0);
  for (auth_user* user : users_) sec_free_user(user);
  users_.clear();
  // Null when the test started no manager or SetUp failed early, since gtest runs TearDown even
  // then.
  if (mgr_ != nullptr) {
    sec_free(mgr_);
    free(mgr_);
    mgr_ = nullptr;
  }
  log_.reset();
  root_dir_.reset();
}

void SecurityTest::AddUser(const std::string& name, const std::string& id,
                           const std::string& default_group) {
  std::string password = "pw-" + name;
  char err[512];
  // A failed assertion leaves only this helper; the test body runs on unless it checks for the
  // failure itself.
  ASSERT_EQ(as_add_user(auth_dir_.c_str(), name.c_str(), id.c_str(), default_group.c_str(),
                        password.data(), password.size(), k_iterations, err, sizeof err),
            0)
      << err;
}

void SecurityTest::AddGroup(const std::string& name, const std::string& id) {
  char err[512];
  ASSERT_EQ(as_add_group(auth_dir_.c_str(), name.c_str(), id.c_str(), err, sizeof err), 0) << err;
}

void SecurityTest::AddMember(const std::string& member, const std::string& group) {
  char err[512];
  ASSERT_EQ(as_add_member(auth_dir_.c_str(), member.c_str(), group.c_str(), err, sizeof err), 0) << err;
}

void SecurityTest::WriteUsers(const std::string& text) { write_text(security_dir_ + "users", text); }
void SecurityTest::WriteGroups(const std::string& text) { write_text(security_dir_ + "groups", text); }
std::string SecurityTest::ReadUsers() const { return read_text(security_dir_ + "users"); }
std::string SecurityTest::ReadGroups() const { return read_text(security_dir_ + "groups"); }

int SecurityTest::StartManager(const security_settings& s) {
  // Pointers that Login returned earlier are invalid after this, so a test must log in again after
  // a restart.
  for (auth_user* user : users_) sec_free_user(user);
  users_.clear();
  if (mgr_ != nullptr) {
    sec_free(mgr_);
    free(mgr_);
  }
  // Zeroed memory leaves each field not set below at 0 or null.
  mgr_ = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
  core_ = std::make_unique<zns_core>();
  core_->security = mgr_;
  snprintf(mgr_->auth_server_loc, sizeof mgr_->auth_server_loc, "%s", auth_dir_.c_str());
  mgr_->auth_server_loc_len = strlen(mgr_->auth_server_loc);
  snprintf(mgr_->auth_dir, sizeof mgr_->auth_dir, "%s", auth_dir_.c_str());
  snprintf(mgr_->security_dir, sizeof mgr_->security_dir, "%s", security_dir_.c_str());
  mgr_->authorization = s.authorization;
  snprintf(mgr_->grp_admin, sizeof mgr_->grp_admin, "%s", s.admin.c_str());
  snprintf(mgr_->grp_allow, sizeof mgr_->grp_allow, "%s", s.allow.c_str());
  snprintf(mgr_->grp_deny, sizeof mgr_->grp_deny, "%s", s.deny.c_str());
  mgr_->default_ace_users_allow = copy_or_null(s.users_allow);
  mgr_->default_ace_users_deny = copy_or_null(s.users_deny);
  mgr_->default_ace_groups_allow = copy_or_null(s.groups_allow);
  mgr_->default_ace_groups_deny = copy_or_null(s.groups_deny);
  mgr_->default_ace_users = s.ace_users;
  mgr_->default_ace_public = s.ace_public;
  return sec_init(core_.get());
}

auth_user* SecurityTest::Login(const std::string& name) {
  std::string password = "pw-" + name;
  auth_user* user = sec_authenticate(mgr_, name.c_str(), password.c_str(), 7);
  // SEC_NO_SECURITY is a marker and not a record, so it must not enter the list that is freed
  // later.
  if (user != nullptr && user != SEC_NO_SECURITY) users_.push_back(user);
  return user;
}

std::vector<std::string> SecurityTest::LogLines() const { return log_->all(); }

// Matches part of a line, where log_capture::has needs the whole line.
bool SecurityTest::Logged(const std::string& needle) const {
  for (const std::string& line : LogLines())
    if (line.find(needle) != std::string::npos) return true;
  return false;
}

void SecurityTest::ClearLog() { log_->clear(); }

}  // namespace vqsrv

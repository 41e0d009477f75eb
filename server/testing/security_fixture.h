/*
** The fixture of the security tests inside the test process: a temporary
** home with a private security directory and an authentication-server
** directory, accounts made through the stand-in's own writers, a
** `security_mgr` started on them, and the server's log lines as they are
** written.
*/
#ifndef SERVER_TESTING_SECURITY_FIXTURE_H
#define SERVER_TESTING_SECURITY_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sec_fixture.h"
#include "security.h"
#include "tempdir_testing.h"

namespace vqsrv {

/* The settings of ZMSERVER/SECURE that a test's manager starts with. */
struct security_settings {
  int authorization = 1;
  std::string admin = "Admins";
  std::string allow, deny;
  std::string users_allow, users_deny, groups_allow, groups_deny;
  int ace_users = -1, ace_public = -1;
};

class SecurityTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* Accounts of the stand-in; a user's password is "pw-" + name. */
  void AddUser(const std::string& name, const std::string& id, const std::string& default_group);
  void AddGroup(const std::string& name, const std::string& id);
  void AddMember(const std::string& member, const std::string& group);
  void WriteUsers(const std::string& text);
  void WriteGroups(const std::string& text);
  std::string ReadUsers() const;
  std::string ReadGroups() const;

  /* Frees the current manager, makes a new one with settings and starts it;
  ** the code of sec_init. */
  int StartManager(const security_settings& settings = security_settings());
  /* Logs in with the password of AddUser (owned by the fixture). */
  auth_user* Login(const std::string& name);

  /* The log lines written since the last ClearLog. */
  std::vector<std::string> LogLines() const;
  bool Logged(const std::string& needle) const;
  void ClearLog();

  std::unique_ptr<vqtest::TempDir> root_dir_;
  std::string root_;
  std::string security_dir_; /* ends with '/' */
  std::string auth_dir_;     /* ends with '/' */
  security_mgr* mgr_ = nullptr;
  std::unique_ptr<zns_core> core_;
  std::vector<auth_user*> users_;
  std::unique_ptr<log_capture> log_;

  static constexpr unsigned k_iterations = 1000; /* PBKDF2 count of test accounts */
};

}  // namespace vqsrv

#endif /* SERVER_TESTING_SECURITY_FIXTURE_H */

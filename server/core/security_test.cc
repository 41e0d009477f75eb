/*
** Logins, the one-time group resolution, the access decision and the
** accessors of the security manager, over accounts of the authentication
** server stand-in; and the real server starting with security on.
*/
#include "security.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "accounts.h"
#include "authsvc.h"
#include "security_fixture.h"
#include "server_fixture.h"

namespace vqsrv {
namespace {

/* Accounts of the decision tests. Every user's default group is Users.
**   admin       Admins             admindeny  Admins, DenyG
**   plain       AllowG             all        (users entry: every bit set)
**   ab          A1 then B1         ba         B1 then A1
**   leveled     A1, where A1 is a member of L2
** Group permissions: position 0 A1 allows, B1 and L2 deny; position 1 Users
** allows and PUBLIC denies; position 2 Users denies and PUBLIC allows;
** position 3 nobody; position 4 PUBLIC denies. The user plain allows
** position 5 and denies position 6 itself. */
class Security : public SecurityTest {
 protected:
  void SetUp() override {
    SecurityTest::SetUp();
    const char* groups[][2] = {{"Admins", "g-admin"}, {"Users", "g-users"}, {"DenyG", "g-deny"},
                               {"AllowG", "g-allow"}, {"A1", "g-a1"},       {"B1", "g-b1"},
                               {"L2", "g-l2"}};
    for (auto& g : groups) AddGroup(g[0], g[1]);
    const char* users[][2] = {{"admin", "u-admin"}, {"admindeny", "u-admindeny"}, {"plain", "u-plain"},
                              {"all", "u-all"},     {"ab", "u-ab"},               {"ba", "u-ba"},
                              {"leveled", "u-leveled"}};
    for (auto& u : users) AddUser(u[0], u[1], "Users");
    const char* members[][2] = {{"admin", "Admins"}, {"admindeny", "Admins"}, {"admindeny", "DenyG"},
                                {"plain", "AllowG"}, {"ab", "A1"},            {"ab", "B1"},
                                {"ba", "B1"},        {"ba", "A1"},            {"leveled", "A1"},
                                {"A1", "L2"}};
    for (auto& m : members) AddMember(m[0], m[1]);
    WriteGroups("g-a1:1\ng-b1:0\ng-l2:0\ng-users:x10\n0:x01x0\n");
    WriteUsers("u-plain:xxxxx10\nu-all:1111111111111111\n");
  }
};

TEST_F(Security, Decisions) {
  security_settings plain_settings;
  security_settings with_deny;
  with_deny.deny = "DenyG";
  security_settings with_allow;
  with_allow.allow = "AllowG";
  struct {
    const char* user;
    const security_settings* settings;
    int failures;        /* lookups failing after the login */
    bool id_less;        /* the login gets no user id */
    int command, kind;
    const char* name;
    const char* owner;
    int granted;
    const char* line;
  } rows[] = {
      {"admindeny", &with_deny, 0, false, 4, 1, nullptr, nullptr, 1, "access granted (ADMIN user)"},
      {"plain", &with_deny, AS_FAIL_GROUPS, false, 4, 1, nullptr, nullptr, 0, "access denied (in DENY group)"},
      {"plain", &with_allow, AS_FAIL_GROUPS, false, -3, 3, nullptr, nullptr, 0, "access denied (not in ALLOW group)"},
      {"all", &with_allow, 0, false, -3, 3, nullptr, nullptr, 0, "access denied (not in ALLOW group)"},
      {"plain", &with_allow, 0, false, -3, 3, nullptr, nullptr, 1, "access granted (group's command permission)"},
      {"ab", &plain_settings, 0, false, -2, 0, nullptr, nullptr, 0, "access denied (group command permission)"},
      {"ba", &plain_settings, 0, false, -2, 0, nullptr, nullptr, 0, "access denied (group command permission)"},
      {"leveled", &plain_settings, 0, false, -2, 0, nullptr, nullptr, 1, "access granted (group's command permission)"},
      {"plain", &plain_settings, 0, false, -3, 3, nullptr, nullptr, 1, "access granted (group's command permission)"},
      {"plain", &plain_settings, 0, false, 4, 1, nullptr, nullptr, 0, "access denied (USERS group command permission)"},
      {"plain", &plain_settings, 0, false, 5, 4, nullptr, nullptr, 0, "access denied (no user/group command permissions)"},
      {"plain", &plain_settings, 0, false, 2, 0, nullptr, nullptr, 0, "access denied (PUBLIC group command permission)"},
      {"plain", &plain_settings, 0, false, 2, 3, nullptr, nullptr, 1, "access granted (user's command permission)"},
      {"plain", &plain_settings, 0, false, 2, 1, nullptr, nullptr, 0, "access denied (user command permission)"},
      {"plain", &plain_settings, 0, false, 2, 3, "svc\\one", nullptr, 1, "access granted (ACL)"},
      {"plain", &plain_settings, AS_FAIL_GROUPS, false, 5, 4, nullptr, nullptr, 0, "access denied (failed to get groups)"},
      {"plain", &plain_settings, 0, false, 12, 2, nullptr, nullptr, 0, "calculated permission position: -1"},
      {"all", &plain_settings, 0, false, 8, -1, nullptr, "u-other", 0, "access denied (not admin or owner)"},
      {"all", &plain_settings, 0, false, 8, -1, nullptr, "u-all", 1, "access granted (owner)"},
      {"all", &plain_settings, 0, true, 8, -1, nullptr, AS_PUBLIC_GROUP_ID, 0, "access denied (not admin or owner)"},
      {"admin", &plain_settings, 0, true, 8, -1, nullptr, "u-other", 1, "access granted (ADMIN user)"},
      {"all", &plain_settings, 0, false, 2, 5, nullptr, nullptr, 0, "access denied (not administrator)"},
      {"all", &plain_settings, 0, false, 17, -1, nullptr, nullptr, 0, "access denied (not administrator)"},
      {"admin", &plain_settings, 0, false, 24, -1, nullptr, nullptr, 1, "access granted (ADMIN user)"},
  };
  for (const auto& r : rows) {
    std::string what = std::string(r.user) + " command " + std::to_string(r.command) + " kind " +
                       std::to_string(r.kind) + ": " + r.line;
    ASSERT_EQ(StartManager(*r.settings), 0);
    as_set_failures(r.id_less ? AS_FAIL_INFO : 0);
    auth_user* user = Login(r.user);
    as_set_failures(0);
    ASSERT_NE(user, nullptr) << what;
    if (r.id_less) {
      EXPECT_STREQ(user->id, AS_PUBLIC_GROUP_ID) << what;
    }
    ClearLog();
    as_set_failures(r.failures);
    EXPECT_EQ(sec_check_access(mgr_, user, r.command, r.kind, r.name, r.owner, 9), r.granted) << what;
    as_set_failures(0);
    EXPECT_TRUE(Logged(std::string("rid:9; ") + r.line)) << what;
    if (r.command == 2 && r.kind == 5) {
      EXPECT_FALSE(Logged("calculated permission position")) << what;
    }
  }
}

/* Once the command permissions let a caller through, an existing object's
** access list decides: reads by its entries, writes by its owner only.
** plain may post process services itself and run them through AllowG. */
TEST_F(Security, ObjectAccessListDecidesLast) {
  ASSERT_EQ(StartManager(), 0);
  std::string dir = root_ + "procsvc/";
  ASSERT_TRUE(std::filesystem::create_directories(dir + "p/.acl"));
  snprintf(mgr_->proc_svc_dir, sizeof mgr_->proc_svc_dir, "%s", dir.c_str());
  auth_user* user = Login("plain");
  ASSERT_NE(user, nullptr);
  struct {
    const char* object;
    const char* list;
    int command;
    int granted;
    const char* line;
  } rows[] = {
      {"run.pfx", "u-owner\ng-allow:1\n", CMD_RUN_PROC_SVC, 1, "access granted (ACL)"},
      {"post.pfx", "u-owner\ng-allow:1\n", CMD_POST_OBJECT, 0, "access denied (ACL)"},
      {"own.pfx", "u-plain\n", CMD_POST_OBJECT, 1, "access granted (ACL)"},
      {"denied.pfx", "u-owner\ng-allow:1\nu-plain:0\n", CMD_RUN_PROC_SVC, 0, "access denied (ACL)"},
      {"nolist.pfx", nullptr, CMD_RUN_PROC_SVC, 0, "access denied (ACL)"},
  };
  for (const auto& r : rows) {
    std::string name = std::string("p\\") + r.object;
    std::ofstream(dir + "p/" + r.object) << "x";
    if (r.list != nullptr) std::ofstream(dir + "p/.acl/" + r.object + "_procsvc.acl") << r.list;
    ClearLog();
    EXPECT_EQ(sec_check_access(mgr_, user, r.command, OBJ_PROCSERVICE, name.c_str(), nullptr, 4),
              r.granted)
        << r.object;
    EXPECT_TRUE(Logged(std::string("rid:4; ") + r.line)) << r.object;
  }
  /* An object without a list gets one owned by the ADMIN group. */
  std::ifstream made(dir + "p/.acl/nolist.pfx_procsvc.acl");
  std::string owner;
  std::getline(made, owner);
  EXPECT_EQ(owner, "g-admin");
}

TEST_F(Security, QuietDecisionsAgreeWithoutTheirLines) {
  ASSERT_EQ(StartManager(), 0);
  const char* quiet_lines[] = {"(ADMIN user)", "(in DENY group)", "(not in ALLOW group)", "(owner)",
                               "(not admin or owner)"};
  struct {
    const char* user;
    int command, kind;
    const char* owner;
  } calls[] = {{"admin", 4, 1, nullptr},   {"plain", 4, 1, nullptr}, {"plain", -3, 3, nullptr},
               {"all", 7, -1, "u-all"},     {"all", 9, -1, "u-x"},     {"plain", 5, 4, nullptr},
               {"plain", 14, 0, nullptr}};
  for (const auto& c : calls) {
    auth_user* user = Login(c.user);
    ASSERT_NE(user, nullptr);
    ClearLog();
    int loud = sec_check_access(mgr_, user, c.command, c.kind, nullptr, c.owner, 3);
    ClearLog();
    int quiet = sec_check_access(mgr_, user, c.command, SEC_KIND_QUIET, nullptr, c.owner, 3);
    EXPECT_EQ(quiet, loud) << c.user << " " << c.command;
    for (const char* line : quiet_lines) EXPECT_FALSE(Logged(line)) << c.user << " " << c.command;
  }
}

TEST_F(Security, MarkerAndSecurityOff) {
  ASSERT_EQ(StartManager(), 0);
  for (security_mgr* mgr : {(security_mgr*)nullptr, mgr_}) {
    auth_user* user = mgr == nullptr ? sec_authenticate(nullptr, "anyone", "x", 1) : SEC_NO_SECURITY;
    EXPECT_EQ(user, SEC_NO_SECURITY);
    for (int command : {-6, 2, 8, 17, 19, 24})
      EXPECT_EQ(sec_check_access(mgr, user, command, OBJ_REPOS, "x", "someone", 1), 1) << command;
    char id[SEC_ID_SIZE], name[64], conn[64] = "?";
    sec_user_id(mgr, user, id);
    sec_user_name(mgr, user, name, sizeof name);
    EXPECT_STREQ(id, "0");
    EXPECT_STREQ(name, "PUBLIC");
    sec_account_id_by_name(mgr, user, "plain", id);
    EXPECT_STREQ(id, "0");
    sec_account_name_by_id(mgr, user, "u-plain", name, sizeof name);
    EXPECT_STREQ(name, "PUBLIC");
    sec_get_auth_server_conn(mgr, user, conn, sizeof conn);
    EXPECT_STREQ(conn, "");
    char* creds = (char*)"unset";
    EXPECT_EQ(sec_user_creds(mgr, user, &creds), 0);
    EXPECT_EQ(creds, nullptr);
    EXPECT_EQ(sec_user_subject(mgr, user), nullptr);
    sec_free_user(user);
  }
  /* With authorization off every decision grants. */
  security_settings off;
  off.authorization = 0;
  ASSERT_EQ(StartManager(off), 0);
  auth_user* plain = Login("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(sec_check_access(mgr_, plain, 17, -1, nullptr, nullptr, 1), 1);
  EXPECT_TRUE(Logged("ZMSERVER/SECURE/AUTHORIZATION = 0"));
}

TEST_F(Security, FailedLogins) {
  ASSERT_EQ(StartManager(), 0);
  const std::string long_name(10000, 'n');
  struct {
    std::string name, password;
  } cases[] = {{"plain", "wrong"}, {"plain", "pw-plain:"}, {"nobody", "pw-nobody"},
               {"Users", "pw-Users"}, {long_name, "x"},    {"pla:in", "pw-pla:in"}};
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(sec_authenticate(mgr_, c.name.c_str(), c.password.c_str(), 4), nullptr) << c.name;
    /* A log line holds at most 4 KB, so a long name is seen by its start. */
    std::string line = c.name.size() < 1000
                           ? "rid:4; failed to authenticate '" + c.name + "'; error: " AS_LOGIN_FAILED
                           : "rid:4; failed to authenticate '" + c.name.substr(0, 1000);
    EXPECT_TRUE(Logged(line)) << c.name.substr(0, 20);
  }
  for (const char* name : std::vector<const char*>{"", nullptr}) {
    ClearLog();
    EXPECT_EQ(sec_authenticate(mgr_, name, "x", 5), nullptr);
    EXPECT_TRUE(Logged("rid:5; failed to authenticate, no user name given"));
  }
  EXPECT_EQ(mgr_->groups_resolved, 0u);
}

TEST_F(Security, LoginsGetTheirPermissionStrings) {
  ASSERT_EQ(StartManager(), 0);
  auth_user* plain = Login("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->id, "u-plain");
  EXPECT_STREQ(plain->perms, "xxxxx10xxxxxxxxx");
  auth_user* ab = Login("ab");
  ASSERT_NE(ab, nullptr);
  EXPECT_STREQ(ab->perms, "xxxxxxxxxxxxxxxx");
  EXPECT_TRUE(Logged("rid:7; successfully authenticated user 'ab'"));
  EXPECT_TRUE(Logged("rid:7; user id: 'u-ab'"));
  EXPECT_STREQ(mgr_->admin_group_id, "g-admin");
  EXPECT_STREQ(mgr_->users_group_id, "g-users");
  EXPECT_STREQ(mgr_->public_group_id, AS_PUBLIC_GROUP_ID);
  EXPECT_STREQ(mgr_->grp_users, "Users");
}

TEST_F(Security, FailedResolutionIsTriedAgain) {
  for (int flag : {AS_FAIL_DEFAULT_GROUP, AS_FAIL_ACCOUNT_ID}) {
    ASSERT_EQ(StartManager(), 0);
    as_set_failures(flag);
    EXPECT_EQ(Login("plain"), nullptr);
    EXPECT_TRUE(Logged("rid:7; failed to resolve required ZNS/AS groups"));
    EXPECT_EQ(mgr_->groups_resolved, 0u);
    as_set_failures(0);
    ClearLog();
    EXPECT_NE(Login("plain"), nullptr);
    EXPECT_TRUE(Logged("rid:7; resolved groups and 0 default ACEs"));
    EXPECT_EQ(mgr_->groups_resolved, 1u);
  }
  /* Without authorization the failure is only noted. */
  security_settings off;
  off.authorization = 0;
  ASSERT_EQ(StartManager(off), 0);
  as_set_failures(AS_FAIL_DEFAULT_GROUP);
  EXPECT_NE(Login("plain"), nullptr);
  EXPECT_TRUE(Logged("rid:7; failed to get name for USERS group: default group lookup failed"));
  EXPECT_TRUE(Logged("rid:7; authorization is disabled; groups lookup errors are ignored"));
}

TEST_F(Security, ConfiguredGroupsMustBeGroups) {
  struct {
    const char* admin;
    const char* allow;
    const char* line;
  } cases[] = {{"plain", "", "Auth Svr reported group 'plain' to be a user"},
               {"NoSuch", "", "failed to get ID for account 'NoSuch'"},
               {"Admins", "ghost", "failed to get ID for account 'ghost'"}};
  for (const auto& c : cases) {
    security_settings s;
    s.admin = c.admin;
    s.allow = c.allow;
    ASSERT_EQ(StartManager(s), 0);
    ClearLog();
    EXPECT_EQ(Login("plain"), nullptr) << c.line;
    EXPECT_TRUE(Logged(c.line)) << c.line;
  }
}

TEST_F(Security, DefaultAccessEntries) {
  security_settings s;
  s.users_allow = "plain | all";
  s.groups_deny = "B1";
  s.ace_users = 1;
  s.ace_public = 0;
  ASSERT_EQ(StartManager(s), 0);
  ASSERT_NE(Login("ab"), nullptr);
  EXPECT_TRUE(Logged("rid:7; resolved groups and 5 default ACEs"));
  ASSERT_EQ(mgr_->default_ace_count, 5);
  const std::pair<const char*, int> want[] = {
      {"u-plain", 1}, {"u-all", 1}, {"g-b1", 0}, {"g-users", 1}, {AS_PUBLIC_GROUP_ID, 0}};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(mgr_->default_aces[i].id, want[i].first) << i;
    EXPECT_EQ(mgr_->default_aces[i].allow, want[i].second) << i;
  }
  EXPECT_EQ(mgr_->default_ace_users_allow, nullptr); /* freed once resolved */

  struct {
    security_settings settings;
    const char* line;
  } bad[] = {{{}, "duplicate default ACEs configured for 'Users' (g-users)"},
             {{}, "Auth Svr reported user 'B1' to be a group"}};
  bad[0].settings.groups_allow = "Users";
  bad[0].settings.ace_users = 0;
  bad[1].settings.users_deny = "plain | B1";
  for (const auto& b : bad) {
    ASSERT_EQ(StartManager(b.settings), 0);
    EXPECT_EQ(Login("ab"), nullptr) << b.line;
    EXPECT_TRUE(Logged(b.line)) << b.line;
    EXPECT_TRUE(Logged("rid:7; error resolving configured default ACEs"));
    EXPECT_EQ(mgr_->groups_resolved, 0u);
  }
}

TEST_F(Security, ConcurrentFirstLoginsResolveOnce) {
  ASSERT_EQ(StartManager(), 0);
  std::vector<auth_user*> got(16, nullptr);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int i = 0; i < 16; i++)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      got[i] = sec_authenticate(mgr_, "plain", "pw-plain", 100 + i);
    });
  go.store(true);
  for (auto& t : threads) t.join();
  for (auth_user* user : got) {
    EXPECT_NE(user, nullptr);
    if (user != nullptr) users_.push_back(user);
  }
  int resolutions = 0;
  for (const std::string& line : LogLines()) resolutions += line.find("resolved groups and") != std::string::npos;
  EXPECT_EQ(resolutions, 1);
}

TEST_F(Security, GroupCursorAndMembership) {
  ASSERT_EQ(StartManager(), 0);
  auth_user* user = Login("leveled");
  ASSERT_NE(user, nullptr);
  as_group_cursor* cursor = sec_user_groups(mgr_, user);
  ASSERT_NE(cursor, nullptr);
  std::vector<std::string> seen;
  char id[SEC_ID_SIZE + 1], name[64];
  int level = 0;
  while (sec_user_groups_next(cursor, id, sizeof id, name, sizeof name, &level) == 1)
    seen.push_back(std::string(name) + "/" + id + "/" + std::to_string(level));
  sec_user_groups_free(cursor);
  EXPECT_EQ(seen, (std::vector<std::string>{"Users/g-users/1", "A1/g-a1/1", "L2/g-l2/2", "PUBLIC/0/3"}));
  EXPECT_EQ(sec_user_in_group(mgr_, user, "L2"), 1);
  EXPECT_EQ(sec_user_in_group(mgr_, user, "l2"), 0);
  EXPECT_EQ(sec_user_in_group(mgr_, user, "B1"), 0);
  as_set_failures(AS_FAIL_GROUPS);
  EXPECT_EQ(sec_user_in_group(mgr_, user, "L2"), -1);
  EXPECT_EQ(sec_user_groups(mgr_, user), nullptr);
  EXPECT_TRUE(Logged("get user's groups error: group lookup failed"));
}

TEST_F(Security, AccessorsAndCredentials) {
  ASSERT_EQ(StartManager(), 0);
  auth_user* user = Login("plain");
  ASSERT_NE(user, nullptr);
  char id[SEC_ID_SIZE], name[64], conn[4200];
  sec_user_id(mgr_, user, id);
  EXPECT_STREQ(id, "u-plain");
  sec_user_name(mgr_, user, name, sizeof name);
  EXPECT_STREQ(name, "plain");
  sec_get_auth_server_conn(mgr_, user, conn, sizeof conn);
  EXPECT_EQ(std::string(conn), "authsvc:" + auth_dir_);
  sec_account_id_by_name(mgr_, user, "A1", id);
  EXPECT_STREQ(id, "g-a1");
  sec_account_id_by_name(mgr_, user, "ghost", id);
  EXPECT_STREQ(id, "PUBLIC");
  EXPECT_TRUE(Logged("AS ID for account name 'ghost' not found. Using PUBLIC."));
  sec_account_name_by_id(mgr_, user, "g-l2", name, sizeof name);
  EXPECT_STREQ(name, "L2");
  sec_account_name_by_id(mgr_, user, "g-none", name, sizeof name);
  EXPECT_STREQ(name, "PUBLIC");
  EXPECT_NE(sec_user_subject(mgr_, user), nullptr);

  char* creds = nullptr;
  ASSERT_EQ(sec_user_creds(mgr_, user, &creds), 0);
  ASSERT_NE(creds, nullptr);
  std::string token = creds;
  free(creds);
  EXPECT_EQ(token.size(), 2u * AS_CREDS_BYTES);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  auth_user* again = Login("plain");
  ASSERT_EQ(sec_user_creds(mgr_, again, &creds), 0);
  EXPECT_NE(token, creds); /* a token per login */
  free(creds);
  as_set_failures(AS_FAIL_CREDS | AS_FAIL_INFO);
  EXPECT_EQ(sec_user_creds(mgr_, user, &creds), -12);
  EXPECT_TRUE(Logged("error getting AS credentials string: credentials cannot be serialised"));
  sec_user_name(mgr_, user, name, sizeof name);
  EXPECT_STREQ(name, "PUBLIC");
  sec_get_auth_server_conn(mgr_, user, conn, sizeof conn);
  EXPECT_STREQ(conn, "");
  EXPECT_TRUE(Logged("failed to get subject info: subject information is not available"));
  as_set_failures(AS_FAIL_ACCOUNT_ID);
  sec_account_id_by_name(mgr_, user, "A1", id);
  EXPECT_STREQ(id, "PUBLIC");
  EXPECT_TRUE(Logged("ERROR getting AS ID for account name 'A1':  account lookup failed"));
  as_set_failures(0);
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

/* The real program with security on loads the users and groups files. */
class SecureServer : public ServerTest {};

TEST_F(SecureServer, StartsWithTheSecurityFiles) {
  const std::string auth_dir = home_ + "etc/authsvc";
  char err[512];
  ASSERT_EQ(as_add_group(auth_dir.c_str(), "Admins", "g-admin", err, sizeof err), 0) << err;
  ASSERT_TRUE(write_file(home_ + "etc/security/users", "u1:10\n"));
  WriteConfig({{"ZMSERVER/SECURE", "yes"},
               {"BASE/AUTH_SERVER_LOC", auth_dir},
               {"ZMSERVER/SECURE/GRP_ADMIN", "Admins"}});
  ASSERT_TRUE(Start()) << Stderr();
  EXPECT_EQ(Stop(), 0);
  std::string log = Log();
  EXPECT_NE(log.find("loading users from: " + home_ + "etc/security/users"), std::string::npos) << log;
  EXPECT_NE(log.find("groups file not found"), std::string::npos);
  EXPECT_NE(log.find("ZMSERVER/SECURE/GRP_ADMIN = Admins"), std::string::npos);
  EXPECT_NE(log.find("completed security subsystem initialization"), std::string::npos);
}

}  // namespace
}  // namespace vqsrv

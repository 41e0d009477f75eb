/*
** Tests of the authentication server's accounts stand-in: logins and their
** one failure text, the writers' refusals and file modes, corrupt lines,
** group levels with cycles and PUBLIC, and the administration program.
*/
#include "authsvc.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

// Each test gets its own temporary folder and works through the same C calls a server would use:
// the writers build the accounts files, a login yields a subject, and the subject is asked for its
// names, groups and credentials. A failing call leaves its text in err_, which the assertions
// print. Subjects are freed by the test that got them.
class AuthAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path();
    // The folder is only named here; the first writer call creates it, which lets a later test
    // check the mode it is created with.
    dir_ = root_ + "/as";
  }

  // The group is stored by name and need not exist: several tests add users to "Users" without
  // adding that group. The 1000 is the iteration count that shows up in the stored line as
  // "$1000$".
  int AddUser(const std::string& name, const std::string& id, const std::string& password,
              const std::string& group = "Users") {
    return as_add_user(dir_.c_str(), name.c_str(), id.c_str(), group.c_str(), password.data(),
                       password.size(), 1000, err_, sizeof err_);
  }
  /* 0 with the subject, or -1 with err_. */
  int Login(const std::string& name, const std::string& password, as_subject** out) {
    return as_authenticate(dir_.c_str(), name.c_str(), password.data(), password.size(), out, err_,
                           sizeof err_);
  }
  // Gives each row as "name/id/level", such as "B/gB/2", from columns 0, 1 and 3, in the cursor's
  // order.
  std::vector<std::string> Groups(const as_subject* s) {
    as_group_cursor* c = nullptr;
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
    EXPECT_EQ(as_groups_open(s, AS_GROUPS_NAMES | AS_GROUPS_IDS_LEVELS, &c, err_, sizeof err_), 0);
    std::vector<std::string> rows;
    while (as_groups_next(c) == AS_GROUPS_ROW)
      rows.push_back(std::string(as_groups_column(c, 0)) + "/" + as_groups_column(c, 1) + "/" +
                     as_groups_column(c, 3));
    as_groups_close(c);
    return rows;
  }

  vqtest::TempDir tmp_{"vqauthacct"};
  std::string root_, dir_;
  char err_[512] = "";
};

TEST_F(AuthAccounts, LoginsAndTheirOneFailureText) {
  ASSERT_EQ(as_add_group(dir_.c_str(), "Users", "g1", err_, sizeof err_), 0) << err_;
  // The password holds the file's own separator and a zero byte, so it works only if it is passed
  // by length and never written as it stands.
  ASSERT_EQ(AddUser("ann", "u1", std::string("se:cr\0et", 8)), 0) << err_;
  as_subject* s = nullptr;
  ASSERT_EQ(Login("ann", std::string("se:cr\0et", 8), &s), 0) << err_;
  char id[40], name[40], conn[512];
  ASSERT_EQ(as_subject_info(s, id, sizeof id, name, sizeof name, conn, sizeof conn, err_, sizeof err_), 0);
  EXPECT_STREQ(id, "u1");
  EXPECT_STREQ(name, "ann");
  EXPECT_EQ(std::string(conn), "authsvc:" + dir_);
  char group[64];
  ASSERT_EQ(as_default_group(s, group, sizeof group, err_, sizeof err_), 0);
  EXPECT_STREQ(group, "Users");
  as_subject_free(s);
  // The first two agree with the real password up to its zero byte, so a comparison that stopped
  // there would accept one of them. The rest are an empty password, an unknown name, a group used
  // as a user and a name of 10000 bytes; the shared text does not tell these cases apart.
  const std::pair<std::string, std::string> wrong[] = {
      {"ann", "se:cr"}, {"ann", std::string("se:cr\0eu", 8)}, {"ann", ""},
      {"bob", "x"},     {"Users", ""},                        {std::string(10000, 'a'), "x"}};
  for (const auto& w : wrong) {
    // A value that is not null, and is never dereferenced, shows that a failed login itself sets
    // the result to null.
    s = reinterpret_cast<as_subject*>(1);
    EXPECT_EQ(Login(w.first, w.second, &s), -1);
    EXPECT_EQ(s, nullptr);
    EXPECT_STREQ(err_, AS_LOGIN_FAILED);
  }
}

TEST_F(AuthAccounts, WritersRefuseBadFieldsAndKeepFilesPrivate) {
  // An id of 32 characters is the longest accepted; the first refused pair has 33.
  const std::string id32(32, 'i');
  EXPECT_EQ(AddUser("a", id32, "p"), 0) << err_;
  // Separators and line ends would break the line format, and empty fields are refused too. The
  // last pair repeats the name "a" under a new id.
  const std::pair<std::string, std::string> refused[] = {
      {"b", id32 + "i"}, {"b:c", "i2"}, {"b", "i:2"}, {"b\n", "i2"}, {"b", "i\r"}, {"", "i2"}, {"b", ""},
      {"a", "i3"}};
  for (const auto& r : refused) EXPECT_EQ(AddUser(r.first, r.second, "p"), -1) << r.first << " " << r.second;
  EXPECT_EQ(AddUser("b", "i2", "p", "Bad:Group"), -1);
  EXPECT_EQ(as_add_group(dir_.c_str(), "G:1", "g", err_, sizeof err_), -1);
  // Unlike a user's default group, the group of a membership has to exist.
  EXPECT_EQ(as_add_member(dir_.c_str(), "a", "NoGroup", err_, sizeof err_), -1);
  struct stat st;
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir_ + "/accounts").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(dir_ + "/accounts");
  std::string line;
  std::getline(in, line);
  // rfind with position 0 tests for a prefix. The first line still being that of "a" shows that
  // the refused calls did not replace it.
  EXPECT_EQ(line.rfind("a:" + id32 + ":user:Users:pbkdf2-sha256$1000$", 0), 0u) << line;
}

TEST_F(AuthAccounts, CorruptLinesAreSkipped) {
  ASSERT_EQ(AddUser("good", "u1", "pw"), 0) << err_;
  std::ifstream in(dir_ + "/accounts");
  std::string good;
  std::getline(in, good);
  // Cuts the password record out of a real line, so that each bad line below differs from a valid
  // one in a single respect.
  std::string rec = good.substr(good.find("pbkdf2"));
  std::string hash = rec.substr(rec.rfind('$') + 1);
  const std::string bad[] = {
      "x:1:user:Users:" + rec.substr(0, rec.rfind('$')) + "$" + hash.substr(4),  /* short hash */
      "x:1:user:Users:md5$1$AAAA$" + hash,
      "x:1:user:Users:pbkdf2-sha256$0$AAAA$" + hash,
      "x:1:user:Users:pbkdf2-sha256$10$A!AA$" + hash,
      "x::group", ":1:group", "x:" + std::string(33, '1') + ":group", "x:1:other", "x:1:group:extra",
      "x:1:user:Users"};
  std::string text;
  for (const auto& b : bad) text += b + "\n";
  // The valid line ends in a carriage return and line feed, and is followed by a comment and a
  // blank line. Those two count neither as read nor as skipped, hence 1 read and 10 skipped.
  text += good + "\r\n# comment\n\n";
  size_t read = 0, skipped = 0;
  as_read_accounts_text(text.data(), text.size(), &read, &skipped);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(skipped, sizeof bad / sizeof bad[0]);
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the login reads it.
  std::ofstream(dir_ + "/accounts", std::ios::trunc) << text;
  as_subject* s = nullptr;
  ASSERT_EQ(Login("good", "pw", &s), 0) << err_;
  as_subject_free(s);
  // Only "a:b" is a membership; no colon, an empty side or a third field makes a line skipped.
  const std::string members = "a:b\nnocolon\n:b\na:\na:b:c\n";
  as_read_members_text(members.data(), members.size(), &read, &skipped);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(skipped, 4u);
}

// The user u starts with Users and A at level 1; A leads to B at 2 and B to C at 3. B's way back
// to A and C's way to Users reach groups already listed, so they add no row. PUBLIC comes last,
// one level below the deepest: 3 + 1 = 4.
TEST_F(AuthAccounts, GroupLevelsCutCyclesAndEndWithPublic) {
  for (const char* g : {"Users", "A", "B", "C"})
    ASSERT_EQ(as_add_group(dir_.c_str(), g, (std::string("g") + g).c_str(), err_, sizeof err_), 0);
  ASSERT_EQ(AddUser("u", "u1", "pw"), 0);
  // "None" is not among the added groups, so v has no level of its own and PUBLIC gets level 1.
  ASSERT_EQ(AddUser("v", "u2", "pw", "None"), 0);
  // The repeated pair u, A must be accepted as well, and must not give a second row.
  const char* members[][2] = {{"u", "A"}, {"A", "B"}, {"B", "A"}, {"B", "C"}, {"C", "Users"}, {"u", "A"}};
  for (auto& m : members) ASSERT_EQ(as_add_member(dir_.c_str(), m[0], m[1], err_, sizeof err_), 0) << err_;
  as_subject* s = nullptr;
  ASSERT_EQ(Login("u", "pw", &s), 0);
  EXPECT_EQ(Groups(s), (std::vector<std::string>{"Users/gUsers/1", "A/gA/1", "B/gB/2", "C/gC/3", "PUBLIC/0/4"}));
  char id[40];
  int is_group = 0;
  ASSERT_EQ(as_account_id(s, "PUBLIC", id, sizeof id, &is_group, err_, sizeof err_), 0);
  EXPECT_STREQ(id, AS_PUBLIC_GROUP_ID);
  EXPECT_EQ(is_group, 1);
  // An unknown name is not an error: the call returns 0 with an empty id.
  ASSERT_EQ(as_account_id(s, "nobody", id, sizeof id, &is_group, err_, sizeof err_), 0);
  EXPECT_STREQ(id, "");
  as_subject_free(s);
  ASSERT_EQ(Login("v", "pw", &s), 0);
  EXPECT_EQ(Groups(s), (std::vector<std::string>{"PUBLIC/0/1"}));
  as_subject_free(s);
  /* A file that names PUBLIC gives its id. */
  ASSERT_EQ(as_add_group(dir_.c_str(), "PUBLIC", "g-pub", err_, sizeof err_), 0);
  ASSERT_EQ(Login("v", "pw", &s), 0);
  EXPECT_EQ(Groups(s), (std::vector<std::string>{"PUBLIC/g-pub/1"}));
  // Two characters for each byte and one for the final zero; a buffer one byte smaller is refused
  // instead of getting a cut text.
  char creds[2 * AS_CREDS_BYTES + 1];
  ASSERT_EQ(as_subject_creds(s, creds, sizeof creds, err_, sizeof err_), 0);
  EXPECT_EQ(strlen(creds), 2u * AS_CREDS_BYTES);
  EXPECT_EQ(as_subject_creds(s, creds, sizeof creds - 1, err_, sizeof err_), -1);
  as_subject_free(s);
}

TEST_F(AuthAccounts, AdministrationProgram) {
  // Feeds the input to the program's standard input and returns its exit code, or -1 when it did
  // not exit normally.
  auto run = [&](const std::string& args, const std::string& input) {
    std::string command = std::string(VQ_AUTHADM_PROGRAM) + " " + args + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "w");
    fwrite(input.data(), 1, input.size(), p);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(dir_ + " group Users g1", ""), 0);
  // The line end after the password is not part of it: the login below succeeds without one.
  EXPECT_EQ(run(dir_ + " user carl u7 Users 1500", "open sesame\n"), 0);
  EXPECT_EQ(run(dir_ + " member carl Users", ""), 0);
  // Exit code 1 is a refusal by the accounts, here a name already taken; 2 is a bad command line,
  // here an iteration count of 0 and an unknown command.
  EXPECT_EQ(run(dir_ + " user carl u8 Users", "again\n"), 1);
  EXPECT_EQ(run(dir_ + " user dora u9 Users 0", "x\n"), 2);
  EXPECT_EQ(run(dir_ + " frobnicate", ""), 2);
  as_subject* s = nullptr;
  ASSERT_EQ(Login("carl", "open sesame", &s), 0) << err_;
  as_subject_free(s);
}

}  // namespace

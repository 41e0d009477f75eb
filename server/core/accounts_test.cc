/*
** Command permissions, the users and groups files and the SetPermissions,
** ListAccounts and DeleteAccount back ends, driven with a heap allocator.
*/
#include "accounts.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security_fixture.h"
#include "zns_calls.h"

namespace vqsrv {
namespace {

std::string perms_of(const auth_user* list, const std::string& id) {
  for (; list != nullptr; list = list->next)
    if (id == list->id) return list->perms;
  return "<none>";
}

std::string perms_of(const group_entry* list, const std::string& id) {
  for (; list != nullptr; list = list->next)
    if (id == list->id) return list->perms;
  return "<none>";
}

// The loops below run past both ends of the known values, commands -8 to 27 and kinds -3 to 12, so
// that unassigned ids such as 0, 22 and 26 and kinds outside 0..4 are also held to their expected
// answer.
TEST(PermBit, WholeTable) {
  /* The expected position of every command for the kinds 0 TOLVSERVICE,
  ** 1 TOLVERN, 2 PROFILE, 3 PROCSERVICE, 4 REPOSOBJECT; -9 marks a command
  ** whose position does not depend on the kind, given in the next column. */
  struct row {
    int command;
    // Indexed by object kind 0..4. A -1 means the command has no position for that kind.
    int by_kind[5];
  };
  const row rows[] = {
      {-6, {0, 0, 0, 0, 0}},     {-5, {1, 1, 1, 1, 1}},     {-4, {0, 0, 0, 0, 0}},
      {-3, {1, 1, 1, 1, 1}},     {-2, {0, 0, 0, 0, 0}},     {-1, {0, 0, 0, 0, 0}},
      {4, {2, 2, 2, 2, 2}},      {5, {3, 3, 3, 3, 3}},      {14, {0, 0, 0, 0, 0}},
      {15, {0, 0, 0, 0, 0}},     {12, {0, 2, -1, 1, 3}},    {25, {0, 2, -1, 1, -1}},
      {2, {4, 6, -1, 5, 7}},     {3, {8, 10, -1, 9, 11}},   {1, {12, 14, -1, 13, 15}},
      {13, {12, 14, -1, 13, 15}}, {20, {12, 14, -1, 13, 15}}, {21, {12, 14, -1, 13, 15}},
  };
  // These commands keep their position even for kinds outside 0..4. Command 4 with kind 12 must
  // give 2, while command 12, which depends on the kind, must give -1 there.
  const int kind_free[] = {-6, -5, -4, -3, -2, -1, 4, 5, 14, 15};
  for (int command = -8; command <= 27; command++) {
    const row* r = nullptr;
    for (const row& candidate : rows)
      if (candidate.command == command) r = &candidate;
    bool free_of_kind = false;
    for (int c : kind_free) free_of_kind |= c == command;
    for (int kind = -3; kind <= 12; kind++) {
      // The three assignments go from weakest to strongest: no position, then the table for kinds
      // 0..4, then the fixed position of a kind-free command. A kind-free command needs its row in
      // the table, because r is used without a test.
      int want = -1;
      if (r != nullptr && kind >= 0 && kind <= 4) want = r->by_kind[kind];
      if (free_of_kind) want = r->by_kind[0];
      EXPECT_EQ(sec_perm_bit(command, kind), want) << "command " << command << " kind " << kind;
    }
  }
  EXPECT_STREQ(perm_bit_description(0), "Execute Real-Time Data Service");
  EXPECT_STREQ(perm_bit_description(15), "List Profile Jobs");
  EXPECT_EQ(perm_bit_description(-1), nullptr);
  EXPECT_EQ(perm_bit_description(16), nullptr);
}

// Each text goes through both readers, which must agree on entries, return code and rejected
// lines. An id may have 32 characters and a permission text 16; one more of either rejects the
// line, and a shorter permission text is filled up with 'x'.
TEST(SecurityFiles, LinesOfTheUsersAndGroupsReaders) {
  const std::string id32(32, 'a'), id33(33, 'a');
  const std::string p16 = "1010101010101010", p17 = p16 + "1";
  // In the case with NUL bytes the explicit length of 12 keeps std::string from stopping at the
  // first one, and the split literal keeps "\0" and "0" from joining into one octal escape. A NUL
  // in the id rejects the line; a NUL among the permissions reads as 'x', giving "1x0".
  struct {
    std::string text;
    int rc;
    std::vector<std::pair<std::string, std::string>> entries; /* id, perms in order */
    // Line numbers count from 1 and include comment and blank lines.
    std::vector<int> invalid_lines;
  } cases[] = {
      {"u1:10\n", 0, {{"u1", "10xxxxxxxxxxxxxx"}}, {}},
      {"u1:10\r\nu2:\r\n", 0, {{"u1", "10xxxxxxxxxxxxxx"}, {"u2", "xxxxxxxxxxxxxxxx"}}, {}},
      {"# comment\n\n   \n\t\nu1:1", 0, {{"u1", "1xxxxxxxxxxxxxxx"}}, {}},
      {" u1:1\n:10\nnocolon\nu2:0\n", 0, {{"u2", "0xxxxxxxxxxxxxxx"}}, {1, 2, 3}},
      {id32 + ":" + p16 + "\n" + id33 + ":1\nu:" + p17 + "\n", 0, {{id32, p16}}, {2, 3}},
      {"u1:1a?0\n", 0, {{"u1", "1a?0xxxxxxxxxxxx"}}, {}},
      {"u1:1\nu1:0\n", 0, {{"u1", "1xxxxxxxxxxxxxxx"}, {"u1", "0xxxxxxxxxxxxxxx"}}, {}},
      {std::string("u\0:1\nu2:1\0" "0\n", 12), 0, {{"u2", "1x0xxxxxxxxxxxxx"}}, {1}},
      {"# only comments\n#\n", -15, {}, {}},
      {" x:1\n", -15, {}, {1}},
  };
  // Static, so that the recorder lambda can use it without a capture; only a lambda without
  // captures converts to a plain function pointer.
  static std::vector<std::string> lines;
  zns_set_log_recorder([](const char* line) { lines.push_back(line); });
  for (const auto& c : cases) {
    auth_user* users = nullptr;
    group_entry* groups = nullptr;
    lines.clear();
    EXPECT_EQ(sec_parse_users(c.text.data(), c.text.size(), &users), c.rc) << c.text;
    EXPECT_EQ(sec_parse_groups(c.text.data(), c.text.size(), &groups), c.rc) << c.text;
    std::vector<std::string> want_lines;
    for (int n : c.invalid_lines) want_lines.push_back("invalid line " + std::to_string(n) + " in users file");
    for (int n : c.invalid_lines) want_lines.push_back("invalid line " + std::to_string(n) + " in groups file");
    // Each reader logs its summary after its own rejected lines. The users summary therefore goes
    // between the two groups of messages, at index invalid_lines.size(), and the groups summary
    // goes last. For " x:1" that makes four lines: invalid, none loaded, invalid, none loaded.
    if (c.rc == -15) {
      want_lines.insert(want_lines.begin() + (long)c.invalid_lines.size(), "no users loaded from users file");
      want_lines.push_back("no groups loaded from groups file");
    }
    EXPECT_EQ(lines, want_lines) << c.text;
    const auth_user* u = users;
    const group_entry* g = groups;
    for (const auto& want : c.entries) {
      ASSERT_NE(u, nullptr) << c.text;
      ASSERT_NE(g, nullptr) << c.text;
      EXPECT_EQ(u->id, want.first);
      // Compares exactly 16 characters, so a stray terminator inside the text would show; the
      // terminator at index 16 is checked on its own.
      EXPECT_EQ(std::string(u->perms, 16), want.second) << c.text;
      EXPECT_EQ(u->perms[16], '\0');
      EXPECT_EQ(g->id, want.first);
      EXPECT_EQ(std::string(g->perms, 16), want.second) << c.text;
      u = u->next;
      g = g->next;
    }
    // Both cursors must have reached the end, or a reader produced more entries than expected.
    EXPECT_EQ(u, nullptr) << c.text;
    EXPECT_EQ(g, nullptr) << c.text;
    sec_free_users(users);
    sec_free_groups(groups);
  }
  // Detached at the end, or the log lines of later tests would go on being added to this vector.
  zns_set_log_recorder(nullptr);
}

// The helpers build the request structs on the stack, call the back end with the heap allocator
// and free the answer. They pass request id 11, which is why the expected log texts below begin
// with "rid:11". The manager must have been started first.
class Accounts : public SecurityTest {
 protected:
  /* SetPermissions by the administrator marker. */
  int Set(const std::string& id, int type, const std::vector<std::pair<int, int>>& bits,
          auth_user* user = SEC_NO_SECURITY) {
    sec_account account = {const_cast<char*>(id.c_str()), type};
    std::vector<sec_cmd_perm> perms;
    // All elements are added before any address is taken, because push_back may move the vector's
    // storage and leave earlier pointers dangling.
    for (const auto& b : bits) perms.push_back({nullptr, b.first, b.second});
    std::vector<sec_cmd_perm*> pointers;
    for (auto& p : perms) pointers.push_back(&p);
    sec_set_perms_req req = {&account, (int)pointers.size(), pointers.data()};
    char* result = nullptr;
    int rc = sec_set_permissions(mgr_, result_alloc_heap(), user, 11, &req, &result);
    if (rc == 0) {
      EXPECT_STREQ(result, "success");
    }
    free(result);
    return rc;
  }
  int Delete(const std::string& id, int type) {
    sec_account account = {const_cast<char*>(id.c_str()), type};
    sec_delete_account_req req = {&account};
    char* result = nullptr;
    int rc = sec_delete_account(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 11, &req, &result);
    if (rc == 0) {
      EXPECT_STREQ(result, "success");
    }
    free(result);
    return rc;
  }
  /* ListAccounts: the access values of each returned account, by id. */
  int List(int type, const char* id, std::vector<std::pair<std::string, std::vector<int>>>* out) {
    sec_list_accounts_req req = {type, const_cast<char*>(id)};
    sec_list_accounts_resp* resp = nullptr;
    const result_alloc* ra = result_alloc_heap();
    int rc = sec_list_accounts(mgr_, ra, SEC_NO_SECURITY, 11, &req, &resp);
    // On failure out keeps its former content and there is no response to release.
    if (rc != 0) return rc;
    out->clear();
    for (int i = 0; i < resp->count; i++) {
      sec_account_perms* a = &resp->accounts[i];
      EXPECT_EQ(a->type, type);
      EXPECT_EQ(a->count, 16);
      std::vector<int> values;
      for (int j = 0; j < a->count; j++) {
        EXPECT_EQ(a->perms[j].position, j);
        EXPECT_STREQ(a->perms[j].description, perm_bit_description(j));
        values.push_back(a->perms[j].access);
        // Pieces are released from the inside out: descriptions, then their array and the id, then
        // the accounts array and the response. An outer piece released earlier would take the
        // pointers to the inner ones with it.
        ra->release(ra, a->perms[j].description);
      }
      out->emplace_back(a->id, values);
      ra->release(ra, a->perms);
      ra->release(ra, a->id);
    }
    ra->release(ra, resp->accounts);
    ra->release(ra, resp);
    return 0;
  }
};

// StartManager is called again after each change of the files and must read them anew. In the last
// step both lines are invalid, a 40-character id and 17 permissions, yet the start succeeds with
// an empty group list.
TEST_F(Accounts, StartAcceptsMissingEmptyAndCommentOnlyFiles) {
  ASSERT_EQ(StartManager(), 0);
  EXPECT_TRUE(Logged("loading users from: " + security_dir_ + "users"));
  EXPECT_TRUE(Logged("users file not found"));
  EXPECT_TRUE(Logged("groups file not found"));
  WriteUsers("");
  WriteGroups("# nobody yet\n");
  ClearLog();
  ASSERT_EQ(StartManager(), 0);
  EXPECT_TRUE(Logged("users file is empty"));
  EXPECT_TRUE(Logged("no groups loaded from groups file"));
  WriteGroups(std::string(40, 'g') + ":1\ng1:" + std::string(17, '1') + "\n");
  ClearLog();
  ASSERT_EQ(StartManager(), 0);
  EXPECT_TRUE(Logged("invalid line 1 in groups file"));
  EXPECT_TRUE(Logged("invalid line 2 in groups file"));
  EXPECT_EQ(mgr_->groups, nullptr);
}

// A directory in place of the file makes reading fail for root too, which a file mode without read
// permission would not do.
TEST_F(Accounts, StartFailures) {
  /* An unreadable users file ends the start; a missing directory path too. */
  ASSERT_EQ(mkdir((security_dir_ + "users").c_str(), 0700), 0);
  EXPECT_EQ(StartManager(), -12);
  EXPECT_TRUE(Logged("failed reading from users file"));
  // With this directory gone the users file counts as merely missing, which is accepted, so the
  // next start gets as far as the groups file.
  ASSERT_EQ(rmdir((security_dir_ + "users").c_str()), 0);
  ASSERT_EQ(mkdir((security_dir_ + "groups").c_str(), 0700), 0);
  EXPECT_EQ(StartManager(), -12);
  EXPECT_TRUE(Logged("failed reading from groups file"));
  ASSERT_EQ(rmdir((security_dir_ + "groups").c_str()), 0);
  security_dir_.clear();
  ClearLog();
  EXPECT_EQ(StartManager(), -12);
  EXPECT_TRUE(Logged("ZNS security path is not set"));
}

// Builds a little over 10 MiB of lines. The count shows that no entry was lost or doubled, and the
// last user's text shows that the end of the file was read whole.
TEST_F(Accounts, LargeFileLoads) {
  std::string text;
  int n = 0;
  while (text.size() < 10u * 1024 * 1024) text += "user" + std::to_string(n++) + ":10x1\n";
  WriteUsers(text);
  ASSERT_EQ(StartManager(), 0);
  int count = 0;
  for (const auth_user* u = mgr_->users; u != nullptr; u = u->next) count++;
  EXPECT_EQ(count, n);
  EXPECT_EQ(perms_of(mgr_->users, "user" + std::to_string(n - 1)), "10x1xxxxxxxxxxxx");
}

TEST_F(Accounts, ShortPermissionTextListsAndSurvivesAChange) {
  WriteUsers("u1:10");
  ASSERT_EQ(StartManager(), 0);
  std::vector<std::pair<std::string, std::vector<int>>> listed;
  ASSERT_EQ(List(ACCOUNT_USER, "u1", &listed), 0);
  ASSERT_EQ(listed.size(), 1u);
  // File text and wire values run opposite ways: '1' is listed as ACCESS_ALLOW (0) and '0' as
  // ACCESS_DENY (1). The text "10" therefore lists as 0, 1 and fourteen times 2.
  std::vector<int> want(16, ACCESS_INHERIT);
  want[0] = ACCESS_ALLOW;
  want[1] = ACCESS_DENY;
  EXPECT_EQ(listed[0].second, want);
  EXPECT_TRUE(Logged("rid:11; returning 1 users"));

  ASSERT_EQ(Set("u1", ACCOUNT_USER, {{5, ACCESS_ALLOW}}), 0);
  // The change rewrites the file with all 16 characters: positions 0 and 1 keep "10", position 5
  // becomes '1' and the rest are written as 'x'.
  EXPECT_EQ(ReadUsers(), "u1:10xxx1xxxxxxxxxx\n");
  ASSERT_EQ(StartManager(), 0); /* reload from the file */
  ASSERT_EQ(List(ACCOUNT_USER, "u1", &listed), 0);
  want[5] = ACCESS_ALLOW;
  EXPECT_EQ(listed[0].second, want);
  struct stat st;
  ASSERT_EQ(stat((security_dir_ + "users").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  /* No temporary or saved copy is left behind. */
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(security_dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(Accounts, NewEntriesAppendAndChangesRewriteInListOrder) {
  WriteUsers("a:1\nb:0\n");
  ASSERT_EQ(StartManager(), 0);
  // An id that is not yet in the list is appended, so the lines of a and b keep their short form;
  // only a rewrite fills them up to 16 characters.
  ASSERT_EQ(Set("c", ACCOUNT_USER, {{0, ACCESS_DENY}, {15, ACCESS_ALLOW}}), 0);
  EXPECT_EQ(ReadUsers(), "a:1\nb:0\nc:0xxxxxxxxxxxxxx1\n");
  EXPECT_TRUE(Logged("added user (ID: c) to file"));
  /* An id of more than 32 characters keeps one entry of its first 32. */
  const std::string long_id(40, 'L');
  ASSERT_EQ(Set(long_id, ACCOUNT_USER, {{0, ACCESS_ALLOW}}), 0);
  // The second call must find the entry under the shortened id and merge into it. A lookup by all
  // 40 characters would miss it and add a second entry.
  ASSERT_EQ(Set(long_id, ACCOUNT_USER, {{1, ACCESS_ALLOW}}), 0);
  EXPECT_EQ(perms_of(mgr_->users, long_id.substr(0, 32)), "11xxxxxxxxxxxxxx");
  ASSERT_EQ(Delete(long_id.substr(0, 32), ACCOUNT_USER), 0);
  ASSERT_EQ(Set("b", ACCOUNT_USER, {{1, ACCESS_ALLOW}, {0, ACCESS_INHERIT}}), 0);
  // The rewrite follows the list in memory, where new entries stand at the head, not the order of
  // the old file. Appending c gave the file a, b, c but the list c, a, b. For b, position 0 goes
  // from '0' to 'x' and position 1 becomes '1'.
  EXPECT_EQ(ReadUsers(), "c:0xxxxxxxxxxxxxx1\na:1xxxxxxxxxxxxxxx\nb:x1xxxxxxxxxxxxxx\n");
  std::vector<std::pair<std::string, std::vector<int>>> listed;
  ASSERT_EQ(List(ACCOUNT_USER, nullptr, &listed), 0);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].first, "c");
  EXPECT_EQ(listed[2].first, "b");
}

// The append must first end the open line; otherwise the new entry would run into "a:1" and both
// would be read as one line.
TEST_F(Accounts, AppendAfterALastLineWithoutLineFeed) {
  WriteUsers("a:1");
  ASSERT_EQ(StartManager(), 0);
  ASSERT_EQ(Set("b", ACCOUNT_USER, {{2, ACCESS_ALLOW}}), 0);
  EXPECT_EQ(ReadUsers(), "a:1\nb:xx1xxxxxxxxxxxxx\n");
}

TEST_F(Accounts, GroupsAlsoKeepAUsersEntry) {
  WriteGroups("g1:1\n");
  ASSERT_EQ(StartManager(), 0);
  ASSERT_EQ(Set("g1", ACCOUNT_GROUP, {{3, ACCESS_DENY}}), 0);
  ASSERT_EQ(Set("g2", ACCOUNT_GROUP, {{4, ACCESS_ALLOW}}), 0);
  EXPECT_EQ(ReadGroups(), "g1:1xx0xxxxxxxxxxxx\ng2:xxxx1xxxxxxxxxxx\n");
  // The users entries start from nothing and hold just the positions of these requests. That is
  // why g1 has "xxx0" here but "1xx0" in the groups file, where its earlier '1' at position 0 was
  // kept.
  EXPECT_EQ(ReadUsers(), "g1:xxx0xxxxxxxxxxxx\ng2:xxxx1xxxxxxxxxxx\n");
  EXPECT_EQ(perms_of(mgr_->groups, "g1"), "1xx0xxxxxxxxxxxx");
  EXPECT_EQ(perms_of(mgr_->users, "g2"), "xxxx1xxxxxxxxxxx");
}

TEST_F(Accounts, DeleteAccounts) {
  WriteUsers("u1:1\nu2:0\n");
  WriteGroups("g1:1\n");
  ASSERT_EQ(StartManager(), 0);
  EXPECT_EQ(Delete("nobody", ACCOUNT_USER), -14);
  EXPECT_TRUE(Logged("rid:11; user has no permissions set"));
  EXPECT_EQ(Delete("g1", ACCOUNT_GROUP), 0); /* no users entry: still a success */
  EXPECT_EQ(ReadGroups(), "");
  EXPECT_EQ(Delete("g1", ACCOUNT_GROUP), -14);
  EXPECT_EQ(Delete("u1", ACCOUNT_USER), 0);
  EXPECT_EQ(ReadUsers(), "u2:0xxxxxxxxxxxxxxx\n");
  std::vector<std::pair<std::string, std::vector<int>>> listed;
  // Asking for one id without an entry is an error, while listing all of an empty list succeeds
  // with no accounts.
  EXPECT_EQ(List(ACCOUNT_USER, "u1", &listed), -14);
  EXPECT_EQ(List(ACCOUNT_GROUP, nullptr, &listed), 0);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(Logged("rid:11; no permissions found"));
}

// A change that cannot reach the file must not stay in memory either. Both a changed permission
// and a deleted group are tried, and afterwards the lists and the files are compared with their
// state before.
TEST_F(Accounts, FailedRewriteKeepsListAndFile) {
  WriteUsers("u1:10\nu2:1\n");
  WriteGroups("g1:1\n");
  ASSERT_EQ(StartManager(), 0);
  /* The directory cannot take the temporary file: read-only, and moved
  ** away for a test run as root, whom the mode does not stop. */
  std::string moved = root_ + "moved/";
  // Mode 0500 still lets the files be opened and read but allows no new file in the directory.
  ASSERT_EQ(chmod(security_dir_.c_str(), 0500), 0);
  bool as_root = geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(rename(security_dir_.c_str(), moved.c_str()), 0);
  }
  EXPECT_EQ(Set("u1", ACCOUNT_USER, {{5, ACCESS_ALLOW}}), -12);
  EXPECT_TRUE(Logged("rid:11; failed to create temp users file"));
  EXPECT_TRUE(Logged("rid:11; failed to set user permissions"));
  EXPECT_EQ(Delete("g1", ACCOUNT_GROUP), -12);
  EXPECT_TRUE(Logged("rid:11; failed to delete group permissions"));
  if (as_root) {
    // Moved back before the chmod, which names the directory by its original path.
    ASSERT_EQ(rename(moved.c_str(), security_dir_.c_str()), 0);
  }
  ASSERT_EQ(chmod(security_dir_.c_str(), 0700), 0);
  EXPECT_EQ(perms_of(mgr_->users, "u1"), "10xxxxxxxxxxxxxx");
  EXPECT_EQ(perms_of(mgr_->groups, "g1"), "1xxxxxxxxxxxxxxx");
  EXPECT_EQ(ReadUsers(), "u1:10\nu2:1\n");
  EXPECT_EQ(ReadGroups(), "g1:1\n");
}

// Each case has one fault and a valid remainder, so the logged text shows which check refused it.
// Element numbers in the messages count from 1: the null pointer at index 1 of with_null is
// reported as bit 2.
TEST_F(Accounts, SetPermissionsRequestChecks) {
  ASSERT_EQ(StartManager(), 0);
  sec_cmd_perm good = {nullptr, 3, ACCESS_DENY};
  sec_cmd_perm bad_low = {nullptr, -1, 0}, bad_high = {nullptr, 16, 0}, bad_value = {nullptr, 2, 3};
  sec_cmd_perm* one[] = {&good};
  sec_cmd_perm* with_null[] = {&good, nullptr};
  sec_cmd_perm* low[] = {&bad_low};
  sec_cmd_perm* high[] = {&good, &bad_high};
  sec_cmd_perm* value[] = {&bad_value};
  // Every element is valid, so the count of 17 alone must cause the refusal.
  std::vector<sec_cmd_perm*> seventeen(17, &good);
  char id[] = "u1", empty[] = "";
  sec_account user = {id, 0}, group_type2 = {id, 2}, no_id = {nullptr, 0}, empty_id = {empty, 0};
  struct {
    sec_set_perms_req req;
    bool null_req;
    const char* log;
  } cases[] = {
      {{}, true, "NULL request struct"},
      {{nullptr, 1, one}, false, "NULL account"},
      {{&no_id, 1, one}, false, "NULL account id"},
      {{&empty_id, 1, one}, false, "account id is an empty string"},
      {{&group_type2, 1, one}, false, "invalid account type"},
      {{&user, -1, one}, false, "invalid number of permissions"},
      {{&user, 0, one}, false, "invalid number of permissions"},
      {{&user, 17, seventeen.data()}, false, "invalid number of permissions"},
      {{&user, 2, with_null}, false, "NULL permission bit 2 pointer"},
      {{&user, 1, nullptr}, false, "NULL permission bit 1 pointer"},
      {{&user, 1, low}, false, "invalid permission bit 1 type"},
      {{&user, 2, high}, false, "invalid permission bit 2 type"},
      {{&user, 1, value}, false, "invalid permission bit 1 value"},
  };
  for (const auto& c : cases) {
    ClearLog();
    char* result = nullptr;
    EXPECT_EQ(sec_set_permissions(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 11,
                                  c.null_req ? nullptr : &c.req, &result),
              -20)
        << c.log;
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(Logged(c.log)) << c.log;
  }
  // None of the refused requests may have created an entry in the file.
  EXPECT_EQ(ReadUsers(), "");
  /* Sixteen elements are a valid count. */
  std::vector<sec_cmd_perm> all(16);
  std::vector<sec_cmd_perm*> all_p;
  for (int i = 0; i < 16; i++) {
    // The access values run 0, 1, 2 and repeat, which the file shows as "10x" five times, followed
    // by '1' for position 15, since 15 % 3 is 0.
    all[i] = {nullptr, i, i % 3};
    all_p.push_back(&all[i]);
  }
  sec_set_perms_req req16 = {&user, 16, all_p.data()};
  char* result = nullptr;
  ASSERT_EQ(sec_set_permissions(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 11, &req16, &result), 0);
  free(result);
  EXPECT_EQ(ReadUsers(), "u1:10x10x10x10x10x1\n");
}

TEST_F(Accounts, ListAndDeleteRequestChecks) {
  ASSERT_EQ(StartManager(), 0);
  char empty[] = "", id[] = "u1";
  sec_list_accounts_resp* resp = nullptr;
  // A null id asks for all accounts, whereas an empty string is refused.
  sec_list_accounts_req type2 = {2, nullptr}, empty_id = {0, empty};
  EXPECT_EQ(sec_list_accounts(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, &resp), -20);
  EXPECT_TRUE(Logged("NULL request struct"));
  EXPECT_EQ(sec_list_accounts(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, &type2, &resp), -20);
  EXPECT_TRUE(Logged("invalid account type 2"));
  EXPECT_EQ(sec_list_accounts(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, &empty_id, &resp), -20);
  EXPECT_TRUE(Logged("invalid account ID (empty string)"));
  // resp is shared by the three calls above, so this shows that none of the refusals set it.
  EXPECT_EQ(resp, nullptr);

  sec_account no_id = {nullptr, 0}, type2_account = {id, 2};
  sec_delete_account_req no_account = {nullptr}, null_id = {&no_id}, bad_type = {&type2_account};
  char* result = nullptr;
  EXPECT_EQ(sec_delete_account(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, &result), -20);
  EXPECT_EQ(sec_delete_account(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, &no_account, &result), -20);
  EXPECT_TRUE(Logged("NULL account"));
  EXPECT_EQ(sec_delete_account(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, &null_id, &result), -20);
  EXPECT_TRUE(Logged("NULL account id"));
  EXPECT_EQ(sec_delete_account(mgr_, result_alloc_heap(), SEC_NO_SECURITY, 1, &bad_type, &result), -20);
  EXPECT_TRUE(Logged("invalid account type"));
  EXPECT_EQ(result, nullptr);
}

// alice is a real login in the Users group only, and all three operations must refuse her with
// -18, unlike the SEC_NO_SECURITY marker that the helpers pass.
TEST_F(Accounts, OnlyAdministratorsAndOnlyWithAuthorization) {
  AddGroup("Admins", "g-admin");
  AddGroup("Users", "g-users");
  AddUser("alice", "u-alice", "Users");
  WriteUsers("u1:1\n");
  ASSERT_EQ(StartManager(), 0);
  auth_user* alice = Login("alice");
  ASSERT_NE(alice, nullptr);
  EXPECT_EQ(Set("u1", ACCOUNT_USER, {{0, 0}}, alice), -18);
  sec_list_accounts_req list = {0, nullptr};
  sec_list_accounts_resp* resp = nullptr;
  EXPECT_EQ(sec_list_accounts(mgr_, result_alloc_heap(), alice, 1, &list, &resp), -18);
  char id[] = "u1";
  sec_account account = {id, 0};
  sec_delete_account_req del = {&account};
  char* result = nullptr;
  EXPECT_EQ(sec_delete_account(mgr_, result_alloc_heap(), alice, 1, &del, &result), -18);
  EXPECT_TRUE(Logged("rid:1; access denied (not administrator)"));
  // The line still has its short form, so none of the refused calls rewrote the file.
  EXPECT_EQ(ReadUsers(), "u1:1\n");

  /* Security off (no manager) and authorization off give -23. */
  for (int pass = 0; pass < 2; pass++) {
    // The administrator marker passes the check that refused alice, so the -23 can only come from
    // the missing manager in pass 0 and the cleared authorization flag in pass 1.
    security_mgr* mgr = pass == 0 ? nullptr : mgr_;
    if (pass == 1) {
      mgr_->authorization = 0;
    }
    sec_cmd_perm p = {nullptr, 0, 0};
    sec_cmd_perm* pp[] = {&p};
    sec_set_perms_req set = {&account, 1, pp};
    EXPECT_EQ(sec_set_permissions(mgr, result_alloc_heap(), SEC_NO_SECURITY, 1, &set, &result), -23);
    EXPECT_EQ(sec_list_accounts(mgr, result_alloc_heap(), SEC_NO_SECURITY, 1, &list, &resp), -23);
    EXPECT_EQ(sec_delete_account(mgr, result_alloc_heap(), SEC_NO_SECURITY, 1, &del, &result), -23);
  }
}

/* An allocator that fails after a number of successes. */
struct failing_alloc {
  // Must stay the first member: the callbacks receive a pointer to ra and cast it back to the
  // whole struct.
  result_alloc ra;
  int left;
  // Pieces handed out and not yet released; 0 at the end means nothing leaked.
  int live;
};

void* failing_allocate(const result_alloc* ra, size_t size) {
  auto* f = reinterpret_cast<failing_alloc*>(const_cast<result_alloc*>(ra));
  // With left at 2, two calls succeed and later ones fail, since the count goes on below zero.
  if (f->left-- <= 0) return nullptr;
  f->live++;
  return malloc(size);
}
char* failing_duplicate(const result_alloc* ra, const char* text) {
  char* copy = static_cast<char*>(failing_allocate(ra, strlen(text) + 1));
  if (copy != nullptr) strcpy(copy, text);
  return copy;
}
void failing_release(const result_alloc* ra, void* piece) {
  auto* f = reinterpret_cast<failing_alloc*>(const_cast<result_alloc*>(ra));
  // A null piece was never counted by failing_allocate, so it must not lower the count.
  if (piece != nullptr) f->live--;
  free(piece);
}

TEST_F(Accounts, ResultAllocatorFailuresReleaseEverything) {
  WriteUsers("u1:1\nu2:0\n");
  ASSERT_EQ(StartManager(), 0);
  /* The full answer for two users needs 1 + 1 + 2 * (1 + 1 + 16) pieces. */
  for (int left = 0; left < 38; left++) {
    // Each round moves the failure one allocation further: 0 fails the very first piece and 37 the
    // last of the 38. The call must answer -2 every time and give back all it had received by
    // then.
    failing_alloc f = {{failing_allocate, failing_duplicate, failing_release, nullptr}, left, 0};
    sec_list_accounts_req req = {0, nullptr};
    sec_list_accounts_resp* resp = nullptr;
    EXPECT_EQ(sec_list_accounts(mgr_, &f.ra, SEC_NO_SECURITY, 1, &req, &resp), -2) << left;
    EXPECT_EQ(f.live, 0) << left;
  }
  failing_alloc none = {{failing_allocate, failing_duplicate, failing_release, nullptr}, 0, 0};
  char id[] = "u1";
  sec_account account = {id, 0};
  sec_cmd_perm p = {nullptr, 0, 0};
  sec_cmd_perm* pp[] = {&p};
  sec_set_perms_req set = {&account, 1, pp};
  char* result = nullptr;
  // No allocation may succeed here, so the "success" text cannot be made and the call reports -2.
  EXPECT_EQ(sec_set_permissions(mgr_, &none.ra, SEC_NO_SECURITY, 1, &set, &result), -2);
}

// Loose modes are only logged and the start still succeeds. The later rewrite leaves the users
// file at 0600, whatever mode the old one had.
TEST_F(Accounts, OthersMayWriteTheSecurityDirectory) {
  WriteUsers("u1:1\n");
  ASSERT_EQ(chmod(security_dir_.c_str(), 0777), 0);
  ASSERT_EQ(chmod((security_dir_ + "users").c_str(), 0666), 0);
  ASSERT_EQ(StartManager(), 0);
  EXPECT_TRUE(Logged("security file " + security_dir_ + " is writable by others"));
  EXPECT_TRUE(Logged("security file " + security_dir_ + "users is writable by others"));
  ASSERT_EQ(Set("u1", ACCOUNT_USER, {{1, ACCESS_ALLOW}}), 0);
  struct stat st;
  ASSERT_EQ(stat((security_dir_ + "users").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace vqsrv

/*
** Object access lists: the file reader's accepted and rejected lines, the
** default list made at the first check, the owner and entry decisions,
** GetACL and SetACL with their request checks, and removal with the
** object.
*/
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acl.h"
#include "sec_fixture.h"

namespace vqsrv {
namespace {

// Second argument of all the user calls below, so outcomes differ by the user's id, the groups and
// the list, not by this value.
const char k_all[] = "1111111111111111";

// Google Test builds a new fixture object for each test, so no test sees lists that another one
// left in env_'s caches.
class Acl : public ::testing::Test {
 protected:
  sec_env env_;
  /* Reads data_services/<name>'s list file. */
  int Read(const std::string& name, obj_acl* acl) {
    *acl = obj_acl{};
    // Goes straight to the file reader and past the caches, so a rewritten file is read anew on
    // each call. The caller gets the name and the entries to free. The list is zeroed first, so
    // entries starts out null.
    return acl_read_file(env_.mgr_, name.c_str(), 0, acl);
  }
};

TEST_F(Acl, FilePathFollowsTheObjectsDirectory) {
  char path[ZNS_PATH_SIZE];
  ASSERT_EQ(acl_file_path(env_.mgr_, "a\\b.ddf", 0, path), 0);
  // The list directory goes between the object's directory and its file name, and the backslash of
  // the object name becomes a slash: "a\b.ddf" gives "a/.acl/b.ddf" plus the suffix of the kind.
  EXPECT_EQ(std::string(path), env_.root_ + "data_services/a/.acl/b.ddf_datasvc.acl");
  ASSERT_EQ(acl_file_path(env_.mgr_, "top.pfx", 3, path), 0);
  EXPECT_EQ(std::string(path), env_.root_ + "process_services/.acl/top.pfx_procsvc.acl");
  // The path function does not reject an unknown kind; the range check belongs to the requests,
  // which answer -20 for kinds 2 and 4.
  ASSERT_EQ(acl_file_path(env_.mgr_, "x\\y\\z.djf", 7, path), 0); /* other kinds: batch jobs */
  EXPECT_EQ(std::string(path), env_.root_ + "batch_jobs/x/y/.acl/z.djf_wfjob.acl");
}

// The reader treats faults in three ways. A bad owner line is replaced by the admin group and
// reading goes on: 33 characters do not fit owner[33] with its terminator, so G-ADMIN owns the
// list and G-A:1 still counts. A bad entry line is skipped and the good ones around it are kept. A
// duplicate id fails the whole file, since it would leave open which of G-A:1 and G-A:0 holds.
TEST_F(Acl, ReaderLines) {
  struct {
    const char* name;
    std::string text;
    int rc;
    std::string owner;
    // Expected ids with their allow bit as the file has it, in file order.
    std::vector<std::pair<std::string, int>> entries;
  } cases[] = {
      {"comments, blanks and CRLF", "# c\r\n\r\n   \r\nU-1\r\nG-A:1\r\n#x:0\r\nG-B:0\r\n", 0, "U-1",
       {{"G-A", 1}, {"G-B", 0}}},
      {"owner of 32 characters", std::string(32, 'o') + "\n", 0, std::string(32, 'o'), {}},
      {"owner of 33 characters", std::string(33, 'o') + "\nG-A:1\n", 0, "G-ADMIN", {{"G-A", 1}}},
      {"owner with ':'", "U:1\nG-A:1\n", 0, "G-ADMIN", {{"G-A", 1}}},
      {"bad entries are skipped", "U-1\nnocolon\n:1\nG-A:2\nG-B:x\nG-C:\n" + std::string(33, 'i') +
                                      ":1\n  indented:1\nG-D:1\n",
       0, "U-1", {{"G-D", 1}}},
      {"only comments", "# nothing\n", 0, "G-ADMIN", {}},
      {"duplicate ids", "U-1\nG-A:1\nG-A:0\n", -12, "", {}},
      {"empty file", "", -14, "", {}},
  };
  const std::string file = env_.root_ + "data_services/.acl/j.ddf_datasvc.acl";
  // Lives across the whole loop, so the checks after it can look for messages from any of the
  // cases.
  log_capture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env_.write("data_services/.acl/j.ddf_datasvc.acl", c.text);
    obj_acl acl;
    ASSERT_EQ(Read("j.ddf", &acl), c.rc);
    if (c.rc != 0) {
      // A failed read hands out no entries, so the loop can go on without freeing them.
      EXPECT_EQ(acl.entries, nullptr);
      continue;
    }
    EXPECT_STREQ(acl.name, "j.ddf");
    EXPECT_EQ(acl.owner, c.owner);
    // Must stop the test on a mismatch, because the loop below indexes the expected entries by
    // acl.count.
    ASSERT_EQ(acl.count, (int)c.entries.size());
    for (int i = 0; i < acl.count; i++) {
      EXPECT_EQ(acl.entries[i].id, c.entries[i].first);
      EXPECT_EQ(acl.entries[i].allow, c.entries[i].second);
    }
    free(acl.name);
    free(acl.entries);
  }
  /* some of the texts of the skipped and replaced lines */
  EXPECT_TRUE(log.has("invalid (long) owner line 1 in ACL file " + file +
                      "; owner will be set to admin group Admins"));
  EXPECT_TRUE(log.has("invalid owner line 1 in ACL file " + file +
                      "; owner will be set to admin group Admins"));
  EXPECT_TRUE(log.has("invalid ACE entry nocolon on line 2 in ACL file " + file));
  EXPECT_TRUE(log.has("invalid permission bit on line 4 in ACL file " + file));
  EXPECT_TRUE(log.has("invalid line 6 in ACL file " + file));
  EXPECT_TRUE(log.has("invalid line 8 in ACL file: " + file));
  EXPECT_TRUE(log.has("invalid ACL; multiple ACEs for id G-A"));
  EXPECT_TRUE(log.has("empty ACL file: " + file));
  // A file of comments is not an empty file: it reads with 0 and the admin group as owner, while a
  // file of no bytes gives -14.
  EXPECT_TRUE(log.has("no owner was found in ACL file " + file +
                      "; owner will be set to admin group Admins"));
  obj_acl acl;
  // A missing file gives the same -14 as an empty one.
  EXPECT_EQ(Read("absent.ddf", &acl), -14);
}

// The text grows to at least 1 MiB with a distinct id on each entry line, so no line is dropped as
// a duplicate and the count must equal n exactly.
TEST_F(Acl, ReaderTakesALargeFile) {
  std::string text = "U-1\n";
  int n = 0;
  while (text.size() < (1u << 20)) text += "id" + std::to_string(n++) + ":1\n";
  env_.write("data_services/.acl/big.ddf_datasvc.acl", text);
  obj_acl acl;
  ASSERT_EQ(Read("big.ddf", &acl), 0);
  EXPECT_EQ(acl.count, n);
  free(acl.name);
  free(acl.entries);
}

TEST_F(Acl, FirstCheckMakesTheDefaultList) {
  env_.set_default_aces({{"G-USERS", 1}, {"U-9", 0}});
  // The object itself has to exist, or the check would grant without making a list.
  env_.write("data_services/sub/s.ddf", "x");
  auto u = env_.user("U-1", k_all, {group("G-USERS", "Users")});
  EXPECT_EQ(sec_acl_check(env_.mgr_, &u->user, 0, "sub\\s.ddf", 0, nullptr), 1);
  const std::string file = "data_services/sub/.acl/s.ddf_datasvc.acl";
  // The user whose check creates the list does not become its owner: the admin group does,
  // followed by the default entries in their order. U-1 was granted through G-USERS:1.
  EXPECT_EQ(env_.read(file), "G-ADMIN\nG-USERS:1\nU-9:0\n");
  struct stat st;
  ASSERT_EQ(stat((env_.root_ + file).c_str(), &st), 0);
  // The mask strips the file type bits from st_mode. The list is readable and writable by its
  // owner alone, and its directory is closed to others as well.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((env_.root_ + "data_services/sub/.acl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  /* the user denied by the default entries */
  auto denied = env_.user("U-9", k_all, {group("G-USERS", "Users")});
  // U-9 is in the allowed G-USERS too, but the entry for the user's own id is decisive.
  EXPECT_EQ(sec_acl_check(env_.mgr_, &denied->user, 0, "sub\\s.ddf", 0, nullptr), 0);
}

TEST_F(Acl, MissingObjectGrantsAndMakesNoFile) {
  auto u = env_.user("U-1", k_all);
  // Granted even for writing and with no list to go by. A caller therefore can't take 1 as proof
  // that the object exists.
  EXPECT_EQ(sec_acl_check(env_.mgr_, &u->user, 1, "nothing.djf", 1, nullptr), 1);
  EXPECT_FALSE(env_.exists("batch_jobs/.acl"));
}

// An invalid list denies even the owner named on its first line, and is not replaced by a default
// one.
TEST_F(Acl, DuplicateIdsDenyUntilMended) {
  env_.write("batch_jobs/j.djf", "x");
  env_.write("batch_jobs/.acl/j.djf_wfjob.acl", "U-1\nU-2:1\nU-2:1\n");
  auto owner = env_.user("U-1", k_all);
  EXPECT_EQ(sec_acl_check(env_.mgr_, &owner->user, 1, "j.djf", 0, nullptr), 0);
  EXPECT_EQ(sec_acl_check(env_.mgr_, &owner->user, 1, "j.djf", 0, nullptr), 0);
  env_.write("batch_jobs/.acl/j.djf_wfjob.acl", "U-1\nU-2:1\n");
  // The cache is not cleared before this check, so it passes only because the failed reads left no
  // list cached and the mended file is read again.
  EXPECT_EQ(sec_acl_check(env_.mgr_, &owner->user, 1, "j.djf", 0, nullptr), 1);
}

// The owner, by id or through a group, may read and write; anyone else may at most read. Then the
// user's own entry decides, and after it the groups by level. At one level a deny beats an allow,
// but an allow at level 1 ends the search before G-B:0 at level 2. G-USERS outweighs G-PUBLIC in
// both directions: 0 and 1 deny, 1 and 0 allow. With no matching entry the answer is deny.
TEST_F(Acl, Decisions) {
  env_.write("data_services/o.ddf", "x");
  struct {
    const char* name;
    std::string file;
    std::string id;
    std::vector<test_group> groups;
    int write;
    int granted;
  } cases[] = {
      {"owning group writes", "G-OWN\n", "U-1", {group("G-OWN", "Owners")}, 1, 1},
      {"owner writes", "U-1\n", "U-1", {}, 1, 1},
      {"allowed entry may not write", "U-0\nU-1:1\n", "U-1", {}, 1, 0},
      {"allowed entry reads", "U-0\nU-1:1\n", "U-1", {}, 0, 1},
      {"own deny beats group allow", "U-0\nG-A:1\nU-1:0\n", "U-1", {group("G-A", "A")}, 0, 0},
      {"a group deny", "U-0\nG-A:1\nG-B:0\n", "U-1", {group("G-A", "A"), group("G-B", "B")}, 0, 0},
      {"USERS and PUBLIC allowed", "U-0\nG-USERS:1\nG-PUBLIC:1\n", "U-1",
       {group("G-USERS", "Users"), group("G-PUBLIC", "Public")}, 0, 1},
      {"USERS denied, PUBLIC allowed", "U-0\nG-USERS:0\nG-PUBLIC:1\n", "U-1",
       {group("G-USERS", "Users"), group("G-PUBLIC", "Public")}, 0, 0},
      {"USERS allowed, PUBLIC denied", "U-0\nG-USERS:1\nG-PUBLIC:0\n", "U-1",
       {group("G-USERS", "Users"), group("G-PUBLIC", "Public")}, 0, 1},
      {"allowed at level 1 stops before a deny at level 2", "U-0\nG-A:1\nG-B:0\n", "U-1",
       {group("G-A", "A", 1), group("G-B", "B", 2)}, 0, 1},
      {"no entry", "U-0\nG-X:1\n", "U-1", {group("G-A", "A")}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the same object name, so without this the list cached by the first case would
    // decide the later ones.
    acl_cache_free(&env_.mgr_->data_svc_acls);
    env_.write("data_services/.acl/o.ddf_datasvc.acl", c.file);
    auto u = env_.user(c.id, k_all, c.groups);
    EXPECT_EQ(sec_acl_check(env_.mgr_, &u->user, 0, "o.ddf", c.write, nullptr), c.granted);
  }
}

TEST_F(Acl, CachesCompareNamesExactly) {
  env_.write("data_services/Case.ddf", "x");
  env_.write("data_services/.acl/Case.ddf_datasvc.acl", "U-1\n");
  auto u = env_.user("U-1", k_all);
  EXPECT_EQ(sec_acl_check(env_.mgr_, &u->user, 0, "Case.ddf", 1, nullptr), 1);
  /* another name, whose object does not exist: no list is shared with Case.ddf */
  auto other = env_.user("U-2", k_all);
  EXPECT_EQ(sec_acl_check(env_.mgr_, &other->user, 0, "Case.ddf", 1, nullptr), 0);
  // The grant comes from the rule for missing objects. A cache that ignored case would find the
  // list of Case.ddf and answer 0 as above. This relies on a file system that tells the two names
  // apart.
  EXPECT_EQ(sec_acl_check(env_.mgr_, &other->user, 0, "case.ddf", 1, nullptr), 1);
}

TEST_F(Acl, CreateAndDelete) {
  env_.set_default_aces({{"G-USERS", 1}});
  env_.write("batch_jobs/d/j.djf", "x");
  auto u = env_.user("U-1", k_all);
  // Here the posting user becomes the owner, unlike the list made at a first check, which belongs
  // to the admin group.
  ASSERT_EQ(sec_acl_create(env_.mgr_, &u->user, "d\\j.djf", 1, 0), 0);
  EXPECT_EQ(env_.read("batch_jobs/d/.acl/j.djf_wfjob.acl"), "U-1\nG-USERS:1\n");
  /* keep leaves the cached list; without keep a new owner replaces it */
  auto v = env_.user("", k_all);
  // Success with keep does not mean that v owns the object: the file still names U-1.
  ASSERT_EQ(sec_acl_create(env_.mgr_, &v->user, "d\\j.djf", 1, 1), 0);
  EXPECT_EQ(env_.read("batch_jobs/d/.acl/j.djf_wfjob.acl"), "U-1\nG-USERS:1\n");
  ASSERT_EQ(sec_acl_create(env_.mgr_, &v->user, "d\\j.djf", 1, 0), 0);
  EXPECT_EQ(env_.read("batch_jobs/d/.acl/j.djf_wfjob.acl"), "G-PUBLIC\nG-USERS:1\n");
  /* the marker and a manager without authorization make nothing */
  EXPECT_EQ(sec_acl_create(env_.mgr_, SEC_NO_SECURITY, "d\\k.djf", 1, 0), 0);
  EXPECT_FALSE(env_.exists("batch_jobs/d/.acl/k.djf_wfjob.acl"));

  sec_acl_delete(env_.mgr_, "d\\j.djf", 1);
  // Deleting the last list also removes the directory that held it, but leaves the job file in
  // place.
  EXPECT_FALSE(env_.exists("batch_jobs/d/.acl"));
  EXPECT_TRUE(env_.exists("batch_jobs/d/j.djf"));
}

// The directory may go only once it is empty, or deleting one job would take the lists of its
// neighbours along.
TEST_F(Acl, DeleteKeepsAnAclDirectoryWithOtherLists) {
  auto u = env_.user("U-1", k_all);
  env_.write("batch_jobs/a.djf", "x");
  env_.write("batch_jobs/b.djf", "x");
  ASSERT_EQ(sec_acl_create(env_.mgr_, &u->user, "a.djf", 1, 0), 0);
  ASSERT_EQ(sec_acl_create(env_.mgr_, &u->user, "b.djf", 1, 0), 0);
  sec_acl_delete(env_.mgr_, "a.djf", 1);
  EXPECT_FALSE(env_.exists("batch_jobs/.acl/a.djf_wfjob.acl"));
  EXPECT_TRUE(env_.exists("batch_jobs/.acl/b.djf_wfjob.acl"));
}

class AclRequests : public Acl {
 protected:
  // Only the files are written here; the first request of a test loads the list into the cache.
  void SetUp() override {
    env_.write("process_services/p/q.pfx", "x");
    env_.write("process_services/p/.acl/q.pfx_procsvc.acl", "U-1\nG-A:1\nU-2:0\n");
  }
  // Results come from the heap, which is why the tests release them with free().
  const result_alloc* ra_ = result_alloc_heap();
};

TEST_F(AclRequests, GetThenSetRoundTrips) {
  auto owner = env_.user("U-1", k_all);
  acl_object object{const_cast<char*>("p/q.pfx"), 3};
  get_acl_request get{&object};
  get_acl_result got;
  ASSERT_EQ(sec_get_acl(env_.mgr_, ra_, &owner->user, 7, &get, &got), 0);
  // The request named the object with a slash; the result carries the normalised name with a
  // backslash.
  EXPECT_STREQ(got.object.name, "p\\q.pfx");
  EXPECT_EQ(got.object.kind, 3);
  EXPECT_STREQ(got.owner_id, "U-1");
  ASSERT_EQ(got.ace_count, 2);
  EXPECT_STREQ(got.aces[0].id, "G-A");
  // The messages use the opposite sense to the file: "G-A:1" comes back as access 0 (allow) and
  // "U-2:0" as access 1 (deny). Copying the bit without converting it would invert each entry.
  EXPECT_EQ(got.aces[0].access, ACL_ACCESS_ALLOW);
  EXPECT_STREQ(got.aces[1].id, "U-2");
  EXPECT_EQ(got.aces[1].access, ACL_ACCESS_DENY);

  /* send the list back with a new owner and one entry more */
  acl_ace extra{const_cast<char*>("U-3"), ACL_ACCESS_ALLOW};
  // A result holds an array of entries but a request takes an array of pointers, so these point
  // into got, which must stay allocated until the set is done.
  std::vector<acl_ace*> aces = {&got.aces[0], &got.aces[1], &extra};
  acl_data data{&got.object, const_cast<char*>("G-A"), 3, aces.data()};
  set_acl_request set{&data};
  char* text = nullptr;
  ASSERT_EQ(sec_set_acl(env_.mgr_, ra_, &owner->user, 8, &set, &text), 0);
  EXPECT_STREQ(text, "success");
  free(text);
  // The entries are converted back on writing: the access 0 of U-3 becomes "U-3:1".
  EXPECT_EQ(env_.read("process_services/p/.acl/q.pfx_procsvc.acl"), "G-A\nG-A:1\nU-2:0\nU-3:1\n");

  /* the cache holds the new list: U-1 no longer owns it */
  get_acl_result again;
  EXPECT_EQ(sec_get_acl(env_.mgr_, ra_, &owner->user, 9, &get, &again), -18);
  // U-5 is not named in the list and owns the object through membership of G-A, the new owner.
  auto member = env_.user("U-5", k_all, {group("G-A", "A")});
  ASSERT_EQ(sec_get_acl(env_.mgr_, ra_, &member->user, 9, &get, &again), 0);
  EXPECT_STREQ(again.owner_id, "G-A");
  EXPECT_EQ(again.ace_count, 3);
  for (get_acl_result* r : {&got, &again}) {
    // The ids are separate blocks reached through the array, so they go before it.
    for (int i = 0; i < r->ace_count; i++) free(r->aces[i].id);
    free(r->aces);
    free(r->object.name);
    free(r->owner_id);
  }
}

TEST_F(AclRequests, SetByNonOwnerAndPublicOwner) {
  acl_object object{const_cast<char*>("p\\q.pfx"), 3};
  acl_data data{&object, const_cast<char*>(""), 0, nullptr};
  set_acl_request set{&data};
  char* text = nullptr;
  auto reader = env_.user("U-7", k_all, {group("G-A", "A")});
  // G-A:1 lets U-7 read the object, but changing the list takes ownership.
  EXPECT_EQ(sec_set_acl(env_.mgr_, ra_, &reader->user, 1, &set, &text), -18);
  auto owner = env_.user("U-1", k_all);
  ASSERT_EQ(sec_set_acl(env_.mgr_, ra_, &owner->user, 2, &set, &text), 0);
  free(text);
  // A set replaces the whole list rather than merging into it: the entries for G-A and U-2 are
  // gone.
  EXPECT_EQ(env_.read("process_services/p/.acl/q.pfx_procsvc.acl"), "G-PUBLIC\n");
}

TEST_F(AclRequests, RequestChecks) {
  auto owner = env_.user("U-1", k_all);
  char* text = nullptr;
  acl_ace good{const_cast<char*>("U-3"), ACL_ACCESS_ALLOW};
  acl_ace no_id{nullptr, ACL_ACCESS_ALLOW};
  acl_ace bad_bit{const_cast<char*>("U-3"), 2};
  acl_ace* one[] = {&good};
  acl_ace* with_null[] = {&good, nullptr};
  acl_ace* with_no_id[] = {&no_id};
  acl_ace* with_bad_bit[] = {&bad_bit};
  // The same entry twice is refused in the request with -20, so a set can't store a list that the
  // file reader would later reject with -12.
  acl_ace* twice[] = {&good, &good};
  std::string long_name(4096, 'a');
  // Each row departs from a valid request in one respect. Malformed requests give -20, a name with
  // forbidden characters -19, and a well-formed name without an object -6.
  struct {
    const char* name;
    const char* object;
    int kind;
    const char* owner_id;
    int count;
    acl_ace** aces;
    int rc;
  } cases[] = {
      {"kind 2", "p\\q.pfx", 2, "U-1", 0, nullptr, -20},
      {"kind 4", "p\\q.pfx", 4, "U-1", 0, nullptr, -20},
      {"null owner", "p\\q.pfx", 3, nullptr, 0, nullptr, -20},
      {"count -1", "p\\q.pfx", 3, "U-1", -1, nullptr, -20},
      {"count 0 with an array", "p\\q.pfx", 3, "U-1", 0, one, -20},
      {"count 1 without an array", "p\\q.pfx", 3, "U-1", 1, nullptr, -20},
      {"a null entry", "p\\q.pfx", 3, "U-1", 2, with_null, -20},
      {"an entry without id", "p\\q.pfx", 3, "U-1", 1, with_no_id, -20},
      {"value 2", "p\\q.pfx", 3, "U-1", 1, with_bad_bit, -20},
      {"duplicate ids", "p\\q.pfx", 3, "U-1", 2, twice, -20},
      {"long name", long_name.c_str(), 3, "U-1", 0, nullptr, -20},
      {"invalid name", "p\\q<1>.pfx", 3, "U-1", 0, nullptr, -19},
      /* normalised to ".q.pfx": no way out of the directory */
      {"name leading upwards", "..\\q.pfx", 3, "U-1", 0, nullptr, -6},
      {"missing object", "p\\none.pfx", 3, "U-1", 0, nullptr, -6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    acl_object object{const_cast<char*>(c.object), c.kind};
    acl_data data{&object, const_cast<char*>(c.owner_id), c.count, c.aces};
    set_acl_request set{&data};
    EXPECT_EQ(sec_set_acl(env_.mgr_, ra_, &owner->user, 3, &set, &text), c.rc);
    // A failed set leaves the result pointer untouched, so the caller has nothing to free.
    EXPECT_EQ(text, nullptr);
  }
  set_acl_request empty{nullptr};
  EXPECT_EQ(sec_set_acl(env_.mgr_, ra_, &owner->user, 3, nullptr, &text), -20);
  EXPECT_EQ(sec_set_acl(env_.mgr_, ra_, &owner->user, 3, &empty, &text), -20);
  get_acl_result got;
  get_acl_request no_object{nullptr};
  EXPECT_EQ(sec_get_acl(env_.mgr_, ra_, &owner->user, 3, &no_object, &got), -20);
  acl_object kind2{const_cast<char*>("p\\q.pfx"), 2};
  get_acl_request bad_kind{&kind2};
  EXPECT_EQ(sec_get_acl(env_.mgr_, ra_, &owner->user, 3, &bad_kind, &got), -20);
  /* security off, or authorization off */
  acl_object fine{const_cast<char*>("p\\q.pfx"), 3};
  get_acl_request get{&fine};
  EXPECT_EQ(sec_get_acl(nullptr, ra_, &owner->user, 3, &get, &got), -23);
  // Switched off last, because the checks above need authorization on; the manager exists now, yet
  // the answer is the same as for a null one.
  env_.mgr_->authorization = 0;
  EXPECT_EQ(sec_get_acl(env_.mgr_, ra_, &owner->user, 3, &get, &got), -23);
}

}  // namespace
}  // namespace vqsrv

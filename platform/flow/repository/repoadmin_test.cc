/*
** The repository stand-in: a repository made and reopened with its
** properties, folders, items and objects, and a reason for every failure.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "dataaccess.h"
#include "dataaccess_testing.h"
#include "filecache.h"
#include "repoadmin.h"
#include "repoassets.h"
#include "sqlitewrap.h"
#include "tempdir_testing.h"

namespace {

// Runs the repository C interface, the file cache and the C++ administration objects against real
// files in temporary directories and checks return codes, results and error texts. The Repo
// fixture gives a test its own directory and ra_admin; the usual path is to create a repository by
// name, open it to an ra_repos handle, work through that handle and release it before TearDown
// releases the admin. Calls share err_, so it must be read or cleared before the next call that
// may write it. first_text looks into the files through SQLite itself, so those checks do not rest
// on the code being tested. Options set through vqbGetConfigOptions are not part of the fixture,
// so a test that sets them also unsets them.
class Repo : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its admin.
  // TearDown is still called in that case.
  void SetUp() override {
    dir_ = tmp_.path();
    ASSERT_EQ(ra_admin_create(dir_.c_str(), &admin_, err_, sizeof err_), 0) << err_;
  }
  void TearDown() override {
    ra_admin_release(admin_);
  }
  // The fixture's members are destroyed after TearDown, so admin_ is released while this directory
  // object still exists.
  vqtest::TempDir tmp_{"vqrepo"};
  std::string dir_;
  ra_admin* admin_ = nullptr;
  // Starts empty so that streaming it into a failure message is valid even when no call has
  // written a text.
  char err_[512] = "";
};

TEST_F(Repo, MadeAndReopened) {
  // The 1, 5 and "abc-123" given here come back below as is_db, version and uuid, read through a
  // separately opened handle.
  ASSERT_EQ(ra_admin_create_repos(admin_, "Main", 1, 5, "abc-123", err_, sizeof err_), 0) << err_;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0) << err_;
  int is_db = 0, version = 0;
  char uuid[64];
  ASSERT_EQ(ra_repos_storage(repos, &is_db, &version, err_, sizeof err_), 0);
  ASSERT_EQ(ra_repos_uuid(repos, uuid, sizeof uuid, err_, sizeof err_), 0);
  EXPECT_EQ(is_db, 1);
  EXPECT_EQ(version, 5);
  EXPECT_STREQ(uuid, "abc-123");

  // Parent 0 is the root: A is added under 0 and B under A's id, so the path of b is "A/B" and the
  // path of 0 is empty. An id that no folder has, such as 77, gives 1 instead of 0.
  int a = 0, b = 0, found = 0;
  ASSERT_EQ(ra_folder_add(repos, 0, "A", &a, err_, sizeof err_), 0);
  ASSERT_EQ(ra_folder_add(repos, a, "B", &b, err_, sizeof err_), 0);
  char path[256];
  ASSERT_EQ(ra_folder_path(repos, b, path, sizeof path, err_, sizeof err_), 0);
  EXPECT_STREQ(path, "A/B");
  ASSERT_EQ(ra_folder_path(repos, 0, path, sizeof path, err_, sizeof err_), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(ra_folder_path(repos, 77, path, sizeof path, err_, sizeof err_), 1);
  ASSERT_EQ(ra_folder_find(repos, "A/B", &found, err_, sizeof err_), 0);
  EXPECT_EQ(found, b);

  /* names are values, never SQL */
  const char* tricky = "x'); DROP TABLE items; --";
  // Pasted into a statement, the quote in this name would end the literal and the rest would run
  // as SQL. The object calls take a path while the folder calls take a folder id and a name;
  // "A/B/" plus the name and folder b plus the name must reach the same item.
  ASSERT_EQ(ra_object_create(repos, (std::string("A/B/") + tricky).c_str(), "ProfileJob", "body", 4,
                             err_, sizeof err_), 0) << err_;
  // An item is known by name and type together, so the same name under the type "Other" does not
  // exist.
  EXPECT_EQ(ra_folder_item_exists(repos, b, tricky, "ProfileJob", err_, sizeof err_), 1);
  EXPECT_EQ(ra_folder_item_exists(repos, b, tricky, "Other", err_, sizeof err_), 0);
  int id = 0;
  size_t size = 0;
  ASSERT_EQ(ra_folder_item_info(repos, b, tricky, "ProfileJob", &id, &size, err_, sizeof err_), 0);
  EXPECT_EQ(size, 4u);
  char* content = nullptr;
  // The content is handed over to the caller, who releases it with free(). Its length comes back
  // in size, which is why the string below is built from both.
  ASSERT_EQ(ra_object_read(repos, (std::string("A/B/") + tricky).c_str(), "ProfileJob", &content,
                           &size, err_, sizeof err_), 0);
  EXPECT_EQ(std::string(content, size), "body");
  free(content);
  /* A replaced object keeps its id. */
  ASSERT_EQ(ra_object_create(repos, (std::string("A/B/") + tricky).c_str(), "ProfileJob",
                             "new body", 8, err_, sizeof err_), 0) << err_;
  int same = 0;
  // The size going from 4 to 8 shows that the content was really replaced, while the equal id
  // shows that the item was not deleted and added anew.
  ASSERT_EQ(ra_folder_item_info(repos, b, tricky, "ProfileJob", &same, &size, err_, sizeof err_), 0);
  EXPECT_EQ(same, id);
  EXPECT_EQ(size, 8u);

  ra_data_access* access = nullptr;
  ra_cursor* cursor = nullptr;
  ASSERT_EQ(ra_repos_data_access(repos, &access, err_, sizeof err_), 0);
  // Stepping the cursor gives 1 for a row and 0 at the end. The object was written twice but is
  // listed once; column 1 holds its name and column 8 the id of its folder.
  ASSERT_EQ(ra_profile_jobs(access, &cursor, err_, sizeof err_), 0);
  ASSERT_EQ(ra_cursor_next(cursor, err_, sizeof err_), 1);
  EXPECT_STREQ(ra_cursor_text(cursor, 1), tricky);
  EXPECT_EQ(ra_cursor_int(cursor, 8), b);
  EXPECT_EQ(ra_cursor_next(cursor, err_, sizeof err_), 0);
  // The cursor was made from the data access, and that from the repository, so they are released
  // in the reverse order.
  ra_cursor_release(cursor);
  ra_data_access_release(access);

  ASSERT_EQ(ra_object_delete(repos, (std::string("A/B/") + tricky).c_str(), "ProfileJob", err_,
                             sizeof err_), 0);
  ra_repos_release(repos);
}

// Writes and reads back contents that a text-based copy would spoil: bytes with NULs inside, an
// empty text and a null pointer with and without a size.
TEST_F(Repo, ObjectsKeepEveryByteAndNoContentIsAnEmptyObject) {
  ASSERT_EQ(ra_admin_create_repos(admin_, "Main", 0, 1, "u", err_, sizeof err_), 0) << err_;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0) << err_;
  // Six bytes with NULs at positions 1 and 4: code that measured them with strlen would keep just
  // the "a".
  const char bytes[] = {'a', '\0', 'b', '\xff', '\0', 'c'};
  struct {
    const char* name;
    const void* content;
    size_t size;
    // The expected bytes. For the binary case it is built with an explicit length, because a
    // string made from the pointer alone would end at the first NUL.
    std::string stored;
  } cases[] = {
      {"binary", bytes, sizeof bytes, std::string(bytes, sizeof bytes)},
      {"empty", "", 0, ""},
      {"none", nullptr, 0, ""},
      {"none with a size", nullptr, 16, ""}, /* nothing is read from no content */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ra_object_create(repos, c.name, "ProfileJob", c.content, c.size, err_, sizeof err_), 0) << err_;
    char* content = nullptr;
    // 99 is no expected length, so a read that left size untouched would fail the comparison
    // instead of passing as an empty object.
    size_t size = 99;
    ASSERT_EQ(ra_object_read(repos, c.name, "ProfileJob", &content, &size, err_, sizeof err_), 0) << err_;
    EXPECT_EQ(std::string(content, size), c.stored);
    // The byte after the content must be a NUL that size does not count. For an empty object this
    // reads content[0], so the read has to return a real buffer there, not a null pointer.
    EXPECT_EQ(content[size], '\0');
    free(content);
  }
  ra_repos_release(repos);
}

// A profile job is found by its full path and its type; two jobs and one object of another type
// are set up to tell the near misses apart.
TEST_F(Repo, ProfileJobsByObjectPath) {
  ASSERT_EQ(ra_admin_create_repos(admin_, "Main", 0, 1, "u", err_, sizeof err_), 0) << err_;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0) << err_;
  int a = 0;
  ASSERT_EQ(ra_folder_add(repos, 0, "A", &a, err_, sizeof err_), 0);
  ASSERT_EQ(ra_object_create(repos, "A/job", "ProfileJob", "x", 1, err_, sizeof err_), 0) << err_;
  ASSERT_EQ(ra_object_create(repos, "A/other", "Other", "x", 1, err_, sizeof err_), 0) << err_;
  ASSERT_EQ(ra_object_create(repos, "top", "ProfileJob", "x", 1, err_, sizeof err_), 0) << err_;
  int id = 0, top = 0;
  EXPECT_EQ(ra_profile_job_find(repos, "A/job", &id, err_, sizeof err_), 0) << err_;
  EXPECT_EQ(ra_profile_job_find(repos, "top", &top, err_, sizeof err_), 0) << err_;
  EXPECT_NE(id, top);
  // In turn: an object of the wrong type, an unknown name, an unknown folder, a name that exists
  // in A but not at the root, and a path that treats an object as a folder. All give 1, and the
  // text repeats the path asked for.
  for (const char* missing : {"A/other", "A/none", "B/job", "job", "A/job/x"}) {
    EXPECT_EQ(ra_profile_job_find(repos, missing, &id, err_, sizeof err_), 1) << missing;
    EXPECT_EQ(std::string(err_), std::string("the repository has no profile job ") + missing);
  }
  ra_repos_release(repos);
}

TEST_F(Repo, ConnectionTextsAreEmptyUntilSet) {
  ASSERT_EQ(ra_admin_create_repos(admin_, "Main", 1, 1, "u", err_, sizeof err_), 0) << err_;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0) << err_;
  // The buffers start with "x" so that an empty result proves the call wrote them.
  char conn[64] = "x", schema[64] = "x", prefix[64] = "x";
  ASSERT_EQ(ra_repos_connection(repos, conn, sizeof conn, schema, sizeof schema, prefix,
                                sizeof prefix, err_, sizeof err_), 0) << err_;
  EXPECT_STREQ(conn, "");
  EXPECT_STREQ(schema, "");
  EXPECT_STREQ(prefix, "");
  ASSERT_EQ(ra_repos_set_connection(repos, "DSN=a;UID='b'", "S", "P_", err_, sizeof err_), 0)
      << err_;
  // A second call replaces all three values: the schema "S" from the call before is gone, and the
  // null schema reads back as an empty text below.
  ASSERT_EQ(ra_repos_set_connection(repos, "DSN=main", nullptr, "REP_", err_, sizeof err_), 0)
      << err_;
  /* A password stays in the data source's DSN file, never in the
  ** registration, nor in the text of the refusal. */
  for (const char* secret : {"DRIVER={PostgreSQL ANSI};Database=m;Username=u;Password=s3cret",
                             "DSN=main;PWD=s3cret"}) {
    // Both spellings, Password= and PWD=, are refused with -1. Nothing of the refused call is
    // stored: the connection read after reopening is still "DSN=main".
    EXPECT_EQ(ra_repos_set_connection(repos, secret, "S", "", err_, sizeof err_), -1) << secret;
    EXPECT_NE(strstr(err_, "keep: write it into the data source's DSN file"), nullptr) << err_;
    EXPECT_EQ(strstr(err_, "s3cret"), nullptr) << err_;
  }
  EXPECT_EQ(ra_admin_create_monitor_data_source(admin_, "Secret", "DSN=main;PWD=s3cret", "", 4000, err_, sizeof err_),
            -1);
  EXPECT_NE(strstr(err_, "does not keep"), nullptr) << err_;
  ra_repos* none = nullptr;
  // The refused creation must leave no registration behind, so opening that name fails.
  EXPECT_NE(ra_admin_open(admin_, "Secret", &none, err_, sizeof err_), 0);
  // The handle is released and the repository opened again, so the values checked next come from
  // what was stored and not from the state of the old handle.
  ra_repos_release(repos);
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0) << err_;
  ASSERT_EQ(ra_repos_connection(repos, conn, sizeof conn, schema, sizeof schema, prefix,
                                sizeof prefix, err_, sizeof err_), 0) << err_;
  EXPECT_STREQ(conn, "DSN=main");
  EXPECT_STREQ(schema, "");
  EXPECT_STREQ(prefix, "REP_");
  // "DSN=main" needs 9 bytes with its NUL and this buffer has 4. The call must fail and leave an
  // empty text, since a cut one such as "DSN" could be taken for the real value.
  char small[4];
  EXPECT_EQ(ra_repos_connection(repos, small, sizeof small, schema, sizeof schema, prefix,
                                sizeof prefix, err_, sizeof err_), -1);
  EXPECT_STREQ(err_, "repository connection text is too long");
  EXPECT_STREQ(small, "");
  ra_repos_release(repos);
}

// Runs a table of calls that must fail and checks that each returns nonzero and writes a text. A
// new failure is covered by adding a row.
TEST_F(Repo, EveryFailureSaysWhy) {
  ASSERT_EQ(ra_admin_create_repos(admin_, "Main", 0, 1, "u", err_, sizeof err_), 0);
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Main", &repos, err_, sizeof err_), 0);
  ra_repos* other = nullptr;
  struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so a case reaches the
    // admin, the open repository and the error buffer through its parameters alone.
    int (*call)(ra_admin*, ra_repos*, char*, size_t);
  } cases[] = {
      {"no directory", [](ra_admin*, ra_repos*, char* e, size_t n) {
         ra_admin* a = nullptr;
         return ra_admin_create("/nonexistent/dir", &a, e, n);
       }},
      {"unknown repository", [](ra_admin* a, ra_repos*, char* e, size_t n) {
         ra_repos* r = nullptr;
         return ra_admin_open(a, "Absent", &r, e, n);
       }},
      {"name with a separator", [](ra_admin* a, ra_repos*, char* e, size_t n) {
         ra_repos* r = nullptr;
         // With a separator allowed, "../Main" could name a file outside the admin's directory, so
         // it is refused as a name.
         return ra_admin_open(a, "../Main", &r, e, n);
       }},
      {"existing repository", [](ra_admin* a, ra_repos*, char* e, size_t n) {
         // "Main" was created at the start of the test, so this second creation meets an existing
         // repository.
         return ra_admin_create_repos(a, "Main", 0, 1, "u", e, n);
       }},
      {"unknown folder", [](ra_admin*, ra_repos* r, char* e, size_t n) {
         // Creating an object does not create the folders in its path; "Nowhere" would have to be
         // added first.
         return ra_object_create(r, "Nowhere/x", "ProfileJob", "", 0, e, n);
       }},
      {"missing object", [](ra_admin*, ra_repos* r, char* e, size_t n) {
         char* c = nullptr;
         size_t s = 0;
         return ra_object_read(r, "x", "ProfileJob", &c, &s, e, n);
       }},
      {"deleting a missing object", [](ra_admin*, ra_repos* r, char* e, size_t n) {
         return ra_object_delete(r, "x", "ProfileJob", e, n);
       }},
      {"folder with '/'", [](ra_admin*, ra_repos* r, char* e, size_t n) {
         // '/' divides the parts of a path, so a folder called "a/b" could not be told from a
         // folder b inside a.
         return ra_folder_add(r, 0, "a/b", nullptr, e, n);
       }},
      {"item info of nothing", [](ra_admin*, ra_repos* r, char* e, size_t n) {
         return ra_folder_item_info(r, 0, "x", "ProfileJob", nullptr, nullptr, e, n);
       }},
  };
  for (const auto& c : cases) {
    // Cleared before each call; otherwise the text of the previous case would satisfy the check
    // for a reason.
    err_[0] = '\0';
    EXPECT_NE(c.call(admin_, repos, err_, sizeof err_), 0) << c.name;
    EXPECT_NE(err_[0], '\0') << c.name;
  }
  /* a file that is no repository */
  FILE* f = fopen((dir_ + "/Junk.vqrepo").c_str(), "w");
  fputs("not a database", f);
  fclose(f);
  err_[0] = '\0';
  EXPECT_NE(ra_admin_open(admin_, "Junk", &other, err_, sizeof err_), 0);
  EXPECT_NE(err_[0], '\0');
  ra_repos_release(repos);
}

TEST(FileCache, ServesTheMirrorOnly) {
  vqtest::TempDir tmp("vqfc");
  std::string dir = tmp.path();
  std::filesystem::create_directories(dir + "/mirror/h/p");
  FILE* f = fopen((dir + "/mirror/h/p/f.djf").c_str(), "w");
  fclose(f);
  f = fopen((dir + "/secret").c_str(), "w");
  fclose(f);
  // An empty directory name gives no cache at all.
  EXPECT_EQ(fc_acquire(""), nullptr);
  fc_cache* cache = fc_acquire((dir + "/mirror").c_str());
  ASSERT_NE(cache, nullptr);
  char path[4096], err[256];
  struct {
    const char* location;
    // FC_NOT_FOUND is for a well-formed location whose file the mirror lacks. FC_FAILED is for a
    // location refused as such: dot or empty parts, a host without a path, a directory, a scheme
    // other than http or https, or none. The scheme is matched without regard to case.
    int kind;
  } cases[] = {
      {"https://h/p/f.djf", FC_OK},        {"HTTP://h/p/f.djf", FC_OK},
      {"https://h/p/none.djf", FC_NOT_FOUND}, {"https://other/f.djf", FC_NOT_FOUND},
      {"https://h/../secret", FC_FAILED},  {"https://../secret", FC_FAILED},
      {"https://h//p/f.djf", FC_FAILED},   {"https://h/p/./f.djf", FC_FAILED},
      {"https://h", FC_FAILED},            {"https://h/p", FC_FAILED},
      {"ftp://h/p/f.djf", FC_FAILED},      {"h/p/f.djf", FC_FAILED},
  };
  for (const auto& c : cases) {
    err[0] = '\0';
    EXPECT_EQ(fc_fetch(cache, c.location, nullptr, path, sizeof path, err, sizeof err), c.kind)
        << c.location;
    // A success must give the full path of the mirrored file, and any other outcome must leave a
    // text in err, which was cleared before the call.
    if (c.kind == FC_OK)
      EXPECT_EQ(std::string(path), dir + "/mirror/h/p/f.djf");
    else
      EXPECT_NE(err[0], '\0') << c.location;
  }
  fc_release(cache);
}

}  // namespace

namespace {

/* The tables a monitoring repository file holds besides repoadmin's. */
const char* const k_monitor_tables[] = {
    "INFO",   "UCURID", "BIGSTR", "MFLD",  "FLDSET", "FIFSME", "RULE",   "RUFIME", "RULSET",
    "RURSME", "CUSTM",  "CMFLD",  "RUCMME", "CMFMAP", "JTBLME", "MJOB",   "JBRUME", "RULEVT",
    "EVENT",  "EXSRC",  "EXEC",   "TRIG",  "ROWLOG", "EXPROP", "DIMENS", "RPTGRP", "RGMEMB", "THRESH", "EXRES", "HGMETA",
    "HSMMAP", "HCMMAP"};

/* Counts the rows of a query on a file through the SQLite C library. */
std::string first_text(const std::string& path, const char* sql) {
  // Opened read-only and without the create flag, so a missing file is reported and not made. The
  // close below is unconditional because SQLite can hand back a handle even when the open fails.
  sqlite3* db = nullptr;
  std::string out = "<none>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      out = sqlite3_column_text(stmt, 0) ? (const char*)sqlite3_column_text(stmt, 0) : "<null>";
    // Must come before the close: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// Records what a creation reports and can stop it: go is the answer given to start.
struct Progress final : RepositoryStatusCallback {
  bool go = true;
  int starts = 0;
  std::vector<std::string> texts;
  // The comma operator counts the call first and then returns go, so refused attempts are counted
  // too.
  bool start() override { return starts++, go; }
  void progress(const char* text) override { texts.push_back(text); }
};

// Checks a new monitoring file from both sides: its tables and first rows by direct SQL, then the
// same facts through the by-name open.
TEST_F(Repo, MonitoringFilesHoldEveryTableAndTheirFirstRows) {
  ASSERT_EQ(ra_admin_create_monitor(admin_, "Mon", 4000, err_, sizeof err_), 0) << err_;
  std::string path = dir_ + "/Mon.vqrepo";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask leaves the permission bits: the file must be readable and writable by its owner and
  // closed to everyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const char* table : k_monitor_tables) {
    std::string sql = std::string("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='") + table + "'";
    EXPECT_EQ(first_text(path, sql.c_str()), "1") << table;
  }
  EXPECT_EQ(first_text(path, "SELECT I_VERS FROM INFO WHERE I_TYPE='VQREPOSITORY'"), "8");
  EXPECT_EQ(first_text(path, "SELECT count(*) FROM EVENT WHERE EV_ISDEF=1 AND EV_DESC <> ''"), "11");
  EXPECT_EQ(first_text(path, "SELECT EV_DESC FROM EVENT WHERE EV_CODE='EMAIL'"), "Send an e-mail");
  /* the by-name open sees a "File" repository with INFO's UUID */
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Mon", &repos, err_, sizeof err_), 0) << err_;
  int is_db = 1, version = 0;
  char uuid[64];
  ASSERT_EQ(ra_repos_storage(repos, &is_db, &version, err_, sizeof err_), 0);
  EXPECT_EQ(is_db, 0);
  EXPECT_EQ(version, 8);
  ASSERT_EQ(ra_repos_uuid(repos, uuid, sizeof uuid, err_, sizeof err_), 0);
  // The handle's UUID must be the one stored in INFO, and 36 is the length of a UUID in text form:
  // 32 hex digits and 4 hyphens.
  EXPECT_EQ(uuid, first_text(path, "SELECT I_UUID FROM INFO"));
  EXPECT_EQ(strlen(uuid), 36u);
  EXPECT_EQ(ra_repos_max_text(repos), 4000);
  ra_repos_release(repos);
  /* a second creation at the same path fails and leaves the file alone */
  EXPECT_EQ(ra_admin_create_monitor(admin_, "Mon", 100, err_, sizeof err_), -1);
  EXPECT_NE(std::string(err_).find(path), std::string::npos) << err_;
  EXPECT_EQ(first_text(path, "SELECT max_text FROM repository"), "4000");
}

/* An older file lacks an index of the current form: an upgrade through a
** read-only connection fails and changes nothing, one through a writing
** connection adds it and drops the index it replaced, and one more finds
** nothing to do. */
TEST_F(Repo, AnOlderMonitoringFileGetsTheMissingIndexesUnlessItIsReadOnly) {
  ASSERT_EQ(ra_admin_create_monitor(admin_, "Mon", 4000, err_, sizeof err_), 0) << err_;
  std::string path = dir_ + "/Mon.vqrepo";
  // Leaves out the indexes SQLite makes by itself, whose names begin with "sqlite". The number is
  // taken before the file is altered, so the test needs no fixed count: with N indexes at first,
  // dropping two and adding one leaves N-1, and the upgrade adds two and drops one, which gives N
  // again.
  const char* count = "SELECT count(*) FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite%'";
  std::string current = first_text(path, count);
  {
    SqlwDatabase* db = openSqliteFile(path.c_str(), SQLW_OPEN_READWRITE, 1000, nullptr);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->execute("DROP INDEX JBRUME_TASK_RULE; DROP INDEX MJOB_CODE; CREATE INDEX JBRUME_TASK ON "
                            "JBRUME (JB_ID)"))
        << db->lastError();
    db->close();
  }
  // Joins those of the three names that exist, in name order, into one text, so one comparison
  // shows both which indexes are present and which are gone.
  const char* upgraded =
      "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE name IN"
      " ('JBRUME_TASK', 'JBRUME_TASK_RULE', 'MJOB_CODE') ORDER BY name)";
  SqlwDatabase* db = openSqliteFile(path.c_str(), SQLW_OPEN_READONLY, 1000, nullptr);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(raUpgradeMonitorFile(db, err_, sizeof err_), -1);
  EXPECT_NE(std::string(err_), "");
  db->close();
  EXPECT_EQ(first_text(path, upgraded), "JBRUME_TASK");
  db = openSqliteFile(path.c_str(), SQLW_OPEN_READWRITE, 1000, nullptr);
  ASSERT_NE(db, nullptr);
  // The result is 1 when the file was changed, 0 when it was already current and -1 on failure, so
  // the second call on the same connection must give 0.
  EXPECT_EQ(raUpgradeMonitorFile(db, err_, sizeof err_), 1) << err_;
  EXPECT_EQ(raUpgradeMonitorFile(db, err_, sizeof err_), 0) << err_;
  db->close();
  EXPECT_EQ(first_text(path, upgraded), "JBRUME_TASK_RULE,MJOB_CODE");
  EXPECT_EQ(first_text(path, count), current);
}

/* The monitoring tables made in a data source (a SQLite file, or with
** VQ_TEST_POSTGRESQL a database of the tests' PostgreSQL server) and
** registered, opened through the administration object and resolved by
** name; a second creation writes nothing and registers nothing. */
TEST_F(Repo, MonitoringTablesAreMadeInADataSourceAndOpenedThroughIt) {
  DacTestDatabases dbs(dir_);
  std::string why;
  ASSERT_TRUE(dbs.make("ds", "", &why)) << why;
  DacConnection* c = dacConnect("ds", &why);
  ASSERT_NE(c, nullptr) << why;
  ASSERT_TRUE(DacTestDatabases::run(c, DacTestDatabases::onPostgres() ? "CREATE SCHEMA \"MON\"" : "ATTACH ':memory:' AS X",
                                    &why))
      << why;
  if (!DacTestDatabases::onPostgres()) {
    /* SQLite reaches a schema through a file of its own. */
    c->release();
    // The Attach entry ties the schema name MON to mon.db. The connection held so far was made
    // before that entry, so it is released first and a new one is taken afterwards.
    ASSERT_TRUE(dbs.make("ds", "Attach = MON:" + dir_ + "/mon.db\n", &why)) << why;
    c = dacConnect("ds", &why);
    ASSERT_NE(c, nullptr) << why;
  }
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH", dir_.c_str(), nullptr, 0);
  // "MON.P_" is a schema and a table prefix joined by a dot: the table INFO becomes "MON"."P_INFO"
  // in the queries below.
  ASSERT_EQ(ra_admin_create_monitor_data_source(admin_, "OnDs", "ds", "MON.P_", 200, err_, sizeof err_), 0) << err_;
  // Returns the first value of the first row, or the connection's last error when there is none,
  // so a failed comparison prints the cause. The result set is released before the next query.
  auto one = [&](const char* sql) {
    DacResultSet* r = c->openResultSet(VqbString(sql));
    std::string out = r != nullptr && r->next() == DAC_ROW ? r->getValue(0).asString().str() : c->getLastError().str();
    if (r != nullptr) r->release();
    return out;
  };
  EXPECT_EQ(one("SELECT I_VERS FROM \"MON\".\"P_INFO\" WHERE I_TYPE='VQREPOSITORY'"), "8");
  EXPECT_EQ(one("SELECT count(*) FROM \"MON\".\"P_EVENT\" WHERE EV_ISDEF=1 AND EV_DESC <> ''"), "11");
  EXPECT_EQ(one("SELECT count(*) FROM \"MON\".\"P_DIMENS\""), "7");
  EXPECT_EQ(ra_data_source_max_text("ds", "MON.P_"), 200);
  RepositoryAdmin* registry = createRepositoryRegistry(dir_.c_str());
  ASSERT_NE(registry, nullptr);
  VqbString location, qualifier;
  // Preset to the opposite of the expected answer, so the check below fails if the call does not
  // write it.
  bool isFile = true;
  ASSERT_TRUE(registry->resolveRepository(VqbString("OnDs"), location, qualifier, isFile))
      << registry->getLastError().c_str();
  EXPECT_EQ(location, VqbString("ds"));
  EXPECT_EQ(qualifier, VqbString("MON.P_"));
  EXPECT_FALSE(isFile);
  registry->release();
  RepositoryAdmin* admin = createRepositoryAdmin(1, nullptr);
  RepositoryObject* object = admin->openDataSourceRepository(location, qualifier, nullptr, nullptr);
  ASSERT_NE(object, nullptr) << admin->getLastError().c_str();
  EXPECT_NE(object->getConnection(), nullptr);
  EXPECT_EQ(object->getMaxTextLength(), 200);
  EXPECT_TRUE(object->getResourceManager()->hasBuiltInRows()) << object->getResourceManager()->getLastError().c_str();
  // The object was opened through admin and is released before it.
  object->release();
  // The error must carry the driver's SQLSTATE, which tells why the connection failed, but not the
  // password from the connection text.
  EXPECT_EQ(admin->openDataSourceRepository(VqbString("DSN=nosuch;PWD=hidden"), qualifier, nullptr, nullptr), nullptr);
  EXPECT_NE(admin->getLastError().str().find("SQLSTATE"), std::string::npos) << admin->getLastError().c_str();
  EXPECT_EQ(admin->getLastError().str().find("hidden"), std::string::npos) << admin->getLastError().c_str();
  admin->release();
  /* Tables that exist refuse a second creation, which then writes nothing. */
  EXPECT_EQ(ra_admin_create_monitor_data_source(admin_, "Again", "ds", "MON.P_", 200, err_, sizeof err_), -1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Again.vqrepo"));
  // Still 7: a second run of the first inserts would have left 14 rows or an error.
  EXPECT_EQ(one("SELECT count(*) FROM \"MON\".\"P_DIMENS\""), "7");
  c->release();
  // Unset here so that tests run later in the same process do not see this test's directory.
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH");
  vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
}

TEST_F(Repo, AdministrationObjectsOpenAndCreateFileRepositories) {
  std::string path = dir_ + "/objects.vqrepo";
  // Modes 0 and 1 give an object that creates or opens; 2 gives null. With no object to ask, the
  // reason comes from getRepositoryAdminError. The configuration text must consist of "name =
  // value" lines, so "not a line" is refused as well.
  EXPECT_EQ(createRepositoryAdmin(2, nullptr), nullptr);
  EXPECT_FALSE(getRepositoryAdminError().isEmpty());
  EXPECT_EQ(createRepositoryAdmin(0, "not a line"), nullptr);
  EXPECT_NE(getRepositoryAdminError().str().find("configuration"), std::string::npos);

  // The 250 set here is written into the new file and read back below through another object that
  // has no such option.
  RepositoryAdmin* creator = createRepositoryAdmin(0, "REPOSITORY/MAX_TEXT = 250\n");
  ASSERT_NE(creator, nullptr);
  Progress progress;
  progress.go = false;
  creator->setStatusCallback(&progress);
  EXPECT_FALSE(creator->createFileRepository(VqbString(path.c_str())));
  EXPECT_FALSE(std::filesystem::exists(path)); /* refused before anything was written */
  progress.go = true;
  ASSERT_TRUE(creator->createFileRepository(VqbString(path.c_str()))) << creator->getLastError().c_str();
  // One start for the refused attempt and one for the successful one. The texts match the table
  // list in number, so the refused attempt reported no table, and a table added to the creation
  // must also be added to k_monitor_tables.
  EXPECT_EQ(progress.starts, 2);
  EXPECT_EQ(progress.texts.size(), sizeof k_monitor_tables / sizeof *k_monitor_tables);
  creator->release();

  RepositoryAdmin* opener = createRepositoryAdmin(1, nullptr);
  ASSERT_NE(opener, nullptr);
  // An object made with mode 1 opens repositories but refuses to create them.
  EXPECT_FALSE(opener->createFileRepository(VqbString((dir_ + "/other.vqrepo").c_str())));
  RepositoryObject* object = opener->openFileRepository(VqbString(path.c_str()), nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getMaxTextLength(), 250);
  EXPECT_NE(object->getResourceManager(), nullptr);
  object->release();
  /* the open by path does not judge the file: the longest text is 4000 */
  object = opener->openFileRepository(VqbString((dir_ + "/missing.vqrepo").c_str()), nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getMaxTextLength(), 4000);
  object->release();
  /* a repository file of the by-name creation has no such column: 4000 */
  ASSERT_EQ(ra_admin_create_repos(admin_, "Old", 0, 1, "u", err_, sizeof err_), 0) << err_;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/Old.vqrepo").c_str(), &db), SQLITE_OK);
  // Rebuilds the repository table with kind, version and uuid alone, so the max_text column is
  // missing and ra_file_max_text has to fall back to its default.
  sqlite3_exec(db, "CREATE TABLE r2(kind, version, uuid); INSERT INTO r2 SELECT kind, version, uuid FROM repository;"
               " DROP TABLE repository; ALTER TABLE r2 RENAME TO repository;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(ra_file_max_text((dir_ + "/Old.vqrepo").c_str()), 4000);
  opener->release();
}

// Resolves a file repository and a data source repository by name, then names that must be
// refused, and last the choice of the registry's directory.
TEST_F(Repo, RegistryResolvesRegisteredRepositoriesByName) {
  ASSERT_EQ(ra_admin_create_monitor(admin_, "Mon", 4000, err_, sizeof err_), 0) << err_;
  ASSERT_EQ(ra_admin_create_repos(admin_, "Db", 1, 8, "u", err_, sizeof err_), 0) << err_;
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Db", &repos, err_, sizeof err_), 0) << err_;
  // Schema and prefix are stored apart and resolved as one qualifier: "S" and "P_" become "S.P_".
  // A file repository has an empty qualifier, and its location is the path of its file.
  ASSERT_EQ(ra_repos_set_connection(repos, "DSN=mon", "S", "P_", err_, sizeof err_), 0) << err_;
  ra_repos_release(repos);

  RepositoryAdmin* registry = createRepositoryRegistry(dir_.c_str());
  ASSERT_NE(registry, nullptr) << getRepositoryAdminError().c_str();
  VqbString location, qualifier;
  bool isFile = false;
  ASSERT_TRUE(registry->resolveRepository(VqbString("Mon"), location, qualifier, isFile));
  EXPECT_EQ(location.str(), dir_ + "/Mon.vqrepo");
  EXPECT_EQ(qualifier, VqbString(""));
  EXPECT_TRUE(isFile);
  ASSERT_TRUE(registry->resolveRepository(VqbString("Db"), location, qualifier, isFile));
  EXPECT_EQ(location, VqbString("DSN=mon"));
  EXPECT_EQ(qualifier, VqbString("S.P_"));
  EXPECT_FALSE(isFile);
  // The name "Mon\0x" is built with its length of 5: cut at the NUL it would be "Mon", which
  // exists, so it must be compared whole. "Nobody" stays last because the check after the loop
  // reads the error of the final call.
  for (const std::string& name : {std::string("a/b"), std::string(".."), std::string("Mon\0x", 5),
                                  std::string(""), std::string("Nobody")}) {
    EXPECT_FALSE(registry->resolveRepository(VqbString(name), location, qualifier, isFile)) << name;
    // Before the first refused name, location still holds "DSN=mon"; a failure must reset it so
    // that a caller cannot go on with the previous answer.
    EXPECT_TRUE(location.isNull());
    EXPECT_NE(registry->getLastError().str().find(dir_), std::string::npos) << registry->getLastError().c_str();
  }
  EXPECT_NE(registry->getLastError().str().find("Nobody"), std::string::npos);
  registry->release();

  /* an administration object of a configuration resolves nothing */
  RepositoryAdmin* opener = createRepositoryAdmin(1, nullptr);
  // The name "Mon" is registered, so the refusal comes from the kind of object and not from the
  // name.
  EXPECT_FALSE(opener->resolveRepository(VqbString("Mon"), location, qualifier, isFile));
  opener->release();
  EXPECT_EQ(createRepositoryRegistry((dir_ + "/none").c_str()), nullptr);
  EXPECT_NE(getRepositoryAdminError().str().find("none"), std::string::npos);
  /* no directory given: BASE/REPOS_SYS_PATH */
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH", dir_.c_str(), nullptr, 0), 0);
  // An empty directory name makes the registry take the option set just above, and "Mon" is then
  // found as before.
  registry = createRepositoryRegistry("");
  ASSERT_NE(registry, nullptr);
  EXPECT_TRUE(registry->resolveRepository(VqbString("Mon"), location, qualifier, isFile));
  registry->release();
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH");
}

}  // namespace

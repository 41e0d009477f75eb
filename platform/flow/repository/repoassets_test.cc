/*
** Tests of the repository resources: the default repository and a
** repository's connection texts, the job references of every scheme with
** their failures and the relative flag, the recorded lineage calls, and the
** process's file-access cache manager.
*/
#include "repoassets.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "repoadmin.h"
#include "repoadmin_internal.h"
#include "tempdir_testing.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up in the tests
// as a difference in content.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Keeps the permission bits together with setuid, setgid and sticky, and drops the file type, so a
// private plain file gives 0600. A path that stat cannot reach gives 0, which no test here
// expects.
mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

/* A test directory with a repository directory "repos", a work directory
** "temp" and a mirror "mirror"; the process options point at the first
** two and are cleared afterwards. */
class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    for (const char* sub : {"repos", "temp", "mirror"})
      std::filesystem::create_directory(dir_ + "/" + sub);
    set("BASE/REPOS_SYS_PATH", (dir_ + "/repos").c_str());
    set("BASE/TEMP", (dir_ + "/temp").c_str());
    // The administration handle works on the same directory that BASE/REPOS_SYS_PATH names, so
    // what the tests make through admin_ is what the manager and the URI resolver find.
    ASSERT_EQ(ra_admin_create((dir_ + "/repos").c_str(), &admin_, err_, sizeof err_), 0) << err_;
  }
  // The options belong to the process and not to the fixture, so a value left behind would reach
  // the tests that run later. The keys are cleared whether or not the test set them.
  void TearDown() override {
    for (const char* key : {"BASE/REPOS_SYS_PATH", "BASE/TEMP", "BASE/DEFAULT_REPOSITORY",
                            "BASE/FILE_CACHE_MIRROR"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    ra_admin_release(admin_);
  }
  // An ASSERT in a helper such as this one leaves only the helper: the failure is recorded, but
  // the calling test goes on with its next line.
  void set(const char* key, const char* value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value, nullptr, 0), 0);
  }
  /* Makes repository name with a folder "Jobs/Daily". */
  void make_repository(const char* name) {
    ASSERT_EQ(ra_admin_create_repos(admin_, name, 1, 1, "u", err_, sizeof err_), 0) << err_;
    ra_repos* repos = nullptr;
    ASSERT_EQ(ra_admin_open(admin_, name, &repos, err_, sizeof err_), 0) << err_;
    int jobs = 0;
    // Parent 0 puts the folder at the top level. The id handed back in jobs is then the parent of
    // "Daily", so the order of the two calls matters.
    ASSERT_EQ(ra_folder_add(repos, 0, "Jobs", &jobs, err_, sizeof err_), 0) << err_;
    ASSERT_EQ(ra_folder_add(repos, jobs, "Daily", nullptr, err_, sizeof err_), 0) << err_;
    ra_repos_release(repos);
  }
  // The name carries the folder path, such as "Jobs/Daily/load". A second call with the same name
  // stores new content for the item, which the test of the private copies relies on.
  void put_item(const char* repository, const char* name, const char* type,
                const std::string& content) {
    ra_repos* repos = nullptr;
    ASSERT_EQ(ra_admin_open(admin_, repository, &repos, err_, sizeof err_), 0) << err_;
    ASSERT_EQ(ra_object_create(repos, name, type, content.data(), content.size(), err_,
                               sizeof err_), 0) << err_;
    ra_repos_release(repos);
  }
  struct Answer {
    bool ok;
    std::string file, error;
    bool relative;
  };
  // Both texts start as "unchanged", so a test can tell an output that was left alone from one
  // that was set to empty. The flag starts as false, so an expected true proves that the function
  // wrote it, on failures too.
  Answer resolve(const std::string& text, const char* repository = nullptr) {
    VqbString file("unchanged"), error("unchanged");
    bool relative = false;
    bool ok = generateFilenameFromURIandRepository(nullptr, text.c_str(), repository, &file,
                                                   &relative, &error);
    return {ok, file.c_str(), error.c_str(), relative};
  }

  // Declared first and so destroyed last: the directory still exists while TearDown releases the
  // handle that works in it.
  vqtest::TempDir tmp_{"vqassets"};
  std::string dir_;
  ra_admin* admin_ = nullptr;
  char err_[512] = "";
};

TEST_F(Assets, DefaultRepositoryAndRepositoriesByName) {
  RepositoryConfigurationManager* manager = getRepositoryConfigurationManager();
  ASSERT_NE(manager, nullptr);
  VqbString name("before");
  // With no option set the call fails, leaves its reason in getLastError and does not touch the
  // output, which still holds "before".
  EXPECT_FALSE(manager->getDefaultRepositoryName(&name));
  EXPECT_STREQ(manager->getLastError().c_str(), "no default repository is configured");
  EXPECT_STREQ(name.c_str(), "before");
  set("BASE/DEFAULT_REPOSITORY", "Main");
  // No repository "Main" exists yet at this point, so the name comes from the option alone and is
  // not checked against the repository directory.
  ASSERT_TRUE(manager->getDefaultRepositoryName(&name));
  EXPECT_STREQ(name.c_str(), "Main");

  make_repository("Main");
  make_repository("Plain");
  // "Old" never gets connection texts; its row in the table below expects empty strings and not a
  // failed open.
  make_repository("Old");
  /* The texts set by the administration program, with a schema... */
  std::string command = std::string(VQ_REPOADM_PROGRAM) + " " + dir_ +
                        "/repos connection Main 'DSN=repo;UID=dq' DQ REP_";
  // The single quotes in the command keep the shell from ending it at the semicolon inside the
  // connection text. The program runs as a process of its own, so the manager can see its texts
  // only through what it stored in the repository.
  ASSERT_EQ(system(command.c_str()), 0);
  /* ...and without one. */
  ra_repos* repos = nullptr;
  ASSERT_EQ(ra_admin_open(admin_, "Plain", &repos, err_, sizeof err_), 0) << err_;
  ASSERT_EQ(ra_repos_set_connection(repos, "DSN=plain", "", "P_", err_, sizeof err_), 0) << err_;
  ra_repos_release(repos);

  // The full prefix is the schema, a dot and the prefix, as "DQ" and "REP_" give "DQ.REP_". With
  // an empty schema the dot goes too, so "Plain" gives just "P_".
  struct {
    const char* name;
    const char* connection;
    const char* full;
    const char* schema;
    const char* prefix;
  } cases[] = {
      {"Main", "DSN=repo;UID=dq", "DQ.REP_", "DQ", "REP_"},
      {"Plain", "DSN=plain", "P_", "", "P_"},
      {"Old", "", "", "", ""},
  };
  for (const auto& c : cases) {
    RepositoryConfiguration* r = manager->getRepository(c.name);
    ASSERT_NE(r, nullptr) << c.name << ": " << manager->getLastError().c_str();
    EXPECT_STREQ(r->getName().c_str(), c.name);
    EXPECT_STREQ(r->getConnection().c_str(), c.connection);
    EXPECT_STREQ(r->getFullTablePrefix().c_str(), c.full);
    EXPECT_STREQ(r->getSchema().c_str(), c.schema);
    EXPECT_STREQ(r->getPrefix().c_str(), c.prefix);
    // Each configuration handed out by getRepository belongs to the caller, who releases it apart
    // from the manager.
    r->release();
  }
  // A well-formed name without a repository fails at opening. Only part of the message is
  // compared, since more text may stand around it.
  EXPECT_EQ(manager->getRepository("Missing"), nullptr);
  EXPECT_NE(std::string(manager->getLastError().c_str()).find("repository 'Missing' cannot be opened"),
            std::string::npos) << manager->getLastError().c_str();
  // The path leads out of the repository directory and back into it, so the name is refused for
  // its form, with another error than a missing repository gets.
  EXPECT_EQ(manager->getRepository("../repos/Main"), nullptr);
  EXPECT_STREQ(manager->getLastError().c_str(), "invalid repository name");
  // The same manager opened "Main" a moment ago, so this shows that the directory option is read
  // at each call and not kept from the first one.
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH");
  EXPECT_EQ(manager->getRepository("Main"), nullptr);
  EXPECT_STREQ(manager->getLastError().c_str(), "no repository directory is configured");
  manager->release();
}

TEST_F(Assets, FileAndPlainNames) {
  std::string job = dir_ + "/j.xml";
  struct {
    std::string text;
    bool ok;
    std::string file, error;
    bool relative;
  } cases[] = {
      {"file:" + job, true, job, "", false},
      {"FILE://" + job, true, job, "", false},
      {"file://localhost" + job, true, job, "", false},
      {"file:sub/j.xml", true, "sub/j.xml", "", true},
      {"file://elsewhere/j.xml", false, "unchanged", "file URI names another host: elsewhere",
       true},
      {"file:", false, "unchanged", "file URI names no file", true},
      /* Plain names: false with an empty error, for the callers to use as
      ** they are. */
      {"sub/j.xml", false, "unchanged", "", true},
      {job, false, "unchanged", "", false},
      {"", false, "unchanged", "", true},
      {"ftp://h/j.xml", false, "unchanged", "", true},
  };
  for (const auto& c : cases) {
    Answer a = resolve(c.text);
    // A false result alone does not mean an error: callers must look at the error text too, which
    // is empty for a plain name and filled for a bad file URI.
    EXPECT_EQ(a.ok, c.ok) << c.text;
    EXPECT_EQ(a.file, c.file) << c.text;
    EXPECT_EQ(a.error, c.error) << c.text;
    EXPECT_EQ(a.relative, c.relative) << c.text;
  }
  /* The output may be the text itself, and the flag may be left out. */
  VqbString path(("file:" + job).c_str());
  VqbString error;
  // The input pointer points into the very string that receives the result, so the function must
  // be done with the text before it assigns the output.
  ASSERT_TRUE(generateFilenameFromURIandRepository(nullptr, path.c_str(), nullptr, &path, nullptr,
                                                   &error));
  EXPECT_EQ(std::string(path.c_str()), job);
}

// A workflow job found in a repository is copied to a file under BASE/TEMP, and the caller gets
// that file's path. The test follows one item through a first copy, a changed item and a copy with
// loosened permissions, then goes through the failures.
TEST_F(Assets, RepositoryItemsAreWrittenPrivately) {
  make_repository("Main");
  make_repository("Other");
  set("BASE/DEFAULT_REPOSITORY", "Main");
  put_item("Main", "Jobs/Daily/load", "WorkflowJob", "<job>one</job>");
  put_item("Other", "Jobs/load", "WorkflowJob", "<job>other</job>");
  put_item("Main", "Jobs/profile", "ProfileJob", "<profile/>");

  Answer a = resolve("repos:Jobs/Daily/load");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.error, "");
  EXPECT_FALSE(a.relative);
  EXPECT_EQ(std::filesystem::path(a.file).parent_path(), std::filesystem::path(dir_ + "/temp"));
  // rfind with start position 0 can match only at the beginning, so this checks that the file name
  // starts with "wfjob_".
  EXPECT_EQ(std::filesystem::path(a.file).filename().string().rfind("wfjob_", 0), 0u) << a.file;
  EXPECT_EQ(read_file(a.file), "<job>one</job>");
  EXPECT_EQ(mode_of(a.file), 0600u);

  /* A changed item is written again; a copy that others could read is
  ** replaced by a private one. */
  put_item("Main", "Jobs/Daily/load", "WorkflowJob", "<job>two</job>");
  // An empty repository name counts as none given, so the default "Main" is used, and the leading
  // slash makes no difference to the item found.
  Answer b = resolve("repos:/Jobs/Daily/load", "");
  ASSERT_TRUE(b.ok) << b.error;
  // The same item gets the same file name again, so a caller still holding the path from the first
  // call now reads the new content.
  EXPECT_EQ(b.file, a.file);
  EXPECT_EQ(read_file(b.file), "<job>two</job>");
  // The item's content stays as it was here, so the wider mode alone must be enough to have the
  // copy replaced.
  ASSERT_EQ(chmod(b.file.c_str(), 0644), 0);
  ASSERT_TRUE(resolve("repos:Jobs/Daily/load").ok);
  EXPECT_EQ(mode_of(b.file), 0600u);
  EXPECT_EQ(read_file(b.file), "<job>two</job>");

  /* The repository given wins over the default one. */
  Answer c = resolve("repos:Jobs/load", "Other");
  // "Main" holds no item "Jobs/load", so success can only come from the repository named in the
  // call.
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(read_file(c.file), "<job>other</job>");

  // An item of another type, such as the profile job, gets the same text as one that does not
  // exist, and so does an item in an unknown folder. A path ending in a slash names a folder only
  // and is refused as naming no item.
  struct {
    std::string text;
    const char* repository;
    std::string error;
  } failures[] = {
      {"repos:Jobs/Daily/none", nullptr, "repository 'Main' holds no workflow job Jobs/Daily/none"},
      {"repos:Jobs/profile", nullptr, "repository 'Main' holds no workflow job Jobs/profile"},
      {"repos:Nowhere/load", nullptr, "repository 'Main' holds no workflow job Nowhere/load"},
      {"repos:Jobs/", nullptr, "repository URI names no item"},
      {"repos:Jobs/load", "../Other", "invalid repository name"},
  };
  for (const auto& f : failures) {
    Answer r = resolve(f.text, f.repository);
    EXPECT_FALSE(r.ok) << f.text;
    EXPECT_EQ(r.error, f.error) << f.text;
    EXPECT_EQ(r.file, "unchanged") << f.text;
    EXPECT_TRUE(r.relative) << f.text;
  }
  // The order of the two steps matters: BASE/TEMP goes first, while the default repository is
  // still set, so that its own error shows. After the second step both are gone and the repository
  // error is the one reported.
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/TEMP");
  EXPECT_EQ(resolve("repos:Jobs/Daily/load").error, "BASE/TEMP is not set");
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY");
  EXPECT_EQ(resolve("repos:Jobs/Daily/load").error, "no default repository is configured");
}

TEST_F(Assets, ContentRepositoryJobsComeFromTheFileCache) {
  // BASE/FILE_CACHE_MIRROR is not set yet, so there is no place to take the job from and the call
  // fails with a text of its own.
  Answer none = resolve("https://h/j.xml");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "content repository jobs cannot be fetched on this system");
  EXPECT_TRUE(none.relative);

  std::filesystem::create_directory(dir_ + "/mirror/h");
  std::ofstream(dir_ + "/mirror/h/j.xml") << "<job/>";
  set("BASE/FILE_CACHE_MIRROR", (dir_ + "/mirror").c_str());
  // The scheme plays no part in the location, so both forms lead to the same mirror file. That
  // file's own path is returned, not a copy in the work directory.
  for (const char* text : {"https://h/j.xml", "http://h/j.xml"}) {
    Answer a = resolve(text);
    ASSERT_TRUE(a.ok) << text << ": " << a.error;
    EXPECT_EQ(a.file, dir_ + "/mirror/h/j.xml");
    EXPECT_FALSE(a.relative);
  }
  Answer missing = resolve("https://h/k.xml");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "No such file or directory");
  // Followed literally, this would end at mirror/mirror/h/j.xml, which does not exist, yet the
  // error is not the missing-file text of the case before: the ".." itself is refused.
  Answer outside = resolve("https://h/../mirror/h/j.xml");
  EXPECT_FALSE(outside.ok);
  EXPECT_EQ(outside.error, "invalid location");
}

// The service and the resource manager are fetched separately but write to one list, in the order
// of the calls. That is why calls on the manager, the factory and the service all appear in the
// text that the service writes.
TEST(Lineage, CallsAreRecordedAndWrittenAsTheAnalysis) {
  LineageAnalysisService* service = getLineageAnalysisService();
  LineageResourceManager* manager = getLineageResourceManager();
  ASSERT_NE(service, nullptr);
  ASSERT_NE(manager, nullptr);
  LineageContext* context = service->createContext();
  LineageObjectFactory* factory = service->getObjectFactory();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(factory, nullptr);
  EXPECT_TRUE(manager->addFile("/data/in.csv", factory, context));
  EXPECT_TRUE(manager->addProfile(factory, context, "p1", "p3", "p2"));
  EXPECT_TRUE(manager->addRule(factory, context, "r1", "r3", "r2", "r4"));
  // The null last argument is recorded as an empty text, which gives "t4,)" in the list.
  EXPECT_TRUE(manager->addTable(factory, context, "t1", "t2", "t3", "t4", nullptr));
  EXPECT_TRUE(manager->addData(factory, context, "d1", "d2"));
  EXPECT_TRUE(manager->addMonitor(factory, context, "m1", "m2", "m3", "m4"));
  EXPECT_TRUE(manager->addZmsJob(factory, context, "z1", "z2", "z3", "z4", "z5"));
  EXPECT_TRUE(manager->addOrvaneFile(factory, context, "o1", "o2", "o3", "o4", "o5"));
  // Finding nothing is the expected answer here, and the call is recorded all the same.
  EXPECT_EQ(manager->findResource(factory, "ProcessJob", "/jobs/daily.xml"), nullptr);
  VqbString first, second;
  // The split is at the last slash, which belongs to neither part. Only the input is recorded, not
  // the two results.
  ASSERT_TRUE(manager->splitPath("/jobs/daily.xml", &first, &second));
  EXPECT_STREQ(first.c_str(), "/jobs");
  EXPECT_STREQ(second.c_str(), "daily.xml");
  LineageObject* object = factory->createObject(first.c_str(), second.c_str(), "/jobs/daily.xml");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(service->analyze(object, context));
  VqbString text;
  ASSERT_TRUE(service->writeAnalysis(&text));
  // Objects are written by their role, as "factory" or "context", which keeps the text the same
  // from run to run. The lines are joined by newlines with none at the end, and writeAnalysis does
  // not list itself.
  EXPECT_STREQ(text.c_str(),
               "createContext()\n"
               "getObjectFactory()\n"
               "addFile(/data/in.csv,factory,context)\n"
               "addProfile(factory,context,p1,p3,p2)\n"
               "addRule(factory,context,r1,r3,r2,r4)\n"
               "addTable(factory,context,t1,t2,t3,t4,)\n"
               "addData(factory,context,d1,d2)\n"
               "addMonitor(factory,context,m1,m2,m3,m4)\n"
               "addZmsJob(factory,context,z1,z2,z3,z4,z5)\n"
               "addOrvaneFile(factory,context,o1,o2,o3,o4,o5)\n"
               "findResource(factory,ProcessJob,/jobs/daily.xml)\n"
               "splitPath(/jobs/daily.xml)\n"
               "createObject(/jobs,daily.xml,/jobs/daily.xml)\n"
               "analyze(object,context)");
  // The object, the context, the manager and the service are each released by the caller; the
  // factory obtained from the service is not.
  object->release();
  context->release();
  manager->release();
  service->release();

  /* A new service starts a new list. */
  service = getLineageAnalysisService();
  ASSERT_NE(service, nullptr);
  // Null arguments make the call fail, but it is still recorded, with "null" in place of each
  // object.
  EXPECT_FALSE(service->analyze(nullptr, nullptr));
  // The string still holds the long list from above; the result replaces it and is not appended.
  ASSERT_TRUE(service->writeAnalysis(&text));
  EXPECT_STREQ(text.c_str(), "analyze(null,null)");
  service->release();

  // The first flag makes the service absent and the second the resource manager. Each is tried
  // alone to show that one can be had without the other.
  repoassetsTestSetLineageAbsent(true, false);
  EXPECT_EQ(getLineageAnalysisService(), nullptr);
  manager = getLineageResourceManager();
  EXPECT_NE(manager, nullptr);
  manager->release();
  repoassetsTestSetLineageAbsent(false, true);
  EXPECT_EQ(getLineageResourceManager(), nullptr);
  service = getLineageAnalysisService();
  EXPECT_NE(service, nullptr);
  service->release();
  // The flags outlive this test, so both are put back for whatever runs after it.
  repoassetsTestSetLineageAbsent(false, false);
}

/* A host manager that knows one path and counts its releases. */
class CountingManager final : public FileAccessCacheManager {
 public:
  // The counter lives with the test and not in the object, because release deletes the object and
  // the count must still be readable afterwards. The counter must therefore outlive the manager.
  explicit CountingManager(int* releases) : releases_(releases) {}
  int getText(void*, const char* path, VqbString* text, VqbString* error) override {
    return answer(path, error, [&] { *text = "cached text"; });
  }
  int getFlag(void*, const char* path, unsigned char* flag, VqbString* error) override {
    return answer(path, error, [&] { *flag = 1; });
  }
  int getDate(void*, const char* path, VqbDate* date, VqbString* error) override {
    return answer(path, error, [&] { date->assign(45000.5); });
  }
  bool isAvailable() override { return true; }
  // The object deletes itself, so it has to be made with new and must not be used after this call.
  void release() override {
    ++*releases_;
    delete this;
  }
  void flush() override {}

 private:
  // The one lookup behind the three getters: deliver fills the output only for "/known", with code
  // 0 and an empty error. Other paths give code 1 and the text "unknown" and leave the output
  // alone.
  template <typename F>
  int answer(const char* path, VqbString* error, F deliver) {
    if (std::string(path) == "/known") {
      deliver();
      *error = "";
      return 0;
    }
    *error = "unknown";
    return 1;
  }
  int* releases_;
};

TEST(FileAccessCache, TheProcessKeepsOneManager) {
  // The slots follow the order text, flag, date, for the codes as for the errors.
  int codes[3];
  VqbString text, errors[3];
  unsigned char flag = 0;
  VqbDate date;
  // False means that no manager is set. This first check needs every earlier user of the process's
  // manager to have cleared it.
  EXPECT_FALSE(repoassetsTestFileCacheLookups("/known", codes, &text, &flag, &date, errors));

  int first_releases = 0, second_releases = 0;
  // The process takes over the manager it is given. Setting the second one releases the first
  // exactly once, and the second stays unreleased while it is in use.
  EXPECT_EQ(setFileCacheManager(new CountingManager(&first_releases)), 0);
  EXPECT_EQ(setFileCacheManager(new CountingManager(&second_releases)), 0);
  EXPECT_EQ(first_releases, 1);
  EXPECT_EQ(second_releases, 0);

  ASSERT_TRUE(repoassetsTestFileCacheLookups("/known", codes, &text, &flag, &date, errors));
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[2], 0);
  EXPECT_STREQ(text.c_str(), "cached text");
  EXPECT_EQ(flag, 1);
  // The result is true even though the path is unknown: it tells only that a manager was asked,
  // and the outcome of each lookup is in its code.
  ASSERT_TRUE(repoassetsTestFileCacheLookups("/other", codes, &text, &flag, &date, errors));
  EXPECT_EQ(codes[0], 1);
  EXPECT_STREQ(errors[2].c_str(), "unknown");

  // Null clears the manager and releases the one in place. This has to happen before the test
  // ends, because that manager writes to a local counter.
  EXPECT_EQ(setFileCacheManager(nullptr), 0);
  EXPECT_EQ(second_releases, 1);
  EXPECT_FALSE(repoassetsTestFileCacheLookups("/known", codes, &text, &flag, &date, errors));
}


/* The resource manager of a new repository: its built-in rows, its
** filters, its rule results and its execution results. The repository is
** a file, or with VQ_TEST_POSTGRESQL the tables of a data source on the
** tests' PostgreSQL server, reached through its connection. */
class Resources : public ::testing::Test {
 protected:
  // Both ways end with a manager over a newly made repository, so the tests need not know which
  // one they run on. On the server the tables are made before the connection is opened, and path_
  // then names no file.
  void SetUp() override {
    dir_ = tmp_.path();
    path_ = dir_ + "/r.vqrepo";
    char err[512] = "";
    dbs_ = std::make_unique<DacTestDatabases>(dir_);
    if (DacTestDatabases::onPostgres()) {
      std::string why;
      ASSERT_TRUE(dbs_->make("res", "", &why)) << why;
      ASSERT_EQ(ra_create_monitor_data_source("res", "", "uuid-1", err, sizeof err), 0) << err;
      connection_ = dacConnect("res", &why);
      ASSERT_NE(connection_, nullptr) << why;
      manager_ = createDataSourceResourceManager(connection_, VqbString(""), VqbString(""));
      return;
    }
    ASSERT_EQ(ra_create_monitor_file(path_.c_str(), 100, "uuid-1", nullptr, nullptr, err, sizeof err), 0) << err;
    manager_ = createRepositoryResourceManager(VqbString(path_.c_str()));
  }
  // Runs even when an ASSERT stopped SetUp halfway, hence the null checks. The manager goes first
  // because it was made on the connection, and the databases go last, when nothing uses them.
  void TearDown() override {
    if (manager_ != nullptr) manager_->release();
    if (connection_ != nullptr) connection_->release();
    dbs_.reset();
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
  }
  /* Statements separated by ';' run on the repository's database. */
  void sql(const char* text) {
    // The server connection takes one statement at a time, so the text is cut at each semicolon,
    // without regard to quotes: no literal passed here may contain one. Pieces of blanks only,
    // such as "; ;" leaves, are skipped.
    if (connection_ != nullptr) {
      std::string all = text, why;
      size_t at = 0;
      while (at < all.size()) {
        size_t end = all.find(';', at);
        if (end == std::string::npos) end = all.size();
        std::string one = all.substr(at, end - at);
        at = end + 1;
        if (one.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_TRUE(DacTestDatabases::run(connection_, one, &why)) << one << ": " << why;
      }
      return;
    }
    // A second, short connection to the same file beside the manager's; sqlite3_exec runs all the
    // statements by itself.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // EXPECT and not ASSERT, so that the message is freed and the database closed after a failed
    // statement too.
    EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  /* Rows of a manager cursor, cells joined by "|" (NULL as "~"). */
  std::vector<std::string> rows(RepositoryCursor* cursor, int width = 100) {
    std::vector<std::string> out;
    EXPECT_NE(cursor, nullptr) << manager_->getLastError().c_str();
    if (cursor == nullptr) return out;
    int n = std::min(width, cursor->getColumnCount());
    while (cursor->next() == 1) {
      std::string row;
      for (int i = 0; i < n; i++) {
        VqbDatavar v = cursor->getValue(i);
        // Keeps NULL apart from an empty text: the built-in dashboard's "1|Default||7" has an
        // empty third cell, where NULL would read "~".
        row += (i ? "|" : "") + (v.isNull() ? std::string("~") : v.asString().str());
      }
      out.push_back(row);
    }
    cursor->release();
    return out;
  }
  vqtest::TempDir tmp_{"vqresources"};
  std::string dir_, path_;
  std::unique_ptr<DacTestDatabases> dbs_;
  // Null when the repository is a file; sql() chooses its way by this.
  DacConnection* connection_ = nullptr;
  RepositoryResourceManager* manager_ = nullptr;
};

TEST_F(Resources, ANewRepositoryHasItsBuiltInRows) {
  using V = std::vector<std::string>;
  // Id -1 asks for every id, and an empty name sets no name filter.
  EXPECT_EQ(rows(manager_->listDimensions(-1, VqbString("")), 2),
            (V{"1|General", "2|Accuracy", "3|Consistency", "4|Structure", "5|Integrity", "6|Validity", "7|Completeness"}));
  RepositoryCursor* t = manager_->listThresholds(1, VqbString(""));
  ASSERT_NE(t, nullptr);
  // Nine columns describe the threshold itself, followed by seven level slots of four columns
  // each: name, low, high and value, 37 in all. Slot k starts at column 9 + 4 * k, so "Fair" (k =
  // 1) has its name in 13, its bounds in 14 and 15 and its value in 16.
  ASSERT_EQ(t->getColumnCount(), 9 + 4 * 7);
  ASSERT_EQ(t->next(), 1);
  EXPECT_EQ(t->getValue(1).asString().str(), "Default");
  const char* names[] = {"Poor", "Fair", "Good"};
  const double lows[] = {0.1, 50.1, 80.1}, highs[] = {50, 80, 100.1};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(t->getValue(9 + 4 * k).asString().str(), names[k]);
    EXPECT_DOUBLE_EQ(t->getValue(10 + 4 * k).toReal(), lows[k]);
    EXPECT_DOUBLE_EQ(t->getValue(11 + 4 * k).toReal(), highs[k]);
    EXPECT_EQ(t->getValue(12 + 4 * k).toInt(), k + 1);
  }
  // The default threshold fills three slots, so the fourth, starting at column 21, is NULL.
  EXPECT_TRUE(t->getValue(9 + 4 * 3).isNull());
  EXPECT_EQ(t->next(), 0);
  t->release();
  V dash = rows(manager_->listDashboards(-1, VqbString("")), 6);
  EXPECT_EQ(dash, V{"1|Default||7|24|1"});
  EXPECT_EQ(rows(manager_->listMembers(-1, 1)),
            (V{"1|1|1|1", "2|1|1|1", "3|1|1|1", "4|1|1|1", "5|1|1|1", "6|1|1|1", "7|1|1|1"}));
  EXPECT_EQ(rows(manager_->listKinds()), (V{"Dimension|7", "Dashboard|1", "Threshold|1"}));
  EXPECT_TRUE(manager_->hasBuiltInRows());
  /* the dashboard's date lies a year after its creation */
  RepositoryCursor* d = manager_->listDashboards(1, VqbString(""));
  ASSERT_EQ(d->next(), 1);
  // The difference is in days; the tolerance of 0.001 is about 86 seconds.
  EXPECT_NEAR(d->getValue(6).toReal() - d->getValue(8).toReal(), 365.0, 1e-3);
  d->release();
}

TEST_F(Resources, NameFiltersIgnoreCaseAndMatchLiterally) {
  using V = std::vector<std::string>;
  EXPECT_EQ(rows(manager_->listDimensions(-1, VqbString("accuracy")), 2), V{"2|Accuracy"});
  // Both filters must hold: "Accuracy" has id 2, so id 3 with that name finds nothing.
  EXPECT_EQ(rows(manager_->listDimensions(3, VqbString("accuracy")), 2), V{});
  // A percent sign is a character to match and not a wildcard, and the quotes in the next case
  // stay part of the name instead of ending the SQL literal.
  EXPECT_EQ(rows(manager_->listDimensions(-1, VqbString("%")), 2), V{});
  EXPECT_EQ(rows(manager_->listDimensions(-1, VqbString("' OR ''='")), 2), V{});
  EXPECT_EQ(rows(manager_->listThresholds(-1, VqbString("DEFAULT")), 2), V{"1|Default"});
  // Id 0 is an ordinary id that no row has; only -1 lifts the filter.
  EXPECT_EQ(rows(manager_->listDashboards(0, VqbString("")), 2), V{});
}

TEST_F(Resources, RuleResultsComeFromTheDashboardsExecutionsBetweenTheDates) {
  // Executions 1, 2 and 3 lie in group 1 at dates 10, 11 and 12. Execution 4 lies in group 2 at
  // 11.5, inside the dates but outside the dashboard asked for.
  sql("INSERT INTO \"RULE\"(RU_ID, RU_DESC, RU_COMM, RU_DISP) VALUES (1, 'r1', 'c', 'd'), (2, 'r2', 'c', 'd');"
      "INSERT INTO \"MJOB\"(JB_ID, JB_DESC, JB_CODE, JB_COMM, JB_DISP) VALUES (1, 't', 'T', 'tc', 'td');"
      "INSERT INTO \"JBRUME\"(RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) VALUES (1, 1, 2, 1, 0.5), (2, 1, 3, 1, 2.0);"
      "INSERT INTO \"RPTGRP\"(GRP_ID, GRP_NAME) VALUES (2, 'Other');"
      "INSERT INTO \"EXEC\"(EX_ID, JB_ID, EX_DATE, GRP_ID, EX_NROWS) VALUES (1, 1, 10.0, 1, 5), (2, 1, 11.0, 1, 6),"
      " (3, 1, 12.0, 1, 7), (4, 1, 11.5, 2, 8);"
      "INSERT INTO \"TRIG\"(EX_ID, RU_ID, TR_CNT) VALUES (1, 1, 1), (2, 2, 2), (2, 1, 3), (3, 1, 4), (4, 1, 5);");
  // The lower date is excluded and the upper one included: execution 1 at 10.0 drops out, while
  // execution 3 at 12.0 stays.
  RepositoryCursor* c = manager_->listRuleResults(1, 10.0, 12.0);
  ASSERT_NE(c, nullptr) << manager_->getLastError().c_str();
  EXPECT_EQ(c->getColumnCount(), 16);
  // Execution 2 gives two rows, rule 1 before rule 2 although rule 2 was inserted first. The first
  // row reads: 6 rows, count 3, dimension 2, weight 0.5, threshold 1, then the rule, the job, the
  // execution and its date.
  EXPECT_EQ(rows(c), (std::vector<std::string>{"6|3|2|0.5|1|1|r1|c|d|1|t|tc|td|T|2|11",
                                               "6|2|3|2|1|2|r2|c|d|1|t|tc|td|T|2|11",
                                               "7|4|2|0.5|1|1|r1|c|d|1|t|tc|td|T|3|12"}));
  // Reversed dates give a cursor without rows, not a failure.
  EXPECT_EQ(rows(manager_->listRuleResults(1, 12.0, 10.0)), std::vector<std::string>{});
}

TEST_F(Resources, ExecutionResultsRoundTrip) {
  using V = std::vector<std::string>;
  EXPECT_TRUE(manager_->writeExecutionResult(7, 2, VqbString("key"), VqbString("one"), 1));
  // The two numbers and the key together identify a result, so this write replaces "one" by "two"
  // instead of adding a row.
  EXPECT_TRUE(manager_->writeExecutionResult(7, 2, VqbString("key"), VqbString("two"), 0));
  EXPECT_TRUE(manager_->writeExecutionResult(7, 3, VqbString("k'\""), VqbString("x"), 0));
  EXPECT_TRUE(manager_->writeExecutionResult(8, 2, VqbString("key"), VqbString("y"), 0));
  EXPECT_EQ(rows(manager_->listExecutionResults(7, -1)), (V{"7|2|key|two|0", "7|3|k'\"|x|0"}));
  EXPECT_EQ(rows(manager_->listExecutionResults(7, 3)), V{"7|3|k'\"|x|0"});
  EXPECT_EQ(rows(manager_->listAllExecutionResults()).size(), 3u);
  EXPECT_TRUE(manager_->removeExecutionResult(7, 2, VqbString("key")));
  // The row went with the call before, and removing nothing counts as a failure with an error
  // text.
  EXPECT_FALSE(manager_->removeExecutionResult(7, 2, VqbString("key")));
  EXPECT_FALSE(manager_->getLastError().isEmpty());
  EXPECT_EQ(rows(manager_->listExecutionResults(7, -1)), V{"7|3|k'\"|x|0"});
}

TEST_F(Resources, CreatesTakeTheNextIdAndUpdatesKeepIt) {
  using V = std::vector<std::string>;
  VqbString user("ann"), uuid("u-1"), empty("");
  int dim = 0, dash = 0, thr = 0;
  ASSERT_TRUE(manager_->createDimension(VqbString("Timeliness"), VqbString("late rows"), user, uuid, 3, &dim))
      << manager_->getLastError().c_str();
  // The built-in dimensions take ids 1 to 7, so the next is 8. Dashboards and thresholds are
  // counted on their own, and each had only id 1 before.
  EXPECT_EQ(dim, 8);
  ASSERT_TRUE(manager_->createDashboard(VqbString("Weekly"), empty, 4, 12, 1, 100.5, user, uuid, 0, &dash));
  EXPECT_EQ(dash, 2);
  VqbString names[] = {VqbString("Low"), VqbString("High")};
  double lows[] = {0.1, 50.0}, highs[] = {50.0, 100.1};
  int values[] = {1, 2};
  ASSERT_TRUE(manager_->createThreshold(VqbString("Two"), empty, user, uuid, 0, 2, names, lows, highs, values, &thr));
  EXPECT_EQ(thr, 2);
  EXPECT_EQ(rows(manager_->listDimensions(dim, empty), 4), V{"8|Timeliness|late rows|u-1"});
  EXPECT_EQ(rows(manager_->listDashboards(dash, empty), 8), V{"2|Weekly||4|12|1|100.5|u-1"});
  RepositoryCursor* t = manager_->listThresholds(thr, empty);
  ASSERT_EQ(t->next(), 1);
  // Column 13 is the name of the second level slot (9 + 4), 15 its high bound, and 17 the name of
  // the third slot, which was never filled.
  EXPECT_EQ(t->getValue(13).asString().str(), "High");
  EXPECT_DOUBLE_EQ(t->getValue(15).toReal(), 100.1);
  EXPECT_TRUE(t->getValue(17).isNull());
  EXPECT_EQ(t->getValue(6).asString().str(), "ann");
  t->release();

  ASSERT_TRUE(manager_->createMember(dash, dim, thr, 0.5));
  EXPECT_FALSE(manager_->createMember(dash, dim, thr, 0.5)); /* a dimension is a member once */
  EXPECT_FALSE(manager_->createMember(dash, 99, thr, 0.5));  /* no such dimension */
  EXPECT_FALSE(manager_->getLastError().isEmpty());
  EXPECT_EQ(rows(manager_->listMembers(-1, dash)), V{"8|2|2|0.5"});

  ASSERT_TRUE(manager_->updateDimension(dim, VqbString("Freshness"), empty, VqbString("bob"), 3));
  ASSERT_TRUE(manager_->updateDashboard(dash, VqbString("Monthly"), empty, 30, 24, 2, 7.0, user, 0));
  names[0] = VqbString("Only");
  // The level count drops from two to one. Only the first entry of each array counts now, although
  // the arrays still hold two.
  ASSERT_TRUE(manager_->updateThreshold(thr, VqbString("One"), empty, user, 0, 1, names, lows, highs, values));
  EXPECT_EQ(rows(manager_->listDimensions(dim, empty), 2), V{"8|Freshness"});
  EXPECT_EQ(rows(manager_->listDashboards(dash, empty), 7), V{"2|Monthly||30|24|2|7"});
  EXPECT_EQ(rows(manager_->listThresholds(thr, empty), 2), V{"2|One"});
  t = manager_->listThresholds(thr, empty);
  ASSERT_EQ(t->next(), 1);
  EXPECT_EQ(t->getValue(9).asString().str(), "Only");
  EXPECT_TRUE(t->getValue(13).isNull()); /* the second slot is emptied */
  t->release();
  // An update of an id that does not exist fails instead of adding a row.
  EXPECT_FALSE(manager_->updateDimension(77, VqbString("x"), empty, user, 0));
  EXPECT_FALSE(manager_->getLastError().isEmpty());
}

TEST_F(Resources, LevelListsKeepSevenSlots) {
  VqbString names[8];
  // Eight entries, so that a count of 8 still stays inside the arrays when it is passed on. The
  // same array serves as lows and highs, as only the count matters here.
  double bounds[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  VqbString empty("");
  int id = -1;
  EXPECT_TRUE(manager_->createThreshold(VqbString("none"), empty, empty, empty, 0, 0, names, bounds, bounds, values, &id));
  EXPECT_TRUE(manager_->createThreshold(VqbString("seven"), empty, empty, empty, 0, 7, names, bounds, bounds, values, &id));
  // The built-in threshold has id 1 and "none" took 2, so a threshold without levels is a full row
  // like the others.
  EXPECT_EQ(id, 3);
  id = -1;
  // Eight levels are refused as a whole, not cut to seven, and the id output keeps the -1 it was
  // given.
  EXPECT_FALSE(manager_->createThreshold(VqbString("eight"), empty, empty, empty, 0, 8, names, bounds, bounds, values, &id));
  EXPECT_EQ(id, -1);
  EXPECT_NE(manager_->getLastError().str().find("at most 7"), std::string::npos);
  EXPECT_FALSE(manager_->updateThreshold(1, VqbString("x"), empty, empty, 0, 8, names, bounds, bounds, values));
}

TEST_F(Resources, DeletesTakeTheirMembersAndKeepTheBuiltInRows) {
  using V = std::vector<std::string>;
  VqbString empty("");
  struct {
    const char* kind;
    std::function<bool(int, int)> remove;
  } kinds[] = {
      {"dashboard", [&](int id, int refuse) { return manager_->deleteDashboard(id, refuse, 0); }},
      {"dimension", [&](int id, int refuse) { return manager_->deleteDimension(id, refuse, 0); }},
      {"threshold", [&](int id, int refuse) { return manager_->deleteThreshold(id, refuse, 0); }},
  };
  for (auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    // Id 1 is kept in all three tables even when the call does not ask to refuse rows in use.
    EXPECT_FALSE(k.remove(1, 0));
    EXPECT_NE(manager_->getLastError().str().find("built-in"), std::string::npos);
    // Deleting an id that does not exist succeeds, unlike an update of one.
    EXPECT_TRUE(k.remove(99, 1)); /* names nothing */
  }
  EXPECT_EQ(rows(manager_->listKinds()), (V{"Dimension|7", "Dashboard|1", "Threshold|1"}));

  /* dimension 2 is a member of dashboard 1 and used by a task */
  sql("INSERT INTO \"JBRUME\"(RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) VALUES (1, 1, 3, 1, 1.0)");
  // Membership in dashboard 1 is enough for the refusal: the task row just inserted names
  // dimension 3, which the next delete tries.
  EXPECT_FALSE(manager_->deleteDimension(2, 1, 0));
  EXPECT_NE(manager_->getLastError().str().find("still used"), std::string::npos);
  EXPECT_FALSE(manager_->deleteDimension(3, 1, 0));
  // With the second argument 0 the delete goes through and takes the membership along, which
  // leaves six of the seven members in dashboard 1.
  ASSERT_TRUE(manager_->deleteDimension(2, 0, 0));
  EXPECT_EQ(rows(manager_->listDimensions(2, empty)), V{});
  EXPECT_EQ(rows(manager_->listMembers(2, 1)), V{});
  EXPECT_EQ(rows(manager_->listMembers(-1, 1)).size(), 6u);

  int dash = 0, thr = 0;
  VqbString names[1] = {VqbString("x")};
  double b[1] = {0};
  int v[1] = {1};
  ASSERT_TRUE(manager_->createThreshold(VqbString("t"), empty, empty, empty, 0, 1, names, b, b, v, &thr));
  ASSERT_TRUE(manager_->createDashboard(VqbString("d"), empty, 1, 1, thr, 0.0, empty, empty, 0, &dash));
  ASSERT_TRUE(manager_->createMember(dash, 4, thr, 1.0));
  ASSERT_TRUE(manager_->createMember(1, 5, 1, 1.0) == false); /* dimension 5 is already in dashboard 1 */
  EXPECT_FALSE(manager_->deleteThreshold(thr, 1, 0)); /* the dashboard uses it */
  // Without the refusal the members that use the threshold go with it. The dashboard stays, as the
  // member added to it next shows.
  ASSERT_TRUE(manager_->deleteThreshold(thr, 0, 0));
  EXPECT_EQ(rows(manager_->listMembers(-1, dash)), V{});
  ASSERT_TRUE(manager_->createMember(dash, 4, 1, 1.0));
  ASSERT_TRUE(manager_->deleteMember(dash, 4));
  ASSERT_TRUE(manager_->createMember(dash, 5, 1, 1.0));
  // The dashboard still has a member, yet the refusing form succeeds: its own members do not count
  // as use and are deleted with it.
  ASSERT_TRUE(manager_->deleteDashboard(dash, 1, 0));
  EXPECT_EQ(rows(manager_->listDashboards(dash, empty)), V{});
  EXPECT_EQ(rows(manager_->listMembers(-1, dash)), V{});
  EXPECT_TRUE(manager_->checkTables());
}

TEST_F(Resources, AFileWithoutTheTablesFailsWithAText) {
  // Making a manager for a missing file gives an object all the same; the failure shows in each
  // later call, with its text in getLastError.
  RepositoryResourceManager* other = createRepositoryResourceManager(VqbString((dir_ + "/missing.vqrepo").c_str()));
  EXPECT_EQ(other->listDimensions(-1, VqbString("")), nullptr);
  EXPECT_FALSE(other->getLastError().isEmpty());
  EXPECT_FALSE(other->hasBuiltInRows());
  EXPECT_FALSE(other->checkTables());
  int id = -1;
  EXPECT_FALSE(other->createDimension(VqbString("x"), VqbString(""), VqbString(""), VqbString(""), 0, &id));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(other->getLastError().isEmpty());
  other->release();
  // This table holds the dashboards, so the built-in one disappears while the tables stay in
  // place. One missing built-in row is enough for the check to fail.
  sql("DELETE FROM \"RPTGRP\" WHERE GRP_ID = 1");
  EXPECT_FALSE(manager_->hasBuiltInRows());
  EXPECT_FALSE(manager_->getLastError().isEmpty());
}

}  // namespace

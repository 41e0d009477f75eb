/* Tests of the session and the exports: connects and their failures, the
** open flags through a recording opener, the lazy service objects, close,
** and the string exports with a key file made for the test. */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "mon_admin_fixture_test.h"
#include "sysstr.h"
#include "tempdir_testing.h"

namespace {

// Fixture with one unconnected session per test. The session is held as its implementation class,
// which is what createDmonSession makes, so tests can also reach setters that the public interface
// lacks.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    // Set before the session exists, so that a lookup of user configuration lands in the temporary
    // directory.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    session_ = static_cast<DmonSessionImpl*>(createDmonSession());
  }
  void TearDown() override {
    // close() deletes the session, so the pointer is dead afterwards and nothing else may free it.
    if (session_ != nullptr) session_->close();
    // The opener is one static for the whole process. A recorder left in place would make the next
    // test's connects fail.
    DmonSessionImpl::opener = MonitorRepository::open;
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE");
  }
  /* A repository file made through a session of its own. */
  std::string makeRepository(const std::string& path) {
    // A session takes one connect in its life, so the file is made by another one, leaving the
    // test's session free to open it.
    DmonSession* maker = createDmonSession();
    EXPECT_TRUE(maker->createSqliteFile(VqbString(path.c_str()), VqbString(""))) << maker->getLastError().c_str();
    maker->close();
    return path;
  }
  bool errorIs(int number) { return monErrorIs(session_, "Monitor Exec", number); }

  vqtest::TempDir tmp_{"vqmonsession"};
  std::string dir_;
  DmonSessionImpl* session_ = nullptr;
};

TEST_F(Session, AdminIsMadeOnceAndOnlyWhenConnected) {
  EXPECT_EQ(session_->getAdmin(), nullptr);
  EXPECT_TRUE(errorIs(504));
  EXPECT_EQ(session_->getView(), nullptr);
  EXPECT_TRUE(errorIs(504));
  // The two checks above left a 504 behind; clearing it shows that getExec sets its own.
  session_->setLastError(VqbString(""));
  EXPECT_EQ(session_->getExec(), nullptr);
  EXPECT_TRUE(errorIs(504));
  ASSERT_TRUE(session_->openSqliteFile(VqbString(makeRepository(dir_ + "/r.vqrepo").c_str())));
  DmonAdmin* admin = session_->getAdmin();
  ASSERT_NE(admin, nullptr);
  // The same pointer comes back because the session keeps what it made. The caller doesn't release
  // these objects; close() takes them down.
  EXPECT_EQ(session_->getAdmin(), admin);
  DmonView* view = session_->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(session_->getView(), view);
  DmonExec* exec = session_->getExec();
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(session_->getExec(), exec);
}

TEST_F(Session, SecondConnectIsRefusedAndTheFirstStaysOpen) {
  std::string path = makeRepository(dir_ + "/r.vqrepo");
  ASSERT_TRUE(session_->openSqliteFile(VqbString(path.c_str())));
  // The open repository is checked before the name is looked up, so the error is 503 whatever the
  // registry holds.
  EXPECT_FALSE(session_->connect(VqbString(dir_.c_str()), VqbString("r")));
  EXPECT_TRUE(errorIs(503));
  EXPECT_FALSE(session_->openSqliteFile(VqbString(path.c_str())));
  EXPECT_TRUE(errorIs(503));
  DmonAdmin* admin = session_->getAdmin();
  ASSERT_NE(admin, nullptr);
  DmonCursor* cursor = admin->listFieldSets();
  ASSERT_NE(cursor, nullptr) << "the first repository is still open";
  cursor->release();
}

TEST_F(Session, FailedConnectsLeaveTheSessionUnconnected) {
  std::filesystem::create_directory(dir_ + "/adir");
  std::ofstream(dir_ + "/text.txt") << "not a repository\n";
  for (const std::string& path : {dir_ + "/missing.vqrepo", dir_ + "/adir", dir_ + "/text.txt"}) {
    // Emptied before each path, so that a text found afterwards comes from this open and not from
    // the one before.
    session_->setLastError(VqbString(""));
    EXPECT_FALSE(session_->openSqliteFile(VqbString(path.c_str()))) << path;
    EXPECT_FALSE(session_->getLastError().isEmpty()) << path;
  }
  EXPECT_FALSE(session_->connectDataSource(VqbString("DSN"), VqbString("")));
  EXPECT_FALSE(session_->getLastError().isEmpty());
  EXPECT_EQ(session_->getView(), nullptr);
  EXPECT_TRUE(errorIs(504));
  /* names that are refused, and a directory that does not exist */
  makeRepository(dir_ + "/good.vqrepo");
  // The length of 5 keeps the zero byte inside the name; built from the literal alone, the string
  // would end after "go".
  for (const std::string& name : {std::string("a/b"), std::string(".."), std::string(300, 'n'), std::string("go\0od", 5),
                                  std::string("")}) {
    session_->setLastError(VqbString(""));
    EXPECT_FALSE(session_->connect(VqbString(dir_.c_str()), VqbString(name))) << name.size();
    EXPECT_FALSE(session_->getLastError().isEmpty());
  }
  EXPECT_FALSE(session_->connect(VqbString((dir_ + "/none").c_str()), VqbString("good")));
  // This name is well formed but not registered. The message has to give both the name and the
  // directory searched.
  EXPECT_FALSE(session_->connect(VqbString(dir_.c_str()), VqbString("unknown")));
  EXPECT_NE(session_->getLastError().str().find("unknown"), std::string::npos);
  EXPECT_NE(session_->getLastError().str().find(dir_), std::string::npos);
  /* and a later connect works: a File registration opens its own file */
  ASSERT_TRUE(session_->connect(VqbString(dir_.c_str()), VqbString("good"))) << session_->getLastError().c_str();
  EXPECT_NE(session_->getAdmin(), nullptr);
}

TEST_F(Session, SkipFlagAddsEightToEveryOpen) {
  // Static because the opener is a plain function pointer, so the lambda can't capture a local
  // vector.
  static std::vector<int> flags;
  flags.clear();
  DmonSessionImpl::opener = [](int f, const VqbString&, const VqbString&, VqbString& error) -> MonitorRepository* {
    flags.push_back(f);
    error = "recorded";
    // Returning null keeps the session unconnected, so one session can go through six opens
    // without being refused with 503.
    return nullptr;
  };
  DmonSessionImpl* impl = static_cast<DmonSessionImpl*>(session_);
  for (bool skip : {false, true}) {
    impl->setSkipVersionCheck(skip);
    EXPECT_FALSE(session_->connectDataSource(VqbString("d"), VqbString("q")));
    EXPECT_FALSE(session_->openSqliteFile(VqbString("p")));
    EXPECT_FALSE(session_->createSqliteFile(VqbString("p"), VqbString("")));
    EXPECT_EQ(session_->getLastError(), VqbString("recorded"));
  }
  // 1 is the data source, 2 an existing file and 4 a new file; with the skip flag 8 is added,
  // giving 9, 10 and 12.
  EXPECT_EQ(flags, (std::vector<int>{1, 2, 4, 9, 10, 12}));
}

TEST_F(Session, CloseWithoutConnectTouchesNoRepository) {
  static int opens = 0;
  DmonSessionImpl::opener = [](int, const VqbString&, const VqbString&, VqbString&) -> MonitorRepository* {
    opens++;
    return nullptr;
  };
  // Nothing was connected, so close() finds its pointers null and goes straight to deleting the
  // session.
  DmonSession* lone = createDmonSession();
  lone->close();
  EXPECT_EQ(opens, 0);
}

TEST_F(Session, StringExportsWithAndWithoutAKey) {
  std::string key = dir_ + "/test-only.xcini.key";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key.c_str(), nullptr, 0), 0);
  // The option names a file that isn't there yet, and encryption answers with a null string
  // instead of the clear text.
  EXPECT_TRUE(vqmon_encryptString(VqbString("s3cret")).isNull()) << "no key file";
  ASSERT_EQ(vqs_xcini_make_key(key.c_str()), 0);
  VqbString sealed = vqmon_encryptString(VqbString("s3cret"));
  ASSERT_FALSE(sealed.isNull());
  EXPECT_EQ(sealed.str().rfind("xcini:", 0), 0u) << sealed.c_str();
  EXPECT_EQ(sealed.str().find("s3cret"), std::string::npos);
  EXPECT_EQ(vqmon_decryptString(sealed), VqbString("s3cret"));
  EXPECT_TRUE(vqmon_decryptString(VqbString("s3cret")).isNull()) << "not in the form";
  std::string tampered = sealed.str();
  // Position 12 lies past the six characters of "xcini:". Picking B when an A stands there, and A
  // otherwise, makes sure the character really changes.
  tampered[12] = tampered[12] == 'A' ? 'B' : 'A'; /* inside the nonce */
  EXPECT_TRUE(vqmon_decryptString(VqbString(tampered)).isNull()) << "the tag does not verify";
  chmod(key.c_str(), 0644);
  EXPECT_TRUE(vqmon_encryptString(VqbString("s3cret")).isNull()) << "a key file of another mode";
  // The same text was decrypted a few lines earlier, so the key file's mode is looked at again on
  // a later call.
  EXPECT_TRUE(vqmon_decryptString(sealed).isNull());
}

}  // namespace

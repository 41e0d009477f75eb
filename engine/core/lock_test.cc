// Lock objects and their "lck" companion files: sharing inside a handle,
// conflicts between handles, the limit of further locks, ownership, and
// the knowledge-base lock of a handle that asks for no locking.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "basecore.h"
#include "sysfileio.h"
#include "vq_test_env.h"
#include "vqi_library.h"
#include "vqi_lock.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

}  // namespace

// An edit handle and a run-time handle on one knowledge base.
class Lock : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_, "kb", "name=Lock tests\n");
    dir_.write("kb/locale/F.mrl", "x");
    dir_.write("kb/scheme/G.tmd", "x");
    dir_.write("bin/libtamsl98.so", "");
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(edit_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_init_edit_mode(edit2_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_init2(run_.out(), dir_.sub("bin/libtamsl98.so").c_str(), root_.c_str()));
  }
  std::string file(const std::string& name) const { return root_ + "/" + name; }
  TempDir dir_;
  std::string root_;
  Session edit_, edit2_, run_;
};

TEST_F(Lock, CompanionMadeAndRemoved) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &lock));
  char path[VQ_PATH_TEXT_SIZE];
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_DOC, lock, path));
  EXPECT_EQ(file("locale/F.mrl"), path);
  EXPECT_TRUE(exists(file("locale/F.mrl.lck")));
  EXPECT_EQ(0, vqi_lock_path_get(edit_, lock, path));
  EXPECT_EQ(file("locale/F.mrl"), path);

  // A further lock; the plain kind's file is found in another directory.
  ASSERT_EQ(0, vqi_lock_acquire(edit_, "G", VQ_FILE_DOC, lock, path));
  EXPECT_EQ(file("scheme/G.tmd"), path);
  EXPECT_TRUE(exists(file("scheme/G.tmd.lck")));
  uint32_t covered = 9;
  EXPECT_EQ(0, vqi_lock_covers(edit_, "G", VQ_FILE_TMD, lock, &covered, path));
  EXPECT_EQ(1u, covered);
  EXPECT_EQ(-404, vqi_lock_covers(edit_, "F", VQ_FILE_TMD, lock, &covered, path))
      << "F.tmd is not there: the lookup itself fails";
  EXPECT_EQ(0u, covered);
  EXPECT_EQ(0, vqi_lock_covers(edit_, "F", VQ_FILE_MRL, lock, &covered, path));
  EXPECT_EQ(1u, covered);
  EXPECT_EQ(0, vq_lock_free(edit_, lock));
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));
  EXPECT_FALSE(exists(file("scheme/G.tmd.lck")));
  EXPECT_TRUE(exists(file("locale/F.mrl")));
}

// Two lock objects of one handle share the file; the companion stays until
// both are released.
TEST_F(Lock, SharedInsideOneHandle) {
  vq_lock* a = nullptr;
  vq_lock* b = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &a));
  ASSERT_EQ(0, vq_lock_init(edit_, &b));
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_MRL, a, nullptr));
  ASSERT_EQ(0, vq_lock_create(edit_, "F.mrl", VQ_FILE_MRL, b, nullptr));
  EXPECT_EQ(a->primary, b->primary);
  EXPECT_EQ(2u, a->primary->ref_count);
  EXPECT_EQ(0, vqi_lock_release(edit_, a));
  EXPECT_TRUE(exists(file("locale/F.mrl.lck")));
  EXPECT_EQ(0, vq_lock_free(edit_, b));
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));

  // Released objects lock again.
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_MRL, a, nullptr));
  EXPECT_TRUE(exists(file("locale/F.mrl.lck")));
  EXPECT_EQ(0, vq_lock_free(edit_, a));
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));
}

// Every handle keeps its own table: a clone or another handle of the same
// knowledge base is refused while the first holds the file.
TEST_F(Lock, OtherHandlesConflict) {
  Session clone;
  ASSERT_EQ(0, vq_clone(run_, clone.out()));
  vq_lock* mine = nullptr;
  vq_lock* theirs = nullptr;
  ASSERT_EQ(0, vq_lock_init(run_, &mine));
  ASSERT_EQ(0, vq_lock_init(clone, &theirs));
  ASSERT_EQ(0, vqi_lock_acquire(run_, "F", VQ_FILE_MRL, mine, nullptr));
  EXPECT_EQ(-401, vqi_lock_acquire(clone, "F", VQ_FILE_MRL, theirs, nullptr));
  EXPECT_EQ(0u, theirs->locked);
  vqtest::LastError e = vqtest::last_error(clone);
  EXPECT_EQ(-401, e.code);
  EXPECT_NE(std::string::npos, e.text.find("in use")) << e.text;
  EXPECT_EQ(0, vqi_lock_release(run_, mine));
  EXPECT_EQ(0, vqi_lock_acquire(clone, "F", VQ_FILE_MRL, theirs, nullptr));
  EXPECT_EQ(0, vq_lock_free(clone, theirs));
  EXPECT_EQ(0, vq_lock_free(run_, mine));

  // The same through the public calls of two edit handles.
  vq_lock* a = nullptr;
  vq_lock* b = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &a));
  ASSERT_EQ(0, vq_lock_init(edit2_, &b));
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_DOC, a, nullptr));
  EXPECT_EQ(-401, vq_lock_create(edit2_, "F", VQ_FILE_DOC, b, nullptr));
  EXPECT_EQ(-401, vqtest::last_error(edit2_).code);
  EXPECT_EQ(0, vq_lock_free(edit_, a));
  EXPECT_EQ(0, vq_lock_create(edit2_, "F", VQ_FILE_DOC, b, nullptr));
  EXPECT_EQ(0, vq_lock_free(edit2_, b));
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));
}

TEST_F(Lock, EleventhFurtherLockRefused) {
  for (int i = 0; i <= 11; i++) dir_.write("kb/locale/P" + std::to_string(i) + ".mrl", "x");
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &lock));
  ASSERT_EQ(0, vqi_lock_acquire(edit_, "P0", VQ_FILE_MRL, lock, nullptr));
  for (int i = 1; i <= 9; i++)
    ASSERT_EQ(0, vqi_lock_add(edit_, ("P" + std::to_string(i)).c_str(), VQ_FILE_MRL, lock, nullptr))
        << i;
  // A path the object holds is not added twice.
  char path[VQ_PATH_TEXT_SIZE];
  EXPECT_EQ(0, vqi_lock_add(edit_, "P3", VQ_FILE_MRL, lock, path));
  EXPECT_EQ(file("locale/P3.mrl"), path);
  EXPECT_EQ(0, vqi_lock_add(edit_, "P0", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(9u, lock->further_count);
  EXPECT_EQ(1u, lock->further[2]->ref_count);
  ASSERT_EQ(0, vqi_lock_add(edit_, "P10", VQ_FILE_MRL, lock, nullptr));

  uint32_t before = vqtest::error_count(edit_);
  EXPECT_EQ(-401, vqi_lock_add(edit_, "P11", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(before, vqtest::error_count(edit_)) << "the limit records no message";
  EXPECT_FALSE(exists(file("locale/P11.mrl.lck")));
  EXPECT_EQ(-401, vq_lock_create(edit_, "P11", VQ_FILE_MRL, lock, nullptr))
      << "a locked object adds further locks";
  EXPECT_EQ(10u, lock->further_count);
  for (int i = 0; i <= 10; i++)
    EXPECT_TRUE(exists(file("locale/P" + std::to_string(i) + ".mrl.lck"))) << i;
  EXPECT_EQ(0, vqi_lock_release(edit_, lock));
  for (int i = 0; i <= 10; i++)
    EXPECT_FALSE(exists(file("locale/P" + std::to_string(i) + ".mrl.lck"))) << i;
  EXPECT_EQ(0u, lock->further_count);
  EXPECT_EQ(0, vq_lock_free(edit_, lock));
}

TEST_F(Lock, ObjectOfAnotherHandle) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &lock));
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(-802, vq_lock_create(edit2_, "G", VQ_FILE_TMD, lock, nullptr));
  vqtest::LastError e = vqtest::last_error(edit2_);
  EXPECT_EQ(-802, e.code);
  EXPECT_NE(std::string::npos, e.text.find("another handle")) << e.text;
  EXPECT_NE(std::string::npos, e.text.find("F.mrl")) << e.text;
  EXPECT_EQ(-802, vq_lock_free(edit2_, lock));
  EXPECT_EQ(-802, vqi_lock_release(edit2_, lock));
  char path[VQ_PATH_TEXT_SIZE];
  EXPECT_EQ(-802, vqi_lock_path_get(run_, lock, path));
  EXPECT_EQ(1u, lock->locked) << "the owner's object is untouched";
  EXPECT_TRUE(exists(file("locale/F.mrl.lck")));
  EXPECT_EQ(0, vq_lock_free(edit_, lock));
}

TEST_F(Lock, StatesAndArguments) {
  EXPECT_EQ(0, vq_lock_free(edit_, nullptr));
  EXPECT_EQ(-802, vq_lock_init(edit_, nullptr));
  EXPECT_EQ("'lock' is null.", vqtest::last_error(edit_).text);

  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(run_, &lock));
  EXPECT_EQ(-501, vq_lock_create(run_, "F", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(-603, vqi_lock_release(run_, lock));
  EXPECT_NE(std::string::npos, vqtest::last_error(run_).text.find("holds no file lock"));
  EXPECT_EQ(-603, vqi_lock_add(run_, "F", VQ_FILE_MRL, lock, nullptr));
  char path[VQ_PATH_TEXT_SIZE] = "x";
  EXPECT_EQ(-603, vqi_lock_path_get(run_, lock, path));
  EXPECT_STREQ("", path);
  EXPECT_EQ(-404, vqi_lock_acquire(run_, "missing", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(0u, lock->locked);
  EXPECT_EQ(0, vq_lock_free(run_, lock));

  // A companion left behind by a holder that ended is opened again, and
  // deleted at the release.
  dir_.write("kb/locale/F.mrl.lck", "");
  ASSERT_EQ(0, vq_lock_init(edit_, &lock));
  EXPECT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_MRL, lock, nullptr));
  EXPECT_EQ(0, vq_lock_free(edit_, lock));
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));
}

// Closing a handle closes its file locks and deletes their companions.
TEST_F(Lock, HandleCloseDeletesCompanions) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit_, &lock));
  ASSERT_EQ(0, vq_lock_create(edit_, "F", VQ_FILE_MRL, lock, nullptr));
  ASSERT_EQ(0, vqi_lock_add(edit_, "G", VQ_FILE_TMD, lock, nullptr));
  edit_.reset();
  EXPECT_FALSE(exists(file("locale/F.mrl.lck")));
  EXPECT_FALSE(exists(file("scheme/G.tmd.lck")));
  free(lock);  // its handle is gone
  vq_lock* other = nullptr;
  ASSERT_EQ(0, vq_lock_init(edit2_, &other));
  EXPECT_EQ(0, vq_lock_create(edit2_, "F", VQ_FILE_MRL, other, nullptr));
  EXPECT_EQ(0, vq_lock_free(edit2_, other));
}

// A handle that asks for no locking never touches the outside lock, yet its
// depths come back to 0; a handle that locks does touch it.
TEST_F(Lock, NoLockingNeverTakesTheOutsideLock) {
  dir_.write("kb/regexlib/alpha.mrl", "x");
  const struct {
    uint32_t options;
    bool touches;
  } cases[] = {{VQ_OPT_NO_LOCKING, false}, {0, true}};
  for (const auto& c : cases) {
    vq_options_set(run_, c.options);
    uint64_t gets = vqLockGetCount();
    // The library stays in its table after the first round.
    EXPECT_EQ(c.touches ? 0 : -1, vq_mrl_file_is_loaded(run_, "alpha"));
    uint32_t index = 99;
    vq_library_stub* s = nullptr;
    int first = vqi_library_instantiate(run_, VQ_LIB_REGEX, "alpha", nullptr, &index);
    EXPECT_TRUE(first == 0 || first == 100) << first;
    ASSERT_EQ(0, vqi_library_request(run_, VQ_LIB_REGEX, index, 1, &s));
    EXPECT_EQ(0, vqi_library_release(run_, s, 1));
    EXPECT_EQ(0, vqi_library_unref(run_, s));
    EXPECT_EQ(c.touches, vqLockGetCount() != gets) << c.options;
    EXPECT_EQ(0u, run_.get()->read_depth);
    EXPECT_EQ(0u, run_.get()->write_depth);
  }
}

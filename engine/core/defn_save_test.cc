// Saving a definition under faults and beside other editors: a write that
// fails (full disk, file size limit, read-only file) or a process killed at
// any write leaves every knowledge-base file whole, with its old or its new
// content, and the locale file keeps what other processes saved meanwhile.
// The faults come from the file library's fault hook, from a small tmpfs
// (where the system lets the test mount one) and from a file size limit in
// a child process; kills and the second editor run in child processes.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "defn_fixture.h"
#include "sysfileio.h"
#include "vqi_encoding.h"

using namespace vqtest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "Hidden";
constexpr const char* kOldOwner = "";
constexpr const char* kNewOwner = "Records Team";

// The paths whose content differs between two snapshots, or that only one
// of them has.
std::string changed(const std::map<std::string, std::string>& a,
                    const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [path, content] : a)
    if (!b.count(path) || b.at(path) != content) out += path + " ";
  for (const auto& [path, content] : b)
    if (!a.count(path)) out += path + " ";
  return out;
}

class DefnSave : public EditKb {
 protected:
  // Every file of the knowledge base but the lock companions and the
  // replacements a killed writer left, by path under the root.
  std::map<std::string, std::string> snapshot(const std::string& root = "") const {
    std::map<std::string, std::string> files;
    const std::string base = root.empty() ? root_ : root;
    for (const auto& item : fs::recursive_directory_iterator(base)) {
      if (!item.is_regular_file()) continue;
      std::string name = item.path().string();
      if (name.ends_with(".lck") || name.ends_with(".tmp")) continue;
      files[name.substr(base.size())] = read_file(name);
    }
    return files;
  }

  // Takes the target for change on an edit handle: locked, a new owner and
  // a layouts document of many records, so that its file takes several
  // writes. The lock object goes to *lock.
  static int change(vq_session* e, vq_lock** lock) {
    uint32_t index = find(e, VQ_DEFN_CASE, kTarget);
    if (index == kNone) return -1;
    int rc = vq_case_defn_lock(e, index, lock);
    if (rc == 0) rc = vq_case_defn_owner_set(e, index, kNewOwner);
    vq_xml* layouts = nullptr;
    vq_xml* layout = nullptr;
    if (rc == 0) rc = vqi_xml_create(e, "Layouts", "1.0", &layouts);
    if (rc == 0) rc = vqi_xml_create(e, "Layout", "1.0", &layout);
    for (int i = 0; rc == 0 && i < 400; i++) {
      std::string key = "column " + std::to_string(i);
      rc = vqi_xml_addrec(e, layout, key.c_str(), "a field of the record layout, kept with it", nullptr);
    }
    if (rc == 0) rc = vqi_xml_addref(e, layouts, "Layout", VQ_XML_REF_EMBEDDED, layout);
    if (rc == 0) rc = vq_case_defn_layouts_set(e, index, layouts);
    return rc;
  }
  static int save(vq_session* e, vq_lock** lock) {
    return vq_case_defn_save(e, find(e, VQ_DEFN_CASE, kTarget), lock);
  }

  // The target's owner as a fresh handle loads it from disk; "?" when the
  // locale does not load or lacks the target. names gets the case
  // definitions loaded.
  std::string owner_on_disk(std::string* names_out = nullptr, const std::string& root = "") {
    Session r;
    if (vq_init2(r.out(), home_.c_str(), (root.empty() ? root_ : root).c_str()) != 0) return "?";
    int rc = vq_mrl_locale_load(r, kEN, VQ_LOCALE_LOAD_ALL);
    if (rc != 0 && rc != VQ_W_PARTLY_LOADED) return "?";
    if (names_out) *names_out = names(r, VQ_DEFN_CASE);
    uint32_t index = find(r, VQ_DEFN_CASE, kTarget);
    char owner[1400] = "";
    if (index == kNone || vq_case_defn_owner_get(r, index, owner) != 0) return "?";
    return owner;
  }
};

TEST_F(DefnSave, AFailedWriteAtAnyPointLeavesEveryFileAsItWas) {
  // The cause of the failure is named in the error text.
  struct Case {
    int err;
    const char* text;
  } cases[] = {{ENOSPC, "there is no space left on the device"},
               {EFBIG, "it would grow beyond the file size limit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Session s;
    vq_session* e = editor(s);
    vq_lock* lock = nullptr;
    ASSERT_EQ(0, change(e, &lock)) << errors(e);
    std::string names_before;
    ASSERT_EQ(kOldOwner, owner_on_disk(&names_before));
    const auto before = snapshot();
    // Let n writes pass and fail the next, for every n until the save
    // needs no more.
    int rc = -1;
    uint64_t n = 0;
    for (; n < 200 && rc != 0; n++) {
      np_fio_fault_set(NP_FIO_FAULT_ERRNO, n, c.err);
      rc = save(e, &lock);
      np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
      if (rc == 0) break;
      EXPECT_EQ(VQ_E_FILE_402, rc) << "after " << n << " writes";
      EXPECT_NE(std::string::npos, errors(e).find(c.text)) << errors(e);
      EXPECT_EQ("", changed(before, snapshot())) << "after " << n << " writes";
      std::string names_now;
      EXPECT_EQ(kOldOwner, owner_on_disk(&names_now));
      EXPECT_EQ(names_before, names_now);
    }
    ASSERT_EQ(0, rc) << errors(e);
    EXPECT_GT(n, 2u);  // the definition's file alone takes several writes
    vq_lock_free(e, lock);
    EXPECT_EQ(kNewOwner, owner_on_disk());
    // Back to the old owner for the next case.
    Session s2;
    vq_session* e2 = editor(s2);
    lock = nullptr;
    uint32_t index = find(e2, VQ_DEFN_CASE, kTarget);
    ASSERT_EQ(0, vq_case_defn_owner_set(e2, index, kOldOwner));
    ASSERT_EQ(0, vq_case_defn_save(e2, index, &lock));
    vq_lock_free(e2, lock);
  }
}

TEST_F(DefnSave, AReadOnlyLocaleFileStopsTheSaveBeforeAnyFileChanges) {
  Session s;
  vq_session* e = editor(s);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, change(e, &lock));
  const std::string locale_file = root_ + "/locale/en.loc.mrl";
  ASSERT_EQ(0, chmod(locale_file.c_str(), 0444));
  const auto before = snapshot();
  EXPECT_EQ(VQ_E_FILE_405, save(e, &lock));
  EXPECT_NE(std::string::npos, errors(e).find("it is read-only")) << errors(e);
  // The definition's own file was written first, and stays as it was too.
  EXPECT_EQ("", changed(before, snapshot()));
  EXPECT_EQ(kOldOwner, owner_on_disk());
  ASSERT_EQ(0, chmod(locale_file.c_str(), 0644));
  EXPECT_EQ(0, save(e, &lock)) << errors(e);
  vq_lock_free(e, lock);
  EXPECT_EQ(kNewOwner, owner_on_disk());
}

TEST_F(DefnSave, AFileSizeLimitFailsTheSaveAndKeepsTheOldFiles) {
  const auto before = snapshot();
  int code = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    Session s;
    vq_session* e = editor(s);
    vq_lock* lock = nullptr;
    if (change(e, &lock) != 0) return 10;
    struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    int rc = save(e, &lock);
    if (rc != VQ_E_FILE_402) return 12;
    if (errors(e).find("file size limit") == std::string::npos) return 13;
    return 0;
  });
  ASSERT_EQ(0, code);
  EXPECT_EQ("", changed(before, snapshot()));
  EXPECT_EQ(kOldOwner, owner_on_disk());
}

TEST_F(DefnSave, AFullFileSystemFailsTheSaveAndKeepsTheOldFiles) {
  // A knowledge base on a tmpfs of its own, in a mount namespace of the
  // child, filled up before the save.
  const std::string mount_point = dir_.mkdir("small");
  int code = in_child([&] {
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=512k") != 0) return 77;
    const std::string root = mount_point + "/kb";
    std::error_code failed;
    fs::copy(root_, root, fs::copy_options::recursive, failed);
    if (failed) return 20;
    Session s;
    {
      EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
      if (vq_init_edit_mode(s.out(), root.c_str()) != 0) return 21;
    }
    vq_session* e = s.get();
    vq_session_encoding_set(e, VQ_ENCODING_UTF8);
    int loaded = vq_mrl_locale_load(e, kEN, VQ_LOCALE_LOAD_ALL);
    if (loaded != 0 && loaded != VQ_W_PARTLY_LOADED) return 22;
    vq_lock* lock = nullptr;
    if (change(e, &lock) != 0) return 23;
    const auto before = snapshot(root);
    // Fill what is left, but for a few bytes.
    int fd = open((mount_point + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    static const char block[1024] = {0};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
    int rc = save(e, &lock);
    if (rc >= 0) return 24;
    if (errors(e).find("there is no space left on the device") == std::string::npos) return 25;
    if (before != snapshot(root)) return 26;
    if (owner_on_disk(nullptr, root) != kOldOwner) return 27;
    unlink((mount_point + "/filler").c_str());
    if (save(e, &lock) != 0) return 28;
    vq_lock_free(e, lock);
    if (owner_on_disk(nullptr, root) != kNewOwner) return 29;
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "this system does not let the test mount a tmpfs";
  EXPECT_EQ(0, code);
}

TEST_F(DefnSave, AKillAtAnyWriteLeavesALoadableKnowledgeBase) {
  std::string names_before;
  ASSERT_EQ(kOldOwner, owner_on_disk(&names_before));
  // The child is killed instead of its n-th write or rename, for every n
  // until the save goes through.
  int code = 128 + SIGKILL;
  uint64_t n = 0;
  for (; n < 200 && code == 128 + SIGKILL; n++) {
    code = in_child([&] {
      Session s;
      vq_session* e = editor(s);
      vq_lock* lock = nullptr;
      if (change(e, &lock) != 0) return 10;
      np_fio_fault_set(NP_FIO_FAULT_KILL, n, 0);
      int rc = save(e, &lock);
      np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
      return rc == 0 ? 0 : 11;
    });
    std::string names_now;
    std::string owner = owner_on_disk(&names_now);
    EXPECT_TRUE(owner == kOldOwner || owner == kNewOwner) << "killed at " << n << ": " << owner;
    EXPECT_EQ(names_before, names_now) << "killed at " << n;
  }
  EXPECT_EQ(0, code);
  EXPECT_GT(n, 3u);  // two files, each written and renamed
  EXPECT_EQ(kNewOwner, owner_on_disk());
  // What the killed writers left beside the files went with the last save.
  std::string left;
  for (const auto& item : fs::recursive_directory_iterator(root_))
    if (item.path().string().ends_with(".tmp")) left += item.path().string() + " ";
  EXPECT_EQ("", left);
}

TEST_F(DefnSave, TwoProcessesEditingOneLocaleKeepBothChanges) {
  // This process changes the target while another adds and saves a new
  // definition of the same locale; then this one saves.
  Session s;
  vq_session* e = editor(s);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, change(e, &lock));
  int code = in_child([&] {
    Session s2;
    vq_session* other = editor(s2);
    uint32_t index = kNone;
    if (vq_case_defn_add(other, "Robust Added", &index) != 0) return 10;
    vq_lock* theirs = nullptr;
    if (vq_case_defn_save(other, index, &theirs) != 0) {
      dir_.write("child.txt", errors(other));
      return 11;
    }
    vq_lock_free(other, theirs);
    return 0;
  });
  ASSERT_EQ(0, code) << read_file(dir_.sub("child.txt"));
  ASSERT_EQ(0, save(e, &lock)) << errors(e);
  vq_lock_free(e, lock);

  std::string loaded;
  EXPECT_EQ(kNewOwner, owner_on_disk(&loaded));
  EXPECT_NE(std::string::npos, loaded.find("Robust Added")) << loaded;

  // A rename saved afterwards replaces the old entry and keeps the other.
  Session s3;
  vq_session* e3 = editor(s3);
  uint32_t index = find(e3, VQ_DEFN_CASE, kTarget);
  ASSERT_EQ(0, vq_case_defn_name_set(e3, index, "Hidden Names"));
  lock = nullptr;
  ASSERT_EQ(0, vq_case_defn_save(e3, index, &lock)) << errors(e3);
  vq_lock_free(e3, lock);
  Session r;
  ASSERT_EQ(0, vq_init2(r.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(r, kEN, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ(kNone, find(r, VQ_DEFN_CASE, kTarget));
  EXPECT_NE(kNone, find(r, VQ_DEFN_CASE, "Hidden Names"));
  EXPECT_NE(kNone, find(r, VQ_DEFN_CASE, "Robust Added"));
}

TEST_F(DefnSave, ADataTypeSaveKeepsWhatAnotherProcessSavedMeanwhile) {
  // This process adds a data type while another adds and saves a
  // definition and a data type of the same locale; then this one saves.
  Session s;
  vq_session* e = editor(s);
  uint32_t mine = kNone;
  ASSERT_EQ(0, vq_datatype_add(e, "Parent Type", &mine)) << errors(e);
  int code = in_child([&] {
    Session s2;
    vq_session* other = editor(s2);
    uint32_t index = kNone;
    vq_lock* theirs = nullptr;
    if (case_defn_add_saved(other, "Robust Added") != 0) {
      dir_.write("child.txt", errors(other));
      return 11;
    }
    if (vq_datatype_add(other, "Child Type", &index) != 0) return 12;
    if (vq_datatype_save(other, index, &theirs) != 0) {
      dir_.write("child.txt", errors(other));
      return 13;
    }
    vq_lock_free(other, theirs);
    return 0;
  });
  ASSERT_EQ(0, code) << read_file(dir_.sub("child.txt"));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_datatype_save(e, mine, &lock)) << errors(e);
  vq_lock_free(e, lock);
  // Saved again after a change: still one entry for it.
  ASSERT_EQ(0, vq_datatype_example_set(e, mine, "an example"));
  lock = nullptr;
  ASSERT_EQ(0, vq_datatype_save(e, mine, &lock)) << errors(e);
  vq_lock_free(e, lock);

  Session r;
  vq_session* h = reader(r);
  EXPECT_NE(kNone, find(h, VQ_DEFN_CASE, "Robust Added")) << names(h, VQ_DEFN_CASE);
  EXPECT_NE(kNone, find(h, VQ_DEFN_CASE, kTarget));
  uint32_t index = kNone, count = 0;
  EXPECT_EQ(0, vq_datatype_index_get_by_name(h, "Child Type", &index));
  ASSERT_EQ(0, vq_datatype_index_get_by_name(h, "Parent Type", &index));
  char example[VQ_EXPORT_NAME_BUFFER];
  ASSERT_EQ(0, vq_datatype_example_get(h, index, example));
  EXPECT_STREQ("an example", example);
  ASSERT_EQ(0, vq_datatype_count_get_by_locale(h, kEN, &count));
  EXPECT_EQ(2u, count);
}

}  // namespace

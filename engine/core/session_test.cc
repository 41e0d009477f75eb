// Handle life cycle: making, cloning and closing handles, the home search,
// the base-library start per handle, and the settings exports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "basecore.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_mrl.h"
#include "vqi_session.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

// Runs a test body with the current directory set to dir.
class CwdGuard {
 public:
  explicit CwdGuard(const std::string& dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  ~CwdGuard() { (void)!chdir(old_.c_str()); }

 private:
  std::string old_;
};

std::string path_of(vq_session* h) {
  static char buf[VQ_PATH_TEXT_SIZE];
  buf[0] = '\0';
  vq_path_get(h, buf, sizeof buf);
  return buf;
}

}  // namespace

TEST(Version, NumberAndText) {
  EXPECT_EQ(2432, vq_version_get(nullptr));
  char buf[VQ_VERSION_TEXT_SIZE];
  EXPECT_EQ(2432, vq_version_get(buf));
  EXPECT_STREQ("Tamsel version 9.8 (build 369)", buf);
}

TEST(Init, RuntimeAndEditHandles) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  int base = vqbbActiveCount();
  {
    Session h;
    ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
    uint32_t edit = 7;
    EXPECT_EQ(0, vq_edit_mode_get(h, &edit));
    EXPECT_EQ(0u, edit);
    EXPECT_EQ(base + 1, vqbbActiveCount());

    EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
    std::string bin_home = dir.write("bin/libtamsl98.so", "");
    Session e;
    ASSERT_EQ(0, vq_init_edit_mode(e.out(), nullptr));
    EXPECT_EQ(0, vq_edit_mode_get(e, &edit));
    EXPECT_EQ(1u, edit);
    EXPECT_EQ(base + 2, vqbbActiveCount());
    EXPECT_EQ(bin_home, std::string(e.get()->home));
  }
  EXPECT_EQ(base, vqbbActiveCount());
}

TEST(Init, Refusals) {
  EXPECT_EQ(-802, vq_init(nullptr, nullptr));
  EXPECT_EQ(-802, vq_init2(nullptr, nullptr, nullptr));
  EXPECT_EQ(-802, vq_init_edit_mode(nullptr, nullptr));

  // A home that does not exist: the base library does not start.
  TempDir dir;
  int base = vqbbActiveCount();
  vq_session* h = reinterpret_cast<vq_session*>(0x1);
  EXPECT_EQ(-102, vq_init2(&h, dir.sub("missing/libtamsl98.so").c_str(), nullptr));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(base, vqbbActiveCount());
}

TEST(HomeSearch, NothingFound) {
  TempDir dir;
  dir.mkdir("empty");
  CwdGuard cwd(dir.sub("empty"));
  EnvGuard exec("VQEXEC_HOME", nullptr);
  EnvGuard path("PATH", dir.sub("empty").c_str());
  int base = vqbbActiveCount();
  vq_session* h = reinterpret_cast<vq_session*>(0x1);
  EXPECT_EQ(-708, vq_init(&h, nullptr));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(base, vqbbActiveCount());
}

TEST(HomeSearch, Order) {
  TempDir dir;
  std::string in_path = vqtest::make_home(dir, "onpath");
  std::string in_bin = dir.write("exec/bin/libtamsl98.so", "");
  std::string in_cwd = vqtest::make_home(dir, "cwd");
  CwdGuard cwd(dir.sub("cwd"));
  char found[16384];

  struct Case {
    const char* exec_home;  // VQEXEC_HOME, nullptr for unset
    std::string path;       // PATH
    std::string expected;
  } cases[] = {
      // VQEXEC_HOME's bin comes first, with or without a trailing slash.
      {"exec", dir.sub("onpath"), in_bin},
      {"exec/", dir.sub("onpath"), in_bin},
      // A VQEXEC_HOME without the file falls back to PATH.
      {"onpath", dir.sub("onpath"), in_path},
      // PATH pieces in order, empty pieces skipped, quotes and trailing
      // slashes dropped.
      {nullptr, "::" + dir.sub("nothing") + ":\"" + dir.sub("onpath") + "//\"", in_path},
      // Nothing on PATH: the current directory.
      {nullptr, dir.sub("nothing"), in_cwd},
  };
  for (const Case& c : cases) {
    std::string exec = c.exec_home ? dir.sub(c.exec_home) : "";
    EnvGuard e("VQEXEC_HOME", c.exec_home ? exec.c_str() : nullptr);
    EnvGuard p("PATH", c.path.c_str());
    ASSERT_EQ(0, vqi_home_find(found)) << c.path;
    EXPECT_EQ(c.expected, found) << c.path;
  }
}

TEST(Clone, SharesAndRefuses) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string root = vqtest::make_root(dir);
  int base = vqbbActiveCount();
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), root.c_str()));

  // Null result: recorded with the parameter's name.
  EXPECT_EQ(-802, vq_clone(h, nullptr));
  vqtest::LastError e = vqtest::last_error(h);
  EXPECT_EQ(-802, e.code);
  EXPECT_EQ("'result' is null.", e.text);
  EXPECT_EQ(-100, vq_clone(nullptr, nullptr));

  // The clone carries copies of the source's last errors and its settings.
  vq_session_encoding_set(h, 13);
  Session c;
  ASSERT_EQ(0, vq_clone(h, c.out()));
  EXPECT_EQ(base + 2, vqbbActiveCount());
  EXPECT_EQ(-802, vqtest::last_error(c).code);
  uint32_t enc = 0;
  vq_session_encoding_get(c, &enc);
  EXPECT_EQ(13u, enc);
  EXPECT_EQ(path_of(h), path_of(c));
  EXPECT_EQ(h.get()->mrl, c.get()->mrl);
  EXPECT_EQ(2u, h.get()->mrl->ref_count);

  // Closing the source first leaves the clone working.
  h.reset();
  EXPECT_EQ(base + 1, vqbbActiveCount());
  EXPECT_EQ(1u, c.get()->mrl->ref_count);
  EXPECT_EQ(0, vq_session_encoding_get(c, &enc));
  c.reset();
  EXPECT_EQ(base, vqbbActiveCount());

  // An edit handle and a handle without locking are not cloned.
  Session e2;
  EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  dir.write("bin/libtamsl98.so", "");
  ASSERT_EQ(0, vq_init_edit_mode(e2.out(), nullptr));
  vq_session* out = nullptr;
  EXPECT_EQ(-500, vq_clone(e2, &out));
  Session n;
  ASSERT_EQ(0, vq_init2(n.out(), home.c_str(), nullptr));
  vq_options_set(n, VQ_OPT_NO_LOCKING);
  EXPECT_EQ(-700, vq_clone(n, &out));
  EXPECT_EQ(nullptr, out);
}

TEST(Options, HighBitsOnly) {
  TempDir dir;
  dir.write("bin/libtamsl98.so", "");
  EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  Session e;
  ASSERT_EQ(0, vq_init_edit_mode(e.out(), nullptr));
  EXPECT_EQ(0u, vq_options_get(e));
  EXPECT_EQ(0u, vq_options_set(e, VQ_OPT_STRICT_ENCODING | 0xFFFFu));
  EXPECT_EQ(VQ_OPT_STRICT_ENCODING, vq_options_get(e));
  EXPECT_EQ(VQ_OPT_STRICT_ENCODING, vq_options_set(e, 0));
  uint32_t edit = 0;
  vq_edit_mode_get(e, &edit);
  EXPECT_EQ(1u, edit);  // the engine's low bits survive
  EXPECT_EQ(0u, vq_options_get(nullptr));
  EXPECT_EQ(0u, vq_options_set(nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(0, vq_edit_mode_get(nullptr, &edit));
  EXPECT_EQ(0u, edit);
}

TEST(Paths, RootAndSearchPath) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string root = vqtest::make_root(dir);
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
  char buf[VQ_PATH_TEXT_SIZE];
  EXPECT_EQ(0, vq_root_path_get(h, buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ("", path_of(h));
  EXPECT_EQ(0, vq_mrl_path_set(h, ""));
  EXPECT_EQ("", path_of(h));

  EXPECT_EQ(0, vq_mrl_path_set(h, root.c_str()));
  std::string expected;
  for (const char* sub : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib", "scheme", "vocab"})
    expected += (expected.empty() ? "" : ";") + root + "/" + sub;
  EXPECT_EQ(expected, path_of(h));
  EXPECT_EQ(0, vq_root_path_get(h, buf));
  EXPECT_EQ(root, buf);

  // The search path is cut to the caller's length.
  char small[8];
  EXPECT_EQ(0, vq_path_get(h, small, sizeof small));
  EXPECT_EQ(expected.substr(0, 7), small);

  EXPECT_EQ(0, vq_path_set(h, "/a;;/b;"));
  EXPECT_EQ("/a;/b", path_of(h));

  EXPECT_EQ(-100, vq_path_get(nullptr, buf, sizeof buf));
  EXPECT_EQ(-802, vq_path_get(h, nullptr, 10));
  EXPECT_EQ(-802, vq_path_set(h, nullptr));
  EXPECT_EQ(-802, vq_mrl_path_set(h, nullptr));
  EXPECT_EQ(-802, vq_root_path_get(h, nullptr));
  EXPECT_EQ("'path' is null.", vqtest::last_error(h).text);
  EXPECT_EQ(-100, vq_close(nullptr));
}

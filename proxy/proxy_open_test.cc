/* Opening, cloning and closing proxy handles on the recording fake
** engines: version indexes and files, the initialisation chosen, the
** error texts, the family lock and its count, the static calls, the
** refused life-cycle exports, and a failure at every step leaving nothing
** behind (AddressSanitizer checks the leaks). */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_context.h"
#include "proxy_test_util.h"
#include "tmproxy.h"
#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

/* A folder of the test's own, removed afterwards. */
struct TempDir {
  vqtest::TempDir dir{"vq_proxy"};
  fs::path path = dir.path();
};

/* An error buffer of exactly the documented size, so that AddressSanitizer
** catches a write past it. */
struct ErrorText {
  std::vector<char> bytes = std::vector<char>(VQ_PROXY_ERROR_TEXT_SIZE, 'x');
  char* data() { return bytes.data(); }
  std::string text() const { return bytes.data(); }
};

/* Whether text is whole UTF-8 (no sequence cut short). */
bool whole_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; k++)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

vq_proxy* garbage() { return reinterpret_cast<vq_proxy*>(static_cast<uintptr_t>(0x1234)); }

TEST(ProxyOpen, VersionIndexOutsideZeroToNineLoadsNothing) {
  SeamGuard seam;
  for (int version : {-1, 10, INT_MIN, INT_MAX}) {
    vq_proxy* h = garbage();
    ErrorText err;
    EXPECT_EQ(vq_proxy_init(&h, fake_dir("v98").c_str(), version, err.data()), -700) << version;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(err.text(), "");
  }
  EXPECT_EQ(seam.counts().load_calls, 0);
}

TEST(ProxyOpen, NullOutPointerOrDirectoryGives802) {
  SeamGuard seam;
  EXPECT_EQ(vq_proxy_init(nullptr, fake_dir("v98").c_str(), 9, nullptr), -802);
  vq_proxy* h = garbage();
  EXPECT_EQ(vq_proxy_init(&h, nullptr, 9, nullptr), -802);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(vq_proxy_init_edit(nullptr, fake_dir("v98").c_str(), nullptr), -802);
  EXPECT_EQ(seam.counts().load_calls, 0);
}

TEST(ProxyOpen, EachVersionIndexLoadsItsOwnFile) {
  const char* variants[] = {"v82", "v90", "v91", "v92", "v93", "v94", "v95", "v96", "v97", "v98"};
  for (int version = 0; version < 10; version++) {
    FakeEngine fake(variants[version]);
    ASSERT_TRUE(fake.loaded());
    vq_proxy* h = nullptr;
    ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), version, nullptr), 0) << version;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake.calls_of(FAKE_vq_init2).size(), 1u) << version;
    EXPECT_EQ(h->context->version_index, version);
    EXPECT_EQ(h->context->call_mutex != nullptr, version == 0);
    EXPECT_EQ(h->context->use_count != nullptr, version == 0);
    /* the other files are not there: each folder holds its version's */
    if (version != 9) {
      vq_proxy* other = garbage();
      EXPECT_EQ(vq_proxy_init(&other, fake.dir().c_str(), 9, nullptr), -1);
      EXPECT_EQ(other, nullptr);
    }
    EXPECT_EQ(vq_proxy_close(h), 0);
    EXPECT_EQ(fake.live_sessions(), 0);
  }
}

TEST(ProxyOpen, RunTimeHandlesOpenThroughInit2WithTheDirectoryAsHome) {
  FakeEngine fake("v98");
  const std::string dir = fake.dir();
  vq_proxy* h = nullptr;
  ErrorText err;
  ASSERT_EQ(vq_proxy_init(&h, dir.c_str(), 9, err.data()), 0);
  EXPECT_EQ(err.text(), "");
  auto calls = fake.calls_of(FAKE_vq_init2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[1], fake_bits(dir.c_str())); /* the directory as given */
  EXPECT_STREQ(calls[0].text, dir.substr(0, sizeof calls[0].text - 1).c_str());
  EXPECT_EQ(calls[0].args[2], 0u); /* no knowledge-base root */
  EXPECT_TRUE(fake.calls_of(FAKE_vq_init).empty());
  EXPECT_NE(h->session, nullptr);
  EXPECT_STREQ(h->context->engine_dir, dir.c_str());
  EXPECT_EQ(vq_proxy_close(h), 0);
  EXPECT_EQ(fake.calls_of(FAKE_vq_close).size(), 1u);
  EXPECT_EQ(fake.live_sessions(), 0);
}

TEST(ProxyOpen, InitialisationIsChosenByWhatTheFileExports) {
  {
    /* without vq_init2, vq_init(&session, null): the engine finds its home */
    FakeEngine fake("no_init2");
    vq_proxy* h = nullptr;
    ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
    auto calls = fake.calls_of(FAKE_vq_init);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], 0u);
    EXPECT_EQ(vq_proxy_close(h), 0);
  }
  struct Case {
    const char* variant;
    bool edit;
  } refused[] = {{"no_init", false}, {"no_edit", true}};
  for (const Case& c : refused) {
    FakeEngine fake(c.variant);
    SeamGuard seam;
    vq_proxy* h = garbage();
    int rc = c.edit ? vq_proxy_init_edit(&h, fake.dir().c_str(), nullptr)
                    : vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr);
    EXPECT_EQ(rc, -708) << c.variant;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(seam.counts().loads, 1) << c.variant;
    EXPECT_EQ(seam.counts().unloads, 1) << c.variant; /* unloaded again */
    EXPECT_EQ(seam.counts().allocs, 0);
  }
  {
    /* an edit handle: vq_init_edit_mode(&session, null) on tamsl98 */
    FakeEngine fake("v98");
    vq_proxy* h = nullptr;
    ASSERT_EQ(vq_proxy_init_edit(&h, fake.dir().c_str(), nullptr), 0);
    auto calls = fake.calls_of(FAKE_vq_init_edit_mode);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], 0u);
    EXPECT_TRUE(fake.calls_of(FAKE_vq_init2).empty());
    EXPECT_EQ(h->context->version_index, 9);
    EXPECT_EQ(vq_proxy_close(h), 0);
    /* always the file of version index 9 */
    ErrorText err;
    EXPECT_EQ(vq_proxy_init_edit(&h, fake_dir("v82").c_str(), err.data()), -1);
    EXPECT_NE(err.text().find("/libtamsl98.so\""), std::string::npos) << err.text();
  }
}

TEST(ProxyOpen, EngineResultsOfTheInitialisation) {
  {
    FakeEngine fake("warning"); /* answers 3 */
    vq_proxy* h = nullptr;
    EXPECT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vq_proxy_close(h), 0);
  }
  /* a failure returns the engine's code and closes the session it left */
  FakeEngine fake("v98");
  for (int code : {-102, -600, -5}) {
    fake.set_result(FAKE_vq_init2, code);
    SeamGuard seam;
    vq_proxy* h = garbage();
    EXPECT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), code);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(fake.live_sessions(), 0) << code;
    EXPECT_EQ(seam.counts().unloads, seam.counts().loads);
    EXPECT_EQ(seam.counts().releases, seam.counts().allocs);
  }
}

TEST(ProxyOpen, FilesThatCannotBeLoadedGiveTheLoadersText) {
  TempDir tmp;
  const std::string empty = tmp.path.string();
  std::ofstream(tmp.path / "plain") << "not a library\n";
  fs::create_directory(tmp.path / "text");
  std::ofstream(tmp.path / "text" / "libtamsl98.so") << "not a library either\n";
  struct Case {
    std::string dir;
    std::string path; /* the joined path in the text */
  } cases[] = {
      {empty, empty + "/libtamsl98.so"},
      {empty + "/", empty + "/libtamsl98.so"},
      {(tmp.path / "plain").string(), (tmp.path / "plain").string() + "/libtamsl98.so"},
      {(tmp.path / "text").string(), (tmp.path / "text").string() + "/libtamsl98.so"},
      {"", "./libtamsl98.so"}, /* the working directory, never the search path */
      {"no/such/dir", "no/such/dir/libtamsl98.so"},
  };
  for (const Case& c : cases) {
    SeamGuard seam;
    vq_proxy* h = garbage();
    ErrorText err;
    EXPECT_EQ(vq_proxy_init(&h, c.dir.c_str(), 9, err.data()), -1) << c.dir;
    EXPECT_EQ(h, nullptr);
    const std::string head = "Could not find \"" + c.path + "\": ";
    EXPECT_EQ(err.text().substr(0, head.size()), head) << err.text();
    EXPECT_GT(err.text().size(), head.size()) << "no description: " << err.text();
    EXPECT_EQ(seam.counts().loads, 0);
    /* a null buffer: the same result, nothing written */
    h = garbage();
    EXPECT_EQ(vq_proxy_init(&h, c.dir.c_str(), 9, nullptr), -1);
    EXPECT_EQ(h, nullptr);
  }
}

TEST(ProxyOpen, OverlongDirectoriesAreNeverLoadedCut) {
  /* "/" and n characters joined to "/libtamsl98.so": 16383 for n = 16368 */
  const size_t longest = PROXY_PATH_SIZE - 1 - strlen("/libtamsl98.so") - 1;
  std::string accents(5000, 'x');
  for (int i = 0; i < 6000; i++) accents += "\xc3\xa9"; /* e acute, two bytes */
  struct Case {
    std::string dir;
  } cases[] = {
      {std::string(20000, 'd')},
      {"/" + std::string(longest + 1, 'd')}, /* one byte too long joined */
      {accents},
  };
  for (const Case& c : cases) {
    SeamGuard seam;
    vq_proxy* h = garbage();
    ErrorText err;
    EXPECT_EQ(vq_proxy_init(&h, c.dir.c_str(), 9, err.data()), -1);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(seam.counts().load_calls, 0);
    std::string text = err.text();
    EXPECT_LT(text.size(), static_cast<size_t>(VQ_PROXY_ERROR_TEXT_SIZE));
    EXPECT_EQ(text.rfind("Could not find \"", 0), 0u) << text.substr(0, 40);
    EXPECT_TRUE(whole_utf8(text));
  }
  /* a joined path of 16383 characters fits and is tried */
  SeamGuard seam;
  const std::string fits = "/" + std::string(longest, 'd');
  ErrorText err;
  vq_proxy* h = garbage();
  EXPECT_EQ(vq_proxy_init(&h, fits.c_str(), 9, err.data()), -1);
  EXPECT_EQ(seam.counts().load_calls, 1);
  EXPECT_EQ(err.text().rfind("Could not find \"" + fits + "/libtamsl98.so\": ", 0), 0u);
}

TEST(ProxyOpen, FailureAtEveryStepLeavesNothingBehind) {
  FakeEngine fake("v82");
  struct Case {
    int fail_load_at, fail_alloc_at, fail_create_at;
    int rc;
  } cases[] = {
      {1, 0, 0, -1},   /* the load */
      {0, 1, 0, -600}, /* the handle */
      {0, 2, 0, -600}, /* the context */
      {0, 3, 0, -600}, /* the use count */
      {0, 0, 1, -1},   /* the lock */
  };
  for (const Case& c : cases) {
    SeamGuard seam;
    seam.counts().fail_load_at = c.fail_load_at;
    seam.counts().fail_alloc_at = c.fail_alloc_at;
    seam.counts().fail_create_at = c.fail_create_at;
    vq_proxy* h = garbage();
    EXPECT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 0, nullptr), c.rc);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(seam.counts().unloads, seam.counts().loads);
    EXPECT_EQ(seam.counts().releases, seam.counts().allocs);
    EXPECT_EQ(seam.counts().creates, seam.counts().destroys);
    EXPECT_EQ(fake.live_sessions(), 0);
  }
}

TEST(ProxyClone, AVersionZeroFamilySharesOneCountAndOneLock) {
  FakeEngine fake("v82");
  /* the three handles closed in every order */
  std::vector<int> order = {0, 1, 2};
  do {
    SeamGuard seam;
    vq_proxy* h[3] = {};
    ASSERT_EQ(vq_proxy_init(&h[0], fake.dir().c_str(), 0, nullptr), 0);
    ASSERT_EQ(vq_proxy_clone(h[0], &h[1], nullptr), 0);
    ASSERT_EQ(vq_proxy_clone(h[1], &h[2], nullptr), 0); /* a clone of a clone */
    np_mutex* lock = h[0]->context->call_mutex;
    int32_t* count = h[0]->context->use_count;
    ASSERT_NE(lock, nullptr);
    for (vq_proxy* p : h) {
      EXPECT_EQ(p->context->call_mutex, lock);
      EXPECT_EQ(p->context->use_count, count);
      EXPECT_EQ(p->context->version_index, 0);
    }
    EXPECT_EQ(*count, 3);
    EXPECT_EQ(seam.counts().loads, 3); /* each handle its own load */
    EXPECT_NE(h[1]->session, h[0]->session);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(seam.counts().destroys, 0);
      EXPECT_EQ(vq_proxy_close(h[order[i]]), 0);
      if (i < 2) {
        EXPECT_EQ(*count, 2 - i);
      }
    }
    ASSERT_EQ(seam.counts().destroys, 1);
    EXPECT_EQ(seam.counts().destroyed[0], lock);
    EXPECT_EQ(seam.counts().unloads, 3);
    EXPECT_EQ(fake.live_sessions(), 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ProxyClone, ClonesOfANewerVersionHaveNoLock) {
  FakeEngine fake("v95");
  vq_proxy* h = nullptr;
  vq_proxy* c = nullptr;
  ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 6, nullptr), 0);
  ASSERT_EQ(vq_proxy_clone(h, &c, nullptr), 0);
  auto clones = fake.calls_of(FAKE_vq_clone);
  ASSERT_EQ(clones.size(), 1u);
  EXPECT_EQ(clones[0].args[0], fake_bits(h->session));
  EXPECT_EQ(c->context->call_mutex, nullptr);
  EXPECT_EQ(c->context->use_count, nullptr);
  EXPECT_EQ(c->context->version_index, 6);
  EXPECT_STREQ(c->context->engine_dir, h->context->engine_dir);
  EXPECT_NE(c->context->library, h->context->library);
  EXPECT_EQ(vq_proxy_close(c), 0);
  uint32_t n = 0;
  EXPECT_EQ(proxy__vq_error_count_get(h, &n), 0); /* the source still works */
  EXPECT_EQ(vq_proxy_close(h), 0);
  EXPECT_EQ(fake.live_sessions(), 0);
}

TEST(ProxyClone, FailuresLeaveANullHandleAndTheSourceAsItWas) {
  {
    FakeEngine fake("no_clone");
    vq_proxy* h = nullptr;
    ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
    vq_proxy* c = garbage();
    EXPECT_EQ(vq_proxy_clone(h, &c, nullptr), -700);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(vq_proxy_close(h), 0);
  }
  FakeEngine fake("v82");
  vq_proxy* h = nullptr;
  ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 0, nullptr), 0);
  struct Case {
    int engine_rc; /* what the engine's vq_clone answers */
    int fail_alloc_at, fail_load_at;
    int rc;
  } cases[] = {
      {-500, 0, 0, -500}, {-102, 0, 0, -102}, /* -102 leaves a session to close */
      {0, 1, 0, -600},    {0, 2, 0, -600},    {0, 0, 1, -1},
  };
  for (const Case& c : cases) {
    fake.set_result(FAKE_vq_clone, c.engine_rc);
    SeamGuard seam;
    seam.counts().fail_alloc_at = c.fail_alloc_at;
    seam.counts().fail_load_at = c.fail_load_at;
    vq_proxy* out = garbage();
    ErrorText err;
    EXPECT_EQ(vq_proxy_clone(h, &out, err.data()), c.rc);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(seam.counts().unloads, seam.counts().loads);
    EXPECT_EQ(seam.counts().releases, seam.counts().allocs);
    EXPECT_EQ(fake.live_sessions(), 1); /* the source's alone */
    EXPECT_EQ(*h->context->use_count, 1);
    if (c.fail_load_at) {
      EXPECT_EQ(err.text().rfind("Could not find \"", 0), 0u);
    }
  }
  vq_proxy* out = garbage();
  EXPECT_EQ(vq_proxy_clone(nullptr, &out, nullptr), -100);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(vq_proxy_clone(h, nullptr, nullptr), -802);
  EXPECT_EQ(vq_proxy_close(h), 0);
}

TEST(ProxyClone, FamiliesCloseOnSeveralThreadsAtOnce) {
  FakeEngine fake("v82");
  for (int round = 0; round < 20; round++) {
    vq_proxy* first = nullptr;
    ASSERT_EQ(vq_proxy_init(&first, fake.dir().c_str(), 0, nullptr), 0);
    std::vector<vq_proxy*> handles = {first};
    for (int i = 0; i < 7; i++) {
      vq_proxy* c = nullptr;
      ASSERT_EQ(vq_proxy_clone(handles[static_cast<size_t>(i) / 2], &c, nullptr), 0);
      handles.push_back(c);
    }
    EXPECT_EQ(*first->context->use_count, 8);
    std::vector<std::thread> threads;
    for (vq_proxy* p : handles) threads.emplace_back([p] { EXPECT_EQ(vq_proxy_close(p), 0); });
    for (auto& t : threads) t.join();
    /* a second destroy or none would show as a double free or a leak */
  }
  EXPECT_EQ(fake.live_sessions(), 0);
}

TEST(ProxyClose, WithoutVqCloseNothingIsReleased) {
  FakeEngine fake("no_close");
  vq_proxy* h = nullptr;
  ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
  EXPECT_EQ(vq_proxy_close(h), -708);
  EXPECT_EQ(vq_proxy_close(h), -708);
  uint32_t n = 0;
  fake.set_result(FAKE_vq_error_count_get, 4);
  EXPECT_EQ(proxy__vq_error_count_get(h, &n), 4); /* still usable */
  EXPECT_EQ(vq_proxy_close(nullptr), 0);
  /* what a close would have freed, freed here */
  fake.drop_sessions();
  proxy_sys.dso_unload(h->context->library);
  proxy_sys.release(h->context);
  proxy_sys.release(h);
}

TEST(ProxyStatics, VersionAndCriticalityTakeNoSession) {
  FakeEngine fake("v98");
  vq_proxy* h = nullptr;
  ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
  char text[VQ_VERSION_TEXT_SIZE] = "";
  EXPECT_EQ(vq_proxy_version_get(h, text), 2432);
  EXPECT_STREQ(text, "Fake engine 9.8");
  EXPECT_EQ(vq_proxy_version_get(h, nullptr), 2432);
  auto calls = fake.calls_of(FAKE_vq_version_get);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[0], fake_bits(text));
  EXPECT_EQ(calls[1].args[0], 0u);
  fake.set_result(FAKE_vq_version_get, 0x7ABCD);
  EXPECT_EQ(vq_proxy_version_get(h, nullptr), 0xABCD); /* the low 16 bits */
  fake.set_result(FAKE_vq_version_get, -5);
  EXPECT_EQ(vq_proxy_version_get(h, nullptr), 0xFFFB);
  EXPECT_EQ(vq_proxy_error_is_critical(h, -100), 1);
  EXPECT_EQ(vq_proxy_error_is_critical(h, -600), 1);
  EXPECT_EQ(vq_proxy_error_is_critical(h, -5), 0);
  EXPECT_EQ(fake.calls_of(FAKE_vq_error_is_critical).back().args[0], fake_bits(int32_t{-5}));
  EXPECT_EQ(vq_proxy_version_get(nullptr, text), -700);
  EXPECT_EQ(vq_proxy_error_is_critical(nullptr, -100), 0);
  EXPECT_EQ(vq_proxy_close(h), 0);

  struct Case {
    const char* variant;
    int version, critical;
  } lacking[] = {{"no_version", -700, 1}, {"no_critical", 2432, 0}};
  for (const Case& c : lacking) {
    FakeEngine f(c.variant);
    ASSERT_EQ(vq_proxy_init(&h, f.dir().c_str(), 9, nullptr), 0);
    EXPECT_EQ(vq_proxy_version_get(h, text), c.version) << c.variant;
    EXPECT_EQ(vq_proxy_version_get(h, text), c.version) << c.variant;
    for (int code : {-100, -600, 0}) {
      EXPECT_EQ(vq_proxy_error_is_critical(h, code), code ? c.critical : 0);
    }
    EXPECT_EQ(vq_proxy_close(h), 0);
  }
}

TEST(ProxyRefused, LifeCycleExportsAnswer700AndTouchNothing) {
  FakeEngine fake("v98");
  vq_proxy* h = nullptr;
  ASSERT_EQ(vq_proxy_init(&h, fake.dir().c_str(), 9, nullptr), 0);
  fake.clear();
  vq_session* s = reinterpret_cast<vq_session*>(static_cast<uintptr_t>(0x4321));
  EXPECT_EQ(vq_init(&s, "/root"), -700);
  EXPECT_EQ(vq_init2(&s, "/home", nullptr), -700);
  EXPECT_EQ(vq_clone(h->session, &s), -700);
  EXPECT_EQ(s, reinterpret_cast<vq_session*>(static_cast<uintptr_t>(0x4321)));
  EXPECT_EQ(vq_close(h->session), -700);
  EXPECT_EQ(vq_init(nullptr, nullptr), -700);
  EXPECT_EQ(vq_close(nullptr), -700);
  EXPECT_TRUE(fake.log().empty()); /* the engine heard nothing */
  EXPECT_EQ(fake.live_sessions(), 1);
  uint32_t n = 0;
  EXPECT_EQ(proxy__vq_error_count_get(h, &n), 0); /* the handle is open */
  EXPECT_EQ(vq_proxy_close(h), 0);
  EXPECT_EQ(fake.live_sessions(), 0);
}

}  // namespace

/* Forwarding on the recording fake engines: every forwarder passes the
** session first and every argument unchanged and returns the engine's
** result; the entry cache; functions the engine lacks; the version-0
** lock and its failure; the value-returning forwarders; the forwarders
** whose engine function takes no session in a version-0 engine; a second
** handle. */
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_calls.h"
#include "proxy_context.h"
#include "proxy_test_util.h"
#include "tmproxy.h"

namespace {

#include "proxy_calls.inc"

/* An open handle on a fake, closed at the end. */
struct Handle {
  vq_proxy* h = nullptr;
  Handle(const FakeEngine& fake, int version) {
    EXPECT_EQ(vq_proxy_init(&h, fake.dir().c_str(), version, nullptr), 0) << fake.dir();
  }
  ~Handle() {
    if (h != nullptr) {
      EXPECT_EQ(vq_proxy_close(h), 0);
    }
  }
};

/* Runs every forwarder once through p (a second handle q where one is
** taken) and checks what the engine received and what came back. */
void every_forwarder(const FakeEngine& fake, vq_proxy* p, vq_proxy* q, bool version0) {
  int salt = 0;
  for (const proxy_call_case& c : proxy_call_cases) {
    salt++;
    const int64_t answer = c.kind == PROXY_RESULT_INT ? 1000 + salt : 0x40000000 + salt;
    fake.set_result(c.which, answer);
    fake.clear();
    proxy_call_args expect;
    expect.version0 = version0;
    expect.salt = salt;
    int64_t got = c.call(p, q, &expect);
    std::vector<fake_record> log = fake.log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].which, c.which) << c.name; /* the function of its own name */
    ASSERT_EQ(static_cast<size_t>(log[0].count), expect.bits.size()) << c.name;
    for (size_t k = 0; k < expect.bits.size(); k++) {
      EXPECT_EQ(log[0].args[k], expect.bits[k]) << c.name << " argument " << k;
    }
    if (c.kind != PROXY_RESULT_VOID) {
      EXPECT_EQ(got, answer) << c.name;
    }
  }
}

TEST(ProxyForward, EveryForwarderPassesTheSessionAndEveryArgumentUnchanged) {
  FakeEngine v98("v98");
  FakeEngine v97("v97");
  Handle p(v98, 9);
  Handle q(v97, 8); /* another family: only its session is passed */
  every_forwarder(v98, p.h, q.h, false);
  EXPECT_TRUE(v97.calls_of(FAKE_vq_error_count_get).empty());
}

TEST(ProxyForward, AVersionZeroEngineIsCalledUnderTheFamilyLock) {
  FakeEngine v82("v82");
  Handle p(v82, 0);
  Handle q(v82, 0);
  SeamGuard seam;
  every_forwarder(v82, p.h, q.h, true);
  const int calls = static_cast<int>(sizeof proxy_call_cases / sizeof proxy_call_cases[0]);
  EXPECT_EQ(seam.counts().locks, calls);
  EXPECT_EQ(seam.counts().unlocks, calls);
}

TEST(ProxyForward, EachFunctionIsLookedUpOncePerContext) {
  FakeEngine fake("v98");
  Handle p(fake, 9);
  Handle c(fake, 9);
  SeamGuard seam;
  uint32_t n = 0;
  for (int i = 0; i < 3; i++) EXPECT_EQ(proxy__vq_error_count_get(p.h, &n), 0);
  EXPECT_EQ(seam.counts().getsyms, 1);
  EXPECT_NE(p.h->context->entries[PROXY_ENTRY_vq_error_count_get], nullptr);
  /* another handle resolves into its own cache */
  EXPECT_EQ(c.h->context->entries[PROXY_ENTRY_vq_error_count_get], nullptr);
  EXPECT_EQ(proxy__vq_error_count_get(c.h, &n), 0);
  EXPECT_EQ(seam.counts().getsyms, 2);
  EXPECT_EQ(seam.counts().locks, 0); /* version 9 takes no lock */
}

TEST(ProxyForward, AMissingFunctionGives700WithoutTouchingTheLock) {
  FakeEngine fake("v82_sparse"); /* lacks vq_chop_string and vq_options_get */
  Handle p(fake, 0);
  SeamGuard seam;
  char* words[4] = {};
  int32_t count = 4;
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(proxy__vq_chop_string(p.h, 0, "a b", words, &count), -700);
    EXPECT_EQ(proxy__vq_options_get(p.h), 0u); /* a value: 0, never -700 */
  }
  EXPECT_EQ(seam.counts().getsyms, 6); /* looked for again on every call */
  EXPECT_EQ(seam.counts().locks, 0);
  EXPECT_EQ(p.h->context->entries[PROXY_ENTRY_vq_chop_string], nullptr);
  /* the other forwarders keep working */
  uint32_t n = 0;
  fake.set_result(FAKE_vq_error_count_get, 2);
  EXPECT_EQ(proxy__vq_error_count_get(p.h, &n), 2);
  EXPECT_EQ(seam.counts().locks, 1);
  EXPECT_TRUE(fake.calls_of(FAKE_vq_chop_string).empty());
}

TEST(ProxyForward, ValueReturningForwardersAnswerZeroOrNothing) {
  {
    FakeEngine fake("no_options_get");
    Handle p(fake, 9);
    EXPECT_EQ(proxy__vq_options_get(p.h), 0u);
    fake.set_result(FAKE_vq_options_set, 0x12340000);
    EXPECT_EQ(proxy__vq_options_set(p.h, 0x00100000u), 0x12340000u);
  }
  {
    FakeEngine fake("no_iterator_next");
    Handle p(fake, 9);
    proxy__vq_iterator_next(p.h, nullptr); /* simply returns */
    EXPECT_TRUE(fake.log().size() == 1u); /* the init alone */
  }
  /* a null handle: -100 from a result code, 0 or nothing from a value */
  uint32_t n = 0;
  EXPECT_EQ(proxy__vq_error_count_get(nullptr, &n), -100);
  EXPECT_EQ(proxy__vq_options_get(nullptr), 0u);
  EXPECT_EQ(proxy__vq_iterator_at(nullptr, nullptr), 0);
  EXPECT_EQ(proxy__vq_supported_locale_count_get(nullptr, &n), -100);
  proxy__vq_iterator_next(nullptr, nullptr);
}

TEST(ProxyForward, AFailedLockGivesMinusOneWithoutAnEngineCall) {
  FakeEngine fake("v82");
  Handle p(fake, 0);
  uint32_t n = 0;
  EXPECT_EQ(proxy__vq_error_count_get(p.h, &n), 0); /* fills the entry */
  fake.clear();
  fake.set_result(FAKE_vq_options_get, 0x00100000);
  fake.set_result(FAKE_vq_iterator_at, 17);
  SeamGuard seam;
  seam.counts().fail_lock = true;
  EXPECT_EQ(proxy__vq_error_count_get(p.h, &n), -1);
  EXPECT_EQ(proxy__vq_options_get(p.h), 0u);
  EXPECT_EQ(proxy__vq_iterator_at(p.h, nullptr), 0);
  EXPECT_EQ(proxy__vq_iterator_error(p.h, nullptr), 0);
  proxy__vq_iterator_next(p.h, nullptr);
  EXPECT_EQ(proxy__vq_supported_locale_count_get(p.h, &n), -1);
  EXPECT_TRUE(fake.log().empty());
  EXPECT_EQ(seam.counts().unlocks, 0);
  EXPECT_NE(p.h->context->entries[PROXY_ENTRY_vq_error_count_get], nullptr); /* stays filled */
  seam.counts().fail_lock = false;
  EXPECT_EQ(proxy__vq_options_get(p.h), 0x00100000u);
  EXPECT_EQ(proxy__vq_iterator_at(p.h, nullptr), 17);
}

TEST(ProxyForward, SessionlessFormsOfTheVersionZeroEngine) {
  struct Case {
    const char* variant;
    int version;
  } cases[] = {{"v82", 0}, {"v90", 1}, {"v98", 9}};
  for (const Case& c : cases) {
    FakeEngine fake(c.variant);
    Handle p(fake, c.version);
    const uint64_t session = fake_bits(p.h->session);
    const bool v0 = c.version == 0;
    uint32_t count = 0;
    int32_t code = 0;
    vq_locale_iterator* it = reinterpret_cast<vq_locale_iterator*>(static_cast<uintptr_t>(0x880));
    vq_locale_iterator** begin = reinterpret_cast<vq_locale_iterator**>(static_cast<uintptr_t>(0x990));
    fake.clear();
    EXPECT_EQ(proxy__vq_supported_locale_count_get(p.h, &count), 0);
    EXPECT_EQ(proxy__vq_available_locale_code_get_begin(p.h, begin), 0);
    EXPECT_EQ(proxy__vq_available_locale_code_get_next(p.h, it, &code), 0);
    EXPECT_EQ(proxy__vq_available_locale_code_get_end(p.h, it), 0);
    EXPECT_EQ(proxy__vq_patrn_info_free(p.h, nullptr), 0);
    std::vector<fake_record> log = fake.log();
    ASSERT_EQ(log.size(), 5u);
    const std::vector<std::vector<uint64_t>> expected = {
        v0 ? std::vector<uint64_t>{fake_bits(&count)} : std::vector<uint64_t>{session, fake_bits(&count)},
        {session, fake_bits(begin)}, /* _begin passes the session at every version */
        v0 ? std::vector<uint64_t>{fake_bits(it), fake_bits(&code)}
           : std::vector<uint64_t>{session, fake_bits(it), fake_bits(&code)},
        v0 ? std::vector<uint64_t>{fake_bits(it)} : std::vector<uint64_t>{session, fake_bits(it)},
        v0 ? std::vector<uint64_t>{0} : std::vector<uint64_t>{session, 0},
    };
    for (size_t i = 0; i < expected.size(); i++) {
      ASSERT_EQ(static_cast<size_t>(log[i].count), expected[i].size()) << c.variant << " call " << i;
      for (size_t k = 0; k < expected[i].size(); k++) {
        EXPECT_EQ(log[i].args[k], expected[i][k]) << c.variant << " call " << i;
      }
    }
    /* the entry of the context's form is filled, the other is not */
    void* const* e = p.h->context->entries;
    EXPECT_EQ(e[PROXY_ENTRY_vq_supported_locale_count_get] != nullptr, !v0);
    EXPECT_EQ(e[PROXY_ENTRY_vq_supported_locale_count_get_V0] != nullptr, v0);
  }
}

TEST(ProxyForward, ASecondHandlePassesItsSessionAndTakesNoLock) {
  FakeEngine fake("v82");
  Handle p(fake, 0);
  Handle q(fake, 0); /* another family of the same file */
  vq_proxy* clone = nullptr;
  ASSERT_EQ(vq_proxy_clone(p.h, &clone, nullptr), 0);
  vq_lock* lock = reinterpret_cast<vq_lock*>(static_cast<uintptr_t>(0x770));
  struct Case {
    vq_proxy* second;
    uint64_t session;
  } cases[] = {{q.h, fake_bits(q.h->session)},
               {clone, fake_bits(clone->session)},
               {p.h, fake_bits(p.h->session)},
               {nullptr, 0}};
  EXPECT_EQ(proxy__vq_mrl_locale_create_empty(p.h, q.h, 29840, lock), 0); /* resolves */
  for (const Case& c : cases) {
    SeamGuard seam;
    fake.clear();
    EXPECT_EQ(proxy__vq_mrl_locale_create_empty(p.h, c.second, 29840, lock), 0);
    auto calls = fake.calls_of(FAKE_vq_mrl_locale_create_empty);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], fake_bits(p.h->session));
    EXPECT_EQ(calls[0].args[1], c.session);
    EXPECT_EQ(calls[0].args[2], 29840u);
    EXPECT_EQ(calls[0].args[3], fake_bits(lock));
    EXPECT_EQ(seam.counts().locks, 1); /* the first handle's lock, once */
    EXPECT_EQ(seam.counts().getsyms, 0); /* resolved through the first handle's cache */
    if (c.second != nullptr && c.second != p.h) {
      EXPECT_EQ(c.second->context->entries[PROXY_ENTRY_vq_mrl_locale_create_empty], nullptr);
    }
  }
  EXPECT_EQ(vq_proxy_close(clone), 0);
}

}  // namespace

/* Forwarding on the recording fake engines: every forwarder passes the
** session first and every argument unchanged and returns the engine's
** result; the entry cache; functions the engine lacks; the version-0
** lock and its failure; the value-returning forwarders; the forwarders
** whose engine function takes no session in a version-0 engine; a second
** handle; doubles and extreme integers; the cache of a clone. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>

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
      /* the engine never sees a proxy handle */
      EXPECT_NE(log[0].args[k], fake_bits(p)) << c.name << " argument " << k;
      EXPECT_NE(log[0].args[k], fake_bits(q)) << c.name << " argument " << k;
    }
    if (c.kind != PROXY_RESULT_VOID) {
      EXPECT_EQ(got, answer) << c.name;
    }
  }
  /* every forwarder ran; the spare entries are still empty */
  for (int e = 1290; e <= 1296; e++) EXPECT_EQ(p->context->entries[e], nullptr) << e;
  EXPECT_NE(p->context->entries[PROXY_ENTRY_COUNT - 1], nullptr);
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

TEST(ProxyForward, ZmeiCallsPassTheSecondSessionUnderTheFirstLockOnly) {
  FakeEngine fake("v82");
  Handle p(fake, 0);
  Handle q(fake, 0); /* another family of the same file, with a lock of its own */
  vq_proxy* clone = nullptr;
  ASSERT_EQ(vq_proxy_clone(q.h, &clone, nullptr), 0);
  vq_zmei_item** items = reinterpret_cast<vq_zmei_item**>(static_cast<uintptr_t>(0x3300));
  uint32_t index_dst = 0;
  int32_t ret = 0;
  struct Case {
    const char* what;
    vq_proxy* first;
    vq_proxy* second;
  } cases[] = {
      {"two families", p.h, q.h},
      {"the same handle twice", p.h, p.h},
      {"a clone first, its source second", clone, q.h},
      {"a null second handle", p.h, nullptr},
  };
  for (const Case& c : cases) {
    /* resolve outside the counts */
    proxy__vq_case_defn_zmei_copy(c.first, c.second, 0, "f", "o", items, 0, &index_dst);
    proxy__vq_scheme_zmei_compare(c.first, c.second, 0, 0, items, 0, &ret);
    fake.clear();
    fake.set_result(FAKE_vq_case_defn_zmei_copy, 5);
    fake.set_result(FAKE_vq_scheme_zmei_compare, -1003);
    SeamGuard seam;
    EXPECT_EQ(proxy__vq_case_defn_zmei_copy(c.first, c.second, 7, "file", "obj", items, 2,
                                            &index_dst),
              5)
        << c.what;
    EXPECT_EQ(proxy__vq_scheme_zmei_compare(c.first, c.second, -1, INT32_MIN, items, 3, &ret),
              -1003)
        << c.what;
    EXPECT_EQ(seam.counts().locks, 2) << c.what; /* one per call, the first handle's */
    EXPECT_EQ(seam.counts().unlocks, 2) << c.what;
    EXPECT_EQ(seam.counts().getsyms, 0) << c.what;
    const uint64_t first = fake_bits(c.first->session);
    const uint64_t second = fake_bits(c.second != nullptr ? c.second->session : nullptr);
    std::vector<fake_record> log = fake.log();
    ASSERT_EQ(log.size(), 2u) << c.what;
    const std::vector<uint64_t> copy = {first, second, 7, fake_bits("file"), 0, fake_bits(items),
                                        2, fake_bits(&index_dst)};
    ASSERT_EQ(log[0].count, 8) << c.what;
    for (int k = 0; k < 8; k++) {
      if (k == 3 || k == 4) continue; /* the literals' addresses need not be shared */
      EXPECT_EQ(log[0].args[k], copy[k]) << c.what << " argument " << k;
    }
    const std::vector<uint64_t> compare = {first, second, fake_bits(int32_t{-1}),
                                           fake_bits(INT32_MIN), fake_bits(items), 3,
                                           fake_bits(&ret)};
    ASSERT_EQ(log[1].count, 7) << c.what;
    for (int k = 0; k < 7; k++) EXPECT_EQ(log[1].args[k], compare[k]) << c.what << " argument " << k;
  }
  /* the second handle's cache is not used: q never resolved the compare
  ** as a first handle */
  EXPECT_EQ(q.h->context->entries[PROXY_ENTRY_vq_scheme_zmei_compare], nullptr);
  EXPECT_EQ(vq_proxy_close(clone), 0);
}

TEST(ProxyForward, DoublesArriveBitForBit) {
  FakeEngine fake("v98");
  Handle p(fake, 9);
  const double values[] = {0.1,
                           -0.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min() / 3,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::max()};
  for (double v : values) {
    /* a NaN with a payload of its own, too */
    for (uint64_t payload : {uint64_t{0}, uint64_t{0x5a5a5}}) {
      double d = v;
      if (payload != 0 && isnan(v)) {
        uint64_t bits = fake_bits(v) | payload;
        memcpy(&d, &bits, sizeof d);
      }
      fake.clear();
      EXPECT_EQ(proxy__vq_match_defn_final_score_threshold_set(p.h, 3, d), 0);
      EXPECT_EQ(proxy__vq_match_defn_token_combination_rule_weight_set(p.h, 4, 0xFFFFFFFFu, d), 0);
      std::vector<fake_record> log = fake.log();
      ASSERT_EQ(log.size(), 2u);
      ASSERT_EQ(log[0].count, 3);
      EXPECT_EQ(log[0].args[1], 3u);
      EXPECT_EQ(log[0].args[2], fake_bits(d)) << v;
      ASSERT_EQ(log[1].count, 4);
      EXPECT_EQ(log[1].args[2], 0xFFFFFFFFu);
      EXPECT_EQ(log[1].args[3], fake_bits(d)) << v;
    }
  }
}

TEST(ProxyForward, ResultsPassBackUnchanged) {
  FakeEngine fake("v98");
  Handle p(fake, 9);
  char code[64] = "";
  /* the count of a match encoding, warnings and errors alike */
  for (int64_t result : {int64_t{0}, int64_t{37}, int64_t{INT32_MAX}, int64_t{-1}, int64_t{INT32_MIN}}) {
    fake.set_result(FAKE_vq_match_encode, result);
    EXPECT_EQ(proxy__vq_match_encode(p.h, code), result);
  }
  /* integers of -1 and INT32_MIN reach the engine as they are */
  int32_t n = 0;
  for (int32_t index : {-1, INT32_MIN}) {
    fake.clear();
    EXPECT_EQ(proxy__vq_chop_string_with_info(p.h, index, "x", nullptr, &n, nullptr), 0);
    auto calls = fake.calls_of(FAKE_vq_chop_string_with_info);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], fake_bits(index));
  }
}

TEST(ProxyForward, PatternInfoTakesNoSessionInAVersionZeroEngine) {
  for (int version : {0, 9}) {
    FakeEngine fake(version == 0 ? "v82" : "v98");
    Handle p(fake, version);
    vq_patrn_info* info = nullptr;
    vq_patrn_info* made = reinterpret_cast<vq_patrn_info*>(static_cast<uintptr_t>(0x6600));
    fake.clear();
    EXPECT_EQ(proxy__vq_patrn_info_init(p.h, &info), 0);
    EXPECT_EQ(proxy__vq_patrn_info_free(p.h, made), 0);
    std::vector<fake_record> log = fake.log();
    ASSERT_EQ(log.size(), 2u);
    if (version == 0) {
      ASSERT_EQ(log[0].count, 1);
      EXPECT_EQ(log[0].args[0], fake_bits(&info));
      ASSERT_EQ(log[1].count, 1);
      EXPECT_EQ(log[1].args[0], fake_bits(made));
    } else {
      ASSERT_EQ(log[0].count, 2);
      EXPECT_EQ(log[0].args[0], fake_bits(p.h->session));
      EXPECT_EQ(log[0].args[1], fake_bits(&info));
      ASSERT_EQ(log[1].count, 2);
      EXPECT_EQ(log[1].args[1], fake_bits(made));
    }
    void* const* e = p.h->context->entries;
    EXPECT_EQ(e[1998] != nullptr, version != 0);
    EXPECT_EQ(e[1999] != nullptr, version == 0);
    EXPECT_EQ(e[2000] != nullptr, version != 0);
    EXPECT_EQ(e[2001] != nullptr, version == 0);
  }
}

TEST(ProxyForward, AMissingInfoFunctionLeavesItsOutParameterAlone) {
  FakeEngine fake("no_gender_info"); /* lacks vq_gender_info_init */
  Handle p(fake, 9);
  SeamGuard seam;
  vq_gender_info* const untouched = reinterpret_cast<vq_gender_info*>(static_cast<uintptr_t>(0x4242));
  vq_gender_info* info = untouched;
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(proxy__vq_gender_info_init(p.h, &info), -700);
    EXPECT_EQ(info, untouched);
  }
  EXPECT_EQ(seam.counts().getsyms, 3);
  EXPECT_EQ(p.h->context->entries[PROXY_ENTRY_vq_gender_info_init], nullptr);
  fake.set_result(FAKE_vq_gender_info_free, 3);
  EXPECT_EQ(proxy__vq_gender_info_free(p.h, untouched), 3); /* the others work */
  vq_extract_info* extract = nullptr;
  EXPECT_EQ(proxy__vq_extract_info_init(p.h, &extract), 0);
  EXPECT_TRUE(fake.calls_of(FAKE_vq_gender_info_init).empty());
}

TEST(ProxyForward, ACloneLooksEveryFunctionUpInItsOwnLoad) {
  FakeEngine fake("v82");
  Handle p(fake, 0);
  vq_parse_info* info = nullptr;
  EXPECT_EQ(proxy__vq_parse_info_init(p.h, &info), 0); /* filled in the source only */
  vq_proxy* clone = nullptr;
  ASSERT_EQ(vq_proxy_clone(p.h, &clone, nullptr), 0);
  for (int e = 0; e < PROXY_ENTRY_COUNT; e++) EXPECT_EQ(clone->context->entries[e], nullptr) << e;
  SeamGuard seam;
  EXPECT_EQ(proxy__vq_parse_info_init(clone, &info), 0);
  EXPECT_EQ(proxy__vq_parse_info_init(clone, &info), 0);
  EXPECT_EQ(seam.counts().getsyms, 1);
  EXPECT_EQ(seam.counts().locks, 2); /* the family's shared lock */
  EXPECT_NE(clone->context->entries[PROXY_ENTRY_vq_parse_info_init], nullptr);
  EXPECT_EQ(clone->context->call_mutex, p.h->context->call_mutex);
  EXPECT_EQ(vq_proxy_close(clone), 0);
}

}  // namespace

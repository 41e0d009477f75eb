/* The cache layout: the entries of chosen functions, one entry per listed
** function (two for a version-dependent one) with no entry shared, the
** spare entries left free, and the size of a context's cache. The names
** come from forwarders.list itself, so the test follows the list. */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_context.h"
#include "proxy_test_util.h"

namespace {

/* The functions with two entries, the second of the version-0 form. */
const std::map<std::string, int> kSecondEntries = {
    {"vq_supported_locale_count_get", PROXY_ENTRY_vq_supported_locale_count_get_V0},
    {"vq_supported_locale_code_get", PROXY_ENTRY_vq_supported_locale_code_get_V0},
    {"vq_available_locale_code_get_next", PROXY_ENTRY_vq_available_locale_code_get_next_V0},
    {"vq_available_locale_code_get_end", PROXY_ENTRY_vq_available_locale_code_get_end_V0},
    {"vq_patrn_info_init", PROXY_ENTRY_vq_patrn_info_init_V0},
    {"vq_patrn_info_free", PROXY_ENTRY_vq_patrn_info_free_V0},
};

constexpr int kFirstSpare = 1290;
constexpr int kLastSpare = 1296;

TEST(ProxyLayout, ChosenFunctionsHaveTheirFixedEntries) {
  const struct {
    const char* name;
    int entry;
  } cases[] = {
      {"vq_case_defn_save", 369},  /* the first definition-editing entry */
      {"vq_ngram_profile_window_size_set", 1286},
      {"vq_clone", 1287},
      {"vq_error_is_critical", 1289},
      {"vq_parse_defn_save", 1297},
      {"vq_xml_detach_ref", 1715},
      {"vq_case_info_init", 1716}, /* the first info-object entry */
      {"vq_chop_string_with_info", 1732},
      {"vq_extract_info_known_word_info_get", 1752},
      {"vq_guess_locale_with_info", 1797},
      {"vq_language_guess_info_ngram_raw_score_get", 1883},
      {"vq_match_encode", 1976},
      {"vq_parse_with_info", 1979},
      {"vq_parse_info_free", 1982},
      {"vq_patrn_info_init", 1998},
      {"vq_patrn_info_free", 2000},
      {"vq_pattern_analyze_by_index_with_info", 2002},
      {"vq_ucase_info_postprocessed_matched_get", 2055}, /* the last entry */
  };
  for (const auto& c : cases) EXPECT_EQ(proxy_cache_index_of(c.name), c.entry) << c.name;
  EXPECT_EQ(PROXY_ENTRY_vq_patrn_info_init_V0, 1999);
  EXPECT_EQ(PROXY_ENTRY_vq_patrn_info_free_V0, 2001);
  /* names without an entry of their own */
  for (const char* name : {"vq_init", "vq_init2", "vq_init_edit_mode", "vq_close",
                           "vq_version_get_", "vq_", "", "proxy__vq_parse_info_free", "vq_zzz"}) {
    EXPECT_EQ(proxy_cache_index_of(name), -1) << name;
  }
  EXPECT_EQ(proxy_cache_index_of(nullptr), -1);
}

TEST(ProxyLayout, EveryEntryBelongsToOneFunctionExceptTheSpareOnes) {
  EXPECT_EQ(PROXY_ENTRY_COUNT, 2056);
  vq_proxy_context context{};
  EXPECT_EQ(sizeof context.entries / sizeof context.entries[0], 2056u);

  std::map<int, std::string> owner;
  int versioned = 0;
  const std::vector<std::string> names = forwarders_list_names(VQ_FORWARDERS_LIST, true);
  ASSERT_FALSE(names.empty()) << VQ_FORWARDERS_LIST;
  for (const std::string& name : names) {
    const int entry = proxy_cache_index_of(name.c_str());
    ASSERT_GE(entry, 0) << name;
    ASSERT_LT(entry, PROXY_ENTRY_COUNT) << name;
    std::vector<int> entries = {entry};
    auto second = kSecondEntries.find(name);
    if (second != kSecondEntries.end()) {
      EXPECT_EQ(second->second, entry + 1) << name;
      entries.push_back(second->second);
      versioned++;
    }
    for (int e : entries) {
      auto [at, fresh] = owner.emplace(e, name);
      EXPECT_TRUE(fresh) << name << " shares entry " << e << " with " << at->second;
    }
  }
  EXPECT_EQ(versioned, static_cast<int>(kSecondEntries.size()));
  for (int e = 0; e < PROXY_ENTRY_COUNT; e++) {
    const bool spare = e >= kFirstSpare && e <= kLastSpare;
    EXPECT_EQ(owner.count(e) == 0, spare) << "entry " << e;
  }
}

}  // namespace

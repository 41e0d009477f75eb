/* The proxy on the real engine, libtamsl98.so of this build: its version,
** a handle on the sample knowledge base that chops, parses and
** standardizes sample values with the same results and codes as the
** engine called directly (through a load of the same file by the test),
** errors read through the forwarders, clones, and an edit handle that the
** engine refuses to clone. */
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_context.h"
#include "proxy_test_util.h"
#include "tmproxy.h"

namespace {

constexpr int32_t kLocale = 29840; /* the sample knowledge base's English (USA) */

/* The engine called directly: the test's own load of the file, each call
** looked up by name and typed by the engine's declaration. */
class Direct {
 public:
  Direct() : lib_(dlopen(VQ_TAMSEL_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
  ~Direct() {
    if (session_ != nullptr) call<decltype(&vq_close)>("vq_close")(session_);
    if (lib_ != nullptr) dlclose(lib_);
  }
  template <typename F>
  F call(const char* name) const {
    return reinterpret_cast<F>(dlsym(lib_, name));
  }
  bool open() {
    if (lib_ == nullptr) return false;
    return call<decltype(&vq_init2)>("vq_init2")(&session_, VQ_TAMSEL_DIR, nullptr) >= 0;
  }
  vq_session* session() const { return session_; }

 private:
  void* lib_;
  vq_session* session_ = nullptr;
};

/* A proxy handle and a direct session on the sample knowledge base. */
class ProxyEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    char err[VQ_PROXY_ERROR_TEXT_SIZE];
    ASSERT_EQ(vq_proxy_init(&proxy_, VQ_TAMSEL_DIR, 9, err), 0) << err;
    ASSERT_TRUE(direct_.open());
    ASSERT_EQ(proxy__vq_mrl_path_set(proxy_, VQ_SAMPLE_KB_DIR),
              direct_.call<decltype(&vq_mrl_path_set)>("vq_mrl_path_set")(direct_.session(),
                                                                      VQ_SAMPLE_KB_DIR));
    ASSERT_GE(proxy__vq_mrl_locale_load(proxy_, kLocale, 0xFFFFFFFFu), 0);
    ASSERT_GE(direct_.call<decltype(&vq_mrl_locale_load)>("vq_mrl_locale_load")(
                  direct_.session(), kLocale, 0xFFFFFFFFu),
              0);
    ASSERT_EQ(proxy__vq_locale_set(proxy_, kLocale), 0);
    ASSERT_EQ(direct_.call<decltype(&vq_locale_set)>("vq_locale_set")(direct_.session(), kLocale),
              0);
  }
  void TearDown() override { EXPECT_EQ(vq_proxy_close(proxy_), 0); }

  vq_proxy* proxy_ = nullptr;
  Direct direct_;
};

/* The words of a chop, with its code. */
std::string chop(int rc, char** words, int32_t n) {
  std::string line = std::to_string(rc);
  for (int32_t i = 0; rc >= 0 && i < n; i++) line += std::string("|") + words[i];
  return line;
}

const char* const kValues[] = {"Mr. John Q. Public, Jr.", "123 Main St Apt 4",
                               "Dr Mary Ellen Jones",     "1600 Pennsylvania Ave NW",
                               "",                        "bob smith"};

TEST_F(ProxyEngine, ChopsParsesAndStandardizesAsTheEngineDoes) {
  int32_t chopper = -1, direct_chopper = -1;
  ASSERT_GE(proxy__vq_chopper_load(proxy_, "enusa_words", &chopper), 0);
  ASSERT_GE(direct_.call<decltype(&vq_chopper_load)>("vq_chopper_load")(
                direct_.session(), "enusa_words", &direct_chopper),
            0);
  auto direct_chop = direct_.call<decltype(&vq_chop_string)>("vq_chop_string");
  auto direct_parse = direct_.call<decltype(&vq_parse)>("vq_parse");
  auto direct_standardize = direct_.call<decltype(&vq_standardize)>("vq_standardize");
  std::vector<std::vector<char>> space(64, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  std::vector<char*> words, direct_words;
  for (auto& s : space) words.push_back(s.data());
  std::vector<std::vector<char>> space2(64, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  for (auto& s : space2) direct_words.push_back(s.data());
  int parsed = 0, standardized = 0;
  for (const char* value : kValues) {
    int32_t n = 64, dn = 64;
    int rc = proxy__vq_chop_string(proxy_, chopper, value, words.data(), &n);
    int drc = direct_chop(direct_.session(), direct_chopper, value, direct_words.data(), &dn);
    EXPECT_EQ(chop(rc, words.data(), n), chop(drc, direct_words.data(), dn)) << value;
    for (const char* defn : {"Name", "Address"}) {
      vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS], direct_tokens[VQ_PARSE_RESULT_TOKENS];
      uint32_t count = 0, direct_count = 0;
      rc = proxy__vq_parse(proxy_, defn, value, tokens, &count);
      drc = direct_parse(direct_.session(), defn, value, direct_tokens, &direct_count);
      EXPECT_EQ(rc, drc) << defn << ": " << value;
      if (rc >= 0) {
        parsed++;
        ASSERT_EQ(count, direct_count) << value;
        for (uint32_t i = 0; i < count; i++) {
          EXPECT_EQ(tokens[i].index, direct_tokens[i].index);
          EXPECT_STREQ(tokens[i].text, direct_tokens[i].text);
        }
      }
      char out[VQ_SHORT_TEXT_SIZE] = "", direct_out[VQ_SHORT_TEXT_SIZE] = "";
      rc = proxy__vq_standardize(proxy_, defn, value, out);
      drc = direct_standardize(direct_.session(), defn, value, direct_out);
      EXPECT_EQ(rc, drc) << defn << ": " << value;
      EXPECT_STREQ(out, direct_out) << defn << ": " << value;
      if (rc >= 0 && out[0] != '\0') standardized++;
    }
  }
  EXPECT_GT(parsed, 0);
  EXPECT_GT(standardized, 0);
}

TEST_F(ProxyEngine, ErrorsAndVersionComeFromTheEngine) {
  char text[VQ_VERSION_TEXT_SIZE] = "", direct_text[VQ_VERSION_TEXT_SIZE] = "";
  EXPECT_EQ(vq_proxy_version_get(proxy_, text), 2432);
  EXPECT_EQ(direct_.call<decltype(&vq_version_get)>("vq_version_get")(direct_text), 2432);
  EXPECT_STREQ(text, direct_text);
  EXPECT_EQ(vq_proxy_error_is_critical(proxy_, -100), 1);
  EXPECT_EQ(vq_proxy_error_is_critical(proxy_, -802), 0);

  /* an engine failure is the engine's own, in its error list */
  char out[VQ_SHORT_TEXT_SIZE];
  int rc = proxy__vq_standardize(proxy_, "No Such Definition", "x", out);
  int drc = direct_.call<decltype(&vq_standardize)>("vq_standardize")(
      direct_.session(), "No Such Definition", "x", out);
  EXPECT_LT(rc, 0);
  EXPECT_EQ(rc, drc);
  uint32_t count = 0;
  EXPECT_EQ(proxy__vq_error_count_get(proxy_, &count), 0);
  EXPECT_GE(count, 1u);
  int32_t code = 0;
  char message[VQ_NAME_TEXT_SIZE] = "";
  EXPECT_EQ(proxy__vq_error_info_get(proxy_, &code, message), 0);
  EXPECT_NE(message[0], '\0');
  /* the value-returning forwarders */
  const uint32_t options = proxy__vq_options_get(proxy_);
  EXPECT_EQ(options, direct_.call<decltype(&vq_options_get)>("vq_options_get")(direct_.session()));
  EXPECT_EQ(options & 0xFFFFu, 0u);
}

TEST_F(ProxyEngine, ClonesShareTheKnowledgeBase) {
  SeamGuard seam;
  vq_proxy* clone = nullptr;
  ASSERT_EQ(vq_proxy_clone(proxy_, &clone, nullptr), 0);
  EXPECT_EQ(seam.counts().loads, 1);
  char out[VQ_SHORT_TEXT_SIZE] = "", source_out[VQ_SHORT_TEXT_SIZE] = "";
  EXPECT_EQ(proxy__vq_standardize(clone, "Name", "bob smith", out),
            proxy__vq_standardize(proxy_, "Name", "bob smith", source_out));
  EXPECT_STREQ(out, source_out);
  EXPECT_EQ(vq_proxy_close(clone), 0);
  EXPECT_EQ(seam.counts().unloads, 1);
}

TEST(ProxyEngineEdit, AnEditHandleIsNotClonedAndNothingIsLoadedAgain) {
  /* vq_init_edit_mode finds the engine's home itself, on PATH */
  const char* path = getenv("PATH");
  setenv("PATH", (std::string(VQ_TAMSEL_DIR) + ":" + (path ? path : "")).c_str(), 1);
  vq_proxy* edit = nullptr;
  char err[VQ_PROXY_ERROR_TEXT_SIZE];
  ASSERT_EQ(vq_proxy_init_edit(&edit, VQ_TAMSEL_DIR, err), 0) << err;
  uint32_t mode = 0;
  EXPECT_EQ(proxy__vq_edit_mode_get(edit, &mode), 0);
  EXPECT_NE(mode, 0u);
  SeamGuard seam;
  vq_proxy* clone = reinterpret_cast<vq_proxy*>(static_cast<uintptr_t>(0x10));
  EXPECT_EQ(vq_proxy_clone(edit, &clone, err), -500);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(seam.counts().load_calls, 0);
  EXPECT_EQ(seam.counts().releases, seam.counts().allocs);
  EXPECT_EQ(vq_proxy_close(edit), 0);
}

}  // namespace

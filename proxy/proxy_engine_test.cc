/* The proxy on the real engine, libtamsl98.so of this build: its version,
** a handle on the sample knowledge base that chops, parses and
** standardizes sample values with the same results and codes as the
** engine called directly (through a load of the same file by the test),
** errors read through the forwarders, clones, an edit handle that the
** engine refuses to clone, every info kind's round trip (init, run,
** getters, free) read the same through the proxy and directly, a
** definition of every kind edited and saved through a proxy edit handle
** and read back by the engine, and zmei calls between two proxy handles on
** two copies of the knowledge base against the same calls made directly. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_context.h"
#include "proxy_test_util.h"
#include "tmproxy.h"
#include "tempdir_testing.h"

namespace {

constexpr int32_t kLocale = 29840; /* the sample knowledge base's English (USA) */

/* The engine called directly: the test's own load of the file, each call
** looked up by name and typed by the engine's declaration. */
class Direct {
 public:
  // A failed dlopen leaves lib_ null, and nothing is reported here. The two open routines test for
  // that and return false, so a caller learns of it there. RTLD_LOCAL keeps the engine's symbols
  // out of the global scope, which is why calls go through dlsym.
  Direct() : lib_(dlopen(VQ_TAMSEL_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
  // The session goes first, because vq_close is itself code inside the library and could not run
  // after dlclose. A non-null session_ implies a loaded library, since both open routines return
  // before touching session_ when lib_ is null.
  ~Direct() {
    if (session_ != nullptr) call<decltype(&vq_close)>("vq_close")(session_);
    if (lib_ != nullptr) dlclose(lib_);
  }
  // F is written as decltype(&fn) at the call sites, so the compiler checks the arguments against
  // the header although the address comes from a string. The type and the name must therefore
  // belong to the same function. Call it after open or open_edit has returned true.
  template <typename F>
  F call(const char* name) const {
    return reinterpret_cast<F>(dlsym(lib_, name));
  }
  // Any result of 0 or more counts as success, so a positive code passes too. One Direct holds one
  // session: a second open would overwrite session_, and the destructor closes just the one it
  // finds there.
  bool open(const char* kb = nullptr) {
    if (lib_ == nullptr) return false;
    return call<decltype(&vq_init2)>("vq_init2")(&session_, VQ_TAMSEL_DIR, kb) >= 0;
  }
  /* An edit session on the knowledge base kb. */
  bool open_edit(const char* kb) {
    if (lib_ == nullptr) return false;
    return call<decltype(&vq_init_edit_mode)>("vq_init_edit_mode")(&session_, kb) >= 0;
  }
  vq_session* session() const { return session_; }

 private:
  void* lib_;
  // It must start null, because the destructor decides by this pointer whether there is a session
  // to close, also when no open was attempted or the library did not load.
  vq_session* session_ = nullptr;
};

/* A proxy handle and a direct session on the sample knowledge base. */
class ProxyEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    char err[VQ_PROXY_ERROR_TEXT_SIZE];
    // Version index 9 picks the last of the proxy's file suffixes: 0 is "82", 1 is "90" and so on
    // up to 9, "98", which is the libtamsl98.so that the direct side is compared with.
    ASSERT_EQ(vq_proxy_init(&proxy_, VQ_TAMSEL_DIR, 9, err), 0) << err;
    ASSERT_TRUE(direct_.open());
    // From here on both sides get the same path, locale load and locale, step for step, so that a
    // later difference in results points at the forwarding and not at the setup. The codes of this
    // step are compared with each other and not with a fixed number.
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
  // This runs before direct_ is destroyed, so the proxy handle is closed while the direct session
  // is still open. The expectation makes a clean close part of the tests on this fixture.
  void TearDown() override { EXPECT_EQ(vq_proxy_close(proxy_), 0); }

  vq_proxy* proxy_ = nullptr;
  // GoogleTest builds a new fixture object for each test, so error lists, loaded choppers and
  // other session state do not carry over from one test to the next.
  Direct direct_;
};

/* The words of a chop, with its code. */
std::string chop(int rc, char** words, int32_t n) {
  std::string line = std::to_string(rc);
  // After a negative code the words are not read, as the call may have left them unset. A code of
  // 0 with the words "bob" and "smith" gives "0|bob|smith", and a code of -1 gives "-1", so one
  // string comparison covers code, count and words.
  for (int32_t i = 0; rc >= 0 && i < n; i++) line += std::string("|") + words[i];
  return line;
}

// Names and addresses are mixed on purpose of coverage: the test below runs each value through
// both the "Name" and the "Address" definition, so text of the wrong kind for a definition is
// compared as well.
const char* const kValues[] = {"Mr. John Q. Public, Jr.", "123 Main St Apt 4",
                               "Dr Mary Ellen Jones",     "1600 Pennsylvania Ave NW",
                               "",                        "bob smith"};

TEST_F(ProxyEngine, ChopsParsesAndStandardizesAsTheEngineDoes) {
  // The two sides load the chopper separately and may get different numbers for it. Each number is
  // valid with the session that returned it, so the two must not be swapped in the calls below.
  int32_t chopper = -1, direct_chopper = -1;
  ASSERT_GE(proxy__vq_chopper_load(proxy_, "enusa_words", &chopper), 0);
  ASSERT_GE(direct_.call<decltype(&vq_chopper_load)>("vq_chopper_load")(
                direct_.session(), "enusa_words", &direct_chopper),
            0);
  auto direct_chop = direct_.call<decltype(&vq_chop_string)>("vq_chop_string");
  auto direct_parse = direct_.call<decltype(&vq_parse)>("vq_parse");
  auto direct_standardize = direct_.call<decltype(&vq_standardize)>("vq_standardize");
  // The engine writes into caller-owned buffers through an array of pointers. The pointers are
  // taken from the inner vectors once, so neither space nor its rows may be resized after that.
  // The direct side has buffers of its own, or the second chop would overwrite the words of the
  // first.
  std::vector<std::vector<char>> space(64, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  std::vector<char*> words, direct_words;
  for (auto& s : space) words.push_back(s.data());
  std::vector<std::vector<char>> space2(64, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  for (auto& s : space2) direct_words.push_back(s.data());
  int parsed = 0, standardized = 0;
  for (const char* value : kValues) {
    // The count goes in as the number of buffers, 64 as allocated above, and comes back as the
    // number of words. It has to be set again for each value, or the count of the last chop would
    // be passed as the room for the next.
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
      // Tokens are compared when the parse succeeded. The counts are asserted first because the
      // loop indexes both arrays by count: with 3 tokens on one side and 2 on the other it would
      // read an entry that the direct call had not filled.
      if (rc >= 0) {
        parsed++;
        ASSERT_EQ(count, direct_count) << value;
        for (uint32_t i = 0; i < count; i++) {
          EXPECT_EQ(tokens[i].index, direct_tokens[i].index);
          EXPECT_STREQ(tokens[i].text, direct_tokens[i].text);
        }
      }
      // Both buffers start empty, so when a call fails without writing, the comparison below sees
      // two empty strings and not leftover stack contents.
      char out[VQ_SHORT_TEXT_SIZE] = "", direct_out[VQ_SHORT_TEXT_SIZE] = "";
      rc = proxy__vq_standardize(proxy_, defn, value, out);
      drc = direct_standardize(direct_.session(), defn, value, direct_out);
      EXPECT_EQ(rc, drc) << defn << ": " << value;
      EXPECT_STREQ(out, direct_out) << defn << ": " << value;
      if (rc >= 0 && out[0] != '\0') standardized++;
    }
  }
  // Equal results alone would also come from two engines that refuse all the input with the same
  // code. With 6 values and 2 definitions each counter can reach 12; at least one parse and one
  // non-empty standardization are required.
  EXPECT_GT(parsed, 0);
  EXPECT_GT(standardized, 0);
}

TEST_F(ProxyEngine, ErrorsAndVersionComeFromTheEngine) {
  char text[VQ_VERSION_TEXT_SIZE] = "", direct_text[VQ_VERSION_TEXT_SIZE] = "";
  // The version is checked as a number on both sides and then as text against text. The engine's
  // own call takes no session, while the proxy needs its handle to know which loaded engine to
  // ask.
  EXPECT_EQ(vq_proxy_version_get(proxy_, text), 2432);
  EXPECT_EQ(direct_.call<decltype(&vq_version_get)>("vq_version_get")(direct_text), 2432);
  EXPECT_STREQ(text, direct_text);
  // One code from either side of the line is pinned: -100 has to be reported as critical and -802
  // as not critical.
  EXPECT_EQ(vq_proxy_error_is_critical(proxy_, -100), 1);
  EXPECT_EQ(vq_proxy_error_is_critical(proxy_, -802), 0);

  /* an engine failure is the engine's own, in its error list */
  char out[VQ_SHORT_TEXT_SIZE];
  // The same unknown definition is requested on both sides, and the codes must agree. The error
  // reads below go to the proxy handle, since that is the session in which this call failed.
  int rc = proxy__vq_standardize(proxy_, "No Such Definition", "x", out);
  int drc = direct_.call<decltype(&vq_standardize)>("vq_standardize")(
      direct_.session(), "No Such Definition", "x", out);
  EXPECT_LT(rc, 0);
  EXPECT_EQ(rc, drc);
  uint32_t count = 0;
  EXPECT_EQ(proxy__vq_error_count_get(proxy_, &count), 0);
  // At least one error is required, not exactly one, so the check does not depend on whether
  // earlier calls on this handle left entries in the list.
  EXPECT_GE(count, 1u);
  int32_t code = 0;
  char message[VQ_NAME_TEXT_SIZE] = "";
  EXPECT_EQ(proxy__vq_error_info_get(proxy_, &code, message), 0);
  // The buffer was empty before the call, so a first character other than the terminator shows
  // that the forwarder passed the engine's text back.
  EXPECT_NE(message[0], '\0');
  /* the value-returning forwarders */
  const uint32_t options = proxy__vq_options_get(proxy_);
  EXPECT_EQ(options, direct_.call<decltype(&vq_options_get)>("vq_options_get")(direct_.session()));
  // The low 16 bits must all be clear: 0x30000 would pass and 0x30001 would fail. This looks at
  // the value itself, where the line above compares the two sides.
  EXPECT_EQ(options & 0xFFFFu, 0u);
}

TEST_F(ProxyEngine, ClonesShareTheKnowledgeBase) {
  // The guard is created after SetUp has opened proxy_, so its counters cover the clone and not
  // the fixture's own load of the engine.
  SeamGuard seam;
  vq_proxy* clone = nullptr;
  ASSERT_EQ(vq_proxy_clone(proxy_, &clone, nullptr), 0);
  // A clone makes a load of its own, even though the source already has the file open. Closing the
  // clone must undo that one load, which the unload count at the end checks while proxy_ still
  // holds its own.
  EXPECT_EQ(seam.counts().loads, 1);
  char out[VQ_SHORT_TEXT_SIZE] = "", source_out[VQ_SHORT_TEXT_SIZE] = "";
  // The clone is given no path and no locale in this test, so getting the same code and text as
  // the source shows that it works with the knowledge base the source had loaded.
  EXPECT_EQ(proxy__vq_standardize(clone, "Name", "bob smith", out),
            proxy__vq_standardize(proxy_, "Name", "bob smith", source_out));
  EXPECT_STREQ(out, source_out);
  EXPECT_EQ(vq_proxy_close(clone), 0);
  EXPECT_EQ(seam.counts().unloads, 1);
}

/* One engine reached either through a proxy handle or directly, so that a
** sequence of calls is written once and run both ways. */
struct Either {
  // Set one of the two and leave the other null. The macros look at proxy alone: Either{proxy_,
  // nullptr} goes through the forwarders, and Either{nullptr, &direct_} goes to the direct
  // session. Neither pointer is owned, so both targets must outlive the sequence.
  vq_proxy* proxy;
  const Direct* direct;
};
// With vq_case_info_free as fn this becomes either proxy__vq_case_info_free(handle, info) or a
// lookup of the text "vq_case_info_free" called with the session. Both branches are compiled, so
// both functions must be declared, but one runs, so arguments are evaluated once. The parameter e
// is evaluated more than once and should be a plain variable. At least one argument must follow
// fn.
#define ENGINE(e, fn, ...)                                                                 \
  ((e).proxy != nullptr ? proxy__##fn((e).proxy, __VA_ARGS__)                              \
                        : (e).direct->call<decltype(&fn)>(#fn)((e).direct->session(), __VA_ARGS__))

/* A sequence's record: every result code and every value read. */
struct Trace {
  std::string text;
  // Codes are written with "=" and values with ":", as in "parse=0;count:4;". The tests search for
  // and compare such text literally, so changing the separators means changing their expected
  // strings too.
  void code(const char* what, int rc) { text += std::string(what) + "=" + std::to_string(rc) + ";"; }
  void value(const char* what, const std::string& v) { text += std::string(what) + ":" + v + ";"; }
  // The overloads cover int64_t, uint32_t and double but not int32_t, for which all three
  // conversions rank the same and the call would be ambiguous. That is why callers cast their
  // int32_t values to int64_t.
  void value(const char* what, int64_t v) { value(what, std::to_string(v)); }
  void value(const char* what, uint32_t v) { value(what, static_cast<int64_t>(v)); }
  void value(const char* what, double v) {
    char bits[32];
    // The %a format writes a double exactly in hexadecimal, so 0.5 becomes "0x1p-1" and a
    // difference in the last bit is visible, which a rounded decimal could hide. The longest
    // normal value takes 24 characters, so 32 bytes are enough.
    snprintf(bits, sizeof bits, "%a", v);
    value(what, std::string(bits));
  }
};

// Mixed case, a title, an initial, an apostrophe and a suffix are packed into one name, so the
// sequences that share it have something to split, to recase and to classify.
constexpr const char* kInput = "Mr. JOHN q. o'brien jr";

/* The casing kinds: case (proper), lower and upper, each with its own
** info calls. */
void casing(const Either& e, Trace& t) {
  // One text buffer serves several getters, and its contents are recorded even when a getter
  // fails. A getter that writes nothing leaves the previous text in the trace, but its code stands
  // just before it, and both runs go through the same steps.
  char out[VQ_SHORT_TEXT_SIZE] = "", text[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t n = 0;
  vq_case_info* info = nullptr;
  // The test on all kinds looks for "init=0;" and "free=0;" inside the trace, and "case_init=0;"
  // and "case_free=0;" match because they end that way. Keep these endings when renaming a label.
  t.code("case_init", ENGINE(e, vq_case_info_init, &info));
  t.code("propercase", ENGINE(e, vq_propercase_with_info, "Proper (Name)", kInput, out, sizeof out, info));
  t.value("proper", out);
  t.code("words", ENGINE(e, vq_case_info_word_count_get, info, &n));
  t.value("n", n);
  t.code("concat", ENGINE(e, vq_case_info_concat_string_get, info, text));
  t.value("concat", text);
  t.code("final0", ENGINE(e, vq_case_info_final_word_get, info, 0, text));
  t.value("final0", text);
  t.code("default", ENGINE(e, vq_case_info_default_casing_used_get, info, &n));
  t.value("default", n);
  t.code("case_free", ENGINE(e, vq_case_info_free, info));

  // The pointer is cleared before the next family makes its object, so a failing init cannot leave
  // the freed object of the previous family in use. All three families share one pointer type, so
  // the compiler will not notice an object passed to the wrong family's calls.
  info = nullptr;
  t.code("lcase_init", ENGINE(e, vq_lcase_info_init, &info));
  t.code("lowercase", ENGINE(e, vq_lowercase_with_info, "Proper (Name)", kInput, out, sizeof out, info));
  t.value("lower", out);
  t.code("lwords", ENGINE(e, vq_lcase_info_word_count_get, info, &n));
  t.value("ln", n);
  t.code("lpre", ENGINE(e, vq_lcase_info_preprocessed_string_get, info, text));
  t.value("lpre", text);
  t.code("lfinal0", ENGINE(e, vq_lcase_info_final_word_get, info, 0, text));
  t.value("lfinal0", text);
  t.code("lcase_free", ENGINE(e, vq_lcase_info_free, info));

  info = nullptr;
  t.code("ucase_init", ENGINE(e, vq_ucase_info_init, &info));
  t.code("uppercase", ENGINE(e, vq_uppercase_with_info, "Upper (Address)", kInput, out, sizeof out, info));
  t.value("upper", out);
  t.code("uwords", ENGINE(e, vq_ucase_info_word_count_get, info, &n));
  t.value("un", n);
  t.code("upre", ENGINE(e, vq_ucase_info_preprocessed_string_get, info, text));
  t.value("upre", text);
  t.code("ufinal0", ENGINE(e, vq_ucase_info_final_word_get, info, 0, text));
  t.value("ufinal0", text);
  t.code("ucase_free", ENGINE(e, vq_ucase_info_free, info));
}

void chopping(const Either& e, Trace& t) {
  int32_t chopper = -1;
  t.code("chopper", ENGINE(e, vq_chopper_load, "enusa_words", &chopper));
  std::vector<std::vector<char>> space(32, std::vector<char>(VQ_SHORT_TEXT_SIZE));
  std::vector<char*> words;
  for (auto& w : space) words.push_back(w.data());
  // This has to equal the number of buffers in space, as it tells the engine how many words it may
  // write.
  int32_t n = 32;
  vq_chop_info* info = nullptr;
  t.code("init", ENGINE(e, vq_chop_info_init, &info));
  t.code("chop", ENGINE(e, vq_chop_string_with_info, chopper, kInput, words.data(), &n, info));
  t.value("n", static_cast<int64_t>(n));
  // The second bound keeps the loop inside the 32 buffers whatever count comes back. Type and data
  // start at -1 for each word, so a getter that fails without writing shows -1 and not the value
  // of the word before.
  for (int32_t i = 0; i < n && i < 32; i++) {
    int32_t type = -1, data = -1;
    t.value("word", words[i]);
    t.code("type", ENGINE(e, vq_chop_info_source_type_get, info, i, &type));
    t.code("data", ENGINE(e, vq_chop_info_source_data_get, info, i, &data));
    t.value("type", static_cast<int64_t>(type));
    t.value("data", static_cast<int64_t>(data));
  }
  t.code("free", ENGINE(e, vq_chop_info_free, info));
}

/* Parsing, with the morphological-analyzer info it holds. */
void parsing(const Either& e, Trace& t) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0, n = 0;
  int32_t score = 0, best = 0;
  vq_parse_info* info = nullptr;
  t.code("init", ENGINE(e, vq_parse_info_init, &info));
  t.code("parse", ENGINE(e, vq_parse_with_info, "Name", kInput, tokens, &count, info));
  t.value("count", count);
  for (uint32_t i = 0; i < count && i < VQ_PARSE_RESULT_TOKENS; i++) t.value("token", tokens[i].text);
  t.code("solutions", ENGINE(e, vq_parse_info_solution_list_count_get, info, &n));
  t.value("solutions", n);
  t.code("best_score", ENGINE(e, vq_parse_info_best_solution_score_get, info, &score));
  t.value("best_score", static_cast<int64_t>(score));
  t.code("best_index", ENGINE(e, vq_parse_info_best_solution_index_get, info, &best));
  t.value("best_index", static_cast<int64_t>(best));
  t.code("chopped", ENGINE(e, vq_parse_info_chopped_word_list_count_get, info, &n));
  t.value("chopped", n);
  // The analyzer info comes out of the parse info and is not freed here, so it is read before the
  // parse info is freed. If one side returned null and the other did not, the traces would differ
  // by the whole "morph_words" part.
  vq_morph_analyzer_info* morph = nullptr;
  t.code("morph", ENGINE(e, vq_parse_info_morph_analyzer_info_get, info, &morph));
  if (morph != nullptr) {
    char word[VQ_SHORT_TEXT_SIZE] = "";
    t.code("morph_words", ENGINE(e, vq_morph_analyzer_info_analyzed_word_list_count_get, morph, &n));
    t.value("morph_words", n);
    t.code("morph_upper0", ENGINE(e, vq_morph_analyzer_info_uppercased_word_get, morph, 0, word));
    t.value("morph_upper0", word);
    t.code("morph_vocabs", ENGINE(e, vq_morph_analyzer_info_vocab_count_get, morph, &n));
    t.value("morph_vocabs", n);
  }
  t.code("free", ENGINE(e, vq_parse_info_free, info));
}

void standardizing(const Either& e, Trace& t) {
  char out[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t n = 0;
  vq_stand_info* info = nullptr;
  t.code("init", ENGINE(e, vq_stand_info_init, &info));
  t.code("standardize", ENGINE(e, vq_standardize_with_info, "Name", kInput, out, info));
  t.value("out", out);
  t.code("tokens", ENGINE(e, vq_stand_info_token_count_get, info, &n));
  t.value("tokens", n);
  t.code("free", ENGINE(e, vq_stand_info_free, info));
}

void pattern(const Either& e, Trace& t) {
  uint32_t index = 0, matched = 0;
  char out[VQ_SHORT_TEXT_SIZE] = "";
  // The definition is found by name first because the analysis below takes an index. The sample
  // text mixes capitals, digits, a hyphen, a space and small letters.
  t.code("index", ENGINE(e, vq_patrn_defn_index_get_by_name, "Character Pattern", &index));
  vq_patrn_info* info = nullptr;
  t.code("init", ENGINE(e, vq_patrn_info_init, &info));
  t.code("analyze", ENGINE(e, vq_pattern_analyze_by_index_with_info, index, "AB-12 cd", out, info));
  t.value("pattern", out);
  t.code("matched", ENGINE(e, vq_patrn_info_matched_get, info, &matched));
  t.value("matched", matched);
  t.code("free", ENGINE(e, vq_patrn_info_free, info));
}

void matching(const Either& e, Trace& t) {
  char code[VQ_SHORT_TEXT_SIZE] = "", text[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t flag = 0;
  vq_match_info* info = nullptr;
  t.code("init", ENGINE(e, vq_match_info_init, &info));
  t.code("match", ENGINE(e, vq_match_with_info, "Name", 85, kInput, code, info));
  t.value("code", code);
  t.code("exact", ENGINE(e, vq_match_info_exact_match_flag_get, info, &flag));
  t.value("exact", flag);
  t.code("nosol", ENGINE(e, vq_match_info_no_solution_flag_get, info, &flag));
  t.value("nosol", flag);
  t.code("preproc", ENGINE(e, vq_match_info_preproc_string_get, info, text));
  t.value("preproc", text);
  t.code("free", ENGINE(e, vq_match_info_free, info));
  /* a match code's encoding passes its count back */
  t.code("encode", ENGINE(e, vq_match_encode, code));
  // The buffer that held the match code is recorded a second time after the encoding worked on it
  // in place, so the trace keeps both forms. The info object is no longer needed for this step and
  // has already been freed.
  t.value("encoded", code);
}

void gender(const Either& e, Trace& t) {
  char out[VQ_SHORT_TEXT_SIZE] = "", text[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t n = 0;
  vq_gender_info* info = nullptr;
  t.code("init", ENGINE(e, vq_gender_info_init, &info));
  t.code("gender", ENGINE(e, vq_gender_determine_with_info, "Name", "Mary Ellen Jones", out, info));
  t.value("gender", out);
  t.code("normalized", ENGINE(e, vq_gender_info_normalized_string_get, info, text));
  t.value("normalized", text);
  t.code("tokens", ENGINE(e, vq_gender_info_token_count_get, info, &n));
  t.value("tokens", n);
  t.code("nosol", ENGINE(e, vq_gender_info_no_solution_flag_get, info, &n));
  t.value("nosol", n);
  t.code("free", ENGINE(e, vq_gender_info_free, info));
}

void identifying(const Either& e, Trace& t) {
  char out[VQ_SHORT_TEXT_SIZE] = "", text[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t n = 0;
  vq_ident_info* info = nullptr;
  t.code("init", ENGINE(e, vq_ident_info_init, &info));
  t.code("identify", ENGINE(e, vq_identify_with_info, "Individual or Organization", "Acme Widgets Inc", out, info));
  t.value("identity", out);
  t.code("known", ENGINE(e, vq_ident_info_known_identity_get, info, text));
  t.value("known", text);
  t.code("ids", ENGINE(e, vq_ident_info_id_count_get, info, &n));
  t.value("ids", n);
  t.code("snapshots", ENGINE(e, vq_ident_info_snapshot_count_get, info, &n));
  t.value("snapshots", n);
  t.code("free", ENGINE(e, vq_ident_info_free, info));
}

void extracting(const Either& e, Trace& t) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0, n = 0;
  vq_extract_info* info = nullptr;
  t.code("init", ENGINE(e, vq_extract_info_init, &info));
  t.code("extract", ENGINE(e, vq_extract_with_info, "Contact", "call John Smith at 919 555 1234",
                           tokens, &count, info));
  t.value("count", count);
  for (uint32_t i = 0; i < count && i < VQ_PARSE_RESULT_TOKENS; i++) t.value("token", tokens[i].text);
  t.code("known", ENGINE(e, vq_extract_info_known_word_count_get, info, &n));
  t.value("known", n);
  t.code("chopped", ENGINE(e, vq_extract_info_chopped_word_list_count_get, info, &n));
  t.value("chopped", n);
  t.code("free", ENGINE(e, vq_extract_info_free, info));
}

/* Locale guess, with the morphological-analyzer info of its first locale. */
void guessing(const Either& e, Trace& t) {
  // The array has one locale, and the count of 1 in the call must agree with it. It also makes 0
  // the index to use in the per-locale getters below.
  int32_t locales[] = {kLocale};
  int32_t guessed = 0;
  uint32_t n = 0;
  double score = 0;
  vq_guess_info* info = nullptr;
  t.code("init", ENGINE(e, vq_guess_info_init, &info));
  t.code("guess", ENGINE(e, vq_guess_locale_with_info, "Address", "123 Main St, Raleigh NC",
                         locales, nullptr, 1, &guessed, info));
  t.value("guessed", static_cast<int64_t>(guessed));
  t.code("pruned", ENGINE(e, vq_guess_info_pruned_locales_count_get, info, &n));
  t.value("pruned", n);
  t.code("score", ENGINE(e, vq_guess_info_score_get, info, 0, &score));
  t.value("score", score);
  t.code("chopped", ENGINE(e, vq_guess_info_chopped_word_list_count_get, info, 0, &n));
  t.value("chopped", n);
  vq_morph_analyzer_info* morph = nullptr;
  t.code("morph", ENGINE(e, vq_guess_info_morph_analyzer_info_get, info, 0, &morph));
  if (morph != nullptr) {
    t.code("morph_words", ENGINE(e, vq_morph_analyzer_info_analyzed_word_list_count_get, morph, &n));
    t.value("morph_words", n);
  }
  t.code("free", ENGINE(e, vq_guess_info_free, info));
}

void language_guessing(const Either& e, Trace& t) {
  uint32_t score = 0, n = 0;
  double raw = 0;
  char text[VQ_SHORT_TEXT_SIZE] = "";
  vq_language_guess_info* info = nullptr;
  t.code("init", ENGINE(e, vq_language_guess_info_init, &info));
  t.code("score", ENGINE(e, vq_language_guess_score_with_info, "English",
                         "the quick brown fox jumps over the lazy dog", &score, info));
  t.value("score", score);
  t.code("ngrams", ENGINE(e, vq_language_guess_info_ngram_count_get, info, &n));
  t.value("ngrams", n);
  t.code("raw", ENGINE(e, vq_language_guess_info_ngram_raw_score_get, info, &raw));
  t.value("raw", raw);
  t.code("cased", ENGINE(e, vq_language_guess_info_cased_string_get, info, text));
  t.value("cased", text);
  t.code("free", ENGINE(e, vq_language_guess_info_free, info));
}

TEST_F(ProxyEngine, EveryInfoKindReadsTheSameThroughTheProxy) {
  // A new kind needs a row here and a function whose trace contains "init=0;" and "free=0;". Rows
  // hold plain function pointers, so a sequence takes what it needs from its Either and Trace
  // arguments.
  const struct {
    const char* kind;
    void (*run)(const Either&, Trace&);
  } kinds[] = {{"casing", casing},         {"chopping", chopping},   {"parsing", parsing},
               {"standardization", standardizing}, {"pattern analysis", pattern},
               {"match codes", matching},  {"gender", gender},       {"identification", identifying},
               {"extraction", extracting}, {"locale guess", guessing},
               {"language guess", language_guessing}};
  for (const auto& k : kinds) {
    Trace through, direct;
    k.run(Either{proxy_, nullptr}, through);
    k.run(Either{nullptr, &direct_}, direct);
    // Equality says that the two sides agree, not that anything worked: an init failing alike on
    // both would pass. The two searches below close that gap for making and freeing the info
    // object.
    EXPECT_EQ(through.text, direct.text) << k.kind;
    /* the round trip ran: the info object was made and freed */
    EXPECT_NE(through.text.find("init=0;"), std::string::npos) << k.kind << ": " << through.text;
    EXPECT_NE(through.text.find("free=0;"), std::string::npos) << k.kind << ": " << through.text;
  }
}

/* A copy of the sample knowledge base in a folder of its own, removed at
** the end. */
class KbCopy {
 public:
  KbCopy() {
    bool ok = false;
    // The trailing "/." copies the contents of the sample into the existing folder instead of
    // creating a subfolder there. The tests that edit and save work on such copies, so the sample
    // stays as it was for the others. EXPECT is used because ASSERT cannot return from a
    // constructor.
    command_output("cp -R '" VQ_SAMPLE_KB_DIR "/.' '" + dir_ + "'", &ok);
    EXPECT_TRUE(ok) << dir_;
  }
  const char* dir() const { return dir_.c_str(); }

 private:
  // The order of these two members matters: they are initialised as declared, and dir_ is read
  // from tmp_.path(). Both are ready before the constructor body runs the copy.
  vqtest::TempDir tmp_{"proxy_kb"};
  std::string dir_ = tmp_.path();
};

/* Edit handles find the engine's home themselves, on PATH. */
class ProxyEngineEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    // The engine's folder goes in front, so it is found before any other on the list: "/bin"
    // becomes the folder, a colon and "/bin". The environment belongs to the whole process, hence
    // the restore in TearDown.
    setenv("PATH", (std::string(VQ_TAMSEL_DIR) + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  /* An edit handle through the proxy on kb, its English locale loaded. */
  static vq_proxy* proxy_edit(const KbCopy& kb) {
    vq_proxy* h = nullptr;
    char err[VQ_PROXY_ERROR_TEXT_SIZE];
    // EXPECT is used because this function returns a value and ASSERT works in void functions
    // alone. Callers must therefore test the result for null. The handle is theirs to close.
    EXPECT_EQ(vq_proxy_init_edit(&h, VQ_TAMSEL_DIR, err), 0) << err;
    if (h == nullptr) return nullptr;
    EXPECT_EQ(proxy__vq_mrl_path_set(h, kb.dir()), 0);
    EXPECT_GE(proxy__vq_mrl_locale_load(h, kLocale, 0xFFFFFFFFu), 0);
    EXPECT_EQ(proxy__vq_locale_set(h, kLocale), 0);
    return h;
  }
  /* The same, directly. */
  static void direct_edit(Direct& d, const KbCopy& kb) {
    // The knowledge base is given on opening here, while the proxy handle gets it by a separate
    // path call. A fatal failure leaves just this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(d.open_edit(kb.dir()));
    ASSERT_GE(d.call<decltype(&vq_mrl_locale_load)>("vq_mrl_locale_load")(d.session(), kLocale,
                                                                          0xFFFFFFFFu),
              0);
    ASSERT_EQ(d.call<decltype(&vq_locale_set)>("vq_locale_set")(d.session(), kLocale), 0);
  }

  std::string saved_path_;
};

/* Sets a definition's owner and saves it: through a proxy edit handle
** when e.proxy is set. */
#define OWNER_EDIT(kind)                                                                  \
  [](const Either& e, const char* name, const char* owner, Trace& t) {                   \
    uint32_t index = 0;                                                                   \
    vq_lock* lock = nullptr;                                                              \
    t.code("index", ENGINE(e, vq_##kind##_index_get_by_name, name, &index));              \
    t.code("lock", ENGINE(e, vq_##kind##_lock, index, &lock));                            \
    t.code("owner_set", ENGINE(e, vq_##kind##_owner_set, index, owner));                  \
    t.code("save", ENGINE(e, vq_##kind##_save, index, &lock));                            \
    t.code("unlock", ENGINE(e, vq_##kind##_unlock, &lock));                               \
    if (lock != nullptr) ENGINE(e, vq_lock_free, lock);                                   \
  }
// The kind is pasted into the function names: datatype gives vq_datatype_index_get_by_name and
// vq_datatype_owner_get. The lambda captures nothing, so it converts to the function pointer in
// the table. It looks the index up again by name, because the reading session is a different one
// from the editing session.
#define OWNER_READ(kind)                                                                  \
  [](const Either& e, const char* name, Trace& t) {                                       \
    uint32_t index = 0;                                                                   \
    char owner[VQ_NAME_TEXT_SIZE] = "";                                                   \
    t.code("index", ENGINE(e, vq_##kind##_index_get_by_name, name, &index));              \
    t.code("owner_get", ENGINE(e, vq_##kind##_owner_get, index, owner));                  \
    t.value("owner", owner);                                                              \
  }

TEST_F(ProxyEngineEditing, DefinitionsEditedThroughTheProxyReadBackThroughTheEngine) {
  // Declared before the reader, the copy is destroyed after it, so the folder still exists while
  // the engine session closes.
  KbCopy kb;
  const struct {
    const char* kind;
    const char* name;
    void (*edit)(const Either&, const char*, const char*, Trace&);
    void (*read)(const Either&, const char*, Trace&);
  } kinds[] = {
      {"case", "Proper (Name)", OWNER_EDIT(case_defn), OWNER_READ(case_defn)},
      {"data type", "Name", OWNER_EDIT(datatype), OWNER_READ(datatype)},
      {"extraction", "Contact", OWNER_EDIT(extraction_defn), OWNER_READ(extraction_defn)},
      {"gender", "Name", OWNER_EDIT(gender_defn), OWNER_READ(gender_defn)},
      {"identification", "Individual or Organization", OWNER_EDIT(identification_defn),
       OWNER_READ(identification_defn)},
      {"locale guess", "Address", OWNER_EDIT(guess_defn), OWNER_READ(guess_defn)},
      {"language guess", "English", OWNER_EDIT(lang_defn), OWNER_READ(lang_defn)},
      {"match", "Name", OWNER_EDIT(match_defn), OWNER_READ(match_defn)},
      {"parse", "Name", OWNER_EDIT(parse_defn), OWNER_READ(parse_defn)},
      {"pattern analysis", "Character Pattern", OWNER_EDIT(patrn_defn), OWNER_READ(patrn_defn)},
      {"standardization", "Name", OWNER_EDIT(stdzn_defn), OWNER_READ(stdzn_defn)},
  };
  vq_proxy* edit = proxy_edit(kb);
  ASSERT_NE(edit, nullptr);
  int n = 0;
  for (const auto& k : kinds) {
    // Each kind gets an owner of its own, from "proxy editor 1" to "proxy editor 11", so a
    // forwarder that wrote to the wrong kind would show up as a wrong number when read back.
    const std::string owner = std::string("proxy editor ") + std::to_string(++n);
    Trace t;
    // The edit takes the lock before it sets the owner, saves while holding it and then unlocks.
    // Save and unlock receive the address of the lock pointer, and the lock is freed only if that
    // pointer is still set afterwards.
    k.edit(Either{edit, nullptr}, k.name, owner.c_str(), t);
    EXPECT_EQ(t.text, "index=0;lock=0;owner_set=0;save=0;unlock=0;") << k.kind;
  }

  /* the case definition's own settings */
  uint32_t index = 0, flag = 9;
  vq_lock* lock = nullptr;
  ASSERT_EQ(proxy__vq_case_defn_index_get_by_name(edit, "Upper (Address)", &index), 0);
  ASSERT_EQ(proxy__vq_case_defn_lock(edit, index, &lock), 0);
  EXPECT_EQ(proxy__vq_case_defn_chopper_name_set(edit, index, "enusa_words"), 0);
  EXPECT_EQ(proxy__vq_case_defn_deprecated_info_set(edit, index, 1, "Proper (Name)"), 0);
  EXPECT_EQ(proxy__vq_case_defn_skip_regexlib_flag_set(edit, index, 1), 0);
  // The flag held 9 before this call, so the 0 expected next must have been written by the getter.
  EXPECT_EQ(proxy__vq_case_defn_editable_flag_get(edit, index, &flag), 0);
  EXPECT_EQ(flag, 0u); /* not added by this handle */
  EXPECT_EQ(proxy__vq_case_defn_save(edit, index, &lock), 0);
  EXPECT_EQ(proxy__vq_case_defn_unlock(edit, &lock), 0);
  if (lock != nullptr) proxy__vq_lock_free(edit, lock);
  // The edit handle is closed before the reader opens, so what is read below comes from the saved
  // files and not from a session still in memory.
  EXPECT_EQ(vq_proxy_close(edit), 0);

  /* a fresh edit session of the engine reads what was saved (a run-time
  ** one leaves the incomplete case definition out) */
  Direct reader;
  ASSERT_NO_FATAL_FAILURE(direct_edit(reader, kb));
  // The numbering starts again so that the second walk over the same table rebuilds the same owner
  // for each kind. A row added to the table is picked up by both loops.
  n = 0;
  for (const auto& k : kinds) {
    const std::string owner = std::string("proxy editor ") + std::to_string(++n);
    Trace t;
    k.read(Either{nullptr, &reader}, k.name, t);
    EXPECT_EQ(t.text, "index=0;owner_get=0;owner:" + owner + ";") << k.kind;
  }
  const Either e{nullptr, &reader};
  /* a deprecated definition is found among the nonsurfaced ones only */
  ASSERT_EQ(ENGINE(e, vq_nonsurfaced_case_defn_index_get_by_name, "Upper (Address)", &index), 0);
  char text[VQ_NAME_TEXT_SIZE] = "";
  EXPECT_EQ(ENGINE(e, vq_case_defn_chopper_name_get, index, text), 0);
  EXPECT_STREQ(text, "enusa_words");
  EXPECT_EQ(ENGINE(e, vq_case_defn_deprecated_info_get, index, &flag, text), 0);
  EXPECT_EQ(flag, 1u);
  EXPECT_STREQ(text, "Proper (Name)");
  EXPECT_EQ(ENGINE(e, vq_case_defn_skip_regexlib_flag_get, index, &flag), 0);
  EXPECT_EQ(flag, 1u);
}

/* A call with a second engine: through the proxy when both are proxy
** handles, directly when both are sessions. */
#define ENGINE2(e, fn, other, ...)                                                          \
  ((e).proxy != nullptr ? proxy__##fn((e).proxy, (other).proxy, __VA_ARGS__)                \
                        : (e).direct->call<decltype(&fn)>(#fn)((e).direct->session(),        \
                                                               (other).direct->session(), __VA_ARGS__))

/* Copies the nicknames scheme of one knowledge base into the other,
** compares them, saves the copy and reads its description. */
void zmei_between(const Either& to, const Either& from, Trace& t) {
  // These indexes belong to different engines: source to from, there and copied to to. The compare
  // calls are made on from and name to second, while the copy is made on to and names from second,
  // so the order of engines and indexes must be kept together.
  int32_t source = -1, there = -1, copied = -1, ret = -1;
  t.code("load_from", ENGINE(from, vq_transf_scheme_load, "enusa_nicknames", 0x2, -1, 0, &source));
  t.code("load_to", ENGINE(to, vq_transf_scheme_load, "enusa_street_types", 0x0, -1, 0, &there));
  t.code("compare_other", ENGINE2(from, vq_scheme_zmei_compare, to, source, there, nullptr, 0, &ret));
  t.value("ret", static_cast<int64_t>(ret));
  t.code("copy", ENGINE2(to, vq_scheme_zmei_copy, from, source, "copied", "Copied nicknames", kLocale,
                         nullptr, 0, &copied));
  // What is recorded is whether a valid index came back, 1 or 0, and not the index itself.
  t.value("copied", static_cast<int64_t>(copied >= 0));
  t.code("saveas", ENGINE(to, vq_scheme_zmei_saveas, copied, "copied", "Copied nicknames", "From A"));
  t.code("compare_copy", ENGINE2(from, vq_scheme_zmei_compare, to, source, copied, nullptr, 0, &ret));
  t.value("ret", static_cast<int64_t>(ret));
  char text[VQ_NAME_TEXT_SIZE] = "";
  t.code("desc", ENGINE(to, vq_scheme_zmei_desc_get, copied, text));
  t.value("desc", text);
  t.code("file", ENGINE(to, vq_scheme_zmei_filename_get, copied, text));
  t.value("file", text);
}

TEST_F(ProxyEngineEditing, ZmeiCallsBetweenTwoHandlesActAsTheDirectCalls) {
  // The sequence saves into its target, so the proxy run and the direct run need separate pairs.
  // On a shared pair the second run would start with the first one's "copied" scheme already
  // there, and the traces could no longer be compared fairly.
  KbCopy a, b, c, d;
  vq_proxy* pa = proxy_edit(a);
  vq_proxy* pb = proxy_edit(b);
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  Direct dc, dd;
  ASSERT_NO_FATAL_FAILURE(direct_edit(dc, c));
  ASSERT_NO_FATAL_FAILURE(direct_edit(dd, d));
  Trace through, direct;
  // The proxy run copies from a to b and the direct run from c to d, with the target first in the
  // argument list.
  zmei_between(Either{pb, nullptr}, Either{pa, nullptr}, through);
  zmei_between(Either{nullptr, &dd}, Either{nullptr, &dc}, direct);
  EXPECT_EQ(through.text, direct.text);
  // This pins the results that equality alone leaves open: the copy and its saving succeeded, and
  // comparing the copy with its source returned 0. The search is for one unbroken stretch of text,
  // so a new trace entry between these steps has to be added here as well.
  EXPECT_NE(through.text.find("copy=0;copied:1;saveas=0;compare_copy=0;ret:0;"), std::string::npos)
      << through.text;
  EXPECT_EQ(vq_proxy_close(pa), 0);
  EXPECT_EQ(vq_proxy_close(pb), 0);
  /* the saved copy is in the second knowledge base */
  Direct reader;
  // The copy went into b, the target of the proxy run. It is opened in an ordinary session and not
  // an edit one, after both proxy handles are closed, so loading "copied" by name shows that the
  // save reached the folder.
  ASSERT_TRUE(reader.open(b.dir()));
  ASSERT_GE(reader.call<decltype(&vq_mrl_locale_load)>("vq_mrl_locale_load")(reader.session(),
                                                                             kLocale, 0xFFFFFFFFu),
            0);
  int32_t fresh = -1;
  EXPECT_EQ(reader.call<decltype(&vq_transf_scheme_load)>("vq_transf_scheme_load")(
                reader.session(), "copied", 0x2, -1, 0, &fresh),
            0);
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
  // Created after the edit handle is open, so the counters below describe the clone attempt alone.
  SeamGuard seam;
  // This is a marker and is not dereferenced. Starting from a pointer that is not null makes the
  // check below meaningful, as it shows that the refused clone cleared the output.
  vq_proxy* clone = reinterpret_cast<vq_proxy*>(static_cast<uintptr_t>(0x10));
  EXPECT_EQ(vq_proxy_clone(edit, &clone, err), -500);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(seam.counts().load_calls, 0);
  // Whatever the attempt allocated before it was refused must have been released again. Comparing
  // the two counters holds whether it allocated nothing or several blocks.
  EXPECT_EQ(seam.counts().releases, seam.counts().allocs);
  EXPECT_EQ(vq_proxy_close(edit), 0);
}

}  // namespace

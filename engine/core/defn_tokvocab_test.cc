// Tokens and vocabularies of a definition through the per-kind exports:
// tokens added, shelved and brought back, deleted, rearranged, named and
// found by key; their regex libraries and schemes; the vocabulary list
// with its stop flags and fuzzy-lookup parameters.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "defn_fixture.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"

using namespace vqtest;

namespace {

constexpr uint32_t kMatch = VQ_DEFN_MATCH, kParse = VQ_DEFN_PARSE;

// A match definition "M" of EN's data type "Name" with the tokens GIVEN
// NAME, FAMILY NAME and MIDDLE NAME (keys 0, 2, 1), made on an edit handle.
class Tokens : public EditKb {
 protected:
  // The data type has to be set before the tokens are added, because token names are checked
  // against it and one the type lacks is refused with VQ_E_CONTENT. The ASSERTs end the set-up at
  // the first failure, and gtest then skips the test body, so no test runs on a half-made
  // definition.
  void SetUp() override {
    EditKb::SetUp();
    e_ = editor(s_);
    ASSERT_EQ(0, vq_match_defn_add(e_, "M", &m_));
    ASSERT_EQ(0, vqi_defn_datatype_index_set(e_, kMatch, m_, 256));
    uint32_t t = kNone;
    // Adding FAMILY NAME second and MIDDLE NAME third makes position and key differ: FAMILY NAME
    // sits at position 1 with key 2, MIDDLE NAME at position 2 with key 1. Code that mixed up the
    // two numbers would fail the tests below.
    for (const char* name : {"GIVEN NAME", "FAMILY NAME", "MIDDLE NAME"})
      ASSERT_EQ(0, vq_match_defn_token_add(e_, m_, name, &t)) << errors(e_);
  }
  // Reads the definition's own token list instead of calling the exports, so the exports are
  // checked against something independent. Names come in position order, shelved tokens are left
  // out, and an empty list gives an empty string.
  std::string active() {
    vq_defn* d = defn(e_, kMatch, m_);
    std::string out;
    // The name becomes a std::string before the separator is put in front of it, as two char
    // pointers cannot be added. Token 0 gets an empty separator, so the result has no leading bar.
    for (uint32_t i = 0; i < d->tokens.count; i++) out += (i ? "|" : "") + std::string(d->tokens.items[i].name);
    return out;
  }
  Session s_;
  vq_session* e_ = nullptr;
  // Index of the definition under test. RearrangeTakesOnlyPermutations overwrites it with the
  // index of its own standardization definition.
  uint32_t m_ = kNone;
};

}  // namespace

TEST_F(Tokens, AddNamesKeysAndBadNames) {
  // Outputs start at values the calls are not expected to give, here 7 and further down 9, so a
  // call that returns the right code but forgets its output is noticed.
  uint32_t count = 0, t = 7;
  EXPECT_EQ(0, vq_match_defn_token_count_get(e_, m_, &count));
  EXPECT_EQ(3u, count);
  // A name the data type does not have is refused and not kept.
  EXPECT_EQ(VQ_E_CONTENT, vq_match_defn_token_add(e_, m_, "NICKNAME", &t));
  EXPECT_EQ(kNone, t);
  EXPECT_EQ("GIVEN NAME|FAMILY NAME|MIDDLE NAME", active());
  uint32_t key = 9;
  // This lookup ignores case and answers with the key, not the position: FAMILY NAME is at
  // position 1 but gives 2.
  EXPECT_EQ(0, vq_match_defn_token_key_get_by_name(e_, m_, "family name", &key));
  EXPECT_EQ(2u, key);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_key_get_by_name(e_, m_, "NOPE", &key));
  // The output still held 2 from the lookup before, so kNone shows that a failed lookup overwrites
  // it.
  EXPECT_EQ(kNone, key);
  EXPECT_NE(std::string::npos, last_error(e_).text.find("NOPE")) << last_error(e_).text;
  char name[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_match_defn_token_name_get(e_, m_, 1, name));
  EXPECT_STREQ("FAMILY NAME", name);
  // Three tokens occupy positions 0 to 2, which makes 3 the first position out of range.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_name_get(e_, m_, 3, name));
  // The rename is accepted although position 2 already holds MIDDLE NAME. Two tokens then carry
  // that name, and the lookup answers with its key, 1.
  EXPECT_EQ(0, vq_match_defn_token_name_set(e_, m_, 1, "MIDDLE NAME"));
  EXPECT_EQ(0, vq_match_defn_token_key_get_by_name(e_, m_, "MIDDLE NAME", &key));
  EXPECT_EQ(1u, key);

  // Names by definition name, into 32 buffers.
  char buffers[32][VQ_SHORT_TEXT_SIZE];
  char* names[32];
  // The call takes no buffer size, so the pointers must lead to buffers of VQ_SHORT_TEXT_SIZE.
  // They are not initialized here: the empty string expected in entry 3 has to be written by the
  // call itself, behind the three real names.
  for (int i = 0; i < 32; i++) names[i] = buffers[i];
  EXPECT_EQ(0, vq_match_defn_token_names_get(e_, "M", names, &count));
  EXPECT_EQ(3u, count);
  EXPECT_STREQ("GIVEN NAME", names[0]);
  EXPECT_STREQ("", names[3]);
  EXPECT_EQ(VQ_E_NO_NAME, vq_match_defn_token_names_get(e_, "Nothing", names, &count));

  // Parse definitions delete for good.
  uint32_t parse = find(e_, kParse, "Name");
  // Unlike the match export, this one has no argument to ask for shelving. The definition starts
  // with three tokens, so one delete leaves two and the shelved list stays empty.
  EXPECT_EQ(0, vq_parse_defn_token_delete(e_, parse, 0));
  EXPECT_EQ(0, vq_parse_defn_token_count_get(e_, parse, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0u, defn(e_, kParse, parse)->shelved_tokens.count);
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_token_count_get(e_, 99, &count));
}

TEST_F(Tokens, ShelvingAndBringingBack) {
  uint32_t shelved = 9;
  // The fifth argument chooses between shelving (0) and deleting for good (1). The last one
  // receives the token's place in the shelved list, here 0 because that list was empty.
  ASSERT_EQ(0, vq_match_defn_token_delete(e_, m_, 0, 0, &shelved));
  EXPECT_EQ(0u, shelved);
  EXPECT_EQ("FAMILY NAME|MIDDLE NAME", active());
  uint32_t index = 0;
  EXPECT_EQ(0, vq_match_defn_shelved_token_index_get(e_, m_, "GIVEN NAME", &index));
  // Shelved tokens are addressed by indexes from 32 on, so place 0 of the shelved list is index
  // 32. vqi_defn_token_get below takes the same number.
  EXPECT_EQ(32u, index);
  // Finding nothing is not an error for this call: it returns 0 and answers kNone, whereas the key
  // lookup returns VQ_E_ARG for an unknown name.
  EXPECT_EQ(0, vq_match_defn_shelved_token_index_get(e_, m_, "given name", &index));
  EXPECT_EQ(kNone, index);  // exact names only
  // A shelved token cannot be shelved again.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_delete(e_, m_, 32, 0, &shelved));
  // Adding the name brings it back, with its settings.
  vq_defn_token* token = nullptr;
  ASSERT_EQ(0, vqi_defn_token_get(e_, kMatch, m_, 32, &token));
  // Changing a setting while the token is shelved makes it possible to tell a token that was
  // brought back from one newly made under the same name: the 0 must still be there afterwards.
  token->automatic_uppercasing = 0;
  uint32_t t = 9;
  ASSERT_EQ(0, vq_match_defn_token_add(e_, m_, "GIVEN NAME", &t));
  // The token returns at the end of the active list, at position 2, and not at its former position
  // 0. The uppercasing calls below therefore use 2.
  EXPECT_EQ(2u, t);
  EXPECT_EQ(0u, defn(e_, kMatch, m_)->shelved_tokens.count);
  uint32_t flag = 9;
  EXPECT_EQ(0, vq_match_defn_automatic_uppercasing_get(e_, m_, 2, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_match_defn_automatic_uppercasing_set(e_, m_, 2, 1));
  EXPECT_EQ(0, vq_match_defn_automatic_uppercasing_get(e_, m_, 2, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_automatic_uppercasing_get(e_, m_, 5, &flag));
  // A refused get leaves this output as it was, at 1. Not every getter does so: the vocabulary
  // getter resets its stop flag to 0 when the position is out of range.
  EXPECT_EQ(1u, flag);
  // Permanent delete; shelving the last ones leaves an empty active list.
  EXPECT_EQ(0, vq_match_defn_token_delete(e_, m_, 0, 1, nullptr));
  // The permanent delete has removed FAMILY NAME, so MIDDLE NAME is now at position 0 and goes to
  // shelved place 0. GIVEN NAME then moves up to position 0 and goes to place 1, which is the
  // value checked below.
  EXPECT_EQ(0, vq_match_defn_token_delete(e_, m_, 0, 0, &shelved));
  EXPECT_EQ(0, vq_match_defn_token_delete(e_, m_, 0, 0, &shelved));
  EXPECT_EQ(1u, shelved);
  EXPECT_EQ("", active());
  // With no active token left, even position 0 is out of range.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_delete(e_, m_, 0, 1, nullptr));
}

TEST_F(Tokens, RearrangeTakesOnlyPermutations) {
  ASSERT_EQ(0, vq_stdzn_defn_add(e_, "S", &m_));
  ASSERT_EQ(0, vqi_defn_datatype_index_set(e_, VQ_DEFN_STANDARDIZATION, m_, 256));
  uint32_t t = 0;
  // In this order the positions equal the keys 0, 1 and 2, so after the rearrangement any
  // difference between position and key comes from the move alone.
  for (const char* name : {"GIVEN NAME", "MIDDLE NAME", "FAMILY NAME"})
    ASSERT_EQ(0, vq_stdzn_defn_token_add(e_, m_, name, &t));
  // The first order repeats 0 and leaves out 2, the second names position 3 of a list that ends at
  // 2, and the third repeats a single valid position.
  const uint32_t bad[][3] = {{0, 0, 1}, {0, 1, 3}, {2, 2, 2}};
  for (const auto& order : bad) {
    EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_token_rearrange(e_, m_, order));
    vq_defn* d = defn(e_, VQ_DEFN_STANDARDIZATION, m_);
    EXPECT_STREQ("GIVEN NAME", d->tokens.items[0].name);
    EXPECT_STREQ("FAMILY NAME", d->tokens.items[2].name);
  }
  // Entry i names the old position of the token that moves to position i: old 2 goes first, then
  // old 0, then old 1. Read the other way round, the same numbers would give MIDDLE, FAMILY,
  // GIVEN, so the checks below settle the direction.
  const uint32_t order[3] = {2, 0, 1};
  ASSERT_EQ(0, vq_stdzn_defn_token_rearrange(e_, m_, order));
  vq_defn* d = defn(e_, VQ_DEFN_STANDARDIZATION, m_);
  EXPECT_STREQ("FAMILY NAME", d->tokens.items[0].name);
  EXPECT_STREQ("GIVEN NAME", d->tokens.items[1].name);
  EXPECT_STREQ("MIDDLE NAME", d->tokens.items[2].name);
  // Keys follow the tokens, not the positions.
  uint32_t key = 0;
  // FAMILY NAME moved from position 2 to 0, yet its key is still 2.
  EXPECT_EQ(0, vq_stdzn_defn_token_key_get_by_name(e_, m_, "FAMILY NAME", &key));
  EXPECT_EQ(2u, key);
}

TEST_F(Tokens, RegexLibrariesAndSchemesOfAToken) {
  uint32_t count = 9, high = 0, low = 0, off = 0;
  char name[VQ_NAME_TEXT_SIZE];
  ASSERT_EQ(0, vq_match_defn_token_regexlib_add(e_, m_, 0, "rx_a", 90, 40)) << errors(e_);
  ASSERT_EQ(0, vq_match_defn_token_regexlib_add(e_, m_, 0, "rx_b", 100, 50));
  EXPECT_EQ(0, vq_match_defn_token_regexlib_count_get(e_, m_, 0, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_match_defn_token_regexlib_info_get(e_, m_, 0, 1, name, &high, &low));
  EXPECT_STREQ("rx_b", name);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_regexlib_info_get(e_, m_, 0, 2, name, &high, &low));
  // Entry 1 is replaced in place. Entry 0 is rx_a already, so the same library may stand twice in
  // a token's list.
  EXPECT_EQ(0, vq_match_defn_token_regexlib_set(e_, m_, 0, 1, "rx_a", 80, 30));
  EXPECT_EQ(0, vq_match_defn_token_regexlib_info_get(e_, m_, 0, 1, name, &high, &low));
  EXPECT_STREQ("rx_a", name);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_regexlib_count_get(e_, m_, 9, &count));
  EXPECT_EQ(0, vq_match_defn_token_regexlibs_delete_all(e_, m_, 0));
  EXPECT_EQ(0, vq_match_defn_token_regexlib_count_get(e_, m_, 0, &count));
  EXPECT_EQ(0u, count);

  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_add(e_, m_, 1, "sc_a", VQ_SCHEME_ELEMENT, 0, 90, 50))
      << errors(e_);
  EXPECT_EQ(0, vq_match_defn_token_stdz_scheme_count_get(e_, m_, 1, &count));
  EXPECT_EQ(1u, count);
  uint32_t options = 0;
  EXPECT_EQ(0, vq_match_defn_token_stdz_scheme_info_get(e_, m_, 1, 0, name, &options, &off, &high, &low));
  EXPECT_STREQ("sc_a", name);
  // The options are masked before the comparison, so other bits in the returned value do not
  // matter.
  EXPECT_EQ(VQ_SCHEME_ELEMENT, options & VQ_SCHEME_ELEMENT);
  EXPECT_EQ(0, vq_match_defn_token_stdz_scheme_info_set(e_, m_, 1, 0, "sc_b", 0, 0, 90, 50));
  EXPECT_EQ(0, vq_match_defn_token_stdz_scheme_info_get(e_, m_, 1, 0, name, &options, &off, &high, &low));
  EXPECT_STREQ("sc_b", name);
  EXPECT_EQ(0, vq_match_defn_token_stdz_schemes_delete_all(e_, m_, 1));
  EXPECT_EQ(0, vq_match_defn_token_stdz_scheme_count_get(e_, m_, 1, &count));
  EXPECT_EQ(0u, count);
  // Every change gave the write lock back.
  EXPECT_EQ(0u, e_->write_depth);
}

TEST_F(EditKb, VocabulariesWithFuzzyLookupParameters) {
  Session s;
  vq_session* e = editor(s);
  uint32_t p = find(e, kParse, "Name");
  uint32_t count = 0, stop = 9, enabled = 9, threshold = 9;
  char name[VQ_PATH_TEXT_SIZE];
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(e, p, &count));
  // The definition already has one vocabulary, so the one added next lands at position 1, which
  // most calls below use.
  EXPECT_EQ(1u, count);
  ASSERT_EQ(0, vq_parse_defn_vocabulary_add(e, p, "other_words", 1)) << errors(e);
  // One that cannot be loaded: message 192, the list unchanged.
  EXPECT_EQ(VQ_E_FILE, vq_parse_defn_vocabulary_add(e, p, "missing_words", 0));
  EXPECT_NE(std::string::npos, last_error(e).text.find("missing_words")) << last_error(e).text;
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(e, p, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_get_by_index(e, p, 1, name, &stop));
  EXPECT_STREQ("other_words", name);
  EXPECT_EQ(1u, stop);
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_vocabulary_info_get_by_index(e, p, 2, name, &stop));
  // The flag was 1 from the call before, so the 0 shows that an out-of-range get clears it.
  EXPECT_EQ(0u, stop);

  // Fresh parameters; set with enabled 0 keeps the threshold, which reads
  // 80 while disabled.
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(e, p, 1, &enabled, &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(e, p, 1, 1, 65));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(e, p, 1, 0, 10));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(e, p, 1, &enabled, &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  // The stored threshold has to be read from the definition itself, as the getter hides it behind
  // 80 while lookup is disabled. The 10 passed with enabled 0 was dropped and the earlier 65 kept.
  EXPECT_EQ(65u, defn(e, kParse, p)->fuzzy_params[1].threshold);
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(e, p, 1, "GVN"));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(e, p, 1, "FAM"));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get(e, p, 1, &count));
  EXPECT_EQ(2u, count);
  char cat[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_get(e, p, 1, 1, cat));
  EXPECT_STREQ("FAM", cat);
  // Two different limits are tested here: category 2 lies behind the two categories of vocabulary
  // 1, and in the next call vocabulary 2 lies behind the two vocabularies of the list.
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_fuzzy_vocab_lookup_params_cat_get(e, p, 1, 2, cat));
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(e, p, 2, "X"));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all(e, p, 1));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get(e, p, 1, &count));
  EXPECT_EQ(0u, count);

  // Replacing by position; the same name keeps the library.
  uint32_t library = defn(e, kParse, p)->vocabularies[1].library;
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_set_by_index(e, p, 1, "other_words", 0));
  EXPECT_EQ(library, defn(e, kParse, p)->vocabularies[1].library);
  EXPECT_EQ(0u, defn(e, kParse, p)->vocabularies[1].info);
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_set_by_index(e, p, 1, "name_words", 1));
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_get_by_index(e, p, 1, name, &stop));
  EXPECT_STREQ("name_words", name);
  // The single name: a list of two becomes a list of one.
  EXPECT_EQ(0, vq_parse_defn_vocabulary_name_set(e, p, "other_words"));
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(e, p, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_parse_defn_vocabulary_name_get(e, p, name));
  EXPECT_STREQ("other_words", name);
  // Position 0 with an empty name empties the list.
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_set_by_index(e, p, 0, "", 0));
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(e, p, &count));
  EXPECT_EQ(0u, count);
  // The list is empty, so position 0 is refused, and the outputs read disabled and 80, the same
  // pair as for a fresh entry.
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(e, p, 0, &enabled,
                                                                            &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  // One vocabulary is put back first so that the delete has something to remove.
  EXPECT_EQ(0, vq_parse_defn_vocabulary_add(e, p, "name_words", 0));
  EXPECT_EQ(0, vq_parse_defn_vocabulary_delete_all(e, p));
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(e, p, &count));
  EXPECT_EQ(0u, count);
  // This covers the refused changes as well, such as the vocabulary that could not be loaded and
  // the category for position 2: they too must leave the write depth at 0.
  EXPECT_EQ(0u, e->write_depth);
}

TEST_F(EditKb, IdentificationVocabularyChangesRaiseTheFormatLevel) {
  Session s;
  vq_session* e = editor(s);
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_identification_defn_add(e, "Ident", &index));
  EXPECT_EQ(0, defn(e, VQ_DEFN_IDENTIFICATION, index)->format_level);
  // A failed change leaves the level.
  EXPECT_EQ(VQ_E_FILE, vq_identification_defn_vocabulary_add(e, index, "missing_words", 0));
  EXPECT_EQ(0, defn(e, VQ_DEFN_IDENTIFICATION, index)->format_level);
  // The first successful vocabulary change takes the level from 0 to 8.
  ASSERT_EQ(0, vq_identification_defn_vocabulary_add(e, index, "name_words", 0));
  EXPECT_EQ(8, defn(e, VQ_DEFN_IDENTIFICATION, index)->format_level);
  // Parse definitions keep theirs.
  uint32_t p = find(e, kParse, "Name");
  ASSERT_EQ(0, vq_parse_defn_vocabulary_add(e, p, "other_words", 0));
  EXPECT_EQ(0, defn(e, kParse, p)->format_level);
}

// Every family that keeps vocabularies reads the parameters through one
// getter: set (1, 65) then (0, 99) stores 65, and get reports disabled and
// 80; enabling again reports the new threshold.
TEST_F(EditKb, FuzzyParametersReadAlikeInEveryFamily) {
  Session s;
  vq_session* e = editor(s);
  using add_fn = int (*)(vq_session*, const char*, uint32_t*);
  using vocab_fn = int (*)(vq_session*, uint32_t, const char*, uint32_t);
  using set_fn = int (*)(vq_session*, uint32_t, uint32_t, uint32_t, uint32_t);
  using get_fn = int (*)(vq_session*, uint32_t, uint32_t, uint32_t*, uint32_t*);
  // One row for each family, so the loop can run the same calls on all three. The extraction add
  // takes a data type as an extra argument; a lambda without captures supplies it and still
  // converts to the plain function pointer add_fn. The type is needed to reach the stored
  // threshold behind the getter.
  const struct {
    const char* family;
    uint32_t type;
    add_fn add;
    vocab_fn vocab;
    set_fn set;
    get_fn get;
  } families[] = {
      {"extraction", VQ_DEFN_EXTRACTION,
       [](vq_session* h, const char* name, uint32_t* index) {
         return vq_extraction_defn_add(h, name, 0xFFFFFFFFu, index);  // no data type
       },
       vq_extraction_defn_vocabulary_add,
       vq_extraction_defn_fuzzy_vocab_lookup_params_set_by_index,
       vq_extraction_defn_fuzzy_vocab_lookup_params_get_by_index},
      {"identification", VQ_DEFN_IDENTIFICATION, vq_identification_defn_add,
       vq_identification_defn_vocabulary_add,
       vq_identification_defn_fuzzy_vocab_lookup_params_set_by_index,
       vq_identification_defn_fuzzy_vocab_lookup_params_get_by_index},
      {"guess", VQ_DEFN_LOCALE_GUESS, vq_guess_defn_add, vq_guess_defn_parse_vocab_add,
       vq_guess_defn_fuzzy_vocab_lookup_params_set_by_index,
       vq_guess_defn_fuzzy_vocab_lookup_params_get_by_index},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(f.family);
    uint32_t index = kNone, enabled = 9, threshold = 9;
    // The same definition name is used in each round without a clash, as the rounds work on
    // different kinds.
    ASSERT_EQ(0, f.add(e, "Fuzzy", &index)) << errors(e);
    ASSERT_EQ(0, f.vocab(e, index, "name_words", 0)) << errors(e);
    EXPECT_EQ(0, f.set(e, index, 0, 1, 65));
    EXPECT_EQ(0, f.set(e, index, 0, 0, 99));
    EXPECT_EQ(0, f.get(e, index, 0, &enabled, &threshold));
    EXPECT_EQ(0u, enabled);
    EXPECT_EQ(80u, threshold);
    EXPECT_EQ(65u, defn(e, f.type, index)->fuzzy_params[0].threshold);
    // Enabling again must replace the kept 65. Had the getter still answered 80 or 65, the check
    // for 72 would fail.
    EXPECT_EQ(0, f.set(e, index, 0, 1, 72));
    EXPECT_EQ(0, f.get(e, index, 0, &enabled, &threshold));
    EXPECT_EQ(1u, enabled);
    EXPECT_EQ(72u, threshold);
  }
  // The parse family's single-vocabulary getter reads the first entry alike.
  uint32_t p = find(e, kParse, "Name"), enabled = 9, threshold = 9;
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(e, p, 0, 1, 65));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(e, p, 0, 0, 99));
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get(e, p, &enabled, &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(e, p, 0, &enabled, &threshold));
  EXPECT_EQ(80u, threshold);
}

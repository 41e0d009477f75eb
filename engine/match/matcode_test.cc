// Single match codes on real libraries: the encoding, the work area,
// sensitivities and library ranges, placement, the steps of each token,
// what a run records in the info object, the exact code and the wildcard
// comparison. Expected codes are written plain and encoded here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "vqi_scheme.h"

namespace mtest {
namespace {

// Runs the match-code engine on short token values and compares each code with a plain expected
// string passed through the encoder, so a change of placement shows as a character in the wrong
// column. The tests start with the encoder and the per-handle work area, go on to placement by
// sensitivity and the noise, scheme, regex and phonetic steps, and end with the exact code and the
// wildcard comparison. Values go through the steps in a fixed order and are cut or padded into
// their token's columns, while an info object can record each step. Several tests write straight
// into a loaded definition record, so they depend on the record layout as well as on the generated
// codes.
class Codes : public CodeKb {
 protected:
  // NAME with MIDDLE NAME at the positions 3/2 (85) and 250/300 (80),
  // which no file may hold.
  vq_defn* name_def() {
    // The EXPECT reports a missing definition without ending the test, so the null return below is
    // what keeps the record accesses from running on a null pointer.
    vq_defn* d = defn("NAME");
    EXPECT_NE(nullptr, d);
    if (!d) return nullptr;
    EXPECT_EQ(3u, d->tokens.count) << vqtest::error_texts(h_);
    EXPECT_EQ(15u, part(d)->code_length);
    // A slot stands for 95 less five times its index, so slot 2 is sensitivity 85 and slot 3 is
    // 80. Start 3 with end 2 is an empty range, and 250 lies past the 15-character code, so
    // neither can place anything.
    tpart(d, 1)->sens_positions[2][0] = 3;
    tpart(d, 1)->sens_positions[2][1] = 2;
    tpart(d, 1)->sens_positions[3][0] = 250;
    tpart(d, 1)->sens_positions[3][1] = 300;
    return d;
  }
};

// ---- the encoding -------------------------------------------------------------

TEST_F(Codes, EncodingKeepsLengthsWildcardAndHighCodePoints) {
  // Encoding works in place, so the argument has to be a writable array and not a literal.
  char empty[8] = "";
  EXPECT_EQ(0, vq_match_encode(h_, empty));
  EXPECT_STREQ("", empty);
  // U+0180 and above are left alone; the result is the length in bytes.
  std::string high = "\xc6\x80\xe2\x82\xac\xf0\x9f\x98\x80";
  // The three characters take 2 + 3 + 4 = 9 bytes. The copy needs its own terminator because the
  // vector is built from the string's characters alone.
  std::vector<char> buf(high.begin(), high.end());
  buf.push_back(0);
  EXPECT_EQ((int)high.size(), vq_match_encode(h_, buf.data()));
  EXPECT_EQ(high, buf.data());
  EXPECT_EQ("?", enc("?"));
  EXPECT_EQ(VQ_E_ARG, vq_match_encode(h_, nullptr));
  // Printable characters stay printable and distinct, and none becomes '?'.
  std::set<std::string> seen;
  // The range 0x21 to 0x7e holds 94 characters; without the wildcard 93 remain. Two characters
  // with the same encoding would make the set smaller than that, so its size proves the mapping is
  // one to one.
  for (int c = 0x21; c <= 0x7e; c++) {
    if (c == '?') continue;
    std::string e = enc(std::string(1, (char)c));
    ASSERT_EQ(1u, e.size());
    EXPECT_TRUE(e[0] >= 0x21 && e[0] <= 0x7e && e[0] != '?') << c;
    seen.insert(e);
  }
  EXPECT_EQ(93u, seen.size());
  // Blanks encode to themselves, which the expected codes below rely on for their padding.
  EXPECT_EQ(" ", enc(" "));
}

TEST_F(Codes, EncodingCutsAtTheLastWholeCharacter) {
  // The buffer is zero-filled and longer than the text, so reading it stays in bounds whatever the
  // encoder leaves behind.
  std::vector<char> buf(1100, 0);
  std::string text(1023, 'A');
  text += "\xc3\xa9";  // two bytes that pass 1024
  memcpy(buf.data(), text.data(), text.size());
  // The text is 1023 + 2 = 1025 bytes. A cut at 1024 would split the two-byte character, so the
  // whole character goes and 1023 bytes are left, with the length and the terminator agreeing.
  EXPECT_EQ(1023, vq_match_encode(h_, buf.data()));
  EXPECT_EQ(1023u, strlen(buf.data()));
}

// ---- the work area --------------------------------------------------------------

TEST_F(Codes, EveryHandleAndCloneHasItsWorkArea) {
  ASSERT_NE(nullptr, area());
  vq_session* clone = nullptr;
  ASSERT_EQ(0, vq_clone(h_, &clone));
  ASSERT_NE(nullptr, clone->match_context);
  // Runs write to the work area, so a clone sharing its parent's area would overwrite the parent's
  // intermediate values.
  EXPECT_NE((void*)area(), clone->match_context);
  vq_match_context* c = (vq_match_context*)clone->match_context;
  EXPECT_EQ(VQ_MATCH_NO_KEY, c->values[31].key);
  EXPECT_EQ(1u, c->pool_ready);
  EXPECT_EQ(0, vq_close(clone));
}

TEST_F(Codes, CandidateTablesAreSizedOnceAndFollowTheShape) {
  // Both definitions are read before a pointer to either is taken, since a record pointer holds
  // only until another definition is added. That is why the results here are dropped and the
  // records looked up by name.
  defn("TEXT");
  defn("NAME_MC");
  vq_defn* text = named(h_, VQ_DEFN_MATCH, "TEXT");
  vq_defn* mc = named(h_, VQ_DEFN_MATCH, "NAME_MC");
  ASSERT_TRUE(text && mc);
  vq_match_context* ctx = area();
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, text));
  // The arena position after the first preparation is the reference: three more calls for the same
  // shape must leave both the offset and the block where they are.
  uint32_t used = ctx->capacity_arena->used, block = ctx->capacity_arena->block_index;
  EXPECT_EQ(1u, ctx->entries_in_use);
  EXPECT_EQ(1u, ctx->rule_capacity);
  for (int i = 0; i < 3; i++) ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, text));
  EXPECT_EQ(used, ctx->capacity_arena->used) << "nothing new after the first run";
  EXPECT_EQ(block, ctx->capacity_arena->block_index);

  // c is the number of suggestion combinations and m the largest suggestion count. Both are asked
  // of the definition, so the expected sizes follow its speller settings and are not fixed numbers
  // here.
  uint32_t c = 0, m = 0;
  ASSERT_EQ(0, vqi_match_speller_suggestion_product(h_, mc, &c));
  ASSERT_EQ(0, vqi_match_speller_suggestion_max(h_, mc, &m));
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, mc));
  EXPECT_EQ(2u, ctx->token_capacity);
  EXPECT_EQ(2u, ctx->rule_capacity);
  EXPECT_EQ(m, ctx->suggestion_capacity);
  EXPECT_EQ(c, ctx->combination_capacity);
  // The entry count is twice the combinations for this definition, while the speller's own output
  // needs room only for the m results of one call.
  EXPECT_EQ(2 * c, ctx->entries_in_use);
  EXPECT_EQ(m, ctx->speller_output.capacity);
  // A smaller definition fits: only the entries in use change.
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, text));
  // Capacities keep the largest size so far, whereas the count in use follows the current
  // definition. Code that walks the entries must therefore go by the count in use.
  EXPECT_EQ(1u, ctx->entries_in_use);
  EXPECT_EQ(c, ctx->combination_capacity);
  // A bigger one re-sizes from a rewound arena, so shapes that alternate
  // do not grow it.
  tpart(mc, 1)->speller_settings->presets[tpart(mc, 1)->speller_settings->selected_level]
      .max_suggestions_total = m + 5;
  // A total of m + 5 is above the present capacity of m, which forces the tables to be sized
  // again.
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, mc));
  EXPECT_EQ(m + 5, ctx->suggestion_capacity);
  uint32_t grown = ctx->capacity_arena->used;
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, text));
  // Going from m + 5 to m + 6 forces a second sizing after the small definition has been in
  // between.
  tpart(mc, 1)->speller_settings->presets[tpart(mc, 1)->speller_settings->selected_level]
      .max_suggestions_total = m + 6;
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, ctx, mc));
  // Appending a second set of tables would about double the use. The bound of one and a quarter
  // times leaves room for the slightly larger shape but not for a second copy.
  EXPECT_LT(ctx->capacity_arena->used, grown + grown / 4) << "the old tables were given back";
  EXPECT_EQ(0u, ctx->capacity_arena->block_index);
}

// ---- sensitivities, ranges and placement ----------------------------------------

struct Case {
  // Values stand in the definition's token order: given, middle, family. The plain code includes
  // its trailing blanks, because the padding up to the code length is part of the comparison.
  std::vector<std::string> values;
  uint32_t sens;
  std::string plain;
};

TEST_F(Codes, NameCodesByCase) {
  vq_defn* d = name_def();
  // At 95, John fills columns 1 to 4 and leaves column 5 blank, so Q goes there and SMITH starts
  // at 7. James puts an S in column 5, so Q is dropped and column 6 stays blank. Each expected
  // string is 15 characters long, whatever the sensitivity places.
  const Case cases[] = {
      // 95: GIVEN 1-5, MIDDLE 5-6, FAMILY 7-15; padding blanks leave room.
      {{"John", "Q", "Smith"}, 95, "JOHNQ SMITH    "},
      {{"John", "Q", "Smith"}, 100, "JOHNQ SMITH    "},
      // A non-blank of an earlier token in the overlap leaves MIDDLE out.
      {{"James", "Q", "Smith"}, 95, "JAMES SMITH    "},
      // An empty value writes blanks and blocks nothing.
      {{"", "Q", "Smith"}, 95, "    Q SMITH    "},
      // Short values are padded, long ones cut.
      {{"Al", "", "Smith"}, 95, "AL    SMITH    "},
      {{"Alexander", "", "Smith"}, 95, "ALEXA SMITH    "},
      // MIDDLE's positions 0/0 (90), 3/2 (85) and 250/300 (80) place nothing.
      {{"John", "Q", "Smith"}, 90, "JOHNSMITH      "},
      {{"John", "Q", "Smith"}, 85, "JOHNSMITH      "},
      {{"John", "Q", "Smith"}, 80, "JOHSMITH       "},
      // 40 behaves as 50.
      {{"John", "Q", "Smith"}, 40, "JSMIT          "},
      {{"John", "Q", "Smith"}, 50, "JSMIT          "},
      // Transformation ranged 90..92: in at 91, out at 93 (same positions).
      {{"John", "", "McDonald"}, 91, "JOHNMACDONAL   "},
      {{"John", "", "McDonald"}, 93, "JOHNMCDONALD   "},
      // Phonetics ranged 85..85: only at 85 itself.
      {{"John", "", "Phelps"}, 85, "JOHNFELPS      "},
      {{"John", "", "Phelps"}, 86, "JOHNPHELPS     "},
      // A noise vocabulary ranged 90..60 never applies; one in range does.
      {{"John", "", "Mr Smith"}, 95, "JOHN  MR SMITH "},
      {{"Mr. John", "", "Smith"}, 95, "JOHN  SMITH    "},
      // Values of noise words only keep their value.
      {{"Mr Dr", "", "Smith"}, 95, "MR DR SMITH    "},
      // A nickname with "Disable Rezizuz" skips phonetics; a value the
      // scheme leaves unchanged goes through it.
      {{"Phil", "", ""}, 95, "PHILL          "},
      {{"Philby", "", ""}, 95, "FILBI          "},
      {{"Bob", "", "Knack"}, 95, "ROBER KNACK    "},
  };
  // The message repeats the values and the sensitivity because the encoded strings alone do not
  // tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(enc(c.plain), code(d, c.values, c.sens)) << c.values[0] << "/" << c.values[1] << "/"
                                                        << c.values[2] << " at " << c.sens;
}

TEST_F(Codes, LongCodesStopAt255Characters) {
  vq_defn* d = defn("TEXT");
  part(d)->code_length = 300;
  // Every slot gets the same range, so the sensitivity passed to the run does not affect the
  // placement.
  for (auto& slot : tpart(d, 0)->sens_positions) {
    slot[0] = 250;
    slot[1] = 256;
  }
  std::string c = code(d, {"abcdefghij"}, 95);
  EXPECT_EQ(255u, c.size());
  // Columns 250 to 256 would take seven letters, A to G. Column 255 is the last one written, so
  // 255 - 250 + 1 = 6 letters remain after 249 blanks, even though the definition asks for a
  // length of 300.
  EXPECT_EQ(enc(std::string(249, ' ') + "ABCDEF"), c) << "position 256 is past the end";
}

TEST_F(Codes, FourByteCharactersAndInvalidBytes) {
  vq_defn* d = defn("TEXT");
  part(d)->code_length = 255;
  for (auto& slot : tpart(d, 0)->sens_positions) {
    slot[0] = 1;
    slot[1] = 255;
  }
  std::string smile = "\xf0\x9f\x98\x80";
  std::string value;
  // 255 characters of four bytes make 1020 bytes, the longest value in bytes that still has one
  // character for each column.
  for (int i = 0; i < 255; i++) value += smile;
  std::string c = code(d, {value.substr(0, 1020)}, 95);
  // Code length counts characters, not bytes, so an output buffer must allow four bytes for each
  // column plus the terminator.
  EXPECT_EQ(1020u, c.size());
  EXPECT_EQ(enc(value.substr(0, 1020)), c);
  // Invalid UTF-8 reads as '?', which keeps its meaning.
  std::string bad = code(d, {"A\xff" "B"}, 95);
  // The literal above is split because B is a hexadecimal digit and would otherwise be read as
  // part of the escape. The bad byte takes one column, so 3 + 252 = 255 characters are expected.
  EXPECT_EQ(enc("A?B" + std::string(252, ' ')), bad);
}

TEST_F(Codes, LowerCaseSchemeOptionsStillGiveUpperCaseAndTheStackIsKept) {
  vq_defn* d = defn("TEXT");
  // This is the scheme the token itself applies, so options pushed for it are the ones a run could
  // pick up.
  uint32_t scheme = d->tokens.items[0].schemes[0];
  vq_scheme_options_stack* stack = vqi_scheme_options_stack_of(h_);
  ASSERT_EQ(0, vqi_scheme_options_push(stack, scheme, VQ_SCHEME_OPT_NOCASE | VQ_SCHEME_OPT_OUT_LOWER));
  uint32_t before = 0, after = 0;
  vqi_scheme_options_depth_get(stack, scheme, &before);
  // The caller's lower-case option must not reach the code, or the same name would get different
  // codes depending on what was pushed earlier on the handle.
  EXPECT_EQ(enc("ROBERT         "), code(d, {"bob"}, 95));
  vqi_scheme_options_depth_get(stack, scheme, &after);
  EXPECT_EQ(before, after);
  uint32_t top = 0;
  // Equal depth does not rule out a replaced top entry, so the options themselves are compared
  // too.
  ASSERT_EQ(0, vqi_scheme_options_top(stack, scheme, &top));
  EXPECT_EQ(VQ_SCHEME_OPT_NOCASE | VQ_SCHEME_OPT_OUT_LOWER, top);
}

TEST_F(Codes, NoiseKeepsSixtyFourWordsJoinedByOneBlank) {
  vq_defn* d = defn("TEXT");
  std::string value, kept;
  for (int i = 1; i <= 70; i++) {
    std::string w = "W" + std::to_string(i);
    // Odd words are followed by two blanks and even ones by a tab, so the single blanks in the
    // result can only come from the words being joined again.
    value += w + (i % 2 ? "  " : "\t");
    // The 64 words take 18 + 165 characters and 63 blanks, 246 in all. A limit of 255 characters
    // would still let in W65 and W66, so the cut shown here is by word count.
    if (i <= 64) kept += (kept.empty() ? "" : " ") + w;
  }
  Info info(h_);
  prepare_info(info, d);
  code(d, {value}, 95, info);
  char out[1028];
  ASSERT_EQ(0, vq_match_info_noise_token_value_get(h_, info, 0, out));
  EXPECT_EQ(kept, out);
}

TEST_F(Codes, SeveralSensitivitiesAndAFailingOne) {
  vq_defn* d = name_def();
  auto recs = records({"John", "Q", "Smith"});
  // The sensitivities are deliberately out of order: each code belongs in the buffer with the same
  // index, not in sorted order.
  uint32_t sens[3] = {95, 50, 90};
  // Buffers start full of x with a terminator in the last byte. A code lacking its own terminator
  // would run on into the x characters and fail the comparison.
  std::vector<char> a(64, 'x'), b(64, 'x'), c(64, 'x');
  a[63] = b[63] = c[63] = 0;
  char* outs[3] = {a.data(), b.data(), c.data()};
  ASSERT_EQ(0, vqi_match_codes_generate(h_, d, sens, 3, recs.data(), 0, outs, nullptr));
  EXPECT_EQ(enc("JOHNQ SMITH    "), a.data());
  EXPECT_EQ(enc("JSMIT          "), b.data());
  EXPECT_EQ(enc("JOHNSMITH      "), c.data());
  // A library that cannot be had stops at that sensitivity.
  uint32_t saved = d->tokens.items[0].regexlibs[0];
  d->tokens.items[0].regexlibs[0] = 9999;
  std::string keep(63, 'x');
  memcpy(a.data(), keep.c_str(), 64);
  // Failures are negative return values, while positive ones are warnings. The first sensitivity
  // already needs the missing library, so its buffer has to come back as it was.
  EXPECT_LT(vqi_match_codes_generate(h_, d, sens, 3, recs.data(), 0, outs, nullptr), 0);
  EXPECT_EQ(keep, a.data()) << "nothing written";
  d->tokens.items[0].regexlibs[0] = saved;
}

// ---- the info object ------------------------------------------------------------

TEST_F(Codes, FreshInfoGivesStartValuesAndRangeErrors) {
  Info info(h_);
  // Outputs are seeded with something other than the expected value, so a getter that returns
  // without writing is noticed.
  uint32_t n = 7;
  char text[1028] = "x";
  EXPECT_EQ(0, vq_match_info_token_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_token_name_get(h_, info, 0, text));
  EXPECT_STREQ("", text);
  uint32_t matched = 9;
  strcpy(text, "x");
  // Pre-processing index 0 can be read even on a fresh object, where token index 0 is refused;
  // index 1 is the first one out of range.
  EXPECT_EQ(0, vq_match_info_preproc_rgx_info_get(h_, info, 0, text, &matched));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0u, matched);
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_preproc_rgx_info_get(h_, info, 1, text, &matched));
  double score = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_string_score_get(h_, info, 0, 0, &score));
  // The start values differ by getter: 100 for a string score, -1 for a position, 1 for passed,
  // and 0 for the spelling scores further down. A caller that ignores the return code sees these.
  EXPECT_EQ(100.0, score);
  int32_t pos = 5;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_position_get(h_, info, 0, 0, &pos));
  EXPECT_EQ(-1, pos);
  uint32_t passed = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_match_string_passed_get(h_, info, 0, 0, &passed));
  EXPECT_EQ(1u, passed);
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_token_rule_info_get(h_, info, 0, &matched, &score));
  EXPECT_EQ(100.0, score);
  EXPECT_EQ(0u, matched);
  // The address only serves as a non-null start value and is never read through; the getter has to
  // replace it with null.
  vq_morph_analyzer_info* morph = (vq_morph_analyzer_info*)&n;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_morph_analyzer_info_get(h_, info, 0, &morph));
  EXPECT_EQ(nullptr, morph);
  double prewt = 1, sc = 1;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_spell_token_value_get(h_, info, 0, 0, 0, text, &prewt, &sc));
  EXPECT_EQ(0.0, prewt);
  EXPECT_EQ(0.0, sc);
  // A null object or null output is an argument error, distinct from a bad index, while freeing a
  // null object succeeds.
  EXPECT_EQ(VQ_E_ARG, vq_match_info_token_count_get(h_, nullptr, &n));
  EXPECT_EQ(VQ_E_ARG, vq_match_info_exact_match_flag_get(h_, info, nullptr));
  EXPECT_EQ(0, vq_match_info_free(h_, nullptr));
}

TEST_F(Codes, IndexGettersOfAFreshObjectWriteZeroAndRefuse) {
  Info info(h_);
  using G1 = int (*)(vq_session*, vq_match_info*, uint32_t, uint32_t*);
  // These getters share one signature, so one loop holds them all to the same contract: refuse the
  // index and still write zero.
  for (G1 g : {G1(vq_match_info_token_all_noise_flag_get), G1(vq_match_info_token_norm_regex_count_get),
               G1(vq_match_info_token_noise_vocab_count_get),
               G1(vq_match_info_token_stdz_scheme_count_get),
               G1(vq_match_info_token_trans_regex_count_get), G1(vq_match_info_token_rezizuz_count_get),
               G1(vq_match_info_any_regex_matched_per_token_get),
               G1(vq_match_info_any_noise_vocab_matched_per_token_get),
               G1(vq_match_info_any_stdz_scheme_matched_per_token_get),
               G1(vq_match_info_any_trans_regex_matched_per_token_get),
               G1(vq_match_info_any_phtx_matched_per_token_get),
               G1(vq_match_info_output_suggestion_count_get)}) {
    uint32_t v = 7;
    EXPECT_EQ(VQ_E_RANGE, g(h_, info, 0, &v));
    EXPECT_EQ(0u, v);
  }
  uint32_t count = 7;
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_spell_suggestion_count_get(h_, info, 0, 0, &count));
  EXPECT_EQ(0u, count);
  using GC = int (*)(vq_session*, vq_match_info*, uint32_t, char*);
  for (GC g : {GC(vq_match_info_token_value_get), GC(vq_match_info_sig_token_name_get),
               GC(vq_match_info_sig_token_value_get), GC(vq_match_info_normal_token_value_get),
               GC(vq_match_info_noise_token_value_get), GC(vq_match_info_stdz_token_value_get),
               GC(vq_match_info_trans_token_value_get), GC(vq_match_info_phtx_token_value_get)}) {
    char text[1028] = "x";
    EXPECT_EQ(VQ_E_RANGE, g(h_, info, 0, text));
    EXPECT_STREQ("", text);
  }
  uint32_t a = 7, b = 7;
  // This getter takes no index, so it succeeds on a fresh object and reports zero in both outputs.
  EXPECT_EQ(0, vq_match_info_any_token_rule_matched_get(h_, info, &a, &b));
  EXPECT_EQ(0u, a + b);
  // Pre-processing lists sized for two regex libraries and one scheme.
  ASSERT_EQ(0, vqi_match_info_preproc_prepare(info, 2, 1));
  char text[1028] = "x";
  // With room for two libraries, index 1 is now valid and 2 is the first refused. Preparing the
  // lists sets the limits; no run is needed.
  EXPECT_EQ(0, vq_match_info_preproc_rgx_info_get(h_, info, 1, text, &a));
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_preproc_rgx_info_get(h_, info, 2, text, &a));
  EXPECT_EQ(0, vq_match_info_preproc_scheme_count_get(h_, info, &a));
  EXPECT_EQ(1u, a);
  EXPECT_EQ(0, vq_match_info_preproc_string_get_per_scheme(h_, info, 0, &a, text));
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_preproc_string_get_per_scheme(h_, info, 1, &a, text));
}

TEST_F(Codes, InfoAfterASingleCode) {
  vq_defn* d = name_def();
  Info info(h_);
  prepare_info(info, d);
  std::string c = code(d, {"Mr. Bob", "Q", "Mr Smith"}, 90, info);
  // MR. BOB becomes MR BOB, then BOB, then ROBERT, and is cut to ROBE in four columns. MR SMITH
  // follows from column 5 because the middle name has no place at 90: 4 + 8 characters and 3
  // blanks make 15.
  EXPECT_EQ(enc("ROBEMR SMITH   "), c);
  uint32_t n = 0;
  ASSERT_EQ(0, vq_match_info_token_rule_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
  ASSERT_EQ(0, vq_match_info_output_suggestion_count_get(h_, info, 0, &n));
  EXPECT_EQ(1u, n);
  uint32_t flag = 9;
  double score = 9;
  char text[1028];
  EXPECT_EQ(0, vq_match_info_match_string_passed_get(h_, info, 0, 0, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_match_info_encoded_string_isdup_get(h_, info, 0, 0, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_match_info_string_score_get(h_, info, 0, 0, &score));
  // A generated entry without spelling suggestions scores 0, unlike the 100 written when the index
  // is refused.
  EXPECT_EQ(0.0, score);
  EXPECT_EQ(0, vq_match_info_unencoded_string_get(h_, info, 0, 0, text));
  EXPECT_STREQ("ROBEMR SMITH   ", text);
  EXPECT_EQ(0, vq_match_info_encoded_string_get(h_, info, 0, 0, text));
  EXPECT_EQ(c, text);
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_unencoded_string_get(h_, info, 0, 1, text));

  // GIVEN NAME step by step, per library.
  uint32_t matched = 0;
  ASSERT_EQ(0, vq_match_info_match_uppercased_token_value_get(h_, info, 0, 0, 0, text, &score));
  EXPECT_STREQ("MR. BOB", text);
  // Each step starts from the value the previous one left: the regex removes the full stop, and
  // the noise step then sees MR as a separate word.
  ASSERT_EQ(0, vq_match_info_normal_token_value_get_per_regex(h_, info, 0, 0, 0, 0, &matched, text, &score));
  EXPECT_STREQ("MR BOB", text);
  EXPECT_EQ(1u, matched);
  ASSERT_EQ(0, vq_match_info_noise_token_value_get_per_vocab(h_, info, 0, 0, 0, 0, &matched, text, &score));
  EXPECT_STREQ("BOB", text);
  EXPECT_EQ(1u, matched);
  ASSERT_EQ(0, vq_match_info_filtered_word_count_get_per_vocab(h_, info, 0, 0, 0, 0, &n));
  EXPECT_EQ(1u, n);
  ASSERT_EQ(0, vq_match_info_filtered_word_get_per_vocab(h_, info, 0, 0, 0, 0, 0, text));
  EXPECT_STREQ("MR", text);
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_filtered_word_get_per_vocab(h_, info, 0, 0, 0, 0, 1, text));
  ASSERT_EQ(0, vq_match_info_stdz_token_value_get_per_scheme(h_, info, 0, 0, 0, 0, &matched, text, &score));
  EXPECT_STREQ("ROBERT", text);
  EXPECT_EQ(1u, matched);
  // The nickname match turns phonetics off for this value, so the phonetic getters still answer
  // but hand on ROBERT with no match.
  ASSERT_EQ(0, vq_match_info_token_rezizuz_skipped_get(h_, info, 0, 0, 0, &flag));
  EXPECT_EQ(1u, flag);
  ASSERT_EQ(0, vq_match_info_phtx_token_value_get_per_rezizuz(h_, info, 0, 0, 0, 0, &matched, text, &score));
  EXPECT_STREQ("ROBERT", text);
  EXPECT_EQ(0u, matched);
  ASSERT_EQ(0, vq_match_info_phtx_token_value_get(h_, info, 0, text));
  EXPECT_STREQ("ROBERT", text);

  // MIDDLE NAME is not placed at 90, yet its values are recorded.
  ASSERT_EQ(0, vq_match_info_stdz_token_value_get(h_, info, 1, text));
  EXPECT_STREQ("Q", text);
  ASSERT_EQ(0, vq_match_info_token_norm_regex_count_get(h_, info, 1, &n));
  EXPECT_EQ(0u, n);

  // FAMILY NAME: libraries out of range keep the value and match nothing.
  const struct {
    int (*get)(vq_session*, vq_match_info*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*,
               char*, double*);
    const char* value;
  } ranged[] = {{vq_match_info_noise_token_value_get_per_vocab, "MR SMITH"},
                {vq_match_info_trans_token_value_get_per_regex, "MR SMITH"},
                {vq_match_info_phtx_token_value_get_per_rezizuz, "MR SMITH"}};
  for (const auto& r : ranged) {
    // The flag is set to 9 again in each round, so a zero left by the previous getter cannot pass
    // for a fresh answer.
    matched = 9;
    ASSERT_EQ(0, r.get(h_, info, 2, 0, 0, 0, &matched, text, &score));
    EXPECT_STREQ(r.value, text);
    EXPECT_EQ(0u, matched);
  }
  EXPECT_EQ(0, vq_match_info_trans_token_value_get_per_regex(h_, info, 2, 0, 0, 0, &matched, text, &score));
  // With token 2 fixed, each of the other three indices is moved past its end by itself, so every
  // bound is checked separately.
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_trans_token_value_get_per_regex(h_, info, 2, 1, 0, 0, &matched, text, &score));
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_trans_token_value_get_per_regex(h_, info, 2, 0, 1, 0, &matched, text, &score));
  EXPECT_EQ(VQ_E_RANGE, vq_match_info_trans_token_value_get_per_regex(h_, info, 2, 0, 0, 1, &matched, text, &score));
  const struct {
    int (*get)(vq_session*, vq_match_info*, uint32_t, uint32_t*);
    uint32_t family, given;
  } any[] = {{vq_match_info_any_noise_vocab_matched_per_token_get, 0, 1},
             {vq_match_info_any_trans_regex_matched_per_token_get, 0, 0},
             {vq_match_info_any_phtx_matched_per_token_get, 0, 0},
             {vq_match_info_any_regex_matched_per_token_get, 1, 1},
             {vq_match_info_any_stdz_scheme_matched_per_token_get, 0, 1}};
  for (const auto& a : any) {
    // FAMILY NAME reports a regex match although its transformation flag is 0, so the general
    // regex flag is not a copy of the transformation one.
    ASSERT_EQ(0, a.get(h_, info, 2, &flag));
    EXPECT_EQ(a.family, flag);
    ASSERT_EQ(0, a.get(h_, info, 0, &flag));
    EXPECT_EQ(a.given, flag);
  }
  ASSERT_EQ(0, vq_match_info_token_all_noise_flag_get_per_vocab(h_, info, 2, 0, 0, 0, &flag));
  EXPECT_EQ(0u, flag);

  // The object serves the next run.
  prepare_info(info, d);
  // MR is the whole value here, so the all-noise flag is set and the value is kept; dropping it
  // would leave the given name empty and its columns blank.
  code(d, {"Mr", "", "Smith"}, 95, info);
  ASSERT_EQ(0, vq_match_info_token_all_noise_flag_get(h_, info, 0, &flag));
  EXPECT_EQ(1u, flag);
  ASSERT_EQ(0, vq_match_info_token_all_noise_flag_get_per_vocab(h_, info, 0, 0, 0, 0, &flag));
  EXPECT_EQ(1u, flag);
  ASSERT_EQ(0, vq_match_info_noise_token_value_get(h_, info, 0, text));
  EXPECT_STREQ("MR", text);
}

// ---- exact codes and comparison --------------------------------------------------------

TEST_F(Codes, ExactCodes) {
  // The exact code removes white space, turns letters to upper case, cuts to the length and pads
  // with blanks unless no_pad is set. The accented row has 5 bytes but 3 characters, so a length
  // of 4 adds one blank. A length of 300 still yields 256 characters.
  const struct {
    std::string text;
    uint32_t length, no_pad;
    std::string plain;
  } cases[] = {
      {"ab c", 6, 0, "ABC   "},
      {"ab c", 6, 1, "ABC"},
      {"John Paul Jones", 6, 0, "JOHNPA"},
      {"", 6, 0, "      "},
      {"  \t ", 6, 0, "      "},
      {"  \t ", 6, 1, ""},
      {std::string(300, 'x'), 300, 0, std::string(256, 'X')},
      {"\xc3\xa9t\xc3\xa9", 4, 0, "\xc3\x89T\xc3\x89 "},
  };
  for (const auto& c : cases) {
    // 256 characters of up to four bytes need 1024 bytes and a terminator, which fits this buffer.
    char out[1100];
    ASSERT_EQ(0, vqi_match_exact(h_, c.text.c_str(), c.length, out, c.no_pad)) << c.text;
    EXPECT_EQ(enc(c.plain), out) << c.text;
  }
  // A length of zero is refused before anything is written, so the caller's text survives.
  char out[8] = "keep";
  EXPECT_EQ(VQ_E_ARG, vqi_match_exact(h_, "ab", 0, out, 0));
  EXPECT_STREQ("keep", out);
}

TEST_F(Codes, WildcardComparison) {
  // The wildcard stands for exactly one character on either side and never for a missing one, so
  // AB? sorts after AB. The accented text sorts before its own prefix, as it does when bytes are
  // compared signed: 0xC3 is then -61, below the terminating 0.
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {
      {"AB?D", "ABCD", 0}, {"ABCD", "AB?D", 0}, {"ABC", "ABD", -1}, {"ABD", "ABC", 1},
      {"ABC", "ABC", 0},   {"AB?", "AB", 1},     {"AB", "AB?", -1},  {"AB\xc3\xa9", "AB", -1},
      {"", "", 0},
  };
  // The comparison gets no handle here, so it has to work from the two strings alone.
  for (const auto& c : cases)
    EXPECT_EQ(c.result, vqi_match_code_compare_wildcard(nullptr, c.a, c.b)) << c.a << " " << c.b;
}

}  // namespace
}  // namespace mtest

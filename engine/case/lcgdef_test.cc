// The locale-guess definition type over testdata/guess: the two document
// levels read and written, the reader's bad-content cases, the default
// data types, configuring, copy (with the references it counts), the
// language-guess rebase and the compare.
#include <gtest/gtest.h>

#include <string>

#include "guess_fixture.h"
#include "vqi_library.h"
#include "vqi_xml.h"
#include "vqx.h"

namespace {

using namespace gtest_guess;
using GuessDefn = GuessKb;

// The first embedded document of that type in doc, or none.
const vq_xml* embedded(const vq_xml* doc, const char* type) {
  // An include may carry no document, so its pointer is tested before file_type is read. The type
  // is matched byte for byte, case included. The result points into doc and must not be used once
  // doc is freed.
  for (int32_t i = 0; i < doc->include_count; i++)
    if (doc->includes[i].doc && strcmp(doc->includes[i].doc->file_type, type) == 0)
      return doc->includes[i].doc;
  return nullptr;
}

// The part of a definition written into a fresh element.
struct Written {
  // Kept because freeing the document needs the session again; the session must outlive this
  // object.
  vq_session* h;
  vq_xml* doc = nullptr;
  // A constructor cannot hold gtest's ASSERT macros, which return from the enclosing function. A
  // failure is therefore recorded by EXPECT and the test runs on.
  Written(vq_session* handle, const vq_defn* d) : h(handle) {
    EXPECT_EQ(0, vqi_xml_create(h, "Riderivazid", "7.0", &doc));
    EXPECT_EQ(0, vqi_guess_defn_part_write(h, doc, d));
  }
  // The document belongs to this object and goes with it, so pointers taken from doc, such as
  // those embedded() gives, end with the scope. A copy of the object would free the same document
  // twice.
  ~Written() { vqx_xml_free(h, doc); }
  std::string prop(const char* name) const { return vqi_xml_getprop(h, doc, name); }
};

// Gives 9999 when the library cannot be looked up. The tests take a count before the call under
// test and compare later counts with it, so a library that goes missing in between shows up as a
// changed count.
uint32_t refs(vq_session* h, uint32_t type, uint32_t index) {
  vq_library_stub* stub = nullptr;
  return vqi_library_get(h, type, index, &stub) == 0 && stub ? stub->ref_count : 9999;
}

TEST_F(GuessDefn, OlderLevelIsBroughtUpOnReading) {
  vq_defn* d = record(h_, "Old", kL1);
  ASSERT_NE(nullptr, d);
  vq_guess_defn_part* p = vqi_guess_defn_part_of(d);
  // The level stays 0 although the part is filled in the newer shape. The writer below goes by it
  // and uses the older document names again.
  EXPECT_EQ(0, d->format_level);
  // Known-word vocabularies are held twice, in the part's own list and among the vocabularies of
  // the definition, with the same library at the same position.
  ASSERT_EQ(2u, p->known_word_vocab_count);
  ASSERT_EQ(2u, d->vocabulary_count);
  EXPECT_EQ(p->known_word_vocabs[0], d->vocabularies[0].library);
  EXPECT_EQ(p->known_word_vocabs[1], d->vocabularies[1].library);
  ASSERT_EQ(1u, p->known_regexlib_count);
  // The two likelihood scales number their values differently: here the regex library gets 2 and
  // the pattern 3, and that 3 is written as "Medium" further down. A value must not be carried
  // from one scale to the other.
  EXPECT_EQ(2u, p->known_regexlibs[0].likelihood);
  ASSERT_EQ(1u, p->pattern_count);
  // A pattern without a category holds an empty string, not null, and one without a grammar holds
  // VQ_DEFN_NONE. Code that reads patterns can rely on the string but has to test the index.
  EXPECT_STREQ("", p->patterns[0].root_cat);
  EXPECT_EQ(VQ_DEFN_NONE, p->patterns[0].grammar);
  EXPECT_EQ(3u, p->patterns[0].likelihood);
  EXPECT_EQ(1u, p->word_analysis);
  EXPECT_EQ(1u, d->normalization_regexlib_count);
  EXPECT_EQ(1u, d->valid);

  Written w(h_, d);
  EXPECT_EQ("Yes", w.prop("Enable Word Analysis"));
  EXPECT_EQ("gs_digits", w.prop("Normalization Regexlib"));
  const vq_xml* vocab = embedded(w.doc, "Guess Vocab");
  ASSERT_NE(nullptr, vocab);
  ASSERT_EQ(2, vocab->data_length);
  EXPECT_STREQ("gs_words", vocab->records[0].value);
  const vq_xml* rx = embedded(w.doc, "Guess Regexlib");
  ASSERT_NE(nullptr, rx);
  EXPECT_EQ(1, rx->data_length);
  // The newer table names must be absent at level 0, otherwise the same libraries would stand in
  // the document under two names.
  EXPECT_EQ(nullptr, embedded(w.doc, "Known Pattern Regexlibs"));
  EXPECT_EQ(nullptr, embedded(w.doc, "Categorization Regexlibs"));
  const vq_xml* pats = embedded(w.doc, "Guess Pattern");
  ASSERT_NE(nullptr, pats);
  ASSERT_EQ(1, pats->data_length);
  // Columns are found by name here; the fixed column order is checked for level 8 in the next
  // test.
  int32_t col = -1;
  ASSERT_EQ(0, vqi_xml_col_index_get(pats, "Likelihood", &col));
  EXPECT_STREQ("Medium", pats->records[0].fields[col].text);
  ASSERT_EQ(0, vqi_xml_col_index_get(pats, "Mode", &col));
  EXPECT_STREQ("Element", pats->records[0].fields[col].text);
}

TEST_F(GuessDefn, NewerLevelKeepsLikelihoodsAndColumns) {
  // This is the part of the same record that d names below, so what is changed through p is what
  // the writer sees through d.
  vq_guess_defn_part* p = part(h_, "Always");
  ASSERT_NE(nullptr, p);
  ASSERT_EQ(2u, p->pattern_count);
  EXPECT_EQ(0u, p->patterns[0].likelihood);  // "Always"
  EXPECT_EQ(6u, p->patterns[1].likelihood);  // "Never" of the pattern scale
  ASSERT_EQ(1u, p->known_regexlib_count);
  EXPECT_EQ(5u, p->known_regexlibs[0].likelihood);  // "Never" of the regex scale
  EXPECT_EQ(8, record(h_, "Always", kL1)->format_level);
  EXPECT_EQ(8, record(h_, "Edition", kL1)->format_level);

  // Written at level 8: no "Guess Vocab" even with known-word vocabularies.
  vq_defn* d = record(h_, "Always", kL1);
  uint32_t vocab = d->vocabularies[0].library;
  // One entry of none is enough to make the list non-empty without loading a library. The part
  // takes over the allocated array, so the test does not free it.
  p->known_word_vocabs = (uint32_t*)malloc(sizeof(uint32_t));
  p->known_word_vocabs[0] = VQ_DEFN_NONE;
  p->known_word_vocab_count = 1;
  (void)vocab;
  Written w(h_, d);
  EXPECT_EQ(nullptr, embedded(w.doc, "Guess Vocab"));
  EXPECT_EQ(nullptr, embedded(w.doc, "Guess Regexlib"));
  ASSERT_NE(nullptr, embedded(w.doc, "Known Pattern Regexlibs"));
  const vq_xml* pats = embedded(w.doc, "Guess Pattern");
  ASSERT_NE(nullptr, pats);
  // The written order of the columns is part of the format. The width is checked first and then
  // each name against its position, so together they rule out an extra, missing or moved column.
  const char* order[] = {"Category", "Sought Category", "Grammar", "Mode", "Likelihood",
                         "Stop Flag", "Opt Param Override", "Levels To Score", "Resource Limit",
                         "Input Length"};
  ASSERT_EQ(10, pats->width);
  for (int i = 0; i < 10; i++) {
    int32_t col = -1;
    ASSERT_EQ(0, vqi_xml_col_index_get(pats, order[i], &col)) << order[i];
    EXPECT_EQ(i, col) << order[i];
  }
  // This index is used again for the second document below, which works because the order was just
  // proved. The regex library table is a different table, so there the column is looked up anew.
  int32_t col = -1;
  ASSERT_EQ(0, vqi_xml_col_index_get(pats, "Likelihood", &col));
  EXPECT_STREQ("Always", pats->records[0].fields[col].text);
  EXPECT_STREQ("Never", pats->records[1].fields[col].text);
  // Stored likelihoods outside their scales are written as "Medium".
  p->patterns[0].likelihood = 99;
  p->known_regexlibs[0].likelihood = 99;
  // A second element is needed because w was filled before the likelihoods changed. Its document
  // stays as it was, and pats is moved over to the new one.
  Written again(h_, d);
  pats = embedded(again.doc, "Guess Pattern");
  EXPECT_STREQ("Medium", pats->records[0].fields[col].text);
  const vq_xml* known = embedded(again.doc, "Known Pattern Regexlibs");
  ASSERT_EQ(0, vqi_xml_col_index_get(known, "Likelihood", &col));
  EXPECT_STREQ("Medium", known->records[0].fields[col].text);
}

TEST_F(GuessDefn, BadContentLoadsWithWarnings) {
  // The messages come from a load made here on a session of its own, while the records are looked
  // at through the fixture's handle. The load must return zero or more: bad content is no failure
  // of the locale.
  vqtest::Session l;
  ASSERT_EQ(0, vq_init2(l.out(), home_.c_str(), root_.c_str()));
  ASSERT_GE(vq_mrl_locale_load(l, (uint32_t)kL1, 0xFFFFFFFFu), 0);
  std::string errors = vqtest::error_texts(l);
  // A definition with several faults has a row for each message, and its pattern count is
  // repeated. The count tells what survives: "BadLike" keeps its pattern despite an unknown
  // likelihood, while "NoStop", lacking a whole column, ends with none.
  struct Case {
    const char* name;
    const char* message;  // a piece of its load message
    uint32_t patterns;
  } cases[] = {
      {"BadLike", "unknown value \"always\"", 1},
      {"NoStop", "column \"Stop Flag\" is missing", 0},
      {"NoStop", "\"NoStop\" has no guess patterns", 0},
      {"BadSwitch", "\"Enable Word Analysis\" is missing", 0},
      {"Strange", "unknown algorithm name", 1},  // read as level 0
      {"Needs", "\"Needs\" has no vocabulary", 0},
      {"Needs", "\"Needs\" has no default categories", 0},
      {"Needs", "\"Needs\" has no guess patterns", 0},
      {"Missing", "\"gs_absent\" of the definition \"Missing\"", 1},
      {"Missing", "\"gs_absent_rx\" of the definition \"Missing\"", 1},
      {"BadWords", "The Mode of the Locale Guess definition \"BadWords\" has the unknown value \"Sideways\"", 3},
      {"BadWords", "The Stop Flag of the Locale Guess definition \"BadWords\" has the unknown value \"Maybe\"", 3},
      {"BadWords", "\"gs_nogrammar\"", 3},
      {"BadWords", "names \"Nobody\", which is not loaded", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    // The record exists even when its content is bad. It is marked by valid 0 and the load note,
    // so finding a definition by name does not mean that it can be used.
    vq_defn* d = record(h_, c.name, kL1);
    ASSERT_NE(nullptr, d);
    EXPECT_NE(0u, d->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);
    EXPECT_EQ(0u, d->valid);
    EXPECT_EQ(c.patterns, vqi_guess_defn_part_of(d)->pattern_count);
  }
  // The bad switch is read no further; an absent one means on.
  EXPECT_EQ(1u, part(h_, "BadSwitch")->force_guess_choice);
  EXPECT_EQ(1u, part(h_, "Needs")->word_analysis);
  // Libraries that cannot be loaded keep their entries as none.
  vq_guess_defn_part* m = part(h_, "Missing");
  // The count stays 1 although nothing was loaded, which keeps entries at the positions they had
  // in the document. Whoever walks these lists has to expect VQ_DEFN_NONE in them.
  ASSERT_EQ(1u, m->known_word_vocab_count);
  EXPECT_EQ(VQ_DEFN_NONE, m->known_word_vocabs[0]);
  ASSERT_EQ(1u, m->known_regexlib_count);
  EXPECT_EQ(VQ_DEFN_NONE, m->known_regexlibs[0].regexlib_index);
  // Bad fields keep their defaults; a grammar that cannot be loaded none.
  vq_guess_defn_part* bad = part(h_, "BadWords");
  // Each of the three patterns has one bad field: the first its mode, the second its stop flag,
  // the third its grammar. One bad field does not drop its pattern or stop the reading of those
  // after it.
  EXPECT_EQ(0u, bad->patterns[0].mode);
  EXPECT_EQ(0u, bad->patterns[1].stop);
  EXPECT_EQ(VQ_DEFN_NONE, bad->patterns[2].grammar);
  EXPECT_EQ(VQ_DEFN_NONE, bad->lang_defn_index);
  // The rest of the locale loaded.
  EXPECT_EQ(1u, record(h_, "Guess", kL1)->valid);
  // The language-guess definition of a parent locale, unsurfaced, is found.
  vq_guess_defn_part* parented = part(h_, "Parented", kEN);
  ASSERT_NE(nullptr, parented);
  EXPECT_NE(VQ_DEFN_NONE, parented->lang_defn_index);
  EXPECT_EQ(1u, record(h_, "Parented", kEN)->valid);
}

TEST_F(GuessDefn, DefaultDataTypesByExactName) {
  // The buffer is shared by the whole loop, so a name without a default has to clear it. After
  // "State/Province" has filled it, "state/province" must leave it empty, and the call still
  // returns 0.
  char dt[VQ_DEFN_NAME_BUFFER];
  const struct {
    const char* name;
    const char* datatype;
  } cases[] = {{"State/Province", "City - State/Province - Postal Code"},
               {"state/province", ""},
               {"Address", "Address"},
               {"E-mail", "E-mail"},
               {"Country", "Text"},
               {"Guess", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(0, vqi_guess_defn_datatype_default_get(h_, c.name, dt));
    EXPECT_STREQ(c.datatype, dt) << c.name;
  }
  vq_defn* d = record(h_, "State/Province", kL1);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(VQ_DEFN_NONE, d->datatype_index);
  // The same name in lower case (EN's) gets none: the store's reader
  // refuses it.
  vqtest::Session l;
  ASSERT_EQ(0, vq_init2(l.out(), home_.c_str(), root_.c_str()));
  ASSERT_GE(vq_mrl_locale_load(l, (uint32_t)kEN, 0xFFFFFFFFu), 0);
  std::string errors = vqtest::error_texts(l);
  // The search is case-sensitive, so the pair of checks tells the two spellings apart: the
  // lower-case name must be reported and the capitalised one must not.
  EXPECT_NE(std::string::npos, errors.find("\"state/province\" names no data type")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("\"State/Province\" names no data type")) << errors;
}

TEST_F(GuessDefn, ConfiguringBuildsParsersOrFailsEveryTime) {
  vq_defn* any = record(h_, "Any", kUS);
  ASSERT_NE(nullptr, any);
  // The locale is made current before anything is configured, and all the definitions configured
  // below are taken from it.
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  EXPECT_EQ(0, vqi_guess_defn_configure(h_, any));
  EXPECT_EQ(1u, vqi_guess_defn_part_of(any)->configured);
  // Configured does not imply a parser. "Any" is configured and its first pattern has none, while
  // "Guess" below gets one, so code must test the pointer and not the flag.
  EXPECT_EQ(nullptr, vqi_guess_defn_part_of(any)->patterns[0].parser);

  vq_defn* guess = record(h_, "Guess", kUS);
  EXPECT_EQ(0, vqi_guess_defn_configure(h_, guess));
  EXPECT_NE(nullptr, vqi_guess_defn_part_of(guess)->patterns[0].parser);

  // A failure must leave configured at 0, so that the second call does the work again and fails
  // again rather than passing as done. The errors are reset in each round, so the message found
  // belongs to that round's call.
  for (int round = 0; round < 2; round++) {
    vqi_session_error_reset(h_);
    EXPECT_EQ(-706, vqi_guess_defn_configure(h_, record(h_, "BadSought", kUS)));
    EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("seeks the category \"NOPE\""));
    EXPECT_EQ(0u, part(h_, "BadSought", kUS)->configured);
  }
  vqi_session_error_reset(h_);
  // A bad root category gives the same code as a bad sought category; the message alone tells them
  // apart.
  EXPECT_EQ(-706, vqi_guess_defn_configure(h_, record(h_, "BadRoot", kUS)));
  EXPECT_NE(std::string::npos,
            vqtest::error_texts(h_).find("reads values as the category \"NOPE\""));
}

TEST_F(GuessDefn, LoadNowConfiguresAtReading) {
  vqtest::Session s;
  ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), root_.c_str()));
  // The option has to be set between opening the session and loading the locale, because the
  // configuring happens while the definitions are read.
  vq_options_set(s, VQ_OPT_LOAD_NOW);
  ASSERT_GE(vq_mrl_locale_load(s, (uint32_t)kUS, 0xFFFFFFFFu), 0);
  EXPECT_EQ(1u, part(s, "Guess", kUS)->configured);
  // The fixture's session has the same definition but not the option, so there it is still waiting
  // to be configured.
  EXPECT_EQ(0u, part(h_, "Guess", kUS)->configured);
}

TEST_F(GuessDefn, CopyCountsWhatItTakesAndGivesBackOnlyThat) {
  vq_defn* src = record(h_, "Old", kL1);
  ASSERT_NE(nullptr, src);
  vq_guess_defn_part* sp = vqi_guess_defn_part_of(src);
  // Indexes and counts are taken before the first copy, since all later checks are relative to
  // them.
  uint32_t v0 = sp->known_word_vocabs[0], v1 = sp->known_word_vocabs[1];
  uint32_t rx = sp->known_regexlibs[0].regexlib_index;
  uint32_t r0 = refs(h_, VQ_LIB_VOCAB, v0), r1 = refs(h_, VQ_LIB_VOCAB, v1),
           rr = refs(h_, VQ_LIB_REGEX, rx);

  // Shared: no count changes, neither at the copy nor at its free.
  vq_defn shared;
  memset(&shared, 0, sizeof shared);
  shared.type = VQ_DEFN_LOCALE_GUESS;
  // The last argument, 1, makes the copy borrow its references. The free must be given the same
  // value: with 0 it would give back counts that the copy had not taken.
  ASSERT_EQ(0, vqi_guess_defn_part_copy(h_, src, &shared, 1));
  EXPECT_EQ(r0, refs(h_, VQ_LIB_VOCAB, v0));
  EXPECT_EQ(rr, refs(h_, VQ_LIB_REGEX, rx));
  EXPECT_EQ(0, vqi_guess_defn_part_free(h_, &shared, 1));
  EXPECT_EQ(r0, refs(h_, VQ_LIB_VOCAB, v0));
  EXPECT_EQ(rr, refs(h_, VQ_LIB_REGEX, rx));

  // Owned: one more each, given back by the free.
  vq_defn owned;
  memset(&owned, 0, sizeof owned);
  owned.type = VQ_DEFN_LOCALE_GUESS;
  ASSERT_EQ(0, vqi_guess_defn_part_copy(h_, src, &owned, 0));
  EXPECT_EQ(r0 + 1, refs(h_, VQ_LIB_VOCAB, v0));
  EXPECT_EQ(rr + 1, refs(h_, VQ_LIB_REGEX, rx));
  // The configured state is not copied, so an owned copy has to be configured on its own before
  // use.
  EXPECT_EQ(0u, vqi_guess_defn_part_of(&owned)->configured);
  EXPECT_EQ(1u, vqi_guess_defn_part_of(&owned)->pattern_count);
  EXPECT_EQ(0, vqi_guess_defn_part_free(h_, &owned, 0));
  EXPECT_EQ(r0, refs(h_, VQ_LIB_VOCAB, v0));

  // A reference that cannot be counted: the copy fails and gives back the
  // one it took before, not the one after.
  sp->known_word_vocabs[1] = 4000;  // no such library
  vq_defn failed;
  memset(&failed, 0, sizeof failed);
  failed.type = VQ_DEFN_LOCALE_GUESS;
  // The first vocabulary is counted, then 4000 fails, and the regex library is not reached. EXPECT
  // rather than ASSERT lets the next line put the right index back even if this check fails.
  EXPECT_LT(vqi_guess_defn_part_copy(h_, src, &failed, 0), 0);
  sp->known_word_vocabs[1] = v1;
  // With no part left behind, the caller has nothing to free after a failed copy.
  EXPECT_EQ(nullptr, failed.part);
  EXPECT_EQ(r0, refs(h_, VQ_LIB_VOCAB, v0));
  EXPECT_EQ(r1, refs(h_, VQ_LIB_VOCAB, v1));
  EXPECT_EQ(rr, refs(h_, VQ_LIB_REGEX, rx));
}

TEST_F(GuessDefn, LanguageGuessReferenceRebase) {
  vq_defn d;
  memset(&d, 0, sizeof d);
  d.type = VQ_DEFN_LOCALE_GUESS;
  ASSERT_EQ(0, vqi_guess_defn_part_init(h_, &d));
  // With 259 as third argument the reference 3 becomes 259; with 7 it stays 3. The field is set
  // back to 3 in between, so both calls start from the same value.
  vqi_guess_defn_part_of(&d)->lang_defn_index = 3;
  EXPECT_EQ(0, vqi_guess_defn_refs_rebase(h_, &d, 259));
  EXPECT_EQ(259u, vqi_guess_defn_part_of(&d)->lang_defn_index);
  vqi_guess_defn_part_of(&d)->lang_defn_index = 3;
  EXPECT_EQ(0, vqi_guess_defn_refs_rebase(h_, &d, 7));  // an own source: as it is
  EXPECT_EQ(3u, vqi_guess_defn_part_of(&d)->lang_defn_index);
  EXPECT_EQ(0, vqi_guess_defn_part_free(h_, &d, 0));
  // A null definition is accepted and counts as success.
  EXPECT_EQ(0, vqi_guess_defn_part_free(h_, nullptr, 0));
}

TEST_F(GuessDefn, CompareLooksAtListsAndPatterns) {
  vqtest::Session other;
  ASSERT_EQ(0, vq_init2(other.out(), home_.c_str(), root_.c_str()));
  load(other.get());
  // Both sessions are set to the same locale before the two records are compared.
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  ASSERT_EQ(0, vq_locale_set(other, kUS));
  vq_defn* a = record(h_, "Guess", kUS);
  vq_defn* b = record(other, "Guess", kUS);
  uint32_t level = 0;
  // The return code tells whether the comparison could be made, and level holds its result: 0 for
  // alike, 1 for different. A difference is not an error.
  EXPECT_EQ(0, vqi_guess_defn_part_compare(h_, other, a, b, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Same counts, a pattern of another likelihood: different.
  vqi_guess_defn_part_of(b)->patterns[1].likelihood = 0;
  EXPECT_EQ(0, vqi_guess_defn_part_compare(h_, other, a, b, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // The likelihood goes back to its loaded value and level to 0, so that the next result of 1 can
  // come from the language-guess reference alone.
  vqi_guess_defn_part_of(b)->patterns[1].likelihood = 3;
  level = 0;
  // Another language-guess definition behind the same counts: different.
  vq_guess_defn_part* pa = vqi_guess_defn_part_of(a);
  // The fixture's own record is changed here, so the index is kept and put back at the end.
  uint32_t kept = pa->lang_defn_index;
  pa->lang_defn_index = vqi_guess_defn_part_of(record(h_, "Parented", kEN))->lang_defn_index;
  EXPECT_EQ(0, vqi_guess_defn_part_compare(h_, other, a, b, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  pa->lang_defn_index = kept;
}

}  // namespace

// The library lists of match tokens, the pre-processing lists and the
// parse remapping of match definitions, edited on an edit handle over the
// test knowledge base of match_fixture.h ("Full": GIVEN NAME has every
// list, FAMILY NAME none but a speller).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "vqi_encoding.h"

namespace mtest {
namespace {

// Edits the library lists of the two tokens of "Full", its pre-processing lists and its parse
// remapping, and checks them through the public getters. The recurring check is the number of
// library instantiations: a test notes the count before an edit, and each add, replacement,
// refusal or delete must move it by exactly the expected amount, so no library is lost or given
// back twice. The other shared state is the version, put low to make raises visible, and the
// configured flags, set by hand to show which calls clear them. The ranged lists behave nearly
// alike and run through one table. The other lists have tests of their own because they treat
// failed sets and entries without a library differently.
constexpr uint32_t kGiven = 0, kFamily = 1;

class Lists : public MatchEditKb {
 protected:
  vq_match_token_part* tp(uint32_t t) {
    vq_defn_token* token = nullptr;
    EXPECT_EQ(0, vqi_defn_token_get(e_, VQ_DEFN_MATCH, d_, t, &token));
    return token ? vqi_match_token_part_of(token) : nullptr;
  }
  // Marks the definition and both tokens configured.
  void configured() {
    // Tests set the flags by hand because a definition that never ran could not show that an edit
    // cleared them. It must be called again before each edit whose effect on the flags is checked.
    vqi_match_defn_part_of(full())->configured = 1;
    tp(kGiven)->configured = 1;
    tp(kFamily)->configured = 1;
  }
  // True only when the definition's flag and the token's flag are both 0. One that is still set
  // makes it false.
  bool cleared(uint32_t t) { return vqi_match_defn_part_of(full())->configured == 0 && tp(t)->configured == 0; }
  // The instantiations of the libraries of that name and type, over every
  // stub (a scheme has one per options word); 0 when never registered.
  uint32_t count_of(uint32_t type, const char* name) {
    uint32_t total = 0;
    for (uint32_t i = 0;; i++) {
      vq_library_stub* stub = nullptr;
      // The first index that the lookup refuses ends the walk over the stubs, so the sum covers
      // every stub of that type up to there.
      if (vqi_library_get(e_, type, i, &stub) != 0) return total;
      if (strcmp(stub->name, name) == 0) total += stub->ref_count;
    }
  }
  std::string errors() { return vqtest::error_texts(e_); }
  bool has_error(const char* part) { return errors().find(part) != std::string::npos; }
};

// Parts of two messages. The first comes with any unknown library name, the second is added only
// by the noise and vocabulary calls, so testing for both tells the lists apart.
constexpr char kNoFile[] = "has no file in the knowledge base";
constexpr char kNoNoise[] = "cannot be registered";

// The three ranged lists through one table: their calls, the library
// type, a name the knowledge base has and a second one.
struct Ranged {
  const char* what;
  // The two numbers are the upper and then the lower end of the range, the same order in which the
  // getter returns them.
  int (*add)(vq_session*, uint32_t, uint32_t, const char*, uint32_t, uint32_t);
  int (*count)(vq_session*, uint32_t, uint32_t, uint32_t*);
  int (*get)(vq_session*, uint32_t, uint32_t, uint32_t, char*, uint32_t*, uint32_t*);
  int (*set)(vq_session*, uint32_t, uint32_t, uint32_t, const char*, uint32_t, uint32_t);
  int (*clear)(vq_session*, uint32_t, uint32_t);
  uint32_t type;
  const char* first;
  const char* second;
  bool noise;     // records message 133 and reads an entry without a library as -800
  bool version;   // add and delete-all raise the version to 9.0
};

// A further list of the same shape needs only a row here. The two flags carry the differences that
// the tests allow between rows, and the two names must both exist in the knowledge base for the
// list's type.
const Ranged kRanged[] = {
    {"noise vocabularies", vq_match_defn_token_noise_vocab_add,
     vq_match_defn_token_noise_vocab_count_get, vq_match_defn_token_noise_vocab_info_get,
     vq_match_defn_token_noise_vocab_info_set, vq_match_defn_token_noise_vocabs_delete_all,
     VQ_LIB_VOCAB, "noise_words", "fuzzy_words", true, false},
    {"phonetics rule sets", vq_match_defn_token_rezizuz_lib_add,
     vq_match_defn_token_rezizuz_lib_count_get, vq_match_defn_token_rezizuz_lib_info_get,
     vq_match_defn_token_rezizuz_lib_info_set, vq_match_defn_token_rezizuz_libs_delete_all,
     VQ_LIB_REZIZUZ, "rz_a", "rz_b", false, false},
    {"transformation regex libraries", vq_match_defn_token_trans_regexlib_add,
     vq_match_defn_token_trans_regexlib_count_get, vq_match_defn_token_trans_regexlib_info_get,
     vq_match_defn_token_trans_regexlib_info_set, vq_match_defn_token_trans_regexlib_delete_all,
     VQ_LIB_REGEX, "rx_a", "rx_b", false, true},
};

TEST_F(Lists, RangedListsKeepInstantiationCountsExact) {
  // The phonetics row needs a second rule set to switch to. An empty file is enough for the
  // library to be registered.
  dir_.write("kb/rezizuz/rz_b.mrl", "");
  for (const Ranged& l : kRanged) {
    SCOPED_TRACE(l.what);
    // The counts do not start at 0, since "Full" already uses some of these libraries for GIVEN
    // NAME. The checks below are therefore relative to these values.
    uint32_t first0 = count_of(l.type, l.first), second0 = count_of(l.type, l.second);
    set_version("7.0");
    configured();
    ASSERT_EQ(0, l.add(e_, d_, kFamily, l.first, 90, 55)) << errors();
    EXPECT_EQ(l.version ? "9.0" : "7.0", version());
    EXPECT_FALSE(cleared(kFamily)) << "the configured state stays";
    // The same library may stand in a list twice, and each entry holds an instantiation of its
    // own, hence first0 + 2.
    ASSERT_EQ(0, l.add(e_, d_, kFamily, l.first, 100, 0));
    EXPECT_EQ(first0 + 2, count_of(l.type, l.first));
    uint32_t n = 0;
    ASSERT_EQ(0, l.count(e_, d_, kFamily, &n));
    EXPECT_EQ(2u, n);

    char name[VQ_EXPORT_NAME_BUFFER];
    uint32_t hi = 0, lo = 0;
    ASSERT_EQ(0, l.get(e_, d_, kFamily, 0, name, &hi, &lo));
    EXPECT_STREQ(l.first, name);
    EXPECT_EQ(90u, hi);
    EXPECT_EQ(55u, lo);

    // The same name: the range changes, the library and its count stay.
    ASSERT_EQ(0, l.set(e_, d_, kFamily, 0, l.first, 0xFFFFFFFFu, 70));
    EXPECT_EQ(first0 + 2, count_of(l.type, l.first));
    ASSERT_EQ(0, l.get(e_, d_, kFamily, 0, name, &hi, &lo));
    EXPECT_EQ(0xFFFFFFFFu, hi) << "ranges are stored as given";
    EXPECT_EQ(70u, lo);
    // Another name: one instantiation moves.
    ASSERT_EQ(0, l.set(e_, d_, kFamily, 1, l.second, 80, 60)) << errors();
    EXPECT_EQ(first0 + 1, count_of(l.type, l.first));
    EXPECT_EQ(second0 + 1, count_of(l.type, l.second));
    ASSERT_EQ(0, l.get(e_, d_, kFamily, 1, name, &hi, &lo));
    EXPECT_STREQ(l.second, name);

    // Indexes at and past the count.
    for (uint32_t at : {2u, 7u}) {
      EXPECT_EQ(VQ_E_RANGE, l.get(e_, d_, kFamily, at, name, &hi, &lo));
      EXPECT_STREQ("", name);
      EXPECT_EQ(100u, hi);
      EXPECT_EQ(0u, lo);
      EXPECT_EQ(VQ_E_RANGE, l.set(e_, d_, kFamily, at, l.first, 1, 1));
    }
    EXPECT_EQ(VQ_E_RANGE, l.add(e_, d_, 9, l.first, 1, 1)) << "no such token";
    // A name of 1025 bytes is refused for its length, with a code other than that of an unknown
    // name, and nothing is added.
    EXPECT_EQ(VQ_E_NAME_TOO_LONG, l.add(e_, d_, kFamily, std::string(1025, 'n').c_str(), 1, 1));
    ASSERT_EQ(0, l.count(e_, d_, kFamily, &n));
    EXPECT_EQ(2u, n) << "refused adds change nothing";

    // The add may have raised the version, so it is lowered again to see what delete-all does by
    // itself.
    set_version("7.0");
    ASSERT_EQ(0, l.clear(e_, d_, kFamily));
    EXPECT_EQ(l.version ? "9.0" : "7.0", version());
    ASSERT_EQ(0, l.count(e_, d_, kFamily, &n));
    EXPECT_EQ(0u, n);
    // Both libraries are back at their starting counts, so the delete returned one instantiation
    // per entry, the replaced one included.
    EXPECT_EQ(first0, count_of(l.type, l.first));
    EXPECT_EQ(second0, count_of(l.type, l.second));
  }
}

TEST_F(Lists, RangedListsRefuseUnknownNames) {
  for (const Ranged& l : kRanged) {
    SCOPED_TRACE(l.what);
    uint32_t n = 0;
    EXPECT_EQ(VQ_E_FILE, l.add(e_, d_, kFamily, "nowhere", 90, 50));
    EXPECT_TRUE(has_error(kNoFile)) << errors();
    // The second message must appear for the noise row and be absent for the others. This also
    // relies on the texts of an earlier row being gone by the time the next row's call has failed.
    EXPECT_EQ(l.noise, has_error(kNoNoise)) << errors();
    ASSERT_EQ(0, l.count(e_, d_, kFamily, &n));
    EXPECT_EQ(0u, n);

    // Followed through one row with N instantiations at the start: the add makes N + 1, and the
    // failed set gives the old library back and leaves N. The entry itself stays in the list, so
    // the list count is still 1.
    uint32_t before = count_of(l.type, l.first);
    ASSERT_EQ(0, l.add(e_, d_, kFamily, l.first, 90, 50));
    EXPECT_EQ(VQ_E_FILE, l.set(e_, d_, kFamily, 0, "nowhere", 80, 40));
    EXPECT_EQ(l.noise, has_error(kNoNoise)) << errors();
    EXPECT_EQ(before, count_of(l.type, l.first)) << "the old library was given back";
    char name[VQ_EXPORT_NAME_BUFFER];
    uint32_t hi = 0, lo = 0;
    // An entry without a library reads as a range error in the noise list and as a success in the
    // other two. The outputs are the same in both cases, so an empty name is the sign to look for.
    if (l.noise) {
      EXPECT_EQ(VQ_E_RANGE, l.get(e_, d_, kFamily, 0, name, &hi, &lo));
    } else {
      EXPECT_EQ(0, l.get(e_, d_, kFamily, 0, name, &hi, &lo));
    }
    EXPECT_STREQ("", name);
    EXPECT_EQ(100u, hi);
    EXPECT_EQ(0u, lo);
    // An entry without a library is left to delete-all.
    EXPECT_EQ(VQ_E_RANGE, l.set(e_, d_, kFamily, 0, l.first, 80, 40));
    ASSERT_EQ(0, l.count(e_, d_, kFamily, &n));
    EXPECT_EQ(1u, n);
    // Delete-all removes the empty entry without giving back a library that it no longer holds, so
    // the count stays at its starting value.
    ASSERT_EQ(0, l.clear(e_, d_, kFamily));
    EXPECT_EQ(before, count_of(l.type, l.first));
  }
}

TEST_F(Lists, RegexLibrariesAndStandardizationSchemes) {
  uint32_t n = 9;
  set_version("7.0");
  ASSERT_EQ(0, vq_match_defn_token_regexlib_add(e_, d_, kFamily, "rx_a", 95, 65));
  EXPECT_EQ("7.0", version()) << "a regex library raises nothing";
  ASSERT_EQ(0, vq_match_defn_token_regexlib_count_get(e_, d_, kFamily, &n));
  EXPECT_EQ(1u, n);
  char name[VQ_EXPORT_NAME_BUFFER];
  uint32_t hi = 0, lo = 0;
  ASSERT_EQ(0, vq_match_defn_token_regexlib_info_get(e_, d_, kFamily, 0, name, &hi, &lo));
  EXPECT_STREQ("rx_a", name);
  EXPECT_EQ(95u, hi);
  EXPECT_EQ(65u, lo);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_regexlib_info_get(e_, d_, kFamily, 1, name, &hi, &lo));
  EXPECT_EQ(100u, hi);
  EXPECT_EQ(0u, lo);
  // Replacing the library also stores the new range, so the upper end reads 80 and no longer 95.
  ASSERT_EQ(0, vq_match_defn_token_regexlib_set(e_, d_, kFamily, 0, "rx_b", 80, 60));
  ASSERT_EQ(0, vq_match_defn_token_regexlib_info_get(e_, d_, kFamily, 0, name, &hi, &lo));
  EXPECT_STREQ("rx_b", name);
  EXPECT_EQ(80u, hi);
  // An entry without a library is refused by the set and left as it is.
  vq_defn_token* token = nullptr;
  ASSERT_EQ(0, vqi_defn_token_get(e_, VQ_DEFN_MATCH, d_, kFamily, &token));
  // The instantiation is given back before the index is overwritten by hand, otherwise it would
  // stay counted with no entry holding it.
  vqi_defn_library_unload(e_, VQ_LIB_REGEX, token->regexlibs[0]);
  token->regexlibs[0] = VQ_DEFN_NONE;
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_regexlib_set(e_, d_, kFamily, 0, "rx_a", 70, 50));
  EXPECT_EQ(VQ_DEFN_NONE, token->regexlibs[0]);
  ASSERT_EQ(0, vq_match_defn_token_regexlibs_delete_all(e_, d_, kFamily));

  // Schemes: the switch and the range; a set with -1 for both bounds and
  // the switch changes only the name and options; bit 0 raises to 9.6.
  uint32_t before = count_of(VQ_LIB_SCHEME, "sc_a");
  // Schemes are instantiated per name and options word, so the options value 0x2 is part of what
  // is looked up. The 1 is the switch, followed by the upper and lower end of the range.
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_add(e_, d_, kFamily, "sc_a", 0x2, 1, 90, 60));
  uint32_t opts = 0, off = 0;
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_info_get(e_, d_, kFamily, 0, name, &opts, &off, &hi, &lo));
  EXPECT_STREQ("sc_a", name);
  EXPECT_EQ(0x2u, opts);
  EXPECT_EQ(1u, off);
  EXPECT_EQ(90u, hi);
  EXPECT_EQ(60u, lo);
  set_version("9.1");
  // 0xFFFFFFFF is -1 as an unsigned number. The name changes to "sc_b" while the switch stays 1
  // and the range stays 90 to 60.
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_info_set(e_, d_, kFamily, 0, "sc_b", 0x2, 0xFFFFFFFFu,
                                                        0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ("9.1", version()) << "options bit 1 did not change";
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_info_get(e_, d_, kFamily, 0, name, &opts, &off, &hi, &lo));
  EXPECT_STREQ("sc_b", name);
  EXPECT_EQ(1u, off);
  EXPECT_EQ(90u, hi);
  EXPECT_EQ(60u, lo);
  EXPECT_EQ(before, count_of(VQ_LIB_SCHEME, "sc_a")) << "the replaced instance was given back";
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_info_set(e_, d_, kFamily, 0, "sc_b", 0x0, 0, 70, 50));
  EXPECT_EQ("9.1", version()) << "bit 1 alone does not raise";
  // Changing the options from 0x0 to 0x1 sets bit 0, which alone takes the version from 9.1 to
  // 9.6. The step before, from 0x2 to 0x0, changed bit 1 and left it.
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_info_set(e_, d_, kFamily, 0, "sc_b", 0x1, 0, 70, 50));
  EXPECT_EQ("9.6", version());
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_stdz_scheme_info_get(e_, d_, kFamily, 1, name, &opts, &off, &hi, &lo));
  EXPECT_EQ(0u, off);
  EXPECT_EQ(100u, hi);
  ASSERT_EQ(0, vq_match_defn_token_stdz_schemes_delete_all(e_, d_, kFamily));
  ASSERT_EQ(0, vq_match_defn_token_stdz_scheme_count_get(e_, d_, kFamily, &n));
  EXPECT_EQ(0u, n);
}

TEST_F(Lists, VocabulariesKeepTheirOwnSettings) {
  // GIVEN NAME starts with noise_words (stop 1, fuzzy 85, GIVEN,TITLE)
  // and fuzzy_words (stop 0, fuzzy off).
  uint32_t n = 0;
  set_version("7.0");
  configured();
  // The vocabulary is added with fuzzy lookup off and a threshold of 95. The threshold is then not
  // taken over, and the entry keeps the default of 80.
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_add(e_, d_, kGiven, "fuzzy_words", 0, 0, 95));
  EXPECT_EQ("9.0", version());
  EXPECT_TRUE(cleared(kGiven)) << "the next run configures again";
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_add(e_, d_, kGiven, "noise_words", 1, 1, 60));
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_count_get(e_, d_, kGiven, &n));
  // Order of the list now: noise_words, fuzzy_words, fuzzy_words, noise_words. Only the last entry
  // has fuzzy lookup on, with its own threshold of 60.
  ASSERT_EQ(4u, n);
  EXPECT_EQ(80u, tp(kGiven)->fuzzy_params[2].threshold) << "95 is not stored while off";
  char name[VQ_EXPORT_NAME_BUFFER];
  uint32_t stop = 9, on = 9, thr = 0;
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_get(e_, d_, kGiven, 2, name, &stop, &on, &thr));
  EXPECT_STREQ("fuzzy_words", name);
  EXPECT_EQ(0u, on);
  EXPECT_EQ(80u, thr);

  uint32_t noise0 = count_of(VQ_LIB_VOCAB, "noise_words");
  // Deleting entry 0 moves the other three down by one. The stop flag, the fuzzy values and the
  // categories have to move with the library, or an entry would end up with its neighbour's
  // settings.
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_delete(e_, d_, kGiven, 0));
  EXPECT_EQ(noise0 - 1, count_of(VQ_LIB_VOCAB, "noise_words"));
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_count_get(e_, d_, kGiven, &n));
  ASSERT_EQ(3u, n);
  struct Want {
    const char* name;
    uint32_t stop, on, thr;
  } want[] = {{"fuzzy_words", 0, 0, 80}, {"fuzzy_words", 0, 0, 80}, {"noise_words", 1, 1, 60}};
  for (uint32_t i = 0; i < 3; i++) {
    ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_get(e_, d_, kGiven, i, name, &stop, &on, &thr));
    EXPECT_STREQ(want[i].name, name);
    EXPECT_EQ(want[i].stop, stop);
    EXPECT_EQ(want[i].on, on);
    EXPECT_EQ(want[i].thr, thr);
  }
  // The deleted entry had two categories and the one that moved up has none, so a list left behind
  // at index 0 would show here.
  EXPECT_EQ(0u, tp(kGiven)->fuzzy_params[0].category_count) << "the second entry's empty list moved";

  // Set: the same name keeps the library; a stop flag and fuzzy values.
  uint32_t fuzzy0 = count_of(VQ_LIB_VOCAB, "fuzzy_words");
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_set(e_, d_, kGiven, 0, "fuzzy_words", 1, 1, 70));
  EXPECT_EQ(fuzzy0, count_of(VQ_LIB_VOCAB, "fuzzy_words"));
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_get(e_, d_, kGiven, 0, name, &stop, &on, &thr));
  EXPECT_EQ(1u, stop);
  EXPECT_EQ(1u, on);
  EXPECT_EQ(70u, thr);
  // An unknown name: refused, recorded with 133, the entry without a library.
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_token_vocabulary_info_set(e_, d_, kGiven, 1, "nowhere", 0, 0, 0));
  EXPECT_TRUE(has_error(kNoFile) && has_error(kNoNoise)) << errors();
  EXPECT_EQ(fuzzy0 - 1, count_of(VQ_LIB_VOCAB, "fuzzy_words"));
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_get(e_, d_, kGiven, 1, name, &stop, &on, &thr));
  EXPECT_STREQ("", name);
  // Such an entry takes a new library.
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_info_set(e_, d_, kGiven, 1, "noise_words", 0, 0, 0));
  EXPECT_EQ(noise0, count_of(VQ_LIB_VOCAB, "noise_words"));
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_token_vocabulary_add(e_, d_, kGiven, "nowhere", 0, 0, 0));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_vocabulary_delete(e_, d_, kGiven, 3));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_vocabulary_info_get(e_, d_, kGiven, 3, name, &stop, &on, &thr));
  // The refused get writes the default threshold of 80 over the value read before.
  EXPECT_EQ(80u, thr);

  configured();
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_delete_all(e_, d_, kGiven));
  EXPECT_TRUE(cleared(kGiven));
  // At this point the list holds one fuzzy_words and two noise_words. The delete takes noise_words
  // from noise0 to noise0 - 2 and fuzzy_words from fuzzy0 - 1 to fuzzy0 - 2.
  EXPECT_EQ(noise0 - 2, count_of(VQ_LIB_VOCAB, "noise_words"));
  EXPECT_EQ(fuzzy0 - 2, count_of(VQ_LIB_VOCAB, "fuzzy_words"));
}

TEST_F(Lists, FuzzyCategoriesAreTextsOfTheSessionEncoding) {
  // L1 is ISO-8859-1: the session writes Latin-1, the store keeps UTF-8.
  uint32_t n = 9;
  configured();
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(e_, d_, kGiven, 0));
  EXPECT_TRUE(cleared(kGiven));
  // The delete-all before has cleared the flags, so they are set again to test the add on its own.
  configured();
  // The literal is split because F is a hex digit and would otherwise be read as part of the
  // escape. The byte C4 is a Latin-1 letter that UTF-8 writes as C3 84, which is what the store
  // must hold.
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(e_, d_, kGiven, 0, "GR\xC4" "F"));
  EXPECT_TRUE(cleared(kGiven));
  EXPECT_STREQ("GR\xC3\x84" "F", tp(kGiven)->fuzzy_params[0].categories[0]);
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get(e_, d_, kGiven, 0, &n));
  EXPECT_EQ(1u, n);
  char abbr[VQ_EXPORT_SHORT_BUFFER];
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(e_, d_, kGiven, 0, 0, abbr));
  EXPECT_STREQ("GR\xC4" "F", abbr);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(e_, d_, kGiven, 0, 1, abbr));
  EXPECT_STREQ("", abbr);
  // GIVEN NAME has two vocabularies, so 2 is the first index without one. The count call refuses
  // it in the same way.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(e_, d_, kGiven, 2, "X"));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get(e_, d_, kGiven, 2, &n));
  // A long category is cut to what the import takes, not refused, and
  // comes back bounded by the caller's 1028 bytes.
  std::string longer(3000, 'C');
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(e_, d_, kGiven, 0, longer.c_str()));
  ASSERT_EQ(0, vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(e_, d_, kGiven, 0, 1, abbr));
  // The length has to stay below the buffer size so that the closing zero byte fits as well.
  EXPECT_LT(strlen(abbr), sizeof abbr);
}

TEST_F(Lists, CategorizationItemsRefuseBadFillsWhole) {
  uint32_t n = 0;
  // These are the values just outside the accepted likelihoods, which run from 10 to 90. Both ends
  // are added successfully further down. A refused add leaves no entry behind.
  for (uint32_t like : {9u, 91u}) {
    EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_cat_regexlib_add(e_, d_, kFamily, "A", like, "rx_a", 0));
    ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_count_get(e_, d_, kFamily, &n));
    EXPECT_EQ(0u, n);
  }
  uint32_t rx0 = count_of(VQ_LIB_REGEX, "rx_a");
  set_version("7.0");
  configured();
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_add(e_, d_, kFamily, "LOW", 10, "rx_a", 1));
  EXPECT_EQ("9.0", version());
  EXPECT_TRUE(cleared(kFamily));
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_add(e_, d_, kFamily, "HIGH", 90, "rx_b", 0));
  EXPECT_EQ(rx0 + 1, count_of(VQ_LIB_REGEX, "rx_a"));
  char name[VQ_EXPORT_PATH_BUFFER], abbrev[VQ_EXPORT_SHORT_BUFFER];
  uint32_t like = 0, stop = 0;
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_info_get(e_, d_, kFamily, 0, name, abbrev, &like, &stop));
  EXPECT_STREQ("rx_a", name);
  EXPECT_STREQ("LOW", abbrev);
  EXPECT_EQ(10u, like);
  EXPECT_EQ(1u, stop);

  // Refused sets leave the item as it was.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_cat_regexlib_info_set(e_, d_, kFamily, 0, "NEW", 91, "rx_b", 0));
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_token_cat_regexlib_info_set(e_, d_, kFamily, 0, "NEW", 50, "nowhere", 0));
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_info_get(e_, d_, kFamily, 0, name, abbrev, &like, &stop));
  EXPECT_STREQ("rx_a", name);
  EXPECT_STREQ("LOW", abbrev);
  EXPECT_EQ(rx0 + 1, count_of(VQ_LIB_REGEX, "rx_a"));
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_info_set(e_, d_, kFamily, 0, "NEW", 40, "rx_a", 0));
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_info_get(e_, d_, kFamily, 0, name, abbrev, &like, &stop));
  EXPECT_STREQ("NEW", abbrev);
  EXPECT_EQ(40u, like);
  EXPECT_EQ(rx0 + 1, count_of(VQ_LIB_REGEX, "rx_a")) << "the same library: one instantiation";
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_regexlib_info_get(e_, d_, kFamily, 2, name, abbrev, &like, &stop));
  EXPECT_EQ(50u, like);
  // The library name is valid here and only the index is wrong. The unchanged count shows that an
  // instantiation taken for the new name does not outlive the refusal.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_regexlib_info_set(e_, d_, kFamily, 2, "X", 50, "rx_a", 0));
  EXPECT_EQ(rx0 + 1, count_of(VQ_LIB_REGEX, "rx_a"));

  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_delete(e_, d_, kFamily, 0));
  EXPECT_EQ(rx0, count_of(VQ_LIB_REGEX, "rx_a"));
  // The remaining item has moved from index 1 to 0, which makes 1 the first index past the end for
  // the delete below.
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_info_get(e_, d_, kFamily, 0, name, abbrev, &like, &stop));
  EXPECT_STREQ("HIGH", abbrev);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_regexlib_delete(e_, d_, kFamily, 1));
  configured();
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlibs_delete_all(e_, d_, kFamily));
  EXPECT_TRUE(cleared(kFamily));
  ASSERT_EQ(0, vq_match_defn_token_cat_regexlib_count_get(e_, d_, kFamily, &n));
  EXPECT_EQ(0u, n);

  // Normalization libraries of categorization.
  uint32_t rxb0 = count_of(VQ_LIB_REGEX, "rx_b");
  configured();
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_add(e_, d_, kFamily, "rx_a"));
  EXPECT_TRUE(cleared(kFamily));
  // The same library is added twice on purpose. After entry 1 is changed to rx_b and entry 0
  // deleted, rx_b must be found at index 0.
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_add(e_, d_, kFamily, "rx_a"));
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_token_cat_norm_regexlib_add(e_, d_, kFamily, "nowhere"));
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_count_get(e_, d_, kFamily, &n));
  EXPECT_EQ(2u, n);
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_info_set(e_, d_, kFamily, 1, "rx_b"));
  // The library is named correctly but index 2 is past the end, so rx_b must still count only the
  // one use by entry 1.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_norm_regexlib_info_set(e_, d_, kFamily, 2, "rx_b"));
  EXPECT_EQ(rxb0 + 1, count_of(VQ_LIB_REGEX, "rx_b")) << "a refused index gives the new one back";
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_info_get(e_, d_, kFamily, 1, name));
  EXPECT_STREQ("rx_b", name);
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_delete(e_, d_, kFamily, 0));
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlib_info_get(e_, d_, kFamily, 0, name));
  EXPECT_STREQ("rx_b", name);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_norm_regexlib_info_get(e_, d_, kFamily, 1, name));
  ASSERT_EQ(0, vq_match_defn_token_cat_norm_regexlibs_delete_all(e_, d_, kFamily));
  // Both counts are compared with values taken before the first edits of their lists, so a library
  // lost in any step in between would show here.
  EXPECT_EQ(rx0, count_of(VQ_LIB_REGEX, "rx_a"));
  EXPECT_EQ(rxb0, count_of(VQ_LIB_REGEX, "rx_b"));
}

TEST_F(Lists, ChangesRefusedOnRunTimeHandle) {
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_noise_vocab_add(h_, d_, kFamily, "noise_words", 1, 1));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_vocabulary_delete_all(h_, d_, kGiven));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_scheme_add(h_, d_, "sc_a", 0));
  uint32_t n = 0;
  // The index is looked up on h_ itself, as d_ belongs to the edit handle. The two vocabularies of
  // GIVEN NAME are still there, so the refused delete-all changed nothing.
  ASSERT_EQ(0, vq_match_defn_token_vocabulary_count_get(h_, find(h_, VQ_DEFN_MATCH, "Full"), kGiven, &n));
  EXPECT_EQ(2u, n);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_noise_vocab_add(e_, d_, kFamily, nullptr, 1, 1));
  // The whole text is compared, so the null name must leave this one message on the edit handle
  // and nothing else. The refusals before it went to the run-time handle.
  EXPECT_EQ("'name' is null.", errors());
}

TEST_F(Lists, FileNameOfADefinitionOfEnusa) {
  // This locale is loaded on top of the one the fixture uses, so the definition has to be found by
  // its name; d_ refers to "Full".
  int rc = vq_mrl_locale_load(e_, kENUSA, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << errors();
  uint32_t plain = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_index_get_by_name(e_, "Plain", &plain));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  // The call gives the file name of the locale that the definition belongs to, without a
  // directory.
  ASSERT_EQ(0, vq_match_defn_zmei_filename_get(e_, plain, buf)) << errors();
  EXPECT_STREQ("enusa.loc", buf);
}

// ---- pre-processing and parse remapping -----------------------------------

TEST_F(Lists, PreprocessingRegexLibraries) {
  set_version("9.1");
  configured();
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_add(e_, d_, "rx_a"));
  EXPECT_EQ("9.6", version());
  EXPECT_EQ(0u, vqi_match_defn_part_of(full())->configured) << "the next run configures again";
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_add(e_, d_, "rx_b"));
  // The name is refused for its length before anything is added, so the count below is still 2.
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_match_defn_preprocessing_regexlib_add(e_, d_, std::string(1025, 'r').c_str()));
  uint32_t n = 0;
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_count_get(e_, d_, &n));
  EXPECT_EQ(2u, n);
  char name[VQ_EXPORT_NAME_BUFFER];
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_name_get_by_index(e_, d_, 1, name));
  EXPECT_STREQ("rx_b", name);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_preprocessing_regexlib_name_get_by_index(e_, d_, 2, name));
  EXPECT_STREQ("", name);
  // The version and the flag are put back to where an add would change both, so the unchanged
  // values below show that a set does neither.
  set_version("9.1");
  configured();
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_name_set_by_index(e_, d_, 1, "rx_a"));
  EXPECT_EQ("9.1", version()) << "a set neither raises nor clears";
  EXPECT_EQ(1u, vqi_match_defn_part_of(full())->configured);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_preprocessing_regexlib_name_set_by_index(e_, d_, 2, "rx_a"));
  // Taken after the set that turned entry 1 into rx_a. Both entries now use that library, so
  // emptying the list gives back two instantiations.
  uint32_t rx0 = count_of(VQ_LIB_REGEX, "rx_a");
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_name_set_by_index(e_, d_, 0, ""));
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_count_get(e_, d_, &n));
  EXPECT_EQ(0u, n) << "index 0 with an empty name empties the list";
  EXPECT_EQ(rx0 - 2, count_of(VQ_LIB_REGEX, "rx_a"));
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_add(e_, d_, "rx_a"));
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_delete_all(e_, d_));
  ASSERT_EQ(0, vq_match_defn_preprocessing_regexlib_count_get(e_, d_, &n));
  EXPECT_EQ(0u, n);
}

TEST_F(Lists, PreprocessingSchemes) {
  // "Full" starts with sc_a (phrase) and sc_b (element, case-insensitive).
  uint32_t n = 0;
  ASSERT_EQ(0, vq_match_defn_scheme_count_get(e_, d_, &n));
  ASSERT_EQ(2u, n);
  uint32_t fam0 = count_of(VQ_LIB_SCHEME, "family_names");
  // The new scheme follows the two that "Full" starts with and gets index 2. The calls below work
  // on that entry.
  ASSERT_EQ(0, vq_match_defn_scheme_add(e_, d_, "family_names", 0x2));
  char name[VQ_EXPORT_NAME_BUFFER];
  uint32_t opts = 9;
  ASSERT_EQ(0, vq_match_defn_scheme_info_get(e_, d_, 2, name, &opts)) << errors();
  EXPECT_STREQ("family_names", name);
  EXPECT_EQ(0x2u, opts);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_scheme_info_get(e_, d_, 3, name, &opts));
  EXPECT_STREQ("", name);

  EXPECT_EQ(VQ_E_FILE, vq_match_defn_scheme_add(e_, d_, "nowhere", 0));
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_match_defn_scheme_info_set(e_, d_, 2, std::string(1025, 's').c_str(), 0));
  // The new scheme is obtained before the old one is given back, so a failure leaves entry 2 with
  // its library and options. The count of family_names stays at fam0 + 1.
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_scheme_info_set(e_, d_, 2, "nowhere", 0x2));
  ASSERT_EQ(0, vq_match_defn_scheme_count_get(e_, d_, &n));
  EXPECT_EQ(3u, n);
  ASSERT_EQ(0, vq_match_defn_scheme_info_get(e_, d_, 2, name, &opts));
  EXPECT_STREQ("family_names", name) << "a failed set keeps the old scheme";
  EXPECT_EQ(fam0 + 1, count_of(VQ_LIB_SCHEME, "family_names"));
  // Index 3 equals the count and is refused although the scheme exists. The next call uses the
  // same name with a valid index.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_scheme_info_set(e_, d_, 3, "phonetic_model", 0));

  ASSERT_EQ(0, vq_match_defn_scheme_info_set(e_, d_, 2, "phonetic_model", 0x2));
  ASSERT_EQ(0, vq_match_defn_scheme_info_get(e_, d_, 2, name, &opts));
  EXPECT_STREQ("phonetic_model", name);
  // Only the successful replacement gives the old scheme back, which returns family_names to its
  // starting count.
  EXPECT_EQ(fam0, count_of(VQ_LIB_SCHEME, "family_names"));

  set_version("9.1");
  configured();
  // Emptying this list leaves both the version and the configured flag alone, in contrast to
  // adding a pre-processing regex library.
  ASSERT_EQ(0, vq_match_defn_schemes_delete_all(e_, d_));
  EXPECT_EQ("9.1", version());
  EXPECT_EQ(1u, vqi_match_defn_part_of(full())->configured);
  ASSERT_EQ(0, vq_match_defn_scheme_count_get(e_, d_, &n));
  EXPECT_EQ(0u, n);
}

TEST_F(Lists, ParseRemapping) {
  uint32_t parse = find(e_, VQ_DEFN_PARSE, "Broken Parse");
  (void)parse;
  uint32_t n = 9;
  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_set(e_, d_, "Broken Parse")) << errors();
  // An item of type 0 names a parse definition, and the name must be found at once. The failed add
  // leaves no item behind.
  EXPECT_NE(0, vq_match_defn_parse_remapping_item_add(e_, d_, 0, "GIVEN NAME", "No Such Parse"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_count_get(e_, d_, &n));
  EXPECT_EQ(0u, n);
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, d_, 0, "GIVEN NAME", "Broken Parse"));
  // For an item of type 1 the last text is not looked up: any text is accepted, the subsidiary
  // index stays none, and the text reads back empty.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, d_, 1, "FAMILY NAME", "any text"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, d_, 1, "MIDDLE NAME", " "));
  // There are two items, so index 2 is past the end. The remapping calls report that as an
  // argument error and not as a range error like the library lists.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_assignment_add(e_, d_, 2, "A", "B"));
  EXPECT_NE(VQ_DEFN_NONE, full()->parse_remapping.items[0].subsidiary_index);
  EXPECT_EQ(VQ_DEFN_NONE, full()->parse_remapping.items[1].subsidiary_index);

  uint32_t type = 9, count = 9;
  char token[VQ_EXPORT_SHORT_BUFFER], sub[VQ_EXPORT_SHORT_BUFFER];
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_get(e_, d_, 0, &type, token, sub, &count));
  EXPECT_EQ(0u, type);
  EXPECT_STREQ("Broken Parse", sub);
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_get(e_, d_, 1, &type, token, sub, &count));
  EXPECT_EQ(1u, type);
  EXPECT_STREQ("FAMILY NAME", token);
  EXPECT_STREQ("", sub);
  EXPECT_EQ(1u, count);
  // A refused get still writes its outputs: the type becomes 2, which neither item here has, and
  // the count becomes 0.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_get(e_, d_, 2, &type, token, sub, &count));
  EXPECT_EQ(2u, type);
  EXPECT_EQ(0u, count);
  char first[VQ_EXPORT_SHORT_BUFFER], second[VQ_EXPORT_SHORT_BUFFER];
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_get(e_, d_, 1, 0, first, second));
  EXPECT_STREQ("MIDDLE NAME", first);
  // Item 1 has a single assignment, so assignment index 1 is the first one past the end.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_assignment_get(e_, d_, 1, 1, first, second));
  uint32_t used = 9;
  ASSERT_EQ(0, vq_match_defn_parse_remapping_used_get(e_, d_, &used));
  EXPECT_EQ(1u, used);

  // Deleting the items also turns the used state back to 0, even though the source definition
  // remains set.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_delete_all(e_, d_));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_used_get(e_, d_, &used));
  EXPECT_EQ(0u, used);
  char src[VQ_EXPORT_SHORT_BUFFER];
  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_get(e_, d_, src));
  EXPECT_STREQ("Broken Parse", src) << "the source stays";
  // An unknown source name is refused before the stored one is replaced, so the earlier source can
  // still be read afterwards.
  EXPECT_NE(0, vq_match_defn_parse_remapping_src_defn_set(e_, d_, "No Such Parse"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_get(e_, d_, src));
  EXPECT_STREQ("Broken Parse", src);
}

}  // namespace
}  // namespace mtest

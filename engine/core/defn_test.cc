// The definitions store as a whole: the type tables and the dispatch of the
// type operations, the generic record operations with their library
// references, loading definitions with a locale (bad definitions included),
// the modify protocol, unload, reload, the file locks of a definition, save
// and writing into a caller's document.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "defn_fixture.h"
#include "sysfileio.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_lock.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

constexpr uint32_t kCase = VQ_DEFN_CASE, kIdent = VQ_DEFN_IDENTIFICATION,
                   kGuess = VQ_DEFN_LOCALE_GUESS, kParse = VQ_DEFN_PARSE,
                   kStand = VQ_DEFN_STANDARDIZATION;

bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

uint32_t refs(vq_session* h, uint32_t type, uint32_t index) {
  vq_library_stub* stub = nullptr;
  return vqi_library_get(h, type, index, &stub) == 0 ? stub->ref_count : 9999;
}

}  // namespace

TEST(DefnTypes, NamesCodesAndWords) {
  const char* names[] = {"Case",         "Extraction", "Gender Analysis", "Identification Analysis",
                         "Language Guess", "Locale Guess", "Match", "Parse", "Pattern Analysis",
                         "Standardization"};
  const char* codes[] = {"cse", "ext", "gdr", "idn", "lng", "lcg", "mat", "par", "pat", "std"};
  const char* words[] = {"case",  "extraction", "gender", "identification", "lang",
                         "guess", "match",      "parse",  "patrn",          "stdzn"};
  for (uint32_t t = 0; t < VQ_DEFN_TYPE_COUNT; t++) {
    EXPECT_STREQ(names[t], vqi_defn_type_name_get(t));
    EXPECT_STREQ(codes[t], vqi_defn_type_code_get(t));
    EXPECT_STREQ(words[t], vqi_defn_type_word_get(t));
  }
  EXPECT_STREQ("", vqi_defn_type_name_get(10));
  EXPECT_STREQ("", vqi_defn_type_code_get(VQ_DEFN_TYPE_FREED));
}

TEST(DefnTypes, AlgorithmNameChecks) {
  struct {
    uint32_t type;
    const char* name;
    int accepted;
  } cases[] = {
      {0, "Rirevivozo", 1},
      {0, "rirevivozo", 0},  // whole names compare case-sensitively
      {0, "Rirevivozo Extra", 0},
      {0, "Rirevivozo -- Velquor MRL", 1},  // the edition variant
      {0, "Velquor Rirevivozo", 0},
      {3, "Dovoviraduv", 1},
      {3, "Dovoviraduv V7", 1},
      {3, "Dovoviraduv V8", 1},
      {3, "Dovoviraduvanything", 1},
      {3, "Zurirozoro", 0},
      {3, "Dovovirad", 0},
      {5, "Riderivazid V8", 1},
      {6, "Revidivirer", 1},
      {6, "Zoridevoda", 0},
      {7, "Zoridevoda", 1},
      {8, "Pattern Analysis Def", 1},
      {9, "Ridozoreziz", 1},
      {10, "Rirevivozo", 0},
      {0, nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.accepted, vqi_defn_algorithm_name_check(nullptr, c.type, c.name))
        << c.type << " " << (c.name ? c.name : "(null)");
}

class DefnRecords : public HandleFixture {};

TEST_F(DefnRecords, UnknownTypesAreRefusedByTheDispatch) {
  vq_defn d;
  memset(&d, 0, sizeof d);
  d.type = 12;
  EXPECT_EQ(VQ_E_ARG, vqi_defn_part_init(h_, &d));
  EXPECT_EQ("12 is not a definition type.", last_error(h_).text);
  EXPECT_EQ(VQ_E_ARG, vqi_defn_part_read(h_, 12, nullptr, &d));
  EXPECT_EQ(VQ_E_ARG, vqi_defn_part_free(h_, &d, 0));
  uint32_t before = error_count(h_);
  uint32_t level = 0;
  EXPECT_EQ(-1, vqi_defn_part_compare(h_, h_, &d, &d, nullptr, 0, &level));
  EXPECT_EQ(before, error_count(h_));
  // The hooks do nothing for the other types.
  d.type = kCase;
  EXPECT_EQ(0, vqi_defn_refs_rebase(h_, &d, 0x300));
  EXPECT_EQ(0, vqi_defn_tokens_check(h_, &d));
  EXPECT_EQ(0, vqi_defn_rename_prepare(h_, &d));
}

TEST_F(DefnRecords, InitCopyAndFreeOfARecord) {
  vq_defn d, copy;
  ASSERT_EQ(0, vqi_defn_record_init(h_, kGuess, &d));
  EXPECT_EQ(kGuess, d.type);
  EXPECT_EQ(0u, d.valid);
  EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, d.valid_flag_info);
  EXPECT_EQ(1u, d.stored);
  EXPECT_EQ(1u, d.surface);
  EXPECT_EQ(1u, d.automatic_uppercasing);
  EXPECT_EQ(kNone, d.locale_code);
  EXPECT_EQ(kNone, d.datatype_index);
  EXPECT_EQ(kNone, d.chopper_index);
  EXPECT_EQ(kNone, d.postprocessing_regexlib);
  EXPECT_EQ(kNone, d.parse_remapping.source_index);
  ASSERT_NE(nullptr, d.part);  // the locale-guess part, language guess -1
  EXPECT_EQ(kNone, static_cast<vq_guess_defn_part*>(d.part)->lang_defn_index);
  strcpy(d.name, "Guess");
  strcpy(d.loaded_name, "Guess Old");
  d.valid = 1;
  static_cast<vq_guess_defn_part*>(d.part)->lang_defn_index = 0x105;

  // A copy has no file of its own yet; its type part is its own.
  ASSERT_EQ(0, vqi_defn_record_init(h_, kGuess, &copy));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &copy, &d, 0));
  EXPECT_STREQ("Guess", copy.name);
  EXPECT_STREQ("Guess Old", copy.loaded_name);
  EXPECT_EQ(0u, copy.stored);
  EXPECT_EQ(1u, copy.valid);
  ASSERT_NE(d.part, copy.part);
  // Its references rebase by the parent steps of the source's index.
  EXPECT_EQ(0, vqi_defn_refs_rebase(h_, &copy, 0x203));
  EXPECT_EQ(0x305u, static_cast<vq_guess_defn_part*>(copy.part)->lang_defn_index);
  EXPECT_EQ(0x105u, static_cast<vq_guess_defn_part*>(d.part)->lang_defn_index);

  EXPECT_EQ(0, vqi_defn_record_free(h_, &d, 0));
  EXPECT_EQ(0, vqi_defn_record_free(h_, &copy, 0));
  EXPECT_EQ(VQ_DEFN_TYPE_FREED, d.type);
  EXPECT_STREQ("", d.name);
  EXPECT_EQ(nullptr, d.part);
  EXPECT_EQ(0u, d.tokens.count);
  EXPECT_EQ(0, vqi_ptrarray_count(&d.default_categories));
  EXPECT_EQ(nullptr, d.comments);
  EXPECT_EQ(0u, d.valid);
  EXPECT_EQ(1u, d.stored);
  EXPECT_EQ(1u, d.version_supported);
}

TEST_F(DefnRecords, StandardizationRebaseReachesItsTokens) {
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(h_, kStand, &d));
  static_cast<vq_stdzn_defn_part*>(d.part)->case_defn_index = 0x102;
  vq_stdzn_token_part_head heads[2] = {{0x003}, {kNone}};
  vq_defn_token tokens[3];
  memset(tokens, 0, sizeof tokens);
  tokens[0].part = &heads[0];
  tokens[1].part = &heads[1];  // -1 stays -1
  d.tokens.items = tokens;     // the third has no part
  d.tokens.count = 3;
  EXPECT_EQ(0, vqi_defn_refs_rebase(h_, &d, 0x0FF));  // a base below 256 changes nothing
  EXPECT_EQ(0x102u, static_cast<vq_stdzn_defn_part*>(d.part)->case_defn_index);
  EXPECT_EQ(0, vqi_defn_refs_rebase(h_, &d, 0x201));
  EXPECT_EQ(0x302u, static_cast<vq_stdzn_defn_part*>(d.part)->case_defn_index);
  EXPECT_EQ(0x203u, heads[0].case_defn_index);
  EXPECT_EQ(kNone, heads[1].case_defn_index);
  d.tokens.items = nullptr;
  d.tokens.count = 0;
  vqi_defn_record_free(h_, &d, 0);
}

// ---------------------------------------------------------------------------
// Definitions loaded with their locales.

class Store : public DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    install_defns("store");
  }
  // The vocabulary of EN's parse definition and its reference count.
  uint32_t vocab_refs(vq_session* h) {
    uint32_t index = kNone;
    EXPECT_EQ(0, vqi_library_index_get_by_name(h, VQ_LIB_VOCAB, "name_words", &index));
    return refs(h, VQ_LIB_VOCAB, index);
  }
};

TEST_F(Store, LoadMaskSelectsTheTypesLoaded) {
  // Case definitions only (with the data types they need).
  ASSERT_EQ(VQ_W_PARTLY_LOADED,
            vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_DATATYPES | VQ_LOCALE_LOAD_CASE));
  uint32_t count = 0;
  EXPECT_EQ(0, vq_case_defn_count_get(h_, &count));
  EXPECT_EQ(8u, count);
  EXPECT_EQ(0, vq_parse_defn_count_get(h_, &count));
  EXPECT_EQ(0u, count);
  // Without the data types every case definition fails its data type.
  Session other;
  ASSERT_EQ(0, vq_init2(other.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(other, kL1, VQ_LOCALE_LOAD_CASE));
  vq_defn* root = defn(other, kCase, 0);
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ("Root Case", root->name);
  EXPECT_EQ(0u, root->valid);
}

TEST_F(Store, ParseDefinitionWithVocabularyCategoriesAndTokens) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  vq_defn* d = named(h_, kParse, "Name");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(1u, d->valid);
  EXPECT_EQ(0u, d->valid_flag_info);
  EXPECT_EQ(1u, d->stored);
  ASSERT_EQ(3u, d->tokens.count);
  EXPECT_STREQ("MIDDLE NAME", d->tokens.items[1].name);
  EXPECT_EQ(1, d->tokens.items[1].datatype_token_index);
  ASSERT_EQ(1u, d->vocabulary_count);
  EXPECT_EQ(1u, vocab_refs(h_));
  ASSERT_EQ(2, vqi_ptrarray_count(&d->default_categories));
  auto* first = (vq_cat_likelihood*)vqi_ptrarray_get(&d->default_categories, 0);
  EXPECT_STREQ("GVN", first->category->abbreviation);
  EXPECT_EQ(1u, first->category->id);
  // The store's own copy and free count and give back the references.
  vq_defn copy;
  ASSERT_EQ(0, vqi_defn_record_init(h_, kParse, &copy));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &copy, d, 0));
  EXPECT_EQ(2u, vocab_refs(h_));
  EXPECT_EQ(3u, copy.tokens.count);
  vqi_defn_record_free(h_, &copy, 0);
  EXPECT_EQ(1u, vocab_refs(h_));
  ASSERT_EQ(0, vqi_defn_record_init(h_, kParse, &copy));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &copy, d, 1));  // without references
  EXPECT_EQ(1u, vocab_refs(h_));
  vqi_defn_record_free(h_, &copy, 1);
  EXPECT_EQ(1u, vocab_refs(h_));
}

TEST_F(Store, UnloadEmptiesTheSlotOnceAndGivesBackLibraries) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  uint32_t index = find(h_, kParse, "Name");
  ASSERT_EQ(1u, vocab_refs(h_));
  EXPECT_EQ(0, vq_parse_defn_unload(h_, index));
  vq_defn* d = defn(h_, kParse, index);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(VQ_DEFN_TYPE_FREED, d->type);
  EXPECT_STREQ("", d->name);
  EXPECT_EQ(0u, vocab_refs(h_));
  EXPECT_EQ(0, vq_parse_defn_unload(h_, index));  // nothing more to free
  uint32_t count = 0;
  EXPECT_EQ(0, vq_parse_defn_count_get(h_, &count));
  EXPECT_EQ(1u, count);  // the slot keeps its index
  EXPECT_EQ(VQ_E_ARG, vqi_defn_unload(h_, kParse, kNone));
  // Extraction definitions unload only on edit handles.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_extraction_defn_unload(h_, 0));
}

TEST_F(Store, ModifyProtocolHoldsTheWriteLockUntilRelease) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  vq_defn* d = nullptr;
  ASSERT_EQ(0u, h_.get()->write_depth);
  ASSERT_EQ(0, vqi_defn_request_modify(h_, kCase, 1, &d));
  EXPECT_STREQ("Hidden", d->name);
  EXPECT_EQ(1u, h_.get()->write_depth);
  vq_defn* again = nullptr;  // nested requests count the depth
  ASSERT_EQ(0, vqi_defn_request_modify_by_locale(h_, kCase, kEN, 2, &again));
  EXPECT_EQ(2u, h_.get()->write_depth);
  EXPECT_EQ(0, vqi_defn_release_modify(h_, again));
  EXPECT_EQ(0, vqi_defn_release_modify(h_, d));
  EXPECT_EQ(0u, h_.get()->write_depth);
  // A failed request leaves no lock held.
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_request_modify(h_, kCase, 40, &d));
  EXPECT_EQ(nullptr, d);
  EXPECT_EQ(0u, h_.get()->write_depth);
  EXPECT_EQ(VQ_E_ARG, vqi_defn_request_modify_by_locale(h_, kCase, 12345, 0, &d));
  EXPECT_EQ(0u, h_.get()->write_depth);
}

TEST_F(Store, ReloadRereadsFromTheLocaleFileAndFreesTheOldRecord) {
  Session s;
  vq_session* e = edit(s);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kEN, VQ_LOCALE_LOAD_ALL));
  uint32_t parse = find(e, kParse, "Name");
  vq_defn* d = defn(e, kParse, parse);
  strcpy(d->owner, "Changed");
  d->surface = 0;
  uint32_t on_disk = 7;
  EXPECT_EQ(0, vq_parse_defn_reload(e, parse, &on_disk));
  EXPECT_EQ(1u, on_disk);
  d = defn(e, kParse, parse);
  EXPECT_STREQ("", d->owner);
  EXPECT_EQ(1u, d->surface);
  EXPECT_EQ(3u, d->tokens.count);
  EXPECT_EQ(1u, vocab_refs(e));  // the old record's reference went back first
  // A definition whose notes come back on reload gives 105.
  uint32_t newer = find(e, kCase, "Newer");
  EXPECT_EQ(VQ_W_NOTES, vq_case_defn_reload(e, newer, &on_disk));
  EXPECT_EQ(1u, on_disk);
  // A name the file does not hold: nothing read, the record unchanged.
  uint32_t hidden = find(e, kCase, "Hidden");
  strcpy(defn(e, kCase, hidden)->name, "Renamed");
  EXPECT_EQ(0, vq_case_defn_reload(e, hidden, &on_disk));
  EXPECT_EQ(0u, on_disk);
  EXPECT_STREQ("Renamed", defn(e, kCase, hidden)->name);
  // Reload is an edit call.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_reload(h_, 0, &on_disk));
}

TEST_F(Store, LockIsLockedAndUnlockOfADefinitionFile) {
  Session s1, s2;
  vq_session* e = edit(s1);
  vq_session* other = edit(s2);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kEN, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(other, kEN, VQ_LOCALE_LOAD_ALL));
  uint32_t hidden = find(e, kCase, "Hidden");  // its file: en.cse.Hidden.loc
  std::string companion = root_ + "/locale/en.cse.Hidden.loc.mrl.lck";
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_case_defn_lock(e, hidden, &lock));
  ASSERT_NE(nullptr, lock);
  EXPECT_TRUE(exists(companion));
  uint32_t locked = 9;
  EXPECT_EQ(0, vq_case_defn_is_locked(other, hidden, &locked));
  EXPECT_EQ(1u, locked);
  EXPECT_EQ(0u, error_count(other));
  EXPECT_EQ(0, vq_case_defn_is_locked(e, hidden, &locked));  // its own lock
  EXPECT_EQ(0u, locked);
  vq_lock* theirs = nullptr;
  EXPECT_EQ(VQ_E_FILE_401, vq_case_defn_lock(other, hidden, &theirs));
  EXPECT_EQ(0, vq_case_defn_unlock(e, &lock));
  EXPECT_FALSE(exists(companion));
  EXPECT_EQ(0, vq_case_defn_is_locked(other, hidden, &locked));
  EXPECT_EQ(0u, locked);
  // A definition without a file of its own locks its locale's file.
  uint32_t proper = find(e, kCase, "Proper (Name)");
  EXPECT_EQ(0, vq_case_defn_lock(e, proper, &lock));
  EXPECT_TRUE(exists(root_ + "/locale/en.loc.mrl.lck"));
  // A lock file whose lock is free: not locked, no error left.
  vq_lock_free(e, lock);
  lock = nullptr;
  dir_.write("kb/locale/en.cse.Hidden.loc.mrl.lck", "");
  EXPECT_EQ(0, vq_case_defn_is_locked(other, hidden, &locked));
  EXPECT_EQ(0u, locked);
  EXPECT_EQ(0u, error_count(other));
  vq_lock_free(other, theirs);
  // Unlocking without a lock object does nothing.
  EXPECT_EQ(0, vq_case_defn_unlock(e, &lock));
}

TEST_F(Store, SaveWritesANewDefinitionAndTheLocaleFile) {
  Session s;
  vq_session* e = edit(s);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kEN, VQ_LOCALE_LOAD_ALL));
  // A definition made in memory, as add makes one: not stored.
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_current_get(e, &entry));
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_create(e, kCase, entry, &d));
  ASSERT_EQ(0, vqi_defn_name_store(e, entry, d, "Fresh"));
  d->editable = 1;
  d->stored = 0;
  d->valid = 1;
  d->datatype_index = 256;  // L1's "Name"
  uint32_t index = find(e, kCase, "Fresh");
  ASSERT_EQ(7u, index);
  // Not stored: lock and is-locked do nothing.
  vq_lock* lock = nullptr;
  uint32_t locked = 5;
  EXPECT_EQ(0, vq_case_defn_lock(e, index, &lock));
  EXPECT_EQ(nullptr, lock);
  EXPECT_EQ(0, vq_case_defn_is_locked(e, index, &locked));
  EXPECT_EQ(0u, locked);

  ASSERT_EQ(0, vq_case_defn_save(e, index, &lock)) << errors(e);
  EXPECT_EQ(1u, defn(e, kCase, index)->stored);
  EXPECT_TRUE(exists(root_ + "/locale/en.cse.Fresh.loc.mrl"));
  ASSERT_NE(nullptr, lock);  // the lock object made for the new file
  EXPECT_TRUE(exists(root_ + "/locale/en.cse.Fresh.loc.mrl.lck"));
  vq_lock_free(e, lock);
  EXPECT_FALSE(exists(root_ + "/locale/en.loc.mrl.lck"));

  // A fresh handle finds it through the locale file, with the others.
  Session h2;
  ASSERT_EQ(0, vq_init2(h2.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h2, kEN, VQ_LOCALE_LOAD_ALL));
  EXPECT_EQ("Proper (Name)|Hidden|Broken|Newer|Incomplete|Shared|Mixed Case|Fresh|Root Case",
            names(h2, kCase));
  vq_defn* saved = named(h2, kCase, "Fresh");
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ(1u, saved->valid);
  EXPECT_EQ(1u, saved->editable);
  EXPECT_EQ(3u, named(h2, kParse, "Name")->tokens.count);

  // A locale file locked by another holder ends the save before any write.
  Session s2;
  vq_session* other = edit(s2);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(other, kEN, VQ_LOCALE_LOAD_ALL));
  vq_lock* held = nullptr;
  ASSERT_EQ(0, vq_lock_init(other, &held));
  ASSERT_EQ(0, vqi_lock_acquire(other, "en.loc", VQ_FILE_MRL, held, nullptr));
  strcpy(defn(e, kCase, index)->owner, "Someone");
  EXPECT_EQ(VQ_E_FILE_401, vq_case_defn_save(e, index, &lock));
  vq_lock_free(other, held);
}

TEST_F(Store, WriteEmbedsTheDefinitionIntoTheCallersDocument) {
  Session s;
  vq_session* e = edit(s);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kENUSA, VQ_LOCALE_LOAD_ALL));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Holder", "7.0", &doc));
  EXPECT_EQ(0, vq_case_defn_write(e, doc, 1));
  EXPECT_EQ(0, vq_match_defn_write(e, doc, 0));
  ASSERT_EQ(2, doc->include_count);
  EXPECT_STREQ("Rirevivozo", doc->includes[0].name);
  EXPECT_STREQ("MIXED CASE", vqi_xml_getprop(e, doc->includes[0].doc, "Name"));
  EXPECT_STREQ("Revidivirer", doc->includes[1].name);
  EXPECT_STREQ("Name", vqi_xml_getprop(e, doc->includes[1].doc, "Zoridevoda"));
  // A renamed match definition goes through the rename step: afterwards its
  // loaded name is its name.
  vq_defn* match = defn(e, VQ_DEFN_MATCH, 0);
  strcpy(match->name, "Name Match 2");
  EXPECT_EQ(0, vq_match_defn_write(e, doc, 0));
  EXPECT_STREQ("Name Match 2", match->loaded_name);
  EXPECT_EQ(VQ_E_ARG, vq_case_defn_write(e, nullptr, 0));
  EXPECT_EQ("'xml' is null.", last_error(e).text);
  vqx_xml_free(e, doc);
}

TEST_F(Store, FileNamesFromTheRegistryOrTheLongForm) {
  vq_defn d;
  memset(&d, 0, sizeof d);
  d.type = kCase;
  d.locale_code = kEN;
  char name[VQ_DEFN_FILE_NAME_SIZE];
  strcpy(d.name, "Lower");  // registered for EN under release 2013A
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  EXPECT_STREQ("enL00.loc", name);
  strcpy(d.name, "Hidden");
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  EXPECT_STREQ("en.cse.Hidden.loc", name);
  d.type = kIdent;
  d.locale_code = kENUSA;
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  EXPECT_STREQ("enusa.idn.Hidden.loc", name);
}

// ---------------------------------------------------------------------------
// Bad definitions: loaded but not valid, with their messages; the rest of
// the locale loads.

TEST_F(DefnKb, BadDefinitionsLoadNotValidAndTheRestLoads) {
  install_defns("bad");
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_ALL));
  std::string text = errors(h_);
  // Case definitions: "Rirevivozo Extra" is not one.
  EXPECT_EQ("Good||||No Datatype|Unknown Datatype", names(h_, kCase));
  struct {
    uint32_t type;
    uint32_t index;
    uint32_t valid;
    const char* message;
  } cases[] = {
      {kCase, 0, 1, nullptr},
      {kCase, 1, 0, "A Case definition named \"good\" exists already in this locale."},
      {kCase, 2, 0, "The Case definition name \"A,B\" must not contain a comma."},
      {kCase, 3, 0, "'name' is empty."},
      {kCase, 4, 0, "The Case definition \"No Datatype\" names no data type."},
      {kCase, 5, 0, "The data type \"Nope\" of the Case definition \"Unknown Datatype\""},
      {kIdent, 0, 0, "The Identification Analysis definition \"No Vocabulary\" has no vocabulary."},
      {kParse, 0, 0,
       "The Parse definition \"Two Tokens\" does not have as many tokens as its data type "
       "\"Name\"."},
      {kParse, 1, 0, nullptr},  // no default categories
      {kParse, 2, 0, "The vocabulary \"missing_words\" of the Parse definition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.index));
    vq_defn* d = defn(h_, c.type, c.index);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c.valid, d->valid);
    if (c.message) {
      EXPECT_NE(0u, d->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);
      EXPECT_NE(std::string::npos, text.find(c.message)) << text;
    }
  }
  // The identification definition took the data type "Name" by default.
  EXPECT_EQ(0u, defn(h_, kIdent, 0)->datatype_index);
  EXPECT_NE(std::string::npos, text.find("A Case definition could not be loaded"));
  uint32_t count = 0;
  EXPECT_EQ(0, vq_case_defn_count_get(h_, &count));
  EXPECT_EQ(6u, count);
}

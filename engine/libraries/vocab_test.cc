// Tests of the vocabularies: documents compiled with the convert call and
// loaded, the reading calls, the edit sequence with save and reload, the
// compiled form (record sizes, empty vocabulary, format-7 files, forged
// and truncated files), exact and fuzzy lookup, the prefix search, the
// fuzzy-lookup parameters in their file forms and the likelihood table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_file.h"
#include "vqi_lock.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

// Each test gets its own temporary directory, a root inside it and an edit-mode session. Both the
// document form and the compiled form of a vocabulary live under <root>/vocab, and the helpers
// pass bare names around: install() writes a document, compile() turns it into a compiled file,
// load() registers it, and dump() flattens the contents into one string that can be compared
// whole.
class VocabKb : public ::testing::Test {
 protected:
  // The environment guard ends with this method, so a test that opens a further session sets
  // VQEXEC_HOME again in a block of its own.
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    // An empty file is enough here. Its path is kept because the tests that open a run-time
    // session pass it to vq_init2.
    home_ = dir_.write("bin/libtamsl98.so", "");
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(h_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
  }
  // Writes testdata/vocab/<name>.xml into the root in the scrambled form
  // ("<name>.mrl").
  void install(const std::string& name) {
    std::string source = vqtest::testdata("vocab/" + name + ".xml");
    std::string target = root_ + "/vocab/" + name + ".mrl";
    vqtest::install_scrambled(h_, source, target);
  }
  // Installs testdata/vocab/<name>.xml as the document
  // "<name>.tmd" and compiles it with the convert call into "<as>.mrv".
  void compile(const std::string& name, const std::string& as) {
    install(name);
    std::string target = root_ + "/vocab/" + as;
    // The target is given without an extension; the tests read the result back as <as>.mrv. A
    // failed ASSERT leaves only this helper, so the test body still runs on after it.
    ASSERT_EQ(0, vq_vocab_file_convert(h_, 0, name.c_str(), target.c_str())) << last();
  }
  // Success here means only that the name was registered. The file is read at first use: a damaged
  // one loads with 0 and then fails at the first reading call, as
  // ForgedAndTruncatedFilesAreRefused shows. A test that needs the contents must therefore make a
  // reading call as well.
  int32_t load(const char* name) {
    int32_t index = -1;
    EXPECT_EQ(0, vq_vocabulary_load(h_, name, nullptr, &index));
    return index;
  }
  // Gives direct access to the model behind an index, which makes the vocabulary be read. The
  // pointer stays null when that fails and the EXPECT does not stop the test, so callers check for
  // null before they use it.
  vq_vocab* vocab(int32_t index) {
    vq_vocab* v = nullptr;
    EXPECT_EQ(0, vqi_vocab_get(h_, (uint32_t)index, &v)) << last();
    return v;
  }
  std::string last() { return vqtest::error_texts(h_); }
  // "WORD:ABBR/likelihood,..." of every word.
  std::string dump(int32_t index, vq_session* on = nullptr) {
    // An index belongs to the session that handed it out, so a vocabulary of another session must
    // be dumped with that session in "on".
    vq_session* h = on ? on : h_.get();
    std::string out;
    int32_t n = 0;
    EXPECT_EQ(0, vq_vocab_numwords_get(h, index, &n));
    for (int32_t i = 0; i < n; i++) {
      char word[VQ_EXPORT_SHORT_BUFFER];
      int32_t cats = 0;
      EXPECT_EQ(0, vq_vocab_word_get(h, index, i, word, &cats));
      // Words and slots are written in the order the reading calls give them, so comparing two
      // dumps checks the order as well as the contents.
      out += std::string(i ? " " : "") + word + ":";
      for (int32_t s = 0; s < cats; s++) {
        char abbrev[129];
        int32_t like = 0;
        EXPECT_EQ(0, vq_vocab_wordcat_get(h, index, i, s, abbrev, &like));
        out += std::string(s ? "," : "") + abbrev + "/" + std::to_string(like);
      }
    }
    return out;
  }
  // Members are destroyed in reverse order: the session closes first, while the directory and the
  // files it works on still exist. Keep dir_ declared before h_.
  TempDir dir_;
  std::string root_, home_;
  Session h_;
};

TEST_F(VocabKb, CompiledDocumentLoadsWithItsContents) {
  compile("fruit", "fruitc");
  int32_t v = load("fruitc");
  int32_t cats = 0;
  EXPECT_EQ(0, vq_vocab_numcats_get(h_, v, &cats));
  EXPECT_EQ(2, cats);
  // APPLE/FRUIT appears twice (70 and 10): the lower likelihood stays.
  EXPECT_EQ("APPLE:COLOR/30,FRUIT/10 ORANGE:COLOR/70,FRUIT/50 PEAR:FRUIT/90", dump(v));
  char name[VQ_EXPORT_SHORT_BUFFER], abbrev[129];
  EXPECT_EQ(0, vq_vocab_category_get(h_, v, 1, name, abbrev));
  EXPECT_STREQ("Fruit", name);
  EXPECT_STREQ("FRUIT", abbrev);
  // The two categories have the indexes 0 and 1, so 2 is the first one past the end. Category
  // indexes out of range give -800, while the word and slot indexes below give -1.
  EXPECT_EQ(-800, vq_vocab_category_get(h_, v, 2, name, abbrev));
  EXPECT_EQ(-800, vq_vocab_category_get(h_, v, -1, name, abbrev));
  char word[VQ_EXPORT_SHORT_BUFFER];
  int32_t n = 0, like = 0;
  // There are three words, so 3 is one past the end. APPLE, word 0, has two slots, so slot 2 is
  // past its end. "like" held 0 before that call, so the -1 checked next was written by the
  // failing call.
  EXPECT_EQ(-1, vq_vocab_word_get(h_, v, 3, word, &n));
  EXPECT_EQ(-1, vq_vocab_wordcat_get(h_, v, 0, 2, abbrev, &like));
  EXPECT_EQ(-1, like);
  char iso[32], desc[VQ_EXPORT_SHORT_BUFFER];
  int32_t code = 0;
  EXPECT_EQ(0, vq_vocab_locale_info_get(h_, v, iso, desc, &code));
  EXPECT_EQ(29840, code);
  EXPECT_STREQ("ENUSA", iso);
  EXPECT_EQ(0, vq_vocab_zmei_objname_get(h_, v, desc));
  // The object name is the one the document was installed under, not "fruitc", the name of the
  // compiled file it was loaded by.
  EXPECT_STREQ("fruit", desc);
  EXPECT_EQ(0, vq_vocabulary_unload(h_, v));
}

// A vocabulary copied from another knowledge base keeps its words under
// the object name and locale given; a replaced one takes the other's words.
TEST_F(VocabKb, CopyAndReplaceBetweenKnowledgeBases) {
  compile("fruit", "fruitc");
  int32_t from = load("fruitc");
  const std::string words = dump(from);
  ASSERT_EQ("APPLE:COLOR/30,FRUIT/10 ORANGE:COLOR/70,FRUIT/50 PEAR:FRUIT/90", words);

  std::string other_root = vqtest::make_root(dir_, "other");
  Session b;
  {
    // The guard is needed only while the second session opens, hence the inner block; b itself
    // lives to the end of the test.
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(b.out(), other_root.c_str()));
  }
  int32_t copied = 7;
  // The destination session comes first and the source session second: "from" is an index in h_,
  // while "copied" is an index in b. The same number in the two sessions can mean different
  // vocabularies.
  ASSERT_EQ(0, vq_vocab_zmei_copy(b, h_, from, "copied", "Copied Fruit", 29000, nullptr, 0, &copied))
      << vqtest::error_texts(b);
  ASSERT_GE(copied, 0);
  EXPECT_EQ(words, dump(copied, b));
  char text[VQ_EXPORT_SHORT_BUFFER], iso[32];
  int32_t code = 0;
  EXPECT_EQ(0, vq_vocab_zmei_objname_get(b, copied, text));
  EXPECT_STREQ("Copied Fruit", text);
  EXPECT_EQ(0, vq_vocab_locale_info_get(b, copied, iso, text, &code));
  // The code passed to the copy call wins over the source's own 29840.
  EXPECT_EQ(29000, code);
  int32_t index = -1;
  // Lookup by name goes by the registered name "copied", not by the object name "Copied Fruit".
  EXPECT_EQ(0, vq_vocab_index_get_by_name(b, "copied", &index));
  EXPECT_EQ(copied, index);
  // The source is left as it was.
  EXPECT_EQ(words, dump(from));
  EXPECT_EQ(0, vq_vocab_zmei_objname_get(h_, from, text));
  EXPECT_STREQ("fruit", text);
  int32_t none = 7;
  // No vocabulary has index 99 in the source. The output starts at 7, so the -1 shows that a
  // failed copy resets it and leaves no stale index behind.
  EXPECT_EQ(-800, vq_vocab_zmei_copy(b, h_, 99, "bad", "Bad", 29000, nullptr, 0, &none));
  EXPECT_EQ(-1, none);

  // Replacing: the target's words go, the source's come, twice over.
  int32_t target = -1;
  // The target gets a word and a category that the source lacks, so anything kept from it would
  // show in the dump. The counts are set before the items they make room for, and the category
  // before the word slot that names it by abbreviation.
  ASSERT_EQ(0, vq_vocabulary_create(b, &target));
  ASSERT_EQ(0, vq_vocab_edit_numcategories_set(b, target, 1));
  ASSERT_EQ(0, vq_vocab_edit_category_set(b, target, 0, "NAME", "Name"));
  ASSERT_EQ(0, vq_vocab_edit_numwords_set(b, target, 1));
  ASSERT_EQ(0, vq_vocab_edit_word_set(b, target, 0, "SMITH", 1));
  ASSERT_EQ(0, vq_vocab_edit_wordcat_set(b, target, 0, 0, "NAME", 60));
  ASSERT_EQ(0, vq_vocab_edit_prepare(b, target));
  ASSERT_EQ("SMITH:NAME/60", dump(target, b));
  // The second round replaces a target that already holds the same words. A replace that appended
  // instead of clearing would show in the dump here.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(0, vq_vocab_zmei_replace(b, h_, target, from, nullptr, 0)) << vqtest::error_texts(b);
    EXPECT_EQ(words, dump(target, b));
  }
  EXPECT_EQ(words, dump(copied, b));  // the copy is a vocabulary of its own
  EXPECT_EQ(-802, vq_vocab_zmei_replace(b, nullptr, target, from, nullptr, 0));
}

TEST_F(VocabKb, RecordSizesAndEmptyVocabulary) {
  compile("fruit", "fruitc");
  std::string bytes = vqtest::read_file(root_ + "/vocab/fruitc.mrv");
  // FRUIT/Fruit and COLOR/Colour: A 5, N 6 -> C 22; ORANGE: L 6 -> W 30.
  EXPECT_EQ("00000002", bytes.substr(0, 8));
  // The header is four numbers of eight hexadecimal digits each: categories, records, category
  // record size and entry record size. The 5 counts word and category pairs, not words: APPLE 2,
  // ORANGE 2, PEAR 1. The repeated APPLE/FRUIT pair was thus merged before the file was written.
  // 0x16 is 22 and 0x1E is 30.
  EXPECT_EQ("00000005", bytes.substr(8, 8));
  EXPECT_EQ("00000016", bytes.substr(16, 8));
  EXPECT_EQ("0000001E", bytes.substr(24, 8));

  int32_t v = -1;
  ASSERT_EQ(0, vq_vocabulary_create(h_, &v));
  ASSERT_EQ(0, vq_vocab_locale_info_set(h_, v, "ENUSA", "English (United States)", 29840));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h_, &lock));
  // vq_vocab_save is given no path, so the lock opened here is what says which file is written. It
  // has to be opened before the save, closed after it and only then freed.
  ASSERT_EQ(0, vq_vocab_edit_new(h_, (root_ + "/vocab").c_str(), "empty", lock));
  ASSERT_EQ(0, vq_vocab_save(h_, v, lock)) << last();
  EXPECT_EQ(0, vq_vocabulary_close(h_, lock));
  vq_lock_free(h_, lock);
  bytes = vqtest::read_file(root_ + "/vocab/empty.mrv");
  // With no categories and no words all four header numbers are zero, the two record sizes
  // included.
  EXPECT_EQ(std::string(32, '0'), bytes.substr(0, 32));
  // 32 header digits are followed directly by the 103-byte locale block and the fixed fields after
  // it, 2511 bytes in all, so the empty file holds no records.
  EXPECT_EQ(32u + 103 + 8 + 1024 + 1024 + 320, bytes.size());
  int32_t again = load("empty");
  EXPECT_EQ("", dump(again));
}

TEST_F(VocabKb, EditSequenceSaveAndReload) {
  int32_t v = -1;
  ASSERT_EQ(0, vq_vocabulary_create(h_, &v));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h_, &lock));
  ASSERT_EQ(0, vq_vocab_edit_new(h_, (root_ + "/vocab").c_str(), "built", lock));
  ASSERT_EQ(0, vq_vocab_locale_info_set(h_, v, "ENUSA", "English (United States)", 29840));
  ASSERT_EQ(0, vq_vocab_vault_info_set(h_, v, "built", "Built by hand"));
  ASSERT_EQ(0, vq_vocab_edit_numcategories_set(h_, v, 2));
  // Once the count is set, a second call is refused with -1 and the first count stays: index 2 is
  // still out of range three lines below. The word count behaves in the same way.
  EXPECT_EQ(-1, vq_vocab_edit_numcategories_set(h_, v, 3));
  // The abbreviation is given in lower case on purpose. The slots below name it "NAME" and the
  // final dump prints "NAME", so it is stored in upper case.
  EXPECT_EQ(0, vq_vocab_edit_category_set(h_, v, 0, "name", "Surname"));
  EXPECT_EQ(0, vq_vocab_edit_category_set(h_, v, 1, "CITY", "City"));
  EXPECT_EQ(-800, vq_vocab_edit_category_set(h_, v, 2, "X", "X"));
  ASSERT_EQ(0, vq_vocab_edit_prepare(h_, v));
  ASSERT_EQ(0, vq_vocab_edit_numwords_set(h_, v, 2));
  EXPECT_EQ(-1, vq_vocab_edit_numwords_set(h_, v, 5));
  EXPECT_EQ(-800, vq_vocab_edit_word_set(h_, v, 2, "X", 1));
  ASSERT_EQ(0, vq_vocab_edit_word_set(h_, v, 0, "SMITH", 2));
  ASSERT_EQ(0, vq_vocab_edit_word_set(h_, v, 1, "BOSTON", 1));
  // Likelihoods from 10 to 90 are accepted with both ends included, so 9 and 91 are the nearest
  // refused values. SMITH was given two slots, which makes slot 2 the first bad one, and STATE is
  // in no category table. The refused calls change nothing: SMITH still has NAME/70 in the dump
  // after the attempts with 9 and 91.
  struct { int32_t word, slot; const char* abbrev; int32_t like; int rc; } cases[] = {
      {0, 0, "NAME", 70, 0}, {0, 1, "CITY", 10, 0}, {1, 0, "CITY", 90, 0},
      {0, 0, "NAME", 9, -802}, {0, 0, "NAME", 91, -802}, {0, 2, "NAME", 50, -800},
      {5, 0, "NAME", 50, -800}, {1, 0, "STATE", 50, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(c.rc, vq_vocab_edit_wordcat_set(h_, v, c.word, c.slot, c.abbrev, c.like))
        << c.word << "/" << c.slot << "/" << c.abbrev << "/" << c.like;
  ASSERT_EQ(0, vq_vocab_save(h_, v, lock)) << last();
  vq_vocabulary_close(h_, lock);
  vq_lock_free(h_, lock);
  // SMITH was set at index 0 and BOSTON at 1, yet BOSTON now comes first: the save left the words
  // sorted. An index used while editing may therefore name another word afterwards.
  EXPECT_EQ("BOSTON:CITY/90 SMITH:NAME/70,CITY/10", dump(v));

  Session other;
  {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    // vq_init2 opens a run-time session on the same root. It shares no model with h_, so what it
    // sees comes from the saved file.
    ASSERT_EQ(0, vq_init2(other.out(), home_.c_str(), root_.c_str()));
  }
  int32_t r = -1;
  ASSERT_EQ(0, vq_vocabulary_load(other, "built", nullptr, &r));
  int32_t n = 0;
  ASSERT_EQ(0, vq_vocab_numwords_get(other, r, &n)) << vqtest::error_texts(other);
  EXPECT_EQ(2, n);
  int32_t ret = -1;
  // Compares the edited model in h_ with the one reread from disk in the other session. The return
  // value says whether the comparison ran; "ret" is the result, and 0 means no difference.
  EXPECT_EQ(0, vq_vocab_zmei_compare(h_, other, v, r, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  // Run-time handles cannot edit.
  EXPECT_EQ(-501, vq_vocab_edit_prepare(other, r));
}

// An edited vocabulary whose word slots name no category (there are none)
// and whose words are not all set compares and searches without touching
// a table it does not have.
TEST_F(VocabKb, UnsetEditedEntriesAreSafe) {
  int32_t v = -1;
  ASSERT_EQ(0, vq_vocabulary_create(h_, &v));
  ASSERT_EQ(0, vq_vocab_edit_numwords_set(h_, v, 1));
  // Two slots are asked for although no category count was ever set, so neither slot has a
  // category to refer to.
  ASSERT_EQ(0, vq_vocab_edit_word_set(h_, v, 0, "SMITH", 2));
  int32_t ret = -1;
  // The vocabulary is compared with itself, which makes the comparison go through the slots
  // without a category on both sides.
  EXPECT_EQ(0, vq_vocab_zmei_compare(h_, h_, v, v, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  char abbrev[128];
  int32_t like = 0;
  // Slot 0 exists but has no category to report, so the call fails with -1 and puts -1 into "like"
  // as well.
  EXPECT_EQ(-1, vq_vocab_wordcat_get(h_, v, 0, 0, abbrev, &like));
  EXPECT_EQ(-1, like);
  EXPECT_EQ(0, vq_vocabulary_unload(h_, v));
  // A word table whose only word was never set.
  ASSERT_EQ(0, vq_vocabulary_create(h_, &v));
  ASSERT_EQ(0, vq_vocab_edit_numwords_set(h_, v, 1));
  vq_vocab* model = vocab(v);
  ASSERT_NE(nullptr, model);
  vq_vocab_prefix_state st;
  uint32_t found = 9, exhausted = 9;
  const vq_vocab_word_entry* e = nullptr;
  vqi_vocab_prefix_search_begin(model, &st);
  // The empty text is a prefix of any word, so it would match the entry if an unset word counted
  // as one. "found" starts at 9, so the 0 must have been written by the search.
  vqi_vocab_prefix_search_next(model, &st, "", &found, &exhausted, &e);
  EXPECT_EQ(0u, found);
  EXPECT_EQ(nullptr, e);
  EXPECT_EQ(0, vq_vocabulary_unload(h_, v));
}

// Loading a compiled file traces the file, its counts and the category
// records.
TEST_F(VocabKb, LoadTracesTheCompiledFile) {
  compile("fruit", "fruitc");
  std::string log = dir_.sub("trace.log");
  {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EnvGuard file("TAMSEL_TRACE_FILE", log.c_str());
    EnvGuard opt("TAMSEL_TRACE_OPTIONS", nullptr);
    EnvGuard mod("TAMSEL_TRACE_MODULES", nullptr);
    // Declared after the guards, so it closes while the trace variables are still set. The log is
    // read only after the block, when the session is gone.
    Session traced;
    ASSERT_EQ(0, vq_init2(traced.out(), home_.c_str(), root_.c_str()));
    int32_t v = -1, n = 0;
    ASSERT_EQ(0, vq_vocabulary_load(traced, "fruitc", nullptr, &v));
    // This call is what makes the file be read; the load alone would leave the lines looked for
    // below out of the trace.
    ASSERT_EQ(0, vq_vocab_numwords_get(traced, v, &n));
    EXPECT_EQ(3, n);
  }
  std::string text = vqtest::read_file(log);
  EXPECT_NE(std::string::npos, text.find("Load baked vocab file '"));
  // The same four numbers as in the file's header. "Entries" is 5 because it counts word and
  // category pairs, while the word count above is 3.
  EXPECT_NE(std::string::npos, text.find("Cats 2, Entries 5, sizeof cat 22, sizeof entry 30"));
  EXPECT_NE(std::string::npos, text.find("Reading cats from compiled"));
}

TEST_F(VocabKb, ConvertBothWaysAndFormat7) {
  compile("names", "namesc");
  // The second argument selects the direction: 0 makes the compiled form from a document, 1 makes
  // a document from the compiled form. Other values, such as 2 here, are refused with -802.
  EXPECT_EQ(-802, vq_vocab_file_convert(h_, 2, "namesc", "x"));
  std::string back = root_ + "/vocab/namesx";
  ASSERT_EQ(0, vq_vocab_file_convert(h_, 1, "namesc", back.c_str())) << last();
  // The document form read back and compiled again gives the same bytes.
  std::string again = root_ + "/vocab/namesy";
  ASSERT_EQ(0, vq_vocab_file_convert(h_, 0, "namesx", again.c_str())) << last();
  std::string a = vqtest::read_file(root_ + "/vocab/namesc.mrv");
  // Comparing the bytes, not the dumps, also covers record sizes, padding and the fields after the
  // records.
  EXPECT_EQ(a, vqtest::read_file(again + ".mrv"));

  // A format-7 file: texts in the locale's single-byte encoding, ending
  // after the locale block.
  vq_vocab* src = vocab(load("namesc"));
  ASSERT_NE(nullptr, src);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_vocab_document_build(h_, src, &doc));
  std::string old = root_ + "/vocab/old";
  // The older format is made from the same model through a document built in memory, so both files
  // hold the same vocabulary and can be compared below. The caller owns that document and frees it
  // once it is written.
  ASSERT_EQ(0, vqi_vocab_bake(h_, doc, VQ_VOCAB_BAKED_ENCODE | VQ_VOCAB_BAKED_FORMAT7, old.c_str()));
  vqx_xml_free(h_, doc);
  std::string b = vqtest::read_file(old + ".mrv");
  EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
  // Holds only when "ENUSA" does not occur as plain text: the inner expression gives 0 when it is
  // not found, which differs from npos, and npos when it is found, which fails the check.
  EXPECT_NE(std::string::npos, b.find("ENUSA") == std::string::npos ? 0 : std::string::npos);
  dir_.write("kb/vocab/old.tmv", b);
  // With the .mrv gone, the .tmv written just above is the only compiled file of that name, so
  // load("old") has to read the older format.
  std::remove((old + ".mrv").c_str());
  int32_t v = load("old");
  EXPECT_EQ(dump(load("namesc")), dump(v));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_vocab_zmei_objname_get(h_, v, buf));
  // The object name comes after the locale block, where a format-7 file has already ended, so it
  // reads as empty and is not an error.
  EXPECT_STREQ("", buf);
  vq_vocab* voc = vocab(v);
  ASSERT_NE(nullptr, voc);
  EXPECT_EQ(0, voc->encoding);
}

TEST_F(VocabKb, ForgedAndTruncatedFilesAreRefused) {
  compile("fruit", "fruitc");
  std::string good = vqtest::read_file(root_ + "/vocab/fruitc.mrv");
  // The cuts fall in each region of the file in turn. The header takes 32 bytes and a category
  // record 22, so a cut at 60 ends six bytes into the second category record. The last two entries
  // of the list leave the length right and forge the header instead: one raises the category
  // count, the other shrinks the category record to a single byte.
  std::vector<std::string> bad = {
      "",                                     // empty
      good.substr(0, 20),                     // inside the counts
      good.substr(0, 60),                     // inside the records
      good.substr(0, 32 + 2 * 22 + 5 * 29 + 50),  // inside the locale block
      "FFFFFFFF" + good.substr(8),            // category count beyond the file
      good.substr(0, 16) + "00000001" + good.substr(24),  // records too small
  };
  std::string nonul = good;
  // Bytes 32 to 53 are the whole first category record. Without a terminator inside it, a reader
  // that trusted the text to end would run on into the next record.
  for (size_t i = 32; i < 32 + 22; i++) nonul[i] = 'A';  // a record without NULs
  bad.push_back(nonul);
  std::string notb64 = good;
  notb64[32] = '*';
  bad.push_back(notb64);
  for (size_t i = 0; i < bad.size(); i++) {
    vq_xml* doc = nullptr;
    int32_t enc = 0;
    // Refusal means -300 and no document, so there is nothing for the caller to free.
    EXPECT_EQ(-300, vqi_vocab_baked_parse(h_, "forged", bad[i].data(), bad[i].size(), 8,
                                           VQ_VOCAB_BAKED_DECODE, &doc, &enc))
        << i;
    EXPECT_EQ(nullptr, doc);
  }
  // Entry 4 is the file with the category count FFFFFFFF. The same damage is now met through the
  // public calls: registering succeeds, and the first reading call reports -300.
  dir_.write("kb/vocab/forged.mrv", bad[4]);
  int32_t v = load("forged");
  int32_t n = 0;
  EXPECT_EQ(-300, vq_vocab_numwords_get(h_, v, &n));
}

// Mutated compiled files (bytes changed, digits changed, cut anywhere) are
// either read whole or refused; the sanitizers catch any read outside.
TEST_F(VocabKb, MutatedCompiledFilesAreSafe) {
  compile("names", "namesc");
  std::string good = vqtest::read_file(root_ + "/vocab/namesc.mrv");
  ASSERT_FALSE(good.empty());
  uint32_t seed = 12345;
  // The comma operator first steps the seed and then returns it without its low 8 bits, which
  // repeat after few steps in a generator of this kind. The seed is fixed, so a failing round can
  // be repeated.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int i = 0; i < 3000; i++) {
    std::string m = good;
    // One to three changes are made to each copy. A cut can leave the string empty, and the loop
    // must stop then, because the position is taken modulo its size.
    for (int k = 1 + (int)(next() % 3); k > 0 && !m.empty(); k--) {
      size_t at = next() % m.size();
      switch (next() % 3) {
        case 0: m[at] = (char)(next() & 0xFF); break;
        // A hexadecimal digit keeps a header number readable while changing its value, so such
        // files get past the digit check and reach the size checks.
        case 1: m[at] = "0123456789ABCDEF"[next() % 16]; break;
        default: m.resize(at); break;
      }
    }
    vq_xml* doc = nullptr;
    int32_t enc = 0;
    int rc = vqi_vocab_baked_parse(h_, "mutated", m.data(), m.size(), 8, VQ_VOCAB_BAKED_DECODE,
                                   &doc, &enc);
    if (rc < 0) {
      EXPECT_EQ(nullptr, doc);
      continue;
    }
    vq_vocab model;
    // The model must be zeroed before the build: it is freed below whatever the build returned,
    // and the free has to find either null or valid pointers.
    memset(&model, 0, sizeof model);
    (void)vqi_vocab_model_build(h_, &model, enc, doc);
    vqi_vocab_model_free(&model);
    vqx_xml_free(h_, doc);
  }
}

// A vocabulary document built in memory: a category table (with or
// without its "CategoryName" column) and words, each "WORD:ABBR" record in
// order (with or without the likelihood and abbreviation columns).
struct VocabDoc {
  // The test cases fill these members by position, so their order matters: categories, records,
  // then the two flags, which stay true when left out.
  std::vector<std::string> categories;
  std::vector<std::pair<std::string, std::string>> records;
  bool category_names = true;
  bool record_columns = true;
};

// Builds the document with the category table embedded in it. Callers free only the returned
// document, never the table. Contents are not checked here, so faulty documents can be made as
// easily as good ones.
static vq_xml* vocab_doc(vq_session* h, const VocabDoc& d) {
  vq_xml* doc = nullptr;
  vq_xml* cats = nullptr;
  EXPECT_EQ(0, vqi_xml_create(h, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &doc));
  EXPECT_EQ(0, vqi_xml_create(h, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &cats));
  vqi_xml_addprop(h, doc, "Locale Code", "29840");
  vqi_xml_addprop(h, doc, "Locale ISO Code", "ENUSA");
  vqi_xml_addprop(h, doc, "Locale Description", "English (United States)");
  if (d.category_names) vqi_xml_addcol(h, cats, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
  for (const std::string& c : d.categories) {
    vq_xml_field f;
    f.type = VQ_XML_TYPE_STRING;
    f.text = const_cast<char*>("a category");
    // Without the column a record has no field to carry, so null is passed in place of the values.
    vqi_xml_addrec(h, cats, c.c_str(), nullptr, d.category_names ? &f : nullptr);
  }
  vqi_xml_addref(h, doc, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
  if (d.record_columns) {
    vqi_xml_addcol(h, doc, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
    vqi_xml_addcol(h, doc, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
  }
  for (const auto& [word, abbrev] : d.records) {
    // The values must stand in the order in which the columns were added: likelihood first, then
    // abbreviation.
    vq_xml_field fs[2];
    fs[0].type = VQ_XML_TYPE_INT;
    fs[0].number = 50;
    fs[1].type = VQ_XML_TYPE_STRING;
    fs[1].text = const_cast<char*>(abbrev.c_str());
    vqi_xml_addrec(h, doc, word.c_str(), nullptr, d.record_columns ? fs : nullptr);
  }
  return doc;
}

// Every fault of a vocabulary document ends its reading with -300 and a
// message that names it; the limits themselves read.
TEST_F(VocabKb, DocumentFaultsAreNamed) {
  std::vector<std::string> many;  // 256 categories, C000 .. C255
  for (int i = 0; i < 256; i++) {
    char c[8];
    snprintf(c, sizeof c, "C%03d", i);
    many.push_back(c);
  }
  // The list holds one record for each category, all for the same word, so n records make one word
  // with n slots.
  auto pairs = [&](int n) {  // the word WORD in n categories
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < n; i++) out.emplace_back("WORD", many[(size_t)i]);
    return out;
  };
  // "text" is the part of the message that must appear, null for the documents that must read.
  // Several cases sit one step past a limit: 129 bytes for an abbreviation, 1025 for a word, 256
  // categories for one word, with 255 as its accepted neighbour. The last case names "NAME" as
  // "name" and reads, so abbreviations are matched without regard to case.
  struct Case {
    const char* what;
    VocabDoc doc;
    int rc;
    const char* text;
  } cases[] = {
      {"no category name column", {{"NAME"}, {{"SMITH", "NAME"}}, false, true}, -300,
       "the category \"NAME\" has no \"CategoryName\" column"},
      {"empty category", {{""}, {}}, -300, "an empty word or category abbreviation"},
      {"long category", {{std::string(129, 'Q')}, {}}, -300, "longer than the compiled form allows"},
      {"no record columns", {{"NAME"}, {{"SMITH", "NAME"}}, true, false}, -300,
       "has no \"Likelihood\" column"},
      {"empty word", {{"NAME"}, {{"", "NAME"}}}, -300, "an empty word"},
      {"long word", {{"NAME"}, {{std::string(1025, 'W'), "NAME"}}}, -300,
       "longer than the compiled form allows (\"word\")"},
      {"unknown category", {{"NAME"}, {{"PARIS", "CITY"}}}, -300,
       "gives the word \"PARIS\" the category \"CITY\", which is not in its category table"},
      {"256 categories of a word", {many, pairs(256)}, -300,
       "gives the word \"WORD\" more than 255 categories"},
      {"255 categories of a word", {many, pairs(255)}, 0, nullptr},
      {"lower-case abbreviation", {{"NAME"}, {{"SMITH", "name"}}}, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Clears the previous case's message, which could otherwise satisfy the text search of this
    // one.
    vqi_session_error_reset(h_);
    vq_xml* doc = vocab_doc(h_, c.doc);
    vq_vocab model;
    memset(&model, 0, sizeof model);
    EXPECT_EQ(c.rc, vqi_vocab_model_build(h_, &model, VQ_ENCODING_UTF8, doc)) << c.what;
    if (c.text) { EXPECT_NE(std::string::npos, last().find(c.text)) << c.what << ": " << last(); }
    // Entries are distinct words: the 255 records of WORD become a single entry.
    if (c.rc == 0) { EXPECT_EQ(1u, model.entry_count) << c.what; }
    vqi_vocab_model_free(&model);
    vqx_xml_free(h_, doc);
  }
}

TEST_F(VocabKb, MalformedDocumentsLoadNothing) {
  struct { const char* name; int rc; } cases[] = {{"unknowncat", -300}};
  for (const auto& c : cases) {
    install(c.name);
    std::string target = root_ + "/vocab/" + c.name + "c";
    EXPECT_EQ(c.rc, vq_vocab_file_convert(h_, 0, c.name, target.c_str())) << c.name;
  }
  // Duplicate words in a compiled file (stored order not trusted).
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &doc));
  vq_xml* cats = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &cats));
  vqi_xml_addcol(h_, cats, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
  vq_xml_field f;
  f.type = VQ_XML_TYPE_STRING;
  f.text = (char*)"Name";
  vqi_xml_addrec(h_, cats, "NAME", nullptr, &f);
  vqi_xml_addref(h_, doc, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
  vqi_xml_addcol(h_, doc, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  vqi_xml_addcol(h_, doc, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
  vqi_xml_addprop(h_, doc, "Locale Code", "29840");
  vqi_xml_addprop(h_, doc, "Locale ISO Code", "ENUSA");
  vqi_xml_addprop(h_, doc, "Locale Description", "English");
  // B comes twice with the same category. The convert call merges such a repeat, as with
  // APPLE/FRUIT, but building a model from a document does not: it refuses with -300 and leaves no
  // entries.
  for (const char* w : {"B", "A", "B"}) {
    vq_xml_field fs[2];
    fs[0].type = VQ_XML_TYPE_INT;
    fs[0].number = 50;
    fs[1].type = VQ_XML_TYPE_STRING;
    fs[1].text = (char*)"NAME";
    vqi_xml_addrec(h_, doc, w, nullptr, fs);
  }
  vq_vocab model;
  memset(&model, 0, sizeof model);
  EXPECT_EQ(-300, vqi_vocab_model_build(h_, &model, VQ_ENCODING_UTF8, doc));
  EXPECT_EQ(0u, model.entry_count);
  // Over-long words are refused by the compiler, never written cut.
  std::string longword(1025, 'X');
  vq_xml_field fs[2];
  fs[0].type = VQ_XML_TYPE_INT;
  fs[0].number = 50;
  fs[1].type = VQ_XML_TYPE_STRING;
  fs[1].text = (char*)"NAME";
  vqi_xml_addrec(h_, doc, longword.c_str(), nullptr, fs);
  EXPECT_EQ(-300, vqi_vocab_bake(h_, doc, VQ_VOCAB_BAKED_ENCODE, (root_ + "/vocab/long").c_str()));
  // 1024-byte words and 128-byte abbreviations fit the compiled form.
  vq_xml* ok = nullptr;
  vqi_xml_create(h_, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &ok);
  vq_xml* okc = nullptr;
  vqi_xml_create(h_, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &okc);
  vqi_xml_addcol(h_, okc, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
  std::string abbr(128, 'Q');
  vqi_xml_addrec(h_, okc, abbr.c_str(), nullptr, &f);
  vqi_xml_addref(h_, ok, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, okc);
  vqi_xml_addcol(h_, ok, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  vqi_xml_addcol(h_, ok, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
  vqi_xml_addprop(h_, ok, "Locale Code", "29840");
  vqi_xml_addprop(h_, ok, "Locale ISO Code", "ENUSA");
  // fs[0] still holds the likelihood 50 from above; only the abbreviation changes, to the 128-byte
  // one that this document's category table holds.
  fs[1].text = (char*)abbr.c_str();
  vqi_xml_addrec(h_, ok, std::string(1024, 'W').c_str(), nullptr, fs);
  ASSERT_EQ(0, vqi_vocab_bake(h_, ok, VQ_VOCAB_BAKED_ENCODE, (root_ + "/vocab/longok").c_str()));
  int32_t v = load("longok");
  vq_vocab* model128 = vocab(v);
  ASSERT_NE(nullptr, model128);
  ASSERT_EQ(1u, model128->entry_count);
  EXPECT_EQ(std::string(1024, 'W'), model128->entries[0].word);
  // The model keeps all 128 bytes. Only the export into a caller's buffer below shortens the text.
  EXPECT_EQ(abbr, model128->categories[0].abbreviation);
  // The reading calls export abbreviations into 128-byte buffers: the text
  // and its terminator stay inside them (bytes beyond are untouched).
  char out[160];
  char cat_name[VQ_EXPORT_SHORT_BUFFER];
  int32_t like = 0;
  // Filling the buffer with a known letter makes any write past byte 127 visible.
  memset(out, 'Z', sizeof out);
  EXPECT_EQ(0, vq_vocab_wordcat_get(h_, v, 0, 0, out, &like));
  EXPECT_EQ(50, like);
  // 128 bytes hold 127 letters and the terminator, so the last Q is dropped. The 32 bytes from 128
  // to 159 must still be Z.
  EXPECT_EQ(std::string(127, 'Q'), out);
  EXPECT_EQ(std::string(160 - 128, 'Z'), std::string(out + 128, 160 - 128));
  memset(out, 'Z', sizeof out);
  EXPECT_EQ(0, vq_vocab_category_get(h_, v, 0, cat_name, out));
  EXPECT_EQ(std::string(127, 'Q'), out);
  EXPECT_EQ(std::string(160 - 128, 'Z'), std::string(out + 128, 160 - 128));
  vqx_xml_free(h_, ok);
  vqx_xml_free(h_, doc);
}

TEST_F(VocabKb, ExactFuzzyAndPrefixLookups) {
  compile("names", "namesc");
  vq_vocab* v = vocab(load("namesc"));
  ASSERT_NE(nullptr, v);
  uint32_t found = 0;
  const vq_vocab_word_entry* e = nullptr;
  vqi_vocab_word_find(v, "SMITH", &found, &e);
  ASSERT_EQ(1u, found);
  vq_vocab_entry_info info;
  vqi_vocab_entry_fill(v, e, &info);
  ASSERT_EQ(1u, info.pair_count);
  EXPECT_STREQ("NAME", info.pairs[0].category->abbreviation);
  EXPECT_EQ(70u, info.pairs[0].likelihood);
  vqi_vocab_word_find(v, "SMIT", &found, &e);
  EXPECT_EQ(0u, found);
  vqi_vocab_word_find(v, "", &found, &e);
  EXPECT_EQ(0u, found);

  // One letter of five differs, which gives 0.8. The first two cases of the table below rest on
  // this number.
  EXPECT_NEAR(0.8, vqi_string_similarity(h_, 0, "SMITH", "SMYTH"), 1e-9);
  vq_fuzzy_vocab_lookup_params p;
  vqi_fuzzy_vocab_lookup_params_init(h_, &p);
  // Disabled parameters never match fuzzily.
  EXPECT_EQ(0, vqi_vocab_word_lookup(h_, v, "SMYTH", &p, &found, &e));
  EXPECT_EQ(0u, found);
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, 80);
  // The score is multiplied by 100, cut to a whole number and compared with the threshold: 0.8
  // gives 80, which passes 80 and fails 81; 64.28 gives 64, which passes 64 and fails 65. The
  // category is checked on the best candidate only: SMYTH restricted to CITY finds nothing, and no
  // lower-scoring CITY word is tried instead.
  struct { const char* word; uint32_t threshold; const char* cat; const char* hit; } cases[] = {
      {"SMYTH", 80, nullptr, "SMITH"},   // 0.8 passes 80
      {"SMYTH", 81, nullptr, nullptr},   // not 81
      {"JONSON", 64, nullptr, "JOHNSON"},  // scores 64.28...
      {"JONSON", 65, nullptr, nullptr},   // truncated, not rounded
      {"ZMITH", 0, nullptr, nullptr},    // no word begins with Z
      {"smyth", 80, nullptr, nullptr},   // first character compared as given
      {"SMYTH", 80, "CITY", nullptr},    // best candidate is a NAME
      {"SMYTH", 80, "NAME", "SMITH"},
      {"BOSTEN", 80, "CITY", "BOSTON"},
  };
  for (const auto& c : cases) {
    // The same parameters serve all cases, so the category of the previous case has to go first;
    // otherwise it would restrict this one too.
    vqi_fuzzy_vocab_lookup_params_cats_delete_all(h_, &p);
    vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, c.threshold);
    if (c.cat) vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, c.cat);
    EXPECT_EQ(0, vqi_vocab_word_lookup(h_, v, c.word, &p, &found, &e)) << c.word;
    EXPECT_EQ(c.hit ? 1u : 0u, found) << c.word << " " << c.threshold;
    // The EXPECT above does not stop the test, so "found" is checked again before e is read.
    if (c.hit && found) {
      EXPECT_STREQ(c.hit, e->word) << c.word;
    }
  }
  // A query that is not valid UTF-8 has no first character to search by and fails with -10000. An
  // empty one is refused as an argument with -802, whereas the exact lookup above simply does not
  // find it.
  EXPECT_EQ(-10000, vqi_vocab_word_find_fuzzy(h_, v, "\xff\xfe", &p, &found, &e));
  EXPECT_EQ(-802, vqi_vocab_word_find_fuzzy(h_, v, "", &p, &found, &e));
  vqi_fuzzy_vocab_lookup_params_free(h_, &p);

  // Prefix search as the chop run time drives it.
  EXPECT_EQ(5u, vqi_vocab_prefix_match(v, "SMITHSON", 0, &e));
  // The result is the matched length in bytes. With 0 as the third argument the match ends at
  // SMITH, 5 bytes; with 1 it goes on to the longer word SMITHS, 6 bytes.
  EXPECT_EQ(6u, vqi_vocab_prefix_match(v, "SMITHSON", 1, &e));
  EXPECT_STREQ("SMITHS", e->word);
  EXPECT_EQ(10u, vqi_vocab_prefix_match(v, "SMITHFIELD ROAD", 1, &e));
  EXPECT_EQ(0u, vqi_vocab_prefix_match(v, "SMX", 1, &e));
  vq_vocab_prefix_state st;
  vqi_vocab_prefix_search_begin(v, &st);
  uint32_t exhausted = 0;
  // The state carries over from call to call, so each text must extend the one before it. Only
  // JOHN is a word here. JOHNS is not, but JOHNSON still lies ahead, so the search is not
  // exhausted; JOHNSX, tried after the loop, leads to no word and ends it.
  const char* steps[] = {"J", "JO", "JOH", "JOHN", "JOHNS"};
  uint32_t want_found[] = {0, 0, 0, 1, 0};
  uint32_t want_done[] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; i++) {
    vqi_vocab_prefix_search_next(v, &st, steps[i], &found, &exhausted, &e);
    EXPECT_EQ(want_found[i], found) << steps[i];
    EXPECT_EQ(want_done[i], exhausted) << steps[i];
  }
  vqi_vocab_prefix_search_next(v, &st, "JOHNSX", &found, &exhausted, &e);
  EXPECT_EQ(1u, exhausted);
  // 0 means that the first text is a prefix of the second. Otherwise the sign gives the sort
  // order: SMITHS comes after SMITH, and SMA before it.
  EXPECT_EQ(0, vqi_vocab_prefix_compare("SM", "SMITH"));
  EXPECT_EQ(1, vqi_vocab_prefix_compare("SMITHS", "SMITH"));
  EXPECT_EQ(-1, vqi_vocab_prefix_compare("SMA", "SMITH"));
}

TEST_F(VocabKb, LikelihoodTableAndRegistration) {
  char name[VQ_EXPORT_SHORT_BUFFER];
  int32_t value = -5, count = 0;
  EXPECT_EQ(0, vq_vocabulary_likelihood_count_get(h_, &count));
  EXPECT_EQ(5, count);
  EXPECT_EQ(0, vq_vocabulary_likelihood_info_get(h_, 4, name, &value));
  EXPECT_STREQ("Very High", name);
  EXPECT_EQ(90, value);
  // Five levels have the indexes 0 to 4, so 5 is the first bad one.
  EXPECT_EQ(-802, vq_vocabulary_likelihood_info_get(h_, 5, name, &value));
  // No level has the value 40. The buffer still held "Very High", so the empty string checked next
  // shows that the failing call cleared it.
  EXPECT_EQ(-802, vq_vocabulary_likelihood_name_get_by_value(h_, 40, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, vq_vocabulary_likelihood_value_get_by_name(h_, "Medium", &value));
  EXPECT_EQ(50, value);
  // An unmatched name does not fail the call: it returns 0, and only the value 0 tells that
  // nothing was found. Callers must look at the value, not just at the result.
  EXPECT_EQ(0, vq_vocabulary_likelihood_value_get_by_name(h_, "high", &value));
  EXPECT_EQ(0, value);
  // A pointer that is not null and is never followed, so the check below proves that the call
  // wrote null. The size starts at 3 for the same reason.
  vq_zmei_item** arr = (vq_zmei_item**)1;
  int32_t sz = 3;
  EXPECT_EQ(0, vq_vocab_zmei_prereqs_get(h_, 0, &arr, &sz));
  EXPECT_EQ(nullptr, arr);
  EXPECT_EQ(0, sz);
  EXPECT_EQ(0, vq_vocab_zmei_prereqs_free(h_, nullptr, 0));
  int32_t index = 0;
  EXPECT_EQ(-404, vq_vocab_index_get_by_name(h_, "nosuch", &index));
  EXPECT_EQ(-100, vq_vocab_numwords_get(nullptr, 0, &count));
  // The same name twice: the first index and form stay.
  compile("fruit", "fruitc");
  uint32_t a = 0, b = 0;
  ASSERT_GE(vqi_vocab_instantiate(h_, "fruitc", nullptr, VQ_VOCAB_FORM_COMPILED, &a), 0);
  // Asks for the same name in the other form. The call succeeds, but it returns the first index
  // and keeps the compiled form, as the dump below shows: no document called "fruitc" was ever
  // installed.
  ASSERT_GE(vqi_vocab_instantiate(h_, "fruitc", nullptr, VQ_VOCAB_FORM_XML, &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ("APPLE:COLOR/30,FRUIT/10 ORANGE:COLOR/70,FRUIT/50 PEAR:FRUIT/90", dump((int32_t)a));
}

// ---- fuzzy-lookup parameters --------------------------------------------------

class FuzzyParams : public vqtest::HandleFixture {};

TEST_F(FuzzyParams, RecordValues) {
  vq_fuzzy_vocab_lookup_params p, q;
  vqi_fuzzy_vocab_lookup_params_init(h_, &p);
  uint32_t en = 9, th = 0;
  vqi_fuzzy_vocab_lookup_params_get(h_, &p, &en, &th);
  EXPECT_EQ(0u, en);
  EXPECT_EQ(80u, th);
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, 65);
  // Disabling does not store the threshold passed along with it: the field keeps 65. While the
  // record is disabled the getter reports the default 80, not the stored value, so the field and
  // the getter can differ.
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 0, 99);
  EXPECT_EQ(65u, p.threshold);
  vqi_fuzzy_vocab_lookup_params_get(h_, &p, &en, &th);
  EXPECT_EQ(80u, th);
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, 80);
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, "X");
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, "Y");
  char buf[4];
  EXPECT_EQ(-800, vqi_fuzzy_vocab_lookup_params_cat_get(h_, &p, 2, buf, sizeof buf));
  EXPECT_EQ(0, vqi_fuzzy_vocab_lookup_params_cat_get(h_, &p, 1, buf, sizeof buf));
  EXPECT_STREQ("Y", buf);
  vqi_fuzzy_vocab_lookup_params_init(h_, &q);
  vqi_fuzzy_vocab_lookup_params_set(h_, &q, 1, 80);
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &q, "Y");
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &q, "X");
  uint32_t differs = 9;
  vqi_fuzzy_vocab_lookup_params_compare(&p, &q, &differs);
  // p lists X, Y and q lists Y, X: the order of the categories does not count as a difference.
  EXPECT_EQ(0u, differs);
  q.threshold = 81;
  vqi_fuzzy_vocab_lookup_params_compare(&p, &q, &differs);
  EXPECT_EQ(1u, differs);
  // Two missing records are equal, while one missing record differs from a present one, even from
  // a disabled or default one.
  vqi_fuzzy_vocab_lookup_params_compare(nullptr, nullptr, &differs);
  EXPECT_EQ(0u, differs);
  vqi_fuzzy_vocab_lookup_params_compare(&p, nullptr, &differs);
  EXPECT_EQ(1u, differs);
  // The thresholds were 80 and 81 before the copy. Both records are freed below, so each must own
  // its category texts.
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_copy(h_, &p, &q));
  vqi_fuzzy_vocab_lookup_params_compare(&p, &q, &differs);
  EXPECT_EQ(0u, differs);
  vqi_fuzzy_vocab_lookup_params_free(h_, &p);
  vqi_fuzzy_vocab_lookup_params_free(h_, &q);
}

TEST_F(FuzzyParams, FileForms) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Vocabularies", "7.0", &doc));
  uint32_t n = 0;
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_layout_add_all(h_, doc, &n));
  EXPECT_EQ(3u, n);
  // The first five members but one are traced through the reader: an empty name in the middle of
  // the list is kept, one after the last comma is dropped, and an empty list gives no categories.
  // "yes" is not "Yes", so that record reads as disabled, keeps the default 80 and ignores its
  // list.
  struct { const char* enabled; int32_t threshold; const char* cats; uint32_t en;
           uint32_t th; std::vector<std::string> names; } cases[] = {
      {"Yes", 70, "A,,B", 1, 70, {"A", "", "B"}},
      {"Yes", 60, "A,", 1, 60, {"A"}},
      {"Yes", 50, "", 1, 50, {}},
      {"yes", 40, "A", 0, 80, {}},
  };
  for (const auto& c : cases) {
    vq_xml_field f[3];
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = (char*)c.enabled;
    f[1].type = VQ_XML_TYPE_INT;
    f[1].number = c.threshold;
    f[2].type = VQ_XML_TYPE_STRING;
    f[2].text = (char*)c.cats;
    ASSERT_EQ(0, vqi_xml_addrec(h_, doc, nullptr, nullptr, f));
  }
  // Records are numbered in the order they were added, so record i belongs to case i. The bound is
  // written out and has to grow with the table.
  for (int32_t i = 0; i < 4; i++) {
    vq_fuzzy_vocab_lookup_params p;
    vqi_fuzzy_vocab_lookup_params_init(h_, &p);
    ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_record_read_all(h_, doc, i, &p));
    EXPECT_EQ(cases[i].en, p.enabled) << i;
    EXPECT_EQ(cases[i].th, p.threshold) << i;
    ASSERT_EQ(cases[i].names.size(), p.category_count) << i;
    for (uint32_t k = 0; k < p.category_count; k++) EXPECT_EQ(cases[i].names[k], p.categories[k]);
    vqi_fuzzy_vocab_lookup_params_free(h_, &p);
  }
  // Writing: A and B joined; disabled gives "No", 0 and an empty list.
  vq_fuzzy_vocab_lookup_params p;
  vqi_fuzzy_vocab_lookup_params_init(h_, &p);
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, 75);
  std::string longname(300, 'L');  // longer than 128: stored and written as given
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, "A");
  vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, longname.c_str());
  vq_xml_field f[3];
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_record_fill_all(h_, doc, &p, 0, f));
  EXPECT_STREQ("Yes", f[0].text);
  EXPECT_EQ(75, f[1].number);
  EXPECT_EQ("A," + longname, std::string(f[2].text));
  // p still holds its two categories, yet a disabled record is written with threshold 0 and an
  // empty list. Writing and rereading one therefore loses them.
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 0, 0);
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_record_fill_all(h_, doc, &p, 0, f));
  EXPECT_STREQ("No", f[0].text);
  EXPECT_EQ(0, f[1].number);
  EXPECT_STREQ("", f[2].text);
  // A document without the columns: form 1 reports -1.
  vq_xml* bare = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Vocabularies", "7.0", &bare));
  EXPECT_EQ(-1, vqi_fuzzy_vocab_lookup_params_record_read(h_, bare, 0, &p));
  // Set directly because p was disabled above, and the list matters only for an enabled record.
  // The missing column then has to be reported.
  p.enabled = 1;
  EXPECT_EQ(-1, vqi_fuzzy_vocab_lookup_params_cats_record_read(h_, bare, 0, &p));
  // Property form.
  vqi_xml_addprop(h_, bare, VQ_FUZZY_COL_THRESHOLD, "85");
  vq_xml* list = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, VQ_FUZZY_COL_CATS, "7.0", &list));
  vqi_xml_addrec(h_, list, nullptr, "name", nullptr);
  vqi_xml_addref(h_, bare, VQ_FUZZY_COL_CATS, VQ_XML_REF_EMBEDDED, list);
  // p still held "A" and the long name, so a count of 1 shows that reading replaces the old list.
  // The name was stored as "name" and comes back in upper case.
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_props_read(h_, bare, &p));
  EXPECT_EQ(1u, p.enabled);
  EXPECT_EQ(85u, p.threshold);
  ASSERT_EQ(1u, p.category_count);
  EXPECT_STREQ("NAME", p.categories[0]);
  vq_xml* out = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Parse Definition", "7.0", &out));
  ASSERT_EQ(0, vqi_fuzzy_vocab_lookup_params_props_write(h_, out, &p));
  EXPECT_STREQ("85", vqi_xml_getprop(h_, out, VQ_FUZZY_COL_THRESHOLD));
  vqi_fuzzy_vocab_lookup_params_free(h_, &p);
  vqx_xml_free(h_, out);
  vqx_xml_free(h_, bare);
  vqx_xml_free(h_, doc);
}

}  // namespace

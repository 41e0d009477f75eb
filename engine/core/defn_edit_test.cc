// Editing definitions: add, copy and delete through the per-kind exports,
// the name rules of the editing calls, the definition file names, the
// common attributes (name, owner, flags, layouts, regex-library lists, the
// tokenizing definition), the surfaced family and the round trip of an
// edit through save and a fresh load.
#include <gtest/gtest.h>
#include <ctype.h>
#include <string.h>

#include <functional>
#include <string>

#include "defn_fixture.h"
#include "sysfileio.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_locale_table.h"
#include "vqi_lock.h"
#include "vqi_trace.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

constexpr uint32_t kCase = VQ_DEFN_CASE, kMatch = VQ_DEFN_MATCH, kParse = VQ_DEFN_PARSE,
                   kStand = VQ_DEFN_STANDARDIZATION;

// Zero from the stat call counts as present and any other result as absent, so a path that cannot
// be read looks the same as one that is not there. The tests use it to see whether a lock file is
// left behind.
bool exists(const std::string& path) { return np_fio_stat(path.c_str(), nullptr) == 0; }

// A text of n copies of a two-byte character.
std::string wide(size_t n) {
  // C3 A9 is one code point in UTF-8, so wide(80) has 160 bytes but 80 characters. A name limit
  // that counted bytes would refuse it.
  std::string s;
  for (size_t i = 0; i < n; i++) s += "\xC3\xA9";
  return s;
}

}  // namespace

// ---------------------------------------------------------------------
// Add, copy, delete

TEST_F(EditKb, AddTrimsRefusesDuplicatesAndBadNamesWithoutPhantoms) {
  Session s;
  vq_session* e = editor(s);
  // A new definition goes behind the locale's own ones, so the count taken here is also the index
  // the first successful add must return.
  uint32_t before = own_count(e, kCase);
  uint32_t index = 77;
  ASSERT_EQ(0, vq_case_defn_add(e, " Name ", &index)) << errors(e);
  EXPECT_EQ(before, index);
  vq_defn* d = defn(e, kCase, index);
  ASSERT_NE(nullptr, d);
  EXPECT_STREQ("Name", d->name);
  EXPECT_EQ(1u, d->editable);
  // The record exists in memory only at this point; the save test further down sees stored as 1
  // once the definition has been read back from its file.
  EXPECT_EQ(0u, d->stored);
  EXPECT_EQ(before + 1, own_count(e, kCase));

  struct {
    const char* name;
    int rc;
    int message;
  } bad[] = {
      {"Name", VQ_E_DEFN_NAME_IN_USE, 181},  // duplicate
      {"name", VQ_E_DEFN_NAME_IN_USE, 181},  // without regard to case
      {"A,B", VQ_E_NO_NAME, 182},            // comma
      {"../x", VQ_E_NO_NAME, 182},           // a path would leave locale/
      {"a\\b", VQ_E_NO_NAME, 182},
      {"", VQ_E_ARG, 174},
  };
  // The index is set to 5 before each call, so finding kNone afterwards proves that a refused add
  // writes its output and does not leave the caller's old value standing.
  for (const auto& c : bad) {
    index = 5;
    EXPECT_EQ(c.rc, vq_case_defn_add(e, c.name, &index)) << c.name;
    EXPECT_EQ(kNone, index) << c.name;
    EXPECT_EQ(c.rc, last_error(e).code) << c.name;
    EXPECT_EQ(before + 1, own_count(e, kCase)) << c.name << ": no nameless record stays";
  }
  // This looks at the error of the last table row, the empty name. If another row is put behind
  // it, the text checked here is no longer the one for an empty name.
  EXPECT_NE(std::string::npos, last_error(e).text.find("empty")) << last_error(e).text;

  // An ancestor's name may be used: the own definition hides L1's.
  ASSERT_EQ(0, vq_case_defn_add(e, "Root Case", &index));
  // "Name" took position before, and the refused names used up none, so the next free position is
  // before + 1.
  EXPECT_EQ(before + 1, index);
  // Run-time handles cannot edit.
  Session r;
  // "Other" is a valid and unused name, so the refusal comes from the kind of handle and not from
  // the name.
  vq_session* h = reader(r);
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_add(h, "Other", &index));
}

// An index counts relative to the locale it is read from: 256 for each step to a parent plus the
// position there. A copy made in a lower locale therefore has to shift the indexes it takes over,
// or they would point into the wrong parent.
TEST_F(EditKb, CopyOfAnInheritedDefinitionRebasesItsIndexes) {
  Session s;
  vq_session* e = editor(s, kENUSA);
  // EN's parse definition "Name" seen from ENUSA: one parent step.
  uint32_t source = find(e, kParse, "Name");
  // 256 is one step up, from ENUSA to EN, and position 0 there: 1 * 256 + 0.
  ASSERT_EQ(256u, source);
  vq_defn* original = defn(e, kParse, source);
  ASSERT_NE(nullptr, original);
  EXPECT_EQ(256u, original->datatype_index);  // L1's "Name" seen from EN
  uint32_t index = 9;
  ASSERT_EQ(0, vq_parse_defn_copy(e, "Name", "Name Copy", &index)) << errors(e);
  // The copy belongs to the current locale and is its first own parse definition, so its index has
  // no parent step, while the source stays at 256.
  EXPECT_EQ(0u, index);
  vq_defn* copy = defn(e, kParse, index);
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("Name Copy", copy->name);
  EXPECT_STREQ("Name", copy->loaded_name);  // the source's loaded name is kept
  // The source holds 256, which from ENUSA would mean position 0 of EN. The copy has one more step
  // to go to reach L1, so the value becomes 256 + 256 = 512.
  EXPECT_EQ(512u, copy->datatype_index);    // L1's "Name" seen from ENUSA
  EXPECT_EQ(29840u, copy->locale_code);
  EXPECT_EQ(1u, copy->editable);
  EXPECT_EQ(0u, copy->stored);
  // Tokens and vocabularies come along with the copy; the save test relies on this when it expects
  // the added vocabulary at position 1.
  EXPECT_EQ(3u, copy->tokens.count);
  EXPECT_EQ(1u, copy->vocabulary_count);

  // A failed copy leaves the locale as it was.
  uint32_t before = own_count(e, kParse);
  // The source is valid here, so the comma in the new name is what fails. The count taken just
  // before shows that no half-made copy stays in the list.
  EXPECT_EQ(VQ_E_NO_NAME, vq_parse_defn_copy(e, "Name", "With,Comma", &index));
  EXPECT_EQ(kNone, index);
  EXPECT_EQ(before, own_count(e, kParse));
  // Differs from "Name Copy" in letter case alone and still counts as taken, the same rule as for
  // an add.
  EXPECT_EQ(VQ_E_DEFN_NAME_IN_USE, vq_parse_defn_copy(e, "Name", "name copy", &index));
  // An unknown source gives the same code as a bad target name, so a caller cannot tell the two
  // apart by the code.
  EXPECT_EQ(VQ_E_NO_NAME, vq_parse_defn_copy(e, "Nothing", "X", &index));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_copy(e, "", "X", &index));
  EXPECT_NE(std::string::npos, last_error(e).text.find("empty")) << last_error(e).text;
  EXPECT_EQ(before, own_count(e, kParse));
}

// The frame names a missing copy name as each family's export list does.
TEST_F(EditKb, CopyNamesItsNullArguments) {
  Session s;
  vq_session* e = editor(s);
  uint32_t index = 0;
  // The signature is the same for the ten copy exports, so plain function pointers can stand in
  // one table. The two strings are the argument names that must appear in the error text, such as
  // "'source' is null." for case and "'sname' is null." for extraction.
  struct Case {
    const char* family;
    int (*copy)(vq_session*, const char*, const char*, uint32_t*);
    const char* source;
    const char* target;
  } cases[] = {
      {"case", vq_case_defn_copy, "source", "dest"},
      {"extraction", vq_extraction_defn_copy, "sname", "dname"},
      {"gender", vq_gender_defn_copy, "source", "dest"},
      {"identification", vq_identification_defn_copy, "sname", "dname"},
      {"lang", vq_lang_defn_copy, "sname", "dname"},
      {"guess", vq_guess_defn_copy, "sname", "dname"},
      {"match", vq_match_defn_copy, "source", "dest"},
      {"parse", vq_parse_defn_copy, "source", "dest"},
      {"patrn", vq_patrn_defn_copy, "source", "dest"},
      {"stdzn", vq_stdzn_defn_copy, "source", "dest"},
  };
  for (const Case& c : cases) {
    // One argument is null at a time and the other is given, so the text must name the one that is
    // really missing.
    EXPECT_EQ(VQ_E_ARG, c.copy(e, nullptr, "X", &index)) << c.family;
    EXPECT_EQ("'" + std::string(c.source) + "' is null.", last_error(e).text) << c.family;
    EXPECT_EQ(VQ_E_ARG, c.copy(e, "X", nullptr, &index)) << c.family;
    EXPECT_EQ("'" + std::string(c.target) + "' is null.", last_error(e).text) << c.family;
  }
}

// The delete works on the locale file and leaves the loaded list alone. The effect is therefore
// looked for twice: in the editor, where nothing moves, and in a fresh run-time handle, where the
// name is gone.
TEST_F(EditKb, DeleteRemovesTheReferenceFromTheLocaleFile) {
  Session s;
  vq_session* e = editor(s);
  uint32_t hidden = find(e, kCase, "Hidden");
  ASSERT_NE(kNone, hidden);
  ASSERT_EQ(0, vq_case_defn_delete(e, hidden)) << errors(e);
  // Still loaded and counted until the locale is loaded again.
  EXPECT_NE(nullptr, defn(e, kCase, hidden));
  // Indexes held by callers stay good after a delete, because the record keeps its position until
  // the locale is loaded again.
  EXPECT_EQ(hidden, find(e, kCase, "Hidden"));

  Session r;
  vq_session* h = reader(r);
  // EN's own definitions come first in file order and the inherited "Root Case" last. "Hidden"
  // stood second and is the one name that has gone.
  EXPECT_EQ("Proper (Name)|Broken|Newer|Incomplete|Shared|Mixed Case|Root Case", names(h, kCase));
  // The delete has to lock the locale file while it rewrites it; a lock file left here would mean
  // it was not released.
  EXPECT_FALSE(exists(root_ + "/locale/en.loc.mrl.lck"));
  // 200 is below 256, so it has no parent step and asks for a position in EN itself, which has far
  // fewer definitions.
  EXPECT_EQ(VQ_E_RANGE, vq_case_defn_delete(e, 200));
  // Position 0 exists for this handle, so the refusal is due to the run-time handle and not to the
  // index.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_case_defn_delete(h, 0));
}

// The data type "Name" of the handle's current locale, for the families
// whose add takes one.
uint32_t name_datatype(vq_session* h) {
  uint32_t index = kNone;
  // A failed look-up marks the test as failed but does not stop it, since the function has to
  // return a value; the caller's add then runs on with the index as it stands.
  EXPECT_EQ(0, vq_datatype_index_get_by_name(h, "Name", &index));
  return index;
}

// The editing exports of one definition family that the delete test
// needs: add (the two families that take a data type get "Name") and
// delete.
struct Family {
  uint32_t type;
  // Used to build the definition names, for example "Own Case" and "Inline Case", and spelled out
  // again in the list the delete test expects. A changed label or table order must be changed
  // there too.
  const char* label;
  int (*add)(vq_session*, const char*, uint32_t*);
  int (*remove)(vq_session*, uint32_t);
};
// Extraction and parse need a data type when they are added, so a lambda looks it up and fits the
// call to the common signature. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
const Family kFamilies[] = {
    {VQ_DEFN_CASE, "Case", vq_case_defn_add, vq_case_defn_delete},
    {VQ_DEFN_EXTRACTION, "Extraction",
     [](vq_session* h, const char* n, uint32_t* i) { return vq_extraction_defn_add(h, n, name_datatype(h), i); },
     vq_extraction_defn_delete},
    {VQ_DEFN_GENDER, "Gender", vq_gender_defn_add, vq_gender_defn_delete},
    {VQ_DEFN_IDENTIFICATION, "Identification", vq_identification_defn_add,
     vq_identification_defn_delete},
    {VQ_DEFN_LANG_GUESS, "Language", vq_lang_defn_add, vq_lang_defn_delete},
    {VQ_DEFN_LOCALE_GUESS, "Guess", vq_guess_defn_add, vq_guess_defn_delete},
    {VQ_DEFN_MATCH, "Match", vq_match_defn_add, vq_match_defn_delete},
    {VQ_DEFN_PARSE, "Parse",
     [](vq_session* h, const char* n, uint32_t* i) { return vq_parse_defn_add(h, n, name_datatype(h), i); },
     vq_parse_defn_delete},
    {VQ_DEFN_PATTERN, "Pattern", vq_patrn_defn_add, vq_patrn_defn_delete},
    {VQ_DEFN_STANDARDIZATION, "Standardization", vq_stdzn_defn_add, vq_stdzn_defn_delete},
};

// Runs in four stages: one editor stores both forms, a reader proves they are on disk, a second
// editor deletes them after another process has changed the file, and a last reader checks what is
// left.
TEST_F(EditKb, DeleteRemovesADefinitionInEitherStorageFormOfEveryFamily) {
  // Every family gets a definition with a file of its own ("Own ...") and
  // one whose element stands in the locale file itself ("Inline ...").
  const std::string locale = root_ + "/locale/en.loc";
  {
    Session s;
    vq_session* e = editor(s);
    // Holds the index of each inline definition until the locale document has been read, because
    // its element can be written only then.
    uint32_t inline_index[sizeof kFamilies / sizeof kFamilies[0]];
    for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; i++) {
      const Family& f = kFamilies[i];
      SCOPED_TRACE(f.label);
      uint32_t own = kNone;
      ASSERT_EQ(0, f.add(e, (std::string("Own ") + f.label).c_str(), &own)) << errors(e);
      // This one is added but not saved, so it gets no file of its own; its element goes into the
      // locale document below.
      ASSERT_EQ(0, f.add(e, (std::string("Inline ") + f.label).c_str(), &inline_index[i])) << errors(e);
      vq_lock* lock = nullptr;
      // The save hands a lock back to the caller, and it has to be freed before the next save and
      // before the locale file is rewritten.
      ASSERT_EQ(0, vqi_defn_save(e, f.type, own, &lock)) << errors(e);
      vq_lock_free(e, lock);
    }
    vq_xml* doc = nullptr;
    // Must come after the saves above: they put the references to the "Own" definitions into the
    // locale file. A document read earlier would lack them, and writing it back would drop them
    // again.
    ASSERT_EQ(0, vqi_xml_read(e, (locale + ".mrl").c_str(),
                              VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE | VQ_XML_REFS_UNREAD, &doc));
    for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; i++)
      ASSERT_EQ(0, vqi_defn_write(e, kFamilies[i].type, kEN, inline_index[i], doc)) << errors(e);
    // Here the path goes without ".mrl", unlike in the read above; the file that changes is the
    // same one.
    ASSERT_EQ(0, vqi_xml_write(e, VQ_ENCODING_UTF8, locale.c_str(), VQ_XML_SCRAMBLED, doc));
    vqx_xml_free(e, doc);
  }
  // The names of those definitions that a fresh run-time handle loads.
  auto on_disk = [&] {
    // A new session for each call, so the answer comes from the files and not from something an
    // earlier session had loaded.
    Session r;
    vq_session* h = reader(r);
    std::string found;
    // Families on the outside and forms on the inside fix the order of the result: "Own
    // Case;Inline Case;Own Extraction;" and so on, 20 names for 10 families.
    for (const Family& f : kFamilies)
      for (const char* form : {"Own ", "Inline "})
        if (find(h, f.type, (form + std::string(f.label)).c_str()) != kNone)
          found += form + std::string(f.label) + ";";
    return found;
  };
  // Without this check the empty result after the deletes would prove nothing, since it would also
  // come out if the definitions had never been stored.
  EXPECT_EQ(std::string("Own Case;Inline Case;Own Extraction;Inline Extraction;Own Gender;Inline Gender;"
                        "Own Identification;Inline Identification;Own Language;Inline Language;"
                        "Own Guess;Inline Guess;Own Match;Inline Match;Own Parse;Inline Parse;"
                        "Own Pattern;Inline Pattern;Own Standardization;Inline Standardization;"),
            on_disk());

  // A fresh editor deletes them all, after another process saved a new
  // definition into the same locale file: that one stays.
  Session s;
  // Opened before the other process saves, so this editor's loaded list does not know "Late
  // Added". A delete that wrote the locale file from that list would lose the new definition.
  vq_session* e = editor(s);
  ASSERT_EQ(0, in_child([&] {
    Session s2;
    return case_defn_add_saved(editor(s2), "Late Added") == 0 ? 0 : 1;
  }));
  // Taken after the other process has saved, so a difference found later comes from the deletes
  // and not from "Late Added".
  std::string before = read_file(locale + ".mrl");
  for (const Family& f : kFamilies) {
    for (const char* form : {"Own ", "Inline "}) {
      std::string name = form + std::string(f.label);
      SCOPED_TRACE(name);
      // Found by name on each round; earlier deletes do not shift the positions, as they leave the
      // loaded list unchanged.
      uint32_t index = find(e, f.type, name.c_str());
      ASSERT_NE(kNone, index);
      ASSERT_EQ(0, f.remove(e, index)) << errors(e);
      EXPECT_EQ(index, find(e, f.type, name.c_str())) << "still loaded until the locale is loaded again";
    }
  }
  EXPECT_NE(before, read_file(locale + ".mrl"));
  EXPECT_FALSE(exists(locale + ".mrl.lck"));

  EXPECT_EQ("", on_disk());
  Session r;
  vq_session* h = reader(r);
  // The seven definitions EN had from the start, then the one saved by the other process, then
  // L1's. The deletes took away no neighbour in either storage form.
  EXPECT_EQ("Proper (Name)|Hidden|Broken|Newer|Incomplete|Shared|Mixed Case|Late Added|Root Case",
            names(h, kCase));
  EXPECT_NE(kNone, find(h, kParse, "Name"));
}

// The copy's loaded name is "Name", the same as its source's. A save that looked for the entry to
// replace by that name alone would overwrite the source's reference.
TEST_F(EditKb, ASavedCopyLeavesItsSourceInTheLocaleFile) {
  // The copy keeps its source's loaded name, but its save replaces only
  // entries of its own.
  Session s;
  vq_session* e = editor(s);
  uint32_t copy = kNone;
  ASSERT_EQ(0, vq_parse_defn_copy(e, "Name", "Name Copy", &copy)) << errors(e);
  // The first save adds an entry for the copy. The second meets a file that already has it and
  // must replace that entry, so the list reads "Name|Name Copy" after both rounds, with nothing
  // doubled or lost.
  for (int save = 0; save < 2; save++) {
    vq_lock* lock = nullptr;
    ASSERT_EQ(0, vq_parse_defn_save(e, copy, &lock)) << errors(e);
    vq_lock_free(e, lock);
    Session r;
    vq_session* h = reader(r);
    EXPECT_EQ("Name|Name Copy", names(h, kParse)) << "save " << save;
  }
}

TEST_F(EditKb, DeleteOfADefinitionNeverSavedRebuildsTheLocaleFile) {
  Session s;
  vq_session* e = editor(s);
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e, "Fresh", &index));
  // There is no entry in the file to take out. The delete must still succeed and leave the file
  // readable, with its former definitions in their former order and without "Fresh".
  ASSERT_EQ(0, vq_case_defn_delete(e, index)) << errors(e);
  Session r;
  vq_session* h = reader(r);
  EXPECT_EQ("Proper (Name)|Hidden|Broken|Newer|Incomplete|Shared|Mixed Case|Root Case",
            names(h, kCase));
}

// Calls the name builder with the same definition and changes only the session's release text in
// between, so that text alone decides which of the two naming forms comes out.
TEST_F(EditKb, FileNamesComeFromTheRegistryOnlyUnderItsRelease) {
  char iso[VQ_LOCALE_ISO_BUFFER];
  ASSERT_EQ(0, vqi_locale_iso_name_get_by_code(h_, 3710, iso));
  std::string lower = iso;
  // The cast matters: tolower is undefined for a negative value, which a plain char can hold.
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  vq_defn d;
  memset(&d, 0, sizeof d);
  // The definition is built by hand and belongs to no list. Zero-filling gives the fields that are
  // not set below a known value.
  d.type = kStand;
  d.locale_code = 3710;
  strcpy(d.name, "Name");
  char name[VQ_DEFN_FILE_NAME_SIZE];
  strcpy(h_.get()->meta.release_text, "22");
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  // The registered form is the locale's short name followed by a fixed code. Neither the
  // definition's name nor its type appears in it.
  EXPECT_EQ(lower + "N03.loc", name);
  strcpy(h_.get()->meta.release_text, "2099A");
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  // The other form puts locale, type and definition name together, here ".std." for
  // standardization; the parse definition below gets ".par.".
  EXPECT_EQ(lower + ".std.Name.loc", name);
  // A name with a path separator forms no file name of its own.
  strcpy(d.name, "../../etc/x");
  EXPECT_EQ(VQ_E_NO_NAME, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  // The buffer still held the name from the call before. It is emptied on failure, so a caller
  // that misses the return code does not open the previous file.
  EXPECT_STREQ("", name);
  d.type = kParse;
  d.locale_code = 29840;
  strcpy(d.name, "Name");
  ASSERT_EQ(0, vqi_defn_file_name_get(h_, &d, name, sizeof name));
  EXPECT_STREQ("enusa.par.Name.loc", name);
}

// ---------------------------------------------------------------------
// Names and attributes

TEST_F(EditKb, NameCheckCountsCodePointsAndTrims) {
  Session s;
  vq_session* e = editor(s);
  // The limit counts characters, and that depends on the session's encoding; as UTF-8 the pairs of
  // bytes from wide() count as one each.
  ASSERT_EQ(0, vq_session_encoding_set(e, VQ_ENCODING_UTF8));
  EXPECT_EQ(0, vq_case_defn_name_check(e, wide(80).c_str())) << errors(e);
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_case_defn_name_check(e, wide(81).c_str()));
  EXPECT_NE(std::string::npos, last_error(e).text.find("80")) << last_error(e).text;
  // A name of blanks is empty once trimmed and has a code of its own here, whereas adding "" above
  // answers with VQ_E_ARG.
  EXPECT_EQ(VQ_E_NAME_EMPTY, vq_case_defn_name_check(e, "   "));
  // Trimmed first and then compared without regard to case, this is EN's "Hidden". A definition
  // that is not surfaced still keeps its name taken.
  EXPECT_EQ(VQ_E_DEFN_NAME_IN_USE, vq_case_defn_name_check(e, " hidden "));
  EXPECT_EQ(VQ_E_NO_NAME, vq_case_defn_name_check(e, "a,b"));
  EXPECT_EQ(VQ_E_NO_NAME, vq_case_defn_name_check(e, "a/b"));
  EXPECT_EQ(0, vq_case_defn_name_check(e, "Root Case"));  // inherited names are free
}

// The plain name call hides a definition that is not surfaced, and the _ex form gives its name
// regardless. Both still refuse a position that does not exist.
TEST_F(EditKb, NameGetRefusesUnsurfacedUnlessEx) {
  Session s;
  vq_session* e = editor(s);
  uint32_t hidden = find(e, kCase, "Hidden");
  // Starts as "x" so that the empty string after the refusal shows the call cleared it.
  char name[VQ_SHORT_TEXT_SIZE] = "x";
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_case_defn_name_get_by_index(e, hidden, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, vq_case_defn_name_get_by_index_ex(e, hidden, name));
  EXPECT_STREQ("Hidden", name);
  EXPECT_EQ(0, vq_case_defn_name_get_by_index(e, find(e, kCase, "Shared"), name));
  EXPECT_STREQ("Shared", name);
  EXPECT_EQ(VQ_E_RANGE, vq_case_defn_name_get_by_index_ex(e, 99, name));
}

TEST_F(EditKb, NameSetOwnerAndFlags) {
  Session s;
  vq_session* e = editor(s);
  uint32_t hidden = find(e, kCase, "Hidden");
  // The name changes in place and the index stays the same, so the rest of the test goes on using
  // hidden.
  EXPECT_EQ(0, vq_case_defn_name_set(e, hidden, "  Shown "));
  EXPECT_STREQ("Shown", defn(e, kCase, hidden)->name);
  // A definition's own name must not count as a duplicate of itself, or setting it unchanged would
  // fail with "in use".
  EXPECT_EQ(0, vq_case_defn_name_set(e, hidden, "Shown"));  // unchanged
  EXPECT_EQ(VQ_E_DEFN_NAME_IN_USE, vq_case_defn_name_set(e, hidden, "Broken"));
  EXPECT_EQ(VQ_E_NO_NAME, vq_case_defn_name_set(e, hidden, "x/y"));
  // Both refused names leave the former one in place: the checks come before the record is
  // written.
  EXPECT_STREQ("Shown", defn(e, kCase, hidden)->name);

  EXPECT_EQ(0, vq_case_defn_owner_set(e, hidden, "  Someone  "));
  char owner[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_case_defn_owner_get(e, hidden, owner));
  EXPECT_STREQ("Someone", owner);
  EXPECT_STREQ("9.0", defn(e, kCase, hidden)->version);

  // 7 is a value none of the getters below should return, so a getter that wrote nothing would
  // show up.
  uint32_t value = 7;
  EXPECT_EQ(0, vq_case_defn_surface_flag_set(e, hidden, 1));
  EXPECT_EQ(0, vq_case_defn_surface_flag_get(e, hidden, &value));
  EXPECT_EQ(1u, value);
  EXPECT_EQ(0, vq_case_defn_valid_set(e, hidden, 5));  // stored as given
  EXPECT_EQ(0, vq_case_defn_valid_get(e, hidden, &value));
  EXPECT_EQ(5u, value);
  EXPECT_EQ(0, vq_case_defn_valid_flag_info_set(e, hidden, 0x8));
  EXPECT_EQ(0, vq_case_defn_valid_flag_info_get(e, hidden, &value));
  EXPECT_EQ(8u, value);
  EXPECT_EQ(0, vq_case_defn_layout_user_modified_set(e, hidden, 1));
  EXPECT_EQ(0, vq_case_defn_layout_user_modified_get(e, hidden, &value));
  EXPECT_EQ(1u, value);
  EXPECT_EQ(VQ_E_RANGE, vq_case_defn_valid_get(e, 99, &value));
  // Was 1 from the getter before; a refused get sets its output to 0 and does not leave the old
  // value.
  EXPECT_EQ(0u, value);

  // Layouts: a document with an include is kept, one without is refused.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Layouts", "9.5", &doc));
  vq_xml* empty = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Layouts", "9.5", &empty));
  vq_xml* inner = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Layout", "9.5", &inner));
  // This reference is what separates doc from empty: the set below keeps a document that has at
  // least one include.
  ASSERT_EQ(0, vqi_xml_addref(e, doc, "Layout", VQ_XML_REF_EMBEDDED, inner));
  EXPECT_EQ(0, vq_case_defn_layouts_set(e, hidden, doc));
  vq_xml* got = nullptr;
  EXPECT_EQ(0, vq_case_defn_layouts_get(e, hidden, &got));
  // The same pointer comes back, so the definition holds the document itself and not a copy. The
  // test does not free doc once it has been handed over.
  EXPECT_EQ(doc, got);
  // The call returns 0 although the document is not kept, and the getter then gives null: the
  // earlier layouts are gone as well. The document passed in stays with the caller, who frees it
  // below.
  EXPECT_EQ(0, vq_case_defn_layouts_set(e, hidden, empty));
  EXPECT_EQ(0, vq_case_defn_layouts_get(e, hidden, &got));
  EXPECT_EQ(nullptr, got);
  vqx_xml_free(e, empty);

  // Parsed input: the option allows it for every definition.
  vq_defn* m = named(e, kMatch, "Name Match");
  // Look-ups go from a locale up to its parents and never down, so from EN the definition of ENUSA
  // is not seen. That is why a second editor is opened on ENUSA.
  EXPECT_EQ(nullptr, m);  // ENUSA's, not EN's
  Session s2;
  vq_session* u = editor(s2, kENUSA);
  uint32_t match = find(u, kMatch, "Name Match");
  EXPECT_EQ(0, vq_match_defn_parsed_input_flag_get(u, match, &value));
  EXPECT_EQ(0u, value);
  uint32_t allowed = 9;
  EXPECT_EQ(0, vqi_defn_parsed_input_allowed(u, defn(u, kMatch, match), &allowed));
  EXPECT_EQ(0u, allowed);
  // The option changes the answer to whether parsed input is allowed, from 0 to 1, but not the
  // definition's own flag, which is read again below and is still 0.
  u->options |= VQ_OPT_ALLOW_PARSED_INPUT;
  EXPECT_EQ(0, vqi_defn_parsed_input_allowed(u, defn(u, kMatch, match), &allowed));
  EXPECT_EQ(1u, allowed);
  EXPECT_EQ(0, vq_match_defn_parsed_input_flag_get(u, match, &value));
  EXPECT_EQ(0u, value);
}

// The normalization list and the preprocessing list treat a library that cannot be loaded
// differently: normalization ends up with an empty slot, preprocessing keeps what it had. A caller
// has to know which of the two it is editing.
TEST_F(EditKb, RegexLibraryListsOfADefinition) {
  Session s;
  vq_session* e = editor(s);
  uint32_t parse = find(e, kParse, "Name");
  uint32_t count = 9;
  char name[VQ_NAME_TEXT_SIZE];
  // Normalization: add, same-name set keeps, another name replaces.
  ASSERT_EQ(0, vq_parse_defn_normalization_regexlib_add(e, parse, "rx_a")) << errors(e);
  ASSERT_EQ(0, vq_parse_defn_normalization_regexlib_add(e, parse, "rx_b"));
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_count_get(e, parse, &count));
  EXPECT_EQ(2u, count);
  // The library's index is kept to show that setting the same name again leaves the slot alone.
  uint32_t first = defn(e, kParse, parse)->normalization_regexlibs[0];
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_name_set_by_index(e, parse, 0, "rx_a"));
  EXPECT_EQ(first, defn(e, kParse, parse)->normalization_regexlibs[0]);
  // Slot 1 already holds "rx_b", so the same library may stand in the list twice.
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_name_set_by_index(e, parse, 0, "rx_b"));
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_name_get(e, parse, name));
  EXPECT_STREQ("rx_b", name);
  // With two entries the valid positions are 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_normalization_regexlib_name_get_by_index(e, parse, 2, name));
  EXPECT_EQ(VQ_E_RANGE,
            vq_parse_defn_normalization_regexlib_name_set_by_index(e, parse, 2, "rx_a"));
  // A library that cannot be had leaves the slot empty.
  EXPECT_EQ(VQ_E_FILE,
            vq_parse_defn_normalization_regexlib_name_set_by_index(e, parse, 1, "missing"));
  // The slot itself stays and holds kNone; it is not closed up, so later positions would keep
  // their numbers.
  EXPECT_EQ(kNone, defn(e, kParse, parse)->normalization_regexlibs[1]);
  // An empty name empties the list.
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_add(e, parse, ""));
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_count_get(e, parse, &count));
  EXPECT_EQ(0u, count);

  // Preprocessing: a failing set keeps the old library.
  ASSERT_EQ(0, vq_parse_defn_preprocessing_regexlib_add(e, parse, "rx_a"));
  EXPECT_EQ(VQ_E_FILE,
            vq_parse_defn_preprocessing_regexlib_name_set_by_index(e, parse, 0, "missing"));
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_name_get_by_index(e, parse, 0, name));
  EXPECT_STREQ("rx_a", name);
  // Unlike an add, this set without a position replaces the list: one entry is there afterwards,
  // not two.
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_name_set(e, parse, "rx_b"));
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_count_get(e, parse, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_name_get(e, parse, name));
  EXPECT_STREQ("rx_b", name);
  // An empty name clears the library, and the getter then answers 0 with an empty text, so having
  // none is not an error.
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_name_set(e, parse, ""));
  EXPECT_EQ(0, vq_parse_defn_preprocessing_regexlib_name_get(e, parse, name));
  EXPECT_STREQ("", name);

  // Postprocessing of a case definition.
  uint32_t proper = find(e, kCase, "Proper (Name)");
  EXPECT_EQ(0, vq_case_defn_postprocessing_regexlib_name_set(e, proper, "rx_a"));
  EXPECT_EQ(0, vq_case_defn_postprocessing_regexlib_name_get(e, proper, name));
  EXPECT_STREQ("rx_a", name);
  EXPECT_EQ(0, vq_case_defn_postprocessing_regexlib_name_set(e, proper, ""));
  EXPECT_EQ(0, vq_case_defn_postprocessing_regexlib_name_get(e, proper, name));
  EXPECT_STREQ("", name);
}

// Tokens belong to the way a value is split. Going from no tokenizing definition to one, or back
// to none, drops them; going from one to one keeps them.
TEST_F(EditKb, TokenizingDefinitionChangesDropOrKeepTokens) {
  Session s;
  vq_session* e = editor(s);
  uint32_t parse = find(e, kParse, "Name");
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_match_defn_add(e, "M", &index));
  // 256 is L1's data type "Name" seen from EN, the same one the parse definition "Name" uses.
  ASSERT_EQ(0, vqi_defn_datatype_index_set(e, kMatch, index, 256));
  uint32_t token = kNone;
  ASSERT_EQ(0, vq_match_defn_token_add(e, index, "GIVEN NAME", &token)) << errors(e);
  // Gaining a tokenizing definition drops the tokens.
  EXPECT_EQ(0, vq_match_defn_parse_defn_index_set(e, index, parse));
  EXPECT_EQ(0u, defn(e, kMatch, index)->tokens.count);
  // Added again, because the step before removed it and the next one needs a token that can
  // survive.
  ASSERT_EQ(0, vq_match_defn_token_add(e, index, "GIVEN NAME", &token));
  // Another tokenizing definition keeps them.
  EXPECT_EQ(0, vq_match_defn_tokenize_defn_index_set(e, index, 0, parse));
  EXPECT_EQ(1u, defn(e, kMatch, index)->tokens.count);
  uint32_t is_extract = 9, embed = 9;
  EXPECT_EQ(0, vq_match_defn_tokenize_defn_index_get(e, index, &is_extract, &embed));
  EXPECT_EQ(0u, is_extract);
  EXPECT_EQ(parse, embed);
  char name[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_match_defn_parse_defn_name_get(e, index, name));
  EXPECT_STREQ("Name", name);
  uint32_t count = 0;
  EXPECT_EQ(0, vq_match_defn_parse_defn_token_count_get(e, index, &count));
  // These are the tokens of the parse definition, three of them, while the match definition has a
  // single one of its own.
  EXPECT_EQ(3u, count);
  uint32_t key = 0;
  EXPECT_EQ(0, vq_match_defn_parse_defn_token_key_get_by_name(e, index, "family name", &key));
  // Keys start at 0 and the name is compared without regard to case: "MIDDLE NAME" is 1, so
  // "family name" is 2.
  EXPECT_EQ(2u, key);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_defn_token_key_get_by_name(e, index, "NONE", &key));
  EXPECT_EQ(0, vq_match_defn_parse_defn_token_name_get(e, index, 1, name));
  EXPECT_STREQ("MIDDLE NAME", name);
  uint32_t surfaced = 9;
  EXPECT_EQ(0, vq_match_defn_parse_defn_surfaced_get(e, index, &surfaced));
  EXPECT_EQ(1u, surfaced);
  // Losing it drops them again.
  EXPECT_EQ(0, vq_match_defn_parse_defn_index_set(e, index, kNone));
  EXPECT_EQ(0u, defn(e, kMatch, index)->tokens.count);
  // With the tokenizing definition gone, the calls that read through it fail, but not alike: the
  // token count gives VQ_E_NOT_FOUND and the surfaced flag gives VQ_E_CONTENT_301.
  EXPECT_EQ(VQ_E_NOT_FOUND, vq_match_defn_parse_defn_token_count_get(e, index, &count));
  EXPECT_EQ(VQ_E_CONTENT_301, vq_match_defn_parse_defn_surfaced_get(e, index, &surfaced));
  // A position that does not exist gives "not found" here, where most other getters in these tests
  // give VQ_E_RANGE.
  EXPECT_EQ(VQ_E_NOT_FOUND, vq_match_defn_tokenize_defn_index_get(e, 99, &is_extract, &embed));
}

// The answer follows the locale that owns the definition, not the one the editor is opened on.
// ENUSA and EN both lead to EN; a definition of the root itself has no level below it and gives
// -1, with a return code of 0.
TEST_F(EditKb, SecondLevelLocaleIsTheOneBelowTheRoot) {
  Session s;
  vq_session* e = editor(s, kENUSA);
  int32_t code = 0;
  ASSERT_EQ(0, vqi_defn_locale_second_level_get(e, defn(e, kMatch, 0), &code));
  EXPECT_EQ(kEN, code);
  ASSERT_EQ(0, vqi_defn_locale_second_level_get(e, defn(e, kParse, find(e, kParse, "Name")), &code));
  EXPECT_EQ(kEN, code);
  ASSERT_EQ(0, vqi_defn_locale_second_level_get(e, defn(e, kCase, find(e, kCase, "Root Case")),
                                                &code));
  EXPECT_EQ(-1, code);
}

// An unloaded definition leaves an emptied slot behind: every setter of
// every family refuses it with -603 before it changes anything, so no
// library reference, name or flag lands on the empty record; readers
// still see the emptied record's values.
TEST_F(EditKb, SettersRefuseTheSlotOfAnUnloadedDefinition) {
  // An empty file is enough for the library to be taken on by name. It is written before the
  // session opens.
  dir_.write("kb/chopinfo/ch_a.mrl", "");
  Session s;
  vq_session* e = editor(s);
  auto refs = [&](uint32_t type, const char* name) {
    uint32_t at = kNone;
    vq_library_stub* stub = nullptr;
    // A library not known by that name counts as having no references, so "never loaded" and
    // "fully released" both read as 0.
    if (vqi_library_index_get_by_name(e, type, name, &at) != 0) return 0u;
    // 9999 marks an entry that was found but could not be fetched. It matches no count expected
    // below, so that failure cannot pass as a valid number.
    return vqi_library_get(e, type, at, &stub) == 0 ? stub->ref_count : 9999u;
  };
  using Setter = std::function<int(uint32_t type, uint32_t index)>;
  // The store's operations that every family's setters reach.
  const std::pair<const char*, Setter> store[] = {
      {"chopper", [&](uint32_t t, uint32_t i) { return vqi_defn_chopper_name_set(e, t, i, "ch_a", 1); }},
      {"comments", [&](uint32_t t, uint32_t i) { return vqi_defn_comments_set(e, t, i, nullptr); }},
      {"layouts", [&](uint32_t t, uint32_t i) { return vqi_defn_layouts_set(e, t, i, nullptr); }},
      {"data type", [&](uint32_t t, uint32_t i) { return vqi_defn_datatype_index_set(e, t, i, 0); }},
      {"deprecated", [&](uint32_t t, uint32_t i) { return vqi_defn_deprecated_info_set(e, t, i, 1, "Other", 1); }},
      {"incomplete", [&](uint32_t t, uint32_t i) { return vqi_defn_incomplete_set(e, t, i, 1); }},
      {"owner", [&](uint32_t t, uint32_t i) { return vqi_defn_owner_set(e, t, i, "Someone", 1); }},
      {"name", [&](uint32_t t, uint32_t i) { return vqi_defn_name_set(e, t, i, "Revived", 1); }},
      {"valid", [&](uint32_t t, uint32_t i) { return vqi_defn_valid_set(e, t, i, 1); }},
      {"surface", [&](uint32_t t, uint32_t i) { return vqi_defn_surface_flag_set(e, t, i, 1); }},
      {"uppercasing", [&](uint32_t t, uint32_t i) { return vqi_defn_automatic_uppercasing_set(e, t, i, 0); }},
      {"empty words", [&](uint32_t t, uint32_t i) { return vqi_defn_remove_empty_words_set(e, t, i, 0); }},
      {"category", [&](uint32_t t, uint32_t i) { uint32_t at = 0; return vqi_defn_default_category_add(e, t, i, &at); }},
      {"preprocessing", [&](uint32_t t, uint32_t i) { return vqi_defn_preprocessing_regexlib_add(e, t, i, "rx_a", 1); }},
      {"normalization", [&](uint32_t t, uint32_t i) { return vqi_defn_normalization_regexlib_add(e, t, i, "rx_a", 1); }},
      {"postprocessing", [&](uint32_t t, uint32_t i) { return vqi_defn_postprocessing_regexlib_name_set(e, t, i, "rx_a", 1); }},
      {"vocabulary", [&](uint32_t t, uint32_t i) { return vqi_defn_vocabulary_add(e, t, i, "other_words", 0, 1); }},
      {"token", [&](uint32_t t, uint32_t i) { uint32_t at = 0; return vqi_defn_token_add(e, t, i, "TOKEN", &at); }},
      {"version", [&](uint32_t t, uint32_t i) { return vqi_defn_version_raise_by_index(e, t, i, "9.0"); }},
  };
  // Per family: an export that reaches the store, and one of its own part.
  struct Family {
    uint32_t type;
    // common goes through a public export into the shared store, and own reaches a setting the
    // family keeps itself. Both paths need the check, because the second does not pass through the
    // setters in the table above.
    std::function<int(uint32_t)> common, own;
  } families[] = {
      {VQ_DEFN_CASE, [&](uint32_t i) { return vq_case_defn_chopper_name_set(e, i, "ch_a"); },
       [&](uint32_t i) { return vq_case_defn_target_case_set(e, i, 3); }},
      {VQ_DEFN_EXTRACTION, [&](uint32_t i) { return vq_extraction_defn_chopper_name_set(e, i, "ch_a"); },
       [&](uint32_t i) { return vq_extraction_defn_parser_enabled_set(e, i, 1); }},
      {VQ_DEFN_GENDER, [&](uint32_t i) { return vq_gender_defn_deprecated_info_set(e, i, 1, "Other"); },
       [&](uint32_t i) { return vq_gender_defn_value_add(e, i, "M", "Male", 1); }},
      {VQ_DEFN_IDENTIFICATION, [&](uint32_t i) { return vq_identification_defn_chopper_name_set(e, i, "ch_a"); },
       [&](uint32_t i) { return vq_identification_defn_value_add(e, i, "PERSON", "A person", 0); }},
      {VQ_DEFN_LANG_GUESS, [&](uint32_t i) { return vq_lang_defn_owner_set(e, i, "Someone"); },
       [&](uint32_t i) { return vq_lang_defn_scoring_bias_set(e, i, 1); }},
      {VQ_DEFN_LOCALE_GUESS, [&](uint32_t i) { return vq_guess_defn_chopper_name_set(e, i, "ch_a"); },
       [&](uint32_t i) { return vq_guess_defn_word_analysis_enabled_set(e, i, 1); }},
      {VQ_DEFN_MATCH, [&](uint32_t i) { return vq_match_defn_incomplete_set(e, i, 1); },
       [&](uint32_t i) { return vq_match_defn_weight_score_by_sensitivity_set(e, i, 1); }},
      {VQ_DEFN_PARSE, [&](uint32_t i) { return vq_parse_defn_chopper_name_set(e, i, "ch_a"); },
       [&](uint32_t i) { return vq_parse_defn_root_category_index_set(e, i, 0); }},
      {VQ_DEFN_PATTERN, [&](uint32_t i) { return vq_patrn_defn_datatype_index_set(e, i, 0); },
       [&](uint32_t i) { return vq_patrn_defn_regexlib_name_set(e, i, "rx_a"); }},
      {VQ_DEFN_STANDARDIZATION, [&](uint32_t i) { return vq_stdzn_defn_deprecated_info_set(e, i, 1, "Other"); },
       [&](uint32_t i) { return vq_stdzn_defn_case_set(e, i, 1); }},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(vqi_defn_type_name_get(f.type));
    uint32_t index = kNone;
    ASSERT_EQ(0, vqi_defn_add(e, f.type, "Emptied", 1, nullptr, &index)) << errors(e);
    // Gives the definition a library to hold, so that the unload has a reference to give back and
    // the count can be seen going from 1 to 0.
    ASSERT_EQ(0, vqi_defn_chopper_name_set(e, f.type, index, "ch_a", 1)) << errors(e);
    ASSERT_EQ(1u, refs(VQ_LIB_CHOPPER, "ch_a"));
    ASSERT_EQ(0, vqi_defn_unload(e, f.type, index));
    ASSERT_EQ(0u, refs(VQ_LIB_CHOPPER, "ch_a"));
    // Counted after the unload and before the setters run. A setter that took its library first
    // and checked the slot later would leave one of these higher.
    uint32_t regex_refs = refs(VQ_LIB_REGEX, "rx_a"), vocab_refs = refs(VQ_LIB_VOCAB, "other_words");
    for (const auto& [what, set] : store) {
      EXPECT_EQ(VQ_E_STATE, set(f.type, index)) << what;
    }
    EXPECT_EQ(VQ_E_STATE, f.common(index));
    // The exports must also record the error for the caller, with the same code as they return.
    EXPECT_EQ(VQ_E_STATE, last_error(e).code);
    EXPECT_NE(std::string::npos, last_error(e).text.find("no definition at position"))
        << last_error(e).text;
    EXPECT_EQ(VQ_E_STATE, f.own(index));
    EXPECT_EQ(VQ_E_STATE, last_error(e).code);
    // Nothing reached the record or the library manager.
    vq_defn* d = defn(e, f.type, index);
    ASSERT_NE(nullptr, d);
    // The record stays in the list with a type that marks it as freed. That keeps the positions of
    // the definitions behind it, and it is the state the setters have to recognise.
    EXPECT_EQ(VQ_DEFN_TYPE_FREED, d->type);
    EXPECT_STREQ("", d->name);
    EXPECT_STREQ("", d->owner);
    EXPECT_STREQ("", d->version);
    EXPECT_EQ(0u, d->deprecated);
    EXPECT_EQ(0u, d->incomplete);
    EXPECT_EQ(0u, d->valid);
    EXPECT_EQ(0u, d->surface);
    // Index fields are emptied to kNone and not to 0, because 0 is a valid position; counts and
    // flags go back to 0.
    EXPECT_EQ(kNone, d->datatype_index);
    EXPECT_EQ(kNone, d->chopper_index);
    EXPECT_EQ(kNone, d->postprocessing_regexlib);
    EXPECT_EQ(0u, d->preprocessing_regexlib_count);
    EXPECT_EQ(0u, d->normalization_regexlib_count);
    EXPECT_EQ(0u, d->vocabulary_count);
    EXPECT_EQ(0u, d->tokens.count);
    EXPECT_EQ(0, vqi_ptrarray_count(&d->default_categories));
    EXPECT_EQ(nullptr, d->comments);
    EXPECT_EQ(0u, refs(VQ_LIB_CHOPPER, "ch_a"));
    EXPECT_EQ(regex_refs, refs(VQ_LIB_REGEX, "rx_a"));
    EXPECT_EQ(vocab_refs, refs(VQ_LIB_VOCAB, "other_words"));
    // Readers answer with the emptied record; a second unload frees nothing.
    char owner[VQ_SHORT_TEXT_SIZE] = "unset";
    // The buffer starts as "unset", so the empty text below is what the getter wrote.
    EXPECT_EQ(0, vqi_defn_owner_get(e, f.type, index, 1, owner));
    EXPECT_STREQ("", owner);
    EXPECT_EQ(0, vqi_defn_unload(e, f.type, index));
    // A refused setter must not leave the session's write depth raised; after this many refusals
    // in a row it is back at 0.
    EXPECT_EQ(0u, e->write_depth);
  }
}

// ---------------------------------------------------------------------
// Surfaced definitions

TEST_F(EditKb, SurfacedPositionsSkipUnsurfacedDefinitions) {
  Session r;
  vq_session* h = reader(r);
  // EN: Proper (surfaced), Hidden (no), Broken (not valid), Newer, Incomplete
  // (not valid), Shared, Mixed Case, then L1's Root Case.
  uint32_t count = 0;
  ASSERT_EQ(0, vq_surfaced_case_defn_count_get(h, &count)) << errors(h);
  char name[VQ_SHORT_TEXT_SIZE];
  std::string all;
  // Surfaced positions run without gaps from 0 to count - 1, and the first one past the end is
  // refused below.
  for (uint32_t p = 0; p < count; p++) {
    ASSERT_EQ(0, vq_surfaced_case_defn_name_get(h, p, name)) << p;
    all += std::string(p ? "|" : "") + name;
  }
  EXPECT_EQ("Proper (Name)|Newer|Shared|Mixed Case|Root Case", all);
  EXPECT_EQ(VQ_E_RANGE, vq_surfaced_case_defn_name_get(h, count, name));
  uint32_t index = 0;
  ASSERT_EQ(0, vqi_defn_surfaced_index_get(h, kCase, 1, &index));
  // Surfaced position 1 is "Newer". In the full list "Proper (Name)" is 0, "Hidden" 1 and "Broken"
  // 2, so its definition index is 3.
  EXPECT_EQ(3u, index);
  // Every valid definition under the option.
  h->options |= VQ_OPT_ALL_SURFACED;
  ASSERT_EQ(0, vq_surfaced_case_defn_count_get(h, &count));
  // The five from before plus "Hidden". "Broken" and "Incomplete" stay out, because the option
  // lifts the surface flag and not the need to be valid.
  EXPECT_EQ(6u, count);
  // Taken back before the next counts and look-ups, which are meant to see the normal rules; with
  // the option on, "Hidden" would count as surfaced.
  h->options &= ~VQ_OPT_ALL_SURFACED;
  ASSERT_EQ(0, vq_surfaced_case_defn_count_get_by_locale(h, (uint32_t)kL1, &count));
  EXPECT_EQ(1u, count);
  // The nonsurfaced look-up finds what the run-time look-up refuses.
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_case_defn_index_get_by_name(h, "Hidden", &index));
  EXPECT_EQ(0, vq_nonsurfaced_case_defn_index_get_by_name(h, "Hidden", &index));
  EXPECT_EQ(1u, index);
  // The family is refused on an edit handle.
  Session s;
  vq_session* e = editor(s);
  EXPECT_EQ(VQ_E_EDIT_HANDLE, vq_surfaced_case_defn_count_get(e, &count));
}

TEST_F(EditKb, SurfacedCheckTracesInvalidDefinitions) {
  std::string trace = dir_.path() + "/trace.txt";
  {
    // Set before the session is opened and declared ahead of it, so it is also destroyed after it:
    // the variable holds for the session's whole life.
    EnvGuard file("TAMSEL_TRACE_FILE", trace.c_str());
    Session r;
    vq_session* h = reader(r);
    uint32_t count = 0;
    // The count checks the definitions for being valid, and that check writes the line looked for
    // below; nothing else in this scope asks for it.
    ASSERT_EQ(0, vq_surfaced_case_defn_count_get(h, &count));
  }
  // Read after the scope has closed the session, so the trace is complete.
  std::string text = read_file(trace);
  EXPECT_NE(std::string::npos, text.find("Defn Broken is not valid...")) << text.substr(0, 2000);
}

// ---------------------------------------------------------------------
// Save and load back

TEST_F(EditKb, SaveThenAFreshLoadGivesBackTheEdits) {
  Session s;
  vq_session* e = editor(s);
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_case_defn_add(e, "Fresh", &index));
  ASSERT_EQ(0, vqi_defn_datatype_index_set(e, kCase, index, 256));
  ASSERT_EQ(0, vq_case_defn_valid_set(e, index, 1));
  ASSERT_EQ(0, vq_case_defn_owner_set(e, index, "Someone"));
  ASSERT_EQ(0, vq_case_defn_surface_flag_set(e, index, 0));
  ASSERT_EQ(0, vq_case_defn_preprocessing_regexlib_name_set(e, index, "rx_a"));
  uint32_t parse = kNone;
  ASSERT_EQ(0, vq_parse_defn_copy(e, "Name", "Name Two", &parse));
  ASSERT_EQ(0, vq_parse_defn_normalization_regexlib_add(e, parse, "rx_b"));
  ASSERT_EQ(0, vq_parse_defn_vocabulary_add(e, parse, "other_words", 1));
  // Position 1 is "other_words", added just before; position 0 is the vocabulary that came with
  // the copy. The add must therefore come first.
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(e, parse, 1, 1, 70));
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(e, parse, 1, "GVN"));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_case_defn_save(e, index, &lock)) << errors(e);
  vq_lock_free(e, lock);
  lock = nullptr;
  ASSERT_EQ(0, vq_parse_defn_save(e, parse, &lock)) << errors(e);
  vq_lock_free(e, lock);

  // The first editor is still open with its edits in memory; the new session loads the locale from
  // the files and cannot see them there.
  Session s2;
  vq_session* f = editor(s2);
  vq_defn* d = named(f, kCase, "Fresh");
  ASSERT_NE(nullptr, d);
  EXPECT_STREQ("Someone", d->owner);
  EXPECT_EQ(0u, d->surface);
  EXPECT_EQ(1u, d->stored);
  char name[VQ_NAME_TEXT_SIZE];
  EXPECT_EQ(0, vq_case_defn_preprocessing_regexlib_name_get(f, find(f, kCase, "Fresh"), name));
  EXPECT_STREQ("rx_a", name);
  uint32_t p = find(f, kParse, "Name Two");
  ASSERT_NE(kNone, p);
  EXPECT_EQ(0, vq_parse_defn_normalization_regexlib_name_get(f, p, name));
  EXPECT_STREQ("rx_b", name);
  uint32_t count = 0, stop = 0, enabled = 0, threshold = 0;
  EXPECT_EQ(0, vq_parse_defn_vocabulary_count_get(f, p, &count));
  // One vocabulary taken over from "Name" and one added to the copy.
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_parse_defn_vocabulary_info_get_by_index(f, p, 1, name, &stop));
  EXPECT_STREQ("other_words", name);
  EXPECT_EQ(1u, stop);
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(f, p, 1, &enabled, &threshold));
  EXPECT_EQ(1u, enabled);
  EXPECT_EQ(70u, threshold);
  EXPECT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_get(f, p, 1, 0, name));
  EXPECT_STREQ("GVN", name);
  EXPECT_EQ(3u, defn(f, kParse, p)->tokens.count);
}

// Follows the values from their defaults through a valid set, a refused set and a removal. There
// is no setter for the on flag here: setting values turns it on and removing them turns it off.
TEST_F(EditKb, ParseDefinitionOptimisationValuesForward) {
  Session s;
  vq_session* e = editor(s);
  uint32_t p = find(e, kParse, "Name");
  uint32_t on = 9, levels = 0, limit = 0;
  ASSERT_EQ(0, vq_parse_defn_optimization_params_get(e, p, &on, &levels, &limit)) << errors(e);
  EXPECT_EQ(0u, on);
  // With nothing set the getter still gives usable numbers, 6 and 2800, so a caller must look at
  // the on flag to know whether they are in force.
  EXPECT_EQ(6u, levels);
  EXPECT_EQ(2800u, limit);
  ASSERT_EQ(0, vq_parse_defn_optimization_params_set(e, p, 8, 7000)) << errors(e);
  ASSERT_EQ(0, vq_parse_defn_optimization_params_get(e, p, &on, &levels, &limit));
  EXPECT_EQ(1u, on);
  EXPECT_EQ(8u, levels);
  EXPECT_EQ(7000u, limit);
  // 8 was accepted above and 4 is refused with the second value unchanged, so it is the first
  // value that fails its check.
  EXPECT_EQ(-802, vq_parse_defn_optimization_params_set(e, p, 4, 7000));
  ASSERT_EQ(0, vq_parse_defn_optimization_params_remove(e, p));
  ASSERT_EQ(0, vq_parse_defn_optimization_params_get(e, p, &on, &levels, &limit));
  EXPECT_EQ(0u, on);
  uint32_t imp = 0;
  // The result starts as 0, so the 1 checked below is written by the call.
  EXPECT_EQ(0, vq_guess_defn_implemented_for_locale(e, 12345, 99999, &imp));
  EXPECT_EQ(1u, imp);
}

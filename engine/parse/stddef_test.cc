// Tests of the standardization type part and token part: reading every
// setting from a definition file (defaults, own cases, trim, transformation
// lists, automatic uppercasing), the errors of a bad case or trim, writing
// and reading back, copying with reference counts, rebasing, comparing and
// the prerequisites.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_locale.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_stdzn.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

constexpr int32_t kL1 = 800000;
// Stands for no definition or library. Index variables start with it, so a lookup that writes
// nothing cannot pass for index 0, and case_name prints it as "-".
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kStd = VQ_DEFN_STANDARDIZATION;

// Each test gets a fresh root with two transformation libraries and one locale. h_ only installs
// the files, and the tests work on e_, the edit mode session that has the locale loaded. The text
// helpers turn records into strings, so one comparison covers all settings and a mismatch shows
// them.
class StdzDefn : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    // h_ has to be open before the first copy(), because install_scrambled works through it.
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
    // The libraries and the locale must be in place under the root before e_ loads the locale
    // further down.
    for (const char* lib : {"trans_a", "trans_b"})
      copy(std::string(lib) + ".xml", root_ + "/regexlib/" + lib + ".mrl");
    copy("l1.loc.xml", root_ + "/locale/l1.loc.mrl");
    // The variable is set until SetUp returns, which covers the edit mode start and the locale
    // load.
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(e_, VQ_ENCODING_UTF8));
    // A partial load is accepted because the locale holds definitions that are wrong on purpose,
    // such as "Bad Trim". Any other non-zero result stops the setup.
    int rc = vq_mrl_locale_load(e_, kL1, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc;
  }
  void copy(const std::string& file, const std::string& target) {
    std::string source = vqtest::testdata("stdzn/" + file);
    vqtest::install_scrambled(h_, source, target);
  }
  // A failed lookup is reported with the name but does not end the test. The caller then gets
  // kNone, unless the lookup wrote something else.
  uint32_t index_of(const char* name, uint32_t type = kStd) {
    uint32_t index = kNone;
    EXPECT_EQ(0, vqi_defn_index_get_by_name(e_, type, name, VQ_DEFN_FIND_ANY, &index)) << name;
    return index;
  }
  // Returns a pointer to the record held by the session, not a copy, so a change made through it
  // stays visible to later lookups in the same test.
  vq_defn* defn(const char* name) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(e_, kStd, index_of(name), &d)) << name;
    return d;
  }
  // An index that cannot be resolved becomes "?", so a bad reference shows up as a text
  // difference.
  std::string lib_name(uint32_t index) {
    vq_library_stub* stub = nullptr;
    if (vqi_library_get(e_, VQ_LIB_REGEX, index, &stub) != 0) return "?";
    return stub->name;
  }
  // "own/type/case defn/trim/upper/lib,lib" of a token.
  std::string token_text(const vq_defn_token& t) {
    // The uppercasing flag is read from the token itself, the rest from its standardization part.
    // Libraries keep their list order, so "trans_b,trans_a" and "trans_a,trans_b" count as
    // different.
    const vq_stdzn_token_part* p = vqi_stdzn_token_part(&t);
    if (!p) return "no part";
    std::string libs;
    for (uint32_t i = 0; i < p->trans_regexlib_count; i++)
      libs += (i ? "," : "") + lib_name(p->trans_regexlibs[i]);
    return std::to_string(p->own_case) + "/" + std::to_string(p->case_type) + "/" +
           case_name(p->case_defn_index) + "/" + std::to_string(p->trim) + "/" +
           std::to_string(t.automatic_uppercasing) + "/" + libs;
  }
  // "type:case defn, post type:post case defn" of a definition.
  std::string part_text(const vq_defn* d) {
    const vq_stdzn_defn_part_rec* p = vqi_stdzn_part(d);
    if (!p) return "no part";
    return std::to_string(p->case_type) + ":" + case_name(p->case_defn_index) + "," +
           std::to_string(p->post_case_type) + ":" + case_name(p->post_case_defn_index);
  }
  // Always resolves in e_, also when the index comes from a record of another session. "-" means
  // no case definition is set, "?" one that cannot be found.
  std::string case_name(uint32_t index) {
    if (index == kNone) return "-";
    vq_defn* c = nullptr;
    return vqi_defn_get(e_, VQ_DEFN_CASE, index, &c) == 0 ? c->name : "?";
  }
  // Writes the definition into a new locale document; the caller frees it.
  vq_xml* written(const char* name) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_create(e_, "Locale Settings", "7.0", &doc));
    EXPECT_EQ(0, vqi_defn_write(e_, kStd, kL1, index_of(name), doc));
    return doc;
  }

  // Members are destroyed in reverse order, so both sessions end before the directory that holds
  // their files.
  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
  Session e_;
};

TEST_F(StdzDefn, EverySettingIsRead) {
  vq_defn* d = defn("Full");
  EXPECT_EQ(1u, d->valid) << vqtest::error_texts(e_);
  // Case type 2 is "Lower" and 3 is "Proper", the words the same definition gives when written
  // out; 0 is "None".
  EXPECT_EQ("2:Upper Names,3:Lower Names", part_text(d));
  ASSERT_EQ(2u, d->tokens.count);
  // Own case None with its case definition; no "Automatic Uppercasing" and
  // an effective case None: uppercasing off.
  EXPECT_EQ("1/0/Lower Names/0/0/trans_b,trans_a", token_text(d->tokens.items[0]));
  // "upper" is no own case; the case definition is read all the same.
  EXPECT_EQ("0/0/Upper Names/1/1/", token_text(d->tokens.items[1]));
  // Both start at 9, a value no expected result has, so a call that leaves them untouched fails
  // the checks.
  uint32_t type = 9, cd = 9;
  vqi_stdzn_token_case_get(d, &d->tokens.items[1], &type, &cd);
  EXPECT_EQ(2u, type);  // the definition's
  EXPECT_EQ("Upper Names", case_name(cd));
  // The first token has own_case 1, so its None wins over the definition's type 2.
  vqi_stdzn_token_case_get(d, &d->tokens.items[0], &type, &cd);
  EXPECT_EQ(0u, type);
  EXPECT_EQ("Lower Names", case_name(cd));
}

TEST_F(StdzDefn, DefaultsWhenCaseIsAbsent) {
  vq_defn* d = defn("Defaults");
  EXPECT_EQ(1u, d->valid);
  // Without "Case" the "Rirevivozo" is not read, nor without
  // "Postprocessing Case" its post-processing counterpart.
  EXPECT_EQ("1:-,0:-", part_text(d));
  ASSERT_EQ(1u, d->tokens.count);
  EXPECT_EQ("0/0/-/1/1/", token_text(d->tokens.items[0]));
  // With the definition's case None a token without the property loses
  // its automatic uppercasing.
  vq_defn* n = defn("No Case");
  // An explicit None is stored as 0, while an absent "Case" gave 1 above. That difference alone
  // turns the token's uppercasing from 1 to 0.
  EXPECT_EQ("0:-,0:-", part_text(n));
  EXPECT_EQ("0/0/-/1/0/", token_text(n->tokens.items[0]));
}

TEST_F(StdzDefn, BadSettingsLeaveTheDefinitionLoadedNotValid) {
  // The messages date from the locale load in SetUp, so they are collected once, before the loop
  // makes further calls.
  std::string errors = vqtest::error_texts(e_);
  struct Case {
    const char* defn;
    const char* message;
    const char* part;
  };
  // The message is a fragment to search for, and null skips that check. In the last two entries
  // the mistake sits in a token, yet the whole definition loses its valid flag.
  const Case cases[] = {
      {"Bad Case Type", "The case type \"Shouting\" of the Standardization definition \"Bad Case "
                        "Type\"",
       "1:-,0:-"},
      {"Bad Case Defn", "The case definition \"Nobody\" named by the Standardization definition "
                        "\"Bad Case Defn\" does not exist.",
       "1:-,0:-"},
      {"Bad Token Case", "The case definition \"Nobody Either\" of the token \"GIVEN NAME\" of "
                         "the Standardization definition \"Bad Token Case\"",
       "1:-,0:-"},
      {"Bad Trim", nullptr, "1:-,0:-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defn);
    vq_defn* d = defn(c.defn);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0u, d->valid);
    // Only this bit is tested, so other information bits may be set beside it.
    EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, d->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);
    // A rejected setting leaves its default: the unknown type "Shouting" ends as 1, and the
    // unknown name "Nobody" leaves no case definition.
    EXPECT_EQ(c.part, part_text(d));
    if (c.message) {
      EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    }
  }
}

// Calls the part reader directly on a hand-made element, which shows its return code; the tests on
// loaded definitions see only the resulting record.
TEST_F(StdzDefn, PartReadReturnsNotesForABadCaseDefinition) {
  vq_xml* element = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e_, "Ridozoreziz", "7.0", &element));
  ASSERT_EQ(0, vqi_xml_addprop(e_, element, "Case", "Proper"));
  ASSERT_EQ(0, vqi_xml_addprop(e_, element, "Rirevivozo", "Nobody"));
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(e_, kStd, &d));
  d.locale_code = kL1;
  // Set by hand so that the reader's clearing of it can be seen.
  d.valid = 1;
  EXPECT_EQ(VQ_W_NOTES, vqi_stdzn_defn_part_read(e_, element, &d));
  EXPECT_EQ(0u, d.valid);
  // Type 3 survives although the case definition was not found: the two settings are read
  // independently.
  EXPECT_EQ("3:-,0:-", part_text(&d));
  // "Proper..." is matched on its first six characters.
  ASSERT_EQ(0, vqi_xml_setprop(e_, element, "Case", "Propercase"));
  ASSERT_EQ(0, vqi_xml_setprop(e_, element, "Rirevivozo", "Upper Names"));
  // The same record is read again, so the flag cleared by the first read has to be restored.
  d.valid = 1;
  EXPECT_EQ(0, vqi_stdzn_defn_part_read(e_, element, &d));
  EXPECT_EQ("3:Upper Names,0:-", part_text(&d));
  vqi_defn_record_free(e_, &d, 0);
  vqx_xml_free(e_, element);
}

TEST_F(StdzDefn, PartReadNamesATokenizerThatIsNotValid) {
  uint32_t parse = kNone;
  ASSERT_EQ(0, vq_parse_defn_add(e_, "Half Built", 0, &parse)) << vqtest::error_texts(e_);
  vq_defn* tokenizer = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_PARSE, parse, &tokenizer));
  // Forces the state under test directly in the session's record, which the reader then reaches
  // through tokenize_defn_index.
  tokenizer->valid = 0;
  vq_xml* element = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e_, "Ridozoreziz", "7.0", &element));
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(e_, kStd, &d));
  d.locale_code = kL1;
  d.valid = 1;
  // The message quotes this name, so it must be filled in before the read.
  strcpy(d.name, "Uses It");
  d.tokenize_defn_index = parse;
  d.uses_extraction_defn = 0;
  // Unlike an unknown case definition, which returns VQ_W_NOTES, this returns 0. The cleared flag,
  // the information bit and the message are the only signs.
  EXPECT_EQ(0, vqi_stdzn_defn_part_read(e_, element, &d));
  EXPECT_EQ(0u, d.valid);
  EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, d.valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);
  std::string errors = vqtest::error_texts(e_);
  EXPECT_NE(std::string::npos,
            errors.find("The parse definition \"Half Built\" that the definition \"Uses It\" "
                        "(Standardization) tokenizes with is not valid."))
      << errors;
  // Makes sure the problem is reported with the specific wording above and not also with this
  // other one.
  EXPECT_EQ(std::string::npos, errors.find("cannot be used")) << errors;
  vqi_defn_record_free(e_, &d, 0);
  vqx_xml_free(e_, element);
}

TEST_F(StdzDefn, WrittenAndReadBackKeepsEverything) {
  vq_xml* doc = written("Full");
  ASSERT_EQ(1, doc->include_count);
  // This pointer and the token pointers below lead into doc, so they are valid only until doc is
  // freed at the end, and are not freed on their own.
  vq_xml* element = doc->includes[0].doc;
  EXPECT_STREQ("Lower", vqi_xml_getprop(e_, element, "Case"));
  EXPECT_STREQ("Upper Names", vqi_xml_getprop(e_, element, "Rirevivozo"));
  EXPECT_STREQ("Proper", vqi_xml_getprop(e_, element, "Postprocessing Case"));
  EXPECT_STREQ("Lower Names", vqi_xml_getprop(e_, element, "Postprocessing Rirevivozo"));
  // The post-processing settings travel in their own "Properties" document.
  const vq_xml* properties = vqi_xml_ref_doc_get(element, "Properties");
  ASSERT_NE(nullptr, properties);
  EXPECT_STREQ("9.0", properties->version);
  EXPECT_STREQ("Proper", vqi_xml_getprop(e_, properties, "Postprocessing Case"));
  EXPECT_STREQ("Lower Names", vqi_xml_getprop(e_, properties, "Postprocessing Rirevivozo"));
  // The tokens' own documents.
  std::vector<vq_xml*> tokens;
  // The definition's includes mix several document types, "Properties" among them, so tokens are
  // picked by file type; entries without a document are skipped.
  for (int32_t i = 0; i < element->include_count; i++)
    if (element->includes[i].doc && strcmp(element->includes[i].doc->file_type, "Token") == 0)
      tokens.push_back(element->includes[i].doc);
  ASSERT_EQ(2u, tokens.size());
  EXPECT_STREQ("None", vqi_xml_getprop(e_, tokens[0], "Case"));
  EXPECT_STREQ("No", vqi_xml_getprop(e_, tokens[0], "Trim"));
  EXPECT_TRUE(vqi_xml_prop_exists(tokens[0], "Use Separator"));
  EXPECT_TRUE(vqi_xml_prop_exists(tokens[0], "Separator"));
  EXPECT_STREQ("", vqi_xml_getprop(e_, tokens[1], "Case"));
  EXPECT_STREQ("", vqi_xml_getprop(e_, tokens[1], "Rirevivozo"));  // no own case: dropped
  const vq_xml* list = vqi_xml_ref_doc_get(tokens[1], "Transformation Regexlibs");
  ASSERT_NE(nullptr, list);  // written empty
  EXPECT_STREQ("9.0", list->version);

  // Read back as a new definition.
  vqi_xml_setprop(e_, element, "Name", "Full Again");
  // The load changes the session's knowledge base, so it runs under the write lock, which is given
  // back before the lookups that follow.
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(e_, e_.get()->mrl));
  int note = 0;
  EXPECT_EQ(0, vqi_defn_props_load(e_, kStd, element, kL1, kNone, &note));
  vqi_mrl_write_lock_release(e_, e_.get()->mrl);
  EXPECT_EQ(0, note) << vqtest::error_texts(e_);
  vq_defn* again = defn("Full Again");
  vq_defn* full = defn("Full");
  EXPECT_EQ(1u, again->valid);
  EXPECT_EQ(part_text(full), part_text(again));
  ASSERT_EQ(2u, again->tokens.count);
  EXPECT_EQ(token_text(full->tokens.items[0]), token_text(again->tokens.items[0]));
  // Differs from the original "0/0/Upper Names/1/1/", since writing dropped the case definition of
  // a token without its own case. Hence a literal and not a comparison with "Full".
  EXPECT_EQ("0/0/-/1/1/", token_text(again->tokens.items[1]));
  vqx_xml_free(e_, doc);
}

TEST_F(StdzDefn, CopiesCountTransformationReferences) {
  vq_defn* full = defn("Full");
  const vq_stdzn_token_part* p = vqi_stdzn_token_part(&full->tokens.items[0]);
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_library_get(e_, VQ_LIB_REGEX, p->trans_regexlibs[0], &stub));
  // Taken before the copy, because the count already includes the references of the loaded
  // definitions.
  uint32_t before = stub->ref_count;
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_stdzn_defn_copy(e_, "Full", "Full Copy", &index));
  // "Full" uses trans_b in one token, so its copy adds exactly one reference.
  EXPECT_EQ(before + 1, stub->ref_count);
  vq_defn* copy = defn("Full Copy");
  EXPECT_EQ(part_text(defn("Full")), part_text(copy));
  EXPECT_EQ(token_text(defn("Full")->tokens.items[0]), token_text(copy->tokens.items[0]));

  // A copy made without references counts nothing and gives nothing back.
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(e_, kStd, &t));
  // Releases what the init set up before the copy overwrites the token.
  ASSERT_EQ(0, vqi_defn_token_free(e_, &t, 0));
  ASSERT_EQ(0, vqi_defn_token_copy(e_, &t, &defn("Full")->tokens.items[0], 1));
  EXPECT_EQ(before + 1, stub->ref_count);
  // Must get the same last argument as the copy. A free that gave back a reference never counted
  // would drop the total to before.
  ASSERT_EQ(0, vqi_defn_token_free(e_, &t, 1));
  EXPECT_EQ(before + 1, stub->ref_count);
}

TEST_F(StdzDefn, RebaseMovesEveryCaseReference) {
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(e_, kStd, &d));
  vq_stdzn_defn_part_rec* p = vqi_stdzn_part(&d);
  p->case_defn_index = 0x102;
  p->post_case_defn_index = 0x001;
  vq_defn_token tokens[2];
  // The array is a plain local, so it is cleared before each token is initialised.
  memset(tokens, 0, sizeof tokens);
  for (auto& t : tokens) ASSERT_EQ(0, vqi_defn_token_init(e_, kStd, &t));
  vqi_stdzn_token_part(&tokens[0])->case_defn_index = 0x003;
  d.tokens.items = tokens;
  d.tokens.count = 2;
  EXPECT_EQ(0, vqi_defn_refs_rebase(e_, &d, 0x0FF));  // no parent steps: nothing moves
  EXPECT_EQ(0x102u, p->case_defn_index);
  // The low byte of the base is ignored and the rest is added: 0x201 contributes 0x200, so 0x102
  // becomes 0x302 and 0x001 becomes 0x201. In 0x0FF nothing is left to add.
  EXPECT_EQ(0, vqi_defn_refs_rebase(e_, &d, 0x201));
  EXPECT_EQ(0x302u, p->case_defn_index);
  EXPECT_EQ(0x201u, p->post_case_defn_index);
  EXPECT_EQ(0x203u, vqi_stdzn_token_part(&tokens[0])->case_defn_index);
  // The mark for no definition must stay as it is. Adding 0x200 to it would wrap around to 0x1FF,
  // which looks like a real index.
  EXPECT_EQ(kNone, vqi_stdzn_token_part(&tokens[1])->case_defn_index);
  for (auto& t : tokens) vqi_defn_token_free(e_, &t, 0);
  // The tokens live on the stack, so they are detached before the record is freed.
  d.tokens.items = nullptr;
  d.tokens.count = 0;
  vqi_defn_record_free(e_, &d, 0);
}

TEST_F(StdzDefn, ComparedBetweenTwoKnowledgeBases) {
  Session other;
  {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(other.out(), root_.c_str()));
  }
  int rc = vq_mrl_locale_load(other, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED);
  vq_defn* a = defn("Full");
  vq_defn* b = nullptr;
  uint32_t bi = kNone;
  ASSERT_EQ(0, vqi_defn_index_get_by_name(other, kStd, "Full", VQ_DEFN_FIND_ANY, &bi));
  ASSERT_EQ(0, vqi_defn_get(other, kStd, bi, &b));
  uint32_t level = 0;
  EXPECT_EQ(0, vqi_stdzn_defn_part_compare(e_, other, a, b, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  EXPECT_EQ(0, vqi_stdzn_defn_token_compare(e_, other, &a->tokens.items[0], &b->tokens.items[0],
                                            nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Changes only the record loaded in the second session; "Full" has 3 here. The value is put back
  // afterwards, so each comparison sees a single difference.
  vqi_stdzn_part(b)->post_case_type = 1;
  EXPECT_EQ(0, vqi_stdzn_defn_part_compare(e_, other, a, b, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  vqi_stdzn_part(b)->post_case_type = 3;
  // Still holds 1 from the previous difference and would hide a comparison that reports nothing.
  level = 0;
  vqi_stdzn_token_part(&b->tokens.items[0])->trim = 1;
  EXPECT_EQ(0, vqi_stdzn_defn_token_compare(e_, other, &a->tokens.items[0], &b->tokens.items[0],
                                            nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  vqi_stdzn_token_part(&b->tokens.items[0])->trim = 0;
  // Starts at 1, so the check must actually write 0 to pass.
  uint32_t found = 1;
  EXPECT_EQ(0, vqi_stdzn_defn_token_refs_check(e_, other, &a->tokens.items[0], nullptr, 0, &found));
  EXPECT_EQ(0u, found);
}

TEST_F(StdzDefn, PrerequisitesInOrder) {
  vq_zmei_item** items = nullptr;
  uint32_t count = 0;
  // The array and its items come from the call and go back through the matching free, with the
  // same count.
  ASSERT_EQ(0, vqi_stdzn_defn_zmei_prereqs_get(e_, index_of("Full"), &items, &count));
  std::string got;
  for (uint32_t i = 0; i < count; i++)
    got += (i ? "|" : "") + std::to_string(items[i]->kind) + ":" + items[i]->name + ":" +
           std::to_string(items[i]->flags);
  // Order matters and repeats are kept: "Lower Names" comes twice, being both the post-processing
  // case definition and that of the first token. "Upper Names" comes once, although the second
  // token, which has no own case, names it too.
  EXPECT_EQ(
      "6:Name:0|7:Upper Names:0|3:trans_b:1|3:trans_a:1|7:Lower Names:0|7:Lower Names:0", got);
  EXPECT_EQ(0, vqi_stdzn_defn_zmei_prereqs_free(e_, items, count));
  // A null list is accepted even with a count of 4, so the count must not be used to walk it.
  EXPECT_EQ(0, vqi_stdzn_defn_zmei_prereqs_free(e_, nullptr, 4));
}

TEST_F(StdzDefn, CopiedIntoAnotherKnowledgeBase) {
  // The second root gets its own libraries and locale, so everything "Full" refers to exists there
  // by name as well.
  std::string other_root = vqtest::make_root(dir_, "kb2");
  for (const char* lib : {"trans_a", "trans_b"})
    copy(std::string(lib) + ".xml", other_root + "/regexlib/" + lib + ".mrl");
  copy("l1.loc.xml", other_root + "/locale/l1.loc.mrl");
  Session dst;
  {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(dst.out(), other_root.c_str()));
  }
  int rc = vq_mrl_locale_load(dst, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED);
  uint32_t copied = kNone;
  // The destination session comes first, the source second; the index belongs to the source, while
  // copied is an index in the destination.
  ASSERT_EQ(0, vqi_stdzn_defn_zmei_copy(dst, e_, index_of("Full"), "Brought Over", nullptr, 0,
                                        &copied));
  ASSERT_NE(kNone, copied);
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(dst, kStd, copied, &d));
  EXPECT_STREQ("Brought Over", d->name);
  // Both helpers resolve indexes in e_, so the texts agree only if the indexes in dst name the
  // same entries there. Both knowledge bases are built from the same files.
  EXPECT_EQ(part_text(defn("Full")), part_text(d));
  EXPECT_EQ(token_text(defn("Full")->tokens.items[0]), token_text(d->tokens.items[0]));
}

}  // namespace

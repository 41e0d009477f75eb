// Tests of pattern analysis: definitions read from a locale (with and
// without their regex library), the analysis by name, by index and with the
// info object, definitions made and edited through the family's calls,
// writing, prerequisites, and copying and comparing between two knowledge
// bases.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_locale.h"
#include "vqi_library.h"
#include "vqi_stdzn.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

// The prerequisites test spells this locale code out in its expected strings ("6:Code:800000:0"),
// so a change here has to be made there too.
constexpr int32_t kL1 = 800000;
// All bits set means "no index". index_of starts from it, so a lookup that writes nothing hands it
// back instead of index 0, which could be a real definition.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// gtest builds a new fixture for each test, so each has its own directory, knowledge base and
// run-time session. SetUp installs the documents but loads nothing: a test calls load itself, on
// h_ or on an edit session opened over the same root. Members are destroyed in reverse order, so
// h_ goes before the directory it was opened on.
class PatternKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    // An empty file is enough here; only its path is used, as the second argument of vq_init2.
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
    // Has to come after vq_init2, because the scrambling copy works through h_.
    install(root_);
  }
  // Writes the plain documents of testdata/patrn/ scrambled into root.
  void install(const std::string& root) {
    copy("char_pattern.xml", root + "/regexlib/char_pattern.mrl");
    copy("l1.loc.xml", root + "/locale/l1.loc.mrl");
  }
  void copy(const std::string& file, const std::string& target) {
    std::string source = vqtest::testdata("patrn/" + file);
    vqtest::install_scrambled(h_, source, target);
  }
  // Opens s for editing on the given root and returns its raw handle. The handle still belongs to
  // s, so s must outlive every use of it. The checks are EXPECT because gtest's ASSERT macros only
  // work in functions returning void.
  vq_session* edit(Session& s, const std::string& root) {
    // Lives until the function returns, so the variable is in place while vq_init_edit_mode runs.
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), root.c_str()));
    EXPECT_EQ(0, vq_session_encoding_set(s.get(), VQ_ENCODING_UTF8));
    return s.get();
  }
  static void load(vq_session* h) {
    int rc = vq_mrl_locale_load(h, kL1, VQ_LOCALE_LOAD_ALL);
    // The locale holds "No Library", which loads as not valid, so a partly loaded result is
    // accepted as well as 0. A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc;
  }
  static uint32_t index_of(vq_session* h, const char* name) {
    uint32_t index = kNone;
    // The non-surfaced lookup is used so that one helper also finds definitions that are not
    // valid, such as "No Library", which the tests need by index.
    EXPECT_EQ(0, vq_nonsurfaced_patrn_defn_index_get_by_name(h, name, &index)) << name;
    return index;
  }
  // "rc:pattern" of an analysis by index.
  static std::string analyse(vq_session* h, uint32_t index, const char* data,
                             vq_patrn_info* info = nullptr) {
    // The start text shows whether the call wrote its output. A refused analysis is expected as
    // "-704:", not "-704:unset", so the text must be emptied on failure too.
    char pattern[VQ_SHORT_TEXT_SIZE] = "unset";
    int rc = vq_pattern_analyze_by_index_with_info(h, index, data, pattern, info);
    return std::to_string(rc) + ":" + pattern;
  }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
};

TEST_F(PatternKb, ValuesAnalyseToTheirPattern) {
  load(h_);
  uint32_t index = index_of(h_, "Char Pattern");
  vq_patrn_info* info = nullptr;
  ASSERT_EQ(0, vq_patrn_info_init(h_, &info));
  // Starts at a value the flag never takes here, so the 0 expected below has to come from the
  // getter.
  uint32_t matched = 7;
  ASSERT_EQ(0, vq_patrn_info_matched_get(h_, info, &matched));
  EXPECT_EQ(0u, matched);
  struct Case {
    const char* data;
    const char* expected;
    uint32_t matched;
  };
  // Upper-case letters become A, lower-case a, digits 9, and the rest stays: "Ab-12" gives A, a,
  // -, 9, 9. In the last case the two-byte letters pass unchanged and only the t turns into a. Its
  // expected literal is split before that a because a hex escape takes every hex digit that
  // follows, and "\x89a" would be read as one number.
  const Case cases[] = {
      {"Ab-12", "0:Aa-99", 1},
      {"J. Smith 42", "0:A. Aaaaa 99", 1},
      {"--/ ", "0:--/ ", 0},  // no rule matches: the value is its own pattern
      {"", "0:", 0},
      {"\xC3\x89t\xC3\xA9", "0:\xC3\x89" "a\xC3\xA9", 1},  // only ASCII classes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // One info object serves all the cases, so each analysis must set the flag anew: "--/ "
    // expects 0 right after "J. Smith 42" left it at 1.
    EXPECT_EQ(c.expected, analyse(h_, index, c.data, info));
    ASSERT_EQ(0, vq_patrn_info_matched_get(h_, info, &matched));
    EXPECT_EQ(c.matched, matched);
  }
  // No info object: the same analysis.
  EXPECT_EQ("0:Aa-99", analyse(h_, index, "Ab-12"));
  char pattern[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_pattern_analyze(h_, "Char Pattern", "x1", pattern));
  EXPECT_STREQ("a9", pattern);
  EXPECT_EQ(0, vq_patrn_info_free(h_, info));
  EXPECT_EQ(0, vq_patrn_info_free(h_, nullptr));
}

TEST_F(PatternKb, LookupsByNameAndIndex) {
  load(h_);
  char pattern[VQ_SHORT_TEXT_SIZE] = "unset";
  // Not surfaced: refused by the plain call, analysed by the other.
  EXPECT_EQ(VQ_E_NOT_SURFACED, vq_pattern_analyze(h_, "Hidden Pattern", "Ab", pattern));
  // The refusal also empties the caller's buffer, which still held "unset" before the call.
  EXPECT_STREQ("", pattern);
  EXPECT_EQ(0, vq_pattern_analyze_nonsurfaced(h_, "Hidden Pattern", "Ab", pattern));
  EXPECT_STREQ("Aa", pattern);
  EXPECT_EQ(VQ_E_NO_NAME, vq_pattern_analyze(h_, "No Such Definition", "Ab", pattern));
  EXPECT_EQ("There is no definition named \"No Such Definition\".",
            vqtest::last_error(h_).text);
  EXPECT_EQ(VQ_E_ARG, vq_pattern_analyze(h_, nullptr, "Ab", pattern));
  EXPECT_EQ(VQ_E_ARG, vq_pattern_analyze_by_index(h_, 0, nullptr, pattern));
  // Index 99 lies past the definitions of the test locale; the two calls before it fail on their
  // null argument instead.
  EXPECT_EQ(VQ_E_RANGE, vq_pattern_analyze_by_index(h_, 99, "Ab", pattern));
}

TEST_F(PatternKb, DefinitionWithoutLibraryIsLoadedNotValid) {
  load(h_);
  uint32_t index = index_of(h_, "No Library");
  // Starts at 1 so that the 0 has to be written by the getter.
  uint32_t valid = 1;
  ASSERT_EQ(0, vq_patrn_defn_valid_get(h_, index, &valid));
  EXPECT_EQ(0u, valid);
  uint32_t info = 0;
  ASSERT_EQ(0, vq_patrn_defn_valid_flag_info_get(h_, index, &info));
  // Only the load-note bit is tested, so other bits in the flag info do not matter.
  EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, info & VQ_DEFN_INFO_LOAD_NOTE);
  EXPECT_EQ("-704:", analyse(h_, index, "Ab-12"));
  char name[VQ_NAME_TEXT_SIZE] = "unset";
  // A missing library is no error for the getter: it returns 0 and empties the name.
  EXPECT_EQ(0, vq_patrn_defn_regexlib_name_get(h_, index, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, vq_patrn_defn_regexlib_name_get(h_, index_of(h_, "Char Pattern"), name));
  EXPECT_STREQ("char_pattern", name);
}

// In a four-byte session encoding the texts these calls empty end in four
// zero bytes: the library name of a definition without one, and the
// pattern of a definition that is not valid or not there.
TEST_F(PatternKb, EmptiedTextsEndInAWideTerminator) {
  load(h_);
  // Looked up before the encoding changes, because index_of passes its name as one-byte text,
  // which a four-byte session would misread.
  uint32_t index = index_of(h_, "No Library");
  ASSERT_EQ(0, vq_session_encoding_set(h_, 17));  // UCS-4 little endian
  // Puts three zero bytes after each ASCII character and a four-byte terminator at the end: "Ab"
  // becomes 41 00 00 00 42 00 00 00 00 00 00 00.
  auto ucs4 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + std::string(3, '\0');
    return out + std::string(4, '\0');
  };
  auto ends = [](const char* text) { return memcmp(text, "\0\0\0\0", 4) == 0; };
  char text[VQ_NAME_TEXT_SIZE];
  // The filler is non-zero so that all four zero bytes must come from the call. A one-byte
  // terminator would leave 0x7F in bytes 1 to 3 and fail the check. The buffer is refilled before
  // each call for the same reason.
  memset(text, 0x7F, sizeof text);
  EXPECT_EQ(0, vq_patrn_defn_regexlib_name_get(h_, index, text));
  EXPECT_TRUE(ends(text));
  memset(text, 0x7F, sizeof text);
  EXPECT_EQ(-704, vq_pattern_analyze_by_index(h_, index, ucs4("Ab").c_str(), text));
  EXPECT_TRUE(ends(text));
  memset(text, 0x7F, sizeof text);
  EXPECT_EQ(VQ_E_NO_NAME,
            vq_pattern_analyze(h_, ucs4("Nothing").c_str(), ucs4("Ab").c_str(), text));
  EXPECT_TRUE(ends(text));
  memset(text, 0x7F, sizeof text);
  EXPECT_EQ(VQ_E_RANGE, vq_patrn_defn_name_get_by_index_ex(h_, 99, text));
  EXPECT_TRUE(ends(text));
}

TEST_F(PatternKb, NoLibraryMessageWhenRead) {
  Session e;
  vq_session* h = edit(e, root_);
  load(h);
  EXPECT_NE(std::string::npos,
            vqtest::error_texts(h).find("The pattern analysis definition \"No Library\" names no "
                                        "regex library."))
      << vqtest::error_texts(h);
}

TEST_F(PatternKb, AddedDefinitionNeedsValidSetThenALibrary) {
  Session e;
  vq_session* h = edit(e, root_);
  load(h);
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_patrn_defn_add(h, "Fresh", &index));
  // A definition just added is not valid, so it is refused like one that was loaded without its
  // library.
  EXPECT_EQ("-704:", analyse(h, index, "Ab-12"));
  ASSERT_EQ(0, vq_patrn_defn_valid_set(h, index, 1));
  EXPECT_EQ("0:", analyse(h, index, "Ab-12"));  // no library: empty pattern
  // An info object keeps its flag when there is no library.
  vq_patrn_info* info = nullptr;
  ASSERT_EQ(0, vq_patrn_info_init(h, &info));
  // Sets the flag to 1 first. The next analysis has no library and returns without touching it, so
  // 1 is still read below; a reset would show as 0.
  EXPECT_EQ("0:Aa-99", analyse(h, index_of(h, "Char Pattern"), "Ab-12", info));
  EXPECT_EQ("0:", analyse(h, index, "Ab-12", info));
  uint32_t matched = 0;
  ASSERT_EQ(0, vq_patrn_info_matched_get(h, info, &matched));
  EXPECT_EQ(1u, matched);
  vq_patrn_info_free(h, info);

  // Validity was set earlier and stays, so naming the library is all that is needed for real
  // patterns.
  ASSERT_EQ(0, vq_patrn_defn_regexlib_name_set(h, index, "char_pattern"));
  EXPECT_EQ("0:Aa-99", analyse(h, index, "Ab-12"));
  char name[VQ_NAME_TEXT_SIZE] = "";
  ASSERT_EQ(0, vq_patrn_defn_regexlib_name_get(h, index, name));
  EXPECT_STREQ("char_pattern", name);
  // Editing needs an edit handle.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_patrn_defn_regexlib_name_set(h_, 0, "char_pattern"));
}

// The settings every definition family shares: set on an edit handle, read
// back, and written with the definition; the setters refuse a run-time
// handle.
TEST_F(PatternKb, CommonSettingsOfADefinition) {
  Session e;
  vq_session* h = edit(e, root_);
  load(h);
  uint32_t index = index_of(h, "Char Pattern");
  uint32_t value = 9, deprecated = 9, datatype = 9;
  char replacement[VQ_NAME_TEXT_SIZE] = "unset";
  vq_defn* record = nullptr;
  // Fetches the stored record itself, so the getter can be compared with the field and the
  // editable flag set directly.
  ASSERT_EQ(0, vqi_defn_get(h, VQ_DEFN_PATTERN, index, &record));
  EXPECT_EQ(0, vq_patrn_defn_datatype_index_get(h, index, &datatype));
  EXPECT_EQ(record->datatype_index, datatype);
  ASSERT_EQ(0, vq_patrn_defn_datatype_index_set(h, index, 256));
  EXPECT_EQ(0, vq_patrn_defn_datatype_index_get(h, index, &value));
  EXPECT_EQ(256u, value);
  // Puts the original data type back, so the definition written further down does not carry the
  // trial value 256.
  ASSERT_EQ(0, vq_patrn_defn_datatype_index_set(h, index, datatype));
  ASSERT_EQ(0, vq_patrn_defn_deprecated_info_set(h, index, 1, "Newer Pattern"));
  EXPECT_EQ(0, vq_patrn_defn_deprecated_info_get(h, index, &deprecated, replacement));
  EXPECT_EQ(1u, deprecated);
  EXPECT_STREQ("Newer Pattern", replacement);
  ASSERT_EQ(0, vq_patrn_defn_incomplete_set(h, index, 1));
  EXPECT_EQ(0, vq_patrn_defn_incomplete_get(h, index, &value));
  EXPECT_EQ(1u, value);
  record->editable = 1;
  EXPECT_EQ(0, vq_patrn_defn_editable_flag_get(h, index, &value));
  EXPECT_EQ(1u, value);
  vq_xml* comments = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h, "Comments", "7.0", &comments));
  vq_xml* text = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h, "Text", "7.0", &text));
  ASSERT_EQ(0, vqi_xml_addref(h, comments, "Text", VQ_XML_REF_EMBEDDED, text));
  ASSERT_EQ(0, vq_patrn_defn_comments_set(h, index, comments));  // now the definition's
  vq_xml* back = nullptr;
  EXPECT_EQ(0, vq_patrn_defn_comments_get(h, index, &back));
  // The getter hands out the definition's own document, not a copy, so the test frees neither
  // pointer.
  EXPECT_EQ(comments, back);

  // The written definition carries them.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_patrn_defn_write(h, doc, index));
  ASSERT_EQ(1, doc->include_count);
  EXPECT_STREQ("Newer Pattern", vqi_xml_getprop(h, doc->includes[0].doc, "Deprecated Replacement"));
  vqx_xml_free(h, doc);

  // A run-time handle reads but does not change them.
  load(h_);
  // Looked up again because h_ has its own definitions, and an index from the edit session need
  // not fit them.
  uint32_t here = index_of(h_, "Char Pattern");
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_patrn_defn_datatype_index_set(h_, here, 1));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_patrn_defn_deprecated_info_set(h_, here, 0, ""));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_patrn_defn_incomplete_set(h_, here, 0));
  // These comments already belong to the edit session's definition; taking them here as well would
  // give one document two owners.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_patrn_defn_comments_set(h_, here, comments));
  EXPECT_EQ(0, vq_patrn_defn_incomplete_get(h_, here, &value));
  // The edit session set this flag to 1, but only in its own memory; h_ read its definition from
  // the file.
  EXPECT_EQ(0u, value);
  EXPECT_EQ(VQ_E_ARG, vq_patrn_defn_deprecated_info_get(h_, here, &deprecated, nullptr));
}

TEST_F(PatternKb, WrittenDefinitionNamesItsLibrary) {
  Session e;
  vq_session* h = edit(e, root_);
  load(h);
  for (const char* defn : {"Char Pattern", "No Library"}) {
    SCOPED_TRACE(defn);
    vq_xml* doc = nullptr;
    // A new document for each definition, so an include count of 1 means that the write added
    // exactly one element.
    ASSERT_EQ(0, vqi_xml_create(h, "Locale Settings", "7.0", &doc));
    ASSERT_EQ(0, vq_patrn_defn_write(h, doc, index_of(h, defn)));
    ASSERT_EQ(1, doc->include_count);
    const vq_xml* element = doc->includes[0].doc;
    ASSERT_NE(nullptr, element);
    EXPECT_STREQ("Pattern Analysis Def", element->file_type);
    EXPECT_STREQ(strcmp(defn, "Char Pattern") == 0 ? "char_pattern" : "",
                 vqi_xml_getprop(h, element, "Regexlib"));
    vqx_xml_free(h, doc);
  }
}

TEST_F(PatternKb, PrerequisitesAreDataTypeThenLibrary) {
  load(h_);
  struct Case {
    const char* defn;
    std::string items;
  };
  // Each item reads kind:name:locale:flags, joined by "|" in the order returned, so the strings
  // also fix that the data type precedes the library. Without a library only the data type is
  // left.
  const Case cases[] = {
      {"Char Pattern", "6:Code:800000:0|3:char_pattern:800000:1"},
      {"No Library", "6:Code:800000:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defn);
    vq_zmei_item** items = nullptr;
    uint32_t count = 99;
    ASSERT_EQ(0, vq_patrn_defn_zmei_prereqs_get(h_, index_of(h_, c.defn), &items, &count));
    std::string got;
    for (uint32_t i = 0; i < count; i++) {
      if (i) got += "|";
      got += std::to_string(items[i]->kind) + ":" + items[i]->name + ":" +
             std::to_string(items[i]->locale_code) + ":" + std::to_string(items[i]->flags);
      EXPECT_STREQ("", items[i]->new_name);
    }
    EXPECT_EQ(c.items, got);
    EXPECT_EQ(0, vq_patrn_defn_zmei_prereqs_free(h_, items, count));
  }
  // A null list is accepted even with a count of 3, so the count must not be used to walk it.
  EXPECT_EQ(0, vq_patrn_defn_zmei_prereqs_free(h_, nullptr, 3));
}

TEST_F(PatternKb, CopiedBetweenKnowledgeBasesAndCompared) {
  std::string other_root = vqtest::make_root(dir_, "kb2");
  install(other_root);
  Session src_session, dst_session;
  vq_session* src = edit(src_session, root_);
  vq_session* dst = edit(dst_session, other_root);
  load(src);
  load(dst);
  uint32_t source = index_of(src, "Char Pattern");
  uint32_t copied = 5;
  ASSERT_EQ(0, vq_patrn_defn_zmei_copy(dst, src, source, "", "Copied Pattern", nullptr, 0,
                                       &copied));
  ASSERT_NE(kNone, copied);
  EXPECT_EQ(copied, index_of(dst, "Copied Pattern"));
  // The copy analyses inside dst, so its library reference has to resolve there and not in src.
  EXPECT_EQ("0:Aa-99", analyse(dst, copied, "Ab-12"));
  char buf[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_patrn_defn_zmei_objname_get(dst, copied, buf));
  EXPECT_STREQ("Copied Pattern", buf);

  uint32_t result = 9;
  ASSERT_EQ(0, vq_patrn_defn_zmei_compare(dst, src, copied, source, nullptr, 0, &result));
  // The two definitions have different names, "Copied Pattern" and "Char Pattern", yet compare as
  // equal: the name does not count as a difference.
  EXPECT_EQ(0u, result);
  // A definition without a library against one with it differs.
  ASSERT_EQ(0, vq_patrn_defn_zmei_compare(dst, src, index_of(dst, "No Library"), source, nullptr,
                                          0, &result));
  // Any non-zero result passes; the exact value is left open.
  EXPECT_LE(1u, result);

  // Replacing "No Library" of dst by the source definition (renamed first:
  // the name must be free in dst) brings the library and validity along;
  // the index stays.
  uint32_t target = index_of(dst, "No Library");
  ASSERT_EQ(0, vq_patrn_defn_name_set(src, source, "Renamed Pattern"));
  ASSERT_EQ(0, vq_patrn_defn_zmei_replace(dst, src, target, source, nullptr, 0));
  EXPECT_EQ("0:Aa-99", analyse(dst, target, "Ab-12"));
  char name[VQ_NAME_TEXT_SIZE] = "";
  ASSERT_EQ(0, vq_patrn_defn_regexlib_name_get(dst, target, name));
  EXPECT_STREQ("char_pattern", name);
}

// The part operations the store calls, on records of their own.
TEST_F(PatternKb, PartCopyCountsAReferenceAndFreeGivesItBack) {
  Session e;
  vq_session* h = edit(e, root_);
  load(h);
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h, VQ_DEFN_PATTERN, index_of(h, "Char Pattern"), &d));
  uint32_t lib = vqi_patrn_defn_regexlib_of(d);
  ASSERT_NE(kNone, lib);
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_library_get(h, VQ_LIB_REGEX, lib, &stub));
  // The count is taken as a baseline because loaded definitions already hold references; the
  // checks below look only at the change from it.
  uint32_t before = stub->ref_count;
  vq_defn copy;
  // The copy goes into a bare record that no init call prepared, so it is zeroed to start with a
  // null part.
  memset(&copy, 0, sizeof copy);
  ASSERT_EQ(0, vqi_patrn_defn_part_copy(h, d, &copy, 0));
  EXPECT_EQ(lib, vqi_patrn_defn_regexlib_of(&copy));
  EXPECT_EQ(before + 1, stub->ref_count);
  // The last argument must match the one given to the copy. With 0 the copy adds a reference and
  // the free returns it; with 1 neither touches the count. Copying with 1 and freeing with 0 would
  // give back a reference that was never taken.
  ASSERT_EQ(0, vqi_patrn_defn_part_free(h, &copy, 0));
  // The part pointer is cleared by the free, which lets the same record take the second copy
  // below.
  EXPECT_EQ(nullptr, copy.part);
  EXPECT_EQ(before, stub->ref_count);
  // Without references counted.
  ASSERT_EQ(0, vqi_patrn_defn_part_copy(h, d, &copy, 1));
  EXPECT_EQ(before, stub->ref_count);
  ASSERT_EQ(0, vqi_patrn_defn_part_free(h, &copy, 1));
  EXPECT_EQ(before, stub->ref_count);
  // A null session and a null definition give different errors, and neither call may reach the
  // record.
  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_patrn_defn_part_init(nullptr, &copy));
  EXPECT_EQ(VQ_E_ARG, vqi_patrn_defn_part_init(h, nullptr));
}

}  // namespace

// Definition tokens and the token lists of a definition: name resolution
// against the data type, the regex-library and scheme lists with their
// library references, copy and release, the file form, the active and
// shelved lists, and the comparison between two knowledge bases.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_defn_token.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

using namespace vqtest;

namespace {

constexpr uint32_t kL1 = 800000;
constexpr uint32_t kNameType = 0;   // data type "Name": GIVEN NAME, FAMILY NAME
constexpr uint32_t kPhoneType = 1;  // data type "Phone": AREA CODE, NUMBER, EXTENSION
constexpr uint32_t kNone = 0xFFFFFFFFu;


// A knowledge-base root dir/<sub> with the empty library files rx_a, rx_b
// (regex libraries) and sc_a, sc_b (schemes).
std::string make_kb(const TempDir& dir, const std::string& sub) {
  std::string root = make_root(dir, sub);
  for (const char* f :
       {"regexlib/rx_a.mrl", "regexlib/rx_b.mrl", "scheme/sc_a.mrl", "scheme/sc_b.mrl"})
    dir.write(sub + "/" + f, "");
  return root;
}

// Installs testdata/defn/tokens/<file> scrambled into root's locale
// directory as the file of L1.
void install(vq_session* h, const std::string& root, const char* file = "l1.loc.xml") {
  vqtest::install_scrambled(h, testdata(std::string("defn/tokens/") + file),
                            root + "/locale/l1.loc.mrl");
}

// A knowledge base with the root locale L1 and its two data types loaded,
// and the library files of make_kb; their libraries are registered by name
// and never loaded.
class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_kb(dir_, "kb");
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    install(h_, root_);
    ASSERT_EQ(0, vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_DATATYPES));
  }
  void TearDown() override {
    for (auto& d : defns_) vqi_defn_tokens_free_all(d.first, d.second.get());
  }

  // A definition record of h's L1 with no tokens, freed at the end.
  vq_defn* defn(uint32_t type, uint32_t datatype = kNameType, vq_session* h = nullptr) {
    auto d = std::make_unique<vq_defn>();
    memset(d.get(), 0, sizeof(vq_defn));
    d->type = type;
    strcpy(d->name, "Test");
    strcpy(d->version, "9.8");
    d->locale_code = kL1;
    d->datatype_index = datatype;
    d->tokenize_defn_index = kNone;
    d->valid = 1;
    vq_defn* out = d.get();
    defns_.emplace_back(h ? h : h_.get(), std::move(d));
    return out;
  }
  // Appends an unnamed token and gives it name without resolving it.
  vq_defn_token* add(vq_defn* d, const char* name) {
    uint32_t at = kNone;
    EXPECT_EQ(0, vqi_defn_token_append(h_, d, nullptr, &at));
    vq_defn_token* t = &d->tokens.items[at];
    strcpy(t->name, name);
    return t;
  }
  uint32_t refs(uint32_t type, uint32_t index, vq_session* h = nullptr) {
    vq_library_stub* stub = nullptr;
    vqi_library_get(h ? h : h_.get(), type, index, &stub);
    return stub ? stub->ref_count : 0;
  }
  uint32_t lib(uint32_t type, const char* name) {
    uint32_t index = kNone;
    vqi_library_index_get_by_name(h_, type, name, &index);
    return index;
  }
  std::string errors() { return vqtest::error_texts(h_); }
  // A definition element holding one "Token" include whose document has the
  // given properties (name, value; a value in "Properties" 9.0 when the
  // name starts with '9').
  vq_xml* element_with_token(std::vector<std::pair<std::string, std::string>> props,
                             vq_xml** token_doc = nullptr) {
    vq_xml* element = nullptr;
    vq_xml* token = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h_, "Ridozoreziz", "7.0", &element));
    EXPECT_EQ(0, vqi_xml_create(h_, "Token", "7.0", &token));
    for (auto& p : props) {
      if (p.first[0] == '9')
        EXPECT_EQ(
            0, vqi_xml_addprop_versioned(h_, token, "9.0", p.first.c_str() + 1, p.second.c_str()));
      else
        EXPECT_EQ(0, vqi_xml_addprop(h_, token, p.first.c_str(), p.second.c_str()));
    }
    EXPECT_EQ(0, vqi_xml_addref(h_, element, "Token", VQ_XML_REF_EMBEDDED, token));
    if (token_doc) *token_doc = token;
    docs_.push_back(element);
    return element;
  }
  ~TokenTest() override {
    for (vq_xml* doc : docs_) vqx_xml_free(h_, doc);
  }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
  std::vector<std::pair<vq_session*, std::unique_ptr<vq_defn>>> defns_;
  std::vector<vq_xml*> docs_;
};

// The first include of doc whose document has the file type, or none.
const vq_xml* child(const vq_xml* doc, const char* file_type) {
  for (int32_t i = 0; i < doc->include_count; i++)
    if (doc->includes[i].doc && strcmp(doc->includes[i].doc->file_type, file_type) == 0)
      return doc->includes[i].doc;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The record

TEST_F(TokenTest, InitSetsDefaultsAndFreeLeavesAReleasedRecord) {
  vq_defn_token t;
  memset(&t, 0x5A, sizeof t);
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_STANDARDIZATION, &t));
  EXPECT_EQ(VQ_DEFN_STANDARDIZATION, t.type);
  EXPECT_EQ(-1, t.datatype_token_index);
  EXPECT_STREQ("", t.name);
  EXPECT_EQ(1u, t.automatic_uppercasing);
  EXPECT_EQ(1u, t.use_separator);
  EXPECT_STREQ(" ", t.separator);
  EXPECT_EQ(0u, t.format_level);
  EXPECT_EQ(0u, t.regexlib_count);
  EXPECT_EQ(nullptr, t.regexlib_ranges);
  EXPECT_EQ(0u, t.scheme_count);

  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, &t, "rx_a", 90, 60, 0));
  strcpy(t.name, "GIVEN NAME");
  ASSERT_EQ(0, vqi_defn_token_free(h_, &t, 0));
  EXPECT_EQ(VQ_DEFN_TOKEN_FREED, t.type);
  EXPECT_STREQ("", t.name);
  EXPECT_EQ(0u, t.use_separator);
  EXPECT_STREQ("", t.separator);
  EXPECT_EQ(0u, t.regexlib_count);
  EXPECT_EQ(nullptr, t.regexlibs);
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, lib(VQ_LIB_REGEX, "rx_a")));

  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_defn_token_init(nullptr, 9, &t));
  EXPECT_EQ(VQ_E_ARG, vqi_defn_token_init(h_, 9, nullptr));
}

TEST_F(TokenTest, NameResolvesAgainstTheDataType) {
  struct Case {
    const char* what;
    uint32_t type;
    uint32_t datatype;
    uint32_t tokens_before;  // active tokens already in the definition
    uint32_t tokenize;       // tokenizing definition index
    const char* name;
    int rc;
    int32_t index;
  };
  const Case cases[] = {
      {"single stdzn token named like the data type", VQ_DEFN_STANDARDIZATION, kNameType, 0, kNone,
       "Name", 0, 0},
      {"single match token named like the data type", VQ_DEFN_MATCH, kNameType, 0, kNone, "Name", 0,
       0},
      {"gender token named like the data type", VQ_DEFN_GENDER, kPhoneType, 0, kNone, "Phone", 0,
       0},
      {"second stdzn token named like the data type", VQ_DEFN_STANDARDIZATION, kNameType, 1, kNone,
       "Name", VQ_E_CONTENT, -1},
      {"stdzn with a tokenizing definition", VQ_DEFN_STANDARDIZATION, kNameType, 0, 0, "Name",
       VQ_E_CONTENT, -1},
      {"parse token named like the data type", VQ_DEFN_PARSE, kNameType, 0, kNone, "Name",
       VQ_E_CONTENT, -1},
      {"extraction token named like the data type", VQ_DEFN_EXTRACTION, kNameType, 0, kNone, "Name",
       VQ_E_CONTENT, -1},
      {"a token text", VQ_DEFN_PARSE, kNameType, 0, kNone, "FAMILY NAME", 0, 1},
      {"a token text of another data type", VQ_DEFN_GENDER, kPhoneType, 2, kNone, "EXTENSION", 0,
       2},
      {"other letter case", VQ_DEFN_PARSE, kNameType, 0, kNone, "family name", VQ_E_CONTENT, -1},
      {"a text with a trailing space", VQ_DEFN_PARSE, kNameType, 0, kNone, "GIVEN NAME ",
       VQ_E_CONTENT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq_defn* d = defn(c.type, c.datatype);
    d->tokenize_defn_index = c.tokenize;
    for (uint32_t i = 0; i < c.tokens_before; i++) add(d, "GIVEN NAME");
    vq_defn_token* t = add(d, "");
    EXPECT_EQ(c.rc, vqi_defn_token_name_resolve(h_, c.name, d, t));
    EXPECT_EQ(c.index, t->datatype_token_index);
    EXPECT_STREQ(c.name, t->name);  // stored even when it does not resolve
    if (c.rc != 0) {
      LastError e = last_error(h_);
      EXPECT_EQ(c.rc, e.code);
      EXPECT_NE(std::string::npos, e.text.find(c.name)) << e.text;
      EXPECT_NE(std::string::npos, e.text.find("is not a token of the data type")) << e.text;
    }
  }
}

TEST_F(TokenTest, EmptyOrMissingNameIsRefused) {
  vq_defn* d = defn(VQ_DEFN_PARSE);
  vq_defn_token* t = add(d, "KEPT");
  EXPECT_EQ(VQ_E_CONTENT, vqi_defn_token_name_resolve(h_, "", d, t));
  EXPECT_STREQ("KEPT", t->name);
  EXPECT_NE(std::string::npos, last_error(h_).text.find("has no token named")) << errors();
  EXPECT_EQ(VQ_E_ARG, vqi_defn_token_name_resolve(h_, nullptr, d, t));
  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_defn_token_name_resolve(nullptr, "Name", d, t));
  // A definition whose data type is not there fails with the data type's code.
  d->datatype_index = 7;
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_token_name_resolve(h_, "GIVEN NAME", d, t));
}

TEST_F(TokenTest, NameLongerThanTheFieldIsCut) {
  vq_defn* d = defn(VQ_DEFN_PARSE);
  vq_defn_token* t = add(d, "");
  std::string long_name(400, 'N');
  EXPECT_EQ(VQ_E_CONTENT, vqi_defn_token_name_resolve(h_, long_name.c_str(), d, t));
  EXPECT_EQ(std::string(320, 'N'), t->name);
}

// ---------------------------------------------------------------------------
// Regex-library and scheme lists

TEST_F(TokenTest, RegexLibraryListTakesAndGivesBackReferences) {
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &t));
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, &t, "rx_a", 90, 60, 1));
  uint32_t a = lib(VQ_LIB_REGEX, "rx_a");
  ASSERT_EQ(1u, t.regexlib_count);
  EXPECT_EQ(a, t.regexlibs[0]);
  ASSERT_NE(nullptr, t.regexlib_ranges);
  EXPECT_EQ(60u, t.regexlib_ranges[0].low);
  EXPECT_EQ(90u, t.regexlib_ranges[0].high);
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));

  // A token without a range array gets one; earlier entries get (0, 0).
  free(t.regexlib_ranges);
  t.regexlib_ranges = nullptr;
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, &t, "rx_b", 85, 55, 0));
  uint32_t b = lib(VQ_LIB_REGEX, "rx_b");
  ASSERT_EQ(2u, t.regexlib_count);
  EXPECT_EQ(0u, t.regexlib_ranges[0].low);
  EXPECT_EQ(0u, t.regexlib_ranges[0].high);
  EXPECT_EQ(55u, t.regexlib_ranges[1].low);
  EXPECT_EQ(85u, t.regexlib_ranges[1].high);

  // Failures leave the list as it was.
  EXPECT_EQ(VQ_E_FILE, vqi_defn_token_regexlib_append(h_, &t, "rx_none", 1, 1, 0));
  EXPECT_NE(std::string::npos, errors().find("rx_none"));
  std::string long_name(1025, 'x');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vqi_defn_token_regexlib_append(h_, &t, long_name.c_str(), 1, 1, 0));
  EXPECT_EQ(2u, t.regexlib_count);

  // Replace: the new library first, then the old reference goes.
  ASSERT_EQ(0, vqi_defn_token_regexlib_replace(h_, &t, 0, "rx_b", 70, 40, 0));
  EXPECT_EQ(b, t.regexlibs[0]);
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, a));
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, b));
  EXPECT_EQ(40u, t.regexlib_ranges[0].low);
  EXPECT_EQ(70u, t.regexlib_ranges[0].high);
  EXPECT_EQ(VQ_E_FILE, vqi_defn_token_regexlib_replace(h_, &t, 1, "rx_none", 1, 1, 0));
  EXPECT_EQ(b, t.regexlibs[1]);
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_token_regexlib_replace(h_, &t, 2, "rx_a", 1, 1, 0));
  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_defn_token_regexlib_replace(nullptr, &t, 0, "rx_a", 1, 1, 0));

  ASSERT_EQ(0, vqi_defn_token_regexlibs_release(h_, &t, 0));
  EXPECT_EQ(0u, t.regexlib_count);
  EXPECT_EQ(nullptr, t.regexlibs);
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, b));
  vqi_defn_token_free(h_, &t, 0);
}

TEST_F(TokenTest, SchemeInstancesDifferByOptionsWord) {
  vq_defn_token t, u;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_STANDARDIZATION, &t));
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_STANDARDIZATION, &u));
  const uint32_t element_upper = VQ_SCHEME_ELEMENT | VQ_SCHEME_OUTPUT_UPPER;
  ASSERT_EQ(0, vqi_defn_token_scheme_append(h_, &t, "sc_a", element_upper, 1, 95, 60, 0));
  ASSERT_EQ(0,
            vqi_defn_token_scheme_append(h_, &t, "sc_a", VQ_SCHEME_CASE_INSENSITIVE, 0, 80, 50, 0));
  ASSERT_EQ(0, vqi_defn_token_scheme_append(h_, &u, "sc_a", element_upper, 0, 80, 50, 0));
  ASSERT_EQ(2u, t.scheme_count);
  EXPECT_NE(t.schemes[0], t.schemes[1]);
  EXPECT_EQ(t.schemes[0], u.schemes[0]);
  EXPECT_EQ(2u, refs(VQ_LIB_SCHEME, t.schemes[0]));

  char name[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t options = 99;
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &t, 1, 1, name, &options));
  EXPECT_STREQ("sc_a", name);
  EXPECT_EQ(VQ_SCHEME_CASE_INSENSITIVE, options);
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_token_scheme_entry_get(h_, &t, 2, 0, name, &options));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0u, options);
  // The outputs are checked before the handle.
  EXPECT_EQ(VQ_E_ARG, vqi_defn_token_scheme_entry_get(nullptr, &t, 0, 0, nullptr, &options));
  EXPECT_EQ(VQ_E_NULL_HANDLE, vqi_defn_token_scheme_entry_get(nullptr, &t, 0, 0, name, &options));

  EXPECT_EQ(VQ_E_FILE, vqi_defn_token_scheme_append(h_, &t, "sc_none", 0, 0, 1, 1, 0));
  EXPECT_EQ(2u, t.scheme_count);

  vqi_defn_token_free(h_, &t, 0);
  vqi_defn_token_free(h_, &u, 0);
  EXPECT_EQ(0u, refs(VQ_LIB_SCHEME, 0));
  EXPECT_EQ(0u, refs(VQ_LIB_SCHEME, 1));
}

TEST_F(TokenTest, SchemeEntrySetKeepsWhatMinusOneLeaves) {
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &t));
  ASSERT_EQ(0, vqi_defn_token_scheme_append(h_, &t, "sc_a", VQ_SCHEME_ELEMENT, 4, 95, 60, 0));
  uint32_t a = t.schemes[0];

  struct Step {
    const char* what;
    const char* name;
    uint32_t options, disable, high, low;
    uint32_t want_disable, want_high, want_low;
    bool same_instance;
  };
  const Step steps[] = {
      {"nothing changes", "sc_a", VQ_SCHEME_ELEMENT, kNone, kNone, kNone, 4, 95, 60, true},
      {"high -1 with low 60 stores both", "sc_a", VQ_SCHEME_ELEMENT, kNone, kNone, 60, 4, kNone, 60,
       true},
      {"both set", "sc_a", VQ_SCHEME_ELEMENT, 2, 90, 50, 2, 90, 50, true},
      {"other options: another instance", "sc_a", VQ_SCHEME_OUTPUT_LOWER, kNone, kNone, kNone, 2,
       90, 50, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    uint32_t before = t.schemes[0];
    ASSERT_EQ(0, vqi_defn_token_scheme_entry_set(h_, &t, 0, s.name, s.options, s.disable, s.high,
                                                 s.low, 0));
    EXPECT_EQ(s.same_instance, t.schemes[0] == before);
    EXPECT_EQ(s.want_disable, t.scheme_disable_phonetics[0]);
    EXPECT_EQ(s.want_high, t.scheme_ranges[0].high);
    EXPECT_EQ(s.want_low, t.scheme_ranges[0].low);
  }
  EXPECT_EQ(0u, refs(VQ_LIB_SCHEME, a));  // the first instance was given back
  uint32_t lower = t.schemes[0];
  ASSERT_EQ(
      0, vqi_defn_token_scheme_entry_set(h_, &t, 0, "sc_b", VQ_SCHEME_OUTPUT_PROPER, 3, 80, 40, 0));
  EXPECT_EQ(0u, refs(VQ_LIB_SCHEME, lower));
  char name[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &t, 0, 0, name, &options));
  EXPECT_STREQ("sc_b", name);
  EXPECT_EQ(VQ_SCHEME_OUTPUT_PROPER, options);

  uint32_t b = t.schemes[0];
  EXPECT_EQ(VQ_E_FILE, vqi_defn_token_scheme_entry_set(h_, &t, 0, "sc_none", 0, 0, 1, 1, 0));
  EXPECT_EQ(b, t.schemes[0]);
  EXPECT_EQ(1u, refs(VQ_LIB_SCHEME, b));
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_token_scheme_entry_set(h_, &t, 1, "sc_a", 0, 0, 1, 1, 0));
  EXPECT_EQ(VQ_E_ARG, vqi_defn_token_scheme_entry_set(nullptr, &t, 0, nullptr, 0, 0, 1, 1, 0));
  vqi_defn_token_free(h_, &t, 0);
}

TEST_F(TokenTest, SeparatorIsCutAndTheSwitchStoredAsGiven) {
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_STANDARDIZATION, &t));
  std::string long_sep(70, '-');
  ASSERT_EQ(0, vqi_defn_token_sep_set(h_, &t, long_sep.c_str(), 1));
  EXPECT_EQ(std::string(64, '-'), t.separator);
  char out[VQ_DEFN_TOKEN_SEP_GET_BUFFER];
  ASSERT_EQ(0, vqi_defn_token_sep_get(h_, &t, out, 1));
  EXPECT_EQ(std::string(64, '-'), out);
  ASSERT_EQ(0, vqi_defn_token_use_sep_flag_set(h_, &t, 7));
  uint32_t flag = 0;
  ASSERT_EQ(0, vqi_defn_token_use_sep_flag_get(h_, &t, &flag));
  EXPECT_EQ(7u, flag);
  EXPECT_EQ(VQ_E_ARG, vqi_defn_token_sep_set(h_, &t, nullptr, 0));
  vqi_defn_token_free(h_, &t, 0);
}

TEST_F(TokenTest, CopyCountsReferencesUnlessAskedNotTo) {
  vq_defn_token src, dst;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &src));
  strcpy(src.name, "GIVEN NAME");
  src.datatype_token_index = 0;
  src.automatic_uppercasing = 0;
  src.format_level = 9;
  ASSERT_EQ(0, vqi_defn_token_sep_set(h_, &src, "/", 0));
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, &src, "rx_a", 90, 60, 0));
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, &src, "rx_b", 80, 50, 0));
  ASSERT_EQ(0, vqi_defn_token_scheme_append(h_, &src, "sc_a", VQ_SCHEME_ELEMENT, 1, 95, 55, 0));
  uint32_t a = src.regexlibs[0], b = src.regexlibs[1], s = src.schemes[0];

  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &dst));
  ASSERT_EQ(0, vqi_defn_token_copy(h_, &dst, &src, 0));
  EXPECT_STREQ("GIVEN NAME", dst.name);
  EXPECT_EQ(0, dst.datatype_token_index);
  EXPECT_EQ(0u, dst.automatic_uppercasing);
  EXPECT_EQ(9u, dst.format_level);
  EXPECT_STREQ("/", dst.separator);
  ASSERT_EQ(2u, dst.regexlib_count);
  EXPECT_NE(src.regexlibs, dst.regexlibs);
  EXPECT_EQ(80u, dst.regexlib_ranges[1].high);
  ASSERT_EQ(1u, dst.scheme_count);
  EXPECT_EQ(1u, dst.scheme_disable_phonetics[0]);
  EXPECT_EQ(55u, dst.scheme_ranges[0].low);
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, a));
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, b));
  EXPECT_EQ(2u, refs(VQ_LIB_SCHEME, s));

  // Copying over a token that holds references gives those back first.
  ASSERT_EQ(0, vqi_defn_token_copy(h_, &dst, &src, 0));
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, a));
  ASSERT_EQ(0, vqi_defn_token_free(h_, &dst, 0));
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));
  EXPECT_EQ(1u, refs(VQ_LIB_SCHEME, s));

  ASSERT_EQ(0, vqi_defn_token_copy(h_, &dst, &src, 1));
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));
  ASSERT_EQ(0, vqi_defn_token_free(h_, &dst, 1));
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));
  EXPECT_EQ(1u, refs(VQ_LIB_SCHEME, s));
  vqi_defn_token_free(h_, &src, 0);
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, a));
}

// ---------------------------------------------------------------------------
// The lists

TEST_F(TokenTest, TokenIndexesAddressActiveAndShelvedTokens) {
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
  for (const char* n : {"A", "B", "C", "D", "E"}) add(d, n);
  uint32_t at = 0;
  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "D", VQ_DEFN_TOKEN_TO_SHELVED, &at));
  EXPECT_EQ(0u, at);
  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "E", VQ_DEFN_TOKEN_TO_SHELVED, &at));
  EXPECT_EQ(1u, at);
  ASSERT_EQ(3u, d->tokens.count);
  ASSERT_EQ(2u, d->shelved_tokens.count);

  struct Case {
    uint32_t index;
    const char* name;  // none: -800
  };
  const Case cases[] = {{0, "A"},  {2, "C"},  {3, nullptr},  {31, nullptr},
                        {32, "D"}, {33, "E"}, {34, nullptr}, {kNone, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    vq_defn_token* t = reinterpret_cast<vq_defn_token*>(1);
    int rc = vqi_defn_token_at(h_, d, c.index, &t);
    if (c.name) {
      ASSERT_EQ(0, rc);
      EXPECT_STREQ(c.name, t->name);
    } else {
      EXPECT_EQ(VQ_E_RANGE, rc);
      EXPECT_EQ(nullptr, t);
      LastError e = last_error(h_);
      EXPECT_EQ(VQ_E_RANGE, e.code);
      EXPECT_NE(std::string::npos, e.text.find("has no token of index")) << e.text;
    }
  }
}

TEST_F(TokenTest, RemovingMovesLaterTokensDownWithTheirDataTypeTokens) {
  vq_defn* d = defn(VQ_DEFN_PARSE);
  const char* names[] = {"FAMILY NAME", "GIVEN NAME", "OTHER"};
  for (const char* n : names) {
    vq_defn_token* t = add(d, n);
    t->datatype_token_index = 7;
    ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, t, n[0] == 'F' ? "rx_a" : "rx_b", 1, 1, 0));
  }
  uint32_t a = lib(VQ_LIB_REGEX, "rx_a"), b = lib(VQ_LIB_REGEX, "rx_b");
  ASSERT_EQ(0, vqi_defn_token_remove(h_, d, 0));
  ASSERT_EQ(2u, d->tokens.count);
  EXPECT_STREQ("GIVEN NAME", d->tokens.items[0].name);
  EXPECT_EQ(0, d->tokens.items[0].datatype_token_index);
  EXPECT_STREQ("OTHER", d->tokens.items[1].name);
  EXPECT_EQ(7, d->tokens.items[1].datatype_token_index);  // no data-type token of that name
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, a));
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, b));
  EXPECT_EQ(1u, d->tokens.items[1].regexlib_count);

  EXPECT_EQ(VQ_E_RANGE, vqi_defn_token_remove(h_, d, 2));
  ASSERT_EQ(0, vqi_defn_token_remove(h_, d, 1));
  ASSERT_EQ(0, vqi_defn_token_remove(h_, d, 0));
  EXPECT_EQ(0u, d->tokens.count);
  EXPECT_EQ(nullptr, d->tokens.items);
  EXPECT_EQ(0u, refs(VQ_LIB_REGEX, b));
}

TEST_F(TokenTest, MovingKeepsTheTokenAndItsReferences) {
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
  vq_defn_token* t = add(d, "GIVEN NAME");
  ASSERT_EQ(0, vqi_defn_token_scheme_append(h_, t, "sc_a", 0, 2, 90, 50, 0));
  ASSERT_EQ(0, vqi_defn_token_sep_set(h_, t, "+", 0));
  uint32_t s = t->schemes[0];
  add(d, "FAMILY NAME");  // t is not valid after this

  uint32_t at = 5;
  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "NOPE", VQ_DEFN_TOKEN_TO_SHELVED, &at));
  EXPECT_EQ(kNone, at);
  EXPECT_EQ(2u, d->tokens.count);
  EXPECT_EQ(0u, d->shelved_tokens.count);
  // Names compare byte for byte.
  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "given name", VQ_DEFN_TOKEN_TO_SHELVED, &at));
  EXPECT_EQ(kNone, at);

  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "GIVEN NAME", VQ_DEFN_TOKEN_TO_SHELVED, &at));
  EXPECT_EQ(0u, at);
  ASSERT_EQ(1u, d->tokens.count);
  ASSERT_EQ(1u, d->shelved_tokens.count);
  EXPECT_STREQ("FAMILY NAME", d->tokens.items[0].name);
  vq_defn_token* shelved = &d->shelved_tokens.items[0];
  EXPECT_STREQ("+", shelved->separator);
  ASSERT_EQ(1u, shelved->scheme_count);
  EXPECT_EQ(1u, refs(VQ_LIB_SCHEME, s));

  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "GIVEN NAME", VQ_DEFN_TOKEN_TO_ACTIVE, &at));
  EXPECT_EQ(1u, at);
  EXPECT_EQ(0u, d->shelved_tokens.count);
  EXPECT_EQ(nullptr, d->shelved_tokens.items);
  EXPECT_STREQ("GIVEN NAME", d->tokens.items[1].name);
  EXPECT_EQ(1u, refs(VQ_LIB_SCHEME, s));
}

TEST_F(TokenTest, ListCopyAndFreeCountReferences) {
  vq_defn* src = defn(VQ_DEFN_MATCH);
  vq_defn_token* t = add(src, "GIVEN NAME");
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, t, "rx_a", 1, 1, 0));
  add(src, "FAMILY NAME");
  ASSERT_EQ(0, vqi_defn_token_move(h_, src, "FAMILY NAME", VQ_DEFN_TOKEN_TO_SHELVED, nullptr));
  uint32_t a = lib(VQ_LIB_REGEX, "rx_a");

  vq_defn* dst = defn(VQ_DEFN_MATCH);
  add(dst, "OLD");
  ASSERT_EQ(0, vqi_defn_tokens_copy(h_, dst, src, 0));
  ASSERT_EQ(0, vqi_defn_shelved_tokens_copy(h_, dst, src, 0));
  ASSERT_EQ(1u, dst->tokens.count);
  EXPECT_STREQ("GIVEN NAME", dst->tokens.items[0].name);
  EXPECT_NE(src->tokens.items, dst->tokens.items);
  ASSERT_EQ(1u, dst->shelved_tokens.count);
  EXPECT_STREQ("FAMILY NAME", dst->shelved_tokens.items[0].name);
  EXPECT_EQ(2u, refs(VQ_LIB_REGEX, a));
  ASSERT_EQ(0, vqi_defn_tokens_free_all(h_, dst));
  EXPECT_EQ(0u, dst->tokens.count);
  EXPECT_EQ(0u, dst->shelved_tokens.count);
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));

  ASSERT_EQ(0, vqi_defn_tokens_copy(h_, dst, src, 1));
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));
  ASSERT_EQ(0, vqi_defn_tokens_free(h_, dst, 1));
  EXPECT_EQ(1u, refs(VQ_LIB_REGEX, a));
}

// ---------------------------------------------------------------------------
// File form

TEST_F(TokenTest, DefinitionTokensReadFromTheirDocument) {
  vq_xml* doc = nullptr;
  std::string path = testdata("defn/tokens/stdzn_phone.xml");
  ASSERT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_NAME_COMPLETE, &doc));
  docs_.push_back(doc);
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION, kPhoneType);
  ASSERT_EQ(0, vqi_defn_tokens_read(h_, d, doc)) << errors();
  ASSERT_EQ(0, vqi_defn_shelved_tokens_read(h_, d, doc)) << errors();
  EXPECT_EQ(1u, d->valid);

  ASSERT_EQ(2u, d->tokens.count);
  const vq_defn_token& area = d->tokens.items[0];
  EXPECT_STREQ("AREA CODE", area.name);
  EXPECT_EQ(0, area.datatype_token_index);
  EXPECT_EQ(1u, area.automatic_uppercasing);
  EXPECT_EQ(1u, area.use_separator);
  EXPECT_STREQ(", ", area.separator);
  // Only "Sens Range High" in the list: every entry gets 100..50.
  ASSERT_EQ(2u, area.regexlib_count);
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(100u, area.regexlib_ranges[i].high);
    EXPECT_EQ(50u, area.regexlib_ranges[i].low);
  }
  EXPECT_EQ(lib(VQ_LIB_REGEX, "rx_b"), area.regexlibs[1]);
  ASSERT_EQ(2u, area.scheme_count);
  char name[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &area, 0, 0, name, &options));
  EXPECT_STREQ("sc_a", name);
  EXPECT_EQ(VQ_SCHEME_ELEMENT | VQ_SCHEME_CASE_INSENSITIVE | VQ_SCHEME_OUTPUT_UPPER, options);
  EXPECT_EQ(1u, area.scheme_disable_phonetics[0]);
  EXPECT_EQ(95u, area.scheme_ranges[0].high);
  EXPECT_EQ(60u, area.scheme_ranges[0].low);
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &area, 1, 0, name, &options));
  EXPECT_STREQ("sc_b", name);
  EXPECT_EQ(VQ_SCHEME_OUTPUT_PROPER, options);

  const vq_defn_token& number = d->tokens.items[1];
  EXPECT_STREQ("NUMBER", number.name);
  EXPECT_EQ(1, number.datatype_token_index);
  EXPECT_EQ(1u, number.automatic_uppercasing);  // "no" is not "No"
  EXPECT_EQ(0u, number.use_separator);
  EXPECT_STREQ(" ", number.separator);

  ASSERT_EQ(1u, d->shelved_tokens.count);
  EXPECT_STREQ("EXTENSION", d->shelved_tokens.items[0].name);
  EXPECT_EQ(2, d->shelved_tokens.items[0].datatype_token_index);
  EXPECT_EQ(0u, d->shelved_tokens.items[0].automatic_uppercasing);
}

TEST_F(TokenTest, TokenPropertiesReadTheirOwnWay) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> props;
    int rc;
    uint32_t upper, use_sep;
    const char* sep;
  };
  const std::string long_sep(70, '=');
  const Case cases[] = {
      {"defaults", {{"Name", "GIVEN NAME"}}, 0, 1, 1, " "},
      {"upper off", {{"Name", "GIVEN NAME"}, {"Automatic Uppercasing", "No"}}, 0, 0, 1, " "},
      {"upper 'no'", {{"Name", "GIVEN NAME"}, {"Automatic Uppercasing", "no"}}, 0, 1, 1, " "},
      {"upper 'N'", {{"Name", "GIVEN NAME"}, {"Automatic Uppercasing", "N"}}, 0, 1, 1, " "},
      {"use separator Y", {{"Name", "GIVEN NAME"}, {"9Use Separator", "Y"}}, 0, 1, 1, " "},
      {"use separator No", {{"Name", "GIVEN NAME"}, {"9Use Separator", "No"}}, 0, 1, 0, " "},
      {"use separator N", {{"Name", "GIVEN NAME"}, {"9Use Separator", "N"}}, 0, 1, 0, " "},
      {"use separator empty", {{"Name", "GIVEN NAME"}, {"9Use Separator", ""}}, 0, 1, 1, " "},
      {"use separator other", {{"Name", "GIVEN NAME"}, {"9Use Separator", "yes"}}, -1, 1, 1, " "},
      {"separator", {{"Name", "GIVEN NAME"}, {"9Separator", "--"}}, 0, 1, 1, "--"},
      {"separator cut",
       {{"Name", "GIVEN NAME"}, {"9Separator", long_sep}},
       0,
       1,
       1,
       "================================================================"},
      {"no name", {{"Automatic Uppercasing", "No"}}, VQ_E_CONTENT, 1, 1, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
    vq_xml* element = element_with_token(c.props);
    vq_defn_token t;
    ASSERT_EQ(0, vqi_defn_token_init(h_, d->type, &t));
    EXPECT_EQ(c.rc, vqi_defn_token_read(h_, d, element, 0, &t));
    EXPECT_EQ(c.upper, t.automatic_uppercasing);
    EXPECT_EQ(c.use_sep, t.use_separator);
    EXPECT_STREQ(c.sep, t.separator);
    vqi_defn_token_free(h_, &t, 0);
  }
}

TEST_F(TokenTest, FailingLibrariesAreRecordedAndTheRestStillRead) {
  vq_xml* token = nullptr;
  vq_xml* element = element_with_token({{"Name", "GIVEN NAME"}}, &token);
  vq_xml* list = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Regexlibs", "7.0", &list));
  for (const char* n : {"rx_a", "rx_missing", "rx_b"})
    ASSERT_EQ(0, vqi_xml_addrec(h_, list, nullptr, n, nullptr));
  ASSERT_EQ(0, vqi_xml_addref(h_, token, "Regexlibs", VQ_XML_REF_EMBEDDED, list));
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(h_, d->type, &t));
  EXPECT_EQ(VQ_E_FILE, vqi_defn_token_read(h_, d, element, 0, &t));
  ASSERT_EQ(2u, t.regexlib_count);
  EXPECT_EQ(lib(VQ_LIB_REGEX, "rx_b"), t.regexlibs[1]);
  std::string text = errors();
  EXPECT_NE(std::string::npos,
            text.find("The regex library \"rx_missing\" of the token \"GIVEN NAME\""))
      << text;
  vqi_defn_token_free(h_, &t, 0);
}

// A match token's scheme list without "Match Stdz Type", then written back.
TEST_F(TokenTest, MatchSchemesWithoutTheMatchColumnAreElementSchemes) {
  vq_xml* token = nullptr;
  vq_xml* element = element_with_token({{"Name", "GIVEN NAME"}}, &token);
  vq_xml* list = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Stdz Schemes", "7.0", &list));
  ASSERT_EQ(0, vqi_xml_addcol(h_, list, "Stdz Type", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h_, list, "Scheme Output Case", VQ_XML_TYPE_STRING));
  vq_xml_field fields[2];
  fields[0].type = VQ_XML_TYPE_STRING;
  fields[0].text = const_cast<char*>("Phrase");
  fields[1].type = VQ_XML_TYPE_STRING;
  fields[1].text = const_cast<char*>("Lower");
  ASSERT_EQ(0, vqi_xml_addrec(h_, list, nullptr, "sc_a", fields));
  ASSERT_EQ(0, vqi_xml_addref(h_, token, "Stdz Schemes", VQ_XML_REF_EMBEDDED, list));

  vq_defn* d = defn(VQ_DEFN_MATCH);
  vq_defn_token* t = add(d, "");
  // The token has no "Sensitivities", which its match part needs: the
  // common part is read all the same.
  ASSERT_EQ(VQ_E_CONTENT, vqi_defn_token_read(h_, d, element, 0, t));
  ASSERT_EQ(1u, t->scheme_count);
  char name[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, t, 0, 0, name, &options));
  EXPECT_EQ(VQ_SCHEME_ELEMENT | VQ_SCHEME_OUTPUT_LOWER, options);
  EXPECT_EQ(100u, t->scheme_ranges[0].high);
  EXPECT_EQ(50u, t->scheme_ranges[0].low);
  EXPECT_EQ(0u, t->scheme_disable_phonetics[0]);

  struct Case {
    const char* version;
    bool match_column;
  };
  for (const Case& c :
       {Case{"9.5", false}, Case{"", false}, Case{"9.6", true}, Case{"9.8", true}}) {
    SCOPED_TRACE(c.version);
    strcpy(d->version, c.version);
    vq_xml* parent = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Revidivirer", "7.0", &parent));
    docs_.push_back(parent);
    ASSERT_EQ(0, vqi_defn_tokens_write(h_, parent, d));
    const vq_xml* written = child(parent, "Token");
    ASSERT_NE(nullptr, written);
    const vq_xml* schemes = child(written, "Stdz Schemes");
    ASSERT_NE(nullptr, schemes);
    int32_t col = -1;
    ASSERT_EQ(0, vqi_xml_col_index_get(schemes, "Stdz Type", &col));
    EXPECT_STREQ("Phrase", schemes->records[0].fields[col].text);
    int32_t match_col = -1;
    EXPECT_EQ(c.match_column, vqi_xml_col_index_get(schemes, "Match Stdz Type", &match_col) == 0);
    if (c.match_column) {
      EXPECT_STREQ("Element", schemes->records[0].fields[match_col].text);
      // Read back, the element bit comes from "Match Stdz Type".
      vq_defn_token back;
      ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &back));
      ASSERT_EQ(0, vqi_defn_token_read(h_, d, parent, 0, &back));
      ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &back, 0, 0, name, &options));
      EXPECT_EQ(VQ_SCHEME_ELEMENT | VQ_SCHEME_OUTPUT_LOWER, options);
      vqi_defn_token_free(h_, &back, 0);
    }
  }
}

TEST_F(TokenTest, WrittenTokensReadBackTheSame) {
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
  vq_defn_token* t = add(d, "GIVEN NAME");
  t->automatic_uppercasing = 0;
  t->use_separator = 0;
  ASSERT_EQ(0, vqi_defn_token_sep_set(h_, t, "::", 0));
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, t, "rx_a", 91, 61, 0));
  ASSERT_EQ(0, vqi_defn_token_scheme_append(
                   h_, t, "sc_b",
                   VQ_SCHEME_CASE_INSENSITIVE | VQ_SCHEME_OUTPUT_UPPER | VQ_SCHEME_OUTPUT_LOWER, 3,
                   92, 62, 0));
  uint32_t rx = t->regexlibs[0];
  add(d, "FAMILY NAME");  // t is not valid after this
  ASSERT_EQ(0, vqi_defn_token_move(h_, d, "FAMILY NAME", VQ_DEFN_TOKEN_TO_SHELVED, nullptr));

  vq_xml* parent = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Ridozoreziz", "7.0", &parent));
  docs_.push_back(parent);
  ASSERT_EQ(0, vqi_defn_tokens_write(h_, parent, d));
  ASSERT_EQ(0, vqi_defn_shelved_tokens_write(h_, parent, d));
  ASSERT_EQ(2, parent->include_count);
  EXPECT_STREQ("Token", parent->includes[0].name);
  EXPECT_STREQ("Token", parent->includes[0].doc->file_type);
  EXPECT_STREQ("7.0", parent->includes[0].doc->version);
  EXPECT_STREQ("Shelved Token", parent->includes[1].name);
  EXPECT_STREQ("Shelved Token", parent->includes[1].doc->file_type);
  EXPECT_STREQ("9.5", parent->includes[1].doc->version);
  const vq_xml* schemes = child(parent->includes[0].doc, "Stdz Schemes");
  ASSERT_NE(nullptr, schemes);
  int32_t col = -1;
  ASSERT_EQ(0, vqi_xml_col_index_get(schemes, "Scheme Output Case", &col));
  EXPECT_STREQ("Upper", schemes->records[0].fields[col].text);  // upper wins over lower

  vq_defn* e = defn(VQ_DEFN_STANDARDIZATION);
  ASSERT_EQ(0, vqi_defn_tokens_read(h_, e, parent)) << errors();
  ASSERT_EQ(0, vqi_defn_shelved_tokens_read(h_, e, parent)) << errors();
  ASSERT_EQ(1u, e->tokens.count);
  ASSERT_EQ(1u, e->shelved_tokens.count);
  const vq_defn_token& r = e->tokens.items[0];
  EXPECT_STREQ("GIVEN NAME", r.name);
  EXPECT_EQ(0u, r.automatic_uppercasing);
  EXPECT_EQ(0u, r.use_separator);
  EXPECT_STREQ("::", r.separator);
  ASSERT_EQ(1u, r.regexlib_count);
  EXPECT_EQ(rx, r.regexlibs[0]);
  EXPECT_EQ(91u, r.regexlib_ranges[0].high);
  EXPECT_EQ(61u, r.regexlib_ranges[0].low);
  ASSERT_EQ(1u, r.scheme_count);
  char name[VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER];
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_defn_token_scheme_entry_get(h_, &r, 0, 0, name, &options));
  EXPECT_STREQ("sc_b", name);
  EXPECT_EQ(VQ_SCHEME_CASE_INSENSITIVE | VQ_SCHEME_OUTPUT_UPPER, options);
  EXPECT_EQ(3u, r.scheme_disable_phonetics[0]);
  EXPECT_EQ(92u, r.scheme_ranges[0].high);
  EXPECT_EQ(62u, r.scheme_ranges[0].low);
  EXPECT_STREQ("FAMILY NAME", e->shelved_tokens.items[0].name);
}

TEST_F(TokenTest, GenderTokensWriteRegexLibrariesOnlyFromFormatLevelNine) {
  vq_defn* d = defn(VQ_DEFN_GENDER);
  vq_defn_token* t = add(d, "GIVEN NAME");
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(h_, t, "rx_a", 90, 50, 0));
  free(t->regexlib_ranges);  // a token without ranges writes (0, 0)
  t->regexlib_ranges = nullptr;
  for (uint32_t level : {0u, 9u}) {
    SCOPED_TRACE(level);
    t->format_level = level;
    vq_xml* parent = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Vazevovizi", "7.0", &parent));
    docs_.push_back(parent);
    ASSERT_EQ(0, vqi_defn_tokens_write(h_, parent, d));
    ASSERT_EQ(1, parent->include_count);
    EXPECT_STREQ("Token", parent->includes[0].name);
    EXPECT_STREQ("Parse Substring", parent->includes[0].doc->file_type);
    const vq_xml* list = child(parent->includes[0].doc, "Regexlibs");
    EXPECT_EQ(level == 9, list != nullptr);
    if (list) {
      ASSERT_EQ(1, list->data_length);
      EXPECT_STREQ("rx_a", list->records[0].value);
      EXPECT_EQ(0, list->records[0].fields[0].number);
      EXPECT_EQ(0, list->records[0].fields[1].number);
    }
  }
}

TEST_F(TokenTest, DefinitionWhoseOnlyTokenFailsGetsOneNamedLikeItsDataType) {
  vq_xml* element = element_with_token({{"Name", "NOT A TOKEN"}});
  vq_defn* d = defn(VQ_DEFN_STANDARDIZATION);
  int rc = vqi_defn_tokens_read(h_, d, element);
  EXPECT_GE(rc, 0);
  ASSERT_EQ(1u, d->tokens.count);
  EXPECT_STREQ("Name", d->tokens.items[0].name);
  EXPECT_EQ(0, d->tokens.items[0].datatype_token_index);
  EXPECT_EQ(0u, d->valid);
  EXPECT_NE(0u, d->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);

  // Without any token include nothing is appended.
  vq_xml* empty = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Ridozoreziz", "7.0", &empty));
  docs_.push_back(empty);
  vq_defn* e = defn(VQ_DEFN_STANDARDIZATION);
  EXPECT_EQ(0, vqi_defn_tokens_read(h_, e, empty));
  EXPECT_EQ(0u, e->tokens.count);
  EXPECT_EQ(1u, e->valid);
}

// ---------------------------------------------------------------------------
// Between two knowledge bases

class TokenCompareTest : public TokenTest {
 protected:
  void SetUp() override {
    TokenTest::SetUp();
    other_root_ = make_kb(dir_, "kb2");
    ASSERT_EQ(0, vq_init2(other_.out(), home_.c_str(), other_root_.c_str()));
    install(other_, other_root_);
    ASSERT_EQ(0, vq_mrl_locale_load(other_, kL1, VQ_LOCALE_LOAD_DATATYPES));
  }
  void TearDown() override {
    for (auto& t : tokens_) vqi_defn_token_free(t.first, t.second.get(), 0);
    TokenTest::TearDown();
  }
  vq_defn_token* token(vq_session* h, const char* rx, const char* scheme) {
    auto t = std::make_unique<vq_defn_token>();
    EXPECT_EQ(0, vqi_defn_token_init(h, VQ_DEFN_STANDARDIZATION, t.get()));
    if (rx) {
      EXPECT_EQ(0, vqi_defn_token_regexlib_append(h, t.get(), rx, 90, 50, 0));
    }
    if (scheme) {
      EXPECT_EQ(0,
                vqi_defn_token_scheme_append(h, t.get(), scheme, VQ_SCHEME_ELEMENT, 0, 90, 50, 0));
    }
    vq_defn_token* out = t.get();
    tokens_.emplace_back(h, std::move(t));
    return out;
  }
  std::unique_ptr<vq_zmei_item> item(uint32_t kind, const char* name, const char* new_name,
                                     uint32_t flags) {
    auto it = std::make_unique<vq_zmei_item>();
    memset(it.get(), 0, sizeof(vq_zmei_item));
    strcpy(it->name, name);
    strcpy(it->new_name, new_name);
    it->kind = kind;
    it->flags = flags;
    it->locale_code = kL1;
    it->new_locale_code = VQ_ZMEI_SAME_LOCALE;
    return it;
  }
  uint32_t compare(vq_defn_token* a, vq_defn_token* b, vq_zmei_item** items = nullptr,
                   uint32_t count = 0, uint32_t type = VQ_DEFN_STANDARDIZATION) {
    uint32_t level = 77;
    EXPECT_EQ(0, vqi_defn_token_zmei_compare(h_, other_, a, b, type, items, count, &level));
    return level;
  }

  std::string other_root_;
  Session other_;
  std::vector<std::pair<vq_session*, std::unique_ptr<vq_defn_token>>> tokens_;
};

TEST_F(TokenCompareTest, LevelsOfTwoTokens) {
  vq_defn_token* a = token(h_, "rx_a", "sc_a");
  EXPECT_EQ(0u, compare(a, token(other_, "rx_a", "sc_a")));
  EXPECT_EQ(0u, compare(a, token(other_, "rx_a", "sc_a"), nullptr, 0, VQ_DEFN_EXTRACTION));

  vq_defn_token* sep = token(other_, "rx_a", "sc_a");
  ASSERT_EQ(0, vqi_defn_token_sep_set(other_, sep, "-", 0));
  EXPECT_EQ(1u, compare(a, sep));
  EXPECT_EQ(1u, compare(a, token(other_, "rx_b", "sc_a")));
  EXPECT_EQ(1u, compare(a, token(other_, "rx_a", "sc_b")));
  EXPECT_EQ(1u, compare(a, token(other_, nullptr, "sc_a")));
  vq_defn_token* range = token(other_, "rx_a", "sc_a");
  range->regexlib_ranges[0].low = 51;
  EXPECT_EQ(1u, compare(a, range));
  vq_defn_token* disable = token(other_, "rx_a", "sc_a");
  disable->scheme_disable_phonetics[0] = 1;
  EXPECT_EQ(1u, compare(a, disable));
  vq_defn_token* options = token(other_, "rx_a", nullptr);
  ASSERT_EQ(0, vqi_defn_token_scheme_append(other_, options, "sc_a", VQ_SCHEME_CASE_INSENSITIVE, 0,
                                            90, 50, 0));
  EXPECT_EQ(1u, compare(a, options));

  // A regex library of the other side being renamed into this locale
  // conflicts when the counts differ.
  vq_defn_token* two = token(other_, "rx_a", "sc_a");
  ASSERT_EQ(0, vqi_defn_token_regexlib_append(other_, two, "rx_b", 90, 50, 0));
  EXPECT_EQ(1u, compare(a, two));
  auto renamed = item(VQ_LIB_REGEX, "rx_b", "rx_c", VQ_ZMEI_FLAG_RENAMED_REF);
  vq_zmei_item* items[] = {renamed.get()};
  EXPECT_EQ(2u, compare(a, two, items, 1));

  uint32_t level = 0;
  EXPECT_EQ(-1, vqi_defn_token_zmei_compare(h_, other_, a, a, VQ_DEFN_CASE, nullptr, 0, &level));
}

TEST_F(TokenCompareTest, ReferenceCheckLooksAtSchemesOnly) {
  vq_defn_token* t = token(h_, "rx_a", "sc_a");
  auto scheme = item(VQ_LIB_SCHEME, "sc_a", "sc_z", VQ_ZMEI_FLAG_RENAMED_REF);
  auto quiet = item(VQ_LIB_SCHEME, "sc_a", "sc_z", 0);
  auto regex = item(VQ_LIB_REGEX, "rx_a", "rx_z", VQ_ZMEI_FLAG_RENAMED_REF);
  struct Case {
    const char* what;
    vq_zmei_item* item;
    uint32_t flag;
  };
  const Case cases[] = {{"renamed scheme", scheme.get(), 1},
                        {"renamed scheme without the flag bit", quiet.get(), 0},
                        {"renamed regex library", regex.get(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq_zmei_item* items[] = {c.item};
    uint32_t flag = 9;
    ASSERT_EQ(
        0, vqi_defn_token_zmei_refs_check(h_, other_, t, VQ_DEFN_STANDARDIZATION, items, 1, &flag));
    EXPECT_EQ(c.flag, flag);
  }
  uint32_t flag = 0;
  EXPECT_EQ(-1, vqi_defn_token_zmei_refs_check(h_, other_, t, VQ_DEFN_PATTERN, nullptr, 0, &flag));
}

// ---------------------------------------------------------------------------
// Through a whole locale

// The definitions store reads a standardization definition of L1 with its
// tokens and default categories; unloading the locale gives every library
// reference back.
TEST(TokenLocale, DefinitionOfALoadedLocaleHoldsItsTokensAndCategories) {
  TempDir dir;
  std::string root = make_kb(dir, "kb");
  std::string home = dir.write("bin/libtamsl98.so", "");
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), root.c_str()));
  install(h, root, "l1_stdzn.loc.xml");
  ASSERT_EQ(0, vq_mrl_locale_load(h, kL1, VQ_LOCALE_LOAD_DATATYPES | VQ_LOCALE_LOAD_STAND))
      << vqtest::error_texts(h);
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h, VQ_DEFN_STANDARDIZATION, 0, &d));
  EXPECT_STREQ("Phone Standardization", d->name);
  EXPECT_EQ(1u, d->valid) << vqtest::error_texts(h);
  ASSERT_EQ(2u, d->tokens.count);
  EXPECT_STREQ("AREA CODE", d->tokens.items[0].name);
  EXPECT_EQ(2u, d->tokens.items[0].scheme_count);
  EXPECT_STREQ("NUMBER", d->tokens.items[1].name);
  EXPECT_EQ(1, d->tokens.items[1].datatype_token_index);
  vq_defn_token* shelved = nullptr;
  ASSERT_EQ(0, vqi_defn_token_at(h, d, VQ_DEFN_SHELVED_BASE, &shelved));
  EXPECT_STREQ("EXTENSION", shelved->name);
  EXPECT_EQ(2, shelved->datatype_token_index);

  // Upper-cased, "NUM" is 0 and AREA was registered first.
  ASSERT_EQ(3, vqi_ptrarray_count(&d->default_categories));
  const char* abbr[] = {"AREA", "NUM", "AREA"};
  const uint32_t ids[] = {1, 0, 1};
  const uint32_t likes[] = {70, 20, 10};
  for (int32_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const vq_cat_likelihood* p =
        static_cast<const vq_cat_likelihood*>(vqi_ptrarray_get(&d->default_categories, i));
    ASSERT_NE(nullptr, p->category);
    EXPECT_STREQ(abbr[i], p->category->abbreviation);
    EXPECT_EQ(ids[i], p->category->id);
    EXPECT_EQ(likes[i], p->likelihood);
  }

  const uint32_t types[] = {VQ_LIB_REGEX, VQ_LIB_REGEX, VQ_LIB_SCHEME, VQ_LIB_SCHEME};
  const char* names[] = {"rx_a", "rx_b", "sc_a", "sc_b"};
  std::vector<vq_library_stub*> stubs;
  for (int i = 0; i < 4; i++) {
    uint32_t index = kNone;
    ASSERT_EQ(0, vqi_library_index_get_by_name(h, types[i], names[i], &index)) << names[i];
    vq_library_stub* stub = nullptr;
    ASSERT_EQ(0, vqi_library_get(h, types[i], index, &stub));
    EXPECT_EQ(1u, stub->ref_count) << names[i];
    stubs.push_back(stub);
  }
  ASSERT_EQ(0, vq_mrl_locale_unload(h, kL1));
  for (int i = 0; i < 4; i++) EXPECT_EQ(0u, stubs[i]->ref_count) << names[i];
}

}  // namespace

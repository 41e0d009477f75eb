// The common properties of a definition element: how each is read (the odd
// readings of "Editable", "Automatic Uppercasing" and "Surface" included),
// the name rules, data types, tokenizing definitions, vocabularies and
// default categories, the notes that leave a definition loaded but not
// valid, where the writer puts every property, and the generic back ends
// of the common attributes.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "defn_fixture.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_xml.h"
#include "vqi_vocab.h"

using namespace vqtest;

namespace {

constexpr uint32_t kCase = VQ_DEFN_CASE, kIdent = VQ_DEFN_IDENTIFICATION,
                   kGuess = VQ_DEFN_LOCALE_GUESS, kMatch = VQ_DEFN_MATCH, kParse = VQ_DEFN_PARSE;

// The store set with L1 loaded (data types "Name" 0 and "Phone" 1, the case
// definition "Root Case"), library files for vocabularies, regex libraries
// and a chopper. Definitions are read from documents given as text into
// new records of L1.
class Props : public DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    install_defns("store");
    for (const char* f : {"kb/vocab/other_words.tmv", "kb/regexlib/rx_a.mrl",
                          "kb/regexlib/rx_b.mrl", "kb/chopinfo/ch_a.mrl"})
      dir_.write(f, "");
    ASSERT_EQ(0, vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_ALL)) << errors(h_);
  }
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h_, d);
  }

  // A document read from text (freed at the end).
  vq_xml* doc_of(const std::string& text) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(h_, "element", text.data(), text.size(), 0, &doc)) << text;
    if (doc) docs_.push_back(doc);
    return doc;
  }
  // A definition element of an element name with a body of properties and
  // includes.
  vq_xml* element(const char* type, const std::string& body) {
    return doc_of(std::string("<tmxml><file type=\"") + type + "\" version=\"7.0\">" + body +
                  "</file></tmxml>");
  }
  // The grammar a parse definition needs to be valid.
  static std::string grammar() { return prop("Grammar", "name_grammar"); }
  static std::string prop(const char* name, const char* value) {
    return std::string("<property name=\"") + name + "\">" + value + "</property>";
  }
  static std::string props_doc(const char* version, const std::string& props) {
    return std::string("<include name=\"Properties\"><file type=\"Properties\" version=\"") +
           version + "\">" + props + "</file></include>";
  }
  // Reads an element into a new record of L1; the record, *rc and *note.
  vq_defn* load(uint32_t type, const vq_xml* el, int* rc = nullptr, int* note = nullptr) {
    int n = 0;
    int r = vqi_defn_props_load(h_, type, el, kL1, kNone, &n);
    if (rc) *rc = r;
    if (note) *note = n;
    vq_mrl_locale* entry = nullptr;
    vq_defn* own = nullptr;
    uint32_t count = 0;
    if (vqi_locale_entry_find(h_, kL1, &entry) != 0) return nullptr;
    vqi_defn_own_list_get(h_, type, entry, &own, &count);
    return count ? &own[count - 1] : nullptr;
  }
  vq_defn* load_case(const std::string& body, int* note = nullptr) {
    return load(kCase, element("Rirevivozo", body), nullptr, note);
  }
  static uint32_t refs(vq_session* h, uint32_t type, uint32_t index) {
    vq_library_stub* stub = nullptr;
    return vqi_library_get(h, type, index, &stub) == 0 ? stub->ref_count : 9999;
  }
  static std::string lib_name(vq_session* h, uint32_t type, uint32_t index) {
    vq_library_stub* stub = nullptr;
    return vqi_library_get(h, type, index, &stub) == 0 ? stub->name : "?";
  }
  // The document's own property, or none.
  static const char* own_prop(const vq_xml* doc, const char* name) {
    for (int32_t i = 0; i < doc->prop_count; i++)
      if (strcmp(doc->props[i].name, name) == 0) return doc->props[i].value;
    return nullptr;
  }
  // A property of the doc's property document of that version, or none.
  static const char* versioned(const vq_xml* doc, const char* version, const char* name) {
    for (int32_t i = 0; i < doc->include_count; i++) {
      const vq_xml* child = doc->includes[i].doc;
      if (child && strcmp(child->file_type, "Properties") == 0 &&
          strcmp(child->version, version) == 0)
        return own_prop(child, name);
    }
    return nullptr;
  }
  static int children(const vq_xml* doc, const char* include_name) {
    int n = 0;
    for (int32_t i = 0; i < doc->include_count; i++)
      if (strcmp(doc->includes[i].name, include_name) == 0) n++;
    return n;
  }
  static const vq_xml* child(const vq_xml* doc, const char* include_name) {
    for (int32_t i = 0; i < doc->include_count; i++)
      if (strcmp(doc->includes[i].name, include_name) == 0) return doc->includes[i].doc;
    return nullptr;
  }
  vq_xml* document(vq_defn* d) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_defn_document_make(h_, d, &doc));
    if (doc) docs_.push_back(doc);
    return doc;
  }
  static std::string dt(const char* name = "Name") { return prop("Datatype", name); }
  static std::string tokens(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* n : names)
      out += std::string("<include name=\"Token\"><file type=\"Token\" version=\"7.0\">") +
             prop("Name", n) + "</file></include>";
    return out;
  }
  static std::string cats(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::string out =
        "<include name=\"Deflt Cat List\"><file type=\"Deflt Cat List\" version=\"7.0\">"
        "<data length=\"" + std::to_string(pairs.size()) +
        "\"><layout width=\"2\"><column type=\"string\">Category</column>"
        "<column type=\"int\">Likelihood</column></layout>";
    for (const auto& p : pairs)
      out += std::string("<record><field column=\"Category\">") + p.first +
             "</field><field column=\"Likelihood\">" + std::to_string(p.second) +
             "</field></record>";
    return out + "</data></file></include>";
  }

  std::vector<vq_xml*> docs_;
};

}  // namespace

TEST_F(Props, OddReadingsOfCommonProperties) {
  struct {
    std::string props;
    uint32_t editable, upper, surface, remove_empty, valid, info;
    int note;
  } cases[] = {
      {prop("Editable", "Yes"), 0, 1, 1, 1, 1, 0, 0},
      {prop("Editable", "Y"), 1, 1, 1, 1, 1, 0, 0},
      {prop("Editable", "y"), 0, 1, 1, 1, 1, 0, 0},
      {prop("Automatic Uppercasing", "N"), 0, 1, 1, 1, 1, 0, 0},
      {prop("Automatic Uppercasing", "no"), 0, 1, 1, 1, 1, 0, 0},
      {prop("Automatic Uppercasing", "No"), 0, 0, 1, 1, 1, 0, 0},
      {prop("Surface", "N"), 0, 1, 0, 1, 1, 0, 0},
      {prop("Surface", "Yes"), 0, 1, 1, 1, 1, 0, 0},
      {prop("Surface", "Maybe"), 0, 1, 1, 1, 0, VQ_DEFN_INFO_LOAD_NOTE, VQ_W_NOTES},
      {props_doc("9.3", prop("Remove Empty Words", "N")), 0, 1, 1, 0, 1, 0, 0},
      {props_doc("9.0", prop("Deprecated", "Perhaps")), 0, 1, 1, 1, 0, VQ_DEFN_INFO_LOAD_NOTE,
       VQ_W_NOTES},
      {prop("Incomplete", "Yes"), 0, 1, 1, 1, 0, VQ_DEFN_INFO_INCOMPLETE, 0},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    std::string name = "T" + std::to_string(i++);
    int note = -99;
    vq_defn* d = load_case(prop("Name", name.c_str()) + dt() + c.props, &note);
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ(name.c_str(), d->name);
    EXPECT_EQ(c.editable, d->editable);
    EXPECT_EQ(c.upper, d->automatic_uppercasing);
    EXPECT_EQ(c.surface, d->surface);
    EXPECT_EQ(c.remove_empty, d->remove_empty_words);
    EXPECT_EQ(c.valid, d->valid);
    EXPECT_EQ(c.info, d->valid_flag_info);
    EXPECT_EQ(c.note, note);
    EXPECT_EQ(0u, d->incomplete);
  }
}

TEST_F(Props, NewerVersionLoadsValidWithWarning117) {
  vqi_session_error_reset(h_);
  vq_xml* el =
      element("Rirevivozo", prop("Name", "V") + dt() + props_doc("9.0", prop("Version", "9.9")));
  vq_defn* d = load(kCase, el);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(1u, d->valid);
  EXPECT_EQ(0u, d->version_supported);
  EXPECT_STREQ("9.9", d->version);
  EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, d->valid_flag_info);
  EXPECT_EQ(VQ_W_NOTES, vqi_defn_common_reload(h_, kL1, kCase, el, d));
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE];
  ASSERT_EQ(0, vq_error_info_get_by_index(h_, 0, &code, text));
  EXPECT_EQ(VQ_W_VERSION, code);
  EXPECT_STREQ(
      "The Case definition \"V\" has version 9.9, which is newer than this engine's definition "
      "format.",
      text);
  EXPECT_EQ(VQ_E_NEWER, vqi_defn_runtime_check(h_, d));
  // 9.8 itself is supported; an empty version stays empty and supported.
  d = load_case(prop("Name", "W") + dt() + props_doc("9.0", prop("Version", "9.8")));
  EXPECT_EQ(1u, d->version_supported);
  EXPECT_EQ(0u, d->valid_flag_info);
}

TEST_F(Props, NameRulesWhileLoadingAndStoring) {
  struct {
    const char* name;
    const char* stored;   // "" for a record left without a name
    const char* message;  // in the recorded errors
    int note;             // the load's result for a name that is refused
  } cases[] = {
      {"  Spaced  ", "Spaced", nullptr, 0},
      {"root case", "", "A Case definition named \"root case\" exists already", -807},
      {"A,B", "", "must not contain a comma", -801},
      {"", "", "'name' is empty.", -802},
      {"a/b", "a/b", nullptr, 0},  // names read from files still load; no file is made of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vqi_session_error_reset(h_);
    int note = 0;
    vq_defn* d = load_case(prop("Name", c.name) + dt(), &note);
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ(c.stored, d->name);
    EXPECT_EQ(c.stored[0] ? 1u : 0u, d->valid);
    if (!c.stored[0]) {
      EXPECT_EQ(c.note, note);
      EXPECT_NE(std::string::npos,
                errors(h_).find("A Case definition could not be loaded: its name is not valid."))
          << errors(h_);
    }
    if (c.message) {
      EXPECT_NE(std::string::npos, errors(h_).find(c.message)) << errors(h_);
    }
  }
  // Storing: the same name given again changes nothing; with spaces around
  // it is checked trimmed, and meets itself.
  vq_defn* root = named(h_, kCase, "Root Case");
  ASSERT_NE(nullptr, root);
  vq_mrl_locale* entry = nullptr;
  ASSERT_EQ(0, vqi_locale_current_get(h_, &entry));
  EXPECT_EQ(0, vqi_defn_name_store(h_, entry, root, "Root Case"));
  EXPECT_EQ(VQ_E_DEFN_NAME_IN_USE, vqi_defn_name_store(h_, entry, root, " Root Case "));
  EXPECT_EQ(0, vqi_defn_name_store(h_, entry, root, " Base Case "));
  EXPECT_STREQ("Base Case", root->name);
  EXPECT_STREQ("Root Case", root->loaded_name);
}

TEST_F(Props, DataTypesByTypeAndName) {
  std::string vocab = prop("Vocabulary", "name_words");
  // An identification definition is valid only with patterns, and at its
  // newest level with default categories.
  std::string patterns =
      "<include name=\"Entity Values\"><file type=\"Entity Values\" version=\"7.0\">"
      "<data length=\"1\"><layout width=\"3\"><column type=\"string\">Description</column>"
      "<column type=\"string\">Value</column><column type=\"int\">Default</column></layout>"
      "<record><field column=\"Description\"></field><field column=\"Value\">X</field>"
      "<field column=\"Default\">0</field></record></data></file></include>"
      "<include name=\"Entity Categories\"><file type=\"Entity Categories\" version=\"7.0\">"
      "<data length=\"1\"><layout width=\"3\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Entity</column><column type=\"int\">Weight</column></layout>"
      "<record><field column=\"Category\">WORD</field><field column=\"Entity\">X</field>"
      "<field column=\"Weight\">1</field></record></data></file></include>";
  std::string defaults =
      "<include name=\"Deflt Cat List\"><file type=\"Deflt Cat List\" version=\"7.0\">"
      "<data length=\"1\"><layout width=\"2\"><column type=\"string\">Category</column>"
      "<column type=\"int\">Likelihood</column></layout><record><field column=\"Category\">"
      "WORD</field><field column=\"Likelihood\">50</field></record></data></file></include>";
  struct {
    uint32_t type;
    const char* element;
    std::string body;
    uint32_t datatype;
    const char* message;
  } cases[] = {
      {kCase, "Rirevivozo", dt("Phone"), 1, nullptr},
      {kCase, "Rirevivozo", "", kNone, "names no data type"},
      {kCase, "Rirevivozo", dt("Nope"), kNone, "The data type \"Nope\" of the Case definition"},
      {kIdent, "Dovoviraduv", vocab + patterns, 0, nullptr},  // "Name" when none is given
      {kIdent, "Dovoviraduv V8", vocab + prop("Datatype1", "Phone") + defaults + patterns, 1,
       nullptr},
      {kGuess, "Riderivazid", "", kNone, "names no data type"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element + c.body);
    vqi_session_error_reset(h_);
    std::string name = "D" + std::to_string(i++);
    vq_defn* d = load(c.type, element(c.element, prop("Name", name.c_str()) + c.body));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c.datatype, d->datatype_index);
    EXPECT_EQ(c.message ? 0u : 1u, d->valid) << errors(h_);
    if (c.message) {
      EXPECT_NE(std::string::npos, errors(h_).find(c.message)) << errors(h_);
    }
  }
}

TEST_F(Props, DefaultCategoriesAreUpperCasedWithRegistryIds) {
  // "NUM" is 0; new abbreviations get 1, 2 ... in registration order, the
  // same id for the same abbreviation in any case.
  vq_defn* a = load(kParse, element("Zoridevoda", grammar() + prop("Name", "A") + dt("Phone") +
                                                      prop("Vocabulary", "name_words") +
                                                      cats({{"gvn", 60}, {"Fam", 40}}) +
                                                      tokens({"AREA CODE", "NUMBER"})));
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(1u, a->valid) << errors(h_);
  vq_defn* b = load(kParse, element("Zoridevoda", grammar() + prop("Name", "B") + dt("Phone") +
                                                      prop("Vocabulary", "name_words") +
                                                      cats({{"FAM", 10}, {"nUm", 20}}) +
                                                      tokens({"AREA CODE", "NUMBER"})));
  ASSERT_NE(nullptr, b);
  a = named(h_, kParse, "A");  // the array may have moved
  struct {
    vq_defn* d;
    int position;
    const char* abbreviation;
    uint32_t id, likelihood;
  } cases[] = {{a, 0, "GVN", 1, 60}, {a, 1, "FAM", 2, 40}, {b, 0, "FAM", 2, 10},
               {b, 1, "NUM", 0, 20}};
  for (const auto& c : cases) {
    auto* pair = (vq_cat_likelihood*)vqi_ptrarray_get(&c.d->default_categories, c.position);
    ASSERT_NE(nullptr, pair);
    ASSERT_NE(nullptr, pair->category);
    EXPECT_STREQ(c.abbreviation, pair->category->abbreviation);
    EXPECT_EQ(c.id, pair->category->id);
    EXPECT_EQ(c.likelihood, pair->likelihood);
  }
  // A parse definition without default categories is not valid; no message.
  vqi_session_error_reset(h_);
  vq_defn* c = load(kParse, element("Zoridevoda", grammar() + prop("Name", "C") + dt("Phone") +
                                                      prop("Vocabulary", "name_words") +
                                                      tokens({"AREA CODE", "NUMBER"})));
  EXPECT_EQ(0u, c->valid);
  EXPECT_EQ(0u, error_count(h_));
}

TEST_F(Props, TokensResolveAgainstTheDataTypeAndAreCounted) {
  std::string head = grammar() + prop("Name", "Tokens") + dt("Name") + prop("Vocabulary", "name_words") +
                     cats({{"X", 50}});
  std::string shelved =
      "<include name=\"Shelved Token\"><file type=\"Shelved Token\" version=\"9.5\">" +
      prop("Name", "GIVEN NAME") + "</file></include>";
  // A token the data type does not have is dropped (message 87); the
  // definition then has fewer tokens than its data type (message 1403).
  vqi_session_error_reset(h_);
  vq_defn* d = load(kParse, element("Zoridevoda", head + tokens({"GIVEN NAME", "NICKNAME",
                                                                  "FAMILY NAME"}) + shelved));
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(2u, d->tokens.count);
  EXPECT_EQ(0u, d->valid);
  std::string text = errors(h_);
  EXPECT_NE(std::string::npos, text.find("The token \"NICKNAME\" is not a token of the data type"))
      << text;
  EXPECT_NE(std::string::npos, text.find("does not have as many tokens as its data type \"Name\""))
      << text;
  // Shelved tokens are addressed from 32.
  ASSERT_EQ(1u, d->shelved_tokens.count);
  vq_defn_token* token = nullptr;
  ASSERT_EQ(0, vqi_defn_token_at(h_, d, 32, &token));
  EXPECT_STREQ("GIVEN NAME", token->name);
  EXPECT_EQ(0, token->datatype_token_index);
  // With all three the definition is valid.
  d = load(kParse, element("Zoridevoda", grammar() + prop("Name", "Three") + dt("Name") +
                                             prop("Vocabulary", "name_words") + cats({{"X", 50}}) +
                                             tokens({"GIVEN NAME", "MIDDLE NAME", "FAMILY NAME"})));
  EXPECT_EQ(1u, d->valid) << errors(h_);
  EXPECT_EQ(2, d->tokens.items[2].datatype_token_index);
}

TEST_F(Props, VocabularyListsAndFuzzyLookup) {
  // (Properties come before the includes in a document.)
  std::string base = cats({{"X", 50}}) + tokens({"AREA CODE", "NUMBER"});
  // The single property with the element's fuzzy properties: the threshold
  // property and the embedded category list, whose names are upper-cased.
  std::string fuzzy_cats =
      "<include name=\"Fuzzy Vocab Category List\"><file type=\"Fuzzy Vocab Category List\" "
      "version=\"7.0\"><data length=\"2\"><record key=\"a\"></record><record key=\"b\">"
      "</record></data></file></include>";
  vq_defn* d = load(kParse, element("Zoridevoda", grammar() + prop("Name", "One") + dt("Phone") +
                                                      prop("Vocabulary", "name_words") +
                                                      prop("Fuzzy Vocab Threshold", "85") +
                                                      base + fuzzy_cats));
  ASSERT_EQ(1u, d->vocabulary_count);
  EXPECT_EQ("name_words", lib_name(h_, VQ_LIB_VOCAB, d->vocabularies[0].library));
  EXPECT_EQ(0u, d->vocabularies[0].info);
  EXPECT_EQ(1u, d->fuzzy_params[0].enabled);
  EXPECT_EQ(85u, d->fuzzy_params[0].threshold);
  ASSERT_EQ(2u, d->fuzzy_params[0].category_count);
  EXPECT_STREQ("B", d->fuzzy_params[0].categories[1]);

  // The child with fuzzy columns on every record: the element's fuzzy
  // properties are not read; categories from "Vocabularies 9.1".
  std::string list =
      "<include name=\"Vocabularies\"><file type=\"Vocabularies\" version=\"7.0\">"
      "<data length=\"2\"><layout width=\"4\"><column type=\"string\">Name</column>"
      "<column type=\"int\">Stop Flag</column><column type=\"string\">Fuzzy Vocab "
      "Enabled</column><column type=\"int\">Fuzzy Vocab Threshold</column></layout>"
      "<record><field column=\"Name\">name_words</field><field column=\"Stop Flag\">1</field>"
      "<field column=\"Fuzzy Vocab Enabled\">Yes</field>"
      "<field column=\"Fuzzy Vocab Threshold\">70</field></record>"
      "<record><field column=\"Name\">other_words</field><field column=\"Stop Flag\">0</field>"
      "<field column=\"Fuzzy Vocab Enabled\">No</field>"
      "<field column=\"Fuzzy Vocab Threshold\">0</field></record></data></file></include>"
      "<include name=\"Vocabularies 9.1\"><file type=\"Vocabularies 9.1\" version=\"9.1\">"
      "<data length=\"1\"><layout width=\"1\"><column type=\"string\">Fuzzy Vocab Category "
      "List</column></layout><record><field column=\"Fuzzy Vocab Category List\">P,Q</field>"
      "</record></data></file></include>";
  d = load(kParse, element("Zoridevoda", grammar() + prop("Name", "Two") + dt("Phone") +
                                             prop("Fuzzy Vocab Threshold", "99") + base + list));
  ASSERT_EQ(2u, d->vocabulary_count);
  EXPECT_EQ("other_words", lib_name(h_, VQ_LIB_VOCAB, d->vocabularies[1].library));
  EXPECT_EQ(1u, d->vocabularies[0].info);
  EXPECT_EQ(70u, d->fuzzy_params[0].threshold);
  EXPECT_EQ(0u, d->fuzzy_params[1].enabled);
  ASSERT_EQ(2u, d->fuzzy_params[0].category_count);
  EXPECT_STREQ("Q", d->fuzzy_params[0].categories[1]);
  EXPECT_EQ(0u, d->fuzzy_params[1].category_count);
  EXPECT_EQ(1u, d->valid);

  // None at all: parse and identification definitions are not valid.
  vqi_session_error_reset(h_);
  d = load(kParse, element("Zoridevoda", grammar() + prop("Name", "None") + dt("Phone") + base));
  EXPECT_EQ(0u, d->valid);
  EXPECT_NE(std::string::npos, errors(h_).find("The Parse definition \"None\" has no vocabulary"));
  // A vocabulary without a file: the library's message, then 192.
  vqi_session_error_reset(h_);
  d = load(kParse, element("Zoridevoda", grammar() + prop("Name", "Missing") + dt("Phone") +
                                             prop("Vocabulary", "missing_words") + base));
  EXPECT_EQ(0u, d->valid);
  EXPECT_NE(std::string::npos, errors(h_).find("The vocabulary \"missing_words\" of the Parse"))
      << errors(h_);
}

TEST_F(Props, TokenizingDefinitionsAndParsedInput) {
  std::string parse_body = grammar() + prop("Name", "Phone Parse") + dt("Phone") +
                           prop("Vocabulary", "name_words") + cats({{"X", 50}}) +
                           tokens({"AREA CODE", "NUMBER"});
  ASSERT_NE(nullptr, load(kParse, element("Zoridevoda", parse_body)));
  uint32_t parse_index = find(h_, kParse, "Phone Parse");
  ASSERT_NE(kNone, parse_index);
  struct {
    std::string body;
    uint32_t index, uses_extraction, parsed_input, valid;
    const char* message;
  } cases[] = {
      {dt("Phone") + prop("Zoridevoda", "phone parse"), parse_index, 0, 1, 1, nullptr},
      {dt("Phone") + prop("Zoridevoda", "Phone Parse") + prop("Allow Parsed Input", "No"),
       parse_index, 0, 0, 1, nullptr},
      {dt("Phone") + prop("Allow Parsed Input", "Yes"), kNone, 0, 0, 1, nullptr},
      {dt("Name") + prop("Zoridevoda", "Phone Parse"), parse_index, 0, 1, 0,
       "The parse definition \"Phone Parse\" that the definition \"M3\" (Match) tokenizes with cannot be used"},
      {dt("Phone") + prop("Zoridevoda", "No Such"), kNone, 0, 0, 0,
       "The parse definition \"No Such\" of the Match definition"},
      {dt("Phone") + prop("Razaduvevevaz", "No Such"), kNone, 1, 0, 0,
       "The extraction definition \"No Such\" of the Match definition"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    vqi_session_error_reset(h_);
    std::string name = "M" + std::to_string(i++);
    vq_defn* d = load(kMatch, element("Revidivirer", prop("Name", name.c_str()) + c.body));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c.index, d->tokenize_defn_index);
    EXPECT_EQ(c.uses_extraction, d->uses_extraction_defn);
    EXPECT_EQ(c.parsed_input, d->allow_parsed_input);
    EXPECT_EQ(c.valid, d->valid) << errors(h_);
    if (c.message) {
      EXPECT_NE(std::string::npos, errors(h_).find(c.message)) << errors(h_);
    }
  }
}

TEST_F(Props, WriterPutsEveryPropertyInItsPlace) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kENUSA, VQ_LOCALE_LOAD_ALL));
  ASSERT_EQ(0, vq_locale_set(h_, kEN));
  vq_xml* doc = document(named(h_, kCase, "Proper (Name)"));
  ASSERT_NE(nullptr, doc);
  EXPECT_STREQ("Rirevivozo", doc->file_type);
  EXPECT_STREQ("7.0", doc->version);
  struct {
    const char* version;  // none: own property
    const char* name;
    const char* value;    // none: absent
  } cases[] = {
      {nullptr, "Name", "Proper (Name)"},
      {nullptr, "Editable", "N"},  // "Yes" read as not editable
      {nullptr, "Surface", "Y"},
      {nullptr, "Datatype", "Name"},
      {nullptr, "Automatic Uppercasing", "Yes"},  // "N" read as on
      {nullptr, "Allow Parsed Input", nullptr},    // case definitions have none
      {nullptr, "Version", nullptr},
      {"9.0", "Version", "9.0"},
      {"9.0", "Owner", "Contact Data Team"},
      {"9.0", "Incomplete", "No"},
      {"9.0", "Deprecated", "Yes"},
      {"9.0", "Deprecated Replacement", "Proper (Name 2)"},
      {"9.3", "Remove Empty Words", "Yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* got = c.version ? versioned(doc, c.version, c.name) : own_prop(doc, c.name);
    if (c.value) {
      ASSERT_NE(nullptr, got);
      EXPECT_STREQ(c.value, got);
    } else {
      EXPECT_EQ(nullptr, got);
    }
  }
  ASSERT_NE(nullptr, child(doc, "Comments"));
  EXPECT_STREQ("Proper casing of personal names.", own_prop(child(doc, "Comments"), "Text"));

  // A parse definition: its vocabulary as the single property and the
  // child, no "Vocabularies 9.1" without categories, its default categories
  // and its three tokens.
  doc = document(named(h_, kParse, "Name"));
  EXPECT_STREQ("name_words", own_prop(doc, "Vocabulary"));
  EXPECT_EQ(1, children(doc, "Vocabularies"));
  EXPECT_EQ(0, children(doc, "Vocabularies 9.1"));
  ASSERT_EQ(1, children(doc, "Deflt Cat List"));
  EXPECT_EQ(2, child(doc, "Deflt Cat List")->data_length);
  EXPECT_EQ(3, children(doc, "Token"));
  // An incomplete definition stays incomplete in its file.
  doc = document(named(h_, kCase, "Incomplete"));
  EXPECT_STREQ("Yes", versioned(doc, "9.0", "Incomplete"));

  // A match definition names its parse definition and its parsed-input flag.
  ASSERT_EQ(0, vq_locale_set(h_, kENUSA));
  doc = document(named(h_, kMatch, "Name Match"));
  EXPECT_STREQ("Name", own_prop(doc, "Zoridevoda"));
  EXPECT_STREQ("No", own_prop(doc, "Allow Parsed Input"));
}

TEST_F(Props, WriterListsDataTypeNamesAndElementNames) {
  // One preprocessing regex library: the property and the child; two: the
  // child only. Identification definitions write "Datatype1".
  auto regexlibs = [](std::initializer_list<const char*> names) {
    std::string out = "<include name=\"Preprocessing Regexlibs\"><file type=\"Preprocessing "
                      "Regexlibs\" version=\"7.0\"><data length=\"" +
                      std::to_string(names.size()) + "\">";
    for (const char* n : names) out += std::string("<record><value>") + n + "</value></record>";
    return out + "</data></file></include>";
  };
  vq_defn* one = load_case(prop("Name", "One") + dt() + regexlibs({"rx_a"}));
  ASSERT_EQ(1u, one->preprocessing_regexlib_count);
  vq_xml* doc = document(one);
  EXPECT_STREQ("rx_a", own_prop(doc, "Preprocessing Regexlib"));
  EXPECT_EQ(1, children(doc, "Preprocessing Regexlibs"));
  vq_defn* two = load_case(prop("Name", "Two") + dt() + prop("Preprocessing Regexlib", "rx_b") +
                           regexlibs({"rx_a", "rx_b"}));
  ASSERT_EQ(2u, two->preprocessing_regexlib_count);
  doc = document(two);
  EXPECT_EQ(nullptr, own_prop(doc, "Preprocessing Regexlib"));
  EXPECT_EQ(2, child(doc, "Preprocessing Regexlibs")->data_length);

  vq_defn* ident = load(kIdent, element("Dovoviraduv V8", prop("Name", "Ident") +
                                                               prop("Datatype1", "Phone") +
                                                               prop("Vocabulary", "name_words")));
  ASSERT_NE(nullptr, ident);
  struct {
    int32_t level;
    const char* element;
  } levels[] = {{0, "Dovoviraduv"}, {6, "Dovoviraduv"}, {7, "Dovoviraduv V7"},
                {8, "Dovoviraduv V8"}};
  for (const auto& l : levels) {
    ident->format_level = l.level;
    doc = document(ident);
    EXPECT_STREQ(l.element, doc->file_type);
    EXPECT_STREQ("Phone", own_prop(doc, "Datatype1"));
    EXPECT_EQ(nullptr, own_prop(doc, "Datatype"));
  }
  const char* element = nullptr;
  const char* reference = nullptr;
  ident->format_level = 7;
  ASSERT_EQ(0, vqi_defn_element_names_get(h_, ident, &element, &reference));
  EXPECT_STREQ("Dovoviraduv", reference);
  vq_defn guess;
  memset(&guess, 0, sizeof guess);
  guess.type = kGuess;
  guess.format_level = 8;
  ASSERT_EQ(0, vqi_defn_element_names_get(h_, &guess, &element, &reference));
  EXPECT_STREQ("Riderivazid V8", element);
  EXPECT_STREQ("Riderivazid", reference);
  guess.type = VQ_DEFN_TYPE_FREED;
  EXPECT_EQ(VQ_E_NOT_FOUND, vqi_defn_element_names_get(h_, &guess, &element, &reference));
}

TEST_F(Props, WrittenDefinitionReadsBackTheSame) {
  std::string layouts =
      "<include name=\"Layouts\"><file type=\"Layouts\" version=\"1.0\">" +
      props_doc("9.5", prop("User Modified", "Yes")) + "</file></include>";
  vq_defn* d = load(kParse, element("Zoridevoda", prop("Name", "Source") + dt("Phone") +
                                                      prop("Vocabulary", "other_words") +
                                                      prop("Fuzzy Vocab Threshold", "75") +
                                                      prop("Chop Table", "ch_a") +
                                                      prop("Surface", "N") + prop("Editable", "Y") +
                                                      cats({{"AB", 30}}) +
                                                      tokens({"AREA CODE", "NUMBER"}) + layouts));
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(1u, d->layout_user_modified);
  vq_xml* doc = document(d);
  ASSERT_NE(nullptr, child(doc, "Layouts"));
  EXPECT_STREQ("Yes", versioned(child(doc, "Layouts"), "9.5", "User Modified"));
  ASSERT_EQ(0, vqi_xml_setprop(h_, doc, "Name", "Copy"));
  vq_defn* copy = load(kParse, doc);
  d = named(h_, kParse, "Source");
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("Copy", copy->name);
  EXPECT_EQ(d->valid, copy->valid);
  EXPECT_EQ(0u, copy->surface);
  EXPECT_EQ(1u, copy->editable);
  EXPECT_EQ(d->datatype_index, copy->datatype_index);
  EXPECT_EQ(d->chopper_index, copy->chopper_index);
  ASSERT_EQ(1u, copy->vocabulary_count);
  EXPECT_EQ(d->vocabularies[0].library, copy->vocabularies[0].library);
  EXPECT_EQ(75u, copy->fuzzy_params[0].threshold);
  EXPECT_EQ(2u, copy->tokens.count);
  EXPECT_EQ(1, vqi_ptrarray_count(&copy->default_categories));
  EXPECT_EQ(1u, copy->layout_user_modified);
  // Each record holds its own reference on the shared libraries.
  EXPECT_EQ(2u, refs(h_, VQ_LIB_CHOPPER, d->chopper_index));
}

TEST_F(Props, GenericBackEndsOfCommonAttributes) {
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(h_, kEN, VQ_LOCALE_LOAD_ALL));
  uint32_t parse = find(h_, kParse, "Name");
  ASSERT_NE(kNone, parse);

  // Default categories.
  uint32_t position = 0, count = 0, likelihood = 0;
  EXPECT_EQ(0, vqi_defn_default_category_add(h_, kParse, parse, &position));
  EXPECT_EQ(2u, position);
  EXPECT_EQ(0, vqi_defn_default_category_info_set(h_, kParse, parse, 2, "sfx", 70, 1));
  char abbreviation[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vqi_defn_default_category_info_get(h_, kParse, parse, 2, 1, abbreviation,
                                                  &likelihood));
  EXPECT_STREQ("SFX", abbreviation);
  EXPECT_EQ(70u, likelihood);
  vqi_session_error_reset(h_);
  EXPECT_EQ(VQ_E_ARG, vqi_defn_default_category_info_set(h_, kParse, parse, 2, "sfx", 95, 1));
  EXPECT_EQ(VQ_E_ARG, vqi_defn_default_category_info_set(h_, kParse, parse, 2, "", 50, 1));
  EXPECT_EQ(0u, error_count(h_));
  EXPECT_EQ(VQ_E_RANGE, vqi_defn_default_category_info_get(h_, kParse, parse, 3, 1, abbreviation,
                                                           &likelihood));
  EXPECT_EQ(50u, likelihood);
  EXPECT_NE(std::string::npos, errors(h_).find("\"Name\" has no default category at position"));
  EXPECT_EQ(0, vqi_defn_default_category_delete(h_, kParse, parse, 0));
  EXPECT_EQ(0, vqi_defn_default_category_count_get(h_, kParse, parse, &count));
  EXPECT_EQ(2u, count);

  // Deprecation raises an empty version to 9.0.
  uint32_t hidden = find(h_, kCase, "Hidden");
  EXPECT_EQ(0, vqi_defn_deprecated_info_set(h_, kCase, hidden, 1, "Other", 1));
  uint32_t flag = 0;
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vqi_defn_deprecated_info_get(h_, kCase, hidden, &flag, text, 1));
  EXPECT_EQ(1u, flag);
  EXPECT_STREQ("Other", text);
  EXPECT_STREQ("9.0", defn(h_, kCase, hidden)->version);

  // The chopper: set, read back, removed by an empty name (its reference
  // given back).
  EXPECT_EQ(0, vqi_defn_chopper_name_set(h_, kCase, hidden, "ch_a", 1));
  char name[VQ_NAME_TEXT_SIZE];
  EXPECT_EQ(0, vqi_defn_chopper_name_get(h_, kCase, hidden, 1, name));
  EXPECT_STREQ("ch_a", name);
  uint32_t chopper = defn(h_, kCase, hidden)->chopper_index;
  EXPECT_EQ(1u, refs(h_, VQ_LIB_CHOPPER, chopper));
  EXPECT_EQ(0, vqi_defn_chopper_name_set(h_, kCase, hidden, "", 1));
  EXPECT_EQ(kNone, defn(h_, kCase, hidden)->chopper_index);
  EXPECT_EQ(0u, refs(h_, VQ_LIB_CHOPPER, chopper));

  // Clearing the incomplete flag clears the mark of a definition read as
  // incomplete.
  uint32_t incomplete = find(h_, kCase, "Incomplete");
  EXPECT_EQ(VQ_DEFN_INFO_INCOMPLETE,
            defn(h_, kCase, incomplete)->valid_flag_info & VQ_DEFN_INFO_INCOMPLETE);
  EXPECT_EQ(0, vqi_defn_incomplete_set(h_, kCase, incomplete, 0));
  EXPECT_EQ(0u, defn(h_, kCase, incomplete)->valid_flag_info & VQ_DEFN_INFO_INCOMPLETE);

  // Comments: a document without includes is not kept.
  vq_xml* empty = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Comments", "1.0", &empty));
  EXPECT_EQ(0, vqi_defn_comments_set(h_, kCase, hidden, empty));
  vq_xml* got = empty;
  EXPECT_EQ(0, vqi_defn_comments_get(h_, kCase, hidden, &got));
  EXPECT_EQ(nullptr, got);
  vq_xml* inner = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Text", "1.0", &inner));
  ASSERT_EQ(0, vqi_xml_addref(h_, empty, "Text", VQ_XML_REF_EMBEDDED, inner));
  EXPECT_EQ(0, vqi_defn_comments_set(h_, kCase, hidden, empty));  // now the record's
  EXPECT_EQ(0, vqi_defn_comments_get(h_, kCase, hidden, &got));
  EXPECT_EQ(empty, got);
}

TEST_F(Props, DataTypeIndexIsGivenInTheCurrentLocale) {
  Session s;
  vq_session* e = edit(s);
  ASSERT_EQ(VQ_W_PARTLY_LOADED, vq_mrl_locale_load(e, kENUSA, VQ_LOCALE_LOAD_ALL));
  // EN's parse definition, seen from ENUSA: L1's "Name" is one step above
  // EN and two above ENUSA.
  uint32_t parse = find(e, kParse, "Name");
  EXPECT_EQ(256u, parse);
  EXPECT_EQ(256u, defn(e, kParse, parse)->datatype_index);
  uint32_t index = 0;
  EXPECT_EQ(0, vqi_defn_datatype_index_get(e, kParse, parse, &index));
  EXPECT_EQ(512u, index);
  // The match definition of ENUSA found its parse definition by name in the
  // edit-mode form, and the data types agreed.
  vq_defn* match = named(e, kMatch, "Name Match");
  ASSERT_NE(nullptr, match);
  EXPECT_EQ(256u, match->tokenize_defn_index);
  EXPECT_EQ(1u, match->valid);
}

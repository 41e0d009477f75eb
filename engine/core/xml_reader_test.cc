// The XML reader: the fixtures of testdata/xml/ (one per reader error and a
// few good documents), how errors are recorded, named references, and bad
// input made in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_xml.h"

namespace {

namespace fs = std::filesystem;

// The fixture directory of the source tree.
std::string fixture_dir() {
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "testdata" / "xml").string();
}
std::string fixture(const std::string& name) { return fixture_dir() + "/" + name; }

const char kMessagePrefix[] = "The XML document could not be read: ";

class XmlReader : public vqtest::HandleFixture {
 protected:
  void SetUp() override {
    HandleFixture::SetUp();
    // Named references resolve through the search path, like every
    // knowledge-base name.
    ASSERT_EQ(0, vqi_search_path_set(h(), fixture_dir().c_str()));
  }
  vq_session* h() { return h_.get(); }

  // Reads a file with a fresh error list; the document stays in doc_.
  int read(const std::string& path, uint32_t flags = 0) {
    free_doc();
    vqi_session_error_reset(h());
    return vqi_xml_read(h(), path.c_str(), flags, &doc_);
  }
  int read_text(const std::string& text, uint32_t flags = 0, const char* name = "memory") {
    free_doc();
    vqi_session_error_reset(h());
    return vqi_xml_read_buffer(h(), name, text.data(), text.size(), flags, &doc_);
  }
  void free_doc() {
    vqx_xml_free(h(), doc_);
    doc_ = nullptr;
  }
  std::string last_text() { return h()->last_error ? h()->last_error->text : ""; }
  void TearDown() override { free_doc(); }

  vq_xml* doc_ = nullptr;
};

std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmxml>\n" + body + "</tmxml>\n";
}

// Every reader error: the code, the recorded message with its error text,
// and whether the partly built document is handed out (callback errors) or
// not (parse errors).
TEST_F(XmlReader, EachFixtureGivesItsErrorWithMessage52) {
  struct Case {
    const char* file;
    int code;
    bool document;
    int line = 1;  // every fixture is smaller than one block of the parser
  } cases[] = {
      {"parse_not_well_formed.xml", -5001, false},
      {"parse_truncated.xml", -5001, false},
      {"parse_bad_utf8.xml", -5001, false},
      {"parse_empty.xml", -5001, false, 0},  // no block was handed to the parser
      {"element_unknown.xml", -5002, true},
      {"element_property_after_include.xml", -5002, true},
      {"element_layout_after_record.xml", -5002, true},
      {"element_second_file.xml", -5002, true},
      {"element_include_two_documents.xml", -5002, true},
      {"element_include_document_and_ref.xml", -5002, true},
      {"no_file.xml", -5003, false},
      {"file_no_type.xml", -5004, true},
      {"file_empty_type.xml", -5004, true},
      {"file_no_version.xml", -5005, true},
      {"property_no_name.xml", -5006, true},
      {"include_no_name.xml", -5007, true},
      {"column_type_null.xml", -5008, true},
      {"column_type_unknown.xml", -5008, true},
      {"length_too_few_records.xml", -5009, true},
      {"length_too_many_records.xml", -5009, true},
      {"length_negative.xml", -5009, true},
      {"width_too_few_columns.xml", -5010, true},
      {"width_too_many_columns.xml", -5010, true},
      {"width_negative.xml", -5010, true},
      {"field_unknown_column.xml", -5011, true},
      {"field_no_column.xml", -5011, true},
  };
  for (const Case& c : cases) {
    std::string path = fixture(c.file);
    EXPECT_EQ(c.code, read(path)) << c.file;
    EXPECT_EQ(c.document, doc_ != nullptr) << c.file;
    ASSERT_EQ(1u, h()->error_count) << c.file;
    EXPECT_EQ(c.code, h()->last_error->code) << c.file;
    EXPECT_EQ(kMessagePrefix + std::to_string(c.code) + " - Read error at line " +
                  std::to_string(c.line) + " in file " + path,
              last_text())
        << c.file;
  }
}

TEST_F(XmlReader, PartlyBuiltDocumentKeepsWhatWasRead) {
  EXPECT_EQ(-5009, read(fixture("length_too_few_records.xml")));
  ASSERT_NE(nullptr, doc_);
  EXPECT_STREQ("a", vqi_xml_getprop(h(), doc_, "A"));
  ASSERT_EQ(1, doc_->data_length);
  EXPECT_STREQ("k", doc_->records[0].key);
  EXPECT_STREQ("v", doc_->records[0].value);

  EXPECT_EQ(-5002, read(fixture("element_include_document_and_ref.xml")));
  ASSERT_NE(nullptr, doc_);
  ASSERT_EQ(1, doc_->include_count);
  EXPECT_STREQ("A", doc_->includes[0].doc->file_type);
}

TEST_F(XmlReader, OpenFailureNamesTheFullFile) {
  std::string base = dir_.sub("absent");
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, read(base, 0));
  EXPECT_EQ(nullptr, doc_);
  EXPECT_EQ(kMessagePrefix + base + ".xml", last_text());
}

TEST_F(XmlReader, GoodDocumentsReadWhole) {
  ASSERT_EQ(0, read(fixture("good_properties.xml")));
  EXPECT_STREQ("Locale Settings", doc_->file_type);
  EXPECT_STREQ("9.8", doc_->version);
  EXPECT_EQ(6, doc_->prop_count);  // two of the same name, both kept
  EXPECT_STREQ("English (United States)", vqi_xml_getprop(h(), doc_, "Name"));
  EXPECT_STREQ("  spaces stay  ", vqi_xml_getprop(h(), doc_, "Padded"));
  EXPECT_STREQ("a<b & \"c\" 'd' > e", vqi_xml_getprop(h(), doc_, "Markup"));
  EXPECT_EQ(0u, h()->error_count);

  ASSERT_EQ(0, read(fixture("good_typed.xml")));
  ASSERT_EQ(2, doc_->width);
  EXPECT_EQ(VQ_XML_TYPE_INT, doc_->columns[1].type);
  ASSERT_EQ(3, doc_->data_length);
  EXPECT_STREQ("\xc3\x85lborg \xc2\xb1 \xe6\x9d\xb1\xe4\xba\xac", doc_->records[0].fields[0].text);
  EXPECT_EQ(-12, doc_->records[0].fields[1].number);
  EXPECT_STREQ("first", doc_->records[0].value);
  EXPECT_STREQ("", doc_->records[1].fields[0].text);
  EXPECT_EQ(nullptr, doc_->records[1].value);
  EXPECT_STREQ("", doc_->records[2].key);  // no "key": the empty key
  EXPECT_EQ(2147483647, doc_->records[2].fields[1].number);

  ASSERT_EQ(0, read(fixture("good_untyped_column.xml")));
  EXPECT_EQ(VQ_XML_TYPE_STRING, doc_->columns[0].type);

  ASSERT_EQ(0, read(fixture("good_loose.xml")));  // unknown attributes ignored
  ASSERT_EQ(2, doc_->data_length);
  EXPECT_STREQ("r2", doc_->records[1].key);
}

TEST_F(XmlReader, IncludesEmbeddedAndNamed) {
  ASSERT_EQ(0, read(fixture("good_includes.xml")));
  ASSERT_EQ(3, doc_->include_count);
  EXPECT_EQ((uint32_t)VQ_XML_REF_EMBEDDED, doc_->includes[0].kind);
  EXPECT_STREQ("Data team", vqi_xml_getprop(h(), doc_, "Owner"));  // from the property document
  vq_xml* comments = vqi_xml_ref_doc_get(doc_, "Comments");
  ASSERT_NE(nullptr, comments);
  EXPECT_STREQ("kept as is", comments->records[0].value);
  const vq_xml_ref& named = doc_->includes[2];
  EXPECT_EQ((uint32_t)VQ_XML_REF_NAMED, named.kind);
  EXPECT_STREQ("good_ref_target", named.ref_name);
  ASSERT_NE(nullptr, named.doc);
  EXPECT_STREQ("Parse Definition", named.doc->file_type);
}

TEST_F(XmlReader, ControlCharacterReferencesAreRestored) {
  ASSERT_EQ(0, read(fixture("good_control_chars.xml")));
  EXPECT_STREQ("one\ntwo\ttab\r", vqi_xml_getprop(h(), doc_, "Lines"));
  EXPECT_STREQ("key\nwith line feed", doc_->records[0].key);
  EXPECT_STREQ("bell\x07 del\x7f", doc_->records[0].value);

  // Code points of the range whose low byte is no control character are
  // dropped; so is U+10FF00, which a text cannot hold.
  ASSERT_EQ(0, read_text(wrap("<file type=\"T\" version=\"1\"><property name=\"P\">a&#x10ff41;b&#x10ff00;c"
                              "</property><data length=\"0\"></data></file>")));
  EXPECT_STREQ("abc", vqi_xml_getprop(h(), doc_, "P"));
}

TEST_F(XmlReader, SortFlagSortsAfterReading) {
  ASSERT_EQ(0, read(fixture("good_keyed.xml")));
  EXPECT_STREQ("b", doc_->records[0].key);  // the file's order
  ASSERT_EQ(0, read(fixture("good_keyed.xml"), VQ_XML_SORT));
  EXPECT_STREQ("a", doc_->records[0].key);
  EXPECT_STREQ("a", doc_->records[1].key);
  EXPECT_STREQ("c", doc_->records[3].key);
  EXPECT_TRUE(doc_->flags & VQ_XML_FLAG_SORTED);
}

TEST_F(XmlReader, LinesCountBlocksOfTheParser) {
  // 5000 bytes whose fault (a record too many) lies in the last block.
  std::string body = "<file type=\"T\" version=\"1\"><data length=\"1\"><record key=\"a\"></record>";
  std::string text = wrap(body);
  std::string filler(5000 - text.size() - 40, ' ');
  text = wrap(body + filler + "<record key=\"b\"></record></data></file>");
  ASSERT_GT(text.size(), 4092u);
  ASSERT_LE(text.size(), 5115u);
  EXPECT_EQ(-5009, read_text(text, 0, "five_blocks"));
  EXPECT_EQ(std::string(kMessagePrefix) + "-5009 - Read error at line 5 in file five_blocks", last_text());
}

TEST_F(XmlReader, ScrambledContentFaultsBecomeInternalError) {
  std::string text = vqtest::read_file(fixture("length_too_few_records.xml"));
  EXPECT_EQ(VQ_E_CONTENT, read_text(text, VQ_XML_SCRAMBLED));
  EXPECT_EQ(std::string(kMessagePrefix) + "internal error", last_text());
  EXPECT_NE(nullptr, doc_);
}

TEST_F(XmlReader, NamedReferenceFailures) {
  // A missing file fails the whole read with the file layer's code; the
  // inner read records the file's name, the outer one repeats it.
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, read(fixture("ref_missing_file.xml")));
  std::string inner = std::string(kMessagePrefix) + "no_such_document.xml";
  ASSERT_EQ(2u, h()->error_count);
  EXPECT_EQ(inner, h()->errors[0].text);
  EXPECT_EQ(inner, last_text());
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, h()->last_error->code);
  ASSERT_NE(nullptr, doc_);
  EXPECT_EQ(0, doc_->include_count);  // the failed include is not counted

  // A reference back into the chain of files being read.
  for (const char* file : {"ref_self.xml", "ref_cycle_a.xml"}) {
    EXPECT_EQ(VQ_E_CONTENT, read(fixture(file))) << file;
    EXPECT_NE(std::string::npos, last_text().find("Reference cycle")) << last_text();
  }
}

TEST_F(XmlReader, NamedReferencesNestedTooDeeply) {
  // chain_0 refers to chain_1 ... to chain_40: more files than the limit.
  for (int i = 0; i <= 40; i++) {
    std::string include =
        i < 40 ? "<include name=\"N\"><ref>chain_" + std::to_string(i + 1) + "</ref></include>" : "";
    dir_.write("chain_" + std::to_string(i) + ".xml",
               wrap("<file type=\"T\" version=\"1\">" + include + "<data length=\"0\"></data></file>"));
  }
  ASSERT_EQ(0, vqi_search_path_set(h(), dir_.path().c_str()));
  EXPECT_EQ(VQ_E_CONTENT, read(dir_.sub("chain_0.xml")));
  EXPECT_NE(std::string::npos, last_text().find("References nested too deeply")) << last_text();
  EXPECT_EQ(0, read(dir_.sub("chain_10.xml")));  // 31 files: within the limit
}

TEST_F(XmlReader, BadInputGivesErrorsNotCrashes) {
  std::string file_open = "<file type=\"T\" version=\"1\">";
  std::string file_close = "<data length=\"0\"></data></file>";

  // Embedded documents nested past the limit, first left open (a parse
  // error: no document), then closed (the partly built document).
  std::string deep;
  for (int i = 0; i < 200; i++) deep += file_open + "<include name=\"I\">";
  EXPECT_EQ(-5001, read_text(wrap(deep)));
  EXPECT_EQ(nullptr, doc_);
  deep.clear();
  for (int i = 0; i < 100; i++) deep += file_open + "<include name=\"I\">";
  deep += file_open + file_close;
  for (int i = 0; i < 100; i++) deep += "</include>" + file_close;
  EXPECT_EQ(-5002, read_text(wrap(deep)));
  EXPECT_NE(std::string::npos, last_text().find("Documents nested too deeply")) << last_text();
  ASSERT_NE(nullptr, doc_);

  // Deeply nested unknown elements.
  std::string nest;
  for (int i = 0; i < 10000; i++) nest += "<x>";
  for (int i = 0; i < 10000; i++) nest += "</x>";
  EXPECT_EQ(-5002, read_text(wrap(file_open + nest + file_close)));

  // A huge attribute value: kept whole as a key, cut in a name field.
  std::string huge(1 << 20, 'v');
  ASSERT_EQ(0, read_text(wrap(file_open + "<property name=\"" + huge + "\">x</property><data length=\"1\">"
                              "<record key=\"" + huge + "\"></record></data></file>")));
  EXPECT_EQ(std::string(31, 'v'), doc_->props[0].name);
  EXPECT_EQ(huge, doc_->records[0].key);

  // A huge declared length allocates nothing up front.
  EXPECT_EQ(-5009, read_text(wrap(file_open + "<data length=\"2000000000\"></data></file>")));
  EXPECT_EQ(-5009, read_text(wrap(file_open + "<data length=\"99999999999999999999\"></data></file>")));

  // Not XML at all, and text after the document element.
  EXPECT_EQ(-5001, read_text("\x01\x02garbage"));
  EXPECT_EQ(nullptr, doc_);
  EXPECT_EQ(-5001, read_text(wrap(file_open + file_close) + "<tmxml/>"));
  EXPECT_EQ(nullptr, doc_);
  EXPECT_EQ(-5003, read_text("<tmxml/>"));
  EXPECT_EQ(-5002, read_text("<file type=\"T\" version=\"1\"/>"));
}

// Fields find their column by name whatever their order; of two columns
// with one name the last is taken.
TEST_F(XmlReader, FieldsFindTheirColumnsInAnyOrder) {
  struct Case {
    const char* columns;  // names of the string columns
    const char* fields;   // column="name">text pairs, in the file's order
    std::vector<std::string> want;  // field texts by column; "-" for none
  };
  const Case cases[] = {
      {"A B C", "A=1 B=2 C=3", {"1", "2", "3"}},
      {"A B C", "C=3 A=1 B=2", {"1", "2", "3"}},
      {"A B C", "B=2", {"-", "2", "-"}},
      {"A B A", "A=1 B=2 A=3", {"-", "2", "3"}},
      {"A A", "A=1", {"-", "1"}},
      {"A B", "A=1 A=2", {"2", "-"}},
  };
  for (const Case& c : cases) {
    std::istringstream columns(c.columns), fields(c.fields);
    std::string layout, record, word;
    int width = 0;
    while (columns >> word) layout += "<column>" + word + "</column>", width++;
    while (fields >> word) {
      size_t eq = word.find('=');
      record += "<field column=\"" + word.substr(0, eq) + "\">" + word.substr(eq + 1) + "</field>";
    }
    std::string body = "<file type=\"T\" version=\"1\"><data length=\"2\"><layout width=\"" +
                       std::to_string(width) + "\">" + layout + "</layout><record key=\"k\">" + record +
                       "</record><record key=\"l\">" + record + "</record></data></file>";
    ASSERT_EQ(0, read_text(wrap(body))) << c.columns << " / " << c.fields << ": " << last_text();
    for (int r = 0; r < 2; r++)
      for (int k = 0; k < width; k++) {
        const char* text = doc_->records[r].fields[k].text;
        EXPECT_EQ(c.want[k], text ? text : "-") << c.columns << " / " << c.fields << " column " << k;
      }
  }
}

// Embedded documents one after another and one inside another, with texts
// longer than a first text buffer: each keeps its own texts, and the
// enclosing document reads on after them.
TEST_F(XmlReader, EmbeddedDocumentsInTurnKeepTheirTexts) {
  std::string long_text(1000, 'x');
  auto doc = [](const std::string& type, const std::string& value, const std::string& inner) {
    return "<file type=\"" + type + "\" version=\"1\"><property name=\"P\">" + value + "</property>" +
           inner + "<data length=\"1\"><record key=\"" + type + "\"><value>" + value +
           "</value></record></data></file>";
  };
  std::string inner = "<include name=\"C\">" + doc("C", long_text + "c", "") + "</include>";
  std::string body = doc("Top", "top",
                         "<include name=\"A\">" + doc("A", long_text, "") + "</include>"
                         "<include name=\"B\">" + doc("B", "b", inner) + "</include>");
  ASSERT_EQ(0, read_text(wrap(body))) << last_text();
  ASSERT_EQ(2, doc_->include_count);
  EXPECT_STREQ("top", doc_->props[0].value);
  EXPECT_STREQ("top", doc_->records[0].value);
  const vq_xml* a = doc_->includes[0].doc;
  const vq_xml* b = doc_->includes[1].doc;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(long_text, a->props[0].value);
  EXPECT_EQ(long_text, a->records[0].value);
  EXPECT_STREQ("b", b->props[0].value);
  EXPECT_STREQ("b", b->records[0].value);
  ASSERT_EQ(1, b->include_count);
  EXPECT_EQ(long_text + "c", b->includes[0].doc->records[0].value);
  // A fault inside the second embedded document fails the read with the
  // partly built document, the first one whole in it.
  std::string bad = doc("Top", "top",
                        "<include name=\"A\">" + doc("A", "a", "") + "</include><include name=\"B\">"
                        "<file type=\"B\" version=\"1\"><data length=\"2\"></data></file></include>");
  EXPECT_EQ(-5009, read_text(wrap(bad)));
  ASSERT_NE(nullptr, doc_);
  ASSERT_GE(doc_->include_count, 1);
  EXPECT_STREQ("a", doc_->includes[0].doc->records[0].value);
}

// Texts: an element without children keeps its text whole (white space,
// entities, line breaks); text around elements with children, between the
// tags, never reaches a value.
TEST_F(XmlReader, TextsBelongToTheElementsWithoutChildren) {
  const std::string file = "<file type=\"T\" version=\"1\">";
  ASSERT_EQ(0, read_text(wrap(file + "\n  loose text\n  <property name=\"p\">  spaced  </property> after\n"
                              "<property name=\"q\">a&amp;b\n c&#10;d</property>\n"
                              "<data length=\"2\"> x <layout width=\"2\"> y <column> C </column>"
                              "<column type=\"int\">N</column> z </layout>\n"
                              "<record key=\"k\">  junk  <field column=\" C \">f</field> between "
                              "<field column=\"N\"> 42 </field> more <value></value>  tail </record>"
                              "<record key=\"l\">  <value>\tv\t</value>\n</record>\n</data>\n</file>\n")))
      << last_text();
  ASSERT_EQ(2, doc_->prop_count);
  EXPECT_STREQ("  spaced  ", doc_->props[0].value);
  EXPECT_STREQ("a&b\n c\nd", doc_->props[1].value);
  ASSERT_EQ(2, doc_->width);
  EXPECT_STREQ(" C ", doc_->columns[0].name);
  ASSERT_EQ(2, doc_->data_length);
  EXPECT_STREQ("f", doc_->records[0].fields[0].text);
  EXPECT_EQ(42, doc_->records[0].fields[1].number);
  EXPECT_STREQ("", doc_->records[0].value);
  EXPECT_STREQ("\tv\t", doc_->records[1].value);
  EXPECT_EQ(nullptr, doc_->records[1].fields[0].text);
}

// Names are cut to 31 bytes after restoring, whatever their characters.
TEST_F(XmlReader, NamesAreRestoredThenCut) {
  const std::string a31(31, 'a');
  const struct {
    std::string given;  // the attribute as written
    std::string want;
  } cases[] = {
      {"abc", "abc"},
      {a31, a31},
      {a31 + "b", a31},
      {a31 + "\xc3\xa9", a31},
      {"ab\xc3\xa9" "cd", "ab\xc3\xa9" "cd"},
      {"a&#x10ff41;b", "ab"},
      {"a&#x10ff09;b", "a\tb"},
      {a31 + "&#x10ff41;", a31},
      {std::string(29, 'a') + "&#x10ff41;&#x10ff41;bc", std::string(29, 'a') + "bc"},
      {std::string(30, 'a') + "\xe2\x82\xac", std::string(30, 'a')},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(0, read_text(wrap("<file type=\"T\" version=\"1\"><property name=\"" + c.given +
                                "\">v</property><data length=\"0\"></data></file>")))
        << c.given << ": " << last_text();
    EXPECT_EQ(c.want, doc_->props[0].name) << c.given;
    // A column named in the same words, and a field that names it so.
    ASSERT_EQ(0, read_text(wrap("<file type=\"T\" version=\"1\"><data length=\"1\"><layout width=\"2\">"
                                "<column>other</column><column>" + c.given + "</column></layout>"
                                "<record key=\"k\"><field column=\"other\">o</field><field column=\"" +
                                c.given + "\">g</field></record></data></file>")))
        << c.given << ": " << last_text();
    EXPECT_EQ(c.want, doc_->columns[1].name) << c.given;
    EXPECT_STREQ("o", doc_->records[0].fields[0].text) << c.given;
    EXPECT_STREQ("g", doc_->records[0].fields[1].text) << c.given;
  }
}

TEST_F(XmlReader, NamesAreCutOnCharacterBoundaries) {
  // 30 ASCII bytes then a two-byte character: the name keeps 30 bytes.
  std::string name = std::string(30, 'n') + "\xc3\xa9";
  ASSERT_EQ(0, read_text(wrap("<file type=\"T\" version=\"1\"><property name=\"" + name +
                              "\">v</property><data length=\"0\"></data></file>")));
  EXPECT_EQ(std::string(30, 'n'), doc_->props[0].name);
  // A control character counts as one byte once restored.
  std::string tabs;
  for (int i = 0; i < 31; i++) tabs += "&#x10ff09;";
  ASSERT_EQ(0, read_text(wrap("<file type=\"T\" version=\"1\"><property name=\"" + tabs +
                              "\">v</property><data length=\"0\"></data></file>")));
  EXPECT_EQ(std::string(31, '\t'), doc_->props[0].name);
}

}  // namespace

/*
** Tests of the XML DOM: building, reading and writing trees, escaping,
** moving and importing elements, and the refusals of the reader (bad
** documents, document type declarations, depth and size limits) with their
** line and column and without a partial tree.
*/
#include "domxml.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

std::string text_of(const VqDom& dom, bool declaration, VqDomNode node = VqDomNode()) {
  VqbString out;
  EXPECT_TRUE(dom.serialize(out, declaration, node)) << dom.getErrorMessage().c_str();
  return out.str();
}

TEST(DomXml, BuildsAndWritesAttributesInTheirOrder) {
  VqDom dom;
  ASSERT_TRUE(dom.startNewDocument("velquordocument"));
  VqDomNode root = dom.getRoot();
  ASSERT_FALSE(root.null());
  EXPECT_TRUE(root.setAttributeValue("version", "1"));
  EXPECT_TRUE(root.setAttributeValue("class", "wfjob"));
  EXPECT_TRUE(root.setAttributeValue("a", "x"));
  EXPECT_TRUE(root.setAttributeValue("version", "2")); /* replaced in place */
  VqDomNode job = root.addChild("job");
  ASSERT_FALSE(job.null());
  job.setAttributeValue("id", "J1");
  VqDomNode desc = job.addChild("description");
  desc.setValue("first");
  job.addChild("nodes");
  EXPECT_EQ(text_of(dom, true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<velquordocument version=\"2\" class=\"wfjob\" a=\"x\">"
            "<job id=\"J1\"><description>first</description><nodes/></job></velquordocument>");
  EXPECT_EQ(text_of(dom, false, job),
            "<job id=\"J1\"><description>first</description><nodes/></job>");
  EXPECT_TRUE(root.getAttributeValue("missing").isNull());
  EXPECT_FALSE(root.getAttributeValue("a").isNull());
  EXPECT_TRUE(root.removeAttribute("a"));
  EXPECT_FALSE(root.removeAttribute("a"));
  EXPECT_TRUE(root.getAttributeValue("a").isNull());
}

/* A document read and written again keeps its element tree and attribute
** order; serialising with false gives the element alone. */
TEST(DomXml, ReadsWhatItWritesAndDropsCommentsAndDeclaration) {
  const char* text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- a comment --><root z=\"1\" a=\"2\"><?pi data?>"
      "<n id=\"x\">v<![CDATA[<raw>&]]>w</n><!-- more --><m/></root>";
  VqDom dom;
  ASSERT_TRUE(dom.loadXML(text)) << dom.getErrorMessage().c_str();
  VqDomNode root = dom.getRoot();
  EXPECT_EQ(root.getName().str(), "root");
  VqDomNode n = root.getFirstChild();
  EXPECT_EQ(n.getName().str(), "n");
  EXPECT_EQ(n.getValue().str(), "v<raw>&w");
  VqDomNode m = n.getNextSibling();
  EXPECT_EQ(m.getName().str(), "m");
  EXPECT_TRUE(m.getNextSibling().null());
  EXPECT_TRUE(m.getFirstChild().null());
  EXPECT_EQ(m.getParent(), root);
  std::string out = text_of(dom, false);
  EXPECT_EQ(out, "<root z=\"1\" a=\"2\"><n id=\"x\">v&lt;raw&gt;&amp;w</n><m/></root>");
  VqDom again;
  ASSERT_TRUE(again.loadXML(out.c_str()));
  EXPECT_EQ(text_of(again, false), out);
}

/* Every special character, in a text and in an attribute, survives a write
** and a read; so do line ends and tabs in attribute values, which a reader
** would otherwise turn into blanks. */
TEST(DomXml, EscapesTextsAndAttributeValues) {
  const std::string values[] = {"a<b&'c\"", "x > y", "line\nbreak\tand\r\nreturn", "&amp;",
                                "]]>", "Ärger €"};
  for (const std::string& v : values) {
    VqDom dom;
    ASSERT_TRUE(dom.startNewDocument("r"));
    dom.getRoot().setAttributeValue("v", v.c_str());
    dom.getRoot().addChild("t").setValue(v.c_str());
    std::string out = text_of(dom, true);
    VqDom back;
    ASSERT_TRUE(back.loadXML(out.c_str())) << out << ": " << back.getErrorMessage().c_str();
    EXPECT_EQ(back.getRoot().getAttributeValue("v").str(), v) << out;
    EXPECT_EQ(back.getRoot().getFirstChild().getValue().str(), v) << out;
  }
}

/* What XML cannot hold is written as '?', so that the writer's output is
** always well-formed; names that are not XML names are refused. */
TEST(DomXml, WriterStaysWellFormedWhateverItIsGiven) {
  VqDom dom;
  ASSERT_TRUE(dom.startNewDocument("r"));
  VqDomNode root = dom.getRoot();
  root.setAttributeValue("v", "a\x01" "b\xff" "c\xc3");
  root.setValue("\x1f\xed\xa0\x80z");
  EXPECT_EQ(text_of(dom, false), "<r v=\"a?b?c?\">????z</r>");

  const char* bad_names[] = {"", "1a", "a b", "a>b", "a=b", "-x", "a\"b", "\xff", "a\x01"};
  for (const char* name : bad_names) {
    EXPECT_TRUE(root.addChild(name).null()) << name;
    EXPECT_FALSE(root.setAttributeValue(name, "v")) << name;
    EXPECT_NE(std::string(dom.getErrorMessage().c_str()).find("is not a valid XML name"),
              std::string::npos);
  }
  EXPECT_TRUE(root.addChild(nullptr).null());
  VqDom other;
  EXPECT_FALSE(other.startNewDocument("a b"));
  EXPECT_TRUE(other.getRoot().null());
  /* Names with other letters than ASCII ones are XML names too. */
  VqDomNode umlaut = root.addChild("Größe");
  ASSERT_FALSE(umlaut.null());
  EXPECT_TRUE(umlaut.setAttributeValue("état", "1"));
  EXPECT_TRUE(root.addChild("a\xc3\x97").null()); /* U+00D7 is no name character */
  std::string out = text_of(dom, false);
  VqDom back;
  EXPECT_TRUE(back.loadXML(out.c_str())) << out;
}

TEST(DomXml, MovesImportsAndRemovesElements) {
  VqDom dom;
  ASSERT_TRUE(dom.loadXML("<job><a><x k=\"1\">t</x></a><b/></job>"));
  VqDomNode root = dom.getRoot();
  VqDomNode a = root.getFirstChild();
  VqDomNode b = a.getNextSibling();
  VqDomNode x = a.getFirstChild();
  EXPECT_TRUE(b.appendChild(x)); /* moved */
  EXPECT_EQ(text_of(dom, false), "<job><a/><b><x k=\"1\">t</x></b></job>");
  EXPECT_FALSE(x.appendChild(b));    /* b holds x */
  EXPECT_FALSE(b.appendChild(b));
  EXPECT_FALSE(a.appendChild(root)); /* the root stays the root */
  EXPECT_FALSE(root.remove());

  VqDom other;
  ASSERT_TRUE(other.startNewDocument("copy"));
  EXPECT_FALSE(other.getRoot().appendChild(b)); /* another document's element */
  VqDomNode imported = other.importNode(b);
  ASSERT_FALSE(imported.null());
  EXPECT_TRUE(imported.getParent().null());
  EXPECT_EQ(text_of(other, false), "<copy/>"); /* not attached yet */
  EXPECT_TRUE(other.getRoot().appendChild(imported));
  EXPECT_EQ(text_of(other, false), "<copy><b><x k=\"1\">t</x></b></copy>");
  b.setAttributeValue("changed", "1"); /* the copy is a copy */
  EXPECT_EQ(text_of(other, false), "<copy><b><x k=\"1\">t</x></b></copy>");
  EXPECT_TRUE(other.importNode(VqDomNode()).null());

  EXPECT_TRUE(a.remove());
  EXPECT_TRUE(a.getParent().null());
  EXPECT_EQ(text_of(dom, false), "<job><b changed=\"1\"><x k=\"1\">t</x></b></job>");
  EXPECT_EQ(text_of(dom, false, a), "<a/>"); /* a removed element can still be written */
  EXPECT_TRUE(root.appendChild(a));          /* and attached again */
  EXPECT_EQ(root.getFirstChild().getNextSibling(), a);
}

/* A tree built through the calls may be deeper than what the reader takes;
** writing and importing it does not recurse. */
TEST(DomXml, DeepBuiltTreesAreWrittenAndImported) {
  VqDom dom;
  ASSERT_TRUE(dom.startNewDocument("d"));
  VqDomNode at = dom.getRoot();
  for (int i = 0; i < 200000; i++) at = at.addChild("d");
  VqbString out;
  ASSERT_TRUE(dom.serialize(out, false));
  EXPECT_EQ(out.length(), 200000u * 7 + 4);
  VqDom other;
  ASSERT_TRUE(other.startNewDocument("r"));
  EXPECT_FALSE(other.importNode(dom.getRoot()).null());
}

/* Each bad document gives false, the parser's line and column and reason,
** and an empty document. */
TEST(DomXml, RefusesBadDocumentsWithoutAPartialTree) {
  std::string deep;
  for (int i = 0; i < 100000; i++) deep += "<a>";
  std::string deep_1001, deep_1000;
  for (int i = 0; i < 1001; i++) deep_1001 += "<a>";
  for (int i = 0; i < 1001; i++) deep_1001 += "</a>";
  for (int i = 0; i < 1000; i++) deep_1000 += "<a>";
  for (int i = 0; i < 1000; i++) deep_1000 += "</a>";
  std::string big_attr = "<a v=\"" + std::string(10 * 1024 * 1024, 'x') + "\"/>";
  struct Case {
    std::string text;
    const char* reason; /* part of the message */
  } cases[] = {
      {"<a><b></b>", "no element found"},
      {"<a><b></a>", "mismatched tag"},
      {"", "no element found"},
      {"<a>\xff\xfe</a>", "not well-formed"},
      {"<a v=\"\xc3\x28\"/>", "not well-formed"},
      {"<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>", "DTDs are not accepted"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
       "DTDs are not accepted"},
      {deep, "nest deeper than 1000"},
      {deep_1001, "nest deeper than 1000"},
      {big_attr, "longer than 1048576 bytes"},
      {"<a\x01/>", "not well-formed"},
      {"<a b\x02=\"1\"/>", "not well-formed"},
      {"<a>&unknown;</a>", "undefined entity"},
      {"<a/><b/>", "junk after document element"},
      {"<a x=\"1\" x=\"2\"/>", "duplicate attribute"},
      /* expat takes Latin-1 MICRO SIGN as a name character but not its
      ** UTF-8 form: written out, the document would not read back */
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a \xb5=\"1\"/>",
       "is not a valid XML name in UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><\xb5/>", "is not a valid XML name in UTF-8"},
  };
  for (const Case& c : cases) {
    VqDom dom;
    ASSERT_TRUE(dom.loadXML("<old/>"));
    EXPECT_FALSE(dom.loadXML(c.text.c_str(), c.text.size())) << c.text.substr(0, 40);
    std::string msg = dom.getErrorMessage().c_str();
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    EXPECT_NE(msg.find("at line "), std::string::npos) << msg;
    EXPECT_NE(msg.find(", column "), std::string::npos) << msg;
    EXPECT_TRUE(dom.getRoot().null()) << c.text.substr(0, 40);
    VqbString out;
    EXPECT_FALSE(dom.serialize(out, true));
  }
  VqDom dom;
  EXPECT_TRUE(dom.loadXML(deep_1000.c_str())) << dom.getErrorMessage().c_str();
  std::string ok_attr = "<a v=\"" + std::string(VQDOM_MAX_ATTRIBUTE, 'x') + "\"/>";
  EXPECT_TRUE(dom.loadXML(ok_attr.c_str())) << dom.getErrorMessage().c_str();
  EXPECT_FALSE(dom.loadXML(nullptr));
  /* The position is the fault's. */
  EXPECT_FALSE(dom.loadXML("<a>\n<b>\n</a>"));
  EXPECT_NE(std::string(dom.getErrorMessage().c_str()).find("at line 3, column 3"), std::string::npos)
      << dom.getErrorMessage().c_str();
}

/* A document in another declared encoding is read into UTF-8 texts. */
TEST(DomXml, ReadsOtherDeclaredEncodingsIntoUtf8) {
  VqDom dom;
  ASSERT_TRUE(dom.loadXML("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe4\">\xf6</a>"));
  EXPECT_EQ(dom.getRoot().getAttributeValue("v").str(), "\xc3\xa4");
  EXPECT_EQ(dom.getRoot().getValue().str(), "\xc3\xb6");
  EXPECT_EQ(text_of(dom, true),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"\xc3\xa4\">\xc3\xb6</a>");
}

TEST(DomXml, CreateFileWritesTheDocumentWhole) {
  vqtest::TempDir tmp("vqdom");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/snapshot.xml";
  VqDom dom;
  ASSERT_TRUE(dom.loadXML("<velquordocument class=\"wfjob\"><job id=\"a&amp;b\"/></velquordocument>"));
  ASSERT_TRUE(dom.createFile(path.c_str(), true)) << dom.getErrorMessage().c_str();
  ASSERT_TRUE(dom.createFile(path.c_str(), true)); /* replaced, not appended */
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><velquordocument class=\"wfjob\">"
            "<job id=\"a&amp;b\"/></velquordocument>");
  ASSERT_TRUE(dom.createFile(path.c_str(), false, dom.getRoot().getFirstChild()));
  std::ifstream in2(path);
  std::stringstream ss2;
  ss2 << in2.rdbuf();
  EXPECT_EQ(ss2.str(), "<job id=\"a&amp;b\"/>");

  std::string missing = std::string(dir) + "/no/such/dir/x.xml";
  EXPECT_FALSE(dom.createFile(missing.c_str(), true));
  EXPECT_NE(std::string(dom.getErrorMessage().c_str()).find(missing), std::string::npos);
  VqDom empty;
  EXPECT_FALSE(empty.createFile(path.c_str(), true));
}

/* A text that XML cannot hold makes createFile fail with the element's
** name and leave an older file exactly as it was; tab, LF and CR pass. */
TEST(DomXml, CreateFileRefusesWhatXmlCannotHold) {
  vqtest::TempDir tmp("vqdom");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/doc.xml";
  {
    std::ofstream old(path);
    old << "older";
  }
  struct Case {
    const char* text;
    const char* attribute;
  } cases[] = {{"a\x01", ""}, {"ok", "\x1f"}, {"\xff", ""}, {"ok", "c\xc3"}, {"\xed\xa0\x80", ""}};
  for (const Case& c : cases) {
    VqDom dom;
    ASSERT_TRUE(dom.startNewDocument("root"));
    VqDomNode inner = dom.getRoot().addChild("outer").addChild("inner");
    inner.setValue(c.text);
    inner.setAttributeValue("a", c.attribute);
    EXPECT_FALSE(dom.createFile(path.c_str(), true)) << c.text;
    EXPECT_NE(std::string(dom.getErrorMessage().c_str()).find("element inner"), std::string::npos)
        << dom.getErrorMessage().c_str();
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "older");
  }
  VqDom dom;
  ASSERT_TRUE(dom.startNewDocument("root"));
  dom.getRoot().addChild("x").setValue("a\tb\nc\rd");
  EXPECT_TRUE(dom.createFile(path.c_str(), false)) << dom.getErrorMessage().c_str();
}

}  // namespace

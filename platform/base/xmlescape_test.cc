/* Tests of the XML escaper: the rule sets of the tree's writers over a
** table of awkward texts. Each writer had an escaper of its own before;
** the expected texts are what those wrote, so a writer that now escapes
** through vqbXmlEscape writes byte for byte what it wrote then. */
#include "xmlescape.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

/* The writers and their rules, the columns of the table. A zero-terminated
** writer stops at a NUL. */
struct Writer {
  const char* name;
  unsigned rules;
  bool zero_terminated;
};
const Writer k_writers[] = {
    {"DOM element text", VQB_XML_GT | VQB_XML_CR | VQB_XML_CONTROLS | VQB_XML_UTF8, false},
    {"DOM attribute",
     VQB_XML_GT | VQB_XML_QUOT | VQB_XML_APOS | VQB_XML_SPACES | VQB_XML_CR | VQB_XML_CONTROLS |
         VQB_XML_UTF8,
     false},
    {"server pages", VQB_XML_GT | VQB_XML_QUOT | VQB_XML_APOS, true},
    {"bean attribute", VQB_XML_APOS, true},
    {"bean property text", 0, true},
    {"runner job information", VQB_XML_GT | VQB_XML_QUOT | VQB_XML_CONTROLS, false},
    {"sample knowledge base", VQB_XML_GT | VQB_XML_QUOT, false},
};
constexpr size_t k_columns = sizeof k_writers / sizeof k_writers[0];

struct Case {
  const char* what;
  std::string text;
  std::string escaped[k_columns]; /* per writer, in the order above */
};

const std::string k_bad_utf8 =
    "\x80|\xc0\xaf|\xed\xa0\x80|\xef\xbf\xbe|\xf4\x90\x80\x80|\xf5|\xff"; /* continuation,
    overlong, surrogate, U+FFFE, past U+10FFFF, bad leads */

const Case k_cases[] = {
    {"empty", "", {"", "", "", "", "", "", ""}},
    {"every special character",
     "a&b<c>d\"e'f",
     {"a&amp;b&lt;c&gt;d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&amp;b&lt;c&gt;d&quot;e&apos;f",
      "a&amp;b&lt;c>d\"e&apos;f", "a&amp;b&lt;c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f",
      "a&amp;b&lt;c&gt;d&quot;e'f"}},
    {"an entity and a CDATA end",
     "&amp;]]>",
     {"&amp;amp;]]&gt;", "&amp;amp;]]&gt;", "&amp;amp;]]&gt;", "&amp;amp;]]>", "&amp;amp;]]>",
      "&amp;amp;]]&gt;", "&amp;amp;]]&gt;"}},
    {"white space",
     "t \tl\nc\r",
     {"t \tl\nc&#13;", "t &#9;l&#10;c&#13;", "t \tl\nc\r", "t \tl\nc\r", "t \tl\nc\r", "t \tl\nc\r",
      "t \tl\nc\r"}},
    {"control bytes, DEL and a NUL",
     std::string("\x01\x1f\x7f\0z", 5),
     {"??\x7f?z", "??\x7f?z", "\x01\x1f\x7f", "\x01\x1f\x7f", "\x01\x1f\x7f", "??\x7f?z",
      std::string("\x01\x1f\x7f\0z", 5)}},
    {"UTF-8 of two, three and four bytes",
     "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
     {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}},
    {"bytes that are no character XML holds",
     k_bad_utf8,
     {"?|??|???|???|????|?|?", "?|??|???|???|????|?|?", k_bad_utf8, k_bad_utf8, k_bad_utf8, k_bad_utf8,
      k_bad_utf8}},
    {"a character cut at the end",
     "a\xe2\x82",
     {"a??", "a??", "a\xe2\x82", "a\xe2\x82", "a\xe2\x82", "a\xe2\x82", "a\xe2\x82"}},
};

TEST(XmlEscape, EachWriterWritesWhatItWrote) {
  for (const Case& c : k_cases) {
    for (size_t w = 0; w < k_columns; w++) {
      const Writer& writer = k_writers[w];
      std::string out = "kept:";
      if (writer.zero_terminated)
        vqbXmlEscapeText(out, c.text.c_str(), writer.rules);
      else
        vqbXmlEscape(out, c.text.data(), c.text.size(), writer.rules);
      EXPECT_EQ(out, "kept:" + c.escaped[w]) << c.what << ", " << writer.name;
    }
  }
}

TEST(XmlEscape, NullTextAppendsNothing) {
  std::string out = "x";
  vqbXmlEscapeText(out, nullptr, VQB_XML_GT);
  vqbXmlEscape(out, nullptr, 0, VQB_XML_GT);
  EXPECT_EQ(out, "x");
}

TEST(XmlEscape, CharacterLengths) {
  struct {
    const char* bytes;
    size_t length;
  } cases[] = {{"a", 0},
               {"\xc2\x80", 2},
               {"\xdf\xbf", 2},
               {"\xe0\xa0\x80", 3},
               {"\xe0\x9f\xbf", 0}, /* overlong */
               {"\xed\x9f\xbf", 3},
               {"\xed\xa0\x80", 0}, /* surrogate */
               {"\xef\xbf\xbd", 3},
               {"\xef\xbf\xbe", 0},
               {"\xf0\x90\x80\x80", 4},
               {"\xf4\x8f\xbf\xbf", 4},
               {"\xf4\x90\x80\x80", 0},
               {"\xc3(", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(vqbXmlCharLength(reinterpret_cast<const unsigned char*>(c.bytes), strlen(c.bytes)),
              c.length)
        << c.bytes;
  /* a character the bytes left cannot hold */
  EXPECT_EQ(vqbXmlCharLength(reinterpret_cast<const unsigned char*>("\xe2\x82\xac"), 2), 0u);
}

}  // namespace

/*
** The reader of request bodies against RFC 8259: a table of documents of
** the kinds a conformance suite sorts into must-accept and must-reject
** (each written here), the depth limit at its edge, the zero character,
** and the value tree of an accepted document.
*/
#include <string>

#include <gtest/gtest.h>

#include "rest_json.h"

namespace {

bool Reads(const std::string& text, std::string* errors = nullptr) {
  Json::Value value;
  std::string ignored;
  return rest_parse_json(text.data(), text.size(), &value, errors ? errors : &ignored);
}

TEST(RestJsonIn, MustAcceptDocuments) {
  const std::string accept[] = {
      /* structures */
      "{}", "[]", " [] ", "[[]   ]", "[[[]]]", "{\"\":0}", "{\"a\":\"b\",\"a\":\"c\"}",
      "{\"a\":[],\"b\":{\"c\":null}}", "[null, 1, \"1\", {}]", "[1,null,null,null,2]",
      "{\"a\":\n\"b\"\r\n}\n", "\t[1]\r\n",
      /* any value as the document */
      "42", "-0.1", "\"asd\"", "\"\"", "true", "false", "null", "[\"a\"]\n",
      /* numbers */
      "[0]", "[-0]", "[-1]", "[123]", "[1E22]", "[1E-2]", "[1E+2]", "[1e+2]", "[1e-2]", "[123e65]",
      "[0e+1]", "[0e1]", "[20e1]", "[123.456e78]", "[123.456789]", "[-0.000000000000000000000000000001]",
      "[-237462374673276894279832749832423479823246327846]", "{\"min\": -1.0e+28, \"max\": 1.0e+28}",
      /* strings */
      "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", "[\"\\u0061\\u30af\\u30EA\\u30b9\"]", "[\"\\uD801\\udc37\"]",
      "[\"\\uDBFF\\uDFFF\"]", "[\"\\uD834\\uDd1e\"]", "[\"\\uFFFF\"]", "[\"\\u0012\"]", "[\"\\u005C\"]",
      "[\"\\u0022\"]", "[\"new\\u000Aline\"]", "[\"\\\\u0000\"]", "[\"\\\\a\"]", "[\"a/*b*/c/*d//e\"]",
      "[\"a\x7f" "a\"]", "[\"\xcf\x80\"]", "[\"\xe2\x82\xac\xf0\x9d\x84\x9e\"]", "[\"\xe2\x80\xa8\"]",
      "[\"\xef\xbf\xbf\"]", "[\"\xf4\x8f\xbf\xbf\"]", "[\" \"]",
      /* a byte order mark may be passed over */
      "\xef\xbb\xbf{}",
  };
  for (const std::string& text : accept) {
    std::string errors;
    EXPECT_TRUE(Reads(text, &errors)) << text << ": " << errors;
  }
}

TEST(RestJsonIn, MustRejectDocuments) {
  const std::string reject[] = {
      /* what the reader's own leniency took */
      "[1,]", "{\"a\":1,}", "[1,,2]", "[,1]", "[,]", "[\"x\",,]", "{\"id\":0,,,,,}", "[1]//c", "/*c*/[1]",
      "{\"a\":/*c*/\"b\"}", "{\"a\":\"b\"}/**/", "{\"a\":\"b\"}#", "[01]", "[-01]", "[-012]", "[+1]", "[++1234]",
      "[.2e-3]", "[.123]", "[-.123]", "[-]", "[- 1]", "[1.]", "[-2.]", "[2.e3]", "[0.e1]", "[1.e1]",
      "[\"a\tb\"]", "[\"a\nb\"]", "[\"a\rb\"]", std::string("[\"a\0a\"]", 6),
      /* numbers */
      "[1e]", "[1e+]", "[0E]", "[0e+-1]", "[1eE2]", "[1.0.]", "[0x1]", "[1 000]", "[1+2]", "[Infinity]",
      "[-Infinity]", "[NaN]", "[1ea]", "[1.2a-3]", "[-foo]", "[-1x]", "2@", "[\xef\xbc\x91]",
      /* strings */
      "['a']", "{'a':0}", "[\"\\x00\"]", "[\"\\a\"]", "[\"\\'\"]", "[\"\\u00A\"]", "[\"\\uqqqq\"]",
      "[\"\\UA66D\"]", "[\"\\\"]", "[\"\\", "[\"asd]", "\"", "\"\"x", "[\"\\\t\"]", "[\\u0020\"asd\"]",
      "[\"\\\xe5\"]", "[\xc3\xa9]",
      /* structures */
      "", " ", "[", "]", "{", "}", "[1", "{\"a\"", "{\"a\":", "{\"a\" 1}", "{\"a\" \"b\"}", "{1:1}",
      "{a: \"b\"}", "{null:null}", "{:\"b\"}", "{\"x\", null}", "{\"x\"::\"b\"}", "{ \"foo\" : \"bar\", \"a\" }",
      "[1 true]", "[3[4]]", "[1:2]", "[\"\": 1]", "[*]", "[tru]", "[fals]", "[nul]", "[True]", "[1]]",
      "[][]", "{}}", "1]", "[1] x", "[1]x", "{\"a\": true} \"x\"", "[\"\"],", std::string("123\0", 4),
      std::string("[\0]", 3), "[\f]", "[\x0b]", "\xef\xbb\xbf", "\xef\xbb{}", "\xe5", "[\xff]", "<.>", "[<null>]",
      "abc", "[\xe2\x81\xa0]", "\xc3\xa5",
  };
  for (const std::string& text : reject) {
    std::string errors;
    EXPECT_FALSE(Reads(text, &errors)) << text;
    EXPECT_FALSE(errors.empty()) << text;
  }
}

TEST(RestJsonIn, NestingLimitAndItsEdge) {
  auto nested = [](int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); };
  EXPECT_TRUE(Reads(nested(REST_JSON_DEPTH_MAX)));
  std::string errors;
  EXPECT_FALSE(Reads(nested(REST_JSON_DEPTH_MAX + 1), &errors));
  EXPECT_NE(errors.find("nested too deep"), std::string::npos) << errors;
  /* a hundred thousand opened arrays end at the limit, not in a deep recursion */
  EXPECT_FALSE(Reads(std::string(100000, '[')));
  EXPECT_FALSE(Reads(std::string(100000, '{')));
}

TEST(RestJsonIn, ErrorsNameTheByteAndTheValuesAreRead) {
  std::string errors;
  EXPECT_FALSE(Reads("{\"a\": 01}", &errors));
  EXPECT_EQ(errors, "Syntax error at byte 7: a number may not begin with 0 and another digit");
  /* readable, but its texts are C strings to the server: refused */
  EXPECT_FALSE(Reads("[\"\\u0000\"]", &errors));
  EXPECT_NE(errors.find("U+0000"), std::string::npos);
  EXPECT_FALSE(Reads("{\"foo\\u0000bar\": 42}"));
  Json::Value value;
  std::string text = "{\"a\": [1, -2.5e1, \"x\\u00e9\"], \"a\": {\"b\": true}, \"c\": null}";
  ASSERT_TRUE(rest_parse_json(text.data(), text.size(), &value, &errors)) << errors;
  EXPECT_TRUE(value["a"]["b"].asBool()); /* a name given twice: its last value */
  EXPECT_TRUE(value["c"].isNull());
  text = "[1, -2.5e1, \"x\\u00e9\"]";
  ASSERT_TRUE(rest_parse_json(text.data(), text.size(), &value, &errors)) << errors;
  EXPECT_EQ(value[0].asInt(), 1);
  EXPECT_EQ(value[1].asDouble(), -25.0);
  EXPECT_EQ(value[2].asString(), "x\xc3\xa9");
}

}  // namespace

/*
** The streaming writer against JsonCpp's styled writer: the same value
** written both ways gives the same text, byte for byte, for empty and full
** objects and arrays, nesting, numbers and texts with every byte value.
*/
#include "rest_json_out.h"

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

namespace {

/* A text of every byte value but zero, and texts that need each escape. */
std::vector<std::string> Texts() {
  std::string all;
  for (int c = 1; c < 256; c++) all.push_back(static_cast<char>(c));
  return {"", "plain words", "a\"quote", "back\\slash", "tab\there\nline", "\x01\x1f",
          "caf\xc3\xa9", "\xf0\x9f\x98\x80 four bytes", "\xff\xfe not UTF-8", "\x7f",
          "/a/b?c=d&e", "exactly8", "sixteen bytes ok", all};
}

/* One item of the collections' shape, written both ways. */
void Item(rest_json_out* out, Json::Value* items, const std::string& text, int links, int64_t n) {
  Json::Value item(Json::objectValue);
  out->begin_object();
  out->key("id");
  out->value(text);
  item["id"] = text;
  out->key("links");
  out->begin_array();
  Json::Value array(Json::arrayValue);
  for (int j = 0; j < links; j++) {
    const char* type = j % 2 ? nullptr : "application/json";
    out->link("http://h/" + std::to_string(j), "self", text, "GET", type);
    Json::Value link(Json::objectValue);
    link["href"] = "http://h/" + std::to_string(j);
    link["rel"] = "self";
    link["uri"] = text;
    link["method"] = "GET";
    if (type) link["type"] = type;
    array.append(link);
  }
  out->end_array();
  item["links"] = array;
  out->key("n");
  out->value(n);
  item["n"] = static_cast<Json::Int64>(n);
  out->end_object();
  items->append(item);
}

TEST(RestJsonOut, WritesWhatTheStyledWriterWrites) {
  std::vector<std::string> texts = Texts();
  const int64_t numbers[] = {0, -1, 90, 1400000000, INT64_MAX, INT64_MIN};
  for (int count : {0, 1, 2, 14, 30}) {
    SCOPED_TRACE(count);
    std::string text;
    rest_json_out out(&text);
    Json::Value doc(Json::objectValue), items(Json::arrayValue);
    out.begin_object();
    out.key("count");
    out.value(static_cast<int64_t>(count));
    doc["count"] = count;
    out.key("empty");
    out.begin_object();
    out.end_object();
    doc["empty"] = Json::Value(Json::objectValue);
    out.key("items");
    out.begin_array();
    for (int i = 0; i < count; i++)
      Item(&out, &items, texts[static_cast<size_t>(i) % texts.size()], i % 3, numbers[i % 6]);
    out.end_array();
    doc["items"] = items;
    out.key("name");
    out.value(static_cast<const char*>(nullptr));
    doc["name"] = "";
    out.end_object();
    out.finish();
    EXPECT_EQ(text, Json::StyledWriter().write(doc));
  }
}

/* Levels below "a", each with its number in "v" after it. */
void Nest(rest_json_out* out, Json::Value* value, int depth) {
  out->begin_object();
  *value = Json::Value(Json::objectValue);
  if (depth < 20) {
    out->key("a");
    Nest(out, &(*value)["a"], depth + 1);
  }
  out->key("v");
  out->value(static_cast<int64_t>(depth));
  (*value)["v"] = depth;
  out->end_object();
}

TEST(RestJsonOut, DeepNestingKeepsItsIndent) {
  std::string text;
  rest_json_out out(&text);
  Json::Value doc;
  Nest(&out, &doc, 0);
  out.finish();
  EXPECT_EQ(text, Json::StyledWriter().write(doc));
}

}  // namespace

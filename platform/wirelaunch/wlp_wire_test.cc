/*
** Tests of the wire format: typed values and row sets in and out, the
** limits, base64, and frames split off a byte stream.
*/
#include "wlp_wire.h"

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "wlpclient.h"

namespace {

using wlpw::status;

// Chains parse_object and decode and gives the status of the first step that fails, so a text that
// is no JSON object does not reach decode. The reason text is dropped.
status decode_text(const std::string& json, wlpw::value* out) {
  Json::Value v;
  std::string why;
  status st = wlpw::parse_object(json.data(), json.size(), &v, &why);
  return st != status::ok ? st : wlpw::decode(v, out, &why);
}

TEST(WlpWire, ValuesRoundTrip) {
  // The second row has one text for two columns, so text_rows fills its last cell with an absent
  // value; the check of rows[1][1] at the end looks for it.
  wlpc::rowset rs = wlpc::text_rows(2, {{"a", "1"}, {"b"}});
  rs.format = 3;
  // The length 3 is passed because both strings hold a NUL byte; built from the bare literal, the
  // bytes value would be empty. The row set must stay at index 6, where the checks after the loop
  // look for it.
  const std::vector<wlpc::value> values = {
      wlpc::text(std::string("t\0x", 3)), wlpc::bytes(std::string("\x00\xff\x10", 3)), wlpc::boolean(true),
      wlpc::int32(-7), wlpc::int64(-1), wlpc::objtype(99), wlpc::rows(rs), wlpc::absent(wlpw::T_ROWSET),
      wlpc::absent(wlpw::T_TEXT)};
  std::vector<wlpc::value> back;
  std::string why;
  ASSERT_EQ(wlpw::decode_list(wlpw::encode_list(values), &back, &why), status::ok) << why;
  // This stops the test on a mismatch, since the loop indexes back by the positions of values.
  ASSERT_EQ(back.size(), values.size());
  for (size_t i = 0; i < values.size(); i++) {
    EXPECT_EQ(back[i].type, values[i].type) << i;
    EXPECT_EQ(back[i].present, values[i].present) << i;
    EXPECT_EQ(back[i].num, values[i].num) << i;
    EXPECT_EQ(back[i].text, values[i].text) << i;
  }
  ASSERT_TRUE(back[6].rows);
  EXPECT_EQ(back[6].rows->format, 3);
  ASSERT_EQ(back[6].rows->rows.size(), 2u);
  EXPECT_EQ(back[6].rows->rows[0][1].text, "1");
  EXPECT_FALSE(back[6].rows->rows[1][1].present);
}

TEST(WlpWire, DoublesAndShortsRoundTripExactly) {
  // Values that a trip through decimal text or a check with == could get wrong: 1/3 has no finite
  // binary form, 4.9e-324 is the smallest subnormal, NaN differs from itself and -0.0 equals 0.0.
  const double reals[] = {0.0, -0.0, 1.0 / 3.0, -1e308, 4.9e-324, HUGE_VAL, -HUGE_VAL, NAN};
  for (double d : reals) {
    wlpw::value back;
    std::string why;
    ASSERT_EQ(wlpw::decode(wlpw::encode(wlpc::real(d)), &back, &why), status::ok) << why;
    EXPECT_EQ(back.type, wlpw::T_DOUBLE);
    EXPECT_EQ(memcmp(&back.real, &d, sizeof d), 0) << d; /* bit for bit, the sign of 0 and NaN too */
  }
  // Both ends of the 16-bit range must pass; BadValues holds the first number beyond each end,
  // 32768 and -32769.
  for (int16_t n : {(int16_t)-32768, (int16_t)0, (int16_t)32767}) {
    wlpw::value back;
    std::string why;
    ASSERT_EQ(wlpw::decode(wlpw::encode(wlpc::int16(n)), &back, &why), status::ok) << why;
    EXPECT_EQ(back.type, wlpw::T_INT16);
    EXPECT_EQ(back.num, n);
  }
  /* Both as row-set columns. */
  wlpc::rowset rs;
  rs.columns = {wlpw::T_DOUBLE, wlpw::T_INT16};
  rs.rows.push_back({wlpc::real(2.5), wlpc::int16(-2)});
  wlpw::value back;
  std::string why;
  ASSERT_EQ(wlpw::decode(wlpw::encode(wlpc::rows(rs)), &back, &why), status::ok) << why;
  ASSERT_EQ(back.rows->rows.size(), 1u);
  EXPECT_EQ(back.rows->rows[0][0].real, 2.5);
  EXPECT_EQ(back.rows->rows[0][1].num, -2);
}

TEST(WlpWire, BadValues) {
  // Each case is a well-formed JSON object, so parse_object accepts it and the status compared is
  // that of decode.
  struct {
    const char* json;
    status expected;
  } cases[] = {
      {R"({"t":99,"p":true,"v":1})", status::bad},                 /* unknown type */
      {R"({"t":11,"p":true,"v":5})", status::bad},                 /* a number for a text */
      {R"({"t":6,"p":true,"v":4294967296})", status::bad},         /* past 32 bits */
      {R"({"t":1,"p":true,"v":"@@@="})", status::bad},             /* not base64 */
      {R"({"p":true,"v":"x"})", status::bad},                      /* no type */
      {R"({"t":10,"p":true,"v":{"cols":[11,10],"rows":[]}})", status::bad}, /* a row-set column */
      {R"({"t":10,"p":true,"v":{"cols":[11,11],"rows":[["a"]]}})", status::bad}, /* short row */
      {R"({"t":10,"p":true,"v":{"cols":[6],"rows":[["a"]]}})", status::bad},     /* cell type */
      {R"({"t":5,"p":true,"v":32768})", status::bad},              /* past 16 bits */
      {R"({"t":5,"p":true,"v":-32769})", status::bad},
      {R"({"t":4,"p":true,"v":1.5})", status::bad},                /* a double travels as its bits */
      {R"({"t":4,"p":true,"v":"1"})", status::bad},
      {R"({"t":11,"p":false})", status::ok},                       /* absent */
  };
  for (const auto& c : cases) {
    wlpw::value v;
    EXPECT_EQ(decode_text(c.json, &v), c.expected) << c.json;
  }
}

TEST(WlpWire, RowSetLimits) {
  wlpc::rowset rows = wlpc::text_rows(1, {});
  // One row over the limit; the pop_back further down brings the set to exactly k_max_rows, which
  // must be accepted, so the limit is inclusive.
  rows.rows.assign(wlpw::k_max_rows + 1, {wlpc::text("x")});
  wlpc::rowset cols;
  // This set has no rows, so only the length of its column list can make it too large.
  cols.columns.assign(wlpw::k_max_columns + 1, wlpw::T_TEXT);
  wlpw::value out;
  std::string why;
  EXPECT_EQ(wlpw::decode(wlpw::encode(wlpc::rows(rows)), &out, &why), status::too_large);
  EXPECT_EQ(wlpw::decode(wlpw::encode(wlpc::rows(cols)), &out, &why), status::too_large);
  rows.rows.pop_back();
  EXPECT_EQ(wlpw::decode(wlpw::encode(wlpc::rows(rows)), &out, &why), status::ok) << why;
}

TEST(WlpWire, Base64) {
  // The lengths 0 to 4 leave remainders 0, 1, 2, 0 and 1 when divided by 3, so the encoder meets
  // no padding, two padding characters and one.
  for (std::string s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                        std::string("\x00\x01\xfe\xff", 4)}) {
    std::string back;
    ASSERT_TRUE(wlpw::base64_decode(wlpw::base64_encode(s), &back));
    EXPECT_EQ(back, s);
  }
  std::string out;
  // In order: a lone character, which holds fewer than 8 bits; data after padding; padding alone;
  // two complete encodings joined; and a character outside the alphabet.
  for (const char* bad : {"a", "ab=c", "====", "YQ==YQ==", "Y!=="}) EXPECT_FALSE(wlpw::base64_decode(bad, &out)) << bad;
}

TEST(WlpWire, Frames) {
  // Two frames lie back to back, so the first split must stop at the end of its own frame, and
  // used tells where the second begins.
  std::string json, bytes = wlpw::frame_bytes("{}") + wlpw::frame_bytes("{\"a\":1}");
  size_t used = 0;
  ASSERT_EQ(wlpw::split_frame(bytes.data(), bytes.size(), &json, &used), status::ok);
  EXPECT_EQ(json, "{}");
  // The old value of used is read for the first two arguments before the call starts, so the call
  // may overwrite it.
  ASSERT_EQ(wlpw::split_frame(bytes.data() + used, bytes.size() - used, &json, &used), status::ok);
  EXPECT_EQ(json, "{\"a\":1}");
  // Five bytes are the 4-byte head and one byte of the two-byte body: a frame cut short is
  // reported as closed, not bad.
  EXPECT_EQ(wlpw::split_frame(bytes.data(), 5, &json, &used), status::closed);
  struct {
    std::string head;
    status expected;
  } heads[] = {{std::string("\0\0\0\0", 4), status::bad},
               {std::string("\x01\x00\x00\x01", 4), status::too_large},
               {std::string("\xff\xff\xff\xff", 4), status::too_large},
               {std::string("\x01\x00\x00\x00", 4), status::closed}};
  // Only the heads are given. A length of zero or one over the limit is refused from these four
  // bytes, while the last head is an allowed length whose body is missing, hence closed.
  for (const auto& h : heads) EXPECT_EQ(wlpw::split_frame(h.head.data(), h.head.size(), &json, &used), h.expected);
  Json::Value v;
  std::string why;
  // The text must be one complete object: an array, an unfinished object and an object with text
  // after it are each refused.
  EXPECT_EQ(wlpw::parse_object("[1]", 3, &v, &why), status::bad);
  EXPECT_EQ(wlpw::parse_object("{", 1, &v, &why), status::bad);
  EXPECT_EQ(wlpw::parse_object("{} x", 4, &v, &why), status::bad);
  /* Nesting past the reader's limit is refused, not thrown. */
  std::string deep = "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
  EXPECT_EQ(wlpw::parse_object(deep.data(), deep.size(), &v, &why), status::bad);
}

}  // namespace

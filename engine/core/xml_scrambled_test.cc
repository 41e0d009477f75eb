// Documents in the scrambled form: the writer's scrambled output has the
// line layout and unscrambles to exactly the plain text; scrambled files and
// buffers read back to the same document; a "tmd" twin is read where no
// "mrl" exists; reader faults in scrambled content are -300 "internal
// error"; damaged scrambled texts are refused with a clear message; and a
// different key setting does not read a file. Every scrambled text here is
// made by the engine's own writer, so nothing depends on the key's value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vq_test_env.h"
#include "vqi_error.h"
#include "vqi_xmlops.h"

namespace {

namespace fs = std::filesystem;
using vqtest::EnvGuard;
using vqtest::last_error;

class XmlScrambled : public vqtest::HandleFixture {
 protected:
  void SetUp() override {
    HandleFixture::SetUp();
    ASSERT_EQ(0, vqi_xml_create(h(), "Locale Settings", "9.8", &doc_));
    ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Name", "a<b & \"c\"\nsecond line"));
    ASSERT_EQ(0, vqi_xml_addprop_versioned(h(), doc_, "7.0", "Locale Code", "29840"));
    ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "word", VQ_XML_TYPE_STRING));
    ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "count", VQ_XML_TYPE_INT));
    for (int i = 0; i < 300; i++) {
      vq_xml_field fields[2];
      std::string word = "w" + std::to_string(i * 7919 % 1000);
      fields[0].type = VQ_XML_TYPE_STRING;
      fields[0].text = word.data();
      fields[1].type = VQ_XML_TYPE_INT;
      fields[1].number = i - 150;
      ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, ("k" + std::to_string(i)).c_str(),
                                  i % 3 ? "v" : nullptr, fields));
    }
  }
  void TearDown() override { vqx_xml_free(h(), doc_); }
  vq_session* h() { return h_.get(); }

  std::string plain_of(vq_xml* doc) {
    vq_xml_buffer b;
    vqi_xml_buffer_init(&b);
    EXPECT_EQ(0, vqi_xml_write_buffer(h(), 0, doc, &b));
    std::string s(b.data ? b.data : "", b.length);
    vqi_xml_buffer_free(&b);
    return s;
  }
  std::string scrambled_of(vq_xml* doc) {
    vq_xml_buffer b;
    vqi_xml_buffer_init(&b);
    EXPECT_EQ(0, vqi_xml_write_scrambled_buffer(h(), 0, doc, &b));
    std::string s(b.data ? b.data : "", b.length);
    vqi_xml_buffer_free(&b);
    return s;
  }
  // Unscrambles with the key in force; "<rc N>" on failure.
  static std::string unscramble(const std::string& text) {
    std::string out(vqi_descramble_size_max(text.size()), '\0');
    size_t written = 0;
    int rc = vqi_descramble_bytes(nullptr, text.data(), text.size(), out.data(), out.size(),
                                  &written, nullptr);
    return rc == 0 ? out.substr(0, written) : "<rc " + std::to_string(rc) + ">";
  }
  static std::string scramble(const std::string& plain) {
    std::string out(vqi_scramble_size(plain.size()), '\0');
    size_t written = 0;
    EXPECT_EQ(0, vqi_scramble_bytes(nullptr, plain.data(), plain.size(), out.data(), out.size(),
                                    &written));
    return out;
  }

  vq_xml* doc_ = nullptr;
};

// Every line 72 characters but the last, each ended by CR LF.
void expect_line_form(const std::string& text) {
  ASSERT_FALSE(text.empty());
  size_t at = 0, lines = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(std::string::npos, end);
    size_t length = end - at;
    at = end + 2;
    lines++;
    if (at < text.size())
      ASSERT_EQ(72u, length) << "line " << lines;
    else
      ASSERT_TRUE(length > 0 && length <= 72 && length % 4 == 0) << "last line " << length;
  }
}

TEST_F(XmlScrambled, BufferFormAndRoundTrip) {
  std::string plain = plain_of(doc_);
  std::string text = scrambled_of(doc_);
  expect_line_form(text);
  EXPECT_EQ(vqi_scramble_size(plain.size()), text.size());
  EXPECT_EQ(plain, unscramble(text));
  EXPECT_EQ(std::string::npos, text.find("<file"));

  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read_scrambled_buffer(h(), "buffer", text.data(), text.size(), 0, &back));
  EXPECT_EQ(0, vqi_xml_compare(doc_, back));
  EXPECT_EQ(plain, plain_of(back));
  vqx_xml_free(h(), back);
}

TEST_F(XmlScrambled, FilesWriteAndReadBack) {
  std::string base = dir_.sub("doc");
  ASSERT_EQ(0, vqi_xml_write(h(), 13, base.c_str(), VQ_XML_SCRAMBLED, doc_));
  std::string text = vqtest::read_file(base + ".mrl");
  expect_line_form(text);
  EXPECT_EQ(plain_of(doc_), unscramble(text));

  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), base.c_str(), VQ_XML_SCRAMBLED, &back));
  EXPECT_EQ(0, vqi_xml_compare(doc_, back));
  vqx_xml_free(h(), back);

  // A shorter document over the longer file leaves nothing of the old one.
  vq_xml* small = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h(), "T", "1.0", &small));
  ASSERT_EQ(0, vqi_xml_write(h(), 13, base.c_str(), VQ_XML_SCRAMBLED, small));
  EXPECT_EQ(plain_of(small), unscramble(vqtest::read_file(base + ".mrl")));
  vqx_xml_free(h(), small);
}

TEST_F(XmlScrambled, TmdIsReadWhereNoMrlExists) {
  std::string base = dir_.sub("twin");
  ASSERT_EQ(0, vqi_xml_write(h(), 13, base.c_str(), VQ_XML_SCRAMBLED, doc_));
  fs::rename(base + ".mrl", base + ".tmd");
  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), base.c_str(), VQ_XML_SCRAMBLED, &back));
  EXPECT_EQ(0, vqi_xml_compare(doc_, back));
  vqx_xml_free(h(), back);
  // The plain form of the same name is not the same file.
  back = nullptr;
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vqi_xml_read(h(), base.c_str(), 0, &back));
  EXPECT_EQ(nullptr, back);
}

TEST_F(XmlScrambled, ReaderFaultsBecomeInternalError) {
  // "length" 2 with one record: -5009 in a plain text, -300 when scrambled.
  const std::string plain =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmxml>\n<file type=\"T\" version=\"1.0\">\n"
      "<data length=\"2\"><record key=\"a\"></record></data>\n</file>\n</tmxml>\n";
  vq_xml* doc = nullptr;
  EXPECT_EQ(VQ_E_XML_LENGTH, vqi_xml_read_buffer(h(), "plain", plain.data(), plain.size(), 0, &doc));
  vqx_xml_free(h(), doc);
  doc = nullptr;
  std::string text = scramble(plain);
  EXPECT_EQ(VQ_E_CONTENT, vqi_xml_read_scrambled_buffer(h(), "s", text.data(), text.size(), 0, &doc));
  EXPECT_NE(std::string::npos, last_error(h()).text.find("internal error"));
  vqx_xml_free(h(), doc);
  // Not well-formed text behind the scrambling: the same.
  doc = nullptr;
  text = scramble("<tmxml><file");
  EXPECT_EQ(VQ_E_CONTENT, vqi_xml_read_scrambled_buffer(h(), "s", text.data(), text.size(), 0, &doc));
  EXPECT_EQ(nullptr, doc);
}

TEST_F(XmlScrambled, DamagedTextsAreRefusedWithTheirLine) {
  const std::string good = scrambled_of(doc_);
  ASSERT_GT(good.size(), 400u);
  std::string bad_char = good;
  bad_char[74 * 2 + 5] = '#';  // line 3
  std::string short_line = good;
  short_line.erase(74 * 3 + 10, 4);  // line 4 has 68 characters
  std::string lf_only = good;
  lf_only.erase(74 * 1 + 72, 1);  // line 2 ends in LF alone
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"bad character", bad_char, "line 3"},
      {"short line", short_line, "line 4"},
      {"LF without CR", lf_only, "line 2"},
      {"truncated", good.substr(0, good.size() - 30), "line "},
      {"cut after a full line", good.substr(0, 74 * 5 + 36), "line 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vq_xml* doc = nullptr;
    EXPECT_EQ(VQ_E_CONTENT,
              vqi_xml_read_scrambled_buffer(h(), "damaged.mrl", c.text.data(), c.text.size(), 0, &doc));
    vqx_xml_free(h(), doc);
    // The list holds the fault with the file and the line, then the read's
    // own failure.
    bool found = false;
    std::string all;
    uint32_t count = vqtest::error_count(h());
    for (uint32_t k = 0; k < count; k++) {
      int32_t code = 0;
      char message[VQ_NAME_TEXT_SIZE];
      ASSERT_EQ(0, vq_error_info_get_by_index(h(), k, &code, message));
      std::string m = message;
      all += m + "\n";
      if (m.find("damaged.mrl") != std::string::npos && m.find("damaged") != std::string::npos &&
          m.find(c.line) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found) << all;
    vqi_session_error_reset(h());
  }
}

TEST_F(XmlScrambled, AnotherKeySettingDoesNotRead) {
  std::string base = dir_.sub("keyed");
  ASSERT_EQ(0, vqi_xml_write(h(), 13, base.c_str(), VQ_XML_SCRAMBLED, doc_));
  {
    EnvGuard key(VQ_SCRAMBLE_KEY_VARIABLE, "0badcafe");
    vq_xml* back = nullptr;
    EXPECT_EQ(VQ_E_CONTENT, vqi_xml_read(h(), base.c_str(), VQ_XML_SCRAMBLED, &back));
    vqx_xml_free(h(), back);
    // Written and read under the same setting, the file reads.
    ASSERT_EQ(0, vqi_xml_write(h(), 13, (base + "2").c_str(), VQ_XML_SCRAMBLED, doc_));
    back = nullptr;
    ASSERT_EQ(0, vqi_xml_read(h(), (base + "2").c_str(), VQ_XML_SCRAMBLED, &back));
    EXPECT_EQ(0, vqi_xml_compare(doc_, back));
    vqx_xml_free(h(), back);
  }
  {
    EnvGuard key(VQ_SCRAMBLE_KEY_VARIABLE, "not-hex!");
    vq_xml* back = nullptr;
    EXPECT_EQ(VQ_E_ARG, vqi_xml_read(h(), base.c_str(), VQ_XML_SCRAMBLED, &back));
    EXPECT_NE(std::string::npos, last_error(h()).text.find(VQ_SCRAMBLE_KEY_VARIABLE));
    EXPECT_EQ(nullptr, back);
    EXPECT_EQ(VQ_E_ARG, vqi_xml_write(h(), 13, base.c_str(), VQ_XML_SCRAMBLED, doc_));
  }
  // Back under the key in force the first file still reads.
  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), base.c_str(), VQ_XML_SCRAMBLED, &back));
  vqx_xml_free(h(), back);
}

}  // namespace

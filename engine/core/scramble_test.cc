// The scrambled form: base64, the keystream, the line layout of scrambled
// texts, round trips and the strict reader's refusal of damaged texts. No
// test depends on the value of the built-in key: every scrambled text is
// made here with the module's own scrambler.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_scramble.h"

namespace {

// A plain text of n bytes that covers every byte value, zero included.
std::string plain_bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t k = 0; k < n; k++) s[k] = (char)((k * 131 + 7) & 0xFF);
  return s;
}

std::string scramble(const std::string& plain, const uint8_t* key = nullptr) {
  std::string out(vqi_scramble_size(plain.size()), '\0');
  size_t written = 0;
  EXPECT_EQ(0, vqi_scramble_bytes(key, plain.data(), plain.size(), out.data(), out.size(), &written));
  EXPECT_EQ(out.size(), written);
  return out;
}

struct Descrambled {
  int rc;
  std::string bytes;
  vq_scramble_fault fault;
};

Descrambled descramble(const std::string& text, const uint8_t* key = nullptr) {
  Descrambled d{};
  std::string out(vqi_descramble_size_max(text.size()), '\0');
  size_t written = 0;
  d.rc = vqi_descramble_bytes(key, text.data(), text.size(), out.data(), out.size(), &written,
                              &d.fault);
  d.bytes = out.substr(0, written);
  return d;
}

// The lines of a scrambled text, without their CR LF; fails on a line that
// is not ended by CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    EXPECT_NE(std::string::npos, end) << "line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

const uint8_t kKeyA[VQ_SCRAMBLE_KEY_SIZE] = {1, 2, 3, 4};
const uint8_t kKeyB[VQ_SCRAMBLE_KEY_SIZE] = {1, 2, 3, 5};

TEST(Base64, KnownValuesAndStopAtZero) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
               {"\xfb\xff", "+/8="}};
  for (const Case& c : cases) {
    char out[32];
    EXPECT_EQ(strlen(c.out), vqi_base64_encode((const uint8_t*)c.in, out, sizeof out)) << c.in;
    EXPECT_STREQ(c.out, out);
    uint8_t back[32];
    EXPECT_EQ(strlen(c.in), vqi_base64_decode(c.out, back, sizeof back)) << c.out;
    EXPECT_STREQ(c.in, (const char*)back);
  }
  // The encoder stops at the first zero byte.
  char out[32];
  EXPECT_EQ(4u, vqi_base64_encode((const uint8_t*)"abc\0def", out, sizeof out));
  EXPECT_STREQ("YWJj", out);
}

TEST(Base64, BoundedOutput) {
  // The output keeps room for its terminator and never runs past size.
  char out[6];
  memset(out, 'x', sizeof out);
  EXPECT_EQ(5u, vqi_base64_encode((const uint8_t*)"abcdef", out, sizeof out));
  EXPECT_STREQ("YWJjZ", out);
  uint8_t back[3];
  EXPECT_EQ(2u, vqi_base64_decode("YWJjZGVm", back, sizeof back));
  EXPECT_EQ(0, memcmp(back, "ab", 3));
  // Lenient decoding: characters outside the alphabet count as 0, more "="
  // than bytes give 0 bytes, nothing crashes.
  uint8_t any[16];
  EXPECT_EQ(0u, vqi_base64_decode("====", any, sizeof any));
  EXPECT_EQ(3u, vqi_base64_decode("**\r\n", any, sizeof any));
}

TEST(Rc4, KnownKeystreamWithFourByteKey) {
  // The keystream is plain RC4: the key "Wiki" turns "pedia" into 10 21 BF 04 20.
  vq_scramble_state state;
  vqi_scramble_init_key(&state, (const uint8_t*)"Wiki");
  uint8_t text[] = {'p', 'e', 'd', 'i', 'a'};
  vqi_rc4_crypt(text, sizeof text, &state);
  const uint8_t expected[] = {0x10, 0x21, 0xBF, 0x04, 0x20};
  EXPECT_EQ(0, memcmp(expected, text, sizeof text));
}

TEST(Scramble, LineLayoutAndRoundTrip) {
  for (size_t n : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 108u, 5000u}) {
    SCOPED_TRACE(n);
    std::string plain = plain_bytes(n);
    std::string text = scramble(plain);
    std::vector<std::string> lines = lines_of(text);
    size_t full = n / 54, rest = n % 54;
    ASSERT_EQ(full + (rest ? 1 : 0), lines.size());
    for (size_t k = 0; k < full; k++) {
      EXPECT_EQ(72u, lines[k].size());
      EXPECT_EQ(std::string::npos, lines[k].find('='));
    }
    if (rest) {
      const std::string& last = lines.back();
      EXPECT_EQ((rest + 2) / 3 * 4, last.size());
      size_t pad = (3 - rest % 3) % 3;
      EXPECT_EQ(std::string(pad, '='), last.substr(last.size() - pad));
      EXPECT_EQ(last.size() - pad, last.find_first_of('=') == std::string::npos
                                       ? last.size()
                                       : last.find_first_of('='));
    }
    Descrambled back = descramble(text);
    EXPECT_EQ(0, back.rc);
    EXPECT_EQ(plain, back.bytes);
  }
}

TEST(Scramble, FiftyFiveBytesGiveAFullLineAndAShortOne) {
  std::string text = scramble(std::string(55, 'x'));
  std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(72u, lines[0].size());
  EXPECT_EQ(4u, lines[1].size());
  EXPECT_EQ("==", lines[1].substr(2));
  EXPECT_EQ(72u + 2 + 4 + 2, text.size());
}

TEST(Scramble, LineScramblerAndLenientLineDecoder) {
  // The writer's path: zero-terminated texts in pieces, lines as they come;
  // the scans' path: line by line through a 75-byte buffer.
  const std::string plain =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmxml>\n    <file type=\"A\" "
      "version=\"9.8\">\n    </file>\n</tmxml>\n";
  vq_scramble_state w;
  vqi_scramble_init_key(&w, kKeyA);
  std::vector<std::string> lines;
  char line[VQ_SCRAMBLE_LINE_BUFFER];
  int ready = 0;
  for (size_t at = 0; at < plain.size();) {
    std::string piece = plain.substr(at, 10);  // pieces that straddle lines
    const char* p = piece.c_str();
    while (*p) {
      uint32_t taken = vqi_scramble_encode(&w, p, line, &ready);
      if (ready) lines.push_back(line);
      p += taken;
    }
    at += piece.size();
  }
  vqi_scramble_encode(&w, nullptr, line, &ready);
  ASSERT_EQ(1, ready);
  lines.push_back(line);
  vqi_scramble_encode(&w, nullptr, line, &ready);
  EXPECT_EQ(0, ready);  // nothing pending any more

  vq_scramble_state r;
  vqi_scramble_init_key(&r, kKeyA);
  std::string back;
  for (const std::string& l : lines) {
    ASSERT_EQ("\r\n", l.substr(l.size() - 2));
    uint8_t out[VQ_SCRAMBLE_LINE_BYTES + 1];
    uint32_t n = vqi_scramble_line_decode(&r, l.c_str(), out);
    back.append((const char*)out, n);
  }
  EXPECT_EQ(plain, back);

  // Starting at the second line gives something else: the keystream runs on.
  vq_scramble_state late;
  vqi_scramble_init_key(&late, kKeyA);
  uint8_t out[VQ_SCRAMBLE_LINE_BYTES + 1];
  uint32_t n = vqi_scramble_line_decode(&late, lines[1].c_str(), out);
  EXPECT_NE(plain.substr(54, n), std::string((const char*)out, n));
}

TEST(Scramble, ReadsInPiecesOfAnySize) {
  std::string plain = plain_bytes(500);
  std::string text = scramble(plain);
  for (size_t piece : {1u, 5u, 73u, 74u, 75u}) {
    vq_descrambler d;
    ASSERT_EQ(0, vqi_descrambler_init(&d, nullptr));
    std::string back;
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      size_t n = left < piece ? left : piece, used = 0;
      uint8_t out[VQ_SCRAMBLE_LINE_BYTES];
      uint32_t count = 0;
      ASSERT_EQ(0, vqi_descrambler_take(&d, p, n, &used, out, &count));
      ASSERT_LE(used, n);
      back.append((const char*)out, count);
      p += used;
      left -= used;
    }
    EXPECT_EQ(0, vqi_descrambler_finish(&d));
    EXPECT_EQ(plain, back) << piece;
  }
}

TEST(Scramble, KeysMatter) {
  std::string plain = plain_bytes(200);
  std::string a = scramble(plain, kKeyA);
  EXPECT_NE(a, scramble(plain, kKeyB));
  EXPECT_EQ(plain, descramble(a, kKeyA).bytes);
  // Another key reads a well-formed text without a fault, but not back to
  // the plain text: the form carries no check of its own.
  Descrambled other = descramble(a, kKeyB);
  EXPECT_EQ(0, other.rc);
  EXPECT_NE(plain, other.bytes);
}

TEST(ScrambleKey, Setting) {
  uint8_t key[VQ_SCRAMBLE_KEY_SIZE];
  {
    vqtest::EnvGuard unset(VQ_SCRAMBLE_KEY_VARIABLE, nullptr);
    EXPECT_EQ(0, vqi_scramble_key_get(key));
    EXPECT_EQ(0, memcmp(key, vqi_scramble_default_key, sizeof key));
  }
  {
    vqtest::EnvGuard empty(VQ_SCRAMBLE_KEY_VARIABLE, "");
    EXPECT_EQ(0, vqi_scramble_key_get(key));
    EXPECT_EQ(0, memcmp(key, vqi_scramble_default_key, sizeof key));
  }
  {
    vqtest::EnvGuard set(VQ_SCRAMBLE_KEY_VARIABLE, "010203Fe");
    EXPECT_EQ(0, vqi_scramble_key_get(key));
    const uint8_t expected[] = {0x01, 0x02, 0x03, 0xFE};
    EXPECT_EQ(0, memcmp(key, expected, sizeof key));
    // Text scrambled under the setting reads back under the same key only.
    std::string plain = plain_bytes(100);
    std::string text = scramble(plain);
    EXPECT_EQ(plain, descramble(text, expected).bytes);
    EXPECT_NE(plain, descramble(text, kKeyA).bytes);
  }
  for (const char* bad : {"0102030", "010203045", "0x010203", "01020g04", " 1020304"}) {
    vqtest::EnvGuard set(VQ_SCRAMBLE_KEY_VARIABLE, bad);
    EXPECT_EQ(VQ_E_ARG, vqi_scramble_key_get(key)) << bad;
    char out[16];
    size_t written = 1;
    EXPECT_EQ(VQ_E_ARG, vqi_scramble_bytes(nullptr, "a", 1, out, sizeof out, &written));
    EXPECT_EQ(0u, written);
    vq_scramble_fault fault;
    EXPECT_EQ(VQ_E_ARG, vqi_descramble_bytes(nullptr, "YQ==\r\n", 6, out, sizeof out, &written,
                                             &fault));
  }
}

TEST(Descramble, DamagedTextsAreRefused) {
  // Two well-formed lines to damage: 72 characters, then 8 ("...=").
  const std::string good = scramble(plain_bytes(59), kKeyA);
  ASSERT_EQ(74u + 10u, good.size());
  const std::string full = good.substr(0, 72), last = good.substr(74, 8);
  ASSERT_EQ('=', last[7]);
  const std::string crlf = "\r\n";
  std::string bad_char = full;
  bad_char[10] = '*';
  std::string mid_pad = full;
  mid_pad[40] = '=';
  std::string bad_bits = last;
  bad_bits[6] = 'B';  // "xxxxxxB=": the two unused bits set
  struct Case {
    const char* what;
    std::string text;
    int32_t reason;
    uint32_t line;
  } cases[] = {
      {"character outside the alphabet", bad_char + crlf + last + crlf, VQ_SCRAMBLE_FAULT_CHAR, 1},
      {"short line before the last", last + crlf + full + crlf, VQ_SCRAMBLE_FAULT_PADDING, 1},
      {"short unpadded line before the last", full.substr(0, 68) + crlf + last + crlf,
       VQ_SCRAMBLE_FAULT_LENGTH, 1},
      {"line of 73 characters", full + "A" + crlf, VQ_SCRAMBLE_FAULT_LENGTH, 1},
      {"last line not a multiple of 4", full + crlf + last.substr(0, 6) + crlf,
       VQ_SCRAMBLE_FAULT_LENGTH, 2},
      {"empty line", full + crlf + crlf + last + crlf, VQ_SCRAMBLE_FAULT_LENGTH, 2},
      {"padding inside a line", mid_pad + crlf + last + crlf, VQ_SCRAMBLE_FAULT_PADDING, 1},
      {"only padding", std::string("====") + crlf, VQ_SCRAMBLE_FAULT_PADDING, 1},
      {"padding bits not zero", full + crlf + bad_bits + crlf, VQ_SCRAMBLE_FAULT_PADDING, 2},
      {"LF without CR", full + "\n" + last + crlf, VQ_SCRAMBLE_FAULT_LINE_END, 1},
      {"CR without LF", full + "\r" + last + crlf, VQ_SCRAMBLE_FAULT_LINE_END, 1},
      {"last line without its line end", full + crlf + last, VQ_SCRAMBLE_FAULT_TRUNCATED, 2},
      {"cut inside the first line", full.substr(0, 30), VQ_SCRAMBLE_FAULT_TRUNCATED, 1},
      {"cut between CR and LF", full + "\r", VQ_SCRAMBLE_FAULT_TRUNCATED, 1},
  };
  for (const Case& c : cases) {
    Descrambled d = descramble(c.text, kKeyA);
    EXPECT_EQ(VQ_E_CONTENT, d.rc) << c.what;
    EXPECT_EQ(c.reason, d.fault.reason) << c.what;
    EXPECT_EQ(c.line, d.fault.line) << c.what;
    EXPECT_STRNE("", vqi_scramble_fault_text(d.fault.reason)) << c.what;
  }
  // The untouched text reads; a reader that found a fault takes nothing more.
  EXPECT_EQ(0, descramble(good, kKeyA).rc);
  vq_descrambler d;
  vqi_descrambler_init(&d, kKeyA);
  size_t used = 0;
  uint8_t out[VQ_SCRAMBLE_LINE_BYTES];
  uint32_t count = 0;
  EXPECT_EQ(VQ_E_CONTENT, vqi_descrambler_take(&d, "\n", 1, &used, out, &count));
  EXPECT_EQ(VQ_E_CONTENT, vqi_descrambler_take(&d, good.data(), good.size(), &used, out, &count));
  EXPECT_EQ(0u, used);
  EXPECT_EQ(VQ_E_CONTENT, vqi_descrambler_finish(&d));
}

TEST(Descramble, OutputTooSmallIsRefused) {
  std::string text = scramble(plain_bytes(10), kKeyA);
  char out[4];
  size_t written = 0;
  EXPECT_EQ(VQ_E_ARG, vqi_descramble_bytes(kKeyA, text.data(), text.size(), out, sizeof out,
                                           &written, nullptr));
  EXPECT_EQ(VQ_E_ARG, vqi_scramble_bytes(kKeyA, "0123456789", 10, out, sizeof out, &written));
}

}  // namespace

/*
** Tests of the character library stand-in: conversions for every set,
** strict and non-strict handling of bad characters, cuts for want of room,
** the UTF-8 character calls and Unicode casing.
*/
#include "syschar.h"

#include <ctype.h>
#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ucasemap.h>

namespace {

using Bytes = std::string; /* raw bytes, may hold zeros */

constexpr int kTerm = NP_UCHAR_MODE_TERMINATED;
constexpr int kStrict = NP_UCHAR_MODE_STRICT;
constexpr unsigned char kSentinel = 0xAA;

/* Unit size per set, as the tests expect it. */
int unit_of(int cs) {
  switch (cs) {
    case NP_CS_UCS2BE: case NP_CS_UCS2LE: case NP_CS_UTF16BE: case NP_CS_UTF16LE: return 2;
    case NP_CS_UCS4BE: case NP_CS_UCS4LE: return 4;
    default: return 1;
  }
}

/* Text in a set with its terminator appended, ready as input. */
Bytes terminated(const Bytes& text, int cs) { return text + Bytes((size_t)unit_of(cs), '\0'); }

/* Runs np_uchar_decode into a buffer of `room` bytes followed by sentinel
** bytes; checks that nothing past room was written. *out gets the bytes
** before the terminator. */
int decode(int mode, const Bytes& utf8, size_t room, Bytes* out) {
  std::vector<unsigned char> buf(room + 16, kSentinel);
  int rc = np_uchar_decode(mode, utf8.c_str(), reinterpret_cast<char*>(buf.data()), room);
  for (size_t i = room; i < buf.size(); i++) EXPECT_EQ(buf[i], kSentinel) << "written past room at " << i;
  int unit = unit_of(mode & 0xff);
  out->clear();
  if (room < (size_t)unit) return rc;
  /* Find the terminator unit. */
  for (size_t pos = 0; pos + (size_t)unit <= room; pos += (size_t)unit) {
    bool zero = true;
    for (int i = 0; i < unit; i++) zero = zero && buf[pos + (size_t)i] == 0;
    if (zero) {
      out->assign(reinterpret_cast<const char*>(buf.data()), pos);
      return rc;
    }
  }
  ADD_FAILURE() << "no terminator within room";
  return rc;
}

/* Runs np_uchar_encode with the same sentinel check; *out gets the text. */
int encode(int mode, const Bytes& input, size_t room, Bytes* out) {
  std::vector<unsigned char> buf(room + 16, kSentinel);
  int rc = np_uchar_encode(mode, input.data(), reinterpret_cast<char*>(buf.data()), room);
  for (size_t i = room; i < buf.size(); i++) EXPECT_EQ(buf[i], kSentinel) << "written past room at " << i;
  out->clear();
  if (room == 0) return rc;
  const char* p = reinterpret_cast<const char*>(buf.data());
  size_t len = strnlen(p, room);
  EXPECT_LT(len, room) << "no terminator within room";
  out->assign(p, len);
  return rc;
}

/* ======================================================================
** Round trips
*/

struct SetCase {
  int cs;
  const char* sample; /* UTF-8 text the set can hold */
  Bytes probe_utf8;   /* a short text ... */
  Bytes probe_bytes;  /* ... and its exact bytes in the set */
};

const SetCase kSets[] = {
    {NP_CS_UTF8, "Grüße, 世界 😀", "€", "\xE2\x82\xAC"},
    {NP_CS_LATIN1, "Grüße, Café ÿ", "é", "\xE9"},
    {NP_CS_LATIN2, "Łódź, Šťastný ďábel", "Ł", "\xA3"},
    {NP_CS_CYRILLIC, "Привет, мир", "П", "\xBF"},
    {NP_CS_GREEK, "Καλημέρα κόσμε", "Κ", "\xCA"},
    {NP_CS_LATIN5, "İstanbul ğüşıöç", "İ", "\xDD"},
    {NP_CS_THAI, "สวัสดีครับ", "ส", "\xCA"},
    {NP_CS_UCS2BE, "Grüße 世界", "é€", Bytes("\x00\xE9\x20\xAC", 4)},
    {NP_CS_UCS2LE, "Grüße 世界", "é€", Bytes("\xE9\x00\xAC\x20", 4)},
    {NP_CS_EBCDIC1047, "Hello, World! [1047] {x} é|~^", "Aa1", "\xC1\x81\xF1"},
    {NP_CS_CP874, "สวัสดี €", "€", "\x80"},
    {NP_CS_CP1250, "Łódź € „Žluťoučký”", "Ł€", "\xA3\x80"},
    {NP_CS_CP1251, "Привет, мир €", "П", "\xCF"},
    {NP_CS_CP1252, "Café € “quoted” Œuvre", "€“", "\x80\x93"},
    {NP_CS_CP1253, "Καλημέρα € κόσμε", "€Κ", "\x80\xCA"},
    {NP_CS_CP1254, "İstanbul € ğüşıöç", "İ", "\xDD"},
    {NP_CS_UTF16BE, "A😀 世界", "😀", Bytes("\xD8\x3D\xDE\x00", 4)},
    {NP_CS_UTF16LE, "A😀 世界", "😀", Bytes("\x3D\xD8\x00\xDE", 4)},
    {NP_CS_UCS4BE, "A😀 世界", "😀", Bytes("\x00\x01\xF6\x00", 4)},
    {NP_CS_UCS4LE, "A😀 世界", "😀", Bytes("\x00\xF6\x01\x00", 4)},
};

TEST(SyscharConvert, EverySetRoundTripsItsSample) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE("charset " + std::to_string(c.cs));
    for (int strict : {0, kStrict}) {
      Bytes encoded, back;
      ASSERT_EQ(decode(c.cs | kTerm | strict, c.sample, 256, &encoded), 0);
      EXPECT_FALSE(encoded.empty());
      ASSERT_EQ(encode(c.cs | kTerm | strict, terminated(encoded, c.cs), 256, &back), 0);
      EXPECT_EQ(back, c.sample);
    }
  }
}

TEST(SyscharConvert, EverySetWritesTheExactBytes) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE("charset " + std::to_string(c.cs));
    Bytes encoded, back;
    EXPECT_EQ(decode(c.cs | kTerm, c.probe_utf8, 64, &encoded), 0);
    EXPECT_EQ(encoded, c.probe_bytes);
    EXPECT_EQ(encode(c.cs | kTerm, terminated(c.probe_bytes, c.cs), 64, &back), 0);
    EXPECT_EQ(back, c.probe_utf8);
  }
}

TEST(SyscharConvert, WideInputEndsAtAWholeZeroUnit) {
  struct Case {
    int cs;
    Bytes input;
    const char* expected;
  } cases[] = {
      {NP_CS_UCS2BE, Bytes("\x00" "A" "\x00" "B" "\x00\x00" "\x00" "C", 8), "AB"},
      {NP_CS_UTF16LE, Bytes("A\x00" "\x00\x01" "\x00\x00", 6), "A\xC4\x80"},
      {NP_CS_UCS4BE, Bytes("\x00\x00\x00" "A" "\x00\x00\x00\x00", 8), "A"},
      {NP_CS_UCS4LE, Bytes("A\x00\x00\x00" "\x00\x01\x00\x00" "\x00\x00\x00\x00", 12), "A\xC4\x80"},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(encode(c.cs | kTerm, c.input, 32, &out), 0) << c.cs;
    EXPECT_EQ(out, c.expected) << c.cs;
  }
}

TEST(SyscharConvert, OutputEndsWithATerminatorOfTheTargetUnit) {
  char buf[16];
  memset(buf, 0x55, sizeof buf);
  ASSERT_EQ(np_uchar_decode(NP_CS_UCS4LE | kTerm, "A", buf, sizeof buf), 0);
  EXPECT_EQ(Bytes(buf, 8), Bytes("A\0\0\0\0\0\0\0", 8));
  EXPECT_EQ((unsigned char)buf[8], 0x55);
}

/* ======================================================================
** Bad characters: '?' and go on, or stop in strict mode
*/

TEST(SyscharConvert, BadCharactersStrictAndNonStrict) {
  struct Case {
    const char* what;
    bool to_set;      /* decode (UTF-8 into the set) or encode */
    int cs;
    Bytes input;      /* terminated as needed */
    Bytes relaxed;    /* output without strict */
    Bytes strict;     /* output with strict */
  } cases[] = {
      {"unmappable into Latin-1", true, NP_CS_LATIN1, "a€b", "a?b", "a"},
      {"unmappable into EBCDIC, '?' in EBCDIC", true, NP_CS_EBCDIC1047, "a€b", "\x81\x6F\x82", "\x81"},
      {"outside the BMP into UCS-2", true, NP_CS_UCS2BE, "a😀b", Bytes("\0a\0?\0b", 6), Bytes("\0a", 2)},
      {"invalid UTF-8 into UTF-8", true, NP_CS_UTF8, "a\xFF" "b", "a?b", "a"},
      {"truncated UTF-8 into CP1252", true, NP_CS_CP1252, "a\xC3" "b", "a?b", "a"},
      {"surrogate in UTF-8 into UTF-16", true, NP_CS_UTF16LE, "a\xED\xA0\x80" "b",
       Bytes("a\0?\0?\0?\0b\0", 10), Bytes("a\0", 2)},
      {"undefined byte of ISO-8859-11", false, NP_CS_THAI, "a\xDB" "b", "a?b", "a"},
      {"undefined byte of CP1253", false, NP_CS_CP1253, "a\xAA" "b", "a?b", "a"},
      {"lone high surrogate in UTF-16BE", false, NP_CS_UTF16BE,
       Bytes("\0a\xD8\x00\0b\0\0", 8), "a?b", "a"},
      {"lone low surrogate in UTF-16LE", false, NP_CS_UTF16LE, Bytes("a\0\x00\xDC" "b\0\0\0", 8),
       "a?b", "a"},
      {"high surrogate at the end of UTF-16BE", false, NP_CS_UTF16BE, Bytes("\0a\xD8\x3D\0\0", 6),
       "a?", "a"},
      {"surrogate pair is no UCS-2", false, NP_CS_UCS2LE, Bytes("a\0\x3D\xD8\x00\xDE" "b\0\0\0", 10),
       "a??b", "a"},
      {"above U+10FFFF in UCS-4BE", false, NP_CS_UCS4BE,
       Bytes("\0\0\0a" "\0\x11\0\0" "\0\0\0b" "\0\0\0\0", 16), "a?b", "a"},
      {"surrogate in UCS-4LE", false, NP_CS_UCS4LE,
       Bytes("a\0\0\0" "\0\xD8\0\0" "b\0\0\0" "\0\0\0\0", 16), "a?b", "a"},
      {"overlong UTF-8 from UTF-8", false, NP_CS_UTF8, "a\xC0\x80" "b", "a??b", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool strict : {false, true}) {
      int mode = c.cs | kTerm | (strict ? kStrict : 0);
      Bytes out;
      int rc = c.to_set ? decode(mode, c.input, 64, &out) : encode(mode, c.input, 64, &out);
      EXPECT_NE(rc, 0) << (strict ? "strict" : "relaxed");
      EXPECT_EQ(out, strict ? c.strict : c.relaxed) << (strict ? "strict" : "relaxed");
    }
  }
}

TEST(SyscharConvert, Utf8ToUtf8Validates) {
  struct Case {
    Bytes input;
    Bytes relaxed; /* one '?' per invalid stretch */
  } cases[] = {
      {"ok \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "ok \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "??"},                  /* overlong '/' */
      {"\xE0\x80\xAF", "???"},             /* overlong, three bytes */
      {"\xF0\x80\x80\xAF", "????"},        /* overlong, four bytes */
      {"\xED\xB0\x80", "???"},             /* low surrogate */
      {"\xF4\x90\x80\x80", "????"},        /* above U+10FFFF */
      {"\xF8\x88\x80\x80\x80", "?????"},   /* five-byte form */
      {"\xE2\x82x", "?x"},                 /* truncated */
      {"\x80x", "?x"},                     /* lone continuation */
  };
  for (const Case& c : cases) {
    Bytes out;
    bool valid = c.input == c.relaxed;
    EXPECT_EQ(encode(NP_CS_UTF8 | kTerm, c.input + '\0', 64, &out) != 0, !valid);
    EXPECT_EQ(out, c.relaxed);
    EXPECT_EQ(decode(NP_CS_UTF8 | kTerm, c.input, 64, &out) != 0, !valid);
    EXPECT_EQ(out, c.relaxed);
  }
}

/* ======================================================================
** Room
*/

TEST(SyscharConvert, CutsAtCharacterBoundariesWithoutFailing) {
  /* UTF-8 to UTF-8: characters of 1, 2, 3 and 4 bytes. */
  const Bytes text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const size_t ends[] = {0, 1, 3, 6, 10};
  for (size_t room = 1; room <= 12; room++) {
    size_t keep = 0;
    for (size_t e : ends)
      if (e <= room - 1) keep = e;
    Bytes out;
    EXPECT_EQ(decode(NP_CS_UTF8 | kTerm, text, room, &out), 0) << room;
    EXPECT_EQ(out, text.substr(0, keep)) << room;
    EXPECT_EQ(encode(NP_CS_UTF8 | kTerm, text + '\0', room, &out), 0) << room;
    EXPECT_EQ(out, text.substr(0, keep)) << room;
  }
  /* UTF-8 to UTF-16BE: a surrogate pair is never split; the two-byte
  ** terminator is counted in room. */
  const Bytes wide = Bytes("\0A" "\xD8\x3D\xDE\x00" "\0B", 8);
  const size_t wide_ends[] = {0, 2, 6, 8};
  for (size_t room = 2; room <= 11; room++) {
    size_t keep = 0;
    for (size_t e : wide_ends)
      if (e + 2 <= room) keep = e;
    Bytes out;
    EXPECT_EQ(decode(NP_CS_UTF16BE | kTerm, "A😀B", room, &out), 0) << room;
    EXPECT_EQ(out, wide.substr(0, keep)) << room;
  }
  /* Latin-1 to UTF-8: "éé" needs 4 bytes and the terminator. */
  Bytes out;
  EXPECT_EQ(encode(NP_CS_LATIN1 | kTerm, "\xE9\xE9", 4, &out), 0);
  EXPECT_EQ(out, "\xC3\xA9");
  EXPECT_EQ(encode(NP_CS_LATIN1 | kTerm, "\xE9\xE9", 5, &out), 0);
  EXPECT_EQ(out, "\xC3\xA9\xC3\xA9");
}

TEST(SyscharConvert, TellsWhetherTheTextWentOn) {
  const struct {
    int mode;
    Bytes text; /* terminated in its set */
    size_t room;
    int rc;
    int more;
  } cases[] = {
      {NP_CS_UTF8, Bytes("abcd\0", 5), 5, 0, 0},             /* fits exactly */
      {NP_CS_UTF8, Bytes("abcde\0", 6), 5, 0, 1},            /* one byte more */
      {NP_CS_UTF8, Bytes("abc\xE2\x82\xAC\0", 7), 6, 0, 1}, /* "€" does not fit whole */
      {NP_CS_UTF8, Bytes("ab\xFF\0", 4), 3, 1, 1},          /* '?' has no room */
      {NP_CS_UTF8 | kStrict, Bytes("ab\xFF" "cd\0", 6), 9, 1, 1}, /* strict stop */
      {NP_CS_UTF8, Bytes("ab\xFF" "cd\0", 6), 9, 1, 0},        /* '?' and the rest */
      {NP_CS_LATIN1, Bytes("ab\xE9\0", 4), 4, 0, 1},        /* "é" takes two */
      {NP_CS_LATIN1, Bytes("ab\xE9\0", 4), 5, 0, 0},
      {NP_CS_UCS2LE, Bytes("a\0b\0c\0\0\0", 8), 3, 0, 1},
      {NP_CS_UCS2LE, Bytes("a\0b\0c\0\0\0", 8), 4, 0, 0},
      {NP_CS_CP1252, Bytes("ab\x80\0", 4), 5, 0, 1},        /* "€" takes three */
      {NP_CS_CP1252, Bytes("ab\x80\0", 4), 6, 0, 0},
  };
  for (const auto& c : cases) {
    char out[16];
    int more = 7;
    EXPECT_EQ(c.rc, np_uchar_encode_ex(c.mode | kTerm, c.text.data(), out, c.room, &more))
        << c.mode << " " << c.room;
    EXPECT_EQ(c.more, more) << c.mode << " " << c.room;
  }
}

/* The UTF-8 and ISO-8859-1 conversions read a text only as far as their
** room can take it: an invalid sequence of three bytes makes one '?', so
** the most a room can take is three bytes of text per byte written. */
TEST(SyscharConvert, InvalidSequencesReadUpToThreeBytesEach) {
  const Bytes three = "\xF0\x90\x80"; /* a four-byte lead and two of its three */
  for (size_t count : {size_t(1024), size_t(1025)}) {
    Bytes text;
    for (size_t i = 0; i < count; i++) text += three;
    std::vector<char> out(1025 + 8, 'X');
    int more = 7;
    EXPECT_EQ(1, np_uchar_encode_ex(NP_CS_UTF8 | kTerm, text.c_str(), out.data(), 1025, &more));
    EXPECT_EQ(Bytes(1024, '?'), Bytes(out.data()));
    EXPECT_EQ(count > 1024 ? 1 : 0, more);
    EXPECT_EQ(1, np_uchar_decode(NP_CS_UTF8 | kTerm, text.c_str(), out.data(), 1025));
    EXPECT_EQ(Bytes(1024, '?'), Bytes(out.data()));
  }
  /* Into ISO-8859-1 a character of four bytes makes one '?'. */
  Bytes faces;
  for (int i = 0; i < 1030; i++) faces += "\xF0\x9F\x98\x80";
  std::vector<char> out(1028 + 8, 'X');
  EXPECT_EQ(1, np_uchar_decode(NP_CS_LATIN1 | kTerm, faces.c_str(), out.data(), 1028));
  EXPECT_EQ(Bytes(1027, '?'), Bytes(out.data()));
}

TEST(SyscharConvert, TinyRoomsWriteNothingPastRoom) {
  Bytes out;
  /* room 0 writes nothing at all (the helpers check the sentinels). */
  EXPECT_EQ(decode(NP_CS_UCS4BE | kTerm, "abc", 0, &out), 0);
  EXPECT_EQ(encode(NP_CS_LATIN1 | kTerm, "abc", 0, &out), 0);
  /* A room below the unit size holds only zero bytes. */
  unsigned char buf[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
  EXPECT_EQ(np_uchar_decode(NP_CS_UCS4LE | kTerm, "abc", reinterpret_cast<char*>(buf), 3), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[2], 0);
  EXPECT_EQ(buf[3], kSentinel);
  /* room 1 for UTF-8 is just the terminator. */
  EXPECT_EQ(encode(NP_CS_CP1252 | kTerm, "abc", 1, &out), 0);
  EXPECT_EQ(out, "");
}

TEST(SyscharConvert, UnknownSetsAndSizes) {
  struct Case {
    int mode;
    int size;
  } cases[] = {
      {NP_CS_UTF8, 1},         {NP_CS_LATIN1 | kTerm, 1}, {NP_CS_EBCDIC1047, 1},
      {NP_CS_CP1254 | kStrict | kTerm, 1}, {NP_CS_UCS2BE, 2}, {NP_CS_UTF16LE | kTerm, 2},
      {NP_CS_UCS4BE, 4},       {NP_CS_UCS4LE, 4},         {9, -1},
      {20, -1},                {49, -1},                  {0xFF | kTerm, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(np_uchar_chsize_min(c.mode), c.size) << c.mode;
  char buf[8] = "xxxxxxx";
  EXPECT_NE(np_uchar_encode(9 | kTerm, "abc", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_NE(np_uchar_decode(99 | kTerm, "abc", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '\0');
}

TEST(SyscharConvert, ThreadsConvertIndependently) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; i++) {
        const SetCase& c = kSets[(size_t)(i + t) % (sizeof kSets / sizeof kSets[0])];
        char wide[256], back[256];
        if (np_uchar_decode(c.cs | kTerm, c.sample, wide, sizeof wide) != 0 ||
            np_uchar_encode(c.cs | kTerm, wide, back, sizeof back) != 0 ||
            strcmp(back, c.sample) != 0)
          failures[(size_t)t]++;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

/* ======================================================================
** UTF-8 character calls
*/

TEST(SyscharUtf8, ToIntDecodesOrGivesTheBytesToSkip) {
  struct Case {
    Bytes text;
    int result;
    uint32_t cp;
  } cases[] = {
      {"", 0, 0},
      {"A", 1, 0x41},
      {"\xC3\xA9", 2, 0xE9},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xC0\x80", -1, 0xFFFFFFFF},
      {"\xC1\xBF", -1, 0xFFFFFFFF},
      {"\xE0\x80\x80", -1, 0xFFFFFFFF},
      {"\xED\xA0\x80", -1, 0xFFFFFFFF},
      {"\xF4\x90\x80\x80", -1, 0xFFFFFFFF},
      {"\xF5\x80\x80\x80", -1, 0xFFFFFFFF},
      {"\x80", -1, 0xFFFFFFFF},
      {"\xFF", -1, 0xFFFFFFFF},
      {"\xE2\x82", -2, 0xFFFFFFFF},
      {"\xF0\x9F\x98" "A", -3, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    uint32_t cp = 12345;
    EXPECT_EQ(np_uchar_toint(c.text.c_str(), &cp), c.result) << c.text;
    EXPECT_EQ(cp, c.cp) << c.text;
  }
}

TEST(SyscharUtf8, IntCopyWritesOnlyWholeScalarValues) {
  struct Case {
    uint32_t cp;
    size_t room;
    Bytes expected; /* empty: nothing written, result 0 */
  } cases[] = {
      {0x41, 1, "A"},
      {0xE9, 1, ""},
      {0xE9, 2, "\xC3\xA9"},
      {0x20AC, 3, "\xE2\x82\xAC"},
      {0x1F600, 4, "\xF0\x9F\x98\x80"},
      {0x1F600, 3, ""},
      {0xD800, 4, ""},
      {0x110000, 4, ""},
  };
  for (const Case& c : cases) {
    char buf[8];
    memset(buf, 'x', sizeof buf);
    int n = np_uchar_intcopy(c.cp, buf, c.room);
    EXPECT_EQ(n, (int)c.expected.size()) << c.cp;
    EXPECT_EQ(Bytes(buf, (size_t)n), c.expected) << c.cp;
    EXPECT_EQ(buf[n], 'x') << c.cp;
  }
}

TEST(SyscharUtf8, BufCopyNeverSplitsACharacter) {
  struct Case {
    size_t size;
    const char* expected;
  } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE2\x82\xAC"}};
  for (const Case& c : cases) {
    char buf[16];
    memset(buf, 'x', sizeof buf);
    size_t n = np_uchar_bufcopy(buf, "a\xC3\xA9\xE2\x82\xAC", c.size);
    EXPECT_EQ(n, strlen(c.expected)) << c.size;
    EXPECT_STREQ(buf, c.expected) << c.size;
    EXPECT_EQ(buf[c.size], 'x') << c.size;
  }
  char buf[2] = {'x', 'x'};
  EXPECT_EQ(np_uchar_bufcopy(buf, "abc", 0), 0u);
  EXPECT_EQ(buf[0], 'x');
}

TEST(SyscharUtf8, WhiteSpaceAndTrim) {
  struct SpaceCase {
    const char* text;
    int space;
  } spaces[] = {{" ", 1},  {"\t", 1}, {"\n", 1}, {"\xC2\xA0", 1}, {"\xE3\x80\x80", 1},
                {"a", 0},  {"", 0},   {"\xFF", 0}, {"\xE2\x80\x8B", 0}};
  for (const SpaceCase& c : spaces) EXPECT_EQ(np_uchar_isspace(c.text), c.space) << c.text;

  struct TrimCase {
    const char* text;
    size_t size;
    const char* expected;
  } trims[] = {
      {"  ab c \t", 32, "ab c"},
      {"\xE3\x80\x80x\xE3\x80\x80", 32, "x"},
      {"   ", 32, ""},
      {"", 32, ""},
      {" \xC3\xA9\xE2\x82\xAC ", 4, "\xC3\xA9"},
      {"\xFF ", 32, "\xFF"},
  };
  for (const TrimCase& c : trims) {
    char out[32];
    np_uchar_trim(out, c.text, c.size);
    EXPECT_STREQ(out, c.expected) << c.text;
  }
}

TEST(SyscharUtf8, CaseInsensitiveComparisonBySimpleFolding) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"hello", "HELLO", 0},
      {"\xC7\x85", "\xC7\x86", 0},     /* Dz with caron, title and small */
      {"\xCE\xA3", "\xCF\x82", 0},     /* capital sigma and final sigma */
      {"\xC3\x84rger", "\xC3\xA4RGER", 0},
      {"Stra\xC3\x9F" "e", "STRASSE", 1}, /* simple folding keeps sharp s */
      {"\xC4\xB0", "i", 1},             /* dotted capital I has no simple fold */
      {"abc", "ABD", -1},
      {"ab", "ABC", -1},
      {"b", "A", 1},
      {"", "", 0},
  };
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(np_uchar_icomp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(sign(np_uchar_icomp(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
}

/* ======================================================================
** Casing
*/

TEST(SyscharCase, SpecialAndPlainRules) {
  struct Case {
    bool upper;
    const char* lang;
    const char* text;
    const char* expected;
  } cases[] = {
      {true, "tr", "i", "\xC4\xB0"},                      /* i -> dotted I */
      {false, "tr", "I", "\xC4\xB1"},                     /* I -> dotless i */
      {false, "tr", "\xC4\xB0", "i"},
      {true, "az", "istanbul", "\xC4\xB0STANBUL"},
      {true, "tr_TR", "i", "\xC4\xB0"},
      {true, nullptr, "i", "I"},
      {false, nullptr, "I", "i"},
      {true, "de", "i", "I"},                             /* no special rules */
      {false, nullptr, "\xC4\xB0", "i\xCC\x87"},          /* dotted I -> i + dot above */
      {true, nullptr, "stra\xC3\x9F" "e", "STRASSE"},
      {false, nullptr, "\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"}, /* final sigma */
      {true, "lt", "i\xCC\x87", "I"},                     /* Lithuanian drops the dot */
      {true, nullptr, "i\xCC\x87", "I\xCC\x87"},
      {false, "lt", "\xC3\x8C", "i\xCC\x87\xCC\x80"},     /* I grave keeps its dot */
      {true, nullptr, "Grüße, мир", "GRÜSSE, МИР"},
      {false, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    int rc = c.upper ? np_uchar_upper(c.lang, c.text, out, sizeof out)
                     : np_uchar_lower(c.lang, c.text, out, sizeof out);
    EXPECT_EQ(rc, 0) << c.text;
    EXPECT_STREQ(out, c.expected) << (c.lang ? c.lang : "-") << " " << c.text;
  }
}

// Texts of Latin-1 characters are cased by a table of the characters'
// forms: every character alone and random texts of them, in both cases and
// with every room, give what the ICU case map gives the whole text.
std::string icu_case(bool upper, const std::string& text) {
  UErrorCode err = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", 0, &err);
  std::string out(text.size() * 3 + 8, '\0');
  err = U_ZERO_ERROR;
  int32_t n = upper ? ucasemap_utf8ToUpper(map, out.data(), (int32_t)out.size(), text.data(),
                                           (int32_t)text.size(), &err)
                    : ucasemap_utf8ToLower(map, out.data(), (int32_t)out.size(), text.data(),
                                           (int32_t)text.size(), &err);
  ucasemap_close(map);
  EXPECT_FALSE(U_FAILURE(err));
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

TEST(SyscharCase, Latin1TextsAsTheCaseMapGivesThem) {
  std::vector<std::string> chars;
  for (uint32_t cp = 1; cp < 256; cp++) {
    char one[3] = {};
    if (cp < 0x80) {
      one[0] = (char)cp;
    } else {
      one[0] = (char)(0xC0 | (cp >> 6));
      one[1] = (char)(0x80 | (cp & 0x3F));
    }
    chars.push_back(one);
  }
  std::vector<std::string> texts(chars);
  uint32_t seed = 79;
  for (int i = 0; i < 300; i++) {
    std::string text;
    for (int n = (int)(seed % 40); n >= 0; n--) {
      seed = seed * 1103515245u + 12345u;
      text += chars[(seed >> 8) % chars.size()];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts)
    for (bool upper : {true, false}) {
      std::string want = icu_case(upper, text);
      for (size_t room : {want.size() + 1, want.size(), (size_t)2, (size_t)1}) {
        char out[256];
        memset(out, 'x', sizeof out);
        int rc = upper ? np_uchar_upper(nullptr, text.c_str(), out, room)
                       : np_uchar_lower(nullptr, text.c_str(), out, room);
        EXPECT_EQ(rc, 0);
        char cut[256];
        np_uchar_bufcopy(cut, want.c_str(), room);
        EXPECT_STREQ(out, cut) << (upper ? "upper " : "lower ") << text << " room " << room;
      }
    }
}

TEST(SyscharCase, CutsWholeCharactersAndMarksInvalidBytes) {
  char out[8];
  memset(out, 'x', sizeof out);
  EXPECT_EQ(np_uchar_upper("tr", "iii", out, 4), 0);
  EXPECT_STREQ(out, "\xC4\xB0");
  EXPECT_EQ(out[4], 'x');
  EXPECT_EQ(np_uchar_upper(nullptr, "\xC3\x9F\xC3\x9F", out, 4), 0);
  EXPECT_STREQ(out, "SSS");
  EXPECT_NE(np_uchar_upper(nullptr, "a\xFF" "b", out, sizeof out), 0);
  EXPECT_STREQ(out, "A?B");
  EXPECT_NE(np_uchar_lower(nullptr, "A\xE2\x82" "B", out, sizeof out), 0);
  EXPECT_STREQ(out, "a?b");
}

}  // namespace

// ISO-8859-1 is converted without iconv: every byte, texts that mix them,
// invalid UTF-8, characters beyond Latin-1 and every room size give what
// iconv gives.
namespace {
std::string by_iconv(const char* to, const char* from, const std::string& in, size_t room,
                     bool* bad) {
  iconv_t cd = iconv_open(to, from);
  std::string out(room, '\0');
  char* ip = const_cast<char*>(in.data());
  size_t inleft = in.size(), outleft = room - 1;
  char* op = out.data();
  *bad = false;
  while (inleft > 0) {
    if (iconv(cd, &ip, &inleft, &op, &outleft) != (size_t)-1) break;
    if (errno == E2BIG) break;
    *bad = true;
    break;
  }
  iconv_close(cd);
  out.resize((size_t)(op - out.data()));
  return out;
}
}  // namespace

TEST(SyscharConvert, Latin1WithoutIconvGivesWhatIconvGives) {
  std::string all;
  for (int b = 1; b < 256; b++) all += (char)b;
  for (size_t room : {1u, 2u, 3u, 4u, 17u, 300u, 600u}) {
    std::vector<char> out(room + 1, 'X');
    ASSERT_EQ(0, np_uchar_encode(NP_CS_LATIN1, all.c_str(), out.data(), room));
    bool bad = false;
    EXPECT_EQ(by_iconv("UTF-8", "ISO-8859-1", all, room, &bad), std::string(out.data())) << room;
    EXPECT_EQ('X', out[room]);
  }
  // Back from UTF-8: valid Latin-1 characters, then ones beyond it and
  // invalid bytes, which become '?' (or end the text when strict).
  std::string utf8(300 * 2, '\0');
  ASSERT_EQ(0, np_uchar_encode(NP_CS_LATIN1, all.c_str(), utf8.data(), utf8.size()));
  utf8.resize(strlen(utf8.c_str()));
  for (size_t room : {1u, 2u, 100u, 256u, 300u}) {
    std::vector<char> out(room + 1, 'X');
    ASSERT_EQ(0, np_uchar_decode(NP_CS_LATIN1, utf8.c_str(), out.data(), room));
    bool bad = false;
    EXPECT_EQ(by_iconv("ISO-8859-1", "UTF-8", utf8, room, &bad), std::string(out.data())) << room;
    EXPECT_EQ('X', out[room]);
  }
  const struct {
    const char* in;
    const char* loose;
    const char* strict;
  } cases[] = {{"a\xC4\xB0z", "a?z", "a"},       // U+0130 has no Latin-1 form
               {"a\xFF" "b", "a?b", "a"},         // a lone invalid byte
               {"\xE2\x82\xAC 5", "? 5", ""},     // the euro sign
               {"x\xC3", "x?", "x"},              // a cut sequence at the end
               {"Z\xC3\xBC" "ri", "Z\xFCri", "Z\xFCri"}};
  for (const auto& c : cases) {
    char out[32];
    EXPECT_EQ(strcmp(c.loose, c.strict) != 0 ? 1 : 0,
              np_uchar_decode(NP_CS_LATIN1, c.in, out, sizeof out));
    EXPECT_STREQ(c.loose, out);
    np_uchar_decode(NP_CS_LATIN1 | NP_UCHAR_MODE_STRICT, c.in, out, sizeof out);
    EXPECT_STREQ(c.strict, out);
  }
}

/* The ASCII tables agree with the C library's classes in the "C" locale for
** every ASCII byte, and put every other byte in no class, unchanged by
** upper-casing (so a locale set by the host cannot change them). */
TEST(SyscharAscii, ClassesAndUpperCaseOfEveryByte) {
  for (int c = 0; c < 256; c++) {
    SCOPED_TRACE(c);
    const unsigned char t = np_uchar_astype_table[c];
    if (c >= 0x80) {
      EXPECT_EQ(t, 0);
      EXPECT_EQ(np_uchar_asupper_table[c], c);
      continue;
    }
    EXPECT_EQ((t & NP_UCHAR_AS_SPACE) != 0, isspace(c) != 0);
    EXPECT_EQ((t & NP_UCHAR_AS_DIGIT) != 0, isdigit(c) != 0);
    EXPECT_EQ((t & NP_UCHAR_AS_PUNCT) != 0, ispunct(c) != 0);
    EXPECT_EQ((t & NP_UCHAR_AS_ALPHA) != 0, isalpha(c) != 0);
    EXPECT_EQ((t & NP_UCHAR_AS_UPPER) != 0, isupper(c) != 0);
    EXPECT_EQ((t & NP_UCHAR_AS_LOWER) != 0, islower(c) != 0);
    EXPECT_EQ(np_uchar_asupper_table[c], toupper(c));
  }
}

TEST(SyscharAscii, DigitValues) {
  struct {
    const char* text;
    int value;
  } cases[] = {
      {"212", 212},       {"  613", 613}, {"0", 0},           {"", 0},
      {"abc", 0},         {"21a2", 21},   {"-5", 0},          {"2147483647", 2147483647},
      {"99999999999999", 2147483647},     {"\xd9\xa3", 0} /* an Arabic-Indic digit is no ASCII digit */,
  };
  for (const auto& c : cases) EXPECT_EQ(np_uchar_as2int(c.text), c.value) << c.text;
  EXPECT_EQ(np_uchar_as2int(nullptr), 0);
}

// The one-byte sets are converted through ICU's tables: every byte alone,
// and every character of the Basic Multilingual Plane and the language
// tags alone, give what the C library's converter gives (bytes a Windows
// code page leaves undefined are refused both ways; default-ignorable
// characters without a counterpart become '?'; language tags are left out).
namespace {

TEST(SyscharConvert, OneByteSetsGiveWhatTheCLibraryGives) {
  const struct {
    int cs;
    const char* name;
  } sets[] = {{NP_CS_LATIN2, "ISO-8859-2"}, {NP_CS_CYRILLIC, "ISO-8859-5"},
              {NP_CS_GREEK, "ISO-8859-7"},  {NP_CS_LATIN5, "ISO-8859-9"},
              {NP_CS_THAI, "ISO-8859-11"},  {NP_CS_EBCDIC1047, "IBM1047"},
              {NP_CS_CP874, "CP874"},       {NP_CS_CP1250, "CP1250"},
              {NP_CS_CP1251, "CP1251"},     {NP_CS_CP1252, "CP1252"},
              {NP_CS_CP1253, "CP1253"},     {NP_CS_CP1254, "CP1254"}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    const std::string question = set.cs == NP_CS_EBCDIC1047 ? "\x6F" : "?";
    int byte_diffs = 0, char_diffs = 0;
    for (int b = 1; b < 256; b++) {
      std::string in(1, (char)b);
      bool bad = false;
      std::string want = by_iconv("UTF-8", set.name, in, 16, &bad);
      char out[16];
      int rc = np_uchar_encode(set.cs, in.c_str(), out, sizeof out);
      if (rc != (bad ? 1 : 0) || (bad ? std::string("?") : want) != out) byte_diffs++;
    }
    for (uint32_t cp = 0x80; cp < 0xE0080; cp = cp == 0xFFFF ? 0xE0000 : cp + 1) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      char utf8[8] = {0};
      ASSERT_GT(np_uchar_intcopy(cp, utf8, sizeof utf8 - 1), 0);
      bool bad = false;
      std::string want = by_iconv(set.name, "UTF-8", utf8, 16, &bad);
      char out[16];
      int rc = np_uchar_decode(set.cs, utf8, out, sizeof out);
      if (rc != (bad ? 1 : 0) || (bad ? question : want) != out) char_diffs++;
    }
    EXPECT_EQ(byte_diffs, 0);
    EXPECT_EQ(char_diffs, 0);
  }
  char out[16];
  EXPECT_EQ(np_uchar_decode(NP_CS_CP1252, "a\xC2\x81" "b", out, sizeof out), 1); /* U+0081 */
  EXPECT_STREQ(out, "a?b");
  EXPECT_EQ(np_uchar_decode(NP_CS_THAI, "a\xC2\xAD" "b", out, sizeof out), 1); /* soft hyphen */
  EXPECT_STREQ(out, "a?b");
  EXPECT_EQ(np_uchar_decode(NP_CS_LATIN2, "a\xF3\xA0\x80\x81" "b", out, sizeof out), 0); /* a tag */
  EXPECT_STREQ(out, "ab");
}

}  // namespace

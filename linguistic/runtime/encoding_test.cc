// Encodings: names, the conversions that need no tables, UTF-8 edges, and
// a character map generated here from ICU's converters (single-byte code
// pages, the Shift-JIS and EUC-JP tables and their direct pairs) that reads
// back and converts as ICU does; damaged maps.
#include "encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <map>
#include <string>
#include <vector>

#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

class Encoding : public Runtime {};

// The one code ICU gives for bytes under a converter, 0 when none.
uint32_t icu_decode(const char* name, const std::string& bytes) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &err);
  if (U_FAILURE(err)) return 0;
  // ICU by default puts U+FFFD in place of undefined bytes and reports success; the stop callback
  // turns them into an error.
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  UChar out[4];
  int32_t n = ucnv_toUChars(c, out, 4, bytes.data(), (int32_t)bytes.size(), &err);
  ucnv_close(c);
  // n == 1 refuses bytes that give a surrogate pair or several characters. 0x1A counts as none
  // too, so that control gets 0 in the generated single-byte tables.
  return U_SUCCESS(err) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A ? out[0] : 0;
}

std::string icu_encode(const char* name, uint16_t code) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name, &err);
  if (U_FAILURE(err)) return "";
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  char out[8];
  UChar in[1] = {code};
  int32_t n = ucnv_fromUChars(c, out, 8, in, 1, &err);
  ucnv_close(c);
  return U_SUCCESS(err) ? std::string(out, n) : "";
}

// A two-level table as its 65536 entries.
using Table = std::vector<uint16_t>;

// Two header words, then the entries low byte first whatever the host's byte order: 0x20AC is
// written as AC 20. t must have all 65536 entries.
std::string table_bytes(const Table& t) {
  Bytes b;
  b.u(CHMAP_TABLE_MAGIC).u(1);
  std::string raw(131072, '\0');
  for (size_t i = 0; i < 65536; i++) {
    raw[2 * i] = (char)(t[i] & 0xFF);
    raw[2 * i + 1] = (char)(t[i] >> 8);
  }
  return b.raw(raw).str();
}

// The table as the file holds it: the code of each byte, then a dense array with the byte of each
// code from first to last. ISO-8859-1 runs from code 1 to 0xFF, so its array has 255 bytes and
// 0xE9 sits at index 0xE8. Codes without a byte stay 0.
std::string single_bytes(const char* name) {
  uint16_t to_code[256] = {0};
  std::map<uint32_t, uint8_t> byte_of;
  for (int b = 0; b < 256; b++) {
    to_code[b] = (uint16_t)(b == 0 ? 0 : icu_decode(name, std::string(1, (char)b)));
    // Bytes go up, so when two of them give the same code the lower one is kept for encoding.
    if (to_code[b] != 0 && !byte_of.count(to_code[b])) byte_of[to_code[b]] = (uint8_t)b;
  }
  // A converter ICU lacks becomes a single zero word. Returning here also keeps begin() and
  // rbegin() off an empty map.
  if (byte_of.empty()) return Bytes().u(0).str();
  uint32_t first = byte_of.begin()->first, last = byte_of.rbegin()->first;
  std::string bytes(last - first + 1, '\0');
  for (const auto& [code, b] : byte_of) bytes[code - first] = (char)b;
  std::string raw;
  for (uint16_t c : to_code) raw += std::string{(char)(c & 0xFF), (char)(c >> 8)};
  return Bytes().u(CHMAP_SINGLE_MAGIC).u(CHMAP_SINGLE_MAGIC).u(1).raw(raw).u(first).u(last).u((uint32_t)bytes.size())
      .raw(bytes).str();
}

// The character map: EUC-JP and Shift-JIS over JIS X 0208 with ASCII, the
// two direct pairs between them, every single-byte table ICU knows.
struct Generated {
  std::string file;
  std::vector<std::pair<std::string, std::string>> euc_sjis;  // both byte forms of each character
};

// The static is built on the first call and shared after that, since trying 94 * 94 = 8836 cells
// opens a converter for each question. A test that needs a changed map must work on a copy.
const Generated& generated() {
  static Generated g = [] {
    Generated out;
    Table dec_euc(65536), dec_sjis(65536), enc_euc(65536), enc_sjis(65536), euc_sjis(65536), sjis_euc(65536),
        zero(65536);
    for (uint32_t b = 1; b < 0x7F; b++) dec_euc[b] = dec_sjis[b] = enc_euc[b] = enc_sjis[b] = (uint16_t)b;
    // The 94 by 94 grid of JIS X 0208. EUC-JP sets the high bit of both bytes: row 0x30, column
    // 0x21 becomes B0 A1.
    for (uint32_t r = 0x21; r <= 0x7E; r++)
      for (uint32_t c = 0x21; c <= 0x7E; c++) {
        std::string euc{(char)(r | 0x80), (char)(c | 0x80)};
        uint32_t u = icu_decode("EUC-JP", euc);
        if (u == 0) continue;
        std::string sj = icu_encode("Shift_JIS", (uint16_t)u);
        // Only characters that return to the same bytes through both converters are kept, so the
        // tests can demand exact round trips. The size check also makes sj[1] below valid.
        if (sj.size() != 2 || icu_decode("Shift_JIS", sj) != u || icu_encode("EUC-JP", (uint16_t)u) != euc) continue;
        uint16_t e = (uint16_t)(((r | 0x80) << 8) | (c | 0x80));
        // Where char is signed, a trail byte such as 0xAC would widen to a negative number and
        // overwrite the lead byte. With the uint8_t casts 81 AC gives 0x81AC.
        uint16_t s = (uint16_t)(((uint8_t)sj[0] << 8) | (uint8_t)sj[1]);
        dec_euc[e] = dec_sjis[s] = (uint16_t)u;
        enc_euc[u] = e;
        enc_sjis[u] = s;
        euc_sjis[e] = s;
        sjis_euc[s] = e;
        out.euc_sjis.emplace_back(euc, sj);
      }
    auto pair = [](const Table& t) { return Bytes().u(CHMAP_PAIR_MAGIC).u(1).raw(table_bytes(t)).u(0).str(); };
    Bytes f;
    // These words put the magics at offsets 4 and 8, the version at 12 and the first pair at 16,
    // with its table's magic at 24. The test of damaged maps patches these offsets, so both must
    // change together. The pairs follow in file order, which is not the order of the PAIR_
    // constants.
    f.u(0).u(CHMAP_MAGIC).u(CHMAP_MAGIC).u(2);
    // decoding, encoding, EUC-JP to JIS and to Shift-JIS, two spares,
    // Shift-JIS to EUC-JP and to JIS
    for (const Table* t : {&dec_euc, &zero, &dec_sjis, &enc_euc, &zero, &enc_sjis, &zero, &euc_sjis, &zero, &zero,
                           &sjis_euc, &zero})
      f.raw(pair(*t));
    f.raw(std::string(3 * 65536 * 8, '\0'));
    // Sixteen slots by part number: the 0 is the empty slot of part 0, and the loop adds 1 to 15.
    // A part without a converter, such as 12, still writes its zero word and so keeps the later
    // ones in place.
    f.u(16).u(0);
    for (int part = 1; part < 16; part++) f.raw(single_bytes(("ISO-8859-" + std::to_string(part)).c_str()));
    // Position decides which code page a table serves, so the order must stay: 39 pages, then
    // KOI8-R twice for cp878 and koi8, 41 in all as in code_pages.
    const char* pages[] = {"ibm-37",    "macintosh", "x-mac-arabic", "x-mac-greek", "x-mac-cyrillic", "x-mac-centraleurroman",
                           "ibm-1006",  "x-mac-turkish", "x-mac-icelandic", "ibm-1026", "windows-1250", "windows-1251",
                           "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
                           "windows-1258", "ibm-424", "ibm-437", "ibm-500", "ibm-737", "ibm-775", "ibm-850", "ibm-852",
                           "ibm-855", "ibm-856", "ibm-857", "ibm-860", "ibm-861", "ibm-862", "ibm-863", "ibm-864",
                           "ibm-865", "ibm-866", "ibm-869", "ibm-874", "ibm-875", "KOI8-R", "KOI8-R"};
    for (const char* p : pages) f.raw(single_bytes(p));
    out.file = f.str();
    return out;
  }();
  return g;
}

encoding_tables* load_generated() {
  Runtime::put_file_for_tests("chmap.bin", generated().file);
  return read_chmap("chmap.bin");
}

std::string convert(const std::string& text, uint32_t target, uint32_t source, const encoding_tables* t, int* ok) {
  dstr* out = init_dstr(16);
  *ok = convert_encoding(out, text.c_str(), target, source, t);
  std::string r(out->text, out->length);
  rm_dstr(out);
  return r;
}

// The length is passed, so cut texts end exactly there. A refused conversion gives an empty
// vector, the same as a text without codes.
std::vector<uint16_t> decode(const std::string& text, uint32_t enc, const encoding_tables* t) {
  ustr* out = init_ustr(4);
  std::vector<uint16_t> codes;
  if (decode_encoding(out, text.data(), (uint32_t)text.size(), enc, t))
    codes.assign(out->data, out->data + out->length);
  rm_ustr(out);
  return codes;
}

TEST_F(Encoding, NamesGiveTheirNumbers) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"UTF8", 85},  {"utf-8", 85},      {"Latin-1", 3}, {"ISO-8859-1", 3}, {"iso88591", 3},  {"windows-1252", 4},
      {"cp932", 77}, {"Shift-JIS", 0},   {"SJIS", 76},   {"euc-jp", 75},    {"KOI8R", 54},    {"iso8859-15", 27},
      {"cp437", 32}, {"windows-875", 50}, {"ascii", 1},  {"klingon", 0},    {"", 0}};
  for (const auto& [name, number] : cases) EXPECT_EQ(get_encoding_code(name), number) << name;
}

TEST_F(Encoding, Latin1AndUtf8WithoutTables) {
  int ok = 0;
  EXPECT_EQ(convert("abc", ENC_UTF8, ENC_LATIN1, nullptr, &ok), "abc");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(convert("\xE9", ENC_UTF8, ENC_LATIN1, nullptr, &ok), "\xC3\xA9");
  EXPECT_EQ(convert("\xC3\xA9t\xC3\xA9", ENC_LATIN1, ENC_UTF8, nullptr, &ok), "\xE9t\xE9");
  // A character above 0xFF leaves one space for each of its UTF-8 bytes here, so C4 80 gives two.
  EXPECT_EQ(convert("a\xC4\x80z", ENC_LATIN1, ENC_UTF8, nullptr, &ok), "a  z");  // U+0100
  EXPECT_EQ(convert("\x80\xC3", ENC_LATIN1, ENC_UTF8, nullptr, &ok), "  ");
  EXPECT_EQ(convert("", ENC_UTF8, ENC_LATIN1, nullptr, &ok), "");
  convert("x", ENC_UTF8, 4, nullptr, &ok);
  EXPECT_EQ(ok, 0);  // cp1252 needs its table
  ReportCapture reports;
  EXPECT_EQ(convert("abc\xC3\xA9", ENC_UTF8, ENC_UTF8, nullptr, &ok), "abc\xC3\xA9");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(reports.last(), "Source and target encodings are the same");
  EXPECT_EQ(reports.last_kind(), 1u);
}

TEST_F(Encoding, Utf8DecoderStopsAtTheEnd) {
  EXPECT_EQ(decode("\xE2\x82\xAC", ENC_UTF8, nullptr), (std::vector<uint16_t>{0x20AC}));
  EXPECT_EQ(decode("a\xC3\xA9", ENC_UTF8, nullptr), (std::vector<uint16_t>{'a', 0xE9}));
  // A lead byte at the end, or cut before its last continuation byte.
  EXPECT_EQ(decode("a\xE2", ENC_UTF8, nullptr), (std::vector<uint16_t>{'a', 0xE2}));
  EXPECT_EQ(decode("\xE2\x82", ENC_UTF8, nullptr), (std::vector<uint16_t>{0xE2, 0x82}));
  // A four-byte sequence does not fit a 16-bit code, so each byte comes out as a code of its own.
  EXPECT_EQ(decode("\xF0\x9F\x98\x80", ENC_UTF8, nullptr), (std::vector<uint16_t>{0xF0, 0x9F, 0x98, 0x80}));
  dstr* out = init_dstr(8);
  const uint16_t codes[] = {'a', 0x20AC, 0x100, 0};
  ASSERT_EQ(encode_encoding(out, codes, 0, ENC_UTF8, nullptr), 1);
  EXPECT_EQ(std::string(out->text, out->length), "a\xE2\x82\xAC\xC4\x80");
  EXPECT_EQ(encode_encoding(out, codes, 0, ENC_ASCII, nullptr), 0);  // no encoder
  rm_dstr(out);
}

TEST_F(Encoding, GeneratedMapConvertsLikeIcu) {
  encoding_tables* t = load_generated();
  ASSERT_NE(t, nullptr);
  const Generated& g = generated();
  // Without this check an ICU that lacks the converters would give an empty list, and the loop
  // would pass untested. Index 2000 further down relies on it too.
  ASSERT_GT(g.euc_sjis.size(), 6000u);
  int ok = 0;
  for (const auto& [euc, sj] : g.euc_sjis) {
    ASSERT_EQ(convert(euc, ENC_SJIS, ENC_EUC_JP, t, &ok), sj);
    ASSERT_EQ(convert(sj, ENC_EUC_JP, ENC_SJIS, t, &ok), euc);
    ASSERT_EQ(decode(sj, ENC_SJIS, t), (std::vector<uint16_t>{(uint16_t)icu_decode("Shift_JIS", sj)}));
  }
  // Through codes: Shift-JIS to UTF-8 and back.
  std::string text = "A" + g.euc_sjis[100].second + g.euc_sjis[2000].second + "z";
  std::string utf8 = convert(text, ENC_UTF8, ENC_SJIS, t, &ok);
  EXPECT_EQ(convert(utf8, ENC_SJIS, ENC_UTF8, t, &ok), text);
  // cp1252 leaves 0x81 undefined; the Euro sign is 0x80.
  EXPECT_EQ(convert("\x80", ENC_UTF8, ENC_CP1252, t, &ok), "\xE2\x82\xAC");
  convert("a\x81", ENC_UTF8, ENC_CP1252, t, &ok);
  EXPECT_EQ(ok, 0);
  // U+0100 lies between the table's first and last code, but its entry is 0, which gives a space.
  // It is one space for the code, where the Latin-1 conversion without tables gives one for each
  // byte.
  EXPECT_EQ(convert("\xE2\x82\xAC\xC4\x80", ENC_CP1252, ENC_UTF8, t, &ok), "\x80 ");
  rm_encoding_tables(t);
}

TEST_F(Encoding, MissingCharactersAndCutTexts) {
  encoding_tables* t = load_generated();
  ASSERT_NE(t, nullptr);
  int ok = 0;
  // Row 9 of JIS X 0208 is empty, so 85 40 has no entry and decodes to the geta mark, U+3013.
  EXPECT_EQ(decode("\x85\x40", ENC_SJIS, t), (std::vector<uint16_t>{0x3013}));
  EXPECT_EQ(decode("a\x88", ENC_SJIS, t), (std::vector<uint16_t>{'a'}));  // ends after a lead byte
  EXPECT_EQ(decode("\xA9\xA1", ENC_EUC_JP, t), (std::vector<uint16_t>{0x3013}));
  dstr* out = init_dstr(8);
  // A private-use code without an entry is written as the same geta mark: 81 AC in Shift-JIS, A2
  // AE in EUC-JP, and 22 2E after the JIS escape further down.
  const uint16_t pua[] = {0xE001, 0};
  encode_encoding(out, pua, 0, ENC_SJIS, t);
  EXPECT_EQ(std::string(out->text, out->length), "\x81\xAC");
  encode_encoding(out, pua, 0, ENC_EUC_JP, t);
  EXPECT_EQ(std::string(out->text, out->length), "\xA2\xAE");
  rm_dstr(out);
  // No EUC-JP to JIS table in this map: every character is missing.
  EXPECT_EQ(convert("a\xA9\xA1", ENC_JIS, ENC_EUC_JP, t, &ok), "a\x1b$B\x22\x2e");
  // In this direction the missing character is dropped, and the call still succeeds.
  EXPECT_EQ(convert("\x1b$B\x30\x21", ENC_EUC_JP, ENC_JIS, t, &ok), "");
  EXPECT_EQ(ok, 1);
  rm_encoding_tables(t);
}

TEST_F(Encoding, JisEscapesSwitchModes) {
  encoding_tables* t = load_generated();
  // The map's JIS decoding table is empty: ASCII stays, pairs are missing.
  EXPECT_EQ(decode("a\x1b$B\x30\x21\x1b(Bb", ENC_JIS, t), (std::vector<uint16_t>{'a', 0x3013, 'b'}));
  EXPECT_EQ(decode("a\x1b$", ENC_JIS, t), (std::vector<uint16_t>{'a', 0x1b, '$'}));  // an unfinished escape
  // A newline ends two-byte mode without an escape, so the 0x30 after it is read as the ASCII
  // digit 0.
  EXPECT_EQ(decode("\x1b$B\x30\x21\n\x30", ENC_JIS, t), (std::vector<uint16_t>{0x3013, '\n', 0x30}));
  rm_encoding_tables(t);
}

TEST_F(Encoding, EveryEncodingConvertsOrRefuses) {
  encoding_tables* t = load_generated();
  const std::string texts[] = {"plain ascii", "\xE9\xE8\x81\x80\xFF", "\x88", "\x1b$B\x30", "\xC3\xA9\xE2\x82",
                               std::string(300, '\xA4')};
  // Numbers that name no encoding are tried too, and the last target, from itself, covers equal
  // encodings: 100 * 10 * 6 = 6000 conversions.
  for (uint32_t from = 0; from <= 99; from++)
    for (uint32_t to : {ENC_UTF8, ENC_LATIN1, ENC_SJIS, ENC_EUC_JP, ENC_JIS, ENC_CP1252, 32u, 58u, 79u, from}) {
      ReportCapture reports;  // the warning of equal encodings
      for (const std::string& text : texts) {
        int ok = -1;
        std::string out = convert(text, to, from, t, &ok);
        EXPECT_TRUE(ok == 0 || ok == 1) << from << " to " << to;
        if (ok == 1 && to == ENC_UTF8) { EXPECT_EQ(decode(out, ENC_UTF8, nullptr).size() <= text.size() * 3 + 8, true); }
      }
    }
  rm_encoding_tables(t);
}

TEST_F(Encoding, DamagedMapsAreReported) {
  const std::string& good = generated().file;
  // Patches one word of a copy and keeps its size, so the words before it stay valid and the
  // reader gets as far as the check under test.
  auto with_word = [&](size_t at, uint32_t v) {
    std::string s = good;
    std::string w = Bytes().u(v).str();
    s.replace(at, 4, w);
    return s;
  };
  // Messages are compared whole, with their case and any closing newline. The first table's
  // entries span offsets 32 to 131104, so the cut at 100000 falls inside them.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"first magic", with_word(4, 7), "Unknown file type in bad.bin."},
      {"second magic", with_word(8, 7), "Incorrect file type (7)\n"},
      {"version 3", with_word(12, 3), "Unknown version (3)\n"},
      {"pair magic", with_word(16, 9), "unknown file type (9)\n"},
      {"table magic", with_word(24, 9), "incorrect file type (9)\n"},
      {"cut in a table", good.substr(0, 100000), "The character map ends in the middle of a table."},
      {"cut in the single-byte tables", good.substr(0, good.size() - 100), "The character map ends in the middle of a table."},
  };
  for (const Case& c : cases) {
    ReportCapture reports;
    put_file("bad.bin", c.bytes);
    EXPECT_EQ(read_chmap("bad.bin"), nullptr) << c.what;
    EXPECT_EQ(reports.last(), c.message) << c.what;
  }
  ReportCapture reports;
  EXPECT_EQ(read_chmap("missing.bin"), nullptr);
}

}  // namespace

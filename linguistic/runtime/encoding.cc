// Encoding names and numbers, the character-map file reader, and the
// decoders and encoders between the bytes of an encoding and 16-bit codes.
#include "encoding.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

/* ---- names ------------------------------------------------------------ */

struct named {
  // Names are held in lower case because get_encoding_code lowers its input before it compares
  // them.
  const char* name;
  // No entry uses number 0, which get_encoding_code returns for an unknown name.
  uint32_t number;
};

// ISO-8859 parts and their numbers.
const named kIsoParts[] = {{"1", 3},  {"2", 5},  {"3", 7},  {"4", 8},   {"5", 10},  {"6", 13},  {"7", 16},
                           {"8", 18}, {"9", 20}, {"10", 22}, {"11", 23}, {"13", 25}, {"14", 26}, {"15", 27}};

// Maps a page's name to its encoding number. All but two of these names recur in kSlotPages:
// single_table gives "878" a slot of its own, and "932" has none, so the lookup there ends in
// null.
const named kCodePages[] = {
    {"1252", 4},   {"1250", 6},   {"1257", 9},  {"1251", 11}, {"878", 12},  {"1256", 14}, {"10004", 15},
    {"1253", 17},  {"1255", 19},  {"1254", 21}, {"037", 28},  {"1006", 29}, {"1026", 30}, {"424", 31},
    {"437", 32},   {"500", 33},   {"737", 34},  {"775", 35},  {"850", 36},  {"852", 37},  {"855", 38},
    {"856", 39},   {"857", 40},   {"860", 41},  {"861", 42},  {"862", 43},  {"863", 44},  {"864", 45},
    {"865", 46},   {"866", 47},   {"869", 48},  {"874", 49},  {"875", 50},  {"10007", 51}, {"10006", 52},
    {"10079", 53}, {"10029", 55}, {"10000", 56}, {"10081", 57}, {"932", 77}, {"1258", 83}};

// Aliases may share a number with each other and with an ISO part. For example "latin5" gives 20,
// which single_table finds as part "9" and so reads from t->iso[9].
const named kOthers[] = {{"ascii", 1},   {"latin1", 3},  {"latin-1", 3}, {"latin2", 5},  {"latin-2", 5},
                         {"latin3", 7},  {"latin-3", 7}, {"latin4", 8},  {"latin-4", 8}, {"arabic", 13},
                         {"greek", 16},  {"hebrew", 18}, {"latin5", 20}, {"latin-5", 20}, {"latin6", 22},
                         {"latin-6", 22}, {"tis-620", 23}, {"tis620", 23}, {"latin7", 25}, {"latin-7", 25},
                         {"latin8", 26}, {"latin-8", 26}, {"latin9", 27}, {"latin-9", 27}, {"koi8", 54},
                         {"koi8r", 54},  {"big5", 58},   {"gb", 59},     {"cns", 63},    {"jis", 67},
                         {"euc-jp", 75}, {"eucjp", 75},  {"sjs", 76},    {"sjis", 76},   {"ksc", 79},
                         {"ks", 79},     {"euc-kr", 79}, {"euckr", 79},  {"unicode", 84}, {"ucs-2", 84},
                         {"ucs2", 84},   {"utf-8", 85},  {"utf8", 85}};

// The 39 code pages of the file's single-byte slots, in their order.
const char* const kSlotPages[CHMAP_CODE_PAGES] = {
    "037", "10000", "10004", "10006", "10007", "10029", "1006", "10079", "10081", "1026", "1250", "1251", "1252",
    "1253", "1254", "1255", "1256", "1257", "1258", "424",   "437",  "500",   "737",   "775",  "850",  "852",
    "855", "856",   "857",   "860",   "861",   "862",   "863",  "864",   "865",   "866",   "869",  "874",  "875"};

// The single-byte table of an encoding number, or NULL.
const single_byte_table* single_table(uint32_t encoding, const encoding_tables* t) {
  if (t == nullptr) return nullptr;
  // Decoding ASCII borrows the Latin-1 table. encode_any turns ASCII away before it asks for a
  // table, so this substitution does not reach the encoder.
  if (encoding == ENC_ASCII) encoding = ENC_LATIN1;
  for (const named& p : kIsoParts)
    if (p.number == encoding) {
      // The iso array is indexed by part number, not by position in kIsoParts: encoding 27 is part
      // "15", so it needs iso_count to be at least 16. A map without these tables has a count of 0
      // and gives null here.
      uint32_t part = (uint32_t)atoi(p.name);
      return part < t->iso_count && t->iso != nullptr ? t->iso[part] : nullptr;
    }
  const char* page = nullptr;
  for (const named& p : kCodePages)
    if (p.number == encoding) page = p.name;
  // Number 54 has no entry in kCodePages. Its table sits in the second of the two extra slots
  // after the named pages, and page "878" uses the first.
  if (page == nullptr) return encoding == 54 ? t->code_pages[CHMAP_CODE_PAGES + 1] : nullptr;
  if (strcmp(page, "878") == 0) return t->code_pages[CHMAP_CODE_PAGES];
  for (uint32_t i = 0; i < CHMAP_CODE_PAGES; i++)
    if (strcmp(kSlotPages[i], page) == 0) return t->code_pages[i];
  return nullptr;
}

// The double-byte table and its lead threshold, or NULL.
const double_byte_table* double_table(uint32_t encoding, const encoding_tables* t, uint32_t* lead) {
  if (t == nullptr) return nullptr;
  // The lead threshold is the lowest byte that decode_any joins with its successor into one
  // character. When no table set belongs to the encoding, the function returns null and leaves
  // lead as it was.
  if (encoding == ENC_BIG5 || encoding == 66) {
    *lead = 0xA0;
    return t->double_byte[0];
  }
  if ((encoding >= 59 && encoding <= 62) || encoding == 65) {
    *lead = 0x81;
    return t->double_byte[1];
  }
  if (encoding == ENC_KSC) {
    *lead = 0x81;
    return t->double_byte[2];
  }
  return nullptr;
}

// Looks up one cell of a 256 by 256 table. A missing table, a missing row and a stored zero all
// come back as 0, which the decoders and encoders take to mean "no mapping" and replace by their
// own fallback.
uint16_t entry(const two_level* m, uint32_t hi, uint32_t lo) {
  return m != nullptr && hi < 256 && lo < 256 && m->rows[hi] != nullptr ? m->rows[hi][lo] : 0;
}

const two_level* main_of(const encoding_tables* t, int pair) { return t != nullptr ? t->pairs[pair].main : nullptr; }

/* ---- reading ------------------------------------------------------------ */

void free_two_level(two_level* m) {
  if (m == nullptr) return;
  for (uint16_t* row : m->rows) p_free(row);
  p_free(m);
}

// Tables with a nonzero owner are left alone. A count of 2 or more just loses one reference;
// counts of 0 and 1 both free, so a table fresh from p_calloc, whose count is 0, goes at the first
// call.
void free_single(single_byte_table* s) {
  if (s == nullptr || s->owner != 0) return;
  if (s->ref_count >= 2) {
    s->ref_count--;
    return;
  }
  p_free(s->bytes);
  p_free(s);
}

// Reads the parts of a character map in file order. The first framing error sets broken, and from
// then on each part reader returns at once, so read_tables can call them in a row and test the
// flag at the end. A null result with broken still false means the part is absent.
struct reader {
  vstream* vs;
  bool broken = false;  // a framing error: nothing more is read

  // Does no length check of its own, so the part readers call cut for the bytes they need first.
  uint32_t word() { return read_u32_fs(vs); }
  // Returns true if fewer than the given bytes remain, or if reading had already failed. The
  // message is reported just once, as a broken reader skips the length test.
  bool cut(uint64_t bytes) {
    if (!broken && stream_left(vs) < bytes) {
      p_report(0, "The character map ends in the middle of a table.");
      broken = true;
    }
    return broken;
  }
  two_level* table() {
    if (cut(8)) return nullptr;
    uint32_t magic = word();
    if (magic != CHMAP_TABLE_MAGIC) return fail("incorrect file type (%u)\n", magic);
    uint32_t version = word();
    if (version != 1) return fail("unknown version (%u)\n", version);
    // The table body is 256 rows of 256 two-byte cells: 256 * 256 * 2 = 131072 bytes.
    if (cut(131072)) return nullptr;
    two_level* m = (two_level*)p_calloc(sizeof(two_level));
    const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos;
    for (uint32_t r = 0; r < 256; r++) {
      bool any = false;
      // Rows made up of zeros are not allocated. Their pointer stays null from p_calloc, and entry
      // answers 0 for them exactly as it would for stored zeros.
      for (uint32_t i = 0; i < 512 && !any; i++) any = b[r * 512 + i] != 0;
      if (!any) continue;
      m->rows[r] = (uint16_t*)p_alloc(512);
      // Cells are stored low byte first: the bytes 0x42 0x30 become 0x3042.
      for (uint32_t c = 0; c < 256; c++) m->rows[r][c] = (uint16_t)(b[r * 512 + 2 * c] | (b[r * 512 + 2 * c + 1] << 8));
    }
    // The rows were taken straight from the file's data, so the position has to be moved by hand
    // for the next word to be found.
    vs->pos += 131072;
    return m;
  }
  // Returns null so that table can report and leave in one statement; pair ignores the result.
  two_level* fail(const char* fmt, uint32_t v) {
    p_reportf(0, fmt, v);
    broken = true;
    return nullptr;
  }
  void pair(table_pair* p) {
    if (broken || cut(8)) return;
    uint32_t magic = word();
    if (magic != CHMAP_PAIR_MAGIC) {
      fail("unknown file type (%u)\n", magic);
      return;
    }
    uint32_t version = word();
    if (version != 1) {
      fail("unknown version (%u)\n", version);
      return;
    }
    p->main = table();
    // The first test catches a failure inside table, the second makes sure the flag word that
    // follows can be read.
    if (broken || cut(4)) return;
    // A nonzero word announces a second table for the same direction, which decode_sjis may choose
    // over the main one.
    if (word() != 0) p->alternative = table();
  }
  double_byte_table* double_byte() {
    // Each of the 65536 indexes has two four-byte words, first the code and then the bytes, so the
    // two arrays are filled side by side.
    if (broken || cut(65536ull * 8)) return nullptr;
    double_byte_table* d = init_double_byte_table();
    for (uint32_t k = 0; k < 65536; k++) {
      d->to_code[k] = (uint16_t)word();
      d->to_bytes[k] = word();
    }
    return d;
  }
  single_byte_table* single() {
    if (broken || cut(4)) return nullptr;
    // The first word tells whether the slot is filled. Any other value is an empty slot: four
    // bytes are used up, null is returned and broken stays false, so the next slot is still read.
    if (word() != CHMAP_SINGLE_MAGIC) return nullptr;
    if (cut(8)) return nullptr;
    if (word() != CHMAP_SINGLE_MAGIC) {
      p_report(0, "Incorrect file type.");
      broken = true;
      return nullptr;
    }
    if (word() != 1) {
      p_report(0, "Unknown version");
      broken = true;
      return nullptr;
    }
    // Covers the 256 two-byte codes and the three words after them.
    if (cut(512 + 12)) return nullptr;
    single_byte_table* s = (single_byte_table*)p_calloc(sizeof(single_byte_table));
    const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos;
    for (uint32_t i = 0; i < 256; i++) s->to_code[i] = (uint16_t)(b[2 * i] | (b[2 * i + 1] << 8));
    vs->pos += 512;
    s->first_code = word();
    s->last_code = word();
    s->byte_count = word();
    // The count comes from the file, so it is checked against the remaining bytes before it sizes
    // an allocation. The table is not yet attached to the encoding_tables, so rm_encoding_tables
    // could not free it and it has to be released here.
    if (cut(s->byte_count)) {
      p_free(s);
      return nullptr;
    }
    s->bytes = (uint8_t*)p_alloc(s->byte_count ? s->byte_count : 1);
    memcpy(s->bytes, vs->file->data + vs->pos, s->byte_count);
    vs->pos += s->byte_count;
    return s;
  }
};

/* ---- decoding ----------------------------------------------------------- */

struct codes {
  std::vector<uint16_t> v;
  void put(uint32_t c) { v.push_back((uint16_t)c); }
};

const uint16_t kGeta = 0x3013;

bool decode_utf8(codes& out, const uint8_t* s, size_t n) {
  for (size_t i = 0; i < n;) {
    uint8_t b = s[i];
    // Tests that byte i + k exists and has the continuation form 10xxxxxx, so a sequence cut off
    // by the end of the text is not read past n.
    auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    if (b >= 0xC0 && b <= 0xDF && cont(1)) {
      out.put(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      // The lead byte is shifted whole and the cast drops its upper bits. For E3 81 82 the sum is
      // 0xE3000 + 0x40 + 0x02 = 0xE3042, which becomes 0x3042.
      out.put((uint16_t)(((uint32_t)b << 12) + ((s[i + 1] & 0x3F) << 6) + (s[i + 2] & 0x3F)));
      i += 3;
    } else {
      out.put(b);  // a lone or cut lead byte, a continuation byte, a four-byte lead
      i++;
    }
  }
  return true;
}

// Bytes below 127 stand alone and look in row 0; the others lead a pair whose first byte picks the
// row. An unmapped single byte is kept as its own code.
bool decode_euc(codes& out, const uint8_t* s, size_t n, const two_level* m) {
  for (size_t i = 0; i < n; i++) {
    if (s[i] < 127) {
      uint16_t c = entry(m, 0, s[i]);
      out.put(c ? c : s[i]);
    } else {
      if (i + 1 >= n) break;  // a lead at the end ends the text
      uint16_t c = entry(m, s[i], s[i + 1]);
      out.put(c ? c : kGeta);
      i++;
    }
  }
  return true;
}

// The range 0xA1 to 0xDF holds the one-byte katakana. Every other byte above 126 is taken as the
// lead of a pair.
bool sjis_single(uint8_t b) { return b <= 126 || (b >= 0xA1 && b <= 0xDF); }

bool decode_sjis(codes& out, const uint8_t* s, size_t n, const table_pair& p) {
  const two_level* m = p.main;
  // One table serves the whole text. This pass looks for the first character that the main table
  // lacks and the alternative has, and switches to the alternative for everything, including the
  // characters before it.
  if (p.alternative != nullptr)
    for (size_t i = 0; i < n && m == p.main; i++) {
      bool single = sjis_single(s[i]);
      uint32_t hi = single ? 0 : s[i], lo = single ? s[i] : (i + 1 < n ? s[i + 1] : 0);
      if (entry(p.main, hi, lo) == 0 && entry(p.alternative, hi, lo) != 0) m = p.alternative;
      // Steps over the trail byte as the decoding loop below does; otherwise trails would be
      // tested as characters and could trigger the switch.
      if (!single) i++;
    }
  for (size_t i = 0; i < n; i++) {
    uint8_t b = s[i];
    if (sjis_single(b)) {
      uint16_t c = entry(m, 0, b);
      // An unmapped byte up to 126 keeps its value, while unmapped katakana becomes the geta mark.
      out.put(c ? c : (b <= 126 ? b : kGeta));
    } else {
      if (i + 1 >= n) break;  // a lead byte without its trail ends the text
      uint16_t c = entry(m, b, s[i + 1]);
      out.put(c ? c : kGeta);
      i++;
    }
  }
  return true;
}

// The length of a JIS escape sequence at s and the mode it selects
// (1 one-byte, 2 two-byte), or 0 for none.
size_t jis_escape(const uint8_t* s, size_t n, int* mode) {
  struct seq {
    const char* bytes;
    int mode;
  } const seqs[] = {{"\x1b&@\x1b$B", 2}, {"\x1b$(D", 2}, {"\x1b$B", 2}, {"\x1b$@", 2},
                    {"\x1b(B", 1},       {"\x1b(J", 1},  {"\x1b(H", 1}, {"\x1b(I", 1}};
  // No sequence in the list is the start of another, so their order does not affect the match.
  for (const seq& q : seqs) {
    size_t len = strlen(q.bytes);
    // The length is compared first, which keeps memcmp inside the n bytes left. mode is written on
    // a match alone.
    if (len <= n && memcmp(s, q.bytes, len) == 0) {
      *mode = q.mode;
      return len;
    }
  }
  return 0;
}

// Text starts in one-byte mode, and escape sequences switch modes without producing a code.
// Escapes and newlines are recognised at the start of a character, so the second byte of a pair is
// not examined for them.
bool decode_jis(codes& out, const uint8_t* s, size_t n, const two_level* m) {
  int mode = 1;
  for (size_t i = 0; i < n;) {
    int next = 0;
    size_t esc = s[i] == 0x1B ? jis_escape(s + i, n - i, &next) : 0;
    if (esc != 0) {
      mode = next;
      i += esc;
      continue;
    }
    if (s[i] == '\n') {
      // A newline returns to one-byte mode even without an escape, so a two-byte run does not
      // carry over to the next line.
      mode = 1;
      out.put('\n');
      i++;
      continue;
    }
    if (mode == 1) {
      uint16_t c = entry(m, 0, s[i]);
      out.put(c ? c : s[i]);  // an unfinished escape stays as its bytes
      i++;
    } else {
      if (i + 1 >= n) break;
      uint16_t c = entry(m, s[i], s[i + 1]);
      out.put(c ? c : kGeta);
      i += 2;
    }
  }
  return true;
}

// Picks the decoder for the encoding and returns false when the table it needs is missing. counted
// matters for code page 1252 alone.
bool decode_any(codes& out, const uint8_t* s, size_t n, bool counted, uint32_t enc, const encoding_tables* t) {
  if (enc == ENC_UTF8) return decode_utf8(out, s, n);
  // Latin-1 bytes equal their 16-bit codes, so this encoding works without a table; a loaded one
  // takes precedence further down.
  if (enc == ENC_LATIN1 && single_table(enc, t) == nullptr) {
    for (size_t i = 0; i < n; i++) out.put(s[i]);
    return true;
  }
  if (enc == ENC_EUC_JP) return main_of(t, PAIR_DEC_EUC) != nullptr && decode_euc(out, s, n, main_of(t, PAIR_DEC_EUC));
  // Passes the whole pair, not just the main table, because decode_sjis may turn to the
  // alternative.
  if (enc == ENC_SJIS) return main_of(t, PAIR_DEC_SJIS) != nullptr && decode_sjis(out, s, n, t->pairs[PAIR_DEC_SJIS]);
  if (enc == ENC_JIS) return main_of(t, PAIR_DEC_JIS) != nullptr && decode_jis(out, s, n, main_of(t, PAIR_DEC_JIS));
  uint32_t lead = 0;
  if (const double_byte_table* d = double_table(enc, t, &lead)) {
    for (size_t i = 0; i < n; i++) {
      uint32_t key = s[i];
      // A byte below the threshold, or a lead that is the last byte, is looked up by its own
      // value. A pair uses lead * 256 + trail: A4 40 gives index 0xA440. The largest index is
      // 0xFFFF, the last of the 65536 entries.
      if (s[i] >= lead && i + 1 < n) {
        key = s[i] * 256u + s[i + 1];
        i++;
      }
      out.put(d->to_code[key]);
    }
    return true;
  }
  const single_byte_table* st = single_table(enc, t);
  if (st == nullptr) return false;
  // These five bytes have no character in code page 1252. In counted text one of them makes the
  // whole decoding fail; in text measured by its terminator they go through the table like the
  // rest.
  if (enc == ENC_CP1252 && counted)
    for (size_t i = 0; i < n; i++)
      if (s[i] == 0x81 || s[i] == 0x8D || s[i] == 0x8F || s[i] == 0x90 || s[i] == 0x9D) return false;
  for (size_t i = 0; i < n; i++) out.put(st->to_code[s[i]]);
  return true;
}

/* ---- encoding ----------------------------------------------------------- */

void put_value(std::string& out, uint32_t v) {
  // Values from 256 up are two bytes, high byte first: 0xA440 is written as A4 40, and 0x41 as the
  // single byte 41.
  if (v >= 256) out += (char)(v >> 8);
  out += (char)(v & 0xFF);
}

// Works on one 16-bit code at a time, so three bytes are the longest form needed.
void encode_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

// One code through an encoding pair's main table: false for a missing
// character (the caller writes the substitute).
bool encode_table(std::string& out, uint32_t c, const two_level* m) {
  uint16_t v = entry(m, c >> 8, c & 0xFF);
  if (v != 0) {
    put_value(out, v);
    return true;
  }
  if (c < 256) {
    out += (char)c;
    return true;
  }
  // An unmapped 0x3000 therefore returns true and vanishes from the output, while an unmapped
  // 0x3001 returns false and gets the substitute.
  return (c & 0xFF) == 0;  // nothing is written for such a code
}

// A JIS writer: two-byte runs between ESC $ B and ESC ( B.
struct jis_writer {
  std::string& out;
  // Starts in one-byte mode, as decode_jis does, so text that begins with one-byte characters
  // needs no escape.
  bool two = false;
  void one_byte(uint32_t b) {
    // An escape is written just where the mode changes, so a run of characters of the same width
    // shares one.
    if (two) out += "\x1b(B";
    two = false;
    out += (char)b;
  }
  void two_bytes(uint32_t v) {
    if (!two) out += "\x1b$B";
    two = true;
    out += (char)(v >> 8);
    out += (char)(v & 0xFF);
  }
};

// The counterpart of decode_any. Each false return comes before the first byte is written, so a
// failed call leaves out as it was.
bool encode_any(std::string& out, const uint16_t* c, size_t n, uint32_t enc, const encoding_tables* t) {
  if (enc == ENC_UTF8) {
    for (size_t i = 0; i < n; i++) encode_utf8(out, c[i]);
    return true;
  }
  if (enc == ENC_LATIN1 && single_table(enc, t) == nullptr) {
    for (size_t i = 0; i < n; i++) out += c[i] < 256 ? (char)c[i] : ' ';
    return true;
  }
  if (enc == ENC_SJIS || enc == ENC_EUC_JP || enc == ENC_JIS) {
    const two_level* m = main_of(t, enc == ENC_SJIS ? PAIR_ENC_SJIS : enc == ENC_EUC_JP ? PAIR_ENC_EUC : PAIR_ENC_JIS);
    if (m == nullptr) return false;
    // The geta mark in the byte form of the target: its JIS value 0x222E with both high bits set
    // is A2 AE in EUC-JP, and Shift-JIS writes it as 81 AC. The JIS branch below does not use sub.
    const char* sub = enc == ENC_EUC_JP ? "\xa2\xae" : "\x81\xac";
    jis_writer jis{out};
    for (size_t i = 0; i < n; i++) {
      if (c[i] == 0xFEFF || c[i] == 0xFFFE) {
        i++;
        continue;
      }
      if (enc == ENC_JIS) {
        uint16_t v = entry(m, c[i] >> 8, c[i] & 0xFF);
        if (v >= 256) jis.two_bytes(v);
        else if (v != 0) jis.one_byte(v);
        else if (c[i] < 256) jis.one_byte(c[i]);
        else if ((c[i] & 0xFF) != 0) jis.two_bytes(0x81AC);
        continue;
      }
      if (!encode_table(out, c[i], m)) out += sub;
    }
    return true;
  }
  uint32_t lead = 0;
  if (const double_byte_table* d = double_table(enc, t, &lead)) {
    // A 16-bit code cannot exceed the 65536 entries, so the index needs no check.
    for (size_t i = 0; i < n; i++) put_value(out, d->to_bytes[c[i]]);
    return true;
  }
  // This test has to come before single_table, which would answer for ASCII with the Latin-1
  // table.
  if (enc == ENC_ASCII) return false;  // no encoder
  const single_byte_table* st = single_table(enc, t);
  if (st == nullptr) return false;
  for (size_t i = 0; i < n; i++) {
    // The signed 64-bit difference keeps codes below the first one negative instead of wrapping.
    // With first_code 0xA0, code 0x41 gives -95, fails the range test and is written as a space.
    int64_t k = (int64_t)c[i] - st->first_code;
    uint8_t b = k >= 0 && k < st->byte_count ? st->bytes[k] : 0;
    out += b != 0 ? (char)b : ' ';
  }
  return true;
}

// The direct Japanese conversions through one pair's table.
bool convert_direct(std::string& out, const uint8_t* s, size_t n, uint32_t target, uint32_t source,
                    const encoding_tables* t) {
  // Any source other than EUC-JP is treated as Shift-JIS, and any target not named here as JIS;
  // convert_encoding calls this for those four combinations alone.
  int pair = source == ENC_EUC_JP ? (target == ENC_SJIS ? PAIR_EUC_SJIS : PAIR_EUC_JIS)
                                  : (target == ENC_EUC_JP ? PAIR_SJIS_EUC : PAIR_SJIS_JIS);
  const two_level* m = main_of(t, pair);
  if (m == nullptr) return false;
  const char* sub = target == ENC_EUC_JP ? "\xa2\xae" : target == ENC_SJIS ? "\x81\xac" : nullptr;
  jis_writer jis{out};
  for (size_t i = 0; i < n; i++) {
    bool single = source == ENC_EUC_JP ? s[i] < 127 : sjis_single(s[i]);
    // Has to precede the next line, which reads the trail byte: a lead at the end of the text ends
    // the conversion.
    if (!single && i + 1 >= n) break;
    uint32_t hi = single ? 0 : s[i], lo = single ? s[i] : s[i + 1];
    if (!single) i++;
    uint16_t v = entry(m, hi, lo);
    if (target == ENC_JIS) {
      if (v >= 256) jis.two_bytes(v);
      else if (v != 0) jis.one_byte(v);
      else if (single) jis.one_byte(lo);
      else jis.two_bytes(0x222E);
      continue;
    }
    if (v != 0) put_value(out, v);
    else if (single) out += (char)lo;
    else out += sub;
  }
  return true;
}

}  // namespace

extern "C" uint32_t get_encoding_code(const char* name) {
  std::string n;
  // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
  // accept. A null name gives an empty string and ends in the result 0.
  for (const char* p = name; p != nullptr && *p; p++) n += (char)tolower((unsigned char)*p);
  for (const named& o : kOthers)
    if (n == o.name) return o.number;
  // A remainder that is no known part just moves on to the next prefix. "ISO-8859-15" leaves "15"
  // and gives 27; "iso88591" matches the last prefix, leaves "1" and gives 3.
  for (const char* prefix : {"iso8859-", "iso-8859-", "iso8859"})
    if (n.compare(0, strlen(prefix), prefix) == 0) {
      std::string part = n.substr(strlen(prefix));
      for (const named& p : kIsoParts)
        if (part == p.name) return p.number;
    }
  for (const char* prefix : {"cp", "windows-"})
    if (n.compare(0, strlen(prefix), prefix) == 0) {
      std::string page = n.substr(strlen(prefix));
      for (const named& p : kCodePages)
        if (page == p.name) return p.number;
    }
  return 0;
}

// Both arrays start as zeros and are separate allocations, which rm_encoding_tables frees one by
// one before the struct.
extern "C" double_byte_table* init_double_byte_table(void) {
  double_byte_table* d = (double_byte_table*)p_calloc(sizeof(double_byte_table));
  d->to_code = (uint16_t*)p_calloc(65536 * 2);
  d->to_bytes = (uint32_t*)p_calloc(65536 * 4);
  d->size = 65536;
  return d;
}

namespace {

encoding_tables* read_tables(vstream* vs, const char* name) {
  reader r{vs};
  // The first word is read past without a check; the two words after it must both be the magic
  // number.
  r.word();
  uint32_t magic = r.word();
  if (magic != CHMAP_MAGIC) {
    p_reportf(0, "Unknown file type in %s.", name);
    return nullptr;
  }
  magic = r.word();
  if (magic != CHMAP_MAGIC) {
    p_reportf(0, "Incorrect file type (%u)\n", magic);
    return nullptr;
  }
  uint32_t version = r.word();
  if (version != 1 && version != 2) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  // Zeroed memory leaves each table pointer null and each count 0, so a map abandoned halfway can
  // be handed to rm_encoding_tables.
  encoding_tables* t = (encoding_tables*)p_calloc(sizeof(encoding_tables));
  // The sequence of the pairs in the file. It is part of the format and independent of the index
  // values, so a change here would load tables into the wrong slots.
  static const int order[PAIR_COUNT] = {PAIR_DEC_EUC, PAIR_DEC_JIS,  PAIR_DEC_SJIS, PAIR_ENC_EUC,
                                        PAIR_ENC_JIS, PAIR_ENC_SJIS, PAIR_EUC_JIS,  PAIR_EUC_SJIS,
                                        PAIR_SPARE1,  PAIR_SPARE2,   PAIR_SJIS_EUC, PAIR_SJIS_JIS};
  for (int k : order) r.pair(&t->pairs[k]);
  for (int k = 0; k < 3; k++) t->double_byte[k] = r.double_byte();
  // Version 1 ends after the double-byte tables. Its iso_count stays 0 and its code pages null, so
  // single_table finds nothing.
  if (version == 2 && !r.broken && !r.cut(4)) {
    uint32_t n = r.word();
    // Each slot takes at least its four-byte marker, so a count that could not fit in the
    // remaining data is refused before it sizes the array. The 64-bit product cannot wrap.
    if (!r.cut((uint64_t)n * 4)) {
      t->iso_count = n;
      t->iso = (single_byte_table**)p_calloc((n ? n : 1) * sizeof(single_byte_table*));
      for (uint32_t i = 0; i < n && !r.broken; i++) t->iso[i] = r.single();
      for (uint32_t i = 0; i < CHMAP_CODE_PAGES + 2 && !r.broken; i++) t->code_pages[i] = r.single();
    }
  }
  // A map is returned whole or not at all.
  if (r.broken) {
    rm_encoding_tables(t);
    return nullptr;
  }
  return t;
}

}  // namespace

// The stream must stand at the start of the character map. It is left open for the caller.
extern "C" encoding_tables* read_encoding_tables_fs(vstream* vs) { return read_tables(vs, "the character map"); }

extern "C" encoding_tables* read_chmap(const char* name) {
  if (check_file_fs(name) == 0) {
    p_reportf(0, "Corrupted file: %s.\n", name);
    return nullptr;
  }
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  // A checked file begins with a marker word and one more word, and both are passed over.
  // Otherwise the position returns to 0, because the test itself may have used up the first word
  // of the map.
  if (stream_left(vs) >= 8 && read_u32_fs(vs) == FS_CHECKED_MAGIC) read_u32_fs(vs);
  else vs->pos = 0;
  encoding_tables* t = read_tables(vs, name);
  end_cookie_fs(vs);
  // The tables are copies and hold no pointers into the stream's data, so it can be closed whether
  // or not reading succeeded.
  p_fclose(vs);
  return t;
}

extern "C" void rm_encoding_tables(encoding_tables* t) {
  // Follows the same owner and reference rules as free_single, which in turn applies them to each
  // single-byte table below.
  if (t == nullptr || t->owner != 0) return;
  if (t->ref_count >= 2) {
    t->ref_count--;
    return;
  }
  for (table_pair& p : t->pairs) {
    free_two_level(p.main);
    free_two_level(p.alternative);
  }
  for (double_byte_table* d : t->double_byte)
    if (d != nullptr) {
      p_free(d->to_code);
      p_free(d->to_bytes);
      p_free(d);
    }
  for (uint32_t i = 0; i < t->iso_count; i++) free_single(t->iso[i]);
  p_free(t->iso);
  for (single_byte_table* s : t->code_pages) free_single(s);
  p_free(t);
}

extern "C" int decode_encoding(ustr* out, const char* text, uint32_t length, uint32_t encoding,
                               const encoding_tables* t) {
  // Length 0 means that the text ends at its zero byte. Any other length is taken as given, so
  // such text may contain zeros.
  size_t n = length != 0 ? length : strlen(text);
  codes c;
  if (!decode_any(c, (const uint8_t*)text, n, length != 0, encoding, t)) return 0;
  // One unit more than the codes, for the closing zero. That zero is not counted in length, unlike
  // the one read_line_ustr appends.
  resize_ustr(out, (uint32_t)c.v.size() + 1);
  // An empty vector may return a null data pointer, which must not be passed to memcpy.
  if (!c.v.empty()) memcpy(out->data, c.v.data(), c.v.size() * 2);
  out->data[c.v.size()] = 0;
  out->length = (uint32_t)c.v.size();
  return 1;
}

extern "C" int encode_encoding(dstr* out, const uint16_t* codes_in, uint32_t length, uint32_t encoding,
                               const encoding_tables* t) {
  size_t n = length;
  if (n == 0)
    while (codes_in[n] != 0 && codes_in[n] != 0xFFFF) n++;
  std::string bytes;
  if (!encode_any(bytes, codes_in, n, encoding, t)) return 0;
  // The result is built apart and stored last, so out keeps its old content when encoding fails.
  setb_dstr(out, bytes.data(), (uint32_t)bytes.size());
  return 1;
}

extern "C" int convert_encoding(dstr* out, const char* text, uint32_t target, uint32_t source,
                                const encoding_tables* t) {
  if (target == source) p_report(1, "Source and target encodings are the same");
  if (target == ENC_LATIN1 && source == ENC_UTF8) {
    utf8_to_latin1(out, text);
    return 1;
  }
  if (target == ENC_UTF8 && source == ENC_LATIN1) {
    latin1_to_utf8(out, text);
    return 1;
  }
  // With the two direct cases handled above, this leaves UTF-8 to UTF-8 and Latin-1 to Latin-1,
  // which pass through decode_any and encode_any without tables.
  bool built_in = (target == ENC_UTF8 || target == ENC_LATIN1) && (source == ENC_UTF8 || source == ENC_LATIN1);
  if (t == nullptr && !built_in) return 0;
  if (text[0] == 0) {
    set_dstr(out, "");
    return 1;
  }
  if (source == ENC_JIS && (target == ENC_EUC_JP || target == ENC_SJIS)) {
    set_dstr(out, "");
    return 1;
  }
  size_t n = strlen(text);
  std::string bytes;
  // These four conversions have tables that map one byte form straight to the other, so they skip
  // the 16-bit codes that the remaining ones go through.
  if ((source == ENC_EUC_JP && (target == ENC_SJIS || target == ENC_JIS)) ||
      (source == ENC_SJIS && (target == ENC_EUC_JP || target == ENC_JIS))) {
    if (!convert_direct(bytes, (const uint8_t*)text, n, target, source, t)) return 0;
  } else {
    codes c;
    // Passing true for counted makes code page 1252 text with one of its five unassigned bytes
    // fail here.
    if (!decode_any(c, (const uint8_t*)text, n, true, source, t)) return 0;
    if (!encode_any(bytes, c.v.data(), c.v.size(), target, t)) return 0;
  }
  setb_dstr(out, bytes.data(), (uint32_t)bytes.size());
  return 1;
}

extern "C" void utf8_to_latin1(dstr* out, const char* text) {
  const uint8_t* s = (const uint8_t*)text;
  std::string r;
  for (size_t i = 0; s[i] != 0;) {
    uint8_t b = s[i];
    if (b < 0x80) {
      r += (char)b;
      i++;
      continue;
    }
    // 256 marks a byte with no Latin-1 result and stays in place when neither sequence form below
    // applies.
    uint32_t v = 256;
    size_t len = 1;
    // The test for zero keeps the read from passing the terminator. C3 A9 gives (3 << 6) | 0x29 =
    // 0xE9, written as one byte.
    if (b >= 0xC0 && b <= 0xDF && s[i + 1] != 0) {
      v = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && s[i + 1] != 0 && s[i + 2] != 0) {
      v = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
    }
    if (v < 256) {
      r += (char)v;
      i += len;
    } else {
      r += ' ';  // each byte of such a character becomes a space
      i++;
    }
  }
  // text may point into out's own buffer, since it has been read to the end before setb_dstr
  // replaces or frees that buffer.
  setb_dstr(out, r.data(), (uint32_t)r.size());
}

extern "C" void latin1_to_utf8(dstr* out, const char* text) {
  std::string r;
  for (const uint8_t* s = (const uint8_t*)text; *s != 0; s++) {
    if (*s < 0x80) {
      r += (char)*s;
    } else {
      // Values up to 0xFF need two bytes at most: 0xE9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
      r += (char)(0xC0 | (*s >> 6));
      r += (char)(0x80 | (*s & 0x3F));
    }
  }
  setb_dstr(out, r.data(), (uint32_t)r.size());
}

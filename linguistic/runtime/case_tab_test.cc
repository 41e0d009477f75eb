// Character tables and case semantics: building from the text form, the
// binary and text round trips, damaged texts and files, the rule lines and
// the word classes. The texts are Latin-1 (Ç is \xC7, ç is \xE7).
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_tab.h"
#include "fs_frame.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using CaseTables = Runtime;

// Binary mode keeps line ends and Latin-1 bytes as stored. A file that cannot be opened gives "",
// so a test that depends on the content should check for that.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VQ_LING_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The caller owns the table and frees it with rm_case_tab.
case_tab* built(const std::string& text) { return read_back<case_tab*>(text, build_case_tab); }

// Keeps NULL apart from "", which mean different things in lower_of and family_of, and lets a
// failed check print either one.
std::string str(const char* s) { return s ? s : "(none)"; }

// Unsigned, because these bytes index the 256-entry maps and are compared with their uint8_t
// values. As plain char they could be negative.
const uint8_t C_ = 0xC7, c_ = 0xE7;  // Ç and ç

TEST_F(CaseTables, AFamilyLineSetsEveryMap) {
  case_tab* t = built("Cc \xC7\xE7\n");
  EXPECT_EQ(t->upper_flags['C'], 1);
  EXPECT_EQ(t->upper_flags[C_], 1);
  EXPECT_EQ(t->upper_flags['c'], 0);
  EXPECT_EQ(t->accent_flags['C'], 0);
  EXPECT_EQ(t->accent_flags[C_], 1);
  EXPECT_EQ(t->to_upper['c'], 'C');
  EXPECT_EQ(t->to_upper[c_], C_);
  EXPECT_EQ(t->base_upper['c'], 'C');
  // base_upper covers the lower forms of the base letter only, so the variant's partner still maps
  // to itself here, while to_upper takes it to Ç.
  EXPECT_EQ(t->base_upper[c_], c_);
  EXPECT_EQ(t->unaccent[C_], 'C');
  EXPECT_EQ(t->unaccent[c_], 'c');
  EXPECT_EQ(t->unaccent['c'], 'c');
  EXPECT_EQ(str(t->lower_of[C_]), "\xE7");
  EXPECT_EQ(str(t->lower_of['C']), "c");
  EXPECT_EQ(str(t->family_of['C']), "C\xC7");
  // The variant is present with an empty family, while D, which no line lists, has NULL.
  EXPECT_EQ(str(t->family_of[C_]), "");
  EXPECT_EQ(t->lower_of['D'], nullptr);
  rm_case_tab(t);
  // The fixture's block count shows that rm_case_tab released the maps, the pools and the record.
  EXPECT_EQ(live_blocks(), 0u);
}

TEST_F(CaseTables, TheTextEndsAtAnEmptyOrIndentedLineOrTheEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint8_t> upper;  // bytes flagged upper-case
  } cases[] = {
      {"empty line", "Aa\n\nBb\n", {'A'}},
      {"indented line", "Aa\n Bb\nCc\n", {'A'}},
      {"a line of one space", "Aa\n \nBb\n", {'A'}},
      {"no end line", "Aa\nBb", {'A', 'B'}},
      {"one-byte lines", "A\nB\n", {'A', 'B'}},
      {"bytes above 127", "\xD8\xF8 \xC5\xE5\n", {0xC5, 0xD8}},
      {"own partner", "\xDF\xDF\n", {0xDF}},
      {"several lower forms", "Ssx\n", {'S'}},
      {"a variant without partner", "Aa \xC0\n", {'A', 0xC0}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    case_tab* t = built(c.text);
    std::vector<uint8_t> upper;
    // Collected in byte order, so the expected lists must ascend: the line that starts with \xD8
    // and adds \xC5 is expected as C5, D8.
    for (int b = 0; b < 256; b++)
      if (t->upper_flags[b]) upper.push_back((uint8_t)b);
    EXPECT_EQ(upper, c.upper);
    rm_case_tab(t);
  }
  case_tab* t = built("Ssx\n");
  EXPECT_EQ(str(t->lower_of['S']), "sx");
  EXPECT_EQ(t->to_upper['x'], 'S');
  rm_case_tab(t);
  t = built("A\n");
  // A letter without a lower-case form has an empty string, not NULL.
  EXPECT_EQ(str(t->lower_of['A']), "");
  EXPECT_EQ(str(t->family_of['A']), "A");
  rm_case_tab(t);
}

// Compares the texts and not the pointers, since each table has its own pool. The index is printed
// to show which byte differs.
void expect_same_strings(char** a, char** b) {
  for (int i = 0; i < 256; i++) EXPECT_EQ(str(a[i]), str(b[i])) << i;
}

TEST_F(CaseTables, BinaryAndTextRoundTripsKeepTheTable) {
  std::string text = fixture("latin1_case.txt");
  ASSERT_FALSE(text.empty());
  case_tab* t = built(text);
  // The text form has no id, so one is set by hand to show that the binary form carries it.
  t->id = 4;
  EXPECT_EQ(str(t->family_of['A']), "A\xC0\xC1\xC2\xC3\xC4\xC5");
  EXPECT_EQ(t->to_upper[0xDF], 0xDF);

  case_tab* b = read_back<case_tab*>(written([&](vstream* vs) { write_case_tab(vs, t); }), read_case_tab);
  EXPECT_EQ(b->id, 4u);
  EXPECT_EQ(memcmp(b->upper_flags, t->upper_flags, 256), 0);
  EXPECT_EQ(memcmp(b->accent_flags, t->accent_flags, 256), 0);
  EXPECT_EQ(memcmp(b->base_upper, t->base_upper, 256), 0);
  EXPECT_EQ(memcmp(b->to_upper, t->to_upper, 256), 0);
  // The binary form leaves unaccent out, so the table read back has the identity map although t
  // does not.
  for (int i = 0; i < 256; i++) EXPECT_EQ(b->unaccent[i], i);
  expect_same_strings(b->lower_of, t->lower_of);
  expect_same_strings(b->family_of, t->family_of);

  std::string again = written([&](vstream* vs) { write_case_tab_txt(vs, t); });
  // Holds because the fixture lists its families in the byte order of their base letters, with
  // single spaces and an empty last line, which is how the writer puts them out.
  EXPECT_EQ(again, text);
  case_tab* r = built(again);
  EXPECT_EQ(memcmp(r->upper_flags, t->upper_flags, 256), 0);
  EXPECT_EQ(memcmp(r->accent_flags, t->accent_flags, 256), 0);
  EXPECT_EQ(memcmp(r->to_upper, t->to_upper, 256), 0);
  expect_same_strings(r->lower_of, t->lower_of);
  expect_same_strings(r->family_of, t->family_of);
  rm_case_tab(r);
  rm_case_tab(b);
  rm_case_tab(t);
}

TEST_F(CaseTables, DamagedBinaryTablesComeBackEmpty) {
  case_tab* t = built("Cc \xC7\xE7\n");
  std::string good = written([&](vstream* vs) { write_case_tab(vs, t); });
  rm_case_tab(t);
  std::string v2 = good;
  // Byte 4 is the low byte of the version, right behind the four-byte magic number.
  v2[4] = 2;
  std::string bad_offset = good;
  // The first offset of the lower-case pool points far outside it.
  size_t lower_size_at = 12 + 4 * 256;
  // The map block starts after magic, version and id (12 bytes) and takes 4 * 256, so the size is
  // at 1036. Its low byte is enough here, as the pool holds just "c" and "ç" with their
  // terminators, 4 bytes.
  uint32_t lower_size = (uint8_t)good[lower_size_at];
  // Skips the size word and the pool: 1036 + 4 + 4 = 1044, where the offset of byte 0 is stored.
  size_t first_offset = lower_size_at + 4 + lower_size;
  bad_offset.replace(first_offset, 4, Bytes().u(9999).str());
  ReportCapture capture;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"version 2", v2, "ADD MESSAGE."},
      {"cut in the maps", good.substr(0, 500), ""},
      {"cut in a pool", good.substr(0, lower_size_at + 6), ""},
      {"offset outside its pool", bad_offset, ""},
  };
  // The cut at 500 falls inside the maps. The cut at lower_size_at + 6 leaves the size word and 2
  // of the pool's 4 bytes, so the maps are read and the pool is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    case_tab* r = read_back<case_tab*>(c.bytes, read_case_tab);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(capture.last(), c.message);
    EXPECT_EQ(r->lower_of[0], nullptr);
    // Only the rejected version must leave the maps untouched. With a damaged pool the flags have
    // already been read, so C is still marked there.
    if (*c.message) {
      EXPECT_EQ(r->upper_flags['C'], 0);
    }
    rm_case_tab(r);
  }
}

TEST_F(CaseTables, SharedAndBorrowedTables) {
  case_tab* t = init_case_tab();
  t->ref_count = 2;
  // With a count of 2 and owner 0 this call just drops a reference, which is why t can still be
  // read on the next line.
  rm_case_tab(t);
  EXPECT_EQ(t->ref_count, 1u);
  rm_case_tab(t);
  EXPECT_EQ(live_blocks(), 0u);

  // A borrowed table gives back only its record.
  case_tab* owner = init_case_tab();
  // The view copies the owner's pointers, so both records refer to the same maps and pools.
  case_tab* view = (case_tab*)p_calloc(sizeof(case_tab));
  *view = *owner;
  view->owner = CASE_BORROWED;
  // A count that would keep an owner-0 table alive has no effect on a borrowed one: a single call
  // frees the record.
  view->ref_count = 5;
  rm_case_tab(view);
  EXPECT_EQ(owner->upper_flags[0], 0);
  rm_case_tab(owner);
  EXPECT_EQ(live_blocks(), 0u);
}

// Reads one class's sequence up to and including its closing 8. The bound on count stops the loop
// if that 8 is absent.
std::vector<uint32_t> codes_of(const uint32_t* offsets, const uint32_t* codes, uint32_t count, int cls) {
  std::vector<uint32_t> out;
  for (uint32_t i = offsets[cls]; i < count; i++) {
    out.push_back(codes[i]);
    if (codes[i] == 8) break;
  }
  return out;
}

TEST_F(CaseTables, RuleLinesGiveCodesAndTags) {
  case_semantic* cs = read_back<case_semantic*>(fixture("case_semantic.txt"), parse_case_semantic);
  EXPECT_EQ(cs->mode, 1u);
  ASSERT_NE(cs->table, nullptr);
  // The count is 1, not 0, because the semantic object holds a reference of its own.
  EXPECT_EQ(cs->table->ref_count, 1u);
  EXPECT_EQ(cs->table->accent_flags[0xC9], 1);  // É

  typedef std::vector<uint32_t> V;
  // Two lists, START_UPPER and then UPPER, each closed by 9, with 8 ending the rule.
  EXPECT_EQ(codes_of(cs->first_offsets, cs->first_codes, cs->first_count, 1), (V{1, 9, 0, 9, 8}));
  EXPECT_EQ(codes_of(cs->first_offsets, cs->first_codes, cs->first_count, 0), (V{8}));
  EXPECT_EQ(codes_of(cs->any_offsets, cs->any_codes, cs->any_count, 0), (V{0, 9, 8}));
  EXPECT_EQ(codes_of(cs->any_offsets, cs->any_codes, cs->any_count, 1), (V{8}));
  // The later rule of a class replaces the earlier one.
  EXPECT_EQ(codes_of(cs->any_offsets, cs->any_codes, cs->any_count, 2), (V{2, 9, 8}));
  // An item with a blank after its comma is skipped.
  EXPECT_EQ(codes_of(cs->any_offsets, cs->any_codes, cs->any_count, 3), (V{0, 6, 9, 8}));
  // Classes 0 to 3 take 3, 1, 3 and 4 codes and the six classes without a rule one each: 11 + 6 =
  // 17. Class 9 is therefore the last code, at offset 16.
  EXPECT_EQ(cs->any_count, 17u);
  EXPECT_EQ(cs->first_count, 14u);
  EXPECT_EQ(cs->any_offsets[9], 16u);
  EXPECT_EQ(str(cs->tags[0]), "PN");
  EXPECT_EQ(str(cs->tags[1]), "inc");
  EXPECT_EQ(str(cs->tags[2]), "inc");
  EXPECT_EQ(str(cs->tags[3]), "inc");
  EXPECT_EQ(cs->tags[4], nullptr);
  EXPECT_EQ(cs->tag_values[0], 100000001u);
  rm_case_semantic(cs, 0);
  EXPECT_EQ(live_blocks(), 0u);
}

TEST_F(CaseTables, OddRuleTexts) {
  struct Case {
    const char* what;
    std::string rules;
    uint32_t mode;
    int cls;
    std::vector<uint32_t> first, any;
  } cases[] = {
      {"unknown mode word", "CASE_WHATEVER\nAa\n\nUPPER [UPPER];\n", 0, 0, {8}, {0, 9, 8}},
      {"mode word with more after it", "CASE_STANDARD \nAa\n\n", 0, 0, {8}, {8}},
      {"lower ambiguous", "CASE_LOWER_AMBIGUOUS\nAa\n\n", 2, 0, {8}, {8}},
      {"no brackets", "CASE_INVARIANT\nAa\n\nFIRST_WORD LOWER;\n", 0, 2, {8}, {8}},
      {"scope without class", "CASE_INVARIANT\nAa\n\nFIRST_WORD [LOWER];\n", 0, 0, {2, 9, 8}, {8}},
      {"unknown items only", "CASE_INVARIANT\nAa\n\nLOWER [MIXED,X];\n", 0, 2, {8}, {9, 8}},
      {"no semicolon", "CASE_INVARIANT\nAa\n\nLOWER [LOWER]\n", 0, 2, {8}, {2, 9, 8}},
      {"nothing after the table", "CASE_INVARIANT\nAa\n", 0, 0, {8}, {8}},
  };
  // Each case looks at one class in both scopes, and a lone 8 means that no list was stored. The
  // mode word with a trailing blank shows that the whole line must match, and the scope without a
  // class shows that UPPER is assumed at the start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    case_semantic* cs = read_back<case_semantic*>(c.rules, parse_case_semantic);
    EXPECT_EQ(cs->mode, c.mode);
    EXPECT_EQ(codes_of(cs->first_offsets, cs->first_codes, cs->first_count, c.cls), c.first);
    EXPECT_EQ(codes_of(cs->any_offsets, cs->any_codes, cs->any_count, c.cls), c.any);
    rm_case_semantic(cs, 0);
  }
}

// The table flags just A, B, C and Ç, so the words use these letters. The digit in "A1" is not
// flagged and counts as lower-case.
TEST_F(CaseTables, WordClassesFollowTheUpperFlags) {
  case_semantic* cs = read_back<case_semantic*>(std::string("CASE_STANDARD\nAa\nBb\nCc \xC7\xE7\n\n"), parse_case_semantic);
  struct Case {
    const char* word;
    uint32_t cls;
  } cases[] = {{"ABC", 0}, {"Abc", 1}, {"aBC", 2}, {"A", 0}, {"", 0}, {"a", 2},
               {"\xC7" "A", 0}, {"\xC7" "a", 1}, {"ABc", 2}, {"A1", 1}};
  for (const Case& c : cases) EXPECT_EQ(word_case_semantic(c.word, cs), c.cls) << c.word;
  rm_case_semantic(cs, 0);
}

TEST_F(CaseTables, BinaryCaseSemanticsInBothVersions) {
  case_semantic* cs = read_back<case_semantic*>(fixture("case_semantic.txt"), parse_case_semantic);
  // Differs from the initial value, so finding it after the round trip shows that the value was
  // read from the stream.
  cs->tag_values[0] = 7;
  uint32_t saved = compatibility_date;
  // No date, the last day of version 2 and the first day of version 3.
  for (uint32_t date : {0u, 20040830u, 20040831u}) {
    SCOPED_TRACE(date);
    compatibility_date = date;
    std::string bytes = written([&](vstream* vs) { write_case_semantic(vs, cs); });
    // compatibility_date is global, so it is put back right after the write, before a check can
    // end the test early.
    compatibility_date = saved;
    uint32_t version = (uint8_t)bytes[4];
    EXPECT_EQ(version, date == 20040830u ? 2u : 3u);
    EXPECT_EQ(bytes.substr(0, 4), Bytes().u(230983).str());
    case_semantic* r = read_back<case_semantic*>(bytes, read_case_semantic);
    EXPECT_EQ(r->mode, cs->mode);
    ASSERT_NE(r->table, nullptr);
    EXPECT_EQ(memcmp(r->table->upper_flags, cs->table->upper_flags, 256), 0);
    EXPECT_EQ(r->any_count, cs->any_count);
    EXPECT_EQ(std::vector<uint32_t>(r->any_codes, r->any_codes + r->any_count),
              std::vector<uint32_t>(cs->any_codes, cs->any_codes + cs->any_count));
    EXPECT_EQ(std::vector<uint32_t>(r->first_offsets, r->first_offsets + 10),
              std::vector<uint32_t>(cs->first_offsets, cs->first_offsets + 10));
    for (int c = 0; c < 10; c++) EXPECT_EQ(str(r->tags[c]), str(cs->tags[c]));
    EXPECT_EQ(r->tag_values[0], 7u);
    // Both sides are written under the restored date, so they have the same version whichever one
    // r was read from.
    EXPECT_EQ(written([&](vstream* vs) { write_case_semantic(vs, r); }), written([&](vstream* vs) { write_case_semantic(vs, cs); }));
    rm_case_semantic(r, 0);
  }
  rm_case_semantic(cs, 0);
}

TEST_F(CaseTables, DamagedCaseSemanticsAndMissingFiles) {
  ReportCapture capture;
  // The words are magic, version, a word the reader skips, and the mode. Version 4 is refused
  // before the last two are read.
  case_semantic* r = read_back<case_semantic*>(Bytes().u(230983).u(4).u(100000000).u(1).str(), read_case_semantic);
  EXPECT_EQ(capture.last(), "Unknown version.");
  EXPECT_EQ(r->table, nullptr);
  EXPECT_EQ(r->any_codes, nullptr);
  rm_case_semantic(r, 0);

  // Counts beyond the bytes and offsets beyond the codes.
  capture.clear();
  Bytes b;
  // The final 0 is the table flag of version 3, so the scopes follow at once.
  b.u(230983).u(3).u(100000000).u(1).u(0);
  for (int i = 0; i < 10; i++) b.u(500);
  b.u(1).u(8);
  for (int i = 0; i < 10; i++) b.u(0);
  // No codes follow this count, so the second scope is refused before memory is taken for a
  // million of them.
  b.u(1000000);
  r = read_back<case_semantic*>(b.str(), read_case_semantic);
  // The first scope was complete and is kept although the second one failed.
  EXPECT_EQ(r->any_count, 1u);
  EXPECT_EQ(r->any_offsets[0], 1u);
  // Index 1 lies past any_count but inside the block: it is the closing 8 that the reader adds.
  EXPECT_EQ(r->any_codes[r->any_offsets[0]], 8u);
  EXPECT_EQ(r->first_codes, nullptr);
  rm_case_semantic(r, 0);

  capture.clear();
  EXPECT_EQ(read_case_semantic_file("no such rules"), nullptr);
  EXPECT_EQ(capture.last(), "Unable to open no such rules.");
  put_file("rules", "CASE_STANDARD\nAa\n\nUPPER [UPPER];\n");
  case_semantic* cs = read_case_semantic_file("rules");
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->mode, 1u);
  // A shared object loses a reference only for its owner.
  cs->ref_count = 2;
  cs->owner = 3;
  // Owner 0 does not match the object's owner 3, so the count stays at 2.
  rm_case_semantic(cs, 0);
  EXPECT_EQ(cs->ref_count, 2u);
  rm_case_semantic(cs, 3);
  EXPECT_EQ(cs->ref_count, 1u);
  // At a count of 1 the object is freed, which the final block count confirms.
  rm_case_semantic(cs, 3);
  p_remove("rules");
  EXPECT_EQ(live_blocks(), 0u);
}

}  // namespace

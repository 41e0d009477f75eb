// The containers: growth rules, string tables, the formatter and the line
// readers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "containers.h"
#include "fs_frame.h"
#include "pools.h"
#include "runtime_fixture.h"

namespace {

using Containers = Runtime;

// The rules differ by container. resize_iarr takes the larger of 1.3 times the capacity and the
// request (130 for 101), the setters take the larger of index + 1 and twice the capacity (200 at
// index 100, 501 at index 500), and resize_parr, resize_farr and resize_rarr take exactly what is
// asked.
TEST_F(Containers, GrowthRules) {
  struct {
    const char* what;
    // Filled in by the steps below through the row's index, so rows and indices must be changed
    // together. A row that no step fills stays 0 and fails the final check.
    uint64_t capacity;
    uint64_t expected;
  } cases[] = {
      {"resize_iarr 100 -> 101", 0, 130},
      {"set_iarr at 100", 0, 200},
      {"set_iarr at 500", 0, 501},
      {"resize_parr 101", 0, 101},
      {"set_parr at 100", 0, 200},
      {"init_dstr(10)", 0, 11},
      {"init_dstr_plmr(10)", 0, 10},
      {"cat_dstr 3 onto capacity 1", 0, 1010},
      {"set_dstr 20 onto capacity 11", 0, 21},
      {"setn_dstr 20", 0, 1022},
      {"setb_dstr 20 onto length 5", 0, 1054},
      {"cat0_dstr 20", 0, 1022},
      {"setc_dstr at 30 of capacity 11", 0, 31},
      {"setc_dstr at 12 of capacity 11", 0, 22},
      {"resize_farr 101", 0, 101},
      {"resize_rarr 150", 0, 150},
  };
  plmr* pool = init_plmr(1000);
  iarr* a = init_iarr(100);
  resize_iarr(a, 101);
  cases[0].capacity = a->capacity;
  rm_iarr(a);
  a = init_iarr(100);
  set_iarr(a, 100, 1);
  cases[1].capacity = a->capacity;
  rm_iarr(a);
  a = init_iarr(100);
  set_iarr(a, 500, 1);
  cases[2].capacity = a->capacity;
  EXPECT_EQ(a->data[500], 1u);
  // Elements skipped by a jump to a far index must read as 0.
  EXPECT_EQ(a->data[499], 0u);
  rm_iarr(a);
  parr* p = init_parr(100);
  resize_parr(p, 101);
  cases[3].capacity = p->capacity;
  rm_parr(p);
  p = init_parr(100);
  // The address of pool is just a convenient non-null pointer; the array does not use what it
  // points to.
  set_parr(p, 100, &pool);
  cases[4].capacity = p->capacity;
  EXPECT_EQ(get_parr(p, 100), &pool);
  // Slot 150 lies inside the new capacity but was never set, while 200 is the first index beyond
  // it. Both read as NULL.
  EXPECT_EQ(get_parr(p, 150), nullptr);
  EXPECT_EQ(get_parr(p, 200), nullptr);
  rm_parr(p);
  dstr* d = init_dstr(10);
  cases[5].capacity = d->capacity;
  set_dstr(d, "abcdefghijklmnopqrst");
  // This fills row 8 ahead of rows 6 and 7, because the same string is used again: 20 characters
  // and a terminator make 21.
  cases[8].capacity = d->capacity;
  rm_dstr(d);
  d = init_dstr_plmr(10, pool);
  cases[6].capacity = d->capacity;
  // The pool string can be dropped without rm_dstr, since the pool frees it at the end.
  d = init_dstr(0);
  cat_dstr(d, "abc");
  cases[7].capacity = d->capacity;
  EXPECT_STREQ(d->text, "abc");
  rm_dstr(d);
  d = init_dstr(10);
  // Just the first 20 of the 26 letters are taken, and a terminator is added after them.
  setn_dstr(d, "abcdefghijklmnopqrstuvwxyz", 20);
  cases[9].capacity = d->capacity;
  EXPECT_EQ(d->length, 20u);
  EXPECT_STREQ(d->text, "abcdefghijklmnopqrst");
  set_dstr(d, "");
  rm_dstr(d);
  d = init_dstr(10);
  set_dstr(d, "12345");
  // setb_dstr copies by count, so the zero byte in the middle does not end the text. It replaces
  // the old five characters instead of adding to them, hence length 20, and the 21 bytes compared
  // take in the terminator.
  setb_dstr(d, "abcdefghij\0klmnopqrs", 20);
  cases[10].capacity = d->capacity;
  EXPECT_EQ(d->length, 20u);
  EXPECT_EQ(memcmp(d->text, "abcdefghij\0klmnopqrs\0", 21), 0);
  rm_dstr(d);
  d = init_dstr(10);
  cat0_dstr(d, "abcdefghijklmnopqrst");
  cases[11].capacity = d->capacity;
  rm_dstr(d);
  d = init_dstr(10);
  // Index 30 needs 31 bytes, more than twice the capacity of 11. Index 12 below needs 13, so there
  // doubling to 22 wins.
  setc_dstr(d, 30, 'x');
  cases[12].capacity = d->capacity;
  rm_dstr(d);
  d = init_dstr(10);
  setc_dstr(d, 12, 'x');
  cases[13].capacity = d->capacity;
  rm_dstr(d);
  farr* f = init_farr();
  EXPECT_EQ(f->capacity, 100u);
  resize_farr(f, 101);
  cases[14].capacity = f->capacity;
  rm_farr(f);
  rarr* r = init_rarr(12);
  EXPECT_EQ(r->size, 1200u);
  resize_rarr(r, 150);
  cases[15].capacity = r->capacity;
  // The byte size must follow the capacity: 150 records of 12 bytes are 1800.
  EXPECT_EQ(r->size, 1800u);
  rm_rarr(r);
  for (const auto& c : cases) EXPECT_EQ(c.capacity, c.expected) << c.what;
  // The pool goes last, after the strings and arrays that were taken from it are no longer used.
  rm_plmr(pool);
}

TEST_F(Containers, FixedContainersDoNotGrow) {
  iarr* a = init_iarr(4);
  a->growable = 0;
  EXPECT_EQ(resize_iarr(a, 10), 0);
  // A request that already fits succeeds even on a fixed array; just real growth is refused.
  EXPECT_EQ(resize_iarr(a, 4), 1);
  // With capacity 4, index 4 is the first one refused, while index 3 is still stored.
  EXPECT_EQ(set_iarr(a, 4, 1), nullptr);
  EXPECT_NE(set_iarr(a, 3, 1), nullptr);
  EXPECT_EQ(a->capacity, 4u);
  rm_iarr(a);
  parr* p = init_parr(4);
  p->growable = 0;
  // A fixed pointer array refuses the store even at index 1, inside its capacity, and the slot
  // stays NULL. setc_dstr below does the same, unlike set_iarr.
  EXPECT_EQ(set_parr(p, 1, p), nullptr);
  EXPECT_EQ(get_parr(p, 1), nullptr);
  rm_parr(p);
  dstr* d = init_dstr(4);
  d->growable = 0;
  EXPECT_EQ(setc_dstr(d, 1, 'x'), nullptr);
  EXPECT_EQ(resize_dstr(d, 100), 1);  // ignores the flag
  EXPECT_EQ(d->capacity, 100u);
  rm_dstr(d);
}

TEST_F(Containers, ByteArraysAndZeroSeparatedLists) {
  dstr* d = init_dstr(10);
  // Storing a byte past the end moves the length to the index, not to the index plus one, so the
  // byte at 5 is present but not counted.
  EXPECT_NE(setc_dstr(d, 5, 1), nullptr);
  EXPECT_EQ(d->length, 5u);
  EXPECT_EQ(d->text[5], 1);
  rm_dstr(d);
  d = init_dstr(10);
  cat0_dstr(d, "ab");
  cat0_dstr(d, "cd");
  // cat0_dstr keeps a zero byte between entries: 2 + 1 + 2 = 5. The final terminator is not
  // counted, though the comparison of 6 bytes includes it.
  EXPECT_EQ(d->length, 5u);
  EXPECT_EQ(memcmp(d->text, "ab\0cd\0", 6), 0);
  rm_dstr(d);
}

TEST_F(Containers, SequencesAndStacks) {
  iarr* a = init_iarr(2);
  const uint32_t seq[] = {7, 8, 9, P_SEQ_END};
  EXPECT_EQ(cpy_seq_iarr(a, 1, seq), 3u);
  // Three values and the end mark fill positions 1 to 4, so 5 elements are needed. The space is
  // made in one step; growing element by element would have doubled 2 to 4 and then to 8.
  EXPECT_EQ(a->capacity, 5u);
  EXPECT_EQ(a->data[1], 7u);
  EXPECT_EQ(a->data[4], P_SEQ_END);
  // The stack borrows the array and adds a count. With count 2 the top is element 1, which is 7.
  istack s = {a, 0};
  EXPECT_EQ(top_iarr(&s), P_NONE);
  s.count = 2;
  EXPECT_EQ(top_iarr(&s), 7u);

  vstream* vs = p_fopen("arr", "w");
  write_iarr(vs, a);
  // The file holds the capacity and then all 5 elements, including element 0, which was never set
  // and reads back as 0.
  EXPECT_EQ(vs->file->size, 4u + 5 * 4);
  // Rewinds the stream so that the same handle can read what it has just written.
  vs->pos = 0;
  EXPECT_EQ(read_u32_fs(vs), 5u);
  EXPECT_EQ(read_u32_fs(vs), 0u);
  EXPECT_EQ(read_u32_fs(vs), 7u);
  rm_iarr(a);
}

// estimate_fmt_len takes a va_list, so this wrapper turns ordinary arguments into one.
uint32_t estimate(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  uint32_t n = estimate_fmt_len(fmt, args);
  va_end(args);
  return n;
}

// An estimate starts at 1 for the terminator and adds literal characters, field width or
// precision, 32 for a number (64 for a long long or long double) and the length of a string. The
// first case is 1 + 10 + 32 + 1 + 3 = 47. A null string counts 16, and a lone percent sign at the
// end counts nothing.
TEST_F(Containers, FormatEstimates) {
  EXPECT_EQ(estimate("%10d %s", 5, "abc"), 47u);
  EXPECT_EQ(estimate(""), 1u);
  EXPECT_EQ(estimate("ab%%"), 4u);
  EXPECT_EQ(estimate("%s", (const char*)nullptr), 17u);
  EXPECT_EQ(estimate("%c", 'x'), 2u);
  EXPECT_EQ(estimate("%ld", 5L), 33u);   // one l is not long
  EXPECT_EQ(estimate("%lld", 5LL), 65u);
  EXPECT_EQ(estimate("%Lf", (long double)1), 65u);
  // The star takes its width from the arguments, so that argument has to be consumed before the
  // number, or the later string would be read from the wrong place.
  EXPECT_EQ(estimate("%*d|%s", 7, 1, "xy"), 1u + 7 + 32 + 1 + 2);
  EXPECT_EQ(estimate("%.3f%s", 1.5, "abcd"), 1u + 3 + 32 + 4);  // arguments of their real types
  EXPECT_EQ(estimate("%p%u", (void*)nullptr, 3u), 65u);
  EXPECT_EQ(estimate("50%"), 3u);
}

TEST_F(Containers, FormattedStringsAnyLength) {
  dstr* d = init_dstr_fmt("%s:%d", "key", 42);
  EXPECT_STREQ(d->text, "key:42");
  EXPECT_EQ(d->length, 6u);
  EXPECT_EQ(d->capacity, 101u);  // the estimate 37 fits
  rm_dstr(d);
  std::string s200(200, 's');
  d = init_dstr_fmt("%s", s200.c_str());
  EXPECT_EQ(d->capacity, 201u + 1002);  // an empty string grows to estimate + 1002
  cat_dstr(d, "");
  sprintf_dstr(d, "%s", s200.c_str());
  // The second text is estimated at 201 again, which fits, so the buffer is reused unchanged.
  EXPECT_EQ(d->capacity, 1203u);
  rm_dstr(d);

  // Estimates that fall short.
  d = init_dstr_fmt("%f", 1e300);
  char want[400];
  snprintf(want, sizeof want, "%f", 1e300);
  EXPECT_STREQ(d->text, want);
  EXPECT_EQ(d->length, strlen(want));
  EXPECT_GT(d->capacity, d->length);
  // sprintf_dstr replaces the old text, so nothing of the long number may remain.
  sprintf_dstr(d, "x=%d", 1);
  EXPECT_STREQ(d->text, "x=1");
  std::string big(100000, 'q');
  sprintf_dstr(d, "[%s]", big.c_str());
  EXPECT_EQ(d->length, 100002u);
  EXPECT_EQ(std::string(d->text), "[" + big + "]");
  rm_dstr(d);

  d = init_dstr(4);
  set_dstr(d, "ab");
  // Formatting an empty text must still clear the old "ab".
  sprintf_dstr(d, "%s", "");
  EXPECT_EQ(d->length, 0u);
  rm_dstr(d);
}

// A line loses its line feed and the carriage returns right before it, even two of them. A last
// line without a line end still counts, but a final line feed does not start another empty line.
// The long rows sit around 1024 and 2048 bytes, and one of them ends with the file.
TEST_F(Containers, LineReaderRules) {
  struct {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\ntwo", {"one", "two"}},
      {"one\n", {"one"}},
      {"a\n\nb\r\n", {"a", "", "b"}},
      {"crlf\r\r\n\n", {"crlf", ""}},
      {std::string(3000, 'L') + "\nshort", {std::string(3000, 'L'), "short"}},
      {std::string(1023, 'x') + "\n" + std::string(1022, 'y') + "\n", {std::string(1023, 'x'), std::string(1022, 'y')}},
      {std::string(2047, 'z'), {std::string(2047, 'z')}},
      {"\x07\x07\n\x07", {"\x07\x07", "\x07"}},  // the sentinel byte as content
      {"", {}},
  };
  for (const auto& c : cases) {
    put_file("lines", c.content);
    vstream* vs = p_fopen("lines", "r");
    dstr* d = init_dstr(10);
    std::vector<std::string> got;
    while (read_line_dstr(d, vs)) {
      // The recorded length must match the text after the line end has been cut off.
      EXPECT_EQ(d->length, strlen(d->text));
      got.push_back(d->text);
    }
    EXPECT_EQ(got, c.lines) << c.content.size();
    rm_dstr(d);
    p_fclose(vs);
  }
  // A megabyte line.
  put_file("big", std::string(1 << 20, 'm') + "\nend");
  vstream* vs = p_fopen("big", "r");
  // Starts from a buffer of a single byte, so the reader has to do all the growing for the
  // megabyte.
  dstr* d = init_dstr(0);
  ASSERT_EQ(read_line_dstr(d, vs), 1);
  EXPECT_EQ(d->length, 1u << 20);
  ASSERT_EQ(read_line_dstr(d, vs), 1);
  EXPECT_STREQ(d->text, "end");
  EXPECT_EQ(read_line_dstr(d, vs), 0);
  EXPECT_STREQ(d->text, "end") << "left unchanged at the end";
  rm_dstr(d);
}

TEST_F(Containers, WholeFiles) {
  dstr* d = init_dstr(2);
  EXPECT_EQ(read_file_dstr(d, "absent"), 0);
  put_file("empty", "");
  // An empty file gets the same answer as a missing one, so callers cannot tell them apart by the
  // result.
  EXPECT_EQ(read_file_dstr(d, "empty"), 0);
  put_file("full", std::string("a\0b", 3));
  EXPECT_EQ(read_file_dstr(d, "full"), 1);
  // The zero byte inside the file counts toward the length, and a terminator follows the three
  // bytes.
  EXPECT_EQ(d->length, 3u);
  EXPECT_EQ(memcmp(d->text, "a\0b\0", 4), 0);
  rm_dstr(d);
}

TEST_F(Containers, Utf16Lines) {
  // FF FE: little-endian from here on; "hi" CR LF "x".
  put_file("u16", std::string("\xff\xfeh\0i\0\r\0\n\0x\0", 12));
  vstream* vs = p_fopen("u16", "r");
  ustr* s = init_ustr(2);
  // Order 0 is big-endian. Read that way, the bytes FF FE form the reversed mark, which flips
  // order to 1, and the flag stays flipped for the next lines.
  uint32_t order = 0;
  ASSERT_EQ(read_line_ustr(s, vs, &order), 1);
  EXPECT_EQ(order, 1u);
  // The length includes a zero unit, so "hi" gives 3. One more zero follows at index 3 without
  // being counted, and the CR and LF are dropped.
  EXPECT_EQ(s->length, 3u);
  EXPECT_EQ(s->data[0], 'h');
  EXPECT_EQ(s->data[1], 'i');
  EXPECT_EQ(s->data[2], 0);
  EXPECT_EQ(s->data[3], 0);
  ASSERT_EQ(read_line_ustr(s, vs, &order), 1);
  EXPECT_EQ(s->length, 2u);
  EXPECT_EQ(s->data[0], 'x');
  EXPECT_EQ(read_line_ustr(s, vs, &order), 0);
  rm_ustr(s);

  // Big-endian with its own mark, and an odd byte at the end.
  put_file("be", std::string("\xfe\xff\0A\x01", 5));
  vs = p_fopen("be", "r");
  order = 0;
  // FE FF is the mark for the order already in use, so it is skipped without changing order, and
  // the first unit returned is 0041.
  EXPECT_EQ(getc_utf16(vs, &order), 'A');
  EXPECT_EQ(order, 0u);
  // A single byte is left, which is not enough for a unit, so the result is FFFF with eof set.
  EXPECT_EQ(getc_utf16(vs, &order), 0xFFFFu);
  EXPECT_EQ(vs->eof, 1u);
}

TEST_F(Containers, HexDigits) {
  const char* digits = "0123456789ABCDEF";
  for (int i = 0; i < 16; i++) EXPECT_EQ(hex_digit(digits[i]), i);
  // These characters lie just outside the accepted ranges or are lowercase; lowercase hexadecimal
  // digits are rejected too.
  for (int ch : {(int)'a', (int)'f', (int)'G', (int)' ', 0, 255, (int)'/', (int)':', (int)'@'}) EXPECT_EQ(hex_digit(ch), -1) << ch;
}

TEST_F(Containers, StringTables) {
  stab* st = init_stab(4, 8);
  // A number that was never set gives the empty text and not NULL, so callers can use the result
  // directly.
  EXPECT_STREQ(get_stab(nullptr, st, 0), "");
  EXPECT_EQ(add_stab(st, "zero"), 0u);
  EXPECT_EQ(add_stab(st, "one"), 1u);
  // Byte 0 of the pool stays reserved, so use starts at 1 and grows by each string with its
  // terminator: 5 for "zero" and 4 for "one".
  EXPECT_EQ(st->pool_use, 1u + 5 + 4);
  dstr* out = init_dstr(10);
  EXPECT_STREQ(get_stab(out, st, 1), "one");
  EXPECT_STREQ(out->text, "one");
  EXPECT_STREQ(get_stab(out, st, 9), "");  // never set
  // The copy is overwritten as well, so no text from the previous call is left in out.
  EXPECT_STREQ(out->text, "");
  EXPECT_STREQ(get_stab(nullptr, st, 1000), "");  // beyond the offsets

  // A shorter string replaces in place; a longer one is appended.
  uint32_t use = st->pool_use;
  set_stab(st, 0, "0");
  // The old text is long enough to hold the new one, so no pool space is used.
  EXPECT_EQ(st->pool_use, use);
  EXPECT_STREQ(get_stab(nullptr, st, 0), "0");
  set_stab(st, 1, "one longer");
  // Ten characters and a terminator are appended; the space of the old string is not used again.
  EXPECT_EQ(st->pool_use, use + 11);
  EXPECT_STREQ(get_stab(nullptr, st, 1), "one longer");
  // Setting number 10 directly leaves 2 to 9 without a string, yet count becomes 11.
  set_stab(st, 10, "ten");
  EXPECT_EQ(st->highest, 10u);
  EXPECT_EQ(st->count, 11u);
  EXPECT_STREQ(get_stab(nullptr, st, 5), "");
  // add_stab numbers from count and does not fill the gaps, so the next string gets 11.
  EXPECT_EQ(add_stab(st, "eleven"), 11u);

  reset_stab(st);
  EXPECT_EQ(st->count, 0u);
  EXPECT_EQ(st->pool_use, 1u);
  EXPECT_STREQ(get_stab(nullptr, st, 1), "");
  st->ref_count = 2;
  rm_stab(st);  // one reference less
  EXPECT_EQ(st->ref_count, 1u);
  rm_stab(st);
  rm_dstr(out);
}

TEST_F(Containers, Matrices) {
  imat* m = init_imat();
  set_imat(m, 3, 150, 9);
  set_imat(m, 1, 0, 4);
  // Setting row 1 after row 3 does not lower the highest index, and row 2, which was skipped,
  // stays NULL.
  EXPECT_EQ(m->highest, 3u);
  EXPECT_EQ(((iarr*)get_parr(m->rows, 3))->data[150], 9u);
  EXPECT_EQ(get_parr(m->rows, 2), nullptr);
  rm_imat(m);

  fmat* f = init_fmat();
  set_fmat(f, 2, 120, 1.5f);
  // fmat keeps the highest row index plus one, while imat above keeps the index itself.
  EXPECT_EQ(f->count, 3u);
  farr* row = (farr*)get_parr(f->rows, 2);
  // Column 120 is outside a new row of 100, and doubling to 200 is more than the 121 needed.
  EXPECT_EQ(row->capacity, 200u);
  EXPECT_EQ(row->data[120], 1.5f);
  row->growable = 0;
  set_fmat(f, 2, 500, 2.0f);  // a fixed row is left unchanged
  EXPECT_EQ(row->capacity, 200u);
  rm_fmat(f);

  stab_mat* sm = init_stab_mat();
  set_stab_mat(sm, 1, 2, "cell");
  EXPECT_EQ(sm->count, 2u);
  EXPECT_STREQ(get_stab(nullptr, (stab*)get_parr(sm->rows, 1), 2), "cell");
  reset_stab_mat(sm);
  // A reset empties the tables but leaves the rows in place, so the row can still be fetched.
  EXPECT_STREQ(get_stab(nullptr, (stab*)get_parr(sm->rows, 1), 2), "");
  rm_stab_mat(sm);

  iarr_pair* pair = (iarr_pair*)p_alloc(sizeof(iarr_pair));
  *pair = iarr_pair{2, 0, init_iarr(1), init_iarr(1)};
  rm_iarr_pair(pair);
  EXPECT_EQ(pair->ref_count, 1u);
  pair->owner = 5;
  rm_iarr_pair(pair);  // owned: nothing
  // While owner is non-zero, rm_iarr_pair does nothing. It has to go back to 0 before the last
  // reference can free the pair and its two arrays.
  pair->owner = 0;
  rm_iarr_pair(pair);
}

TEST_F(Containers, PoolResidentContainersGoWithThePool) {
  plmr* pool = init_plmr(256);
  iarr* a = init_iarr_plmr(10, pool);
  EXPECT_EQ(a->pool, pool);
  // Index 100 needs 101 elements, more than twice the capacity of 10, and the new buffer comes
  // from the same pool.
  set_iarr(a, 100, 3);  // the outgrown buffer is abandoned in the pool
  EXPECT_EQ(a->data[100], 3u);
  dstr* d = init_dstr_plmr(4, pool);
  set_dstr(d, "longer than four");
  EXPECT_STREQ(d->text, "longer than four");
  rm_dstr(d);  // nothing: the pool frees it
  rm_iarr(a);
  // A null pool falls back to an ordinary heap array, which its NULL pool field shows.
  EXPECT_EQ(init_iarr_plmr(3, nullptr)->pool, nullptr);
  rm_plmr(pool);
}

}  // namespace

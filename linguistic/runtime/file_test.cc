// In-memory files and handles: slots, open modes, growth, reads, writes,
// formatted writes, deferred removal and thread isolation.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <thread>

#include "p_file.h"
#include "runtime_fixture.h"

namespace {

using Files = Runtime;

// The instance table keeps the slot array under this reserved name, so index n of the result is
// the stream held in slot n.
vstream** slots() { return (vstream**)search_htab(p_instance(), "<instances>"); }

// The table has 64 slots. Three go to the standard handles, so 61 opens fill it and the next one
// must be refused in either mode.
TEST_F(Files, SixtyFifthHandleIsRefusedAndTheLowestSlotIsReused) {
  put_file("f", "x");
  vstream* opened[61];
  for (int i = 0; i < 61; i++) {  // slots 0 to 2 hold the standard handles
    opened[i] = p_fopen("f", "r");
    ASSERT_NE(opened[i], nullptr) << i;
  }
  EXPECT_EQ(p_fopen("f", "r"), nullptr);
  EXPECT_EQ(p_fopen("new", "w"), nullptr);
  EXPECT_EQ(p_fopen("new", "r"), nullptr) << "a refused create leaves no file behind";
  // opened[0] took slot 3, so opened[7] sits in slot 10.
  EXPECT_EQ(slots()[10], opened[7]);
  // Slot 43 is freed first and slot 10 second. The next open must take 10 because it is the
  // lowest, not because it was freed last.
  p_fclose(opened[40]);
  p_fclose(opened[7]);
  vstream* again = p_fopen("f", "r");
  EXPECT_EQ(slots()[10], again);
  // All handles share one vfile: 61 opens, less two closes, plus one reopen make 60.
  EXPECT_EQ(again->file->open_count, 60u);
}

TEST_F(Files, OpenModes) {
  EXPECT_EQ(p_fopen("never", "r"), nullptr);
  EXPECT_EQ(p_fopen("never", "rb"), nullptr);
  vstream* a = p_fopen("never", "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->file->size, 0u);
  EXPECT_EQ(a->file->capacity, 256u);
  p_fputs("abc", a);
  p_fclose(a);

  // Append starts the position at the present end, here 3, so the second write continues the text
  // instead of overwriting it.
  vstream* more = p_fopen("never", "ab");
  EXPECT_EQ(more->pos, 3u);
  p_fputs("de", more);
  p_fclose(more);
  EXPECT_EQ(file_text("never"), "abcde");

  vstream* r = p_fopen("never", "x");  // any other letter reads
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pos, 0u);
  p_fclose(r);

  // The slot table and jump buffers are not files.
  EXPECT_EQ(p_fopen("<instances>", "r"), nullptr);
  // Create and append must refuse these names too, since either would otherwise treat the block of
  // another kind as file content.
  EXPECT_EQ(p_fopen("<instances>", "w"), nullptr);
  EXPECT_EQ(p_fopen("<jmpbuf>", "a"), nullptr);
}

TEST_F(Files, WriteEmptiesAFileUnderAnotherHandle) {
  put_file("f", std::string(1000, 'z'));
  vstream* reader = p_fopen("f", "r");
  char buf[10];
  ASSERT_EQ(p_fread(buf, 1, 10, reader), 10u);
  // Both handles point to the same vfile, so opening with "w" cuts the content and the buffer
  // under the reader as well.
  vstream* writer = p_fopen("f", "w");
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(reader->file->size, 0u);
  EXPECT_EQ(reader->file->capacity, 256u);
  EXPECT_EQ(reader->pos, 10u);  // kept
  // Position 10 now lies beyond size 0. The read must compare the two before subtracting, and
  // answer with nothing and the end flag.
  EXPECT_EQ(p_fread(buf, 1, 1, reader), 0u);
  EXPECT_EQ(reader->eof, 1u);
  EXPECT_EQ(reader->file->open_count, 2u);
}

TEST_F(Files, RemoveWithOpenHandlesIsDeferredToTheLastClose) {
  put_file("f", "abc");
  vstream* h1 = p_fopen("f", "r");
  vstream* h2 = p_fopen("f", "r");
  // The name stays findable while open_count is above zero. Only the close that brings it to zero
  // takes the file away.
  EXPECT_EQ(p_remove("f"), 0);
  EXPECT_EQ(h1->file->remove_pending, 1u);
  vstream* h3 = p_fopen("f", "r");  // still there by name
  ASSERT_NE(h3, nullptr);
  // This close lowers the count from 3 to 2, so the pending removal must not happen yet.
  p_fclose(h3);
  char buf[4] = {};
  EXPECT_EQ(p_fread(buf, 1, 3, h1), 3u);
  EXPECT_STREQ(buf, "abc");
  p_fclose(h1);
  EXPECT_NE(p_fopen("f", "r"), nullptr);
  // The handle opened in the line above was not kept. It took slot 3, which h1 had just freed, and
  // it must be closed for h2 to be the last one.
  p_fclose(slots()[3]);
  p_fclose(h2);
  EXPECT_EQ(p_fopen("f", "r"), nullptr);

  put_file("g", "x");
  EXPECT_EQ(p_remove("g"), 0);  // no handle: at once
  EXPECT_EQ(p_fopen("g", "r"), nullptr);
  EXPECT_EQ(p_remove("g"), -201);
  EXPECT_EQ(p_remove("<instances>"), -201);
}

// The buffer keeps one byte beyond the content. 255 bytes still fit in 256, while 512 bytes need a
// 513th and so go to 1024. Only the end position matters, not how the writes were split: 300 and
// 212 give the same capacity as 512 at once.
TEST_F(Files, CapacityGrowsInStepsOf512AboveTheEnd) {
  struct {
    std::string writes;  // sizes of successive writes, comma separated
    uint32_t capacity;
  } cases[] = {{"255", 256}, {"256", 512}, {"300", 512}, {"511", 512}, {"512", 1024},
               {"300,212", 1024}, {"300,211", 512}, {"1500", 1536}};
  for (const auto& c : cases) {
    // Opening with "w" puts the capacity back to 256, so each case starts from the same buffer
    // although the name is reused.
    vstream* vs = p_fopen("grow", "w");
    size_t start = 0, comma;
    do {
      // For the last number comma is npos, so substr takes the rest of the string. The wrapped
      // start computed afterwards is not used, because the loop ends there.
      comma = c.writes.find(',', start);
      size_t n = std::stoul(c.writes.substr(start, comma - start));
      std::string bytes(n, 'b');
      ASSERT_EQ(p_fwrite(bytes.data(), 1, n, vs), n);
      start = comma + 1;
    } while (comma != std::string::npos);
    EXPECT_EQ(vs->file->capacity, c.capacity) << c.writes;
    p_fclose(vs);
  }
}

TEST_F(Files, ShortReadsAndTheEndFlag) {
  put_file("f", std::string(6, 'q'));
  vstream* vs = p_fopen("f", "r");
  uint32_t items[10];
  // Six bytes hold one whole item of four. The two left over are consumed as well, which is why
  // the position becomes 6 and not 4.
  EXPECT_EQ(p_fread(items, 4, 10, vs), 1u);
  EXPECT_EQ(vs->pos, 6u);
  // Reaching the end does not set the flag. It takes a further read that finds nothing.
  EXPECT_EQ(vs->eof, 0u);
  EXPECT_EQ(p_fread(items, 4, 10, vs), 0u);
  EXPECT_EQ(vs->eof, 1u);

  vstream* zero = p_fopen("f", "r");
  EXPECT_EQ(p_fread(items, 0, 10, zero), 0u);
  EXPECT_EQ(zero->pos, 0u);
}

TEST_F(Files, FgetsKeepsALastLineWithoutNewlineInTheBuffer) {
  put_file("f", "ab\ncd");
  vstream* vs = p_fopen("f", "r");
  char buf[100];
  EXPECT_EQ(p_fgets(buf, sizeof buf, vs), buf);
  EXPECT_STREQ(buf, "ab\n");
  EXPECT_EQ(vs->eof, 0u);
  // A null result does not mean an empty buffer. A caller that looks only at the result loses the
  // last line, so it has to look at the buffer too.
  EXPECT_EQ(p_fgets(buf, sizeof buf, vs), nullptr);
  EXPECT_STREQ(buf, "cd");
  EXPECT_EQ(vs->eof, 1u);

  // Pieces of n - 1 bytes, and n = 0 leaves the buffer alone.
  put_file("g", "abcdefg\n");
  vstream* g = p_fopen("g", "r");
  char small[4];
  EXPECT_EQ(p_fgets(small, 4, g), small);
  EXPECT_STREQ(small, "abc");
  strcpy(buf, "untouched");
  // The call also consumes nothing: the next piece is "def", straight after "abc".
  EXPECT_EQ(p_fgets(buf, 0, g), buf);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(p_fgets(small, 4, g), small);
  EXPECT_STREQ(small, "def");
  EXPECT_EQ(p_fgets(small, 4, g), small);
  EXPECT_STREQ(small, "g\n");
  EXPECT_EQ(p_fgets(small, 4, g), nullptr);
}

// Estimates reserved before a formatted write.
uint32_t estimate(const char* format, ...) {
  va_list args;
  va_start(args, format);
  uint32_t n = p_printf_len(format, args);
  va_end(args);
  return n;
}

// Each estimate includes one byte for the terminator. "%d items" is 64 for the number, 6 for the
// literal text and 1, together 71. Width and precision are added to the 1024 of a float, so
// "%5.2f" gives 5 + 1024 + 2 + 1 = 1032.
TEST_F(Files, PrintfLengthEstimates) {
  EXPECT_EQ(estimate("%d items", 5), 71u);
  EXPECT_EQ(estimate("%s", (const char*)nullptr), 21u);
  EXPECT_EQ(estimate(""), 1u);
  EXPECT_EQ(estimate("%s!", "abc"), 3u + 1 + 1 + 1);
  EXPECT_EQ(estimate("%5.2f", 1.0), 5u + 1024 + 2 + 1);
  EXPECT_EQ(estimate("% +d", 1), 1u + 1 + 64 + 1);
  EXPECT_EQ(estimate("%#x", 1), 2u + 64 + 1);
  EXPECT_EQ(estimate("%%"), 2u);
  EXPECT_EQ(estimate("%c%ld", 'a', 7L), 16u + 64 + 1);
  EXPECT_EQ(estimate("%y"), 1024u + 1 + 1);  // unknown: no argument, the letter counts
  EXPECT_EQ(estimate("%n", (int*)nullptr), 1u);
}

TEST_F(Files, FormattedWritesNeverPassTheBuffer) {
  vstream* vs = p_fopen("out", "w");
  EXPECT_EQ(p_fprintf(vs, "%d items", 12), 8);
  // The estimate of 71 bytes fits into the first 256, so no growth is due.
  EXPECT_EQ(vs->file->capacity, 256u);
  // Estimates that fall short: a huge float and a long string.
  int n = p_fprintf(vs, "%f", 1e300);
  // The value prints as 301 digits, a point and six decimals, 308 characters in all.
  EXPECT_GT(n, 300);
  std::string big(100000, 's');
  EXPECT_EQ(p_fprintf(vs, "%s", big.c_str()), 100000);
  EXPECT_EQ(vs->file->size, 8u + n + 100000);
  EXPECT_GT(vs->file->capacity, vs->file->size);
  // The terminator lies outside size but inside capacity, so the capacity must stay strictly above
  // the size.
  EXPECT_EQ(vs->file->data[vs->file->size], '\0');
  EXPECT_EQ(p_fprintf(nullptr, "x"), -202);
  p_fclose(vs);
  EXPECT_EQ(file_text("out").substr(0, 8), "12 items");

  EXPECT_EQ(p_printf("%s-%d", "std", 1), 5);
  EXPECT_EQ(std::string(p_stdout()->file->data, p_stdout()->file->size), "std-1");
}

TEST_F(Files, WritesAfterASeekPastTheEndZeroFillTheGap) {
  vstream* vs = p_fopen("f", "w");
  // Stale bytes in the buffer beyond the content.
  memset(vs->file->data, 'S', vs->file->capacity);
  p_fputs("ab", vs);
  vs->pos = 10;
  p_fputc('z', vs);
  // This position is also beyond the capacity of 256, so the gap has to be cleared after the
  // buffer has grown.
  vs->pos = 700;
  EXPECT_EQ(p_fprintf(vs, "%d", 7), 1);
  EXPECT_EQ(vs->file->size, 701u);
  std::string want = "ab" + std::string(8, '\0') + "z" + std::string(689, '\0') + "7";
  EXPECT_EQ(std::string(vs->file->data, vs->file->size), want);
}

TEST_F(Files, SingleBytesAndTexts) {
  vstream* vs = p_fopen("f", "w");
  EXPECT_EQ(p_fputc('A', vs), 'A');
  // The result is the argument as given, unlike the C library's fputc, which returns the byte
  // written.
  EXPECT_EQ(p_fputc(0x1FF, vs), 0x1FF);  // only the low byte is written
  EXPECT_EQ(p_fputs("bc", vs), 0);
  EXPECT_EQ(p_fwrite("de", 1, 2, vs), 2u);
  // The literal is split because b, c, d and e are hex digits and would be taken into the \xff
  // escape.
  EXPECT_EQ(std::string(vs->file->data, vs->file->size), "A\xff" "bcde");
  EXPECT_EQ(count_blanks_vstream(vs), 0u);
  p_fputs(" \t\n x\r", vs);
  vs->pos = 0;  // the whole content counts, wherever the handle is
  // Five white-space bytes were written and four count, so the set is narrower than that of
  // isspace.
  EXPECT_EQ(count_blanks_vstream(vs), 4u);
}

TEST_F(Files, CopyToAnotherFileReplacesItsContent) {
  put_file("src", "source bytes");
  put_file("dst", "old content that is longer");
  vstream* vs = p_fopen("src", "r");
  vs->pos = 3;
  vs->eof = 1;
  // The copy takes the whole content although the handle stands at 3. The position is put back
  // afterwards, but the end flag is cleared.
  EXPECT_EQ(copy_vstream_to_file(vs, "dst"), 0);
  EXPECT_EQ(file_text("dst"), "source bytes");
  EXPECT_EQ(vs->pos, 3u);
  EXPECT_EQ(vs->eof, 0u);
  EXPECT_EQ(copy_vstream_to_file(vs, "src"), 0);  // onto itself: unchanged
  EXPECT_EQ(file_text("src"), "source bytes");
  EXPECT_EQ(copy_vstream_to_file(vs, "<instances>"), -301);
  // After a refused target the handle is left at the start, not at its former position.
  EXPECT_EQ(vs->pos, 0u);
}

TEST_F(Files, FreeStandingFiles) {
  vfile* f = init_vfile(10);
  EXPECT_EQ(f->capacity, 256u);
  EXPECT_EQ(f->size, 0u);
  free_vfile(f);
  // 256 is a lower bound for the capacity; larger requests are taken exactly.
  f = init_vfile(1000);
  EXPECT_EQ(f->capacity, 1000u);
  vstream* vs = open_vstream_cur(f);
  ASSERT_NE(vs, nullptr);
  EXPECT_EQ(f->open_count, 1u);
  p_fclose(vs);
  // Closing the stream does not release a file made by init_vfile, so its maker still has to free
  // it.
  free_vfile(f);
  free_vfile(nullptr);
  EXPECT_EQ(p_fclose(nullptr), 0);
}

TEST_F(Files, TwoThreadsThatOpenOneNameGetTwoFiles) {
  vstream* mine = p_fopen("shared name", "w");
  p_fputs("main", mine);
  vfile* theirs = nullptr;
  std::string their_text;
  // The instance table belongs to the thread, so the name opened by the main thread is unknown
  // here. The text is copied out inside the thread, and after the join theirs is only compared as
  // an address.
  std::thread([&] {
    EXPECT_EQ(p_fopen("shared name", "r"), nullptr);
    vstream* vs = p_fopen("shared name", "w");
    p_fputs("other thread", vs);
    theirs = vs->file;
    their_text.assign(vs->file->data, vs->file->size);
  }).join();
  EXPECT_NE(theirs, mine->file);
  EXPECT_EQ(their_text, "other thread");
  EXPECT_EQ(std::string(mine->file->data, mine->file->size), "main");
}

}  // namespace

// The lexicon (its sizes, sampled keys and the exception automaton, empty
// and damaged files, both filter layouts) and the phrase dictionary (the
// four modes, single words, the span limit, byte offsets, its file form).
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "classifier.h"
#include "fs_frame.h"
#include "report_capture.h"
#include "runtime_fixture.h"

namespace {

// Fixture for lexicons and phrase dictionaries. Its helpers write the entry text to a file,
// because the builders read by name and open that file several times.
class Lexicons : public Runtime {
 protected:
  void SetUp() override {
    Runtime::SetUp();
    // The switch is global, so it is turned off for each test and put back to 1 in TearDown for
    // whatever runs next.
    classifier_build_progress = 0;
  }
  void TearDown() override {
    classifier_build_progress = 1;
    Runtime::TearDown();
  }
  static lexicon* num_lexicon(const std::string& entries) {
    put_file("entries", entries);
    return build_lexicon("entries", nullptr);
  }
  // For tests that care only about the number; the source reported through out is dropped.
  static uint32_t lookup(const lexicon* lex, const char* key) {
    uint32_t out;
    return lookup_lexicon(key, &out, lex);
  }
  // Writes and reads the bare record, without a file head or a cookie. The caller owns the copy
  // and frees it in addition to the original.
  static lexicon* round_trip(const lexicon* lex) {
    vstream* vs = p_fopen("lex.bin", "wb");
    write_lexicon(vs, lex);
    p_fclose(vs);
    vs = p_fopen("lex.bin", "rb");
    lexicon* back = read_lexicon(vs);
    p_fclose(vs);
    return back;
  }
  // The word pairs of the matches of seq.
  static std::vector<std::pair<uint32_t, uint32_t>> spans(const hash_match* hm, const std::string& seq, uint32_t mode,
                                                           uint32_t single = 1, std::vector<uint32_t>* chars = nullptr) {
    iarr* w = init_iarr(4);
    iarr* c = init_iarr(4);
    iarr* v = init_iarr(4);
    std::string s = seq;
    // Returns the number of matches, and each match puts a first and a last position into the
    // arrays. This is why the loop reads entries 2k and 2k + 1.
    uint32_t n = match_phrases_hm(w, c, v, s.data(), 0, hm, mode, single);
    EXPECT_EQ(s, seq);  // the sequence is put back
    std::vector<std::pair<uint32_t, uint32_t>> r;
    for (uint32_t k = 0; k < n; k++) {
      r.emplace_back(w->data[2 * k], w->data[2 * k + 1]);
      if (chars) {
        chars->push_back(c->data[2 * k]);
        chars->push_back(c->data[2 * k + 1]);
      }
    }
    rm_iarr(w);
    rm_iarr(c);
    rm_iarr(v);
    return r;
  }
  static hash_match* phrases(const std::string& entries) {
    put_file("phrases", entries);
    return build_hash_match("phrases", nullptr);
  }
  using spans_t = std::vector<std::pair<uint32_t, uint32_t>>;
};

TEST_F(Lexicons, OneLineSizes) {
  lexicon* lex = num_lexicon("a,7\n");
  ASSERT_NE(lex, nullptr);
  EXPECT_EQ(lex->entry_count, 1u);
  // Sizes for a single entry: 4 filter bits per entry, (1 + 10) * 1.5 = 16.5 cut down to 16 slots,
  // and 3 bits for the number 7.
  EXPECT_EQ(lex->filter_bits, 4u);
  EXPECT_EQ(lex->slot_count, 16u);
  EXPECT_EQ(lex->value_width, 3u);
  EXPECT_EQ(lex->sampled, 1u);
  EXPECT_EQ(lex->exception_count, 0u);
  uint32_t out = 0;
  EXPECT_EQ(lookup_lexicon("a", &out, lex), 7u);
  // P_NONE here says that the table answered and not the automaton.
  EXPECT_EQ(out, P_NONE);
  // The key "a" sets only filter bit 2. For "b" the first hash is 27 * 3 + 98 = 179, and for the
  // empty key it is 27; both give bit 3 of 4, which is clear, so no slot is probed.
  EXPECT_EQ(lookup(lex, "b"), P_NONE);
  EXPECT_EQ(lookup(lex, ""), P_NONE);
  lexicon* back = round_trip(lex);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(lookup(back, "a"), 7u);
  rm_lexicon(back, 0);
  rm_lexicon(lex, 0);
}

TEST_F(Lexicons, EntryLines) {
  // Commas in keys, lines without comma, duplicates, no last line end.
  lexicon* lex = num_lexicon("x\\cy,3\nbare\ndup,5\ndup,5\n\n-2 is,12\nlast,9");
  // The empty line is not an entry, but the repeated one is counted, which makes six.
  EXPECT_EQ(lex->entry_count, 6u);
  EXPECT_EQ(lookup(lex, "x,y"), 3u);
  // An entry without a comma is present with the number 0, unlike an absent key, which gives
  // P_NONE.
  EXPECT_EQ(lookup(lex, "bare"), 0u);
  EXPECT_EQ(lookup(lex, "dup"), 5u);
  EXPECT_EQ(lookup(lex, "-2 is"), 12u);
  EXPECT_EQ(lookup(lex, "last"), 9u);
  // The second dup line has the same number as the first, so the check pass finds nothing to
  // correct.
  EXPECT_EQ(lex->exception_count, 0u);
  rm_lexicon(lex, 0);
  // A key of 5000 bytes.
  std::string big(5000, 'k');
  // The long key is stored as 1670 samples and an end mark: indexes 0 to 5, then 8 to 4997 in
  // steps of three. The one-byte key shares its first sample but ends earlier.
  lex = num_lexicon(big + ",4\nk,1\n");
  EXPECT_EQ(lookup(lex, big.c_str()), 4u);
  EXPECT_EQ(lookup(lex, "k"), 1u);
  rm_lexicon(lex, 0);
}

TEST_F(Lexicons, SampledKeysGetExceptions) {
  // Indexes 6 and 7 are not sampled: these keys share one sampled form.
  lexicon* lex = num_lexicon("abcdefXYz,1\nabcdefQRz,2\nabcdefXRz,3\n");
  // The slot comes from the whole key, so a probe may meet its own entry or a lookalike first.
  // Either way the number has to be that of the line.
  EXPECT_EQ(lookup(lex, "abcdefXYz"), 1u);
  EXPECT_EQ(lookup(lex, "abcdefQRz"), 2u);
  EXPECT_EQ(lookup(lex, "abcdefXRz"), 3u);
  lexicon* back = round_trip(lex);
  ASSERT_NE(back, nullptr);
  // The copy must bring the automaton along, or a key that depends on it would get another key's
  // number.
  EXPECT_EQ(lookup(back, "abcdefQRz"), 2u);
  EXPECT_EQ(lookup(back, "abcdefXRz"), 3u);
  rm_lexicon(back, 0);
  rm_lexicon(lex, 0);
  // Many keys of one sampled form: the probe paths cross, and the check pass
  // repairs every wrong answer.
  std::string many;
  std::vector<std::string> keys;
  // Makes 26 * 8 = 208 keys that differ only at indexes 6 and 7.
  for (char a = 'a'; a <= 'z'; a++)
    for (char b = 'a'; b <= 'h'; b++) keys.push_back(std::string("abcdef") + a + b + "z");
  for (size_t i = 0; i < keys.size(); i++) many += keys[i] + "," + std::to_string(i + 1) + "\n";
  lex = num_lexicon(many);
  EXPECT_GT(lex->exception_count, 0u);
  for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(lookup(lex, keys[i].c_str()), i + 1) << keys[i];
  rm_lexicon(lex, 0);
  // The same key twice, the later with another number: the later one wins.
  lex = num_lexicon("w,1\nw,2\n");
  // The table keeps the first line's 1. The second line fails the check and goes into the
  // automaton as 2 + 1 = 3, which the lookup turns back into 2.
  EXPECT_EQ(lex->exception_count, 1u);
  uint32_t out = 9;
  EXPECT_EQ(lookup_lexicon("w", &out, lex), 2u);
  // Zero shows that the automaton gave the answer.
  EXPECT_EQ(out, 0u);
  rm_lexicon(lex, 0);
}

TEST_F(Lexicons, EmptyAndDamaged) {
  lexicon* lex = num_lexicon("");
  ASSERT_NE(lex, nullptr);
  EXPECT_EQ(lex->entry_count, 0u);
  EXPECT_EQ(lookup(lex, "a"), P_NONE);
  // Any non-null pointer value serves as a marker here. It is only compared, to show that
  // isin_lexicon returns before it sets its output.
  const bitarr* untouched = (const bitarr*)&lex;
  EXPECT_EQ(isin_lexicon(&untouched, "a", lex), P_NONE);
  EXPECT_EQ(untouched, (const bitarr*)&lex);
  rm_lexicon(lex, 0);

  ReportCapture capture;
  EXPECT_EQ(build_lexicon("missing", nullptr), nullptr);
  EXPECT_EQ(capture.last(), "Unable to open missing.\n");
  lex = num_lexicon("one,1\ntwo,2\n");
  vstream* vs = p_fopen("lex.bin", "wb");
  write_lexicon(vs, lex);
  p_fclose(vs);
  std::string bytes = file_text("lex.bin");
  for (uint32_t version : {0u, 3u}) {
    std::string b = bytes;
    // Byte 4 is the low byte of the version, the second little-endian word of the record.
    b[4] = (char)version;
    put_file("bad.bin", b);
    vs = p_fopen("bad.bin", "rb");
    EXPECT_EQ(read_lexicon(vs), nullptr);
    p_fclose(vs);
    EXPECT_EQ(capture.last(), "Incorrect file type.");
  }
  // A shortened record may be refused or read, and neither may break what follows: a lexicon that
  // comes back must stand a lookup, and rm_lexicon takes the null of a refused one.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    put_file("cut.bin", bytes.substr(0, cut));
    vs = p_fopen("cut.bin", "rb");
    lexicon* l = read_lexicon(vs);
    p_fclose(vs);
    if (l) lookup(l, "one");
    rm_lexicon(l, 0);
  }
  // Version 1 keeps the filter as filter_bits div 4 bytes of words.
  std::string v1 = bytes.substr(0, 20);
  v1[4] = 1;
  // Two entries make 8 filter bits, which fit in the first word. Version 1 stores 8 / 4 = 2 bytes
  // of it.
  uint32_t words[1] = {lex->filter[0]};
  v1.append((const char*)words, lex->filter_bits / 4);
  // Continues behind the version 2 filter, which is 2 bytes long here, so the rest starts at byte
  // 22.
  v1 += bytes.substr(20 + 2 * ((lex->filter_bits + 15) / 16));
  put_file("v1.bin", v1);
  vs = p_fopen("v1.bin", "rb");
  lexicon* old = read_lexicon(vs);
  p_fclose(vs);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(lookup(old, "two"), 2u);
  rm_lexicon(old, 0);
  rm_lexicon(lex, 0);
}

// The slot array is stored up to its last filled slot; a lexicon whose
// last slots are empty reads back and finds every key.
TEST_F(Lexicons, TrailingEmptySlotsReadBack) {
  // Three entries give (3 + 10) * 1.5 = 19.5, cut down to 19 slots.
  lexicon* lex = num_lexicon("ab/c,1\nab/cd,2\nq/cd,3\n");
  ASSERT_NE(lex, nullptr);
  EXPECT_LT(8ull * lex->slots->byte_count + 32, (uint64_t)lex->slot_count * lex->slot_width);
  lexicon* back = round_trip(lex);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(lookup(back, "ab/c"), 1u);
  EXPECT_EQ(lookup(back, "ab/cd"), 2u);
  EXPECT_EQ(lookup(back, "q/cd"), 3u);
  EXPECT_EQ(lookup(back, "q/c"), P_NONE);
  rm_lexicon(back, 0);
  rm_lexicon(lex, 0);
}

TEST_F(Lexicons, NumberClassifierOverWords) {
  // The test depends on a word list of the system and is skipped where that is absent.
  std::ifstream in("/usr/share/dict/american-english");
  if (!in) GTEST_SKIP() << "the American English word list is not installed";
  std::string line, entries;
  std::vector<std::string> keys;
  for (int n = 1; n <= 20000 && std::getline(in, line); n++) {
    std::string k;
    // A comma would end the key, so it is written in its escaped form; the lookups below use the
    // plain word.
    for (char ch : line) k += ch == ',' ? std::string("\\c") : std::string(1, ch);
    entries += k + "," + std::to_string(n) + "\n";
    keys.push_back(line);
  }
  lexicon* lex = num_lexicon(entries);
  // Keys that repeat (case-folded lists hold none, but the sampled forms do).
  std::map<std::string, uint32_t> first;
  for (size_t i = 0; i < keys.size(); i++) first.emplace(keys[i], (uint32_t)i + 1);
  for (size_t i = 0; i < keys.size(); i++) ASSERT_EQ(lookup(lex, keys[i].c_str()), first[keys[i]]) << keys[i];
  // Words of six to eight bytes that begin with the same six share a sampled form, so a long list
  // is expected to need exceptions.
  EXPECT_GT(lex->exception_count, 0u);
  rm_lexicon(lex, 0);
}

TEST_F(Lexicons, PhraseModes) {
  hash_match* hm = phrases("new,1\nnew/york,2\nnew/york/city,3\n");
  ASSERT_NE(hm, nullptr);
  EXPECT_EQ(hm->max_words, 3u);
  // Spans are pairs of word indexes, both inclusive. Mode 0 reports every phrase found, mode 1
  // here only the longest and mode 2 only the shortest.
  EXPECT_EQ(spans(hm, "new/york/city", 0), (spans_t{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(spans(hm, "new/york/city", 1), (spans_t{{0, 2}}));
  EXPECT_EQ(spans(hm, "new/york/city", 2), (spans_t{{0, 0}}));
  // With single set to 0, matches of one word are dropped.
  EXPECT_EQ(spans(hm, "new/york/city", 0, 0), (spans_t{{0, 1}, {0, 2}}));
  // A mode outside the four gives no matches.
  EXPECT_EQ(spans(hm, "new/york/city", 7), spans_t{});
  EXPECT_EQ(spans(hm, "new", 0), (spans_t{{0, 0}}));
  std::vector<uint32_t> chars;
  spans(hm, "a/new/york/b", 0, 1, &chars);
  // Offsets count bytes and include the last one: "new" is 2 to 4, and "new/york" runs on to 9.
  EXPECT_EQ(chars, (std::vector<uint32_t>{2, 4, 2, 9}));
  chars.clear();
  spans(hm, "x/new/york", 0, 1, &chars);
  // The same phrase at the end of the sequence reports 10, the length of the sequence, as its end.
  EXPECT_EQ(chars, (std::vector<uint32_t>{2, 4, 2, 10}));
  // Round trip.
  vstream* vs = p_fopen("hm.bin", "wb");
  write_hash_match(vs, hm);
  p_fclose(vs);
  vs = p_fopen("hm.bin", "rb");
  hash_match* back = read_hash_match(vs);
  p_fclose(vs);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(spans(back, "new/york/city", 0), (spans_t{{0, 0}, {0, 1}, {0, 2}}));
  rm_hash_match(back, 0);
  rm_hash_match(hm, 0);

  hm = phrases("a/b,1\nb/c,2\n");
  // The two phrases share the word b. Modes 1 and 2 keep both overlapping matches, while mode 3
  // keeps only the first.
  EXPECT_EQ(spans(hm, "a/b/c", 1), (spans_t{{0, 1}, {1, 2}}));
  EXPECT_EQ(spans(hm, "a/b/c", 3), (spans_t{{0, 1}}));
  EXPECT_EQ(spans(hm, "a/b/c", 2), (spans_t{{0, 1}, {1, 2}}));
  rm_hash_match(hm, 0);
}

TEST_F(Lexicons, PhraseLimitsAndFailures) {
  // max_words 1 allows spans of up to two words beyond the first (e - s < 3).
  hash_match* hm = phrases("p,1\np/q/r,2\n");
  EXPECT_EQ(hm->max_words, 3u);
  hm->max_words = 1;
  // The phrase p/q/r spans a distance of 2, which is still within the limit.
  EXPECT_EQ(spans(hm, "p/q/r", 0), (spans_t{{0, 0}, {0, 2}}));
  hm->max_words = 0;
  // With 0 the same phrase is out of reach, and only the single word is left.
  EXPECT_EQ(spans(hm, "p/q/r", 0), (spans_t{{0, 0}}));
  rm_hash_match(hm, 0);

  ReportCapture capture;
  std::string s = "a/b";
  iarr* w = init_iarr(4);
  // One array stands in for all three outputs; with no dictionary the call reports the failed
  // condition and returns 0 matches.
  EXPECT_EQ(match_phrases_hm(w, w, w, s.data(), 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(capture.last(), "Condition failed: hash_match != NULL");
  EXPECT_EQ(capture.last_kind(), 1u);
  rm_iarr(w);
  EXPECT_EQ(build_hash_match("missing", nullptr), nullptr);
  EXPECT_EQ(capture.last(), "missing: cannot open file\n");
  // Filter lengths beyond the stream.
  hm = phrases("a/b,1\n");
  vstream* vs = p_fopen("hm.bin", "wb");
  write_hash_match(vs, hm);
  p_fclose(vs);
  // Has to be read before the dictionary is freed; the offset below is computed from it.
  size_t filter_bytes = hm->first_bytes;
  rm_hash_match(hm, 0);
  std::string bytes = file_text("hm.bin");
  std::string bad = bytes;
  // Counts back from the end of the record: a last word of 4 bytes, and before it three filters,
  // each with 8 bytes ahead of its data. The offset is the start of the first one.
  size_t at = bytes.size() - 4 - 3 * (8 + filter_bytes);
  uint32_t huge = 0x7FFFFFFF;
  // Replaces the second word of that filter with a length far beyond the file, which the reader
  // has to refuse.
  memcpy(&bad[at + 4], &huge, 4);
  put_file("bad.bin", bad);
  vs = p_fopen("bad.bin", "rb");
  EXPECT_EQ(read_hash_match(vs), nullptr);
  p_fclose(vs);
  // Starts again from the intact bytes, so the version is the only difference.
  bad = bytes;
  bad[4] = 5;
  put_file("bad.bin", bad);
  vs = p_fopen("bad.bin", "rb");
  EXPECT_EQ(read_hash_match(vs), nullptr);
  p_fclose(vs);
  EXPECT_EQ(capture.last(), "Unknown version (5)\n");
}

}  // namespace

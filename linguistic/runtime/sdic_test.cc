// String dictionaries and u32 maps: bucket counts, the three key kinds,
// renumbering, value strings, word lists, clearing and the number limit.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "report_capture.h"
#include "runtime_fixture.h"
#include "sdic.h"

namespace {

using Sdic = Runtime;

TEST_F(Sdic, BucketCountIsTheFirstListPrimeAboveTheRequest) {
  struct {
    uint32_t n;
    uint32_t buckets;
  } cases[] = {{0, 11}, {10, 11}, {11, 19}, {14057, 21089}, {13845162, 13845163}, {20000000, 13845163}};
  for (const auto& c : cases) {
    sdic* d = init_sdic(c.n, 0);
    EXPECT_EQ(d->bucket_count, c.buckets) << c.n;
    rm_sdic(d);
  }
  imap* m = init_imap(11);
  EXPECT_EQ(m->bucket_count, 19u);
  rm_imap(m);
}

TEST_F(Sdic, KeyKindsNeverMeet) {
  sdic* d = init_sdic(100, 0);
  EXPECT_EQ(add_sdic(d, "", 4), 1u);
  EXPECT_EQ(find_sdic("", d), P_NONE);  // the empty text is never found
  EXPECT_EQ(find_sdic(nullptr, d), P_NONE);
  EXPECT_EQ(find_sdic_n("", 1, d), 4u);  // but its one stored byte is

  add_sdic_n(d, "abc", 3, 7);
  EXPECT_EQ(find_sdic("abc", d), P_NONE);  // lengths 4 and 3
  EXPECT_EQ(find_sdic_n("abc", 3, d), 7u);
  add_sdic(d, "abc", 9);
  EXPECT_EQ(find_sdic("abc", d), 9u);
  EXPECT_EQ(find_sdic_n("abc", 3, d), 7u);

  add_sdic_key(d, 5, "abc", 11);
  add_sdic_key(d, 6, "abc", 12);
  EXPECT_EQ(find_sdic_key(5, "abc", d), 11u);
  EXPECT_EQ(find_sdic_key(6, "abc", d), 12u);
  EXPECT_EQ(find_sdic_key(7, "abc", d), P_NONE);
  EXPECT_EQ(find_sdic_key(5, "", d), P_NONE);
  EXPECT_EQ(find_sdic("abc", d), 9u);
  EXPECT_EQ(d->count, 5u);
  rm_sdic(d);
}

TEST_F(Sdic, ReAddingRenumbersWithoutCounting) {
  sdic* d = init_sdic(10, 0);
  EXPECT_EQ(add_sdic(d, "cat", 1), 1u);
  EXPECT_EQ(add_sdic(d, "dog", 2), 2u);
  EXPECT_EQ(add_sdic(d, "cat", 30), 2u);
  EXPECT_EQ(find_sdic("cat", d), 30u);
  EXPECT_EQ(set_sdic_num(d, "dog", 40), 1u);
  EXPECT_EQ(set_sdic_num(d, "eel", 50), 1u);
  EXPECT_EQ(find_sdic("dog", d), 40u);
  EXPECT_EQ(find_sdic("eel", d), P_NONE);
  EXPECT_EQ(remove_sdic(d, "cat"), 1u);
  EXPECT_EQ(remove_sdic(d, "cat"), 1u);
  EXPECT_EQ(find_sdic("cat", d), P_NONE);
  EXPECT_EQ(find_sdic("dog", d), 40u);
  rm_sdic(d);
}

TEST_F(Sdic, HashesPlaceKeysInTheirBuckets) {
  // "ab" in 11 buckets: h = 97 mod 11 = 9, then (98 + 9 x 128) mod 11 = 7.
  sdic* d = init_sdic(0, 0);
  add_sdic(d, "ab", 1);
  EXPECT_NE(d->buckets[7], nullptr);
  EXPECT_EQ(d->bucket_list[0], 7u);
  EXPECT_EQ(d->bucket_list[1], P_SEQ_END);
  rm_sdic(d);

  // imap: (k x 62342347 mod 2^32) mod 11 gives 9 for 1000 and 3 for 3.
  imap* m = init_imap(0);
  set_imap(m, 1000, 5);
  set_imap(m, 3, 6);
  EXPECT_NE(m->buckets[9], nullptr);
  EXPECT_NE(m->buckets[3], nullptr);
  EXPECT_EQ(m->bucket_list[0], 9u);
  EXPECT_EQ(m->bucket_list[1], 3u);
  rm_imap(m);
}

TEST_F(Sdic, BucketListDoublesBeforeItOverflows) {
  // 'a' to 'k' fall in the 11 different buckets of an 11-bucket dictionary.
  sdic* d = init_sdic(0, 0);
  char key[2] = "a";
  for (int i = 0; i < 10; i++, key[0]++) add_sdic(d, key, (uint32_t)i);
  EXPECT_EQ(d->list_capacity, 11u);
  add_sdic(d, key, 10);
  EXPECT_EQ(d->list_capacity, 22u);
  EXPECT_EQ(d->list_used, 11u);
  EXPECT_EQ(d->bucket_list[11], P_SEQ_END);
  key[0] = 'a';
  for (int i = 0; i < 11; i++, key[0]++) EXPECT_EQ(find_sdic(key, d), (uint32_t)i);
  rm_sdic(d);
}

// Spread over more buckets, keyed and byte-string entries are all found
// with their numbers, renumbering still finds the entry, and a smaller
// count changes nothing.
TEST_F(Sdic, RehashKeepsEveryEntry) {
  for (uint32_t pair_keys : {1u, 0u}) {
    sdic* d = init_sdic(11, 0);
    for (uint32_t i = 0; i < 500; i++) {
      std::string name = i % 2 ? "STRING" : "TYPE";
      if (pair_keys) add_sdic_key(d, i / 2, name.c_str(), i);
      else add_sdic_n(d, &i, 4, i);
    }
    uint32_t buckets = d->bucket_count;
    rehash_sdic(d, 5, pair_keys);
    EXPECT_EQ(d->bucket_count, buckets);
    rehash_sdic(d, sdic_prime_above(2000), pair_keys);
    EXPECT_EQ(d->bucket_count, 2777u);
    EXPECT_EQ(d->count, 500u);
    for (uint32_t i = 0; i < 500; i++) {
      std::string name = i % 2 ? "STRING" : "TYPE";
      EXPECT_EQ(pair_keys ? find_sdic_key(i / 2, name.c_str(), d) : find_sdic_n(&i, 4, d), i);
    }
    uint32_t seven = 7;
    if (pair_keys) add_sdic_key(d, 3, "STRING", 9000);
    else add_sdic_n(d, &seven, 4, 9000);
    EXPECT_EQ(d->count, 500u);
    EXPECT_EQ(pair_keys ? find_sdic_key(3, "STRING", d) : find_sdic_n(&seven, 4, d), 9000u);
    clear_sdic(d);
    EXPECT_EQ(pair_keys ? find_sdic_key(3, "STRING", d) : find_sdic_n(&seven, 4, d), P_NONE);
    rm_sdic(d);
  }
}

TEST_F(Sdic, ValueStrings) {
  sdic* d = init_sdic(0, 1);
  dstr* out = init_dstr(10);
  EXPECT_EQ(set_sdic_str(d, "a", "xyz"), 1u);
  EXPECT_EQ(set_sdic_str(d, "b", "q"), 2u);
  EXPECT_EQ(find_sdic("a", d), 0u);
  EXPECT_EQ(find_sdic("b", d), 4u);
  // A shorter value is written over the old one.
  set_sdic_str(d, "a", "uv");
  EXPECT_EQ(get_sdic_str(out, "a", d), 0u);
  EXPECT_STREQ(out->text, "uv");
  // A longer one goes to the end of the store and takes the key's number there.
  EXPECT_EQ(set_sdic_str(d, "b", "longer"), 2u);
  EXPECT_EQ(get_sdic_str(out, "b", d), 6u);
  EXPECT_STREQ(out->text, "longer");
  EXPECT_EQ(d->values_use, 13u);
  EXPECT_EQ(get_sdic_str(out, "c", d), P_NONE);
  EXPECT_STREQ(out->text, "");

  // The store (32 x 11 bytes and a terminator) grows to at least 1.3 times.
  std::string big(400, 'v');
  set_sdic_str(d, "c", big.c_str());
  EXPECT_EQ(d->values->capacity, (uint64_t)(1.3 * 353));
  EXPECT_EQ(get_sdic_str(out, "c", d), 13u);
  EXPECT_EQ(std::string(out->text), big);
  rm_dstr(out);
  rm_sdic(d);
}

TEST_F(Sdic, TableOfStringsByNumber) {
  sdic* d = init_sdic(10, 0);
  EXPECT_EQ(find_sdic_ordered("x", d), P_NONE);  // no table
  add_sdic_table(d);
  add_sdic(d, "x", 0);
  add_sdic(d, "y", 1);
  add_sdic(d, "x", 5);  // renumbering lists nothing
  add_sdic_key(d, 1, "z", 2);
  add_sdic_n(d, "w", 1, 3);
  EXPECT_EQ(find_sdic_ordered("x", d), 0u);
  EXPECT_EQ(find_sdic_ordered("y", d), 1u);
  EXPECT_EQ(find_sdic_ordered("z", d), P_NONE);
  EXPECT_EQ(find_sdic_ordered("", d), P_NONE);
  EXPECT_EQ(d->strings_use, 4u);
  EXPECT_EQ(memcmp(d->strings->text, "x\0y\0", 4), 0);
  EXPECT_EQ(d->offsets->data[1], 2u);
  rm_sdic(d);
}

TEST_F(Sdic, ClearKeepsBucketsAndForgetsKeys) {
  sdic* d = init_sdic(10, 1);
  add_sdic_table(d);
  add_sdic(d, "one", 1);
  set_sdic_str(d, "two", "2");
  remove_sdic(d, "one");
  clear_sdic(d);
  EXPECT_EQ(d->count, 0u);
  EXPECT_EQ(d->values_use, 0u);
  EXPECT_EQ(d->strings_use, 0u);
  EXPECT_EQ(d->list_used, 0u);
  EXPECT_EQ(d->bucket_count, 11u);
  EXPECT_EQ(find_sdic("one", d), P_NONE);
  EXPECT_EQ(find_sdic("two", d), P_NONE);
  EXPECT_EQ(add_sdic(d, "two", 8), 1u);
  EXPECT_EQ(find_sdic("two", d), 8u);
  EXPECT_EQ(find_sdic_ordered("two", d), 0u);
  rm_sdic(d);

  imap* m = init_imap(10);
  EXPECT_EQ(set_imap(m, 4, 1), 1u);
  EXPECT_EQ(set_imap(m, 4, 2), 1u);
  EXPECT_EQ(set_imap(m, 5, 3), 2u);
  EXPECT_EQ(find_imap(4, m), 2u);
  clear_imap(m);
  EXPECT_EQ(find_imap(4, m), P_NONE);
  EXPECT_EQ(set_imap(m, 5, 9), 1u);
  EXPECT_EQ(find_imap(5, m), 9u);
  rm_imap(m);
}

TEST_F(Sdic, WordLists) {
  // CR LF ends, an empty line, a word twice and a last line without an end.
  put_file("words.txt", "apple\r\nbanana\n\napple\ncherry");
  sdic* d = read_sdic_words("words.txt");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->bucket_count, 21089u);
  EXPECT_EQ(d->count, 4u);  // apple, banana, the empty key, cherry
  for (const char* w : {"apple", "banana", "cherry"}) EXPECT_EQ(find_sdic(w, d), 1u) << w;
  EXPECT_EQ(find_sdic("apple\r", d), P_NONE);
  EXPECT_EQ(find_sdic_n("", 1, d), 1u);

  put_file("more.txt", "date\napple\n");
  add_sdic_words(d, "more.txt");
  EXPECT_EQ(d->count, 5u);
  EXPECT_EQ(find_sdic("date", d), 1u);

  ReportCapture reports;
  add_sdic_words(d, "missing.txt");
  EXPECT_EQ(reports.last(), "Unable to open missing.txt.");
  EXPECT_EQ(d->count, 5u);
  EXPECT_EQ(read_sdic_words("missing.txt"), nullptr);
  EXPECT_EQ(reports.count(), 2u);
  rm_sdic(d);
}

TEST_F(Sdic, NumbersOfTheNoneMarkAreTooBig) {
  {
    ReportCapture reports;
    sdic* d = init_sdic(10, 0);
    imap* m = init_imap(10);
    add_sdic(d, "a", 100000000);
    add_sdic_key(d, 1, "a", 100000001);
    add_sdic_n(d, "ab", 2, 4000000000u);
    add_sdic(d, "b", 99999999);  // the largest number that fits
    set_sdic_num(d, "b", 100000000);
    set_imap(m, 1, 100000000);
    ASSERT_EQ(reports.count(), 5u);
    for (const auto& r : reports.reports()) {
      EXPECT_EQ(r.first, (uint32_t)P_ERROR);
      EXPECT_EQ(r.second, "number is too big");
    }
    // A callback that returns lets the numbers be stored.
    EXPECT_EQ(find_sdic("a", d), 100000000u);
    EXPECT_EQ(find_sdic_key(1, "a", d), 100000001u);
    EXPECT_EQ(find_sdic_n("ab", 2, d), 4000000000u);
    EXPECT_EQ(find_sdic("b", d), 100000000u);
    EXPECT_EQ(find_imap(1, m), 100000000u);
    rm_imap(m);
    rm_sdic(d);
  }
  // The default callback ends the protected call.
  static sdic* d;
  d = init_sdic(10, 0);
  EXPECT_EQ(p_protected_call([](void*) { return (int)add_sdic(d, "a", 100000000); }, nullptr), P_CAUGHT);
  rm_sdic(d);
}

}  // namespace

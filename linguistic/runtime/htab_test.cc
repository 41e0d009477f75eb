// The string-keyed hash table: growth through the primes, shadowing keys,
// the signed-byte hash and iteration.
#include "htab.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>

TEST(Htab, GrowsOnThe36thInsert) {
  htab* t = init_htab();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, 53u);
  EXPECT_EQ(t->grow_limit, 35u);
  EXPECT_EQ(t->prime_index, 0u);
  for (int i = 0; i < 35; i++) ASSERT_TRUE(insert_htab(t, std::to_string(i).c_str(), (void*)(intptr_t)(i + 1)));
  EXPECT_EQ(t->size, 53u);
  ASSERT_TRUE(insert_htab(t, "35", (void*)36));
  EXPECT_EQ(t->size, 97u);
  EXPECT_EQ(t->grow_limit, 64u);
  EXPECT_EQ(t->count, 36u);
  for (int i = 0; i < 36; i++) EXPECT_EQ(search_htab(t, std::to_string(i).c_str()), (void*)(intptr_t)(i + 1)) << i;
  rm_htab(t);
}

TEST(Htab, StopsGrowingAtTheLastPrime) {
  htab* t = init_htab();
  EXPECT_EQ(prime_htab(HTAB_PRIME_COUNT - 1), 1610612741u);
  t->prime_index = HTAB_PRIME_COUNT - 1;  // as if it had reached 1610612741 buckets
  EXPECT_EQ(grow_htab(t), 0);
  EXPECT_EQ(t->size, 53u);  // kept as it was
  // Further entries still go in, in longer chains.
  for (int i = 0; i < 100; i++) ASSERT_TRUE(insert_htab(t, std::to_string(i).c_str(), nullptr));
  EXPECT_EQ(t->count, 100u);
  EXPECT_EQ(t->size, 53u);
  rm_htab(t);
}

TEST(Htab, SecondInsertShadowsUntilRemoved) {
  htab* t = init_htab();
  int first = 1, second = 2;
  insert_htab(t, "key", &first);
  insert_htab(t, "key", &second);
  EXPECT_EQ(t->count, 2u);
  EXPECT_EQ(search_htab(t, "key"), &second);
  EXPECT_EQ(remove_htab(t, "key"), &second);
  EXPECT_EQ(search_htab(t, "key"), &first);
  EXPECT_EQ(remove_htab(t, "key"), &first);
  EXPECT_EQ(search_htab(t, "key"), nullptr);
  EXPECT_EQ(remove_htab(t, "key"), nullptr);
  EXPECT_EQ(t->count, 0u);
  rm_htab(t);
}

TEST(Htab, TheTableKeepsItsOwnCopyOfKeys) {
  htab* t = init_htab();
  char key[] = "name";
  insert_htab(t, key, (void*)1);
  key[0] = 'g';
  EXPECT_EQ(search_htab(t, "name"), (void*)1);
  EXPECT_EQ(search_htab(t, "game"), nullptr);
  rm_htab(t);
}

// Bytes 128 to 255 count as -128 to -1 in the hash; the buckets below
// follow from h = h x 33 + c and the mixing, modulo 53.
TEST(Htab, HighBytesHashAsNegativeValues) {
  struct {
    const char* key;
    uint32_t hash;
  } cases[] = {
      {"", 5381u},
      {"a", 5381u * 33 + 97},
      {"\x80", 5381u * 33 - 128},
      {"\xff", 5381u * 33 - 1},
      {"a\xe9", (5381u * 33 + 97) * 33 - 23},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_str_htab(c.key), c.hash) << c.key;

  // The same keys land where the mixed hash says, and keys that differ only
  // in a high byte are told apart.
  htab* t = init_htab();
  const char* keys[] = {"x\x80", "x\xff", "x\x7f", "x\x01"};
  for (const char* k : keys) insert_htab(t, k, (void*)k);
  for (const char* k : keys) {
    uint32_t bucket = mix_hash_htab(hash_str_htab(k)) % t->size;
    bool found = false;
    for (htab_entry* e = t->buckets[bucket]; e; e = e->next) found |= e->value == (void*)k;
    EXPECT_TRUE(found);
    EXPECT_EQ(search_htab(t, k), (void*)k);
  }
  rm_htab(t);
}

TEST(Htab, MixingIsTheFixedSequence) {
  uint32_t h = 5381;
  uint32_t m = h + ~(h << 9);
  m ^= (m >> 14) | (m << 18);
  m *= 17;
  m ^= (m >> 10) | (m << 22);
  EXPECT_EQ(mix_hash_htab(5381), m);
}

TEST(Htab, IterationVisitsEveryEntryOnce) {
  htab* t = init_htab();
  htab_iter* empty = iter_htab(t);
  EXPECT_EQ(empty->entry, nullptr);
  EXPECT_EQ(empty->bucket, t->size);
  free(empty);

  std::set<std::string> want;
  for (int i = 0; i < 200; i++) {
    want.insert("k" + std::to_string(i));
    insert_htab(t, ("k" + std::to_string(i)).c_str(), nullptr);
  }
  std::set<std::string> seen;
  htab_iter* it = iter_htab(t);
  EXPECT_EQ(it->prev, nullptr);
  for (htab_entry* e = it->entry; e; e = next_iter_htab(it)) EXPECT_TRUE(seen.insert(e->key).second);
  EXPECT_EQ(it->bucket, t->size);
  free(it);
  EXPECT_EQ(seen, want);
  rm_htab(t);
}

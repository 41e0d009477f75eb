/*
** Tests of the engine's hash table and pointer array (tmhash.cc).
*/
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vqi_containers.h"

namespace {

// Makes a pointer out of a plain number, so that tests can tell stored values apart without
// allocating anything. Such a pointer must never be dereferenced or given to free.
void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

/* Checks the table's structure: the list is doubly linked and holds count
** entries, the bucket counts add up to count, and every bucket's entries are
** one unbroken run of the list starting at the bucket's first entry, the runs
** covering the list without overlap. */
void expect_consistent(const vq_hash& t) {
  // The assertions below return from this function only. After a failure the calling test carries
  // on with the same table.
  std::vector<const vq_hash_entry*> list;
  const vq_hash_entry* prev = nullptr;
  for (const vq_hash_entry* e = t.head; e; e = e->next) {
    ASSERT_EQ(e->prev, prev);
    list.push_back(e);
    prev = e;
    // Checked inside the loop, so that a list linked into a cycle ends the walk once it has passed
    // count entries instead of running forever.
    ASSERT_LE(list.size(), t.count);
  }
  ASSERT_EQ(list.size(), t.count);
  // Maps each entry to the bucket that claims it. Emplace reports false for an entry already
  // present, which is how overlapping runs are caught.
  std::map<const vq_hash_entry*, uint32_t> owner;
  uint64_t total = 0;
  for (uint32_t b = 0; b < t.bucket_count; b++) {
    const vq_hash_bucket& bk = t.buckets[b];
    // An empty bucket must have no first entry: one left over from a removal would point at an
    // entry that is gone or belongs to another bucket.
    if (bk.count == 0) {
      ASSERT_EQ(bk.first, nullptr);
      continue;
    }
    const vq_hash_entry* e = bk.first;
    for (uint32_t i = 0; i < bk.count; i++, e = e->next) {
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(owner.emplace(e, b).second) << "entry in two buckets";
    }
    total += bk.count;
  }
  ASSERT_EQ(total, t.count);
  /* Every run is unbroken: walking the list, a bucket never comes back. */
  std::map<uint32_t, bool> closed;
  // UINT32_MAX stands for no bucket yet. A bucket is closed when the walk leaves it. If the
  // entries belonged to buckets 3, 3, 5, 3, reaching 5 would close 3, and the last entry would
  // then fail the check.
  uint32_t last = UINT32_MAX;
  for (const vq_hash_entry* e : list) {
    ASSERT_EQ(owner.count(e), 1u);
    uint32_t b = owner[e];
    if (b != last) {
      ASSERT_FALSE(closed[b]) << "bucket " << b << " is not one run";
      if (last != UINT32_MAX) closed[last] = true;
      last = b;
    }
  }
}

// Returns the values in list order from the head, so a comparison tests how the entries are
// linked, not just which ones are present.
std::vector<uintptr_t> list_values(const vq_hash& t) {
  std::vector<uintptr_t> out;
  for (const vq_hash_entry* e = t.head; e; e = e->next) out.push_back(reinterpret_cast<uintptr_t>(e->value));
  return out;
}

// Reads each key as a C string. It therefore suits only text tables whose keys were stored with
// their terminator.
std::vector<std::string> list_text_keys(const vq_hash& t) {
  std::vector<std::string> out;
  for (const vq_hash_entry* e = t.head; e; e = e->next) out.emplace_back(static_cast<const char*>(e->key));
  return out;
}

}  // namespace

TEST(HashTable, InitRejectsUnknownKinds) {
  vq_hash t;
  EXPECT_EQ(vqi_hash_init(&t, 0, 0, 0), VQ_E_ARG);
  EXPECT_EQ(vqi_hash_init(&t, 5, 0, 0), VQ_E_ARG);
  EXPECT_EQ(vqi_hash_init_multi(&t, -1, 0, 0), VQ_E_ARG);
  // The table was never initialised successfully, so even a refused init has to leave it in a
  // state that destroy accepts.
  vqi_hash_destroy(&t);
  // The loop relies on the kind constants being consecutive from VQ_HASH_INT to VQ_HASH_BYTES.
  for (int kind = VQ_HASH_INT; kind <= VQ_HASH_BYTES; kind++) {
    ASSERT_EQ(vqi_hash_init(&t, kind, 1, 0), 0);
    EXPECT_EQ(t.kind, kind);
    // Copying is requested for each kind, but stays on only for text and byte keys. Integer and
    // pointer keys have no buffer that would need copying.
    EXPECT_EQ(t.copy_keys, (kind == VQ_HASH_TEXT || kind == VQ_HASH_BYTES) ? 1 : 0);
    // Init sets up no buckets, so every lookup has to cope with a table that has none.
    EXPECT_EQ(t.bucket_count, 0u);
    EXPECT_EQ(t.count, 0u);
    EXPECT_EQ(t.keep_duplicates, 0u);
    vqi_hash_destroy(&t);
  }
}

TEST(HashTable, DestroyOfZeroedTableIsSafe) {
  vq_hash t;
  // Zero bytes alone must count as a valid empty table, without any init. The second destroy shows
  // that the first one leaves such a state behind as well.
  memset(&t, 0, sizeof t);
  vqi_hash_destroy(&t);
  vqi_hash_destroy(&t);
}

/* Integer keys 0..8: each of the first eight has a bucket of its own; the
** ninth doubles the buckets, the rehash relinks from the head, and the new
** key, alone in its bucket, goes to the head. */
TEST(HashTable, NinthEntryDoublesBucketsAndKeepsEveryEntry) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_INT, 0, 0), 0);
  // Integer tables take the key in the length argument, and the key pointer is null. Put returns
  // the value it replaced, here none.
  for (uintptr_t k = 0; k < 8; k++) EXPECT_EQ(vqi_hash_put(&t, nullptr, (int32_t)k, word(k)), nullptr);
  EXPECT_EQ(t.bucket_count, 8u);
  // An entry alone in its bucket is linked in at the head, so keys 0 to 7 read backwards.
  EXPECT_EQ(list_values(t), (std::vector<uintptr_t>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(vqi_hash_put(&t, nullptr, 8, word(8)), nullptr);
  EXPECT_EQ(t.bucket_count, 16u);
  EXPECT_EQ(t.count, 9u);
  // The rehash walks the old list 7, 6, ... 0 and links each entry in at the head, which turns the
  // order round to 0 ... 7. Key 8 then goes in front of them.
  EXPECT_EQ(list_values(t), (std::vector<uintptr_t>{8, 0, 1, 2, 3, 4, 5, 6, 7}));
  expect_consistent(t);
  for (uintptr_t k = 0; k < 9; k++) EXPECT_EQ(vqi_hash_get(&t, nullptr, (int32_t)k), word(k)) << k;
  EXPECT_EQ(vqi_hash_get(&t, nullptr, 9), nullptr);
  vqi_hash_destroy(&t);
}

/* The order of the list of all entries follows from the hash functions; the
** expected orders were worked out apart from this code, from the hash and
** linking rules alone. */
TEST(HashTable, ListOrderFollowsTheHashOfEachKind) {
  {
    vq_hash t;
    ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_INT, 0, 0), 0);
    // The keys mix both signs, multiples of 256 and their neighbours, and both ends of the 32-bit
    // range, so that sign handling and the higher bits affect the order.
    const int32_t keys[] = {-1,   -256,   -257,   1000,   -1000, 65536,      -65536,        7,   15,  23,
                            31,   -8,     123456, -123456, INT32_MAX, INT32_MIN, 255, 256, 257, -2};
    // The cast through intptr_t extends the sign, so that a negative key survives the trip into a
    // pointer and back.
    for (int32_t k : keys) vqi_hash_put(&t, nullptr, k, word((uintptr_t)(intptr_t)k));
    // With 20 keys the table doubles twice: the 9th entry takes it from 8 to 16 buckets and the
    // 17th from 16 to 32.
    EXPECT_EQ(t.bucket_count, 32u);
    std::vector<intptr_t> got;
    for (uintptr_t v : list_values(t)) got.push_back((intptr_t)v);
    EXPECT_EQ(got, (std::vector<intptr_t>{-1000, 1000, -2, 256, -257, 23, 7, -8, 15, 255, -256, 31, 257, -65536,
                                          65536, -1, INT32_MAX, INT32_MIN, 123456, -123456}));
    for (int32_t k : keys) EXPECT_EQ(vqi_hash_get(&t, nullptr, k), word((uintptr_t)(intptr_t)k)) << k;
    expect_consistent(t);
    vqi_hash_destroy(&t);
  }
  {
    vq_hash t;
    ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, 0), 0);
    const char* words[] = {"Alpha", "beta",  "GAMMA",   "delta", "Epsilon", "zeta", "Eta",
                           "theta", "Iota",  "kappa",   "Lambda", "mu",     "NU",   "xi",
                           "Omicron", "pi",  "Rho",     "sigma", "Tau",     "upsilon"};
    // The length counts the terminator, so the table's copy of the key ends in one. list_text_keys
    // depends on that.
    for (const char* w : words) vqi_hash_put(&t, w, (int32_t)strlen(w) + 1, word(1));
    EXPECT_EQ(t.bucket_count, 32u);
    EXPECT_EQ(list_text_keys(t),
              (std::vector<std::string>{"Tau", "Rho", "Eta", "delta", "mu", "GAMMA", "zeta", "Epsilon", "upsilon",
                                        "beta", "theta", "Alpha", "Iota", "NU", "kappa", "Omicron", "Lambda",
                                        "sigma", "xi", "pi"}));
    vqi_hash_destroy(&t);
  }
  {
    /* Byte keys hash their bytes as signed numbers. */
    vq_hash t;
    ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_BYTES, 1, 0), 0);
    std::vector<std::vector<uint8_t>> keys;
    // Gives 20 keys, for i from 0 to 247. For i = 13 the bytes are 13, 242 and 225 (481 & 255), so
    // many keys hold bytes that are negative when read as signed.
    for (int i = 0; i < 250; i += 13) keys.push_back({(uint8_t)i, (uint8_t)(255 - i), (uint8_t)((i * 37) & 255)});
    // The first byte differs from key to key, so it can serve as the value that identifies the key
    // in the list.
    for (size_t i = 0; i < keys.size(); i++) vqi_hash_put(&t, keys[i].data(), 3, word(keys[i][0]));
    std::vector<uintptr_t> expected = {247, 234, 208, 91, 78, 52, 39, 26, 65, 117,
                                       13,  221, 169, 0,  104, 130, 143, 156, 182, 195};
    EXPECT_EQ(list_values(t), expected);
    vqi_hash_destroy(&t);
  }
}

TEST(HashTable, TextKeysIgnoreAsciiCaseButNotLength) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, 0), 0);
  // A length of 5 takes in the terminator of the four-letter name.
  EXPECT_EQ(vqi_hash_put(&t, "Name", 5, word(1)), nullptr);
  /* NAME with length 5 is the same key: replaced, old value back. */
  EXPECT_EQ(vqi_hash_put(&t, "NAME", 5, word(2)), word(1));
  EXPECT_EQ(t.count, 1u);
  EXPECT_EQ(vqi_hash_get(&t, "name", 5), word(2));
  /* Name with length 4 is another key. */
  EXPECT_EQ(vqi_hash_get(&t, "Name", 4), nullptr);
  EXPECT_EQ(vqi_hash_put(&t, "Name", 4, word(3)), nullptr);
  EXPECT_EQ(t.count, 2u);
  // The new four-byte key has left the five-byte one alone: each length keeps its own value.
  EXPECT_EQ(vqi_hash_get(&t, "Name", 5), word(2));
  EXPECT_EQ(vqi_hash_get(&t, "nAmE", 4), word(3));
  /* A length below 1 measures the text up to its terminator. */
  EXPECT_EQ(vqi_hash_get(&t, "NaMe", 0), word(2));
  // The measured length includes the terminator. If it did not, these calls would look for length
  // 4 and return word(3) instead of word(2).
  EXPECT_EQ(vqi_hash_get(&t, "NaMe", -1), word(2));
  /* Case folding is ASCII only; other bytes compare as they are. */
  EXPECT_EQ(vqi_hash_put(&t, "\xC3\x89t\xC3\xA9", 0, word(4)), nullptr);
  EXPECT_EQ(vqi_hash_get(&t, "\xC3\x89T\xC3\xA9", 0), word(4));
  // The second bytes, 0x89 and 0xA9, differ by 0x20, just as the two cases of an ASCII letter do.
  // They must still not be folded together.
  EXPECT_EQ(vqi_hash_get(&t, "\xC3\xA9t\xC3\xA9", 0), nullptr);
  /* Names that differ only around the letter range are different keys. */
  EXPECT_EQ(vqi_hash_get(&t, "Nam@", 5), nullptr);
  EXPECT_EQ(vqi_hash_get(&t, "Nam[", 5), nullptr);
  expect_consistent(t);
  vqi_hash_destroy(&t);
}

TEST(HashTable, CopiedKeysOutliveTheCallersBuffer) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, 0), 0);
  char buffer[16];
  strcpy(buffer, "Street");
  vqi_hash_put(&t, buffer, 7, word(1));
  EXPECT_NE(t.head->key, static_cast<const void*>(buffer));
  // Had the table kept the caller's pointer, the first entry's key would now read Avenue, and the
  // lookup of STREET below would fail.
  strcpy(buffer, "Avenue");
  vqi_hash_put(&t, buffer, 7, word(2));
  EXPECT_EQ(vqi_hash_get(&t, "STREET", 7), word(1));
  EXPECT_EQ(vqi_hash_get(&t, "avenue", 7), word(2));
  vqi_hash_destroy(&t);

  /* Without copies the table keeps the caller's key. */
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_BYTES, 0, 0), 0);
  // The table holds only the pointer, so the key has to live as long as the entry does. The zero
  // byte inside it shows that byte keys go by their length and do not stop at a terminator.
  static const uint8_t key[] = {0, 1, 2, 0, 3};
  vqi_hash_put(&t, key, 5, word(9));
  EXPECT_EQ(t.head->key, static_cast<const void*>(key));
  const uint8_t same[] = {0, 1, 2, 0, 3};
  // Differs from the key only after the inner zero, so a comparison that ended there would wrongly
  // call the two equal.
  const uint8_t other[] = {0, 1, 2, 0, 4};
  EXPECT_EQ(vqi_hash_get(&t, same, 5), word(9));
  EXPECT_EQ(vqi_hash_get(&t, other, 5), nullptr);
  EXPECT_EQ(vqi_hash_get(&t, same, 4), nullptr);
  vqi_hash_destroy(&t);
}

TEST(HashTable, PointerKeysCompareByIdentity) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_PTR, 1, 0), 0);
  EXPECT_EQ(t.copy_keys, 0);
  // All 50 integers are 0, so a comparison by content instead of by address would merge them into
  // a single key.
  std::vector<int> objects(50);
  for (size_t i = 0; i < objects.size(); i++) vqi_hash_put(&t, &objects[i], 0, word(i + 1));
  EXPECT_EQ(t.count, 50u);
  EXPECT_EQ(t.bucket_count, 64u);
  // The entries were put with length 0 and are looked up with 123: the length plays no part for
  // pointer keys.
  for (size_t i = 0; i < objects.size(); i++) EXPECT_EQ(vqi_hash_get(&t, &objects[i], 123), word(i + 1));
  // Has the same content as the stored objects but another address, so it must not be found.
  int stranger = 0;
  EXPECT_EQ(vqi_hash_get(&t, &stranger, 0), nullptr);
  expect_consistent(t);
  vqi_hash_destroy(&t);
}

TEST(HashTable, PutExReportsAddOrReplace) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_INT, 0, 0), 0);
  // Starts at a value that no put stores, so the null below proves that the call wrote it.
  void* old = word(77);
  EXPECT_EQ(vqi_hash_put_ex(&t, nullptr, 5, word(1), &old), 0);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(vqi_hash_put_ex(&t, nullptr, 5, word(2), &old), 1);
  EXPECT_EQ(old, word(1));
  // The place for the old value may be null when the caller does not want it.
  EXPECT_EQ(vqi_hash_put_ex(&t, nullptr, 6, word(3), nullptr), 0);
  EXPECT_EQ(t.count, 2u);

  /* A stored value of none is still present. */
  vqi_hash_put(&t, nullptr, 7, nullptr);
  void* value = word(1);
  // Get returns null both for a missing key and for a stored null. Only the return value of lookup
  // tells the two apart.
  EXPECT_EQ(vqi_hash_lookup(&t, nullptr, 7, &value), 1);
  EXPECT_EQ(value, nullptr);
  value = word(1);
  EXPECT_EQ(vqi_hash_lookup(&t, nullptr, 8, &value), 0);
  // A miss leaves the caller's variable as it was.
  EXPECT_EQ(value, word(1));
  vqi_hash_destroy(&t);
}

TEST(HashTable, LookupsOnAnEmptyTable) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, 0), 0);
  void* value = nullptr;
  // Nothing has been put yet, so the table has no buckets. None of these calls may try to pick one
  // by its hash.
  EXPECT_EQ(vqi_hash_get(&t, "x", 2), nullptr);
  EXPECT_EQ(vqi_hash_lookup(&t, "x", 2, &value), 0);
  EXPECT_EQ(vqi_hash_slot_get(&t, "x", 2), nullptr);
  EXPECT_EQ(vqi_hash_remove(&t, "x", 2), nullptr);
  vq_hash_iter it;
  // Starting an iterator on a missing key is no error. It simply has nothing to give, and is still
  // released with vqi_hash_iter_free.
  ASSERT_EQ(vqi_hash_iter_init(&t, "x", 2, &it), 0);
  EXPECT_EQ(vqi_hash_iter_more(&it), 0);
  EXPECT_EQ(vqi_hash_iter_next_value(&it), nullptr);
  vqi_hash_iter_free(&it);
  vqi_hash_destroy(&t);
}

TEST(HashTable, SlotsReferToTheStoredValue) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, 0), 0);
  EXPECT_EQ(vqi_hash_slot_get(&t, "k", 2), nullptr);
  // The slot is the address of the value inside the table, so writing through it changes what get
  // returns, with no further put.
  void** slot = vqi_hash_slot_get_or_add(&t, "k", 2, word(5));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, word(5));
  *slot = word(6);
  EXPECT_EQ(vqi_hash_get(&t, "K", 2), word(6));
  /* A present key is not added again and keeps its value. */
  EXPECT_EQ(vqi_hash_slot_get_or_add(&t, "K", 2, word(7)), slot);
  EXPECT_EQ(*slot, word(6));
  EXPECT_EQ(vqi_hash_slot_get(&t, "k", 2), slot);
  EXPECT_EQ(t.count, 1u);
  vqi_hash_destroy(&t);
}

TEST(HashTable, MultiMapKeepsDuplicatesNewestFirst) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init_multi(&t, VQ_HASH_TEXT, 1, 0), 0);
  EXPECT_EQ(t.keep_duplicates, 1u);
  EXPECT_EQ(vqi_hash_put(&t, "road", 5, word(1)), nullptr);
  EXPECT_EQ(vqi_hash_put(&t, "other", 6, word(9)), nullptr);
  // The key is already present, but a multimap replaces nothing, so null comes back here too.
  EXPECT_EQ(vqi_hash_put(&t, "ROAD", 5, word(2)), nullptr);
  EXPECT_EQ(t.count, 3u);
  EXPECT_EQ(vqi_hash_get(&t, "road", 5), word(2));

  char key[8];
  strcpy(key, "Road");
  vq_hash_iter it;
  ASSERT_EQ(vqi_hash_iter_init(&t, key, 5, &it), 0);
  strcpy(key, "xxxx"); /* the iterator holds its own copy */
  std::vector<uintptr_t> seen;
  while (vqi_hash_iter_more(&it)) seen.push_back(reinterpret_cast<uintptr_t>(vqi_hash_iter_next_value(&it)));
  EXPECT_EQ(seen, (std::vector<uintptr_t>{2, 1}));
  // Asking again after the last match gives null and does not run on into the entry of another
  // key.
  EXPECT_EQ(vqi_hash_iter_next_value(&it), nullptr);
  vqi_hash_iter_free(&it);

  /* Remove takes the first entry of the key: the newest. */
  EXPECT_EQ(vqi_hash_remove(&t, "road", 5), word(2));
  // Removing the newest entry uncovers the older one, which get now returns.
  EXPECT_EQ(vqi_hash_get(&t, "road", 5), word(1));
  expect_consistent(t);
  vqi_hash_destroy(&t);
}

TEST(HashTable, MultiMapIteratorSkipsOtherKeysOfTheBucket) {
  /* Integer keys 0, 8 and 16 share a bucket of an 8-bucket table. */
  vq_hash t;
  ASSERT_EQ(vqi_hash_init_multi(&t, VQ_HASH_INT, 0, 0), 0);
  vqi_hash_put(&t, nullptr, 0, word(1));
  vqi_hash_put(&t, nullptr, 8, word(2));
  vqi_hash_put(&t, nullptr, 0, word(3));
  vqi_hash_put(&t, nullptr, 16, word(4));
  vqi_hash_put(&t, nullptr, 1, word(5));
  vqi_hash_put(&t, nullptr, 0, word(6));
  // The shared bucket depends on this count: six entries stay below the ninth that would double
  // the table, and 0, 8 and 16 all leave remainder 0 when divided by 8.
  ASSERT_EQ(t.bucket_count, 8u);
  EXPECT_EQ(t.buckets[0].count, 5u);
  vq_hash_iter it;
  ASSERT_EQ(vqi_hash_iter_init(&t, nullptr, 0, &it), 0);
  std::vector<uintptr_t> seen;
  while (vqi_hash_iter_more(&it)) seen.push_back(reinterpret_cast<uintptr_t>(vqi_hash_iter_next_value(&it)));
  // The bucket also holds the values 4 and 2, under keys 16 and 8, which the iterator must step
  // over between 6, 3 and 1.
  EXPECT_EQ(seen, (std::vector<uintptr_t>{6, 3, 1}));
  vqi_hash_iter_free(&it);
  // Key 24 falls into the same bucket as well but was never put, so the iterator finds nothing
  // although the bucket has five entries.
  ASSERT_EQ(vqi_hash_iter_init(&t, nullptr, 24, &it), 0);
  EXPECT_EQ(vqi_hash_iter_more(&it), 0);
  vqi_hash_iter_free(&it);
  expect_consistent(t);
  vqi_hash_destroy(&t);
}

TEST(HashTable, RemoveUnlinksOnlyTheKeysEntry) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_INT, 0, 0), 0);
  // Adding 100 keeps the value of key 0 from being null, which would look the same as a missing
  // key.
  for (int32_t k = 0; k < 40; k++) vqi_hash_put(&t, nullptr, k, word((uintptr_t)k + 100));
  std::vector<uintptr_t> before = list_values(t);

  EXPECT_EQ(vqi_hash_remove(&t, nullptr, 1000), nullptr);
  EXPECT_EQ(t.count, 40u);
  // A remove that finds nothing must not relink the list either, so the order is compared as well
  // as the count.
  EXPECT_EQ(list_values(t), before);

  /* Remove the head, a bucket's first entry and entries in the middle of runs. */
  std::vector<int32_t> order = {0, 39, 17, 8, 24, 1, 33, 2};
  for (int32_t k : order) {
    EXPECT_EQ(vqi_hash_remove(&t, nullptr, k), word((uintptr_t)k + 100));
    EXPECT_EQ(vqi_hash_remove(&t, nullptr, k), nullptr);
    // Checked after each removal, so that a wrong link or a stale first entry shows up at the key
    // that caused it and not only at the end.
    expect_consistent(t);
  }
  EXPECT_EQ(t.count, 32u);
  for (int32_t k = 0; k < 40; k++) {
    bool removed = std::find(order.begin(), order.end(), k) != order.end();
    EXPECT_EQ(vqi_hash_get(&t, nullptr, k), removed ? nullptr : word((uintptr_t)k + 100)) << k;
  }
  /* No table ever shrinks. */
  EXPECT_EQ(t.bucket_count, 64u);
  vqi_hash_destroy(&t);
}

TEST(HashTable, ClearEmptiesAndTheTableStaysUsable) {
  // The same steps run with entries from the heap and from an arena, since the two take different
  // paths when memory is given back.
  for (int use_arena = 0; use_arena <= 1; use_arena++) {
    SCOPED_TRACE(use_arena);
    vq_hash t;
    ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_TEXT, 1, use_arena), 0);
    if (use_arena) {
      ASSERT_NE(t.arena, nullptr);
      EXPECT_EQ(t.arena->block_size, 131072u);
      EXPECT_EQ(t.arena->enabled, 1u);
    }
    char key[32];
    // Three rounds on one table show that what clear leaves behind can be filled again.
    for (int round = 0; round < 3; round++) {
      for (int i = 0; i < 3000; i++) {
        snprintf(key, sizeof key, "key-%d", i);
        ASSERT_EQ(vqi_hash_put(&t, key, 0, word((uintptr_t)i + 1)), nullptr);
      }
      for (int i = 0; i < 3000; i += 3) {
        // The keys went in as lower case and are removed as upper case, so removal has to ignore
        // case too. Every third of the 3000 goes, which leaves 2000.
        snprintf(key, sizeof key, "KEY-%d", i);
        ASSERT_EQ(vqi_hash_remove(&t, key, 0), word((uintptr_t)i + 1));
      }
      EXPECT_EQ(t.count, 2000u);
      // 2999 is not a multiple of 3, so this key was not removed. The buffer keeps it for the
      // lookup after the clear.
      snprintf(key, sizeof key, "key-%d", 2999);
      EXPECT_EQ(vqi_hash_get(&t, key, 0), word(3000));
      expect_consistent(t);
      vqi_hash_clear(&t);
      EXPECT_EQ(t.count, 0u);
      // Clear also drops the bucket array, so the next round grows the table from nothing again.
      EXPECT_EQ(t.bucket_count, 0u);
      EXPECT_EQ(t.buckets, nullptr);
      EXPECT_EQ(t.head, nullptr);
      EXPECT_EQ(vqi_hash_get(&t, key, 0), nullptr);
    }
    vqi_hash_destroy(&t);
    EXPECT_EQ(t.arena, nullptr);
  }
}

/* Random puts and removes of byte keys against a model map. */
TEST(HashTable, AgreesWithAModelUnderRandomChanges) {
  vq_hash t;
  ASSERT_EQ(vqi_hash_init(&t, VQ_HASH_BYTES, 1, 0), 0);
  std::map<std::string, uintptr_t> model;
  // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  for (int step = 0; step < 20000; step++) {
    // Lengths run from 0 to 4, so the empty key takes part. With four possible bytes there are at
    // most 1 + 4 + 16 + 64 + 256 = 341 keys, so the 20000 steps keep meeting keys that are already
    // present.
    std::string key(rng() % 5, '\0');
    // The sums 0xFE to 0x101 are cut to one byte, giving 0xFE, 0xFF, 0x00 and 0x01. Keys may
    // therefore contain zero bytes as well as bytes that are negative as signed numbers.
    for (char& c : key) c = (char)(rng() % 4 + 0xFE);  /* small alphabet with high bytes */
    // Adding 1 keeps step 0 from storing null, which would read as no old value.
    uintptr_t value = (uintptr_t)step + 1;
    // Two of the three remainders lead to a put and one to a remove.
    if (rng() % 3) {
      void* old = vqi_hash_put(&t, key.data(), (int32_t)key.size(), word(value));
      auto it = model.find(key);
      ASSERT_EQ(old, it == model.end() ? nullptr : word(it->second));
      model[key] = value;
    } else {
      void* got = vqi_hash_remove(&t, key.data(), (int32_t)key.size());
      auto it = model.find(key);
      ASSERT_EQ(got, it == model.end() ? nullptr : word(it->second));
      if (it != model.end()) model.erase(it);
    }
    ASSERT_EQ(t.count, model.size());
  }
  expect_consistent(t);
  for (const auto& [key, value] : model) EXPECT_EQ(vqi_hash_get(&t, key.data(), (int32_t)key.size()), word(value));
  vqi_hash_destroy(&t);
}

/* ------------------------------------------------------------------------
** Pointer array
*/

TEST(PointerArray, GrowsByGrowthThenByHalfTheCapacity) {
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init(&a, 4), 0);
  EXPECT_EQ(a.capacity, 4);
  EXPECT_EQ(a.growth, 4);
  // The elements are plain numbers, not heap blocks, so the default heap free must be switched off
  // before destroy runs.
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  struct Step {
    int32_t count, capacity, growth;
  };
  /* after appending element count: the capacity and growth */
  const Step steps[] = {{4, 4, 4}, {5, 8, 5}, {8, 8, 5}, {9, 13, 7}, {14, 20, 11}, {21, 31, 16}};
  int32_t n = 0;
  // When full, the capacity rises by the growth, and the growth becomes half the new capacity,
  // rounded down, plus one. The 5th element gives 4 + 4 = 8 and a growth of 5, the 9th gives 8 + 5
  // = 13 and 7, the 14th gives 13 + 7 = 20 and 11, and the 21st gives 20 + 11 = 31 and 16.
  for (const Step& s : steps) {
    while (n < s.count) ASSERT_EQ(vqi_ptrarray_append(&a, word((uintptr_t)++n)), 0);
    EXPECT_EQ(a.capacity, s.capacity) << s.count;
    EXPECT_EQ(a.growth, s.growth) << s.count;
  }
  // Five growths have moved the storage by now or may have, so every element is read back to show
  // that its value and place survived.
  for (int32_t i = 0; i < n; i++) EXPECT_EQ(vqi_ptrarray_get(&a, i), word((uintptr_t)i + 1));
  vqi_ptrarray_destroy(&a);
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.count, 0);
}

TEST(PointerArray, ZeroCapacityGrowsOnFirstAppend) {
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init(&a, 0), 0);
  EXPECT_EQ(vqi_ptrarray_init(&a, -1), VQ_E_ARG);
  ASSERT_EQ(vqi_ptrarray_init(&a, 0), 0);
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  // In the test above the growth starts equal to the capacity. With a capacity of 0 such a growth
  // would never make room, so the first append shows that another step is used.
  for (uintptr_t i = 1; i <= 10; i++) ASSERT_EQ(vqi_ptrarray_append(&a, word(i)), 0);
  EXPECT_EQ(vqi_ptrarray_count(&a), 10);
  EXPECT_EQ(vqi_ptrarray_get(&a, 9), word(10));
  vqi_ptrarray_destroy(&a);
}

TEST(PointerArray, PooledStorageMovesToTheHeapAndGivesTheBlockBack) {
  // With 8-byte pointers a block of 640 bytes holds the 80 elements expected below.
  vq_pool* pool = vqi_pool_create(640);
  ASSERT_NE(pool, nullptr);
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init_pooled(pool, &a), 0);
  EXPECT_EQ(a.capacity, 80);
  EXPECT_EQ(a.growth, 80);
  EXPECT_EQ(a.pool, pool);
  void* block = a.pool_block;
  ASSERT_NE(block, nullptr);
  // The array has no storage of its own yet: its elements lie directly in the pool's block.
  EXPECT_EQ(static_cast<void*>(a.items), block);
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  // Exactly fills the block. The move to the heap must wait until an element no longer fits.
  for (uintptr_t i = 1; i <= 80; i++) ASSERT_EQ(vqi_ptrarray_append(&a, word(i)), 0);
  EXPECT_EQ(a.pool_block, block);
  EXPECT_EQ(a.capacity, 80);
  // The 81st element does not fit. The capacity becomes 80 + 80 = 160 and the growth 160 / 2 + 1 =
  // 81.
  ASSERT_EQ(vqi_ptrarray_append(&a, word(81)), 0);
  EXPECT_EQ(a.pool_block, nullptr);
  EXPECT_EQ(a.capacity, 160);
  EXPECT_EQ(a.growth, 81);
  EXPECT_NE(static_cast<void*>(a.items), block);
  for (int32_t i = 0; i < 81; i++) ASSERT_EQ(vqi_ptrarray_get(&a, i), word((uintptr_t)i + 1));
  /* The block went back: it is the next one the pool hands out. */
  void* again = vqi_pool_alloc(pool);
  EXPECT_EQ(again, block);
  // The test took this block itself, so it also hands it back before the pool goes.
  vqi_pool_free(pool, again);
  vqi_ptrarray_destroy(&a);
  vqi_pool_destroy(pool);
}

TEST(PointerArray, PooledArrayGivesItsBlockBackOnDestroy) {
  vq_pool* pool = vqi_pool_create(160);
  ASSERT_NE(pool, nullptr);
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init_pooled(pool, &a), 0);
  // The capacity follows the size of the pool's blocks: 160 bytes hold 20 pointers of 8 bytes.
  EXPECT_EQ(a.capacity, 20);
  void* block = a.pool_block;
  char* text = strdup("owned");
  ASSERT_EQ(vqi_ptrarray_append(&a, text), 0);  /* freed with free() by destroy */
  vqi_ptrarray_destroy(&a);
  // The pool has no block in use any more, so destroy returned the one that the array had held.
  // The pool must therefore outlive the array.
  EXPECT_EQ(pool->used_list, nullptr);
  EXPECT_EQ(vqi_pool_alloc(pool), block);
  vqi_pool_destroy(pool);
}

TEST(PointerArray, WithoutAPoolUsesEightyHeapSlots) {
  vq_ptrarray a;
  // A null pool is allowed and leads to ordinary heap storage.
  ASSERT_EQ(vqi_ptrarray_init_pooled(nullptr, &a), 0);
  EXPECT_EQ(a.capacity, 80);
  EXPECT_EQ(a.growth, 80);
  EXPECT_EQ(a.pool_block, nullptr);
  EXPECT_NE(a.items, nullptr);
  vqi_ptrarray_destroy(&a);

  /* A pool too small for one pointer does not lend its block. */
  vq_pool* tiny = vqi_pool_create(0);
  ASSERT_NE(tiny, nullptr);
  ASSERT_EQ(vqi_ptrarray_init_pooled(tiny, &a), 0);
  EXPECT_EQ(a.capacity, 80);
  EXPECT_EQ(a.pool_block, nullptr);
  // The array fell back to the heap, and no block of the pool may stay marked as used on its
  // account.
  EXPECT_EQ(tiny->used_list, nullptr);
  vqi_ptrarray_destroy(&a);
  vqi_pool_destroy(tiny);
}

TEST(PointerArray, GetOutsideTheRangeGivesNone) {
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init(&a, 4), 0);
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  // There is room for four elements but none is stored, so the limit is the count and not the
  // capacity.
  EXPECT_EQ(vqi_ptrarray_get(&a, 0), nullptr);
  vqi_ptrarray_append(&a, word(1));
  vqi_ptrarray_append(&a, word(2));
  // Indices 2 and 3 lie within the capacity of 4 but past the two stored elements. The 32-bit
  // extremes guard the comparison against sign mistakes and overflow.
  const struct {
    int32_t i;
    void* expected;
  } cases[] = {{-1, nullptr}, {0, word(1)}, {1, word(2)}, {2, nullptr}, {3, nullptr}, {INT32_MIN, nullptr},
               {INT32_MAX, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(vqi_ptrarray_get(&a, c.i), c.expected) << c.i;
  vqi_ptrarray_destroy(&a);
}

TEST(PointerArray, RemoveTakesTheFirstEqualElement) {
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init(&a, 2), 0);
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  for (uintptr_t v : {1, 2, 3, 2, 4}) vqi_ptrarray_append(&a, word(v));
  EXPECT_EQ(vqi_ptrarray_remove(&a, word(2)), 1);
  EXPECT_EQ(vqi_ptrarray_remove(&a, word(9)), -1);
  // Remove returns the index that the element had. The first removal closed the gap and left 1, 3,
  // 2, 4, so the 4 is now at index 3, not 4.
  EXPECT_EQ(vqi_ptrarray_remove(&a, word(4)), 3);
  std::vector<uintptr_t> rest;
  for (int32_t i = 0; i < vqi_ptrarray_count(&a); i++)
    rest.push_back(reinterpret_cast<uintptr_t>(vqi_ptrarray_get(&a, i)));
  EXPECT_EQ(rest, (std::vector<uintptr_t>{1, 3, 2}));
  vqi_ptrarray_destroy(&a);
}

namespace {
// The free function receives only the element, so the record of its calls has to be kept at file
// level. A test must clear it before each sequence that it checks.
std::vector<uintptr_t> g_freed;
// Only notes the element. The elements used with it are numbers, so there is nothing to release.
void record_free(void* element) { g_freed.push_back(reinterpret_cast<uintptr_t>(element)); }
}  // namespace

TEST(PointerArray, FreeItemsGoesLastFirstAndDestroyHonoursTheNoOp) {
  vq_ptrarray a;
  ASSERT_EQ(vqi_ptrarray_init(&a, 8), 0);
  vqi_ptrarray_owner_value_set(&a, 42);
  EXPECT_EQ(a.owner_value, 42u);
  vqi_ptrarray_free_fn_set(&a, record_free);
  for (uintptr_t v = 1; v <= 4; v++) vqi_ptrarray_append(&a, word(v));
  g_freed.clear();
  // Empties the array but keeps its storage: the capacity stays 8, and the append below works
  // without another init.
  vqi_ptrarray_free_items(&a);
  EXPECT_EQ(g_freed, (std::vector<uintptr_t>{4, 3, 2, 1}));
  EXPECT_EQ(vqi_ptrarray_count(&a), 0);
  EXPECT_EQ(a.capacity, 8);

  vqi_ptrarray_append(&a, word(7));
  g_freed.clear();
  // Destroy runs the free function on what is still stored before it gives up the storage.
  vqi_ptrarray_destroy(&a);
  EXPECT_EQ(g_freed, (std::vector<uintptr_t>{7}));
  vqi_ptrarray_destroy(&a); /* a second destroy frees nothing */
  EXPECT_EQ(g_freed.size(), 1u);

  /* With the no-op the elements are only forgotten. */
  int local = 0;
  ASSERT_EQ(vqi_ptrarray_init(&a, 1), 0);
  vqi_ptrarray_free_fn_set(&a, vqi_noop_free);
  vqi_ptrarray_append(&a, &local);
  vqi_ptrarray_destroy(&a);
  EXPECT_EQ(a.capacity, 0);

  /* By default the elements are heap-freed. */
  ASSERT_EQ(vqi_ptrarray_init(&a, 1), 0);
  // No free function is set after this last init, so init has to put the default back in place of
  // the no-op set earlier on the same variable. Otherwise both blocks would leak.
  vqi_ptrarray_append(&a, malloc(10));
  vqi_ptrarray_append(&a, malloc(20));
  vqi_ptrarray_destroy(&a);
}

// Recycling pools and pool sets: lowest free item first, arrays kept as
// given back, the release rule with counts and owner marks, the slot of
// free_iarr_pool, the release list and the empty automaton slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pool_set.h"
#include "runtime_fixture.h"

namespace {

using PoolSets = Runtime;

// Giving an item back means clearing its in-use byte. The record stays in the item array, so the
// next request finds it again without an allocation.
TEST_F(PoolSets, TheLowestFreeItemIsHandedOutAgain) {
  pool* p = init_pool();
  dstr* a = get_dstr_pool(p);
  dstr* b = get_dstr_pool(p);
  dstr* c = get_dstr_pool(p);
  EXPECT_EQ(p->count, 3u);
  EXPECT_TRUE(a != b && b != c && a != c);
  set_dstr(b, "left over");
  // Index 1 is b's place in the pool. With bytes 0 and 2 still set, it is the lowest and only free
  // item.
  p->in_use->text[1] = 0;
  dstr* again = get_dstr_pool(p);
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->length, 0u);
  EXPECT_STREQ(again->text, "");
  EXPECT_EQ(p->count, 3u);
  // All three marks are set again, so this request has to append a new item, at index 3.
  dstr* fourth = get_dstr_pool(p);
  EXPECT_EQ(fourth, (dstr*)get_parr(p->items, 3));
  rm_dstr_pool(p);
  EXPECT_EQ(live_blocks(), 0u);
}

TEST_F(PoolSets, ArraysComeBackWithTheirValuesAndTablesReset) {
  pool_set* ps = init_pool_set();
  iarr* a = get_iarr_pool(ps->arrays2);
  EXPECT_EQ(a->capacity, 100u);
  // Indexes 0 and 99 are the two ends of a capacity 100 array, so clearing or cutting it on reuse
  // would show in the values read back below.
  set_iarr(a, 0, 41);
  set_iarr(a, 99, 42);
  free_iarr_pool(ps, a);
  EXPECT_EQ(ps->arrays2->in_use->text[0], 0);
  iarr* again = get_iarr_pool(ps->arrays2);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->data[0], 41u);
  EXPECT_EQ(again->data[99], 42u);

  stab* st = get_stab_pool(ps->tables);
  add_stab(st, "word");
  ps->tables->in_use->text[0] = 0;
  EXPECT_EQ(get_stab_pool(ps->tables), st);
  EXPECT_EQ(st->count, 0u);
  rm_pool_set(ps);
  EXPECT_EQ(live_blocks(), 0u);
}

// free_iarr_pool compares addresses in slot 3 only. An array of slot 2 and one of no pool both
// miss, and the mark of slot 3 must survive both calls.
TEST_F(PoolSets, FreeingAnArrayOfAnotherSlotChangesNothing) {
  pool_set* ps = init_pool_set();
  iarr* mine = get_iarr_pool(ps->arrays2);
  iarr* other = get_iarr_pool(ps->arrays);
  free_iarr_pool(ps, other);
  EXPECT_EQ(ps->arrays->in_use->text[0], 1);
  EXPECT_EQ(ps->arrays2->in_use->text[0], 1);
  iarr* stray = init_iarr(4);
  free_iarr_pool(ps, stray);
  EXPECT_EQ(ps->arrays2->in_use->text[0], 1);
  // The mark of mine is still 1, so the pool must make a second array rather than hand mine out
  // twice.
  EXPECT_NE(get_iarr_pool(ps->arrays2), mine);
  // No pool holds stray, so releasing the set would not reach it.
  rm_iarr(stray);
  rm_pool_set(ps);
}

TEST_F(PoolSets, ReleasesFollowTheCountAndTheOwnerMark) {
  pool* p = init_pool();
  get_iarr_pool(p);
  p->ref_count = 3;
  rm_iarr_pool(p);
  EXPECT_EQ(p->ref_count, 2u);
  p->owner = 1;
  p->ref_count = 3;
  rm_iarr_pool(p);
  EXPECT_EQ(p->ref_count, 3u);
  // An owned pool whose count is below 2 is freed all the same.
  p->ref_count = 1;
  rm_iarr_pool(p);
  EXPECT_EQ(live_blocks(), 0u);

  pool_set* ps = init_pool_set();
  ps->ref_count = 2;
  rm_pool_set(ps);
  EXPECT_EQ(ps->ref_count, 1u);
  // The owner mark counts as set for any value but 0; 5 works like the 1 used above.
  ps->owner = 5;
  ps->ref_count = 2;
  rm_pool_set(ps);
  EXPECT_EQ(ps->ref_count, 2u);
  // Owner is still 5 here: a count below 2 frees the set whatever the mark says.
  ps->ref_count = 0;
  rm_pool_set(ps);
  EXPECT_EQ(live_blocks(), 0u);
}

TEST_F(PoolSets, EveryKindIsReleasedWithItsItems) {
  pool_set* ps = init_pool_set();
  set_dstr(get_dstr_pool(ps->strings), "text");
  get_iarr_pool(ps->arrays);
  get_iarr_pool(ps->arrays3);
  imat* m = init_imat();
  set_imat(m, 2, 3, 7);
  // The item is stored by hand, so count must go up with it: the release loop runs to count and
  // would pass over an item beyond it.
  set_parr(ps->matrices->items, ps->matrices->count++, m);
  set_parr(ps->plmrs->items, ps->plmrs->count++, init_plmr(64));
  lset* l = init_lset(10, 100);
  uint32_t seq[] = {1, 2, P_SEQ_END};
  add_lset(l, seq);
  set_parr(ps->lsets->items, ps->lsets->count++, l);
  imap* im = init_imap(10);
  set_imap(im, 3, 4);
  set_parr(ps->imaps->items, ps->imaps->count++, im);
  sdic* d = init_sdic(10, 1);
  add_sdic(d, "key", 1);
  set_parr(ps->sdics->items, ps->sdics->count++, d);
  istack* s = (istack*)p_calloc(sizeof(istack));
  s->values = init_iarr(10);
  set_parr(ps->istacks->items, ps->istacks->count++, s);
  get_stab_pool(ps->table_holders);
  lset2* l2 = init_lset2(10);
  add_lset2(l2, 1, 2);
  set_parr(ps->lset2s->items, ps->lset2s->count++, l2);
  rm_pool_set(ps);
  EXPECT_EQ(live_blocks(), 0u);
}

// Release functions get only the object, with no context argument, so they write to this shared
// log. A test using it has to clear it first.
std::vector<std::string>& release_log() {
  static std::vector<std::string> log;
  return log;
}
void log_a(void* o) { release_log().push_back("a:" + std::string((const char*)o)); }
// A registration may carry a NULL object and still runs, so this one handles NULL; log_a must be
// given a real string.
void log_b(void* o) { release_log().push_back("b:" + std::string(o ? (const char*)o : "none")); }

TEST_F(PoolSets, TheReleaseListRunsInRegistrationOrder) {
  release_log().clear();
  pool_set* ps = init_pool_set();
  static char first[] = "first", second[] = "second";
  // Indexes 7, 2, 9 are deliberately out of order: running by index would log b:first before
  // a:second.
  add_release_list(ps->releases, 7, second, log_a);
  add_release_list(ps->releases, 2, first, log_b);
  add_release_list(ps->releases, 9, nullptr, log_b);
  EXPECT_EQ(get_release_list(ps->releases, 2), first);
  EXPECT_EQ(get_release_list(ps->releases, 20000), nullptr);
  rm_pool_set(ps);
  EXPECT_EQ(release_log(), (std::vector<std::string>{"a:second", "b:first", "b:none"}));

  // An owned list is not released; a shared one loses one reference.
  release_list* list = init_release_list();
  add_release_list(list, 0, first, log_a);
  list->owner = 1;
  rm_release_list(list);
  list->owner = 0;
  list->ref_count = 2;
  rm_release_list(list);
  EXPECT_EQ(list->ref_count, 1u);
  // Still the three entries from the pool set: neither the owned nor the shared release ran log_a.
  EXPECT_EQ(release_log().size(), 3u);
  rm_release_list(list);
  EXPECT_EQ(release_log().back(), "a:first");
}

std::vector<uint32_t>& pool2_log() {
  static std::vector<uint32_t> log;
  return log;
}

TEST_F(PoolSets, AutomatonSlotsUseTheirRegisteredReleases) {
  pool_set2* ps = init_pool_set2();
  EXPECT_EQ(ps->fsos, nullptr);
  EXPECT_EQ(ps->fsos9997, nullptr);
  EXPECT_EQ(ps->speller_work, nullptr);
  get_iarr_pool(ps->arrays);
  rm_pool_set2(ps);  // empty automaton slots, nothing registered
  EXPECT_EQ(live_blocks(), 0u);

  pool2_log().clear();
  set_pool_set2_release(POOL_SET2_FSO, [](void* p) { pool2_log().push_back(1); p_free(p); });
  set_pool_set2_release(POOL_SET2_SPELLER_WORK, [](void* p) { pool2_log().push_back(10); p_free(p); });
  // Slot 4 holds an ordinary pool and takes no registration, so the lookup below gives NULL.
  set_pool_set2_release(4, [](void*) { pool2_log().push_back(4); });
  EXPECT_EQ(get_pool_set2_release(4), nullptr);
  ps = init_pool_set2();
  ps->fsos = p_calloc(16);
  ps->speller_work = p_calloc(16);
  rm_pool_set2(ps);
  EXPECT_EQ(pool2_log(), (std::vector<uint32_t>{1, 10}));
  // Registrations belong to no single pool set and outlive this one, so they are taken back before
  // other tests run.
  set_pool_set2_release(POOL_SET2_FSO, nullptr);
  set_pool_set2_release(POOL_SET2_SPELLER_WORK, nullptr);
  EXPECT_EQ(live_blocks(), 0u);
}

}  // namespace

// Heaps, queues, heap sort and u32 lists.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "heaps.h"
#include "runtime_fixture.h"

namespace {

using Heaps = Runtime;

// A 20-byte suggestion node with its cost in the fourth field.
void put_node(void* at, uint32_t id, float cost) {
  // Clears the whole node first, so the fields that the tests do not set have a known value.
  memset(at, 0, 20);
  memcpy(at, &id, 4);
  memcpy((char*)at + 12, &cost, 4);
}

uint32_t node_id(const void* at) {
  uint32_t id;
  memcpy(&id, at, 4);
  return id;
}

TEST_F(Heaps, CostComparisonPutsTheCheapestAtTheRoot) {
  char a[20], b[20];
  put_node(a, 0, 1.5f);
  put_node(b, 1, 2.5f);
  EXPECT_EQ(cmp_cost_node(a, b), 1);
  EXPECT_EQ(cmp_cost_node(b, a), -1);
  EXPECT_EQ(cmp_cost_node(a, a), 0);

  heap h;
  init_heap(&h);
  EXPECT_EQ(h.capacity, 10000u);
  EXPECT_EQ(h.elem_size, 20u);
  EXPECT_EQ(h.count, 0u);
  // Slot 3 starts 3 x 20 = 60 bytes into storage, which checks both the spacing and the initial
  // order of the pointers.
  EXPECT_EQ((char*)h.nodes[3], h.storage + 60);
  const float costs[] = {5, 3, 9, 1, 7, 3, 0.5f, 8};
  for (uint32_t i = 0; i < 8; i++) put_node(h.nodes[i], i, costs[i]);
  // The record heap has no push: nodes are filled through the pointers and count is set by hand,
  // before any sift can see them.
  h.count = 8;
  // Sifting from the last index to the first makes a heap of any order; calls on leaves return at
  // once.
  for (uint32_t i = 8; i-- > 0;) sift_down_heap(&h, i);
  EXPECT_EQ(node_id(h.nodes[0]), 6u);  // cost 0.5
  sort_heap(&h);
  EXPECT_EQ(h.count, 8u);
  // Ascending in the comparison: the dearest node first.
  std::vector<float> got;
  for (uint32_t i = 0; i < 8; i++) {
    float c;
    memcpy(&c, (char*)h.nodes[i] + 12, 4);
    got.push_back(c);
  }
  EXPECT_EQ(got, (std::vector<float>{9, 8, 7, 5, 3, 3, 1, 0.5f}));
  // The elements never moved: only the pointers did.
  for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(node_id(h.storage + 20 * i), i);

  // 100 is below the capacity, so the nodes must survive; the later request for 20000 replaces the
  // arrays and empties the heap.
  resize_heap(&h, 100);
  EXPECT_EQ(h.capacity, 10000u);
  EXPECT_EQ(h.count, 8u);
  resize_heap(&h, 20000);
  EXPECT_EQ(h.capacity, 20000u);
  EXPECT_EQ(h.count, 0u);
  EXPECT_EQ((char*)h.nodes[19999], h.storage + 20 * 19999);
  free_heap(&h);
}

TEST_F(Heaps, TupleHeapSortsAndDropsDuplicates) {
  tuple_heap* h = init_tuple_heap(2);
  const uint32_t pairs[][2] = {{2, 1}, {1, 5}, {2, 1}, {1, 2}};
  for (const auto& p : pairs) push_tuple_heap(h, p);
  iarr* out = init_iarr(1);
  EXPECT_EQ(sort_uniq_tuple_heap(out, h), 3u);
  // Seven values are compared: three tuples of two, then the end mark.
  EXPECT_EQ(std::vector<uint32_t>(out->data, out->data + 7), (std::vector<uint32_t>{1, 2, 1, 5, 2, 1, P_SEQ_END}));
  EXPECT_EQ(h->count, 0u);

  // An emptied heap yields just the end mark, written at the start of out over the earlier result,
  // and the heap stays usable for the next push.
  EXPECT_EQ(sort_uniq_tuple_heap(out, h), 0u);
  EXPECT_EQ(out->data[0], P_SEQ_END);
  push_tuple_heap(h, pairs[0]);
  EXPECT_EQ(sort_uniq_tuple_heap(out, h), 1u);
  EXPECT_EQ(std::vector<uint32_t>(out->data, out->data + 3), (std::vector<uint32_t>{2, 1, P_SEQ_END}));
  rm_tuple_heap(h);

  // Many random tuples with repeats come out as the sorted distinct set.
  h = init_tuple_heap(3);
  // The fixed seed makes each run use the same tuples. At most 4 x 4 x 6 = 96 differ, so 1000
  // pushes must contain repeats, and they also take the array through four doublings, from 100 to
  // 1600.
  std::mt19937 rng(5);
  std::vector<std::vector<uint32_t>> all;
  for (int i = 0; i < 1000; i++) {
    std::vector<uint32_t> t = {uint32_t(rng() % 4), uint32_t(rng() % 4), uint32_t(rng() % 6)};
    all.push_back(t);
    push_tuple_heap(h, t.data());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  uint32_t n = sort_uniq_tuple_heap(out, h);
  // Stops the test on a mismatch, because the loop below indexes all with n.
  ASSERT_EQ(n, all.size());
  for (uint32_t i = 0; i < n; i++)
    EXPECT_EQ(std::vector<uint32_t>(out->data + 3 * i, out->data + 3 * i + 3), all[i]) << i;
  EXPECT_EQ(out->data[3 * n], P_SEQ_END);
  rm_tuple_heap(h);
  rm_iarr(out);
}

TEST_F(Heaps, TupleHeapDoublesAtTheHundredthPush) {
  tuple_heap* h = init_tuple_heap(1);
  // 99 tuples still leave one slot free at capacity 100; the next push has to double.
  for (uint32_t i = 0; i < 99; i++) push_tuple_heap(h, &i);
  EXPECT_EQ(h->capacity, 100u);
  uint32_t v = 1000;
  push_tuple_heap(h, &v);
  EXPECT_EQ(h->capacity, 200u);
  // Tuple 0 is still the root, so the old contents were copied into the larger array.
  EXPECT_EQ(h->tuples[0], 0u);
  rm_tuple_heap(h);
}

// Reads the first four bytes of an element and is positive when a is greater. The subtraction
// suits the small values used here, whose difference fits an int.
int by_value(const void* a, const void* b) { return (int)*(const uint32_t*)a - (int)*(const uint32_t*)b; }

TEST_F(Heaps, HeapsortFollowsTheQueueOrder) {
  uint32_t v[] = {3, 1, 2};
  heapsort_pqueue(v, 3, 4, by_value, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(v, v + 3), (std::vector<uint32_t>{1, 2, 3}));

  pqueue* q = init_pqueue(3, nullptr);
  // With the least element at the root, the first one popped goes to the last slot, so the result
  // is descending.
  q->order = 0;
  uint32_t w[] = {3, 1, 2};
  heapsort_pqueue(w, 3, 4, by_value, q);
  EXPECT_EQ(std::vector<uint32_t>(w, w + 3), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(q->count, 0u);
  rm_pqueue(q);

  // Records larger than a word, many of them, with ties.
  struct rec {
    // The key has to come first, since by_value looks only at the start of a record.
    uint32_t key;
    char pad[9];
  };
  std::mt19937 rng(9);
  std::vector<rec> recs(5000);
  // 5000 records share at most 300 keys, so ties are certain. Only the key order is checked, as a
  // heap sort does not keep equal elements in their original order.
  for (auto& r : recs) r.key = rng() % 300;
  heapsort_pqueue(recs.data(), (uint32_t)recs.size(), sizeof(rec), by_value, nullptr);
  for (size_t i = 1; i < recs.size(); i++) ASSERT_LE(recs[i - 1].key, recs[i].key) << i;
  heapsort_pqueue(recs.data(), 0, sizeof(rec), by_value, nullptr);  // nothing to do
}

TEST_F(Heaps, QueueWithThreeArgumentComparison) {
  // Static so that the lambda needs no capture: only a lambda without captures converts to the
  // plain function pointer cmp3. The reset on the next line keeps a repeated run from starting
  // with old calls.
  static int calls;
  calls = 0;
  pqueue* q = init_pqueue(2, nullptr);
  q->cmp3 = [](const void* a, const void* b, void* data) {
    calls++;
    int sign = *(int*)data;
    return sign * by_value(a, b);
  };
  int sign = -1;  // reversed: the least element at the root
  // The queue keeps just the address, so sign must live as long as the queue compares.
  q->cmp_data = &sign;
  uint32_t v[] = {5, 9, 1, 7, 3};
  // The reference matters: the queue stores addresses, and a copy in the loop variable would not
  // outlive its turn.
  for (uint32_t& x : v) push_pqueue(q, &x);
  EXPECT_EQ(q->count, 5u);
  std::vector<uint32_t> order;
  while (q->count > 0) {
    void** e = q->elems->data;
    order.push_back(*(uint32_t*)e[0]);
    // A pop by hand: the last element replaces the root and count drops before the sift, which
    // must not see the vacated slot.
    e[0] = e[--q->count];
    sift_down_pqueue(q);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 5, 7, 9}));
  EXPECT_GT(calls, 0);

  // An owned queue is not released; a shared one loses a reference.
  q->owner = 1;
  rm_pqueue(q);
  q->owner = 0;
  q->ref_count = 2;
  rm_pqueue(q);
  EXPECT_EQ(q->ref_count, 1u);
  // With one reference left and no owner, this call does free the queue.
  rm_pqueue(q);
}

std::vector<uint32_t> values_of(const ilist* l) {
  std::vector<uint32_t> v;
  for (; l != nullptr; l = l->next) v.push_back(l->value);
  return v;
}

// Goes through v backwards because add_ilist inserts at the front. A repeated value would be
// dropped, so the lists here hold distinct values.
ilist* list_of(std::vector<uint32_t> v, plmr* pool) {
  ilist* l = nullptr;
  for (size_t i = v.size(); i-- > 0;) l = add_ilist(l, v[i], pool);
  return l;
}

TEST_F(Heaps, Lists) {
  ilist* l = list_of({3, 5, 9}, nullptr);
  EXPECT_EQ(add_ilist(l, 5, nullptr), l);
  EXPECT_EQ(values_of(l), (std::vector<uint32_t>{3, 5, 9}));

  struct {
    std::vector<uint32_t> dst, src, merged;
  } cases[] = {
      {{1, 4, 7}, {2, 4}, {1, 2, 4, 7}},
      {{}, {2, 4}, {2, 4}},
      {{1, 4}, {}, {1, 4}},
      {{5}, {1, 2, 9}, {1, 2, 5, 9}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
  };
  // The nodes of all cases come from this pool and go with it, so the lists are not passed to
  // rm_ilist.
  plmr* pool = init_plmr(256);
  for (const auto& c : cases) {
    ilist* dst = list_of(c.dst, pool);
    ilist* src = list_of(c.src, pool);
    merge_ilist(&dst, src, pool);
    EXPECT_EQ(values_of(dst), c.merged);
    // The merge makes new nodes instead of moving those of src, so src must read the same
    // afterwards.
    EXPECT_EQ(values_of(src), c.src);
  }
  rm_plmr(pool);

  vstream* w = p_fopen("list", "w");
  write_ilist(w, l);
  p_fclose(w);
  // The count 3 and then the values, compared as raw bytes; this matches the little-endian stream
  // on a little-endian host.
  const uint32_t expected[] = {3, 3, 5, 9};
  EXPECT_EQ(file_text("list"), std::string((const char*)expected, sizeof expected));
  vstream* r = p_fopen("list", "r");
  ilist* back = read_ilist(r, nullptr);
  p_fclose(r);
  EXPECT_EQ(values_of(back), values_of(l));
  rm_ilist(&back);
  rm_ilist(&l);
  EXPECT_EQ(l, nullptr);

  // A count of 0 reads as the empty list; a count beyond the stream reads
  // what is there and leaves the stream at its end.
  const uint32_t empty[] = {0};
  put_file("list", std::string((const char*)empty, 4));
  r = p_fopen("list", "r");
  EXPECT_EQ(read_ilist(r, nullptr), nullptr);
  p_fclose(r);
  // The count claims far more than the two words that follow, so the reader has to limit itself to
  // 8 and 6.
  const uint32_t short_list[] = {4000000000u, 8, 6};
  put_file("list", std::string((const char*)short_list, sizeof short_list));
  r = p_fopen("list", "r");
  back = read_ilist(r, nullptr);
  EXPECT_EQ(values_of(back), (std::vector<uint32_t>{8, 6}));
  EXPECT_EQ(r->eof, 1u);
  p_fclose(r);
  rm_ilist(&back);
}

}  // namespace

/*
** Tests of the base library stand-in: counted start and stop, morphed calls,
** lock exclusivity across threads, thread ids and memory pools.
*/
#include "basecore.h"

#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

/* ======================================================================
** Start and stop
*/

TEST(BasecoreStart, RefusesMissingHomesWithAMessage) {
  const char* bad[] = {nullptr, "", "/nonexistent/velquor/home"};
  int before = vqbbActiveCount();
  for (const char* home : bad) {
    char msg[1024] = "";
    EXPECT_NE(vqbbInitialize(home, msg, sizeof msg), 0) << (home ? home : "(null)");
    EXPECT_NE(msg[0], '\0');
  }
  EXPECT_EQ(vqbbActiveCount(), before);
  /* A tiny or missing message buffer is not overrun. */
  char tiny[4] = {'x', 'x', 'x', 'x'};
  EXPECT_NE(vqbbInitialize("", tiny, 2), 0);
  EXPECT_EQ(tiny[1], '\0');
  EXPECT_EQ(tiny[2], 'x');
  EXPECT_NE(vqbbInitialize("", nullptr, 0), 0);
}

TEST(BasecoreStart, CountsStartsAndStopsNeverBelowZero) {
  char dir[4096];
  ASSERT_NE(getcwd(dir, sizeof dir), nullptr);
  std::string file = std::string(dir) + "/basecore_start_probe.txt";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);

  while (vqbbActiveCount() > 0) vqbbTerminate();
  char msg[1024] = "x";
  EXPECT_EQ(vqbbInitialize(dir, msg, sizeof msg), 0); /* a directory */
  EXPECT_EQ(msg[0], '\0');
  EXPECT_EQ(vqbbInitialize(file.c_str(), msg, sizeof msg), 0); /* a file */
  EXPECT_EQ(vqbbActiveCount(), 2);
  vqbbTerminate();
  EXPECT_EQ(vqbbActiveCount(), 1);
  vqbbTerminate();
  vqbbTerminate();
  EXPECT_EQ(vqbbActiveCount(), 0);
  remove(file.c_str());
}

/* ======================================================================
** Morphed calls
*/

struct CountingRecord {
  void (*worker)(void* record);
  int calls;
  std::thread::id ran_on;
};

void count_worker(void* record) {
  CountingRecord* r = static_cast<CountingRecord*>(record);
  r->calls++;
  r->ran_on = std::this_thread::get_id();
}

TEST(BasecoreMorphed, RunsTheWorkerBeforeReturning) {
  CountingRecord record{count_worker, 0, {}};
  EXPECT_EQ(vqThreadMorphedCall(0, &record), 0);
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.ran_on, std::this_thread::get_id());

  vqMorphedRecord empty{nullptr};
  EXPECT_NE(vqThreadMorphedCall(0, &empty), 0);
  EXPECT_NE(vqThreadMorphedCall(0, nullptr), 0);
}

/* ======================================================================
** Locks
*/

/* The result of a try-get of the lock from another thread (released again
** when granted). */
int try_from_other_thread(vqLock* lock, int mode) {
  int rc = -99;
  std::thread t([&] {
    rc = vqLockGet(lock, mode, 0);
    if (rc == 0) vqLockRelease(lock);
  });
  t.join();
  return rc;
}

TEST(BasecoreLock, SharedHoldersTogetherExclusiveAlone) {
  vqLock* lock = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);

  ASSERT_EQ(vqLockGet(lock, VQ_LOCK_SHARED, 1), 0);
  EXPECT_EQ(try_from_other_thread(lock, VQ_LOCK_SHARED), 0);
  EXPECT_NE(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  EXPECT_EQ(vqLockRelease(lock), 0);

  ASSERT_EQ(vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1), 0);
  EXPECT_NE(try_from_other_thread(lock, VQ_LOCK_SHARED), 0);
  EXPECT_NE(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  EXPECT_EQ(vqLockRelease(lock), 0);

  EXPECT_EQ(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  EXPECT_NE(vqLockRelease(lock), 0); /* nothing held */
  vqLockDestroy(lock);
}

TEST(BasecoreLock, BlockingGetWaitsForTheRelease) {
  vqLock* lock = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(vqLockGet(lock, VQ_LOCK_SHARED, 1), 0);
  std::atomic<bool> granted{false};
  std::thread writer([&] {
    EXPECT_EQ(vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1), 0);
    granted = true;
    EXPECT_EQ(vqLockRelease(lock), 0);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_FALSE(granted.load());
  EXPECT_EQ(vqLockRelease(lock), 0);
  writer.join();
  EXPECT_TRUE(granted.load());
  vqLockDestroy(lock);
}

TEST(BasecoreLock, ExclusiveHoldersNeverOverlap) {
  vqLock* lock = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);
  int inside = 0, overlaps = 0, total = 0; /* guarded by the lock */
  std::thread threads[4];
  for (auto& t : threads)
    t = std::thread([&] {
      for (int i = 0; i < 2000; i++) {
        vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
        if (++inside != 1) overlaps++;
        total++;
        inside--;
        vqLockRelease(lock);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(total, 8000);
  vqLockDestroy(lock);
}

/* More threads live at once than there are slots a thread can own: the
** ones beyond count in the shared slots, and a writer waits for every one
** of them. Parked threads first claim every slot a thread can own (by a
** get of another lock), so that the readers of the lock count in the
** shared slots only. */
TEST(BasecoreLock, WritersWaitForReadersInEverySlot) {
  vqLock* lock = vqLockCreate(0, 1);
  vqLock* other = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(other, nullptr);
  constexpr int kParked = 64, kReaders = 8;
  std::atomic<int> parked{0}, holding{0};
  std::atomic<bool> let_go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kParked; i++)
    threads.emplace_back([&] {
      EXPECT_EQ(vqLockGet(other, VQ_LOCK_SHARED, 1), 0);
      EXPECT_EQ(vqLockRelease(other), 0);
      parked++;
      while (!let_go) std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
  while (parked < kParked) std::this_thread::sleep_for(std::chrono::microseconds(100));
  for (int i = 0; i < kReaders; i++)
    threads.emplace_back([&] {
      EXPECT_EQ(vqLockGet(lock, VQ_LOCK_SHARED, 1), 0);
      holding++;
      while (!let_go) std::this_thread::sleep_for(std::chrono::microseconds(100));
      EXPECT_EQ(vqLockRelease(lock), 0);
    });
  while (holding < kReaders) std::this_thread::sleep_for(std::chrono::microseconds(100));
  EXPECT_NE(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  let_go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  vqLockDestroy(lock);
  vqLockDestroy(other);
}

/* Threads that come and go hand their slots on; readers and a writer never
** overlap, and a thread that ends holding the lock still keeps writers
** out. */
TEST(BasecoreLock, SlotsOfEndedThreadsServeNewOnes) {
  vqLock* lock = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);
  std::atomic<bool> done{false};
  int writing = 0; /* guarded by the lock */
  std::atomic<int> overlaps{0};
  std::thread writer([&] {
    while (!done) {
      vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
      writing = 1;
      std::this_thread::yield();
      writing = 0;
      vqLockRelease(lock);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  for (int round = 0; round < 40; round++) {
    std::vector<std::thread> batch;
    for (int i = 0; i < 10; i++)
      batch.emplace_back([&] {
        for (int k = 0; k < 20; k++) {
          vqLockGet(lock, VQ_LOCK_SHARED, 1);
          if (writing) overlaps++;
          vqLockRelease(lock);
        }
      });
    for (auto& t : batch) t.join();
  }
  done = true;
  writer.join();
  EXPECT_EQ(overlaps, 0);

  std::thread leaver([&] { EXPECT_EQ(vqLockGet(lock, VQ_LOCK_SHARED, 1), 0); });
  leaver.join();
  EXPECT_NE(try_from_other_thread(lock, VQ_LOCK_EXCLUSIVE), 0);
  vqLockDestroy(lock);
}

/* A thread holds up to 16 locks at once, in any order of release. */
TEST(BasecoreLock, SixteenLocksHeldAtOnceReleasedInAnyOrder) {
  std::vector<vqLock*> locks;
  for (int i = 0; i < 17; i++) locks.push_back(vqLockCreate(0, 1));
  for (int i = 0; i < 16; i++) ASSERT_EQ(vqLockGet(locks[i], i % 2, 1), 0) << i;
  EXPECT_NE(vqLockGet(locks[16], VQ_LOCK_SHARED, 1), 0);
  for (int i : {3, 0, 15, 8}) EXPECT_EQ(vqLockRelease(locks[i]), 0) << i;
  EXPECT_NE(vqLockRelease(locks[3]), 0);
  EXPECT_EQ(vqLockGet(locks[16], VQ_LOCK_SHARED, 1), 0);
  /* What is still held is held as it was taken. */
  for (int i = 1; i < 16; i++) {
    if (i == 3 || i == 8 || i == 15) continue;
    EXPECT_NE(try_from_other_thread(locks[i], VQ_LOCK_EXCLUSIVE), 0) << i;
    EXPECT_EQ(try_from_other_thread(locks[i], VQ_LOCK_SHARED), i % 2 ? 1 : 0) << i;
  }
  for (int i : {3, 0, 15, 8}) EXPECT_EQ(try_from_other_thread(locks[i], VQ_LOCK_EXCLUSIVE), 0) << i;
  for (int i = 1; i <= 16; i++) {
    if (i != 3 && i != 8 && i != 15) {
      EXPECT_EQ(vqLockRelease(locks[i]), 0) << i;
    }
  }
  for (vqLock* l : locks) vqLockDestroy(l);
}

TEST(BasecoreLock, CountsEveryGetAndRefusesBadArguments) {
  vqLock* lock = vqLockCreate(0, 1);
  ASSERT_NE(lock, nullptr);
  uint64_t before = vqLockGetCount();
  EXPECT_EQ(vqLockGet(lock, VQ_LOCK_SHARED, 1), 0);
  EXPECT_EQ(vqLockRelease(lock), 0);
  EXPECT_NE(vqLockGet(lock, 7, 1), 0);
  EXPECT_NE(vqLockGet(nullptr, VQ_LOCK_SHARED, 1), 0);
  EXPECT_EQ(vqLockGetCount() - before, 3u);
  EXPECT_NE(vqLockRelease(nullptr), 0);
  vqLockDestroy(lock);
  vqLockDestroy(nullptr);
}

TEST(BasecoreThread, IdsAreKernelThreadIds) {
  uint32_t main_id = vqThreadID();
  EXPECT_EQ(main_id, (uint32_t)gettid());
  uint32_t other_id = 0;
  std::thread t([&] { other_id = vqThreadID(); });
  t.join();
  EXPECT_NE(other_id, 0u);
  EXPECT_NE(other_id, main_id);
  /* A forked child's thread gets its own id, not the parent's cached one. */
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(vqThreadID() == (uint32_t)gettid() && vqThreadID() != main_id ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/* ======================================================================
** Memory pools
*/

TEST(BasecorePool, AllocatesZeroedAndReallocatesKeepingContents) {
  vqMemPoolParams params{0x20000, 4096};
  vqMemPool* pool = vqMemPoolCreate(&params);
  ASSERT_NE(pool, nullptr);

  unsigned char* a = static_cast<unsigned char*>(vqmpAlloc(pool, 64, 0));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 64; i++) ASSERT_EQ(a[i], 0);
  memset(a, 0x5A, 64);
  unsigned char* b = static_cast<unsigned char*>(vqmpRealloc(pool, a, 100000, 0));
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 64; i++) ASSERT_EQ(b[i], 0x5A);
  for (int i = 64; i < 100000; i += 997) ASSERT_EQ(b[i], 0);
  unsigned char* c = static_cast<unsigned char*>(vqmpRealloc(pool, b, 8, 0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[7], 0x5A);
  vqmpRelease(pool, c);

  void* fresh = vqmpRealloc(pool, nullptr, 16, 0); /* a null piece allocates */
  EXPECT_NE(fresh, nullptr);
  void* empty = vqmpAlloc(pool, 0, 0);
  EXPECT_NE(empty, nullptr);
  vqmpRelease(pool, nullptr);
  vqMemPoolDestroy(pool);
}

TEST(BasecorePool, DestroyFreesWhatIsStillAllocated) {
  /* Under the leak checker, a piece left behind by destroy fails the run. */
  vqMemPoolParams params{0x20000, 0};
  vqMemPool* pool = vqMemPoolCreate(&params);
  ASSERT_NE(pool, nullptr);
  void* pieces[50];
  for (int i = 0; i < 50; i++) {
    pieces[i] = vqmpAlloc(pool, (size_t)(i * 37 + 1), 0);
    ASSERT_NE(pieces[i], nullptr);
  }
  for (int i = 0; i < 50; i += 3) vqmpRelease(pool, pieces[i]);
  for (int i = 1; i < 50; i += 3) pieces[i] = vqmpRealloc(pool, pieces[i], 5000, 0);
  vqMemPoolDestroy(pool);

  EXPECT_EQ(vqMemPoolCreate(nullptr), nullptr);
  EXPECT_EQ(vqmpAlloc(nullptr, 8, 0), nullptr);
  vqMemPoolDestroy(nullptr);
}

// Released pieces are handed out again: a reused piece is zeroed like a
// new one, and pieces handed out at the same time never share bytes.
TEST(BasecorePool, ReusedPiecesAreZeroedAndApart) {
  vqMemPoolParams params{0x20000, 4096};
  vqMemPool* pool = vqMemPoolCreate(&params);
  ASSERT_NE(pool, nullptr);
  const size_t sizes[] = {0, 1, 8, 15, 16, 17, 100, 256, 257, 1000, 2064, 4096, 8191, 8192, 8193, 40000};
  for (int round = 0; round < 3; round++) {
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int copy = 0; copy < 40; copy++)
      for (size_t size : sizes) {
        unsigned char* p = static_cast<unsigned char*>(vqmpAlloc(pool, size, 0));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        for (size_t i = 0; i < size; i++) ASSERT_EQ(p[i], 0) << "round " << round << " size " << size;
        memset(p, 0xA5, size);
        live.emplace_back(p, size);
      }
    std::vector<std::pair<unsigned char*, size_t>> sorted = live;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); i++)
      ASSERT_LE(sorted[i - 1].first + std::max<size_t>(sorted[i - 1].second, 1), sorted[i].first);
    /* Every other piece goes back now, the rest stay for the next round. */
    for (size_t i = 0; i < live.size(); i += 2) vqmpRelease(pool, live[i].first);
    /* Unzeroed pieces are still pieces of their own: apart from the
    ** pieces that stay. */
    unsigned char* raw = static_cast<unsigned char*>(vqmpAlloc(pool, 64, VQMP_UNZEROED));
    ASSERT_NE(raw, nullptr);
    for (size_t i = 1; i < live.size(); i += 2)
      ASSERT_TRUE(raw + 64 <= live[i].first ||
                  live[i].first + std::max<size_t>(live[i].second, 1) <= raw)
          << "round " << round;
    vqmpRelease(pool, raw);
  }
  vqMemPoolDestroy(pool);
}

// Resizing in every direction keeps the contents up to the smaller size and
// zeroes whatever grows, also bytes a shrink gave up before.
TEST(BasecorePool, ResizingKeepsContentsAndZeroesGrowth) {
  vqMemPoolParams params{0x20000, 0};
  vqMemPool* pool = vqMemPoolCreate(&params);
  ASSERT_NE(pool, nullptr);
  const size_t steps[] = {10, 16, 12, 16, 200, 5, 9000, 100, 60000, 20000, 3, 0, 300};
  unsigned char* p = static_cast<unsigned char*>(vqmpAlloc(pool, 1, 0));
  ASSERT_NE(p, nullptr);
  size_t size = 1;
  std::vector<unsigned char> model(1, 0);
  for (size_t next : steps) {
    /* The piece's bytes are written with a pattern first. */
    for (size_t i = 0; i < size; i++) p[i] = model[i] = (unsigned char)(i * 7 + size);
    p = static_cast<unsigned char*>(vqmpRealloc(pool, p, next, 0));
    ASSERT_NE(p, nullptr) << next;
    model.resize(next, 0);
    for (size_t i = 0; i < next; i++) ASSERT_EQ(model[i], p[i]) << size << " to " << next << " at " << i;
    size = next;
  }
  vqmpRelease(pool, p);
  vqMemPoolDestroy(pool);
}

// Threads sharing a pool (clones share the knowledge base's) take and give
// back pieces at once; each keeps its own bytes.
TEST(BasecorePool, ThreadsShareAPool) {
  vqMemPoolParams params{0x20000, 0};
  vqMemPool* pool = vqMemPoolCreate(&params);
  ASSERT_NE(pool, nullptr);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&, t] {
      std::vector<unsigned char*> mine;
      for (int i = 0; i < 2000; i++) {
        size_t size = (size_t)(i * 13 % 700) + 1;
        unsigned char* p = static_cast<unsigned char*>(vqmpAlloc(pool, size, 0));
        if (!p || p[0] != 0) wrong++;
        if (!p) continue;
        memset(p, t + 1, size);
        mine.push_back(p);
        if (i % 3 == 0) {
          unsigned char* back = mine[mine.size() / 2];
          if (back[0] != t + 1) wrong++;
          vqmpRelease(pool, back);
          mine.erase(mine.begin() + (long)(mine.size() / 2));
        }
      }
      for (unsigned char* p : mine) {
        if (p[0] != t + 1) wrong++;
        vqmpRelease(pool, p);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, wrong.load());
  vqMemPoolDestroy(pool);
}

TEST(BasecorePool, ForeignPiecesAreRefused) {
  vqMemPoolParams params{0x20000, 0};
  vqMemPool* one = vqMemPoolCreate(&params);
  vqMemPool* two = vqMemPoolCreate(&params);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  void* piece = vqmpAlloc(one, 32, 0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(vqmpRealloc(two, piece, 64, 0), nullptr); /* not two's piece */
  vqmpRelease(two, piece);                            /* ignored */
  vqMemPoolDestroy(two);
  vqMemPoolDestroy(one); /* frees the piece */
}

}  // namespace

/* ----------------------------------------------------------------------
** Events and the fatal-signal handler of the server's start.
*/

#include <signal.h>
#include <sys/wait.h>

namespace {

TEST(BasecoreEvent, PostWakesWaitersAndStays) {
  vqbEvent* ev = vqbEventCreate();
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(vqbEventValue(ev), 0);
  EXPECT_EQ(vqbEventWait(ev, 0), 0);
  std::thread poster([ev] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vqbEventPost(ev, 1);
  });
  EXPECT_EQ(vqbEventWait(ev, 60000), 1); /* woken by the post, not the time-out */
  poster.join();
  EXPECT_EQ(vqbEventWait(ev, 0), 1);
  vqbEventDestroy(ev);
  vqbEventPost(nullptr, 1);
  EXPECT_EQ(vqbEventValue(nullptr), 0);
}

TEST(BasecoreEvent, TimeOutsClearAndWaitsWithoutLimit) {
  vqbEvent* ev = vqbEventCreate();
  ASSERT_NE(ev, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(vqbEventWait(ev, 50), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  vqbEventPost(ev, 7);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(vqbEventWait(ev, 60000), 7);
  EXPECT_EQ(vqbEventWait(ev, -1), 7); /* stays posted */
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  vqbEventClear(ev);
  EXPECT_EQ(vqbEventValue(ev), 0);
  EXPECT_EQ(vqbEventWait(ev, 0), 0);
  /* a negative time-out waits until another thread posts */
  std::atomic<bool> posted{false};
  std::thread poster([ev, &posted] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    posted.store(true);
    vqbEventPost(ev, 0);
  });
  EXPECT_EQ(vqbEventWait(ev, -1), 1); /* a post of 0 counts as posted */
  EXPECT_TRUE(posted.load());
  poster.join();
  vqbEventClear(ev);
  /* the server's stop loop: ticks until the stop event is posted */
  int ticks = 0;
  std::thread stopper([ev] {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    vqbEventPost(ev, 1);
  });
  while (vqbEventWait(ev, 10) == 0) ticks++;
  stopper.join();
  EXPECT_GE(ticks, 1);
  vqbEventClear(nullptr);
  vqbEventDestroy(ev);
}

TEST(BasecoreAtom, SixtyFourThreadsCountExactly) {
  vqAtom counter = {0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 64; t++)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 1000; i++) vqAtomAdd(&counter);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(vqAtomGet(&counter), 64000);
  threads.clear();
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 1000; i++) vqAtomSub(&counter);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(vqAtomGet(&counter), 56000);
}

TEST(BasecoreAtom, CountersWrapAtTheirEnds) {
  vqAtom c = {INT32_MAX};
  EXPECT_EQ(vqAtomAdd(&c), INT32_MIN);
  EXPECT_EQ(vqAtomSub(&c), INT32_MAX);
}

TEST(BasecoreAtom, SetCompareSetAndOr) {
  vqAtom c = {5};
  EXPECT_EQ(vqAtomAdd(&c), 6);
  EXPECT_EQ(vqAtomSub(&c), 5);
  EXPECT_EQ(vqAtomSet(&c, 2), 5);
  EXPECT_EQ(vqAtomCompareSet(&c, 3, 9), 2); /* not 3: left alone */
  EXPECT_EQ(vqAtomGet(&c), 2);
  EXPECT_EQ(vqAtomCompareSet(&c, 2, 9), 2);
  EXPECT_EQ(vqAtomGet(&c), 9);
  /* the drain flag of a run: or, then the last decrement meets it exactly */
  EXPECT_EQ(vqAtomSet(&c, 1), 9);
  EXPECT_EQ(vqAtomOr(&c, 0x40000000), 0x40000001);
  EXPECT_EQ(vqAtomSub(&c), 0x40000000);
}

/* A task that counts how many of its kind run at once. */
struct CountingTask {
  vqTPTask base;
  std::atomic<int>* running;
  std::atomic<int>* peak;
  std::atomic<int>* done;
  int sleep_ms;
};

void counting_run(vqTPTask* task, void* arg, vqTPDone* done) {
  (void)arg;
  CountingTask* t = reinterpret_cast<CountingTask*>(task);
  int now = t->running->fetch_add(1) + 1;
  int seen = t->peak->load();
  while (now > seen && !t->peak->compare_exchange_weak(seen, now)) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(t->sleep_ms));
  t->running->fetch_sub(1);
  t->done->fetch_add(1);
  done->table->complete(done);
}

const vqTPTaskTable k_counting_table = {nullptr, counting_run};

/* Tasks of one test that share their counters. */
struct CountingTasks {
  std::atomic<int> running{0}, peak{0}, done{0};
  std::vector<CountingTask> tasks;
  CountingTasks(size_t n, int sleep_ms)
      : tasks(n, CountingTask{{&k_counting_table}, &running, &peak, &done, sleep_ms}) {}
};

TEST(BasecoreThreadPool, NeverMoreThanTheMaximumRunAtOnce) {
  vqTPCreateRecord rec = {1, 4, 0, 5000000, 0x40000000};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  CountingTasks c(16, 100);
  for (auto& t : c.tasks) ASSERT_EQ(vqTPEnqueue(pool, &t.base, 0), 0);
  for (int i = 0; i < 200 && c.done.load() < 16; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(c.done.load(), 16);
  EXPECT_LE(c.peak.load(), 4);
  EXPECT_GE(c.peak.load(), 2); /* threads beyond the minimum started */
  EXPECT_EQ(vqTPCompletedCount(pool), 16u);
  vqTPDestroy(pool);
}

TEST(BasecoreThreadPool, DestroyRunsEveryQueuedTask) {
  vqTPCreateRecord rec = {1, 1, 0, 0, 0x40000000};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  CountingTasks c(10, 20);
  for (auto& t : c.tasks) ASSERT_EQ(vqTPEnqueue(pool, &t.base, 0), 0);
  vqTPDestroy(pool);
  EXPECT_EQ(c.done.load(), 10);
  EXPECT_EQ(c.peak.load(), 1);
}

TEST(BasecoreThreadPool, IdleThreadsEndAndTheRestStillServe) {
  /* threads above the minimum end after 10 ms idle; later tasks still run */
  vqTPCreateRecord rec = {0, 3, 0, 10000, 0};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  CountingTasks c(6, 5);
  for (int i = 0; i < 3; i++) ASSERT_EQ(vqTPEnqueue(pool, &c.tasks[i].base, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 3; i < 6; i++) ASSERT_EQ(vqTPEnqueue(pool, &c.tasks[i].base, 0), 0);
  vqTPDestroy(pool);
  EXPECT_EQ(c.done.load(), 6);
}

TEST(BasecoreThreadPool, RefusesBadRecordsAndTasks) {
  vqTPCreateRecord zero = {0, 0, 0, 0, 0}, inverted = {4, 2, 0, 0, 0};
  EXPECT_EQ(vqTPCreate(nullptr), nullptr);
  EXPECT_EQ(vqTPCreate(&zero), nullptr);
  EXPECT_EQ(vqTPCreate(&inverted), nullptr);
  vqTPCreateRecord rec = {1, 1, 0, 0, 0};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(vqTPEnqueue(pool, nullptr, 0), -1);
  vqTPTask no_table = {nullptr};
  EXPECT_EQ(vqTPEnqueue(pool, &no_table, 0), -1);
  EXPECT_EQ(vqTPEnqueue(nullptr, &no_table, 0), -1);
  vqTPDestroy(pool);
  vqTPDestroy(nullptr);
}

/* A call that holds its pool thread until it is let go. */
struct HeldCall {
  std::mutex m;
  std::condition_variable cv;
  bool started = false, go = false;
  std::atomic<int> runs{0};
};
void held_call(void* arg) {
  auto* h = static_cast<HeldCall*>(arg);
  std::unique_lock<std::mutex> hold(h->m);
  h->started = true;
  h->cv.notify_all();
  h->cv.wait(hold, [h] { return h->go; });
  h->runs++;
}
void counted_call(void* arg) { static_cast<std::atomic<int>*>(arg)->fetch_add(1); }

/* Lets a held call go after ms milliseconds, on a thread of its own. */
std::thread release_later(HeldCall* h, int ms) {
  return std::thread([h, ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::lock_guard<std::mutex> hold(h->m);
    h->go = true;
    h->cv.notify_all();
  });
}

void wait_started(HeldCall* h) {
  std::unique_lock<std::mutex> hold(h->m);
  h->cv.wait(hold, [h] { return h->started; });
}

/* Threads of this process. */
size_t thread_count() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)e;
    n++;
  }
  return n;
}

TEST(BasecoreThreadPool, CancelWithdrawsTheOwnersQueuedCallsAndWaitsForItsRunningOne) {
  vqTPCreateRecord rec = {0, 1, 0, 0, 0};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  int owner_a = 0, owner_b = 0;
  HeldCall held;
  std::atomic<int> a_runs{0}, b_runs{0};
  ASSERT_EQ(vqTPEnqueueCall(pool, held_call, &held, &owner_a), 0);
  wait_started(&held);
  /* the one thread is busy: these wait in the queue */
  for (int i = 0; i < 3; i++) ASSERT_EQ(vqTPEnqueueCall(pool, counted_call, &a_runs, &owner_a), 0);
  for (int i = 0; i < 2; i++) ASSERT_EQ(vqTPEnqueueCall(pool, counted_call, &b_runs, &owner_b), 0);
  std::thread releaser = release_later(&held, 200);
  vqTPCancel(pool, &owner_a);
  EXPECT_EQ(held.runs.load(), 1); /* the cancel waited for the running call */
  releaser.join();
  vqTPDestroy(pool); /* runs what is still queued */
  EXPECT_EQ(a_runs.load(), 0);
  EXPECT_EQ(b_runs.load(), 2);
  EXPECT_EQ(vqTPEnqueueCall(nullptr, counted_call, &a_runs, nullptr), -1);
  vqTPCancel(nullptr, nullptr);
}

TEST(BasecoreThreadPool, CancelOfNoOwnerWithdrawsEveryQueuedCall) {
  vqTPCreateRecord rec = {0, 2, 0, 0, 0};
  vqTPool* pool = vqTPCreate(&rec);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(vqTPEnqueueCall(pool, nullptr, nullptr, nullptr), -1);
  HeldCall h1, h2;
  ASSERT_EQ(vqTPEnqueueCall(pool, held_call, &h1, nullptr), 0);
  ASSERT_EQ(vqTPEnqueueCall(pool, held_call, &h2, &rec), 0);
  wait_started(&h1);
  wait_started(&h2);
  std::atomic<int> runs{0};
  ASSERT_EQ(vqTPEnqueueCall(pool, counted_call, &runs, &rec), 0);
  ASSERT_EQ(vqTPEnqueueCall(pool, counted_call, &runs, nullptr), 0);
  std::thread r1 = release_later(&h1, 200), r2 = release_later(&h2, 250);
  vqTPCancel(pool, nullptr);
  EXPECT_EQ(h1.runs.load() + h2.runs.load(), 2); /* both running calls returned */
  r1.join();
  r2.join();
  vqTPDestroy(pool);
  EXPECT_EQ(runs.load(), 0);
}

TEST(BasecoreThreadPool, IdleMaxBoundsTheIdleThreadsThatEnd) {
  /* two idle threads after the calls; with 1 kept idle, one ends after
  ** the 10 ms, with 2 kept none does */
  for (uint32_t idle_max : {1u, 2u}) {
    vqTPCreateRecord rec = {0, 2, 0, 10000, 0};
    vqTPool* pool = vqTPCreate(&rec);
    ASSERT_NE(pool, nullptr);
    vqTPSetIdleMax(pool, idle_max);
    HeldCall h1, h2;
    ASSERT_EQ(vqTPEnqueueCall(pool, held_call, &h1, nullptr), 0);
    ASSERT_EQ(vqTPEnqueueCall(pool, held_call, &h2, nullptr), 0);
    wait_started(&h1);
    wait_started(&h2);
    size_t busy = thread_count();
    std::thread r1 = release_later(&h1, 0), r2 = release_later(&h2, 0);
    r1.join();
    r2.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(thread_count(), busy - (2 - idle_max)) << "idle_max " << idle_max;
    vqTPDestroy(pool);
  }
}

int g_report_fd = -1;
/* Runs in the signal handler: write(2) only. */
void note_fatal(int signo) {
  unsigned char b = (unsigned char)signo;
  if (write(g_report_fd, &b, 1) != 1) _exit(3);
}

TEST(BasecoreHandler, ReportsAFatalSignalAndEndsByIt) {
  vqbEvent* ev = vqbEventCreate();
  ASSERT_EQ(vqbInstallHandler(ev, note_fatal), 0);
  EXPECT_EQ(vqbInstallHandler(ev, note_fatal), EBUSY);
  EXPECT_EQ(vqbHandlerStopEvent(), ev);
  struct sigaction pipe_action;
  sigaction(SIGPIPE, nullptr, &pipe_action);
  EXPECT_EQ(pipe_action.sa_handler, SIG_IGN);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_report_fd = fds[1];
  pid_t pid = fork();
  if (pid == 0) {
    raise(SIGFPE);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGFPE);
  unsigned char reported = 0;
  EXPECT_EQ(read(fds[0], &reported, 1), 1);
  EXPECT_EQ(reported, SIGFPE);
  close(fds[0]);
  close(fds[1]);
  vqbRemoveHandler();
  EXPECT_EQ(vqbHandlerStopEvent(), nullptr);
  vqbEventDestroy(ev);
}

}  // namespace

// The speller subsystem's start and stop as the run time's life: counted
// starts, the registry of thread instances, and the last stop freeing every
// instance and every block still tracked (the leak checker sees the rest).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "speller_subsystem.h"
#include "vqpm_speller.h"

TEST(Subsystem, StartsAreCountedAndTheLastStopTearsDown) {
  EXPECT_FALSE(speller_subsystem_running());
  EXPECT_EQ(p_instance(), nullptr);
  EXPECT_EQ(vqpm_speller_subsystem_free(), 0);  // a stop without a start does nothing

  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  // Something for the last stop to free: a file, an open handle, a plain
  // and an orphaned block, and another thread's instance with its block.
  vstream* vs = p_fopen("kept", "w");
  ASSERT_NE(vs, nullptr);
  p_fputs("text", vs);
  p_alloc(100);
  std::thread([] {
    p_fopen("theirs", "w");
    p_alloc(50);
    track_orphan_thread();
    p_alloc(60);
  }).join();

  EXPECT_EQ(vqpm_speller_subsystem_free(), 0);
  EXPECT_TRUE(speller_subsystem_running());
  EXPECT_NE(p_instance(), nullptr);
  EXPECT_EQ(vs->file->size, 4u);  // nothing was freed by the first stop

  EXPECT_EQ(vqpm_speller_subsystem_free(), 0);
  EXPECT_FALSE(speller_subsystem_running());
  EXPECT_EQ(p_instance(), nullptr);
  EXPECT_EQ(p_stdout(), nullptr);
  EXPECT_EQ(p_fopen("kept", "r"), nullptr);
  EXPECT_EQ(track_table, nullptr);
}

TEST(Subsystem, ARestartGivesAFreshRunTime) {
  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  p_fopen("old", "w");
  ASSERT_EQ(vqpm_speller_subsystem_free(), 0);
  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  EXPECT_EQ(p_fopen("old", "r"), nullptr);
  EXPECT_EQ(track_stripe_of_thread()->slot_count, 0u);
  ASSERT_EQ(vqpm_speller_subsystem_free(), 0);
}

TEST(Subsystem, EndThreadGivesANewEmptyInstance) {
  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  thread_instance* first = p_instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p_instance(), first);  // found again, not made again
  p_fclose(p_fopen("mine", "w"));
  p_fputs("noise", p_stderr());
  EXPECT_EQ(p_end_thread(), 0);

  thread_instance* second = p_instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(p_fopen("mine", "r"), nullptr);
  EXPECT_EQ(p_stderr()->file->size, 0u);
  EXPECT_EQ(p_stdin()->pos, 0u);
  ASSERT_EQ(vqpm_speller_subsystem_free(), 0);
}

TEST(Subsystem, EachThreadHasItsOwnInstance) {
  ASSERT_EQ(vqpm_speller_subsystem_init(), 0);
  thread_instance* mine = p_instance();
  thread_instance* theirs = nullptr;
  vstream* their_stdout = nullptr;
  std::thread([&] {
    theirs = p_instance();
    their_stdout = p_stdout();
  }).join();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_NE(their_stdout, p_stdout());

  // Many threads at once: the registry lock keeps every insertion.
  // They all live until the last one has its instance, so no thread id is
  // reused among them.
  std::thread threads[8];
  thread_instance* seen[8] = {};
  std::atomic<int> arrived{0};
  for (int i = 0; i < 8; i++)
    threads[i] = std::thread([&seen, &arrived, i] {
      for (int k = 0; k < 100; k++) seen[i] = p_instance();
      p_printf("thread %d\n", i);
      arrived++;
      while (arrived.load() < 8) std::this_thread::yield();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; i++) {
    ASSERT_NE(seen[i], nullptr);
    for (int j = 0; j < i; j++) EXPECT_NE(seen[i], seen[j]);
  }
  ASSERT_EQ(vqpm_speller_subsystem_free(), 0);
}

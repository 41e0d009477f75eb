// Test fixture of the run time: each test runs between one start and one
// stop of the speller subsystem, so whatever a test leaves behind is freed
// by the stop (and a leak would show under the leak checker).
#ifndef PM_RUNTIME_FIXTURE_H
#define PM_RUNTIME_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <thread>

#include "htab.h"

#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

class Runtime : public ::testing::Test {
 public:
  static void put_file_for_tests(const char* name, const std::string& bytes) { put_file(name, bytes); }
  static std::string file_text_for_tests(const char* name) { return file_text(name); }

 protected:
  void SetUp() override { ASSERT_EQ(vqpm_speller_subsystem_init(), 0); }
  void TearDown() override { EXPECT_EQ(vqpm_speller_subsystem_free(), 0); }

  // A file of the calling thread holding bytes.
  static void put_file(const char* name, const std::string& bytes) {
    vstream* vs = p_fopen(name, "w");
    ASSERT_NE(vs, nullptr);
    ASSERT_EQ(p_fwrite(bytes.data(), 1, bytes.size(), vs), bytes.size());
    p_fclose(vs);
  }

  // The whole content of a file of the calling thread ("" when missing).
  static std::string file_text(const char* name) {
    vstream* vs = p_fopen(name, "r");
    if (vs == nullptr) return "";
    std::string s(vs->file->data, vs->file->size);
    p_fclose(vs);
    return s;
  }
};

// The blocks of the calling thread's allocation table still in use.
inline uint32_t live_blocks() {
  const track_tab* t = track_stripe_of_thread();
  uint32_t live = 0;
  for (uint32_t s = 0; s < t->slot_count; s++) live += t->blocks[s] != nullptr;
  return live;
}

// The names of the calling thread's in-memory files (its own entries such
// as "<stdin>" left out).
inline std::set<std::string> thread_file_names() {
  std::set<std::string> names;
  htab_iter* it = iter_htab(p_instance());
  for (htab_entry* e = it->entry; e != nullptr; e = next_iter_htab(it))
    if (e->key[0] != '<') names.insert(e->key);
  free(it);
  return names;
}

#endif  // PM_RUNTIME_FIXTURE_H

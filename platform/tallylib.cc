/*
** The counting library stand-in (see tallylib.h): one hash table per
** condition from key bytes to a row count. Tested by tallylib_test.cc.
*/
#include "tallylib.h"

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// The vector is indexed by condition, so the same key under two conditions has two separate
// counts. The completed flag splits the handle's life in two: keys are pushed before it is set,
// and counts are read after.
struct tally_handle {
  std::vector<std::unordered_map<std::string, uint64_t>> counts;
  tally_progress_fn progress = nullptr;
  void* context = nullptr;
  uint64_t budget = 0;
  std::string tempDirectory;
  uint64_t keyBytes = 0;
  bool completed = false;
};

namespace {

// The sign of condition is tested before the cast, since a negative value would become a huge
// index. A key of length 0 is refused.
bool valid_key(const tally_handle* h, int condition, int length, const unsigned char* key) {
  return h != nullptr && condition >= 0 && (size_t)condition < h->counts.size() && length > 0 && key != nullptr;
}

}  // namespace

extern "C" int tally_initialize2(int conditions, uint64_t memoryBytes, const char* tempDirectory,
                                 tally_progress_fn progress, void* context, int logSetting, int blockSize,
                                 tally_handle** handle) {
  (void)logSetting, (void)blockSize;
  if (handle == nullptr) return TALLY_ERR_ARGUMENT;
  *handle = nullptr;
  if (conditions < 1) return TALLY_ERR_ARGUMENT;
  tally_handle* h = new (std::nothrow) tally_handle();
  if (h == nullptr) return TALLY_ERR_NOMEM;
  // The nothrow new covers only the handle itself; the resize and the string copy can still throw.
  // The half-built handle is freed here, and no exception crosses the C interface.
  try {
    h->counts.resize((size_t)conditions);
    h->tempDirectory = tempDirectory ? tempDirectory : "";
  } catch (const std::bad_alloc&) {
    delete h;
    return TALLY_ERR_NOMEM;
  }
  h->progress = progress, h->context = context, h->budget = memoryBytes;
  *handle = h;
  return TALLY_OK;
}

extern "C" int tally_push_item(tally_handle* h, int condition, int length, const unsigned char* key) {
  if (!valid_key(h, condition, length, key)) return TALLY_ERR_ARGUMENT;
  if (h->completed) return TALLY_ERR_ORDER;
  try {
    // An existing entry is left as it is by emplace, and it.second tells whether the key is new. A
    // 5-byte key pushed three times thus counts 3 but adds 5 to keyBytes once. The explicit length
    // keeps zero bytes inside a key.
    auto it = h->counts[(size_t)condition].emplace(std::string((const char*)key, (size_t)length), 0);
    if (it.second) h->keyBytes += (uint64_t)length;
    it.first->second++;
  } catch (const std::bad_alloc&) {
    return TALLY_ERR_NOMEM;
  }
  return TALLY_OK;
}

extern "C" int tally_complete_counts2(tally_handle* h, int flags, int reserved) {
  (void)flags, (void)reserved;
  if (h == nullptr) return TALLY_ERR_ARGUMENT;
  // A nonzero answer from the callback returns before completed is set, so keys can still be
  // pushed and completion tried again.
  if (h->progress && h->progress(100, "counting keys", h->context)) return TALLY_ERR_STOPPED;
  h->completed = true;
  return TALLY_OK;
}

extern "C" int tally_get_item_count(tally_handle* h, int condition, int length, const unsigned char* key,
                                    uint64_t* count) {
  if (!valid_key(h, condition, length, key) || count == nullptr) return TALLY_ERR_ARGUMENT;
  if (!h->completed) return TALLY_ERR_ORDER;
  const auto& table = h->counts[(size_t)condition];
  // Looked up with find, so asking adds no entry; a key never pushed gives count 0 and TALLY_OK.
  auto it = table.find(std::string((const char*)key, (size_t)length));
  *count = it == table.end() ? 0 : it->second;
  return TALLY_OK;
}

extern "C" int tally_get_mem_size(tally_handle* h, int flags, uint64_t* bytes) {
  (void)flags;
  if (h == nullptr || bytes == nullptr) return TALLY_ERR_ARGUMENT;
  uint64_t entries = 0;
  // An estimate that leaves out the bucket arrays. With 32-byte strings and 8-byte pointers an
  // entry costs 56 bytes, so two 5-byte keys give 10 + 112 = 122.
  for (const auto& table : h->counts) entries += table.size();
  /* Key bytes, plus a string, a count and a hash node per entry. */
  *bytes = h->keyBytes + entries * (sizeof(std::string) + sizeof(uint64_t) + 2 * sizeof(void*));
  return TALLY_OK;
}

extern "C" const char* tally_get_error_string(int code) {
  switch (code) {
    case TALLY_OK: return "No error";
    case TALLY_ERR_STOPPED: return "The counting was stopped on request";
    case TALLY_ERR_ARGUMENT: return "A call of the counting library had a bad argument";
    case TALLY_ERR_NOMEM: return "The counting library ran out of memory";
    case TALLY_ERR_ORDER: return "A call of the counting library came out of order";
    default: return "Unknown counting library error";
  }
}

// A null handle is accepted, as deleting null does nothing.
extern "C" int tally_shutdown(tally_handle* h) {
  delete h;
  return TALLY_OK;
}

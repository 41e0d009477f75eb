/*
** The clustering engine stand-in, libgroupcore.so (see groupcore.h): a
** union-find over rows, joined through a table of (condition, key) pairs
** and a table of the numbers handed in. Built on its own; its version
** script exports exactly the nine cue_* functions. Tested by
** groupcore_test.cc.
*/
#include "groupcore.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#define CUE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kNone = -1;
/* Rows pushed between two progress calls. */
constexpr uint64_t kPushInterval = 16384;
constexpr char kStateMagic[8] = {'G', 'C', 'S', 'T', 'A', 'T', 'E', '1'};

/* A hash of n bytes, eight at a time. */
uint64_t key_hash(const char* p, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  while (n >= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdULL;
    h ^= h >> 29;
    p += 8, n -= 8;
  }
  uint64_t w = 0;
  memcpy(&w, p, n);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 32;
  return h;
}

/* The (condition, key) table: every key once, its bytes back to back in
** one arena, found through an open-addressing index (a row's keys cost
** no allocation of their own). */
class KeyTable {
 public:
  /* The node of key n bytes at p; when it is new, node is entered for it.
  ** {the node, whether it was entered}. */
  std::pair<int32_t, bool> emplace(const char* p, size_t n, int32_t node) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    uint64_t h = key_hash(p, n);
    size_t mask = slots_.size() - 1;
    for (size_t at = (size_t)h & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.node == kEmpty) {
        s = {h, (uint64_t)arena_.size(), (uint32_t)n, node};
        arena_.append(p, n);
        count_++;
        return {node, true};
      }
      if (s.hash == h && s.length == n && memcmp(arena_.data() + s.offset, p, n) == 0) return {s.node, false};
    }
  }
  size_t size() const { return count_; }
  /* f(bytes, length, node) for every key. */
  template <class F>
  void forEach(F f) const {
    for (const Slot& s : slots_)
      if (s.node != kEmpty) f(arena_.data() + s.offset, (size_t)s.length, s.node);
  }

 private:
  static constexpr int32_t kEmpty = -2;
  struct Slot {
    uint64_t hash;
    uint64_t offset;
    uint32_t length;
    int32_t node;
  };
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, 0, 0, kEmpty});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.node == kEmpty) continue;
      size_t at = (size_t)s.hash & mask;
      while (slots_[at].node != kEmpty) at = (at + 1) & mask;
      slots_[at] = s;
    }
  }
  std::vector<Slot> slots_;
  std::string arena_;
  size_t count_ = 0;
};

}  // namespace

struct cue_engine {
  int conditions = 0;
  int maxKey = 0;
  std::string statePath; /* empty: no state file */
  /* Union-find over nodes: the rows and the clusters of the state file. */
  std::vector<int32_t> parent;
  std::vector<int32_t> numberIn; /* the number a node was handed in with, or kNone */
  /* (condition byte + key) -> the first node that gave it. */
  KeyTable keys;
  /* number handed in -> its first node. */
  std::unordered_map<int32_t, int32_t> numbers;
  /* provisional k (INT32_MAX - k) -> its node. */
  std::vector<int32_t> provisional;
  /* The keys of the row being pushed: (condition byte + key) back to
  ** back in pendingBytes, one span each (an empty key: length 0). */
  std::string pendingBytes;
  std::vector<std::pair<size_t, size_t>> pending;
  int32_t largestIn = kNone;
  uint64_t pushed = 0;
  /* Resolved: per root node its final number. */
  bool resolved = false;
  std::vector<int32_t> finalOf;
  std::vector<int32_t> mapArray;
  int32_t largestFinal = 0;

  int32_t find(int32_t n) {
    while (parent[(size_t)n] != n) {
      parent[(size_t)n] = parent[(size_t)parent[(size_t)n]];
      n = parent[(size_t)n];
    }
    return n;
  }
  /* Joins two sets: the lower node becomes the root (first row first). */
  void join(int32_t a, int32_t b) {
    a = find(a), b = find(b);
    if (a == b) return;
    if (a < b) parent[(size_t)b] = a;
    else parent[(size_t)a] = b;
  }
  int32_t addNode(int32_t number) {
    int32_t n = (int32_t)parent.size();
    parent.push_back(n);
    numberIn.push_back(number);
    return n;
  }
  void joinKey(const char* key, size_t length, int32_t node) {
    auto it = keys.emplace(key, length, node);
    if (!it.second) join(node, it.first);
  }
  void joinNumber(int32_t number, int32_t node) {
    auto it = numbers.emplace(number, node);
    if (!it.second) join(node, it.first->second);
    if (number > largestIn) largestIn = number;
  }
  /* The pending keys join node. */
  void takePending(int32_t node) {
    for (const auto& span : pending)
      if (span.second > 0) joinKey(pendingBytes.data() + span.first, span.second, node);
    clearPending();
    resolved = false;
  }
  void clearPending() {
    pending.clear();
    pendingBytes.clear();
  }
  /* The provisional number handed out next; every one handed out is above
  ** it. */
  int32_t nextProvisional() const { return (int32_t)(INT32_MAX - (int64_t)provisional.size()); }

  int loadState();
  int saveState();
  int resolve(cue_progress_fn progress, void* context);
  int32_t finalNumber(int32_t node) { return finalOf[(size_t)find(node)]; }
};

namespace {

bool read_all(int fd, void* data, size_t size) {
  unsigned char* p = (unsigned char*)data;
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= (size_t)n;
  }
  return true;
}

bool write_all(int fd, const void* data, size_t size) {
  const unsigned char* p = (const unsigned char*)data;
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= (size_t)n;
  }
  return true;
}

void put_u32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back((char)((v >> (8 * i)) & 0xFF));
}

uint32_t get_u32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

/* The state file: the magic, the condition count and the entry count (4
** bytes each, little-endian), then per entry the key length, the key
** (condition byte first) and the final number. */
int cue_engine::loadState() {
  int fd = open(statePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? GC_OK : GC_ERR_STATE;
  unsigned char head[16];
  int rc = GC_OK;
  if (!read_all(fd, head, sizeof head) || memcmp(head, kStateMagic, 8) != 0 ||
      get_u32(head + 8) != (uint32_t)conditions) {
    rc = GC_ERR_STATE;
  } else {
    uint32_t count = get_u32(head + 12);
    std::unordered_map<int32_t, int32_t> nodeOfNumber;
    std::string key;
    for (uint32_t i = 0; rc == GC_OK && i < count; i++) {
      unsigned char word[4];
      if (!read_all(fd, word, 4)) { rc = GC_ERR_STATE; break; }
      uint32_t length = get_u32(word);
      if (length == 0 || length > (uint32_t)maxKey + 1) { rc = GC_ERR_STATE; break; }
      key.resize(length);
      if (!read_all(fd, &key[0], length) || !read_all(fd, word, 4)) { rc = GC_ERR_STATE; break; }
      int32_t number = (int32_t)get_u32(word);
      if (number < 0 || (unsigned char)key[0] >= (unsigned)conditions) { rc = GC_ERR_STATE; break; }
      auto it = nodeOfNumber.find(number);
      int32_t node = it != nodeOfNumber.end() ? it->second : addNode(number);
      nodeOfNumber[number] = node;
      joinNumber(number, node);
      joinKey(key.data(), key.size(), node);
    }
  }
  close(fd);
  return rc;
}

int cue_engine::saveState() {
  std::string data(kStateMagic, 8);
  put_u32(&data, (uint32_t)conditions);
  put_u32(&data, (uint32_t)keys.size());
  keys.forEach([&](const char* key, size_t length, int32_t node) {
    put_u32(&data, (uint32_t)length);
    data.append(key, length);
    put_u32(&data, (uint32_t)finalNumber(node));
  });
  std::string temp = statePath + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return GC_ERR_STATE;
  bool ok = write_all(fd, data.data(), data.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), statePath.c_str()) != 0) {
    unlink(temp.c_str());
    return GC_ERR_STATE;
  }
  return GC_OK;
}

int cue_engine::resolve(cue_progress_fn progress, void* context) {
  if (resolved) return GC_OK;
  size_t count = parent.size();
  size_t step = count / 100 > 0 ? count / 100 : 1;
  std::vector<int32_t> finals(count, kNone);
  /* The smallest number handed in per root. */
  for (size_t n = 0; n < count; n++) {
    if (progress && n % step == 0 && progress((int)(n * 50 / (count ? count : 1)), "resolving clusters", context))
      return GC_ERR_STOPPED;
    int32_t in = numberIn[n];
    if (in == kNone) continue;
    int32_t& f = finals[(size_t)find((int32_t)n)];
    if (f == kNone || in < f) f = in;
  }
  /* New numbers in the order of each cluster's first node (its root). */
  int64_t next = (int64_t)largestIn + 1;
  int32_t largest = largestIn < 0 ? 0 : largestIn;
  for (size_t n = 0; n < count; n++) {
    if (progress && n % step == 0 && progress((int)(50 + n * 50 / count), "numbering clusters", context))
      return GC_ERR_STOPPED;
    if (find((int32_t)n) != (int32_t)n || finals[n] != kNone) continue;
    if (next > (int64_t)INT32_MAX) return GC_ERR_NUMBER_RANGE;
    finals[n] = (int32_t)next++;
    if (finals[n] > largest) largest = finals[n];
  }
  if (count == 0 && progress && progress(100, "numbering clusters", context)) return GC_ERR_STOPPED;
  finalOf.swap(finals);
  largestFinal = largest;
  /* The map array over the numbers handed in, while it stays small. */
  mapArray.clear();
  if (largestIn >= 0 && (uint64_t)largestIn < ((uint64_t)1 << 26) && (uint64_t)largestIn <= 4 * count + 1024) {
    mapArray.assign((size_t)largestIn + 1, kNone);
    for (const auto& entry : numbers) {
      int32_t f = finalNumber(entry.second);
      if (f != entry.first) mapArray[(size_t)entry.first] = f;
    }
  }
  resolved = true;
  return GC_OK;
}

CUE_EXPORT int cue_initialize(int conditions, int maxKeySize, int logSetting, uint64_t memoryBytes,
                              const char* stateDirectory, int compact, const char* stateFile, cue_engine** handle) {
  (void)logSetting, (void)memoryBytes, (void)compact;
  if (handle == nullptr) return GC_ERR_ARGUMENT;
  *handle = nullptr;
  if (conditions < 1 || conditions > 255 || maxKeySize < 0) return GC_ERR_ARGUMENT;
  cue_engine* e = new (std::nothrow) cue_engine();
  if (e == nullptr) return GC_ERR_NOMEM;
  e->conditions = conditions;
  e->maxKey = maxKeySize;
  if (stateFile != nullptr && stateFile[0] != '\0') {
    std::string dir = stateDirectory ? stateDirectory : "";
    e->statePath = dir.empty() ? std::string(stateFile) : dir + (dir.back() == '/' ? "" : "/") + stateFile;
    int rc = e->loadState();
    if (rc != GC_OK) {
      delete e;
      return rc;
    }
  }
  *handle = e;
  return GC_OK;
}

CUE_EXPORT const char* cue_get_error_string(int code) {
  switch (code) {
    case GC_OK: return "No error";
    case GC_ERR_STOPPED: return "The clustering was stopped on request";
    case GC_ERR_KEY_SIZE: return "A key is longer than the maximum key size";
    case GC_ERR_NUMBER_RANGE: return "A cluster number is negative or too large for the engine";
    case GC_ERR_UNKNOWN: return "The engine knows no such cluster number";
    case GC_ERR_NOMEM: return "The clustering engine ran out of memory";
    case GC_ERR_STATE: return "The clustering state file cannot be read or written";
    case GC_ERR_NO_ARRAY: return "The engine has no map array";
    case GC_ERR_ARGUMENT: return "A call of the clustering engine had a bad argument";
    default: return "Unknown clustering engine error";
  }
}

CUE_EXPORT int cue_push_item(cue_engine* e, int length, const unsigned char* key) {
  if (e == nullptr || length < 0 || (length > 0 && key == nullptr)) return GC_ERR_ARGUMENT;
  if ((int)e->pending.size() >= e->conditions) return GC_ERR_ARGUMENT;
  if (length > e->maxKey) return GC_ERR_KEY_SIZE;
  size_t condition = e->pending.size();
  try {
    size_t at = e->pendingBytes.size();
    if (length > 0) {
      e->pendingBytes.push_back((char)condition);
      e->pendingBytes.append((const char*)key, (size_t)length);
    }
    e->pending.emplace_back(at, length > 0 ? (size_t)length + 1 : 0);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  return GC_OK;
}

namespace {

int push_progress(cue_engine* e, cue_progress_fn progress, void* context) {
  e->pushed++;
  if (progress && e->pushed % kPushInterval == 0 && progress(0, "adding rows", context)) return GC_ERR_STOPPED;
  return GC_OK;
}

}  // namespace

CUE_EXPORT int cue_push_clustered_element(cue_engine* e, int32_t cluster, cue_progress_fn progress, void* context) {
  if (e == nullptr) return GC_ERR_ARGUMENT;
  if (cluster < 0 || cluster > e->nextProvisional()) {
    e->clearPending();
    return GC_ERR_NUMBER_RANGE;
  }
  try {
    int32_t node = e->addNode(cluster);
    e->joinNumber(cluster, node);
    e->takePending(node);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  return push_progress(e, progress, context);
}

CUE_EXPORT int cue_push_notclustered_element(cue_engine* e, cue_progress_fn progress, void* context,
                                             int32_t* cluster) {
  if (e == nullptr || cluster == nullptr) return GC_ERR_ARGUMENT;
  if (e->nextProvisional() <= e->largestIn) {
    e->clearPending();
    return GC_ERR_NUMBER_RANGE;
  }
  try {
    int32_t node = e->addNode(kNone);
    *cluster = e->nextProvisional();
    e->provisional.push_back(node);
    e->takePending(node);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  return push_progress(e, progress, context);
}

CUE_EXPORT int cue_get_clust_maps_array(cue_engine* e, cue_progress_fn progress, void* context,
                                        const int32_t** array, int32_t* count) {
  if (e == nullptr || array == nullptr || count == nullptr) return GC_ERR_ARGUMENT;
  *array = nullptr, *count = 0;
  int rc;
  try {
    rc = e->resolve(progress, context);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  if (rc != GC_OK) return rc;
  if (e->mapArray.empty()) return GC_ERR_NO_ARRAY;
  *array = e->mapArray.data();
  *count = (int32_t)e->mapArray.size();
  return GC_OK;
}

CUE_EXPORT int cue_get_new_clust_idx(cue_engine* e, cue_progress_fn progress, void* context, int32_t number,
                                     int32_t* finalNumber) {
  if (e == nullptr || finalNumber == nullptr) return GC_ERR_ARGUMENT;
  int rc;
  try {
    rc = e->resolve(progress, context);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  if (rc != GC_OK) return rc;
  if (number > e->nextProvisional()) {
    size_t k = (size_t)((int64_t)INT32_MAX - number);
    *finalNumber = e->finalNumber(e->provisional[k]);
    return GC_OK;
  }
  auto it = e->numbers.find(number);
  if (it == e->numbers.end()) return GC_ERR_UNKNOWN;
  *finalNumber = e->finalNumber(it->second);
  return GC_OK;
}

CUE_EXPORT int cue_get_max_clustid(cue_engine* e, cue_progress_fn progress, void* context, int32_t* largest) {
  if (e == nullptr || largest == nullptr) return GC_ERR_ARGUMENT;
  int rc;
  try {
    rc = e->resolve(progress, context);
  } catch (const std::bad_alloc&) {
    return GC_ERR_NOMEM;
  }
  if (rc == GC_OK) *largest = e->largestFinal;
  return rc;
}

#ifndef GROUPCORE_TEST_WITHOUT_SHUTDOWN
CUE_EXPORT int cue_shutdown(cue_engine* e) {
  if (e == nullptr) return GC_ERR_ARGUMENT;
  int rc = GC_OK;
  if (!e->statePath.empty() && e->resolved) {
    try {
      rc = e->saveState();
    } catch (const std::bad_alloc&) {
      rc = GC_ERR_NOMEM;
    }
  }
  delete e;
  return rc;
}
#endif

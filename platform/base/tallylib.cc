/*
** The counting library stand-in (see tallylib.h): a hash table from
** (condition, key) to a row count. Past the memory budget the table is
** written out, sorted, as a run file in the temporary directory (mode 0600,
** a unique name) and emptied; completing the counts then merges the runs
** and the rest of the table into one sorted file with the counts summed,
** of which only every 64th key stays in memory as an index: a count is
** read from the one stretch of the file the index points to. The files go
** at tally_shutdown. Tested by tallylib_test.cc.
*/
#include "tallylib.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysfileio.h"

namespace {

/* Entries between two index keys of the merged file. */
constexpr size_t kIndexStep = 64;
/* The bytes a table entry is taken to hold besides its key. */
constexpr uint64_t kEntryOverhead = 64;
constexpr size_t kBuffer = 65536;

/* The table's key: the condition (4 bytes, most significant first, so that
** byte order sorts by condition) and the key bytes. */
std::string composite(int condition, int length, const unsigned char* key) {
  std::string k(4 + (size_t)length, '\0');
  for (int i = 0; i < 4; i++) k[(size_t)i] = (char)((uint32_t)condition >> (8 * (3 - i)));
  memcpy(&k[4], key, (size_t)length);
  return k;
}

void put_u32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back((char)(v >> (8 * i)));
}
void put_u64(std::string* out, uint64_t v) {
  for (int i = 0; i < 8; i++) out->push_back((char)(v >> (8 * i)));
}
uint64_t get_le(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

/* A file of entries (key length 4 bytes, key, count 8 bytes), written and
** read in order through a buffer. */
struct EntryFile {
  np_fio_file* file = nullptr;
  std::string path;
  std::string out;
  std::vector<unsigned char> in;
  size_t at = 0;
  uint64_t written = 0;

  bool create(const std::string& dir, const char* prefix) {
    char made[4096];
    if (np_fio_open_temp(dir.c_str(), prefix, &file, made, sizeof made) != NP_FIO_OK) return false;
    path = made;
    return true;
  }
  bool put(const std::string& key, uint64_t count) {
    put_u32(&out, (uint32_t)key.size());
    out += key;
    put_u64(&out, count);
    written += 12 + key.size();
    return out.size() < kBuffer || flush();
  }
  bool flush() {
    size_t n = 0;
    bool ok = out.empty() || (np_fio_write(file, out.data(), out.size(), &n) == NP_FIO_OK && n == out.size());
    out.clear();
    return ok;
  }
  bool rewind() {
    in.clear(), at = 0;
    return flush() && np_fio_seek(file, 0, NP_FIO_SEEK_SET, nullptr) == NP_FIO_OK;
  }
  bool fill(size_t need) {
    while (in.size() - at < need) {
      in.erase(in.begin(), in.begin() + (long)at);
      at = 0;
      size_t have = in.size();
      in.resize(have + kBuffer);
      size_t n = 0;
      if (np_fio_read(file, in.data() + have, kBuffer, &n) != NP_FIO_OK) return false;
      in.resize(have + n);
      if (n == 0) return in.size() >= need;
    }
    return true;
  }
  /* The next entry: 1 read, 0 at the end, -1 on a failure. */
  int get(std::string* key, uint64_t* count) {
    if (!fill(4)) return in.size() - at == 0 ? 0 : -1;
    size_t length = (size_t)get_le(in.data() + at, 4);
    if (!fill(4 + length + 8)) return -1;
    key->assign((const char*)in.data() + at + 4, length);
    *count = get_le(in.data() + at + 4 + length, 8);
    at += 12 + length;
    return 1;
  }
  void remove() {
    if (file) np_fio_close(file);
    if (!path.empty()) np_fio_delete(path.c_str());
    file = nullptr, path.clear();
  }
};

}  // namespace

struct tally_handle {
  int conditions = 0;
  std::unordered_map<std::string, uint64_t> counts;
  tally_progress_fn progress = nullptr;
  void* context = nullptr;
  uint64_t budget = 0; /* 0: no limit */
  std::string tempDirectory;
  uint64_t held = 0; /* the bytes the table is taken to hold */
  bool completed = false;
  std::vector<EntryFile*> runs;
  /* After a merge: the merged file and its index (key, offset). */
  EntryFile* merged = nullptr;
  std::vector<std::pair<std::string, uint64_t>> index;

  ~tally_handle() {
    for (EntryFile* r : runs) r->remove(), delete r;
    if (merged) merged->remove(), delete merged;
  }
  int spill();
  int merge();
  int lookup(const std::string& key, uint64_t* count);
};

/* The table, sorted, into a new run file; the table is emptied. */
int tally_handle::spill() {
  std::vector<const std::pair<const std::string, uint64_t>*> sorted;
  sorted.reserve(counts.size());
  for (const auto& entry : counts) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  EntryFile* run = new EntryFile();
  runs.push_back(run);
  if (!run->create(tempDirectory, "tally_")) return TALLY_ERR_IO;
  for (auto* entry : sorted)
    if (!run->put(entry->first, entry->second)) return TALLY_ERR_IO;
  if (!run->flush()) return TALLY_ERR_IO;
  counts.clear();
  held = 0;
  return TALLY_OK;
}

/* The runs merged into one file with summed counts, and its index. */
int tally_handle::merge() {
  int rc = spill();
  if (rc != TALLY_OK) return rc;
  merged = new EntryFile();
  if (!merged->create(tempDirectory, "tally_")) return TALLY_ERR_IO;
  struct Head {
    std::string key;
    uint64_t count;
    size_t run;
  };
  auto later = [](const Head& a, const Head& b) { return a.key > b.key; };
  std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
  for (size_t r = 0; r < runs.size(); r++) {
    Head h{std::string(), 0, r};
    if (!runs[r]->rewind()) return TALLY_ERR_IO;
    int got = runs[r]->get(&h.key, &h.count);
    if (got < 0) return TALLY_ERR_IO;
    if (got == 1) heads.push(h);
  }
  std::string key;
  uint64_t count = 0, entries = 0;
  bool have = false;
  auto emit = [&]() {
    if (entries % kIndexStep == 0) index.emplace_back(key, merged->written);
    entries++;
    return merged->put(key, count);
  };
  while (!heads.empty()) {
    Head h = heads.top();
    heads.pop();
    if (have && h.key == key) {
      count += h.count;
    } else {
      if (have && !emit()) return TALLY_ERR_IO;
      key = h.key, count = h.count, have = true;
    }
    int got = runs[h.run]->get(&h.key, &h.count);
    if (got < 0) return TALLY_ERR_IO;
    if (got == 1) heads.push(h);
  }
  if (have && !emit()) return TALLY_ERR_IO;
  if (!merged->flush()) return TALLY_ERR_IO;
  for (EntryFile* r : runs) r->remove(), delete r;
  runs.clear();
  return TALLY_OK;
}

int tally_handle::lookup(const std::string& key, uint64_t* count) {
  *count = 0;
  if (merged == nullptr) {
    auto it = counts.find(key);
    if (it != counts.end()) *count = it->second;
    return TALLY_OK;
  }
  auto it = std::upper_bound(index.begin(), index.end(), key,
                             [](const std::string& k, const std::pair<std::string, uint64_t>& e) { return k < e.first; });
  if (it == index.begin()) return TALLY_OK;
  --it;
  merged->in.clear(), merged->at = 0;
  if (!merged->flush() || np_fio_seek(merged->file, (int64_t)it->second, NP_FIO_SEEK_SET, nullptr) != NP_FIO_OK)
    return TALLY_ERR_IO;
  std::string k;
  uint64_t n = 0;
  for (size_t i = 0; i < kIndexStep; i++) {
    int got = merged->get(&k, &n);
    if (got < 0) return TALLY_ERR_IO;
    if (got == 0 || k > key) break;
    if (k == key) {
      *count = n;
      break;
    }
  }
  return TALLY_OK;
}

extern "C" int tally_initialize2(int conditions, uint64_t memoryBytes, const char* tempDirectory,
                                 tally_progress_fn progress, void* context, int logSetting, int blockSize,
                                 tally_handle** handle) {
  (void)logSetting, (void)blockSize;
  if (handle == nullptr) return TALLY_ERR_ARGUMENT;
  *handle = nullptr;
  if (conditions < 1) return TALLY_ERR_ARGUMENT;
  tally_handle* h = new (std::nothrow) tally_handle();
  if (h == nullptr) return TALLY_ERR_NOMEM;
  try {
    h->tempDirectory = tempDirectory ? tempDirectory : "";
  } catch (const std::bad_alloc&) {
    delete h;
    return TALLY_ERR_NOMEM;
  }
  h->conditions = conditions;
  h->progress = progress, h->context = context, h->budget = memoryBytes;
  *handle = h;
  return TALLY_OK;
}

extern "C" int tally_push_item(tally_handle* h, int condition, int length, const unsigned char* key) {
  if (h == nullptr || condition < 0 || condition >= h->conditions || length <= 0 || key == nullptr)
    return TALLY_ERR_ARGUMENT;
  if (h->completed) return TALLY_ERR_ORDER;
  try {
    auto it = h->counts.emplace(composite(condition, length, key), 0);
    if (it.second) h->held += (uint64_t)length + 4 + kEntryOverhead;
    it.first->second++;
    if (h->budget != 0 && h->held > h->budget) return h->spill();
  } catch (const std::bad_alloc&) {
    return TALLY_ERR_NOMEM;
  }
  return TALLY_OK;
}

extern "C" int tally_complete_counts2(tally_handle* h, int flags, int reserved) {
  (void)flags, (void)reserved;
  if (h == nullptr) return TALLY_ERR_ARGUMENT;
  if (h->completed) return TALLY_OK;
  if (h->progress && h->progress(0, "counting keys", h->context)) return TALLY_ERR_STOPPED;
  if (!h->runs.empty()) {
    try {
      int rc = h->merge();
      if (rc != TALLY_OK) return rc;
    } catch (const std::bad_alloc&) {
      return TALLY_ERR_NOMEM;
    }
  }
  if (h->progress && h->progress(100, "counting keys", h->context)) return TALLY_ERR_STOPPED;
  h->completed = true;
  return TALLY_OK;
}

extern "C" int tally_get_item_count(tally_handle* h, int condition, int length, const unsigned char* key,
                                    uint64_t* count) {
  if (h == nullptr || condition < 0 || condition >= h->conditions || length <= 0 || key == nullptr ||
      count == nullptr)
    return TALLY_ERR_ARGUMENT;
  if (!h->completed) return TALLY_ERR_ORDER;
  try {
    return h->lookup(composite(condition, length, key), count);
  } catch (const std::bad_alloc&) {
    return TALLY_ERR_NOMEM;
  }
}

extern "C" int tally_get_mem_size(tally_handle* h, int flags, uint64_t* bytes) {
  (void)flags;
  if (h == nullptr || bytes == nullptr) return TALLY_ERR_ARGUMENT;
  uint64_t indexBytes = 0;
  for (const auto& e : h->index) indexBytes += e.first.size() + kEntryOverhead;
  *bytes = h->held + indexBytes;
  return TALLY_OK;
}

extern "C" const char* tally_get_error_string(int code) {
  switch (code) {
    case TALLY_OK: return "No error";
    case TALLY_ERR_STOPPED: return "The counting was stopped on request";
    case TALLY_ERR_ARGUMENT: return "A call of the counting library had a bad argument";
    case TALLY_ERR_NOMEM: return "The counting library ran out of memory";
    case TALLY_ERR_ORDER: return "A call of the counting library came out of order";
    case TALLY_ERR_IO: return "The counting library could not write or read its temporary files";
    default: return "Unknown counting library error";
  }
}

extern "C" int tally_shutdown(tally_handle* h) {
  delete h;
  return TALLY_OK;
}

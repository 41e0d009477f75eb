/*
** The real-time clustering stand-in (see livecluster.h): sessions kept in
** a process-wide table under their handles, each an incremental
** union-find over the clusters with a table of (condition, key) pairs.
** Adding a row costs one table look-up per condition and allocates only
** while the table grows. Tested by livecluster_test.cc.
*/
#include "livecluster.h"

#include <string.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysfileio.h"

namespace {

constexpr char kStateMagic[8] = {'L', 'C', 'S', 'T', 'A', 'T', 'E', '1'};

struct Session {
  int conditions = 0;
  int maxKey = 0;
  std::string statePath; /* empty: no state file */
  bool saveOld = false;
  int backup = 0;        /* rows between saves; 0 only at shutdown; < 0 never */
  uint64_t sinceSave = 0;
  /* Union-find over clusters: parent and number of each. */
  std::vector<int32_t> parent;
  std::vector<int32_t> number;
  /* (condition byte + key) -> a cluster it joined. */
  std::unordered_map<std::string, int32_t> keys;
  int64_t next = 0;
  /* The current row's items; added counts them. */
  std::vector<std::string> items;
  std::vector<unsigned char> given;
  int added = 0;
  /* The answers of the last rtc_cluster_element. */
  std::vector<int32_t> collapsed, matched, roots;

  int32_t find(int32_t n) {
    while (parent[(size_t)n] != n) {
      parent[(size_t)n] = parent[(size_t)parent[(size_t)n]];
      n = parent[(size_t)n];
    }
    return n;
  }
  int32_t addCluster(int32_t num) {
    int32_t n = (int32_t)parent.size();
    parent.push_back(n);
    number.push_back(num);
    return n;
  }
  int load();
  int save();
};

std::mutex g_lock;
std::unordered_map<rtc_handle, Session*> g_sessions;
rtc_handle g_next = 0;

Session* session_of(rtc_handle h) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_sessions.find(h);
  return it == g_sessions.end() ? nullptr : it->second;
}

void put_u32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back((char)((v >> (8 * i)) & 0xFF));
}
uint32_t get_u32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* The whole file at path into *out; RTC_OK, or RTC_ERR_STATE (a missing
** file gives RTC_OK and sets *missing). */
int read_file(const std::string& path, std::string* out, bool* missing) {
  *missing = false;
  np_fio_file* f = nullptr;
  int rc = np_fio_open(path.c_str(), NP_FIO_MODE_READ | NP_FIO_MODE_SHARE | NP_FIO_MODE_NOFOLLOW, &f);
  if (rc == NP_FIO_NOTFOUND) return *missing = true, RTC_OK;
  if (rc != NP_FIO_OK) return RTC_ERR_STATE;
  char buffer[65536];
  size_t n = 0;
  while ((rc = np_fio_read(f, buffer, sizeof buffer, &n)) == NP_FIO_OK && n > 0) out->append(buffer, n);
  np_fio_close(f);
  return rc == NP_FIO_OK ? RTC_OK : RTC_ERR_STATE;
}

}  // namespace

/* The state file: the magic, the condition count (4 bytes), the next
** number (8 bytes), the entry count (4 bytes), then per entry the key
** length (4 bytes), the key (condition byte first) and its cluster number
** (4 bytes); every number little-endian. */
int Session::load() {
  std::string data;
  bool missing = false;
  int rc = read_file(statePath, &data, &missing);
  if (rc != RTC_OK || missing) return rc;
  const unsigned char* p = (const unsigned char*)data.data();
  size_t size = data.size(), at = 24;
  if (size < at || memcmp(p, kStateMagic, 8) != 0 || get_u32(p + 8) != (uint32_t)conditions) return RTC_ERR_STATE;
  int64_t stored = (int64_t)((uint64_t)get_u32(p + 12) | (uint64_t)get_u32(p + 16) << 32);
  uint32_t count = get_u32(p + 20);
  if (stored < 0 || stored > (int64_t)INT32_MAX + 1) return RTC_ERR_STATE;
  std::unordered_map<int32_t, int32_t> clusterOf;
  for (uint32_t i = 0; i < count; i++) {
    if (size - at < 4) return RTC_ERR_STATE;
    uint32_t length = get_u32(p + at);
    at += 4;
    if (length == 0 || size - at < (size_t)length + 4) return RTC_ERR_STATE;
    std::string key((const char*)p + at, length);
    at += length;
    int32_t num = (int32_t)get_u32(p + at);
    at += 4;
    if (num < 0 || (int64_t)num >= stored || (unsigned char)key[0] >= (unsigned)conditions) return RTC_ERR_STATE;
    auto found = clusterOf.find(num);
    int32_t node = found != clusterOf.end() ? found->second : (clusterOf[num] = addCluster(num));
    keys.emplace(std::move(key), node);
  }
  if (at != size) return RTC_ERR_STATE;
  next = stored;
  return RTC_OK;
}

int Session::save() {
  sinceSave = 0;
  if (statePath.empty() || backup < 0) return RTC_OK;
  std::string data(kStateMagic, 8);
  put_u32(&data, (uint32_t)conditions);
  put_u32(&data, (uint32_t)((uint64_t)next & 0xFFFFFFFFu));
  put_u32(&data, (uint32_t)((uint64_t)next >> 32));
  put_u32(&data, (uint32_t)keys.size());
  for (const auto& entry : keys) {
    put_u32(&data, (uint32_t)entry.first.size());
    data += entry.first;
    put_u32(&data, (uint32_t)number[(size_t)find(entry.second)]);
  }
  char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE], temp[4096];
  if (np_fio_pparse(statePath.c_str(), dir, file) != NP_FIO_OK) return RTC_ERR_SAVE;
  std::string prefix = std::string(file) + ".";
  np_fio_file* f = nullptr;
  if (np_fio_open_temp(dir, prefix.c_str(), &f, temp, sizeof temp) != NP_FIO_OK) return RTC_ERR_SAVE;
  size_t written = 0;
  int rc = np_fio_write(f, data.data(), data.size(), &written);
  if (rc == NP_FIO_OK) rc = np_fio_flush(f);
  int closed = np_fio_close(f);
  if (rc == NP_FIO_OK && closed == NP_FIO_OK && saveOld) {
    np_fio_statbuf st;
    if (np_fio_stat(statePath.c_str(), &st) == NP_FIO_OK)
      rc = np_fio_rename(statePath.c_str(), (statePath + ".old").c_str(), 1);
  }
  if (rc != NP_FIO_OK || closed != NP_FIO_OK || np_fio_rename(temp, statePath.c_str(), 1) != NP_FIO_OK) {
    np_fio_delete(temp);
    return RTC_ERR_SAVE;
  }
  return RTC_OK;
}

extern "C" int rtc_initialize(int conditions, int maxKey, int64_t memoryBytes, const char* statePath, int logLevel,
                              int saveOld, int backup, rtc_handle* handle) {
  (void)memoryBytes, (void)logLevel;
  if (handle == nullptr) return RTC_ERR_ARGUMENT;
  *handle = 0;
  if (conditions < 1 || conditions > 255 || maxKey < 0) return RTC_ERR_ARGUMENT;
  Session* s = new (std::nothrow) Session();
  if (s == nullptr) return RTC_ERR_NOMEM;
  try {
    s->conditions = conditions;
    s->maxKey = maxKey;
    s->saveOld = saveOld != 0;
    s->backup = backup;
    s->items.assign((size_t)conditions, std::string());
    s->given.assign((size_t)conditions, 0);
    s->collapsed.reserve((size_t)conditions);
    s->matched.assign((size_t)conditions, 0);
    s->roots.reserve((size_t)conditions);
    if (statePath != nullptr && statePath[0] != '\0') {
      s->statePath = statePath;
      int rc = s->load();
      if (rc != RTC_OK) {
        delete s;
        return rc;
      }
    }
    std::lock_guard<std::mutex> hold(g_lock);
    *handle = ++g_next;
    g_sessions[*handle] = s;
  } catch (const std::bad_alloc&) {
    delete s;
    return RTC_ERR_NOMEM;
  }
  return RTC_OK;
}

extern "C" int rtc_add_item(rtc_handle handle, int length, const unsigned char* key) {
  Session* s = session_of(handle);
  if (s == nullptr || length < 0 || (length > 0 && key == nullptr) || s->added >= s->conditions)
    return RTC_ERR_ARGUMENT;
  if (length > s->maxKey) return RTC_ERR_KEY_SIZE;
  std::string& item = s->items[(size_t)s->added];
  s->given[(size_t)s->added] = length > 0;
  try {
    if (length > 0) {
      item.assign(1, (char)s->added);
      item.append((const char*)key, (size_t)length);
    }
  } catch (const std::bad_alloc&) {
    return RTC_ERR_NOMEM;
  }
  s->added++;
  return RTC_OK;
}

extern "C" int rtc_cluster_element(rtc_handle handle, int32_t* cluster, const int32_t** collapsed, int32_t* count,
                                   const int32_t** matched) {
  Session* s = session_of(handle);
  if (s == nullptr || cluster == nullptr || collapsed == nullptr || count == nullptr || matched == nullptr ||
      s->added != s->conditions)
    return RTC_ERR_ARGUMENT;
  s->added = 0;
  s->roots.clear();
  s->collapsed.clear();
  try {
    for (int c = 0; c < s->conditions; c++) {
      s->matched[(size_t)c] = 0;
      if (!s->given[(size_t)c]) continue;
      auto it = s->keys.find(s->items[(size_t)c]);
      if (it == s->keys.end()) continue;
      s->matched[(size_t)c] = 1;
      int32_t root = s->find(it->second);
      if (std::find(s->roots.begin(), s->roots.end(), root) == s->roots.end()) s->roots.push_back(root);
    }
    int32_t winner;
    if (s->roots.empty()) {
      if (s->next > (int64_t)INT32_MAX) return RTC_ERR_RANGE;
      winner = s->addCluster((int32_t)s->next++);
    } else {
      winner = s->roots[0];
      for (int32_t r : s->roots)
        if (s->number[(size_t)r] < s->number[(size_t)winner]) winner = r;
      for (int32_t r : s->roots) {
        if (r == winner) continue;
        s->parent[(size_t)r] = winner;
        s->collapsed.push_back(s->number[(size_t)r]);
      }
      std::sort(s->collapsed.begin(), s->collapsed.end());
    }
    for (int c = 0; c < s->conditions; c++)
      if (s->given[(size_t)c] && !s->matched[(size_t)c]) s->keys.emplace(s->items[(size_t)c], winner);
    *cluster = s->number[(size_t)winner];
  } catch (const std::bad_alloc&) {
    return RTC_ERR_NOMEM;
  }
  *collapsed = s->collapsed.data();
  *count = (int32_t)s->collapsed.size();
  *matched = s->matched.data();
  if (s->backup > 0 && ++s->sinceSave >= (uint64_t)s->backup) return s->save();
  return RTC_OK;
}

extern "C" int rtc_shutdown(rtc_handle handle) {
  Session* s = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_sessions.find(handle);
    if (it == g_sessions.end()) return RTC_ERR_ARGUMENT;
    s = it->second;
    g_sessions.erase(it);
  }
  int rc;
  try {
    rc = s->save();
  } catch (const std::bad_alloc&) {
    rc = RTC_ERR_NOMEM;
  }
  delete s;
  return rc;
}

extern "C" const char* rtc_get_error_string(int code) {
  switch (code) {
    case RTC_OK: return "No error";
    case RTC_ERR_ARGUMENT: return "A call of the real-time clustering library had a bad argument";
    case RTC_ERR_KEY_SIZE: return "A key is longer than the largest key length of the session";
    case RTC_ERR_NOMEM: return "The real-time clustering library ran out of memory";
    case RTC_ERR_STATE: return "The clustering state file cannot be read or belongs to other conditions";
    case RTC_ERR_SAVE: return "The clustering state file cannot be written";
    case RTC_ERR_RANGE: return "The cluster numbers ran out";
    default: return "Unknown real-time clustering error";
  }
}

/*
** The kept job documents of an engine (job_documents.h): a list by last
** use under one mutex, bounded in count and in bytes.
*/
#include "job_documents.h"

#include <chrono>
#include <utility>

#include "os_file.h"

namespace {

/* A stamp this much older than its reading tells every later change. */
constexpr int64_t k_settled_ns = 1000000000;

}  // namespace

bool JobDocuments::stampOf(const char* path, WEFileStamp* stamp) {
  vqos_file_info info;
  // The null test comes before the stat call, and *stamp is written only on success, so a caller's
  // stamp is unchanged when this returns false.
  if (path == nullptr || vqos_stat(path, &info) != 0 || !info.is_file) return false;
  stamp->size = info.size;
  stamp->mtimeNs = info.mtime_ns;
  stamp->ctimeNs = info.ctime_ns;
  stamp->device = info.device;
  stamp->inode = info.inode;
  return true;
}

int64_t JobDocuments::nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool JobDocuments::oldEnough(const WEFileStamp& stamp, int64_t readAt) {
  // Both times must lie strictly more than a second before the reading: with readAt 5000000000, a
  // stamp of 4000000000 is still too young, one of 3999999999 is old enough.
  return stamp.mtimeNs + k_settled_ns < readAt && stamp.ctimeNs + k_settled_ns < readAt;
}

// The caller holds mutex_, since even a lookup reorders the list.
std::list<JobDocuments::Entry>::iterator JobDocuments::touch(const std::string& path) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->path == path) {
      // splice relinks the node without copying the entry, so the document pointer and its text
      // stay where they are.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.begin();
    }
  return entries_.end();
}

std::shared_ptr<WEKeptDocument> JobDocuments::trusted(const std::string& path, const WEFileStamp& stamp) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = touch(path);
  // An entry whose stamp differs has already moved to the front here; it stays until keep replaces
  // it or the bounds push it out.
  if (it == entries_.end() || !it->trusted || !(it->stamp == stamp)) return nullptr;
  return it->document;
}

std::shared_ptr<WEKeptDocument> JobDocuments::sameText(const std::string& path, const WEFileStamp& stamp,
                                                       const std::string& text, int64_t readAt) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = touch(path);
  // The cheap stamp comparison runs first, so the texts are compared only when the stamps agree.
  if (it == entries_.end() || !(it->stamp == stamp) || it->document->text != text) return nullptr;
  if (oldEnough(stamp, readAt)) it->trusted = true;
  return it->document;
}

uint64_t JobDocuments::keep(const std::string& path, const WEFileStamp& stamp, int64_t readAt,
                            std::shared_ptr<WEKeptDocument> document) {
  size_t size = document->text.size();
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = touch(path);
  // The old entry goes before the size test, so a new version that is too large also ends the
  // keeping of the earlier one.
  if (it != entries_.end()) {
    bytes_ -= it->document->text.size();
    entries_.erase(it);
  }
  if (size > WF_DOCUMENT_MAX_BYTES) return 0;
  // Room is made before the insert: with 32 entries one is dropped, leaving 31 plus the new one.
  while (!entries_.empty() && (entries_.size() >= WF_DOCUMENTS_KEPT || bytes_ + size > WF_DOCUMENTS_BYTES)) {
    bytes_ -= entries_.back().document->text.size();
    entries_.pop_back();
  }
  // Counting starts at 1, which leaves 0 free to mean "not kept".
  uint64_t serial = document->serial = ++serials_;
  entries_.push_front(Entry{path, stamp, oldEnough(stamp, readAt), std::move(document)});
  bytes_ += size;
  return serial;
}

std::shared_ptr<WEKeptDocument> JobDocuments::bySerial(uint64_t serial) {
  std::lock_guard<std::mutex> hold(mutex_);
  // This lookup leaves the order alone, so it does not delay an entry's removal.
  for (const Entry& e : entries_)
    if (e.document->serial == serial) return e.document;
  return nullptr;
}

void JobDocuments::clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  // serials_ is not reset, so a serial given out earlier cannot match a document kept later.
  entries_.clear();
  bytes_ = 0;
}

size_t JobDocuments::count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

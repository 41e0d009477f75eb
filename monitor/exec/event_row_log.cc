/* The row log of the event actions: the escaping and chunking of a row and
** the nesting over the repository's insert (see the header). */
#include "event_row_log.h"

#include <new>

#include "mon_repos.h"
#include "syschar.h"

#define MON_EXEC_COMPONENT "Monitor Exec"

namespace {

/* The chunk being filled: its text and its length in characters. */
struct Chunk {
  const RowLogChunkSink& sink;
  int width;
  std::string text;
  int chars = 0;
  int seq = 0;
  bool ok = true;

  bool flush(bool last = false) {
    ok = sink(seq++, VqbString(text), last);
    text.clear();
    chars = 0;
    return ok;
  }
  /* Adds one unit of units characters, flushing first when it does not fit
  ** (a unit is never split, so an empty chunk is not flushed). */
  bool put(const char* bytes, size_t size, int units) {
    if (chars > 0 && width - chars < units && !flush()) return false;
    text.append(bytes, size);
    chars += units;
    return true;
  }
};

}  // namespace

bool writeRowLogChunks(const VqbString* values, int count, int width, const RowLogChunkSink& sink) {
  if (count <= 0) return true;
  Chunk chunk{sink, width, {}};
  for (int v = 0; v < count; v++) {
    if (v > 0 && !chunk.put(",", 1, 1)) return false;
    if (values[v].isNull()) {
      if (!chunk.put("\\*", 2, 2)) return false;
      continue;
    }
    const std::string& s = values[v].str();
    size_t at = 0;
    while (at < s.size()) {
      char c = s[at];
      bool ok;
      if (c == ',' || c == '\\') {
        char escape[2] = {'\\', c};
        ok = chunk.put(escape, 2, 2);
        at++;
      } else {
        uint32_t cp = 0;
        int n = np_uchar_toint(s.c_str() + at, &cp);
        if (n >= 1 && n <= 4) {
          ok = chunk.put(s.data() + at, (size_t)n, 1);
          at += (size_t)n;
        } else {  /* invalid, or a NUL inside the value */
          ok = chunk.put("?", 1, 1);
          at += n < 0 ? (size_t)-n : 1;
        }
      }
      if (!ok) return false;
    }
  }
  return chunk.flush(true);
}

bool EventRowLog::begin() {
  depth_++;
  if (depth_ > 1) return true;
  int width = 0;
  if (repository_ == nullptr || !repository_->beginRowLog(executionId_, &width)) {
    if (repository_ != nullptr) setError_(repository_->getLastError());
    depth_--;
    return false;
  }
  width_ = width;
  return true;
}

bool EventRowLog::write(int ruleId, int rowId, const VqbString* values, int count) {
  if (depth_ <= 0) return false;
  return writeRowLogChunks(values, count, width_, [&](int seq, const VqbString& chunk, bool last) {
    if (repository_->writeRowLog(ruleId, rowId, seq, chunk, last)) return true;
    setError_(repository_->getLastError());
    return false;
  });
}

bool EventRowLog::end() {
  if (depth_ <= 0) return true;
  if (--depth_ > 0) return true;
  if (repository_->endRowLog()) return true;
  setError_(repository_->getLastError());
  return false;
}

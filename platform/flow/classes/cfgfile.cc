/*
** Configuration options (cfgfile): the key tables behind vqbGetConfigOptions
** and the reader of configuration files. Keys are stored under their
** upper-case form so that "zmserver/soap/x" and "ZMSERVER/SOAP/X" are one
** key; the text of the first spelling is not kept because nothing reads it.
*/
#include "cfgfile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Keeps options in a map behind a mutex and fills it from a text, a file, another table or single
// set calls. A file goes through vqbCfgLoadFile into memory, vqb_cfg_parse cuts the text into
// lines, vqbCfgReadLine splits each one and key_form checks and folds its key. Parsed pairs wait
// in a local vector, so the table is locked and changed only after the entire text was accepted.
// Lookups fold their key the same way before they search. Merging and visiting work on a copy, so
// two tables are never locked together and no callback runs under a lock.
struct vqb_cfg {
  // Guards values. It is not recursive: code that holds it must not call another vqb_cfg function
  // on the same table.
  std::mutex mutex;
  std::map<std::string, std::string> values; /* upper-case key -> value */
};

namespace {

/* A configuration file larger than this is refused rather than read. */
constexpr size_t k_max_file_size = 16u * 1024u * 1024u;

// '\r' counts as a blank so that the CR of a CRLF line end goes away with the trailing blanks.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const char* begin, const char* end) {
  while (begin < end && is_blank(*begin)) begin++;
  while (end > begin && is_blank(end[-1])) end--;
  return std::string(begin, end);
}

/* The stored form of a key (upper case), or "" when the text is not
** AREA/NAME: at least two non-empty parts separated by '/', printable
** characters without blanks or '='. With one_part, a key of one part (such
** as "METAUSER") is accepted too; configuration files keep AREA/NAME. */
std::string key_form(const std::string& key, bool one_part = false) {
  // Refusing '/' at both ends also keeps key[i - 1] below in range, because a '/' can then not
  // stand at index 0.
  if (key.empty() || key.front() == '/' || key.back() == '/') return "";
  bool slash = false;
  std::string out;
  out.reserve(key.size());
  for (size_t i = 0; i < key.size(); i++) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and fail the c <= ' ' test; they
    // are stored unchanged.
    unsigned char c = (unsigned char)key[i];
    if (c <= ' ' || c == 0x7f || c == '=') return "";
    if (c == '/') {
      if (key[i - 1] == '/') return "";
      slash = true;
    }
    out.push_back((char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  // "METAUSER" has no slash: it gives "" for a file line and "METAUSER" when one_part is set.
  return slash || one_part ? out : "";
}

bool holds_line_end(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

}  // namespace

// Cuts the text to err_size - 1 characters and ends it with NUL. Ready-made texts are passed
// through "%s", so that a '%' in a key or reason is not taken as a conversion.
extern "C" void vqb_set_error(char* err, size_t err_size, const char* format, ...) {
  if (err == nullptr || err_size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(err, err_size, format, args);
  va_end(args);
}

// Returns null when the object cannot be allocated, instead of throwing into a C caller.
extern "C" vqb_cfg* vqb_cfg_create(void) { return new (std::nothrow) vqb_cfg; }

// Null is allowed. No other thread may still be using the table, since its mutex goes with it.
extern "C" void vqb_cfg_free(vqb_cfg* cfg) { delete cfg; }

// key and value are written only when 1 is returned, error only on -1; each of the three may be
// null.
int vqbCfgReadLine(const char* line, size_t length, unsigned lineNo, std::string* key, std::string* value,
                   std::string* error) {
  const char* eol = line + length;
  // Looks at the raw line before comments are skipped, so a NUL is refused even behind a '#'.
  if (memchr(line, '\0', length) != nullptr) {
    if (error != nullptr) *error = "line " + std::to_string(lineNo) + " holds a NUL byte";
    return -1;
  }
  std::string whole = trim(line, eol);
  if (whole.empty() || whole[0] == '#') return 0;
  // Only the first '=' divides the line: "zmserver/soap/resp_headers1=X-A: b = c" has the value
  // "X-A: b = c".
  size_t eq = whole.find('=');
  char err[512];
  if (eq == std::string::npos) {
    vqb_set_error(err, sizeof err, "line %u is not of the form AREA/NAME = value", lineNo);
    if (error != nullptr) *error = err;
    return -1;
  }
  std::string written = trim(whole.data(), whole.data() + eq);
  std::string stored = key_form(written);
  if (stored.empty()) {
    // The precision of 200 bounds the quoted key, so the whole reason fits into err.
    vqb_set_error(err, sizeof err, "line %u: '%.200s' is not a key of the form AREA/NAME", lineNo,
                  written.c_str());
    if (error != nullptr) *error = err;
    return -1;
  }
  if (key != nullptr) *key = std::move(stored);
  if (value != nullptr) *value = trim(whole.data() + eq + 1, whole.data() + whole.size());
  return 1;
}

// text must not be null; it is emptied first and is empty again after any failure.
bool vqbCfgLoadFile(const char* path, std::string* text, std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  text->clear();
  if (path == nullptr || path[0] == '\0') return fail("no file name");
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(strerror(errno));
  struct stat st;
  // Asks about the open descriptor rather than the path, so the checks concern the very file that
  // is read.
  if (fstat(fd, &st) != 0) {
    // close may change errno, so it is saved first.
    int e = errno;
    close(fd);
    return fail(strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return fail(S_ISDIR(st.st_mode) ? "it is a directory, not a file" : "it is not a regular file");
  }
  std::string too_large = "the file is larger than " + std::to_string(k_max_file_size) + " bytes";
  if ((unsigned long long)st.st_size > k_max_file_size) {
    close(fd);
    return fail(too_large);
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      text->clear();
      return fail(strerror(e));
    }
    if (n == 0) break;
    text->append(chunk, (size_t)n);
    // Counted again while reading, because a file can grow after fstat or deliver more than its
    // st_size says. Exactly 16777216 bytes still pass.
    if (text->size() > k_max_file_size) {
      close(fd);
      text->clear();
      return fail(too_large);
    }
  }
  close(fd);
  return true;
}

/* Parses every line first and adds nothing unless all of them are sound. */
extern "C" int vqb_cfg_parse(vqb_cfg* cfg, const char* text, size_t size, char* err,
                             size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  // A null text with size 0 is an empty configuration: the loop does not run and 0 is returned.
  if (cfg == nullptr || (text == nullptr && size > 0)) {
    vqb_set_error(err, err_size, "%s", "no configuration to read");
    return -1;
  }
  std::vector<std::pair<std::string, std::string>> found;
  const char* end = text + size;
  unsigned line_no = 0;
  for (const char* line = text; line < end;) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    if (eol == nullptr) eol = end;
    // Blank and comment lines count too, so the number in a reason matches the line in the file.
    line_no++;
    std::string key, value, error;
    int got = vqbCfgReadLine(line, (size_t)(eol - line), line_no, &key, &value, &error);
    if (got < 0) {
      vqb_set_error(err, err_size, "%s", error.c_str());
      return -1;
    }
    if (got > 0) found.emplace_back(std::move(key), std::move(value));
    line = eol + 1;
  }
  std::lock_guard<std::mutex> hold(cfg->mutex);
  // Runs in line order, which is what lets the last duplicate win. Keys that the text does not
  // name keep their values.
  for (auto& kv : found) cfg->values[kv.first] = std::move(kv.second);
  return 0;
}

extern "C" int vqb_cfg_read_file(vqb_cfg* cfg, const char* path, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (cfg == nullptr) {
    vqb_set_error(err, err_size, "%s", "no file name");
    return -1;
  }
  std::string text, error;
  if (!vqbCfgLoadFile(path, &text, &error)) {
    vqb_set_error(err, err_size, "%s", error.c_str());
    return -1;
  }
  return vqb_cfg_parse(cfg, text.data(), text.size(), err, err_size);
}

extern "C" int vqb_cfg_merge(vqb_cfg* into, const vqb_cfg* from, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (into == nullptr || from == nullptr) {
    vqb_set_error(err, err_size, "%s", "no options to merge");
    return -1;
  }
  if (into == from) return 0;
  // Locking changes the mutex, hence the cast; the source's values are only read.
  vqb_cfg* source = const_cast<vqb_cfg*>(from);
  std::map<std::string, std::string> copy;
  {
    // This lock ends with the block, before into is locked. Otherwise two threads merging a into b
    // and b into a could wait for each other for ever.
    std::lock_guard<std::mutex> hold(source->mutex);
    copy = source->values;
  }
  std::lock_guard<std::mutex> hold(into->mutex);
  for (auto& kv : copy) into->values[kv.first] = std::move(kv.second);
  return 0;
}

extern "C" int vqb_cfg_get(vqb_cfg* cfg, const char* key, char* buffer, size_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (cfg == nullptr || key == nullptr) return -1;
  std::string stored = key_form(key, true);
  if (stored.empty()) return -1;
  std::lock_guard<std::mutex> hold(cfg->mutex);
  auto it = cfg->values.find(stored);
  if (it == cfg->values.end()) return -1;
  if (buffer != nullptr && size > 0) {
    // size is at least 1 here, so size - 1 cannot wrap. A value of 10000 characters in a buffer of
    // 8 gives 7 and the NUL, and still returns 0.
    size_t n = it->second.size() < size - 1 ? it->second.size() : size - 1;
    memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
  }
  return 0;
}

// Text without a leading number, such as "abc", yields 0 and counts as success.
extern "C" int vqb_cfg_get_int(vqb_cfg* cfg, const char* key, int* value) {
  if (cfg == nullptr || key == nullptr || value == nullptr) return -1;
  std::string stored = key_form(key, true);
  if (stored.empty()) return -1;
  std::lock_guard<std::mutex> hold(cfg->mutex);
  auto it = cfg->values.find(stored);
  if (it == cfg->values.end()) return -1;
  /* atoi's result without its undefined overflow: clamp to the int range. */
  long long v = strtoll(it->second.c_str(), nullptr, 10);
  // "99999999999" becomes 2147483647. Numbers beyond long long are already held at its limits by
  // strtoll and end up clamped too.
  if (v > 2147483647LL) v = 2147483647LL;
  if (v < -2147483647LL - 1) v = -2147483647LL - 1;
  *value = (int)v;
  return 0;
}

// The value is stored untrimmed, unlike one from a file: " 7" keeps its blank.
extern "C" int vqb_cfg_set(vqb_cfg* cfg, const char* key, const char* value, char* err,
                           size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (cfg == nullptr || key == nullptr || value == nullptr) {
    vqb_set_error(err, err_size, "%s", "no key or value");
    return -1;
  }
  std::string stored = key_form(key, true);
  if (stored.empty()) {
    vqb_set_error(err, err_size, "'%.200s' is not a key of the form AREA/NAME or NAME", key);
    return -1;
  }
  if (holds_line_end(value)) {
    vqb_set_error(err, err_size, "the value of %.200s holds a line end", key);
    return -1;
  }
  std::lock_guard<std::mutex> hold(cfg->mutex);
  cfg->values[stored] = value;
  return 0;
}

extern "C" int vqb_cfg_unset(vqb_cfg* cfg, const char* key) {
  if (cfg == nullptr || key == nullptr) return -1;
  std::string stored = key_form(key, true);
  std::lock_guard<std::mutex> hold(cfg->mutex);
  // A malformed key has the form "", which is never stored, so it ends in -1 like a missing one.
  return cfg->values.erase(stored) > 0 ? 0 : -1;
}

extern "C" size_t vqb_cfg_count(vqb_cfg* cfg) {
  if (cfg == nullptr) return 0;
  std::lock_guard<std::mutex> hold(cfg->mutex);
  return cfg->values.size();
}

extern "C" void vqb_cfg_visit(vqb_cfg* cfg, vqb_cfg_visit_fn visit, void* data) {
  if (cfg == nullptr || visit == nullptr) return;
  std::map<std::string, std::string> copy;
  {
    std::lock_guard<std::mutex> hold(cfg->mutex);
    copy = cfg->values;
  }
  // The lock is released by now, so visit may call back into cfg; such changes do not show in this
  // walk. The pointers it gets are valid only until vqb_cfg_visit returns.
  for (const auto& [key, value] : copy) visit(data, key.c_str(), value.c_str());
}

extern "C" void vqb_cfg_clear(vqb_cfg* cfg) {
  if (cfg == nullptr) return;
  std::lock_guard<std::mutex> hold(cfg->mutex);
  cfg->values.clear();
}

extern "C" vqb_cfg* vqbGetConfigOptions(void) {
  // C++ runs this initialiser once even when several threads arrive together.
  static vqb_cfg* options = new vqb_cfg; /* lives as long as the process */
  return options;
}

extern "C" int vqb_cfg_read_environment(vqb_cfg* cfg, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  // A null cfg counts as nothing to read, whereas vqb_cfg_read_file fails on it.
  if (cfg == nullptr || vqb_cfg_count(cfg) != 0) return 0;
  const char* path = getenv("VQ_CONFIG_FILE");
  if (path == nullptr || path[0] == '\0') return 0;
  /* A malformed file adds nothing (vqb_cfg_parse). */
  return vqb_cfg_read_file(cfg, path, err, err_size) == 0 ? 0 : -1;
}

/*
** The base class library's values and services. Numbers are read with the
** "C" locale object of cnumber.h, so a process locale with a decimal comma
** changes nothing; texts compare without regard to case through syschar's
** simple case folding. The assertion report writes through logcore.
*/
#include "baseclass.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <new>

#include "cfgfile.h"
#include "cnumber.h"
#include "logcore.h"
#include "msgcat.h"
#include "spawnattr.h"
#include "syschar.h"
#include "syscore.h"
#include "sysstr.h"

/* ======================================================================
** VqbString
*/

int vqbStringFoldCompare(const char* a, const char* b) { return np_uchar_icomp(a, b); }
uint64_t vqbStringFoldHash(const char* text) { return np_uchar_ihash(text); }

/* VqbString's Unicode folding; also called by baseuri.cc (its one other
** caller, which declares it) so that linking the UUIDs or URIs brings this
** file and its folding along. */
bool vqbInstallFolding() {
  VqbString::foldCompare = vqbStringFoldCompare;
  VqbString::foldHash = vqbStringFoldHash;
  return true;
}

namespace {
/* Unicode folding for every text compared in a program or library that
** holds this file. */
[[maybe_unused]] const bool k_fold_installed = vqbInstallFolding();
}  // namespace


/* VqbDatavar, VqbReal and VqbDate are defined inline in baseclass.h, but
** for the raw payloads, conversions and order of data values below, which
** only the step host and plug-ins use. */

/* ======================================================================
** VqbDatavar: raw payloads, conversions, order
*/

const void* VqbDatavar::getRaw(size_t* length) const {
  *length = 0;
  if (null_) return nullptr;
  switch (type_) {
    case VQB_TYPE_BOOL: *length = 1; return raw_;
    case VQB_TYPE_INT: *length = 8; return &int_;
    case VQB_TYPE_REAL: *length = VqbReal::kRawSize; return raw_;
    case VQB_TYPE_DATE: *length = 8; return &real_;
    default:
      *length = textLength();
      return text_;
  }
}

bool VqbDatavar::assign(int type, const void* payload, size_t length) {
  double d;
  int64_t i;
  switch (type) {
    case VQB_TYPE_BOOL:
      if (length != 1) return false;
      setBool(*(const unsigned char*)payload != 0);
      return true;
    case VQB_TYPE_INT:
      if (length != 8) return false;
      memcpy(&i, payload, 8);
      setInt(i);
      return true;
    case VQB_TYPE_REAL:
      if (length != VqbReal::kRawSize) return false;
      setReal(VqbReal::fromRaw(payload).value());
      return true;
    case VQB_TYPE_DATE:
      if (length != 8) return false;
      memcpy(&d, payload, 8);
      setDate(d);
      return true;
    case VQB_TYPE_TEXT:
      if (payload == nullptr && length != 0) return false;
      type_ = VQB_TYPE_TEXT, int_ = 0, real_ = 0.0;
      own(payload ? (const char*)payload : "", length);
      return true;
    default:
      return false;
  }
}

bool VqbDatavar::convertTo(int type) {
  if (type == type_) return true;
  if (type < VQB_TYPE_BOOL || type > VQB_TYPE_DATE) return false;
  if (null_) return setNull(type), true;
  bool number = type_ == VQB_TYPE_BOOL || type_ == VQB_TYPE_INT || type_ == VQB_TYPE_REAL;
  switch (type) {
    case VQB_TYPE_BOOL: {
      bool b = false;
      if (number) b = type_ == VQB_TYPE_REAL ? real_ != 0.0 : int_ != 0;
      else if (type_ != VQB_TYPE_TEXT || !asBool(&b)) return false;
      return setBool(b), true;
    }
    case VQB_TYPE_INT: {
      int64_t v = 0;
      if (type_ == VQB_TYPE_REAL) {
        /* Whole values within 64 bits only. */
        if (!(real_ >= -9223372036854775808.0 && real_ < 9223372036854775808.0) || real_ != floor(real_))
          return false;
        v = (int64_t)real_;
      } else if (number) {
        v = int_;
      } else if (type_ != VQB_TYPE_TEXT || !asInt64(&v)) {
        return false;
      }
      return setInt(v), true;
    }
    case VQB_TYPE_REAL: {
      double v = 0.0;
      if (number) v = toReal();
      else if (type_ != VQB_TYPE_TEXT || !asReal(&v)) return false;
      return setReal(v), true;
    }
    case VQB_TYPE_TEXT: {
      const char* form = text();
      std::string text(form, type_ == VQB_TYPE_TEXT ? textLength() : strlen(form));
      type_ = VQB_TYPE_TEXT, int_ = 0, real_ = 0.0;
      own(text.data(), text.size());
      return true;
    }
    default: {
      VqbDate date;
      if (type_ != VQB_TYPE_TEXT || !date.assign(text_)) return false;
      return setDate(date.asDouble()), true;
    }
  }
}

int VqbDatavar::compare(const VqbDatavar& other) const {
  bool a_null = isNull(), b_null = other.isNull();
  if (a_null || b_null) return a_null && b_null ? 0 : (a_null ? -1 : 1);
  bool a_text = type_ == VQB_TYPE_TEXT, b_text = other.type_ == VQB_TYPE_TEXT;
  if (a_text && b_text) {
    size_t na = 0, nb = 0;
    const void* a = getRaw(&na);
    const void* b = other.getRaw(&nb);
    int c = memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c < 0 ? -1 : 1;
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  if (a_text || b_text) return type_ < other.type_ ? -1 : 1;
  bool a_whole = type_ == VQB_TYPE_BOOL || type_ == VQB_TYPE_INT;
  bool b_whole = other.type_ == VQB_TYPE_BOOL || other.type_ == VQB_TYPE_INT;
  if (a_whole && b_whole) return int_ < other.int_ ? -1 : (int_ > other.int_ ? 1 : 0);
  double a = toReal(), b = other.toReal();
  return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

/* ======================================================================
** Repository URIs, VqbSingleton and VqbConfigFile
*/

VqbRepositoryURI* vqbGetRepositoryURI(const char* text) {
  VqURI* uri = getURIFromURIString(text);
  if (uri == nullptr) return nullptr;
  std::string path = uri->path().str();
  bool ours = strcasecmp(uri->scheme().c_str(), "vqrepo") == 0 && path.compare(0, 2, "//") == 0;
  uri->release();
  if (!ours) return nullptr;
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t slash = path.find('/', 2);
  VqbRepositoryURI* repo = new VqbRepositoryURI();
  repo->repository_.assign(path.substr(2, slash == std::string::npos ? std::string::npos : slash - 2).c_str());
  repo->path_.assign(slash == std::string::npos ? "" : path.c_str() + slash + 1);
  return repo;
}

namespace {

struct SingletonEntry {
  void* object;
  long refs;
};
std::mutex g_singleton_mutex;
std::vector<std::pair<std::string, SingletonEntry>>* g_singletons = nullptr; /* lives as long as the process */

SingletonEntry* singleton_find(const char* name) {
  if (g_singletons == nullptr || name == nullptr) return nullptr;
  for (auto& e : *g_singletons)
    if (e.first == name) return &e.second;
  return nullptr;
}

}  // namespace

void* VqbSingleton::getRef(const char* name) {
  std::lock_guard<std::mutex> hold(g_singleton_mutex);
  SingletonEntry* e = singleton_find(name);
  if (e == nullptr) return nullptr;
  e->refs++;
  return e->object;
}

void* VqbSingleton::createRef(const char* name, void* object) {
  if (name == nullptr || object == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(g_singleton_mutex);
  if (SingletonEntry* e = singleton_find(name)) {
    e->refs++;
    return e->object;
  }
  if (g_singletons == nullptr) g_singletons = new std::vector<std::pair<std::string, SingletonEntry>>();
  g_singletons->push_back({name, SingletonEntry{object, 1}});
  return object;
}

bool VqbSingleton::decRef(const char* name) {
  std::lock_guard<std::mutex> hold(g_singleton_mutex);
  if (g_singletons == nullptr || name == nullptr) return false;
  for (auto it = g_singletons->begin(); it != g_singletons->end(); ++it) {
    if (it->first != name) continue;
    if (--it->second.refs > 0) return false;
    g_singletons->erase(it);
    return true;
  }
  return false;
}

bool VqbConfigFile::read(const char* path) {
  entries_.clear();
  error_ = "";
  std::string text, error;
  if (!vqbCfgLoadFile(path, &text, &error)) {
    error_.format("The configuration file %s cannot be read: %s", path != nullptr ? path : "", error.c_str());
    return false;
  }
  const char* end = text.data() + text.size();
  unsigned lineNo = 0;
  for (const char* line = text.data(); line < end;) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    if (eol == nullptr) eol = end;
    lineNo++;
    std::string key, value;
    error.clear();
    int got = vqbCfgReadLine(line, (size_t)(eol - line), lineNo, &key, &value, &error);
    if (got != 0) {
      Entry entry;
      if (got > 0) {
        entry.key = key.c_str();
        entry.value = value.c_str();
      } else {
        entry.error.format("The configuration file %s does not read: %s", path, error.c_str());
      }
      entries_.push_back(std::move(entry));
    }
    line = eol + 1;
  }
  return true;
}

bool VqbConfigFile::getEntry(int index, VqbString& key, VqbString& value) {
  if (index < 0 || index >= (int)entries_.size()) {
    error_.format("There is no entry %d in the configuration file.", index);
    return false;
  }
  const Entry& e = entries_[(size_t)index];
  if (!e.error.isNull() && !e.error.isEmpty()) {
    error_ = e.error;
    return false;
  }
  key = e.key;
  value = e.value;
  return true;
}

/* ======================================================================
** VqbParse
*/

bool VqbParse::parse(const char* text) {
  attrs_.clear();
  error_.setNull();
  if (text == nullptr) return true;
  const char* p = text;
  for (;;) {
    while (is_blank(*p)) p++;
    if (*p == '\0') return true;
    const char* start = p;
    VqbString name(""), value("");
    /* A name runs up to "=", a blank or a quote. */
    while (*p && !is_blank(*p) && *p != '=' && *p != '"') p++;
    if (*p == '=') {
      if (p == start) {
        error_.format("Attribute %zu has no name before '='.", attrs_.size() + 1);
        break;
      }
      name.assign(start, (size_t)(p - start));
      p++;
      start = p;
    } else {
      p = start;
    }
    if (*p == '"') {
      std::string v;
      for (p++; *p && *p != '"'; p++) {
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) p++;
        v.push_back(*p);
      }
      if (*p != '"') {
        error_.format("Attribute %zu has an unterminated quoted value.", attrs_.size() + 1);
        break;
      }
      p++;
      if (*p && !is_blank(*p)) {
        error_.format("Attribute %zu has text after its closing quote.", attrs_.size() + 1);
        break;
      }
      value = v;
    } else {
      while (*p && !is_blank(*p)) p++;
      value.assign(start, (size_t)(p - start));
    }
    attrs_.emplace_back(name, value);
  }
  attrs_.clear();
  return false;
}

/* ======================================================================
** The current subject
*/

namespace {
std::mutex g_subject_mutex;
VqbString g_subject; /* null: the process has no subject */
std::atomic<uint64_t> g_assert_count{0};
}  // namespace

VqbSubject* vqbSubjectAccess() {
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  if (g_subject.isNull()) return nullptr;
  VqbSubject* s = new VqbSubject();
  s->name_ = g_subject;
  return s;
}

void vqbSubjectRelease(VqbSubject* subject) { delete subject; }

void vqbSubjectSetCurrent(const char* name) {
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  g_subject.assign(name);
}

/* ======================================================================
** The assertion report
*/

void vqbAssertFailure(const char* text, const char* source, int line) {
  g_assert_count.fetch_add(1);
  vq_log_write(vq_log_get_logger("VQ.Assert"), 5, source ? source : "", line, "Assertion failed: %s",
               text ? text : "");
}

uint64_t vqbAssertCount() { return g_assert_count.load(); }

/* ======================================================================
** Running a program
*/

namespace {

/* What a start of one program needs, made before any fork: the argument
** vector, the descriptors the child gets and the spawn attributes. */
struct ExecuteStart {
  std::vector<std::string> args;
  std::vector<char*> argv;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;

  /* Standard input from /dev/null; standard output and error onto out_fd,
  ** or /dev/null when it is -1; nothing else of the parent. */
  ExecuteStart(std::vector<std::string> arguments, int out_fd) : args(std::move(arguments)) {
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    vq_spawn_close_from(&actions, 3);
    vq_spawnattr_init(&attr);
  }
  ~ExecuteStart() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  /* 0 with the child in *pid, or the spawn's errno. A name without '/' is
  ** searched in PATH. */
  int spawn(pid_t* pid) {
    return strchr(argv[0], '/') != nullptr ? posix_spawn(pid, argv[0], &actions, &attr, argv.data(), environ)
                                           : posix_spawnp(pid, argv[0], &actions, &attr, argv.data(), environ);
  }
};

/* The status of the ended child, EINTR waited out; -1 when it cannot be
** waited for. */
int executeWait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

/* Reads fd to its end into log, keeping the first VQB_EXECUTE_LOG_MAX bytes
** and dropping the rest with a closing note. */
void executeReadLog(int fd, std::string& log) {
  char buffer[8192];
  bool cut = false;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t keep = std::min((size_t)n, (size_t)VQB_EXECUTE_LOG_MAX - log.size());
    log.append(buffer, keep);
    cut = cut || keep < (size_t)n;
  }
  if (cut) log += "\n[output beyond " + std::to_string(VQB_EXECUTE_LOG_MAX) + " bytes dropped]\n";
}

}  // namespace

bool VqbExecute::run(bool shell, bool capture, int mode) {
  error_.setNull();
  log_ = "";
  if (command_.isEmpty()) {
    error_ = "no program to run";
    return false;
  }
  std::vector<std::string> args;
  if (shell) {
    std::string line = command_.str();
    for (const VqbString& o : options_) line += " " + o.str();
    args = {"/bin/sh", "-c", line};
  } else {
    args.push_back(command_.str());
    for (const VqbString& o : options_) args.push_back(o.str());
  }
  std::string program = args[0];
  auto startFailed = [&](int err) {
    error_.format("the program %s could not be started: %s", program.c_str(), strerror(err));
    return false;
  };

  if (mode != -1) {
    /* The intermediate child starts the program and ends at once with the
    ** spawn's result as its exit code; the program, orphaned, is reaped by
    ** the system. */
    ExecuteStart start(std::move(args), -1);
    pid_t middle = fork();
    if (middle < 0) return startFailed(errno);
    if (middle == 0) {
      pid_t pid;
      _exit(start.spawn(&pid) & 0xff);
    }
    int status = executeWait(middle);
    if (status < 0) return startFailed(errno);
    if (!WIFEXITED(status)) return startFailed(EINTR);
    return WEXITSTATUS(status) == 0 || startFailed(WEXITSTATUS(status));
  }

  int pipe_fds[2] = {-1, -1};
  if (capture && pipe2(pipe_fds, O_CLOEXEC) != 0) return startFailed(errno);
  pid_t pid = 0;
  int rc;
  {
    ExecuteStart start(std::move(args), pipe_fds[1]);
    rc = start.spawn(&pid);
  }
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (rc != 0) {
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    return startFailed(rc);
  }
  std::string log;
  if (pipe_fds[0] >= 0) {
    executeReadLog(pipe_fds[0], log);
    close(pipe_fds[0]);
  }
  log_ = log;
  int status = executeWait(pid);
  if (status < 0) {
    error_.format("the program %s could not be waited for: %s", program.c_str(), strerror(errno));
    return false;
  }
  if (WIFSIGNALED(status)) {
    error_.format("program ended by signal %d", WTERMSIG(status));
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    error_.format("program exited with code %d", WEXITSTATUS(status));
    return false;
  }
  return true;
}

/* ======================================================================
** Options and messages
*/

vqb_cfg* vqbGetConfigOptions(const char* name) {
  (void)name; /* one table for every name */
  static std::once_flag once;
  std::call_once(once, [] {
    char err[1024];
    if (vqb_cfg_read_environment(vqbGetConfigOptions(), err, sizeof err) != 0)
      vq_log_write(vq_log_get_logger("VQ.Base"), 4, __FILE__, __LINE__,
                   "The configuration file named by VQ_CONFIG_FILE was not read: %s", err);
  });
  return vqbGetConfigOptions();
}

bool vqbIsMessageFragment(const char* component, int number) {
  if (component == nullptr) return false;
  if (strcmp(component, VQB_FRAGMENT_COMPONENT) == 0) return true;
  /* The fragments that messages embed: the monitoring executor's and the
  ** join step's. */
  if (strcmp(component, "Join Sort Plugin") == 0) return number == 636;
  return strcmp(component, "Monitor Exec") == 0 && (number == 471 || number == 493 || number == 494);
}

VqbString vqb_format_message(const char* component, int number, const char* source, int line,
                             const char* fallback, ...) {
  if (component == nullptr) component = "";
  std::string text;
  /* msgcat cuts a text that does not fit at a whole UTF-8 character, at
  ** most 3 bytes short of the end: a text that close may have been cut. */
  for (size_t size = 1024;; size *= 4) {
    text.assign(size, '\0');
    va_list args;
    va_start(args, fallback);
    int n = msgcat_get_loc_vmessage(source, (unsigned)(line < 0 ? 0 : line), "EN", component, number,
                                    &text[0], size, args);
    va_end(args);
    if (n < 0) {
      VqbString out;
      out.format("%s %d", component, number);
      if (fallback != nullptr && *fallback) out.append(": ").append(fallback);
      return out;
    }
    if ((size_t)n + 4 < size || size >= (1u << 20)) {
      text.resize((size_t)n);
      break;
    }
  }
  if (vqbIsMessageFragment(component, number)) return VqbString(text);
  VqbString out;
  out.format("%s %d: %s", component, number, text.c_str());
  return out;
}

/* ---- the text cursor ------------------------------------------------------ */

namespace {

typedef void (*ViewEntry)(void);

class TextCursor;

/* The plain-function view: its first word is the table; the rest is ours. */
struct TextCursorView {
  const ViewEntry* table;
  TextCursor* owner;
  VqbString text; /* the texts of slots 4, 5 and 8 */
};

class TextCursor final : public VqbTextCursor {
 public:
  TextCursor();
  void getLastError(VqbString& text) override { text = error_; }
  void release() override { delete this; }
  int next() override {
    if (position_ + 1 >= (int)rows_.size()) {
      position_ = (int)rows_.size();
      return 0;
    }
    position_++;
    return 1;
  }
  int getColumnCount() override { return (int)columns_.size(); }
  void getColumnName(VqbString& text, int index) override {
    if (index >= 0 && (size_t)index < columns_.size()) text = columns_[(size_t)index];
    else text.setNull();
  }
  void getValue(VqbString& text, int column) override { getCell(text, column, position_); }
  bool getRowCount(int& count) override { return count = (int)rows_.size(), true; }
  bool reserved7() override { return true; }
  bool reset() override { return position_ = -1, true; }
  int addColumn(const VqbString& name) override {
    columns_.push_back(name);
    return (int)columns_.size() - 1;
  }
  int addRow() override {
    rows_.emplace_back();
    return (int)rows_.size() - 1;
  }
  bool setValue(int column, int row, const VqbString& text) override {
    if (column < 0 || (size_t)column >= columns_.size() || row < 0 || (size_t)row >= rows_.size()) {
      error_.format("The cell (%d, %d) is outside the table.", column, row);
      return false;
    }
    std::vector<VqbString>& cells = rows_[(size_t)row];
    if (cells.size() <= (size_t)column) cells.resize((size_t)column + 1);
    cells[(size_t)column] = text;
    return true;
  }
  int findColumn(const VqbString& name) override {
    for (size_t i = 0; i < columns_.size(); i++)
      if (columns_[i].str() == name.str() && columns_[i].isNull() == name.isNull()) return (int)i;
    return -1;
  }
  void getCell(VqbString& text, int column, int row) override {
    text.setNull();
    if (row < 0 || (size_t)row >= rows_.size() || column < 0) return;
    const std::vector<VqbString>& cells = rows_[(size_t)row];
    if ((size_t)column < cells.size()) text = cells[(size_t)column];
  }
  int getRowTotal() override { return (int)rows_.size(); }
  void clearRows() override {
    rows_.clear();
    position_ = -1;
  }
  int getPosition() override { return position_ < (int)rows_.size() ? position_ : -1; }
  void* getVQWFCursor() override { return &view_; }

 private:
  ~TextCursor() = default;
  std::vector<VqbString> columns_;
  std::vector<std::vector<VqbString>> rows_;
  VqbString error_{""};
  int position_ = -1;
  TextCursorView view_;
};

TextCursor* self(TextCursorView* view) { return view->owner; }

int viewAddColumn(TextCursorView* v, const char* name) { return v ? self(v)->addColumn(VqbString(name)) : -1; }
int viewAddRow(TextCursorView* v) { return v ? self(v)->addRow() : -1; }
int viewSetValue(TextCursorView* v, int column, int row, const char* text) {
  return v && self(v)->setValue(column, row, VqbString(text)) ? 0 : 1;
}
int viewNotOffered(TextCursorView*) { return 1; }
int viewColumnName(TextCursorView* v, int index, const char** text) {
  if (!v || !text) return 1;
  self(v)->getColumnName(v->text, index);
  *text = v->text.c_str();
  return 0;
}
const char* viewLastError(TextCursorView* v) {
  if (!v) return "";
  self(v)->getLastError(v->text);
  return v->text.c_str();
}
int viewColumnCount(TextCursorView* v) { return v ? self(v)->getColumnCount() : 0; }
int viewRowCount(TextCursorView* v) { return v ? self(v)->getRowTotal() : -1; }
int viewValue(TextCursorView* v, int column, const char** text) {
  if (!v || !text) return 1;
  self(v)->getValue(v->text, column);
  *text = v->text.c_str();
  return 0;
}
int viewNext(TextCursorView* v) { return v && self(v)->next() == 1 ? 0 : 1; }
void viewRelease(TextCursorView* v) {
  if (v) self(v)->release();
}
int viewReset(TextCursorView* v) { return v && self(v)->reset() ? 0 : 1; }

#define VIEW_ENTRY(fn) reinterpret_cast<ViewEntry>(fn)
const ViewEntry k_view_table[14] = {
    VIEW_ENTRY(viewAddColumn),   VIEW_ENTRY(viewAddRow),     VIEW_ENTRY(viewSetValue),
    VIEW_ENTRY(viewNotOffered),  VIEW_ENTRY(viewColumnName), VIEW_ENTRY(viewLastError),
    VIEW_ENTRY(viewColumnCount), VIEW_ENTRY(viewRowCount),   VIEW_ENTRY(viewValue),
    VIEW_ENTRY(viewNotOffered),  VIEW_ENTRY(viewNext),       VIEW_ENTRY(viewRelease),
    VIEW_ENTRY(viewNotOffered),  VIEW_ENTRY(viewReset),
};
#undef VIEW_ENTRY

TextCursor::TextCursor() : view_{k_view_table, this, VqbString("")} {}

}  // namespace

VqbTextCursor* createStringVQWFCursor() { return new (std::nothrow) TextCursor(); }
/* ---- encrypted texts over sysstr ------------------------------------- */

namespace {
/* The reason of a negative result of the sysstr calls. */
const char* xciniReason(int rc) {
  switch (rc) {
    case VQS_XCINI_NOT_ENCRYPTED: return "the text is not in the encrypted form";
    case VQS_XCINI_NO_KEY: return "the key file is missing or cannot be read";
    case VQS_XCINI_BAD_KEY: return "the key file must have mode 0600 and hold 32 bytes";
    case VQS_XCINI_NO_MATCH: return "the text does not decrypt with this key";
    case VQS_XCINI_TOO_LONG: return "the text is too long";
    default: return "the cipher library failed";
  }
}
}  // namespace

VqbString vqbEncryptString(const VqbString& text, VqbString* reason) {
  char key[4096];
  if (vqs_xcini_key_path(key, sizeof key) != 0) {
    if (reason != nullptr) *reason = "the path of the key file is too long";
    return VqbString();
  }
  /* "xcini:", base64 of nonce (12), ciphertext and tag (16), terminator. */
  std::string out(8 + 4 * ((text.length() + 28 + 2) / 3) + 1, '\0');
  int rc = vqs_xcini_write(key, text.c_str(), text.length(), &out[0], out.size());
  if (rc < 0) {
    if (reason != nullptr) reason->format("The text cannot be encrypted: %s.", xciniReason(rc));
    return VqbString();
  }
  out.resize((size_t)rc);
  return VqbString(out);
}

VqbString vqbDecryptString(const VqbString& text, VqbString* reason) {
  std::string out(text.length() + 1, '\0');
  int rc = vqs_xcini_read(text.c_str(), &out[0], out.size());
  VqbString clear;
  if (rc < 0) {
    if (reason != nullptr) reason->format("The text cannot be decrypted: %s.", xciniReason(rc));
  } else {
    clear = VqbString(out.data(), (size_t)rc);
  }
  explicit_bzero(&out[0], out.size());
  return clear;
}

/* The mail stand-in. The message file is the command's standard input, so
** the command reads the mail and nothing else; its name is random and it is
** made with O_EXCL (mkostemp), mode 0600, since it holds the mail's text. */
namespace {

/* Whether path is a regular file this process may execute. */
bool isProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

/* The path of the program name: name itself when it holds a '/', else the
** first PATH entry that holds it (the system's default path when PATH is
** unset). Empty when there is none. */
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return isProgram(name) ? name : std::string();
  const char* env = getenv("PATH");
  std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string dir = end > at ? path.substr(at, end - at) : ".";
    std::string candidate = dir + "/" + name;
    if (isProgram(candidate)) return candidate;
    at = end + 1;
  }
  return std::string();
}

/* The Date header's text of now, in UTC, whatever the process locale. */
std::string mailDate() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm t;
  gmtime_r(&now, &t);
  char text[64];
  snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[t.tm_wday], t.tm_mday,
           kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

/* Writes all of text to fd; 0, or errno. */
int writeAll(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    at += (size_t)n;
  }
  return 0;
}

/* Reads fd to its end and answers the first line read (without its line
** end, at most 1000 bytes); the rest is read and dropped, so that the
** writer never blocks on a full pipe. */
std::string firstLine(int fd) {
  std::string line;
  bool done = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !done; i++) {
      if (buffer[i] == '\n') done = true;
      else if (buffer[i] != '\r' && line.size() < 1000) line += buffer[i];
    }
  }
  return line;
}

}  // namespace

VqbString VqbEmail::headerText(const VqbString& text) {
  if (text.isNull()) return text;
  std::string s = text.str();
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return VqbString(s);
}

bool VqbEmail::initialize(const VqbString& tempDirectory, const VqbString& mailCommand) {
  error_.setNull();
  directory_.clear();
  command_.clear();
  struct stat st;
  if (tempDirectory.isEmpty() || stat(tempDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(tempDirectory.c_str(), W_OK | X_OK) != 0) {
    error_.format("The temporary directory %s of the mail is not a writable directory.", tempDirectory.c_str());
    return false;
  }
  const std::string& text = mailCommand.str();
  for (size_t at = 0; at < text.size();) {
    size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    command_.push_back(text.substr(start, end - start));
    at = end;
  }
  if (command_.empty()) {
    error_ = "The mail command is empty.";
    return false;
  }
  std::string program = findProgram(command_[0]);
  if (program.empty()) {
    error_.format("The program %s of the mail command cannot be found.", command_[0].c_str());
    command_.clear();
    return false;
  }
  command_[0] = program;
  directory_ = tempDirectory.str();
  return true;
}

bool VqbEmail::sendMail() {
  error_.setNull();
  if (command_.empty()) {
    error_ = "The mail has no mail command: it was not initialized.";
    return false;
  }
  std::string message = "To: " + to_.str() + "\n";
  if (!from_.isEmpty()) message += "From: " + from_.str() + "\n";
  if (!subject_.isEmpty()) message += "Subject: " + subject_.str() + "\n";
  message += "Date: " + mailDate() + "\n\n" + body_;

  std::string path = directory_;
  if (path.back() != '/') path += '/';
  path += "vqmailXXXXXX";
  int fd = mkostemp(&path[0], O_CLOEXEC);
  if (fd < 0) {
    error_.format("The message file of the mail could not be made in %s: %s.", directory_.c_str(), strerror(errno));
    return false;
  }
  int rc = writeAll(fd, message);
  if (rc == 0 && lseek(fd, 0, SEEK_SET) != 0) rc = errno;
  if (rc != 0) {
    error_.format("The message file %s of the mail could not be written: %s.", path.c_str(), strerror(rc));
    close(fd);
    unlink(path.c_str());
    return false;
  }
  std::vector<const char*> argv;
  for (const std::string& word : command_) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  np_proc* proc = nullptr;
  rc = np_proc_execute_stdin(argv.data(), nullptr, NP_PROC_PIPE_STDERR | NP_PROC_SAME_GROUP, fd, &proc);
  close(fd);
  bool sent = false;
  if (rc != 0) {
    error_.format("The mail command could not be started: %s.", proc != nullptr ? np_proc_geterr(proc) : strerror(rc));
  } else {
    std::string line = firstLine(np_proc_stream(proc, 2));
    int state = 0, status = 0;
    if (np_proc_wait(proc, 0, &state, &status) != 0) {
      error_.format("The mail command could not be waited for: %s.", np_proc_geterr(proc));
    } else if (status != 0) {
      if (line.empty()) error_.format("The mail command exited with status %d.", status);
      else error_.format("The mail command exited with status %d: %s", status, line.c_str());
    } else {
      sent = true;
    }
  }
  np_proc_destroy(proc);
  unlink(path.c_str());
  return sent;
}

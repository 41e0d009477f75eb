/*
** Repository resources (repoassets) over repocfg, repoadmin and the file
** cache; see repoassets.h.
*/
#include "repoassets.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "dataaccess.h"
#include "filecache.h"
#include "repoadmin.h"
#include "repocfg.h"

namespace {

/* A process option, or the empty text. */
std::string option(const char* key) {
  // A failed lookup and an empty value give the same empty text, so callers test empty() to learn
  // that an option is not set.
  char value[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), key, value, sizeof value) != 0) return "";
  return value;
}

/* ---- repository configuration ------------------------------------------ */

class Repository final : public RepositoryConfiguration {
 public:
  Repository(const char* name, const char* connection, const char* schema, const char* prefix)
      : name_(name), connection_(connection), schema_(schema), prefix_(prefix) {
    // The full prefix joins schema and prefix with a dot: schema "S" and prefix "P_" give "S.P_".
    // An empty schema gives "P_" alone, since a leading dot would not name a table.
    if (schema_.isEmpty()) {
      full_ = prefix_;
    } else {
      full_ = schema_;
      full_.append(".");
      full_.append(prefix);
    }
  }
  const VqbString& getName() override { return name_; }
  const VqbString& getConnection() override { return connection_; }
  const VqbString& getFullTablePrefix() override { return full_; }
  const VqbString& getSchema() override { return schema_; }
  const VqbString& getPrefix() override { return prefix_; }
  // The object deletes itself, and the private destructor keeps it on the heap: neither a local
  // variable nor a delete by the caller compiles.
  void release() override { delete this; }

 private:
  ~Repository() = default;
  VqbString name_, connection_, schema_, prefix_, full_;
};

/* Opens a repository of the repository directory (BASE/REPOS_SYS_PATH);
** null with the reason in err. The caller releases admin and the result. */
ra_repos* open_repository(const char* name, ra_admin** admin, char* err, size_t err_size) {
  *admin = nullptr;
  std::string dir = option("BASE/REPOS_SYS_PATH");
  if (ra_admin_create(dir.c_str(), admin, err, err_size) != 0) return nullptr;
  ra_repos* repos = nullptr;
  if (ra_admin_open(*admin, name, &repos, err, err_size) != 0) {
    // On this path the admin is already given back and nulled, so a caller that gets null has
    // nothing to release.
    ra_admin_release(*admin);
    *admin = nullptr;
    return nullptr;
  }
  return repos;
}

// Each lookup rewrites error_: the reason after a failure, the empty text after a success.
// getLastError returns a reference to that member, so its text changes with the next lookup and
// ends with release().
class ConfigurationManager final : public RepositoryConfigurationManager {
 public:
  bool getDefaultRepositoryName(VqbString* name) override {
    char text[1024], err[256];
    if (repo_default_name(text, sizeof text, err, sizeof err) != 0) {
      error_ = err;
      return false;
    }
    // A null name is allowed; the call then only tells whether a default repository can be found.
    if (name != nullptr) *name = text;
    error_ = "";
    return true;
  }

  RepositoryConfiguration* getRepository(const char* name) override {
    char err[512] = "";
    ra_admin* admin = nullptr;
    // The repository is open only while its texts are read into the local buffers. From here both
    // handles must be released on every path, which is why the failures below set error_ and fall
    // through instead of returning.
    ra_repos* repos = open_repository(name, &admin, err, sizeof err);
    if (repos == nullptr) {
      error_ = err;
      return nullptr;
    }
    char connection[4096], schema[1024], prefix[1024];
    RepositoryConfiguration* result = nullptr;
    if (ra_repos_connection(repos, connection, sizeof connection, schema, sizeof schema, prefix,
                            sizeof prefix, err, sizeof err) != 0) {
      error_ = err;
    } else {
      // With the nothrow form, a lack of memory becomes a null result with a text rather than an
      // exception that would skip the two releases below.
      result = new (std::nothrow) Repository(name, connection, schema, prefix);
      error_ = result != nullptr ? "" : "out of memory";
    }
    // The repository was opened from the admin, so it is given back before the admin is.
    ra_repos_release(repos);
    ra_admin_release(admin);
    return result;
  }

  const VqbString& getLastError() override { return error_; }
  void release() override { delete this; }

 private:
  ~ConfigurationManager() = default;
  VqbString error_;
};

/* ---- job references ------------------------------------------------------ */

bool has_scheme(const std::string& text, const char* scheme) {
  // The comparison ignores case, so "FILE:/a" matches "file:". A text shorter than the scheme
  // never matches.
  size_t n = strlen(scheme);
  return text.size() >= n && strncasecmp(text.c_str(), scheme, n) == 0;
}

/* The path of a "file:" URI: "file:/p", "file:///p" or "file://localhost/p". */
bool file_path(const std::string& rest, std::string* path, std::string* error) {
  // Without a leading "//" the rest is the path as it stands, so "file:/p" gives "/p" and
  // "file:a/b" gives the relative "a/b".
  std::string p = rest;
  if (p.compare(0, 2, "//") == 0) {
    // The search starts after the two slashes, so the text between them and the next slash is the
    // host. "//localhost/p" has that slash at 11, which gives the host "localhost" and the path
    // "/p"; "///p" has it at 2, which gives an empty host and "/p".
    size_t slash = p.find('/', 2);
    std::string host = p.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) {
      *error = "file URI names another host: " + host;
      return false;
    }
    p = slash == std::string::npos ? "" : p.substr(slash);
  }
  if (p.empty()) {
    *error = "file URI names no file";
    return false;
  }
  *path = p;
  return true;
}

/* Reads the file at path when it is a regular file of mode 0600 (not a
** link); false otherwise. */
bool read_private_file(const std::string& path, std::string* content) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The checks
  // then use the open descriptor, so the file that is checked is the file that is read, even if
  // the path is renamed meanwhile.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly 0600. The
  // owner must be the effective user of this process.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600 &&
            st.st_uid == geteuid();
  content->clear();
  char buf[65536];
  // An interrupted read is repeated, zero bytes mean the end of the file, and an error ends the
  // loop with false. After false the content may be empty or partial, so look at the result first.
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    content->append(buf, (size_t)n);
  }
  close(fd);
  return ok;
}

/* Writes content to path with mode 0600: a new file beside it, renamed over
** it, so that a reader never sees half of it. */
bool write_private_file(const std::string& path, const std::string& content, std::string* error) {
  // The temporary file lies in the directory of the target, because rename replaces a file in one
  // step only within one file system. mkstemp writes the name it chose into tmp, which the rename
  // and the unlink below rely on.
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  // The mode is set explicitly so that it does not depend on the umask; read_private_file accepts
  // exactly 0600.
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  // One write may take fewer bytes than it is given, so the loop goes on after those already
  // taken. A result of zero counts as a failure, which keeps the loop from spinning.
  while (ok && done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += (size_t)n;
  }
  // The errno of a failed write is kept here, because the close and the unlink that follow may
  // change it before the message is made.
  int saved = errno;
  // close can report a write error that came late, so it counts as a failure too. It replaces the
  // saved reason only when nothing failed before it.
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  // Every failure after mkstemp comes through here and removes the temporary file; the target then
  // still has its former content, if it had one.
  if (!ok) {
    unlink(tmp.c_str());
    *error = "cannot write " + path + ": " + strerror(saved);
  }
  return ok;
}

/* The local file of "repos:<folder path>/<item name>". */
bool repository_item(const std::string& rest, const char* repository, std::string* path,
                     std::string* error) {
  std::string name = rest;
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  // The last slash divides folder and item: "/Sales/Daily/Load" has lost its leading slash by now
  // and gives the folder "Sales/Daily" and the item "Load". A name without a slash gives an empty
  // folder path.
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
  std::string item = slash == std::string::npos ? name : name.substr(slash + 1);
  // A text that ends in a slash, such as "Sales/", has an empty item and is refused, as is an
  // empty text.
  if (item.empty()) {
    *error = "repository URI names no item";
    return false;
  }
  char err[512] = "";
  std::string repos_name = repository != nullptr ? repository : "";
  // A null and an empty repository name both mean the default repository.
  if (repos_name.empty()) {
    char text[1024];
    if (repo_default_name(text, sizeof text, err, sizeof err) != 0) {
      *error = err;
      return false;
    }
    repos_name = text;
  }
  // This is checked before the repository is opened, so the early return has no handle to release.
  std::string temp = option("BASE/TEMP");
  if (temp.empty()) {
    *error = "BASE/TEMP is not set";
    return false;
  }
  ra_admin* admin = nullptr;
  ra_repos* repos = open_repository(repos_name.c_str(), &admin, err, sizeof err);
  if (repos == nullptr) {
    *error = err;
    return false;
  }
  bool ok = false;
  int folder_id = 0, item_id = 0;
  size_t size = 0;
  char* content = nullptr;
  // Both lookups answer 0 for found and 1 for not there; other values are errors with a text in
  // err. The item is looked up only in a folder that was found, and a missing folder gives the
  // same message as a missing item.
  int found = ra_folder_find(repos, folder.c_str(), &folder_id, err, sizeof err);
  if (found == 0)
    found = ra_folder_item_info(repos, folder_id, item.c_str(), "WorkflowJob", &item_id, &size,
                                err, sizeof err);
  if (found == 1) {
    *error = "repository '" + repos_name + "' holds no workflow job " + name;
  } else if (found != 0 || ra_object_read(repos, name.c_str(), "WorkflowJob", &content, &size,
                                          err, sizeof err) != 0) {
    *error = err;
  } else {
    // The text is built from pointer and length, so a zero byte would not cut it short. The size
    // is the one ra_object_read set, no longer the one from the item lookup. The buffer is then
    // given back with free.
    std::string text(content != nullptr ? content : "", content != nullptr ? size : 0);
    free(content);
    if (temp.back() != '/') temp += '/';
    *path = temp + "wfjob_" + std::to_string(item_id) + ".xml";
    // With BASE/TEMP "/tmp" and the item id 7 the path is "/tmp/wfjob_7.xml". A private file that
    // already holds the same text is left alone; otherwise, also when it has the wrong mode or
    // owner, it is replaced by write_private_file.
    std::string existing;
    ok = (read_private_file(*path, &existing) && existing == text) ||
         write_private_file(*path, text, error);
  }
  // Each outcome after the successful open reaches these releases, so a new branch above must not
  // return early.
  ra_repos_release(repos);
  ra_admin_release(admin);
  return ok;
}

/* The local copy of an http or https location. */
bool fetched_file(const std::string& text, VqbSubject* subject, std::string* path,
                  std::string* error) {
  std::string mirror = option("BASE/FILE_CACHE_MIRROR");
  // No mirror option and a cache that cannot be acquired are treated alike: the location cannot be
  // fetched on this system.
  fc_cache* cache = mirror.empty() ? nullptr : fc_acquire(mirror.c_str());
  if (cache == nullptr) {
    *error = "content repository jobs cannot be fetched on this system";
    return false;
  }
  char local[4096], err[512] = "";
  // The local path and the reason are written to buffers of this function, so the cache can be
  // released before either is used.
  bool ok = fc_fetch(cache, text.c_str(), subject, local, sizeof local, err, sizeof err) == FC_OK;
  fc_release(cache);
  if (ok)
    *path = local;
  else
    *error = err;
  return ok;
}

}  // namespace

// The caller ends the object with release(); null means that there was no memory for it.
RepositoryConfigurationManager* getRepositoryConfigurationManager() {
  return new (std::nothrow) ConfigurationManager;
}

// Picks a resolver by the scheme of the text and reports through the optional outputs. A text with
// no known scheme, such as a plain path, gives false with an empty error, while a known scheme
// that fails gives false with a reason. A null text counts as empty.
bool generateFilenameFromURIandRepository(VqbSubject* subject, const char* text,
                                          const char* repository, VqbString* fileName,
                                          bool* relative, VqbString* error) {
  /* fileName may hold text itself: work on a copy. */
  std::string given = text != nullptr ? text : "";
  std::string path, reason;
  bool ok = false;
  // The lengths 5 and 6 cut off "file:" and "repos:" and must change with those texts. An http
  // location is passed on whole, since its scheme is part of the address to fetch.
  if (has_scheme(given, "file:"))
    ok = file_path(given.substr(5), &path, &reason);
  else if (has_scheme(given, "repos:"))
    ok = repository_item(given.substr(6), repository, &path, &reason);
  else if (has_scheme(given, "http://") || has_scheme(given, "https://"))
    ok = fetched_file(given, subject, &path, &reason);
  // On failure fileName keeps what it held before, while error is set either way and is empty
  // after a success.
  if (ok && fileName != nullptr) *fileName = path.c_str();
  if (error != nullptr) *error = ok ? "" : reason.c_str();
  // After a success this judges the resulting path, otherwise the text as given: an unresolved
  // "jobs/a.xml" is relative, "/jobs/a.xml" is not, and an empty text counts as relative.
  if (relative != nullptr) *relative = (ok ? path : given).compare(0, 1, "/") != 0;
  return ok;
}

/* ---- lineage ------------------------------------------------------------------ */

namespace {

using CallList = std::vector<std::string>;

/* The list of calls of the analysis begun last on this thread. */
thread_local std::shared_ptr<CallList> t_calls;
// While one of these flags is set, its getter answers null, as on a system without that part. They
// are atomic because they are shared by the threads, unlike the call list above.
std::atomic<bool> g_service_absent{false};
std::atomic<bool> g_manager_absent{false};

const char* arg(const char* text) { return text != nullptr ? text : ""; }

// Adds one line in the form operation(arg,arg). A null argument is written as empty text but keeps
// its comma, so createObject with "A", null and "/p" becomes "createObject(A,,/p)".
void record(CallList& calls, const char* operation, std::initializer_list<const char*> args) {
  std::string line = operation;
  line += '(';
  bool first = true;
  for (const char* a : args) {
    if (!first) line += ',';
    line += arg(a);
    first = false;
  }
  line += ')';
  calls.push_back(std::move(line));
}

// Objects are recorded by a fixed word instead of their address, which would differ from run to
// run and make the lists impossible to compare.
const char* name_of(const void* p, const char* name) { return p != nullptr ? name : "null"; }

/* An object or a context of the stand-in: its release is recorded. */
template <typename Base>
class Recorded final : public Base {
 public:
  // The object shares the list, so its release can still be recorded after the service is gone.
  // The release name is kept as a bare pointer and must outlive the object; the callers pass
  // literals.
  Recorded(std::shared_ptr<CallList> calls, const char* release_name)
      : calls_(std::move(calls)), release_name_(release_name) {}
  void release() override {
    // The line must be recorded before the delete, because the list is reached through a member of
    // this object.
    record(*calls_, release_name_, {});
    delete this;
  }

 private:
  ~Recorded() = default;
  std::shared_ptr<CallList> calls_;
  const char* release_name_;
};

// This factory is a member of RecordedService and is handed out by pointer, so it is valid only
// until that service is released. Unlike its neighbours it needs a reachable destructor, as the
// service destroys it along with itself.
class RecordedFactory final : public LineageObjectFactory {
 public:
  explicit RecordedFactory(std::shared_ptr<CallList> calls) : calls_(std::move(calls)) {}
  ~RecordedFactory() = default;
  LineageObject* createObject(const char* first, const char* second, const char* path) override {
    record(*calls_, "createObject", {first, second, path});
    return new (std::nothrow) Recorded<LineageObject>(calls_, "releaseObject");
  }

 private:
  std::shared_ptr<CallList> calls_;
};

class RecordedService final : public LineageAnalysisService {
 public:
  // Members are built in the order of their declaration, so calls_ copies the pointer before
  // factory_ takes it over. With the declarations swapped, calls_ would be left null.
  explicit RecordedService(std::shared_ptr<CallList> calls)
      : calls_(calls), factory_(std::move(calls)) {}
  LineageContext* createContext() override {
    record(*calls_, "createContext", {});
    return new (std::nothrow) Recorded<LineageContext>(calls_, "releaseContext");
  }
  LineageObjectFactory* getObjectFactory() override {
    record(*calls_, "getObjectFactory", {});
    return &factory_;
  }
  // Nothing is analysed here: the call is recorded, and the answer is true when both the object
  // and the context are there.
  bool analyze(LineageObject* object, LineageContext* context) override {
    record(*calls_, "analyze", {name_of(object, "object"), name_of(context, "context")});
    return object != nullptr && context != nullptr;
  }
  bool writeAnalysis(VqbString* text) override {
    std::string all;
    // Joins the lines with a line break between them and none at the end. The list also holds the
    // calls of a manager that shares it, in the order they were made; writeAnalysis does not
    // record itself.
    for (const std::string& line : *calls_) all += (all.empty() ? "" : "\n") + line;
    if (text != nullptr) *text = all.c_str();
    return true;
  }
  const VqbString& getLastError() override { return error_; }
  void release() override { delete this; }

 private:
  ~RecordedService() = default;
  std::shared_ptr<CallList> calls_;
  RecordedFactory factory_;
  VqbString error_;
};

// Each add method turns its factory and context into words, records the call and answers true. The
// lines keep the order in which the arguments are declared, so a change to a signature must be
// carried into its list.
class RecordedManager final : public LineageResourceManager {
 public:
  explicit RecordedManager(std::shared_ptr<CallList> calls) : calls_(std::move(calls)) {}
  bool addFile(const char* path, LineageObjectFactory* f, LineageContext* c) override {
    return add("addFile", {path, name_of(f, "factory"), name_of(c, "context")});
  }
  bool addProfile(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p3,
                  const char* p2) override {
    // The third value comes before the second in this signature and in the recorded line; addRule
    // does the same.
    return add("addProfile", {name_of(f, "factory"), name_of(c, "context"), p1, p3, p2});
  }
  bool addRule(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p3,
               const char* p2, const char* p4) override {
    return add("addRule", {name_of(f, "factory"), name_of(c, "context"), p1, p3, p2, p4});
  }
  bool addTable(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p2,
                const char* p3, const char* p4, const char* p5) override {
    return add("addTable", {name_of(f, "factory"), name_of(c, "context"), p1, p2, p3, p4, p5});
  }
  bool addData(LineageObjectFactory* f, LineageContext* c, const char* p1,
               const char* p2) override {
    return add("addData", {name_of(f, "factory"), name_of(c, "context"), p1, p2});
  }
  bool addMonitor(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p2,
                  const char* p3, const char* p4) override {
    return add("addMonitor", {name_of(f, "factory"), name_of(c, "context"), p1, p2, p3, p4});
  }
  bool addZmsJob(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p2,
                 const char* p3, const char* p4, const char* p5) override {
    return add("addZmsJob", {name_of(f, "factory"), name_of(c, "context"), p1, p2, p3, p4, p5});
  }
  bool addOrvaneFile(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p2,
                     const char* p3, const char* p4, const char* p5) override {
    return add("addOrvaneFile",
               {name_of(f, "factory"), name_of(c, "context"), p1, p2, p3, p4, p5});
  }
  /* The stand-in keeps no resources: the job's object is always made anew. */
  LineageObject* findResource(LineageObjectFactory* f, const char* type,
                              const char* location) override {
    record(*calls_, "findResource", {name_of(f, "factory"), type, location});
    return nullptr;
  }
  bool splitPath(const char* path, VqbString* first, VqbString* second) override {
    record(*calls_, "splitPath", {path});
    std::string p = arg(path);
    size_t slash = p.rfind('/');
    // Splits at the last slash: "/a/b/c" gives "/a/b" and "c", while "c" and "/c" both give an
    // empty first part and "c". The text made by substr lives until the end of this statement,
    // long enough for the assignment. Either output may be null.
    if (first != nullptr) *first = slash == std::string::npos ? "" : p.substr(0, slash).c_str();
    if (second != nullptr) *second = slash == std::string::npos ? p.c_str() : p.c_str() + slash + 1;
    return true;
  }
  void release() override { delete this; }

 private:
  ~RecordedManager() = default;
  bool add(const char* operation, std::initializer_list<const char*> args) {
    record(*calls_, operation, args);
    return true;
  }
  std::shared_ptr<CallList> calls_;
};

}  // namespace

LineageAnalysisService* getLineageAnalysisService() {
  if (g_service_absent.load()) return nullptr;
  // Each service starts a fresh list for its thread. Take the service first and the manager after
  // it on the same thread, so that both write to one list; a manager taken earlier goes on writing
  // to the older list, which it keeps alive.
  t_calls = std::make_shared<CallList>();
  return new (std::nothrow) RecordedService(t_calls);
}

LineageResourceManager* getLineageResourceManager() {
  if (g_manager_absent.load()) return nullptr;
  // A manager taken before any service on this thread gets a list of its own, which the next
  // service replaces rather than continues.
  if (t_calls == nullptr) t_calls = std::make_shared<CallList>();
  return new (std::nothrow) RecordedManager(t_calls);
}

// The flags act on later calls of the two getters only; objects already handed out go on working.
void repoassetsTestSetLineageAbsent(bool service, bool manager) {
  g_service_absent.store(service);
  g_manager_absent.store(manager);
}

/* ---- repository events -------------------------------------------------------- */

namespace {

/* Appends each notification to the file of BASE/REPOS_EVENT_LOG, one
** write of a whole line, so that lines of several processes never mix. */
class FileEventManager final : public RepositoryEventManager {
 public:
  bool objectChanged(const VqbString& repository, int change, const char* kind, int id,
                     const VqbString& name) override {
    // A line has tabs between its fields: the operation, the repository, the change number, the
    // kind, the id and the name. The numbers need no cleaning by field().
    return append({"objectChanged", field(repository), std::to_string(change), field(kind),
                   std::to_string(id), field(name)});
  }
  bool objectRenamed(const VqbString& repository, const char* kind, int id, const VqbString& name,
                     const VqbString& oldName, const VqbString& newName) override {
    return append({"objectRenamed", field(repository), field(kind), std::to_string(id), field(name),
                   field(oldName), field(newName)});
  }

 private:
  static std::string field(const VqbString& text) { return field(text.c_str()); }
  static std::string field(const char* text) {
    // A null text becomes empty. Tabs and line breaks inside a value become spaces, because they
    // part the fields and the lines of the log: each change line keeps six fields and each rename
    // line seven.
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
  }
  static bool append(std::initializer_list<std::string> fields) {
    // The option is read for each notification, so a changed path counts from the next one.
    // Without a path the event is not written and the answer is false.
    std::string path = option("BASE/REPOS_EVENT_LOG");
    if (path.empty()) return false;
    std::string line;
    // An empty line marks the first field, which works because the first field is the operation
    // name and never empty. A later empty field still gets its tab, so the positions hold.
    for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
    line += '\n';
    // O_APPEND puts each write at the current end of the file, also when another process has just
    // added to it. The mode 0600 applies only when this call creates the file.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    // An interrupted write is repeated, and a short one goes on after the bytes already taken;
    // zero or an error ends the loop with false.
    while (ok && done < line.size()) {
      ssize_t n = write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += (size_t)n;
    }
    close(fd);
    return ok;
  }
};

FileEventManager g_file_events;
// Set by repoassetsTestSetEventManager and only borrowed: nothing here deletes it, so it must stay
// alive while it is set.
std::atomic<RepositoryEventManager*> g_test_events{nullptr};

}  // namespace

// A manager set for tests goes first, then the one that writes the log if its path is set; null
// means that events go nowhere. The log manager is one static object without state, so the caller
// must not delete it.
RepositoryEventManager* getRepositoryEventManager() {
  if (RepositoryEventManager* test = g_test_events.load()) return test;
  return option("BASE/REPOS_EVENT_LOG").empty() ? nullptr : &g_file_events;
}

// Passing null brings back the usual choice.
void repoassetsTestSetEventManager(RepositoryEventManager* manager) { g_test_events.store(manager); }

/* ---- file-access cache -------------------------------------------------------- */

namespace {

std::mutex g_cache_mutex;
FileAccessCacheManager* g_cache_manager = nullptr;

}  // namespace

// Takes over the manager: it is released when another one, or null, replaces it. Setting the same
// manager again releases nothing.
int setFileCacheManager(FileAccessCacheManager* manager) {
  FileAccessCacheManager* previous = nullptr;
  {
    // Only the exchange is done under the lock. The old manager is released after it, since a
    // release that came back into this function would otherwise wait for a lock its own thread
    // holds.
    std::lock_guard<std::mutex> hold(g_cache_mutex);
    previous = g_cache_manager;
    g_cache_manager = manager;
  }
  if (previous != nullptr && previous != manager) previous->release();
  return 0;
}

bool repoassetsTestFileCacheLookups(const char* path, int codes[3], VqbString* text,
                                    unsigned char* flag, VqbDate* date, VqbString errors[3]) {
  // The lock is held over the three lookups, so setFileCacheManager cannot exchange and release
  // the manager between them.
  std::lock_guard<std::mutex> hold(g_cache_mutex);
  // Without a manager the answer is false and the outputs keep their values. The true below says
  // only that the lookups were made; how each went is in codes and errors.
  if (g_cache_manager == nullptr) return false;
  codes[0] = g_cache_manager->getText(nullptr, path, text, &errors[0]);
  codes[1] = g_cache_manager->getFlag(nullptr, path, flag, &errors[1]);
  codes[2] = g_cache_manager->getDate(nullptr, path, date, &errors[2]);
  return true;
}

/* ======================================================================
** The resource manager of a repository file: dimensions, dashboards,
** their members, thresholds and execution results, kept in tables of its
** own in the repository's database (made with the repository). Every
** value is bound; the statements are fixed texts.
*/

namespace {

/* A cursor over one stepped statement of the manager. */
class ResourceCursor final : public RepositoryCursor {
 public:
  // The cursor owns the statement from here on and finalises it when it is released.
  explicit ResourceCursor(sqlite3_stmt* stmt) : stmt_(stmt) {}
  // Steps to the next row: 1 for a row, 0 at the end, 2 for an error. The column values belong to
  // the current row, so next must have answered 1 before getValue is used.
  int next() override {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return 1;
    return rc == SQLITE_DONE ? 0 : 2;
  }
  int getColumnCount() override { return sqlite3_column_count(stmt_); }
  VqbString getColumnName(int index) override {
    const char* name = sqlite3_column_name(stmt_, index);
    return VqbString(name != nullptr ? name : "");
  }
  VqbDatavar getValue(int index) override {
    VqbDatavar value;
    // An index out of range gives an untouched value, the same as a database null does below; the
    // caller cannot tell the two apart.
    if (index < 0 || index >= sqlite3_column_count(stmt_)) return value;
    switch (sqlite3_column_type(stmt_, index)) {
      case SQLITE_INTEGER: value.setInt(sqlite3_column_int64(stmt_, index)); break;
      case SQLITE_FLOAT: value.setReal(sqlite3_column_double(stmt_, index)); break;
      case SQLITE_NULL: break;
      default: value.assign((const char*)sqlite3_column_text(stmt_, index)); break;
    }
    return value;
  }
  void release() override { delete this; }

 private:
  ~ResourceCursor() override { sqlite3_finalize(stmt_); }
  sqlite3_stmt* stmt_;
};

/* One bound value of a manager statement. */
struct ResourceValue {
  // The kind says which one of the fields below counts. The text is a borrowed pointer and must
  // live until prepare has bound it.
  enum { INT, REAL, TEXT } kind;
  int64_t i;
  double r;
  const char* t;
};
ResourceValue rv_int(int64_t v) { return {ResourceValue::INT, v, 0.0, nullptr}; }
ResourceValue rv_real(double v) { return {ResourceValue::REAL, 0, v, nullptr}; }
ResourceValue rv_text(const char* v) { return {ResourceValue::TEXT, 0, 0.0, v}; }
// Null has no kind of its own: it is a text with a null pointer, which prepare binds as a database
// null.
ResourceValue rv_null() { return {ResourceValue::TEXT, 0, 0.0, nullptr}; }

// Nine columns of the threshold itself, then name, low, high and value for each of seven levels: 9
// + 7 * 4 = 37. createThreshold and addLevels give their values in this very order, so the three
// must change together.
const char k_threshold_columns[] =
    "THR_ID, THR_NAME, THR_DESC, THR_UUID, THR_CRDAT, THR_EDDAT, THR_CRUSR, THR_EDUSR, FLDR_ID,"
    " LV1_NAME, LV1_LOW, LV1_HIGH, LV1_VAL, LV2_NAME, LV2_LOW, LV2_HIGH, LV2_VAL,"
    " LV3_NAME, LV3_LOW, LV3_HIGH, LV3_VAL, LV4_NAME, LV4_LOW, LV4_HIGH, LV4_VAL,"
    " LV5_NAME, LV5_LOW, LV5_HIGH, LV5_VAL, LV6_NAME, LV6_LOW, LV6_HIGH, LV6_VAL,"
    " LV7_NAME, LV7_LOW, LV7_HIGH, LV7_VAL";

// The database is opened by the first call that needs it, and each statement is made in prepare.
// Reads hand out a cursor; most changes run through inTransaction. error_ is set by failures but
// not cleared by a later success, so it means something only right after a call that failed.
class FileRepositoryResources final : public RepositoryResourceManager {
 public:
  // Only the path is noted here. Schema and prefix stay empty, so prepare uses the statements as
  // they are written.
  explicit FileRepositoryResources(const VqbString& path) : path_(path) {}
  /* Over a data source: its file, its attachments and the qualifier. */
  FileRepositoryResources(const DacSourceDefinition& source, const VqbString& schema, const VqbString& prefix)
      : path_(source.file.c_str()), attach_(source.attach), schema_(schema.str()), prefix_(prefix.str()) {}
  void release() override { delete this; }
  VqbString getLastError() override { return error_; }

  RepositoryCursor* listKinds() override {
    // The first SELECT names the columns KIND and COUNT for the whole union, which gives one row
    // for each of the three kinds.
    return query("SELECT 'Dimension' AS KIND, (SELECT COUNT(*) FROM \"DIMENS\") AS COUNT UNION ALL "
                 "SELECT 'Dashboard', (SELECT COUNT(*) FROM \"RPTGRP\") UNION ALL "
                 "SELECT 'Threshold', (SELECT COUNT(*) FROM \"THRESH\")",
                 {});
  }
  RepositoryCursor* listExecutionResults(int execution, int id) override {
    // An id of -1 stands for every id of the execution. The numbered parameter is bound once and
    // used in both places.
    return query("SELECT EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG FROM \"EXRES\" WHERE EX_ID = ?1"
                 " AND (?2 = -1 OR RS_ID = ?2) ORDER BY RS_ID, RS_KEY",
                 {rv_int(execution), rv_int(id)});
  }
  RepositoryCursor* listAllExecutionResults() override {
    return query("SELECT EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG FROM \"EXRES\" ORDER BY EX_ID, RS_ID, RS_KEY",
                 {});
  }
  RepositoryCursor* listDashboards(int id, const VqbString& filter) override {
    // An id of -1 and an empty filter each let every row through; otherwise both must match. The
    // name is compared whole and without regard to ASCII case: "sales" finds "SALES" but not
    // "Sales 2". The lists of dimensions and thresholds follow the same rule.
    return query("SELECT GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, GRP_DATE, GRP_UUID,"
                 " GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID FROM \"RPTGRP\""
                 " WHERE (?1 = -1 OR GRP_ID = ?1) AND (?2 = '' OR GRP_NAME = ?2 COLLATE NOCASE) ORDER BY GRP_ID",
                 {rv_int(id), rv_text(filter.c_str())});
  }
  RepositoryCursor* listDimensions(int id, const VqbString& filter) override {
    return query("SELECT DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT, DIM_CRUSR, DIM_EDUSR,"
                 " FLDR_ID FROM \"DIMENS\""
                 " WHERE (?1 = -1 OR DIM_ID = ?1) AND (?2 = '' OR DIM_NAME = ?2 COLLATE NOCASE) ORDER BY DIM_ID",
                 {rv_int(id), rv_text(filter.c_str())});
  }
  RepositoryCursor* listThresholds(int id, const VqbString& filter) override {
    std::string sql = std::string("SELECT ") + k_threshold_columns +
                      " FROM \"THRESH\" WHERE (?1 = -1 OR THR_ID = ?1)"
                      " AND (?2 = '' OR THR_NAME = ?2 COLLATE NOCASE) ORDER BY THR_ID";
    return query(sql.c_str(), {rv_int(id), rv_text(filter.c_str())});
  }
  RepositoryCursor* listRuleResults(int dashboard, double start, double end) override {
    // The start is left out and the end included, so adjoining periods share no run: one dated 2.0
    // belongs to the period from 1.0 to 2.0, not to that from 2.0 to 3.0. The outer join keeps
    // results without a matching JBRUME row; their dimension, weight and threshold are null.
    return query("SELECT A.EX_NROWS, B.TR_CNT, G.DIM_ID, G.WGHT, G.THR_ID, D.RU_ID, D.RU_DESC, D.RU_COMM,"
                 " D.RU_DISP, C.JB_ID, C.JB_DESC, C.JB_COMM, C.JB_DISP, C.JB_CODE, A.EX_ID, A.EX_DATE"
                 " FROM \"EXEC\" A INNER JOIN \"TRIG\" B ON A.EX_ID = B.EX_ID"
                 " INNER JOIN \"RULE\" D ON B.RU_ID = D.RU_ID"
                 " INNER JOIN \"MJOB\" C ON A.JB_ID = C.JB_ID"
                 " LEFT OUTER JOIN \"JBRUME\" G ON A.JB_ID = G.JB_ID AND B.RU_ID = G.RU_ID"
                 " WHERE A.GRP_ID = ?1 AND A.EX_DATE > ?2 AND A.EX_DATE <= ?3 ORDER BY A.EX_DATE, D.RU_ID",
                 {rv_int(dashboard), rv_real(start), rv_real(end)});
  }
  RepositoryCursor* listMembers(int dimension, int dashboard) override {
    // Only the dimension may be -1 for any; the dashboard must be a real id.
    return query("SELECT DIM_ID, GRP_ID, THR_ID, WGHT FROM \"RGMEMB\" WHERE (?1 = -1 OR DIM_ID = ?1)"
                 " AND GRP_ID = ?2 ORDER BY DIM_ID",
                 {rv_int(dimension), rv_int(dashboard)});
  }
  bool writeExecutionResult(int execution, int id, const VqbString& key, const VqbString& value,
                            int flag) override {
    // Replaces a result with the same execution, id and key. The delete may find nothing, as it
    // does on the first write, so it passes true; the insert must change a row.
    return change("DELETE FROM \"EXRES\" WHERE EX_ID = ?1 AND RS_ID = ?2 AND RS_KEY = ?3",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str())}, true) &&
           change("INSERT INTO \"EXRES\"(EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG) VALUES(?1,?2,?3,?4,?5)",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str()), rv_text(value.c_str()), rv_int(flag)},
                  false);
  }
  bool removeExecutionResult(int execution, int id, const VqbString& key) override {
    // False makes a delete that finds no row fail with a message, unlike in deleteMember.
    return change("DELETE FROM \"EXRES\" WHERE EX_ID = ?1 AND RS_ID = ?2 AND RS_KEY = ?3",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str())}, false);
  }
  bool hasBuiltInRows() override {
    RepositoryCursor* cursor = query(
        "SELECT (SELECT COUNT(*) FROM \"THRESH\" WHERE THR_ID = 1) + (SELECT COUNT(*) FROM \"RPTGRP\" WHERE GRP_ID = 1)",
        {});
    if (cursor == nullptr) return false;
    // Each count adds 1 for its row with the id 1, so 1 + 1 = 2 means that the threshold and the
    // dashboard are both there. These are the rows that remove refuses to delete.
    bool ok = cursor->next() == 1 && cursor->getValue(0).toInt() == 2;
    cursor->release();
    if (!ok) error_ = "The built-in threshold or dashboard of the repository is missing.";
    return ok;
  }
  bool checkTables() override {
    // The sum itself is not used. Naming the five tables makes the statement fail when one of them
    // is missing or cannot be read.
    RepositoryCursor* cursor = query(
        "SELECT (SELECT COUNT(*) FROM \"DIMENS\") + (SELECT COUNT(*) FROM \"RPTGRP\") +"
        " (SELECT COUNT(*) FROM \"RGMEMB\") + (SELECT COUNT(*) FROM \"THRESH\") +"
        " (SELECT COUNT(*) FROM \"EXRES\")",
        {});
    if (cursor == nullptr) return false;
    bool ok = cursor->next() == 1;
    // The message is taken before the cursor is released, because later calls on the connection
    // may replace it.
    if (!ok) error_.format("The resources of the repository cannot be read: %s", sqlite3_errmsg(db_));
    cursor->release();
    return ok;
  }

  bool createDashboard(const VqbString& name, const VqbString& description, int intervals, int hours,
                       int threshold, double date, const VqbString& user, const VqbString& uuid,
                       int folder, int* id) override {
    // The time is taken once and bound as one parameter for the created and the edited date, so a
    // new row has both exactly equal; the user is handled likewise.
    double now = VqbDate().asDouble();
    return create(k_dashboards, id, [&](int64_t next) {
      return change("INSERT INTO \"RPTGRP\"(GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID,"
                    " GRP_DATE, GRP_UUID, GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID)"
                    " VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?9,?10,?10,?11)",
                    {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()), rv_int(intervals),
                     rv_int(hours), rv_int(threshold), rv_real(date), rv_text(uuid.c_str()), rv_real(now),
                     rv_text(user.c_str()), rv_int(folder)},
                    true);
    });
  }
  bool createDimension(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, int* id) override {
    double now = VqbDate().asDouble();
    return create(k_dimensions, id, [&](int64_t next) {
      return change("INSERT INTO \"DIMENS\"(DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT,"
                    " DIM_CRUSR, DIM_EDUSR, FLDR_ID) VALUES(?1,?2,?3,?4,?5,?5,?6,?6,?7)",
                    {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()), rv_text(uuid.c_str()),
                     rv_real(now), rv_text(user.c_str()), rv_int(folder)},
                    true);
    });
  }
  bool createMember(int dashboard, int dimension, int threshold, double weight) override {
    // The checks and the insert share one transaction, so no other connection can delete the
    // dashboard or the dimension, or add the same member, in between.
    return inTransaction([&] {
      if (!exists(k_dashboards, dashboard) || !exists(k_dimensions, dimension)) return false;
      int64_t members = 0;
      if (!count("SELECT COUNT(*) FROM \"RGMEMB\" WHERE GRP_ID = ?1 AND DIM_ID = ?2",
                 {rv_int(dashboard), rv_int(dimension)}, &members))
        return false;
      // A pair of dashboard and dimension is kept once; a second one is refused here with a
      // message of its own.
      if (members > 0) {
        error_.format("The dimension %d is already a member of the dashboard %d.", dimension, dashboard);
        return false;
      }
      return change("INSERT INTO \"RGMEMB\"(GRP_ID, DIM_ID, THR_ID, WGHT) VALUES(?1,?2,?3,?4)",
                    {rv_int(dashboard), rv_int(dimension), rv_int(threshold), rv_real(weight)}, true);
    });
  }
  bool createThreshold(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, int levels, const VqbString* names,
                       const double* lows, const double* highs, const int* values, int* id) override {
    // The count is checked before the arrays are read; each of the four must hold at least that
    // many entries.
    if (!levelsFit(levels)) return false;
    double now = VqbDate().asDouble();
    return create(k_thresholds, id, [&](int64_t next) {
      // The date and the user stand here twice because the statement uses plain question marks,
      // each taking the next value. The order is that of k_threshold_columns.
      std::vector<ResourceValue> row = {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()),
                                        rv_text(uuid.c_str()), rv_real(now), rv_real(now),
                                        rv_text(user.c_str()), rv_text(user.c_str()), rv_int(folder)};
      addLevels(row, levels, names, lows, highs, values);
      std::string sql = std::string("INSERT INTO \"THRESH\"(") + k_threshold_columns + ") VALUES(?";
      // Starts at 1 because the text above already holds the first question mark. The number of
      // marks follows the row: 37 with seven levels.
      for (size_t i = 1; i < row.size(); i++) sql += ",?";
      sql += ")";
      return change(sql.c_str(), row, true);
    });
  }

  bool updateDashboard(int id, const VqbString& name, const VqbString& description, int intervals,
                       int hours, int threshold, double date, const VqbString& user, int folder) override {
    // The created date, the creator and the UUID are not in the list and so keep their values;
    // only the edited date and user change.
    return update(k_dashboards, id,
                  "UPDATE \"RPTGRP\" SET GRP_NAME = ?2, GRP_DESC = ?3, GRP_NINT = ?4, GRP_HOURS = ?5,"
                  " THR_ID = ?6, GRP_DATE = ?7, GRP_EDDAT = ?8, GRP_EDUSR = ?9, FLDR_ID = ?10"
                  " WHERE GRP_ID = ?1",
                  {rv_int(id), rv_text(name.c_str()), rv_text(description.c_str()), rv_int(intervals),
                   rv_int(hours), rv_int(threshold), rv_real(date), rv_real(VqbDate().asDouble()),
                   rv_text(user.c_str()), rv_int(folder)});
  }
  bool updateDimension(int id, const VqbString& name, const VqbString& description, const VqbString& user,
                       int folder) override {
    return update(k_dimensions, id,
                  "UPDATE \"DIMENS\" SET DIM_NAME = ?2, DIM_DESC = ?3, DIM_EDDAT = ?4, DIM_EDUSR = ?5,"
                  " FLDR_ID = ?6 WHERE DIM_ID = ?1",
                  {rv_int(id), rv_text(name.c_str()), rv_text(description.c_str()),
                   rv_real(VqbDate().asDouble()), rv_text(user.c_str()), rv_int(folder)});
  }
  bool updateThreshold(int id, const VqbString& name, const VqbString& description, const VqbString& user,
                       int folder, int levels, const VqbString* names, const double* lows,
                       const double* highs, const int* values) override {
    if (!levelsFit(levels)) return false;
    // Six values come first, the id among them as ?1, so the levels start at ?7.
    std::vector<ResourceValue> row = {rv_int(id), rv_text(name.c_str()), rv_text(description.c_str()),
                                      rv_real(VqbDate().asDouble()), rv_text(user.c_str()), rv_int(folder)};
    addLevels(row, levels, names, lows, highs, values);
    std::string sql = "UPDATE \"THRESH\" SET THR_NAME = ?2, THR_DESC = ?3, THR_EDDAT = ?4, THR_EDUSR = ?5,"
                      " FLDR_ID = ?6";
    // Level 1 takes ?7 to ?10, level 2 starts at ?11, and level 7 ends at ?34. The order of the
    // parts must be the one in which addLevels appends them. Levels beyond the given count are set
    // to null, so an update to fewer levels clears the old ones.
    int at = 7;
    for (int k = 1; k <= RA_THRESHOLD_LEVELS; k++)
      for (const char* part : {"NAME", "LOW", "HIGH", "VAL"})
        sql += ", LV" + std::to_string(k) + "_" + part + " = ?" + std::to_string(at++);
    sql += " WHERE THR_ID = ?1";
    return update(k_thresholds, id, sql.c_str(), row);
  }

  bool deleteDashboard(int id, int, int) override {
    // The members go before the dashboard itself. The check for use is off, since k_dashboards has
    // no statement to count uses.
    return remove(k_dashboards, id, false,
                  {"DELETE FROM \"RGMEMB\" WHERE GRP_ID = ?1", "DELETE FROM \"RPTGRP\" WHERE GRP_ID = ?1"});
  }
  bool deleteDimension(int id, int refuseInUse, int) override {
    // Only the value 1 asks for the refusal. Otherwise the memberships of the dimension are
    // deleted along with it.
    return remove(k_dimensions, id, refuseInUse == 1,
                  {"DELETE FROM \"RGMEMB\" WHERE DIM_ID = ?1", "DELETE FROM \"DIMENS\" WHERE DIM_ID = ?1"});
  }
  bool deleteThreshold(int id, int refuseInUse, int) override {
    return remove(k_thresholds, id, refuseInUse == 1,
                  {"DELETE FROM \"RGMEMB\" WHERE THR_ID = ?1", "DELETE FROM \"THRESH\" WHERE THR_ID = ?1"});
  }
  bool deleteMember(int dashboard, int dimension) override {
    // A membership that does not exist counts as deleted, since true accepts a change of no row.
    return change("DELETE FROM \"RGMEMB\" WHERE GRP_ID = ?1 AND DIM_ID = ?2",
                  {rv_int(dashboard), rv_int(dimension)}, true);
  }

 private:
  ~FileRepositoryResources() override {
    // sqlite3_close does not close a connection that still has open statements, so every cursor
    // must be released before the manager that made it.
    if (db_ != nullptr) sqlite3_close(db_);
  }
  bool connect() {
    if (db_ != nullptr) return true;
    // Without the create flag a missing file is an error, where the default of SQLite would make a
    // new empty database.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      error_.format("The resources of the repository %s cannot be opened: %s", path_.c_str(),
                    db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
      // SQLite mostly hands back a handle even when the open fails: it carries the message and
      // must still be closed. Closing null does nothing. The null set below lets the next call try
      // again.
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    // A statement that meets a lock of another connection waits up to five seconds before it
    // fails.
    sqlite3_busy_timeout(db_, 5000);
    for (const auto& one : attach_) {
      sqlite3_stmt* stmt = nullptr;
      // The file is bound as a value, while the schema is put into the text as a quoted name.
      std::string sql = "ATTACH DATABASE ? AS \"" + one.first + "\"";
      bool ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
      if (ok) sqlite3_bind_text(stmt, 1, one.second.c_str(), -1, SQLITE_TRANSIENT);
      ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
      sqlite3_finalize(stmt);
      // One failed attachment gives up the whole connection. Otherwise db_ would stay set, and the
      // next connect would answer true with a schema missing.
      if (!ok) {
        error_.format("The resources of the repository cannot reach the schema %s: %s", one.first.c_str(),
                      sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
      }
    }
    return true;
  }
  // Opens the connection if needed and returns the statement with its values bound, or null with
  // error_ set. The caller must finalise it. Since quoted names are taken for tables, columns and
  // aliases must stay unquoted in the statements.
  sqlite3_stmt* prepare(const char* sql, const std::vector<ResourceValue>& values) {
    if (!connect()) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    /* Every quoted name of the manager's statements is a table name. */
    std::string text = schema_.empty() && prefix_.empty() ? std::string(sql)
                                                          : raQualifyQuotedNames(sql, schema_.c_str(), prefix_.c_str());
    if (sqlite3_prepare_v2(db_, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      error_.format("The resources of the repository cannot be read: %s", sqlite3_errmsg(db_));
      return nullptr;
    }
    // SQLite counts parameters from 1, so the first value of the list becomes ?1. SQLITE_TRANSIENT
    // makes SQLite copy the texts, as the statement may outlive the caller's strings in a cursor.
    int i = 1;
    for (const ResourceValue& v : values) {
      if (v.kind == ResourceValue::INT)
        sqlite3_bind_int64(stmt, i, v.i);
      else if (v.kind == ResourceValue::REAL)
        sqlite3_bind_double(stmt, i, v.r);
      else if (v.t == nullptr)
        sqlite3_bind_null(stmt, i);
      else
        sqlite3_bind_text(stmt, i, v.t, -1, SQLITE_TRANSIENT);
      i++;
    }
    return stmt;
  }
  RepositoryCursor* query(const char* sql, const std::vector<ResourceValue>& values) {
    sqlite3_stmt* stmt = prepare(sql, values);
    // Nothing has been read yet: each next of the cursor steps the statement, so an error while
    // reading shows as its answer 2 and not as a null here.
    return stmt != nullptr ? new ResourceCursor(stmt) : nullptr;
  }
  /* Runs a change; with noneIsFine false, a change of no row fails. */
  bool change(const char* sql, const std::vector<ResourceValue>& values, bool noneIsFine) {
    sqlite3_stmt* stmt = prepare(sql, values);
    if (stmt == nullptr) return false;
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) error_.format("The resources of the repository cannot be written: %s", sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    // sqlite3_changes tells the rows of the last change on this connection. The message below
    // speaks of execution results because only their methods pass false; another caller doing so
    // would need its own text.
    if (ok && !noneIsFine && sqlite3_changes(db_) == 0) {
      error_ = "No execution result has this execution, id and key.";
      return false;
    }
    return ok;
  }

  /* One kind of object of the manager: its table, id column, the word of
  ** its messages and the statement that counts the uses by tasks and
  ** dashboards (none: nothing uses it). */
  struct Kind {
    // Table and column names cannot be bound, so they are put into the statements from these
    // constants.
    const char* table;
    const char* idColumn;
    const char* word;
    const char* uses;
  };
  static constexpr Kind k_dashboards = {"RPTGRP", "GRP_ID", "dashboard", nullptr};
  static constexpr Kind k_dimensions = {
      "DIMENS", "DIM_ID", "dimension",
      "SELECT (SELECT COUNT(*) FROM \"JBRUME\" WHERE DIM_ID = ?1) +"
      " (SELECT COUNT(*) FROM \"RGMEMB\" WHERE DIM_ID = ?1)"};
  static constexpr Kind k_thresholds = {
      "THRESH", "THR_ID", "threshold",
      "SELECT (SELECT COUNT(*) FROM \"JBRUME\" WHERE THR_ID = ?1) +"
      " (SELECT COUNT(*) FROM \"RGMEMB\" WHERE THR_ID = ?1) +"
      " (SELECT COUNT(*) FROM \"RPTGRP\" WHERE THR_ID = ?1)"};

  /* The one number of a counting statement into *out. */
  bool count(const char* sql, const std::vector<ResourceValue>& values, int64_t* out) {
    // *out is written only on success, so a caller must check the answer before using the number.
    sqlite3_stmt* stmt = prepare(sql, values);
    if (stmt == nullptr) return false;
    bool ok = sqlite3_step(stmt) == SQLITE_ROW;
    if (ok)
      *out = sqlite3_column_int64(stmt, 0);
    else
      error_.format("The resources of the repository cannot be read: %s", sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return ok;
  }
  /* True when the kind has a row of the id; false with a text otherwise. */
  bool exists(const Kind& kind, int id) {
    std::string sql = std::string("SELECT COUNT(*) FROM \"") + kind.table + "\" WHERE " + kind.idColumn + " = ?1";
    int64_t n = 0;
    if (!count(sql.c_str(), {rv_int(id)}, &n)) return false;
    // A failed count returned above with the database's message; this text is only for an id that
    // is really not there.
    if (n == 0) error_.format("No %s of the repository has the id %d.", kind.word, id);
    return n > 0;
  }
  /* Runs work in one write transaction of the manager's database: committed
  ** when work answers true, rolled back otherwise. */
  template <class Work>
  bool inTransaction(Work work) {
    if (!connect()) return false;
    // IMMEDIATE takes the write lock at once, so what work reads, such as the largest id, still
    // holds when it writes. SQLite does not nest BEGIN, so work must not call a method that starts
    // a transaction itself.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      error_.format("The resources of the repository cannot be written: %s", sqlite3_errmsg(db_));
      return false;
    }
    // The result of the rollback is ignored, so error_ keeps the reason that work gave.
    if (!work()) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    // A failed commit can leave the transaction open; without the rollback below the next BEGIN
    // would fail.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      error_.format("The resources of the repository cannot be written: %s", sqlite3_errmsg(db_));
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }
  /* A new row of the kind: the id after the largest, drawn and written in
  ** one transaction; *id is set once it is committed. */
  template <class Insert>
  bool create(const Kind& kind, int* id, Insert insert) {
    int64_t next = 0;
    // MAX of an empty table is null, which COALESCE turns into 0, so the first id is 1; after a
    // largest id of 7 comes 8. If the row with the largest id is deleted, its number is given out
    // again.
    std::string sql = std::string("SELECT COALESCE(MAX(") + kind.idColumn + "), 0) + 1 FROM \"" + kind.table + "\"";
    bool ok = inTransaction([&] {
      if (!count(sql.c_str(), {}, &next)) return false;
      // The interface carries ids as int, so a larger number is refused before the cast below
      // could cut it.
      if (next > INT32_MAX) {
        error_.format("The repository has no free %s id.", kind.word);
        return false;
      }
      return insert(next);
    });
    if (ok && id != nullptr) *id = (int)next;
    return ok;
  }
  bool update(const Kind& kind, int id, const char* sql, const std::vector<ResourceValue>& values) {
    // An UPDATE that matches no row is no error to SQLite, so exists runs first to report an
    // unknown id. Being in the same transaction, the row cannot vanish before the change.
    return inTransaction([&] { return exists(kind, id) && change(sql, values, true); });
  }
  /* Deletes the object with the statements in order (each binds the id);
  ** refused for id 1 and, when asked, for an object in use. */
  bool remove(const Kind& kind, int id, bool refuseInUse, std::initializer_list<const char*> statements) {
    // Refused before a transaction is begun, whatever the caller asked about use; hasBuiltInRows
    // expects this row for thresholds and dashboards.
    if (id == 1) {
      error_.format("The built-in %s (id 1) cannot be deleted.", kind.word);
      return false;
    }
    return inTransaction([&] {
      // The uses are counted inside the transaction, so no new use can appear before the deletes.
      if (refuseInUse && kind.uses != nullptr) {
        int64_t uses = 0;
        if (!count(kind.uses, {rv_int(id)}, &uses)) return false;
        if (uses > 0) {
          error_.format("The %s %d is still used by tasks or dashboards.", kind.word, id);
          return false;
        }
      }
      // The first failure leaves the loop with false, and the rollback brings back the rows that
      // earlier statements deleted.
      for (const char* sql : statements)
        if (!change(sql, {rv_int(id)}, true)) return false;
      return true;
    });
  }
  bool levelsFit(int levels) {
    // Zero levels are allowed. A negative count is refused with the same message as one that is
    // too large.
    if (levels >= 0 && levels <= RA_THRESHOLD_LEVELS) return true;
    error_.format("A threshold has at most %d levels, not %d.", RA_THRESHOLD_LEVELS, levels);
    return false;
  }
  /* Appends the seven level slots (name, low, high, value); slots beyond
  ** the count are null. */
  static void addLevels(std::vector<ResourceValue>& row, int levels, const VqbString* names,
                        const double* lows, const double* highs, const int* values) {
    // The row grows by the same amount whatever the count: two levels give 8 values and 20 nulls,
    // 28 in all. The parameter numbers in updateThreshold depend on this. The name texts are
    // borrowed from the caller's array.
    for (int k = 0; k < RA_THRESHOLD_LEVELS; k++) {
      if (k < levels) {
        row.push_back(rv_text(names[k].c_str()));
        row.push_back(rv_real(lows[k]));
        row.push_back(rv_real(highs[k]));
        row.push_back(rv_int(values[k]));
      } else {
        for (int i = 0; i < 4; i++) row.push_back(rv_null());
      }
    }
  }

  VqbString path_;
  std::vector<std::pair<std::string, std::string>> attach_; /* schema, file */
  std::string schema_, prefix_;
  // Null until the first call that needs the database, and again after a failed connect.
  sqlite3* db_ = nullptr;
  VqbString error_ = "";
};

}  // namespace

// The caller ends the manager with release(). The file is not opened here, so a wrong path shows
// only at the first call that reads or writes.
RepositoryResourceManager* createRepositoryResourceManager(const VqbString& path) {
  return new FileRepositoryResources(path);
}

// As above, but statements also reach the attached files of the source, with their table names
// qualified by schema and prefix.
RepositoryResourceManager* createDataSourceResourceManager(const DacSourceDefinition& source,
                                                           const VqbString& schema, const VqbString& prefix) {
  return new FileRepositoryResources(source, schema, prefix);
}

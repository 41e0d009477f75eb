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

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "filecache.h"
#include "repoadmin.h"
#include "repocfg.h"

namespace {

/* A process option, or the empty text. */
std::string option(const char* key) {
  // A nonzero return from vqb_cfg_get gives the empty text, so callers can't tell a missing option
  // from an empty one; each of them tests with empty() or hands the text on.
  char value[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), key, value, sizeof value) != 0) return "";
  return value;
}

/* ---- repository configuration ------------------------------------------ */

class Repository final : public RepositoryConfiguration {
 public:
  // The full prefix is built once here because the getters return references to members. Schema
  // "S" with prefix "P_" gives "S.P_"; an empty schema gives "P_" with no leading dot.
  Repository(const char* name, const char* connection, const char* schema, const char* prefix)
      : name_(name), connection_(connection), schema_(schema), prefix_(prefix) {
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
  void release() override { delete this; }

 private:
  // The private destructor makes release() the one way to end the object, so it must be created
  // with new and can't live on the stack.
  ~Repository() = default;
  VqbString name_, connection_, schema_, prefix_, full_;
};

/* Opens a repository of the repository directory (BASE/REPOS_SYS_PATH);
** null with the reason in err. The caller releases admin and the result. */
ra_repos* open_repository(const char* name, ra_admin** admin, char* err, size_t err_size) {
  *admin = nullptr;
  // The directory is read from the options on each call, and an unset option is passed on as the
  // empty text.
  std::string dir = option("BASE/REPOS_SYS_PATH");
  if (ra_admin_create(dir.c_str(), admin, err, err_size) != 0) return nullptr;
  ra_repos* repos = nullptr;
  if (ra_admin_open(*admin, name, &repos, err, err_size) != 0) {
    // On failure the admin is released and nulled here, so a caller that gets null has nothing to
    // release.
    ra_admin_release(*admin);
    *admin = nullptr;
    return nullptr;
  }
  return repos;
}

// Hands out repository configurations and keeps the text of the last failure. The successful paths
// reset that text, so getLastError() describes only the most recent call.
class ConfigurationManager final : public RepositoryConfigurationManager {
 public:
  bool getDefaultRepositoryName(VqbString* name) override {
    char text[1024], err[256];
    if (repo_default_name(text, sizeof text, err, sizeof err) != 0) {
      error_ = err;
      return false;
    }
    // name may be null, in which case the call only tests whether a default repository can be
    // determined.
    if (name != nullptr) *name = text;
    error_ = "";
    return true;
  }

  // Copies the connection data into a Repository, which the caller ends with release(). The opened
  // repository and its admin last only for this call, so the result doesn't depend on them.
  RepositoryConfiguration* getRepository(const char* name) override {
    char err[512] = "";
    ra_admin* admin = nullptr;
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
      // The nothrow form turns failed allocation of the object into null, which the next line
      // reports as an error text.
      result = new (std::nothrow) Repository(name, connection, schema, prefix);
      error_ = result != nullptr ? "" : "out of memory";
    }
    // Both the failing and the successful path come through here. The repository goes first
    // because it was opened through the admin.
    ra_repos_release(repos);
    ra_admin_release(admin);
    return result;
  }

  // The reference points at the member itself, so its text changes with the next call and dies
  // with the manager.
  const VqbString& getLastError() override { return error_; }
  void release() override { delete this; }

 private:
  ~ConfigurationManager() = default;
  VqbString error_;
};

/* ---- job references ------------------------------------------------------ */

bool has_scheme(const std::string& text, const char* scheme) {
  // The comparison ignores case, so "FILE:/p" matches "file:". The size test rejects texts shorter
  // than the scheme.
  size_t n = strlen(scheme);
  return text.size() >= n && strncasecmp(text.c_str(), scheme, n) == 0;
}

/* The path of a "file:" URI: "file:/p", "file:///p" or "file://localhost/p". */
bool file_path(const std::string& rest, std::string* path, std::string* error) {
  std::string p = rest;
  // Only a rest that starts with two slashes has a host part. For "//localhost/p" the next slash
  // is at 11, so the host is the 9 characters from 2 and the path becomes "/p". For "///p" that
  // slash is at 2 and the host is empty.
  if (p.compare(0, 2, "//") == 0) {
    size_t slash = p.find('/', 2);
    std::string host = p.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) {
      *error = "file URI names another host: " + host;
      return false;
    }
    // Without a slash after the host, as in "//localhost", no path is left and the empty test
    // below reports it.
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
  // O_NOFOLLOW makes open fail when the last path component is a symbolic link, and O_CLOEXEC
  // keeps the descriptor out of programs started by exec.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The checks use the open descriptor, so they concern the same file that is read below even if
  // the path is replaced meanwhile. The mask 07777 includes the setuid, setgid and sticky bits, so
  // the mode must be exactly 0600, and the owner must be the effective user.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600 &&
            st.st_uid == geteuid();
  // Cleared even when the checks failed, so old text never stays in content. After a read error
  // content can hold a part, so it counts only when the result is true.
  content->clear();
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    // A read interrupted by a signal is repeated. Zero means the end of the file and leaves ok
    // true; any other negative result fails the call.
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
  // The temporary file is in the target's directory because rename can't cross file systems.
  // mkstemp replaces the six X characters in place, hence the writable data().
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  // Sets the exact mode that read_private_file demands, whatever the umask left.
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < content.size()) {
    // write may take fewer bytes than asked, so done moves forward by what was really written and
    // the rest follows in the next round.
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += (size_t)n;
  }
  // errno is kept before close and unlink can overwrite it, so the message names the first
  // failure.
  int saved = errno;
  // close runs in every case, but its error counts only when nothing failed before. It must come
  // before the rename, since a late write error can show up here.
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    // Removes the temporary file after any failure; the old file at path is then still untouched.
    unlink(tmp.c_str());
    *error = "cannot write " + path + ": " + strerror(saved);
  }
  return ok;
}

/* The local file of "repos:<folder path>/<item name>". */
bool repository_item(const std::string& rest, const char* repository, std::string* path,
                     std::string* error) {
  // Leading slashes are dropped, then the last slash parts folder and item. "/a/b/job1" gives name
  // "a/b/job1", folder "a/b" and item "job1"; plain "job1" gives an empty folder. A trailing slash
  // leaves no item and is an error.
  std::string name = rest;
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
  std::string item = slash == std::string::npos ? name : name.substr(slash + 1);
  if (item.empty()) {
    *error = "repository URI names no item";
    return false;
  }
  char err[512] = "";
  // A null or empty repository argument selects the default repository.
  std::string repos_name = repository != nullptr ? repository : "";
  if (repos_name.empty()) {
    char text[1024];
    if (repo_default_name(text, sizeof text, err, sizeof err) != 0) {
      *error = err;
      return false;
    }
    repos_name = text;
  }
  // Checked before the repository is opened, so this early return has nothing to release.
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
  // The lookups run in sequence and share found: 0 goes on, 1 means that the folder or the item
  // doesn't exist, and other values are errors whose text is in err. The content is read only when
  // both lookups gave 0.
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
    // The text is built with its explicit size, so zero bytes inside survive. The buffer from
    // ra_object_read belongs to this function and is freed right after the copy.
    std::string text(content != nullptr ? content : "", content != nullptr ? size : 0);
    free(content);
    // back() is valid because an empty temp has already returned. With temp "/tmp" and item id 12
    // the path becomes "/tmp/wfjob_12.xml".
    if (temp.back() != '/') temp += '/';
    *path = temp + "wfjob_" + std::to_string(item_id) + ".xml";
    std::string existing;
    // A private file that already holds the same text is kept as it is. Different text, a missing
    // file or one that fails the checks of read_private_file leads to a rewrite.
    ok = (read_private_file(*path, &existing) && existing == text) ||
         write_private_file(*path, text, error);
  }
  // Every path after a successful open ends here, repository before admin.
  ra_repos_release(repos);
  ra_admin_release(admin);
  return ok;
}

/* The local copy of an http or https location. */
bool fetched_file(const std::string& text, VqbSubject* subject, std::string* path,
                  std::string* error) {
  // Without a configured mirror no cache is acquired, and that case gets the same message as a
  // failed fc_acquire.
  std::string mirror = option("BASE/FILE_CACHE_MIRROR");
  fc_cache* cache = mirror.empty() ? nullptr : fc_acquire(mirror.c_str());
  if (cache == nullptr) {
    *error = "content repository jobs cannot be fetched on this system";
    return false;
  }
  char local[4096], err[512] = "";
  bool ok = fc_fetch(cache, text.c_str(), subject, local, sizeof local, err, sizeof err) == FC_OK;
  // The cache is released on success and failure alike; the result is already in the local
  // buffers.
  fc_release(cache);
  if (ok)
    *path = local;
  else
    *error = err;
  return ok;
}

}  // namespace

// Each call makes a new manager, or null when memory is short. The caller ends it with release().
RepositoryConfigurationManager* getRepositoryConfigurationManager() {
  return new (std::nothrow) ConfigurationManager;
}

// Turns a job reference into a local file name, choosing the handler by scheme. A text with none
// of the four schemes returns false with an empty error, while a handler that fails supplies a
// reason. fileName is written only on success.
bool generateFilenameFromURIandRepository(VqbSubject* subject, const char* text,
                                          const char* repository, VqbString* fileName,
                                          bool* relative, VqbString* error) {
  /* fileName may hold text itself: work on a copy. */
  std::string given = text != nullptr ? text : "";
  // path and reason are separate locals so that the caller's strings are set only at the end,
  // after the handlers have finished with the copied text.
  std::string path, reason;
  bool ok = false;
  if (has_scheme(given, "file:"))
    ok = file_path(given.substr(5), &path, &reason);
  else if (has_scheme(given, "repos:"))
    ok = repository_item(given.substr(6), repository, &path, &reason);
  else if (has_scheme(given, "http://") || has_scheme(given, "https://"))
    ok = fetched_file(given, subject, &path, &reason);
  if (ok && fileName != nullptr) *fileName = path.c_str();
  if (error != nullptr) *error = ok ? "" : reason.c_str();
  // Judged on the resolved path after success and on the given text otherwise. "job.xml" returns
  // false with relative set to true; "/a/job.xml" also returns false, but with relative false. An
  // empty text counts as relative.
  if (relative != nullptr) *relative = (ok ? path : given).compare(0, 1, "/") != 0;
  return ok;
}

/* ---- lineage ------------------------------------------------------------------ */

namespace {

using CallList = std::vector<std::string>;

/* The list of calls of the analysis begun last on this thread. */
thread_local std::shared_ptr<CallList> t_calls;
// These two switches hold for the whole process and are atomic because any thread may read them,
// while t_calls is separate for each thread.
std::atomic<bool> g_service_absent{false};
std::atomic<bool> g_manager_absent{false};

// Null arguments are recorded as empty text, since appending a null pointer to a std::string is
// undefined.
const char* arg(const char* text) { return text != nullptr ? text : ""; }

// Adds one line such as "addData(factory,context,a,b)"; an empty argument list gives
// "createContext()". A null or empty argument still gets its comma, so positions stay fixed.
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

// Records the role of a pointer instead of its address, so the text is the same from run to run.
const char* name_of(const void* p, const char* name) { return p != nullptr ? name : "null"; }

/* An object or a context of the stand-in: its release is recorded. */
template <typename Base>
class Recorded final : public Base {
 public:
  Recorded(std::shared_ptr<CallList> calls, const char* release_name)
      : calls_(std::move(calls)), release_name_(release_name) {}
  // The release is recorded before the delete because calls_ and release_name_ are members of the
  // dying object.
  void release() override {
    record(*calls_, release_name_, {});
    delete this;
  }

 private:
  ~Recorded() = default;
  // Shared ownership keeps the list alive even when the object outlives the service that made it.
  std::shared_ptr<CallList> calls_;
  // Only the pointer is kept, so the name must outlive the object; the callers here pass string
  // literals.
  const char* release_name_;
};

// A member of RecordedService rather than a separate heap object, which is why its destructor is
// public and it has no release().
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
  // calls_ is declared before factory_ and therefore initialised first. It takes a copy, so the
  // parameter is still valid when factory_ moves from it; moving in the first step would leave the
  // factory with a null list.
  explicit RecordedService(std::shared_ptr<CallList> calls)
      : calls_(calls), factory_(std::move(calls)) {}
  LineageContext* createContext() override {
    record(*calls_, "createContext", {});
    return new (std::nothrow) Recorded<LineageContext>(calls_, "releaseContext");
  }
  LineageObjectFactory* getObjectFactory() override {
    record(*calls_, "getObjectFactory", {});
    // The pointer belongs to the service and ends with it, so callers must not delete it or use it
    // after the service's release().
    return &factory_;
  }
  // Runs no analysis: the call is recorded and succeeds when both pointers are present.
  bool analyze(LineageObject* object, LineageContext* context) override {
    record(*calls_, "analyze", {name_of(object, "object"), name_of(context, "context")});
    return object != nullptr && context != nullptr;
  }
  // Gives all lines recorded so far, joined by newlines with none at the end. The list isn't
  // changed and this call isn't recorded, so it can be repeated.
  bool writeAnalysis(VqbString* text) override {
    std::string all;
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

// Each add method records its arguments and returns true. The order follows the method's own
// parameter list, so addProfile and addRule show p3 before p2, and addFile shows the path before
// the factory and context.
class RecordedManager final : public LineageResourceManager {
 public:
  explicit RecordedManager(std::shared_ptr<CallList> calls) : calls_(std::move(calls)) {}
  bool addFile(const char* path, LineageObjectFactory* f, LineageContext* c) override {
    return add("addFile", {path, name_of(f, "factory"), name_of(c, "context")});
  }
  bool addProfile(LineageObjectFactory* f, LineageContext* c, const char* p1, const char* p3,
                  const char* p2) override {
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
    // The temporary from substr lives until the end of the full expression, so its c_str() is
    // still valid during the assignment. "/a/b.xml" gives "/a" and "b.xml"; "b.xml" gives an empty
    // first part.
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

// Starts a new list for this thread. Get the service before the manager, so that both record into
// the same list. A service obtained earlier keeps its own list, and when the service is switched
// absent the thread's list isn't replaced.
LineageAnalysisService* getLineageAnalysisService() {
  if (g_service_absent.load()) return nullptr;
  t_calls = std::make_shared<CallList>();
  return new (std::nothrow) RecordedService(t_calls);
}

LineageResourceManager* getLineageResourceManager() {
  if (g_manager_absent.load()) return nullptr;
  // A manager requested without any earlier service on this thread gets a list of its own, which a
  // service obtained later won't show.
  if (t_calls == nullptr) t_calls = std::make_shared<CallList>();
  return new (std::nothrow) RecordedManager(t_calls);
}

// Affects only later calls of the two getters; objects already handed out keep working.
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
  // Writes the operation name and five fields parted by tabs, with change and id as decimal
  // numbers. The return value tells whether the line was written.
  bool objectChanged(const VqbString& repository, int change, const char* kind, int id,
                     const VqbString& name) override {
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
  // Tabs and line breaks become spaces, because they part the fields and the events: "a\tb" is
  // written as "a b". A null text becomes an empty field, so the number of columns stays the same.
  static std::string field(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
  }
  static bool append(std::initializer_list<std::string> fields) {
    std::string path = option("BASE/REPOS_EVENT_LOG");
    if (path.empty()) return false;
    std::string line;
    // The test for an empty line places the tabs properly only because the first field, the
    // operation name, is never empty.
    for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
    line += '\n';
    // O_APPEND places each write at the current end of the file, also when other processes write
    // to it. A missing file is created for its owner only, and a symbolic link as last component
    // is refused.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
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
std::atomic<RepositoryEventManager*> g_test_events{nullptr};

}  // namespace

// A manager set for tests goes first, even when no log is configured. Otherwise the option is read
// on each call, and null means that no events are wanted. The result is never owned by the caller.
RepositoryEventManager* getRepositoryEventManager() {
  if (RepositoryEventManager* test = g_test_events.load()) return test;
  return option("BASE/REPOS_EVENT_LOG").empty() ? nullptr : &g_file_events;
}

void repoassetsTestSetEventManager(RepositoryEventManager* manager) { g_test_events.store(manager); }

/* ---- file-access cache -------------------------------------------------------- */

namespace {

// Guards the pointer below and is also held during the lookups, so a manager can't be replaced and
// released while one of them uses it.
std::mutex g_cache_mutex;
FileAccessCacheManager* g_cache_manager = nullptr;

}  // namespace

// Takes over the manager and releases the one it replaces; null just removes the current one.
int setFileCacheManager(FileAccessCacheManager* manager) {
  FileAccessCacheManager* previous = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_cache_mutex);
    previous = g_cache_manager;
    g_cache_manager = manager;
  }
  // Runs after the lock is gone, because std::mutex isn't recursive and a release that came back
  // here would block. Setting the same manager again must not release it, as it stays in use.
  if (previous != nullptr && previous != manager) previous->release();
  return 0;
}

// Entry 0 of codes and errors is for the text, 1 for the flag and 2 for the date. All three
// lookups run whatever the earlier ones returned; true means only that a manager was set. Without
// one, the outputs stay untouched.
bool repoassetsTestFileCacheLookups(const char* path, int codes[3], VqbString* text,
                                    unsigned char* flag, VqbDate* date, VqbString errors[3]) {
  std::lock_guard<std::mutex> hold(g_cache_mutex);
  if (g_cache_manager == nullptr) return false;
  codes[0] = g_cache_manager->getText(nullptr, path, text, &errors[0]);
  codes[1] = g_cache_manager->getFlag(nullptr, path, flag, &errors[1]);
  codes[2] = g_cache_manager->getDate(nullptr, path, date, &errors[2]);
  return true;
}

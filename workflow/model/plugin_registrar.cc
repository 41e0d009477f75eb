/*
** The node plug-in registry: the entry of the built-in table (its rows are
** builtin_nodes.cc's), the scan of the plug-in directory, the lazy loading
** of a type's library and the type cursor.
*/
#include "plugin_registrar.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "wf_upper.h"
#include "cfgfile.h"
#include "flowbase.h"
#include "logcore.h"
#include "syscore.h"
#include "sysfileio.h"
#include "wfcall.h"

namespace {

// Both the scan and the later load on first use look up this symbol. A library that lacks it is
// never registered.
#define WPN_FACTORY_ENTRY "node_create_factory11"

/* Owned by root or by this process's user, and not writable by group or
** others: only its owner can change what is loaded from it. */
bool trusted_path(const char* path) {
  struct stat st;
  // A path that does not exist is refused like one with the wrong owner, so a library deleted
  // since the cache was made ends here.
  if (stat(path, &st) != 0) return false;
  if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
  // Mode 0755 passes, since neither write bit is set; 0775 and 0777 do not.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Null if the symbol is missing or the entry itself returns null. The caller must release the
// factory, and do so before it unloads the library that holds the factory's code.
WPNodeFactory* call_factory_entry(np_dso* library) {
  void* entry = nullptr;
  if (np_dso_getsym(library, WPN_FACTORY_ENTRY, &entry) != 0 || entry == nullptr) return nullptr;
  return ((WPNodeFactoryEntry)entry)();
}

}  // namespace

PluginRegistrar::PluginRegistrar() : logger_(vq_log_get_logger("VQ.WorkFlow.PluginRegistrar")) {}

PluginRegistrar::~PluginRegistrar() { clear(); }

// Takes mutex_, so code that already holds it must assign lastError_ directly, as fail284 does.
void PluginRegistrar::setLastError(const VqbString& text) {
  std::lock_guard<std::mutex> hold(mutex_);
  lastError_ = text;
}

VqbString PluginRegistrar::getLastError() {
  std::lock_guard<std::mutex> hold(mutex_);
  return lastError_;
}

void PluginRegistrar::registerBuiltinTypes() {
  // The table ends at the row whose typeId is null. Creators are stored at once, so
  // getNodeTypeInfo returns these types without looking for a library.
  for (const BuiltinNodeType* row = k_builtinNodeTypes; row->typeId != nullptr; row++) {
    WENodeTypeInfo info;
    info.typeId = row->typeId;
    info.description = row->description;
    info.haveExec = row->execFactory != nullptr;
    info.haveDiscovery = row->discoveryFactory != nullptr;
    info.execCreator = row->execFactory;
    info.discoveryCreator = row->discoveryFactory;
    info.flags = row->flags;
    types_.insert(info.typeId, info);
  }
}

// Fills the registry in a fixed order: built-in types, then the cache, and the directory scan only
// if the cache was not taken. The result is false if the path is not configured or the directory
// cannot be opened, and while a cache is being built also if any library failed or the cache was
// not written.
bool PluginRegistrar::registerPlugins(VqbString& error) {
  char directory[4096];
  WECallCtx ctx;
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", directory, sizeof directory) != 0) {
    wf_message(&ctx, __FILE__, __LINE__, 468);
    error = ctx.message;
    return false;
  }
  registerBuiltinTypes();
  bool building = wfCacheBuilding();
  // While a cache is being built the old one must not be read, or the export would only copy it. A
  // refused cache leaves the registry unchanged, so the scan starts with just the built-in types.
  if (!building && fromCacheFile(directory)) return true;
  np_fio_statbuf st;
  np_dir* listing = nullptr;
  // Any failure of the stat counts as not found; a path that exists but is no directory becomes
  // NP_FIO_NOPATH. Both skip the open below.
  int code = np_fio_stat(directory, &st) != 0 ? NP_FIO_NOTFOUND : (st.is_dir ? 0 : NP_FIO_NOPATH);
  if (code == 0) code = np_dir_open(directory, &listing);
  if (code != 0) {
    if (code == NP_FIO_NOTFOUND) wf_message(&ctx, __FILE__, __LINE__, 468);
    else if (code == NP_FIO_NOPATH) wf_message(&ctx, __FILE__, __LINE__, 465);
    else if (code == NP_FIO_ACCESS) wf_message(&ctx, __FILE__, __LINE__, 466);
    else wf_message(&ctx, __FILE__, __LINE__, 467, directory, code);
    error = ctx.message;
    return false;
  }
  int failures = 0;
  char entry[NP_FIO_PPARSE_SIZE];
  for (;;) {
    int rc = np_dir_next(listing, entry, sizeof entry, nullptr);
    // An entry with a bad name is passed over and does not count as a failure.
    if (rc == NP_FIO_BADNAME) continue;
    if (rc != 0) {
      // NP_FIO_NOTFOUND is the normal end of the listing. Any other code also ends the loop, but
      // as a failure, because entries may have been missed.
      if (rc != NP_FIO_NOTFOUND) {
        vq_log_write(logger_, 3, __FILE__, __LINE__, "Directory read failed, rc=%d", rc);
        failures++;
      }
      break;
    }
    if (!scanEntry(directory, entry)) failures++;
  }
  np_dir_close(listing);
  /* outside cache building the scan succeeds whatever failed */
  if (!building) return true;
  // With a failure toCacheFile is not called, so an existing cache file is not replaced by an
  // incomplete one.
  return failures == 0 && toCacheFile();
}

// Loads one library just long enough to record its types. True means that nothing went wrong,
// which includes entries that are no plug-in at all; false is counted as a failure by
// registerPlugins.
bool PluginRegistrar::scanEntry(const char* directory, const char* entry) {
  char name[64];
  int rc = np_dso_mklname(entry, name, sizeof name);
  vq_log_write(logger_, 1, __FILE__, __LINE__, "%d=np_dso_mklname()", rc);
  if (rc != 0) return true;
  vq_log_write(logger_, 1, __FILE__, __LINE__, "libname=%s", name);
  // The test is on the library name and not the file name: libwpntest.so gives wpntest and goes
  // on.
  if (strncmp(name, "wpn", 3) != 0) return true;
  char path[4096 + NP_FIO_PPARSE_SIZE];
  if (np_fio_pcat(directory, entry, path, sizeof path) != 0) return false;
  // The directory is checked as well, because whoever can write to it can replace the file. This
  // must come before the load, which can already run code of the library.
  if (!trusted_path(directory) || !trusted_path(path)) {
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Plugin %s is not trusted (owner or permissions); skipped", path);
    return false;
  }
  // PluginCacheTest searches the log for this text to tell a scan from a cache, so the wording
  // matters.
  vq_log_write(logger_, 2, __FILE__, __LINE__, "Plugin load %s", path);
  np_dso* library = nullptr;
  if (np_dso_load(path, 4, &library) != 0) {
    char reason[512];
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Load library failed for %s: %s.", entry,
                 np_dso_error(reason, sizeof reason));
    return false;
  }
  void* symbol = nullptr;
  if (np_dso_getsym(library, WPN_FACTORY_ENTRY, &symbol) != 0 || symbol == nullptr) {
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Couldn't find plugin factory for %s", path);
    np_dso_unload(library);
    // A library without the entry is simply no node plug-in and no failure, unlike a factory that
    // returns null below.
    return true;
  }
  vq_log_write(logger_, 2, __FILE__, __LINE__, "Register plugin %s", entry);
  WPNodeFactory* factory = ((WPNodeFactoryEntry)symbol)();
  if (factory == nullptr) {
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Plugin factory for %s returned null", path);
    np_dso_unload(library);
    return false;
  }
  // The slot this library will take in libraries_. registerFactory stores it in the types before
  // the record is added; when it returns false it has inserted no type, so the next library can
  // use the same index.
  int index = (int)libraries_.size();
  bool registered = registerFactory(factory, index);
  if (registered) {
    WEPluginLibrary record;
    record.path = path;
    libraries_.push_back(record);
    for (size_t i = 0; i < types_.count(); i++)
      if (types_.valueAt(i).pluginIndex == index)
        vq_log_write(logger_, 2, __FILE__, __LINE__, "   Node Id[%d]: %s", types_.valueAt(i).nodeIndex,
                     types_.valueAt(i).typeId.c_str());
  }
  // The factory's code is in the library, so the release has to come first. The record keeps only
  // the path, and getNodeTypeInfo loads the library again on first use.
  factory->release();
  np_dso_unload(library);
  return registered;
}

bool PluginRegistrar::registerFactory(WPNodeFactory* factory, int pluginIndex) {
  // Checked before any other call on the factory; a different interface version registers nothing.
  if (factory->getInterfaceVersion() != 1) return false;
  int count = factory->getNodeCount();
  for (int i = 0; i < count; i++) {
    WENodeTypeInfo info;
    info.typeId = factory->getNodeTypeId(i);
    info.flags = factory->getNodeFlags(i);
    VqbString name;
    int value = 0;
    // Properties are read until the factory answers false. Name and value are added together, so
    // the two lists keep the same length.
    for (int j = 0; factory->getNodeProperty(i, j, name, value); j++) {
      info.propertyNames.push_back(name);
      info.propertyValues.push_back(value);
    }
    // Only the presence of a creator is noted, not its address, since the address is no longer
    // valid once scanEntry unloads the library.
    info.haveExec = factory->getExecCreator(i) != nullptr;
    info.haveDiscovery = factory->getDiscoveryCreator(i) != nullptr;
    if (!info.haveExec && !info.haveDiscovery) continue;
    info.description = factory->getNodeDescription(i);
    // The factory's own index, not a count of the types kept: if the second of three nodes has no
    // creator, the others are stored as 0 and 2.
    info.nodeIndex = i;
    info.pluginIndex = pluginIndex;
    std::lock_guard<std::mutex> hold(mutex_);
    types_.insert(info.typeId, info);
  }
  return count > 0;
}

// A pure lookup: it loads nothing and sets no error, so the creators of a plug-in type may still
// be null. The pointer leads into the registry and must not be used after clear().
WENodeTypeInfo* PluginRegistrar::findType(const char* typeId) {
  std::lock_guard<std::mutex> hold(mutex_);
  return types_.find(VqbString(typeId == nullptr ? "" : typeId));
}

// The caller must hold mutex_. Calling setLastError here would lock it a second time, which
// std::mutex does not allow. It returns null so that callers can pass the result straight on.
WENodeTypeInfo* PluginRegistrar::fail284(const char* typeId, bool* failed) {
  if (failed) *failed = true;
  WECallCtx ctx;
  wf_message(&ctx, __FILE__, __LINE__, 284, typeId == nullptr ? "" : typeId);
  lastError_ = ctx.message;
  return nullptr;
}

// Finds a type and, on its first use, loads its library and fills in the creators. The mutex is
// held throughout, so two threads cannot load the same library twice.
WENodeTypeInfo* PluginRegistrar::getNodeTypeInfo(const char* typeId, bool* failed) {
  if (failed) *failed = false;
  std::lock_guard<std::mutex> hold(mutex_);
  WENodeTypeInfo* info = types_.find(VqbString(typeId == nullptr ? "" : typeId));
  if (info == nullptr) return fail284(typeId, failed);
  // One creator is enough, as a type may offer only execution or only discovery.
  if (info->execCreator != nullptr || info->discoveryCreator != nullptr) return info;
  if (info->pluginIndex < 0 || (size_t)info->pluginIndex >= libraries_.size()) return fail284(typeId, failed);
  WEPluginLibrary& library = libraries_[(size_t)info->pluginIndex];
  // The handle is shared by all types of the library, so the second type used from it skips the
  // load.
  if (library.library == nullptr) {
    /* a library named by the cache is checked as a scanned one is */
    const std::string& path = library.path.str();
    size_t slash = path.rfind('/');
    // The part before the last slash: "/a/b/libwpnx.so" gives "/a/b", "/libwpnx.so" gives "/", and
    // a bare name gives ".".
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (!trusted_path(directory.c_str()) || !trusted_path(path.c_str())) {
      vq_log_write(logger_, 2, __FILE__, __LINE__, "Plugin %s is not trusted (owner or permissions); skipped",
                   library.path.c_str());
      return fail284(typeId, failed);
    }
    np_dso* loaded = nullptr;
    if (np_dso_load(library.path.c_str(), 0, &loaded) != 0) {
      np_dso_unload(loaded);
      return fail284(typeId, failed);
    }
    WPNodeFactory* factory = call_factory_entry(loaded);
    if (factory == nullptr) {
      np_dso_unload(loaded);
      return fail284(typeId, failed);
    }
    // Stored only once there is a factory, so after a failed attempt the handle is still null and
    // the next call tries again. From here on clear() has to release both.
    library.library = loaded;
    library.factory = factory;
  }
  // Creators are fetched by index and not by type name, so the indexes in a cache must match the
  // node order of the library file.
  info->execCreator = library.factory->getExecCreator(info->nodeIndex);
  info->discoveryCreator = library.factory->getDiscoveryCreator(info->nodeIndex);
  if (info->execCreator != nullptr || info->discoveryCreator != nullptr) return info;
  return fail284(typeId, failed);
}

// The creator runs after getNodeTypeInfo has given up the mutex. Null means an unknown type, a
// library that did not load, a type without execution or a creator that returned null; each sets
// message 284.
WPNode* PluginRegistrar::createExecNode(const char* typeId) {
  bool failed = false;
  WENodeTypeInfo* info = getNodeTypeInfo(typeId, &failed);
  if (info == nullptr) return nullptr;
  WPNode* made = info->execCreator != nullptr ? info->execCreator() : nullptr;
  if (made == nullptr) {
    // getNodeTypeInfo has already released the mutex, and fail284 needs it held.
    std::lock_guard<std::mutex> hold(mutex_);
    fail284(typeId, &failed);
  }
  return made;
}

WPDiscovery* PluginRegistrar::createDiscovery(const char* typeId) {
  bool failed = false;
  WENodeTypeInfo* info = getNodeTypeInfo(typeId, &failed);
  if (info == nullptr) return nullptr;
  WPDiscovery* made = info->discoveryCreator != nullptr ? info->discoveryCreator() : nullptr;
  if (made == nullptr) {
    std::lock_guard<std::mutex> hold(mutex_);
    fail284(typeId, &failed);
  }
  return made;
}

// The types go first because their creators point into the libraries; then each factory is
// released before its library is unloaded. Records never loaded have no handle and are skipped.
void PluginRegistrar::clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  types_.clear();
  for (WEPluginLibrary& library : libraries_) {
    if (library.library == nullptr) continue;
    if (library.factory != nullptr) library.factory->release();
    np_dso_unload(library.library);
  }
  libraries_.clear();
}

/* ---- the type cursor ------------------------------------------------------------ */

namespace {

// Walks the live registry by position and takes no snapshot, so types added meanwhile can change
// the rows. A new cursor stands before the first row, and next() must be called before getValue.
class RegistrarCursor final : public WECursor {
 public:
  explicit RegistrarCursor(PluginRegistrar* registrar) : registrar_(registrar) {}
  void getLastError(VqbString& text) override { text = ""; }
  void release() override { delete this; }
  int next() override {
    long count = (long)registrar_->typeCount();
    // Once past the end the position stays at count. With two types the calls give 1, 1, 0 and
    // then 0 again.
    if (position_ >= count) return 0;
    position_++;
    return position_ < count ? 1 : 0;
  }
  // Must agree with the names below and with the cases in getValue.
  int getColumnCount() override { return 5; }
  void getColumnName(VqbString& text, int column) override {
    static const char* const names[] = {"TYPE", "DESCRIPTION", "HAVE_EXEC", "HAVE_DISCOVERY", "DYNAMIC_DISCOVERY"};
    text = column >= 0 && column < 5 ? names[column] : "";
  }
  void getValue(VqbString& text, int column) override {
    text = "";
    // Before the first row and after the last one the text is left empty.
    if (position_ < 0 || position_ >= (long)registrar_->typeCount()) return;
    const WENodeTypeInfo& info = registrar_->typeAt((size_t)position_);
    switch (column) {
      case 0: text = info.typeId; break;
      case 1: text = info.description; break;
      case 2: text = info.haveExec ? "TRUE" : "FALSE"; break;
      case 3: text = info.haveDiscovery ? "TRUE" : "FALSE"; break;
      case 4: text = (info.flags & WE_NODE_FLAG_DYNAMIC_DISCOVERY) ? "TRUE" : "FALSE"; break;
      default: break;
    }
  }
  bool getRowCount(int& count) override {
    count = (int)registrar_->typeCount();
    return true;
  }
  bool reserved7() override { return true; }
  bool reset() override {
    position_ = -1;
    return true;
  }

 private:
  // Private, so a cursor can only be ended through release().
  ~RegistrarCursor() = default;
  // Not owned: the registrar must outlive the cursor.
  PluginRegistrar* registrar_;
  long position_ = -1;
};

}  // namespace

WECursor* createRegistrarCursor(PluginRegistrar* registrar) { return new RegistrarCursor(registrar); }

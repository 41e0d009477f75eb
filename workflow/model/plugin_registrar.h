/*
** The node plug-in registry: the nine built-in node types and the types of
** the node plug-in libraries (lib wpn*.so) in the directory BASE/PLUGIN_PATH,
** read from the plug-in cache wfEngine.bin when it is valid (plugin_cache.cc,
** then no library is loaded) or else found by a scan, which loads each
** library, asks its factory for its types and unloads it again; a library
** is loaded for good at the first lookup of one of its types that needs the
** creators.
**
** Trust. A library is loaded only when the plug-in directory and the file
** are owned by root or by the process's user and neither is writable by
** group or others; any other is skipped with "Plugin %s is not trusted
** (owner or permissions); skipped" and counts as a failure of the scan.
** The same check runs at the first use of a library the cache named.
**
** Threads. The lazy loading of getNodeTypeInfo runs under the registry's
** mutex, so two threads that first use one library load it once; lookups of
** records that have their creators take it only to read the record.
** Tested by plugin_registrar_test.cc.
*/
#ifndef WORKFLOW_MODEL_PLUGIN_REGISTRAR_H
#define WORKFLOW_MODEL_PLUGIN_REGISTRAR_H

#include <mutex>
#include <string>
#include <vector>

#include "baseclass.h"
#include "flowrun.h"

struct np_dso;
struct vq_logger;

/* Flag bits of a node type. */
#define WE_NODE_FLAG_THREAD_POOL 1     /* always on the execution's thread pool */
#define WE_NODE_FLAG_POOL_OPTION 2     /* on the pool when the execution's option 2 is set */
#define WE_NODE_FLAG_POOL_DEFAULT 4    /* on the pool unless a work type decides */
#define WE_NODE_FLAG_DYNAMIC_DISCOVERY 8

/* One row of the built-in table (exec/builtin_nodes.cc). A row without a
** type id ends the table. */
struct BuiltinNodeType {
  const char* typeId;
  const char* description;
  WPNodeExecCreator execFactory;           /* null for the control nodes */
  WPNodeDiscoveryCreator discoveryFactory;
  int flags;                               /* WE_NODE_FLAG_* */
};

/* One plug-in library of the scan. */
struct WEPluginLibrary {
  VqbString path;
  np_dso* library = nullptr;
  WPNodeFactory* factory = nullptr;
};

/* One node type. */
struct WENodeTypeInfo {
  VqbString typeId;
  VqbString description;
  bool haveExec = false;
  bool haveDiscovery = false;
  WPNodeExecCreator execCreator = nullptr;
  WPNodeDiscoveryCreator discoveryCreator = nullptr;
  int nodeIndex = -1;
  int pluginIndex = -1;
  int flags = 0;
  std::vector<VqbString> propertyNames;
  std::vector<int> propertyValues;
};

class PluginRegistrar {
 public:
  PluginRegistrar();
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  /* Enters the built-in types, then scans BASE/PLUGIN_PATH. false with the
  ** reason in error when the key is missing or the directory cannot be
  ** opened; libraries that fail are skipped and logged. Runs once. */
  bool registerPlugins(VqbString& error);
  /* Enters the built-in table. */
  void registerBuiltinTypes();
  /* Enters the types of a factory under pluginIndex; false for another
  ** interface version or no types. */
  bool registerFactory(WPNodeFactory* factory, int pluginIndex);
  /* The record of a type with its creators, loading its library when
  ** needed; null with failed set and message 284 as the last error. */
  WENodeTypeInfo* getNodeTypeInfo(const char* typeId, bool* failed);
  /* The record of a type without loading anything, or null. */
  WENodeTypeInfo* findType(const char* typeId);
  WPNode* createExecNode(const char* typeId);
  WPDiscovery* createDiscovery(const char* typeId);
  VqbString getLastError();
  /* Empties the registry: factories released, libraries unloaded. */
  void clear();

  /* The plug-in cache wfEngine.bin (plugin_cache.cc): writes the library
  ** list and the plug-in types; reads them back with the libraries under
  ** pluginDirectory, all or nothing. Both answer false on any failure. */
  bool toCacheFile();
  bool fromCacheFile(const char* pluginDirectory);

  /* The table in registration order, for the cursor and the catalogue. */
  size_t typeCount() const { return types_.count(); }
  const WENodeTypeInfo& typeAt(size_t index) const { return types_.valueAt(index); }
  const std::vector<WEPluginLibrary>& libraries() const { return libraries_; }

 private:
  void setLastError(const VqbString& text);
  /* One directory entry of the scan; false counts a failure. */
  bool scanEntry(const char* directory, const char* entry);
  WENodeTypeInfo* fail284(const char* typeId, bool* failed);

  VqbString lastError_;
  std::vector<WEPluginLibrary> libraries_;
  multi_container<VqbString, WENodeTypeInfo> types_; /* type ids without regard to case */
  vq_logger* logger_;
  std::mutex mutex_;
};

/* The cursor of WEEngine::getPluginCursor over a registry (not copied):
** TYPE, DESCRIPTION, HAVE_EXEC, HAVE_DISCOVERY, DYNAMIC_DISCOVERY. */
WECursor* createRegistrarCursor(PluginRegistrar* registrar);

/* BASE/PLUGIN_PATH joined with "wfEngine.bin", or the empty text without
** the key. */
VqbString getCacheFullFileName();
/* The process-wide cache-building switch, raised only while
** workflowEngineCreatePluginsCache runs: registerPlugins then never reads
** the cache and writes it after a clean scan. */
bool wfCacheBuilding();
void wfSetCacheBuilding(bool building);
/* BASE/PLUGIN_PATH joined with the catalogue's name wfNodes.xml, or the
** empty text. */
VqbString wfCatalogueFileName();
/* Writes text to path (created or truncated); false, and the file deleted,
** on a short write; *written gets the count, *opened whether it opened. */
bool wfWriteWholeFile(const char* path, const std::string& text, size_t* written, bool* opened);
/* The cipher of the cache file: the clear text into the one-line
** "xcini:" form with the configured key, and back. false without a
** readable key (with the reason when asked) or for a line that does not
** decrypt. */
bool wfEncryptCacheText(const std::string& clear, std::string* line, VqbString* reason);
bool wfDecryptCacheText(const std::string& line, std::string* clear);

#endif /* WORKFLOW_MODEL_PLUGIN_REGISTRAR_H */

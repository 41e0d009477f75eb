/*
** The engine's plug-in catalogue wfNodes.xml (the bean of every node type
** of the registry with its discovery, read back when it is there) and the
** export workflowEngineCreatePluginsCache, which builds the plug-in cache
** and the catalogue together. The files' places and the cache itself are
** the registry's (model/plugin_cache.cc).
** Tested by ../model/plugin_cache_test.cc.
*/
#include <mutex>
#include <new>
#include <string>

#include "bean_text.h"
#include "impl_we_job.h"
#include "plugin_registrar.h"
#include "we_engine.h"
#include "wfcall.h"

/* ---- the catalogue --------------------------------------------------------------------- */

VqbString WEEngineImpl::writePluginCatalogue(bool rebuild, VqbString& error) {
  std::lock_guard<std::mutex> hold(catalogueGuard_);
  {
    std::lock_guard<std::mutex> text(guard_);
    if (!rebuild && !catalogue_.isEmpty()) return catalogue_;
  }
  VqbString path = wfCatalogueFileName();
  if (!rebuild) {
    VqbString kept = getLastError(); /* a missing catalogue is no failure of the engine */
    VqbString read = readFileText(path.c_str());
    setLastError(kept);
    error = "";
    if (!read.isNull() && !read.isEmpty()) {
      std::lock_guard<std::mutex> text(guard_);
      catalogue_ = read;
      return catalogue_;
    }
  }
  VqbString none("");
  {
    std::lock_guard<std::mutex> text(guard_);
    catalogue_ = "";
  }
  std::string out;
  try {
    out = WF_BEANS_PROLOG "<bean id='Plugins' factory-bean='NodeListFactoryBean' factory-method='createInstance'>"
                          "<property name='nodes'><list>";
    if (registrar_.typeCount() > 0) {
      WECallCtx ctx;
      WEJobImpl* job = newJob(&ctx);
      if (job == nullptr) {
        error = ctx.message;
        return none;
      }
      for (size_t i = 0; i < registrar_.typeCount(); i++) {
        WENodeTypeInfo record = registrar_.typeAt(i);
        ctx = WECallCtx(); /* one type's messages stay out of the next one's bean */
        WEJobNodeImpl* node = job->createNode(&ctx, record.typeId.c_str(), nullptr);
        bool ok = node != nullptr && node->discoverNodeIn(&ctx, &record, out);
        if (node != nullptr) {
          VqbString id = node->getIdNoLock();
          WECallCtx local;
          job->deleteNode(&local, id.c_str());
        }
        if (!ok) {
          error = ctx.message;
          job->release();
          return none;
        }
      }
      job->release();
    }
    out += "</list></property></bean></beans>";
  } catch (const std::bad_alloc&) {
    WECallCtx ctx;
    wf_message(&ctx, __FILE__, __LINE__, 29, "(plugin discovery epilog)");
    error = ctx.message;
    return none;
  }
  {
    std::lock_guard<std::mutex> text(guard_);
    catalogue_ = out;
  }
  if (rebuild) {
    size_t written = 0;
    bool opened = false;
    if (!wfWriteWholeFile(path.c_str(), out, &written, &opened)) {
      if (!opened) error.format("Could not save cached discovery information to file '%s'.", path.c_str());
      else error.format("Failed to save cached discovery information, %d", (int)written);
      return none;
    }
  }
  return VqbString(out);
}

/* ---- the export -------------------------------------------------------------------------- */

extern "C" __attribute__((visibility("default"))) bool workflowEngineCreatePluginsCache() {
  bool result = false;
  WEEngine* engine = nullptr;
  try {
    wf_first_call();
    wfSetCacheBuilding(true);
    engine = createWorkflowEngine(1);
    if (engine != nullptr) {
      VqbString error;
      result = engine->init(error);
      if (result) {
        VqbString ignored;
        engine->writePluginCatalogue(true, ignored);
      }
    }
  } catch (...) {
    result = false; /* no exception leaves an export */
  }
  if (engine != nullptr) engine->release();
  wfSetCacheBuilding(false);
  return result;
}

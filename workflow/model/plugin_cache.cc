/*
** The two files beside the node plug-ins in BASE/PLUGIN_PATH:
**   - wfEngine.bin, the plug-in cache: the library list and the plug-in
**     node types of the registry, so that an engine registers the types
**     without loading a library. It is the DOM text of the document
**     <wfEngine v="1"><p f="lib..."><n i hd hx><i/><d/><fg/><f v/>...</n></p>
**     encrypted with the configured-value cipher of sysstr.h (AES-256-GCM,
**     key file BASE/XCINI_KEY_FILE) and written as its one-line "xcini:"
**     form. Without a readable key the cache is neither written nor read.
**   - wfNodes.xml, the plug-in catalogue: the bean of every node type with
**     its discovery, built by the engine's writePluginCatalogue
**     (api/plugin_catalogue.cc), which finds and writes it through here.
** workflowEngineCreatePluginsCache (api/plugin_catalogue.cc) makes both.
**
** Trust. A cache names libraries that are loaded later, so a library name
** is accepted only as a plain file name (no '/', not "." or "..") whose
** library name begins with "wpn"; any other name makes the whole cache
** invalid and the directory is scanned. Reading is all or nothing: the
** registry takes the libraries and types only when the whole file read.
** Tested by plugin_cache_test.cc and fuzz/fuzz_wf_cache.cc.
*/
#include <string.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "domxml.h"
#include "logcore.h"
#include "plugin_registrar.h"
#include "syscore.h"
#include "sysfileio.h"
#include "sysstr.h"
#include "wfcall.h"

namespace {

std::atomic<bool> g_cache_building{false};

const char k_cache_file[] = "wfEngine.bin";
const char k_catalogue_file[] = "wfNodes.xml";

/* BASE/PLUGIN_PATH joined with name, or the empty text. */
VqbString plugin_path_file(const char* name) {
  char directory[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", directory, sizeof directory) != 0) return VqbString("");
  std::string path(strlen(directory) + strlen(name) + 2, '\0');
  if (np_fio_pcat(directory, name, &path[0], path.size()) != 0) return VqbString("");
  return VqbString(path.c_str());
}

/* Writes text to path (created or truncated); false, and the file deleted,
** on a short write; *written gets the count. */
bool write_whole_file(const char* path, const std::string& text, size_t* written, bool* opened) {
  np_fio_file* file = nullptr;
  *written = 0;
  *opened = np_fio_open(path, NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE, &file) == 0;
  if (!*opened) return false;
  int rc = np_fio_write(file, text.data(), text.size(), written);
  np_fio_close(file);
  if (rc != 0 || *written != text.size()) {
    np_fio_delete(path);
    return false;
  }
  return true;
}

/* The bytes of a file read in blocks of 32768; false on a failed read. */
bool read_whole_file(const char* path, std::string* bytes) {
  np_fio_file* file = nullptr;
  if (np_fio_open(path, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, &file) != 0) return false;
  char block[32768];
  bool ok = true;
  for (;;) {
    size_t got = 0;
    if (np_fio_read(file, block, sizeof block, &got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes->append(block, got);
  }
  np_fio_close(file);
  return ok;
}

/* A library name that a cache may name: a plain file name whose library
** name begins with "wpn". */
bool acceptable_library_name(const VqbString& file) {
  const std::string& name = file.str();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  char library[64];
  return np_dso_mklname(name.c_str(), library, sizeof library) == 0 && strncmp(library, "wpn", 3) == 0;
}

/* The decimal integer of the whole text, or false. */
bool read_int(const VqbString& text, int* out) {
  int64_t value = 0;
  if (!VqbDatavar(text.c_str()).asInt64(&value) || value < INT32_MIN || value > INT32_MAX) return false;
  *out = (int)value;
  return true;
}

}  // namespace

bool wfCacheBuilding() { return g_cache_building.load(); }

void wfSetCacheBuilding(bool building) { g_cache_building.store(building); }

VqbString wfCatalogueFileName() { return plugin_path_file(k_catalogue_file); }

bool wfWriteWholeFile(const char* path, const std::string& text, size_t* written, bool* opened) {
  return write_whole_file(path, text, written, opened);
}

VqbString getCacheFullFileName() { return plugin_path_file(k_cache_file); }

/* ---- the cache ----------------------------------------------------------------------- */

bool wfEncryptCacheText(const std::string& clear, std::string* line, VqbString* reason) {
  char key[4096];
  int length = VQS_XCINI_NO_KEY;
  std::string out;
  if (vqs_xcini_key_path(key, sizeof key) == 0) {
    out.assign((clear.size() + 28) / 3 * 4 + 16, '\0');
    length = vqs_xcini_write(key, clear.data(), clear.size(), &out[0], out.size());
  }
  if (length < 0) {
    if (reason != nullptr)
      *reason = length == VQS_XCINI_NO_KEY    ? "the key file is missing or unreadable"
                : length == VQS_XCINI_BAD_KEY ? "the key file's mode is not 0600 or it does not hold 32 bytes"
                                              : "the cipher failed";
    return false;
  }
  out.resize((size_t)length);
  *line = out;
  return true;
}

bool wfDecryptCacheText(const std::string& line, std::string* clear) {
  std::string value = line;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  if (value.find('\0') != std::string::npos) return false;
  std::string out(value.size() + 1, '\0');
  int length = vqs_xcini_read(value.c_str(), &out[0], out.size());
  if (length < 0) return false;
  out.resize((size_t)length);
  *clear = out;
  return true;
}

bool PluginRegistrar::toCacheFile() {
  VqbString path = getCacheFullFileName();
  if (path.isEmpty()) return false;
  VqDom document;
  if (!document.startNewDocument("wfEngine")) return false;
  VqDomNode root = document.getRoot();
  root.setAttributeValue("v", "1");
  std::vector<VqDomNode> libraries;
  for (const WEPluginLibrary& library : libraries_) {
    const std::string& full = library.path.str();
    size_t slash = full.rfind('/');
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    VqDomNode p = root.addChild("p");
    if (p.null() || !p.setAttributeValue("f", name.c_str())) return false;
    libraries.push_back(p);
  }
  for (size_t t = 0; t < types_.count(); t++) {
    const WENodeTypeInfo& info = types_.valueAt(t);
    if (info.nodeIndex < 0 || info.pluginIndex < 0) continue;
    if ((size_t)info.pluginIndex >= libraries.size()) {
      vq_log_write(logger_, 3, __FILE__, __LINE__, "Found a Node with a plugin index that is too large");
      return false;
    }
    VqDomNode n = libraries[(size_t)info.pluginIndex].addChild("n");
    VqbString number;
    n.setAttributeValue("i", number.assignInt(info.nodeIndex).c_str());
    n.setAttributeValue("hd", info.haveDiscovery ? "1" : "0");
    n.setAttributeValue("hx", info.haveExec ? "1" : "0");
    n.addChild("i").setValue(info.typeId.c_str());
    n.addChild("d").setValue(info.description.c_str());
    n.addChild("fg").setValue(number.assignInt(info.flags).c_str());
    for (size_t j = 0; j < info.propertyNames.size(); j++) {
      VqDomNode f = n.addChild("f");
      f.setAttributeValue("v", number.assignInt(j < info.propertyValues.size() ? info.propertyValues[j] : 0).c_str());
      f.setValue(info.propertyNames[j].c_str());
    }
  }
  VqbString clear;
  if (!document.serialize(clear, true)) return false;
  std::string line;
  VqbString reason;
  if (!wfEncryptCacheText(clear.str(), &line, &reason)) {
    vq_log_write(logger_, 3, __FILE__, __LINE__, "plug-in cache not written: %s", reason.c_str());
    return false;
  }
  if (line.empty()) return true;
  size_t written = 0;
  bool opened = false;
  return write_whole_file(path.c_str(), line, &written, &opened);
}

bool PluginRegistrar::fromCacheFile(const char* pluginDirectory) {
  VqbString path = getCacheFullFileName();
  if (path.isEmpty()) return false;
  std::string bytes, clear;
  if (!read_whole_file(path.c_str(), &bytes) || !wfDecryptCacheText(bytes, &clear)) return false;
  VqDom document;
  if (!document.loadXML(clear.data(), clear.size())) return false;
  VqDomNode root = document.getRoot();
  int version = 0;
  if (root.null() || root.getName() != VqbString("wfEngine") || !read_int(root.getAttributeValue("v"), &version) ||
      version != 1)
    return false;
  std::vector<WEPluginLibrary> libraries;
  std::vector<WENodeTypeInfo> types;
  for (VqDomNode p = root.getFirstChild(); !p.null(); p = p.getNextSibling()) {
    if (p.getName() != VqbString("p")) continue;
    VqbString file = p.getAttributeValue("f");
    if (!acceptable_library_name(file)) return false;
    int pluginIndex = (int)(libraries_.size() + libraries.size());
    WEPluginLibrary library;
    std::string joined(strlen(pluginDirectory) + file.length() + 2, '\0');
    if (np_fio_pcat(pluginDirectory, file.c_str(), &joined[0], joined.size()) != 0) return false;
    library.path = VqbString(joined.c_str());
    libraries.push_back(library);
    for (VqDomNode n = p.getFirstChild(); !n.null(); n = n.getNextSibling()) {
      if (n.getName() != VqbString("n")) continue;
      WENodeTypeInfo info;
      int flag = 0;
      if (!read_int(n.getAttributeValue("i"), &info.nodeIndex) || info.nodeIndex < 0) return false;
      info.haveDiscovery = read_int(n.getAttributeValue("hd"), &flag) && flag != 0;
      info.haveExec = read_int(n.getAttributeValue("hx"), &flag) && flag != 0;
      info.pluginIndex = pluginIndex;
      bool named = false;
      for (VqDomNode c = n.getFirstChild(); !c.null(); c = c.getNextSibling()) {
        VqbString name = c.getName();
        if (name == VqbString("i")) {
          info.typeId = c.getValue();
          named = true;
        } else if (name == VqbString("d")) {
          info.description = c.getValue();
        } else if (name == VqbString("fg")) {
          if (!read_int(c.getValue(), &info.flags)) return false;
        } else if (name == VqbString("f")) {
          int value = 0;
          if (!read_int(c.getAttributeValue("v"), &value)) return false;
          info.propertyValues.push_back(value);
          info.propertyNames.push_back(c.getValue());
        }
      }
      if (!named) return false;
      types.push_back(info);
    }
  }
  std::lock_guard<std::mutex> hold(mutex_);
  for (WEPluginLibrary& library : libraries) libraries_.push_back(library);
  for (WENodeTypeInfo& info : types) types_.insert(info.typeId, info);
  return true;
}

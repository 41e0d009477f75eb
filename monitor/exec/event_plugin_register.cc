/* The event plug-in registry: the scan of the plug-in directory for dtm_
** libraries, the reading of their factories and the table of codes.
**
** Every library found runs its code inside the host process, so the scan
** loads only files that nobody but root or the process's own user can
** change: the file (a symbolic link by its target) and the directory must
** belong to one of them and be writable neither by group nor by others.
** Any other file is passed over with a warning. Tested by
** event_plugin_register_test.cc. */
#include "event_plugin_register.h"

#include <string>

#include "sysfileio.h"

#define MON_EXEC_COMPONENT "Monitor Exec"

namespace {

/* The library name of a directory entry, or "" when it has none. A plug-in
** file may be named with or without the "lib" that the loader's own naming
** puts first: "libdtm_mail.so" and "dtm_mail.so" are both "dtm_mail". */
std::string pluginLibraryName(const char* file) {
  char name[64];
  std::string candidate = file;
  if (candidate.compare(0, 3, "lib") != 0) candidate = "lib" + candidate;
  if (np_dso_mklname(candidate.c_str(), name, sizeof name) != 0) return "";
  return name;
}

/* Whether nobody but root or this process's user can change path. */
bool safeFromOthers(const char* path) {
  unsigned uid = 0, mode = 0;
  if (np_fio_owner(path, &uid, &mode) != NP_FIO_OK) return false;
  return (uid == 0 || uid == np_user_uid()) && (mode & 022) == 0;
}

}  // namespace

void EventPluginRegister::openFailed(const char* path, int code, VqbString& errorText) {
  /* np_dir_open of a file fails as a missing path would: ask first. */
  np_fio_statbuf st{};
  if (np_fio_stat(path, &st) == NP_FIO_OK && !st.is_dir) {
    warn("Plugin directory specified is not a directory");
    errorText = vqb_get_message(MON_EXEC_COMPONENT, 465, __FILE__, __LINE__);
  } else if (code == NP_FIO_NOTFOUND || code == NP_FIO_NOPATH) {
    warn("Plugin directory not found");
    errorText = vqb_get_message(MON_EXEC_COMPONENT, 468, __FILE__, __LINE__);
  } else if (code == NP_FIO_ACCESS) {
    warn("Plugin directory access denied");
    errorText = vqb_get_message(MON_EXEC_COMPONENT, 466, __FILE__, __LINE__);
  } else {
    VqbString text;
    text.format("Directory open on %s failed with error %d", path, code);
    warn(text);
    errorText = vqb_get_message(MON_EXEC_COMPONENT, 467, __FILE__, __LINE__, path, code);
  }
}

bool EventPluginRegister::loadDirectory(const VqbString& path, VqbString& errorText) {
  messages_.clear();
  np_dir* dir = nullptr;
  int rc = np_dir_open(path.c_str(), &dir);
  if (rc != NP_FIO_OK) {
    openFailed(path.c_str(), rc, errorText);
    return false;
  }
  std::vector<char> name(np_dir_pathlen());
  for (;;) {
    int isDir = 0;
    rc = np_dir_next(dir, name.data(), name.size(), &isDir);
    if (rc == NP_FIO_NOTFOUND) break;
    if (rc == NP_FIO_BADNAME) continue;
    if (rc != NP_FIO_OK) {
      warn("Directory read failed");
      break;
    }
    if (!isDir) loadFile(path.str(), name.data());
  }
  np_dir_close(dir);
  return true;
}

void EventPluginRegister::loadFile(const std::string& directory, const char* name) {
  std::string library = pluginLibraryName(name);
  if (library.compare(0, 4, "dtm_") != 0) return;
  std::vector<char> full(np_dir_pathlen());
  if (np_fio_pcat(directory.c_str(), name, full.data(), full.size()) != NP_FIO_OK) return;
  VqbString text;
  if (!safeFromOthers(full.data()) || !safeFromOthers(directory.c_str())) {
    text.format("Plugin %s not loaded: it or its directory can be changed by other users", name);
    warn(text);
    return;
  }
  np_dso* dso = nullptr;
  if (np_dso_load(full.data(), 4, &dso) != 0) {
    char loader[1024];
    np_dso_error(loader, sizeof loader);
    text.format("Plugin %s could not be loaded: %s", name, np_dso_errdesc(NP_DSO_LOADFAIL));
    warn(text);
    if (loader[0] != '\0') warn(loader);
    return;
  }
  void* symbol = nullptr;
  if (np_dso_getsym(dso, DMON_CREATE_FACTORY_NAME, &symbol) != 0 || symbol == nullptr ||
      !registerFactory(name, reinterpret_cast<DmonCreateFactoryFunction>(symbol))) {
    np_dso_unload(dso);
    return;
  }
  libraries_.push_back(dso);
}

bool EventPluginRegister::registerFactory(const char* libraryName, DmonCreateFactoryFunction factory) {
  VqbString text;
  text.format("Register plugin %s", libraryName != nullptr ? libraryName : "");
  notice(text);
  DmonEventPluginFactory* made = factory != nullptr ? factory() : nullptr;
  if (made == nullptr) {
    warn("Factory function returned null");
    return false;
  }
  if (made->getVersion() != 1) {
    warn("Factory version not supported");
    made->release();
    return false;
  }
  int count = made->getCount(), invalid = 0;
  for (int i = 0; i < count; i++) {
    DmonEventPluginCreate create = made->getCreateFunction(i);
    VqbString code = made->getEventCode(i);
    if (create == nullptr) {
      text.format("Event plugin %s has no create function", code.c_str());
      warn(text);
      invalid++;
    } else {
      registerPlugin(code, create);
    }
  }
  made->release();
  if (count <= 0) {
    warn("No steps found");
    return false;
  }
  if (invalid == count) {
    warn("No valid steps found");
    return false;
  }
  return true;
}

void EventPluginRegister::registerPlugin(const VqbString& code, DmonEventPluginCreate create) {
  uint64_t hash = VqbString::foldHash(code.c_str());
  auto same = byFoldedCode_.equal_range(hash);
  for (auto at = same.first; at != same.second; ++at) {
    if (VqbString::foldCompare(entries_[at->second].code.c_str(), code.c_str()) == 0) {
      VqbString text;
      text.format("Event plugin %s is already registered", code.c_str());
      warn(text);
      return;
    }
  }
  byFoldedCode_.emplace(hash, entries_.size());
  entries_.push_back({code, create});
}

const EventPluginRegister::Entry* EventPluginRegister::findPlugin(const VqbString& code) const {
  for (const Entry& e : entries_)
    if (e.code.str() == code.str()) return &e;
  return nullptr;
}

VqbString EventPluginRegister::getMessage(int index, bool& isWarning) const {
  if (index < 0 || index >= (int)messages_.size()) return VqbString();
  isWarning = messages_[index].warning;
  return messages_[index].text;
}

void EventPluginRegister::unloadAll() {
  entries_.clear();
  byFoldedCode_.clear();
  messages_.clear();
  for (np_dso* dso : libraries_) np_dso_unload(dso);
  libraries_.clear();
}

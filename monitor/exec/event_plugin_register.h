/* The registry of event actions: event codes and their create functions.
**
** The executor fills one registry when a task starts: the dtm_ libraries of
** the plug-in directory first, in the order the directory reader gives
** them, then the built-in codes. The first registration of a code wins,
** letter case aside; the lookup then wants the code exactly as it was
** registered. Libraries that served a code stay loaded until unloadAll, for
** the actions they made run their code until the executor releases them.
**
** No lock: the registry is used by the one thread that drives its
** executor. Tested by event_plugin_register_test.cc. */
#ifndef MONITOR_EXEC_EVENT_PLUGIN_REGISTER_H
#define MONITOR_EXEC_EVENT_PLUGIN_REGISTER_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "baseclass.h"
#include "syscore.h"
#include "vqmon_plugin.h"

class EventPluginRegister {
 public:
  struct Entry {
    VqbString code;
    DmonEventPluginCreate create;
  };

  EventPluginRegister() = default;
  ~EventPluginRegister() { unloadAll(); }
  EventPluginRegister(const EventPluginRegister&) = delete;
  EventPluginRegister& operator=(const EventPluginRegister&) = delete;

  /* Scans path for dtm_ libraries and registers their factories. Clears the
  ** message list first. False with the catalogue message of "Monitor Exec"
  ** in errorText when the directory cannot be opened; a library that cannot
  ** be used only adds warnings. */
  bool loadDirectory(const VqbString& path, VqbString& errorText);
  /* Reads one factory of the library libraryName. */
  bool registerFactory(const char* libraryName, DmonCreateFactoryFunction factory);
  /* Adds an entry unless the code is registered already (without regard
  ** to case), which adds a warning. */
  void registerPlugin(const VqbString& code, DmonEventPluginCreate create);
  /* The entry of exactly code, or null. */
  const Entry* findPlugin(const VqbString& code) const;

  int getMessageCount() const { return (int)messages_.size(); }
  /* Message index (the null text out of range), its warning flag in
  ** isWarning. */
  VqbString getMessage(int index, bool& isWarning) const;
  /* Forgets every entry and message and unloads the kept libraries in the
  ** order they were loaded. Every action must have been released. */
  void unloadAll();

 private:
  struct Message {
    VqbString text;
    bool warning;
  };
  void warn(const VqbString& text) { messages_.push_back({text, true}); }
  void notice(const VqbString& text) { messages_.push_back({text, false}); }
  /* Maps a failed open of path to its warning and catalogue message. */
  void openFailed(const char* path, int code, VqbString& errorText);
  /* Loads one directory entry when it is a dtm_ library. */
  void loadFile(const std::string& directory, const char* name);

  std::vector<Entry> entries_;
  /* The entries by the folded hash of their codes (VqbString::foldHash, the
  ** hash that goes with foldCompare), so that a factory of thousands of
  ** codes is not checked against every earlier code one by one. */
  std::unordered_multimap<uint64_t, size_t> byFoldedCode_;
  std::vector<np_dso*> libraries_;
  std::vector<Message> messages_;
};

#endif /* MONITOR_EXEC_EVENT_PLUGIN_REGISTER_H */

/* The %%NAME%% expander that the built-in event actions embed.
**
** A name is answered by the first field of the firing event of that name
** (without regard to case), else by the executor's macro of that name,
** else by the configuration option of that name; a name nobody knows gives
** nothing. expand makes one pass over the configured text from left to
** right and copies each value as it is: a value is row data, and a row
** that held "%%DAC/PASSWORD%%" must not pull that option into a mail or a
** command line. So there is no second round and no bound to set.
** Tested by evt_plugin_macros_test.cc and fuzz/fuzz_monitor_macros.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_MACROS_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_MACROS_H

#include <string>
#include <utility>
#include <vector>

#include "baseclass.h"
#include "vqmon_plugin.h"

class EvtPluginMacros {
 public:
  EvtPluginMacros() = default;

  /* Both pointers are borrowed; the event data only for the call that set
  ** it. The event data must be set before the first lookup. */
  void setEventData(DmonEventData* data) { data_ = data; }
  void setEngine(DmonEventMonEngine* engine) { engine_ = engine; }

  /* The value of one name, or the null text when no source has it. */
  VqbString lookup(const VqbString& name) const;
  /* Replaces the first reference of text into out; false (out untouched)
  ** when text holds no pair of markers. */
  bool expandOnce(const VqbString& text, VqbString& out) const;
  /* Replaces every reference of text, left to right, into out; false (out
  ** untouched) when there was none. */
  bool expand(const VqbString& text, VqbString& out) const;
  /* A row field's value made fit for where the expanded text goes (quoted
  ** for a shell, for example). */
  typedef std::string (*FieldFilter)(const std::string& value);
  /* expand, with each value that a field of the row gives passed through
  ** fieldFilter first (values of macros and options are copied as they
  ** are); a null filter is plain expand. */
  bool expand(const VqbString& text, VqbString& out, FieldFilter fieldFilter) const;
  /* The name of the first reference of text that a field of the row
  ** answers, or the null text when no reference does. */
  VqbString fieldReference(const VqbString& text) const;
  /* Every reference of text that a field of the row answers, in order: the
  ** name as text writes it and the field's value as text. */
  std::vector<std::pair<VqbString, VqbString>> rowFieldReferences(const VqbString& text) const;

 private:
  /* The index of the row's first field of that name (without regard to
  ** case), or -1. */
  int fieldIndex(const VqbString& name) const;

  DmonEventData* data_ = nullptr;
  DmonEventMonEngine* engine_ = nullptr;
};

/* The configuration option name of the process, of any length, or the
** null text when it is not set: the third source of lookup, and how the
** actions read their own options. */
VqbString evtPluginConfigOption(const VqbString& name);

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_MACROS_H */

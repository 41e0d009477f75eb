/* The %%NAME%% expander of the event actions (see the header for why one
** pass). */
#include "evt_plugin_macros.h"

#include <string.h>

#include <string>
#include <vector>

#include "cfgfile.h"

namespace {

// Two characters long, which is the 2 added to positions throughout.
const char kMarker[] = "%%";

/* The next reference of s from at: true with the positions of its two
** markers. */
bool nextReference(const std::string& s, size_t at, size_t* open, size_t* close) {
  *open = s.find(kMarker, at);
  if (*open == std::string::npos) return false;
  *close = s.find(kMarker, *open + 2);
  // An opening marker without a partner is no reference, so "50%% off" stays as it is.
  return *close != std::string::npos;
}

}  // namespace

VqbString evtPluginConfigOption(const VqbString& name) {
  vqb_cfg* cfg = vqbGetConfigOptions("");
  if (cfg == nullptr) return VqbString();
  std::vector<char> buffer(256);
  for (;;) {
    if (vqb_cfg_get(cfg, name.c_str(), buffer.data(), buffer.size()) != 0) return VqbString();
    // A value that fills the buffer may have been cut, so it is read again into twice the space.
    // One of 255 characters gives 255 + 1 = 256, not less than 256, and is read again with 512.
    if (strlen(buffer.data()) + 1 < buffer.size()) return VqbString(buffer.data());
    buffer.resize(buffer.size() * 2);  // the value may have been cut
  }
}

int EvtPluginMacros::fieldIndex(const VqbString& name) const {
  // Without event data no field matches, and callers read data_ only after an index of 0 or more.
  int count = data_ != nullptr ? data_->getFieldCount() : 0;
  for (int i = 0; i < count; i++)
    if (VqbString::foldCompare(data_->getFieldName(i).c_str(), name.c_str()) == 0) return i;
  return -1;
}

VqbString EvtPluginMacros::lookup(const VqbString& name) const {
  int field = fieldIndex(name);
  if (field >= 0) return data_->getFieldValue(field).asString();
  VqbString value;
  if (engine_ != nullptr) value = engine_->getMacro(name);
  // Only a null macro falls through to the configuration; an empty one counts as an answer.
  if (value.isNull()) value = evtPluginConfigOption(name);
  return value;
}

VqbString EvtPluginMacros::fieldReference(const VqbString& text) const {
  const std::string& s = text.str();
  size_t at = 0, open, close;
  while (nextReference(s, at, &open, &close)) {
    VqbString name(s.substr(open + 2, close - open - 2));
    if (fieldIndex(name) >= 0) return name;
    // A reference that no field answers is passed over whole, so its closing marker cannot open
    // the next one.
    at = close + 2;
  }
  return VqbString();
}

bool EvtPluginMacros::expandOnce(const VqbString& text, VqbString& out) const {
  const std::string& s = text.str();
  size_t open, close;
  // Returns before the lookup, so out keeps its text when there is no reference.
  if (!nextReference(s, 0, &open, &close)) return false;
  VqbString value = lookup(VqbString(s.substr(open + 2, close - open - 2)));
  out = s.substr(0, open) + value.str() + s.substr(close + 2);
  return true;
}

bool EvtPluginMacros::expand(const VqbString& text, VqbString& out) const { return expand(text, out, nullptr); }

bool EvtPluginMacros::expand(const VqbString& text, VqbString& out, FieldFilter fieldFilter) const {
  const std::string& s = text.str();
  std::string result;
  bool replaced = false;
  size_t at = 0, open, close;
  // For "a%%X%%b" the markers are at 1 and 4: "a" is copied, X is looked up, at becomes 6, and the
  // tail "b" is added after the loop.
  while (nextReference(s, at, &open, &close)) {
    result.append(s, at, open - at);
    VqbString name(s.substr(open + 2, close - open - 2));
    // Without a filter this stays -1 and lookup finds the row's field itself.
    int field = fieldFilter != nullptr ? fieldIndex(name) : -1;
    if (field >= 0)
      result += fieldFilter(data_->getFieldValue(field).asString().str());
    else
      result += lookup(name).str();
    // The search goes on in the source text and not in result, so markers inside a value are never
    // expanded.
    at = close + 2;
    replaced = true;
  }
  if (!replaced) return false;
  result.append(s, at, std::string::npos);
  out = result;
  return true;
}

std::vector<std::pair<VqbString, VqbString>> EvtPluginMacros::rowFieldReferences(const VqbString& text) const {
  std::vector<std::pair<VqbString, VqbString>> found;
  const std::string& s = text.str();
  size_t at = 0, open, close;
  while (nextReference(s, at, &open, &close)) {
    VqbString name(s.substr(open + 2, close - open - 2));
    int field = fieldIndex(name);
    // A name used twice is listed twice; names known only as a macro or option are left out.
    if (field >= 0) found.emplace_back(name, data_->getFieldValue(field).asString());
    at = close + 2;
  }
  return found;
}

/* The %%NAME%% expander of the event actions (see the header for why one
** pass). */
#include "evt_plugin_macros.h"

#include <string.h>

#include <string>
#include <vector>

#include "cfgfile.h"

namespace {

const char kMarker[] = "%%";

/* The configuration option name of the process, or null when it is not
** set. */
VqbString configOption(const VqbString& name) {
  vqb_cfg* cfg = vqbGetConfigOptions("");
  if (cfg == nullptr) return VqbString();
  std::vector<char> buffer(256);
  for (;;) {
    if (vqb_cfg_get(cfg, name.c_str(), buffer.data(), buffer.size()) != 0) return VqbString();
    if (strlen(buffer.data()) + 1 < buffer.size()) return VqbString(buffer.data());
    buffer.resize(buffer.size() * 2);  // the value may have been cut
  }
}

}  // namespace

VqbString EvtPluginMacros::lookup(const VqbString& name) const {
  int count = data_ != nullptr ? data_->getFieldCount() : 0;
  for (int i = 0; i < count; i++)
    if (VqbString::foldCompare(data_->getFieldName(i).c_str(), name.c_str()) == 0)
      return data_->getFieldValue(i).asString();
  VqbString value;
  if (engine_ != nullptr) value = engine_->getMacro(name);
  if (value.isNull()) value = configOption(name);
  return value;
}

bool EvtPluginMacros::expandOnce(const VqbString& text, VqbString& out) const {
  const std::string& s = text.str();
  size_t open = s.find(kMarker);
  if (open == std::string::npos) return false;
  size_t close = s.find(kMarker, open + 2);
  if (close == std::string::npos) return false;
  VqbString value = lookup(VqbString(s.substr(open + 2, close - open - 2)));
  out = s.substr(0, open) + value.str() + s.substr(close + 2);
  return true;
}

bool EvtPluginMacros::expand(const VqbString& text, VqbString& out) const {
  const std::string& s = text.str();
  std::string result;
  bool replaced = false;
  size_t at = 0;
  for (;;) {
    size_t open = s.find(kMarker, at);
    size_t close = open == std::string::npos ? open : s.find(kMarker, open + 2);
    if (close == std::string::npos) break;
    result.append(s, at, open - at);
    result += lookup(VqbString(s.substr(open + 2, close - open - 2))).str();
    at = close + 2;
    replaced = true;
  }
  if (!replaced) return false;
  result.append(s, at, std::string::npos);
  out = result;
  return true;
}

VqbString EvtPluginMacros::configOption(const VqbString& name) { return ::configOption(name); }

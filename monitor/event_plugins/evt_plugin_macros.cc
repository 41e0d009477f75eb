/* The %%NAME%% expander of the event actions (see the header for why one
** pass). */
#include "evt_plugin_macros.h"

#include <string.h>

#include <string>
#include <vector>

#include "cfgfile.h"

namespace {

const char kMarker[] = "%%";

}  // namespace

VqbString evtPluginOption(const VqbString& name) {
  vqb_cfg* cfg = vqbGetConfigOptions("");
  if (cfg == nullptr) return VqbString();
  std::vector<char> buffer(256);
  for (;;) {
    if (vqb_cfg_get(cfg, name.c_str(), buffer.data(), buffer.size()) != 0) return VqbString();
    if (strlen(buffer.data()) + 1 < buffer.size()) return VqbString(buffer.data());
    buffer.resize(buffer.size() * 2);  // the value may have been cut
  }
}

int EvtPluginMacros::rowField(const VqbString& name) const {
  int count = data_ != nullptr ? data_->getFieldCount() : 0;
  for (int i = 0; i < count; i++)
    if (VqbString::foldCompare(data_->getFieldName(i).c_str(), name.c_str()) == 0) return i;
  return -1;
}

template <class Visit>
size_t EvtPluginMacros::forEachReference(const std::string& s, Visit visit) {
  size_t at = 0;
  for (;;) {
    size_t open = s.find(kMarker, at);
    size_t close = open == std::string::npos ? open : s.find(kMarker, open + 2);
    if (close == std::string::npos) return at;
    visit(at, open + 2, close);
    at = close + 2;
  }
}

VqbString EvtPluginMacros::lookup(const VqbString& name) const {
  int field = rowField(name);
  if (field >= 0) return data_->getFieldValue(field).asString();
  VqbString value;
  if (engine_ != nullptr) value = engine_->getMacro(name);
  if (value.isNull()) value = evtPluginOption(name);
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
  size_t end = forEachReference(s, [&](size_t from, size_t name, size_t close) {
    result.append(s, from, name - 2 - from);
    result += lookup(VqbString(s.substr(name, close - name))).str();
    replaced = true;
  });
  if (!replaced) return false;
  result.append(s, end, std::string::npos);
  out = result;
  return true;
}

std::vector<std::pair<VqbString, VqbString>> EvtPluginMacros::rowFieldReferences(const VqbString& text) const {
  std::vector<std::pair<VqbString, VqbString>> found;
  const std::string& s = text.str();
  forEachReference(s, [&](size_t, size_t name, size_t close) {
    VqbString written(s.substr(name, close - name));
    int field = rowField(written);
    if (field >= 0) found.emplace_back(written, data_->getFieldValue(field).asString());
  });
  return found;
}

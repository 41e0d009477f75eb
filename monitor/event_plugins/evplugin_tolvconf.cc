#include "evplugin_tolvconf.h"

#include "evt_plugin_dom.h"

bool EvtPluginTolvConf::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString&,
                             VqbString& eventXml) {
  macros_.setEngine(engine);
  pairs_.clear();
  VqDom dom;
  VqDomNode root = openEventData(engine, dom, eventXml, "tolvconf", 1391, "event_plugins/evplugin_tolvconf");
  if (root.null()) return false;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (!evtPluginNameIs(c, "pair")) continue;
    VqbString key, value;
    evtPluginReadPair(c, key, value);
    if (!key.isEmpty()) pairs_.emplace_back(key, value);
  }
  ready_ = true;
  return true;
}

bool EvtPluginTolvConf::run(DmonEventData* data) {
  if (!ready_) return false;
  macros_.setEventData(data);
  for (const auto& pair : pairs_) {
    VqbString key = pair.first, value = pair.second;
    macros_.expand(pair.first, key);
    if (!pair.second.isNull()) macros_.expand(pair.second, value);
    if (!key.isEmpty() && engine_ != nullptr) engine_->setValue(key, value);
  }
  return true;
}

DmonEventPlugin* createEvtPluginTolvConf() { return new EvtPluginTolvConf(); }

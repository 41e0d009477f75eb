#include "evplugin_raiseevent.h"

#include "evt_plugin_dom.h"

bool EvtPluginRaiseEvent::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString&,
                               VqbString& eventXml) {
  macros_.setEngine(engine);
  templates_.clear();
  eventName_.setNull();
  VqDom dom;
  VqDomNode root =
      openEventData(engine, dom, eventXml, "raiseevent", 1391, "event_plugins/evplugin_raiseevent");
  if (root.null()) return false;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "eventname")) {
      eventName_ = c.getValue();
    } else if (evtPluginNameIs(c, "pair")) {
      VqbString key, value;
      evtPluginReadPair(c, key, value);
      if (key.isEmpty()) continue;
      templates_.push_back(key);
      templates_.push_back(value);
    }
  }
  if (eventName_.isNull()) eventName_ = VqbString("monitorEvent");
  values_.assign(templates_.size(), VqbString());
  ready_ = true;
  return true;
}

bool EvtPluginRaiseEvent::run(DmonEventData* data) {
  if (!ready_) return false;
  macros_.setEventData(data);
  for (size_t i = 0; i < templates_.size(); i++) {
    values_[i] = templates_[i];
    if (!templates_[i].isNull()) macros_.expand(templates_[i], values_[i]);
  }
  if (engine_ != nullptr)
    engine_->raiseEvent(eventName_, values_.empty() ? nullptr : values_.data(),
                        (int)(values_.size() / 2));
  return true;
}

DmonEventPlugin* createEvtPluginRaiseEvent() { return new EvtPluginRaiseEvent(); }

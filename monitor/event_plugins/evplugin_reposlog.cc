/*
 * Copies chosen fields of the triggering row, as text, into the engine's row log. init turns the
 * names in the event XML into field indexes, begins the row log and writes the names as row 0;
 * each later run refills the same value vector through those indexes and writes it under the next
 * number. rowLogBegun_ records that a begin still needs its end, so that a failed init, a repeated
 * init and release don't end it twice.
 */
#include "evplugin_reposlog.h"

#include "evt_plugin_dom.h"

#define REPOSLOG_SOURCE "event_plugins/evplugin_reposlog"

// Undoes a partial init and returns false for init to pass on; lastError_ stays as init set it.
bool EvtPluginReposLog::fail() {
  if (rowLogBegun_ && engine_ != nullptr) engine_->endRowLog();
  rowLogBegun_ = false;
  indexes_.clear();
  values_.clear();
  return false;
}

bool EvtPluginReposLog::init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString&,
                             VqbString& eventXml) {
  if (rowLogBegun_ && engine_ != nullptr) engine_->endRowLog();  // a repeated init
  rowLogBegun_ = false;
  ready_ = false;
  engine_ = engine;
  ruleId_ = ruleId;
  rowNumber_ = 0;
  indexes_.clear();
  values_.clear();
  VqDom dom;
  if (!dom.loadXML(eventXml.c_str(), eventXml.length())) {
    lastError_ = dom.getErrorMessage();
    return false;
  }
  VqDomNode root = dom.getRoot();
  if (!evtPluginNameIs(root, "reposlog")) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 381, REPOSLOG_SOURCE, __LINE__);
    return false;
  }
  int fieldCount = data != nullptr ? data->getFieldCount() : 0;
  std::vector<VqbString> names;
  for (int i = 0; i < fieldCount; i++) names.push_back(data->getFieldName(i));
  // Only the root's first child is looked at; if it is not "fields", init goes on and the rows
  // carry no values.
  VqDomNode fields = root.getFirstChild();
  if (evtPluginNameIs(fields, "fields")) {
    for (VqDomNode f = fields.getFirstChild(); !f.null(); f = f.getNextSibling()) {
      if (!evtPluginNameIs(f, "field")) {
        lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 382, REPOSLOG_SOURCE, __LINE__);
        return fail();
      }
      VqbString name = f.getValue();
      // The first field that matches without regard to case wins and an unknown name is skipped:
      // city, nobody, COUNT on a row of Name, CITY, count gives the indexes 1 and 2.
      for (int i = 0; i < fieldCount; i++) {
        if (VqbString::foldCompare(names[i].c_str(), name.c_str()) != 0) continue;
        values_.push_back(name);
        indexes_.push_back(i);
        break;
      }
    }
  }
  if (engine_ == nullptr || !engine_->beginRowLog()) {
    if (engine_ != nullptr) lastError_ = engine_->getLastError();
    return fail();
  }
  rowLogBegun_ = true;
  if (!engine_->writeRowLog(ruleId_, 0, values_.data(), (int)values_.size())) {
    lastError_ = engine_->getLastError();
    return fail();
  }
  ready_ = true;
  return true;
}

bool EvtPluginReposLog::run(DmonEventData* data) {
  if (!ready_) return false;
  for (size_t i = 0; i < indexes_.size(); i++) values_[i] = data->getFieldValue(indexes_[i]).asString();
  // Raised before the write, so a refused row uses up its number: if row 1 fails, the next is row
  // 2.
  rowNumber_++;
  if (engine_->writeRowLog(ruleId_, rowNumber_, values_.data(), (int)values_.size())) return true;
  lastError_ = engine_->getLastError();
  return false;
}

void EvtPluginReposLog::release() {
  if (rowLogBegun_ && engine_ != nullptr) engine_->endRowLog();
  delete this;
}

DmonEventPlugin* createEvtPluginReposLog() { return new EvtPluginReposLog(); }

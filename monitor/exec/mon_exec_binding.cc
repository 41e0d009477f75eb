/*
** The binding of a task's rules to the rule engine: per rule its kind, its
** group-by fields (group rules only), its fields with the flag of those
** whose metrics need a frequency distribution, its events and its custom
** metrics with their field maps. Names are task fields looked up without
** regard to case (findField); the type and length handed on are the
** caller's. The first failure ends the binding with the session's error
** set; every cursor is released on every path.
*/
#include <set>

#include "mon_exec.h"

namespace {

/* Releases a cursor when it goes out of scope. */
struct CursorHold {
  DmonCursor* cursor;
  ~CursorHold() {
    if (cursor != nullptr) cursor->release();
  }
};

}  // namespace

bool DmonExecImpl::bindRule(DmonCursor* rules) {
  int read;
  while ((read = rules->next()) == 1) {
    /* 1, 2. */
    int ruleId = rules->getInt(0);
    VqbString type = rules->getString(2);
    int kind = type.equals(VqbString("ROW"), false) ? 0 : 1;
    bool group = type.equals(VqbString("GROUP"), false);
    /* 3. */
    MERule* rule = engine_->addRule(rules->getString(3), kind);
    boundRules_.push_back(ruleId);
    /* 4. */
    std::vector<VqbString> groupBy = group ? monSplitGroupBy(rules->getString(4)) : std::vector<VqbString>();
    /* A rule stored past the bound fails the start, not the run's end. */
    if ((int)groupBy.size() > monMaxGroupFields())
      return setError(message(770, rules->getString(1), VqbString().assignInt((int)groupBy.size()),
                              VqbString().assignInt(monMaxGroupFields()))),
             false;
    if (group)
      for (const VqbString& piece : groupBy) {
        int at = findField(piece);
        if (at < 0) return setError(message(489, piece)), false;
        rule->addField(piece, fields_[at].type, fields_[at].length, false);
        rule->addGroupBy(piece);
      }
    /* 5 to 7. */
    if (!bindFields(rule, ruleId) || !bindEvents(rule, ruleId) || !bindCustomMetrics(rule, ruleId)) return false;
  }
  if (read == 2) return setError(message(485)), false;
  return true;
}

bool DmonExecImpl::bindFields(MERule* rule, int ruleId) {
  /* The fields whose metrics in the rule's expression need a frequency
  ** distribution. */
  std::set<std::string, NoCase> freq;
  CursorHold selected{repository_->selectRule(ruleId)};
  if (selected.cursor == nullptr) return setRepositoryError(), false;
  selected.cursor->cacheRows();
  if (selected.cursor->next() == 1) {
    DmonAdmin* admin = session_->getAdmin();
    VqbString saved = session_->getLastError();
    CursorHold symbols{admin != nullptr ? admin->listExpressionSymbols(selected.cursor->getString(2)) : nullptr};
    while (symbols.cursor != nullptr && symbols.cursor->next() == 1) {
      VqbString field, metric;
      bool historic = false;
      admin->parseHistoricMetricColumnName(symbols.cursor->getString(0), field, metric, historic);
      if (!metric.isEmpty() && needFreqDist(metric.c_str())) freq.insert(field.str());
    }
    /* A symbol that is no metric column leaves a text in the session. */
    session_->setLastError(saved);
  }
  CursorHold fields{repository_->listRuleFields(ruleId)};
  if (fields.cursor == nullptr) return setRepositoryError(), false;
  int read;
  while ((read = fields.cursor->next()) == 1) {
    VqbString name = fields.cursor->getString(0);
    int at = findField(name);
    if (at < 0) return setError(message(489, name)), false;
    rule->addField(name, fields_[at].type, fields_[at].length, freq.count(name.str()) > 0);
  }
  if (read == 2) return setError(message(492)), false;
  return true;
}

/* One action per configured event of the rule, in EV_SEQ order, with the
** options of its code applied. A failure releases every action made so
** far, those of earlier rules too. */
bool DmonExecImpl::bindEvents(MERule* rule, int ruleId) {
  CursorHold events{repository_->listTaskEvents(taskId_, ruleId, nullptr)};
  if (events.cursor == nullptr) return setRepositoryError(), releaseActions(), false;
  int read;
  while ((read = events.cursor->next()) == 1) {
    VqbString code = events.cursor->getString(0), data = events.cursor->getString(2);
    const EventPluginRegister::Entry* entry = registry_.findPlugin(code);
    if (entry == nullptr) return setError(message(486, code)), releaseActions(), false;
    DmonEventPlugin* plugin = entry->create != nullptr ? entry->create() : nullptr;
    if (plugin == nullptr) return setError(message(487, code)), releaseActions(), false;
    for (const PluginOption& option : options_)
      if (option.eventCode.isNull() || option.eventCode.equals(code, false))
        plugin->setOption(option.kind, option.value);
    EventAction* action = new EventAction{ruleId, code, data, plugin, 0};
    actions_.push_back(action);
    rule->addEvent(action);
  }
  if (read == 2) return setError(message(488)), releaseActions(), false;
  return true;
}

bool DmonExecImpl::bindCustomMetrics(MERule* rule, int ruleId) {
  CursorHold metrics{repository_->listCustomMetricsOfRule(ruleId)};
  if (metrics.cursor == nullptr) return setRepositoryError(), false;
  if (!metrics.cursor->cacheRows()) return setError(message(490)), false;
  while (metrics.cursor->next() == 1) {
    MEMetric* metric = rule->addCustomMetric(metrics.cursor->getString(2), metrics.cursor->getString(3),
                                             metrics.cursor->getString(4));
    CursorHold map{repository_->listCustomMetricFieldMap(metrics.cursor->getInt(0), ruleId,
                                                         metrics.cursor->getInt(6))};
    if (map.cursor == nullptr) return setRepositoryError(), false;
    int read;
    while ((read = map.cursor->next()) == 1) {
      VqbString metricField = map.cursor->getString(0), kind = map.cursor->getString(1);
      VqbString taskField = map.cursor->getString(2);
      if (kind.equals(VqbString("I"), true)) {
        if (findField(taskField) < 0) return setError(message(489, taskField)), false;
        metric->bindInput(taskField, metricField);
      } else if (kind.equals(VqbString("O"), true)) {
        metric->bindOutput(metricField, taskField);
      } else {
        return setError(message(491)), false;
      }
    }
    if (read == 2) return setError(message(490)), false;
  }
  return true;
}

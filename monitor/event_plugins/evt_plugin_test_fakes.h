/* The firing row and the executor that the event action tests hand to an
** action through its contract: fields in a table, and an engine that
** records what the action asked of it. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_FAKES_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_FAKES_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vqmon_plugin.h"
#include "tempdir_testing.h"

class FakeRow : public DmonEventData {
 public:
  std::vector<std::pair<std::string, VqbDatavar>> fields;
  int getFieldCount() override { return (int)fields.size(); }
  VqbString getFieldName(int i) override { return VqbString(fields[i].first); }
  int getFieldType(int i) override { return fields[i].second.type(); }
  int getFieldLength(int) override { return 0; }
  VqbDatavar getFieldValue(int i) override { return fields[i].second; }
  void text(const char* name, const char* value) { fields.push_back({name, VqbDatavar::owning(value)}); }
};

class FakeEngine : public DmonEventMonEngine {
 public:
  struct Set {
    std::string key;
    bool valueNull;
    std::string value;
  };
  struct Raised {
    std::string name;
    std::vector<std::string> pairs;
  };
  std::vector<Set> sets;
  std::vector<Raised> raised;
  std::vector<std::string> logged;
  VqbString getLastError() override { return VqbString(error); }
  void logMessage(const VqbString& text) override { logged.push_back(text.str()); }
  struct Row {
    int ruleId, rowId;
    std::vector<std::string> values;
  };
  std::vector<Row> rows;
  int rowLogUsers = 0;        // begun and not yet ended
  bool refuseBegin = false;   // beginRowLog answers false
  int refuseWriteAt = -1;     // writeRowLog of this row number answers false
  std::string error = "the row log refused";
  bool beginRowLog() override {
    if (refuseBegin) return false;
    rowLogUsers++;
    return true;
  }
  bool writeRowLog(int ruleId, int rowId, const VqbString* values, int count) override {
    if (rowId == refuseWriteAt) return false;
    Row r{ruleId, rowId, {}};
    for (int i = 0; i < count; i++) r.values.push_back(values[i].str());
    rows.push_back(r);
    return true;
  }
  bool endRowLog() override {
    rowLogUsers--;
    return true;
  }
  void setValue(const VqbString& name, const VqbString& value) override {
    sets.push_back({name.str(), value.isNull(), value.str()});
  }
  VqbString getMacro(const VqbString&) override { return VqbString(); }
  void raiseEvent(const VqbString& name, const VqbString* pairs, int pairCount) override {
    Raised r{name.str(), {}};
    for (int i = 0; i < 2 * pairCount; i++) r.pairs.push_back(pairs[i].str());
    raised.push_back(r);
  }
};

/* An action made by its create function and released at the end of scope. */
template <DmonEventPluginCreate create>
struct HeldAction {
  DmonEventPlugin* p = create();
  ~HeldAction() { p->release(); }
};

/* init through the contract with a text of event data. */
inline bool initAction(DmonEventPlugin* action, FakeEngine* engine, FakeRow* row, const std::string& xml) {
  VqbString code("TEST"), text(xml);
  return action->init(engine, row, 1, code, text);
}

/* A new directory of the system's temporary directory, removed with what
** it holds at the end of scope. */
struct ActionTestDir {
  vqtest::TempDir dir{"vqaction"};
  std::string path = dir.path();
};

/* The bytes of a file (empty when it cannot be read). */
inline std::string readActionFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_FAKES_H */

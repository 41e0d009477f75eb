/*
** The node plug-in of the workflow tests, and, built with WPN_VARIANT set,
** the one-purpose libraries of the plug-in scan tests:
**   1 the factory reports version 2        2 the factory function returns null
**   3 no node_create_factory11             4 no node types
**   5 a type with neither creator          6 the type "JOB"
**   7 an undefined symbol resolved at load
** Without WPN_VARIANT it reports TEST_INPROC (flags 1), TEST_OPTION (2),
** TEST_DEFAULT (4), TEST_REMOTE (0) and TEST_DYNAMIC (9), each with two
** properties, and one discovery object for all of them (below).
** wpntest_factory_count tells how many factories were made.
*/
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "flowrun.h"

#ifndef WPN_VARIANT
#define WPN_VARIANT 0
#endif

namespace {

std::atomic<int> g_factories{0};

class TestNode final : public WPNode {
 public:
  bool init(WPExecNode*) override { return true; }
  int reinit() override { return 1; }
  bool isReusable() override { return false; }
  void release() override { delete this; }
  void run() override {}
  WECursor* getStatus(bool) override { return nullptr; }
  void cancel() override {}
  void setObject(const char*, void*) override {}

 private:
  ~TestNode() = default;
};

WPNode* make_node() { return new TestNode(); }

/* ---- discovery ------------------------------------------------------------------
** The discovery object answers a fixed table for each discovery id. The
** default values of the node under discovery (read through the job and
** node id it is handed) select the failure paths, each naming the ids it
** applies to as a comma-separated list:
**   DISC_ANSWER2   initDiscovery answers 2      DISC_INITFAIL  it answers 0
**   DISC_FAIL      executeDiscovery fails with "test discovery failed"
**   DISC_FEWCOLS   the cursor has one column less than the table
**   DISC_NOROWS    columns, no rows             DISC_WIDE      two more columns
**   DISC_BADSLOT   (any value) the slot text of the second slot is "one"
**   DISC_REUSABLE  (any value) the object may be reused
**   DISC_ROWS      extra "__INPUTS" rows        DISC_COLUMNS   "__INPUTS" columns
**   DISC_TEXT      the description of the first "__INPUTS" row
**   DISC_ECHO      (any value) "__EVENTS" lists the prepared inputs and JOBX
** The key "REQUIREMENTS" names getRequirements. wpntest_discovery_live and
** wpntest_discovery_made count the objects alive and made. */
std::atomic<int> g_discoveries{0};
std::atomic<int> g_discoveries_made{0};

bool listed(const VqbString& list, const char* id) {
  std::string text = "," + list.str() + ",";
  return text.find("," + std::string(id) + ",") != std::string::npos;
}

class TestDiscovery final : public WPDiscovery {
 public:
  TestDiscovery() {
    g_discoveries++;
    g_discoveries_made++;
  }
  void getLastError(VqbString& text) override { text = error_; }
  int initDiscovery(WPDiscoveryNode* node, const char* id, bool* reusable) override {
    node_ = node;
    id_ = id == nullptr ? "" : id;
    if (listed(option("DISC_INITFAIL"), id_.c_str())) {
      error_ = "test init refused";
      return 0;
    }
    if (listed(option("DISC_ANSWER2"), id_.c_str())) return 2;
    if (reusable != nullptr) *reusable = !option("DISC_REUSABLE").isEmpty();
    return 1;
  }
  void resetDiscovery() override { parameters_.clear(); }
  bool getRequirements(WPDiscoveryCursor* cursor) override {
    fill(cursor, "REQUIREMENTS", {"Name", "Scope", "Type", "Description"},
         {{"CUST", "INPUT", "TABLE", "Customer input"}});
    return true;
  }
  void setParameter(const char* name, const char* value) override {
    parameters_[name == nullptr ? "" : name] = value == nullptr ? "" : value;
  }
  bool executeDiscovery(WPDiscoveryCursor* cursor) override;
  void release() override { delete this; }
  void setObject(const char* name, void* pointer) override {
    std::string key = name == nullptr ? "" : name;
    if (key == "__WE_JOB__") job_ = static_cast<WEJob*>(pointer);
    if (key == "__WE_JOBNODE_ID__") nodeId_ = *static_cast<VqbString*>(pointer);
  }
  int getFlags() override { return node_ != nullptr && node_->getNodeType() == VqbString("TEST_DYNAMIC") ? 1 : 0; }

 private:
  ~TestDiscovery() { g_discoveries--; }
  /* The text of the node's default value of that name, or empty. */
  VqbString option(const char* name) {
    if (job_ == nullptr) return VqbString("");
    WECallCtx ctx;
    WEJobNode* node = job_->findNode(&ctx, nodeId_.c_str());
    WEJobNodeDefaultValue* value = node != nullptr ? node->findDefaultValue(&ctx, name) : nullptr;
    VqbString text("");
    if (value != nullptr) value->getValue(0, 0, text);
    return text;
  }
  /* Writes the columns and rows, shaped by the failure options. */
  void fill(WPDiscoveryCursor* cursor, std::vector<const char*> columns, std::vector<std::vector<std::string>> rows) {
    fill(cursor, id_.c_str(), std::move(columns), std::move(rows));
  }
  /* key: the id the options name ("REQUIREMENTS" for getRequirements). */
  void fill(WPDiscoveryCursor* cursor, const char* key, std::vector<const char*> columns,
            std::vector<std::vector<std::string>> rows) {
    if (listed(option("DISC_FEWCOLS"), key)) columns.pop_back();
    if (listed(option("DISC_WIDE"), key)) {
      columns.push_back("Extra 1");
      columns.push_back("Extra 2");
      for (auto& row : rows) row.insert(row.end(), {"x1", "x2"});
    }
    if (listed(option("DISC_NOROWS"), key)) rows.clear();
    for (const char* column : columns) cursor->addColumn(VqbString(column));
    for (const auto& row : rows) {
      int at = cursor->addRow();
      for (size_t c = 0; c < row.size() && c < columns.size(); c++) cursor->setValue((int)c, at, VqbString(row[c].c_str()));
    }
  }

  VqbString error_ = "";
  std::string id_;
  WPDiscoveryNode* node_ = nullptr;
  WEJob* job_ = nullptr;
  VqbString nodeId_ = "";
  std::map<std::string, std::string> parameters_;
};

bool TestDiscovery::executeDiscovery(WPDiscoveryCursor* cursor) {
  if (listed(option("DISC_ANSWER2"), id_.c_str())) return true;
  if (listed(option("DISC_FAIL"), id_.c_str())) {
    error_ = "test discovery failed";
    return false;
  }
  const std::vector<const char*> io = {"Name", "Type", "Description", "Needs Encoding"};
  if (id_ == "__EVENTS" && !option("DISC_ECHO").isEmpty()) {
    /* the inputs as the node prepared them, and one job input */
    std::vector<std::vector<std::string>> rows;
    WECursor* inputs = node_->getInputsCursor();
    while (inputs->next() == 1) {
      VqbString name, value, type;
      inputs->getValue(name, 0);
      inputs->getValue(value, 1);
      inputs->getValue(type, 2);
      rows.push_back({name.str() + "=" + value.str() + ":" + type.str()});
    }
    inputs->release();
    rows.push_back({"JOB:JOBX=" + node_->getJobInput("JOBX").str()});
    fill(cursor, {"Event"}, rows);
  } else if (id_ == "__EVENTS") {
    fill(cursor, {"Event"}, {{"TEST_STARTED"}, {"TEST_ENDED"}});
  } else if (id_ == "__INPUTS") {
    VqbString text = option("DISC_TEXT");
    std::vector<std::vector<std::string>> rows = {{"CUST", "TABLE", text.isEmpty() ? "Customer table" : text.str(), "FALSE"},
                                                  {"LIMIT", "STRING", "Row limit", "FALSE"}};
    int extra = option("DISC_ROWS").asInt();
    for (int i = 0; i < extra; i++) rows.push_back({"IN_" + std::to_string(i), "STRING", "More", "FALSE"});
    VqbString wanted = option("DISC_COLUMNS");
    if (wanted.isEmpty()) {
      fill(cursor, io, rows);
    } else {
      int n = wanted.asInt();
      std::vector<std::string> names;
      for (int c = 0; c < n; c++) names.push_back("C" + std::to_string(c));
      std::vector<const char*> columns;
      for (const std::string& name : names) columns.push_back(name.c_str());
      for (auto& row : rows) row.resize((size_t)n, "v");
      fill(cursor, columns, rows);
    }
  } else if (id_ == "__INPUTS_TABLE" || id_ == "__OUTPUTS_TABLE") {
    std::string table = parameters_["TABLE"];
    fill(cursor, {"Column"}, {{table + "_ID"}, {table + "_NAME"}});
  } else if (id_ == "__OUTPUTS") {
    fill(cursor, io, {{"RESULT", "STRING", "Result text", "FALSE"}});
  } else if (id_ == "__OUTPUT_SLOTS") {
    bool bad = !option("DISC_BADSLOT").isEmpty();
    fill(cursor, {"Slot", "Label"}, {{" 0 ", "Success"}, {bad ? "one" : "1", "Failure"}, {"", "None"}});
  } else if (id_ == "EXPCLASSES") {
    fill(cursor, {"Name", "Description"}, {{"MathFns", "Math functions"}, {"TextFns", "Text functions"}});
  } else if (id_ == "EXPFUNCS") {
    std::string owner = parameters_["CLASSNAME"];
    const char* name = owner == "MathFns" ? "ADD" : owner == "TextFns" ? "UPPER" : "ANY";
    fill(cursor, {"Name", "Description", "Return", "Parameters", "Min", "Max"},
         {{name, owner + " function", "STRING", "a,b", "1", "2"}});
  } else if (id_ == "__LINEAGE") {
    fill(cursor, {"Lineage type", "Param 1", "Param 2", "Param 3", "Param 4", "Param 5"},
         {{"FILE", "/data/in.csv", "", "", "", ""},
          {"PROFILE", "a", "b", "c", "", ""},
          {"RULE", "a", "b", "c", "d", ""},
          {"TABLE", "a", "b", "c", "d", "e"},
          {"DATA", "a", "b", "", "", ""},
          {"MONITOR", "a", "b", "c", "d", ""},
          {"SOURCE", "/data/src.txt", "", "", "", ""},
          {"ZMSJOB", "a", "b", "c", "d", "e"},
          {"ORVANEFILE", "a", "b", "c", "d", "e"},
          {"", "skipped", "", "", "", ""},
          {"NOHANDLER", "x", "", "", "", ""}});
  }
  return true;
}

WPDiscovery* make_discovery() { return new TestDiscovery(); }

struct TypeRow {
  const char* id;
  int flags;
};
#if WPN_VARIANT == 6
const TypeRow k_types[] = {{"JOB", 9}};
#elif WPN_VARIANT == 5
const TypeRow k_types[] = {{"TEST_NOCREATOR", 1}, {"TEST_HASCREATOR", 1}};
#else
const TypeRow k_types[] = {
    {"TEST_INPROC", 1}, {"TEST_OPTION", 2}, {"TEST_DEFAULT", 4}, {"TEST_REMOTE", 0}, {"TEST_DYNAMIC", 9}};
#endif
const int k_count = WPN_VARIANT == 4 ? 0 : (int)(sizeof k_types / sizeof k_types[0]);

class TestFactory final : public WPNodeFactory {
 public:
  int getInterfaceVersion() override { return WPN_VARIANT == 1 ? 2 : 1; }
  int getNodeCount() override { return k_count; }
  WPNodeExecCreator getExecCreator(int i) override {
    if (WPN_VARIANT == 5 && i == 0) return nullptr;
    return i >= 0 && i < k_count ? make_node : nullptr;
  }
  WPNodeDiscoveryCreator getDiscoveryCreator(int i) override {
    if (WPN_VARIANT == 5 && i == 0) return nullptr;
    return i >= 0 && i < k_count ? make_discovery : nullptr;
  }
  VqbString getNodeTypeId(int i) override { return VqbString(i >= 0 && i < k_count ? k_types[i].id : ""); }
  VqbString getNodeDescription(int i) override {
    VqbString text;
    return text.format("Test node %d", i);
  }
  int getNodeFlags(int i) override { return i >= 0 && i < k_count ? k_types[i].flags : 0; }
  bool getNodeProperty(int i, int j, VqbString& name, int& value) override {
    if (i < 0 || i >= k_count || j < 0 || j > 1) return false;
    name = j == 0 ? "CONNECTS" : "OUTPUTS";
    value = i * 10 + j;
    return true;
  }
  void release() override { delete this; }

 private:
  ~TestFactory() = default;
};

}  // namespace

#if WPN_VARIANT == 7
extern "C" void wpn_symbol_nobody_defines();
#endif

extern "C" __attribute__((visibility("default"))) int wpntest_factory_count() { return g_factories.load(); }
extern "C" __attribute__((visibility("default"))) int wpntest_discovery_live() { return g_discoveries.load(); }
extern "C" __attribute__((visibility("default"))) int wpntest_discovery_made() { return g_discoveries_made.load(); }

#if WPN_VARIANT != 3
extern "C" __attribute__((visibility("default"))) WPNodeFactory* node_create_factory11() {
#if WPN_VARIANT == 7
  wpn_symbol_nobody_defines();
#endif
  if (WPN_VARIANT == 2) return nullptr;
  g_factories++;
  return new TestFactory();
}
#endif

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
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "flowrun.h"
#include "worktable.h"

#ifndef WPN_VARIANT
#define WPN_VARIANT 0
#endif

namespace {

std::atomic<int> g_factories{0};

/* ---- the node object of the test types: a run steered by its inputs ----
**   SLEEP_MS       a pause in run, in milliseconds
**   WAIT_CANCEL    "1": run until cancel (at most 30 s)
**   RESULT         "ok" (the default) or "fail", with ERROR_TEXT as the error
**   SLOT           the completion slot (default 0); "1,2" completes twice,
**                  the last call counting
**   NO_COMPLETION  "1": run returns without setCompletion
**   SET            variables "name=value;..."; PUBLIC and METRIC list the
**                  public and the metric ones ("a,b"; "*" for all)
**   COUNT_VARS     that many more variables V0, V1, ... (public)
**   NULL_NAME      "1": one setVariable with a null name
**   STATUS         status values "key=value;..."; COUNT_STATUS that many more
**   PLUGIN_STATUS  rows "key=value;..." that getStatus answers until cleared
**   CHECKPOINT     "1": calls checkPoint; a refused one fails the run
**   RAISE          an event name, with EVENT_DATA "key=value;..."; RAISE_COUNT
**                  raises it that many times (default 1)
**   REINIT         the answer of reinit: 0 (the default), 1 or -1
**   REUSABLE       "0": isReusable answers false (true otherwise)
**   RUN_LOG        a file to which each run appends "<node id> <instance>
**                  <run count>", the instance from INSTANCE (default 0) and
**                  the count of runs of this object
**   THROW          "init", "reinit", "run", "cancel" or "getStatus": that
**                  operation throws a std::runtime_error
**   OBJECTS        "1": run sets the variable OBJECTS to the names setObject
**                  received, in order ("a,b,...")
**   WRITE_TABLE    "c1,c2;a,b;c,d": a new work table of the exec node's
**                  manager, the first item its columns and each further one
**                  a row; the public table variable TABLE names it
**   READ_TABLE     a work table read through the exec node: the variable
**                  READ holds its cells, "|" between cells and ";" after the
**                  column names and after each row
*/

/* The pairs of a "name=value;..." text, in order. */
std::vector<std::pair<std::string, std::string>> pairs_of(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    size_t eq = item.find('=');
    if (!item.empty()) out.emplace_back(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
    at = end + 1;
  }
  return out;
}

/* A number as text (std::to_string would bring a unique symbol, which
** keeps the library from being unloaded). */
std::string text_of(long value) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%ld", value);
  return buffer;
}

/* Whether name is in a "a,b" list ("*" holds every name). */
bool listed(const std::string& list, const std::string& name) {
  if (list == "*") return true;
  std::string padded = "," + list + ",";
  return padded.find("," + name + ",") != std::string::npos;
}

/* The two-column cursor that getStatus answers. */
class StatusRows final : public WECursor {
 public:
  explicit StatusRows(std::vector<std::pair<std::string, std::string>> rows) : rows_(std::move(rows)) {}
  void getLastError(VqbString& text) override { text = ""; }
  void release() override { delete this; }
  int next() override { return ++at_ < (long)rows_.size() ? 1 : 0; }
  int getColumnCount() override { return 2; }
  void getColumnName(VqbString& text, int index) override { text = index == 0 ? "key" : "value"; }
  void getValue(VqbString& text, int column) override {
    if (at_ < 0 || at_ >= (long)rows_.size()) return text.setNull();
    text = column == 0 ? rows_[(size_t)at_].first : rows_[(size_t)at_].second;
  }
  bool getRowCount(int& count) override { return count = (int)rows_.size(), true; }
  bool reserved7() override { return true; }
  bool reset() override { return at_ = -1, true; }

 private:
  ~StatusRows() = default;
  std::vector<std::pair<std::string, std::string>> rows_;
  long at_ = -1;
};

class TestNode final : public WPNode {
 public:
  bool init(WPExecNode* node) override {
    node_ = node;
    throwIn("init");
    statusRows_ = pairs_of(input("PLUGIN_STATUS"));
    return true;
  }
  int reinit() override {
    throwIn("reinit");
    std::string answer = input("REINIT");
    return answer.empty() ? 0 : atoi(answer.c_str());
  }
  bool isReusable() override { return input("REUSABLE") != "0"; }
  void release() override { delete this; }
  void run() override {
    runs_++;
    throwIn("run");
    std::string log = input("RUN_LOG");
    if (!log.empty()) {
      std::string instance = input("INSTANCE");
      std::ofstream(log, std::ios::app) << node_->getNodeId().str() << " " << (instance.empty() ? "0" : instance)
                                        << " " << runs_ << "\n";
    }
    if (int pause = atoi(input("SLEEP_MS").c_str()); pause > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    if (input("WAIT_CANCEL") == "1") {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!cancelled_ && !node_->isCancelled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string publics = input("PUBLIC"), metrics = input("METRIC");
    for (const auto& [name, value] : pairs_of(input("SET")))
      node_->setVariable(name.c_str(), value.c_str(), 0, listed(publics, name), listed(metrics, name));
    for (int i = 0, n = atoi(input("COUNT_VARS").c_str()); i < n; i++)
      node_->setVariable(("V" + text_of(i)).c_str(), text_of(i).c_str(), 0, true, false);
    if (input("NULL_NAME") == "1") node_->setVariable(nullptr, "nameless", 0, true, false);
    if (input("OBJECTS") == "1") node_->setVariable("OBJECTS", objects_.c_str(), 0, true, false);
    if (std::string spec = input("WRITE_TABLE"); !spec.empty()) writeTable(spec);
    if (std::string uri = input("READ_TABLE"); !uri.empty()) readTable(uri);
    for (const auto& [key, value] : pairs_of(input("STATUS"))) node_->setStatusValue(key.c_str(), value.c_str());
    for (int i = 0, n = atoi(input("COUNT_STATUS").c_str()); i < n; i++)
      node_->setStatusValue(("S" + text_of(i)).c_str(), text_of(i).c_str());
    bool ok = input("RESULT") != "fail";
    if (input("CHECKPOINT") == "1" && !node_->checkPoint()) {
      ok = false;
      node_->setError("the checkpoint was refused");
    }
    std::string raiseCount = input("RAISE_COUNT");
    for (int i = 0, n = raiseCount.empty() ? 1 : atoi(raiseCount.c_str()); i < n && !input("RAISE").empty(); i++) {
      WEEventMake* event = node_->raiseEvent(input("RAISE").c_str());
      for (const auto& [key, value] : pairs_of(input("EVENT_DATA"))) event->setValue(key.c_str(), value.c_str());
      event->raise();
    }
    if (!ok && input("ERROR_TEXT") != "") node_->setError(input("ERROR_TEXT").c_str());
    if (input("NO_COMPLETION") == "1") return;
    std::string slots = input("SLOT");
    if (slots.empty()) slots = "0";
    for (size_t at = 0; at <= slots.size();) {
      size_t end = slots.find(',', at);
      if (end == std::string::npos) end = slots.size();
      node_->setCompletion(ok, atoi(slots.substr(at, end - at).c_str()));
      at = end + 1;
    }
  }
  WECursor* getStatus(bool clear) override {
    throwIn("getStatus");
    if (statusRows_.empty()) return nullptr;
    auto* rows = new StatusRows(statusRows_);
    if (clear) statusRows_.clear();
    return rows;
  }
  void cancel() override {
    cancelled_ = true;
    throwIn("cancel");
  }
  void setObject(const char* name, void*) override {
    objects_ += (objects_.empty() ? "" : ",") + std::string(name == nullptr ? "" : name);
  }

 private:
  ~TestNode() = default;
  std::string input(const char* name) {
    unsigned type = 0;
    return node_ != nullptr ? node_->getInput(name, &type).str() : std::string();
  }
  /* The items of a "a,b" text. */
  static std::vector<std::string> items(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= text.size();) {
      size_t end = text.find(',', at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  void writeTable(const std::string& spec) {
    std::vector<std::vector<std::string>> rows;
    for (size_t at = 0; at < spec.size();) {
      size_t end = spec.find(';', at);
      if (end == std::string::npos) end = spec.size();
      rows.push_back(items(spec.substr(at, end - at)));
      at = end + 1;
    }
    VqWorkTableManager* manager = node_->getWorkTableManager();
    VqbString error;
    VqWorkTable* table = manager != nullptr ? manager->createTable((int)rows[0].size(), &error) : nullptr;
    if (table == nullptr) return node_->setError(("no work table: " + error.str()).c_str());
    bool ok = true;
    for (size_t c = 0; c < rows[0].size(); c++) ok = ok && table->setColumn((int)c, rows[0][c].c_str(), VQWT_TYPE_TEXT);
    for (size_t r = 1; ok && r < rows.size(); r++) {
      std::vector<VqbDatavar> cells(rows[0].size());
      for (size_t c = 0; c < cells.size() && c < rows[r].size(); c++) cells[c].assign(rows[r][c].c_str());
      ok = table->appendRow(cells.data());
    }
    ok = ok && table->finish();
    if (ok) node_->setVariable("TABLE", ("vqwt:" + table->name().str()).c_str(), 1, true, false);
    else node_->setError(table->lastError().c_str());
    table->release();
  }
  void readTable(const std::string& uri) {
    WECursor* rows = node_->openWorkTableCursor(uri.c_str(), 0);
    if (rows == nullptr) return node_->setError(("cannot read " + uri).c_str());
    std::string text;
    for (int c = 0; c < rows->getColumnCount(); c++) {
      VqbString name;
      rows->getColumnName(name, c);
      text += (c ? "|" : "") + name.str();
    }
    text += ";";
    while (rows->next() == 1) {
      for (int c = 0; c < rows->getColumnCount(); c++) {
        VqbString value;
        rows->getValue(value, c);
        text += (c ? "|" : "") + value.str();
      }
      text += ";";
    }
    rows->release();
    node_->setVariable("READ", text.c_str(), 0, true, false);
  }
  void throwIn(const char* operation) {
    if (input("THROW") == operation) throw std::runtime_error(std::string("test plug-in failed in ") + operation);
  }

  WPExecNode* node_ = nullptr;
  int runs_ = 0;
  std::atomic<bool> cancelled_{false};
  std::string objects_;
  std::vector<std::pair<std::string, std::string>> statusRows_;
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
    if (listed(option("DISC_INITFAIL").str(), id_.c_str())) {
      error_ = "test init refused";
      return 0;
    }
    if (listed(option("DISC_ANSWER2").str(), id_.c_str())) return 2;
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
    if (listed(option("DISC_FEWCOLS").str(), key)) columns.pop_back();
    if (listed(option("DISC_WIDE").str(), key)) {
      columns.push_back("Extra 1");
      columns.push_back("Extra 2");
      for (auto& row : rows) row.insert(row.end(), {"x1", "x2"});
    }
    if (listed(option("DISC_NOROWS").str(), key)) rows.clear();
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
  if (listed(option("DISC_ANSWER2").str(), id_.c_str())) return true;
  if (listed(option("DISC_FAIL").str(), id_.c_str())) {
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
    for (int i = 0; i < extra; i++) rows.push_back({"IN_" + text_of(i), "STRING", "More", "FALSE"});
    VqbString wanted = option("DISC_COLUMNS");
    if (wanted.isEmpty()) {
      fill(cursor, io, rows);
    } else {
      int n = wanted.asInt();
      std::vector<std::string> names;
      for (int c = 0; c < n; c++) names.push_back("C" + text_of(c));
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

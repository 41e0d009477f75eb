/*
** The node plug-in of the workflow tests, and, built with WPN_VARIANT set,
** the one-purpose libraries of the plug-in scan tests:
**   1 the factory reports version 2        2 the factory function returns null
**   3 no node_create_factory11             4 no node types
**   5 a type with neither creator          6 the type "JOB"
**   7 an undefined symbol resolved at load
** Without WPN_VARIANT it reports TEST_INPROC (flags 1), TEST_OPTION (2),
** TEST_DEFAULT (4), TEST_REMOTE (0) and TEST_DYNAMIC (9), each with two
** properties. wpntest_factory_count tells how many factories were made.
*/
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "flowrun.h"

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
**   RAISE          an event name, with EVENT_DATA "key=value;..."
**   REINIT         the answer of reinit: 0 (the default), 1 or -1
**   REUSABLE       "0": isReusable answers false (true otherwise)
**   RUN_LOG        a file to which each run appends "<node id> <instance>
**                  <run count>", the instance from INSTANCE (default 0) and
**                  the count of runs of this object
**   THROW          "init", "reinit", "run", "cancel" or "getStatus": that
**                  operation throws a std::runtime_error
**   OBJECTS        "1": run sets the variable OBJECTS to the names setObject
**                  received, in order ("a,b,...")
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
    for (const auto& [key, value] : pairs_of(input("STATUS"))) node_->setStatusValue(key.c_str(), value.c_str());
    for (int i = 0, n = atoi(input("COUNT_STATUS").c_str()); i < n; i++)
      node_->setStatusValue(("S" + text_of(i)).c_str(), text_of(i).c_str());
    bool ok = input("RESULT") != "fail";
    if (input("CHECKPOINT") == "1" && !node_->checkPoint()) {
      ok = false;
      node_->setError("the checkpoint was refused");
    }
    if (std::string name = input("RAISE"); !name.empty()) {
      WEEventMake* event = node_->raiseEvent(name.c_str());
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
/* Discovery objects come with the discovery of nodes. */
WPDiscovery* make_discovery() { return nullptr; }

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

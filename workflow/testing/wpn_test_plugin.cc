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
#include <atomic>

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

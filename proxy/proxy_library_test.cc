/* What libtmproxy98.so shows a host: its dynamic symbols are exactly the
** six services, the four refused life-cycle calls and one forwarder for
** each engine export other than the seven the proxy calls itself, checked
** against the engine library's own dynamic symbols, the declarations of
** tamsel.h and the names of forwarders.list (an engine export the list
** does not name is shown as an addition, in a spare entry); and it does
** not link the engine. */
#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy_context.h"
#include "proxy_test_util.h"

namespace {

/* The defined dynamic symbols of a shared library. */
std::set<std::string> dynamic_symbols(const std::string& library) {
  bool ok = false;
  std::istringstream lines(command_output("nm -D --defined-only '" + library + "'", &ok));
  EXPECT_TRUE(ok) << library;
  std::set<std::string> names;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (!(fields >> address >> kind >> name)) continue;
    names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

/* The functions tamsel.h declares as exports, read from its expansion
** with VQ_BUILDING_ENGINE, where each reads
** __attribute__((visibility("default"))) <result> vq_<name>(... */
std::set<std::string> header_declarations() {
  bool ok = false;
  std::string text = command_output(std::string("'") + VQ_C_COMPILER + "' -E -P -x c -DVQ_BUILDING_ENGINE '" +
                             VQ_ENGINE_HEADER + "'",
                         &ok);
  EXPECT_TRUE(ok);
  std::set<std::string> names;
  const std::string marker = "visibility(\"default\")))";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    size_t open = text.find('(', at + marker.size());
    size_t start = text.rfind(' ', open);
    std::string name = text.substr(start + 1, open - start - 1);
    while (!name.empty() && name[0] == '*') name.erase(0, 1);
    names.insert(name);
  }
  return names;
}

const std::set<std::string> kOwnCalls = {"vq_init",        "vq_init2",      "vq_init_edit_mode",
                                         "vq_clone",       "vq_close",      "vq_version_get",
                                         "vq_error_is_critical"};

TEST(ProxyLibrary, ExportsTheServicesTheRefusedCallsAndOneForwarderPerEngineExport) {
  const std::set<std::string> engine = dynamic_symbols(VQ_TAMSEL_LIBRARY);
  const std::set<std::string> declared = header_declarations();
  EXPECT_EQ(engine, declared) << "the engine library and its header disagree";
  for (const std::string& own : kOwnCalls) EXPECT_TRUE(engine.count(own)) << own;

  std::set<std::string> expected = {"vq_proxy_init",        "vq_proxy_init_edit",
                                    "vq_proxy_clone",       "vq_proxy_close",
                                    "vq_proxy_version_get", "vq_proxy_error_is_critical",
                                    "vq_init",              "vq_init2",
                                    "vq_clone",             "vq_close"};
  for (const std::string& name : declared) {
    if (!kOwnCalls.count(name)) expected.insert("proxy__" + name);
  }
  const std::set<std::string> proxy = dynamic_symbols(VQ_PROXY_LIBRARY);
  for (const std::string& name : expected) EXPECT_TRUE(proxy.count(name)) << "missing: " << name;
  for (const std::string& name : proxy) EXPECT_TRUE(expected.count(name)) << "exported: " << name;
  for (const char* name : {"vq_init_edit_mode", "vq_version_get", "vq_error_is_critical"}) {
    EXPECT_FALSE(proxy.count(name)) << name;
  }
  for (const std::string& own : kOwnCalls) EXPECT_FALSE(proxy.count("proxy__" + own)) << own;
}

TEST(ProxyLibrary, ForwardsExactlyTheListedFunctionsAndShowsAdditions) {
  const std::set<std::string> engine = dynamic_symbols(VQ_TAMSEL_LIBRARY);
  const std::vector<std::string> names = forwarders_list_names(VQ_FORWARDERS_LIST, false);
  const std::set<std::string> listed(names.begin(), names.end());
  ASSERT_FALSE(listed.empty()) << VQ_FORWARDERS_LIST;
  std::set<std::string> forwarded;
  for (const std::string& name : dynamic_symbols(VQ_PROXY_LIBRARY)) {
    if (name.rfind("proxy__", 0) == 0) forwarded.insert(name.substr(7));
  }
  /* every listed name is an engine export and forwarded (the build stops
  ** before a listed name the engine lacks could get here) */
  for (const std::string& name : listed) {
    EXPECT_TRUE(engine.count(name)) << "listed, not exported by the engine: " << name;
    EXPECT_TRUE(forwarded.count(name)) << "listed, not forwarded: " << name;
    EXPECT_FALSE(kOwnCalls.count(name)) << name;
  }
  /* a forwarder the list does not name is an engine export of late, in a
  ** spare entry of its own, in the engine's order */
  std::vector<int> spare_entries;
  for (const std::string& name : forwarded) {
    if (listed.count(name)) continue;
    std::cout << "addition (in no list): " << name << " in entry "
              << proxy_cache_index_of(name.c_str()) << "\n";
    EXPECT_TRUE(engine.count(name)) << name;
    spare_entries.push_back(proxy_cache_index_of(name.c_str()));
  }
  std::sort(spare_entries.begin(), spare_entries.end());
  for (size_t i = 0; i < spare_entries.size(); i++) {
    EXPECT_EQ(spare_entries[i], 1290 + static_cast<int>(i));
  }
  /* and the forwarders are the engine's exports without the seven */
  std::set<std::string> expected;
  for (const std::string& name : engine) {
    if (!kOwnCalls.count(name)) expected.insert(name);
  }
  EXPECT_EQ(forwarded, expected);
}

TEST(ProxyLibrary, DoesNotLinkTheEngine) {
  bool ok = false;
  std::string dynamic = command_output("readelf -d '" VQ_PROXY_LIBRARY "'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(dynamic.find("NEEDED"), std::string::npos);
  EXPECT_EQ(dynamic.find("libtamsl"), std::string::npos) << dynamic;
}

}  // namespace

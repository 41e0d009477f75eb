/*
** What the step tests share: the plug-ins opened through the real host,
** parent tables written as CSV text, list parameters written as rows of
** texts, and the catalogue text a failure must show. The tests reach the
** plug-ins only through the declarations of platform/stepengine.h, as an
** outside host does.
*/
#ifndef STEPPLUGINS_TESTING_STEP_TESTING_H
#define STEPPLUGINS_TESTING_STEP_TESTING_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseclass.h"
#include "stepengine.h"
#include "tempdir_testing.h"

namespace steptest {

/* The plug-in at path, opened through its entry export (a test failure
** when it does not open). */
inline std::unique_ptr<StepPluginLibrary> open_plugin(const char* path) {
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(path, &error));
  EXPECT_TRUE(lib) << error;
  return lib;
}

/* A parent table from CSV text with a typed header. */
inline StepTable csv(const std::string& text) {
  StepTable table;
  std::string error;
  EXPECT_TRUE(stepReadCsv(text.data(), text.size(), &table, &error)) << error;
  return table;
}

/* A text value; "<null>" gives null. */
inline VqbDatavar text(const char* t) {
  VqbDatavar v;
  if (std::string(t) != "<null>") v.assign(t);
  return v;
}

/* List rows from rows of texts. */
inline std::vector<std::vector<VqbDatavar>> rows(const std::vector<std::vector<const char*>>& texts) {
  std::vector<std::vector<VqbDatavar>> out;
  for (const auto& r : texts) {
    std::vector<VqbDatavar> row;
    for (const char* t : r) row.push_back(text(t));
    out.push_back(row);
  }
  return out;
}

/* The text of a value as the tests compare it: "<null>" for null. */
inline std::string shown(const VqbDatavar& v) { return v.isNull() ? "<null>" : stepValueText(v); }

/* The catalogue's message number of component with the arguments. */
template <class... A>
std::string catalogue(const char* component, int number, const A&... args) {
  return vqb_get_message(component, number, "test", 0, args...).str();
}

/* The output rows of a host, each as its values' texts. */
inline std::vector<std::vector<std::string>> output(const StepHost& host) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : host.rows()) {
    std::vector<std::string> row;
    for (const auto& v : r) row.push_back(shown(v));
    out.push_back(row);
  }
  return out;
}

/* The dynamic symbols a shared library defines (nm -D). */
inline std::set<std::string> exported_names(const char* path) {
  std::set<std::string> names;
  std::string command = std::string("nm -D --defined-only '") + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name) names.insert(name.substr(0, name.find('@')));
  }
  EXPECT_EQ(pclose(pipe), 0);
  return names;
}

/* A temporary folder of the test, removed with everything in it. */
class TempDir : public vqtest::TempDir {
 public:
  explicit TempDir(const char* prefix = "steptest") : vqtest::TempDir(prefix) {}
  /* The plain files in it. */
  size_t files() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

}  // namespace steptest

#endif /* STEPPLUGINS_TESTING_STEP_TESTING_H */

// The registry over real dtm_ libraries copied into a fresh plug-in
// directory: the directory failures, the files it passes over or refuses,
// the factory checks, the ties between external and built-in codes and the
// ownership check of the directory and its files.
#include "event_plugin_register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "event_plugin_builtins.h"
#include "tempdir_testing.h"

namespace fs = std::filesystem;

namespace {

using Messages = std::vector<std::pair<bool, std::string>>;  // (warning, text)

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
  }
  void TearDown() override { reg_.unloadAll(); }
  // Copies the test library of variant into the plug-in directory as name.
  std::string add(const std::string& variant, const std::string& name) {
    std::string to = dir_ + "/" + name;
    fs::copy_file(std::string(VQ_DTM_TEST_DIR) + "/libdtm_" + variant + ".so", to,
                  fs::copy_options::overwrite_existing);
    chmod(to.c_str(), 0755);
    return to;
  }
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name) << content;
  }
  bool load(VqbString* error = nullptr) {
    VqbString text;
    bool ok = reg_.loadDirectory(dir_.c_str(), text);
    if (error != nullptr) *error = text;
    return ok;
  }
  Messages messages() const {
    Messages out;
    for (int i = 0; i < reg_.getMessageCount(); i++) {
      bool warning = false;
      std::string text = reg_.getMessage(i, warning).str();
      out.push_back({warning, text});
    }
    return out;
  }
  bool saysWarning(const std::string& part) const {
    for (const auto& m : messages())
      if (m.first && m.second.find(part) != std::string::npos) return true;
    return false;
  }
  bool has(const char* code) const { return reg_.findPlugin(code) != nullptr; }

  vqtest::TempDir tmp_{"vq_dtm"};
  std::string dir_;
  EventPluginRegister reg_;
};

TEST_F(Registry, EmptyDirectoryGivesTheBuiltInsInOrder) {
  ASSERT_TRUE(load());
  EXPECT_TRUE(messages().empty());
  registerBuiltinEventPlugins(reg_);
  EXPECT_TRUE(messages().empty());
  const char* order[] = {"EMAIL",   "TABLEWRITE", "LOGREPOS", "TOLVSVC", "TOLVJOB",   "EXEC",
                         "LOGFILE", "TOLVCONF",   "TOLVERN",  "PROFILE", "RAISEEVENT"};
  int count = 0;
  const EventPluginBuiltin* table = eventPluginBuiltins(&count);
  ASSERT_EQ(count, 11);
  for (int i = 0; i < count; i++) {
    EXPECT_STREQ(table[i].code, order[i]);
    const EventPluginRegister::Entry* e = reg_.findPlugin(order[i]);
    ASSERT_NE(e, nullptr) << order[i];
    DmonEventPlugin* made = e->create();
    EXPECT_NE(made, nullptr) << order[i] << ": every built-in code makes its action";
    if (made != nullptr) made->release();
  }
  EXPECT_FALSE(has("email"));  // the lookup wants the code exactly
  EXPECT_FALSE(has(""));
}

TEST_F(Registry, DirectoryFailuresGiveTheirMessages) {
  VqbString error;
  std::string missing = dir_ + "/none";
  EXPECT_FALSE(reg_.loadDirectory(missing.c_str(), error));
  EXPECT_NE(error.str().find("Monitor Exec 468"), std::string::npos) << error.str();
  EXPECT_EQ(messages(), (Messages{{true, "Plugin directory not found"}}));
  EXPECT_FALSE(reg_.loadDirectory((missing + "/deeper").c_str(), error));
  EXPECT_NE(error.str().find("Monitor Exec 468"), std::string::npos);

  write("file", "x");
  EXPECT_FALSE(reg_.loadDirectory((dir_ + "/file").c_str(), error));
  EXPECT_NE(error.str().find("Monitor Exec 465"), std::string::npos) << error.str();
  EXPECT_EQ(messages(), (Messages{{true, "Plugin directory specified is not a directory"}}));
  EXPECT_FALSE(has("EMAIL"));

  if (geteuid() != 0) {  // root reads any directory
    fs::create_directory(dir_ + "/closed");
    chmod((dir_ + "/closed").c_str(), 0);
    EXPECT_FALSE(reg_.loadDirectory((dir_ + "/closed").c_str(), error));
    EXPECT_NE(error.str().find("Monitor Exec 466"), std::string::npos) << error.str();
    EXPECT_EQ(messages(), (Messages{{true, "Plugin directory access denied"}}));
    chmod((dir_ + "/closed").c_str(), 0700);
  }
}

TEST_F(Registry, FilesThatAreNoLibrariesWarnAndTheScanGoesOn) {
  write("dtm_junk.so", "not a library");
  write("libdtm_zero.so", "");
  add("actions", "dtm_actions.so");
  ASSERT_TRUE(load());
  EXPECT_TRUE(saysWarning("Plugin dtm_junk.so could not be loaded"));
  EXPECT_TRUE(saysWarning("Plugin libdtm_zero.so could not be loaded"));
  int loaderTexts = 0;
  for (const auto& m : messages())
    if (m.first && m.second.find("dtm_junk.so") != std::string::npos) loaderTexts++;
  EXPECT_EQ(loaderTexts, 2) << "the load warning and the loader's own text";
  EXPECT_TRUE(has("TESTOK"));
  EXPECT_TRUE(has("TESTFAIL"));
}

TEST_F(Registry, OnlyNamesThatBeginWithDtmAreLoaded) {
  for (const char* name : {"xdtm_a.so", "libx_dtm_a.so", "dtm_a.so.1", "dtm_a", "DTM_a.so"}) add("upper", name);
  ASSERT_TRUE(load());
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(has("EMAIL"));

  add("actions", "dtm_with blank.so");
  ASSERT_TRUE(load());
  EXPECT_EQ(messages(), (Messages{{false, "Register plugin dtm_with blank.so"}}));
  EXPECT_TRUE(has("TESTOK"));
}

TEST_F(Registry, AnUnresolvedSymbolIsRefusedAtTheScan) {
  add("unresolved", "libdtm_unresolved.so");
  ASSERT_TRUE(load());
  EXPECT_TRUE(saysWarning("Plugin libdtm_unresolved.so could not be loaded"));
  EXPECT_TRUE(saysWarning("dtm_test_nowhere"));
  EXPECT_FALSE(has("UNUSED"));
}

TEST_F(Registry, FactoriesThatCannotBeUsed) {
  struct {
    const char* variant;
    Messages expected;
  } cases[] = {
      {"noexport", {}},
      {"nullfactory", {{false, "Register plugin dtm_nullfactory.so"}, {true, "Factory function returned null"}}},
      {"version2", {{false, "Register plugin dtm_version2.so"}, {true, "Factory version not supported"}}},
      {"empty", {{false, "Register plugin dtm_empty.so"}, {true, "No steps found"}}},
      {"half", {{false, "Register plugin dtm_half.so"}, {true, "Event plugin NOCREATE has no create function"}}},
  };
  for (const auto& c : cases) {
    reg_.unloadAll();
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    chmod(dir_.c_str(), 0700);
    // A name of its own each: a library the loader keeps (one with unique
    // symbols is never unloaded) would answer a later load of the same path.
    add(c.variant, std::string("dtm_") + c.variant + ".so");
    ASSERT_TRUE(load()) << c.variant;
    EXPECT_EQ(messages(), c.expected) << c.variant;
    EXPECT_FALSE(has("UNUSED")) << c.variant;
  }
  EXPECT_TRUE(has("HALFOK"));
  EXPECT_FALSE(has("NOCREATE"));
}

TEST_F(Registry, AnExternalCodeTakesTheBuiltInInAnyCase) {
  add("upper", "dtm_upper.so");
  ASSERT_TRUE(load());
  registerBuiltinEventPlugins(reg_);
  EXPECT_TRUE(saysWarning("Event plugin EMAIL is already registered"));
  ASSERT_TRUE(has("EMAIL"));
  DmonEventPlugin* action = reg_.findPlugin("EMAIL")->create();
  ASSERT_NE(action, nullptr) << "the external library's action";
  action->release();

  reg_.unloadAll();
  fs::remove(dir_ + "/dtm_upper.so");
  add("mixed", "dtm_mixed.so");
  ASSERT_TRUE(load());
  registerBuiltinEventPlugins(reg_);
  EXPECT_TRUE(saysWarning("Event plugin EMAIL is already registered"));
  EXPECT_FALSE(has("EMAIL"));  // an event "EMAIL" then finds nothing
  EXPECT_TRUE(has("Email"));
  EXPECT_TRUE(has("TABLEWRITE"));
}

TEST_F(Registry, ActionsOfALibraryRunItsCode) {
  std::string path = add("actions", "dtm_actions.so");
  ASSERT_TRUE(load());
  np_dso* self = nullptr;  // the same library, to read its record of calls
  ASSERT_EQ(np_dso_load(path.c_str(), 0, &self), 0);
  void* sym = nullptr;
  ASSERT_EQ(np_dso_getsym(self, "dtm_test_calls", &sym), 0);
  auto calls = reinterpret_cast<const char* (*)()>(sym);

  DmonEventPlugin* ok = reg_.findPlugin("TESTOK")->create();
  DmonEventPlugin* fail = reg_.findPlugin("TESTFAIL")->create();
  VqbString code("TESTFAIL"), xml("<broken/>");
  ok->setOption(0, &code);
  EXPECT_TRUE(fail->init(nullptr, nullptr, 7, code, xml));
  EXPECT_TRUE(ok->run(nullptr));
  EXPECT_FALSE(fail->run(nullptr));
  EXPECT_EQ(fail->getLastError().str(), "<broken/>");
  EXPECT_TRUE(fail->end(nullptr));
  ok->release();
  fail->release();
  EXPECT_STREQ(calls(), "option 0 set\ninit 7 TESTFAIL <broken/>\nrun\nrun\nend\nrelease\nrelease\n");
  np_dso_unload(self);
}

TEST_F(Registry, LibrariesOthersCanChangeAreNotLoaded) {
  std::string lib = add("actions", "dtm_actions.so");
  chmod(lib.c_str(), 0775);
  ASSERT_TRUE(load());
  EXPECT_TRUE(saysWarning("Plugin dtm_actions.so not loaded: it or its directory can be changed by other users"));
  EXPECT_FALSE(has("TESTOK"));

  chmod(lib.c_str(), 0755);
  chmod(dir_.c_str(), 0777);
  ASSERT_TRUE(load());
  EXPECT_TRUE(saysWarning("can be changed by other users"));
  EXPECT_FALSE(has("TESTOK"));
  chmod(dir_.c_str(), 0700);

  if (geteuid() == 0) {  // a file of another user, even unchanged by others
    ASSERT_EQ(chown(lib.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(load());
    EXPECT_TRUE(saysWarning("Plugin dtm_actions.so not loaded"));
    EXPECT_FALSE(has("TESTOK"));
    ASSERT_EQ(chown(lib.c_str(), 0, 0), 0);
  }

  // A link is judged by its target.
  fs::create_directory(dir_ + "/open");
  std::string target = dir_ + "/open/libdtm_t.so";
  fs::rename(lib, target);
  fs::create_symlink(target, dir_ + "/dtm_link.so");
  chmod(target.c_str(), 0666);
  ASSERT_TRUE(load());
  EXPECT_TRUE(saysWarning("Plugin dtm_link.so not loaded"));
  chmod(target.c_str(), 0755);
  ASSERT_TRUE(load());
  EXPECT_TRUE(has("TESTOK"));
}

TEST_F(Registry, ManyFilesAndASecondScan) {
  for (int i = 0; i < 2000; i++) write("other_" + std::to_string(i) + ".txt", "");
  add("actions", "dtm_actions.so");
  ASSERT_TRUE(load());
  EXPECT_EQ(messages(), (Messages{{false, "Register plugin dtm_actions.so"}}));
  ASSERT_TRUE(load());  // every code is a duplicate now
  EXPECT_TRUE(saysWarning("Event plugin TESTOK is already registered"));
  EXPECT_TRUE(has("TESTOK"));
  bool warning = true;
  EXPECT_TRUE(reg_.getMessage(99, warning).isNull());
}

/* A factory of this process, shaped by the case at hand: its version, its
** count, and its codes (none: null texts). */
struct Shape {
  int version;
  int count;
  std::vector<std::string> codes;
};
Shape g_shape;
int g_factoriesReleased = 0;

DmonEventPlugin* makeNothing() { return nullptr; }

class ShapedFactory final : public DmonEventPluginFactory {
 public:
  int getVersion() override { return g_shape.version; }
  int getCount() override { return g_shape.count; }
  DmonEventPluginCreate getCreateFunction(int) override { return makeNothing; }
  VqbString getEventCode(int i) override {
    if (g_shape.codes.empty()) return VqbString();
    return VqbString(g_shape.codes[i % g_shape.codes.size()]);
  }
  void release() override {
    g_factoriesReleased++;
    delete this;
  }
};

DmonEventPluginFactory* makeShapedFactory() { return new ShapedFactory(); }

TEST_F(Registry, FactoriesOfAnyShape) {
  std::vector<std::string> many;
  for (int i = 0; i < 10000; i++) many.push_back("C" + std::to_string(i));
  const std::string longCode(10000, 'A'), longLower(10000, 'a');
  struct {
    const char* what;
    Shape shape;
    bool registered;
    Messages expected; /* after the notice "Register plugin shaped" */
    std::vector<std::string> found, missing; /* lookups are exact */
  } cases[] = {
      {"version 0", {0, 1, {"V0"}}, false, {{true, "Factory version not supported"}}, {}, {"V0"}},
      {"count -1", {1, -1, {"N"}}, false, {{true, "No steps found"}}, {}, {"N"}},
      {"10 000 entries", {1, 10000, many}, true, {}, {"C0", "C4711", "C9999"}, {"c0"}},
      {"duplicates in any case", {1, 3, {"Dup", "DUP", "dup"}}, true,
       {{true, "Event plugin DUP is already registered"}, {true, "Event plugin dup is already registered"}},
       {"Dup"}, {"DUP", "dup"}},
      {"codes of 10 000 characters", {1, 2, {longCode, longLower}}, true,
       {{true, "Event plugin " + longLower + " is already registered"}}, {longCode}, {longLower}},
      {"null codes", {1, 2, {}}, true, {{true, "Event plugin  is already registered"}}, {}, {"C0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reg_.unloadAll();
    g_shape = c.shape;
    g_factoriesReleased = 0;
    EXPECT_EQ(reg_.registerFactory("shaped", makeShapedFactory), c.registered);
    Messages expected = {{false, "Register plugin shaped"}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(g_factoriesReleased, 1);
    for (const std::string& code : c.found) EXPECT_TRUE(has(code.c_str())) << code.substr(0, 20);
    for (const std::string& code : c.missing) EXPECT_FALSE(has(code.c_str())) << code.substr(0, 20);
  }
}

}  // namespace

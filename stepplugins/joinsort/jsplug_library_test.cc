/*
** libjsplug99.so as an outside host sees it: its two exports and nothing
** else, the entry record, the factory's answers from the step table, the
** properties, the steps whose classes are not built yet, and the catalogue
** beside the library.
*/
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace {

// Checks the built shared library from outside, as a host that loads it would. One test compares
// the exported names as a set, and the next resolves both exports with dlsym and calls them
// directly. Two further tests go through steptest::open_plugin, one to question the factory row by
// row and one to create steps by their code names. The last test looks only at paths on disk. The
// tests share no state: where one needs the library loaded, it opens it itself, so they can run in
// any order.
TEST(JoinSortLibrary, ExportsTheEntryAndTheFactoryCreatorOnly) {
  EXPECT_EQ(steptest::exported_names(VQ_JSPLUG_LIBRARY),
            (std::set<std::string>{"dtstep_joinsort_entry", "step_create_factory11"}));
}

TEST(JoinSortLibrary, TheEntryFillsBothFieldsOnEveryCall) {
  void* dso = dlopen(VQ_JSPLUG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dso, nullptr) << dlerror();
  auto entry = (StepPluginEntryFunction)dlsym(dso, "dtstep_joinsort_entry");
  void* creator = dlsym(dso, "step_create_factory11");
  ASSERT_NE(entry, nullptr);
  for (int call = 0; call < 2; call++) {
    // Cleared before each call, so the second pass shows that the entry fills the record again and
    // does not rely on the first.
    StepPluginEntry record = {nullptr, nullptr};
    EXPECT_EQ(entry(&record), 0);
    EXPECT_STREQ(record.displayName, "Join/Sort");
    EXPECT_EQ((void*)record.createFactory, creator);
    /* each creator call makes a new factory, released inside the plug-in */
    StepPluginFactory* a = record.createFactory();
    StepPluginFactory* b = record.createFactory();
    EXPECT_NE(a, b);
    // Both factories must go before dlclose, since the code that release runs lies in the library.
    a->release();
    b->release();
  }
  dlclose(dso);
}

TEST(JoinSortLibrary, TheFactoryAnswersFromItsTable) {
  auto lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY);
  ASSERT_TRUE(lib);
  StepPluginFactory* f = lib->factory();
  EXPECT_STREQ(lib->displayName(), "Join/Sort");
  EXPECT_EQ(f->getInterfaceVersion(), 2);
  EXPECT_EQ(f->getStepCount(), 4);
  const char* names[][2] = {{"JOIN", "Join"}, {"UNION", "Union"}, {"SORT", "Sort"}, {"NKJOIN", "Join (non-key)"}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(f->getStepName(i).str(), names[i][0]);
    EXPECT_EQ(f->getStepDescription(i).str(), names[i][1]);
    EXPECT_NE(f->getStepCreator(i), nullptr) << i;
    VqbString value;
    int type = 0;
    EXPECT_TRUE(f->getStepProperty(i, 0, &value, &type));
    EXPECT_EQ(value.str(), "di_dataflow");
    EXPECT_EQ(type, 2);
    // Reset so that the 2 expected below must come from this second call.
    type = 0;
    EXPECT_TRUE(f->getStepProperty(i, 1, &value, &type));
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(type, 2);
    VqbString untouched("x");
    // Property 3 is refused, and the marks x and 9 show that a refusal leaves both outputs
    // untouched.
    type = 9;
    EXPECT_FALSE(f->getStepProperty(i, 3, &untouched, &type));
    EXPECT_EQ(untouched.str(), "x");
    EXPECT_EQ(type, 9);
  }
  // The valid rows are 0 to 3, so this takes one before the table, one right behind it and one far
  // out.
  for (int i : {-1, 4, 1000}) {
    EXPECT_TRUE(f->getStepName(i).isNull()) << i;
    EXPECT_TRUE(f->getStepDescription(i).isNull()) << i;
    EXPECT_EQ(f->getStepCreator(i), nullptr) << i;
    VqbString untouched("x");
    int type = 9;
    EXPECT_FALSE(f->getStepProperty(i, 0, &untouched, &type)) << i;
    EXPECT_EQ(type, 9);
  }
  // Together with the 3 tested above, these surround the two properties that answer, 0 and 1.
  for (int j : {-1, 2, 4}) {
    VqbString untouched("x");
    int type = 9;
    EXPECT_FALSE(f->getStepProperty(0, j, &untouched, &type)) << j;
    EXPECT_EQ(untouched.str(), "x");
  }
  EXPECT_FALSE(f->reservedFlag1());
  EXPECT_FALSE(f->reservedFlag2());
  EXPECT_EQ(f->reservedValue1(), 0);
  EXPECT_EQ(f->reservedValue2(), 0);
  EXPECT_TRUE(f->reservedText().isNull());
}

// Each step is declared to its own new StepHost, so the limits read back come from that step
// alone.
TEST(JoinSortLibrary, StepsDeclareTheirParentsAndChildren) {
  auto lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY);
  ASSERT_TRUE(lib);
  struct {
    const char* name;
    int parents, children;
  } cases[] = {{"JOIN", 2, 1}, {"UNION", 2, 1}, {"NKJOIN", 32, 1}, {"SORT", 1, 32}};
  for (const auto& c : cases) {
    std::string error;
    StepPluginStep* step = lib->createStep(c.name, &error);
    ASSERT_NE(step, nullptr) << error;
    StepHost host;
    ASSERT_TRUE(host.declare(step)) << c.name;
    EXPECT_EQ(host.maxParents(), c.parents) << c.name;
    EXPECT_EQ(host.maxChildren(), c.children) << c.name;
    EXPECT_EQ(step->reservedValue(), 0);
    step->reservedHook();
    host.releaseStep();
  }
  std::string error;
  EXPECT_EQ(lib->createStep("union", &error), nullptr) << "code names compare exactly";
}

TEST(JoinSortLibrary, TheCatalogueLiesBesideTheLibrary) {
  namespace fs = std::filesystem;
  fs::path beside = fs::path(VQ_JSPLUG_LIBRARY).parent_path() / "msgcat";
  EXPECT_EQ(fs::path(VQ_JSPLUG_LIBRARY).parent_path(), fs::path(VQ_STEPPLUGIN_DIR));
  EXPECT_TRUE(fs::exists(beside / "join_sort_plugin.en.msg"));
  EXPECT_TRUE(fs::exists(beside / "cluster_plugin.en.msg"));
}

}  // namespace

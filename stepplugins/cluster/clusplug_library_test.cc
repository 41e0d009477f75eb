/*
** libclusplug99.so as an outside host sees it: its two exports and
** nothing else, the entry record, the factory's answers from the step
** table with its enabled column, and the properties.
*/
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace {

// Checks the built library from outside, through its symbol table, its raw entry function and its
// factory. The first test compares the set of exported names, the second calls the entry found by
// dlsym, and the third walks the step rows and creates a step from each. The expected names, order
// and count repeat the table in clusplug99.cc, so a change of rows there needs the same change
// here.
TEST(ClusterLibrary, ExportsTheEntryAndTheFactoryCreatorOnly) {
  EXPECT_EQ(steptest::exported_names(VQ_CLUSPLUG_LIBRARY),
            (std::set<std::string>{"dtstep_cluster_entry", "step_create_factory11"}));
}

TEST(ClusterLibrary, TheEntryFillsBothFieldsOnEveryCall) {
  void* dso = dlopen(VQ_CLUSPLUG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dso, nullptr) << dlerror();
  auto entry = (StepPluginEntryFunction)dlsym(dso, "dtstep_cluster_entry");
  void* creator = dlsym(dso, "step_create_factory11");
  ASSERT_NE(entry, nullptr);
  // The second round uses a fresh null record, so an entry that filled its fields only once would
  // fail.
  for (int call = 0; call < 2; call++) {
    StepPluginEntry record = {nullptr, nullptr};
    EXPECT_EQ(entry(&record), 0);
    EXPECT_STREQ(record.displayName, "Clustering");
    EXPECT_EQ((void*)record.createFactory, creator);
    // The factory's code lives in the library, so it is released before dlclose.
    record.createFactory()->release();
  }
  dlclose(dso);
}

TEST(ClusterLibrary, TheFactoryAnswersFromItsTable) {
  auto lib = steptest::open_plugin(VQ_CLUSPLUG_LIBRARY);
  ASSERT_TRUE(lib);
  StepPluginFactory* f = lib->factory();
  EXPECT_STREQ(lib->displayName(), "Clustering");
  EXPECT_EQ(f->getInterfaceVersion(), 2);
  EXPECT_EQ(f->getStepCount(), 3);
  const char* names[][2] = {{"REALTIMECLUSTERCLIENT", "Real-Time data rows clustering client"},
                            {"REALTIMECLUSTER", "Real-Time data rows clustering"},
                            {"CLUSTERUPDATE", "Cluster number update"}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(f->getStepName(i).str(), names[i][0]);
    EXPECT_EQ(f->getStepDescription(i).str(), names[i][1]);
    VqbString value;
    int type = 0;
    EXPECT_TRUE(f->getStepProperty(i, 0, &value, &type));
    EXPECT_EQ(value.str(), "di_ent_resoln");
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(f->getStepProperty(i, 1, &value, &type));
    EXPECT_TRUE(value.isNull());
    // The marks "x" and 9 show that a refused property index leaves both outputs alone, whereas
    // index 1 above is accepted and gives a null value.
    VqbString untouched("x");
    type = 9;
    EXPECT_FALSE(f->getStepProperty(i, 3, &untouched, &type));
    EXPECT_EQ(untouched.str(), "x");
    EXPECT_EQ(type, 9);
    /* every step type has its class */
    std::string error;
    StepPluginStep* step = lib->createStep(names[i][0], &error);
    ASSERT_NE(step, nullptr) << error;
    StepHost host;
    int parents = 0, children = 0;
    EXPECT_TRUE(step->declare(&host, &parents, &children));
    EXPECT_EQ(parents, 1);
    EXPECT_EQ(children, 1);
    step->release();
  }
  // These are the indexes just outside the valid range 0 to 2.
  for (int i : {3, -1}) {
    EXPECT_TRUE(f->getStepName(i).isNull()) << i;
    EXPECT_TRUE(f->getStepDescription(i).isNull()) << i;
    EXPECT_EQ(f->getStepCreator(i), nullptr) << i;
  }
}

}  // namespace

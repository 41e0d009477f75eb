/* The node plug-in registry over real plug-in libraries: the built-in
** table and its cursor, which files are loaded, the one-purpose libraries
** of a scan, lazy loading, a removed library, two threads, and the trust
** check of the plug-in directory. */
#include "plugin_registrar.h"

#include <dlfcn.h>
#include <link.h>
#include <string.h>

#include <thread>
#include <vector>

#include "../testing/engine_fixture.h"
#include "wfcall.h"

namespace {


// The registry is a member, so a test starts with an empty one and needs its own PluginRegistrar
// for a second scan, since registerPlugins runs once per registry. scan() does the registration
// and keeps the reason of a failure in scanError, which the ASSERT lines print.
class RegistrarTest : public EngineFixture {
 protected:
  bool scan() {
    VqbString error;
    bool done = registrar.registerPlugins(error);
    scanError = error.str();
    return done;
  }
  // The ids come back in registration order, so a comparison with an expected list checks the
  // order of the table as well as its content.
  std::vector<std::string> typeIds() {
    std::vector<std::string> ids;
    for (size_t i = 0; i < registrar.typeCount(); i++) ids.push_back(registrar.typeAt(i).typeId.str());
    return ids;
  }
  PluginRegistrar registrar;
  std::string scanError;
};

// The order matters: the tests reach records by position, with FORK at 0, FORKLOOP at 1 and JOB at
// 4, and expect the first plug-in type at index 9.
const std::vector<std::string> k_builtins = {"FORK", "FORKLOOP", "EVENTSINK", "JOBVARIABLE", "JOB",
                                             "TERMINATE", "WORKTABLEPUBLISHER", "WORKTABLEAPPENDER",
                                             "JOBVARIABLEMULTI"};

TEST_F(RegistrarTest, AnEmptyDirectoryGivesTheNineBuiltInTypesAndTheirCursor) {
  ASSERT_TRUE(scan()) << scanError;
  EXPECT_EQ(typeIds(), k_builtins);
  // The 9 at index 4 is 1 + 8: JOB is on the thread pool and has dynamic discovery, while the
  // other built-in types have the thread pool flag alone.
  const int flags[] = {1, 1, 1, 1, 9, 1, 1, 1, 1};
  for (size_t i = 0; i < 9; i++) {
    EXPECT_EQ(registrar.typeAt(i).flags, flags[i]) << i;
    // Both indexes stay at the -1 defaults of WENodeTypeInfo; a record of a plug-in holds its
    // position in the factory and in libraries() instead.
    EXPECT_EQ(registrar.typeAt(i).nodeIndex, -1);
    EXPECT_EQ(registrar.typeAt(i).pluginIndex, -1);
  }
  EXPECT_EQ(registrar.typeAt(1).description.str(), "Parallelizing container");
  EXPECT_TRUE(registrar.typeAt(4).haveExec);
  EXPECT_FALSE(registrar.typeAt(0).haveExec);
  EXPECT_TRUE(registrar.typeAt(0).haveDiscovery);

  WECursor* cursor = createRegistrarCursor(&registrar);
  ASSERT_EQ(cursor->getColumnCount(), 5);
  const char* columns[] = {"TYPE", "DESCRIPTION", "HAVE_EXEC", "HAVE_DISCOVERY", "DYNAMIC_DISCOVERY"};
  VqbString text;
  for (int c = 0; c < 5; c++) {
    cursor->getColumnName(text, c);
    EXPECT_EQ(text.str(), columns[c]);
  }
  // Column 5 is one past the last. The text still holds DYNAMIC_DISCOVERY from the loop, so the
  // check shows that the call empties it and does not leave the old name.
  cursor->getColumnName(text, 5);
  EXPECT_EQ(text.str(), "");
  cursor->getValue(text, 0);
  EXPECT_EQ(text.str(), "") << "no row before next";
  // The second pass runs after reset() and must see the same nine rows again. Calling next() twice
  // at the end shows that the cursor stays there and does not start over.
  for (int pass = 0; pass < 2; pass++) {
    std::vector<std::string> seen;
    for (int i = 0; i < 9; i++) {
      ASSERT_EQ(cursor->next(), 1) << i;
      cursor->getValue(text, 0);
      seen.push_back(text.str());
      if (text.str() == "JOB") {
        cursor->getValue(text, 4);
        EXPECT_EQ(text.str(), "TRUE");
        cursor->getValue(text, 2);
        EXPECT_EQ(text.str(), "TRUE");
      } else {
        cursor->getValue(text, 4);
        EXPECT_EQ(text.str(), "FALSE");
      }
    }
    EXPECT_EQ(cursor->next(), 0);
    EXPECT_EQ(cursor->next(), 0);
    EXPECT_EQ(seen, k_builtins);
    EXPECT_TRUE(cursor->reset());
  }
  int rows = 0;
  EXPECT_TRUE(cursor->getRowCount(rows));
  EXPECT_EQ(rows, 9);
  // The cursor reads the registry without copying it, so it is released while the fixture's
  // registrar still exists.
  cursor->release();
}

TEST_F(RegistrarTest, WithoutThePluginPathNothingIsEntered) {
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/PLUGIN_PATH");
  EXPECT_FALSE(scan());
  EXPECT_EQ(scanError, message(468));
  // Not even the built-in types are entered when the key is missing, so a failed registration
  // leaves the table empty.
  EXPECT_EQ(registrar.typeCount(), 0u);
}

TEST_F(RegistrarTest, APathThatIsNotADirectoryIsRefused) {
  set("BASE/PLUGIN_PATH", writeFile("file", "x").c_str());
  EXPECT_FALSE(scan());
  EXPECT_EQ(scanError, message(465));
  set("BASE/PLUGIN_PATH", (home + "/missing").c_str());
  // A fresh registry is needed because the first one has had its single run. A path that does not
  // exist gives message 468, the same as a missing key, while a plain file gives 465.
  PluginRegistrar other;
  VqbString error;
  EXPECT_FALSE(other.registerPlugins(error));
  EXPECT_EQ(error.str(), message(468));
}

TEST_F(RegistrarTest, TheTestPluginTypesCarryTheirFlagsAndPropertiesAndLoadLazily) {
  addPlugins({"wpntest", "plain", "WPNupper"});
  // Reads off what was logged so far, so that the log text taken after the scan shows the scan's
  // lines alone.
  newLogLines();
  ASSERT_TRUE(scan()) << scanError;
  std::string log = newLogLines();
  std::vector<std::string> expected = k_builtins;
  for (const char* id : {"TEST_INPROC", "TEST_OPTION", "TEST_DEFAULT", "TEST_REMOTE", "TEST_DYNAMIC"}) expected.push_back(id);
  EXPECT_EQ(typeIds(), expected);
  ASSERT_EQ(registrar.libraries().size(), 1u);
  const int flags[] = {1, 2, 4, 0, 9};
  for (int i = 0; i < 5; i++) {
    // The plug-in types follow the nine built-in ones, so nodeIndex i is found at 9 + i:
    // TEST_DYNAMIC, number 4 of its factory, is at index 13 with the OUTPUTS value 41.
    const WENodeTypeInfo& info = registrar.typeAt(9 + (size_t)i);
    EXPECT_EQ(info.flags, flags[i]);
    EXPECT_EQ(info.nodeIndex, i);
    EXPECT_EQ(info.pluginIndex, 0);
    ASSERT_EQ(info.propertyNames.size(), 2u);
    EXPECT_EQ(info.propertyNames[1].str(), "OUTPUTS");
    EXPECT_EQ(info.propertyValues[1], i * 10 + 1);
    EXPECT_EQ(info.execCreator, nullptr) << "creators come with the first use";
  }
  /* names without the exact prefix are never loaded */
  EXPECT_EQ(log.find("Plugin load " + plugins + "/libplain.so"), std::string::npos) << log;
  EXPECT_EQ(log.find("Plugin load " + plugins + "/libWPNupper.so"), std::string::npos) << log;
  // The scan does log the name of the upper-case file it saw; what must be absent is its load
  // line, because the prefix is compared with regard to case.
  EXPECT_NE(log.find("libname=WPNupper"), std::string::npos) << log;
  EXPECT_NE(log.find("   Node Id[4]: TEST_DYNAMIC"), std::string::npos) << log;
  EXPECT_FALSE(wfLibraryIsLoaded("/libplain.so"));
  EXPECT_FALSE(wfLibraryIsLoaded("/libWPNupper.so"));
  EXPECT_FALSE(wfLibraryIsLoaded("/plugins/libwpntest.so")) << "the scan unloads what it asked";

  // Starts as true, so that the check below proves that a successful lookup clears it. The
  // lower-case id also shows that lookups ignore case.
  bool failed = true;
  WENodeTypeInfo* info = registrar.getNodeTypeInfo("test_inproc", &failed);
  ASSERT_NE(info, nullptr) << registrar.getLastError().c_str();
  EXPECT_FALSE(failed);
  EXPECT_NE(info->execCreator, nullptr);
  EXPECT_TRUE(wfLibraryIsLoaded("/plugins/libwpntest.so"));
  WPNode* node = registrar.createExecNode("TEST_REMOTE");
  ASSERT_NE(node, nullptr);
  // The node's code lives in the library, so node and discovery are released before clear()
  // unloads it.
  node->release();
  WPDiscovery* discovery = registrar.createDiscovery("TEST_REMOTE");
  ASSERT_NE(discovery, nullptr);
  discovery->release();
  EXPECT_EQ(registrar.getNodeTypeInfo("NO_SUCH_TYPE", &failed), nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(registrar.getLastError().str(), message(284, "NO_SUCH_TYPE"));
  registrar.clear();
  EXPECT_FALSE(wfLibraryIsLoaded("/plugins/libwpntest.so"));
  EXPECT_EQ(registrar.typeCount(), 0u);
}

TEST_F(RegistrarTest, TheOnePurposeLibrariesOfAScan) {
  addPlugins({"wpnver2", "wpnnull", "wpnnoexp", "wpnzero", "wpnnocreator", "wpnbroken"});
  newLogLines();
  ASSERT_TRUE(scan()) << "a scan succeeds whatever its libraries do";
  std::string log = newLogLines();
  std::vector<std::string> expected = k_builtins;
  expected.push_back("TEST_HASCREATOR");
  EXPECT_EQ(typeIds(), expected) << "version 2, null, no export, no types and no creator register nothing";
  // A library that registers nothing gets no entry in libraries(), so the one entry is
  // libwpnnocreator.so, which still brings TEST_HASCREATOR beside the type it has no creator for.
  ASSERT_EQ(registrar.libraries().size(), 1u);
  EXPECT_NE(registrar.libraries()[0].path.str().find("libwpnnocreator.so"), std::string::npos);
  EXPECT_NE(log.find("Plugin factory for " + plugins + "/libwpnnull.so returned null"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't find plugin factory for " + plugins + "/libwpnnoexp.so"), std::string::npos) << log;
  EXPECT_NE(log.find("Load library failed for libwpnbroken.so: "), std::string::npos) << log;
}

TEST_F(RegistrarTest, APluginJobTypeReplacesTheBuiltInRecordInPlace) {
  addPlugins({"wpnjob"});
  ASSERT_TRUE(scan());
  EXPECT_EQ(typeIds(), k_builtins);
  // The table keeps its nine rows and JOB stays at index 4, but the record now points to type 0 of
  // library 0 in place of -1 and -1.
  const WENodeTypeInfo& job = registrar.typeAt(4);
  EXPECT_EQ(job.pluginIndex, 0);
  EXPECT_EQ(job.nodeIndex, 0);
  WPNode* node = registrar.createExecNode("JOB");
  ASSERT_NE(node, nullptr) << "the built-in JOB creator answers null; the plug-in's makes one";
  node->release();
  EXPECT_TRUE(wfLibraryIsLoaded("/plugins/libwpnjob.so"));
}

TEST_F(RegistrarTest, ALibraryRemovedAfterTheScanFailsItsFirstUse) {
  addPlugins({"wpntest"});
  ASSERT_TRUE(scan());
  // The scan has unloaded the library again, so the first lookup must open the file anew and fails
  // once it is gone.
  std::filesystem::remove(plugins + "/libwpntest.so");
  bool failed = false;
  EXPECT_EQ(registrar.getNodeTypeInfo("TEST_OPTION", &failed), nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(registrar.getLastError().str(), message(284, "TEST_OPTION"));
  EXPECT_NE(registrar.findType("TEST_OPTION"), nullptr) << "the record stays";
}

TEST_F(RegistrarTest, TwoThreadsOfAFirstUseLoadTheLibraryOnce) {
  addPlugins({"wpntest"});
  ASSERT_TRUE(scan());
  // Each thread writes its own slot, and the slots are read after both joins, so they need no
  // lock.
  WENodeTypeInfo* seen[2] = {nullptr, nullptr};
  std::thread a([&] { bool f; seen[0] = registrar.getNodeTypeInfo("TEST_INPROC", &f); });
  std::thread b([&] { bool f; seen[1] = registrar.getNodeTypeInfo("TEST_DEFAULT", &f); });
  a.join();
  b.join();
  ASSERT_NE(seen[0], nullptr);
  ASSERT_NE(seen[1], nullptr);
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so the test
  // cannot load it itself and spoil the count. The handle still adds a reference, which dlclose
  // gives back.
  void* handle = dlopen((plugins + "/libwpntest.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto count = reinterpret_cast<int (*)()>(dlsym(handle, "wpntest_factory_count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count(), 1) << "one factory since the library was loaded again";
  dlclose(handle);
}

TEST_F(RegistrarTest, ALibraryInADirectoryOthersCanWriteIsNotTrusted) {
  addPlugins({"wpntest"});
  chmod(plugins.c_str(), 0777);
  newLogLines();
  ASSERT_TRUE(scan());
  std::string log = newLogLines();
  EXPECT_EQ(typeIds(), k_builtins);
  EXPECT_NE(log.find("Plugin " + plugins + "/libwpntest.so is not trusted (owner or permissions); skipped"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Plugin load"), std::string::npos) << log;
  // The directory goes back to 0755 so that the second scan is decided by the file's mode alone:
  // 0775 has the group's write bit.
  chmod(plugins.c_str(), 0755);
  chmod((plugins + "/libwpntest.so").c_str(), 0775);
  PluginRegistrar other;
  VqbString error;
  ASSERT_TRUE(other.registerPlugins(error));
  EXPECT_EQ(other.typeCount(), 9u) << "a group-writable library is skipped too";
}

}  // namespace

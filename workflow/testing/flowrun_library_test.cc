/* What libflowrun19.so shows an outside host: no dynamic symbol beyond the
** five exports, no APR among its dependencies, and the message catalogue
** beside it. Linking this test against flowrun19_static shows the static
** twin links. */
#include <stdio.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testlibs/library_check.h"

#include "flowrun.h"
#include "wfcall.h"

namespace {

TEST(FlowrunLibrary, ExportsNothingButTheFiveEntries) {
  const std::set<std::string> allowed = {"createWorkflowEngine", "createJobFragment",
                                         "workflowEngineCreatePluginsCache", "vqwfEngineCreate",
                                         "createWorkflowTest"};
  bool ok = false;
  std::set<std::string> exported;
  for (const std::string& name : vq_defined_symbols(VQ_FLOWRUN_LIBRARY, &ok)) {
    EXPECT_TRUE(allowed.count(name)) << "exported: " << name;
    exported.insert(name);
  }
  ASSERT_TRUE(ok);
  for (const std::string& name : allowed) EXPECT_TRUE(exported.count(name)) << "missing: " << name;
}

TEST(FlowrunLibrary, BringsNoAprIntoAHost) {
  bool ok = false;
  std::string needed = vq_run_command("readelf -d '" VQ_FLOWRUN_LIBRARY "'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(needed.find("NEEDED"), std::string::npos);
  EXPECT_EQ(needed.find("libapr"), std::string::npos) << needed;
  std::string loaded = vq_run_command("ldd '" VQ_FLOWRUN_LIBRARY "'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(loaded.find("libapr"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("not found"), std::string::npos) << loaded;
}

TEST(FlowrunLibrary, TheCatalogueLiesBesideTheLibrary) {
  namespace fs = std::filesystem;
  fs::path beside = fs::path(VQ_FLOWRUN_LIBRARY).parent_path() / "msgcat";
  EXPECT_EQ(beside, fs::path(VQ_FLOWRUN_CATALOGUE_DIR));
  EXPECT_TRUE(fs::exists(beside / "vo_rurova.en.msg"));
  /* the static twin links and reports through the catalogue */
  WECallCtx ctx;
  wf_message(&ctx, __FILE__, __LINE__, 99999);
  EXPECT_EQ(ctx.failed, 1);
}

}  // namespace

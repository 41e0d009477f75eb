/* What libvqmon99.so shows an outside host: no dynamic symbol beyond the
** exports that have landed, no APR among its dependencies, and the message
** catalogue beside it. Linking this test against vqmon99_static shows the
** static twin links. */
#include <stdio.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testlibs/library_check.h"

#include "mon_repos.h"

namespace {

TEST(VqmonLibrary, ExportsNothingButTheEntries) {
  const std::set<std::string> allowed = {"createDmonSession", "createDmonImport", "createDmonExport",
                                         "vqmon_encryptString", "vqmon_decryptString", "tester"};
  bool ok = false;
  for (const std::string& name : vq_defined_symbols(VQ_VQMON_LIBRARY, &ok))
    EXPECT_TRUE(allowed.count(name)) << "exported: " << name;
  ASSERT_TRUE(ok);
}

TEST(VqmonLibrary, ExportsItsEntriesUnmangled) {
  bool ok = false;
  std::string symbols = vq_run_command("nm -D --defined-only '" VQ_VQMON_LIBRARY "'", &ok);
  ASSERT_TRUE(ok);
  for (const char* name : {"createDmonSession", "createDmonImport", "createDmonExport", "vqmon_encryptString",
                           "vqmon_decryptString", "tester"})
    EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name << "\n" << symbols;
}

TEST(VqmonLibrary, BringsNoAprIntoAHost) {
  bool ok = false;
  std::string loaded = vq_run_command("ldd '" VQ_VQMON_LIBRARY "'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(loaded.find("libapr"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("not found"), std::string::npos) << loaded;
}

TEST(VqmonLibrary, TheCatalogueLiesBesideTheLibrary) {
  namespace fs = std::filesystem;
  fs::path beside = fs::path(VQ_VQMON_LIBRARY).parent_path() / "msgcat";
  EXPECT_EQ(beside, fs::path(VQ_VQMON_CATALOGUE_DIR));
  for (const char* file : {"monitor_repository.en.msg", "monitor_exec.en.msg", "monitor_admin.en.msg",
                           "monitor_view.en.msg", "base_fragment.en.msg"})
    EXPECT_TRUE(fs::exists(beside / file)) << file;
  /* the static twin links and reports through the catalogue */
  VqbString error;
  EXPECT_EQ(MonitorRepository::open(0, VqbString("x"), VqbString(""), error), nullptr);
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

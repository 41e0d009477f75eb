/*
** Tests of the plug-in cache wfEngine.bin and the catalogue wfNodes.xml:
** the export with no, good and failing libraries, an init from the cache
** that loads no library, the caches that must fall back to the scan, and
** the catalogue's reading, building and writing.
*/

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bean_text.h"
#include "domxml.h"
#include "../testing/engine_fixture.h"
#include "sysstr.h"

namespace {

// Runs the export and the engine's init against a plug-in directory of its own and checks which of
// the two sources, cache or scan, filled the registry. Tests either export with
// workflowEngineCreatePluginsCache or encrypt a hand-written document with writeCache, and then
// start a fresh engine through initScans. Cache and catalogue are compared as text, the cache
// after decryption. The key file named in the configuration at the moment of a write or an init
// decides whether the cache can be read, so tests that change it depend on the order of their
// steps.
class PluginCacheTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    keyPath = home + "/cache.key";
    // Without a readable key each init would fall back to the scan, and the tests that expect the
    // cache to be used would fail.
    ASSERT_EQ(vqs_xcini_make_key(keyPath.c_str()), 0);
    set("BASE/XCINI_KEY_FILE", keyPath.c_str());
    cachePath = plugins + "/wfEngine.bin";
    cataloguePath = plugins + "/wfNodes.xml";
  }
  void TearDown() override {
    // The option lives in the shared configuration and not in the fixture, so it would otherwise
    // still name this test's key file afterwards.
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE");
    EngineFixture::TearDown();
  }
  // A file that is missing gives the same empty text as an empty one, which is why tests of
  // absence ask std::filesystem::exists instead.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string decryptedCache() {
    std::string clear;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // After a failure the caller goes on with an empty text.
    EXPECT_TRUE(wfDecryptCacheText(read(cachePath), &clear));
    return clear;
  }
  void writeCache(const std::string& clear) {
    std::string line;
    ASSERT_TRUE(wfEncryptCacheText(clear, &line, nullptr));
    // The temporary stream is flushed and closed at the end of this statement, so an init that
    // follows sees the whole line.
    std::ofstream(cachePath, std::ios::binary) << line;
  }
  /* An engine's init; answers whether it scanned (read from the log). */
  bool initScans(WEEngineImpl** made = nullptr) {
    if (engine != nullptr) engine->release();
    engine = nullptr;
    // Discards what was logged so far, so that the search below sees only the lines of this init.
    newLogLines();
    VqbString error;
    EXPECT_TRUE(makeEngine()->init(error)) << error.c_str();
    if (made) *made = engine;
    // scanEntry logs this text just before it loads a library, so the answer is true only if the
    // directory holds a library that gets that far. With no such library a scan also answers
    // false.
    return newLogLines().find("Plugin load") != std::string::npos;
  }
  // Counts occurrences that do not overlap: "aa" is found twice in "aaaa", at 0 and 2. The search
  // moves on by the length of part, so part must not be empty.
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
  }

  std::string keyPath, cachePath, cataloguePath;
};

TEST_F(PluginCacheTest, NoLibrariesGiveTheRootAndNineBuiltInBeans) {
  ASSERT_TRUE(workflowEngineCreatePluginsCache());
  VqDom dom;
  ASSERT_TRUE(dom.loadXML(decryptedCache().c_str()));
  EXPECT_EQ(dom.getRoot().getName().str(), "wfEngine");
  EXPECT_EQ(dom.getRoot().getAttributeValue("v").str(), "1");
  // toCacheFile leaves out types without a plug-in index, so the nine built-in types appear in the
  // catalogue but not in the cache.
  EXPECT_TRUE(dom.getRoot().getFirstChild().null());
  std::string catalogue = read(cataloguePath);
  // Compared as an exact prefix, so a change in the order of the properties or in the first bean
  // fails here.
  std::string head = std::string(WF_BEANS_PROLOG) +
                     "<bean id='Plugins' factory-bean='NodeListFactoryBean' factory-method='createInstance'>"
                     "<property name='nodes'><list><bean factory-bean='NodeFactoryBean' factory-method='createInstance'>"
                     "<property name='type' value='FORK'/><property name='description' value='Fork container'/>"
                     "<property name='hasExec' value='false'/><property name='hasDisc' value='true'/>"
                     "<property name='dynDisc' value='false'/><property name='outputs'><list>"
                     "<bean factory-bean='NodeOutputFactoryBean' factory-method='createInstance'>"
                     "<constructor-arg index='0'><value>STRING</value></constructor-arg>"
                     "<property name='name' value='CONTEXT_COUNT'/>";
  EXPECT_EQ(catalogue.substr(0, head.size()), head);
  /* the fork's slot list, and a control node with a table input and its columns */
  EXPECT_NE(catalogue.find("<property name='slots'><list><bean factory-bean='NodeOutputSlotFactoryBean' "
                           "factory-method='createInstance'><property name='slot' value='0'/>"
                           "<property name='label' value=''/></bean></list></property>"),
            std::string::npos);
  EXPECT_NE(catalogue.find("<value>VARIABLES</value></constructor-arg><constructor-arg index='1'><list>"
                           "<value>NAME</value><value>OPERATION</value><value>PARAMETER</value></list>"),
            std::string::npos);
  EXPECT_EQ(count(catalogue, "<bean factory-bean='NodeFactoryBean'"), 9u);
  // 33 is the length of the closing tags: 7 + 11 + 7 + 8.
  EXPECT_EQ(catalogue.substr(catalogue.size() - 33), "</list></property></bean></beans>");
  EXPECT_TRUE(dom.loadXML(catalogue.c_str()));
}

TEST_F(PluginCacheTest, ACacheIsUsedWithoutLoadingALibrary) {
  addPlugins({"wpntest"});
  ASSERT_TRUE(workflowEngineCreatePluginsCache());
  std::string clear = decryptedCache();
  EXPECT_NE(clear.find("<p f=\"libwpntest.so\">"), std::string::npos) << clear;
  // The space after the n restricts the count to node elements, which carry attributes. The
  // library has five types, hence 9 + 5 = 14 beans below.
  EXPECT_EQ(count(clear, "<n "), 5u);
  EXPECT_NE(clear.find("<i>TEST_DYNAMIC</i><d>Test node 4</d><fg>9</fg><f v=\"40\">CONNECTS</f>"),
            std::string::npos)
      << clear;
  std::string catalogue = read(cataloguePath);
  EXPECT_EQ(count(catalogue, "<bean factory-bean='NodeFactoryBean'"), 14u);
  EXPECT_NE(catalogue.find("<property name='type' value='TEST_DYNAMIC'/><property name='description' "
                           "value='Test node 4'/><property name='hasExec' value='true'/><property name='hasDisc' "
                           "value='true'/><property name='dynDisc' value='true'/><property name='requirements'>"),
            std::string::npos);
  // The export did load the library to read its types, but scanEntry unloads it again. Without
  // this check the one after the init would prove nothing.
  ASSERT_FALSE(wfLibraryIsLoaded("/libwpntest.so"));
  WEEngineImpl* fresh = nullptr;
  EXPECT_FALSE(initScans(&fresh));
  EXPECT_FALSE(wfLibraryIsLoaded("/libwpntest.so"));
  WENodeTypeInfo* info = fresh->registrar().findType("TEST_DYNAMIC");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags, 9);
  EXPECT_EQ(info->propertyNames.size(), 2u);
  // Names and values are parallel lists in file order: 40 is the value of the first property, 41
  // that of the second.
  EXPECT_EQ(info->propertyValues[1], 41);
  EXPECT_EQ(fresh->registrar().typeCount(), 14u);
  /* the first use loads the library named by the cache */
  bool failed = true;
  // findType above only looks the entry up; getNodeTypeInfo also resolves the creators, and for
  // that it needs the library.
  EXPECT_NE(fresh->registrar().getNodeTypeInfo("TEST_DYNAMIC", &failed), nullptr);
  EXPECT_TRUE(wfLibraryIsLoaded("/libwpntest.so"));
}

TEST_F(PluginCacheTest, ALibraryNamedByTheCacheIsTrustCheckedAtUse) {
  addPlugins({"wpntest"});
  ASSERT_TRUE(workflowEngineCreatePluginsCache());
  // Done after the export, which would itself refuse a directory that group or others can write.
  // Reading the cache does not look at the mode, so the init still succeeds without a scan.
  chmod(plugins.c_str(), 0777);
  WEEngineImpl* fresh = nullptr;
  EXPECT_FALSE(initScans(&fresh));
  bool failed = false;
  EXPECT_EQ(fresh->registrar().getNodeTypeInfo("TEST_INPROC", &failed), nullptr);
  EXPECT_TRUE(failed);
  EXPECT_NE(newLogLines().find("is not trusted (owner or permissions); skipped"), std::string::npos);
  EXPECT_FALSE(wfLibraryIsLoaded("/libwpntest.so"));
  chmod(plugins.c_str(), 0755);
}

// One failure among the libraries is enough: registerPlugins returns before toCacheFile, so the
// file of an earlier export stays as it was although wpntest is present too.
TEST_F(PluginCacheTest, AFailingLibraryWritesNothing) {
  writeFile("plugins/wfEngine.bin", "old cache");
  addPlugins({"wpntest", "wpnbroken"});
  EXPECT_FALSE(workflowEngineCreatePluginsCache());
  EXPECT_EQ(read(cachePath), "old cache");
  EXPECT_FALSE(std::filesystem::exists(cataloguePath));
}

TEST_F(PluginCacheTest, WithoutAKeyNoCacheIsWritten) {
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", (home + "/none.key").c_str(), nullptr, 0);
  // The refusal is logged at level 3, so the logger is set to that level before the export.
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.PluginRegistrar"), 3);
  newLogLines();
  EXPECT_FALSE(workflowEngineCreatePluginsCache());
  EXPECT_NE(newLogLines().find("plug-in cache not written: the key file is missing or unreadable"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(cachePath));
}

TEST_F(PluginCacheTest, CachesThatFallBackToTheScan) {
  addPlugins({"wpntest"});
  const std::string good =
      "<wfEngine v='1'><p f='libwpntest.so'><n i='0' hd='1' hx='1'><i>TEST_INPROC</i><d>x</d><fg>1</fg></n></p>"
      "</wfEngine>";
  // A raw case is written as it stands and tests the decryption step. The others are encrypted
  // properly, so that only the check of the document can refuse them.
  struct Case {
    const char* what;
    std::string clear; /* encrypted unless raw */
    bool raw;
  } cases[] = {
      {"empty", "", true},
      {"not base64", "xcini:@@@@", true},
      {"clear text", good, true},
      {"not XML", "<wfEngine", false},
      {"root case", "<wfengine v='1'/>", false},
      {"version 2", "<wfEngine v='2'/>", false},
      {"no version", "<wfEngine/>", false},
      {"n without i", "<wfEngine v='1'><p f='libwpntest.so'><n hd='1' hx='1'><i>T</i></n></p></wfEngine>", false},
      {"n without type", "<wfEngine v='1'><p f='libwpntest.so'><n i='0'/></p></wfEngine>", false},
      {"slash in name", "<wfEngine v='1'><p f='sub/libwpntest.so'/></wfEngine>", false},
      {"outside", "<wfEngine v='1'><p f='../libwpnx.so'/></wfEngine>", false},
      {"dot dot", "<wfEngine v='1'><p f='..'/></wfEngine>", false},
      {"not wpn", "<wfEngine v='1'><p f='libother.so'/></wfEngine>", false},
      {"flags not a number", "<wfEngine v='1'><p f='libwpntest.so'><n i='0'><i>T</i><fg>x</fg></n></p></wfEngine>",
       false},
  };
  for (const Case& c : cases) {
    if (c.raw) writeFile("plugins/wfEngine.bin", c.clear);
    else writeCache(c.clear);
    WEEngineImpl* scanned = nullptr;
    EXPECT_TRUE(initScans(&scanned)) << c.what;
    EXPECT_EQ(scanned->registrar().libraries().size(), 1u) << c.what;
    // The document in good holds one type and would give 9 + 1 = 10, so 14 shows a complete scan.
    // One library in the list shows that nothing of a half-read cache was kept.
    EXPECT_EQ(scanned->registrar().typeCount(), 14u) << c.what;
  }
  /* a cache made with another key, and one whose tag does not verify */
  std::string otherKey = home + "/other.key";
  ASSERT_EQ(vqs_xcini_make_key(otherKey.c_str()), 0);
  set("BASE/XCINI_KEY_FILE", otherKey.c_str());
  // Encrypted under the other key; the first key is put back before the init, which then cannot
  // decrypt the line.
  writeCache(good);
  set("BASE/XCINI_KEY_FILE", keyPath.c_str());
  EXPECT_TRUE(initScans()) << "other key";
  writeCache(good);
  std::string line = read(cachePath);
  // Index 10 lies behind the six characters of "xcini:". Swapping A and B always changes the
  // character yet keeps it valid base64, so the refusal comes from the tag and not from the
  // decoding.
  line[10] = line[10] == 'A' ? 'B' : 'A';
  writeFile("plugins/wfEngine.bin", line);
  EXPECT_TRUE(initScans()) << "tag";
  /* the good cache is used */
  writeCache(good);
  // The counterpart to the failures above: the same text under the right key is accepted.
  EXPECT_FALSE(initScans());
}

TEST_F(PluginCacheTest, ALibraryGoneSinceTheCacheFailsAtUse) {
  writeCache("<wfEngine v='1'><p f='libwpngone.so'><n i='0' hd='1' hx='1'><i>GONE</i><d>gone</d><fg>1</fg></n>"
             "</p></wfEngine>");
  WEEngineImpl* fresh = nullptr;
  EXPECT_FALSE(initScans(&fresh));
  // No library is in the directory, so a scan would have logged no load either. Finding the type
  // is what proves that the cache was read.
  ASSERT_NE(fresh->registrar().findType("GONE"), nullptr);
  // The file is first looked for here: trusted_path cannot stat it, and getNodeTypeInfo ends in
  // message 284.
  EXPECT_EQ(fresh->registrar().createDiscovery("GONE"), nullptr);
  EXPECT_EQ(fresh->registrar().getLastError().str(), message(284, "GONE"));
}

TEST_F(PluginCacheTest, CatalogueReadBuiltAndWritten) {
  VqbString error;
  ASSERT_TRUE(makeEngine()->init(error));
  /* without rebuild a file that is there is read */
  writeFile("plugins/wfNodes.xml", "<from the file/>");
  EXPECT_EQ(engine->writePluginCatalogue(false, error).str(), "<from the file/>");
  std::filesystem::remove(cataloguePath);
  // The file is gone, so this text comes from the engine's memory.
  EXPECT_EQ(engine->writePluginCatalogue(false, error).str(), "<from the file/>");
  /* rebuild builds and writes it */
  VqbString built = engine->writePluginCatalogue(true, error);
  EXPECT_EQ(built.str().substr(0, 38), "<?xml version='1.0' encoding='UTF-8'?>");
  EXPECT_EQ(read(cataloguePath), built.str());
  /* a place that cannot be written: an empty text and the message, while
  ** the text built stays for later calls */
  std::filesystem::remove(cataloguePath);
  // A directory under the file's name makes the open for writing fail even for root, which removed
  // write permission would not.
  std::filesystem::create_directory(cataloguePath);
  VqbString failed = engine->writePluginCatalogue(true, error);
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(error.str(), "Could not save cached discovery information to file '" + cataloguePath + "'.");
  EXPECT_EQ(engine->writePluginCatalogue(false, error).str(), built.str());
}

TEST_F(PluginCacheTest, CatalogueWithoutTheFileIsBuiltInMemory) {
  VqbString error;
  ASSERT_TRUE(makeEngine()->init(error));
  VqbString first = engine->writePluginCatalogue(false, error);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(count(first.str(), "<bean factory-bean='NodeFactoryBean'"), 9u);
  // Without rebuild the text is built but not saved.
  EXPECT_FALSE(std::filesystem::exists(cataloguePath));
  EXPECT_TRUE(engine->getLastError().isEmpty() || engine->getLastError().isNull());
}

}  // namespace

/*
** Tests of node discovery over the test plug-in libwpntest.so: the frame of
** the document, skipped and failing ids, the built-in outputs, default
** values against inputs and loose defaults, slots, escaping, short and
** wide cursors, expression classes, the inputs handed to the plug-in, the
** reuse cache and the operations' own failures.
*/
#include <dlfcn.h>

#include <string>

#include "bean_text.h"
#include "domxml.h"
#include "../testing/engine_fixture.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "worktable.h"

namespace {

// Each test gets a fresh engine with the test plug-in, one job and the TEST_INPROC node Node_1. A
// test steers the plug-in through default values named DISC_..., set on the node before discover()
// runs; discover() returns the document and leaves the outcome in lastOk and lastMessage.
class DiscoveryTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.JobNode"), 1);
    VqbString error;
    // A fatal failure here skips the test body but not TearDown, which can therefore meet a job
    // that is still null.
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr);
    node = job->createNode(&ctx, "TEST_INPROC", "Node_1");
    ASSERT_NE(node, nullptr);
  }
  void TearDown() override {
    // The job goes before the engine that made it. It is also null when a test has released it
    // itself.
    if (job != nullptr) job->release();
    EngineFixture::TearDown();
  }
  /* A node default value with one text (type 0 unless given). */
  void value(WEJobNodeImpl* on, const char* name, const char* text, int type = 0) {
    // The ASSERT macros need a void function, and a failure in here ends only this helper, not the
    // calling test.
    WEJobNodeDefaultValue* made = on->createDefaultValue(&ctx, name);
    ASSERT_NE(made, nullptr);
    if (type != 0) { ASSERT_TRUE(made->setType(&ctx, type)); }
    // Type 1 is a table and gets no text here, because a cell needs a column and a row first.
    if (type != 1) { ASSERT_TRUE(made->setValue(&ctx, text, 0, 0)); }
  }
  std::string discover(WEJobNodeImpl* on = nullptr) {
    VqbString text;
    // A new context for each run, so lastMessage can't hold a message left by an earlier call on
    // ctx.
    WECallCtx call;
    bool ok = (on ? on : node)->discoverNode(&call, text);
    lastOk = ok;
    lastMessage = call.message.str();
    return text.str();
  }
  /* A counter of the loaded test plug-in. */
  int pluginCounter(const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so asking for a counter
    // never loads the plug-in. The result is -1 when it isn't loaded or has no such function.
    void* handle = dlopen((plugins + "/libwpntest.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return -1;
    auto fn = (int (*)())dlsym(handle, name);
    int value = fn ? fn() : -1;
    // Gives back only the reference taken by dlopen above; the engine's own keeps the library
    // loaded.
    dlclose(handle);
    return value;
  }
  // Counts matches that don't overlap: "aa" is found twice in "aaaa". The part must not be empty,
  // or the search would never move on.
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // Held by the fixture until TearDown. A test that releases it must set it to null.
  WEJobImpl* job = nullptr;
  // Reached through the job and not released on its own; don't use it once the job is released.
  WEJobNodeImpl* node = nullptr;
  WECallCtx ctx;
  bool lastOk = false;
  std::string lastMessage;
};

TEST_F(DiscoveryTest, DocumentFrameAndEverySection) {
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  std::string head = std::string(WF_BEANS_PROLOG) +
                     "<bean id='Node' factory-bean='NodeFactoryBean' factory-method='createInstance'>";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(0, 38), "<?xml version='1.0' encoding='UTF-8'?>");
  // The two closing tags are 7 and 8 characters long, hence 15.
  EXPECT_EQ(text.substr(text.size() - 15), "</bean></beans>");
  EXPECT_TRUE(has(text, "<property name='type' value='TEST_INPROC'/><property name='id' value='Node_1'/>"));
  for (const char* part : {"<property name='requirements'><list>", "<property name='events'><list>",
                           "<property name='inputs'><list>", "<property name='outputs'><list>",
                           "<property name='slots'><list>", "<property name='expressionClasses'><list>",
                           "<property name='properties'><list>", "value='TEST_STARTED'"})
    EXPECT_TRUE(has(text, part)) << part;
  /* the input rows carry their key (the type) as constructor argument 0 */
  EXPECT_TRUE(has(text, "<bean factory-bean='NodeInputFactoryBean' factory-method='createInstance'>"
                        "<constructor-arg index='0'><value>STRING</value></constructor-arg>"
                        "<property name='name' value='LIMIT'/><property name='description' value='Row limit'/>"
                        "<property name='needsEncoding' value='FALSE'/></bean>"));
  /* no mappings, no mappings property */
  EXPECT_FALSE(has(text, "'mappings'"));
  // The searches above would also succeed in a badly nested text; loading it shows that the whole
  // is well-formed.
  VqDom dom;
  EXPECT_TRUE(dom.loadXML(text.c_str())) << dom.getErrorMessage().c_str();
}

TEST_F(DiscoveryTest, IdsAnsweredWithTwoAreLeftOutButOutputsStay) {
  // The option takes a list of ids separated by commas; the plug-in answers 2 for both of them.
  value(node, "DISC_ANSWER2", "__EVENTS,__OUTPUTS");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_FALSE(has(text, "'events'"));
  EXPECT_TRUE(has(text, "<property name='outputs'><list>"));
  // These seven are the built-in outputs, written even though the plug-in refuses the id. Its own
  // output, RESULT, is missing.
  EXPECT_EQ(count(text, "NodeOutputFactoryBean"), 7u);
  EXPECT_FALSE(has(text, "RESULT"));
}

TEST_F(DiscoveryTest, BuiltInOutputsAreMetrics) {
  value(node, "DISC_NOROWS", "__OUTPUTS");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_EQ(count(text, "NodeOutputFactoryBean"), 7u);
  // As many metric marks as outputs, so no output lacks the mark.
  EXPECT_EQ(count(text, "<property name='isMetric' value='true'/>"), 7u);
  for (const char* name : {"__ERRORMSG", "__WARNING", "__ELAPSED", "__START_TIME", "__START_TIX", "__END_TIME",
                           "__SUMMARY"})
    EXPECT_TRUE(has(text, std::string("<property name='name' value='") + name +
                              "'/><property name='isMetric' value='true'/>"))
        << name;
  /* with outputs of its own the plug-in's come first and are no metrics */
  node->deleteDefaultValue(&ctx, "DISC_NOROWS");
  text = discover();
  // The seven built-in outputs plus the plug-in's RESULT.
  EXPECT_EQ(count(text, "NodeOutputFactoryBean"), 8u);
  // In a built-in output isMetric follows the name directly. Here the description does, which
  // tells the two kinds apart.
  EXPECT_TRUE(has(text, "<property name='name' value='RESULT'/><property name='description'"));
}

TEST_F(DiscoveryTest, DefaultValuesAgainstInputsAndLooseDefaults) {
  /* without a value CUST, the table input is discovered as a table */
  std::string text = discover();
  // The discovered table has its two headers but an empty list of rows.
  EXPECT_TRUE(has(text, "<property name='defaultValue'><bean factory-bean='TableFactoryBean' "
                        "factory-method='createInstance'><constructor-arg index='0'><value>CUST</value>"
                        "</constructor-arg><constructor-arg index='1'><list><value>CUST_ID</value>"
                        "<value>CUST_NAME</value></list></constructor-arg><constructor-arg index='2'><list>"
                        "</list></constructor-arg></bean></property>"));
  EXPECT_FALSE(has(text, "looseDefaults"));
  /* a value CUST is written instead, and a STRING value of no input is loose */
  WEJobNodeDefaultValue* cust = node->createDefaultValue(&ctx, "cust");
  ASSERT_TRUE(cust->setType(&ctx, 1));
  cust->addColumn(&ctx, "ID");
  cust->addRow(&ctx);
  // Fills the single cell, which exists only after addColumn and addRow.
  cust->setValue(&ctx, "7", 0, 0);
  value(node, "REGION", "north");
  WEJobNodeDefaultValue* resource = node->createDefaultValue(&ctx, "RES");
  resource->setType(&ctx, 2);
  text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  // The name "cust" matches the input CUST in spite of its case, so the node's table with column
  // ID replaces the discovered one.
  EXPECT_FALSE(has(text, "CUST_ID"));
  EXPECT_TRUE(has(text, "<constructor-arg index='1'><list><value>ID</value></list></constructor-arg>"
                        "<constructor-arg index='2'><list><list><value>7</value></list></list>"));
  size_t loose = text.find("<property name='looseDefaults'><list>");
  // Must hold before the substr below, which throws when given npos.
  ASSERT_NE(loose, std::string::npos);
  std::string tail = text.substr(loose);
  EXPECT_TRUE(has(tail, "<bean factory-bean='DefaultValueFactoryBean' factory-method='createInstance'>"
                        "<constructor-arg index='0'><value>STRING</value></constructor-arg>"
                        "<property name='name' value='REGION'/><property name='defaultValue' value='north'/>"
                        "<property name='nullMacro' value='false'/></bean>"));
  // This value was used up by the input CUST, so it must not appear a second time as a loose one.
  EXPECT_FALSE(has(tail, "value='cust'"));
  /* a resource value is neither STRING nor TABLE */
  EXPECT_FALSE(has(tail, "value='RES'"));
}

TEST_F(DiscoveryTest, SlotsNameTheirSuccessorAndABadSlotFails) {
  WEJobNodeImpl* next = job->createNode(&ctx, "TEST_INPROC", "Node_7");
  WEJobNodeImpl* other = job->createNode(&ctx, "TEST_INPROC", "Node_8");
  int index = -1;
  ASSERT_TRUE(node->addSubnode(&ctx, other, &index));
  ASSERT_TRUE(node->addSubnode(&ctx, next, &index));
  // index still holds the position of the subnode added last, Node_7, which goes to slot 1.
  // Node_8, added first, is subnode 0 and goes to slot 0.
  ASSERT_TRUE(node->setSubnodeSlot(&ctx, index, 1));
  ASSERT_TRUE(node->setSubnodeSlot(&ctx, 0, 0));
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  // The plug-in's slot text has blanks around the 0. It still finds slot 0 and its successor
  // Node_8, and is written with the blanks.
  EXPECT_TRUE(has(text, "<property name='slot' value=' 0 '/><property name='label' value='Success'/>"
                        "<property name='id' value='Node_8'/></bean>"));
  EXPECT_TRUE(has(text, "<property name='slot' value='1'/><property name='label' value='Failure'/>"
                        "<property name='id' value='Node_7'/></bean>"));
  /* an empty slot text adds nothing */
  EXPECT_TRUE(has(text, "<property name='slot' value=''/><property name='label' value='None'/></bean>"));
  value(node, "DISC_BADSLOT", "yes");
  text = discover();
  EXPECT_FALSE(lastOk);
  EXPECT_EQ(lastMessage, message(29, "(node discovery id)"));
  // One bad slot fails the whole discovery, and nothing of the document written so far is handed
  // out.
  EXPECT_TRUE(text.empty());
}

TEST_F(DiscoveryTest, EscapingOfSimplePropertiesAndOfTheProperties) {
  value(node, "DISC_TEXT", "a&b'c<d");
  FlowProperty* property = node->getPropertySet(&ctx)->getProperty(VqbString("note"));
  property->setValue(VqbString("x&y'z<w"), 0);
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  // Attributes stand in single quotes, so a bare apostrophe would end the value early.
  EXPECT_TRUE(has(text, "<property name='description' value='a&amp;b&apos;c&lt;d'/>"));
  // The property's value is element text, where an apostrophe does no harm and stays as it is;
  // only & and < are replaced.
  EXPECT_TRUE(has(text, "<bean factory-bean='PropertyFactoryBean' factory-method='createInstance'>"
                        "<constructor-arg index='0'><value>note</value></constructor-arg>"
                        "<constructor-arg index='1'><list><value>x&amp;y'z&lt;w</value></list>"
                        "</constructor-arg></bean>"));
  VqDom dom;
  EXPECT_TRUE(dom.loadXML(text.c_str())) << dom.getErrorMessage().c_str();
}

TEST_F(DiscoveryTest, PluginTextsWithMarkupStillMakeADocument) {
  /* a table default value whose name and headers hold markup, and a
  ** mapping whose texts do */
  WEJobNodeDefaultValue* table = node->createDefaultValue(&ctx, "T<&'");
  table->setType(&ctx, 1);
  table->addColumn(&ctx, "h<&'");
  WEJobNodeMapping* mapping = node->createMapping(&ctx, "m'<");
  mapping->setSource(&ctx, "Node_2.out&");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  // Table headers are element text too, but here the apostrophe is escaped, unlike in the list of
  // properties.
  EXPECT_TRUE(has(text, "<value>h&lt;&amp;&apos;</value>"));
  EXPECT_TRUE(has(text, "<property name='source' value='Node_2.out&amp;'/>"
                        "<property name='target' value='m&apos;&lt;'/>"));
  VqDom dom;
  EXPECT_TRUE(dom.loadXML(text.c_str())) << dom.getErrorMessage().c_str();
}

TEST_F(DiscoveryTest, ShortCursorsAreSkippedAndWideOnesCut) {
  value(node, "DISC_FEWCOLS", "REQUIREMENTS");
  value(node, "DISC_WIDE", "__INPUTS");
  // Takes the lines logged so far and drops them, so the later call sees only those of this
  // discovery.
  newLogLines();
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_FALSE(has(text, "'requirements'"));
  EXPECT_TRUE(has(newLogLines(), "did not return enough columns."));
  EXPECT_TRUE(has(text, "<property name='inputs'><list>"));
  // Text from the surplus columns must not reach the document.
  EXPECT_FALSE(has(text, "x1"));
  // A skipped section doesn't stop the others.
  EXPECT_TRUE(has(text, "'events'"));
}

TEST_F(DiscoveryTest, EachClassHasItsOwnFunctions) {
  std::string text = discover();
  size_t math = text.find("<property name='name' value='MathFns'/>");
  size_t text_fns = text.find("<property name='name' value='TextFns'/>");
  size_t add = text.find("<property name='name' value='ADD'/>");
  size_t upper = text.find("<property name='name' value='UPPER'/>");
  ASSERT_NE(math, std::string::npos);
  ASSERT_NE(upper, std::string::npos);
  // The order of positions shows the nesting: ADD lies between the two class names, UPPER after
  // the second. A missing ADD or TextFns would be npos, the largest value, and fail one of the
  // next two checks.
  EXPECT_LT(math, add);
  EXPECT_LT(add, text_fns);
  EXPECT_LT(text_fns, upper);
  EXPECT_EQ(count(text, "<property name='expressionFunctions'><list>"), 3u); /* two classes, then the node's own */
  EXPECT_TRUE(has(text, "<property name='returnType' value='STRING'/><property name='parameters' value='a,b'/>"
                        "<property name='minParameters' value='1'/><property name='maxParameters' value='2'/>"));
}

TEST_F(DiscoveryTest, PluginErrorsBecomeTheErrorProperty) {
  value(node, "DISC_FAIL", "__OUTPUTS");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  // The plug-in's error stands just before the section it belongs to. The run still succeeds and
  // the list holds the built-in outputs.
  EXPECT_TRUE(has(text, "<property name='outputsError' value='test discovery failed'/>"
                        "<property name='outputs'><list>"));
  EXPECT_EQ(count(text, "NodeOutputFactoryBean"), 7u);
  /* a refused initialisation leaves the id out */
  node->deleteDefaultValue(&ctx, "DISC_FAIL");
  value(node, "DISC_INITFAIL", "__OUTPUT_SLOTS");
  text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_FALSE(has(text, "'slots'"));
  EXPECT_TRUE(has(newLogLines(), "initDiscovery(TEST_INPROC:Node_1, __OUTPUT_SLOTS) was not successful"));
}

TEST_F(DiscoveryTest, InputsHandedToThePlugin) {
  // Makes the plug-in write the inputs it received into its texts, as name=value:type, so the
  // document shows what was handed over.
  value(node, "DISC_ECHO", "yes");
  value(node, "PLAIN", "text");
  WEJobNodeDefaultValue* table = node->createDefaultValue(&ctx, "TAB");
  table->setType(&ctx, 1);
  table->addColumn(&ctx, "A");
  WEResource* resource = job->createResource(&ctx, "FILE", "R1");
  resource->setLocation(&ctx, "/data/r1.csv");
  // A type 2 value holds the name of a resource. The plug-in gets that resource's location as a
  // STRING.
  value(node, "RES", "R1", 2);
  value(node, "NORES", "R9", 2);
  WEJobNodeMapping* mapping = node->createMapping(&ctx, "MAPPED");
  mapping->setMappingType(&ctx, 1);
  mapping->addColumnMapping(&ctx, "src", "dst");
  WEJobNodeMapping* plain = node->createMapping(&ctx, "UPSTREAM");
  plain->setSource(&ctx, "Node_2.VALUE");
  job->setInput(&ctx, "JOBX", "jx");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_TRUE(has(text, "value='PLAIN=text:STRING'"));
  EXPECT_TRUE(has(text, "value='RES=/data/r1.csv:STRING'"));
  // No resource R9 exists, which gives an empty text and not a failure.
  EXPECT_TRUE(has(text, "value='NORES=:STRING'"));
  EXPECT_TRUE(has(text, "value='JOB:JOBX=jx'"));
  EXPECT_FALSE(has(text, "UPSTREAM="));
  /* the table inputs were work tables while the plug-in ran, dropped after */
  for (const char* name : {"TAB=", "MAPPED="}) {
    size_t at = text.find(std::string("value='") + name);
    ASSERT_NE(at, std::string::npos) << name;
    // Skips the 7 characters of "value='" and the name with its equals sign; for "TAB=" the table
    // name starts 11 after the match.
    size_t start = at + 7 + strlen(name);
    std::string table_name = text.substr(start, text.find(':', start) - start);
    EXPECT_EQ(table_name.substr(0, 3), "WT_");
    EXPECT_EQ(text.substr(text.find(':', start), 7), ":TABLE'");
    VqbString error;
    // The null result shows that the work table is gone once discovery has returned.
    EXPECT_EQ(job->getWorkTableManagerNoLock()->openTable(table_name.c_str(), 0, &error), nullptr);
  }
}

TEST_F(DiscoveryTest, ReuseFlagAndTheMaximumReuseInput) {
  // The count is compared as a difference, since the library may have made objects before this
  // point.
  int made = pluginCounter("wpntest_discovery_made");
  discover();
  int once = pluginCounter("wpntest_discovery_made") - made;
  EXPECT_GT(once, 6);
  EXPECT_EQ(pluginCounter("wpntest_discovery_live"), 1); /* the current one */
  value(node, "DISC_REUSABLE", "yes");
  discover();
  int cached = pluginCounter("wpntest_discovery_live");
  EXPECT_GT(cached, 1);
  made = pluginCounter("wpntest_discovery_made");
  discover();
  // The second run with DISC_REUSABLE takes its objects from the cache, so none are made.
  EXPECT_EQ(pluginCounter("wpntest_discovery_made"), made);
  /* a node of a reusable type gets the "__MAX_REUSE" input */
  WEJobNodeImpl* dynamic = job->createNode(&ctx, "TEST_DYNAMIC", "Node_9");
  std::string text = discover(dynamic);
  EXPECT_TRUE(has(text, "<property name='name' value='__MAX_REUSE'/>"));
  EXPECT_FALSE(has(discover(), "__MAX_REUSE"));
  // Releasing the job must free the cached objects as well. The 0 below also shows that the
  // library is still loaded, as the counter would otherwise be -1.
  job->release();
  job = nullptr;
  EXPECT_EQ(pluginCounter("wpntest_discovery_live"), 0);
}

TEST_F(DiscoveryTest, WideAndLongCursors) {
  struct Case {
    const char* option;
    const char* value;
    size_t inputs;
  } cases[] = {{"DISC_COLUMNS", "0", 0}, {"DISC_COLUMNS", "100", 2}, {"DISC_ROWS", "100000", 100002}};
  for (const Case& c : cases) {
    // Both options are cleared in each round, so that one case can't affect the next.
    node->deleteDefaultValue(&ctx, "DISC_COLUMNS");
    node->deleteDefaultValue(&ctx, "DISC_ROWS");
    value(node, c.option, c.value);
    std::string text = discover();
    ASSERT_TRUE(lastOk) << lastMessage;
    // Without columns the section is empty; with 100 columns the usual two inputs remain; 100000
    // extra rows make 100002.
    EXPECT_EQ(count(text, "NodeInputFactoryBean"), c.inputs) << c.option << "=" << c.value;
    EXPECT_EQ(count(text, "value='v'"), 0u);
  }
}

TEST_F(DiscoveryTest, BadBytesInPluginTextsAreCarried) {
  // These two bytes never occur in valid UTF-8, yet they must come out unchanged. The blank after
  // them ends the hex escape, which would otherwise take in the b of "bytes".
  value(node, "DISC_TEXT", "bad \xff\xfe bytes");
  std::string text = discover();
  ASSERT_TRUE(lastOk) << lastMessage;
  EXPECT_TRUE(has(text, "value='bad \xff\xfe bytes'"));
}

TEST_F(DiscoveryTest, OperationsOwnFailures) {
  WECallCtx call;
  bool failed = false;
  // No initDiscovery came before, so this fails, but it still returns a cursor that the caller has
  // to release.
  WECursor* cursor = node->executeDiscovery(&call, &failed);
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(call.message.str(), message(1629));
  cursor->release();
  EXPECT_EQ(node->getRequirements(&call), nullptr);
  /* a type the registry does not know */
  WEJobNodeImpl* unknown = job->createNode(&ctx, "NO_SUCH_TYPE", "Node_X");
  WECallCtx other;
  // The node could be created with an unknown type; only here does it show. The answer 2 is the
  // one that makes discovery leave an id out.
  EXPECT_EQ(unknown->initDiscovery(&other, "__EVENTS"), 2);
  EXPECT_EQ(other.message.str(), message(284, "NO_SUCH_TYPE"));
  /* a built-in type refuses an id it does not know */
  WEJobNodeImpl* fork = job->createNode(&ctx, "FORK", "Node_F");
  WECallCtx third;
  EXPECT_EQ(fork->initDiscovery(&third, "__EVENTS"), 2);
  /* discoverNode while another change is in progress */
  ASSERT_TRUE(job->beginChange(&ctx));
  WECallCtx fourth;
  VqbString text;
  EXPECT_FALSE(node->discoverNode(&fourth, text));
  EXPECT_EQ(fourth.message.str(), message(1624));
  // Ends the change begun above, which had made discoverNode refuse with message 1624.
  job->endChange();
  /* forward without a current object does nothing */
  EXPECT_TRUE(unknown->forward(&ctx, "TABLE", "x"));
}

TEST_F(DiscoveryTest, LineageIdWithoutColumnsIsNoFailure) {
  value(node, "DISC_FAIL", "__LINEAGE");
  WECallCtx call;
  ASSERT_EQ(node->initDiscovery(&call, "__LINEAGE"), 1);
  // Starts as true, so the check below proves that the call itself clears it.
  bool failed = true;
  WECursor* cursor = node->executeDiscovery(&call, &failed);
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(failed);
  // The caller still gets a cursor of the full width of six columns.
  EXPECT_EQ(cursor->getColumnCount(), 6);
  cursor->release();
}

}  // namespace

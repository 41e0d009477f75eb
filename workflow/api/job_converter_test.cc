/* The designer job converter through the engine's convertJob and on its
** own: page chains and their resources, the NOTE lines, versions, data
** jobs with workflow inputs and outputs, refusals. */
#include "job_converter.h"

#include <string>

#include "../testing/engine_fixture.h"
#include "domxml.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "wfcall.h"

namespace {

// A designer document with a property of two values, a shared element, then extra, then the pages.
// Each page carries its index, so a test can tell which one reached a node: two pages end the text
// with n="0" and n="1".
std::string designer(const std::string& version, int pages, const std::string& extra = "") {
  std::string text = "<?xml version=\"1.0\"?><velquordocument class=\"tolvernjob\" version=\"" + version + "\">" +
                     "<property name=\"AUTHOR\"><value>ann</value><value>bob</value></property><shared/>" + extra;
  for (int p = 0; p < pages; p++) text += "<page n=\"" + std::to_string(p) + "\"/>";
  return text + "</velquordocument>";
}

// Converts through the engine's convertJob, so the choice between the paged and the data
// conversion is tested too.
class ConverterTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    makeEngine(1);
  }
  // The caller releases the job; null means a refusal whose text is in the engine's last error.
  // The cast gives the tests the implementation's nodes and links.
  WEJobImpl* convert(const std::string& text, bool* converted = nullptr) {
    return static_cast<WEJobImpl*>(engine->convertJob(text.c_str(), converted));
  }
  // A missing value gives "(none)", so it cannot be mistaken for one that is empty.
  std::string valueOf(WEJobNodeImpl* node, const char* name) {
    WECallCtx ctx;
    VqbString text;
    WEJobNodeDefaultValue* value = node->findDefaultValue(&ctx, name);
    if (value == nullptr) return "(none)";
    value->getValue(0, 0, text);
    return text.str();
  }
  WECallCtx ctx;
};

TEST_F(ConverterTest, APagedDocumentBecomesAChainOfDataflowNodes) {
  // Takes the lines logged so far, so that the next call returns only those of the conversion.
  newLogLines();
  bool converted = false;
  WEJobImpl* job = convert(designer("1.0", 3), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  std::string log = newLogLines();
  EXPECT_TRUE(converted);
  ASSERT_EQ(job->nodes().size(), 3u);
  WEJobNodeImpl* previous = nullptr;
  for (int p = 0; p < 3; p++) {
    WEJobNodeImpl* node = job->nodes()[(size_t)p];
    EXPECT_EQ(node->id().str(), "DATAFLOW_" + std::to_string(p));
    // Only the first page hangs under the root node; each later one is checked as the single
    // successor of the node before it.
    if (p == 0) EXPECT_EQ(node->container(), job->rootNode());
    else {
      ASSERT_EQ(previous->successors().size(), 1u);
      EXPECT_EQ(previous->successors()[0].node, node);
      EXPECT_EQ(previous->successors()[0].slot, 0);
    }
    WEJobNodeDefaultValue* value = node->findDefaultValue(&ctx, "JOB");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getType(), 2);
    // Follows the path a reader of the job takes: the JOB value gives the resource id, and the
    // resource's location is the page document.
    WEResourceImpl* resource = job->findResource(&ctx, valueOf(node, "JOB").c_str());
    ASSERT_NE(resource, nullptr);
    VqbString type, location;
    resource->getType(type);
    resource->getLocation(location);
    EXPECT_EQ(type.str(), "DATAFLOW");
    VqDom page;
    ASSERT_TRUE(page.loadXML(location.c_str()));
    std::string names;
    for (VqDomNode c = page.getRoot().getFirstChild(); !c.null(); c = c.getNextSibling()) names += c.getName().str() + ",";
    EXPECT_EQ(names, "property,shared,page,") << "the shared children and one page as the last";
    // The third child is the page, after property and shared. Its n must equal the node's
    // position, which shows that pages keep their order and none is used twice.
    VqDomNode last = page.getRoot().getFirstChild().getNextSibling().getNextSibling();
    EXPECT_EQ(last.getAttributeValue("n").str(), std::to_string(p));
    previous = node;
  }
  FlowProperty* author = job->getPropertySet(&ctx)->findProperty(VqbString("AUTHOR"));
  ASSERT_NE(author, nullptr);
  // Index 1 is the second value, so a property with several values is copied whole.
  EXPECT_EQ(author->getValue(1).str(), "bob");
  EXPECT_NE(log.find("Tolvern Job page count: 3"), std::string::npos) << log;
  EXPECT_NE(log.find("NOTE - Any Tolvern job using setvar() in an expression"), std::string::npos) << log;
  EXPECT_NE(log.find("       declared and the output value mapped to that input."), std::string::npos) << log;
  EXPECT_NE(log.find("DATAFLOW job type"), std::string::npos);
  job->release();

  job = convert(designer("1.0", 1));
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  log = newLogLines();
  EXPECT_EQ(log.find("NOTE"), std::string::npos) << "one page gives no note";
  EXPECT_NE(log.find("Conversion complete successfully"), std::string::npos) << log;
  job->release();
}

TEST_F(ConverterTest, VersionsAndRefusals) {
  // Each version other than "1.0" reaches the data conversion: 1.05 lies between the two accepted
  // forms and is refused, as are texts that are no number, while 1.1 is the lowest that converts.
  const struct {
    std::string version;
    int number; /* 0 converts */
  } cases[] = {{"1.05", 1645}, {"0.9", 1645}, {"abc", 1645}, {"", 1645}, {"1.1", 0}, {"2", 0}};
  for (const auto& c : cases) {
    WEJobImpl* job = convert(designer(c.version, 1));
    if (c.number == 0) {
      ASSERT_NE(job, nullptr) << c.version << ": " << engine->getLastError().c_str();
      ASSERT_EQ(job->nodes().size(), 1u);
      EXPECT_EQ(job->nodes()[0]->id().str(), "VQ001");
      EXPECT_EQ(job->nodes()[0]->mapFailBehavior, 2);
      job->release();
    } else {
      EXPECT_EQ(job, nullptr) << c.version;
      EXPECT_EQ(engine->getLastError().str(), message(c.number, c.version.c_str())) << c.version;
    }
  }
  newLogLines();
  // The version is accepted but there is no page, which is refused only after the job has been
  // created. The log line shows that the data conversion gave the refusal.
  EXPECT_EQ(convert(designer("1.1", 0)), nullptr);
  EXPECT_EQ(engine->getLastError().str(), message(1646));
  EXPECT_NE(newLogLines().find("DataJob conversion failed"), std::string::npos);

  // Called directly, because convertJob sends a 1.1 document to the data conversion and the paged
  // one would never see it.
  JobConverter converter(engine);
  WEJobImpl* job = nullptr;
  EXPECT_FALSE(converter.convertPagedJob(designer("1.1", 1).c_str(), &job));
  VqbString error;
  converter.getLastError(error);
  EXPECT_EQ(error.str(), message(1643, "1.1"));
  // The same converter is used again: the new refusal replaces the message of the one before, and
  // job is set back to null at the start of each call.
  EXPECT_FALSE(converter.convertDataJob("<?xml version=\"1.0\"?><other class=\"tolvernjob\"/>", &job));
  converter.getLastError(error);
  EXPECT_EQ(error.str(), message(1596));
  EXPECT_EQ(job, nullptr);

  VqbString version;
  bool unreadable = false;
  // The class may differ in letter case and still match.
  EXPECT_EQ(converter.isDesignerJob("<?xml version=\"1.0\"?><velquordocument class=\"TOLVERNJOB\" version=\"1.0\"/>",
                                    version, unreadable),
            1);
  EXPECT_EQ(version.str(), "1.0");
  // A text that does not parse and a readable document of another class both give 0; only the flag
  // tells them apart.
  EXPECT_EQ(converter.isDesignerJob("<a", version, unreadable), 0);
  EXPECT_TRUE(unreadable);
  EXPECT_EQ(converter.isDesignerJob("<?xml version=\"1.0\"?><velquordocument class=\"wfjob\"/>", version, unreadable), 0);
  EXPECT_FALSE(unreadable);
}

TEST_F(ConverterTest, ADataJobTakesItsWorkflowInputsAndOutputs) {
  // One input and two outputs, the fewest that show the output nodes being chained. B has no
  // description, which must not stop the conversion.
  std::string tables =
      "<paramtable name=\"WFINPUTS\"><param name=\"CUSTOMER\" description=\"who buys\"/></paramtable>"
      "<paramtable name=\"WFOUTPUTS\"><param name=\"A\" description=\"first\"/><param name=\"B\"/></paramtable>";
  bool converted = false;
  WEJobImpl* job = convert(designer("1.1", 1, tables), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  EXPECT_TRUE(converted);
  WEJobVariableDefinitionImpl* customer = job->findVariableDefinition(&ctx, "CUSTOMER");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->getScope(), 1);
  EXPECT_EQ(customer->getType(), 0);
  VqbString text;
  customer->getDescription(text);
  EXPECT_EQ(text.str(), "who buys");
  WEJobNodeImpl* vq = job->findNodeNoLock("VQ001");
  ASSERT_NE(vq, nullptr);
  WEJobNodeMapping* mapping = vq->findMapping(&ctx, "CUSTOMER");
  ASSERT_NE(mapping, nullptr);
  mapping->getSource(text);
  EXPECT_EQ(text.str(), "CUSTOMER");
  EXPECT_EQ(mapping->getMappingType(), 0);
  EXPECT_TRUE(vq->findDefaultValue(&ctx, "CUSTOMER")->getNullMacro());
  // The input's default value is the macro made from its own name, with two percent signs on
  // either side.
  EXPECT_EQ(valueOf(vq, "CUSTOMER"), "%%CUSTOMER%%");
  EXPECT_EQ(job->findVariableDefinition(&ctx, "B")->getScope(), 2);

  // The outputs follow the dataflow node in table order, so A is its only successor and B is the
  // successor of A.
  ASSERT_EQ(vq->successors().size(), 1u);
  WEJobNodeImpl* a = vq->successors()[0].node;
  EXPECT_EQ(a->type().str(), "JOBVARIABLE");
  EXPECT_EQ(valueOf(a, "NAME"), "A");
  EXPECT_EQ(valueOf(a, "OPERATION"), "ASSIGN");
  ASSERT_EQ(a->successors().size(), 1u);
  WEJobNodeImpl* b = a->successors()[0].node;
  EXPECT_EQ(valueOf(b, "NAME"), "B");
  // B takes its value from VQ001 and not from the node before it in the chain.
  b->findMapping(&ctx, "PARAMETER")->getSource(text);
  EXPECT_EQ(text.str(), "VQ001.B");

  /* the converted job reads back from its own document */
  VqbString document;
  ASSERT_TRUE(job->toXml(&ctx, document)) << ctx.message.c_str();
  job->release();
  job = convert(document.str(), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  // The flag is false because the text is already a workflow job and is read without conversion.
  // The three nodes are VQ001 and the two output nodes.
  EXPECT_FALSE(converted) << "a workflow job document";
  EXPECT_EQ(job->nodes().size(), 3u);
  job->release();
}

}  // namespace

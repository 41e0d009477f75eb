/* The job document: the tree that the writer makes, the reader's rules for
** values, properties and links, its refusals, and a fixed point over a job
** with every kind of content. */
#include "serialization.h"

#include <string>

#include "../testing/job_fixture.h"
#include "domxml.h"
#include "flowbase.h"
#include "logcore.h"

namespace {

// Gives the tests a writer and a reader for the job document, both without execution state.
// Writing reports into ctx, while reading reports into readCtx, so a refused read can be examined
// without touching the context that the building steps use. A job that read returns belongs to the
// test, which must release it.
class DocumentTest : public JobFixture {
 protected:
  // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
  // failed write the test therefore goes on with whatever text holds.
  std::string write(WEJobImpl* from) {
    VqbString text;
    EXPECT_TRUE(jobToXml(&ctx, from, text, false)) << ctx.message.c_str();
    return text.str();
  }
  /* A new job read from text; null (released) when the read fails. */
  WEJobImpl* read(const std::string& text) {
    WEJobImpl* made = newJob();
    // A fresh context for each read, so failed and message speak of the latest document alone.
    readCtx = WECallCtx();
    if (!jobFromXml(&readCtx, made, text.c_str(), 0)) {
      made->release();
      return nullptr;
    }
    return made;
  }
  // Wraps job in a valid root element. What after holds becomes a sibling of the job element, not
  // a child of it, which is where the reader looks for resources.
  static std::string doc(const std::string& job, const std::string& after = "") {
    return "<?xml version=\"1.0\"?><velquordocument class=\"wfjob\" version=\"1\">" + job + after +
           "</velquordocument>";
  }
  WECallCtx readCtx;
};

TEST_F(DocumentTest, ANewJobWritesAJobElementWithItsFourAttributesAlone) {
  std::string text = write(job);
  VqDom dom;
  ASSERT_TRUE(dom.loadXML(text.c_str()));
  VqDomNode root = dom.getRoot();
  EXPECT_EQ(root.getName().str(), "velquordocument");
  EXPECT_EQ(root.getAttributeValue("class").str(), "wfjob");
  EXPECT_EQ(root.getAttributeValue("version").str(), "1");
  VqDomNode element = root.getFirstChild();
  EXPECT_EQ(element.getName().str(), "job");
  // With no properties, values, definitions or nodes, the writer leaves the section elements out
  // altogether instead of writing them empty.
  EXPECT_TRUE(element.getFirstChild().null());
  EXPECT_TRUE(element.getNextSibling().null());
  EXPECT_EQ(element.getAttributeValue("errbehavior").str(), "0");
  VqbString id;
  job->getId(&ctx, id);
  EXPECT_EQ(element.getAttributeValue("id").str(), id.str());
  WEJobImpl* back = read(text);
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  EXPECT_EQ(back->idNoLock().str(), id.str());
  EXPECT_EQ(back->getNodeCounter(), job->getNodeCounter());
  back->release();
  VqbString untouched("kept");
  EXPECT_TRUE(jobToXml(&ctx, nullptr, untouched, false));
  EXPECT_EQ(untouched.str(), "kept");
}

TEST_F(DocumentTest, PropertyValuesAndNulls) {
  FlowProperty* p = job->getPropertySet(&ctx)->getProperty(VqbString("P"));
  VqbString null;
  null.setNull();
  p->setValue(VqbString("x"), 0);
  // The null sits between two texts on purpose: if the writer or reader dropped it, the count
  // would fall to 2 and z would move from index 2 to index 1.
  p->setValue(null, 1);
  p->setValue(VqbString("z"), 2);
  WEJobImpl* back = read(write(job));
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  FlowProperty* q = back->getPropertySet(&ctx)->findProperty(VqbString("P"));
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->getValueCount(), 3);
  EXPECT_EQ(q->getValue(0).str(), "x");
  EXPECT_TRUE(q->getValue(1).isNull());
  EXPECT_EQ(q->getValue(2).str(), "z");
  back->release();

  // An empty value element is an empty text and not a null; only isnull makes a null, and TRUE in
  // capitals counts.
  back = read(doc("<job id=\"J\" newnodecounter=\"0\"><propset><prop name=\"E\"><value/><value isnull=\"TRUE\"/>"
                  "</prop></propset></job>"));
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  q = back->getPropertySet(&ctx)->findProperty(VqbString("E"));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->getValue(0).isNull());
  EXPECT_EQ(q->getValue(0).str(), "");
  EXPECT_TRUE(q->getValue(1).isNull());
  back->release();
}

TEST_F(DocumentTest, DefaultValuesScalarTableAndTypeFour) {
  ImplWEJobDefaultValue* scalar = job->createDefaultValue(&ctx, "S");
  scalar->setValue(&ctx, "hello", 0, 0);
  ImplWEJobDefaultValue* raw = job->createDefaultValue(&ctx, "R");
  raw->setType(&ctx, 4);
  // The percent signs look like something to resolve; type 4 has to carry them through the
  // document unchanged.
  raw->setValue(&ctx, "%%not resolved%%", 0, 0);
  ImplWEJobDefaultValue* table = job->createDefaultValue(&ctx, "T");
  table->setType(&ctx, 1);
  table->addColumn(&ctx, "A");
  table->addColumn(&ctx, "B");
  for (int r = 0; r < 2; r++) {
    table->addRow(&ctx);
    // setValue takes the column before the row, and so does getValue. In the second pass a1 goes
    // to column 0, row 1 and b1 to column 1, row 1. The default value entries of vqflowrun.h are
    // addressed the other way round, row first.
    table->setValue(&ctx, ("a" + std::to_string(r)).c_str(), 0, r);
    table->setValue(&ctx, ("b" + std::to_string(r)).c_str(), 1, r);
  }
  ImplWEJobDefaultValue* uris = job->createDefaultValue(&ctx, "U");
  uris->setType(&ctx, 3);
  uris->addColumn(&ctx, "FIRST");
  uris->addColumn(&ctx, "SECOND");
  uris->addRow(&ctx);
  uris->setValue(&ctx, "wt:one", 0, 0);
  uris->setValue(&ctx, "wt:two", 1, 0);
  std::string text = write(job);
  // A scalar is written in the form of a table with one row and one cell, and with its type as a
  // name, not a number. The text is fixed here because a round trip alone would not notice a
  // change of format made in both writer and reader.
  EXPECT_NE(text.find("<val name=\"S\" type=\"STRING\" nullmacro=\"0\"><row><col>hello</col></row></val>"),
            std::string::npos)
      << text;
  WEJobImpl* back = read(text);
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  VqbString value;
  back->findDefaultValue(&ctx, "S")->getValue(0, 0, value);
  EXPECT_EQ(value.str(), "hello");
  ImplWEJobDefaultValue* r = back->findDefaultValue(&ctx, "R");
  EXPECT_EQ(r->getType(), 4);
  r->getValue(0, 0, value);
  EXPECT_EQ(value.str(), "%%not resolved%%") << "a type-4 value reads back";
  ImplWEJobDefaultValue* t = back->findDefaultValue(&ctx, "T");
  ASSERT_EQ(t->getRowCount(), 2);
  ASSERT_EQ(t->getColumnCount(), 2);
  t->getColumnHeader(1, value);
  EXPECT_EQ(value.str(), "B");
  t->getValue(1, 1, value);
  EXPECT_EQ(value.str(), "b1");
  ImplWEJobDefaultValue* u = back->findDefaultValue(&ctx, "U");
  ASSERT_EQ(u->getColumnCount(), 2) << "a table of another type keeps its columns";
  u->getValue(1, 0, value);
  EXPECT_EQ(value.str(), "wt:two");
  back->release();

  /* a scalar takes its first cell; later rows are not read */
  back = read(doc("<job id=\"J\" newnodecounter=\"0\"><valset><val name=\"S\" type=\"STRING\"><row/>"
                  "<row><col>first</col><col>x</col></row><row><col>second</col></row></val>"
                  "<val name=\"M\" type=\"STRING\" nullmacro=\"yes\"/><val name=\"N\" nullmacro=\"0\"/>"
                  "<val name=\"O\"/></valset></job>"));
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  ImplWEJobDefaultValue* s = back->findDefaultValue(&ctx, "S");
  s->getValue(0, 0, value);
  // The leading empty row has no cell, so it is passed over and the value comes from the row after
  // it. The cell x and the later row are dropped, which leaves a row count of 1.
  EXPECT_EQ(value.str(), "first");
  EXPECT_EQ(s->getRowCount(), 1);
  // The value yes sets the flag; 0 and a missing attribute both leave it unset.
  EXPECT_TRUE(back->findDefaultValue(&ctx, "M")->getNullMacro());
  EXPECT_FALSE(back->findDefaultValue(&ctx, "N")->getNullMacro());
  EXPECT_FALSE(back->findDefaultValue(&ctx, "O")->getNullMacro());
  back->release();
}

// Each case must fail with a message. 288 answers a wrong root name, 289 a class that is missing
// or different, and 290 the version 1.0, which does not pass for 1. The case with 1632 repeats a
// successor under two slots, so a different slot does not make a second link to the same node
// acceptable.
TEST_F(DocumentTest, RefusedDocuments) {
  const struct {
    std::string text;
    int number; /* 0: a text of its own */
    // With a number, the argument put into that message, or null for none. With number 0, the
    // whole expected message, compared for equality; null then asks only that the message is not
    // empty.
    const char* starts;
  } cases[] = {
      {"<?xml version=\"1.0\"?><other/>", 288, nullptr},
      {"<?xml version=\"1.0\"?><velquordocument class=\"WFJOB\" version=\"1.0\"/>", 290, nullptr},
      {"<?xml version=\"1.0\"?><velquordocument class=\"tolvernjob\" version=\"1\"/>", 289, nullptr},
      {"<?xml version=\"1.0\"?><velquordocument version=\"1\"/>", 289, nullptr},
      {"not xml", 0, nullptr},
      {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><velquordocument/>", 0, nullptr},
      {doc("<job id=\"J\" newnodecounter=\"0\"><node id=\"A\" type=\"FORK\"/><node id=\"A\" type=\"FORK\"/></job>"),
       1626, "A"},
      {doc("<job id=\"J\" newnodecounter=\"-1\"/>"), 0, "Invalid 'newnodecounter' value: -1"},
      {doc("<job id=\"J\" newnodecounter=\"0\"><vardefset><vardef name=\"V\" type=\"STRING\" scope=\"INPUT\">"
           "<col>c</col></vardef></vardefset></job>"),
       0, "Variable definition 'V' is not a table and takes no columns."},
      {doc("<job id=\"J\" newnodecounter=\"0\"><node id=\"A\" type=\"TERMINATE\"><subnodes>"
           "<subnode id=\"B\" slot=\"0\"/><subnode id=\"B\" slot=\"1\"/></subnodes></node>"
           "<node id=\"B\" type=\"TERMINATE\"/></job>"),
       1632, nullptr},
      {doc("<job id=\"J\" newnodecounter=\"0\"/>", "<DATAFLOW id=\"r\"><a/></DATAFLOW><DATAFLOW id=\"r\"><a/></DATAFLOW>"),
       1509, nullptr},
  };
  for (const auto& c : cases) {
    WEJobImpl* back = read(c.text);
    EXPECT_EQ(back, nullptr) << c.text;
    // Reached only when a document is wrongly accepted; the job is released and the loop goes on
    // to the remaining cases.
    if (back) back->release();
    EXPECT_EQ(readCtx.failed, 1) << c.text;
    if (c.number > 0) EXPECT_EQ(readCtx.message.str(), message(c.number, c.starts)) << c.text;
    else if (c.starts) EXPECT_EQ(readCtx.message.str(), c.starts) << c.text;
    else EXPECT_FALSE(readCtx.message.isEmpty()) << c.text;
  }
  /* a counter below the job's own */
  WEJobImpl* into = newJob();
  WECallCtx local;
  // The counter may stay or grow but not shrink: with 5 in the job, a document with 4 is refused
  // and one with 5 is taken, so the bound is inclusive.
  into->setNodeCounter(5);
  EXPECT_FALSE(jobFromXml(&local, into, doc("<job id=\"J\" newnodecounter=\"4\"/>").c_str(), 0));
  EXPECT_EQ(local.message.str(), "Invalid 'newnodecounter' value: 4");
  // Clears the failure of the refused read before the same job is read into again.
  local = WECallCtx();
  EXPECT_TRUE(jobFromXml(&local, into, doc("<job id=\"J\" newnodecounter=\"5\"/>").c_str(), 0)) << local.message.c_str();
  into->release();
}

TEST_F(DocumentTest, LinksResourcesAndSkippedNames) {
  // F names A before A's own element appears, so links can be resolved only once the nodes of the
  // document exist. Mind the element names: child entries give the contained nodes, while subnode
  // entries give the successors with their slots.
  std::string text = doc(
      "<job id=\"J\" newnodecounter=\"3\" errbehavior=\"2\" mapfailbehavior=\"1\">"
      "<node id=\"B\" type=\"TERMINATE\" istoplevel=\"0\"><valset><val name=\"JOB\" type=\"RESOURCE\"><row><col>r1</col>"
      "</row></val></valset></node>"
      "<node id=\"F\" type=\"FORK\" istoplevel=\"1\"><children><child id=\"A\"/><child id=\"GHOST\"/></children></node>"
      "<node id=\"A\" type=\"TERMINATE\"><subnodes><subnode id=\"B\" slot=\"3\"/><subnode id=\"NONE\" slot=\"1\"/>"
      "</subnodes></node></job>",
      "<DATAFLOW id=\"r1\"><tolvern><x a=\"1\"/></tolvern></DATAFLOW>");
  std::string lines;
  // The lambda captures nothing, so that it converts to a plain function pointer; lines reaches it
  // through the data argument.
  vq_log_set_sink([](void* data, const char* line, size_t size) { static_cast<std::string*>(data)->append(line, size); },
                  &lines);
  WEJobImpl* back = read(text);
  // Taken off before the ASSERT below, which may leave the test at once: the sink would otherwise
  // keep a pointer to lines after its destruction.
  vq_log_set_sink(nullptr, nullptr);
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  /* the links to nodes the document lacks go, each with a warning in the job's log naming both nodes */
  EXPECT_NE(lines.find(" 4 VQ.WorkFlow.Job: [ROOT]The contained node GHOST of node F is left out: " + message(1625)),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find(" 4 VQ.WorkFlow.Job: [ROOT]The successor NONE of node A is left out: " + message(1625)),
            std::string::npos)
      << lines;
  EXPECT_EQ(back->getNodeCounter(), 3u);
  int value = 0;
  back->getErrorBehavior(&ctx, &value);
  EXPECT_EQ(value, 2);
  WEJobNodeImpl* f = back->findNodeNoLock("F");
  WEJobNodeImpl* a = back->findNodeNoLock("A");
  WEJobNodeImpl* b = back->findNodeNoLock("B");
  ASSERT_TRUE(f && a && b);
  EXPECT_EQ(f->container(), back->rootNode());
  // A has no istoplevel attribute; its container comes from F's child entry alone.
  EXPECT_EQ(a->container(), f);
  // The entry for NONE is gone without leaving a gap, so B is at index 0, and its slot is the 3
  // from the document, not its position.
  ASSERT_EQ(a->successors().size(), 1u);
  EXPECT_EQ(a->successors()[0].node, b);
  EXPECT_EQ(a->successors()[0].slot, 3);
  WEResourceImpl* resource = back->findResource(&ctx, "r1");
  ASSERT_NE(resource, nullptr);
  VqbString location;
  resource->getLocation(location);
  // The location is the XML text of the element inside the resource element, without an XML
  // declaration.
  EXPECT_EQ(location.str(), "<tolvern><x a=\"1\"/></tolvern>");
  back->release();
}

/* Whatever resource the reader takes is written again and read back the
** same: one without content or with only text has no location. */
TEST_F(DocumentTest, EveryResourceTheReaderTakesIsWrittenAgain) {
  // Of two elements inside a resource the first alone is kept. The nested job document has no job
  // element and is still taken, since a resource's content is carried as text and not read as a
  // job here.
  const struct {
    const char* element;
    const char* location;
  } cases[] = {{"<DATAFLOW id=\"r1\"/>", ""},
               {"<DATAFLOW id=\"r1\">only text</DATAFLOW>", ""},
               {"<DATAFLOW id=\"r1\"><a/><b/></DATAFLOW>", "<a/>"},
               {"<WORKFLOW id=\"r1\"><velquordocument class=\"wfjob\" version=\"1\"/></WORKFLOW>",
                "<velquordocument class=\"wfjob\" version=\"1\"/>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    WEJobImpl* back = read(doc("<job id=\"J\" newnodecounter=\"0\"/>", c.element));
    ASSERT_NE(back, nullptr) << readCtx.message.c_str();
    VqbString text;
    WECallCtx written;
    EXPECT_TRUE(jobToXml(&written, back, text, false)) << written.message.c_str();
    back->release();
    // The location is checked on the second job, after read, write and read, so a resource that
    // the writer skipped or altered would show here.
    WEJobImpl* again = read(text.str());
    ASSERT_NE(again, nullptr) << readCtx.message.c_str();
    WEResourceImpl* resource = again->findResource(&ctx, "r1");
    ASSERT_NE(resource, nullptr);
    VqbString location;
    resource->getLocation(location);
    EXPECT_EQ(location.str(), c.location);
    again->release();
  }
}

// Writes a filled job, reads it and writes it again: both texts must be equal. The second half
// takes the same job through toXml, saveToFile and loadJob, the last into a job that already has
// nodes.
TEST_F(DocumentTest, AJobOfEveryKindOfContentIsAFixedPoint) {
  job->setErrorBehavior(&ctx, 1);
  // The ampersand and angle brackets must be escaped in the document and come back as they were.
  job->getPropertySet(&ctx)->getProperty(VqbString("owner"))->setValue(VqbString("ann & bob <x>"), 0);
  WEJobVariableDefinitionImpl* definition = job->createVariableDefinition(&ctx, "ROWS");
  definition->setType(&ctx, 1);
  definition->setScope(&ctx, 2);
  definition->setDescription(&ctx, "the rows");
  definition->addColumn(&ctx, "ID");
  job->createDefaultValue(&ctx, "D")->setValue(&ctx, "d", 0, 0);
  WEJobNodeImpl* fork = node("FORK", nullptr);
  WEJobNodeImpl* first = node("DATAFLOW", "N1");
  // A null id leaves the naming to the job; this node is expected below as JOBVARIABLE_1.
  WEJobNodeImpl* second = node("JOBVARIABLE", nullptr);
  ASSERT_TRUE(job->rootNode()->addNext(&ctx, fork, nullptr));
  ASSERT_TRUE(fork->addNext(&ctx, first, nullptr)) << ctx.message.c_str();
  // addSubnode is what makes second a successor of first, as the successors check on N1 further
  // down shows; the name suggests containment.
  ASSERT_TRUE(first->addSubnode(&ctx, second, nullptr)) << ctx.message.c_str();
  first->setWorkType(&ctx, 2);
  first->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString("first"), 0);
  first->createDefaultValue(&ctx, "IN")->setValue(&ctx, "v", 0, 0);
  WEJobNodeMapping* mapping = first->createMapping(&ctx, "IN");
  // No node N0 exists in this job. The source is kept as text, and neither writing nor reading
  // requires its node.
  mapping->setSource(&ctx, "N0.OUT");
  mapping->setMappingType(&ctx, 1);
  mapping->addColumnMapping(&ctx, "a", "b");
  WEResourceImpl* resource = job->createResource(&ctx, "DATAFLOW", "res");
  // An XML declaration may stand only at the start of a document, so the writer cannot copy this
  // text into the resource element as it is.
  resource->setLocation(&ctx, "<?xml version=\"1.0\"?><doc><p>t</p></doc>");
  std::string once = write(job);
  WEJobImpl* back = read(once);
  ASSERT_NE(back, nullptr) << readCtx.message.c_str();
  std::string twice = write(back);
  EXPECT_EQ(once, twice);
  // Equal texts alone would also result if both writes left the column mapping out, so its element
  // is looked for directly.
  EXPECT_NE(once.find("<mapcol source=\"a\" target=\"b\"/>"), std::string::npos) << once;
  back->release();

  /* the job's own operations go through the document */
  VqbString text;
  ASSERT_TRUE(job->toXml(&ctx, text)) << ctx.message.c_str();
  EXPECT_EQ(text.str(), once);
  std::string path = home + "/saved.xml";
  ASSERT_TRUE(job->saveToFile(&ctx, path.c_str())) << ctx.message.c_str();
  WEJobImpl* other = newJob();
  // Shares its id with a node of the source job but has another type. After loadJob the same
  // object must be a DATAFLOW node with the loaded links, so a pointer held to it stays valid,
  // while GONE, which the source lacks, is removed.
  WEJobNodeImpl* kept = other->createNode(&ctx, "FORK", "N1");
  other->createNode(&ctx, "FORK", "GONE");
  ASSERT_TRUE(other->loadJob(&ctx, job)) << ctx.message.c_str();
  EXPECT_EQ(other->findNodeNoLock("N1"), kept) << "a node whose id survives keeps its object";
  EXPECT_EQ(other->findNodeNoLock("GONE"), nullptr);
  int count = 0;
  other->getNodeCount(&ctx, &count);
  // The fork, N1 and JOBVARIABLE_1; the root node is not counted.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(kept->successors().size(), 1u);
  EXPECT_EQ(kept->successors()[0].node->id().str(), "JOBVARIABLE_1");
  EXPECT_EQ(kept->type().str(), "DATAFLOW");
  EXPECT_EQ(other->idNoLock().str(), job->idNoLock().str());
  EXPECT_FALSE(other->loadXml(&ctx, "<?xml version=\"1.0\"?><velquordocument class=\"wfjob\" version=\"2\"/>"));
  other->release();
}

}  // namespace

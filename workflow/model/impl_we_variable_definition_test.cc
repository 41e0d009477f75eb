/* Variable definitions: type rules, columns, the text forms and the bean
** text with its escaping. */
#include "impl_we_variable_definition.h"

#include <string>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "domxml.h"

namespace {

using Definitions = JobFixture;

// Checks variable definitions through a job: the rules that tie columns to the type, the plain XML
// form, the bean text and the copy between jobs. Most tests create definitions on the fixture's
// job, change them through the definition interface and compare the text that comes back. The
// escaping test calls writeBeanProperty directly and needs no job. The last test builds a second
// job, copies it over the first and checks what was carried over and what was dropped.
TEST_F(Definitions, TypesAndColumns) {
  WEJobVariableDefinition* d = job->createVariableDefinition(&ctx, "v");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->addColumn(&ctx, "c"), -1);
  EXPECT_FALSE(d->clearColumns(&ctx));
  EXPECT_FALSE(d->deleteColumn(&ctx, 0));
  ASSERT_TRUE(d->setType(&ctx, 1));
  EXPECT_EQ(d->addColumn(&ctx, "c1"), 0);
  EXPECT_EQ(d->addColumn(&ctx, "c2"), 1);
  EXPECT_FALSE(d->deleteColumn(&ctx, -1));
  // An index past the end answers true but removes nothing, while a negative index answers false.
  // The count of 2 below confirms it.
  EXPECT_TRUE(d->deleteColumn(&ctx, 9));
  EXPECT_EQ(d->getColumnCount(), 2);
  // The unknown type 5 is also answered with true, yet type 1 and both columns stay. The return
  // value alone therefore doesn't tell whether the type changed.
  EXPECT_TRUE(d->setType(&ctx, 5));
  EXPECT_EQ(d->getType(), 1);
  EXPECT_EQ(d->getColumnCount(), 2);
  VqbString name;
  d->getColumnName(5, name);
  EXPECT_EQ(name.str(), "");
  // Going back to type 0 drops the columns, so the count falls from 2 to 0.
  EXPECT_TRUE(d->setType(&ctx, 0));
  EXPECT_EQ(d->getColumnCount(), 0);
  // The scope is stored as given: 77 is accepted and read back unchanged.
  EXPECT_TRUE(d->setScope(&ctx, 77));
  EXPECT_EQ(d->getScope(), 77);
}

TEST_F(Definitions, ToXmlOfScalarAndTable) {
  WEJobVariableDefinition* alpha = job->createVariableDefinition(&ctx, "alpha");
  VqbString text;
  ASSERT_TRUE(alpha->toXml(&ctx, text));
  // A definition of type 0 writes its bare name, with no element around it.
  EXPECT_EQ(text.str(), "alpha");

  WEJobVariableDefinition* tab = job->createVariableDefinition(&ctx, "tab");
  tab->setType(&ctx, 1);
  tab->addColumn(&ctx, "c1");
  tab->addColumn(&ctx, "c2");
  // The text still holds "alpha" from the first call. It must be replaced, not appended to, or the
  // root element checked below would not be all that the text holds.
  ASSERT_TRUE(tab->toXml(&ctx, text));
  VqDom dom;
  ASSERT_TRUE(dom.loadXML(text.c_str())) << text.c_str();
  VqDomNode root = dom.getRoot();
  EXPECT_EQ(root.getName().str(), "table");
  EXPECT_EQ(root.getAttributeValue("name").str(), "tab");
  int cols = 0;
  // The loop counts the children while checking them, so column order matters: child 0 must be c1
  // and child 1 must be c2.
  for (VqDomNode col = root.getFirstChild(); !col.null(); col = col.getNextSibling(), cols++) {
    EXPECT_EQ(col.getName().str(), "col");
    EXPECT_EQ(col.getAttributeValue("type").str(), "4");
    EXPECT_EQ(col.getAttributeValue("name").str(), cols == 0 ? "c1" : "c2");
  }
  EXPECT_EQ(cols, 2);
}

TEST_F(Definitions, BeanTextOfNoDefinitionsHasAnEmptyList) {
  VqbString text;
  ASSERT_TRUE(job->writeVariableDefinitionBeans(&ctx, text));
  // Searching backwards from position 0 can match only at position 0, so this is a test for a
  // prefix.
  EXPECT_EQ(text.str().rfind("<?xml version='1.0' encoding='UTF-8'?><beans ", 0), 0u);
  EXPECT_NE(text.str().find("<bean id='VarDefs' class='java.util.ArrayList'><constructor-arg><list>"
                            "</list></constructor-arg></bean></beans>"),
            std::string::npos)
      << text.c_str();
  // The whole bean text is a single line, even between the XML declaration and the root element.
  EXPECT_EQ(text.str().find('\n'), std::string::npos);
}

TEST_F(Definitions, BeanTextOfATableDefinition) {
  WEJobVariableDefinition* d = job->createVariableDefinition(&ctx, "rows");
  d->setType(&ctx, 1);
  d->setScope(&ctx, 2);
  d->setDescription(&ctx, "a & b");
  d->addColumn(&ctx, "c<1");
  VqbString text;
  ASSERT_TRUE(job->writeVariableDefinitionBeans(&ctx, text));
  // The expected string fixes the order of the properties as well as their values. Type 1 appears
  // as TABLE, scope 2 as OUTPUT, and both the description and the column name are escaped once.
  EXPECT_NE(text.str().find("<bean factory-bean='JobVariableFactoryBean' factory-method='createInstance'>"
                            "<constructor-arg index='0'><value>TABLE</value></constructor-arg>"
                            "<property name='name' value='rows'/>"
                            "<property name='description' value='a &amp; b'/>"
                            "<property name='scope' value='OUTPUT'/>"
                            "<property name='columns'><list><value>c&lt;1</value></list></property></bean>"),
            std::string::npos)
      << text.c_str();
  // The search above sees only one fragment; parsing shows that the complete text is well formed.
  VqDom dom;
  EXPECT_TRUE(dom.loadXML(text.c_str())) << dom.getErrorMessage().c_str();
}

// The cases show why the ampersand goes first: "&'<" must give "&amp;&apos;&lt;", and a later
// ampersand pass would turn "&apos;" into "&amp;apos;". Text that already looks escaped is escaped
// again, so "&lt;" becomes "&amp;lt;". A double quote can stay as it is because the attributes are
// delimited by single quotes.
TEST(BeanProperty, NameAndValueAreEscapedInOrder) {
  struct {
    const char* name;
    const char* value;
    const char* written;
  } cases[] = {
      {"p", "&'<", "<property name='p' value='&amp;&apos;&lt;'/>"},
      {"p", "&lt;", "<property name='p' value='&amp;lt;'/>"},
      {"p", "plain > \"", "<property name='p' value='plain > \"'/>"},
      {"a'b", "v", "<property name='a&apos;b' value='v'/>"},
  };
  for (const auto& c : cases) {
    // The starting text "head" must survive, which shows that the property is appended.
    VqbString text("head");
    WECallCtx ctx;
    ASSERT_TRUE(writeBeanProperty(&ctx, c.name, c.value, text));
    EXPECT_EQ(text.str(), std::string("head") + c.written);
  }
}

TEST_F(Definitions, TheJobLevelCopyKeepsDescriptionsAndReplacesEverything) {
  WEJobImpl* other = newJob();
  ASSERT_NE(other, nullptr);
  WEJobVariableDefinition* d = other->createVariableDefinition(&ctx, "v");
  d->setType(&ctx, 1);
  d->addColumn(&ctx, "c");
  d->setScope(&ctx, 3);
  d->setDescription(&ctx, "kept");
  other->createDefaultValue(&ctx, "dv")->setValue(&ctx, "x", 0, 0);
  other->createResource(&ctx, "file", "R1")->setLocation(&ctx, "/r");
  // This definition exists only in the target job, so its absence after the copy shows that the
  // old list is replaced and not merged.
  job->createVariableDefinition(&ctx, "old");
  ASSERT_TRUE(job->copyJobSettingsFrom(&ctx, other));
  WEJobVariableDefinition* copy = job->findVariableDefinition(&ctx, "v");
  ASSERT_NE(copy, nullptr);
  VqbString text;
  copy->getDescription(text);
  EXPECT_EQ(text.str(), "kept");
  EXPECT_EQ(copy->getScope(), 3);
  EXPECT_EQ(copy->getColumnCount(), 1);
  EXPECT_EQ(job->findVariableDefinition(&ctx, "old"), nullptr);
  job->findDefaultValue(&ctx, "dv")->getValue(0, 0, text);
  EXPECT_EQ(text.str(), "x");
  job->findResource(&ctx, "R1")->getLocation(text);
  EXPECT_EQ(text.str(), "/r");
  VqbString a, b;
  job->getId(&ctx, a);
  other->getId(&ctx, b);
  // The job id is copied too, so both jobs answer the same id afterwards.
  EXPECT_EQ(a, b);
  other->release();
}

}  // namespace

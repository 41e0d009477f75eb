/*
** Tests of the data-flow step engine stand-in: the properties and
** parameter tables of a designer job in document order, the documents it
** refuses, and the test hooks.
*/
#include "stepengine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char k_job[] =
    "<?xml version=\"1.0\"?>"
    "<velquordocument class=\"tolvernjob\" version=\"1.1\">"
    "<property name=\"DESCRIPTION\"><value>Daily load</value></property>"
    "<page name=\"p1\"><property name=\"IGNORED\"><value>x</value></property></page>"
    "<property name=\"NOTES\"><value>a &amp; b</value><value></value><value>c</value></property>"
    "<property name=\"EMPTY\"/>"
    "<paramtable name=\"WFINPUTS\">"
    "<param name=\"CUSTOMER\" description=\"The customer\"/>"
    "<param name=\"REGION\"/>"
    "<param/>"
    "</paramtable>"
    "<paramtable name=\"WFOUTPUTS\"><param name=\"COUNT\" description=\"Rows read\"/></paramtable>"
    "</velquordocument>";

struct EngineFixture : ::testing::Test {
  void SetUp() override {
    engine = createStepEngine(0);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->initialize()) << engine->getLastError().c_str();
  }
  void TearDown() override { engine->release(); }
  StepEngine* engine = nullptr;
};

std::string text_of(const VqbDatavar& v) { return v.isNull() ? "<null>" : v.text(); }

TEST_F(EngineFixture, PropertiesAndParameterTablesInOrder) {
  DesignerJob* job = engine->loadJob(k_job, "", 0);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  StepPropertyIterator* it = job->getPropertyIterator();
  ASSERT_NE(it, nullptr);
  for (int pass = 0; pass < 2; pass++) {
    it->reset();
    std::vector<std::string> seen;
    VqbString name;
    StepValueList* values = nullptr;
    while (it->next(&name, &values)) {
      std::string line = std::string(name.c_str()) + "=";
      for (size_t i = 0; i < values->count(); i++) line += (i ? "|" : "") + text_of(values->value(i));
      seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DESCRIPTION=Daily load", "NOTES=a & b||c", "EMPTY="}));
    EXPECT_FALSE(it->next(&name, &values));
  }

  struct {
    const char* table;
    std::vector<std::pair<std::string, std::string>> rows;
  } tables[] = {
      {"WFINPUTS", {{"CUSTOMER", "The customer"}, {"REGION", "<null>"}, {"<null>", "<null>"}}},
      {"WFOUTPUTS", {{"COUNT", "Rows read"}}},
  };
  for (const auto& t : tables) {
    StepParamTable* table = job->getParamTable(t.table);
    ASSERT_NE(table, nullptr) << t.table;
    ASSERT_EQ(table->getRowCount(), t.rows.size()) << t.table;
    for (size_t r = 0; r < t.rows.size(); r++) {
      VqbDatavar name, description;
      ASSERT_TRUE(table->getValue(r, 0, &name));
      ASSERT_TRUE(table->getValue(r, 1, &description));
      EXPECT_EQ(text_of(name), t.rows[r].first) << t.table << " row " << r;
      EXPECT_EQ(text_of(description), t.rows[r].second) << t.table << " row " << r;
    }
    VqbDatavar v;
    EXPECT_FALSE(table->getValue(t.rows.size(), 0, &v));
    EXPECT_FALSE(table->getValue(0, 2, &v));
  }
  EXPECT_EQ(job->getParamTable("wfinputs"), nullptr);
  EXPECT_EQ(job->getParamTable("OTHER"), nullptr);
  job->release();
}

TEST_F(EngineFixture, DocumentsThatAreNotDesignerJobs) {
  struct {
    const char* text;
    const char* error; /* the start of the error text */
  } cases[] = {
      {"<velquordocument class=\"workflowjob\"/>",
       "the document is not a designer job (class 'workflowjob')"},
      {"<velquordocument/>", "the document is not a designer job (class '')"},
      {"<job class=\"tolvernjob\"/>", "the document is not a designer job (root element 'job')"},
      {"<velquordocument class=\"tolvernjob\"><paramtable><param name=\"A\"/></paramtable>"
       "</velquordocument>",
       "a designer job parameter table has no name"},
      {"<velquordocument class=\"tolvernjob\"><property><value>v</value></property>"
       "</velquordocument>",
       "a designer job property has no name"},
      {"<velquordocument class=\"tolvernjob\">", "the designer job cannot be read: "},
      {"", "the designer job cannot be read: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine->loadJob(c.text, "", 0), nullptr) << c.text;
    EXPECT_EQ(std::string(engine->getLastError().c_str()).rfind(c.error, 0), 0u)
        << c.text << ": " << engine->getLastError().c_str();
  }
  EXPECT_EQ(engine->loadJob(nullptr, "", 0), nullptr);

  /* Without properties or tables: an empty job. */
  DesignerJob* job = engine->loadJob("<velquordocument class=\"tolvernjob\"><page/></velquordocument>", "", 0);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  EXPECT_STREQ(engine->getLastError().c_str(), "");
  VqbString name;
  StepValueList* values = nullptr;
  EXPECT_FALSE(job->getPropertyIterator()->next(&name, &values));
  EXPECT_EQ(job->getParamTable("WFINPUTS"), nullptr);
  job->release();
}

TEST(StepEngine, TestHooksAndInitialisation) {
  stepengineTestFailNextCreate();
  EXPECT_EQ(createStepEngine(0), nullptr);
  StepEngine* engine = createStepEngine(0);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->loadJob(k_job, "", 0), nullptr);
  EXPECT_STREQ(engine->getLastError().c_str(), "the step engine is not initialised");
  stepengineTestFailNextInitialize("the step library is missing");
  EXPECT_FALSE(engine->initialize());
  EXPECT_STREQ(engine->getLastError().c_str(), "the step library is missing");
  EXPECT_TRUE(engine->initialize());
  DesignerJob* job = engine->loadJob(k_job, "", 0);
  ASSERT_NE(job, nullptr);
  job->release();
  engine->release();
}

}  // namespace

/*
** Tests of node XML: the root and reinit rules, job inputs, node inputs
** and their types, node variables on the first exec node, and the texts of
** the refusals.
*/
#include <string>

#include "../testing/job_fixture.h"
#include "we_execnode.h"

namespace {

// Loads small documents through loadNodeXml and reads the results back from the job. load gives
// each call a fresh WECallCtx and keeps its text in lastMessage, so a check right after a load
// sees that call's message alone. Loads within one test add up on the same job, so node ids must
// differ unless a clash or a refill is what is being tested.
class NodeXmlTest : public JobFixture {
 protected:
  // Without out the node goes to a local that starts null and is dropped; with out the caller's
  // pointer serves as both input and output, which the reinit cases need.
  bool load(const std::string& text, WEJobNode** out = nullptr) {
    WEJobNode* made = nullptr;
    WECallCtx call;
    bool ok = job->loadNodeXml(&call, text.c_str(), out ? out : &made);
    lastMessage = call.message.str();
    return ok;
  }
  std::string input(const char* name) {
    VqbString value;
    job->getInput(&ctx, name, value);
    return value.str();
  }
  std::string lastMessage;
};

TEST_F(NodeXmlTest, RootAndTextRefusals) {
  struct Case {
    const char* text;
    const char* message; /* null: the DOM's own message */
  } cases[] = {
      {"", nullptr},
      {"<jobs/>", "Job node XML is not in the correct format."},
      {"<job><paramset><parm name='a'>1</parm></paramset></job>", "Expected 'param', found 'parm'."},
      {"<job><paramset><param>1</param></paramset></job>", "Missing expected name attribute."},
      {"<job><node type='T' id='N1'><paramset><param name='a' type='list'>x</param></paramset></node></job>",
       "Parameter with an invalid type 'list' found."},
      {"<job><node type='T' id='N2'><variableset><var name='a'/></variableset></node></job>",
       "Expected 'variable', found 'var'."},
      {"<job><node type='T' id='N3'><variableset><variable name='a' type='list'/></variableset></node></job>",
       "Parameter with an invalid type 'list' found."},
  };
  // All cases run on one job. A refused load can leave its node behind, so the node cases use N1,
  // N2 and N3; a repeated id would be refused for the id and not for the reason under test.
  for (const Case& c : cases) {
    EXPECT_FALSE(load(c.text)) << c.text;
    if (c.message != nullptr) EXPECT_EQ(lastMessage, c.message) << c.text;
    else EXPECT_FALSE(lastMessage.empty());
  }
  /* the value of the bad type was made before the refusal */
  WEJobNodeImpl* n1 = job->findNodeNoLock("N1");
  ASSERT_NE(n1, nullptr);
  ImplWEJobNodeDefaultValue* a = n1->findDefaultValue(&ctx, "a");
  ASSERT_NE(a, nullptr);
  // loadNodeInputs writes the value to cell 0, 0 before it looks at the type, so "x" is there
  // although the load failed.
  EXPECT_EQ(a->table.getValue(0, 0).str(), "x");
}

TEST_F(NodeXmlTest, JobInputsOnFirstLoadOnly) {
  // The unknown element after the paramset is logged and passed over, so the load still succeeds.
  EXPECT_TRUE(load("<job><paramset><param name='A'>1</param><param name='B'>2</param></paramset><other/></job>"));
  EXPECT_EQ(input("A"), "1");
  EXPECT_EQ(input("B"), "2");
  for (const char* reinit : {"true", "TRUE"}) {
    std::string text = std::string("<job reinit='") + reinit + "'><paramset><param name='A'>9</param></paramset></job>";
    EXPECT_TRUE(load(text));
    // The set is skipped under reinit, so A stays 1 and does not become 9.
    EXPECT_EQ(input("A"), "1") << reinit;
  }
  // "yes" is not "true", so this is an ordinary load and overwrites A; setting an input again is
  // allowed, unlike creating a node id again.
  EXPECT_TRUE(load("<job reinit='yes'><paramset><param name='A'>3</param></paramset></job>"));
  EXPECT_EQ(input("A"), "3");
  /* a param without a name fails after the earlier ones were set */
  EXPECT_FALSE(load("<job><paramset><param name='C'>c</param><param>d</param></paramset></job>"));
  EXPECT_EQ(lastMessage, "Missing expected name attribute.");
  EXPECT_EQ(input("C"), "c");
}

TEST_F(NodeXmlTest, NodeInputsTypesAndASecondLoad) {
  // The types are spelled in mixed letter case on purpose, and only U carries nullmacro, so the
  // others show that an absent attribute reads as false.
  std::string text =
      "<job><node type='DATAFLOW' id='N1'><paramset>"
      "<param name='S' type='string'>s</param><param name='R' type='StringNoResolve'>r</param>"
      "<param name='T' type='TABLE'>t</param><param name='U' type='tablenoresolve' nullmacro='true'>u</param>"
      "</paramset><junk/></node></job>";
  WEJobNode* made = nullptr;
  ASSERT_TRUE(load(text, &made)) << lastMessage;
  ASSERT_NE(made, nullptr);
  auto* n = static_cast<WEJobNodeImpl*>(made);
  EXPECT_EQ(n->id().str(), "N1");
  EXPECT_EQ(n->type().str(), "DATAFLOW");
  EXPECT_EQ(n->workType, 1);
  const struct {
    const char* name;
    int type;
    bool nullMacro;
  } expected[] = {{"S", 0, false}, {"R", 4, false}, {"T", 3, false}, {"U", 5, true}};
  for (const auto& e : expected) {
    ImplWEJobNodeDefaultValue* value = n->findDefaultValue(&ctx, e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(value->getType(), e.type) << e.name;
    EXPECT_EQ(value->getNullMacro(), e.nullMacro) << e.name;
  }
  /* a second first load of the id fails with 1626 */
  EXPECT_FALSE(load(text));
  EXPECT_EQ(lastMessage, message(1626, "N1"));
  /* with reinit and the node given it is filled again: only the new set */
  WEJobNode* again = made;
  // The id exists already but is not refused, because a given node skips creation. The values S,
  // R, T and U are cleared first, which leaves Z alone and a count of 1.
  ASSERT_TRUE(load("<job reinit='true'><node type='DATAFLOW' id='N1'><paramset><param name='Z' type='string'>z</param>"
                   "</paramset></node></job>",
                   &again));
  EXPECT_EQ(again, made);
  int count = 0;
  n->getDefaultValueCount(&ctx, &count);
  EXPECT_EQ(count, 1);
  EXPECT_NE(n->findDefaultValue(&ctx, "Z"), nullptr);
  /* reinit without a node makes one */
  WEJobNode* none = nullptr;
  // The pointer is given but holds null, so reinit falls back to creating the node and writes it
  // back.
  ASSERT_TRUE(load("<job reinit='true'><node type='DATAFLOW' id='N2'/></job>", &none));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(static_cast<WEJobNodeImpl*>(none)->id().str(), "N2");
}

TEST_F(NodeXmlTest, VariablesGoToTheFirstExecNode) {
  WEJobNode* made = nullptr;
  ASSERT_TRUE(load("<job><node type='DATAFLOW' id='N1'><variableset>"
                   "<variable name='V1' type='string' metric='TRUE' public='true'>one</variable>"
                   "<variable name='V2' type='table' public='TRUE'>WT_x</variable>"
                   "</variableset></node></job>",
                   &made))
      << lastMessage;
  auto* n = static_cast<WEJobNodeImpl*>(made);
  ASSERT_EQ(n->execNodes.size(), 1u);
  EXPECT_NE(job->getExecIfMade(), nullptr);
  WEExecNode* exec = n->execNodes[0];
  // 99 is none of the value types, so the 0 expected for V1 proves that getVariable wrote it.
  // metric works likewise: V1 turns it true, so the false for V2 must have been written.
  unsigned type = 99;
  VqbString value;
  bool metric = false;
  ASSERT_TRUE(exec->getVariable(&ctx, "V1", &type, &value, &metric));
  EXPECT_EQ(value.str(), "one");
  EXPECT_EQ(type, 0u);
  EXPECT_TRUE(metric);
  ASSERT_TRUE(exec->getVariable(&ctx, "V2", &type, &value, &metric));
  EXPECT_EQ(type, 3u);
  EXPECT_FALSE(metric);
  /* a second set replaces the first (only public variables are read back) */
  WEJobNode* same = made;
  // No type is given, as a refill does not read it. The node now has one exec node, so index 0 is
  // used and exec stays the object to ask.
  ASSERT_TRUE(load("<job reinit='true'><node id='N1'><variableset><variable name='V3' type='string' public='true'>3</variable>"
                   "</variableset></node></job>",
                   &same))
      << lastMessage;
  EXPECT_FALSE(exec->getVariable(&ctx, "V1", &type, &value, &metric));
  EXPECT_TRUE(exec->getVariable(&ctx, "V3", &type, &value, &metric));
  EXPECT_EQ(n->execNodes.size(), 1u);
}

TEST_F(NodeXmlTest, ManyParamsAndOddNodes) {
  std::string text = "<job><node type='DATAFLOW' id='BIG'><paramset>";
  // The names p0 to p9999 are all different, so the count must equal the number of params.
  for (int i = 0; i < 10000; i++) text += "<param type='string' name='p" + std::to_string(i) + "'>" + std::to_string(i) + "</param>";
  text += "</paramset></node></job>";
  ASSERT_TRUE(load(text)) << lastMessage;
  int count = 0;
  job->findNodeNoLock("BIG")->getDefaultValueCount(&ctx, &count);
  EXPECT_EQ(count, 10000);
  /* a node element without type or id still makes a node */
  EXPECT_TRUE(load("<job><node/></job>"));
  /* the change guard refuses a second changer */
  ASSERT_TRUE(job->beginChange(&ctx));
  EXPECT_FALSE(load("<job/>"));
  EXPECT_EQ(lastMessage, message(1624));
  job->endChange();
}

}  // namespace

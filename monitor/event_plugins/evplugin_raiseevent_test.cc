// The raise-event action through its contract: the name, the pairs and
// their expansion per firing, and the texts it refuses.
#include "evplugin_raiseevent.h"

#include <gtest/gtest.h>

#include <string>

#include "evt_plugin_test_fakes.h"

namespace {

using Action = HeldAction<createEvtPluginRaiseEvent>;

TEST(RaiseEvent, NameAndExpandedPairs) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  row.text("ID", "42");
  ASSERT_TRUE(initAction(a.p, &engine, &row,
                         "<RaiseEvent><eventname>first</eventname><EVENTNAME>late%%ID%%</EVENTNAME>"
                         "<pair><key>id</key><value>row %%ID%%</value></pair>"
                         "<pair><value>dropped</value></pair>"
                         "<pair><key>%%ID%%</key></pair></RaiseEvent>"));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(engine.raised.size(), 1u);
  EXPECT_EQ(engine.raised[0].name, "late%%ID%%") << "the name is used as written";
  std::vector<std::string> pairs = {"id", "row 42", "42", ""};
  EXPECT_EQ(engine.raised[0].pairs, pairs);
  FakeRow next;
  next.text("ID", "7");
  EXPECT_TRUE(a.p->run(&next));
  ASSERT_EQ(engine.raised.size(), 2u);
  EXPECT_EQ(engine.raised[1].pairs[1], "row 7");
  EXPECT_TRUE(a.p->end(&next));
}

TEST(RaiseEvent, DefaultNameNoPairsAndManyPairs) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  ASSERT_TRUE(initAction(a.p, &engine, &row, "<raiseevent/>"));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(engine.raised.size(), 1u);
  EXPECT_EQ(engine.raised[0].name, "monitorEvent");
  EXPECT_TRUE(engine.raised[0].pairs.empty());
  std::string xml = "<raiseevent>";
  for (int i = 0; i < 10000; i++) xml += "<pair><key>k" + std::to_string(i) + "</key><value>v</value></pair>";
  xml += "</raiseevent>";
  ASSERT_TRUE(initAction(a.p, &engine, &row, xml));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(engine.raised.size(), 2u);
  EXPECT_EQ(engine.raised[1].pairs.size(), 20000u);
  EXPECT_EQ(engine.raised[1].pairs[19998], "k9999");
}

TEST(RaiseEvent, RefusedEventData) {
  struct {
    const char* xml;
    bool messageSet;
  } cases[] = {{"", false}, {"<raiseevent>", true}, {"<!DOCTYPE x><raiseevent/>", true}, {"<tolvconf/>", true}};
  for (const auto& c : cases) {
    Action a;
    FakeEngine engine;
    FakeRow row;
    EXPECT_FALSE(initAction(a.p, &engine, &row, c.xml)) << c.xml;
    EXPECT_EQ(!a.p->getLastError().isEmpty(), c.messageSet) << c.xml;
    EXPECT_FALSE(a.p->run(&row));
    EXPECT_TRUE(engine.raised.empty());
  }
}

}  // namespace

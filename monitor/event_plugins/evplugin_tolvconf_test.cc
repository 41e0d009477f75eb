// The value-setting action through its contract: the pairs it reads, the
// expansion per firing and the texts it refuses.
#include "evplugin_tolvconf.h"

#include <gtest/gtest.h>

#include <string>

#include "evt_plugin_test_fakes.h"

namespace {

using Action = HeldAction<createEvtPluginTolvConf>;

TEST(TolvConf, PairsAreHandedOnInOrderWithTheirExpansion) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  row.text("CITY", "Lyon");
  row.text("EMPTY", "");
  ASSERT_TRUE(initAction(a.p, &engine, &row,
                         "<TOLVCONF><pair><key>k1</key><value>v-%%city%%</value></pair>"
                         "<PAIR><KEY>k1</KEY><VALUE>second</VALUE></PAIR>"
                         "<pair><key>nullvalue</key></pair>"
                         "<pair><value>no key</value></pair>"
                         "<pair><key></key><value>empty key</value></pair>"
                         "<pair><key>a</key><key>last-%%CITY%%</key><value>x</value><value>y</value></pair>"
                         "<pair><key>%%EMPTY%%</key><value>skipped</value></pair>"
                         "<other><key>ignored</key></other></TOLVCONF>"));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(engine.sets.size(), 4u);
  EXPECT_EQ(engine.sets[0].key, "k1");
  EXPECT_EQ(engine.sets[0].value, "v-Lyon");
  EXPECT_EQ(engine.sets[1].value, "second");
  EXPECT_EQ(engine.sets[2].key, "nullvalue");
  EXPECT_TRUE(engine.sets[2].valueNull);
  EXPECT_EQ(engine.sets[3].key, "last-Lyon");
  EXPECT_EQ(engine.sets[3].value, "y");
  // The next firing expands from its own row; the empty key now has a value.
  FakeRow next;
  next.text("CITY", "Oslo");
  next.text("EMPTY", "now");
  engine.sets.clear();
  EXPECT_TRUE(a.p->run(&next));
  ASSERT_EQ(engine.sets.size(), 5u);
  EXPECT_EQ(engine.sets[0].value, "v-Oslo");
  EXPECT_EQ(engine.sets[4].key, "now");
  EXPECT_TRUE(a.p->end(&next));
}

TEST(TolvConf, RefusedEventData) {
  struct {
    const char* xml;
    bool messageSet;
    const char* inMessage;
  } cases[] = {
      {"", false, ""},
      {"not xml", true, ""},
      {"<tolvconf><pair>", true, ""},
      {"<!DOCTYPE tolvconf><tolvconf/>", true, ""},
      {"<raiseevent/>", true, "Event Plugin 1391"},
  };
  for (const auto& c : cases) {
    Action a;
    FakeEngine engine;
    FakeRow row;
    EXPECT_FALSE(initAction(a.p, &engine, &row, c.xml)) << c.xml;
    std::string error = a.p->getLastError().str();
    EXPECT_EQ(!error.empty(), c.messageSet) << c.xml;
    EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    EXPECT_FALSE(a.p->run(&row)) << "a failed init leaves nothing to run";
    EXPECT_FALSE(a.p->end(&row));
    EXPECT_TRUE(engine.sets.empty());
  }
}

TEST(TolvConf, EmptyRootAndLargeData) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  ASSERT_TRUE(initAction(a.p, &engine, &row, "<tolvconf/>"));
  EXPECT_TRUE(a.p->run(&row));
  EXPECT_TRUE(engine.sets.empty());
  std::string xml = "<tolvconf>";
  for (int i = 0; i < 10000; i++) xml += "<pair><key>k" + std::to_string(i) + "</key><value>v</value></pair>";
  xml += "<pair><key>big</key><value>" + std::string(1 << 20, 'x') + "</value></pair></tolvconf>";
  ASSERT_TRUE(initAction(a.p, &engine, &row, xml));
  EXPECT_TRUE(a.p->run(&row));
  ASSERT_EQ(engine.sets.size(), 10001u);
  EXPECT_EQ(engine.sets.back().value.size(), (size_t)1 << 20);
}

}  // namespace

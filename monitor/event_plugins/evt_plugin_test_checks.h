/* Checks that the event action tests share, over the fakes of
** evt_plugin_test_fakes.h. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_CHECKS_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_CHECKS_H

#include <gtest/gtest.h>

#include <string>

#include "evt_plugin_test_fakes.h"

/* Event data that init refuses: the error text holds error (and is never
** empty), the executor's log got rootLine exactly when logged, and run
** refuses afterwards while end answers true. */
struct RefusedData {
  std::string xml;
  const char* error;
  bool logged;
};
template <DmonEventPluginCreate create>
void expectRefused(const RefusedData& c, FakeRow& row, const char* rootLine) {
  HeldAction<create> a;
  int context = 1;
  a.p->setOption(0, &context);
  FakeEngine engine;
  EXPECT_FALSE(initAction(a.p, &engine, &row, c.xml)) << c.xml;
  std::string error = a.p->getLastError().str();
  EXPECT_FALSE(error.empty()) << c.xml;
  EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << ": " << error;
  EXPECT_EQ(!engine.logged.empty(), c.logged) << c.xml;
  if (c.logged) {
    EXPECT_EQ(engine.logged[0], rootLine);
  }
  EXPECT_FALSE(a.p->run(&row));
  EXPECT_TRUE(a.p->end(&row));
}

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_TEST_CHECKS_H */

// Fuzzes the event data readers of the built-in event actions: the first
// byte picks an action of the table below, the rest is its event data,
// handed to init through the plug-in contract, then one firing and end.
// An init that fails leaves a text unless the data was empty; an action
// that acts outward holds no run context here, so its run answers false
// and leaves the last error as init left it (and sends nothing); the
// others run on whatever init read.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "cfgfile.h"
#include "evplugin_email.h"
#include "evplugin_raiseevent.h"
#include "evplugin_reposlog.h"
#include "evplugin_tolvconf.h"
#include "evt_plugin_test_fakes.h"

namespace {

struct FuzzedAction {
  DmonEventPluginCreate create;
  bool outward;     // run does nothing without a run context
  bool endsAsInit;  // end answers what init answered (else always true)
};

// One row per action whose reader is fuzzed; an action joins with a row.
const FuzzedAction kActions[] = {
    {createEvtPluginTolvConf, false, true},
    {createEvtPluginRaiseEvent, false, true},
    {createEvtPluginReposLog, false, true},
    {createEvtPluginEmail, true, false},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The mail action reads its options before its data.
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/EMAILCMD", "true", nullptr, 0);
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", "/tmp", nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzedAction& action = kActions[data[0] % (sizeof kActions / sizeof kActions[0])];
  std::string xml((const char*)data + 1, size - 1);
  FakeEngine engine;
  FakeRow row;
  row.text("NAME", "value");
  row.text("MAILTO", "a@example.com");
  DmonEventPlugin* plugin = action.create();
  bool ready = initAction(plugin, &engine, &row, xml);
  VqbString error = plugin->getLastError();
  if (!ready && error.isEmpty() && !xml.empty()) abort();
  bool ran = plugin->run(&row);
  if (action.outward && (ran || plugin->getLastError().str() != error.str())) abort();
  if (!action.outward && ran != ready) abort();
  bool ended = plugin->end(&row);
  if (ended != (action.endsAsInit ? ready : true)) abort();
  plugin->release();
  return 0;
}

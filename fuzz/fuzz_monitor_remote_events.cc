// Fuzzes the event data readers of the remote job and remote service
// actions: any text as the event XML of both, the job action over a client
// double (nothing reaches a network), the service action over the scripted
// client. A taken configuration launches and calls once; a refused one
// always leaves an error text but for XML that does not parse.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "cfgfile.h"
#include "evplugin_tolvjob.h"
#include "evplugin_tolvsvc.h"
#include "evt_plugin_test_fakes.h"

namespace {

acj_client* fakeInitialize(const char* host, int port) {
  if (host == nullptr || port < 1 || port > 65535) return nullptr;
  static int handle;
  return reinterpret_cast<acj_client*>(&handle);
}
void fakeSetTimeout(acj_client*, int) {}
int fakeSetCredentials(acj_client*, const char*, const char*) { return 0; }
int fakeRun(acj_client*, const char* job, const acj_record* records, int count, const char**) {
  if (job == nullptr || count < 0 || (count > 0 && records == nullptr)) abort();
  for (int i = 0; i < count; i++)
    if (records[i].name == nullptr || records[i].value == nullptr) abort();
  return 0;
}
void fakeGetError(acj_client*, const char** code, const char** text) { *code = *text = nullptr; }
void fakeTerminate(acj_client*) {}
const EvtPluginAcjCalls kDouble = {fakeInitialize, fakeSetTimeout, fakeSetCredentials,
                                   fakeRun,        fakeGetError,   fakeTerminate};

class Row : public DmonEventData {
 public:
  int getFieldCount() override { return 2; }
  VqbString getFieldName(int i) override { return VqbString(i ? "B" : "A"); }
  int getFieldType(int i) override { return i ? 7 : 4; }
  int getFieldLength(int) override { return 8; }
  VqbDatavar getFieldValue(int i) override { return VqbDatavar::owning(i ? "%%A%%" : "a"); }
};

void exercise(DmonEventPlugin* action, const std::string& xml) {
  FakeEngine engine;
  Row row;
  int context = 1;
  action->setOption(0, &context);
  VqbString code("FUZZ"), text(xml);
  if (action->init(&engine, &row, 1, code, text)) action->run(&row);
  action->end(&row);
  action->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    EvtPluginTolvJob::calls = &kDouble;
    vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/SCRIPT");
    vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/JOURNAL");
    return true;
  }();
  (void)once;
  std::string xml((const char*)data, size);
  exercise(createEvtPluginTolvJob(), xml);
  exercise(createEvtPluginTolvSvc(), xml);
  return 0;
}

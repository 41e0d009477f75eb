/* The dtm_ libraries of the registry's tests, one source built once per
** variant (DTM_VARIANT):
**   1 actions   codes "TESTOK", "TESTFAIL" and "TESTSVC": the second's run
**               fails with its event text as the error (none when that is
**               "-"); the third's run uses the executor's services: it
**               records the macro _$TASK_NAME, sets the value LAST to its
**               first field, writes the row's fields to the row log inside
**               nested begin/end pairs and raises an event; every call is
**               recorded; "TESTNULL" has a create function that makes no
**               action
**   2 noexport  no dmon_create_factory10
**   3 nullfactory, 4 version2, 5 empty (no entries)
**   6 half      two entries, the first without a create function
**   7 upper     the code "EMAIL", 8 mixed the code "Email"
**   9 unresolved a call of a function that no library defines
**  10 noop      the code "NOOP", whose action does nothing and records
**               nothing (the event benchmark's dispatch)
** The record of calls is read through dtm_test_calls. */
#include <string>
#include <vector>

#include "vqmon_plugin.h"

#define DTM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_calls;

class TestAction : public DmonEventPlugin {
 public:
  explicit TestAction(bool fails, bool services = false) : services_(services), fails_(fails) {}
  VqbString getLastError() override { return error_; }
  void setOption(int kind, void* value) override {
    g_calls += "option " + std::to_string(kind) + (value ? " set" : " null") + "\n";
  }
  bool init(DmonEventMonEngine* engine, DmonEventData*, int ruleId, VqbString& code,
            VqbString& xml) override {
    engine_ = engine;
    xml_ = xml.str();
    g_calls += "init " + std::to_string(ruleId) + " " + code.str() + " " + xml.str() + "\n";
    return true;
  }
  bool run(DmonEventData* data) override {
    g_calls += "run\n";
    if (services_) return useServices(data);
    if (!fails_) return true;
    error_ = xml_ == "-" ? "" : xml_;
    return false;
  }
  bool end(DmonEventData*) override {
    g_calls += "end\n";
    return true;
  }
  void release() override {
    g_calls += "release\n";
    delete this;
  }
  virtual ~TestAction() = default;

 private:
  bool useServices(DmonEventData* data) {
    g_calls += "macro " + engine_->getMacro(VqbString("_$TASK_NAME")).str() + "\n";
    std::vector<VqbString> values;
    for (int i = 0; i < data->getFieldCount(); i++) values.push_back(data->getFieldValue(i).asString());
    if (!values.empty()) engine_->setValue(VqbString("LAST"), values[0]);
    bool ok = engine_->beginRowLog() && engine_->beginRowLog();
    ok = ok && engine_->writeRowLog(7, 1, values.data(), (int)values.size());
    ok = engine_->endRowLog() && ok;
    ok = engine_->endRowLog() && ok;
    VqbString pair[2] = {VqbString("K"), VqbString("V")};
    engine_->raiseEvent(VqbString("RAISED"), pair, 1);
    if (!ok) error_ = engine_->getLastError();
    return ok;
  }
  bool services_;
  bool fails_;
  DmonEventMonEngine* engine_ = nullptr;
  std::string xml_;
  VqbString error_ = "";
};

[[maybe_unused]] DmonEventPlugin* makeOk() { return new TestAction(false); }

/* An action that does nothing at all, so that a firing costs only the
** dispatch. */
class NoopAction : public DmonEventPlugin {
 public:
  VqbString getLastError() override { return VqbString(""); }
  void setOption(int, void*) override {}
  bool init(DmonEventMonEngine*, DmonEventData*, int, VqbString&, VqbString&) override { return true; }
  bool run(DmonEventData*) override { return true; }
  bool end(DmonEventData*) override { return true; }
  void release() override { delete this; }
  virtual ~NoopAction() = default;
};
[[maybe_unused]] DmonEventPlugin* makeNoop() { return new NoopAction(); }
[[maybe_unused]] DmonEventPlugin* makeFail() { return new TestAction(true); }
[[maybe_unused]] DmonEventPlugin* makeServices() { return new TestAction(false, true); }
[[maybe_unused]] DmonEventPlugin* makeNone() { return nullptr; }

struct Row {
  const char* code;
  DmonEventPluginCreate create;
};

class TestFactory : public DmonEventPluginFactory {
 public:
  TestFactory(int version, const Row* rows, int count) : version_(version), rows_(rows), count_(count) {}
  int getVersion() override { return version_; }
  int getCount() override { return count_; }
  DmonEventPluginCreate getCreateFunction(int i) override { return rows_[i].create; }
  VqbString getEventCode(int i) override { return VqbString(rows_[i].code); }
  void release() override { delete this; }
  virtual ~TestFactory() = default;

 private:
  int version_;
  const Row* rows_;
  int count_;
};

#if DTM_VARIANT == 1
const Row kRows[] = {{"TESTOK", makeOk}, {"TESTFAIL", makeFail}, {"TESTSVC", makeServices}, {"TESTNULL", makeNone}};
#elif DTM_VARIANT == 6
const Row kRows[] = {{"NOCREATE", nullptr}, {"HALFOK", makeOk}};
#elif DTM_VARIANT == 7
const Row kRows[] = {{"EMAIL", makeOk}};
#elif DTM_VARIANT == 8
const Row kRows[] = {{"Email", makeOk}};
#elif DTM_VARIANT == 10
const Row kRows[] = {{"NOOP", makeNoop}};
#else
const Row kRows[] = {{"UNUSED", makeOk}};
#endif

}  // namespace

#if DTM_VARIANT == 9
extern "C" int dtm_test_nowhere(void);
#endif

DTM_EXPORT const char* dtm_test_calls() { return g_calls.c_str(); }
DTM_EXPORT void dtm_test_clear() { g_calls.clear(); }

#if DTM_VARIANT != 2
DTM_EXPORT DmonEventPluginFactory* dmon_create_factory10() {
#if DTM_VARIANT == 3
  return nullptr;
#elif DTM_VARIANT == 4
  return new TestFactory(2, kRows, 1);
#elif DTM_VARIANT == 5
  return new TestFactory(1, kRows, 0);
#elif DTM_VARIANT == 9
  if (dtm_test_nowhere() == 0) return nullptr;
  return new TestFactory(1, kRows, 1);
#else
  return new TestFactory(1, kRows, (int)(sizeof kRows / sizeof kRows[0]));
#endif
}
#endif

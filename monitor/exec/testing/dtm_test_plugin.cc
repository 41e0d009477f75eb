/* The dtm_ libraries of the registry's tests, one source built once per
** variant (DTM_VARIANT):
**   1 actions   codes "TESTOK" and "TESTFAIL": the second's run fails with
**               its event text as the error; every call is recorded
**   2 noexport  no dmon_create_factory10
**   3 nullfactory, 4 version2, 5 empty (no entries)
**   6 half      two entries, the first without a create function
**   7 upper     the code "EMAIL", 8 mixed the code "Email"
**   9 unresolved a call of a function that no library defines
** The record of calls is read through dtm_test_calls. */
#include <string>

#include "vqmon_plugin.h"

#define DTM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_calls;

class TestAction : public DmonEventPlugin {
 public:
  explicit TestAction(bool fails) : fails_(fails) {}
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
  bool run(DmonEventData*) override {
    g_calls += "run\n";
    if (!fails_) return true;
    error_ = xml_;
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
  bool fails_;
  DmonEventMonEngine* engine_ = nullptr;
  std::string xml_;
  VqbString error_ = "";
};

DmonEventPlugin* makeOk() { return new TestAction(false); }
[[maybe_unused]] DmonEventPlugin* makeFail() { return new TestAction(true); }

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
const Row kRows[] = {{"TESTOK", makeOk}, {"TESTFAIL", makeFail}};
#elif DTM_VARIANT == 6
const Row kRows[] = {{"NOCREATE", nullptr}, {"HALFOK", makeOk}};
#elif DTM_VARIANT == 7
const Row kRows[] = {{"EMAIL", makeOk}};
#elif DTM_VARIANT == 8
const Row kRows[] = {{"Email", makeOk}};
#else
const Row kRows[] = {{"UNUSED", makeOk}};
#endif

}  // namespace

#if DTM_VARIANT == 9
extern "C" int dtm_test_nowhere(void);
#endif

DTM_EXPORT const char* dtm_test_calls() { return g_calls.c_str(); }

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
